// The program killed over a save in doubt (its commit held on the network, or
// its commit's answer): the next start asks the database what became of it and
// tells the nurse, naming the entry; the rows say the same.
#include "app/Startup.h"
#include "hospitaldb/Schema.h"
#include "platform/db/Connection.h"
#include "platform/db/Log.h"
#include "platform/ui/MsgBox.h"
#include "session/Session.h"
#include "session/WritesInDoubt.h"
#include "support/Relay.h"
#include "support/TestDb.h"

#include <QDirIterator>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

#include "HemoPaths.h"

namespace {

using testsupport::Relay;
using testsupport::TestDb;

// The probe: a program that saves one audit line in one transaction through `relay`, its journal in `journal`.
void startProbe(QProcess& probe, const db::Settings& s, const QString& journal) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HEMO_PROBE_PASSWORD", s.password);
    probe.setProcessEnvironment(env);
    probe.start(HEMO_WRITE_PROBE, {s.host, QString::number(s.port), s.database, s.user, journal});
}

qsizetype keyFiles(const QString& journal) {
    qsizetype n = 0;
    QDirIterator it(journal, {"*.key"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) n += it.next().contains("/set-aside/") ? 0 : 1;
    return n;
}

// One start of the program on `journal`: what it tells the nurse of the writes left in doubt.
QStringList toldAtAStart(TestDb& db, const QString& journal) {
    auto c = db::Connection::open(db.settings());
    hospitaldb::prepareConnection(*c, journal);
    session::reset();
    session::state().HemoConnection = c.get();
    ui::MsgBoxScript answers{ui::AnswerOk};
    session::tellWritesLeftInDoubt();
    QStringList told;
    for (const auto& shown : answers.shown()) told << shown.prompt;
    session::reset();
    return told;
}

TEST(WritesLeftInDoubt, AProgramKilledOverASaveInDoubtIsToldAtItsNextStart) {
    if (!TestDb::onPostgres()) GTEST_SKIP() << "PostgreSQL only (HEMO_TEST_PG)";
    const struct {
        const char* why;
        Relay::Cut held;
        bool stored;
    } kCases[] = {
        {"killed with its commit held on the way: its session still open on the server", Relay::Cut::CommitHeld, false},
        {"killed with the commit's answer held on the way back", Relay::Cut::AnswerHeld, true},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.why);
        TestDb db;
        Relay relay;
        QTemporaryDir journal;
        const auto written = [&] {
            return db.scalar("select count(*) from Clinical_Area..tbUserLogs where Remarks = 'written in doubt'").toInt();
        };

        relay.cutAtNextCommit(k.held);
        QProcess probe;
        startProbe(probe, relay.settings(db), journal.path());
        ASSERT_TRUE(probe.waitForStarted());
        ASSERT_TRUE(QTest::qWaitFor([&] { return relay.cuts() > 0 || probe.state() == QProcess::NotRunning; }, 20000));
        ASSERT_EQ(probe.state(), QProcess::Running) << probe.readAllStandardError().toStdString();
        // Killed while it waits for the answer: nothing of the program runs after.
        ::kill(pid_t(probe.processId()), SIGKILL);
        ASSERT_TRUE(probe.waitForFinished(10000));
        EXPECT_FALSE(probe.readAllStandardOutput().contains("answered"));

        // The next start, through the same network (its held link stays as it is).
        auto c = db::Connection::open(relay.settings(db));
        hospitaldb::prepareConnection(*c, journal.path());
        const QList<db::KeptWrite> left = c->writesInDoubt();
        ASSERT_EQ(left.size(), 1) << "kept on disk before the commit went";
        session::reset();
        session::state().HemoConnection = c.get();
        ui::MsgBoxScript answers{ui::AnswerOk};
        session::tellWritesLeftInDoubt();
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.shown()[0].prompt, session::writeLeftInDoubtMessage(left.front(), k.stored, true));
        EXPECT_EQ(written(), k.stored ? 1 : 0);
        EXPECT_TRUE(c->writesInDoubt().isEmpty()) << "its fate known, nothing is left to ask";

        // The start after tells nothing more.
        ui::MsgBoxScript none;
        session::tellWritesLeftInDoubt();
        EXPECT_TRUE(none.shown().empty());
        session::reset();
    }
}

