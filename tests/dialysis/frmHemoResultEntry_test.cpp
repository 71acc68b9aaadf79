// The result-entry picker and the treatment sheet, driven as a nurse does: a
// waiting session opened, documented and gone from the list; a stored sheet
// found by last name and reopened; the sheet's own rules, refusals and failures.
#include "dialysis/frmHemoResultEntry.h"
#include "dialysis/frmHemoResultEntry_ver1.h"
#include "dialysis/frmTreatmentSheet.h"
#include "platform/db/Connection.h"
#include "platform/text/Dates.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MsgBox.h"
#include "session/Session.h"
#include "session/Tirranel_clshemomain.h"
#include "DemoUnitFixture.h"
#include "ReadingChecks.h"
#include "TimeCells.h"
#include "support/GridCells.h"
#include "support/LostServer.h"
#include "support/SessionDb.h"
#include "support/SignIn.h"
#include "support/ModalAnswers.h"
#include "support/WidgetDriver.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include <functional>

#include <gtest/gtest.h>

namespace {

using testsupport::find;

// These tests follow a session from the picker's list to a modal sheet, through its save into
// tbHemoTreatmentSheet, and back to the list that is read again. The picker and the sheet share
// the session object and session state, so a test that opens a picker sets the mode before it
// builds the window. Because an opened sheet blocks its opener, the handler that fills and closes
// it is registered before the click that opens it. Stored values are read back by request number,
// and refusals are checked by their exact words and by an unchanged count of sheets.
struct ResultEntryWindowTest : dialysistest::DemoUnitTest {
    void SetUp() override {
        DemoUnitTest::SetUp();
        // The version is set in the table and in the session's copy, so the two cannot disagree
        // about which sheet an opener shows. With 0 in both, as a later test sets, the openers
        // show frmHemoSheet instead. The base SetUp has to run first, since it prepares the
        // database this statement changes.
        db->exec("update Hemodialysis..tbHemo_settings set TreatmentSheetVersion = 1");
        session::state().TreatmentSheetVersion = 1;
    }
    void mode(const char* m, bool dialysis) {
        session::state().ResultEntryMode = QLatin1String(m);
        session::HemoSessionObject().setDialysis(dialysis);
    }
    // Returns the first row whose cell in the given column equals the text exactly, skipping the
    // headings in row 0. A result of -1 means no such row and must not be passed to setRow.
    static int rowOf(ui::FlexGrid* grid, int col, const QString& text) {
        for (int r = 1; r < grid->Rows(); ++r)
            if (grid->TextMatrix(r, col) == text) return r;
        return -1;
    }
    int sheets() { return db->scalar("select count(*) from Hemodialysis..tbHemoTreatmentSheet").toInt(); }
    // A new sheet of the demo's waiting session, shown on its readings as the nurse meets them.
    bool showOnTheReadings(frmTreatmentSheet& sheet) {
        mode("RESULTENTRY", true);
        sheet.openNew(db->call("Hemodialysis..spGetHemoAdmDetails", {"240102B"}), "KS1005", "HD001");
        sheet.show();
        sheet.activateWindow();
        // The typing tests need the keyboard focus, which a window has only once it is active. The
        // failure is returned rather than asserted because a fatal gtest assertion can stand only
        // in a function that returns void; callers assert the result.
        if (!QTest::qWaitForWindowActive(&sheet)) return false;
        sheet.sstabTreatment->setCurrentIndex(3);
        return true;
    }
    QVariant storedOf(const char* column, const QString& ref) {
        // The column name is part of the statement text and the request number is bound, so the
        // name must be a fixed literal. A sheet that was not stored gives an empty value, which
        // the comparisons then show.
        return db->scalar(QStringLiteral("select %1 from Hemodialysis..tbHemoTreatmentSheet where RefNum = ?")
                              .arg(QLatin1String(column)), {ref});
    }
};

TEST_F(ResultEntryWindowTest, AWaitingSessionOpensANewSheetAndLeavesTheListOnceDocumented) {
    mode("RESULTENTRY", true);
    frmHemoResultEntry picker;
    // The picker is never shown in this test, so isVisible would be false for every control.
    // isVisibleTo tells whether the control would appear once its window does, which is what
    // separates the entry layout from the inquiry layout.
    EXPECT_FALSE(picker.Frame1->isVisibleTo(&picker));
    EXPECT_FALSE(picker.cmdExit[1]->isVisibleTo(&picker));
    auto* list = picker.MSHKidneyPatient;
    const int r = rowOf(list, 3, "KS1005");
    ASSERT_GT(r, 0);
    EXPECT_EQ(list->TextMatrix(r, 7), "HD001");
    list->setRow(r);

    // The checks on the sheet run inside a callback, and a failed ASSERT there leaves only the
    // callback. The flag, asserted after the double click, makes the test fail if no sheet of the
    // right kind was opened.
    bool shown = false;
    testsupport::whenModal([&](QWidget* w) {
        auto* sheet = qobject_cast<frmTreatmentSheet*>(w);
        ASSERT_NE(sheet, nullptr);
        shown = true;
        EXPECT_EQ(sheet->txtHospNum->text(), "00012346");
        EXPECT_EQ(sheet->txtIDnum->text(), "240102B");
        EXPECT_TRUE(sheet->txtName->text().startsWith("BAUTISTA, ELENA"));
        EXPECT_EQ(sheet->txtRoomid->text(), "OPD");
        // A new sheet has no transaction number until it is stored, and its print button stays
        // hidden. The reopened sheet in a later test has number 1 and shows the button.
        EXPECT_EQ(sheet->txtTransNum->text(), "");
        EXPECT_EQ(sheet->txtRefnum->text(), "KS1005");
        EXPECT_EQ(sheet->txtItemID->text(), "HD001");
        EXPECT_TRUE(sheet->txtHospNum->isReadOnly());
        EXPECT_FALSE(sheet->cmdPrint->isVisibleTo(sheet));
        // The two texts are both typed in small letters: the nurse's name comes back from the
        // table as "ANA CRUZ" while the complaint stays "dizzy". The note below carries an
        // apostrophe and backquotes to prove that they reach the table unchanged.
        testsupport::typeText(sheet->txtPrimed, "ana cruz");
        testsupport::typeText(sheet->txtComplaints, "dizzy");
        sheet->txtNurseNotes->setPlainText("Patient's fistula `ok`");
        testsupport::click(sheet->cmdSave);
    });
    emit list->DblClick();
    ASSERT_TRUE(shown);
    EXPECT_EQ(session::HemoSessionObject().strGlobalPatientType(), "O");
    EXPECT_EQ(storedOf("primedBy", "KS1005").toString(), "ANA CRUZ");
    EXPECT_EQ(storedOf("Complaints", "KS1005").toString(), "dizzy");
    EXPECT_EQ(storedOf("NurseNote", "KS1005").toString(), "Patient's fistula `ok`");
    // The list was read again: the documented entry is gone, so no second sheet can be made.
    EXPECT_EQ(rowOf(list, 3, "KS1005"), -1);
}

// The server goes away under the waiting list: the same search is refused in words
// and the list keeps its rows; a search for another name is refused with the list
// emptied, so no patient of the last search stays under it. Once the server is
// back the search reads.
TEST_F(ResultEntryWindowTest, ASearchRefusedByALostServerKeepsTheListOnlyForTheSameSearch) {
    mode("RESULTENTRY", true);
    frmHemoResultEntry picker;
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    auto* list = picker.MSHKidneyPatient;
    testsupport::click(picker.cmdSearch);
    // All the cells are copied while the server still answers, so that the refused repeat of this
    // search can be compared with the whole list and not just with one row.
    const QStringList waiting = testsupport::gridCells(*list);
    ASSERT_GT(rowOf(list, 3, "KS1005"), 0);

    testsupport::LostServer away(db);
    ASSERT_TRUE(away.away());
    // The empty search is the one that filled the list, so its rows may stay. "BAU" is a different
    // search, and the rows must go even though one of them would match it. The order matters:
    // after "BAU" there would be no rows left to keep.
    const struct { const char* search; bool kept; } kSearches[] = {
        {"", true},
        {"BAU", false},
    };
    for (const auto& c : kSearches) {
        SCOPED_TRACE(c.search);
        testsupport::typeInto(picker.txtSearch, QString::fromLatin1(c.search));
        testsupport::RealMessageBoxes real;
        // The box is a real one that holds up the click until it is answered, so the answer is
        // prepared before cmdSearch is clicked. The wait afterwards allows ten seconds for the
        // lost connection to be noticed.
        testsupport::ClickWhenShown refused{away.readRefusal(), "OK"};
        testsupport::click(picker.cmdSearch);
        ASSERT_TRUE(QTest::qWaitFor([&refused] { return refused.done(); }, 10000));
        EXPECT_EQ(refused.answered(), QStringList{away.readRefusal()});
        if (c.kept) {
            EXPECT_EQ(testsupport::gridCells(*list), waiting);
        } else {
            // An emptied list still has two rows, the headings and one blank row, so the row count
            // alone does not prove it empty and each cell from column 1 on is checked too.
            EXPECT_EQ(list->Rows(), 2);
            for (int col = 1; col < list->Cols(); ++col) EXPECT_EQ(list->TextMatrix(1, col), "") << "column " << col;
        }
    }

    away.back();
    // The search box still holds "BAU" from the last refused search, so the row that comes back
    // must be the one whose patient begins with BAUTISTA.
    testsupport::click(picker.cmdSearch);
    const int r = rowOf(list, 3, "KS1005");
    ASSERT_GT(r, 0);
    EXPECT_TRUE(list->TextMatrix(r, 4).startsWith("BAUTISTA")) << list->TextMatrix(r, 4).toStdString();
}

TEST_F(ResultEntryWindowTest, AStoredSheetIsFoundAsTypedAndReopensWithEveryValue) {
    mode("RESULTINQUIRY", false);
    frmHemoResultEntry picker;
    picker.layOutForInquiry();
    EXPECT_FALSE(picker.cmdExit[1]->isEnabled());
    // No patient begins with "NAVX", so there is nothing to open and the button stays disabled.
    // The Backspace leaves "NAV", which finds NAVARRO without a separate search click and enables
    // the button.
    testsupport::typeText(picker.txtSearch, "NAVX");
    EXPECT_FALSE(picker.cmdExit[1]->isEnabled());
    testsupport::pressKey(picker.txtSearch, Qt::Key_Backspace);   // the search follows the text as it is now
    auto* results = picker.MSHFlexKidneyList;
    ASSERT_EQ(results->TextMatrix(1, 3), "1");
    // Each search keeps the list's headings, not the fields' names.
    const char* headings[] = {"HOSP. #", "IDNUM #", "REQUEST #", "REQUESTNUM", "PATIENT", "TRANSDATE", "PATIENT TYPE",
                              "ENCODER"};
    // The grid's column 0 is not part of the comparison: heading 0 of the array belongs to column
    // 1, and heading 7 to column 8.
    for (int c = 0; c < 8; ++c) EXPECT_EQ(results->TextMatrix(0, c + 1), headings[c]);
    EXPECT_TRUE(picker.cmdExit[1]->isEnabled());
    // The session's date reads as in every other window ("mm/dd/yyyy hh:mm:ss AM/PM"), on either engine.
    const QDateTime stored =
        db::toDateTime(db->scalar("select TransDate from Hemodialysis..tbHemoTreatmentSheet where RefNum = 'KS1007'"));
    ASSERT_TRUE(stored.isValid());
    // A stored time of exactly midnight is shown as a date alone, any other time as date and time.
    // The expected text is built from the stored value, so the test holds whatever moment the demo
    // data carries.
    EXPECT_EQ(results->TextMatrix(1, 6), stored.time() == QTime(0, 0) ? text::serverDate(stored.date())
                                                                      : text::serverDateTime(stored));
    // The pattern checks the shape independently of the text helpers used just above: if those
    // helpers changed their format, the comparison before this one would still pass and this one
    // would fail.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4}( \\d\\d:\\d\\d:\\d\\d [AP]M)?$"))
                    .match(results->TextMatrix(1, 6)).hasMatch())
        << results->TextMatrix(1, 6).toStdString();

