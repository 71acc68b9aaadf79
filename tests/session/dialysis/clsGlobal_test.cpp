/*
 * Runs clsGlobal against a test database. The tests put rows in place with plain SQL or through
 * the object's own saves, call the method under test, and then compare its getters or the tables.
 * The object keeps the values of its last load, so several tests load a filled record first and an
 * absent or NULL one next, to show that nothing old stays. SummaryTest extends the fixture with
 * stock issues and a reader for the saved summary. Message boxes are answered by a script that has
 * to exist before the call that asks.
 */
#include "support/SessionDb.h"
#include "hospitaldb/Schema.h"
#include "platform/ui/MsgBox.h"
#include "session/Session.h"
#include "session/clsGlobal.h"

#include <QDate>
#include <QThread>
#include <QDateTime>
#include <QTime>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// The database is declared before the object, so it is set up first and outlives it.
struct ClsGlobalTest : ::testing::Test {
    testsupport::SessionDb db;
    clsGlobal g;

    // Sex, civil status and age are the same for each person; the middle name is a QVariant so
    // that a test can store NULL.
    void addPerson(const QString& hosp, const QString& last, const QString& first, const QVariant& middle) {
        db.exec("insert into Patient_Data..tbMaster (HospNum, LastName, FirstName, MiddleName, Sex, CivilStatus, Age) "
                "values (?, ?, ?, ?, 'F', '1', '54')",
                {hosp, last, first, middle});
    }
    // Without a valid time the row gets a NULL TransDate, and an empty QVariant as status gives a
    // NULL RecordStatus, which the counts treat differently from an empty text.
    void addLogbook(const QString& hosp, const QString& idnum, const QString& ref, const QVariant& status,
                    const QDateTime& at = {}, const QString& doctor = {}) {
        db.exec("insert into Hemodialysis..tbhemodialysisLogbook (HospNum, IdNum, RefNum, TransDate, RoomID, DoctorID, "
                "RecordStatus) values (?, ?, ?, ?, 'OPD', ?, ?)",
                {hosp, idnum, ref, at.isValid() ? QVariant(at) : QVariant(), doctor, status});
    }
    int count(const QString& sql, const db::Params& params = {}) { return db.scalar(sql, params).toInt(); }
};

// ---- plain values ----

TEST_F(ClsGlobalTest, ValuesStartEmptyAndAliasesShareTheirValue) {
    EXPECT_EQ(g.strGlobalIdnum(), "");
    EXPECT_FALSE(g.Dialysis());
    EXPECT_FALSE(g.blnCash());
    EXPECT_EQ(g.HMonitor(), 0);
    EXPECT_EQ(g.CountSummary(), 0);
    // The value starts as a QVariant that holds an empty string, not as an invalid QVariant, which
    // would not compare equal here.
    EXPECT_EQ(g.strDoctorID(), QVariant(QString()));

    g.setHospNum("00012345");
    EXPECT_EQ(g.strHospnum(), "00012345");
    g.setStrHospnum("00099999");
    EXPECT_EQ(g.HospNum(), "00099999");
    g.setIdNum("240101B");
    EXPECT_EQ(g.strIdnum(), QVariant(QString("240101B")));
    // The two names differ in type: strIdnum takes a QVariant, here a number, and IdNum gives the
    // same value as text.
    g.setStrIdnum(245001);
    EXPECT_EQ(g.IdNum(), "245001");
}

TEST_F(ClsGlobalTest, PatientTypeOfTheSheetIsTheSessionsPatientType) {
    g.setHPatienttype("O");
    EXPECT_EQ(session::state().CurrentPatientType, "O");
    // Writing the session state directly, past the setter, shows that the getter reads it there
    // and keeps no copy of its own.
    session::state().CurrentPatientType = "I";
    EXPECT_EQ(g.hPatienttype(), "I");
}

TEST_F(ClsGlobalTest, VariantValuesKeepTheTextOfWhatTheyAreGiven) {
    g.setStrDoctorID(1042);
    EXPECT_EQ(g.strDoctorID().typeId(), QMetaType::QString);
    EXPECT_EQ(g.strDoctorID().toString(), "1042");
    // An invalid QVariant is stored as empty text, so readers need not tell the two apart.
    g.setStrCivilStatus(QVariant());
    EXPECT_EQ(g.strCivilStatus().toString(), "");
    g.setHUpdateMonitor(2.5);
    EXPECT_EQ(g.hUpdateMonitor().toString(), "2.5");
}

