#pragma once

namespace Brenmark { class clsCodeSearch; }
namespace Talvex { class clsDrug; }
namespace Quillop { class clsListDrugs; }

// The hospital system's components that the charge windows share, created on
// first use and working on the session's connection.
namespace session {

Talvex::clsDrug& DrugComponent();
Quillop::clsListDrugs& DrugListComponent();
Brenmark::clsCodeSearch& CodeSearch();

} // namespace session
