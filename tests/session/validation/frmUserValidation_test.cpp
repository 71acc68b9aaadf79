/*
 * Drives frmUserValidation through typed codes, buttons and modal showings, and checks what it
 * leaves in the session: UserValidated, ValidatedUserID and CancelReason. Refused codes keep this
 * dialog open for another try and write an audit line. When the session demands a reason, the
 * right codes are not enough, and the user is published only after the reason is accepted.
 * Repeated wrong codes bring in a wait that runs by the database's clock, which the tests pin and
 * move by hand. That wait is shared with frmTransaction_UserValidation.
 */
#include "ValidationFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include <functional>

#include "session/frmTransaction_UserValidation.h"
#include "session/frmUserValidation.h"
#include "support/ModalAnswers.h"

using namespace testsupport;

namespace {

// A fixed text, unlike the refusal of the transaction dialog, which names the station and the
// program.
const QString kUnauthorized = QStringLiteral("Unauthorized User for this department");
const QString kNoReason = QStringLiteral("Please Enter Reason for Cancellation");

struct UserValidationTest : validationtest::ValidationTest {
    frmUserValidation w;

    QLineEdit* box(const char* name) { return find<QLineEdit>(&w, QString::fromLatin1(name)); }

    // Showing the same object again starts a new round, and some tests rely on that. Activation is
    // awaited because the focus checks need an active window.
    void showDialog() {
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    // Types the codes as a user does: Enter after each.
    void signIn(const QString& user, const QString& code) {
        typeInto(box("txtUserID"), user);
        pressKey(box("txtUserID"), Qt::Key_Return);
        typeInto(box("txtAccessCode"), code);
        pressKey(box("txtAccessCode"), Qt::Key_Return);
    }
};

} // namespace

TEST_F(UserValidationTest, RightCodesValidateAndClose) {
    showDialog();
    EXPECT_EQ(w.windowTitle(), "User Validation");
    EXPECT_TRUE(box("txtUserID")->hasFocus());
    EXPECT_EQ(box("txtAccessCode")->echoMode(), QLineEdit::Password);

    // The blanks around the user code are typed on purpose: the check has to pass with them, and
    // the published user must be "1001" without them.
    typeText(box("txtUserID"), " 1001 ");
    pressKey(box("txtUserID"), Qt::Key_Return);
    EXPECT_TRUE(box("txtAccessCode")->hasFocus()) << "Enter in the user code moves on to the access code";
    EXPECT_TRUE(w.isVisible());
    typeText(box("txtAccessCode"), "nurse1");
    pressKey(box("txtAccessCode"), Qt::Key_Return);

    const session::State& s = session::state();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_TRUE(s.UserValidated);
    EXPECT_EQ(s.ValidatedUserID, "1001");
    EXPECT_EQ(s.CancelReason, "");
    EXPECT_TRUE(prompts().isEmpty());
    // A successful validation leaves no line; the trail is expected to hold refusals only.
    EXPECT_TRUE(auditLines().isEmpty());
}

// A user code that names nobody (an access code typed in the wrong box, say) is
// on the audit trail without its text.
TEST_F(UserValidationTest, RefusedCodesKeepTheDialogOpenAndAreAuditedWithoutTheCode) {
    const char* unknown = "(unknown employee code)";
    // Six of the nine rows name nobody, so without the minute between tries the last of them could
    // meet the shared wait instead of the plain refusal. The final row is logged under 1001,
    // because its quote is in the access code and the user code still names an employee.
    const struct { const char* why; const char* user; const char* code; const char* audited; } kCases[] = {
        {"wrong access code", "1001", "nurse2", "1001"},
        {"unknown user", "7777", "nurse1", unknown},
        {"access code in the user box", "nurse1", "nurse1", unknown},
        {"empty fields", "", "", unknown},
        {"employee of another department", "2002", "ward22", "2002"},
        {"quote in the user code", "1001' or '1'='1", "nurse1", unknown},
        {"comment in the user code", "1001'--", "nurse1", unknown},
        {"wildcard user code", "%", "100%--", unknown},
        {"quote in the access code", "1001", "x' or '1'='1", "1001"},
    };
    // Each try a minute after the last: past the wait that codes naming nobody
    // earn together after five of them.
    QDateTime clock(QDate(2026, 12, 14), QTime(10, 0));
    // Shown once for all cases: a refusal leaves the dialog open, and each case types over the
    // codes of the one before.
    showDialog();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        clock = clock.addSecs(60);
        // Moving the pinned clock lets a minute pass without sleeping.
        db.conn().pinClock(clock);
        session::state().ValidatedUserID = QStringLiteral("1001");   // as an earlier acceptance left it
        const auto before = boxes.shown().size();
        signIn(QString::fromLatin1(c.user), QString::fromLatin1(c.code));

        ASSERT_EQ(boxes.shown().size(), before + 1);
        EXPECT_EQ(boxes.shown().back().prompt, kUnauthorized);
        EXPECT_EQ(boxes.shown().back().title, "Message");
        EXPECT_EQ(boxes.shown().back().buttons, ui::IconInformation);
        EXPECT_TRUE(w.isVisible()) << "another try is allowed";
        EXPECT_EQ(box("txtUserID")->text(), QString::fromLatin1(c.user)) << "the typed codes stay";
        EXPECT_FALSE(session::state().UserValidated);
        EXPECT_EQ(session::state().ValidatedUserID, "");
        EXPECT_EQ(session::state().CancelReason, "");

        const QStringList audit = auditLines();
        ASSERT_FALSE(audit.isEmpty());
        EXPECT_EQ(audit.back(), QString::fromLatin1(c.audited) + "|Failed User Validation : Department 9");
        if (*c.code) {
            EXPECT_FALSE(audit.back().contains(QString::fromLatin1(c.code)));
        }
    }
    // One line for each case, so no refusal is skipped or logged twice.
    EXPECT_EQ(auditLines().size(), int(std::size(kCases)));

