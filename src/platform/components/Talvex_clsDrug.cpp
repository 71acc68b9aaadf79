/*
 * Looks up pharmacy items and generic names, books stock movements and lists what was posted for a
 * stay. Each call asks the source callback for the connection, so database work fails with a
 * db::Error while nobody is signed in. A search leaves its result in the object's public fields,
 * whereas a movement changes two tables: the stock on hand at the location and the stock card.
 * Those two writes share one transaction, the caller's if one is open. Slip numbers are read as
 * last plus one, and reading reserves nothing until the counter is moved.
 */
#include "Talvex_clsDrug.h"

#include <optional>
#include <utility>

#include "platform/db/Connection.h"
#include "platform/text/Format.h"

namespace Talvex {

namespace {

// The inner join makes an item without a stock row at the location count as not found, and a Null
// status counts as active.
constexpr auto kFindItem =
    "select m.ItemID, m.DrugName, m.Description, m.GenericName, m.ClassificationCode, m.Classification, "
    "i.SellingPriceIn, i.SellingPriceOut, i.OnHand "
    "from Inventory..tbInvMaster m inner join Inventory..tbinvent i on i.ItemID = m.ItemID "
    "where upper(m.ItemID) = upper(?) and i.LocationID = ? and coalesce(m.Status, 0) = 0";

constexpr auto kFindGeneric =
    "select GenericName, ClassificationName from Inventory..tbInvGeneric where upper(GenericID) = upper(?)";

// The same join as kFindItem with the status test turned round, so an inactive item can be told
// from one that is unknown or not stocked here.
constexpr auto kInactiveItem =
    "select count(*) from Inventory..tbInvMaster m inner join Inventory..tbinvent i on i.ItemID = m.ItemID "
    "where upper(m.ItemID) = upper(?) and i.LocationID = ? and coalesce(m.Status, 0) <> 0";

// Twenty-one columns, filled by position from stockCardRow(): a column added or moved here must be
// added or moved there too.
constexpr auto kAppendCard =
    "insert into Inventory..tbInvStockCard (HospNum, IdNum, ItemID, TransDate, RefNum, Quantity, QtyIssued, Amount, "
    "UserID, Dosage, LocationID, RoomID, InventoryType, StockCardRevenueID, TransType, PatientType, PackageID, "
    "CreditMemoNum, Remarks, IssueID, InPackage) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// Subtracts, so an issue of 3 takes 10 to 7 and its reversal of -3 brings back 10. Nothing stops
// the figure going below zero. The item code is matched exactly here, unlike in the searches, so
// movements need the code as stored.
constexpr auto kMoveOnHand =
    "update Inventory..tbinvent set OnHand = coalesce(OnHand, 0) - ? where ItemID = ? and LocationID = ?";
// The rows kMoveOnHand moves: one for an item stocked at the location.
constexpr auto kStockRows = "select count(*) from Inventory..tbinvent where ItemID = ? and LocationID = ?";

// Every movement of the stay's item nets out: issues, reversals, posted returns;
// pending return requests are taken off as well.
constexpr auto kQuantityIssued =
    "select coalesce(sum(s.Quantity), 0) - coalesce((select sum(p.Quantity) from Inventory..tbPharmaCommunication p "
    "where p.IDNum = ? and p.ItemID = ? and coalesce(p.RecordStatus, '') = ''), 0) as Issued "
    "from Inventory..tbInvStockCard s where s.IdNum = ? and s.ItemID = ?";

// The stay's stock moves as the posted list shows them; a package item reads
// 0.00 (its package is billed) and names its package.
constexpr auto kPosted =
    "select TransDate, RefNum, IssuedBy, DrugName, ItemID, TransKind, Quantity, Amount, Encoder, Description, "
    "ChargeSlip, Remarks, LocationID, PackageID "
    "from Inventory..vwPostedStock where IdNum = ? and InventoryType = ? order by TransDate, StockCardID";

// Both counters' last numbers given, in one read.
constexpr auto kCounters = "select CreditMemo, AdjustmentSlip from Inventory..tbInvSlipCounter";

// The number after the counter's last, from its first row.
QString nextOf(const db::Recordset& read, const char* column, const char* noRow) {
    // A missing row and a Null column both end in the refusal, so numbering never starts from an
    // assumed 0. A last number of 41 gives "42".
    const QVariant last = read.RecordCount() > 0 ? read.value(0, QLatin1String(column)) : QVariant();
    if (last.isNull()) throw db::Error(QString::fromLatin1(noRow));
    return QString::number(last.toLongLong() + 1);
}

db::Connection& sourced(const std::function<db::Connection*()>& source, const char* who) {
    // Asked on each call rather than kept, so a connection replaced by a later sign-in is picked
    // up. An empty callback is refused like one that returns null.
    db::Connection* c = source ? source() : nullptr;
    if (!c) throw db::Error(QStringLiteral("The %1 has no connection: nobody is signed in.").arg(QLatin1String(who)));
    return *c;
}

} // namespace

db::Connection& SlipCounters::connection() { return sourced(m_source, "slip counter"); }

QString SlipCounters::CurrentCreditMemo() { return CreditMemoOf(connection().query(QLatin1String(kCounters))); }

void SlipCounters::UpdateCreditMemo() {
    // Separate from the read: a caller that uses the current number has to make this call as well,
    // or the next read can give the same number again.
    connection().increment(QStringLiteral("Inventory..tbInvSlipCounter"), QStringLiteral("CreditMemo"));
}

QString SlipCounters::CurrentAdjustmentSlip() { return AdjustmentSlipOf(connection().query(QLatin1String(kCounters))); }

db::Statement SlipCounters::CurrentQuery() { return {QLatin1String(kCounters), {}}; }

QString SlipCounters::CreditMemoOf(const db::Recordset& read) {
    return nextOf(read, "CreditMemo", "The credit-memo counter has no row.");
}

QString SlipCounters::AdjustmentSlipOf(const db::Recordset& read) {
    return nextOf(read, "AdjustmentSlip", "The adjustment-slip counter has no row.");
}

// ChargeSlip is declared before m_source and so takes its copy first; with the declarations
// swapped it would copy a callback already moved from.
clsDrug::clsDrug(ConnectionSource source) : ChargeSlip(source), m_source(std::move(source)) {}

db::Connection& clsDrug::connection() { return sourced(m_source, "drug component"); }

bool clsDrug::SearchDrug(const QString& itemCode, const QString& locationID, const QString&) {
    // Clear first: a failed search must not leave the last item's prices behind.
    DrugCode.clear();
    DrugName.clear();
    Description.clear();
    GenericName.clear();
    Classification = {};
    Invent = {};
    // The fields are already empty here, so an error thrown by the connection or the query also
    // leaves no old item behind.
    const auto rs = connection().query(kFindItem, {itemCode.trimmed(), locationID.trimmed()});
    if (rs.Eof()) return false;
    DrugCode = rs.text("ItemID");
    DrugName = rs.text("DrugName");
    Description = rs.text("Description");
    GenericName = rs.text("GenericName");
    Classification.ClassificationCode = rs.text("ClassificationCode");
    Classification.Classification = rs.text("Classification");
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
    // False covers an active item and an unknown one alike; it is a useful question only after
    // SearchDrug() has returned false.
    return connection().scalar(kInactiveItem, {itemCode.trimmed(), locationID.trimmed()}).toInt() > 0;
}

namespace {

db::Error notStocked(const StockMovement& m) {
    return db::Error(QStringLiteral("Item %1 is not stocked at location %2.").arg(m.ItemID.trimmed(), m.LocationID.trimmed()));
}

// Quantity is given twice, for Quantity and QtyIssued. A blank credit memo, empty remarks and an
// IssueID of 0 or less are stored as Null; the other texts go in even when empty.
db::Params stockCardRow(const StockMovement& m) {
    return {m.HospNum, m.IdNum, m.ItemID.trimmed(), m.TransDate, m.RefNum.trimmed(), m.Quantity, m.Quantity,
            m.Amount.toDouble(), m.UserID, m.Dosage, m.LocationID.trimmed(), m.RoomID, m.InventoryType,
            m.StockCardRevenueID, m.TransType, m.PatientType, m.PackageID,
            m.CreditMemoNum.trimmed().isEmpty() ? QVariant() : QVariant(m.CreditMemoNum.trimmed()),
            m.Remarks.isEmpty() ? QVariant() : QVariant(m.Remarks), m.IssueID > 0 ? QVariant(m.IssueID) : QVariant(),
            m.InPackage ? 1 : 0};
}

} // namespace

void clsDrug::AppendStockCard(const StockMovement& m) {
    db::Connection& c = connection();
    // A transaction of its own only outside the caller's: its save takes both writes or neither.
    std::optional<db::Transaction> own;
    if (c.transactionDepth() == 0) own.emplace(c);
    // The count of changed rows doubles as the stock check: 0 means no stock row at the location.
    // The throw comes before the card is written; inside a caller's transaction, the caller must
    // not commit after it.
    if (c.exec(kMoveOnHand, {m.Quantity, m.ItemID.trimmed(), m.LocationID.trimmed()}) != 1) throw notStocked(m);
    c.send(kAppendCard, stockCardRow(m));
    // Commits only the transaction opened here; one opened by the caller stays open for its
    // remaining writes.
    if (own) own->commit();
}

db::Statement clsDrug::StockRowsQuery(const QString& itemCode, const QString& locationID) {
    return {QString::fromLatin1(kStockRows), {itemCode.trimmed(), locationID.trimmed()}};
}

void clsDrug::AppendStockCard(const StockMovement& m, const db::Recordset& stockRows) {
    // Replaces the row count that the other overload takes from its update. The answer doesn't say
    // which item it was read for, so the caller must pair it with the right movement, and it must
    // still hold when the writes go out.
    if (stockRows.Eof() || stockRows.value(0, 0).toInt() != 1) throw notStocked(m);
    db::Connection& c = connection();
    std::optional<db::Transaction> own;
    if (c.transactionDepth() == 0) own.emplace(c);
    c.send(kMoveOnHand, {m.Quantity, m.ItemID.trimmed(), m.LocationID.trimmed()});
    c.send(kAppendCard, stockCardRow(m));
    if (own) own->commit();
}

double clsDrug::QuantityIssued(const QString& idNum, const QString& itemCode) {
    const QString id = idNum.trimmed(), item = itemCode.trimmed();
    if (id.isEmpty() || item.isEmpty()) return 0;
    // The first pair fills the subquery on pending requests, the second the stock card. Issues of
    // 10, a posted return of -2 and a pending request for 3 give 5.
    const double issued = connection().scalar(kQuantityIssued, {id, item, id, item}).toDouble();
    // Pending requests larger than what is left would give a negative figure; callers get 0
    // instead.
    return issued > 0 ? issued : 0;
}

db::Recordset clsDrug::ListPostedDrugs(const QString& idNum, int) { return listPosted(idNum, QStringLiteral("PH")); }

db::Recordset clsDrug::ListPostedCSR(const QString& idNum, int) { return listPosted(idNum, QStringLiteral("CS")); }

db::Recordset clsDrug::listPosted(const QString& idNum, const QString& inventoryType) {
    const auto rs = connection().query(kPosted, {idNum.trimmed(), inventoryType});
    // Thirteen columns as read and the tool tip as the fourteenth; the package
    // code goes into the tool tip.
    constexpr int kShown = 13;
    // Drops PackageID, the fourteenth column read, whose place the tool tip takes.
    QStringList columns = rs.columns().mid(0, kShown);
    columns << QStringLiteral("ToolTip");
    // One flat list, row after row: each pass must add exactly fourteen cells, or all later rows
    // shift.
    QList<QVariant> cells;
    for (int r = 0; r < rs.RecordCount(); ++r) {
        for (int col = 0; col < kShown; ++col) {
            QVariant v = rs.value(r, col);
            // Column 7 is the amount, turned into text: 1234.5 becomes "1,234.50" and a Null
            // "0.00".
            if (col == 7) v = text::Format(v.toDouble(), QStringLiteral("#,##0.00"));
            cells << v;
        }
        const QString remarks = rs.value(r, 11).toString().trimmed();
        const QString package = rs.value(r, kShown).toString().trimmed();
        // Gives, for example, "ISSUED A12, charge slip 881, billed in package P3: broken vial".
        // One arg() call fills all five places in a single pass, so a "%1" inside the remarks
        // stays plain text.
        cells << QStringLiteral("%1 %2, charge slip %3%4%5")
                     .arg(rs.value(r, 5).toString(), rs.value(r, 4).toString(), rs.value(r, 10).toString(),
                          package.isEmpty() ? QString()
                                            : QStringLiteral(", billed in package %1").arg(package),
                          remarks.isEmpty() ? QString() : QStringLiteral(": ") + remarks);
    }
    return db::Recordset(columns, cells);
}

} // namespace Talvex
