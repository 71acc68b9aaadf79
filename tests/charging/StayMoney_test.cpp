// The changes of one stay's money guard each other: a posting, a discount, a
// cancellation, a return sent and its posting by the pharmacy, in any order and
// let go at once from two workstations, leave the shelf, the stock card, the
// bill adjustments and the charge view agreeing, and the stay's net at zero or
// above. Each change through the program's own saves, on both engines.
#include <gtest/gtest.h>

#include "HemoPaths.h"
#include "charging/ChargePosting.h"
#include "charging/ChargeTestData.h"
#include "charging/Receivable.h"
#include "platform/db/Connection.h"
#include "platform/text/Dates.h"
#include "requests/ReturnSend.h"
#include "session/Lookups.h"
#include "session/Session.h"
#include "support/NumberDrawers.h"
#include "support/SessionDb.h"

using charging::ChargeLine;

namespace {

const QDate kDay(2026, 6, 15);
const QString kNeedle = QStringLiteral("AV FISTULA NEEDLE 16G (21003)");
constexpr double kShelf = 100;   // the needles' shelf before the day

// What a stay's money reads in every place that keeps it, for the needles
// charged 10 x 80.00 on its slip.
struct Books {
    double held;        // the stay's stock card: issued, less what came back
    double pending;     // returns sent, not yet posted
    double requested;   // what the return requests credit, revoked ones aside
    double adjusted;    // Billing's adjustments
    double viewed;      // the needles' lines in the charge view
    double cancelled;   // what cancellations took off
    double net;         // the stay's net as every statement reads it
    double credits;     // what the stay's pending returns will take off it
};

struct StayMoneyTest : ::testing::Test {
    testsupport::SessionDb db;
    QStringList stays;

    StayMoneyTest() {
        db->pinClock(QDateTime(kDay, QTime(8, 0)));
        chargetest::seedReceivableUnit(db);
        db.exec("update Inventory..tbinvent set OnHand = ? where ItemID = '21003' and LocationID = '21'", {kShelf});
    }

    static charging::ChargeContext stay(const QString& idNum) {
        charging::ChargeContext c;
        c.hospNum = "00012345", c.idNum = idNum, c.patientName = "DELOS REYES, MARIO CRUZ", c.roomId = "OPD";
        c.doctorId = "D0101", c.patientType = "O";
        return c;
    }

    // A new visit charged 10 needles at 80.00 and a 3,500.00 session on one slip.
    QString charged(const QString& idNum) {
        db.exec("insert into Patient_Data..tbOutPatient (IdNum, HospNum, AdmDate, AccountNum, Latecharges) "
                "values (?, '00012345', ?, 'PERSONAL', 1)",
                {idNum, QDateTime(kDay, QTime(7, 0))});
        stays << idNum;
        return charging::post(stay(idNum), {chargetest::line("CS", "21003", "10", "80", "800", "N"),
                                            chargetest::line("HD", "HD001", "1", "3500", "3500", "N")},
                              "1001")
            .slip;
    }

    double number(const char* sql, const QString& idNum) { return db.scalar(QLatin1String(sql), {idNum}).toDouble(); }

    Books books(const QString& idNum) {
        return {number("select coalesce(sum(Quantity), 0) from Inventory..tbInvStockCard "
                       "where IdNum = ? and ItemID = '21003'", idNum),
                number("select coalesce(sum(Quantity), 0) from Inventory..tbPharmaCommunication "
                       "where IDNum = ? and ItemID = '21003' and coalesce(RecordStatus, '') = ''", idNum),
                number("select coalesce(sum(Amount), 0) from Inventory..tbPharmaCommunication "
                       "where IDNum = ? and ItemID = '21003' and coalesce(RecordStatus, '') <> 'R'", idNum),
                number("select coalesce(sum(Amount), 0) from Billing..tbBillAdjustInfo where IdNum = ? "
                       "and ItemID = '21003'", idNum),
                number("select coalesce(sum(Amount), 0) from Hemodialysis..vwKidneyChargeLines "
                       "where IdNum = ? and ItemID = '21003'", idNum),
                number("select coalesce(-sum(Amount), 0) from Inventory..tbInvStockCard where IdNum = ? "
                       "and ItemID = '21003' and Quantity < 0 and coalesce(CreditMemoNum, '') = ''", idNum),
                db->call("HemoDialysis..List_All_KidneyCharges_TotalAmount", {"00012345", idNum, "KS"}).number("Amount"),
                number("select coalesce(sum(Amount), 0) from Inventory..tbPharmaCommunication "
                       "where IDNum = ? and coalesce(RecordStatus, '') = ''", idNum)};
    }

