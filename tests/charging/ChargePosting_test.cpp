/*
 * Posts and cancels a hemodialysis patient's charge lines through charging::post and
 * charging::cancel, then reads the tables back with plain SQL to see what was written. The fixture
 * seeds one small unit whose numbers the tests count from: slip counter 41, ten dialyzers in
 * stock, an outpatient stay 2401B and an admission 5001. Package steps are swapped for recorders,
 * so a test sees the call and its arguments instead of the package's own items. The tests cover
 * the writes of a posting, the two slip numbering schemes, refusals, rollback, and cancellation by
 * stored line. Where something is refused or fails, they also check that the counter and the
 * tables stand as before.
 */
#include "charging/ChargePosting.h"
#include "charging/PackageItems.h"
#include "charging/Receivable.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "hospitaldb/Schema.h"

#include "platform/db/Connection.h"
#include "session/Session.h"
#include "support/SessionDb.h"
#include "ChargeTestData.h"

using charging::ChargeLine;

namespace {

// The seed values here are the starting point of the expected numbers in the tests, so changing a
// price, a stock level or the counter means recomputing those. The tests do not depend on each
// other: GoogleTest builds a new fixture object for each one.
struct ChargePostingTest : ::testing::Test {
    testsupport::SessionDb db;
    // The recorded package steps in the order they were called, one text per call, such as "post
    // C41K HDPKG01 N2".
    QStringList packageCalls;

    ChargePostingTest() {
        // With isForBIR at 0 a slip takes its number from the unit's counter (C41K); a test that
        // wants the tax-registered series (OR000001) sets it to 1 first.
        db.exec("insert into Hemodialysis..tbHemo_settings (isForBIR, HemoStatRate) values (0, 30)");
        // Only CS and PH have a stock location and a stock card code. Their lines are issued from
        // inventory, while the departments with blanks are charged without any stock move.
        db.exec("insert into Build_File..tbCoRevenueCode (RevenueID, ItemName, KidneyActive, LocationID, StockCardRevenueID) "
                "values ('CS', 'CENTRAL SUPPLY', 'Y', '21', 'CS'), ('PH', 'PHARMACY', 'Y', '20', 'PH'), "
                "('LB', 'LABORATORY', 'Y', '', ''), ('XR', 'X-RAY', 'Y', '', ''), ('PA', 'PULMONARY', 'Y', '', ''), "
                "('MD', 'DOCTORS', 'Y', '', ''), ('SM', 'DISCOUNT', 'Y', '', ''), ('HD', 'HEMODIALYSIS', 'Y', '', ''), "
                "('PK', 'PACKAGE', 'Y', '', '')");
        db.exec("insert into Inventory..tbInvLocation (LocationID, LocationName, InventoryType) values "
                "('20', 'PHARMACY', 'P'), ('21', 'CENTRAL SUPPLY', 'C')");
        db.exec("insert into Inventory..tbInvMaster (ItemID, DrugName, Status) values ('21001', 'DIALYZER', 0), "
                "('20001', 'HEPARIN', 0)");
        // One location per item. The outpatient price of 1,350 is the one the test lines use, and
        // the 10 dialyzers on hand are what the later checks of 8, 3 and 10 count from.
        db.exec("insert into Inventory..tbinvent (ItemID, LocationID, OnHand, SellingPriceIn, SellingPriceOut) values "
                "('21001', '21', 10, 1450, 1350), ('20001', '20', 5, 380, 350)");
        // The stay that visit() names. The admission seeded next lives in another table, which
        // lets the numbering test post for an inpatient.
        db.exec("insert into Patient_Data..tbOutPatient (IdNum, HospNum, AdmDate) values ('2401B', '00000001', ?)",
                {QDateTime(QDate(2024, 5, 6), QTime(7, 0))});
        db.exec("insert into Patient_Data..tbPatient (IdNum, HospNum, AdmDate) values ('5001', '00000002', ?)",
                {QDateTime(QDate(2024, 5, 6), QTime(7, 0))});
        // N1 may cancel charges and N2 may not; both can post.
        db.exec("insert into Hemodialysis..tbHemoUserSetting (EmpID, isCancelCharges) values ('N1', 1), ('N2', 0)");
        // An update, so it relies on the UNIT row being there already. The stored value is the
        // next number to hand out: a draw at 41 gives C41K and leaves 42 behind.
        db.exec("update Hemodialysis..tbKidneyChargeSlip set ChargeSlip = 41 where CounterID = 'UNIT'");
        // These series hold the last number used, unlike the counter above. From 0 with a width of
        // 6, the first outpatient slip is OR000001 and the first inpatient slip IR000001.
        db.exec("insert into Clinical_Area..tbChargeSlipSeries (StationID, PatientType, Prefix, LastNumber, NumberWidth) "
                "values ('HD', 'O', 'OR', 0, 6), ('HD', 'I', 'IR', 0, 6)");
        session::State& s = session::state();
        // The same code as the department of the package lines below, which is how such a line
        // reaches the package hooks.
        s.HemoPackageId = "PK";
        // The ending of a counter slip: C, the number, then K. Tax-registered slips do not carry
        // it.
        s.ChargeSlipSuffixCopy = "K";
        s.SignedInEmployeeCode = "N1";
        // Both hooks capture this fixture, so they must not outlive it; the destructor puts the
        // real steps back.
        charging::packageHooks().postItems = [this](const charging::ChargeContext&, const QString& slip,
                                                    const QString& code, const QString& user) {
            packageCalls << QStringLiteral("post %1 %2 %3").arg(slip, code, user);
        };
        charging::packageHooks().cancelItems = [this](const charging::ChargeContext&, const QString& slip,
                                                      const QString& code) {
            packageCalls << QStringLiteral("cancel %1 %2").arg(slip, code);
        };
    }
    // The hooks are shared state reached by reference. Left as they were, the next posting of a
    // package outside this fixture would write to a list that no longer exists.
    ~ChargePostingTest() override { charging::packageHooks() = charging::packageSteps(); }

