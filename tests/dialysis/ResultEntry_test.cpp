// The treatment sheet's store and the result-entry lists: the 130 values and
// where each lands, the log-book mark of a save, a save that dies or fails,
// several workstations numbering sheets and machines, and the lists the picker binds.
#include "dialysis/MachineFile.h"
#include "dialysis/clsSaveTreatmentRecord.h"
#include "dialysis/TreatmentSheetSave.h"
#include "dialysis/frmTreatmentSheet.h"
#include "hospitaldb/TreatmentSheetColumns.h"
#include "platform/db/Connection.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MsgBox.h"
#include "session/Session.h"
#include "session/StoredTry.h"
#include "session/Tirranel_clshemomain.h"
#include "support/NumberDrawers.h"
#include "DemoUnitFixture.h"
#include "support/SessionDb.h"
#include "support/SignIn.h"
#include "support/WidgetDriver.h"

#include <QComboBox>
#include <QSet>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTextEdit>

#include <gtest/gtest.h>
#include "HemoPaths.h"

namespace {

using testsupport::find;

// Adds the reads that several tests share to the signed-in demo unit: a log-book column of one
// session, the number of stored sheets, and a list of 130 values with little more than its keys
// filled in.
struct ResultEntryTest : dialysistest::DemoUnitTest {
    // The column name is put into the SQL text because a column cannot be a bound parameter; the
    // session's request number is bound. Pass only column names written in the test.
    QVariant logbook(const char* column, const QString& ref) {
        return db->scalar(QStringLiteral("select %1 from Hemodialysis..tbhemodialysisLogbook where RefNum = ?")
                              .arg(QLatin1String(column)),
                          {ref});
    }
    int sheets() { return db->scalar("select count(*) from Hemodialysis..tbHemoTreatmentSheet").toInt(); }
    // Indexes are one below the value's position: v[1] is value 2, the hospital number, v[9] is
    // value 10, the employee, and v[128] and v[129] are the log-book keys 129 and 130. Value 1
    // stays empty, which makes the save store a new sheet. The hospital number is fixed, so a
    // caller that passes another patient's visit must set v[1] as well, or the save refuses the
    // sheet.
    static QStringList blankSheet(const QString& idNum, const QString& ref, const QString& item) {
        QStringList v;
        for (int i = 0; i < 130; ++i) v << QString();
        v[1] = QStringLiteral("00012346");
        v[2] = idNum;
        v[9] = QStringLiteral("1001");
        v[128] = ref;
        v[129] = item;
        return v;
    }
};

// The controls of values 1-66 and 123-130, as the save lists them; "" is the
// signed-in user (10). Values 67-122 are the grid: 67 + 8 x (row - 1) + column.
const char* const kHead[] = {
    "txtTransNum", "txtHospNum", "txtIDnum", "optPTYPE", "txtAge", "txtSex", "txtCV", "txtRoomid", "txtAdmDate", "",
    "txtAntiHCV", "txtHbSAg", "txtAntiHBS", "txtPrimed", "txtInitiated", "txtProcessed", "txtTerminated",
    "txtWT_Pre", "txtDryWt_Pre", "txtBP_Standing_Pre", "txtBP_Sitting_Pre", "txtPR_Standing_Pre",
    "txtPR_Sitting_Pre", "txtSPO2_Pre", "txtComplaints", "txtPallor", "txtCyanosis", "cmbCardiac_Pre",
    "cmbRespiratory_Pre", "cmbMental_Pre", "txtGCS_Pre", "cmbGI_Pre", "cmbFluid_Pre", "cmbAccess_Pre",
    "cmbAccess2_Pre", "txtWT_Post", "txtBP_Standing_Post", "txtBP_Sitting_Post", "txtPR_Standing_Post",
    "txtPR_Sitting_Post", "txtSPO2_Post", "cmbCardiac_Post", "cmbRespiratory_Post", "cmbMental_Post",
    "txtGCS_Post", "cmbFluid_Post", "cmbAccess_Post", "txtUFG", "txtDialysisNo", "txtDuration", "txtMachineNo",
    "txtTimeOn", "cmbTimeOn", "txtTimeOff", "cmbTimeOff", "optMachineTest", "txtConductivity", "txtTemp",
    "optResTest", "txtBath", "txtIncorporation", "txtDialyzer", "txtReUse", "cmbHeparin", "txtNurseNotes",
    "txtRemarks"};
// The order carries the meaning: entry i stands for value 123 + i, so txtRefnum at index 6 is
// value 129. A name put in between would shift the position of those after it.
const char* const kTail[] = {"txtHGB", "txtHCT", "cmbPaymentMode", "txtTreatmentNum",
                             "txtOthers", "cmbTreatmentMode", "txtRefnum", "txtItemID"};

// What the sheet's store column of each value is called, by position.
const struct { int position; const char* column; } kColumns[] = {
    {1, "RequestNum"}, {4, "PatientType"}, {10, "UserId"}, {14, "primedBy"}, {28, "cardiac_pre"},
    {35, "Access2_Pre"}, {53, "timeonmeridiam"}, {56, "machinetest"}, {59, "ResidualTest"}, {63, "NumOfReUse"},
    {65, "NurseNote"}, {66, "DoctorOrder"}, {67, "Time1"}, {74, "UFV1"}, {85, "PR3"}, {122, "UFV7"},
    {125, "PaymentMode"}, {126, "treatmentCount"}, {128, "treatmentmode"}, {129, "RefNum"}, {130, "ItemID"},
};

// Every value goes from its control to its position and into its column, and
// comes back into the same control when the sheet is opened again.
TEST_F(ResultEntryTest, EveryValueOfTheSheetHasItsPositionItsColumnAndReopensAsSaved) {
    // The sheet is opened for a waiting session, filled control by control, read as 130 values,
    // saved, fetched by its number and shown in a second window. A value that is lost or swapped
    // at one of these steps shows up as a difference in the comparison that follows it.
    frmTreatmentSheet sheet;
    sheet.openNew(db->call("Hemodialysis..spGetHemoAdmDetails", {"240102B"}), "KS1005", "HD001");
    std::map<int, QString> typed;   // position -> value put into its control
    const auto put = [&](int position, const QString& name) {
        // The position is part of the text, so two values that change places cannot pass for each
        // other. The apostrophe checks that a quote in typed text comes through the save
        // unchanged.
        const QString v = QStringLiteral("v%1 it's").arg(position);
        QWidget* w = find<QWidget>(&sheet, name);
        if (auto* box = qobject_cast<QLineEdit*>(w)) {
            if (box->isReadOnly()) return;   // the opener's header and keys
            // A box with an input mask would not keep the free text, so it gets a time made from
            // its position: position 52 gives 52 % 24 = 4 and 52 % 60 = 52, that is 04:52.
            box->setText(box->inputMask().isEmpty() ? v : QStringLiteral("%1:%2").arg(position % 24, 2, 10, QChar('0')).arg(position % 60, 2, 10, QChar('0')));
            // Read back from the box instead of taken from v, because the mask or a length limit
            // may change what setText was given.
            typed[position] = box->text();
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            combo->setEditText(v);
            typed[position] = v;
        } else if (auto* notes = qobject_cast<QTextEdit*>(w)) {
            // A second line and backquotes go in as well, since the notes may hold several lines
            // and must come back with their line break.
            notes->setPlainText(v + QStringLiteral("\n`second line`"));
            typed[position] = notes->toPlainText();
        }
    };
    for (int i = 0; i < 66; ++i)
        if (QString::fromLatin1(kHead[i]).startsWith(QLatin1String("opt"))) {
            // Button 1 of each option group is chosen. What the sheet sends for it is a word or a
            // letter, not an index, so the expected texts are written out below as values 4, 56
            // and 59.
            find<QRadioButton>(&sheet, QStringLiteral("%1(1)").arg(QLatin1String(kHead[i])))->setChecked(true);
        } else if (*kHead[i]) {
            put(i + 1, QLatin1String(kHead[i]));
        }
    auto* grid = find<ui::FlexGrid>(&sheet, "flxDialysis");
    for (int r = 1; r <= 7; ++r)
        for (int c = 0; c < 8; ++c) {
            // Row 3, column 2 gives 67 + 16 + 2 = 85, listed above as PR3; the last cell, row 7,
            // column 7, gives 67 + 48 + 7 = 122, listed as UFV7. The tail then goes on at 123.
            const int position = 67 + 8 * (r - 1) + c;
            grid->setTextMatrix(r, c, QStringLiteral("c%1").arg(position));
            typed[position] = QStringLiteral("c%1").arg(position);
        }
    for (int i = 0; i < 8; ++i) put(123 + i, QLatin1String(kTail[i]));
    // These values were not typed as text: the option groups send their own words, value 10 is the
    // signed-in user, and the keys come from openNew. Value 1 is empty because the sheet has no
    // number until it is saved.
    typed[4] = "O";
    typed[56] = "Failed";
    typed[59] = "Negative";
    typed[10] = "1001";
    typed[1] = "";
    typed[2] = "00012346";
    typed[3] = "240102B";
    typed[129] = "KS1005";
    typed[130] = "HD001";

    const QStringList values = sheet.sheetValues();
    ASSERT_EQ(values.size(), 130);
    for (const auto& [position, v] : typed) {
        SCOPED_TRACE(position);
        EXPECT_EQ(values[position - 1], v);
    }

    const QString number = treatment::saveTreatmentSheet(values);
    const db::Recordset stored = db->call("Hemodialysis..spretrieveresults", {number});
    ASSERT_EQ(stored.RecordCount(), 1);
    const QStringList& columns = hospitaldb::treatmentSheetColumns();
    // The next loop takes its column names from this same list, so an order that was wrong in both
    // the list and the save would go unnoticed there. These pairs are written out by hand to catch
    // that.
    for (const auto& c : kColumns) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(columns[c.position - 1], QLatin1String(c.column));
    }
    // Starts at 1 because value 1 was sent empty while its column now holds the number that the
    // save drew; that column is checked on its own after the loop.
    for (int i = 1; i < 130; ++i) {
        SCOPED_TRACE(columns[i].toStdString());
        EXPECT_EQ(stored.text(columns[i]), values[i]);
    }
    EXPECT_EQ(stored.text("RequestNum"), number);
    EXPECT_EQ(stored.text("PatientName"), sheet.txtName->text());

