#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

#include "MainWindowFixture.h"
#include "app/Startup.h"
#include "hospitaldb/Schema.h"
#include "app/DesignTimer.h"
#include "patients/frmHemoPatients.h"
#include "platform/ui/AssistantCharacter.h"
#include "platform/ui/ListView.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/SingleInstance.h"
#include "platform/components/ServerWaitDialog.h"
#include "platform/components/clsCurrentUser.h"
#include "session/Lookups.h"
#include "session/Tirranel_clshemomain.h"
#include "support/LostServer.h"
#include "support/ModalAnswers.h"
#include "support/Relay.h"
#include "support/ScopedEnv.h"
#include "support/SmallDisk.h"
#include "HemoPaths.h"

#include <functional>
#include <optional>
#include <vector>

using apptest::MainWindowTest;
using testsupport::find;

TEST_F(MainWindowTest, StartUpSignsInFillsTheSessionAndWritesTheLoginRecord) {
    ui::MsgBoxScript boxes;
    const int before = loginRows("1001");
    ASSERT_TRUE(start());
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(w->exitCode(), 0);

    EXPECT_EQ(w->windowTitle(), "LUMORA - Hemodialysis. Version: 8.0.281");
    EXPECT_EQ(find<QLabel>(w.get(), "Panels(1)")->text(), "DELA CRUZ, ANA BAUTISTA");

    const session::State& s = session::state();
    EXPECT_EQ(s.SignedInEmployeeCode, "1001");
    EXPECT_EQ(s.LoginAction, "LogIn:");
    EXPECT_EQ(s.DepartmentID, "8");
    EXPECT_EQ(s.PasswordDeptCode, "9");
    EXPECT_EQ(s.UnitStationID, "HD");
    EXPECT_EQ(s.ProgramTitle, " Visual Lumora - Hemodialysis");
    EXPECT_EQ(s.HospitalName, "Meridian General Hospital");
    EXPECT_EQ(s.ClientCode, "DEMO");
    EXPECT_EQ(s.ChargeSlipSuffixCopy, "K");
    ASSERT_TRUE(s.CurrentUser);
    EXPECT_EQ(s.HemoConnection, s.CurrentUser->SQLConnection());
    ASSERT_TRUE(s.HemoSessionObject);
    EXPECT_EQ(&s.HemoSessionObject->ActiveConnection(), s.HemoConnection);
    EXPECT_TRUE(s.ServerDateTime.isValid());

    // One login record, open, with the action and the empty extra value.
    EXPECT_EQ(loginRows("1001"), before + 1);
    const auto login = db.query("select Remarks, LoginExtra, LogOutDate from Hemodialysis..tbHemo_UserLogin "
                                "where EmployeeID = ? order by logsequence desc",
                                {"1001"});
    ASSERT_FALSE(login.Eof());
    EXPECT_EQ(login.text("Remarks"), "LogIn:");
    EXPECT_EQ(login.text("LoginExtra"), "");
    EXPECT_TRUE(login.isNull("LogOutDate"));

    // Menus and timers as start-up leaves them; the character loaded and hidden.
    EXPECT_TRUE(w->mnuMLedger->isEnabled()) << "the head nurse's ledger right";
    EXPECT_TRUE(w->mnuAssessment->isEnabled()) << "the demo unit enables assessments";
    EXPECT_FALSE(find<QMenu>(w.get(), "mnuRequest(1)")->isEnabled());
    EXPECT_TRUE(w->tmrServerDateTime->Enabled());
    EXPECT_TRUE(w->Timer2->Enabled());
    for (app::DesignTimer* t : {w->Timer1, w->tmrMerlin, w->tmrNotice}) {
        SCOPED_TRACE(t->objectName().toStdString());
        EXPECT_FALSE(t->Enabled());
        EXPECT_FALSE(t->isActive());
    }
    EXPECT_EQ(w->tmrNotice->interval(), 0);
    EXPECT_EQ(w->Timer2->interval(), 200);
    EXPECT_TRUE(w->Agent1->isLoaded());
    EXPECT_FALSE(w->Agent1->isVisible());

    // The patient list is open with the unit's registrations; no patient is chosen.
    frmHemoPatients* list = w->patientList();
    auto* sub = qobject_cast<QMdiSubWindow*>(list->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->isVisibleTo(w.get()));
    EXPECT_EQ(list->windowTitle(), "Patient List");
    EXPECT_EQ(list->ListView1->itemCount(), 6);
    EXPECT_EQ(list->lblRecordTotal->text(), "Out of   6");
    EXPECT_FALSE(list->fraLoad->isVisibleTo(list));
    EXPECT_FALSE(w->fraPat->isVisibleTo(w.get()));
    EXPECT_TRUE(w->lblStatus->text().isEmpty());
    EXPECT_FALSE(w->cmdDatasheet->isVisibleTo(w.get()));
}

