/*
 * Draws document numbers from the hospital's counters and checks the text that comes out. A series
 * knows its counter and the places where its numbers are kept; each test writes counters and used
 * numbers by SQL, then asks drawNumber for the next one. The tests cover numbers already held, the
 * return of a number when a transaction is rolled back, the count of statements per draw, and
 * raiseAboveUsed, which lifts a counter over the numbers in use before the first draw. The kHeld
 * table serves two of the tests, and its first entry is picked by position.
 */
#include "hospitaldb/NumberSeries.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/db/Connection.h"
#include "support/TestDb.h"

using hospitaldb::NumberSeries;
namespace series = hospitaldb::series;

namespace {

using SeriesOf = std::function<NumberSeries(db::Connection&)>;

// A series is kept as a function and not as a value, because registeredSlip needs a connection and
// the table is built before any test has opened its database.
struct Case {
    const char* why;
    SeriesOf series;
    QStringList rows;   // statements that set the counter and put numbers in use
    // The full text of the first draw, with prefix, padding and suffix.
    const char* next;
};

// Each series with its counter set and numbers held in each of its places.
const Case kHeld[] = {
    {"charge slip held by a charging row", [](db::Connection&) { return series::chargeSlip("K"); },
     {"update Hemodialysis..tbKidneyChargeSlip set ChargeSlip = 41",
      "insert into Hemodialysis..tbKidneyCharges (HospNum, IdNum, Status, RefNum) values ('1', '2401B', 'X', 'C41K')",
      "insert into Hemodialysis..tbhemodialysisLogbook (IdNum, RefNum) values ('2401B', 'C42K')",
      "insert into Hemodialysis..tbhemodialysisLogbook (IdNum, ChargeSlip) values ('2401B', 'C43K')",
      "insert into Inventory..tbInvStockCard (IdNum, ItemID, RefNum) values ('2401B', '21001', 'C44K')",
      "insert into Hemodialysis..tbKidneyChargeSlipNumber (ChargeSlip) values ('C45K')"},
     "C46K"},
    {"tax-registered slip held by an assessment",
     [](db::Connection& c) { return series::registeredSlip(c, "HD", "O"); },
     {"insert into Clinical_Area..tbChargeSlipSeries (StationID, PatientType, Prefix, LastNumber, NumberWidth) "
      "values ('HD', 'O', 'OR', 9, 6)",
      "insert into Billing..tbCashAssessment (RefNum) values ('OR000010')",
      "insert into Hemodialysis..tbKidneyCharges (HospNum, IdNum, Status, RefNum) values ('1', '2401B', 'X', 'OR000011')"},
     "OR000012"},
    {"assessment", [](db::Connection&) { return series::assessment(); },
     {"update Billing..tbAssessmentNum set AssessmentNum = 506", "insert into Billing..tbCashAssessment (RefNum) values ('KS506')"},
     "KS507"},
    {"request held by the log book and by a department's request",
     [](db::Connection&) { return series::request("KS"); },
     {"update HemoDialysis..tbNurseHemoSlip set RequestNum = 24",
      "insert into Hemodialysis..tbhemodialysisLogbook (IdNum, RequestNum) values ('2401B', 'KS25')",
      "insert into Station..tbNurseCommunicationFile (IDNum, RevenueID, ItemID, RequestNum) values ('2401B', 'LB', 'LB010', 'KS26')"},
     "KS27"},
    {"dialysis session", [](db::Connection&) { return series::session(); },
     {"update Hemodialysis..tbKidneyChargeSlip set Labnum = 3",
      "insert into Hemodialysis..tbHemodialysisResultEntry (IdNum, RequestNum) values ('2401B', 'KS3')"},
     "KS4"},
    {"credit memo held by a stock card and a return request", [](db::Connection&) { return series::creditMemo(); },
     {"update Inventory..tbInvSlipCounter set CreditMemo = 100002",
      "insert into Inventory..tbInvStockCard (IdNum, ItemID, CreditMemoNum) values ('2401B', '21001', '100003')",
      "insert into Inventory..tbPharmaCommunication (IDNum, ChargeSlip, ItemID, CreditMemo, ReturnType) "
      "values ('2401B', 'C41K', '21001', '100004', 'CC')"},
     "100005"},
    {"pulmonary request", [](db::Connection&) { return series::pulmonaryRequest(); },
     {"update Clinical_Area..tbPulmoRequestNum set RequestNum = 7",
      "insert into Clinical_Area..tbPulmoRequest (IdNum, RequestNum, ItemID) values ('2401B', '7', 'PA001')"},
     "8"},
    {"visit held by a visit and by a registration", [](db::Connection&) { return series::visit(); },
     {"insert into Patient_Data..tbAdmLastNumber (opdID) values (240104)",
      "insert into Patient_Data..tbOutPatient (IdNum, HospNum) values ('240105B', '1')",
      "insert into Hemodialysis..tbHemoMaster (HemoNum, HospNum, IdNum) values ('9', '1', '240106B')"},
     "240107B"},
};

} // namespace

