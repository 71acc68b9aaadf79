#include "platform/ui/WaitGate.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QTimer>
#include <QTimerEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <deque>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "platform/db/ServerWait.h"

// Qt's own road for a key typed into a window: its shortcuts are tried first (the
// road Qt's test library takes too).
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

namespace ui {

namespace {

struct HeldTimer {
    QPointer<QObject> receiver;
    int id;
    qint64 interval;   // < 0: not registered when met (its tick posted at an earlier wait's end)
    Qt::TimerType type;
};

// The interval a held timer keeps while the wait lasts: registered still, under its
// own id (so that its owner may stop it as ever, a QBasicTimer included), and never due.
constexpr int kHeldInterval = std::numeric_limits<int>::max();

// How long a wait must have held the program (its input unread) for a modal window
// shown after it to read what was typed meanwhile first: a key's time at a nurse's pace.
constexpr qint64 kTypedAheadMs = 100;

// Whether `id` is registered for `receiver` now, with `interval` (any, when < 0).
bool registered(QAbstractEventDispatcher* dispatcher, QObject* receiver, int id, qint64 interval) {
    if (!dispatcher || !receiver) return false;
    for (const auto& info : dispatcher->registeredTimers(receiver))
        if (info.timerId == id) return interval < 0 || info.interval == interval;
    return false;
}

struct HeldInput {
    QPointer<QObject> receiver;
    QPointer<QObject> window;   // the window it was made in
    std::unique_ptr<QEvent> event;
};

struct Gate {
    std::vector<HeldTimer> timers;
    std::vector<QPointer<QSocketNotifier>> notifiers;
    std::deque<HeldInput> input;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> calls;
    std::vector<QPointer<QObject>> drivers;
    QPointer<QObject> own;   // the replay's calls and timers
    int delivering = 0;      // held input being delivered now
    bool replayQueued = false;
    bool readingAhead = false;   // reading what was typed ahead, before a modal window shows
    bool inputUnread = false;    // a wait held the program since the event loop last ran
};

Gate& gate() {
    static Gate g;
    return g;
}

// Whether `receiver` is a window of widgets and `event` its close.
bool isWindowClose(const QObject* receiver, const QEvent* event) {
    return event->type() == QEvent::Close && receiver->isWidgetType() &&
           static_cast<const QWidget*>(receiver)->isWindow();
}

// What a person makes in a window: a key, a click, a wheel turned, and a close that the
// window system asks for (its close box, Alt+F4). A window's own close (its accept, its
// close()) is the program's, never held: held behind a key still held for the window, a
// dialog accepted after a wait would not hide, and the loop of its exec() would run on
// under it. Which close is whose is decided by what the program itself runs, not by how
// the event came: inside a wait nothing of the windows runs (their timers, input and
// queued calls wait for its end), so a close that reaches a window then is the window
// system's, whether an X window manager's (a spontaneous close) or a Wayland compositor's
// (Qt's Wayland plugin closes the window's QWindow, which reaches the widget as the
// program's own close would); see heldByWait. Outside a wait, only a close the X server
// hands over (spontaneous) waits behind what is still held for its window.
bool isInput(const QObject* receiver, const QEvent* event) {
    switch (event->type()) {
    case QEvent::Close: return event->spontaneous() && isWindowClose(receiver, event);
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: return true;
    default: return false;
    }
}

QWidget* widgetOf(const QWindow* window) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == window) return w;
    return nullptr;
}

// The window an event for `receiver` was made in: a window of widgets, or a bare one.
QObject* windowOf(QObject* receiver) {
    if (receiver->isWidgetType()) return static_cast<QWidget*>(receiver)->window();
    if (auto* window = qobject_cast<QWindow*>(receiver)) {
        while (window->parent()) window = window->parent();
        if (QWidget* w = widgetOf(window)) return w;
        return window;
    }
    return nullptr;
}

bool exempt(const QObject* receiver) {
    const Gate& g = gate();
    for (const QObject* o = receiver; o; o = o->parent()) {
        if (o == g.own) return true;
        for (const auto& d : g.drivers)
            if (d && o == d) return true;
    }
    const db::WaitWindow* wait = db::WaitWindow::inSight();
    if (!wait) return false;
    if (wait->owns(receiver)) return true;
    if (const auto* window = qobject_cast<const QWindow*>(receiver)) {
        const QWidget* widget = widgetOf(window);
        return widget && wait->owns(widget);
    }
    return false;
}

