/*
 * Checks how a database's schema is created, upgraded and refused, and how upgrades behave when
 * several connections are involved. Tests start from a database without a schema, run createSchema
 * or upgradeSchema with the embedded steps or a changed list of them, and then read schemaVersion
 * and the tables to see what was applied. A step list must be numbered without gaps, and a run
 * that fails leaves the version where it was. The last two tests need PostgreSQL and are skipped
 * elsewhere, since they deal with server time limits and pooled server sessions.
 */
#include "hospitaldb/Schema.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <chrono>
#include <thread>
#include <utility>

#include <QProcess>
#include <QScopeGuard>

#include "hospitaldb/UpgradeTurn.h"
#include "platform/db/Connection.h"
#include "support/Pooler.h"
#include "support/TestDb.h"

using namespace hospitaldb;

namespace {
// A database of its own without any schema.
struct EmptyDb {
    // The schema must be left out here, because createSchema refuses a database that already has
    // one.
    testsupport::TestDb t{testsupport::TestDb::Schema::None};
    db::Connection& c() { return t.conn(); }
};
} // namespace

namespace {

const char* const kCoreTables[] = {
    "Hemodialysis..tbSchemaVersion", "Patient_Data..tbHospitalInfo", "Hemodialysis..tbHemo_settings",
    "Hemodialysis..tbKidneySettings", "Hemodialysis..tbHemoUserSetting", "Hemodialysis..tbHemo_UserLogin",
    "Password..tbPasswordMaster",     "Password..tbPasswordMain",
};

// The program's steps followed by two more, as a later program would carry them.
QList<SchemaStep> withLaterSteps(const QString& third) {
    // The new steps are numbered on from the last embedded one, so the list stays without gaps
    // however many steps the program gains. With 7 embedded steps the additions would be
    // 008_probe.sql and 009_fill.sql.
    QList<SchemaStep> steps = embeddedSchemaSteps();
    const int n = int(steps.size());
    // This step both alters a table that may hold rows and creates a new one, so tests can look
    // for kept rows as well as for traces of a rolled-back run.
    steps.append({n + 1, QStringLiteral("%1_probe.sql").arg(n + 1, 3, 10, QLatin1Char('0')),
                  "alter table Hemodialysis..tbKidneySettings add column ProbeNote VARCHAR(20);\n"
                  "create table Hemodialysis..tbUpgradeProbe (\n"
                  "    Id AUTOID,\n"
                  "    Note VARCHAR(20)\n"
                  ");\n"});
    // The caller supplies the SQL of the last step and so decides whether the run succeeds or
    // fails after the probe step has been applied.
    steps.append({n + 2, QStringLiteral("%1_fill.sql").arg(n + 2, 3, 10, QLatin1Char('0')), third});
    return steps;
}

int count(db::Connection& c, const QString& table) {
    // A table name cannot be a bound parameter, so it is put into the text; pass fixed names only.
    // A missing table raises db::Error, which the create test relies on.
    return c.scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt();
}

} // namespace

TEST(Schema, CreateSchemaBuildsEveryCoreTableAtTheLatestVersion) {
    EmptyDb db;
    // A database without the version table reports 0 rather than raising an error.
    EXPECT_EQ(schemaVersion(db.c()), 0);
    ASSERT_GE(latestSchemaVersion(), 1);

    createSchema(db.c());
    EXPECT_EQ(schemaVersion(db.c()), latestSchemaVersion());
    for (const char* table : kCoreTables) {
        SCOPED_TRACE(table);
        EXPECT_NO_THROW(count(db.c(), QString::fromLatin1(table)));
    }
    // The version table holds one row per applied step, so its row count equals the latest
    // version.
    EXPECT_EQ(count(db.c(), "Hemodialysis..tbSchemaVersion"), latestSchemaVersion());
    EXPECT_EQ(db.c().scalar("select StepName from Hemodialysis..tbSchemaVersion where Version = 1").toString(),
              QStringLiteral("001_core.sql"));

    // Caught by hand rather than with EXPECT_THROW, because the message is checked as well.
    try {
        createSchema(db.c());
        FAIL() << "a second createSchema must be refused";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("already has a schema"))) << e.what();
    }
}

TEST(Schema, EmployeeAndRightsKeysRefuseDuplicates) {
    EmptyDb db;
    createSchema(db.c());
    // Plain inserts, so the refusal of the second row comes from the table's key and not from a
    // check in the program.
    db.c().exec("insert into Hemodialysis..tbHemoUserSetting (EmpID) values (?)", {"1001"});
    EXPECT_THROW(db.c().exec("insert into Hemodialysis..tbHemoUserSetting (EmpID) values (?)", {"1001"}), db::Error);
    db.c().exec("insert into Password..tbPasswordMaster (EmployeeID) values (?)", {"1001"});
    EXPECT_THROW(db.c().exec("insert into Password..tbPasswordMaster (EmployeeID) values (?)", {"1001"}), db::Error);
}