    static charging::ChargeContext visit() { return chargetest::visit(); }
    // Takes the values as text, the way the grid holds them, so a test can pass blanks or "1/2". A
    // stock line may leave the location empty and is still issued from the seeded stock.
    static ChargeLine line(const char* dept, const char* item, const char* qty, const char* price, const char* amount,
                           const char* location = "") {
        ChargeLine l;
        l.dept = dept, l.item = item, l.description = QStringLiteral("ITEM %1").arg(item), l.quantity = qty;
        l.unitPrice = price, l.amount = amount, l.stat = "N", l.location = location;
        return l;
    }
    // Reads the first value of any query as a whole number; besides row counts, some tests use it
    // to read the slip counter.
    int count(const QString& sql, const db::Params& params = {}) { return db.scalar(sql, params).toInt(); }
    // Looks the stock up by item alone, which is enough because the fixture stocks each item at
    // one location.
    double onHand(const char* item) {
        return db.scalar("select OnHand from Inventory..tbinvent where ItemID = ?", {item}).toDouble();
    }
};

TEST_F(ChargePostingTest, EachKindOfLineIsPostedWithItsStatementsUnderOneSlip) {
    // The positions matter, since the result reports lines by index from 0. Index 5 has a price
    // and amount of zero and is skipped; index 9 is the empty entry row and is reported neither as
    // posted nor as skipped. The package code has a trailing space on purpose: the hook must
    // receive it trimmed.
    const QList<ChargeLine> lines{
        line("CS", "21001", "2", "1350", "2700", "21"), line("LB", "LB10", "1", "350", "350"),
        line("XR", "XR001", "1", "450", "450"),         line("PA", "PA001", "1", "900", "900"),
        line("MD", "D0101", "1", "500", "500"),         line("HD", "HD003", "2", "0", "0"),   // incomplete
        line("HD", "HD001", "1", "3500", "3500"),       line("SM", "", "", "", "250"),
        line("PK", "HDPKG01 ", "1", "5370", "5370"),    ChargeLine{},                         // entry row
    };
    // Posted as N2 while N1 is the signed-in user, so the UserID conditions below prove that the
    // user passed in is recorded, not the one in the session.
    const auto result = charging::post(visit(), lines, "N2");
    EXPECT_EQ(result.slip, "C41K");
    EXPECT_EQ(result.posted, (QList<int>{0, 1, 2, 3, 4, 6, 7, 8}));
    EXPECT_EQ(result.skipped, QList<int>{5});
    // Eight posted lines moved the counter by one, from 41 to 42.
    EXPECT_EQ(db.scalar("select ChargeSlip from Hemodialysis..tbKidneyChargeSlip where CounterID = 'UNIT'").toInt(), 42);

    // Each row is a query and the count it must give. The seven service rows are the laboratory,
    // radiology, pulmonary, doctor, hemodialysis, discount and package lines. The stock line is
    // the eighth posted line, but it lives on the stock card and so counts only in the print
    // buffer and the audit log.
    const struct { const char* what; const char* sql; int rows; } kStatements[] = {
        {"stock issue", "select count(*) from Inventory..tbInvStockCard where RefNum = 'C41K' and ItemID = '21001' "
                        "and Quantity = 2 and Amount = 2700 and UserID = 'N2' and LocationID = '21' and InventoryType = 'CS'", 1},
        {"log book of the stock line", "select count(*) from Hemodialysis..tbhemodialysisLogbook where RefNum = 'C41K' "
                                       "and ItemID = '21001' and Status = 'X' and ChargeType = 'D'", 1},
        {"no charging row for stock", "select count(*) from Hemodialysis..tbKidneyCharges where ItemID = '21001'", 0},
        {"laboratory request", "select count(*) from Laboratory..tbLabMaster where RefNum = 'C41K' and ItemID = 'LB10' "
                               "and UserID = 'N2' and DoctorID = 'D0101'", 1},
        {"radiology request", "select count(*) from Radiology..tbRadioRequest where RefNum = 'C41K' and ItemID = 'XR001'", 1},
        {"pulmonary request", "select count(*) from Clinical_Area..tbPulmoRequest where RefNum = 'C41K' and RequestNum = '1'", 1},
        {"doctor's fee", "select count(*) from Hemodialysis..tbKidneyCharges where ItemID = 'D0101' and ChargeType = 'P'", 1},
        {"other service carries the second doctor",
         "select count(*) from Hemodialysis..tbKidneyCharges where ItemID = 'HD001' and DoctorID2 = 'D0102'", 1},
        {"service rows carry the first doctor and the slip",
         "select count(*) from Hemodialysis..tbKidneyCharges where RequestDoctorID = 'D0101' and RefNum = 'C41K' "
         "and UserID = 'N2' and Status = 'X'", 7},
        {"discount as one unit at its amount, taken off",
         "select count(*) from Hemodialysis..tbKidneyCharges where RevenueID = 'SM' and Quantity = 1 and Amount = -250", 1},
        {"package line", "select count(*) from Hemodialysis..tbKidneyCharges where RevenueID = 'PK' and ChargeType = 'D'", 1},
        {"print buffer of the slip", "select count(*) from Hemodialysis..tbKidneyChargePrint where ChargeSlip = 'C41K'", 8},
        {"audit line per posted line", "select count(*) from Clinical_Area..tbUserLogs where UserID = 'N2' "
                                       "and Remarks like 'Save Charges for Patient: DELOS REYES, MARIO ( C41K - %'", 8},
    };
    for (const auto& s : kStatements) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(count(QString::fromLatin1(s.sql)), s.rows);
    }
    EXPECT_EQ(onHand("21001"), 8);
    EXPECT_EQ(packageCalls, QStringList{"post C41K HDPKG01 N2"});