bool heldFor(const QObject* window) {
    return std::any_of(gate().input.begin(), gate().input.end(),
                       [window](const HeldInput& h) { return h.window && h.window == window; });
}

// Whether a modal window now stands between the user and `window`.
bool blocked(const QObject* window) {
    const QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !window || !window->isWidgetType()) return false;
    for (const QWidget* w = static_cast<const QWidget*>(window); w; w = w->parentWidget())
        if (w == modal) return false;
    return true;
}

void hold(QObject* receiver, QEvent* event) {
    gate().input.push_back({receiver, windowOf(receiver), std::unique_ptr<QEvent>(event->clone())});
    // A close the window system asked for, not taken yet: the window stays until its turn.
    if (event->type() == QEvent::Close) event->ignore();
}

void holdTimer(QObject* receiver, const QTimerEvent* tick) {
    Gate& g = gate();
    const int id = tick->timerId();
    for (const HeldTimer& t : g.timers)
        if (t.receiver == receiver && t.id == id) return;
    // Every timer of the windows is off until the wait's end, whatever keeps it (a
    // QTimer, an object's own, a QBasicTimer: a view's pending layout), and the tick
    // that fell due comes then, once: a timer due again and again (a 0 ms one) is not
    // met again and again, and the wait does not spin.
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher)
        for (const auto& info : dispatcher->registeredTimers(receiver))
            if (info.timerId == id) {
                dispatcher->unregisterTimer(id);
                // Precise: a coarse timer this long would be kept in seconds, and not be known again.
                dispatcher->registerTimer(id, kHeldInterval, Qt::PreciseTimer, receiver);
                g.timers.push_back({receiver, id, info.interval, info.timerType});
                return;
            }
    g.timers.push_back({receiver, id, -1, Qt::CoarseTimer});
}

void deliver(HeldInput& h) {
    Gate& g = gate();
    ++g.delivering;
    const auto done = qScopeGuard([&g] { --g.delivering; });
    if (h.event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(h.event.get());
        if (qt_sendShortcutOverrideEvent(h.receiver, key->timestamp(), key->key(), key->modifiers(), key->text(),
                                         key->isAutoRepeat(), ushort(key->count())))
            return;
    }
    if (!h.receiver) return;
    // The close asked for, made now: the window's own close handler decides, as it would have then.
    if (h.event->type() == QEvent::Close) {
        static_cast<QWidget*>(h.receiver.data())->close();
        return;
    }
    QCoreApplication::sendEvent(h.receiver, h.event.get());
}

void queueReplay();

// The input held for the windows, in the order made: each reaches its window once
// no modal window blocks it (a message box the save showed is answered first).
void replay() {
    Gate& g = gate();
    g.replayQueued = false;
    if (db::WaitWindow::inSight()) return;   // told again at that wait's end
    std::vector<const QObject*> waiting;
    for (auto it = g.input.begin(); it != g.input.end();) {
        // A window gone, or closed since (a dialog accepted after its wait), takes nothing
        // more: a key left over would press a button of a window no longer shown.
        if (!it->receiver || !it->window ||
            (it->window->isWidgetType() && static_cast<const QWidget*>(it->window.data())->isHidden())) {
            it = g.input.erase(it);
            continue;
        }
        const QObject* window = it->window;
        if (std::find(waiting.begin(), waiting.end(), window) != waiting.end() || blocked(window)) {
            waiting.push_back(window);
            ++it;
            continue;
        }
        HeldInput h = std::move(*it);
        g.input.erase(it);
        deliver(h);
        // What it ran may have opened a window or a wait, and changed what is held.
        if (db::WaitWindow::inSight()) return;
        waiting.clear();
        it = g.input.begin();
    }
    if (!g.input.empty() && g.own) QTimer::singleShot(50, g.own, [] { queueReplay(); });
}

void queueReplay() {
    Gate& g = gate();
    if (g.replayQueued || !g.own) return;
    g.replayQueued = true;
    QMetaObject::invokeMethod(g.own, [] { replay(); }, Qt::QueuedConnection);
}

