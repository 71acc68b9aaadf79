/*
 * Checks the opacity function on a plain widget, then runs the splash modally and reads the state
 * it leaves behind: fade steps, final opacity and label texts.
 */
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include "app/frmSplash.h"

TEST(Splash, OpacityTakesAlphasFrom0To255AndLeavesTheWindowAloneOtherwise) {
    QWidget window;
    // Order matters, as all cases share one window: 256 and -1 must leave the 128/255 set just
    // before them.
    const struct { int alpha; long result; double opacity; } kCases[] = {
        {255, 0, 1.0},   {128, 0, 128 / 255.0}, {256, 1, 128 / 255.0},
        {-1, 1, 128 / 255.0}, {0, 0, 0.0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.alpha);
        EXPECT_EQ(SetFormOpacity(&window, c.alpha), c.result);
        // The tolerance is slightly more than one alpha step, 1/255 or about 0.0039.
        EXPECT_NEAR(window.windowOpacity(), c.opacity, 0.005);
    }
    EXPECT_EQ(SetFormOpacity(nullptr, 10), 2);
}

// Shown modally, as its opener shows it: it fades in and comes back by itself.
TEST(Splash, FadesInAndClosesItself) {
    frmSplash splash;
    bool stuck = false;
    // Without this, exec() would block the test run if the splash never closed.
    QTimer::singleShot(10000, &splash, [&] {
        stuck = true;
        splash.close();
    });
    splash.exec();
    EXPECT_FALSE(stuck) << "the splash did not close itself";
    EXPECT_FALSE(splash.isVisible());
    // 67 steps from clear, the last one leaving it a little translucent.
    const QList<int> alphas = frmSplash::fadeAlphas();
    EXPECT_EQ(alphas.size(), 67);
    EXPECT_EQ(alphas.last(), 198);
    EXPECT_NEAR(splash.windowOpacity(), 198 / 255.0, 0.005);
    EXPECT_TRUE(splash.isEnabled());

    QString title;
    // Joined in container order, so a misplaced letter fails too.
    for (const QLabel* letter : splash.Label)
        title += letter->text();
    EXPECT_EQ(title, "VisualLUMORAHemodialysisHD");
    EXPECT_EQ(splash.lblPlatform->text(), "For Windows");
}
