#include "platform/ui/BoxKeys.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>

#include "platform/text/TextHelpers.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Keys.h"

namespace ui {

namespace {

class BoxKeyFilter : public QObject {
public:
    BoxKeyFilter(QLineEdit* box, KeyDownHandler keyDown, KeyPressHandler keyPress, const QString& takes)
        : QObject(box), m_box(box), m_keyDown(std::move(keyDown)), m_keyPress(std::move(keyPress)), m_takes(takes),
          m_shown(box->text()) {
        if (!m_keyPress) return;
        connect(box, &QLineEdit::textEdited, this, guarded(this, &BoxKeyFilter::edited));
        connect(box, &QLineEdit::textChanged, this, [this] { m_shown = m_box->text(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_box && watched != m_box->parent()) return false;
        switch (event->type()) {
        // What the user does to the box: the edit that follows is a key's only when it is one.
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::ContextMenu:
        case QEvent::Drop:
        case QEvent::InputMethod: m_byKey = event->type() == QEvent::KeyPress; break;
        default: break;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        // The window's handlers may look something up or save: a refusal is told and
        // the key goes no further, the box keeping what it holds.
        bool taken = true;
        runHandler([&] { taken = keyPressed(static_cast<QKeyEvent*>(event)); });
        return taken;
    }

private:
    // A key for the box: true when the handlers took it (or dropped it), false when the box handles it.
    bool keyPressed(QKeyEvent* e) {
        if (m_keyPress && e->matches(QKeySequence::Paste))
            return paste();
        if (m_keyDown) {
            int code = keyCodeOf(e);
            if (code) {
                m_keyDown(code, shiftStateOf(e->modifiers()));
                if (code == 0)
                    return true;
            }
        }
        if (!m_keyPress)
            return false;
        const int typed = characterCodeOf(e);
        if (!typed)
            return false;
        int ascii = typed;
        m_keyPress(ascii);
        if (ascii == 0) {
            // A character the box does not take is refused with a sign, never dropped without a word.
            if (typed >= 32) refuseTypedKey(m_box, QChar(char16_t(typed)), m_takes);
            return true;
        }
        if (ascii != typed && typed >= 32 && ascii >= 32) {
            if (!m_box->isReadOnly())
                m_box->insert(QString(text::keyChar(ascii)));
            return true;
        }
        return false;
    }

    // A paste is typed text: each character goes through the box's KeyPress handler
    // as if typed (upper-cased, or refused), and what it gives is inserted at once.
    bool paste() {
        if (m_box->isReadOnly()) return true;
        QChar refused;
        const QString given = takenAsTyped(QApplication::clipboard()->text(), m_keyPress, refused, false);
        if (!refused.isNull()) refuseTypedKey(m_box, refused, m_takes);
        if (!given.isEmpty()) m_box->insert(given);
        return true;
    }

    // Text that reached the box by another road than its keys (Paste from the box's
    // menu, the middle button's paste, a drop, a letter an input method composed)
    // goes through the KeyPress handler as typed text does: what the handler changes
    // or drops is put right in place, the caret after it.
    void edited() {
        const QString before = m_shown;
        m_shown = m_box->text();
        if (m_byKey || m_putting || !m_box->inputMask().isEmpty()) return;
        const QString& now = m_shown;
        qsizetype from = 0;
        while (from < before.size() && from < now.size() && before[from] == now[from]) ++from;
        qsizetype after = 0;
        while (after < before.size() - from && after < now.size() - from &&
               before[before.size() - 1 - after] == now[now.size() - 1 - after])
            ++after;
        const QString inserted = now.mid(from, now.size() - from - after);
        if (inserted.isEmpty()) return;
        QChar refused;
        const QString given = takenAsTyped(inserted, m_keyPress, refused, false);
        if (!refused.isNull()) refuseTypedKey(m_box, refused, m_takes);
        if (given == inserted) return;
        const QScopedValueRollback<bool> putting(m_putting, true);
        m_box->setSelection(int(from), int(inserted.size()));
        m_box->insert(given);
    }

    QLineEdit* m_box;
    KeyDownHandler m_keyDown;
    KeyPressHandler m_keyPress;
    QString m_takes;
    QString m_shown;         ///< the box's text before the change under way
    bool m_byKey = false;    ///< the change under way is a key's, already through the handler
    bool m_putting = false;  ///< the filter itself is putting a change right
};

} // namespace

QString takenAsTyped(const QString& pasted, const KeyPressHandler& keyPress, QChar& refused, bool lineBreaks) {
    QString given;
    // Letters and their marks as one character each (É, not E and a separate accent),
    // as a keyboard types them.
    const QString composed = pasted.normalized(QString::NormalizationForm_C);
    for (QChar c : composed) {
        if (c.isSurrogate()) {
            given += c;
            continue;
        }
        int key = c.unicode();
        if (key < 32) {
            if (lineBreaks && (c == u'\n' || c == u'\t')) given += c;
            continue;
        }
        keyPress(key);
        if (key != 0) given += text::keyChar(key);
        else if (refused.isNull()) refused = c;
    }
    return given;
}

void refuseTypedKey(QWidget* box, QChar key, const QString& takes) {
    refuseKey(box, takes.isEmpty() ? QStringLiteral("This box does not take \"%1\".").arg(key)
                                   : QStringLiteral("This box takes only %1.").arg(takes));
}

void routeBoxKeys(QLineEdit* box, KeyDownHandler keyDown, KeyPressHandler keyPress, const QString& takes) {
    auto* filter = new BoxKeyFilter(box, std::move(keyDown), std::move(keyPress), takes);
    box->installEventFilter(filter);
    // An editable combo box holds the focus for its own line and hands it the keys
    // directly, past the line's filters: its keys are taken where they arrive.
    if (auto* combo = qobject_cast<QComboBox*>(box->parent()); combo && combo->lineEdit() == box)
        combo->installEventFilter(filter);
}

} // namespace ui
