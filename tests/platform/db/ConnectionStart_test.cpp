#include "platform/db/Connection.h"
#include "platform/db/PgLink.h"

#include "support/DatabaseLog.h"
#include "support/PrivateServer.h"
#include "support/Relay.h"
#include "support/Pooler.h"
#include "support/ScopedEnv.h"
#include "support/TestDb.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The workstation's language for the client library's own words, for the scope.
class ClientLanguage {
public:
    explicit ClientLanguage(const char* locale) : m_was(std::setlocale(LC_MESSAGES, nullptr)) {
        std::setlocale(LC_MESSAGES, locale);
    }
    ~ClientLanguage() { std::setlocale(LC_MESSAGES, m_was.c_str()); }
    ClientLanguage(const ClientLanguage&) = delete;
    ClientLanguage& operator=(const ClientLanguage&) = delete;

private:
    testsupport::ScopedEnv m_language{"LANGUAGE", QByteArray()};   // it would outrank the locale
    std::string m_was;
};

std::vector<db::PgAnswer> ask(db::PgLink& link, const QStringList& statements) {
    std::vector<db::PgStatement> run;
    for (const QString& sql : statements) run.push_back({sql.toUtf8(), {}, sql});
    return link.run(run);
}

int socketOption(int fd, int level, int name) {
    int value = -1;
    socklen_t length = sizeof value;
    return ::getsockopt(fd, level, name, &value, &length) == 0 ? value : -1;
}

} // namespace

