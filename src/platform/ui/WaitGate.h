#pragma once
#include <functional>

class QEvent;
class QObject;

namespace ui {

/// While a wait for the database server runs the program's events (its window in
/// sight), only the wait's own objects take them (see db::WaitWindow::owns): every
/// window repaints, and nothing of the windows runs. Their timers, the socket
/// notifiers of the program (the desktop session's end among them) and the calls
/// queued through runAfterWaits come after the wait; keys and clicks made in a
/// window (before the wait window showed or after) are kept for that window and
/// reach it after the wait, in the order made, once no modal window blocks it.
/// ui::Application asks it about every event; true when the event is held.
bool heldByWait(QObject* receiver, QEvent* event);

/// Runs `call` from the event loop, after the event under way, and never inside a
/// wait for the server: one queued while a wait runs the events runs after it.
void runAfterWaits(QObject* context, std::function<void()> call);

/// `driver` (a test's hand on the windows, answering the wait window) runs while a
/// wait runs the events, as the wait's own objects do.
void runDuringWaits(QObject* driver);

/// Keys and clicks kept for the windows until a wait's end, not delivered yet.
int heldInput();

namespace detail {
/// Set up once by ui::Application: the held events go on at each wait's end.
void installWaitGate();
} // namespace detail

} // namespace ui