    bool shown = false;
    testsupport::whenModal([&](QWidget* w) {
        auto* sheet = qobject_cast<frmTreatmentSheet*>(w);
        ASSERT_NE(sheet, nullptr);
        shown = true;
        EXPECT_EQ(sheet->txtTransNum->text(), "1");
        EXPECT_TRUE(sheet->txtName->text().startsWith("NAVARRO, JOSE"));
        // From here on one value of each kind is sampled: a list entry, option buttons, the first
        // and a later reading in the grid, and a time split into its text and its am/pm list. The
        // later reading is row 5, column 7, the UFV column.
        EXPECT_EQ(sheet->cmbHeparin->currentText(), "Low Dose: 2:0:5:0:5:1");
        EXPECT_TRUE(sheet->optMachineTest[0]->isChecked());
        EXPECT_TRUE(sheet->optResTest[1]->isChecked());
        EXPECT_TRUE(sheet->optPTYPE[1]->isChecked());
        EXPECT_EQ(sheet->flxDialysis->TextMatrix(1, 0), "08:00");
        EXPECT_EQ(sheet->flxDialysis->TextMatrix(5, 7), "2100");
        EXPECT_EQ(sheet->txtTimeOn->text(), "08:00");
        EXPECT_EQ(sheet->cmbTimeOff->currentText(), "pm");
        EXPECT_TRUE(sheet->txtTreatmentNum->isEnabled());   // PHILHEALTH
        EXPECT_EQ(sheet->txtRefnum->text(), "KS1007");
        EXPECT_TRUE(sheet->cmdPrint->isVisibleTo(sheet));
        // The sheet must be closed here or the click that opened it would never return. Rejecting
        // it leaves the stored sheet as it was.
        sheet->reject();
    });
    testsupport::click(picker.cmdExit[1]);
    ASSERT_TRUE(shown);
    // The opener puts the chosen patient and request into the shared session object. They are
    // checked after the sheet has closed, since other windows read the session from there.
    EXPECT_EQ(session::HemoSessionObject().strGlobalIdnum(), "240103B");
    EXPECT_EQ(session::HemoSessionObject().strRequestNumber(), "KS1007");
}

