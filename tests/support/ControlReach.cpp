#include "ControlReach.h"
#include "Legibility.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QWindow>

#include <algorithm>

namespace testsupport {

namespace {

QString pointText(const QPoint& p) { return QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y()); }

bool isLink(const QWidget* w) {
    const auto* label = qobject_cast<const QLabel*>(w);
    return label && label->testAttribute(Qt::WA_SetCursor) && label->cursor().shape() == Qt::PointingHandCursor;
}

// A button of the window's own; the buttons inside other controls (a tab strip's
// arrows, a list box's, a calendar's) are their controls' business.
bool isOwnButton(const QWidget* w) {
    if (!qobject_cast<const QAbstractButton*>(w) || w->objectName().startsWith(QLatin1String("qt_")))
        return false;
    for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<const QTabBar*>(p) || qobject_cast<const QComboBox*>(p) ||
            qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QCalendarWidget*>(p) ||
            qobject_cast<const QScrollBar*>(p))
            return false;
    return true;
}

// The links and buttons a nurse sees in the window now: shown, enabled, on the page showing.
QList<QWidget*> handControls(QWidget* window, const QStringList& keptOutside) {
    QList<QWidget*> found;
    const QList<QWidget*> all = window->findChildren<QWidget*>();
    for (QWidget* w : all) {
        if (w->window() != window->window() || !w->isVisible() || !w->isEnabled() ||
            keptOutside.contains(w->objectName()))
            continue;
        if (isOwnButton(w) || isLink(w))
            found << w;
    }
    return found;
}

// Scrolls each scroll area around a control, the innermost first, until the control
// shows in it, as a nurse would with the bars.
void scrollIntoView(QWidget* control) {
    for (QWidget* p = control->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(p);
        if (!area || !area->viewport()->isAncestorOf(control))
            continue;
        QWidget* viewport = area->viewport();
        const QRect r(control->mapTo(viewport, QPoint(0, 0)), control->size());
        const auto follow = [](QScrollBar* bar, int start, int end, int room) {
            if (start < 0)
                bar->setValue(bar->value() + start);
            else if (end > room)
                bar->setValue(bar->value() + std::min(end - room, start));
        };
        follow(area->horizontalScrollBar(), r.left(), r.right() + 1, viewport->width());
        follow(area->verticalScrollBar(), r.top(), r.bottom() + 1, viewport->height());
    }
}

// Scrolls the innermost scroll area around a control, shown whole, back until only the
// control's upper half shows at the bottom of the area, as a nurse scrolling with the bars
// may leave it. False when the area cannot scroll so far, or the control is in none.
bool showHalf(QWidget* control) {
    for (QWidget* p = control->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(p);
        if (!area || !area->viewport()->isAncestorOf(control))
            continue;
        QScrollBar* bar = area->verticalScrollBar();
        const int top = control->mapTo(area->viewport(), QPoint(0, 0)).y();
        const int move = top - (area->viewport()->height() - control->height() / 2);
        if (control->height() < 2 || move >= 0 || bar->value() + move < bar->minimum())
            return false;
        bar->setValue(bar->value() + move);
        return true;
    }
    return false;
}

// What shows of a control on the screen, in its window's coordinates.
QRect partOnScreen(const QWidget* control) {
    QWidget* top = control->window();
    QRect r(control->mapTo(top, QPoint(0, 0)), control->size());
    for (QWidget* p = control->parentWidget(); p && p != top; p = p->parentWidget())
        r &= QRect(p->mapTo(top, QPoint(0, 0)), p->size());
    r &= top->rect();
    if (const QScreen* screen = top->screen()) {
        const QRect free = screen->availableGeometry();
        r &= QRect(top->mapFromGlobal(free.topLeft()), free.size());
    }
    return r;
}

// Takes the mouse's press and release over a control before the control does, and
// keeps where they went.
class PressCatcher : public QObject {
public:
    explicit PressCatcher(QWidget* control) : m_control(control) { qApp->installEventFilter(this); }
    ~PressCatcher() override { qApp->removeEventFilter(this); }

