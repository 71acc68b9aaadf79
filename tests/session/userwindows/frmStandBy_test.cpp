#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QtTest/QTest>

#include "UserWindowsFixture.h"
#include "platform/reporting/Report.h"
#include "platform/reporting/ReportViewer.h"
#include "platform/ui/MsgBox.h"
#include "session/Tirranel_clshemomain.h"
#include "session/UserRights.h"
#include "session/frmStandBy.h"
#include "support/LostServer.h"
#include "support/ModalAnswers.h"

using namespace testsupport;
using userwindows::UserWindowsTest;

namespace {

struct LockScreenTest : UserWindowsTest {
    userwindows::ComponentOnTestDb component{db};
    userwindows::MainWindowStandIn main;
    frmStandBy lock;

    LockScreenTest() {
        userwindows::signInAtStart("1001", "nurse1");
        session::ApplyUserRights(QStringLiteral("1001"));
        lock.show();
    }

    /// The unlock's connections read the clock the test moves with later().
    QDateTime clock{QDate(2026, 12, 14), QTime(13, 0)};
    db::Connection* unlockDb = nullptr;
    void pinUnlockClock() {
        LUMORA_User::clsCurrentUser::setDatabasePreparer([this](db::Connection& c, bool) {
            hospitaldb::prepareConnection(c);
            c.pinClock(clock);
            unlockDb = &c;
        });
    }
    void later(int seconds) {
        clock = clock.addSecs(seconds);
        unlockDb->pinClock(clock);
    }
    /// The sign-in dialog of the unlock typed into, `seconds` after the last step, then OK.
    void tryCodes(ModalAnswers& road, const QString& employee, const QString& access, int seconds = 0) {
        road.drive("Sign In", [this, employee, access, seconds](QWidget* d) {
            later(seconds);
            typeInto(find<QLineEdit>(d, "txtEmployeeCode"), employee);
            typeInto(find<QLineEdit>(d, "txtAccessCode"), access);
            click(find<QPushButton>(d, "cmdOK"));
        });
    }
    /// The audit trail's lines, "user|remarks", oldest first.
    QStringList auditLines() {
        QStringList audit;
        for (auto rs = db.query("select UserID, Remarks from Clinical_Area..tbUserLogs order by LogID"); !rs.Eof();
             rs.MoveNext())
            audit << rs.text("UserID") + '|' + rs.text("Remarks");
        return audit;
    }
    /// The wrong-tries counts of this workstation's access codes, "code|failures".
    QStringList wrongTries() {
        QStringList rows;
        for (auto rs = db.query("select EmployeeID, Failures from Password..tbWrongTries where Secret = 'AccessCode' "
                                "order by EmployeeID");
             !rs.Eof(); rs.MoveNext())
            rows << rs.text("EmployeeID") + '|' + QString::number(rs.integer("Failures"));
        return rows;
    }

    void unlockAs(const QString& employee, const QString& accessCode) {
        userwindows::whenSignIn(employee, accessCode);
        click(find<QPushButton>(&lock, "vkCmdOK"));
    }

    /// The session's connection works and is the current user's.
    static void expectLiveConnection() {
        auto& s = session::state();
        ASSERT_TRUE(s.CurrentUser);
        ASSERT_NE(s.HemoConnection, nullptr);
        EXPECT_EQ(s.HemoConnection, s.CurrentUser->SQLConnection());
        EXPECT_EQ(session::db().scalar("select count(*) from Password..tbPasswordMaster").toInt(), 4);
        EXPECT_TRUE(session::db().procedures().contains("Hemodialysis..SP_Hemo_UserLogin"));
    }
};

} // namespace

TEST_F(LockScreenTest, ShowsStandByAndHasNoWayOutButUnlock) {
    EXPECT_EQ(lock.windowTitle(), " ");
    EXPECT_EQ(find<QLabel>(&lock, "Label1")->text(), "STAND BY MODE");
    EXPECT_EQ(find<QLabel>(&lock, "Label2")->text(), "STAND BY MODE");
    EXPECT_EQ(find<QPushButton>(&lock, "vkCmdOK")->text(), "&Unlock");
    EXPECT_FALSE(lock.windowFlags() & Qt::WindowCloseButtonHint);
    pressKey(&lock, Qt::Key_Escape);
    lock.close();
    EXPECT_TRUE(lock.isVisible());
}