    frmTreatmentSheet reopened;
    reopened.showStored(stored);
    QStringList again = reopened.sheetValues();
    EXPECT_EQ(again[0], number);
    // The reopened sheet carries its number where the new one had nothing. With that one
    // difference removed, the two lists must agree in all their values.
    again[0].clear();
    EXPECT_EQ(again, values);
    EXPECT_EQ(reopened.txtName->text(), sheet.txtName->text());
}

// A new sheet takes its entry off the waiting list in the same save; saving the
// stored sheet again changes it in place and keeps its log-book keys.
TEST_F(ResultEntryTest, ANewSheetMarksItsEntryAndASecondSaveMakesNoSecondSheet) {
    Tirranel::clshemomain& hemo = session::HemoSessionObject();
    // checkLogbook hands back the count that CheckHemologbook took, so the count has to be taken
    // again after the save before it is read a second time.
    hemo.CheckHemologbook();
    const int waiting = hemo.checkLogbook().toInt();
    const int before = sheets();

    const QString number = treatment::saveTreatmentSheet(blankSheet("240102B", "KS1005", "HD001"));
    EXPECT_EQ(number, "2");   // the demo's stored sheet is number 1
    // The mark that takes the entry off the waiting list is RecordStatus; ExamStatus is still W
    // after the save.
    EXPECT_EQ(logbook("RecordStatus", "KS1005").toString(), "R");
    EXPECT_EQ(logbook("ExamStatus", "KS1005").toString(), "W");
    hemo.CheckHemologbook();
    EXPECT_EQ(hemo.checkLogbook().toInt(), waiting - 1);
    EXPECT_EQ(db->call("Hemodialysis..spKidney_ListKidneyPatient", {"1"}).RecordCount(), waiting - 1);

    QStringList stored = blankSheet("240102B", "KS1005", "HD001");
    // A filled value 1 turns the save into a change of that stored sheet. The same number must
    // come back and the count of sheets must stay at before + 1.
    stored[0] = number;
    stored[64] = "Patient's access: clean.";
    EXPECT_EQ(treatment::saveTreatmentSheet(stored), number);
    EXPECT_EQ(sheets(), before + 1);
    EXPECT_EQ(db->call("Hemodialysis..spretrieveresults", {number}).text("NurseNote"), "Patient's access: clean.");
}

