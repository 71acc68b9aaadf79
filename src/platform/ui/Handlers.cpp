#include "platform/ui/Handlers.h"

#include <QByteArray>
#include <QEvent>
#include <QPointer>
#include <QVariant>

#include "platform/ui/MsgBox.h"

namespace ui {

namespace {
// Handlers running in the event being delivered now (the GUI thread's only).
int handlersRunning = 0;
bool scoped = false;
} // namespace

namespace detail {
HandlerScope::HandlerScope() { ++handlersRunning; }
HandlerScope::~HandlerScope() { --handlersRunning; }

EventScope::EventScope() : m_outer(handlersRunning) { handlersRunning = 0; }
EventScope::~EventScope() { handlersRunning = m_outer; }

void eventsScoped(bool on) { scoped = on; }
} // namespace detail

bool runHandler(const std::function<void()>& handler) {
    // Without an application that scopes each event, the handler outside may lie
    // beyond an event's delivery: every handler then stops its own failures.
    if (scoped && handlersRunning > 0) {
        const detail::HandlerScope inside;
        handler();
        return true;
    }
    bool ran = false;
    runShowingErrors([&] {
        handler();
        ran = true;
    });
    return ran;
}

void runOnItsOwn(QObject* window, const char* work, const std::function<void()>& handler) {
    const QByteArray toldOf = QByteArrayLiteral("refusalTold:") + work;
    const QPointer<QObject> guard(window);
    bool failed = false;
    runHandler([&] {
        try {
            handler();
        } catch (...) {
            failed = true;
            const bool told = guard && guard->property(toldOf.constData()).toBool();
            if (guard) guard->setProperty(toldOf.constData(), true);
            if (!told) throw;
        }
    });
    if (!failed && guard) guard->setProperty(toldOf.constData(), false);
}

bool runFilter(const QEvent* event, const std::function<bool()>& filter) {
    bool taken = false;
    if (runHandler([&] { taken = filter(); })) return taken;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: return true;
    default: return false;
    }
}

} // namespace ui
