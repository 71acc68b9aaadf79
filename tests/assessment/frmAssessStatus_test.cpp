/*
 * Drives the window that lists a patient's assessments with their cashier status, and from which
 * they are printed again or revoked. The tests search by name, find a row by its assessment number
 * and call the button handlers, while a MsgBoxScript answers the message boxes and keeps their
 * texts for comparison. Revoking goes through a question, a sign-in and a fresh look at the
 * database, so the answer and the sign-in must be prepared before the handler is called. The last
 * test renders the assessment slip to PDF and looks for its texts.
 */
#include "assessment/frmAssessStatus.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "AssessmentTestWindow.h"
#include "ReportOutput.h"
#include "platform/reporting/PagedReport.h"
#include "platform/reporting/Report.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MsgBox.h"
#include "reports/ReportHelpers.h"
#include "session/Session.h"
#include "support/SessionDb.h"
#include "support/WidgetDriver.h"
#include "HemoPaths.h"

namespace {

using testsupport::find;
using testsupport::whenModal;

struct AssessStatusTest : ::testing::Test {
    testsupport::SessionDb db;
    std::unique_ptr<frmAssessStatus> w;
    QTemporaryDir dir;

    AssessStatusTest() {
        db.seedDemo();
        session::State& s = session::state();
        s.SignedInEmployeeCode = QStringLiteral("1001");
        s.HospitalName = QStringLiteral("MERIDIAN GENERAL HOSPITAL");
        s.RequestRevenueID = QStringLiteral("HD");
        w = std::make_unique<frmAssessStatus>();
        // Stopped so that no tick comes in while a test works with the list.
        w->Timer1->stop();
    }
    ~AssessStatusTest() override {
        // Keeps an answer ready while the window goes; left to the member destructors, the window
        // would be destroyed after the script.
        ui::MsgBoxScript closing{ui::AnswerOk};
        w.reset();
    }
    void search(const char* name, bool previous) {
        w->chkShowPrevious->setChecked(previous);
        w->txtEntry->setText(QString::fromUtf8(name));
        testsupport::pressKey(w->txtEntry, Qt::Key_Return);
    }
    // Selects the row of an assessment number; false when it is not listed.
    bool select(const char* number) {
        for (int r = 1; r < w->grdTable->Rows(); ++r)
            if (w->grdTable->TextMatrix(r, 5) == QLatin1String(number)) {
                w->grdTable->setRow(r);
                return true;
            }
        return false;
    }
    // Signs the user in at the validation dialog when it comes up.
    static void validateAs(const char* user, const char* code) {
        // This only prepares the sign-in, so call it before the handler that opens the dialog:
        // that handler does not go on until the dialog is done. The lambda keeps the two pointers
        // and not their text, which must therefore outlive this call, as string literals do.
        whenModal([user, code](QWidget* validation) {
            testsupport::typeText(find<QLineEdit>(validation, "txtUserID"), QString::fromLatin1(user));
            testsupport::pressKey(find<QLineEdit>(validation, "txtUserID"), Qt::Key_Return);
            testsupport::typeText(find<QLineEdit>(validation, "txtAccessCode"), QString::fromLatin1(code));
            testsupport::pressKey(find<QLineEdit>(validation, "txtAccessCode"), Qt::Key_Return);
        });
    }
    // Also leaves the row selected, which later reads through Row() rely on. A number not listed
    // gives an empty string, which matches no status expected here.
    QString status(const char* number) { return select(number) ? w->grdTable->TextMatrix(w->grdTable->Row(), 7) : QString(); }
};

TEST_F(AssessStatusTest, ListsTheAssessmentsByLastNameWithTheirCashierStatus) {
    search("navarro", true);
    ASSERT_TRUE(w->cmdPrint->isEnabled());
    EXPECT_EQ(status("KS501"), "OR0001234");
    EXPECT_EQ(status("KS503"), "OPEN");
    // Row() is the row of KS503, selected by the status() call just before.
    EXPECT_EQ(w->grdTable->TextMatrix(w->grdTable->Row(), 9), "269003B");
    EXPECT_EQ(w->grdTable->TextMatrix(w->grdTable->Row(), 6), "4,850.00");
    EXPECT_FALSE(select("KS504"));   // another patient
    search("bautista", true);
    EXPECT_EQ(status("KS505"), "REVOKED");
    search("bautista", false);
    EXPECT_FALSE(select("KS505"));   // yesterday's: only with the previous ones
    // The percent sign is looked for as a character and not as a wildcard, so nothing is listed
    // and both buttons are off.
    search("%", true);
    EXPECT_FALSE(w->cmdPrint->isEnabled());
    EXPECT_FALSE(w->cmdRevoke->isEnabled());
    ui::MsgBoxScript boxes;
    w->txtEntry->clear();
    // click() emits clicked, as a user's click does and the setChecked() in search() does not;
    // with the text empty the window asks for one.
    w->chkShowPrevious->click();
    EXPECT_EQ(testsupport::prompts(boxes), QStringList{"Please enter a search text."});
}

TEST_F(AssessStatusTest, RevokedAndProcessedAssessmentsAreRefused) {
    // The print field chooses the button. One message is expected in each case, so the refusal
    // comes ahead of the revoke question and the sign-in.
    const struct { const char* name; const char* number; bool print; const char* message; } kCases[] = {
        {"bautista", "KS505", true, "Cannot Reprint Revoked Assessments."},
        {"bautista", "KS505", false, "Cannot Reprint Revoked Assessments."},
        {"navarro", "KS501", false, "Can't Revoke this Assessment! It is already been PROCESSED BY the CASHIER.."},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.number);
        search(c.name, true);
        ASSERT_TRUE(select(c.number));
        ui::MsgBoxScript boxes;
        c.print ? w->cmdPrint_Click() : w->cmdRevoke_Click();
        EXPECT_EQ(testsupport::prompts(boxes), QStringList{c.message});
    }
}

