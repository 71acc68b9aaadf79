#pragma once
#include <QString>

namespace session { class WindowSave; }

namespace treatment {

/// Asks whether a sheet with entries that were not saved may close and lose
/// them; true for Yes. No is the default answer. Over a save of the sheet in
/// doubt, the question says what became of it (see WindowSave::closing).
bool closeWithoutSaving(session::WindowSave& save, const QString& title);

} // namespace treatment