// ---- cash patient ----

TEST_F(ClsGlobalTest, LoadCashPatientFillsTheParticularsAndClearsThemWhenThereIsNoRow) {
    addPerson("00012347", "NAVARRO", "JOSE", QVariant());   // no middle name
    db.exec("insert into Build_File..tbCoDoctor (DoctorID, LastName, FirstName) values ('D0101', 'SANTOS', 'MIGUEL')");
    addLogbook("00012347", "T240105", "KS2001", QVariant(), {{2024, 5, 7}, {15, 5, 9}}, "D0101");

    g.LoadCashPatient("00012347", "KS2001");
    EXPECT_EQ(g.strLastName(), "NAVARRO");
    EXPECT_EQ(g.strFirstName(), "JOSE");
    EXPECT_EQ(g.strMiddleName(), "");
    EXPECT_EQ(g.strSex(), "F");
    // addPerson stores the civil status as the code '1'; the load turns it into the word.
    EXPECT_EQ(g.strCivilStatus().toString(), "Single");
    EXPECT_EQ(g.strAge(), "54");
    EXPECT_EQ(g.strHospnum(), "00012347");
    EXPECT_EQ(g.strIdnum().toString(), "T240105");
    EXPECT_EQ(g.strRoom(), "OPD");
    EXPECT_EQ(g.strDoctor(), "SANTOS, MIGUEL");
    // The format is month first with a 12-hour clock: 7 May 2024, 15:05:09 becomes 05/07/2024
    // 03:05:09 PM.
    EXPECT_EQ(g.strTransdate(), "05/07/2024 03:05:09 PM");

    // Another request number of no session: nothing of the previous patient stays.
    g.LoadCashPatient("00012347", "KS9999");
    // The middle name is left out because it was empty after the first load too, so it could not
    // show whether the clearing worked.
    for (const QString& v : {g.strLastName(), g.strFirstName(), g.strSex(), g.strCivilStatus().toString(), g.strAge(),
                             g.strHospnum(), g.strIdnum().toString(), g.strRoom(), g.strDoctor(), g.strTransdate()})
        EXPECT_EQ(v, "");
}

TEST_F(ClsGlobalTest, CancellingACashTransactionSendsThePatientKind) {
    // The kind follows from the shape of the number alone: a leading T or a trailing B gives "B",
    // and the rest, the empty number included, gives "I".
    const struct { const char* why; const char* idnum; const char* kind; } kCases[] = {
        {"walk-in number begins with T", "T240105", "B"},
        {"visit number ends with B", "240103B", "B"},
        {"admission number", "245001", "I"},
        {"empty number", "", "I"},
    };
    const QDateTime at({2024, 6, 3}, {10, 15});
    // With the clock pinned, CancelDate can be compared exactly instead of within a tolerance.
    db->pinClock(at);
    int n = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        // Each case gets its own reference, OR-1 to OR-4, so a row cancelled by an earlier case
        // cannot satisfy a later one.
        const QString ref = QStringLiteral("OR-%1").arg(++n);
        db.exec("insert into Billing..tbCashCommunication (RefNum, IdNum, Status) values (?, ?, '')", {ref, c.idnum});
        // The answer has to be queued before the call, because GetPatientIdnum asks its question
        // while it runs.
        ui::MsgBoxScript answers{ui::AnswerOk};
        g.GetPatientIdnum(ref);
        // This is an ASSERT because the next lines read element 0, which does not exist if no box
        // was shown.
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.shown()[0].prompt, "Are You Sure?");
        EXPECT_EQ(answers.shown()[0].title, "Adjust");
        EXPECT_EQ(answers.shown()[0].buttons, ui::IconQuestion + ui::OkCancel);
        const db::Recordset rs =
            db.query("select Status, PatientKind, CancelDate from Billing..tbCashCommunication where RefNum = ?", {ref});
        EXPECT_EQ(rs.text("Status"), "C");
        EXPECT_EQ(rs.text("PatientKind"), c.kind);
        EXPECT_EQ(rs.dateTime("CancelDate"), at);
    }
}

