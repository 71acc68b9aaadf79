// Every window the keyboard sweep opens, with the database server taken away under
// it: once stopped (every session of the unit's database ended, none let in), once
// with the connection cut on its way (a network between, its connections ended and
// none let through). In each window every button is pressed, every box and grid
// cell typed into and left by Enter, Tab and Escape, every Alt letter pressed and
// (the main window's) every menu item chosen, through the event loop, each window
// that opens over it answered as a hurried nurse answers it. Nothing may crash and no exception may reach the event loop
// (the shared test main fails the test on one); every message is in words (no
// statement, no server's code); what a refusal met stays typed, and the window
// goes on taking keys.
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "AllWindows.h"
#include "app/frmMain.h"
#include "platform/ui/Application.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MsgBox.h"
#include "support/KeySweep.h"
#include "support/LostServer.h"
#include "support/ModalAnswers.h"
#include "support/SessionOverRelay.h"
#include "support/WidgetDriver.h"

namespace lostserversweep {

enum class Away { Stopped, Cut };

// The keys that leave a box or a cell, each pressed after a value typed anew.
const std::pair<Qt::Key, const char*> kLeavingKeys[] = {
    {Qt::Key_Return, "Enter"}, {Qt::Key_Tab, "Tab"}, {Qt::Key_Escape, "Escape"}};

// A message in words: no statement, no name of a table, no code or words of the server's own.
bool inWords(const QString& text) {
    static const QRegularExpression kStatement(
        QStringLiteral("\\bselect\\b.*\\bfrom\\b|\\binsert into\\b|\\bupdate\\b.*\\bset\\b|\\bdelete from\\b|\\w\\.\\.\\w"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression kServersOwn(
        QStringLiteral("SQLSTATE|\\b(ERROR|FATAL|PANIC):|QPSQL|QSQLITE|libpq|server closed the connection|"
                       "terminating connection|connection to server|\\b(08|53|57|58|XX)[0-9A-Z]{3}\\b|\\b[0-9]{2}P[0-9]{2}\\b"));
    return !kStatement.match(text).hasMatch() && !kServersOwn.match(text).hasMatch();
}

// The letters and digits of a text, upper-cased: what a box shows of what was typed,
// whatever its mask or case adds.
QString essence(const QString& text) {
    QString out;
    for (const QChar c : text)
        if (c.isLetterOrNumber()) out += c.toUpper();
    return out;
}

QString nameOf(const QWidget* w) {
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// Answers every window that opens over the swept one as a hurried nurse does: a message
// by its default button, any other window closed by its cancel (a window that asks
// first and stays is then dropped: its question answered No keeps it), a menu closed.
// The words of every message are kept.
class AnswerEveryWindow : public QObject {
public:
    AnswerEveryWindow() {
        connect(&m_timer, &QTimer::timeout, this, [this] { answer(); });
        m_timer.start(5);
    }
    // The swept window and what lies under it are no windows to answer.
    void spare(QWidget* window) {
        m_spared.clear();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != window && !window->isAncestorOf(w)) m_spared << w;
        m_spared << window;
    }
    QStringList takeTold() { return std::exchange(m_told, {}); }
    bool busy() const {
        QWidget* modal = QApplication::activeModalWidget();
        return QApplication::activePopupWidget() || (modal && !m_spared.contains(modal));
    }

private:
    void answer() {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || m_spared.contains(modal) || !modal->isVisible()) return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (box->property("answeredBySweep").toBool()) return;   // (its click is under way)
            box->setProperty("answeredBySweep", true);
            m_told << box->text();
            QAbstractButton* button = box->defaultButton();
            if (!button && !box->buttons().isEmpty()) button = box->buttons().constFirst();
            if (button) soon(button, [](QWidget* b) { static_cast<QAbstractButton*>(b)->click(); });
            return;
        }
        if (modal->property("closingBySweep").toBool()) return;
        modal->setProperty("closingBySweep", true);
        const int tries = modal->property("closedBySweep").toInt() + 1;
        modal->setProperty("closedBySweep", tries);
        soon(modal, [tries](QWidget* w) {
            w->setProperty("closingBySweep", false);
            auto* dialog = qobject_cast<QDialog*>(w);
            if (tries > 3) {
                ui::dropTypedWork(w);
                if (dialog) dialog->done(QDialog::Rejected);
                else w->close();
            } else if (dialog) {
                dialog->reject();
            } else {
                w->close();
            }
        });
    }

    // Done from the event loop, not inside the timer's own call: a window the answer
    // opens (a question before closing) is answered by the same timer, which Qt does
    // not call again inside itself.
    void soon(QWidget* w, std::function<void(QWidget*)> act) {
        QMetaObject::invokeMethod(
            this, [w = QPointer<QWidget>(w), act = std::move(act)] { if (w) act(w); }, Qt::QueuedConnection);
    }

    QTimer m_timer;
    QList<QPointer<QWidget>> m_spared;
    QStringList m_told;
};

// The server away for as long as it lives, the way the pass takes it away.
class ServerAway {
public:
    ServerAway(Away how, testsupport::TestDb& db, testsupport::SessionOverRelay* network) : m_network(network) {
        if (how == Away::Stopped) {
            m_lost.emplace(db);
            return;
        }
        m_network->relay().holdOff();
        m_network->relay().endConnections();
    }
    ~ServerAway() {
        if (m_lost) m_lost->back();
        else m_network->relay().letIn();
    }
    ServerAway(const ServerAway&) = delete;
    ServerAway& operator=(const ServerAway&) = delete;

private:
    std::optional<testsupport::LostServer> m_lost;
    testsupport::SessionOverRelay* m_network;
};

// The sweep of one window, resumed where it stopped when an action closed the window
// (Exit, Escape where Escape is the window's cancel): every action runs once.
class WindowSweep {
public:
    WindowSweep(const char* name, Away how, allwindows::DemoUnit& unit, testsupport::SessionOverRelay* network)
        : m_name(QLatin1String(name)), m_how(how), m_unit(unit), m_network(network) {}

