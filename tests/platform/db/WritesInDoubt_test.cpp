// Every write answers for itself by its own key: a step that no window's save
// names, a record nobody waits for, and the question asked after a lost commit,
// which never wedges the connection, never ends another workstation's session,
// and is never lost with the program.
#include "platform/db/Connection.h"
#include "platform/db/KeyRoad.h"
#include "platform/db/ProgramDatabase.h"
#include "platform/db/ServerWait.h"

#include "JournalShim.h"
#include "VitalSignSave.h"
#include "support/DatabaseLog.h"
#include "support/PrivateServer.h"
#include "support/Relay.h"
#include "support/TestDb.h"

#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QTest>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

#include <cerrno>

#include <unistd.h>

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
    // The keys kept in the journal, whichever program's folder holds them (those set aside aside).
    static QStringList keyFiles(const QString& folder) {
        QStringList out;
        QDirIterator it(folder, {"*.key"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            if (!f.contains("/set-aside/")) out << f;
        }
        return out;
    }
    qsizetype kept(const QString& folder = {}) { return keyFiles(folder.isEmpty() ? journal.path() : folder).size(); }
    // A step whose commit's answer is lost while the server cannot be asked: its key stays in doubt.
    void leaveAStepInDoubt(db::Connection& on) {
        on.scalar("select 1");
        relay->cutAtNextCommit(Relay::Cut::AfterCommit);
        relay->holdOff();
        EXPECT_EQ(save(on).kind, Kind::OutcomeUnknown);
        relay->letIn();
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
        std::optional<testsupport::DatabaseLog> log(std::in_place);
        const Outcome told = alone ? vitalsave::saveAlone(*c) : save(*c);
        // The log's line for a question that must wait tells no fate: it may be stored.
        const QStringList logged = log->lines();
        log.reset();
        EXPECT_EQ(!logged.filter("its fate is not known yet").isEmpty(), k.serverAway) << logged.join('\n').toStdString();
        EXPECT_TRUE(logged.filter("nothing was saved").isEmpty()) << logged.join('\n').toStdString();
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
        c.reset();   // (the program ends: its journal is the next start's to take)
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
        c = std::move(next);
    }
}

// The answer of a commit lost, and the question asked at once meets the connection
// limit (the database's down to none): a window's save and a step outside any save
// are told "may or may not" in the limit's own words with its code, never as a
// server that cannot be reached; the step's key stays on disk for its next asking.
TEST_F(WritesInDoubtTest, AQuestionThatMeetsTheConnectionLimitIsToldInItsWords) {
    const db::Settings s = relay->settings(db);
    const QString said = QStringLiteral(
        "The database server at 127.0.0.1:%1 takes no more connections now. It said: \"too many connections for "
        "database \"%2\"\" (SQLSTATE 53300): the connections allowed to the database user \"%3\" or to the database "
        "\"%2\" (their connection limit), or to the whole server (max_connections), are all in use. Whoever looks "
        "after the server can raise that limit, or end sessions no longer in use.").arg(s.port).arg(s.database, s.user);
    const QString inDoubt = QStringLiteral("The database server stopped answering while %1 was being stored: it may "
                                           "or may not have reached the database, and the server cannot be asked yet. ");
    const struct {
        const char* what;
        bool windowKey;
        QString told;
    } kCases[] = {
        {"a window's save", true,
         inDoubt.arg("your save") + said +
             " What you typed is still here. Once a connection is free, press Save again: the program first checks "
             "whether the save went through, and never stores it twice."},
        {"a step outside a save", false,
         inDoubt.arg("this step") + said + " Look again once a connection is free before doing it again."},
    };
    const auto limit = [this, &s](int n) {
        db.exec(QStringLiteral("alter database %1 connection limit %2").arg(s.database).arg(n));
    };
    const auto raised = qScopeGuard([&limit] { limit(-1); });
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.what);
        db.exec("delete from Hemodialysis..tbVitals");
        c->scalar("select 1");   // connected again after the last case
        db::SaveKey key;
        key.window = QStringLiteral("Vital Signs");
        relay->cutAtNextCommit(Relay::Cut::AfterCommit);
        limit(0);
        const Outcome told = save(*c, k.windowKey ? &key : nullptr);
        limit(-1);
        EXPECT_EQ(told.kind, Kind::OutcomeUnknown);
        EXPECT_EQ(told.message, k.told);
        EXPECT_EQ(rows(), 1);
        EXPECT_EQ(kept(), 1) << "kept on disk until its fate is known";
        if (k.windowKey) {
            EXPECT_TRUE(key.inDoubt);
            EXPECT_EQ(c->askAfter(key), db::SaveFate::Stored) << "asked again once a connection is free";
        }
    }
}

