#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace testsupport {

/// Ends the test program, naming the test, when one test runs longer than its limit.
/// For a test program run whole (the checked build runs each program as one ctest
/// test): ctest's own limit then holds for the program, this one for each test in it.
class TestTimeLimit : public ::testing::EmptyTestEventListener {
public:
    explicit TestTimeLimit(int seconds);
    ~TestTimeLimit() override;

    /// A limit when HEMO_TEST_SECONDS is set, else none (ctest limits each test).
    static void installFromEnvironment();

    void OnTestStart(const ::testing::TestInfo& test) override;
    void OnTestEnd(const ::testing::TestInfo& test) override;

private:
    void watch();

    const std::chrono::seconds m_limit;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<std::chrono::steady_clock::time_point> m_deadline;
    std::string m_running;
    bool m_stop = false;
    std::thread m_watcher;
};

} // namespace testsupport