// The hemodialysis sheet documents its session's entry too, in its save.
TEST_F(ResultEntryTest, TheHemodialysisSheetsSaveTakesItsEntryOffTheWaitingList) {
    clsSaveTreatmentRecord record;
    record.setHospNum("00012346");
    record.setIdNum("240102B");
    record.setRequestNum("KS1002");
    record.setDryWeight("70");
    treatment::saveSheet(record);
    EXPECT_EQ(logbook("RecordStatus", "KS1002").toString(), "R");
    EXPECT_NE(logbook("RecordStatus", "KS1005").toString(), "R");   // the same stay's other entry waits on
}

TEST_F(ResultEntryTest, AFailedSaveLeavesNeitherSheetNorMark) {
    const int before = sheets();
    db::ProcedureRegistry& procedures = session::db().procedures();
    // Copied by value before add puts the failing procedure under the same name, so that the real
    // one can be put back later in the test.
    const db::Procedure store = *procedures.find("Hemodialysis..spSaveHemoTreatmentSheet");
    procedures.add("Hemodialysis..spSaveHemoTreatmentSheet", [](db::Connection& c, const db::Args& a) {
        c.exec("insert into Hemodialysis..tbHemoTreatmentSheet (RequestNum, IdNum) values ('99', ?)", {a.text(2)});
        throw db::Error("the server refused the sheet");
        // Not reached after the throw; it gives the lambda the return type Recordset, which would
        // otherwise be deduced as void.
        return db::Recordset();
    });
    EXPECT_THROW(treatment::saveTreatmentSheet(blankSheet("240102B", "KS1005", "HD001")), db::Error);
    EXPECT_EQ(sheets(), before);
    EXPECT_NE(logbook("RecordStatus", "KS1005").toString(), "R");
    // A stored number that is not there is an error, not a quiet nothing.
    QStringList unknown = blankSheet("240102B", "KS1005", "HD001");
    unknown[0] = "777";
    procedures.add("Hemodialysis..spSaveHemoTreatmentSheet", store);
    EXPECT_THROW(treatment::saveTreatmentSheet(unknown), db::Error);
}