// A step told "may or may not" and then taken again: its key is asked after
// before the next step goes, so the next start tells nothing of it (it was
// answered, and the nurse took the step again).
TEST_F(WritesInDoubtTest, AStepInDoubtIsAnsweredBeforeTheNextStep) {
    leaveAStepInDoubt(*c);
    EXPECT_EQ(kept(), 1);
    EXPECT_FALSE(save(*c).refused) << "taken again";
    EXPECT_EQ(kept(), 0) << "the first try's fate is known: nothing is left to tell";
    c.reset();
    EXPECT_TRUE(open()->writesInDoubt().isEmpty());
}

// The program's connections share its one journal: a step left in doubt on the
// connection of one sign-in is asked before the next step of an unlock's new
// connection, and nothing of it is left on disk for a start to tell again; a key
// kept on the old connection is answered and dropped on the new one. Another
// program starting meanwhile takes nothing of it.
TEST_F(WritesInDoubtTest, AnUnlocksConnectionSharesTheProgramsJournal) {
    c.reset();
    const db::ProgramJournal program;
    auto signIn = open();
    db::SaveKey windowKey;
    windowKey.window = QStringLiteral("Vital Signs");
    signIn->scalar("select 1");
    relay->cutAtNextCommit(Relay::Cut::AfterCommit);
    relay->holdOff();
    EXPECT_EQ(save(*signIn, &windowKey).kind, Kind::OutcomeUnknown);
    relay->letIn();
    leaveAStepInDoubt(*signIn);
    ASSERT_EQ(kept(), 2);
    auto unlock = open();   // the unlock's sign-in, then the old one let go
    signIn.reset();
    EXPECT_EQ(kept(), 2) << "kept by the live program";
    {
        db::KeyJournal another(journal.path(), unlock->writesInDoubt().value(0).database);
        EXPECT_TRUE(another.kept().isEmpty()) << "another program's start takes nothing of a live program's";
    }
    EXPECT_EQ(unlock->writesInDoubt().size(), 2);
    EXPECT_FALSE(save(*unlock, nullptr, "110/70").refused) << "the next step";
    EXPECT_EQ(kept(), 1) << "the step in doubt was asked before it";
    EXPECT_TRUE(windowKey.inDoubt) << "the window's key is its window's to ask";
    EXPECT_EQ(unlock->askAfter(windowKey), db::SaveFate::Stored);
    EXPECT_EQ(kept(), 0) << "answered on the new connection, dropped from the program's journal";
    EXPECT_TRUE(unlock->writesInDoubt().isEmpty());
}

