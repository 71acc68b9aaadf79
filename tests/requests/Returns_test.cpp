#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "ReportOutput.h"

#include <gtest/gtest.h>

#include <tuple>

#include "charging/ChargePosting.h"
#include "hospitaldb/NumberSeries.h"
#include "hospitaldb/StayMoney.h"
#include "platform/components/Brenmark_clsCodeSearch.h"
#include "platform/components/Menquist_clsIssuedMedicines.h"
#include "platform/components/Talvex_clsDrug.h"
#include "platform/components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "platform/ui/FlexGrid.h"
#include "platform/text/Val.h"
#include "platform/ui/MsgBox.h"
#include "platform/reporting/PagedReport.h"
#include "platform/reporting/Report.h"
#include "reports/ReportHelpers.h"
#include "requests/frmListPosted.h"
#include "requests/frmPharmacyRequest.h"
#include "requests/frmPendingReturnedItems.h"
#include "requests/ReturnSend.h"
#include "requests/frmReturn.h"
#include "session/CommandStrings.h"
#include "session/Lookups.h"
#include "session/Session.h"
#include "session/SharedComponents.h"
#include "support/ModalAnswers.h"
#include "support/NumberDrawers.h"
#include "support/SessionDb.h"
#include "support/SignIn.h"
#include "support/WidgetDriver.h"
#include "HemoPaths.h"

using namespace testsupport;

namespace {

const QDateTime kReturnedAt(QDate(2024, 5, 7), QTime(10, 30));
constexpr auto kStay = "245001";
constexpr auto kRequests = "select count(*) from Inventory..tbPharmaCommunication";
constexpr auto kAdjustments = "select count(*) from Billing..tbBillAdjustInfo";
constexpr auto kMemoCounter = "select CreditMemo from Inventory..tbInvSlipCounter";

// The demo unit with its admitted patient 245001: on slip K000201 heparin (3
// issued, 1 returned under memo 100001), iron sucrose (2 issued, 1 pending
// under 100002) and calcium carbonate (30 at 5.00); one more heparin vial on
// the workspace's slip RX-DEMO; supplies on K000202. The demo nurse 1001 is
// signed in; 1002 lacks the right to post returns.
struct ReturnsUnit : ::testing::Test {
    SessionDb db;
    std::unique_ptr<ComponentOnTestDb> component;

    ReturnsUnit() {
        db.seedDemo();
        component = std::make_unique<ComponentOnTestDb>(db);
        session::state().UnitStationID = QStringLiteral("HD");
        session::state().ProgramTitle = QStringLiteral(" Visual Lumora - Hemodialysis");
    }
    void SetUp() override {
        ASSERT_TRUE(signInDemoNurse(kReturnedAt));
        session::useCurrentUserBillingDateReader();
    }
    db::Connection& c() { return *session::state().HemoConnection; }
    QVariant scalar(const QString& sql, const db::Params& p = {}) { return c().scalar(sql, p); }

    // The validation the send and the revoke ask for, answered by user, code and reason.
    static void validateAs(const QString& user, const QString& code, const QString& reason) {
        whenTransactionValidated(user, code, reason);
    }
};

// The unit with its message boxes scripted: each test reads what they said.
struct ReturnsTest : ReturnsUnit {
    ui::MsgBoxScript boxes;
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

// Every window a road expects has been answered.
bool answered(const ModalAnswers& road) { return QTest::qWaitFor([&road] { return road.done(); }, 20000); }

// Typed where the focus is, once the window has it back, then Enter.
void typeAtFocus(const QString& typed) {
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }, 5000));
    QWidget* focus = QApplication::focusWidget();
    if (auto* box = qobject_cast<QLineEdit*>(focus)) box->selectAll();
    QTest::keyClicks(focus, typed);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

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
    EXPECT_EQ(scalar(kMemoCounter).toLongLong(), 100002) << "a send that fails gives the numbers back";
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
    // The person and the doctor are those of the stay's own kind, an admission's or a visit's;
    // the number shown is the counter's of the window's mode.
    const struct {
        const char* stay;
        int mode;   // 1 returns (the credit memo), else adjustments
        const char *name, *doctor, *number, *age;
    } kStays[] = {
        {"245001", 1, " RAMOS, PEDRO GARCIA", " Dr. ROBERTO TAN", " 100003", " 73"},
        {"240101B", 2, " DELOS REYES, MARIO CRUZ", " Dr. MIGUEL SANTOS", " 500001", " 63"},
    };
    for (const auto& k : kStays) {
        SCOPED_TRACE(k.stay);
        frmReturn w;
        w.setPatientID(QString::fromLatin1(k.stay));
        w.setReturnOrAdjustment(k.mode);
        w.Form_Load();
        EXPECT_EQ(w.lblPatInfo[2]->text(), QString::fromLatin1(k.name));
        EXPECT_EQ(w.lblPatInfo[3]->text(), QString::fromLatin1(k.doctor));
        EXPECT_EQ(w.lblPatInfo[5]->text(), QString::fromLatin1(k.number));
        EXPECT_EQ(w.lblPatInfo[7]->text(), QString::fromLatin1(k.age));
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
        testsupport::modalAs<QDialog>(w)->reject();
    });
    menu.cmdRequest_Click(1);
    EXPECT_EQ(caption, "Post Returned Supplies");
    EXPECT_EQ(stay, " 245001");
}

// Heparin was issued on two slips: its code typed in full names two issues, so the
// list opens on the first of them, highlighted, and Enter there takes that one.
TEST_F(ReturnsTest, ACodeIssuedOnTwoSlipsOpensTheListOnItsFirstIssue) {
    ReturnWindow r;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&r.w));
    r.go(1, 1);
    QString slip, code;
    {
        ModalAnswers road;
        road.drive("List of Issued Medicines", [&](QWidget* list) {
            auto* codes = find<ui::FlexGrid>(list, "grdCodes");
            slip = codes->TextMatrix(codes->Row(), 0);
            code = codes->TextMatrix(codes->Row(), 1);
            QTest::keyClick(codes, Qt::Key_Return);
        });
        QTest::keyClicks(r.box(), "20001");
        QTest::keyClick(r.box(), Qt::Key_Return);
        ASSERT_TRUE(answered(road));
    }
    EXPECT_EQ(code, "20001");
    EXPECT_TRUE(slip == "K000201" || slip == "RX-DEMO") << slip.toStdString();
    EXPECT_EQ(r.at(1, 1), "20001");
    EXPECT_EQ(r.at(1, 0), slip);
    EXPECT_TRUE(boxes.shown().empty()) << "the code was issued: no \"not posted\" notice";
}