// A server that would not take the program is told in words at once, each refusal
// by its code in a sentence of its own, whatever the language of the server and of
// the workstation; a server that is away, or not ready for it yet, is waited for. A
// server of the test's own speaks English and then German, and takes its superuser
// and "nurse" only over encrypted links; the log keeps the server's code and the
// program's words, never the server's message. A start makes no more starts than the
// client library makes for its sslmode (prefer: an encrypted one, then a plain one
// when that is refused). A wrong password names where it came from; each cause of an
// encrypted link the settings demand and could not have is told apart. An encrypted
// start takes each of its round trips once.
TEST(ConnectionStartTest, RefusalsAreToldByTheirCodesInEnglishAndInGerman) {
    if (!testsupport::TestDb::onPostgres()) GTEST_SKIP() << "PostgreSQL only (HEMO_TEST_PG)";
    testsupport::NoPasswordFromTheEnvironment noOtherPassword;
    testsupport::PrivateServer server;
    for (const char* sql : {"create role nurse login password 'right'", "create role resting nologin password 'right'",
                            "create role older login password 'right'", "create database closed connection limit 0"})
        server.keeper().exec(QString::fromLatin1(sql));
    server.admit({
        "host all stranger 127.0.0.1/32 trust",            // a role it does not know, said so
        "host postgres older 127.0.0.1/32 scram-sha-256",  // through the relay, in plain text
        "hostssl all all 127.0.0.1/32 scram-sha-256",
    });
    testsupport::Relay heldOff(QStringLiteral("127.0.0.1"), server.port());
    heldOff.holdOff();
    testsupport::Relay older(QStringLiteral("127.0.0.1"), server.port());
    older.presentVersion(QStringLiteral("12.4"));
    testsupport::Relay plain(QStringLiteral("127.0.0.1"), server.port());   // it answers no request for encryption

    // The password's other places: the client library's password file, and the
    // environment (each set for its own cases below).
    QTemporaryDir places;
    const QString passwordFile = places.filePath(QStringLiteral("pgpass"));
    {
        QFile f(passwordFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("127.0.0.1:%1:postgres:nurse:wrong\n").arg(server.port()).toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    // An authority that did not sign the server's certificate.
    const QString otherAuthority = places.filePath(QStringLiteral("other-ca.crt"));
    {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days",
                       "2", "-subj", "/CN=other", "-keyout", places.filePath(QStringLiteral("other.key")), "-out",
                       otherAuthority});
        ASSERT_TRUE(openssl.waitForFinished(60000) && openssl.exitCode() == 0);
    }
    const QString missingAuthority = places.filePath(QStringLiteral("ward ca/none.crt"));

    enum class Told { Opens, Away, Refused };
    using From = db::Settings::PasswordFrom;
    const QString at = QStringLiteral("The database server at %1:%2 ");
    const QString wrongPassword = at + QStringLiteral("did not accept the password for the database user \"%3\" (or "
                                                      "knows no such user). ");
    const QString inTheFile = QStringLiteral("Correct the password (or the user) in the settings file.");
    const QString fromTheEnvironment =
        QStringLiteral("The password came from the environment variable PGPASSWORD: correct it there (or the user).");
    const QString notAdmitted = at + QStringLiteral("does not let the database user \"%3\" in to the database "
                                                    "\"postgres\": it knows no such user, the user may not sign in, or "
                                                    "the server's rules (pg_hba.conf) do not admit it from this "
                                                    "workstation.");
    const int port = server.port();
    const struct {
        const char* why;
        QString user, password, database, host;
        int port;
        QString sslMode, rootCert;
        Told told;
        QString says;   // the message's start; empty when it opens
        bool encrypted;
        const char* code;   // the server's code in the log; nullptr where no server refused
        // The starts the server refused: libpq's for the sslmode (with prefer, a refusal
        // of the encrypted start before the password is taken is asked again in plain text).
        int starts = 1;
        From from = From::SettingsFile;
        const char* pgpassword = nullptr;   // PGPASSWORD, when set
        bool pgpassFile = false;            // the client library's password file holds one
    } cases[] = {
        {"the right password, encrypted as the server offers", "nurse", "right", "postgres", "127.0.0.1", port,
         "prefer", {}, Told::Opens, {}, true, nullptr},
        {"the server's certificate checked against its authority", "nurse", "right", "postgres", "127.0.0.1", port,
         "verify-full", server.certificate(), Told::Opens, {}, true, nullptr},
        {"a wrong password from the settings file", "nurse", "wrong", "postgres", "127.0.0.1", port, "prefer", {},
         Told::Refused, wrongPassword.arg("127.0.0.1").arg(port).arg("nurse") + inTheFile, false, "28P01", 2},
        {"a wrong password from PGPASSWORD, the settings giving none", "nurse", {}, "postgres", "127.0.0.1", port,
         "require", {}, Told::Refused, wrongPassword.arg("127.0.0.1").arg(port).arg("nurse") + fromTheEnvironment,
         false, "28P01", 1, From::SettingsFile, "wrong"},
        {"a wrong password the admin tool took from PGPASSWORD", "nurse", "wrong", "postgres", "127.0.0.1", port,
         "require", {}, Told::Refused, wrongPassword.arg("127.0.0.1").arg(port).arg("nurse") + fromTheEnvironment,
         false, "28P01", 1, From::Environment},
        {"a wrong password from the password file", "nurse", {}, "postgres", "127.0.0.1", port, "require", {},
         Told::Refused,
         wrongPassword.arg("127.0.0.1").arg(port).arg("nurse") +
             QStringLiteral("The password came from the password file \"%1\", from its line for this server, "
                            "database and user: correct it there (or the user).")
                 .arg(passwordFile),
         false, "28P01", 1, From::SettingsFile, nullptr, true},
        {"a wrong password typed at the admin tool's prompt", "nurse", "wrong", "postgres", "127.0.0.1", port,
         "require", {}, Told::Refused,
         wrongPassword.arg("127.0.0.1").arg(port).arg("nurse") +
             QStringLiteral("The password was the one typed at the prompt: run the command again and type the "
                            "user's password (or correct the user)."),
         false, "28P01", 1, From::Typed},
        {"a role unknown where a password is asked: the server says the password is wrong", "nobody", "right",
         "postgres", "127.0.0.1", port, "prefer", {}, Told::Refused,
         wrongPassword.arg("127.0.0.1").arg(port).arg("nobody") + inTheFile, false, "28P01", 2},
        {"no password in the settings", "nurse", {}, "postgres", "127.0.0.1", port, "prefer", {}, Told::Refused,
         at.arg("127.0.0.1").arg(port) +
             QStringLiteral("asks for the password of the database user \"nurse\", and the settings give none."),
         false, nullptr},
        {"a role the server says it does not know", "stranger", "right", "postgres", "127.0.0.1", port, "prefer", {},
         Told::Refused, notAdmitted.arg("127.0.0.1").arg(port).arg("stranger"), false, "28000"},
        {"a role that may not sign in", "resting", "right", "postgres", "127.0.0.1", port, "prefer", {},
         Told::Refused, notAdmitted.arg("127.0.0.1").arg(port).arg("resting"), false, "28000"},
        {"a database that does not exist", "nurse", "right", "nowhere", "127.0.0.1", port, "prefer", {},
         Told::Refused,
         at.arg("127.0.0.1").arg(port) + QStringLiteral("has no database \"nowhere\". Correct its name in the settings "
                                                        "file, or create it (hemodialysis-admin init)."),
         false, "3D000"},
        {"no encryption asked of a server that takes only encrypted links", "nurse", "right", "postgres", "127.0.0.1",
         port, "disable", {}, Told::Refused,
         at.arg("127.0.0.1").arg(port) + QStringLiteral("takes this workstation only over an encrypted connection, "
                                                        "and the settings ask for none (sslmode disable)."),
         false, "28000"},
        {"a certificate for another name than the one the settings give", "nurse", "right", "postgres", "localhost",
         port, "verify-full", server.certificate(), Told::Refused,
         QStringLiteral("The database server at localhost:%1 shows a certificate that its authority signed, but for "
                        "another name than \"localhost\" (sslmode verify-full). Give host the name its certificate is "
                        "made for, or have the server given a certificate for \"localhost\".")
             .arg(port),
         false, nullptr},
        {"a certificate another authority signed", "nurse", "right", "postgres", "127.0.0.1", port, "verify-ca",
         otherAuthority, Told::Refused,
         at.arg("127.0.0.1").arg(port) +
             QStringLiteral("shows a certificate that the authority in \"%1\" did not sign, so this workstation does "
                            "not trust it (sslmode verify-ca). Give sslrootcert the certificate of the authority that "
                            "signed the server's.")
                 .arg(otherAuthority),
         false, nullptr},
        {"the authority's certificate file missing", "nurse", "right", "postgres", "127.0.0.1", port, "verify-full",
         missingAuthority, Told::Refused,
         QStringLiteral("The settings ask to check the certificate of the database server at 127.0.0.1:%1 (sslmode "
                        "verify-full), but the authority's certificate file \"%2\" does not exist. Put the unit's "
                        "authority certificate there, or correct sslrootcert in the settings.")
             .arg(port)
             .arg(missingAuthority),
         false, nullptr},
        {"a server that offers no encryption", "nurse", "right", "postgres", "127.0.0.1", plain.port(), "require", {},
         Told::Refused,
         at.arg("127.0.0.1").arg(plain.port()) +
             QStringLiteral("offers no encrypted connection, and the settings ask for one (sslmode require). Have the "
                            "server's keeper turn its encryption on (ssl = on, with its certificate, in its "
                            "postgresql.conf)."),
         false, nullptr},
        {"a server without encryption whose rules take the user only over an encrypted link", "nurse", "right",
         "postgres", "127.0.0.1", plain.port(), "prefer", {}, Told::Refused,
         at.arg("127.0.0.1").arg(plain.port()) +
             QStringLiteral("offers no encrypted connection, and does not let the database user \"nurse\" in to the "
                            "database \"postgres\" without one: its rules (pg_hba.conf) take that user only over an "
                            "encrypted connection (hostssl), or not from this workstation at all. Have the server's "
                            "keeper turn its encryption on (ssl = on, with its certificate, in its postgresql.conf)."),
         false, "28000"},
        {"a server older than the program needs", "older", "right", "postgres", "127.0.0.1", older.port(), "prefer",
         {}, Told::Refused, "The database server runs PostgreSQL 12.4; this program needs PostgreSQL 14 or later.",
         false, nullptr},
        // (In the server's words, with its code: told as what it is.)
        {"a database that takes no connection for now", "nurse", "right", "closed", "127.0.0.1", port, "prefer", {},
         Told::Away, "The database server at 127.0.0.1:" + QString::number(port) + " takes no more connections now.",
         false, "53300"},
        {"no server answers", "nurse", "right", "postgres", "127.0.0.1", heldOff.port(), "prefer", {}, Told::Away,
         "Cannot open the PostgreSQL database postgres on 127.0.0.1:", false, nullptr},
    };
    const struct {
        const char* language;
        QString locale;
        QString serverSays;   // of a wrong password, never in the log
    } languages[] = {
        {"English", "C", "password authentication failed"},
        {"German", "de_DE.UTF-8", "Passwort-Authentifizierung"},
    };
    for (const auto& l : languages) {
        SCOPED_TRACE(l.language);
        server.speak(l.locale);
        const ClientLanguage client(l.locale.toLatin1().constData());
        for (const auto& c : cases) {
            SCOPED_TRACE(c.why);
            db::Settings s = server.settings(c.user, c.password, c.database);
            s.host = c.host;
            s.port = c.port;
            s.sslMode = c.sslMode;
            s.sslRootCert = c.rootCert;
            s.passwordFrom = c.from;
            const testsupport::ScopedEnv pgpassword("PGPASSWORD", c.pgpassword ? QByteArray(c.pgpassword) : QByteArray());
            const testsupport::ScopedEnv pgpassFile(
                "PGPASSFILE", c.pgpassFile ? passwordFile.toLocal8Bit() : QByteArrayLiteral("/nonexistent/pgpass"));
            testsupport::DatabaseLog log;
            const int refusedBefore = server.refusedStarts();
            Told told = Told::Opens;
            QString message;
            // (On a loaded machine a handshake may begin and fail inside one step of the
            // client library's: it is told for what it is all the same, each start once.)
            try {
                const auto opened = db::Connection::open(s);
                EXPECT_EQ(opened->scalar("select ssl from pg_stat_ssl where pid = pg_backend_pid()").toBool(),
                          c.encrypted);
            } catch (const db::Error& e) {
                told = e.unreachable() ? Told::Away : Told::Refused;
                message = e.message();
            }
            EXPECT_EQ(told, c.told) << message.toStdString();
            EXPECT_TRUE(message.startsWith(c.says)) << message.toStdString();
            if (told == Told::Opens) continue;
            // (Connections all in use are told with the server's code, as what they are.)
            QString words = QString(message)
                                .remove(QString::number(c.port))
                                .remove(places.path())
                                .remove(QStringLiteral(".pgpass"));
            if (c.told == Told::Away && c.code) words.remove(QStringLiteral("(SQLSTATE %1)").arg(c.code));
            EXPECT_TRUE(testsupport::inWordsOnly(words))
                << message.toStdString();
            const QString said = log.lines().join(u'\n');
            if (c.code) {
                EXPECT_TRUE(said.contains(QStringLiteral("(SQLSTATE %1)").arg(c.code))) << said.toStdString();
            }
            EXPECT_FALSE(said.contains(l.serverSays)) << said.toStdString();
            EXPECT_FALSE(said.contains(c.user)) << said.toStdString();
            // The starts the client library makes for the sslmode, and no more.
            if (c.code && l.locale == QLatin1String("C")) {
                EXPECT_EQ(server.refusedStarts() - refusedBefore, c.starts);
            }
        }
    }

    // A start over an encrypted link whose certificate is checked, a network away (40
    // ms each way): the request for encryption, the encryption's own exchange, and
    // the start with the password's two exchanges, each once. Six as the relay
    // counts them: the client's change of cipher in the middle of the encryption's
    // exchange (which waits for nothing) counts as one of its own. The settings a
    // server's version allows (PostgreSQL 14's) go with the first statement.
    testsupport::Relay network(QStringLiteral("127.0.0.1"), server.port());
    network.passEncryption();
    network.setDelay(std::chrono::milliseconds(40));
    db::Settings s = network.route(server.settings(QStringLiteral("nurse"), QStringLiteral("right"),
                                                   QStringLiteral("postgres")));
    s.sslMode = QStringLiteral("verify-full");
    s.sslRootCert = server.certificate();
    const auto link = db::PgLink::open(s);
    EXPECT_EQ(network.roundTrips(), 6u);
    network.setDelay(std::chrono::milliseconds(0));
    EXPECT_TRUE(ask(*link, {QStringLiteral("select ssl from pg_stat_ssl where pid = pg_backend_pid()")})[0].first.toBool());
    EXPECT_EQ(ask(*link, {QStringLiteral("show client_connection_check_interval")})[0].first.toString(), "5s")
        << "taken with the first statement";
}