    // Every unit of the line is kept, cancelled or credited, once; the view shows
    // what is kept at its price; Billing adjusted what the returns credit; the
    // stay owes nothing below zero; the shelf holds what the stays gave back.
    void expectAgree(const QString& idNum) {
        SCOPED_TRACE(idNum.toStdString());
        const Books b = books(idNum);
        EXPECT_DOUBLE_EQ(b.viewed, 80 * b.held);
        EXPECT_DOUBLE_EQ(b.adjusted, b.requested);
        EXPECT_DOUBLE_EQ(b.cancelled + b.adjusted + 80 * (b.held - b.pending), 800);
        EXPECT_GE(b.net - b.credits, 0);
        double out = 0;
        for (const QString& s : stays) out += books(s).held;
        EXPECT_DOUBLE_EQ(db.scalar("select OnHand from Inventory..tbinvent where ItemID = '21003' and LocationID = '21'")
                             .toDouble(),
                         kShelf - out);
    }
};

// One change through its save: "" when it was made, else the refusal's text.
struct Day {
    StayMoneyTest& t;
    QString idNum, slip, memo, discount;

    Day(StayMoneyTest& test, const QString& stay) : t(test), idNum(stay) {}

    charging::ChargeContext stay() const { return StayMoneyTest::stay(idNum); }
    QString returnNeedles(const char* quantity) {
        requests::ReturnSend send;
        send.hospNum = "00012345", send.idNum = idNum, send.supplies = true, send.user = "1001";
        send.reason = "NOT USED", send.station = "HD";
        send.lines = {{slip, "21003", "10", quantity, ""}};
        try {
            memo = requests::SendReturns(t.db.conn(), send);
        } catch (const db::Error& e) {
            return e.message();
        }
        return {};
    }
    QString postMemo() {
        try {
            t.db->call("INVENTORY..Pharma_PostCreditMemo", {memo, "PHARM1"});
        } catch (const db::Error& e) {
            return e.message();
        }
        return {};
    }
    QString cancel(const char* item, const QString& onSlip = {}) {
        try {
            charging::cancel(stay(), chargetest::listedLine(stay(), onSlip.isEmpty() ? slip : onSlip, item), "1001",
                             "WRONG PATIENT");
        } catch (const charging::Refused& r) {
            return r.refusal.text;
        } catch (const db::Error& e) {
            return e.message();
        }
        return {};
    }
    QString post(const QList<ChargeLine>& lines, charging::ChargeContext c) {
        try {
            const QString posted = charging::post(c, lines, "1001").slip;
            if (lines.size() == 1 && lines[0].dept == "SM") discount = posted;
        } catch (const charging::Refused& r) {
            return r.refusal.text;
        }
        return {};
    }
    QString giveDiscount(const char* amount) {
        ChargeLine l;
        l.dept = "SM", l.amount = amount;
        return post({l}, stay());
    }
    QString bill() {
        t.db.exec("update Patient_Data..tbOutPatient set BillingDate = ? where IdNum = ?",
                  {QDateTime(kDay, QTime(16, 0)), idNum});
        return {};
    }
    QString lateCharge() {
        charging::ChargeContext late = stay();
        charging::setReceivableMode(late);
        return post({chargetest::line("HD", "HD003", "1", "450", "450", "N")}, late);
    }
    QString revoke() {
        try {
            const auto rs =
                t.db->call("STATION..sp_Nurse_RevokeReturnRequest", {idNum, slip, "21003", memo, "1001", "NOT SENT"});
            return rs.integer("Revoked") == 1 ? QString() : QStringLiteral("not revoked");
        } catch (const db::Error& e) {
            return e.message();
        }
    }
};

} // namespace

