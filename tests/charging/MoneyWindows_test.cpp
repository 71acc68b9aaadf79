// The changes of a stay's money as the nurse makes them in the windows: the
// return window sends needles back, the Post Charge window's "Cancel Charges"
// meets what the return left, a discount and a closed bill. Every modal window
// of the road (the validation, the question, the refusal) is answered through
// the event loop as a user answers it.
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

#include "HemoPaths.h"
#include "ReportOutput.h"
#include "charging/ChargePosting.h"
#include "charging/ChargeTestData.h"
#include "charging/frmCharge.h"
#include "hospitaldb/StayMoney.h"
#include "platform/db/Connection.h"
#include "platform/reporting/PagedReport.h"
#include "platform/reporting/Report.h"
#include "platform/ui/BoxLength.h"
#include "platform/ui/FlexGrid.h"
#include "reports/ReportHelpers.h"
#include "requests/frmReturn.h"
#include "session/Lookups.h"
#include "session/Session.h"
#include "session/Settings.h"
#include "support/ModalAnswers.h"
#include "support/SessionDb.h"
#include "support/SignIn.h"
#include "support/WidgetDriver.h"

using namespace testsupport;

namespace {

const QDateTime kNow(QDate(2024, 5, 7), QTime(10, 30));
constexpr auto kStay = "245001";
const QString kNeedle = QStringLiteral("AV FISTULA NEEDLE 16G (21003)");

// The demo's admitted patient 245001 charged ten needles at 80.00 and a
// 3,500.00 session on one slip, the demo nurse signed in.
struct MoneyWindowsTest : ::testing::Test {
    SessionDb db;
    std::unique_ptr<ComponentOnTestDb> component;
    QString slip;

    MoneyWindowsTest() {
        db.seedDemo();
        component = std::make_unique<ComponentOnTestDb>(db);
    }
    void SetUp() override {
        ASSERT_TRUE(signInDemoNurse(kNow));
        session::useCurrentUserBillingDateReader();
        ASSERT_TRUE(session::LoadKidneySettings());
        session::State& s = session::state();
        s.UnitStationID = "HD";
        s.ChargeIdNum = kStay, s.ChargeHospNum = "00012349", s.CurrentRoomClass = "A";
        c().exec("update Inventory..tbinvent set OnHand = 100 where ItemID = '21003' and LocationID = '21'");
        slip = charging::post(stay(), {chargetest::line("CS", "21003", "10", "80", "800", "N"),
                                       chargetest::line("HD", "HD001", "1", "3500", "3500", "N")},
                              "1001")
                   .slip;
        ASSERT_FALSE(slip.isEmpty());
    }
    db::Connection& c() { return *session::state().HemoConnection; }
    static charging::ChargeContext stay() {
        charging::ChargeContext ctx;
        ctx.hospNum = "00012349", ctx.idNum = kStay, ctx.patientName = "RAMOS, TERESA", ctx.roomId = "202-S";
        ctx.doctorId = "D0103", ctx.patientType = "I";
        return ctx;
    }
    double onHand() {
        return c().scalar("select OnHand from Inventory..tbinvent where ItemID = '21003' and LocationID = '21'").toDouble();
    }
    // What the charge view shows of the item's line on the slip.
    double viewed(const char* item) {
        return c().scalar("select coalesce(sum(Amount), 0) from Hemodialysis..vwKidneyChargeLines "
                          "where IdNum = ? and RefNum = ? and ItemID = ?",
                          {kStay, slip, item})
            .toDouble();
    }
    QString memo() {
        return c().scalar("select max(CreditMemo) from Inventory..tbPharmaCommunication where IDNum = ? and ItemID = '21003'",
                          {kStay})
            .toString();
    }
    static bool answered(const ModalAnswers& road) { return QTest::qWaitFor([&road] { return road.done(); }, 30000); }

