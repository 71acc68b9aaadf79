/*
 * Slows repeated wrong passwords by a wait that grows with the failures in a row. TryThrottle
 * turns its count into seconds and hands them to a replaceable waiter. The functions at the end
 * keep a count for each workstation in the database, and the caller copies it into the throttle
 * with setFailures.
 */
#include "TryThrottle.h"

#include <QEventLoop>
#include <QSysInfo>
#include <QTimer>

#include <algorithm>

#include "platform/db/Connection.h"

namespace session {

namespace {

constexpr int kFreeTries = 5;
constexpr int kStepSeconds = 2;
constexpr int kLongestWait = 30;

constexpr auto kFailures = "select Failures from Password..tbSupervisorPasswordTries where Workstation = ?";
constexpr auto kFailuresRow =
    "insert into Password..tbSupervisorPasswordTries (Workstation, Failures) values (?, 0) "
    "on conflict (Workstation) do nothing";
constexpr auto kAddFailure =
    "update Password..tbSupervisorPasswordTries set Failures = Failures + 1, LastFailure = ? where Workstation = ?";
constexpr auto kClearFailures = "update Password..tbSupervisorPasswordTries set Failures = 0 where Workstation = ?";

void waitInEventLoop(int seconds) {
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    // Timers and repaints go on during the wait, while clicks and keys are held back.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

TryThrottle::Waiter& waiter() {
    static TryThrottle::Waiter w = waitInEventLoop;
    return w;
}

} // namespace

int TryThrottle::delaySeconds() const {
    if (m_failures < kFreeTries) return 0;
    // Five failures give 2 * (5 - 5 + 1) = 2 seconds, seven give 6, and from nineteen on the wait
    // stays at 30.
    return std::min(kStepSeconds * (m_failures - kFreeTries + 1), kLongestWait);
}

void TryThrottle::waitBeforeTry() const {
    const int seconds = delaySeconds();
    if (seconds > 0) waiter()(seconds);
}

TryThrottle::Waiter TryThrottle::setWaiter(Waiter w) {
    Waiter previous = std::move(waiter());
    // An empty waiter restores the default, since calling an empty std::function would throw.
    waiter() = w ? std::move(w) : Waiter(waitInEventLoop);
    return previous;
}

TryThrottle& SupervisorPasswordTries() {
    static TryThrottle tries;
    return tries;
}

QString WorkstationName() {
    const QString host = QSysInfo::machineHostName().trimmed();
    return host.isEmpty() ? QStringLiteral("(unnamed)") : host.left(100);
}

int SupervisorFailures(db::Connection& c) { return c.scalar(kFailures, {WorkstationName()}).toInt(); }

int RecordSupervisorFailure(db::Connection& c) {
    // Makes sure the row exists, starting at 0, because the update that follows would otherwise
    // change nothing; a first failure thus ends at 1.
    c.exec(kFailuresRow, {WorkstationName()});
    c.exec(kAddFailure, {c.now(), WorkstationName()});
    return SupervisorFailures(c);
}

void ClearSupervisorFailures(db::Connection& c) { c.exec(kClearFailures, {WorkstationName()}); }

} // namespace session
