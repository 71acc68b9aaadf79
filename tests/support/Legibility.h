#pragma once
#include <QPair>
#include <QString>
#include <QStringList>

#include <vector>

class QWidget;

// Whether a window can be read as it is laid out: captions that fit their
// controls, controls inside the window, input boxes clear of other controls.
namespace testsupport {

/// Two controls, by name, that the window draws over each other on purpose; an
/// empty name stands for any control (a background picture under the others).
struct AllowedOverlap {
    QString first;
    QString second;
};

/// The faults of one open window, each naming the window, the control and its text:
/// - a label, button, check box, option, tab or frame caption whose text is wider
///   or taller than the room its control gives it (a read-only box likewise: it
///   shows a value that nobody can scroll);
/// - a control that lies wholly or partly outside its frame, tab or window;
/// - an input box (or a list or grid) that overlaps another control it is not part of.
/// Controls hidden by the window are skipped; every page of a tab or stack is
/// looked at, whichever is showing.
/// `keptOutside` names controls (by objectName) that the design leaves outside the window's
/// visible area on purpose, reached with Tab only.
QStringList legibilityFaults(QWidget* window, const QString& windowName,
                             const std::vector<AllowedOverlap>& allowed = {}, const QStringList& keptOutside = {});

} // namespace testsupport
