/*
 * Sets up a PostgreSQL cluster in a temporary folder and runs it on a loopback port with TLS. The
 * constructor runs initdb and openssl, then picks a port and calls start(), which waits for the
 * pid file to say "ready" and opens the keeper's superuser session. speak() and admit() change the
 * configuration through that session and return once new sessions see the change; restart() closes
 * it and start() opens it again. When the tests run as root, the programs run as the user
 * "postgres", so the folder is handed over before they write in it.
 */
#include "PrivateServer.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <csignal>
#include <stdexcept>

#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/db/Error.h"

namespace testsupport {

namespace {

// The machine's server programs: the newest of Debian's, or those on the path.
QString serverPrograms() {
    const QDir versions(QStringLiteral("/usr/lib/postgresql"));
    QStringList found = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Compared as numbers, because as text "9" would sort above "16". A name that is no number
    // counts as 0 and comes last.
    std::sort(found.begin(), found.end(), [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& v : found)
        if (QFile::exists(versions.filePath(v + QStringLiteral("/bin/postgres"))))
            return versions.filePath(v + QStringLiteral("/bin"));
    // Only the folder is returned, since initdb is run from it as well as postgres.
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("postgres"));
    if (onPath.isEmpty()) throw std::runtime_error("the PostgreSQL server programs are not installed");
    return QFileInfo(onPath).absolutePath();
}

// Who runs the server: the tests' own user, or "postgres" when that is root.
struct ServerUser {
    // While this is false the uid and gid below mean nothing, and the programs run as the current
    // user.
    bool switches = false;
    uid_t uid = 0;
    gid_t gid = 0;
};

// PostgreSQL refuses to run as root, hence the other user. The lookup happens here, in the parent,
// because getpwnam() is not safe between fork and exec.
ServerUser serverUser() {
    if (::geteuid() != 0) return {};
    const passwd* pw = ::getpwnam("postgres");
    if (!pw) throw std::runtime_error("the tests run as root and there is no user \"postgres\" to run a server");
    return {true, pw->pw_uid, pw->pw_gid};
}

// Runs in the child between fork and exec: only calls that are safe there.
void becomeServerUser(const ServerUser& user) {
    // The order matters: groups, then gid, then uid, because after setuid() the process may no
    // longer change its groups. If a step fails, the child ends with 126 rather than run the
    // program as root.
    if (user.switches &&
        (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0))
        ::_exit(126);
    // After the change of user, which clears it: the server ends with the test program.
    ::prctl(PR_SET_PDEATHSIG, SIGQUIT);
}

// Waits up to two minutes for the program. A start that fails, a crash, a timeout and a nonzero
// exit code all throw, with whatever the program wrote to its error output.
void runTool(const QString& program, const QStringList& arguments, const ServerUser& user) {
    QProcess p;
    p.setChildProcessModifier([user] { becomeServerUser(user); });
    p.start(program, arguments);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error((QFileInfo(program).fileName() + QStringLiteral(" failed: ") +
                                  QString::fromLocal8Bit(p.readAllStandardError()))
                                     .toStdString());
}

// Does nothing unless the programs run as another user; the path must exist by then.
void giveTo(const QString& path, const ServerUser& user) {
    if (user.switches && ::chown(QFile::encodeName(path).constData(), user.uid, user.gid) != 0)
        throw std::runtime_error("cannot hand " + path.toStdString() + " to the server's user");
}

// Whether the server in `data` takes connections: the last line of its pid file.
bool ready(const QString& data) {
    QFile pid(data + QStringLiteral("/postmaster.pid"));
    if (!pid.open(QIODevice::ReadOnly)) return false;
    const QList<QByteArray> lines = pid.readAll().split('\n');
    // The state is the eighth line, index 7, so a file still being written, with fewer lines,
    // counts as not ready. The server pads the word with blanks, which trimmed() takes off.
    return lines.size() > 7 && lines.at(7).trimmed() == "ready";
}

} // namespace

// Binding to port 0 lets the system choose a port, and getsockname() tells which. The socket is
// closed before the return so that a server can bind the port itself; until it does, another
// program may take it.
int freeLocalPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    const bool ok = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) == 0;
    if (fd >= 0) ::close(fd);
    if (!ok) throw std::runtime_error("no free port for a server");
    return ntohs(a.sin_port);
}