// Two programs of one user share the journal (another login, a shared home
// folder): the second's start, while the first's save is held in its commit,
// asks, ends and tells nothing of the first's key. The first is then told the
// truth of its own save, and the rows say the same.
TEST(WritesLeftInDoubt, AStartLeavesALiveProgramsSaveAlone) {
    if (!TestDb::onPostgres()) GTEST_SKIP() << "PostgreSQL only (HEMO_TEST_PG)";
    const struct {
        const char* why;
        Relay::Cut held;
        bool stored;
    } kCases[] = {
        {"its commit held on the way", Relay::Cut::CommitHeld, false},
        {"its commit's answer held on the way back", Relay::Cut::AnswerHeld, true},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.why);
        TestDb db;
        Relay relay;
        QTemporaryDir journal;
        const auto written = [&] {
            return db.scalar("select count(*) from Clinical_Area..tbUserLogs where Remarks = 'written in doubt'").toInt();
        };
        // The first program's sessions on the server (it names itself by its program's name).
        const auto firstsSessions = [&] {
            return db.scalar("select count(*) from pg_stat_activity where datname = current_database() and "
                             "application_name like 'write_probe %'").toInt();
        };
        relay.cutAtNextCommit(k.held);
        QProcess first;
        startProbe(first, relay.settings(db), journal.path());
        ASSERT_TRUE(first.waitForStarted());
        ASSERT_TRUE(QTest::qWaitFor([&] { return relay.cuts() > 0 || first.state() == QProcess::NotRunning; }, 20000));
        ASSERT_EQ(first.state(), QProcess::Running) << first.readAllStandardError().toStdString();
        ASSERT_EQ(keyFiles(journal.path()), 1) << "kept before its commit went";
        ASSERT_EQ(firstsSessions(), 1);

        // The second program starts, on the same journal, through the same network.
        {
            auto c = db::Connection::open(relay.settings(db));
            hospitaldb::prepareConnection(*c, journal.path());
            session::reset();
            session::state().HemoConnection = c.get();
            ui::MsgBoxScript none;
            session::tellWritesLeftInDoubt();
            EXPECT_TRUE(none.shown().empty()) << "nothing of the first's save is told";
            EXPECT_TRUE(c->writesInDoubt().isEmpty());
            EXPECT_EQ(keyFiles(journal.path()), 1) << "nor dropped";
            EXPECT_EQ(firstsSessions(), 1) << "nor its session ended";
            session::reset();
        }
        EXPECT_EQ(first.state(), QProcess::Running) << "the first still waits for its answer";

        // The network gives up the first's connection: it asks by its key and is told the truth.
        relay.endConnections();
        ASSERT_TRUE(first.waitForFinished(30000));
        const QByteArray out = first.readAllStandardOutput(), err = first.readAllStandardError();
        EXPECT_EQ(out.contains("answered"), k.stored) << err.toStdString();
        if (!k.stored) {
            EXPECT_EQ(QString::fromUtf8(err).trimmed().split(u'\n').last(), db::serverUnreachableMessage());
        }
        EXPECT_EQ(written(), k.stored ? 1 : 0);
        EXPECT_EQ(keyFiles(journal.path()), 0) << "its fate known, nothing is left";
    }
}

// A file of the journal that cannot be read (a gone program's, damaged by a
// crash of the disk) is named to the nurse once, at the start that finds it, and
// set aside: never passed over without a word, never named again.
TEST(WritesLeftInDoubt, ADamagedFileIsNamedOnceAndSetAside) {
    if (!TestDb::onPostgres()) GTEST_SKIP() << "PostgreSQL only (HEMO_TEST_PG)";
    TestDb db;
    QTemporaryDir journal;
    QDir(journal.path()).mkpath("program-gone");
    QFile lock(journal.filePath("program-gone/lock")), bad(journal.filePath("program-gone/00112233445566778899aabbccddeeff.key"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly) && bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray(7, '\0'));
    bad.close();
    for (const int start : {1, 2}) {
        SCOPED_TRACE(start);
        const QStringList told = toldAtAStart(db, journal.path());
        if (start == 1) {
            ASSERT_EQ(told.size(), 1);
            EXPECT_EQ(told[0], session::writesSetAsideMessage(journal.path(), {"00112233445566778899aabbccddeeff.key"}));
        } else {
            EXPECT_TRUE(told.empty()) << "named once";
        }
    }
    EXPECT_TRUE(QFile::exists(journal.filePath("set-aside/00112233445566778899aabbccddeeff.key")));
}

