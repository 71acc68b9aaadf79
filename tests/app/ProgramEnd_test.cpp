// The program ends only when nothing typed is left. Every road that ends it -- the
// main window's close box, Alt+F4 as the window manager sends it, File's Exit
// clicked in the menu, the desktop session's end, a quit asked of the application --
// asks one question over every working window still open with typed work, naming
// each; No keeps the program and every window with what was typed, Yes closes them
// with their work given up (nothing saved) and ends the program. Without typed work
// nothing is asked.
#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <optional>

#include "WorkspaceFixture.h"
#include "charging/frmCharge.h"
#include "support/ModalAnswers.h"
#include "support/SessionManager.h"
#include "support/SignIn.h"
#include "HemoPaths.h"

// (Named: the test files of a folder are compiled together.)
namespace programend {

using testsupport::click;

const QString kAsked = QStringLiteral("The program is closing: the windows still open close first.\n\n"
                                      "The work typed in %1 is not saved and will be lost.\n\n"
                                      "Close the program? No keeps it open, with every window as it was.");

// A quit sent to the application as the platform sends it, inside the application's
// loop as in the program (its end must leave no loop of the test's asked to stop);
// true when the application took it.
bool sendQuit() {
    bool accepted = false;
    QTimer::singleShot(0, QCoreApplication::instance(), [&accepted] {
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
        accepted = quit.isAccepted();
        if (!accepted) QCoreApplication::exit(0);   // (the program went on: only the test's loop ends)
    });
    QApplication::exec();
    return accepted;
}

struct Road {
    const char* name;
    /// Takes the road; false when it reports that the program is not to end.
    std::function<bool(frmMain& w)> take;
};

const Road kRoads[] = {
    {"the close box",
     [](frmMain& w) { return w.windowHandle()->close(); }},
    {"Alt+F4 (the window manager's close event)",
     [](frmMain& w) {
         QCloseEvent close;
         QCoreApplication::sendEvent(w.windowHandle(), &close);
         return close.isAccepted();
     }},
    {"File > Exit, clicked",
     [](frmMain& w) {
         QMenuBar* bar = w.menuBar();
         QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(w.mnuFile->menuAction()).center());
         if (!QTest::qWaitForWindowExposed(w.mnuFile)) {
             ADD_FAILURE() << "the File menu did not open";
             return false;
         }
         QTest::mouseClick(w.mnuFile, Qt::LeftButton, {}, w.mnuFile->actionGeometry(w.mnuExit2).center());
         return !w.isVisible();
     }},
    {"the desktop session's end",
     [](frmMain& w) {
         // The session then ends the program with a quit.
         return w.sessionMayEnd([] { return true; }) && sendQuit();
     }},
    {"a quit asked of the application", [](frmMain&) { return sendQuit(); }},
};

struct ProgramEnd : apptest::WorkspaceOpenTest {
    QPointer<frmCharge> charge;

    // Post Charge from the workspace's charge action (the workspace gives it its place,
    // and it stays open beside the main window), with one charge line typed and a second begun.
    void openPostChargeWithTwoLines() {
        ws->cmdNextPatient_Click(5);
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* c = qobject_cast<frmCharge*>(top); c && c->isVisible()) charge = c;
        ASSERT_TRUE(charge) << "no Post Charge window";
        ASSERT_TRUE(QTest::qWaitForWindowExposed(charge));
        charge->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(charge));
        QTest::mouseClick(charge->txtEntry, Qt::LeftButton);
        for (const char* typed : {"HD", "HD001", "", "1", "HD"}) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_TRUE(focus);
            QTest::keyClicks(focus, QLatin1String(typed));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        ASSERT_EQ(charge->typedWorkNotSaved(), "2 charge lines typed are not saved");
    }

    int vitalSignsSaved() {
        return db.scalar("select count(*) from Station..tbNurseVitalSigns where IdNum = '240102B'").toInt();
    }
    int chargeSlipsPosted() {
        return db.scalar("select count(*) from Hemodialysis..tbKidneyChargeSlipNumber where IdNum = '240102B'").toInt();
    }

    // The road taken with the question answered by a click on `answer`; the question asked.
    static QString endBy(const Road& road, frmMain& w, const char* answer, bool* ended) {
        QString asked;
        testsupport::ModalAnswers box;
        box.drive(QStringLiteral("The program is closing"), [&asked, answer](QWidget* shown) {
            asked = testsupport::modalText(shown);
            for (QAbstractButton* b : shown->findChildren<QAbstractButton*>())
                if (b->text().remove(u'&') == QLatin1String(answer))
                    return click(b);
            ADD_FAILURE() << "no button " << answer;
        });
        *ended = road.take(w);
        EXPECT_TRUE(box.done()) << "not asked";
        return asked;
    }
};

