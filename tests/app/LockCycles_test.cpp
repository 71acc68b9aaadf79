// The workstation locked and unlocked again and again at a real display (an X server,
// driven by xdotool; its own run of the suite, scripts/on-xvfb), on PostgreSQL: Ctrl+L
// typed into the main window, Unlock and the sign-in by keys (Return) or by the mouse,
// the sign-in reaching the server straight or through a relay (with a network's delay,
// or none), a save in doubt behind the lock, another nurse signing in. Each lock is gone
// at its accepted sign-in, and the main window behind it takes the key typed into it
// next. (The release of the Return that pressed Unlock, unread while the sign-in's
// connection waited and held for the lock, once held the lock's own close behind it:
// the lock stayed up over an accepted sign-in.)
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <iostream>
#include <map>
#include <utility>

#include "SaveRoads.h"
#include "platform/ui/WaitGate.h"
#include "patients/frmHemoPatients.h"

// (Named: the test files of a folder are compiled together.)
namespace lockcycles {

using saveroads::SaveRoad;
using testsupport::ModalAnswers;
using testsupport::Relay;

// How far the server is on the relay's slow road, each way: the sign-in's connection
// then waits well past the time after which the program reads what was typed meanwhile.
constexpr std::chrono::milliseconds kDelay{50};
// How long the lock may stay up once the session took the sign-in before it counts as left up.
constexpr int kLeftUpMs = 5000;

enum class Road { Direct, Relay, RelayWithDelay };
enum class Press { Return, Click };

struct Cycle {
    Road road;
    Press press;
    bool inDoubt;           // a save of vital signs in doubt behind the lock
    const char* employee;   // who signs in at the unlock
    const char* code;
};

QString nameOf(const Cycle& c, const QString& lockedBy) {
    const char* road = c.road == Road::Direct ? "direct" : c.road == Road::Relay ? "relay" : "relay with delay";
    return QStringLiteral("%1, %2%3%4")
        .arg(QLatin1String(road), QLatin1String(c.press == Press::Return ? "Return" : "click"),
             QLatin1String(c.inDoubt ? ", save in doubt" : ""),
             QLatin1String(lockedBy != QLatin1String(c.employee) ? ", another nurse" : ""));
}

// xdotool at the display (its arguments are the test's own words): true when it did them.
bool xdotool(const QStringList& arguments) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), arguments);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The display's mouse clicks the middle of `widget` (placed in its window as the window
// system has the window now).
bool clickAtTheDisplay(const QWidget* widget) {
    const QPoint at = widget->mapTo(widget->window(), widget->rect().center());
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(widget->window()->winId()),
                    QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
}

// The popup that takes the keys now (a menu a click opened), for a failure's words.
std::string popupOpen() {
    QWidget* popup = QApplication::activePopupWidget();
    return popup ? testsupport::describeWindow(popup).toStdString() : std::string("none");
}

// `window` has the display's keyboard (the window manager gives it). (The widgets' own
// active window may lag behind: a window that a test made active by hand, with the
// keyboard elsewhere, takes it along when it closes.)
bool hasTheKeyboard(QWidget* window) {
    if (!QTest::qWaitFor([window] { return QGuiApplication::focusWindow() == window->windowHandle(); }, 5000))
        return false;
    if (QApplication::activeWindow() != window) QApplication::setActiveWindow(window);
    return QApplication::activeWindow() == window;
}

