#include <QApplication>

#include <gtest/gtest.h>

#include "hospitaldb/AccessCodes.h"
#include "platform/ui/Look.h"
#include "support/ModalWatchdog.h"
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

} // namespace

int main(int argc, char** argv) {
    // Tests drive windows without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("hemodialysis-tests"));
    // The program's own style and font, so that what the tests measure is what users see.
    ui::applyDesignLook();
    // Access codes hashed at the least cost: every test signs in (the program's own cost is
    // checked where the admin tool, a program of its own, stores the demo unit's codes).
    hospitaldb::setSecretHashCost(hospitaldb::SecretHashCost::Minimal);
    // A modal window nobody answers fails its test instead of waiting for a user.
    testsupport::ModalWatchdog watchdog(testsupport::ModalWatchdog::defaultLimitMs());
    ::testing::InitGoogleTest(&argc, argv);
    // Listeners hear a test's end last added first: this one before the printer reports it.
    ::testing::UnitTest::GetInstance()->listeners().Append(new ModalWaitsEndWithTheTest);
    return RUN_ALL_TESTS();
}