TEST_F(ResultEntryWindowTest, ASessionWithoutAStoredSheetIsToldAndOpensNothing) {
    mode("RESULTINQUIRY", false);
    ui::MsgBoxScript answers{ui::AnswerOk};
    frmHemoResultEntry picker;
    testsupport::typeText(picker.txtSearch, "NAV");
    // The rows are deleted after the search has listed the session and enabled the button. The
    // click therefore acts on a row whose sheet no longer exists, the case the message is for.
    db->exec("delete from Hemodialysis..tbHemoTreatmentSheet");
    testsupport::click(picker.cmdExit[1]);
    EXPECT_EQ(testsupport::prompts(answers),
              QStringList{"No stored treatment sheet was found for this request number."});
    EXPECT_TRUE(picker.findChildren<frmTreatmentSheet*>().isEmpty());
}

TEST_F(ResultEntryWindowTest, TheSheetLoadsItsListsGridAndPaymentRule) {
    mode("RESULTENTRY", true);
    frmTreatmentSheet sheet;
    EXPECT_EQ(sheet.sstabTreatment->currentIndex(), 5);
    EXPECT_EQ(sheet.SSTab1->currentIndex(), 0);
    // One heading row and seven readings make the eight rows. The current row is 1, so typing
    // starts in the first reading and not in the headings.
    EXPECT_EQ(sheet.flxDialysis->Rows(), 8);   // readings 1 to 7, all of them stored
    EXPECT_EQ(sheet.flxDialysis->TextMatrix(0, 7), "UFV");
    EXPECT_EQ(sheet.flxDialysis->Row(), 1);
    EXPECT_EQ(sheet.cmbHeparin->itemText(0), " ");
    EXPECT_EQ(sheet.cmbHeparin->itemText(2), "Low Dose: 2:0:5:0:5:1");
    EXPECT_EQ(sheet.sheetValues()[51], "");   // an untouched time box

    // PHILHEALTH, DSWD and PCSO open the treatment number; OTHERS(SPECIFY) opens the other box;
    // CASHOUT and a blank open neither. The comparison is by exact letters: "philhealth" in small
    // letters is not the known entry and is handled as an other mode.
    const struct { const char* mode; bool treatmentNum, others; } kRule[] = {
        {"PHILHEALTH", true, false}, {"OTHERS(SPECIFY)", false, true}, {"philhealth", false, true},
        {"DSWD", true, false},       {"CASHOUT", false, false},        {" ", false, false},
        {"PCSO", true, false},
    };
    // The number is entered before the modes are tried. Several of them disable its box, and the
    // check after the loop proves that disabling it does not erase what was typed.
    sheet.txtTreatmentNum->setText("12");
    for (const auto& c : kRule) {
        SCOPED_TRACE(c.mode);
        sheet.cmbPaymentMode->setEditText(QLatin1String(c.mode));
        EXPECT_EQ(sheet.txtTreatmentNum->isEnabled(), c.treatmentNum);
        EXPECT_EQ(sheet.txtOthers->isEnabled(), c.others);
    }
    EXPECT_EQ(sheet.txtTreatmentNum->text(), "12");
    testsupport::typeText(sheet.txtTerminated, "jo-ann");
    testsupport::typeText(sheet.txtComplaints, "jo");
    EXPECT_EQ(sheet.txtTerminated->text(), "JO-ANN");
    EXPECT_EQ(sheet.txtComplaints->text(), "jo");
}

