#pragma once

class QLineEdit;
class QString;
class QWidget;

namespace ui {

/// Digits typed into a date or time box fill it from its first part, wherever the
/// caret stood: after a click in any part, after Tab, after Ctrl+A, and a paste
/// too ("12132026" is 12/13/2026, "0745A" and "7:45 AM" are 7:45 AM; the parts
/// are read as text::TypedEntry reads them). Backspace takes back the last key.
/// - A date or time picker (QDateTimeEdit) takes the value as soon as enough is
///   typed. A date that does not exist ("02/30/2026") or lies outside the
///   picker's range, and a value typed only in part when the box is left (Tab,
///   Enter, a click away), are refused by name in a message and the picker keeps
///   the value it had.
/// - A line box whose input mask is a date ("99/99/9999") or a time ("99:99")
///   shows the digits in their parts; its window checks what it holds. After
///   Backspace or End the digits go on from what it holds ("03/15/", End,
///   "1958" is 03/15/1958).
/// A key the box cannot take is refused with a sound and a tip naming the box.
/// ui::make gives the rule to every picker it makes, and MaskedDate has it.
void typeFromFirstPart(QWidget* box);

/// A box of free text that holds a time: the first key after the caret arrives
/// (a click, Tab, Ctrl+A) replaces what it holds, and a time that
/// text::readTypedTime reads is written in `format` ("hh:mm AP") when the box is
/// left, so that the box shows the time its window stores.
void typeTimeFromFirstPart(QLineEdit* box, const QString& format);

/// The name by which a message speaks of a box: its accessible name, else the
/// caption of the label beside it on its left, else the title of its frame.
QString boxCaption(const QWidget* box);

} // namespace ui
