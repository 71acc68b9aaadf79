#include "platform/ui/DateTyping.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QSignalBlocker>
#include <QValidator>

#include <cstdlib>
#include <optional>
#include <utility>

#include "platform/text/Dates.h"
#include "platform/text/TypedEntry.h"
#include "platform/ui/AfterEvent.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/PasteRoads.h"

namespace ui {

namespace {

constexpr auto kHeldRefusal = "heldRefusal";

// The format of a line box's date or time mask; empty for any other mask.
QString maskFormat(const QLineEdit* box) {
    QString mask = box->inputMask();
    mask = mask.left(mask.indexOf(u';'));
    mask.replace(u'0', u'9');
    if (mask == QLatin1String("99/99/9999")) return QStringLiteral("MM/dd/yyyy");
    if (mask == QLatin1String("99:99")) return QStringLiteral("HH:mm");
    if (mask == QLatin1String("99:99:99")) return QStringLiteral("HH:mm:ss");
    return {};
}

// The blank a mask shows where nothing is typed.
QChar maskBlank(const QLineEdit* box) {
    const QString mask = box->inputMask();
    const qsizetype semicolon = mask.indexOf(u';');
    return semicolon >= 0 && semicolon + 1 < mask.size() ? mask.at(semicolon + 1) : QChar(u' ');
}

bool isPrintable(const QKeyEvent* e) {
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    return !e->text().isEmpty() && e->text().at(0).isPrint();
}

bool isModifierOnly(const QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Alt: case Qt::Key_AltGr: case Qt::Key_Meta:
    case Qt::Key_CapsLock: case Qt::Key_NumLock: return true;
    default: return false;
    }
}

class DateTyping : public QObject {
public:
    enum class Kind { Picker, Masked, FreeTime };

    DateTyping(QWidget* box, Kind kind, const QString& format = {})
        : QObject(box), m_box(box), m_kind(kind), m_format(format) {
        m_picker = qobject_cast<QDateTimeEdit*>(box);
        m_line = m_picker ? m_picker->findChild<QLineEdit*>() : qobject_cast<QLineEdit*>(box);
        box->installEventFilter(this);
        if (m_line && m_line != box) m_line->installEventFilter(this);
        // A value the picker takes (typed, stepped, chosen, or set by its window)
        // is what it shows again: what it held refused is gone. Its value said again
        // (Enter has the picker say it) is no new value.
        if (m_picker)
            connect(m_picker, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& now) {
                if (now != m_heldOver) release();
            });
        // A paste, by whichever road, is typed as the keys are: all of it, or none
        // of it with the box's words.
        if (kind != Kind::FreeTime && !this->format().isEmpty())
            takePastes(box, m_line, [this](const QString& text) { paste(text); });
    }

protected:
    // What the box takes tells the window's handlers of its value, which may read:
    // a refusal is told, and the key goes no further.
    bool eventFilter(QObject* watched, QEvent* event) override {
        return runFilter(event, [&] { return filter(watched, event); });
    }

private:
    bool filter(QObject* watched, QEvent* event) {
        if (watched == m_box && !m_held.isEmpty()) {
            // The picker writes its value over its text when it is left or shown, and
            // may on a key it handles; what was typed stays in view until it is corrected.
            // The picker itself only ever reads its value there: it would read a day that
            // does not exist as the month's last day and take it.
            if (rewritesText(event->type())) {
                if (event->type() == QEvent::FocusIn) settleFocusIn();
                if (event->type() == QEvent::FocusOut) leave(nurseLeft(event));
                showValue();
                static_cast<QObject*>(m_box)->event(event);
                if (!m_held.isEmpty()) showHeld();
                return true;
            }
            if (event->type() == QEvent::KeyPress || event->type() == QEvent::Wheel) {
                if (event->type() == QEvent::KeyPress && key(static_cast<QKeyEvent*>(event))) return true;
                // Keys and the wheel go on to the picker and the window as ever, the held
                // text shown again once they are done.
                if (m_held.isEmpty()) return false;
                showValue();
                QMetaObject::invokeMethod(this, [this] { if (!m_held.isEmpty()) showHeld(); }, Qt::QueuedConnection);
                return false;
            }
        }
        switch (event->type()) {
        case QEvent::FocusIn:
            if (watched == m_box) settleFocusIn();
            return false;
        case QEvent::FocusOut:
            if (watched == m_box) leave(nurseLeft(event));
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // A click anywhere in the box: what is typed next begins at the first part again.
            abandon();
            m_fresh = true;
            return false;
        case QEvent::KeyPress:
            return watched == m_box && key(static_cast<QKeyEvent*>(event));
        default:
            return false;
        }
    }

