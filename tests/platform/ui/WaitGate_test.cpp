#include "platform/ui/WaitGate.h"

#include "platform/db/ServerWait.h"

#include <QBasicTimer>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QStandardPaths>
#include <QStringListModel>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#include <sys/resource.h>
#include <xcb/xcb.h>

// (Named: the test files of a folder are compiled together.)
namespace waitgate {

// The processor time this thread has taken so far, in milliseconds.
qint64 processorMs() {
    rusage used{};
    ::getrusage(RUSAGE_THREAD, &used);
    return qint64(used.ru_utime.tv_sec + used.ru_stime.tv_sec) * 1000 +
           (used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1000;
}

// A window's timers of every kind, due at once and again (0 ms, and one of 50 ms),
// counting their ticks.
class Timers : public QObject {
public:
    Timers() {
        m_own = startTimer(0);
        m_basic.start(0, this);
        m_stopped.start(0, this);
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { ++timerTicks; });
        m_timer.start();
        m_coarse.setInterval(50);   // due again and again, as a window's clock
        QObject::connect(&m_coarse, &QTimer::timeout, this, [this] { ++coarseTicks; });
        m_coarse.start();
    }
    void stopOne() { m_stopped.stop(); }
    bool stoppedIsActive() const { return m_stopped.isActive(); }

    int ownTicks = 0;       // QObject::startTimer
    int basicTicks = 0;     // a QBasicTimer
    int stoppedTicks = 0;   // a QBasicTimer its owner stops during the wait
    int timerTicks = 0;     // a QTimer
    int coarseTicks = 0;    // a QTimer of 50 ms, the coarse kind

protected:
    void timerEvent(QTimerEvent* e) override {
        if (e->timerId() == m_own) ++ownTicks;
        else if (e->timerId() == m_basic.timerId()) ++basicTicks;
        else if (e->timerId() == m_stopped.timerId()) ++stoppedTicks;
    }

private:
    int m_own = 0;
    QBasicTimer m_basic;
    QBasicTimer m_stopped;
    QTimer m_timer;
    QTimer m_coarse;
};

// The timer events a view was given.
class TickCount : public QObject {
public:
    using QObject::QObject;
    int ticks = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Timer) ++ticks;
        return QObject::eventFilter(watched, event);
    }
};

// A wait in sight with no window: a timer of its own stops one of the window's
// timers halfway, as a paint stops a view's pending layout.
class Wait : public db::WaitWindow {
public:
    explicit Wait(Timers& timers) {
        own(&m_midway);
        m_midway.setSingleShot(true);
        QObject::connect(&m_midway, &QTimer::timeout, &m_midway, [&timers] { timers.stopOne(); });
        m_midway.start(1000);
    }

private:
    QTimer m_midway;
};

// A wait holds every timer of the windows, whatever keeps it (a QTimer, an object's
// own, a QBasicTimer, a view's pending layout): none ticks during the wait, the wait
// does not spin on the ones due at once, and each that still runs ticks after it; one
// that its owner stopped during the wait stays stopped.
TEST(WaitGate, AWaitHoldsEveryKindOfTimerWithoutSpinningAndTheyTickAfterIt) {
    QStringListModel rows;
    QListView view;   // shown once, then hidden: a list on another page of a window
    view.setModel(&rows);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.hide();
    TickCount viewTicks;
    view.installEventFilter(&viewTicks);
    rows.setStringList({QStringLiteral("a"), QStringLiteral("b")});   // its layout is due
    Timers timers;
    qint64 processor = 0;
    {
        Wait wait(timers);
        const qint64 before = processorMs();
        EXPECT_EQ(wait.runEvents(-1, false, 2000), db::Waited::On);
        processor = processorMs() - before;
        EXPECT_EQ(timers.ownTicks + timers.basicTicks + timers.stoppedTicks + timers.timerTicks + timers.coarseTicks, 0)
            << "a timer ticked inside the wait";
        EXPECT_EQ(viewTicks.ticks, 0) << "the view's layout ran inside the wait";
        EXPECT_FALSE(timers.stoppedIsActive()) << "a held timer can be stopped by its owner";
    }
    EXPECT_LT(processor, 200) << "the wait spun on the timers it holds";
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return timers.ownTicks > 0 && timers.basicTicks > 0 && timers.timerTicks > 0 && timers.coarseTicks > 1 &&
               viewTicks.ticks > 0;
    }, 2000)) << "own " << timers.ownTicks << ", basic " << timers.basicTicks << ", QTimer " << timers.timerTicks
              << ", 50 ms QTimer " << timers.coarseTicks << ", view " << viewTicks.ticks;
    EXPECT_EQ(timers.stoppedTicks, 0);
}

