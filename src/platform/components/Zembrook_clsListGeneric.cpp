/*
 * Finds the active items at a location that match the typed text, lets the shared code-search
 * picker choose among them and returns the chosen item's code. An empty result means either no
 * match or no choice, and NothingFound tells the two apart.
 */
#include "Zembrook_clsListGeneric.h"

#include <utility>

#include "platform/components/Brenmark_clsCodeSearch.h"
#include "platform/db/Connection.h"

namespace Zembrook {

namespace {

// The pick list shows the code and the generic name, the brand name after it.
constexpr auto kCandidates =
    "select m.ItemID, coalesce(m.GenericName, '') || ' (' || coalesce(m.DrugName, '') || ')' as Description, "
    "m.GenericName, m.DrugName, i.SellingPriceIn, i.SellingPriceOut, i.OnHand "
    "from Inventory..tbInvMaster m inner join Inventory..tbinvent i on i.ItemID = m.ItemID "
    "where i.LocationID = ? and coalesce(m.Status, 0) = 0 "
    "and (? = 0 or coalesce(m.GenericName, '') <> '') "
    "and (upper(m.ItemID) like upper(?) escape '\\' or upper(m.GenericName) like upper(?) escape '\\' "
    "or upper(m.DrugName) like upper(?) escape '\\') "
    "order by m.GenericName, m.DrugName, m.ItemID";

} // namespace

clsListGeneric::clsListGeneric(ConnectionSource source) : m_source(std::move(source)) {}

QString clsListGeneric::ShowList(const QString& text, bool, const QString& locationID) {
    db::Connection* c = m_source ? m_source() : nullptr;
    if (!c) throw db::Error(QStringLiteral("The drug pick list has no connection: nobody is signed in."));
    const QString pattern = db::likeContains(text.trimmed());
    // A flag of 1 keeps only items that have a generic name; 0 lets all through. The pattern is
    // bound three times, for code, generic name and brand name.
    const auto rs = c->query(kCandidates, {locationID.trimmed(), DrugsORCSR ? 1 : 0, pattern, pattern, pattern});
    NothingFound = rs.RecordCount() == 0;
    if (NothingFound) return {};
    // A code typed in full takes its item, as the brand-name list does.
    const int chosen = Brenmark::clsCodeSearch::pickTyped(QStringLiteral("Generic Names"), rs, text);
    // An index outside the rows gives an empty code. Column 0 is ItemID, so the query must keep it
    // first.
    return chosen >= 0 && chosen < rs.RecordCount() ? rs.value(chosen, 0).toString() : QString();
}

} // namespace Zembrook
