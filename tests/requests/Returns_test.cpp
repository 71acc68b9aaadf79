#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>

#include "ReportOutput.h"

#include <gtest/gtest.h>

#include "hospitaldb/NumberSeries.h"
#include "platform/components/Brenmark_clsCodeSearch.h"
#include "platform/components/Menquist_clsIssuedMedicines.h"
#include "platform/components/Talvex_clsDrug.h"
#include "platform/db/Connection.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MsgBox.h"
#include "platform/reporting/PagedReport.h"
#include "platform/reporting/Report.h"
#include "reports/ReportHelpers.h"
#include "requests/frmListPosted.h"
#include "requests/frmPharmacyRequest.h"
#include "requests/frmPendingReturnedItems.h"
#include "requests/frmReturn.h"
#include "session/CommandStrings.h"
#include "session/Lookups.h"
#include "session/Session.h"
#include "session/SharedComponents.h"
#include "support/NumberDrawers.h"
#include "support/SessionDb.h"
#include "support/SignIn.h"
#include "support/WidgetDriver.h"
#include "HemoPaths.h"

using namespace testsupport;

namespace {

const QDateTime kNow(QDate(2024, 5, 7), QTime(10, 30));
constexpr auto kStay = "245001";
constexpr auto kRequests = "select count(*) from Inventory..tbPharmaCommunication";
constexpr auto kAdjustments = "select count(*) from Billing..tbBillAdjustInfo";
constexpr auto kCounter = "select CreditMemo from Inventory..tbInvSlipCounter";

// The demo unit with its admitted patient 245001: on slip K000201 heparin (3
// issued, 1 returned under memo 100001), iron sucrose (2 issued, 1 pending
// under 100002) and calcium carbonate (30 at 5.00); one more heparin vial on
// the workspace's slip RX-DEMO; supplies on K000202. The demo nurse 1001 is
// signed in; 1002 lacks the right to post returns.
struct ReturnsTest : ::testing::Test {
    SessionDb db;
    std::unique_ptr<ComponentOnTestDb> component;
    ui::MsgBoxScript boxes;

    ReturnsTest() {
        db.seedDemo();
        component = std::make_unique<ComponentOnTestDb>(db);
        session::state().UnitStationID = QStringLiteral("HD");
        session::state().ProgramTitle = QStringLiteral(" Visual Lumora - Hemodialysis");
    }
    void SetUp() override {
        ASSERT_TRUE(signInDemoNurse(kNow));
        session::useCurrentUserBillingDateReader();
    }
    db::Connection& c() { return *session::state().HemoConnection; }
    QVariant scalar(const QString& sql, const db::Params& p = {}) { return c().scalar(sql, p); }

    // The validation the send and the revoke ask for, answered by user, code and reason.
    static void validateAs(const QString& user, const QString& code, const QString& reason) {
        whenTransactionValidated(user, code, reason);
    }
};

struct ReturnWindow {
    frmReturn w;
    explicit ReturnWindow(bool supplies = false, const QString& stay = QString::fromLatin1(kStay)) {
        w.setIsCSRMode(supplies);
        w.setPatientID(stay);
        w.setReturnOrAdjustment(1);
        w.Form_Load();
        w.show();
    }
    QString at(int row, int col) const { return w.flexMSEntry->TextMatrix(row, col); }
    QLineEdit* box() const { return w.flexMSEntry->editor(); }
    void go(int row, int col) {
        w.flexMSEntry->setRow(row);
        w.flexMSEntry->setCol(col);
    }
    // A code typed into the line's Code cell and picked; a charge slip already on
    // the line limits the pick to that slip.
    void pick(int row, const QString& code, const QString& slip = {}) {
        if (!slip.isEmpty()) w.flexMSEntry->setTextMatrix(row, 0, slip);
        go(row, 1);
        box()->setText(code);
        w.Pick();
    }
    void quantity(int row, const QString& qty) {
        go(row, 4);
        box()->setText(qty);
        w.Commit();
    }
    ~ReturnWindow() {
        // Close without the unsaved-entry question.
        for (int r = 1; r <= 30; ++r) w.flexMSEntry->setTextMatrix(r, 4, QString());
    }
};

} // namespace

