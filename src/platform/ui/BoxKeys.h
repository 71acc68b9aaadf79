#pragma once
#include <functional>

class QLineEdit;

namespace ui {

using KeyDownHandler = std::function<void(int& keyCode, int shift)>;
using KeyPressHandler = std::function<void(int& keyAscii)>;

/// Routes a text box's keys through the window's KeyDown and KeyPress handlers
/// (either may be empty): a handler that sets the value to 0 drops the key; a
/// KeyPress handler that changes a printable character makes the box type the
/// new one instead (the upper-case boxes). A paste goes through the KeyPress handler
/// character by character, as typing does. A printable character a handler drops
/// is refused with a sound (refuseKey). The box handles every other key as usual.
/// An editable combo box's line is routed too: its keys reach the combo box first.
void routeBoxKeys(QLineEdit* box, KeyDownHandler keyDown, KeyPressHandler keyPress);

} // namespace ui
