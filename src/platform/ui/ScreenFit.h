#pragma once
#include <QMargins>
#include <QSize>

class QScrollArea;
class QWidget;

// Every window fits the screen it opens on. The windows keep their design
// geometry (twips) wherever the screen holds it; a window larger than the room the
// screen gives it shows its design inside a scroll area, so that every box and
// button can still be reached.
namespace ui {

/// The frame a desktop draws around a window (title bar and borders): the one the
/// window system reports once the window has shown, and never less than a common
/// desktop's, since a window about to show for the first time has none yet.
QMargins windowFrame(const QWidget* window);

/// The room a window's inside has on the screen it opens on (its parent's screen
/// for a window not yet shown): the screen's free area (less taskbars and docks)
/// less the window's frame.
QSize roomOnScreen(const QWidget* window);

/// Makes a window fit its screen, as it is about to show:
/// - a window that fits is left as its design has it;
/// - one laid out by a layout is made smaller, down to its layout's minimum;
/// - one of fixed design geometry (or with a minimum larger than the room) gets its
///   controls on a page of the design's size inside a scroll area that fills the
///   window, and the window the size of the room. The page follows a later change of
///   the window's fixed size (a window that grows a part of itself).
/// An area of child windows inside a window scrolls a child window that it cannot hold.
void fitToScreen(QWidget* window);

/// The scroll area fitToScreen gave a window, or nullptr while it fits as designed.
QScrollArea* screenScroller(const QWidget* window);

/// Every window of the application goes through fitToScreen each time it shows, and
/// a control that takes the focus inside a scrolled window is scrolled into view
/// (one that a press gives it to is not: the view stays where the pointer pressed).
/// Called once, by applyDesignLook.
void fitWindowsToScreen();

} // namespace ui
