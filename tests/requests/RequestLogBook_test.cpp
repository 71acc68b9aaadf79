/*
 * Checks how a request line reaches the log book and how its request number is drawn. The tests
 * call the append procedure and DrawRequestNumber directly against a test database, then read the
 * tables back. A save first moves the one-row counter, then passes the prefixed number as the
 * optional last value of every line it writes. Examination lines also leave a row in the station's
 * request table, while medicine and supply lines must not. The last test runs several drawers at
 * once against one database to show that numbers stay unique and without gaps.
 */
#include "platform/db/Connection.h"
#include "session/RequestNumber.h"
#include "session/Session.h"

#include <QSet>

#include <gtest/gtest.h>

#include "support/NumberDrawers.h"
#include "support/SessionDb.h"
#include "HemoPaths.h"

namespace {

constexpr auto kAppend = "Hemodialysis..spKidney_AppendKidneyLogBook";
constexpr auto kRequestCounter = "select RequestNum from HemoDialysis..tbNurseHemoSlip";
// There is no where clause because the counter table is expected to hold exactly one row, the same
// condition DrawRequestNumber insists on.
constexpr auto kSetCounter = "update HemoDialysis..tbNurseHemoSlip set RequestNum = ?";
constexpr auto kLogBookLines = "select count(*) from Hemodialysis..tbhemodialysisLogbook";
constexpr auto kRequestRows = "select count(*) from Station..tbNurseCommunicationFile";

// The fixture pins the database clock here, so TransDate and RequestDate can be compared exactly,
// down to the second.
const QDateTime kSaveTime(QDate(2024, 5, 6), QTime(14, 30, 5));

// RequestRevenueID supplies the prefix of drawn numbers. It is set again for each test, so a test
// may change it freely.
struct RequestLogBookTest : ::testing::Test {
    testsupport::SessionDb db;
    RequestLogBookTest() {
        db->pinClock(kSaveTime);
        session::state().RequestRevenueID = QStringLiteral("HD");
    }
    // Ordering by LogbookID lets the tests take the first record as the first append call and step
    // to the second with MoveNext.
    db::Recordset lines() {
        return db.query("select * from Hemodialysis..tbhemodialysisLogbook order by LogbookID");
    }
};

// A medicine line as the pharmacy window sends it; typed cells keep quotes,
// wildcards and letters outside ASCII.
db::Params medicineLine() {
    // Values go by position: index 3 is the item, 4 the amount, 9 the revenue code. There are 18
    // without a request number. The amount carries a thousands comma on purpose and must be stored
    // as 1250.50.
    return {"00000001", "240101B", "O", "20001", "1,250.50", "2", "1 tab 'BID'", " ", "05/06/2024 02:30:05 PM", "PH",
            "D0101", " ", "1002", QString::fromUtf8("50% _off_ O'Brien Ñ"), "PARACETAMOL 500MG", "HD", "Y", "1"};
}

// An examination line as the workspace sends it.
db::Params examinationLine() {
    // One value longer than a medicine line (19), since the reason follows the remarks. A numbered
    // medicine line also has 19 values, so the count alone does not tell the two shapes apart.
    return {"00000001", "240101B", "I", "LB001", "350", "1", " ", "HEMA", "05/06/2024 02:30:05 PM", "LB", "D0101",
            "", "1002", "fasting", " reason 'x' ", "CBC", "HD", "Y", "0"};
}

} // namespace

// The counter holds the last number given, so 16 yields 17. All prefixes share it: after HD18 the
// KS draw gives KS19, not a series of its own.
TEST_F(RequestLogBookTest, DrawGivesThePrefixAndTheNextCounterValue) {
    db.exec(kSetCounter, {16});
    EXPECT_EQ(session::DrawRequestNumber(db.conn()), "HD17");
    EXPECT_EQ(session::DrawRequestNumber(db.conn()), "HD18");
    session::state().RequestRevenueID = QStringLiteral("KS");
    EXPECT_EQ(session::DrawRequestNumber(db.conn()), "KS19");
    EXPECT_EQ(db.scalar(kRequestCounter).toLongLong(), 19);
}