    // The return window in the unit's CSR mode, the slip's needles picked on its first line.
    void pickNeedles(frmReturn& w) {
        w.setIsCSRMode(true);
        w.setPatientID(kStay);
        w.setReturnOrAdjustment(1);
        w.Form_Load();
        w.show();
        w.flexMSEntry->setTextMatrix(1, 0, slip);
        w.flexMSEntry->setRow(1);
        w.flexMSEntry->setCol(1);
        w.flexMSEntry->editor()->setText("21003");
        w.Pick();
    }

    // The return window's Send of `quantity` needles of the slip, its validation
    // typed and confirmed.
    void sendReturn(const QString& quantity) {
        frmReturn w;
        pickNeedles(w);
        w.flexMSEntry->setRow(1);
        w.flexMSEntry->setCol(4);
        w.flexMSEntry->editor()->setText(quantity);
        w.Commit();
        ASSERT_TRUE(w.cmdPrintSave->isEnabled());
        ModalAnswers road;
        road.drive("frmTransaction_UserValidation", [](QWidget* dialog) {
            typeInto(find<QLineEdit>(dialog, "txtUserID"), "1001");
            typeInto(find<QLineEdit>(dialog, "txtAccessCode"), "nurse1");
            find<QPlainTextEdit>(dialog, "txtRemarks")->setPlainText("NOT USED");
            click(find<QPushButton>(dialog, "cmdOK"));
        }).click("The returned items were sent under credit memo ", "OK");
        click(w.cmdPrintSave);
        ASSERT_TRUE(answered(road));
    }

    // The Post Charge window shown, its list loaded by its button and the item's
    // line of the slip clicked, as the nurse finds it before "Cancel Charges".
    std::unique_ptr<frmCharge> chargeWindowOn(const char* item) {
        auto w = std::make_unique<frmCharge>("I", kStay);
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        click(find<QPushButton>(w.get(), "vkCommand1(3)"));
        const int r = rowOf(*w, item);
        if (r > 0) {
            w->mshflexList->setRow(r);
            w->mshflexList_Click();
        }
        EXPECT_TRUE(find<QPushButton>(w.get(), "vkcmdOption(1)")->isEnabled()) << "the nurse may cancel";
        return w;
    }
    // The row of the item's posted line of the slip in the list of entered charges.
    int rowOf(frmCharge& w, const char* item) const {
        for (int r = 1; r < w.mshflexList->Rows(); ++r)
            if (w.mshflexList->TextMatrix(r, 6) == slip && w.mshflexList->TextMatrix(r, 2) == item &&
                w.mshflexList->TextMatrix(r, 5).toDouble() > 0)
                return r;
        return 0;
    }
    // The day's adjustment report, as printed: its lines.
    QStringList adjustmentReport() {
        const QString day = kNow.date().toString(QStringLiteral("MM/dd/yyyy"));
        EXPECT_TRUE(OpenReport(QStringLiteral(HEMO_REPORTS_DIR "/AdjustmentReport.rpt"),
                               {day, day, "1200 Acacia Avenue", "HEMODIALYSIS TRANSACTION REPORT", "K"}));
        QTemporaryDir dir;
        const QString file = dir.filePath("adjustments.pdf");
        session::state().CurrentReport->render()->writePdf(file);
        return reporttest::lines(reporttest::pdfPages(file).join(QLatin1Char('\n')));
    }
    // "Cancel Charges" clicked, its road answered.
    void cancelFrom(frmCharge& w, ModalAnswers& road) {
        click(find<QPushButton>(&w, "vkcmdOption(1)"));
        EXPECT_TRUE(answered(road)) << road.answered().join(" | ").toStdString();
    }
};

} // namespace

