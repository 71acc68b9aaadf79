#include "platform/ui/Application.h"

#include <QThread>
#include <QtDebug>

#include <exception>
#include <utility>

#include "platform/db/Error.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/WaitGate.h"
#include "platform/ui/WindowSystem.h"

namespace ui {

namespace {
Application::UncaughtWitness& witnessRef() {
    static Application::UncaughtWitness witness;
    return witness;
}
int uncaughtCount = 0;

// The window system is chosen before Qt reads it.
int& chosenWindowSystem(int& argc) {
    chooseWindowSystem();
    return argc;
}

// What the nurse reads of an exception nobody caught: a database's words as they are,
// which never hold a statement or a code.
QString wordsOf(const std::exception_ptr& e) {
    try {
        std::rethrow_exception(e);
    } catch (const db::Error& error) {
        return error.message();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
    }
    return QStringLiteral("The action stopped on an error of the program; the window stays as it was.");
}
} // namespace

Application::Application(int& argc, char** argv) : QApplication(chosenWindowSystem(argc), argv) {
    detail::eventsScoped(true);
    detail::installWaitGate();
}

Application::~Application() { detail::eventsScoped(false); }

bool Application::notify(QObject* receiver, QEvent* event) {
    if (QThread::currentThread() != thread()) return QApplication::notify(receiver, event);
    // Inside a wait for the server only the wait's own objects take events.
    if (heldByWait(receiver, event)) return true;
    readTypedAheadBefore(receiver, event);
    try {
        const detail::EventScope delivering;
        return QApplication::notify(receiver, event);
    } catch (...) {
        const QString words = wordsOf(std::current_exception());
        ++uncaughtCount;
        qWarning("An exception reached the event loop (event %d): %s", int(event->type()), qPrintable(words));
        if (witnessRef()) witnessRef()(words);
        // Shown once the delivery is over: a modal box inside a paint or a focus
        // change under way is no place for one.
        runAfterWaits(this, [words] { MsgBox(words, IconCritical); });
        return false;
    }
}

Application::UncaughtWitness Application::setUncaughtWitness(UncaughtWitness witness) {
    return std::exchange(witnessRef(), std::move(witness));
}

int Application::uncaught() { return uncaughtCount; }

} // namespace ui
