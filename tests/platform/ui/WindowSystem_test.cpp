#include "platform/ui/WindowSystem.h"

#include <gtest/gtest.h>

// On a Wayland desktop with XWayland the program draws through X11, the road its
// real-display tests prove; a plugin the person chose is kept, and without XWayland
// (or off Wayland) Qt's own choice stands.
TEST(WindowSystem, AWaylandDesktopWithXWaylandTakesX11UnlessThePersonChoseAPlugin) {
    const struct {
        const char* why;
        ui::Desktop desktop;   // platform, WAYLAND_DISPLAY, DISPLAY, XDG_SESSION_TYPE
        const char* chosen;
    } kCases[] = {
        {"a Wayland desktop with XWayland", {"", "wayland-0", ":0", "wayland"}, "xcb"},
        {"its compositor's socket only, XWayland running", {"", "wayland-0", ":1", ""}, "xcb"},
        {"the session says Wayland, XWayland running", {"", "", ":0", "wayland"}, "xcb"},
        {"the person chose the Wayland plugin", {"wayland", "wayland-0", ":0", "wayland"}, ""},
        {"the person chose X11", {"xcb", "wayland-0", ":0", "wayland"}, ""},
        {"a Wayland desktop without XWayland", {"", "wayland-0", "", "wayland"}, ""},
        {"an X11 desktop", {"", "", ":0", "x11"}, ""},
        {"no desktop", {"", "", "", ""}, ""},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(ui::windowSystemFor(c.desktop), QByteArray(c.chosen)) << c.why;
}
