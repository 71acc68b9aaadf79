#pragma once

namespace Brenmark { class clsCodeSearch; }

namespace session {

/// The session's code-search component, on the session's connection; created on first use.
Brenmark::clsCodeSearch& CodeSearch();

} // namespace session