TEST_F(ReturnsTest, IssuedQuantitiesAreNetOfReturnsAndPendingRequests) {
    Talvex::clsDrug& drug = session::DrugComponent();
    EXPECT_EQ(drug.QuantityIssued(kStay, "20001"), 3) << "4 issued, 1 returned";
    EXPECT_EQ(drug.QuantityIssued(kStay, "20003"), 1) << "2 issued, 1 pending return";
    EXPECT_EQ(drug.QuantityIssued(kStay, "20002"), 0) << "never issued to this stay";
    EXPECT_EQ(drug.QuantityIssued(kStay, ""), 0);

    Menquist::clsIssuedMedicines& issued = session::IssuedMedicinesComponent();
    issued.DrugsORCSR = true;
    ASSERT_TRUE(issued.Resolve(kStay, "", "20003"));
    EXPECT_EQ(issued.ChargeSlip, "K000201");
    EXPECT_EQ(issued.IssuedQuantity, 1);
    EXPECT_FALSE(issued.Resolve(kStay, "K000202", "20003")) << "not on that slip";
    EXPECT_EQ(issued.ChargeSlip, "") << "a failed look-up leaves nothing of the last item";
    issued.DrugsORCSR = false;
    EXPECT_FALSE(issued.Resolve(kStay, "", "20003")) << "a medicine is not among the supplies";
}

TEST_F(ReturnsTest, CreditMemoDrawSkipsNumbersAlreadyUsedAndBelongsToTheSend) {
    Talvex::SlipCounters& counters = session::DrugComponent().ChargeSlip;
    EXPECT_EQ(counters.CurrentCreditMemo(), "100003");
    c().exec("update Inventory..tbInvStockCard set CreditMemoNum = '100003' where IdNum = '245001' and ItemID = '20005'");
    {
        db::Transaction tx(c());
        EXPECT_EQ(hospitaldb::drawNumber(c(), hospitaldb::series::creditMemo()), "100004") << "100003 is on a stock-card row";
    }
    EXPECT_EQ(scalar(kCounter).toLongLong(), 100002) << "a send that fails gives the numbers back";
}

