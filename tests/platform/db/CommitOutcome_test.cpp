#include "platform/db/Connection.h"

#include "VitalSignSave.h"
#include "support/LostServer.h"
#include "support/Relay.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <memory>

namespace {

using testsupport::Relay;
using testsupport::TestDb;

using vitalsave::kVitalSign;
using vitalsave::Outcome;
using vitalsave::save;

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
        db.exec("create table Hemodialysis..tbSaveReceipt (SaveKey char(32) primary key, WindowName varchar(60), "
                "EmployeeCode varchar(20), SavedAt timestamp, Reference varchar(60))");
        relay = std::make_unique<Relay>();
        c = db::Connection::open(relay->settings(db));
    }
    // The nurse's vital signs saved (other saves write other ones).
    int rows() { return db.scalar("select count(*) from Hemodialysis..tbVitals where BP = '130/80'").toInt(); }
};

// The commit's answer lost on the way back: the server is asked what it did
// before anything is told, and the nurse is told that. A save in doubt is asked
// after by its own key at its next try, on whatever connection is open then, and
// by nothing else: other saves between go through without a word, and the save
// is stored once.
TEST_F(CommitOutcomeTest, ACommitWhoseAnswerIsLostIsAskedAfterByTheSavesKey) {
    using Kind = db::Error::Kind;
    const struct {
        const char* why;
        Relay::Cut cut;
        bool serverAway;     // new connections held off until the nurse saves again
        Outcome first;       // what the save is told
        int rowsAfterFirst;
        bool newConnection;  // saved again on another connection (an unlock, a reconnect)
        Outcome again;       // what Save pressed again is told
        int rowsAfterAgain;
    } kCases[] = {
        {"committed, then cut: the save went through", Relay::Cut::AfterCommit, false, {}, 1, false, {}, 2},
        {"cut before the commit reached the server: nothing was saved", Relay::Cut::BeforeCommit, false,
         {true, Kind::Unreachable, db::serverUnreachableMessage()}, 0, false, {}, 1},
        {"committed, then cut, the server away: not known, and Save again stores nothing more",
         Relay::Cut::AfterCommit, true, {true, Kind::OutcomeUnknown, db::outcomeUnknownMessage()}, 1, false,
         {true, Kind::EarlierSaveStored, db::earlierSaveStoredMessage()}, 1},
        {"as above, saved again on another connection", Relay::Cut::AfterCommit, true,
         {true, Kind::OutcomeUnknown, db::outcomeUnknownMessage()}, 1, true,
         {true, Kind::EarlierSaveStored, db::earlierSaveStoredMessage()}, 1},
        {"cut before the commit, the server away: not known, and Save again stores it once",
         Relay::Cut::BeforeCommit, true, {true, Kind::OutcomeUnknown, db::outcomeUnknownMessage()}, 0, false, {}, 1},
        {"as above, saved again on another connection", Relay::Cut::BeforeCommit, true,
         {true, Kind::OutcomeUnknown, db::outcomeUnknownMessage()}, 0, true, {}, 1},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.why);
        db.exec("delete from Hemodialysis..tbVitals");
        db::SaveKey key;
        relay->cutAtNextCommit(k.cut);
        if (k.serverAway) relay->holdOff();
        const Outcome first = save(*c, &key);
        EXPECT_EQ(first.refused, k.first.refused);
        EXPECT_EQ(first.message, k.first.message);
        if (k.first.refused) {
            EXPECT_EQ(first.kind, k.first.kind);
        }
        EXPECT_EQ(key.inDoubt, k.serverAway);
        EXPECT_EQ(c->transactionDepth(), 0);
        EXPECT_EQ(rows(), k.rowsAfterFirst);

        relay->letIn();
        // Another window's save, and a save without a key, between: no word of the save in doubt.
        db::SaveKey other;
        EXPECT_FALSE(save(*c, &other, "110/70").refused);
        EXPECT_FALSE(save(*c, nullptr, "110/70").refused);
        EXPECT_EQ(rows(), k.rowsAfterFirst);

        std::unique_ptr<db::Connection> other2;
        if (k.newConnection) other2 = db::Connection::open(relay->settings(db));
        db::Connection& again2 = k.newConnection ? *other2 : *c;
        if (!first.refused || first.kind != Kind::OutcomeUnknown) key.clear();   // the window went on
        const Outcome again = save(again2, &key);
        EXPECT_EQ(again.refused, k.again.refused);
        EXPECT_EQ(again.message, k.again.message);
        if (k.again.refused) {
            EXPECT_EQ(again.kind, k.again.kind);
        }
        EXPECT_EQ(rows(), k.rowsAfterAgain);

        // Pressed once more under the same key (the window kept it by mistake): never stored again.
        if (key.made()) {
            EXPECT_EQ(save(again2, &key).kind, Kind::EarlierSaveStored);
            EXPECT_EQ(rows(), k.rowsAfterAgain);
        }
    }
}

// A window closed over a save in doubt asks after it without saving anything.
TEST_F(CommitOutcomeTest, ASaveInDoubtIsAskedAfterWithoutSavingAnything) {
    const struct {
        const char* why;
        Relay::Cut cut;
        db::SaveFate fate;
        int rows;
    } kCases[] = {
        {"committed before the cut", Relay::Cut::AfterCommit, db::SaveFate::Stored, 1},
        {"cut before the commit", Relay::Cut::BeforeCommit, db::SaveFate::NotStored, 0},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.why);
        db.exec("delete from Hemodialysis..tbVitals");
        db::SaveKey key;
        relay->cutAtNextCommit(k.cut);
        relay->holdOff();
        EXPECT_EQ(save(*c, &key).kind, db::Error::Kind::OutcomeUnknown);
        EXPECT_EQ(c->askAfter(key), db::SaveFate::NotKnown) << "the server cannot be asked yet";
        EXPECT_TRUE(key.inDoubt);
        relay->letIn();
        EXPECT_EQ(c->askAfter(key), k.fate);
        EXPECT_EQ(rows(), k.rows);
        EXPECT_FALSE(key.inDoubt);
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
