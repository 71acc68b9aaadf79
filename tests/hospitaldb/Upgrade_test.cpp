// Databases written by earlier landed versions of this program themselves
// (tests/hospitaldb/upgrade: made by make-fixtures with those versions' own
// saves), upgraded by this one. Just after the upgrade every stay reads as the
// version that wrote it read it; then this version returns and cancels every
// unit still held, in several orders, and after every step no line is credited
// above its amount, no unit comes back twice, a line with every unit back bills
// nothing and the statement equals the Post Charge window's list. On both
// engines (the PostgreSQL fixtures are dumps of that version's database).
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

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
// The last landed version's database, the one before it, and the last landed
// version's database as the last release upgraded it (its step 44 placed an old
// return at the average price as a credit below nothing on one line).
constexpr const char* kVersions[] = {"fff9c7a", "07937a2", "fff9c7a-028cb7d"};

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

// Every credit part of the database: what the upgrade placed of each old
// reversal and of each return still pending on each issue, and every stock row
// written since that names its issue. None is below nothing, and an issue's
// parts come to no more than its line was charged (a package item's returns
// to nothing, its cancellations to no more than its stock amount): so no part
// is above what its line holds net of the parts before it. Gives each fault.
QStringList creditPartsOutsideTheirLines(testsupport::TestDb& db) {
    struct Issue {
        qint64 amount = 0;
        bool package = false;
        qint64 returned = 0, cancelled = 0;
    };
    QHash<qint64, Issue> issues;
    for (auto rs = db.query("select StockCardID, coalesce(Amount, 0), coalesce(InPackage, 0) "
                            "from Inventory..tbInvStockCard where Quantity > 0");
         !rs.Eof(); rs.MoveNext())
        issues.insert(rs.Fields(0).toLongLong(),
                      {text::Money::fromDouble(rs.Fields(1).toDouble()).cents(), rs.Fields(2).toInt() == 1});
    QStringList faults;
    for (auto rs = db.query("select p.IssueID, coalesce(s.CreditMemoNum, ''), p.Quantity, p.Amount, 'old reversal', "
                            "p.CreditID from Inventory..tbInvIssueCredit p join Inventory..tbInvStockCard s "
                            "on s.StockCardID = p.CreditID where p.CreditSource = 'S' "
                            "union all select p.IssueID, r.CreditMemo, p.Quantity, p.Amount, 'pending return', "
                            "p.CreditID from Inventory..tbInvIssueCredit p join Inventory..tbPharmaCommunication r "
                            "on r.PharmaCommID = p.CreditID where p.CreditSource = 'R' and coalesce(r.RecordStatus, '') = '' "
                            "union all select IssueID, coalesce(CreditMemoNum, ''), -Quantity, -Amount, 'stock row', "
                            "StockCardID from Inventory..tbInvStockCard where IssueID is not null");
         !rs.Eof(); rs.MoveNext()) {
        const QString part = QStringLiteral("the part of %1 %2 on stock row %3 (%4 for %5)")
                                 .arg(rs.Fields(4).toString(), rs.Fields(5).toString(), rs.Fields(0).toString(),
                                      rs.Fields(2).toString(), rs.Fields(3).toString());
        const qint64 cents = text::Money::fromDouble(rs.Fields(3).toDouble()).cents();
        if (cents < 0 || rs.Fields(2).toDouble() < 0) faults << part + QStringLiteral(" is below nothing");
        const auto issue = issues.find(rs.Fields(0).toLongLong());
        if (issue == issues.end()) {
            faults << part + QStringLiteral(" names no issue");
            continue;
        }
        (rs.Fields(1).toString().trimmed().isEmpty() ? issue->cancelled : issue->returned) += cents;
    }
    for (auto i = issues.cbegin(); i != issues.cend(); ++i) {
        const qint64 charged = i->package ? 0 : i->amount;
        if (i->returned + (i->package ? 0 : i->cancelled) > charged || (i->package && i->cancelled > i->amount))
            faults << QStringLiteral("stock row %1 (%2 charged) is credited %3 by returns and %4 by cancellations")
                          .arg(i.key()).arg(i->amount).arg(i->returned).arg(i->cancelled);
    }
    return faults;
}

