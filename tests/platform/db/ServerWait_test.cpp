#include "platform/db/ServerWait.h"

#include "platform/db/Connection.h"
#include "platform/db/PgLink.h"

#include "support/Relay.h"
#include "support/TestDb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <chrono>
#include <thread>

// (Named: the test files of a folder are compiled together.)
namespace serverwait {

using testsupport::Relay;
using testsupport::TestDb;
using Kind = db::Error::Kind;

// What the waits' windows saw, on the clock of the step under test.
struct Seen {
    QElapsedTimer clock;
    int windows = 0;
    qint64 shownAtMs = -1;
    db::Awaiting what = db::Awaiting::Answer;
    bool stopping = false;
    qint64 givenUpAtMs = -1;
};

// A wait's window as a test scripts it: `inSight` runs once the window is made,
// from a timer of its own, so only while the wait runs the program's events.
class ScriptedWait : public db::WaitWindow {
public:
    using Act = std::function<void(ScriptedWait&)>;
    ScriptedWait(Seen& seen, db::Awaiting what, const Act& inSight) : m_seen(seen) {
        ++seen.windows;
        seen.shownAtMs = seen.clock.elapsed();
        seen.what = what;
        own(&m_timer);
        if (!inSight) return;
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this, inSight] { inSight(*this); });
        m_timer.start(100);
    }
    void stopping() override { m_seen.stopping = true; }
    // The user's key, as the program's input gets it, answers the wait.
    void keyGivesUp(db::Waited how) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&m_timer, &key);
        m_seen.givenUpAtMs = m_seen.clock.elapsed();
        giveUp(how);
    }

private:
    Seen& m_seen;
    QTimer m_timer;
};

struct Outcome {
    bool refused = false;
    Kind kind = Kind::Refused;
    QString message;
    qint64 atMs = -1;
};

// The program's connection on a relay in front of the test's server; the test's
// own connection is direct, as another workstation's.
struct ServerWaitTest : ::testing::Test {
    TestDb db{TestDb::Schema::None};
    std::optional<Relay> relay;
    std::unique_ptr<db::Connection> c;
    Seen seen;
    ScriptedWait::Act inSight;
    std::optional<db::WaitWindowsWhile> windows;

    void SetUp() override {
        if (!TestDb::onPostgres()) GTEST_SKIP() << "PostgreSQL only (HEMO_TEST_PG)";
        db->ensureDatabases({"Hemodialysis"});
        db.exec("create table Hemodialysis..tbVitals (BP varchar(10))");
        relay.emplace();
        c = db::Connection::open(relay->settings(db));
        windows.emplace([this](db::Awaiting what, const QElapsedTimer&) {
            return std::make_unique<ScriptedWait>(seen, what, inSight);
        });
    }
    void TearDown() override {
        c.reset();
        relay.reset();
    }

    Outcome run(const std::function<void()>& step) {
        seen = {};
        seen.clock.start();
        try {
            step();
            return {false, Kind::Refused, {}, seen.clock.elapsed()};
        } catch (const db::Error& e) {
            return {true, e.kind(), e.message(), seen.clock.elapsed()};
        }
    }
    int rows() { return db.scalar("select count(*) from Hemodialysis..tbVitals").toInt(); }
    qint64 backend() { return c->scalar("select pg_backend_pid()").toLongLong(); }
};

// A save of one row that first takes the lock that another workstation may hold.
void saveUnderTheLock(db::Connection& c) {
    db::Transaction tx(c);
    c.lock(QStringLiteral("vitals"));
    c.send("insert into Hemodialysis..tbVitals (BP) values (?)", {"130/80"});
    tx.commit();
}

