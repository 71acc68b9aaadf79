#include "LostServer.h"

#include <QFile>

#include "platform/db/Error.h"

#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace testsupport {

namespace {

QString awayPath(const TestDb& db) { return db.settings().sqlitePath + QStringLiteral(".away"); }

// The port of the server whose connections this process is refused while it is
// away (0: none), and the name of its local socket ("/.s.PGSQL.5432").
std::atomic<int> g_refusedPort{0};

bool toRefusedServer(const sockaddr* address, socklen_t length) {
    const int port = g_refusedPort.load();
    if (port == 0 || !address) return false;
    switch (address->sa_family) {
    case AF_INET:
        return length >= socklen_t(sizeof(sockaddr_in)) &&
               ntohs(reinterpret_cast<const sockaddr_in*>(address)->sin_port) == port;
    case AF_INET6:
        return length >= socklen_t(sizeof(sockaddr_in6)) &&
               ntohs(reinterpret_cast<const sockaddr_in6*>(address)->sin6_port) == port;
    case AF_UNIX: {
        const char* path = reinterpret_cast<const sockaddr_un*>(address)->sun_path;
        const std::string name = "/.s.PGSQL." + std::to_string(port);
        const size_t size = ::strnlen(path, sizeof(sockaddr_un::sun_path));
        return size >= name.size() && std::memcmp(path + size - name.size(), name.data(), name.size()) == 0;
    }
    default:
        return false;
    }
}

} // namespace

} // namespace testsupport

// Every connection the test process opens (the client library's among them) passes
// through this first (the program's own definition comes before the C library's):
// to a server that is away, it is refused as by a server that is not running.
extern "C" int connect(int socket, const sockaddr* address, socklen_t length) {
    static const auto next = reinterpret_cast<int (*)(int, const sockaddr*, socklen_t)>(::dlsym(RTLD_NEXT, "connect"));
    if (testsupport::toRefusedServer(address, length)) {
        errno = ECONNREFUSED;
        return -1;
    }
    return next(socket, address, length);
}

namespace testsupport {

LostServer::LostServer(TestDb& db) : m_db(db) {
    if (!TestDb::onPostgres()) {
        m_away = QFile::rename(db.settings().sqlitePath, awayPath(db));
        return;
    }
    // A connection of its own ends the test's sessions, once no new one is taken:
    // none comes back in between.
    auto keeper = db::Connection::open(db.settings());
    g_refusedPort = db.settings().port;
    m_refusing = m_away = true;
    try {
        // The test's own sessions: the server's own workers (a vacuum) are not ours to end.
        keeper->scalar("select count(pg_terminate_backend(pid, 5000)) from pg_stat_activity "
                       "where datname = current_database() and usename = current_user and pid <> pg_backend_pid()");
    } catch (...) {
        back();
        throw;
    }
}

LostServer::~LostServer() { back(); }

void LostServer::back() {
    if (!m_away) return;
    m_away = false;
    if (m_refusing) {
        m_refusing = false;
        g_refusedPort = 0;
        return;
    }
    QFile::rename(awayPath(m_db), m_db.settings().sqlitePath);
}

QString LostServer::refusal() const {
    return TestDb::onPostgres() ? db::serverUnreachableMessage() : db::fileUnreachableMessage(m_db.settings().sqlitePath);
}

QString LostServer::readRefusal() const {
    return TestDb::onPostgres() ? db::serverUnreachableMessage(db::Lost::Read)
                                : db::fileUnreachableMessage(m_db.settings().sqlitePath, db::Lost::Read);
}

ConnectionsAllInUse::ConnectionsAllInUse(TestDb& db) : m_db(db) {
    // The database is the test's own, named by the test support, never by typed input.
    m_keeper = db::Connection::open(db.settings());
    m_keeper->exec(QStringLiteral("alter database %1 connection limit 0").arg(db.settings().database));
    // The test's own sessions: the server's own workers (a vacuum) are not ours to end.
    m_keeper->scalar("select count(pg_terminate_backend(pid, 5000)) from pg_stat_activity "
                     "where datname = current_database() and usename = current_user and pid <> pg_backend_pid()");
}

ConnectionsAllInUse::~ConnectionsAllInUse() {
    m_keeper->exec(QStringLiteral("alter database %1 connection limit -1").arg(m_db.settings().database));
}

} // namespace testsupport