// What the upgrade names of the rows an earlier version wrote by its own rules:
// where it returned needles at their average price and then cancelled the
// line it had returned them from, every needle is back, and 37.33 of the
// first line stays billed that no unit can credit.
QStringList soundNotes(testsupport::TestDb& db, const QList<Case>& cases) {
    QStringList out;
    for (const Case& k : cases)
        if (k.name == QLatin1String("average-cancelled"))
            out << QStringLiteral("Stay %1, charge slip %2, item 21003: Stock row %3 issued 2 for 160.00; returns and "
                                  "cancellations take back every unit of it but credit only 122.67, so 37.33 of it "
                                  "stays billed with no unit left to credit it.")
                       .arg(k.idNum, k.slip,
                            db.scalar("select StockCardID from Inventory..tbInvStockCard where IdNum = ? "
                                      "and ItemID = '21003' and Quantity = 2",
                                      {k.idNum})
                                .toString());
    return out;
}

} // namespace

// Upgraded, every stay's statement, charge list, ledger figures and bill read
// as the version that wrote them read them, every credit part the upgrade
// placed lies inside its line, and the notes name only what that version's own
// rules left that no unit can credit; the database is given its identity; a second
// and third upgrade find the database current and change nothing.
TEST(UpgradeFromEarlierVersions, EveryStayReadsAsBeforeTheUpgrade) {
    for (const char* version : kVersions) {
        SCOPED_TRACE(version);
        Written w{QString::fromLatin1(version)};
        ASSERT_FALSE(w.cases.isEmpty());
        const int written = hospitaldb::schemaVersion(w.db.conn());
        ASSERT_LT(written, hospitaldb::latestSchemaVersion());
        EXPECT_EQ(hospitaldb::upgradeSchema(w.db.conn()), written);
        EXPECT_EQ(hospitaldb::schemaVersion(w.db.conn()), hospitaldb::latestSchemaVersion());
        // The database is given an identity of its own, which its dump and restore carry.
        EXPECT_EQ(w.db.scalar("select count(*) from Hemodialysis..tbDatabaseIdentity where length(Identity) = 32").toInt(),
                  1);
        EXPECT_EQ(creditPartsOutsideTheirLines(w.db), QStringList());
        EXPECT_EQ(hospitaldb::upgradeNotes(w.db.conn(), written), soundNotes(w.db, w.cases));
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
    bool settles = true;   // every needle back, they bill nothing: false where the upgrade named what stays billed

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
            if (l.held() == text::Quantity() && settles) {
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
        if (h.held() == text::Quantity() && settles) {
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

// The version's database is upgraded once; each order starts from a copy of it as
// the upgrade left it.
void everyUnitBack(const char* version) {
    Written upgraded{QString::fromLatin1(version)};
    const QString named =
        hospitaldb::upgradeNotes(upgraded.db.conn(), hospitaldb::upgradeSchema(upgraded.db.conn())).join('\n');
    for (const Order& o : kOrders) {
        SCOPED_TRACE(o.what);
        testsupport::TestDb db{testsupport::TestDb::Schema::None};
        db.copyFrom(upgraded.db);
        hospitaldb::registerProcedures(db->procedures());
        OnSession session(db.conn());
        for (const Case& k : upgraded.cases) {
            SCOPED_TRACE(testing::Message() << k.name.toStdString() << " (" << k.did.toStdString() << ")");
            Needles needles{db.conn(), k, !named.contains(QStringLiteral("Stay %1,").arg(k.idNum))};
            needles.check(QStringLiteral("just after the upgrade"));
            for (const Op op : o.ops) needles.apply(op);
            // Whatever is still held comes back.
            needles.apply(ReturnAll);
            EXPECT_EQ(needles.held().held().toDouble(), 0) << "every needle is back";
            if (needles.settles) {
                EXPECT_EQ(needles.bills(), 0);
            }
        }
        EXPECT_EQ(creditPartsOutsideTheirLines(db), QStringList()) << "every needle back";
    }
}

} // namespace

TEST(UpgradeFromEarlierVersions, EveryUnitComesBackInEveryOrderOnTheLastLandedVersionsDatabase) {
    everyUnitBack(kVersions[0]);
}

TEST(UpgradeFromEarlierVersions, EveryUnitComesBackInEveryOrderOnTheVersionBeforesDatabase) {
    everyUnitBack(kVersions[1]);
}

namespace {

// What the upgrade placed of a stay's old return (posted or pending), and what
// its memo's posting wrote: each part with the line it sits on.
QStringList partsOf(testsupport::TestDb& db, const char* sql, const QString& memo) {
    QStringList out;
    const int values = int(QByteArray(sql).count('?'));
    for (auto rs = db.query(sql, values == 2 ? db::Params{memo, memo} : db::Params{memo}); !rs.Eof(); rs.MoveNext())
        out << QStringLiteral("%1 for %2 on %3 for %4")
                   .arg(text::Quantity::fromDouble(rs.Fields(0).toDouble()).toString(),
                        text::Money::fromDouble(rs.Fields(1).toDouble()).format(),
                        text::Quantity::fromDouble(rs.Fields(2).toDouble()).toString(),
                        text::Money::fromDouble(rs.Fields(3).toDouble()).format());
    return out;
}

constexpr auto kPlacedParts =
    "select p.Quantity, p.Amount, i.Quantity, i.Amount from Inventory..tbInvIssueCredit p "
    "join Inventory..tbInvStockCard i on i.StockCardID = p.IssueID "
    "where (p.CreditSource = 'S' and p.CreditID in (select StockCardID from Inventory..tbInvStockCard "
    "where CreditMemoNum = ?)) or (p.CreditSource = 'R' and p.CreditID in (select PharmaCommID "
    "from Inventory..tbPharmaCommunication where CreditMemo = ?)) order by i.StockCardID";
constexpr auto kPostedParts =
    "select -s.Quantity, -s.Amount, i.Quantity, i.Amount from Inventory..tbInvStockCard s "
    "join Inventory..tbInvStockCard i on i.StockCardID = s.IssueID where s.CreditMemoNum = ? order by i.StockCardID";

} // namespace

// The earlier version returned 3 of the needles charged 2 for 160.00 and 3 for
// 100.00 at their average price, 156.00: posted on one stay, left pending on
// another. The upgrade places each inside the lines: the 3 needles of the 100.00
// line, all of its amount, and the 56.00 beyond it carried on to the 160.00
// line, whose 2 needles still hold 104.00. The pending memo posts those parts;
// the first line's cancellation, or the return of its 2 needles, then credits
// the 104.00 left of it, and the needles bill nothing.
TEST(UpgradeFromEarlierVersions, AnOldReturnAtItsAveragePriceIsPlacedInsideItsLines) {
    const QStringList kPlaced = {"0 for 56.00 on 2 for 160.00", "3 for 100.00 on 3 for 100.00"};
    for (const char* version : kVersions) {
        Written w{QString::fromLatin1(version)};
        hospitaldb::upgradeSchema(w.db.conn());
        OnSession session(w.db.conn());
        for (const char* name : {"average", "U5"}) {
            SCOPED_TRACE(testing::Message() << version << " " << name);
            const auto k = std::find_if(w.cases.cbegin(), w.cases.cend(), [&](const Case& c) { return c.name == name; });
            ASSERT_NE(k, w.cases.cend());
            const QString memo = k->did.section(QLatin1Char(' '), 3, 3);
            ASSERT_EQ(k->did, QStringLiteral("3 %1 on %2 for 156.00%3")
                                  .arg(name == QLatin1String("U5") ? "sent" : "returned", memo,
                                       name == QLatin1String("U5") ? ", pending" : ""));
            EXPECT_EQ(partsOf(w.db, kPlacedParts, memo), kPlaced);
            Needles needles{w.db.conn(), *k};
            if (name == QLatin1String("U5")) {
                needles.apply(PostPending);
                EXPECT_EQ(partsOf(w.db, kPostedParts, memo), kPlaced) << "the memo posts the parts placed";
                needles.giveBack(2);
                const QString last = w.db.scalar("select max(CreditMemoNum) from Inventory..tbInvStockCard "
                                                 "where IdNum = ?", {k->idNum}).toString();
                EXPECT_EQ(partsOf(w.db, kPostedParts, last), QStringList{"2 for 104.00 on 2 for 160.00"});
            } else {
                const auto rows = needles.listed(QStringLiteral("21003"));
                ASSERT_EQ(rows.size(), 2);
                try {
                    const charging::Cancelled done = charging::cancel(needles.stay(), rows[0], "1001", "WRONG PATIENT");
                    EXPECT_EQ(done.quantity.toString() + QStringLiteral(" for ") + done.amount.format(), "2 for 104.00");
                } catch (const charging::Refused& r) {
                    ADD_FAILURE() << "the 160.00 line's cancellation was refused: " << r.refusal.text.toStdString();
                }
                EXPECT_TRUE(charging::checkCancel(needles.stay(), rows[1]).has_value()) << "the 100.00 line is all back";
            }
            EXPECT_EQ(needles.held().held().toDouble(), 0);
            EXPECT_EQ(needles.bills(), 0);
        }
        EXPECT_EQ(creditPartsOutsideTheirLines(w.db), QStringList()) << version;
    }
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
         "Credit memo 100006 credits 156.00 for 3 of item 21003 on charge slip C9008K, but only 100.00 of it is left "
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
// each is named by its stay, slip and item in the upgrade's notes.
TEST(UpgradeFromEarlierVersions, RowsThatCannotBeTrueAreKeptAndNamedInTheUpgradesNotes) {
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
    const QStringList named = soundNotes(w.db, w.cases) + QStringList{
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

namespace {

// One kind of damaged old row, made on the last landed version's database
// before the upgrade, and the notes it must give.
struct Damage {
    const char* what;
    const char* stay;
    QStringList damage;
    std::function<QStringList(testsupport::TestDb&)> named;
    bool settles;   // every needle can still come back, the needles then billing nothing
};

QString stockRow(testsupport::TestDb& db, const char* stay, double units, double amount) {
    return db.scalar("select min(StockCardID) from Inventory..tbInvStockCard where IdNum = ? and ItemID = '21003' "
                     "and Quantity = ? and Amount = ?",
                     {QString::fromLatin1(stay), units, amount})
        .toString();
}

QString onStay(const char* stay, const char* slip, const QString& note) {
    return QStringLiteral("Stay %1, charge slip %2, item 21003: %3").arg(QLatin1String(stay), QLatin1String(slip), note);
}

const Damage kDamages[] = {
    {"a cancellation's record names no line", "710001B",
     {"update Hemodialysis..tbKidneyCancelledLines set LineID = LineID + 100000 where RefNum = 'C9003K'"},
     [](testsupport::TestDb& db) {
         return QStringList{onStay("710001B", "C9003K",
                                   "The cancellation on stock row " + stockRow(db, "710001B", -3, -100) +
                                       " (3 for 100.00) names no charge line of the item; it is read as the "
                                       "cancellation of stock row " + stockRow(db, "710001B", 3, 100) +
                                       ", which held just that.")};
     },
     true},
    {"a cancellation recorded twice", "710001B",
     {"insert into Hemodialysis..tbKidneyCancelledLines (LineSource, LineID, RefNum, ItemID, UserID, CancelledAt) "
      "select 'S', l.LogbookID, l.RefNum, l.ItemID, x.UserID, x.CancelledAt from Hemodialysis..tbhemodialysisLogbook l "
      "join Hemodialysis..tbKidneyCancelledLines x on x.RefNum = l.RefNum where l.RefNum = 'C9003K' and l.Quantity = 2"},
     [](testsupport::TestDb& db) {
         const QString first = db.scalar("select min(LogbookID) from Hemodialysis..tbhemodialysisLogbook "
                                         "where RefNum = 'C9003K' and ItemID = '21003'").toString();
         const QString second = db.scalar("select max(LogbookID) from Hemodialysis..tbhemodialysisLogbook "
                                          "where RefNum = 'C9003K' and ItemID = '21003'").toString();
         return QStringList{onStay("710001B", "C9003K",
                                   "The cancellation on stock row " + stockRow(db, "710001B", -3, -100) +
                                       " is recorded twice, for charge lines " + second + " and " + first +
                                       "; it is read as line " + second + "'s.")};
     },
     true},
    {"a cancellation's stock row written twice", "710001B",
     {"insert into Inventory..tbInvStockCard (HospNum, IdNum, ItemID, TransDate, RefNum, Quantity, Amount, UserID, "
      "LocationID, InventoryType, StockCardRevenueID, PatientType) select HospNum, IdNum, ItemID, TransDate, RefNum, "
      "Quantity, Amount, UserID, LocationID, InventoryType, StockCardRevenueID, PatientType "
      "from Inventory..tbInvStockCard where IdNum = '710001B' and Quantity = -3"},
     [](testsupport::TestDb& db) {
         const QString copy = db.scalar("select max(StockCardID) from Inventory..tbInvStockCard "
                                        "where IdNum = '710001B' and Quantity = -3").toString();
         return QStringList{
             onStay("710001B", "C9003K",
                    "The cancellation on stock row " + copy +
                        " (3 for 100.00) names no charge line of the item, and no line held just that; its units are "
                        "read back in the order issued."),
             onStay("710001B", "C9003K",
                    "Stock row " + stockRow(db, "710001B", 2, 160) +
                        " issued 2 for 160.00; returns and cancellations take back every unit of it but credit only "
                        "152.00, so 8.00 of it stays billed with no unit left to credit it."),
             onStay("710001B", "C9003K",
                    "Stock row " + stockRow(db, "710001B", 3, 100) +
                        " issued 3, but returns and cancellations take back 5 of it.")};
     },
     false},
    {"a pending request of -3 units", "710006B",
     {"update Inventory..tbPharmaCommunication set Quantity = -3 where CreditMemo = '100006'"},
     [](testsupport::TestDb&) {
         return QStringList{onStay("710006B", "C9008K",
                                   "The pending return on credit memo 100006 asks back -3 for 156.00; it takes back "
                                   "nothing, and the pharmacy cannot post it as sent.")};
     },
     false},
    {"a pending request of -500.00", "710011B",
     {"update Inventory..tbPharmaCommunication set Amount = -500 where CreditMemo = '100011'"},
     [](testsupport::TestDb&) {
         return QStringList{onStay("710011B", "C9013K",
                                   "The pending return on credit memo 100011 asks back 2 for -500.00; it takes back "
                                   "nothing, and the pharmacy cannot post it as sent.")};
     },
     false},
    {"a posted return's row turned to an issue, its memo kept", "710007B",
     {"update Inventory..tbInvStockCard set Quantity = 1, Amount = 80 where CreditMemoNum = '100007'"},
     [](testsupport::TestDb& db) {
         return QStringList{onStay("710007B", "C9009K",
                                   "Stock row " + stockRow(db, "710007B", 1, 80) +
                                       " carries credit memo 100007 but adds 1 for 80.00; it is read as neither an "
                                       "issue nor a return.")};
     },
     true},
    {"a stay whose log-book lines are gone", "710008B",
     {"delete from Hemodialysis..tbhemodialysisLogbook where IdNum = '710008B'"},
     [](testsupport::TestDb& db) {
         return QStringList{
             onStay("710008B", "C9010K",
                    "Stock row " + stockRow(db, "710008B", 2, 160) + " issued 2, but the log book holds no charge line of it."),
             onStay("710008B", "C9010K",
                    "Stock row " + stockRow(db, "710008B", 3, 100) + " issued 3, but the log book holds no charge line of it.")};
     },
     false},
};

// Every stock row and return request as written.
QString writtenRows(testsupport::TestDb& db) {
    QStringList out;
    for (auto rs = db.query("select StockCardID, Quantity, Amount, coalesce(CreditMemoNum, '') from Inventory..tbInvStockCard "
                            "order by StockCardID");
         !rs.Eof(); rs.MoveNext())
        out << rs.Fields(0).toString() + ' ' + rs.Fields(1).toString() + ' ' + rs.Fields(2).toString() + ' ' +
                   rs.Fields(3).toString();
    for (auto rs = db.query("select PharmaCommID, Quantity, Amount, coalesce(RecordStatus, '') "
                            "from Inventory..tbPharmaCommunication order by PharmaCommID");
         !rs.Eof(); rs.MoveNext())
        out << rs.Fields(0).toString() + ' ' + rs.Fields(1).toString() + ' ' + rs.Fields(2).toString() + ' ' +
                   rs.Fields(3).toString();
    return out.join(QLatin1Char('\n'));
}

} // namespace

// Damaged old rows of every kind the upgrade cannot place truly: each is kept
// as written and named by its stay, slip and item in the upgrade's notes, and
// no credit part below nothing or above its line is placed from one, nor
// written by the returns that follow.
TEST(UpgradeFromEarlierVersions, EveryKindOfDamagedOldRowIsNamedAndPlacesNoFalseCredit) {
    for (const Damage& d : kDamages) {
        SCOPED_TRACE(d.what);
        Written w{QString::fromLatin1(kVersions[0])};
        for (const QString& statement : d.damage) w.db.exec(statement);
        const QString written = writtenRows(w.db);
        QStringList named = d.named(w.db) + soundNotes(w.db, w.cases);
        const int from = hospitaldb::upgradeSchema(w.db.conn());
        EXPECT_EQ(writtenRows(w.db), written) << "every figure as written";
        QStringList notes = hospitaldb::upgradeNotes(w.db.conn(), from);
        notes.sort(), named.sort();
        EXPECT_EQ(notes, named);
        EXPECT_EQ(creditPartsOutsideTheirLines(w.db), QStringList()) << "just after the upgrade";
        // Every needle still free comes back, one at a time.
        OnSession session(w.db.conn());
        const auto k = std::find_if(w.cases.cbegin(), w.cases.cend(),
                                    [&d](const Case& c) { return c.idNum == QLatin1String(d.stay); });
        ASSERT_NE(k, w.cases.cend());
        Needles needles{w.db.conn(), *k};
        for (int guard = 0; guard < 10 && needles.free() > 0; ++guard) {
            requests::ReturnSend s;
            s.hospNum = kHospNum, s.idNum = k->idNum, s.supplies = true, s.user = "1001", s.reason = "NOT USED";
            s.station = "HD", s.lines = {{k->slip, "21003", "", "1", ""}};
            try {
                w.db->call("INVENTORY..Pharma_PostCreditMemo", {requests::SendReturns(w.db.conn(), s), "PHARM1"});
            } catch (const db::Error& e) {
                ADD_FAILURE() << "the return of a free needle was refused: " << e.message().toStdString();
                break;
            }
        }
        EXPECT_EQ(creditPartsOutsideTheirLines(w.db), QStringList()) << "every free needle returned";
        if (d.settles) {
            EXPECT_EQ(needles.held().held().toDouble(), 0) << "every needle is back";
            EXPECT_EQ(needles.bills(), 0) << "the needles bill nothing";
        }
    }
}

// The admin tool's upgrade names each damaged row as the notes hold it.
TEST(UpgradeFromEarlierVersions, TheAdminToolsUpgradeNamesEveryDamagedRow) {
    Written w{QString::fromLatin1(kVersions[0])};
    QStringList named;
    for (const Damage& d : kDamages) {
        if (QString::fromLatin1(d.what).contains(QLatin1String("twice"))) continue;   // one damage per stay here
        for (const QString& statement : d.damage) w.db.exec(statement);
        named << d.named(w.db);
    }
    named << soundNotes(w.db, w.cases);
    const int from = hospitaldb::schemaVersion(w.db.conn());
    const db::Settings settings = w.db.settings();
    QProcess admin;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QTemporaryDir home;
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("PGPASSWORD", settings.password);
    admin.setProcessEnvironment(env);
    QStringList target =
        testsupport::TestDb::onPostgres()
            ? QStringList{"--pg", QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
                                      .arg(settings.host).arg(settings.port).arg(settings.database, settings.user)}
            : QStringList{"--sqlite", settings.sqlitePath};
    admin.start(HEMO_ADMIN_TOOL, target << "upgrade");
    admin.closeWriteChannel();
    ASSERT_TRUE(admin.waitForFinished(60000));
    const QString out = QString::fromUtf8(admin.readAllStandardOutput());
    ASSERT_EQ(admin.exitCode(), 0) << admin.readAllStandardError().toStdString();
    QStringList expected{
        QStringLiteral("Upgraded the schema from version %1 to %2.").arg(from).arg(hospitaldb::latestSchemaVersion())};
    QStringList said = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(said.isEmpty());
    EXPECT_EQ(said.takeFirst(), expected.first());
    said.sort(), named.sort();
    EXPECT_EQ(said, named);
}

// The upgrade leaves the planner statistics of what it wrote: the table of the
// parts it placed, made and filled in the upgrade's own transaction, has them
// only if the upgrade gathered them (sqlite_stat1's row on SQLite, its row
// count in pg_class on PostgreSQL).
TEST(UpgradeFromEarlierVersions, TheUpgradeRefreshesThePlannersStatistics) {
    Written w{QString::fromLatin1(kVersions[0])};
    hospitaldb::upgradeSchema(w.db.conn());
    const qint64 parts = w.db.scalar("select count(*) from Inventory..tbInvIssueCredit").toLongLong();
    ASSERT_GT(parts, 0);
    const QString table = w.db->tableName(QStringLiteral("Inventory"), QStringLiteral("tbInvIssueCredit"));
    if (testsupport::TestDb::onPostgres()) {
        EXPECT_EQ(w.db.scalar("select c.reltuples from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                              "where n.nspname = ? and c.relname = ?",
                              {table.section('.', 0, 0), table.section('.', 1)})
                      .toLongLong(),
                  parts);
    } else {
        EXPECT_EQ(w.db.scalar("select count(*) from sqlite_stat1 where lower(tbl) = lower(?)", {table}).toInt(), 2)
            << "a row for each of its indexes";
    }
}

// A database whose credits all lie inside their lines, this version's upgrade
// having placed the old ones and its own saves having posted credits since (a
// memo left pending at the upgrade posted, the line an average-price return
// was carried on to cancelled, a return sent and left pending), is left as it
// was by the step that places an earlier placement's old credits again: every
// part, every stock row, and no note.
TEST(UpgradeFromEarlierVersions, ADatabaseWhoseCreditsLieInsideTheirLinesIsLeftAsItWas) {
    Written w{QString::fromLatin1(kVersions[0])};
    QList<hospitaldb::SchemaStep> steps = hospitaldb::embeddedSchemaSteps();
    const auto mending = std::find_if(steps.cbegin(), steps.cend(), [](const hospitaldb::SchemaStep& s) {
        return s.name == QLatin1String("050_old_credits_inside_lines.sql");
    });
    ASSERT_NE(mending, steps.cend());
    hospitaldb::upgradeSchema(w.db.conn(), steps.mid(0, mending - steps.cbegin()));
    {
        OnSession session(w.db.conn());
        const auto stay = [&w](const char* name) {
            return *std::find_if(w.cases.cbegin(), w.cases.cend(), [&](const Case& c) { return c.name == name; });
        };
        const Case u5 = stay("U5"), average = stay("average"), picked = stay("picked");
        Needles{w.db.conn(), u5}.apply(PostPending);
        Needles averageNeedles{w.db.conn(), average};
        const auto rows = averageNeedles.listed(QStringLiteral("21003"));
        ASSERT_EQ(rows.size(), 2);
        averageNeedles.cancelRow(rows[0]);
        requests::ReturnSend s;
        s.hospNum = kHospNum, s.idNum = picked.idNum, s.supplies = true, s.user = "1001", s.reason = "NOT USED";
        s.station = "HD", s.lines = {{picked.slip, "21003", "", "2", ""}};
        requests::SendReturns(w.db.conn(), s);
    }
    const auto written = [&w] {
        QStringList out;
        for (auto rs = w.db.query("select CreditSource, CreditID, IssueID, Quantity, Amount from Inventory..tbInvIssueCredit "
                                  "order by CreditSource, CreditID, IssueID, Quantity, Amount");
             !rs.Eof(); rs.MoveNext())
            out << QStringList{rs.Fields(0).toString(), rs.Fields(1).toString(), rs.Fields(2).toString(),
                               rs.Fields(3).toString(), rs.Fields(4).toString()}
                       .join(QLatin1Char(' '));
        out << writtenRows(w.db);
        out << w.db.scalar("select count(*) from Hemodialysis..tbUpgradeNote").toString();
        return out;
    };
    const QStringList before = written();
    ASSERT_EQ(creditPartsOutsideTheirLines(w.db), QStringList());
    EXPECT_EQ(hospitaldb::upgradeSchema(w.db.conn()), mending->version - 1);
    EXPECT_EQ(written(), before);
}

// On the database the last release upgraded, a return posted after that
// upgrade (the last 2 needles of the 100.00 line, credited 104.00 against its
// old part of -4.00) keeps its row and its issue: only the old return's parts
// are placed again, none below nothing, and every figure reads as before.
// That return stays above its line: it is never moved.
TEST(UpgradeFromEarlierVersions, ACreditPostedAfterTheLastReleasesUpgradeIsNeverMoved) {
    Written w{QString::fromLatin1(kVersions[2])};
    const auto k = std::find_if(w.cases.cbegin(), w.cases.cend(), [](const Case& c) { return c.name == "average"; });
    ASSERT_NE(k, w.cases.cend());
    {
        OnSession session(w.db.conn());
        Needles{w.db.conn(), *k}.giveBack(2);
    }
    const auto postedCredit = [&w, &k] {
        return w.db.query("select s.Amount from Inventory..tbInvStockCard s "
                          "where s.IdNum = ? and s.IssueID is not null",
                          {k->idNum})
            .value(0, 0);
    };
    const QString written = writtenRows(w.db);
    const QStringList figures = upgradefixture::everyStayFigures(w.db.conn());
    ASSERT_EQ(text::Money::fromDouble(postedCredit().toDouble()).format(), "-104.00");
    hospitaldb::upgradeSchema(w.db.conn());
    EXPECT_EQ(writtenRows(w.db), written) << "every stock row as written";
    const QStringList diff = differences(figures, upgradefixture::everyStayFigures(w.db.conn()));
    EXPECT_TRUE(diff.isEmpty()) << diff.join(QLatin1Char('\n')).toStdString();
    const QString memo = k->did.section(QLatin1Char(' '), 3, 3);
    EXPECT_EQ(partsOf(w.db, kPlacedParts, memo), (QStringList{"2 for 156.00 on 2 for 160.00", "1 for 0.00 on 3 for 100.00"}));
    // The 100.00 line keeps the 104.00 that return credited; the 160.00 line's
    // last 4.00 stays billed, and the notes say so.
    const auto issue = [&](double units) {
        return w.db.scalar("select StockCardID from Inventory..tbInvStockCard where IdNum = ? and ItemID = '21003' "
                           "and Quantity = ?",
                           {k->idNum, units})
            .toString();
    };
    EXPECT_EQ(creditPartsOutsideTheirLines(w.db),
              QStringList{QStringLiteral("stock row %1 (10000 charged) is credited 10400 by returns and 0 by cancellations")
                              .arg(issue(3))});
    EXPECT_EQ(hospitaldb::upgradeNotes(w.db.conn(), 48),
              QStringList{QStringLiteral("Stay %1, charge slip %2, item 21003: Stock row %3 issued 2 for 160.00; returns "
                                         "and cancellations take back every unit of it but credit only 156.00, so 4.00 "
                                         "of it stays billed with no unit left to credit it.")
                              .arg(k->idNum, k->slip, issue(2))} +
                  soundNotes(w.db, w.cases));
}