TEST(Schema, UpgradeAppliesOnlyTheMissingStepsAndKeepsRows) {
    EmptyDb db;
    createSchema(db.c());
    const int before = schemaVersion(db.c());
    // Stored before the upgrade, to show that altering the table keeps its rows.
    db.c().exec("insert into Hemodialysis..tbKidneySettings (RevenueID) values (?)", {"HD"});

    const auto steps = withLaterSteps("insert into Hemodialysis..tbUpgradeProbe (Note) values ('first');\n"
                                      "insert into Hemodialysis..tbUpgradeProbe (Note) values ('second');\n");
    upgradeSchema(db.c(), steps);

    // Two steps were added, so the version moves by exactly two.
    EXPECT_EQ(schemaVersion(db.c()), before + 2);
    const auto rs = db.c().query("select RevenueID, ProbeNote from Hemodialysis..tbKidneySettings");
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.text("RevenueID"), QStringLiteral("HD"));
    // The row is older than the column, and the step gave the column no default, so the value is
    // null.
    EXPECT_TRUE(rs.isNull("ProbeNote"));
    // The auto key numbers rows by itself.
    const auto probe = db.c().query("select Id, Note from Hemodialysis..tbUpgradeProbe order by Id");
    ASSERT_EQ(probe.RecordCount(), 2);
    EXPECT_EQ(probe.value(0, "Id").toInt(), 1);
    EXPECT_EQ(probe.value(1, "Id").toInt(), 2);

    // Nothing left to do: a second run changes nothing.
    upgradeSchema(db.c(), steps);
    // Had the fill step run again, there would be four rows.
    EXPECT_EQ(count(db.c(), "Hemodialysis..tbUpgradeProbe"), 2);
}

TEST(Schema, UpgradeFromAnEmptyDatabaseEqualsCreate) {
    EmptyDb db;
    upgradeSchema(db.c());
    EXPECT_EQ(schemaVersion(db.c()), latestSchemaVersion());
}

TEST(Schema, FailingStepRollsBackTheWholeRun) {
    EmptyDb db;
    createSchema(db.c());
    const int before = schemaVersion(db.c());

    // The probe step before this one is valid, so there is finished work to undo when the missing
    // table makes the last step fail.
    const auto steps = withLaterSteps("insert into Hemodialysis..tbNoSuchTable (Note) values ('x');\n");
    try {
        upgradeSchema(db.c(), steps);
        FAIL() << "the failing step must raise";
    } catch (const db::Error& e) {
        // The error names the failing step, so that whoever runs the upgrade can tell which file
        // stopped it.
        EXPECT_TRUE(e.message().contains(steps.last().name)) << e.what();
    }
    EXPECT_EQ(schemaVersion(db.c()), before);
    // The query must fail because the column added by the probe step is gone: the steps of one run
    // stand or fall together.
    EXPECT_THROW(db.c().query("select ProbeNote from Hemodialysis..tbKidneySettings"), db::Error);
    // No transaction may stay open on the connection after the failure.
    EXPECT_EQ(db.c().transactionDepth(), 0);
}

TEST(Schema, DatabaseNewerThanTheProgramIsRefused) {
    EmptyDb db;
    // Stands in for a later program: the database ends two versions above what the embedded steps
    // know.
    upgradeSchema(db.c(), withLaterSteps("insert into Hemodialysis..tbUpgradeProbe (Note) values ('x');\n"));
    const int newer = schemaVersion(db.c());
    try {
        upgradeSchema(db.c());
        FAIL() << "an older program must refuse a newer database";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("schema version %1").arg(newer))) << e.what();
        EXPECT_TRUE(e.message().contains(QLatin1String("newer version of the program"))) << e.what();
    }
    // The refusal must not touch the recorded version.
    EXPECT_EQ(schemaVersion(db.c()), newer);
}

TEST(Schema, BadStepsAreRefusedAndLeaveNothingBehind) {
    // The first two cases begin with a valid table, so a refusal that came only after applying it
    // would be noticed if the version had moved.
    const struct { const char* why; QList<SchemaStep> steps; const char* message; } cases[] = {
        {"gap in numbering", {{1, "001_a.sql", "create table Hemodialysis..tbA (X INTEGER);\n"},
                              {3, "003_b.sql", "create table Hemodialysis..tbB (X INTEGER);\n"}},
         "not numbered"},
        {"statement outside the portable subset",
         {{1, "001_a.sql", "create table Hemodialysis..tbA (X INTEGER);\ndrop table Hemodialysis..tbA;\n"}},
         "not allowed"},
        {"statement without its semicolon", {{1, "001_a.sql", "create table Hemodialysis..tbA (X INTEGER)\n"}},
         "does not end with"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EmptyDb db;
        try {
            upgradeSchema(db.c(), c.steps);
            // Unlike FAIL, this does not return, so the version check and the remaining cases
            // still run.
            ADD_FAILURE() << "expected a refusal";
        } catch (const db::Error& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.message))) << e.what();
        }
        EXPECT_EQ(schemaVersion(db.c()), 0);
    }
}

