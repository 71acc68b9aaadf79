#pragma once
#include <QString>

#include "session/AccessCodeDialog.h"

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The access-code entry of returns: a user code and an access code checked
// against the unit station's access list and, when PostOrCancel is 1, a remark
// of more than five letters. ValidatedUserID is not empty only after a full
// acceptance; the remark is left in TransactionRemarks.
class frmTransaction_UserValidation : public session::AccessCodeDialog {
    Q_OBJECT
public:
    explicit frmTransaction_UserValidation(QWidget* parent = nullptr);

    /// 1: a remark is required. Back to 0 whenever the dialog closes, so set it before every showing.
    int PostOrCancel() const { return m_postOrCancel; }
    void setPostOrCancel(int value) { m_postOrCancel = value; }

    /// The reason the box holds when the dialog shows: what the user typed at an
    /// earlier showing that ended in no send. Empty unless set.
    void setRemarks(const QString& reason) { m_remarks = reason; }
    /// What the reason box holds; after the dialog closed, what was typed there.
    QString typedRemarks() const;

    QLabel*         lblTitle{};
    QLabel*         lblHeading{};
    QPushButton*    cmdOK{};
    QGroupBox*      fraRemarks{};
    QPlainTextEdit* txtRemarks{};
    QPushButton*    Command1{};

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Form_Load() override;
    Codes ValidateUser();
    bool IsReasonValid(const QString& remark) const;
    static QString LettersOnly(const QString& text);
    void AcceptUser();
    void cmdOK_Click();
    void Command1_Click();

    int m_postOrCancel = 0;
    QString m_remarks;
};