    // The codes are right at last.
    signIn(QStringLiteral("1001"), QStringLiteral("nurse1"));
    // The clock has not moved since the last case, yet the try is checked at once: only two of the
    // refusals were for 1001, fewer than the five that start a wait.
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(session::state().UserValidated);
    EXPECT_EQ(session::state().ValidatedUserID, "1001");
}

TEST_F(UserValidationTest, DemandedReasonMustHoldMoreThanBlanks) {
    session::State& s = session::state();
    // Set before the showing, as a caller would do. The dialog clears it again when it closes, so
    // it has to be set for each showing that needs a reason.
    s.ReasonRequired = true;
    // The caller's height must survive the showing. Height() reads back the value given to
    // setHeight(), while height() is Qt's height in pixels, which is why the box's geometry is
    // compared with the latter.
    w.setHeight(4020);
    showDialog();
    EXPECT_EQ(w.Height(), 4020);
    EXPECT_GT(w.height(), box("txtReason")->geometry().bottom()) << "the reason box is in view";

    // Enter in the reason box refuses before any check.
    typeInto(box("txtUserID"), QStringLiteral("1001"));
    // No Enter follows here, so the codes have not been checked when Enter in the reason box finds
    // only blanks.
    typeInto(box("txtAccessCode"), QStringLiteral("nurse1"));
    typeInto(box("txtReason"), QStringLiteral("   "));
    pressKey(box("txtReason"), Qt::Key_Return);
    EXPECT_EQ(prompts(), QStringList{kNoReason});
    EXPECT_TRUE(w.isVisible());

    // Enter in the access code: the check passes, the reason is still missing.
    pressKey(box("txtAccessCode"), Qt::Key_Return);
    // The list holds all prompts so far, so the second entry shows that the access code's Enter
    // got past the codes and stopped at the reason. A wrong code would have given kUnauthorized.
    EXPECT_EQ(prompts(), (QStringList{kNoReason, kNoReason}));
    EXPECT_EQ(boxes.shown().back().title, "Message");
    EXPECT_EQ(boxes.shown().back().buttons, ui::IconInformation);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(box("txtReason")->hasFocus());
    EXPECT_FALSE(s.UserValidated);
    EXPECT_EQ(s.ValidatedUserID, "") << "not published before the reason is accepted";

    // The codes are still in their boxes, so Enter in the reason box is enough to finish. The
    // reason is stored without its outer blanks.
    typeInto(box("txtReason"), QStringLiteral("  Charged to the wrong patient  "));
    pressKey(box("txtReason"), Qt::Key_Return);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(s.UserValidated);
    EXPECT_EQ(s.ValidatedUserID, "1001");
    EXPECT_EQ(s.CancelReason, "Charged to the wrong patient");
    EXPECT_FALSE(s.ReasonRequired) << "a demanded reason holds for one showing";
    EXPECT_TRUE(auditLines().isEmpty());
}