// Needles sent back and not yet posted: the cancel of their line says which
// memo holds them and writes nothing. Once the pharmacy posted four of ten,
// the cancel takes back the six the stay still holds and says why not ten; the
// Grand Total shows the slip as it stands at once; the shelf, the stock card and
// the charge view agree, and the day's adjustment report prints the reason.
TEST_F(MoneyWindowsTest, ACancelAfterAReturnTakesOnlyWhatTheStayStillHolds) {
    sendReturn("4");
    ASSERT_EQ(c().scalar("select Quantity from Inventory..tbPharmaCommunication where IDNum = ? and ItemID = '21003'",
                         {kStay}).toDouble(),
              4);
    const double shelf = onHand();
    {
        auto w = chargeWindowOn("21003");
        ModalAnswers road;
        road.click("4 of " + kNeedle + " are pending return on credit memo " + memo() + "; cancel the return first.", "OK");
        cancelFrom(*w, road);
    }
    EXPECT_EQ(onHand(), shelf) << "nothing written";
    EXPECT_EQ(viewed("21003"), 800);

    c().call("INVENTORY..Pharma_PostCreditMemo", {memo(), "PHARM1"});
    EXPECT_EQ(onHand(), shelf + 4);
    {
        auto w = chargeWindowOn("21003");
        EXPECT_EQ(w->txtTotal->text(), "3980.00") << "the slip: 800.00 less 320.00 credited, and the session";
        ModalAnswers road;
        road.click("Are you sure you want to Cancel this Charge?", "Yes")
            .drive("frmUserValidation", [](QWidget* dialog) {
                typeText(find<QLineEdit>(dialog, "txtUserID"), "1001");
                pressKey(find<QLineEdit>(dialog, "txtUserID"), Qt::Key_Return);
                typeText(find<QLineEdit>(dialog, "txtAccessCode"), "nurse1");
                // The box takes no more than the cancellation keeps, a stock line's as any other's.
                EXPECT_EQ(ui::maxCharacters(find<QLineEdit>(dialog, "txtReason")), 200);
                typeText(find<QLineEdit>(dialog, "txtReason"), "WRONG PATIENT");
                pressKey(find<QLineEdit>(dialog, "txtReason"), Qt::Key_Return);
            })
            .click("Cancelled 6 of " + kNeedle + " for 480.00, not all 10 of the charge: 4 came back on credit memo " +
                       memo() + ".",
                   "OK");
        cancelFrom(*w, road);
        EXPECT_EQ(w->txtTotal->text(), "3500.00") << "at once, not when the window is opened again";
    }
    EXPECT_EQ(onHand(), shelf + 10) << "four returned, six cancelled: each needle back once";
    EXPECT_EQ(c().scalar("select sum(Quantity) from Inventory..tbInvStockCard where IdNum = ? and RefNum = ? "
                         "and ItemID = '21003'",
                         {kStay, slip}).toDouble(),
              0);
    EXPECT_EQ(viewed("21003"), 0) << "800.00 less 320.00 credited less 480.00 cancelled";
    EXPECT_EQ(c().scalar("select sum(Amount) from Billing..tbBillAdjustInfo where Refnum = ?", {memo()}).toDouble(), 320);

    // The cancellation's line of the adjustment report carries the reason typed.
    const QStringList printed = adjustmentReport();
    const auto cancelled = std::find_if(printed.begin(), printed.end(), [&](const QString& l) {
        return l.contains(slip) && l.contains("21003") && l.contains("-480.00");
    });
    ASSERT_NE(cancelled, printed.end()) << printed.join('\n').toStdString();
    EXPECT_TRUE(cancelled->endsWith("WRONG PATIENT")) << cancelled->toStdString();
}