    // Runs on the open window until the sweep is done or the window closed: true when done.
    bool run(QWidget* window) {
        m_window = window;
        m_step = 0;
        AnswerEveryWindow answers;
        m_answers = &answers;
        answers.spare(window);
        testsupport::RealMessageBoxes real;
        const QList<QWidget*> before = QApplication::topLevelWidgets();
        const QList<QMdiSubWindow*> inside = subWindows();
        const bool enabled = window->isEnabled();   // (the splash is not, by design)
        bool done = false;
        {
            ServerAway away(m_how, m_unit.db(), m_network);
            done = pressButtons() && typeInBoxes() && typeInGrids() && pressAltLetters() && triggerMenus();
        }
        settle();
        if (open()) stillTakesKeys(enabled);
        // What the sweep opened beside the window goes, as the nurse closes it.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!before.contains(w) && w->isVisible() && !qobject_cast<QMenu*>(w)) closeOutright(w);
        for (QMdiSubWindow* sub : subWindows())
            if (!inside.contains(sub)) closeOutright(sub);
        settle();
        m_answers = nullptr;
        return done;
    }

    QStringList faults;
    int actionsRun() const { return m_done; }

private:
    QList<QMdiSubWindow*> subWindows() const {
        QList<QMdiSubWindow*> out;
        if (auto* area = m_unit.main().findChild<QMdiArea*>()) out = area->subWindowList();
        return out;
    }

    static void closeOutright(QWidget* w) {
        ui::dropTypedWork(w);
        if (auto* dialog = qobject_cast<QDialog*>(w)) dialog->done(QDialog::Rejected);
        w->close();
    }

    // The event loop runs until what the action started is done and its windows are answered.
    void settle() {
        QElapsedTimer waited;
        waited.start();
        do {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        } while ((m_answers && m_answers->busy()) && waited.elapsed() < 10000);
        QCoreApplication::processEvents();
    }

    bool open() const { return m_window && m_window->isVisible(); }

    // The nurse's click in a box of the window gives the window the keyboard, whatever
    // had it (a message just closed may have left it with none).
    void activate() {
        QWidget* window = m_window->window();   // (a child window's frame is the main window's)
        if (!window->isActiveWindow()) testsupport::bringForward(window, 1000);
    }