TEST_F(ReturnsTest, PickAndQuantityFillTheLineAndItsAmount) {
    ReturnWindow r;
    r.pick(1, "20005");
    EXPECT_EQ(r.at(1, 0), "K000201");
    EXPECT_EQ(r.at(1, 3), "30");
    EXPECT_EQ(r.at(1, 10), "5.");
    EXPECT_EQ(r.at(1, 6), ".") << "no quantity yet";
    EXPECT_EQ(r.w.flexMSEntry->Col(), 4) << "the editor moves on to Qty. Returned";

    EXPECT_EQ(r.at(1, 2), "CALCIUM CARBONATE 500 MG TABLET") << "a name its description repeats is shown once";
    r.quantity(1, "31");
    EXPECT_EQ(prompts(boxes).join('|').toStdString(),
              "Quantity returned is greater than quantity issued.\r\n"
              "CALCIUM CARBONATE 500 MG TABLET (20005): 30 issued, 31 returned.");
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
    EXPECT_EQ(r.at(2, 1), "") << "nor does the refused code stay on it";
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
    EXPECT_EQ(prompts(boxes), QStringList{"The returned items were sent under credit memo 100003."})
        << "the nurse is told the memo her lines went under";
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
    EXPECT_EQ(scalar(kMemoCounter).toLongLong(), 100003) << "one step for the send";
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
    boxes.answer(ui::AnswerYes);
    validateAs("1001", "nurse1", "DOSE CHANGED");
    r.w.cmdPrintSave_Click();
    EXPECT_TRUE(prompts(boxes).contains(
        "Row  3 can't be saved. Please enter the quantity to be returned. Do you want to enter the quantity now?"));

    // Validation left with Esc, then No.
    whenModal([](QWidget* dialog) { pressKey(find<QLineEdit>(dialog, "txtUserID"), Qt::Key_Escape); });
    boxes.answer(ui::AnswerNo);
    r.w.cmdPrintSave_Click();
    EXPECT_TRUE(prompts(boxes).last().startsWith("Selected transaction(s) will not be saved. "));

    // A user without the right to post returns; the reason typed is offered again at
    // the next try, in the box, ready to send.
    validateAs("1002", "nurse2", "DOSE CHANGED");
    r.w.cmdPrintSave_Click();
    EXPECT_EQ(prompts(boxes).last(), "Sorry, you don't have access right for Post Charges.");
    QString offered;
    whenModal([&offered](QWidget* dialog) {
        offered = find<QPlainTextEdit>(dialog, "txtRemarks")->toPlainText();
        pressKey(find<QLineEdit>(dialog, "txtUserID"), Qt::Key_Escape);
    });
    boxes.answer(ui::AnswerNo);
    r.w.cmdPrintSave_Click();
    EXPECT_EQ(offered, "DOSE CHANGED");

    EXPECT_EQ(scalar(kRequests).toInt(), requests);
    EXPECT_EQ(scalar(kMemoCounter).toLongLong(), 100002);
    EXPECT_EQ(r.at(1, 4), "1") << "the lines stay";

    // The stay's bill is closed: the account warning only.
    c().exec("update Patient_Data..tbPatient set BillingDate = ? where IdNum = ?", {kReturnedAt, kStay});
    r.w.cmdPrintSave_Click();
    EXPECT_TRUE(prompts(boxes).last().startsWith("The patient's account has already been closed. "));
    EXPECT_EQ(scalar(kRequests).toInt(), requests);
}

// The account's check before the validation reads the stay's admission once (no
// second look for its billing date), and answers for that stay: a closed bill is
// told, an open one lets the send go on without a word.
TEST_F(ReturnsTest, AccountCheckReadsTheStayOnce) {
    session::State& s = session::state();
    db::Connection& user = *s.CurrentUser->SQLConnection();
    quint64 before = user.statementsRun();
    s.CurrentUser->lumoraclasses().clsPatientSearch.ValidateAdmission(QString::fromLatin1(kStay));
    const quint64 oneRead = user.statementsRun() - before;
    const struct {
        const char* why;
        QVariant billed;
    } kBills[] = {{"open", QVariant()}, {"closed", kReturnedAt}};
    for (const auto& k : kBills) {
        SCOPED_TRACE(k.why);
        c().exec("update Patient_Data..tbPatient set BillingDate = ? where IdNum = ?", {k.billed, kStay});
        // The search held another stay last.
        s.CurrentUser->lumoraclasses().clsPatientSearch.ValidateAdmission(QStringLiteral("240101B"));
        const qsizetype told = boxes.shown().size();
        before = user.statementsRun();
        EXPECT_EQ(session::IsAccountClosedFor(QString::fromLatin1(kStay)), !k.billed.isNull());
        EXPECT_EQ(user.statementsRun() - before, oneRead);
        EXPECT_EQ(qsizetype(boxes.shown().size()) - told, k.billed.isNull() ? 0 : 1);
    }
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
    EXPECT_EQ(scalar(kMemoCounter).toLongLong(), 100002);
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
    const auto out = runDrawersTogether(HEMO_MEMO_DRAWER, db, 4, 10);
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

constexpr auto kCalcium = "CALCIUM CARBONATE 500 MG TABLET (20005)";

// What a return may change, as one text: the requests, the bill adjustments,
// the credit-memo counter and the stock.
QString returnsSnapshot(db::Connection& c) {
    const char* const kRead[] = {
        "select count(*) || '/' || coalesce(sum(Quantity), 0) from Inventory..tbPharmaCommunication",
        "select count(*) || '/' || coalesce(sum(Amount), 0) from Billing..tbBillAdjustInfo",
        "select CreditMemo from Inventory..tbInvSlipCounter",
        "select count(*) || '/' || coalesce(sum(Quantity), 0) from Inventory..tbInvStockCard",
        "select sum(OnHand) from Inventory..tbinvent",
    };
    QStringList values;
    for (const char* sql : kRead) values << c.scalar(sql).toString();
    return values.join(u' ');
}

requests::ReturnSend sendOf(QList<requests::ReturnLine> lines, bool supplies = false) {
    requests::ReturnSend r;
    r.hospNum = "00012349", r.idNum = kStay, r.user = "1001", r.station = "HD", r.reason = "NOT GIVEN";
    r.supplies = supplies, r.lines = std::move(lines);
    return r;
}

QString refusalOf(db::Connection& c, const requests::ReturnSend& send) {
    try {
        requests::SendReturns(c, send);
    } catch (const db::Error& e) {
        return e.message();
    }
    return {};
}

} // namespace

