#pragma once
#include "session/AccessCodeDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

// "User Validation": a user code and an access code checked against the unit
// department's access list before a protected action writes. The result is
// left in the session: UserValidated, ValidatedUserID, CancelReason. A caller
// that wants a reason sets ReasonRequired and the height 4020 before showing it.
class frmUserValidation : public session::AccessCodeDialog {
    Q_OBJECT
public:
    explicit frmUserValidation(QWidget* parent = nullptr);

    QLabel*      lblHeading{};
    QPushButton* cmdOK{};
    QPushButton* cmdClose{};
    QLabel*      lblReason{};
    QLineEdit*   txtReason{};

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Form_Load() override;
    Codes ValidateUser();
    void AcceptUser();
    void txtUserID_KeyPress(int& keyAscii);
    void txtAccessCode_KeyPress(int& keyAscii);
    void txtReason_KeyPress(int& keyAscii);

    bool m_reasonRequired = false;
};