// Two programs of one user share the journal's folder: each keeps its keys in a
// folder of its own, locked while it runs. A start never takes a live program's
// keys; it takes those of a program that is gone, for its own database however
// it reaches it, and sets aside once, naming it, a file it cannot read.
TEST_F(WritesInDoubtTest, AStartTakesOnlyTheKeysOfProgramsThatAreGone) {
    leaveAStepInDoubt(*c);
    ASSERT_EQ(kept(), 1);
    {
        auto other = open();   // another program while the first runs
        EXPECT_TRUE(other->writesInDoubt().isEmpty()) << "a live program's key is not another's to ask";
        EXPECT_TRUE(other->takeJournalSetAside().isEmpty());
    }
    EXPECT_EQ(kept(), 1) << "nor to drop";

    // Beside it: a gone program's key for another database, and a damaged file.
    {
        db::KeyJournal elsewhere(journal.path(), "postgresql another 1");
        db::KeptWrite w;
        w.key.renew();
        w.at = QDateTime::currentDateTime();
        ASSERT_TRUE(elsewhere.keep(w));
    }
    QDir(journal.path()).mkpath("program-damaged");
    QFile lock(journal.filePath("program-damaged/lock")), bad(journal.filePath("program-damaged/0123456789abcdef0123456789abcdef.key"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly) && bad.open(QIODevice::WriteOnly));
    bad.write("not a key");
    bad.close();
    ASSERT_EQ(kept(), 3);

    // The first program ends; the next start reaches the server another way (its
    // own port, not the relay's).
    c.reset();
    auto next = open({}, db.settings());
    ASSERT_EQ(next->writesInDoubt().size(), 1) << "its own database's key, written through the relay";
    EXPECT_EQ(next->takeJournalSetAside(), QStringList{"0123456789abcdef0123456789abcdef.key"});
    EXPECT_TRUE(next->takeJournalSetAside().isEmpty()) << "named once";
    EXPECT_TRUE(QFile::exists(journal.filePath("set-aside/0123456789abcdef0123456789abcdef.key")));
    EXPECT_EQ(kept(), 2) << "the other database's key stays for a start on it";
    db::SaveKey key = next->writesInDoubt().front().key;
    EXPECT_EQ(next->askAfter(key), db::SaveFate::Stored);
    next.reset();
    EXPECT_TRUE(open()->takeJournalSetAside().isEmpty()) << "never named again";
    EXPECT_EQ(kept(), 1);
    EXPECT_FALSE(QDir(journal.path()).exists("program-damaged")) << "a gone program's folder goes once empty";
}