// The save refuses by itself what the stay does not hold, whoever calls it:
// each refusal names the item, writes nothing and draws no number.
TEST_F(ReturnsTest, SendRefusesReturnsTheStayDoesNotHold) {
    const QString more = QStringLiteral("The return was not saved: %1 can still be returned of %2 on charge slip %3 "
                                        "(%4 issued, less what is cancelled, returned or pending); %5 is more.");
    const struct { const char* why; QList<requests::ReturnLine> lines; bool supplies; QString refusal; } kCases[] = {
        {"more than was issued", {{"K000201", "20005", "30", "50", "250"}}, false, more.arg("30", kCalcium, "K000201", "30", "50")},
        {"two lines that together are more", {{"K000201", "20005", "30", "20", "100"}, {"K000201", "20005", "30", "11", "55"}},
         false, more.arg("10", kCalcium, "K000201", "30", "11")},
        {"more than is left after a return", {{"K000201", "20001", "3", "3", "1050"}}, false,
         more.arg("2", "HEPARIN SODIUM 5,000 IU/ML, 5 ML VIAL (20001)", "K000201", "3", "3")},
        {"more than is left besides a pending return", {{"K000201", "20003", "2", "2", "1440"}}, false,
         more.arg("1", "IRON SUCROSE 100 MG/5 ML AMPULE (20003)", "K000201", "2", "2")},
        {"a negative quantity", {{"K000201", "20005", "30", "-5", "-25"}}, false,
         QStringLiteral("The return was not saved: the quantity returned of %1 must be at least 1.").arg(kCalcium)},
        {"less than one", {{"K000201", "20005", "30", "0.5", "2.50"}}, false,
         QStringLiteral("The return was not saved: the quantity returned of %1 must be at least 1.").arg(kCalcium)},
        {"no number", {{"K000201", "20005", "30", "ten", "0"}}, false,
         QStringLiteral("The return was not saved: the quantity returned \"ten\" of %1 on charge slip K000201 is not a "
                        "number.").arg(kCalcium)},
        {"a thousands separator, read up to it", {{"K000201", "20005", "30", "1,0", "5"}}, false,
         QStringLiteral("The return was not saved: the quantity returned \"1,0\" of %1 on charge slip K000201 is not a "
                        "number.").arg(kCalcium)},
        {"more decimal places than a quantity keeps", {{"K000201", "20005", "30", "1.005", "5"}}, false,
         QStringLiteral("The return was not saved: the quantity returned \"1.005\" of %1 on charge slip K000201 has more "
                        "decimal places than the 2 a quantity keeps.").arg(kCalcium)},
        {"a slip the stay never had", {{"K999999", "20005", "30", "1", "5"}}, false,
         QStringLiteral("The return was not saved: %1 was not issued to this stay on charge slip K999999.").arg(kCalcium)},
        {"an item not on that slip", {{"K000202", "20005", "30", "1", "5"}}, false,
         QStringLiteral("The return was not saved: %1 was not issued to this stay on charge slip K000202.").arg(kCalcium)},
        {"a supply sent as a medicine", {{"K000202", "21003", "4", "1", "80"}}, false,
         "The return was not saved: AV FISTULA NEEDLE 16G (21003) was not issued to this stay on charge slip K000202."},
        {"a line without its slip", {{"", "20005", "30", "1", "5"}}, false,
         QStringLiteral("The return was not saved: the line of %1 has no charge slip.").arg(kCalcium)},
    };
    const QString before = returnsSnapshot(c());
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.why);
        EXPECT_EQ(refusalOf(c(), sendOf(k.lines, k.supplies)), k.refusal);
        EXPECT_EQ(returnsSnapshot(c()), before);
        EXPECT_EQ(c().transactionDepth(), 0);
    }
    // A reason no engine keeps whole is refused by name, a lone half of a character as a NUL.
    const struct { const char* why; QString reason, held; } kReasons[] = {
        {"a NUL", QStringLiteral("NOT\u0000USED"), QStringLiteral("a NUL character")},
        {"a lone surrogate", QStringLiteral("NOT ") + QChar(0xD83D) + QStringLiteral(" USED"),
         QStringLiteral("half of a character (a lone surrogate)")},
        {"a lone low surrogate at the end", QStringLiteral("NOT USED") + QChar(0xDE00),
         QStringLiteral("half of a character (a lone surrogate)")},
    };
    for (const auto& k : kReasons) {
        SCOPED_TRACE(k.why);
        requests::ReturnSend send = sendOf({{"K000201", "20005", "30", "1", "5"}});
        send.reason = k.reason;
        EXPECT_EQ(refusalOf(c(), send), "The return was not saved: the reason holds " + k.held +
                                            ", which cannot be saved. Remove it (type the reason again) and try again.");
        EXPECT_EQ(returnsSnapshot(c()), before);
    }

    // All 30 once; the same 30 again is refused, as is the one the other workstation would add.
    EXPECT_EQ(refusalOf(c(), sendOf({{"K000201", "20005", "30", "30", "150"}})), "");
    const QString afterOne = returnsSnapshot(c());
    EXPECT_EQ(refusalOf(c(), sendOf({{"K000201", "20005", "30", "30", "150"}})), more.arg("0", kCalcium, "K000201", "30", "30"));
    EXPECT_EQ(returnsSnapshot(c()), afterOne);
    // The save credits what the units were charged, not what its caller says.
    EXPECT_EQ(scalar("select Amount from Inventory..tbPharmaCommunication where CreditMemo = '100003'").toDouble(), 150);
    EXPECT_EQ(scalar("select Amount from Billing..tbBillAdjustInfo where Refnum = '100003'").toDouble(), 150);
    // A whole pair of halves is a character like any other: kept as given.
    c().exec("update Inventory..tbPharmaCommunication set RecordStatus = 'R' where CreditMemo = '100003'");
    requests::ReturnSend pair = sendOf({{"K000201", "20005", "30", "1", "5"}});
    pair.reason = QStringLiteral("NOT USED \U0001F600");
    EXPECT_EQ(refusalOf(c(), pair), "");
    EXPECT_EQ(scalar("select Reason from Inventory..tbPharmaCommunication where CreditMemo = '100004'").toString(),
              pair.reason);
}

// Two lines of one slip and item, from a caller other than the window (which
// refuses the second pick): the send takes them as one line, one request and
// one bill adjustment for what the two return together.
TEST_F(ReturnsTest, TwoLinesOfOneSlipAndItemAreSentAsOne) {
    const int requests = scalar(kRequests).toInt(), adjustments = scalar(kAdjustments).toInt();
    const QString memo =
        requests::SendReturns(c(), sendOf({{"K000201", "20005", "30", "3", "15"}, {"K000201", " 20005", "30", "3", "15"}}));
    EXPECT_EQ(scalar(kRequests).toInt(), requests + 1);
    EXPECT_EQ(scalar(kAdjustments).toInt(), adjustments + 1);
    const auto request = c().query("select ItemID, Quantity, Amount from Inventory..tbPharmaCommunication where CreditMemo = ?",
                                   {memo});
    EXPECT_EQ(request.text("ItemID"), "20005");
    EXPECT_EQ(request.number("Quantity"), 6);
    EXPECT_EQ(request.number("Amount"), 30);
    EXPECT_EQ(scalar("select Amount from Billing..tbBillAdjustInfo where Refnum = ?", {memo}).toDouble(), 30);
    EXPECT_EQ(session::DrugComponent().QuantityIssued(kStay, "20005"), 24) << "six held back, once";
}

// On a server a network away, a send waits for the server a handful of times
// however many lines it has: the stay's facts and every line's holding are read
// together after the lock, its writes go with the commit. (Here the clock is
// pinned; the server's is asked once for each request and adjustment. The
// embedded database waits for every statement.)
TEST_F(ReturnsTest, ASendWaitsForTheServerAHandfulOfTimes) {
    if (!TestDb::onPostgres()) GTEST_SKIP() << "counted on PostgreSQL";
    // The first send of the connection learns the columns it writes; the counted sends know them.
    requests::SendReturns(c(), sendOf({{"K000201", "20005", "30", "1", "5"}}));
    const struct { const char* what; QList<requests::ReturnLine> lines; } kSends[] = {
        {"one line", {{"K000201", "20005", "30", "1", "5"}}},
        {"three lines of two items", {{"K000201", "20005", "30", "1", "5"}, {"K000201", "20001", "3", "1", "350"},
                                      {"K000201", "20005", "30", "2", "10"}}},
    };
    for (const auto& k : kSends) {
        SCOPED_TRACE(k.what);
        const quint64 before = c().roundTrips();
        requests::SendReturns(c(), sendOf(k.lines));
        // The read after the lock, the memo's number and its check, the commit.
        EXPECT_LE(c().roundTrips() - before, 4u);
    }
}

