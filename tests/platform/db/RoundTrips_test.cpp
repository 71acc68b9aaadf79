#include "platform/db/Connection.h"
#include "platform/db/DeclaredLengths.h"

#include "support/Relay.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

using testsupport::TestDb;

constexpr auto kVitalsWrite = "insert into Hemodialysis..tbVitals (ID, BP) values (?, ?)";

struct PipelineTest : ::testing::Test {
    TestDb db{TestDb::Schema::None};

    void SetUp() override {
        db->ensureDatabases({"Hemodialysis"});
        db.exec("create table Hemodialysis..tbVitals (ID integer primary key, BP varchar(10))");
    }
    int rows() { return db.scalar("select count(*) from Hemodialysis..tbVitals").toInt(); }
};

// On PostgreSQL a statement is one round trip with its values, and what nobody
// waits for goes with what is waited for: the program's own count and the
// relay's, which sees the bytes go back and forth, agree.
TEST_F(PipelineTest, EachWaitIsOneRoundTripAndWhatIsSentAheadGoesWithIt) {
    if (!TestDb::onPostgres()) GTEST_SKIP() << "PostgreSQL only (HEMO_TEST_PG)";
    testsupport::Relay relay;
    const auto c = db::Connection::open(relay.settings(db));
    c->exec(kVitalsWrite, {1, "120/80"});   // the table's declared sizes, read once per connection
    int id = 100;
    auto write = [&](db::Connection& on) { on.send(kVitalsWrite, {++id, "130/80"}); };
    const struct {
        const char* why;
        std::function<void()> run;
        quint64 roundTrips;
        int written;
    } kCases[] = {
        {"a plain query", [&] { c->query("select BP from Hemodialysis..tbVitals where ID = ?", {1}); }, 1, 0},
        {"a save of begin, five writes sent ahead and commit",
         [&] {
             db::Transaction tx(*c);
             for (int i = 0; i < 5; ++i) write(*c);
             tx.commit();
         },
         2, 5},
        {"a save whose first statement is a read",
         [&] {
             db::Transaction tx(*c);
             c->scalar("select max(ID) from Hemodialysis..tbVitals");
             for (int i = 0; i < 5; ++i) write(*c);
             tx.commit();
         },
         2, 5},
        {"writes whose answers are waited for", [&] {
             db::Transaction tx(*c);
             c->exec(kVitalsWrite, {++id, "110/70"});
             c->exec(kVitalsWrite, {++id, "110/70"});
             tx.commit();
         },
         3, 2},
        {"a savepoint inside a save",
         [&] {
             db::Transaction tx(*c);
             write(*c);
             {
                 db::Transaction inner(*c);
                 write(*c);
                 inner.commit();
             }
             {
                 db::Transaction undone(*c);
                 write(*c);
             }
             tx.commit();
         },
         2, 2},
        {"reads that do not wait on one another",
         [&] {
             const QList<db::Recordset> read = c->queryAll({{"select count(*) from Hemodialysis..tbVitals", {}},
                                                            {"select BP from Hemodialysis..tbVitals where ID = ?", {1}},
                                                            {"select localtimestamp(0)", {}}});
             ASSERT_EQ(read.size(), 3);
             EXPECT_EQ(read[1].text("BP"), "120/80");
         },
         1, 0},
        {"a transaction that writes nothing", [&] { db::Transaction tx(*c); tx.commit(); }, 0, 0},
        // Read with the statements before: a save's time, a window's box lengths.
        {"the server's clock", [&] { c->now(); }, 0, 0},
        {"the columns' lengths", [&] { EXPECT_EQ(db::declaredLengths(*c, "Hemodialysis..tbVitals").value("bp"), 10); },
         0, 0},
        {"one rolled back after its first statement",
         [&] {
             db::Transaction tx(*c);
             c->exec(kVitalsWrite, {++id, "140/90"});
         },
         2, 0},
        // A record outside a transaction waits for the next statement, and goes with it.
        {"records deferred", [&] { for (int i = 0; i < 3; ++i) c->defer(kVitalsWrite, {++id, "150/90"}); }, 0, 0},
        {"the read after them",
         [&] { EXPECT_EQ(c->scalar("select count(*) from Hemodialysis..tbVitals where BP = '150/90'").toInt(), 3); }, 1,
         3},
        {"records deferred, then a save", [&] {
             c->defer(kVitalsWrite, {++id, "150/90"});
             db::Transaction tx(*c);
             write(*c);
             tx.commit();
         },
         2, 2},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.why);
        const int before = rows();
        const quint64 mine = c->roundTrips();
        relay.resetRoundTrips();
        k.run();
        EXPECT_EQ(c->roundTrips() - mine, k.roundTrips);
        EXPECT_EQ(relay.roundTrips(), k.roundTrips);
        EXPECT_EQ(rows() - before, k.written);
    }
    // The clock is the server's, however it is read.
    EXPECT_LE(std::abs(c->now().secsTo(c->scalar("select localtimestamp(0)").toDateTime())), 1);
}

