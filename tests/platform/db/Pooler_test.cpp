// Behind a connection pooler (PgBouncer, of the test's own), with the tests' relay
// between the program and the pooler as the ward's network: the program ends no
// server session but the one still inside its own earlier try, keeps its limits to
// its own transactions, refuses a pooler that keeps no transaction on one server
// session, and tells a server (or a pool) whose connections are all in use as what
// it is.
#include "platform/db/Connection.h"
#include "platform/db/ServerWait.h"

#include "VitalSignSave.h"
#include "support/Pooler.h"
#include "support/PrivateServer.h"
#include "support/Relay.h"
#include "support/TestDb.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <libpq-fe.h>

#include <gtest/gtest.h>

#include <memory>

// (Named: the test files of a folder are compiled together.)
namespace pooled {

using testsupport::Pooler;
using testsupport::Relay;
using testsupport::TestDb;
using Kind = db::Error::Kind;

using vitalsave::Outcome;
using vitalsave::save;

// Another client of the pooler (not the program): a plain session of the client
// library, its statements one by one.
class OtherClient {
public:
    explicit OtherClient(const db::Settings& s) {
        const QByteArray info = QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 password='%5' connect_timeout=10")
                                    .arg(s.host)
                                    .arg(s.port)
                                    .arg(s.database, s.user, s.password)
                                    .toUtf8();
        m_conn = PQconnectdb(info.constData());
    }
    ~OtherClient() { PQfinish(m_conn); }
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;

    bool alive() const { return PQstatus(m_conn) == CONNECTION_OK; }
    // The first field of its answer; empty when it was refused or the session is gone.
    QString ask(const char* sql) {
        PGresult* r = PQexec(m_conn, sql);
        const ExecStatusType status = PQresultStatus(r);
        QString out;
        if (status == PGRES_TUPLES_OK && PQntuples(r) > 0) out = QString::fromUtf8(PQgetvalue(r, 0, 0));
        else if (status == PGRES_COMMAND_OK) out = QString::fromLatin1(PQcmdStatus(r));
        PQclear(r);
        return out;
    }

private:
    PGconn* m_conn = nullptr;
};

struct PoolerTest : ::testing::Test {
    TestDb db{TestDb::Schema::None};
    QTemporaryDir journal;