    static bool rewritesText(QEvent::Type type) {
        switch (type) {
        case QEvent::FocusIn: case QEvent::FocusOut: case QEvent::Show: case QEvent::StyleChange:
        case QEvent::FontChange: case QEvent::LocaleChange: case QEvent::EnabledChange: case QEvent::ReadOnlyChange:
            return true;
        default:
            return false;
        }
    }

    // The focus went elsewhere by the nurse's doing, not to a window that opened over the box.
    static bool nurseLeft(const QEvent* event) {
        const Qt::FocusReason why = static_cast<const QFocusEvent*>(event)->reason();
        return why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason;
    }

    void settleFocusIn() {
        m_entry.reset();
        m_fresh = true;
    }

    QString format() const {
        if (m_picker) return m_picker->displayFormat();
        if (m_kind == Kind::Masked) return maskFormat(m_line);
        return m_format;
    }

    bool key(QKeyEvent* e) {
        if (isModifierOnly(e)) return false;
        if (e->matches(QKeySequence::SelectAll)) {
            abandon();
            m_fresh = true;
            return false;
        }
        if (m_kind == Kind::FreeTime) {
            if (isPrintable(e) || e->matches(QKeySequence::Paste)) {
                if (m_fresh) m_line->selectAll();
                m_fresh = false;
            } else if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete) {
                m_fresh = false;
            }
            return false;
        }
        if (format().isEmpty()) return false;
        switch (e->key()) {
        case Qt::Key_Backspace:
            if (e->modifiers() & ~Qt::KeypadModifier) break;
            return backspace();
        case Qt::Key_Return:
        case Qt::Key_Enter:
            leave();
            m_fresh = true;
            return false;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            if (!m_picker || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
            // Tab leaves a picker as it leaves every box (the picker's own Tab would go
            // from part to part); the focus going out settles what was typed.
            {
                const bool back = e->key() == Qt::Key_Backtab || (e->modifiers() & Qt::ShiftModifier);
                QKeyEvent tab(QEvent::KeyPress, back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
                QCoreApplication::sendEvent(m_box->window(), &tab);
            }
            return true;
        case Qt::Key_End:
            if (m_kind != Kind::Masked || (e->modifiers() & ~Qt::KeypadModifier)) break;
            // End goes on from what the box holds: the digits typed next fill the parts after it.
            m_entry.reset();
            m_fresh = false;
            return false;
        default:
            break;
        }
        if (!isPrintable(e)) {
            // Any other key (an arrow, Delete, Escape, a step up or down): what is typed next begins again.
            abandon();
            m_fresh = true;
            return false;
        }
        typeCharacter(e->text().at(0));
        return true;
    }

    void typeCharacter(QChar c) {
        if (!m_entry) begin();
        if (!m_entry->type(c)) {
            refuseKey(m_box, refusal());
            return;
        }
        apply();
    }

    void begin() {
        const bool fresh = std::exchange(m_fresh, false);
        m_entry.emplace(format());
        if (m_picker) {
            m_before = m_picker->dateTime();
            return;
        }
        // A masked box filled up to the caret and blank after it, the caret brought there
        // by Backspace or End: the keys go on from there. Anywhere else they begin at the first part.
        const QString shown = m_line->displayText();
        const int caret = m_line->cursorPosition();
        if (fresh || m_line->hasSelectedText()) return;
        const QChar blank = maskBlank(m_line);
        const QString after = shown.mid(caret);
        bool blankAfter = true;
        for (QChar c : after)
            if (c.isDigit()) blankAfter = false;
        if (!blankAfter) return;
        QString filled = shown.left(caret);
        while (filled.endsWith(blank)) filled.chop(1);
        text::TypedEntry seeded(format());
        for (QChar c : filled) {
            if (c == blank) return;
            if (!seeded.type(c)) return;
        }
        m_entry = seeded;
    }

    bool backspace() {
        if (m_kind == Kind::Masked && !m_entry) {
            m_fresh = false;
            return false;   // the mask takes the position back itself
        }
        if (!m_entry) {
            // A picker: Backspace takes back the last key of what it shows, or empties it when all is selected.
            const bool all = m_line && m_line->hasSelectedText() && m_line->selectedText() == m_line->text();
            const QString shown = m_line ? m_line->text() : QString();
            begin();
            if (!all)
                for (QChar c : shown) m_entry->type(c);
        }
        m_entry->backspace();
        apply();
        return true;
    }

    // A paste replaces what the box holds when it is a value the keys would type
    // (blanks and line breaks around it aside); anything else leaves the box as
    // it was and is refused by name. Nothing pasted changes nothing.
    void paste(const QString& text) {
        if (text.isEmpty()) return;
        const QString pasted = text.trimmed();
        text::TypedEntry typed(format());
        bool taken = !pasted.isEmpty();
        for (QChar c : pasted) taken = taken && typed.type(c);
        if (!taken) {
            refuseKey(m_box, refusal());
            return;
        }
        abandon();
        m_fresh = true;
        begin();
        for (QChar c : pasted) m_entry->type(c);
        apply();
    }

    // What the box shows, and for a picker the value, after each key taken.
    void apply() {
        if (m_kind == Kind::Masked) {
            m_line->selectAll();
            if (m_entry->isEmpty()) m_line->del();
            else m_line->insert(m_entry->shown(maskBlank(m_line)).left(m_entry->caret()));
            return;
        }
        if (m_entry->isComplete()) {
            const QString problem = valueProblem();
            if (problem.isEmpty()) {
                release();
                m_picker->setDateTime(value());
                // The same value again: the picker still shows what was typed over it.
                showValue();
                return;
            }
            if (m_entry->isFull()) {
                refuse(problem);
                return;
            }
        }
        // Typed in part: the picker keeps its value, and says why while it shows these keys.
        // Emptied (Ctrl+A, Backspace), it shows its value again once left.
        if (m_entry->isEmpty()) {
            release();
            const QSignalBlocker quiet(m_line);
            m_line->setText(m_entry->shown(u'_'));
        } else {
            hold(refusal());
        }
        m_line->setCursorPosition(m_entry->caret());
    }

    QDateTime value() const {
        return m_entry->isDate() ? QDateTime(m_entry->date(), m_picker->time()) : QDateTime(m_picker->date(), m_entry->time());
    }

    // Why the picker cannot take what is typed; empty when it can.
    QString valueProblem() const {
        const QDateTime v = value();
        if (m_entry->isDate() && m_entry->isFull() && !m_entry->date().isValid())
            return QStringLiteral("%1 must be a date that exists: there is no %2.").arg(boxCaption(m_box), m_entry->shown(u'_'));
        if (!v.isValid() || (m_entry->isDate() ? !m_entry->date().isValid() : !m_entry->time().isValid())) return refusal();
        if (v < m_picker->minimumDateTime() || v > m_picker->maximumDateTime()) {
            if (m_entry->isDate())
                return QStringLiteral("%1 must be a date from %2 to %3.")
                    .arg(boxCaption(m_box), text::serverDate(m_picker->minimumDate()), text::serverDate(m_picker->maximumDate()));
            const QLocale c = QLocale::c();
            return QStringLiteral("%1 must be a time from %2 to %3.")
                .arg(boxCaption(m_box), c.toString(m_picker->minimumTime(), m_picker->displayFormat()),
                     c.toString(m_picker->maximumTime(), m_picker->displayFormat()));
        }
        return {};
    }

    QString refusal() const {
        const text::TypedEntry form(format());
        return QStringLiteral("%1 must be a %2 written %3.")
            .arg(boxCaption(m_box), form.isDate() ? QStringLiteral("date") : QStringLiteral("time"), form.example());
    }

    // The picker keeps the value it had and shows what was typed, held until the
    // nurse corrects it, and says why.
    void refuse(const QString& why) {
        hold(why);
        m_entry.reset();
        m_fresh = true;
        afterEvent(m_box, [why] { MsgBox(why, OkOnly + IconWarning); });
    }

    // What was typed stays shown; the box answers heldRefusal with why.
    // While it is held, the picker hears nothing of its text box (a click moving the
    // caret would have it read the text), and its check of the text is set aside (it
    // would write the month's last day over a day that does not exist).
    void hold(const QString& why) {
        m_held = m_entry->shown(u'_');
        m_heldOver = m_picker->dateTime();
        m_box->setProperty(kHeldRefusal, why);
        m_line->blockSignals(true);
        if (m_line->validator()) m_pickerCheck = m_line->validator();
        m_line->setValidator(nullptr);
        showHeld();
    }

    void showHeld() {
        if (m_line->text() == m_held) return;
        const bool all = m_line->hasSelectedText() && m_line->selectedText() == m_line->text();
        const int caret = m_line->cursorPosition();
        const QSignalBlocker quiet(m_line);
        m_line->setText(m_held);
        if (all) m_line->selectAll();
        else m_line->setCursorPosition(caret);
    }

    // The picker shows its value again.
    void release() {
        if (m_held.isEmpty()) return;
        m_held.clear();
        m_box->setProperty(kHeldRefusal, QVariant());
        m_line->setValidator(m_pickerCheck);
        m_line->blockSignals(false);
    }

    void restore() {
        if (!m_picker || !m_entry) return;
        release();
        m_picker->setDateTime(m_before);
        showValue();
    }

    void showValue() {
        const QString shown = QLocale::c().toString(m_picker->dateTime(), m_picker->displayFormat());
        if (m_line->text() == shown) return;
        const QSignalBlocker quiet(m_line);
        m_line->setText(shown);
    }

    // What was typed in part is dropped without a word: the user went on to something else in the box.
    void abandon() {
        if (m_picker && m_entry && !m_entry->isComplete()) restore();
        m_entry.reset();
    }

    void leave(bool tell = true) {
        if (m_kind == Kind::FreeTime) {
            const QTime t = text::readTypedTime(m_line->text());
            const QString shown = t.isValid() ? QLocale::c().toString(t, m_format) : QString();
            if (!shown.isEmpty() && shown != m_line->text()) {
                m_line->selectAll();
                m_line->insert(shown);
            }
            m_fresh = true;
            return;
        }
        // Left typed in part: it stays shown and held, and a tip at the box says why;
        // the window's action names it again (heldDatesTaken).
        if (m_picker && m_entry && !m_entry->isEmpty() && (!m_entry->isComplete() || !valueProblem().isEmpty())) {
            const QString why = m_entry->isComplete() ? valueProblem() : refusal();
            hold(why);
            if (tell) refuseKey(m_box, why);
        }
        m_entry.reset();
        m_fresh = true;
    }

    QWidget* m_box;
    Kind m_kind;
    QString m_format;
    QDateTimeEdit* m_picker = nullptr;
    QLineEdit* m_line = nullptr;
    std::optional<text::TypedEntry> m_entry;
    QDateTime m_before;
    QString m_held;   ///< what the picker shows that it could not take
    QDateTime m_heldOver;   ///< the picker's value meanwhile
    QPointer<const QValidator> m_pickerCheck;
    bool m_fresh = true;
};

} // namespace