// A pending return on a stay whose bill Billing closed stays as billed: the
// window says the account is closed before it asks for a user, and the revoke
// itself, whoever calls it, refuses naming the item and memo. Nothing is written.
TEST_F(ReturnsUnit, ARevokeOnABilledStayIsRefusedAndWritesNothing) {
    c().exec("update Patient_Data..tbPatient set BillingDate = ? where IdNum = ?", {kReturnedAt, kStay});
    const auto unchanged = [this] {
        return scalar("select count(*) || '/' || coalesce(sum(Amount), 0) from Billing..tbBillAdjustInfo").toString() + " " +
               scalar("select coalesce(RecordStatus, '') from Inventory..tbPharmaCommunication where CreditMemo = '100002'")
                   .toString();
    };
    const QString before = unchanged();
    {
        frmPendingReturnedItems w;
        w.setIdNum(kStay);
        w.Form_Load();
        w.show();
        for (int r = 1; r < w.grdPending->Rows(); ++r)
            if (w.grdPending->TextMatrix(r, 7) == "PENDING") w.grdPending->setRow(r);
        ModalAnswers road;
        road.click("The patient's account has already been closed. ", "OK");
        click(w.cmdRevoke);
        ASSERT_TRUE(QTest::qWaitFor([&road] { return road.done(); }, 20000));
    }
    EXPECT_EQ(unchanged(), before);
    try {
        c().call("STATION..sp_Nurse_RevokeReturnRequest", {kStay, "K000201", "20003", "100002", "1001", "WRONG PATIENT"});
        ADD_FAILURE() << "revoked on a closed bill";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), "The return of IRON SUCROSE 100 MG/5 ML AMPULE (20003) on charge slip K000201 (credit memo "
                               "100002) was not revoked. Patient's bill has been closed.  Please verify with Billing "
                               "section.");
    }
    EXPECT_EQ(unchanged(), before);
}

// A return sent before Billing closed the stay, posted by the pharmacy after:
// the closed bill's statement does not change. The posting refuses naming the
// memo, the stay and the billing date, writes nothing, and the memo stays
// pending; once Billing opens the bill again it posts.
TEST_F(ReturnsUnit, APostingOnABilledStayIsRefusedAndTheStatementStays) {
    c().exec("update Patient_Data..tbPatient set BillingDate = ? where IdNum = ?", {kReturnedAt, kStay});
    const auto statement = [this] {
        return scalar("select coalesce(sum(Amount), 0) from Hemodialysis..vwKidneyChargeLines where IdNum = ?", {kStay})
            .toDouble();
    };
    const auto memo = [this] {
        return scalar("select count(*) from Inventory..tbInvStockCard").toString() + " " +
               scalar("select OnHand from Inventory..tbinvent where ItemID = '20003' and LocationID = '20'").toString() +
               " " +
               scalar("select coalesce(RecordStatus, '') from Inventory..tbPharmaCommunication where CreditMemo = '100002'")
                   .toString();
    };
    const double billed = statement();
    const QString before = memo();
    try {
        c().call("INVENTORY..Pharma_PostCreditMemo", {"100002", "PHARM1"});
        ADD_FAILURE() << "posted on a closed bill";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), "Credit memo 100002 was not posted: Billing closed the bill of stay 245001 on 05/07/2024, "
                               "and a closed bill's statement does not change; the memo stays pending. Patient's bill "
                               "has been closed.  Please verify with Billing section.");
    }
    EXPECT_EQ(statement(), billed);
    EXPECT_EQ(memo(), before);
    EXPECT_TRUE(before.endsWith(QLatin1Char(' '))) << "pending";

    c().exec("update Patient_Data..tbPatient set BillingDate = null where IdNum = ?", {kStay});
    EXPECT_EQ(c().call("INVENTORY..Pharma_PostCreditMemo", {"100002", "PHARM1"}).number("Posted"), 1);
    EXPECT_EQ(statement(), billed - 720);
}

// The window checks a quantity only when it is committed (scrolling stores it
// unchecked): the send then shows the save's refusal, keeps the lines and the
// number, and stays usable.
TEST_F(ReturnsTest, WindowShowsTheSavesRefusalOfAQuantityStoredUnchecked) {
    const QString before = returnsSnapshot(c());
    ReturnWindow r;
    r.pick(1, "20005");
    r.w.flexMSEntry->setTextMatrix(1, 4, "50");   // what a scroll leaves in the cell
    r.w.flexMSEntry->setTextMatrix(1, 6, "250.00");
    r.go(2, 1);
    ASSERT_TRUE(r.w.cmdPrintSave->isEnabled());
    validateAs("1001", "nurse1", "NOT GIVEN");
    r.w.cmdPrintSave_Click();
    EXPECT_EQ(prompts(boxes).last(),
              QStringLiteral("The return was not saved: 30 can still be returned of %1 on charge slip K000201 (30 issued, "
                             "less what is cancelled, returned or pending); 50 is more.").arg(kCalcium));
    EXPECT_EQ(returnsSnapshot(c()), before);
    EXPECT_EQ(r.at(1, 4), "50") << "the line stays for the nurse to correct";
    EXPECT_EQ(r.w.lblPatInfo[5]->text(), " 100003");
    EXPECT_TRUE(r.w.cmdPrintSave->isEnabled());
}

// A refused quantity is offered again selected, so that the correction typed
// replaces it rather than joining it (3 typed after 50 is 3, not 503): the window's
// own refusal on Enter, and the send's refusal, which brings the editor to the line.
TEST_F(ReturnsTest, ARefusedQuantityIsSelectedSoTheCorrectionReplacesIt) {
    ReturnWindow r;
    QApplication::setActiveWindow(&r.w);
    r.pick(1, "20005");
    r.go(1, 4);
    QTest::keyClicks(r.box(), "99");
    QTest::keyClick(r.box(), Qt::Key_Return);
    EXPECT_TRUE(prompts(boxes).last().startsWith("Quantity returned is greater than quantity issued."));
    EXPECT_EQ(r.box()->selectedText(), "99");
    QTest::keyClicks(r.box(), "3");
    EXPECT_EQ(r.box()->text(), "3");

    r.w.flexMSEntry->setTextMatrix(1, 4, "50");   // what a scroll leaves in the cell, unchecked
    r.w.flexMSEntry->setTextMatrix(1, 6, "250.00");
    r.go(2, 1);
    validateAs("1001", "nurse1", "NOT GIVEN");
    r.w.cmdPrintSave_Click();
    EXPECT_TRUE(prompts(boxes).last().contains("can still be returned"));
    ASSERT_EQ(r.w.flexMSEntry->Row(), 1);
    ASSERT_EQ(r.w.flexMSEntry->Col(), 4);
    EXPECT_TRUE(r.box()->isVisible());
    EXPECT_EQ(r.box()->selectedText(), "50");
    QTest::keyClicks(r.box(), "3");
    QTest::keyClick(r.box(), Qt::Key_Return);
    EXPECT_EQ(r.at(1, 4), "3");
}

