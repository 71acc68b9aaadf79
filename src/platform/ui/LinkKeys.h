#pragma once

class QLabel;

namespace ui {

/// A label that is a link (a click on it acts) is reached by keys as a button is:
/// Tab stops on it, its text is underlined while it holds the caret, and Enter or
/// Space act as a click does. The click is the window's own: the keys hand the
/// label a left button's release over its middle, which its window's handler
/// takes as the click. A click still leaves the caret where it was.
void takeKeysAsALink(QLabel* link);

} // namespace ui
