#pragma once
#include <QElapsedTimer>

#include <functional>
#include <memory>
#include <vector>

class QEventLoop;
class QObject;
class QSocketNotifier;

namespace db {

/// What the connection waits for from the database server, or a print waits for
/// from the workstation's print system.
enum class Awaiting {
    Connection,    ///< to take a new connection
    Answer,        ///< to answer what was sent
    /// to answer a new connection's first statements: a connection pooler in front
    /// of the server holds them until one of its server sessions is free
    FirstAnswer,
    PrintSystem,   ///< the print system, to answer about a printer or take a job
};

/// How one slice of a wait in sight ended.
enum class Waited {
    On,      ///< the server may have sent something, or the slice is over: read, and wait on
    Stop,    ///< the user gave this step up: the server is asked to stop it and given a moment
    Leave,   ///< the user leaves (the program ends): the connection is dropped at once
};

/// A wait for the database server that lasts, in sight. Made once a wait has lasted
/// about a second (see setWaitWindows), it runs the program's events while the
/// connection waits, so that the windows repaint, and it lets the user give up.
/// Only its own objects take events meanwhile (owns; the program's application holds
/// the others back until the wait's end). What it shows is its subclass's; the
/// events and the socket are its own.
class WaitWindow {
public:
    WaitWindow();
    virtual ~WaitWindow();
    WaitWindow(const WaitWindow&) = delete;
    WaitWindow& operator=(const WaitWindow&) = delete;

    /// The user gave up and the connection stops: said until the window goes.
    virtual void stopping() {}

    /// Runs the program's events until `socket` is ready to be read (or written,
    /// when `write`), `ms` have passed or the user gives up, which is told once.
    Waited runEvents(int socket, bool write, int ms);

    /// Whether `object` is the wait's own: its window and what that holds, its
    /// timers, its socket. Only they take events while the wait runs them; the
    /// program's other events wait for its end (see setWaitEnded).
    bool owns(const QObject* object) const;

    /// The wait whose window runs the program's events now on this thread, if any.
    static const WaitWindow* inSight();

protected:
    /// The user's answer (a click, a key): ends the slice under way.
    void giveUp(Waited how);
    /// `object` and all it holds are the wait's own (see owns).
    void own(const QObject* object);

private:
    void watch(int socket);

    std::vector<const QObject*> m_owned;

    QEventLoop* m_loop = nullptr;
    const QObject* m_slice = nullptr;   // the slice's timer, while one runs
    Waited m_answer = Waited::On;
    bool m_told = false;
    int m_socket = -1;
    std::unique_ptr<QSocketNotifier> m_readable;
    std::unique_ptr<QSocketNotifier> m_writable;
};

/// Makes the window of a wait that has lasted; `since` runs from the wait's start.
using WaitWindows = std::function<std::unique_ptr<WaitWindow>(Awaiting what, const QElapsedTimer& since)>;

/// Sets how a lasting wait is shown, and returns the way it replaces. With none (as
/// in a program without windows) a wait blocks until the server answers or the
/// connection fails. Only waits on the program's main thread are ever shown.
WaitWindows setWaitWindows(WaitWindows windows);

/// `windows` shows the waits while this lives; then the way before does again.
class WaitWindowsWhile {
public:
    explicit WaitWindowsWhile(WaitWindows windows) : m_before(setWaitWindows(std::move(windows))) {}
    ~WaitWindowsWhile() { setWaitWindows(std::move(m_before)); }
    WaitWindowsWhile(const WaitWindowsWhile&) = delete;
    WaitWindowsWhile& operator=(const WaitWindowsWhile&) = delete;

private:
    WaitWindows m_before;
};

/// Told at the end of every wait whose window ran the program's events: what it
/// held back (a window's timers, keys and clicks) may run now. Returns the one it replaces.
using WaitEnded = std::function<void()>;
WaitEnded setWaitEnded(WaitEnded told);

/// Told at the end of every wait on the main thread, with how long it lasted: while
/// it was unseen (its first second) the program read no input, and the keys and
/// clicks made meanwhile are still in the window system's queue. Returns the one it
/// replaces.
using WaitOver = std::function<void(qint64 ms)>;
WaitOver setWaitOver(WaitOver told);

/// How long a wait lasts unseen before its window shows.
constexpr int kWaitShownAfterMs = 1000;

/// Whether a wait in sight runs the program's events on this thread now: a key or
/// a click then answers the wait, and starts no action of its own.
bool waitInSight();

/// Throws, in words, while a wait in sight runs the program's events: a statement
/// asked for then (by a timer, under the wait's window) never runs inside another.
void refuseWhileWaiting();

/// One wait of a connection on the server, from its start: it blocks for about a
/// second, then waits in sight (see WaitWindow) where the program shows waits.
class ServerWait {
public:
    explicit ServerWait(Awaiting what);
    ~ServerWait();
    ServerWait(const ServerWait&) = delete;
    ServerWait& operator=(const ServerWait&) = delete;

    /// Waits until `socket` is ready to be read (or written, when `write`), or a
    /// short while has passed: the caller reads what came and asks again.
    Waited wait(int socket, bool write);
    /// Says that the connection stops, where the wait is in sight.
    void stopping();
    qint64 elapsedMs() const { return m_since.elapsed(); }

private:
    Awaiting m_what;
    QElapsedTimer m_since;
    std::unique_ptr<WaitWindow> m_window;
    bool m_unseen = false;   // no window shows it (not the main thread, or none is set)
};

} // namespace db
