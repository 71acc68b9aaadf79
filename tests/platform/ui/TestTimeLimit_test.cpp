// The test main's own time limit for a test that shares its process with others.
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Started again as its own program, this test only sleeps for this many milliseconds.
constexpr char kSleep[] = "HEMO_TEST_TIME_LIMIT_SLEEP_MS";

} // namespace

TEST(TestTimeLimit, ATestPastItsLimitEndsItsProcessWithItsName) {
    if (const int sleepMs = qEnvironmentVariableIntValue(kSleep); sleepMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
        return;
    }
    const std::string name = "TestTimeLimit.ATestPastItsLimitEndsItsProcessWithItsName";
    struct Case {
        const char* sleepMs;
        int exitCode;
        bool named;
    };
    const Case cases[] = {
        {"100", 0, false},      // within its second
        {"600000", 1, true},    // ten minutes: ended after one second
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sleepMs);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HEMO_TEST_SECONDS"), QStringLiteral("1"));
        env.insert(QString::fromLatin1(kSleep), QString::fromLatin1(c.sleepMs));
        env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
        env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
        QProcess run;
        run.setProcessEnvironment(env);
        run.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=") + QString::fromStdString(name)});
        ASSERT_TRUE(run.waitForFinished(120 * 1000));
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.exitCode(), c.exitCode);
        const std::string said = run.readAllStandardError().toStdString();
        const std::string message = name + " ran past its limit of 1 s";
        if (c.named) EXPECT_THAT(said, HasSubstr(message));
        else EXPECT_THAT(said, Not(HasSubstr(message)));
    }
}
