/*
 * Runs the sign-in, login-record and laboratory procedures against a test database and checks what
 * they return and store. Tests put rows in through addEmployee, seedDemo or plain inserts, call a
 * procedure by its qualified name through the connection, and then compare the returned recordset
 * or read the tables back. Stored access codes are hashed while the codes sent at sign-in are
 * enciphered, and the two match only when both were made with the same key. Refusals show up in
 * two ways: a failed sign-in gives zero rows, while bad input to the writing calls raises
 * db::Error.
 */
#include "hospitaldb/AccessCodes.h"
#include "hospitaldb/Employees.h"
#include "hospitaldb/Schema.h"
#include "hospitaldb/procedures/Reads.h"

#include <QSet>

#include <gtest/gtest.h>

#include "support/TestDb.h"

using namespace hospitaldb;

namespace {

// Hashes stored by the tests and codes enciphered in signIn must share this key; changing one side
// alone would make the right codes fail too.
const QString kKey = QString::fromLatin1(kDefaultAccessCodeKey);

// A database with the schema and procedures; each test adds its own rows.
struct ProcedureDb : ::testing::Test {
    // gtest builds a new fixture object for each test, so the TestDb held here is constructed anew
    // per test and lives until that test ends.
    struct Db {
        testsupport::TestDb t;
        db::Connection& c() { return t.conn(); }
    } db;
    // Enciphers the plain access code with kKey before the call, as the procedure takes it in that
    // form. The employee code goes through untouched, so blanks around it reach the procedure.
    db::Recordset signIn(const QString& code, const QString& accessCode) {
        return db.c().call("Password..spSignIn_Check", {code, encipherAccessCode(accessCode, kKey)});
    }
};

} // namespace

TEST_F(ProcedureDb, SignInCheckAnswersOnlyForTheRightCode) {
    addEmployee(db.c(), "1001", "DELA CRUZ", "ANA", "BAUTISTA", hashAccessCode("nurse1", kKey), {});
    addEmployee(db.c(), "1002", "REYES", "JOSEPH", "", hashAccessCode("nurse2", kKey), {});
    addEmployee(db.c(), "1004", "NO", "HASH", "", QString(), {});
    // Forces a real NULL whatever addEmployee stored for the null QString, so that 1004 and 1005
    // cover the two ways of having no hash.
    db.c().exec("update Password..tbPasswordMaster set AccessCode = NULL where EmployeeID = ?", {"1004"});
    addEmployee(db.c(), "1005", "EMPTY", "HASH", "", QString(), {});

    // A null name marks a case that must give no row. The two cases without a stored hash send an
    // empty access code, which must not count as a match for a missing hash.
    const struct { const char* why; QString code, access; const char* name; } cases[] = {
        {"right code", "1001", "nurse1", "DELA CRUZ, ANA BAUTISTA"},
        {"right code, no middle name", "1002", "nurse2", "REYES, JOSEPH"},
        {"blanks around both are trimmed", " 1002 ", " nurse2 ", "REYES, JOSEPH"},
        {"another employee's code", "1001", "nurse2", nullptr},
        {"wrong case", "1001", "NURSE1", nullptr},
        {"unknown employee", "9999", "nurse1", nullptr},
        {"no hash stored (null)", "1004", "", nullptr},
        {"no hash stored (empty)", "1005", "", nullptr},
        {"empty employee code", "", "nurse1", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const auto rs = signIn(c.code, c.access);
        if (!c.name) {
            EXPECT_EQ(rs.RecordCount(), 0);
            continue;
        }
        ASSERT_EQ(rs.RecordCount(), 1);
        // The answer carries the stored code, not the typed one: " 1002 " must come back as
        // "1002".
        EXPECT_EQ(rs.text("EmployeeID"), c.code.trimmed());
        // The name is built as last name, comma, first name and middle name; with an empty middle
        // name no blank may trail, hence exactly "REYES, JOSEPH".
        EXPECT_EQ(rs.text("EmployeeName"), QString::fromLatin1(c.name));
    }
}

TEST_F(ProcedureDb, LoginRecordTakesItsOwnSequenceAndTheServerTime) {
    const QDateTime at(QDate(2025, 3, 1), QTime(7, 30, 5));
    // With the clock pinned, LoginDate can be compared for equality below instead of within a
    // tolerance.
    db.c().pinClock(at);
    // Callers pass a "next sequence" computed beforehand; two sign-ins that
    // computed the same one must still get distinct rows.
    const auto first = db.c().call("Hemodialysis..SP_Hemo_UserLogin", {"17", "1001", "LogIn:", "", ""});
    const auto second = db.c().call("Hemodialysis..SP_Hemo_UserLogin", {"17", "1002", "LogIn:", "", ""});
    ASSERT_EQ(first.RecordCount(), 1);
    ASSERT_EQ(second.RecordCount(), 1);
    EXPECT_NE(first.integer("logsequence"), second.integer("logsequence"));
    EXPECT_GT(second.integer("logsequence"), first.integer("logsequence"));

    // Reads the first row back by the sequence the procedure returned, which shows that the
    // returned number is the stored one and not the "17" passed in by both callers.
    const auto rs = db.c().query("select EmployeeID, LoginDate, LogOutDate, Remarks from Hemodialysis..tbHemo_UserLogin "
                                 "where logsequence = ?",
                                 {first.integer("logsequence")});
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.text("EmployeeID"), QStringLiteral("1001"));
    EXPECT_EQ(rs.dateTime("LoginDate"), at);
    // Signing in leaves the logout time null.
    EXPECT_TRUE(rs.isNull("LogOutDate"));
    EXPECT_EQ(rs.text("Remarks"), QStringLiteral("LogIn:"));

    // An empty employee code must raise an error rather than come back as an empty recordset.
    EXPECT_THROW(db.c().call("Hemodialysis..SP_Hemo_UserLogin", {"18", "", "LogIn:"}), db::Error);
}