// A session has one sheet, and a sheet has its employee and its stay: each
// refusal names what is wrong, draws no number and writes nothing.
TEST_F(ResultEntryTest, ASecondSheetOfASessionASheetWithoutEmployeeOrStayAreRefused) {
    const auto sheetOf = [](const char* hospNum, const char* idNum, const char* session, const char* user) {
        QStringList v = blankSheet(QLatin1String(idNum), QLatin1String(session), "HD001");
        v[1] = QLatin1String(hospNum);
        v[9] = QLatin1String(user);
        return v;
    };
    // In the first case employee 1002 is saving, but the message must name 1001, who wrote the
    // stored sheet. The last two cases differ in cause, a visit that does not exist and one of
    // another patient, yet share one wording.
    const struct {
        const char* why;
        QStringList values;
        const char* message;
    } kCases[] = {
        {"the demo session's sheet is number 1", sheetOf("00012347", "240103B", "KS1007", "1002"),
         "The treatment sheet of session KS1007 was already saved as number 1 by employee 1001. Open it from the "
         "stored sheets to change it."},
        {"no employee", sheetOf("00012346", "240102B", "KS1005", ""),
         "The sheet names no employee who wrote it; it cannot be saved."},
        {"only blanks for the employee", sheetOf("00012346", "240102B", "KS1005", "  "),
         "The sheet names no employee who wrote it; it cannot be saved."},
        {"a visit that does not exist", sheetOf("00012346", "249999B", "KS1005", "1001"),
         "The treatment sheet was not saved: patient 00012346 has no admission or visit 249999B."},
        {"another patient's visit", sheetOf("00012346", "240103B", "KS1005", "1001"),
         "The treatment sheet was not saved: patient 00012346 has no admission or visit 240103B."},
    };
    // Joins the count of sheets, the last number drawn and the count of marked entries into one
    // text, so a single comparison covers all three. A number drawn and then given up would change
    // the middle part even though no sheet was stored.
    const auto state = [this] {
        return db->scalar("select (select count(*) from Hemodialysis..tbHemoTreatmentSheet) || '/' || "
                          "(select LastNumber from Hemodialysis..tbHemoLastTreatmentSheet) || '/' || "
                          "(select count(*) from Hemodialysis..tbhemodialysisLogbook where RecordStatus = 'R')")
            .toString();
    };
    const QString before = state();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        // Stays empty if the save goes through, so a sheet accepted by mistake fails the
        // comparison with the message.
        QString refusal;
        try {
            treatment::saveTreatmentSheet(c.values);
        } catch (const db::Error& e) {
            refusal = e.message();
        }
        EXPECT_EQ(refusal, QLatin1String(c.message));
        EXPECT_EQ(state(), before);
        // A refusal must also close its transaction; left open, it would take in the work of the
        // cases that follow.
        EXPECT_EQ(session::db().transactionDepth(), 0);
    }

    // Through the window: a second new sheet of the session is refused, the window keeps what was typed.
    frmTreatmentSheet second;
    second.openNew(db->call("Hemodialysis..spGetHemoAdmDetails", {"240103B"}), "KS1007", "HD001");
    second.txtNurseNotes->setPlainText("Second sheet of the same session.");
    // Must exist before the click, because it takes the place of a message box that would
    // otherwise wait for a person to answer.
    ui::MsgBoxScript shown;
    testsupport::click(find<QPushButton>(&second, "cmdSave"));
    ASSERT_EQ(shown.shown().size(), 1u);
    EXPECT_TRUE(shown.shown()[0].prompt.startsWith("The treatment sheet of session KS1007 was already saved as number 1"));
    // Not accepted means the window did not take the refused save as done, so the nurse can still
    // reach the text she typed.
    EXPECT_NE(second.result(), QDialog::Accepted);
    EXPECT_EQ(second.txtNurseNotes->toPlainText(), "Second sheet of the same session.");
    EXPECT_EQ(state(), before);
}