// The held numbers stand in a row right where the counter points, so a draw that misses one place
// returns that place's number. For the registered slip the counter is 9 and the width 6: OR000010
// is held by an assessment, OR000011 by a charge, and OR000012 is drawn.
TEST(NumberSeriesTest, EveryDrawPassesOverNumbersAlreadyHeld) {
    for (const Case& c : kHeld) {
        SCOPED_TRACE(c.why);
        testsupport::TestDb db;
        for (const QString& sql : c.rows) db.exec(sql);
        // Built after the rows are in, since the registered slip's prefix and width stand in a row
        // that its case inserts.
        const NumberSeries s = c.series(db.conn());
        EXPECT_EQ(hospitaldb::drawNumber(db.conn(), s), c.next);
        // A draw whose save fails gives its number back.
        {
            // Never committed, so the end of the block rolls back the counter's step. For the
            // charge slips the draw inside gives C47K, one above C46K.
            db::Transaction tx(db.conn());
            EXPECT_EQ(hospitaldb::drawNumber(db.conn(), s), s.format(*s.parse(c.next) + 1));
        }
        // The same number as inside the block: a counter that had kept its step would give C48K
        // here.
        EXPECT_EQ(hospitaldb::drawNumber(db.conn(), s), s.format(*s.parse(c.next) + 1));
    }
}

// Inside a save a draw is its counter's step and one look over every place the
// series keeps its numbers, for each number it tries: no savepoint of its own and
// no look per place, however many places the series has. On the shared server the
// step and its look go in one round trip.
TEST(NumberSeriesTest, ADrawInsideASaveIsAStepAndOneLookPerNumberTried) {
    testsupport::TestDb db;
    // Taken by position, so the charge slip case must stay first in kHeld.
    for (const QString& sql : kHeld[0].rows) db.exec(sql);   // the charge slips: five places
    const NumberSeries s = series::chargeSlip("K");
    db::Transaction tx(db.conn());
    EXPECT_EQ(hospitaldb::drawNumber(db.conn(), s), "C46K");   // (what the tables declare is read once)
    // The draws run one after another in the same transaction, so each row starts where the last
    // one ended. Every number tried costs two statements, the step and the look: C47K is free and
    // costs 2, while C48K is held and C49K follows, which makes 4 statements in 2 trips.
    const struct { const char* why; const char* held; const char* next; quint64 statements, serverTrips; } kDraws[] = {
        {"the next number free", nullptr, "C47K", 2, 1},
        {"the next number held: passed over", "C48K", "C49K", 4, 2},
    };
    for (const auto& d : kDraws) {
        SCOPED_TRACE(d.why);
        // Put in use before the counts are read, so that this insert is not counted as part of the
        // draw.
        if (d.held)
            db.exec("insert into Inventory..tbInvStockCard (IdNum, ItemID, RefNum) values ('2401B', '21001', ?)",
                    {QLatin1String(d.held)});
        const quint64 before = db.conn().statementsRun(), tripsBefore = db.conn().roundTrips();
        EXPECT_EQ(hospitaldb::drawNumber(db.conn(), s), d.next);
        EXPECT_EQ(db.conn().statementsRun() - before, d.statements);
        // On the other engine each statement counts as a trip of its own.
        EXPECT_EQ(db.conn().roundTrips() - tripsBefore, testsupport::TestDb::onPostgres() ? d.serverTrips : d.statements);
    }
    // A series without prefix or suffix alike.
    EXPECT_EQ(hospitaldb::drawNumber(db.conn(), series::pulmonaryRequest()), "1");
    // Counted from the second draw on, because the first one for this series also reads what its
    // tables declare.
    const quint64 tripsBefore = db.conn().roundTrips();
    EXPECT_EQ(hospitaldb::drawNumber(db.conn(), series::pulmonaryRequest()), "2");
    EXPECT_EQ(db.conn().roundTrips() - tripsBefore, testsupport::TestDb::onPostgres() ? 1u : 2u);
}

