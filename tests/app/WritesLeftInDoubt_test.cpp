// The program killed over a save in doubt (its commit held on the network, or
// its commit's answer): the next start asks the database what became of it and
// tells the nurse, naming the entry; the rows say the same.
#include "hospitaldb/Schema.h"
#include "platform/db/Connection.h"
#include "platform/ui/MsgBox.h"
#include "session/Session.h"
#include "session/WritesInDoubt.h"
#include "support/Relay.h"
#include "support/TestDb.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

#include "HemoPaths.h"

namespace {

using testsupport::Relay;
using testsupport::TestDb;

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
        const db::Settings s = relay.settings(db);
        QProcess probe;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HEMO_PROBE_PASSWORD", s.password);
        probe.setProcessEnvironment(env);
        probe.start(QStringLiteral(HEMO_WRITE_PROBE),
                    {s.host, QString::number(s.port), s.database, s.user, journal.path()});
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
    EXPECT_EQ(session::writeLeftInDoubtMessage(w, false, false),
              "A step saved on 12/16/2026 06:05:07 PM, whose answer was lost when the program last ran, may or may not "
              "have reached the database: the server cannot be asked yet. The program asks again at its next start; "
              "look for it before typing it again.");
}

} // namespace
