// Databases written by earlier landed versions of this program themselves
// (tests/hospitaldb/upgrade: made by make-fixtures with those versions' own
// saves), upgraded by this one. Just after the upgrade every stay reads as the
// version that wrote it read it; then this version returns and cancels every
// unit still held, in several orders, and after every step no line is credited
// above its amount, no unit comes back twice, a line with every unit back bills
// nothing and the statement equals the Post Charge window's list. On both
// engines (the PostgreSQL fixtures are dumps of that version's database).
#include <QFile>

#include <algorithm>

#include <gtest/gtest.h>

#include "charging/ChargePosting.h"
#include "hospitaldb/Schema.h"
#include "hospitaldb/StayMoney.h"
#include "platform/db/Connection.h"
#include "requests/ReturnSend.h"
#include "session/Session.h"
#include "support/TestDb.h"
#include "upgrade/EarlierDatabase.h"
#include "upgrade/StayFigures.h"

namespace {

const QString kHospNum = QStringLiteral("00012345");
constexpr const char* kVersions[] = {"fff9c7a", "07937a2"};

// One stay the earlier version charged its needles to, and what it did with them.
struct Case {
    QString name, idNum, slip, did;
};

// An earlier version's database on this run's engine, with its cases and the
// figures it read.
struct Written {
    testsupport::TestDb db{testsupport::TestDb::Schema::None};
    QList<Case> cases;
    QStringList figures;

    explicit Written(const QString& version) {
        const bool pg = testsupport::TestDb::onPostgres();
        upgradefixture::loadEarlierVersion(db, version);
        QFile file(upgradefixture::fixturePath(version + (pg ? QStringLiteral(".pg.txt") : QStringLiteral(".sqlite.txt"))));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (!line.startsWith(QLatin1String("case "))) {
                figures << line;
                continue;
            }
            const QStringList w = line.split(QLatin1Char(' '));
            cases.append({w[1], w[2], w[3], w.mid(4).join(QLatin1Char(' '))});
        }
        hospitaldb::registerProcedures(db->procedures());
    }
};

// The session as the unit's workstation has it, on the upgraded database.
struct OnSession {
    explicit OnSession(db::Connection& c) {
        session::reset();
        session::State& s = session::state();
        s.HemoConnection = &c;
        s.HemoPackageId = QStringLiteral("HDPKG01");
        s.ChargeSlipSuffixCopy = QStringLiteral("K");
        s.SignedInEmployeeCode = QStringLiteral("1001");
        s.UnitStationID = QStringLiteral("HD");
        c.pinClock(QDateTime(QDate(2026, 6, 16), QTime(9, 0)));
    }
    ~OnSession() { session::reset(); }
};

QStringList differences(const QStringList& before, const QStringList& after) {
    QStringList out;
    for (const QString& line : before)
        if (!after.contains(line)) out << QStringLiteral("before: ") + line;
    for (const QString& line : after)
        if (!before.contains(line)) out << QStringLiteral("after:  ") + line;
    return out;
}

} // namespace

// Upgraded, every stay's statement, charge list, ledger figures and bill read
// as the version that wrote them read them; a second and third upgrade find
// the database current and change nothing.
TEST(UpgradeFromEarlierVersions, EveryStayReadsAsBeforeTheUpgrade) {
    for (const char* version : kVersions) {
        SCOPED_TRACE(version);
        Written w{QString::fromLatin1(version)};
        ASSERT_FALSE(w.cases.isEmpty());
        const int written = hospitaldb::schemaVersion(w.db.conn());
        ASSERT_LT(written, hospitaldb::latestSchemaVersion());
        EXPECT_EQ(hospitaldb::upgradeSchema(w.db.conn()), written);
        EXPECT_EQ(hospitaldb::schemaVersion(w.db.conn()), hospitaldb::latestSchemaVersion());
        for (int again = 0; again < 3; ++again) {
            SCOPED_TRACE(again == 0 ? "just after the upgrade" : "after a further upgrade");
            if (again > 0) {
                EXPECT_EQ(hospitaldb::upgradeSchema(w.db.conn()), hospitaldb::latestSchemaVersion());
            }
            const QStringList diff = differences(w.figures, upgradefixture::everyStayFigures(w.db.conn()));
            EXPECT_TRUE(diff.isEmpty()) << diff.join(QLatin1Char('\n')).toStdString();
        }
    }
}