// Two workstations open the stored sheet; the later save is told who changed it
// meanwhile and when, and replaces it only when the nurse says so.
TEST_F(ResultEntryTest, ASheetChangedOnAnotherWorkstationIsNotReplacedWithoutAsking) {
    // Both windows read the sheet before either one saves. That leaves this window with an
    // outdated copy once the other list is stored.
    frmTreatmentSheet mine;
    mine.showStored(db->call("Hemodialysis..spretrieveresults", {"1"}));
    frmTreatmentSheet theirs;
    theirs.showStored(db->call("Hemodialysis..spretrieveresults", {"1"}));
    QStringList other = theirs.sheetValues();
    // Index 9 is value 10, the employee, and index 64 is value 65, the nurse's notes. The employee
    // set here is the one the question must name.
    other[9] = "1002";
    other[64] = "Changed on the other workstation.";
    ASSERT_EQ(treatment::saveTreatmentSheet(other), "1");

    mine.txtNurseNotes->setPlainText("Mine.");
    const auto stored = [this](const char* column) {
        return db->scalar(QStringLiteral("select %1 from Hemodialysis..tbHemoTreatmentSheet where RequestNum = '1'")
                              .arg(QLatin1String(column)))
            .toString();
    };
    {
        // Answering No must leave three things as they were: the window open, the other
        // workstation's note in the store, and the nurse's own text in the box.
        ui::MsgBoxScript answers{ui::AnswerNo};
        testsupport::click(find<QPushButton>(&mine, "cmdSave"));
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.shown()[0].prompt, "The treatment sheet was saved by employee 1002 on 05/08/2024 10:00:00 AM, "
                                             "after you opened it. Replace it with your entries?");
        EXPECT_NE(mine.result(), QDialog::Accepted);
        EXPECT_EQ(stored("NurseNote"), "Changed on the other workstation.");
        EXPECT_EQ(mine.txtNurseNotes->toPlainText(), "Mine.");
    }
    {
        // A new script in its own block, so that its count of boxes starts at zero and the
        // question has to be asked again on the second try.
        ui::MsgBoxScript answers{ui::AnswerYes};
        testsupport::click(find<QPushButton>(&mine, "cmdSave"));
        EXPECT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(mine.result(), QDialog::Accepted);
        EXPECT_EQ(stored("NurseNote"), "Mine.");
        EXPECT_EQ(stored("ModifiedBy"), "1001");
        EXPECT_EQ(stored("UserId"), "1001") << "the first author stays";
    }
    // One entry comes from employee 1002's save and one from the replacement confirmed with Yes;
    // the try answered No leaves no entry.
    EXPECT_EQ(db->scalar("select count(*) from Clinical_Area..tbUserLogs where Remarks = 'Update Treatment Sheet : 1'")
                  .toInt(),
              2);
}

// Emptying one store makes the two counts differ, so the number tells which store was read:
// version 0 counts the emptied result entries and gives 0, version 1 counts the treatment sheets
// and gives the demo's one.
TEST_F(ResultEntryTest, InquiryCountsTheStoreTheSettingOpens) {
    Tirranel::clshemomain& hemo = session::HemoSessionObject();
    db->exec("delete from Hemodialysis..tbHemodialysisResultEntry");
    session::state().TreatmentSheetVersion = 0;
    hemo.CheckHemoTBResult();
    EXPECT_EQ(hemo.checkTBResult(), "0");
    session::state().TreatmentSheetVersion = 1;
    hemo.CheckHemoTBResult();
    EXPECT_EQ(hemo.checkTBResult(), "1");
}

