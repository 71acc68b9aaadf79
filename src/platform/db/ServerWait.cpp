#include "ServerWait.h"

#include "Error.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <poll.h>

#include <utility>

namespace db {

namespace {

// One slice of a wait lasts this long at most: the connection then reads what its
// client library may already hold (an encrypted record read in part) and looks at
// its own time limits.
constexpr int kSliceMs = 100;

WaitWindows& waitWindows() {
    static WaitWindows windows;
    return windows;
}

WaitEnded& waitEnded() {
    static WaitEnded told;
    return told;
}

// Waits in sight running the program's events now. Only the main thread shows waits.
int g_eventsRunning = 0;
const WaitWindow* g_inSight = nullptr;

bool onMainThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void pollSocket(int socket, bool write, int ms) {
    pollfd p{socket, short(POLLIN | (write ? POLLOUT : 0)), 0};
    ::poll(&p, socket >= 0 ? 1 : 0, ms);
}

} // namespace

WaitWindow::WaitWindow() = default;

WaitWindow::~WaitWindow() {
    // Its notifiers go first: what was held back may start waits of its own.
    m_readable.reset();
    m_writable.reset();
    if (waitEnded()) waitEnded()();
}

void WaitWindow::own(const QObject* object) {
    if (object) m_owned.push_back(object);
}

bool WaitWindow::owns(const QObject* object) const {
    for (const QObject* o = object; o; o = o->parent()) {
        if (o == m_readable.get() || o == m_writable.get() || o == m_slice) return true;
        for (const QObject* mine : m_owned)
            if (o == mine) return true;
    }
    return false;
}

const WaitWindow* WaitWindow::inSight() { return onMainThread() ? g_inSight : nullptr; }

void WaitWindow::watch(int socket) {
    if (socket == m_socket) return;
    m_readable.reset();
    m_writable.reset();
    m_socket = socket;
    if (socket < 0) return;
    // A notifier for reading also fires on an error or a hang-up: a link that its
    // keepalives found dead ends the wait as an answer would.
    m_readable = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read);
    m_writable = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Write);
    for (QSocketNotifier* n : {m_readable.get(), m_writable.get()}) {
        n->setEnabled(false);
        QObject::connect(n, &QSocketNotifier::activated, n, [this] {
            if (m_loop) m_loop->quit();
        });
    }
}

Waited WaitWindow::runEvents(int socket, bool write, int ms) {
    auto told = [this] {
        if (m_answer == Waited::On || m_told) return false;
        m_told = true;
        return true;
    };
    if (told()) return m_answer;
    watch(socket);
    if (m_readable) m_readable->setEnabled(true);
    if (m_writable) m_writable->setEnabled(write);
    QEventLoop loop;
    QTimer slice;
    slice.setSingleShot(true);
    QObject::connect(&slice, &QTimer::timeout, &loop, &QEventLoop::quit);
    slice.start(ms);
    m_loop = &loop;
    m_slice = &slice;
    const WaitWindow* outer = std::exchange(g_inSight, this);
    ++g_eventsRunning;
    const int ran = loop.exec();
    --g_eventsRunning;
    g_inSight = outer;
    m_slice = nullptr;
    m_loop = nullptr;
    if (m_readable) m_readable->setEnabled(false);
    if (m_writable) m_writable->setEnabled(false);
    // A program that is ending runs no loop any more: the slice is waited without one.
    if (ran < 0) pollSocket(socket, write, ms);
    return told() ? m_answer : Waited::On;
}

void WaitWindow::giveUp(Waited how) {
    if (how == Waited::On || m_answer == Waited::Leave || m_answer == how) return;
    m_answer = how;
    m_told = false;
    if (m_loop) m_loop->quit();
}

WaitEnded setWaitEnded(WaitEnded told) { return std::exchange(waitEnded(), std::move(told)); }

namespace {
WaitOver& waitOver() {
    static WaitOver told;
    return told;
}
} // namespace

WaitOver setWaitOver(WaitOver told) { return std::exchange(waitOver(), std::move(told)); }

WaitWindows setWaitWindows(WaitWindows windows) {
    WaitWindows before = std::move(waitWindows());
    waitWindows() = std::move(windows);
    return before;
}

bool waitInSight() { return g_eventsRunning > 0 && onMainThread(); }

void refuseWhileWaiting() {
    if (waitInSight()) throw Error(stillWaitingMessage());
}

ServerWait::ServerWait(Awaiting what) : m_what(what) { m_since.start(); }

ServerWait::~ServerWait() {
    if (waitOver() && onMainThread()) waitOver()(m_since.elapsed());
}

Waited ServerWait::wait(int socket, bool write) {
    if (!m_window && !m_unseen) {
        const qint64 left = kWaitShownAfterMs - m_since.elapsed();
        if (left > 0) {
            pollSocket(socket, write, int(qMin<qint64>(left, kSliceMs)));
            return Waited::On;
        }
        if (waitWindows() && onMainThread()) m_window = waitWindows()(m_what, m_since);
        m_unseen = !m_window;
    }
    if (!m_window) {
        pollSocket(socket, write, kSliceMs);
        return Waited::On;
    }
    return m_window->runEvents(socket, write, kSliceMs);
}

void ServerWait::stopping() {
    if (m_window) m_window->stopping();
}

} // namespace db
