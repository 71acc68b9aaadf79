#include "support/Relay.h"
#include "support/TestDb.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using testsupport::Relay;

// A connection of the client library as any program opens one: the relay is
// tested apart from what the program's own connection does over it.
class PlainConnection {
public:
    explicit PlainConnection(const db::Settings& s) : m_name(QUuid::createUuid().toString()) {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        m_db.setHostName(s.host);
        m_db.setPort(s.port);
        m_db.setDatabaseName(s.database);
        m_db.setUserName(s.user);
        m_db.setPassword(s.password);
        m_db.open();
    }
    ~PlainConnection() {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    bool isOpen() const { return m_db.isOpen(); }
    bool run(const QString& sql) {
        QSqlQuery q(m_db);
        return q.exec(sql);
    }
    QVariant value(const QString& sql) {
        QSqlQuery q(m_db);
        return q.exec(sql) && q.next() ? q.value(0) : QVariant();
    }

private:
    QString m_name;
    QSqlDatabase m_db;
};

// A bare TCP connection to the relay, with the system's keepalives when asked.
class Socket {
public:
    explicit Socket(int port) : m_fd(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(quint16(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }
    ~Socket() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    bool connected() const { return m_connected; }
    // A probe after a second of silence, and the link is dead when it goes unanswered.
    void keepAlive() {
        const int on = 1, idle = 1, interval = 1, count = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
    }
    void send(const QByteArray& bytes) { EXPECT_EQ(::send(m_fd, bytes.constData(), size_t(bytes.size()), 0), bytes.size()); }
    // What the socket reports within `ms`: POLLIN, POLLERR, ..., or 0 for nothing.
    short heard(int ms) {
        pollfd p{m_fd, POLLIN, 0};
        return ::poll(&p, 1, ms) > 0 ? p.revents : 0;
    }

private:
    int m_fd;
    bool m_connected = false;
};

struct RelayTest : ::testing::Test {
    testsupport::TestDb db{testsupport::TestDb::Schema::None};
    Relay relay;

    void SetUp() override {
        if (!testsupport::TestDb::onPostgres()) GTEST_SKIP() << "PostgreSQL only (HEMO_TEST_PG)";
        db.exec("create table relayed (n integer)");
    }
    int rows() { return db.scalar("select count(*) from relayed").toInt(); }
};

TEST_F(RelayTest, CarriesEveryConnectionAndCountsItsRoundTrips) {
    PlainConnection first(relay.settings(db));
    PlainConnection second(relay.settings(db));
    ASSERT_TRUE(first.isOpen() && second.isOpen());

    relay.resetRoundTrips();
    EXPECT_EQ(first.value("select 1").toInt(), 1);
    EXPECT_EQ(relay.roundTrips(), 1u) << "a statement without values is one round trip";
    EXPECT_TRUE(second.run("insert into relayed values (7)"));
    EXPECT_EQ(first.value("select n from relayed").toInt(), 7) << "each connection carried both ways";
    EXPECT_EQ(relay.roundTrips(), 3u);

    // The program's own connection goes through it as well.
    const auto program = db::Connection::open(relay.settings(db));
    EXPECT_EQ(program->scalar("select count(*) from relayed where n = ?", {7}).toInt(), 1);

    relay.setDelay(std::chrono::milliseconds(15));
    relay.resetRoundTrips();
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(first.value("select 2").toInt(), 2);
    EXPECT_GE(clock.elapsed(), 30) << "the delay is added each way";
    EXPECT_EQ(relay.roundTrips(), 1u);
}

// A connection cut before the commit reaches the server leaves nothing; cut after
// it, the row is committed though the client heard only that its connection broke.
TEST_F(RelayTest, CutsTheConnectionAtTheNextCommitOnce) {
    const struct {
        const char* why;
        Relay::Cut where;
        int rowsAfter;
    } cases[] = {
        {"before the commit", Relay::Cut::BeforeCommit, 0},
        {"after the commit", Relay::Cut::AfterCommit, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        db.exec("delete from relayed");
        const int cutsBefore = relay.cuts();
        {
            PlainConnection client(relay.settings(db));
            ASSERT_TRUE(client.run("begin"));
            ASSERT_TRUE(client.run("insert into relayed values (1)"));
            relay.cutAtNextCommit(c.where);
            EXPECT_FALSE(client.run("Commit ;")) << "the client hears no answer to its commit";
            EXPECT_FALSE(client.run("select 1")) << "its connection is gone";
        }
        EXPECT_EQ(relay.cuts(), cutsBefore + 1);
        EXPECT_EQ(rows(), c.rowsAfter);

        PlainConnection next(relay.settings(db));
        ASSERT_TRUE(next.run("begin") && next.run("insert into relayed values (2)"));
        EXPECT_TRUE(next.run("commit")) << "the next commit is carried";
        EXPECT_EQ(rows(), c.rowsAfter + 1);
    }
}

// As a server restart looks from a workstation: the connections it carried end,
// new ones are refused while it is down, and taken once it is back.
TEST_F(RelayTest, HoldsOffNewConnectionsAndEndsThoseItCarries) {
    PlainConnection carried(relay.settings(db));
    ASSERT_TRUE(carried.isOpen());

    relay.holdOff();
    EXPECT_FALSE(PlainConnection(relay.settings(db)).isOpen());
    EXPECT_TRUE(carried.run("select 1")) << "a connection it already carries goes on";

    relay.endConnections();
    EXPECT_FALSE(carried.run("select 1"));

    relay.letIn();
    PlainConnection again(relay.settings(db));
    ASSERT_TRUE(again.isOpen());
    EXPECT_TRUE(again.run("select 1"));
}

// As a network that fails without a word: nothing passes either way, a new
// connection is taken and carries nothing, and nothing is closed: the server keeps
// its session until it finds the link dead itself, and a client whose keepalives
// ask finds it dead by itself, its probes never answered.
TEST_F(RelayTest, GoesSilentAsAPulledCableDoes) {
    PlainConnection session(relay.settings(db));
    ASSERT_TRUE(session.isOpen());
    const qint64 backend = session.value("select pg_backend_pid()").toLongLong();
    Socket before(relay.port());
    ASSERT_TRUE(before.connected());
    EXPECT_EQ(before.heard(100), 0);

    relay.goSilent();
    before.keepAlive();
    Socket after(relay.port());
    EXPECT_TRUE(after.connected()) << "a new connection is taken";
    after.send(QByteArray::fromHex("0000000804d2162f"));   // a request for an encrypted session
    EXPECT_EQ(after.heard(500), 0) << "and never answered";

    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(before.heard(6000) & POLLERR) << "the client's keepalives found the link dead";
    EXPECT_LT(clock.elapsed(), 6000);
    EXPECT_EQ(db.scalar("select count(*) from pg_stat_activity where pid = ?", {backend}).toInt(), 1)
        << "the server's side is left open";
}

} // namespace
