/*
 * Exercises the registration window against a seeded test database: what a save writes or refuses,
 * how the boxes load and take input, and how revoking and reopening behave. Most tests build a
 * RegistrationRequest, construct frmRegistration from it or hand it to showRegistration, and then
 * read tables, audit lines and session state back. Answers to message boxes and to the access
 * validation are queued before the press, since the handlers run their dialogs before they return.
 * session::state() is shared between window and tests and carries the numbers of the latest save.
 * The closing test runs a save in a separate process that is killed midway.
 */
#include <QApplication>
#include <QDateEdit>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolTip>

#include "app/MainWindowFixture.h"
#include "patients/NameKeys.h"
#include "patients/RegistrationRequest.h"
#include "patients/frmHemoPatients.h"
#include "patients/frmMasterSearch.h"
#include "patients/frmRegistration.h"
#include "patients/frmSearchPatient.h"
#include "platform/db/Recordset.h"
#include "platform/text/Dates.h"
#include "platform/text/Val.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Keys.h"
#include "platform/ui/ListView.h"
#include "platform/ui/MaskedDate.h"
#include "platform/ui/MsgBox.h"
#include "platform/db/Connection.h"
#include "session/Session.h"
#include "session/Settings.h"
#include "support/DatabasePlace.h"
#include "support/ModalAnswers.h"
#include "support/PasteRoads.h"
#include "support/TestDb.h"
#include "support/WidgetDriver.h"
#include "workspace/orders/AccountGates.h"

#include <QProcess>
#include "HemoPaths.h"

using apptest::MainWindowTest;
using patients::kAutoHemoNumber;
using patients::kAutoNumber;
using patients::RegistrationMode;
using patients::RegistrationRequest;
using testsupport::prompts;

namespace {

// The demo unit, signed in as the head nurse, with two people of its own: a
// hospital person (numeric number) with an open unregistered visit, and one of
// the unit's own (number with letters) whose visit is registered.
struct RegistrationTest : MainWindowTest {
    // A failed start() returns from SetUp at once, so no insert runs against a missing database,
    // and GoogleTest then skips the test body.
    void SetUp() override {
        ASSERT_TRUE(start());
        // The first name, last name and age 45 of this row are typed again in
        // RefusedSavesWriteNothing to raise the question about a person with the same names.
        // Changing one of them here silently takes that question away there.
        db.exec("insert into Patient_Data..tbMaster (HospNum, LastName, FirstName, MiddleName, Sex, CivilStatus, BirthDate, "
                "Age, ZipCode, AccountNum) values ('00077001', 'SANTOS', 'MARIA', 'CRUZ', 'F', '1', ?, '45', '1400', '00077001')",
                {QDate(1980, 2, 3)});
        db.exec("insert into Patient_Data..tbMaster2 (HospNum, BirthPlace, NationalityID, ReligionID) "
                "values ('00077001', 'HILLSIDE', '01', '01')");
        // This visit has no HemoNum and no tbHemoMaster row, which is what lets a save from an
        // admission insert its registration. Such a save reuses 770001B and draws no visit number.
        db.exec("insert into Patient_Data..tbOutPatient (IdNum, HospNum, AccountNum, AdmDate, OPDStatus, DoctorID1) "
                "values ('770001B', '00077001', '00077001', ?, 'H', 'D0101')",
                {QDateTime(QDate(2026, 12, 12), QTime(8, 0))});
        // The person behind edit(). CivilStatus '3' is read back later as "Widow" in one box and
        // "WIDOW/ER" in another, so the load test depends on this code.
        db.exec("insert into Patient_Data..tbMaster (HospNum, LastName, FirstName, MiddleName, Sex, CivilStatus, BirthDate, "
                "Age, ZipCode, AccountNum) values ('HD077002', 'REYES', 'JUAN', 'DELA', 'M', '3', ?, '60', '1400', 'HD077002')",
                {QDate(1966, 5, 6)});
        db.exec("insert into Patient_Data..tbMaster2 (HospNum, BirthPlace, NationalityID, ReligionID) "
                "values ('HD077002', 'CEBU', '01', '02')");
        // HemoNum here repeats the number of the active registration 88002 inserted below, not
        // that of the revoked 88001; an edit of this visit must open with 88002.
        db.exec("insert into Patient_Data..tbOutPatient (IdNum, HospNum, AccountNum, AdmDate, OPDStatus, DoctorID1, HemoNum) "
                "values ('770002B', 'HD077002', 'HD077002', ?, 'H', 'D0102', '88002')",
                {QDateTime(QDate(2026, 12, 1), QTime(9, 0))});
        // The complaint WEAK is stored here and again in the tbHemoMaster row of 88002. A save of
        // the edit window is expected to write a changed complaint to both tables.
        db.exec("insert into Patient_Data..tbOutPatientHistory (IdNum, ChiefComplaints, Findings) values ('770002B', 'WEAK', 'CKD')");
        // An earlier, revoked registration of the same visit, then the active one.
        db.exec("insert into Hemodialysis..tbHemoMaster (HemoNum, HospNum, IdNum, AdmDate, DcrDate, OpdStatus, History) "
                "values ('88001', 'HD077002', '770002B', ?, ?, 'R', 'OLD HISTORY')",
                {QDateTime(QDate(2026, 11, 30), QTime(9, 0)), QDateTime(QDate(2026, 11, 30), QTime(10, 0))});
        // The load test reads these values back as text: 14:05:09 appears as 02:05:09 PM, the
        // expiry 2027-06-30 as 06/30/2027, and Claimant '1' ticks the claimant box. The paste and
        // edit tests also rely on the expiry staying at this date.
        db.exec("insert into Hemodialysis..tbHemoMaster (HemoNum, HospNum, IdNum, AdmDate, PatientType, isHemoRegister, "
                "AccountNum, AccountType, PWDID, PWDExpiry, Claimant, PHICID, MedTypeID, MedType, History, PE, Diagnosis, "
                "Medication, ChiefComplaints) values ('88002', 'HD077002', '770002B', ?, 'O', 'Y', 'HD077002', 'C', 'PWD-9', ?, "
                "'1', 'PH-123', 'M', 'MEMBER', 'HISTORY', 'PE', 'CKD', 'MEDS', 'WEAK')",
                {QDateTime(QDate(2026, 12, 1), QTime(14, 5, 9)), QDate(2027, 6, 30)});
    }

    // Passes numbers but no names, so the person shown must come from the tables. The dialysis
    // number is the marker kAutoNumber and not a number: the save replaces it with a drawn,
    // numeric one.
    static RegistrationRequest admission(const QString& hosp, const QString& id) {
        RegistrationRequest r;
        r.mode = RegistrationMode::FromAdmission;
        r.hospNum = hosp;
        r.idNum = id;
        r.hemoNum = kAutoNumber;
        r.patientType = QStringLiteral("O");
        return r;
    }

    // Leaves hemoNum unset on purpose. The window has to find the registration from the visit, and
    // with 88001 and 88002 both on 770002B the edit test can tell whether it took the revoked one.
    // revokeAllowed is set by no other builder here.
    static RegistrationRequest edit() {
        RegistrationRequest r;
        r.mode = RegistrationMode::Edit;
        r.hospNum = QStringLiteral("HD077002");
        r.idNum = QStringLiteral("770002B");
        r.patientType = QStringLiteral("O");
        r.editable = true;
        r.revokeAllowed = true;
        return r;
    }

    // Both the hospital number and the visit number are markers, so a save has to insert a person
    // and draw a visit. hemoBox takes either marker, kAutoHemoNumber or kAutoNumber; the save
    // tests expect a drawn dialysis number from both.
    static RegistrationRequest newPerson(const QString& hemoBox) {
        RegistrationRequest r;
        r.mode = RegistrationMode::FromMaster;
        r.hospNum = kAutoNumber;
        r.idNum = kAutoNumber;
        r.hemoNum = hemoBox;
        r.patientType = QStringLiteral("O");
        r.lastName = QStringLiteral("DE LA PEÑA");
        r.firstName = QStringLiteral("ROSA");
        r.birthDate = QDate(1990, 1, 15);
        r.age = QStringLiteral("36");
        r.zipCode = QStringLiteral("1400");
        r.nationalityID = QStringLiteral("01");
        r.religionID = QStringLiteral("01");
        r.civilStatus = patients::CivilStatus::Married;
        r.sex = patients::Sex::Female;
        r.status = QStringLiteral("NEW");
        r.editable = true;
        return r;
    }

    // Gives the hospital number alone, with no visit and no dialysis number. The tests pass it to
    // showRegistration, which shows it as a modal window, so the code driving that window must be
    // queued beforehand.
    static RegistrationRequest card() {
        RegistrationRequest r;
        r.mode = RegistrationMode::FromCard;
        r.hospNum = QStringLiteral("00077001");
        r.patientType = QStringLiteral("O");
        r.editable = true;
        return r;
    }

    // Starts from newPerson and replaces the person only. idNum stays the marker, so a save still
    // draws a visit number but adds no tbMaster row. Birth date 1990-01-15, age 36 and the Married
    // status remain those of newPerson, not those stored for 00077001.
    static RegistrationRequest existingPerson(const QString& hemoBox) {
        RegistrationRequest r = newPerson(hemoBox);
        r.hospNum = QStringLiteral("00077001");
        r.lastName = QStringLiteral("SANTOS");
        r.firstName = QStringLiteral("MARIA");
        return r;
    }

    /// Presses Save with the head nurse validating; the boxes shown, in order.
    QStringList save(frmRegistration& w, std::initializer_list<int> answers = {}) {
        // The script must exist before the press, because vkCmdSave_Click runs through its boxes
        // before it returns. With an empty answer list the time question still lets the save go
        // on: callers that pass none expect kTimeQuestion followed by kSaved.
        ui::MsgBoxScript boxes(answers);
        // The access window is not a message box, so its answer is queued separately and its
        // appearance never shows up in the returned prompts.
        apptest::whenValidated("1001", "nurse1");
        w.vkCmdSave_Click();
        return prompts(boxes);
    }

    QStringList auditSince(int logId) {
        QStringList out;
        // Takes rows strictly above the mark, in the order written, so a test that marks the log
        // with lastLog() just before its action sees the lines of that action and none from
        // earlier saves. Lines of other departments are left out.
        for (auto rs = db.query("select Remarks from Clinical_Area..tbUserLogs where LogID > ? and Department = 'HD' "
                                "order by LogID", {logId});
             !rs.Eof(); rs.MoveNext())
            out << rs.text("Remarks");
        return out;
    }
    // The coalesce turns the null of an empty log into 0, and auditSince(0) then returns the whole
    // log of the department.
    int lastLog() { return db.scalar("select coalesce(max(LogID), 0) from Clinical_Area..tbUserLogs").toInt(); }
    // Reads the first value as an integer, so the tests also use it for single numbers such as the
    // counter opdID or a sum of columns, not just for counts.
    int count(const QString& sql, const db::Params& p = {}) { return db.scalar(sql, p).toInt(); }
};

// These texts are compared whole with what the window shows; a change of wording there has to be
// made here as well.
const QString kSaved = QStringLiteral("Successfully registered as Hemodialysis patient.");
const QString kNotSaved = QStringLiteral("Patient is not successfully registered.");
const QString kTimeQuestion = QStringLiteral("Verify the Admission Time of the Patient. Is the TIME, correct?");

// A save as the nurse makes it, each window answered through the event loop: the time
// confirmed, her access code, the success message. Returns the new registration's
// stored admission (invalid when the road did not end).
QDateTime savedByTheNurse(frmRegistration& w) {
    // Queues the three steps in the order they come up: time question, access window, success
    // message. Unlike save(), which calls the click handler itself, this goes through a real mouse
    // click, so the button has to be reachable and enabled.
    testsupport::ModalAnswers road;
    road.click(kTimeQuestion, QStringLiteral("Yes"))
        .validate(QStringLiteral("1001"), QStringLiteral("nurse1"))
        .click(kSaved, QStringLiteral("OK"));
    QTest::mouseClick(w.vkCmdSave, Qt::LeftButton);
    // The wait keeps the event loop turning, which the queued answers need in order to run. It
    // ends as soon as the last step is answered, or gives up after 30 seconds.
    const bool done = QTest::qWaitFor([&road] { return road.done(); }, 30000);
    EXPECT_TRUE(done) << road.answered().join(" | ").toStdString();
    // EXPECT_TRUE does not leave the function, so the unfinished case returns by hand. The invalid
    // value then also fails the caller's comparison of date or time, instead of an older visit
    // being read by mistake.
    if (!done) return {};
    // CurrentIdNum is the visit of the save that has just ended, which is the only way to know the
    // number drawn for a new visit. Reading it before the road is done would give the previous
    // one.
    return session::db()
        .scalar("select AdmDate from Hemodialysis..tbHemoMaster where IdNum = ?", {session::state().CurrentIdNum})
        .toDateTime();
}

} // namespace

