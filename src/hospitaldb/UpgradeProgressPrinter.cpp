/*
 * Passes an upgrade's lines on to a print callback and, once a whole beat has gone by without one,
 * prints a sign of life: the wait last told, else the current step and its seconds. Callers set
 * the step and the wait, a ticker thread or tick() reads them, and one mutex guards both, held
 * during the callback too.
 */
#include "UpgradeProgressPrinter.h"

#include <algorithm>

namespace hospitaldb {

UpgradeProgressPrinter::UpgradeProgressPrinter(std::chrono::milliseconds every, std::function<void(const QString&)> print,
                                               std::function<Clock::time_point()> now, bool ticking)
    : m_beat(std::max<std::chrono::milliseconds>(every, std::chrono::seconds(1))),
      m_print(std::move(print)),
      m_now(std::move(now)),
      m_stepBegun(m_now()),
      m_last(m_stepBegun) {
    // Without the thread, beats come only from calls to tick().
    if (ticking) m_ticker = std::thread([this] { run(); });
}

UpgradeProgressPrinter::~UpgradeProgressPrinter() {
    {
        // Set under the mutex, so the ticker cannot miss it between its check and its wait and
        // sleep out the beat.
        std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_changed.notify_all();
    if (m_ticker.joinable()) m_ticker.join();
}

void UpgradeProgressPrinter::line(const QString& text) {
    {
        std::lock_guard lock(m_mutex);
        // "Stays: 200" then "Stays: 400" is one step, "Stays", whose seconds run on.
        const QString step = text.section(QLatin1Char(':'), 0, 0);
        if (step != m_step) {
            m_step = step;
            m_stepBegun = m_now();
        }
        m_waiting.clear();
        print(text);
    }
    m_changed.notify_all();
}

void UpgradeProgressPrinter::waiting(const QString& text) {
    {
        std::lock_guard lock(m_mutex);
        const QString shown = text.simplified();
        // A repeated wait is left to the beat.
        if (shown == m_waiting) return;
        if (shown.isEmpty()) {   // the wait is over: the step goes on
            m_waiting.clear();
            return;
        }
        m_waiting = shown;
        print(shown);
    }
    m_changed.notify_all();
}

UpgradeProgressPrinter::Clock::time_point UpgradeProgressPrinter::due() const {
    std::lock_guard lock(m_mutex);
    return dueLocked();
}

void UpgradeProgressPrinter::tick() {
    std::lock_guard lock(m_mutex);
    tickLocked();
}

// Counted from the last line printed: a line printed between two beats puts
// the next one off, never the other way round.
UpgradeProgressPrinter::Clock::time_point UpgradeProgressPrinter::dueLocked() const { return m_last + m_beat; }

void UpgradeProgressPrinter::tickLocked() {
    using namespace std::chrono;
    const Clock::time_point now = m_now();
    if (now < dueLocked()) return;
    if (!m_waiting.isEmpty()) {
        print(m_waiting);
    } else if (!m_step.isEmpty()) {
        print(QStringLiteral("%1: still at work, %2 s in this step")
                  .arg(m_step)
                  .arg(duration_cast<seconds>(now - m_stepBegun).count()));
    } else {
        // Otherwise the due time would stay past and run() would spin.
        m_last = now;   // nothing begun yet, nothing to say
    }
}

void UpgradeProgressPrinter::print(const QString& text) {
    m_print(text);
    m_last = m_now();
}

void UpgradeProgressPrinter::run() {
    std::unique_lock lock(m_mutex);
    while (!m_done) {
        // An early wake is harmless: tickLocked() checks the time again.
        m_changed.wait_until(lock, dueLocked());
        if (!m_done) tickLocked();
    }
}

} // namespace hospitaldb