// A wait that lasts is shown after about a second, whatever it waits on, and its
// window runs the events until the answer comes or the user gives it up with a key.
// Given up, the server is asked to stop the step: a server that is there stops it
// (told in words, nothing saved, the same connection goes on); one behind a silent
// link does not answer, and after a moment its link is dropped and told as a lost
// server (a read after a save of the same action says that the save is stored: the
// key that stopped the wait started no action of its own).
TEST_F(ServerWaitTest, AWaitThatLastsIsShownAfterAboutASecondAndTheUserMayStopIt) {
    const struct {
        const char* why;
        bool lockHeld;      // another workstation holds the lock the save takes
        bool stop;          // the user stops waiting, a moment after the window shows
        std::function<void(db::Connection&, Relay&)> step;
        Outcome told;
        bool shown;
        bool silent;        // the step silences the network
        int rows;           // saved by the step
    } kCases[] = {
        {"a quick answer is never shown", false, false, [](db::Connection& c, Relay&) { c.scalar("select 1"); }, {},
         false, false, 0},
        {"an answer that lasts ends the wait in sight", false, false,
         [](db::Connection& c, Relay&) { c.scalar("select pg_sleep(1.3)"); }, {}, true, false, 0},
        {"a read the server runs, stopped", false, true,
         [](db::Connection& c, Relay&) { c.scalar("select pg_sleep(30)"); },
         {true, Kind::Refused, db::waitStoppedMessage()}, true, false, 0},
        {"a save waiting on another workstation's lock, stopped", true, true,
         [](db::Connection& c, Relay&) { saveUnderTheLock(c); }, {true, Kind::Refused, db::waitStoppedMessage()}, true,
         false, 0},
        {"a read after a save, the network gone silent in between, stopped", false, true,
         [](db::Connection& c, Relay& r) {
             c.exec("insert into Hemodialysis..tbVitals (BP) values (?)", {"120/80"});
             r.goSilent();
             c.scalar("select count(*) from Hemodialysis..tbVitals");
         },
         {true, Kind::Unreachable, db::serverUnreachableMessage(db::Lost::ReadAfterSave)}, true, true, 1},
    };
    std::unique_ptr<db::Connection> other = db::Connection::open(db.settings());
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.why);
        db.exec("delete from Hemodialysis..tbVitals");
        if (!relay) relay.emplace();
        c = db::Connection::open(relay->settings(db));
        const qint64 pid = backend();
        if (k.lockHeld) {
            other->begin();
            other->lock(QStringLiteral("vitals"));
            other->scalar("select 1");
        }
        inSight = [&k](ScriptedWait& w) {
            if (k.stop) w.keyGivesUp(db::Waited::Stop);
        };
        db::startUserAction();   // as the nurse's click that starts the step
        const Outcome o = run([&] { k.step(*c, *relay); });
        if (k.lockHeld) other->rollback();

        EXPECT_EQ(o.refused, k.told.refused);
        EXPECT_EQ(o.kind, k.told.kind);
        EXPECT_EQ(o.message, k.told.message);
        EXPECT_EQ(rows(), k.rows);
        EXPECT_EQ(seen.windows, k.shown ? 1 : 0);
        if (k.shown) {
            EXPECT_GE(seen.shownAtMs, db::kWaitShownAfterMs) << "shown after about a second";
            EXPECT_LT(seen.shownAtMs, db::kWaitShownAfterMs + 400);
        }
        if (k.stop) {
            EXPECT_TRUE(seen.stopping) << "the window says that the connection stops";
            const qint64 afterStop = o.atMs - seen.givenUpAtMs;
            if (k.silent) {
                // The server's moment to answer the stop, then no more.
                EXPECT_GE(afterStop, 2000);
                EXPECT_LT(afterStop, 2600);
            } else {
                EXPECT_LT(afterStop, 1000) << "the server stops the step at once";
            }
        }
        if (k.silent) {
            // The request to stop, never taken on the silent network, ends with its
            // connection (there, once the keepalives find it dead; here, once the
            // network is replaced), and the next statement opens a new connection.
            relay.reset();
            QElapsedTimer ending;
            ending.start();
            while (db::PgLink::stopRequestsUnderWay() > 0 && ending.elapsed() < 3000)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            EXPECT_EQ(db::PgLink::stopRequestsUnderWay(), 0) << "the request's thread ends with its connection";
        } else {
            EXPECT_EQ(backend(), pid) << "the connection goes on";
        }
    }
}