// sslmode as libpq means it, on a server whose rules admit the workstation only in
// plain text (hostnossl): prefer tries an encrypted start, and on its refusal a plain
// one, which comes in; require is refused, in words; allow and disable come in plain.
// No more starts are made than the client library makes for each.
TEST(ConnectionStartTest, PreferFallsBackToPlainTextWhereTheServerTakesOnlyThat) {
    if (!testsupport::TestDb::onPostgres()) GTEST_SKIP() << "PostgreSQL only (HEMO_TEST_PG)";
    testsupport::NoPasswordFromTheEnvironment noOtherPassword;
    testsupport::PrivateServer server;
    server.keeper().exec(QStringLiteral("create role nurse login password 'right'"));
    server.admit({"hostnossl all nurse 127.0.0.1/32 scram-sha-256"});
    const struct {
        const char* sslMode;
        bool opens;
        int refusedStarts;
    } cases[] = {
        {"prefer", true, 1},
        {"require", false, 1},
        {"allow", true, 0},
        {"disable", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sslMode);
        db::Settings s = server.settings(QStringLiteral("nurse"), QStringLiteral("right"), QStringLiteral("postgres"));
        s.sslMode = QLatin1String(c.sslMode);
        const int refusedBefore = server.refusedStarts();
        try {
            const auto opened = db::Connection::open(s);
            EXPECT_TRUE(c.opens);
            EXPECT_FALSE(opened->scalar("select ssl from pg_stat_ssl where pid = pg_backend_pid()").toBool());
        } catch (const db::Error& e) {
            EXPECT_FALSE(c.opens) << e.what();
            EXPECT_FALSE(e.unreachable());
            EXPECT_EQ(e.message(), QStringLiteral("The database server at 127.0.0.1:%1 does not let the database user "
                                                  "\"nurse\" in to the database \"postgres\": it knows no such user, "
                                                  "the user may not sign in, or the server's rules (pg_hba.conf) do "
                                                  "not admit it from this workstation.")
                                       .arg(server.port()));
        }
        EXPECT_EQ(server.refusedStarts() - refusedBefore, c.refusedStarts);
    }
}

