#include "IssueCredits.h"

#include <QDateTime>
#include <QSet>

#include "StayMoney.h"
#include "UpgradeTurn.h"
#include "platform/db/Connection.h"

namespace hospitaldb {

namespace {

// Every stay's rows of the stock card, each item's on a slip together (by its
// stay, slip and item code in capitals) in the order written; the log book's
// charge lines, the records of the lines cancelled and the return requests
// still pending, each read once for every item: an item read at a time would
// cost the database a round of statements per item.
constexpr auto kOldStockRows =
    "select IdNum, RefNum, upper(ItemID), StockCardID, Quantity, Amount, coalesce(PackageID, ''), "
    "coalesce(InPackage, 0), coalesce(IssueID, 0), coalesce(CreditMemoNum, ''), TransDate "
    "from Inventory..tbInvStockCard where coalesce(IdNum, '') <> '' order by IdNum, RefNum, upper(ItemID), StockCardID";
namespace col {
enum { Stay, Slip, Item, Id, Quantity, Amount, Package, InPackage, Issue, Memo, When };
}
// The issues that a reversal names.
constexpr auto kOldNamedIssues = "select distinct IssueID from Inventory..tbInvStockCard where IssueID is not null";
constexpr auto kOldChargeLines =
    "select IdNum, RefNum, upper(ItemID), LogbookID, Quantity, Amount from Hemodialysis..tbhemodialysisLogbook "
    "where Status = 'X' order by LogbookID";
constexpr auto kOldCancelledLines =
    "select l.IdNum, l.RefNum, upper(l.ItemID), x.LineID, x.CancelledAt, l.Quantity, l.Amount "
    "from Hemodialysis..tbKidneyCancelledLines x "
    "join Hemodialysis..tbhemodialysisLogbook l on l.LogbookID = x.LineID where x.LineSource = 'S' "
    "order by x.CancelledAt, x.LineID";
// Records of cancellations whose line is no line of the log book.
constexpr auto kDanglingRecords =
    "select x.RefNum, upper(x.ItemID), x.CancelledAt from Hemodialysis..tbKidneyCancelledLines x "
    "where x.LineSource = 'S' and not exists (select 1 from Hemodialysis..tbhemodialysisLogbook l "
    "where l.LogbookID = x.LineID)";
// The stays' slips the unit charged on: an item issued on one of them was
// charged by a line of the log book (or billed in a package's amount).
constexpr auto kUnitSlips =
    "select IdNum, RefNum from Hemodialysis..tbhemodialysisLogbook union "
    "select IdNum, RefNum from Hemodialysis..tbKidneyCharges";
// With what each took of each issue where that is written (a row per part).
constexpr auto kOldPendingRequests =
    "select r.IDNum, r.ChargeSlip, upper(r.ItemID), r.PharmaCommID, r.CreditMemo, r.Quantity, r.Amount, "
    "p.IssueID, p.Quantity, p.Amount from Inventory..tbPharmaCommunication r "
    "left join Inventory..tbInvIssueCredit p on p.CreditSource = 'R' and p.CreditID = r.PharmaCommID "
    "where coalesce(r.RecordStatus, '') = '' order by r.PharmaCommID, p.IssueID";
constexpr auto kMarkPackage = "update Inventory..tbInvStockCard set InPackage = 1 where StockCardID = ?";
constexpr auto kNote =
    "insert into Hemodialysis..tbUpgradeNote (Step, IdNum, RefNum, ItemID, Note, NotedAt) values (?, ?, ?, ?, ?, ?)";
constexpr int kPlacementStep = 44;
constexpr int kNotesStep = 47;
constexpr int kPlacedAgainStep = 50;
constexpr auto kPart =
    "insert into Inventory..tbInvIssueCredit (CreditSource, CreditID, IssueID, Quantity, Amount) values (?, ?, ?, ?, ?)";
constexpr auto kDropParts = "delete from Inventory..tbInvIssueCredit where CreditSource = ? and CreditID = ?";

// The items an earlier placement of the old credits left outside their lines:
// one with a part below nothing, or with an issue that its parts (an old
// reversal's, a pending return's) and the reversals naming it credit above
// what it was charged. Sums are compared to the cent, whatever the engine adds
// them in.
constexpr auto kCreditsOutsideLines =
    "select i.IdNum, i.RefNum, upper(i.ItemID) from Inventory..tbInvStockCard i "
    "where i.StockCardID in (select IssueID from Inventory..tbInvIssueCredit where Amount < 0 or Quantity < 0) "
    "union select i.IdNum, i.RefNum, upper(i.ItemID) from Inventory..tbInvStockCard i "
    "join (select c.IssueID, sum(c.Amount) as Credited from ("
    "select p.IssueID, p.Amount from Inventory..tbInvIssueCredit p where p.CreditSource = 'S' "
    "union all select p.IssueID, p.Amount from Inventory..tbInvIssueCredit p "
    "join Inventory..tbPharmaCommunication r on r.PharmaCommID = p.CreditID "
    "where p.CreditSource = 'R' and coalesce(r.RecordStatus, '') = '' "
    "union all select s.IssueID, -s.Amount from Inventory..tbInvStockCard s where s.IssueID is not null) c "
    "group by c.IssueID) c on c.IssueID = i.StockCardID "
    "where i.Quantity > 0 and coalesce(i.InPackage, 0) = 0 and c.Credited - coalesce(i.Amount, 0) > 0.005";
// The pending returns that such a placement gave a part below nothing.
constexpr auto kRequestsOutsideLines =
    "select distinct p.CreditID from Inventory..tbInvIssueCredit p "
    "join Inventory..tbPharmaCommunication r on r.PharmaCommID = p.CreditID "
    "where p.CreditSource = 'R' and coalesce(r.RecordStatus, '') = '' and (p.Amount < 0 or p.Quantity < 0)";

QString keyOf(const db::Recordset& rs, int row) {
    return rs.value(row, 0).toString() + QChar(0x1f) + rs.value(row, 1).toString() + QChar(0x1f) +
           rs.value(row, 2).toString();
}

// The rows of a result by item, each item's in the order read.
QHash<QString, QList<int>> byItem(const db::Recordset& rs) {
    QHash<QString, QList<int>> out;
    for (int r = 0; r < rs.RecordCount(); ++r) out[keyOf(rs, r)] << r;
    return out;
}

// An issue that no charge line of the item matches, in the order posted, and
// that carries a package's tag was billed in the package's amount. An issue a
// reversal already names keeps how it was read. Gives the issues so marked.
QSet<qint64> packageIssues(const db::Recordset& stock, const QList<int>& rows, const QSet<qint64>& named,
                           const db::Recordset& charges, const QList<int>& lines) {
    QList<int> issues;
    for (const int r : rows)
        if (stock.value(r, col::Quantity).toDouble() > 0 && stock.value(r, col::Memo).toString().isEmpty()) issues << r;
    QList<bool> matched(issues.size(), false);
    qsizetype from = 0;
    for (const int line : lines) {
        const auto fits = [&](qsizetype k) {
            const int r = issues[k];
            return !matched[k] && stock.value(r, col::InPackage).toInt() == 0 &&
                   text::Quantity::fromDouble(stock.value(r, col::Quantity).toDouble()) ==
                       text::Quantity::fromDouble(charges.value(line, 4).toDouble()) &&
                   text::Money::fromDouble(stock.value(r, col::Amount).toDouble()) ==
                       text::Money::fromDouble(charges.value(line, 5).toDouble());
        };
        qsizetype found = -1;
        for (qsizetype k = from; k < issues.size() && found < 0; ++k)
            if (fits(k)) found = k;
        for (qsizetype k = 0; k < from && found < 0; ++k)
            if (fits(k)) found = k;
        if (found < 0) continue;
        matched[found] = true;
        from = found + 1;
    }
    QSet<qint64> out;
    for (qsizetype k = 0; k < issues.size(); ++k) {
        const int r = issues[k];
        const qint64 id = stock.value(r, col::Id).toLongLong();
        if (!matched[k] && stock.value(r, col::InPackage).toInt() == 0 &&
            !stock.value(r, col::Package).toString().trimmed().isEmpty() && !named.contains(id))
            out.insert(id);
    }
    return out;
}

// A cancellation recorded for a second line at its instant, where it has its
// own record already: the reversal's row, and the lines of both records.
struct RecordedTwice {
    qint64 row = 0, read = 0, other = 0;
};

// Each old cancellation's line: the record written at its instant (a
// cancellation and its record were written at one instant); of two records
// at one instant, the one whose line it took back whole. A record left at an
// instant whose cancellation has one already is its second.
QHash<qint64, qint64> cancelledLines(const db::Recordset& stock, const QList<int>& rows, const db::Recordset& records,
                                     const QList<int>& recorded, QList<RecordedTwice>* twice) {
    QHash<qint64, qint64> out;
    QList<bool> used(recorded.size(), false);
    QList<std::pair<QDateTime, qint64>> read;   // the instant of each cancellation given a record, and its row
    for (const int r : rows) {
        const bool reversal = stock.value(r, col::Quantity).toDouble() < 0 || stock.value(r, col::Amount).toDouble() < 0;
        if (!reversal || !stock.value(r, col::Memo).toString().isEmpty() || stock.value(r, col::Issue).toLongLong() != 0) continue;
        const QDateTime at = db::toDateTime(stock.value(r, col::When));
        if (!at.isValid()) continue;
        qsizetype found = -1;
        for (qsizetype k = 0; k < recorded.size(); ++k) {
            if (used[k] || db::toDateTime(records.value(recorded[k], 4)) != at) continue;
            const bool whole = text::Quantity::fromDouble(records.value(recorded[k], 5).toDouble()) ==
                                   text::Quantity::fromDouble(-stock.value(r, col::Quantity).toDouble()) &&
                               text::Money::fromDouble(records.value(recorded[k], 6).toDouble()) ==
                                   text::Money::fromDouble(-stock.value(r, col::Amount).toDouble());
            if (found < 0 || whole) found = k;
            if (whole) break;
        }
        if (found < 0) continue;
        used[found] = true;
        out.insert(stock.value(r, col::Id).toLongLong(), records.value(recorded[found], 3).toLongLong());
        read.append({at, stock.value(r, col::Id).toLongLong()});
    }
    for (qsizetype k = 0; k < recorded.size(); ++k) {
        if (used[k]) continue;
        const QDateTime at = db::toDateTime(records.value(recorded[k], 4));
        for (const auto& [when, row] : read)
            if (when == at) {
                twice->append({row, out.value(row), records.value(recorded[k], 3).toLongLong()});
                break;
            }
    }
    return out;
}

// What is placed again: the items an earlier placement left outside their
// lines, and of their pending returns those it gave a part below nothing.
// Everything else keeps its parts: the reversals that name their issue (this
// program's own, posted since) come first, then the old ones placed around
// them; a pending return whose parts all lie inside their lines (one sent
// since, its parts fixed at its send) keeps them.
struct Again {
    QSet<QString> items;
    QSet<qint64> requests;
};

// One item's rows as itemHolding reads them (the package marks just made
// included). No old reversal has parts: this step writes them, an item at a
// time, after reading it. A pending return keeps the parts it has, unless it
// is placed again.
ItemRows itemRows(const db::Recordset& stock, QList<int> rows, const QSet<qint64>& marked,
                  const db::Recordset& charges, const QList<int>& lines, const db::Recordset& requests,
                  const QList<int>& pending, const Again* again) {
    static const QStringList kRowColumns = {"Kind", "ID", "Quantity", "Amount", "PackageID", "InPackage", "IssueID",
                                            "CreditMemoNum"};
    static const QStringList kPendingColumns = {"PharmaCommID", "CreditMemo", "Quantity", "Amount", "IssueID",
                                                "PartUnits", "PartAmount"};
    QList<QVariant> cells;
    for (const int l : lines) cells << 0 << charges.value(l, 3) << 0 << 0 << QString() << 0 << 0 << QString();
    if (again)
        std::stable_partition(rows.begin(), rows.end(), [&stock](int r) {
            const bool reversal = stock.value(r, col::Quantity).toDouble() < 0 || stock.value(r, col::Amount).toDouble() < 0;
            return !reversal || stock.value(r, col::Issue).toLongLong() != 0;
        });
    for (const int r : rows) {
        const qint64 id = stock.value(r, col::Id).toLongLong();
        cells << 1 << id << stock.value(r, col::Quantity) << stock.value(r, col::Amount) << stock.value(r, col::Package)
              << (marked.contains(id) ? 1 : stock.value(r, col::InPackage).toInt()) << stock.value(r, col::Issue)
              << stock.value(r, col::Memo);
    }
    QList<QVariant> requested;
    QSet<qint64> unfixed;
    for (const int p : pending) {
        const qint64 id = requests.value(p, 3).toLongLong();
        const bool placed = !again || again->requests.contains(id);
        if (placed && unfixed.contains(id)) continue;
        if (placed) unfixed.insert(id);
        requested << id << requests.value(p, 4) << requests.value(p, 5) << requests.value(p, 6);
        for (int part = 7; part < 10; ++part) requested << (placed ? QVariant() : requests.value(p, part));
    }
    ItemRows out;
    out.rows = db::Recordset(kRowColumns, cells);
    out.pending = db::Recordset(kPendingColumns, requested);
    return out;
}

// Issues written with no amount of an item the unit charged on the slip (the
// pharmacy's own slips charge through its own program).
constexpr auto kIssuesWithoutAmount =
    "select s.IdNum, s.RefNum, s.ItemID, s.StockCardID, s.Quantity from Inventory..tbInvStockCard s "
    "where s.Quantity > 0 and s.Amount is null and coalesce(s.IdNum, '') <> '' and exists (select 1 "
    "from Hemodialysis..tbhemodialysisLogbook l where l.IdNum = s.IdNum and l.RefNum = s.RefNum "
    "and upper(l.ItemID) = upper(s.ItemID) and l.Status = 'X') order by s.StockCardID";
// What each old reversal and each return still pending credits, and what its
// placed parts came to.
constexpr auto kOldReversalCredits =
    "select s.IdNum, s.RefNum, s.ItemID, s.StockCardID, coalesce(s.CreditMemoNum, ''), -coalesce(s.Amount, 0), "
    "sum(p.Amount) from Inventory..tbInvIssueCredit p join Inventory..tbInvStockCard s on s.StockCardID = p.CreditID "
    "where p.CreditSource = 'S' group by s.IdNum, s.RefNum, s.ItemID, s.StockCardID, s.CreditMemoNum, s.Amount "
    "order by s.StockCardID";
constexpr auto kPendingReturnCredits =
    "select r.IDNum, r.ChargeSlip, r.ItemID, r.PharmaCommID, r.CreditMemo, coalesce(r.Amount, 0), sum(p.Amount) "
    "from Inventory..tbInvIssueCredit p join Inventory..tbPharmaCommunication r on r.PharmaCommID = p.CreditID "
    "where p.CreditSource = 'R' and coalesce(r.RecordStatus, '') = '' "
    "group by r.IDNum, r.ChargeSlip, r.ItemID, r.PharmaCommID, r.CreditMemo, r.Amount order by r.PharmaCommID";
// The items that may hold an issue taken back beyond what it issued: one
// that credits placed on it and reversals naming it come to more than it
// issued, however they count. The holding says which truly are.
constexpr auto kOvertakenItems =
    "select distinct i.IdNum, i.RefNum, upper(i.ItemID) from Inventory..tbInvStockCard i "
    "join (select IssueID, sum(Quantity) as Units from Inventory..tbInvIssueCredit group by IssueID) p "
    "on p.IssueID = i.StockCardID "
    "where p.Units + coalesce((select sum(-r.Quantity) from Inventory..tbInvStockCard r where r.IssueID = i.StockCardID), 0) "
    "> i.Quantity order by 1, 2, 3";
} // namespace

void noteImpossibleOldRows(db::Connection& c) {
    const QDateTime at = c.now();
    const auto note = [&](const QVariant& idNum, const QVariant& slip, const QVariant& item, const QString& text) {
        c.exec(kNote, {kNotesStep, idNum.toString().trimmed(), slip.toString().trimmed(), item.toString().trimmed(), text, at});
    };
    for (auto rs = c.query(kIssuesWithoutAmount); !rs.Eof(); rs.MoveNext())
        note(rs.Fields(0), rs.Fields(1), rs.Fields(2),
             QStringLiteral("Stock row %1 issued %2 with no amount; its returns credit nothing.")
                 .arg(rs.Fields(3).toString(), text::Quantity::fromDouble(rs.Fields(4).toDouble()).toString()));
    for (auto rs = c.query(kOldReversalCredits); !rs.Eof(); rs.MoveNext()) {
        const text::Money stored = text::Money::fromDouble(rs.Fields(5).toDouble());
        const text::Money placed = text::Money::fromDouble(rs.Fields(6).toDouble());
        if (stored == placed) continue;
        const QString memo = rs.Fields(4).toString().trimmed();
        note(rs.Fields(0), rs.Fields(1), rs.Fields(2),
             QStringLiteral("%1 credits %2, but its lines were charged only %3 of it; it keeps %2.")
                 .arg(memo.isEmpty() ? QStringLiteral("The cancellation on stock row %1").arg(rs.Fields(3).toString())
                                     : QStringLiteral("The return on credit memo %1 (stock row %2)")
                                           .arg(memo, rs.Fields(3).toString()),
                      stored.format(), placed.format()));
    }
    for (auto rs = c.query(kPendingReturnCredits); !rs.Eof(); rs.MoveNext()) {
        const text::Money stored = text::Money::fromDouble(rs.Fields(5).toDouble());
        const text::Money placed = text::Money::fromDouble(rs.Fields(6).toDouble());
        if (stored == placed) continue;
        note(rs.Fields(0), rs.Fields(1), rs.Fields(2),
             QStringLiteral("The pending return on credit memo %1 credits %2, but its lines were charged only %3 of it; "
                            "the pharmacy cannot post it as sent.")
                 .arg(rs.Fields(4).toString().trimmed(), stored.format(), placed.format()));
    }
    for (auto items = c.query(kOvertakenItems); !items.Eof(); items.MoveNext()) {
        const ItemHolding h =
            itemHolding(c, items.Fields(0).toString(), items.Fields(1).toString(), items.Fields(2).toString());
        for (const IssueLine& l : h.lines)
            if (l.taken() > l.units)
                note(items.Fields(0), items.Fields(1), items.Fields(2),
                     QStringLiteral("Stock row %1 issued %2, but returns and cancellations take back %3 of it.")
                         .arg(QString::number(l.id), l.units.toString(), l.taken().toString()));
    }
}

namespace {

// The placement of the old credits: every item's at step 44, and again, at
// the step that mends what an earlier placement wrote, the items `again` names
// (which the earlier step 44 has named and marked already: only the line left
// billed is named again, that placement having said nothing of it).
void placeCredits(db::Connection& c, const Again* again) {
    const int step = again ? kPlacedAgainStep : kPlacementStep;
    const db::Recordset stock = c.query(kOldStockRows);
    QSet<qint64> named;
    for (auto rs = c.query(kOldNamedIssues); !rs.Eof(); rs.MoveNext()) named.insert(rs.Fields(0).toLongLong());
    const db::Recordset charges = c.query(kOldChargeLines);
    const db::Recordset records = c.query(kOldCancelledLines);
    const db::Recordset requests = c.query(kOldPendingRequests);
    const auto chargesOf = byItem(charges), recordsOf = byItem(records), requestsOf = byItem(requests);
    QSet<QString> unitSlips;
    for (auto rs = c.query(kUnitSlips); !rs.Eof(); rs.MoveNext())
        unitSlips.insert(rs.Fields(0).toString() + QChar(0x1f) + rs.Fields(1).toString());
    QHash<QString, QList<QDateTime>> dangling;   // by slip and item
    for (auto rs = c.query(kDanglingRecords); !rs.Eof(); rs.MoveNext())
        dangling[rs.Fields(0).toString().trimmed() + QChar(0x1f) + rs.Fields(1).toString().trimmed()]
            << db::toDateTime(rs.Fields(2));
    const QDateTime at = c.now();
    const auto stockRow = [&stock](int r) { return stock.value(r, col::Id).toString(); };
    const auto units = [](const QVariant& v) { return text::Quantity::fromDouble(v.toDouble()).toString(); };
    const auto money = [](const QVariant& v) { return text::Money::fromDouble(v.toDouble()).format(); };
    for (int from = 0; from < stock.RecordCount();) {
        const QString key = keyOf(stock, from);
        const int first = from;
        const auto note = [&](const QString& text) {
            c.exec(kNote, {step, stock.value(first, col::Stay).toString().trimmed(),
                           stock.value(first, col::Slip).toString().trimmed(),
                           stock.value(first, col::Item).toString().trimmed(), text, at});
        };
        QList<int> rows;
        bool issued = false;
        for (; from < stock.RecordCount() && keyOf(stock, from) == key; ++from) {
            rows << from;
            issued = issued || stock.value(from, col::Quantity).toDouble() > 0;
        }
        upgradeRowsPlaced(from, stock.RecordCount());
        if (again && !again->items.contains(key)) continue;
        for (const int r : again ? QList<int>() : rows) {
            const QString memo = stock.value(r, col::Memo).toString().trimmed();
            if (stock.value(r, col::Quantity).toDouble() > 0 && !memo.isEmpty())
                note(QStringLiteral("Stock row %1 carries credit memo %2 but adds %3 for %4; it is read as neither an "
                                    "issue nor a return.")
                         .arg(stockRow(r), memo, units(stock.value(r, col::Quantity)), money(stock.value(r, col::Amount))));
        }
        if (!issued) continue;
        const QList<int> lines = chargesOf.value(key);
        OldCredits old;
        // On a slip the unit charged, an issue that carries no package's tag
        // had a charge line of its own: with none left, which line its
        // credits belong to cannot be told.
        if (!again && lines.isEmpty() && unitSlips.contains(key.section(QChar(0x1f), 0, 1))) {
            for (const int r : rows) {
                if (!(stock.value(r, col::Quantity).toDouble() > 0) || !stock.value(r, col::Memo).toString().isEmpty() ||
                    !stock.value(r, col::Package).toString().trimmed().isEmpty() || stock.value(r, col::InPackage).toInt() != 0)
                    continue;
                note(QStringLiteral("Stock row %1 issued %2, but the log book holds no charge line of it.")
                         .arg(stockRow(r), units(stock.value(r, col::Quantity))));
            }
        }
        const QSet<qint64> marked = again ? QSet<qint64>() : packageIssues(stock, rows, named, charges, lines);
        for (const qint64 id : marked) c.exec(kMarkPackage, {id});
        QList<RecordedTwice> twice;
        old.cancelledLine = cancelledLines(stock, rows, records, recordsOf.value(key), &twice);
        for (const RecordedTwice& t : again ? QList<RecordedTwice>() : twice)
            note(QStringLiteral("The cancellation on stock row %1 is recorded twice, for charge lines %2 and %3; it is "
                                "read as line %2's.")
                     .arg(t.row).arg(t.read).arg(t.other));
        const ItemHolding held =
            itemHolding(itemRows(stock, rows, marked, charges, lines, requests, requestsOf.value(key), again), &old);
        // A cancellation written before its record was kept, that held just
        // what one line held, was that line's; one whose record names no
        // line, or that no line matches, is named.
        const QList<QDateTime> unread = dangling.value(stock.value(first, col::Slip).toString().trimmed() + QChar(0x1f) +
                                                       stock.value(first, col::Item).toString().trimmed());
        for (const OldCredits::Unnamed& u : again ? QList<OldCredits::Unnamed>() : old.unnamed) {
            QDateTime when;
            for (const int r : rows)
                if (stock.value(r, col::Id).toLongLong() == u.row) when = db::toDateTime(stock.value(r, col::When));
            if (u.issue != 0 && !unread.contains(when)) continue;
            note(u.issue != 0
                     ? QStringLiteral("The cancellation on stock row %1 (%2 for %3) names no charge line of the item; it "
                                      "is read as the cancellation of stock row %4, which held just that.")
                           .arg(QString::number(u.row), u.units.toString(), u.amount.format(), QString::number(u.issue))
                     : QStringLiteral("The cancellation on stock row %1 (%2 for %3) names no charge line of the item, and "
                                      "no line held just that; its units are read back in the order issued.")
                           .arg(QString::number(u.row), u.units.toString(), u.amount.format()));
        }
        for (const int p : again ? QList<int>() : requestsOf.value(key)) {
            if (requests.value(p, 5).toDouble() > 0 && requests.value(p, 6).toDouble() >= 0) continue;
            note(QStringLiteral("The pending return on credit memo %1 asks back %2 for %3; it takes back nothing, and "
                                "the pharmacy cannot post it as sent.")
                     .arg(requests.value(p, 4).toString().trimmed(), units(requests.value(p, 5)),
                          money(requests.value(p, 6))));
        }
        // Old credits that took back every unit of a line for less than it
        // was charged leave the rest of it billed, and no unit to credit it.
        for (const IssueLine& l : held.lines) {
            const text::Money credited = l.cancelledAmount + l.credited + l.pendingCredit;
            if (l.packageItem || l.free() != text::Quantity() || !(credited < l.amount)) continue;
            note(QStringLiteral("Stock row %1 issued %2 for %3; returns and cancellations take back every unit of it "
                                "but credit only %4, so %5 of it stays billed with no unit left to credit it.")
                     .arg(QString::number(l.id), l.units.toString(), l.amount.format(), credited.format(),
                          (l.amount - credited).format()));
        }
        for (const OldCredits::Placed& p : old.placed) {
            const QString source(QChar::fromLatin1(p.source));
            if (again) c.exec(kDropParts, {source, p.id});
            for (const IssueCredit& part : p.parts)
                c.exec(kPart, {source, p.id, part.issue, part.units.toDouble(), part.amount.toDouble()});
        }
    }
}

} // namespace

void placeOldIssueCredits(db::Connection& c) { placeCredits(c, nullptr); }

void placeOldCreditsInsideLines(db::Connection& c) {
    Again again;
    const db::Recordset outside = c.query(kCreditsOutsideLines);
    for (int r = 0; r < outside.RecordCount(); ++r) again.items.insert(keyOf(outside, r));
    if (again.items.isEmpty()) return;
    for (auto rs = c.query(kRequestsOutsideLines); !rs.Eof(); rs.MoveNext()) again.requests.insert(rs.Fields(0).toLongLong());
    placeCredits(c, &again);
}

} // namespace hospitaldb