// What the tables declare, asked for ahead (a start's), goes with the next read
// and takes no round trip of its own; not asked for, it takes one when first needed.
TEST_F(PipelineTest, TheTablesDeclarationsAskedAheadGoWithTheNextRead) {
    if (!TestDb::onPostgres()) GTEST_SKIP() << "PostgreSQL only (HEMO_TEST_PG)";
    testsupport::Relay relay;
    for (const bool ahead : {false, true}) {
        SCOPED_TRACE(ahead ? "asked ahead" : "not asked ahead");
        const auto c = db::Connection::open(relay.settings(db));
        if (ahead) c->readDeclarationsWithNextRead();
        relay.resetRoundTrips();
        EXPECT_EQ(c->scalar("select count(*) from Hemodialysis..tbVitals").toInt(), 0);
        EXPECT_EQ(db::declaredLengths(*c, "Hemodialysis..tbVitals").value("bp"), 10);
        EXPECT_EQ(relay.roundTrips(), ahead ? 1u : 2u);
    }
}

// A deferred record that the engine refuses is told to nobody: the statement it
// went with, and the records before it, are not touched by it. What is deferred
// when the connection closes still goes.
TEST_F(PipelineTest, ADeferredRecordRefusedStopsNothingAndOneLeftGoesAtTheClose) {
    db.exec(kVitalsWrite, {1, "120/80"});
    {
        const auto c = db::Connection::open(db.settings());
        c->defer(kVitalsWrite, {2, "130/80"});
        c->defer(kVitalsWrite, {1, "999/99"});   // a key already held
        EXPECT_EQ(c->scalar("select count(*) from Hemodialysis..tbVitals").toInt(), 2);
        c->defer(kVitalsWrite, {3, "140/90"});
    }
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(db.scalar("select BP from Hemodialysis..tbVitals where ID = 1").toString(), "120/80");
}

// A write sent ahead that the engine refuses is told where the save next waits
// (on PostgreSQL) or at once (on SQLite), in words, and nothing of the save is
// kept; the connection goes on.
TEST_F(PipelineTest, AWriteSentAheadThatIsRefusedRefusesItsWholeSave) {
    db.exec(kVitalsWrite, {1, "120/80"});
    const QString refused = db::engineRefusedMessage();
    const struct {
        const char* why;
        std::function<void(db::Connection&)> after;   // what follows the refused write
    } kCases[] = {
        {"told at the next read", [](db::Connection& c) { c.query("select ID from Hemodialysis..tbVitals"); }},
        {"told at the commit", [](db::Connection&) {}},
        {"a later write of the save is refused too",
         [](db::Connection& c) {
             try {
                 c.query("select ID from Hemodialysis..tbVitals");
             } catch (const db::Error&) {
             }
             c.exec(kVitalsWrite, {3, "100/60"});
         }},
        {"a refusal passed over does not let the save commit",
         [](db::Connection& c) {
             try {
                 c.query("select ID from Hemodialysis..tbVitals");
             } catch (const db::Error&) {
             }
         }},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.why);
        try {
            db::Transaction tx(db.conn());
            db->send(kVitalsWrite, {2, "130/80"});
            db->send(kVitalsWrite, {1, "duplicate"});
            k.after(db.conn());
            tx.commit();
            ADD_FAILURE() << "expected a refusal";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.message(), refused);
        }
        EXPECT_EQ(db->transactionDepth(), 0);
        EXPECT_EQ(rows(), 1);
    }
    db::Transaction tx(db.conn());
    db->send(kVitalsWrite, {2, "130/80"});
    tx.commit();
    EXPECT_EQ(rows(), 2) << "the next save goes through";
}

// Every outermost transaction runs the connection's check before anything of it
// can be committed, each time: its refusal rolls the save back whole.
TEST_F(PipelineTest, TheTransactionCheckRefusesBeforeAnythingIsCommitted) {
    db.exec("create table Hemodialysis..tbVersion (Version integer)");
    db.exec("insert into Hemodialysis..tbVersion (Version) values (?)", {1});
    const QString upgraded = "The database was upgraded.";
    db->setTransactionCheck({{"select max(Version) from Hemodialysis..tbVersion", {}}, [&](const db::Recordset& rs) {
                                 if (rs.value(0, 0).toInt() > 1) throw db::Error(upgraded);
                             }});
    auto save = [&](int id, bool readFirst) {
        db::Transaction tx(db.conn());
        if (readFirst) db.scalar("select count(*) from Hemodialysis..tbVitals");
        db->send(kVitalsWrite, {id, "130/80"});
        tx.commit();
    };
    save(1, false);
    // Another workstation upgrades between two saves of this one.
    const auto other = db::Connection::open(db.settings());
    other->exec("insert into Hemodialysis..tbVersion (Version) values (?)", {2});
    for (const bool readFirst : {false, true}) {
        SCOPED_TRACE(readFirst ? "a save that reads first" : "a save of writes alone");
        try {
            save(2, readFirst);
            ADD_FAILURE() << "expected a refusal";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.message(), upgraded);
        }
        EXPECT_EQ(rows(), 1);
        EXPECT_EQ(db->transactionDepth(), 0);
    }
}

} // namespace
