/*
 * A watcher thread sleeps on a condition variable until the running test's deadline and aborts the
 * program if it passes. Test start and end set and clear the deadline under the mutex, then wake
 * the thread to read it again.
 */
#include "TestTimeLimit.h"

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace testsupport {

// m_watcher is declared last, so the mutex, condition variable and flags exist before the thread
// uses them.
TestTimeLimit::TestTimeLimit(int seconds) : m_limit(seconds), m_watcher([this] { watch(); }) {}

TestTimeLimit::~TestTimeLimit() {
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_watcher.join();
}

void TestTimeLimit::installFromEnvironment() {
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("HEMO_TEST_SECONDS", &ok);
    // Unset, non-numeric, zero or negative values install nothing; the listener list owns what is
    // appended.
    if (ok && seconds > 0)
        ::testing::UnitTest::GetInstance()->listeners().Append(new TestTimeLimit(seconds));
}

void TestTimeLimit::OnTestStart(const ::testing::TestInfo& test) {
    {
        const std::lock_guard lock(m_mutex);
        m_running = std::string(test.test_suite_name()) + "." + test.name();
        m_deadline = std::chrono::steady_clock::now() + m_limit;
    }
    m_changed.notify_all();
}

void TestTimeLimit::OnTestEnd(const ::testing::TestInfo&) {
    {
        const std::lock_guard lock(m_mutex);
        m_deadline.reset();
    }
    m_changed.notify_all();
}

void TestTimeLimit::watch() {
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        if (!m_deadline) {
            m_changed.wait(lock);
            continue;
        }
        const auto deadline = *m_deadline;
        // The mutex is free during the wait, so a timeout counts only if the deadline is
        // unchanged: the test may just have ended, or another begun.
        if (m_changed.wait_until(lock, deadline) == std::cv_status::timeout && m_deadline == deadline) {
            // The test's own thread is stuck: nothing but ending the program stops it.
            std::fprintf(stderr, "\n[ TIMEOUT  ] %s ran longer than %lld s\n", m_running.c_str(),
                         static_cast<long long>(m_limit.count()));
            std::fflush(stderr);
            std::abort();
        }
    }
}

} // namespace testsupport
