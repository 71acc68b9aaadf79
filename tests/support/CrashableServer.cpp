/*
 * Builds a throwaway PostgreSQL cluster and drives it through the server's own command-line
 * programs. The constructor finds those programs, picks a port, creates the cluster with initdb
 * and starts it; a step that fails leaves m_running false and its reason in m_failure. Commands to
 * the cluster go through run(), which chooses the user they run as. crash() and start() work on
 * the same data folder and port, so what settings() returns still fits after a restart.
 */
#include "CrashableServer.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

namespace {

// The folder of PostgreSQL's server programs: the newest installed version's.
QString crashableServerPrograms() {
    QDir versions(QStringLiteral("/usr/lib/postgresql"));
    QStringList found = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Compared as numbers, newest first: 16, 10, 9, where a comparison as text would put 9 ahead
    // of 16. A folder whose name is no number counts as 0 and comes last.
    std::sort(found.begin(), found.end(), [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& v : found) {
        const QString bin = versions.filePath(v + QStringLiteral("/bin"));
        if (QFileInfo(bin + QStringLiteral("/pg_ctl")).isExecutable()) return bin;
    }
    return {};
}

// A port of 127.0.0.1 that nothing listens on: the system's choice for a socket bound to none.
int crashablePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    int port = 0;
    // The port in the zeroed address is 0, which asks the system to choose one; getsockname then
    // reads back which it chose. If either call fails, the result stays 0.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

} // namespace

CrashableServer::CrashableServer() {
    m_bin = crashableServerPrograms();
    if (m_bin.isEmpty() || !m_dir.isValid()) {
        m_failure = QStringLiteral("PostgreSQL's server programs are not installed");
        return;
    }
    // Set before the first run(), which reads it to decide whether to go through runuser.
    m_asPostgres = ::geteuid() == 0;
    if (m_asPostgres) {
        // The server's own user owns its folder.
        QProcess::execute(QStringLiteral("chown"), {QStringLiteral("postgres"), m_dir.path()});
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    m_port = crashablePort();
    QString output;
    if (!run({m_bin + QStringLiteral("/initdb"), QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")),
              QStringLiteral("-U"), QStringLiteral("hemo"), QStringLiteral("--auth=trust"), QStringLiteral("-E"),
              QStringLiteral("UTF8"), QStringLiteral("--no-instructions")},
             &output)) {
        m_failure = QStringLiteral("initdb failed: ") + output;
        return;
    }
    m_running = start();
}

CrashableServer::~CrashableServer() {
    // The server is stopped here, while its folder still exists: m_dir removes the folder only
    // after this body ends.
    if (m_running) crash();
}

db::Settings CrashableServer::settings() const {
    db::Settings s;
    s.engine = db::Engine::PostgreSQL;
    s.host = QStringLiteral("127.0.0.1");
    s.port = m_port;
    s.database = QStringLiteral("postgres");
    s.user = QStringLiteral("hemo");
    s.timeoutSeconds = 30;
    return s;
}

bool CrashableServer::run(const QStringList& arguments, QString* output) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (m_asPostgres) {
        // runuser takes the command and its words as they are: no shell reads them.
        p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--")} + arguments);
    } else {
        p.start(arguments.first(), arguments.mid(1));
    }
    // False after a minute without an end, and also when the program could not be started. What it
    // wrote by then is still handed back, for the failure message.
    const bool ended = p.waitForFinished(60000);
    if (output) *output = QString::fromLocal8Bit(p.readAll());
    return ended && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void CrashableServer::crash() {
    run({m_bin + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")),
         QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")});
    m_running = false;
}

bool CrashableServer::start() {
    QString output;
    // The words after -o are a single argument that pg_ctl hands on to the server. The server's
    // log goes to a file, so output holds what pg_ctl itself says.
    m_running = run({m_bin + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")),
                     QStringLiteral("-l"), m_dir.filePath(QStringLiteral("server.log")), QStringLiteral("-w"),
                     QStringLiteral("-o"),
                     QStringLiteral("-p %1 -c listen_addresses=127.0.0.1 -c unix_socket_directories=%2 -c fsync=on "
                                    "-c synchronous_commit=on")
                         .arg(m_port)
                         .arg(m_dir.path()),
                     QStringLiteral("start")},
                    &output);
    if (!m_running) m_failure = QStringLiteral("the server did not start: ") + output;
    return m_running;
}

} // namespace testsupport
