// Every window of the program's own list (the one the keyboard and legibility sweeps
// walk), found writing by what it writes: its every write is on the one save road
// (session::WindowSave) or guarded against a second try. On a shared server a network
// away each window whose save is on the road is then driven with its first commit's
// answer lost and its button pressed again, and on to the road's end: the rows read
// back once, and the words are the road's. A window found writing that is not on the
// road, or that has no way to be driven, fails.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QApplication>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <iostream>
#include <optional>
#include <set>

#include "AllWindows.h"
#include "SaveRoads.h"
#include "app/Openers.h"
#include "assessment/frmAssessmentEntry.h"
#include "charging/ChargeEntryGrid.h"
#include "charging/ChargeTestData.h"
#include "charging/frmCharge.h"
#include "charging/frmChargeSlipVerification.h"
#include "charging/frmPostReceivable.h"
#include "dialysis/frmBuildMachine.h"
#include "dialysis/frmTreatmentSheet.h"
#include "discharge/frmClearPatient.h"
#include "discharge/frmDischargeMenu.h"
#include "discharge/frmHBPS.h"
#include "ledger/frmReceivable.h"
#include "platform/components/Brenmark_clsCodeSearch.h"
#include "platform/db/Error.h"
#include "platform/db/WriteWatch.h"
#include "platform/ui/Application.h"
#include "platform/ui/WaitGate.h"
#include "platform/ui/FlexGrid.h"
#include "patients/frmRegistration.h"
#include "patients/frmSearchPatient.h"
#include "platform/ui/MsgBox.h"
#include "requests/frmPendingList.h"
#include "requests/frmRequestEntry.h"
#include "requests/frmReturn.h"
#include "session/Session.h"
#include "session/SharedComponents.h"
#include "session/Tirranel_clshemomain.h"
#include "session/UserRights.h"
#include "session/frmUserSetting.h"
#include "workspace/frmFinal.h"
#include "workspace/frmPostDiet.h"
#include "session/WindowSave.h"
#include "support/ModalAnswers.h"
#include "support/KeySweep.h"
#include "support/SessionOverRelay.h"
#include "support/WidgetDriver.h"

namespace saveroadsweep {

using testsupport::ModalAnswers;

// Its saves go by the road: it holds a session::WindowSave (found by its C++ type).
bool onTheRoad(const QWidget* window) {
    for (QObject* child : window->findChildren<QObject*>())
        if (dynamic_cast<session::WindowSave*>(child)) return true;
    return false;
}

// ---------------------------------------------------------------------------
// The windows that write, found by what they write: each window of the list driven
// through every button (and every button again after each choice of its option
// buttons), Enter in each box and list, a double click on each list's first row and
// (the main window's) every menu item, the statement layer handing over each write.
// A write in the transaction of a window's save is on the save road (its second try
// is found stored by its key); a record nobody waits for, the connection sends again
// under a key of its own. Any other write, a step of its own, must be guarded against
// a second try by its statement: sent again as it was, it leaves the rows as they were.

// The writes of the program while it lives, as the statement layer sees them.
class WriteLog {
public:
    WriteLog() : m_previous(db::watchWrites([this](const db::WriteSeen& w) { m_seen << w; })) {}
    ~WriteLog() { db::watchWrites(m_previous); }
    WriteLog(const WriteLog&) = delete;
    WriteLog& operator=(const WriteLog&) = delete;
    QList<db::WriteSeen> take() { return std::exchange(m_seen, {}); }

private:
    QList<db::WriteSeen> m_seen;
    db::WriteWatch m_previous;
};

// The tables a statement writes ("Db..table", as the program names them).
QStringList tablesWritten(const QString& sql) {
    static const QRegularExpression kTarget(
        QStringLiteral("\\b(?:insert\\s+into|update|delete\\s+from)\\s+([A-Za-z_][A-Za-z0-9_]*\\s*\\.\\s*(?:dbo)?\\s*\\."
                       "\\s*[A-Za-z_][A-Za-z0-9_]*)"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (auto it = kTarget.globalMatch(sql); it.hasNext();) out << it.next().captured(1).remove(QLatin1Char(' '));
    out.removeDuplicates();
    return out;
}

// What the tables hold, row by row, in an order of its own.
QStringList contents(testsupport::TestDb& db, const QStringList& tables) {
    QStringList out;
    for (const QString& table : tables) {
        const db::Recordset rs = db.query(QStringLiteral("select * from %1").arg(table));   // (a name from code)
        QStringList rows;
        for (int r = 0; r < rs.RecordCount(); ++r) {
            QStringList fields;
            for (int f = 0; f < rs.FieldCount(); ++f) fields << rs.value(r, f).toString();
            rows << fields.join(QLatin1Char('|'));
        }
        rows.sort();
        out << table << rows;
    }
    return out;
}

// A statement's target "Db..table" as the embedded database names it ("db__table").
QString embeddedName(const QString& table) {
    QStringList parts = table.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    parts.removeAll(QStringLiteral("dbo"));
    return parts.join(QStringLiteral("__")).toLower();
}

// The key of its own by which the database refused an insert sent again: the step's
// receipt, or a unique key of the table written whose values the row sent holds
// already, named with its columns ("its key Db..table (A, B)"). Empty when no such key
// refused it (another rule did, or a key the statement does not fill).
QString refusingKey(testsupport::TestDb& db, const db::WriteSeen& s) {
    static const QRegularExpression kInsert(
        QStringLiteral("^\\s*insert\\s+into\\s+([A-Za-z0-9_.]+)\\s*\\(([^)]*)\\)\\s*values\\s*\\(([^)]*)\\)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = kInsert.match(s.sql);
    if (!m.hasMatch()) return {};
    const QString table = m.captured(1);
    if (table.endsWith(QLatin1String("tbSaveReceipt"), Qt::CaseInsensitive)) return QStringLiteral("its receipt");
    const QStringList columns = m.captured(2).split(QLatin1Char(','));
    const QStringList values = m.captured(3).split(QLatin1Char(','));
    if (columns.size() != values.size()) return {};
    // Each column filled by a bound value, with that value.
    QMap<QString, QVariant> sent;
    qsizetype param = 0;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (values[i].trimmed() != QLatin1String("?")) {
            param += values[i].count(QLatin1Char('?'));
            continue;
        }
        sent.insert(columns[i].trimmed().toLower(), s.params.value(param++));
    }
    const db::Recordset keys = db.query(
        QStringLiteral("select il.name, ii.name from pragma_index_list(?) il join pragma_index_info(il.name) ii "
                       "where il.\"unique\" = 1 order by il.name, ii.seqno"),
        {embeddedName(table)});
    QMap<QString, QStringList> columnsOf;
    for (int r = 0; r < keys.RecordCount(); ++r) columnsOf[keys.value(r, 0).toString()] << keys.value(r, 1).toString();
    for (const QStringList& key : std::as_const(columnsOf)) {
        QStringList where;
        db::Params held;
        for (const QString& column : key) {
            if (!sent.contains(column.toLower())) break;
            where << column + QStringLiteral(" = ?");
            held << sent.value(column.toLower());
        }
        if (where.size() != key.size()) continue;
        if (db.scalar(QStringLiteral("select count(*) from %1 where %2").arg(table, where.join(QStringLiteral(" and "))), held)
                .toInt() > 0)
            return QStringLiteral("its key %1 (%2)").arg(table, key.join(QStringLiteral(", ")));
    }
    return {};
}

// A step's writes sent again, one statement after another, as its second try sends
// them (the same statements, the same values, in a transaction rolled back after).
// Guarded only where each statement changes nothing (its `where`, or its key's
// conflict clause, finds what the first try wrote) until the database refuses one by
// the step's own guard (its key, its receipt), which takes the rest of the try with
// it: `guard` names what kept each from writing again. A statement that writes
// again, or a refusal by anything else, is the `fault`.
struct Replay {
    QString guard;
    QString fault;
};

Replay replayed(testsupport::TestDb& db, const QList<db::WriteSeen>& steps) {
    QStringList guards;
    db::Transaction tx(db.conn());   // (rolled back)
    for (const db::WriteSeen& s : steps) {
        const QStringList tables = tablesWritten(s.sql);
        const QStringList before = contents(db, tables);
        try {
            db.conn().exec(s.sql, s.params);
        } catch (const db::Error&) {
            const QString key = refusingKey(db, s);
            if (key.isEmpty()) return {{}, QStringLiteral("refused by no guard of its own: ") + s.sql.simplified()};
            guards << key;
            guards.removeDuplicates();
            return {guards.join(QStringLiteral(", ")), {}};
        }
        if (contents(db, tables) != before) return {{}, QStringLiteral("writes again: ") + s.sql.simplified()};
        const QString kind = s.sql.contains(QLatin1String("on conflict"), Qt::CaseInsensitive) ? QStringLiteral("its key")
                                                                                               : QStringLiteral("its where");
        guards << QStringLiteral("%1 %2").arg(kind, tables.join(QStringLiteral(", ")));
    }
    guards.removeDuplicates();
    return {guards.join(QStringLiteral(", ")), {}};
}

// Answers the windows that an action opens over the swept one, as a nurse does who
// goes on: a message by its default key (Enter), an access validation with the
// employee's codes (and a reason, where it asks one), any other window closed by its
// cancel. (Where message boxes are the demo unit's script, it answers them by their
// default button itself.) Only once `ready` says so: the windows before are another's.
class AnswerAsANurse : public QObject {
public:
    explicit AnswerAsANurse(QWidget* swept, std::function<bool()> ready = {}) : m_swept(swept), m_ready(std::move(ready)) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) m_spared << w;
        connect(&m_timer, &QTimer::timeout, this, [this] { answer(); });
        ui::runDuringWaits(&m_timer);
        m_timer.start(5);
    }
    bool busy() const {
        QWidget* modal = QApplication::activeModalWidget();
        return QApplication::activePopupWidget() || (modal && modal != m_swept && !m_spared.contains(modal));
    }
    // The next action begins: its windows are answered afresh.
    void anew() { m_answered = 0; }
    // What the messages it answered said, in order.
    QStringList told;

private:
    void answer() {
        if (m_ready && !m_ready()) return;
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == m_swept || m_spared.contains(modal) || !modal->isVisible() || !modal->isEnabled() ||
            modal->property("answeredBySweep").toBool())
            return;
        modal->setProperty("answeredBySweep", true);
        if (auto* box = qobject_cast<QMessageBox*>(modal)) told << box->text();
        QMetaObject::invokeMethod(
            this,
            [w = QPointer<QWidget>(modal), answered = ++m_answered] {
                if (!w) return;
                if (auto* box = qobject_cast<QMessageBox*>(w.data())) {
                    QWidget* focus = QApplication::focusWidget();
                    if (answered <= kAnswersBeforeGivingUp) {
                        QTest::keyClick(focus && box->isAncestorOf(focus) ? focus : box, Qt::Key_Return);
                    } else if (QAbstractButton* last = box->escapeButton() ? box->escapeButton()
                                                                              : box->buttons().value(box->buttons().size() - 1)) {
                        // (A window that asks on and on is answered by its last button in the end: No, Cancel.)
                        last->click();
                    }
                    return;
                }
                const QString name = w->objectName();
                if (answered <= kAnswersBeforeGivingUp &&
                    (name == QLatin1String("frmUserValidation") || name == QLatin1String("frmTransaction_UserValidation"))) {
                    auto* id = w->findChild<QLineEdit*>(QStringLiteral("txtUserID"));
                    auto* access = w->findChild<QLineEdit*>(QStringLiteral("txtAccessCode"));
                    if (id && access) {
                        testsupport::typeText(id, QStringLiteral("1002"));
                        testsupport::pressKey(id, Qt::Key_Return);
                        testsupport::typeText(access, QStringLiteral("nurse2"));
                        if (auto* reason = w->findChild<QPlainTextEdit*>(QStringLiteral("txtRemarks")))
                            reason->setPlainText(QStringLiteral("SWEPT BY THE SWEEP"));
                        testsupport::pressKey(access, Qt::Key_Return);
                    }
                    if (!w || !w->isVisible()) return;
                }
                ui::dropTypedWork(w);
                if (auto* dialog = qobject_cast<QDialog*>(w.data())) dialog->done(QDialog::Rejected);
                else w->close();
            },
            Qt::QueuedConnection);
    }

    QPointer<QWidget> m_swept;
    std::function<bool()> m_ready;
    static constexpr int kAnswersBeforeGivingUp = 12;
    int m_answered = 0;
    QList<QPointer<QWidget>> m_spared;
    QTimer m_timer;
};

// One action of the sweep, by the names of the controls it takes.
struct Action {
    QString what;
    std::function<void(QWidget* window)> run;
};

// Buttons that belong to a control (a tab strip's arrows, a spin box's, a calendar's).
bool partOfAControl(const QWidget* w) {
    for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<const QTabBar*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
            qobject_cast<const QCalendarWidget*>(p) || qobject_cast<const QComboBox*>(p))
            return true;
    return false;
}