TEST_F(ClsGlobalTest, CancellingAsksFirstAndCancelSendsNothing) {
    db.exec("insert into Billing..tbCashCommunication (RefNum, IdNum, Status) values ('OR-1', '245001', '')");
    {
        // The inner block ends this script before the second one is set up further down.
        ui::MsgBoxScript answers{ui::AnswerCancel};
        g.GetPatientIdnum("OR-1");
    }
    EXPECT_EQ(count("select count(*) from Billing..tbCashCommunication where Status = 'C'"), 0);

    // An unknown reference is still offered and sent, as an inpatient cancellation that changes nothing.
    db::Params sent;
    // The procedure is replaced by one that records its arguments and writes nothing, since a
    // cancellation without a matching row leaves no trace in the table to check.
    db->procedures().add("Hemodialysis..spKidney_SaveCashCancel",
                         [&sent](db::Connection&, const db::Args& a) { sent = a.values(); return db::Recordset(); });
    ui::MsgBoxScript answers{ui::AnswerOk};
    g.GetPatientIdnum("OR-404");
    // There is no row to take an IdNum from, so the kind comes out as for the empty number above.
    EXPECT_EQ(sent, (db::Params{"OR-404", "I"}));
}

// ---- log book, results, master file, monitor ----

TEST_F(ClsGlobalTest, LogbookCountLeavesOutEnteredResultsAndNullStatuses) {
    // On an empty table the count is the text "0", not an empty string.
    g.CheckHemologbook();
    EXPECT_EQ(g.checkLogbook(), "0");

    addLogbook("1", "240101B", "KS1", "R");
    addLogbook("1", "240101B", "KS2", QVariant());
    addLogbook("2", "240102B", "KS3", "");
    addLogbook("3", "240103B", "KS4", "W");
    g.CheckHemologbook();
    // Of the four rows, "R" is a result already entered and NULL is not counted; the empty status
    // and "W" remain, which makes 2.
    EXPECT_EQ(g.checkLogbook(), "2");
}

TEST_F(ClsGlobalTest, ResultCountIsTheNumberOfStoredSheets) {
    g.CheckHemoTBResult();
    EXPECT_EQ(g.checkTBResult(), "0");
    // The three sheets share one IdNum and differ in RequestNum, so a count per admission would
    // give 1 instead of 3.
    for (const char* req : {"KS1", "KS2", "KS3"})
        db.exec("insert into Hemodialysis..tbHemodialysisResultEntry (IdNum, RequestNum) values ('240101B', ?)", {req});
    g.CheckHemoTBResult();
    EXPECT_EQ(g.checkTBResult(), "3");
}

TEST_F(ClsGlobalTest, RecordStatusOfAChargeIsNeverThePreviousCharges) {
    addLogbook("1", "240101B", "C100K", "R");
    addLogbook("1", "240101B", "C101K", QVariant());
    // The charge with status "R" is read before each of the two empty cases; without that, a
    // status left over from the previous call would go unnoticed.
    g.CheckRecordstatus("240101B", "C100K");
    EXPECT_EQ(g.Recordstatus(), "R");
    g.CheckRecordstatus("240101B", "C101K");
    EXPECT_EQ(g.Recordstatus(), "");
    g.CheckRecordstatus("240101B", "C100K");
    g.CheckRecordstatus("240101B", "C999K");   // no log-book entry at all
    EXPECT_EQ(g.Recordstatus(), "");
}

TEST_F(ClsGlobalTest, MasterFileNumbersAreWrittenAndReadBack) {
    g.hemofilemaster("00012345", "240101B", "1001", "12");
    g.checkdialysisfile("00012345");
    EXPECT_EQ(g.DialysisNumber(), "1001");
    EXPECT_EQ(g.filenumber(), "12");

    // A second save of the same patient replaces the numbers.
    g.hemofilemaster("00012345", "240109B", "1001", "13");
    EXPECT_EQ(count("select count(*) from Hemodialysis..tbhemodialysismasterfile"), 1);
    g.checkdialysisfile("00012345");
    EXPECT_EQ(g.filenumber(), "13");
}

