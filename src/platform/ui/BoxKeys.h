#pragma once
#include <QString>

#include <functional>

class QChar;
class QLineEdit;
class QWidget;

namespace ui {

using KeyDownHandler = std::function<void(int& keyCode, int shift)>;
using KeyPressHandler = std::function<void(int& keyAscii)>;

/// Routes a text box's keys through the window's KeyDown and KeyPress handlers
/// (either may be empty): a handler that sets the value to 0 drops the key; a
/// KeyPress handler that changes a printable character makes the box type the
/// new one instead (the upper-case boxes). A paste goes through the KeyPress handler
/// character by character, as typing does, and so does text that reaches the box
/// by another road (Paste on its menu, the middle button, a drop, a letter an input
/// method composed), decomposed letters composed first. A printable character a
/// handler drops is refused by refuseTypedKey, `takes` saying what the box takes. The box handles
/// every other key as usual. An editable combo box's line is routed too: its keys
/// reach the combo box first.
void routeBoxKeys(QLineEdit* box, KeyDownHandler keyDown, KeyPressHandler keyPress, const QString& takes = {});

/// What a paste gives a box whose KeyPress handler takes its characters: each one
/// as the handler gives it, those it drops left out (the first in `refused`), line
/// breaks kept only where `lineBreaks` (a box of several lines) and other control
/// characters left out.
QString takenAsTyped(const QString& pasted, const KeyPressHandler& keyPress, QChar& refused, bool lineBreaks);

/// A typed character that a box's key filter drops: a sound and a tip at the box
/// saying what it takes ("This box takes only letters, ..."), or, when `takes` is
/// empty, that it does not take that character; a display without a speaker
/// still shows why nothing appeared.
void refuseTypedKey(QWidget* box, QChar key, const QString& takes = {});

} // namespace ui