// A control of the window itself, not of a window inside it (the workspace lies in
// the main window's frame, and its controls' window() is the main window).
bool ownedBy(const QWidget* c, const QWidget* window) {
    for (const QWidget* p = c->parentWidget(); p; p = p->parentWidget()) {
        if (p == window) return true;
        if (p->isWindow() || qobject_cast<const QMdiSubWindow*>(p)) return false;
    }
    return false;
}

// The page of a tab or a stack that holds the control brought forward, as a click on its tab does.
void bringForward(QWidget* c) {
    for (QWidget* page = c; page && page->parentWidget(); page = page->parentWidget())
        if (auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget())) {
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget())) tabs->setCurrentWidget(page);
            else stack->setCurrentWidget(page);
        }
}

template <class T>
T* shownNamed(QWidget* window, const QString& name) {
    for (T* c : window->findChildren<T*>(name))
        if (ownedBy(c, window) && !c->isHidden() && c->isEnabled()) {
            bringForward(c);
            if (c->isVisible()) return c;
        }
    return nullptr;
}

void pressNamed(QWidget* window, const QString& name) {
    if (QAbstractButton* b = shownNamed<QAbstractButton>(window, name)) testsupport::click(b);
}

// The actions of a window as it shows when first opened.
QList<Action> actionsOf(QWidget* window) {
    QList<Action> out;
    QStringList pushes, options;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        // (A button still disabled may be enabled by an option chosen first.)
        if (!ownedBy(b, window) || b->isHidden() || partOfAControl(b) || b->objectName().isEmpty()) continue;
        (b->isCheckable() && b->autoExclusive() ? options : pushes) << b->objectName();
    }
    pushes.removeDuplicates();
    options.removeDuplicates();
    for (const QString& b : pushes) out << Action{b, [b](QWidget* w) { pressNamed(w, b); }};
    for (const QString& o : options)
        for (const QString& b : pushes)
            out << Action{o + QStringLiteral(" then ") + b, [o, b](QWidget* w) {
                              pressNamed(w, o);
                              pressNamed(w, b);
                          }};
    for (const QString& box : testsupport::boxesTakingTyping(window)) {
        out << Action{box + QStringLiteral(" Enter"), [box](QWidget* w) {
                          if (QWidget* c = shownNamed<QWidget>(w, box)) {
                              QWidget* line = testsupport::lineOfBox(c);
                              if (!line) line = c;
                              line->setFocus();
                              QTest::keyClick(line, Qt::Key_Return);
                          }
                      }};
    }
    for (QAbstractItemView* list : window->findChildren<QAbstractItemView*>()) {
        const QString name = list->objectName();
        if (name.isEmpty() || !ownedBy(list, window) || list->isHidden() || partOfAControl(list)) continue;
        out << Action{name + QStringLiteral(" double click"), [name](QWidget* w) {
                          auto* l = shownNamed<QAbstractItemView>(w, name);
                          if (!l || !l->model() || l->model()->rowCount() < 1) return;
                          int col = 0;
                          while (col < l->model()->columnCount() - 1 && l->visualRect(l->model()->index(0, col)).isEmpty()) ++col;
                          // (A grid's first row is its heading.)
                          const int row = qobject_cast<ui::FlexGrid*>(l) && l->model()->rowCount() > 1 ? 1 : 0;
                          const QModelIndex first = l->model()->index(row, col);
                          const QPoint at = l->visualRect(first).center();
                          QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, at);
                          if (l) QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, at);
                      }};
        out << Action{name + QStringLiteral(" Enter"), [name](QWidget* w) {
                          if (auto* l = shownNamed<QAbstractItemView>(w, name)) {
                              l->setFocus();
                              QTest::keyClick(l, Qt::Key_Return);
                          }
                      }};
    }
    if (auto* bar = window->findChild<QMenuBar*>(); bar && bar->window() == window && window->isWindow())
        for (QAction* item : bar->findChildren<QAction*>()) {
            if (item->menu() || item->isSeparator() || !item->isEnabled() || !item->isVisible() ||
                item->text().isEmpty() || item->text().contains(QLatin1String("Exit")))
                continue;
            const QString text = item->text();
            out << Action{QStringLiteral("menu ") + text, [text](QWidget* w) {
                              for (QAction* a : w->findChild<QMenuBar*>()->findChildren<QAction*>())
                                  if (a->text() == text && !a->menu() && a->isEnabled()) {
                                      a->trigger();
                                      return;
                                  }
                          }};
        }
    return out;
}

