#pragma once
#include <QByteArray>

namespace ui {

/// What the environment says of the desktop the program starts on.
struct Desktop {
    QByteArray platform;        ///< QT_QPA_PLATFORM: the person's own choice of Qt's plugin
    QByteArray waylandDisplay;  ///< WAYLAND_DISPLAY
    QByteArray display;         ///< DISPLAY: an X server, XWayland on a Wayland desktop
    QByteArray sessionType;     ///< XDG_SESSION_TYPE

    static Desktop fromEnvironment();
};

/// The plugin the program draws with on `desktop`, or empty where Qt's own choice
/// stands. On a Wayland desktop that runs XWayland the program takes X11 ("xcb"),
/// the road its tests prove on a real display (keys typed during a wait kept for
/// their window, the session manager asking before a logout drops typed work);
/// Qt would take its Wayland plugin there. A plugin the person chose is kept, and
/// a Wayland desktop without XWayland leaves Qt its Wayland plugin.
QByteArray windowSystemFor(const Desktop& desktop);

/// Sets QT_QPA_PLATFORM to windowSystemFor(the environment), where it names one:
/// called before the application object is made.
void chooseWindowSystem();

} // namespace ui
