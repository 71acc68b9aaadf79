/*
 * Passes text entering a multi-line box through m_keyPress by three routes: typed keys, pasted or
 * dropped data, and input method commits. Without a handler all three fall back to
 * QPlainTextEdit's own behaviour. Whole texts go through takenAsTyped(), which yields both the
 * text to insert and the words of a refusal.
 */
#include "platform/ui/TextBox.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>

#include "platform/text/TextHelpers.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Keys.h"

namespace ui {

void TextBox::setKeyPress(KeyPressHandler keyPress, const QString& takes) {
    m_keyPress = std::move(keyPress);
    m_takes = takes;
}

void TextBox::keyPressEvent(QKeyEvent* e) {
    const int typed = characterCodeOf(e);
    // The paste shortcut goes to the base class, which brings its text back through
    // insertFromMimeData().
    if (!m_keyPress || isReadOnly() || typed < 32 || e->matches(QKeySequence::Paste)) {
        QPlainTextEdit::keyPressEvent(e);
        return;
    }
    // The handler answers by changing key: 0 refuses it, the same code lets the base class type
    // it, and another code is inserted instead, as when 97 (a) becomes 65 (A).
    int key = typed;
    // (A refusal by the window's handler is told; the key goes no further.)
    if (!runHandler([&] { m_keyPress(key); })) {
        e->accept();
        return;
    }
    if (key == 0) {
        refuseTypedKey(this, QChar(char16_t(typed)), m_takes);
        e->accept();
        return;
    }
    if (key == typed) {
        QPlainTextEdit::keyPressEvent(e);
        return;
    }
    insertPlainText(QString(text::keyChar(key)));
    e->accept();
}

void TextBox::insertFromMimeData(const QMimeData* source) {
    if (!m_keyPress || !source || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    const TakenText taken = takenAsTyped(source->text(), m_keyPress, m_takes, true);
    if (!taken.words.isEmpty()) refuseKey(this, taken.words);
    if (!taken.given.isEmpty()) insertPlainText(taken.given);
}

} // namespace ui

namespace ui {

void TextBox::inputMethodEvent(QInputMethodEvent* e) {
    if (!m_keyPress || isReadOnly() || e->commitString().isEmpty()) {
        QPlainTextEdit::inputMethodEvent(e);
        return;
    }
    const TakenText taken = takenAsTyped(e->commitString(), m_keyPress, m_takes, true);
    // Preedit text and replacement range are carried over, and the event is sent on even when no
    // character was accepted, so that the composition state still updates.
    QInputMethodEvent given(e->preeditString(), e->attributes());
    given.setCommitString(taken.given, e->replacementStart(), e->replacementLength());
    QPlainTextEdit::inputMethodEvent(&given);
    if (!taken.words.isEmpty()) refuseKey(this, taken.words);
}

} // namespace ui