// No setHeight() here, in contrast to the test above: the dialog has to make room for the reason
// box by itself.
TEST_F(UserValidationTest, DemandedReasonIsInViewEvenWhenTheCallerLeftTheHeight) {
    session::state().ReasonRequired = true;
    showDialog();
    EXPECT_GT(w.height(), box("txtReason")->geometry().bottom());
}

TEST_F(UserValidationTest, ApostropheCannotBeTypedIntoTheReason) {
    showDialog();
    typeText(box("txtReason"), QStringLiteral("patient's request"));
    EXPECT_EQ(box("txtReason")->text(), "patients request");
    // The user code box keeps the apostrophe, whereas the transaction dialog drops it there. Such
    // a code therefore reaches the check as typed, which the quote cases above depend on.
    typeText(box("txtUserID"), QStringLiteral("10'01%--"));
    EXPECT_EQ(box("txtUserID")->text(), "10'01%--");
}

TEST_F(UserValidationTest, EveryOtherWayOutLeavesNobodyValidated) {
    // Each entry takes the fixture as an argument, so it acts on the test's own dialog and the
    // table needs no captures.
    const struct { const char* why; std::function<void(UserValidationTest&)> close; } kWays[] = {
        {"Esc in the user code", [](UserValidationTest& t) { pressKey(t.box("txtUserID"), Qt::Key_Escape); }},
        {"Esc in the access code", [](UserValidationTest& t) { pressKey(t.box("txtAccessCode"), Qt::Key_Escape); }},
        {"Esc in the reason", [](UserValidationTest& t) { pressKey(t.box("txtReason"), Qt::Key_Escape); }},
        {"Close picture", [](UserValidationTest& t) { click(find<QPushButton>(&t.w, "cmdClose")); }},
        {"close box", [](UserValidationTest& t) { t.w.close(); }},
    };
    session::State& s = session::state();
    for (const auto& way : kWays) {
        SCOPED_TRACE(way.why);
        // Needed in every round, because each closing clears it. Without it the right codes below
        // would close the dialog before the way out under test is tried.
        s.ReasonRequired = true;
        s.UserValidated = true;   // as an earlier showing left them
        s.ValidatedUserID = QStringLiteral("1001");
        showDialog();
        // The check passed, but the reason is still missing when the dialog closes.
        signIn(QStringLiteral("1001"), QStringLiteral("nurse1"));
        ASSERT_TRUE(w.isVisible());
        way.close(*this);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(w.result(), QDialog::Rejected);
        EXPECT_FALSE(s.UserValidated);
        EXPECT_EQ(s.ValidatedUserID, "");
        EXPECT_FALSE(s.ReasonRequired);
    }
}

// Every way a user meets the dialog: codes typed in another case, an employee of
// another department, a wrong or empty access code, and the ways to finish.
TEST_F(UserValidationTest, SignInCasesAsATable) {
    // No HD row is added: this dialog checks the unit's department, which addEmployee() gives. For
    // the same reason 3003 is accepted here but refused by the transaction dialog.
    hospitaldb::addEmployee(db.conn(), "RN0123", "LIM", "ROSA", "", validationtest::hashOf("nurse5"), {});
    enum class Finish { Enter, OK, Close };
    // A null validated user with refused false means closed by the user, so no message may appear.
    // The table holds just two wrong tries for 1001, too few to start a wait before its "OK
    // button" case.
    const struct {
        const char* why;
        const char* user;
        const char* code;
        Finish finish;
        const char* validated;   // the published user; nullptr when refused or closed
        bool refused;            // answered with kUnauthorized, dialog still open
    } kCases[] = {
        {"code in lower case", "rn0123", "nurse5", Finish::Enter, "RN0123", false},
        {"code in mixed case", " Rn0123 ", "nurse5", Finish::OK, "RN0123", false},
        {"other department", "2002", "ward22", Finish::Enter, nullptr, true},
        {"wrong access code", "1001", "nurse2", Finish::OK, nullptr, true},
        {"empty access code", "1001", "", Finish::Enter, nullptr, true},
        {"empty user code", "", "nurse1", Finish::OK, nullptr, true},
        {"OK button", "1001", "nurse1", Finish::OK, "1001", false},
        {"Enter", "3003", "clerk3", Finish::Enter, "3003", false},
        {"Close", "1001", "nurse1", Finish::Close, nullptr, false},
    };
    session::State& s = session::state();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        showDialog();
        const auto before = boxes.shown().size();
        typeInto(box("txtUserID"), QString::fromLatin1(c.user));
        pressKey(box("txtUserID"), Qt::Key_Return);
        typeInto(box("txtAccessCode"), QString::fromLatin1(c.code));
        switch (c.finish) {
        case Finish::Enter: pressKey(box("txtAccessCode"), Qt::Key_Return); break;
        case Finish::OK: click(find<QPushButton>(&w, "cmdOK")); break;
        case Finish::Close: click(find<QPushButton>(&w, "cmdClose")); break;
        }
        if (c.refused) {
            ASSERT_EQ(boxes.shown().size(), before + 1);
            EXPECT_EQ(boxes.shown().back().prompt, kUnauthorized);
            EXPECT_TRUE(w.isVisible());
            // A refusal leaves the dialog open. Closing it here lets refused, accepted and closed
            // cases share the checks below, and it shows that closing after a refusal still
            // publishes nobody.
            click(find<QPushButton>(&w, "cmdClose"));
        } else {
            EXPECT_EQ(boxes.shown().size(), before);
        }
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(s.UserValidated, c.validated != nullptr);
        EXPECT_EQ(s.ValidatedUserID, c.validated ? QString::fromLatin1(c.validated) : QString());
    }
}