TEST_F(ResultEntryTest, TheWaitingListNarrowsByLastNameAndDayAndLeavesDocumentedEntriesOut) {
    // Gathers the request numbers into a set, since the cases ask whether an entry is listed, not
    // in which order.
    const auto refs = [this](const db::Params& args) {
        QSet<QString> out;
        const db::Recordset rs = db->call("Hemodialysis..spKidney_ListKidneyPatient", args);
        for (int r = 0; r < rs.RecordCount(); ++r) out.insert(rs.value(r, 2).toString());   // column 3: request number
        return out;
    };
    // The lists of arguments differ in length on purpose: last name and date may be left out. The
    // two date cases mark the limit, which includes its own day: the entries logged on 05/08 are
    // missing up to 05/07 and present up to 05/08.
    const struct { const char* why; db::Params args; bool ks1005, ks1006; } kCases[] = {
        {"the flag alone lists every waiting entry", {"1"}, true, true},
        {"an empty type and last name list them too", {"", ""}, true, true},
        {"a last name narrows them", {"", "bautista"}, true, false},
        {"a quote or a wildcard is only text", {"", "O'%"}, false, false},
        {"the date keeps entries logged up to that day", {"1", "", QDate(2024, 5, 7)}, false, false},
        {"the day they were logged", {"", "", QDate(2024, 5, 8)}, true, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        const QSet<QString> listed = refs(c.args);
        EXPECT_EQ(listed.contains("KS1005"), c.ks1005);
        EXPECT_EQ(listed.contains("KS1006"), c.ks1006);
        EXPECT_FALSE(listed.contains("KS1007"));   // documented
    }
    Tirranel::clshemomain& hemo = session::HemoSessionObject();
    hemo.CheckHemologbook();
    // The count and the list are two separate queries and must follow the same rule for what is
    // waiting, or the number shown would not match the rows.
    EXPECT_EQ(db->call("Hemodialysis..spKidney_ListKidneyPatient", {"1"}).RecordCount(), hemo.checkLogbook().toInt());
}

TEST_F(ResultEntryTest, ResultListsFindTheStoredSessionsOfTheSettingsStore) {
    // The setting is kept in the session state and in the settings table. Both are changed
    // together, so that the program and the stored procedures work on the same store.
    session::state().TreatmentSheetVersion = 1;
    db->exec("update Hemodialysis..tbHemo_settings set TreatmentSheetVersion = 1");
    const db::Recordset results = db->call("Hemodialysis..spSearchPatientsWithResult", {""});
    ASSERT_EQ(results.RecordCount(), 1);
    EXPECT_EQ(results.text("RequestNum"), "1");
    // An empty search text lists the stored session, but a percent sign finds nothing: it is
    // matched as a character and not as a wildcard.
    EXPECT_EQ(db->call("Hemodialysis..spSearchPatientsWithResult", {"%"}).RecordCount(), 0);
    EXPECT_EQ(db->call("Hemodialysis..spGetResults", {"240103B"}).RecordCount(), 1);
    // The second argument chooses the list: with 0 a hospital number finds the stored session,
    // with 1 a request number finds the waiting entry.
    EXPECT_EQ(db->call("Hemodialysis..spKidney_SearchHemodialysisPatient", {"", "0", "00012347"}).RecordCount(), 1);
    const db::Recordset waiting = db->call("Hemodialysis..spKidney_SearchHemodialysisPatient", {"", "1", "KS1005"});
    ASSERT_EQ(waiting.RecordCount(), 1);
    EXPECT_EQ(waiting.Fields(6).toString(), "O");   // column 7: patient type
    const db::Recordset ramos = db->call("Hemodialysis..spKidney_HemodialysisPatient", {"RAMOS", "1"});
    ASSERT_GE(ramos.RecordCount(), 1);
    EXPECT_EQ(ramos.value(ramos.RecordCount() - 1, "RequestNum").toString(), "KS1006");   // the latest
    // One letter too many must find nothing, and the answer is an empty recordset, not an error.
    EXPECT_TRUE(db->call("Hemodialysis..spKidney_HemodialysisPatient", {"BAUTISTAX", "1"}).Eof());
    session::state().TreatmentSheetVersion = 0;
    db->exec("update Hemodialysis..tbHemo_settings set TreatmentSheetVersion = 0");
    const db::Recordset older = db->call("Hemodialysis..spSearchPatientsWithResult", {"DEL"});
    ASSERT_GE(older.RecordCount(), 1);
    EXPECT_EQ(older.Fields(2).toString(), older.Fields(3).toString());   // the record's request number twice

    // The admitted patient comes with a room, the outpatient visit with OPD in its place, and an
    // unknown number gives an empty recordset.
    const db::Recordset adm = db->call("Hemodialysis..spGetHemoAdmDetails", {"245001"});
    ASSERT_EQ(adm.RecordCount(), 1);
    EXPECT_EQ(adm.text("HospNum"), "00012349");
    EXPECT_EQ(adm.text("RoomID"), "301-A");
    EXPECT_EQ(db->call("Hemodialysis..spGetHemoAdmDetails", {"240102B"}).text("RoomID"), "OPD");
    EXPECT_TRUE(db->call("Hemodialysis..spGetHemoAdmDetails", {"999999"}).Eof());
}

TEST_F(ResultEntryTest, MachineCodesAreWholeNumbersAboveTheLargest) {
    // Codes are stored as text, and as text '10' sorts before '2'. A next code worked out from the
    // text order could repeat one in use; compared as numbers, the largest is 10 and the next is
    // 11.
    db->exec("insert into HemoDialysis..tbHemoMachine (Code, Description, Status) values ('10', 'TEN', '1')");
    EXPECT_EQ(treatment::addMachine(db.conn(), "NEW ONE", "0"), "11");
    EXPECT_TRUE(treatment::updateMachine(db.conn(), "11", "RENAMED", "1"));
    // A code that is not on file gives false, so the caller can tell that nothing was changed.
    EXPECT_FALSE(treatment::updateMachine(db.conn(), "404", "NOBODY", "1"));
    EXPECT_EQ(db->scalar("select Description from HemoDialysis..tbHemoMachine where Code = '11'").toString(), "RENAMED");
}

// A save killed after the sheet was stored, before its entry was marked.
TEST(ResultEntryProcesses, ASaveKilledMidwayLeavesNeitherSheetNorMark) {
    testsupport::TestDb db;
    db.seedDemo();
    const int before = db.conn().scalar("select count(*) from Hemodialysis..tbHemoTreatmentSheet").toInt();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QProcess p;
    p.setProcessEnvironment(env);
    // The save runs in a process of its own, because a kill has to end the whole program with its
    // connection, which an exception inside this test could not show.
    p.start(HEMO_SHEET_DRAWER, QStringList{"1"} + testsupport::placeArguments(db.settings(), env) + QStringList{"kill"});
    ASSERT_TRUE(p.waitForStarted(10000));
    p.write("go\n");
    // The time limits turn a helper that hangs into a failed test instead of a run that does not
    // end.
    ASSERT_TRUE(p.waitForFinished(60000));
    // A normal exit would mean the save was not cut short, and the counts below would then say
    // nothing about a kill.
    EXPECT_NE(p.exitCode(), 0);
    EXPECT_EQ(db.conn().scalar("select count(*) from Hemodialysis..tbHemoTreatmentSheet").toInt(), before);
    EXPECT_EQ(db.conn().scalar("select count(*) from Hemodialysis..tbhemodialysisLogbook where RefNum = 'KS9001'").toInt(), 0);
}

// For each of the two series, three processes draw 15 numbers each. A number given twice would
// leave fewer than 3 x 15 = 45 in the set, and the count per process shows one that stopped early.
TEST(ResultEntryProcesses, WorkstationsSavingTogetherGetDistinctSheetNumbersAndMachineCodes) {
    testsupport::TestDb db;
    db.seedDemo();
    constexpr int kEach = 15;
    for (const char* mode : {"sheet", "machine"}) {
        SCOPED_TRACE(mode);
        const auto drawn = testsupport::runDrawersTogether(HEMO_SHEET_DRAWER, db, 3, kEach, {QLatin1String(mode)});
        QSet<QString> seen;
        for (const QStringList& lines : drawn) {
            EXPECT_EQ(lines.size(), kEach);
            for (const QString& n : lines) {
                EXPECT_FALSE(seen.contains(n)) << "given twice: " << n.toStdString();
                seen.insert(n);
            }
        }
        EXPECT_EQ(seen.size(), 3 * kEach);
    }
}

// Four processes save a sheet for the same session at once. One of them must get a number and the
// others must print "refused", whichever comes first.
TEST(ResultEntryProcesses, WorkstationsSavingANewSheetOfOneSessionTogetherMakeOneSheet) {
    testsupport::TestDb db;
    db.seedDemo();
    const auto count = [&db](const char* sql) { return db.conn().scalar(sql).toInt(); };
    const int before = count("select count(*) from Hemodialysis..tbHemoTreatmentSheet");
    const auto drawn = testsupport::runDrawersTogether(HEMO_SHEET_DRAWER, db, 4, 1, {QStringLiteral("session")});
    QStringList numbers;
    for (const QStringList& lines : drawn)
        for (const QString& n : lines)
            if (n != QLatin1String("refused")) numbers << n;
    EXPECT_EQ(numbers.size(), 1) << numbers.join(' ').toStdString();
    EXPECT_EQ(count("select count(*) from Hemodialysis..tbHemoTreatmentSheet where RefNum = 'KS9001'"), 1);
    EXPECT_EQ(count("select count(*) from Hemodialysis..tbHemoTreatmentSheet"), before + 1);
    // The refused saves drew no number: the series stands at the one sheet saved.
    EXPECT_EQ(count("select LastNumber from Hemodialysis..tbHemoLastTreatmentSheet"), numbers.value(0).toInt());
}

} // namespace