// Each kind of typed work, open when the program is to end: every road asks (No
// keeps everything), then one road's Yes ends the program without saving any of it.
TEST_F(ProgramEnd, EveryRoadAsksOnceOverTheTypedWorkOfEveryWindow) {
    const struct Work {
        const char* name;
        std::function<void(ProgramEnd&)> type;
        QString named;   // how the question names the windows
    } kWork[] = {
        {"vital signs in the workspace",
         [](ProgramEnd& t) { t.typeVitalSigns("140090", "372"); }, QStringLiteral("Clinical Procedures")},
        {"two charge lines in Post Charge",
         [](ProgramEnd& t) { t.openPostChargeWithTwoLines(); }, QStringLiteral("Post Charge")},
        {"charge lines, and vital signs in the workspace opened again",
         [](ProgramEnd& t) {
             t.openPostChargeWithTwoLines();
             ASSERT_FALSE(t.HasFatalFailure());
             t.ws = &frmFinal::instance();
             t.ws->openForCurrentPatient(false);
             ASSERT_TRUE(QTest::qWaitForWindowExposed(t.ws));
             t.typeVitalSigns("140090", "372");
         },
         QString()},
    };
    int yesBy = 0;
    for (const Work& work : kWork) {
        SCOPED_TRACE(work.name);
        startWithTheWorkspace(QStringLiteral("1001"), QStringLiteral("nurse1"));
        ASSERT_FALSE(HasFatalFailure());
        work.type(*this);
        ASSERT_FALSE(HasFatalFailure());
        const int vitalsBefore = vitalSignsSaved(), chargesBefore = chargeSlipsPosted();
        const bool inWorkspace = ws && ws->isVisible();
        {
            // A session's end that lets no one be asked is refused: nothing typed goes unasked.
            testsupport::ModalAnswers none;   // a box would be a stranger: it fails the test by its text
            EXPECT_FALSE(w->sessionMayEnd([] { return false; }));
        }
        for (const Road& road : kRoads) {
            SCOPED_TRACE(road.name);
            bool ended = true;
            const QString asked = endBy(road, *w, "No", &ended);
            if (!work.named.isEmpty()) {
                EXPECT_EQ(asked, kAsked.arg(work.named));
            } else {
                EXPECT_TRUE(asked == kAsked.arg("Post Charge, Clinical Procedures") ||
                            asked == kAsked.arg("Clinical Procedures, Post Charge"))
                    << asked.toStdString();
            }
            EXPECT_FALSE(ended);
            EXPECT_TRUE(w->isVisible()) << "No ended the program";
            if (inWorkspace) {
                ASSERT_TRUE(ws && ws->isVisible());
                EXPECT_EQ(ws->mskBloodP->displayText(), "140/090");
            }
            if (charge) {
                ASSERT_TRUE(charge->isVisible());
                EXPECT_EQ(charge->typedWorkNotSaved(), "2 charge lines typed are not saved");
            }
            EXPECT_FALSE(QApplication::activeModalWidget());
        }
        const Road& road = kRoads[yesBy++ % std::size(kRoads)];
        SCOPED_TRACE(road.name);
        bool ended = false;
        EXPECT_FALSE(endBy(road, *w, "Yes", &ended).isEmpty());
        EXPECT_TRUE(ended);
        EXPECT_TRUE(QTest::qWaitFor([this] { return !w->isVisible() && !(ws && ws->isVisible()) && !charge; }, 5000))
            << "a window outlived the program's end";
        EXPECT_EQ(vitalSignsSaved(), vitalsBefore);
        EXPECT_EQ(chargeSlipsPosted(), chargesBefore);
        EXPECT_FALSE(QApplication::activeModalWidget());
    }
}

// Nothing typed: each road ends the program at once, asking nothing, and the windows go with it.
TEST_F(ProgramEnd, WithoutTypedWorkEveryRoadEndsUnasked) {
    for (const Road& road : kRoads) {
        SCOPED_TRACE(road.name);
        startWithTheWorkspace(QStringLiteral("1001"), QStringLiteral("nurse1"));
        ASSERT_FALSE(HasFatalFailure());
        testsupport::ModalAnswers none;   // a box would be a stranger: it fails the test by its text
        EXPECT_TRUE(road.take(*w));
        EXPECT_TRUE(QTest::qWaitFor([this] { return !w->isVisible() && !ws; }, 5000))
            << "a window outlived the program's end";
    }
}

