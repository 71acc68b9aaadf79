// The hemodialysis sheet: its header, a new and a stored sheet, the save with its
// refusals, the machine pick, Tab in its grids and closing with unsaved entries;
// driven through its controls as a user does.
#include "dialysis/clsSaveTreatmentRecord.h"
#include "dialysis/frmHemoSheet.h"
#include "patients/frmSearcher.h"
#include "platform/reporting/Report.h"
#include "platform/reporting/ReportViewer.h"
#include "reports/ReportHelpers.h"
#include "reports/frmReportviewer.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MsgBox.h"
#include "session/Session.h"
#include "session/StoredTry.h"
#include "session/Tirranel_clshemomain.h"
#include "support/ModalAnswers.h"
#include "support/SessionDb.h"
#include "support/SignIn.h"
#include "support/WidgetDriver.h"
#include "ReadingChecks.h"
#include "TimeCells.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHelpEvent>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTabWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QToolTip>

#include <algorithm>

#include <gtest/gtest.h>
#include "HemoPaths.h"

namespace {

using testsupport::find;

// The tests' fixed "today". SetUp pins the database clock to it, and expected values are worked
// out from it: a birth date of 03/15/1970 gives the age 56, an admission two days earlier falls on
// 12/10/2026, and 12/13/2026 is the nearest date refused as later than today. Changing it means
// reworking those literals too.
const QDate kToday(2026, 12, 12);

// Gives a test its own session database with the demo data, a signed-in nurse, one outpatient and
// one inpatient. A test calls open() to say which sheet is wanted, constructs frmHemoSheet, works
// its controls, then reads the result back with records() and stored().
struct HemoSheetTest : ::testing::Test {
    testsupport::SessionDb db;
    // Built from db, so it must stay declared after it: members are constructed in the order they
    // are declared and destroyed in reverse, which keeps the database alive for as long as the
    // component.
    testsupport::ComponentOnTestDb component{db};

    void SetUp() override {
        // Without the pinned clock the age, the default dates and the later-than-today check would
        // change with the day the tests run.
        db->pinClock(QDateTime(kToday, QTime(9, 0)));
        db.seedDemo();
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body, so a failed
        // sign-in is reported once instead of as a string of puzzling mismatches.
        ASSERT_TRUE(testsupport::signInDemoNurse(QDateTime(kToday, QTime(9, 0))));
        // An outpatient with a visit today and an inpatient admitted two days ago.
        session::db().exec("insert into Patient_Data..tbMaster (HospNum, LastName, FirstName, MiddleName, Sex, CivilStatus, "
                           "BirthDate, Age) values ('00077001', 'PEÑA  ', 'ANA', 'REYES', 'F', '2', ?, '99'), "
                           "('00077002', 'LIM', 'BEN', 'TAN', 'M', '1', NULL, '61')",
                           {QDate(1970, 3, 15)});
        // The visit carries today's date at 07:30, so a sheet opened for 260001B is expected on
        // 12/12/2026.
        session::db().exec("insert into Patient_Data..tbOutPatient (IdNum, HospNum, AdmDate, DoctorID1, PatientType) "
                           "values ('260001B', '00077001', ?, 'D0101', 'O')",
                           {QDateTime(kToday, QTime(7, 30))});
        // The admission date is 12/10/2026, different from today, so a sheet that simply opened on
        // today's date would fail the inpatient test.
        session::db().exec("insert into Patient_Data..tbPatient (IdNum, HospNum, AdmDate, RoomID, AttendingDr1) "
                           "values ('260501', '00077002', ?, '202-S', 'D0103')",
                           {QDateTime(kToday.addDays(-2), QTime(16, 0))});
    }

