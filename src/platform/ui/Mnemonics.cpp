#include "platform/ui/Mnemonics.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QShortcutEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>

#include <algorithm>
#include <functional>
#include <utility>

#include "platform/ui/AfterEvent.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/KeysAhead.h"

namespace ui {

namespace {

constexpr char kLettersToMainWindow[] = "lettersToMainWindow";
constexpr char kButtonsBeforeMenus[] = "buttonsBeforeMenus";

// The child window (a document window inside the main one) that holds w; none for the window's own controls.
const QWidget* childWindowOf(const QWidget* w) {
    for (; w && !w->isWindow(); w = w->parentWidget())
        if (w->windowType() == Qt::SubWindow) return w;
    return nullptr;
}

// The child window whose Alt letters the caret's control takes first: none when
// the control leaves them to the main window.
const QWidget* lettersPartOf(const QWidget* focus) {
    for (const QWidget* w = focus; w && !w->isWindow() && w->windowType() != Qt::SubWindow; w = w->parentWidget())
        if (w->property(kLettersToMainWindow).toBool()) return nullptr;
    return childWindowOf(focus);
}

// Caught by a filter the application holds, which no click closes, the letter clicks
// the button as its key is delivered, as Enter clicks a default button: the keys
// typed behind it, even those the display delivers in one batch with it, come after
// the click (Tab behind "&More" goes through the panel it opened).
void clickNow(QAbstractButton* button) {
    if (button->isVisible() && button->isEnabled()) runHandler([button] { button->click(); });
}

// The controls Tab stops at, in the window's focus chain, that `keep` accepts.
QList<QWidget*> tabStops(QWidget* window, const std::function<bool(const QWidget*)>& keep) {
    QList<QWidget*> stops;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (w->focusProxy() || !w->isVisibleTo(window) || !w->isEnabled() ||
            (w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || !keep(w))
            continue;
        stops << w;
    }
    return stops;
}

// Inside what its parents show: a button placed beyond their edges is out of reach.
bool inView(const QWidget* w) {
    for (; w && !w->isWindow(); w = w->parentWidget())
        if (!w->parentWidget()->rect().intersects(w->geometry())) return false;
    return true;
}

// A button's Alt letter: its caption's, or the key of a picture button that draws its caption itself.
QKeySequence letterOf(const QAbstractButton* b) {
    return b->shortcut().isEmpty() ? QKeySequence::mnemonic(b->text()) : b->shortcut();
}

// The button of the window that shows the Alt key and runs on it now: in the child
// window holding the caret first, else among the window's own.
QAbstractButton* buttonOf(const QWidget* window, const QKeySequence& key) {
    const QWidget* focusPart = lettersPartOf(QApplication::focusWidget());
    QAbstractButton* own = nullptr;
    const auto buttons = window->findChildren<QAbstractButton*>();
    for (QAbstractButton* b : buttons) {
        if (b->window() != window || !b->isVisible() || !b->isEnabled() || letterOf(b) != key ||
            !inView(b))
            continue;
        const QWidget* part = childWindowOf(b);
        if (part && part == focusPart) return b;
        if (!part && !own) own = b;
    }
    return own;
}

// A filter of the application's events for the window of one menu bar. The
// application holds it, and lets it go once the bar is gone and the event under way
// is done: a click it runs may close the bar's window under it.
class BarFilter : public QObject {
public:
    explicit BarFilter(QMenuBar* bar) : QObject(qApp), m_bar(bar) {
        connect(bar, &QObject::destroyed, this, &QObject::deleteLater);
    }

protected:
    // A widget, not the bar: the filter still sees events while the bar is being
    // destroyed (its children going), when it is no longer a menu bar.
    QPointer<QWidget> m_bar;
};

// The shortcut map hands a letter that several controls share to each in turn,
// marked ambiguous: the bar would open its menu, a button only take the focus.
// Either way the button the rule chooses runs, as its key is delivered: the keys
// typed behind the letter, waiting in the display's queue with it, go to what the
// click opens.
class ButtonsFirst : public BarFilter {
public:
    using BarFilter::BarFilter;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!m_bar) return false;
        if (event->type() == QEvent::KeyPress) return tabOutOfChildWindow(watched, static_cast<QKeyEvent*>(event));
        if (event->type() != QEvent::Shortcut) return false;
        const auto* shortcut = static_cast<QShortcutEvent*>(event);
        const QKeySequence key = shortcut->key();
        QWidget* window = m_bar->window();
        if (watched == m_bar) {
            QAbstractButton* button = buttonOf(window, key);
            if (!button) return false;
            clickNow(button);
            return true;
        }
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || button->window() != window || !shortcut->isAmbiguous() || QKeySequence::mnemonic(button->text()) != key)
            return false;
        QAbstractButton* chosen = buttonOf(window, key);
        if (!chosen) return false;
        clickNow(chosen);
        return true;
    }