// Stop Waiting asks the server to stop the step with the client library's cancel:
// a request that names the session by its process id and the secret key the server
// gave it, so that it reaches this session alone (never another workstation's that
// holds the process id by now), and no session of its own is started for it.
TEST_F(ServerWaitTest, StopWaitingCancelsTheStepByItsSessionsSecretKey) {
    const qint64 pid = backend();
    ASSERT_EQ(relay->sessionKeys().size(), 1u);
    const Relay::SessionKey session = relay->sessionKeys().front();
    ASSERT_EQ(qint64(session.pid), pid);
    inSight = [](ScriptedWait& w) { w.keyGivesUp(db::Waited::Stop); };
    const Outcome o = run([this] { c->scalar("select pg_sleep(30)"); });
    EXPECT_EQ(o.message, db::waitStoppedMessage());
    const std::vector<Relay::SessionKey> cancels = relay->cancelRequests();
    ASSERT_EQ(cancels.size(), 1u) << "the stop went as the protocol's request to cancel";
    EXPECT_EQ(cancels.front(), session) << "it names the session by its process id and its secret key";
    EXPECT_EQ(relay->sessionsStarted(), 1) << "no session was started to ask for the stop";
    EXPECT_EQ(backend(), pid) << "the connection goes on";
}

// A step whose session does not answer after Stop Waiting within its moment (frozen,
// or slow to end the step: the workstation cannot tell them apart, as the request to
// stop is answered by the server's close alone) is given up as a lost server: told in
// the lost server's words for what the nurse was doing, never as a step the server
// stopped. Nothing was saved; the next statement opens a new connection.
TEST_F(ServerWaitTest, AStepWhoseSessionNeverAnswersTheStopIsToldAsALostServer) {
    // A read that goes on through every request to stop it, as a frozen session does.
    db.exec("create function Hemodialysis.frozen() returns int language plpgsql as $$ begin loop begin "
            "perform pg_sleep(30); exception when query_canceled then null; end; end loop; end $$");
    const struct {
        const char* why;
        std::function<void(db::Connection&)> step;
        QString told;
    } kCases[] = {
        {"a report's read", [](db::Connection& c) { c.scalar("select Hemodialysis.frozen()"); },
         db::serverUnreachableMessage(db::Lost::Read)},
        {"a save", [](db::Connection& c) {
             db::Transaction tx(c);
             c.send("insert into Hemodialysis..tbVitals (BP) values (?)", {"120/80"});
             c.scalar("select Hemodialysis.frozen()");
             tx.commit();
         }, db::serverUnreachableMessage(db::Lost::Save)},
        {"a save the server is slow to end", [](db::Connection& c) {
             db::Transaction tx(c);
             c.send("insert into Hemodialysis..tbVitals (BP) values (?)", {"120/80"});
             // Ends 3 s after the stop, whatever more stops it meets: the server may signal one
             // request to stop twice (the session and its process group), and a second signal
             // met in a plain sleep would end the step at once.
             c.exec("do $$ declare t timestamptz; begin perform pg_sleep(30); exception when query_canceled then "
                    "t := clock_timestamp() + interval '3 s'; while clock_timestamp() < t loop begin "
                    "perform pg_sleep(0.05); exception when query_canceled then null; end; end loop; end $$");
             tx.commit();
         }, db::serverUnreachableMessage(db::Lost::Save)},
    };
    // The stop is given once the step sleeps on the server: one that reached the server
    // before the statement began would end it at once, whatever its block does. (Read by
    // another thread's connection of the test's own: a step of this thread is refused
    // inside the wait.)
    const std::unique_ptr<db::Connection> watcher = db::Connection::open(db.settings());
    qint64 pid = 0;
    inSight = [&](ScriptedWait& w) {
        std::thread([&] {
            QElapsedTimer since;
            since.start();
            while (since.elapsed() < 30000 &&
                   watcher->scalar("select count(*) from pg_stat_activity where pid = ? and wait_event = 'PgSleep'",
                                   {pid}).toInt() == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }).join();
        w.keyGivesUp(db::Waited::Stop);
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.why);
        // A connection of the case's own: the save given up before is a try in doubt, and
        // the same connection's next save would first end that try's session, apart.
        c = db::Connection::open(relay->settings(db));
        pid = backend();
        const size_t cancelsBefore = relay->cancelRequests().size();
        const Outcome o = run([&] { k.step(*c); });
        EXPECT_EQ(o.kind, Kind::Unreachable)
            << "waits shown " << seen.windows << ", the first at " << seen.shownAtMs << " ms; stop at "
            << seen.givenUpAtMs << " ms; requests to stop " << relay->cancelRequests().size() - cancelsBefore
            << "; told at " << o.atMs << " ms";
        EXPECT_EQ(o.message, k.told);
        EXPECT_GE(o.atMs - seen.givenUpAtMs, 2000) << "the session had its moment to answer";
        EXPECT_LT(o.atMs - seen.givenUpAtMs, 2600);
        EXPECT_EQ(rows(), 0);
        EXPECT_NE(backend(), pid) << "a new connection";
        db.scalar("select pg_terminate_backend(?)", {pid});   // the frozen session, as its keeper would
    }
}