// A return's part that carried a line's shortfall lists as a return of 1 at
// +4.00: its cancel is refused as a reversal's is, naming the credit memo whose
// return it is part of, and writes nothing.
TEST_F(MoneyWindowsTest, ACancelOfAReturnsPartNamesItsCreditMemo) {
    c().exec("insert into Inventory..tbInvStockCard (HospNum, IdNum, RefNum, ItemID, LocationID, Quantity, Amount, "
             "CreditMemoNum, TransDate) values ('00012349', ?, ?, '21003', '21', -1, 4, 'CMU5A', ?)",
             {kStay, slip, kNow});
    auto w = chargeWindowOn("21003");
    int part = 0;
    for (int r = 1; r < w->mshflexList->Rows(); ++r)
        if (w->mshflexList->TextMatrix(r, 2) == "21003" && w->mshflexList->TextMatrix(r, 5).toDouble() == 4) part = r;
    ASSERT_GT(part, 0) << "the part is listed";
    w->mshflexList->setRow(part);
    w->mshflexList_Click();
    ModalAnswers road;
    road.click("Can't Cancel this Charges. The Total Amount is already Zero! This row is part of the return on credit "
               "memo CMU5A.",
               "OK");
    cancelFrom(*w, road);
    EXPECT_EQ(viewed("21003"), 804) << "nothing written";
    // The engine's own check, which every road into a cancellation reaches, says the same.
    const auto listed = c().call("Hemodialysis..List_All_KidneyCharges", {stay().hospNum, kStay, "KS"});
    charging::ListedCharge row;
    for (int r = 0; r < listed.RecordCount(); ++r)
        if (listed.value(r, 1).toString() == "21003" && listed.value(r, 3).toDouble() < 0) row = chargetest::listedRow(listed, r);
    try {
        charging::cancel(stay(), row, "1001", "WRONG PATIENT");
        ADD_FAILURE() << "the return's part was cancelled";
    } catch (const charging::Refused& r) {
        EXPECT_EQ(r.refusal.text, "Can't Cancel this Charges. The Total Amount is already Zero! This row is part of the "
                                  "return on credit memo CMU5A.");
    }
    EXPECT_EQ(viewed("21003"), 804) << "nothing written";
}

// A discount of the whole bill: cancelling the session would take the stay
// below zero, and the window says which slip's discount to reverse first. A
// bill that Billing closed: the cancel says so. Neither writes anything.
TEST_F(MoneyWindowsTest, ACancelBelowZeroOrOnAClosedBillIsRefusedNamingWhy) {
    // All the stay still owes, its pending return's credit taken off.
    charging::ChargeLine discount;
    discount.dept = "SM", discount.amount = hospitaldb::stayNet(c(), kStay).toString();
    const QString discountSlip = charging::post(stay(), {discount}, "1001").slip;
    ASSERT_FALSE(discountSlip.isEmpty());
    {
        auto w = chargeWindowOn("HD001");
        ModalAnswers road;
        road.click("Cancelling 3,500.00 of HD001 would take the stay's net of 0.00 below zero: reverse the discount on " +
                       discountSlip + " first.",
                   "OK");
        cancelFrom(*w, road);
    }
    EXPECT_EQ(viewed("HD001"), 3500);

    // The message names no line: the list holds several, and the one refused is shown chosen.
    c().exec("update Patient_Data..tbPatient set BillingDate = ? where IdNum = ?", {kNow, kStay});
    auto w = chargeWindowOn("21003");
    ASSERT_GT(w->mshflexList->Rows(), 3);
    const int needles = rowOf(*w, "21003");
    ModalAnswers road;
    road.click("Patient's bill has been closed.  Please verify with Billing section.", "OK");
    cancelFrom(*w, road);
    EXPECT_EQ(viewed("21003"), 800);
    // The window's focus, which it has whenever it is active.
    EXPECT_EQ(w->focusWidget(), w->mshflexList);
    EXPECT_EQ(w->mshflexList->Row(), needles);
}