namespace {

// One change of a stay's needles after the upgrade.
enum Op {
    PostPending,     // the pharmacy posts the memos left pending at the upgrade
    RevokePending,   // the ward revokes them
    ReturnOne,
    ReturnAll,       // every unit still free, on one memo, posted
    OneAtATime,      // every unit still free, one memo each, posted
    CancelFirstRow,  // each needles row listed, the first first
    CancelLastRow,   // each needles row listed, the last first
    CancelPackages,  // the package lines of the slip
};

struct Order {
    const char* what;
    QList<Op> ops;
};

const Order kOrders[] = {
    {"pending posted, all returned at once", {PostPending, ReturnAll}},
    {"pending posted, one at a time", {PostPending, OneAtATime}},
    {"pending posted, each row cancelled from the last, the rest returned", {PostPending, CancelLastRow, ReturnAll}},
    {"pending revoked, one returned, each row cancelled from the first, the rest one at a time",
     {RevokePending, ReturnOne, CancelFirstRow, OneAtATime}},
    {"pending posted, the packages cancelled, each row from the first, the rest returned",
     {PostPending, CancelPackages, CancelFirstRow, ReturnAll}},
    {"pending revoked, the packages cancelled, the rest one at a time", {RevokePending, CancelPackages, OneAtATime}},
};

qint64 centsOf(const QVariant& v) { return text::Money::fromDouble(v.toDouble()).cents(); }

// One stay's needles, changed through this version's saves and checked after
// every change.
struct Needles {
    db::Connection& c;
    const Case& k;

    charging::ChargeContext stay() const {
        charging::ChargeContext s;
        s.hospNum = kHospNum, s.idNum = k.idNum, s.patientName = "DELOS REYES, MARIO CRUZ", s.roomId = "OPD";
        s.doctorId = "D0101", s.patientType = "O";
        return s;
    }
    hospitaldb::ItemHolding held() const { return hospitaldb::itemHolding(c, k.idNum, k.slip, "21003"); }
    // What the needles still bill on the slip, as the statement reads them.
    qint64 bills() const {
        return centsOf(c.scalar("select coalesce(sum(Amount), 0) from Hemodialysis..vwKidneyChargeLines "
                                "where IdNum = ? and RefNum = ? and ItemID = '21003'",
                                {k.idNum, k.slip}));
    }
    QStringList pendingMemos() const {
        QStringList memos;
        const auto rs = c.query("select distinct CreditMemo from Inventory..tbPharmaCommunication where IDNum = ? "
                                "and ChargeSlip = ? and coalesce(RecordStatus, '') = '' and coalesce(isPosted, 0) = 0",
                                {k.idNum, k.slip});
        for (int r = 0; r < rs.RecordCount(); ++r) memos << rs.value(r, 0).toString();
        return memos;
    }
    // The rows of the slip as the Post Charge window lists them, in its order.
    QList<charging::ListedCharge> listed(const QString& item) const {
        QList<charging::ListedCharge> out;
        const auto rs = c.call("Hemodialysis..List_All_KidneyCharges", {kHospNum, k.idNum, "KS"});
        for (int r = 0; r < rs.RecordCount(); ++r) {
            const auto at = [&](int col) { return rs.value(r, col).toString(); };
            if (at(5).trimmed() != k.slip || at(1) != item || rs.value(r, 4).toDouble() <= 0) continue;
            charging::ListedCharge l;
            l.dept = at(0), l.item = at(1), l.description = at(2), l.quantity = at(3), l.amount = at(4), l.slip = at(5);
            l.location = at(7), l.packageId = at(9), l.stockDosage = at(10), l.lineSource = at(11), l.lineId = at(12);
            out << l;
        }
        return out;
    }

