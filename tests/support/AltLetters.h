#pragma once
#include <QString>
#include <QStringList>

class QWidget;

// The Alt letters and the close box of a window, as a nurse meets them by keys.
namespace testsupport {

/// The faults of the window's Alt letters as it shows now, each "name: ...":
/// - a label whose caption shows its "&" (it names no control), or whose letter goes
///   to a control that takes no caret; a group whose letter has no control to go to;
/// - a letter two controls share where the program's rules choose neither, so that a
///   press only moves the caret between them (two buttons as near the caret).
QStringList altLetterFaults(QWidget* window, const QString& name);

/// Alt with each letter that no control of the window shows, pressed in every control
/// that takes the caret: each control shows and holds what it did (a list's typing
/// search never takes the letter).
QStringList strayAltLetterFaults(QWidget* window, const QString& name);

/// A window whose title bar shows a close box must act on it: a close asked of it closes
/// the window, asks the nurse first, or says in the window what it does. A window made
/// without a close box is asked by the window system's close (what a close box that a
/// window manager keeps all the same sends), and may also act once it is delivered, by
/// a window of its own (closed at once by its Cancel's road). Its questions are answered
/// with their "stay" button.
QStringList closeBoxFaults(QWidget* window, const QString& name);

} // namespace testsupport