TEST_F(ClsGlobalTest, MasterFileGivesZeroForNullAndForAPatientWithoutARow) {
    // DialysisNumber is filled and FileNumber is NULL, so the load has to handle each column by
    // itself; the filled one also gives the next load something to reset.
    db.exec("insert into Hemodialysis..tbhemodialysismasterfile (HospNum, DialysisNumber, FileNumber) "
            "values ('00012346', '1002', NULL)");
    g.checkdialysisfile("00012346");
    EXPECT_EQ(g.DialysisNumber(), "1002");
    EXPECT_EQ(g.filenumber(), "0");

    g.checkdialysisfile("00012345");   // no master-file row: not the previous patient's numbers
    EXPECT_EQ(g.DialysisNumber(), "0");
    EXPECT_EQ(g.filenumber(), "0");
}

TEST_F(ClsGlobalTest, MasterFileNeedsAHospitalNumber) {
    // An empty hospital number is refused with an error, so no master-file row without an owner
    // can come about.
    EXPECT_THROW(g.hemofilemaster("", "240101B", "1", "1"), db::Error);
}

TEST_F(ClsGlobalTest, MonitorCountIsPerSession) {
    g.CheckMonitor("240101B", "KS1");
    EXPECT_EQ(g.HMonitor(), 0);
    for (int i = 0; i < 3; ++i)
        db.exec("insert into Hemodialysis..tbHemodialysisMonitor (IdNum, RequestNum) values ('240101B', 'KS1')");
    // This row has the same IdNum but another RequestNum; a count by IdNum alone would give 4.
    db.exec("insert into Hemodialysis..tbHemodialysisMonitor (IdNum, RequestNum) values ('240101B', 'KS2')");
    g.CheckMonitor("240101B", "KS1");
    EXPECT_EQ(g.HMonitor(), 3);
}

// ---- older sheet and monitor records ----

// Three leading values, the 21 sheet values ("v1" to "v21", the patient type
// "O" third) and the user.
QStringList sheetValues(const QString& idnum, const QString& req) {
    QStringList v{idnum, req, "00012345"};
    // Value i lands at index i + 2 after the three leading entries, so values[13] is v11 (physical
    // findings) and values[20] is v18 (dialysis bath). The tests below change values by these
    // positions.
    for (int i = 1; i <= 21; ++i) v << (i == 3 ? QStringLiteral("O") : QStringLiteral("v%1").arg(i));
    v << "1001";
    return v;
}

TEST_F(ClsGlobalTest, SavedSheetLoadsBackIntoTheSheetValues) {
    // The session's type is set to differ from the sheet's "O", so that the checks below can tell
    // the two apart.
    session::state().CurrentPatientType = "I";
    QStringList values = sheetValues("240101B", "KS1");
    g.SaveHemodialysisSheet(values);

    g.UpdateDialysis("240101B", "KS1");
    // The getters stand in the order of the saved values. A save or load that swaps two columns
    // therefore shows as a difference between the lists.
    const QStringList loaded{g.hDialysisNumber(), g.hMachineNumber(), g.hPreviousDryWt(), g.hPreHDWt(),
                             g.hWeightGain(), g.hPostHDWt(), g.hPreHDBP(), g.hPostHDBP(), g.hVascularAccess(),
                             g.hPhysicalFindings(), g.hOrderTargetUF(), g.hOrderOthers(), g.hDialyzer(), g.HNew(),
                             g.hReuse(), g.hHeparin(), g.hDialysisBath(), g.hAdditives(), g.hDialysate(),
                             g.hFlowRate()};
    QStringList expected;
    for (int i = 1; i <= 21; ++i)
        if (i != 3) expected << QStringLiteral("v%1").arg(i);   // the third is the patient type
    EXPECT_EQ(loaded, expected);
    // The sheet's own type is stored in the table, but loading the sheet does not overwrite the
    // type of the current session.
    EXPECT_EQ(g.hPatienttype(), "I");
    EXPECT_EQ(db.scalar("select PatientType from Hemodialysis..tbHemodialysisResultEntry").toString(), "O");

    // Saving the same session again replaces its sheet.
    values[20] = "changed";
    g.SaveHemodialysisSheet(values);
    EXPECT_EQ(count("select count(*) from Hemodialysis..tbHemodialysisResultEntry"), 1);
    g.UpdateDialysis("240101B", "KS1");
    EXPECT_EQ(g.hDialysisBath(), "changed");
}

