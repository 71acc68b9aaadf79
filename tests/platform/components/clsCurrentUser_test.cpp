#include "platform/components/clsCurrentUser.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

#include "hospitaldb/Schema.h"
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

void signInAs(QWidget* d, const QString& code, const QString& access) {
    type(d, "txtEmployeeCode", code);
    type(d, "txtAccessCode", access);
    click(d, "cmdOK");
}

// Each test has its own config and data places and a demo database file.
struct CurrentUserTest : ::testing::Test {
    testsupport::UserPlaces home;
    std::vector<bool> prepared;   // isNew of every preparation
    QString demoDb = home.filePath("unit.db");

    void SetUp() override {
        clsCurrentUser::setDatabasePreparer([this](db::Connection& c, bool isNew) {
            prepared.push_back(isNew);
            if (isNew) {
                hospitaldb::createSchema(c);
                hospitaldb::seedDemo(c);
            }
            hospitaldb::registerProcedures(c.procedures());
        });
    }
    void TearDown() override {
        clsCurrentUser::setDatabasePreparer({});
    }

    void makeDemoDb() {
        db::Settings s;
        s.sqlitePath = demoDb;
        auto c = db::Connection::open(s);
        hospitaldb::createSchema(*c);
        hospitaldb::seedDemo(*c);
    }
    QString settingsFile(const QByteArray& content, QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner) {
        const QString path = home.filePath("hemodialysis.ini");
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(content);
        f.close();
        f.setPermissions(perms);
        return path;
    }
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
    QWidget* seen = nullptr;
    whenModal([&](QWidget* d) {
        seen = d;
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Sign In"));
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
    EXPECT_EQ(user.SQLConnection()->scalar("select count(*) from Password..tbPasswordMaster").toInt(), 3);
    EXPECT_EQ(user.Database(), demoDb);
    EXPECT_TRUE(user.serverpassword().isEmpty());
    EXPECT_EQ(prepared, std::vector<bool>{false});
}

TEST_F(CurrentUserTest, WrongCodeIsRefusedAndTheUserTriesAgain) {
    ui::MsgBoxScript boxes;
    clsCurrentUser user;
    user.setSettingsFile(demoSettings());
    whenModal([&](QWidget* d) {
        signInAs(d, "1001", "nurse2");
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].prompt, QStringLiteral("Invalid employee code or access code."));
        EXPECT_TRUE(d->isVisible());
        auto* access = find<QLineEdit>(d, "txtAccessCode");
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
    EXPECT_EQ(boxes.shown().size(), 2u);
}

TEST_F(CurrentUserTest, EmptyFieldsAreAskedForAndCancelLeavesItNotConnected) {
    ui::MsgBoxScript boxes;
    clsCurrentUser user;
    user.setSettingsFile(demoSettings());
    whenModal([&](QWidget* d) {
        const struct { const char* why; QString code, access; const char* message, *focus; } cases[] = {
            {"both empty", "", "", "Please enter your employee code.", "txtEmployeeCode"},
            {"blanks only", "  ", " ", "Please enter your employee code.", "txtEmployeeCode"},
            {"no access code", "1001", "", "Please enter your access code.", "txtAccessCode"},
            {"no employee code", "", "nurse1", "Please enter your employee code.", "txtEmployeeCode"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.why);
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
    EXPECT_EQ(user.SQLConnection(), nullptr);
    EXPECT_TRUE(user.EmployeeCode().isEmpty());
    EXPECT_TRUE(user.Database().isEmpty());
}

TEST_F(CurrentUserTest, EmbeddedDatabaseIsCreatedWithTheDemoUnitOnFirstStart) {
    ui::MsgBoxScript boxes;
    const QString embedded = home.filePath("data/hemodialysis/hemodialysis.db");
    {
        clsCurrentUser user;
        whenModal([](QWidget* d) { signInAs(d, "1003", "clerk3"); });
        user.ShowMain();
        EXPECT_TRUE(user.Connected());
        EXPECT_EQ(user.EmployeeName(), QStringLiteral("GARCIA, LIZA"));
    }
    EXPECT_TRUE(QFile::exists(embedded));
    {
        clsCurrentUser user;   // a second start finds it and only prepares it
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
    const QFile::Permissions everyone = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;

    const struct { const char* why; QByteArray settings; QFile::Permissions perms; const char* message; } cases[] = {
        {"file that is not SQLite", "[database]\nengine=sqlite\npath=notes.txt\n", {}, "Cannot use"},
        {"database file missing", "[database]\nengine=sqlite\npath=gone.db\n", {}, "does not exist"},
        {"unknown engine", "[database]\nengine=oracle\n", {}, "unknown database engine"},
        {"unreachable server", "[database]\nengine=postgresql\nhost=127.0.0.1\nport=1\nname=hemo\nuser=nurse\n", {},
         "Cannot open"},
        {"password readable by others", "[database]\nengine=postgresql\nname=hemo\nuser=nurse\npassword=pw\n",
         everyone, "other users can read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ui::MsgBoxScript boxes;
        clsCurrentUser user;
        user.setSettingsFile(c.perms ? settingsFile(c.settings, c.perms) : settingsFile(c.settings));
        bool dialogShown = false;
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
        EXPECT_EQ(user.SQLConnection(), nullptr);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_TRUE(boxes.shown()[0].prompt.contains(QLatin1String(c.message))) << boxes.shown()[0].prompt.toStdString();
        EXPECT_EQ(boxes.shown()[0].buttons & ui::vbCritical, ui::vbCritical);
    }
    // The text file was left as it was.
    ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
    EXPECT_TRUE(notes.readAll().startsWith("These are the ward's notes"));
}