TEST_F(LockScreenTest, SameEmployeeUnlocksOnANewConnection) {
    const auto* before = session::state().CurrentUser.get();
    const int logins = loginRows("1001");
    unlockAs("1001", "nurse1");
    EXPECT_FALSE(lock.isVisible());
    EXPECT_EQ(lock.result(), QDialog::Accepted);
    EXPECT_NE(session::state().CurrentUser.get(), before);
    EXPECT_EQ(session::state().SignedInEmployeeCode, "1001");
    EXPECT_EQ(loginRows("1001"), logins) << "the same sign-in goes on";
    expectLiveConnection();
}

TEST_F(LockScreenTest, CancelledOrFailedSignInKeepsTheScreenLocked) {
    const struct { const char* why; const char* employee; const char* code; } kCases[] = {
        {"cancelled at once", "", ""},
        {"wrong access code, then cancelled", "1001", "nurse2"},
        {"unknown employee, then cancelled", "9999", "nurse1"},
    };
    const auto* before = session::state().CurrentUser.get();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        ui::MsgBoxScript answers;
        whenModal([&c](QWidget* dialog) {
            if (*c.employee) {
                typeInto(find<QLineEdit>(dialog, "txtEmployeeCode"), QString::fromLatin1(c.employee));
                typeInto(find<QLineEdit>(dialog, "txtAccessCode"), QString::fromLatin1(c.code));
                click(find<QPushButton>(dialog, "cmdOK"));
                EXPECT_TRUE(dialog->isVisible()) << "a wrong code is refused in the sign-in dialog";
            }
            click(find<QPushButton>(dialog, "cmdCancel"));
        });
        click(find<QPushButton>(&lock, "vkCmdOK"));
        EXPECT_TRUE(lock.isVisible());
        EXPECT_FALSE(prompts(answers).join('|').contains("cannot be reached")) << "the server is up";
        EXPECT_EQ(session::state().CurrentUser.get(), before) << "the signed-in session is untouched";
        EXPECT_EQ(session::state().SignedInEmployeeCode, "1001");
        expectLiveConnection();
    }
    // And the screen still unlocks afterwards.
    unlockAs("1001", "nurse1");
    EXPECT_FALSE(lock.isVisible());
}

// The sign-in that unlocks: five wrong access codes for one employee are told
// as any wrong code, then each try waits its turn by the database's clock; a try
// before its turn is refused unchecked (the right code too) and keeps what was
// typed. Every wrong code, and every try during the wait, is on the audit trail
// under the employee code tried, never the access code typed. Another
// employee's code is not slowed.
TEST_F(LockScreenTest, WrongAccessCodesInARowMakeEachNextTryWaitItsTurn) {
    pinUnlockClock();
    const QString invalid = QStringLiteral("Invalid employee code or access code.");
    const QStringList wrongCodes{"nurse", "nurse2", "NURSE1", "1001", "x"};
    ModalAnswers road;
    for (const QString& wrong : wrongCodes) {
        tryCodes(road, "1001", wrong);
        road.click(invalid, "OK");
    }
    tryCodes(road, "1001", "nurse1");
    road.click("Wait 2 seconds before trying again.", "OK");
    tryCodes(road, "1002", "guess");
    road.click(invalid, "OK");
    tryCodes(road, "1001", "guess", 2);
    road.click(invalid, "OK");
    tryCodes(road, "1001", "nurse1", 3);
    road.click("Wait 1 second before trying again.", "OK");
    road.drive("Sign In", [this](QWidget* d) {
        EXPECT_EQ(find<QLineEdit>(d, "txtAccessCode")->text(), "nurse1") << "what was typed stays";
        later(1);
        click(find<QPushButton>(d, "cmdOK"));
    });
    click(find<QPushButton>(&lock, "vkCmdOK"));
    EXPECT_TRUE(road.done());
    EXPECT_FALSE(lock.isVisible());
    EXPECT_EQ(session::state().SignedInEmployeeCode, "1001");

    EXPECT_EQ(auditLines(), (QStringList{"1001|Failed Sign In", "1001|Failed Sign In", "1001|Failed Sign In",
                                  "1001|Failed Sign In", "1001|Failed Sign In",
                                  "1001|Failed Sign In (during the wait)", "1002|Failed Sign In",
                                  "1001|Failed Sign In", "1001|Failed Sign In (during the wait)"}));
    EXPECT_EQ(wrongTries(), QStringList{"1002|1"}) << "the right code starts the count again";
}