TEST_F(ClsGlobalTest, LoadingASheetWithNullsOrNoSheetLeavesNothingOld) {
    g.SaveHemodialysisSheet(sheetValues("240101B", "KS1"));
    // Only Heparin (v17) is made NULL; v14 is still expected, so one NULL column must not stop the
    // others from loading.
    db.exec("update Hemodialysis..tbHemodialysisResultEntry set Heparin = NULL");
    g.UpdateDialysis("240101B", "KS1");
    EXPECT_EQ(g.hHeparin(), "");
    EXPECT_EQ(g.hDialyzer(), "v14");

    // The sheet loaded just before had v14 and v1 in these two values, so empty results mean they
    // were cleared.
    g.UpdateDialysis("240101B", "KS404");
    EXPECT_EQ(g.hDialyzer(), "");
    EXPECT_EQ(g.hDialysisNumber(), "");
}

TEST_F(ClsGlobalTest, MonitorLinesAreSavedCorrectedAndReadWithoutChangingValues) {
    g.SaveHemodialysisMonitor({"240101B", "KS1", "00012345", "08:00 AM", "150/90", "82", "-120", "140", "300", "np",
                               "tmp", "Started.", "1", "1001"});
    // The correction begins with the IdNum and time of the saved line and carries neither request
    // number nor line number, so both must keep their saved values below.
    g.UpdateHemodialysisMonitor({"240101B", "08:00 AM", "140/80", "80", "-110", "130", "280", "np2", "tmp2", "Cramps."});
    const db::Recordset rs = db.query("select * from Hemodialysis..tbHemodialysisMonitor");
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.text("RequestNum"), "KS1");
    EXPECT_EQ(rs.text("DialysisBP"), "140/80");
    EXPECT_EQ(rs.text("BloodFlowRate"), "280");
    EXPECT_EQ(rs.text("AssessmentInterventions"), "Cramps.");
    EXPECT_EQ(rs.text("LineNumber"), "1");

    g.setHDialyzer("kept");
    g.setHUpdateMonitor("kept too");
    // UpdateMonitor runs while a matching monitor line exists, so the kept values are not just the
    // effect of finding no row.
    g.UpdateMonitor("240101B");
    EXPECT_EQ(g.hDialyzer(), "kept");
    EXPECT_EQ(g.hUpdateMonitor().toString(), "kept too");
}

TEST_F(ClsGlobalTest, PassThroughSavesRefuseAWrongNumberOfValues) {
    // The numbers of values are wrong in both directions: 2 where a sheet has 25, 25 where a
    // monitor line has 14, and none where a correction has 10.
    EXPECT_THROW(g.SaveHemodialysisSheet({"240101B", "KS1"}), db::Error);
    EXPECT_THROW(g.SaveHemodialysisMonitor(sheetValues("240101B", "KS1")), db::Error);
    EXPECT_THROW(g.UpdateHemodialysisMonitor({}), db::Error);
    EXPECT_EQ(count("select count(*) from Hemodialysis..tbHemodialysisResultEntry"), 0);
}

TEST_F(ClsGlobalTest, QuotesInValuesReachTheTablesUnchanged) {
    QStringList values = sheetValues("240101B", "KS1");
    // An apostrophe, double quotes, a semicolon and a comment mark would end or cut a statement
    // built by joining text; the value must arrive as bound data.
    values[13] = "Patient's fistula: \"good\"; -- no drop";
    g.SaveHemodialysisSheet(values);
    g.UpdateDialysis("240101B", "KS1");
    EXPECT_EQ(g.hPhysicalFindings(), "Patient's fistula: \"good\"; -- no drop");
}

// ---- summary of medicines ----

struct SummaryTest : ClsGlobalTest {
    // One item can be issued several times: the master row is inserted once and later calls add
    // just a stock card line. A negative quantity is a return, and 'PH' marks the line as a
    // medicine.
    void issue(const QString& item, const QString& name, double qty) {
        db.exec("insert into Inventory..tbInvMaster (ItemID, DrugName) values (?, ?) on conflict (ItemID) do nothing",
                {item, name});
        db.exec("insert into Inventory..tbInvStockCard (IdNum, ItemID, Quantity, InventoryType) values ('240101B', ?, ?, 'PH')",
                {item, qty});
    }
    // Reads through the load procedure rather than the table, so the comparisons also cover the
    // order in which the lines are given back.
    QStringList savedMedicines() {
        const db::Recordset rs = db->call("Hemodialysis..spKidney_LoadupdatedSummary", {"240101B"});
        QStringList out;
        for (int r = 0; r < rs.RecordCount(); ++r) out << rs.value(r, "Medicine").toString();
        return out;
    }
};

