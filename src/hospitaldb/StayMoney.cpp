#include "StayMoney.h"

#include <algorithm>

#include "platform/db/Connection.h"
#include "platform/text/Val.h"

namespace hospitaldb {

namespace {

// The stay's own row: an admission (all digits) or a visit.
constexpr auto kLockAdmission = "select IdNum from Patient_Data..tbPatient where IdNum = ?";
constexpr auto kLockVisit = "select IdNum from Patient_Data..tbOutPatient where IdNum = ?";
constexpr auto kAdmissionBilled =
    "select BillingDate from Patient_Data..tbPatient where IdNum = ? and DcrDate is null and BillingDate is not null";
constexpr auto kVisitBilled =
    "select BillingDate from Patient_Data..tbOutPatient where IdNum = ? and DcrDate is null and BillingDate is not null";
// The sum of the stay's lines in Hemodialysis..vwKidneyChargeLines, read from
// the view's own tables: a server plans the view's every column and join, which
// a new connection's first change of a stay would wait for. Its charges, its
// log-book lines, and the reversals of those lines not billed in a package; a
// line counts once for each settings row naming its department the package
// department (as the view's join repeats it), the departments' names add none.
constexpr auto kViewNet =
    "select coalesce(sum(x.Amount), 0) from ("
    "select c.RevenueID, c.Amount from Hemodialysis..tbKidneyCharges c where c.IdNum = ? "
    "union all select l.RevenueID, l.Amount from Hemodialysis..tbhemodialysisLogbook l where l.IdNum = ? and l.Status = 'X' "
    "union all select l.RevenueID, s.Amount from Inventory..tbInvStockCard s "
    "join Hemodialysis..tbhemodialysisLogbook l on l.LogbookID = (select min(g.LogbookID) from "
    "Hemodialysis..tbhemodialysisLogbook g where g.IdNum = s.IdNum and g.RefNum = s.RefNum and g.ItemID = s.ItemID "
    "and g.Status = 'X') "
    "left join Inventory..tbInvStockCard p on p.StockCardID = s.IssueID "
    "where s.IdNum = ? and (s.Quantity < 0 or s.Amount < 0) and coalesce(p.InPackage, 0) = 0) x "
    "left join Hemodialysis..tbKidneySettings k on k.HemoPackageId = x.RevenueID";
constexpr auto kPendingCredits =
    "select coalesce(sum(p.Amount), 0) from Inventory..tbPharmaCommunication p "
    "where p.IDNum = ? and coalesce(p.RecordStatus, '') = '' and exists (select 1 from Hemodialysis..tbhemodialysisLogbook l "
    "where l.IdNum = p.IDNum and l.RefNum = p.ChargeSlip and l.ItemID = p.ItemID and l.Status = 'X')";
// A discount stands while its posted line is not cancelled.
constexpr auto kDiscountSlips =
    "select v.RefNum from Hemodialysis..vwKidneyChargeLines v where v.IdNum = ? and v.RevenueID = 'SM' "
    "and v.Status = 'X' and not exists (select 1 from Hemodialysis..tbKidneyCancelledLines x "
    "where x.LineSource = v.LineSource and x.LineID = v.LineOrder) order by v.TransDate, v.LineOrder";
// The charge lines that posted an item on a slip (Kind 0), then its stock-card
// rows (Kind 1), each in the order written; its return requests still pending,
// in the order sent, each with what it took of each issue.
constexpr auto kItemRows =
    "select 0 as Kind, l.LogbookID as ID, 0 as Quantity, 0 as Amount, '' as PackageID, 0 as InPackage, 0 as IssueID, "
    "'' as CreditMemoNum from Hemodialysis..tbhemodialysisLogbook l where l.RefNum = ? and upper(l.ItemID) = upper(?) "
    "and l.Status = 'X' and (? = '' or l.IdNum = ?) "
    "union all select 1, s.StockCardID, s.Quantity, s.Amount, coalesce(s.PackageID, ''), coalesce(s.InPackage, 0), "
    "coalesce(s.IssueID, 0), coalesce(s.CreditMemoNum, '') from Inventory..tbInvStockCard s "
    "where s.RefNum = ? and upper(s.ItemID) = upper(?) and (? = '' or s.IdNum = ?) and (? = '' or s.InventoryType = ?) "
    "order by 1, 2";
// What reversals that name no single issue took of each: read only where the
// item has such a reversal (one written before reversals named their issue).
// Read by the item's rows on the slip: a planner without statistics would
// otherwise go through every stock row's parts first.
constexpr auto kOldParts =
    "select p.CreditID, p.Quantity, p.Amount, p.IssueID from Inventory..tbInvIssueCredit p "
    "where p.CreditSource = 'S' and p.CreditID in (select s.StockCardID from Inventory..tbInvStockCard s "
    "where s.RefNum = ? and upper(s.ItemID) = upper(?) and (? = '' or s.IdNum = ?) and (? = '' or s.InventoryType = ?)) "
    "order by p.CreditID, p.IssueID";
constexpr auto kPendingRequests =
    "select r.PharmaCommID, r.CreditMemo, r.Quantity, r.Amount, p.IssueID, p.Quantity as PartUnits, "
    "p.Amount as PartAmount from Inventory..tbPharmaCommunication r "
    "left join Inventory..tbInvIssueCredit p on p.CreditSource = 'R' and p.CreditID = r.PharmaCommID "
    "where r.ChargeSlip = ? and upper(r.ItemID) = upper(?) and (? = '' or r.IDNum = ?) "
    "and coalesce(r.RecordStatus, '') = '' and (? = 0 or r.PharmaCommID < ?) order by r.PharmaCommID";
constexpr auto kItemName =
    "select coalesce(nullif(trim(DrugName), ''), Description) from Inventory..tbInvMaster where ItemID = ?";

// Empty, never Null: "? = ''" must hold for a value left out, on every engine.
QString given(const QString& value) {
    const QString t = value.trimmed();
    return t.isEmpty() ? QStringLiteral("") : t;
}

text::Quantity quantityOf(const QVariant& v) { return text::Quantity::fromDouble(v.toDouble()); }
text::Money moneyOf(const QVariant& v) { return text::Money::fromDouble(v.toDouble()); }

QString memoList(const QStringList& memos) {
    return memos.size() > 1 ? QStringLiteral("credit memos %1").arg(memos.join(QStringLiteral(", ")))
                            : QStringLiteral("credit memo %1").arg(memos.value(0));
}

} // namespace

void lockStayMoney(db::Connection& c, const QString& idNum) {
    const QString id = idNum.trimmed();
    c.lockRows(QLatin1String(text::IsNumeric(id) ? kLockAdmission : kLockVisit), {id});
}

// The stay's row while its bill is closed, with its billing date; none while open.
db::Statement closedBillQuery(const QString& idNum) {
    const QString id = idNum.trimmed();
    return {QLatin1String(text::IsNumeric(id) ? kAdmissionBilled : kVisitBilled), {id}};
}

namespace {
db::Recordset closedBill(db::Connection& c, const QString& idNum) {
    const db::Statement closed = closedBillQuery(idNum);
    return c.query(closed.sql, closed.params);
}
} // namespace

bool billClosed(db::Connection& c, const QString& idNum) { return !closedBill(c, idNum).Eof(); }

QDate billClosedOn(db::Connection& c, const QString& idNum) {
    const auto rs = closedBill(c, idNum);
    return rs.Eof() ? QDate() : db::toDate(rs.value(0, 0));
}

QString billClosedMessage() { return QStringLiteral("Patient's bill has been closed.  Please verify with Billing section."); }

text::Money stayNet(db::Connection& c, const QString& idNum) {
    const QList<db::Statement> q = stayNetQueries(idNum);
    return stayNet(c.query(q[0].sql, q[0].params), c.query(q[1].sql, q[1].params));
}

QList<db::Statement> stayNetQueries(const QString& idNum) {
    const QString id = idNum.trimmed();
    return {{QString::fromLatin1(kViewNet), {id, id, id}}, {QString::fromLatin1(kPendingCredits), {id}}};
}

text::Money stayNet(const db::Recordset& charges, const db::Recordset& pendingCredits) {
    const auto first = [](const db::Recordset& rs) { return rs.Eof() ? QVariant() : rs.value(0, 0); };
    return moneyOf(first(charges)) - moneyOf(first(pendingCredits));
}

QStringList discountSlips(db::Connection& c, const QString& idNum) {
    QStringList slips;
    for (auto rs = c.query(kDiscountSlips, {idNum.trimmed()}); !rs.Eof(); rs.MoveNext())
        if (!slips.contains(rs.text("RefNum").trimmed())) slips << rs.text("RefNum").trimmed();
    return slips;
}

QString itemName(db::Connection& c, const QString& code) {
    const QString name = c.scalar(kItemName, {code.trimmed()}).toString().trimmed();
    return name.isEmpty() ? code.trimmed() : QStringLiteral("%1 (%2)").arg(name, code.trimmed());
}

namespace {

// What is left of a line's amount after every credit of it; nothing for an
// item billed in a package.
text::Money roomOf(const IssueLine& l) {
    if (l.packageItem) return {};
    return std::max(text::Money(), l.amount - (l.cancelledAmount + l.credited + l.pendingCredit));
}

// What a line can still give back: what it holds, less what is pending
// where the pending returns count.
text::Quantity unitsLeft(const IssueLine& l, bool pendingCounts) { return pendingCounts ? l.free() : l.held(); }

// Units onto lines in the order given, each as far as it still holds; the
// last line takes what none held, so that no unit is lost.
QList<std::pair<int, text::Quantity>> unitsInOrder(const ItemHolding& h, text::Quantity q, const QList<int>& order,
                                                   bool pendingCounts) {
    QList<std::pair<int, text::Quantity>> out;
    for (int k = 0; k < order.size() && q > text::Quantity(); ++k) {
        const bool last = k == order.size() - 1;
        const text::Quantity p = last ? q : std::min(q, unitsLeft(h.lines[order[k]], pendingCounts));
        if (!(p > text::Quantity())) continue;
        out.append({order[k], p});
        q -= p;
    }
    return out;
}

// Takes back every unit the line still holds: all that is left of its amount is then its due.
bool takesAll(const IssueLine& l, text::Quantity k, bool pendingCounts) {
    return !l.packageItem && k >= unitsLeft(l, pendingCounts);
}

// The old-credit rule, for a reversal or a pending return that names no line:
// its units onto the `first` lines (the line a cancellation names), then the
// rest in issue order; a line whose every unit it would take back for less
// than is left of that line's amount gives its units after the others, so
// that a line with every unit back has all of its amount back. Its credit
// pays each line it takes back whole what is left of it, then goes on from
// its first line in issue order (then the lines before it), each line taking
// at most what is left of its amount, units or none: an old credit above what
// its lines hold is carried on to the item's next lines. No part is below
// nothing or above what is left of its line; what no line has room for is
// handed back (`unplaced`).
QList<IssueCredit> placeOldCredit(const ItemHolding& h, text::Quantity q, text::Money amount, const QList<int>& first,
                                  bool pendingCounts, text::Money* unplaced) {
    QList<int> order = first;
    for (int n = 0; n < h.lines.size(); ++n)
        if (!order.contains(n)) order << n;
    QList<std::pair<int, text::Quantity>> units;
    QList<int> deferred;
    for (;;) {
        units = unitsInOrder(h, q, order, pendingCounts);
        text::Money due;
        int shortLine = -1;
        for (const auto& [line, k] : units) {
            if (!takesAll(h.lines[line], k, pendingCounts)) continue;
            due += roomOf(h.lines[line]);
            if (due > amount) {
                shortLine = line;
                break;
            }
        }
        if (shortLine < 0 || first.contains(shortLine) || deferred.contains(shortLine)) break;
        deferred << shortLine;
        order.removeOne(shortLine);
        order << shortLine;
    }
    QList<IssueCredit> parts;
    QList<int> at;
    const auto partOf = [&](int line) -> IssueCredit& {
        qsizetype p = at.indexOf(line);
        if (p < 0) parts.append({h.lines[line].id, {}, {}}), at << line, p = parts.size() - 1;
        return parts[p];
    };
    for (const auto& [line, k] : units) partOf(line).units = k;
    for (const auto& [line, k] : units) {
        if (!takesAll(h.lines[line], k, pendingCounts)) continue;
        const text::Money part = std::min(roomOf(h.lines[line]), amount);
        partOf(line).amount += part;
        amount -= part;
    }
    const qsizetype n = h.lines.size();
    const qsizetype from = units.isEmpty() ? 0 : units.first().first;
    for (qsizetype k = 0; k < n && amount > text::Money(); ++k) {
        const int line = int((from + k) % n);
        const qsizetype p = at.indexOf(line);
        const text::Money room = roomOf(h.lines[line]) - (p < 0 ? text::Money() : parts[p].amount);
        if (!(room > text::Money())) continue;
        const text::Money part = std::min(room, amount);
        partOf(line).amount += part;
        amount -= part;
    }
    if (unplaced) *unplaced = amount;
    return parts;
}

} // namespace

QList<db::Statement> itemHoldingQueries(const QString& idNum, const QString& slip, const QString& item,
                                        const QString& inventoryKind, qint64 beforeRequest) {
    const QString s = given(slip), i = given(item), stay = given(idNum), kind = given(inventoryKind);
    return {{QString::fromLatin1(kItemRows), {s, i, stay, stay, s, i, stay, stay, kind, kind}},
            {QString::fromLatin1(kOldParts), {s, i, stay, stay, kind, kind}},
            {QString::fromLatin1(kPendingRequests), {s, i, stay, stay, beforeRequest, beforeRequest}}};
}

ItemHolding itemHolding(db::Connection& c, const QString& idNum, const QString& slip, const QString& item,
                        const QString& inventoryKind, qint64 beforeRequest, OldCredits* old) {
    const QList<db::Statement> q = itemHoldingQueries(idNum, slip, item, inventoryKind, beforeRequest);
    ItemRows read;
    read.rows = c.query(q[0].sql, q[0].params);
    read.oldParts = [&] { return c.query(q[1].sql, q[1].params); };
    read.pending = c.query(q[2].sql, q[2].params);
    return itemHolding(read, old);
}

ItemHolding itemHolding(const QList<db::Recordset>& read, qsizetype at) {
    ItemRows rows;
    rows.rows = read.at(at);
    rows.oldParts = [&read, at] { return read.at(at + 1); };
    rows.pending = read.at(at + 2);
    return itemHolding(rows);
}

ItemHolding itemHolding(const ItemRows& read, OldCredits* old) {
    ItemHolding h;
    // The charge lines the unit posted the item with, in the order posted: each
    // was written with its issue, so the n-th is the n-th issue it charged.
    // Issues are the positive stock rows; a negative row is a cancellation, or
    // a posted return when it carries its credit memo, of the issue it names.
    QList<qint64> logbook;
    struct Reversal {
        qint64 row, issue;
        text::Quantity quantity;
        text::Money amount;
        QString memo, packageId;
    };
    QList<Reversal> reversals;
    QHash<qint64, QList<IssueCredit>> partsOf;   // a reversal's parts, by its row
    const db::Recordset& rows = read.rows;
    for (int r = 0; r < rows.RecordCount(); ++r) {
        const int rowKind = rows.value(r, 0).toInt();
        if (rowKind == 0) {
            logbook << rows.value(r, 1).toLongLong();
            continue;
        }
        const text::Quantity q = quantityOf(rows.value(r, 2));
        const text::Money a = moneyOf(rows.value(r, 3));
        const QString memo = rows.value(r, 7).toString().trimmed();
        if (q > text::Quantity() && !memo.isEmpty()) {
            // A return's row that adds units: no issue the unit charged, and no return.
            continue;
        }
        if (q > text::Quantity()) {
            IssueLine l;
            l.id = rows.value(r, 1).toLongLong();
            l.units = q;
            l.stockAmount = a;
            l.packageId = rows.value(r, 4).toString().trimmed();
            l.packageItem = rows.value(r, 5).toInt() == 1;
            h.lines << l;
        } else if (q < text::Quantity() || a < text::Money()) {
            reversals.append({rows.value(r, 1).toLongLong(), rows.value(r, 6).toLongLong(), -q, -a, memo,
                              rows.value(r, 4).toString().trimmed()});
        }
    }
    h.charged = !logbook.isEmpty();
    bool unnamed = false;
    for (const Reversal& r : reversals) unnamed = unnamed || r.issue == 0;
    if (unnamed) {
        const auto parts = read.oldParts ? read.oldParts() : db::Recordset();
        for (int r = 0; r < parts.RecordCount(); ++r)
            partsOf[parts.value(r, 0).toLongLong()].append(
                {parts.value(r, 3).toLongLong(), quantityOf(parts.value(r, 1)), moneyOf(parts.value(r, 2))});
    }
    // An issue billed in a package's amount is marked so; the others were
    // charged by the item's charge lines, in the order posted.
    for (qsizetype n = 0, k = 0; n < h.lines.size(); ++n) {
        IssueLine& l = h.lines[n];
        l.amount = l.packageItem ? text::Money() : l.stockAmount;
        if (!l.packageItem && k < logbook.size()) l.logbookId = logbook[k++];
    }
    const auto record = [&h](const IssueCredit& p, const QString& memo) {
        const int n = h.lineOfIssue(p.issue);
        if (n < 0) return;
        IssueLine& l = h.lines[n];
        if (memo.isEmpty()) {
            l.cancelled += p.units, l.cancelledAmount += p.amount;
        } else {
            l.returned += p.units, l.credited += p.amount;
            if (!l.returnMemos.contains(memo)) l.returnMemos << memo;
        }
    };
    for (const Reversal& r : reversals) {
        if (const auto parts = partsOf.constFind(r.row); parts != partsOf.cend()) {
            for (const IssueCredit& p : *parts) record(p, r.memo);
            continue;
        }
        if (h.lineOfIssue(r.issue) >= 0) {
            record({r.issue, r.quantity, r.amount}, r.memo);
            continue;
        }
        // Written before reversals named their issue.
        QList<int> first;
        const int named = old && r.memo.isEmpty() ? h.lineOf(old->cancelledLine.value(r.row, -1)) : -1;
        if (named >= 0) {
            first << named;
        } else if (r.memo.isEmpty() && !r.packageId.isEmpty()) {
            for (int n = 0; n < h.lines.size(); ++n)
                if (h.lines[n].packageItem && h.lines[n].packageId.compare(r.packageId, Qt::CaseInsensitive) == 0) first << n;
        } else if (old && r.memo.isEmpty()) {
            // A cancellation took a whole line's free units for what was left
            // of it: the line that held just that is the one it cancelled.
            // Without one, its units go in issue order, none put after another.
            int held = -1;
            for (int n = 0; n < h.lines.size() && held < 0; ++n) {
                const IssueLine& l = h.lines[n];
                if (!l.packageItem && l.held() == r.quantity && l.stockCredit(l.held()) == r.amount) held = n;
            }
            if (held >= 0) {
                first << held;
            } else {
                for (int n = 0; n < h.lines.size(); ++n) first << n;
            }
            old->unnamed.append({r.row, r.quantity, r.amount, held >= 0 ? h.lines[held].id : 0});
        }
        text::Money unplaced;
        const QList<IssueCredit> parts = placeOldCredit(h, r.quantity, r.amount, first, false, &unplaced);
        for (const IssueCredit& p : parts) record(p, r.memo);
        if (old) old->placed.append({'S', r.row, parts, unplaced});
    }
    // Pending returns take what they fixed when sent; one written without its
    // parts takes its units as it was sent: in the order sent, each from the
    // lines' free units in the order issued.
    const db::Recordset& pendingRows = read.pending;
    for (int r = 0; r < pendingRows.RecordCount();) {
        PendingReturn p;
        p.id = pendingRows.value(r, 0).toLongLong();
        p.memo = pendingRows.value(r, 1).toString().trimmed();
        p.units = quantityOf(pendingRows.value(r, 2));
        p.amount = moneyOf(pendingRows.value(r, 3));
        for (; r < pendingRows.RecordCount() && pendingRows.value(r, 0).toLongLong() == p.id; ++r)
            if (!pendingRows.value(r, 4).isNull())
                p.parts.append({pendingRows.value(r, 4).toLongLong(), quantityOf(pendingRows.value(r, 5)),
                                moneyOf(pendingRows.value(r, 6))});
        p.fixed = !p.parts.isEmpty();
        if (!p.fixed && old && (!(p.units > text::Quantity()) || p.amount < text::Money())) {
            // A request of no units or of a credit below nothing takes back nothing true: no part is placed.
        } else if (!p.fixed && old) {
            text::Money unplaced;
            p.parts = placeOldCredit(h, p.units, p.amount, {}, true, &unplaced);
            old->placed.append({'R', p.id, p.parts, unplaced});
        } else if (!p.fixed) {
            for (const ItemHolding::Part& t : h.take(p.units)) p.parts.append({h.lines[t.line].id, t.units, t.credit});
        }
        for (const IssueCredit& part : p.parts) {
            const int n = h.lineOfIssue(part.issue);
            if (n < 0) continue;
            h.lines[n].pending += part.units;
            h.lines[n].pendingCredit += part.amount;
        }
        if (!h.pendingMemos.contains(p.memo)) h.pendingMemos << p.memo;
        h.pendingReturns << p;
    }
    for (const IssueLine& l : h.lines) {
        h.issued += l.units;
        h.cancelled += l.cancelled, h.cancelledAmount += l.cancelledAmount;
        h.returned += l.returned, h.credited += l.credited;
        h.pending += l.pending, h.pendingCredit += l.pendingCredit;
        if (l.packageItem) {
            if (h.packageId.isEmpty()) h.packageId = l.packageId;
        } else {
            h.amount += l.amount, h.chargedUnits += l.units;
        }
    }
    for (const Reversal& r : reversals)
        if (!r.memo.isEmpty() && !h.returnMemos.contains(r.memo)) h.returnMemos << r.memo;
    h.unit = h.chargedUnits > text::Quantity() ? *text::perUnit(h.amount, h.chargedUnits) : text::Money();
    return h;
}

text::Money creditOf(text::Money charged, text::Quantity units, text::Money credited, text::Quantity taken,
                     text::Quantity k) {
    if (!(k > text::Quantity())) return {};
    const text::Money left = std::max(text::Money(), charged - credited);
    if (k >= units - taken) return left;
    return std::min(*text::shareOf(charged, k, units), left);
}

text::Money IssueLine::credit(text::Quantity k) const {
    if (packageItem) return {};
    return creditOf(amount, units, cancelledAmount + credited + pendingCredit, taken(), k);
}

text::Money IssueLine::stockCredit(text::Quantity k) const {
    return creditOf(stockAmount, units, cancelledAmount + credited + pendingCredit, taken(), k);
}

bool ItemHolding::isPackageItem() const {
    if (lines.isEmpty()) return false;
    for (const IssueLine& l : lines)
        if (!l.packageItem) return false;
    return true;
}

QList<ItemHolding::Part> ItemHolding::take(text::Quantity k) const {
    QList<Part> parts;
    for (int n = 0; n < lines.size() && k > text::Quantity(); ++n) {
        const text::Quantity p = std::min(k, lines[n].free());
        if (!(p > text::Quantity())) continue;
        parts.append({n, p, lines[n].credit(p)});
        k -= p;
    }
    return parts;
}

text::Money ItemHolding::credit(text::Quantity k) const {
    text::Money sum;
    for (const Part& p : take(k)) sum += p.credit;
    return sum;
}

text::Money ItemHolding::creditAfter(text::Quantity already, text::Quantity k) const {
    return credit(already + k) - credit(already);
}

int ItemHolding::lineOf(qint64 logbookId) const {
    for (int n = 0; n < lines.size(); ++n)
        if (lines[n].logbookId == logbookId) return n;
    return -1;
}

int ItemHolding::lineOfIssue(qint64 issue) const {
    for (int n = 0; n < lines.size(); ++n)
        if (lines[n].id == issue) return n;
    return -1;
}

QString belowZeroRefusal(db::Connection& c, const QString& idNum, text::Money amount, const QString& change) {
    return belowZeroRefusal(c, idNum, stayNet(c, idNum), amount, change);
}

QString belowZeroRefusal(db::Connection& c, const QString& idNum, text::Money net, text::Money amount,
                         const QString& change) {
    if (net - amount >= text::Money()) return {};
    const QStringList slips = discountSlips(c, idNum);
    return QStringLiteral("%1 would take the stay's net of %2 below zero%3")
        .arg(change, net.format(),
             slips.isEmpty() ? QStringLiteral(".")
                             : QStringLiteral(": reverse the discount on %1 first.").arg(slips.join(QStringLiteral(", "))));
}

StockReversal stockReversal(const ItemHolding& held, int line, const QString& name) {
    StockReversal r;
    if (held.pending > text::Quantity()) {
        r.refusal = QStringLiteral("%1 of %2 %3 pending return on %4; cancel the return first.")
                        .arg(held.pending.toString(), name,
                             held.pending == text::Quantity::of(1) ? QStringLiteral("is") : QStringLiteral("are"),
                             memoList(held.pendingMemos));
        return r;
    }
    if (line < 0 || line >= held.lines.size()) {
        r.refusal = QStringLiteral("Nothing of %1 on this charge is left to cancel.").arg(name);
        return r;
    }
    const IssueLine& l = held.lines[line];
    r.quantity = l.free();
    if (r.quantity <= text::Quantity()) {
        r.refusal = l.returnMemos.isEmpty()
                        ? QStringLiteral("Nothing of %1 on this charge is left to cancel.").arg(name)
                        : QStringLiteral("%1 of %2 came back on %3; nothing of this charge is left to cancel.")
                              .arg(l.returned.toString(), name, memoList(l.returnMemos));
        r.quantity = {};
        return r;
    }
    // All the line still holds: what is left of its amount after its returns,
    // so that the line and its credits come to nothing to the cent.
    r.amount = l.stockCredit(r.quantity);
    if (r.quantity == l.units) return r;
    QStringList why;
    if (l.returned > text::Quantity())
        why << QStringLiteral("%1 came back on %2").arg(l.returned.toString(), memoList(l.returnMemos));
    if (l.cancelled > text::Quantity())
        why << QStringLiteral("%1 %2 cancelled before").arg(l.cancelled.toString(),
                                                         l.cancelled == text::Quantity::of(1) ? QStringLiteral("was")
                                                                                              : QStringLiteral("were"));
    if (why.isEmpty()) why << QStringLiteral("only %1 of it is left").arg(r.quantity.toString());
    r.note = QStringLiteral("Cancelled %1 of %2 for %3, not all %4 of the charge: %5.")
                 .arg(r.quantity.toString(), name, r.amount.format(), l.units.toString(), why.join(QStringLiteral(" and ")));
    return r;
}

QString returnRefusal(const ItemHolding& held, text::Quantity already, text::Quantity quantity, const QString& name,
                      const QString& slip) {
    if (quantity < text::Quantity::of(1))
        return QStringLiteral("the quantity returned of %1 must be at least 1.").arg(name);
    if (!(held.issued > text::Quantity()))
        return QStringLiteral("%1 was not issued to this stay on charge slip %2.").arg(name, slip);
    const text::Quantity left = std::max(text::Quantity(), held.free() - already);
    if (quantity > left)
        return QStringLiteral("%1 can still be returned of %2 on charge slip %3 (%4 issued, less what is cancelled, "
                              "returned or pending); %5 is more.")
            .arg(left.toString(), name, slip, held.issued.toString(), quantity.toString());
    return {};
}

} // namespace hospitaldb