// The demo unit with the head nurse signed in, her session's connection through the
// relay; the sign-in of each unlock reaches the server by the cycle's road. The nurse's
// workspace holds the visit 240102B.
struct LockOnARealDisplay : saveroads::SavesOverTheNetwork {
    QPointer<frmFinal> ws;
    SaveRoad vitalSigns;
    std::map<QString, std::pair<int, int>> table;   // road: cycles, lock left up

    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb") ||
            QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
            if (qEnvironmentVariableIsSet("HEMO_TEST_REAL_DISPLAY")) FAIL() << "no X display or no xdotool";
            GTEST_SKIP() << "a real display and xdotool";
        }
        SavesOverTheNetwork::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        vitalSignsOnTheVisit(vitalSigns, ws);
        vitalSigns.expectTyped = [this] { EXPECT_EQ(ws->mskBloodP->displayText(), "130/080"); };
    }
    void TearDown() override {
        if (ws) {
            ui::forgetTypedWork(ws);
            ws->Unload();
        }
        SavesOverTheNetwork::TearDown();
    }

    // The unlock's sign-in reaches the server by `road`.
    void signInBy(Road road) {
        relay().setDelay(road == Road::RelayWithDelay ? kDelay : std::chrono::milliseconds(0));
        signInOverTheNetwork.reset();
        signInOverTheNetwork.emplace(road == Road::Direct ? db.settings() : relay().settings(db));
    }

    // The main window takes a key typed at the display: a letter into the patient list's
    // box, which the display's mouse clicks first (as a nurse brings the window forward).
    bool mainWindowTakesAKey() {
        QLineEdit* box = w->patientList()->txtSearch[0];
        box->clear();
        // (A window just closed may leave the window manager's focus astray a moment: a
        // second click then, after the window brought forward by the manager.)
        bool forward = clickAtTheDisplay(box) && hasTheKeyboard(w.get());
        if (!forward && !QApplication::activeModalWidget()) {
            xdotool({QStringLiteral("windowactivate"), QString::number(w->winId())});
            forward = clickAtTheDisplay(box) && hasTheKeyboard(w.get());
        }
        if (!forward || !xdotool({QStringLiteral("type"), QStringLiteral("Q")}))
            ADD_FAILURE() << "the main window did not get the keyboard; active: "
                          << (QApplication::activeWindow() ? testsupport::describeWindow(QApplication::activeWindow()).toStdString()
                                                           : std::string("none"))
                          << "; the keyboard at "
                          << (QGuiApplication::focusWindow() ? QGuiApplication::focusWindow()->objectName().toStdString() : "none")
                          << "; a popup open: " << popupOpen();
        const bool took = QTest::qWaitFor([box] { return box->text() == QLatin1String("Q"); }, 5000);
        if (!took)
            ADD_FAILURE() << "the box shows \"" << box->text().toStdString() << "\"; keys held for after a wait: "
                          << ui::heldInput() << "; the keys' widget: "
                          << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none")
                          << "; a popup open: " << popupOpen();
        box->clear();
        return took;
    }

    // One lock and unlock at the display; false when the lock was left up over the
    // accepted sign-in (then hidden, so that the cycles go on).
    bool lockAndUnlock(const Cycle& c) {
        testsupport::RealMessageBoxes real;
        const LUMORA_User::clsCurrentUser* before = session::state().CurrentUser.get();
        QPointer<QWidget> lock;
        ModalAnswers answers(30000);
        answers.drive(QStringLiteral("frmStandBy"), [&lock, &c](QWidget* standBy) {
            lock = standBy;
            auto* unlock = testsupport::find<QPushButton>(standBy, "vkCmdOK");
            if (c.press == Press::Click) return testsupport::click(unlock);
            ASSERT_TRUE(hasTheKeyboard(standBy)) << "the lock did not get the keyboard";
            EXPECT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
        });
        answers.drive(QStringLiteral("Sign In"), [&c](QWidget* dialog) {
            testsupport::typeText(testsupport::find<QLineEdit>(dialog, "txtEmployeeCode"), QLatin1String(c.employee));
            testsupport::typeText(testsupport::find<QLineEdit>(dialog, "txtAccessCode"), QLatin1String(c.code));
            if (c.press == Press::Click) return testsupport::click(testsupport::find<QPushButton>(dialog, "cmdOK"));
            ASSERT_TRUE(hasTheKeyboard(dialog)) << "the sign-in did not get the keyboard";
            EXPECT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
        });
        // The lock still up a while after the session took the sign-in: left up.
        bool leftUp = false;
        QElapsedTimer accepted;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
            if (!lock || !lock->isVisible() || session::state().CurrentUser.get() == before) return;
            if (QApplication::activeModalWidget() != lock) return;   // a question of the unlock's
            if (!accepted.isValid()) accepted.start();
            if (accepted.elapsed() < kLeftUpMs) return;
            leftUp = true;
            lock->hide();   // its loop ends: the cycles go on
        });
        watch.start(50);
        if (!activate(w.get())) {
            ADD_FAILURE() << "the main window could not be brought forward";
            return true;
        }
        QTest::keyClick(w.get(), Qt::Key_L, Qt::ControlModifier);   // the lock's own loop runs in here
        EXPECT_TRUE(QTest::qWaitFor([&] { return answers.done() && (!lock || !lock->isVisible()); }, 30000))
            << answers.answered().join(QLatin1String(" | ")).toStdString();
        return !leftUp;
    }
};

