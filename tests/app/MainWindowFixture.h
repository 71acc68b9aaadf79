#pragma once
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "app/frmMain.h"
#include "hospitaldb/Schema.h"
#include "platform/components/ComponentSettings.h"
#include "platform/components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "session/Session.h"
#include "support/SessionDb.h"
#include "support/WidgetDriver.h"

namespace apptest {

/// Points the current-user component at the test database: its settings file in
/// a configuration folder of the test, its connections given the procedures.
class ComponentOnTestDb {
public:
    explicit ComponentOnTestDb(testsupport::TestDb& db) {
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
        const db::Settings& s = db.settings();
        QString ini = QStringLiteral("[database]\n");
        if (s.engine == db::Engine::SQLite)
            ini += QStringLiteral("engine=sqlite\npath=%1\n").arg(s.sqlitePath);
        else
            ini += QStringLiteral("engine=postgresql\nhost=%1\nport=%2\nname=%3\nuser=%4\npassword=%5\n")
                       .arg(s.host).arg(s.port).arg(s.database, s.user, s.password);
        const QString file = LUMORA_User::ComponentSettings::defaultFile();
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(ini.toUtf8()) < 0)
            throw std::runtime_error("cannot write the component's settings file");
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        LUMORA_User::clsCurrentUser::setDatabasePreparer(
            [](db::Connection& c, bool) { hospitaldb::registerProcedures(c.procedures()); });
    }
    ~ComponentOnTestDb() {
        LUMORA_User::clsCurrentUser::setDatabasePreparer({});
        if (m_oldConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", m_oldConfig);
    }

private:
    QTemporaryDir m_config;
    QByteArray m_oldConfig;
};

/// Answers the next sign-in dialog with the codes; an empty employee code cancels it.
inline void whenSignIn(const QString& employee, const QString& accessCode) {
    testsupport::whenModal([employee, accessCode](QWidget* dialog) {
        if (employee.isEmpty()) {
            testsupport::click(testsupport::find<QPushButton>(dialog, "cmdCancel"));
            return;
        }
        testsupport::typeInto(testsupport::find<QLineEdit>(dialog, "txtEmployeeCode"), employee);
        testsupport::typeInto(testsupport::find<QLineEdit>(dialog, "txtAccessCode"), accessCode);
        testsupport::click(testsupport::find<QPushButton>(dialog, "cmdOK"));
    });
}

inline bool copyFile(const QString& from, const QString& to) {
    QFile::remove(to);
    return QFile::copy(from, to);
}

/// The demo unit in a fresh database, a program folder of the test's own with
/// the character file (and, when asked, the report files), and the main window.
/// Demo employees: 1001 every right, 1002 a staff nurse, 1003 a clerk.
struct MainWindowTest : ::testing::Test {
    testsupport::SessionDb db;
    QTemporaryDir root;                  // <root>/bin is the program folder
    ComponentOnTestDb component{db};
    std::unique_ptr<frmMain> w;

    MainWindowTest() {
        db.seedDemo();
        QDir(root.path()).mkpath(QStringLiteral("bin"));
        for (const char* file : {"merlin.acs", "merlin.png", "merlin_wave.png", "merlin_sparkle.png", "merlin_blink.png"})
            copyFile(QStringLiteral(HEMO_ASSETS_DIR "/") + QLatin1String(file), bin(QLatin1String(file)));
        frmMain::setProgramFolder(bin());
        frmMain::setInstanceLockFolder(root.path());
        QCoreApplication::setApplicationVersion(QStringLiteral("8.00.0281"));
    }
    ~MainWindowTest() override {
        w.reset();
        frmMain::setProgramFolder({});
        frmMain::setInstanceLockFolder({});
    }

    QString bin(const QString& file = {}) const {
        return file.isEmpty() ? root.filePath(QStringLiteral("bin")) : root.filePath(QStringLiteral("bin/") + file);
    }

    void copyReports() {
        const QDir from(QStringLiteral(HEMO_REPORTS_DIR));
        QDir().mkpath(bin(QStringLiteral("Reports")));
        for (const QString& file : from.entryList(QDir::Files))
            copyFile(from.filePath(file), bin(QStringLiteral("Reports/") + file));
    }

    /// Runs the start-up with the sign-in answered; true when the window is ready.
    bool start(const QString& employee = QStringLiteral("1001"), const QString& accessCode = QStringLiteral("nurse1")) {
        w = std::make_unique<frmMain>();
        whenSignIn(employee, accessCode);
        return w->Form_Load();
    }

    /// Starts as the head nurse and fails the test when the window does not come up.
    void startSignedIn(const QString& employee = QStringLiteral("1001"),
                       const QString& accessCode = QStringLiteral("nurse1")) {
        ASSERT_TRUE(start(employee, accessCode));
        w->show();
    }

    int loginRows(const QString& employee) {
        return db.scalar("select count(*) from Hemodialysis..tbHemo_UserLogin where EmployeeID = ?", {employee}).toInt();
    }
};

} // namespace apptest