// Steps that count each act as one of its own: a second act is counted again, by
// design. The table, and why.
const struct {
    const char* table;
    const char* why;
} kCountedEachTime[] = {
    {"Password..tbWrongTries", "every access code typed wrong is a try of its own, towards the lock-out"},
};

bool countedEachTime(const QString& sql) {
    return std::any_of(std::begin(kCountedEachTime), std::end(kCountedEachTime), [&sql](const auto& c) {
        return tablesWritten(sql).contains(QLatin1String(c.table), Qt::CaseInsensitive);
    });
}

// What one window writes, action by action: opened again where an action closed it
// (or, with its work `typed`, after every action, the work typed anew), until every
// action ran. A write of a step of its own is sent again as a second try after a lost
// answer sends it (the same statement, the same values, in a transaction rolled back
// after): the rows of the tables it writes must stay as they were.
class WriteSweep {
public:
    WriteSweep(QString name, allwindows::DemoUnit& unit, WriteLog& log, std::function<bool(QWidget*)> typed = {})
        : m_name(std::move(name)), m_unit(unit), m_log(log), m_typed(std::move(typed)) {}

    int progress() const { return m_next; }

    // Runs on the open window until done or the window closed (with `typed`, one
    // action): true when done.
    bool run(QWidget* window) {
        if (m_typed && !m_typed(window)) {
            // (Its work could not be typed again: the demo unit has no more of it.)
            if (m_listed) notTyped << m_actions.value(m_next).what;
            m_next = m_listed ? m_next + 1 : int(m_actions.size());
            return m_listed && m_next >= m_actions.size();
        }
        if (!m_listed) {
            m_actions = actionsOf(window);
            m_listed = true;
        }
        QPointer<QWidget> w(window);
        const QList<QWidget*> before = QApplication::topLevelWidgets();
        const QList<QMdiSubWindow*> inside = subWindows();
        testsupport::RealMessageBoxes real;
        AnswerAsANurse answers(window);
        while (m_next < m_actions.size()) {
            const Action& a = m_actions[m_next++];
            QList<db::WriteSeen> steps;
            for (const db::WriteSeen& seen : act(w, a, before, inside, answers)) {
                if (seen.road == db::WriteRoad::Save) onRoad << a.what;
                else if (seen.road == db::WriteRoad::Step && !countedEachTime(seen.sql)) steps << seen;
            }
            onRoad.removeDuplicates();
            if (!steps.isEmpty()) sentAgain(a.what, steps);
            if (m_typed || !w || !w->isVisible()) return m_next >= m_actions.size();
        }
        return true;
    }

    QStringList onRoad;     // the actions that wrote in a window's save
    QStringList guarded;    // the actions that wrote in a step of their own, each what it wrote: sent again, nothing more
    QStringList notTyped;   // the actions its work could not be typed again for
    QStringList faults;

private:
    QList<QMdiSubWindow*> subWindows() const {
        QList<QMdiSubWindow*> out;
        if (auto* area = m_unit.main().findChild<QMdiArea*>()) out = area->subWindowList();
        return out;
    }

    // The action run, the windows it opened answered or closed: what it wrote.
    QList<db::WriteSeen> act(QPointer<QWidget>& w, const Action& a, const QList<QWidget*>& before,
                             const QList<QMdiSubWindow*>& inside, AnswerAsANurse& answers) {
        m_log.take();
        answers.anew();
        if (w && w->isVisible()) {
            const int uncaught = ui::Application::uncaught();
            a.run(w);
            QElapsedTimer waited;
            waited.start();
            do {
                QCoreApplication::processEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            } while (answers.busy() && waited.elapsed() < 10000);
            if (ui::Application::uncaught() != uncaught)
                faults << m_name + QStringLiteral(", ") + a.what + QStringLiteral(": an exception reached the event loop");
        }
        for (QWidget* t : QApplication::topLevelWidgets())
            if (!before.contains(t) && t != w && t->isVisible() && !qobject_cast<QMenu*>(t)) closeOutright(t);
        for (QMdiSubWindow* sub : subWindows())
            if (!inside.contains(sub)) closeOutright(sub);
        allwindows::settle();
        return m_log.take();
    }

    static void closeOutright(QWidget* w) {
        ui::dropTypedWork(w);
        if (auto* dialog = qobject_cast<QDialog*>(w)) dialog->done(QDialog::Rejected);
        w->close();
    }

    // The step's writes sent again, as its second try sends them: nothing more written,
    // each kept from it by a guard of the step's own, named.
    void sentAgain(const QString& what, const QList<db::WriteSeen>& steps) {
        const Replay r = replayed(m_unit.db(), steps);
        m_log.take();
        if (r.fault.isEmpty()) guarded << what + QStringLiteral(": guarded by ") + r.guard;
        else faults << m_name + QStringLiteral(", ") + what + QStringLiteral(": sent again, ") + r.fault;
    }

    QString m_name;
    allwindows::DemoUnit& m_unit;
    WriteLog& m_log;
    std::function<bool(QWidget*)> m_typed;
    QList<Action> m_actions;
    bool m_listed = false;
    int m_next = 0;
};

