#include "SharedComponents.h"

#include "platform/components/Brenmark_clsCodeSearch.h"
#include "platform/components/Quillop_clsListDrugs.h"
#include "platform/components/Talvex_clsDrug.h"
#include "platform/components/Zembrook_clsListGeneric.h"
#include "session/Session.h"

namespace session {

namespace {
db::Connection* sessionConnection() { return state().HemoConnection; }
} // namespace

Talvex::clsDrug& DrugComponent() {
    static Talvex::clsDrug drug(sessionConnection);
    return drug;
}

Quillop::clsListDrugs& DrugListComponent() {
    static Quillop::clsListDrugs list(sessionConnection);
    return list;
}

Brenmark::clsCodeSearch& CodeSearch() {
    static Brenmark::clsCodeSearch search(sessionConnection);
    return search;
}

components::DrugPickList& DrugPickList() {
    static Zembrook::clsListGeneric generic(sessionConnection);
    static Quillop::clsListDrugs second(sessionConnection);
    if (state().ListDrugsByGeneric)
        return generic;
    return second;
}

} // namespace session
