#pragma once

namespace Brenmark { class clsCodeSearch; }
namespace Talvex { class clsDrug; }
namespace Quillop { class clsListDrugs; }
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

} // namespace session