// A damaged file that cannot be moved out of the way (a file stands where
// set-aside/ should be) is named where it stands, at each start that finds it:
// never passed over without a word.
TEST(WritesLeftInDoubt, ADamagedFileThatCannotBeSetAsideIsNamedWhereItStands) {
    if (!TestDb::onPostgres()) GTEST_SKIP() << "PostgreSQL only (HEMO_TEST_PG)";
    TestDb db;
    QTemporaryDir journal;
    QDir(journal.path()).mkpath("program-gone");
    QFile block(journal.filePath("set-aside")), lock(journal.filePath("program-gone/lock")),
        bad(journal.filePath("program-gone/00112233445566778899aabbccddeeff.key"));
    ASSERT_TRUE(block.open(QIODevice::WriteOnly) && lock.open(QIODevice::WriteOnly) && bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray(7, '\0'));
    bad.close();
    for (const int start : {1, 2}) {
        SCOPED_TRACE(start);
        const QStringList told = toldAtAStart(db, journal.path());
        ASSERT_EQ(told.size(), 1);
        EXPECT_EQ(told[0], session::writesStuckMessage(journal.path(), {"program-gone/00112233445566778899aabbccddeeff.key"}));
    }
}

// Where the journal's folder cannot be used at all (a file stands in its place),
// the program does not start, and says why in words: no write could go.
TEST(WritesLeftInDoubt, AStartWhoseJournalCannotBeUsedSaysSo) {
    if (!TestDb::onPostgres()) GTEST_SKIP() << "PostgreSQL only (HEMO_TEST_PG)";
    TestDb db;
    db.exec("insert into Patient_Data..tbHospitalInfo (Company) values ('The unit')");
    QTemporaryDir data;
    const QByteArray before = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    const auto restore = qScopeGuard([&] {
        if (before.isNull()) qunsetenv("XDG_DATA_HOME");
        else qputenv("XDG_DATA_HOME", before);
    });
    auto c = db::Connection::open(db.settings());
    const QString folder = db::keyJournalFolder(db::logFilePath(c->settings()));
    ASSERT_TRUE(folder.startsWith(data.path()));
    QDir().mkpath(QFileInfo(folder).absolutePath());
    QFile file(folder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    try {
        app::prepareDatabase(*c, false);
        ADD_FAILURE() << "the start went on";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), db::journalUnusableMessage(folder, "a file stands where its folder should be"));
    }
}

TEST(WritesLeftInDoubt, NameTheEntryAndWhatBecameOfIt) {
    db::KeptWrite w;
    w.key.window = QStringLiteral("Vital Signs");
    w.at = QDateTime(QDate(2026, 12, 16), QTime(18, 5, 7));
    EXPECT_EQ(session::writeLeftInDoubtMessage(w, true, true),
              "The work in Vital Signs saved on 12/16/2026 06:05:07 PM, whose answer was lost when the program last ran, "
              "did reach the database: it is stored.");
    EXPECT_EQ(session::writeLeftInDoubtMessage(w, false, true),
              "The work in Vital Signs saved on 12/16/2026 06:05:07 PM, whose answer was lost when the program last ran, "
              "did not reach the database: it is not stored. Type it again to save it.");
    w.key.window = QStringLiteral("(a step)");
    EXPECT_EQ(session::writeLeftInDoubtMessage(w, false, true),
              "A step saved on 12/16/2026 06:05:07 PM, whose answer was lost when the program last ran, did not reach "
              "the database: it is not stored. Look whether it was taken again since before taking it again.");
    EXPECT_EQ(session::writeLeftInDoubtMessage(w, false, false),
              "A step saved on 12/16/2026 06:05:07 PM, whose answer was lost when the program last ran, may or may not "
              "have reached the database: the server cannot be asked yet. The program asks again at its next start; "
              "look for it before typing it again.");
}

} // namespace
