// What each issue of an item took back, read one way: money that an earlier
// version wrote (its returns and cancellations credited at the item's average
// and naming no issue, its package items told apart only by the package's tag)
// reads after the upgrade as it read before, and every unit left comes back
// without taking a line past what it was charged; a credit memo is posted at
// what it was sent for, whatever was sent, revoked or posted around it. On both
// engines.
#include <gtest/gtest.h>

#include <algorithm>

#include "charging/ChargePosting.h"
#include "charging/ChargeTestData.h"
#include "hospitaldb/Schema.h"
#include "hospitaldb/StayMoney.h"
#include "platform/db/Connection.h"
#include "platform/text/Quantity.h"
#include "requests/ReturnSend.h"
#include "session/Session.h"
#include "support/SessionDb.h"

// Amounts and quantities as they read in a failed check.
namespace text {
inline void PrintTo(const Money& m, std::ostream* os) { *os << m.format().toStdString(); }
inline void PrintTo(const Quantity& q, std::ostream* os) { *os << q.toString().toStdString(); }
} // namespace text

// Named: the tests of this program are compiled together.
namespace issuecredits {

namespace {

const QDate kDay(2026, 6, 15);
const QString kItem = QStringLiteral("21003");

text::Money money(const QVariant& v) { return text::Money::fromDouble(v.toDouble()); }
text::Money cents(qint64 c) { return text::Money::fromCents(c); }

// One needles' line of a slip as posted: a line of its own (a request's or a
// picked package's amount, or the catalogue's price), or the package line PK01
// whose 2 needles are billed in its amount.
struct Needles {
    qint64 units;
    const char* price;
    const char* amount;
    bool fromAmount = false;
    const char* package = "";
    bool packageLine = false;
};

struct IssueCreditsTest : ::testing::Test {
    testsupport::SessionDb db;
    int stays = 0;

    IssueCreditsTest() {
        db->pinClock(QDateTime(kDay, QTime(8, 0)));
        chargetest::seedReceivableUnit(db);
    }

    // A new visit charged the needles' lines and a 3,500.00 session on one slip.
    QString charged(const QString& idNum, const QList<Needles>& needles) {
        db.exec("insert into Patient_Data..tbOutPatient (IdNum, HospNum, AdmDate, AccountNum, Latecharges) "
                "values (?, '00012345', ?, 'PERSONAL', 1)",
                {idNum, QDateTime(kDay, QTime(7, 0))});
        QList<charging::ChargeLine> lines;
        for (const Needles& n : needles) {
            charging::ChargeLine l = chargetest::line("CS", "21003", QByteArray::number(n.units).constData(), n.price,
                                                      n.amount, "N", n.package);
            l.priceFromAmount = n.fromAmount;
            lines << (n.packageLine ? chargetest::line("HDPKG01", "PK01", "1", "6480", "6480") : l);
        }
        lines << chargetest::line("HD", "HD001", "1", "3500", "3500", "N");
        return charging::post(chargetest::demoStay(idNum), lines, "1001").slip;
    }
    QString newStay() { return QStringLiteral("2930%1B").arg(++stays, 2, 10, QLatin1Char('0')); }

