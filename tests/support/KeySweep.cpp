#include "KeySweep.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QAbstractButton>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>
#include <QtTest/QTest>

#include <algorithm>

#include "platform/text/TypedEntry.h"
#include "platform/ui/BoxLength.h"
#include "platform/ui/DateTyping.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MsgBox.h"
#include "support/PasteRoads.h"
#include "support/WidgetDriver.h"

namespace testsupport {

namespace {

// The grid whose floating editor this is, or null.
ui::FlexGrid* gridOfEditor(const QWidget* w) {
    if (!qobject_cast<const QLineEdit*>(w) || !w->parentWidget()) return nullptr;
    auto* grid = qobject_cast<ui::FlexGrid*>(w->parentWidget()->parentWidget());
    return grid && w->parentWidget() == grid->viewport() ? grid : nullptr;
}

// The box a focused widget belongs to: a combo's or spin box's own line, and a
// grid's floating editor, stand for their control.
QWidget* boxOf(QWidget* w) {
    if (!w) return nullptr;
    if (ui::FlexGrid* grid = gridOfEditor(w)) return grid;
    if (QWidget* p = w->parentWidget())
        if (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p)) return p;
    return w;
}

bool takesTyping(QWidget* w) {
    if (!w || !w->isVisible() || !w->isEnabled()) return false;
    if (auto* e = qobject_cast<QLineEdit*>(w)) return !e->isReadOnly();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return !e->isReadOnly();
    if (auto* e = qobject_cast<QTextEdit*>(w)) return !e->isReadOnly();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->isEditable();
    if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) return !s->isReadOnly();
    return false;
}

QString name(const QWidget* w) {
    if (!w) return QStringLiteral("nothing");
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

bool trace() {
    static const bool on = qEnvironmentVariableIsSet("HEMO_KEYSWEEP_TRACE");
    return on;
}

// Every box of the window that shows typed text, with what it shows. A box the window
// keeps hidden shows the nurse nothing (such as a clock its own timer fills, which may
// tick while a box is typed in).
QHash<QWidget*, QString> snapshot(QWidget* window) {
    QHash<QWidget*, QString> out;
    const auto all = window->findChildren<QWidget*>();
    for (QWidget* w : all) {
        if (boxOf(w) != w && !gridOfEditor(w)) continue;   // a combo's or spin box's own line
        if (w->isHidden() && !gridOfEditor(w)) continue;
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
            qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w))
            out.insert(w, shownText(w));
    }
    return out;
}

class Sweeper {
public:
    Sweeper(QWidget* window, const KeyWindow& table, QStringList* seen)
        : m_window(window), m_table(table), m_seen(seen) {}

    QStringList run() {
        m_clock.start();
        QTimer modals;
        modals.setInterval(5);
        QObject::connect(&modals, &QTimer::timeout, &modals, [this] { leaveModal(); });
        modals.start();
        if (!activate()) {
            fault(QStringLiteral("the window does not become active"));
            return m_faults;
        }
        if (m_table.prepare) m_table.prepare(m_window);
        if (m_seen) see();
        for (size_t i = 0; i < m_table.boxes.size() && m_window && m_window->isVisible(); ++i) {
            m_at = i;
            const KeyBox& row = m_table.boxes[i];
            QWidget* box = find(row);
            if (!box) continue;
            if (trace()) qDebug() << "sweep" << m_table.window << row.box << row.row << row.col;
            if (row.row >= 0) sweepCell(row, qobject_cast<ui::FlexGrid*>(box));
            else sweepBox(row, box);
        }
        // The values the cells refuse, once every cell holds its own: a line is whole, so
        // what refuses them is their own check, not a cell still empty.
        for (size_t i = 0; i < m_table.boxes.size() && m_window && m_window->isVisible(); ++i) {
            const KeyBox& row = m_table.boxes[i];
            m_at = i;
            if (row.row >= 0 && !row.refused.isEmpty())
                if (auto* grid = qobject_cast<ui::FlexGrid*>(find(row))) roadOfCell(row, grid, true);
        }
        // Last, the save by its Alt key over a refused value: what it does when it does
        // not refuse (a save, the window closed) ends the table.
        if (!m_table.saveKey.isEmpty() && !saveKeyOverRefused()) return m_faults;
        m_at = m_table.boxes.size();
        if (m_window && m_window->isVisible()) sweepDatesAndTimes();
        if (!m_window || !m_window->isVisible()) fault(QStringLiteral("the window closed"));
        // (Saved whatever the road met: every value it left in the boxes is read back.)
        else if (m_table.save) checkSaved();
        else if (m_table.saveFromList && m_faults.isEmpty()) saveFromList();
        if (trace()) qDebug() << "end" << m_table.window << m_met << m_clock.elapsed() << "ms";
        return m_faults;
    }

private:
    // (No QTest::qWait here: it would carry out deletions that the windows' openers left for later.)
    bool activate() {
        m_window->activateWindow();
        for (int i = 0; i < 20 && m_window && !m_window->isActiveWindow(); ++i) QCoreApplication::processEvents();
        return m_window && m_window->isActiveWindow();
    }

    // The boxes in view that take typing, and the cells of row 1 of each grid in view
    // that its editor opens over when clicked ("grid (1, c)").
    void see() {
        *m_seen << boxesTakingTyping(m_window);
        const auto grids = m_window->findChildren<ui::FlexGrid*>();
        for (ui::FlexGrid* grid : grids) {
            if (!grid->isVisible() || !grid->isEnabled() || grid->Rows() < 2) continue;
            QLineEdit* editor = grid->editor();
            for (int c = grid->FixedCols(); c < grid->Cols(); ++c) {
                if (grid->columnWidth(c) < 4 || grid->isColumnHidden(c)) continue;
                clickOn(grid->viewport(), cellCentre(grid, 1, c));
                if (!m_window) return;
                if (editor->isVisible() && grid->Row() == 1 && grid->Col() == c && !editor->isReadOnly())
                    *m_seen << QStringLiteral("%1 (1, %2)").arg(grid->objectName()).arg(c);
            }
        }
    }

