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

#include <cstdlib>
#include <optional>
#include <utility>

#include "platform/text/Dates.h"
#include "platform/text/TypedEntry.h"
#include "platform/ui/AfterEvent.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MsgBox.h"

namespace ui {

namespace {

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
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::FocusIn:
            if (watched == m_box) {
                m_entry.reset();
                m_fresh = true;
            }
            return false;
        case QEvent::FocusOut:
            if (watched == m_box) leave();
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

private:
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
        if (e->matches(QKeySequence::Paste)) {
            paste();
            return true;
        }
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
        if (!m_entry) begin();
        if (!m_entry->type(e->text().at(0))) {
            refuseKey(m_box, refusal());
            return true;
        }
        apply();
        return true;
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

    void paste() {
        const QString pasted = QApplication::clipboard()->text().trimmed();
        abandon();
        m_fresh = true;
        begin();
        for (QChar c : pasted)
            if (!m_entry->type(c)) {
                abandon();
                m_fresh = true;
                refuseKey(m_box, refusal());
                return;
            }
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
                m_picker->setDateTime(value());
                return;
            }
            if (m_entry->isFull()) {
                refuse(problem);
                return;
            }
        }
        const QSignalBlocker quiet(m_line);
        m_line->setText(m_entry->shown(u'_'));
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

    // The picker keeps the value it had, and says why.
    void refuse(const QString& why) {
        restore();
        m_entry.reset();
        m_fresh = true;
        afterEvent(m_box, [why] { MsgBox(why, OkOnly + IconWarning); });
    }

    void restore() {
        if (m_picker && m_entry) m_picker->setDateTime(m_before);
    }

    // What was typed in part is dropped without a word: the user went on to something else in the box.
    void abandon() {
        if (m_picker && m_entry && !m_entry->isComplete()) restore();
        m_entry.reset();
    }

    void leave() {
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
        if (m_picker && m_entry && !m_entry->isEmpty() && (!m_entry->isComplete() || !valueProblem().isEmpty())) {
            refuse(m_entry->isComplete() ? valueProblem() : refusal());
            return;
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
    bool m_fresh = true;
};

} // namespace

void typeFromFirstPart(QWidget* box) {
    if (qobject_cast<QDateTimeEdit*>(box)) new DateTyping(box, DateTyping::Kind::Picker);
    else if (qobject_cast<QLineEdit*>(box)) new DateTyping(box, DateTyping::Kind::Masked);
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