// Each order of two changes of the same line, and what comes after: the second
// is refused naming the item, memo or slip in the way, or takes only what the
// first left. The books agree after every step.
TEST_F(StayMoneyTest, EachOrderOfTwoChangesKeepsTheBooksAgreeing) {
    using Step = std::function<QString(Day&)>;
    const auto returning = [](const char* q) { return Step([q](Day& d) { return d.returnNeedles(q); }); };
    const Step posting = [](Day& d) { return d.postMemo(); };
    const Step cancelNeedles = [](Day& d) { return d.cancel("21003"); };
    const Step cancelSession = [](Day& d) { return d.cancel("HD001"); };
    const Step cancelDiscount = [](Day& d) { return d.cancel("SM", d.discount); };
    const Step discountAll = [](Day& d) { return d.giveDiscount("4300"); };
    const Step billing = [](Day& d) { return d.bill(); };
    const Step lateCharge = [](Day& d) { return d.lateCharge(); };
    const Step revoking = [](Day& d) { return d.revoke(); };
    const QString pending = "%1 of " + kNeedle + " are pending return on credit memo {memo}; cancel the return first.";
    const QString closed = "Patient's bill has been closed.  Please verify with Billing section.";
    const QString unposted = "Credit memo {memo} was not posted: Billing closed the bill of stay {stay} on " +
                             text::serverDate(kDay) + ", and a closed bill's statement does not change; the memo "
                             "stays pending. " + closed;
    const struct Case {
        const char* why;
        std::vector<std::pair<Step, QString>> steps;   // each change and its refusal ("" made)
        double held, shelfBack;                         // the needles the stay keeps, and back on the shelf
    } kCases[] = {
        {"return, then cancel",
         {{returning("10"), ""}, {cancelNeedles, pending.arg(10)}, {posting, ""},
          {cancelNeedles, "Can't Cancel this Charges. The Total Amount is already Zero!"}},
         0, 10},
        {"cancel, then return",
         {{cancelNeedles, ""},
          {returning("10"), "The return was not saved: 0 can still be returned of " + kNeedle +
                                " on charge slip {slip} (10 issued, less what is cancelled, returned or pending); 10 is more."}},
         0, 10},
        {"partial return pending, then cancel", {{returning("4"), ""}, {cancelNeedles, pending.arg(4)}}, 10, 0},
        {"partial return posted, then cancel: the rest", {{returning("4"), ""}, {posting, ""}, {cancelNeedles, ""}}, 0, 10},
        {"a revoked return, then cancel", {{returning("4"), ""}, {revoking, ""}, {cancelNeedles, ""}}, 0, 10},
        {"discount, then cancel or return",
         {{discountAll, ""},
          {cancelSession, "Cancelling 3,500.00 of HD001 would take the stay's net of 0.00 below zero: reverse the "
                          "discount on {discount} first."},
          {returning("1"), "The return was not saved: Crediting 80.00 for 1 of " + kNeedle + " on charge slip {slip} "
                           "would take the stay's net of 0.00 below zero: reverse the discount on {discount} first."},
          {cancelDiscount, ""}, {cancelSession, ""}},
         10, 0},
        {"cancel, then discount",
         {{cancelSession, ""},
          {discountAll, "Line 1 (SM): a discount of 4,300.00 is more than the bill of 800.00: at most 800.00 can still be discounted."}},
         10, 0},
        {"billed, then cancel, return or late charge",
         {{billing, ""}, {cancelNeedles, closed}, {cancelSession, closed},
          {returning("3"), "The return of 3 of " + kNeedle + " on charge slip {slip} was not saved. " +
                               session::accountClosedMessage()},
          {lateCharge, closed}},
         10, 0},
        // The billed statement never changes: the memo stays pending.
        {"return sent, billed, then posted by the pharmacy", {{returning("3"), ""}, {billing, ""}, {posting, unposted}},
         10, 0},
        {"return sent, billed, then revoked: the bill keeps its credit",
         {{returning("3"), ""}, {billing, ""},
          {revoking, "The return of " + kNeedle + " on charge slip {slip} (credit memo {memo}) was not revoked. " + closed},
          {posting, unposted}},
         10, 0},
    };
    int n = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        Day d(*this, QStringLiteral("26%1B").arg(++n, 4, 10, QLatin1Char('0')));
        d.slip = charged(d.idNum);
        ASSERT_FALSE(d.slip.isEmpty());
        const double shelf = db.scalar("select OnHand from Inventory..tbinvent where ItemID = '21003'").toDouble();
        // What a change may move: the stock, the net, the pending returns and Billing's adjustments.
        const auto moved = [&] {
            const Books b = books(d.idNum);
            return QStringList{QString::number(b.held), QString::number(b.net), QString::number(b.pending),
                               QString::number(b.adjusted)}
                .join(u'/');
        };
        for (const auto& [step, refusal] : c.steps) {
            const QString before = moved();
            const QString got = step(d);
            QString expected = refusal;
            expected.replace("{memo}", d.memo).replace("{slip}", d.slip).replace("{discount}", d.discount)
                .replace("{stay}", d.idNum);
            EXPECT_EQ(got, expected);
            if (!expected.isEmpty()) {
                EXPECT_EQ(moved(), before) << "a refusal writes nothing";
            }
            expectAgree(d.idNum);
        }
        EXPECT_DOUBLE_EQ(books(d.idNum).held, c.held);
        EXPECT_DOUBLE_EQ(db.scalar("select OnHand from Inventory..tbinvent where ItemID = '21003'").toDouble(),
                         shelf + c.shelfBack);
    }
}

