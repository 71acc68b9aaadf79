#include "Talvex_clsDrug.h"

#include <utility>

#include "platform/db/Connection.h"

namespace Talvex {

namespace {

constexpr auto kFindItem =
    "select m.ItemID, m.DrugName, i.SellingPriceIn, i.SellingPriceOut, i.OnHand "
    "from Inventory..tbInvMaster m inner join Inventory..tbinvent i on i.ItemID = m.ItemID "
    "where upper(m.ItemID) = upper(?) and i.LocationID = ? and coalesce(m.Status, 0) = 0";

constexpr auto kFindGeneric =
    "select GenericName, ClassificationName from Inventory..tbInvGeneric where upper(GenericID) = upper(?)";

constexpr auto kInactiveItem =
    "select count(*) from Inventory..tbInvMaster m inner join Inventory..tbinvent i on i.ItemID = m.ItemID "
    "where upper(m.ItemID) = upper(?) and i.LocationID = ? and coalesce(m.Status, 0) <> 0";

constexpr auto kAppendCard =
    "insert into Inventory..tbInvStockCard (HospNum, IdNum, ItemID, TransDate, RefNum, Quantity, QtyIssued, Amount, "
    "UserID, Dosage, LocationID, RoomID, InventoryType, StockCardRevenueID, TransType, PatientType, PackageID) "
    "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

constexpr auto kMoveOnHand =
    "update Inventory..tbinvent set OnHand = coalesce(OnHand, 0) - ? where ItemID = ? and LocationID = ?";

} // namespace

clsDrug::clsDrug(ConnectionSource source) : m_source(std::move(source)) {}

db::Connection& clsDrug::connection() {
    db::Connection* c = m_source ? m_source() : nullptr;
    if (!c) throw db::Error(QStringLiteral("The drug component has no connection: nobody is signed in."));
    return *c;
}

bool clsDrug::SearchDrug(const QString& itemCode, const QString& locationID, const QString&) {
    // Clear first: a failed search must not leave the last item's prices behind.
    DrugCode.clear();
    DrugName.clear();
    Invent = {};
    const auto rs = connection().query(kFindItem, {itemCode.trimmed(), locationID.trimmed()});
    if (rs.Eof()) return false;
    DrugCode = rs.text("ItemID");
    DrugName = rs.text("DrugName");
    Invent.SellingPriceIn = text::Money::fromDouble(rs.number("SellingPriceIn"));
    Invent.SellingPriceOut = text::Money::fromDouble(rs.number("SellingPriceOut"));
    Invent.StockOnHand = rs.number("OnHand");
    return true;
}

bool clsDrug::SearchGeneric(const QString& genericCode) {
    Generic = {};
    const auto rs = connection().query(kFindGeneric, {genericCode.trimmed()});
    if (rs.Eof()) return false;
    Generic.GenericName = rs.text("GenericName");
    Generic.ClassificationName = rs.text("ClassificationName");
    return true;
}

bool clsDrug::IsInactive(const QString& itemCode, const QString& locationID) {
    return connection().scalar(kInactiveItem, {itemCode.trimmed(), locationID.trimmed()}).toInt() > 0;
}

void clsDrug::AppendStockCard(const StockMovement& m) {
    db::Connection& c = connection();
    db::Transaction tx(c);
    const QString item = m.ItemID.trimmed();
    if (c.exec(kMoveOnHand, {m.Quantity, item, m.LocationID.trimmed()}) != 1)
        throw db::Error(QStringLiteral("Item %1 is not stocked at location %2.").arg(item, m.LocationID.trimmed()));
    c.exec(kAppendCard, {m.HospNum, m.IdNum, item, m.TransDate, m.RefNum.trimmed(), m.Quantity, m.Quantity,
                         m.Amount.toDouble(), m.UserID, m.Dosage, m.LocationID.trimmed(), m.RoomID, m.InventoryType,
                         m.StockCardRevenueID, m.TransType, m.PatientType, m.PackageID});
    tx.commit();
}

} // namespace Talvex