    void check(const QString& step) const {
        SCOPED_TRACE(step.toStdString());
        const auto h = held();
        qint64 pending = 0;
        for (int n = 0; n < h.lines.size(); ++n) {
            const hospitaldb::IssueLine& l = h.lines[n];
            SCOPED_TRACE(testing::Message() << "line " << n + 1 << " (" << l.units.toString().toStdString() << " for "
                                            << l.amount.format().toStdString() << ")");
            pending += l.pendingCredit.cents();
            EXPECT_LE(l.taken().toDouble(), l.units.toDouble()) << "no unit comes back twice";
            const qint64 credited = (l.cancelledAmount + l.credited + l.pendingCredit).cents();
            if (l.packageItem) {
                // Its cancellation is the package line's, whose stock rows keep the items' stock amounts.
                EXPECT_EQ((l.credited + l.pendingCredit).cents(), 0) << "an item billed in its package credits nothing";
                continue;
            }
            EXPECT_LE(credited, l.amount.cents()) << "no line is credited above its amount";
            if (l.held() == text::Quantity()) {
                EXPECT_EQ((l.cancelledAmount + l.credited).cents(), l.amount.cents())
                    << "every unit back, the line bills nothing";
            }
        }
        // Each posted memo took its units back once.
        const auto memos = c.query("select s.CreditMemoNum, sum(-s.Quantity), max(p.Quantity) "
                                   "from Inventory..tbInvStockCard s join Inventory..tbPharmaCommunication p "
                                   "on p.CreditMemo = s.CreditMemoNum and p.ItemID = s.ItemID and p.ChargeSlip = s.RefNum "
                                   "where s.RefNum = ? and s.ItemID = '21003' and coalesce(s.CreditMemoNum, '') <> '' "
                                   "group by s.CreditMemoNum",
                                   {k.slip});
        for (int r = 0; r < memos.RecordCount(); ++r)
            EXPECT_EQ(memos.value(r, 1).toDouble(), memos.value(r, 2).toDouble())
                << "memo " << memos.value(r, 0).toString().toStdString() << " posted once";
        EXPECT_LE((h.cancelled + h.returned + h.pending).toDouble(), h.issued.toDouble()) << "no unit comes back twice";
        EXPECT_GE(bills() - pending, 0) << "no credit takes the needles past their charges";
        if (h.held() == text::Quantity()) {
            EXPECT_EQ(bills(), 0) << "every needle back, the needles bill nothing";
        }
        const qint64 statement = centsOf(
            c.scalar("select coalesce(sum(Amount), 0) from Hemodialysis..vwKidneyChargeLines where IdNum = ?", {k.idNum}));
        const auto list = c.call("Hemodialysis..List_All_KidneyCharges", {kHospNum, k.idNum, "KS"});
        qint64 listedSum = 0;
        for (int r = 0; r < list.RecordCount(); ++r) listedSum += centsOf(list.value(r, 4));
        EXPECT_EQ(statement, listedSum) << "the statement equals the charge list";
        EXPECT_EQ(statement,
                  centsOf(c.call("Hemodialysis..List_All_KidneyCharges_TotalAmount", {kHospNum, k.idNum, "KS"}).value(0, 0)))
            << "the statement equals the charge list's total";
    }

    // A return of what is free, on one memo, posted; refused is a fault.
    void giveBack(qint64 units) {
        requests::ReturnSend s;
        s.hospNum = kHospNum, s.idNum = k.idNum, s.supplies = true, s.user = "1001", s.reason = "NOT USED", s.station = "HD";
        s.lines = {{k.slip, "21003", "", QString::number(units), ""}};
        try {
            const QString memo = requests::SendReturns(c, s);
            c.call("INVENTORY..Pharma_PostCreditMemo", {memo, "PHARM1"});
        } catch (const db::Error& e) {
            ADD_FAILURE() << "the return of " << units << " was refused: " << e.message().toStdString();
            return;
        }
        check(QStringLiteral("%1 returned").arg(units));
    }
    qint64 free() const { return qRound64(held().free().toDouble()); }

    // A cancellation of a needles row; refused only where nothing of its line is
    // free or the needles bill nothing any more.
    void cancelRow(const charging::ListedCharge& row) {
        if (row.quantity.value < text::Quantity()) {
            // A return's part above nothing (one that carried a line's shortfall) is no charge to cancel.
            const auto refusal = charging::checkCancel(stay(), row);
            EXPECT_EQ(refusal ? refusal->text : QString(),
                      QStringLiteral("Can't Cancel this Charges. The Total Amount is already Zero!"))
                << "row " << row.lineId.toStdString() << " of " << row.quantity.value.toString().toStdString();
            return;
        }
        const auto h = held();
        const int n = h.lineOf(row.lineId.toLongLong());
        const bool mayRefuse = n < 0 || h.lines[n].free() == text::Quantity() || bills() == 0;
        try {
            charging::cancel(stay(), row, "1001", "WRONG PATIENT");
        } catch (const charging::Refused& r) {
            EXPECT_TRUE(mayRefuse) << "row " << row.lineId.toStdString() << " refused: " << r.refusal.text.toStdString();
            return;
        }
        check(QStringLiteral("row %1 cancelled").arg(row.lineId));
    }

