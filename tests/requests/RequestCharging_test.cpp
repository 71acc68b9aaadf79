/*
 * Drives the pending list, cancellation and request menu windows against the demo unit's database,
 * checking both the messages shown and the rows left behind. A test loads a window, picks a row,
 * arranges its answers and then calls the click handler. The answers must come first, because a
 * handler that opens a modal window does not return until that window closes. The tests share
 * session::state() and the fixture's db, so a later step sees what an earlier one changed. A
 * refusal is proved by its exact prompt and, where a charge is at stake, by row counts that have
 * not moved.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

#include "ReportOutput.h"
#include "RequestFixture.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Procedures.h"
#include "platform/text/Money.h"
#include "platform/reporting/PagedReport.h"
#include "platform/reporting/Report.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MsgBox.h"
#include "reports/ReportHelpers.h"
#include "requests/frmCancelList.h"
#include "requests/frmCancellation.h"
#include "requests/frmPendingList.h"
#include "requests/frmPharmacyRequest.h"
#include "session/Session.h"
#include "support/SessionDb.h"
#include "support/WidgetDriver.h"
#include "HemoPaths.h"

using namespace testsupport;

namespace {

// Handed to the fixture's base, and reused as the BillingDate wherever a test closes the
// outpatient's bill. The checks depend on that column being filled or null, not on this particular
// day.
const QDateTime kChargedAt(QDate(2024, 5, 7), QTime(9, 0));

// The demo unit (its requests in every state), with nurse 1001 signed in.
struct RequestChargingTest : requesttest::RequestTest {
    // Opens admission 245001's bill and sets the slip suffixes to "K", the ending of the demo slip
    // C9001K that the cancellation test searches for without it.
    RequestChargingTest() : RequestTest(kChargedAt) {
        db.exec("update Patient_Data..tbPatient set BillingDate = null where IdNum = '245001'");
        session::State& s = session::state();
        s.ChargeSlipSuffixCopy = "K";
        s.ChargeslipSuffix = "K";
        s.HospitalName = "MERIDIAN GENERAL HOSPITAL";
    }
    // Starts at row 1 because row 0 holds the headings. The first match wins, and -1 means no
    // match, so a result must be above 0 before it can serve as a data row.
    static int rowOf(ui::FlexGrid* g, int col, const QString& value) {
        for (int r = 1; r < g->Rows(); ++r)
            if (g->TextMatrix(r, col) == value) return r;
        return -1;
    }
    // Counts by slip and by user 1002 together, since the demo's own lines may carry the same slip
    // number and would otherwise be counted too.
    int chargeRows(const QString& slip) {
        return db.scalar("select count(*) from Hemodialysis..tbKidneyCharges where RefNum = ? and UserID = '1002'",
                         {slip}).toInt();
    }
};

} // namespace

// Follows one needle line through both lives of the button: the first click writes a charge and
// opens the slip, and a second click on the same line, found by its slip number, opens the slip
// again without another charge.
TEST_F(RequestChargingTest, PendingRequestIsChargedOnceAndThenOnlyReprinted) {
    requests::frmPendingList w;
    w.show();
    w.txtSearch->setText("DELOS");
    w.cmdSearch_Click();
    ui::FlexGrid* g = w.grdPendingList;
    // Four request lines plus the heading row make 5.
    ASSERT_EQ(g->Rows(), 5);   // HD21's two lines and HD24's two; HD22 is charged
    const int needle = rowOf(g, 5, "21003");
    ASSERT_GT(needle, 0);
    g->setRow(needle);

    ui::MsgBoxScript boxes;
    validateAs("1002", "nurse2");
    QString viewer;
    // Closing the viewer is what lets cmdPending_Click return; its title is kept first, as proof
    // that the slip was the window opened.
    whenModal([&](QWidget* v) {
        viewer = v->windowTitle();
        v->close();
    });
    ASSERT_TRUE(w.cmdPending_Click()) << prompts(boxes).join('|').toStdString();
    EXPECT_EQ(viewer, "Print ChargeSlip");
    // The slip number is read back from the logbook line rather than assumed, and the checks below
    // are keyed on it.
    const QString slip = db.scalar("select ChargeSlip from Hemodialysis..tbhemodialysisLogbook "
                                   "where RequestNum = 'HD21' and ItemID = '21003'").toString();
    ASSERT_FALSE(slip.isEmpty());
    // The charge belongs to the user who validated it, 1002, not to nurse 1001 who is signed in.
    EXPECT_EQ(db.scalar("select ChargedBy from Hemodialysis..tbhemodialysisLogbook where ChargeSlip = ?", {slip}).toString(),
              "1002");
    // (The demo's own lines already use the first slip the counter gives.)
    const db::Recordset charge = db.query("select * from Hemodialysis..tbKidneyCharges where RefNum = ? and UserID = '1002'",
                                          {slip});
    ASSERT_EQ(charge.RecordCount(), 1);
    EXPECT_EQ(charge.text("RevenueID"), "HD");
    EXPECT_EQ(charge.text("ItemID"), "21003");
    EXPECT_DOUBLE_EQ(charge.number("Amount"), 160);
    EXPECT_EQ(charge.text("PatientType"), "O");   // the stay's type, not always "I"
    EXPECT_EQ(db.scalar("select sum(Quantity) from Inventory..tbInvStockCard where RefNum = ?", {slip}).toDouble(), 0)
        << "no stock movement";

    // Charged: listed among the printed ones, where Save and Print only prints.
    requests::frmPendingList again;
    again.show();
    again.chkView->setChecked(true);
    again.txtSearch->setText("DELOS");
    again.cmdSearch_Click();
    // Column 23 carries the slip number in this list, so the row found is the very line charged
    // above.
    const int printed = rowOf(again.grdPendingList, 23, slip);
    ASSERT_GT(printed, 0);
    again.grdPendingList->setRow(printed);
    // Emptied so that the title left from the first click cannot satisfy the check after the
    // second.
    viewer.clear();
    whenModal([&](QWidget* v) {
        viewer = v->windowTitle();
        v->close();
    });
    // No validateAs is arranged here: printing a charged line again goes through without a new
    // one.
    EXPECT_TRUE(again.cmdPending_Click());
    EXPECT_EQ(viewer, "Print ChargeSlip");
    // Still the single row of the first click; a repeated charge would make it 2.
    EXPECT_EQ(chargeRows(slip), 1);
}

// Tries three refusals on one loaded list. The closed bill comes last because it stays closed for
// the rest of the test, and earlier it could have changed which message the other two cases meet.
TEST_F(RequestChargingTest, PendingChargeRefusesWhatCannotBeChargedAndWritesNothing) {
    requests::frmPendingList w;
    w.show();
    w.txtSearch->setText("DELOS");
    w.cmdSearch_Click();
    ui::FlexGrid* g = w.grdPendingList;
    // Taken before the first attempt, so that one comparison at the end covers all three refusals.
    const int before = db.scalar("select count(*) from Hemodialysis..tbKidneyCharges").toInt();
    {
        // A user without the right to post charges.
        ui::MsgBoxScript boxes;
        g->setRow(rowOf(g, 5, "21003"));
        validateAs("1003", "clerk3");
        EXPECT_FALSE(w.cmdPending_Click());
        EXPECT_EQ(prompts(boxes), QStringList{"You don't have enough rights to perform this operation."});
    }
    {
        // A generic line has no amount.
        ui::MsgBoxScript boxes;
        g->setRow(rowOf(g, 5, "9001"));
        validateAs("1002", "nurse2");
        EXPECT_FALSE(w.cmdPending_Click());
        EXPECT_EQ(prompts(boxes), QStringList{"This request has no amount to charge."});
    }
    {
        ui::MsgBoxScript boxes;
        // The bill is closed after the list was loaded, so the refusal has to come from a check
        // made at the click, not from what the grid holds.
        db.exec("update Patient_Data..tbOutPatient set BillingDate = ? where IdNum = '240101B'", {kChargedAt});
        g->setRow(rowOf(g, 5, "21003"));
        validateAs("1002", "nurse2");
        EXPECT_FALSE(w.cmdPending_Click());
        EXPECT_EQ(prompts(boxes), QStringList{"Patient's bill has been closed.  Please verify with Billing section."});
    }
    EXPECT_EQ(db.scalar("select count(*) from Hemodialysis..tbKidneyCharges").toInt(), before);
    // Neither request may be left with a slip number, which would make a line count as charged
    // without a charge behind it.
    EXPECT_EQ(db.scalar("select count(*) from Hemodialysis..tbhemodialysisLogbook where RequestNum in ('HD21', 'HD24') "
                        "and ChargeSlip is not null").toInt(), 0);
    EXPECT_TRUE(w.isVisible());
}

// Goes from the search list to the cancellation window, then tries the same charge again by two
// routes: through the window and straight through the stored procedure.
TEST_F(RequestChargingTest, CancellationReversesTheChargeOnceForAValidatedUserWithTheRight) {
    requests::frmCancelList list;
    list.cmbSearch->setCurrentIndex(1);
    // Typed with blanks around it, in lower case and without the suffix, yet it must find C9001K.
    list.txtSearch->setText(" c9001 ");
    list.LoadCancelList();
    ASSERT_TRUE(list.cmdSelect->isEnabled());
    ASSERT_EQ(list.grdTable->Rows(), 2);
    EXPECT_EQ(list.grdTable->TextMatrix(1, 2), "C9001K");
    EXPECT_EQ(list.grdTable->TextMatrix(1, 5), "05/06/2024");
    list.cmdSelect_Click();
    // Valid says that a row was chosen; ResultCode then carries the choice to the cancellation
    // window.
    ASSERT_TRUE(list.Valid);

    requests::frmCancellation w(list.ResultCode);
    w.show();
    EXPECT_EQ(w.txtAdmNo->text(), "240101B");
    EXPECT_EQ(w.txtSname->text(), "DELOS REYES");
    EXPECT_EQ(w.txtRoomNo->text(), "OPD");
    EXPECT_EQ(w.txtAmount->text(), "700.00");
    EXPECT_TRUE(w.txtAmount->isReadOnly());
    {
        ui::MsgBoxScript boxes;
        // User 1002 may post charges, as the pending list tests show, but is refused here:
        // cancelling takes a right of its own. The third argument is the reason given.
        validateAs("1002", "nurse2", "Wrong item");
        EXPECT_FALSE(w.cmdSave_Click());
        EXPECT_EQ(prompts(boxes), QStringList{"You don't have enough rights to perform this operation."});
    }
    ui::MsgBoxScript boxes;
    validateAs("1001", "nurse1", "Wrong item");
    // The same window is saved again after the refusal, so being refused must leave it usable.
    ASSERT_TRUE(w.cmdSave_Click()) << prompts(boxes).join('|').toStdString();
    EXPECT_FALSE(w.isVisible());
    // The original row is kept and a reversing one added: 700 and -700 sum to 0. The count of 2 at
    // the end of the test confirms that both rows exist.
    EXPECT_EQ(db.scalar("select sum(Amount) from Hemodialysis..tbKidneyCharges where RefNum = 'C9001K'").toDouble(), 0);
    EXPECT_EQ(db.scalar("select count(*) from Hemodialysis..tbKidneyCharges where RefNum = 'C9001K' and Status = 'C'")
                  .toInt(), 1);

    // Reversed once: the request is gone from the list and cannot be loaded again.
    list.LoadCancelList();
    EXPECT_FALSE(list.cmdSelect->isEnabled());
    requests::frmCancellation second(list.ResultCode);
    EXPECT_FALSE(second.cmdSave->isEnabled());
    // Bypasses the windows: the procedure itself must reject a second -700 for the slip, so the
    // rule does not hang on a disabled button.
    EXPECT_THROW(db->call("STATION..spGlobal_SaveCharges",
                          {"O", "240101B", "00012345", "C9001K", "HD", "20001", "2", "-700", "", "1001", "OPD", "D", ""}),
                 db::Error);
    EXPECT_EQ(db.scalar("select count(*) from Hemodialysis..tbKidneyCharges where RefNum = 'C9001K'").toInt(), 2);
}

// A step that failed is told with the window's own words before the database's,
// unless the database's words tell what became of the step: the server out of
// reach (nothing was saved), or a commit whose answer was lost (it may or may not
// have reached the database), where a lead saying it was not done would contradict
// them. Each act's own write made to fail so, for each of them.
TEST_F(RequestChargingTest, AStepThatFailedIsToldWithoutContradictingTheDatabase) {
    // Built without a kind, this stands for an ordinary failure, the one case of the three where
    // the window's lead goes before the message.
    const db::Error refused(QStringLiteral("The value does not fit."));
    const db::Error unreachable(db::serverUnreachableMessage(), db::Error::Kind::Unreachable);
    const db::Error inDoubt(db::stepOutcomeUnknownMessage(), db::Error::Kind::OutcomeUnknown);
    // An act builds its windows afresh and runs once per error. That works because a failed run
    // leaves the request as it was, ready to be found by the next.
    const struct {
        const char* why;
        const char* procedure;   // the write made to fail
        QString lead;
        std::function<bool()> act;   // false: the step failed
    } kSteps[] = {
        {"a request cancelled", "Hemodialysis..spKidney_CancelRequest", QStringLiteral("The request was not cancelled: "),
         [] {
             requests::frmCancelList list;
             list.cmbSearch->setCurrentIndex(1);
             list.txtSearch->setText("C9001");
             list.LoadCancelList();
             list.cmdSelect_Click();
             requests::frmCancellation w(list.ResultCode);
             w.show();
             validateAs("1001", "nurse1", "Wrong item");
             return w.cmdSave_Click();
         }},
        {"a pending request charged", "Hemodialysis..Hemo_UpdateNurse", QStringLiteral("The request was not charged: "),
         [] {
             requests::frmPendingList w;
             w.show();
             w.txtSearch->setText("DELOS");
             w.cmdSearch_Click();
             w.grdPendingList->setRow(rowOf(w.grdPendingList, 5, "21003"));
             validateAs("1002", "nurse2");
             return w.cmdPending_Click();
         }},
    };
    for (const auto& step : kSteps) {
        SCOPED_TRACE(step.why);
        db::ProcedureRegistry& procedures = session::db().procedures();
        // Copied before the failing version is registered under the same name, so that the real
        // procedure can be put back afterwards.
        const db::Procedure real = *procedures.find(QLatin1String(step.procedure));
        const int params = procedures.paramCount(QLatin1String(step.procedure));
        for (const db::Error* e : {&refused, &unreachable, &inDoubt}) {
            SCOPED_TRACE(e->message().toStdString());
            // Replaces the procedure with one that ignores its arguments and throws. The next
            // error's version simply takes the place of this one.
            procedures.add(QLatin1String(step.procedure), [e](db::Connection&, const db::Args&) -> db::Recordset { throw *e; });
            ui::MsgBoxScript boxes;
            EXPECT_FALSE(step.act());
            ASSERT_FALSE(prompts(boxes).isEmpty());
            // The last prompt is the one compared. A refused cancellation must read "The request
            // was not cancelled: The value does not fit.", while the other two errors must appear
            // word for word with nothing in front.
            EXPECT_EQ(prompts(boxes).last(), e == &refused ? step.lead + e->message() : e->message());
        }
        // Put back with its parameter count once the three errors are done, so the next step runs
        // against the real procedure.
        procedures.add(QLatin1String(step.procedure), real, params);
    }
}

// Runs the menu's gate over combinations of right, stay and account, then over a closed bill. A
// null message in the table means that the request is allowed and nothing is said.
TEST_F(RequestChargingTest, MenuGatesTheRequestEntryOnTheStaysOwnAccount) {
    session::State& s = session::state();
    // Gives one admission different answers for medicines (0, refused) and supplies (1, allowed),
    // so the gate must read the flag that goes with the menu's revenue code.
    db.exec("update Patient_Data..tbPatient2 set Okeyph = 0, Okeycs = 1 where IdNum = '245001'");
    // A missing account row must be treated like a refusal, not like a pass.
    db.exec("delete from Patient_Data..tbPatient2 where IdNum = '245010'");
    const struct {
        const char* why; const char* revenue; const char* idNum; const char* employee; bool personalSwitch;
        const char* message;
    } kCases[] = {
        {"no right to request supplies", "CS", "240101B", "1003", false,
         "Sorry, you don't have access right to Request Supplies.."},
        {"an outpatient passes", "PH", "240101B", "1002", false, nullptr},
        {"an admission on cash basis for medicines", "PH", "245001", "1002", false,
         "The patient's account has been placed under cash basis by the Billing Officer. Please refer to Billing "
         "Department for further instructions."},
        {"the same admission may request supplies", "CS", "245001", "1002", false, nullptr},
        {"the switch lets the admission request medicines", "PH", "245001", "1002", true, nullptr},
        {"an admission without its account row", "PH", "245010", "1002", false,
         "The patient's account has been placed under cash basis by the Billing Officer. Please refer to Billing "
         "Department for further instructions."},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        s.SignedInEmployeeCode = c.employee;
        s.isAllowPostChargePersonalAccount = c.personalSwitch;
        // Keeps an admission's bill open, so that the closed bill message cannot get in the way of
        // the account check being tried.
        db.exec("update Patient_Data..tbPatient set BillingDate = null where IdNum = ?", {c.idNum});
        requests::frmPharmacyRequest menu(c.revenue, {"", c.idNum});
        ui::MsgBoxScript boxes;
        EXPECT_EQ(menu.requestAllowed(), c.message == nullptr);
        EXPECT_EQ(prompts(boxes), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
        // The case refused for want of a right is left out, so nothing is claimed about the
        // patient type there. For the others an IdNum ending in B gives "O", otherwise "I".
        if (QLatin1String(c.employee) != QLatin1String("1003")) {
            EXPECT_EQ(s.CurrentPatientType, QLatin1String(c.idNum).endsWith('B') ? "O" : "I");
        }
    }
    s.SignedInEmployeeCode = "1002";
    db.exec("update Patient_Data..tbOutPatient set BillingDate = ? where IdNum = '240101B'", {kChargedAt});
    requests::frmPharmacyRequest menu("PH", {"00012345", "240101B"});
    EXPECT_EQ(menu.lblPharmacy->text(), "Pharmacy Menu");
    ui::MsgBoxScript boxes;
    EXPECT_FALSE(menu.requestAllowed());
    EXPECT_EQ(prompts(boxes), QStringList{"The patient's account has already been closed . If you have charges to make, "
                                          "notify the Billing staff immediately for further instructions."});
}

TEST_F(RequestChargingTest, BothFormsRenderFromTheDemoUnit) {
    QTemporaryDir dir;
    // Renders whatever report OpenReport last made current, writes it as a PDF and reads its text
    // back. The file is overwritten by the second form, so the text must be fetched again after
    // opening it.
    auto pages = [&]() {
        const QString file = dir.filePath("form.pdf");
        session::state().CurrentReport->render()->writePdf(file);
        return reporttest::pdfPages(file).join('\n');
    };
    const QString reports = QStringLiteral(HEMO_REPORTS_DIR "/");
    ASSERT_TRUE(OpenReport(reports + "PHCSRequestForm.rpt",
                           {"240101B", "HD24", "PH", "MERIDIAN GENERAL HOSPITAL", "1200 Acacia Avenue"}));
    QString text = pages();
    EXPECT_TRUE(text.contains("PHARMACY REQUEST FORM")) << text.toStdString();
    EXPECT_TRUE(text.contains("ORAL REHYDRATION SALTS, SACHET")) << text.toStdString();
    EXPECT_TRUE(text.contains("Dr. Santos' order")) << text.toStdString();

    ASSERT_TRUE(OpenReport(reports + "Hemo_RequestForm.rpt", {"C9001K", "MERIDIAN GENERAL HOSPITAL", "1200 Acacia Avenue"}));
    text = pages();
    EXPECT_TRUE(text.contains("CHARGE SLIP")) << text.toStdString();
    EXPECT_TRUE(text.contains("HEPARIN SODIUM 5,000 IU/ML, 5 ML VIAL")) << text.toStdString();
}

// The supplies-only "CSR Menu": its two rights, its own moment of handing the
// patient over, and a returns button that does nothing.
TEST_F(RequestChargingTest, CsrMenuRequestsSuppliesOnlyWithItsTwoRights) {
    session::State& s = session::state();
    // Splits the rights of 1002, supplies and returns without medicines, so a menu that looked at
    // the medicine right would show up as a disabled button.
    db.exec("update HEMODIALYSIS..tbHemoUserSetting set isAllowReturnPostMedicineSupplies = 1, isPHRequest = 0 "
            "where EmpID = '1002'");
    const struct { const char* employee; bool request, returns; } kRights[] = {
        {"1002", true, true},    // supplies and returns, no medicines
        {"1003", false, false},  // neither: only Close
        {"9999", false, false},  // no rights row at all
    };
    for (const auto& r : kRights) {
        SCOPED_TRACE(r.employee);
        s.SignedInEmployeeCode = r.employee;
        // Built after the employee code is set, because the buttons are checked as the constructor
        // left them.
        requests::frmCSRRequest menu({"00012345", "240101B"});
        EXPECT_EQ(menu.objectName(), "frmCSRRequest");
        EXPECT_EQ(menu.lblPharmacy->text(), "CSR Menu");
        EXPECT_EQ(menu.cmdRequest[0]->text(), "Request Entry");
        EXPECT_EQ(menu.cmdRequest[1]->text(), "Post Returned Medicines");
        EXPECT_EQ(menu.cmdRequest[0]->isEnabled(), r.request);
        EXPECT_EQ(menu.cmdRequest[1]->isEnabled(), r.returns);
        EXPECT_TRUE(menu.cmdRequest[2]->isEnabled());
    }

    s.SignedInEmployeeCode = "1002";
    s.isAllowPostChargePersonalAccount = false;
    // Marker values: as long as they read "before", the menu has not handed its patient over.
    s.ChargeHospNum = "before";
    s.ChargeIdNum = "before";
    // One menu serves all three clicks below, so a bill closed or reopened in between must be
    // noticed at the click.
    requests::frmCSRRequest menu({"00012345", "240101B"});
    {
        // Returns: nothing opens and nothing is said, the patient is not handed over.
        ui::MsgBoxScript boxes;
        QStringList opened;
        // If a modal window did open, the click would block, and this timer would fire inside that
        // window's event loop, note its name and close it. When nothing opens, the click returns
        // and the timer is stopped before its 200 ms are up.
        QTimer closer;   // closes a window that should not have opened
        closer.setSingleShot(true);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (QWidget* m = QApplication::activeModalWidget()) {
                opened << m->objectName();
                m->close();
            }
        });
        closer.start(200);
        menu.cmdRequest_Click(1);
        closer.stop();
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_TRUE(prompts(boxes).isEmpty());
        EXPECT_EQ(s.ChargeIdNum, "before");
    }
    {
        // A closed bill refuses before the patient is handed over.
        db.exec("update Patient_Data..tbOutPatient set BillingDate = ? where IdNum = '240101B'", {kChargedAt});
        ui::MsgBoxScript boxes;
        menu.cmdRequest_Click(0);
        EXPECT_EQ(prompts(boxes), QStringList{"The patient's account has already been closed . If you have charges to "
                                              "make, notify the Billing staff immediately for further instructions."});
        EXPECT_EQ(s.ChargeIdNum, "before");
        EXPECT_EQ(s.ChargeHospNum, "before");
        // Reopened for the next block, which needs the same stay to pass.
        db.exec("update Patient_Data..tbOutPatient set BillingDate = null where IdNum = '240101B'");
    }
    {
        // An open bill: the supply request window opens for the menu's patient.
        ui::MsgBoxScript boxes;
        QString opened;
        whenModal([&](QWidget* w) { opened = w->objectName(); w->close(); });
        menu.cmdRequest_Click(0);
        EXPECT_TRUE(prompts(boxes).isEmpty());
        EXPECT_EQ(opened, "frmCSREntry");
        // The markers are now replaced by the menu's own patient, which shows that the handover
        // happens on the way to the entry window.
        EXPECT_EQ(s.ChargeIdNum, "240101B");
        EXPECT_EQ(s.ChargeHospNum, "00012345");
        EXPECT_EQ(s.CurrentPatientType, "O");
    }
}

// A request charged at an amount its quantity does not divide (3 needles for
// 100.00): the pending list charges it at that amount, its price the amount
// per unit (33.33), where a line priced from the catalogue at that price
// would be refused for 99.99.
TEST_F(RequestChargingTest, APendingRequestIsChargedAtItsAmountWhateverItsQuantity) {
    // 100.00 over 3 gives 33.33 a unit, and 3 times 33.33 is 99.99, a cent short of the amount
    // that must be charged.
    db.exec("update Hemodialysis..tbhemodialysisLogbook set Quantity = 3, Amount = 100 "
            "where RequestNum = 'HD21' and ItemID = '21003'");
    requests::frmPendingList w;
    w.show();
    w.txtSearch->setText("DELOS");
    w.cmdSearch_Click();
    ui::FlexGrid* g = w.grdPendingList;
    const int needle = rowOf(g, 5, "21003");
    ASSERT_GT(needle, 0);
    g->setRow(needle);
    ui::MsgBoxScript boxes;
    validateAs("1002", "nurse2");
    whenModal([](QWidget* v) { v->close(); });
    ASSERT_TRUE(w.cmdPending_Click()) << prompts(boxes).join('|').toStdString();
    // An empty list matters here: a complaint about the missing cent would appear as a prompt.
    EXPECT_EQ(prompts(boxes), QStringList{});
    const QString slip = db.scalar("select ChargeSlip from Hemodialysis..tbhemodialysisLogbook "
                                   "where RequestNum = 'HD21' and ItemID = '21003'").toString();
    ASSERT_FALSE(slip.isEmpty());
    const db::Recordset charge = db.query("select Quantity, Amount from Hemodialysis..tbKidneyCharges "
                                          "where RefNum = ? and UserID = '1002'",
                                          {slip});
    ASSERT_EQ(charge.RecordCount(), 1);
    EXPECT_EQ(charge.number("Quantity"), 3);
    // Compared as money, so the stored amount must come to exactly 10000 cents; 99.99 would be
    // 9999 and fail.
    EXPECT_EQ(text::Money::fromDouble(charge.number("Amount")), text::Money::fromCents(10000));
}