TEST_F(ResultEntryWindowTest, SaveRefusesNumbersOutOfRangeAndSavesNothing) {
    mode("RESULTENTRY", true);
    // Row 0 means the control is a box, and any other row means a cell of the readings. Many of
    // the values lie just outside their limit, such as 16 for a highest GCS of 15 or 701 for a
    // highest TMP of 700. "300/10" has the right form and is still refused, so the form alone is
    // not enough.
    const struct { const char* control; int row, col; const char* typed; const char* message; } kCases[] = {
        {"txtWT_Pre", 0, 0, "0.5", "Weight must be a number from 1 to 300."},
        {"txtBP_Sitting_Pre", 0, 0, "120", "BP Sitting must be systolic/diastolic, e.g. 120/80."},
        {"txtSPO2_Post", 0, 0, "abc", "SPO2 must be a number from 50 to 100."},
        {"txtGCS_Pre", 0, 0, "16", "GCS must be a number from 3 to 15."},
        {"txtTemp", 0, 0, "29.9", "Temperature must be a number from 30 to 45."},
        {"txtHCT", 0, 0, "80", "HCT must be a number from 5 to 75."},
        {"flxDialysis", 2, 4, "-600", "AP must be a number from -500 to 500."},
        {"flxDialysis", 7, 6, "701", "TMP must be a number from -200 to 700."},
        {"flxDialysis", 3, 1, "300/10", "BP must be systolic/diastolic, e.g. 120/80."},
    };
    const int before = sheets();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.control);
        ui::MsgBoxScript answers{ui::AnswerOk};
        // Every case gets a fresh sheet, so the one bad value is the only thing the save can
        // object to and no earlier case's value can be reported in its place.
        frmTreatmentSheet sheet;
        sheet.openNew(db->call("Hemodialysis..spGetHemoAdmDetails", {"240102B"}), "KS1005", "HD001");
        sheet.txtWT_Post->setText("60");   // a good number and an empty box pass
        // The value is set directly and not typed, which passes by the checks made while a reading
        // is entered. It is the save's own check that has to catch it.
        if (c.row)
            sheet.flxDialysis->setTextMatrix(c.row, c.col, QLatin1String(c.typed));
        else
            find<QLineEdit>(&sheet, c.control)->setText(QLatin1String(c.typed));
        testsupport::click(sheet.cmdSave);
        EXPECT_EQ(testsupport::prompts(answers), QStringList{QLatin1String(c.message)});
        // Rejected is also the result a dialog has before it is closed, so this shows that the
        // save did not accept the sheet.
        EXPECT_EQ(sheet.result(), QDialog::Rejected);
        if (c.row) {
            // For a cell the refusal also leads the nurse to it: the grid's current cell is the
            // refused one and the page with the readings, index 3, is in front. The sheet starts
            // on page 5, so the change of page is the save's doing.
            EXPECT_EQ(sheet.flxDialysis->Row(), c.row);
            EXPECT_EQ(sheet.flxDialysis->Col(), c.col);
            EXPECT_EQ(sheet.sstabTreatment->currentIndex(), 3);
        }
    }
    EXPECT_EQ(sheets(), before);
}

// The readings' TIME cell takes only what a time can be, as the hemodialysis
// sheet's do: a key or a paste no time could hold is refused with a tip naming the
// cell, which keeps what it had; the readings beside it take any text.
TEST_F(ResultEntryWindowTest, TheTimeCellTakesOnlyWhatATimeCanBe) {
    ui::MsgBoxScript answers{ui::AnswerOk};
    frmTreatmentSheet sheet;
    ASSERT_TRUE(showOnTheReadings(sheet));
    // The shared check gets the grid, its editor box and a text the cell may hold. It is the same
    // check for any sheet with such a grid, so a change to the TIME rule belongs there and not in
    // this test.
    dialysistest::expectTimeCellTakesOnlyTimes(&sheet, sheet.flxDialysis, find<QLineEdit>(&sheet, "T1"), QStringLiteral("12"));
    // A refused key is told by a tip. The queued answer must stay unused, since a message box
    // would interrupt the nurse in the middle of typing.
    EXPECT_TRUE(answers.shown().empty());
}

// A reading the save would refuse, in a box or a cell of the readings, is refused
// as it is left by Enter, Tab, Shift+Tab or an arrow, with the save's own message
// and before any box is shown: the caret stays on it with the reading selected, and
// what is typed next replaces it. Left by a click, it is told there and kept, and
// the save refuses it too.
TEST_F(ResultEntryWindowTest, AReadingTheSaveWouldRefuseIsRefusedWhereItIsTyped) {
    using dialysistest::ReadingCase;
    // Each case gives the control, its cell or 0, 0 for a box, the bad text, the key that leaves
    // it, the message and a good text to replace it. The bad texts are likely slips: "12080" lacks
    // its slash, "365" its decimal point, "6O" and "7O1" have the letter O for a zero, and "120/8"
    // lacks a last digit.
    const ReadingCase kCases[] = {
        {"txtBP_Standing_Pre", 0, 0, "12080", Qt::Key_Return, "BP Standing must be systolic/diastolic, e.g. 120/80.", "120/80"},
        {"txtBP_Sitting_Pre", 0, 0, "120/8", Qt::Key_Tab, "BP Sitting must be systolic/diastolic, e.g. 120/80.", "120/85"},
        {"txtBP_Standing_Post", 0, 0, "400/80", Qt::Key_Backtab, "BP Standing must be systolic/diastolic, e.g. 120/80.", "110/70"},
        {"txtBP_Sitting_Post", 0, 0, "110", Qt::Key_Tab, "BP Sitting must be systolic/diastolic, e.g. 120/80.", "110/70"},
        {"txtWT_Pre", 0, 0, "6O", Qt::Key_Tab, "Weight must be a number from 1 to 300.", "60"},
        {"txtPR_Standing_Pre", 0, 0, "300", Qt::Key_Return, "PR Standing must be a number from 20 to 250.", "80"},
        {"txtSPO2_Post", 0, 0, "101", Qt::Key_Tab, "SPO2 must be a number from 50 to 100.", "98"},
        {"txtGCS_Pre", 0, 0, "16", Qt::Key_Backtab, "GCS must be a number from 3 to 15.", "15"},
        {"txtConductivity", 0, 0, "9", Qt::Key_Tab, "Conductivity must be a number from 10 to 20.", "14"},
        {"txtTemp", 0, 0, "365", Qt::Key_Return, "Temperature must be a number from 30 to 45.", "36.5"},
        {"txtHGB", 0, 0, "110", Qt::Key_Tab, "HGB must be a number from 1 to 25.", "11"},
        {"flxDialysis", 1, 1, "12080", Qt::Key_Return, "BP must be systolic/diastolic, e.g. 120/80.", "120/80"},
        {"flxDialysis", 2, 1, "120/8", Qt::Key_Tab, "BP must be systolic/diastolic, e.g. 120/80.", "120/85"},
        {"flxDialysis", 3, 2, "300", Qt::Key_Right, "PR must be a number from 20 to 250.", "88"},
        {"flxDialysis", 4, 6, "7O1", Qt::Key_Down, "TMP must be a number from -200 to 700.", "70"},
    };
    ui::MsgBoxScript answers{ui::AnswerOk};
    frmTreatmentSheet sheet;
    ASSERT_TRUE(showOnTheReadings(sheet));
    // All the cases run on one sheet, so each has to end with an acceptable reading. A bad one
    // left behind would be refused again when the next case moves the focus.
    dialysistest::expectRefusedAsLeft(&sheet, kCases);
    EXPECT_TRUE(answers.shown().empty()) << "refused where it was typed, before anything is asked";
}