// A nurse's slip: her access code typed into the employee-code box. A code that
// names no employee is on the audit trail without its text, and every such code
// is counted on one row of the workstation, never under its text: five in a row,
// then each waits its turn as wrong access codes do, and a try during the wait is
// on the trail too. An employee's own count goes on apart; the right code clears both.
TEST_F(LockScreenTest, ACodeThatNamesNoEmployeeIsNeverWrittenAndItsTriesKeepOneRow) {
    pinUnlockClock();
    const QString invalid = QStringLiteral("Invalid employee code or access code.");
    const QStringList slips{"nurse1", "nurse2", " NURSE1 ", "clerk3", "x1001"};
    ModalAnswers road;
    for (const QString& slip : slips) {
        tryCodes(road, slip, "nurse1");
        road.click(invalid, "OK");
    }
    tryCodes(road, "guess", "nurse1");
    road.click("Wait 2 seconds before trying again.", "OK");
    tryCodes(road, "1002", "nurse1");
    road.click(invalid, "OK");
    road.drive("Sign In", [this](QWidget* d) {
        EXPECT_EQ(wrongTries(), (QStringList{"|5", "1002|1"})) << "one row for every code that names nobody";
        later(2);
        typeInto(find<QLineEdit>(d, "txtEmployeeCode"), "1001");
        typeInto(find<QLineEdit>(d, "txtAccessCode"), "nurse1");
        click(find<QPushButton>(d, "cmdOK"));
    });
    click(find<QPushButton>(&lock, "vkCmdOK"));
    EXPECT_TRUE(road.done());
    EXPECT_FALSE(lock.isVisible());
    EXPECT_EQ(session::state().SignedInEmployeeCode, "1001");

    const QStringList audit = auditLines();
    EXPECT_EQ(audit, (QStringList(5, "(unknown employee code)|Failed Sign In")
                      << "(unknown employee code)|Failed Sign In (during the wait)" << "1002|Failed Sign In"));
    for (const QString& typed : slips + QStringList{"guess"})
        EXPECT_FALSE(audit.join('\n').contains(typed.trimmed(), Qt::CaseInsensitive)) << typed.toStdString();
    EXPECT_EQ(wrongTries(), QStringList{"1002|1"}) << "the right code ends the run of unknown codes";
}

TEST_F(LockScreenTest, AnotherEmployeeRunsTheWholeSignIn) {
    ASSERT_TRUE(main.cmdCash->isEnabled());
    const int logins = loginRows("1002");
    unlockAs("1002", "nurse2");
    EXPECT_FALSE(lock.isVisible());
    auto& s = session::state();
    EXPECT_EQ(s.SignedInEmployeeCode, "1002");
    EXPECT_EQ(s.CurrentUser->EmployeeCode(), "1002");
    EXPECT_EQ(s.LoginAction, "LogIn:");
    expectLiveConnection();

    ASSERT_EQ(loginRows("1002"), logins + 1);
    const auto row = db.query("select Remarks, LogOutDate from Hemodialysis..tbHemo_UserLogin "
                              "where EmployeeID = ? order by logsequence desc", {"1002"});
    EXPECT_EQ(row.text("Remarks"), "LogIn:");
    EXPECT_TRUE(row.isNull("LogOutDate"));

    // 1002's rights now govern the main window.
    EXPECT_TRUE(main.cmdRegister->isEnabled());
    EXPECT_TRUE(main.cmdPostCharge->isEnabled());
    EXPECT_FALSE(main.cmdCash->isEnabled());
}