namespace {

// A refusal of a start as a server (or a pooler in front of one) sends it: its code and its words.
struct StartRefusal {
    const char* code;
    const char* words;
};

// A server of the test's own that speaks the start of the protocol as a PostgreSQL
// of `version` does: it answers no request for encryption, and takes every start,
// telling its version, or refuses each with `refusal` where one is given. It
// counts the connections made to it.
class OlderServer {
public:
    OlderServer(const char* version, std::optional<StartRefusal> refusal = std::nullopt)
        : m_version(version), m_refusal(refusal) {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(m_listener, 8) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &length) != 0)
            throw std::runtime_error("the older server cannot listen");
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~OlderServer() {
        m_stop = true;
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
    }
    OlderServer(const OlderServer&) = delete;
    OlderServer& operator=(const OlderServer&) = delete;

    int port() const { return m_port; }
    int connections() const { return m_connections; }

private:
    static bool readAll(int fd, char* into, size_t n) {
        while (n > 0) {
            const ssize_t got = ::recv(fd, into, n, 0);
            if (got <= 0) return false;
            into += got;
            n -= size_t(got);
        }
        return true;
    }
    static void message(QByteArray& out, char type, const QByteArray& body) {
        out += type;
        const quint32 length = quint32(body.size() + 4);
        for (int shift : {24, 16, 8, 0}) out += char((length >> shift) & 0xFF);
        out += body;
    }
    void serve() {
        while (!m_stop) {
            const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            ++m_connections;
            answer(fd);
            ::close(fd);
        }
    }
    void answer(int fd) {
        for (;;) {
            char head[8];
            if (!readAll(fd, head, 4)) return;
            const auto* u = reinterpret_cast<const unsigned char*>(head);
            const quint32 length = (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | u[3];
            if (length < 8 || length > 10000) return;
            QByteArray body(int(length - 4), '\0');
            if (!readAll(fd, body.data(), size_t(body.size()))) return;
            if (length == 8) {   // a request for encryption: none here
                ::send(fd, "N", 1, MSG_NOSIGNAL);
                continue;
            }
            QByteArray out;
            if (m_refusal) {
                QByteArray fields;
                for (const QByteArray& field : {QByteArray("SFATAL"), QByteArray("VFATAL"),
                                                "C" + QByteArray(m_refusal->code), "M" + QByteArray(m_refusal->words)})
                    fields += field + '\0';
                message(out, 'E', fields + '\0');
                ::send(fd, out.constData(), size_t(out.size()), MSG_NOSIGNAL);
                return;
            }
            message(out, 'R', QByteArray("\0\0\0\0", 4));
            message(out, 'S', QByteArray("server_version") + '\0' + QByteArray(m_version) + '\0');
            message(out, 'K', QByteArray("\0\0\0\1\0\0\0\2", 8));
            message(out, 'Z', "I");
            ::send(fd, out.constData(), size_t(out.size()), MSG_NOSIGNAL);
            char rest[256];
            while (::recv(fd, rest, sizeof rest, 0) > 0) {}   // until the client goes
            return;
        }
    }

    const char* m_version;
    std::optional<StartRefusal> m_refusal;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::thread m_thread;
};

// The program's settings for a server of the test's own.
db::Settings settingsOf(const OlderServer& server) {
    db::Settings s;
    s.engine = db::Engine::PostgreSQL;
    s.host = QStringLiteral("127.0.0.1");
    s.port = server.port();
    s.database = s.user = QStringLiteral("hemo");
    s.password = QStringLiteral("secret");
    return s;
}

} // namespace

