/*
 * Lets a QLabel act as a link from the keyboard, through an event filter that underlines it while
 * focused and turns Enter or Space into a left button release sent to the label.
 */
#include "LinkKeys.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>

namespace ui {

namespace {

class LinkKeys : public QObject {
public:
    explicit LinkKeys(QLabel* link) : QObject(link) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* link = static_cast<QLabel*>(watched);
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut: {
            QFont font = link->font();
            font.setUnderline(event->type() == QEvent::FocusIn);
            link->setFont(font);
            return false;
        }
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            // The keypad's Enter carries KeypadModifier, so that modifier is let through;
            // Ctrl+Enter and the like stay ordinary keys.
            const bool acts = key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier;
            if (!acts || (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter && key->key() != Qt::Key_Space))
                return false;
            const QPointF middle = QRectF(link->rect()).center();
            QMouseEvent release(QEvent::MouseButtonRelease, middle, link->mapToGlobal(middle), Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier);
            // Delivered before the call returns, so the event can live on the stack.
            QCoreApplication::sendEvent(link, &release);
            return true;
        }
        default: return false;
        }
    }
};

} // namespace

void takeKeysAsALink(QLabel* link) {
    link->setFocusPolicy(Qt::TabFocus);
    // The label owns the filter, and both go together.
    link->installEventFilter(new LinkKeys(link));
}

} // namespace ui
