/*
 * Breaks a package line down into its items and writes them on the session's connection, stock
 * items as stock movements and the rest through a charging procedure. Posting and cancelling share
 * one routine, recordItems, steered by a sign: 1 writes the package's listed figures, -1 the
 * negated ones, except that a stock item gives back just what heldBack finds still held.
 * checkCancelPackageItems runs that same search beforehand without writing. Nothing here opens or
 * commits a transaction, so the caller must hold one around posting and cancelling.
 */
#include "PackageItems.h"

#include "hospitaldb/StayMoney.h"
#include "platform/components/Talvex_clsDrug.h"
#include "platform/db/Connection.h"
#include "platform/text/Money.h"
#include "platform/ui/MsgBox.h"
#include "session/Session.h"
#include "session/SharedComponents.h"

namespace charging {

namespace {

// Runs after AppendStockCard, since it updates rows that must already be there. The InPackage
// condition leaves issues of the same item on the slip that were billed outside a package
// untagged.
constexpr auto kTagStockCard =
    "update Inventory..tbInvStockCard set PackageID = ? where ItemID = ? and RefNum = ? and InPackage = 1";

// A stock item of a package as cancelling takes it back: what the stay still
// holds of the package's issues of it (a unit that came back by a return is not
// taken twice), each issue its own part; a return of it still pending refuses
// the cancellation.
struct HeldBack {
    qint64 issue = 0;
    text::Quantity quantity;
    text::Money amount;
};
// Spreads the quantity over the held issues in order until it is used up: 5 wanted from issues
// with 3 and 4 free gives parts of 3 and 2. When less is free than asked for, the parts simply add
// up to less and no error is raised.
QList<HeldBack> heldBack(db::Connection& c, const ChargeContext& ctx, const QString& slip, const QString& item,
                         const QString& packageCode, text::Quantity quantity) {
    const auto held = hospitaldb::itemHolding(c, ctx.idNum, slip, item);
    // The pending figure covers the item under the slip and is tested before the package's issues
    // are picked out, so a pending return refuses whichever issue it belongs to.
    if (held.pending > text::Quantity())
        throw Refused({hospitaldb::stockReversal(held, -1, hospitaldb::itemName(c, item)).refusal, ui::IconInformation,
                       QStringLiteral("Message")});
    // The package's own issues first; an issue written before they were told
    // apart is any of the item's billed inside a package.
    QList<int> lines;
    // The second pass runs only when the first found no issue with this package's code.
    for (int pass = 0; pass < 2 && lines.isEmpty(); ++pass)
        for (int n = 0; n < held.lines.size(); ++n)
            if (held.lines[n].packageItem &&
                (pass == 1 || held.lines[n].packageId.compare(packageCode.trimmed(), Qt::CaseInsensitive) == 0))
                lines << n;
    QList<HeldBack> back;
    for (int n : lines) {
        const hospitaldb::IssueLine& l = held.lines[n];
        const text::Quantity p = std::min(quantity, l.free());
        if (!(p > text::Quantity())) continue;
        // The credit is asked of the issue for this part, so the money taken back follows the
        // issue and not the amount in the package's list.
        back.append({l.id, p, l.stockCredit(p)});
        quantity -= p;
        if (!(quantity > text::Quantity())) break;
    }
    return back;
}

// sign is 1 when posting and -1 when cancelling.
void recordItems(const ChargeContext& ctx, const QString& slip, const QString& packageCode, double sign) {
    db::Connection& c = session::db();
    const QString user = session::CurrentEmployeeCode();
    const QString patientType = patientTypeOf(ctx.idNum);
    // Read once, so that all rows of one posting or cancellation carry the same time.
    const QDateTime at = c.now();
    auto rs = c.call("HEMODIALYSIS..spKidney_GetPackageItems", {packageCode.trimmed()});
    // A posting reads whether each stock item is stocked at its location in one
    // round trip; its writes then wait for nothing.
    QList<db::Recordset> stockRows;
    // This pass must pick the same rows in the same order as the write loop below: stockRows holds
    // one result per item with a location, and takeFirst pairs them by position. A different
    // location test in one of the loops would hand an item the stock rows of another.
    if (sign > 0) {
        QList<db::Statement> reads;
        for (; !rs.Eof(); rs.MoveNext())
            if (!rs.text("LocationID").trimmed().isEmpty())
                reads << Talvex::clsDrug::StockRowsQuery(rs.text("ItemID"), rs.text("LocationID"));
        if (!reads.isEmpty()) stockRows = c.queryAll(reads);
        // The pass above left the record set at its end; without the rewind the write loop would
        // record nothing.
        rs.MoveFirst();
    }
    for (; !rs.Eof(); rs.MoveNext()) {
        // Thrown in the middle of the loop, when earlier items may already be written; the
        // caller's transaction has to undo those.
        if (rs.isNull("Quantity") || rs.isNull("Amount"))
            throw db::Error(QStringLiteral("Package %1: item %2 has no quantity or amount.")
                                .arg(packageCode.trimmed(), rs.text("ItemID")));
        const QString item = rs.text("ItemID");
        double quantity = sign * rs.number("Quantity");
        double amount = sign * rs.number("Amount");
        const QString location = rs.text("LocationID");
        if (!location.trimmed().isEmpty()) {
            Talvex::StockMovement m;
            m.HospNum = ctx.hospNum;
            m.IdNum = ctx.idNum;
            m.ItemID = item;
            m.TransDate = at;
            m.RefNum = slip;
            m.UserID = user;
            m.Dosage = QStringLiteral("PRN");
            m.LocationID = location;
            m.RoomID = ctx.roomId;
            m.InventoryType = rs.text("InvCode");
            m.StockCardRevenueID = rs.text("InvCode");
            m.PatientType = patientType;
            m.PackageID = packageCode;
            if (sign > 0) {
                m.Quantity = quantity;
                m.Amount = text::Money::fromDouble(amount);
                m.InPackage = true;
                session::DrugComponent().AppendStockCard(m, stockRows.takeFirst());
                c.send(kTagStockCard, {packageCode, item, slip});
                continue;
            }
            // The quantity is negative here and heldBack wants a positive one: for 2 in the
            // package it is -2, heldBack is asked for 2, and a part of 2 is written as -2. The
            // movement is reused between parts, with quantity, amount and issue replaced each
            // time.
            for (const HeldBack& back :
                 heldBack(c, ctx, slip, item, packageCode, text::Quantity::fromDouble(-quantity))) {
                m.Quantity = -back.quantity.toDouble();
                m.Amount = -back.amount;
                m.IssueID = back.issue;
                session::DrugComponent().AppendStockCard(m);
            }
        } else {
            // Both figures carry the sign: an item listed as 2 for 150 posts as 2 and 150 and
            // cancels as -2 and -150. No holding is looked up for these items.
            c.call("Hemodialysis..spKidney_AppendChargingNew",
                   {ctx.hospNum, ctx.idNum, item, amount, quantity, at, rs.text("RevenueID"), QStringLiteral("X"), user,
                    rs.text("ItemDescription"), patientType, QStringLiteral("D"), ctx.roomId, ctx.deptLabel,
                    ctx.doctorId, slip.trimmed(), QString(), ctx.doctorName, packageCode});
        }
    }
}

} // namespace

// Drops the parts heldBack returns and keeps its refusal alone. A db::Error is not caught and
// reaches the caller.
std::optional<Refusal> checkCancelPackageItems(const ChargeContext& ctx, const QString& slip, const QString& packageCode) {
    db::Connection& c = session::db();
    try {
        for (auto rs = c.call("HEMODIALYSIS..spKidney_GetPackageItems", {packageCode.trimmed()}); !rs.Eof(); rs.MoveNext())
            if (!rs.text("LocationID").trimmed().isEmpty())
                heldBack(c, ctx, slip, rs.text("ItemID"), packageCode, text::Quantity::fromDouble(rs.number("Quantity")));
    } catch (const Refused& r) {
        return r.refusal;
    }
    return std::nullopt;
}

void PostPackageItems(const ChargeContext& ctx, const QString& slip, const QString& packageCode) {
    recordItems(ctx, slip, packageCode, 1);
}

void CancelPackageItems(const ChargeContext& ctx, const QString& slip, const QString& packageCode) {
    recordItems(ctx, slip, packageCode, -1);
}

PackageHooks packageSteps() {
    // The hook passes a user that PostPackageItems does not take, hence the wrapper;
    // CancelPackageItems already fits its hook's signature.
    return {[](const ChargeContext& ctx, const QString& slip, const QString& code, const QString&) {
                PostPackageItems(ctx, slip, code);
            },
            CancelPackageItems};
}

} // namespace charging