// The check itself: a step sent again is guarded only where each statement changes
// nothing, or the database refuses it by the step's own key or receipt, and the guard
// is named. A number drawn afresh before a keyed row (a slip's) is a real second try's
// next number: the draw sent again writes again, whatever the row's key refuses after.
TEST(SaveRoadSweep, AStepSentAgainIsGuardedOnlyByAGuardOfItsOwn) {
    // (The keys are read from the embedded database's own description of its tables.)
    if (testsupport::TestDb::onPostgres()) GTEST_SKIP() << "swept on the embedded database";
    testsupport::TestDb db;
    const QDateTime at(QDate(2026, 12, 12), QTime(8, 0));
    const db::WriteSeen draw{"update Hemodialysis..tbKidneyChargeSlip set ChargeSlip = coalesce(ChargeSlip, 0) + 1 "
                             "where CounterID = ?",
                             {QStringLiteral("UNIT")}};
    const auto slip = [&at](const char* number) {
        return db::WriteSeen{"insert into Hemodialysis..tbKidneyChargeSlipNumber (ChargeSlip, IdNum, PostedAt) values (?, ?, ?)",
                             {QLatin1String(number), QStringLiteral("240101B"), at}};
    };
    const struct {
        const char* why;
        QList<db::WriteSeen> step;
        const char* guard;   // "": a fault
        const char* fault;   // how the fault begins
    } kCases[] = {
        {"a slip's number drawn, then its row", {draw, slip("C900K")}, "",
         "writes again: update Hemodialysis..tbKidneyChargeSlip"},
        {"a row under a key of its own", {slip("C901K")}, "its key Hemodialysis..tbKidneyChargeSlipNumber (ChargeSlip)", ""},
        {"its receipt first",
         {{"insert into Hemodialysis..tbSaveReceipt (SaveKey, WindowName, EmployeeCode, SavedAt) values (?, ?, ?, ?)",
           {QStringLiteral("0123456789abcdef0123456789abcdef"), QStringLiteral("frmTest"), QStringLiteral("1001"), at}},
          draw},
         "its receipt", ""},
        {"an update whose where finds it done",
         {{"update Hemodialysis..tbKidneyChargeSlipNumber set IdNum = ? where ChargeSlip = ? and IdNum <> ?",
           {QStringLiteral("240102B"), QStringLiteral("C901K"), QStringLiteral("240102B")}}},
         "its where Hemodialysis..tbKidneyChargeSlipNumber", ""},
        {"a row without a key", {{"insert into Station..tbNurseVitalSigns (IdNum, TransDate, BloodPressure, UserID) "
                                  "values (?, ?, ?, ?)",
                                  {QStringLiteral("240101B"), at, QStringLiteral("120/080"), QStringLiteral("1001")}}},
         "", "writes again: insert into Station..tbNurseVitalSigns"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        {
            db::Transaction first(db.conn());   // the first try, stored
            for (const db::WriteSeen& s : c.step) db.exec(s.sql, s.params);
            first.commit();
        }
        const Replay r = replayed(db, c.step);
        EXPECT_EQ(r.guard, QLatin1String(c.guard));
        EXPECT_EQ(r.fault.left(qsizetype(std::strlen(c.fault))), QLatin1String(c.fault));
        EXPECT_EQ(r.fault.isEmpty(), !*c.fault) << r.fault.toStdString();
    }
}

// A window with no title of its own (the patient search, a child of the main window)
// holding typed work is named by what it is in the question that closes it.
TEST(SaveRoadSweep, AWindowWithoutATitleIsNamedByWhatItIs) {
    allwindows::DemoUnit unit;
    app::showSearchPatient(unit.main());
    allwindows::settle();
    frmSearchPatient* search = frmSearchPatient::existing();
    ASSERT_TRUE(search);
    testsupport::typeText(search->txtSearch[0], QStringLiteral("BAUTISTA"));
    const QList<QPointer<QWidget>> open = session::OpenPatientForms();
    EXPECT_TRUE(session::WindowsWithTypedWork(open).contains(QStringLiteral("the patient search")))
        << session::WindowsWithTypedWork(open).join(", ").toStdString();
    EXPECT_TRUE(session::WorkClosedWith(open).contains(
        QStringLiteral("The work typed in the patient search is not saved and will be lost.")))
        << session::WorkClosedWith(open).toStdString();
    ui::dropTypedWork(search);
    app::closeSearchPatient(unit.main());
    allwindows::settle();
}

// ---------------------------------------------------------------------------
// Each window that writes, driven on a shared server a network away: its work typed,
// its button pressed with the first commit's answer lost while the server cannot be
// asked ("may or may not"), then pressed again with the server back: the earlier try
// is found stored, and the rows read back hold it once.

// How a window of the list is driven: its work typed as the nurse types it, the button
// pressed, what it asks before its save (an access validation), what it shows after
// it, and the rows its save writes (with the money they hold).
struct Drive {
    const char* button;
    const char* validation;   // the access validation's window, or none
    std::function<void(QWidget* window)> type;
    std::function<void(ModalAnswers&)> after;
    std::function<std::pair<int, QString>(testsupport::TestDb& db, QWidget* window)> rows;
    // The demo unit made ready before the list opens the window (none: as it is).
    std::function<void(testsupport::TestDb& db)> prepare = {};
    // What it asks before its access validation (none: nothing).
    std::function<void(ModalAnswers&)> before = {};
    // What is typed in the access validation besides the codes (a reason), none: nothing.
    std::function<void(QWidget* validation)> alsoTyped = {};    // The window's Print beside its Save, where it has one (none: none).
    const char* print = nullptr;
    // A Save pressed again at the road's end is a save of its own, of what the window
    // shows, logged as one (one audit line more, nothing else).
    bool savesAgain = false;
};

// A request's line typed in its grid, the unit's settings for requests set (the form not printed).
void typeRequestLine(QWidget* window, const QStringList& line) {
    session::State& s = session::state();
    s.UnitStationID = QStringLiteral("HD");
    s.RequestRevenueID = QStringLiteral("HD");
    s.AllowZeroOnHand = QStringLiteral("True");
    s.AllowPrintRequestForm = false;
    ui::FlexGrid* g = static_cast<requests::frmRequestEntry*>(window)->mshflexEntry;
    for (int c = 0; c < line.size(); ++c) g->setTextMatrix(1, c + 1, line[c]);
}

std::pair<int, QString> requestLines(testsupport::TestDb& db, const char* revenue) {
    const db::Recordset rs = db.query("select count(*) as N, coalesce(sum(Quantity), 0) as Units from "
                                      "Hemodialysis..tbhemodialysisLogbook where RevenueID = ? and Remarks = 'SWEPT'",
                                      {QLatin1String(revenue)});
    return {int(rs.integer("N")), QString::number(rs.number("Units"))};
}

void requestSaved(ModalAnswers& a) { a.click(QStringLiteral("Successfully Saved..."), QStringLiteral("OK")); }

// The slips of a stay and what its charge lines hold.
std::pair<int, QString> chargesOf(testsupport::TestDb& db, const QString& idNum) {
    const db::Recordset rs = db.query("select count(*) as N, coalesce(sum(Amount), 0) as Total from "
                                      "Hemodialysis..tbKidneyCharges where IdNum = ?", {idNum});
    return {int(rs.integer("N")), QString::number(rs.number("Total"), 'f', 2)};
}

void slipViewerClosed(ModalAnswers& a) {
    a.drive(QStringLiteral("Print ChargeSlip"), [](QWidget* viewer) { viewer->close(); });
}

const std::map<QString, Drive>& drives() {
    static const std::map<QString, Drive> kDrives = {
        {QStringLiteral("frmCharge"),
         {"vkCommand1(5)", "frmUserValidation",
          [](QWidget* window) {
              auto* w = static_cast<frmCharge*>(window);
              charging::appendLines(*w->mshflexEntry, {chargetest::line("HD", "HD001", "1", "3500", "3500", "N")});
          },
          slipViewerClosed,
          [](testsupport::TestDb& db, QWidget* window) {
              return chargesOf(db, static_cast<frmCharge*>(window)->txtIDnum->text());
          },
          {}, {}, {}, "vkcmdOption(0)"}},
        {QStringLiteral("frmPostReceivable"),
         {"vkCommand1(5)", "frmUserValidation",
          [](QWidget* window) {
              auto* w = static_cast<frmPostReceivable*>(window);
              saveroads::pickStay(w->txtPxName, w->optType[0], QStringLiteral("246004B"));
              w->txtDoctorID->setText(QStringLiteral("D0101"));
              charging::appendLines(*w->mshflexEntry, {chargetest::line("HD", "HD001", "1", "3500", "3500", "N")});
          },
          slipViewerClosed, [](testsupport::TestDb& db, QWidget*) { return chargesOf(db, QStringLiteral("246004B")); },
          {}, {}, {}, "vkcmdOption(0)"}},
        {QStringLiteral("frmReceivable"),
         {"cmdSave", "frmTransaction_UserValidation",
          [](QWidget* window) {
              auto* w = static_cast<frmReceivable*>(window);
              saveroads::pickStay(w->txtSname, w->optType[0], QStringLiteral("246004B"));
              charging::appendLines(*w->grdTable, {chargetest::line("HD", "HD001", "1", "3500", "3500")},
                                    w->entry().columns());
          },
          [](ModalAnswers& a) { a.click(QStringLiteral("Record Saved!"), QStringLiteral("OK")); },
          [](testsupport::TestDb& db, QWidget*) { return chargesOf(db, QStringLiteral("246004B")); }}},
        // The notice the list opens, open again for its clearing.
        {QStringLiteral("frmClearPatient"),
         {"cmdSave", "frmUserValidation",
          [](QWidget* window) {
              testsupport::typeText(static_cast<frmClearPatient*>(window)->txtClearRemarks, QStringLiteral("NO BALANCE"));
          },
          [](ModalAnswers& a) { a.click(QStringLiteral("Patient has been cleared for discharge."), QStringLiteral("OK")); },
          [](testsupport::TestDb& db, QWidget*) {
              const db::Recordset rs = db.query("select count(*) as N, max(ClearRemarks) as Remarks from "
                                                "Hemodialysis..tbKidneyDischargeNotice where IdNum = '240102B' and "
                                                "ClearDate is not null");
              return std::pair{int(rs.integer("N")), rs.text("Remarks")};
          },
          [](testsupport::TestDb& db) {
              db.exec("update Hemodialysis..tbKidneyDischargeNotice set ClearDate = null, UserId = null, "
                      "ClearRemarks = null where IdNum = '240102B'");
          }}},
        // The first request line not charged yet, of any patient.
        {QStringLiteral("frmPendingList"),
         {"cmdPending_0", "frmUserValidation",
          [](QWidget* window) {
              auto* w = static_cast<requests::frmPendingList*>(window);
              w->cmdSearch_Click();
              ASSERT_GT(w->grdPendingList->Rows(), 1) << "a request line to charge";
              w->grdPendingList->setRow(1);
          },
          slipViewerClosed,
          [](testsupport::TestDb& db, QWidget*) {
              const db::Recordset rs = db.query("select count(*) as N, coalesce(sum(Amount), 0) as Total from "
                                                "Hemodialysis..tbKidneyCharges where RevenueID = 'HD'");
              return std::pair{int(rs.integer("N")), QString::number(rs.number("Total"), 'f', 2)};
          }}},
        // An employee's rights: one box changed.
        {QStringLiteral("frmUserSetting"),
         {"cmdSave", nullptr,
          [](QWidget* window) {
              auto* w = static_cast<frmUserSetting*>(window);
              testsupport::RealMessageBoxes real;
              ModalAnswers search;
              search.drive(QStringLiteral("frmUserSearching"), [](QWidget* dialog) {
                  testsupport::click(testsupport::find<QPushButton>(dialog, "cmdSelect"));
              });
              testsupport::typeText(w->txtSeach, QStringLiteral("1003"));
              testsupport::pressKey(w->txtSeach, Qt::Key_Return);
              EXPECT_TRUE(QTest::qWaitFor([&search] { return search.done(); }, 10000));
              testsupport::click(w->chkReports);
          },
          [](ModalAnswers& a) { a.click(QStringLiteral("User Settings Successfully Saved! "), QStringLiteral("OK")); },
          [](testsupport::TestDb& db, QWidget*) {
              return std::pair{
                  db.scalar("select count(*) from Clinical_Area..tbUserLogs where Remarks like 'User Setting : 1003 %'").toInt(),
                  db.scalar("select isReports from Hemodialysis..tbHemoUserSetting where EmpID = '1003'").toString()};
          },
          {}, {}, {}, nullptr,
          // Its Save writes the rights on screen again and logs that save, as after any save:
          // nothing of it is held as typed and not saved.
          true}},
        // The workspace: a set of vital signs.
        {QStringLiteral("frmFinal"),
         {"cmdSaveVitalSign", nullptr,
          [](QWidget* window) {
              auto* w = static_cast<frmFinal*>(window);
              for (const auto& [box, typed] : {std::pair{w->mskBloodP, "130080"}, std::pair{w->mskTemp, "3710"}}) {
                  box->setFocus();
                  QTest::keyClicks(box, QLatin1String(typed));
              }
          },
          [](ModalAnswers&) {},
          [](testsupport::TestDb& db, QWidget*) {
              return std::pair{db.scalar("select count(*) from Station..tbNurseVitalSigns where IdNum = ? and "
                                         "BloodPressure = '130/080'", {session::state().CurrentIdNum}).toInt(),
                               QString()};
          }}},
        // A supply request and a medicine request, one line each.
        {QStringLiteral("frmCSREntry"),
         {"vkCmdSave", "frmUserValidation",
          [](QWidget* window) {
              typeRequestLine(window, {"21003", "AV FISTULA NEEDLE 16G", "", "2", "160", "SWEPT"});
          },
          requestSaved, [](testsupport::TestDb& db, QWidget*) { return requestLines(db, "CS"); },
          [](testsupport::TestDb& db) {
              db.exec("update Patient_Data..tbOutPatient set BillingDate = null, DcrDate = null where IdNum = '240101B'");
          }}},
        {QStringLiteral("frmPHEntry"),
         {"vkCommand1", "frmUserValidation",
          [](QWidget* window) {
              typeRequestLine(window, {"20001", "HEPARIN SODIUM", "BID", "2", "700", "SWEPT", "0"});
          },
          requestSaved, [](testsupport::TestDb& db, QWidget*) { return requestLines(db, "PH"); }}},
        // A cash assessment of one laboratory line, its doctor chosen.
        {QStringLiteral("frmAssessmentEntry"),
         {"cmdSave", "frmUserValidation",
          [](QWidget* window) {
              auto* w = static_cast<frmAssessmentEntry*>(window);
              session::state().AllowZeroOnHand = QStringLiteral("False");
              w->Timer1->stop();
              w->txtDoctorID->setText(QStringLiteral("D0101"));
              w->cmdDoctor_Click();
              // A code that names one entry takes it.
              const auto picker = Brenmark::clsCodeSearch::setPicker([](const QString&, const db::Recordset&) { return 0; });
              for (const char* typed : {"LB", "LB20", "1"}) {
                  w->txtEntry->setText(QLatin1String(typed));
                  int enter = 13;
                  w->entry().keyDown(enter);
              }
              Brenmark::clsCodeSearch::setPicker(picker);
          },
          [](ModalAnswers& a) { a.drive(QStringLiteral("frmChargeSlipNo"), [](QWidget* slip) { slip->close(); }); },
          [](testsupport::TestDb& db, QWidget*) {
              return std::pair{db.scalar("select count(distinct RefNum) from Billing..tbCashAssessment where IdNum = "
                                         "'240101B'").toInt(),
                               QString()};
          },
          [](testsupport::TestDb& db) {
              db.exec("update Patient_Data..tbOutPatient set BillingDate = null, DcrDate = null where IdNum = '240101B'");
          }}},
        // The discharge order of the admission the list opens it on, its remarks typed.
        {QStringLiteral("frmHBPS"),
         {"Command1(0)", "frmUserValidation",
          [](QWidget* window) {
              auto* w = static_cast<frmHBPS*>(window);
              w->txtRemarks->setFocus();
              w->txtRemarks->selectAll();
              QTest::keyClicks(w->txtRemarks, QStringLiteral("FOR HOME CARE"));
          },
          [](ModalAnswers&) {},
          [](testsupport::TestDb& db, QWidget*) {
              return std::pair{db.scalar("select count(*) from Clinical_Area..tbUserLogs where Remarks = "
                                         "'Send Discharge Notice / Order to Patient : RAMOS ,PEDRO GARCIA'").toInt(),
                               db.scalar("select Remarks from Hemodialysis..tbKidneyDischargeNotice where IdNum = '245001'")
                                   .toString()};
          }}},
        // A new diet, picked by its code.
        {QStringLiteral("frmPostDiet"),
         {"Command1(0)", nullptr,
          [](QWidget* window) {
              auto* w = static_cast<frmPostDiet*>(window);
              const auto picker = Brenmark::clsCodeSearch::setPicker([](const QString&, const db::Recordset&) { return 0; });
              w->txtNewDiet->setFocus();
              w->txtNewDiet->selectAll();
              QTest::keyClicks(w->txtNewDiet, QStringLiteral("DT02"));
              QTest::keyClick(w->txtNewDiet, Qt::Key_Return);
              Brenmark::clsCodeSearch::setPicker(picker);
          },
          [](ModalAnswers&) {},
          [](testsupport::TestDb& db, QWidget*) {
              return std::pair{db.scalar("select count(*) from Station..tbNurseDiet where IdNum = ? and DietID = 'DT02'",
                                         {session::state().CurrentIdNum}).toInt(),
                               QString()};
          }}},
        // The discharge of the stay the list opens it on.
        {QStringLiteral("frmDischargeMenu"),
         {"cmdOptions(0)", "frmUserValidation",
          [](QWidget* window) {
              auto* w = static_cast<frmDischargeMenu*>(window);
              w->cmbResult->setCurrentIndex(w->cmbResult->findText(QStringLiteral("Recovered")));
              w->cmbDisposition->setCurrentIndex(w->cmbDisposition->findText(QStringLiteral("Discharged")));
              QTest::keyClicks(w->txtRemarks, QStringLiteral("HOME WITH FAMILY"));
          },
          [](ModalAnswers& a) { a.click(QStringLiteral("Patient Successfully Discharged !"), QStringLiteral("OK")); },
          [](testsupport::TestDb& db, QWidget*) {
              return std::pair{db.scalar("select count(*) from Clinical_Area..tbUserLogs where Remarks like "
                                         "'Discharge Patient : 240103B%'").toInt(),
                               db.scalar("select DcrDate from Patient_Data..tbOutPatient where IdNum = '240103B'").toString()};
          },
          {},
          [](ModalAnswers& a) {
              a.click(QStringLiteral("The Patient is about to be discharged. Do you want to proceed?"), QStringLiteral("Yes"));
          }}},
        // The hemodialysis sheet of a session waiting in the log book, its weights typed.
        {QStringLiteral("frmHemoSheet"),
         {"cmdDialysis(1)", nullptr,
          [](QWidget* window) {
              testsupport::typeInto(testsupport::find<QLineEdit>(window, "txtHemodialysis(3)"), QStringLiteral("57.5"));
              testsupport::typeInto(testsupport::find<QLineEdit>(window, "txtHemodialysis(4)"), QStringLiteral("55.3"));
          },
          [](ModalAnswers& a) { a.click(QStringLiteral("Successfully Saved..."), QStringLiteral("OK")); },
          [](testsupport::TestDb& db, QWidget*) {
              return std::pair{db.scalar("select count(*) from Hemodialysis..tbHemodialysisResultEntry where RequestNum = "
                                         "'KS1999'").toInt(),
                               QString()};
          },
          [](testsupport::TestDb& db) {
              db.exec("insert into Hemodialysis..tbhemodialysisLogbook (HospNum, IdNum, RefNum, TransDate, RoomID, "
                      "DoctorID, RecordStatus) values ('00012346', '240102B', 'KS1999', ?, 'OPD', 'D0102', '')",
                      {QDateTime(QDate(2026, 12, 12), QTime(8, 0))});
              // The session the sheet opens on, as the result entry hands it over.
              Tirranel::clshemomain& hemo = session::HemoSessionObject();
              hemo.setDialysis(true);
              hemo.setStrGlobalPatientType(QStringLiteral("O"));
              hemo.setStrGlobalHospnum(QStringLiteral("00012346"));
              hemo.setStrGlobalIdnum(QStringLiteral("240102B"));
              hemo.setStrRequestNumber(QStringLiteral("KS1999"));
          }}},
        // A new machine of the unit.
        {QStringLiteral("frmBuildMachine"),
         {"cmdSave", nullptr,
          [](QWidget* window) {
              auto* w = static_cast<frmBuildMachine*>(window);
              testsupport::click(w->cmdAdd);
              testsupport::typeInto(w->txtDescription, QStringLiteral("NIPRO SURDIAL X"));
          },
          [](ModalAnswers& a) { a.click(QStringLiteral("Data successfully save..."), QStringLiteral("OK")); },
          [](testsupport::TestDb& db, QWidget*) {
              return std::pair{
                  db.scalar("select count(*) from Hemodialysis..tbHemoMachine where Description = 'NIPRO SURDIAL X'").toInt(),
                  QString()};
          }}},
        // The sheet of a session waiting in the log book, its weight before typed.
        {QStringLiteral("frmTreatmentSheet"),
         {"cmdSave", nullptr,
          [](QWidget* window) {
              auto* w = static_cast<frmTreatmentSheet*>(window);
              session::HemoSessionObject().setStrGlobalPatientType(QStringLiteral("O"));
              w->openNew(session::db().call("Hemodialysis..spGetHemoAdmDetails", {QStringLiteral("240102B")}),
                         QStringLiteral("KS1899"), QStringLiteral("HD001"));
              testsupport::typeInto(w->txtWT_Pre, QStringLiteral("64"));
          },
          [](ModalAnswers&) {},
          [](testsupport::TestDb& db, QWidget*) {
              return std::pair{
                  db.scalar("select count(*) from Hemodialysis..tbHemoTreatmentSheet where RefNum = 'KS1899'").toInt(),
                  QString()};
          },
          [](testsupport::TestDb& db) {
              db.exec("insert into Hemodialysis..tbhemodialysisLogbook (HospNum, IdNum, RefNum, ItemID, TransDate, RoomID, "
                      "DoctorID, RecordStatus) values ('00012346', '240102B', 'KS1899', 'HD001', ?, 'OPD', 'D0102', '')",
                      {QDateTime(QDate(2026, 12, 12), QTime(8, 0))});
          }}},
        // The return of one unit of a medicine issued to the admission the list opens it on.
        {QStringLiteral("frmReturn"),
         {"cmdPrintSave", "frmTransaction_UserValidation",
          [](QWidget* window) {
              auto* w = static_cast<frmReturn*>(window);
              ui::FlexGrid* g = w->flexMSEntry;
              g->setTextMatrix(1, 0, QStringLiteral("K000201"));
              g->setRow(1);
              g->setCol(1);
              g->editor()->setText(QStringLiteral("20005"));
              w->Pick();
              g->setCol(4);
              g->editor()->setText(QStringLiteral("1"));
              w->Commit();
              ASSERT_TRUE(w->cmdPrintSave->isEnabled()) << "a line to send";
          },
          [](ModalAnswers& a) {
              a.click(QStringLiteral("The returned items were sent under credit memo"), QStringLiteral("OK"));
          },
          [](testsupport::TestDb& db, QWidget*) {
              const db::Recordset rs = db.query("select count(*) as N, coalesce(sum(Quantity), 0) as Units from "
                                                "Inventory..tbPharmaCommunication where IdNum = '245001' and "
                                                "Reason = 'SWEPT RETURN'");
              return std::pair{int(rs.integer("N")), QString::number(rs.number("Units"))};
          },
          // The employee who validates the sweep's saves may post returns.
          [](testsupport::TestDb& db) {
              db.exec("update Hemodialysis..tbHemoUserSetting set isAllowReturnPostMedicineSupplies = 1 where EmpID = '1002'");
          },
          {},
          [](QWidget* validation) {
              testsupport::find<QPlainTextEdit>(validation, "txtRemarks")->setPlainText(QStringLiteral("SWEPT RETURN"));
          }}},
        // The registration the list opens for its edit: the address changed, the time given.
        {QStringLiteral("frmRegistration"),
         {"vkCmdSave", "frmUserValidation",
          [](QWidget* window) {
              auto* w = static_cast<frmRegistration*>(window);
              w->txtTimeManual->setText(QStringLiteral("08:00"));
              w->txtHouseStreet->setText(QStringLiteral("7 SWEPT STREET"));
          },
          [](ModalAnswers& a) {
              a.click(QStringLiteral("Successfully registered as Hemodialysis patient."), QStringLiteral("OK"));
          },
          [](testsupport::TestDb& db, QWidget*) {
              return std::pair{
                  db.scalar("select count(*) from Hemodialysis..tbHemoMaster where HospNum = '00012349'").toInt() +
                      db.scalar("select count(*) from Hemodialysis..tbHemoMasterHistory where HospNum = '00012349'")
                          .toInt(),
                  db.scalar("select HouseStreet from Patient_Data..tbMaster where HospNum = '00012349'").toString()};
          },
          {},
          [](ModalAnswers& a) {
              a.click(QStringLiteral("Verify the Admission Time of the Patient."), QStringLiteral("Yes"));
          }}},
        // The allowance of a registration over the unpaid bill of the stay on the panel.
        {QStringLiteral("frmBalanceCheck"),
         {"Command1", "frmUserValidation", [](QWidget*) {}, [](ModalAnswers&) {},
          [](testsupport::TestDb& db, QWidget*) {
              return std::pair{db.scalar("select count(*) from Patient_Data..tbAdmitWithBalanceLogs where HospNum = ?",
                                         {session::state().CurrentHospNum})
                                   .toInt(),
                               QString()};
          },
          {},
          [](ModalAnswers& a) {
              a.click(QStringLiteral("Are you sure you want to allowed this patient to Register?"), QStringLiteral("Yes"));
          }}},
        // A slip number some way past the unit's counter, made the next one.
        {QStringLiteral("frmChargeSlipVerification"),
         {"lblExit(1)", nullptr,
          [](QWidget* window) {
              auto* w = static_cast<frmChargeSlipVerification*>(window);
              const int next = session::db().scalar("select ChargeSlip from Hemodialysis..tbKidneyChargeSlip "
                                                    "where CounterID = 'UNIT'").toInt();
              w->txtEmployeeID->setText(QStringLiteral("1001"));
              w->txtChargeSlip->setText(QString::number(next + 50));
          },
          [](ModalAnswers& a) { a.click(QStringLiteral("Available Charge Slip Number"), QStringLiteral("OK")); },
          [](testsupport::TestDb& db, QWidget*) {
              return std::pair{db.scalar("select ChargeSlip from Hemodialysis..tbKidneyChargeSlip where CounterID = 'UNIT'")
                                   .toInt(),
                               QString()};
          }}},
    };
    return kDrives;
}

// The relay takes new connections again the moment the window tells the lost answer,
// before that box's loop runs any event; until then they are held off, so the save's
// own question after its cut commit goes unanswered. On a real display the window
// system's activation of the window after the access validation may come that late,
// and a window reads on its activation (the registration its user's rights): held
// off, that read would tell "the list could not be read" over the lost answer's words.
class ServerBackWhenTold {
public:
    explicit ServerBackWhenTold(testsupport::Relay& relay)
        : m_previous(ui::setMsgBoxPresenter([this, &relay](const QString& prompt, int buttons, const QString& title) {
              if (prompt.contains(db::outcomeUnknownMessage())) relay.letIn();
              return m_previous ? m_previous(prompt, buttons, title) : ui::showMessageBox(prompt, buttons, title);
          })) {}
    ~ServerBackWhenTold() { ui::setMsgBoxPresenter(m_previous); }
    ServerBackWhenTold(const ServerBackWhenTold&) = delete;
    ServerBackWhenTold& operator=(const ServerBackWhenTold&) = delete;

private:
    ui::MsgBoxPresenter m_previous;
};

// One press of the window's button, its windows answered: the access validation
// (once typed, the save's commit is cut as `arm` says), then `then`. The texts answered.
// With `heldOff`, that relay takes new connections again once the lost answer is told.
QStringList press(QWidget* window, const Drive& d, const std::function<void()>& arm,
                  const std::function<void(ModalAnswers&)>& then, QStringList* toldAfter = nullptr,
                  testsupport::Relay* heldOff = nullptr) {
    testsupport::RealMessageBoxes real;
    std::optional<ServerBackWhenTold> back;
    if (heldOff) back.emplace(*heldOff);
    ModalAnswers answers(20000);
    // What the window asks once the steps are answered: answered by its default key.
    std::optional<AnswerAsANurse> rest;
    QElapsedTimer doneSince;
    if (toldAfter)
        // (Once the last step's window, answered, has gone.)
        rest.emplace(window, [&answers, &doneSince] {
            if (!answers.done()) return false;
            if (!doneSince.isValid()) doneSince.start();
            return doneSince.elapsed() > 200;
        });
    if (d.before) d.before(answers);
    if (d.validation)
        answers.drive(QLatin1String(d.validation), [arm, &d](QWidget* dialog) {
            using testsupport::find;
            auto* id = find<QLineEdit>(dialog, "txtUserID");
            testsupport::typeText(id, QStringLiteral("1002"));
            testsupport::pressKey(id, Qt::Key_Return);
            auto* access = find<QLineEdit>(dialog, "txtAccessCode");
            testsupport::typeText(access, QStringLiteral("nurse2"));
            if (d.alsoTyped) d.alsoTyped(dialog);
            arm();
            testsupport::pressKey(access, Qt::Key_Return);
        });
    else
        arm();
    then(answers);
    QTest::mouseClick(window->findChild<QAbstractButton*>(QLatin1String(d.button)), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&answers] { return answers.done(); }, 30000)) << answers.answered().join(" | ").toStdString();
    if (rest) {
        QTest::qWait(300);   // (a question the window asks from its event loop)
        EXPECT_TRUE(QTest::qWaitFor([&rest] { return !rest->busy(); }, 20000)) << "a window left open over it";
        *toldAfter << rest->told;
    }
    return answers.answered();
}