    void leaveModal() {
        QWidget* modal = QApplication::activeModalWidget();
        if (m_saving || !modal || modal == m_window || !modal->isVisible() || isBeingAnswered(modal)) return;
        if (modal != m_modal) {
            m_modal = modal;
            m_modalSince.start();
            m_met << QStringLiteral("%1 (%2)").arg(modal->windowTitle(), name(modal));
            QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal, Qt::Key_Escape);
        } else if (m_modalSince.elapsed() > 1000) {
            fault(QStringLiteral("Escape does not close %1").arg(describeWindow(modal)));
            if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
            else modal->close();
        }
    }

    void fault(const QString& what) {
        const QString where = m_at < m_table.boxes.size() ? m_table.boxes[m_at].box + QLatin1Char(' ') : QString();
        m_faults << QStringLiteral("%1 %2%3").arg(m_table.window, where, what);
    }

    QWidget* find(const KeyBox& row) {
        const auto hits = m_window->findChildren<QWidget*>(row.box);
        if (hits.size() != 1) {
            fault(QStringLiteral("%1 controls of that name").arg(hits.size()));
            return nullptr;
        }
        return hits.first();
    }

    static QString expected(const KeyBox& row) { return row.shows.isEmpty() ? row.typed : row.shows; }

    // A window that a closed picker left without the activation gets it back, as a
    // window manager gives it back (the offscreen platform has none).
    QWidget* focused() {
        if (!QApplication::focusWidget() && m_window && m_window->isVisible() && !QApplication::activeModalWidget())
            activate();
        return QApplication::focusWidget();
    }

    // Keys go to whatever holds the focus when each is pressed, as on a keyboard;
    // Ctrl with a letter types its control character, as a keyboard sends it.
    bool press(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* w = focused();
        if (!w) {
            fault(QStringLiteral("no control holds the focus for the key %1").arg(QKeySequence(k | mods).toString()));
            return false;
        }
        if (mods == Qt::ControlModifier && k >= Qt::Key_A && k <= Qt::Key_Z) {
            const QString control(QChar(char16_t(k - Qt::Key_A + 1)));
            QTest::sendKeyEvent(QTest::Press, w, k, control, mods);
            if (QWidget* now = focused()) QTest::sendKeyEvent(QTest::Release, now, k, control, mods);
            return true;
        }
        QTest::keyClick(w, k, mods);
        return true;
    }

    void type(const QString& text) {
        for (const QChar c : text) {
            QWidget* w = focused();
            if (!w) {
                fault(QStringLiteral("no control holds the focus for \"%1\"").arg(c));
                return;
            }
            QTest::keyClick(w, c.toLatin1());
        }
    }

    // A click goes to the window at a point and the control lying there takes it, as
    // on a screen: a box laid over a grid's cell takes the click aimed at the cell.
    void clickOn(QWidget* w, QPoint at = {}) {
        QWindow* handle = w->window()->windowHandle();
        const QPoint global = w->mapToGlobal(at.isNull() ? w->rect().center() : at);
        QTest::mouseClick(handle, Qt::LeftButton, {}, handle->mapFromGlobal(global));
    }

    // Into the box as a person gets there: a click on it, or for a box that lies
    // under another control, a click on the box before it and Tab.
    void enter(const KeyBox& row, QWidget* box) {
        if (!row.underneath || m_at == 0) {
            clickOn(box);
            return;
        }
        if (QWidget* before = m_window->findChild<QWidget*>(m_table.boxes[m_at - 1].box)) clickOn(before);
        press(Qt::Key_Tab);
    }

    bool holdsFocus(QWidget* box) {
        QWidget* f = focused();
        return f && (f == box || boxOf(f) == box);
    }

    // Empties a box with keys: the whole text selected, then Backspace.
    void clearBox(QWidget* box) {
        if (qobject_cast<QPlainTextEdit*>(box) || qobject_cast<QTextEdit*>(box)) {
            press(Qt::Key_End, Qt::ControlModifier);
            press(Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
        } else if (qobject_cast<QAbstractSpinBox*>(box)) {
            press(Qt::Key_A, Qt::ControlModifier);
        } else {
            press(Qt::Key_Home);
            press(Qt::Key_End, Qt::ShiftModifier);
        }
        press(Qt::Key_Backspace);
    }

    // The characters typed since `before` changed no box but `box`.
    void checkOnlyIn(QWidget* box, const QHash<QWidget*, QString>& before, const QString& typed) {
        const auto after = snapshot(m_window);
        const QStringList fills = m_at < m_table.boxes.size() ? m_table.boxes[m_at].fills : QStringList();
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (it.key() == box || gridOfEditor(it.key()) == box || fills.contains(it.key()->objectName())) continue;
            const QString now = after.value(it.key());
            if (now != it.value())
                fault(QStringLiteral("typing \"%1\" changed %2 from \"%3\" to \"%4\"")
                          .arg(typed, name(it.key()), it.value(), now));
        }
    }

    bool isTableBox(QWidget* w) const {
        return w && std::any_of(m_table.boxes.begin(), m_table.boxes.end(),
                                [w](const KeyBox& b) { return w->objectName() == b.box; });
    }

    // Tab, pressed again over buttons and lists, until it reaches a box or leaves the window.
    QWidget* tabToNextBox(QWidget* from) {
        for (int i = 0; i < 80; ++i) {
            QWidget* before = focused();
            if (!press(Qt::Key_Tab)) return nullptr;
            QWidget* now = focused();
            if (!now || !m_window->isAncestorOf(now)) return now;
            QWidget* box = boxOf(now);
            if (box != from && (takesTyping(box) || isTableBox(box))) return box;
            // A grid that keeps Tab for its cells is left with Ctrl+Tab.
            if (now == before && (qobject_cast<ui::FlexGrid*>(now) || gridOfEditor(now)))
                press(Qt::Key_Tab, Qt::ControlModifier);
        }
        return focused();
    }

    // The box that follows in the table, another than this one.
    const KeyBox* next() const {
        for (size_t j = m_at + 1; j < m_table.boxes.size(); ++j)
            if (m_table.boxes[j].box != m_table.boxes[m_at].box) return &m_table.boxes[j];
        return nullptr;
    }

    void checkReached(QWidget* reached, const QString& to, const QString& how) {
        if (!to.isEmpty() && (!reached || reached->objectName() != to))
            fault(QStringLiteral("%1 goes on to %2, not to %3").arg(how, name(reached), to));
    }

    void sweepBox(const KeyBox& row, QWidget* box) {
        const QString typed = row.typed, shows = expected(row);
        auto* line = qobject_cast<QLineEdit*>(box);
        const bool masked = line && !line->inputMask().isEmpty();
        const KeyBox* n = next();
        const QString tabTo = !row.tabTo.isEmpty() ? row.tabTo : n ? n->box : QString();

        // A click into it.
        enter(row, box);
        if (!holdsFocus(box)) {
            fault(QStringLiteral("a click does not give it the focus (%1 has it)").arg(name(focused())));
            return;
        }
        clearBox(box);

        if (qobject_cast<QAbstractSpinBox*>(box)) {
            // Keys typed in a picker land nowhere else, and Tab goes on to the next box.
            const auto before = snapshot(m_window);
            type(typed);
            checkOnlyIn(box, before, typed);
            checkReached(tabToNextBox(box), tabTo, QStringLiteral("Tab"));
            enter(row, box);
            if (m_table.escape == EscapeKey::Stays) checkEscape(box, shownText(box));   // (nothing typed to ask about)
            return;
        }

        checkLength(row, box);

        // Half of the value (all of it where leaving checks it), then Tab to the next box.
        {
            const QString half = row.checksOnLeaving ? typed : typed.left(std::max<qsizetype>(1, typed.size() / 2));
            const auto before = snapshot(m_window);
            type(half);
            checkOnlyIn(box, before, half);
            const QString halfShown = shownText(box);
            checkReached(tabToNextBox(box), tabTo, QStringLiteral("Tab"));
            if (shownText(box) != (row.checksOnLeaving ? shows : halfShown) && !m_table.oneAtATime)
                fault(QStringLiteral("leaving it with \"%1\" typed changed it from \"%2\" to \"%3\"")
                          .arg(half, halfShown, shownText(box)));
        }
        // A click back, and the whole value typed over. (A box left behind that checks
        // itself on leaving, as the mobile number does, lets the click go where it was made.)
        enter(row, box);
        if (!holdsFocus(box)) {
            fault(QStringLiteral("a click back does not give it the focus (%1 has it)").arg(name(focused())));
            return;
        }
        clearBox(box);
        {
            const auto before = snapshot(m_window);
            type(typed);
            checkOnlyIn(box, before, typed);
            if (shownText(box) != shows)
                fault(QStringLiteral("typed \"%1\", it shows \"%2\", not \"%3\"").arg(typed, shownText(box), shows));
        }

        // Backspace back over a separator of its mask, and the lost digits typed again.
        if (masked && holdsFocus(box)) backspaceOverSeparator(line);

        // The value pasted whole, by every road of a paste: the box shows it, or
        // (where its key filter refuses pasting) what it showed before; never a part of it.
        if (holdsFocus(box)) {
            for (Road road : pasteRoads(box)) {
                if (!holdsFocus(box)) break;
                // (A box that checks itself on leaving is left as a menu opens over it; a
                // time box writes out the time it reads as its window loses the focus.)
                if (road == Road::Menu && (row.checksOnLeaving || dateBoxKind(box) == DateBox::FreeTime)) continue;
                // What is typed is pasted, so a paste is upper-cased or refused as typing is.
                clearBox(box);
                const QString cleared = shownText(box);
                const auto before = snapshot(m_window);
                give(box, road, typed);
                checkOnlyIn(box, before, typed);
                if (shownText(box) != shows && shownText(box) != cleared)
                    fault(QStringLiteral("\"%1\" given by %2 shows \"%3\", not \"%4\"").arg(typed, roadName(road), shownText(box), shows));
            }
            checkTwoValuesPasted(box, typed, shows);
            if (holdsFocus(box) && shownText(box) != shows) {
                clearBox(box);
                type(typed);
            }
        }

        if (!checkEscape(box, shows)) return;

        // The value, then Enter where Enter moves on.
        if (row.enter == EnterKey::MovesOn) {
            enter(row, box);
            clearBox(box);
            type(typed);
            press(Qt::Key_Return);
            QWidget* now = boxOf(focused());
            const QString to = !row.enterTo.isEmpty() ? row.enterTo : n ? n->box : QString();
            if (!to.isEmpty())
                checkReached(now, to, QStringLiteral("Enter after \"%1\"").arg(typed));
            else if (now == box)
                fault(QStringLiteral("Enter after \"%1\" leaves the focus in the box").arg(typed));
            // (An editable list shows its entry that matches what was typed.)
            const auto cs = qobject_cast<QComboBox*>(box) ? Qt::CaseInsensitive : Qt::CaseSensitive;
            if (shownText(box).compare(shows, cs) != 0)
                fault(QStringLiteral("typed \"%1\" and Enter, it shows \"%2\", not \"%3\"").arg(typed, shownText(box), shows));
        }
        if (auto* list = qobject_cast<QComboBox*>(box); list && list->isEditable() && !row.freeText) sweepList(row, list);
        // A box that checks what it holds on leaving lets a click go where it was made: a
        // click on the box before it, and the focus is there. Then it is left as the table says.
        if (row.checksOnLeaving && holdsFocus(box)) clickAwayAndBack(row, box);
        if (row.checksOnLeaving && holdsFocus(box)) tabToNextBox(box);
        shiftTabFromBox(row, box);
        roadOfBox(row, box);
    }

    // Two values copied together (a line break between them, as two cells of a
    // sheet): the box never shows them joined into one value. A box that filters
    // its keys refuses them whole and keeps what it showed.
    void checkTwoValuesPasted(QWidget* box, const QString& typed, const QString& shows) {
        if (!holdsFocus(box)) return;
        clearBox(box);
        const QString cleared = shownText(box);
        give(box, Road::CtrlV, typed + QLatin1Char('\n') + typed);
        const QString now = shownText(box);
        auto* line = qobject_cast<QLineEdit*>(box);
        const bool masked = line && !line->inputMask().isEmpty();
        if (now.contains(shows + shows) || (masked && now != cleared))
            fault(QStringLiteral("\"%1\", a line break and \"%1\" pasted show \"%2\": two values joined into one")
                      .arg(typed, now));
    }

    // The value, then Shift+Tab: the box keeps it (or refuses it) and the caret goes
    // back, never on to the next box. (A box that checks itself on leaving may move
    // on by itself; a box of a one-at-a-time search keeps its text only while in it.)
    void shiftTabFromBox(const KeyBox& row, QWidget* box) {
        if (row.typed.isEmpty() || row.checksOnLeaving || row.underneath || !m_window || !m_window->isVisible()) return;
        enter(row, box);
        if (!holdsFocus(box)) return;
        clearBox(box);
        Refusals refusals(m_met);
        type(row.typed);
        press(Qt::Key_Tab, Qt::ShiftModifier);
        if (!refusals.said().isEmpty()) return;
        const auto cs = qobject_cast<QComboBox*>(box) ? Qt::CaseInsensitive : Qt::CaseSensitive;
        // (A time box writes the time it read when left.)
        if (!m_table.oneAtATime && dateBoxKind(box) == DateBox::None && shownText(box).compare(expected(row), cs) != 0)
            fault(QStringLiteral("\"%1\" typed, then Shift+Tab: it shows \"%2\", not \"%3\"")
                      .arg(row.typed, shownText(box), expected(row)));
        const KeyBox* n = next();
        if (QWidget* now = boxOf(focused()); n && now && now->objectName() == n->box)
            fault(QStringLiteral("\"%1\" typed, then Shift+Tab: the caret goes on to %2").arg(row.typed, n->box));
    }

    // --- Dates and times ----------------------------------------------------

    enum class DateBox { None, PickerDate, PickerTime, MaskedDate, MaskedTime, FreeTime };

    // What kind of date or time box a control is, seen from the control itself.
    static DateBox dateBoxKind(QWidget* w) {
        if (auto* p = qobject_cast<QDateTimeEdit*>(w))
            return p->displayFormat().contains(u'y') ? DateBox::PickerDate : DateBox::PickerTime;
        auto* line = qobject_cast<QLineEdit*>(w);
        if (!line || boxOf(w) != w) return DateBox::None;
        QString mask = line->inputMask();
        mask = mask.left(mask.indexOf(u';')).replace(u'0', u'9');
        if (mask == QLatin1String("99/99/9999")) return DateBox::MaskedDate;
        if (mask == QLatin1String("99:99")) return DateBox::MaskedTime;
        if (mask.isEmpty() && w->objectName().contains(QLatin1String("Time"))) return DateBox::FreeTime;
        return DateBox::None;
    }

    static QDate heldDate(QWidget* box, DateBox kind) {
        if (kind == DateBox::PickerDate) return static_cast<QDateTimeEdit*>(box)->date();
        return QDate::fromString(lineOfBox(box)->displayText(), QStringLiteral("MM/dd/yyyy"));
    }

    static QTime heldTime(QWidget* box, DateBox kind) {
        if (kind == DateBox::PickerTime) return static_cast<QDateTimeEdit*>(box)->time();
        if (kind == DateBox::MaskedTime) return QTime::fromString(lineOfBox(box)->displayText(), QStringLiteral("HH:mm"));
        return text::readTypedTime(lineOfBox(box)->text());
    }

    // A value other than the one the box holds in every part it can, inside its range.
    static QDate otherDate(QWidget* box, DateBox kind) {
        QDate now = heldDate(box, kind);
        if (!now.isValid()) now = QDate(2024, 5, 10);
        QDate low(100, 1, 1), high(9999, 12, 31);
        if (auto* p = qobject_cast<QDateTimeEdit*>(box)) low = p->minimumDate(), high = p->maximumDate();
        for (const QDate d : {now.addYears(-1).addMonths(-1).addDays(-1), now.addYears(1).addMonths(1).addDays(1),
                              now.addMonths(-1).addDays(-1), now.addDays(-1), now.addDays(1)})
            if (d >= low && d <= high) return d;
        return {};
    }

    static QTime otherTime(QWidget* box, DateBox kind) {
        QTime now = heldTime(box, kind);
        if (!now.isValid()) now = QTime(9, 30, 15);
        QTime t = now.addSecs(13 * 3600 + 13 * 60 + 13);
        if (kind != DateBox::PickerTime) t = QTime(t.hour(), t.minute());
        return t;
    }

    static QString twelveHour(const QTime& t) {
        return QStringLiteral("%1").arg(t.hour() % 12 == 0 ? 12 : t.hour() % 12, 2, 10, QLatin1Char('0'));
    }

    // The keys of a value as a person types them: digits only, and A or P on a twelve-hour clock.
    static QString keysOf(QWidget* box, DateBox kind, const QDate& d, const QTime& t) {
        const QLocale c = QLocale::c();
        switch (kind) {
        case DateBox::PickerDate:
        case DateBox::MaskedDate: return c.toString(d, QStringLiteral("MMddyyyy"));
        case DateBox::MaskedTime: return c.toString(t, QStringLiteral("HHmm"));
        case DateBox::FreeTime: return twelveHour(t) + c.toString(t, QStringLiteral("mm")) + (t.hour() < 12 ? u'A' : u'P');
        case DateBox::PickerTime: {
            const QString format = static_cast<QDateTimeEdit*>(box)->displayFormat();
            const bool half = format.contains(QLatin1String("AP"), Qt::CaseInsensitive);
            QString keys = half ? twelveHour(t) + c.toString(t, QStringLiteral("mm")) : c.toString(t, QStringLiteral("HHmm"));
            if (format.contains(u's')) keys += c.toString(t, QStringLiteral("ss"));
            if (half) keys += t.hour() < 12 ? u'A' : u'P';
            return keys;
        }
        default: return {};
        }
    }

    // Every date and time box the window shows, found from the window itself: its value
    // typed as digits after a click in each of its parts, after Tab, after Shift+Tab and
    // after Ctrl+A, left with Tab, and what it then holds compared with what was typed.
    void sweepDatesAndTimes() {
        // Held by guarded pointers: a box's road may delete a widget further on (a tip, a pick list).
        std::vector<QPointer<QWidget>> all;
        for (QWidget* w : m_window->findChildren<QWidget*>()) all.emplace_back(w);
        for (const QPointer<QWidget>& w : all) {
            if (!w) continue;
            const DateBox kind = dateBoxKind(w);
            if (kind == DateBox::None || !takesTyping(w) || !w->isVisibleTo(m_window)) continue;
            if (!m_window || !m_window->isVisible()) return;
            sweepDateBox(w, kind);
        }
    }

    void sweepDateBox(QWidget* box, DateBox kind) {
        QLineEdit* line = lineOfBox(box);
        if (!line) return;
        const QString boxName = name(box);
        if (trace()) qDebug() << "dates" << m_table.window << boxName << ui::boxCaption(box);
        const auto parts = partsOfBox(box);
        struct Way {
            QString how;
            std::function<void()> arrive;
        };
        std::vector<Way> ways;
        for (size_t p = 0; p < parts.size(); ++p) {
            const int at = parts[p].first + 1;
            ways.push_back({QStringLiteral("a click in its part %1").arg(p + 1), [this, line, at] { clickOn(line, pointOfCaret(line, at)); }});
        }
        ways.push_back({QStringLiteral("Tab"), [this, box] { arriveByTab(box, false); }});
        ways.push_back({QStringLiteral("Shift+Tab"), [this, box] { arriveByTab(box, true); }});
        ways.push_back({QStringLiteral("Ctrl+A"), [this, line] {
                            clickOn(line, QPoint(line->width() - 4, line->height() / 2));
                            press(Qt::Key_A, Qt::ControlModifier);
                        }});
        const bool isDate = kind == DateBox::PickerDate || kind == DateBox::MaskedDate;
        for (const Way& way : ways) {
            if (!m_window || !m_window->isVisible()) return;
            way.arrive();
            if (!holdsFocus(box)) {
                fault(QStringLiteral("%1: after %2 %3 has the focus").arg(boxName, way.how, name(focused())));
                continue;
            }
            const QDate date = isDate ? otherDate(box, kind) : QDate();
            const QTime time = isDate ? QTime() : otherTime(box, kind);
            if (isDate && !date.isValid()) return;
            const QString keys = keysOf(box, kind, date, time);
            const QString before = line->displayText();
            type(keys);
            press(Qt::Key_Tab);
            const QString held = isDate ? heldDate(box, kind).toString(QStringLiteral("MM/dd/yyyy"))
                                        : heldTime(box, kind).toString(QStringLiteral("hh:mm:ss AP"));
            const QString typed = isDate ? date.toString(QStringLiteral("MM/dd/yyyy")) : time.toString(QStringLiteral("hh:mm:ss AP"));
            if (held != typed)
                fault(QStringLiteral("%1: after %2 over \"%3\", \"%4\" typed and Tab: it holds %5, not %6")
                          .arg(boxName, way.how, before, keys, held.isEmpty() ? QStringLiteral("nothing") : held, typed));
        }
        if (isDate) roadOfDate(box, line, kind, ways);
        if (kind == DateBox::PickerDate) checkImpossibleDate(box, line);
    }

    // Into the box by Tab from the control before it (Shift+Tab: from the one after it).
    void arriveByTab(QWidget* box, bool back) {
        QWidget* from = box;
        for (int i = 0; i < 64; ++i) {
            from = back ? from->nextInFocusChain() : from->previousInFocusChain();
            if (from == box) return;
            if (box->isAncestorOf(from) || !(from->focusPolicy() & Qt::TabFocus) || !from->isVisible() || !from->isEnabled())
                continue;
            from->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            break;
        }
        press(back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
    }

    // A date that does not exist is refused as one, naming the box by more than
    // "Date" (a window may hold several); the picker keeps its value and goes on
    // showing what was typed until it is corrected, as it then is.
    void checkImpossibleDate(QWidget* box, QLineEdit* line) {
        clickOn(line, pointOfCaret(line, 1));
        if (!holdsFocus(box)) return;
        const QDate before = static_cast<QDateTimeEdit*>(box)->date();
        ui::MsgBoxScript answers;
        type(QStringLiteral("02302026"));
        QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
        QString said;
        for (const auto& shown : answers.shown())
            if (shown.prompt.contains(QLatin1String("must be a date that exists: there is no 02/30/2026."))) said = shown.prompt;
        const QString boxWord = said.section(QLatin1String(" must be"), 0, 0);
        const bool named = !said.isEmpty() && boxWord != QLatin1String("Date") && boxWord != QLatin1String("This box");
        if (static_cast<QDateTimeEdit*>(box)->date() != before || !named)
            fault(QStringLiteral("%1: \"02302026\" typed leaves %2 (it held %3) and says %4")
                      .arg(name(box), static_cast<QDateTimeEdit*>(box)->date().toString(QStringLiteral("MM/dd/yyyy")),
                           before.toString(QStringLiteral("MM/dd/yyyy")),
                           answers.shown().empty() ? QStringLiteral("nothing") : answers.shown().back().prompt));
        press(Qt::Key_Tab);
        if (line->displayText() != QLatin1String("02/30/2026") || ui::heldRefusal(box).isEmpty())
            fault(QStringLiteral("%1: \"02302026\" typed and Tab shows \"%2\", not what was typed held").arg(name(box), line->displayText()));
        clickOn(line, pointOfCaret(line, 1));
        if (!holdsFocus(box)) return;
        type(before.toString(QStringLiteral("MMddyyyy")));
        press(Qt::Key_Tab);
        if (!ui::heldRefusal(box).isEmpty() || line->displayText() != before.toString(QStringLiteral("MM/dd/yyyy")))
            fault(QStringLiteral("%1: corrected to %2, it shows \"%3\"").arg(name(box), before.toString(QStringLiteral("MM/dd/yyyy")), line->displayText()));
    }

    // A date that does not exist, typed as digits after each way into the box and
    // left by Tab, and after a click in its first part left by each key, is refused
    // as one, naming the box by more than "Date" (a window may hold several), and a
    // picker keeps its value; a masked box may instead still show it, for its
    // window's check to refuse.
    template <class Way>
    void roadOfDate(QWidget* box, QLineEdit* line, DateBox kind, const std::vector<Way>& ways) {
        const QString typed = QStringLiteral("02302026"), shown = QStringLiteral("02/30/2026");
        QString held;   // a masked box's digits, typed back at the end
        for (const QChar c : line->displayText())
            if (c.isDigit()) held += c;
        auto walk = [&](const QString& how, const std::function<void()>& arrive, const Leaving& leaving) {
            if (!m_window || !m_window->isVisible()) return;
            arrive();
            if (!holdsFocus(box)) return;
            const QDate before = heldDate(box, kind);
            Refusals refusals(m_met);
            type(typed);
            leaving.press();
            const QString said = refusals.said();
            const QString words = QStringLiteral(" must be a date that exists: there is no %1.").arg(shown);
            const QString boxWord = said.section(words, 0, 0).section(QLatin1String(" / "), -1);
            const bool named = said.contains(words) && boxWord != QLatin1String("Date") && boxWord != QLatin1String("This box");
            const bool kept = kind == DateBox::MaskedDate && line->displayText() == shown;
            if (kept || (named && heldDate(box, kind) == before)) return;
            fault(QStringLiteral("%1: after %2, \"%3\" typed, then %4: it holds %5 (it held %6) and %7")
                      .arg(name(box), how, typed, leaving.keys, heldDate(box, kind).toString(QStringLiteral("MM/dd/yyyy")),
                           before.toString(QStringLiteral("MM/dd/yyyy")),
                           said.isEmpty() ? QStringLiteral("nothing refused it") : QStringLiteral("said \"%1\"").arg(said)));
        };
        const Leaving tab{QStringLiteral("Tab"), [this] { press(Qt::Key_Tab); }};
        for (const Way& way : ways) walk(way.how, way.arrive, tab);
        for (const Leaving& leaving : leavings(otherBox(box)))
            if (leaving.keys != tab.keys)
                walk(QStringLiteral("a click in its part 1"), [this, line] { clickOn(line, pointOfCaret(line, 1)); }, leaving);
        if (kind == DateBox::MaskedDate && m_window && m_window->isVisible() && line->displayText() == shown) {
            clickOn(line, pointOfCaret(line, 1));
            clearBox(box);
            type(held);
            Refusals quiet(m_met);
            press(Qt::Key_Tab);
            quiet.said();
        }
    }

    // A box with a length: filled to it with what is typed there, one key more is
    // refused with a sign (its limit shown), and the box keeps what it held.
    void checkLength(const KeyBox& row, QWidget* box) {
        auto* line = qobject_cast<QLineEdit*>(box);
        if (!line || !line->inputMask().isEmpty() || row.typed.isEmpty()) return;
        int limit = ui::maxCharacters(line);
        if (limit <= 0 && line->maxLength() < 32767) limit = line->maxLength();
        if (limit <= 0) return;
        if (trace()) qDebug() << "length" << m_table.window << row.box << limit;
        QString fill;
        while (fill.size() < limit) fill += row.typed;
        fill.truncate(limit);
        type(fill);
        if (!holdsFocus(box)) return;
        const QString full = line->text();
        ui::takeLastRefusal();
        type(row.typed.left(1));
        const QString sign = ui::takeLastRefusal();
        if (line->text() != full)
            fault(QStringLiteral("at its length of %1, one key more changes \"%2\" to \"%3\"").arg(limit).arg(full, line->text()));
        else if (!sign.contains(QString::number(limit)))
            fault(QStringLiteral("at its length of %1, one key more is refused without a sign of the limit (%2)")
                      .arg(limit).arg(sign.trimmed().isEmpty() ? QStringLiteral("none") : sign));
        clearBox(box);
    }

    void clickAwayAndBack(const KeyBox& row, QWidget* box) {
        QWidget* other = nullptr;
        for (size_t j = m_at; j-- > 0 && !other;)
            if (m_table.boxes[j].box != row.box && m_table.boxes[j].row < 0 && !m_table.boxes[j].underneath)
                other = m_window->findChild<QWidget*>(m_table.boxes[j].box);
        if (!other || !other->isVisible()) return;
        const QString held = shownText(box);
        clickOn(other);
        if (!holdsFocus(other))
            fault(QStringLiteral("holding \"%1\", left by a click on %2: the focus is in %3").arg(held, name(other), name(focused())));
        enter(row, box);
    }

    // What a list holds: the entry it has chosen, or nothing.
    static QString held(const QComboBox* list) {
        return list->currentIndex() >= 0 ? list->itemText(list->currentIndex()) : QString();
    }

    // One letter, then the whole value, each followed by Tab: the list shows the
    // entry it holds, the first that the letter begins, then the typed one.
    void sweepList(const KeyBox& row, QComboBox* list) {
        const QString shows = expected(row);
        for (const QString& typed : {row.typed.left(1), row.typed}) {
            enter(row, list);
            if (!holdsFocus(list)) return;
            clearBox(list);
            type(typed);
            tabToNextBox(list);
            const QString shown = shownText(list);
            if (shown != held(list))
                fault(QStringLiteral("\"%1\" typed and Tab: it shows \"%2\" but holds \"%3\"").arg(typed, shown, held(list)));
            int first = -1;
            for (int i = 0; i < list->count() && first < 0; ++i)
                if (list->itemText(i).startsWith(typed, Qt::CaseInsensitive)) first = i;
            const QString entry = typed.size() == 1 && first >= 0 ? list->itemText(first) : shows;
            if (shown.compare(entry, Qt::CaseInsensitive) != 0)
                fault(QStringLiteral("\"%1\" typed and Tab: it shows \"%2\", not the entry \"%3\"").arg(typed, shown, entry));
        }
    }

    // End, Backspace back over the mask's last separator (Backspace passes a separator
    // by itself: one press per position of the mask), and the lost digits typed again.
    void backspaceOverSeparator(QLineEdit* line) {
        const QString text = line->displayText();
        int sep = -1;
        for (int p = int(text.size()) - 1; p > 0 && sep < 0; --p)
            if (!text[p].isDigit() && !text[p].isSpace() && text[p - 1].isDigit()) sep = p;
        if (sep < 0) return;
        press(Qt::Key_End);
        const int caret = line->cursorPosition();
        QString lost;
        int presses = 0;
        for (int p = sep - 1; p < caret; ++p) {
            if (text[p].isDigit()) lost += text[p];
            if (text[p].isDigit() || text[p].isSpace()) ++presses;
        }
        for (int i = 0; i < presses; ++i) press(Qt::Key_Backspace);
        type(lost);
        if (line->displayText() != text)
            fault(QStringLiteral("Backspace over \"%1\" and \"%2\" typed again show \"%3\", not \"%4\"")
                      .arg(text[sep]).arg(lost, line->displayText(), text));
    }

    // Escape keeps the window, the box's text and its focus; false when the window is gone.
    bool checkEscape(QWidget* box, const QString& shows) {
        if (m_table.escape == EscapeKey::Closes || !holdsFocus(box)) return true;
        press(Qt::Key_Escape);
        if (!m_window || !m_window->isVisible()) {
            fault(QStringLiteral("Escape closed the window"));
            return false;
        }
        if (!holdsFocus(box)) fault(QStringLiteral("Escape took the focus to %1").arg(name(focused())));
        if (shownText(box) != shows) fault(QStringLiteral("Escape changed it to \"%1\"").arg(shownText(box)));
        return true;
    }

    QPoint cellCentre(ui::FlexGrid* grid, int row, int col) const {
        grid->scrollTo(grid->gridModel()->index(row, col));
        return grid->visualRect(grid->gridModel()->index(row, col)).center();
    }

    bool editing(ui::FlexGrid* grid, const KeyBox& row) {
        QLineEdit* editor = grid->editor();
        return editor->isVisible() && grid->Row() == row.row && grid->Col() == row.col && focused() == editor;
    }

    void sweepCell(const KeyBox& row, ui::FlexGrid* grid) {
        if (!grid) {
            fault(QStringLiteral("is not a grid"));
            return;
        }
        const QString typed = row.typed, shows = expected(row);
        const QString cellName = QStringLiteral("cell (%1, %2)").arg(row.row).arg(row.col);
        QLineEdit* editor = grid->editor();

        // A click on the cell makes it current: an entry grid's editor opens over it, a
        // monitoring grid takes the focus and opens its box on the first key.
        clickOn(grid->viewport(), cellCentre(grid, row.row, row.col));
        if (!editing(grid, row) && !(grid->Row() == row.row && grid->Col() == row.col && focused() == grid)) {
            fault(QStringLiteral("a click on %1 does not make it current (current cell (%2, %3), %4 has the focus)")
                      .arg(cellName).arg(grid->Row()).arg(grid->Col()).arg(name(focused())));
            return;
        }
        const QString stored = grid->TextMatrix(row.row, row.col);
        if (typed.isEmpty()) {
            // A cell passed over: Enter alone goes on.
            enterInCell(row, grid, stored);
            return;
        }

        checkCellLength(row, grid);

        // Half of the value, then Escape: the cell's edit is cancelled and it takes keys again.
        const QString half = typed.left(std::max<qsizetype>(1, typed.size() / 2));
        {
            const auto before = snapshot(m_window);
            type(half);
            checkOnlyIn(grid, before, half);
        }
        if (!editing(grid, row)) fault(QStringLiteral("typing in %1 does not open its editor").arg(cellName));
        if (m_table.escape != EscapeKey::Closes) {
            press(Qt::Key_Escape);
            if (!m_window || !m_window->isVisible()) {
                fault(QStringLiteral("Escape in %1 closed the window").arg(cellName));
                return;
            }
            if (!editing(grid, row))
                fault(QStringLiteral("after Escape in %1 its editor is %2 and %3 has the focus")
                          .arg(cellName, editor->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"),
                               name(focused())));
            if (grid->TextMatrix(row.row, row.col) != stored || (editor->isVisible() && editor->text() != stored))
                fault(QStringLiteral("Escape in %1 leaves \"%2\" in its editor and \"%3\" in the cell, not \"%4\"")
                          .arg(cellName, editor->text(), grid->TextMatrix(row.row, row.col), stored));
            const bool tabbed = row.enter == EnterKey::MovesOn && stored.isEmpty() && editing(grid, row);
            if (tabbed) tabOverEmptyCell(row, grid);
            // A click on the cell again (after Tab, a grid that opens its box on the first key only makes it current).
            clickOn(grid->viewport(), cellCentre(grid, row.row, row.col));
            if (!editing(grid, row) && !(tabbed && grid->Row() == row.row && grid->Col() == row.col && focused() == grid)) {
                fault(QStringLiteral("after Escape a click on %1 does not open its editor").arg(cellName));
                return;
            }
        }
        // Half of the value typed over what the cell holds.
        // (Delete and Backspace empty it wherever the click left the caret.)
        for (qsizetype i = 0, n = editor->text().size(); i < n; ++i) press(Qt::Key_Delete);
        for (qsizetype i = 0, n = editor->text().size(); i < n; ++i) press(Qt::Key_Backspace);
        type(half);
        // A click elsewhere and back: what was typed stays, and the rest is typed after it.
        clickOn(m_window, QPoint(2, m_window->height() - 2));
        clickOn(editor, QPoint(editor->width() - 2, editor->height() / 2));
        if (!editing(grid, row) || editor->text() != shows.left(half.size()))
            fault(QStringLiteral("a click away and back on %1 shows \"%2\", not \"%3\"")
                      .arg(cellName, editor->text(), shows.left(half.size())));
        {
            const auto before = snapshot(m_window);
            type(typed.mid(half.size()));
            checkOnlyIn(grid, before, typed.mid(half.size()));
        }
        if (editor->text() != shows)
            fault(QStringLiteral("typed \"%1\" in %2, it shows \"%3\", not \"%4\"").arg(typed, cellName, editor->text(), shows));
        // Two cells of a sheet pasted into one: never joined, the cell keeps what it shows.
        if (editing(grid, row)) {
            editor->selectAll();
            give(editor, Road::CtrlV, typed + QLatin1Char('\n') + typed);
            if (editor->text().contains(shows + shows))
                fault(QStringLiteral("\"%1\", a line break and \"%1\" pasted into %2 show \"%3\": two values joined into one")
                          .arg(typed, cellName, editor->text()));
            if (editor->text() != shows) {
                editor->selectAll();
                type(typed);
            }
        }

        if (row.enter == EnterKey::MovesOn && !tabInCell(row, grid, stored)) return;
        enterInCell(row, grid, stored);
        roadOfCell(row, grid, false);
    }

    // --- The road: each key that leaves a cell or box --------------------------

    // A refusal seen while keys are pressed: a message box (answered here with its
    // default, or met as a window), or a tip at the box that refused a key.
    class Refusals {
    public:
        explicit Refusals(const QStringList& met) : m_met(met), m_metBefore(met.size()) { ui::takeLastRefusal(); }
        // What refused, read once the key's own steps have run; empty when nothing did.
        // `windows`: a window met counts (a pick list opened on what was typed).
        QString said(bool windows = true) {
            QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
            QStringList out;
            for (const auto& shown : m_answers.shown()) out << shown.prompt;
            if (windows) out << m_met.mid(m_metBefore);
            if (const QString tip = ui::takeLastRefusal(); !tip.isEmpty()) out << tip;
            return out.join(QStringLiteral(" / "));
        }

    private:
        ui::MsgBoxScript m_answers;
        const QStringList& m_met;
        const qsizetype m_metBefore;
    };

    struct Leaving {
        QString keys;
        std::function<void()> press;
        bool escape = false;
    };

    // The keys that leave a box, in the order a person tries them; a click on
    // `other` where there is one, Escape where it does not close the window.
    std::vector<Leaving> leavings(QWidget* other) {
        std::vector<Leaving> out{{QStringLiteral("Enter"), [this] { press(Qt::Key_Return); }},
                                 {QStringLiteral("Tab"), [this] { press(Qt::Key_Tab); }},
                                 {QStringLiteral("Shift+Tab"), [this] { press(Qt::Key_Tab, Qt::ShiftModifier); }}};
        if (other)
            out.push_back({QStringLiteral("a click on %1").arg(name(other)), [this, other = QPointer<QWidget>(other)] {
                               if (other) clickOn(other);
                           }});
        if (m_table.escape != EscapeKey::Closes) out.push_back({QStringLiteral("Escape"), [this] { press(Qt::Key_Escape); }, true});
        return out;
    }

    // Another box of the table to click, nearest after the row (else before it):
    // not `box`, in view, and reached by a click.
    QWidget* otherBox(QWidget* box) {
        auto usable = [&](size_t j) -> QWidget* {
            const KeyBox& b = m_table.boxes[j];
            if (b.box == box->objectName() || b.underneath || b.row >= 0) return nullptr;
            QWidget* w = m_window->findChild<QWidget*>(b.box);
            return w && w->isVisible() && w->isEnabled() ? w : nullptr;
        };
        for (size_t j = m_at + 1; j < m_table.boxes.size(); ++j)
            if (QWidget* w = usable(j)) return w;
        for (size_t j = m_at; j-- > 0;)
            if (QWidget* w = usable(j)) return w;
        return nullptr;
    }

    static QString cellTitle(ui::FlexGrid* grid, const KeyBox& row) {
        const QString heading = grid->TextMatrix(0, row.col).trimmed();
        return QStringLiteral("cell (%1, %2)%3").arg(row.row).arg(row.col)
            .arg(heading.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(heading));
    }

    // The cell's editor is open over it.
    static bool editorOver(ui::FlexGrid* grid, const KeyBox& row) {
        return grid->editor()->isVisible() && grid->Row() == row.row && grid->Col() == row.col;
    }

    // A click on the cell and its text emptied with keys; false when its editor does not open.
    bool openCell(const KeyBox& row, ui::FlexGrid* grid) {
        clickOn(grid->viewport(), cellCentre(grid, row.row, row.col));
        if (!editing(grid, row) && grid->Row() == row.row && grid->Col() == row.col && focused() == grid)
            return true;   // a grid that opens its editor on the first key
        if (!editing(grid, row)) {
            fault(QStringLiteral("a click on %1 does not open its editor (the caret is on cell (%2, %3), %4 has the focus)")
                      .arg(cellTitle(grid, row)).arg(grid->Row()).arg(grid->Col()).arg(name(focused())));
            return false;
        }
        QLineEdit* editor = grid->editor();
        for (qsizetype i = 0, n = editor->text().size(); i < n; ++i) press(Qt::Key_Delete);
        for (qsizetype i = 0, n = editor->text().size(); i < n; ++i) press(Qt::Key_Backspace);
        return true;
    }

    // The value and a click on another box: it stays in the cell (stored, or in the
    // editor still over it) or is refused there. Or (refusedValue), for a value the
    // cell refuses, each key that leaves the cell and the window's save key: it is refused with the caret still on the cell
    // (Enter must refuse it; Tab, Shift+Tab and a click may leave it in the cell for
    // Enter or the save to refuse, Shift+Tab never going forward), and Escape gives
    // the cell back what it held.
    void roadOfCell(const KeyBox& row, ui::FlexGrid* grid, bool refusedValue) {
        if (!m_window || !m_window->isVisible() || row.typed.isEmpty()) return;
        QWidget* other = otherBox(grid);
        const QString cell = cellTitle(grid, row);
        QLineEdit* editor = grid->editor();
        auto inCell = [&](const QString& text) {
            return grid->TextMatrix(row.row, row.col) == text || (editorOver(grid, row) && editor->text() == text);
        };
        auto holds = [&] {
            return QStringLiteral("the cell holds \"%1\"%2, the current cell is (%3, %4)")
                .arg(grid->TextMatrix(row.row, row.col),
                     editor->isVisible() ? QStringLiteral(" (its editor \"%1\")").arg(editor->text()) : QString())
                .arg(grid->Row())
                .arg(grid->Col());
        };
        if (!refusedValue && other && openCell(row, grid)) {
            const QString otherText = shownText(other);
            Refusals refusals(m_met);
            type(row.typed);
            clickOn(other);
            const QString said = refusals.said();
            if (!inCell(expected(row)) && (said.isEmpty() || !(grid->Row() == row.row && grid->Col() == row.col)))
                fault(QStringLiteral("\"%1\" typed in %2, then a click on %3: %4%5")
                          .arg(row.typed, cell, name(other), holds(),
                               said.isEmpty() ? QStringLiteral(", nothing refused it") : QStringLiteral(", refused (%1) elsewhere").arg(said)));
            if (showsOtherThanHeld(grid, row))
                fault(QStringLiteral("\"%1\" typed in %2, then a click on %3: %4 with the caret out of the grid, so a save "
                                     "stores what does not show")
                          .arg(row.typed, cell, name(other), holds()));
            if (shownText(other) != otherText)
                fault(QStringLiteral("\"%1\" typed in %2, then a click on %3 changed it to \"%4\"")
                          .arg(row.typed, cell, name(other), shownText(other)));
            settleInCell(row, grid);
        }
        if (!refusedValue || row.refused.isEmpty()) return;
        // Each key from the value the cell held (typed again when a key before left another).
        const QString start = grid->TextMatrix(row.row, row.col);
        std::vector<Leaving> ways = leavings(other);
        if (m_table.escape != EscapeKey::Closes)
            ways.push_back({QStringLiteral("Enter and Escape"), [this] {
                                press(Qt::Key_Return);
                                press(Qt::Key_Escape);
                            }, true});
        for (const Leaving& leaving : ways) {
            if (!m_window || !m_window->isVisible()) return;
            if (grid->TextMatrix(row.row, row.col) != start && !retype(row, grid, start)) return;
            if (!openCell(row, grid)) return;
            Refusals refusals(m_met);
            type(row.refused);
            // Every key refused as it was typed, with a sign, and the cell keeps what it
            // held: nothing was typed for the key that follows.
            if (grid->TextMatrix(row.row, row.col) == start &&
                (!editorOver(grid, row) || editor->text().isEmpty() || editor->text() == start) &&
                !refusals.said().isEmpty()) {
                settleInCell(row, grid);
                continue;
            }
            leaving.press();
            const QString said = refusals.said();
            const QString keys = QStringLiteral("\"%1\" typed in %2, then %3").arg(row.refused, cell, leaving.keys);
            const bool here = grid->Row() == row.row && grid->Col() == row.col;
            if (trace()) qDebug() << "road" << keys << said << holds() << name(focused());
            if (leaving.escape) {
                if (!inCell(start) || (editorOver(grid, row) && editor->text() != start))
                    fault(QStringLiteral("%1: %2, not \"%3\" as before").arg(keys, holds(), start));
            } else if (!said.isEmpty()) {
                if (!here) fault(QStringLiteral("%1: refused (%2), but %3").arg(keys, said, holds()));
            } else if (leaving.keys == QLatin1String("Enter") || !inCell(row.refused)) {
                fault(QStringLiteral("%1: nothing refused it and %2").arg(keys, holds()));
            } else if (leaving.keys.startsWith(QLatin1String("a click")) && !editorOver(grid, row)) {
                // A click away leaves the value in its open editor, or checks it as Enter does.
                fault(QStringLiteral("%1: stored unchecked, %2").arg(keys, holds()));
            }
            if (!leaving.escape && showsOtherThanHeld(grid, row)) {
                fault(QStringLiteral("%1: %2 with the caret out of the grid, so a save stores what does not show")
                          .arg(keys, holds()));
            } else if (leaving.keys == QLatin1String("Shift+Tab") && !here && !before(grid, row)) {
                fault(QStringLiteral("%1: the caret goes forward to cell (%2, %3)").arg(keys).arg(grid->Row()).arg(grid->Col()));
            }
            settleInCell(row, grid);
        }
        if (grid->TextMatrix(row.row, row.col) != start) retype(row, grid, start);
    }

    // The cell's value typed again over what a key of the road left, and Enter: false
    // (with a fault) when the cell then holds another.
    bool retype(const KeyBox& row, ui::FlexGrid* grid, const QString& value) {
        if (!openCell(row, grid)) return false;
        Refusals quiet(m_met);
        type(row.typed);
        press(Qt::Key_Return);
        quiet.said();
        settleInCell(row, grid);
        if (grid->TextMatrix(row.row, row.col) == value) return true;
        fault(QStringLiteral("\"%1\" typed again in %2 and Enter leave \"%3\" in it, not \"%4\"")
                  .arg(row.typed, cellTitle(grid, row), grid->TextMatrix(row.row, row.col), value));
        return false;
    }

    // The caret has left the grid, and its editor still shows over the cell a text the cell does not hold.
    bool showsOtherThanHeld(ui::FlexGrid* grid, const KeyBox& row) {
        QLineEdit* editor = grid->editor();
        return editorOver(grid, row) && !grid->isAncestorOf(focused()) && editor->text() != grid->TextMatrix(row.row, row.col);
    }

    // The table's last cell whose refused value its editor takes as typed (a key
    // filter refuses it at once elsewhere), that value typed and the window's save key
    // pressed with the caret in the cell: the save refuses it (a message), the caret
    // still on the cell. False when it does not.
    bool saveKeyOverRefused() {
        for (size_t at = m_table.boxes.size(); at-- > 0;) {
            const KeyBox& row = m_table.boxes[at];
            if (row.row < 0 || row.refused.isEmpty() || !m_window || !m_window->isVisible()) continue;
            m_at = at;
            auto* grid = qobject_cast<ui::FlexGrid*>(find(row));
            if (!grid || !openCell(row, grid)) continue;
            const QString start = grid->TextMatrix(row.row, row.col);
            Refusals refusals(m_met);
            type(row.refused);
            if (!editorOver(grid, row) || grid->editor()->text() != row.refused) {
                refusals.said();
                settleInCell(row, grid);
                continue;
            }
            const qsizetype met = m_met.size();
            pressSaveKey();
            const QString said = refusals.said(false);   // (the save's own windows are no refusal)
            const QString keys = QStringLiteral("\"%1\" typed in %2, then %3")
                                     .arg(row.refused, cellTitle(grid, row), m_table.saveKey.toString());
            if (said.isEmpty() || !m_window || !m_window->isVisible()) {
                fault(QStringLiteral("%1: nothing refused it%2")
                          .arg(keys, m_met.size() > met
                                         ? QStringLiteral(", and it opened %1").arg(m_met.mid(met).join(QStringLiteral(", ")))
                                         : QString()));
                return false;
            }
            if (grid->Row() != row.row || grid->Col() != row.col)
                fault(QStringLiteral("%1: refused (%2), but the current cell is (%3, %4)")
                          .arg(keys, said).arg(grid->Row()).arg(grid->Col()));
            settleInCell(row, grid);
            if (grid->TextMatrix(row.row, row.col) != start) retype(row, grid, start);
            return true;
        }
        return true;
    }

    // What the road left in the cell's editor is cancelled: Escape in it.
    void settleInCell(const KeyBox& row, ui::FlexGrid* grid) {
        if (m_table.escape == EscapeKey::Closes || !m_window || !m_window->isVisible()) return;
        if (editorOver(grid, row) && focused() == grid->editor()) press(Qt::Key_Escape);
    }

    // A value the box refuses, typed and left by each key: it is still in the box
    // (for its window's save to refuse) or refused by name.
    void roadOfBox(const KeyBox& row, QWidget* box) {
        if (row.refused.isEmpty()) return;
        QWidget* other = otherBox(box);
        for (const Leaving& leaving : leavings(other)) {
            if (!m_window || !m_window->isVisible()) return;
            enter(row, box);
            if (!holdsFocus(box)) return;
            clearBox(box);
            Refusals refusals(m_met);
            type(row.refused);
            leaving.press();
            const QString said = refusals.said();
            if (trace()) qDebug() << "road" << row.box << leaving.keys << said << shownText(box) << name(focused());
            if (said.isEmpty() && shownText(box).compare(row.refused, Qt::CaseInsensitive) != 0)
                fault(QStringLiteral("\"%1\" typed, then %2: it shows \"%3\" and nothing refused it")
                          .arg(row.refused, leaving.keys, shownText(box)));
        }
    }

    // A cell with a length, as a box with one: filled to it with what is typed there,
    // one key more is refused with a sign of its limit; then emptied again.
    void checkCellLength(const KeyBox& row, ui::FlexGrid* grid) {
        const int limit = ui::cellLength(grid, row.col);
        if (limit <= 0 || !editing(grid, row)) return;
        QLineEdit* editor = grid->editor();
        for (qsizetype i = 0, n = editor->text().size(); i < n; ++i) press(Qt::Key_Delete);
        for (qsizetype i = 0, n = editor->text().size(); i < n; ++i) press(Qt::Key_Backspace);
        QString fill;
        while (fill.size() < limit) fill += row.typed;
        fill.truncate(limit);
        type(fill);
        if (!editing(grid, row)) return;
        const QString full = editor->text();
        ui::takeLastRefusal();
        type(row.typed.left(1));
        const QString sign = ui::takeLastRefusal();
        if (editor->text() != full)
            fault(QStringLiteral("%1 holds %2 characters: one key more changes \"%3\" to \"%4\"")
                      .arg(cellTitle(grid, row)).arg(limit).arg(full, editor->text()));
        else if (!sign.contains(QString::number(limit)))
            fault(QStringLiteral("%1 holds %2 characters: one key more is refused without a sign of the limit (%3)")
                      .arg(cellTitle(grid, row)).arg(limit).arg(sign.trimmed().isEmpty() ? QStringLiteral("none") : sign));
        for (qsizetype i = 0, n = editor->text().size(); i < n; ++i) press(Qt::Key_Backspace);
    }

    // The current cell lies before this one (Shift+Tab's way).
    static bool before(ui::FlexGrid* grid, const KeyBox& row) {
        return grid->Row() < row.row || (grid->Row() == row.row && grid->Col() < row.col);
    }

    // A key typed after a Tab lands where the grid's editor now stands: no window
    // opens for it and the cell left keeps what it holds. Escape then cancels it.
    void keyAfterTab(const KeyBox& row, ui::FlexGrid* grid, const QString& how) {
        const QString cellName = QStringLiteral("cell (%1, %2)").arg(row.row).arg(row.col);
        const QString held = grid->TextMatrix(row.row, row.col);
        const qsizetype met = m_met.size();
        type(row.typed.left(1));
        if (m_met.size() != met)
            fault(QStringLiteral("\"%1\" typed after %2 in %3 opened %4")
                      .arg(row.typed.left(1), how, cellName, m_met.mid(met).join(QStringLiteral(", "))));
        if (grid->TextMatrix(row.row, row.col) != held)
            fault(QStringLiteral("\"%1\" typed after %2 in %3 changed it to \"%4\"")
                      .arg(row.typed.left(1), how, cellName, grid->TextMatrix(row.row, row.col)));
        if (boxOf(focused()) == grid && m_table.escape != EscapeKey::Closes) press(Qt::Key_Escape);
    }

    // Escape has given the empty cell back its text: Tab goes on to another cell
    // with no step run (nothing looked up, nothing refused), and the next key lands there.
    void tabOverEmptyCell(const KeyBox& row, ui::FlexGrid* grid) {
        const QString cellName = QStringLiteral("cell (%1, %2)").arg(row.row).arg(row.col);
        const qsizetype met = m_met.size();
        press(Qt::Key_Tab);
        if (m_met.size() != met)
            fault(QStringLiteral("Escape and Tab in the empty %1 opened %2").arg(cellName, m_met.mid(met).join(QStringLiteral(", "))));
        if (boxOf(focused()) != grid) {
            fault(QStringLiteral("Escape and Tab in the empty %1 take the focus to %2").arg(cellName, name(focused())));
            return;
        }
        if (grid->Row() == row.row && grid->Col() == row.col)
            fault(QStringLiteral("Escape and Tab in the empty %1 leave the cursor in it").arg(cellName));
        else
            keyAfterTab(row, grid, QStringLiteral("Escape and Tab"));
    }

    // With the value typed, Shift+Tab enters it and goes back a cell; a click back,
    // then Tab: the cell keeps the value, the focus stays in the grid and the key
    // typed next lands where the editor went; Shift+Tab keeps the focus in the grid
    // too. Then a click back on the cell; false when it does not open.
    bool tabInCell(const KeyBox& row, ui::FlexGrid* grid, const QString& held) {
        const QString cellName = QStringLiteral("cell (%1, %2)").arg(row.row).arg(row.col);
        const QString shows = expected(row);
        press(Qt::Key_Tab, Qt::ShiftModifier);
        if (const QString wrong = notEntered(row, grid, held); !wrong.isEmpty())
            fault(QStringLiteral("\"%1\" typed in %2 and Shift+Tab leave %3").arg(row.typed, cellName, wrong));
        if (boxOf(focused()) != grid)
            fault(QStringLiteral("Shift+Tab in %1 takes the focus to %2").arg(cellName, name(focused())));
        else if (grid->Row() != row.row || grid->Col() != row.col) {
            if (!before(grid, row))
                fault(QStringLiteral("\"%1\" typed in %2 and Shift+Tab: the cursor goes to cell (%3, %4), not back")
                          .arg(row.typed, cellName).arg(grid->Row()).arg(grid->Col()));
        } else {
            // It stayed: right in the first cell going back reaches, where Shift+Tab with nothing typed stays too.
            press(Qt::Key_Tab, Qt::ShiftModifier);
            if (grid->Row() != row.row || grid->Col() != row.col)
                fault(QStringLiteral("\"%1\" typed in %2 and Shift+Tab: the cursor stays, where with nothing typed it goes back")
                          .arg(row.typed, cellName));
        }
        clickOn(grid->viewport(), cellCentre(grid, row.row, row.col));
        if (!editing(grid, row) && !(grid->Row() == row.row && grid->Col() == row.col && focused() == grid)) {
            fault(QStringLiteral("after Shift+Tab a click on %1 does not make it current").arg(cellName));
            return false;
        }
        if (editing(grid, row) && grid->editor()->text() != shows) {
            for (qsizetype i = 0, n = grid->editor()->text().size(); i < n; ++i) press(Qt::Key_Backspace);
            type(row.typed);
        }
        press(Qt::Key_Tab);
        if (const QString wrong = notEntered(row, grid, held); !wrong.isEmpty())
            fault(QStringLiteral("\"%1\" typed in %2 and Tab leave %3").arg(row.typed, cellName, wrong));
        if (boxOf(focused()) != grid) {
            fault(QStringLiteral("Tab in %1 takes the focus to %2").arg(cellName, name(focused())));
        } else {
            keyAfterTab(row, grid, QStringLiteral("Tab"));
            press(Qt::Key_Tab, Qt::ShiftModifier);
            if (boxOf(focused()) != grid)
                fault(QStringLiteral("Shift+Tab after Tab in %1 takes the focus to %2").arg(cellName, name(focused())));
        }
        clickOn(grid->viewport(), cellCentre(grid, row.row, row.col));
        if (!editing(grid, row) && !(grid->Row() == row.row && grid->Col() == row.col && focused() == grid)) {
            fault(QStringLiteral("after Tab a click on %1 does not make it current").arg(cellName));
            return false;
        }
        return true;
    }

    // Where a value typed in the cell is entered: what is wrong there (empty when
    // nothing is). The cell holds the value, or, where the row enters it in other
    // cells, still holds what it `held` while they show what the row says.
    static QString notEntered(const KeyBox& row, ui::FlexGrid* grid, const QString& held) {
        QStringList wrong;
        const QString own = grid->TextMatrix(row.row, row.col);
        const QString ownShows = row.typed.isEmpty() || !row.enteredIn.empty() ? held : expected(row);
        if (own != ownShows) wrong << QStringLiteral("\"%1\" in the cell, not \"%2\"").arg(own, ownShows);
        for (const auto& [col, shows] : row.enteredIn)
            if (grid->TextMatrix(row.row, col) != shows)
                wrong << QStringLiteral("\"%1\" in cell (%2, %3), not \"%4\"").arg(grid->TextMatrix(row.row, col)).arg(row.row).arg(col).arg(shows);
        return wrong.join(QStringLiteral(", "));
    }

    // Enter stores the value and goes on to the next cell of the table.
    void enterInCell(const KeyBox& row, ui::FlexGrid* grid, const QString& held) {
        if (row.enter != EnterKey::MovesOn) return;
        const QString cellName = QStringLiteral("cell (%1, %2)").arg(row.row).arg(row.col);
        press(Qt::Key_Return);
        if (const QString wrong = notEntered(row, grid, held); !wrong.isEmpty())
            fault(QStringLiteral("\"%1\" typed in %2 and Enter leave %3").arg(row.typed, cellName, wrong));
        const KeyBox* n = m_at + 1 < m_table.boxes.size() ? &m_table.boxes[m_at + 1] : nullptr;
        if (n && n->box == row.box && n->row >= 0 && (grid->Row() != n->row || grid->Col() != n->col))
            fault(QStringLiteral("Enter in %1 goes to cell (%2, %3), not (%4, %5)")
                      .arg(cellName).arg(grid->Row()).arg(grid->Col()).arg(n->row).arg(n->col));
        else if (n && n->box == row.box && n->row >= 0)
            checkFilled(*n, grid);
    }

    // A cell the editor reaches holding text the program put there (a default, a
    // look-up's result) shows it selected, and the first key replaces it; Escape
    // then gives the cell its text back.
    void checkFilled(const KeyBox& row, ui::FlexGrid* grid) {
        QLineEdit* editor = grid->editor();
        if (!editing(grid, row) || editor->text().isEmpty() || row.typed.isEmpty()) return;
        const QString cellName = QStringLiteral("cell (%1, %2)").arg(row.row).arg(row.col);
        const QString filled = editor->text();
        if (editor->selectedText() != filled)
            fault(QStringLiteral("%1 opens holding \"%2\" with \"%3\" selected: the first key does not replace it")
                      .arg(cellName, filled, editor->selectedText()));
        type(row.typed.left(1));
        if (editing(grid, row) && editor->text() != expected(row).left(1))
            fault(QStringLiteral("\"%1\" typed over \"%2\" in %3 shows \"%4\"")
                      .arg(row.typed.left(1), filled, cellName, editor->text()));
        if (m_table.escape != EscapeKey::Closes) press(Qt::Key_Escape);
    }

    void checkSaved() {
        QStringList shown;
        for (const KeyBox& b : m_table.boxes) {
            QWidget* w = m_window->findChild<QWidget*>(b.box);
            auto* grid = qobject_cast<ui::FlexGrid*>(w);
            shown << (grid && b.row >= 0 ? grid->TextMatrix(b.row, b.col) : w ? shownText(w) : QString());
        }
        // The save's own windows are the table's to answer.
        m_saving = true;
        const QStringList stored = m_table.save(m_window);
        m_saving = false;
        if (stored != shown)
            fault(QStringLiteral("the save stored [%1] where the boxes show [%2]")
                      .arg(stored.join(QLatin1Char('|')), shown.join(QLatin1Char('|'))));
    }

    // The table's last list typed again, and the window saved by its Alt key with the
    // caret still in the list: what the database holds is what the boxes showed.
    void saveFromList() {
        QComboBox* list = nullptr;
        // (A list that another one fills, a code beside its name, follows that one.)
        QStringList filled;
        for (const KeyBox& b : m_table.boxes) filled << b.fills;
        for (size_t i = 0; i < m_table.boxes.size(); ++i) {
            auto* c = m_window->findChild<QComboBox*>(m_table.boxes[i].box);
            if (c && c->isEditable() && !m_table.boxes[i].freeText && c->isVisible() && !filled.contains(m_table.boxes[i].box)) {
                list = c;
                m_at = i;
            }
        }
        if (!list) {
            fault(QStringLiteral("has no list to save from"));
            return;
        }
        if (m_table.beforeSave) m_table.beforeSave(m_window);
        const KeyBox& row = m_table.boxes[m_at];
        enter(row, list);
        clearBox(list);
        type(row.typed);
        if (!holdsFocus(list)) {
            fault(QStringLiteral("the list does not keep the caret while typed (%1 has it)").arg(name(focused())));
            return;
        }
        // What a save reads at once, before anything takes the focus: the entry the list holds.
        if (shownText(list) != held(list))
            fault(QStringLiteral("\"%1\" typed, the caret still in it: it shows \"%2\" but holds \"%3\"")
                      .arg(row.typed, shownText(list), held(list)));
        QHash<QString, QString> shown;
        for (const KeyBox& b : m_table.boxes)
            if (QWidget* w = m_window->findChild<QWidget*>(b.box); w && b.row < 0) shown.insert(b.box, shownText(w));
        m_saving = true;
        const QHash<QString, QString> stored = m_table.saveFromList(m_window, [this] { pressSaveKey(); });
        m_saving = false;
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            if (it.value() != shown.value(it.key()))
                fault(QStringLiteral("saved by %1 with the caret in the list: %2 stored \"%3\" where it showed \"%4\"")
                          .arg(m_table.saveKey.toString(), it.key(), it.value(), shown.value(it.key())));
    }

    // The save button's Alt key. The button shows itself pressed for a moment and then
    // clicks: the save has run when its click is through. (No qWait: see activate().)
    // A save that asks or tells something clicks inside the key itself (the question's
    // own loop runs the button's moment): the wait is then over before it begins.
    void pressSaveKey() {
        QEventLoop clicked;
        bool through = false;
        for (QAbstractButton* b : m_window->findChildren<QAbstractButton*>())
            if (b->shortcut() == m_table.saveKey && b->isVisible())
                QObject::connect(b, &QAbstractButton::clicked, &clicked, [&clicked, &through] {
                    through = true;
                    clicked.quit();
                });
        QTimer::singleShot(5000, &clicked, &QEventLoop::quit);
        if (QWidget* w = focused()) QTest::keySequence(w, m_table.saveKey);
        if (!through) clicked.exec();
    }

    QPointer<QWidget> m_window;
    const KeyWindow& m_table;
    QStringList* m_seen;
    size_t m_at = 0;
    QStringList m_faults;
    QPointer<QWidget> m_modal;
    QElapsedTimer m_modalSince;
    QStringList m_met;
    bool m_saving = false;
    QElapsedTimer m_clock;
};

} // namespace

QString shownText(QWidget* box) {
    if (auto* grid = qobject_cast<ui::FlexGrid*>(box)) return grid->editor()->text();
    if (auto* e = qobject_cast<QLineEdit*>(box)) return e->echoMode() == QLineEdit::Normal ? e->displayText() : e->text();
    if (auto* e = qobject_cast<QPlainTextEdit*>(box)) return e->toPlainText();
    if (auto* e = qobject_cast<QTextEdit*>(box)) return e->toPlainText();
    if (auto* c = qobject_cast<QComboBox*>(box)) return c->currentText();
    if (auto* s = qobject_cast<QAbstractSpinBox*>(box)) return s->text();
    return {};
}

QStringList sweep(QWidget* window, const KeyWindow& table, QStringList* seen) {
    return Sweeper(window, table, seen).run();
}

QStringList boxesTakingTyping(QWidget* window) {
    QStringList out;
    const auto all = window->findChildren<QWidget*>();
    for (QWidget* w : all)
        if (boxOf(w) == w && takesTyping(w) && w->isVisibleTo(window)) out << name(w);
    return out;
}

} // namespace testsupport
