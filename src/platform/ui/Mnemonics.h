#pragma once

class QMenuBar;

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
void buttonsBeforeMenus(QMenuBar* bar);

/// A menu item's shortcut ("Result &Entry", Ctrl+E) runs the item from every box
/// of the bar's window, even a box that would take the key as its own (a line box
/// moves its caret to its end on Ctrl+E). An item that cannot run now (disabled
/// or hidden, or under a menu that is) does nothing on its key, and leaves the key
/// to the box (Ctrl+A selects, Ctrl+X cuts).
void menuShortcutsFirst(QMenuBar* bar);

} // namespace ui