TEST_F(ResultEntryWindowTest, AReadingLeftByAClickIsToldThereAndTheSaveRefusesIt) {
    // The last text is empty because nothing replaces the reading in these cases: it has to stay
    // as typed until the save meets it.
    const dialysistest::ReadingCase kCases[] = {
        {"txtBP_Sitting_Pre", 0, 0, "12080", Qt::Key_Tab, "BP Sitting must be systolic/diastolic, e.g. 120/80.", ""},
        {"flxDialysis", 1, 1, "12080", Qt::Key_Return, "BP must be systolic/diastolic, e.g. 120/80.", ""},
    };
    const int before = sheets();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.control);
        frmTreatmentSheet sheet;
        ASSERT_TRUE(showOnTheReadings(sheet));
        // txtHospNum serves as the place to click because it is read-only: the click takes the
        // focus away from the reading without starting another entry.
        dialysistest::expectKeptForTheSave(&sheet, c, sheet.txtHospNum, sheet.cmdSave);   // a click on the header
    }
    EXPECT_EQ(sheets(), before);
}

TEST_F(ResultEntryWindowTest, AFailedSaveKeepsTheSheetAndARetryMakesOneSheet) {
    mode("RESULTENTRY", true);
    db::ProcedureRegistry& procedures = session::db().procedures();
    // The procedure is copied before its name is registered again. Holding only the pointer would
    // not do, since the registration below replaces what it points to and the real procedure could
    // not be put back.
    const db::Procedure store = *procedures.find("Hemodialysis..spSaveHemoTreatmentSheet");
    procedures.add("Hemodialysis..spSaveHemoTreatmentSheet", [](db::Connection&, const db::Args&) -> db::Recordset {
        throw db::Error("The server refused the sheet.");
    });
    ui::MsgBoxScript answers{ui::AnswerOk};
    frmTreatmentSheet sheet;
    sheet.openNew(db->call("Hemodialysis..spGetHemoAdmDetails", {"240102B"}), "KS1005", "HD001");
    sheet.txtDialyzer->setText("FX80");
    const int before = sheets();
    testsupport::click(sheet.cmdSave);
    EXPECT_EQ(testsupport::prompts(answers), QStringList{"The server refused the sheet."});
    // After the failure the sheet is not accepted, the dialyzer is still there and no transaction
    // number is shown. A number left in the box would make the sheet look stored.
    EXPECT_EQ(sheet.result(), QDialog::Rejected);
    EXPECT_EQ(sheet.txtDialyzer->text(), "FX80");
    EXPECT_EQ(sheet.txtTransNum->text(), "");

    // The retry uses the same window with nothing typed again. The count was taken before the
    // first attempt, so exactly one more sheet proves both that the failure stored nothing and
    // that the retry did not store twice.
    procedures.add("Hemodialysis..spSaveHemoTreatmentSheet", store);
    testsupport::click(sheet.cmdSave);
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(sheets(), before + 1);
}

