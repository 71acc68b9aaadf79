#pragma once
#include <QApplication>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>
#include <stdexcept>
#include <string>

#include "platform/ui/MsgBox.h"

class QAbstractButton;
class QLineEdit;

// Drives windows the way a user does, finding controls by their names.
namespace testsupport {

/// A control the test needs is missing, ambiguous or of another kind. Thrown so
/// the test stops at once with the message.
class DriverError : public std::runtime_error {
public:
    explicit DriverError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

namespace detail {
QString describe(const QObject* o);
template <class T>
QString kindName() {
    if constexpr (requires { T::staticMetaObject; })
        return QString::fromLatin1(T::staticMetaObject.className());
    else
        return QStringLiteral("the requested type");
}
} // namespace detail

/// The one control named objectName under root, of type T.
template <class T = QWidget>
T* find(const QObject* root, const QString& objectName) {
    if (!root)
        throw DriverError(QStringLiteral("find(\"%1\"): no window to look in").arg(objectName));
    const QList<QObject*> all = root->findChildren<QObject*>(objectName);
    if (all.isEmpty())
        throw DriverError(QStringLiteral("no control named \"%1\" in %2").arg(objectName, detail::describe(root)));
    if (all.size() > 1)
        throw DriverError(QStringLiteral("%1 controls named \"%2\" in %3")
                              .arg(all.size()).arg(objectName, detail::describe(root)));
    T* t = dynamic_cast<T*>(all.first());
    if (!t)
        throw DriverError(QStringLiteral("\"%1\" in %2 is a %3, not a %4")
                              .arg(objectName, detail::describe(root),
                                   QString::fromLatin1(all.first()->metaObject()->className()), detail::kindName<T>()));
    return t;
}

/// The one visible top-level window named objectName (windows shown without a parent).
template <class T = QWidget>
T* findWindow(const QString& objectName) {
    QList<QWidget*> hits;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == objectName && w->isVisible())
            hits.append(w);
    if (hits.size() != 1)
        throw DriverError(QStringLiteral("%1 open windows named \"%2\"").arg(hits.size()).arg(objectName));
    T* t = dynamic_cast<T*>(hits.first());
    if (!t)
        throw DriverError(QStringLiteral("window \"%1\" is a %2, not a %3")
                              .arg(objectName, QString::fromLatin1(hits.first()->metaObject()->className()),
                                   detail::kindName<T>()));
    return t;
}

/// Focuses the widget and types the text key by key (its key handlers run).
void typeText(QWidget* w, const QString& text);
/// Types the text key by key where the focus is, as a display delivers it: a
/// capital letter comes after a press of Shift and carries Shift, so a box that
/// reacts to the Shift key itself is caught.
void typeAsDisplayed(const QString& text);
/// Sends the text as key presses of one UTF-16 unit each, non-ASCII too: a
/// character beyond the Basic Multilingual Plane arrives in two halves.
void typeHalves(QWidget* w, const QString& text);
/// Text dragged from another program and dropped in the middle of the box, as
/// the display delivers the drag: entering the box, moving over it, the drop.
void dropText(QWidget* w, const QString& text);
/// Text an input method commits into the box (a letter composed with a dead key,
/// a word chosen from its list): no key event carries it.
void commitText(QWidget* w, const QString& text);
/// Selects all of the box's text and types over it; an empty text deletes it.
void typeInto(QLineEdit* box, const QString& text);
/// A left click in the middle of the button; a disabled button ignores it, as it would a user's.
void click(QAbstractButton* button);
void pressKey(QWidget* w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
/// Keys typed ahead, as a fast typist's keys wait in the display's queue: all are
/// queued at once and each goes, in turn, to the widget holding the focus when its
/// turn comes, so a window that opens meanwhile takes the keys after it. "\r" is
/// Enter. They are delivered as the event loop runs next.
void typeAhead(const QString& keys);
/// The line a date or time box shows its text in: the box itself, or a picker's own line.
QLineEdit* lineOfBox(QWidget* box);
/// The parts of what a date or time box shows ("12/13/2026": month, day, year;
/// "07:45 AM": hour, minutes, half of the day), as [first, end) positions: runs of
/// digits, letters or its mask's blanks.
std::vector<std::pair<int, int>> partsOfBox(QWidget* box);
/// The point of the box's line where a click puts the caret at `pos`.
QPoint pointOfCaret(QLineEdit* line, int pos);
/// A left click inside the part `part` (0 the first) of what a date or time box shows.
void clickInPart(QWidget* box, int part);
/// A left click on a link label, and the handler it queues run before returning
/// (a link's road runs after the click's event, never inside its window's filter).
void clickLink(QWidget* link);

/// Brings `window` forward as a click on it does, its keys its own, and says whether it
/// is the active window then. The window system is asked and its activation awaited: on
/// a real display for up to `displayMs` (the window manager gives it when it will); the
/// off-screen platform, which has no window manager, gives it in the next pass of events
/// or not at all, so nothing more is waited for there. Where it did not come, the window
/// is made the active one by hand.
bool bringForward(QWidget* window, int displayMs = 500);

/// Runs fn on the next modal window (a dialog shown with exec(), a message box)
/// once it is up and takes input. Call it before the action that opens the
/// dialog. The test fails when no new modal window appears within timeoutMs, or
/// when the dialog is still open timeoutMs after fn (it is then closed so the test
/// does not hang).
void whenModal(std::function<void(QWidget*)> fn, int timeoutMs = 5000);

/// Ends the whenModal calls still waiting for their window, as a test ends, and
/// says how many there were: a wait left over must never answer a window of the
/// next test (the test's main fails the test that left it).
int stopWaitingForModals();

/// Whether a whenModal call is answering this window: it is running its function on
/// it, or waiting to see it closed. The modal watchdog leaves such a window alone.
bool isBeingAnswered(const QWidget* modal);

/// The title, kind and text by which a failure names a window.
QString describeWindow(const QWidget* w);

/// The window a whenModal handler was given, as the class the handler expects. A
/// modal window of another class (opened by another road, or left from another
/// test) stops the handler with the window's name; it never reaches it as the
/// wrong class.
template <class T>
T* modalAs(QWidget* window) {
    T* t = qobject_cast<T*>(window);
    if (!t)
        throw DriverError(QStringLiteral("the modal window %1 is not a %2")
                              .arg(window ? describeWindow(window) : QStringLiteral("(none)"), detail::kindName<T>()));
    return t;
}

/// The prompts of the message boxes a script answered, in order.
QStringList prompts(const ui::MsgBoxScript& script);

} // namespace testsupport