// What an earlier version of the program left in the journal's folder itself (a
// commit's key; a record with its statement and values) is taken by the next
// start as a gone program's: the commit asked after, the record's values let go.
TEST_F(WritesInDoubtTest, TheFilesOfAnEarlierVersionAreTaken) {
    const db::Settings s = relay->settings(db);
    const QString formerName = s.describe() + ' ' + s.user;
    const auto write = [&](const QString& id, qint32 kind, const QString& sql, const QVariantList& values) {
        QFile f(journal.filePath(id + ".key"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QDataStream out(&f);
        out.setVersion(QDataStream::Qt_6_0);
        out << quint32(0x48454b31) << formerName << kind << id << QStringLiteral("Vital Signs") << QStringLiteral("1001")
            << 0 << QString() << QDateTime::currentDateTime() << sql << values;
    };
    db::SaveKey commit, record;
    commit.renew();
    record.renew();
    write(commit.id, 0, {}, {});
    write(record.id, 1, kVitalSign, {"JOSÉ CRUZ", 36.6});
    c.reset();
    auto next = open();
    ASSERT_EQ(next->writesInDoubt().size(), 1);
    EXPECT_EQ(next->writesInDoubt().front().key.id, commit.id);
    EXPECT_EQ(kept(), 2);
    EXPECT_FALSE(QFile::exists(journal.filePath(record.id + ".key"))) << "its values are gone from the disk";
    next->askAfterRecordsLeft();
    db::SaveKey asked = next->writesInDoubt().front().key;
    EXPECT_EQ(next->askAfter(asked), db::SaveFate::NotStored);
    EXPECT_EQ(kept(), 0);
}

// The fsync of a file (or of a folder) fails with an input/output error from now on.
void syncFails(bool folder) { db::setJournalCalls({{}, journalshim::syncRefused(folder, EIO), {}, {}}); }

// A write whose key cannot be kept on this workstation's disk does not go: its
// transaction is rolled back, the nurse is told why in words, and the next save
// goes once the disk can keep it again.
TEST_F(WritesInDoubtTest, AWriteWhoseKeyCannotBeKeptDoesNotGo) {
    QTemporaryDir place;
    const QString folder = place.filePath("writes-in-doubt");
    const struct {
        const char* why;
        std::function<void()> spoil, mend;
        const char* cause;
    } kCases[] = {
        {"a file where the journal's folder should be, from the start",
         [&] { QFile f(folder); ASSERT_TRUE(f.open(QIODevice::WriteOnly)); },
         [&] { QFile::remove(folder); }, "a file stands where its folder should be"},
        {"the journal's folder replaced by a file while the program runs",
         [&] {
             QDir(folder).removeRecursively();
             QFile f(folder);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         },
         [&] { QFile::remove(folder); }, "a file stands where its folder should be"},
        {"a full disk",
         [] { db::setKeyFileWriter([](int, const char*, unsigned long) { errno = ENOSPC; return -1L; }); },
         [] { db::setKeyFileWriter({}); }, "No space left on device"},
        // Made durable before the commit goes: the file's fsync, then its folder's.
        {"the key's file cannot be made durable", [] { syncFails(false); }, [] { db::setJournalCalls({}); },
         "Input/output error"},
        {"its folder cannot be made durable", [] { syncFails(true); }, [] { db::setJournalCalls({}); },
         "Input/output error"},
    };
    const auto mendWriter = qScopeGuard([] { db::setJournalCalls({}); });
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.why);
        db.exec("delete from Hemodialysis..tbVitals");
        const bool fromTheStart = &k == &kCases[0];
        if (fromTheStart) k.spoil();
        auto saving = open(folder);
        EXPECT_EQ(saving->journalTrouble().isEmpty(), !fromTheStart);
        if (!fromTheStart) k.spoil();
        db::SaveKey key;
        key.window = QStringLiteral("Vital Signs");
        const Outcome told = save(*saving, &key);
        EXPECT_TRUE(told.refused);
        EXPECT_EQ(told.message, db::keyNotKeptMessage(QDir::toNativeSeparators(folder), k.cause));
        EXPECT_EQ(rows(), 0) << "nothing stored";
        EXPECT_EQ(receipts(), 0);
        EXPECT_TRUE(saving->writesInDoubt().isEmpty());
        // A record nobody waits for goes all the same, its key held in memory.
        saving->defer(kVitalSign, {"120/80", 36.6});
        EXPECT_NO_THROW(saving->scalar("select 1"));
        EXPECT_EQ(rows("120/80"), 1);
        k.mend();
        EXPECT_FALSE(save(*saving, &key).refused) << "the disk mended, the same save goes";
        EXPECT_EQ(rows(), 1);
        EXPECT_EQ(kept(folder), 0);
        db.exec("delete from Hemodialysis..tbSaveReceipt");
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
// the server (its client vanished without a word): that session, while still
// inside the write's transaction (named by its process and the mark that
// transaction took), is ended before the question, so the answer is final at once.
// One whose transaction ended is not: it holds nothing, and its own watch ends it.
// A session of another workstation that took the same process number is never
// ended.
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
        int sessions;   // of the test's database, besides the test's own
    } kCases[] = {
        {"the commit never reached the old session", Relay::Cut::BeforeCommit,
         {true, Kind::Unreachable, db::serverUnreachableMessage()}, 0, 1},
        {"the old session committed", Relay::Cut::AfterCommit, {}, 1, 2},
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
        // (An ended session leaves the server's list of sessions a moment after its end.)
        EXPECT_TRUE(QTest::qWaitFor([&] { return otherSessions() == k.sessions; }, 5000))
            << otherSessions() << " sessions: the saving connection's new one, and the old one only when idle";
        // (The old idle one ends by its own watch; gone before the next case.)
        db.scalar("select count(pg_terminate_backend(pid, 5000)) from pg_stat_activity where datname = "
                  "current_database() and pid <> pg_backend_pid() and state = 'idle' and "
                  "backend_start < (select max(backend_start) from pg_stat_activity where datname = current_database() "
                  "and pid <> pg_backend_pid())");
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
    key.holderMark = QStringLiteral("12345 67890");
    EXPECT_EQ(saving->askAfter(key), db::SaveFate::NotStored);
    EXPECT_NO_THROW(other->scalar("select 1")) << "its session lives on";
    EXPECT_EQ(other->scalar("select pg_backend_pid()").toInt(), pid);
}

// A record nobody waits for (an audit line) has its key on disk from the moment
// it is written until the server has it, and its statement and values in memory
// only: the journal holds no patient's value. Cut on its way, it goes again and
// is kept once; held by a program killed before the server had it, it is lost,
// and the next start finds out by its key and says so in the log, in words.
TEST_F(WritesInDoubtTest, ARecordKeepsOnlyItsKeyOnDiskUntilTheServerHasIt) {
    const QString patient = QStringLiteral("JOSÉ CRUZ");   // (as long as the column takes)
    const auto holdsThePatient = [&] {
        for (const QString& f : keyFiles(journal.path())) {
            QFile file(f);
            if (!file.open(QIODevice::ReadOnly)) return true;
            const QByteArray bytes = file.readAll();
            if (bytes.contains(patient.toUtf8()) || bytes.contains(patient.toLatin1())) return true;
            // (as a QDataStream writes a text)
            QByteArray utf16;
            for (const QChar ch : patient) utf16.append(char(ch.unicode() >> 8)).append(char(ch.unicode() & 0xff));
            if (bytes.contains(utf16)) return true;
        }
        return false;
    };

    // Cut with its answer lost: the server ran it, the workstation never heard.
    c->defer(kVitalSign, {patient, 36.6});
    EXPECT_EQ(kept(), 1);
    EXPECT_FALSE(holdsThePatient());
    relay->cutAtNextCommit(Relay::Cut::AfterCommit);
    EXPECT_THROW(c->exec("commit"), db::Error);
    EXPECT_EQ(rows(patient.toUtf8().constData()), 1);
    EXPECT_EQ(kept(), 1) << "its answer was lost";
    EXPECT_NO_THROW(c->scalar("select 1"));
    EXPECT_EQ(rows(patient.toUtf8().constData()), 1) << "sent again, stored once";
    EXPECT_EQ(kept(), 0);

    // Held by a program killed before the server had it; and one whose answer it never heard.
    db.exec("delete from Hemodialysis..tbVitals");
    c->defer(kVitalSign, {patient, 36.7});
    relay->holdOff();
    relay->endConnections();
    EXPECT_THROW(c->scalar("select 1"), db::Error);
    EXPECT_FALSE(holdsThePatient());
    relay->letIn();
    testsupport::DatabaseLog log;
    c.reset();   // (nothing more of it reaches the server: as a kill)
    EXPECT_EQ(rows(patient.toUtf8().constData()), 0);
    ASSERT_EQ(kept(), 1);
    auto next = open();
    next->askAfterRecordsLeft();
    EXPECT_EQ(kept(), 0) << "its fate known";
    EXPECT_EQ(rows(patient.toUtf8().constData()), 0) << "lost: its values were never on disk";
    const QString said = log.lines().join(u'\n');
    EXPECT_TRUE(said.contains("was lost with the program that wrote it")) << said.toStdString();
    EXPECT_FALSE(said.contains(patient));
}

// Where a keeper took from the program's role the right to read the server's
// identifier, nothing tells this server from another reached the same way: the
// start is refused in words, naming the role, and nothing is written. (Keys named
// by the way the server was reached would not be found when it is reached another
// way: the socket, another address.)
TEST_F(WritesInDoubtTest, AStartThatCannotKnowTheDatabaseSaysSoAndWritesNothing) {
    // On a server of the test's own: the right is taken from every role of the server,
    // which the shared test server must keep for the tests running beside this one.
    testsupport::PrivateServer server;
    const QString role = QStringLiteral("hemo_noident");
    server.keeper().exec(QStringLiteral("create role %1 login password 'no-identity'").arg(role));
    server.keeper().exec("revoke execute on function pg_control_system() from public");
    const db::Settings s = server.settings(role, QStringLiteral("no-identity"), QStringLiteral("postgres"));
    auto restricted = db::Connection::open(s);
    try {
        restricted->keyEveryWrite(journal.path());
        ADD_FAILURE() << "the start went on";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), db::databaseIdentityUnknownMessage(role));
        EXPECT_FALSE(e.unreachable());
    }
    EXPECT_TRUE(keyFiles(journal.path()).isEmpty());
    // Given the right back, the same role's start knows the database as every other way does.
    server.keeper().exec(QStringLiteral("grant execute on function pg_control_system() to %1").arg(role));
    auto allowed = db::Connection::open(s);
    EXPECT_NO_THROW(allowed->keyEveryWrite(journal.path()));
}

