/*
 * Runs the draws of new dialysis, visit and hospital numbers against a test database and checks
 * what each returns, what it leaves in its counter table and what it tells the user when it fails.
 * Most tests seed the counters and the rows that already hold numbers, draw through the session's
 * connection, then read the counters back with plain SQL. A draw belongs to the transaction around
 * it, so leaving that scope without a commit must restore the counters. Failure messages are
 * collected by a message box script, which has to exist before the draw that fails. The last test
 * has separate processes draw from one database at once.
 */
#include "patients/NumberSeries.h"

#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <array>

#include "platform/db/Connection.h"
#include "platform/ui/MsgBox.h"
#include "session/Session.h"
#include "support/NumberDrawers.h"
#include "support/SessionDb.h"
#include "support/WidgetDriver.h"
#include "HemoPaths.h"

namespace {

// The test framework builds a new fixture object for each test, so counters moved or deleted by
// one test are not carried over through this member.
struct NumberSeriesTest : ::testing::Test {
    testsupport::SessionDb db;

    // Replaces all dialysis registrations with one row per given number. IdNum runs 1, 2, 3 to
    // keep the rows apart, while the hospital number is the same for all; an empty list leaves the
    // table empty.
    void registrations(const QStringList& hemoNums) {
        db.exec("delete from Hemodialysis..tbHemoMaster");
        int i = 0;
        for (const QString& n : hemoNums)
            db.exec("insert into Hemodialysis..tbHemoMaster (HemoNum, HospNum, IdNum) values (?, '00000001', ?)",
                    {n, QString::number(++i)});
    }
};

} // namespace

TEST_F(NumberSeriesTest, DialysisNumberIsOneMoreThanTheLargestAllDigitNumber) {
    // The next number is one above the larger of the counter and the largest all-digit number in
    // use. With 7, 12 and X3 in use and the counter at 0 that is 13; with 7 in use and the counter
    // at 50 it is 51. "0099" counts as 99, but "1e3" does not count as 1000.
    const struct { const char* why; QStringList inUse; qint64 counter; qint64 next; } kCases[] = {
        {"none in use", {}, 0, 1},
        {"7, 12 and X3", {"7", "12", "X3"}, 0, 13},
        {"none numeric", {"X1", "ABC"}, 0, 1},
        {"numeric only to a looser test", {"1e3", "12.5", " 40", "-5", "4 "}, 0, 1},
        {"leading zeros", {"0099", "7"}, 0, 100},
        {"the counter is ahead (a number given and its row revoked away)", {"7"}, 50, 51},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        registrations(c.inUse);
        // The draws of the previous case moved the counter, so it is set again each time;
        // otherwise the 14 left by the second case would spoil the third, which expects 1. An
        // update needs the row to be there already.
        db.exec("update Hemodialysis..tbHemoLastNumber set LastNumber = ?", {c.counter});
        EXPECT_EQ(patients::GetNextHemoNum(session::db()), c.next);
        // The draw itself moves the series: a second save in the meantime gets the next one.
        EXPECT_EQ(patients::GetNextHemoNum(session::db()), c.next + 1);
    }
}

TEST_F(NumberSeriesTest, VisitNumberFollowsTheCounterAndMovesIt) {
    db.exec("insert into Patient_Data..tbAdmLastNumber (opdID) values (4520)");
    QString visit;
    ASSERT_TRUE(patients::GetNextOpdNumber(session::db(), visit));
    // The draw yields the bare number; the B that ends a stored visit number is added by the
    // caller.
    EXPECT_EQ(visit + "B", "4521B");
    EXPECT_EQ(db.scalar("select opdID from Patient_Data..tbAdmLastNumber").toLongLong(), 4521);

    // Without the counter row: the message, and no number.
    db.exec("delete from Patient_Data..tbAdmLastNumber");
    ui::MsgBoxScript boxes;
    EXPECT_FALSE(patients::GetNextOpdNumber(session::db(), visit));
    // A failed draw leaves the caller's variable as it was, so the old number is still in it and
    // only the return value tells failure from success.
    EXPECT_EQ(visit, "4521");
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].prompt, "Unable to generate new OPD number.");
    EXPECT_EQ(boxes.shown()[0].title, "Notification");
}

TEST_F(NumberSeriesTest, HospitalNumberHasEightDigitsAndIsNotInUse) {
    QString hospNum;
    ASSERT_TRUE(patients::GetNewHospNum(session::db(), hospNum));
    EXPECT_EQ(hospNum, "00000001");

    // Only the all-digit number counts: 00012349 leads to 00012350. As text, A0001234 would sort
    // above it, so a plain maximum over the column would pick the wrong row.
    for (const char* taken : {"00012349", "A0001234", "0001235X"})
        db.exec("insert into Patient_Data..tbMaster (HospNum, LastName) values (?, 'TAKEN')", {QString(taken)});
    ASSERT_TRUE(patients::GetNewHospNum(session::db(), hospNum));
    EXPECT_EQ(hospNum, "00012350");

    // A failed draw says so and gives no number.
    db.exec("delete from Patient_Data..tbLastHospNum");
    ui::MsgBoxScript boxes;
    EXPECT_FALSE(patients::GetNewHospNum(session::db(), hospNum));
    EXPECT_EQ(hospNum, "00012350");
    EXPECT_EQ(testsupport::prompts(boxes), QStringList{"Unable to assign a new hospnum"});
}