// A server older than the program needs is told so in words, on one connection:
// the start sends no setting (the session's limits follow it), so any version lets
// the program in far enough to say its own.
TEST(ConnectionStartTest, AnOlderServerIsToldAsTooOld) {
    const struct {
        const char* why;
        const char* version;
        const char* says;
    } cases[] = {
        {"PostgreSQL 13, which knows no setting of 14", "13.8",
         "The database server runs PostgreSQL 13.8; this program needs PostgreSQL 14 or later."},
        {"PostgreSQL 11, which knows no setting of 12", "11.2",
         "The database server runs PostgreSQL 11.2; this program needs PostgreSQL 14 or later."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        OlderServer server(c.version);
        const db::Settings s = settingsOf(server);
        QString message;
        try {
            db::Connection::open(s);
        } catch (const db::Error& e) {
            EXPECT_FALSE(e.unreachable());
            message = e.message();
        }
        EXPECT_EQ(message, QString::fromLatin1(c.says));
        EXPECT_EQ(server.connections(), 1);
    }
}

// A start the server (or a pooler in front of it) refuses names its true cause, by
// the server's code: the database user and its password only for the codes of a
// login and of a right; anything else in the server's own words, with its code (a
// full disk, a server that cannot write, a pooler's parameter). Too many clients
// passes, and is waited for, told as what it is.
TEST(ConnectionStartTest, ARefusedStartNamesItsCauseByTheServersCode) {
    const QString other = QStringLiteral("The database server at 127.0.0.1:%1 did not let this workstation in. It "
                                         "said: \"%2\" (SQLSTATE %3). Show this to whoever looks after the server.");
    const struct {
        const char* why;
        StartRefusal refusal;
        QString says;   // %1 the port
        bool unreachable;
    } cases[] = {
        {"a server that cannot write its files", {"XX000", "could not write init file"},
         other.arg("%1", "could not write init file", "XX000"), false},
        {"a server whose disk is full",
         {"53100", "could not extend file \"base/16384/2619\": No space left on device"},
         other.arg("%1", "could not extend file \"base/16384/2619\": No space left on device", "53100"), false},
        {"a pooler that refuses a startup parameter", {"08P01", "unsupported startup parameter: options"},
         other.arg("%1", "unsupported startup parameter: options", "08P01"), false},
        {"a wrong password", {"28P01", "password authentication failed for user \"hemo\""},
         "The database server at 127.0.0.1:%1 did not accept the password for the database user \"hemo\" (or knows "
         "no such user). Correct the password (or the user) in the settings file.",
         false},
        // (This server offers no encryption: its refusal may be a rule that takes the user only over an
        // encrypted link, and is told so.)
        {"a user the server's rules do not admit", {"28000", "no pg_hba.conf entry for host \"10.0.0.3\""},
         "The database server at 127.0.0.1:%1 offers no encrypted connection, and does not let the database user "
         "\"hemo\" in to the database \"hemo\" without one: its rules (pg_hba.conf) take that user only over an "
         "encrypted connection (hostssl), or not from this workstation at all. Have the server's keeper turn its "
         "encryption on (ssl = on, with its certificate, in its postgresql.conf).",
         false},
        {"a user without the right to connect", {"42501", "permission denied for database \"hemo\""},
         "The database server at 127.0.0.1:%1 does not give the database user \"hemo\" the right to connect to the "
         "database \"hemo\". Have the server's keeper grant it (GRANT CONNECT).",
         false},
        // (Waited for, as a server away is, and told as what it is.)
        {"too many clients", {"53300", "sorry, too many clients already"},
         "The database server at 127.0.0.1:%1 takes no more connections now. It said: \"sorry, too many clients "
         "already\" (SQLSTATE 53300): the connections allowed to the database user \"hemo\" or to the database "
         "\"hemo\" (their connection limit), or to the whole server (max_connections), are all in use. Whoever "
         "looks after the server can raise that limit, or end sessions no longer in use.",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        OlderServer server("16.4", c.refusal);
        const db::Settings s = settingsOf(server);
        try {
            db::PgLink::open(s);
            ADD_FAILURE() << "the start was taken";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.unreachable(), c.unreachable);
            EXPECT_EQ(e.message(), c.says.arg(server.port()));
        }
    }
}

// What the server shows of a program's session: its limits, set after its start.
const struct {
    const char* setting;
    const char* shows;
} kSessionLimits[] = {
    {"statement_timeout", "2min"},
    {"idle_in_transaction_session_timeout", "30s"},
    {"client_connection_check_interval", "5s"},
    {"tcp_keepalives_idle", "10"},
    {"tcp_keepalives_interval", "5"},
    {"tcp_keepalives_count", "2"},
    {"tcp_user_timeout", "20000"},   // milliseconds, shown without its unit
    {"DateStyle", "ISO, MDY"},
};

// Both ends watch the link, and the session is named for its workstation, as the
// server and the client's own socket show them: a link gone silent is found within
// about 20 s, and a session left inside a transaction ends within 30 s.
TEST(ConnectionStartTest, ASessionIsNamedAndBothEndsWatchItsLink) {
    if (!testsupport::TestDb::onPostgres()) GTEST_SKIP() << "PostgreSQL only (HEMO_TEST_PG)";
    testsupport::TestDb db;
    const auto link = db::PgLink::open(db.settings());

    QStringList shows;
    for (const auto& l : kSessionLimits) shows << QStringLiteral("show ") + QLatin1String(l.setting);
    const auto answers = ask(*link, shows);
    for (size_t i = 0; i < std::size(kSessionLimits); ++i) {
        SCOPED_TRACE(kSessionLimits[i].setting);
        EXPECT_FALSE(answers[i].failure);
        EXPECT_EQ(answers[i].first.toString(), QLatin1String(kSessionLimits[i].shows));
    }
    const int pid = ask(*link, {QStringLiteral("select pg_backend_pid()")})[0].first.toInt();
    // The program, its version and the workstation.
    const QString name = db.scalar("select application_name from pg_stat_activity where pid = ?", {pid}).toString();
    const QRegularExpression named(QStringLiteral("^%1 \\d+\\.\\d+\\.\\d+ on %2$")
                                       .arg(QRegularExpression::escape(QCoreApplication::applicationName()),
                                            QRegularExpression::escape(QSysInfo::machineHostName())));
    EXPECT_TRUE(named.match(name).hasMatch()) << name.toStdString();

    const struct {
        const char* option;
        int level, name, value;
    } client[] = {
        {"keepalives", SOL_SOCKET, SO_KEEPALIVE, 1},
        {"keepalives_idle", IPPROTO_TCP, TCP_KEEPIDLE, 10},
        {"keepalives_interval", IPPROTO_TCP, TCP_KEEPINTVL, 5},
        {"keepalives_count", IPPROTO_TCP, TCP_KEEPCNT, 2},
        {"tcp_user_timeout (ms)", IPPROTO_TCP, TCP_USER_TIMEOUT, 20000},
    };
    for (const auto& c : client) {
        SCOPED_TRACE(c.option);
        EXPECT_EQ(socketOption(link->socket(), c.level, c.name), c.value);
    }
}

// Through a connection pooler in session mode the program starts, and its session
// keeps its limits (its statements' time, a session left inside a transaction),
// set after its start; a save goes through. A start the
// pooler itself refuses is told in the pooler's own words.
TEST(ConnectionStartTest, ThroughAPoolerTheSessionKeepsItsLimits) {
    if (!testsupport::TestDb::onPostgres()) GTEST_SKIP() << "PostgreSQL only (HEMO_TEST_PG)";
    testsupport::TestDb db;
    const testsupport::Pooler pooler(db.settings());
    const db::Settings s = pooler.route(db.settings());

    const auto c = db::Connection::open(s);
    c->scalar("select 1");   // (its first round trip tells that a pooler stands between)
    for (const auto& l : kSessionLimits) {
        SCOPED_TRACE(l.setting);
        // The server's side of the link is the pooler's: its watch is the pooler's to set.
        if (QByteArray(l.setting).startsWith("tcp_"))
            EXPECT_NE(c->scalar(QStringLiteral("select current_setting('%1')").arg(QLatin1String(l.setting))).toString(),
                      QLatin1String(l.shows));
        else
            EXPECT_EQ(c->scalar(QStringLiteral("select current_setting('%1')").arg(QLatin1String(l.setting))).toString(),
                      QLatin1String(l.shows));
    }
    c->ensureDatabases({"Hemodialysis"});
    c->exec("create table Hemodialysis..tbPooled (Code varchar(10))");
    {
        db::Transaction tx(*c);
        c->exec("insert into Hemodialysis..tbPooled (Code) values (?)", {"P1"});
        tx.commit();
    }
    EXPECT_EQ(db.scalar("select count(*) from Hemodialysis..tbPooled").toInt(), 1);

    db::Settings unknown = s;
    unknown.database = QStringLiteral("not_pooled");
    try {
        db::Connection::open(unknown);
        ADD_FAILURE() << "the pooler took a database it does not pool";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("The database server at 127.0.0.1:%1 did not let this workstation in. It "
                                              "said: \"no such database: not_pooled\" (SQLSTATE 08P01). Show this to "
                                              "whoever looks after the server.")
                                   .arg(pooler.port()));
    }
}