// ---------------------------------------------------------------------------
// The box combinations of a save

TEST_F(RegistrationTest, EveryBoxCombinationRegistersOnceWithItsRowsNumbersAndAuditLines) {
    // The audit openings for a new person stop at the bracket, since the hospital number drawn is
    // not known beforehand; for an existing person the whole line is given, numbers included. The
    // two admission rows differ in the site code alone, and that turns Claimant from "0" into "N".
    const struct {
        const char* why;
        RegistrationRequest request;
        const char* site;
        bool newMaster;       // a person row is inserted
        bool newVisit;        // the visit number is drawn (the counter 240104 gives 240105B)
        QStringList audit;    // line openings, in order
        const char* claimant;
    } kCases[] = {
        {"new person, two-blank dialysis box", newPerson(kAutoHemoNumber), "DEMO", true, true,
         {"Save / Edit Registration of Patient : DE LA PEÑA, ROSA ( ", "Register Patient : DE LA PEÑA, ROSA ( "}, "0"},
        {"new person, one-blank dialysis box", newPerson(kAutoNumber), "DEMO", true, true,
         {"Save / Edit Registration of Patient : DE LA PEÑA, ROSA ( ", "Register Patient : DE LA PEÑA, ROSA ( "}, "0"},
        {"existing person, two-blank dialysis box", existingPerson(kAutoHemoNumber), "DEMO", false, true,
         {"Save / Edit Registration of Patient : SANTOS, MARIA ( 00077001 - 240105B )",
          "Register Patient : SANTOS, MARIA ( 00077001 - 240105B )"}, "0"},
        {"existing person, one-blank dialysis box", existingPerson(kAutoNumber), "DEMO", false, true,
         {"Save / Edit Registration of Patient : SANTOS, MARIA ( 00077001 - 240105B )",
          "Register Patient : SANTOS, MARIA ( 00077001 - 240105B )"}, "0"},
        {"existing admission", admission("00077001", "770001B"), "DEMO", false, false,
         {"Register Patient : SANTOS, MARIA ( 00077001 - 770001B )"}, "0"},
        {"existing admission at PKWDT", admission("00077001", "770001B"), "PKWDT", false, false,
         {"Register Patient : SANTOS, MARIA ( 00077001 - 770001B )"}, "N"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        // Puts the counter back for each case. A drawn visit then always gets 240104 + 1 = 240105
        // and the suffix B, which is the number the audit lines and the lookups below expect.
        db.exec("update Patient_Data..tbAdmLastNumber set opdID = 240104");
        // Both visits are freed: 240105B is drawn anew by four of the cases, and 770001B is
        // registered by two, the second of which would be refused as already registered if the
        // first row stayed.
        db.exec("delete from Hemodialysis..tbHemoMaster where IdNum in ('240105B', '770001B')");
        db.exec("delete from Patient_Data..tbOutPatient where IdNum = '240105B'");
        db.exec("delete from Patient_Data..tbOutPatientHistory where IdNum = '240105B'");
        // Must run before the tbMaster delete, because the rows to remove are found through the
        // persons named there. The other order would find no person and leave the tbMaster2 rows
        // behind.
        db.exec("delete from Patient_Data..tbMaster2 where HospNum in (select HospNum from Patient_Data..tbMaster "
                "where FirstName = 'ROSA')");
        db.exec("delete from Patient_Data..tbMaster where FirstName = 'ROSA'");
        // Set before the window is built, so that the whole life of the window, from load to save,
        // runs under one site code.
        session::state().ClientCodeAtStart = QString::fromLatin1(c.site);
        // Taken after the clean-up and before the window exists, so the difference measured later
        // belongs to this save alone.
        const int masters = count("select count(*) from Patient_Data..tbMaster");
        const int log = lastLog();

        frmRegistration w(c.request);
        EXPECT_EQ(save(w), (QStringList{kTimeQuestion, kSaved}));

        const QString idNum = c.newVisit ? QStringLiteral("240105B") : QStringLiteral("770001B");
        EXPECT_EQ(count("select count(*) from Patient_Data..tbMaster"), masters + (c.newMaster ? 1 : 0));
        // The counter must move by one for a drawn visit and stay at 240104 for an admission, so a
        // number drawn and thrown away would be noticed too.
        EXPECT_EQ(count("select opdID from Patient_Data..tbAdmLastNumber"), c.newVisit ? 240105 : 240104);
        auto reg = db.query("select HemoNum, HospNum, Claimant, isHemoRegister from Hemodialysis..tbHemoMaster "
                            "where IdNum = ?", {idNum});
        // One row means the save registered the visit once. It is an ASSERT because the fields
        // below are read from that row.
        ASSERT_EQ(reg.RecordCount(), 1);
        const QString hospNum = reg.text("HospNum");
        EXPECT_EQ(reg.text("Claimant"), c.claimant);
        EXPECT_EQ(reg.text("isHemoRegister"), "Y");
        EXPECT_TRUE(text::IsNumeric(reg.text("HemoNum")));
        // A visit made by the save must carry the same dialysis number as its registration, since
        // the two tables refer to the same stay. This is checked for drawn visits only.
        if (c.newVisit) {
            EXPECT_EQ(db.scalar("select HemoNum from Patient_Data..tbOutPatient where IdNum = ?", {idNum}).toString(),
                      reg.text("HemoNum"));
        }
        if (c.newMaster) {
            EXPECT_EQ(db.scalar("select LastName from Patient_Data..tbMaster where HospNum = ?", {hospNum}).toString(),
                      QStringLiteral("DE LA PEÑA"));
        }
        const QStringList lines = auditSince(log);
        // Stops here on a different count, as the loop below indexes c.audit by the position of
        // each line and would otherwise run past its end.
        ASSERT_EQ(lines.size(), c.audit.size()) << lines.join('\n').toStdString();
        for (int i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(lines[i].startsWith(c.audit[i])) << lines[i].toStdString();
    }
}

TEST_F(RegistrationTest, AnEditWritesTheHistoryTheMasterOnceAndItsLines) {
    frmRegistration w(edit());
    EXPECT_EQ(w.txtHemoNum->text(), "88002");   // the active registration, not the revoked one
    testsupport::typeInto(w.txtLastName, "reyes");   // upper-cased as typed: no change
    w.txtHistory->setPlainText("History");           // letter case only
    const int log = lastLog();
    EXPECT_EQ(save(w), (QStringList{kTimeQuestion, kSaved}));
    // The retyped last name ends up equal to the stored one and gives no line of its own, while
    // the history differs by letter case and does. So texts are compared with their case, and the
    // upper-casing of the name box comes before the comparison.
    EXPECT_EQ(auditSince(log), (QStringList{"Edit History : HISTORY TO History ( 770002B )",
                                            "Save / Edit Registration of Patient : REYES, JUAN ( HD077002 - 770002B )"}));
    EXPECT_EQ(count("select count(*) from Hemodialysis..tbHemoMasterHistory where IdNum = '770002B'"), 1);
    // Two rows are the revoked 88001 and the active 88002: the edit updated its registration in
    // place. An edit that inserted a row would give three.
    EXPECT_EQ(count("select count(*) from Hemodialysis..tbHemoMaster where IdNum = '770002B'"), 2);
    // Selects by HemoNum and not by visit, because 770002B has two registrations and the revoked
    // one has no expiry to compare.
    auto reg = db.query("select PWDExpiry, CivilStatus from Hemodialysis..tbHemoMaster r join Patient_Data..tbMaster m "
                        "on m.HospNum = r.HospNum where HemoNum = '88002'");
    EXPECT_EQ(reg.date("PWDExpiry"), QDate(2027, 6, 30));   // loaded, so kept
    EXPECT_EQ(reg.text("CivilStatus"), "3");
}

// ---------------------------------------------------------------------------
// All or nothing

TEST_F(RegistrationTest, AFailureMidSaveLeavesNothingAndTheWindowAsItWas) {
    db.exec("drop table Clinical_Area..tbUserLogs");   // the audit line fails after the rows are written
    // Baselines are read after the table is dropped but before the window is built; none of these
    // counts touches the dropped table.
    const int masters = count("select count(*) from Patient_Data..tbMaster");
    const int registrations = count("select count(*) from Hemodialysis..tbHemoMaster");
    frmRegistration w(newPerson(kAutoHemoNumber));
    const QStringList shown = save(w);
    // Three boxes: the time question, one between whose text is not pinned down, and kNotSaved at
    // the end. The ASSERT guards last(), which may not be called on an empty list.
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown.last(), kNotSaved);
    EXPECT_EQ(count("select count(*) from Patient_Data..tbMaster"), masters);
    EXPECT_EQ(count("select count(*) from Hemodialysis..tbHemoMaster"), registrations);
    // 269003 is where the demo data leaves the counter. The save had drawn a visit number before
    // the audit line failed, so a draw that outlived the failure would show as 269004.
    EXPECT_EQ(count("select opdID from Patient_Data..tbAdmLastNumber"), 269003);
    // The box must show the marker again, not the number drawn by the failed attempt, or a second
    // press would save under a number that was never stored.
    EXPECT_EQ(w.txtHospNum->text(), kAutoNumber);
    EXPECT_FALSE(w.saved());
}

// ---------------------------------------------------------------------------
// Free texts

TEST_F(RegistrationTest, HostileFreeTextsSurviveSaveAndReload) {
    // 10 * 1024 gives 10240 characters, long enough to reveal a box or column that cuts its text,
    // while the other text holds quotes, a line break, a semicolon and comment dashes that would
    // end or alter a statement if they were pasted into it.
    const QString big = QString(10 * 1024, QLatin1Char('x'));
    const QString hostile = QStringLiteral("it's \"quoted\"\nsecond line Ñ; drop table x; --");
    {
        // The inner block destroys the first window before the second is built, so the texts
        // compared below can only have come from the database.
        frmRegistration w(edit());
        w.txtHistory->setPlainText(hostile);
        w.txtPE->setPlainText(big);
        w.txtDiagnosis->setPlainText(QStringLiteral("O'Brien's ÑAÑO"));
        w.txtMedication->setPlainText(hostile + big);
        EXPECT_EQ(save(w).last(), kSaved);
    }
    frmRegistration again(edit());
    EXPECT_EQ(again.txtHistory->toPlainText(), hostile);
    EXPECT_EQ(again.txtPE->toPlainText(), big);
    EXPECT_EQ(again.txtDiagnosis->toPlainText(), QStringLiteral("O'Brien's ÑAÑO"));
    EXPECT_EQ(again.txtMedication->toPlainText(), hostile + big);
}

// ---------------------------------------------------------------------------
// Checks before saving

TEST_F(RegistrationTest, TheTenChecksSpeakInOrder) {
    frmRegistration w(admission("00077001", "770001B"));
    w.Frame3->setEnabled(true);
    w.txtLastName->clear();
    w.txtFirstName->clear();
    w.optMale->setChecked(false);
    w.optFemale->setChecked(false);
    w.txtBirthDate->clear();
    w.txtZipCode->clear();
    // The box is emptied twice over, by index and by text, so that neither a chosen entry nor a
    // typed one can satisfy the civil status check.
    w.cboCivilStatus->setCurrentIndex(-1);
    w.cboCivilStatus->setEditText(QString());
    w.txtNationalityID->clear();
    w.txtReligionID->clear();
    // With the claimant ticked and both Medicare boxes empty the tenth check has something to
    // refuse. The last repair fills txtPHICID and no step refills txtMedTypeID, yet the validation
    // then passes, so the number is enough for this check.
    w.chkClaimant->setChecked(true);
    w.txtPHICID->clear();
    w.txtMedTypeID->clear();
    // Gives the open visit a registration behind the window's back. The ninth check must therefore
    // look in the table at the moment of the press and not rely on what was loaded.
    db.exec("insert into Hemodialysis..tbHemoMaster (HemoNum, HospNum, IdNum, AdmDate) values ('88003', '00077001', '770001B', ?)",
            {QDateTime(QDate(2026, 12, 12), QTime(8, 0))});

    // Each entry repairs the cause of the refusal at the same position in the expected list below.
    // The two must be kept in step: a check added to the window needs a repair here and a text
    // there.
    const std::function<void()> fix[] = {
        [&] { w.txtLastName->setText("SANTOS"); },
        [&] { w.txtFirstName->setText("MARIA"); },
        [&] { w.optFemale->setChecked(true); },
        [&] { w.txtBirthDate->setDate(QDate(1980, 2, 3)); },
        [&] { w.txtZipCode->setText("1400"); },
        [&] { w.cboCivilStatus->setCurrentIndex(1); },
        [&] { w.txtNationalityID->setText("01"); },
        [&] { w.txtReligionID->setText("01"); },
        [&] { db.exec("delete from Hemodialysis..tbHemoMaster where HemoNum = '88003'"); },
        [&] { w.txtPHICID->setText("PH-1"); },
    };
    QStringList said;
    // Validates first and repairs afterwards, so turn n meets the window with the first n - 1
    // faults removed. A validation that went on past its first refusal would put more than ten
    // texts into the list.
    for (const auto& f : fix) {
        ui::MsgBoxScript boxes;
        EXPECT_FALSE(w.ValidateRegistration());
        said << prompts(boxes);
        f();
    }
    EXPECT_EQ(said, (QStringList{"Last name should not be empty.", "First name should not be empty.", "Gender is required.",
                                 "Please enter the patient's Birthdate", "Zip code is required.", "CivilStatus is required.",
                                 "Nationality is required.", "Religion is required.",
                                 "This patient is already registered as Hemodialysis patient.",
                                 "Medicare Details are required."}));
    // The time question is asked once nothing is left to refuse; in the ten turns above it did not
    // appear. Yes lets the validation succeed.
    ui::MsgBoxScript yes{ui::AnswerYes};
    EXPECT_TRUE(w.ValidateRegistration());
    EXPECT_EQ(prompts(yes), QStringList{kTimeQuestion});
}

TEST_F(RegistrationTest, RefusedSavesWriteNothing) {
    const int registrations = count("select count(*) from Hemodialysis..tbHemoMaster");
    {
        // The admission box emptied: no registration without a stay.
        frmRegistration w(existingPerson(kAutoHemoNumber));
        // An empty box is not the same as the marker it held before: the marker asks for a visit
        // number to be drawn, the empty box is refused after the time has been confirmed.
        w.txtIDnum->clear();
        EXPECT_EQ(save(w), (QStringList{kTimeQuestion, "Admission number is required.", kNotSaved}));
    }
    {
        // A person with the same names and age, and the user stops.
        frmRegistration w(newPerson(kAutoHemoNumber));
        // Names and age now match the fixture's stored person, while the birth date in the window
        // stays 1990-01-15 against the stored 1980-02-03. The question comes up all the same, so
        // the birth date plays no part in the match.
        w.txtLastName->setText("SANTOS");
        w.txtFirstName->setText("MARIA");
        w.txtAge->setText("45");
        // The answers are used in the order of the questions: Yes to the time, No to carrying on.
        // The remaining two boxes are messages without a choice and need no entry.
        EXPECT_EQ(save(w, {ui::AnswerYes, ui::AnswerNo}),
                  (QStringList{kTimeQuestion,
                               "There is a registered patient(s) with the same last name, first name and age. Would you "
                               "like to continue?",
                               "Registration Cancelled.", kNotSaved}));
    }
    {
        // Its look-alikes are read at the press, but asked about only once the
        // access validation is passed: closed, nothing is asked.
        frmRegistration w(newPerson(kAutoHemoNumber));
        w.txtLastName->setText("SANTOS");
        w.txtFirstName->setText("MARIA");
        w.txtAge->setText("45");
        ui::MsgBoxScript boxes({ui::AnswerYes});
        // Empty user and password stand for an access window closed without signing in. The answer
        // must still be queued, or the handler would wait for it.
        apptest::whenValidated(QString(), QString());
        w.vkCmdSave_Click();
        EXPECT_EQ(prompts(boxes), (QStringList{kTimeQuestion, kNotSaved}));
    }
    // Checked once after the three refusals, so a row written by one of them fails here. The
    // counter is compared as well, because a number could be drawn without a row being left.
    EXPECT_EQ(count("select count(*) from Hemodialysis..tbHemoMaster"), registrations);
    EXPECT_EQ(count("select opdID from Patient_Data..tbAdmLastNumber"), 269003);
}

// ---------------------------------------------------------------------------
// Loads and lookups

TEST_F(RegistrationTest, LoadsShowTheStoredValues) {
    frmRegistration w(edit());
    EXPECT_EQ(w.cboCivilStatus->currentText(), "Widow");
    EXPECT_EQ(w.cmbCV->currentText(), "WIDOW/ER");
    // One stored expiry fills two boxes, and both must show it; a change to the load that serves
    // one of them would leave the other stale.
    EXPECT_EQ(w.txtPWDIDExpiration->Text(), "06/30/2027");
    EXPECT_EQ(w.txtExpiration->Text(), "06/30/2027");
    EXPECT_EQ(w.txtHistory->toPlainText(), "HISTORY");
    EXPECT_EQ(w.txtTimeManual->text(), "02:05:09 PM");
    EXPECT_TRUE(w.chkClaimant->isChecked());
    EXPECT_TRUE(w.txtMedTypeID->isEnabled());

    // 'X' matches no entry of the list, so the box shows no choice. Saving that window must leave
    // the stored code as it is: writing what the box shows would wipe a value the user never
    // touched.
    db.exec("update Patient_Data..tbMaster set CivilStatus = 'X' where HospNum = 'HD077002'");
    frmRegistration unknown(edit());
    EXPECT_EQ(unknown.cboCivilStatus->currentIndex(), -1);
    EXPECT_EQ(save(unknown).last(), kSaved);
    EXPECT_EQ(db.scalar("select CivilStatus from Patient_Data..tbMaster where HospNum = 'HD077002'").toString(), "X");
}

TEST_F(RegistrationTest, MedicarePickerFollowsTheSearchBoxAndEmptiesOnNoMatch) {
    frmRegistration w(edit());
    w.txtMedTypeID->clear();
    w.cmdMedType->click();
    EXPECT_EQ(w.grdTable->Rows(), 8);   // heading and the seven types in use
    testsupport::typeText(w.txtSearch, "sp");
    EXPECT_EQ(w.grdTable->TextMatrix(1, 2), "SPOUSE");
    EXPECT_EQ(w.grdTable->Rows(), 2);
    testsupport::typeText(w.txtSearch, "z");
    // No match leaves row 1 in place but blank, so the test looks at the cell and not at the
    // number of rows.
    EXPECT_TRUE(w.grdTable->TextMatrix(1, 1).isEmpty());
    // Used as a pattern in SQL, a bare percent sign would match each type and fill row 1. The
    // blank row shows that it is matched as the character typed.
    testsupport::typeInto(w.txtSearch, "%");
    EXPECT_TRUE(w.grdTable->TextMatrix(1, 1).isEmpty());   // a percent sign is a letter
    testsupport::typeInto(w.txtSearch, "child");
    // Row 0 is the heading, so the first match is row 1. The double-click takes the current row,
    // which is why it is set before the signal is sent.
    w.grdTable->setRow(1);
    emit w.grdTable->DblClick();
    EXPECT_EQ(w.txtMedTypeID->text(), "C");
    EXPECT_EQ(w.txtMedType->text(), "CHILD");
    EXPECT_FALSE(w.frameMed->isVisible());
}

// ---------------------------------------------------------------------------
// After a save

// The road of a registration: a patient chosen in the list, "&Register", a
// double-click on an open visit in "Patient Searching", Save.
TEST_F(RegistrationTest, ASaveFromTheSearchClosesItGivesTheButtonsBackAndChoosesTheSavedPatient) {
    w->show();
    frmHemoPatients* list = w->patientList();
    // Finds a row by its visit number, which sits in the first sub-item; the hospital number is
    // the row's own text. An absent visit gives an empty ListItem, which tests as false and is
    // caught by the ASSERTs on it.
    const auto rowOf = [](ui::ListView* view, const QString& idNum) {
        for (int i = 0; i < view->itemCount(); ++i)
            if (view->item(i).SubItems(1) == idNum)
                return view->item(i);
        return ui::ListItem();
    };
    const auto click = [](ui::ListView* view, const ui::ListItem& row, bool twice = false) {
        ASSERT_TRUE(row);
        // Index() counts from 1 and the model from 0, so 1 is taken off before the model is asked.
        // Without it the click would land on the row below.
        const QPoint at = view->visualRect(view->listModel()->index(row.Index() - 1, 0)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        // A plain click goes first, as it does under a real mouse, so the row is already selected
        // when the double-click arrives.
        if (twice)
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    };
    // Chooses a different patient to begin with. The checks at the end can then tell that the
    // selection really moved to 770001B and was not there all along.
    click(list->ListView1, rowOf(list->ListView1, "240103B"));
    ASSERT_EQ(w->txtIDnum->text(), "240103B");

    testsupport::click(w->cmdRegister);
    frmSearchPatient* search = frmSearchPatient::existing();
    ASSERT_TRUE(search);
    EXPECT_FALSE(w->cmdPostCharge->isEnabled());
    search->optPatientType[1]->click();   // the open outpatient visits
    ASSERT_TRUE(rowOf(search->ListView1, "770001B")) << search->ListView1->itemCount();
    // Watches the opening separately from the save. An expected empty list proves that the visit
    // opened without a refusal, and any text shown is printed with the failure.
    ui::MsgBoxScript opening;
    click(search->ListView1, rowOf(search->ListView1, "770001B"), true);
    ASSERT_TRUE(prompts(opening).isEmpty()) << prompts(opening).join('|').toStdString();
    // A QPointer turns null when its object is deleted, so the test can ask later whether the
    // window is gone without touching freed memory.
    const QPointer<frmRegistration> registration = testsupport::findWindow<frmRegistration>("frmRegistration");
    ASSERT_EQ(registration->txtIDnum->text(), "770001B");

    ui::MsgBoxScript boxes;
    apptest::whenValidated("1001", "nurse1");
    testsupport::click(registration->vkCmdSave);
    EXPECT_EQ(prompts(boxes), (QStringList{kTimeQuestion, kSaved}));
    // A deletion asked for with deleteLater() waits for the event loop, and none has run since the
    // save. Sending these events by hand lets the null check below see the result.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_TRUE(registration.isNull()) << "the registration closes";
    EXPECT_EQ(frmSearchPatient::existing(), nullptr) << "the search closes with the saved registration";
    EXPECT_TRUE(w->cmdPostCharge->isEnabled());
    EXPECT_TRUE(w->cmdResultEntry->isEnabled());
    // The saved patient is the one chosen: the panel, the highlighted row and "Record No." name him.
    EXPECT_EQ(w->txtIDnum->text(), "770001B");
    // The hospital number in the panel is compared with the list's row for the same visit, so
    // panel and list must agree on the person, not just on the visit.
    EXPECT_EQ(w->txtHospNum->text(), rowOf(list->ListView1, "770001B").Text());
    ASSERT_TRUE(list->ListView1->SelectedItem());
    EXPECT_EQ(list->ListView1->SelectedItem().SubItems(1), "770001B");
    EXPECT_EQ(list->LblRecNo->text(), QString::number(list->ListView1->SelectedItem().Index()));
}

// A person picked in the master search brings the master file's birth date and
// age; the birth date typed in the search is a search criterion only.
TEST_F(RegistrationTest, APickedPersonsBirthDateAndAgeComeFromTheMasterFile) {
    frmMasterSearch search(w.get());
    search.show();
    testsupport::typeText(search.txtName[0], "SANTIAGO");
    // The year narrows the search and happens to agree with the stored birth date, so the full day
    // and month checked below can only come from the master file.
    testsupport::typeText(search.txtBirthYear, "1990");
    ui::MsgBoxScript boxes{ui::AnswerYes, ui::AnswerYes};
    testsupport::click(search.Option1[0]);   // "Male" runs the search
    // Row 0 is the heading and column 3 holds the hospital number. A person not found leaves row
    // equal to Rows(), and the ASSERT below stops before that row is selected.
    int row = 1;
    while (row < search.grdPatient->Rows() && search.grdPatient->TextMatrix(row, 3) != "00012354")
        ++row;
    ASSERT_LT(row, search.grdPatient->Rows());
    // Declared outside the callback because the registration window closes in it: the values have
    // to be copied out while the window is still there.
    QString birthDate, age, lastName;
    // Queued before Return is pressed. The registration opens as a modal window inside that key
    // press, so nothing after pressKey runs until the callback has closed it.
    testsupport::whenModal([&](QWidget* window) {
        auto* reg = testsupport::modalAs<frmRegistration>(window);
        birthDate = reg->txtBirthDate->Text();
        age = reg->txtAge->text();
        lastName = reg->txtLastName->text();
        reg->close();
    });
    search.grdPatient->setRow(row);
    testsupport::pressKey(search.grdPatient, Qt::Key_Return);
    EXPECT_EQ(lastName, "SANTIAGO") << prompts(boxes).join('|').toStdString();
    EXPECT_EQ(birthDate, "12/01/1990");
    // Someone born on 12/01/1990 turned 33 on 12/01/2023. The check is a lower limit, so a greater
    // age passes as well.
    EXPECT_GE(text::Val(age), 33);
}

// Tabbing reaches the older buttons below the window's edge.
TEST_F(RegistrationTest, TheOlderButtonsBelowTheEdgeAreReachedByTab) {
    frmRegistration reg(existingPerson(kAutoHemoNumber));
    reg.show();
    reg.activateWindow();
    // QApplication::focusWidget() is null until the window is active, and the loop below passes it
    // straight to keyClick.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&reg));
    // From "&Close", the Tab key visits the buttons below the edge.
    reg.vkcmdClose->setFocus();
    QStringList visited;
    // The limit of 200 presses ends the loop when cmdClear is not in the tab order. The names
    // visited are then printed by the ASSERT, which shows where the focus went instead.
    for (int presses = 0; presses < 200 && QApplication::focusWidget() != reg.cmdClear; ++presses) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    ASSERT_EQ(QApplication::focusWidget(), reg.cmdClear) << visited.join(' ').toStdString();
    for (QPushButton* b : {reg.cmdClear, reg.cmdSave, reg.cmdClose}) {
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_TRUE(b->isEnabled());
        // A top edge at or beyond the window's height puts the whole button outside what is shown,
        // so these three can be reached by keyboard and not by mouse.
        EXPECT_GE(b->y(), reg.height()) << "below the window's edge";
    }
    EXPECT_EQ(reg.cmdClear->text(), "Clear Entries");
    EXPECT_EQ(reg.cmdSave->text(), "&Save");
    EXPECT_EQ(reg.cmdClose->text(), "&Cancel");
    QTest::keyClick(reg.cmdClear, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), reg.cmdSave);
    QTest::keyClick(reg.cmdSave, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), reg.cmdClose);

    // "Clear Entries" pressed from the keyboard, as a user who tabbed to it does.
    reg.cmdClear->setFocus();
    QTest::keyClick(reg.cmdClear, Qt::Key_Space);
    EXPECT_TRUE(reg.txtLastName->text().isEmpty());
}