    QPointer<QWidget> pressedOn, releasedOn;
    QPoint releasedAt;   // in the control's coordinates

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
             type != QEvent::MouseButtonDblClick) ||
            !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (type == QEvent::MouseButtonRelease) {
            if (!releasedOn) {
                releasedOn = w;
                releasedAt = m_control ? m_control->mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition().toPoint())
                                       : QPoint();
            }
        } else if (!pressedOn) {
            pressedOn = w;
        }
        return m_control && (w == m_control || m_control->isAncestorOf(w));
    }

private:
    QPointer<QWidget> m_control;
};

bool isOrIsIn(const QWidget* w, const QWidget* control) { return w && (w == control || control->isAncestorOf(w)); }

// What holds the caret for Tab's sake: the grid, list or page of text a box lies in
// (which may keep Tab for its cells); nullptr for a control of its own.
const QWidget* keeperOf(const QWidget* w) {
    for (const QWidget* p = w; p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QTextEdit*>(p) ||
            qobject_cast<const QPlainTextEdit*>(p))
            return p;
    return nullptr;
}

} // namespace

QStringList unclickableControls(QWidget* window, const QString& windowName, const QStringList& keptOutside) {
    QStringList faults;
    const auto fault = [&](const QWidget* w, const QString& what) {
        faults << QStringLiteral("%1: %2 %3").arg(windowName, controlName(w), what);
    };
    QWidget* top = window->window();
    QWindow* handle = top->windowHandle();
    if (!handle)
        return {QStringLiteral("%1: the window has not shown").arg(windowName)};
    // The desktop makes the window a press lands on the active one, with the keyboard.
    if (QApplication::activeWindow() != top) {
        handle->requestActivate();
        if (!QTest::qWaitFor([top] { return QApplication::activeWindow() == top; }, 500))
            return {QStringLiteral("%1: the window never becomes the active one").arg(windowName)};
    }
    for (const QPointer<QWidget> control : handControls(window, keptOutside)) {
        // Whole in view, and half in view at the bottom of its area where it scrolls.
        for (const bool half : {false, true}) {
            if (!control || !control->isVisible() || !control->isEnabled())
                break;   // a click or caret before it hid it
            scrollIntoView(control);
            if (half && !showHalf(control))
                break;
            QCoreApplication::processEvents();
            const QString where = half ? QStringLiteral(" (half in view)") : QString();
            const QRect shown = partOnScreen(control);
            if (shown.isEmpty()) {
                fault(control, QStringLiteral("shows nowhere on the screen, scrolled as far as its bars go"));
                break;
            }
            const QPoint at = shown.center();
            QWidget* under = top->childAt(at);
            if (!isOrIsIn(under, control)) {
                fault(control, QStringLiteral("is covered at %1 by %2%3")
                                   .arg(pointText(at), under ? controlName(under) : QStringLiteral("nothing"), where));
                break;
            }
            const QPoint before = control->mapTo(top, QPoint(0, 0));
            PressCatcher caught(control);
            // A hand that holds no button, whatever an earlier test's clicks left held.
            QTestPrivate::qtestMouseButtons = Qt::NoButton;
            QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, at);
            if (!control) {
                fault(under, QStringLiteral("went away at a press"));
                break;
            }
            const QPoint after = control->mapTo(top, QPoint(0, 0));
            QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, at);
            if (!control) {
                fault(under, QStringLiteral("went away at a press"));
                break;
            }
            if (!isOrIsIn(caught.pressedOn, control))
                fault(control, QStringLiteral("does not get the press at %1: %2 does%3")
                                   .arg(pointText(at), caught.pressedOn ? controlName(caught.pressedOn) : QStringLiteral("nothing"), where));
            else if (after != before)
                fault(control, QStringLiteral("moves from under the pointer at a press: from %1 to %2 in the window%3")
                                   .arg(pointText(before), pointText(after), where));
            else if (!isOrIsIn(caught.releasedOn, control) || !control->rect().contains(caught.releasedAt))
                fault(control, QStringLiteral("does not get the release over itself at %1%2").arg(pointText(at), where));
        }
    }
    return faults;
}

