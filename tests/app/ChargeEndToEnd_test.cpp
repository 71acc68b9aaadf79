// The main road of the unit: sign in, pick a patient, post two charge lines,
// print the slip, and find the rows the posting wrote.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "MainWindowFixture.h"
#include "ReportOutput.h"
#include "charging/ChargeEntryGrid.h"
#include "charging/frmCharge.h"
#include "platform/reporting/PagedReport.h"
#include "platform/reporting/Report.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MsgBox.h"

using namespace apptest;
using testsupport::click;
using testsupport::find;
using testsupport::pressKey;
using testsupport::typeText;
using testsupport::whenModal;

namespace {

// Adds to the main window fixture the steps a charge needs: a patient put on the panel, cells
// entered by keyboard, and the validation and slip viewer answered. The modal handlers run nested
// inside the click that opens each window, so a step has to be armed before the click or key that
// needs it.
struct ChargeEndToEnd : MainWindowTest {
    // The slip's text, one entry a page. It is filled while the slip viewer is open and stays
    // empty if the viewer never comes up, which the page count in the test then catches.
    QStringList slipText;

    // Writes the stay straight into the panel's boxes, without going through the patient list. The
    // billing date is blanked so none is left from an earlier stay.
    void pick(const char* hospNum, const char* idNum, const char* name, const char* type) {
        w->txtHospNum->setText(QLatin1String(hospNum));
        w->txtIDnum->setText(QLatin1String(idNum));
        w->txtPatName->setText(QLatin1String(name));
        w->txtPatInOut->setText(QLatin1String(type));
        w->txtBillingDate->clear();
        w->fraPat->setVisible(true);
    }

    // Enter in the cell editor after typing (nothing typed keeps the cell's text).
    static void enter(frmCharge* charge, const QString& typed = {}) {
        // Clearing first makes the typed text replace what the cell offers; with nothing typed,
        // Enter accepts the text already there, such as the quantity 1.
        if (!typed.isEmpty()) {
            charge->txtEntry->clear();
            typeText(charge->txtEntry, typed);
        }
        pressKey(charge->txtEntry, Qt::Key_Return);
    }

    // Call this before the click that posts. User 1002 validates, and the viewer's handler is
    // armed inside the validation's, just before the Enter on the access code that leads to the
    // viewer.
    void answerValidationThenKeepTheSlip(const QString& pdf) {
        whenModal([this, pdf](QWidget* validation) {
            typeText(find<QLineEdit>(validation, "txtUserID"), "1002");
            pressKey(find<QLineEdit>(validation, "txtUserID"), Qt::Key_Return);
            typeText(find<QLineEdit>(validation, "txtAccessCode"), "nurse2");
            whenModal([this, pdf](QWidget* viewer) {
                // The PDF is rendered from the session's current report, so this has to happen
                // while the viewer is still up; closing the viewer then lets the posting go on.
                session::state().CurrentReport->render()->writePdf(pdf);
                slipText = reporttest::pdfPages(pdf);
                viewer->close();
            });
            pressKey(find<QLineEdit>(validation, "txtAccessCode"), Qt::Key_Return);
        });
    }
};

} // namespace