TEST_F(MainWindowTest, TheClosedBillCheckJudgesTheAdmissionOfTheUsersPatientSearch) {
    startSignedIn();
    LUMORA_User::clsLumoraClasses& classes = session::state().CurrentUser->lumoraclasses();
    EXPECT_TRUE(classes.UseClasses);
    {
        ui::MsgBoxScript boxes;
        EXPECT_FALSE(session::IsAccountClosed()) << "no admission validated yet";
        ASSERT_TRUE(classes.clsPatientSearch.ValidateAdmission(QStringLiteral("245001")));
        EXPECT_FALSE(session::IsAccountClosed()) << "the bill is open";
        EXPECT_TRUE(boxes.shown().empty());
    }
    db.exec("update Patient_Data..tbPatient set BillingDate = ? where IdNum = '245001'",
            {QDateTime(QDate(2024, 6, 1), QTime(10, 0))});
    ui::MsgBoxScript boxes;
    EXPECT_TRUE(session::IsAccountClosed()) << "the admission is read again at each check";
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].title, "Notification");
}

TEST_F(MainWindowTest, RightsEnableOnlyTheUsersButtonsAndMenus) {
    const struct {
        const char* employee;
        const char* accessCode;
        bool registerPatient, cash, postCharge, nurseActivity, maintenance, reports, ledger;
    } kUsers[] = {
        {"1001", "nurse1", true, true, true, true, true, true, true},
        {"1002", "nurse2", true, false, true, true, false, true, true},
        {"1003", "clerk3", false, true, false, false, false, true, true},
    };
    for (const auto& u : kUsers) {
        SCOPED_TRACE(u.employee);
        session::reset();
        ASSERT_TRUE(start(u.employee, u.accessCode));
        EXPECT_EQ(w->cmdRegister->isEnabled(), u.registerPatient);
        EXPECT_EQ(w->cmdCash->isEnabled(), u.cash);
        EXPECT_EQ(w->cmdPostCharge->isEnabled(), u.postCharge);
        EXPECT_EQ(w->cmdResultEntry->isEnabled(), u.nurseActivity);
        // The Maintenance menu opens for everyone, for its Lock; its other items follow the right.
        EXPECT_TRUE(w->mnuMaintenance->isEnabled());
        EXPECT_TRUE(w->mnuMaintenance->menuAction()->isEnabled());
        EXPECT_TRUE(w->mnuLock->isEnabled());
        for (QAction* item : {w->mnuDischargeNotice, w->mnuReportStatus, w->mnuUserLogs})
            EXPECT_EQ(item->isEnabled(), u.maintenance) << item->objectName().toStdString();
        // The dialysis sheets are the nurses'.
        EXPECT_EQ(w->mnuResultEntry->isEnabled(), u.nurseActivity);
        EXPECT_EQ(w->mnuResultInquiry->isEnabled(), u.nurseActivity);
        EXPECT_EQ(w->mnuReport->menuAction()->isEnabled(), u.reports);
        EXPECT_EQ(w->mnuLedger->isEnabled(), u.ledger);
        EXPECT_EQ(w->mnuMLedger->isEnabled(), u.ledger);
        EXPECT_TRUE(w->cmdPatientList->isEnabled());
        w.reset();
    }
}