    // Puts the choice of sheet into the shared session object, which outlives the form. Call it
    // before constructing frmHemoSheet, which gets no arguments of its own. With newSheet true the
    // save button reads &Save, with false &Update and the stored record is looked up by req.
    void open(bool newSheet, const QString& type, const QString& hosp, const QString& id, const QString& req) {
        Tirranel::clshemomain& hemo = session::HemoSessionObject();
        hemo.setDialysis(newSheet);
        hemo.setStrGlobalPatientType(type);
        hemo.setStrGlobalHospnum(hosp);
        hemo.setStrGlobalIdnum(id);
        hemo.setStrRequestNumber(req);
    }
    static QLineEdit* box(QWidget* w, const QString& name) { return find<QLineEdit>(w, name); }
    // Counts the stored results of one request: 0 shows that a refused save wrote nothing, 1 after
    // an update shows that no second row was added.
    int records(const QString& req) {
        return session::db()
            .scalar("select count(*) from Hemodialysis..tbHemodialysisResultEntry where RequestNum = ?", {req})
            .toInt();
    }
    // Reads one column of the stored result. A column name cannot be bound as a parameter, so it
    // is spliced into the statement and must be a literal from the test; the request number is
    // bound.
    QVariant stored(const char* column, const QString& req) {
        return session::db().scalar(QStringLiteral("select %1 from Hemodialysis..tbHemodialysisResultEntry where "
                                                   "RequestNum = ?").arg(QLatin1String(column)), {req});
    }
};

// Follows a new sheet from its header to the stored row. The visit date and the birth date are
// checked in separate boxes, since a mix-up would put 1970 in the sheet's date or 2026 in the
// birth date.
TEST_F(HemoSheetTest, ANewOutpatientSheetShowsTheVisitAndKeepsTheVisitDateApartFromTheBirthDate) {
    ui::MsgBoxScript answers;
    open(true, "O", "00077001", "260001B", "KS7001");
    frmHemoSheet w;
    EXPECT_EQ(w.windowTitle(), "Hemodialysis Sheet");
    // The master row holds the surname with two trailing spaces; the box must show it without
    // them.
    EXPECT_EQ(box(&w, "txtName(0)")->text(), "PEÑA");
    EXPECT_EQ(box(&w, "txtName(1)")->text(), "ANA");
    EXPECT_EQ(box(&w, "txtHospital(0)")->text(), "00077001");
    EXPECT_EQ(box(&w, "txtHospital(1)")->text(), "260001B");
    EXPECT_EQ(box(&w, "txtHospital(3)")->text(), "OPD");
    EXPECT_EQ(box(&w, "txtHospital(5)")->text(), "F");
    // From 03/15/1970 to 12/12/2026 the birthday has already passed in the last year, so the age
    // is 2026 - 1970 = 56, while the master row says 99.
    EXPECT_EQ(box(&w, "txtHospital(6)")->text(), "56");   // completed years, not the master's stale text
    EXPECT_EQ(box(&w, "txtBirthDate")->text(), "03/15/1970");
    EXPECT_EQ(find<QDateEdit>(&w, "dtpDate(0)")->date(), kToday);
    // This patient has no dialysis number yet, so the box starts empty; the number typed below
    // must end up in the patient's master file.
    EXPECT_EQ(box(&w, "txtPreDialysis(39)")->text(), "");
    EXPECT_EQ(find<QPushButton>(&w, "cmdDialysis(1)")->text(), "&Save");
    EXPECT_EQ(find<QPushButton>(&w, "cmdDialysis(2)")->text(), "&Print");
    EXPECT_EQ(find<QPushButton>(&w, "cmdDialysis(0)")->text(), "&Close");
    ui::FlexGrid* grid = find<ui::FlexGrid>(&w, "flxDialysis1");
    EXPECT_EQ(grid->TextMatrix(0, 4), "Temp");
    EXPECT_EQ(find<ui::FlexGrid>(&w, "flxDialysis2")->TextMatrix(0, 1), "Event");
    // Row 0 holds the headings, so five rows are one heading row and four readings.
    EXPECT_EQ(find<ui::FlexGrid>(&w, "flxDialysis")->Rows(), 5);   // the four readings the record keeps
    EXPECT_TRUE(answers.shown().empty());

    testsupport::typeInto(box(&w, "txtPreDialysis(39)"), "7001");
    testsupport::typeInto(box(&w, "txtHemodialysis(2)"), "60.5");
    testsupport::typeInto(box(&w, "txtPreDialysis(1)"), "by taxi");   // its box is not ticked
    // One tick out of the sleep group: the stored row must show SleepFair as 1 and SleepGood as 0,
    // so the boxes are not shifted against their columns.
    testsupport::click(find<QCheckBox>(&w, "chkSleep(1)"));
    // The line break and the apostrophe are deliberate test data: both must reach the store
    // unchanged, and an apostrophe would end a carelessly quoted SQL string.
    find<QPlainTextEdit>(&w, "txtHemodialysis(20)")->setPlainText("Dialyze 4 hours.\nO'Neil's protocol.");
    // Row 1, column 1 of the vital signs is the first BP reading and is stored as BP1.
    grid->setTextMatrix(1, 1, "120/80");
    testsupport::click(find<QPushButton>(&w, "cmdDialysis(1)"));

    // Fatal on purpose: the lines below index shown()[0], which must exist.
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].prompt, "Successfully Saved...");
    EXPECT_EQ(answers.shown()[0].title, "Hemodialysis");
    EXPECT_EQ(answers.shown()[0].buttons, ui::IconInformation);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // The result date comes back as ISO text, year first, though the sheet shows dates month
    // first.
    EXPECT_EQ(stored("ResultDate", "KS7001").toString(), "2026-12-12");
    EXPECT_EQ(stored("PatientType", "KS7001").toString(), "O");
    EXPECT_EQ(stored("UserId", "KS7001").toString(), "1001");
    EXPECT_EQ(stored("DryWeight", "KS7001").toString(), "60.5");
    // Text typed beside an unticked box is dropped by the save, so "by taxi" must not appear in
    // the stored row.
    EXPECT_EQ(stored("ArrText", "KS7001").toString(), "");
    EXPECT_EQ(stored("SleepFair", "KS7001").toString(), "1");
    EXPECT_EQ(stored("SleepGood", "KS7001").toString(), "0");
    EXPECT_EQ(stored("BP1", "KS7001").toString(), "120/80");
    EXPECT_EQ(stored("PhysiciansOrders", "KS7001").toString(), "Dialyze 4 hours.\nO'Neil's protocol.");
    // The save writes to two tables: the result row is found by request number, the dialysis
    // number by hospital number in the master file.
    EXPECT_EQ(session::db().scalar("select DialysisNumber from Hemodialysis..tbhemodialysismasterfile "
                                   "where HospNum = '00077001'").toString(), "7001");
}

TEST_F(HemoSheetTest, AnInpatientSheetFillsTheHeaderFromTheAdmission) {
    ui::MsgBoxScript answers;
    // The hospital number is left empty on purpose. The sheet has to find the patient through
    // admission 260501, and 00077002 in the header proves that it did.
    open(true, "I", "", "260501", "KS7002");
    frmHemoSheet w;
    EXPECT_EQ(box(&w, "txtName(0)")->text(), "LIM");
    EXPECT_EQ(box(&w, "txtHospital(0)")->text(), "00077002");
    EXPECT_EQ(box(&w, "txtHospital(3)")->text(), "202-S");
    // This patient's birth date is NULL, so no age can be worked out and the master's stored 61 is
    // shown instead.
    EXPECT_EQ(box(&w, "txtHospital(6)")->text(), "61");
    EXPECT_FALSE(box(&w, "txtHospital(2)")->text().isEmpty());
    // The inpatient sheet opens on the admission date, 12/10/2026, not on the pinned today.
    EXPECT_EQ(find<QDateEdit>(&w, "dtpDate(0)")->date(), kToday.addDays(-2));
}

// A visit registered just before midnight and saved just after opens its sheet
// on the day the nurse typed on the registration, as its papers print it.
TEST_F(HemoSheetTest, AVisitsSheetOpensOnTheDayTypedOnItsRegistration) {
    ui::MsgBoxScript answers;
    // The same visit gets two dates: the outpatient row says 12/12/2026 00:10, the moment it was
    // saved.
    session::db().exec("insert into Patient_Data..tbOutPatient (IdNum, HospNum, AdmDate, DoctorID1, PatientType) "
                       "values ('260002B', '00077001', ?, 'D0101', 'O')", {QDateTime(kToday, QTime(0, 10))});
    // The registration says 12/11/2026 23:50, the day that was typed. It must win over the
    // outpatient row, so the two rows have to disagree for this test to prove anything.
    session::db().exec("insert into Hemodialysis..tbHemoMaster (HemoNum, HospNum, IdNum, PatientType, AdmDate) "
                       "values ('77002', '00077001', '260002B', 'O', ?)", {QDateTime(kToday.addDays(-1), QTime(23, 50))});
    open(true, "O", "00077001", "260002B", "KS7003");
    frmHemoSheet w;
    EXPECT_EQ(find<QDateEdit>(&w, "dtpDate(0)")->date(), kToday.addDays(-1));
}

