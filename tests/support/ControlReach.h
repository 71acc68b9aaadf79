#pragma once
#include <QString>
#include <QStringList>

class QWidget;

// Whether every link and button of an open window answers a nurse's hand: a click
// where it shows once scrolled into view, and the Tab key.
namespace testsupport {

/// The links (labels a click acts on) and buttons of a window, and of every window
/// inside it, that a nurse could not click: each is scrolled into view as its scroll
/// bars would bring it (whole, and where it scrolls, half at the bottom of its area),
/// and pressed and released with the left button through the window system at the
/// middle of what shows of it. A fault names a control that
/// shows nowhere on the screen, one covered there by another control, one that a
/// press moves away from under the pointer (a view that jumps), and one that the
/// release does not reach over itself. The press and the release go no further
/// than the check, so nothing the control does runs; what the press gives the caret
/// to (as the desktop gives it) does.
/// Hidden and disabled controls are skipped, and so are those named in `keptOutside`.
QStringList unclickableControls(QWidget* window, const QString& windowName, const QStringList& keptOutside = {});

/// The links and buttons of a window that the keys never reach: Tab pressed through
/// the window system from its first control round to it again (Ctrl+Tab out of a
/// grid or list, which keeps Tab for its cells) must stop on each (on one option of
/// a group), and bring it into view. A link that names a picture as its buddy is
/// reached through it. A fault names each control never reached or reached out of
/// sight, or the control Tab cannot leave.
QStringList untabbableControls(QWidget* window, const QString& windowName, const QStringList& keptOutside = {});

} // namespace testsupport