TEST_F(MainWindowTest, CancelledSignInEndsQuietlyWithoutALoginRecord) {
    ui::MsgBoxScript boxes;
    const int rows = db.scalar("select count(*) from Hemodialysis..tbHemo_UserLogin").toInt();
    EXPECT_FALSE(start(QString(), QString()));
    EXPECT_EQ(w->exitCode(), 0);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(db.scalar("select count(*) from Hemodialysis..tbHemo_UserLogin").toInt(), rows);
    EXPECT_FALSE(session::state().HemoSessionObject);
    EXPECT_EQ(session::state().HemoConnection, &db.conn()) << "the session's connection was not replaced";
    EXPECT_TRUE(w->mdiArea->subWindowList().isEmpty());
}

// A start-up that cannot reach a usable database shows why and ends as a failure.
TEST_F(MainWindowTest, DatabaseThatCannotBeUsedEndsWithAFailureCode) {
    struct Case { const char* why; QString ini; };
    const Case cases[] = {
        {"bad settings", "[database]\nengine=oracle\n"},
        {"bad database", "[database]\nengine=sqlite\npath=" + bin("merlin.acs") + "\n"},
        {"missing database", "[database]\nengine=sqlite\npath=" + root.filePath("gone.db") + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        QFile f(LUMORA_User::ComponentSettings::defaultFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.ini.toUtf8());
        f.close();
        ui::MsgBoxScript boxes;
        bool signIn = false;
        QTimer trap;   // the sign-in dialog must not come up; if it does, it is closed
        QObject::connect(&trap, &QTimer::timeout, [&] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                signIn = true;
                d->reject();
            }
        });
        trap.start(5);
        w = std::make_unique<frmMain>();
        EXPECT_FALSE(w->Form_Load());
        trap.stop();
        EXPECT_FALSE(signIn);
        EXPECT_EQ(w->exitCode(), 1);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].buttons & ui::IconCritical, ui::IconCritical);
        w.reset();
    }
}