// A sent return forgets the reason typed for it: the next send's validation
// starts with an empty reason (a refused one offers it again, above).
TEST_F(ReturnsTest, ASentReturnForgetsItsReason) {
    ReturnWindow r;
    r.pick(1, "20001", "K000201");
    r.quantity(1, "1");
    validateAs("1001", "nurse1", "DOSE CHANGED");
    r.w.cmdPrintSave_Click();
    ASSERT_EQ(prompts(boxes).last(), "The returned items were sent under credit memo 100003.");

    r.pick(1, "20005");
    r.quantity(1, "1");
    QString offered = QStringLiteral("(no validation)");
    whenModal([&offered](QWidget* dialog) {
        offered = find<QPlainTextEdit>(dialog, "txtRemarks")->toPlainText();
        pressKey(find<QLineEdit>(dialog, "txtUserID"), Qt::Key_Escape);
    });
    boxes.answer(ui::AnswerNo);
    r.w.cmdPrintSave_Click();
    EXPECT_EQ(offered, "");
}

// Two workstations send the return of the same 30 units at once: one is
// accepted, the other refused, and after the pharmacy posts the accepted
// memo the stock and the bill have moved by exactly those 30 units.
TEST_F(ReturnsTest, TwoWorkstationsReturningTheSameUnitsAtOnceOneIsRefused) {
    const double onHand =
        scalar("select OnHand from Inventory..tbinvent where ItemID = '20005' and LocationID = '20'").toDouble();
    const auto out = runDrawersTogether(HEMO_MEMO_DRAWER, db, 2, 1, {QStringLiteral("return")});
    QStringList memos, refusals;
    for (const QStringList& lines : out)
        for (const QString& line : lines) (line.startsWith("refused: ") ? refusals : memos) << line;
    ASSERT_EQ(memos.size(), 1) << memos.join(u'|').toStdString() << refusals.join(u'|').toStdString();
    ASSERT_EQ(refusals.size(), 1);
    EXPECT_TRUE(refusals[0].contains("0 can still be returned of " + QString::fromLatin1(kCalcium)))
        << refusals[0].toStdString();

    c().call("INVENTORY..Pharma_PostCreditMemo", {memos[0], "PHARM1"});
    EXPECT_EQ(scalar("select OnHand from Inventory..tbinvent where ItemID = '20005' and LocationID = '20'").toDouble(),
              onHand + 30);
    EXPECT_EQ(scalar("select sum(Amount) from Billing..tbBillAdjustInfo where ItemID = '20005'").toDouble(), 150);
    EXPECT_EQ(scalar("select sum(Quantity) from Inventory..tbInvStockCard where IdNum = ? and ItemID = '20005'",
                     {kStay}).toDouble(), 0) << "all 30 back, none more";
    EXPECT_EQ(session::DrugComponent().QuantityIssued(kStay, "20005"), 0);
}

// The pharmacy never posts more back than the stay holds, even for requests
// written before the save checked them.
TEST_F(ReturnsTest, PostingRefusesAMemoAboveWhatTheStayHolds) {
    c().exec("insert into Inventory..tbPharmaCommunication (IDNum, HospNum, ChargeSlip, ItemID, CreditMemo, ReturnType, "
             "QtyIssued, Quantity, Amount, RequestDate, UserID, StationID, RecordStatus, isPosted) values "
             "(?, '00012349', 'K000201', '20005', '100050', 'PC', 30, 50, 250, ?, '1001', 'HD', '', 0)",
             {kStay, kReturnedAt});
    const QString before = returnsSnapshot(c());
    try {
        c().call("INVENTORY..Pharma_PostCreditMemo", {"100050", "PHARM1"});
        ADD_FAILURE() << "posted 50 of 30";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), "Credit memo 100050 returns 50 of item 20005 on charge slip K000201, but the stay holds "
                               "only 30 of it; nothing was posted.");
    }
    EXPECT_EQ(returnsSnapshot(c()), before);
}

// An item issued inside a package goes back to stock through the window, but
// it credits nothing: its request and its memo line read 0.00 and say it was a
// package item, no bill adjustment is written (by the send or the posting), and
// the stay's statement stays as it was.
// The same item charged on its own and issued inside a package on one slip: a
// returned unit is worth what the item was charged, not an average with the
// package's unit billed in the package.
TEST_F(ReturnsTest, AUnitIsWorthItsOwnChargeWhenThePackageHoldsTheSameItem) {
    const auto unitAmount = [&] {
        return c().call("INVENTORY..Pharma_GetReturnable", {"K000201", "20005", kStay}).number("UnitAmount");
    };
    const double charged = unitAmount();
    ASSERT_GT(charged, 0);
    c().exec("insert into Inventory..tbInvStockCard (HospNum, IdNum, ItemID, TransDate, RefNum, Quantity, QtyIssued, "
             "Amount, UserID, Dosage, LocationID, RoomID, InventoryType, StockCardRevenueID, PatientType, PackageID, "
             "InPackage) values ('00012349', ?, '20005', ?, 'K000201', 10, 10, 10, '1001', 'PRN', '20', '301-A', 'PH', "
             "'PH', 'I', 'PK01', 1)",
             {kStay, kReturnedAt.addDays(-1)});
    EXPECT_DOUBLE_EQ(unitAmount(), charged);
}

