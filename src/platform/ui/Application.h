#pragma once
#include <QApplication>
#include <QString>

#include <functional>

namespace ui {

/// The program's application. Every handler catches its own failures (runHandler,
/// guarded); should one still let an exception out, it stops where Qt delivers the
/// event, before any of Qt's own code: its words are shown in a message box once the
/// event is done, and the program and its windows go on. Qt itself would end the
/// program, or leave a modal window's loop broken under it.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    ~Application() override;

    bool notify(QObject* receiver, QEvent* event) override;

    /// Told the words of every exception that reached the event loop, before its
    /// message box shows (the tests fail the test under way). Empty: nobody is told.
    /// Returns the witness it replaces.
    using UncaughtWitness = std::function<void(const QString& words)>;
    static UncaughtWitness setUncaughtWitness(UncaughtWitness witness);
    /// Exceptions that reached the event loop so far.
    static int uncaught();
};

} // namespace ui
