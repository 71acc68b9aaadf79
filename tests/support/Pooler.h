#pragma once
#include "platform/db/Connection.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

/// A connection pooler (PgBouncer) of the test's own in front of the test's server,
/// for one database of it, on 127.0.0.1 at a port of its own, its configuration in
/// a temporary folder; it takes the server's user without a password and signs in
/// to the server as that user. It passes no startup parameter but the ones it
/// knows, as it comes. Ended with the object.
/// Throws std::runtime_error when it cannot be started (pgbouncer not installed).
class Pooler {
public:
    struct Options {
        QString mode = QStringLiteral("session");   ///< its pool_mode: session, transaction or statement
        int poolSize = 20;                          ///< server sessions per database and user
        QStringList more;                           ///< more lines of its [pgbouncer] section
    };
    explicit Pooler(const db::Settings& server, const Options& options);
    explicit Pooler(const db::Settings& server) : Pooler(server, Options()) {}
    ~Pooler();
    Pooler(const Pooler&) = delete;
    Pooler& operator=(const Pooler&) = delete;

    int port() const { return m_port; }
    /// `settings` (the server's) with the pooler in their place.
    db::Settings route(db::Settings settings) const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};

} // namespace testsupport
