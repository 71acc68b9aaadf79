#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// "User Validation": a user code and an access code checked against the unit
// department's access list before a protected action writes. The result is
// left in the session: UserValidated, ValidatedUserID, CancelReason. A caller
// that wants a reason sets ReasonRequired and the height 4020 before showing it.
class frmUserValidation : public QDialog {
    Q_OBJECT
public:
    explicit frmUserValidation(QWidget* parent = nullptr);

    /// The dialog's height in twips, title bar included, as callers give it.
    int Height() const;
    void setHeight(int twips);

    QLabel*      lblHeading{};
    QLabel*      lblUserID{};
    QLineEdit*   txtUserID{};
    QLabel*      lblAccessCode{};
    QLineEdit*   txtAccessCode{};
    QPushButton* cmdOK{};
    QPushButton* cmdClose{};
    QLabel*      lblReason{};
    QLineEdit*   txtReason{};

    void done(int result) override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Form_Load();
    bool ValidateUser();
    void AcceptUser();
    void txtUserID_KeyPress(int& keyAscii);
    void txtAccessCode_KeyPress(int& keyAscii);
    void txtReason_KeyPress(int& keyAscii);

    bool m_loaded = false;
    bool m_accepted = false;
    bool m_reasonRequired = false;
};
