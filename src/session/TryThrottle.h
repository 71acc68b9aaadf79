#pragma once
#include <QString>

#include <functional>

namespace db { class Connection; }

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
    void setFailures(int failures) { m_failures = failures; }
    int failures() const { return m_failures; }

    /// Replaces the waiter of every throttle (tests record instead of sleeping);
    /// returns the one it replaces. The default runs the event loop for the time.
    static Waiter setWaiter(Waiter waiter);

private:
    int m_failures = 0;
};

/// The supervisor password's count, shared by the rights editor's and the audit
/// trail's gates: a mirror of this workstation's count in the database, which
/// the gates read before each try (see SupervisorFailures).
TryThrottle& SupervisorPasswordTries();

/// The name the database keeps this workstation's count under: its host name.
QString WorkstationName();
/// This workstation's failed supervisor passwords in a row, as the database keeps
/// them, so that a new program start does not give five more free tries.
int SupervisorFailures(db::Connection& c);
/// Counts one more failure of this workstation in the caller's transaction;
/// gives the new count.
int RecordSupervisorFailure(db::Connection& c);
/// A right password starts this workstation's count again.
void ClearSupervisorFailures(db::Connection& c);

} // namespace session