// A session charged without an item (the log book's row of the visit) is
// documented on the treatment sheet like any other: it leaves the waiting list
// with its save, whichever sheet the unit's setting opens afterwards. A sheet
// saved while its mark was missed takes the session off the list too.
TEST_F(ResultEntryTest, ASessionDocumentedOnTheTreatmentSheetWaitsNoMoreUnderEitherSetting) {
    const auto waiting = [this](const char* ref) {
        const db::Recordset rs = db->call("Hemodialysis..spKidney_ListKidneyPatient", {"1"});
        for (int r = 0; r < rs.RecordCount(); ++r)
            if (rs.value(r, 2).toString() == QLatin1String(ref)) return true;
        return false;
    };
    const auto setting = [this](int version) {
        session::state().TreatmentSheetVersion = version;
        db->exec("update Hemodialysis..tbHemo_settings set TreatmentSheetVersion = ?", {version});
    };
    // Both sessions have to be on the list at the start, otherwise their absence later would prove
    // nothing.
    ASSERT_TRUE(waiting("KS1002"));
    ASSERT_TRUE(waiting("KS1003"));
    setting(1);
    // The item is empty here as in the log book, so the entry has to be found and marked without
    // one.
    treatment::saveTreatmentSheet(blankSheet("240102B", "KS1002", ""));
    EXPECT_EQ(logbook("RecordStatus", "KS1002").toString(), "R");
    // A sheet stored by an earlier version, its session's row left unmarked.
    db->exec("insert into Hemodialysis..tbHemoTreatmentSheet (RequestNum, HospNum, IdNum, RefNum, ItemID, UserId, "
             "TransDate) values ('90', '00012347', '240103B', 'KS1003', '', '1001', ?)",
             {QDateTime(QDate(2024, 5, 7), QTime(12, 0))});
    // KS1002 is off the list through its mark, KS1003 through its stored sheet alone. KS1004 is
    // the counter-check: a list that came back empty would satisfy the first two lines but not the
    // third.
    for (const int version : {1, 0}) {
        SCOPED_TRACE(version);
        setting(version);
        EXPECT_FALSE(waiting("KS1002"));
        EXPECT_FALSE(waiting("KS1003"));
        EXPECT_TRUE(waiting("KS1004")) << "a session without a sheet waits on";
    }
}