    void SetUp() override {
        if (!TestDb::onPostgres()) GTEST_SKIP() << "PostgreSQL only (HEMO_TEST_PG)";
        db->ensureDatabases({"Hemodialysis"});
        db.exec("create table Hemodialysis..tbVitals (BP varchar(10), Temp numeric(4,1))");
        db.exec("create table Hemodialysis..tbSaveReceipt (SaveKey char(32) primary key, WindowName varchar(60) not null, "
                "EmployeeCode varchar(20), SavedAt timestamp not null, Reference varchar(60))");
    }
    int rows() { return db.scalar("select count(*) from Hemodialysis..tbVitals").toInt(); }
    // What a server session shows of itself now (on the test's own session, straight to the server).
    QString stateOf(int pid) {
        return db.scalar("select coalesce(state, '') || ' ' || coalesce(query, '') from pg_stat_activity where pid = ?",
                         {pid})
            .toString();
    }
    // The program's connection, every write keyed.
    std::unique_ptr<db::Connection> open(const db::Settings& s) {
        auto c = db::Connection::open(s);
        c->keyEveryWrite(journal.path());
        return c;
    }
};

// A save whose answer is lost between the workstation and the pooler, in both pool
// modes: the pooler keeps the server session that ran it and hands it, reset, to
// its next client of the same role. Whoever is given it (another workstation
// inside a transaction, or the program's own reconnect) keeps it: the question
// after the save ends only a session still inside the save's own transaction, and
// is answered truly.
TEST_F(PoolerTest, NoSessionAPoolerHandsOnIsEndedAfterALostAnswer) {
    const struct {
        const char* mode;
        const char* who;
        bool otherTakesIt;   // another client takes the old session; else the program's own reconnect is given it
    } kCases[] = {
        {"session", "another client, inside a transaction", true},
        {"session", "the program's own reconnect", false},
        {"transaction", "another client, inside a transaction", true},
        {"transaction", "the program's own reconnect", false},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(std::string(k.mode) + " pooling; the old server session given to " + k.who);
        db.exec("delete from Hemodialysis..tbVitals");
        // One server session when the program's reconnect must be given the old one.
        const Pooler pooler(db.settings(), {QString::fromLatin1(k.mode), k.otherTakesIt ? 2 : 1, {}});
        Relay relay(QStringLiteral("127.0.0.1"), pooler.port());
        auto saving = open(relay.route(db.settings()));
        const int old = saving->scalar("select pg_backend_pid()").toInt();

        db::SaveKey key;
        key.window = QStringLiteral("Vital Signs");
        relay.cutAtNextCommit(Relay::Cut::AfterCommit);
        relay.holdOff();   // (the question waits for the next press)
        EXPECT_EQ(save(*saving, &key).kind, Kind::OutcomeUnknown);
        EXPECT_EQ(rows(), 1) << "the server committed it";
        relay.letIn();
        // The pooler has the old session back, reset, for its next client.
        const QString reset = QString::fromLatin1(k.mode) == QLatin1String("session") ? "idle DISCARD ALL" : "idle";
        ASSERT_TRUE(QTest::qWaitFor([&] { return stateOf(old).startsWith(reset); }, 5000)) << stateOf(old).toStdString();

        std::optional<OtherClient> other;
        if (k.otherTakesIt) {
            other.emplace(pooler.route(db.settings()));
            ASSERT_EQ(other->ask("begin"), "BEGIN");
            ASSERT_EQ(other->ask("select pg_backend_pid()").toInt(), old) << "given the old server session";
            // Save again: the earlier save is found stored, nothing written twice.
            const Outcome again = save(*saving, &key);
            EXPECT_EQ(again.kind, Kind::EarlierSaveStored);
            EXPECT_EQ(again.message, db::earlierSaveStoredMessage());
            EXPECT_EQ(other->ask("select 'still here'"), "still here") << "its transaction was ended";
            EXPECT_EQ(other->ask("commit"), "COMMIT");
        } else {
            // The automatic question, on the program's new connection, given the old server session.
            EXPECT_EQ(saving->askAfter(key), db::SaveFate::Stored);
            EXPECT_EQ(saving->scalar("select pg_backend_pid()").toInt(), old);
        }
        EXPECT_EQ(rows(), 1);
        EXPECT_FALSE(key.inDoubt);
    }
}

// What the server shows of a session's limits, and what it shows where none was set.
struct Limit {
    const char* setting;
    const char* program;   // as the program's statements see it
};
const Limit kLimits[] = {
    {"statement_timeout", "2min"},
    {"idle_in_transaction_session_timeout", "30s"},
    {"client_connection_check_interval", "5s"},
};

// Through a pooler in transaction mode (one server session for all its clients) and
// in session mode, the program's statements and transactions run under its limits,
// and another client given the same server session afterwards finds none of them:
// the server's own. The program's saves go through.
TEST_F(PoolerTest, TheLimitsNeverReachAnotherClient) {
    for (const char* mode : {"transaction", "session"}) {
        SCOPED_TRACE(std::string(mode) + " pooling");
        db.exec("delete from Hemodialysis..tbVitals");
        const Pooler pooler(db.settings(), {QString::fromLatin1(mode), 1, {}});
        Relay relay(QStringLiteral("127.0.0.1"), pooler.port());
        {
            auto c = open(relay.route(db.settings()));
            for (const Limit& l : kLimits) {
                SCOPED_TRACE(l.setting);
                const QString shows = QStringLiteral("select current_setting('%1')").arg(QLatin1String(l.setting));
                EXPECT_EQ(c->scalar(shows).toString(), QLatin1String(l.program)) << "a statement of its own";
                db::Transaction tx(*c);
                c->scalar("select 1");
                EXPECT_EQ(c->scalar(shows).toString(), QLatin1String(l.program)) << "inside a transaction";
                tx.commit();
            }
            EXPECT_FALSE(save(*c).refused);
            EXPECT_EQ(rows(), 1);
            if (QLatin1String(mode) == QLatin1String("transaction")) {
                // Given the program's server session while the program still runs.
                OtherClient other(pooler.route(db.settings()));
                for (const Limit& l : kLimits) {
                    SCOPED_TRACE(l.setting);
                    const QByteArray sql = "select setting = reset_val from pg_settings where name = '" +
                                           QByteArray(l.setting) + "'";
                    EXPECT_EQ(other.ask(sql.constData()), "t") << "the program's limit reached another client";
                }
                EXPECT_EQ(other.ask("show DateStyle"), db.scalar("select reset_val from pg_settings where name = "
                                                                 "'DateStyle'")
                                                           .toString());
            }
        }
        // And once it has gone.
        OtherClient other(pooler.route(db.settings()));
        for (const Limit& l : kLimits) {
            SCOPED_TRACE(l.setting);
            const QByteArray sql =
                "select setting = reset_val from pg_settings where name = '" + QByteArray(l.setting) + "'";
            EXPECT_EQ(other.ask(sql.constData()), "t");
        }
    }
}

// A pooler that hands each statement to any server session (statement mode)
// keeps no transaction: the program is refused at its start, in the pooler's words,
// with what to set.
TEST_F(PoolerTest, StatementPoolingIsRefusedAtTheStart) {
    const Pooler pooler(db.settings(), {QStringLiteral("statement"), 2, {}});
    const db::Settings s = pooler.route(db.settings());
    try {
        auto c = open(s);
        c->scalar("select 1");
        ADD_FAILURE() << "the program started";
    } catch (const db::Error& e) {
        // (Where the pooler drops the first answers it held as it ends the session, its
        // words are all there is to tell it from a full pool: both are named.)
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("The database server at 127.0.0.1:%1, or a connection pooler "
                                                          "in front of it, ")
                                               .arg(pooler.port())))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(
            "It said: \"transaction blocks not allowed in statement pooling mode\" (SQLSTATE 08P01)."))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("set the pooler's pool_mode to session (or transaction), or connect the "
                                         "program to the server directly."))
            << e.message().toStdString();
    }
    EXPECT_EQ(rows(), 0);
}