// With the setting at 0 both openers show the hemodialysis sheet, which reads
// the session the picker handed over.
// A new sheet's lists take what is typed as their entries: a beginning and Tab
// chooses the first entry it begins, a letter no entry begins is refused with a
// tip naming the list, and the entry shown is the one stored. The patient type is
// the stay's (a visit: Out-Patient, an admission: In Patient), chosen by the opener.
TEST_F(ResultEntryWindowTest, ANewSheetsListsStoreTheEntryTypedAndItsPatientTypeIsTheStays) {
    mode("RESULTENTRY", true);
    // The type is the index of the option button that must be chosen, and the letter is what the
    // table must hold: button 1 is stored as "O" and button 0 as "I". One session of each kind is
    // used, so a fixed default could not pass both.
    const struct { const char* ref; int type; const char* stored; } kSessions[] = {
        {"KS1005", 1, "O"},   // BAUTISTA's visit 240102B
        {"KS1006", 0, "I"},   // RAMOS's admission 245001
    };
    for (const auto& session : kSessions) {
        SCOPED_TRACE(session.ref);
        frmHemoResultEntry picker;
        auto* list = picker.MSHKidneyPatient;
        const int r = rowOf(list, 3, QLatin1String(session.ref));
        ASSERT_GT(r, 0);
        list->setRow(r);
        bool shown = false;
        testsupport::whenModal([&](QWidget* w) {
            auto* sheet = qobject_cast<frmTreatmentSheet*>(w);
            ASSERT_NE(sheet, nullptr);
            shown = true;
            EXPECT_TRUE(sheet->optPTYPE[size_t(session.type)]->isChecked());
            EXPECT_EQ(sheet->txtTransNum->text(), "") << "a new sheet has its number when it is saved";
            // Each case gives the keys typed and the entry they must lead to. The typed letters
            // differ in case from the entries, as "reg" for "Regular Pulse" and "P" for "pm", so
            // the match must ignore case.
            const struct { QComboBox* box; const char* typed; const char* shows; } kTyped[] = {
                {sheet->cmbCardiac_Pre, "reg", "Regular Pulse"},
                {sheet->cmbMental_Pre, "xd", "Drowsy"},   // "x" begins no entry: refused
                {sheet->cmbTimeOn, "P", "pm"},
                {sheet->cmbPaymentMode, "phil", "PHILHEALTH"},
                {sheet->cmbHeparin, "low", "Low Dose: 2:0:5:0:5:1"},
            };
            for (const auto& c : kTyped) {
                SCOPED_TRACE(c.typed);
                // The lists lie on different pages, and a control on a hidden page cannot take the
                // keyboard focus. The page that contains the list is therefore brought to the
                // front before anything is typed.
                for (int i = 0; i < sheet->sstabTreatment->count(); ++i)
                    if (sheet->sstabTreatment->widget(i)->isAncestorOf(c.box)) sheet->sstabTreatment->setCurrentIndex(i);
                // A refusal kept from an earlier list is taken away first, so the one read after
                // typing can only belong to this list.
                ui::takeLastRefusal();
                testsupport::typeText(c.box, QLatin1String(c.typed));
                const QString refusal = ui::takeLastRefusal();
                if (c.box == sheet->cmbMental_Pre) {
                    // The "x" is dropped and the "d" after it is still taken, so the list ends on
                    // "Drowsy": one wrong key does not spoil the rest of the typing.
                    EXPECT_EQ(refusal, "MENTAL takes one of its entries; none begins \"x\".");
                }
                testsupport::pressKey(c.box, Qt::Key_Tab);
                EXPECT_EQ(c.box->currentText(), c.shows);
                // An editable list can show a text without having that entry selected. Comparing
                // the entry at the current index as well proves that the entry was really chosen.
                EXPECT_EQ(c.box->itemText(c.box->currentIndex()), c.shows);
            }
            EXPECT_TRUE(sheet->txtTreatmentNum->isEnabled()) << "PHILHEALTH opens the treatment number";
            testsupport::click(sheet->cmdSave);
        });
        emit list->DblClick();
        ASSERT_TRUE(shown);
        const QString ref = QLatin1String(session.ref);
        EXPECT_EQ(storedOf("PatientType", ref).toString(), session.stored);
        EXPECT_EQ(storedOf("cardiac_pre", ref).toString(), "Regular Pulse");
        EXPECT_EQ(storedOf("Mental_Pre", ref).toString(), "Drowsy");
        EXPECT_EQ(storedOf("PaymentMode", ref).toString(), "PHILHEALTH");
    }
}

TEST_F(ResultEntryWindowTest, SettingZeroOpensTheHemodialysisSheetForTheChosenSession) {
    // Both the table and the session's copy go to 0, undoing what SetUp wrote. Changing only one
    // would leave it open which version the opener goes by.
    db->exec("update Hemodialysis..tbHemo_settings set TreatmentSheetVersion = 0");
    session::state().TreatmentSheetVersion = 0;
    mode("RESULTENTRY", true);
    ui::MsgBoxScript answers{ui::AnswerOk, ui::AnswerOk, ui::AnswerOk};
    QStringList opened;
    // The handler notes the window's object name before closing it. Both openers use it, so the
    // list of names shows at the end that each opened one window and that both were the same kind.
    const auto record = [&](QWidget* w) {
        opened << w->objectName();
        w->close();
    };
    {
        frmHemoResultEntry picker;
        const int r = rowOf(picker.MSHKidneyPatient, 3, "KS1006");
        ASSERT_GT(r, 0);
        picker.MSHKidneyPatient->setRow(r);
        testsupport::whenModal(record);
        emit picker.MSHKidneyPatient->DblClick();
        EXPECT_EQ(session::HemoSessionObject().strGlobalPatientType(), "I");
        EXPECT_EQ(session::HemoSessionObject().strRequestNumber(), "KS1006");
    }
    // The mode is changed only after the first picker's block has ended and that window is gone,
    // so the second picker is built wholly under the inquiry mode.
    mode("RESULTINQUIRY", false);
    {
        frmHemoResultEntry picker;
        testsupport::typeText(picker.txtSearch, "DELOS");
        const int r = rowOf(picker.MSHFlexKidneyList, 3, "KS1001");
        ASSERT_GT(r, 0);
        picker.MSHFlexKidneyList->setRow(r);
        testsupport::whenModal(record);
        testsupport::click(picker.cmdExit[1]);
        // The first half left KS1006 in the session object, so finding KS1001 here proves that the
        // inquiry opener handed over its own choice.
        EXPECT_EQ(session::HemoSessionObject().strRequestNumber(), "KS1001");
    }
    EXPECT_EQ(opened, (QStringList{"frmHemoSheet", "frmHemoSheet"}));
}

TEST_F(ResultEntryWindowTest, TheOlderListOpensTheHemodialysisSheetForTheChosenRow) {
    mode("RESULTENTRY", true);
    frmHemoResultEntry_ver1 older;
    // The older window shows the waiting sessions in one grid and the search results in another.
    // The first is only looked at here; the session that is opened comes from the second.
    EXPECT_GT(rowOf(older.MSHKidneyPatient, 3, "KS1005"), 0);
    testsupport::typeText(older.txtSearch, "RAMOS");
    const int r = rowOf(older.MSHFlexKidneyList, 3, "KS1006");
    ASSERT_GT(r, 0);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4}( \\d\\d:\\d\\d:\\d\\d [AP]M)?$"))
                    .match(older.MSHFlexKidneyList->TextMatrix(r, 6)).hasMatch())
        << "TRANSDATE as every window shows a date: " << older.MSHFlexKidneyList->TextMatrix(r, 6).toStdString();
    older.MSHFlexKidneyList->setRow(r);
    ui::MsgBoxScript answers{ui::AnswerOk, ui::AnswerOk};
    QString opened;
    testsupport::whenModal([&](QWidget* w) {
        opened = w->objectName();
        w->close();
    });
    testsupport::click(older.cmdExit[1]);
    EXPECT_EQ(opened, "frmHemoSheet");
    // The picked row has to leave the admission's number and the type "I" in the session object,
    // because frmHemoSheet is closed at once here and gets nothing else from this test.
    EXPECT_EQ(session::HemoSessionObject().strGlobalIdnum(), "245001");
    EXPECT_EQ(session::HemoSessionObject().strGlobalPatientType(), "I");
}

