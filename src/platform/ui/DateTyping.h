#pragma once

class QLineEdit;
class QString;
class QWidget;

namespace ui {

/// Digits typed into a date or time box fill it from its first part, wherever the
/// caret stood: after a click in any part, after Tab, after Ctrl+A ("12132026"
/// is 12/13/2026, "0745A" and "7:45 AM" are 7:45 AM; the parts are read as
/// text::TypedEntry reads them). Backspace takes back the last key. A paste, by
/// any road (takePastes: its keys, the context menu, the middle button, a drop,
/// an input method), replaces the value only when it is one the keys would type
/// (blanks and line breaks around it aside); anything else is refused by name and
/// the box keeps what it held, never emptied without a word.
/// - A date or time picker (QDateTimeEdit) takes the value as soon as enough is
///   typed. A date that does not exist ("02/30/2026") or lies outside the
///   picker's range is refused by name in a message, and a value typed only in
///   part when the box is left (Tab, Enter, a click away) by name in a tip. The
///   picker keeps the value it had but goes on showing what was typed, held
///   (heldRefusal), until a value it takes replaces it: typed, stepped, chosen or
///   set by its window. Its window's actions refuse it (heldDatesTaken), so no
///   value is saved that the user did not type.
/// - A line box whose input mask is a date ("99/99/9999") or a time ("99:99")
///   shows the digits in their parts; its window checks what it holds. After
///   Backspace or End the digits go on from what it holds ("03/15/", End,
///   "1958" is 03/15/1958).
/// A key the box cannot take is refused with a sound and a tip naming the box.
/// ui::make gives the rule to every picker it makes, and MaskedDate has it.
void typeFromFirstPart(QWidget* box);

/// Why a picker cannot give what it shows (typed and refused, or typed only in
/// part): "Result Date must be a date that exists: there is no 02/30/2026.";
/// empty when it shows its value.
QString heldRefusal(const QWidget* box);

/// Before a window saves or acts on its pickers: the first shown picker that
/// holds what it could not take is refused by name in a message titled `title`
/// and gets the focus; false then. Nothing held: true.
bool heldDatesTaken(QWidget* window, const QString& title);

/// A box of free text that holds a time: the first key after the caret arrives
/// (a click, Tab, Ctrl+A) replaces what it holds, and a time that
/// text::readTypedTime reads is written in `format` ("hh:mm AP") when the box is
/// left, so that the box shows the time its window stores.
void typeTimeFromFirstPart(QLineEdit* box, const QString& format);

/// The name by which a message speaks of a box: its accessible name, else the
/// caption of the label beside it on its left, else the title of its frame.
QString boxCaption(const QWidget* box);

} // namespace ui