// A link that its socket reports dead (a reset, or the keepalives that find a
// silent link dead) ends the wait as soon as it is reported, told as a lost server.
TEST_F(ServerWaitTest, ALinkItsSocketReportsDeadEndsTheWaitAtOnce) {
    relay->goSilent();
    qint64 endedAtMs = -1;
    inSight = [this, &endedAtMs](ScriptedWait&) {
        endedAtMs = seen.clock.elapsed();
        relay->endConnections();
    };
    const Outcome o = run([this] { c->scalar("select 1"); });
    EXPECT_EQ(o.kind, Kind::Unreachable);
    EXPECT_EQ(o.message, db::serverUnreachableMessage(db::Lost::Read));
    ASSERT_GE(endedAtMs, 0) << "the wait was not shown";
    EXPECT_LT(o.atMs - endedAtMs, 500);
}

// While a wait runs the program's events, a step asked for meanwhile (a timer's) is
// refused in words and never runs inside it, on any connection of the thread; the
// step waited for goes on untouched, and the connection serves the next step.
TEST_F(ServerWaitTest, AStepAskedForDuringAWaitIsRefusedInWordsAndNeverRunsInsideIt) {
    QStringList refusals;
    inSight = [&](ScriptedWait&) {
        const std::function<void()> steps[] = {
            [&] { c->scalar("select 2"); },
            [&] { c->begin(); },
            [&] { c->exec("insert into Hemodialysis..tbVitals (BP) values ('1/1')"); },
            [&] { db.scalar("select 3"); },
        };
        for (const auto& step : steps) {
            try {
                step();
                refusals << QStringLiteral("ran");
            } catch (const db::Error& e) {
                refusals << e.message();
            }
        }
    };
    const Outcome o = run([this] {
        db::Transaction tx(*c);
        c->send("insert into Hemodialysis..tbVitals (BP) values (?)", {"120/80"});
        c->scalar("select pg_sleep(1.3)");
        tx.commit();
    });
    EXPECT_FALSE(o.refused) << o.message.toStdString();
    ASSERT_EQ(refusals.size(), 4);
    for (const QString& r : refusals) EXPECT_EQ(r, db::stillWaitingMessage());
    EXPECT_EQ(c->transactionDepth(), 0);
    EXPECT_EQ(rows(), 1) << "the save waited for, alone";
    EXPECT_EQ(c->scalar("select count(*) from Hemodialysis..tbVitals").toInt(), 1);
}