// Two workstations let go at the same moment, each with its own change of the
// same stay: the changes queue on the stay's lock, so the second sees the first
// and is refused where the two cannot both stand.
TEST_F(StayMoneyTest, TwoChangesLetGoAtOnceQueueOnTheStay) {
    const struct Pair {
        const char* why;
        const char* first;
        const char* second;
        const char* before;   // a change made first, alone
        int made;             // how many of the two are made; -1 the posting and a cancel after a return (below)
    } kPairs[] = {
        {"a return and a cancel of the same units", "return:10", "cancel:21003", nullptr, 1},
        {"a partial return and a cancel", "return:4", "cancel:21003", nullptr, 1},
        {"a discount of the whole bill and a cancel", "discount:4300", "cancel:HD001", nullptr, 1},
        {"the same cancel twice", "cancel:21003", "cancel:21003", nullptr, 1},
        {"the pharmacy's posting and a cancel", "post-memo", "cancel:21003", "return:4", -1},
    };
    int n = 0;
    for (const auto& p : kPairs) {
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(testing::Message() << p.why << ", round " << round);
            Day d(*this, QStringLiteral("27%1B").arg(++n, 4, 10, QLatin1Char('0')));
            d.slip = charged(d.idNum);
            ASSERT_FALSE(d.slip.isEmpty());
            if (p.before) {
                ASSERT_EQ(d.returnNeedles("4"), "");
            }
            const auto out = testsupport::runEachTogether(
                HEMO_MONEY_DRAWER, db, 1,
                {{QString::fromLatin1(p.first), d.idNum, d.slip}, {QString::fromLatin1(p.second), d.idNum, d.slip}});
            QStringList lines;
            for (const QStringList& o : out) lines += o;
            ASSERT_EQ(lines.size(), 2);
            const int made = int(lines.count("ok"));
            if (p.made >= 0) {
                EXPECT_EQ(made, p.made) << lines.join(" | ").toStdString();
            } else {
                // The posting credits only the units pending return, which no cancel may
                // take: it is always made. The cancel after it takes the six units left;
                // before it, the pending return refuses the cancel and it writes nothing.
                EXPECT_EQ(lines[0], "ok");
                const Books b = books(d.idNum);
                if (lines[1] == "ok") {
                    EXPECT_DOUBLE_EQ(b.held, 0);
                    EXPECT_DOUBLE_EQ(b.cancelled, 6 * 80);
                    const auto last = [this, &d](const char* which) {
                        return db.scalar(QStringLiteral("select max(StockCardID) from Inventory..tbInvStockCard where "
                                                        "IdNum = ? and ItemID = '21003' and Quantity < 0 and %1")
                                             .arg(QLatin1String(which)),
                                         {d.idNum})
                            .toLongLong();
                    };
                    EXPECT_GT(last("coalesce(CreditMemoNum, '') = ''"), last("coalesce(CreditMemoNum, '') <> ''"))
                        << "the cancel was made while the return was pending";
                } else {
                    EXPECT_EQ(lines[1], "refused: 4 of " + kNeedle + " are pending return on credit memo " + d.memo +
                                            "; cancel the return first.");
                    EXPECT_DOUBLE_EQ(b.held, 6);
                    EXPECT_DOUBLE_EQ(b.cancelled, 0);
                }
                EXPECT_DOUBLE_EQ(b.pending, 0);
            }
            expectAgree(d.idNum);
        }
    }
}