// ---------------------------------------------------------------------------
// Revoke

TEST_F(RegistrationTest, RevokeNeedsTheValidatedUsersRightAndStampsTheServerTime) {
    frmRegistration w(edit());
    // Answers the question alone; the box that reports the result offers no choice to script. The
    // access validation is queued next to it, as the handler asks for both before it returns.
    ui::MsgBoxScript boxes{ui::AnswerYes};
    apptest::whenValidated("1001", "nurse1");
    w.vkRevoke_Click();
    EXPECT_EQ(prompts(boxes), (QStringList{"Are you sure you want to Revoke this patient?", "Patient Successfully Revoke"}));
    // The row is read by its number because the visit also has 88001, already 'R' from the start.
    // The user name stored is the one that was validated.
    auto rs = db.query("select OpdStatus, RevokeUserName, RevokeDate from Hemodialysis..tbHemoMaster where HemoNum = '88002'");
    EXPECT_EQ(rs.text("OpdStatus"), "R");
    EXPECT_EQ(rs.text("RevokeUserName"), "1001");
    // The stamp comes from the server's clock, which the test cannot predict, so it is only
    // required to be later than the start of 2026.
    EXPECT_GT(rs.dateTime("RevokeDate"), QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
}

// ---------------------------------------------------------------------------
// Openings

TEST_F(RegistrationTest, AHandOverWhileTheModelessWindowIsOpenBringsThatOneForward) {
    // For an admission the call returns while the window stays open. The result false tells that
    // nothing has been saved yet, and the window is looked up by its object name.
    EXPECT_FALSE(patients::showRegistration(admission("00077001", "770001B"), nullptr));
    auto* open = testsupport::findWindow<frmRegistration>("frmRegistration");
    open->txtHistory->setPlainText("typed so far");
    // The second request is dropped: the window keeps its own visit 770001B and the text typed
    // into it, and no new window appears under the same name. Loading the new request into it
    // would throw away unsaved work.
    EXPECT_FALSE(patients::showRegistration(newPerson(kAutoHemoNumber), nullptr));   // no second, modal window
    EXPECT_EQ(testsupport::findWindow<frmRegistration>("frmRegistration"), open);
    EXPECT_EQ(open->txtIDnum->text(), "770001B");
    EXPECT_EQ(open->txtHistory->toPlainText(), "typed so far");
    open->vkcmdClose->click();
    EXPECT_FALSE(session::state().RegisterFromAdmission);   // nothing of this showing outlives it
    // Closed, though not yet deleted, it is open no longer: the next hand-over shows a window of its own.
    QString shown;
    // Has to be queued before the next showRegistration call, because a card opens a modal window
    // and the call blocks until that is closed.
    testsupport::whenModal([&shown](QWidget* w) {
        shown = testsupport::modalAs<frmRegistration>(w)->txtHospNum->text();
        w->close();
    });
    EXPECT_FALSE(patients::showRegistration(card(), nullptr));
    EXPECT_EQ(shown, "00077001");
}

// A card opening: "&Close" ends the card mode, "&Cancel" leaves it to the master
// search; both end the edit mode.
TEST_F(RegistrationTest, CloseEndsACardOpeningAndCancelLeavesIt) {
    const struct { const char* button; bool cardAfter; } kCases[] = {{"vkcmdClose", false}, {"cmdClose", true}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.button);
        // The card mode is checked from inside the callback, while the window is up, since the
        // button pressed at its end decides whether the flag survives. Capturing c by reference is
        // sound because the call below returns only after the callback has run.
        testsupport::whenModal([&c](QWidget* w) {
            EXPECT_EQ(testsupport::modalAs<frmRegistration>(w)->txtHospNum->text(), "00077001");
            EXPECT_TRUE(session::state().RegisterFromCard);
            QPushButton* b = testsupport::find<QPushButton>(w, c.button);
            b->setFocus();
            QTest::keyClick(b, Qt::Key_Space);
        });
        EXPECT_FALSE(patients::showRegistration(card(), nullptr));
        // cmdClose must leave the flag set for the search that follows, while vkcmdClose clears
        // it. RegisterFromCard and EditRegistration are therefore checked apart: the second is
        // false after either button.
        EXPECT_EQ(session::state().RegisterFromCard, c.cardAfter);
        EXPECT_FALSE(session::state().EditRegistration);
    }
}

