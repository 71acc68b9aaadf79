#include "AltLetters.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>
#include <QtTest/QTest>
#include <QtTest/qtestspontaneevent.h>

#include <map>

#include "platform/ui/CloseBox.h"
#include "platform/ui/Mnemonics.h"
#include "platform/ui/MsgBox.h"
#include "support/KeySweep.h"

namespace testsupport {

namespace {

QString altName(const QWidget* w) {
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

bool isRichCaption(const QLabel* label) {
    return label->textFormat() == Qt::RichText ||
           (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
}

// Notes a window other than `window` that shows modal, and closes it as soon as it is up
// (its own Cancel's road).
class ModalShown : public QObject {
public:
    explicit ModalShown(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }
    ~ModalShown() override { qApp->removeEventFilter(this); }
    ModalShown(const ModalShown&) = delete;
    ModalShown& operator=(const ModalShown&) = delete;
    bool shown = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* w = qobject_cast<QWidget*>(watched);
        if (event->type() != QEvent::Show || !w || w == m_window || !w->isWindow() || !w->isModal()) return false;
        shown = true;
        QTimer::singleShot(0, w, [w] {
            if (auto* dialog = qobject_cast<QDialog*>(w)) dialog->reject();
            else w->close();
        });
        return false;
    }

private:
    QWidget* m_window;
};

bool takesTheCaret(const QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus || w->focusProxy(); }

// The caption whose Alt letter a control shows, where its letter works: a button's,
// a label's that names a control, a group's; empty for any other.
QString letterCaption(const QWidget* w) {
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
        // (A picture button draws its caption itself and takes its letter as a key.)
        const QKeySequence key = b->shortcut();
        if (!key.isEmpty() && key[0].keyboardModifiers() == Qt::AltModifier)
            return QLatin1Char('&') + QKeySequence(key[0].key()).toString();
        return b->text();
    }
    if (const auto* l = qobject_cast<const QLabel*>(w)) return l->buddy() && !isRichCaption(l) ? l->text() : QString();
    if (const auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
    return {};
}

// Every Alt letter the window's controls show, visible or not, and its menus'.
QSet<int> lettersShown(QWidget* window) {
    QSet<int> out;
    const auto note = [&out](const QString& caption) {
        if (!ui::hasAltLetter(caption)) return;
        const QKeySequence key = QKeySequence::mnemonic(caption);
        if (!key.isEmpty()) out.insert(key[0].key());
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (const auto* b = qobject_cast<const QAbstractButton*>(w)) note(letterCaption(b));
        if (const auto* l = qobject_cast<const QLabel*>(w)) note(l->text());
        if (const auto* g = qobject_cast<const QGroupBox*>(w)) note(g->title());
        if (const auto* bar = qobject_cast<const QTabBar*>(w))
            for (int i = 0; i < bar->count(); ++i) note(bar->tabText(i));
        if (const auto* menus = qobject_cast<const QMenuBar*>(w))
            for (const QAction* a : menus->actions()) note(a->text());
    }
    return out;
}

// What a control shows and where the caret is: a press that changes either did something.
QString caretAndShown(QWidget* control) {
    QString state = QStringLiteral("caret in %1").arg(QApplication::focusWidget() ? altName(QApplication::focusWidget())
                                                                                  : QStringLiteral("nothing"));
    if (auto* view = qobject_cast<QAbstractItemView*>(control))
        return state + QStringLiteral(", at %1,%2").arg(view->currentIndex().row()).arg(view->currentIndex().column());
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return state + QStringLiteral(", entry %1 \"%2\"").arg(combo->currentIndex()).arg(combo->currentText());
    return state + QStringLiteral(", \"%1\"").arg(shownText(control));
}

// A control that takes keys of its own while it holds the caret.
bool takesKeysOfItsOwn(QWidget* w) {
    if (qobject_cast<QLineEdit*>(w) && w->parentWidget() &&
        (qobject_cast<QComboBox*>(w->parentWidget()) || qobject_cast<QAbstractSpinBox*>(w->parentWidget())))
        return false;   // (the combo's or spin box's own line: the box is swept)
    return qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractItemView*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
           qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w);
}

} // namespace

QStringList altLetterFaults(QWidget* window, const QString& name) {
    QStringList out;
    const auto all = window->findChildren<QWidget*>();
    for (QWidget* w : all) {
        if (w->window() != window || !w->isVisible()) continue;
        if (auto* label = qobject_cast<QLabel*>(w); label && !isRichCaption(label) && ui::hasAltLetter(label->text())) {
            if (!label->buddy())
                out << QStringLiteral("%1: %2 \"%3\" shows its & (it names no control for its letter)")
                           .arg(name, altName(label), label->text());
            else if (!takesTheCaret(label->buddy()))
                out << QStringLiteral("%1: %2 \"%3\" gives its letter to %4, which takes no caret")
                           .arg(name, altName(label), label->text(), altName(label->buddy()));
        }
        if (auto* group = qobject_cast<QGroupBox*>(w); group && !group->isCheckable() && ui::hasAltLetter(group->title())) {
            const auto inside = group->findChildren<QWidget*>();
            if (std::none_of(inside.begin(), inside.end(), [](const QWidget* c) { return c->isVisible() && takesTheCaret(c); }))
                out << QStringLiteral("%1: %2 \"%3\" has no control for its letter to go to")
                           .arg(name, altName(group), group->title());
        }
    }
    // A letter two controls show, with the caret where the window puts it.
    std::map<int, QStringList> sharing;
    for (QWidget* w : all) {
        if (w->window() != window || !w->isVisible() || !w->isEnabled()) continue;
        QStringList captions;
        if (auto* bar = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < bar->count(); ++i)
                if (bar->isTabVisible(i) && bar->isTabEnabled(i)) captions << bar->tabText(i);
        } else {
            captions << letterCaption(w);
        }
        for (const QString& caption : std::as_const(captions))
            if (ui::hasAltLetter(caption))
                sharing[QKeySequence::mnemonic(caption)[0].key()] << QStringLiteral("%1 \"%2\"").arg(altName(w), caption);
    }
    // Tried from every control that takes the caret: a letter that two buttons show
    // side by side runs neither from a box beside them.
    QList<QWidget*> carets;
    for (QWidget* w : all)
        if (w->window() == window && w->isVisible() && w->isEnabled() && takesTheCaret(w) && !w->focusProxy()) carets << w;
    QWidget* const before = QApplication::focusWidget();
    for (const auto& [key, controls] : sharing) {
        if (controls.size() < 2) continue;
        for (QWidget* caret : std::as_const(carets)) {
            caret->setFocus(Qt::OtherFocusReason);
            if (!ui::letterReaches(window, QKeySequence(Qt::ALT | Qt::Key(key)))) {
                out << QStringLiteral("%1: Alt+%2 is shown by %3, and with the caret in %4 a press only moves the caret")
                           .arg(name, QKeySequence(key).toString(), controls.join(QStringLiteral(", ")), altName(caret));
                break;
            }
        }
    }
    if (before) before->setFocus(Qt::OtherFocusReason);
    return out;
}