// Thirty locks in a row, each unlocked at its accepted sign-in whatever the sign-in
// waited for, and the main window taking a key after each.
TEST_F(LockOnARealDisplay, EachLockIsGoneAtItsSignInAndTheWindowBehindTakesKeys) {
    const Cycle kCycles[] = {
        {Road::RelayWithDelay, Press::Return, false, "1001", "nurse1"},
        {Road::RelayWithDelay, Press::Click, false, "1001", "nurse1"},
        {Road::RelayWithDelay, Press::Return, true, "1001", "nurse1"},
        {Road::RelayWithDelay, Press::Return, false, "1002", "nurse2"},
        {Road::Direct, Press::Click, false, "1001", "nurse1"},   // (the head nurse back)
        {Road::Relay, Press::Return, false, "1001", "nurse1"},
        {Road::Relay, Press::Click, true, "1001", "nurse1"},
        {Road::Direct, Press::Return, false, "1001", "nurse1"},
        {Road::Direct, Press::Click, false, "1001", "nurse1"},
        {Road::Direct, Press::Return, true, "1001", "nurse1"},
    };
    QElapsedTimer took;
    took.start();
    int leftUp = 0, cycles = 0;
    for (int round = 0; round < 3; ++round)
        for (const Cycle& c : kCycles) {
            const QString name = nameOf(c, session::state().SignedInEmployeeCode);
            SCOPED_TRACE(QStringLiteral("cycle %1: %2").arg(cycles + 1).arg(name).toStdString());
            ++cycles;
            int before = 0;
            // Her work in doubt is kept behind her own lock only: where an earlier lock was
            // never shown, another nurse is still signed in, whose unlock now would close the
            // workspace (and delete it) under the Save pressed next.
            const bool inDoubt = c.inDoubt && session::state().SignedInEmployeeCode == QLatin1String(c.employee);
            if (c.inDoubt && !inDoubt)
                ADD_FAILURE() << "another nurse is still signed in: no save in doubt behind this lock";
            if (inDoubt) {
                network->reconnect(db);   // the save's own connection through the relay, which loses its answer
                before = saveInDoubt(vitalSigns, Relay::Cut::AfterCommit);
                ASSERT_FALSE(HasFatalFailure());
            }
            signInBy(c.road);
            const bool gone = lockAndUnlock(c);
            auto& row = table[name];
            ++row.first;
            if (!gone) {
                ++row.second;
                ++leftUp;
            }
            EXPECT_TRUE(gone) << "the lock was left up over its accepted sign-in";
            EXPECT_FALSE(QApplication::activeModalWidget()) << "a window still holds the program";
            EXPECT_EQ(session::state().SignedInEmployeeCode, QLatin1String(c.employee));
            if (inDoubt) {
                // Her window is back with its work: Save again finds the earlier try stored.
                vitalSigns.expectTyped();
                save(vitalSigns, foundStored(vitalSigns));
                EXPECT_EQ(vitalSigns.rows(), before + 1) << "stored once";
                ws->Unload();   // (out of the way of the click on the main window)
            }
            EXPECT_TRUE(mainWindowTakesAKey()) << "the main window behind the lock took no key";
            if (HasFatalFailure()) break;
        }
    std::cout << "Lock cycles on a real display, " << cycles << " in " << took.elapsed() / 1000.0 << " s (road: cycles, lock left up):\n";
    for (const auto& [name, row] : table)
        std::cout << "  " << name.toStdString() << ": " << row.first << ", " << row.second << "\n";
    EXPECT_EQ(leftUp, 0);
}

} // namespace lockcycles