TEST_F(RegistrationTest, ClearEntriesKeepsAnAdmissionAndTheZipCodeAndCivilStatus) {
    // On an admission the button changes nothing, as the person belongs to the visit. The other
    // window below has no stored visit yet and is emptied, hospital number included.
    frmRegistration onAdmission(admission("00077001", "770001B"));
    onAdmission.cmdClear->click();
    EXPECT_EQ(onAdmission.txtLastName->text(), "SANTOS");

    frmRegistration person(existingPerson(kAutoHemoNumber));
    person.cmdClear->click();
    EXPECT_TRUE(person.txtLastName->text().isEmpty());
    EXPECT_TRUE(person.txtHospNum->text().isEmpty());
    // An emptied date box still returns its mask, so it is compared with kEmpty and not with an
    // empty string.
    EXPECT_EQ(person.txtBirthDate->Text(), ui::MaskedDate::kEmpty);
    EXPECT_EQ(person.txtZipCode->text(), "1400");
    EXPECT_EQ(person.cboCivilStatus->currentText(), "Married");
    // The name must be open for typing after the clearing, since the window no longer stands for
    // an existing person.
    EXPECT_FALSE(person.txtLastName->isReadOnly());
}

// ---------------------------------------------------------------------------
// Revoke only what is stored, once

