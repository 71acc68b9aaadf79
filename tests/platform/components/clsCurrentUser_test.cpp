/*
 * Exercises the sign-in object through its dialog, against SQLite files kept in places of the
 * test's own. A test usually writes a settings file, queues a callback with whenModal and then
 * calls ShowMain; the callback types and clicks while ShowMain waits on the modal dialog, and the
 * object's state is checked once it returns. A database preparer installed for the whole class
 * stands between opening a database and using it, and records whether each one was new.
 * MsgBoxScript collects the message boxes, so a test can compare their texts and count them. The
 * last test covers the path where the database cannot be opened and no dialog may appear.
 */
#include "platform/components/clsCurrentUser.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

#include "hospitaldb/AccessCodes.h"
#include "hospitaldb/Employees.h"
#include "hospitaldb/Schema.h"
#include "platform/components/ComponentSettings.h"
#include "platform/db/Connection.h"
#include "platform/ui/MsgBox.h"
#include "support/WidgetDriver.h"
#include "support/UserPlaces.h"

using LUMORA_User::clsCurrentUser;

namespace {

using testsupport::find;
using testsupport::whenModal;

void type(QWidget* d, const char* field, const QString& text) {
    testsupport::typeInto(find<QLineEdit>(d, field), text);
}

void click(QWidget* d, const char* button) {
    testsupport::click(find<QPushButton>(d, button));
}

// Leaves the outcome to the caller, because the dialog may stay open after a refusal. Tests call
// it repeatedly on one open dialog, which relies on typeInto replacing the old text: after 1001
// and 9999 the code field must read just 1002.
void signInAs(QWidget* d, const QString& code, const QString& access) {
    type(d, "txtEmployeeCode", code);
    type(d, "txtAccessCode", access);
    click(d, "cmdOK");
}

// Each test has its own config and data places and a demo database file.
struct CurrentUserTest : ::testing::Test {
    testsupport::UserPlaces home;
    std::vector<bool> prepared;   // isNew of every preparation
    // Initialised from home, so home has to stay declared above it; members are built in the order
    // of their declaration.
    QString demoDb = home.filePath("unit.db");

    void SetUp() override {
        // The preparer is static and its lambda captures this fixture. TearDown therefore has to
        // remove it, or a sign-in in a later test would call into a fixture that is gone.
        clsCurrentUser::setDatabasePreparer([this](db::Connection& c, bool isNew) {
            prepared.push_back(isNew);
            // Only a new database gets tables and demo rows; one that exists already has them, and
            // its contents must survive another start.
            if (isNew) {
                hospitaldb::createSchema(c);
                hospitaldb::seedDemo(c);
            }
            // Procedures are registered on the connection object, not stored by the branch above,
            // so an existing database needs this step as well.
            hospitaldb::registerProcedures(c.procedures());
        });
    }
    void TearDown() override {
        clsCurrentUser::setDatabasePreparer({});
    }

    // Opens the file directly and not through clsCurrentUser, so the preparer does not run and
    // prepared stays empty. The connection closes on return, before a sign-in opens the same file.
    void makeDemoDb() {
        db::Settings s;
        s.sqlitePath = demoDb;
        auto c = db::Connection::open(s);
        hospitaldb::createSchema(*c);
        hospitaldb::seedDemo(*c);
    }
    // Each call overwrites the same file, so one settings file is in force at a time. The default
    // permissions let only the owner read it; a test that wants a refusal passes wider ones.
    QString settingsFile(const QByteArray& content, QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner) {
        const QString path = home.filePath("hemodialysis.ini");
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(content);
        f.close();
        f.setPermissions(perms);
        return path;
    }
    // Builds the database before naming it in the settings, since a path to a missing file is
    // reported as an error and not created.
    QString demoSettings() {
        makeDemoDb();
        return settingsFile("[database]\nengine=sqlite\npath=" + demoDb.toUtf8() + "\n");
    }
};

} // namespace

