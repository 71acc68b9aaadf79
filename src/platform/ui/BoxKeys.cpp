#include "platform/ui/BoxKeys.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include "platform/text/TextHelpers.h"
#include "platform/ui/Keys.h"

namespace ui {

namespace {

class BoxKeyFilter : public QObject {
public:
    BoxKeyFilter(QLineEdit* box, KeyDownHandler keyDown, KeyPressHandler keyPress, const QString& takes)
        : QObject(box), m_box(box), m_keyDown(std::move(keyDown)), m_keyPress(std::move(keyPress)), m_takes(takes) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if ((watched != m_box && watched != m_box->parent()) || event->type() != QEvent::KeyPress)
            return false;
        auto* e = static_cast<QKeyEvent*>(event);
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

private:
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

    QLineEdit* m_box;
    KeyDownHandler m_keyDown;
    KeyPressHandler m_keyPress;
    QString m_takes;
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
