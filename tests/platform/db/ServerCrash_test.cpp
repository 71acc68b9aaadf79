// A ward's server that crashes (an immediate stop, a power cut) under the program,
// on a server of the test's own: a save waiting in its commit, the server back
// with other workstations' transactions given the ids the crash took back, then
// Save again; and a crash while the program is idle.
#include "platform/db/Connection.h"

#include "VitalSignSave.h"
#include "support/CrashableServer.h"
#include "support/Relay.h"
#include "support/TestDb.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

// (Named: the test files of a folder are compiled together.)
namespace servercrash {

using testsupport::CrashableServer;
using testsupport::Relay;

using vitalsave::kVitalSign;

struct ServerCrashTest : ::testing::Test {
    // One server for the suite: a cluster takes seconds to make.
    static inline std::unique_ptr<CrashableServer> server;
    std::unique_ptr<db::Connection> direct;   // the test's own look at the server

    static void TearDownTestSuite() { server.reset(); }
    void SetUp() override {
        // Run with the database tests on PostgreSQL; the server is the test's own.
        if (!testsupport::TestDb::onPostgres()) GTEST_SKIP() << "PostgreSQL only (HEMO_TEST_PG)";
        if (!server) server = std::make_unique<CrashableServer>();
        ASSERT_TRUE(server->running() || server->start()) << server->failure().toStdString();
        direct = db::Connection::open(server->settings());
        direct->ensureDatabases({"Hemodialysis"});
        direct->exec("drop table if exists Hemodialysis..tbVitals");
        direct->exec("drop table if exists Hemodialysis..tbSaveReceipt");
        direct->exec("create table Hemodialysis..tbVitals (BP varchar(10), Temp numeric(4,1))");
        direct->exec("create table Hemodialysis..tbSaveReceipt (SaveKey char(32) primary key, WindowName varchar(60), "
                     "EmployeeCode varchar(20), SavedAt timestamp, Reference varchar(60))");
    }
    int rows() { return direct->scalar("select count(*) from Hemodialysis..tbVitals where BP = '130/80'").toInt(); }
    // A write whose statements reached the server, which crashes and comes back
    // (new connections held off) before its commit goes: what the nurse is told.
    QString commitAcrossACrash(Relay& relay, db::Connection& c, db::SaveKey* key = nullptr) {
        try {
            std::optional<db::SavingUnder> under;
            if (key) under.emplace(c, *key);
            db::Transaction tx(c);
            c.exec(kVitalSign, {"130/80", 37.1});   // the receipt and the row, sent: the transaction has its id
            relay.holdOff();
            server->crash();
            EXPECT_TRUE(server->start());
            tx.commit();
            ADD_FAILURE() << "the commit cannot have been answered";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.kind(), db::Error::Kind::OutcomeUnknown) << e.message().toStdString();
            return e.message();
        }
        return {};
    }
    // Another workstation's short transactions: after a crash they are given the
    // transaction ids that the crash took back.
    void otherWorkstations(int transactions) {
        for (int i = 0; i < transactions; ++i) {
            db::Transaction tx(*direct);
            direct->exec(kVitalSign, {"110/70", 36.8});
            tx.commit();
        }
    }
};

// The save's statements reached the server and it crashed before its commit could
// be told: nothing of it was stored. The nurse is told that it may or may not have
// reached the database while the server cannot be asked; other workstations then
// run transactions under the ids the crash took back; Save again stores it, once,
// and says nothing of an earlier save.
TEST_F(ServerCrashTest, ASaveCutByACrashIsNeverToldStoredAndIsStoredOnceByItsNextTry) {
    Relay relay(QStringLiteral("127.0.0.1"), server->port());
    auto c = db::Connection::open(relay.route(server->settings()));
    db::SaveKey key;
    EXPECT_EQ(commitAcrossACrash(relay, *c, &key), db::outcomeUnknownMessage());
    EXPECT_TRUE(key.inDoubt);
    direct->reopen();
    otherWorkstations(20);
    EXPECT_EQ(rows(), 0) << "the crash took the save back";

    relay.letIn();
    db::SavingUnder under(*c, key);
    db::Transaction tx(*c);
    c->exec(kVitalSign, {"130/80", 37.1});
    EXPECT_NO_THROW(tx.commit()) << "the save is stored now, not told it was stored before";
    EXPECT_EQ(rows(), 1);
}

// A step that no window's save names (a cancellation from a list), cut by a
// crash in its commit: never told done. Other workstations then take the
// transaction ids the crash took back; the step is asked after by its own key,
// at the next start, and found not stored.
TEST_F(ServerCrashTest, AStepCutByACrashIsNeverToldDone) {
    Relay relay(QStringLiteral("127.0.0.1"), server->port());
    QTemporaryDir journal;
    auto c = db::Connection::open(relay.route(server->settings()));
    c->keyEveryWrite(journal.path());
    EXPECT_EQ(commitAcrossACrash(relay, *c), db::stepOutcomeUnknownMessage());
    direct->reopen();
    otherWorkstations(20);
    relay.letIn();
    c.reset();   // (the program ends: its journal is the next start's to take)
    auto next = db::Connection::open(relay.route(server->settings()));
    next->keyEveryWrite(journal.path());
    const QList<db::KeptWrite> left = next->writesInDoubt();
    ASSERT_EQ(left.size(), 1);
    db::SaveKey key = left.front().key;
    EXPECT_EQ(next->askAfter(key), db::SaveFate::NotStored);
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(next->writesInDoubt().isEmpty());
}

// The server crashed and came back while the program was idle: the first save
// after it goes through without a word (the connection the crash ended is found
// ended before anything of the save is sent).
// The server's words on the way out (a warning, at an immediate stop) are enough:
// the close itself may not have arrived yet.
TEST_F(ServerCrashTest, TheFirstSaveAfterACrashWhileIdleGoesThrough) {
    Relay relay(QStringLiteral("127.0.0.1"), server->port());
    relay.keepClientsOpen();
    auto c = db::Connection::open(relay.route(server->settings()));
    c->scalar("select count(*) from Hemodialysis..tbVitals");
    server->crash();
    ASSERT_TRUE(QTest::qWaitFor([&relay] { return relay.serverCloses() > 0; }, 10000));
    ASSERT_TRUE(server->start());
    db::SaveKey key;
    db::SavingUnder under(*c, key);
    db::Transaction tx(*c);
    EXPECT_NO_THROW(c->exec(kVitalSign, {"130/80", 37.1}));
    EXPECT_NO_THROW(tx.commit());
    direct->reopen();
    EXPECT_EQ(rows(), 1);
}

} // namespace servercrash