namespace {

void writeSettings(const QString& ini) {
    QFile f(LUMORA_User::ComponentSettings::defaultFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(ini.toUtf8());
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString serverSettings(const db::Settings& s, const QString& password) {
    return QStringLiteral("[database]\nengine=postgresql\nhost=%1\nport=%2\nname=%3\nuser=%4\npassword=%5\n")
        .arg(s.host).arg(s.port).arg(s.database, s.user, password);
}

} // namespace

// The program started while its database server cannot be reached says so in words
// and waits, trying again by itself; once the server answers, Try Again goes on with
// the start (sign-in, main window, login record), and Exit gives the start up. A
// password the server refuses, a settings file without one, and a server older than
// the program needs are said in words as well, and wait without trying by itself for
// someone to set them right (the settings file, the server); a database whose
// connections are all in use is told so, and waited for. On PostgreSQL the
// server is away behind a relay that takes no connection; SQLite has no server, so
// the settings name one that nobody runs, then the test's database again.
TEST_F(MainWindowTest, AStartWithTheServerAwayWaitsInWordsAndGoesOnWhenItAnswers) {
    const bool pg = testsupport::TestDb::onPostgres();
    std::optional<testsupport::Relay> relay;
    if (pg) relay.emplace();
    const db::Settings s = pg ? relay->settings(db) : db.settings();
    const QString reachable = pg ? serverSettings(s, s.password)
                                 : QStringLiteral("[database]\nengine=sqlite\npath=%1\n").arg(s.sqlitePath);
    const QString where = pg ? QStringLiteral("%1:%2").arg(s.host).arg(s.port) : QStringLiteral("127.0.0.1:1");
    const std::function<void()> away = [&] {
        if (pg) {
            writeSettings(reachable);
            relay->holdOff();
        } else {
            writeSettings(QStringLiteral("[database]\nengine=postgresql\nhost=127.0.0.1\nport=1\nname=hemo\nuser=nurse\n"));
        }
    };
    const std::function<void()> back = [&] {
        if (pg)
            relay->letIn();
        else
            writeSettings(reachable);
    };
    const QString awayWords = "The database server at " + where + " cannot be reached yet";
    struct Case {
        const char* why;
        std::function<void()> away, back;
        QString says;
        bool byItself;
        const char* press;
    };
    std::vector<Case> cases = {
        {"the server away, then back", away, back, awayWords, true, "cmdTryAgain"},
        {"the server away, and the nurse gives up", away, {}, awayWords, true, "cmdExit"},
    };
    testsupport::NoPasswordFromTheEnvironment noOtherPassword;
    std::optional<testsupport::ConnectionsAllInUse> allInUse;
    if (pg) {
        // Told as what it is, in the server's words with its code, and waited for.
        cases.push_back({"a database whose connections are all in use, then free",
                         [&] {
                             writeSettings(reachable);
                             relay->letIn();
                             allInUse.emplace(db);
                         },
                         [&] { allInUse.reset(); },
                         "The database server at " + where + " takes no more connections now. It said: \"", true,
                         "cmdTryAgain"});
        cases.push_back({"a password the server refuses, then set right",
                         [&] {
                             relay->letIn();
                             writeSettings(serverSettings(s, s.password + "x"));
                         },
                         [&] { writeSettings(reachable); },
                         "The database server at " + where + " did not accept the password for the database user \"" +
                             s.user + "\"",
                         false,
                         "cmdTryAgain"});
        cases.push_back({"a settings file without its password, then with it",
                         [&] { writeSettings(serverSettings(s, {})); }, [&] { writeSettings(reachable); },
                         "The database server at " + where + " asks for the password of the database user \"" +
                             s.user + "\", and the settings give none.",
                         false, "cmdTryAgain"});
        cases.push_back({"a server older than the program needs, then upgraded",
                         [&] {
                             writeSettings(reachable);
                             relay->presentVersion("12.4");
                         },
                         [&] { relay->presentVersion({}); },
                         "The database server runs PostgreSQL 12.4; this program needs PostgreSQL 14 or later.", false,
                         "cmdTryAgain"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const bool goesOn = c.back != nullptr;
        const int logins = loginRows("1001");
        c.away();
        w = std::make_unique<frmMain>();
        QString shown;
        bool byItself = false;
        testsupport::ModalAnswers answers;
        answers.drive("Waiting for the database server", [&](QWidget* wait) {
            shown = find<QLabel>(wait, "lblMessage")->text();
            byItself = testsupport::modalAs<LUMORA_User::ServerWaitDialog>(wait)->retryingByItself();
            if (c.back)
                c.back();
            testsupport::click(find<QPushButton>(wait, c.press));
        });
        if (goesOn)
            answers.drive("Sign In", [](QWidget* signIn) {
                testsupport::typeInto(find<QLineEdit>(signIn, "txtEmployeeCode"), "1001");
                testsupport::typeInto(find<QLineEdit>(signIn, "txtAccessCode"), "nurse1");
                testsupport::click(find<QPushButton>(signIn, "cmdOK"));
            });

        EXPECT_EQ(w->Form_Load(), goesOn);
        EXPECT_TRUE(answers.done());
        EXPECT_TRUE(shown.startsWith(c.says)) << shown.toStdString();
        for (const char* libraryText : {"failed:", "refused", "Is the server running", "FATAL", "authentication"})
            EXPECT_FALSE(shown.contains(QLatin1String(libraryText))) << shown.toStdString();
        EXPECT_EQ(byItself, c.byItself);
        EXPECT_EQ(loginRows("1001"), logins + (goesOn ? 1 : 0));
        if (goesOn)
            EXPECT_EQ(w->sbStatusBarPanel1->text(), session::state().CurrentUser->EmployeeName());
        else
            EXPECT_EQ(w->exitCode(), 1);
        w.reset();
    }
}

// The program started against a server that takes the connection and never answers
// (a network gone silent): after about a second the start's wait window shows the
// try and how long it has waited, counting on while it waits, and Exit ends the
// program within a second, though the try's connection never got an answer.
TEST_F(MainWindowTest, AStartAgainstASilentServerShowsItsWaitAndExitEndsItAtOnce) {
    if (!testsupport::TestDb::onPostgres())
        GTEST_SKIP() << "PostgreSQL only (HEMO_TEST_PG)";
    testsupport::Relay relay;
    const db::Settings s = relay.settings(db);
    writeSettings(serverSettings(s, s.password));
    relay.goSilent();
    w = std::make_unique<frmMain>();
    QElapsedTimer clock;
    qint64 shownAtMs = -1, exitAtMs = -1;
    QStringList shown;
    testsupport::ModalAnswers answers;
    answers.drive("Waiting for the database server", [&](QWidget* wait) {
        shownAtMs = clock.elapsed();
        auto* message = find<QLabel>(wait, "lblMessage");
        shown << message->text();
        // Exit once the window has counted on to two seconds, the try waiting all along.
        auto* look = new QTimer(wait);
        QObject::connect(look, &QTimer::timeout, wait, [&, wait, message, look] {
            if (!message->text().contains("No answer for 2 s") && clock.elapsed() < 5000)
                return;
            look->stop();
            shown << message->text();
            exitAtMs = clock.elapsed();
            testsupport::click(find<QPushButton>(wait, "cmdExit"));
        });
        look->start(20);
    });
    clock.start();
    EXPECT_FALSE(w->Form_Load());
    const qint64 endedAtMs = clock.elapsed();
    EXPECT_TRUE(answers.done());
    EXPECT_EQ(w->exitCode(), 1);
    ASSERT_EQ(shown.size(), 2) << "Exit was never pressed";
    EXPECT_GE(shownAtMs, 900) << "a quick answer is never shown";
    EXPECT_LT(shownAtMs, 1500) << "the wait is shown after about a second";
    EXPECT_TRUE(shown[0].startsWith("Trying to reach the database server... No answer for 1 s")) << shown[0].toStdString();
    EXPECT_TRUE(shown[1].contains("No answer for 2 s")) << shown[1].toStdString();
    EXPECT_LT(endedAtMs - exitAtMs, 1000) << "Exit ends the program within a second";
    w.reset();
}

// The program started on a ward's server database one step older while another
// connection holds the schema's lock (the keeper's upgrade about to begin): the
// start neither upgrades the schema nor waits on that lock; it says at once which
// admin command upgrades the database and ends, the database's version as it was.
TEST_F(MainWindowTest, AStartOnAnOlderServerSchemaUpgradesNothingAndWaitsOnNoLock) {
    if (!testsupport::TestDb::onPostgres())
        GTEST_SKIP() << "PostgreSQL only (HEMO_TEST_PG)";
    const int latest = hospitaldb::latestSchemaVersion();
    db.exec("delete from Hemodialysis..tbSchemaVersion where Version = ?", {latest});
    writeSettings(serverSettings(db.settings(), db.settings().password));
    const auto holder = db::Connection::open(db.settings());
    holder->begin();
    holder->lock(QStringLiteral("Hemodialysis..tbSchemaVersion"));
    hospitaldb::schemaVersion(*holder);   // (the lock goes to the server with a statement)
    LUMORA_User::clsCurrentUser::setDatabasePreparer(app::prepareDatabase);   // as the program starts
    const auto preparerGone = qScopeGuard([] { LUMORA_User::clsCurrentUser::setDatabasePreparer({}); });
    ui::MsgBoxScript boxes;
    QStringList windows;   // none may come up: a wait's, or the sign-in (each closed)
    QTimer trap;
    QObject::connect(&trap, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            windows << d->windowTitle();
            d->reject();
        }
    });
    trap.start(5);
    w = std::make_unique<frmMain>();
    EXPECT_FALSE(w->Form_Load());
    trap.stop();
    EXPECT_TRUE(windows.isEmpty()) << windows.join(u'|').toStdString();
    EXPECT_EQ(w->exitCode(), 1);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.shown()[0].prompt.contains(
        QStringLiteral("has schema version %1, and this program works on version %2. A workstation does not upgrade "
                       "a ward's database: the ward's keeper upgrades it with the admin tool of this version "
                       "(hemodialysis-admin upgrade)")
            .arg(latest - 1)
            .arg(latest)))
        << boxes.shown()[0].prompt.toStdString();
    holder->rollback();
    EXPECT_EQ(hospitaldb::schemaVersion(db.conn()), latest - 1);
    w.reset();
}

TEST_F(MainWindowTest, MissingCharacterFileIsNamedAndEndsBeforeTheLoginRecord) {
    ASSERT_TRUE(QFile::remove(bin("merlin.acs")));
    ui::MsgBoxScript boxes;
    const int before = loginRows("1001");
    EXPECT_FALSE(start());
    EXPECT_EQ(w->exitCode(), 1);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].prompt, "Verify " + bin() + "/merlin.acs");
    EXPECT_EQ(boxes.shown()[0].buttons, ui::OkOnly);
    EXPECT_EQ(boxes.shown()[0].title, ui::programTitle());
    EXPECT_EQ(loginRows("1001"), before);
    EXPECT_TRUE(w->mdiArea->subWindowList().isEmpty()) << "the patient list does not open";
}