TEST(Schema, StatementsSplitAtSemicolonsThatEndALine) {
    // Three semicolons here must not split: the one in the comment, the quoted default, which is
    // followed by its closing quote, and the one inside 'a;b'. The last statement's semicolon
    // counts although blanks follow it.
    const QStringList got = splitStatements("-- a comment; not a statement\n"
                                            "create table Hemodialysis..tbA (\n"
                                            "    X VARCHAR(10) DEFAULT ';'\n"
                                            ");\n"
                                            "\n"
                                            "insert into Hemodialysis..tbA (X) values ('a;b');   \n");
    ASSERT_EQ(got.size(), 2);
    // The result drops the comment line, the indentation and the closing semicolon, but keeps the
    // line breaks inside a statement.
    EXPECT_EQ(got[0], QStringLiteral("create table Hemodialysis..tbA (\nX VARCHAR(10) DEFAULT ';'\n)"));
    EXPECT_EQ(got[1], QStringLiteral("insert into Hemodialysis..tbA (X) values ('a;b')"));
}

// A database made by the program before the sheets were keyed on the session's
// item upgrades with its stored sheets kept: a second session charged on the
// same slip then gets a sheet of its own, the same session still cannot, and
// the addresses read through their codes.
TEST(Schema, UpgradeKeysTreatmentSheetsOnTheSessionsItemAndKeepsStoredSheets) {
    EmptyDb db;
    QList<SchemaStep> steps = embeddedSchemaSteps();
    // The step is found by a view name in its SQL instead of by its number. If that text moves to
    // another step, the "older" database below is cut at a different point.
    const auto keyedOnItem = std::find_if(steps.begin(), steps.end(), [](const SchemaStep& s) {
        return s.sql.contains(QLatin1String("vwWaitingSessions"));
    });
    // Without a match the distance below would cover the whole list, and the older database would
    // already be up to date.
    ASSERT_NE(keyedOnItem, steps.end());
    // Applies just the steps before the one found; were it the fifth, its index 4 would select
    // steps 1 to 4.
    upgradeSchema(db.c(), steps.mid(0, int(keyedOnItem - steps.begin())));
    // Hospital number, admission and slip stay fixed, so two sheets differ in request number and
    // item alone, and the item decides whether the new key lets them in.
    const auto sheet = [&db](const char* number, const char* item) {
        db.c().exec("insert into Hemodialysis..tbHemoTreatmentSheet (RequestNum, HospNum, IdNum, RefNum, ItemID) "
                    "values (?, '00012346', '240102B', 'KS7004', ?)",
                    {number, item});
    };
    sheet("1", "HD001");
    EXPECT_THROW(sheet("2", "HD002"), db::Error) << "the older key: one sheet per slip";

    // Runs the remaining embedded steps over the stored sheet.
    upgradeSchema(db.c());
    EXPECT_EQ(schemaVersion(db.c()), latestSchemaVersion());
    EXPECT_EQ(count(db.c(), "Hemodialysis..tbHemoTreatmentSheet"), 1);
    // The same pair that was refused before the upgrade is now accepted.
    sheet("2", "HD002");
    EXPECT_THROW(sheet("3", "HD002"), db::Error) << "one sheet per session";
    EXPECT_EQ(count(db.c(), "Hemodialysis..tbHemoTreatmentSheet"), 2);

    // The blanks around the town are deliberate: the address expected below has them trimmed.
    db.c().exec("insert into Build_File..tbCoAddress (ZipCode, Town, Province) values ('2000', ' San Fernando ', 'Pampanga')");
    db.c().exec("insert into Patient_Data..tbMaster (HospNum, LastName, HouseStreet, ZipCode) "
                "values ('00012346', 'BAUTISTA', '12 RIZAL ST', '2000')");
    EXPECT_EQ(db.c().scalar("select Address from Patient_Data..vwPatientAddress where HospNum = '00012346'").toString(),
              "12 RIZAL ST, San Fernando, Pampanga");
}

