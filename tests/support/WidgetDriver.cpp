/*
 * Plays the user's part in a GUI test by synthesizing key, drop, input-method and mouse events and
 * by activating windows. A modal dialog blocks its caller in an event loop of its own, so
 * whenModal leaves a polling timer behind that finds the dialog from inside that loop, runs the
 * test's function on it and checks later that it closed. A shared list of windows being answered
 * feeds isBeingAnswered, and the timers' common object name lets stopWaitingForModals find those
 * still pending.
 */
#include "WidgetDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWindow>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "WindowToAnswer.h"
#include "platform/ui/WaitGate.h"

namespace testsupport {

namespace detail {

QString describe(const QObject* o) {
    const QString name = o->objectName().isEmpty() ? QStringLiteral("(unnamed)") : o->objectName();
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(o->metaObject()->className()), name);
}

} // namespace detail

void typeText(QWidget* w, const QString& text) {
    w->setFocus();
    QTest::keyClicks(w, text);
}

void typeAsDisplayed(const QString& text) {
    for (const QChar c : text) {
        // The focus is read again for every character because a key may move it; typing ends
        // quietly once no widget has it.
        QWidget* focus = QApplication::focusWidget();
        if (!focus) return;
        const char key = c.toLatin1();
        if (c.isUpper()) QTest::keyClick(focus, key, Qt::ShiftModifier);
        else QTest::keyClick(focus, key);
    }
}

void typeHalves(QWidget* w, const QString& text) {
    w->setFocus();
    // Only presses are sent, without releases, and the key code is unknown, so the event's text
    // alone says what was typed.
    for (const QChar unit : text) QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(unit), Qt::NoModifier);
}

void dropText(QWidget* w, const QString& text) {
    // The data can live on the stack because sendEvent returns only after the event is handled.
    // The drop is sent whether or not the box accepted the drag.
    QMimeData data;
    data.setText(text);
    const QPoint at = w->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &drop);
}

void commitText(QWidget* w, const QString& text) {
    w->setFocus();
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(w, &commit);
}

void typeInto(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    // Typing an empty string sends no key at all and would leave the selected text in place, so
    // Delete removes it.
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Delete);
    else
        QTest::keyClicks(box, text);
}

// A check box or option button takes a click only on its box and caption, which may
// be narrower than the control: click there, as a user would.
void click(QAbstractButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    // The style works out the click rectangle from the caption's width, and initFrom does not copy
    // the caption.
    option.text = button->text();
    QPoint at = button->rect().center();
    if (qobject_cast<QRadioButton*>(button))
        at = button->style()->subElementRect(QStyle::SE_RadioButtonClickRect, &option, button).center();
    else if (qobject_cast<QCheckBox*>(button))
        at = button->style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, button).center();
    QTest::mouseClick(button, Qt::LeftButton, {}, at);
}

void pressKey(QWidget* w, Qt::Key key, Qt::KeyboardModifiers modifiers) { QTest::keyClick(w, key, modifiers); }

namespace {
// One key waiting in the queue; delivered, it goes where the focus is then.
class KeyTypedAhead : public QObject {
public:
    explicit KeyTypedAhead(QChar key) : m_key(key) {}
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User) return QObject::event(e);
        // Scheduled first so that every return below is covered. Deletion waits until control is
        // back in the current event loop, so m_key stays valid even if the key opens a dialog with
        // a loop of its own.
        deleteLater();
        QWidget* to = QApplication::focusWidget();
        // Without a focus widget the key goes to the modal window, else to the active one; with
        // neither it is dropped.
        if (!to) to = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
        if (!to) return true;
        if (m_key == QLatin1Char('\r')) QTest::keyClick(to, Qt::Key_Return);
        else QTest::keyClick(to, m_key.toLatin1());
        return true;
    }

private:
    QChar m_key;
};
} // namespace

void typeAhead(const QString& keys) {
    // One receiver and event per key keeps the rest in the queue when a key opens a dialog, whose
    // own loop then delivers them in order. The queue owns the events, and the receivers delete
    // themselves.
    for (const QChar key : keys) QCoreApplication::postEvent(new KeyTypedAhead(key), new QEvent(QEvent::User));
}

