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

constexpr auto kTagStockCard = "update Inventory..tbInvStockCard set PackageID = ? where ItemID = ? and RefNum = ?";

// A stock item of a package as cancelling takes it back: what the stay still
// holds of it (a unit that came back by a return is not taken twice); a return
// of it still pending refuses the cancellation.
hospitaldb::StockReversal heldBack(db::Connection& c, const ChargeContext& ctx, const QString& slip, const QString& item,
                                   text::Quantity quantity, text::Money amount) {
    const auto held = hospitaldb::itemHolding(c, ctx.idNum, slip, item);
    auto r = hospitaldb::stockReversal(held, quantity, amount, hospitaldb::itemName(c, item));
    if (held.pending > text::Quantity())
        throw Refused({r.refusal, ui::IconInformation, QStringLiteral("Message")});
    return r;
}

// sign is 1 when posting and -1 when cancelling.
void recordItems(const ChargeContext& ctx, const QString& slip, const QString& packageCode, double sign) {
    db::Connection& c = session::db();
    const QString user = session::CurrentEmployeeCode();
    const QString patientType = patientTypeOf(ctx.idNum);
    const QDateTime at = c.now();
    for (auto rs = c.call("HEMODIALYSIS..spKidney_GetPackageItems", {packageCode.trimmed()}); !rs.Eof(); rs.MoveNext()) {
        if (rs.isNull("Quantity") || rs.isNull("Amount"))
            throw db::Error(QStringLiteral("Package %1: item %2 has no quantity or amount.")
                                .arg(packageCode.trimmed(), rs.text("ItemID")));
        const QString item = rs.text("ItemID");
        double quantity = sign * rs.number("Quantity");
        double amount = sign * rs.number("Amount");
        const QString location = rs.text("LocationID");
        if (!location.trimmed().isEmpty()) {
            if (sign < 0) {
                const auto back = heldBack(c, ctx, slip, item, text::Quantity::fromDouble(-quantity),
                                           text::Money::fromDouble(-amount));
                if (back.quantity <= text::Quantity()) continue;
                quantity = -back.quantity.toDouble();
                amount = -back.amount.toDouble();
            }
            Talvex::StockMovement m;
            m.HospNum = ctx.hospNum;
            m.IdNum = ctx.idNum;
            m.ItemID = item;
            m.TransDate = at;
            m.RefNum = slip;
            m.Quantity = quantity;
            m.Amount = text::Money::fromDouble(amount);
            m.UserID = user;
            m.Dosage = QStringLiteral("PRN");
            m.LocationID = location;
            m.RoomID = ctx.roomId;
            m.InventoryType = rs.text("InvCode");
            m.StockCardRevenueID = rs.text("InvCode");
            m.PatientType = patientType;
            session::DrugComponent().AppendStockCard(m);
            c.exec(kTagStockCard, {packageCode, item, slip});
        } else {
            c.call("Hemodialysis..spKidney_AppendChargingNew",
                   {ctx.hospNum, ctx.idNum, item, amount, quantity, at, rs.text("RevenueID"), QStringLiteral("X"), user,
                    rs.text("ItemDescription"), patientType, QStringLiteral("D"), ctx.roomId, ctx.deptLabel,
                    ctx.doctorId, slip.trimmed(), QString(), ctx.doctorName, packageCode});
        }
    }
}

} // namespace

std::optional<Refusal> checkCancelPackageItems(const ChargeContext& ctx, const QString& slip, const QString& packageCode) {
    db::Connection& c = session::db();
    try {
        for (auto rs = c.call("HEMODIALYSIS..spKidney_GetPackageItems", {packageCode.trimmed()}); !rs.Eof(); rs.MoveNext())
            if (!rs.text("LocationID").trimmed().isEmpty())
                heldBack(c, ctx, slip, rs.text("ItemID"), text::Quantity::fromDouble(rs.number("Quantity")),
                         text::Money::fromDouble(rs.number("Amount")));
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
    return {[](const ChargeContext& ctx, const QString& slip, const QString& code, const QString&) {
                PostPackageItems(ctx, slip, code);
            },
            CancelPackageItems};
}

} // namespace charging
