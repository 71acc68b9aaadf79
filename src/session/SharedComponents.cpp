/*
 * Hands out the components that windows share, creating each on first use. The drug, drug list and
 * code search objects are function statics that last until the program exits, while the
 * nurse-activity and diagnosis search objects sit in the session State, so session::reset() drops
 * them and the next accessor call makes new ones.
 */
#include "SharedComponents.h"

#include "platform/components/Brenmark_clsCodeSearch.h"
#include "platform/components/Dextrel_ICDCodeSearch.h"
#include "platform/components/Ferrowin_clsConfinement.h"
#include "platform/components/Ferrowin_clsConfinementResults.h"
#include "platform/components/Quillop_clsListDrugs.h"
#include "platform/components/Talvex_clsDrug.h"
#include "platform/components/Zembrook_clsListGeneric.h"
#include "session/Session.h"

namespace session {

namespace {
// Passed to the components as a function, not as its result, so one can be made before sign-in
// without fixing a null pointer. It returns null when there is no connection, where session::db()
// would throw.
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

Ferrowin::clsConfinement& NurseConfinementComponent() {
    auto& component = state().NurseConfinementComponent;
    if (!component) component = std::make_shared<Ferrowin::clsConfinement>();
    return *component;
}

Ferrowin::clsConfinementResults& NurseConfinementResultsComponent() {
    auto& component = state().NurseConfinementResultsComponent;
    if (!component) component = std::make_shared<Ferrowin::clsConfinementResults>();
    return *component;
}

Dextrel::ICDCodeSearch& DiagnosisSearchComponent() {
    auto& component = state().DiagnosisSearchComponent;
    if (!component) component = std::make_shared<Dextrel::ICDCodeSearch>(sessionConnection);
    return *component;
}

void CreateDiagnosisSearchComponent() {
    state().DiagnosisSearchComponent = std::make_shared<Dextrel::ICDCodeSearch>(sessionConnection);
}

// Replaces existing components, unlike the accessors. A reference obtained earlier from an
// accessor dangles afterwards unless someone still holds the old shared_ptr.
void CreateNurseActivityComponents() {
    State& s = state();
    s.NurseConfinementComponent = std::make_shared<Ferrowin::clsConfinement>();
    s.NurseConfinementResultsComponent = std::make_shared<Ferrowin::clsConfinementResults>();
}

// Both lists are built on the first call, whichever is returned. The switch is read on every call,
// so a changed setting shows at the next call, not in a reference already held. The second list is
// a separate object from that of DrugListComponent().
components::DrugPickList& DrugPickList() {
    static Zembrook::clsListGeneric generic(sessionConnection);
    static Quillop::clsListDrugs second(sessionConnection);
    if (state().ListDrugsByGeneric)
        return generic;
    return second;
}

} // namespace session