PrivateServer::PrivateServer(const QString& encoding) {
    if (!m_dir.isValid()) throw std::runtime_error("no temporary folder for a server");
    const QString bin = serverPrograms();
    const ServerUser user = serverUser();
    // initdb creates the data folder in here as the server's user, so that user must own the
    // folder first.
    giveTo(m_dir.path(), user);

    // The cluster, its superuser's password and its certificate (for 127.0.0.1, by itself).
    m_keeperPassword = QUuid::createUuid().toString(QUuid::Id128);
    const QString passwordFile = m_dir.filePath(QStringLiteral("keeper.pw"));
    QFile pw(passwordFile);
    if (!pw.open(QIODevice::WriteOnly) || pw.write(m_keeperPassword.toUtf8() + '\n') < 0)
        throw std::runtime_error("cannot write a password file");
    // Closing writes out the buffered password, which initdb reads from the file as a separate
    // process.
    pw.close();
    giveTo(passwordFile, user);
    const QString data = m_dir.filePath(QStringLiteral("data"));
    // -N skips flushing the new cluster to disk, and the C locale goes with whatever encoding the
    // caller asks for.
    runTool(bin + QStringLiteral("/initdb"),
        {QStringLiteral("-D"), data, QStringLiteral("-N"), QStringLiteral("-A"), QStringLiteral("scram-sha-256"),
         QStringLiteral("-U"), QStringLiteral("keeper"), QStringLiteral("--pwfile=") + passwordFile,
         QStringLiteral("-E"), encoding, QStringLiteral("--locale=C")},
        user);
    // The key has no passphrase (-nodes), since nobody is there to type one when the server
    // starts. The address stands in subjectAltName so that a client checking the host finds
    // 127.0.0.1. Run as the server's user, openssl leaves the key in that user's hands.
    runTool(QStringLiteral("openssl"),
        {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
         QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
         QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
         QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"),
         m_dir.filePath(QStringLiteral("server.key")), QStringLiteral("-out"), certificate()},
        user);
    // The server takes no key that others may read.
    QFile::setPermissions(m_dir.filePath(QStringLiteral("server.key")), QFile::ReadOwner | QFile::WriteOwner);
    // Where it listens is its configuration's, which its keeper may change (alter system).
    QFile conf(data + QStringLiteral("/postgresql.conf"));
    // A value on the command line would override alter system, so this one goes in the file, where
    // the last line for a name counts. The port is given with -p below and stays fixed.
    if (!conf.open(QIODevice::Append) || conf.write("listen_addresses = '127.0.0.1'\n") < 0)
        throw std::runtime_error("cannot write the server's postgresql.conf");
    conf.close();

    // A port taken between the look and the start is tried again with another.
    for (int tries = 1;; ++tries) {
        m_port = freeLocalPort();
        m_server.setProgram(bin + QStringLiteral("/postgres"));
        // The three settings turned off trade crash recovery for speed, as the cluster is thrown
        // away with the object. The keeper's own session counts toward the 20 connections.
        m_server.setArguments({
            QStringLiteral("-D"), data, QStringLiteral("-p"), QString::number(m_port),
            QStringLiteral("-c"), QStringLiteral("unix_socket_directories="),
            QStringLiteral("-c"), QStringLiteral("fsync=off"),
            QStringLiteral("-c"), QStringLiteral("full_page_writes=off"),
            QStringLiteral("-c"), QStringLiteral("synchronous_commit=off"),
            QStringLiteral("-c"), QStringLiteral("shared_buffers=16MB"),
            QStringLiteral("-c"), QStringLiteral("max_connections=20"),
            QStringLiteral("-c"), QStringLiteral("ssl=on"),
            QStringLiteral("-c"), QStringLiteral("ssl_cert_file=") + certificate(),
            QStringLiteral("-c"), QStringLiteral("ssl_key_file=") + m_dir.filePath(QStringLiteral("server.key")),
        });
        m_server.setStandardOutputFile(m_dir.filePath(QStringLiteral("server.log")), QIODevice::Append);
        m_server.setStandardErrorFile(m_dir.filePath(QStringLiteral("server.log")), QIODevice::Append);
        // The user is captured by value because restart() starts this same QProcess again, long
        // after the constructor's locals are gone.
        m_server.setChildProcessModifier([user] { becomeServerUser(user); });
        if (start()) return;
        // The first two failures go round again with a new port; the third throws with the log,
        // which holds the output of all three tries because it is appended to.
        if (tries == 3) {
            QFile log(m_dir.filePath(QStringLiteral("server.log")));
            log.open(QIODevice::ReadOnly);
            throw std::runtime_error("the server does not start: " + log.readAll().toStdString());
        }
    }
}

// Starts the server program as set up; false (and nothing left running) where it ended
// before it took connections (its port taken).
bool PrivateServer::start() {
    const QString data = m_dir.filePath(QStringLiteral("data"));
    m_server.start();
    if (!m_server.waitForStarted(30000)) throw std::runtime_error("the server program does not start");
    // Up once it says so in its pid file ("ready", as pg_ctl reads it).
    const QDeadlineTimer limit(60000);
    while (m_server.state() == QProcess::Running && !ready(data) && !limit.hasExpired()) QThread::msleep(20);
    // The loop also ends at the time limit, so both conditions are asked again before the keeper
    // signs in.
    if (ready(data) && m_server.state() == QProcess::Running) {
        m_keeper = db::Connection::open(settings(QStringLiteral("keeper"), m_keeperPassword, QStringLiteral("postgres")));
        return true;
    }
    m_server.kill();
    m_server.waitForFinished(30000);
    return false;
}