TEST_F(RegistrationTest, RevokeIsOfferedOnlyForAStoredRegistrationAndTellsOnlyOfARevokeThatHappened) {
    // The head nurse holds the revoke right, which would show the button.
    const struct { const char* why; RegistrationRequest request; bool offered; } kCases[] = {
        {"new person from the master search", newPerson(kAutoHemoNumber), false},
        {"existing person, one-blank marker", existingPerson(kAutoNumber), false},
        {"hospital card", card(), false},
        {"stored registration", edit(), true},
    };
    // The fixture already holds the revoked 88001, so the number is compared with this starting
    // value and not with zero.
    const int revoked = count("select count(*) from Hemodialysis..tbHemoMaster where OpdStatus = 'R'");
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        frmRegistration w(c.request);
        w.show();
        // isVisibleTo asks whether the button itself is hidden, whatever the state of the windows
        // around it.
        EXPECT_EQ(w.vkRevoke->isVisibleTo(&w), c.offered);
        if (!c.offered) {
            w.txtHistory->setPlainText("typed so far");
            ui::MsgBoxScript boxes;
            // Calls the handler past the hidden button. It has to refuse on its own: no question,
            // the window still open and the typed text untouched.
            w.vkRevoke_Click();
            EXPECT_TRUE(prompts(boxes).isEmpty());
            EXPECT_TRUE(w.isVisible());
            EXPECT_EQ(w.txtHistory->toPlainText(), "typed so far");
        }
        w.close();
    }
    EXPECT_EQ(count("select count(*) from Hemodialysis..tbHemoMaster where OpdStatus = 'R'"), revoked);

    // Two windows open on one registration: the second finds it revoked and keeps the first stamp.
    frmRegistration first(edit());
    // Loaded while 88002 is still active, so this window goes on offering the revoke after the
    // first one has carried it out. The handler therefore has to look at the stored row again.
    frmRegistration second(edit());
    {
        ui::MsgBoxScript boxes{ui::AnswerYes};
        apptest::whenValidated("1001", "nurse1");
        first.vkRevoke_Click();
        EXPECT_EQ(prompts(boxes), (QStringList{"Are you sure you want to Revoke this patient?", "Patient Successfully Revoke"}));
    }
    // Read between the two revokes. A second revoke that wrote its own time would make the
    // comparison at the end fail.
    const QDateTime stamped = db.scalar("select RevokeDate from Hemodialysis..tbHemoMaster where HemoNum = '88002'").toDateTime();
    // Shown before the press, because the check that it stays open would fail for a window that
    // was never visible.
    second.show();
    ui::MsgBoxScript boxes{ui::AnswerYes};
    apptest::whenValidated("1001", "nurse1");
    second.vkRevoke_Click();
    EXPECT_EQ(prompts(boxes), (QStringList{"Are you sure you want to Revoke this patient?", "No patient found."}));
    EXPECT_TRUE(second.isVisible());
    EXPECT_EQ(db.scalar("select RevokeDate from Hemodialysis..tbHemoMaster where HemoNum = '88002'").toDateTime(), stamped);
}

// ---------------------------------------------------------------------------
// Mistyped boxes

TEST_F(RegistrationTest, MistypedDatesTimesAndMobileNumbersAreRefusedBeforeAnythingIsDrawn) {
    const QString time = QStringLiteral("Admission Time must be a time written hh:mm:ss AM/PM, such as 02:05:09 PM.");
    const QString birth = QStringLiteral("Birth Date must be a date written mm/dd/yyyy, such as 02/28/1960.");
    const QString expiry = QStringLiteral("PWD Expiration Date must be a date written mm/dd/yyyy, such as 12/31/2027.");
    const QString mobile = QStringLiteral("Invalid mobile number. Format should look like this '09191234567'");
    // The order must match the boxes array in the loop, which is indexed by it: Birth is 1 and
    // picks txtBirthDate, Mobile is 3 and picks txtMobile.
    enum Box { Time, Birth, Expiry, Mobile };
    const struct { Box box; const char* typed; QString said; } kCases[] = {
        {Time, "25:61", time},
        {Time, "13:00 PM", time},
        {Time, "half past two", time},
        {Time, "   ", time},   // blanks are no time; only an empty box is the day itself
        {Birth, "02302024", birth},   // 02/30/2024
        {Birth, "1309", birth},       // 13/09/
        {Birth, "11", birth},         // 11/  /
        {Birth, "01012099", QStringLiteral("Birthdate must not be greater than the date today!")},
        {Expiry, "02302024", expiry},
        {Expiry, "1309", expiry},
        {Expiry, "11", expiry},
        {Mobile, "12345", mobile},
        {Mobile, "0919ABC4567", mobile},
    };
    // Joins the three row counts and the visit counter into one text, so a single comparison tells
    // whether a refusal left a row or used up a number.
    const QString tables = QStringLiteral(
        "select (select count(*) from Hemodialysis..tbHemoMaster) || '/' || (select count(*) from Patient_Data..tbMaster) "
        "|| '/' || (select count(*) from Patient_Data..tbOutPatient) || '/' || (select max(opdID) from "
        "Patient_Data..tbAdmLastNumber)");
    const QString before = db.scalar(tables).toString();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.typed);
        frmRegistration w(existingPerson(kAutoHemoNumber));
        QLineEdit* const boxes[] = {w.txtTimeManual, w.txtBirthDate, w.txtPWDIDExpiration, w.txtMobile};
        QLineEdit* box = boxes[c.box];
        testsupport::typeInto(box, QString::fromLatin1(c.typed));
        // Moves the focus off the box under test. Without this step the focus check below would
        // pass even if the refusal never set it.
        w.txtHistory->setFocus();   // the user has moved on; the refusal brings them back
        ui::MsgBoxScript shown;     // refused before the validation is asked for
        // No validation is queued here, so a handler that asked for access before checking the
        // boxes would not get through. The single prompt expected also shows that the time
        // question is not reached.
        w.vkCmdSave_Click();
        EXPECT_EQ(prompts(shown), QStringList{c.said});
        EXPECT_EQ(w.focusWidget(), box);
        EXPECT_FALSE(w.saved());
    }
    EXPECT_EQ(db.scalar(tables).toString(), before);

    // Well typed, each box saves what it shows (a new person: the master row is written).
    frmRegistration w(newPerson(kAutoHemoNumber));
    // Typed with its colons, the time is taken literally: 09:15:00 PM must be stored as 21:15.
    testsupport::typeInto(w.txtTimeManual, "09:15:00 PM");
    // 1960 is divisible by 4 and not a century year, so 29 February exists in it and the date is
    // accepted, whereas 02302024 above names a day that no year has.
    testsupport::typeInto(w.txtBirthDate, "02291960");
    testsupport::typeInto(w.txtPWDIDExpiration, "12312027");
    testsupport::typeInto(w.txtMobile, "09191234567");
    EXPECT_EQ(save(w).last(), kSaved);
    // Joined over the hospital number, because the values of one save are spread over two tables:
    // time and expiry go to the registration, birth date and mobile number to the person.
    auto rs = db.query("select r.AdmDate, r.PWDExpiry, m.BirthDate, m.Cellnum from Hemodialysis..tbHemoMaster r "
                       "join Patient_Data..tbMaster m on m.HospNum = r.HospNum where r.IdNum = ?",
                       {session::state().CurrentIdNum});
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.dateTime("AdmDate").time(), QTime(21, 15));
    EXPECT_EQ(rs.date("PWDExpiry"), QDate(2027, 12, 31));
    EXPECT_EQ(rs.date("BirthDate"), QDate(1960, 2, 29));
    EXPECT_EQ(rs.text("Cellnum"), "09191234567");
}

// A code that names several places opens the pick list once, whether the nurse
// presses Enter or leaves the box: the picker taking the focus is no leaving.
TEST_F(RegistrationTest, AnInexactZipCodeOpensItsPickListOnce) {
    for (const bool byEnter : {true, false}) {
        SCOPED_TRACE(byEnter ? "Enter" : "Tab");
        frmRegistration w(newPerson(kAutoHemoNumber));
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        w.txtZipCode->setFocus();
        w.txtZipCode->selectAll();
        // Two digits of a longer code, typed key by key over the selected one, so that leaving the
        // box or pressing Enter finds it inexact.
        QTest::keyClicks(w.txtZipCode, QStringLiteral("14"));
        int pickers = 0;
        testsupport::ModalAnswers road;
        // Counts each picker it meets and presses Select straight away, taking the entry that the
        // list offers first on opening.
        road.drive(QStringLiteral("frmCodeSearch"), [&pickers](QWidget* picker) {
            ++pickers;
            testsupport::click(testsupport::find<QPushButton>(picker, "cmdSelect"));
        });
        QTest::keyClick(w.txtZipCode, byEnter ? Qt::Key_Return : Qt::Key_Tab);
        // Waits for the first picker to be answered. The one-second wait that follows is meant to
        // run its full time without a modal window, which makes a second list caused by the lost
        // focus visible.
        ASSERT_TRUE(QTest::qWaitFor([&road] { return road.done(); }, 20000)) << road.answered().join(" | ").toStdString();
        // A second pick list would show now, once the first has closed.
        EXPECT_FALSE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 1000))
            << "a second pick list: " << testsupport::modalText(QApplication::activeModalWidget()).toStdString();
        // Closes a second picker after it has been reported, so that it does not stay modal over
        // the next round of the loop.
        if (QWidget* second = QApplication::activeModalWidget()) second->close();
        EXPECT_EQ(pickers, 1);
        EXPECT_FALSE(w.txtZipCodeName4->text().isEmpty()) << "no town was picked";
    }
}

// Blanks left in the admission-time box, saved as a nurse saves: the real
// message box names the time, the focus goes back to the box and nothing is
// stored at midnight; the time typed over them is the visit's time.
TEST_F(RegistrationTest, BlanksInTheAdmissionTimeAreRefusedWhenSaved) {
    frmRegistration w(newPerson(kAutoHemoNumber));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.txtTimeManual->setFocus();
    w.txtTimeManual->selectAll();
    QTest::keyClicks(w.txtTimeManual, "   ");
    // Confirms that the box really holds the three blanks. If it dropped them, the save below
    // would test an empty box, which follows a different rule.
    ASSERT_EQ(w.txtTimeManual->text(), "   ");
    const auto registrations = [this] { return db.scalar("select count(*) from Hemodialysis..tbHemoMaster").toInt(); };
    const int before = registrations();
    {
        // ModalAnswers works on the real message box through the event loop, where MsgBoxScript
        // would replace it. The focus afterwards is therefore the one a user would find.
        testsupport::ModalAnswers road;
        road.click(QStringLiteral("Admission Time must be a time written hh:mm:ss AM/PM, such as 02:05:09 PM."),
                   QStringLiteral("OK"));
        QTest::mouseClick(w.vkCmdSave, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&road] { return road.done(); }, 30000)) << road.answered().join(" | ").toStdString();
    }
    EXPECT_EQ(registrations(), before);
    EXPECT_EQ(w.focusWidget(), w.txtTimeManual);

    // The blanks are still in the box after the refusal; selecting them lets the typed time
    // replace them instead of being added to them.
    w.txtTimeManual->selectAll();
    QTest::keyClicks(w.txtTimeManual, "07:45:00 AM");
    EXPECT_EQ(savedByTheNurse(w).time(), QTime(7, 45));
    // One more than before, after a refusal and a save, means the refused press left no row
    // behind.
    EXPECT_EQ(registrations(), before + 1);
}

