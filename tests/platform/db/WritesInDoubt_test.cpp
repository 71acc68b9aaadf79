// Every write answers for itself by its own key: a step that no window's save
// names, a record nobody waits for, and the question asked after a lost commit,
// which never wedges the connection, never ends another workstation's session,
// and is never lost with the program.
#include "platform/db/Connection.h"
#include "platform/db/ServerWait.h"

#include "VitalSignSave.h"
#include "support/Relay.h"
#include "support/TestDb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

// (Named: the test files of a folder are compiled together.)
namespace writesindoubt {

using testsupport::Relay;
using testsupport::TestDb;
using Kind = db::Error::Kind;

using vitalsave::kVitalSign;
using vitalsave::Outcome;
using vitalsave::save;

struct WritesInDoubtTest : ::testing::Test {
    TestDb db{TestDb::Schema::None};
    QTemporaryDir journal;
    std::unique_ptr<Relay> relay;
    std::unique_ptr<db::Connection> c;

    void SetUp() override {
        if (!TestDb::onPostgres()) GTEST_SKIP() << "PostgreSQL only (HEMO_TEST_PG)";
        db->ensureDatabases({"Hemodialysis"});
        db.exec("create table Hemodialysis..tbVitals (BP varchar(10), Temp numeric(4,1))");
        db.exec("create table Hemodialysis..tbSaveReceipt (SaveKey char(32) primary key, WindowName varchar(60) not null, "
                "EmployeeCode varchar(20), SavedAt timestamp not null, Reference varchar(60))");
        relay = std::make_unique<Relay>();
        c = open();
    }
    // The program's connection through the relay, every write keyed, its journal in `folder`.
    std::unique_ptr<db::Connection> open(const QString& folder = {}, db::Settings settings = {}) {
        if (settings.database.isEmpty()) settings = relay->settings(db);
        auto out = db::Connection::open(settings);
        out->keyEveryWrite(folder.isEmpty() ? journal.path() : folder);
        return out;
    }
    int rows(const char* bp = "130/80") {
        return db.scalar("select count(*) from Hemodialysis..tbVitals where BP = ?", {bp}).toInt();
    }
    int receipts() { return db.scalar("select count(*) from Hemodialysis..tbSaveReceipt").toInt(); }
    qsizetype kept(const QString& folder = {}) {
        return QDir(folder.isEmpty() ? journal.path() : folder).entryList({"*.key"}, QDir::Files).size();
    }
    // Another workstation's sessions that are still on the server, inside a transaction or idle.
    int otherSessions() {
        return db.scalar("select count(*) from pg_stat_activity where datname = current_database() and "
                         "pid <> pg_backend_pid()")
            .toInt();
    }
};

// A step without a window's key (a cancellation, a posting from a list) is asked
// after by a key of its own: never by a transaction id, which a crash hands to
// another workstation. What cannot be asked yet is kept on disk, and the next
// start asks it and learns the truth. So is a write of one statement made outside
// any transaction: it goes in a transaction of its own, under its own key.
TEST_F(WritesInDoubtTest, AStepIsAskedAfterByAKeyOfItsOwn) {
    const struct {
        const char* why;
        Relay::Cut cut;
        bool serverAway;
        Outcome told;
        int rows;
        db::SaveFate atNextStart;
    } kCases[] = {
        {"committed, then cut: told done", Relay::Cut::AfterCommit, false, {}, 1, db::SaveFate::NotStored},
        {"cut before the commit: told nothing was saved", Relay::Cut::BeforeCommit, false,
         {true, Kind::Unreachable, db::serverUnreachableMessage()}, 0, db::SaveFate::NotStored},
        {"committed, then cut, the server away: not known, then stored", Relay::Cut::AfterCommit, true,
         {true, Kind::OutcomeUnknown, db::stepOutcomeUnknownMessage()}, 1, db::SaveFate::Stored},
        {"cut before the commit, the server away: not known, then not stored", Relay::Cut::BeforeCommit, true,
         {true, Kind::OutcomeUnknown, db::stepOutcomeUnknownMessage()}, 0, db::SaveFate::NotStored},
    };
    for (const bool alone : {false, true})
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.why);
        SCOPED_TRACE(alone ? "one statement outside a transaction" : "in a transaction");
        db.exec("delete from Hemodialysis..tbVitals");
        c->scalar("select 1");   // connected again after the last case's cut
        relay->cutAtNextCommit(k.cut);
        if (k.serverAway) relay->holdOff();
        const Outcome told = alone ? vitalsave::saveAlone(*c) : save(*c);
        EXPECT_EQ(told.refused, k.told.refused);
        EXPECT_EQ(told.message, k.told.message);
        if (k.told.refused) {
            EXPECT_EQ(told.kind, k.told.kind);
        }
        EXPECT_EQ(rows(), k.rows);
        EXPECT_EQ(kept(), k.serverAway ? 1 : 0) << "kept on disk until its fate is known";

