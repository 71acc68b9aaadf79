#include "hospitaldb/UpgradeProgressPrinter.h"

#include <QStringList>

#include <functional>

#include <gtest/gtest.h>

using hospitaldb::UpgradeProgressPrinter;
using namespace std::chrono_literals;

namespace {

// The printer on a clock of the test's own, driven as its ticker would be:
// up to each event of the upgrade, every line that falls due is printed at
// the instant it falls due. Each line printed is kept with its instant, in
// tenths of a second since the upgrade began.
struct Driven {
    UpgradeProgressPrinter::Clock::time_point now{};
    const UpgradeProgressPrinter::Clock::time_point start = now;
    QStringList printed;
    UpgradeProgressPrinter printer;

    explicit Driven(std::chrono::milliseconds every)
        : printer(
              every,
              [this](const QString& line) {
                  printed << QStringLiteral("%1 %2").arg(tenths()).arg(line);
              },
              [this] { return now; }, false) {}

    qint64 tenths() const { return std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count() / 100; }

    // Runs the clock to `at` (since the start), printing what falls due on the way.
    void runTo(std::chrono::milliseconds at) {
        while (printer.due() <= start + at) {
            now = printer.due();
            printer.tick();
        }
        now = start + at;
    }
};

struct Event {
    std::chrono::milliseconds at;
    enum { Line, Waiting } kind;
    const char* text;
};

} // namespace

// However the upgrade's own lines fall between the beats, the printer is never
// silent for longer than its interval, counted from the last line: a step whose
// statement waits on another session's lock, and an upgrade that waits for
// another workstation's, each get a line as soon as the interval has passed.
TEST(UpgradeProgressPrinter, ALineComesAtLeastEveryIntervalCountedFromTheLast) {
    const struct {
        const char* what;
        std::chrono::milliseconds every;
        QList<Event> events;
        std::chrono::milliseconds until;
        QStringList printed;
    } kCases[] = {
        {"a step whose statement waits on a lock after a count between the beats",
         3s,
         {{0ms, Event::Line, "Step 44 of 48: 044_issue_credits.sql"},
          {700ms, Event::Line, "Step 44 of 48: 1200 of 5000 rows placed"}},
         10s,
         {"0 Step 44 of 48: 044_issue_credits.sql", "7 Step 44 of 48: 1200 of 5000 rows placed",
          "37 Step 44 of 48: still at work, 3 s in this step", "67 Step 44 of 48: still at work, 6 s in this step",
          "97 Step 44 of 48: still at work, 9 s in this step"}},
        {"steps begun between the beats",
         3s,
         {{0ms, Event::Line, "Step 45 of 48: 045_stay_admission.sql"},
          {2500ms, Event::Line, "Step 46 of 48: 046_rows_by_slip.sql"},
          {4s, Event::Line, "Step 47 of 48: 047_upgrade_notes.sql"}},
         8s,
         {"0 Step 45 of 48: 045_stay_admission.sql", "25 Step 46 of 48: 046_rows_by_slip.sql",
          "40 Step 47 of 48: 047_upgrade_notes.sql", "70 Step 47 of 48: still at work, 3 s in this step"}},
        {"another workstation's upgrade awaited, asked after every quarter second",
         3s,
         {{0ms, Event::Waiting, "Steps done: 44 of 48."},
          {250ms, Event::Waiting, "Steps done: 44 of 48."},
          {2900ms, Event::Waiting, "Steps done: 44 of 48."},
          {3100ms, Event::Waiting, "Steps done: 44 of 48."},
          {4s, Event::Waiting, "Steps done: 45 of 48."},
          {6900ms, Event::Waiting, "Steps done: 45 of 48."},
          {7500ms, Event::Line, "Step 48 of 48: 048_documented_sessions.sql"}},
         11s,
         {"0 Steps done: 44 of 48.", "30 Steps done: 44 of 48.", "40 Steps done: 45 of 48.",
          "70 Steps done: 45 of 48.", "75 Step 48 of 48: 048_documented_sessions.sql",
          "105 Step 48 of 48: still at work, 3 s in this step"}},
        {"every count told (0): the step goes on told each second",
         0s,
         {{0ms, Event::Line, "Step 44 of 48: 044_issue_credits.sql"},
          {300ms, Event::Line, "Step 44 of 48: 1 of 2 rows placed"}},
         2500ms,
         {"0 Step 44 of 48: 044_issue_credits.sql", "3 Step 44 of 48: 1 of 2 rows placed",
          "13 Step 44 of 48: still at work, 1 s in this step", "23 Step 44 of 48: still at work, 2 s in this step"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        Driven d(c.every);
        for (const Event& e : c.events) {
            d.runTo(e.at);
            if (e.kind == Event::Line)
                d.printer.line(QString::fromLatin1(e.text));
            else
                d.printer.waiting(QString::fromLatin1(e.text));
        }
        d.runTo(c.until);
        EXPECT_EQ(d.printed, c.printed);
    }
}