// The right to run pg_control_system() taken from the program's role while it runs.
// A ward's database that holds its identity needs it no more: the unlock's sign-in
// holds to the program's database, and the program's connection, its session lost,
// opens again, both as before. A database made before it held one is known by the
// server's identifier: there the unlock is refused, and a read after the connection
// opened again, as that right refused (the server answered), never as a server that
// cannot be reached.
TEST_F(WritesInDoubtTest, ARightToTheServersIdentifierTakenWhileTheProgramRunsIsToldAsThat) {
    testsupport::PrivateServer server;
    const QString role = QStringLiteral("hemo_ward");
    server.keeper().exec(QStringLiteral("create role %1 login password 'ward-pass'").arg(role));
    struct Case {
        const char* name;
        bool holdsItsIdentity;
    };
    for (const Case& k : {Case{"a database that holds its identity", true}, Case{"one made before", false}}) {
        SCOPED_TRACE(k.name);
        const QString name = k.holdsItsIdentity ? QStringLiteral("ward") : QStringLiteral("ward_before");
        server.keeper().exec(QStringLiteral("create database %1").arg(name));
        auto keeper = db::Connection::open(server.settings("keeper", server.keeperPassword(), name));
        keeper->ensureDatabases({"Hemodialysis"});
        keeper->exec(QStringLiteral("grant usage on schema hemodialysis to %1").arg(role));
        if (k.holdsItsIdentity) {
            keeper->exec("create table Hemodialysis..tbDatabaseIdentity (Identity char(32) not null primary key)");
            keeper->exec("insert into Hemodialysis..tbDatabaseIdentity (Identity) values "
                         "('0123456789abcdef0123456789abcdef')");
            keeper->exec(QStringLiteral("grant select on all tables in schema hemodialysis to %1").arg(role));
        }
        const db::Settings ward = server.settings(role, QStringLiteral("ward-pass"), name);
        const db::ProgramDatabase program;
        auto running = db::Connection::open(ward);
        db::holdToProgramsDatabase(*running);   // the start's sign-in
        const int pid = running->scalar("select pg_backend_pid()").toInt();
        keeper->exec("revoke execute on function pg_control_system() from public");

        auto unlock = db::Connection::open(ward);
        try {
            db::holdToProgramsDatabase(*unlock);
            EXPECT_TRUE(k.holdsItsIdentity) << "the unlock was taken";
        } catch (const db::IdentityRefused& e) {
            EXPECT_FALSE(k.holdsItsIdentity) << e.message().toStdString();
            EXPECT_EQ(e.message(), db::databaseIdentityRefusedAtSignInMessage(role));
            EXPECT_FALSE(e.unreachable());
        } catch (const db::Error& e) {
            ADD_FAILURE() << e.message().toStdString();
        }

        // Its session ended (a server's restart, a network's cut): the next reads open it again.
        keeper->exec("select pg_terminate_backend(?, 5000)", {pid});
        QStringList told;
        for (int n = 0; n < 2; ++n) {
            try {
                running->scalar("select 1");
                break;
            } catch (const db::Error& e) {
                told << e.message();
                // (The first may find the session lost; the opening after it tells what it met.)
                if (n == 0 && e.unreachable()) continue;
                EXPECT_FALSE(e.unreachable()) << e.message().toStdString();
                break;
            }
        }
        if (k.holdsItsIdentity) {
            EXPECT_LE(told.size(), 1) << told.join(" | ").toStdString();
            EXPECT_NO_THROW(running->scalar("select 1"));
        } else {
            ASSERT_FALSE(told.isEmpty());
            EXPECT_EQ(told.back(), db::databaseIdentityRefusedMessage(role, db::Lost::Read));
        }
        running.reset();
        unlock.reset();
        keeper.reset();
    }
}