        // Other workstations take transaction ids meanwhile; the next start asks by the key.
        for (int i = 0; i < 5; ++i) save(db.conn(), nullptr, "110/70");
        relay->letIn();
        auto next = open();
        const QList<db::KeptWrite> left = next->writesInDoubt();
        ASSERT_EQ(left.size(), k.serverAway ? 1 : 0);
        if (k.serverAway) {
            db::SaveKey key = left.front().key;
            EXPECT_EQ(next->askAfter(key), k.atNextStart);
            EXPECT_EQ(rows(), k.rows);
        }
        EXPECT_EQ(kept(), 0);
        EXPECT_TRUE(next->writesInDoubt().isEmpty());
    }
}

// A transaction that only reads keeps no receipt and nothing on disk; one that
// writes keeps one receipt, and nothing on disk once answered.
TEST_F(WritesInDoubtTest, OnlyATransactionThatWritesLeavesAReceipt) {
    {
        db::Transaction tx(*c);
        c->query("select count(*) from Hemodialysis..tbVitals");
        tx.commit();
    }
    EXPECT_EQ(receipts(), 0);
    EXPECT_FALSE(save(*c).refused);
    EXPECT_EQ(receipts(), 1);
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(kept(), 0);
}

// A transaction's receipt goes with its first write, never with its begin: one that
// only reads (a step's, or a window's save that wrote nothing) takes no transaction
// id and writes no receipt. One that writes writes its receipt once, ahead of its own
// writes, whether its first write goes with a read or with its commit; and there,
// too, a try whose key is stored already stores nothing more.
TEST_F(WritesInDoubtTest, TheReceiptGoesWithTheFirstWriteSoThatAReadTakesNoTransactionId) {
    constexpr auto kXid = "select pg_current_xact_id_if_assigned()::text";
    // The transaction's id after the statements that went so far: null while it has none.
    QVariant xidRead;
    const struct {
        const char* why;
        bool windowKey;
        std::function<void(db::Connection&)> work;   // inside the transaction
        bool writes;
    } kCases[] = {
        {"a step that only reads", false, [](db::Connection& on) { on.query("select count(*) from Hemodialysis..tbVitals"); },
         false},
        {"a window's save that only reads", true,
         [](db::Connection& on) { on.query("select count(*) from Hemodialysis..tbVitals"); }, false},
        {"a save whose first write is waited for", true,
         [&](db::Connection& on) {
             on.query("select count(*) from Hemodialysis..tbVitals");
             on.exec(kVitalSign, {"130/80", 37.1});
         },
         true},
        {"a save whose first write goes with its commit", true,
         [](db::Connection& on) {
             on.query("select count(*) from Hemodialysis..tbVitals");
             on.send(kVitalSign, {"130/80", 37.1});
         },
         true},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.why);
        db.exec("delete from Hemodialysis..tbVitals");
        db.exec("delete from Hemodialysis..tbSaveReceipt");
        db::SaveKey key;
        key.window = QStringLiteral("frmVitalSigns");
        const auto step = [&] {
            std::optional<db::SavingUnder> under;
            if (k.windowKey) under.emplace(*c, key);
            db::Transaction tx(*c);
            k.work(*c);
            xidRead = c->scalar(kXid);
            tx.commit();
        };
        ASSERT_NO_THROW(step());
        EXPECT_EQ(xidRead.isNull(), !k.writes) << xidRead.toString().toStdString();
        EXPECT_EQ(receipts(), k.writes ? 1 : 0);
        EXPECT_EQ(rows(), k.writes ? 1 : 0);
        EXPECT_EQ(kept(), 0);
        if (!k.writes) continue;
        // In the same transaction, and ahead of the save's own write.
        const QVariant order = db.scalar("select r.cmin::text::int < v.cmin::text::int and r.xmin = v.xmin "
                                         "from Hemodialysis..tbSaveReceipt r, Hemodialysis..tbVitals v");
        EXPECT_TRUE(order.toBool()) << "the receipt goes first, in the save's own transaction";
        // Saved again under the same key (its window kept it): stored already, nothing more.
        try {
            step();
            ADD_FAILURE() << "saved again under a stored key";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.kind(), Kind::EarlierSaveStored);
        }
        EXPECT_EQ(rows(), 1);
        EXPECT_EQ(receipts(), 1);
        EXPECT_EQ(c->transactionDepth(), 0);
        EXPECT_EQ(kept(), 0);
    }
}