TEST_F(ReturnsTest, APackagesItemGoesBackToStockAndCreditsNothing) {
    // Two needles of the dialysis package, issued under the package's slip with no charge line of their own,
    // marked as billed in it.
    c().exec("insert into Inventory..tbInvStockCard (HospNum, IdNum, ItemID, TransDate, RefNum, Quantity, QtyIssued, "
             "Amount, UserID, Dosage, LocationID, RoomID, InventoryType, StockCardRevenueID, PatientType, PackageID, "
             "InPackage) values ('00012349', ?, '21003', ?, 'K000203', 2, 2, 160, '1001', 'PRN', '21', '301-A', 'CS', "
             "'CS', 'I', 'PK01', 1)",
             {kStay, kReturnedAt.addDays(-1)});
    const auto stayNet = [&] {
        return scalar("select coalesce(sum(Amount), 0) from Hemodialysis..vwKidneyChargeLines where IdNum = ?", {kStay})
            .toDouble();
    };
    const double net = stayNet();
    const double onHand =
        scalar("select OnHand from Inventory..tbinvent where ItemID = '21003' and LocationID = '21'").toDouble();
    const int adjustments = scalar(kAdjustments).toInt();

    ReturnWindow r(true);
    r.pick(1, "21003", "K000203");
    EXPECT_TRUE(r.at(1, 2).endsWith(" (PACKAGE ITEM)")) << r.at(1, 2).toStdString();
    r.quantity(1, "2");
    EXPECT_EQ(text::Val(r.at(1, 6)), 0);
    EXPECT_TRUE(r.w.cmdPrintSave->isEnabled()) << "a package's item is sent with nothing to credit";
    validateAs("1001", "nurse1", "PACKAGE NEEDLES NOT USED");
    r.w.cmdPrintSave_Click();
    EXPECT_EQ(prompts(boxes), QStringList{"The returned items were sent under credit memo 100003."});
    EXPECT_EQ(scalar("select Amount from Inventory..tbPharmaCommunication where CreditMemo = '100003'").toDouble(), 0);
    EXPECT_EQ(scalar(kAdjustments).toInt(), adjustments);

    c().call("INVENTORY..Pharma_PostCreditMemo", {"100003", "PHARM1"});
    EXPECT_EQ(scalar("select OnHand from Inventory..tbinvent where ItemID = '21003' and LocationID = '21'").toDouble(),
              onHand + 2);
    EXPECT_EQ(scalar("select Amount from Inventory..tbInvStockCard where CreditMemoNum = '100003'").toDouble(), 0);
    EXPECT_EQ(scalar(kAdjustments).toInt(), adjustments);
    EXPECT_EQ(stayNet(), net) << "no statement shows a credit";

    // The credit memo, reprinted from the posted list.
    frmListPosted posted;
    posted.setIsCSRMode(true);
    posted.setIdNum(kStay);
    posted.Form_Load();
    int returned = 0;
    for (int row = 1; row < posted.flexMSHList->Rows(); ++row)
        if (posted.flexMSHList->TextMatrix(row, 1) == "100003") returned = row;
    ASSERT_GT(returned, 0);
    posted.flexMSHList->setRow(returned);
    posted.flexMSHList_Click();
    QTemporaryDir dir;
    QString memo;
    whenModal([&](QWidget* viewer) {
        const QString file = dir.filePath("memo.pdf");
        session::state().CurrentReport->render()->writePdf(file);
        memo = reporttest::lines(reporttest::pdfPages(file).join(QLatin1Char('\n'))).join(QLatin1Char(' '));
        viewer->close();
    });
    SetProgramFolder(QStringLiteral(HEMO_REPORTS_DIR "/.."));
    posted.cmdPrint_Click();
    EXPECT_TRUE(memo.contains("AV FISTULA NEEDLE 16G (PACKAGE ITEM)")) << memo.toStdString();
    EXPECT_TRUE(memo.contains("Reason: PACKAGE NEEDLES NOT USED")) << "the return's reason, with no bill adjustment to carry it";
    EXPECT_TRUE(memo.contains("0.00")) << memo.toStdString();
    EXPECT_FALSE(memo.contains("160.00")) << memo.toStdString();
    EXPECT_FALSE(memo.contains("80.00")) << memo.toStdString();
}

// A return as the nurse makes it, on an outpatient visit: the issued item picked
// from its list, a quantity refused and one taken, the same item refused on a
// second line, the send validated in its dialog with a reason, and the credit
// memo reprinted with the visit's room.
// What a stay owes for its charges is read from the charge lines view's own
// tables: every stay's sum is the view's, with returns posted of a charged item
// and of a package's item, cancellations, and a package line counted once for
// each settings row naming its department.
TEST_F(ReturnsTest, TheStaysChargesAreTheSumOfItsLinesInTheView) {
    c().exec("insert into Inventory..tbInvStockCard (HospNum, IdNum, ItemID, TransDate, RefNum, Quantity, QtyIssued, "
             "Amount, UserID, Dosage, LocationID, RoomID, InventoryType, StockCardRevenueID, PatientType, PackageID, "
             "InPackage) values ('00012349', ?, '21003', ?, 'K000203', 2, 2, 160, '1001', 'PRN', '21', '301-A', 'CS', "
             "'CS', 'I', 'PK01', 1)",
             {kStay, kReturnedAt.addDays(-1)});
    c().exec("insert into Hemodialysis..tbKidneyCharges (HospNum, IdNum, ItemID, Amount, Quantity, TransDate, RevenueID, "
             "Status, Description, RefNum) values ('00012349', ?, 'PK01', 6230, 1, ?, "
             "(select HemoPackageId from Hemodialysis..tbKidneySettings), 'X', 'HEMODIALYSIS PACKAGE', 'K000203')",
             {kStay, kReturnedAt.addDays(-1)});
    const QString package = requests::SendReturns(c(), sendOf({{"K000203", "21003", "2", "1", "0"}}, true));
    const QString charged = requests::SendReturns(c(), sendOf({{"K000201", "20005", "30", "4", "20"}}));
    for (const QString& memo : {package, charged}) c().call("INVENTORY..Pharma_PostCreditMemo", {memo, "PHARM1"});
    requests::SendReturns(c(), sendOf({{"K000201", "20005", "30", "1", "5"}}));

    const auto sums = [&](const char* when) {
        SCOPED_TRACE(when);
        const auto stays = c().query("select IdNum from Hemodialysis..tbhemodialysisLogbook union "
                                     "select IdNum from Hemodialysis..tbKidneyCharges");
        ASSERT_GT(stays.RecordCount(), 3);
        for (int r = 0; r < stays.RecordCount(); ++r) {
            const QString stay = stays.value(r, 0).toString();
            const db::Statement charges = hospitaldb::stayNetQueries(stay).first();
            EXPECT_EQ(c().query(charges.sql, charges.params).value(0, 0).toDouble(),
                      scalar("select coalesce(sum(Amount), 0) from Hemodialysis..vwKidneyChargeLines where IdNum = ?",
                             {stay}).toDouble())
                << stay.toStdString();
        }
    };
    sums("one settings row");
    c().exec("insert into Hemodialysis..tbKidneySettings (HemoPackageId) select HemoPackageId from "
             "Hemodialysis..tbKidneySettings");
    sums("two settings rows naming the package department");
}