private:
    // Tab keeps to a child window by itself: from its last control (its first, going
    // back) the caret goes on to the window's own controls instead of round again.
    bool tabOutOfChildWindow(QObject* watched, const QKeyEvent* e) {
        QWidget* focus = QApplication::focusWidget();
        if (watched != focus || !focus || focus->window() != m_bar->window() ||
            (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        const bool back = e->key() == Qt::Key_Backtab || (e->key() == Qt::Key_Tab && (e->modifiers() & Qt::ShiftModifier));
        if (!back && e->key() != Qt::Key_Tab) return false;
        const QWidget* part = childWindowOf(focus);
        QWidget* window = focus->window();
        if (!part) return tabIntoChildWindow(window, focus, back);
        const QList<QWidget*> inPart = tabStops(window, [part](const QWidget* w) { return part->isAncestorOf(w); });
        if (inPart.isEmpty() || focus != (back ? inPart.first() : inPart.last())) return false;
        // (The area holding the child windows is no stop of its own.)
        const QList<QWidget*> own =
            tabStops(window, [part](const QWidget* w) { return !childWindowOf(w) && !w->isAncestorOf(part); });
        if (own.isEmpty()) return false;
        (back ? own.last() : own.first())->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        return true;
    }

    // From the last of the window's own controls (the first, going back), Tab goes on into
    // the child window the nurse works in, not into one behind it that the chain holds next.
    static bool tabIntoChildWindow(QWidget* window, const QWidget* focus, bool back) {
        const auto* area = window->findChild<QMdiArea*>();
        const QMdiSubWindow* active = area ? area->activeSubWindow() : nullptr;
        if (!active) return false;
        const QList<QWidget*> own =
            tabStops(window, [area](const QWidget* w) { return !childWindowOf(w) && !w->isAncestorOf(area) && w != area; });
        if (own.isEmpty() || focus != (back ? own.first() : own.last())) return false;
        const QList<QWidget*> inActive = tabStops(window, [active](const QWidget* w) { return active->isAncestorOf(w); });
        if (inActive.isEmpty()) return false;
        (back ? inActive.last() : inActive.first())->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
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

// F10, or Alt alone, opens the bar's first menu.
class MenuBarByKeys : public BarFilter {
public:
    using BarFilter::BarFilter;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (!m_bar) return false;
        // Alt with another key, a shortcut or a click is no Alt alone.
        if (type == QEvent::MouseButtonPress || type == QEvent::Shortcut || type == QEvent::WindowDeactivate ||
            (type == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() != Qt::Key_Alt)) {
            m_altAlone = false;
            return false;
        }
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
        // A key goes up the parents of the box it was typed in: it is looked at once.
        // (Alt alone may already have handed the caret to the bar, which only marks its first menu.)
        QWidget* window = m_bar->window();
        QWidget* focus = QApplication::focusWidget();
        const auto* e = static_cast<QKeyEvent*>(event);
        const bool barHolds = type == QEvent::KeyRelease && focus == m_bar;
        if (!barHolds && (watched != (focus ? focus : window) || (focus && focus->window() != window))) return false;
        if (type == QEvent::KeyPress) {
            const bool alt = e->key() == Qt::Key_Alt && !e->isAutoRepeat();
            m_altAlone = alt && !(e->modifiers() & ~(Qt::AltModifier | Qt::KeypadModifier));
            if (alt) return false;
            if (e->key() == Qt::Key_F10 && e->modifiers() == Qt::NoModifier) return openFirstMenu();
            return false;
        }
        if (e->key() != Qt::Key_Alt || e->isAutoRepeat()) return false;
        const bool alone = std::exchange(m_altAlone, false);
        return alone && openFirstMenu();
    }

private:
    bool openFirstMenu() {
        auto* bar = qobject_cast<QMenuBar*>(m_bar.data());
        if (!bar || !bar->isVisible() || !bar->isEnabled()) return false;
        const auto menus = bar->actions();
        for (QAction* menu : menus) {
            if (!menu->menu() || !menu->isVisible() || !menu->isEnabled()) continue;
            bar->setActiveAction(menu);
            return true;
        }
        return false;
    }

    bool m_altAlone = false;
};

// The depth below its window of the innermost control holding both a and b.
int sharedDepth(const QWidget* a, const QWidget* b) {
    const QWidget* shared = a;
    while (shared && shared != b && !shared->isAncestorOf(b)) shared = shared->parentWidget();
    int depth = 0;
    for (const QWidget* w = shared; w && !w->isWindow(); w = w->parentWidget()) ++depth;
    return shared ? depth : -1;
}

// A control whose letter only moves the caret: a label (to its buddy) or a group (into it).
bool movesTheCaret(const QWidget* w) { return qobject_cast<const QLabel*>(w) || qobject_cast<const QGroupBox*>(w); }

// The tab of the bar that shows the letter, or -1.
int tabOf(const QTabBar* bar, const QKeySequence& key) {
    if (!bar->isVisible() || !bar->isEnabled()) return -1;
    for (int i = 0; i < bar->count(); ++i)
        if (bar->isTabVisible(i) && bar->isTabEnabled(i) && QKeySequence::mnemonic(bar->tabText(i)) == key) return i;
    return -1;
}

// What a letter reaches in a window, by the rules of letterReaches.
struct Reach {
    QAbstractButton* button = nullptr;
    QTabBar* bar = nullptr;
    int tab = -1;
    QWidget* mover = nullptr;   ///< a label or group, where only such show the letter
};

Reach reachOf(QWidget* window, const QKeySequence& key) {
    Reach out;
    // The main window's rule: its buttons before its menus, the child window holding the caret first.
    if (window->property(kButtonsBeforeMenus).toBool()) {
        out.button = buttonOf(window, key);
        if (out.button) return out;
    }
    const QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != window) focus = window;   // no caret: every control is as near as the next
    int best = -1;
    bool tie = false;
    const auto consider = [&](int depth, QAbstractButton* b, QTabBar* bar, int tab) {
        if (depth > best) {
            best = depth, out.button = b, out.bar = bar, out.tab = tab, tie = false;
        } else if (depth == best) {
            tie = true;
        }
    };
    const auto buttons = window->findChildren<QAbstractButton*>();
    for (QAbstractButton* b : buttons)
        if (b->window() == window && b->isVisible() && b->isEnabled() && inView(b) && letterOf(b) == key)
            consider(sharedDepth(focus, b), b, nullptr, -1);
    // A tab strip on a page of another strip that shows the letter too passes it
    // up: the window's own strip is in view on every page, its letters mean the
    // same wherever the caret is ("Vita&L Signs" over the results' "&Laboratory").
    QList<QTabBar*> bars;
    for (QTabBar* bar : window->findChildren<QTabBar*>())
        if (bar->window() == window && tabOf(bar, key) >= 0) bars << bar;
    for (QTabBar* bar : std::as_const(bars)) {
        const bool onAPageOfAnother = std::any_of(bars.cbegin(), bars.cend(), [bar](const QTabBar* other) {
            const auto* tabs = qobject_cast<const QTabWidget*>(other->parentWidget());
            return other != bar && tabs && tabs->isAncestorOf(bar);
        });
        if (!onAPageOfAnother) consider(sharedDepth(focus, bar), nullptr, bar, tabOf(bar, key));
    }
    if (tie) {
        // As near as each other: the first of them after the caret in Tab order runs
        // (the Search beside the box the caret is in, the page's Save before the tab).
        QWidget* chosen = nullptr;
        for (QWidget* w = focus->nextInFocusChain(); w && w != focus && !chosen; w = w->nextInFocusChain()) {
            if (w->window() != window) continue;
            if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isVisible() && b->isEnabled() && inView(b) &&
                                                              letterOf(b) == key &&
                                                              sharedDepth(focus, b) == best)
                chosen = b;
            else if (auto* bar = qobject_cast<QTabBar*>(w); bar && tabOf(bar, key) >= 0 && sharedDepth(focus, bar) == best)
                chosen = bar;
        }
        if (!chosen) return {};
        out = {};
        if (auto* bar = qobject_cast<QTabBar*>(chosen)) out.bar = bar, out.tab = tabOf(bar, key);
        else out.button = static_cast<QAbstractButton*>(chosen);
        return out;
    }
    if (best >= 0) return out;
    // Labels and groups alone: each press moves the caret on to the next of them.
    QWidget* only = nullptr;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || !w->isVisible() || !w->isEnabled() || !movesTheCaret(w)) continue;
        const auto* label = qobject_cast<const QLabel*>(w);
        const QString text = label ? (label->buddy() ? label->text() : QString()) : static_cast<QGroupBox*>(w)->title();
        if (QKeySequence::mnemonic(text) != key) continue;
        if (only) return {.mover = window};
        only = w;
    }
    out.mover = only;
    return out;
}