    // The slip's total joins both sources: it includes the 2,700 kept only on the stock card,
    // takes the discount of 250 off, and leaves out the skipped line. The sum is 13,520.
    const auto total = db->call("Hemodialysis..List_All_KidneyCharges_TotalAmountPerChargeSlip",
                                {"00000001", "2401B", "KS", "C41K"});
    EXPECT_EQ(total.number("Amount"), 2700 + 350 + 450 + 900 + 500 + 3500 - 250 + 5370);
    EXPECT_EQ(db->call("Hemodialysis..List_All_KidneyCharges", {"00000001", "2401B", "KS"}).RecordCount(), 8);
}

// A posting reads what it weighs once, however many lines it has: each line more
// adds its own writes (the stock move and card, the print and log-book rows; a
// request's row, the charge and print rows; the audit line) and no read, not even
// of the server's clock.
TEST_F(ChargePostingTest, ALineMoreAddsItsWritesAndNoRead) {
    // Returns how many statements one posting ran, as the difference of the connection's running
    // count before and after. The text qPrintable points to lasts only until the end of that
    // statement, which is enough because line() copies it into strings of its own.
    const auto statementsOf = [this](const char* dept, const QStringList& items) {
        QList<ChargeLine> grid;
        for (const QString& item : items) grid << line(dept, qPrintable(item), "1", "1350", "1350");
        const quint64 before = db.conn().statementsRun();
        charging::post(visit(), grid, "N1");
        return db.conn().statementsRun() - before;
    };
    const struct { const char* what; const char* dept; QStringList lines; quint64 writes; } kKinds[] = {
        {"supplies", "CS", {"21001", "21001", "21001", "21001", "21001"}, 5},
        {"laboratory requests", "LB", {"LB10", "LB20", "LB21"}, 4},
        {"radiology requests", "XR", {"XR001", "XR002"}, 4},
    };
    for (const auto& k : kKinds) {
        SCOPED_TRACE(k.what);
        statementsOf(k.dept, {k.lines[0]});   // the first posting of a kind also reads what its tables declare
        // Both postings pay the same fixed cost for checks, slip number and transaction, so
        // subtracting them leaves only what the extra lines add. For supplies that is 4 more lines
        // at 5 writes, 20 statements; for laboratory 2 at 4, 8; for radiology 1 at 4, 4. The
        // single posting is measured first because declarations in one statement are evaluated in
        // order.
        const quint64 one = statementsOf(k.dept, {k.lines[0]}), more = statementsOf(k.dept, k.lines);
        EXPECT_EQ(more - one, k.writes * quint64(k.lines.size() - 1));
    }
    // Supplies were posted three times, with 1, 1 and 5 lines of one unit each, so 7 units left
    // the stock. The audit count follows the same way: 7 for supplies, 1 + 1 + 3 for laboratory
    // and 1 + 1 + 2 for radiology.
    EXPECT_EQ(onHand("21001"), 10 - 7);
    EXPECT_EQ(count("select count(*) from Clinical_Area..tbUserLogs"), 7 + 5 + 4);
}

