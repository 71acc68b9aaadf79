/*
 * Runs a PgBouncer process on a loopback port, its files in a temporary folder, for as long as the
 * object lives. The constructor writes a user list and an ini file, starts the program and returns
 * only once a TCP connect to the port succeeds; otherwise it throws. After that route() turns the
 * server's settings into ones that lead through the pooler.
 */
#include "Pooler.h"

#include "PrivateServer.h"

#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

namespace {

// The connect succeeds as soon as something listens on the port; no login is tried, so true says
// nothing about the server behind it.
bool takesConnections(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(quint16(port));
    const bool taken = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return taken;
}

} // namespace

Pooler::Pooler(const db::Settings& server, const Options& options) {
    const QString program =
        QStandardPaths::findExecutable(QStringLiteral("pgbouncer"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    if (program.isEmpty()) throw std::runtime_error("no connection pooler (pgbouncer) on this machine");
    if (!m_dir.isValid()) throw std::runtime_error("no folder for the pooler's configuration");
    m_port = freeLocalPort();
    QFile users(m_dir.filePath(QStringLiteral("users.txt")));
    QFile ini(m_dir.filePath(QStringLiteral("pooler.ini")));
    if (!users.open(QIODevice::WriteOnly) || !ini.open(QIODevice::WriteOnly))
        throw std::runtime_error("the pooler's configuration cannot be written");
    users.write(QStringLiteral("\"%1\" \"\"\n").arg(server.user).toUtf8());
    users.close();
    // Each arg() call fills the lowest markers left, so the calls must keep the order of the
    // numbers: database and host take %1 and %2, the port %3, and so on to the pool size at %9.
    ini.write(QStringLiteral("[databases]\n%1 = host=%2 port=%3 dbname=%1 user=%4 password='%5'\n"
                             "[pgbouncer]\nlisten_addr = 127.0.0.1\nlisten_port = %6\nunix_socket_dir =\n"
                             "auth_type = trust\nauth_file = %7\npool_mode = %8\ndefault_pool_size = %9\n")
                  .arg(server.database, server.host)
                  .arg(server.port)
                  .arg(server.user, server.password)
                  .arg(m_port)
                  .arg(users.fileName(), options.mode)
                  .arg(options.poolSize)
                  .toUtf8());
    // The text above ends inside [pgbouncer], so lines added here belong to that section.
    for (const QString& line : options.more) ini.write(line.toUtf8() + '\n');
    ini.close();
    // It will not run as root: as nobody then, who must read its files.
    QStringList arguments{QStringLiteral("-q"), ini.fileName()};
    if (::geteuid() == 0) {
        arguments = QStringList{QStringLiteral("-u"), QStringLiteral("nobody")} + arguments;
        // Others need the execute right on the folder to open files in it by name.
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                                QFile::ExeOther);
        for (const QString& file : {ini.fileName(), users.fileName()})
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    }
    m_process.start(program, arguments);
    if (!m_process.waitForStarted()) throw std::runtime_error("the connection pooler did not start");
    // Ready once it takes a connection.
    for (int i = 0; i < 200 && m_process.state() == QProcess::Running; ++i) {
        if (takesConnections(m_port)) return;
        // 200 tries, 25 ms apart, wait about five seconds.
        QThread::msleep(25);
    }
    throw std::runtime_error("the connection pooler takes no connection");
}

Pooler::~Pooler() {
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.terminate();
    // The second wait lets a killed process go before the folder is removed.
    if (!m_process.waitForFinished(5000)) m_process.kill();
    m_process.waitForFinished();
}

// The user, password and database stay as given, and the database must be the constructor's, the
// one the ini names.
db::Settings Pooler::route(db::Settings settings) const {
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = m_port;
    return settings;
}

} // namespace testsupport