QStringList untabbableControls(QWidget* window, const QString& windowName, const QStringList& keptOutside) {
    QStringList faults;
    QWidget* top = window->window();
    QWindow* handle = top->windowHandle();
    if (!handle)
        return {QStringLiteral("%1: the window has not shown").arg(windowName)};
    const QList<QWidget*> controls = handControls(window, keptOutside);
    if (controls.isEmpty())
        return {};
    if (QApplication::activeWindow() != top) {
        handle->requestActivate();
        if (!QTest::qWaitFor([top] { return QApplication::activeWindow() == top; }, 500))
            return {QStringLiteral("%1: the window never takes the keyboard").arg(windowName)};
    }
    if (!top->focusWidget() || !top->focusWidget()->isVisible()) {
        for (QWidget* w = top->nextInFocusChain(); w && w != top; w = w->nextInFocusChain())
            if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isVisible() && w->isEnabled()) {
                w->setFocus(Qt::TabFocusReason);
                break;
            }
    }
    QSet<const QWidget*> reached, outOfSight;
    QStringList path;   // where Tab went, for the faults
    const QWidget* first = top->focusWidget();
    if (!first || first->window() != top)
        return {QStringLiteral("%1: nothing in the window takes the caret (%2)").arg(windowName, first ? controlName(first) : QStringLiteral("none"))};
    reached << first;
    const int focusable = int(top->findChildren<QWidget*>().size());
    const QWidget* stuck = nullptr;
    int still = 0;
    for (int step = 0; step < 2 * focusable + 20; ++step) {
        QWidget* from = top->focusWidget();
        if (!from)
            break;
        QTest::keyClick(handle, Qt::Key_Tab);
        // A grid or list that keeps Tab for its cells is left by Ctrl+Tab.
        const QWidget* keeper = keeperOf(from);
        if (keeper && top->focusWidget() && keeperOf(top->focusWidget()) == keeper)
            QTest::keyClick(handle, Qt::Key_Tab, Qt::ControlModifier);
        const QWidget* now = top->focusWidget();
        const QWidget* modal = QApplication::activeModalWidget();
        if (!now || (modal && modal != top))
            break;   // a window the key opened has the caret: it says why
        still = now == from || (keeper && keeperOf(now) == keeper) ? still + 1 : 0;
        if (still >= 3) {
            stuck = now;
            break;
        }
        if (now == first && step > 0)
            break;
        reached << now;
        path << controlName(now);
        // What Tab reaches is brought into view: the nurse sees where the caret went.
        const QRect whole(now->mapTo(top, QPoint(0, 0)), now->size());
        if (controls.contains(now) && !partOnScreen(now).contains(whole.center()))
            outOfSight << now;
    }
    if (stuck)
        faults << QStringLiteral("%1: Tab cannot leave %2").arg(windowName, controlName(stuck));
    for (const QWidget* control : controls) {
        bool ok = reached.contains(control);
        if (const auto* label = qobject_cast<const QLabel*>(control); label && label->buddy())
            ok = ok || reached.contains(label->buddy());
        // Tab stops on one option of a group; the arrows choose among them.
        if (const auto* option = qobject_cast<const QRadioButton*>(control); option && option->autoExclusive())
            for (const QWidget* w : reached)
                ok = ok || (qobject_cast<const QRadioButton*>(w) && w->parentWidget() == option->parentWidget());
        if (!ok)
            faults << QStringLiteral("%1: %2 is never reached by Tab (from %3 it goes to %4)")
                          .arg(windowName, controlName(control), controlName(first), path.join(QLatin1String(", ")));
        else if (outOfSight.contains(control))
            faults << QStringLiteral("%1: %2 is reached by Tab out of sight").arg(windowName, controlName(control));
    }
    return faults;
}

} // namespace testsupport