// Opens a result that comes with the demo data, checks one value of each sort of control (box,
// tick, grid cell, date), then changes one weight and updates.
TEST_F(HemoSheetTest, AStoredSheetShowsItsRecordItsDateAndUpdates) {
    ui::MsgBoxScript answers;
    open(false, "O", "00012345", "240101B", "KS1001");
    frmHemoSheet w;
    EXPECT_TRUE(answers.shown().empty());
    EXPECT_EQ(find<QPushButton>(&w, "cmdDialysis(1)")->text(), "&Update");
    EXPECT_EQ(find<QDateEdit>(&w, "dtpDate(0)")->date(), QDate(2024, 5, 6));   // the stored date, not the birth date
    EXPECT_EQ(box(&w, "txtPreDialysis(39)")->text(), "1001");
    EXPECT_EQ(box(&w, "txtPreDialysis(38)")->text(), "HD-03");
    EXPECT_FALSE(box(&w, "txtPreDialysis(40)")->text().isEmpty());
    EXPECT_EQ(box(&w, "txtHemodialysis(2)")->text(), "62.5");
    EXPECT_TRUE(find<QCheckBox>(&w, "chkEdema(4)")->isChecked());
    EXPECT_EQ(box(&w, "txtPreDialysis(9)")->text(), "grade 1 bipedal");
    // Row 2 is the second reading. The heading checked next shows that column 2 is AP, a pressure
    // that may be negative, so the sign must survive loading.
    EXPECT_EQ(find<ui::FlexGrid>(&w, "flxDialysis")->TextMatrix(2, 2), "-130");
    EXPECT_EQ(find<ui::FlexGrid>(&w, "flxDialysis")->TextMatrix(0, 2), "AP");

    testsupport::typeInto(box(&w, "txtHemodialysis(4)"), "62.0");
    testsupport::click(find<QPushButton>(&w, "cmdDialysis(1)"));
    ASSERT_EQ(answers.shown().size(), 1u);
    // An update has to rewrite the existing row: a count of 2 would mean that it was saved as a
    // new one.
    EXPECT_EQ(records("KS1001"), 1);
    EXPECT_EQ(stored("WtPostHD", "KS1001").toString(), "62.0");
    // The update keeps the stored result date and does not move it to the pinned today.
    EXPECT_EQ(stored("ResultDate", "KS1001").toString(), "2024-05-06");
}

TEST_F(HemoSheetTest, AStoredSheetNotFoundShowsNoneOfTheLastPatientsValues) {
    ui::MsgBoxScript answers;
    open(false, "O", "00012345", "240101B", "KS1001");
    { frmHemoSheet first; }
    // The first sheet is gone, but the shared record still holds its dry weight of 62.5. This
    // checks that there really is an old value that could leak into the next sheet; without it the
    // empty boxes below would prove nothing.
    ASSERT_EQ(session::SharedTreatmentRecord().DryWeight(), "62.5");

    // KS7999 has no stored result, while the patient and the visit do exist, so the header can be
    // filled and the record cannot.
    open(false, "O", "00077001", "260001B", "KS7999");
    frmHemoSheet w;
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].prompt, "No stored sheet was found for this session.");
    // The header comes from the visit and is shown all the same; what must be blank are the values
    // that come from a treatment record.
    EXPECT_EQ(box(&w, "txtHospital(0)")->text(), "00077001");
    EXPECT_EQ(box(&w, "txtHemodialysis(2)")->text(), "");
    EXPECT_EQ(box(&w, "txtPreDialysis(39)")->text(), "");
    // This tick is set in KS1001, as is the AP cell checked next, so either one still filled would
    // come from the previous patient.
    EXPECT_FALSE(find<QCheckBox>(&w, "chkEdema(4)")->isChecked());
    EXPECT_EQ(find<ui::FlexGrid>(&w, "flxDialysis")->TextMatrix(2, 2), "");
}

TEST_F(HemoSheetTest, RefusedSavesKeepTheSheetOpenAndStoreNothing) {
    // Three refusals from different sources: a text that is no number, a number above its range
    // (900 where 600 is the limit), and a valid weight on a sheet without a header. The lower-case
    // "o" matches no patient type, so no hospital number is loaded.
    const struct { const char* why; const char* type; const char* box; const char* typed; const char* message; } kCases[] = {
        {"weight not a number", "O", "txtHemodialysis(3)", "sixty", "Wt. Pre HD must be a number from 1 to 300."},
        {"flow out of range", "O", "txtHemodialysis(9)", "900", "BFR must be a number from 0 to 600."},
        {"no header: lower-case type", "o", "txtHemodialysis(3)", "60", "The sheet has no hospital number; it cannot be saved."},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        // The script is renewed with the form, so the count of one message belongs to this case
        // alone. The request number can be reused because a refused save stores nothing under it.
        ui::MsgBoxScript answers;
        open(true, c.type, "00077001", "260001B", "KS7003");
        frmHemoSheet w;
        // The form must be shown, or the check that it is still visible after the refusal could
        // not pass.
        w.show();
        testsupport::typeInto(box(&w, c.box), c.typed);
        testsupport::click(find<QPushButton>(&w, "cmdDialysis(1)"));
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.shown()[0].prompt, c.message);
        EXPECT_NE(w.result(), QDialog::Accepted);
        EXPECT_TRUE(w.isVisible());
        // The refused text stays as typed, so the nurse can correct it instead of typing it again.
        EXPECT_EQ(box(&w, c.box)->text(), c.typed);
        EXPECT_EQ(records("KS7003"), 0);
    }
}

TEST_F(HemoSheetTest, AFailedSaveShowsTheErrorAndKeepsTheSheetWithItsEntries) {
    ui::MsgBoxScript answers;
    // Registers a failing procedure under the name the save calls, so the error comes in the
    // middle of the save, after the sheet's own checks have passed.
    session::db().procedures().add("Hemodialysis..spKidney_SaveHemodialysisTreatMentRecord",
                                   [](db::Connection&, const db::Args&) -> db::Recordset {
                                       throw db::Error("The server refused the record.");
                                   });
    open(true, "O", "00077001", "260001B", "KS7007");
    frmHemoSheet w;
    w.show();
    // A dialysis number is typed so that the save has something to write to the master file; the
    // final count then shows that this write was undone together with the failed record.
    testsupport::typeInto(box(&w, "txtPreDialysis(39)"), "7007");
    testsupport::typeInto(box(&w, "txtHemodialysis(2)"), "60.5");
    testsupport::click(find<QPushButton>(&w, "cmdDialysis(1)"));
    // The server's own text is shown to the user unchanged, with the critical icon rather than the
    // information icon of a successful save.
    ASSERT_EQ(testsupport::prompts(answers), QStringList{"The server refused the record."});
    EXPECT_EQ(answers.shown()[0].buttons, ui::IconCritical);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(box(&w, "txtHemodialysis(2)")->text(), "60.5");
    // The master file went back with the record.
    EXPECT_FALSE(session::db().scalar("select count(*) from Hemodialysis..tbhemodialysismasterfile "
                                      "where HospNum = '00077001'").toInt());
}