// xdotool at the display, the test's loop running meanwhile (the session manager answers
// in it); its output, none when it failed or did not end within `ms`.
std::optional<QString> atTheDisplay(const QStringList& args, int ms = 30000) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), args);
    if (!QTest::qWaitFor([&tool] { return tool.state() == QProcess::NotRunning; }, ms)) {
        tool.kill();
        tool.waitForFinished();
    }
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) return std::nullopt;
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// The newest visible window whose whole title matches `title`, waited for; its id, or empty.
// (A search ends early, finding nothing, when a window it reads goes away meanwhile: it is
// made again until the time is up.)
QString windowTitled(const QString& title) {
    QElapsedTimer waited;
    waited.start();
    QString found;
    while (found.isEmpty() && waited.elapsed() < 30000)
        found = atTheDisplay({"search", "--sync", "--onlyvisible", "--name", "^" + title + "$"},
                             int(30000 - waited.elapsed()))
                    .value_or(QString())
                    .section(u'\n', -1);
    return found;
}

// Gives the window the keyboard, as far as the desktop lets a tool do it; whether it has it.
bool giveKeyboard(const QString& window) {
    const auto active = [&window] { return atTheDisplay({"getactivewindow"}) == window; };
    if (active()) return true;
    atTheDisplay({"windowactivate", window}, 5000);
    return QTest::qWaitFor(active, 3000);
}

// Waits until the window that has the keyboard is titled `title`.
bool keyboardWith(const QString& title) {
    return QTest::qWaitFor([&title] { return atTheDisplay({"getactivewindow", "getwindowname"}) == title; }, 20000);
}