// Numbers count only if they have the series' own prefix, digits and suffix. In the first case
// C7025K and C9002K do, while C0088001 and K000101 lack the suffix and C99999J has another one, so
// the counter goes from 1003 to 9002 and the draw gives C9003K.
TEST(NumberSeriesTest, RaisingACounterPutsTheNextDrawAboveTheLargestNumberOfItsForm) {
    const Case kCases[] = {
        {"slips of other forms never raise the unit's series", [](db::Connection&) { return series::chargeSlip("K"); },
         {"update Hemodialysis..tbKidneyChargeSlip set ChargeSlip = 1003",
          "insert into Hemodialysis..tbKidneyCharges (HospNum, IdNum, Status, RefNum) values "
          "('1', '2401B', 'X', 'C7025K'), ('1', '2401B', 'X', 'C0088001'), ('1', '2401B', 'X', 'K000101'), "
          "('1', '2401B', 'X', 'C99999J')",
          "insert into Hemodialysis..tbhemodialysisLogbook (IdNum, ChargeSlip) values ('2401B', 'C9002K')"},
         "C9003K"},
        {"visits far above the counter", [](db::Connection&) { return series::visit(); },
         {"insert into Patient_Data..tbAdmLastNumber (opdID) values (240104)",
          "insert into Patient_Data..tbOutPatient (IdNum, HospNum) values ('269003B', '1'), ('245001', '1'), ('T2690B', '1')"},
         "269004B"},
        {"a counter already above stays", [](db::Connection&) { return series::assessment(); },
         {"update Billing..tbAssessmentNum set AssessmentNum = 900", "insert into Billing..tbCashAssessment (RefNum) values ('KS506')"},
         "KS900"},
        {"nothing held", [](db::Connection&) { return series::creditMemo(); },
         {"update Inventory..tbInvSlipCounter set CreditMemo = 100002"},
         "100003"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        testsupport::TestDb db;
        for (const QString& sql : c.rows) db.exec(sql);
        const NumberSeries s = c.series(db.conn());
        // Without this the draw would give a free number just after the counter, far below those
        // in use.
        hospitaldb::raiseAboveUsed(db.conn(), s);
        EXPECT_EQ(hospitaldb::drawNumber(db.conn(), s), c.next);
    }
}

// The demo's counters start above the demo's own numbers: the first save of each
// kind gets the counter's next number, one no demo row holds.
TEST(NumberSeriesDemoTest, DemoCountersStartAboveTheDemosOwnNumbers) {
    testsupport::TestDb db;
    db.seedDemo();
    db::Connection& c = db.conn();
    for (const NumberSeries& s : series::all(c)) {
        SCOPED_TRACE(s.counterTable.toStdString() + "." + s.counterColumn.toStdString());
        // The counter is read with plain SQL from the series' own fields, so the check does not
        // lean on the functions it tests.
        QString read = QStringLiteral("select %1 from %2").arg(s.counterColumn, s.counterTable);
        if (!s.where.isEmpty()) read += QStringLiteral(" where ") + s.where;
        const qint64 counter = c.scalar(read, s.whereParams).toLongLong();
        hospitaldb::raiseAboveUsed(c, s);
        EXPECT_EQ(c.scalar(read, s.whereParams).toLongLong(), counter) << "the counter was below a demo number";
        // The offset covers counters that hold the next number instead of the last one: an
        // assessment counter at 900 draws KS900, which is 900 + 1 - 1.
        EXPECT_EQ(hospitaldb::drawNumber(c, s), s.format(counter + 1 + s.offset));
    }
    // The two that failed: a new slip took an old one's number, and registration
    // stopped after ten visits.
    const NumberSeries slips = series::chargeSlip("K");
    EXPECT_GT(*slips.parse(hospitaldb::drawNumber(c, slips)), 9002) << "the demo holds C7001K to C9002K";
    // Eleven draws, one more than the ten after which registration stopped. No visit is saved in
    // between, so the counter alone has to move on.
    for (int i = 0; i < 11; ++i) {
        const QString visit = hospitaldb::drawNumber(c, series::visit());
        EXPECT_EQ(c.scalar("select count(*) from Patient_Data..tbOutPatient where IdNum = ?", {visit}).toInt(), 0) << visit.toStdString();
    }
}
