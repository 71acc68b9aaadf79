#pragma once
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

#include "clsPatientSearch.h"
#include "lumoraclasses_clsCF4.h"
#include "lumoraclasses_clsLabViewer.h"

namespace db {
class Connection;
struct Settings;
}

namespace LUMORA_User {

struct ComponentSettings;
struct OpenAttempt;

/// The hospital system's classes that the current user hands out; they read
/// through the user's connection.
class clsLumoraClasses {
public:
    explicit clsLumoraClasses(std::function<db::Connection*()> connection)
        : clsPatientSearch(connection), clsLabViewer(connection) {}

    bool UseClasses = false;
    /// The classes read through the component's own connection: nothing to prepare.
    void InitWithDB() {}

    LUMORA_User::clsPatientSearch clsPatientSearch;
    lumoraclasses::clsLabViewer clsLabViewer;
    lumoraclasses::clsCF4 clsCF4;
};

/// The hospital system's current-user component: the sign-in dialog, the
/// signed-in employee and the one database connection, which it opens and owns.
/// No password ever leaves it.
class clsCurrentUser {
public:
    /// Prepares a freshly opened connection: registers the stored procedures and,
    /// when isNew (the embedded database was just created), creates its schema and
    /// demo unit. Set once by the program; the component cannot know the schema.
    using DatabasePreparer = std::function<void(db::Connection&, bool isNew)>;
    static void setDatabasePreparer(DatabasePreparer preparer);

    clsCurrentUser();
    ~clsCurrentUser();
    clsCurrentUser(const clsCurrentUser&) = delete;
    clsCurrentUser& operator=(const clsCurrentUser&) = delete;

    void setPasswordDeptCode(const QString& code) { m_passwordDeptCode = code; }
    QString PasswordDeptCode() const { return m_passwordDeptCode; }
    void setHwndParentForm(QWidget* parent) { m_parent = parent; }
    QWidget* hwndParentForm() const { return m_parent; }

    /// The settings file to read instead of the default one.
    void setSettingsFile(const QString& file) { m_settingsFile = file; }

    /// Opens the database and shows the sign-in dialog modally; returns when it
    /// closes. While the database server cannot be reached, or refuses the
    /// workstation's user, a window says so and waits for it (ServerWaitDialog);
    /// another database that cannot be opened is reported. Either way, given up,
    /// it leaves the component not connected.
    void ShowMain();
    /// Shows the sign-in dialog again on the open connection (a step after the sign-in
    /// could not be written: a full disk); true when an employee signed in, who is
    /// then EmployeeCode(). Given up, false, the connection left as it is until the
    /// program ends (Failed() tells whether the database failed the check).
    bool SignInAgain();

    bool Connected() const { return m_connected; }
    /// The database could not be opened, made ready or used during the check
    /// (the message was shown); false when the user only gave up signing in.
    bool Failed() const { return m_failed; }
    /// It failed because the settings now name another database than the one the
    /// program started on (see db::ProgramDatabase): the refusal was shown.
    bool FailedOnAnotherDatabase() const { return m_failed && m_anotherDatabase; }
    /// It failed because the server would not let the workstation's user read which
    /// database it is (see db::IdentityRefused): the refusal was shown.
    bool FailedOnIdentityRight() const { return m_failed && m_identityRefused; }
    /// It failed while the server took no more connections (the last try met the
    /// connection limit): what the wait told of that limit; empty otherwise.
    QString FailedAtConnectionLimit() const { return m_failed ? m_connectionLimit : QString(); }
    QString EmployeeCode() const { return m_employeeCode; }
    QString EmployeeName() const { return m_employeeName; }
    /// The open connection; null while not connected.
    db::Connection* SQLConnection() const { return m_connected ? m_connection.get() : nullptr; }

    // Log-on values for reports; no password among them.
    QString ServerName() const;
    QString Database() const;
    QString UserId() const;
    QString serverpassword() const { return {}; }

    clsLumoraClasses& lumoraclasses() { return *m_classes; }

private:
    OpenAttempt tryOpen();
    void openConnection(const ComponentSettings& settings, bool& opened);
    static void createEmbeddedDatabase(const db::Settings& settings);

    QString m_passwordDeptCode;
    QPointer<QWidget> m_parent;
    QString m_settingsFile;
    QString m_accessCodeKey;
    std::unique_ptr<db::Connection> m_connection;
    bool m_connected = false;
    bool m_failed = false;
    bool m_anotherDatabase = false;
    bool m_identityRefused = false;
    QString m_connectionLimit;   // the last try's words for the connection limit met
    QString m_employeeCode;
    QString m_employeeName;
    std::unique_ptr<clsLumoraClasses> m_classes;
};

} // namespace LUMORA_User