TEST_F(HemoSheetTest, AGridReadingOutOfRangeTakesTheFocusToItsCell) {
    ui::MsgBoxScript answers;
    open(true, "O", "00077001", "260001B", "KS7004");
    frmHemoSheet w;
    w.show();
    ui::FlexGrid* vitals = find<ui::FlexGrid>(&w, "flxDialysis1");
    // Written straight into the cell, not typed, so the value reaches the save without having been
    // checked on leaving the cell. "120" has no slash and no diastolic part.
    vitals->setTextMatrix(3, 1, "120");
    // Moves to another tab first, so the refusal has to bring tab 0 back before it can put the
    // caret in the failing cell.
    find<QTabWidget>(&w, "SSTab1")->setCurrentIndex(2);
    // This is the Print button. Printing saves first, so it meets the same refusal and stores
    // nothing.
    testsupport::click(find<QPushButton>(&w, "cmdDialysis(2)"));
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].prompt, "BP must be systolic/diastolic, e.g. 120/80.");
    EXPECT_EQ(find<QTabWidget>(&w, "SSTab1")->currentIndex(), 0);
    EXPECT_EQ(vitals->Row(), 3);
    EXPECT_EQ(vitals->Col(), 1);
    EXPECT_EQ(records("KS7004"), 0);
}

TEST_F(HemoSheetTest, TheMachinePickFillsCodeAndDescription) {
    ui::MsgBoxScript answers;
    open(true, "O", "00077001", "260001B", "KS7005");
    frmHemoSheet w;
    // The answer is set up before the click because the click opens a modal dialog and does not
    // return until that dialog has closed.
    testsupport::whenModal([](QWidget* dialog) {
        // The search dialog is told through shared session state that machines are wanted. The
        // flag must be on while the dialog is open and off again afterwards, as checked at the
        // end, or it would carry over to later searches.
        EXPECT_TRUE(session::state().SearcherMachineMode);
        auto* list = find<ui::FlexGrid>(dialog, "grdDispWindow");
        list->setRow(2);
        testsupport::click(find<QPushButton>(dialog, "cmdSelect"));
    });
    testsupport::click(find<QPushButton>(&w, "cmdSearch"));
    EXPECT_FALSE(box(&w, "txtPreDialysis(38)")->text().isEmpty());
    EXPECT_FALSE(box(&w, "txtPreDialysis(40)")->text().isEmpty());
    EXPECT_FALSE(session::state().SearcherMachineMode);
}

