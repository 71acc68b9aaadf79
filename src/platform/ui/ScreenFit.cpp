#include "ScreenFit.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QChildEvent>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace ui {

namespace {

constexpr auto kScroller = "screenScroller";
constexpr auto kPage = "screenPage";
constexpr auto kFittedSize = "screenFittedSize";
// Set on a scrolled window's scroll area as the window first shows, until the nurse
// first acts in it (a key, a press, the wheel): the window's own opening moves of the
// caret leave it at its start.
constexpr auto kOpening = "screenOpening";

// A common desktop's title bar and borders, in the screen's logical pixels.
constexpr QMargins kCommonFrame(4, 31, 4, 4);

// Windows the user moves and works in; menus, tips and splashes are placed by their own rules.
bool isWorkWindow(const QWidget* window) {
    const Qt::WindowType type = window->windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Tool;
}

bool isFramed(const QWidget* window) {
    return isWorkWindow(window) && !(window->windowFlags() & Qt::FramelessWindowHint);
}

// A maximised or full-screen window is sized by the desktop.
bool wantsFitting(const QWidget* window) {
    return window->isWindow() && isWorkWindow(window) &&
           !(window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
}

QScreen* screenOf(const QWidget* window) {
    if (!window->windowHandle() && window->parentWidget())
        return window->parentWidget()->screen();
    return window->screen();
}

// The window's size for a design that does not fit: each side as much of the design as
// the room holds, a scroll bar's breadth added across a side that scrolls.
QSize fittedSize(const QSize& design, const QSize& room, int bar) {
    int width = std::min(design.width(), room.width());
    int height = std::min(design.height(), room.height());
    for (int pass = 0; pass < 2; ++pass) {
        if (width < design.width())
            height = std::min(design.height() + bar, room.height());
        if (height < design.height())
            width = std::min(design.width() + bar, room.width());
    }
    return {width, height};
}

bool fits(const QSize& size, const QSize& room) { return size.width() <= room.width() && size.height() <= room.height(); }

bool isFixed(const QWidget* window) { return window->minimumSize() == window->maximumSize(); }

void setFittedSize(QWidget* window, QScrollArea* scroller, const QSize& room) {
    const QSize design = scroller->widget()->size();
    const QSize size = fits(design, room)
                           ? design
                           : fittedSize(design, room, scroller->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroller));
    window->setProperty(kFittedSize, size);
    if (isFixed(window))
        window->setFixedSize(size);
    else
        window->resize(size);
}

// While controls move onto the page, the caret hops from one to the next as each is taken
// away (a window's own leave-the-box checks would run on boxes nobody left, and say so).
// The window's controls see none of it: the caret goes back where it stood.
class FocusStaysPut : public QObject {
public:
    explicit FocusStaysPut(QWidget* window) : m_window(window), m_focused(QApplication::focusWidget()) {
        if (m_focused && m_focused->window() == window) qApp->installEventFilter(this);
        else m_focused = nullptr;
    }
    ~FocusStaysPut() override {
        if (!m_focused) return;
        if (QApplication::focusWidget() != m_focused) m_focused->setFocus();
        qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::FocusIn && type != QEvent::FocusOut && type != QEvent::FocusAboutToChange) return false;
        return watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == m_window;
    }

private:
    QWidget* m_window;
    QPointer<QWidget> m_focused;
};

// A control of the window goes onto its page, where the design placed it.
void moveOntoPage(QWidget* control, QWidget* page) {
    FocusStaysPut caret(page->window());
    const bool shown = !control->isHidden();
    const QRect at = control->geometry();
    control->setParent(page);
    control->setGeometry(at);
    if (shown)
        control->show();
}

// The window's controls go onto a page of the design's size, inside a scroll area that fills the window.
void wrap(QWidget* window, const QSize& room) {
    QWidget* focused = window->focusWidget();
    FocusStaysPut caret(window);
    auto* scroller = new QScrollArea(window);
    scroller->setObjectName(QLatin1String(kScroller));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setFocusPolicy(Qt::NoFocus);
    // The window's own ground shows through, as it does behind the controls.
    scroller->viewport()->setAutoFillBackground(false);
    auto* page = new QWidget;
    page->setObjectName(QLatin1String(kPage));
    page->setFixedSize(window->size());
    scroller->setWidget(page);

    // In stacking order; a control the window hides stays hidden.
    const QObjectList children = window->children();
    for (QObject* child : children) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && w != scroller && !w->isWindow())
            moveOntoPage(w, page);
    }
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroller);
    setFittedSize(window, scroller, room);
    scroller->show();
    page->show();
    // Moving a control to the page takes its focus away: the window opens on the one it chose.
    if (focused && focused->window() == window)
        focused->setFocus();
}