    // The server back, the window goes on as before: nothing the sweep met is left
    // open over it, and keys typed after a click in its first box show in a box of it
    // (the box clicked, or one that its own check on leaving keeps the caret in).
    void stillTakesKeys(bool enabledBefore) {
        const QString road = QStringLiteral("%1, %2, the server back").arg(m_name, how());
        if (enabledBefore && !m_window->isEnabled()) faults << road + QStringLiteral(": the window is disabled");
        if (m_answers->busy()) faults << road + QStringLiteral(": a window is left open over it");
        const QStringList names = testsupport::boxesTakingTyping(m_window);
        QWidget* first = nullptr;
        for (const QString& name : names)
            if (QWidget* box = m_window->findChild<QWidget*>(name);
                box && !qobject_cast<ui::FlexGrid*>(box) && box->isVisible()) {
                first = box;
                break;
            }
        if (!first) return;
        const auto shown = [&] {
            QStringList out;
            for (const QString& name : names)
                for (QWidget* box : m_window->findChildren<QWidget*>(name)) out << essence(testsupport::shownText(box));
            return out;
        };
        activate();
        QLineEdit* line = testsupport::lineOfBox(first);
        QTest::mouseClick(line ? static_cast<QWidget*>(line) : first, Qt::LeftButton);
        settle();
        const QStringList before = shown();
        for (const Qt::Key key : {Qt::Key_1, Qt::Key_2, Qt::Key_A, Qt::Key_B}) {
            activate();
            QWidget* focus = QApplication::focusWidget();
            if (!m_window || !focus || !(focus == m_window || m_window->isAncestorOf(focus))) break;
            // Typed over all it holds: a full box (a date, a name at its length) takes a key too.
            QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(focus, key);
            settle();
            if (!open() || shown() != before) return;
        }
        if (open()) faults << road + QStringLiteral(": %1 clicked, the keys typed show nowhere").arg(nameOf(first));
    }

    QString how() const { return m_how == Away::Stopped ? QStringLiteral("server stopped") : QStringLiteral("connection cut"); }

    // One action of the sweep: skipped when it ran before the window last closed. Its
    // messages are checked and an exception it let reach the event loop named by it.
    // False when the window is gone.
    // The action returns what it typed into `box`, if anything.
    bool act(const QString& what, const std::function<QString()>& action, QWidget* box = nullptr) {
        if (m_step++ < m_done) return open();
        ++m_done;
        if (!open()) return false;
        const int uncaught = ui::Application::uncaught();
        QPointer<QWidget> kept(box);
        const QString typed = action();
        settle();
        const QStringList told = m_answers->takeTold();
        const QString road = QStringLiteral("%1, %2, %3").arg(m_name, how(), what);
        if (ui::Application::uncaught() != uncaught) faults << road + QStringLiteral(": an exception reached the event loop");
        for (const QString& text : told)
            if (!inWords(text)) faults << road + QStringLiteral(": a message not in words: ") + text;
        // A refusal keeps what was typed.
        const bool refused = std::any_of(told.begin(), told.end(),
                                         [](const QString& t) { return t.contains(QLatin1String("cannot be reached")); });
        if (refused && !typed.isEmpty() && kept && open() && kept->isVisible() &&
            !essence(testsupport::shownText(kept)).contains(essence(typed)))
            faults << road + QStringLiteral(": the refusal lost what was typed (%1 shows \"%2\")")
                                 .arg(nameOf(kept), testsupport::shownText(kept));
        return open();
    }

    bool pressButtons() {
        // (A button may go with what an earlier one did.)
        QList<QPointer<QAbstractButton>> all;
        for (QAbstractButton* b : m_window->findChildren<QAbstractButton*>()) all << b;
        for (const QPointer<QAbstractButton>& button : all) {
            if (!button || button->window() != m_window || !button->isVisible() || !button->isEnabled() ||
                partOfAControl(button))
                continue;
            if (!act(QStringLiteral("its button %1").arg(nameOf(button)), [button] {
                    if (button && button->isVisible() && button->isEnabled()) testsupport::click(button);
                    return QString();
                }))
                return false;
        }
        return true;
    }

    // Buttons that belong to a control (a tab strip's arrows, a spin box's, a calendar's).
    static bool partOfAControl(const QWidget* w) {
        for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
            if (qobject_cast<const QTabBar*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
                qobject_cast<const QCalendarWidget*>(p) || qobject_cast<const QComboBox*>(p))
                return true;
        return false;
    }