// Closing the treatment sheet asks only when something was typed or changed;
// No keeps it open with its entries, Yes closes it; a save closes it without asking.
TEST_F(ResultEntryWindowTest, ClosingTheTreatmentSheetWithUnsavedEntriesAsksFirst) {
    const db::Recordset admission = db->call("Hemodialysis..spGetHemoAdmDetails", {"240102B"});
    // Each case pairs an edit with the answer to give and with what must follow. The edits cover a
    // typed box, a grid cell set by code and an option button, since each reports its change in a
    // different way.
    const struct { const char* why; std::function<void(frmTreatmentSheet&)> edit; int answer; bool asked, closed; } kCases[] = {
        {"nothing typed", [](frmTreatmentSheet&) {}, ui::AnswerYes, false, true},
        {"a weight typed, No", [](frmTreatmentSheet& s) { testsupport::typeInto(s.txtWT_Pre, "64"); }, ui::AnswerNo, true, false},
        {"a reading typed, Yes", [](frmTreatmentSheet& s) { s.flxDialysis->setTextMatrix(2, 1, "120/80"); }, ui::AnswerYes,
         true, true},
        {"an option chosen, No", [](frmTreatmentSheet& s) { s.optMachineTest[0]->setChecked(true); }, ui::AnswerNo, true, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        ui::MsgBoxScript answers{c.answer};
        frmTreatmentSheet sheet;
        // The sheet is filled from the admission before the case's edit is made. The first case
        // makes no edit and must close without a question, so the values put in by the opener must
        // not count as the nurse's entries.
        sheet.openNew(admission, "KS1005", "HD001");
        sheet.show();
        c.edit(sheet);
        sheet.close();
        // The size is asserted, not just expected, because the prompt is read from element 0 below
        // and that element exists only if a question was asked.
        ASSERT_EQ(answers.shown().size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(answers.shown()[0].prompt, "The sheet's entries typed are not saved and will be lost. Close the window anyway?");
        }
        EXPECT_EQ(sheet.isVisible(), !c.closed);
    }
    // A stored sheet reopened: only a change asks; Esc is a close too.
    ui::MsgBoxScript answers{ui::AnswerNo};
    frmTreatmentSheet stored;
    stored.showStored(db->call("Hemodialysis..spretrieveresults", {"1"}));
    stored.show();
    testsupport::typeInto(stored.txtHGB, "11.9");
    // Escape is sent to the box being edited, as a nurse would press it. It has to lead to the
    // same question as the close button, and the answer No has to leave both the window and the
    // typed 11.9 in place.
    QTest::keyClick(stored.txtHGB, Qt::Key_Escape);
    EXPECT_EQ(answers.shown().size(), 1u);
    EXPECT_TRUE(stored.isVisible());
    EXPECT_EQ(stored.txtHGB->text(), "11.9");
    // Saved, it closes without a question.
    testsupport::click(stored.cmdSave);
    // The count is still 1, from the Escape before. Only one answer was queued, and the save must
    // close the sheet without needing a second.
    EXPECT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(stored.result(), QDialog::Accepted);
    EXPECT_EQ(db->call("Hemodialysis..spretrieveresults", {"1"}).text("HGB"), "11.9");
}

} // namespace

