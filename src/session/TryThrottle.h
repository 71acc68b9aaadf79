#pragma once
#include <functional>

namespace session {

/// Failed tries at one secret in a row, for every gate that asks for it during
/// the program's run: after five failures each further try first waits, 2, 4, 6 …
/// seconds (at most 30), so that a guesser gets few tries a minute. A right
/// answer starts the count again.
class TryThrottle {
public:
    /// What waits the seconds before a try; the gates' controls are disabled meanwhile.
    using Waiter = std::function<void(int seconds)>;

    /// The wait before the next try: 0 until five tries have failed in a row.
    int delaySeconds() const;
    /// Waits delaySeconds() through the waiter (nothing when it is 0).
    void waitBeforeTry() const;
    void failed() { ++m_failures; }
    void passed() { m_failures = 0; }
    int failures() const { return m_failures; }

    /// Replaces the waiter of every throttle (tests record instead of sleeping);
    /// returns the one it replaces. The default runs the event loop for the time.
    static Waiter setWaiter(Waiter waiter);

private:
    int m_failures = 0;
};

/// The supervisor password's count, shared by the rights editor's and the audit
/// trail's gates. A new session (reset) starts it again.
TryThrottle& SupervisorPasswordTries();

} // namespace session
