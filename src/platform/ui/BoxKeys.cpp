#include "platform/ui/BoxKeys.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>

#include <algorithm>

#include "platform/text/TextHelpers.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Keys.h"
#include "platform/ui/PasteRoads.h"

namespace ui {

namespace {

// A masked box's form as the nurse reads it: "999/999" (a 9 for each digit's place).
QString maskForm(const QString& mask) {
    QString form;
    const QString places = mask.section(u';', 0, 0);
    for (qsizetype i = 0; i < places.size(); ++i) {
        const QChar c = places.at(i);
        if (c == u'\\' && i + 1 < places.size()) form += places.at(++i);
        else if (c == u'>' || c == u'<' || c == u'!') continue;
        else if (c == u'0' || c == u'D' || c == u'd') form += u'9';
        else form += c.toUpper();
    }
    return form;
}

// Nothing typed in a masked box: it holds only the mask's own separators.
bool holdsNothingTyped(const QLineEdit* box) {
    QLineEdit empty;
    empty.setInputMask(box->inputMask());
    return box->text() == empty.text();
}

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
        // A paste is the paste's taker's (takePastes), whichever filter sees it first.
        if (e->matches(QKeySequence::Paste) && pastesTaken(m_box)) return false;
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

public:
    // A paste by any road is typed text: the box takes what the one rule gives
    // of it, at once, and says what it did not take.
    void paste(const QString& text) {
        if (m_box->isReadOnly()) return;
        const TakenText taken = takenAsTyped(text, m_keyPress, m_takes, false);
        if (!taken.words.isEmpty()) refuseKey(m_box, taken.words);
        if (taken.given.isEmpty()) return;
        const QScopedValueRollback<bool> putting(m_putting, true);
        if (m_box->inputMask().isEmpty()) {
            m_box->insert(taken.given);
            return;
        }
        // A masked box fills its places from the caret on: an empty one from its
        // first place, wherever a click left the caret (a middle click's paste
        // moves it where the pointer stood).
        if (holdsNothingTyped(m_box)) m_box->setCursorPosition(0);
        const QString before = m_box->text();
        m_box->insert(taken.given);
        if (m_box->text() == before && taken.words.isEmpty())
            refuseKey(m_box, QStringLiteral("This box takes a value in the form %1: \"%2\" does not fit it from where the "
                                            "caret stands, so none of it was taken.")
                                 .arg(maskForm(m_box->inputMask()), taken.given));
    }

private:
    // Text that reached the box by another road than its keys and its pastes (an
    // input method's composition that replaces text around the caret) goes
    // through the same rule: what it changes or leaves out is put right in place,
    // the caret after it.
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
        const TakenText taken = takenAsTyped(inserted, m_keyPress, m_takes, false);
        if (!taken.words.isEmpty()) refuseKey(m_box, taken.words);
        if (taken.given == inserted) return;
        const QScopedValueRollback<bool> putting(m_putting, true);
        m_box->setSelection(int(from), int(inserted.size()));
        m_box->insert(taken.given);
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

namespace {

QString refusedKeyWords(QChar key, const QString& takes) {
    return takes.isEmpty() ? QStringLiteral("This box does not take \"%1\".").arg(key)
                           : QStringLiteral("This box takes only %1.").arg(takes);
}

bool isLineBreakOrTab(QChar c) { return c == u'\n' || c == u'\t'; }

// A character no key types that shows nothing (a control character).
bool isControl(char16_t c) { return c < 32 || (c >= 127 && c < 160); }

} // namespace

TakenText takenAsTyped(const QString& text, const KeyPressHandler& keyPress, const QString& takes, bool lineBreaks) {
    // Letters and their marks as one character each (É, not E and a separate accent),
    // as a keyboard types them; every kind of line end as one line break.
    QString pasted = text.normalized(QString::NormalizationForm_C);
    pasted.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (QChar& c : pasted)
        if (c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) c = u'\n';
    TakenText out;
    if (!lineBreaks) {
        qsizetype from = 0, to = pasted.size();
        while (from < to && isLineBreakOrTab(pasted.at(from))) ++from;
        while (to > from && isLineBreakOrTab(pasted.at(to - 1))) --to;
        pasted = pasted.mid(from, to - from);
        if (std::any_of(pasted.cbegin(), pasted.cend(), isLineBreakOrTab)) {
            out.words = QStringLiteral("This box takes one value on one line: what was pasted holds a line break or a tab, "
                                       "so none of it was taken.");
            return out;
        }
    }
    for (QChar c : pasted) {
        if (c.isSurrogate()) {
            out.given += c;
            continue;
        }
        if (lineBreaks && isLineBreakOrTab(c)) {
            out.given += c;
            continue;
        }
        if (isControl(c.unicode())) {
            if (out.words.isEmpty())
                out.words = QStringLiteral("This box does not take the invisible control characters that were pasted; they were left out.");
            continue;
        }
        int key = c.unicode();
        keyPress(key);
        if (key != 0) out.given += text::keyChar(key);
        else if (out.words.isEmpty()) out.words = refusedKeyWords(c, takes);
    }
    return out;
}

void refuseTypedKey(QWidget* box, QChar key, const QString& takes) { refuseKey(box, refusedKeyWords(key, takes)); }

void routeBoxKeys(QLineEdit* box, KeyDownHandler keyDown, KeyPressHandler keyPress, const QString& takes) {
    const bool filtersCharacters = bool(keyPress);
    auto* filter = new BoxKeyFilter(box, std::move(keyDown), std::move(keyPress), takes);
    box->installEventFilter(filter);
    // An editable combo box holds the focus for its own line and hands it the keys
    // directly, past the line's filters: its keys are taken where they arrive.
    auto* combo = qobject_cast<QComboBox*>(box->parent());
    if (combo && combo->lineEdit() != box) combo = nullptr;
    if (combo) combo->installEventFilter(filter);
    // Every road of a paste reaches the filter (a date box's own typing keeps its pastes).
    if (filtersCharacters)
        takePastes(combo ? static_cast<QWidget*>(combo) : box, box, [filter](const QString& text) { filter->paste(text); });
}

} // namespace ui