// The draw must not commit by itself; otherwise the counter would stay at 17 after the rollback
// and a failed save would leave a gap.
TEST_F(RequestLogBookTest, DrawBelongsToTheCallersTransaction) {
    db.exec(kSetCounter, {16});
    {
        db::Transaction tx(db.conn());
        EXPECT_EQ(session::DrawRequestNumber(db.conn()), "HD17");
    }   // a failed save: rolled back, the number is given back
    EXPECT_EQ(db.scalar(kRequestCounter).toLongLong(), 16);
    EXPECT_EQ(session::DrawRequestNumber(db.conn()), "HD17");
}

TEST_F(RequestLogBookTest, DrawWithoutExactlyOneCounterRowIsAnError) {
    db.exec("delete from HemoDialysis..tbNurseHemoSlip");
    EXPECT_THROW(session::DrawRequestNumber(db.conn()), db::Error);
    db.exec("insert into HemoDialysis..tbNurseHemoSlip (RequestNum) values (1), (5)");
    EXPECT_THROW(session::DrawRequestNumber(db.conn()), db::Error);
    // The sum is still 1 + 5, so the refused draw moved neither row; raising both would have given
    // 8.
    EXPECT_EQ(db.scalar("select sum(RequestNum) from HemoDialysis..tbNurseHemoSlip").toLongLong(), 6);
}

TEST_F(RequestLogBookTest, SupplyOrMedicineLineKeepsItsValuesAndWritesNoDepartmentRequest) {
    db.conn().call(kAppend, medicineLine());
    db::Params numbered = medicineLine();
    // The same shape serves supplies: only the item and revenue code change, and the number is
    // appended as value 19.
    numbered[3] = "21001";
    numbered[9] = "CS";
    numbered << "HD17";
    db.conn().call(kAppend, numbered);

    db::Recordset rs = lines();
    ASSERT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(rs.text("HospNum"), "00000001");
    EXPECT_EQ(rs.text("IdNum"), "240101B");
    EXPECT_EQ(rs.text("PatientType"), "O");
    EXPECT_EQ(rs.text("ItemID"), "20001");
    EXPECT_DOUBLE_EQ(rs.number("Amount"), 1250.50);
    EXPECT_DOUBLE_EQ(rs.number("Quantity"), 2);
    EXPECT_EQ(rs.text("Dosage"), "1 tab 'BID'");
    EXPECT_EQ(rs.text("RevenueID"), "PH");
    EXPECT_EQ(rs.text("DoctorID"), "D0101");
    EXPECT_EQ(rs.text("UserID"), "1002");
    EXPECT_EQ(rs.text("Remarks"), QString::fromUtf8("50% _off_ O'Brien Ñ"));
    EXPECT_EQ(rs.text("Description"), "PARACETAMOL 500MG");
    EXPECT_EQ(rs.text("StationID"), "HD");
    EXPECT_EQ(rs.text("StatFlag"), "Y");
    EXPECT_EQ(rs.text("FlagValue"), "1");
    EXPECT_TRUE(rs.isNull("RequestNum"));
    EXPECT_TRUE(rs.isNull("RecordStatus"));
    EXPECT_EQ(rs.dateTime("TransDate"), kSaveTime);   // the server's clock, not the text sent
    rs.MoveNext();
    EXPECT_EQ(rs.text("RevenueID"), "CS");
    EXPECT_EQ(rs.text("RequestNum"), "HD17");

    EXPECT_EQ(db.scalar(kRequestRows).toInt(), 0);
    // Request lines never wait for a dialysis sheet.
    EXPECT_EQ(db.conn().call("Hemodialysis..spKidney_HemodialysisPatient", {"", ""}).RecordCount(), 0);
}

