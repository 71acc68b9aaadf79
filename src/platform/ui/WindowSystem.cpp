/*
 * Takes a snapshot of the environment, decides from that alone, and writes any choice back for Qt
 * to read.
 */
#include "platform/ui/WindowSystem.h"

#include <QtGlobal>

namespace ui {

Desktop Desktop::fromEnvironment() {
    // Filled by position, in the order of Desktop's fields.
    return {qgetenv("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY"), qgetenv("XDG_SESSION_TYPE")};
}

QByteArray windowSystemFor(const Desktop& desktop) {
    if (!desktop.platform.isEmpty()) return {};
    // Either sign is enough: session type "wayland" with DISPLAY ":0" gives xcb even with
    // WAYLAND_DISPLAY unset.
    const bool wayland = !desktop.waylandDisplay.isEmpty() || desktop.sessionType == "wayland";
    if (wayland && !desktop.display.isEmpty()) return QByteArrayLiteral("xcb");
    return {};
}

void chooseWindowSystem() {
    const QByteArray chosen = windowSystemFor(Desktop::fromEnvironment());
    if (!chosen.isEmpty()) qputenv("QT_QPA_PLATFORM", chosen);
}

} // namespace ui
