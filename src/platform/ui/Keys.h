#pragma once
#include <Qt>

class QKeyEvent;

// Key and mouse values as the windows' handlers receive them: KeyDown gets the
// key code (F2 = 113, Left = 37), KeyPress the character code (Enter = 13,
// Backspace = 8), Shift is 1 + 2 + 4 for Shift, Ctrl, Alt, and mouse buttons
// are 1 left, 2 right, 4 middle.
namespace ui {

int vbKeyCode(const QKeyEvent* e);          ///< 0 for keys without a code
int vbKeyAscii(const QKeyEvent* e);         ///< 0 when the key types no character
int vbShift(Qt::KeyboardModifiers m);
int vbButton(Qt::MouseButton b);

} // namespace ui