// Scrolls a scroll area (a scrolled window, an area of child windows) until a control inside it shows.
void bringIntoView(QAbstractScrollArea* area, QWidget* control) {
    QWidget* viewport = area->viewport();
    const QRect r(control->mapTo(viewport, QPoint(0, 0)), control->size());
    const auto follow = [](QScrollBar* bar, int start, int end, int room) {
        if (end > room)
            bar->setValue(bar->value() + std::min(end - room, start));
        else if (start < 0)
            bar->setValue(bar->value() + start);
    };
    follow(area->horizontalScrollBar(), r.left(), r.right() + 1, viewport->width());
    follow(area->verticalScrollBar(), r.top(), r.bottom() + 1, viewport->height());
}

// Set while a press of the mouse is delivered to a window, until the event loop
// takes its next event.
bool g_pressing = false;

// A window that scrolls opens at its start, the top left of its design in view, as
// it was drawn to be read; only a caret that would stand wholly out of view (once the
// window is laid out) is brought into it.
void openAtStart(QAbstractScrollArea* area, QWidget* caret) {
    area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->minimum());
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->minimum());
    if (!caret || !area->viewport()->isAncestorOf(caret) || area->viewport()->rect().isEmpty())
        return;
    const QRect at(caret->mapTo(area->viewport(), QPoint(0, 0)), caret->size());
    if (!area->viewport()->rect().intersects(at))
        bringIntoView(area, caret);
}

bool isOpening(const QWidget* window) {
    const QScrollArea* scroller = window ? screenScroller(window) : nullptr;
    return scroller && scroller->property(kOpening).toBool();
}

void focusChanged(QWidget*, QWidget* now) {
    // A press gives the caret to what lies under the pointer, or to a child window that
    // hands it on to the box it last held: the nurse pressed where she looks, and the
    // view stays there (scrolled away, the release would miss what she pressed).
    if (!now || g_pressing)
        return;
    for (QWidget* w = now->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(w);
        const bool ours = area && (area->objectName() == QLatin1String(kScroller) || qobject_cast<QMdiArea*>(area));
        if (!ours || !area->viewport()->isAncestorOf(now))
            continue;
        if (area->property(kOpening).toBool())
            openAtStart(area, now);
        else
            bringIntoView(area, now);
    }
}

class ScreenFitter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        // The nurse's first key, press or turn of the wheel in a window ends its opening.
        if ((type == QEvent::KeyPress || type == QEvent::MouseButtonPress || type == QEvent::Wheel) &&
            watched->isWidgetType()) {
            QWidget* window = static_cast<QWidget*>(watched)->window();
            if (isOpening(window))
                screenScroller(window)->setProperty(kOpening, false);
        }
        // The window gets the press before the control under the pointer, which takes the caret.
        if (type == QEvent::MouseButtonPress && watched->isWindowType()) {
            g_pressing = true;
            QMetaObject::invokeMethod(this, [] { g_pressing = false; }, Qt::QueuedConnection);
            return false;
        }
        if ((type != QEvent::Show && type != QEvent::Resize && type != QEvent::ChildAdded) || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (type == QEvent::ChildAdded) {
            if (widget->isWindow())
                placeLateControl(widget, static_cast<QChildEvent*>(event)->child());
        } else if (type == QEvent::Show) {
            if (widget->isWindow()) {
                fitToScreen(widget);
                // Once laid out, at its start. (Shown again, after a lock, it stays where
                // the nurse left it.)
                if (QScrollArea* scroller = screenScroller(widget); scroller && !scroller->property(kOpening).isValid()) {
                    scroller->setProperty(kOpening, true);
                    openAtStart(scroller, widget->focusWidget());
                    QMetaObject::invokeMethod(
                        scroller,
                        [scroller, window = QPointer<QWidget>(widget)] {
                            if (window && scroller->property(kOpening).toBool())
                                openAtStart(scroller, window->focusWidget());
                        },
                        Qt::QueuedConnection);
                }
            }
            else if (auto* area = qobject_cast<QMdiArea*>(widget))
                scrollWhatDoesNotFit(area);
            else if (auto* sub = qobject_cast<QMdiSubWindow*>(widget); sub && sub->mdiArea())
                scrollWhatDoesNotFit(sub->mdiArea());
        } else if (widget->isWindow()) {
            followNewDesign(widget);
        }
        return false;
    }

