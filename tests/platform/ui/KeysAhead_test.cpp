// Keys typed on a real display while a modal window opens land in it, in the
// order typed: the display still sends them to the window under it, which the
// modal window blocks, until the window manager has moved the keyboard.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "HemoPaths.h"

namespace {

// An X display of its own (Xvfb) with the window manager of the smoke run.
class VirtualDisplay {
public:
    VirtualDisplay() {
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                                QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                                                QStringLiteral("tcp")});
        if (!m_server.waitForStarted(10000) || !m_server.waitForReadyRead(20000)) return;
        m_name = QStringLiteral(":") + QString::fromLatin1(m_server.readLine().trimmed());
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("DISPLAY"), m_name);
        m_env.insert(QStringLiteral("HOME"), m_home.path());
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // A checked build's program on a real display, as the smoke run starts it: the X keyboard
        // library's names fail the strict string check, and the desktop's libraries keep some memory.
        const auto add = [this](const char* name, const QString& option) {
            const QString was = m_env.value(QLatin1String(name));
            m_env.insert(QLatin1String(name), was.isEmpty() ? option : was + u':' + option);
        };
        add("ASAN_OPTIONS", QStringLiteral("strict_string_checks=0"));
        add("LSAN_OPTIONS", QStringLiteral("suppressions=" HEMO_SOURCE_DIR "/../cmake/sanitizers/desktop-leaks.supp"));
        const QString started = m_home.filePath(QStringLiteral("wm-started"));
        m_wm.setProcessEnvironment(m_env);
        m_wm.start(QStringLiteral("openbox"), {QStringLiteral("--startup"), QStringLiteral("touch ") + started});
        m_ready = m_wm.waitForStarted(10000) && QTest::qWaitFor([&] { return QFile::exists(started); }, 20000);
    }
    ~VirtualDisplay() {
        for (QProcess* p : {&m_wm, &m_server}) {
            p->terminate();
            if (!p->waitForFinished(5000)) p->kill();
            p->waitForFinished(5000);
        }
    }
    bool ready() const { return m_ready; }
    const QProcessEnvironment& environment() const { return m_env; }

    /// Keys pressed at the display (xdotool key names), as a keyboard sends them.
    bool press(const QStringList& keys) {
        QProcess xdotool;
        xdotool.setProcessEnvironment(m_env);
        xdotool.start(QStringLiteral("xdotool"), QStringList{QStringLiteral("key"), QStringLiteral("--delay"),
                                                             QStringLiteral("20")} + keys);
        return xdotool.waitForFinished(10000) && xdotool.exitCode() == 0;
    }

private:
    QTemporaryDir m_home;
    QProcess m_server, m_wm;
    QString m_name;
    QProcessEnvironment m_env;
    bool m_ready = false;
};

// The next line the program prints, waited for up to the time given.
QString nextLine(QProcess& p, int ms) {
    if (!QTest::qWaitFor([&] { return p.canReadLine() || (p.waitForReadyRead(50) && p.canReadLine()); }, ms))
        return QStringLiteral("(nothing within %1 ms)").arg(ms);
    return QString::fromUtf8(p.readLine()).trimmed();
}

} // namespace

TEST(KeysAhead, KeysTypedWhileAModalWindowOpensLandInItInOrder) {
    VirtualDisplay display;
    ASSERT_TRUE(display.ready()) << "Xvfb and openbox (scripts/install-deps) give no display";
    QProcess window;
    window.setProcessEnvironment(display.environment());
    window.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    window.start(HEMO_KEYS_AHEAD_WINDOW);
    ASSERT_TRUE(window.waitForStarted(10000));
    ASSERT_EQ(nextLine(window, 20000), QStringLiteral("ready"));

    ASSERT_TRUE(display.press({QStringLiteral("F2")}));
    ASSERT_EQ(nextLine(window, 10000), QStringLiteral("opening"));
    // Typed while the modal window is being built: the display sends them to the first window.
    ASSERT_TRUE(display.press({QStringLiteral("s"), QStringLiteral("shift+c"), QStringLiteral("2"),
                               QStringLiteral("1"), QStringLiteral("Return")}));
    window.write("go\n");
    EXPECT_EQ(nextLine(window, 10000), QStringLiteral("typed:sC21")) << "the keys typed while the window opened are its own, in order";

    window.closeWriteChannel();
    if (!window.waitForFinished(5000)) window.kill();
}
