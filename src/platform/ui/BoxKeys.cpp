#include "platform/ui/BoxKeys.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include "platform/ui/Keys.h"

namespace ui {

namespace {

class BoxKeyFilter : public QObject {
public:
    BoxKeyFilter(QLineEdit* box, KeyDownHandler keyDown, KeyPressHandler keyPress)
        : QObject(box), m_box(box), m_keyDown(std::move(keyDown)), m_keyPress(std::move(keyPress)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if ((watched != m_box && watched != m_box->parent()) || event->type() != QEvent::KeyPress)
            return false;
        auto* e = static_cast<QKeyEvent*>(event);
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
        if (ascii == 0)
            return true;
        if (ascii != typed && typed >= 32 && ascii >= 32) {
            if (!m_box->isReadOnly())
                m_box->insert(QString(QChar(char16_t(ascii))));
            return true;
        }
        return false;
    }

private:
    QLineEdit* m_box;
    KeyDownHandler m_keyDown;
    KeyPressHandler m_keyPress;
};

} // namespace

void routeBoxKeys(QLineEdit* box, KeyDownHandler keyDown, KeyPressHandler keyPress) {
    auto* filter = new BoxKeyFilter(box, std::move(keyDown), std::move(keyPress));
    box->installEventFilter(filter);
    // An editable combo box holds the focus for its own line and hands it the keys
    // directly, past the line's filters: its keys are taken where they arrive.
    if (auto* combo = qobject_cast<QComboBox*>(box->parent()); combo && combo->lineEdit() == box)
        combo->installEventFilter(filter);
}

} // namespace ui
