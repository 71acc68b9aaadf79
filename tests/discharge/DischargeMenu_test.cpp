// The discharge menu on the demo unit: its gates, its refusals in their order
// (each writing nothing), the discharge written in one transaction with the
// values the site sends, and a discharge killed midway.
#include "discharge/frmDischargeMenu.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>

#include "DischargeFixture.h"
#include "discharge/frmClearPatient.h"
#include "discharge/DischargePatient.h"
#include "support/ModalAnswers.h"
#include "support/NumberDrawers.h"
#include "HemoPaths.h"

using namespace testsupport;

namespace {

// Tests compare whole prompt lists with these two, so a changed word in either message fails them.
// kConfirm is the Yes/No warning before the validation; kDone follows a discharge that was stored.
const QString kConfirm = QStringLiteral("The Patient is about to be discharged. Do you want to proceed?");
const QString kDone = QStringLiteral("Patient Successfully Discharged !");

// Adds readers for the three tables that carry a discharge date. A null DcrDate means the stay is
// still open there, which is how the tests prove that a refused or failed discharge wrote nothing.
struct DischargeMenuTest : DischargeTest {
    // The stay as the list's panel hands it over.
    static discharge::DischargePatient stay(const char* hospNum, const char* idNum) {
        // The name is the same for every stay, so the window title reads "Name: A PATIENT"
        // whichever stay is loaded.
        return discharge::LoadDischargePatient(QLatin1String(hospNum), QLatin1String(idNum), QStringLiteral("A PATIENT"));
    }
    QVariant hemoDischarge(const char* idNum) {
        return db.scalar("select DcrDate from Hemodialysis..tbHemoMaster where IdNum = ?", {idNum});
    }
    // Ids ending in B are visits and have their row in tbOutPatient; the others, such as 245001,
    // are admissions in tbPatient. A test must ask the reader that fits the id, and the later
    // tests choose it by that last letter.
    QVariant visitDischarge(const char* idNum) {
        return db.scalar("select DcrDate from Patient_Data..tbOutPatient where IdNum = ?", {idNum});
    }
    QVariant admissionDischarge(const char* idNum) {
        return db.scalar("select DcrDate from Patient_Data..tbPatient where IdNum = ?", {idNum});
    }
    // findText gives -1 for a text that is not in the list, and setCurrentIndex(-1) leaves nothing
    // chosen. A misspelt entry therefore shows up as a missing choice, not as an error here.
    static void pick(QComboBox* box, const QString& text) { box->setCurrentIndex(box->findText(text)); }
};

} // namespace

TEST_F(DischargeMenuTest, OpensOnTheHandedPatientWithTheDatesItBounds) {
    // The visit's own row keeps the moment its registration was saved; the stay was
    // admitted at the time the nurse typed (07:45), as its papers print it.
    db.exec("update Patient_Data..tbOutPatient set AdmDate = ? where IdNum = ?",
            {QDateTime(QDate(2024, 5, 7), QTime(8, 5)), "240103B"});
    // The window reads the stay while it is built, so the changed AdmDate has to be stored before
    // this line.
    frmDischargeMenu w(stay("00012347", "240103B"));
    EXPECT_EQ(w.windowTitle(), "Name: A PATIENT");
    EXPECT_EQ(w.txtAdmDate->text(), "05/07/2024");
    EXPECT_EQ(w.txtADMTime->text(), "07:45:00 AM");
    // dtpDCR[0] holds the discharge date and dtpDCR[1] its time. The date runs from the admission
    // day, 7 May, to the demo unit's own today, 10 May, where it starts.
    auto* date = qobject_cast<QDateEdit*>(w.dtpDCR[0]);
    EXPECT_EQ(date->minimumDate(), QDate(2024, 5, 7));
    EXPECT_EQ(date->maximumDate(), QDate(2024, 5, 10));
    EXPECT_EQ(date->date(), QDate(2024, 5, 10));
    EXPECT_EQ(w.cmbResult->count(), 5) << "the active results only";
    // The two boxes are parallel lists: the position of "Died" in cmbResult is used to read its id
    // from cmbResultID. Filling or sorting one without the other would pair results with wrong
    // ids.
    EXPECT_EQ(w.cmbResultID->itemText(w.cmbResult->findText("Died")), "4");
    // isHidden is asked because the window is never shown here: isVisible is false for every child
    // of an unshown window and would prove nothing.
    EXPECT_TRUE(w.Frame7->isHidden());
    pick(w.cmbDisposition, "Expired");
    EXPECT_FALSE(w.Frame7->isHidden());
    pick(w.cmbDisposition, "Discharged");
    EXPECT_TRUE(w.Frame7->isHidden());
    // No manner of discharge is chosen beforehand, so a manner that is stored can only come from
    // the nurse's own click.
    for (QRadioButton* manner : w.OptMDischarge)
        EXPECT_FALSE(manner->isChecked());
    EXPECT_EQ(w.OptMDischarge[1]->text(), "Strecher");

    // Both ends count as allowed: the admission day (7 May) and today (10 May) pass, the day
    // before and the day after are refused.
    const struct { QDate day; bool ok; } kDays[] = {
        {{2024, 5, 7}, true}, {{2024, 5, 6}, false}, {{2024, 5, 10}, true}, {{2024, 5, 11}, false}};
    for (const auto& d : kDays)
        EXPECT_EQ(w.Check_Dcr(d.day), d.ok) << d.day.toString().toStdString();
}