TEST_F(AssessStatusTest, RevokingAnOpenAssessmentMarksItOnceAndNotAfterTheCashierTookIt) {
    search("navarro", true);
    ASSERT_TRUE(select("KS503"));
    {
        ui::MsgBoxScript boxes{ui::AnswerNo};
        w->cmdRevoke_Click();
        EXPECT_EQ(testsupport::prompts(boxes), QStringList{"Are you sure to revoke?"});
    }
    EXPECT_EQ(status("KS503"), "OPEN");
    // The cashier takes it up while the list is on screen.
    db.exec("insert into Billing..tbCashCommunication (RefNum, IdNum, HospNum, Amount, Status, ORNumber) "
            "values ('KS503', '269003B', '00012347', 4850, '', '0009999')");
    ASSERT_TRUE(select("KS503"));
    // With OPEN on screen the click gets past the status in the list, and it is the database,
    // looked at after the sign-in, that refuses.
    w->grdTable->setTextMatrix(w->grdTable->Row(), 7, "OPEN");   // as read before
    {
        ui::MsgBoxScript boxes{ui::AnswerYes};
        validateAs("1001", "nurse1");
        w->cmdRevoke_Click();
        EXPECT_EQ(testsupport::prompts(boxes),
                  (QStringList{"Are you sure to revoke?",
                               "Can't Revoke this Assessment! It is already been PROCESSED BY the CASHIER.."}));
    }
    // The test has not searched again, so the window itself read the list anew after refusing; the
    // ORNumber 0009999 inserted above shows as OR0009999.
    EXPECT_EQ(status("KS503"), "OR0009999");
    db.exec("delete from Billing..tbCashCommunication where RefNum = 'KS503'");
    search("navarro", true);
    ASSERT_TRUE(select("KS503"));
    // The validated user's own revoke right decides, as for a registration.
    {
        ui::MsgBoxScript boxes{ui::AnswerYes};
        // The session is signed in as 1001, but the dialog is answered as 1002, and it is 1002 who
        // is refused.
        assessmenttest::validateAs1002();
        w->cmdRevoke_Click();
        EXPECT_EQ(testsupport::prompts(boxes), (QStringList{"Are you sure to revoke?", "Unauthorized user"}));
    }
    EXPECT_EQ(status("KS503"), "OPEN");
    // Looks past the list: the refused user must not have been written to a row either.
    EXPECT_EQ(db.scalar("select count(*) from Billing..tbCashAssessment where RefNum = 'KS503' and RevokedBy is not null").toInt(), 0);
    ASSERT_TRUE(select("KS503"));
    {
        ui::MsgBoxScript boxes{ui::AnswerYes};
        validateAs("1001", "nurse1");
        w->cmdRevoke_Click();
        EXPECT_EQ(testsupport::prompts(boxes), (QStringList{"Are you sure to revoke?", "Assessment has been revoked."}));
    }
    EXPECT_EQ(status("KS503"), "REVOKED");
    EXPECT_EQ(db.scalar("select max(RevokedBy) from Billing..tbCashAssessment where RefNum = 'KS503'").toString(), "1001");
}

TEST_F(AssessStatusTest, ClosingAsksFirst) {
    {
        // After Cancel the window can still be closed, so the second click asks again.
        ui::MsgBoxScript boxes{ui::AnswerCancel};
        w->cmdClose->click();
        EXPECT_EQ(testsupport::prompts(boxes), QStringList{"Are you sure to close this program?"});
    }
    ui::MsgBoxScript boxes{ui::AnswerOk};
    w->cmdClose->click();
    EXPECT_EQ(w->result(), QDialog::Rejected);
}

// The assessment slip from the demo unit: heading, one row, the copy text.
TEST_F(AssessStatusTest, TheSlipOfAnAssessmentRendersItsRows) {
    // The values go by their place in the list: the first prints as the title and the last as the
    // copy text.
    ASSERT_TRUE(OpenReport(QStringLiteral(HEMO_REPORTS_DIR "/Chargeslip.RPT"),
                           {" Assessment Slip :KS504", "KS504", "269002B", "HD", "MERIDIAN GENERAL HOSPITAL",
                            "1200 Acacia Avenue", "REPRINT COPY"}));
    const QString file = dir.filePath("slip.pdf");
    // OpenReport() leaves the report in the session, and it is taken from there to be rendered.
    session::state().CurrentReport->render()->writePdf(file);
    const QStringList pages = reporttest::pdfPages(file);
    ASSERT_EQ(pages.size(), 1);
    // Joined with blanks, so that a text is found even where it runs over a line end.
    const QString text = reporttest::lines(pages[0]).join(' ');
    for (const char* s : {"MERIDIAN GENERAL HOSPITAL", "Assessment Slip :KS504", "BAUTISTA, ELENA",
                          "LB LB10 COMPLETE BLOOD COUNT 1 350.00", "TOTAL 350.00", "REPRINT COPY"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
}

} // namespace
