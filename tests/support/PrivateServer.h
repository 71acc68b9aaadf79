#pragma once
#include "platform/db/Connection.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace testsupport {

/// A PostgreSQL server of the test's own, for what the shared server must keep as
/// it is: the language of its messages, its roles, its encryption. Made with the
/// machine's server programs in a temporary folder (as the user "postgres" when the
/// tests run as root: a server never runs as root), on 127.0.0.1 at a port of its
/// own (its configuration's listen_addresses), encrypting with a certificate of its
/// own for 127.0.0.1; its superuser is "keeper"; its locale C. Ended with the object, or with the
/// test program if that dies first.
/// Throws std::runtime_error when it cannot be made or started.
/// A port that no one listens on now, on 127.0.0.1 (for a server or a pooler of a test's own).
int freeLocalPort();

class PrivateServer {
public:
    /// Its databases made in `encoding` by default (its template1's), as initdb -E makes them.
    explicit PrivateServer(const QString& encoding = QStringLiteral("UTF8"));
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    /// Settings for `user` with `password` (none when empty) to `database`.
    db::Settings settings(const QString& user, const QString& password, const QString& database) const;
    /// A connection of its superuser to the database "postgres", for the test's set-up.
    db::Connection& keeper();
    /// The server's messages to new sessions from now on in `locale` ("C",
    /// "de_DE.UTF-8"); returns once a new session is told them so.
    void speak(const QString& locale);

    /// Its rules of who may come in how (pg_hba.conf) from now on: `lines`, after a
    /// line that lets its superuser in over an encrypted link. Returns once new
    /// sessions follow them.
    void admit(const QStringList& lines);
    /// The starts it refused so far (its log's FATAL lines; while it speaks English).
    int refusedStarts() const;

    QString certificate() const;   ///< its certificate: the authority that vouches for it
    int port() const { return m_port; }
    /// Its superuser's password (for a command the test runs as the server's administrator).
    QString keeperPassword() const;

    /// Stopped and started again on the same port, as a service's restart does: what its
    /// configuration says only at a start (where it listens) holds from now on.
    void restart();

private:
    bool start();

    QTemporaryDir m_dir;
    QString m_keeperPassword;
    int m_port = 0;
    QProcess m_server;
    std::unique_ptr<db::Connection> m_keeper;
};

} // namespace testsupport