TEST_F(HemoSheetTest, PrintSavesThenShowsTheDialysisLoadReport) {
    ui::MsgBoxScript answers;
    // absolutePath() of the reports folder is its parent: for /x/reports it gives /x. The program
    // folder is the one that contains the reports folder.
    SetProgramFolder(QFileInfo(QStringLiteral(HEMO_REPORTS_DIR)).absolutePath());
    open(false, "O", "00012345", "240101B", "KS1001");
    frmHemoSheet w;
    QString caption, file;
    QStringList values;
    // Starts as true so that the later check for false can pass only if the viewer was really
    // opened and read.
    bool groupTree = true;
    // Everything needed is copied out while the viewer is open, and the checks run after it has
    // closed. A failed ASSERT in here leaves only this lambda, not the test.
    testsupport::whenModal([&](QWidget* viewer) {
        auto* v = qobject_cast<frmReportviewer*>(viewer);
        ASSERT_TRUE(v);
        caption = v->windowTitle();
        groupTree = v->CRViewer1->groupTreeShown();
        file = QFileInfo(v->CRViewer1->ReportSource()->fileName()).fileName();
        for (auto* field : v->CRViewer1->ReportSource()->ParameterFields()) values << field->CurrentValue().toString();
        // Closes the modal viewer, which lets the click on Print return.
        v->close();
    });
    testsupport::click(find<QPushButton>(&w, "cmdDialysis(2)"));
    // The program folder is global. It is reset before the fatal checks below, so a failure there
    // cannot leave it set for the next test.
    SetProgramFolder({});
    // The stored sheet is saved before it is printed, even though nothing was changed on it.
    ASSERT_EQ(testsupport::prompts(answers), QStringList{"Successfully Saved..."});
    EXPECT_EQ(caption, "Print ChargeSlip");
    EXPECT_FALSE(groupTree);
    EXPECT_EQ(file, "DialysisLoadReport.RPT");
    // The report takes three parameters, and their order matters: the visit number, then the
    // request number, then a third value that is only checked to be filled in.
    ASSERT_EQ(values.size(), 3);
    EXPECT_EQ(values[0], "240101B");
    EXPECT_EQ(values[1], "KS1001");
    EXPECT_FALSE(values[2].isEmpty());
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

TEST_F(HemoSheetTest, CaptionsAreTheSystemsOwn) {
    ui::MsgBoxScript answers;
    open(true, "O", "00077001", "260001B", "KS7006");
    frmHemoSheet w;
    // The texts are compared character for character, including the run of spaces inside "HD END:
    // Time:".
    const struct { const char* name; const char* caption; } kLabels[] = {
        {"Label2", "HEMODIALYSIS SHEET"}, {"lblHemo(0)", "HD START: Time:"}, {"lblHemo(1)", "HD END:     Time:"},
        {"lblHemo(8)", "UFG:"}, {"lblHemo(11)", "HD Nurse @ machine:"}, {"lblHemo(20)", "Physician's Order"},
        {"lblHemo(33)", "Access Condition:"}, {"lblHemo(36)", "Safety Checks"}, {"lblHemo(55)", "Treatment was:"},
        {"Label4", "Post Dialysis Evaluation"}, {"lblHospital(7)", "Machine No."}, {"lblHospital(8)", "Dialysis No."},
    };
    // The control's name is added to the message, since a failing caption alone would not say
    // which label it came from.
    for (const auto& l : kLabels) EXPECT_EQ(find<QLabel>(&w, l.name)->text(), l.caption) << l.name;
    QTabWidget* tabs = find<QTabWidget>(&w, "SSTab1");
    EXPECT_EQ(tabs->tabText(0), "PHYSICIAN'S ORDER");
    EXPECT_EQ(tabs->tabText(1), "PRE-DIALYSIS ASSESSMENT");
    EXPECT_EQ(tabs->tabText(2), "Intradialytic/Post Dialysis");
    EXPECT_EQ(tabs->currentIndex(), 0);
    // Here box is the name of a control and hides the fixture's box() helper inside the loop.
    for (const char* box : {"AutoReturn", "AutoReturn1", "AutoReturn2"}) {
        EXPECT_EQ(find<QCheckBox>(&w, box)->text(), "Auto Return to Col. 1");
        EXPECT_TRUE(find<QCheckBox>(&w, box)->isChecked());
    }
    EXPECT_EQ(find<QCheckBox>(&w, "chkEdema(4)")->text(), "Lower Ext.");
    EXPECT_EQ(find<QCheckBox>(&w, "CHKBreathing(4)")->text(), "Dyspneic");
    EXPECT_EQ(find<QPushButton>(&w, "cmdSearch")->text(), "...");
}

using dialysistest::typeKeys;

// Typing, Tab, typing in each grid: the readings land in the row's cells one
// after the other, and the sheet's date never takes them.
TEST_F(HemoSheetTest, TabInAGridMovesAlongItsCellsAndNeverReachesTheDate) {
    // (A time is kept in the one form of every reading.)
    const struct { const char* grid; int tab; int row; QStringList typed; QStringList cells; const char* below; } kCases[] = {
        {"flxDialysis", 0, 3, {"11:00", "250", "-120"}, {"11:00 AM", "250", "-120"}, ""},
        {"flxDialysis1", 0, 3, {"11:00", "130/80", "80", "18", "36.7", "0306"}, {"11:00 AM", "130/80", "80", "18", "36.7"},
         "03:06 AM"},
        {"flxDialysis2", 2, 2, {"11:00", "Hypotension", "0306"}, {"11:00 AM", "Hypotension"}, "03:06 AM"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.grid);
        ui::MsgBoxScript answers{ui::AnswerYes};
        open(false, "O", "00012345", "240101B", "KS1001");
        frmHemoSheet w;
        w.show();
        auto* date = find<QDateEdit>(&w, "dtpDate(0)");
        ASSERT_EQ(date->date(), QDate(2024, 5, 6));
        // The grid's tab has to be in front before the grid can take the focus and the keys.
        find<QTabWidget>(&w, "SSTab1")->setCurrentIndex(c.tab);
        auto* grid = find<ui::FlexGrid>(&w, c.grid);
        // Starts in the time column of the row under test, so the typed list lines up with columns
        // 0, 1, 2 and so on.
        grid->setRow(c.row);
        grid->setCol(0);
        grid->setFocus();
        // Tab comes before each entry but the first. In flxDialysis1 six entries meet five
        // columns, so the sixth, "0306", falls in column 0 of row 4 and is kept as 03:06 AM.
        for (int i = 0; i < c.typed.size(); ++i) {
            if (i > 0) QTest::keyClick(w.focusWidget(), Qt::Key_Tab);
            typeKeys(&w, c.typed[i]);
        }
        // One more Tab leaves the last cell, so its text is moved from the editing box into the
        // grid before the cells are read.
        QTest::keyClick(w.focusWidget(), Qt::Key_Tab);
        for (int col = 0; col < c.cells.size(); ++col) EXPECT_EQ(grid->TextMatrix(c.row, col), c.cells[col]);
        // Past the row's end the next reading begins in the time column of the row below.
        if (c.typed.size() > c.cells.size()) {
            EXPECT_EQ(grid->TextMatrix(c.row + 1, 0), c.below);
        }
        EXPECT_EQ(date->date(), QDate(2024, 5, 6));
        // The focus may be on the grid itself or on an editing box inside it; anywhere else would
        // mean that Tab had escaped from the grid.
        EXPECT_TRUE(grid->isAncestorOf(w.focusWidget()) || w.focusWidget() == grid);
        // Shift+Tab goes back along the row.
        grid->setRow(c.row);
        grid->setCol(1);
        // Qt reports Shift+Tab as the separate key Key_Backtab with the Shift modifier, not as
        // Key_Tab.
        QTest::keyClick(w.focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(grid->Col(), 0);
        EXPECT_EQ(w.focusWidget(), grid);
    }
}

// Closing asks only when something was typed; No keeps the sheet open with its
// entries, Yes closes it without saving.
TEST_F(HemoSheetTest, ClosingWithUnsavedEntriesAsksFirst) {
    // A null typed text means that the sheet is left untouched. asked and closed are separate
    // because an untouched sheet closes without a question, while a typed entry closes only on
    // Yes.
    const struct { const char* why; const char* typed; int answer; bool asked, closed; } kCases[] = {
        {"nothing typed", nullptr, ui::AnswerYes, false, true},
        {"typed, No", "61.8", ui::AnswerNo, true, false},
        {"typed, Yes", "61.8", ui::AnswerYes, true, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        ui::MsgBoxScript answers{c.answer};
        open(false, "O", "00012345", "240101B", "KS1001");
        frmHemoSheet w;
        w.show();
        if (c.typed) testsupport::typeInto(box(&w, "txtHemodialysis(4)"), c.typed);
        testsupport::click(find<QPushButton>(&w, "cmdDialysis(0)"));
        ASSERT_EQ(answers.shown().size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(answers.shown()[0].prompt, "The sheet's entries typed are not saved and will be lost. Close the window anyway?");
            // The second button of Yes and No is No, so pressing Enter without reading keeps the
            // entries.
            EXPECT_EQ(answers.shown()[0].buttons, ui::YesNo + ui::IconWarning + ui::SecondButtonDefault);
        }
        EXPECT_EQ(w.isVisible(), !c.closed);
        if (c.typed) {
            EXPECT_EQ(box(&w, "txtHemodialysis(4)")->text(), c.typed);
        }
        // The stored weight stays at 62.6 in all three cases, so Yes discards the typed 61.8
        // instead of saving it. It also means that the next case opens the same unchanged record.
        EXPECT_EQ(stored("WtPostHD", "KS1001").toString(), "62.6");
    }
    // A date changed is an entry too; the title bar's close asks the same.
    ui::MsgBoxScript answers{ui::AnswerNo};
    // No open() here: the session object still points to KS1001 from the last pass of the loop, so
    // this is the same stored sheet, dated 05/06/2024.
    frmHemoSheet w;
    w.show();
    find<QDateEdit>(&w, "dtpDate(0)")->setDate(QDate(2024, 6, 3));
    // QWidget::close() returns false when the close event is refused, which is what answering No
    // has to lead to.
    EXPECT_FALSE(w.close());
    EXPECT_EQ(answers.shown().size(), 1u);
    EXPECT_TRUE(w.isVisible());
}

} // namespace

// A cell takes what its stored field holds: the sheet's fields are text of any
// length, so an event typed past the design's twenty characters is kept whole,
// on screen, in the store and when the sheet is opened again.
TEST_F(HemoSheetTest, AnIntradialyticEventIsTypedAndStoredWhole) {
    // 64 characters, well past the twenty of the design, with the part that matters clinically at
    // the end, so a cut would show in the comparisons.
    const QString event = "Mild hypotension, NS 200 mL bolus; BP rechecked after 15 minutes";
    ui::MsgBoxScript answers;
    open(true, "O", "00077001", "260001B", "KS7003");
    {
        frmHemoSheet w;
        w.show();
        testsupport::typeInto(box(&w, "txtPreDialysis(39)"), "7003");
        find<QTabWidget>(&w, "SSTab1")->setCurrentIndex(2);
        auto* grid = find<ui::FlexGrid>(&w, "flxDialysis2");
        grid->setRow(1);
        grid->setCol(1);
        grid->setFocus();
        typeKeys(&w, event);
        // T3 is the editing box laid over this grid. It is checked before Enter, because a length
        // limit on the box would cut the text before it ever reached the cell.
        EXPECT_EQ(find<QLineEdit>(&w, "T3")->text(), event);
        QTest::keyClick(w.focusWidget(), Qt::Key_Return);
        EXPECT_EQ(grid->TextMatrix(1, 1), event);
        testsupport::click(find<QPushButton>(&w, "cmdDialysis(1)"));
        EXPECT_EQ(testsupport::prompts(answers), QStringList{"Successfully Saved..."});
    }
    // Row 1 of the grid is stored as IntraDialyticEvent1.
    EXPECT_EQ(stored("IntraDialyticEvent1", "KS7003").toString(), event);
    // The first sheet has been destroyed at the end of its block, so the text in the second one
    // has to come from the store.
    open(false, "O", "00077001", "260001B", "KS7003");
    frmHemoSheet again;
    EXPECT_EQ(find<ui::FlexGrid>(&again, "flxDialysis2")->TextMatrix(1, 1), event);
}

// Tab reads the dialysis data row by row, as the form is read: the start time,
// then the nurses at the patient and at the machine beside it. Names typed in
// that order land in the nurses' boxes, never in a time or a weight.
TEST_F(HemoSheetTest, TabRunsAlongTheRowsOfTheDialysisData) {
    ui::MsgBoxScript answers;
    open(true, "O", "00077001", "260001B", "KS7010");
    frmHemoSheet w;
    w.show();
    QApplication::setActiveWindow(&w);
    // Mouse and key events depend on which widget has the focus, and that is reliable only once
    // the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::mouseClick(box(&w, "txtHemodialysis(0)"), Qt::LeftButton);
    typeKeys(&w, "0800");
    QTest::keyClick(w.focusWidget(), Qt::Key_Tab);
    typeKeys(&w, "SANTOS");
    QTest::keyClick(w.focusWidget(), Qt::Key_Tab);
    typeKeys(&w, "REYES");
    EXPECT_EQ(box(&w, "txtHemodialysis(0)")->text(), "0800");
    // The names must land in boxes 6 and 11: Tab follows the rows on the form, not the numbers of
    // the boxes.
    EXPECT_EQ(box(&w, "txtHemodialysis(6)")->text(), "SANTOS");
    EXPECT_EQ(box(&w, "txtHemodialysis(11)")->text(), "REYES");
    // Boxes 1 and 2 come next by number, so they are where the names would land if Tab followed
    // the numbering.
    EXPECT_EQ(box(&w, "txtHemodialysis(1)")->text(), "") << "HD END time";
    EXPECT_EQ(box(&w, "txtHemodialysis(2)")->text(), "") << "Dry Weight";

    // The whole frame, row by row, and Shift+Tab back the same way.
    const QStringList rows = {"6", "11", "1", "7", "12", "2", "8", "13", "17", "3", "9", "14", "18",
                              "4", "10", "15", "19", "5", "16"};
    // Back to box 0 for a full walk. The 19 indexes in rows and this starting box cover boxes 0 to
    // 19 once each.
    QTest::mouseClick(box(&w, "txtHemodialysis(0)"), Qt::LeftButton);
    QStringList reached;
    for (int i = 0; i < rows.size(); ++i) {
        QTest::keyClick(w.focusWidget(), Qt::Key_Tab);
        // Takes the index out of the control's name: "txtHemodialysis(11)" gives "11)" after the
        // bracket, and dropping the last character leaves "11".
        reached << w.focusWidget()->objectName().section('(', 1).chopped(1);
    }
    EXPECT_EQ(reached, rows);
    QStringList back;
    for (int i = 0; i < rows.size(); ++i) {
        QTest::keyClick(w.focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        back << w.focusWidget()->objectName().section('(', 1).chopped(1);
    }
    // The way back starts on the last box, 16, which is therefore not reached again. The expected
    // list is the rest reversed, 5, 19, 15 and so on down to 6, and then box 0, where the walk
    // began: 19 steps as well.
    QStringList expectedBack = rows.mid(0, rows.size() - 1);
    std::reverse(expectedBack.begin(), expectedBack.end());
    expectedBack << "0";
    EXPECT_EQ(back, expectedBack);
}

// A weight box that took a name (typed one box too far) stores nothing: the save
// refuses it by the box's name, in a real message box, and gives it the focus
// with the name still there to correct; the corrected weight is saved.
TEST_F(HemoSheetTest, LettersInANumberBoxAreRefusedByItsNameAndNothingIsStored) {
    // No scripted answers in this test: the message box is a real one, so the return of the focus
    // after it closes is tested as the nurse would meet it.
    open(true, "O", "00077001", "260001B", "KS7011");
    frmHemoSheet w;
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::mouseClick(box(&w, "txtPreDialysis(39)"), Qt::LeftButton);
    typeKeys(&w, "7011");
    QLineEdit* dry = box(&w, "txtHemodialysis(2)");
    QTest::mouseClick(dry, Qt::LeftButton);
    typeKeys(&w, "SANTOS");
    {
        // Must exist before the click, because the click does not return until the message box has
        // been closed. The block ends its life before the second helper, which waits for a
        // different message.
        testsupport::ClickWhenShown refused{"Dry Weight must be a number from 1 to 300.", "OK"};
        QTest::mouseClick(find<QPushButton>(&w, "cmdDialysis(1)"), Qt::LeftButton);
        EXPECT_TRUE(refused.done());
    }
    EXPECT_EQ(records("KS7011"), 0);
    EXPECT_TRUE(w.isVisible());
    // The click on Save has moved on from the weight box, so the refusal must send the focus back
    // to it.
    EXPECT_EQ(w.focusWidget(), dry);
    EXPECT_EQ(dry->text(), "SANTOS");

    // Selects the whole name so that the typed number replaces it; without this the digits would
    // be added to "SANTOS".
    QTest::keyClick(dry, Qt::Key_A, Qt::ControlModifier);
    typeKeys(&w, "60.5");
    testsupport::ClickWhenShown saved{"Successfully Saved...", "OK"};
    QTest::mouseClick(find<QPushButton>(&w, "cmdDialysis(1)"), Qt::LeftButton);
    EXPECT_TRUE(saved.done());
    EXPECT_EQ(stored("DryWeight", "KS7011").toString(), "60.5");
}

// A long intradialytic note, cut short in its cell, reads whole in the tip over
// the cell; a note that fits shows no tip.
TEST_F(HemoSheetTest, ALongIntradialyticNoteReadsWholeInATipOverItsCell) {
    const QString note = "Mild hypotension, NS 200 mL bolus; BP rechecked after 15 minutes, then every 30 minutes";
    ui::MsgBoxScript answers;
    open(false, "O", "00012345", "240101B", "KS1001");
    frmHemoSheet w;
    w.show();
    // The cell's position on screen is needed below, so the window has to be laid out and exposed
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    find<QTabWidget>(&w, "SSTab1")->setCurrentIndex(2);
    auto* grid = find<ui::FlexGrid>(&w, "flxDialysis2");
    grid->setTextMatrix(2, 0, "11:00");
    grid->setTextMatrix(2, 1, note);
    // Sends the tooltip event straight to the grid's viewport at the centre of a cell, with no
    // real mouse and no waiting for the hover delay. The event needs the point twice, in viewport
    // and in screen coordinates.
    const auto hover = [grid](int row, int col) {
        const QPoint at = grid->visualRect(grid->model()->index(row, col)).center();
        QHelpEvent tip(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid->viewport(), &tip);
    };
    // The short cell is tried first, while no tip is showing yet; a tip left over from the long
    // note could otherwise be taken for one of its own.
    hover(2, 0);
    EXPECT_FALSE(QToolTip::isVisible()) << "a time that fits its cell";
    hover(2, 1);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), note);
    // The tooltip belongs to the whole application, so it is hidden here and does not stay up into
    // the next test.
    QToolTip::hideText();
}

// The session's date typed as digits after a click in any of its parts is the
// result date stored; a date after today is refused by name and nothing is stored.
TEST_F(HemoSheetTest, TheDateTypedIsTheResultDateStoredAndOneAfterTodayIsRefused) {
    // The digits are month, day, year: 12112026 is stored as 2026-12-11. The clicked part differs
    // from case to case, and the same eight digits must still fill the date from the month on.
    // 12132026 is one day past the pinned today.
    const struct {
        const char* why;
        int part;             // clicked: 0 month, 1 day, 2 year
        const char* typed;
        const char* refusal;  // the message, none when it is stored
        const char* stored;
    } kCases[] = {
        {"after a click in its day", 1, "12112026", nullptr, "2026-12-11"},
        {"after a click in its year", 2, "11302026", nullptr, "2026-11-30"},
        {"a day after today", 0, "12132026", "Result Date must not be later than today, 12/12/2026.", nullptr},
    };
    int n = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        // Gives KS7101, KS7102 and KS7103: a request of its own for each case, so a result stored
        // by an earlier case cannot be mistaken for this one.
        const QString request = QStringLiteral("KS71%1").arg(++n, 2, 10, QLatin1Char('0'));
        ui::MsgBoxScript answers;
        open(true, "O", "00077001", "260001B", request);
        frmHemoSheet w;
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        QWidget* date = find<QWidget>(&w, "dtpDate(0)");
        testsupport::clickInPart(date, c.part);
        QTest::keyClicks(date, QLatin1String(c.typed));
        testsupport::click(find<QPushButton>(&w, "cmdDialysis(1)"));
        if (c.refusal) {
            EXPECT_EQ(testsupport::prompts(answers), QStringList{QLatin1String(c.refusal)});
            EXPECT_TRUE(w.isVisible());
            // The refusal must leave no row at all, not even one with another date.
            EXPECT_EQ(records(request), 0);
        } else {
            EXPECT_EQ(testsupport::prompts(answers), QStringList{QStringLiteral("Successfully Saved...")});
            EXPECT_EQ(stored("ResultDate", request).toString(), QLatin1String(c.stored));
        }
    }
}

