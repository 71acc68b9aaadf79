#include "platform/ui/ListChoice.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>

#include "platform/ui/DateTyping.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MsgBox.h"

namespace ui {

namespace {

// The first entry that the text begins (any case); -1 for none or for empty text.
int firstBegun(const QComboBox* box, const QString& text) {
    if (text.isEmpty()) return -1;
    for (int i = 0; i < box->count(); ++i)
        if (box->itemText(i).startsWith(text, Qt::CaseInsensitive)) return i;
    return -1;
}

class EntryBeginnings : public QValidator {
public:
    explicit EntryBeginnings(QComboBox* box) : QValidator(box), m_box(box) {}
    State validate(QString& input, int&) const override {
        if (input.isEmpty() || firstBegun(m_box, input) >= 0) return Acceptable;
        // Backspace over a value the program wrote, that no entry begins.
        if (m_box->currentText().startsWith(input) && input.size() < m_box->currentText().size()) return Intermediate;
        refuseKey(m_box, QStringLiteral("%1 takes one of its entries; none begins \"%2\".").arg(boxCaption(m_box), input));
        return Invalid;
    }

private:
    QComboBox* m_box;
};

class ListChooser : public QObject {
public:
    explicit ListChooser(QComboBox* box) : QObject(box), m_box(box) {}

    // The entry the text begins becomes the box's choice, shown as the list writes it.
    void choose() {
        const QString text = m_box->currentText();
        if (text.isEmpty()) {
            if (m_box->currentIndex() >= 0) m_box->setCurrentIndex(-1);
            return;
        }
        const int i = firstBegun(m_box, text);
        if (i < 0) {
            // A written value left as it was stays; one cut short by the user is no entry and is emptied.
            if (m_edited) {
                m_box->setCurrentIndex(-1);
                m_box->setEditText(QString());
            }
            m_edited = false;
            return;
        }
        // An entry the user's typing chose is the user's work, though the list wrote it.
        if (m_edited && m_box->lineEdit()) setChosen(m_box->lineEdit());
        m_edited = false;
        if (m_box->currentIndex() != i) m_box->setCurrentIndex(i);
        if (m_box->currentText() != m_box->itemText(i)) m_box->setEditText(m_box->itemText(i));
    }

    // Typed text equal to an entry shows that entry at once.
    void edited(const QString& text) {
        m_edited = true;
        for (int i = 0; i < m_box->count(); ++i)
            if (m_box->itemText(i).compare(text, Qt::CaseInsensitive) == 0) {
                if (m_box->currentIndex() != i) m_box->setCurrentIndex(i);
                if (m_box->currentText() != m_box->itemText(i)) m_box->setEditText(m_box->itemText(i));
                return;
            }
        // Text that is only a beginning chooses nothing yet: what is stored never differs from what shows.
        if (m_box->currentIndex() >= 0) {
            const int caret = m_box->lineEdit()->cursorPosition();
            m_box->setCurrentIndex(-1);
            m_box->setEditText(text);
            m_box->lineEdit()->setCursorPosition(caret);
        }
    }

protected:
    // Choosing an entry tells the window's handlers of the list, which may read:
    // a refusal is told, and the key goes no further.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusOut) {
            runHandler([this] { choose(); });
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Backtab) &&
                !runHandler([this] { choose(); }))
                return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QComboBox* m_box;
    bool m_edited = false;
};

} // namespace

void holdToList(QComboBox* box) {
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr);
    QLineEdit* line = box->lineEdit();
    line->setValidator(new EntryBeginnings(box));
    auto* chooser = new ListChooser(box);
    line->installEventFilter(chooser);
    box->installEventFilter(chooser);
    QObject::connect(line, &QLineEdit::textEdited, chooser, [chooser](const QString& text) { chooser->edited(text); });
}

} // namespace ui
