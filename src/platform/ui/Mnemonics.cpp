#include "platform/ui/Mnemonics.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeySequence>
#include <QMenuBar>
#include <QPointer>
#include <QShortcutEvent>

namespace ui {

namespace {

// The button of the bar's window that shows the Alt key and can be pressed now.
QAbstractButton* buttonOf(const QWidget* window, const QKeySequence& key) {
    const auto buttons = window->findChildren<QAbstractButton*>();
    for (QAbstractButton* b : buttons)
        if (b->window() == window && b->isVisible() && b->isEnabled() && QKeySequence::mnemonic(b->text()) == key)
            return b;
    return nullptr;
}

// The shortcut map hands a letter that two controls share to each in turn, marked
// ambiguous: the bar would open its menu, the button only take the focus. Either
// way the button runs.
class ButtonsFirst : public QObject {
public:
    explicit ButtonsFirst(QMenuBar* bar) : QObject(bar), m_bar(bar) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Shortcut) return false;
        const QKeySequence key = static_cast<QShortcutEvent*>(event)->key();
        if (watched == m_bar) {
            QAbstractButton* button = buttonOf(m_bar->window(), key);
            if (!button) return false;
            button->animateClick();
            return true;
        }
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || !static_cast<QShortcutEvent*>(event)->isAmbiguous() ||
            QKeySequence::mnemonic(button->text()) != key || buttonOf(button->window(), key) != button)
            return false;
        button->animateClick();
        return true;
    }

private:
    QPointer<QMenuBar> m_bar;
};

} // namespace

void buttonsBeforeMenus(QMenuBar* bar) {
    auto* filter = new ButtonsFirst(bar);
    bar->installEventFilter(filter);
    const auto buttons = bar->window()->findChildren<QAbstractButton*>();
    for (QAbstractButton* b : buttons)
        if (!QKeySequence::mnemonic(b->text()).isEmpty()) b->installEventFilter(filter);
}

} // namespace ui