TEST_F(ReturnsTest, WindowLoadsTheStayAndTheNextCreditMemo) {
    for (const bool supplies : {false, true}) {
        ReturnWindow r(supplies);
        const QString word = supplies ? "Supplies" : "Medicines";
        EXPECT_EQ(r.w.windowTitle(), "Post Returned " + word);
        EXPECT_EQ(r.w.cmdPosted->text(), "List of Posted " + word);
        EXPECT_EQ(r.w.lblPatInfo[9]->text(), " 245001");
        EXPECT_EQ(r.w.lblPatInfo[0]->text(), " 00012349");
        EXPECT_EQ(r.w.lblPatInfo[5]->text(), " 100003");
        EXPECT_EQ(r.w.lblPatInfo[1]->text(), " 3NS - 3RD FLOOR NURSE STATION");
        EXPECT_EQ(r.w.lblPatInfo[8]->text().size(), 2) << "one letter after the blank";
        EXPECT_TRUE(r.w.flexMSEntry->isEnabled());
        EXPECT_FALSE(r.w.cmdPrintSave->isEnabled());
    }
    ReturnWindow none(false, "999999");
    EXPECT_FALSE(none.w.flexMSEntry->isEnabled());
    EXPECT_EQ(none.w.lblPatInfo[9]->text(), "");
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(ReturnsTest, SuppliesMenuOpensTheReturnsOfTheWorkspacesStay) {
    requests::frmPharmacyRequest menu(QStringLiteral("CS"), {QStringLiteral("00012349"), QString::fromLatin1(kStay)});
    QString caption, stay;
    whenModal([&](QWidget* w) {
        caption = w->windowTitle();
        stay = find<QLabel>(w, "lblPatInfo(9)")->text();
        static_cast<QDialog*>(w)->reject();
    });
    menu.cmdRequest_Click(1);
    EXPECT_EQ(caption, "Post Returned Supplies");
    EXPECT_EQ(stay, " 245001");
}

TEST_F(ReturnsTest, PickAndQuantityFillTheLineAndItsAmount) {
    ReturnWindow r;
    r.pick(1, "20005");
    EXPECT_EQ(r.at(1, 0), "K000201");
    EXPECT_EQ(r.at(1, 3), "30");
    EXPECT_EQ(r.at(1, 10), "5.");
    EXPECT_EQ(r.at(1, 6), ".") << "no quantity yet";
    EXPECT_EQ(r.w.flexMSEntry->Col(), 4) << "the editor moves on to Qty. Returned";

    r.quantity(1, "31");
    EXPECT_EQ(prompts(boxes), QStringList{"Quantity returned is greater than quantity issued."});
    EXPECT_EQ(r.at(1, 4), "") << "nothing stored";
    r.quantity(1, "2.5");
    EXPECT_EQ(r.at(1, 4), "2.5");
    EXPECT_EQ(r.at(1, 6), "12.50");
    EXPECT_EQ(r.w.lblPatInfo[6]->text(), " 12.50");
    EXPECT_EQ(r.w.flexMSEntry->Row(), 2);
    EXPECT_TRUE(r.w.cmdPrintSave->isEnabled());
}

TEST_F(ReturnsTest, PicksThatAreRefused) {
    ReturnWindow r;
    Brenmark::clsCodeSearch::setPicker([](const QString&, const db::Recordset&) { return -1; });
    r.pick(1, "20001", "K000201");
    r.pick(2, "20001", "K000201");
    r.pick(3, "20003");   // one unit still held, one pending return under 100002
    r.pick(4, "20002");   // never issued: the list opens, nothing is chosen
    Brenmark::clsCodeSearch::setPicker({});
    EXPECT_EQ(prompts(boxes), (QStringList{"Drug code is already in line  1.",
                                           "Pending return request was detected for this item with the same chargeslip.",
                                           "That medicine was not posted to the patient."}));
    EXPECT_EQ(r.at(2, 2), "") << "the duplicate line is not filled";
    EXPECT_EQ(r.at(3, 1), "");
    EXPECT_EQ(r.at(4, 1), "") << "no code, no pick";
}

TEST_F(ReturnsTest, SendWritesEveryLineUnderOneCreditMemoInOneStep) {
    ReturnWindow r;
    r.pick(1, "20001", "K000201");
    r.quantity(1, "1");
    r.pick(2, "20005");
    r.quantity(2, "10");
    r.go(3, 1);
    ReturnWindow s(true);
    s.pick(1, "21003");
    s.quantity(1, "2");
    const int requests = scalar(kRequests).toInt(), adjustments = scalar(kAdjustments).toInt();

    const QString reason = QString::fromUtf8("O'Brien's 50% _unused_ Ñ ") + QString(10000, QChar(u'x'));
    validateAs("1001", "nurse1", reason);
    r.w.cmdPrintSave_Click();
    EXPECT_TRUE(prompts(boxes).isEmpty()) << prompts(boxes).join(u'|').toStdString();
    EXPECT_EQ(scalar(kRequests).toInt(), requests + 2);
    EXPECT_EQ(scalar(kAdjustments).toInt(), adjustments + 2);
    auto rows = c().query("select CreditMemo, ReturnType, ItemID, Quantity, Amount, UserID, Reason, RecordStatus "
                          "from Inventory..tbPharmaCommunication where CreditMemo = '100003' order by ItemID");
    ASSERT_EQ(rows.RecordCount(), 2);
    EXPECT_EQ(rows.text("ReturnType"), "PC");
    EXPECT_EQ(rows.number("Amount"), 350);
    EXPECT_EQ(rows.text("UserID"), "1001");
    EXPECT_EQ(rows.text("Reason"), reason.trimmed()) << "kept as typed";
    EXPECT_EQ(rows.text("RecordStatus"), "");
    EXPECT_EQ(scalar(kCounter).toLongLong(), 100003) << "one step for the send";
    EXPECT_EQ(r.w.lblPatInfo[5]->text(), " 100004") << "the next number after the commit";
    EXPECT_EQ(r.at(1, 1), "") << "the window is empty again";
    EXPECT_EQ(r.w.lblPatInfo[6]->text(), "");

    validateAs("1001", "nurse1", "SUPPLY NOT OPENED");
    s.w.cmdPrintSave_Click();
    EXPECT_EQ(scalar("select ReturnType from Inventory..tbPharmaCommunication where CreditMemo = '100004'").toString(),
              "CC");
}

TEST_F(ReturnsTest, RefusedSendsWriteNothingAndKeepTheLines) {
    const int requests = scalar(kRequests).toInt();
    ReturnWindow r;
    r.pick(1, "20001", "K000201");
    r.quantity(1, "1");
    r.pick(3, "20005");   // picked, no quantity

    // A line without its quantity: the question names it; Yes goes back to the grid.
    boxes.answer(ui::vbYes);
    validateAs("1001", "nurse1", "DOSE CHANGED");
    r.w.cmdPrintSave_Click();
    EXPECT_TRUE(prompts(boxes).contains(
        "Row  3 can't be saved. Please enter the quantity to be returned. Do you want to enter the quantity now?"));

    // Validation left with Esc, then No.
    whenModal([](QWidget* dialog) { pressKey(find<QLineEdit>(dialog, "txtUserID"), Qt::Key_Escape); });
    boxes.answer(ui::vbNo);
    r.w.cmdPrintSave_Click();
    EXPECT_TRUE(prompts(boxes).last().startsWith("Selected transaction(s) will not be saved. "));

    // A user without the right to post returns.
    validateAs("1002", "nurse2", "DOSE CHANGED");
    r.w.cmdPrintSave_Click();
    EXPECT_EQ(prompts(boxes).last(), "Sorry, you don't have access right for Post Charges.");

    EXPECT_EQ(scalar(kRequests).toInt(), requests);
    EXPECT_EQ(scalar(kCounter).toLongLong(), 100002);
    EXPECT_EQ(r.at(1, 4), "1") << "the lines stay";

    // The stay's bill is closed: the account warning only.
    c().exec("update Patient_Data..tbPatient set BillingDate = ? where IdNum = ?", {kNow, kStay});
    r.w.cmdPrintSave_Click();
    EXPECT_TRUE(prompts(boxes).last().startsWith("The patient's account has already been closed. "));
    EXPECT_EQ(scalar(kRequests).toInt(), requests);
}

TEST_F(ReturnsTest, FailedSendRollsBackEverythingAndKeepsTheLines) {
    const int requests = scalar(kRequests).toInt(), adjustments = scalar(kAdjustments).toInt();
    ReturnWindow r;
    r.pick(1, "20001", "K000201");
    r.quantity(1, "1");
    r.pick(2, "20005");
    r.quantity(2, "5");
    // The bill adjustment of the second line fails.
    int calls = 0;
    c().procedures().add("STATION..sp_Nurse_Append_tbBillAdjustInfo",
                         [&calls](db::Connection& conn, const db::Args& a) -> db::Recordset {
                             if (++calls == 2) throw db::Error(QStringLiteral("disk full"));
                             conn.exec("insert into Billing..tbBillAdjustInfo (IdNum, Refnum) values (?, ?)",
                                       {a.text(0), a.text(6)});
                             return {};
                         },
                         8);
    validateAs("1001", "nurse1", "DOSE CHANGED");
    r.w.cmdPrintSave_Click();
    EXPECT_EQ(prompts(boxes).last(), "disk full");
    EXPECT_EQ(scalar(kRequests).toInt(), requests);
    EXPECT_EQ(scalar(kAdjustments).toInt(), adjustments);
    EXPECT_EQ(scalar(kCounter).toLongLong(), 100002);
    EXPECT_EQ(r.w.lblPatInfo[5]->text(), " 100003");
    EXPECT_EQ(r.at(2, 4), "5");
    EXPECT_TRUE(r.w.cmdPrintSave->isEnabled()) << "the window stays usable";
}

TEST_F(ReturnsTest, RevokeOnlyWhilePendingAndKeepsWhoAndWhy) {
    frmPendingReturnedItems w;
    w.setIdNum(" 245 001 ");
    w.Form_Load();
    w.show();
    auto* grid = w.grdPending;
    ASSERT_EQ(grid->Rows(), 3);
    int pending = 0, posted = 0;
    for (int r = 1; r < 3; ++r) (grid->TextMatrix(r, 7) == "PENDING" ? pending : posted) = r;
    ASSERT_TRUE(pending && posted);

    grid->setRow(posted);
    w.cmdRevoke_Click();
    EXPECT_EQ(prompts(boxes).last(), "Sorry, you can't revoke this item. It's no longer pending.");

    // Posted meanwhile by the pharmacy: the list still says pending, the revoke is refused.
    grid->setRow(pending);
    c().exec("update Inventory..tbPharmaCommunication set RecordStatus = 'P', isPosted = 1 where CreditMemo = '100002'");
    validateAs("1001", "nurse1", "WRONG PATIENT");
    w.cmdRevoke_Click();
    EXPECT_EQ(prompts(boxes).last(), "Sorry, you can't revoke this item. It's no longer pending.");
    EXPECT_EQ(scalar("select isPosted from Inventory..tbPharmaCommunication where CreditMemo = '100002'").toInt(), 1);

    c().exec("update Inventory..tbPharmaCommunication set RecordStatus = '', isPosted = 0 where CreditMemo = '100002'");
    w.cmdRefresh_Click();
    for (int r = 1; r < 3; ++r)
        if (grid->TextMatrix(r, 7) == "PENDING") grid->setRow(r);
    validateAs("1001", "nurse1", "WRONG PATIENT");
    w.cmdRevoke_Click();
    EXPECT_TRUE(prompts(boxes).last().startsWith("You have successfully revoked "));
    auto row = c().query("select RecordStatus, RevokedBy, RevokeReason from Inventory..tbPharmaCommunication "
                         "where CreditMemo = '100002'");
    EXPECT_EQ(row.text("RecordStatus"), "R");
    EXPECT_EQ(row.text("RevokedBy"), "1001");
    EXPECT_EQ(row.text("RevokeReason"), "WRONG PATIENT");
    EXPECT_EQ(session::DrugComponent().QuantityIssued(kStay, "20003"), 2) << "revoked: no longer held back";
}

TEST_F(ReturnsTest, PostingACreditMemoBringsTheStockBack) {
    const double before = scalar("select OnHand from Inventory..tbinvent where ItemID = '20003' and LocationID = '20'").toDouble();
    auto rs = c().call("INVENTORY..Pharma_PostCreditMemo", {"100002", "PHARM1"});
    EXPECT_EQ(rs.number("Posted"), 1);
    EXPECT_EQ(scalar("select OnHand from Inventory..tbinvent where ItemID = '20003' and LocationID = '20'").toDouble(),
              before + 1);
    auto card = c().query("select Quantity, Amount, RefNum, Remarks from Inventory..tbInvStockCard "
                          "where CreditMemoNum = '100002'");
    ASSERT_EQ(card.RecordCount(), 1);
    EXPECT_EQ(card.number("Quantity"), -1);
    EXPECT_EQ(card.number("Amount"), -720);
    EXPECT_EQ(card.text("RefNum"), "K000201");
    EXPECT_EQ(card.text("Remarks"), "AMPULE RETURNED UNOPENED");
    EXPECT_EQ(scalar("select RecordStatus from Inventory..tbPharmaCommunication where CreditMemo = '100002'").toString(),
              "P");
    EXPECT_THROW(c().call("INVENTORY..Pharma_PostCreditMemo", {"100002", "PHARM1"}), db::Error)
        << "nothing pending any more";
    EXPECT_EQ(session::DrugComponent().QuantityIssued(kStay, "20003"), 1);
}

TEST_F(ReturnsTest, PostedListTotalsAndTheCreditMemoReprint) {
    frmListPosted w;
    w.setIsCSRMode(false);
    w.setIdNum(kStay);
    w.Form_Load();
    EXPECT_EQ(w.windowTitle(), "List of Posted Medicines");
    EXPECT_EQ(w.lblTotalPosted->text(), "2,640.00");
    EXPECT_EQ(w.lblTotalReturn->text(), "350.00");
    EXPECT_EQ(w.lblTotal->text(), "2,290.00");
    EXPECT_TRUE(w.cdmPrintPosted->isEnabled());
    int returned = 0;
    for (int r = 1; r < w.flexMSHList->Rows(); ++r)
        if (w.flexMSHList->TextMatrix(r, 5) == "Returned") returned = r;
    ASSERT_GT(returned, 0);
    EXPECT_EQ(w.flexMSHList->TextMatrix(returned, 1), "100001");
    w.flexMSHList->setRow(returned);
    w.flexMSHList_Click();
    EXPECT_TRUE(w.cmdPrint->isEnabled());
}

TEST_F(ReturnsTest, ConcurrentSendsNeverShareACreditMemo) {
    if (!TestDb::onPostgres()) GTEST_SKIP() << "PostgreSQL only (HEMO_TEST_PG)";
    const auto out = runDrawersTogether(QStringLiteral(HEMO_MEMO_DRAWER), db, 4, 10);
    QSet<QString> numbers;
    int drawn = 0;
    for (const QStringList& lines : out)
        for (const QString& n : lines) {
            numbers.insert(n);
            ++drawn;
        }
    EXPECT_EQ(drawn, 40);
    EXPECT_EQ(numbers.size(), 40);
}

namespace {

struct ReturnReportsTest : ::testing::Test {
    SessionDb db;
    QTemporaryDir dir;
    void SetUp() override {
        db->pinClock(kNow);
        db.seedDemo();
    }
    QString printed() {
        const QString file = dir.filePath("report.pdf");
        session::state().CurrentReport->render()->writePdf(file);
        return reporttest::pdfPages(file).join(QLatin1Char('\f'));
    }
};

} // namespace

TEST_F(ReturnReportsTest, CreditMemoSlipPrintsTheRebuiltLines) {
    session::AppendCreditMemo("1001", "100001", "HEPARIN SODIUM 5,000 IU/ML (O'Brien)", 1, 350, "K000201", 0, kStay);
    ASSERT_TRUE(OpenReport(QStringLiteral(HEMO_REPORTS_DIR "/CMSlip.rpt"),
                           {"SANTOS, JUAN", kStay, "301-A", "00012349", "1001", "1001", "1001", "100001", "00012349", "",
                            "VIAL NOT USED, DOSE CHANGED"}));
    const QString page = printed();
    EXPECT_TRUE(page.contains("CREDIT MEMO"));
    EXPECT_TRUE(page.contains("100001"));
    EXPECT_TRUE(page.contains("HEPARIN SODIUM 5,000 IU/ML (O'Brien)"));
    EXPECT_TRUE(page.contains("350.00"));
    EXPECT_TRUE(page.contains("VIAL NOT USED, DOSE CHANGED"));
}

// The adjustment slip takes the credit memo's values but the reason: an adjustment has none.
TEST_F(ReturnReportsTest, AdjustmentSlipPrintsTheRebuiltLinesWithoutAReason) {
    session::AppendCreditMemo("1001", "AJ0007", "HEPARIN SODIUM 5,000 IU/ML (O'Brien)", 2, -700, "K000201", 0, kStay);
    const QVariantList values{"SANTOS, JUAN", kStay, "301-A", "00012349", "1001", "1002", "1001", "AJ0007", "00012349", ""};
    ASSERT_TRUE(OpenReport(QStringLiteral(HEMO_REPORTS_DIR "/AdjustSlip_2.rpt"), values));
    const auto fields = session::state().CurrentReport->ParameterFields();
    EXPECT_EQ(int(fields.size()), int(values.size()));
    QString page = printed();
    EXPECT_TRUE(page.contains("ADJUSTMENT SLIP"));
    EXPECT_TRUE(page.contains("AJ0007"));
    EXPECT_TRUE(page.contains("SANTOS, JUAN"));
    EXPECT_TRUE(page.contains("HEPARIN SODIUM 5,000 IU/ML (O'Brien)"));
    EXPECT_TRUE(page.contains("-700.00"));
    EXPECT_TRUE(page.contains("Adjusted by: 1002"));
    EXPECT_FALSE(page.contains("Reason"));
    // Another user's print rows, or none: the slip says it has no lines.
    ASSERT_TRUE(OpenReport(QStringLiteral(HEMO_REPORTS_DIR "/AdjustSlip_2.rpt"),
                           {"SANTOS, JUAN", kStay, "301-A", "00012349", "1001", "1002", "1003", "AJ0007", "00012349", ""}));
    page = printed();
    EXPECT_TRUE(page.contains("No lines."));
    EXPECT_FALSE(page.contains("HEPARIN"));
}

TEST_F(ReturnReportsTest, PostedListAndDrugProfilePrintTheStaysMovements) {
    ASSERT_TRUE(OpenReport(QStringLiteral(HEMO_REPORTS_DIR "/PostedByIndividual.rpt"),
                           {kStay, 2640.0, 350.0, 0.0, 0.0, "00012349", "PH"}));
    QString page = printed();
    EXPECT_TRUE(page.contains("LIST OF POSTED MEDICINES"));
    EXPECT_TRUE(page.contains("K000201"));
    EXPECT_TRUE(page.contains("Returned"));
    EXPECT_TRUE(page.contains("2,290.00"));
    EXPECT_FALSE(page.contains("21003")) << "supplies are not on the medicines list";

    ASSERT_TRUE(OpenReport(QStringLiteral(HEMO_REPORTS_DIR "/DrugProfile.rpt"),
                           {kStay, "SANTOS, JUAN", "Dr. Luis Ramos", kStay, "301-A - PRIVATE", "00012349", "3NS"}));
    page = printed();
    EXPECT_TRUE(page.contains("DRUG PROFILE"));
    EXPECT_TRUE(page.contains("20001"));
    EXPECT_TRUE(page.contains("SANTOS, JUAN"));
}

// The credit memo's line names the drug once and keeps its whole description.
TEST_F(ReturnReportsTest, CreditMemoLineNamesTheDrugOnceAndWhole) {
    const struct { const char* why; const char* name; const char* description; const char* generic; const char* line; } kCases[] = {
        {"description holds both names", "HEPARIN SODIUM 5,000 IU/ML, 5 ML VIAL", "HEPARIN SODIUM 5,000 IU/ML, 5 ML VIAL",
         "HEPARIN SODIUM", "HEPARIN SODIUM 5,000 IU/ML, 5 ML VIAL"},
        {"brand apart", "HEPLOCK", "5,000 IU/ML, 5 ML VIAL", "HEPARIN SODIUM", "HEPARIN SODIUM 5,000 IU/ML, 5 ML VIAL (HEPLOCK)"},
        {"no generic", "DIALYZER", "HIGH FLUX 1.6 SQ M", "", "DIALYZER HIGH FLUX 1.6 SQ M"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(creditMemoDescription(c.name, c.description, c.generic), QString::fromLatin1(c.line));
    }
    const QString longLine = creditMemoDescription(
        "EPOETIN ALFA", "4,000 IU/0.4 ML PREFILLED SYRINGE FOR SUBCUTANEOUS OR INTRAVENOUS USE AFTER EACH SESSION",
        "RECOMBINANT HUMAN ERYTHROPOIETIN");
    ASSERT_GT(longLine.size(), 90);
    session::AppendCreditMemo("1001", "100001", longLine, 1, 1550, "K000201", 0, kStay);
    ASSERT_TRUE(OpenReport(QStringLiteral(HEMO_REPORTS_DIR "/CMSlip.rpt"),
                           {"SANTOS, JUAN", kStay, "301-A", "00012349", "1001", "1001", "1001", "100001", "00012349", "",
                            "NOT GIVEN"}));
    const QString page = reporttest::lines(printed()).join(QLatin1Char(' '));
    EXPECT_TRUE(page.contains("AFTER EACH SESSION (EPOETIN ALFA)")) << page.toStdString();
    EXPECT_EQ(page.count("RECOMBINANT HUMAN ERYTHROPOIETIN"), 1) << page.toStdString();
}