TEST_F(DischargeMenuTest, EachRefusalComesInItsTurnAndWritesNothing) {
    // Each row fails at one step and must show that step's message alone. With result and
    // disposition both empty only "Result is Required." is expected, so the result is checked
    // first and the checks stop there. In the rows, answers feeds the message boxes, user (when
    // set) drives the validation, and closed says whether the window goes away.
    const struct {
        const char* why; const char* hosp; const char* idNum; const char* result; const char* disposition;
        std::initializer_list<int> answers; const char* user; QStringList expected; bool closed;
    } kCases[] = {
        {"a pending request first", "00012349", "245001", "", "", {}, nullptr,
         {"Patient Has Pending Request(s)! Can't Discharge this Patient..."}, false},
        {"no result", "00012347", "240103B", "", "Discharged", {}, nullptr, {"Result is Required."}, false},
        {"neither: the result only", "00012347", "240103B", "", "", {}, nullptr, {"Result is Required."}, false},
        {"a typed result", "00012347", "240103B", "Recovered fully", "Discharged", {}, nullptr, {"Result is Required."}, false},
        {"no disposition", "00012347", "240103B", "Improved", "", {}, nullptr, {"Disposition is Required."}, false},
        {"a typed disposition", "00012347", "240103B", "Improved", "Sent home", {}, nullptr, {"Disposition is Required."}, false},
        {"No to the warning closes", "00012347", "240103B", "Improved", "Discharged", {ui::AnswerNo}, nullptr, {kConfirm}, true},
        {"a refused validation", "00012347", "240103B", "Improved", "Discharged", {ui::AnswerYes}, "1001", {kConfirm}, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        frmDischargeMenu w(stay(c.hosp, c.idNum));
        w.show();
        // setEditText fills the box without choosing an entry. "Improved" still passes because it
        // matches one in the list, while "Recovered fully" is refused like an empty box, so it is
        // the match that counts and not the presence of text.
        w.cmbResult->setEditText(QLatin1String(c.result));
        w.cmbDisposition->setEditText(QLatin1String(c.disposition));
        // The script has to exist before the click, since it supplies the answers and records the
        // prompts while cmdOptions_Click runs.
        ui::MsgBoxScript boxes(c.answers);
        if (c.user)
            validateAs(QLatin1String(c.user), QStringLiteral("wrong"), true);
        w.cmdOptions_Click(0);
        QStringList shown = prompts(boxes);
        // This message belongs to the validation, not to the menu. It is taken out so that the
        // expected lists hold the menu's prompts only.
        shown.removeAll(QStringLiteral("Unauthorized User for this department"));
        EXPECT_EQ(shown, c.expected);
        // Answering No to the warning is the one row that closes the window; after the other
        // refusals it stays open for a correction.
        EXPECT_EQ(w.isVisible(), !c.closed);
        EXPECT_TRUE(hemoDischarge(c.idNum).isNull());
        EXPECT_TRUE(visitDischarge(c.idNum).isNull());
        // The pattern ends in a wildcard, so an audit line for another stay would be caught as
        // well.
        EXPECT_EQ(auditLines("Discharge Patient : %"), 0);
    }
}

TEST_F(DischargeMenuTest, DischargeWritesTheStayAndItsRegistrationTogether) {
    // Record what the window sends, then let the real procedure run.
    db::ProcedureRegistry& registry = session::db().procedures();
    // The procedure is copied out before add puts the recording one under the same name. Looking
    // it up from inside the wrapper would find the wrapper itself and call it without end.
    const db::Procedure real = *registry.find("Hemodialysis..spDischargeHemoPatients");
    QVariantList sent;
    // The wrapper passes the arguments on unchanged, so the tables are really written. It holds
    // sent and real by reference, so both must live as long as calls can reach it.
    registry.add("Hemodialysis..spDischargeHemoPatients", [&](db::Connection& c, const db::Args& a) {
        sent = a.values();
        return real(c, a);
    });
    // Admission 245001 has a pending request, which would stop the third case before its result is
    // even looked at.
    db.exec("delete from Station..tbNurseCommunicationFile where IDNum = '245001'");

    // values is the number of arguments expected. The usual call sends 11, with the discharge time
    // at index 3; the site PKWDT sends 12, with the dialysis number at index 3, so 240104B must
    // show "1004" there.
    const struct { const char* why; const char* site; const char* hosp; const char* idNum; int values; const char* hemoNum; } kCases[] = {
        {"a visit elsewhere", "DEMO", "00012347", "240103B", 11, nullptr},
        {"a visit at the site sending its dialysis number", "PKWDT", "00012348", "240104B", 12, "1004"},
        {"an admission", "DEMO", "00012349", "245001", 11, nullptr},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        // Set on each turn and before the window is built, so that no case runs under the site of
        // the one before it.
        session::state().ClientCode = QLatin1String(c.site);
        frmDischargeMenu w(stay(c.hosp, c.idNum));
        w.show();
        w.dtpDCR[0]->setDate(QDate(2024, 5, 9));
        w.dtpDCR[1]->setTime(QTime(14, 30));
        pick(w.cmbResult, "Died");
        pick(w.cmbDisposition, "Discharged");
        // The result is "Died" while the disposition is "Discharged", and DeathDate is still
        // expected below. Storing the time of death must therefore not depend on the disposition
        // "Expired".
        w.dtpDOD->setDate(QDate(2024, 5, 9));
        w.dtpTOD->setTime(QTime(13, 5));
        w.OptMDischarge[1]->setChecked(true);
        // Holds both kinds of quote, so a text that was escaped, cut or doubled on its way to the
        // table would differ when read back.
        w.txtRemarks->setText(QStringLiteral("FAMILY'S \"WISH\""));
        ui::MsgBoxScript boxes{ui::AnswerYes};
        validateAs("1001", "nurse1");
        w.cmdOptions_Click(0);
        EXPECT_EQ(prompts(boxes), (QStringList{kConfirm, kDone}));
        EXPECT_FALSE(w.isVisible());

        // An ASSERT, because the line that reads index 3 must not run on a shorter list.
        ASSERT_EQ(sent.size(), c.values);
        if (c.hemoNum) {
            EXPECT_EQ(sent.at(3).toString(), c.hemoNum) << "the stay's own registration";
        }
        const db::Recordset hemo = db.conn().query(
            "select DcrDate, DischargeUserID, ResultID, DispositionID, MannerOfDischarge, DischargeRemarks, DeathDate "
            "from Hemodialysis..tbHemoMaster where IdNum = ?", {c.idNum});
        const QDateTime discharged(QDate(2024, 5, 9), QTime(14, 30));
        EXPECT_EQ(hemo.dateTime("DcrDate"), discharged);
        EXPECT_EQ(hemo.text("DischargeUserID"), "1001");
        // The stored codes follow from the choices: "Died" is result 4, "Discharged" is
        // disposition 1, and the manner is the button's index plus one, so OptMDischarge[1] is
        // stored as 2.
        EXPECT_EQ(hemo.text("ResultID"), "4");
        EXPECT_EQ(hemo.text("DispositionID"), "1");
        EXPECT_EQ(hemo.text("MannerOfDischarge"), "2");
        EXPECT_EQ(hemo.text("DischargeRemarks"), "FAMILY'S \"WISH\"") << "stored as typed";
        EXPECT_EQ(hemo.dateTime("DeathDate"), QDateTime(QDate(2024, 5, 9), QTime(13, 5)));
        // The same moment must stand in the hospital's own row too, in the table that fits the
        // kind of stay.
        const bool visit = QString::fromLatin1(c.idNum).endsWith('B');
        EXPECT_EQ((visit ? visitDischarge(c.idNum) : admissionDischarge(c.idNum)).toDateTime(), discharged);
        EXPECT_EQ(auditLines(QStringLiteral("Discharge Patient : ") + c.idNum), 1);
    }
    // The save's receipts name the window, never the patient its title names. (The
    // test's own writes, with no window of the program in use, are steps of no window.)
    constexpr auto kNamed = "from Hemodialysis..tbSaveReceipt where WindowName <> '(a step)'";
    // Three windows saved, yet one distinct name is allowed. With the count at 1, max(WindowName)
    // on the next line can only return that name.
    EXPECT_EQ(db.conn().query(QStringLiteral("select distinct WindowName ") + kNamed).RecordCount(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("select max(WindowName) ") + kNamed).toString(), "Discharge Menu (Hemodialysis)");
}

// Two windows open on one stay: the later Save finds the stay discharged and
// leaves the first discharge, its remarks, result and time, as they were.
TEST_F(DischargeMenuTest, AWindowOpenOnADischargedStayCannotDischargeItAgain) {
    db.exec("delete from Station..tbNurseCommunicationFile where IDNum = '245001'");
    const struct { const char* why; const char* site; const char* hosp; const char* idNum; } kCases[] = {
        {"a visit", "DEMO", "00012347", "240103B"},
        {"a visit at the site sending its dialysis number", "PKWDT", "00012348", "240104B"},
        {"an admission", "DEMO", "00012349", "245001"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        session::state().ClientCode = QLatin1String(c.site);
        // Both windows are built before either saves, so the second one loaded the stay while it
        // was still open. Its refusal can only come from a check made at the time of saving.
        frmDischargeMenu first(stay(c.hosp, c.idNum));
        frmDischargeMenu second(stay(c.hosp, c.idNum));
        // The two saves differ in result, remarks and time, so if the second one overwrote any of
        // these, the comparisons below would show which.
        const struct { frmDischargeMenu* w; const char* result; const char* remarks; QTime at; } kSaves[] = {
            {&first, "Improved", "FIRST", QTime(14, 30)}, {&second, "Died", "SECOND", QTime(15, 45)}};
        QStringList said;
        for (const auto& save : kSaves) {
            save.w->show();
            save.w->dtpDCR[0]->setDate(QDate(2024, 5, 9));
            save.w->dtpDCR[1]->setTime(save.at);
            pick(save.w->cmbResult, QLatin1String(save.result));
            pick(save.w->cmbDisposition, "Discharged");
            save.w->txtRemarks->setText(QLatin1String(save.remarks));
            ui::MsgBoxScript boxes{ui::AnswerYes};
            validateAs("1001", "nurse1");
            save.w->cmdOptions_Click(0);
            said << prompts(boxes);
        }
        // The second window still asks its warning and only then reports the earlier discharge.
        EXPECT_EQ(said, (QStringList{kConfirm, kDone, kConfirm, "Patient is already Discharge."}));
        EXPECT_TRUE(second.isVisible()) << "the refused window stays as it was";
        const db::Recordset hemo = db.conn().query(
            "select DcrDate, ResultID, DischargeRemarks from Hemodialysis..tbHemoMaster where IdNum = ? and DcrDate is not null",
            {c.idNum});
        ASSERT_EQ(hemo.RecordCount(), 1);
        EXPECT_EQ(hemo.dateTime("DcrDate"), QDateTime(QDate(2024, 5, 9), QTime(14, 30)));
        // 2 is the id of "Improved", the first window's choice; the second window's "Died" would
        // have left 4.
        EXPECT_EQ(hemo.text("ResultID"), "2");
        EXPECT_EQ(hemo.text("DischargeRemarks"), "FIRST");
        const bool visit = QString::fromLatin1(c.idNum).endsWith('B');
        EXPECT_EQ((visit ? visitDischarge(c.idNum) : admissionDischarge(c.idNum)).toDateTime(),
                  QDateTime(QDate(2024, 5, 9), QTime(14, 30)));
        EXPECT_EQ(auditLines(QStringLiteral("Discharge Patient : ") + c.idNum), 1);
    }
    // Called straight, the procedure refuses a registration discharged already.
    EXPECT_THROW(db.conn().call("Hemodialysis..spDischargeHemoPatients",
                                {"00012347", "240103B", QDateTime(QDate(2024, 5, 7), QTime(7, 45)),
                                 QDateTime(QDate(2024, 5, 10), QTime(8, 0)), "1001", "1", "1", "", "AGAIN", "", QVariant()}),
                 db::Error);
    // 240103B was discharged by the first case of the loop. The refused call carried the remarks
    // "AGAIN", so "FIRST" shows that it changed nothing before it threw.
    EXPECT_EQ(db.scalar("select DischargeRemarks from Hemodialysis..tbHemoMaster where IdNum = '240103B'").toString(), "FIRST");
}

// Workstations discharging one stay at the same moment: one discharge, one audit line.
TEST_F(DischargeMenuTest, StationsDischargingTogetherDischargeOnce) {
    // Which station wins is left open, so the outcomes are counted and not compared in order. One
    // discharged and three refused account for all four tries; a station that failed in another
    // way would break the sum.
    const auto out = runDrawersTogether(HEMO_DISCHARGE_DRAWER, db, 4, 1, {QStringLiteral("discharge")});
    QStringList outcomes;
    for (const QStringList& lines : out) outcomes << lines;
    EXPECT_EQ(outcomes.count("discharged"), 1) << outcomes.join(" | ").toStdString();
    EXPECT_EQ(outcomes.count("refused"), 3) << outcomes.join(" | ").toStdString();
    EXPECT_EQ(auditLines("Discharge Patient : 240103B"), 1);
    EXPECT_EQ(db.scalar("select count(*) from Hemodialysis..tbHemoMaster where IdNum = '240103B' and DcrDate is not null")
                  .toInt(), 1);
}

TEST_F(DischargeMenuTest, DischargeKilledAtTheAuditLeavesEverythingAsItWas) {
    // Replaces the audit procedure with one that throws, so the discharge fails although the
    // validation succeeded. The null dates at the end show that the audit line and the discharge
    // stand or fall together.
    session::db().procedures().add("Clinical_Area..spSaveUserLogs",
                                   [](db::Connection&, const db::Args&) -> db::Recordset { throw db::Error("audit down"); });
    frmDischargeMenu w(stay("00012347", "240103B"));
    w.show();
    pick(w.cmbResult, "Improved");
    pick(w.cmbDisposition, "Discharged");
    w.txtRemarks->setText(QStringLiteral("KEEP ME"));
    ui::MsgBoxScript boxes{ui::AnswerYes};
    validateAs("1001", "nurse1");
    w.cmdOptions_Click(0);
    // The message is the menu's own wording followed by the text of the error thrown above. kDone
    // must not appear.
    EXPECT_EQ(prompts(boxes), (QStringList{kConfirm, "Error While Discharging Patient  audit down"}));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.txtRemarks->text(), "KEEP ME");
    EXPECT_TRUE(hemoDischarge("240103B").isNull());
    EXPECT_TRUE(visitDischarge("240103B").isNull());
}

// The demo unit holds one stay that Billing has billed: its notice is cleared in
// the unit, and it is the one visit the discharge menu lets through. Every other
// demo visit is refused until Billing bills it, cleared notice or not.
TEST_F(DischargeMenuTest, DemoUnitsBilledVisitWalksTheWholeRoad) {
    const QString notBilled = QStringLiteral("Unable to proceed, Patient not yet clear from Billing Department.");
    // Only the first entry spells out std::pair; the others take their type from it. 240103B is
    // refused here although other tests discharge it, because they build the window directly: the
    // billing check belongs to showDischargeMenu, not to the window.
    for (const auto& [hosp, idNum] : {std::pair{"00012345", "240101B"}, {"00012346", "240102B"}, {"00012347", "240103B"},
                                      {"00012348", "240104B"}}) {
        SCOPED_TRACE(idNum);
        ui::MsgBoxScript boxes;
        discharge::showDischargeMenu(nullptr, stay(hosp, idNum));
        EXPECT_EQ(prompts(boxes), QStringList{notBilled});
    }

    {
        // The block closes this window's life before the menu is opened for the same stay.
        frmClearPatient clear(QStringLiteral("240098B"));
        clear.show();
        EXPECT_EQ(clear.txtSname->text(), "CASTILLO");
        EXPECT_EQ(clear.txtClearDate->text(), "For clearing");
        clear.txtClearRemarks->setPlainText(QStringLiteral("BILLED; PAID AT THE CASHIER."));
        ui::MsgBoxScript boxes;
        validateAs("1001", "nurse1");
        clear.cmdSave_Click();
        EXPECT_EQ(prompts(boxes), QStringList{"Patient has been cleared for discharge."});
    }

    bool opened = false;
    // Arranged before showDischargeMenu, which does not return until the menu is closed. A failed
    // ASSERT inside the lambda leaves only the lambda, so the flag opened is checked again
    // outside.
    whenModal([&](QWidget* window) {
        auto* menu = qobject_cast<frmDischargeMenu*>(window);
        ASSERT_TRUE(menu);
        opened = true;
        pick(menu->cmbResult, "Improved");
        pick(menu->cmbDisposition, "Discharged");
        menu->OptMDischarge[3]->setChecked(true);
        validateAs("1001", "nurse1");
        menu->cmdOptions_Click(0);
    });
    // Created before the menu opens, so that the click made inside the handler finds its Yes.
    ui::MsgBoxScript boxes{ui::AnswerYes};
    discharge::showDischargeMenu(nullptr, stay("00012344", "240098B"));
    EXPECT_TRUE(opened);
    EXPECT_EQ(prompts(boxes), (QStringList{kConfirm, kDone}));
    EXPECT_FALSE(visitDischarge("240098B").isNull());
    EXPECT_FALSE(hemoDischarge("240098B").isNull());
}

TEST_F(DischargeMenuTest, EveryOpenerPassesTheUnitsGates) {
    // These two updates hold for every row: 240103B is now billed and 245001 already discharged.
    // At DEMO the admission still gets the in-patient message, so that gate comes before the check
    // for an earlier discharge.
    db.exec("update Patient_Data..tbOutPatient set BillingDate = ? where IdNum = '240103B'",
            {QDateTime(QDate(2024, 5, 8), QTime(9, 0))});
    db.exec("update Patient_Data..tbPatient set DcrDate = ? where IdNum = '245001'", {QDateTime(QDate(2024, 5, 9), QTime(9, 0))});
    // The brackets keep a window's name apart from prompt texts, as both are gathered in one
    // outcome string.
    const QString opened = QStringLiteral("(frmDischargeMenu)");
    // 240101B is not billed: DEMO refuses it, but PKWDT with its setting on opens the menu for it.
    // In the last row both numbers exist in the demo data but belong to different stays, so
    // hospital number and id must match together.
    const struct { const char* why; const char* site; bool both; const char* hosp; const char* idNum; QString outcome; } kCases[] = {
        {"an outpatient cleared by billing", "DEMO", false, "00012347", "240103B", opened},
        {"an outpatient not cleared", "DEMO", false, "00012345", "240101B",
         "Unable to proceed, Patient not yet clear from Billing Department."},
        {"an inpatient", "DEMO", false, "00012349", "245001",
         "Unable to discharge in-patient, Admitting Department are allowed to Discharge this Patient.."},
        {"the site without its setting", "PKWDT", false, "00012349", "245001",
         "Unable to discharge in-patient, Admitting Department are allowed to Discharge this Patient.."},
        {"the site discharging both, discharged", "PKWDT", true, "00012349", "245001", "Patient is already Discharge."},
        {"the site discharging both, not discharged", "PKWDT", true, "00012345", "240101B", opened},
        {"no such stay", "DEMO", false, "00012345", "245001", "No patient found."},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        db.exec("update Hemodialysis..tbHemo_settings set AllowInOutDischarge = ?", {c.both ? 1 : 0});
        session::state().ClientCode = QLatin1String(c.site);
        QString outcome;
        // Armed only where a menu is expected. The handler notes the window's name and closes it,
        // which lets showDischargeMenu return.
        if (c.outcome == opened)
            whenModal([&](QWidget* w) {
                outcome = QStringLiteral("(") + w->objectName() + QStringLiteral(")");
                w->close();
            });
        ui::MsgBoxScript boxes;
        discharge::showDischargeMenu(nullptr, stay(c.hosp, c.idNum));
        // Prompts are added to the outcome, so a menu that opened but also showed a message would
        // not pass as opened.
        for (const QString& p : prompts(boxes))
            outcome += p;
        EXPECT_EQ(outcome, c.outcome);
    }
}

// The discharge is written under the user who validated it and needs her
// nurse-activity right: a clerk's code is refused after the validation, the
// window stays with what was chosen, and nothing is written. Driven as the nurse
// does, each real window answered through the event loop.
TEST_F(DischargeMenuTest, OnlyANurseWhoValidatesDischargesTheStay) {
    // The clerk has to come first: both rows use the same stay, and the nurse can only discharge
    // it if the clerk's try wrote nothing.
    const struct { const char* who; const char* code; const char* answer; bool discharged; } kUsers[] = {
        {"1003", "clerk3", "You don't have enough rights to perform this operation.", false},
        {"1001", "nurse1", "Patient Successfully Discharged !", true},
    };
    for (const auto& u : kUsers) {
        SCOPED_TRACE(u.who);
        frmDischargeMenu w(stay("00012347", "240103B"));
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        pick(w.cmbResult, "Improved");
        pick(w.cmbDisposition, "Discharged");
        // The answers are queued in the order the windows appear: warning, validation, closing
        // message. They must be in place before the click that starts the chain.
        ModalAnswers road;
        road.click(kConfirm, QStringLiteral("Yes"))
            .validate(QLatin1String(u.who), QLatin1String(u.code))
            .click(QLatin1String(u.answer), QStringLiteral("OK"));
        click(w.cmdOptions[0]);
        // Waits up to 30 seconds for all three answers to be used; on failure the list shows how
        // far the chain got.
        ASSERT_TRUE(QTest::qWaitFor([&road] { return road.done(); }, 30000))
            << road.answered().join(QLatin1String(" | ")).toStdString();
        EXPECT_EQ(w.isVisible(), !u.discharged);
        EXPECT_EQ(hemoDischarge("240103B").isNull(), !u.discharged);
        EXPECT_EQ(visitDischarge("240103B").isNull(), !u.discharged);
        EXPECT_EQ(auditLines("Discharge Patient : 240103B"), u.discharged ? 1 : 0);
        if (!u.discharged) {
            EXPECT_EQ(w.cmbResult->currentText(), "Improved") << "the refused window keeps what was chosen";
        }
    }
}

// The discharge time typed from a click in any of its parts is the one stored, "11
// 00 00 A" in the morning; a time still to come today is refused by name before the
// warning, and nothing is written.
TEST_F(DischargeMenuTest, TheDischargeTimeTypedIsStoredAndOneStillToComeIsRefused) {
    frmDischargeMenu w(stay("00012347", "240103B"));
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    pick(w.cmbResult, "Improved");
    pick(w.cmbDisposition, "Discharged");
    // Today is read from the window, because the demo unit's clock stands at its own date and not
    // at the machine's.
    const QDate today = w.dtpDCR[0]->date();
    {
        ui::MsgBoxScript boxes;
        // The click lands in a different part of the time box here than in the second half (1,
        // then 2), and the whole time must be taken in both cases.
        clickInPart(w.dtpDCR[1], 1);
        QTest::keyClicks(w.dtpDCR[1], QStringLiteral("11 59 59 P"));
        click(w.cmdOptions[0]);
        const QStringList shown = prompts(boxes);
        ASSERT_EQ(shown.size(), 1);
        // Only the start is compared, since the message goes on with the current time. A single
        // prompt also means that the warning was never asked.
        EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Discharge Time must not be later than the time now, "))) << shown[0].toStdString();
        EXPECT_TRUE(hemoDischarge("240103B").isNull());
        EXPECT_TRUE(w.isVisible());
    }
    clickInPart(w.dtpDCR[0], 1);
    // Yesterday is typed as eight digits, for example 05092024 for 9 May. With the clock at 09:00,
    // 11:00 AM today would still be to come and be refused like the time before it.
    QTest::keyClicks(w.dtpDCR[0], QLocale::c().toString(today.addDays(-1), QStringLiteral("MMddyyyy")));
    clickInPart(w.dtpDCR[1], 2);
    QTest::keyClicks(w.dtpDCR[1], QStringLiteral("11 00 00 A"));
    ui::MsgBoxScript boxes{ui::AnswerYes};
    validateAs("1001", "nurse1");
    click(w.cmdOptions[0]);
    EXPECT_EQ(prompts(boxes), (QStringList{kConfirm, kDone}));
    EXPECT_EQ(hemoDischarge("240103B").toDateTime(), QDateTime(today.addDays(-1), QTime(11, 0)));
}