TEST_F(ChargePostingTest, TaxRegisteredSlipsAreDrawnOncePerPostingByPatientType) {
    db.exec("update Hemodialysis..tbHemo_settings set isForBIR = 1");
    // Two lines of different kinds, so a number drawn per line instead of per posting would show
    // up as a gap in the series.
    const QList<ChargeLine> lines{line("HD", "HD001", "1", "3500", "3500"), line("LB", "LB10", "1", "350", "350")};
    EXPECT_EQ(charging::post(visit(), lines, "N1").slip, "OR000001");
    auto admission = visit();
    // Only the stay and hospital number change; patientType is still "O" from visit(). The IR slip
    // therefore shows that the series follows the stay itself, not that field of the context.
    admission.idNum = "5001";
    admission.hospNum = "00000002";
    EXPECT_EQ(charging::post(admission, lines, "N1").slip, "IR000001");
    // The inpatient draw in between did not advance the outpatient series.
    EXPECT_EQ(charging::post(visit(), lines, "N1").slip, "OR000002");
    EXPECT_EQ(count("select count(distinct RefNum) from Hemodialysis..tbKidneyCharges"), 3);
    EXPECT_EQ(db.scalar("select ChargeSlip from Hemodialysis..tbKidneyChargeSlip").toInt(), 41);   // untouched
}

// The second workstation draws while the first one's posting is still open: it
// waits for it and takes the next number, in both numbering schemes.
TEST_F(ChargePostingTest, TwoWorkstationsDrawingAtOnceGetDistinctSlips) {
    // Each scheme keeps its own number, so the second pass starts at OR000001 whatever the first
    // pass drew. The suffix "K" is passed in both, but only the counter slip shows it.
    const struct { bool forBIR; const char* first; const char* second; } kSchemes[] = {
        {false, "C41K", "C42K"}, {true, "OR000001", "OR000002"}};
    for (const auto& scheme : kSchemes) {
        SCOPED_TRACE(scheme.first);
        // Written by the other thread and read here only after join(), so they need no lock.
        QString second, error;
        {
            // This transaction has to stay open across the draw and the start of the other thread,
            // since it is what the second draw waits on.
            db::Transaction tx(db.conn());
            EXPECT_EQ(charging::drawChargeSlip(db.conn(), scheme.forBIR, "O", "K"), scheme.first);
            std::thread other([&] {
                try {
                    // A connection of its own is needed: on the shared one both draws would belong
                    // to the same session and nothing would wait.
                    auto b = db::Connection::open(db.settings());
                    hospitaldb::registerProcedures(b->procedures());
                    db::Transaction t(*b);
                    second = charging::drawChargeSlip(*b, scheme.forBIR, "O", "K");
                    t.commit();
                } catch (const db::Error& e) {
                    error = e.message();
                }
            });
            // Gives the other thread time to reach its draw while the first number is still
            // uncommitted. On a slow machine it may arrive later; the test then still passes but
            // no longer exercises the wait.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            // The commit must come before the join. The other way round, this thread would wait
            // for a draw that is itself waiting for this transaction.
            tx.commit();
            other.join();
        }
        EXPECT_EQ(error, "");
        EXPECT_EQ(second, scheme.second);
    }
}

TEST_F(ChargePostingTest, NothingCompleteDrawsNoNumberAndWritesNothing) {
    // One line lacks an amount and the other an item code. They are left out and reported as
    // skipped, and with nothing left to post the call returns an empty slip instead of throwing.
    const auto result = charging::post(visit(), {line("HD", "HD001", "1", "0", "0"), line("LB", "", "1", "1", "1")}, "N1");
    EXPECT_EQ(result.slip, "");
    EXPECT_TRUE(result.posted.isEmpty());
    EXPECT_EQ(result.skipped, (QList<int>{0, 1}));
    EXPECT_EQ(db.scalar("select ChargeSlip from Hemodialysis..tbKidneyChargeSlip").toInt(), 41);
    EXPECT_EQ(count("select count(*) from Clinical_Area..tbUserLogs"), 0);
}

TEST_F(ChargePostingTest, AFailureMidwayChangesNothing) {
    // The failing line is the last of three, so the service and the dialyzer before it have been
    // handled by the time the posting breaks off.
    db.exec("delete from Inventory..tbinvent where ItemID = '20001'");   // the third line cannot be issued
    const QList<ChargeLine> lines{line("HD", "HD001", "1", "3500", "3500"), line("CS", "21001", "1", "1350", "1350"),
                                  line("PH", "20001", "1", "380", "380")};
    EXPECT_THROW(charging::post(visit(), lines, "N1"), db::Error);
    // The counter is back at 41, so the draw belongs to the same transaction as the lines and a
    // failed posting leaves no gap in the numbers.
    EXPECT_EQ(db.scalar("select ChargeSlip from Hemodialysis..tbKidneyChargeSlip").toInt(), 41);
    for (const char* table : {"Hemodialysis..tbKidneyCharges", "Inventory..tbInvStockCard", "Hemodialysis..tbKidneyChargePrint",
                              "Hemodialysis..tbhemodialysisLogbook", "Clinical_Area..tbUserLogs"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))), 0);
    }
    EXPECT_EQ(onHand("21001"), 10);
}

