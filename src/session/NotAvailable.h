#pragma once

namespace session {

/// "This function is not available yet.": what a window that is not part of the
/// program yet answers to its opener.
void notAvailableYet();

} // namespace session
