/*
 * Turns Qt key, modifier and mouse button values into the numbers the windows' handlers work with,
 * and runs those handlers over a key press. offerKey ties the translations together: the key code
 * goes to one callback, the character code to the next, and either can stop the key by zeroing its
 * value. A refusal goes through refuseKey, whose text stays in one static string until
 * takeLastRefusal empties it. Two small event filters do the rest: one repeats a tip once the
 * mouse buttons are up, the other takes a plain Escape that reaches a window.
 */
#include "platform/ui/Keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

#include <utility>

#include "platform/ui/Handlers.h"

namespace ui {

int keyCodeOf(const QKeyEvent* e) {
    const int k = e->key();
    // Qt gives keypad digits the same key values as the top row, so only the modifier tells them
    // apart, and this test must come first: a keypad 5 gives 96 + 5 = 101, a plain 5 gives 53.
    if (e->modifiers() & Qt::KeypadModifier) {
        if (k >= Qt::Key_0 && k <= Qt::Key_9)
            return 96 + (k - Qt::Key_0);
    }
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9))
        return k;   // same codes as the platform's
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return 112 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Clear: return 12;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Asterisk: return 106;
    case Qt::Key_Plus: return (e->modifiers() & Qt::KeypadModifier) ? 107 : 187;
    case Qt::Key_Minus: return (e->modifiers() & Qt::KeypadModifier) ? 109 : 189;
    case Qt::Key_Period: return (e->modifiers() & Qt::KeypadModifier) ? 110 : 190;
    case Qt::Key_Slash: return (e->modifiers() & Qt::KeypadModifier) ? 111 : 191;
    case Qt::Key_NumLock: return 144;
    case Qt::Key_ScrollLock: return 145;
    case Qt::Key_Semicolon: return 186;
    case Qt::Key_Equal: return 187;
    case Qt::Key_Comma: return 188;
    case Qt::Key_QuoteLeft: return 192;
    case Qt::Key_BracketLeft: return 219;
    case Qt::Key_Backslash: return 220;
    case Qt::Key_BracketRight: return 221;
    case Qt::Key_Apostrophe: return 222;
    // With 0, offerKey skips the key code callback but still tries the key's character.
    default: return 0;
    }
}

int characterCodeOf(const QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Escape: return 27;
    // Tab moves the focus; it never reaches a box as a character to type or drop.
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 0;
    default: break;
    }
    // Ctrl+letter types its control character, as on the platform.
    if ((e->modifiers() & Qt::ControlModifier) && e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z)
        return e->key() - Qt::Key_A + 1;
    const QString t = e->text();
    if (t.isEmpty())
        return 0;
    const char16_t c = t.at(0).unicode();
    // Character 127 (DEL) counts as typing nothing, so offerKey makes no keyPress call for it.
    return c == 127 ? 0 : int(c);
}

int shiftStateOf(Qt::KeyboardModifiers m) {
    return ((m & Qt::ShiftModifier) ? 1 : 0) | ((m & Qt::ControlModifier) ? 2 : 0) | ((m & Qt::AltModifier) ? 4 : 0);
}

int mouseButtonCodeOf(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

namespace {

QString& lastRefusal() {
    static QString text;
    return text;
}

void showTip(QWidget* box, const QString& why) { QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())), why, box); }

// A tip shown while a click moves the caret away is taken down at once by the
// caret's arrival and by the button's release: it shows again once the click is over.
class TipAfterClick : public QObject {
public:
    // Owned by the application, not by the box, which may be deleted before the button comes up;
    // hence the QPointer. With no button down there is no release to wait for, and no filter is
    // installed.
    TipAfterClick(QWidget* box, QString why) : QObject(qApp), m_box(box), m_why(std::move(why)) {
        if (QApplication::mouseButtons() == Qt::NoButton) {
            showSoon();
            return;
        }
        qApp->installEventFilter(this);
        QTimer::singleShot(5000, this, [this] { deleteLater(); });   // a release never seen
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // With two buttons held, the first release does not count. An application filter can see
        // one release several times, on its way through window and widget, so it is taken off
        // before the tip is queued.
        if (event->type() == QEvent::MouseButtonRelease && QApplication::mouseButtons() == Qt::NoButton) {
            qApp->removeEventFilter(this);
            showSoon();
        }
        return false;
    }

private:
    void showSoon() {
        // Queued, so that the tip comes after the event now being delivered. The lambda copies the
        // box pointer and the text because this object will be deleted.
        QMetaObject::invokeMethod(
            qApp,
            [box = m_box, why = m_why] {
                if (box && box->isVisible()) showTip(box, why);
            },
            Qt::QueuedConnection);
        deleteLater();
    }

    QPointer<QWidget> m_box;
    QString m_why;
};

} // namespace

void refuseKey(QWidget* box, const QString& why) {
    QApplication::beep();
    // A refusal without a reason is kept as one space, so that takeLastRefusal can tell it from no
    // refusal at all.
    lastRefusal() = why.isEmpty() ? QStringLiteral(" ") : why;
    if (why.isEmpty() || !box) return;
    showTip(box, why);
    // Refused as the caret leaves the box (a click elsewhere): said again once it has left.
    if (!box->hasFocus() || QApplication::mouseButtons() != Qt::NoButton) new TipAfterClick(box, why);
}

QString takeLastRefusal() { return std::exchange(lastRefusal(), QString()); }

namespace {

class EscapeKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The parent is the watched window, as keepOpenOnEscape sets it. Taking the event here
        // keeps it from the window's own key handling, where a QDialog would close.
        if (watched != parent() || event->type() != QEvent::KeyPress) return false;
        auto* e = static_cast<QKeyEvent*>(event);
        if (e->key() != Qt::Key_Escape || e->modifiers() != Qt::NoModifier) return false;
        e->accept();
        return true;
    }
};

} // namespace

void keepOpenOnEscape(QWidget* window) { window->installEventFilter(new EscapeKeeper(window)); }

bool offerKey(QKeyEvent* e, const std::function<void(int& keyCode, int shift)>& keyDown,
              const std::function<void(int& keyAscii)>& keyPress) {
    // The handlers may look something up or save: a refusal is told and the key goes no further.
    bool dropped = true;
    runHandler([&] {
        int code = keyCodeOf(e);
        if (code) {
            keyDown(code, shiftStateOf(e->modifiers()));
            if (code == 0) return;
        }
        // Read from the event, not from `code`: a keyDown that changes the code to another
        // non-zero value alters nothing here. Tab, for one, gives code 9 and then character 0, so
        // keyPress is not called.
        int ascii = characterCodeOf(e);
        if (ascii) {
            keyPress(ascii);
            if (ascii == 0) return;
        }
        // Reached only when neither callback zeroed its value or threw, so a failed handler leaves
        // the key dropped.
        dropped = false;
    });
    if (dropped) e->accept();
    return dropped;
}

} // namespace ui
