#include <QApplication>

#include <gtest/gtest.h>

#include <QLocale>

#include <chrono>
#include <clocale>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <time.h>

#include "hospitaldb/AccessCodes.h"
#include "platform/ui/Application.h"
#include "platform/ui/Look.h"
#include "platform/ui/Mnemonics.h"
#include "platform/ui/BoxInTransaction.h"
#include "platform/ui/WaitForServer.h"
#include "support/GridWarnings.h"
#include "support/ModalWatchdog.h"
#include "support/Legibility.h"
#include "support/WidgetDriver.h"

namespace {

// A window a test waited for and never saw fails that test, and the wait ends with
// it: left running, it would answer the next test's first modal window (a sign-in,
// say) as the window this test expected.
class ModalWaitsEndWithTheTest : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        if (const int waiting = testsupport::stopWaitingForModals())
            ADD_FAILURE() << waiting << " modal window(s) the test waited for (whenModal) never showed";
    }
};

// Where several tests share a process (a checked build's shards), each still has its
// own time limit, HEMO_TEST_SECONDS: one that runs past it ends the process with its
// name, as ctest ends a test process that runs past its own.
class TestTimeLimit : public ::testing::EmptyTestEventListener {
public:
    explicit TestTimeLimit(int seconds) : m_limit(seconds), m_watch([this] { watch(); }) {}
    ~TestTimeLimit() override {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_changed.notify_all();
        m_watch.join();
    }

private:
    void OnTestStart(const ::testing::TestInfo& test) override {
        {
            std::lock_guard lock(m_mutex);
            m_test = std::string(test.test_suite_name()) + "." + test.name();
            m_deadline = std::chrono::steady_clock::now() + m_limit;
        }
        m_changed.notify_all();
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        {
            std::lock_guard lock(m_mutex);
            m_test.clear();
        }
        m_changed.notify_all();
    }
    void watch() {
        std::unique_lock lock(m_mutex);
        while (!m_done) {
            if (m_test.empty()) {
                m_changed.wait(lock);
            } else if (m_changed.wait_until(lock, m_deadline) == std::cv_status::timeout &&
                       !m_test.empty() && std::chrono::steady_clock::now() >= m_deadline) {
                std::fprintf(stderr, "\n%s ran past its limit of %lld s\n", m_test.c_str(),
                             static_cast<long long>(m_limit.count()));
                std::fflush(stderr);
                std::_Exit(1);
            }
        }
    }

    const std::chrono::seconds m_limit;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_test;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_done = false;
    std::thread m_watch;
};

// With HEMO_TEST_TIMES set, each test's wall and processor milliseconds (this process's
// threads, not the programs or servers it starts): a test whose wall time is far above
// its processor time waits, for a clock or for another program.
class TestTimes : public ::testing::EmptyTestEventListener {
    static double cpu() {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
    }
    void OnTestStart(const ::testing::TestInfo&) override {
        m_wall = std::chrono::steady_clock::now();
        m_cpu = cpu();
    }
    void OnTestEnd(const ::testing::TestInfo& test) override {
        const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_wall).count();
        std::fprintf(stderr, "[times] %s.%s wall=%.0f cpu=%.0f\n", test.test_suite_name(), test.name(), wall, cpu() - m_cpu);
    }
    std::chrono::steady_clock::time_point m_wall;
    double m_cpu = 0;
};

} // namespace

int main(int argc, char** argv) {
    // Tests drive windows without a display, on the workstations' smallest screen.
    testsupport::useSmallestScreen();
    // The program's application: an exception that reaches the event loop fails the test under way.
    ui::Application app(argc, argv);
    ui::Application::setUncaughtWitness([](const QString& words) {
        ADD_FAILURE() << "an exception reached the event loop: " << words.toStdString();
    });
    // A message box shown while a transaction is open fails the test under way.
    ui::setBoxInTransactionWitness([](const QString& prompt) {
        ADD_FAILURE() << "a message box showed while a transaction was open: " << prompt.toStdString();
    });
    // A run on a decimal-comma workstation (hemo_add_decimal_comma_test) without its locale
    // installed would test nothing: it stops instead.
    if (qEnvironmentVariableIsSet("HEMO_TEST_DECIMAL_COMMA")
        && (std::localeconv()->decimal_point[0] != ',' || QLocale::system().decimalPoint() != QLatin1String(","))) {
        std::fprintf(stderr, "The locale %s writes no decimal comma here: is it installed? (scripts/install-deps)\n",
                     qgetenv("LC_ALL").constData());
        return 1;
    }
    // A grid addressed past its rows or columns fails the test that meets its warning.
    testsupport::failTestsOnGridWarnings();
    QApplication::setApplicationName(QStringLiteral("hemodialysis-tests"));
    // The program's own style and font, so that what the tests measure is what users see.
    ui::applyDesignLook();
    // The keyboard's roads through the windows, as the program sets them.
    ui::keyRoads();
    // A wait for the database server that lasts is shown as the program shows it.
    ui::showServerWaits();
    // Access codes hashed at the least cost: every test signs in (the program's own cost is
    // checked where the admin tool, a program of its own, stores the demo unit's codes).
    hospitaldb::setSecretHashCost(hospitaldb::SecretHashCost::Minimal);
    // A modal window nobody answers fails its test instead of waiting for a user.
    testsupport::ModalWatchdog watchdog(testsupport::ModalWatchdog::defaultLimitMs());
    ::testing::InitGoogleTest(&argc, argv);
    // Listeners hear a test's end last added first: this one before the printer reports it.
    ::testing::UnitTest::GetInstance()->listeners().Append(new ModalWaitsEndWithTheTest);
    if (const int seconds = qEnvironmentVariableIntValue("HEMO_TEST_SECONDS"); seconds > 0)
        ::testing::UnitTest::GetInstance()->listeners().Append(new TestTimeLimit(seconds));
    if (qEnvironmentVariableIsSet("HEMO_TEST_TIMES"))
        ::testing::UnitTest::GetInstance()->listeners().Append(new TestTimes);
    return RUN_ALL_TESTS();
}
