#pragma once

class QAbstractButton;
class QWidget;

namespace ui {

/// A window without a control box: a title bar with its caption and nothing else, so
/// that it is left only by its own buttons. Qt's flags ask the window manager for no
/// close button, but on X11 a title bar without minimise and maximise buttons would
/// still get one (nothing the window may do is named then, so every function is
/// offered): the window names what it may do itself, each time it shows (move only).
/// A window manager may keep its close box all the same (openbox does, by design):
/// a window that ignores its close must then act on a close from the window system.
void withoutCloseBox(QWidget* window);

/// The window system's close of `window` (a close box its window manager keeps, Alt+F4:
/// a spontaneous close) runs `button`, the window's own way out, once the close has been
/// delivered and while no other window is modal over it. The close itself is the
/// window's as ever, and so are the program's own closes.
void closeBoxClicks(QWidget* window, QAbstractButton* button);

/// Whether the window was made without a control box (withoutCloseBox).
bool hasNoCloseBox(const QWidget* window);

} // namespace ui