namespace {

// One of the keeper's commands (pg_dump, pg_restore) against `server` as its superuser.
void keeperRuns(testsupport::PrivateServer& server, const QString& program, QStringList args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PGPASSWORD", server.keeperPassword());
    p.setProcessEnvironment(env);
    args = QStringList{"-h", "127.0.0.1", "-p", QString::number(server.port()), "-U", "keeper"} + args;
    p.start(program, args);
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
}

} // namespace

// The database's identity is one its dump and restore carry: a save left in doubt is
// asked in the ward's database wherever the keeper restores it by the README's
// commands (on a new server, or dropped and restored on the same one, a new oid),
// and found stored there. A copy restored beside it under another name is another
// database: the key is not asked there, and each start names it (window, time, the
// database it was kept for, its file) until it is asked on its own database.
TEST_F(WritesInDoubtTest, ASaveInDoubtIsAskedInTheWardsDatabaseAfterItsRestore) {
    testsupport::PrivateServer first, second;
    first.keeper().exec("create database ward");
    const db::Settings ward = first.settings("keeper", first.keeperPassword(), "ward");
    {
        auto made = db::Connection::open(ward);
        made->ensureDatabases({"Hemodialysis"});
        made->exec("create table Hemodialysis..tbVitals (BP varchar(10), Temp numeric(4,1))");
        made->exec("create table Hemodialysis..tbSaveReceipt (SaveKey char(32) primary key, WindowName varchar(60) not "
                   "null, EmployeeCode varchar(20), SavedAt timestamp not null, Reference varchar(60))");
        made->exec("create table Hemodialysis..tbDatabaseIdentity (Identity char(32) not null primary key)");
        made->exec("insert into Hemodialysis..tbDatabaseIdentity (Identity) values ('0123456789abcdef0123456789abcdef')");
    }
    QTemporaryDir keys, backups;
    {
        Relay toFirst("127.0.0.1", first.port());
        auto program = open(keys.path(), toFirst.route(ward));
        program->scalar("select 1");
        toFirst.cutAtNextCommit(Relay::Cut::AfterCommit);
        toFirst.holdOff();
        ASSERT_EQ(save(*program).kind, Kind::OutcomeUnknown);
        toFirst.letIn();
    }   // (the program ends with its key in doubt)
    ASSERT_EQ(kept(keys.path()), 1);
    const QString dump = backups.filePath("ward.dump");
    keeperRuns(first, "pg_dump", {"-Fc", "-f", dump, "ward"});

    // A start on the ward restored on a new server finds the key its own (asked later).
    keeperRuns(second, "pg_restore", {"--create", "-d", "postgres", dump});
    {
        auto next = open(keys.path(), second.settings("keeper", second.keeperPassword(), "ward"));
        EXPECT_EQ(next->writesInDoubt().size(), 1);
        EXPECT_TRUE(next->takeJournalKeptElsewhere().isEmpty());
    }

    // A copy restored beside it under another name: not asked, named at each start.
    second.keeper().exec("create database ward_copy");
    keeperRuns(second, "pg_restore", {"-d", "ward_copy", dump});
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        auto onCopy = open(keys.path(), second.settings("keeper", second.keeperPassword(), "ward_copy"));
        EXPECT_TRUE(onCopy->writesInDoubt().isEmpty());
        const QList<db::KeptElsewhere> named = onCopy->takeJournalKeptElsewhere();
        ASSERT_EQ(named.size(), 1);
        EXPECT_EQ(named.front().write.database, "postgresql 0123456789abcdef0123456789abcdef ward");
        EXPECT_TRUE(QFile::exists(named.front().file));
        EXPECT_EQ(kept(keys.path()), 1) << "left for its own database";
    }

    // The ward dropped and restored on its own server (a new oid): asked there, stored.
    first.keeper().exec("drop database ward with (force)");
    keeperRuns(first, "pg_restore", {"--create", "-d", "postgres", dump});
    auto back = open(keys.path(), ward);
    const QList<db::KeptWrite> left = back->writesInDoubt();
    ASSERT_EQ(left.size(), 1);
    db::SaveKey key = left.front().key;
    EXPECT_EQ(back->askAfter(key), db::SaveFate::Stored);
    EXPECT_EQ(kept(keys.path()), 0);
}

