#pragma once
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <stdexcept>
#include <utility>

#include "hospitaldb/Schema.h"
#include "platform/components/ComponentSettings.h"
#include "platform/components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "support/TestDb.h"
#include "support/WidgetDriver.h"

// Signing in to the test's database through the current-user component, as a user does.
namespace testsupport {

/// Lets the current-user component sign in to the test database: its settings
/// file in a configuration folder of this test, its connections prepared with
/// the procedures.
class ComponentOnTestDb {
public:
    explicit ComponentOnTestDb(testsupport::TestDb& db,
                               LUMORA_User::clsCurrentUser::DatabasePreparer preparer = registerAll)
        : ComponentOnTestDb(db.settings(), std::move(preparer)) {}
    /// The same on other settings (the test database reached through a relay, say).
    explicit ComponentOnTestDb(const db::Settings& s,
                               LUMORA_User::clsCurrentUser::DatabasePreparer preparer = registerAll) {
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
        QString ini = QStringLiteral("[database]\n");
        // Each engine's own keys only: the settings file refuses the other's.
        if (s.engine == db::Engine::SQLite) {
            ini += QStringLiteral("engine=sqlite\npath=%1\n").arg(s.sqlitePath);
        } else {
            ini += QStringLiteral("engine=postgresql\nhost=%1\nport=%2\nname=%3\nuser=%4\npassword=%5\n")
                       .arg(s.host).arg(s.port).arg(s.database, s.user, s.password);
            if (!s.sslMode.isEmpty()) ini += QStringLiteral("sslmode=%1\n").arg(s.sslMode);
            if (!s.sslRootCert.isEmpty()) ini += QStringLiteral("sslrootcert=%1\n").arg(s.sslRootCert);
        }
        const QString file = LUMORA_User::ComponentSettings::defaultFile();
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(ini.toUtf8()) < 0)
            throw std::runtime_error("cannot write the component's settings file");
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        LUMORA_User::clsCurrentUser::setDatabasePreparer(std::move(preparer));
    }
    ~ComponentOnTestDb() {
        LUMORA_User::clsCurrentUser::setDatabasePreparer({});
        if (m_oldConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", m_oldConfig);
    }

    static void registerAll(db::Connection& c, bool) { hospitaldb::prepareConnection(c); }

private:
    QTemporaryDir m_config;
    QByteArray m_oldConfig;
};

/// Types the codes into a sign-in dialog shown now, as a user does, and presses OK.
inline void typeSignIn(QWidget* dialog, const QString& employee, const QString& accessCode) {
    testsupport::typeText(testsupport::find<QLineEdit>(dialog, "txtEmployeeCode"), employee);
    testsupport::typeText(testsupport::find<QLineEdit>(dialog, "txtAccessCode"), accessCode);
    testsupport::click(testsupport::find<QPushButton>(dialog, "cmdOK"));
}

/// Answers the next sign-in dialog with the codes; an empty employee code cancels it.
inline void whenSignIn(const QString& employee, const QString& accessCode) {
    testsupport::whenModal([employee, accessCode](QWidget* dialog) {
        // A start whose connection lasts (a loaded machine) shows its wait first, and
        // closes it itself: the sign-in is the next window.
        if (dialog->objectName() == QLatin1String("ServerWaitDialog")) {
            whenSignIn(employee, accessCode);
            return;
        }
        if (employee.isEmpty()) {
            testsupport::click(testsupport::find<QPushButton>(dialog, "cmdCancel"));
            return;
        }
        testsupport::typeInto(testsupport::find<QLineEdit>(dialog, "txtEmployeeCode"), employee);
        testsupport::typeInto(testsupport::find<QLineEdit>(dialog, "txtAccessCode"), accessCode);
        testsupport::click(testsupport::find<QPushButton>(dialog, "cmdOK"));
    });
}

/// Answers the next post-or-cancel validation with the codes and the reason.
inline void whenTransactionValidated(const QString& user, const QString& code, const QString& reason) {
    testsupport::whenModal([=](QWidget* dialog) {
        testsupport::typeInto(testsupport::find<QLineEdit>(dialog, "txtUserID"), user);
        testsupport::typeInto(testsupport::find<QLineEdit>(dialog, "txtAccessCode"), code);
        testsupport::find<QPlainTextEdit>(dialog, "txtRemarks")->setPlainText(reason);
        testsupport::click(testsupport::find<QPushButton>(dialog, "cmdOK"));
    });
}

} // namespace testsupport
