#include "UpgradeLockWatch.h"

#include <QStringList>

#include <algorithm>

namespace hospitaldb {

namespace {

// The sessions that the upgrade's session waits for, as the server knows them:
// what they are and where from, never what they run.
constexpr auto kBlockers =
    "select a.pid, a.application_name, host(a.client_addr) as address, a.client_port from pg_stat_activity a "
    "where a.pid = any(pg_blocking_pids(?)) order by a.pid";

// A name another program gave itself goes to a terminal: nothing in it may steer that.
QString printable(const QString& text) {
    QString out = text;
    std::replace_if(out.begin(), out.end(), [](QChar ch) { return !ch.isPrint(); }, QLatin1Char('?'));
    return out;
}

} // namespace

UpgradeLockWatch::UpgradeLockWatch(db::Connection& c, std::chrono::milliseconds every,
                                   std::function<void(const QString&)> say)
    : m_settings(c.settings()),
      m_beat(std::max<std::chrono::milliseconds>(every, std::chrono::seconds(1))),
      m_say(std::move(say)),
      m_what(QStringLiteral("the schema's lock")) {
    if (m_settings.engine == db::Engine::PostgreSQL) m_waiter = c.scalar("select pg_backend_pid()").toLongLong();
    m_thread = std::thread([this] { run(); });
}

void UpgradeLockWatch::awaiting(const QString& what) {
    std::lock_guard lock(m_mutex);
    m_what = what;
}

UpgradeLockWatch::~UpgradeLockWatch() {
    {
        std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_stop.notify_all();
    m_thread.join();
}

void UpgradeLockWatch::run() {
    std::unique_lock lock(m_mutex);
    while (!m_stop.wait_for(lock, m_beat, [this] { return m_done; })) {
        lock.unlock();
        QString text;
        try {
            text = whoHolds();
        } catch (const db::Error&) {
            m_look.reset();   // (the upgrade's own connection tells what became of the server)
        }
        lock.lock();
        // A wait told and now over is said to be over (empty), once.
        if (!m_done && (!text.isEmpty() || m_blocked)) m_say(text);
        m_blocked = !text.isEmpty();
    }
    lock.unlock();
    m_look.reset();   // closed on the thread that opened it
}

QString UpgradeLockWatch::whoHolds() {
    if (m_settings.engine == db::Engine::SQLite)
        return QStringLiteral("Waiting for the database's write lock, held by another connection (SQLite cannot say "
                              "which)");
    QString what;
    {
        std::lock_guard lock(m_mutex);
        what = m_what;
    }
    if (!m_look) m_look = db::Connection::open(m_settings);
    QStringList holders;
    for (auto rs = m_look->query(QLatin1String(kBlockers), {m_waiter}); !rs.Eof(); rs.MoveNext()) {
        const QString name = rs.text("application_name");
        // No address: a local socket (port -1), or a session of another role whose
        // address the server shows only to its own role and to its administrators.
        const QString address = rs.text("address");
        const QString from = !address.isEmpty()                ? QStringLiteral("from %1").arg(address)
                             : rs.text("client_port") == "-1" ? QStringLiteral("from the server's own machine")
                                                              : QStringLiteral("from an address not shown to this user");
        holders << QStringLiteral("the server's session %1 (%2 %3)")
                       .arg(rs.text("pid"),
                            name.isEmpty() ? QStringLiteral("no program name") : '"' + printable(name) + '"', from);
    }
    // None: the upgrade is not waiting on a lock (any more).
    if (holders.isEmpty()) return {};
    return QStringLiteral("Waiting for %1, held by %2").arg(what, holders.join(QStringLiteral(" and ")));
}

} // namespace hospitaldb