TEST_F(NumberSeriesTest, DrawsJoinTheCallersTransaction) {
    db.exec("insert into Patient_Data..tbAdmLastNumber (opdID) values (10)");
    db::Connection& c = session::db();
    {
        // The inner block ends the transaction before the counters are read; its destructor rolls
        // back because nothing was committed.
        db::Transaction tx(c);
        QString visit, hospNum;
        EXPECT_EQ(patients::GetNextHemoNum(c), 1);
        ASSERT_TRUE(patients::GetNextOpdNumber(c, visit));
        ASSERT_TRUE(patients::GetNewHospNum(c, hospNum));
        // No commit: the save failed after its draws.
    }
    EXPECT_EQ(db.scalar("select opdID from Patient_Data..tbAdmLastNumber").toLongLong(), 10);
    EXPECT_EQ(db.scalar("select LastNumber from Hemodialysis..tbHemoLastNumber").toLongLong(), 0);
    EXPECT_EQ(db.scalar("select LastNumber from Patient_Data..tbLastHospNum").toLongLong(), 0);
}

// A registration's three numbers go to the shared server together, a visit number
// already held still passed over; a counter that is missing is told as its own draw
// tells it, and the save that fails gives every number back.
TEST_F(NumberSeriesTest, ARegistrationsNumbersAreDrawnTogetherEachToldAsItsOwn) {
    db.exec("insert into Patient_Data..tbAdmLastNumber (opdID) values (4520)");
    db::Connection& c = session::db();
    {
        db::Transaction tx(c);
        // The connection's count is cumulative, so it is noted before the draw and only the
        // difference is compared.
        const quint64 trips = c.roundTrips();
        const std::optional<patients::RegistrationNumbers> drawn = patients::DrawRegistrationNumbers(c, true, true, true);
        ASSERT_TRUE(drawn);
        EXPECT_EQ(drawn->hemoNum, "1");
        EXPECT_EQ(drawn->hospNum, "00000001");
        EXPECT_EQ(drawn->opdNumber, "4521");
        // On the embedded file each statement counts, the savepoint's two with them.
        EXPECT_EQ(c.roundTrips() - trips, testsupport::TestDb::onPostgres() ? 1u : 6u);
        // Only what is asked for is drawn.
        db.exec("insert into Patient_Data..tbOutPatient (IdNum, HospNum) values ('4522B', '00000009')");
        // The first draw left the counter at 4521 inside this same transaction. The next
        // candidate, 4522, is held by the outpatient row as 4522B, so the draw goes on to 4523.
        const std::optional<patients::RegistrationNumbers> visitOnly = patients::DrawRegistrationNumbers(c, false, false, true);
        ASSERT_TRUE(visitOnly);
        EXPECT_TRUE(visitOnly->hemoNum.isEmpty());
        EXPECT_TRUE(visitOnly->hospNum.isEmpty());
        EXPECT_EQ(visitOnly->opdNumber, "4523") << "a visit number already held is passed over";
    }
    EXPECT_EQ(db.scalar("select opdID from Patient_Data..tbAdmLastNumber").toLongLong(), 4520);
    EXPECT_EQ(db.scalar("select LastNumber from Hemodialysis..tbHemoLastNumber").toLongLong(), 0);
    EXPECT_EQ(db.scalar("select LastNumber from Patient_Data..tbLastHospNum").toLongLong(), 0);

    // A counter without its row, or its table gone (the server refuses the draw).
    const struct { const char* why; const char* counter; bool gone; const char* told; } kMissing[] = {
        {"no dialysis counter: the save's error", "Hemodialysis..tbHemoLastNumber", false, nullptr},
        {"no hospital number counter", "Patient_Data..tbLastHospNum", false, "Unable to assign a new hospnum"},
        {"no visit counter", "Patient_Data..tbAdmLastNumber", false, "Unable to generate new OPD number."},
        {"the dialysis counter's table gone: the save's error", "Hemodialysis..tbHemoLastNumber", true, nullptr},
        {"the hospital number counter's table gone", "Patient_Data..tbLastHospNum", true, "Unable to assign a new hospnum"},
    };
    // Nothing is asked while the counters are locked: the message comes once the save's
    // transaction has ended.
    for (const auto& m : kMissing) {
        SCOPED_TRACE(m.why);
        ui::MsgBoxScript boxes;
        patients::NumberFailure failed = patients::NumberFailure::None;
        {
            // Each case breaks its counter inside its own transaction, and the rollback brings the
            // row or table back. Later cases rely on this: with the dialysis counter still
            // missing, the hospital number case would throw.
            db::Transaction tx(c);
            if (m.gone)
                c.exec(QStringLiteral("alter table %1 rename to tbCounterGone").arg(QLatin1String(m.counter)));
            else
                c.exec(QStringLiteral("delete from %1").arg(QLatin1String(m.counter)));
            if (!m.told) {
                EXPECT_THROW(patients::DrawRegistrationNumbers(c, true, true, true, &failed), db::Error);
                EXPECT_TRUE(boxes.shown().empty());
                // Leaving by continue also destroys the transaction, so the counter is restored on
                // this path too.
                continue;
            }
            EXPECT_FALSE(patients::DrawRegistrationNumbers(c, true, true, true, &failed));
            EXPECT_TRUE(boxes.shown().empty()) << "nothing shown inside the transaction";
        }
        // The transaction has ended with the block above, so the user can take any time over the
        // message without holding the counters locked.
        patients::tellNumberFailure(failed);
        EXPECT_EQ(testsupport::prompts(boxes), QStringList{QLatin1String(m.told)});
    }
}