// The road's end after a save found stored, as a nurse walks it: every question the
// window asks answered by its default key, Save (and Print, where the window has one)
// pressed again, its questions and access validation answered alike, and the window
// closed as its close button closes it (a window that went on and hid itself, shown
// and closed again, as a close the window system sends it late reaches it).
// Kept open by its question, its Save is pressed once more and it is closed again.
// What it said.
QStringList walkToTheEnd(QPointer<QWidget> window, const Drive& d) {
    testsupport::RealMessageBoxes real;
    AnswerAsANurse answers(window);
    const auto settled = [&answers] {
        QTest::qWait(300);
        EXPECT_TRUE(QTest::qWaitFor([&answers] { return !answers.busy(); }, 20000)) << "a window left open over it";
    };
    const auto pressAgain = [&] {
        for (const char* button : {d.button, d.print}) {
            if (!button || !window || !window->isVisible()) continue;
            auto* b = window->findChild<QAbstractButton*>(QLatin1String(button));
            if (!b || !b->isVisible() || !b->isEnabled()) continue;
            window->activateWindow();
            QTest::mouseClick(b, Qt::LeftButton);
            settled();
        }
    };
    pressAgain();
    if (window) {
        // (A window that went on and hid itself, reached once more by the window system's close.)
        if (!window->isVisible()) window->show();
        window->close();
        settled();
    }
    if (window && window->isVisible()) {
        answers.told << QStringLiteral("(kept open)");
        pressAgain();
        if (window) window->close();
        settled();
    }
    if (window && window->isVisible()) {
        // Kept open again: dropped, for the next window's sake.
        ui::dropTypedWork(window);
        if (auto* dialog = qobject_cast<QDialog*>(window.data())) dialog->done(QDialog::Rejected);
        else window->close();
        settled();
    }
    return answers.told;
}