// The wait is over: what it held back goes on, from the event loop.
void waitEnded() {
    Gate& g = gate();
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    for (HeldTimer& t : std::exchange(g.timers, {})) {
        // Only a timer still held as it was (its owner did not stop it meanwhile).
        if (!registered(dispatcher, t.receiver, t.id, t.interval >= 0 ? kHeldInterval : -1)) continue;
        if (t.interval >= 0) {
            dispatcher->unregisterTimer(t.id);
            dispatcher->registerTimer(t.id, t.interval, t.type, t.receiver);
        }
        // Its tick that fell due during the wait, once.
        QCoreApplication::postEvent(t.receiver, new QTimerEvent(t.id));
    }
    for (auto& n : std::exchange(g.notifiers, {}))
        if (n) n->setEnabled(true);
    for (auto& [context, call] : std::exchange(g.calls, {}))
        if (context) runAfterWaits(context, std::move(call));
    if (!g.input.empty()) queueReplay();
}

} // namespace

bool heldByWait(QObject* receiver, QEvent* event) {
    Gate& g = gate();
    if (!receiver || !event) return false;
    const QEvent::Type type = event->type();
    if (!db::WaitWindow::inSight()) {
        // After a wait, a window's new input comes behind what it still has held;
        // what was typed ahead is kept for the window it was typed in.
        if ((g.input.empty() && !g.readingAhead) || g.delivering > 0 ||
            (!isInput(receiver, event) && type != QEvent::ShortcutOverride))
            return false;
        const QObject* window = windowOf(receiver);
        if (!window || (!g.readingAhead && !heldFor(window)) || exempt(receiver)) return false;
        if (type == QEvent::ShortcutOverride) {
            event->accept();   // no shortcut now: the key comes as a key, and waits its turn
            return true;
        }
        hold(receiver, event);
        return true;
    }
    if (exempt(receiver)) return false;
    switch (type) {
    case QEvent::Timer:
        holdTimer(receiver, static_cast<QTimerEvent*>(event));
        return true;
    case QEvent::SockAct:
    case QEvent::SockClose:
        if (auto* notifier = qobject_cast<QSocketNotifier*>(receiver)) {
            notifier->setEnabled(false);
            g.notifiers.emplace_back(notifier);
            return true;
        }
        return false;
    case QEvent::ShortcutOverride:
        // A shortcut of a window (Alt+S for its Save) is not run inside the wait:
        // the key comes as a key to its window, and is held there below.
        event->accept();
        return true;
    default:
        break;
    }
    if (!(isInput(receiver, event) || isWindowClose(receiver, event)) || !windowOf(receiver)) return false;
    hold(receiver, event);
    return true;
}

void runAfterWaits(QObject* context, std::function<void()> call) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [guard = QPointer<QObject>(context), call = std::move(call)]() mutable {
            if (!guard) return;
            if (db::WaitWindow::inSight()) {
                gate().calls.emplace_back(guard, std::move(call));
                return;
            }
            call();
        },
        Qt::QueuedConnection);
}

void runDuringWaits(QObject* driver) {
    auto& drivers = gate().drivers;
    drivers.erase(std::remove_if(drivers.begin(), drivers.end(), [](const QPointer<QObject>& d) { return !d; }),
                  drivers.end());
    drivers.emplace_back(driver);
}

int heldInput() { return int(gate().input.size()); }

void readTypedAheadBefore(QObject* receiver, const QEvent* event) {
    Gate& g = gate();
    if (!g.inputUnread || event->type() != QEvent::Show || !receiver->isWidgetType()) return;
    const auto* widget = static_cast<const QWidget*>(receiver);
    if (!widget->isWindow() || !widget->isModal() || g.readingAhead || db::WaitWindow::inSight()) return;
    g.inputUnread = false;
    // Only a window system with a keyboard of its own queues what is typed.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return;
    g.readingAhead = true;
    {
        const auto done = qScopeGuard([&g] { g.readingAhead = false; });
        QGuiApplication::sync();   // the window system's queue up to now read, its input held
    }
    if (!g.input.empty()) queueReplay();
}

namespace detail {
void installWaitGate() {
    Gate& g = gate();
    if (!g.own) g.own = new QObject(QCoreApplication::instance());
    db::setWaitEnded([] { waitEnded(); });
    db::setWaitOver([](qint64 ms) {
        if (ms >= kTypedAheadMs) gate().inputUnread = true;
    });
    // Once the event loop runs again, what was typed is read as it comes.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, g.own, [] {
            if (!db::WaitWindow::inSight()) gate().inputUnread = false;
        });
}
} // namespace detail

} // namespace ui