TEST_F(ProcedureDb, TwoWorkstationsSigningInTogetherGetDistinctSequences) {
    auto other = db::Connection::open(db.t.settings());
    // Procedures are registered per connection, so the second one needs its own registration
    // before its first call.
    registerProcedures(other->procedures());
    QList<qint64> seen;
    // The connections take turns, both passing the same "1" as their computed sequence. Five
    // rounds give ten numbers, and the set keeps ten entries only if none repeats.
    for (int i = 0; i < 5; ++i) {
        seen << db.c().call("Hemodialysis..SP_Hemo_UserLogin", {"1", "1001", "LogIn:", ""}).integer("logsequence");
        seen << other->call("Hemodialysis..SP_Hemo_UserLogin", {"1", "1002", "LogIn:", ""}).integer("logsequence");
    }
    const QSet<qint64> distinct(seen.begin(), seen.end());
    EXPECT_EQ(distinct.size(), seen.size());
}

TEST_F(ProcedureDb, DemoUnitSignsInItsThreeEmployeesWithTheirRights) {
    seedDemo(db.c());

    const struct { const char* code; const char* access; int rights; } employees[] = {
        {"1001", "nurse1", 14}, {"1002", "nurse2", 8}, {"1003", "clerk3", 4}};
    const QStringList columns = rightsColumns();
    for (const auto& e : employees) {
        SCOPED_TRACE(e.code);
        EXPECT_EQ(signIn(e.code, e.access).RecordCount(), 1);
        const auto rights = db.c().query("select * from Hemodialysis..tbHemoUserSetting where EmpID = ?", {e.code});
        ASSERT_EQ(rights.RecordCount(), 1);
        int granted = 0;
        // Counts the granted flags over the full list of rights columns, so a right granted or
        // dropped by mistake in the demo data changes the total, for example 14 for employee 1001.
        for (const QString& column : columns)
            granted += rights.flag(column) ? 1 : 0;
        EXPECT_EQ(granted, e.rights);
    }
    // 1003 exists and the code is a valid one, but it belongs to 1001, so no row may come back.
    EXPECT_EQ(signIn("1003", "nurse1").RecordCount(), 0);

    const auto hospital = db.c().query("select * from Patient_Data..tbHospitalInfo");
    ASSERT_EQ(hospital.RecordCount(), 1);
    EXPECT_EQ(hospital.text("ClientName"), QStringLiteral("DEMO"));
    EXPECT_FALSE(hospital.text("Company").isEmpty());
    // The stored value is checked through verifySecret instead of being compared as text.
    EXPECT_TRUE(verifySecret("admin", hospital.text("OPDPassword")));
    EXPECT_EQ(db.c().scalar("select count(*) from Hemodialysis..tbHemo_settings").toInt(), 1);
    EXPECT_EQ(db.c().scalar("select count(*) from Hemodialysis..tbKidneySettings").toInt(), 1);

    // A second load is refused and changes nothing.
    EXPECT_THROW(seedDemo(db.c()), db::Error);
    // Still the three employees of the first load: the refused one added none.
    EXPECT_EQ(db.c().scalar("select count(*) from Password..tbPasswordMaster").toInt(), 3);
}