private:
    // A control a scrolled window makes after it has shown goes onto the page with the
    // others, once it is made (it is still being built when it joins the window).
    void placeLateControl(QWidget* window, QObject* child) {
        QScrollArea* scroller = screenScroller(window);
        if (!scroller || child == scroller)
            return;
        QMetaObject::invokeMethod(
            this,
            [window = QPointer<QWidget>(window), child = QPointer<QObject>(child)] {
                auto* control = qobject_cast<QWidget*>(child.data());
                QScrollArea* scroller = window ? screenScroller(window) : nullptr;
                if (control && scroller && control->parentWidget() == window && control != scroller &&
                    !control->isWindow())
                    moveOntoPage(control, scroller->widget());
            },
            Qt::QueuedConnection);
    }

    // An area that scrolls no longer needs room for its largest child window: its window
    // asks its layout again for what it needs.
    static void scrollWhatDoesNotFit(QMdiArea* area) {
        if (area->horizontalScrollBarPolicy() == Qt::ScrollBarAsNeeded &&
            area->verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded)
            return;
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        area->updateGeometry();
    }

    // A shown window given a new fixed size by its own code (a part of it grown or
    // folded away): that is its new design. The size the desktop gives it is not (at a
    // scale such as 150 % a window's pixels come back one less than set): only a fixed
    // size other than the one the window was fitted to is a new design.
    static void followNewDesign(QWidget* window) {
        if (!window->isVisible() || !isFixed(window) || !wantsFitting(window))
            return;
        QScrollArea* scroller = screenScroller(window);
        if (!scroller) {
            fitToScreen(window);
        } else if (window->minimumSize() != window->property(kFittedSize).toSize()) {
            scroller->widget()->setFixedSize(window->minimumSize());
            setFittedSize(window, scroller, roomOnScreen(window));
        }
    }
};

} // namespace

QMargins windowFrame(const QWidget* window) {
    if (!isFramed(window))
        return {};
    QMargins frame = kCommonFrame;
    if (const QWindow* handle = window->windowHandle()) {
        const QMargins m = handle->frameMargins();
        frame = QMargins(std::max(frame.left(), m.left()), std::max(frame.top(), m.top()),
                         std::max(frame.right(), m.right()), std::max(frame.bottom(), m.bottom()));
    }
    return frame;
}

QSize roomOnScreen(const QWidget* window) {
    const QScreen* screen = screenOf(window);
    if (!screen)
        return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    const QMargins frame = windowFrame(window);
    const QSize free = screen->availableGeometry().size();
    return {free.width() - frame.left() - frame.right(), free.height() - frame.top() - frame.bottom()};
}

QScrollArea* screenScroller(const QWidget* window) {
    return window->findChild<QScrollArea*>(QLatin1String(kScroller), Qt::FindDirectChildrenOnly);
}

void fitToScreen(QWidget* window) {
    if (!window || !wantsFitting(window))
        return;
    const QSize room = roomOnScreen(window);
    if (QScrollArea* scroller = screenScroller(window)) {
        setFittedSize(window, scroller, room);
        return;
    }
    if (fits(window->size(), room))
        return;
    if (window->layout()) {
        // A laid-out window gives up room down to what its layout needs.
        const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
        if (!isFixed(window) && fits(least, room))
            window->resize(window->size().boundedTo(room));
        return;
    }
    wrap(window, room);
}

void fitWindowsToScreen() {
    constexpr auto kFitter = "screenFitter";
    if (qApp->findChild<QObject*>(QLatin1String(kFitter), Qt::FindDirectChildrenOnly))
        return;
    auto* fitter = new ScreenFitter(qApp);
    fitter->setObjectName(QLatin1String(kFitter));
    qApp->installEventFilter(fitter);
    QObject::connect(qApp, &QApplication::focusChanged, fitter, &focusChanged);
}

} // namespace ui