// An upgrade is long deliberate work: the program's own limits never cut it. Here
// the limits are a second each (through the settings): another connection holds the
// schema's lock past the statement limit, and the upgrade's client pauses inside its
// transaction past the idle limit; the upgrade waits, goes on and ends, and the
// session's limits are back after it.
TEST(Schema, AnUpgradeIsCutByNoneOfTheProgramsOwnLimits) {
    if (!testsupport::TestDb::onPostgres()) GTEST_SKIP() << "PostgreSQL only (HEMO_TEST_PG)";
    EmptyDb db;
    createSchema(db.c());
    const int before = schemaVersion(db.c());
    db::Settings limited = db.c().settings();
    // Both limits are well below the pauses that follow, 2.2 seconds on the lock and 1.8 seconds
    // idle, so either would cut the upgrade if it still applied.
    limited.timeoutSeconds = 1;
    limited.idleInTransactionSeconds = 1;
    const auto c = db::Connection::open(limited);
    // Opened with the unchanged settings, so that the one-second limits do not end the holder's
    // own idle transaction.
    const auto holder = db::Connection::open(db.c().settings());
    holder->begin();
    holder->lock(QStringLiteral("Hemodialysis..tbSchemaVersion"));
    schemaVersion(*holder);   // (on PostgreSQL the lock goes to the server with a statement)
    // From here until the join the holder connection belongs to this thread; using it elsewhere
    // meanwhile would be a race.
    std::thread keeper([&holder] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2200));
        holder->rollback();
    });
    bool paused = false;
    UpgradeProgress progress;
    progress.report = [&paused](const QString&) {
        // exchange returns the old value, so only the first report sleeps, and the flag later
        // proves that a report came at all.
        if (std::exchange(paused, true)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1800));   // a busy machine, inside the transaction
    };
    // A failure is recorded without leaving the test, so the join below is still reached;
    // destroying a thread that can still be joined would end the whole test program.
    EXPECT_NO_THROW(upgradeSchema(*c, withLaterSteps("insert into Hemodialysis..tbUpgradeProbe (Note) values ('x');\n"),
                                  progress));
    keeper.join();
    EXPECT_TRUE(paused);
    EXPECT_EQ(schemaVersion(*c), before + 2);
    // A sleep of 1.5 seconds must be cut by the restored one-second statement limit.
    EXPECT_THROW(c->scalar("select pg_sleep(1.5)"), db::Error) << "the session's own limit is back";
}

// Through a pooler in transaction mode, which hands its few server sessions from
// client to client between transactions (another client keeping them busy), a
// workstation that looks whether another's upgrade is under way leaves nothing on
// any of them: the keeper's upgrade then takes its turn at once.
TEST(UpgradeTurnThroughAPooler, AWorkstationsLookLeavesTheTurnOnNoPooledSession) {
    testsupport::TestDb t{testsupport::TestDb::Schema::None};
    if (!testsupport::TestDb::onPostgres()) GTEST_SKIP() << "PostgreSQL only (HEMO_TEST_PG)";
    const testsupport::Pooler pooler(t.settings(), {QStringLiteral("transaction"), 2, {}});
    const db::Settings pooled = pooler.route(t.settings());
    // Another client's statements, one transaction each, as fast as they go.
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // psql takes the password from the environment, since its command line has no option for one.
    env.insert("PGPASSWORD", pooled.password);
    other.setProcessEnvironment(env);
    // yes repeats the statement without end, and psql runs each one as a transaction of its own,
    // so the pooler keeps reassigning its server sessions.
    other.start("/bin/sh", {"-c", QStringLiteral("yes 'select 1;' | psql -q -h %1 -p %2 -U %3 %4 >/dev/null")
                                      .arg(pooled.host)
                                      .arg(pooled.port)
                                      .arg(pooled.user, pooled.database)});
    ASSERT_TRUE(other.waitForStarted());
    // Runs on any way out of the test, a failed assertion included, and before the process object
    // and the pooler are destroyed.
    const auto stop = qScopeGuard([&] {
        other.kill();
        other.waitForFinished();
    });
    auto workstation = db::Connection::open(pooled);
    // Which server session serves the look is up to the pooler, so one pass could miss a leftover;
    // twenty give it many chances to show.
    for (int look = 0; look < 20; ++look) {
        SCOPED_TRACE(look);
        UpgradeTurn::awaitEnd(*workstation, {});
        UpgradeProgress keeper;
        // Throwing from the waiting callback turns a held turn into a failure at once instead of a
        // wait.
        keeper.waiting = [](const QString&) { throw std::runtime_error("the turn is held"); };
        // The keeper uses the direct connection, so a turn left on a pooled session would belong
        // to somebody else and block it. The turn object lives only inside this statement and is
        // gone before the next look.
        EXPECT_NO_THROW(UpgradeTurn turn(t.conn(), keeper)) << "left on a pooled server session";
    }
}