TEST_F(ReturnsUnit, AnOutpatientsReturnIsSentThroughItsDialogsAndItsMemoNamesTheRoom) {
    c().exec("update Patient_Data..tbOutPatient set BillingDate = null, DcrDate = null where IdNum = '240101B'");
    charging::ChargeContext visit;
    visit.hospNum = "00012345", visit.idNum = "240101B", visit.patientName = "DELA CRUZ, ANA", visit.roomId = "OPD";
    visit.doctorId = "D0101", visit.patientType = "O";
    charging::ChargeLine bicarbonate;
    bicarbonate.dept = "CS", bicarbonate.item = "21004", bicarbonate.description = "BICARBONATE CONCENTRATE, 5 L";
    bicarbonate.quantity = "2", bicarbonate.unitPrice = "640", bicarbonate.amount = "1280", bicarbonate.location = "21";
    const QString slip = charging::post(visit, {bicarbonate}, "1001").slip;
    ASSERT_FALSE(slip.isEmpty());

    ModalAnswers unexpected(5000);   // fails and closes any window no road expects
    const auto pickFromList = [](QWidget* list) {
        auto* codes = find<ui::FlexGrid>(list, "grdCodes");
        for (int r = 1; r < codes->Rows(); ++r)
            if (codes->TextMatrix(r, 1) == QLatin1String("21004")) codes->setRow(r);   // the Code column
        click(find<QPushButton>(list, "cmdSelect"));
    };

    frmReturn w;
    w.setIsCSRMode(true);
    w.setPatientID("240101B");
    w.setReturnOrAdjustment(1);
    w.Form_Load();
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(w.lblPatInfo[4]->text(), " OPD") << "a visit's room";
    const QString memo = w.lblPatInfo[5]->text().trimmed();
    const auto at = [&w](int row, int col) { return w.flexMSEntry->TextMatrix(row, col); };

    ui::FlexGrid* grid = w.flexMSEntry;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 1)).center());
    {
        ModalAnswers road;
        road.drive("List of Issued Supplies", pickFromList);
        click(w.cmdEntry);
        ASSERT_TRUE(answered(road));
    }
    EXPECT_EQ(at(1, 0), slip);
    EXPECT_EQ(at(1, 1), "21004");
    EXPECT_EQ(at(1, 2), "BICARBONATE CONCENTRATE, 5 L") << "the name once";
    EXPECT_EQ(grid->Col(), 4);
    {
        ModalAnswers road;
        road.click("BICARBONATE CONCENTRATE, 5 L (21004): 2 issued, 3 returned.", "OK");
        typeAtFocus("3");
        ASSERT_TRUE(answered(road));
    }
    EXPECT_EQ(at(1, 4), "");
    typeAtFocus("1");
    EXPECT_EQ(at(1, 4), "1");
    EXPECT_EQ(at(1, 6), "640.00");

    // The same item on the next line is refused, and the line stays empty.
    ASSERT_EQ(grid->Row(), 2);
    {
        ModalAnswers road;
        road.drive("List of Issued Supplies", pickFromList).click("Drug code is already in line  1.", "OK");
        click(w.cmdEntry);
        ASSERT_TRUE(answered(road));
    }
    for (int col = 0; col < 12; ++col) EXPECT_EQ(at(2, col), "") << col;
    EXPECT_EQ(grid->editor()->text(), "");

    {
        ModalAnswers road;
        road.drive("frmTransaction_UserValidation", [](QWidget* dialog) {
            typeText(find<QLineEdit>(dialog, "txtUserID"), "1001");
            typeText(find<QLineEdit>(dialog, "txtAccessCode"), "nurse1");
            typeText(find<QPlainTextEdit>(dialog, "txtRemarks"), "NOT OPENED");
            click(find<QPushButton>(dialog, "cmdOK"));
        }).click("The returned items were sent under credit memo " + memo + ".", "OK");
        click(w.cmdPrintSave);
        ASSERT_TRUE(answered(road));
    }
    EXPECT_EQ(scalar("select count(*) from Inventory..tbPharmaCommunication where IDNum = '240101B' and ItemID = '21004' "
                     "and CreditMemo = ? and Quantity = 1",
                     {memo})
                  .toInt(),
              1);
    EXPECT_EQ(at(1, 1), "") << "the window is empty again";
    EXPECT_NE(w.lblPatInfo[5]->text().trimmed(), memo);

    c().call("INVENTORY..Pharma_PostCreditMemo", {memo, "PHARM1"});
    frmListPosted posted;
    posted.setIsCSRMode(true);
    posted.setIdNum("240101B");
    posted.Form_Load();
    int returned = 0;
    for (int row = 1; row < posted.flexMSHList->Rows(); ++row)
        if (posted.flexMSHList->TextMatrix(row, 1) == memo) returned = row;
    ASSERT_GT(returned, 0);
    posted.flexMSHList->setRow(returned);
    posted.flexMSHList_Click();
    QTemporaryDir dir;
    QString printed;
    SetProgramFolder(QStringLiteral(HEMO_REPORTS_DIR "/.."));
    {
        ModalAnswers road;
        road.drive("Reprint Credit Memo Slip", [&](QWidget* viewer) {
            const QString file = dir.filePath("memo.pdf");
            session::state().CurrentReport->render()->writePdf(file);
            printed = reporttest::lines(reporttest::pdfPages(file).join(QLatin1Char('\n'))).join(QLatin1Char(' '));
            viewer->close();
        });
        posted.cmdPrint_Click();
        ASSERT_TRUE(answered(road));
    }
    SetProgramFolder(QString());
    EXPECT_TRUE(printed.contains("Room OPD")) << printed.toStdString();
    EXPECT_TRUE(printed.contains("BICARBONATE CONCENTRATE, 5 L")) << printed.toStdString();
}

namespace {

struct ReturnReportsTest : ::testing::Test {
    SessionDb db;
    QTemporaryDir dir;
    void SetUp() override {
        db->pinClock(kReturnedAt);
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

// A slip that issued 21001, 21002 and 21003: the code the nurse types is the
// item returned, a part of a name opens the list on the item it names, and a
// list opened on nothing typed waits for her choice instead of offering the
// slip's first item to Enter.
namespace {

// The outpatient visit 240102B charged 21001 (4), 21002 (1) and 21003 (6) on one slip.
QString chargeThreeSupplies(db::Connection& c) {
    c.exec("update Patient_Data..tbOutPatient set BillingDate = null, DcrDate = null where IdNum = '240102B'");
    charging::ChargeContext visit;
    visit.hospNum = "00012346", visit.idNum = "240102B", visit.patientName = "BAUTISTA, ELENA", visit.roomId = "OPD";
    visit.doctorId = "D0101", visit.patientType = "O";
    QList<charging::ChargeLine> lines;
    for (const auto& [item, qty, price] : {std::tuple{"21001", "4", "1450"}, {"21002", "1", "560"}, {"21003", "6", "85"}}) {
        charging::ChargeLine l;
        l.dept = "CS", l.item = item, l.quantity = qty, l.unitPrice = price, l.location = "21";
        l.amount = QString::number(QString::fromLatin1(qty).toInt() * QString::fromLatin1(price).toInt());
        lines << l;
    }
    return charging::post(visit, lines, "1001").slip;
}

// The supplies return of that visit, shown and active.
void openSuppliesReturn(frmReturn& w) {
    w.setIsCSRMode(true);
    w.setPatientID("240102B");
    w.setReturnOrAdjustment(1);
    w.Form_Load();
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

} // namespace

TEST_F(ReturnsUnit, TheCodeTypedIsTheItemReturned) {
    const QString slip = chargeThreeSupplies(c());
    ASSERT_FALSE(slip.isEmpty());

    ModalAnswers unexpected(5000);   // no list may open for a code typed in full
    frmReturn w;
    openSuppliesReturn(w);
    ASSERT_FALSE(HasFatalFailure());
    const QString memo = w.lblPatInfo[5]->text().trimmed();
    const auto at = [&w](int row, int col) { return w.flexMSEntry->TextMatrix(row, col); };
    ui::FlexGrid* grid = w.flexMSEntry;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 1)).center());

    typeAtFocus("21003");
    EXPECT_EQ(at(1, 0), slip);
    EXPECT_EQ(at(1, 1), "21003");
    EXPECT_EQ(at(1, 3), "6");
    ASSERT_EQ(grid->Col(), 4) << "on to Qty. Returned";
    typeAtFocus("2");
    EXPECT_EQ(at(1, 6), "170.00");

    // Line 2: a part of the bloodline's name is a search, no refusal: the list opens
    // on it and Enter takes it.
    QString highlighted;
    {
        ModalAnswers road;
        road.drive("List of Issued Supplies", [&highlighted](QWidget* list) {
                auto* codes = find<ui::FlexGrid>(list, "grdCodes");
                highlighted = codes->TextMatrix(codes->Row(), 1);
                QTest::keyClick(codes, Qt::Key_Return);
            });
        typeAtFocus("blood");
        ASSERT_TRUE(answered(road));
    }
    EXPECT_EQ(highlighted, "21002");
    EXPECT_EQ(at(2, 1), "21002");
    typeAtFocus("1");

