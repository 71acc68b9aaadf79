#pragma once

class QKeySequence;
class QMenuBar;
class QString;
class QWidget;

namespace ui {

/// A button's Alt key runs it on the first press even where a menu title of the
/// same window carries the same letter ("&Register" and "&Results"): the button
/// is what the user sees and presses. Two controls sharing a letter would
/// otherwise take turns, the first press only moving the focus to the button.
/// A hidden or disabled button leaves its letter to the menu.
/// Two buttons sharing a letter ("Post &Charge" on the window, "&Clear" in a
/// child window of it): the one in the child window that holds the caret runs,
/// else the window's own; a button placed outside the view of its window is
/// passed over. Buttons of child windows opened later are ruled alike.
/// Tab from the last control of a child window goes on to the window's own
/// controls (its command strip), as Tab from them goes on into the child window
/// the nurse works in (the active one).
void buttonsBeforeMenus(QMenuBar* bar);

/// A control of a child window whose caret leaves the Alt letters to the main
/// window's buttons: a list that chooses what those buttons act on.
void lettersToMainWindow(QWidget* control);

/// F10, or Alt pressed and released alone, opens the bar's first menu that can
/// open, from every box of the bar's window; the arrows and Enter go on from there.
void menuBarByKeys(QMenuBar* bar);

/// A menu item's shortcut ("Result &Entry", Ctrl+E) runs the item from every box
/// of the bar's window, even a box that would take the key as its own (a line box
/// moves its caret to its end on Ctrl+E). An item that cannot run now (disabled
/// or hidden, or under a menu that is) does nothing on its key, and leaves the key
/// to the box (Ctrl+A selects, Ctrl+X cuts).
void menuShortcutsFirst(QMenuBar* bar);

/// Whether a caption shows an Alt letter ("&Save"; "&&" is an ampersand).
bool hasAltLetter(const QString& caption);

/// What Alt with `key` reaches in `window` by the roads below, with the caret where it
/// is now: the button it clicks, or the tab bar whose tab of the letter it opens; a
/// label or group where only one such shows the letter (it moves the caret), the
/// window itself where several do (each press moves the caret on to the next);
/// nullptr where nothing shows the letter, or where the rules choose none of the
/// buttons and tabs that show it (each press then only moves the caret).
QWidget* letterReaches(QWidget* window, const QKeySequence& key);

/// The keyboard's roads through every window, set once for the application:
/// - a button's Alt letter clicks it as soon as the key has been delivered, so
///   that the keys typed after it reach the window its click opens;
/// - where a button and a tab share a letter, the one nearer the caret runs (the
///   page's "&Save" while the caret is on that page, the tab from the tab bar);
///   where two tab strips share it, the window's own strip takes it from the
///   strip on one of its pages ("Vita&L Signs" over the results' "&Laboratory");
///   where two are as near the caret, the first after the caret in Tab order runs
///   (the "&Search" beside the box the caret is in);
/// - a button or tab runs on its letter where a label or group shows it too: a label
///   or group only moves the caret, the button is what the letter is pressed for;
/// - Alt with a letter that no control takes does nothing in a list or box holding the
///   caret (no typing search, no character);
/// - a label whose caption carries an Alt letter and that names no control takes the
///   control after it in the window's Tab order, as a caption before its box does;
/// - when a window closes and no window holds the keyboard, the window under it
///   (the modal window still open, else the one it was opened over) takes it back.
void keyRoads();

} // namespace ui
