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

/// A modal window about to show (`event` its Show) after a wait for the server held
/// the program before its window showed, the event loop not run since: the keys and
/// clicks typed meanwhile are still in the window system's queue, which would hand
/// them to the new window, the one with the keyboard once it shows (an Escape typed
/// into the Post Charge window during its save would close the slip's viewer). They
/// are read first and kept for the window they were typed in, as the keys typed under
/// a wait's window are, and reach it once no modal window blocks it. (Keys typed after
/// an action that opens a window, with no wait between, still go to that window.)
/// ui::Application calls it for every event.
void readTypedAheadBefore(QObject* receiver, const QEvent* event);

namespace detail {
/// Set up once by ui::Application: the held events go on at each wait's end.
void installWaitGate();
} // namespace detail

} // namespace ui