class KeyRoads : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Shortcut) return shortcut(watched, static_cast<QShortcutEvent*>(event));
        if (event->type() == QEvent::KeyPress && altLetterNoControlTook(watched, static_cast<QKeyEvent*>(event)))
            return true;
        if (event->type() == QEvent::Show) {
            windowOpening(watched);
            giveLabelItsBuddy(watched);
        }
        if (event->type() == QEvent::Hide) windowClosing(watched);
        return false;
    }

private:
    // A letter two controls share comes to each in turn, marked ambiguous: a button
    // would only take the caret, a label or group move it. The one the rules choose
    // runs instead (see letterReaches); where none is chosen the letter takes its turns.
    static bool shortcut(QObject* watched, const QShortcutEvent* e) {
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!e->isAmbiguous()) {
            if (!button) return false;
            clickNow(button);
            return true;
        }
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || !(button || qobject_cast<QTabBar*>(w) || movesTheCaret(w))) return false;
        QWidget* window = w->window();
        const QWidget* focus = QApplication::focusWidget();
        if (focus && focus->window() != window) return false;
        const Reach reach = reachOf(window, e->key());
        if (reach.button) {
            clickNow(reach.button);
            return true;
        }
        if (reach.bar) {
            runHandler([bar = reach.bar, tab = reach.tab] { bar->setCurrentIndex(tab); });
            return true;
        }
        return false;
    }

    // Alt with a letter that no control of the window shows reaches the control holding
    // the caret as a key press: a list would take it for its typing search (Alt+C in a
    // paper list choosing "Custom"), a box for a character. It does nothing there.
    // (Ctrl with Alt is AltGr on some keyboards, whose characters are typed.)
    static bool altLetterNoControlTook(QObject* watched, const QKeyEvent* e) {
        if (!(e->modifiers() & Qt::AltModifier) || (e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) return false;
        const bool letter = (e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z) || (e->key() >= Qt::Key_0 && e->key() <= Qt::Key_9);
        if (!letter && (e->text().isEmpty() || !e->text().at(0).isPrint())) return false;
        for (auto* w = qobject_cast<QWidget*>(watched); w && !w->isWindow(); w = w->parentWidget())
            if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractItemView*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w))
                return true;
        return false;
    }

    // A label whose caption carries an Alt letter and that names no control of its own
    // takes the control after it in the window's Tab order, as a caption written before
    // its box means: its letter moves the caret there, and its "&" never shows.
    static void giveLabelItsBuddy(QObject* watched) {
        auto* label = qobject_cast<QLabel*>(watched);
        if (!label || label->buddy() || label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())) ||
            !hasAltLetter(label->text()))
            return;
        QWidget* window = label->window();
        if (window->inherits("QMessageBox")) return;   // a box's words are the words it was given
        for (QWidget* w = label->nextInFocusChain(); w && w != label; w = w->nextInFocusChain()) {
            if (w->window() != window || w == window) continue;
            if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy()) {
                label->setBuddy(w);
                return;
            }
        }
    }

    // A modal window takes the keyboard as it shows, before the window system has
    // moved it there: the keys typed behind the key or click that opened it are its
    // own, never the blocked window's under it.
    static void windowOpening(QObject* watched) {
        auto* window = qobject_cast<QWidget*>(watched);
        if (!window || !window->isWindow()) return;
        const Qt::WindowType type = window->windowType();
        if (type != Qt::Window && type != Qt::Dialog) return;
        ++windowsShown();
        if (!window->isModal() || window->testAttribute(Qt::WA_ShowWithoutActivating) ||
            QApplication::activeWindow() == window)
            return;
        QApplication::setActiveWindow(window);
    }

    // Windows shown so far: a window shown after another closed takes the keyboard itself.
    static int& windowsShown() {
        static int shown = 0;
        return shown;
    }

    // Qt leaves no window active when the active one hides; the window manager may
    // give the keyboard to none either. The window under a modal one that closed
    // takes the keys back, unless a window shown since takes them.
    static void windowClosing(QObject* watched) {
        auto* window = qobject_cast<QWidget*>(watched);
        if (!window || !window->isWindow() || QCoreApplication::closingDown()) return;
        const Qt::WindowType type = window->windowType();
        if (type != Qt::Window && type != Qt::Dialog) return;
        if (!window->isModal()) return;
        QPointer<QWidget> under = window->parentWidget() ? window->parentWidget()->window() : nullptr;
        afterEvent(qApp, [under, shown = windowsShown()] {
            const QWidget* active = QApplication::activeWindow();
            if ((active && active->isVisible()) || windowsShown() != shown) return;
            QWidget* next = QApplication::activeModalWidget();
            if (!next || !next->isVisible()) next = under;
            if (!next || !next->isVisible() || next->isMinimized()) return;
            next->activateWindow();
        });
    }
};

} // namespace

bool hasAltLetter(const QString& caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&')) continue;
        if (caption[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return caption[i + 1].isLetterOrNumber();
    }
    return false;
}

QWidget* letterReaches(QWidget* window, const QKeySequence& key) {
    const Reach reach = reachOf(window, key);
    if (reach.button) return reach.button;
    if (reach.bar) return reach.bar;
    return reach.mover;
}

void lettersToMainWindow(QWidget* control) { control->setProperty(kLettersToMainWindow, true); }

void menuBarByKeys(QMenuBar* bar) { qApp->installEventFilter(new MenuBarByKeys(bar)); }

void keyRoads() {
    static QPointer<KeyRoads> roads;
    if (roads) return;
    roads = new KeyRoads(qApp);
    qApp->installEventFilter(roads);
    keepKeysTypedAhead();
}

void buttonsBeforeMenus(QMenuBar* bar) {
    bar->window()->setProperty(kButtonsBeforeMenus, true);
    // On the application: the buttons of child windows opened later are ruled too.
    qApp->installEventFilter(new ButtonsFirst(bar));
}

void menuShortcutsFirst(QMenuBar* bar) { qApp->installEventFilter(new MenuShortcutsFirst(bar)); }

} // namespace ui