// The desktop's logout, with the program started on the real display as a workstation
// starts it and registered with the desktop's session manager (XSMP): over a charge line
// typed in Post Charge it asks the question, read at the display; No cancels the logout and
// the program stays, with the typed work (the next logout asks over it again); Yes lets the
// logout end the program, its save done without a cancel.
TEST(Logout, TheDesktopsLogoutAsksOverTypedWorkAndNoCancelsItOnARealDisplay) {
    if (QGuiApplication::platformName() != QLatin1String("xcb") ||
        QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        if (qEnvironmentVariableIsSet("HEMO_TEST_REAL_DISPLAY")) FAIL() << "no X display or no xdotool";
        GTEST_SKIP() << "a real display and xdotool";
    }
    testsupport::SessionManager desktop;
    ASSERT_FALSE(desktop.address().isEmpty()) << "the session manager could not listen";
    testsupport::TestDb db;
    db.seedDemo();
    testsupport::ComponentOnTestDb component{db};
    QTemporaryDir data;

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SESSION_MANAGER", desktop.address());
    env.insert("XDG_DATA_HOME", data.path());
    // On a real display, as scripts/on-xvfb runs a checked build (see there).
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":strict_string_checks=0");
    env.insert("LSAN_OPTIONS", env.value("LSAN_OPTIONS") +
                                   ":suppressions=" HEMO_SOURCE_DIR "/../cmake/sanitizers/desktop-leaks.supp");
    // The words of each message box the program shows, on its standard error.
    env.insert("QT_PLUGIN_PATH", QCoreApplication::applicationDirPath() + "/test-plugins");
    env.insert("QT_QPA_GENERIC_PLUGINS", "words_probe");
    program.setProcessEnvironment(env);
    QString said;
    QObject::connect(&program, &QProcess::readyReadStandardError,
                     [&] { said += QString::fromUtf8(program.readAllStandardError()); });
    program.start(HEMO_PROGRAM);
    ASSERT_TRUE(program.waitForStarted());
    const auto ended = [&program] { return program.state() == QProcess::NotRunning; };
    const auto stop = qScopeGuard([&] {
        if (ended()) return;
        program.kill();
        program.waitForFinished();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return desktop.registered() || ended(); }, 60000))
        << "the program never registered with the session manager";
    ASSERT_TRUE(desktop.registered()) << desktop.messages().join(", ").toStdString();

    // Signed in, a patient chosen from a name search and a charge line begun, by keys alone.
    const QString signIn = windowTitled(QStringLiteral("Hemodialysis - Sign In"));
    ASSERT_FALSE(signIn.isEmpty()) << "no sign-in";
    EXPECT_TRUE(giveKeyboard(signIn)) << "the sign-in never had the keyboard";
    ASSERT_TRUE(atTheDisplay({"type", "--delay", "20", "1001\rnurse1\r"}));
    const QString main = windowTitled(QStringLiteral("LUMORA - Hemodialysis.*"));
    ASSERT_FALSE(main.isEmpty()) << "no main window";
    EXPECT_TRUE(giveKeyboard(main)) << "the main window never had the keyboard";
    for (const QStringList& keys : {QStringList{"type", "--delay", "20", "BAUTISTA\r"},
                                    QStringList{"key", "--delay", "20", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab",
                                                "Tab", "Tab", "Tab", "Return", "alt+c"}})
        ASSERT_TRUE(atTheDisplay(keys)) << keys.join(' ').toStdString();
    // The line is typed once Post Charge has the keyboard (what is typed ahead of a window
    // that opens is another test's).
    ASSERT_FALSE(windowTitled(QStringLiteral("Post Charge")).isEmpty()) << "no Post Charge";
    ASSERT_TRUE(keyboardWith(QStringLiteral("Post Charge"))) << "Post Charge never had the keyboard";
    ASSERT_TRUE(atTheDisplay({"type", "--delay", "20", "CS\r21004\r"}));
    // Its Exit asks over the line typed (so every key typed has reached it); No stays.
    ASSERT_TRUE(atTheDisplay({"key", "alt+e"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return said.contains("message box: 1 charge line typed is not saved"); }, 20000))
        << said.toStdString();
    ASSERT_TRUE(keyboardWith(QStringLiteral("Hemo Dialysis Module")));
    ASSERT_TRUE(atTheDisplay({"key", "n"}));
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return !atTheDisplay({"search", "--onlyvisible", "--name", "^Hemo Dialysis Module$"}); }, 20000))
        << "the Exit's question stayed";

    // The logout: the program asks over the typed work, in its words (written out by the probe),
    // and is answered by a key.
    const QString question = QStringLiteral("message box: ") + kAsked.arg(QStringLiteral("Post Charge")).replace(u'\n', QLatin1String("\\n"));
    const auto logoutAskedAndAnsweredBy = [&](const char* key) {
        const qsizetype before = said.count(question);
        const qsizetype from = desktop.messages().size();
        desktop.askLogout();
        if (!QTest::qWaitFor([&] { return said.count(question) > before; }, 20000) ||
            !keyboardWith(QStringLiteral("Hemodialysis")))
            return false;
        // Asked inside the interaction the session manager granted, before the logout goes on.
        const QStringList meanwhile = desktop.messages().mid(from);
        EXPECT_TRUE(meanwhile.contains("Interact") && !meanwhile.contains("SaveYourselfDone success") &&
                    !meanwhile.contains("Die"))
            << desktop.messages().join(", ").toStdString();
        return bool(atTheDisplay({"key", key}));
    };
    EXPECT_TRUE(logoutAskedAndAnsweredBy("n")) << said.toStdString();
    // The logout cancelled, the program ends that save unsaved (the next logout comes after it).
    ASSERT_TRUE(QTest::qWaitFor([&] { return desktop.messages().contains("SaveYourselfDone failure"); }, 20000))
        << desktop.messages().join(", ").toStdString();
    EXPECT_TRUE(desktop.messages().contains("InteractDone cancel-shutdown")) << desktop.messages().join(", ").toStdString();
    EXPECT_FALSE(ended()) << "No ended the program";
    EXPECT_FALSE(windowTitled(QStringLiteral("Post Charge")).isEmpty()) << "Post Charge closed at No";

    // The next logout asks over the same typed work; Yes ends the program with the logout.
    EXPECT_TRUE(logoutAskedAndAnsweredBy("y")) << said.toStdString();
    ASSERT_TRUE(QTest::qWaitFor(ended, 30000)) << "the program outlived the logout: "
                                               << desktop.messages().join(", ").toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    const QStringList told = desktop.messages();
    const QStringList second = told.mid(told.lastIndexOf("SaveYourself"));
    EXPECT_TRUE(second.contains("InteractDone") && second.contains("SaveYourselfDone success") &&
                !second.contains("InteractDone cancel-shutdown"))
        << told.join(", ").toStdString();
}

} // namespace programend
