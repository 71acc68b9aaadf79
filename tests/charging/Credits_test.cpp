// Every credit of a charged line returns what was charged: returns, whole or in
// parts, sent one after another or together, and a cancellation of what is
// left. Lines priced from their amount (7 for 1,000.00, 3 for 100.00, 2 for
// 160.00) and from the catalogue (10 needles at 80.00). The credits of a line
// sum to its amount exactly, none is more than what was left, a part is its
// share to the cent and the last unit takes what remains; what each memo
// credits is read back from the printed credit memo, and the stay's statement
// prints the session alone at the end. On both engines.
#include <QLineEdit>
#include <QTemporaryDir>

#include <utility>

#include <gtest/gtest.h>

#include "HemoPaths.h"
#include "ReportOutput.h"
#include "charging/ChargePosting.h"
#include "charging/ChargeEntryGrid.h"
#include "charging/ChargeTestData.h"
#include "charging/frmListPackage.h"
#include "hospitaldb/StayMoney.h"
#include "platform/db/Connection.h"
#include "platform/reporting/PagedReport.h"
#include "platform/reporting/Report.h"
#include "platform/ui/FlexGrid.h"
#include "platform/text/Quantity.h"
#include "reports/ReportHelpers.h"
#include "requests/ReturnSend.h"
#include "session/CommandStrings.h"
#include "session/Session.h"
#include "support/SessionDb.h"

namespace {

const QDate kDay(2026, 6, 15);

struct CreditsTest : ::testing::Test {
    testsupport::SessionDb db;
    QTemporaryDir dir;
    int stays = 0;

    CreditsTest() {
        db->pinClock(QDateTime(kDay, QTime(8, 0)));
        chargetest::seedReceivableUnit(db);
    }

    static charging::ChargeContext stay(const QString& idNum) {
        charging::ChargeContext c;
        c.hospNum = "00012345", c.idNum = idNum, c.patientName = "DELOS REYES, MARIO CRUZ", c.roomId = "OPD";
        c.doctorId = "D0101", c.patientType = "O";
        return c;
    }

    // A new visit charged the needles' line and a 3,500.00 session on one slip.
    QString charged(const QString& idNum, const charging::ChargeLine& needles) {
        db.exec("insert into Patient_Data..tbOutPatient (IdNum, HospNum, AdmDate, AccountNum, Latecharges) "
                "values (?, '00012345', ?, 'PERSONAL', 1)",
                {idNum, QDateTime(kDay, QTime(7, 0))});
        return charging::post(stay(idNum), {needles, chargetest::line("HD", "HD001", "1", "3500", "3500", "N")}, "1001")
            .slip;
    }

    QString send(const QString& idNum, const QString& slip, qint64 units) {
        requests::ReturnSend s;
        s.hospNum = "00012345", s.idNum = idNum, s.supplies = true, s.user = "1001", s.reason = "NOT USED";
        s.station = "HD";
        s.lines = {{slip, "21003", "", QString::number(units), ""}};
        return requests::SendReturns(db.conn(), s);
    }

    // The credit memo as printed: its lines rebuilt from what the memo holds.
    QString memoPaper(const QString& idNum, const QString& memo) {
        const auto lines = db->call("Inventory.dbo.Pharma_GetCMPrint", {idNum, memo});
        session::EraseCreditMemo("1001", idNum, memo);
        for (int i = 0; i < lines.RecordCount(); ++i)
            session::AppendCreditMemo("1001", memo, "AV FISTULA NEEDLE 16G", lines.value(i, "Quantity").toDouble(),
                                      lines.value(i, "Amount").toDouble(), lines.value(i, "RefNum").toString(), 0, idNum);
        EXPECT_TRUE(OpenReport(QStringLiteral(HEMO_REPORTS_DIR "/CMSlip.rpt"),
                               {"DELOS REYES, MARIO CRUZ", idNum, "OPD", "00012345", "1001", "1001", "1001", memo,
                                "00012345", "", "NOT USED"}));
        return printed();
    }
    QString statementPaper(const QString& idNum) {
        EXPECT_TRUE(OpenReportTitled(QStringLiteral(HEMO_REPORTS_DIR "/StatementOfAccountPatientsLedgerByDepartment.rpt"),
                                     "BILLING",
                                     {idNum, "PERSONAL", "1200 Acacia Avenue", "DELOS REYES, MARIO CRUZ", "Riverside City",
                                      "PERSONAL", "00012345", kDay.toString("MM/dd/yyyy"), kDay.toString("MM/dd/yyyy"),
                                      "OPD", "", "07:00 AM", "12:00 PM", "DELA CRUZ, ANA", "", ""}));
        return printed();
    }
    QString printed() {
        const QString file = dir.filePath("paper.pdf");
        session::state().CurrentReport->render()->writePdf(file);
        return reporttest::pdfPages(file).join(QLatin1Char('\n'));
    }
};

// One step of a line's credits: units returned and posted, units returned and
// left pending (posted with the next step that posts), or a cancellation of
// what is left.
enum Kind { Return, Send, Cancel };
struct Step {
    Kind kind;
    qint64 units = 0;   // 0: all that is left
};

} // namespace

