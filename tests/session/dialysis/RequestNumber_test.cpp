/*
 * Checks how clsGlobal draws request numbers from the Labnum counter of the 'UNIT' row.
 * strHemoRequesNum makes the draw and strHnumber gives its result, "KS" followed by the counter as
 * it stood before the draw. The fixture tests set the counter, draw in this process and read the
 * row back. The last test lets two separate programs draw from one database, where a read and an
 * advance that could interleave would give a number twice.
 */
#include "support/NumberDrawers.h"
#include "support/SessionDb.h"
#include "session/clsGlobal.h"

#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>
#include "HemoPaths.h"


namespace {

constexpr auto kSetLabnum = "update Hemodialysis..tbKidneyChargeSlip set Labnum = ? where CounterID = 'UNIT'";
constexpr auto kLabnum = "select Labnum from Hemodialysis..tbKidneyChargeSlip where CounterID = 'UNIT'";

struct RequestNumberTest : ::testing::Test {
    testsupport::SessionDb db;
    clsGlobal global;
};

TEST_F(RequestNumberTest, GivesTheCounterBeforeTheDrawAndAdvancesIt) {
    db.exec(kSetLabnum, {41});
    global.strHemoRequesNum();
    EXPECT_EQ(global.strHnumber(), "KS41");
    EXPECT_EQ(db.scalar(kLabnum).toLongLong(), 42);

    global.strHemoRequesNum();
    EXPECT_EQ(global.strHnumber(), "KS42");
    EXPECT_EQ(db.scalar(kLabnum).toLongLong(), 43);
}

TEST_F(RequestNumberTest, DrawsOnlyTheUnitCounterRow) {
    // Other rows of the table (an employee's slip counter) keep their values.
    db.exec("insert into Hemodialysis..tbKidneyChargeSlip (CounterID, EmployeeID, ChargeSlip, Labnum) "
            "values ('1001', '1001', 7, 500)");
    db.exec(kSetLabnum, {10});
    global.strHemoRequesNum();
    EXPECT_EQ(global.strHnumber(), "KS10");
    EXPECT_EQ(db.scalar("select Labnum from Hemodialysis..tbKidneyChargeSlip where CounterID = '1001'").toInt(), 500);
}

TEST_F(RequestNumberTest, MissingCounterRowIsAnErrorAndGivesNoNumber) {
    global.strHemoRequesNum();
    // A successful draw comes first, so the empty number expected below shows that a failed draw
    // clears the old one.
    ASSERT_FALSE(global.strHnumber().isEmpty());
    db.exec("delete from Hemodialysis..tbKidneyChargeSlip");

    EXPECT_THROW(global.strHemoRequesNum(), db::Error);
    EXPECT_EQ(global.strHnumber(), "");
}

// Two programs draw from one database at the same moment; every number they
// are given must be different, and the counter must have moved once per number.
TEST(RequestNumberProcesses, TwoProcessesNeverGetTheSameNumber) {
    testsupport::TestDb db;
    constexpr int kEach = 150;
    db.exec(kSetLabnum, {1000});

    const std::vector<QStringList> drawn = testsupport::runDrawersTogether(HEMO_NUMBER_DRAWER, db, 2, kEach);

    QSet<QString> seen;
    int total = 0;
    for (const QStringList& numbers : drawn) {
        // Checked per program, so a shortfall in one cannot be hidden by the other in the total.
        EXPECT_EQ(numbers.size(), kEach);
        for (const QString& n : numbers) {
            ++total;
            EXPECT_FALSE(seen.contains(n)) << "given twice: " << n.toStdString();
            seen.insert(n);
        }
    }
    EXPECT_EQ(total, 2 * kEach);
    // The counter holds the next number to give: 1000 + 2 * 150 = 1300, one past the last number
    // drawn, KS1299.
    EXPECT_EQ(db.scalar(kLabnum).toLongLong(), 1000 + 2 * kEach);
    // Together they were given exactly the numbers 1000 to 1299.
    QSet<QString> expected;
    for (int i = 1000; i < 1000 + 2 * kEach; ++i) expected.insert(QStringLiteral("KS%1").arg(i));
    EXPECT_EQ(seen, expected);
}

} // namespace