TEST_F(MainWindowTest, BrokenCharacterFileIsShownAndEndsTheProgram) {
    QFile f(bin("merlin.acs"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("not a character\n");
    f.close();
    ui::MsgBoxScript boxes;
    const int before = loginRows("1001");
    EXPECT_FALSE(start());
    EXPECT_EQ(w->exitCode(), 1);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].buttons, ui::IconCritical);
    EXPECT_TRUE(boxes.shown()[0].prompt.contains("merlin.acs")) << boxes.shown()[0].prompt.toStdString();
    EXPECT_EQ(loginRows("1001"), before);
}

TEST_F(MainWindowTest, SecondCopyIsTurnedAwayBeforeTheSignIn) {
    ui::SingleInstance running(QStringLiteral("hemodialysis"), root.path());
    ASSERT_TRUE(running.tryLock());
    ui::MsgBoxScript boxes;
    w = std::make_unique<frmMain>();
    EXPECT_FALSE(w->Form_Load());   // no sign-in dialog is expected
    EXPECT_EQ(w->exitCode(), 0);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].prompt, "Program Already Open");
    EXPECT_EQ(boxes.shown()[0].buttons, ui::IconInformation);
    EXPECT_EQ(boxes.shown()[0].title, "Message");
    EXPECT_FALSE(session::state().CurrentUser);
    EXPECT_TRUE(running.isLocked());
}

