#include "IssueCredits.h"

#include <QDateTime>

#include "StayMoney.h"
#include "platform/db/Connection.h"

namespace hospitaldb {

namespace {

// Every stay's items on its slips that have an issue.
constexpr auto kItems =
    "select distinct IdNum, RefNum, upper(ItemID) from Inventory..tbInvStockCard where Quantity > 0 "
    "and coalesce(IdNum, '') <> '' order by 1, 2, 3";
constexpr auto kIssues =
    "select s.StockCardID, s.Quantity, s.Amount, coalesce(s.InPackage, 0), coalesce(s.PackageID, ''), "
    "(select count(*) from Inventory..tbInvStockCard r where r.IssueID = s.StockCardID) "
    "from Inventory..tbInvStockCard s where s.IdNum = ? and s.RefNum = ? and upper(s.ItemID) = ? and s.Quantity > 0 "
    "order by s.StockCardID";
constexpr auto kChargeLines =
    "select Quantity, Amount from Hemodialysis..tbhemodialysisLogbook where IdNum = ? and RefNum = ? "
    "and upper(ItemID) = ? and Status = 'X' order by LogbookID";
constexpr auto kMarkPackage = "update Inventory..tbInvStockCard set InPackage = 1 where StockCardID = ?";
// Cancellations that name no issue, and the records of the lines cancelled:
// a cancellation and its record were written at one instant. (No issue is
// read through the index of the issues named: on an old database every row is
// in it without one.)
constexpr auto kCancellations =
    "select StockCardID, TransDate from Inventory..tbInvStockCard where IdNum = ? and RefNum = ? and upper(ItemID) = ? "
    "and (Quantity < 0 or Amount < 0) and coalesce(CreditMemoNum, '') = '' and coalesce(IssueID, 0) = 0 "
    "order by StockCardID";
constexpr auto kCancelledLines =
    "select x.LineID, x.CancelledAt from Hemodialysis..tbKidneyCancelledLines x "
    "join Hemodialysis..tbhemodialysisLogbook l on l.LogbookID = x.LineID where x.LineSource = 'S' and l.IdNum = ? "
    "and l.RefNum = ? and upper(l.ItemID) = ? order by x.CancelledAt, x.LineID";
constexpr auto kPart =
    "insert into Inventory..tbInvIssueCredit (CreditSource, CreditID, IssueID, Quantity, Amount) values (?, ?, ?, ?, ?)";

// An issue that no charge line of the item matches, in the order posted, and
// that carries a package's tag was billed in the package's amount. An issue a
// reversal already names keeps how it was read.
void markPackageIssues(db::Connection& c, const db::Params& key) {
    const auto issues = c.query(kIssues, key);
    QList<bool> matched(issues.RecordCount(), false);
    int from = 0;
    for (auto lines = c.query(kChargeLines, key); !lines.Eof(); lines.MoveNext()) {
        const auto fits = [&](int r) {
            return !matched[r] && issues.value(r, 3).toInt() == 0 &&
                   text::Quantity::fromDouble(issues.value(r, 1).toDouble()) ==
                       text::Quantity::fromDouble(lines.number("Quantity")) &&
                   text::Money::fromDouble(issues.value(r, 2).toDouble()) == text::Money::fromDouble(lines.number("Amount"));
        };
        int found = -1;
        for (int r = from; r < issues.RecordCount() && found < 0; ++r)
            if (fits(r)) found = r;
        for (int r = 0; r < from && found < 0; ++r)
            if (fits(r)) found = r;
        if (found < 0) continue;
        matched[found] = true;
        from = found + 1;
    }
    for (int r = 0; r < issues.RecordCount(); ++r)
        if (!matched[r] && issues.value(r, 3).toInt() == 0 && !issues.value(r, 4).toString().trimmed().isEmpty() &&
            issues.value(r, 5).toInt() == 0)
            c.exec(kMarkPackage, {issues.value(r, 0)});
}

// Each old cancellation's line: the record written at its instant.
QHash<qint64, qint64> cancelledLines(db::Connection& c, const db::Params& key) {
    QHash<qint64, qint64> out;
    auto records = c.query(kCancelledLines, key);
    QList<QDateTime> when;
    for (; !records.Eof(); records.MoveNext()) when << records.dateTime("CancelledAt");
    QList<bool> used(when.size(), false);
    for (auto rows = c.query(kCancellations, key); !rows.Eof(); rows.MoveNext()) {
        const QDateTime at = rows.dateTime("TransDate");
        for (int r = 0; r < when.size(); ++r) {
            if (used[r] || !at.isValid() || when[r] != at) continue;
            used[r] = true;
            out.insert(rows["StockCardID"].toLongLong(), records.value(r, 0).toLongLong());
            break;
        }
    }
    return out;
}

} // namespace

void placeOldIssueCredits(db::Connection& c) {
    for (auto items = c.query(kItems); !items.Eof(); items.MoveNext()) {
        const db::Params key{items.Fields(0), items.Fields(1), items.Fields(2)};
        markPackageIssues(c, key);
        OldCredits old;
        old.cancelledLine = cancelledLines(c, key);
        itemHolding(c, items.Fields(0).toString(), items.Fields(1).toString(), items.Fields(2).toString(), {}, 0, &old);
        for (const OldCredits::Placed& p : old.placed)
            for (const IssueCredit& part : p.parts)
                c.exec(kPart, {QString(QChar::fromLatin1(p.source)), p.id, part.issue, part.units.toDouble(),
                               part.amount.toDouble()});
    }
}

} // namespace hospitaldb
