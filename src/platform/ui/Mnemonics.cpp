#include "platform/ui/Mnemonics.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QShortcutEvent>

namespace ui {

namespace {

// The child window (a document window inside the main one) that holds w; none for the window's own controls.
const QWidget* childWindowOf(const QWidget* w) {
    for (; w && !w->isWindow(); w = w->parentWidget())
        if (w->windowType() == Qt::SubWindow) return w;
    return nullptr;
}

// Inside what its parents show: a button placed beyond their edges is out of reach.
bool inView(const QWidget* w) {
    for (; w && !w->isWindow(); w = w->parentWidget())
        if (!w->parentWidget()->rect().intersects(w->geometry())) return false;
    return true;
}

// The button of the window that shows the Alt key and runs on it now: in the child
// window holding the caret first, else among the window's own.
QAbstractButton* buttonOf(const QWidget* window, const QKeySequence& key) {
    const QWidget* focusPart = childWindowOf(QApplication::focusWidget());
    QAbstractButton* own = nullptr;
    const auto buttons = window->findChildren<QAbstractButton*>();
    for (QAbstractButton* b : buttons) {
        if (b->window() != window || !b->isVisible() || !b->isEnabled() || QKeySequence::mnemonic(b->text()) != key ||
            !inView(b))
            continue;
        const QWidget* part = childWindowOf(b);
        if (part && part == focusPart) return b;
        if (!part && !own) own = b;
    }
    return own;
}

// A filter of the application's events for the window of one menu bar, gone with the bar.
class BarFilter : public QObject {
public:
    explicit BarFilter(QMenuBar* bar) : QObject(bar), m_bar(bar) {}

protected:
    // A widget, not the bar: the filter still sees events while the bar is being
    // destroyed (its children going), when it is no longer a menu bar.
    QPointer<QWidget> m_bar;
};

// The shortcut map hands a letter that several controls share to each in turn,
// marked ambiguous: the bar would open its menu, a button only take the focus.
// Either way the button the rule chooses runs.
class ButtonsFirst : public BarFilter {
public:
    using BarFilter::BarFilter;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Shortcut || !m_bar) return false;
        const auto* shortcut = static_cast<QShortcutEvent*>(event);
        const QKeySequence key = shortcut->key();
        QWidget* window = m_bar->window();
        if (watched == m_bar) {
            QAbstractButton* button = buttonOf(window, key);
            if (!button) return false;
            button->animateClick();
            return true;
        }
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || button->window() != window || !shortcut->isAmbiguous() || QKeySequence::mnemonic(button->text()) != key)
            return false;
        QAbstractButton* chosen = buttonOf(window, key);
        if (!chosen) return false;
        chosen->animateClick();
        return true;
    }
};

// An item runs now when it and every menu above it are enabled and shown.
bool runsNow(const QAction* item) {
    if (!item->isEnabled() || !item->isVisible()) return false;
    const auto above = item->associatedObjects();
    for (const QObject* o : above)
        if (const auto* menu = qobject_cast<const QMenu*>(o))
            if (!runsNow(menu->menuAction())) return false;
    return true;
}

class MenuShortcutsFirst : public BarFilter {
public:
    using BarFilter::BarFilter;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!m_bar) return false;
        if (event->type() == QEvent::Shortcut) {
            // The key of an item that cannot run now does nothing.
            auto* item = qobject_cast<QAction*>(watched);
            return item && isItem(item) && !runsNow(item);
        }
        if (event->type() != QEvent::ShortcutOverride) return false;
        auto* box = qobject_cast<QWidget*>(watched);
        if (!box || box->window() != m_bar->window()) return false;
        const QKeySequence key(static_cast<QKeyEvent*>(event)->keyCombination());
        if (!itemRunsOn(key)) return false;
        // Not the box's: the shortcut map hands it to the item.
        event->ignore();
        return true;
    }

private:
    bool isItem(const QAction* item) const {
        for (const QObject* o : item->associatedObjects()) {
            if (o == m_bar) return true;
            if (const auto* menu = qobject_cast<const QMenu*>(o); menu && isItem(menu->menuAction())) return true;
        }
        return false;
    }

    bool itemRunsOn(const QKeySequence& key) const {
        const auto items = m_bar->findChildren<QAction*>();
        for (const QAction* item : items)
            if (item->shortcut() == key && isItem(item) && runsNow(item)) return true;
        return false;
    }
};

} // namespace

void buttonsBeforeMenus(QMenuBar* bar) {
    // On the application: the buttons of child windows opened later are ruled too.
    qApp->installEventFilter(new ButtonsFirst(bar));
}

void menuShortcutsFirst(QMenuBar* bar) { qApp->installEventFilter(new MenuShortcutsFirst(bar)); }

} // namespace ui