TEST_F(NumberSeriesTest, StayChargesTotalIsNetOfCancellations) {
    // A cancellation is a line of its own with a negative amount. 240101B adds up to 3500 + 450.25
    // = 3950.25, and 240102B to 3500 - 3500 = 0.
    const struct { const char* idNum; double amount; const char* status; } kLines[] = {
        {"240101B", 3500, "X"}, {"240101B", 450.25, "X"}, {"240102B", 3500, "X"}, {"240102B", -3500, "C"},
    };
    for (const auto& l : kLines)
        db.exec("insert into Hemodialysis..tbKidneyCharges (HospNum, IdNum, Amount, Status) values ('1', ?, ?, ?)",
                {l.idNum, l.amount, l.status});
    const struct { const char* idNum; double total; } kCases[] = {{"240101B", 3950.25}, {"240102B", 0}, {"240103B", 0}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.idNum);
        const auto rs = db->call("HemoDialysis..List_All_KidneyCharges_TotalAmount", {"1", c.idNum, ""});
        // The total comes back as one row even for 240103B, which has no charges, and then reads
        // 0.
        ASSERT_EQ(rs.RecordCount(), 1);
        EXPECT_DOUBLE_EQ(rs.number("Amount"), c.total);
    }
}

// Two workstations save registrations at the same moment: no dialysis, visit or
// hospital number is given twice, and every series moved once per save.
TEST(NumberSeriesProcesses, TwoWorkstationsSavingTogetherNeverShareANumber) {
    testsupport::TestDb db;
    constexpr int kEach = 60;
    db.exec("insert into Patient_Data..tbAdmLastNumber (opdID) values (4520)");
    db.exec("insert into Hemodialysis..tbHemoMaster (HemoNum, HospNum, IdNum) values ('12', '00000005', '1')");

    const std::vector<QStringList> drawn =
        testsupport::runDrawersTogether(HEMO_NUMBER_DRAWER, db, 3, kEach, {QStringLiteral("registration")});

    // The index is the position of the number in a drawer's output line, and one set spans all
    // processes, so a number repeated by another process is caught as well.
    std::array<QSet<QString>, 3> seen;   // dialysis, visit, hospital
    for (const QStringList& lines : drawn) {
        EXPECT_EQ(lines.size(), kEach);
        for (const QString& line : lines) {
            const QStringList numbers = line.split(' ');
            // Stops the test before a short line could be indexed past its end.
            ASSERT_EQ(numbers.size(), 3) << line.toStdString();
            for (int i = 0; i < 3; ++i) {
                EXPECT_FALSE(seen[size_t(i)].contains(numbers[i])) << "given twice: " << numbers[i].toStdString();
                seen[size_t(i)].insert(numbers[i]);
            }
        }
    }
    // Building the full expected ranges proves there are no gaps, which the duplicate check alone
    // would miss. The dialysis series starts at 13, after the 12 in use, the visits at 4521B and
    // the hospital numbers at 00000001.
    const int total = int(drawn.size()) * kEach;
    QSet<QString> dialysis, visits, hospital;
    for (int i = 0; i < total; ++i) {
        dialysis.insert(QString::number(13 + i));
        visits.insert(QStringLiteral("%1B").arg(4521 + i));
        hospital.insert(QString::number(1 + i).rightJustified(8, '0'));
    }
    EXPECT_EQ(seen[0], dialysis);
    EXPECT_EQ(seen[1], visits);
    EXPECT_EQ(seen[2], hospital);
}