QLineEdit* lineOfBox(QWidget* box) {
    if (auto* line = qobject_cast<QLineEdit*>(box)) return line;
    return box ? box->findChild<QLineEdit*>() : nullptr;
}

std::vector<std::pair<int, int>> partsOfBox(QWidget* box) {
    std::vector<std::pair<int, int>> parts;
    QLineEdit* line = lineOfBox(box);
    if (!line) return parts;
    // The displayed text keeps the mask's blanks, which text() leaves out, so the indexes match
    // caret positions.
    const QString text = line->displayText();
    const QString mask = line->inputMask();
    // A mask may name its blank after a semicolon; a space is the default. With blank '_', an
    // empty "__/__/____" still has the parts {0,2}, {3,5} and {6,10}.
    const QChar blank = mask.contains(u';') ? mask.at(mask.indexOf(u';') + 1) : QChar(u' ');
    // Blanks count only when there is a mask. Without one a space separates, so "07:45 AM" gives
    // {0,2}, {3,5} and {6,8}.
    auto inPart = [&](int i) { return text[i].isLetterOrNumber() || (!mask.isEmpty() && text[i] == blank); };
    for (int i = 0; i < text.size();) {
        if (!inPart(i)) {
            ++i;
            continue;
        }
        int j = i;
        while (j < text.size() && inPart(j)) ++j;
        parts.push_back({i, j});
        i = j;
    }
    return parts;
}

QPoint pointOfCaret(QLineEdit* line, int pos) {
    // Tries pixels from the left until the line itself reports a caret at or past pos, so font,
    // margins and scrolling need no arithmetic here. If none does, the point is near the right
    // edge.
    for (int x = 0; x < line->width(); ++x)
        if (line->cursorPositionAt(QPoint(x, line->height() / 2)) >= pos) return QPoint(x + 1, line->height() / 2);
    return QPoint(line->width() - 2, line->height() / 2);
}

void clickInPart(QWidget* box, int part) {
    const auto parts = partsOfBox(box);
    // Parts count from 0 but the message counts from 1: part 3 of a three-part box reads "not a
    // part 4". A box without a line has no parts and stops here too, so the line below is not
    // null.
    if (part < 0 || part >= int(parts.size()))
        throw DriverError(QStringLiteral("%1 shows %2 parts, not a part %3").arg(detail::describe(box)).arg(parts.size()).arg(part + 1));
    QLineEdit* line = lineOfBox(box);
    // Aims one character into the part, away from the separator before it: for {3,5} the caret
    // goes to 4.
    QTest::mouseClick(line, Qt::LeftButton, {}, pointOfCaret(line, parts[size_t(part)].first + 1));
}

void clickLink(QWidget* link) {
    QTest::mouseClick(link, Qt::LeftButton);
    // Runs only calls queued on the application object; those queued on other objects wait for the
    // event loop.
    QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
}

namespace {

// X through a compositor (XWayland on a Wayland desktop): the keyboard is where the compositor
// gives it, which a program's own activation does not move (the X server's focus and Qt's active
// window follow the request all the same); a click on the window made at the display's mouse does.
bool keyboardIsTheCompositors() {
    return QGuiApplication::platformName() == QLatin1String("xcb") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// The display's mouse clicks `window` forward (xdotool windowactivate, which
// scripts/on-wayland-desktop makes a click on the window's title bar): true when it did.
bool clickForwardAtTheDisplay(QWidget* window) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QString::number(window->winId())});
    // A program that is missing, crashes, exits non-zero or takes over ten seconds gives false.
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

bool bringForward(QWidget* window, int displayMs) {
    // Waiting runs events that may destroy the window. The pointer then turns null, which ends the
    // wait and makes the result false.
    const QPointer<QWidget> w = window;
    if (keyboardIsTheCompositors() && w->isVisible()) clickForwardAtTheDisplay(w);
    if (QWindow* handle = w->windowHandle()) handle->requestActivate();
    const bool offscreen = QGuiApplication::platformName() == QLatin1String("offscreen");
    if (QTest::qWaitFor([w] { return !w || QApplication::activeWindow() == w; }, offscreen ? 0 : displayMs)) return w;
    QApplication::setActiveWindow(w);
    return QApplication::activeWindow() == w;
}

