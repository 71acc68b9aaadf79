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
    "select l.IdNum, l.RefNum, upper(l.ItemID), x.LineID, x.CancelledAt from Hemodialysis..tbKidneyCancelledLines x "
    "join Hemodialysis..tbhemodialysisLogbook l on l.LogbookID = x.LineID where x.LineSource = 'S' "
    "order by x.CancelledAt, x.LineID";
constexpr auto kOldPendingRequests =
    "select IDNum, ChargeSlip, upper(ItemID), PharmaCommID, CreditMemo, Quantity, Amount "
    "from Inventory..tbPharmaCommunication where coalesce(RecordStatus, '') = '' order by PharmaCommID";
constexpr auto kMarkPackage = "update Inventory..tbInvStockCard set InPackage = 1 where StockCardID = ?";
constexpr auto kPart =
    "insert into Inventory..tbInvIssueCredit (CreditSource, CreditID, IssueID, Quantity, Amount) values (?, ?, ?, ?, ?)";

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
        if (stock.value(r, col::Quantity).toDouble() > 0) issues << r;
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

// Each old cancellation's line: the record written at its instant (a
// cancellation and its record were written at one instant).
QHash<qint64, qint64> cancelledLines(const db::Recordset& stock, const QList<int>& rows, const db::Recordset& records,
                                     const QList<int>& recorded) {
    QHash<qint64, qint64> out;
    QList<bool> used(recorded.size(), false);
    for (const int r : rows) {
        const bool reversal = stock.value(r, col::Quantity).toDouble() < 0 || stock.value(r, col::Amount).toDouble() < 0;
        if (!reversal || !stock.value(r, col::Memo).toString().isEmpty() || stock.value(r, col::Issue).toLongLong() != 0) continue;
        const QDateTime at = db::toDateTime(stock.value(r, col::When));
        for (qsizetype k = 0; k < recorded.size(); ++k) {
            if (used[k] || !at.isValid() || db::toDateTime(records.value(recorded[k], 4)) != at) continue;
            used[k] = true;
            out.insert(stock.value(r, col::Id).toLongLong(), records.value(recorded[k], 3).toLongLong());
            break;
        }
    }
    return out;
}

// One item's rows as itemHolding reads them (the package marks just made
// included). No old reversal has parts yet: this step writes them, an item at
// a time, after reading it.
ItemRows itemRows(const db::Recordset& stock, const QList<int>& rows, const QSet<qint64>& marked,
                  const db::Recordset& charges, const QList<int>& lines, const db::Recordset& requests,
                  const QList<int>& pending) {
    static const QStringList kRowColumns = {"Kind", "ID", "Quantity", "Amount", "PackageID", "InPackage", "IssueID",
                                            "CreditMemoNum"};
    static const QStringList kPendingColumns = {"PharmaCommID", "CreditMemo", "Quantity", "Amount", "IssueID",
                                                "PartUnits", "PartAmount"};
    QList<QVariant> cells;
    for (const int l : lines) cells << 0 << charges.value(l, 3) << 0 << 0 << QString() << 0 << 0 << QString();
    for (const int r : rows) {
        const qint64 id = stock.value(r, col::Id).toLongLong();
        cells << 1 << id << stock.value(r, col::Quantity) << stock.value(r, col::Amount) << stock.value(r, col::Package)
              << (marked.contains(id) ? 1 : stock.value(r, col::InPackage).toInt()) << stock.value(r, col::Issue)
              << stock.value(r, col::Memo);
    }
    QList<QVariant> requested;
    for (const int p : pending)
        requested << requests.value(p, 3) << requests.value(p, 4) << requests.value(p, 5) << requests.value(p, 6)
                  << QVariant() << QVariant() << QVariant();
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
constexpr auto kNote =
    "insert into Hemodialysis..tbUpgradeNote (Step, IdNum, RefNum, ItemID, Note, NotedAt) values (?, ?, ?, ?, ?, ?)";
constexpr int kNotesStep = 47;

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

void placeOldIssueCredits(db::Connection& c) {
    const db::Recordset stock = c.query(kOldStockRows);
    QSet<qint64> named;
    for (auto rs = c.query(kOldNamedIssues); !rs.Eof(); rs.MoveNext()) named.insert(rs.Fields(0).toLongLong());
    const db::Recordset charges = c.query(kOldChargeLines);
    const db::Recordset records = c.query(kOldCancelledLines);
    const db::Recordset requests = c.query(kOldPendingRequests);
    const auto chargesOf = byItem(charges), recordsOf = byItem(records), requestsOf = byItem(requests);
    for (int from = 0; from < stock.RecordCount();) {
        const QString key = keyOf(stock, from);
        QList<int> rows;
        bool issued = false;
        for (; from < stock.RecordCount() && keyOf(stock, from) == key; ++from) {
            rows << from;
            issued = issued || stock.value(from, col::Quantity).toDouble() > 0;
        }
        upgradeRowsPlaced(from, stock.RecordCount());
        if (!issued) continue;
        const QList<int> lines = chargesOf.value(key);
        const QSet<qint64> marked = packageIssues(stock, rows, named, charges, lines);
        for (const qint64 id : marked) c.exec(kMarkPackage, {id});
        OldCredits old;
        old.cancelledLine = cancelledLines(stock, rows, records, recordsOf.value(key));
        itemHolding(itemRows(stock, rows, marked, charges, lines, requests, requestsOf.value(key)), &old);
        for (const OldCredits::Placed& p : old.placed)
            for (const IssueCredit& part : p.parts)
                c.exec(kPart, {QString(QChar::fromLatin1(p.source)), p.id, part.issue, part.units.toDouble(),
                               part.amount.toDouble()});
    }
}

} // namespace hospitaldb