// An impossible admission date stays typed in its box and every save refuses it by
// name, writing nothing, until the nurse corrects it; the corrected date is stored.
TEST_F(RegistrationTest, AnImpossibleAdmissionDateStaysTypedAndEverySaveRefusesItUntilCorrected) {
    const QString refusal = QStringLiteral("Admission Date must be a date that exists: there is no 02/30/2026.");
    const auto registrations = [this] { return db.scalar("select count(*) from Hemodialysis..tbHemoMaster").toInt(); };
    // The last names differ because the first case leaves a stored person with the same first name
    // and age. With one last name the second save would raise the look-alike question, which
    // savedByTheNurse does not answer.
    const struct { const char* why; const char* lastName; bool selectAll; const char* corrected; QDate stored; } kCases[] = {
        {"after a click in its day", "DE LA PEÑA", false, "12102026", QDate(2026, 12, 10)},
        {"after Ctrl+A", "DEL ROSARIO", true, "12092026", QDate(2026, 12, 9)},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        RegistrationRequest person = newPerson(kAutoHemoNumber);
        person.lastName = QString::fromUtf8(c.lastName);
        frmRegistration w(person);
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        // The date box contains a line of its own, and the test reads that line's text. The box's
        // date could not show this case, as 02/30/2026 is not a date it can hold.
        QLineEdit* shown = testsupport::lineOfBox(w.dtAdmDate);
        const int before = registrations();
        {
            testsupport::ModalAnswers road;
            road.click(refusal, QStringLiteral("OK"))    // at the last digit
                .click(refusal, QStringLiteral("OK"))    // Save
                .click(refusal, QStringLiteral("OK"));   // Save again
            // Parts count from 0, so 1 is the day. The eight digits typed next still fill the
            // whole date from the month on, in this case as after Ctrl+A.
            testsupport::clickInPart(w.dtAdmDate, 1);
            if (c.selectAll) QTest::keyClick(w.dtAdmDate, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(w.dtAdmDate, QStringLiteral("02302026"));
            // The first refusal comes up from the typing alone. It has to be answered before Save
            // is clicked, or the click would meet a modal window and be lost.
            ASSERT_TRUE(QTest::qWaitFor([&road] { return road.answered().size() == 1; }, 10000));
            QTest::mouseClick(w.vkCmdSave, Qt::LeftButton);
            EXPECT_EQ(shown->displayText(), "02/30/2026");
            // A second press checks that the refusal did not quietly replace the impossible date
            // with a valid one that would now be saved.
            QTest::mouseClick(w.vkCmdSave, Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([&road] { return road.done(); }, 30000)) << road.answered().join(" | ").toStdString();
        }
        EXPECT_EQ(registrations(), before);
        EXPECT_EQ(shown->displayText(), "02/30/2026");
        EXPECT_EQ(w.focusWidget(), w.dtAdmDate);

        testsupport::clickInPart(w.dtAdmDate, 1);
        // Typing starts again from a click in the day, with the refused date still shown: 12102026
        // must replace it whole and be stored as 2026-12-10.
        QTest::keyClicks(w.dtAdmDate, QLatin1String(c.corrected));
        EXPECT_EQ(savedByTheNurse(w).date(), c.stored);
        EXPECT_EQ(registrations(), before + 1);
    }
}

// A mobile number is eleven digits or more, written as people write them: in
// groups parted by blanks or dashes, a plus before the country code. Enter in the
// box and the save read it by one rule; the save stores it as typed and refuses,
// naming the field and writing nothing, what is plainly no phone number.
TEST_F(RegistrationTest, AMobileNumberIsElevenDigitsWrittenAsPeopleWriteThem) {
    const QString mobile = QStringLiteral("Invalid mobile number. Format should look like this '09191234567'");
    const QString tables = QStringLiteral(
        "select (select count(*) from Hemodialysis..tbHemoMaster) || '/' || (select count(*) from Patient_Data..tbMaster) "
        "|| '/' || (select count(*) from Patient_Data..tbOutPatient) || '/' || (select max(opdID) from "
        "Patient_Data..tbAdmLastNumber)");
    // The accepted numbers have 11 digits, or 12 behind a plus: +63 917 555 0101 counts 2 + 3 + 3
    // + 4 = 12. One digit more behind the plus is refused, and so is a plus anywhere but in front.
    const struct { const char* typed; bool accepted; } kCases[] = {
        {"09191234567", true},
        {"0917 555 0101", true},
        {"0917-555-0101", true},
        {"+63 917 555 0101", true},
        {"+639191234567", true},
        {"0917 555 0101 ", true},    // a blank after the number
        {"0917 555 010", false},     // ten digits
        {"0917 ABC 555 0101", false},   // letters among eleven digits
        {"09175550101E3", false},    // an exponent
        {"1.0000000E10", false},
        {"-09175550101", false},     // a sign
        {"0917+555+0101", false},
        {"0917,555,0101", false},    // commas
        {"0917.555.0101", false},    // decimal points
        {"0917 555 0101 / 0918", false},
        {"09191234567890", false},   // fourteen digits
        {"+63 917 555 01012", false},   // thirteen after the plus
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.typed);
        frmRegistration w(newPerson(kAutoHemoNumber));
        testsupport::typeInto(w.txtMobile, QString::fromLatin1(c.typed));
        // The box itself lets these texts through, so the refusals below come from the rule
        // applied on Enter and on save and not from the typing.
        EXPECT_EQ(w.txtMobile->text(), QString::fromLatin1(c.typed)) << "the box takes what is typed";
        {
            ui::MsgBoxScript shown;
            testsupport::pressKey(w.txtMobile, Qt::Key_Return);
            EXPECT_EQ(prompts(shown), c.accepted ? QStringList{} : QStringList{mobile});
            // Enter and the save place the focus differently after a refusal: here it ends in
            // txtReligionID, while the save further down brings it back to txtMobile. An accepted
            // number moves on to txtTelNum.
            EXPECT_EQ(w.focusWidget(), c.accepted ? static_cast<QWidget*>(w.txtTelNum) : w.txtReligionID);
        }
        // Read anew for each case, because the accepted cases before it have added rows and used
        // up numbers.
        const QString before = db.scalar(tables).toString();
        if (c.accepted) {
            // Only the last box is compared. From the second accepted number on, an earlier save
            // has left a person with the same names and age, so the look-alike question can come
            // between.
            EXPECT_EQ(save(w).last(), kSaved);
            EXPECT_EQ(db.scalar("select Cellnum from Patient_Data..tbMaster where HospNum = ?",
                                {session::state().CurrentHospNum}).toString(),
                      QString::fromLatin1(c.typed));
            continue;
        }
        ui::MsgBoxScript shown;   // refused before the validation is asked for
        w.vkCmdSave_Click();
        EXPECT_EQ(prompts(shown), QStringList{mobile});
        EXPECT_EQ(w.focusWidget(), w.txtMobile);
        EXPECT_FALSE(w.saved());
        EXPECT_EQ(db.scalar(tables).toString(), before);
    }
}

// A stored number saves as it is stored, whatever it looks like, as long as the
// user leaves it alone; corrected, it is read by the rule above.
TEST_F(RegistrationTest, AStoredMobileNumberSavesAsStoredAndAfterACorrection) {
    // From the end of the box: `left` presses of the left arrow, `erased` of
    // Backspace, then `typed`.
    const struct { const char* why; const char* stored; int left; int erased; const char* typed; const char* saved; } kCases[] = {
        {"in groups, untouched", "0917 555 0101", 0, 0, "", "0917 555 0101"},
        {"in groups, its last digit corrected", "0917 555 0101", 0, 1, "2", "0917 555 0102"},
        {"in groups, a digit inside corrected", "0917 555 0101", 5, 1, "6", "0917 556 0101"},
        {"no number, untouched", "N/A", 0, 0, "", "N/A"},
        {"no number, replaced", "N/A", 0, 3, "0917-555-0101", "0917-555-0101"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        // Written straight to the table before the window is built, so a value such as "N/A",
        // which the box's own rule would refuse, arrives the way old data does.
        db.exec("update Patient_Data..tbMaster set Cellnum = ? where HospNum = 'HD077002'", {QString::fromLatin1(c.stored)});
        frmRegistration w(edit());
        // Checks that loading neither reformats nor empties the number; otherwise the saved value
        // below would prove nothing about an untouched box.
        ASSERT_EQ(w.txtMobile->text(), QString::fromLatin1(c.stored));
        w.txtMobile->setFocus();
        testsupport::pressKey(w.txtMobile, Qt::Key_End);
        // For "0917 555 0101" five steps left from the end pass 0101 and the blank and stop behind
        // 555. One Backspace takes the last 5, and the typed 6 gives "0917 556 0101".
        for (int i = 0; i < c.left; ++i) testsupport::pressKey(w.txtMobile, Qt::Key_Left);
        for (int i = 0; i < c.erased; ++i) testsupport::pressKey(w.txtMobile, Qt::Key_Backspace);
        testsupport::typeText(w.txtMobile, QString::fromLatin1(c.typed));
        EXPECT_EQ(save(w), (QStringList{kTimeQuestion, kSaved}));
        EXPECT_EQ(db.scalar("select Cellnum from Patient_Data..tbMaster where HospNum = 'HD077002'").toString(),
                  QString::fromLatin1(c.saved));
    }
}

// A box counts characters as its column does: an emoji is one character and is
// never cut in half, so what the box shows is what is stored.
TEST_F(RegistrationTest, ABoxTakesWholeCharactersUpToItsLength) {
    // One character outside the basic plane: four bytes in UTF-8 and two units in a QString. A
    // limit counted in QString units would allow fewer of them than the column does.
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    frmRegistration w(newPerson(kAutoHemoNumber));
    w.txtDoctorID->insert(QStringLiteral("D") + smile.repeated(6));   // seven characters into a box of six
    // D and five emoji are six characters but 1 + 5 * 2 = 11 QString units, so the sixth emoji is
    // dropped whole while the box shows more units than its limit.
    EXPECT_EQ(w.txtDoctorID->text(), QStringLiteral("D") + smile.repeated(5));
    testsupport::typeHalves(w.txtDoctorID, smile);   // one half at a time, as a keyboard may send it
    EXPECT_EQ(w.txtDoctorID->text(), QStringLiteral("D") + smile.repeated(5)) << "no half character is taken";
    w.txtOccupation->insert(QStringLiteral("PEÑA ") + smile.repeated(40));
    // toUcs4() counts whole characters: five for the word and its blank plus 25 emoji make 30.
    // size() on the QString would give 5 + 50 = 55.
    EXPECT_EQ(w.txtOccupation->text().toUcs4().size(), 30);
    EXPECT_EQ(save(w).last(), kSaved);
    const db::Recordset rs = db.query("select o.DoctorID1, m.Occupation from Patient_Data..tbOutPatient o join "
                                      "Patient_Data..tbMaster m on m.HospNum = o.HospNum where o.IdNum = ?",
                                      {session::state().CurrentIdNum});
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.text("DoctorID1"), QStringLiteral("D") + smile.repeated(5));
    EXPECT_EQ(rs.text("Occupation"), QStringLiteral("PEÑA ") + smile.repeated(25));
}

// A key a box does not take, or one past what its column holds, is refused with
// a tip at the box saying what it takes; the rest is typed and stored whole.
TEST_F(RegistrationTest, AKeyABoxDoesNotTakeIsRefusedWithATipSayingWhatItTakes) {
    frmRegistration w(newPerson(kAutoHemoNumber));
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    const QString fifty = QString(50, QLatin1Char('N'));
    // The digit 5 is refused and the blank before it stays, hence the trailing blank. In the
    // mobile row two numbers of 13 characters and two blanks make 28, so just 09 of the last group
    // fits into 30.
    const struct {
        QLineEdit* box;
        QString typed;
        QString shows;
        QString tip;
    } kCases[] = {
        {w.txtChiefComplain, QStringLiteral("ckd stage 5"), QStringLiteral("CKD STAGE "), namekeys::kTip},
        {w.txtLastName, QString(63, QLatin1Char('n')), fifty, QStringLiteral("This box holds at most 50 characters.")},
        {w.txtMobile, QStringLiteral("0919 123 4567 0919 123 4567 0919"), QStringLiteral("0919 123 4567 0919 123 4567 09"),
         QStringLiteral("This box holds at most 30 characters.")},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.box->objectName().toStdString());
        c.box->clear();
        QTest::mouseClick(c.box, Qt::LeftButton);
        // Taking the last refusal also clears it, and the tip is hidden, so what is read after the
        // typing cannot be left over from the box before.
        ui::takeLastRefusal();
        QToolTip::hideText();
        QTest::keyClicks(c.box, c.typed);
        EXPECT_EQ(c.box->text(), c.shows);
        EXPECT_EQ(ui::takeLastRefusal(), c.tip);
        EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text() : QString(), c.tip);
    }
    // The overlong text left by the loop is no valid number, and the save would refuse it, so a
    // proper one is typed before saving.
    testsupport::typeInto(w.txtMobile, QStringLiteral("09191234567"));
    EXPECT_EQ(save(w).last(), kSaved);
    const db::Recordset rs = db.query("select m.LastName, h.ChiefComplaints from Patient_Data..tbMaster m join "
                                      "Patient_Data..tbOutPatientHistory h on h.IdNum = ? where m.HospNum = ?",
                                      {session::state().CurrentIdNum, session::state().CurrentHospNum});
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.text("LastName"), fifty);
    EXPECT_EQ(rs.text("ChiefComplaints"), QStringLiteral("CKD STAGE "));
}