TEST_F(CurrentUserTest, RightCodeSignsInAndKeepsTheConnection) {
    ui::MsgBoxScript boxes;
    clsCurrentUser user;
    user.setPasswordDeptCode("9");
    user.setSettingsFile(demoSettings());
    // Set inside the callback and checked after ShowMain. Without that check, a dialog that never
    // appeared would skip the expectations in the callback unnoticed.
    QWidget* seen = nullptr;
    whenModal([&](QWidget* d) {
        seen = d;
        EXPECT_TRUE(d->windowTitle().endsWith(QStringLiteral("Sign In"))) << d->windowTitle().toStdString();
        EXPECT_EQ(find<QLineEdit>(d, "txtAccessCode")->echoMode(), QLineEdit::Password);
        signInAs(d, "1001", "nurse1");
    });
    user.ShowMain();

    ASSERT_NE(seen, nullptr);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_TRUE(user.Connected());
    EXPECT_EQ(user.PasswordDeptCode(), QStringLiteral("9"));
    EXPECT_EQ(user.EmployeeCode(), QStringLiteral("1001"));
    EXPECT_EQ(user.EmployeeName(), QStringLiteral("DELA CRUZ, ANA BAUTISTA"));
    ASSERT_NE(user.SQLConnection(), nullptr);
    // A query shows that the connection still works after the dialog has closed. The three rows
    // come from seedDemo in makeDemoDb.
    EXPECT_EQ(user.SQLConnection()->scalar("select count(*) from Password..tbPasswordMaster").toInt(), 3);
    EXPECT_EQ(user.Database(), demoDb);
    EXPECT_TRUE(user.serverpassword().isEmpty());
    // One entry, false: the file existed already, so it was prepared once and not seeded a second
    // time.
    EXPECT_EQ(prepared, std::vector<bool>{false});
}

// Every way a user meets the sign-in dialog, each on a fresh start.
TEST_F(CurrentUserTest, SignInCasesAsATable) {
    const QString settings = demoSettings();
    {
        // Adds two employees to the shared demo file for the cases below. The block closes this
        // connection before the first case signs in.
        db::Settings s;
        s.sqlitePath = demoDb;
        auto c = db::Connection::open(s);
        // The stored hashes must equal what the sign-in computes from the typed code, and with
        // these settings that means the component's default key.
        const QString key = LUMORA_User::ComponentSettings::defaultAccessCodeKey();
        hospitaldb::addEmployee(*c, "RN0123", "LIM", "ROSA", "", hospitaldb::hashAccessCode("nurse5", key), {});
        c->exec("insert into Password..tbPasswordMaster (EmployeeID, LastName, FirstName, AccessCode) values (?, ?, ?, ?)",
                {"2002", "SANTOS", "MARIO", hospitaldb::hashAccessCode("ward22", key)});
        // Department 00 differs from the 9 set on the user in each case. The code ward22 is right
        // for 2002, so the refusal can only come from the department check.
        c->exec("insert into Password..tbPasswordMain (EmployeeID, LastName, FirstName, OriginalDepartment) "
                "values (?, ?, ?, ?)",
                {"2002", "SANTOS", "MARIO", "00"});
    }
    enum class Finish { Enter, OK, Cancel, CloseBox };
    // Each row gives the typed input, the way the dialog is ended, and the expected outcome. A row
    // with a message expects the dialog to stay open; Cancel and the close box expect neither a
    // sign-in nor a message, even with valid codes typed.
    const struct {
        const char* why;
        const char* code;
        const char* access;
        Finish finish;
        const char* signedIn;   // the employee code after it; nullptr when not signed in
        const char* message;    // the box shown; nullptr for none
    } kCases[] = {
        {"code in lower case", "rn0123", "nurse5", Finish::Enter, "RN0123", nullptr},
        {"code in mixed case", "Rn0123", "nurse5", Finish::OK, "RN0123", nullptr},
        {"other department", "2002", "ward22", Finish::OK, nullptr, "Unauthorized User for this department"},
        {"wrong access code", "1001", "nurse2", Finish::Enter, nullptr, "Invalid employee code or access code."},
        {"empty access code", "1001", "", Finish::OK, nullptr, "Please enter your access code."},
        {"empty employee code", "", "nurse1", Finish::Enter, nullptr, "Please enter your employee code."},
        {"OK button", "1001", "nurse1", Finish::OK, "1001", nullptr},
        {"Enter", "1002", "nurse2", Finish::Enter, "1002", nullptr},
        {"Cancel", "1001", "nurse1", Finish::Cancel, nullptr, nullptr},
        {"close box", "1001", "nurse1", Finish::CloseBox, nullptr, nullptr},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        // A new script and a new user for each case, so box counts start at zero and no sign-in
        // carries over.
        ui::MsgBoxScript boxes;
        clsCurrentUser user;
        user.setPasswordDeptCode("9");
        user.setSettingsFile(settings);
        whenModal([&](QWidget* d) {
            auto* code = find<QLineEdit>(d, "txtEmployeeCode");
            type(d, "txtEmployeeCode", QString::fromLatin1(c.code));
            // Return in the first field must only move the focus on. If it triggered the default
            // button, the dialog would complain about an empty access code before the user could
            // type one.
            testsupport::pressKey(code, Qt::Key_Return);
            EXPECT_TRUE(d->isVisible()) << "Enter in the employee code does not sign in";
            EXPECT_EQ(d->focusWidget(), find<QLineEdit>(d, "txtAccessCode"));
            type(d, "txtAccessCode", QString::fromLatin1(c.access));
            switch (c.finish) {
            case Finish::Enter: testsupport::pressKey(find<QLineEdit>(d, "txtAccessCode"), Qt::Key_Return); break;
            case Finish::OK: click(d, "cmdOK"); break;
            case Finish::Cancel: click(d, "cmdCancel"); break;
            case Finish::CloseBox: d->close(); break;
            }
            // A refusal keeps the dialog open, so it has to be cancelled here for ShowMain to
            // return.
            if (c.message) {
                EXPECT_TRUE(d->isVisible()) << "another try is allowed";
                click(d, "cmdCancel");
            }
        });
        user.ShowMain();
        EXPECT_EQ(user.Connected(), c.signedIn != nullptr);
        // The code comes back as it is stored and not as it was typed: rn0123 and Rn0123 both give
        // RN0123.
        EXPECT_EQ(user.EmployeeCode(), c.signedIn ? QString::fromLatin1(c.signedIn) : QString());
        // A refused or cancelled sign-in is not a failure; Failed is expected to be true only
        // where the database could not be opened, as in the last test.
        EXPECT_FALSE(user.Failed());
        if (c.message) {
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_EQ(boxes.shown()[0].prompt, QString::fromLatin1(c.message));
        } else {
            EXPECT_TRUE(boxes.shown().empty());
        }
    }
}