// A wait in sight that only notes what it waits for.
class NotedWait : public db::WaitWindow {
public:
    explicit NotedWait(QList<db::Awaiting>& seen, db::Awaiting what) { seen << what; }
};

// The connections allowed all in use are told as what they are, in the server's
// (or the pooler's) words with its code, and waited for: a role at its connection
// limit at the start, and a pooler whose pool is full, whose wait says so until the
// pooler gives it up.
TEST_F(PoolerTest, ConnectionsAllInUseAreToldAsWhatTheyAre) {
    {
        SCOPED_TRACE("a role at its connection limit");
        testsupport::PrivateServer server;
        server.keeper().exec("create role hemo_one login connection limit 1 password 'one-only'");
        const db::Settings s = server.settings(QStringLiteral("hemo_one"), QStringLiteral("one-only"),
                                               QStringLiteral("postgres"));
        auto first = db::Connection::open(s);
        first->scalar("select 1");
        try {
            db::Connection::open(s);
            ADD_FAILURE() << "a second session was taken";
        } catch (const db::Error& e) {
            EXPECT_TRUE(e.unreachable()) << "waited for: it passes as sessions end";
            EXPECT_TRUE(e.atConnectionLimit());
            EXPECT_EQ(e.message(),
                      QStringLiteral("The database server at 127.0.0.1:%1 takes no more connections now. It said: "
                                     "\"too many connections for role \"hemo_one\"\" (SQLSTATE 53300): the "
                                     "connections allowed to the database user \"hemo_one\" or to the database "
                                     "\"postgres\" (their connection limit), or to the whole server "
                                     "(max_connections), are all in use. Whoever looks after the server can raise "
                                     "that limit, or end sessions no longer in use.")
                          .arg(server.port()));
        }
    }
    {
        SCOPED_TRACE("a pooler whose pool is full");
        const Pooler pooler(db.settings(), {QStringLiteral("session"), 1, {QStringLiteral("query_wait_timeout = 2")}});
        const db::Settings s = pooler.route(db.settings());
        OtherClient holder(s);
        ASSERT_EQ(holder.ask("select 'held'"), "held");   // the pool's one server session
        QList<db::Awaiting> seen;
        const db::WaitWindowsWhile inSight(
            [&](db::Awaiting what, const QElapsedTimer&) { return std::make_unique<NotedWait>(seen, what); });
        auto c = db::Connection::open(s);
        try {
            c->scalar("select 1");
            ADD_FAILURE() << "answered with the pool full";
        } catch (const db::Error& e) {
            EXPECT_TRUE(e.unreachable());
            EXPECT_TRUE(e.atConnectionLimit());
            EXPECT_EQ(e.message(),
                      QStringLiteral("The database server at 127.0.0.1:%1, or a connection pooler in front of it, took "
                                     "the connection but ended it before it answered. It said: \"query_wait_timeout\" "
                                     "(SQLSTATE 08P01). A pooler does so when none of its server sessions came free in "
                                     "its time (its pool is full), or when it keeps no transaction on one server "
                                     "session (statement pooling): whoever looks after it can give its pool more "
                                     "sessions, or set the pooler's pool_mode to session (or transaction), or connect "
                                     "the program to the server directly. The list could not be read; nothing "
                                     "changed. Try again in a moment, once a connection is free.")
                          .arg(pooler.port()));
        }
        EXPECT_EQ(seen, QList<db::Awaiting>{db::Awaiting::FirstAnswer}) << "the wait said what it waits for";
    }
}

} // namespace pooled
