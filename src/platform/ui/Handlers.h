#pragma once
#include <concepts>
#include <functional>
#include <type_traits>
#include <utility>

class QEvent;
class QObject;

namespace ui {

/// Runs a handler that the event loop called (a click, a key, a timer, a window's
/// activation or closing): a database or other failure is shown in words, as
/// runShowingErrors shows it, and goes no further, so the window stays usable with
/// what was typed and no exception ever reaches Qt. Inside another handler of the
/// same event (a signal raised by that handler's own code, a control's handler it
/// called), the failure goes on to that handler instead: its own catch and message
/// come first, as they did before the signal was guarded. False when the handler
/// failed (its failure shown).
bool runHandler(const std::function<void()>& handler);

/// Work a window does on its own, unasked (on its activation: the rights it shows; on a
/// timer: a list kept fresh), run as runHandler runs it; but a failure is told once, and
/// met again quietly until the work next succeeds: the message's closing activates the
/// window again, a timer ticks again, and a server that stays away would be told of for
/// ever, message over message. `work` names the work among the window's others.
void runOnItsOwn(QObject* window, const char* work, const std::function<void()>& handler);

/// An event filter's work (or an event handler's) that reaches the window's handlers,
/// run as runHandler runs it: true when the event is taken. After a failure (shown) a
/// key or a click is taken, so that nothing more happens with it; any other event goes on.
bool runFilter(const QEvent* event, const std::function<bool()>& filter);

/// A slot that runs `handler` as runHandler does, with the signal's arguments (those
/// the handler takes: a handler of none connects to clicked(bool) too). For connections,
/// timers and queued calls: `connect(cmdSave, &QPushButton::clicked, this, ui::guarded([this] { cmdSave_Click(); }));`
template <class F>
class Guarded {
public:
    explicit Guarded(F handler) : m_handler(std::move(handler)) {}

    template <class... A>
        requires std::invocable<F&, A...>
    void operator()(A&&... args) {
        runHandler([&] { std::invoke(m_handler, std::forward<A>(args)...); });
    }

private:
    F m_handler;
};

template <class F>
Guarded<std::decay_t<F>> guarded(F&& handler) {
    return Guarded<std::decay_t<F>>(std::forward<F>(handler));
}

/// A member of `object` as a guarded slot: `ui::guarded(this, &frmReturn::cmdClose_Click)`.
template <class O, class T, class R, class... A>
    requires std::derived_from<O, T>
auto guarded(O* object, R (T::*member)(A...)) {
    return guarded([object, member](A... args) { (object->*member)(std::forward<A>(args)...); });
}

namespace detail {
/// While it lives, a handler runs: runHandler calls inside it hand their failures on to it.
class HandlerScope {
public:
    HandlerScope();
    ~HandlerScope();
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;
};

/// While it lives, an event is being delivered: the handlers it runs start afresh, since
/// nothing may pass out of the delivery (ui::Application makes one per event).
class EventScope {
public:
    EventScope();
    ~EventScope();
    EventScope(const EventScope&) = delete;
    EventScope& operator=(const EventScope&) = delete;

private:
    int m_outer;
};

/// Set by ui::Application: every event's delivery makes an EventScope, so a handler
/// inside another may trust that the other is of the same event.
void eventsScoped(bool on);
} // namespace detail

} // namespace ui