TEST_F(UserValidationTest, SecondShowingStartsWithNobodyValidated) {
    showDialog();
    signIn(QStringLiteral("1001"), QStringLiteral("nurse1"));
    ASSERT_TRUE(session::state().UserValidated);

    // The first showing ended with 1001 accepted, so the flag, the user and the text of the boxes
    // all have something to clear.
    showDialog();
    for (const char* name : {"txtUserID", "txtAccessCode", "txtReason"})
        EXPECT_EQ(box(name)->text(), "") << name;
    EXPECT_TRUE(box("txtUserID")->hasFocus());
    EXPECT_FALSE(session::state().UserValidated);
    EXPECT_EQ(session::state().ValidatedUserID, "");
    // Closing without a try must not bring back the user of the first showing.
    click(find<QPushButton>(&w, "cmdClose"));
    EXPECT_FALSE(session::state().UserValidated);
    EXPECT_EQ(session::state().ValidatedUserID, "");
}

TEST_F(UserValidationTest, ModalShowingReportsThroughTheSession) {
    // Registered before exec(), which blocks until the dialog closes. The handler gets the open
    // dialog as a plain widget and finds its boxes by name, as it cannot run from the test body
    // meanwhile.
    whenModal([](QWidget* dialog) {
        typeText(find<QLineEdit>(dialog, "txtUserID"), "3003");
        pressKey(find<QLineEdit>(dialog, "txtUserID"), Qt::Key_Return);
        typeText(find<QLineEdit>(dialog, "txtAccessCode"), "clerk3");
        pressKey(find<QLineEdit>(dialog, "txtAccessCode"), Qt::Key_Return);
    });
    EXPECT_EQ(w.exec(), QDialog::Accepted);
    EXPECT_TRUE(session::state().UserValidated);
    EXPECT_EQ(session::state().ValidatedUserID, "3003");

    // The same form is run again after 3003 was accepted, so Esc has to give Rejected and also
    // leave the session without that user.
    whenModal([](QWidget* dialog) { pressKey(find<QLineEdit>(dialog, "txtUserID"), Qt::Key_Escape); });
    EXPECT_EQ(w.exec(), QDialog::Rejected);
    EXPECT_FALSE(session::state().UserValidated);
    EXPECT_EQ(session::state().ValidatedUserID, "");
}