// A line's amount is its quantity times its price where it has one; a save
// given another amount refuses it before anything is written. A doctor's fee
// and an item of a unit package keep theirs.
TEST_F(StayMoneyTest, APricedLinesAmountIsItsQuantityTimesItsPrice) {
    charged("280001B");
    const auto ctx = stay("280001B");
    const struct { const char* why; ChargeLine line; QString refusal; } kCases[] = {
        {"a huge price with an amount of one", chargetest::line("HD", "HD001", "2", "600000000000", "1", "N"),
         "Line 1: the amount 1.00 of HD001 is not its quantity 2 times its unit price 600,000,000,000.00 "
         "(1,200,000,000,000.00)."},
        {"a stat line without its surcharge", chargetest::line("HD", "HD001", "2", "150", "300", "Y"),
         "Line 1: the amount 300.00 of HD001 is not its quantity 2 times its unit price 150.00 with the stat "
         "surcharge (390.00)."},
        {"a stat line at its surcharge", chargetest::line("HD", "HD001", "2", "150", "390", "Y"), ""},
        {"a doctor's fee", chargetest::line("MD", "D0101", "2", "500", "800", "N"), ""},
        {"an item of a unit package", chargetest::line("CS", "21003", "2", "160", "160", "N", "PK01"), ""},
        {"a unit package's item at another amount", chargetest::line("CS", "21003", "2", "160", "1", "N", "PK01"),
         "Line 1: the amount 1.00 of 21003 is not its quantity 2 times its unit price 160.00 (320.00)."},
        {"a package code that names no package", chargetest::line("CS", "21003", "10", "80", "1", "N", "NOPKG"),
         "Line 1: the amount 1.00 of 21003 is not its quantity 10 times its unit price 80.00 (800.00)."},
    };
    // The unit's own package holds two needles at 160.00 together.
    db.exec("insert into Hemodialysis..tbHemoPackage (PackageCode, PackageName, PackageAmount, RevenueID, ItemID, "
            "ItemDescription, Quantity, Amount) values ('PK01', 'NEEDLES', 160, 'CS', '21003', 'AV FISTULA NEEDLE', 2, 160)");
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        const int rows = db.scalar("select count(*) from Hemodialysis..tbKidneyChargeSlipNumber").toInt();
        QString refusal;
        try {
            charging::post(ctx, {c.line}, "1001");
        } catch (const charging::Refused& r) {
            refusal = r.refusal.text;
        }
        EXPECT_EQ(refusal, c.refusal);
        EXPECT_EQ(db.scalar("select count(*) from Hemodialysis..tbKidneyChargeSlipNumber").toInt(),
                  rows + (c.refusal.isEmpty() ? 1 : 0));
    }
}

