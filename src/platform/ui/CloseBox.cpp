#include "platform/ui/CloseBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstdlib>

namespace ui {

namespace {

constexpr char kNoCloseBox[] = "noCloseBox";

// The window manager's hints of the Motif toolkit, which X11 window managers read:
// what the window may do (functions) and what its frame shows (decorations).
constexpr std::uint32_t kHintsFunctions = 1, kHintsDecorations = 2;
constexpr std::uint32_t kFunctionMove = 4;
constexpr std::uint32_t kDecorBorder = 2, kDecorTitle = 8;

void nameWhatItMayDo(QWidget* window) {
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !window->windowHandle()) return;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return;
    static constexpr char kName[] = "_MOTIF_WM_HINTS";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof(kName) - 1, kName), nullptr);
    if (!atom) return;
    const std::array<std::uint32_t, 5> hints{kHintsFunctions | kHintsDecorations, kFunctionMove, kDecorBorder | kDecorTitle, 0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()), atom->atom, atom->atom, 32,
                        hints.size(), hints.data());
    xcb_flush(c);
    std::free(atom);
}

// Qt writes its own hints as it makes the native window and when the flags change:
// the window's are written after, as it shows (before the window manager maps it).
class CloseBoxKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) nameWhatItMayDo(static_cast<QWidget*>(watched));
        return false;
    }
};

// Runs the window's button after a close from the window system. The click waits until
// the close has been delivered: a modal road is never opened inside the close's handler.
class CloseBoxClicker : public QObject {
public:
    CloseBoxClicker(QWidget* window, QAbstractButton* button) : QObject(window), m_button(button) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = static_cast<QWidget*>(watched);
        if (event->type() != QEvent::Close || !event->spontaneous() || !window->isVisible()) return false;
        QMetaObject::invokeMethod(
            window,
            [window, button = m_button] {
                const QWidget* modal = QApplication::activeModalWidget();
                if (button && window->isVisible() && (!modal || modal == window)) button->click();
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    QPointer<QAbstractButton> m_button;
};

} // namespace

void closeBoxClicks(QWidget* window, QAbstractButton* button) { window->installEventFilter(new CloseBoxClicker(window, button)); }

void withoutCloseBox(QWidget* window) {
    window->setWindowFlags((window->windowFlags() & Qt::WindowType_Mask) | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    window->setProperty(kNoCloseBox, true);
    window->installEventFilter(new CloseBoxKeeper(window));
}

bool hasNoCloseBox(const QWidget* window) { return window->property(kNoCloseBox).toBool(); }

} // namespace ui