// A receivable posting marks its stay as holding late charges, with its lines;
// one billing cannot mark (a visit numbered without its "B", which billing looks
// for among the admissions) fails whole: no slip, line or number of it is kept.
TEST_F(ChargePostingTest, AReceivablePostingMarksItsStayOrKeepsNothing) {
    db.exec("insert into Patient_Data..tbOutPatient (IdNum, HospNum, AdmDate) values ('2402A', '00000001', ?)",
            {QDateTime(QDate(2024, 5, 6), QTime(7, 0))});
    // Set on both visits, so the missing "B" is what tells the failing stay from the one that can
    // be marked.
    db.exec("update Patient_Data..tbOutPatient set Latecharges = 1");
    const QList<ChargeLine> lines{line("HD", "HD001", "1", "3500", "3500")};
    auto marked = visit();
    charging::setReceivableMode(marked);
    EXPECT_EQ(charging::post(marked, lines, "N1").slip, "C41K");
    // "0" is the mark itself. A stay that was not marked holds null, which is why the last check
    // of this test asks for null and not for another number.
    EXPECT_EQ(db.scalar("select LateChargesStatus from Patient_Data..tbOutPatient where IdNum = '2401B'").toString(), "0");

    auto unmarked = visit();
    unmarked.idNum = "2402A";
    charging::setReceivableMode(unmarked);
    try {
        charging::post(unmarked, lines, "N1");
        ADD_FAILURE() << "posted";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), "Billing has no stay 2402A to mark its late charges.");
    }
    // The first posting took 41 and left 42; the failed one drew 42 and gave it back.
    EXPECT_EQ(db.scalar("select ChargeSlip from Hemodialysis..tbKidneyChargeSlip").toInt(), 42);
    // The first stay keeps its rows, so the search is narrowed to the stay that failed.
    for (const char* table : {"Hemodialysis..tbKidneyCharges", "Hemodialysis..tbKidneyChargeSlipNumber"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where IdNum = '2402A'").arg(QLatin1String(table))), 0);
    }
    EXPECT_TRUE(db.scalar("select LateChargesStatus from Patient_Data..tbOutPatient where IdNum = '2402A'").isNull());
}

TEST_F(ChargePostingTest, RefusalsComeBeforeAnythingIsWritten) {
    // Clears the first doctor only. The second doctor, D0102, is still set, so the refusal shows
    // that he does not stand in for the requesting one.
    auto noDoctor = visit();
    noDoctor.doctorId.clear();
    noDoctor.doctorName.clear();
    auto nameOnly = noDoctor;
    nameOnly.doctorName = "Dr. X";
    auto zeroWithoutName = noDoctor;   // "0": a doctor typed by name
    // The leading space is deliberate: the code must count as "0" even when padded.
    zeroWithoutName.doctorId = " 0";
    auto zeroWithName = zeroWithoutName;
    zeroWithName.doctorName = "DR. OUTSIDE";
    const ChargeLine good = line("HD", "HD001", "1", "3500", "3500");
    // A null text marks a case that must be accepted. Texts and titles are compared letter for
    // letter, including the odd capitals of "MEssage", so rewording one means changing it here
    // too.
    const struct { const char* why; charging::ChargeContext ctx; QList<ChargeLine> lines; const char* text; const char* title; } kCases[] = {
        {"no doctor", noDoctor, {good}, "Cannot save charges with no requesting doctor.", "MEssage"},
        {"blank grid", visit(), {ChargeLine{}}, "Can't Save a Blank Charge!! Enter a Charge first.....", ""},
        {"last line without amount", visit(), {good, line("LB", "LB10", "1", "350", ""), ChargeLine{}},
         "Can't Save Zero/Blank Amount...", ""},
        {"quantity no number", visit(), {line("HD", "HD001", "1/2", "3500", "3500")},
         "Line 1: the quantity \"1/2\" of HD001 is not a number.", "Message"},
        {"code 0 and no name", zeroWithoutName, {good}, "Cannot save charges with no requesting doctor.", "MEssage"},
        {"name only is enough", nameOnly, {good}, nullptr, nullptr},
        {"code 0 with the name typed", zeroWithName, {good}, nullptr, nullptr},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        const auto refusal = charging::checkPosting(c.ctx, c.lines);
        if (!c.text) {
            EXPECT_FALSE(refusal.has_value());
            // Accepted cases are only checked, not posted, which is why the charge table can still
            // be expected empty at the end.
            continue;
        }
        // Has to stop the test, because the lines below read the refusal's contents.
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(refusal->text, QString::fromLatin1(c.text));
        EXPECT_EQ(refusal->title, QString::fromLatin1(c.title));
        // The posting repeats the check itself, so a caller that did not ask checkPosting first is
        // refused as well.
        EXPECT_THROW(charging::post(c.ctx, c.lines, "N1"), charging::Refused);
    }
    // Done last, because a billed stay is refused whatever its lines hold, which would hide the
    // reasons tested above.
    db.exec("update Patient_Data..tbOutPatient set BillingDate = ? where IdNum = '2401B'", {QDateTime(QDate(2024, 5, 7), QTime())});
    const auto closed = charging::checkPosting(visit(), {good});
    ASSERT_TRUE(closed.has_value());
    EXPECT_EQ(closed->text, "Patient's bill has been closed.  Please verify with Billing section.");
    EXPECT_EQ(count("select count(*) from Hemodialysis..tbKidneyCharges"), 0);
}

