#include "platform/ui/KeysAhead.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibrary>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <utility>

namespace ui {

namespace {

// The display's key event as the X protocol lays it out (32 bytes).
struct XKeyEvent {
    std::uint8_t responseType, detail;
    std::uint16_t sequence;
    std::uint32_t time, root, event, child;
    std::int16_t rootX, rootY, eventX, eventY;
    std::uint16_t state;
    std::uint8_t sameScreen, pad;
};
static_assert(sizeof(XKeyEvent) == 32);

constexpr std::uint8_t kKeyPress = 2, kKeyRelease = 3, kSentByClient = 0x80;
constexpr std::uint32_t kKeyMasks = 1 | 2;   // the key press and key release event masks

struct Cookie {
    unsigned int sequence;
};
using SendEvent = Cookie (*)(xcb_connection_t*, std::uint8_t, std::uint32_t, std::uint32_t, const char*);
using Flush = int (*)(xcb_connection_t*);

// The display sends a key to the window it gives the keyboard to; a modal window
// just shown has it only once the window manager has moved it there, and Qt drops
// the keys that reach the window under it meanwhile (it is blocked). Those keys
// are held and sent on to the modal window, in the order typed, once it has the
// keyboard: a nurse's keys typed ahead reach the window her key or click opened.
class KeysToTheModalWindow : public QAbstractNativeEventFilter {
public:
    KeysToTheModalWindow(xcb_connection_t* connection, SendEvent send, Flush flush)
        : m_connection(connection), m_send(send), m_flush(flush) {
        QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, &m_context, [this] { sendHeld(); });
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        auto* e = static_cast<XKeyEvent*>(message);
        const std::uint8_t kind = e->responseType & ~kSentByClient;
        if (kind != kKeyPress && kind != kKeyRelease) return false;
        if (e->responseType & kSentByClient) {   // one of ours, back: Qt takes it
            if (m_inFlight > 0) --m_inFlight;
            return false;
        }
        QWindow* modal = QGuiApplication::modalWindow();
        const bool blocked = modal && modal->isVisible() && !holdsKeyboard(modal);
        // Behind held keys, a key waits its turn, so that none overtakes another.
        if (!blocked && m_held.empty() && m_inFlight == 0) return false;
        if (!modal) {
            m_held.clear();
            m_inFlight = 0;
            return false;
        }
        m_held.push_back(*e);
        m_modal = modal;
        if (blocked) {
            modal->requestActivate();
            // A window manager that never gives it the keyboard: the keys are let go.
            QTimer::singleShot(1000, &m_context, [this] { dropHeldIfStillBlocked(); });
        } else {
            sendHeld();
        }
        return true;
    }

private:
    static bool holdsKeyboard(const QWindow* modal) {
        for (const QWindow* w = QGuiApplication::focusWindow(); w; w = w->transientParent())
            if (w == modal) return true;
        return false;
    }

    void sendHeld() {
        if (m_held.empty() || !m_modal || !holdsKeyboard(m_modal)) return;
        const std::uint32_t to = std::uint32_t(m_modal->winId());
        while (!m_held.empty()) {
            XKeyEvent e = m_held.front();
            m_held.pop_front();
            e.event = to;
            e.child = 0;
            char bytes[32];
            std::memcpy(bytes, &e, sizeof bytes);
            m_send(m_connection, 0, to, kKeyMasks, bytes);
            ++m_inFlight;
        }
        m_flush(m_connection);
    }

    void dropHeldIfStillBlocked() {
        if (m_modal && holdsKeyboard(m_modal)) return;
        m_held.clear();
    }

    xcb_connection_t* m_connection;
    SendEvent m_send;
    Flush m_flush;
    std::deque<XKeyEvent> m_held;
    QPointer<QWindow> m_modal;
    int m_inFlight = 0;
    QObject m_context;   // what the filter's connections and timers answer to: gone with it
};

} // namespace

void keepKeysTypedAhead() {
    static bool installed = false;
    if (installed || QGuiApplication::platformName() != QLatin1String("xcb")) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    QLibrary xcb(QStringLiteral("xcb"), 1);
    auto send = reinterpret_cast<SendEvent>(xcb.resolve("xcb_send_event"));
    auto flush = reinterpret_cast<Flush>(xcb.resolve("xcb_flush"));
    if (!connection || !send || !flush) return;
    installed = true;
    static KeysToTheModalWindow* keys = nullptr;
    keys = new KeysToTheModalWindow(connection, send, flush);
    QCoreApplication::instance()->installNativeEventFilter(keys);
    // Taken down while the event loop that feeds it is still there, or with the
    // application where its loop never ran (a program that ends without exec()).
    const auto takeDown = [] {
        if (!keys) return;
        QCoreApplication::instance()->removeNativeEventFilter(keys);
        delete std::exchange(keys, nullptr);
    };
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, takeDown, Qt::SingleShotConnection);
    qAddPostRoutine(takeDown);
}

} // namespace ui