// A wait in sight with no window, whose timer of its own does `midway` (what a person
// does at the display meanwhile) 50 ms in.
class WaitWhile : public db::WaitWindow {
public:
    explicit WaitWhile(std::function<void()> midway) {
        own(&m_midway);
        m_midway.setSingleShot(true);
        QObject::connect(&m_midway, &QTimer::timeout, &m_midway, std::move(midway));
        m_midway.start(50);
    }

private:
    QTimer m_midway;
};

// A key typed into `window`, as the window system hands it over.
void typeInto(QWidget* window, Qt::Key key, const QString& text) {
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
        QCoreApplication::postEvent(window->windowHandle(), new QKeyEvent(type, key, Qt::NoModifier, text));
}

// A dialog whose close handler notes whether it ran inside a wait (where a question it
// asks would take no key).
class ClosingDialog : public QDialog {
public:
    int closes = 0;
    int closesInAWait = 0;

protected:
    void closeEvent(QCloseEvent* event) override {
        ++closes;
        if (db::WaitWindow::inSight()) ++closesInAWait;
        QDialog::closeEvent(event);
    }
};

// What the gate holds for a window is what was typed or clicked into it, never the
// window's own close. A dialog accepted after a wait (a sign-in accepted after its
// connection's wait) with a key typed into it meanwhile still held: it hides at its
// accept, so that its exec() returns, and the key held for it reaches nothing once it
// is closed. A close the window system asks for during a wait (its close box) is the
// person's, however it reaches the window: it comes after the wait, and the window's
// close handler decides then.
TEST(WaitGate, AWindowsOwnCloseGoesAtOnceAndACloseAskedForInAWaitComesAfterIt) {
    {
        SCOPED_TRACE("the dialog accepted after the wait, a key held for it");
        QDialog dialog;
        auto* box = new QLineEdit(&dialog);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        box->setFocus();
        {
            WaitWhile wait([&dialog] { typeInto(&dialog, Qt::Key_X, QStringLiteral("x")); });
            wait.runEvents(-1, false, 300);
            EXPECT_EQ(ui::heldInput(), 2) << "the key typed in the wait is held";
        }
        dialog.accept();   // before the event loop runs again, as after a sign-in's wait
        EXPECT_FALSE(dialog.isVisible()) << "the dialog's own close was held behind the key";
        EXPECT_TRUE(QTest::qWaitFor([] { return ui::heldInput() == 0; }, 2000));
        QTest::qWait(100);
        EXPECT_EQ(box->text(), QString()) << "the key held for the dialog reached it once closed";
    }
    const struct {
        const char* how;
        void (*ask)(QWidget* window);
    } kCloses[] = {
        // An X window manager's close reaches the window as the window system's event.
        {"as an X window manager's close comes",
         [](QWidget* window) {
             QCloseEvent close;
             QCoreApplication::sendEvent(window->windowHandle(), &close);
         }},
        // Qt's Wayland plugin answers a compositor's close by closing the QWindow,
        // which reaches the widget as the program's own close would.
        {"as Qt's Wayland plugin closes the window for its compositor",
         [](QWidget* window) { window->windowHandle()->close(); }},
    };
    for (const auto& c : kCloses) {
        SCOPED_TRACE(c.how);
        ClosingDialog dialog;
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        {
            WaitWhile wait([&dialog, &c] { c.ask(&dialog); });
            wait.runEvents(-1, false, 300);
            EXPECT_TRUE(dialog.isVisible()) << "closed inside the wait";
        }
        EXPECT_TRUE(QTest::qWaitFor([&dialog] { return !dialog.isVisible(); }, 2000))
            << "the close asked for in the wait never came";
        EXPECT_EQ(dialog.closesInAWait, 0) << "the close handler ran inside the wait";
        EXPECT_EQ(dialog.closes, 1);
        EXPECT_EQ(ui::heldInput(), 0);
    }
}