// The waiting list holds sessions, not log-book lines: a cash session's supplies,
// a charged package's supplies, a late charge's supplies and a request are no
// rows of their own; two sessions charged on one slip are two rows, and each is
// documented by a sheet of its own through the window. The supplies of a slip
// leave the list with the last of its sessions; the patient's name is read whole.
TEST_F(ResultEntryWindowTest, TheWaitingListHasOneRowPerSessionAndEachGetsItsSheet) {
    // Adds one log-book line dated ten minutes before kNow. A null pointer for the slip, the
    // status or the request is stored as NULL. RecordStatus goes the other way round: it is an
    // empty text for an ordinary line and NULL for a request.
    const auto logbook = [this](const char* ref, const char* item, const char* dept, const char* status,
                                const char* request) {
        db->exec("insert into Hemodialysis..tbhemodialysisLogbook (HospNum, IdNum, RefNum, ItemID, RevenueID, "
                 "Description, Quantity, Amount, Status, RecordStatus, RequestNum, TransDate, RoomID, PatientType) "
                 "values ('00012346', '240102B', ?, ?, ?, ?, 1, 100, ?, ?, ?, ?, 'OPD', 'O')",
                 {ref ? QVariant(ref) : QVariant(), item, dept, QStringLiteral("ITEM ") + item,
                  status ? QVariant(status) : QVariant(), request ? QVariant() : QVariant(QStringLiteral("")),
                  request ? QVariant(request) : QVariant(), kNow.addSecs(-600)});
    };
    logbook("KS7001", "HD001", "HD", nullptr, nullptr);   // a paid cash session: the session and its dialyzer
    logbook("KS7001", "21001", "CS", nullptr, nullptr);
    logbook("K7002", "21004", "CS", "X", nullptr);         // a charged package's supplies
    // The package itself is a charge and has no log-book line of its own. This row is what makes
    // K7002 a session, listed under the item PK01, while the log-book line above gives only its
    // supplies.
    db->exec("insert into Hemodialysis..tbKidneyCharges (HospNum, IdNum, ItemID, Amount, Quantity, TransDate, RevenueID, "
             "Status, Description, RefNum) values ('00012346', '240102B', 'PK01', 6230, 1, ?, "
             "(select HemoPackageId from Hemodialysis..tbKidneySettings), 'X', 'HEMODIALYSIS PACKAGE', 'K7002')",
             {kNow.addSecs(-600)});
    // This line is like the supplies of K7002 in department and status; what it lacks is a package
    // charge under the same slip. That alone must keep it off the list.
    logbook("K7003", "21003", "CS", "X", nullptr);         // a late charge of supplies
    logbook(nullptr, "21007", "CS", nullptr, "HD30");      // a request
    logbook("KS7004", "HD001", "HD", nullptr, nullptr);    // two sessions on one slip
    logbook("KS7004", "HD002", "HD", nullptr, nullptr);
    logbook("KS7004", "21001", "CS", nullptr, nullptr);

    mode("RESULTENTRY", true);
    frmHemoResultEntry picker;
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    auto* list = picker.MSHKidneyPatient;
    // Reduces the list to the slips made by this test, each as slip and item, so the demo's own
    // sessions do not disturb the comparison. "KS7001" does not begin with "K7", which is why both
    // beginnings are tested. The order of the rows is kept and compared too.
    const auto waiting = [list] {
        QStringList rows;
        for (int r = 1; r < list->Rows(); ++r)
            if (list->TextMatrix(r, 5).startsWith(QLatin1String("K7")) ||
                list->TextMatrix(r, 5).startsWith(QLatin1String("KS7")))
                rows << list->TextMatrix(r, 5) + QLatin1Char('/') + list->TextMatrix(r, 7);
        return rows;
    };
    // Eight log-book lines and one charge give four rows. KS7004 appears twice because its two HD
    // lines are two sessions, while its 21001 line adds none.
    EXPECT_EQ(waiting(), (QStringList{"KS7001/HD001", "K7002/PK01", "KS7004/HD001", "KS7004/HD002"}));
    const int named = rowOf(list, 5, "KS7001");
    ASSERT_GT(named, 0);
    const QString name = list->TextMatrix(named, 4);
    EXPECT_TRUE(name.startsWith("BAUTISTA, ELENA")) << name.toStdString();
    // The name's width is measured in the list's own font, and the column must exceed it by more
    // than 6 pixels, so the check follows the font in use and not a fixed width.
    EXPECT_GT(list->columnWidth(4), list->fontMetrics().horizontalAdvance(name) + 6) << "the name is read whole";

    const auto documentRow = [&](const char* ref, const char* item) {
        SCOPED_TRACE(std::string(ref) + "/" + item);
        int row = -1;
        // The slip alone does not name a row, since KS7004 has two. Slip and item together do, and
        // the item is checked again on the opened sheet to prove that the right one of the two was
        // handed over.
        for (int r = 1; r < list->Rows(); ++r)
            if (list->TextMatrix(r, 5) == QLatin1String(ref) && list->TextMatrix(r, 7) == QLatin1String(item)) row = r;
        ASSERT_GT(row, 0);
        testsupport::ModalAnswers road;
        // The handler is set up before the mouse clicks because the sheet is modal. It captures
        // the item by value, and it ends with a real click on Save, which closes the sheet if the
        // save succeeds.
        road.drive(QStringLiteral("frmTreatmentSheet"), [item](QWidget* w) {
            auto* sheet = qobject_cast<frmTreatmentSheet*>(w);
            ASSERT_NE(sheet, nullptr);
            EXPECT_EQ(sheet->txtItemID->text(), QLatin1String(item));
            testsupport::typeText(sheet->txtPrimed, "ana cruz");
            QTest::mouseClick(sheet->cmdSave, Qt::LeftButton);
        });
        // The row is worked with real mouse events at the middle of its name cell, not by setRow
        // and an emitted signal. This also proves that a click selects the row that the double
        // click then opens.
        const QPoint cell = list->visualRect(list->model()->index(row, 4)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell);
        ASSERT_TRUE(QTest::qWaitFor([&road] { return road.done(); }, 30000)) << road.answered().join(" | ").toStdString();
        // The count is taken by slip and item together. A sheet stored under the other session of
        // the same slip would give 0 here, and a second one for this session would give 2.
        EXPECT_EQ(db->scalar("select count(*) from Hemodialysis..tbHemoTreatmentSheet where IdNum = '240102B' "
                             "and RefNum = ? and ItemID = ?", {ref, item}).toInt(), 1);
        testsupport::click(picker.cmdSearch);   // the list read again
    };
    const auto slipLinesWaiting = [this](const char* ref) {
        // In SQL a comparison with NULL is not true, so a line whose RecordStatus is NULL would
        // not be counted. The lines with a slip number were given an empty text for this reason,
        // and each of them counts until its status becomes 'R'.
        return db->scalar("select count(*) from Hemodialysis..tbhemodialysisLogbook where RefNum = ? "
                          "and RecordStatus <> 'R'", {ref}).toInt();
    };
    // The second session of the slip is documented first, so the list must lose exactly that row
    // and not simply the slip's first one. Of the slip's three lines, HD001 and the supplies 21001
    // remain, which makes the 2 below.
    documentRow("KS7004", "HD002");
    EXPECT_EQ(waiting(), (QStringList{"KS7001/HD001", "K7002/PK01", "KS7004/HD001"}));
    EXPECT_EQ(slipLinesWaiting("KS7004"), 2) << "the other session and the slip's supplies still wait";
    // This is the last session on KS7004, so its supplies must leave with it and the count goes
    // from 2 to 0. K7002 has only one session, so a single sheet clears that slip.
    documentRow("KS7004", "HD001");
    documentRow("K7002", "PK01");
    EXPECT_EQ(waiting(), QStringList{"KS7001/HD001"});
    EXPECT_EQ(slipLinesWaiting("KS7004"), 0);
    EXPECT_EQ(slipLinesWaiting("K7002"), 0);
    // K7003 was never listed and no sheet was made for it, so its line has to stay as it was while
    // the other slips are settled.
    EXPECT_EQ(slipLinesWaiting("K7003"), 1) << "a late charge is no session";
}
