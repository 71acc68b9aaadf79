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

#include <QHash>

#include <algorithm>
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

    // A new visit charged the needles' line and a 3,500.00 session on one slip.
    QString charged(const QString& idNum, const charging::ChargeLine& needles) {
        db.exec("insert into Patient_Data..tbOutPatient (IdNum, HospNum, AdmDate, AccountNum, Latecharges) "
                "values (?, '00012345', ?, 'PERSONAL', 1)",
                {idNum, QDateTime(kDay, QTime(7, 0))});
        return charging::post(chargetest::demoStay(idNum), {needles, chargetest::line("HD", "HD001", "1", "3500", "3500", "N")}, "1001")
            .slip;
    }

    // A new visit charged the lines and a 3,500.00 session on one slip.
    QString chargedLines(const QString& idNum, QList<charging::ChargeLine> lines) {
        db.exec("insert into Patient_Data..tbOutPatient (IdNum, HospNum, AdmDate, AccountNum, Latecharges) "
                "values (?, '00012345', ?, 'PERSONAL', 1)",
                {idNum, QDateTime(kDay, QTime(7, 0))});
        lines << chargetest::line("HD", "HD001", "1", "3500", "3500", "N");
        return charging::post(chargetest::demoStay(idNum), lines, "1001").slip;
    }
    // The needles' issues on the slip, in the order posted.
    QList<qint64> issuesOf(const QString& slip) {
        QList<qint64> ids;
        const auto rs = db.query("select StockCardID from Inventory..tbInvStockCard where RefNum = ? and ItemID = '21003' "
                                 "and Quantity > 0 order by StockCardID",
                                 {slip});
        for (int r = 0; r < rs.RecordCount(); ++r) ids << rs.value(r, 0).toLongLong();
        return ids;
    }
    // What came back of each issue, units and cents, as the stock card holds it.
    QHash<qint64, std::pair<qint64, qint64>> creditsByIssue(const QString& slip) {
        QHash<qint64, std::pair<qint64, qint64>> back;
        const auto rs = db.query("select IssueID, sum(Quantity), sum(Amount) from Inventory..tbInvStockCard "
                                 "where RefNum = ? and ItemID = '21003' and Quantity < 0 group by IssueID",
                                 {slip});
        for (int r = 0; r < rs.RecordCount(); ++r)
            back[rs.value(r, 0).toLongLong()] = {qRound64(-rs.value(r, 1).toDouble()),
                                                 -text::Money::fromDouble(rs.value(r, 2).toDouble()).cents()};
        return back;
    }
    // The n-th needles' line of the slip as the list of charges shows it.
    charging::ListedCharge lineListed(const QString& idNum, const QString& slip, int n) {
        const auto listed = session::db().call("Hemodialysis..List_All_KidneyCharges", {"00012345", idNum, "KS"});
        QList<std::pair<qint64, int>> rows;
        for (int r = 0; r < listed.RecordCount(); ++r)
            if (listed.value(r, 5).toString().trimmed() == slip && listed.value(r, 1).toString() == "21003" &&
                listed.value(r, 4).toDouble() > 0)
                rows.append({chargetest::listedRow(listed, r).lineId.toLongLong(), r});
        std::sort(rows.begin(), rows.end());
        return n < rows.size() ? chargetest::listedRow(listed, rows[n].second) : charging::ListedCharge{};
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
                    const auto done = charging::cancel(chargetest::demoStay(idNum), chargetest::listedLine(chargetest::demoStay(idNum), slip, "21003"),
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
// request written by another caller at 7 x 142.86, or for no unit or less
// (it would read as an issue once posted), is refused whole, naming the memo,
// item and slip, and nothing is posted. The request procedure itself refuses a
// quantity below one unit by its field and stores nothing; only an older
// program's row reaches the pharmacy.
TEST_F(CreditsTest, ThePharmacyPostsNoCreditAboveWhatTheUnitsCameTo) {
    charging::ChargeLine needles = chargetest::line("CS", "21003", "7", "142.86", "1000", "N");
    needles.priceFromAmount = true;
    const QString slip = charged("290098B", needles);
    ASSERT_FALSE(slip.isEmpty());
    const QString slipped = QStringLiteral(" of item 21003 on charge slip ") + slip;
    const struct { const char* memo; double quantity, amount; QString written, refusal; } kRequests[] = {
        {"CM0707", 7, 1000.02, "",
         "Credit memo CM0707 credits 1,000.02 for 7" + slipped +
             ", but those units come to 1,000.00 of what was charged; nothing was posted."},
        {"CM0700", 0, 0,
         "The return request of item 21003 on charge slip " + slip +
             " was not saved: the quantity returned (0) must be at least 1.",
         "Credit memo CM0700 returns 0" + slipped + "; a return is at least one unit; nothing was posted."},
        {"CM0701", -1, -142.86,
         "The return request of item 21003 on charge slip " + slip +
             " was not saved: the quantity returned (-1) must be at least 1.",
         "Credit memo CM0701 returns -1" + slipped + "; a return is at least one unit; nothing was posted."},
    };
    const auto stockRows = [this] { return db.scalar("select count(*) from Inventory..tbInvStockCard").toInt(); };
    const auto requests = [this] { return db.scalar("select count(*) from Inventory..tbPharmaCommunication").toInt(); };
    const int before = stockRows();
    for (const auto& r : kRequests) {
        SCOPED_TRACE(r.memo);
        const int sent = requests();
        QString written;
        try {
            db->call("STATION..sp_Nurse_Save_CreditMemo_CommunicationFile",
                     {"00012345", "290098B", "CC", "21003", 7, r.quantity, r.amount, slip, r.memo, "", "1001", "HD",
                      "NOT USED"});
        } catch (const db::Error& e) {
            written = e.message();
        }
        EXPECT_EQ(written, r.written);
        if (!written.isEmpty()) {
            EXPECT_EQ(requests(), sent) << "nothing stored";
            db.exec("insert into Inventory..tbPharmaCommunication (HospNum, IDNum, ReturnType, ItemID, QtyIssued, "
                    "Quantity, Amount, ChargeSlip, CreditMemo, UserID, StationID, RequestDate, RecordStatus, isPosted) "
                    "values ('00012345', '290098B', 'CC', '21003', 7, ?, ?, ?, ?, '1001', 'HD', ?, '', 0)",
                    {r.quantity, r.amount, slip, r.memo, db->now()});
        }
        QString refusal;
        try {
            db->call("INVENTORY..Pharma_PostCreditMemo", {r.memo, "PHARM1"});
        } catch (const db::Error& e) {
            refusal = e.message();
        }
        EXPECT_EQ(refusal, r.refusal);
        EXPECT_EQ(stockRows(), before);
        db.exec("update Inventory..tbPharmaCommunication set RecordStatus = 'R' where CreditMemo = ?", {r.memo});
    }
    // Nothing posted: all seven still come back for all they were charged.
    EXPECT_EQ(hospitaldb::itemHolding(db.conn(), "290098B", slip, "21003").credit(text::Quantity::of(7)),
              text::Money::fromCents(100000));
}

namespace {

// The needles' lines of one slip as posted, in order.
struct Needles {
    qint64 units;
    const char* price;
    const char* amount;
    bool fromAmount;          // a request's or a picked package's price, worked out from the amount
    const char* package = "";
    bool inPackage = false;   // the package department's line PK01, its two needles billed in its amount
};

// One change of the slip's needles: units returned (and posted with any sent
// before), units sent and left pending, or a cancellation of one line.
enum Op { ReturnOne, ReturnAll, SendAcross, CancelFirst, CancelLast, CancelPackage, OneAtATime, AllButOne };

// What the lines' credits must be: each return takes its units from the lines
// in the order posted; a part of a line credits its share of the line's own
// amount (halves up), never more than is left of it; the last units of a line,
// and a cancellation, take what is left of it. An item billed in a package
// credits nothing.
struct Ledger {
    struct Line {
        qint64 units, cents, credited = 0, back = 0;
        bool inPackage = false;
    };
    QList<Line> lines;
    qint64 left() const {
        qint64 n = 0;
        for (const Line& l : lines) n += l.units - l.back;
        return n;
    }
    static qint64 take(Line& l, qint64 k) {
        const qint64 rest = l.cents - l.credited;
        const qint64 credit = k == l.units - l.back ? rest : std::min((l.cents * k * 2 + l.units) / (2 * l.units), rest);
        l.credited += credit, l.back += k;
        return credit;
    }
    qint64 give(qint64 k) {
        qint64 credit = 0;
        for (Line& l : lines) {
            const qint64 part = std::min(k, l.units - l.back);
            if (part > 0) credit += take(l, part);
            k -= part;
        }
        return credit;
    }
};

} // namespace

// One slip holding the needles on two and three lines: a picked package's
// line beside the catalogue line, two requests at different amounts, one unit
// package loaded twice, units below a cent and large amounts; every order of
// whole and partial returns and cancellations. Each line's credits sum to its
// amount and none goes above it; a line whose units are all back bills
// nothing; the statement's lines stand at what is still billed. A few orders
// are read back from the printed credit memos and statement.
TEST_F(CreditsTest, EachLineOfASlipCreditsItsOwnAmountInEveryOrder) {
    const struct Slip {
        const char* what;
        QList<Needles> lines;
    } kSlips[] = {
        {"the catalogue's 3 at 80.00 and a picked package's 2 for 160.00",
         {{3, "80", "240", false}, {2, "80", "160", true, "PK01"}}},
        {"the catalogue's 2 at 0.01 and a picked package's 4 for 0.02",
         {{2, "0.01", "0.02", false}, {4, "0.01", "0.02", true, "PK01"}}},
        {"two requests, 2 for 160.00 and 3 for 100.00", {{2, "80", "160", true}, {3, "33.33", "100", true}}},
        {"two requests, 3 for 0.02 and 2 for 0.01", {{3, "0.01", "0.02", true}, {2, "0.01", "0.01", true}}},
        {"a unit package loaded twice and a request of 4 for 0.02",
         {{2, "160", "160", false, "UPK01"}, {2, "160", "160", false, "UPK01"}, {4, "0.01", "0.02", true}}},
        {"7 for 1,000.00, 3 for 100.00 and the catalogue's 2 at 80.00",
         {{7, "142.86", "1000", true}, {3, "33.33", "100", true}, {2, "80", "160", false}}},
        {"the package line's 2 billed in its amount and the catalogue's 3 at 80.00",
         {{2, "", "", false, "", true}, {3, "80", "240", false}}},
    };
    const struct Order {
        const char* what;
        QList<Op> ops;
        bool papers = false;   // read back from the printed memos and statement
    } kOrders[] = {
        {"all at once", {ReturnAll}},
        {"one at a time", {OneAtATime}},
        {"one at a time, the last unit cancelled", {AllButOne, CancelLast}, true},
        {"a part across the lines sent, the rest returned", {SendAcross, ReturnAll}, true},
        {"the first line cancelled, then one at a time", {CancelFirst, OneAtATime}},
        {"one, the first cancelled, the last cancelled", {ReturnOne, CancelFirst, CancelLast, ReturnAll}},
        {"one, the last cancelled, the first cancelled", {ReturnOne, CancelLast, CancelFirst, ReturnAll}},
        {"the first cancelled, one, the last cancelled", {CancelFirst, ReturnOne, CancelLast, ReturnAll}},
        {"the first cancelled, the last cancelled, one", {CancelFirst, CancelLast, ReturnOne, ReturnAll}},
        {"the last cancelled, one, the first cancelled", {CancelLast, ReturnOne, CancelFirst, ReturnAll}},
        {"the last cancelled, the first cancelled, one", {CancelLast, CancelFirst, ReturnOne, ReturnAll}},
        {"one, the package line cancelled, then one at a time", {ReturnOne, CancelPackage, OneAtATime}, true},
    };
    for (const Slip& s : kSlips)
        for (const Order& o : kOrders) {
            SCOPED_TRACE(testing::Message() << s.what << ", " << o.what);
            const QString idNum = QStringLiteral("2910%1B").arg(++stays, 2, 10, QLatin1Char('0'));
            QList<charging::ChargeLine> posted;
            Ledger ledger;
            for (const Needles& n : s.lines) {
                charging::ChargeLine l = chargetest::line("CS", "21003", QByteArray::number(n.units).constData(), n.price,
                                                          n.amount, "N", n.package);
                l.priceFromAmount = n.fromAmount;
                posted << (n.inPackage ? chargetest::line("HDPKG01", "PK01", "1", "6480", "6480") : l);
                ledger.lines.append({n.units, n.inPackage ? 0 : text::Money::fromText(n.amount).cents(), 0, 0, n.inPackage});
            }
            const QString slip = chargedLines(idNum, posted);
            ASSERT_FALSE(slip.isEmpty());
            const QList<qint64> issues = issuesOf(slip);
            ASSERT_EQ(issues.size(), s.lines.size());

            QStringList pending, memos;
            // Every credit of the system against the ledger's, and each line's as the stock card holds it.
            const auto check = [&](const char* step, qint64 credit, qint64 expected) {
                SCOPED_TRACE(step);
                EXPECT_EQ(credit, expected);
                if (!pending.isEmpty()) return;
                const auto back = creditsByIssue(slip);
                qint64 bills = 0;
                for (int n = 0; n < issues.size(); ++n) {
                    const Ledger::Line& l = ledger.lines[n];
                    const auto [units, credited] = back.value(issues[n]);
                    EXPECT_EQ(units, l.back) << "line " << n + 1;
                    if (l.inPackage) continue;   // its stock card keeps the item's amounts; the charges none
                    EXPECT_EQ(credited, l.credited) << "line " << n + 1;
                    EXPECT_LE(credited, l.cents) << "line " << n + 1 << ": no credit above its amount";
                    if (units == l.units) {
                        EXPECT_EQ(credited, l.cents) << "line " << n + 1 << ": every unit back, it bills nothing";
                    }
                    bills += l.cents - l.credited;
                }
                EXPECT_EQ(text::Money::fromDouble(
                              db.scalar("select coalesce(sum(Amount), 0) from Hemodialysis..vwKidneyChargeLines "
                                        "where IdNum = ? and ItemID = '21003'",
                                        {idNum})
                                  .toDouble())
                              .cents(),
                          bills)
                    << "the statement's lines stand at what is still billed";
            };
            const auto returned = [&](qint64 units, bool post) {
                const QString memo = send(idNum, slip, units);
                memos << memo;
                const qint64 credit = text::Money::fromDouble(
                                          db.scalar("select Amount from Inventory..tbPharmaCommunication "
                                                    "where CreditMemo = ?",
                                                    {memo})
                                              .toDouble())
                                          .cents();
                pending << memo;
                if (post)
                    for (const QString& m : std::exchange(pending, {})) db->call("INVENTORY..Pharma_PostCreditMemo", {m, "PHARM1"});
                return credit;
            };
            // The lines the list shows, by their place among the item's lines.
            QList<int> charged;
            for (int n = 0; n < ledger.lines.size(); ++n)
                if (!ledger.lines[n].inPackage) charged << n;
            // What the slip bills besides the needles: the session, and the package line until it is cancelled.
            qint64 besides = 350000 + (charged.size() < ledger.lines.size() ? 648000 : 0);
            const auto cancelled = [&](int k) {
                const int n = charged[k];
                Ledger::Line& l = ledger.lines[n];
                const auto listed = lineListed(idNum, slip, k);
                qint64 bills = 0;
                for (const Ledger::Line& other : ledger.lines) bills += other.cents - other.credited;
                if (l.back == l.units || bills == 0) {
                    // Nothing of the line is left, or nothing of the item bills: refused, nothing written.
                    EXPECT_TRUE(charging::checkCancel(chargetest::demoStay(idNum), listed).has_value()) << "line " << n + 1;
                    return;
                }
                const auto done = charging::cancel(chargetest::demoStay(idNum), listed, "1001", "WRONG PATIENT");
                EXPECT_EQ(done.quantity, text::Quantity::of(l.units - l.back));
                const qint64 expected = Ledger::take(l, l.units - l.back);
                check("cancel", done.amount.cents(), expected);
            };
            for (const Op op : o.ops) {
                if (ledger.left() == 0) break;
                switch (op) {
                case ReturnOne: check("one", returned(1, true), ledger.give(1)); break;
                case ReturnAll: {
                    const qint64 all = ledger.left();
                    check("all", returned(all, true), ledger.give(all));
                    break;
                }
                case SendAcross: {
                    const qint64 across = std::min(ledger.lines[0].units - ledger.lines[0].back + 1, ledger.left());
                    check("across", returned(across, false), ledger.give(across));
                    break;
                }
                case OneAtATime:
                case AllButOne:
                    while (ledger.left() > (op == AllButOne ? 1 : 0)) check("one of many", returned(1, true), ledger.give(1));
                    break;
                case CancelFirst: cancelled(0); break;
                case CancelLast: cancelled(int(charged.size()) - 1); break;
                case CancelPackage: {
                    // The package line takes back what the stay holds of its needles, and credits its own amount.
                    if (charged.size() == ledger.lines.size()) break;
                    const auto done = charging::cancel(chargetest::demoStay(idNum), chargetest::listedLine(chargetest::demoStay(idNum), slip, "PK01"),
                                                       "1001", "WRONG PATIENT");
                    EXPECT_EQ(done.amount, text::Money::fromCents(648000));
                    for (Ledger::Line& l : ledger.lines)
                        if (l.inPackage) l.back = l.units;
                    besides = 350000;
                    check("the package", 0, 0);
                    break;
                }
                }
            }
            for (const QString& m : std::exchange(pending, {})) db->call("INVENTORY..Pharma_PostCreditMemo", {m, "PHARM1"});
            // A unit whose item bills nothing any more cannot be cancelled, but it can be returned.
            if (const qint64 rest = ledger.left(); rest > 0) check("the rest", returned(rest, true), ledger.give(rest));
            EXPECT_EQ(ledger.left(), 0);
            check("at the end", 0, 0);
            if (!o.papers) continue;
            // The memos print what each credited, and the statement what the slip bills besides the needles.
            for (const QString& memo : QStringList{memos.first(), memos.last()}) {
                const QString printed = memoPaper(idNum, memo);
                const double amount =
                    db.scalar("select Amount from Inventory..tbPharmaCommunication where CreditMemo = ?", {memo}).toDouble();
                EXPECT_TRUE(printed.contains(text::Money::fromDouble(amount).format())) << printed.toStdString();
            }
            EXPECT_TRUE(reporttest::lines(statementPaper(idNum))
                            .contains("TOTAL CHARGES " + text::Money::fromCents(besides).format()))
                << statementPaper(idNum).toStdString();
        }
}

// The last unit of 2 for 0.01, which credits nothing, can still be returned,
// but not cancelled. (A rest sent before a revoke posts at what it was sent
// for: the memo orders of the issue-credit tests.)
TEST_F(CreditsTest, AUnitCreditingNothingIsReturnedNotCancelled) {
    const auto credit = [this](const QString& memo) {
        return db.scalar("select Amount from Inventory..tbPharmaCommunication where CreditMemo = ?", {memo}).toDouble();
    };
    charging::ChargeLine needles = chargetest::line("CS", "21003", "2", "0.01", "0.01", "N");
    needles.priceFromAmount = true;
    const QString slip = charged("290096B", needles);
    ASSERT_FALSE(slip.isEmpty());
    db->call("INVENTORY..Pharma_PostCreditMemo", {send("290096B", slip, 1), "PHARM1"});
    const auto refused = charging::checkCancel(chargetest::demoStay("290096B"), chargetest::listedLine(chargetest::demoStay("290096B"), slip, "21003"));
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->text, "Can't Cancel this Charges. The Total Amount is already Zero!");
    const QString last = send("290096B", slip, 1);
    EXPECT_EQ(credit(last), 0);
    db->call("INVENTORY..Pharma_PostCreditMemo", {last, "PHARM1"});
    EXPECT_EQ(hospitaldb::itemHolding(db.conn(), "290096B", slip, "21003").held(), text::Quantity());
}