// On a real display (Xvfb's X server, or XWayland on a Wayland desktop: scripts/on-xvfb,
// scripts/on-wayland-desktop), keys typed at the keyboard while a wait holds the program
// reach the window they were typed in, in order, after the wait, and not the dialog the
// program opens as the wait ends; the dialog takes what is typed into it once it shows.
TEST(WaitGate, KeysTypedAtTheKeyboardDuringAWaitLandWhereTypedOnARealDisplay) {
    if (QGuiApplication::platformName() != QLatin1String("xcb") || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        if (qEnvironmentVariableIsSet("HEMO_TEST_REAL_DISPLAY")) FAIL() << "no X display or no xdotool";
        GTEST_SKIP() << "a real display and xdotool";
    }
    // (Fixed words: keys at the display, its tool ended once they are all typed.)
    const auto type = [](const char* text) {
        return QProcess::execute(QStringLiteral("xdotool"),
                                 {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
                                  QString::fromLatin1(text)}) == 0;
    };
    QWidget window;
    window.setWindowTitle(QStringLiteral("Typed Ahead"));
    auto* box = new QLineEdit(&window);
    window.resize(300, 100);
    window.show();
    box->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&window] { return QGuiApplication::focusWindow() == window.windowHandle(); }, 5000))
        << "the window did not get the keyboard";
    {
        WaitWhile wait([&] { EXPECT_TRUE(type("cs21004")); });
        wait.runEvents(-1, false, 1500);
        EXPECT_EQ(box->text(), QString()) << "a key reached the window inside the wait";
    }
    QDialog dialog(&window);
    auto* other = new QLineEdit(&dialog);
    dialog.setWindowTitle(QStringLiteral("Opened After The Wait"));
    dialog.open();
    other->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&dialog] { return QGuiApplication::focusWindow() == dialog.windowHandle(); }, 5000))
        << "the dialog did not get the keyboard";
    EXPECT_TRUE(type("ok"));
    EXPECT_TRUE(QTest::qWaitFor([other] { return other->text() == QLatin1String("ok"); }, 5000))
        << "the dialog shows \"" << other->text().toStdString() << "\"";
    dialog.accept();
    EXPECT_TRUE(QTest::qWaitFor([box] { return box->text() == QLatin1String("cs21004"); }, 5000))
        << "the window shows \"" << box->text().toStdString() << "\"";
    EXPECT_EQ(ui::heldInput(), 0);
}

// The close a window manager sends for its close box or Alt+F4 (WM_DELETE_WINDOW) sent to
// `window` through the X display: false when there is none.
bool askToCloseAtTheDisplay(const QWidget* window) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) return false;
    xcb_connection_t* connection = x11->connection();
    const auto atom = [connection](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    };
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window->winId());
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    if (message.type == XCB_ATOM_NONE || message.data.data32[0] == XCB_ATOM_NONE) return false;
    xcb_send_event(connection, 0, message.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    return xcb_flush(connection) > 0;
}

// On a real display, the window manager's close of a window whose close handler would ask
// its question, sent during a wait, comes after the wait: the handler runs once, outside it.
TEST(WaitGate, ACloseTheWindowManagerAsksForInAWaitComesAfterItOnARealDisplay) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        if (qEnvironmentVariableIsSet("HEMO_TEST_REAL_DISPLAY")) FAIL() << "no X display";
        GTEST_SKIP() << "a real display";
    }
    ClosingDialog dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    {
        WaitWhile wait([&dialog] { EXPECT_TRUE(askToCloseAtTheDisplay(&dialog)); });
        wait.runEvents(-1, false, 1000);
        EXPECT_TRUE(dialog.isVisible()) << "closed inside the wait";
    }
    EXPECT_TRUE(QTest::qWaitFor([&dialog] { return !dialog.isVisible(); }, 5000))
        << "the close asked for in the wait never came";
    EXPECT_EQ(dialog.closesInAWait, 0) << "the close handler ran inside the wait";
    EXPECT_EQ(dialog.closes, 1);
    EXPECT_EQ(ui::heldInput(), 0);
}

} // namespace waitgate
