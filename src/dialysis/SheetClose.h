#pragma once
#include <QString>

namespace treatment {

/// Asks whether a sheet with entries that were not saved may close and lose
/// them; true for Yes. No is the default answer.
bool closeWithoutSaving(const QString& title);

} // namespace treatment