// Needles charged 7 for 1,000.00 (a price of 142.86 worked out from the
// amount): the return window shows all seven at 1,000.00, not 7 x 142.86, and
// six at their share, 857.14; that is what the send credits and the pharmacy
// posts; the line then nets to nothing and nothing of it is left to cancel.
TEST_F(MoneyWindowsTest, TheWholeReturnOfALinePricedFromItsAmountCreditsItsAmount) {
    charging::ChargeLine needles = chargetest::line("CS", "21003", "7", "142.86", "1000", "N");
    needles.priceFromAmount = true;
    slip = charging::post(stay(), {needles}, "1001").slip;
    ASSERT_FALSE(slip.isEmpty());
    {
        frmReturn w;
        pickNeedles(w);
        for (const auto& [typed, shown] : {std::pair{"6", "857.14"}, std::pair{"7", "1000.00"}}) {
            w.flexMSEntry->setRow(1);
            w.flexMSEntry->setCol(4);
            w.flexMSEntry->editor()->setText(typed);
            w.Commit();
            EXPECT_EQ(w.flexMSEntry->TextMatrix(1, 6), shown) << typed;
        }
        for (int r = 1; r <= 30; ++r) w.flexMSEntry->setTextMatrix(r, 4, QString());
    }
    sendReturn("7");
    EXPECT_EQ(c().scalar("select Amount from Inventory..tbPharmaCommunication where CreditMemo = ?", {memo()}).toDouble(),
              1000);
    c().call("INVENTORY..Pharma_PostCreditMemo", {memo(), "PHARM1"});
    EXPECT_EQ(viewed("21003"), 0) << "the line nets to nothing";
    const auto refusal = charging::checkCancel(stay(), chargetest::listedLine(stay(), slip, "21003"));
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->text, "Can't Cancel this Charges. The Total Amount is already Zero!");
}

