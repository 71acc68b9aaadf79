#pragma once
#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/db/Connection.h"

namespace hospitaldb {

/// While an upgrade waits for the schema's lock, which another connection holds
/// (the wait is the connection's own, exactly as without a watch: it ends when
/// the lock comes or the statement gives up), a thread of its own says so every
/// `every` (at least a second), naming who holds it: on PostgreSQL the server's
/// sessions that block the upgrade's (their process id, program name and client
/// address, never what they run); on SQLite only that another connection holds
/// the database's write lock, since SQLite cannot say which.
class UpgradeLockWatch {
public:
    /// Watches `c`, which is about to wait; on PostgreSQL reads its session's id first.
    UpgradeLockWatch(db::Connection& c, std::chrono::milliseconds every, std::function<void(const QString&)> say);
    /// Stops watching (the lock is held, or the wait gave up).
    ~UpgradeLockWatch();

    /// From now on the lock awaited, if any, is `what` ("a lock on a table the
    /// upgrade changes"): once the schema's lock is held, a step may still wait on
    /// another's lock on a table. Said empty when a wait is over.
    void awaiting(const QString& what);
    UpgradeLockWatch(const UpgradeLockWatch&) = delete;
    UpgradeLockWatch& operator=(const UpgradeLockWatch&) = delete;

private:
    void run();
    QString whoHolds();

    const db::Settings m_settings;
    const std::chrono::milliseconds m_beat;
    const std::function<void(const QString&)> m_say;
    QString m_what;                         ///< the lock awaited (under m_mutex)
    bool m_blocked = false;                 ///< a wait was told and has not ended yet
    qint64 m_waiter = 0;                    ///< PostgreSQL: the upgrade's session
    std::unique_ptr<db::Connection> m_look; ///< PostgreSQL: the watch's own session, on its thread
    std::mutex m_mutex;
    std::condition_variable m_stop;
    bool m_done = false;
    std::thread m_thread;   // (last: it starts once the rest is ready)
};

} // namespace hospitaldb
