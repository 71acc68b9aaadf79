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
    "select count(*) from Patient_Data..tbPatient where IdNum = ? and DcrDate is null and BillingDate is not null";
constexpr auto kVisitBilled =
    "select count(*) from Patient_Data..tbOutPatient where IdNum = ? and DcrDate is null and BillingDate is not null";
constexpr auto kViewNet = "select coalesce(sum(Amount), 0) from Hemodialysis..vwKidneyChargeLines where IdNum = ?";
constexpr auto kPendingCredits =
    "select coalesce(sum(p.Amount), 0) from Inventory..tbPharmaCommunication p "
    "where p.IDNum = ? and coalesce(p.RecordStatus, '') = '' and exists (select 1 from Hemodialysis..tbhemodialysisLogbook l "
    "where l.IdNum = p.IDNum and l.RefNum = p.ChargeSlip and l.ItemID = p.ItemID and l.Status = 'X')";
// A discount stands while its posted line is not cancelled.
constexpr auto kDiscountSlips =
    "select v.RefNum from Hemodialysis..vwKidneyChargeLines v where v.IdNum = ? and v.RevenueID = 'SM' "
    "and v.Status = 'X' and not exists (select 1 from Hemodialysis..tbKidneyCancelledLines x "
    "where x.LineSource = v.LineSource and x.LineID = v.LineOrder) order by v.TransDate, v.LineOrder";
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

bool billClosed(db::Connection& c, const QString& idNum) {
    const QString id = idNum.trimmed();
    return c.scalar(QLatin1String(text::IsNumeric(id) ? kAdmissionBilled : kVisitBilled), {id}).toInt() > 0;
}

QString billClosedMessage() { return QStringLiteral("Patient's bill has been closed.  Please verify with Billing section."); }