TEST_F(CreditsTest, TheCreditsOfALineSumToItsAmountInEveryOrder) {
    const struct Line {
        const char* what;
        qint64 units;
        const char* price;
        const char* amount;
        bool fromAmount;
    } kLines[] = {
        {"7 for 1,000.00", 7, "142.86", "1000", true},
        {"3 for 100.00", 3, "33.33", "100", true},
        {"2 for 160.00", 2, "80", "160", true},
        {"10 at 80.00 from the catalogue", 10, "80", "800", false},
    };
    const struct Order {
        const char* what;
        QList<Step> steps;
    } kOrders[] = {
        {"all at once", {{Return}}},
        {"one, then the rest", {{Return, 1}, {Return}}},
        {"one at a time", {{Return, 1}, {Return, 1}, {Return, 1}, {Return, 1}, {Return, 1}, {Return, 1}, {Return, 1},
                           {Return, 1}, {Return, 1}, {Return, 1}}},
        {"one, then the rest cancelled", {{Return, 1}, {Cancel}}},
        {"all cancelled", {{Cancel}}},
        {"two sent, then the rest, posted together", {{Send, 2}, {Return}}},
        {"two, then one, then the rest cancelled", {{Return, 2}, {Return, 1}, {Cancel}}},
    };
    for (const Line& l : kLines)
        for (const Order& o : kOrders) {
            SCOPED_TRACE(testing::Message() << l.what << ", " << o.what);
            const QString idNum = QStringLiteral("2900%1B").arg(++stays, 2, 10, QLatin1Char('0'));
            charging::ChargeLine needles =
                chargetest::line("CS", "21003", QByteArray::number(l.units).constData(), l.price, l.amount, "N");
            needles.priceFromAmount = l.fromAmount;
            const QString slip = charged(idNum, needles);
            ASSERT_FALSE(slip.isEmpty());
            const qint64 amount = text::Money::fromText(l.amount).cents();
            qint64 left = amount, leftUnits = l.units, credited = 0;
            QStringList pending;   // memos sent, not yet posted
            for (const Step& s : o.steps) {
                if (leftUnits == 0) break;
                const qint64 units = s.units == 0 || s.units > leftUnits ? leftUnits : s.units;
                // Its share to the cent (halves up), the last unit what remains.
                const qint64 expected = units == leftUnits ? left : (amount * units * 2 + l.units) / (2 * l.units);
                qint64 credit = 0;
                if (s.kind == Cancel) {
                    const auto done = charging::cancel(stay(idNum), chargetest::listedLine(stay(idNum), slip, "21003"),
                                                       "1001", "WRONG PATIENT");
                    EXPECT_EQ(done.quantity, text::Quantity::of(units));
                    credit = done.amount.cents();
                } else {
                    const QString memo = send(idNum, slip, units);
                    credit = text::Money::fromDouble(
                                 db.scalar("select Amount from Inventory..tbPharmaCommunication where CreditMemo = ?", {memo})
                                     .toDouble())
                                 .cents();
                    // The memo as it prints, before the pharmacy posts it.
                    EXPECT_TRUE(memoPaper(idNum, memo).contains(text::Money::fromCents(credit).format()))
                        << memo.toStdString();
                    pending << memo;
                    if (s.kind == Return)
                        for (const QString& m : std::exchange(pending, {}))
                            db->call("INVENTORY..Pharma_PostCreditMemo", {m, "PHARM1"});
                }
                EXPECT_EQ(credit, expected) << units << " of " << leftUnits << " left";
                EXPECT_GT(credit, 0);
                EXPECT_LE(credit, left) << "no credit above what is left";
                left -= credit, leftUnits -= units, credited += credit;
            }
            for (const QString& m : pending) db->call("INVENTORY..Pharma_PostCreditMemo", {m, "PHARM1"});
            EXPECT_EQ(leftUnits, 0);
            EXPECT_EQ(credited, amount) << "the credits sum to the amount";
            const auto held = hospitaldb::itemHolding(db.conn(), idNum, slip, "21003");
            EXPECT_EQ(held.free(), text::Quantity());
            EXPECT_EQ(held.credit(text::Quantity::of(1)), text::Money()) << "nothing is left to credit";
            // The stay owes the session alone: the needles' line nets to nothing.
            EXPECT_EQ(text::Money::fromDouble(db.scalar("select coalesce(sum(Amount), 0) from "
                                                        "Hemodialysis..vwKidneyChargeLines where IdNum = ? and ItemID = '21003'",
                                                        {idNum})
                                                  .toDouble()),
                      text::Money());
            EXPECT_TRUE(reporttest::lines(statementPaper(idNum)).contains("TOTAL CHARGES 3,500.00"))
                << statementPaper(idNum).toStdString();
        }
}