// Every value a save sends that the nurse types counts when a stored try is matched
// with the sheet: each is named as she reads it, once (the number, the employee and
// the log-book entry's keys are not typed).
TEST_F(ResultEntryTest, EveryValueItsSaveSendsIsNamedOnceAsTheNurseReadsIt) {
    frmTreatmentSheet sheet;
    const session::Tried t = sheet.tried({});
    // Of the 130 values four are not typed, the number, the employee and the two log-book keys,
    // which leaves 126.
    EXPECT_EQ(t.header.size(), 126);
    QSet<QString> names;
    for (const session::Field& f : t.header) {
        // Many captions occur more than once on the sheet, before and after dialysis or in the
        // seven rows of readings, so a name needs its addition, such as (Pre-HD) or "of reading
        // 3", to point to one box.
        EXPECT_FALSE(names.contains(f.name)) << f.name.toStdString();
        EXPECT_FALSE(f.name.contains(QLatin1String("This box"))) << f.name.toStdString();
        names << f.name;
    }
    for (const char* name : {"the Weight (Pre-HD)", "the CARDIAC (Post-HD)", "the Machine Test", "the BP of reading 3",
                             "the Nurse's Notes", "the PAYMENT MODE"})
        EXPECT_TRUE(names.contains(QLatin1String(name))) << name;
}
