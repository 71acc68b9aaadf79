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
/// new one instead (the upper-case boxes). With a KeyPress handler, text that
/// reaches the box by any other road (a paste by any of its keys, by the context
/// menu or the middle button, a drop; a letter an input method composed) is
/// taken by one rule, takenAsTyped, as typing is. A printable character a
/// handler drops is refused by refuseTypedKey, `takes` saying what the box takes.
/// The box handles every other key as usual. An editable combo box's line is
/// routed too: its keys reach the combo box first.
void routeBoxKeys(QLineEdit* box, KeyDownHandler keyDown, KeyPressHandler keyPress, const QString& takes = {});

/// What a box takes of text given it at once (a paste, a drop), and the words
/// for what it did not take: empty when it took everything.
struct TakenText {
    QString given;
    QString words;
};

/// The one rule for text that reaches a box whose KeyPress handler takes its
/// characters otherwise than by its keys: each character as the handler gives
/// it, decomposed letters composed first; a character the handler drops is left
/// out and named (refuseTypedKey's words, `takes` saying what the box takes), as
/// is an invisible control character. Line breaks and tabs at either end (a
/// cell copied from a sheet ends with one) are not part of the value. Between
/// values they are kept in a box of several lines (`lineBreaks`); a box of one
/// line or a grid's cell takes one value and refuses the whole text, saying so,
/// rather than join two values into one.
TakenText takenAsTyped(const QString& text, const KeyPressHandler& keyPress, const QString& takes, bool lineBreaks);

/// A typed character that a box's key filter drops: a sound and a tip at the box
/// saying what it takes ("This box takes only letters, ..."), or, when `takes` is
/// empty, that it does not take that character; a display without a speaker
/// still shows why nothing appeared.
void refuseTypedKey(QWidget* box, QChar key, const QString& takes = {});

} // namespace ui