TEST_F(ChargePostingTest, CancellingReversesOneLineOnceForAUserWithTheRight) {
    charging::post(visit(), {line("HD", "HD001", "1", "3500", "3500"), line("CS", "21001", "2", "1350", "2700", "21"),
                             line("PK", "HDPKG01", "1", "5370", "5370")},
                   "N1");
    const auto listedLine = [](const char* item) { return chargetest::listedLine(visit(), "C41K", item); };
    // Read before anything is cancelled, so these rows turn stale later; the second cancel of the
    // service line relies on that.
    const auto service = listedLine("HD001"), stock = listedLine("21001"), package = listedLine("HDPKG01");

    try {
        // N1 is signed in, but the right is looked up for the user passed in, here N2.
        charging::cancel(visit(), service, "N2", "wrong patient");
        FAIL() << "a user without the right cancelled";
    } catch (const charging::Refused& r) {
        EXPECT_EQ(r.refusal.text, "You don't have enough rights to perform this operation.");
    }
    EXPECT_TRUE(charging::checkCancel(visit(), charging::ListedCharge{}).has_value());   // the empty row
    // Keeps the service line's id and changes only the item, so an id alone is not enough: it must
    // belong to the item and slip the row shows.
    auto unknown = service;
    unknown.item = "HD999";
    EXPECT_EQ(charging::checkCancel(visit(), unknown)->text, "HD999 on charge slip C41K is not on record; it cannot be cancelled.");

    charging::cancel(visit(), service, "N1", "wrong patient");
    charging::cancel(visit(), stock, "N1", "wrong patient");
    charging::cancel(visit(), package, "N1", "wrong patient");
    // A cancellation adds a row with quantity and amount negated and leaves the original standing;
    // the two cancel out in the totals. The stock card works the same way below, with -2 and
    // -2,700, and the two units return to stock.
    EXPECT_EQ(count("select count(*) from Hemodialysis..tbKidneyCharges where Status = 'C' and Amount = -3500 "
                    "and Quantity = -1 and CancelReason = 'wrong patient' and UserID = 'N1' and ChargeType = 'C'"), 1);
    EXPECT_EQ(count("select count(*) from Inventory..tbInvStockCard where RefNum = 'C41K' and Quantity = -2 "
                    "and Amount = -2700 and TransType = 'D' and LocationID = '21'"), 1);
    EXPECT_EQ(onHand("21001"), 10);
    EXPECT_EQ(packageCalls.last(), "cancel C41K HDPKG01");
    // 3,500 + 2,700 + 5,370 were posted and reversed, so the stay is at zero. That is also why the
    // repeated cancel below is refused for its total and not as already cancelled.
    EXPECT_EQ(db->call("HemoDialysis..List_All_KidneyCharges_TotalAmount", {"00000001", "2401B", "KS"}).number("Amount"), 0);

    try {
        charging::cancel(visit(), service, "N1", "again");
        FAIL() << "a line was cancelled twice";
    } catch (const charging::Refused& r) {
        EXPECT_EQ(r.refusal.text, "Can't Cancel this Charges. The Total Amount is already Zero!");
    }

    db.exec("update Hemodialysis..tbhemodialysisLogbook set RecordStatus = 'R'");
    // Gives the stay a live charge of 1,350 again on slip C42K, so the refusal expected next
    // cannot be the one about a zero total.
    charging::post(visit(), {line("CS", "21001", "1", "1350", "1350", "21")}, "N1");
    db.exec("update Hemodialysis..tbhemodialysisLogbook set RecordStatus = 'R' where RefNum = 'C42K'");
    // Only the slip is changed; the row still carries the line id from C41K. The answer is
    // nevertheless about the entered result.
    auto withResult = stock;
    withResult.slip = "C42K";
    EXPECT_EQ(charging::checkCancel(visit(), withResult)->text,
              "Can't Cancel this Charges. You have already entered a result for this charge!");
}

using chargetest::listedRow;