TEST(SaveRoadSweep, EveryWindowThatWritesStoresOnceToTheRoadsEndOnARealDisplay) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        if (qEnvironmentVariableIsSet("HEMO_TEST_REAL_DISPLAY")) FAIL() << "no X display";
        GTEST_SKIP() << "a real display";
    }
    if (!testsupport::TestDb::onPostgres()) GTEST_SKIP() << "PostgreSQL only (HEMO_TEST_PG)";
    allwindows::DemoUnit unit;
    testsupport::SessionOverRelay network(unit.db());
    testsupport::Relay& relay = network.relay();
    QStringList table, offTheRoad;
    std::set<QString> done;
    for (const allwindows::Window& w : allwindows::windows()) {
        const QString name = QLatin1String(w.name);
        if (done.count(name)) continue;   // one pass per window
        const auto it = drives().find(name);
        if (it == drives().end()) continue;
        if (it->second.prepare) it->second.prepare(unit.db());
        w.open(unit, [&](QWidget* window) {
            if (done.count(name)) return;
            done.insert(name);
            SCOPED_TRACE(name.toStdString());
            const Drive& d = it->second;
            if (!onTheRoad(window)) {
                offTheRoad << name;
                return;
            }
            d.type(window);
            if (::testing::Test::HasFatalFailure()) return;
            const auto before = d.rows(unit.db(), window);
            const QStringList first = press(
                window, d,
                [&relay] {
                    relay.cutAtNextCommit(testsupport::Relay::Cut::AfterCommit);
                    relay.holdOff();
                },
                [](ModalAnswers& a) { a.click(db::outcomeUnknownMessage(), QStringLiteral("OK")); }, nullptr,
                &relay);
            relay.letIn();   // (told otherwise than by a message box)
            const auto between = d.rows(unit.db(), window);
            QStringList told;
            const QStringList again = press(
                window, d, [] {},
                [&d](ModalAnswers& a) {
                    a.click(db::earlierSaveStoredMessage(), QStringLiteral("OK"));
                    d.after(a);
                },
                &told);
            const auto after = d.rows(unit.db(), window);
            told << walkToTheEnd(window, d);
            const auto end = d.rows(unit.db(), window);
            EXPECT_NE(between, before) << "the lost answer's save is stored";
            EXPECT_EQ(after, between) << "Save again wrote nothing more";
            EXPECT_EQ(end.first, between.first + (d.savesAgain ? 1 : 0))
                << "to the road's end nothing more stored; told: " << told.join(" | ").toStdString();
            EXPECT_EQ(end.second, between.second) << "to the road's end nothing more stored, nothing dropped";
            // Told that nothing more was saved, it never asks to lose a line of what it stored.
            for (const QString& said : told)
                EXPECT_FALSE(said.contains(QLatin1String("is not saved and will be lost"))) << said.toStdString();
            table << QStringLiteral("%1 | %2 | %3 | %4 | %5 || %6")
                         .arg(name)
                         .arg(before.first)
                         .arg(after.first)
                         .arg(end.first)
                         .arg(QStringLiteral("%1 -> %2 -> %3").arg(before.second, after.second, end.second),
                              (first + again + told).join(QLatin1String(" / ")));
        });
    }
    std::cout << "Window | rows before | after the second press | after the road's end | money or value | words\n  "
              << table.join(QStringLiteral("\n  ")).toStdString() << std::endl;
    EXPECT_TRUE(offTheRoad.isEmpty()) << "driven, not on the save road: " << offTheRoad.join(", ").toStdString();
    EXPECT_EQ(done.size(), drives().size()) << "each driven window opened by the list";
}

