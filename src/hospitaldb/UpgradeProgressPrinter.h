#pragma once
#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace hospitaldb {

/// An upgrade's progress as the admin tool prints it: each line the upgrade
/// reports, another workstation's upgrade awaited (told again when it has gone
/// further) and, whenever `every` has passed since the last line printed, a
/// line that says the step, or the wait, goes on: so a line comes at least every
/// `every` (every second at 0), counted from the last, however long one
/// statement runs or waits on another session's lock.
class UpgradeProgressPrinter {
public:
    using Clock = std::chrono::steady_clock;

    /// With `ticking`, a thread of its own prints the lines that fall due; without
    /// it, whoever drives the printer calls tick() (at due()).
    UpgradeProgressPrinter(std::chrono::milliseconds every, std::function<void(const QString&)> print,
                           std::function<Clock::time_point()> now = &Clock::now, bool ticking = true);
    ~UpgradeProgressPrinter();
    UpgradeProgressPrinter(const UpgradeProgressPrinter&) = delete;
    UpgradeProgressPrinter& operator=(const UpgradeProgressPrinter&) = delete;

    /// A line of the upgrade ("Step 44 of 48: ..."), printed at once.
    void line(const QString& text);
    /// What the upgrade waits for (another workstation's upgrade, as far as that one
    /// has made known; the schema's lock and who holds it): printed when it differs
    /// from what was printed last, then repeated when due. Any thread may call it.
    void waiting(const QString& text);

    /// When the next line falls due, if nothing is printed before.
    Clock::time_point due() const;
    /// Prints the line that says the work goes on, when one is due.
    void tick();

private:
    Clock::time_point dueLocked() const;
    void tickLocked();
    void print(const QString& text);
    void run();

    const std::chrono::milliseconds m_beat;
    const std::function<void(const QString&)> m_print;
    const std::function<Clock::time_point()> m_now;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_done = false;
    QString m_step, m_waiting;
    Clock::time_point m_stepBegun, m_last;
    std::thread m_ticker;   // (last: it starts once the rest is ready)
};

} // namespace hospitaldb