    QString send(const QString& idNum, const QString& slip, qint64 units) {
        requests::ReturnSend s;
        s.hospNum = "00012345", s.idNum = idNum, s.supplies = true, s.user = "1001", s.reason = "NOT USED";
        s.station = "HD";
        s.lines = {{slip, kItem, "", QString::number(units), ""}};
        return requests::SendReturns(db.conn(), s);
    }
    void post(const QString& memo) { db->call("INVENTORY..Pharma_PostCreditMemo", {memo, "PHARM1"}); }
    void revoke(const QString& idNum, const QString& slip, const QString& memo) {
        db->call("STATION..sp_Nurse_RevokeReturnRequest", {idNum, slip, kItem, memo, "1001", "SENT TWICE"});
    }
    text::Money memoAmount(const QString& memo) {
        return money(db.scalar("select Amount from Inventory..tbPharmaCommunication where CreditMemo = ?", {memo}));
    }
    hospitaldb::ItemHolding held(const QString& idNum, const QString& slip) {
        return hospitaldb::itemHolding(db.conn(), idNum, slip, kItem);
    }
    // The n-th needles' line that the list of charges shows on the slip.
    charging::ListedCharge listed(const QString& idNum, const QString& slip, int n) {
        const auto rows = session::db().call("Hemodialysis..List_All_KidneyCharges", {"00012345", idNum, "KS"});
        QList<std::pair<qint64, int>> found;
        for (int r = 0; r < rows.RecordCount(); ++r)
            if (rows.value(r, 5).toString().trimmed() == slip && rows.value(r, 1).toString() == kItem &&
                rows.value(r, 4).toDouble() > 0)
                found.append({chargetest::listedRow(rows, r).lineId.toLongLong(), r});
        std::sort(found.begin(), found.end());
        return n < found.size() ? chargetest::listedRow(rows, found[n].second) : charging::ListedCharge{};
    }
    // What the needles still bill, as the charge view (and so every statement,
    // list and ledger) reads them.
    text::Money needlesBill(const QString& idNum) {
        return money(db.scalar("select coalesce(sum(Amount), 0) from Hemodialysis..vwKidneyChargeLines "
                               "where IdNum = ? and ItemID = ?",
                               {idNum, kItem}));
    }

    // What the stay's money reads everywhere: every line of the charge view and
    // the stay's net.
    QStringList figures(const QString& idNum) {
        QStringList out;
        const auto rs = db.query("select LineSource, LineOrder, Status, ItemID, Quantity, Amount, PackageID "
                                 "from Hemodialysis..vwKidneyChargeLines where IdNum = ? order by LineSource, LineOrder",
                                 {idNum});
        for (int r = 0; r < rs.RecordCount(); ++r)
            out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                       .arg(rs.value(r, 0).toString(), rs.value(r, 1).toString(), rs.value(r, 2).toString(),
                            rs.value(r, 3).toString(), QString::number(rs.value(r, 4).toDouble()),
                            money(rs.value(r, 5)).format(), rs.value(r, 6).toString());
        out << QStringLiteral("net ") + hospitaldb::stayNet(db.conn(), idNum).format();
        return out;
    }