// The question after a lost commit is a transaction of its own whose rollback
// goes apart: when it fails (timed out, refused, stopped by the nurse) the answer
// is "not known yet", and the next read and the next save go through.
TEST_F(WritesInDoubtTest, AQuestionThatFailsLeavesTheConnectionClean) {
    // Stop Waiting pressed as soon as a wait shows.
    struct StopAtOnce : db::WaitWindow {
        StopAtOnce() { QTimer::singleShot(0, [this] { giveUp(db::Waited::Stop); }); }
    };
    // Another session holds the key's receipt inside its transaction: the question waits on it.
    const auto holdTheKey = [&](db::SaveKey& key) {
        db->begin();
        db->exec("insert into Hemodialysis..tbSaveReceipt (SaveKey, WindowName, SavedAt) values (?, 'x', now())",
                 {key.id});
    };
    const auto letTheKeyGo = [&] { db->rollback(); };
    const struct {
        const char* why;
        std::function<void(db::SaveKey&)> before;   // makes the question fail
        std::function<void()> after;
    } kCases[] = {
        {"the question times out behind another's lock on the key", holdTheKey, letTheKeyGo},
        {"the question is refused",
         [&](db::SaveKey&) { db.exec("alter table Hemodialysis..tbSaveReceipt rename to tbsavereceipt_away"); },
         [&] { db.exec("alter table Hemodialysis..tbsavereceipt_away rename to tbSaveReceipt"); }},
        {"the nurse stops the question", holdTheKey, letTheKeyGo},
    };
    for (size_t i = 0; i < std::size(kCases); ++i) {
        const auto& k = kCases[i];
        SCOPED_TRACE(k.why);
        db::Settings s = relay->settings(db);
        s.timeoutSeconds = i == 0 ? 1 : 120;
        auto asked = open({}, s);
        db::SaveKey key;
        key.renew();
        key.sent = true;
        key.inDoubt = true;
        k.before(key);
        db::SaveFate fate;
        {
            std::optional<db::WaitWindowsWhile> stopping;
            if (i == 2)
                stopping.emplace([](db::Awaiting, const QElapsedTimer&) { return std::make_unique<StopAtOnce>(); });
            fate = asked->askAfter(key);
        }
        EXPECT_EQ(fate, db::SaveFate::NotKnown);
        EXPECT_TRUE(key.inDoubt);
        k.after();
        EXPECT_NO_THROW(asked->scalar("select count(*) from Hemodialysis..tbVitals")) << "the next read";
        const int before = rows();
        const Outcome saved = save(*asked);
        EXPECT_FALSE(saved.refused) << saved.message.toStdString();
        EXPECT_EQ(rows(), before + 1) << "the next save";
        EXPECT_EQ(asked->askAfter(key), db::SaveFate::NotStored) << "asked again, it answers";
    }
}

