// The program's display going away under it (the X server ended, a remote desktop
// dropped) ends it cleanly: Qt then ends the program with exit() from inside its loop,
// and nothing that outlives main() may touch the database or the windows.
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/SignIn.h"
#include "support/TestDb.h"
#include "HemoPaths.h"

// (Named: the test files of a folder are compiled together.)
namespace displaygone {

constexpr int kLimitMs = 60000;

// A program of the test's, on its way to a result within the time limit.
struct Child {
    QProcess p;
    bool finished(int ms = kLimitMs) {
        if (p.waitForFinished(ms))
            return true;
        p.kill();
        p.waitForFinished();
        return false;
    }
    QString out() { return QString::fromUtf8(p.readAllStandardOutput()); }
    QString err() { return QString::fromUtf8(p.readAllStandardError()); }
};

// An X display of the test's own (Xvfb), named once it is ready.
struct Display {
    Child xvfb;
    QString name;

    Display() {
        // Xvfb says its display's number on the descriptor given, once it takes connections.
        xvfb.p.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        QByteArray said;
        while (!said.contains('\n') && xvfb.p.waitForReadyRead(kLimitMs)) said += xvfb.p.readAllStandardOutput();
        if (said.contains('\n'))
            name = QStringLiteral(":") + QString::fromLatin1(said).trimmed();
    }
    ~Display() {
        xvfb.p.kill();
        xvfb.p.waitForFinished();
    }
    void end() {
        xvfb.p.kill();
        xvfb.p.waitForFinished();
    }

    // An X tool run on this display (xdotool); its output.
    QString tool(const QStringList& args) {
        Child r;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", name);
        r.p.setProcessEnvironment(env);
        r.p.start(QStringLiteral("xdotool"), args);
        EXPECT_TRUE(r.finished()) << "xdotool " << args.join(' ').toStdString() << " did not end";
        return r.out().trimmed();
    }
    // Waits for the window whose title matches; its id.
    // (A search ends early, finding nothing, when a window it reads goes away meanwhile,
    // as the sign-in's does: it is made again until the time is up.)
    QString window(const QString& title) {
        QElapsedTimer waited;
        waited.start();
        QString found;
        while (found.isEmpty() && waited.elapsed() < kLimitMs)
            found = tool({"search", "--sync", "--onlyvisible", "--name", title}).section('\n', -1);
        return found;
    }
};

struct DisplayGoneTest : ::testing::Test {
    testsupport::TestDb db;
    testsupport::ComponentOnTestDb component{db};
    QTemporaryDir places;

    DisplayGoneTest() { db.seedDemo(); }
};

// Signed in, the main window up with the patient list: the display ends, and the
// program ends with Qt's word for it (exit code 1), no signal and no report of the
// checks (the checked build's program is the one its tests start).
TEST_F(DisplayGoneTest, TheProgramEndsCleanlyWhenItsDisplayGoesAway) {
    Display display;
    ASSERT_FALSE(display.name.isEmpty()) << "Xvfb did not start";

    Child program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display.name);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("XDG_DATA_HOME", places.filePath("data"));
    env.insert("XDG_RUNTIME_DIR", places.path());
    // On a real display, as scripts/smoke-xvfb runs it: the X keyboard library's key names
    // and the desktop libraries' own allocations are no fault of the program's.
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":strict_string_checks=0");
    env.insert("LSAN_OPTIONS", env.value("LSAN_OPTIONS") +
                                   ":suppressions=" HEMO_SOURCE_DIR "/../cmake/sanitizers/desktop-leaks.supp");
    program.p.setProcessEnvironment(env);
    program.p.start(HEMO_PROGRAM);
    ASSERT_TRUE(program.p.waitForStarted());

    // The sign-in as a nurse types it, the keyboard given to its window (no window manager runs).
    display.tool({"search", "--sync", "--onlyvisible", "--name", "^Hemodialysis - Sign In$", "windowfocus", "--sync",
                  "%1", "type", "--delay", "5", "1001\rnurse1\r"});
    ASSERT_FALSE(display.window("^LUMORA - Hemodialysis").isEmpty()) << program.err().toStdString();

    display.end();
    ASSERT_TRUE(program.finished()) << "the program did not end with its display";
    const QString err = program.err();
    EXPECT_EQ(program.p.exitStatus(), QProcess::NormalExit) << err.toStdString();
    EXPECT_EQ(program.p.exitCode(), 1) << err.toStdString();
    EXPECT_TRUE(err.contains(QLatin1String("The X11 connection broke"))) << err.toStdString();
    for (const char* report : {"Sanitizer", "runtime error"})
        EXPECT_FALSE(err.contains(QLatin1String(report))) << err.toStdString();
}

} // namespace displaygone