TEST_F(SummaryTest, WithoutSavedSummaryTheIssuedMedicinesAreCounted) {
    g.CheckSummary("240101B");
    EXPECT_FALSE(g.blnCheckSummary());
    EXPECT_EQ(g.CountSummary(), 0);

    issue("20001", "EPOETIN ALFA", 1);
    issue("20002", "IRON SUCROSE", 2);
    issue("20003", "HEPARIN", 1);
    issue("20003", "HEPARIN", -1);   // returned: nothing left to list
    db.exec("insert into Inventory..tbInvStockCard (IdNum, ItemID, Quantity, InventoryType) "
            "values ('240101B', '21001', 1, 'CS')");   // a supply, not a medicine
    g.CheckSummary("240101B");
    EXPECT_FALSE(g.blnCheckSummary());
    // Heparin nets to 1 - 1 = 0 and the 'CS' line is no medicine, which leaves epoetin and iron
    // sucrose.
    EXPECT_EQ(g.CountSummary(), 2);
    const db::Recordset list = db->call("Hemodialysis..spKidney_ListOfDrugs", {"240101B"});
    EXPECT_GE(list.FieldCount(), 6);
    // Rows count from 0, so this is the second medicine.
    EXPECT_EQ(list.value(1, "Medicine").toString(), "IRON SUCROSE");
    EXPECT_EQ(list.value(1, "Quantity").toInt(), 2);
}

TEST_F(SummaryTest, SavedSummaryWinsOverTheIssuedMedicines) {
    issue("20001", "EPOETIN ALFA", 1);
    // Three lines are saved against one issued medicine, so the count tells which source was used:
    // 3 for the summary, 1 for the stock cards.
    g.SaveSummary("240101B", {{"A", "1", "", "", "", " 1"}, {"B", "1", "", "", "", " 2"}, {"C", "1", "", "", "", " 3"}});
    g.CheckSummary("240101B");
    EXPECT_TRUE(g.blnCheckSummary());
    EXPECT_EQ(g.CountSummary(), 3);
    EXPECT_EQ(savedMedicines(), (QStringList{"A", "B", "C"}));

    g.CheckSummary("245001");   // another admission: nothing saved, nothing issued
    EXPECT_FALSE(g.blnCheckSummary());
    EXPECT_EQ(g.CountSummary(), 0);
}

TEST_F(SummaryTest, OneSavedLineKeepsItsValuesInOrder) {
    g.SaveSummaryMeds("240101B", "EPOETIN ALFA", "1", "4,000 units", "After each session", "O'Neil's order", " 1");
    const db::Recordset rs = db->call("Hemodialysis..spKidney_LoadupdatedSummary", {"240101B"});
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.text("Medicine"), "EPOETIN ALFA");
    EXPECT_EQ(rs.text("Quantity"), "1");
    EXPECT_EQ(rs.text("Dosage"), "4,000 units");
    EXPECT_EQ(rs.text("Frequency"), "After each session");
    EXPECT_EQ(rs.text("Remarks"), "O'Neil's order");
    // The row number was passed as " 1" with a leading blank and must read back as the number 1.
    EXPECT_EQ(count("select RowNumber from Hemodialysis..tbhemosummarymeds"), 1);
}

TEST_F(SummaryTest, SavingReplacesTheSummaryInOneGo) {
    g.SaveSummary("240101B", {{"OLD 1", "1", "", "", "", " 1"}, {"OLD 2", "1", "", "", "", " 2"}});
    // One line replaces two. A save that merely overwrote lines with the same number would leave
    // "OLD 2" behind.
    g.SaveSummary("240101B", {{"NEW", "2", "", "", "", " 1"}});
    EXPECT_EQ(savedMedicines(), (QStringList{"NEW"}));
}