TEST_F(LockScreenTest, FailedLoginRecordKeepsThePreviousEmployeeAndTheLock) {
    // Connections opened from now on cannot write a login record.
    LUMORA_User::clsCurrentUser::setDatabasePreparer([](db::Connection& c, bool) {
        hospitaldb::registerProcedures(c.procedures());
        c.procedures().add("Hemodialysis..SP_Hemo_UserLogin", [](db::Connection&, const db::Args&) -> db::Recordset {
            throw db::Error(QStringLiteral("login table full"));
        });
    });
    const auto* before = session::state().CurrentUser.get();
    ui::MsgBoxScript answers;
    unlockAs("1002", "nurse2");
    EXPECT_TRUE(lock.isVisible());
    EXPECT_EQ(prompts(answers), QStringList{"login table full"});
    EXPECT_EQ(session::state().CurrentUser.get(), before);
    EXPECT_EQ(session::state().SignedInEmployeeCode, "1001");
    EXPECT_TRUE(main.cmdCash->isEnabled()) << "still 1001's rights";
    EXPECT_EQ(loginRows("1002"), 0);
    expectLiveConnection();
}

TEST_F(LockScreenTest, ServerDownOffersToEndTheProgram) {
    // Connections opened from now on fail as when the server is gone.
    LUMORA_User::clsCurrentUser::setDatabasePreparer([](db::Connection&, bool) {
        throw db::Error(QStringLiteral("Cannot open the database: server closed the connection unexpectedly"));
    });
    const auto* before = session::state().CurrentUser.get();
    const QString offer = QStringLiteral("The database cannot be reached, so the program cannot be unlocked.\n\n"
                                         "End the program?");
    {
        ui::MsgBoxScript answers{ui::AnswerOk, ui::AnswerNo};
        click(find<QPushButton>(&lock, "vkCmdOK"));
        ASSERT_EQ(answers.shown().size(), 2u);
        EXPECT_TRUE(answers.shown()[0].prompt.contains("server closed the connection"));
        EXPECT_EQ(answers.shown()[1].prompt, offer);
        EXPECT_EQ(answers.shown()[1].buttons, ui::YesNo | ui::IconQuestion);
        EXPECT_TRUE(lock.isVisible()) << "No keeps the lock, to try again once the server is back";
        EXPECT_EQ(session::state().CurrentUser.get(), before);
    }
    {
        ui::MsgBoxScript answers{ui::AnswerOk, ui::AnswerYes};
        click(find<QPushButton>(&lock, "vkCmdOK"));
        EXPECT_FALSE(lock.isVisible());
        EXPECT_EQ(lock.result(), frmStandBy::EndProgram);
    }
}

// Ending the program for want of the server names what is typed behind the lock.
TEST_F(LockScreenTest, ServerDownNamesTheWorkTypedBehindTheLockBeforeItEnds) {
    lock.hide();
    QWidget mainWindow;   // owns the workspace, as the program's main window does
    mainWindow.setWindowTitle(QStringLiteral("LUMORA - Hemodialysis"));
    auto* workspace = new QWidget(&mainWindow, Qt::Window);
    workspace->setWindowTitle(QStringLiteral("Clinical Procedures"));
    auto* bloodPressure = new QLineEdit(workspace);
    QWidget untouched;
    untouched.setWindowTitle(QStringLiteral("Post Charge"));
    new QLineEdit(QStringLiteral("filled by the program"), &untouched);
    for (QWidget* w : {&mainWindow, workspace, &untouched}) w->show();
    QTest::keyClicks(bloodPressure, QStringLiteral("140"));
    lock.show();
    LUMORA_User::clsCurrentUser::setDatabasePreparer([](db::Connection&, bool) {
        throw db::Error(QStringLiteral("Cannot open the database: server closed the connection unexpectedly"));
    });
    ui::MsgBoxScript answers{ui::AnswerOk, ui::AnswerNo};
    click(find<QPushButton>(&lock, "vkCmdOK"));
    ASSERT_EQ(answers.shown().size(), 2u);
    EXPECT_EQ(answers.shown()[1].prompt, "The database cannot be reached, so the program cannot be unlocked.\n\n"
                                         "The work typed in Clinical Procedures is not saved and will be lost.\n\n"
                                         "End the program?");
    EXPECT_TRUE(lock.isVisible());
}