// Amounts at every size. A line priced from the catalogue (a needle at 80.00, a
// session at 3,500.00) saves at its quantity times its price and at nothing
// else: a cent over or under is refused, at 1 unit as at 100,000. A line whose
// price was worked out from its amount (a nurse's request charged at 100.00 for
// 3) keeps its amount, and its price must be that amount per unit to the cent.
// What is saved reads back to the cent in the charge view.
TEST_F(StayMoneyTest, AmountsAreExactAtEverySize) {
    db.exec("update Inventory..tbinvent set OnHand = 10000000 where ItemID = '21003' and LocationID = '21'");
    charged("280002B");
    const auto ctx = stay("280002B");
    enum Priced { Catalogue, FromAmount };
    struct Case {
        Priced priced;
        const char* dept;
        const char* item;
        const char* quantity;
        const char* price;
        const char* amount;
        QString refusal;   // "" saved
    };
    const QString times = QStringLiteral("Line 1: the amount %1 of %2 is not its quantity %3 times its unit price %4 (%5).");
    const QString perUnit = QStringLiteral("Line 1: the unit price %1 of HD001 is not its amount %2 per unit of its "
                                           "quantity %3 (%4).");
    const Case kCases[] = {
        {Catalogue, "CS", "21003", "1", "80", "80", ""},
        {Catalogue, "CS", "21003", "1", "80", "80.01", times.arg("80.01", "21003", "1", "80.00", "80.00")},
        {Catalogue, "CS", "21003", "3", "80", "240", ""},
        {Catalogue, "CS", "21003", "3", "80", "240.01", times.arg("240.01", "21003", "3", "80.00", "240.00")},
        {Catalogue, "CS", "21003", "3", "80", "239.99", times.arg("239.99", "21003", "3", "80.00", "240.00")},
        {Catalogue, "CS", "21003", "1000", "80", "80000", ""},
        {Catalogue, "CS", "21003", "100000", "80", "8000000", ""},
        {Catalogue, "CS", "21003", "100000", "80", "8000499",
         times.arg("8,000,499.00", "21003", "100000", "80.00", "8,000,000.00")},
        {Catalogue, "CS", "21003", "100000", "80", "7999501",
         times.arg("7,999,501.00", "21003", "100000", "80.00", "8,000,000.00")},
        {Catalogue, "CS", "21003", "100000", "80", "8000000.01",
         times.arg("8,000,000.01", "21003", "100000", "80.00", "8,000,000.00")},
        {Catalogue, "HD", "HD001", "1", "3500", "3500", ""},
        {Catalogue, "HD", "HD001", "3", "3500", "10500", ""},
        {Catalogue, "HD", "HD001", "1000", "3500", "3500000", ""},
        {Catalogue, "HD", "HD001", "1000", "3500", "3500004",
         times.arg("3,500,004.00", "HD001", "1000", "3,500.00", "3,500,000.00")},
        {Catalogue, "HD", "HD001", "100000", "3500", "350000000", ""},
        {Catalogue, "HD", "HD001", "100000", "3500", "349999999.99",
         times.arg("349,999,999.99", "HD001", "100000", "3,500.00", "350,000,000.00")},
        {FromAmount, "HD", "HD001", "1", "100", "100", ""},
        {FromAmount, "HD", "HD001", "1", "100.01", "100", perUnit.arg("100.01", "100.00", "1", "100.00")},
        {FromAmount, "HD", "HD001", "3", "33.33", "100", ""},
        {FromAmount, "HD", "HD001", "3", "33.34", "100", perUnit.arg("33.34", "100.00", "3", "33.33")},
        {FromAmount, "HD", "HD001", "1000", "3.5", "3500.49", ""},
        {FromAmount, "HD", "HD001", "1000", "3.5", "3505", perUnit.arg("3.50", "3,505.00", "1000", "3.51")},
        {FromAmount, "HD", "HD001", "100000", "80", "8000499", ""},
        {FromAmount, "HD", "HD001", "100000", "80", "7999500", ""},
        {FromAmount, "HD", "HD001", "100000", "80", "8000500", perUnit.arg("80.00", "8,000,500.00", "100000", "80.01")},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << (c.priced == Catalogue ? "catalogue " : "from its amount ") << c.quantity
                                        << " x " << c.price << " = " << c.amount);
        ChargeLine line = chargetest::line(c.dept, c.item, c.quantity, c.price, c.amount, "N");
        line.priceFromAmount = c.priced == FromAmount;
        const int slips = db.scalar("select count(*) from Hemodialysis..tbKidneyChargeSlipNumber").toInt();
        QString refusal, slip;
        try {
            slip = charging::post(ctx, {line}, "1001").slip;
        } catch (const charging::Refused& r) {
            refusal = r.refusal.text;
        }
        EXPECT_EQ(refusal, c.refusal);
        EXPECT_EQ(db.scalar("select count(*) from Hemodialysis..tbKidneyChargeSlipNumber").toInt(),
                  slips + (c.refusal.isEmpty() ? 1 : 0));
        if (!c.refusal.isEmpty()) continue;
        const auto saved = db->query("select Quantity, Amount from Hemodialysis..vwKidneyChargeLines "
                                     "where IdNum = '280002B' and RefNum = ? and Status = 'X'",
                                     {slip});
        ASSERT_EQ(saved.RecordCount(), 1);
        EXPECT_EQ(text::Quantity::fromDouble(saved.number("Quantity")), text::Quantity::fromText(c.quantity));
        EXPECT_EQ(text::Money::fromDouble(saved.number("Amount")), text::Money::fromText(c.amount)) << "to the cent";
    }
}