    // Line 3: the list opened on nothing typed highlights nothing, and Enter there takes nothing.
    {
        ModalAnswers road;
        road.drive("List of Issued Supplies", [](QWidget* list) {
            auto* codes = find<ui::FlexGrid>(list, "grdCodes");
            EXPECT_EQ(codes->Row(), 0);
            QTest::keyClick(codes, Qt::Key_Return);
            EXPECT_TRUE(list->isVisible()) << "Enter waits for a choice";
            click(find<QPushButton>(list, "cmdCancel"));
        });
        click(w.cmdEntry);
        ASSERT_TRUE(answered(road));
    }
    EXPECT_EQ(at(3, 1), "");

    {
        ModalAnswers road;
        road.drive("frmTransaction_UserValidation", [](QWidget* dialog) {
                typeText(find<QLineEdit>(dialog, "txtUserID"), "1001");
                typeText(find<QLineEdit>(dialog, "txtAccessCode"), "nurse1");
                typeText(find<QPlainTextEdit>(dialog, "txtRemarks"), "NOT USED");
                click(find<QPushButton>(dialog, "cmdOK"));
            }).click("The returned items were sent under credit memo " + memo + ".", "OK");
        click(w.cmdPrintSave);
        ASSERT_TRUE(answered(road));
    }
    const db::Recordset sent = c().query("select ItemID, Quantity from Inventory..tbPharmaCommunication "
                                         "where IDNum = '240102B' and CreditMemo = ? order by ItemID",
                                         {memo});
    ASSERT_EQ(sent.RecordCount(), 2);
    EXPECT_EQ(sent.value(0, 0).toString(), "21002");
    EXPECT_EQ(sent.value(0, 1).toDouble(), 1);
    EXPECT_EQ(sent.value(1, 0).toString(), "21003");
    EXPECT_EQ(sent.value(1, 1).toDouble(), 2);
}

// Capitals come with Shift: each one stays in the Code cell (the Shift key reaching
// the grid must not reopen the editor over what was typed). Text that names
// nothing the visit was issued is told so, in the words of what is returned, and
// the whole list still opens.
TEST_F(ReturnsUnit, CapitalsTypedWithShiftStayInTheCodeAndOnlyTextNamingNothingIsTold) {
    ASSERT_FALSE(chargeThreeSupplies(c()).isEmpty());
    frmReturn w;
    openSuppliesReturn(w);
    ASSERT_FALSE(HasFatalFailure());
    ui::FlexGrid* grid = w.flexMSEntry;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 1)).center());
    QLineEdit* box = grid->editor();
    ASSERT_EQ(QApplication::focusWidget(), box);

    for (const char* typed : {"ABC", "UNUSED", "BLO", "blood"}) {
        SCOPED_TRACE(typed);
        box->selectAll();
        typeAsDisplayed(QString::fromLatin1(typed));
        EXPECT_EQ(box->text(), QString::fromLatin1(typed).toUpper());
    }

    const struct { const char* typed; bool told; } kSearches[] = {{"BLO", false}, {"UNUSED", true}};
    for (const auto& search : kSearches) {
        SCOPED_TRACE(search.typed);
        ModalAnswers road;
        if (search.told) road.click("That supply was not posted to the patient.", "OK");
        road.drive("List of Issued Supplies", [](QWidget* list) { click(find<QPushButton>(list, "cmdCancel")); });
        ASSERT_TRUE(QTest::qWaitFor([box] { return QApplication::focusWidget() == box; }, 3000));
        box->selectAll();
        typeAsDisplayed(QString::fromLatin1(search.typed));
        QTest::keyClick(box, Qt::Key_Return);
        ASSERT_TRUE(answered(road));
        EXPECT_EQ(box->text(), QString::fromLatin1(search.typed)) << "a list closed without a choice keeps the typing";
    }
    box->clear();
}

// Alt+S presses Send wherever the caret stands, in the next line's Code cell being
// edited too: the send's own windows follow (the validation, the memo sent) and no
// "S" goes into the cell. The keys typed right behind the letter reach the
// validation the send opens, never the cell left behind. Before there is anything
// to send, the letter types nothing into the cell.
TEST_F(ReturnsUnit, AltSSendsFromTheCodeCellAndTheKeysBehindItReachTheValidation) {
    const struct { const char* window; bool supplies; const char* code; } kWindows[] = {
        {"Post Returned Supplies", true, "21007"},
        {"Post Returned Medicines", false, "20005"},
    };
    for (const auto& r : kWindows) {
        SCOPED_TRACE(r.window);
        frmReturn w;
        w.setIsCSRMode(r.supplies);
        w.setPatientID(QString::fromLatin1(kStay));
        w.setReturnOrAdjustment(1);
        w.Form_Load();
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        ASSERT_EQ(w.windowTitle(), r.window);
        const QString memo = w.lblPatInfo[5]->text().trimmed();
        ui::FlexGrid* grid = w.flexMSEntry;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 1)).center());
        QLineEdit* box = grid->editor();
        ASSERT_EQ(QApplication::focusWidget(), box);
        // Nothing to send yet: the letter of the disabled Send types nothing either.
        ASSERT_FALSE(w.cmdPrintSave->isEnabled());
        QTest::keyClick(box, Qt::Key_S, Qt::AltModifier);
        EXPECT_EQ(box->text(), "");
        typeAtFocus(QString::fromLatin1(r.code));
        EXPECT_EQ(w.flexMSEntry->TextMatrix(1, 1), QString::fromLatin1(r.code));
        typeAtFocus(QStringLiteral("1"));
        ASSERT_EQ(grid->Row(), 2);
        ASSERT_EQ(grid->Col(), 1);
        ASSERT_TRUE(QTest::qWaitFor([box] { return QApplication::focusWidget() == box; }, 5000))
            << "the caret in the next line's Code cell";

        QString typedBehind, codeCell;
        {
            ModalAnswers road;
            road.drive("frmTransaction_UserValidation", [&typedBehind, &codeCell, box](QWidget* dialog) {
                    codeCell = box->text();
                    auto* user = find<QLineEdit>(dialog, "txtUserID");
                    (void)QTest::qWaitFor([user] { return user->text().size() >= 4; }, 3000);
                    typedBehind = user->text();
                    typeText(find<QLineEdit>(dialog, "txtAccessCode"), "nurse1");
                    typeText(find<QPlainTextEdit>(dialog, "txtRemarks"), "NOT USED");
                    click(find<QPushButton>(dialog, "cmdOK"));
                }).click("The returned items were sent under credit memo " + memo + ".", "OK");
            typeAhead(QStringLiteral("1001"));   // waiting in the display's queue behind the letter
            QTest::keyClick(box, Qt::Key_S, Qt::AltModifier);
            ASSERT_TRUE(answered(road)) << road.answered().join(" | ").toStdString();
        }
        EXPECT_EQ(codeCell, "") << "nothing typed into the Code cell";
        EXPECT_EQ(typedBehind, "1001");
        EXPECT_EQ(scalar("select count(*) from Inventory..tbPharmaCommunication where IDNum = ? and ItemID = ? "
                         "and CreditMemo = ? and Quantity = 1",
                         {kStay, r.code, memo})
                      .toInt(),
                  1);
    }
}
