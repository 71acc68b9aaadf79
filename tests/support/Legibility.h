#pragma once
#include <QColor>
#include <QRect>
#include <QPair>
#include <QString>
#include <QStringList>

#include <vector>

class QAbstractItemView;
class QWidget;

// Whether a window can be read as it is laid out: captions that fit their
// controls, controls inside the window, input boxes clear of other controls.
namespace testsupport {

/// A control's name in a check's words; one without a name of its own by its kind
/// and the nearest named control above it.
QString controlName(const QWidget* w);

/// Two controls, by name, that the window draws over each other on purpose; an
/// empty name stands for any control (a background picture under the others).
struct AllowedOverlap {
    QString first;
    QString second;
};

/// The faults of one open window, each naming the window, the control and its text:
/// - a title wider than the window's title bar shows (ui::titleBarWidth);
/// - a push button with neither caption nor picture;
/// - a label, button, check box, option, tab or frame caption whose text is wider
///   or taller than the room its control gives it (a read-only box likewise: it
///   shows a value that nobody can scroll);
/// - a control that lies wholly or partly outside its frame, tab or window;
/// - an input box (or a list or grid) that overlaps another control it is not part of;
/// - a heading of a list or grid, or a cell of its first rows, cut short (clippedCells).
/// Controls hidden by the window are skipped; every page of a tab or stack is
/// looked at, whichever is showing.
/// `keptOutside` names controls (by objectName) that the design leaves outside the window's
/// visible area on purpose, reached with Tab only. `readElsewhere` names list columns
/// ("mshflexXray:8") whose long texts the window shows whole in a box of their own.
QStringList legibilityFaults(QWidget* window, const QString& windowName,
                             const std::vector<AllowedOverlap>& allowed = {}, const QStringList& keptOutside = {},
                             const QStringList& readElsewhere = {});

/// The headings and cells of a list or grid whose text is wider than its column
/// shows (in its own font, bold cells bold, headings with the heading's margins, a
/// picture beside the text counted); hidden columns and rows, and columns of no
/// width, are skipped. `firstRows` rows from the top are looked at (all for -1).
/// Each fault names the list, the heading or cell and its text.
QStringList clippedCells(const QAbstractItemView& view, int firstRows = -1, const QList<int>& skipColumns = {});

/// The colour most of a part of a control is drawn in (the whole control when the
/// area is empty), as it shows on screen: a row's ground, a button's face.
QColor groundColour(QWidget& control, const QRect& area = {});

/// How far a control's text stands out from what is behind it, as drawn: the
/// contrast ratio (1 to 21) of its inkiest colour against its commonest one.
/// Text reads well from 4.5 up; pale yellow on white is about 1.1.
double textContrast(QWidget& control);

// Whether a window can be used on the screen it is on: every control can be brought
// into view, by the room the screen gives the window or by scrolling.

/// The faults of one open window (and of every window inside it, as the child windows
/// of the main window), each naming the window and the control:
/// - a window that is not maximised must show whole with its frame (ui::windowFrame)
///   inside the screen's free area;
/// - a control must lie inside the part of its window the screen shows (ui::roomOnScreen;
///   all of a maximised window);
/// - a control inside a scroll area (a scrolled window, the main window's area of child
///   windows) must lie inside what the area's scroll bars reach;
/// - a control wholly outside a frame, panel or page that holds it is out of reach.
/// Controls hidden by the window are skipped; every page of a tab or stack is looked at.
/// `keptOutside` names controls that the design leaves outside the window on purpose,
/// reached with Tab only.
QStringList unreachableControls(QWidget* window, const QString& windowName, const QStringList& keptOutside = {});

/// A desktop at a fractional scale (125 %, 150 % text) gives a window a pixel less across
/// and down than it asked for (its size in the screen's pixels, read back, rounds down):
/// the window, shown, is given that size as such a desktop gives it, once its events are
/// delivered. A window at a whole scale, or maximised, is left as it is.
void resizeAsAFractionalDesktop(QWidget* window);

/// Before the application is created: windows shown without a display (QT_QPA_PLATFORM
/// unset or plain "offscreen") go on a screen of 1024 x 768 less a 40-pixel taskbar, the
/// smallest the unit's workstations have, instead of the platform's own 800 x 800.
/// A platform given with its own configuration (another screen) is kept.
void useSmallestScreen();

} // namespace testsupport