// Every window that writes is found by what it writes: every write in a window's save
// (and the window is driven through a lost answer below), every write of a step of its
// own guarded against a second try; records (audit lines nobody waits for) the
// connection sends again under keys of their own. Each window is swept as it opens,
// and, where it has a drive, with its work typed as the drive types it (each action on
// the window opened anew). Every window that takes typing has a name a question over
// its work can name it by.
TEST(SaveRoadSweep, EveryWindowThatWritesIsFoundByItsWritesAndTakesTheOneSaveRoad) {
    // (The program's statements are the same on both engines, and so is where each runs.)
    if (testsupport::TestDb::onPostgres()) GTEST_SKIP() << "swept on the embedded database";
    allwindows::DemoUnit unit;
    WriteLog log;
    // Window: its saves, its guarded steps (a window on the save road listed, even with none found).
    std::map<QString, std::pair<QStringList, QStringList>> found;
    QStringList faults, unnamed;
    const auto sweepAll = [&](const allwindows::Window& w, bool typed) {
        const QString name = QLatin1String(w.name);
        const auto drive = drives().find(name);
        if (typed && drive == drives().end()) return;
        SCOPED_TRACE(std::string(w.name) + (typed ? ", its work typed" : ""));
        std::vector<std::unique_ptr<WriteSweep>> sweeps;
        // Typed as the drive types it; false where it cannot be typed again.
        std::function<bool(QWidget*)> type;
        if (typed)
            type = [&d = drive->second](QWidget* window) {
                ::testing::TestPartResultArray failed;
                {
                    const ::testing::ScopedFakeTestPartResultReporter quiet(
                        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failed);
                    d.type(window);
                }
                return failed.size() == 0;
            };
        for (bool again = true; again;) {
            again = false;
            size_t shown = 0;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (typed && drive->second.prepare) drive->second.prepare(unit.db());
            w.open(unit, [&](QWidget* window) {
                if (!typed && shown == 0 && sweeps.empty() && ui::windowNamed(window).isEmpty() &&
                    !testsupport::boxesTakingTyping(window).isEmpty())
                    unnamed << name;
                // A window that holds a save road saves typed work, whatever its open state lets the sweep press.
                if (!typed && onTheRoad(window)) found[name];
                if (shown == sweeps.size()) sweeps.push_back(std::make_unique<WriteSweep>(name, unit, log, type));
                WriteSweep& sweep = *sweeps[shown++];
                const int before = sweep.progress();
                // (A window closed by the same action at each opening would never be done.)
                if (!sweep.run(window) && sweep.progress() > before) again = true;
            });
            if (::testing::Test::HasFatalFailure()) return;
        }
        for (const auto& sweep : sweeps) {
            if (!sweep->onRoad.isEmpty()) found[name].first << sweep->onRoad;
            if (!sweep->guarded.isEmpty()) found[name].second << sweep->guarded;
            faults << sweep->faults;
            if (!sweep->notTyped.isEmpty())
                std::cout << name.toStdString() << ": its work could not be typed again for "
                          << sweep->notTyped.join(", ").toStdString() << std::endl;
        }
    };
    for (const allwindows::Window& w : allwindows::windows()) sweepAll(w, false);
    std::set<QString> typedOnce;
    for (const allwindows::Window& w : allwindows::windows())
        if (typedOnce.insert(QLatin1String(w.name)).second) sweepAll(w, true);
    QStringList table, notDriven;
    for (auto& [name, writes] : found) {
        auto& [saves, steps] = writes;
        saves.removeDuplicates();
        steps.removeDuplicates();
        if (!drives().count(name) && (!saves.isEmpty() || steps.isEmpty())) notDriven << name;
        if (saves.isEmpty() && steps.isEmpty()) continue;
        QString row = name;
        if (!saves.isEmpty()) row += QStringLiteral(" | saves: ") + saves.join(QStringLiteral(", "));
        if (!steps.isEmpty()) row += QStringLiteral(" | guarded steps: ") + steps.join(QStringLiteral(" / "));
        table << row;
    }
    std::cout << "Windows that write:\n  " << table.join(QStringLiteral("\n  ")).toStdString() << std::endl;
    EXPECT_TRUE(unnamed.isEmpty()) << "no name for a question to name it by: " << unnamed.join(", ").toStdString();
    EXPECT_TRUE(faults.isEmpty()) << "written in a step of its own, unguarded:\n" << faults.join('\n').toStdString();
    EXPECT_TRUE(notDriven.isEmpty()) << "saves not driven through a lost answer: " << notDriven.join(", ").toStdString();
}

} // namespace saveroadsweep