// A commit whose answer was lost while the workstation's old session lives on
// the server (its client vanished without a word): that session, named by its
// process and its start, is ended before the question, so the answer is final at
// once. A session of another workstation that took the same process number is
// never ended.
TEST_F(WritesInDoubtTest, OnlyTheOldSessionOfTheWriteIsEndedBeforeItsQuestion) {
    c.reset();
    relay->keepServerSessions();
    db::Settings s = relay->settings(db);
    s.idleInTransactionSeconds = 600;   // the server would not end it by itself in the test's time
    auto saving = open({}, s);
    const struct {
        const char* why;
        Relay::Cut cut;
        Outcome told;
        int rows;
    } kCases[] = {
        {"the commit never reached the old session", Relay::Cut::BeforeCommit,
         {true, Kind::Unreachable, db::serverUnreachableMessage()}, 0},
        {"the old session committed", Relay::Cut::AfterCommit, {}, 1},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.why);
        db.exec("delete from Hemodialysis..tbVitals");
        db::SaveKey key;
        key.window = QStringLiteral("Vital Signs");
        saving->scalar("select 1");
        relay->cutAtNextCommit(k.cut);
        QElapsedTimer took;
        took.start();
        const Outcome told = save(*saving, &key);
        EXPECT_LT(took.elapsed(), 15000) << "the old session was ended, not waited for";
        EXPECT_EQ(told.refused, k.told.refused);
        EXPECT_EQ(told.message, k.told.message);
        EXPECT_EQ(rows(), k.rows);
        EXPECT_EQ(otherSessions(), 1) << "only the saving connection's new session is left";
        EXPECT_FALSE(key.inDoubt);
    }

    // Another workstation whose session has the number of a session of ours that is gone.
    auto other = db::Connection::open(db.settings());
    const int pid = other->scalar("select pg_backend_pid()").toInt();
    db::SaveKey key;
    key.renew();
    key.sent = true;
    key.inDoubt = true;
    key.holderPid = pid;
    key.holderStart = QStringLiteral("1234567890.5");
    EXPECT_EQ(saving->askAfter(key), db::SaveFate::NotStored);
    EXPECT_NO_THROW(other->scalar("select 1")) << "its session lives on";
    EXPECT_EQ(other->scalar("select pg_backend_pid()").toInt(), pid);
}

// A record nobody waits for (an audit line) is kept on disk from the moment it
// is written until the server has it: cut on its way, it goes again and is kept
// once; left by a killed program, the next start sends it; sent twice (a copy of
// the journal as a crash may leave it), the server keeps it once.
TEST_F(WritesInDoubtTest, ARecordIsKeptOnDiskUntilTheServerHasItAndStoredOnce) {
    // Cut with its answer lost: the server ran it, the workstation never heard.
    c->defer(kVitalSign, {"120/80", 36.6});
    EXPECT_EQ(kept(), 1);
    relay->cutAtNextCommit(Relay::Cut::AfterCommit);
    EXPECT_THROW(c->exec("commit"), db::Error);
    EXPECT_EQ(rows("120/80"), 1);
    EXPECT_EQ(kept(), 1) << "its answer was lost";
    EXPECT_NO_THROW(c->scalar("select 1"));
    EXPECT_EQ(rows("120/80"), 1) << "sent again, stored once";
    EXPECT_EQ(kept(), 0);

    // Left by a program killed before it could send it; and a copy of it sent twice.
    QTemporaryDir copy;
    {
        auto killed = open();
        killed->defer(kVitalSign, {"125/85", 36.7});
        for (const QString& f : QDir(journal.path()).entryList({"*.key"}, QDir::Files))
            ASSERT_TRUE(QFile::copy(journal.filePath(f), copy.filePath(f)));
        killed->reopen();   // (its records go before it closes: as a run that got its answer)
    }
    EXPECT_EQ(rows("125/85"), 1);
    EXPECT_EQ(kept(), 0);
    auto next = open(copy.path());
    EXPECT_NO_THROW(next->scalar("select 1"));
    EXPECT_EQ(rows("125/85"), 1) << "the copy found stored: not written twice";
    EXPECT_EQ(kept(copy.path()), 0);
}

} // namespace writesindoubt