// The server takes no more connections at the unlock (the database's connection limit
// reached): the wait says so in the server's words with its code, and once the nurse
// gives the wait up, the offer to end the program names that limit, never a database
// that cannot be reached. No keeps the lock and the signed-in session.
TEST_F(LockScreenTest, ConnectionsAllInUseAtTheUnlockAreNamedInTheOfferToEnd) {
    if (!TestDb::onPostgres()) GTEST_SKIP() << "PostgreSQL only (HEMO_TEST_PG)";
    const db::Settings s = db.settings();
    const QString said = QStringLiteral(
        "The database server at %1:%2 takes no more connections now. It said: \"too many connections for database "
        "\"%3\"\" (SQLSTATE 53300): the connections allowed to the database user \"%4\" or to the database \"%3\" "
        "(their connection limit), or to the whole server (max_connections), are all in use. Whoever looks after the "
        "server can raise that limit, or end sessions no longer in use.").arg(s.host).arg(s.port).arg(s.database, s.user);
    const auto* before = session::state().CurrentUser.get();
    QString waited;
    ModalAnswers road;
    road.drive("Waiting for the database server", [&waited](QWidget* wait) {
        waited = find<QLabel>(wait, "lblMessage")->text();
        click(find<QPushButton>(wait, "cmdExit"));
    });
    ui::MsgBoxScript answers{ui::AnswerNo};
    {
        const ConnectionsAllInUse allInUse(db);
        click(find<QPushButton>(&lock, "vkCmdOK"));
    }
    EXPECT_TRUE(road.done()) << road.answered().join(" | ").toStdString();
    EXPECT_TRUE(waited.startsWith(said)) << waited.toStdString();
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].prompt,
              said + "\n\nThe program cannot be unlocked until a connection is free.\n\nEnd the program?");
    EXPECT_TRUE(lock.isVisible()) << "No keeps the lock";
    EXPECT_EQ(session::state().CurrentUser.get(), before);
    EXPECT_EQ(session::state().SignedInEmployeeCode, "1001");
}

TEST_F(LockScreenTest, OtherWindowsHideWhileLockedAndComeBackAfterTheUnlock) {
    lock.hide();
    QWidget patients;
    patients.setWindowTitle(QStringLiteral("DELA CRUZ, JUAN - 00000100"));
    patients.show();
    main.window.show();
    lock.show();
    EXPECT_FALSE(patients.isVisible()) << "no patient shows around the lock";
    EXPECT_FALSE(main.window.isVisible());
    EXPECT_TRUE(lock.isVisible());

    unlockAs("1001", "nurse1");
    EXPECT_FALSE(lock.isVisible());
    EXPECT_TRUE(patients.isVisible());
    EXPECT_TRUE(main.window.isVisible());
}

TEST_F(LockScreenTest, WhatHeldTheOldConnectionWorksOnTheNewOne) {
    auto& s = session::state();
    db::Connection* old = s.HemoConnection;
    s.HemoSessionObject = std::make_shared<Tirranel::clshemomain>();
    s.HemoSessionObject->setConnection(old);
    s.CurrentReport = reporting::Report::fromText(QStringLiteral("[layout]\n<p>x</p>\n"), "Open.rpt", old);
    reporting::ReportViewer viewer;
    const auto shown = reporting::Report::fromText(QStringLiteral("[layout]\n<p>y</p>\n"), "Shown.rpt", old);
    viewer.setReportSource(shown);

    unlockAs("1002", "nurse2");
    ASSERT_FALSE(lock.isVisible());
    ASSERT_NE(s.HemoConnection, old);
    ASSERT_EQ(&s.HemoSessionObject->ActiveConnection(), s.HemoConnection);
    EXPECT_EQ(s.CurrentReport->connection(), s.HemoConnection);
    EXPECT_EQ(shown->connection(), s.HemoConnection);
    EXPECT_EQ(s.HemoSessionObject->ActiveConnection().scalar("select count(*) from Password..tbPasswordMaster").toInt(), 4);
}