// Another workstation is in the middle of saving the same admission's summary
// (old rows deleted, its rows written, not yet committed) when this one saves:
// this save waits for it and then replaces its rows; neither sees an error.
TEST_F(SummaryTest, OverlappingSavesOfOneAdmissionQueueAndTheLaterWins) {
    g.SaveSummary("240101B", {{"FIRST", "1", "", "", "", " 1"}});
    // Set by the other thread and polled by this one, so it has to be atomic. The QString below
    // needs no such care, because it is read after wait().
    std::atomic<bool> holding{false};
    QString otherError;
    QThread* other = QThread::create([&] {
        try {
            // The thread opens a connection of its own, so that the two saves are separate
            // transactions that can block each other.
            auto c = db::Connection::open(db.settings());
            // Procedures are registered per connection, so this has to come before the calls
            // below.
            hospitaldb::registerProcedures(c->procedures());
            db::rewriteRows(*c, "Hemodialysis..tbhemosummarymeds", "240101B", [&] {
                c->exec("delete from Hemodialysis..tbhemosummarymeds where IdNum = ?", {"240101B"});
                for (const char* row : {"1", "2"})
                    c->call("Hemodialysis..spKidney_SaveSummaryMeds", {"240101B", "OTHER", "1", "", "", "", row});
                // Raised inside the callback, while the rewrite is still open, so the main thread
                // starts its save against uncommitted rows. The pause after it keeps the rewrite
                // open long enough for the two to overlap.
                holding = true;
                QThread::msleep(400);
            });
        } catch (const db::Error& e) {
            otherError = e.message();
            // The flag is raised on failure as well; otherwise the main thread would wait for it
            // forever.
            holding = true;
        }
    });
    other->start();
    while (!holding) QThread::msleep(5);
    EXPECT_NO_THROW(g.SaveSummary("240101B", {{"MINE 1", "1", "", "", "", " 1"}, {"MINE 2", "1", "", "", "", " 2"}}));
    // The thread must have finished before its error text is read and the object deleted, which
    // QThread::create leaves to the caller.
    other->wait();
    delete other;
    EXPECT_EQ(otherError, QString());
    EXPECT_EQ(savedMedicines(), (QStringList{"MINE 1", "MINE 2"}));
}

TEST_F(SummaryTest, AFailingLineLeavesTheSummarySavedBefore) {
    g.SaveSummary("240101B", {{"OLD 1", "1", "", "", "", " 1"}, {"OLD 2", "1", "", "", "", " 2"}});

    // In both cases the first line is valid and the second fails, so the old rows are already at
    // stake when the error comes. " 1" and "1" count as the same number.
    const struct { const char* why; QList<clsGlobal::SummaryLine> lines; } kCases[] = {
        {"a line without a number", {{"NEW 1", "1", "", "", "", " 1"}, {"NEW 2", "1", "", "", "", ""}}},
        {"two lines with one number", {{"NEW 1", "1", "", "", "", " 1"}, {"NEW 2", "1", "", "", "", "1"}}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        EXPECT_THROW(g.SaveSummary("240101B", c.lines), db::Error);
        EXPECT_EQ(savedMedicines(), (QStringList{"OLD 1", "OLD 2"}));
        // A transaction left open by the failed save would reach into the next case.
        EXPECT_EQ(db->transactionDepth(), 0);
    }

    // The database failing in the middle of the lines leaves it as well.
    int calls = 0;
    // The real procedure is copied before its name is given to the replacement, which still needs
    // it for the calls that are to succeed.
    auto save = *db->procedures().find("Hemodialysis..spKidney_SaveSummaryMeds");
    db->procedures().add("Hemodialysis..spKidney_SaveSummaryMeds", [&](db::Connection& c, const db::Args& a) {
        // The first line is written normally and the second one throws, so the save has to undo
        // work already done.
        if (++calls == 2) throw db::Error("connection lost");
        return save(c, a);
    });
    EXPECT_THROW(g.SaveSummary("240101B", {{"NEW 1", "1", "", "", "", " 1"}, {"NEW 2", "1", "", "", "", " 2"}}),
                 db::Error);
    EXPECT_EQ(savedMedicines(), (QStringList{"OLD 1", "OLD 2"}));
}

// ---- audit trail and the shared instance ----

TEST_F(ClsGlobalTest, AuditTrailLineIsWrittenThroughTheSharedInstance) {
    EXPECT_EQ(&session::SharedGlobal(), &session::SharedGlobal());
    session::SharedGlobal().SaveAuditTrail_UserLogFile("HD", "1001", "Cancel Charges; C100K");
    const db::Recordset rs = db.query("select Department, UserID, Remarks from Clinical_Area..tbUserLogs");
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.text("Department"), "HD");
    EXPECT_EQ(rs.text("UserID"), "1001");
    EXPECT_EQ(rs.text("Remarks"), "Cancel Charges; C100K");
}

} // namespace
