#include "support/Relay.h"
#include "support/TestDb.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <gtest/gtest.h>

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

} // namespace