// The needles typed on the Post Charge window, then a package picked that holds
// two of them: one slip charges the item on two lines, 3 at the in-patient
// price of 85.00 and the package's 2 for 160.00. Four sent back take the typed
// line's three and one of the package's: the return window shows 335.00, the
// memo credits it; the
// package's line then cancels its last needle for what is left of it, 80.00,
// the typed line has nothing left to cancel, and the needles net to nothing.
TEST_F(MoneyWindowsTest, AnItemTypedAndPickedInAPackageIsCreditedLineByLine) {
    auto w = std::make_unique<frmCharge>("I", kStay);
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QTest::mouseClick(w->txtEntry, Qt::LeftButton);   // into the Dept.Code cell
    for (const char* typed : {"CS", "21003", "", "3"}) {
        QApplication::processEvents();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        QTest::keyClicks(focus, QString::fromLatin1(typed));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    ASSERT_EQ(w->mshflexEntry->TextMatrix(1, 2), "21003");
    ASSERT_EQ(w->mshflexEntry->TextMatrix(1, 7), "255");
    whenModal([](QWidget* dialog) {
        auto* picker = find<ui::FlexGrid>(dialog, "mshflexPackage");
        for (int r = 1; r < picker->Rows(); ++r)
            if (picker->TextMatrix(r, 1).trimmed() == "PK01") picker->setRow(r);
        emit picker->Click();
        click(find<QPushButton>(dialog, "cmdOption(1)"));
    });
    click(w->vkbtnHemoPckge);
    ModalAnswers save;
    save.drive("frmUserValidation", [](QWidget* dialog) {
        typeText(find<QLineEdit>(dialog, "txtUserID"), "1001");
        pressKey(find<QLineEdit>(dialog, "txtUserID"), Qt::Key_Return);
        typeText(find<QLineEdit>(dialog, "txtAccessCode"), "nurse1");
        pressKey(find<QLineEdit>(dialog, "txtAccessCode"), Qt::Key_Return);
    });
    click(w->vkCommand1[0]);
    ASSERT_TRUE(answered(save)) << save.answered().join(" | ").toStdString();
    slip = session::state().PostingReferenceNum;
    ASSERT_FALSE(slip.isEmpty());
    w.reset();
    ASSERT_EQ(c().scalar("select count(*) from Inventory..tbInvStockCard where RefNum = ? and ItemID = '21003' "
                         "and Quantity > 0",
                         {slip}).toInt(),
              2)
        << "the typed line and the package's";
    EXPECT_EQ(viewed("21003"), 415);

    {
        frmReturn r;
        pickNeedles(r);
        r.flexMSEntry->setRow(1);
        r.flexMSEntry->setCol(4);
        r.flexMSEntry->editor()->setText("4");
        r.Commit();
        EXPECT_EQ(r.flexMSEntry->TextMatrix(1, 6), "335.00") << "the typed line's 255.00 and one of the package's, 80.00";
        // Two lines of the slip's needles (as a caller may fill them; a pick
        // refuses the second): each shows what it adds to the line above it,
        // so that together they show what the send credits for both.
        for (int col : {0, 1, 2, 3}) r.flexMSEntry->setTextMatrix(2, col, r.flexMSEntry->TextMatrix(1, col));
        const struct { int row; const char* typed; const char* first; const char* second; } kTyped[] = {
            {1, "2", "170.00", ""},
            {2, "2", "170.00", "165.00"},   // the typed line's last 85.00 and one of the package's
            {1, "3", "255.00", "160.00"},   // the line below follows: the package's two
        };
        for (const auto& k : kTyped) {
            r.flexMSEntry->setRow(k.row);
            r.flexMSEntry->setCol(4);
            r.flexMSEntry->editor()->setText(k.typed);
            r.Commit();
            EXPECT_EQ(r.flexMSEntry->TextMatrix(1, 6), k.first) << k.row << " " << k.typed;
            EXPECT_EQ(r.flexMSEntry->TextMatrix(2, 6), k.second) << k.row << " " << k.typed;
        }
        for (int row = 1; row <= 30; ++row) r.flexMSEntry->setTextMatrix(row, 4, QString());
    }
    sendReturn("4");
    EXPECT_EQ(c().scalar("select Amount from Inventory..tbPharmaCommunication where CreditMemo = ?", {memo()}).toDouble(),
              335);
    c().call("INVENTORY..Pharma_PostCreditMemo", {memo(), "PHARM1"});

    // The needles' lines of the slip in the list, in the order posted.
    const auto needleRows = [this](frmCharge& charge) {
        QList<int> rows;
        for (int r = 1; r < charge.mshflexList->Rows(); ++r)
            if (charge.mshflexList->TextMatrix(r, 6) == slip && charge.mshflexList->TextMatrix(r, 2) == "21003" &&
                charge.mshflexList->TextMatrix(r, 5).toDouble() > 0)
                rows << r;
        return rows;
    };
    const struct { const char* which; int line; QString told; bool cancels; } kCancels[] = {
        {"the typed line", 0, "3 of " + kNeedle + " came back on credit memo " + memo() + "; nothing of this charge is left to cancel.",
         false},
        {"the package's line", 1,
         "Cancelled 1 of " + kNeedle + " for 80.00, not all 2 of the charge: 1 came back on credit memo " + memo() + ".", true},
    };
    for (const auto& k : kCancels) {
        SCOPED_TRACE(k.which);
        auto charge = chargeWindowOn("21003");
        const QList<int> rows = needleRows(*charge);
        ASSERT_EQ(rows.size(), 2);
        charge->mshflexList->setRow(rows[k.line]);
        charge->mshflexList_Click();
        ModalAnswers road;
        if (k.cancels)
            road.click("Are you sure you want to Cancel this Charge?", "Yes").drive("frmUserValidation", [](QWidget* dialog) {
                typeText(find<QLineEdit>(dialog, "txtUserID"), "1001");
                pressKey(find<QLineEdit>(dialog, "txtUserID"), Qt::Key_Return);
                typeText(find<QLineEdit>(dialog, "txtAccessCode"), "nurse1");
                typeText(find<QLineEdit>(dialog, "txtReason"), "WRONG PATIENT");
                pressKey(find<QLineEdit>(dialog, "txtReason"), Qt::Key_Return);
            });
        road.click(k.told, "OK");
        cancelFrom(*charge, road);
    }
    EXPECT_EQ(viewed("21003"), 0) << "415.00 less 335.00 credited less 80.00 cancelled";
}