// Only another copy holding the lock is "Program Already Open"; a lock that cannot be
// written (its folder's disk full, the folder gone) is told as that, naming the folder
// and the cause, and ends the start as a failure, before the sign-in.
TEST_F(MainWindowTest, ALockThatCannotBeWrittenIsToldAsItselfNotAsAnotherCopy) {
    testsupport::SmallDisk disk;
    if (!disk.mounted()) GTEST_SKIP() << "a small file system cannot be mounted here";
    disk.fill();
    const QString gone = root.filePath("gone");
    const struct {
        const char* why;
        QString folder;
        QString cause;
    } kCases[] = {
        {"its folder's disk full", disk.path(), QStringLiteral("its disk is full")},
        {"its folder gone", gone, QStringLiteral("it does not exist")},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        frmMain::setInstanceLockFolder(c.folder);
        ui::MsgBoxScript boxes;
        w = std::make_unique<frmMain>();
        EXPECT_FALSE(w->Form_Load());   // no sign-in dialog is expected
        EXPECT_EQ(w->exitCode(), 1);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].prompt,
                  QStringLiteral("The program cannot start: it keeps a lock file so that only one copy of it runs, and "
                                 "that file cannot be written in the folder %1: %2. Make room on that disk (or have the "
                                 "folder made writable for this user), then start the program again.")
                      .arg(c.folder, c.cause));
        EXPECT_EQ(boxes.shown()[0].buttons, ui::IconCritical);
        EXPECT_FALSE(session::state().CurrentUser);
        w.reset();
    }
    EXPECT_FALSE(QFileInfo::exists(gone));
}