// A cancellation reverses the stored line the row names, once: a row listed
// with another quantity or amount reverses what was posted, a stale second
// cancel of a line of an item posted twice on one slip is refused instead of
// taking the other line, and a row that names no line (a list that groups
// them) is refused: the save never picks the line itself.
TEST_F(ChargePostingTest, ACancelReversesTheStoredLineItNamesOnce) {
    const auto slip = charging::post(visit(), {line("HD", "HD001", "1", "3500", "3500"),
                                               line("HD", "HD001", "1", "3500", "3500"),
                                               line("CS", "21001", "2", "1350", "2700", "21")},
                                     "N1").slip;
    const auto listed = db->call("Hemodialysis..List_All_KidneyCharges", {"00000001", "2401B", "KS"});
    ASSERT_EQ(listed.RecordCount(), 3);
    const auto slipTotal = [&] {
        return db->call("Hemodialysis..List_All_KidneyCharges_TotalAmountPerChargeSlip", {"00000001", "2401B", "KS", slip})
            .number("Amount");
    };
    // Really cancels the line: an empty return means the reversal was written, a text means it was
    // refused. Any other exception passes through and fails the test.
    const auto refusalOf = [&](const charging::ListedCharge& l) -> QString {
        try {
            charging::cancel(visit(), l, "N1", "wrong patient");
        } catch (const charging::Refused& r) {
            return r.refusal.text;
        }
        return {};
    };
    QList<charging::ListedCharge> services;
    charging::ListedCharge stock;
    for (int r = 0; r < listed.RecordCount(); ++r)
        (listedRow(listed, r).item == "HD001" ? services.emplaceBack() : stock) = listedRow(listed, r);
    ASSERT_EQ(services.size(), 2);
    auto first = services[0], second = services[1];
    // The two lines share item, slip, quantity and amount, so the line id is all that separates
    // them.
    ASSERT_NE(first.lineId, second.lineId);

    // Changes only what the row displays. The reversal must still come from the stored line, 1 at
    // 3,500, which takes the slip from 9,700 to 6,200 and not down by 17,500.
    first.quantity = "5", first.amount = "17500";   // listed as 5 x 3,500.00
    EXPECT_EQ(refusalOf(first), "");
    EXPECT_EQ(count("select count(*) from Hemodialysis..tbKidneyCharges where Status = 'C' and Amount = -3500 "
                    "and Quantity = -1"), 1);
    EXPECT_EQ(slipTotal(), 6200);

    const QString cancelled = "HD001 on charge slip " + slip + " was already cancelled.";
    EXPECT_EQ(charging::checkCancel(visit(), first)->text, cancelled);
    EXPECT_EQ(refusalOf(first), cancelled) << "the stale cancel never takes line 2";
    EXPECT_EQ(slipTotal(), 6200);
    auto elsewhere = second;
    elsewhere.lineId = "999";   // no line of this item and slip
    EXPECT_EQ(refusalOf(elsewhere), "HD001 on charge slip " + slip + " is not on record; it cannot be cancelled.");
    EXPECT_EQ(refusalOf(second), "");
    // The second line can still be cancelled after the refusals, leaving the 2,700 of the stock
    // line.
    EXPECT_EQ(slipTotal(), 2700);

    // The row claims 5 units at 6,750, but 2 units at 2,700 were issued. Trusting the row would
    // bring the stock to 13 instead of 10.
    stock.quantity = "5", stock.amount = "6750";
    EXPECT_EQ(refusalOf(stock), "");
    EXPECT_EQ(count("select count(*) from Inventory..tbInvStockCard where Quantity = -2 and Amount = -2700"), 1);
    EXPECT_EQ(onHand("21001"), 10);
    EXPECT_EQ(slipTotal(), 0);

    // A row that names no line is refused and writes nothing; each line named is cancelled.
    const auto again = charging::post(visit(), {line("HD", "HD001", "1", "3500", "3500"),
                                                line("HD", "HD001", "1", "3500", "3500")},
                                      "N1").slip;
    // Shows the two lines as one row of 2 at 7,000 and leaves the line id empty, as a grouped list
    // would.
    charging::ListedCharge grouped;
    grouped.dept = "HD", grouped.item = "HD001", grouped.slip = again, grouped.quantity = "2", grouped.amount = "7000";
    const QString unnamed = "The row of HD001 on charge slip " + again +
                            " names no posted charge; list the charges again and pick the line to cancel.";
    EXPECT_EQ(charging::checkCancel(visit(), grouped)->text, unnamed);
    EXPECT_EQ(refusalOf(grouped), unnamed);
    EXPECT_EQ(db->call("HemoDialysis..List_All_KidneyCharges_TotalAmount", {"00000001", "2401B", "KS"}).number("Amount"), 7000);
    const auto named = db->call("Hemodialysis..List_All_KidneyCharges", {"00000001", "2401B", "KS"});
    // Walks the list as it was before this loop, so the reversals added along the way are not
    // visited. The rows of the first slip are still listed and are passed over by their slip
    // number.
    for (int r = 0; r < named.RecordCount(); ++r) {
        if (named.value(r, 5).toString() != again) continue;
        EXPECT_EQ(refusalOf(listedRow(named, r)), "");
    }
    EXPECT_EQ(db->call("HemoDialysis..List_All_KidneyCharges_TotalAmount", {"00000001", "2401B", "KS"}).number("Amount"), 0);
}