TEST_F(CurrentUserTest, SignInNamesTheProgramAndTheHospitalAndOpensCentred) {
    // The title is shared by the whole program, so it is put back at the end for the tests that
    // follow.
    const QString saved = ui::programTitle();
    ui::setProgramTitle(QStringLiteral("Hemodialysis"));
    clsCurrentUser user;
    user.setSettingsFile(demoSettings());
    whenModal([&](QWidget* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Hemodialysis - Sign In"));
        EXPECT_EQ(find<QLabel>(d, "lblHospitalName")->text(), QStringLiteral("Meridian General Hospital"));
        const QRect screen = d->screen()->availableGeometry();
        // Manhattan length adds the horizontal and vertical distances, which leaves a little room
        // for rounding: a centre off by 2 and 2 passes, one off by 3 and 2 does not.
        EXPECT_LE((d->frameGeometry().center() - screen.center()).manhattanLength(), 4);
        EXPECT_EQ(d->focusWidget(), find<QLineEdit>(d, "txtEmployeeCode"));
        click(d, "cmdCancel");
    });
    user.ShowMain();
    ui::setProgramTitle(saved);
}

TEST_F(CurrentUserTest, WrongCodeIsRefusedAndTheUserTriesAgain) {
    ui::MsgBoxScript boxes;
    // No department is set on this user, and the sign-in as 1002 at the end must still succeed.
    clsCurrentUser user;
    user.setSettingsFile(demoSettings());
    whenModal([&](QWidget* d) {
        signInAs(d, "1001", "nurse2");
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].prompt, QStringLiteral("Invalid employee code or access code."));
        EXPECT_TRUE(d->isVisible());
        auto* access = find<QLineEdit>(d, "txtAccessCode");
        // After a refusal only the access code is cleared and focused; the employee code stays, so
        // a mistyped access code can be corrected alone.
        EXPECT_TRUE(access->text().isEmpty());
        EXPECT_EQ(d->focusWidget(), access);
        EXPECT_EQ(find<QLineEdit>(d, "txtEmployeeCode")->text(), QStringLiteral("1001"));

        signInAs(d, "9999", "nurse1");   // unknown employee: the same answer
        ASSERT_EQ(boxes.shown().size(), 2u);
        EXPECT_EQ(boxes.shown()[1].prompt, QStringLiteral("Invalid employee code or access code."));

        signInAs(d, "1002", "nurse2");
    });
    user.ShowMain();
    EXPECT_TRUE(user.Connected());
    EXPECT_EQ(user.EmployeeCode(), QStringLiteral("1002"));
    // Still the two refusals: the successful third try shows no box.
    EXPECT_EQ(boxes.shown().size(), 2u);
}