// A disk that fills between the sign-in's check and its login record is told in the
// sign-in's words, and the sign-in comes back with the program running; once room is
// made the next sign-in (another employee's here) goes on to the main window, with her
// name, her rights and her one login record.
TEST_F(MainWindowTest, AFullDiskAtTheLoginRecordIsToldInTheSignInsWordsAndTheSignInComesBack) {
    if (testsupport::TestDb::onPostgres()) GTEST_SKIP() << "the embedded database's own disk";
    db.scalar("pragma wal_checkpoint(TRUNCATE)");
    const qint64 size = QFileInfo(db.settings().sqlitePath).size();
    testsupport::SmallDisk disk(int(size / 1024) + 2048);
    if (!disk.mounted()) GTEST_SKIP() << "a small file system cannot be mounted here";
    db::Settings onDisk = db.settings();
    onDisk.sqlitePath = disk.filePath("unit.db");
    ASSERT_TRUE(QFile::copy(db.settings().sqlitePath, onDisk.sqlitePath));
    testsupport::ComponentOnTestDb signInOnDisk(onDisk);
    const auto loginRowsOnDisk = [&](const QString& employee) {
        return db::Connection::open(onDisk)
            ->scalar("select count(*) from Hemodialysis..tbHemo_UserLogin where EmployeeID = ?", {employee})
            .toInt();
    };
    const int before = loginRowsOnDisk("1002");
    const int head = loginRowsOnDisk("1001");

    // The codes typed and OK pressed, the disk full or made room on just before.
    const std::function<void(QWidget*, bool, const QString&, const QString&)> answer =
        [&](QWidget* dialog, bool fill, const QString& employee, const QString& code) {
            if (dialog->objectName() == QLatin1String("ServerWaitDialog")) {   // a slow start's wait first
                testsupport::whenModal([&, fill, employee, code](QWidget* next) { answer(next, fill, employee, code); });
                return;
            }
            if (fill) {
                db::Connection::open(onDisk)->scalar("pragma wal_checkpoint(TRUNCATE)");
                disk.fill();
                testsupport::whenModal([&](QWidget* again) { answer(again, false, "1002", "nurse2"); });
            } else {
                disk.empty();
            }
            testsupport::typeInto(find<QLineEdit>(dialog, "txtEmployeeCode"), employee);
            testsupport::typeInto(find<QLineEdit>(dialog, "txtAccessCode"), code);
            testsupport::click(find<QPushButton>(dialog, "cmdOK"));
        };
    ui::MsgBoxScript boxes;
    w = std::make_unique<frmMain>();
    testsupport::whenModal([&](QWidget* dialog) { answer(dialog, true, "1001", "nurse1"); });
    ASSERT_TRUE(w->Form_Load());
    EXPECT_EQ(w->exitCode(), 0);
    ASSERT_EQ(boxes.shown().size(), 1u) << testsupport::prompts(boxes).join(u'\n').toStdString();
    EXPECT_EQ(boxes.shown()[0].prompt,
              QStringLiteral("The disk of the database's folder %1 is full, so your sign-in could not be checked. Free "
                             "some space on this workstation's disk, then sign in again.")
                  .arg(disk.path()));
    EXPECT_EQ(boxes.shown()[0].title, "Sign In");
    EXPECT_EQ(boxes.shown()[0].buttons, ui::IconCritical);

    EXPECT_EQ(session::state().SignedInEmployeeCode, "1002");
    EXPECT_EQ(find<QLabel>(w.get(), "Panels(1)")->text(), session::state().CurrentUser->EmployeeName());
    EXPECT_FALSE(w->cmdCash->isEnabled()) << "the staff nurse's rights, not the head nurse's";
    EXPECT_EQ(loginRowsOnDisk("1002"), before + 1);
    EXPECT_EQ(loginRowsOnDisk("1001"), head) << "the sign-in whose record could not be written left none";
}