TEST_F(ChargeEndToEnd, SignInPickPostPrintAndCheckTheRows) {
    copyReports();
    startSignedIn();
    // Leaves the stay with no billing date, no DcrDate and no bills, whatever the demo data holds
    // for it.
    db.exec("update Patient_Data..tbOutPatient set BillingDate = null, DcrDate = null where IdNum = '240101B'");
    db.exec("delete from Billing..tbBills where IdNum = '240101B'");
    session::state().isAllowPostChargePersonalAccount = false;   // a personal account may be charged
    pick("00012345", "240101B", "DELOS REYES, MARIO CRUZ", "O");
    const QString pdf = root.filePath("slip.pdf");

    ui::MsgBoxScript boxes{ui::AnswerOk};   // the Exit question
    QString total;
    whenModal([&](QWidget* window) {
        auto* charge = qobject_cast<frmCharge*>(window);
        ASSERT_TRUE(charge);
        EXPECT_EQ(charge->txtDoctorID->text(), "D0101");
        EXPECT_EQ(charge->txtRoomid->text(), "OPD");
        enter(charge, "HD");      // department
        enter(charge, "HD001");   // the service, by its code
        enter(charge);            // dosage: none
        enter(charge);            // quantity 1
        enter(charge, "CS");
        enter(charge, "21001");   // a supply by its code
        enter(charge);
        enter(charge, "2");
        // Read before posting, because the entry grid starts over afterwards.
        total = charge->txtTotal->text();
        answerValidationThenKeepTheSlip(pdf);
        click(charge->vkCommand1[5]);
        EXPECT_EQ(charge->mshflexEntry->Rows(), 2);            // the grid starts over
        EXPECT_GT(charge->mshflexList->Rows(), 2);             // the list shows what was posted
        click(charge->vkCommand1[2]);
    });
    click(w->cmdPostCharge);

    // The exact list also shows that posting raised no message box of its own.
    EXPECT_EQ(testsupport::prompts(boxes), QStringList{"Are you sure to close this program?"});
    // The search is by user 1002, so finding a slip shows that the charge is recorded under the
    // person who validated it.
    const QString slip = db.scalar("select RefNum from Hemodialysis..tbKidneyCharges where IdNum = '240101B' "
                                   "and ItemID = 'HD001' and UserID = '1002'").toString();
    ASSERT_FALSE(slip.isEmpty());
    EXPECT_EQ(slip, "C9003K") << "the first number above the demo's own slips";
    EXPECT_EQ(total, "6200.00");   // 3500 + 2 x 1350, the outpatient price
    // The second line's quantity reaches the stock card: 2 x 1350 = 2700, in a single row.
    EXPECT_EQ(db.scalar("select count(*) from Inventory..tbInvStockCard where RefNum = ? and ItemID = '21001' "
                        "and Quantity = 2 and Amount = 2700", {slip}).toInt(), 1);
    // One print row for each of the two charge lines.
    EXPECT_EQ(db.scalar("select count(*) from Hemodialysis..tbKidneyChargePrint where ChargeSlip = ?", {slip}).toInt(), 2);
    EXPECT_EQ(db.scalar("select count(*) from Clinical_Area..tbUserLogs where Remarks like ?",
                        {QStringLiteral("Save / Print Charges for Patient: DELOS REYES, MARIO CRUZ ( %1 ) ").arg(slip)})
                  .toInt(), 1);
    ASSERT_EQ(slipText.size(), 1);
    // Joined with spaces so that a phrase is found even where the page breaks it over two lines.
    // The slip groups thousands, 6,200.00, where the window's total reads 6200.00.
    const QString text = reporttest::lines(slipText[0]).join(' ');
    for (const QString& s : {QStringLiteral("ChargeSlip Number : ") + slip, QStringLiteral("HD001"),
                             QStringLiteral("21001"), QStringLiteral("TOTAL 6,200.00"), QStringLiteral("ORIGINAL COPY")})
        EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();
}

// The cancel option follows the nurse's cancel right as the window opens, and
// after each of her actions in it: a right given or taken away meanwhile is read afresh.
TEST_F(ChargeEndToEnd, TheCancelOptionFollowsTheRightAsTheWindowOpensAndAfterEachAction) {
    startSignedIn();
    db.exec("update Patient_Data..tbOutPatient set BillingDate = null, DcrDate = null where IdNum = '240101B'");
    db.exec("delete from Billing..tbBills where IdNum = '240101B'");
    pick("00012345", "240101B", "DELOS REYES, MARIO CRUZ", "O");
    // Writes the right directly to the database, so an open window learns of the change only by
    // reading it again.
    const auto setRight = [this](bool granted) {
        db.exec("update Hemodialysis..tbHemoUserSetting set isCancelCharges = ? where EmpID = '1001'", {granted ? 1 : 0});
    };
    // Each pass flips the right once while the window is open: enabled then disabled in the first,
    // disabled then enabled in the second.
    for (const bool atOpening : {true, false}) {
        SCOPED_TRACE(atOpening ? "opened with the right" : "opened without it");
        setRight(atOpening);
        session::state().isAllowPostChargePersonalAccount = false;   // a personal account may be charged
        ui::MsgBoxScript boxes{ui::AnswerOk};   // the Exit question
        whenModal([&](QWidget* window) {
            auto* charge = qobject_cast<frmCharge*>(window);
            ASSERT_TRUE(charge);
            ASSERT_TRUE(QTest::qWaitForWindowActive(charge));
            EXPECT_EQ(charge->vkcmdOption[1]->isEnabled(), atOpening);
            setRight(!atOpening);
            click(charge->vkCommand1[3]);   // the list read again
            EXPECT_EQ(charge->vkcmdOption[1]->isEnabled(), !atOpening) << "after her next action";
            click(charge->vkCommand1[2]);
        });
        click(w->cmdPostCharge);
        EXPECT_EQ(testsupport::prompts(boxes), QStringList{"Are you sure to close this program?"});
    }
}
