#pragma once
#include "platform/db/Connection.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace testsupport {

/// A PostgreSQL server of the test's own that it can crash (a fresh cluster in a folder of its own,
/// on a free port of 127.0.0.1), for the tests that stop it as a crash does and
/// start it again: the shared test server is never touched. It durably commits
/// (fsync and synchronous commit on), as a ward's server does. Started by the
/// constructor; stopped and removed with it. When run as root, the server runs as
/// the system's postgres user, which is the only way PostgreSQL runs.
class CrashableServer {
public:
    CrashableServer();
    ~CrashableServer();
    CrashableServer(const CrashableServer&) = delete;
    CrashableServer& operator=(const CrashableServer&) = delete;

    /// Whether the server runs (false where PostgreSQL's programs are not installed).
    bool running() const { return m_running; }
    /// Why it does not.
    QString failure() const { return m_failure; }
    int port() const { return m_port; }
    /// Its database, as the program's settings name it.
    db::Settings settings() const;

    /// Stops it at once, as a crash or a power cut does (`pg_ctl stop -m immediate`):
    /// nothing is written that was not already in its log.
    void crash();
    /// Starts it again; returns once it takes connections.
    bool start();

private:
    bool run(const QStringList& arguments, QString* output = nullptr);

    QTemporaryDir m_dir;
    QString m_bin;
    int m_port = 0;
    bool m_asPostgres = false;
    bool m_running = false;
    QString m_failure;
};

} // namespace testsupport