// The names and the chief complaints keep every letter typed, accented ones
// included, upper-cased; what is not a letter, comma, hyphen or blank is refused
// with the tip. What the boxes show is what is saved.
TEST_F(RegistrationTest, ANameBoxKeepsEveryLetterTypedAndSavesItAsShown) {
    frmRegistration w(newPerson(kAutoHemoNumber));
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    for (QLineEdit* box : {w.txtLastName, w.txtFirstName, w.txtMiddleName, w.txtChiefComplain}) {
        for (const namekeys::NameKey& k : namekeys::kNameKeys) {
            SCOPED_TRACE(box->objectName().toStdString() + ": " + k.why);
            box->clear();
            QTest::mouseClick(box, Qt::LeftButton);
            ui::takeLastRefusal();
            namekeys::typeKey(box, k);
            EXPECT_EQ(box->text(), QString::fromUtf8(k.shows));
            // An entry whose shows text is empty stands for a refused key: the box must stay empty
            // and the tip must appear. For a key that is taken no refusal may be recorded.
            EXPECT_EQ(ui::takeLastRefusal(), *k.shows ? QString() : namekeys::kTip);
        }
    }
    const struct { QLineEdit* box; QString typed; } kTyped[] = {
        {w.txtLastName, QStringLiteral("ángeles")},
        {w.txtFirstName, QStringLiteral("josé")},
        {w.txtMiddleName, QStringLiteral("müller")},
        {w.txtChiefComplain, QStringLiteral("ckd, niño de cebú")},
    };
    for (const auto& t : kTyped) {
        t.box->clear();
        // Sends the text through typeHalves as well, so the filter is tried with accented letters
        // arriving by the same path as a character sent in pieces.
        testsupport::typeHalves(t.box, t.typed);
    }
    EXPECT_EQ(w.txtLastName->text(), QStringLiteral("ÁNGELES"));
    EXPECT_EQ(w.txtChiefComplain->text(), QStringLiteral("CKD, NIÑO DE CEBÚ"));
    testsupport::typeInto(w.txtMobile, QStringLiteral("09191234567"));
    EXPECT_EQ(save(w).last(), kSaved);
    // The names are read from the person and the complaint from the visit's history row, so the
    // number of the visit and that of the person are both needed.
    const db::Recordset rs = db.query("select m.LastName, m.FirstName, m.MiddleName, h.ChiefComplaints "
                                      "from Patient_Data..tbMaster m join Patient_Data..tbOutPatientHistory h "
                                      "on h.IdNum = ? where m.HospNum = ?",
                                      {session::state().CurrentIdNum, session::state().CurrentHospNum});
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.text("LastName"), QStringLiteral("ÁNGELES"));
    EXPECT_EQ(rs.text("FirstName"), QStringLiteral("JOSÉ"));
    EXPECT_EQ(rs.text("MiddleName"), QStringLiteral("MÜLLER"));
    EXPECT_EQ(rs.text("ChiefComplaints"), QStringLiteral("CKD, NIÑO DE CEBÚ"));
}

// A name pasted, dropped or committed by an input method goes through the name
// filter as typed letters do, and is stored as the box shows it: composed and
// upper-cased, whichever form it came in, a digit among it refused with the tip.
TEST_F(RegistrationTest, ANamePutInByAnotherRoadThanTheKeysIsStoredAsTypedLettersAre) {
    frmRegistration w(newPerson(kAutoHemoNumber));
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    for (QLineEdit* box : {w.txtLastName, w.txtFirstName, w.txtMiddleName, w.txtChiefComplain})
        for (const namekeys::Road road : namekeys::kRoads)
            for (const namekeys::PutName& p : namekeys::kPutNames) {
                SCOPED_TRACE(box->objectName().toStdString() + ", " + namekeys::roadName(road) + ": " + p.why);
                box->clear();
                ui::takeLastRefusal();
                namekeys::putName(box, p.given, road);
                // The expected text differs by entry and not by road: whichever way the name comes
                // in, the box must end up showing the same.
                EXPECT_EQ(box->text(), p.shows);
                EXPECT_EQ(ui::takeLastRefusal(), p.refused ? namekeys::kTip : QString());
            }
    // Just the first name is refilled. txtLastName keeps what the loop put there last, the final
    // entry of kPutNames, and that is the value expected after the save; a new entry at the end of
    // that table changes it.
    w.txtFirstName->clear();
    namekeys::putName(w.txtFirstName, QStringLiteral("mar\u00eda"), namekeys::Road::Drop);
    testsupport::typeInto(w.txtMobile, QStringLiteral("09191234567"));
    EXPECT_EQ(save(w).last(), kSaved);
    const db::Recordset rs = db.query("select LastName, FirstName from Patient_Data..tbMaster where HospNum = ?",
                                      {session::state().CurrentHospNum});
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.text("LastName"), QStringLiteral("JOS\u00c9")) << "composed, as a keyboard types it";
    EXPECT_EQ(rs.text("FirstName"), QStringLiteral("MAR\u00cdA"));
}

// A saved registration's dates take a paste only as a date they would take typed:
// by every road, "abc" or a date that cannot be leaves the saved date shown and
// stored, in words, never an empty box. The chief complaints, a column of any
// length, take a 100,000-character paste as far as a box holds, saying so, and
// the save stores what the box shows.
TEST_F(RegistrationTest, APasteNeitherEmptiesASavedDateNorIsCutWithoutAWord) {
    frmRegistration w(edit());
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // Kept from before the pastes, as the birth date is compared again after the loop, when
    // several roads have tried to replace it.
    const QString pwdShown = w.txtPWDIDExpiration->Text(), birthShown = w.txtBirthDate->Text();
    ASSERT_EQ(pwdShown, "06/30/2027");
    const struct {
        QLineEdit* box;
        const char* text;
    } kRefused[] = {
        {w.txtPWDIDExpiration, "abc"},
        {w.txtPWDIDExpiration, "13/45/2024"},
        {w.txtBirthDate, "13/45/2024"},
        {w.txtBirthDate, "11/03/1955\n12/01/1960"},
    };
    for (const auto& c : kRefused) {
        const QString shown = c.box->displayText();
        // The roads are asked for per box, and each must give the same result, so a new way of
        // pasting is covered as soon as pasteRoads returns it.
        for (testsupport::Road road : testsupport::pasteRoads(c.box)) {
            SCOPED_TRACE(QStringLiteral("%1 \"%2\" %3").arg(c.box->objectName(), c.text, testsupport::roadName(road)).toStdString());
            // Clicks near the left edge at half height, which gives the box the focus before the
            // selection is made.
            QTest::mouseClick(c.box, Qt::LeftButton, {}, QPoint(2, c.box->height() / 2));
            c.box->selectAll();   // the whole date selected, to be replaced
            ui::takeLastRefusal();
            testsupport::give(c.box, road, QLatin1String(c.text));
            EXPECT_EQ(c.box->displayText(), shown);
            const QString refusal = ui::takeLastRefusal();
            // Only the ending is compared, because the text begins with the name of the field and
            // the rows use two different ones.
            EXPECT_TRUE(refusal.endsWith(QStringLiteral(" must be a date written mm/dd/yyyy, such as 12/31/2027.")));
            EXPECT_EQ(testsupport::toldBeside(), refusal) << "said beside the box";
        }
    }
    EXPECT_EQ(w.txtBirthDate->Text(), birthShown);

    QTest::mouseClick(w.txtChiefComplain, Qt::LeftButton);
    w.txtChiefComplain->selectAll();
    ui::takeLastRefusal();
    testsupport::give(w.txtChiefComplain, testsupport::Road::Menu, QString(100000, u'a'));
    // Of 100,000 letters the first 16383 stay, upper-cased like typed ones. The refusal must name
    // the same limit, so that the user learns the rest was not taken.
    EXPECT_EQ(w.txtChiefComplain->text(), QString(16383, u'A'));
    EXPECT_EQ(ui::takeLastRefusal(), QStringLiteral("This box holds at most 16383 characters."));

    EXPECT_EQ(save(w), (QStringList{kTimeQuestion, kSaved}));
    const db::Recordset reg = db.query("select PWDExpiry, ChiefComplaints from Hemodialysis..tbHemoMaster where HemoNum = '88002'");
    EXPECT_EQ(reg.date("PWDExpiry"), QDate(2027, 6, 30));
    EXPECT_EQ(reg.text("ChiefComplaints"), QString(16383, u'A'));
    // The complaint is stored with the registration and with the visit's history, and neither may
    // shorten it; the two columns are read separately for that reason.
    EXPECT_EQ(db.scalar("select ChiefComplaints from Patient_Data..tbOutPatientHistory where IdNum = '770002B'").toString(),
              QString(16383, u'A'));
}

// A birth date typed in part and refused keeps what was typed: End goes on from
// it, and the year typed there lands in its part.
TEST_F(RegistrationTest, ABirthDateTypedInPartIsKeptAndTheYearTypedAtEndLandsInItsPart) {
    frmRegistration w(newPerson(kAutoHemoNumber));
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.txtBirthDate->clear();
    testsupport::clickInPart(w.txtBirthDate, 0);
    // Four digits fill month and day and leave the year blank, so the box holds 03/15/ with four
    // blanks behind it.
    QTest::keyClicks(w.txtBirthDate, QStringLiteral("0315"));
    {
        ui::MsgBoxScript boxes;
        QTest::keyClick(w.txtBirthDate, Qt::Key_Tab);
        EXPECT_EQ(prompts(boxes), QStringList{QStringLiteral("Invalid date...")});
    }
    // The focus comes back through the event loop and not within the key press, so the test waits
    // for it instead of checking at once.
    EXPECT_TRUE(QTest::qWaitFor([&w] { return w.focusWidget() == w.txtBirthDate; }, 2000)) << "the focus is kept there";
    EXPECT_EQ(w.txtBirthDate->displayText(), QStringLiteral("03/15/    "));
    for (int part : {2, 0}) {   // a click back in the year's blanks, or in the month: End goes on from the day
        SCOPED_TRACE(part);
        // Restores the half-typed date for each turn, since the turn before has completed the
        // year.
        w.txtBirthDate->setText(QStringLiteral("03/15/"));
        testsupport::clickInPart(w.txtBirthDate, part);
        QTest::keyClick(w.txtBirthDate, Qt::Key_End);
        QTest::keyClicks(w.txtBirthDate, QStringLiteral("1958"));
        EXPECT_EQ(w.txtBirthDate->displayText(), QStringLiteral("03/15/1958"));
    }
    ui::MsgBoxScript boxes;
    QTest::keyClick(w.txtBirthDate, Qt::Key_Tab);
    EXPECT_TRUE(prompts(boxes).isEmpty());
    EXPECT_EQ(w.txtBirthDate->date(), QDate(1958, 3, 15));
    // Compared with a fresh calculation and not with a fixed number, as the age for 1958 grows
    // with the calendar.
    EXPECT_EQ(w.txtAge->text(), QString::number(session::ComputeAge(QStringLiteral("03/15/1958"))));
}