// An impossible date typed over the stored one stays typed in the box, and every
// save refuses it by name and stores nothing, until the nurse corrects it; the
// corrected date is the one stored.
TEST_F(HemoSheetTest, AnImpossibleDateStaysTypedAndEverySaveRefusesItUntilCorrected) {
    const QString refusal = QStringLiteral("Result Date must be a date that exists: there is no 02/30/2026.");
    // 02/30 does not exist in any year. The two cases differ in whether the old date is selected
    // before typing, and both corrections are real dates before the pinned today.
    const struct {
        const char* why;
        bool selectAll;        // Ctrl+A after the click in the day
        const char* corrected;
        const char* stored;
    } kCases[] = {
        {"after a click in its day", false, "02282026", "2026-02-28"},
        {"after Ctrl+A", true, "03012026", "2026-03-01"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        open(false, "O", "00012345", "240101B", "KS1001");
        // Read afresh in each pass and not written as a literal: the first pass really saves, so
        // the second one starts from 2026-02-28.
        const QString dateBefore = stored("ResultDate", "KS1001").toString();
        const QString weightBefore = stored("WtPostHD", "KS1001").toString();
        frmHemoSheet w;
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        // A valid entry next to the impossible date, to show that a refused save does not store
        // the good part of the sheet either.
        testsupport::typeInto(box(&w, "txtHemodialysis(4)"), "61.5");
        QWidget* date = find<QWidget>(&w, "dtpDate(0)");
        // The line inside the date box is read directly, because a QDate cannot hold 02/30/2026
        // and so date() could not tell what is on screen.
        QLineEdit* shown = testsupport::lineOfBox(date);
        auto* save = find<QPushButton>(&w, "cmdDialysis(1)");
        {
            testsupport::ModalAnswers road;
            road.click(refusal, "OK")    // at the last digit
                .click(refusal, "OK")    // Update
                .click(refusal, "OK");   // Update again
            testsupport::clickInPart(date, 1);
            if (c.selectAll) QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(date, QStringLiteral("02302026"));
            // The first refusal comes with the last digit typed, before Save is touched. It has to
            // be answered before going on, or the click on Save would meet a message box that is
            // still open.
            ASSERT_TRUE(QTest::qWaitFor([&road] { return road.answered().size() == 1; }, 10000));
            EXPECT_EQ(shown->displayText(), "02/30/2026");
            testsupport::click(save);
            EXPECT_EQ(shown->displayText(), "02/30/2026");
            // The focus goes back to the date, ready for the correction.
            EXPECT_EQ(w.focusWidget(), date);
            testsupport::click(save);
            // The messages answered so far are printed on failure, which shows at which of the
            // three refusals the wait stopped.
            ASSERT_TRUE(QTest::qWaitFor([&road] { return road.done(); }, 10000)) << road.answered().join(" | ").toStdString();
        }
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(shown->displayText(), "02/30/2026");
        EXPECT_EQ(stored("ResultDate", "KS1001").toString(), dateBefore);
        EXPECT_EQ(stored("WtPostHD", "KS1001").toString(), weightBefore);

        // The impossible date is still in the box at this point, so the correction is typed over
        // it just as it was typed over the stored one.
        testsupport::clickInPart(date, 1);
        QTest::keyClicks(date, QLatin1String(c.corrected));
        {
            testsupport::ClickWhenShown saved(QStringLiteral("Successfully Saved..."), QStringLiteral("OK"));
            testsupport::click(save);
            ASSERT_TRUE(QTest::qWaitFor([&saved] { return saved.done(); }, 10000));
        }
        EXPECT_EQ(stored("ResultDate", "KS1001").toString(), QLatin1String(c.stored));
        // The weight typed before the refusals was kept on the sheet and is saved together with
        // the corrected date.
        EXPECT_EQ(stored("WtPostHD", "KS1001").toString(), "61.5");
    }
}

// A TIME cell takes only what a time can be, on either clock: a key or a paste
// that no time could hold is refused with a tip naming the cell, on the grid and
// in its box, and the cell keeps what it had; the readings beside it take any text.
TEST_F(HemoSheetTest, ATimeCellTakesOnlyWhatATimeCanBe) {
    // Pairs each grid with the tab it sits on and the editing box that opens over its cells.
    const struct { const char* grid; int tab; const char* box; } kGrids[] = {
        {"flxDialysis", 0, "T1"}, {"flxDialysis1", 0, "T2"}, {"flxDialysis2", 2, "T3"},
    };
    ui::MsgBoxScript answers{ui::AnswerYes};
    open(true, "O", "00077001", "260001B", "KS7003");
    // One sheet serves all three grids, so the loop brings the right tab to the front before it
    // works on a grid.
    frmHemoSheet w;
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    for (const auto& g : kGrids) {
        SCOPED_TRACE(g.grid);
        find<QTabWidget>(&w, "SSTab1")->setCurrentIndex(g.tab);
        dialysistest::expectTimeCellTakesOnlyTimes(&w, find<ui::FlexGrid>(&w, g.grid), find<QLineEdit>(&w, g.box),
                                                   QStringLiteral("C2"));
    }
}

// A reading the save would refuse, in the dialysis data or a cell of the hourly
// readings, is refused as it is left by Enter, Tab, Shift+Tab or an arrow, with the
// save's own message and before any box is shown: the caret stays on it with the
// reading selected, and what is typed next replaces it. Left by a click, it is told
// there and kept, and the save refuses it too.
TEST_F(HemoSheetTest, AReadingTheSaveWouldRefuseIsRefusedWhereItIsTyped) {
    // Each case names the control, row and column, the bad text, the key that leaves it, the
    // message, and a good value to type in its place; plain boxes have no cell and give 0, 0.
    // Several values sit just past a limit, such as 501 for a maximum of 500 or 0 for a minimum of
    // 1. "2O" ends in the letter O, and "120/" lacks its second number.
    const dialysistest::ReadingCase kCases[] = {
        {"flxDialysis1", 1, 1, "12080", Qt::Key_Return, "BP must be systolic/diastolic, e.g. 120/80.", "120/80"},
        {"flxDialysis1", 2, 1, "120/", Qt::Key_Tab, "BP must be systolic/diastolic, e.g. 120/80.", "120/80"},
        {"flxDialysis1", 2, 2, "300", Qt::Key_Tab, "CR must be a number from 20 to 250.", "88"},
        {"flxDialysis1", 3, 3, "2O", Qt::Key_Right, "RR must be a number from 4 to 80.", "20"},
        {"flxDialysis1", 10, 4, "365", Qt::Key_Return, "Temp must be a number from 30 to 45.", "36.5"},
        {"flxDialysis", 1, 1, "AB", Qt::Key_Return, "BFR must be a number from 0 to 600.", "250"},
        {"flxDialysis", 2, 2, "-600", Qt::Key_Tab, "AP must be a number from -500 to 500.", "-120"},
        {"flxDialysis", 3, 3, "501", Qt::Key_Backtab, "VP must be a number from 0 to 500.", "150"},
        {"flxDialysis", 4, 4, "701", Qt::Key_Up, "TMP must be a number from -200 to 700.", "70"},
        {"txtHemodialysis(2)", 0, 0, "SANTOS", Qt::Key_Tab, "Dry Weight must be a number from 1 to 300.", "60.5"},
        {"txtHemodialysis(3)", 0, 0, "0", Qt::Key_Return, "Wt. Pre HD must be a number from 1 to 300.", "61"},
        {"txtHemodialysis(9)", 0, 0, "900", Qt::Key_Backtab, "BFR must be a number from 0 to 600.", "300"},
        {"txtHemodialysis(10)", 0, 0, "1001", Qt::Key_Tab, "DFR must be a number from 0 to 1000.", "500"},
    };
    // An empty script: the refusals must be told where the reading is typed, so the list of
    // message boxes has to be empty at the end.
    ui::MsgBoxScript answers;
    open(true, "O", "00077001", "260001B", "KS7012");
    frmHemoSheet w;
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    dialysistest::expectRefusedAsLeft(&w, kCases);
    EXPECT_TRUE(answers.shown().empty()) << "refused where it was typed, before anything is asked";
}

TEST_F(HemoSheetTest, AReadingLeftByAClickIsToldThereAndTheSaveRefusesIt) {
    const dialysistest::ReadingCase kCases[] = {
        {"txtHemodialysis(4)", 0, 0, "6O", Qt::Key_Tab, "Wt. Post HD must be a number from 1 to 300.", ""},
        {"flxDialysis1", 1, 1, "12080", Qt::Key_Return, "BP must be systolic/diastolic, e.g. 120/80.", ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.control);
        open(true, "O", "00077001", "260001B", "KS7013");
        frmHemoSheet w;
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        // The reading is left by a click on the dialysis number box instead of by a key, and then
        // Save is pressed. The key in the table plays no part in how this test describes leaving
        // the field.
        dialysistest::expectKeptForTheSave(&w, c, box(&w, "txtPreDialysis(39)"), find<QPushButton>(&w, "cmdDialysis(1)"));
    }
    // Both passes use the same request, so one count after the loop covers them both.
    EXPECT_EQ(records("KS7013"), 0);
}

// Every field a save sends counts when a stored try is matched with the sheet: each
// is named as the nurse reads it, once, and none by a caption the sheet does not show.
TEST_F(HemoSheetTest, EveryFieldItsSaveSendsIsNamedOnceAsTheNurseReadsIt) {
    open(true, "O", "00077001", "260001B", "KS7001");
    frmHemoSheet w;
    // Asks the sheet for its entries in the form used to match a stored try; header is the list of
    // named fields.
    const session::Tried t = w.tried({});
    size_t typed = 0;
    // Counts the fields the nurse can enter: those of kind Session or Shown add 0, the others 1.
    // The expected size follows the field table, so a field added there without a name on the
    // sheet makes the next check fail.
    for (const treatment::Field& f : treatment::fields())
        typed += f.kind == treatment::Kind::Session || f.kind == treatment::Kind::Shown ? 0 : 1;
    EXPECT_EQ(size_t(t.header.size()), typed);
    QSet<QString> names;
    for (const session::Field& f : t.header) {
        // Checked before the name is added to the set, so a second field with the same name is
        // caught and printed.
        EXPECT_FALSE(names.contains(f.name)) << f.name.toStdString();
        EXPECT_FALSE(f.name.contains(QLatin1String("This box"))) << f.name.toStdString();
        names << f.name;
    }
    // Samples of the different ways a name is built: a plain box, the date, a cell with its
    // reading number, a tick with its group, and the free text beside a tick.
    for (const char* name : {"the Wt. Pre HD", "the Result Date", "the BP of vital signs reading 2", "the Gait: Steady",
                             "the Gait: other, as typed", "the Event of intradialytic event 1", "the EPO Dose"})
        EXPECT_TRUE(names.contains(QLatin1String(name))) << name;
}