// What a save cannot read whole, from a caller other than the windows: each is
// refused inside the save, naming the line (or the field, or the cancelled
// line), and nothing is written.
TEST_F(StayMoneyTest, EverySaveRefusesWhatItCannotReadNamingTheLine) {
    const QString slip = charged("280009B");
    const auto ctx = stay("280009B");
    const auto snapshot = [this] {
        QStringList values;
        for (const char* sql : {"select count(*) from Hemodialysis..tbKidneyCharges",
                                "select count(*) from Hemodialysis..tbhemodialysisLogbook",
                                "select count(*) from Inventory..tbInvStockCard",
                                "select count(*) from Hemodialysis..tbKidneyChargeSlipNumber",
                                "select count(*) from Hemodialysis..tbKidneyCancelledLines",
                                "select OnHand from Inventory..tbinvent where ItemID = '21003' and LocationID = '21'"})
            values << db.scalar(QLatin1String(sql)).toString();
        return values.join(' ');
    };
    const auto withPackage = [](ChargeLine l, const char* code, const char* price) {
        l.packageCode = code, l.packagePrice = price;
        return l;
    };
    const auto withDosage = [](ChargeLine l, const QString& dosage) {
        l.dosage = dosage;
        return l;
    };
    const QString places = QStringLiteral("Line 1: the %1 \"%2\" of %3 has more decimal places than the 2 it keeps.");
    const QString notANumber = QStringLiteral("Line 1: the %1 \"%2\" of %3 is not a number.");
    const struct { const char* why; ChargeLine line; QString refusal; } kPostings[] = {
        {"a package code but no package price", chargetest::line("CS", "21003", "10", "80", "1", "N", "PK01"),
         "Line 1: the amount 1.00 of 21003 is not its quantity 10 times its unit price 80.00 (800.00)."},
        {"a package price with a code that names no package",
         withPackage(chargetest::line("CS", "21003", "7", "142.86", "1000", "N"), "NOPKG", "142.86"),
         "Line 1: the amount 1,000.00 of 21003 is not its quantity 7 times its unit price 142.86 (1,000.02)."},
        {"thousands separators", chargetest::line("HD", "HD001", "1,000", "3,500.00", "3,500,004.00", "N"),
         notANumber.arg("quantity", "1,000", "HD001")},
        {"a decimal comma", chargetest::line("CS", "21003", "1,0", "80", "80", "N"), notANumber.arg("quantity", "1,0", "21003")},
        {"a grouped price", chargetest::line("HD", "HD001", "1", "3,500.00", "3500", "N"),
         notANumber.arg("unit price", "3,500.00", "HD001")},
        {"a grouped amount", chargetest::line("HD", "HD001", "1", "3500", "3,500.00", "N"),
         notANumber.arg("amount", "3,500.00", "HD001")},
        {"a quantity to the thousandth", chargetest::line("HD", "HD001", "0.005", "3500", "17.50", "N"),
         places.arg("quantity", "0.005", "HD001")},
        {"a price to the thousandth", chargetest::line("CS", "21003", "1", "80.005", "80.01", "N"),
         places.arg("unit price", "80.005", "21003")},
        {"an amount to the thousandth", chargetest::line("CS", "21003", "1", "80", "80.001", "N"),
         places.arg("amount", "80.001", "21003")},
        {"a dosage longer than its column", withDosage(chargetest::line("CS", "21003", "1", "80", "80", "N"), QString(61, 'D')),
         "Line 1, ITEM 21003 (21003): Dosage holds at most 60 characters; the value given has 61. Shorten it and try again."},
        {"a NUL in the description", withDosage(chargetest::line("CS", "21003", "1", "80", "80", "N"), QStringLiteral("A\u0000B")),
         "Line 1, ITEM 21003 (21003): A value holds a NUL character, which cannot be saved. Remove it (type the value again) and try again."},
    };
    for (const auto& c : kPostings) {
        SCOPED_TRACE(c.why);
        const QString before = snapshot();
        QString refusal;
        try {
            charging::post(ctx, {chargetest::line("HD", "HD003", "1", "450", "450", "N"), c.line}, "1001");
        } catch (const charging::Refused& r) {
            refusal = r.refusal.text;
        } catch (const db::Error& e) {
            refusal = e.message();
        }
        // The line named is the second of the posting's two.
        EXPECT_EQ(refusal, QString(c.refusal).replace(QLatin1String("Line 1"), QLatin1String("Line 2")));
        EXPECT_EQ(snapshot(), before) << "nothing written";
        EXPECT_EQ(db.conn().transactionDepth(), 0);
    }

    // A cancellation's reason holds 200 characters, for a stock line as for a service line.
    const struct { const char* item; QString reason; QString refusal; } kCancels[] = {
        {"21003", QString(201, 'R'),
         "The reason for cancelling " + kNeedle + " on charge slip " + slip +
             " holds at most 200 characters; the reason given has 201. Shorten it and try again."},
        {"HD001", QString(201, 'R'),
         "The reason for cancelling HD001 on charge slip " + slip +
             " holds at most 200 characters; the reason given has 201. Shorten it and try again."},
        {"HD001", QStringLiteral("WRONG\u0000PATIENT"),
         "The reason for cancelling HD001 on charge slip " + slip +
             " holds a NUL character, which cannot be saved. Remove it (type the reason again) and try again."},
        {"HD001", QStringLiteral("WRONG ") + QChar(0xDC00) + QStringLiteral(" PATIENT"),
         "The reason for cancelling HD001 on charge slip " + slip +
             " holds half of a character (a lone surrogate), which cannot be saved. Remove it (type the reason again) "
             "and try again."},
        {"21003", QStringLiteral("WRONG ") + QChar(0xD83D),
         "The reason for cancelling " + kNeedle + " on charge slip " + slip +
             " holds half of a character (a lone surrogate), which cannot be saved. Remove it (type the reason again) "
             "and try again."},
    };
    for (const auto& c : kCancels) {
        SCOPED_TRACE(c.item);
        const QString before = snapshot();
        QString refusal;
        try {
            charging::cancel(ctx, chargetest::listedLine(ctx, slip, c.item), "1001", c.reason);
        } catch (const charging::Refused& r) {
            refusal = r.refusal.text;
        } catch (const db::Error& e) {
            refusal = e.message();
        }
        EXPECT_EQ(refusal, c.refusal);
        EXPECT_EQ(snapshot(), before) << "nothing written";
    }
    EXPECT_EQ(charging::cancel(ctx, chargetest::listedLine(ctx, slip, "21003"), "1001", QString(200, 'R')).amount,
              text::Money::fromCents(80000))
        << "200 characters are kept";
}
