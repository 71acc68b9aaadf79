#pragma once

class QMenuBar;

namespace ui {

/// A button's Alt key runs it on the first press even where a menu title of the
/// same window carries the same letter ("&Register" and "&Results"): the button
/// is what the user sees and presses. Two controls sharing a letter would
/// otherwise take turns, the first press only moving the focus to the button.
/// A hidden or disabled button leaves its letter to the menu.
void buttonsBeforeMenus(QMenuBar* bar);

} // namespace ui
