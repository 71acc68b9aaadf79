/*
 * Drives the supervisor password gate through its widgets, against a test database whose clock the
 * tests move by hand. The typed password is checked against the hash in the hospital row; a wrong
 * one adds to a count the database keeps for the workstation, and from the fifth failure on a try
 * made too early is refused unchecked. The tests set the stored value, type into a shown gate, and
 * then read its flags, the recorded message boxes, and the count and audit rows. The count
 * outlives the gate object, so after five failures the clock must move before another check.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include "UserWindowsFixture.h"
#include "platform/components/WrongTries.h"
#include "platform/ui/MsgBox.h"
#include "session/frmDeletePassword.h"
#include "session/frmTrails.h"
#include "session/frmUserSetting.h"

using namespace testsupport;
using userwindows::UserWindowsTest;

namespace {

struct SupervisorPasswordTest : UserWindowsTest {
    // The database's clock, moved on by the test: nothing sleeps.
    QDateTime clock{QDate(2026, 12, 14), QTime(9, 0)};
    SupervisorPasswordTest() { db.conn().pinClock(clock); }
    // Steps add up, because the member moves first and is then pinned again: after(1) followed by
    // after(3) leaves the clock four seconds on.
    void after(int seconds) {
        clock = clock.addSecs(seconds);
        db.conn().pinClock(clock);
    }

    /// This workstation's count as the database keeps it (0 without a row).
    int stored(const QString& workstation = LUMORA_User::WrongTries::workstation()) {
        // The Secret filter matters because the same table also counts wrong access codes.
        return db.scalar("select Failures from Password..tbWrongTries where Workstation = ? "
                         "and Secret = 'SupervisorPassword'", {workstation}).toInt();
    }

    // The remark is compared whole, so refusals during the wait, whose remark is longer, stay out
    // of the default count.
    int failureAudits(const char* remarks = "Failed Supervisor Password") {
        return db.scalar("select count(*) from Clinical_Area..tbUserLogs where Remarks = ?", {QString::fromLatin1(remarks)})
            .toInt();
    }
    int waitAudits() { return failureAudits("Failed Supervisor Password (during the wait)"); }

    /// The hospital row with the stored value; no row when withRow is false.
    void setStored(const QVariant& stored, bool withRow = true) {
        // Clearing the table first keeps a row from an earlier call from answering for the new
        // one.
        db.exec("delete from Patient_Data..tbHospitalInfo");
        if (withRow)
            db.exec("insert into Patient_Data..tbHospitalInfo (Company, OPDPassword) values (?, ?)",
                    {"Meridian General Hospital", stored});
    }

    /// Types the password into a shown gate and presses Enter.
    static void enter(frmDeletePassword& gate, const QString& password) {
        typeInto(find<QLineEdit>(&gate, "txtPassword"), password);
        pressKey(find<QLineEdit>(&gate, "txtPassword"), Qt::Key_Return);
    }
};

} // namespace

TEST_F(SupervisorPasswordTest, OnlyTheStoredPasswordPassesTheGate) {
    // The quote and dashes have a meaning in SQL, so pasting the typed text into a statement would
    // break the first case.
    const QString hashed = hospitaldb::hashSecret(QStringLiteral("Sup3r'--%"));
    // Where nothing usable is stored the entry is empty too, since comparing empty with empty
    // would let it through; the last case stores the very text typed, which must fail because it
    // is no hash.
    const struct {
        const char* why;
        QVariant stored;
        bool withRow;
        const char* typed;
        bool passes;
    } kCases[] = {
        {"the right password", hashed, true, "Sup3r'--%", true},
        {"another case", hashed, true, "SUP3R'--%", false},
        {"a blank before it", hashed, true, " Sup3r'--%", false},
        {"only its beginning", hashed, true, "Sup3r", false},
        {"a quote trick", hashed, true, "' or '1'='1", false},
        {"empty entry", hashed, true, "", false},
        {"NULL stored, empty entry", QVariant(), true, "", false},
        {"empty stored, empty entry", QString(""), true, "", false},
        {"no hospital row, empty entry", QVariant(), false, "", false},
        {"stored in clear is no hash", QString("Sup3r'--%"), true, "Sup3r'--%", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        setStored(c.stored, c.withRow);
        // Thirty seconds is the longest wait in the limit test below; with a standing clock the
        // later cases would get the wait message instead of the expected one.
        after(30);   // each case in its turn, however many failed before it
        ui::MsgBoxScript answers;
        frmDeletePassword gate;
        gate.show();
        enter(gate, QString::fromLatin1(c.typed));
        EXPECT_EQ(gate.DeleteOK(), c.passes);
        EXPECT_EQ(gate.isVisible(), !c.passes) << "a wrong password keeps the gate open for another try";
        if (c.passes) {
            EXPECT_TRUE(answers.shown().empty());
        } else {
            ASSERT_EQ(answers.shown().size(), 1u);
            EXPECT_EQ(answers.shown()[0].prompt, "Password not valid!");
            EXPECT_EQ(answers.shown()[0].buttons, ui::IconInformation);
            EXPECT_EQ(answers.shown()[0].title, ui::programTitle());
            EXPECT_EQ(gate.focusWidget(), find<QLineEdit>(&gate, "txtPassword"));
        }
    }
}

TEST_F(SupervisorPasswordTest, GateHasItsCaptionAndMasksThePassword) {
    setStored(hospitaldb::hashSecret(QStringLiteral("boss")));
    frmDeletePassword gate;
    EXPECT_EQ(gate.windowTitle(), "Password");
    EXPECT_EQ(find<QPushButton>(&gate, "cmdEnter")->text(), "&Enter");
    EXPECT_TRUE(find<QPushButton>(&gate, "cmdEnter")->isDefault());
    EXPECT_EQ(find<QLineEdit>(&gate, "txtPassword")->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(gate.CanAccess());
}

// A guesser meets a growing wait by the database's clock: a try before its turn is
// refused unchecked (the right password too), and only a checked wrong try counts.
TEST_F(SupervisorPasswordTest, FiveWrongTriesAreFreeThenEachTryWaitsLongerAndEveryFailureIsAudited) {
    setStored(hospitaldb::hashSecret(QStringLiteral("boss")));
    session::state().SignedInEmployeeCode = QStringLiteral("1002");
    ui::MsgBoxScript answers;
    frmDeletePassword gate;
    gate.show();
    // Near misses are among them: 'Boss' differs by case only and 'boss ' by a trailing blank. The
    // clock stands still throughout, so none of the five can owe its check to elapsed time.
    for (const char* wrong : {"bos", "Boss", "boss ", "b", "x"})
        enter(gate, QString::fromLatin1(wrong));
    EXPECT_EQ(prompts(answers), QStringList(5, "Password not valid!")) << "the first five tries do not wait";
    EXPECT_EQ(failureAudits(), 5);
    EXPECT_EQ(db.scalar("select count(*) from Clinical_Area..tbUserLogs where Remarks = 'Failed Supervisor Password' "
                        "and UserID = '1002'").toInt(), 5) << "under the employee signed in";
    EXPECT_EQ(db.scalar("select count(*) from Clinical_Area..tbUserLogs where Remarks like '%bos%'").toInt(), 0)
        << "the typed text is never written";

    // A try during the wait is on the audit trail too, counted for nothing.
    const struct { int secondsLater; const char* typed; const char* answer; int audits, waits; } kTries[] = {
        {0, "y", "Wait 2 seconds before trying again.", 5, 1},
        {1, "boss", "Wait 1 second before trying again.", 5, 2},
        {1, "y", "Password not valid!", 6, 2},
        {3, "z", "Wait 1 second before trying again.", 6, 3},
        {1, "w", "Password not valid!", 7, 3},
        {5, "boss", "Wait 1 second before trying again.", 7, 4},
    };
    // The fifth failure at second 0 asks for 2 seconds, so 'y' at 0 and 'boss' at 1 are refused.
    // At 2 'y' is checked and becomes failure six, asking for 4: 'z' at 5 is one second short, and
    // 'w' at 6 is failure seven. That asks for 6, so at 11 one second is left. Refusals do not
    // restart the wait, or the third try would still be refused.
    for (const auto& t : kTries) {
        SCOPED_TRACE(t.typed);
        after(t.secondsLater);
        enter(gate, QString::fromLatin1(t.typed));
        ASSERT_FALSE(answers.shown().empty());
        EXPECT_EQ(answers.shown().back().prompt, QString::fromLatin1(t.answer));
        EXPECT_EQ(answers.shown().back().buttons, ui::IconInformation);
        EXPECT_EQ(failureAudits(), t.audits);
        EXPECT_EQ(waitAudits(), t.waits);
        EXPECT_FALSE(gate.DeleteOK());
        EXPECT_EQ(gate.focusWidget(), find<QLineEdit>(&gate, "txtPassword"));
    }
    // Five free failures plus the two checked ones; the four refusals add nothing.
    EXPECT_EQ(stored(), 7);

    // Its turn come, the right password passes and starts the count again.
    after(1);
    // Remembered because the list already holds boxes: only an unchanged size shows that the
    // success added none.
    const auto boxesBefore = answers.shown().size();
    enter(gate, QStringLiteral("boss"));
    EXPECT_TRUE(gate.DeleteOK());
    EXPECT_EQ(answers.shown().size(), boxesBefore);
    EXPECT_EQ(stored(), 0);
    frmDeletePassword again;
    again.show();
    enter(again, QStringLiteral("guess"));
    EXPECT_EQ(answers.shown().back().prompt, "Password not valid!");
}

TEST(SupervisorPasswordTries, TheWaitGrowsToHalfAMinuteAtMost) {
    // The values fit two seconds for each failure past the fourth, up to a limit: 18 failures give
    // 14 times 2 = 28, 19 give 30, and 100 stay at 30 instead of 192. The pairs 4 and 5, and 18
    // and 19, sit on either side of the start of the wait and of the limit.
    const struct { int failures; int seconds; } kCases[] = {{0, 0}, {4, 0}, {5, 2}, {6, 4}, {18, 28}, {19, 30}, {100, 30}};
    for (const auto& c : kCases)
        EXPECT_EQ(LUMORA_User::WrongTries::waitAfter(c.failures), c.seconds) << c.failures << " failures";
}

// The count is the workstation's and kept in the database: starting the program
// again (a new session, a new gate) gives no new free tries, another
// workstation's failures do not slow this one, and the right password starts
// the count again.
TEST_F(SupervisorPasswordTest, AProgramStartedAgainKeepsTheWorkstationsCount) {
    setStored(hospitaldb::hashSecret(QStringLiteral("boss")));
    // Forty failures dated now call for the longest wait, so if the counts were shared the first
    // guess here would be refused.
    db.exec("insert into Password..tbWrongTries (Workstation, Secret, EmployeeID, Failures, LastFailure) "
            "values ('ANOTHER-PC', 'SupervisorPassword', '', 40, ?)", {clock});
    ui::MsgBoxScript answers;
    {
        frmDeletePassword gate;
        gate.show();
        for (int i = 0; i < 5; ++i) enter(gate, QStringLiteral("guess"));
    }
    EXPECT_EQ(prompts(answers), QStringList(5, "Password not valid!")) << "another workstation's failures do not count here";
    EXPECT_EQ(stored(), 5);

    // What a new start does to the program's own state.
    session::reset();
    session::state().HemoConnection = &db.conn();
    frmDeletePassword restarted;
    restarted.show();
    enter(restarted, QStringLiteral("guess"));
    EXPECT_EQ(answers.shown().back().prompt, "Wait 2 seconds before trying again.")
        << "the sixth try in a row waits, restart or not";
    // Two seconds end the wait for five failures, so this guess is checked and becomes the sixth.
    after(2);
    enter(restarted, QStringLiteral("guess"));
    EXPECT_EQ(stored(), 6);
    EXPECT_EQ(failureAudits(), 6) << "each failure stays on the audit trail";

    // Six failures ask for 4 seconds; any less and the right password would be refused too.
    after(4);
    enter(restarted, QStringLiteral("boss"));
    EXPECT_TRUE(restarted.DeleteOK());
    EXPECT_EQ(stored(), 0);
    EXPECT_EQ(stored(QStringLiteral("ANOTHER-PC")), 40);
}

// The rights editor's and the audit trail's gates count together: a new gate
// does not give a guesser five more free tries.
TEST_F(SupervisorPasswordTest, BothGatesShareOneCount) {
    setStored(hospitaldb::hashSecret(QStringLiteral("boss")));
    ui::MsgBoxScript answers;
    {
        // This gate is destroyed before the next one is built, so a count kept in the object would
        // be lost.
        frmDeletePassword rights;
        rights.setGetForm(frmDeletePassword::OpenUserSetting);
        rights.show();
        for (int i = 0; i < 5; ++i)
            enter(rights, QStringLiteral("guess"));
    }
    frmDeletePassword trails;
    trails.setGetForm(frmDeletePassword::OpenTrails);
    trails.show();
    enter(trails, QStringLiteral("guess"));
    EXPECT_EQ(answers.shown().back().prompt, "Wait 2 seconds before trying again.");
    EXPECT_EQ(failureAudits(), 5);
}

TEST_F(SupervisorPasswordTest, EscClosesWithoutAccess) {
    setStored(hospitaldb::hashSecret(QStringLiteral("boss")));
    frmDeletePassword gate;
    gate.show();
    typeInto(find<QLineEdit>(&gate, "txtPassword"), QStringLiteral("bo"));
    pressKey(find<QLineEdit>(&gate, "txtPassword"), Qt::Key_Escape);
    EXPECT_FALSE(gate.isVisible());
    EXPECT_FALSE(gate.DeleteOK());
}

TEST_F(SupervisorPasswordTest, EachShowingStartsWithoutAccessAndWithAnEmptyBox) {
    setStored(hospitaldb::hashSecret(QStringLiteral("boss")));
    frmDeletePassword gate;
    gate.show();
    enter(gate, QStringLiteral("boss"));
    ASSERT_TRUE(gate.DeleteOK());

    gate.show();
    EXPECT_FALSE(gate.DeleteOK()) << "an earlier success must not carry over";
    EXPECT_EQ(find<QLineEdit>(&gate, "txtPassword")->text(), "");
    pressKey(find<QLineEdit>(&gate, "txtPassword"), Qt::Key_Escape);
    EXPECT_FALSE(gate.DeleteOK());
}

TEST_F(SupervisorPasswordTest, FormCodeOpensItsWindowOnceAfterTheRightPassword) {
    setStored(hospitaldb::hashSecret(QStringLiteral("boss")));
    const struct { const char* why; int form; const char* opens; } kCases[] = {
        {"rights editor", frmDeletePassword::OpenUserSetting, "frmUserSetting"},
        {"audit trail viewer", frmDeletePassword::OpenTrails, "frmTrails"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        frmDeletePassword gate;
        gate.setGetForm(c.form);
        QString opened;
        bool gateHidden = false;
        // Armed before the password is entered: the window opens inside enter(), which returns
        // only once this callback has closed it.
        whenModal([&](QWidget* w) {
            opened = w->objectName();
            // Taken while the window is open; after enter() returns, the order could no longer be
            // told.
            gateHidden = !gate.isVisible();
            w->close();
        });
        gate.show();
        enter(gate, QStringLiteral("boss"));
        EXPECT_EQ(opened, QLatin1String(c.opens));
        EXPECT_TRUE(gateHidden) << "the gate closes before the window opens";
        EXPECT_TRUE(gate.DeleteOK());
        EXPECT_EQ(gate.GetForm(), 0) << "the form code holds for one showing only";
    }
}

TEST_F(SupervisorPasswordTest, FormCodeIsDroppedWhenTheGateIsLeft) {
    setStored(hospitaldb::hashSecret(QStringLiteral("boss")));
    frmDeletePassword gate;
    gate.setGetForm(frmDeletePassword::OpenUserSetting);
    gate.show();
    pressKey(find<QLineEdit>(&gate, "txtPassword"), Qt::Key_Escape);
    EXPECT_EQ(gate.GetForm(), 0);

    // Without a form code the right password opens nothing: the caller decides.
    QString opened;
    // If a modal window did open, its event loop would run this timer, which records the name and
    // closes the window so that enter() can return. Otherwise the timer goes with the gate, its
    // context object.
    QTimer::singleShot(300, &gate, [&opened] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            opened = w->objectName();
            w->close();
        }
    });
    gate.show();
    enter(gate, QStringLiteral("boss"));
    EXPECT_TRUE(gate.DeleteOK());
    EXPECT_EQ(opened, "");
}

TEST_F(SupervisorPasswordTest, DatabaseErrorIsShownAndDenies) {
    setStored(hospitaldb::hashSecret(QStringLiteral("boss")));
    // Registered under the name of the check the gate runs, so the failure comes in the middle of
    // a try. The return type is spelled out because a body that only throws would be deduced as
    // void.
    db->procedures().add("Patient_Data..spCheckSupervisorPassword",
                         [](db::Connection&, const db::Args&) -> db::Recordset {
                             throw db::Error(QStringLiteral("server went away"));
                         });
    ui::MsgBoxScript answers;
    frmDeletePassword gate;
    gate.show();
    enter(gate, QStringLiteral("boss"));
    EXPECT_FALSE(gate.DeleteOK());
    EXPECT_TRUE(gate.isVisible());
    // One box only: the error is not followed by the wrong-password message.
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].prompt, "server went away");
}
