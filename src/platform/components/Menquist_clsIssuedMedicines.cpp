/*
 * Finds what a stay still holds from stock, by charge slip and item, and lets the user pick from
 * it or resolves a typed code without a list. Every public lookup reads through issued, which nets
 * movements and pending returns in the query. The two list methods share choose, which returns the
 * item code and leaves its slip and quantity in ChargeSlip and IssuedQuantity; Resolve sets the
 * same two fields. Lists only tests whether typed text would match and changes none of them.
 */
#include "Menquist_clsIssuedMedicines.h"

#include <utility>

#include "platform/components/Brenmark_clsCodeSearch.h"
#include "platform/db/Connection.h"

namespace Menquist {

namespace {

// By charge slip and item: what the stay still holds (all stock-card movements
// net out; pending return requests are taken off). Optional slip and item filters.
constexpr auto kIssued =
    "select s.RefNum as ChargeSlip, s.ItemID, coalesce(m.DrugName, '') as DrugName, "
    "coalesce(m.Description, '') as Description, sum(s.Quantity) - coalesce((select sum(p.Quantity) "
    "from Inventory..tbPharmaCommunication p where p.IDNum = s.IdNum and p.ChargeSlip = s.RefNum "
    "and p.ItemID = s.ItemID and coalesce(p.RecordStatus, '') = ''), 0) as Issued, min(s.TransDate) as Issued_On "
    "from Inventory..tbInvStockCard s left outer join Inventory..tbInvMaster m on m.ItemID = s.ItemID "
    "where s.IdNum = ? and s.InventoryType = ? and (? = '' or s.RefNum = ?) and (? = '' or upper(s.ItemID) = upper(?)) "
    "group by s.IdNum, s.RefNum, s.ItemID, m.DrugName, m.Description "
    "having sum(s.Quantity) - coalesce((select sum(p.Quantity) from Inventory..tbPharmaCommunication p "
    "where p.IDNum = s.IdNum and p.ChargeSlip = s.RefNum and p.ItemID = s.ItemID "
    "and coalesce(p.RecordStatus, '') = ''), 0) > 0 "
    "order by min(s.TransDate), s.RefNum, s.ItemID";

} // namespace

clsIssuedMedicines::clsIssuedMedicines(ConnectionSource source) : m_source(std::move(source)) {}

// An issue of 10, a return of -2 on the stock card and a pending return of 3 give 5; with 8
// pending the result is 0 and the row is left out. An item issued under two slips gives two rows.
db::Recordset clsIssuedMedicines::issued(const QString& idNum, const QString& chargeSlip, const QString& itemCode) {
    db::Connection* c = m_source ? m_source() : nullptr;
    if (!c) throw db::Error(QStringLiteral("The issued-medicines list has no connection: nobody is signed in."));
    // Empty, never Null: "? = ''" must hold for an unfiltered list on every engine.
    const auto text = [](const QString& t) { return t.trimmed().isEmpty() ? QStringLiteral("") : t.trimmed(); };
    const QString slip = text(chargeSlip), item = text(itemCode);
    // Slip and item are each bound twice, first for the test for empty and then for the
    // comparison. DrugsORCSR selects the inventory type.
    return c->query(kIssued, {idNum.trimmed(), DrugsORCSR ? QStringLiteral("PH") : QStringLiteral("CS"), slip, slip,
                              item, item});
}

// Clears the previous slip and quantity first, so an empty list or a cancelled pick returns an
// empty code with no stale values beside it.
QString clsIssuedMedicines::choose(const QString& title, const db::Recordset& rows, const QString& typed) {
    ChargeSlip.clear();
    IssuedQuantity = 0;
    if (rows.RecordCount() == 0) return {};
    // What was issued, under which slip: the drug's code and names beside the slip number.
    static const Brenmark::clsCodeSearch::PickColumns kShown = {{QStringLiteral("Charge Slip"), 0, 1200},
                                                                {QStringLiteral("Code"), 1, 1000},
                                                                {QStringLiteral("Drug Name"), 2, 2400},
                                                                {QStringLiteral("Description"), 3, 2400},
                                                                {QStringLiteral("Issued"), 4, 700}};
    // The numbers in kShown are column positions in the query's result, as are the 0, 1 and 4 read
    // below; a change to the select list must be followed in both.
    const int chosen = Brenmark::clsCodeSearch::pick(title, rows, kShown, typed, 1);
    if (chosen < 0 || chosen >= rows.RecordCount()) return {};
    ChargeSlip = rows.value(chosen, 0).toString();
    IssuedQuantity = rows.value(chosen, 4).toDouble();
    return rows.value(chosen, 1).toString();
}

QString clsIssuedMedicines::ListIssuedbyDrugs(const QString& idNum, const QString& title, const QString& typed) {
    return choose(title, issued(idNum, {}, {}), typed);
}

QString clsIssuedMedicines::ShowList(const QString& idNum, const QString& chargeSlip, const QString& patientName,
                                     const QString& typed) {
    const QString name = patientName.trimmed();
    const QString title = QStringLiteral("Charge Slip %1").arg(chargeSlip.trimmed())
                          + (name.isEmpty() ? QString() : QStringLiteral(" - ") + name);
    return choose(title, issued(idNum, chargeSlip, {}), typed);
}

// Succeeds only when exactly one row matches. With no slip given, an item held under two slips
// returns false with OnSeveralSlips set, which tells that case from an item the stay does not
// hold. An empty code is refused early, since issued would take it as no filter.
bool clsIssuedMedicines::Resolve(const QString& idNum, const QString& chargeSlip, const QString& itemCode) {
    ChargeSlip.clear();
    IssuedQuantity = 0;
    OnSeveralSlips = false;
    if (itemCode.trimmed().isEmpty()) return false;
    const auto rows = issued(idNum, chargeSlip, itemCode);
    OnSeveralSlips = rows.RecordCount() > 1;
    if (rows.RecordCount() != 1) return false;
    ChargeSlip = rows.value(0, 0).toString();
    IssuedQuantity = rows.value(0, 4).toDouble();
    return true;
}

// Reads the slip's items unfiltered and compares here, ignoring case: the code must begin with the
// text, while the drug name or description may hold it anywhere. Empty text gives false without a
// query.
bool clsIssuedMedicines::Lists(const QString& idNum, const QString& chargeSlip, const QString& typed) {
    const QString text = typed.trimmed();
    if (text.isEmpty()) return false;
    const auto rows = issued(idNum, chargeSlip, {});
    for (int r = 0; r < rows.RecordCount(); ++r)
        if (rows.value(r, 1).toString().trimmed().startsWith(text, Qt::CaseInsensitive) ||
            rows.value(r, 2).toString().contains(text, Qt::CaseInsensitive) ||
            rows.value(r, 3).toString().contains(text, Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace Menquist
