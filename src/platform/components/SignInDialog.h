#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace db {
class Connection;
class Error;
}

namespace LUMORA_User {

/// The sign-in dialog: employee code and access code, checked against the
/// employee's stored hash through Password..spSignIn_Check. Accepted only for
/// a matching code of an employee with access to the department (none asked
/// when empty); the access code is not kept after the check. Codes compare
/// without regard to case; employeeCode() is the code as stored.
class SignInDialog : public QDialog {
    Q_OBJECT
public:
    SignInDialog(db::Connection& connection, const QString& accessCodeKey, const QString& department,
                 QWidget* parent = nullptr);

    QLabel* lblHospitalName{};
    QLineEdit* txtEmployeeCode{};
    QLineEdit* txtAccessCode{};
    QPushButton* cmdOK{};
    QPushButton* cmdCancel{};

    QString employeeCode() const { return m_employeeCode; }
    QString employeeName() const { return m_employeeName; }
    /// Whether the last check failed on the database rather than on the codes.
    bool databaseFailed() const { return m_databaseFailed; }

    /// The title of the sign-in's messages.
    static QString title();
    /// What the sign-in says when a disk is too full for it to go on (whose, in words:
    /// "the database's folder /home/ana/unit", and who frees it): sign in again once room is made.
    static QString diskFullMessage(const db::Error& e);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void cmdOK_Click();

    db::Connection& m_connection;
    QString m_accessCodeKey;
    QString m_department;
    QString m_employeeCode;
    QString m_employeeName;
    bool m_databaseFailed = false;
};

} // namespace LUMORA_User
