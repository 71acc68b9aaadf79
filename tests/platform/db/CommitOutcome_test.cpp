#include "platform/db/Connection.h"

#include "support/LostServer.h"
#include "support/Relay.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using testsupport::Relay;
using testsupport::TestDb;

constexpr auto kVitalSign = "insert into Hemodialysis..tbVitals (BP, Temp) values (?, ?)";

struct Outcome {
    bool refused = false;
    db::Error::Kind kind = db::Error::Kind::Refused;
    QString message;
};

// A nurse's save of one vital sign through the program's connection.
Outcome save(db::Connection& c) {
    try {
        db::Transaction tx(c);
        c.send(kVitalSign, {"130/80", 37.1});
        tx.commit();
        return {};
    } catch (const db::Error& e) {
        return {true, e.kind(), e.message()};
    }
}

// The program's connection on a relay in front of the test's server, which can
// cut it at a commit, hold off new connections and end the ones it carries.
struct CommitOutcomeTest : ::testing::Test {
    TestDb db{TestDb::Schema::None};
    std::unique_ptr<Relay> relay;
    std::unique_ptr<db::Connection> c;

    void SetUp() override {
        if (!TestDb::onPostgres()) GTEST_SKIP() << "PostgreSQL only (HEMO_TEST_PG)";
        db->ensureDatabases({"Hemodialysis"});
        db.exec("create table Hemodialysis..tbVitals (BP varchar(10), Temp numeric(4,1))");
        relay = std::make_unique<Relay>();
        c = db::Connection::open(relay->settings(db));
    }
    int rows() { return db.scalar("select count(*) from Hemodialysis..tbVitals").toInt(); }
};

// The commit's answer lost on the way back: the server is asked what it did
// before anything is told, and the nurse is told that. Saving again never stores
// a row twice.
TEST_F(CommitOutcomeTest, ACommitWhoseAnswerIsLostIsAskedAfterBeforeAnythingIsTold) {
    using Kind = db::Error::Kind;
    const struct {
        const char* why;
        Relay::Cut cut;
        bool serverAway;     // new connections held off until the nurse saves again
        Outcome first;       // what the save is told
        int rowsAfterFirst;
        Outcome again;       // what Save pressed again is told
        int rowsAfterAgain;
    } kCases[] = {
        {"committed, then cut: the save went through", Relay::Cut::AfterCommit, false, {}, 1, {}, 2},
        {"cut before the commit reached the server: nothing was saved", Relay::Cut::BeforeCommit, false,
         {true, Kind::Unreachable, db::serverUnreachableMessage()}, 0, {}, 1},
        {"committed, then cut, the server away: not known, and Save again stores nothing more",
         Relay::Cut::AfterCommit, true, {true, Kind::OutcomeUnknown, db::outcomeUnknownMessage()}, 1,
         {true, Kind::Refused, db::earlierSaveStoredMessage()}, 1},
        {"cut before the commit, the server away: not known, and Save again stores it once",
         Relay::Cut::BeforeCommit, true, {true, Kind::OutcomeUnknown, db::outcomeUnknownMessage()}, 0, {}, 1},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.why);
        db.exec("delete from Hemodialysis..tbVitals");
        relay->cutAtNextCommit(k.cut);
        if (k.serverAway) relay->holdOff();
        const Outcome first = save(*c);
        EXPECT_EQ(first.refused, k.first.refused);
        EXPECT_EQ(first.message, k.first.message);
        if (k.first.refused) {
            EXPECT_EQ(first.kind, k.first.kind);
        }
        EXPECT_EQ(c->transactionDepth(), 0);
        EXPECT_EQ(rows(), k.rowsAfterFirst);

        relay->letIn();
        const Outcome again = save(*c);
        EXPECT_EQ(again.refused, k.again.refused);
        EXPECT_EQ(again.message, k.again.message);
        EXPECT_EQ(rows(), k.rowsAfterAgain);

        // An earlier save found stored refuses once: the next one goes through.
        EXPECT_FALSE(save(*c).refused);
        EXPECT_EQ(rows(), k.rowsAfterAgain + 1);
    }
}

// A connection the server ended between two actions (its restart, a session
// ended) is found gone before anything is sent, and opened again: the next read
// and the next save go through. Only an action cut in the middle is refused.
TEST_F(CommitOutcomeTest, ASessionEndedBetweenActionsIsFoundAgain) {
    // The session's end is read from what the server sent before it went: on the
    // relay, when the relay has closed the connection; directly, at once.
    const auto direct = db::Connection::open(db.settings());
    const struct {
        const char* why;
        db::Connection& on;
        std::function<void()> end;
    } kCases[] = {
        {"the server restarted", *c, [&] { relay->endConnections(); }},
        {"the session ended by the server", *direct,
         [&] {
             db.scalar("select count(pg_terminate_backend(pid, 5000)) from pg_stat_activity "
                       "where datname = current_database() and usename = current_user and pid <> pg_backend_pid()");
         }},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.why);
        k.on.scalar("select count(*) from Hemodialysis..tbVitals");
        k.end();
        EXPECT_NO_THROW(k.on.scalar("select count(*) from Hemodialysis..tbVitals"));
        k.end();
        const int before = rows();
        const Outcome saved = save(k.on);
        EXPECT_FALSE(saved.refused) << saved.message.toStdString();
        EXPECT_EQ(rows(), before + 1);
    }
    // A save cut between its statements is refused, and keeps nothing.
    const int before = rows();
    try {
        db::Transaction tx(*c);
        c->exec(kVitalSign, {"120/80", 36.5});
        relay->endConnections();
        c->exec(kVitalSign, {"120/80", 36.5});
        tx.commit();
        ADD_FAILURE() << "expected a refusal";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), db::serverUnreachableMessage());
    }
    EXPECT_EQ(rows(), before);
}

// What the nurse reads names what failed: a save refused before its commit, a read
// after a save of the same action that went through, a read alone.
TEST(LostDatabaseMessages, NameWhatWasUnderWay) {
    TestDb db{TestDb::Schema::None};
    db->ensureDatabases({"Hemodialysis"});
    db.exec("create table Hemodialysis..tbVitals (BP varchar(10), Temp numeric(4,1))");
    auto read = [&] { db.scalar("select count(*) from Hemodialysis..tbVitals"); };
    auto saveOne = [&] {
        db::Transaction tx(db.conn());
        db->send(kVitalSign, {"130/80", 37.1});
        tx.commit();
    };
    const struct {
        const char* why;
        std::function<void()> before;   // with the database there
        std::function<void()> act;      // with the database away
        db::Lost told;
    } kCases[] = {
        {"a save", [] { db::startUserAction(); }, saveOne, db::Lost::Save},
        {"a read alone", [] { db::startUserAction(); }, read, db::Lost::Read},
        {"a read after a save of the same action",
         [&] {
             db::startUserAction();
             saveOne();
         },
         read, db::Lost::ReadAfterSave},
        {"a read of the next action",
         [&] {
             saveOne();
             db::startUserAction();
         },
         read, db::Lost::Read},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.why);
        k.before();
        testsupport::LostServer away(db);
        ASSERT_TRUE(away.away());
        try {
            k.act();
            ADD_FAILURE() << "expected a refusal";
        } catch (const db::Error& e) {
            EXPECT_TRUE(e.unreachable());
            EXPECT_EQ(e.message(), TestDb::onPostgres() ? db::serverUnreachableMessage(k.told)
                                                        : db::fileUnreachableMessage(db.settings().sqlitePath, k.told));
        }
        EXPECT_EQ(db->transactionDepth(), 0);
    }
}

} // namespace