namespace {

void closeModal(QWidget* w) {
    if (auto* d = qobject_cast<QDialog*>(w))
        d->reject();
    else
        w->close();
}

// The modal windows a whenModal call is answering (see isBeingAnswered).
QList<QPointer<QWidget>>& answered() {
    static QList<QPointer<QWidget>> windows;
    return windows;
}

void stopAnswering(const QWidget* w) {
    // Also drops entries whose window is gone; given null, it removes just those.
    answered().removeIf([w](const QPointer<QWidget>& p) { return !p || p == w; });
}

} // namespace

bool isBeingAnswered(const QWidget* modal) {
    return std::any_of(answered().cbegin(), answered().cend(), [modal](const QPointer<QWidget>& p) { return p == modal; });
}

QString describeWindow(const QWidget* w) {
    QString out = QStringLiteral("\"%1\" (%2)").arg(w->windowTitle(), detail::describe(w));
    if (auto* box = qobject_cast<const QMessageBox*>(w))
        out += QStringLiteral(" saying \"%1\"").arg(box->text());
    return out;
}

namespace {
const QString kWaitingForModal = QStringLiteral("testsupport-whenModal");
} // namespace

QWidget* windowToAnswer() {
    // A visible wait window comes before whatever Qt calls the active modal widget.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("WaitForServer") && w->isVisible()) return w;
    return QApplication::activeModalWidget();
}

void whenModal(std::function<void(QWidget*)> fn, int timeoutMs) {
    // A window already up at the call is not the one awaited, so a handler can call whenModal for
    // a dialog opened on top of its own.
    const QPointer<QWidget> before = windowToAnswer();
    auto* poll = new QTimer(qApp);
    poll->setObjectName(kWaitingForModal);
    // The test's hand: it answers the wait window too, while a wait holds the windows' timers.
    ui::runDuringWaits(poll);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, clock, before, fn = std::move(fn), timeoutMs] {
        QWidget* modal = windowToAnswer();
        // A window that takes no input yet (a report viewer reading its report) is
        // driven once it does.
        if (modal && modal != before && modal->isVisible() && modal->isEnabled()) {
            // Stopped before fn runs: fn may spin an event loop, where another tick would run it
            // again on the same window.
            poll->stop();
            poll->deleteLater();
            // fn may close and destroy the window, so later steps go through this guard.
            const QPointer<QWidget> guard = modal;
            answered().append(guard);
            try {
                fn(modal);
            } catch (const std::exception& e) {
                // Exceptions must not cross the dialog's event loop: report, close, go on.
                ADD_FAILURE() << "while driving the modal window: " << e.what();
                stopAnswering(guard);
                if (guard && guard->isVisible())
                    closeModal(guard);
                return;
            }
            if (guard && guard->isVisible()) {
                // The window gets a second period of timeoutMs to close, counted from fn's return.
                // As the timer's context it cancels the check if destroyed first.
                QTimer::singleShot(timeoutMs, guard, [guard] {
                    stopAnswering(guard);
                    // A window hidden by now, or no longer the one to answer because another is
                    // above it, is not reported.
                    if (guard && guard->isVisible() && windowToAnswer() == guard) {
                        ADD_FAILURE() << "the modal window " << describeWindow(guard).toStdString()
                                      << " is still open";
                        closeModal(guard);
                    }
                });
            } else {
                stopAnswering(guard);
            }
            return;
        }
        // Reached only when this tick found no window ready; one that stayed disabled throughout
        // counts as not having appeared.
        if (clock->elapsed() > timeoutMs) {
            poll->stop();
            poll->deleteLater();
            ADD_FAILURE() << "no modal window appeared within " << timeoutMs << " ms";
        }
    });
    poll->start();
}

int stopWaitingForModals() {
    int waiting = 0;
    for (QTimer* poll : qApp->findChildren<QTimer*>(kWaitingForModal, Qt::FindDirectChildrenOnly)) {
        // A timer already stopped but not yet deleted is still found here, and it must not count
        // as waiting.
        waiting += poll->isActive() ? 1 : 0;
        poll->stop();
        poll->deleteLater();
    }
    return waiting;
}

QStringList prompts(const ui::MsgBoxScript& script) {
    QStringList out;
    for (const auto& s : script.shown())
        out.append(s.prompt);
    return out;
}

} // namespace testsupport
