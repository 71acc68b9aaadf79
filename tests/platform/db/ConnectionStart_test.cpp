#include "platform/db/Connection.h"
#include "platform/db/PgLink.h"

#include "support/DatabaseLog.h"
#include "support/PrivateServer.h"
#include "support/Relay.h"
#include "support/ScopedEnv.h"
#include "support/TestDb.h"

#include <QCoreApplication>
#include <QSysInfo>

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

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

// A server that would not take the program is told in words at once, whatever the
// language of the server and of the workstation; a server that is away, or not
// ready for it yet, is waited for. A server of the test's own speaks English and then
// German; what it and the client library said goes to the log, in their language.
TEST(ConnectionStartTest, RefusalsAreToldByTheirCodesInEnglishAndInGerman) {
    if (!testsupport::TestDb::onPostgres()) GTEST_SKIP() << "PostgreSQL only (HEMO_TEST_PG)";
    testsupport::NoPasswordFromTheEnvironment noOtherPassword;
    testsupport::PrivateServer server;
    for (const char* sql : {"create role nurse login password 'right'", "create role resting nologin password 'right'",
                            "create database closed connection limit 0"})
        server.keeper().exec(QString::fromLatin1(sql));
    testsupport::Relay heldOff(QStringLiteral("127.0.0.1"), server.port());
    heldOff.holdOff();
    testsupport::Relay older(QStringLiteral("127.0.0.1"), server.port());
    older.presentVersion(QStringLiteral("12.4"));

    enum class Told { Opens, Away, Refused };
    const QString refused = QStringLiteral("The database server at 127.0.0.1:%1 answered, but did not let this "
                                           "workstation in: the database user \"%2\", its password or the database "
                                           "\"%3\" is not one the server accepts.");
    const struct {
        const char* why;
        QString user, password, database, host;
        int port;
        QString sslMode, rootCert;
        Told told;
        QString says;   // the message's start; empty when it opens
        bool encrypted;
    } cases[] = {
        {"the right password, encrypted as the server offers", "nurse", "right", "postgres", "127.0.0.1",
         server.port(), "prefer", {}, Told::Opens, {}, true},
        {"the server's certificate checked against its authority", "nurse", "right", "postgres", "127.0.0.1",
         server.port(), "verify-full", server.certificate(), Told::Opens, {}, true},
        {"a wrong password", "nurse", "wrong", "postgres", "127.0.0.1", server.port(), "prefer", {}, Told::Refused,
         refused.arg(server.port()).arg("nurse", "postgres"), false},
        {"no password in the settings", "nurse", {}, "postgres", "127.0.0.1", server.port(), "prefer", {},
         Told::Refused,
         QStringLiteral("The database server at 127.0.0.1:%1 asks for the password of the database user \"nurse\", "
                        "and the settings give none.")
             .arg(server.port()),
         false},
        {"a role the server does not know", "stranger", "right", "postgres", "127.0.0.1", server.port(), "prefer", {},
         Told::Refused, refused.arg(server.port()).arg("stranger", "postgres"), false},
        {"a role that may not sign in", "resting", "right", "postgres", "127.0.0.1", server.port(), "prefer", {},
         Told::Refused, refused.arg(server.port()).arg("resting", "postgres"), false},
        {"a database that does not exist", "nurse", "right", "nowhere", "127.0.0.1", server.port(), "prefer", {},
         Told::Refused, refused.arg(server.port()).arg("nurse", "nowhere"), false},
        {"a certificate for another name than the one the settings give", "nurse", "right", "postgres", "localhost",
         server.port(), "verify-full", server.certificate(), Told::Refused,
         QStringLiteral("The database server at localhost:%1 answered, but no secure connection to it could be made "
                        "as the settings ask (sslmode verify-full)")
             .arg(server.port()),
         false},
        {"a server older than the program needs", "nurse", "right", "postgres", "127.0.0.1", older.port(), "prefer",
         {}, Told::Refused, "The database server runs PostgreSQL 12.4; this program needs PostgreSQL 14 or later.",
         false},
        {"a database that takes no connection for now", "nurse", "right", "closed", "127.0.0.1", server.port(),
         "prefer", {}, Told::Away, "Cannot open the PostgreSQL database closed on 127.0.0.1:", false},
        {"no server answers", "nurse", "right", "postgres", "127.0.0.1", heldOff.port(), "prefer", {}, Told::Away,
         "Cannot open the PostgreSQL database postgres on 127.0.0.1:", false},
    };
    const struct {
        const char* language;
        QString locale;
        QString serverSays, librarySays;   // of a wrong password, in the log
    } languages[] = {
        {"English", "C", "password authentication failed", "port %1 failed:"},
        {"German", "de_DE.UTF-8", "Passwort-Authentifizierung", "Port %1 fehlgeschlagen:"},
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
            testsupport::DatabaseLog log;
            Told told = Told::Opens;
            QString message;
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
            if (told != Told::Opens) {
                EXPECT_TRUE(testsupport::inWordsOnly(QString(message).remove(QString::number(c.port))));
            }
            if (c.password == QLatin1String("wrong")) {
                const QString said = log.lines().join(u'\n');
                EXPECT_TRUE(said.contains(l.serverSays)) << said.toStdString();
                EXPECT_TRUE(said.contains(l.librarySays.arg(c.port))) << said.toStdString();
            }
        }
    }
}

// Both ends watch the link, and the session is named for its workstation, as the
// server and the client's own socket show them: a link gone silent is found within
// about 20 s, and a session left inside a transaction ends within 30 s.
TEST(ConnectionStartTest, ASessionIsNamedAndBothEndsWatchItsLink) {
    if (!testsupport::TestDb::onPostgres()) GTEST_SKIP() << "PostgreSQL only (HEMO_TEST_PG)";
    testsupport::TestDb db;
    const auto link = db::PgLink::open(db.settings());

    const struct {
        const char* setting;
        const char* shows;
    } server[] = {
        {"idle_in_transaction_session_timeout", "30s"},
        {"client_connection_check_interval", "5s"},
        {"tcp_keepalives_idle", "10"},
        {"tcp_keepalives_interval", "5"},
        {"tcp_keepalives_count", "2"},
        {"tcp_user_timeout", "20000"},   // milliseconds, shown without its unit
    };
    QStringList shows;
    for (const auto& c : server) shows << QStringLiteral("show ") + QLatin1String(c.setting);
    const auto answers = ask(*link, shows);
    for (size_t i = 0; i < std::size(server); ++i) {
        SCOPED_TRACE(server[i].setting);
        EXPECT_FALSE(answers[i].failure);
        EXPECT_EQ(answers[i].first.toString(), QLatin1String(server[i].shows));
    }
    const int pid = ask(*link, {QStringLiteral("select pg_backend_pid()")})[0].first.toInt();
    const QString name = QCoreApplication::applicationName() + " on " + QSysInfo::machineHostName();
    EXPECT_EQ(db.scalar("select application_name from pg_stat_activity where pid = ?", {pid}).toString(),
              QString::fromUtf8(name.toUtf8().left(63)));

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