text::Money stayNet(db::Connection& c, const QString& idNum) {
    const QString id = idNum.trimmed();
    return moneyOf(c.scalar(kViewNet, {id})) - moneyOf(c.scalar(kPendingCredits, {id}));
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

ItemHolding itemHolding(db::Connection& c, const QString& idNum, const QString& slip, const QString& item,
                        const QString& inventoryKind) {
    const QString s = given(slip), i = given(item), stay = given(idNum), kind = given(inventoryKind);
    // Issues are the positive rows; a negative row is a cancellation, or a
    // posted return when it carries its credit memo.
    const auto stock = c.query(
        "select coalesce(sum(case when s.Quantity > 0 then s.Quantity else 0 end), 0) as Issued, "
        "coalesce(sum(case when s.Quantity < 0 and coalesce(s.CreditMemoNum, '') = '' then -s.Quantity else 0 end), 0) "
        "as Cancelled, "
        "coalesce(sum(case when s.Quantity < 0 and coalesce(s.CreditMemoNum, '') <> '' then -s.Quantity else 0 end), 0) "
        "as Returned, "
        "coalesce(sum(case when s.Quantity < 0 and coalesce(s.CreditMemoNum, '') <> '' then -s.Amount else 0 end), 0) "
        "as Credited, "
        "coalesce(sum(case when s.Quantity < 0 and coalesce(s.CreditMemoNum, '') = '' then -s.Amount else 0 end), 0) "
        "as CancelledAmount, "
        "coalesce(sum(case when s.Quantity > 0 then s.Amount else 0 end), 0) as IssuedAmount, "
        "coalesce(sum(case when s.Quantity > 0 and coalesce(s.PackageID, '') = '' then s.Quantity else 0 end), 0) "
        "as ChargedIssued, "
        "coalesce(sum(case when s.Quantity > 0 and coalesce(s.PackageID, '') = '' then s.Amount else 0 end), 0) "
        "as ChargedAmount, "
        "coalesce(max(case when s.Quantity > 0 then nullif(s.PackageID, '') end), '') as PackageID, "
        "(select count(*) from Hemodialysis..tbhemodialysisLogbook l where l.RefNum = ? and upper(l.ItemID) = upper(?) "
        "and l.Status = 'X' and (? = '' or l.IdNum = ?)) as Charged "
        "from Inventory..tbInvStockCard s where s.RefNum = ? and upper(s.ItemID) = upper(?) "
        "and (? = '' or s.IdNum = ?) and (? = '' or s.InventoryType = ?)",
        {s, i, stay, stay, s, i, stay, stay, kind, kind});
    ItemHolding h;
    h.issued = quantityOf(stock["Issued"]);
    h.cancelled = quantityOf(stock["Cancelled"]);
    h.returned = quantityOf(stock["Returned"]);
    h.credited = moneyOf(stock["Credited"]);
    h.cancelledAmount = moneyOf(stock["CancelledAmount"]);
    // An item issued as part of a package (its issue tagged with the package and
    // no log-book line charging it) was billed in the package's amount.
    h.charged = stock.integer("Charged") > 0;
    h.packageId = h.charged ? QString() : stock.text("PackageID").trimmed();
    // A unit is worth what the item's own charged issues came to per unit: where the
    // slip also holds the item inside a package, those units were billed in the
    // package and would pull the price down.
    const text::Quantity chargedIssued = quantityOf(stock["ChargedIssued"]);
    const bool own = chargedIssued > text::Quantity();
    h.amount = h.isPackageItem() ? text::Money() : moneyOf(stock[own ? "ChargedAmount" : "IssuedAmount"]);
    h.chargedUnits = h.isPackageItem() ? text::Quantity() : own ? chargedIssued : h.issued;
    h.unit = h.chargedUnits > text::Quantity() ? *text::perUnit(h.amount, h.chargedUnits) : text::Money();

    for (auto rs = c.query("select CreditMemo, Quantity, Amount from Inventory..tbPharmaCommunication where ChargeSlip = ? "
                           "and upper(ItemID) = upper(?) and (? = '' or IDNum = ?) and coalesce(RecordStatus, '') = '' "
                           "order by PharmaCommID",
                           {s, i, stay, stay});
         !rs.Eof(); rs.MoveNext()) {
        h.pending += quantityOf(rs["Quantity"]);
        h.pendingCredit += moneyOf(rs["Amount"]);
        if (!h.pendingMemos.contains(rs.text("CreditMemo").trimmed())) h.pendingMemos << rs.text("CreditMemo").trimmed();
    }
    if (h.returned > text::Quantity())
        for (auto rs = c.query("select CreditMemoNum from Inventory..tbInvStockCard where RefNum = ? "
                               "and upper(ItemID) = upper(?) and (? = '' or IdNum = ?) and Quantity < 0 "
                               "and coalesce(CreditMemoNum, '') <> '' order by StockCardID",
                               {s, i, stay, stay});
             !rs.Eof(); rs.MoveNext())
            if (!h.returnMemos.contains(rs.text("CreditMemoNum").trimmed()))
                h.returnMemos << rs.text("CreditMemoNum").trimmed();
    return h;
}

text::Money creditOf(text::Money charged, text::Quantity units, text::Money credited, text::Quantity taken,
                     text::Quantity k) {
    if (!(k > text::Quantity())) return {};
    const text::Money left = std::max(text::Money(), charged - credited);
    if (k >= units - taken) return left;
    return std::min(*text::shareOf(charged, k, units), left);
}

text::Money ItemHolding::credit(text::Quantity k) const {
    if (isPackageItem()) return {};
    return creditOf(amount, chargedUnits, cancelledAmount + credited + pendingCredit, cancelled + returned + pending, k);
}

QString belowZeroRefusal(db::Connection& c, const QString& idNum, text::Money amount, const QString& change) {
    const text::Money net = stayNet(c, idNum);
    if (net - amount >= text::Money()) return {};
    const QStringList slips = discountSlips(c, idNum);
    return QStringLiteral("%1 would take the stay's net of %2 below zero%3")
        .arg(change, net.format(),
             slips.isEmpty() ? QStringLiteral(".")
                             : QStringLiteral(": reverse the discount on %1 first.").arg(slips.join(QStringLiteral(", "))));
}

StockReversal stockReversal(const ItemHolding& held, text::Quantity posted, text::Money amount, const QString& name) {
    StockReversal r;
    if (held.pending > text::Quantity()) {
        r.refusal = QStringLiteral("%1 of %2 %3 pending return on %4; cancel the return first.")
                        .arg(held.pending.toString(), name,
                             held.pending == text::Quantity::of(1) ? QStringLiteral("is") : QStringLiteral("are"),
                             memoList(held.pendingMemos));
        return r;
    }
    r.quantity = std::min(posted, held.free());
    if (r.quantity <= text::Quantity()) {
        r.refusal = held.returnMemos.isEmpty()
                        ? QStringLiteral("Nothing of %1 on this charge is left to cancel.").arg(name)
                        : QStringLiteral("%1 of %2 came back on %3; nothing of this charge is left to cancel.")
                              .arg(held.returned.toString(), name, memoList(held.returnMemos));
        r.quantity = {};
        return r;
    }
    if (r.quantity == posted) {
        r.amount = amount;
        return r;
    }
    // What the returns of the line did not credit, so that the line and its
    // returns and cancellation come to nothing to the cent; where the slip's
    // returns also took units of another line of the item, the share of this
    // line's units they took.
    const text::Quantity taken = posted - r.quantity;
    const text::Money credited = held.credited >= text::Money() && held.credited <= amount
                                     ? held.credited
                                     : *text::shareOf(amount, taken, posted);
    r.amount = creditOf(amount, posted, credited, taken, r.quantity);
    QStringList why;
    if (held.returned > text::Quantity())
        why << QStringLiteral("%1 came back on %2").arg(held.returned.toString(), memoList(held.returnMemos));
    if (held.cancelled > text::Quantity())
        why << QStringLiteral("%1 %2 cancelled before").arg(held.cancelled.toString(),
                                                         held.cancelled == text::Quantity::of(1) ? QStringLiteral("was")
                                                                                                 : QStringLiteral("were"));
    if (why.isEmpty()) why << QStringLiteral("only %1 of it is left").arg(r.quantity.toString());
    r.note = QStringLiteral("Cancelled %1 of %2 for %3, not all %4 of the charge: %5.")
                 .arg(r.quantity.toString(), name, r.amount.format(), posted.toString(), why.join(QStringLiteral(" and ")));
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