    void apply(Op op) {
        switch (op) {
        case PostPending:
            for (const QString& memo : pendingMemos()) {
                try {
                    c.call("INVENTORY..Pharma_PostCreditMemo", {memo, "PHARM1"});
                } catch (const db::Error& e) {
                    ADD_FAILURE() << "the memo pending at the upgrade was refused: " << e.message().toStdString();
                }
                check(QStringLiteral("memo %1 posted").arg(memo));
            }
            break;
        case RevokePending:
            for (const QString& memo : pendingMemos()) {
                c.call("STATION..sp_Nurse_RevokeReturnRequest", {k.idNum, k.slip, "21003", memo, "1001", "SENT TWICE"});
                check(QStringLiteral("memo %1 revoked").arg(memo));
            }
            break;
        case ReturnOne:
            if (free() > 0) giveBack(1);
            break;
        case ReturnAll:
            if (free() > 0) giveBack(free());
            break;
        case OneAtATime:
            while (free() > 0 && !testing::Test::HasFailure()) giveBack(1);
            break;
        case CancelFirstRow:
        case CancelLastRow: {
            QList<charging::ListedCharge> rows = listed(QStringLiteral("21003"));
            if (op == CancelLastRow) std::reverse(rows.begin(), rows.end());
            for (const auto& row : rows) cancelRow(row);
            break;
        }
        case CancelPackages:
            for (const auto& row : listed(QStringLiteral("PK01"))) {
                try {
                    charging::cancel(stay(), row, "1001", "WRONG PATIENT");
                } catch (const charging::Refused& r) {
                    ADD_FAILURE() << "the package line was refused: " << r.refusal.text.toStdString();
                }
                check(QStringLiteral("package row %1 cancelled").arg(row.lineId));
            }
            break;
        }
    }
};

void everyUnitBack(const char* version) {
    for (const Order& o : kOrders) {
        SCOPED_TRACE(o.what);
        Written w{QString::fromLatin1(version)};
        hospitaldb::upgradeSchema(w.db.conn());
        OnSession session(w.db.conn());
        for (const Case& k : w.cases) {
            SCOPED_TRACE(testing::Message() << k.name.toStdString() << " (" << k.did.toStdString() << ")");
            Needles needles{w.db.conn(), k};
            needles.check(QStringLiteral("just after the upgrade"));
            for (const Op op : o.ops) needles.apply(op);
            // Whatever is still held comes back.
            needles.apply(ReturnAll);
            EXPECT_EQ(needles.held().held().toDouble(), 0) << "every needle is back";
            EXPECT_EQ(needles.bills(), 0);
        }
    }
}

} // namespace

TEST(UpgradeFromEarlierVersions, EveryUnitComesBackInEveryOrderOnTheLastLandedVersionsDatabase) {
    everyUnitBack(kVersions[0]);
}

TEST(UpgradeFromEarlierVersions, EveryUnitComesBackInEveryOrderOnTheVersionBeforesDatabase) {
    everyUnitBack(kVersions[1]);
}

// A return request pending at the upgrade keeps the parts the upgrade placed
// for it; the pharmacy posts it only while they still fit what is left: a
// request whose parts fall short of what it credits (the old request credited
// more than its lines were charged), or whose part sits on a line credited in
// full since, posts nothing and stays pending.
TEST(UpgradeFromEarlierVersions, ARequestPendingAtTheUpgradePostsOnlyWhileItsPartsStillFit) {
    struct Fault {
        const char* what;
        const char* before;   // in the old database
        const char* after;    // once upgraded
        const char* refusal;
    };
    const Fault kFaults[] = {
        {"its parts fall short of its amount",
         "update Inventory..tbPharmaCommunication set Amount = 300 where CreditMemo = '100006'", nullptr,
         "Credit memo 100006 credits 300.00 for 3 of item 21003 on charge slip C9008K, but only 260.00 of it is left "
         "of what was charged; nothing was posted."},
        {"a part sits on a line credited in full",
         nullptr,
         "insert into Inventory..tbInvStockCard (HospNum, IdNum, ItemID, RefNum, Quantity, Amount, IssueID) "
         "select HospNum, IdNum, ItemID, RefNum, 0, -Amount, StockCardID from Inventory..tbInvStockCard "
         "where IdNum = '710006B' and ItemID = '21003' and Quantity = 2",
         "Credit memo 100006 credits 156.00 for 3 of item 21003 on charge slip C9008K, but only -4.00 of it is left "
         "of what was charged; nothing was posted."},
    };
    for (const Fault& f : kFaults) {
        SCOPED_TRACE(f.what);
        Written w{QString::fromLatin1(kVersions[0])};
        if (f.before) w.db.exec(QString::fromLatin1(f.before));
        hospitaldb::upgradeSchema(w.db.conn());
        if (f.after) w.db.exec(QString::fromLatin1(f.after));
        const auto state = [&w] {
            return w.db.scalar("select count(*) from Inventory..tbInvStockCard").toString() + " " +
                   w.db.scalar("select coalesce(RecordStatus, '') from Inventory..tbPharmaCommunication "
                               "where CreditMemo = '100006'")
                       .toString();
        };
        const QString before = state();
        try {
            w.db->call("INVENTORY..Pharma_PostCreditMemo", {"100006", "PHARM1"});
            ADD_FAILURE() << "posted";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(f.refusal));
        }
        EXPECT_EQ(state(), before);
        EXPECT_TRUE(before.endsWith(QLatin1Char(' '))) << "still pending";
    }
}