QStringList strayAltLetterFaults(QWidget* window, const QString& name) {
    QStringList out;
    const QSet<int> taken = lettersShown(window);
    QList<Qt::Key> free;
    for (int k = Qt::Key_A; k <= Qt::Key_Z; ++k)
        if (!taken.contains(k)) free << Qt::Key(k);
    for (int k = Qt::Key_0; k <= Qt::Key_9; ++k)
        if (!taken.contains(k)) free << Qt::Key(k);
    const auto all = window->findChildren<QWidget*>();
    for (QWidget* w : all) {
        if (w->window() != window || !w->isVisible() || !w->isEnabled() || !takesTheCaret(w) || !takesKeysOfItsOwn(w)) continue;
        w->setFocus(Qt::OtherFocusReason);
        QWidget* caret = QApplication::focusWidget();
        if (!caret || (caret != w && !w->isAncestorOf(caret))) continue;
        const QString before = caretAndShown(w);
        for (const Qt::Key key : std::as_const(free)) {
            QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
            if (const QString after = caretAndShown(w); after != before) {
                out << QStringLiteral("%1: Alt+%2 in %3 did what no control shows: %4 became %5")
                           .arg(name, QKeySequence(key).toString(), altName(w), before, after);
                break;
            }
        }
    }
    return out;
}

QStringList closeBoxFaults(QWidget* window, const QString& name) {
    // A child window inside the main one has the main window's frame; the main window's
    // close ends the program (its own tests follow that road).
    if (!window->isWindow() || window->inherits("QMainWindow")) return {};
    const Qt::WindowFlags flags = window->windowFlags();
    const Qt::WindowType type = window->windowType();
    if ((type != Qt::Window && type != Qt::Dialog && type != Qt::Tool) || (flags & Qt::FramelessWindowHint))
        return {};
    // A window made without a close box may still show one (a window manager that keeps
    // it), and Alt+F4 reaches it: only the window system's close (spontaneous) comes to
    // it that way, and it may act on it once the close is delivered, as a nurse's click.
    const bool byWindowSystem = ui::hasNoCloseBox(window);
    // The close the title bar's button asks for; each question answered with its "stay" button.
    QStringList asked;
    const ui::MsgBoxPresenter previous = ui::setMsgBoxPresenter([&asked](const QString& prompt, int buttons, const QString&) {
        asked << prompt;
        switch (buttons & 7) {
        case ui::OkCancel: case ui::YesNoCancel: case ui::RetryCancel: return int(ui::AnswerCancel);
        case ui::YesNo: return int(ui::AnswerNo);
        default: return ui::msgBoxDefault(buttons);
        }
    });
    // What the window says and offers: a close it takes in its own words (a wait that says
    // it is stopping) acts too.
    const auto says = [window] {
        QStringList out;
        for (const QWidget* w : window->findChildren<QWidget*>()) {
            if (!w->isVisible()) continue;
            if (const auto* l = qobject_cast<const QLabel*>(w)) out << l->text();
            if (const auto* b = qobject_cast<const QAbstractButton*>(w)) out << b->text() + (b->isEnabled() ? "" : " (off)");
        }
        return out;
    };
    const QStringList before = says();
    QCloseEvent close;
    if (byWindowSystem) {
        QSpontaneKeyEvent::setSpontaneous(&close);
        qApp->notify(window, &close);   // as the window system's (sendEvent would make it the program's)
    } else {
        QCoreApplication::sendEvent(window, &close);
    }
    const auto acted = [&] { return close.isAccepted() || !asked.isEmpty() || !window->isVisible() || says() != before; };
    bool opened = false;
    if (byWindowSystem && !acted()) {
        const ModalShown shown(window);
        QCoreApplication::sendPostedEvents(window, QEvent::MetaCall);
        opened = shown.shown;
    }
    ui::setMsgBoxPresenter(previous);
    if (opened || acted()) return {};
    return {QStringLiteral("%1: its title bar shows a close box, and the close is ignored without a word").arg(name)};
}

} // namespace testsupport