TEST_F(ProcedureDb, DemoCodesFollowTheConfiguredKey) {
    seedDemo(db.c(), "ANOTHERKEY");
    // signIn enciphers with kKey, while these hashes were made with the other key, so the right
    // code finds nothing. The direct call below uses the matching key and gets its row.
    EXPECT_EQ(signIn("1001", "nurse1").RecordCount(), 0);
    EXPECT_EQ(db.c().call("Password..spSignIn_Check", {"1001", encipherAccessCode("nurse1", "ANOTHERKEY")})
                  .RecordCount(),
              1);
}

TEST_F(ProcedureDb, AddEmployeeRefusesDuplicatesAndUnknownRights) {
    addEmployee(db.c(), "2001", "SMITH", "JOHN", "", hashAccessCode("x", kKey), {"isRegister"});
    EXPECT_THROW(addEmployee(db.c(), "2001", "SMITH", "JANE", "", hashAccessCode("y", kKey), {}), db::Error);
    EXPECT_THROW(addEmployee(db.c(), "2002", "SMITH", "JANE", "", hashAccessCode("y", kKey), {"isFlying"}), db::Error);
    // Only 2001 is there, so the refusal over the unknown right left no half-added 2002 behind.
    EXPECT_EQ(db.c().scalar("select count(*) from Password..tbPasswordMaster").toInt(), 1);
    EXPECT_EQ(db.c().scalar("select OriginalDepartment from Password..tbPasswordMain where EmployeeID = ?", {"2001"})
                  .toString(),
              QString::fromLatin1(kUnitPasswordDepartment));
    // Setting a hash for an unknown employee raises an error instead of silently updating zero
    // rows.
    EXPECT_THROW(setAccessCodeHash(db.c(), "9999", hashAccessCode("y", kKey)), db::Error);

    // Codes that differ only in case are one employee: found, and never added twice.
    addEmployee(db.c(), "RN0123", "LIM", "ROSA", "", hashAccessCode("x", kKey), {});
    EXPECT_TRUE(employeeExists(db.c(), "rn0123"));
    EXPECT_THROW(addEmployee(db.c(), "rn0123", "LIM", "ROSA", "", hashAccessCode("y", kKey), {}), db::Error);
    // Goes around addEmployee with a plain insert, so the refusal has to come from the database
    // itself.
    EXPECT_THROW(db.c().exec("insert into Password..tbPasswordMaster (EmployeeID, LastName) values (?, ?)",
                             {"Rn0123", "LIM"}),
                 db::Error)
        << "the index keeps them apart";
    setAccessCodeHash(db.c(), "rn0123", hashAccessCode("z", kKey));
    // The hash set under "rn0123" landed on the existing row, and the sign-in answers with the
    // code as it was first stored.
    EXPECT_EQ(signIn("rn0123", "z").text("EmployeeID"), "RN0123");
}