// Rows the earlier version wrote that cannot be true (a return of 100 units
// against 5 issued, an issue with no amount, a pending return crediting more
// than its lines were charged) are upgraded as written, every figure kept, and
// each is named by its stay, slip and item in the upgrade's notes; the rows
// the earlier version wrote soundly give none.
TEST(UpgradeFromEarlierVersions, RowsThatCannotBeTrueAreKeptAndNamedInTheUpgradesNotes) {
    {
        Written sound{QString::fromLatin1(kVersions[0])};
        const int from = hospitaldb::upgradeSchema(sound.db.conn());
        EXPECT_EQ(hospitaldb::upgradeNotes(sound.db.conn(), from), QStringList());
    }
    Written w{QString::fromLatin1(kVersions[0])};
    w.db.exec("update Inventory..tbInvStockCard set Quantity = -100 where CreditMemoNum = '100003'");
    w.db.exec("update Inventory..tbInvStockCard set Amount = null where IdNum = '710007B' and Quantity = 3");
    w.db.exec("update Inventory..tbPharmaCommunication set Amount = 300 where CreditMemo = '100006'");
    const auto rows = [&w] {
        QStringList out;
        for (auto rs = w.db.query("select StockCardID, Quantity, Amount from Inventory..tbInvStockCard "
                                  "order by StockCardID");
             !rs.Eof(); rs.MoveNext())
            out << rs.text("StockCardID") + ' ' + rs.text("Quantity") + ' ' + rs.text("Amount");
        return out.join(QLatin1Char('\n')) +
               w.db.scalar("select Amount from Inventory..tbPharmaCommunication where CreditMemo = '100006'").toString();
    };
    const QString written = rows();
    const auto issue = [&w](const char* stay, double units) {
        return w.db.scalar("select StockCardID from Inventory..tbInvStockCard where IdNum = ? and Quantity = ?",
                           {QString::fromLatin1(stay), units})
            .toString();
    };
    const QString needles = QStringLiteral("item 21003: Stock row ");
    const QStringList named = {
        "Stay 710007B, charge slip C9009K, " + needles + issue("710007B", 3) + " issued 3 with no amount; its returns "
        "credit nothing.",
        "Stay 710006B, charge slip C9008K, item 21003: The pending return on credit memo 100006 credits 300.00, but its "
        "lines were charged only 260.00 of it; the pharmacy cannot post it as sent.",
        "Stay 710001B, charge slip C9003K, " + needles + issue("710001B", 2) + " issued 2, but returns and cancellations "
        "take back 5 of it.",
        "Stay 710001B, charge slip C9003K, " + needles + issue("710001B", 3) + " issued 3, but returns and cancellations "
        "take back 98 of it.",
    };
    const int from = hospitaldb::upgradeSchema(w.db.conn());
    EXPECT_EQ(rows(), written) << "every figure as written";
    EXPECT_EQ(hospitaldb::upgradeNotes(w.db.conn(), from), named);
    hospitaldb::upgradeSchema(w.db.conn());
    EXPECT_EQ(w.db.scalar("select count(*) from Hemodialysis..tbUpgradeNote").toInt(), named.size())
        << "the supervisor's table holds them, once";
}