TEST_F(MainWindowTest, BackgroundPictureBesideTheProgramOrOneFolderUp) {
    const QString picture = QStringLiteral(HEMO_ASSETS_DIR "/background.jpg");
    const QString beside = bin("background.jpg");
    const QString up = bin("../background.jpg");
    const struct { const char* why; bool besideFile, upFile; QString used; } kCases[] = {
        {"beside the program", true, false, beside},
        {"one folder up only", false, true, up},
        {"in both places", true, true, beside},
        {"in neither", false, false, up},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        QFile::remove(beside);
        QFile::remove(root.filePath("background.jpg"));
        if (c.besideFile) {
            ASSERT_TRUE(apptest::copyFile(picture, beside));
        }
        if (c.upFile) {
            ASSERT_TRUE(apptest::copyFile(picture, root.filePath("background.jpg")));
        }
        session::reset();
        ASSERT_TRUE(start());
        EXPECT_EQ(session::state().BackgroundPicturePath, c.used);
        EXPECT_EQ(w->mdiArea->background().style() == Qt::TexturePattern, c.besideFile || c.upFile);
        w.reset();
    }
}

// File's Exit takes the main window's own road (nothing typed is open: nothing is asked).
TEST_F(MainWindowTest, ExitAndEXitCloseTheWindowAndEndTheProgram) {
    ASSERT_TRUE(start());
    w->show();
    QTimer::singleShot(0, w.get(), [this] { w->mnuExit2->trigger(); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(w->isVisible()) << "Exit ends the program as closing the window does";

    w->show();
    w->mnuExit->trigger();   // under the disabled Request menu; the action itself closes the window
    EXPECT_FALSE(w->isVisible());
}

// A failed expectation shows the texts and values it compares as text, not as
// the bytes of Qt's objects.
TEST(FailureMessages, ShowTextsValuesAndDatesAsText) {
    const struct { std::string printed; const char* expected; } kCases[] = {
        {::testing::PrintToString(QString::fromUtf8("PEÑA, ROSA")), "\"PEÑA, ROSA\""},
        {::testing::PrintToString(QStringList{"A", "B"}), "{ \"A\", \"B\" }"},
        {::testing::PrintToString(QVariant(QStringLiteral("240101B"))), "QVariant(QString, \"240101B\")"},
        {::testing::PrintToString(QVariant(12)), "QVariant(int, 12)"},
        {::testing::PrintToString(QVariant(QMetaType::fromType<QString>())), "QVariant(QString, null)"},
        {::testing::PrintToString(QVariant()), "QVariant()"},
        {::testing::PrintToString(QDate(2024, 5, 6)), "2024-05-06"},
        {::testing::PrintToString(QDateTime(QDate(2024, 5, 6), QTime(14, 5))), "2024-05-06T14:05:00.000"},
    };
    for (const auto& c : kCases) EXPECT_EQ(c.printed, c.expected);
}