// Port, password and data stay the same, so settings handed out before still hold. The keeper's
// session is a new one, so call keeper() again afterwards. Unlike the constructor, this does not
// try another port.
void PrivateServer::restart() {
    m_keeper.reset();
    ::kill(pid_t(m_server.processId()), SIGINT);   // its fast shutdown, as a service's restart asks
    if (!m_server.waitForFinished(30000)) throw std::runtime_error("the server does not stop");
    if (!start()) throw std::runtime_error("the server does not start again");
}

QString PrivateServer::keeperPassword() const { return m_keeperPassword; }

// The keeper's session closes while the server still runs. The server then has 30 seconds to end
// before it is killed, and the last wait comes before the folder goes with the other members.
PrivateServer::~PrivateServer() {
    m_keeper.reset();
    if (m_server.state() == QProcess::NotRunning) return;
    ::kill(pid_t(m_server.processId()), SIGQUIT);   // nothing of it is to be kept
    if (!m_server.waitForFinished(30000)) m_server.kill();
    m_server.waitForFinished(30000);
}

// Uses the current port and does not connect, so the user and database need not exist yet.
db::Settings PrivateServer::settings(const QString& user, const QString& password, const QString& database) const {
    db::Settings s;
    s.engine = db::Engine::PostgreSQL;
    s.host = QStringLiteral("127.0.0.1");
    s.port = m_port;
    s.user = user;
    s.password = password;
    s.database = database;
    return s;
}

db::Connection& PrivateServer::keeper() { return *m_keeper; }

// The keeper must not be inside a transaction, where alter system is refused. It only writes the
// value down; the reload makes the server read it.
void PrivateServer::speak(const QString& locale) {
    // The test's own server, and the locale comes from the test.
    m_keeper->exec(QStringLiteral("alter system set lc_messages = '%1'").arg(locale));
    m_keeper->scalar(QStringLiteral("select pg_reload_conf()"));
    const db::Settings s = settings(QStringLiteral("keeper"), m_keeperPassword, QStringLiteral("postgres"));
    const QDeadlineTimer limit(30000);
    // The reload only signals the server and returns before the value is in force. Each round
    // opens a new session, which starts with the server's current value, and compares it with the
    // text given.
    while (db::Connection::open(s)->scalar(QStringLiteral("show lc_messages")).toString() != locale) {
        if (limit.hasExpired()) throw std::runtime_error("the server does not take its new language");
        QThread::msleep(20);
    }
}

// Replaces the whole rule file, so lines from an earlier call are gone, and an empty list leaves
// only the keeper able to sign in.
void PrivateServer::admit(const QStringList& lines) {
    const db::Settings s = settings(QStringLiteral("keeper"), m_keeperPassword, QStringLiteral("postgres"));
    const auto loaded = [&s] { return db::Connection::open(s)->scalar(QStringLiteral("select pg_conf_load_time()")); };
    // Read before the reload is asked for, so that a later load time proves the new rules were
    // read.
    const QDateTime before = loaded().toDateTime();
    QFile hba(m_dir.filePath(QStringLiteral("data/pg_hba.conf")));
    // The first rule that matches decides, so with the keeper's line on top no later line can shut
    // it out, and the checks below can still connect.
    const QByteArray rules = "hostssl all keeper 127.0.0.1/32 scram-sha-256\n" + lines.join(u'\n').toUtf8() + '\n';
    if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate) || hba.write(rules) < 0)
        throw std::runtime_error("cannot write the server's pg_hba.conf");
    hba.close();
    m_keeper->scalar(QStringLiteral("select pg_reload_conf()"));
    const QDeadlineTimer limit(30000);
    while (loaded().toDateTime() <= before) {
        if (limit.hasExpired()) throw std::runtime_error("the server does not take its new rules");
        QThread::msleep(20);
    }
}

// Counts over the whole log, which each start adds to, so a test should compare the counts before
// and after its step. A log that cannot be opened gives 0.
int PrivateServer::refusedStarts() const {
    QFile log(m_dir.filePath(QStringLiteral("server.log")));
    return log.open(QIODevice::ReadOnly) ? int(log.readAll().count("FATAL:  ")) : 0;
}

// The certificate signs itself, so a client can use this same file as its root to verify the
// server.
QString PrivateServer::certificate() const { return m_dir.filePath(QStringLiteral("server.crt")); }

} // namespace testsupport