// Minimised by the window system (its title bar's button, a desktop's key), the lock
// would leave a screen with nothing to click: it comes straight back.
TEST_F(LockScreenTest, AMinimisedLockComesStraightBack) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&lock));
    lock.showMinimized();
    EXPECT_TRUE(QTest::qWaitFor([this] { return lock.isVisible() && !lock.isMinimized(); }, 2000));
    unlockAs("1001", "nurse1");
    EXPECT_FALSE(lock.isVisible());
}

namespace {
// A window that counts its typed lines itself and writes as it closes, as the charge window does.
struct ChargeStandIn : QDialog, ui::TypedWorkAccount {
    qsizetype lines = 1;
    QStringList closedUnder;   // the employee signed in at each close
    QString typedWorkNotSaved() const override {
        return ui::typedNotSaved(this, lines, QStringLiteral("charge"), QStringLiteral("The charge slip typed is not saved"));
    }
    void done(int result) override {
        if (!ui::mayClose(this, result, QStringLiteral("The charge slip typed is not saved"), lines, QStringLiteral("charge")))
            return;
        closedUnder << session::state().SignedInEmployeeCode;
        QDialog::done(result);
    }
};
} // namespace

// Another employee's unlock: the question names the window holding typed work (by its own
// account, lines typed and no box), and Yes closes every window the first employee left
// open, each through its own close, written under her code, unasked, then gone; the
// patient list and the main window stay and come back.
TEST_F(LockScreenTest, AnotherEmployeesUnlockClosesTheWindowsLeftOpenOnce) {
    lock.hide();
    QMainWindow frame;
    frame.setObjectName(QStringLiteral("frmMain"));
    auto* area = new QMdiArea(&frame);
    frame.setCentralWidget(area);
    auto* patients = new QWidget;
    patients->setObjectName(QStringLiteral("frmHemoPatients"));
    QPointer<QMdiSubWindow> patientList = area->addSubWindow(patients);
    auto* search = new QWidget;
    search->setWindowTitle(QStringLiteral("Patient Searching"));
    QPointer<QMdiSubWindow> searchWindow = area->addSubWindow(search);
    searchWindow->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<ChargeStandIn> charge = new ChargeStandIn;
    charge->setWindowTitle(QStringLiteral("Post Charge"));
    QPointer<QDialog> range = new QDialog;
    range->setWindowTitle(QStringLiteral("Report Range"));
    new QLineEdit(QStringLiteral("05/01/2024"), range);   // what the program filled
    for (QWidget* w : {static_cast<QWidget*>(&frame), static_cast<QWidget*>(charge), static_cast<QWidget*>(range)})
        w->show();
    lock.show();

    ui::MsgBoxScript answers{ui::AnswerYes};
    unlockAs("1002", "nurse2");
    EXPECT_FALSE(lock.isVisible());
    EXPECT_EQ(prompts(answers), QStringList{"Another employee is signing in: the windows still open close first.\n\n"
                                            "The work typed in Post Charge is not saved and will be lost.\n\n"
                                            "Close them? No goes back to the lock."});
    EXPECT_EQ(answers.shown()[0].buttons, ui::YesNo | ui::IconWarning | ui::SecondButtonDefault);
    ASSERT_TRUE(charge);
    EXPECT_EQ(charge->closedUnder, QStringList{"1001"});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(charge);
    EXPECT_FALSE(range);
    EXPECT_FALSE(searchWindow);
    ASSERT_TRUE(patientList);
    EXPECT_TRUE(patientList->isVisible());
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(session::state().SignedInEmployeeCode, "1002");
}