    // A value the box shows once typed: a digit, or a letter where digits are refused.
    static QString typeSomething(QWidget* box) {
        const QPointer<QWidget> guard(box);
        const QString before = essence(testsupport::shownText(box));
        for (const auto& [key, text] : {std::pair{Qt::Key_1, "1"}, std::pair{Qt::Key_A, "A"}}) {
            if (!guard || !QApplication::focusWidget()) return {};
            QTest::keyClick(QApplication::focusWidget(), key);
            if (guard && essence(testsupport::shownText(guard)) != before) return QLatin1String(text);
        }
        return {};
    }

    bool typeInBoxes() {
        const QStringList names = testsupport::boxesTakingTyping(m_window);
        for (const QString& name : names) {
            if (name == QLatin1String("FlexGrid")) continue;
            QPointer<QWidget> box;
            for (QWidget* w : m_window->findChildren<QWidget*>(name))
                if (w->isVisible() && w->isEnabled()) box = w;
            if (!box || qobject_cast<ui::FlexGrid*>(box)) continue;
            for (const auto& [key, keyName] : kLeavingKeys) {
                if (!act(QStringLiteral("%1 typed into and left by %2").arg(name, QLatin1String(keyName)),
                         [&, key = key] {
                             if (!box || !box->isVisible() || !box->isEnabled()) return QString();
                             activate();
                             QLineEdit* line = testsupport::lineOfBox(box);
                             QTest::mouseClick(line ? static_cast<QWidget*>(line) : box.data(), Qt::LeftButton);
                             settle();
                             if (!box || !QApplication::focusWidget()) return QString();
                             const QString typed = typeSomething(box);
                             if (QApplication::focusWidget()) QTest::keyClick(QApplication::focusWidget(), key);
                             return typed;
                         },
                         box))
                    return false;
            }
        }
        return true;
    }

    // Every visible column of every grid's first row: a click on the cell, a value, and
    // Enter, Tab and Escape; an entry grid looks up what Enter enters.
    bool typeInGrids() {
        QList<QPointer<ui::FlexGrid>> grids;
        for (ui::FlexGrid* g : m_window->findChildren<ui::FlexGrid*>()) grids << g;
        for (const QPointer<ui::FlexGrid>& grid : grids) {
            if (!grid || !grid->isVisible() || !grid->isEnabled() || grid->window() != m_window || grid->Rows() < 2) continue;
            const int cols = std::min(grid->Cols(), 10);
            for (int col = grid->FixedCols(); grid && col < cols; ++col) {
                if (col >= grid->Cols() || grid->ColWidth(col) <= 0) continue;
                for (const auto& [key, keyName] : kLeavingKeys) {
                    const QString what = QStringLiteral("%1 (1, %2) typed into and left by %3")
                                             .arg(nameOf(grid)).arg(col).arg(QLatin1String(keyName));
                    if (!act(what,
                             [this, grid, col, key = key] {
                                 if (!grid || !grid->isVisible() || grid->Rows() < 2 || col >= grid->Cols()) return QString();
                                 activate();
                                 const QRect cell = grid->visualRect(grid->model()->index(1, col));
                                 QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
                                 QCoreApplication::processEvents();
                                 if (!QApplication::focusWidget()) return QString();
                                 const QString typed = typeSomething(grid);
                                 const bool editing = grid && grid->isEditing();
                                 if (QApplication::focusWidget()) QTest::keyClick(QApplication::focusWidget(), key);
                                 return editing ? typed : QString();
                             },
                             grid))
                        return false;
                }
            }
        }
        return true;
    }