    // The rules every reading must keep: no unit taken back twice, no line
    // credited above its amount, a line with every unit back at nothing, and
    // the charge view billing what the lines still hold.
    void expectSound(const QString& idNum, const QString& slip) {
        const auto h = held(idNum, slip);
        text::Money bills;
        for (int n = 0; n < h.lines.size(); ++n) {
            SCOPED_TRACE(testing::Message() << "line " << n + 1);
            const hospitaldb::IssueLine& l = h.lines[n];
            EXPECT_LE(l.taken(), l.units) << "no unit back twice";
            if (l.packageItem) continue;
            const text::Money credits = l.cancelledAmount + l.credited + l.pendingCredit;
            EXPECT_LE(credits, l.amount) << "no line credited above its amount";
            if (l.free() == text::Quantity()) {
                EXPECT_EQ(credits, l.amount) << "every unit back: it bills nothing";
            }
            bills += l.amount - l.cancelledAmount - l.credited;
        }
        EXPECT_EQ(needlesBill(idNum), bills) << "the charge view bills what the lines hold";
    }
};

// --- Rows as the earlier versions wrote them ---------------------------------

// The database as the earlier schema left it: the step that places old credits,
// and every step after it, undone (the upgrade runs them all again).
void backToTheEarlierSchema(db::Connection& c) {
    int placing = 0;
    for (const hospitaldb::SchemaStep& step : hospitaldb::embeddedSchemaSteps())
        if (step.name == QLatin1String("044_issue_credits.sql")) placing = step.version;
    ASSERT_GT(placing, 0) << "the step that places old credits";
    c.exec("drop view Hemodialysis..vwStayAdmission");
    c.exec("drop table Inventory..tbInvIssueCredit");
    c.exec("drop table Hemodialysis..tbUpgradeNote");
    c.exec("drop table Password..tbWrongTries");
    c.exec("drop table Hemodialysis..tbSaveReceipt");
    c.exec("drop table Hemodialysis..tbDatabaseIdentity");
    c.stopKeyingWrites();   // (as the earlier version wrote)
    c.exec("delete from Hemodialysis..tbSchemaVersion where Version >= ?", {placing});
}

// One change the earlier version made: a return posted at the item's average
// (its stock row names no issue), a cancellation of the n-th line (its stock row
// names no issue, its record names the line), or a return sent and pending.
struct OldChange {
    enum Kind { Returned, Cancelled, Pending } kind;
    qint64 units;
    qint64 cents;
    int line = 0;
};

struct OldCase {
    const char* what;
    QList<Needles> lines;
    bool tagged;   // the earlier posting tagged every stock row of the item with the package's code
    QList<OldChange> changes;
};

} // namespace

// U1 to U5: slips made, returned and cancelled by the earlier version, then
// upgraded. The upgrade changes no figure of the stay; the step marks the
// package's issues and places every old credit on the lines (a cancellation on
// the line it names, a return's units in issue order, an average above a line
// carried on to the next); then every unit left comes back, one at a time, for
// what is left of its line, and the needles bill nothing.
TEST_F(IssueCreditsTest, MoneyWrittenBeforeTheUpgradeReadsAsWrittenAndEveryUnitLeftComesBack) {
    const QList<Needles> u1{{2, "80", "160", true}, {3, "33.33", "100", true}};
    const OldCase kCases[] = {
        {"U1: 1 returned at the average, the second line cancelled", u1, false,
         {{OldChange::Returned, 1, 5200}, {OldChange::Cancelled, 3, 10000, 1}}},
        {"U2: the package, 3 at 80.00 and the package again, tagged", {{2, "", "", false, "", true},
                                                                       {3, "80", "240"},
                                                                       {2, "", "", false, "", true}},
         true, {}},
        {"U3: the package, then a picked 3 for 100.00, tagged",
         {{2, "", "", false, "", true}, {3, "33.33", "100", true, "PK01"}}, true, {}},
        {"U4: 2 returned at the average over 3 for 0.02, 2 for 0.01 and 2 at 80.00, the second line cancelled",
         {{3, "0.01", "0.02", true}, {2, "0.01", "0.01", true}, {2, "80", "160"}}, false,
         {{OldChange::Returned, 2, 4572}, {OldChange::Cancelled, 2, 1, 1}}},
        {"U4: 1 returned at the average of 1 for 0.01 and 3 at 80.00", {{1, "0.01", "0.01", true}, {3, "80", "240"}},
         false, {{OldChange::Returned, 1, 6000}}},
        {"U5: 1 returned at the average, 3 sent at the average and pending", u1, false,
         {{OldChange::Returned, 1, 5200}, {OldChange::Pending, 3, 15600}}},
        // An average below the line whose last units it took: the line reads all
        // back at its amount, the next line takes what the average fell short of.
        {"2 returned at the average, all of the first line", u1, false, {{OldChange::Returned, 2, 10400}}},
        {"3 sent at the average and pending, all of the first line and one more", u1, false,
         {{OldChange::Pending, 3, 15600}}},
    };
    // Every case on a stay of its own in one database at the earlier schema.
    backToTheEarlierSchema(db.conn());
    struct Written {
        QString idNum, slip;
        QStringList before;
    };
    QList<Written> written;
    int memos = 0;
    for (const OldCase& k : kCases) {
        SCOPED_TRACE(k.what);
        db->pinClock(QDateTime(kDay, QTime(8, 0)));
        const QString idNum = newStay();
        const QString slip = charged(idNum, k.lines);
        ASSERT_FALSE(slip.isEmpty());
        // What the earlier version wrote: no package mark, the package's tag on every row.
        db.exec("update Inventory..tbInvStockCard set InPackage = 0, IssueID = null where RefNum = ?", {slip});
        if (k.tagged)
            db.exec("update Inventory..tbInvStockCard set PackageID = 'PK01' where RefNum = ? and ItemID = ?", {slip, kItem});
        const auto logbook = db.query("select LogbookID from Hemodialysis..tbhemodialysisLogbook where RefNum = ? "
                                      "and ItemID = ? order by LogbookID",
                                      {slip, kItem});
        for (const OldChange& o : k.changes) {
            db->pinClock(QDateTime(kDay, QTime(9, 0)).addSecs(60 * ++memos));
            const QDateTime at = db->now();
            const QString memo = QStringLiteral("CMOLD%1").arg(memos);
            const double q = double(o.units), a = double(o.cents) / 100;
            if (o.kind != OldChange::Cancelled)
                db.exec("insert into Inventory..tbPharmaCommunication (HospNum, IDNum, ReturnType, ItemID, QtyIssued, "
                        "Quantity, Amount, ChargeSlip, CreditMemo, UserID, StationID, Reason, RequestDate, RecordStatus, "
                        "isPosted) values ('00012345', ?, 'CC', ?, 0, ?, ?, ?, ?, '1001', 'HD', 'NOT USED', ?, ?, ?)",
                        {idNum, kItem, q, a, slip, memo, at,
                         o.kind == OldChange::Pending ? QStringLiteral("") : QStringLiteral("P"),
                         o.kind == OldChange::Pending ? 0 : 1});
            if (o.kind == OldChange::Pending) continue;
            db.exec("insert into Inventory..tbInvStockCard (HospNum, IdNum, ItemID, TransDate, RefNum, Quantity, Amount, "
                    "UserID, LocationID, InventoryType, StockCardRevenueID, PatientType, CreditMemoNum) "
                    "values ('00012345', ?, ?, ?, ?, ?, ?, '1001', '21', 'CS', 'CS', 'O', ?)",
                    {idNum, kItem, at, slip, -q, -a, o.kind == OldChange::Returned ? memo : QString()});
            if (o.kind == OldChange::Cancelled)
                db.exec("insert into Hemodialysis..tbKidneyCancelledLines (LineSource, LineID, RefNum, ItemID, UserID, "
                        "CancelledAt) values ('S', ?, ?, ?, '1001', ?)",
                        {logbook.value(o.line, 0), slip, kItem, at});
        }
        written.append({idNum, slip, figures(idNum)});
    }
    db->pinClock(QDateTime(kDay, QTime(10, 0)));

    hospitaldb::upgradeSchema(db.conn());
    for (int c = 0; c < written.size(); ++c)
        EXPECT_EQ(figures(written[c].idNum), written[c].before) << kCases[c].what << ": the upgrade changes no figure";
    hospitaldb::upgradeSchema(db.conn());
    for (int c = 0; c < written.size(); ++c)
        EXPECT_EQ(figures(written[c].idNum), written[c].before) << kCases[c].what << ": a second upgrade changes nothing";

    for (int c = 0; c < written.size(); ++c) {
        const OldCase& k = kCases[c];
        const QString idNum = written[c].idNum, slip = written[c].slip;
        SCOPED_TRACE(k.what);
        expectSound(idNum, slip);
        // The package's issues are marked; the lines of their own are not.
        const auto h = held(idNum, slip);
        qint64 packages = 0;
        for (int n = 0; n < k.lines.size(); ++n) {
            EXPECT_EQ(h.lines.value(n).packageItem, k.lines[n].packageLine) << "line " << n + 1;
            packages += k.lines[n].packageLine ? 1 : 0;
        }
        // A memo pending at the upgrade posts at what it was sent for.
        for (const QString& memo : h.pendingMemos) {
            const text::Money sent = memoAmount(memo);
            EXPECT_NO_THROW(post(memo));
            EXPECT_EQ(-money(db.scalar("select sum(Amount) from Inventory..tbInvStockCard where CreditMemoNum = ?", {memo})),
                      sent);
            expectSound(idNum, slip);
        }
        // Every unit left comes back, one at a time, for no more than its line holds.
        while (held(idNum, slip).free() > text::Quantity()) {
            post(send(idNum, slip, 1));
            expectSound(idNum, slip);
        }
        EXPECT_EQ(needlesBill(idNum), text::Money()) << "every needle back, the needles bill nothing";
        EXPECT_EQ(hospitaldb::stayNet(db.conn(), idNum), cents(350000 + 648000 * packages))
            << "the stay owes its session and its packages";
    }
}

// The figures the cases above come to, one by one: where each old credit
// went, and what each unit left credits.
TEST_F(IssueCreditsTest, OldCreditsArePlacedOnTheLinesTheyTookAndTheRestCreditsWhatIsLeft) {
    backToTheEarlierSchema(db.conn());
    const auto old = [this](const QString& idNum, const QString& slip, const char* memo, double q, double a) {
        db.exec("insert into Inventory..tbInvStockCard (HospNum, IdNum, ItemID, TransDate, RefNum, Quantity, Amount, "
                "UserID, LocationID, InventoryType, StockCardRevenueID, PatientType, CreditMemoNum) "
                "values ('00012345', ?, ?, ?, ?, ?, ?, '1001', '21', 'CS', 'CS', 'O', ?)",
                {idNum, kItem, db->now(), slip, -q, -a, QString::fromLatin1(memo)});
    };
    const auto pending = [this](const QString& idNum, const QString& slip, const char* memo, double q, double a) {
        db.exec("insert into Inventory..tbPharmaCommunication (HospNum, IDNum, ReturnType, ItemID, QtyIssued, Quantity, "
                "Amount, ChargeSlip, CreditMemo, UserID, StationID, RequestDate, RecordStatus, isPosted) "
                "values ('00012345', ?, 'CC', ?, 0, ?, ?, ?, ?, '1001', 'HD', ?, '', 0)",
                {idNum, kItem, q, a, slip, QString::fromLatin1(memo), db->now()});
    };
    // U1 and U5: 2 for 160.00 and 3 for 100.00, 1 back at 52.00; the second line
    // cancelled (3 for 100.00), or 3 more sent at 156.00 and pending.
    const QString u1 = newStay(), u1Slip = charged(u1, {{2, "80", "160", true}, {3, "33.33", "100", true}});
    old(u1, u1Slip, "CMU1", 1, 52);
    db.exec("insert into Inventory..tbInvStockCard (HospNum, IdNum, ItemID, TransDate, RefNum, Quantity, Amount, UserID, "
            "LocationID, InventoryType, StockCardRevenueID, PatientType) "
            "values ('00012345', ?, ?, ?, ?, -3, -100, '1001', '21', 'CS', 'CS', 'O')",
            {u1, kItem, db->now(), u1Slip});
    db.exec("insert into Hemodialysis..tbKidneyCancelledLines (LineSource, LineID, RefNum, ItemID, UserID, CancelledAt) "
            "select 'S', max(LogbookID), RefNum, ItemID, '1001', ? from Hemodialysis..tbhemodialysisLogbook "
            "where RefNum = ? and ItemID = ? group by RefNum, ItemID",
            {db->now(), u1Slip, kItem});
    const QString u5 = newStay(), u5Slip = charged(u5, {{2, "80", "160", true}, {3, "33.33", "100", true}});
    old(u5, u5Slip, "CMU5A", 1, 52);
    pending(u5, u5Slip, "CMU5B", 3, 156);
    // U4: 3 for 0.02, 2 for 0.01 and 2 at 80.00, 2 back at 45.72.
    const QString u4 = newStay(),
                  u4Slip = charged(u4, {{3, "0.01", "0.02", true}, {2, "0.01", "0.01", true}, {2, "80", "160"}});
    old(u4, u4Slip, "CMU4", 2, 45.72);
    // U3: the package's 2 needles, then a picked 3 for 100.00, every row tagged with the package.
    const QString u3 = newStay(),
                  u3Slip = charged(u3, {{2, "", "", false, "", true}, {3, "33.33", "100", true, "PK01"}});
    db.exec("update Inventory..tbInvStockCard set InPackage = 0, PackageID = 'PK01' where RefNum = ? and ItemID = ?",
            {u3Slip, kItem});
    hospitaldb::upgradeSchema(db.conn());

    const auto line = [this](const QString& idNum, const QString& slip, int n) {
        const auto l = held(idNum, slip).lines[n];
        return QStringLiteral("%1+%2+%3/%4").arg(l.returned.toString(), l.cancelled.toString(), l.pending.toString(),
                                               (l.credited + l.cancelledAmount + l.pendingCredit).format());
    };
    // The cancellation on the line its record names; the last needle is the first line's.
    EXPECT_EQ(line(u1, u1Slip, 0), "1+0+0/52.00");
    EXPECT_EQ(line(u1, u1Slip, 1), "0+3+0/100.00");
    const QString last = send(u1, u1Slip, 1);
    EXPECT_EQ(memoAmount(last), cents(10800));
    // The pending 156.00: the first line's last needle takes what is left of it,
    // the second line's two the rest; it posts so, and the last needle takes 52.00.
    EXPECT_EQ(line(u5, u5Slip, 0), "1+0+1/160.00");
    EXPECT_EQ(line(u5, u5Slip, 1), "0+0+2/48.00");
    EXPECT_EQ(charging::checkCancel(chargetest::demoStay(u5), listed(u5, u5Slip, 1))->text,
              "3 of AV FISTULA NEEDLE 16G (21003) are pending return on credit memo CMU5B; cancel the return first.");
    post("CMU5B");
    const auto cancelled = charging::cancel(chargetest::demoStay(u5), listed(u5, u5Slip, 1), "1001", "WRONG PATIENT");
    EXPECT_EQ(cancelled.amount, cents(5200)) << "cancellations are free again once it posted";
    EXPECT_EQ(needlesBill(u5), text::Money());
    // 45.72 over the lines in issue order, each up to its amount: the 0.02 line's
    // 2 needles take its 0.02, the 0.01 line 0.01, the 80.00 line the 45.69 left.
    EXPECT_EQ(line(u4, u4Slip, 0), "2+0+0/0.02");
    EXPECT_EQ(line(u4, u4Slip, 1), "0+0+0/0.01");
    EXPECT_EQ(line(u4, u4Slip, 2), "0+0+0/45.69");
    const QString third = send(u4, u4Slip, 1);
    EXPECT_EQ(memoAmount(third), text::Money()) << "the 0.02 line's last needle: old credits took it all";
    const QString twoOfSecond = send(u4, u4Slip, 2);
    EXPECT_EQ(memoAmount(twoOfSecond), text::Money()) << "the 0.01 line: old credits took it all";
    const QString lastTwo = send(u4, u4Slip, 2);
    EXPECT_EQ(memoAmount(lastTwo), cents(11431));
    for (const QString& m : {third, twoOfSecond, lastTwo}) post(m);
    EXPECT_EQ(needlesBill(u4), text::Money());
    // Cancelling the package takes its own 2 needles back; the picked 3 come back for their 100.00.
    charging::cancel(chargetest::demoStay(u3), chargetest::listedLine(chargetest::demoStay(u3), u3Slip, "PK01"), "1001", "WRONG PATIENT");
    EXPECT_EQ(line(u3, u3Slip, 0), "0+2+0/160.00") << "its stock card keeps the item's amounts, the charges none";
    EXPECT_EQ(line(u3, u3Slip, 1), "0+0+0/0.00");
    const QString picked = send(u3, u3Slip, 3);
    EXPECT_EQ(memoAmount(picked), cents(10000));
    post(picked);
    EXPECT_EQ(needlesBill(u3), text::Money());
    EXPECT_EQ(hospitaldb::stayNet(db.conn(), u3), cents(350000)) << "the session alone; never below what was charged";
}

namespace {

// One step of the memo orders: a send of memo A (1 unit) or B (the rest), the
// revoke of one, the posting of the other, a send C of whatever is free and
// its posting.
enum class Ev { SendA, SendB, Revoke, Post, SendC, PostC };

// Every order of the steps in which each memo is sent before it is revoked or
// posted, A before B, and C after both sends and the revoke.
QList<QList<Ev>> memoOrders(bool revokeA) {
    QList<Ev> evs{Ev::SendA, Ev::SendB, Ev::Revoke, Ev::Post, Ev::SendC, Ev::PostC};
    std::sort(evs.begin(), evs.end());
    QList<QList<Ev>> out;
    do {
        const auto at = [&evs](Ev e) { return evs.indexOf(e); };
        const Ev revoked = revokeA ? Ev::SendA : Ev::SendB, posted = revokeA ? Ev::SendB : Ev::SendA;
        if (at(Ev::SendA) < at(Ev::SendB) && at(revoked) < at(Ev::Revoke) && at(posted) < at(Ev::Post) &&
            at(Ev::Revoke) < at(Ev::SendC) && at(Ev::SendB) < at(Ev::SendC) && at(Ev::SendC) < at(Ev::PostC))
            out << evs;
    } while (std::next_permutation(evs.begin(), evs.end()));
    return out;
}

} // namespace

// A memo's amount is fixed when it is sent. N1: of 2 for 160.01, A returns 1
// (80.01) and B the other (80.00, the rest); A is revoked; B posts at its 80.00
// and the unit A freed comes back at the 80.01 left. The same for every order of
// the two sends, the revoke of either, the posting of the other, and a send of
// what is free, on lines of 2 for 0.01, 2 for 160.01 and 3 for 0.02: after each
// step no line is credited above its amount, nothing is back twice, the item's
// reading counts each pending memo at what it says, and at the end every unit is
// back, every memo posted or revoked, and the needles bill nothing.
TEST_F(IssueCreditsTest, AMemoPostsAtWhatItWasSentForInEveryOrderOfSendsRevokesAndPostings) {
    {
        SCOPED_TRACE("N1");
        const QString idNum = newStay(), slip = charged(idNum, {{2, "80.01", "160.01", true}});
        const QString a = send(idNum, slip, 1), b = send(idNum, slip, 1);
        EXPECT_EQ(memoAmount(a), cents(8001));
        EXPECT_EQ(memoAmount(b), cents(8000));
        revoke(idNum, slip, a);
        EXPECT_EQ(held(idNum, slip).pendingCredit, cents(8000)) << "B counts at what it says";
        EXPECT_NO_THROW(post(b));
        const QString c = send(idNum, slip, 1);
        EXPECT_EQ(memoAmount(c), cents(8001));
        post(c);
        EXPECT_EQ(needlesBill(idNum), text::Money());
        expectSound(idNum, slip);
    }
    const struct Line {
        const char* what;
        Needles needles;
    } kLines[] = {
        {"2 for 0.01", {2, "0.01", "0.01", true}},
        {"2 for 160.01", {2, "80.01", "160.01", true}},
        {"3 for 0.02", {3, "0.01", "0.02", true}},
    };
    for (const Line& l : kLines)
        for (const bool revokeA : {true, false})
            for (const QList<Ev>& order : memoOrders(revokeA)) {
                const QString idNum = newStay(), slip = charged(idNum, {l.needles});
                ASSERT_FALSE(slip.isEmpty());
                QString a, b, c, steps;
                for (const Ev e : order) {
                    steps += QString::number(int(e));
                    SCOPED_TRACE(testing::Message() << l.what << (revokeA ? ", A revoked" : ", B revoked")
                                                    << ", steps " << steps.toStdString());
                    switch (e) {
                    case Ev::SendA: a = send(idNum, slip, 1); break;
                    case Ev::SendB: b = send(idNum, slip, l.needles.units - 1); break;
                    case Ev::Revoke: revoke(idNum, slip, revokeA ? a : b); break;
                    case Ev::Post: EXPECT_NO_THROW(post(revokeA ? b : a)); break;
                    case Ev::SendC: c = send(idNum, slip, qint64(held(idNum, slip).free().toDouble())); break;
                    case Ev::PostC: EXPECT_NO_THROW(post(c)); break;
                    }
                    expectSound(idNum, slip);
                    // Every pending memo counts at what it says.
                    text::Money pending;
                    for (const QString& m : held(idNum, slip).pendingMemos) pending += memoAmount(m);
                    EXPECT_EQ(held(idNum, slip).pendingCredit, pending);
                }
                EXPECT_EQ(held(idNum, slip).held(), text::Quantity()) << "every unit back";
                EXPECT_EQ(db.scalar("select count(*) from Inventory..tbPharmaCommunication where IDNum = ? "
                                    "and coalesce(RecordStatus, '') = ''",
                                    {idNum})
                              .toInt(),
                          0)
                    << "no memo left that can never post";
                EXPECT_EQ(needlesBill(idNum), text::Money());
            }
}

// A return still pending has been taken off the stay by Billing: a discount of
// the whole net read without it would leave the stay owing -800.00 once the
// pharmacy posts the return. Refused by what is left; the rest may be discounted
// and the stay ends at nothing.
TEST_F(IssueCreditsTest, ADiscountWeighsTheReturnsStillPending) {
    const QString idNum = newStay(), slip = charged(idNum, {{10, "80", "800"}});
    ASSERT_FALSE(slip.isEmpty());
    const QString memo = send(idNum, slip, 10);
    ASSERT_EQ(memoAmount(memo), cents(80000));
    charging::ChargeLine discount;
    discount.dept = "SM", discount.amount = QStringLiteral("4300");
    const auto refusal = charging::checkPosting(chargetest::demoStay(idNum), QList<charging::ChargeLine>{discount});
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->text,
              "Line 1 (SM): a discount of 4,300.00 is more than the bill of 3,500.00: at most 3,500.00 can still be "
              "discounted.");
    discount.amount = QStringLiteral("3500");
    ASSERT_FALSE(charging::post(chargetest::demoStay(idNum), {discount}, "1001").slip.isEmpty());
    post(memo);
    EXPECT_EQ(hospitaldb::stayNet(db.conn(), idNum), text::Money());
    EXPECT_EQ(money(db.scalar("select sum(Amount) from Hemodialysis..vwKidneyChargeLines where IdNum = ?", {idNum})),
              text::Money());
}

// One slip holding the needles inside the package line's amount and on a picked
// package's line of 2 for 160.00 posted after it: the package's needles come
// back first at nothing, the picked ones at their 160.00, whatever both issues'
// package tags say.
TEST_F(IssueCreditsTest, AnIssueBilledInAPackageCreditsNothingBesideAPickedPackagesLine) {
    const QString idNum = newStay(),
                  slip = charged(idNum, {{2, "", "", false, "", true}, {2, "80", "160", true, "PK01"}});
    ASSERT_FALSE(slip.isEmpty());
    const auto h = held(idNum, slip);
    ASSERT_EQ(h.lines.size(), 2);
    EXPECT_EQ(h.credit(text::Quantity::of(2)), text::Money()) << "the package's 2 first";
    EXPECT_EQ(h.credit(text::Quantity::of(4)), cents(16000));
    const QString first = send(idNum, slip, 2), rest = send(idNum, slip, 2);
    EXPECT_EQ(memoAmount(first), text::Money());
    EXPECT_EQ(memoAmount(rest), cents(16000));
    post(first), post(rest);
    EXPECT_EQ(needlesBill(idNum), text::Money());
    expectSound(idNum, slip);
}

} // namespace issuecredits
