#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace db {
class Connection;
}

namespace LUMORA_User {

/// The sign-in dialog: employee code and access code, checked against the
/// employee's stored hash through Password..spSignIn_Check. Accepted only for
/// a matching code; the access code is not kept after the check.
class SignInDialog : public QDialog {
    Q_OBJECT
public:
    SignInDialog(db::Connection& connection, const QString& accessCodeKey, QWidget* parent = nullptr);

    QLineEdit* txtEmployeeCode{};
    QLineEdit* txtAccessCode{};
    QPushButton* cmdOK{};
    QPushButton* cmdCancel{};

    QString employeeCode() const { return m_employeeCode; }
    QString employeeName() const { return m_employeeName; }

private:
    void cmdOK_Click();

    db::Connection& m_connection;
    QString m_accessCodeKey;
    QString m_employeeCode;
    QString m_employeeName;
};

} // namespace LUMORA_User
