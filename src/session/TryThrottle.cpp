#include "TryThrottle.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace session {

namespace {

constexpr int kFreeTries = 5;
constexpr int kStepSeconds = 2;
constexpr int kLongestWait = 30;

void waitInEventLoop(int seconds) {
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

TryThrottle::Waiter& waiter() {
    static TryThrottle::Waiter w = waitInEventLoop;
    return w;
}

} // namespace

int TryThrottle::delaySeconds() const {
    if (m_failures < kFreeTries) return 0;
    return std::min(kStepSeconds * (m_failures - kFreeTries + 1), kLongestWait);
}

void TryThrottle::waitBeforeTry() const {
    const int seconds = delaySeconds();
    if (seconds > 0) waiter()(seconds);
}

TryThrottle::Waiter TryThrottle::setWaiter(Waiter w) {
    Waiter previous = std::move(waiter());
    waiter() = w ? std::move(w) : Waiter(waitInEventLoop);
    return previous;
}

TryThrottle& SupervisorPasswordTries() {
    static TryThrottle tries;
    return tries;
}

} // namespace session