// A receipt that went inside a savepoint later rolled back is undone with it: it
// goes again with the transaction's next write, so that the commit is still
// known by its key (a second try under it stores nothing more).
TEST_F(WritesInDoubtTest, AReceiptUndoneWithItsSavepointGoesAgain) {
    db::SaveKey key;
    key.window = QStringLiteral("Vital Signs");
    for (const bool withTheCommit : {false, true}) {
        SCOPED_TRACE(withTheCommit ? "the next write goes with the commit" : "the next write is waited for");
        db.exec("delete from Hemodialysis..tbVitals");
        db::SaveKey key;
        key.window = QStringLiteral("Vital Signs");
        const auto saveWithAnUndoneStep = [&] {
            db::SavingUnder under(*c, key);
            db::Transaction tx(*c);
            {
                db::Transaction step(*c);   // a savepoint
                c->query("select count(*) from Hemodialysis..tbVitals");   // (the savepoint gone ahead)
                c->exec(kVitalSign, {"140/90", 37.0});   // the receipt goes with this first write, inside it
            }   // rolled back, and the receipt with it
            if (withTheCommit) c->send(kVitalSign, {"130/80", 37.1});
            else c->exec(kVitalSign, {"130/80", 37.1});
            tx.commit();
        };
        try {
            saveWithAnUndoneStep();
        } catch (const db::Error& e) {
            ADD_FAILURE() << e.message().toStdString();
        }
        EXPECT_EQ(rows(), 1);
        EXPECT_EQ(rows("140/90"), 0);
        EXPECT_EQ(db.scalar("select count(*) from Hemodialysis..tbSaveReceipt where SaveKey = ?", {key.id}).toInt(), 1)
            << "the receipt went again";
        try {
            saveWithAnUndoneStep();
            ADD_FAILURE() << "saved again under a stored key";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.kind(), Kind::EarlierSaveStored);
        }
        EXPECT_EQ(rows(), 1) << "stored once";
    }
}

