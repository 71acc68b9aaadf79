#pragma once

namespace Brenmark { class clsCodeSearch; }
namespace Talvex { class clsDrug; }
namespace Quillop { class clsListDrugs; }
namespace Ferrowin { class clsConfinement; class clsConfinementResults; }
namespace Dextrel { class ICDCodeSearch; }
namespace components { class DrugPickList; }

// The hospital system's components that the charge windows share, created on
// first use and working on the session's connection.
namespace session {

Talvex::clsDrug& DrugComponent();
Quillop::clsListDrugs& DrugListComponent();
Brenmark::clsCodeSearch& CodeSearch();
/// The second pick list: by generic name when the hospital lists drugs so
/// (ListDrugsByGeneric), else a second brand-name list.
components::DrugPickList& DrugPickList();

// The components that start-up makes and keeps in the session; a missing one is made here.
Ferrowin::clsConfinement& NurseConfinementComponent();
Ferrowin::clsConfinementResults& NurseConfinementResultsComponent();
Dextrel::ICDCodeSearch& DiagnosisSearchComponent();
/// Start-up: the diagnosis-code search, on the session's connection.
void CreateDiagnosisSearchComponent();
/// Start-up: the nurse-activity components of the clinical summary.
void CreateNurseActivityComponents();

} // namespace session
