#pragma once
#include <QString>

#include <functional>

class QLineEdit;

namespace ui {

/// What a box or a grid cell may hold: the message that refuses a value (the one
/// its window's save shows), empty when the value passes.
using ValueCheck = std::function<QString(const QString&)>;

/// The box holds what `check` passes. A value typed there that it refuses is refused
/// as Enter, Tab or Shift+Tab would leave the box, with its message at the box and
/// before anything else happens: the caret stays, the value selected so that the next
/// key replaces it. A click elsewhere says the same at the box and lets the caret go,
/// the value kept for the save's own check. A value the program wrote (a stored
/// sheet) is checked only once it has been typed over.
void checkOnLeaving(QLineEdit* box, ValueCheck check);

} // namespace ui