TEST_F(CurrentUserTest, EmptyFieldsAreAskedForAndCancelLeavesItNotConnected) {
    ui::MsgBoxScript boxes;
    clsCurrentUser user;
    user.setSettingsFile(demoSettings());
    whenModal([&](QWidget* d) {
        // Blanks count as empty, and the employee code is checked first, so two empty fields give
        // one message about the first field.
        const struct { const char* why; QString code, access; const char* message, *focus; } cases[] = {
            {"both empty", "", "", "Please enter your employee code.", "txtEmployeeCode"},
            {"blanks only", "  ", " ", "Please enter your employee code.", "txtEmployeeCode"},
            {"no access code", "1001", "", "Please enter your access code.", "txtAccessCode"},
            {"no employee code", "", "nurse1", "Please enter your employee code.", "txtEmployeeCode"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.why);
            // The boxes pile up over the cases because one dialog serves them all, so each case is
            // measured against the count just before it.
            const size_t before = boxes.shown().size();
            signInAs(d, c.code, c.access);
            ASSERT_EQ(boxes.shown().size(), before + 1);
            EXPECT_EQ(boxes.shown().back().prompt, QString::fromLatin1(c.message));
            EXPECT_EQ(d->focusWidget(), find<QLineEdit>(d, c.focus));
            EXPECT_TRUE(d->isVisible());
        }
        click(d, "cmdCancel");
    });
    user.ShowMain();
    EXPECT_FALSE(user.Connected());
    // After Cancel nothing of the opened database may remain visible to the caller, neither the
    // connection nor its path.
    EXPECT_EQ(user.SQLConnection(), nullptr);
    EXPECT_TRUE(user.EmployeeCode().isEmpty());
    EXPECT_TRUE(user.Database().isEmpty());
}

TEST_F(CurrentUserTest, EmbeddedDatabaseIsCreatedWithTheDemoUnitOnFirstStart) {
    ui::MsgBoxScript boxes;
    // No settings file is set in this test, so the sign-in falls back to this database in the
    // user's data place.
    const QString embedded = home.filePath("data/hemodialysis/hemodialysis.db");
    {
        // The block ends the first user's life before the second start, so the file is opened
        // afresh and not found through a connection still held.
        clsCurrentUser user;
        whenModal([](QWidget* d) { signInAs(d, "1003", "clerk3"); });
        user.ShowMain();
        EXPECT_TRUE(user.Connected());
        EXPECT_EQ(user.EmployeeName(), QStringLiteral("GARCIA, LIZA"));
    }
    EXPECT_TRUE(QFile::exists(embedded));
    {
        clsCurrentUser user;   // a second start finds it and only prepares it
        // Cancelling still adds an entry to prepared, because the preparation does not depend on
        // anyone signing in.
        whenModal([](QWidget* d) { click(d, "cmdCancel"); });
        user.ShowMain();
        EXPECT_FALSE(user.Connected());
    }
    // Built under another name, then opened in its place like any later start.
    EXPECT_EQ(prepared, (std::vector<bool>{true, false, false}));
    EXPECT_FALSE(QFile::exists(embedded + ".new"));
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(CurrentUserTest, DatabaseThatCannotBeOpenedIsReportedWithoutTheDialog) {
    QFile notes(home.filePath("notes.txt"));
    notes.open(QIODevice::WriteOnly);
    notes.write("These are the ward's notes, not a database; they go on for a while.\n");
    notes.close();
    // Used by the one case whose settings hold a password. It is the file's permissions that are
    // refused, so no PostgreSQL server has to be there.
    const QFile::Permissions everyone = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;

    const struct { const char* why; QByteArray settings; QFile::Permissions perms; const char* message; } cases[] = {
        {"file that is not SQLite", "[database]\nengine=sqlite\npath=notes.txt\n", {}, "is not a database"},
        {"database file missing", "[database]\nengine=sqlite\npath=gone.db\n", {}, "does not exist"},
        {"unknown engine", "[database]\nengine=oracle\n", {}, "unknown database engine"},
        {"password readable by others", "[database]\nengine=postgresql\nname=hemo\nuser=nurse\npassword=pw\n",
         everyone, "other users can read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ui::MsgBoxScript boxes;
        clsCurrentUser user;
        // Empty permissions in a row test as false and select the owner-only default of
        // settingsFile.
        user.setSettingsFile(c.perms ? settingsFile(c.settings, c.perms) : settingsFile(c.settings));
        bool dialogShown = false;
        // Polls every 5 ms while ShowMain runs. Should a dialog come up, rejecting it lets
        // ShowMain return, so the test fails on dialogShown and does not hang.
        QTimer trap;   // a sign-in dialog must not come up at all
        QObject::connect(&trap, &QTimer::timeout, [&] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                dialogShown = true;
                d->reject();
            }
        });
        trap.start(5);
        user.ShowMain();
        trap.stop();

        EXPECT_FALSE(dialogShown);
        EXPECT_FALSE(user.Connected());
        EXPECT_TRUE(user.Failed());
        EXPECT_EQ(user.SQLConnection(), nullptr);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_TRUE(boxes.shown()[0].prompt.contains(QLatin1String(c.message))) << boxes.shown()[0].prompt.toStdString();
        // The icon shares one value with the button flags, so it is masked out before the
        // comparison.
        EXPECT_EQ(boxes.shown()[0].buttons & ui::IconCritical, ui::IconCritical);
    }
    // The text file was left as it was.
    ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
    EXPECT_TRUE(notes.readAll().startsWith("These are the ward's notes"));
}
