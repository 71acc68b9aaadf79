#include <QApplication>

#include <gtest/gtest.h>

#include "platform/ui/Look.h"
#include "support/ModalWatchdog.h"

int main(int argc, char** argv) {
    // Tests drive windows without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("hemodialysis-tests"));
    // The program's own style and font, so that what the tests measure is what users see.
    ui::applyDesignLook();
    // A modal window nobody answers fails its test instead of waiting for a user.
    testsupport::ModalWatchdog watchdog(testsupport::ModalWatchdog::defaultLimitMs());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