// A package item as the package picker prices it (7 needles for 1,000.00, its
// price worked out as 142.857...): the save takes it at its amount, and all
// seven returned credit that amount back, not 7 x 142.86.
TEST_F(CreditsTest, APickedPackageItemIsChargedAtItsAmountAndCreditedBackWhole) {
    db.exec("insert into Build_File..tbCoPackage (PackageCode, Description, GrossTotal, StationID) values "
            "('PK70', 'SEVEN NEEDLES', 1000, 15)");
    db.exec("insert into Build_File..tbCoPackageItem (PackageCode, LineNumber, ItemID, RevenueID, Description, "
            "Quantity, Amount, LocationID, ItemState, Dosage) values "
            "('PK70', 1, '21003', 'CS', 'AV FISTULA NEEDLE 16G', 7, 1000, '21', '1', '')");
    ui::FlexGrid grid;
    grid.setCols(12);
    grid.setRows(2);
    QLineEdit packageBox;
    frmListPackage picker(charging::PickerCaller::Charge);
    picker.SourceGrid = &grid;
    picker.PackageIDBox = &packageBox;
    int row = 0;
    for (int r = 1; r < picker.mshflexPackage->Rows(); ++r)
        if (picker.mshflexPackage->TextMatrix(r, 1).trimmed() == "PK70") row = r;
    ASSERT_GT(row, 0);
    picker.mshflexPackage->setRow(row);
    picker.mshflexPackage_Click();
    picker.cmdOption_Click(1);
    ASSERT_EQ(picker.result(), QDialog::Accepted);
    const charging::ChargeLine picked = charging::lineAt(grid, 1);
    ASSERT_EQ(picked.item, "21003");
    ASSERT_EQ(picked.packageCode, "PK70");

    const QString slip = charged("290099B", picked);
    ASSERT_FALSE(slip.isEmpty()) << "the picked line is saved at its amount";
    EXPECT_EQ(text::Money::fromDouble(
                  db.scalar("select Amount from Inventory..tbInvStockCard where RefNum = ? and ItemID = '21003'", {slip})
                      .toDouble()),
              text::Money::fromCents(100000));
    const QString memo = send("290099B", slip, 7);
    EXPECT_EQ(text::Money::fromDouble(
                  db.scalar("select Amount from Inventory..tbPharmaCommunication where CreditMemo = ?", {memo}).toDouble()),
              text::Money::fromCents(100000));
    EXPECT_TRUE(memoPaper("290099B", memo).contains("1,000.00"));
}

// The pharmacy posts what the units come to, not what a request says: a
// request written by another caller at 7 x 142.86 is refused whole, naming the
// memo, item and slip, and nothing is posted.
TEST_F(CreditsTest, ThePharmacyPostsNoCreditAboveWhatTheUnitsCameTo) {
    charging::ChargeLine needles = chargetest::line("CS", "21003", "7", "142.86", "1000", "N");
    needles.priceFromAmount = true;
    const QString slip = charged("290098B", needles);
    ASSERT_FALSE(slip.isEmpty());
    db->call("STATION..sp_Nurse_Save_CreditMemo_CommunicationFile",
             {"00012345", "290098B", "CC", "21003", 7, 7, 1000.02, slip, "CM0707", "", "1001", "HD", "NOT USED"});
    const auto stockRows = [this] { return db.scalar("select count(*) from Inventory..tbInvStockCard").toInt(); };
    const int before = stockRows();
    QString refusal;
    try {
        db->call("INVENTORY..Pharma_PostCreditMemo", {"CM0707", "PHARM1"});
    } catch (const db::Error& e) {
        refusal = e.message();
    }
    EXPECT_EQ(refusal, "Credit memo CM0707 credits 1,000.02 for 7 of item 21003 on charge slip " + slip +
                           ", but those units come to 1,000.00 of what was charged; nothing was posted.");
    EXPECT_EQ(stockRows(), before);
}