// Every address code and doctor of the demo unit shows whole in its name box:
// the demo's data fits the columns and boxes it is shown in.
TEST_F(RegistrationTest, EveryDemoAddressAndDoctorShowsWholeInItsBox) {
    frmRegistration w(newPerson(kAutoHemoNumber));
    w.show();
    // The second column of each query builds the text the name box should show, comma and title
    // included. A change in how the window composes a name has to be followed in these queries.
    const struct { QLineEdit* code; QLineEdit* name; const char* query; } kKinds[] = {
        {w.txtZipCode, w.txtZipCodeName4,
         "select ZipCode, Town || ', ' || Province from Build_File..tbCoAddress order by ZipCode"},
        {w.txtDoctorID, w.txtDoctorName,
         "select DoctorID, 'DR. ' || LastName || ', ' || FirstName || ' ' || MiddleName from Build_File..tbCoDoctor "
         "order by DoctorID"},
    };
    for (const auto& kind : kKinds) {
        const db::Recordset rs = db.query(QString::fromLatin1(kind.query));
        // An empty table would let the loop pass without testing anything, so at least one row is
        // demanded first.
        ASSERT_GT(rs.RecordCount(), 0);
        for (int row = 0; row < rs.RecordCount(); ++row) {
            const QString code = rs.value(row, 0).toString(), whole = rs.value(row, 1).toString();
            SCOPED_TRACE(code.toStdString());
            kind.code->clear();
            testsupport::typeInto(kind.code, code);
            testsupport::pressKey(kind.code, Qt::Key_Return);
            EXPECT_EQ(kind.name->text(), whole);
            // Together with the equality above this leaves room for the whole text: a name longer
            // than the box allows fails by its length even if it was shown.
            EXPECT_LE(whole.size(), kind.name->maxLength());
        }
    }
}

// ---------------------------------------------------------------------------
// The departments' allowances of a registered stay

TEST_F(RegistrationTest, ARegisteredStayMayOrderExaminationsAsEveryDemoStayMay) {
    // Every stay the demo registered has its row; billing's own cash basis stays.
    EXPECT_EQ(count("select count(*) from Hemodialysis..tbHemoMaster h where h.HospNum <> 'HD077002' and not exists "
                    "(select 1 from Patient_Data..tbPatient2 p where p.IdNum = h.IdNum)"),
              0);
    // The count above leaves out HD077002 because the fixture inserts that registration directly,
    // without a tbPatient2 row. This stay is one whose laboratory allowance is 0 in the demo data
    // and must remain so.
    EXPECT_EQ(count("select Okeylab from Patient_Data..tbPatient2 where IdNum = '245010'"), 0);

    const struct { const char* why; RegistrationRequest request; } kCases[] = {
        {"a new visit", existingPerson(kAutoHemoNumber)},
        {"an open visit", admission("00077001", "770001B")},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        frmRegistration w(c.request);
        EXPECT_EQ(save(w).last(), kSaved);
        const QString idNum = session::state().CurrentIdNum;
        // Six allowances of 1 add up to 6, and one left at 0 gives 5. A null in one column would
        // make the whole sum null, which reads as 0 and fails as well.
        EXPECT_EQ(count("select Okeylab + Okeyxray + Okeyultra + okeymri + Okeyph + Okeycs from Patient_Data..tbPatient2 "
                        "where IdNum = ?", {idNum}),
                  6);
        ui::MsgBoxScript boxes;
        // The gates are asked directly, since the stored flags matter only through their answer.
        // The script around them shows that an allowed stay passes without a message.
        for (const char* dept : {"LB", "XR", "US", "MR"})
            EXPECT_EQ(workspace::runDepartmentGate(idNum, QLatin1String(dept)), workspace::GateAnswer::Allowed) << dept;
        EXPECT_TRUE(prompts(boxes).isEmpty());
    }
}

// ---------------------------------------------------------------------------
// The hidden New button's path

TEST_F(RegistrationTest, TheNewButtonPathChoosesTheStayAndRefusesOneAlreadyRegistered) {
    // The server's time is the base for the stays below, so "today" means the same day to the test
    // data and to the window that compares against it.
    const QDateTime now = session::db().now();
    const auto person = [this](const char* hosp, const char* last) {
        db.exec("insert into Patient_Data..tbMaster (HospNum, LastName, FirstName, Sex, CivilStatus, BirthDate, Age, "
                "ZipCode, AccountNum) values (?, ?, 'ANA', 'F', '1', ?, '50', '1400', ?)",
                {hosp, last, QDate(1976, 4, 5), hosp});
    };
    // The status passed in separates the cases: 'H' for the visits treated as open, 'R' for the
    // revoked one.
    const auto visit = [this](const char* id, const char* hosp, const QDateTime& at, const char* status) {
        db.exec("insert into Patient_Data..tbOutPatient (IdNum, HospNum, AccountNum, AdmDate, OPDStatus) values (?, ?, ?, ?, ?)",
                {id, hosp, hosp, at, status});
    };
    // An open stay has a null discharge date; a discharged one gets the day after its admission.
    // For the stay admitted one day ago that makes the discharge fall exactly on now.
    const auto stay = [this](const char* id, const char* hosp, const QDateTime& at, bool discharged) {
        db.exec("insert into Patient_Data..tbPatient (IdNum, HospNum, AccountNum, AdmDate, DcrDate) values (?, ?, ?, ?, ?)",
                {id, hosp, hosp, at, discharged ? QVariant(at.addDays(1)) : QVariant()});
    };
    person("HD078001", "TODAY");
    visit("780001B", "HD078001", now, "H");
    stay("780001", "HD078001", now.addDays(-5), false);
    person("HD078002", "ADMITTED");
    visit("780002B", "HD078002", now.addDays(-2), "H");
    stay("780002", "HD078002", now.addDays(-3), false);
    person("HD078003", "GONE");
    // The revoked visit is one minute old and the discharged stay a day old, so picking by the
    // latest admission gives 780003B even though it is revoked.
    visit("780003B", "HD078003", now.addSecs(-60), "R");
    stay("780003", "HD078003", now.addDays(-1), true);
    person("HD078004", "NOBODY");

    const struct { const char* hosp; const char* idNum; const char* type; bool fromAdmission; } kCases[] = {
        {"HD078001", "780001B", "O", true},    // today's open visit before an open admission
        {"HD078002", "780002", "I", true},     // the open admission before an older day's visit
        {"HD078003", "780003B", "O", false},   // neither: the latest stay, revoked or not
        {"HD078004", "", "X", false},          // no stay: the type is left as it was
    };
    frmRegistration w(existingPerson(kAutoHemoNumber));
    session::State& s = session::state();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.hosp);
        // Each value is first set to something the call must change: a foreign type, a stale
        // number and the opposite flag. Without this a call that did nothing could pass with what
        // the case before left behind.
        s.CurrentPatientType = QStringLiteral("X");
        s.CurrentIdNum = QStringLiteral("stale");
        s.RegisterFromAdmission = !c.fromAdmission;
        w.FindCurrentAdmission(QLatin1String(c.hosp));
        EXPECT_EQ(s.CurrentIdNum, QLatin1String(c.idNum));
        EXPECT_EQ(s.CurrentPatientType, QLatin1String(c.type));
        EXPECT_EQ(s.RegisterFromAdmission, c.fromAdmission);
    }

    // The button: the master search picks the person, the window takes the chosen stay.
    const auto pick = [](const QString& hospNum) {
        // The hospital number is captured by value because the callback runs later, inside
        // cmdMaster_Click, when pick has long returned.
        testsupport::whenModal([hospNum](QWidget* search) {
            // Stands in for a choice made in the search: the number goes into the session, where
            // the window looks for it once the search has closed.
            session::state().CurrentHospNum = hospNum;
            search->close();
        });
    };
    {
        ui::MsgBoxScript boxes;
        pick(QStringLiteral("HD078001"));
        w.cmdMaster_Click();
        EXPECT_TRUE(prompts(boxes).isEmpty());
        EXPECT_EQ(w.txtHospNum->text(), "HD078001");
        EXPECT_EQ(w.txtIDnum->text(), "780001B");
        // The chosen stay has no registration yet, so the dialysis box shows the marker for a
        // number to be drawn and the revoke button stays hidden.
        EXPECT_EQ(w.txtHemoNum->text(), kAutoNumber);
        EXPECT_EQ(w.txtLastName->text(), "TODAY");
        EXPECT_FALSE(w.vkRevoke->isVisibleTo(&w));
    }
    {
        // Registered already: the window is left as it was.
        db.exec("insert into Hemodialysis..tbHemoMaster (HemoNum, HospNum, IdNum, AdmDate) values ('88010', 'HD078002', "
                "'780002', ?)", {now});
        // 780002 is the stay that FindCurrentAdmission chose for this person above, so the
        // registration just inserted is the one the button must run into.
        ui::MsgBoxScript boxes;
        pick(QStringLiteral("HD078002"));
        w.cmdMaster_Click();
        ASSERT_EQ(prompts(boxes), QStringList{"This patient is already registered as Hemodialysis patient."});
        EXPECT_EQ(boxes.shown()[0].title, "Notification");
        // Still the stay of the person picked before. The refusal therefore has to come before the
        // first box is filled, or two persons would be mixed in one window.
        EXPECT_EQ(w.txtIDnum->text(), "780001B");
        EXPECT_EQ(w.txtLastName->text(), "TODAY");
    }
    {
        // A search closed without a person changes nothing.
        ui::MsgBoxScript boxes;
        // An empty number stands for a search closed without a choice, and the window must not
        // read it as a person to load.
        pick(QString());
        w.cmdMaster_Click();
        EXPECT_TRUE(prompts(boxes).isEmpty());
        EXPECT_EQ(w.txtHospNum->text(), "HD078001");
    }

    // Emptied first, so the valid time checked below must have been put there by the call.
    w.txtTimeManual->clear();
    w.GetServerTime();
    EXPECT_TRUE(text::parseTime(w.txtTimeManual->text()).isValid());
    EXPECT_EQ(w.txtTime->text(), w.txtTimeManual->text());
    // The window has to be visible before it is unloaded, or the check after it would hold without
    // any effect.
    w.show();
    w.UnloadRegistration();
    EXPECT_FALSE(w.isVisible());
}

// ---------------------------------------------------------------------------
// A process killed mid-save

TEST(RegistrationProcesses, ASaveKilledMidwayLeavesNoneOfItsRowsNorNumbers) {
    // A plain TEST with its own database, as the saving happens in another process and no window
    // or signed-in session is needed in this one.
    testsupport::TestDb db;
    db.seedDemo();
    // Covers seven row counts and three number counters in one text. The counters matter as much
    // as the rows: a number drawn by the killed save and kept would leave a gap.
    const QString written = QStringLiteral(
        "select (select count(*) from Patient_Data..tbMaster) || '/' || (select count(*) from Patient_Data..tbMaster2) "
        "|| '/' || (select count(*) from Patient_Data..tbOutPatient) || '/' || (select count(*) from "
        "Patient_Data..tbOutPatientHistory) || '/' || (select count(*) from Hemodialysis..tbHemoMaster) || '/' || "
        "(select count(*) from Patient_Data..tbPatient2) || '/' || (select count(*) from Clinical_Area..tbUserLogs) || "
        "'/' || (select max(opdID) from Patient_Data..tbAdmLastNumber) || '/' || (select max(LastNumber) from "
        "Hemodialysis..tbHemoLastNumber) || '/' || (select max(LastNumber) from Patient_Data..tbLastHospNum)");
    const QString before = db.conn().scalar(written).toString();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Fills env as well as returning the arguments, so it must run before the environment is
    // handed to the process.
    const QStringList place = testsupport::placeArguments(db.settings(), env);   // the password into env
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(HEMO_REGISTRATION_SAVER, place);
    ASSERT_TRUE(p.waitForStarted(10000));
    ASSERT_TRUE(p.waitForFinished(60000));
    // Checked before the tables, because a saver that ended early for some other reason would
    // leave them unchanged too and prove nothing.
    EXPECT_EQ(p.exitCode(), 9) << p.readAllStandardError().toStdString();   // killed at the audit line
    EXPECT_EQ(db.conn().scalar(written).toString(), before);
    EXPECT_EQ(db.conn().scalar("select count(*) from Patient_Data..tbMaster where LastName = 'KILLED'").toInt(), 0);
}
