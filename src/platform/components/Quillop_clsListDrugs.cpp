#include "Quillop_clsListDrugs.h"

#include <utility>

#include "platform/components/Brenmark_clsCodeSearch.h"
#include "platform/db/Connection.h"

namespace Quillop {

namespace {

constexpr auto kCandidates =
    "select m.ItemID, m.DrugName, i.SellingPriceIn, i.SellingPriceOut, i.OnHand "
    "from Inventory..tbInvMaster m inner join Inventory..tbinvent i on i.ItemID = m.ItemID "
    "where i.LocationID = ? and coalesce(m.Status, 0) = 0 "
    "and (upper(m.ItemID) like upper(?) escape '\\' or upper(m.DrugName) like upper(?) escape '\\') "
    "order by m.DrugName, m.ItemID";

} // namespace

clsListDrugs::clsListDrugs(ConnectionSource source) : m_source(std::move(source)) {}

QString clsListDrugs::ShowList(const QString& text, bool, const QString& locationID) {
    db::Connection* c = m_source ? m_source() : nullptr;
    if (!c) throw db::Error(QStringLiteral("The drug pick list has no connection: nobody is signed in."));
    const QString pattern = db::likeContains(text.trimmed());
    const auto rs = c->query(kCandidates, {locationID.trimmed(), pattern, pattern});
    NothingFound = rs.RecordCount() == 0;
    if (NothingFound) return {};
    // A code typed in full names its item: no list stands between it and the keys
    // typed next (the quantity), as the code search takes an exact code.
    const QString title = ListTitle.isEmpty() ? QStringLiteral("Medicines and Supplies") : ListTitle;
    const int chosen = Brenmark::clsCodeSearch::pickTyped(title, rs, text);
    return chosen >= 0 && chosen < rs.RecordCount() ? rs.value(chosen, 0).toString() : QString();
}

} // namespace Quillop