TEST_F(RequestLogBookTest, ExaminationLineAlsoWritesTheDepartmentsPendingRequest) {
    db.conn().call(kAppend, examinationLine());
    // The number is optional here too: the first line is stored with a null RequestNum, and both
    // lines produce a department request.
    db.conn().call(kAppend, examinationLine() << "HD17");

    db::Recordset rs = lines();
    ASSERT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(rs.text("RevenueID"), "LB");
    EXPECT_EQ(rs.text("SectionID"), "HEMA");
    EXPECT_EQ(rs.text("Remarks"), "fasting");
    EXPECT_EQ(rs.text("Reasons"), " reason 'x' ");
    EXPECT_EQ(rs.text("Description"), "CBC");
    EXPECT_EQ(rs.text("StationID"), "HD");
    EXPECT_EQ(rs.text("StatFlag"), "Y");
    EXPECT_EQ(rs.text("FlagValue"), "0");
    EXPECT_DOUBLE_EQ(rs.number("Amount"), 350);
    EXPECT_TRUE(rs.isNull("RequestNum"));
    rs.MoveNext();
    EXPECT_EQ(rs.text("RequestNum"), "HD17");

    db::Recordset req = db.query("select * from Station..tbNurseCommunicationFile order by CommunicationID");
    ASSERT_EQ(req.RecordCount(), 2);
    EXPECT_EQ(req.text("IDNum"), "240101B");
    EXPECT_EQ(req.text("HospNum"), "00000001");
    EXPECT_EQ(req.text("RevenueID"), "LB");
    EXPECT_EQ(req.text("ItemID"), "LB001");
    EXPECT_EQ(req.text("Description"), "CBC");
    EXPECT_EQ(req.text("UserID"), "1002");
    EXPECT_EQ(req.text("RecordStatus"), "");
    EXPECT_EQ(req.dateTime("RequestDate"), kSaveTime);
    req.MoveNext();
    EXPECT_EQ(req.text("RequestNum"), "HD17");
    // The workspace's pending check finds it.
    EXPECT_EQ(db.conn().call("STATION..Nurse_CheckExamStatus", {"240101B", "LB001", "LB"}).RecordCount(), 2);
}

TEST_F(RequestLogBookTest, WrongShapeOrNumberWritesNothing) {
    auto without = [](db::Params p) { p.removeLast(); return p; };
    // Adds the value twice, because a single extra value would be a valid request number.
    auto with = [](db::Params p, const QVariant& v) { p << v << v; return p; };
    auto amount = [](db::Params p, const char* v) { p[4] = v; return p; };
    const struct { const char* why; db::Params values; } cases[] = {
        {"medicine line one value short", without(medicineLine())},
        {"medicine line two values over", with(medicineLine(), "HD17")},
        {"examination line one value short", without(examinationLine())},
        {"examination line two values over", with(examinationLine(), "HD17")},
        {"medicine amount not a number", amount(medicineLine(), "12x")},
        {"examination amount not a number", amount(examinationLine(), "abc")},
    };
    // The counts are read after all the cases, so one row left by a refused call, in either table,
    // fails the test.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_THROW(db.conn().call(kAppend, c.values), db::Error);
    }
    EXPECT_EQ(db.scalar(kLogBookLines).toInt(), 0);
    EXPECT_EQ(db.scalar(kRequestRows).toInt(), 0);
}

// Saves on several workstations at the same moment: every save gets its own
// number, the counter moves once per save, and each save's lines carry it.
TEST(RequestNumberProcesses, ConcurrentSavesNeverShareANumber) {
    testsupport::TestDb db;
    constexpr int kEach = 60;
    db.exec(kSetCounter, {100});
    db.exec("insert into Patient_Data..tbOutPatient (IdNum, HospNum) values ('240101B', '00000001')");

    const std::vector<QStringList> drawn = testsupport::runDrawersTogether(HEMO_REQUEST_DRAWER, db, 3, kEach);

    QSet<QString> seen;
    for (const QStringList& numbers : drawn) {
        // Catches a drawer that stopped early, which the duplicate check below would miss.
        EXPECT_EQ(numbers.size(), kEach);
        for (const QString& n : numbers) {
            EXPECT_FALSE(seen.contains(n)) << "given twice: " << n.toStdString();
            seen.insert(n);
        }
    }
    QSet<QString> expected;
    // Three drawers with 60 saves each from 100 must give exactly HD101 to HD280; comparing whole
    // sets also exposes gaps and wrong prefixes.
    for (int i = 101; i <= 100 + 3 * kEach; ++i) expected.insert(QStringLiteral("HD%1").arg(i));
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(db.scalar(kRequestCounter).toLongLong(), 100 + 3 * kEach);
    EXPECT_EQ(db.scalar("select count(distinct RequestNum) from Hemodialysis..tbhemodialysisLogbook").toInt(),
              3 * kEach);
    // Each save writes two lines under its number: 180 distinct numbers, 360 log book lines and as
    // many user log rows.
    EXPECT_EQ(db.scalar(kLogBookLines).toInt(), 2 * 3 * kEach);
    EXPECT_EQ(db.scalar("select count(*) from Clinical_Area..tbUserLogs").toInt(), 2 * 3 * kEach);
}