void typeFromFirstPart(QWidget* box) {
    if (qobject_cast<QDateTimeEdit*>(box)) new DateTyping(box, DateTyping::Kind::Picker);
    else if (qobject_cast<QLineEdit*>(box)) new DateTyping(box, DateTyping::Kind::Masked);
}

QString heldRefusal(const QWidget* box) { return box->property(kHeldRefusal).toString(); }

bool heldDatesTaken(QWidget* window, const QString& title) {
    const auto boxes = window->findChildren<QDateTimeEdit*>();
    for (QDateTimeEdit* box : boxes) {
        const QString why = heldRefusal(box);
        if (why.isEmpty() || !box->isVisibleTo(window)) continue;
        MsgBox(why, OkOnly + IconWarning, title);
        box->setFocus();
        return false;
    }
    return true;
}

void typeTimeFromFirstPart(QLineEdit* box, const QString& format) {
    new DateTyping(box, DateTyping::Kind::FreeTime, format);
}

QString boxCaption(const QWidget* box) {
    if (!box->accessibleName().isEmpty()) return box->accessibleName();
    // The control nearest on its left, on its row; else the one nearest above it.
    const QRect at = box->geometry();
    const QWidget* left = nullptr;
    const QWidget* above = nullptr;
    auto centreGap = [&at](const QRect& g) { return std::abs(g.center().y() - at.center().y()); };
    if (QWidget* parent = box->parentWidget()) {
        const auto siblings = parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        for (const QWidget* w : siblings) {
            if (w == box || w->isHidden()) continue;
            const QRect g = w->geometry();
            if (g.left() < at.left() && g.bottom() >= at.top() && g.top() <= at.bottom()) {
                const QRect best = left ? left->geometry() : QRect();
                if (!left || g.right() > best.right() + 2 || (std::abs(g.right() - best.right()) <= 2 && centreGap(g) < centreGap(best)))
                    left = w;
            } else if (g.bottom() < at.top() && g.right() >= at.left() && g.left() <= at.right()) {
                if (!above || g.bottom() > above->geometry().bottom()) above = w;
            }
        }
    }
    const QLabel* label = qobject_cast<const QLabel*>(left);
    if (!label) label = qobject_cast<const QLabel*>(above);
    QString caption = label ? label->text() : QString();
    if (caption.trimmed().isEmpty())
        if (const auto* frame = qobject_cast<const QGroupBox*>(box->parentWidget())) caption = frame->title();
    caption.remove(u'&');
    caption = caption.trimmed();
    while (caption.endsWith(u':')) caption = caption.chopped(1).trimmed();
    return caption.isEmpty() ? QStringLiteral("This box") : caption;
}

} // namespace ui
