#include <QApplication>

#include <gtest/gtest.h>

#include "hospitaldb/AccessCodes.h"
#include "platform/ui/Look.h"
#include "support/ModalWatchdog.h"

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
    return RUN_ALL_TESTS();
}
