/*
 * Checks the window that asks whether a patient with an unpaid bill may be registered all the
 * same. It finds the patient by CurrentHospNum and answers through RegisterWithBalanceAllowed and
 * HasOldBalance in the session. Command1 leads through a question, an access validation and a log
 * row, in that order, and Command2 declines. The click runs the whole exchange before it returns,
 * so the scripted answers and the validation hook are set up before it.
 */
#include "SearchFixture.h"

#include <QLabel>
#include <QtTest/QTest>

#include "patients/frmBalanceCheck.h"

using namespace testsupport;

namespace {

struct BalanceCheckTest : searchtest::SearchTest {
    BalanceCheckTest() {
        employee("1001", "nurse1", {});
        employee("1002", "nurse2", {});
        session::State& s = session::state();
        s.SignedInEmployeeCode = QStringLiteral("1001");
        s.CurrentHospNum = QStringLiteral("00012350");
        // Both flags start false, so a true one afterwards was set by the window.
        s.RegisterWithBalanceAllowed = false;
        s.HasOldBalance = false;
    }
    int logRows() { return db.scalar("select count(*) from Patient_Data..tbAdmitWithBalanceLogs").toInt(); }

    // Answers the access validation with the codes given; a refused user gives up.
    static void validateAs(const QString& user, const QString& code, bool refused = false) {
        // The values are captured by copy because the lambda runs when the dialog opens, after
        // validateAs has returned.
        whenModal([user, code, refused](QWidget* dialog) {
            typeInto(find<QLineEdit>(dialog, "txtUserID"), user);
            pressKey(find<QLineEdit>(dialog, "txtUserID"), Qt::Key_Return);
            typeInto(find<QLineEdit>(dialog, "txtAccessCode"), code);
            pressKey(find<QLineEdit>(dialog, "txtAccessCode"), Qt::Key_Return);
            // A wrong code leaves the validation open, and the click that opened it returns only
            // once it is closed.
            if (refused)
                click(find<QPushButton>(dialog, "cmdClose"));
        });
    }
};

} // namespace

TEST_F(BalanceCheckTest, YesNeedsTheQuestionAndAValidatedUserWhoIsLogged) {
    frmBalanceCheck w;
    w.show();
    EXPECT_EQ(w.windowTitle(), "Unpaid Bill Detected");
    EXPECT_EQ(w.lblPatientName->text(), "O'BRIEN, PATRICK LYNCH");

    // No validation hook is set for this click: No ends the matter at the question.
    boxes.answer(ui::AnswerNo);
    click(w.Command1);
    EXPECT_EQ(prompts(), QStringList{"Are you sure you want to allowed this patient to Register?"});
    EXPECT_EQ(boxes.shown()[0].buttons, ui::YesNo + ui::IconQuestion);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(logRows(), 0);

    boxes.answer(ui::AnswerYes);
    // The second answer is for the message that the wrong code brings up.
    boxes.answer(ui::AnswerOk);
    validateAs("1002", "wrong", true);
    click(w.Command1);
    EXPECT_TRUE(w.isVisible()) << "a refused user leaves the window open";
    EXPECT_EQ(logRows(), 0);
    EXPECT_FALSE(session::state().RegisterWithBalanceAllowed);

    boxes.answer(ui::AnswerYes);
    validateAs("1002", "nurse2");
    click(w.Command1);
    EXPECT_FALSE(w.isVisible());
    const auto log = db.query("select HospNum, UserID from Patient_Data..tbAdmitWithBalanceLogs");
    ASSERT_EQ(log.RecordCount(), 1);
    EXPECT_EQ(log.text("HospNum"), "00012350");
    EXPECT_EQ(log.text("UserID"), "1002") << "the validated user, not the signed-in one";
    EXPECT_TRUE(session::state().RegisterWithBalanceAllowed);
    EXPECT_TRUE(session::state().HasOldBalance);
}

TEST_F(BalanceCheckTest, NoDeclinesAndAnUnknownPatientShowsNoName) {
    // Starts true, so the false expected below shows that Command2 clears a permission left from
    // before.
    session::state().RegisterWithBalanceAllowed = true;
    frmBalanceCheck w;
    w.show();
    click(w.Command2);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(session::state().RegisterWithBalanceAllowed);
    EXPECT_FALSE(session::state().HasOldBalance);
    EXPECT_EQ(logRows(), 0);

    session::state().CurrentHospNum = QStringLiteral("00000000");
    // The name is looked up while the window is built, so it can be read without a showing.
    frmBalanceCheck unknown;
    EXPECT_EQ(unknown.lblPatientName->text(), "");
}