// The question after a lost commit that fails: its rollback goes in a round trip
// of its own part, so the session is never left inside the question's transaction
// (seen on the server while the program's goodbye is still on the way); and the
// connection is let go, never used again as it was: the next statement runs in a
// new session.
TEST_F(WritesInDoubtTest, AFailedQuestionRollsBackAndLetsTheConnectionGo) {
    const int session = c->scalar("select pg_backend_pid()").toInt();
    db::SaveKey key;
    key.renew();
    key.sent = true;
    key.inDoubt = true;
    db.exec("alter table Hemodialysis..tbSaveReceipt rename to tbsavereceipt_away");
    const auto back = qScopeGuard([&] { db.exec("alter table Hemodialysis..tbsavereceipt_away rename to tbSaveReceipt"); });
    relay->setDelay(std::chrono::milliseconds(1500));
    EXPECT_EQ(c->askAfter(key), db::SaveFate::NotKnown);
    // (Whatever the program sent after the question's answers is still on the way.)
    EXPECT_EQ(db.scalar("select state from pg_stat_activity where pid = ?", {session}).toString(), "idle")
        << "the question's rollback did not run";
    relay->setDelay(std::chrono::milliseconds(0));
    EXPECT_NE(c->scalar("select pg_backend_pid()").toInt(), session) << "the connection was let go";
}

} // namespace writesindoubt