// A discount lowers the bill, never below nothing: a posting whose discounts
// would take the stay's net (as every statement reads it) below zero is refused
// with what can still be discounted, and writes nothing.
TEST_F(ChargePostingTest, ADiscountNeverTakesTheStaysNetBelowZero) {
    // The amount is typed as a positive number and is taken off when posted. A discount has no
    // item code, quantity or price, and is complete without them.
    const auto discount = [](const char* amount) { return line("SM", "", "", "", amount); };
    const auto net = [&] {
        return db->call("HemoDialysis..List_All_KidneyCharges_TotalAmount", {"00000001", "2401B", "KS"}).number("Amount");
    };
    // The cases share one stay and run in order, each starting from the net the one before left: 0
    // up to the charge of 3,500, then 2,500 after a discount of 1,000, and 0 again after the last.
    // Moving a case changes the figures of those after it. Two discounts in one posting are
    // weighed together, 2,000 + 600 = 2,600, and the refusal names the first of them.
    const struct { const char* why; QList<ChargeLine> lines; QString refusal; double net; } kCases[] = {
        {"larger than the slip's own charge", {line("HD", "HD001", "1", "3500", "3500"), discount("10000")},
         "Line 2 (SM): a discount of 10,000.00 is more than the bill of 3,500.00: at most 3,500.00 can still be discounted.", 0},
        {"alone on a stay without charges", {discount("100")},
         "Line 1 (SM): a discount of 100.00 is more than the bill of 0.00: at most 0.00 can still be discounted.", 0},
        {"all of the slip's charge", {line("HD", "HD001", "1", "3500", "3500"), discount("3500")}, "", 0},
        {"a cent on a stay at nothing", {discount("0.01")},
         "Line 1 (SM): a discount of 0.01 is more than the bill of 0.00: at most 0.00 can still be discounted.", 0},
        {"a charge", {line("HD", "HD001", "1", "3500", "3500")}, "", 3500},
        {"part of the stay's net, alone", {discount("1000")}, "", 2500},
        {"a cent more than is left", {discount("2500.01")},
         "Line 1 (SM): a discount of 2,500.01 is more than the bill of 2,500.00: at most 2,500.00 can still be discounted.", 2500},
        {"two discounts that together are more", {discount("2000"), discount("600")},
         "Line 1 (SM): a discount of 2,600.00 is more than the bill of 2,500.00: at most 2,500.00 can still be discounted.", 2500},
        {"what is left", {discount("2500")}, "", 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        // Taken anew for each case, because the accepted ones add rows and draw numbers; only a
        // refused case must leave both unchanged.
        const int rows = count("select count(*) from Hemodialysis..tbKidneyCharges");
        const int counter = count("select ChargeSlip from Hemodialysis..tbKidneyChargeSlip where CounterID = 'UNIT'");
        const auto before = charging::checkPosting(visit(), c.lines);
        EXPECT_EQ(before ? before->text : QString(), c.refusal) << "the window's check before the validation";
        QString refusal;
        try {
            charging::post(visit(), c.lines, "N1");
        } catch (const charging::Refused& r) {
            refusal = r.refusal.text;
        }
        EXPECT_EQ(refusal, c.refusal);
        EXPECT_EQ(net(), c.net);
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(count("select count(*) from Hemodialysis..tbKidneyCharges"), rows);
            EXPECT_EQ(count("select ChargeSlip from Hemodialysis..tbKidneyChargeSlip where CounterID = 'UNIT'"), counter);
        }
    }
}

// An amount of 10^12 or more (a line's amount, a quantity times its price, a
// discount) is refused on both engines with one message naming the field,
// before anything is written.
TEST_F(ChargePostingTest, AmountsBeyondTheirPrecisionAreRefusedNamingTheField) {
    // In the second case the quantity and the price are each well within 12 digits; only their
    // product, 400,000 x 2,500,000, reaches 10^12.
    const struct { const char* why; ChargeLine line; } kCases[] = {
        {"one line", line("HD", "HD001", "1", "1000000000000", "1000000000000")},
        {"a quantity times its price", line("HD", "HD001", "400000", "2500000", "1000000000000")},
        {"a discount", line("SM", "", "", "", "1000000000000")},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        const int counter = count("select ChargeSlip from Hemodialysis..tbKidneyChargeSlip where CounterID = 'UNIT'");
        QString refusal;
        try {
            charging::post(visit(), {line("HD", "HD001", "1", "3500", "3500"), c.line}, "N1");
        } catch (const charging::Refused& r) {
            refusal = r.refusal.text;
        } catch (const db::Error& e) {
            refusal = e.message();
        }
        // A discount is weighed against the bill first, so it gets that refusal and not the one
        // about digits. The comparison goes through strings because == on two char pointers would
        // compare addresses.
        if (QString::fromLatin1(c.why) == QLatin1String("a discount"))
            EXPECT_TRUE(refusal.startsWith("Line 2 (SM): a discount of 1,000,000,000,000.00 is more than the bill"))
                << refusal.toStdString();
        else
            EXPECT_EQ(refusal, "Line 2, ITEM HD001 (HD001): Amount holds at most 12 digits before the decimal point; the value given, "
                               "1000000000000.00, has more. Correct it and try again.");
        EXPECT_EQ(count("select count(*) from Hemodialysis..tbKidneyCharges"), 0);
        EXPECT_EQ(count("select ChargeSlip from Hemodialysis..tbKidneyChargeSlip where CounterID = 'UNIT'"), counter);
    }
}

} // namespace