// A server that takes the connection and never answers: the connection's wait is
// shown after about a second, and a user who leaves (the program ends) leaves at once.
TEST_F(ServerWaitTest, AConnectionTheServerNeverAnswersIsShownAndLeftAtOnce) {
    relay->goSilent();
    inSight = [](ScriptedWait& w) { w.keyGivesUp(db::Waited::Leave); };
    const Outcome o = run([this] { db::Connection::open(relay->settings(db)); });
    EXPECT_EQ(seen.windows, 1);
    EXPECT_EQ(seen.what, db::Awaiting::Connection);
    EXPECT_GE(seen.shownAtMs, db::kWaitShownAfterMs);
    EXPECT_EQ(o.kind, Kind::Unreachable);
    EXPECT_LT(o.atMs - seen.givenUpAtMs, 300) << "left at once";
}

// A server back from a restart (a crash's recovery) refuses new sessions for a while
// as still starting. The next step opens its new connection once the server takes
// it, within the connection's wait, and goes through; a server that goes on starting
// is waited for in sight, where the user may give it up: told as a server away,
// nothing saved, and the connection opens again once the server takes it.
TEST_F(ServerWaitTest, AServerStillStartingIsWaitedForWithinTheConnectionsWait) {
    const struct {
        const char* why;
        int refused;   // starts refused as still starting
        bool stop;     // the user stops waiting once the wait shows
        Outcome told;
        int rows;
    } kCases[] = {
        {"back in a moment", 3, false, {}, 1},
        {"still starting, given up", 1000, true,
         {true, Kind::Unreachable, db::serverUnreachableMessage(db::Lost::Save)}, 0},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.why);
        inSight = [&k](ScriptedWait& w) {
            if (k.stop) w.keyGivesUp(db::Waited::Stop);
        };
        db.exec("delete from Hemodialysis..tbVitals");
        c = db::Connection::open(relay->settings(db));
        c->scalar("select 1");
        relay->endConnections();   // the restart ends the sessions
        const int refusedBefore = relay->startsRefused();
        relay->refuseStartsAsStarting(k.refused);
        db::startUserAction();
        const Outcome o = run([this] {
            db::Transaction tx(*c);
            c->send("insert into Hemodialysis..tbVitals (BP) values (?)", {"120/80"});
            tx.commit();
        });
        EXPECT_EQ(o.refused, k.told.refused) << o.message.toStdString();
        EXPECT_EQ(o.kind, k.told.kind);
        EXPECT_EQ(o.message, k.told.message);
        EXPECT_EQ(rows(), k.rows);
        if (k.stop) {
            EXPECT_EQ(seen.windows, 1);
            EXPECT_EQ(seen.what, db::Awaiting::Connection);
            EXPECT_LT(o.atMs - seen.givenUpAtMs, 300) << "given up at once";
        } else {
            EXPECT_EQ(relay->startsRefused() - refusedBefore, k.refused) << "started again until the server took it";
        }
        relay->refuseStartsAsStarting(0);
        EXPECT_EQ(c->scalar("select count(*) from Hemodialysis..tbVitals").toInt(), k.rows);
    }
}

// A wait off the program's main thread (another workstation's, in the tests) is
// never shown, and refuses nothing on the main thread.
TEST_F(ServerWaitTest, AWaitOffTheMainThreadIsNeverShown) {
    seen = {};
    std::thread elsewhere([this] {
        const auto d = db::Connection::open(db.settings());
        d->scalar("select pg_sleep(1.2)");
    });
    elsewhere.join();
    EXPECT_EQ(seen.windows, 0);
}

} // namespace serverwait