// Wrong codes in a row for one employee code on this workstation: five are told
// as any refusal, then each try waits its turn by the database's clock. A try
// before its turn is refused unchecked (the right code too), keeps what was typed
// and is on the audit trail; another employee's code is not slowed; the post-or-cancel
// dialog, which asks for the same code, counts with it. Real message boxes,
// answered as a nurse answers them.
TEST_F(UserValidationTest, WrongCodesInARowMakeEachNextTryWaitItsTurn) {
    RealMessageBoxes realBoxes;
    QDateTime clock(QDate(2026, 12, 14), QTime(10, 0));
    db.conn().pinClock(clock);
    // Moves the clock on from where it stands, so the waits below add up: 1, 1 and 4 seconds end
    // at 10:00:06.
    const auto later = [&](int seconds) {
        clock = clock.addSecs(seconds);
        db.conn().pinClock(clock);
    };
    const QString wait2 = QStringLiteral("Wait 2 seconds before trying again.");
    // Steps are queued here and carried out in order once exec() runs, so each message must be
    // listed right after the try that raises it.
    ModalAnswers road;
    // Codes typed afresh after `seconds`, then Enter.
    const auto tryCodes = [&](const char* user, const char* code, int seconds = 0) {
        // The user, code and seconds are captured by value, because the step runs long after
        // tryCodes() has returned. The clock is moved inside the step for the same reason: moved
        // while queuing, it would already be at its final time for the first try.
        road.drive("frmUserValidation", [&later, user, code, seconds](QWidget* d) {
            later(seconds);
            typeInto(find<QLineEdit>(d, "txtUserID"), QString::fromLatin1(user));
            typeInto(find<QLineEdit>(d, "txtAccessCode"), QString::fromLatin1(code));
            pressKey(find<QLineEdit>(d, "txtAccessCode"), Qt::Key_Return);
        });
    };
    // All five tries happen at 10:00:00 and each gets the ordinary refusal. The fifth one starts
    // the 2 second wait that the next try meets, although its code is right.
    for (const char* wrong : {"nurse", "nurse2", "Nurse1", "1001", "x"}) {
        tryCodes("1001", wrong);
        road.click(kUnauthorized, "OK");
    }
    tryCodes("1001", "nurse1");
    road.click(wait2, "OK");
    // Accepting 3003 closes the dialog but does not clear the count of 1001, as the next dialog
    // shows.
    tryCodes("3003", "clerk3");
    EXPECT_EQ(w.exec(), QDialog::Accepted);
    EXPECT_TRUE(road.done());
    EXPECT_EQ(session::state().ValidatedUserID, "3003") << "another employee's code does not wait";

    frmTransaction_UserValidation post;
    // With 0 no remark is asked, so the codes alone decide the outcome.
    post.setPostOrCancel(0);
    road.drive("frmTransaction_UserValidation", [](QWidget* d) {
        typeInto(find<QLineEdit>(d, "txtUserID"), QStringLiteral("1001"));
        typeInto(find<QLineEdit>(d, "txtAccessCode"), QStringLiteral("nurse1"));
        click(find<QPushButton>(d, "cmdOK"));
    });
    // Still 2 seconds, since the clock has not moved. Unlike a wrong code, a try during the wait
    // leaves this dialog open, so Esc is needed to end it.
    road.click(wait2, "OK");
    road.key("frmTransaction_UserValidation", Qt::Key_Escape);
    EXPECT_EQ(post.exec(), QDialog::Rejected);

    // At 10:00:01 one second is left, so the early tries did not restart the wait. At 10:00:02 the
    // turn has come and "guess" is checked and refused, which makes the next wait 4 seconds.
    tryCodes("1001", "guess", 1);
    road.click("Wait 1 second before trying again.", "OK");
    tryCodes("1001", "guess", 1);
    road.click(kUnauthorized, "OK");
    tryCodes("1001", "nurse1");
    road.click("Wait 4 seconds before trying again.", "OK");
    // The codes typed are still there: Enter once the turn has come.
    road.drive("frmUserValidation", [&later](QWidget* d) {
        EXPECT_EQ(find<QLineEdit>(d, "txtAccessCode")->text(), "nurse1");
        // Reaches 10:00:06, when the 4 seconds counted from the last checked try are over.
        later(4);
        pressKey(find<QLineEdit>(d, "txtAccessCode"), Qt::Key_Return);
    });
    EXPECT_EQ(w.exec(), QDialog::Accepted);
    EXPECT_TRUE(road.done());
    EXPECT_EQ(session::state().ValidatedUserID, "1001");

    const QString wrong = QStringLiteral("1001|Failed User Validation : Department 9");
    const QString early = wrong + QStringLiteral(" (during the wait)");
    // Ten lines in the order of the tries: five wrong codes, the right code too early, the same in
    // the transaction dialog, "guess" too early, "guess" checked, and the right code too early
    // again. The two accepted tries add none.
    EXPECT_EQ(auditLines(), (QStringList(5, wrong) << early
                                                   << "1001|Failed User Validation : Station HD (during the wait)"
                                                   << early << wrong << early))
        << "each wrong try, and each try during the wait, under the code tried";
    EXPECT_EQ(db.scalar("select count(*) from Password..tbWrongTries").toInt(), 0) << "the right code starts again";
}
