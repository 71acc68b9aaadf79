#pragma once

class QWidget;

namespace testsupport {

/// The window a user answers now: a wait for the server's window while it shows
/// (it is not modal: it leaves the keyboard to the window in use), else the active
/// modal window, if any.
QWidget* windowToAnswer();

} // namespace testsupport