    bool pressAltLetters() {
        QSet<QChar> letters;
        const auto buttons = m_window->findChildren<QAbstractButton*>();
        for (const QAbstractButton* b : buttons)
            if (b->window() == m_window && b->isVisible() && b->isEnabled())
                if (const int amp = b->text().indexOf(QLatin1Char('&')); amp >= 0 && amp + 1 < b->text().size())
                    letters << b->text().at(amp + 1).toUpper();
        for (const QTabBar* bar : m_window->findChildren<QTabBar*>())
            for (int i = 0; i < bar->count(); ++i)
                if (const int amp = bar->tabText(i).indexOf(QLatin1Char('&')); amp >= 0 && amp + 1 < bar->tabText(i).size())
                    letters << bar->tabText(i).at(amp + 1).toUpper();
        QList<QChar> sorted(letters.begin(), letters.end());
        std::sort(sorted.begin(), sorted.end());
        for (const QChar letter : sorted) {
            if (!letter.isLetterOrNumber()) continue;
            if (!act(QStringLiteral("Alt+%1").arg(letter), [this, letter] {
                    QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : m_window.data();
                    QTest::keyClick(to, Qt::Key(letter.unicode()), Qt::AltModifier);
                    return QString();
                }))
                return false;
        }
        return true;
    }

    // The main window's menu items (its exits aside: the program would end under the sweep).
    bool triggerMenus() {
        auto* bar = m_window->findChild<QMenuBar*>();
        if (!bar || bar->window() != m_window) return true;
        QList<QPointer<QAction>> items;
        for (QAction* item : bar->findChildren<QAction*>()) items << item;
        for (const QPointer<QAction>& item : items) {
            if (!item || item->menu() || item->isSeparator() || !item->isEnabled() || !item->isVisible() ||
                item->text().isEmpty() || item->text().contains(QLatin1String("Exit")))
                continue;
            const QPointer<QAction> action = item;
            if (!act(QStringLiteral("its menu item %1").arg(item->objectName().isEmpty() ? item->text() : item->objectName()),
                     [action] {
                         if (action && action->isEnabled()) action->trigger();
                         return QString();
                     }))
                return false;
        }
        return true;
    }

    QString m_name;
    Away m_how;
    allwindows::DemoUnit& m_unit;
    testsupport::SessionOverRelay* m_network;
    QPointer<QWidget> m_window;
    AnswerEveryWindow* m_answers = nullptr;
    int m_step = 0, m_done = 0;
};

// The windows in a few parts, each a test of its own (the test programs run their tests in
// several processes): every part sweeps its windows on one demo unit.
constexpr int kParts = 6;

struct Part {
    Away how;
    int part;
};

std::string partName(const ::testing::TestParamInfo<Part>& info) {
    return std::string(info.param.how == Away::Stopped ? "ServerStopped" : "ConnectionCut") + "_Part" +
           std::to_string(info.param.part + 1);
}

class LostServerSweep : public ::testing::TestWithParam<Part> {};

TEST_P(LostServerSweep, EveryWindowTellsARefusalInWordsAndKeepsWhatWasTyped) {
    if (!testsupport::TestDb::onPostgres()) GTEST_SKIP() << "PostgreSQL only (HEMO_TEST_PG)";
    const Part p = GetParam();
    allwindows::DemoUnit unit;
    std::optional<testsupport::SessionOverRelay> network;
    if (p.how == Away::Cut) network.emplace(unit.db());
    QStringList faults;
    const auto& windows = allwindows::windows();
    for (size_t i = size_t(p.part); i < windows.size(); i += kParts) {
        const allwindows::Window& w = windows[i];
        SCOPED_TRACE(w.name);
        // One sweep for each window the opening shows (the exam picker shows one per layout).
        std::vector<std::unique_ptr<WindowSweep>> sweeps;
        // Opened again where an action closed it, until every action ran.
        for (bool again = true; again;) {
            again = false;
            size_t shown = 0;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            w.open(unit, [&](QWidget* window) {
                if (shown == sweeps.size())
                    sweeps.push_back(std::make_unique<WindowSweep>(w.name, p.how, unit, network ? &*network : nullptr));
                WindowSweep& sweep = *sweeps[shown++];
                const int before = sweep.actionsRun();
                // (A window closed by the same action at each opening would never be done.)
                if (!sweep.run(window) && sweep.actionsRun() > before) again = true;
            });
        }
        for (const auto& sweep : sweeps) faults << sweep->faults;
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(, LostServerSweep, ::testing::ValuesIn([] {
                             std::vector<Part> parts;
                             for (Away how : {Away::Stopped, Away::Cut})
                                 for (int part = 0; part < kParts; ++part) parts.push_back({how, part});
                             return parts;
                         }()),
                         partName);

} // namespace lostserversweep
