#pragma once
#include <QAction>
#include <QActionGroup>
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
#include "support/SignIn.h"
#include "support/WidgetDriver.h"
#include "HemoPaths.h"

namespace apptest {

/// Answers the next access validation with the codes; an empty user closes it.
inline void whenValidated(const QString& user, const QString& code) {
    testsupport::whenModal([user, code](QWidget* dialog) {
        using testsupport::find;
        if (user.isEmpty()) {
            testsupport::pressKey(find<QLineEdit>(dialog, "txtUserID"), Qt::Key_Escape);
            return;
        }
        testsupport::typeText(find<QLineEdit>(dialog, "txtUserID"), user);
        testsupport::pressKey(find<QLineEdit>(dialog, "txtUserID"), Qt::Key_Return);
        testsupport::typeText(find<QLineEdit>(dialog, "txtAccessCode"), code);
        testsupport::pressKey(find<QLineEdit>(dialog, "txtAccessCode"), Qt::Key_Return);
    });
}

/// Makes a menu item triggerable whatever the rights made of it (and of its group),
/// to show that its action checks the right itself when reached anyway.
inline void forceEnabled(QAction* item) {
    if (QActionGroup* group = item->actionGroup())
        group->setEnabled(true);
    item->setEnabled(true);
}

using testsupport::ComponentOnTestDb;
using testsupport::whenSignIn;

inline bool copyFile(const QString& from, const QString& to) {
    QFile::remove(to);
    return QFile::copy(from, to);
}

/// The demo unit in a fresh database (or, asked, no unit at all: the schema alone),
/// a program folder of the test's own with the character file (and, when asked, the
/// report files), and the main window.
/// Demo employees: 1001 every right, 1002 a staff nurse, 1003 a clerk.
struct MainWindowTest : ::testing::Test {
    enum class Unit { Demo, None };
    testsupport::SessionDb db;
    QTemporaryDir root;                  // <root>/bin is the program folder
    ComponentOnTestDb component{db};
    std::unique_ptr<frmMain> w;

    MainWindowTest() : MainWindowTest(Unit::Demo) {}
    explicit MainWindowTest(Unit unit) {
        if (unit == Unit::Demo) db.seedDemo();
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