// The laboratory's tabular layout takes its day columns from the admission's first
// and last result days (the time of day aside), counting only requests with tests,
// and gets no row when there is no such day: on its own and read with others.
TEST_F(ProcedureDb, LabResultDaysRunFromTheFirstToTheLastResultDayWithTests) {
    // LB3 would stretch A1 back to April 20, making 14 days instead of 3, if requests without
    // tests were counted.
    const struct { const char* request; const char* idNum; QDateTime resulted; bool withTest; } kRequests[] = {
        {"LB1", "A1", {{2024, 5, 1}, {23, 30}}, true},
        {"LB2", "A1", {{2024, 5, 3}, {0, 10}}, true},
        {"LB3", "A1", {{2024, 4, 20}, {8, 0}}, false},   // released without tests
        {"LB4", "A1", {}, true},                          // not released yet
        {"LB5", "A2", {{2024, 5, 2}, {9, 0}}, false},
        {"LB6", "A4", {{2023, 12, 31}, {22, 0}}, true},
        {"LB7", "A4", {{2024, 3, 1}, {1, 0}}, true},
        {"LB8", "A5", {{2024, 3, 6}, {15, 30}}, true},
    };
    for (const auto& r : kRequests) {
        // An invalid QDateTime is bound as an empty QVariant, so LB4 is stored with a null
        // ResultDate.
        db.c().exec("insert into Laboratory..tbLabResultRequest (RequestNum, HospNum, IdNum, ResultDate) "
                    "values (?, '00012345', ?, ?)",
                    {r.request, r.idNum, r.resulted.isValid() ? QVariant(r.resulted) : QVariant()});
        if (r.withTest)
            db.c().exec("insert into Laboratory..tbLabResultTest (RequestNum, LabExamID, TestID, Result) "
                        "values (?, 'LB50', 'LT001', '8.1')",
                        {r.request});
    }
    // maxcol counts calendar days with both ends included. A1 runs from May 1 23:30 to May 3
    // 00:10, barely over 24 hours, yet touches 3 days. A4 takes 1 day of December, 31 of January,
    // 29 of February and 1 of March: 62. Zero stands for no row at all.
    const struct { const char* why; const char* idNum; int maxcol; QDate start; } kCases[] = {
        {"across midnight, only released requests with tests", "A1", 3, {2024, 5, 1}},
        {"the number is trimmed", " A1 ", 3, {2024, 5, 1}},
        {"across the year's end and a leap day", "A4", 62, {2023, 12, 31}},
        {"one afternoon", "A5", 1, {2024, 3, 6}},
        {"a release without tests", "A2", 0, {}},
        {"no results", "A3", 0, {}},
    };
    const QString maxCol = QStringLiteral("STATION..sp_Nurse_GetPatient_LabResult_MaxCol");
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        // The second query is there so that the procedure is read in a batch with another
        // statement; read[0] is the procedure's answer.
        const QList<db::Recordset> read = readAll(db.c(), {Read::call(maxCol, {c.idNum}), Read::query("select 1")});
        for (const db::Recordset& rs : {db.c().call(maxCol, {c.idNum}), read[0]}) {
            // The column positions are checked before the row count, so an empty answer must carry
            // its columns too.
            EXPECT_EQ(rs.fieldIndex("maxcol"), 0);
            EXPECT_EQ(rs.fieldIndex("StartDate"), 1);
            if (c.maxcol == 0) {
                EXPECT_EQ(rs.RecordCount(), 0);
                continue;
            }
            ASSERT_EQ(rs.RecordCount(), 1);
            EXPECT_EQ(rs.Fields("maxcol").toInt(), c.maxcol);
            // StartDate is the day at midnight: the 23:30 of LB1 must not survive in it.
            EXPECT_EQ(rs.dateTime("StartDate"), QDateTime(c.start, QTime(0, 0)));
        }
    }
}
