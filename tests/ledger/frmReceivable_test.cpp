#include "ledger/frmReceivable.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "charging/ChargeEntryGrid.h"
#include "charging/ChargeTestData.h"
#include "charging/Receivable.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/reporting/PagedReport.h"
#include "platform/reporting/Report.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MsgBox.h"
#include "reports/ReportHelpers.h"
#include "session/Session.h"
#include "support/ModalAnswers.h"
#include "support/SessionDb.h"
#include "support/SessionOverRelay.h"
#include "support/WidgetDriver.h"
#include "HemoPaths.h"

using charging::ChargeLine;
using namespace testsupport;

namespace {

using chargetest::line;

struct ReceivableEntryTest : ::testing::Test {
    testsupport::SessionDb db;
    std::unique_ptr<frmReceivable> w;

    ReceivableEntryTest() {
        chargetest::seedReceivableUnit(db);
        w = std::make_unique<frmReceivable>();
    }

    int count(const QString& sql, const db::Params& params = {}) { return db.scalar(sql, params).toInt(); }
    int counter() { return count("select ChargeSlip from Hemodialysis..tbKidneyChargeSlip where CounterID = 'UNIT'"); }
    QString cell(int row, int col) const { return w->grdTable->TextMatrix(row, col); }
    void addLines(const QList<ChargeLine>& lines) {
        charging::appendLines(*w->grdTable, lines, w->entry().columns());
    }

    // Types into the cell editor and presses Enter; the messages shown.
    QStringList key(const QString& typed) {
        ui::MsgBoxScript boxes{ui::AnswerYes};
        w->txtEntry->setText(typed);
        int enter = 13;
        w->entry().keyDown(enter);
        return testsupport::prompts(boxes);
    }

    // Types the search text in the last-name box under the kind given and picks
    // the first listed stay (or closes the picker); the messages shown.
    QStringList choose(const QString& search, int kind, bool pick = true, std::function<void()> beforePick = {}) {
        ui::MsgBoxScript boxes;
        w->optType[size_t(kind)]->setChecked(true);
        w->txtSname->setText(search);   // typed as a whole: the key driver knows no "Ñ"
        whenModal([pick, beforePick](QWidget* picker) {
            if (beforePick) beforePick();
            if (pick) click(find<QPushButton>(picker, "cmdSelect"));
            else picker->close();
        });
        pressKey(w->txtSname, Qt::Key_Return);
        return testsupport::prompts(boxes);
    }
};

TEST_F(ReceivableEntryTest, OpensOnOutPatientsWithItsPanelsAndNoPatient) {
    EXPECT_EQ(w->windowTitle(), "Receivable Entry");
    EXPECT_TRUE(w->optType[0]->isChecked());
    EXPECT_FALSE(w->fmeGrid->isEnabled());
    EXPECT_FALSE(w->fmSenior->isVisibleTo(w.get()));
    EXPECT_EQ(w->grdTable->Cols(), 11);
    EXPECT_EQ(w->txtGross->text(), "0.00");
    const int active = count("select count(*) from Build_File..tbCoRevenueCode where KidneyActive = 'Y'");
    const QString first = db.scalar("select min(RevenueID) from Build_File..tbCoRevenueCode where KidneyActive = 'Y'").toString();
    ASSERT_GT(active, 4);
    EXPECT_EQ(w->grdRevenue->Rows(), active + 1);
    EXPECT_EQ(w->grdRevenue->TextMatrix(0, 0), "Code");
    EXPECT_EQ(w->grdRevenue->TextMatrix(1, 0), first + " -");
    EXPECT_TRUE(w->lblDept[0]->text().startsWith(first + " - "));
    EXPECT_FALSE(w->lblDept[3]->text().isEmpty());
    EXPECT_EQ(w->lblDept[4]->text(), "");
    EXPECT_FALSE(w->fraDepartment->isVisibleTo(w.get()));
    EXPECT_TRUE(session::state().ReceivableFormValue);
    {
        ui::MsgBoxScript boxes;
        click(w->cmdListCharges);
        EXPECT_EQ(prompts(boxes), QStringList{"No Patient Found."});
        EXPECT_EQ(boxes.shown()[0].title, "Message Alert");
    }
    click(w->cmdClose);
    EXPECT_FALSE(session::state().ReceivableFormValue);
}

// Each choice fills the patient, its price class and room (the session's too),
// or is refused leaving the earlier choice in place.
TEST_F(ReceivableEntryTest, AChoiceFillsClassAndRoomUnlessTheAccountIsClosedOrUnreadable) {
    const QString closed = charging::lateChargesClosedMessage();
    std::function<void()> dropStay = [this] { db.exec("delete from Patient_Data..tbPatient where IdNum = '246001'"); };
    const struct {
        const char* why; const char* search; int kind; std::function<void()> beforePick;
        QStringList prompts; const char* idNum; const char* first; const char* roomClass; const char* room;
    } kSteps[] = {
        {"a visit: class A, room OPD", "246004B", 0, {}, {}, "246004B", "ELENA", "A", "OPD"},
        {"an admission: its room's class and room", "246003", 1, {}, {}, "246003", "JOSE", "D", "ICU-1"},
        {"closed to late charges: refused", "246002", 1, {}, {closed}, "246003", "JOSE", "D", "ICU-1"},
        {"account unreadable: refused", "246001", 1, dropStay,
         {"No admission or visit 246001 was found."}, "246003", "JOSE", "D", "ICU-1"},
    };
    for (const auto& s : kSteps) {
        SCOPED_TRACE(s.why);
        EXPECT_EQ(choose(QString::fromLatin1(s.search), s.kind, true, s.beforePick), s.prompts);
        EXPECT_EQ(w->txtIDnum->text(), s.idNum);
        EXPECT_EQ(w->txtFname->text(), s.first);
        EXPECT_EQ(w->txtRoomClassID->text(), s.roomClass);
        EXPECT_EQ(w->txtRoom->text(), s.room);
        EXPECT_EQ(session::state().CurrentRoomClass, s.roomClass);
        EXPECT_EQ(session::state().CurrentRoom, s.room);
        EXPECT_TRUE(w->fmeGrid->isEnabled());
        EXPECT_TRUE(w->cmdSave->isEnabled());
    }
}

// The senior frame follows the patient chosen last, and a new patient starts
// with no lines and no gross.
TEST_F(ReceivableEntryTest, ANewPatientResetsTheSeniorFrameAndTheLines) {
    db.exec("update Patient_Data..tbMaster set SeniorCitizen = 1 where HospNum = '00012347'");
    db.exec("update Patient_Data..tbMaster set SeniorCitizen = 0 where HospNum = '00012346'");
    ASSERT_TRUE(choose("246003", 1).isEmpty());
    EXPECT_TRUE(w->fmSenior->isVisibleTo(w.get()));
    EXPECT_TRUE(w->IsSeniorCitizen());
    addLines({line("HD", "HD001", "1", "3500.00", "3500.00")});
    w->entry().ComputeGrandTotal();
    EXPECT_EQ(w->txtGross->text(), "3500.00");
    ASSERT_TRUE(choose("246004B", 0).isEmpty());
    EXPECT_FALSE(w->fmSenior->isVisibleTo(w.get()));
    EXPECT_FALSE(w->IsSeniorCitizen());
    EXPECT_EQ(w->grdTable->Rows(), 2);
    EXPECT_FALSE(w->QualifiedRow(1));
    EXPECT_EQ(w->txtGross->text(), "0.00");
}

// The engine's line entry in this mode: services at the class rate, a class
// without a rate and a doctor's fee typed in Amount, medicines at the senior's
// in-patient price.
TEST_F(ReceivableEntryTest, LinesArePricedByTheClassAndTheirAmountsTypedWhereNoneIsFound) {
    db.exec("update Build_File..tbCoRoom set RoomClassID = 'I' where RoomID = 'ICU-1'");
    db.exec("update Patient_Data..tbMaster set SeniorCitizen = 1 where HospNum = '00012347'");
    ASSERT_TRUE(choose("246004B", 0).isEmpty());
    key("HD");
    EXPECT_EQ(cell(1, 8), "N");
    EXPECT_EQ(cell(1, 9), "N");
    key("HD001");
    EXPECT_EQ(cell(1, 4), "3500.00");
    EXPECT_EQ(w->grdTable->Col(), 5);
    key("2");
    EXPECT_EQ(cell(1, 6), "7000");
    EXPECT_EQ(w->grdTable->Row(), 2);
    key("MD");
    key("D0101");
    EXPECT_EQ(cell(2, 3), "(PF) DR. SANTOS, MIGUEL");
    EXPECT_EQ(cell(2, 4), "");
    EXPECT_EQ(cell(2, 5), "1");
    EXPECT_EQ(w->grdTable->Col(), 6);
    key("1500");
    EXPECT_EQ(cell(2, 6), "1500.00");
    EXPECT_EQ(w->txtGross->text(), "8500.00");

    ASSERT_TRUE(choose("246003", 1).isEmpty());   // room class I, a senior
    key("HD");
    key("HD001");
    EXPECT_EQ(cell(1, 4), "0.00");
    EXPECT_EQ(cell(1, 8), "Y");
    key("1");
    EXPECT_EQ(w->grdTable->Col(), 6);
    key("900");
    EXPECT_EQ(cell(1, 6), "900.00");
    key("CS");
    EXPECT_EQ(cell(2, 7), "21");
    EXPECT_EQ(cell(2, 9), "Y");
    key("21001");
    EXPECT_EQ(cell(2, 4), "1450.00");
    key("2");
    EXPECT_EQ(cell(2, 6), "2900");
    EXPECT_EQ(w->txtGross->text(), "3800.00");
}

// An exam or a supply already on another line is refused with this grid's own
// messages, and the code typed is emptied for another try.
TEST_F(ReceivableEntryTest, AnItemAlreadyOnAnotherLineIsRefusedAndItsCodeEmptied) {
    ASSERT_TRUE(choose("246004B", 0).isEmpty());
    for (const char* typed : {"HD", "HD001", "2", "CS", "21001", "2"}) ASSERT_TRUE(key(typed).isEmpty()) << typed;
    ASSERT_EQ(w->grdTable->Row(), 3);

    key("HD");
    EXPECT_EQ(key("HD001"), QStringList{"Exam already selected."});
    EXPECT_EQ(cell(3, 2), "");
    EXPECT_EQ(w->txtEntry->text(), "");
    EXPECT_EQ(w->grdTable->Col(), 2);

    w->grdTable->setTextMatrix(3, 1, QString());
    w->grdTable->setCol(1);
    key("CS");
    EXPECT_EQ(key("21001"), (QStringList{"Supply already selected.", "Invalid Code"}));
    EXPECT_EQ(cell(3, 2), "");
    EXPECT_EQ(cell(3, 3), "");
    EXPECT_EQ(w->txtGross->text(), "9900.00");
}

// The older window says its own messages: an empty quantity, a medicine or
// supply look-up that failed.
TEST_F(ReceivableEntryTest, AnEmptyQuantityAndAFailedLookUpShowTheWindowsOwnMessages) {
    ASSERT_TRUE(choose("246004B", 0).isEmpty());
    key("HD");
    key("HD001");
    ASSERT_EQ(w->grdTable->Col(), 5);
    {
        ui::MsgBoxScript boxes;
        w->txtEntry->clear();
        int enter = 13;
        w->entry().keyDown(enter);
        ASSERT_EQ(prompts(boxes), QStringList{"Input quantity."});
        EXPECT_EQ(boxes.shown()[0].buttons, ui::IconWarning);
    }
    EXPECT_EQ(w->grdTable->Col(), 5);
    EXPECT_EQ(cell(1, 6), "");
    ASSERT_TRUE(key("2").isEmpty());

    key("CS");
    db.exec("drop table Inventory..tbinvent");
    ui::MsgBoxScript boxes;
    w->txtEntry->setText("21001");
    int enter = 13;
    w->entry().keyDown(enter);
    ASSERT_EQ(prompts(boxes), QStringList{"Unknown error occurred."});
    EXPECT_EQ(boxes.shown()[0].buttons, ui::OkOnly);
    EXPECT_EQ(cell(2, 1), "CS");
    EXPECT_EQ(cell(2, 3), "") << "nothing of the item was written";
    EXPECT_EQ(w->grdTable->Col(), 2);
}

// A doctor picked by name from the pick list takes the fee typed next, as one
// typed by code does: the line entry has the keys again once the list closes.
TEST_F(ReceivableEntryTest, ADoctorPickedFromTheListTakesTheFeeTypedNext) {
    ASSERT_TRUE(choose("246004B", 0).isEmpty());
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    auto typeEnter = [](const QString& text) {
        QApplication::processEvents();   // what the window does between two keys
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        QTest::keyClicks(focus, text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    };
    QTest::mouseClick(w->txtEntry, Qt::LeftButton);
    typeEnter("MD");
    whenModal([](QWidget* list) {
        auto* codes = find<ui::FlexGrid>(list, "grdCodes");
        for (int r = 1; r < codes->Rows(); ++r)
            if (codes->TextMatrix(r, 1).startsWith(QLatin1String("SANTOS"))) codes->setRow(r);
        click(find<QPushButton>(list, "cmdSelect"));
    });
    typeEnter("0");
    EXPECT_EQ(cell(1, 3), "(PF) DR. SANTOS, MIGUEL");
    typeEnter("1500");
    EXPECT_EQ(cell(1, 6), "1500.00");
    EXPECT_EQ(w->txtGross->text(), "1500.00");
}

TEST_F(ReceivableEntryTest, DeleteAndF3RemoveTheCurrentLineAndRetotal) {
    ASSERT_TRUE(choose("246004B", 0).isEmpty());
    {
        ui::MsgBoxScript boxes;
        click(w->cmdDelete);
        EXPECT_EQ(prompts(boxes), QStringList{"Row cannot be deleted because there are no entries yet."});
    }
    addLines({line("HD", "HD001", "1", "3500.00", "3500.00"), line("HD", "HD003", "1", "450.00", "450.00")});
    w->entry().ComputeGrandTotal();
    w->grdTable->setRow(1);
    {
        ui::MsgBoxScript boxes{ui::AnswerYes};
        click(w->cmdDelete);
        EXPECT_EQ(prompts(boxes), QStringList{"Are you sure to delete the request?"});
    }
    EXPECT_EQ(cell(1, 2), "HD003");
    EXPECT_EQ(w->txtGross->text(), "450.00");
    // F3 typed in the cell editor is the editor's: the line stays.
    w->show();
    w->grdTable->setRow(1);
    w->grdTable->setCol(1);
    w->grdTable->editCell(1, 1);
    pressKey(w->txtEntry, Qt::Key_F3);
    EXPECT_EQ(cell(1, 2), "HD003");
    pressKey(w->grdTable, Qt::Key_F3);
    EXPECT_EQ(cell(1, 2), "");
    EXPECT_EQ(w->txtGross->text(), "0.00");
}

// Every refusal before the validation: its message, nothing written, no slip
// drawn, the window still open with its lines.
TEST_F(ReceivableEntryTest, RefusedSavesWriteNothing) {
    ChargeLine particularOnly;
    particularOnly.description = "LOOSE TEXT";
    const struct {
        const char* why; bool patient; QList<ChargeLine> lines; QString prompt; int cursorRow;
    } kCases[] = {
        {"particular without codes", true, {particularOnly}, "Please check your entry for Department Code and Item Code.", -1},
        {"code without department", true, {line("", "HD001", "1", "3500", "3500")},
         "Department Code is Missing. Please check your entry.", -1},
        {"department without code", true, {line("HD", "", "1", "3500", "3500")},
         "Item Code is Missing. Please check your entry.", -1},
        {"no quantity", true, {line("HD", "HD001", "", "3500", "3500")}, "Quantity is Missing. Please check your entry.", -1},
        {"zero amount, the cursor on its department", true,
         {line("HD", "HD003", "1", "450", "450"), line("HD", "HD001", "1", "0.00", "0.00")},
         "Cannot save zero amount for the exam HD001.", 2},
        {"line checks before the zero amount", true,
         {line("HD", "HD001", "1", "0.00", ""), line("HD", "", "1", "3500", "3500")},
         "Item Code is Missing. Please check your entry.", -1},
        {"no patient", false, {line("HD", "HD001", "1", "3500", "3500")}, "No Patient Found.", -1},
        {"no line", true, {}, "Can't Save a Blank Charge!! Enter a Charge first.....", -1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        w = std::make_unique<frmReceivable>();
        if (c.patient) {
            ASSERT_TRUE(choose("246001", 1).isEmpty());
        }
        addLines(c.lines);
        const int before = counter();
        for (QPushButton* save : {w->cmdSave, w->cmdPrint}) {
            ui::MsgBoxScript boxes;
            save->setEnabled(true);
            click(save);
            EXPECT_EQ(prompts(boxes), QStringList{c.prompt});
            EXPECT_EQ(counter(), before);
            EXPECT_EQ(count("select count(*) from Hemodialysis..tbKidneyCharges where IdNum = '246001'"), 0);
            EXPECT_EQ(w->result(), 0);
            if (c.cursorRow > 0) {
                EXPECT_EQ(w->grdTable->Row(), c.cursorRow);
                EXPECT_EQ(w->grdTable->Col(), 1);
            }
        }
        EXPECT_EQ(w->entry().lines().size(), c.lines.size() + 1);   // the lines stay, with the entry row
    }
}

// One slip: the service and the doctor's fee as charging rows each with its cash
// update, the supply as a stock-card movement with its package code, billing's
// update once; the validated user in the rows; the window closes.
TEST_F(ReceivableEntryTest, ASaveWritesEveryLineUnderOneSlipAndCloses) {
    ASSERT_TRUE(choose("246001", 1).isEmpty());
    addLines({line("HD", "HD001", "1", "3500.00", "3500.00"), line("CS", "21001", "2", "1450.00", "2900.00", "", "PK01"),
              line("MD", "D0102", "1", "", "1500.00")});
    const int before = counter();
    ui::MsgBoxScript boxes;
    chargetest::validateWhenAsked("1002", "nurse2");
    click(w->cmdSave);
    EXPECT_EQ(prompts(boxes), QStringList{"Record Saved!"});
    EXPECT_EQ(boxes.shown()[0].title, "Message");
    const QString slip = QStringLiteral("C%1K").arg(before);
    EXPECT_EQ(w->SavedChargeSlip(), slip);
    EXPECT_EQ(counter(), before + 1);
    EXPECT_EQ(count("select count(*) from Hemodialysis..tbKidneyCharges where IdNum = '246001' and RefNum = ? "
                    "and UserID = '1002' and RoomID = '202-S' and DeptLabel = 'HD' and PatientType = 'I' and CashFlag = 'Y'",
                    {slip}), 2);
    EXPECT_EQ(count("select count(*) from Hemodialysis..tbKidneyCharges where RefNum = ? and ItemID = '21001'", {slip}), 0);
    EXPECT_EQ(count("select count(*) from Inventory..tbInvStockCard where IdNum = '246001' and RefNum = ? "
                    "and ItemID = '21001' and PackageID = 'PK01'", {slip}), 1);
    EXPECT_EQ(db.scalar("select LateChargesStatus from Patient_Data..tbPatient where IdNum = '246001'").toString(), "0");
    EXPECT_EQ(w->result(), int(QDialog::Accepted));
    EXPECT_TRUE(w->txtSname->text().isEmpty());
}

// A statement failing part-way (the cash update after the charging rows) leaves
// nothing: no row, no movement, no slip, no billing mark; the window keeps its lines.
TEST_F(ReceivableEntryTest, AKilledSaveLeavesNothing) {
    ASSERT_TRUE(choose("246001", 1).isEmpty());
    addLines({line("CS", "21001", "1", "1450.00", "1450.00"), line("HD", "HD001", "1", "3500.00", "3500.00")});
    db.exec("drop table Billing..tbCashAssessment");
    const int before = counter();
    ui::MsgBoxScript boxes;
    chargetest::validateWhenAsked("1002", "nurse2");
    click(w->cmdSave);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.shown()[0].prompt.startsWith("The charges were not saved: "));
    EXPECT_EQ(counter(), before);
    EXPECT_EQ(count("select count(*) from Hemodialysis..tbKidneyCharges where IdNum = '246001'"), 0);
    EXPECT_EQ(count("select count(*) from Inventory..tbInvStockCard where IdNum = '246001'"), 0);
    EXPECT_TRUE(db.scalar("select LateChargesStatus from Patient_Data..tbPatient where IdNum = '246001'").isNull());
    EXPECT_EQ(w->result(), 0);
    EXPECT_EQ(cell(2, 2), "HD001");
}

TEST_F(ReceivableEntryTest, SavePrintShowsTheSlipOfThePosting) {
    SetProgramFolder(QStringLiteral(HEMO_REPORTS_DIR "/.."));
    ASSERT_TRUE(choose("246004B", 0).isEmpty());
    addLines({line("HD", "HD001", "1", "3500.00", "3500.00")});
    QString shown, caption, body;
    ui::MsgBoxScript boxes;
    whenModal([&](QWidget* validation) {
        whenModal([&](QWidget* viewer) {
            const auto& report = session::state().CurrentReport;
            shown = QFileInfo(report->fileName()).fileName();
            caption = viewer->windowTitle();
            body = report->render()->bodyText();
            viewer->close();
        });
        typeText(find<QLineEdit>(validation, "txtUserID"), "1002");
        pressKey(find<QLineEdit>(validation, "txtUserID"), Qt::Key_Return);
        typeText(find<QLineEdit>(validation, "txtAccessCode"), "nurse2");
        pressKey(find<QLineEdit>(validation, "txtAccessCode"), Qt::Key_Return);
    });
    click(w->cmdPrint);
    EXPECT_TRUE(prompts(boxes).isEmpty());
    EXPECT_EQ(shown, "Chargeslip.RPT");
    EXPECT_EQ(caption, "Print ChargeSlip");
    EXPECT_TRUE(body.contains(w->SavedChargeSlip())) << body.toStdString();
    EXPECT_TRUE(body.contains("HD001")) << body.toStdString();
    EXPECT_EQ(w->result(), int(QDialog::Accepted));
    SetProgramFolder(QString());
}

// The search text reaches the picker as typed: quotes, "%", "_" and "Ñ" are
// letters, found as such and matching nothing else.
TEST_F(ReceivableEntryTest, SearchTextIsKeptAndFoundAsTyped) {
    db.exec("insert into Patient_Data..tbMaster (HospNum, LastName, FirstName, MiddleName, SeniorCitizen) "
            "values ('00019901', ?, 'ROSA', '', 0)",
            {QStringLiteral("O'PEÑA_100%")});
    db.exec("insert into Patient_Data..tbOutPatient (IdNum, HospNum, AdmDate, UserID, isHemodialysis, OPDStatus, "
            "PatientType, Age, Latecharges) values ('299001B', '00019901', ?, '1001', 0, '', 'O', '', 1)",
            {QDateTime(QDate(2026, 11, 2), QTime(9, 0))});
    const struct { QString typed; const char* idNum; } kCases[] = {
        {QStringLiteral("O'PEÑA_100%"), "299001B"},
        {QStringLiteral("o'peña_1"), "299001B"},
        {QStringLiteral("O'PE%"), ""},
        {QStringLiteral("O_PEÑA"), ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.typed.toStdString());
        w = std::make_unique<frmReceivable>();
        choose(c.typed, 0, *c.idNum != 0);
        EXPECT_EQ(w->txtIDnum->text(), c.idNum);
        EXPECT_EQ(w->txtSname->text(), *c.idNum ? QStringLiteral("O'PEÑA_100%") : c.typed);
    }
}

} // namespace

// A line typed and not saved is named before the window closes, by its Close
// button or its title bar's close; No keeps the window and the line.
TEST_F(ReceivableEntryTest, ClosingOverATypedLineAsksFirst) {
    ASSERT_TRUE(choose("246004B", 0).isEmpty());
    w->show();
    QApplication::setActiveWindow(w.get());
    {
        ui::MsgBoxScript boxes{ui::AnswerYes};
        QTest::keyClicks(w->txtEntry, "HD");
        QTest::keyClick(w->txtEntry, Qt::Key_Return);
    }
    testsupport::RealMessageBoxes real;
    const struct { bool titleBar; const char* answer; } kCases[] = {{false, "No"}, {true, "No"}, {true, "Yes"}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.titleBar ? "title bar, " : "Close, ") + c.answer);
        testsupport::ModalAnswers road;
        road.click(QStringLiteral("1 charge line typed is not saved and will be lost. Close the window anyway?"),
                   QLatin1String(c.answer));
        if (c.titleBar) QTimer::singleShot(0, w.get(), [this] { w->close(); });
        else QTest::mouseClick(w->cmdClose, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&road] { return road.done(); }, 10000)) << road.answered().join(" | ").toStdString();
        QTest::qWait(20);
        EXPECT_EQ(w->isVisible(), QLatin1String(c.answer) == QLatin1String("No"));
        if (w->isVisible()) {
            EXPECT_EQ(cell(1, 1), "HD");
        }
    }
}

namespace {
struct ReceivableOverTheNetwork : testsupport::OverTheNetwork<ReceivableEntryTest> {
    // "C12K: HD001 x 1 = 3500.00" for each charge row of the stay (246001 unless named) posted after the row `after`.
    QStringList postedSince(int after, const QString& idNum = QStringLiteral("246001")) {
        QStringList out;
        const db::Recordset rs = db.query("select RefNum, ItemID, Quantity, Amount from Hemodialysis..tbKidneyCharges "
                                          "where IdNum = ? and ChargeID > ? and Status = 'X' order by ChargeID",
                                          {idNum, after});
        for (int r = 0; r < rs.RecordCount(); ++r)
            out << QStringLiteral("%1: %2 x %3 = %4")
                       .arg(rs.value(r, 0).toString().trimmed(), rs.value(r, 1).toString().trimmed())
                       .arg(rs.value(r, 2).toDouble())
                       .arg(rs.value(r, 3).toDouble(), 0, 'f', 2);
        return out;
    }
    int lastCharge() { return count("select coalesce(max(ChargeID), 0) from Hemodialysis..tbKidneyCharges"); }
    // Save pressed, its commit's answer lost and the server out of reach to ask: in doubt, the lines stay.
    void saveInDoubt() {
        ui::MsgBoxScript boxes;
        whenModal([this](QWidget* validation) {
            typeText(find<QLineEdit>(validation, "txtUserID"), QStringLiteral("1002"));
            pressKey(find<QLineEdit>(validation, "txtUserID"), Qt::Key_Return);
            typeText(find<QLineEdit>(validation, "txtAccessCode"), QStringLiteral("nurse2"));
            pressKey(find<QLineEdit>(validation, "txtAccessCode"), Qt::Key_Return);
            network->relay().cutAtNextCommit(testsupport::Relay::Cut::AfterCommit);
            network->relay().holdOff();
        });
        click(w->cmdSave);
        EXPECT_EQ(prompts(boxes), QStringList{db::outcomeUnknownMessage()});
        network->relay().letIn();
    }
    // Save pressed and validated: what it says.
    QStringList save() {
        ui::MsgBoxScript boxes;
        chargetest::validateWhenAsked("1002", "nurse2");
        click(w->cmdSave);
        return prompts(boxes);
    }
    // The lines on screen: "HD001 x 1 = 3500".
    QStringList onScreen() {
        const charging::ChargeColumns col = w->entry().columns();
        QStringList out;
        for (int r = 1; r < w->grdTable->Rows(); ++r)
            if (!cell(r, col.item).trimmed().isEmpty())
                out << QStringLiteral("%1 x %2 = %3").arg(cell(r, col.item), cell(r, col.quantity), cell(r, col.amount));
        return out;
    }
};
}

// The save's commit cut by the network (PostgreSQL only): before it reached the
// server, the nurse reads that nothing was saved, in those words alone, with the
// lines still there; after the server kept it, the save goes on as saved, once.
TEST_F(ReceivableOverTheNetwork, ASaveCutAtItsCommitIsToldAsTheServerDid) {
    const struct { const char* why; testsupport::Relay::Cut cut; bool stored; } kCuts[] = {
        {"cut before the commit reached the server", testsupport::Relay::Cut::BeforeCommit, false},
        {"the server committed, its answer lost", testsupport::Relay::Cut::AfterCommit, true},
    };
    for (const auto& k : kCuts) {
        SCOPED_TRACE(k.why);
        w = std::make_unique<frmReceivable>();
        ASSERT_TRUE(choose("246001", 1).isEmpty());
        addLines({line("HD", "HD001", "1", "3500.00", "3500.00")});
        const int before = count("select count(*) from Hemodialysis..tbKidneyCharges where IdNum = '246001'");
        const int cuts = network->relay().cuts();
        ui::MsgBoxScript boxes;
        whenModal([this, &k](QWidget* validation) {
            typeText(find<QLineEdit>(validation, "txtUserID"), QStringLiteral("1002"));
            pressKey(find<QLineEdit>(validation, "txtUserID"), Qt::Key_Return);
            typeText(find<QLineEdit>(validation, "txtAccessCode"), QStringLiteral("nurse2"));
            pressKey(find<QLineEdit>(validation, "txtAccessCode"), Qt::Key_Return);
            network->relay().cutAtNextCommit(k.cut);   // the validation's own log is written by now
        });
        click(w->cmdSave);
        EXPECT_EQ(network->relay().cuts(), cuts + 1) << "the save's commit was cut";
        if (k.stored) {
            EXPECT_EQ(prompts(boxes), QStringList{"Record Saved!"});
            EXPECT_EQ(count("select count(*) from Hemodialysis..tbKidneyCharges where IdNum = '246001'"), before + 1);
        } else {
            EXPECT_EQ(prompts(boxes), QStringList{db::serverUnreachableMessage()});
            EXPECT_EQ(count("select count(*) from Hemodialysis..tbKidneyCharges where IdNum = '246001'"), before);
            EXPECT_EQ(cell(1, 2), "HD001") << "the line stays";
        }
    }
}

// A save whose answer was lost, found stored at the next Save after the lines were
// changed (PostgreSQL only): the slip of the try stored holds what it held, only what
// it does not hold stays on screen, the words say which is which, and Save as told
// posts that once, on a slip of its own. Each slip is read back from the database
// with the money as typed.
TEST_F(ReceivableOverTheNetwork, AChangeAfterALostAnswerIsSplitByWhatItsSlipHolds) {
    const auto col = [this] { return w->entry().columns(); };
    const struct {
        const char* what;
        std::function<void()> make;
        const char* stored;   // after "charge slip <the stored slip>: "
        const char* left;
        QStringList onScreen;                     // the lines left: "HD001 x 1 = 3500"
        std::vector<std::pair<bool, const char*>> read;   // each row posted: on the stored slip?, "HD001 x 1 = 3500.00"
    } kChanges[] = {
        {"a line added", [&] { addLines({line("HD", "HD003", "1", "1000.00", "1000.00")}); }, "HD HD001 x 1 (3,500.00)",
         "HD HD003 x 1 (1,000.00)", {"HD003 x 1 = 1000.00"}, {{true, "HD001 x 1 = 3500.00"}, {false, "HD003 x 1 = 1000.00"}}},
        {"a quantity raised: the units added, a line of their own",
         [&] {
             w->grdTable->setTextMatrix(1, col().quantity, QStringLiteral("2"));
             w->grdTable->setTextMatrix(1, col().amount, QStringLiteral("7000.00"));
         },
         "HD HD001 x 1 (3,500.00)", "HD HD001 x 1 (3,500.00), the units you added to the 1 stored", {"HD001 x 1 = 3500"},
         {{true, "HD001 x 1 = 3500.00"}, {false, "HD001 x 1 = 3500.00"}}},
        {"the amount typed over: stays as posted, to be cancelled",
         [&] { w->grdTable->setTextMatrix(1, col().amount, QStringLiteral("3000.00")); },
         "HD HD001 x 1 (3,500.00), which you changed to x 1 (3,000.00) since: cancel it from the List of Charges Entered "
         "and charge it again to change it",
         "", {}, {{true, "HD001 x 1 = 3500.00"}}},
        {"the line removed and another typed",
         [&] {
             w->entry().DeleteRow(1);
             addLines({line("HD", "HD003", "1", "1000.00", "1000.00")});
         },
         "HD HD001 x 1 (3,500.00), which you removed since: cancel it from the List of Charges Entered to take it back",
         "HD HD003 x 1 (1,000.00)", {"HD003 x 1 = 1000.00"},
         {{true, "HD001 x 1 = 3500.00"}, {false, "HD003 x 1 = 1000.00"}}},
    };
    for (const auto& k : kChanges) {
        SCOPED_TRACE(k.what);
        w = std::make_unique<frmReceivable>();
        ASSERT_TRUE(choose("246001", 1).isEmpty());
        addLines({line("HD", "HD001", "1", "3500.00", "3500.00")});
        const int after = lastCharge();
        saveInDoubt();
        const QStringList first = postedSince(after);
        ASSERT_EQ(first.size(), 1) << "the try in doubt, stored";
        const QString storedSlip = first.front().section(QLatin1Char(':'), 0, 0);
        ASSERT_EQ(cell(1, col().item), "HD001") << "the line stays on screen";
        k.make();
        EXPECT_EQ(save(), QStringList{db::earlierSaveStoredSplitMessage(
                              QStringLiteral("charge slip %1: %2").arg(storedSlip, QLatin1String(k.stored)),
                              QLatin1String(k.left))});
        EXPECT_EQ(onScreen(), k.onScreen) << "only what the slip does not hold";
        if (!k.onScreen.isEmpty()) {
            EXPECT_EQ(save(), QStringList{"Record Saved!"});
        }
        // Read back: the stored slip as first typed, what was left once on a slip of its own.
        QStringList expected;
        QString leftSlip;
        for (const QString& row : postedSince(after))
            if (!row.startsWith(storedSlip + QLatin1Char(':'))) leftSlip = row.section(QLatin1Char(':'), 0, 0);
        for (const auto& [onStored, row] : k.read)
            expected << QStringLiteral("%1: %2").arg(onStored ? storedSlip : leftSlip, QLatin1String(row));
        EXPECT_EQ(postedSince(after), expected);
        if (HasFailure()) return;
    }
}

// Changed twice with a second answer lost between: the units added first go on a
// slip of their own, then the units added again and a line added on a third; each
// slip read back once, the money as typed (3 x 3,500.00 + 1,000.00).
TEST_F(ReceivableOverTheNetwork, ChangedTwiceWithASecondLostAnswerBetweenEachSlipHoldsWhatWasTyped) {
    const charging::ChargeColumns col = w->entry().columns();
    ASSERT_TRUE(choose("246001", 1).isEmpty());
    addLines({line("HD", "HD001", "1", "3500.00", "3500.00")});
    const int after = lastCharge();
    saveInDoubt();
    ASSERT_EQ(postedSince(after).size(), 1) << "the try in doubt, stored";
    const QString s1 = postedSince(after).front().section(QLatin1Char(':'), 0, 0);
    const auto raise = [&] {
        w->grdTable->setTextMatrix(1, col.quantity, QStringLiteral("2"));
        w->grdTable->setTextMatrix(1, col.amount, QStringLiteral("7000.00"));
    };
    raise();
    EXPECT_EQ(save(), QStringList{db::earlierSaveStoredSplitMessage(
                          QStringLiteral("charge slip %1: HD HD001 x 1 (3,500.00)").arg(s1),
                          QStringLiteral("HD HD001 x 1 (3,500.00), the units you added to the 1 stored"))});
    ASSERT_EQ(onScreen(), QStringList{"HD001 x 1 = 3500"});
    // Saved as told: its answer lost too.
    saveInDoubt();
    ASSERT_EQ(postedSince(after).size(), 2);
    const QString s2 = postedSince(after).back().section(QLatin1Char(':'), 0, 0);
    // Changed again: the units line raised, and a line added.
    raise();
    addLines({line("HD", "HD003", "1", "1000.00", "1000.00")});
    EXPECT_EQ(save(), QStringList{db::earlierSaveStoredSplitMessage(
                          QStringLiteral("charge slip %1: HD HD001 x 1 (3,500.00); charge slip %2: HD HD001 x 1 (3,500.00)")
                              .arg(s1, s2),
                          QStringLiteral("HD HD001 x 1 (3,500.00), the units you added to the 1 stored; HD HD003 x 1 (1,000.00)"))});
    EXPECT_EQ(onScreen(), (QStringList{"HD001 x 1 = 3500", "HD003 x 1 = 1000.00"}));
    EXPECT_EQ(save(), QStringList{"Record Saved!"});
    const QStringList all = postedSince(after);
    ASSERT_EQ(all.size(), 4) << all.join(" | ").toStdString();
    const QString s3 = all[2].section(QLatin1Char(':'), 0, 0);
    EXPECT_NE(s3, s2);
    EXPECT_EQ(all, (QStringList{s1 + ": HD001 x 1 = 3500.00", s2 + ": HD001 x 1 = 3500.00", s3 + ": HD001 x 1 = 3500.00",
                                s3 + ": HD003 x 1 = 1000.00"}));
    EXPECT_EQ(db.scalar("select sum(Amount) from Hemodialysis..tbKidneyCharges where IdNum = '246001' and ChargeID > ? "
                        "and Status = 'X'", {after}).toDouble(),
              11500.0);
}


// Found stored with nothing changed since: the window goes on as after its save, and
// nothing of what the stored try holds stays on screen as typed and not saved: its
// close asks nothing, and Save again has nothing to post (PostgreSQL only).
TEST_F(ReceivableOverTheNetwork, FoundStoredTheStoredLinesLeaveTheScreenForTheCloseAndSaveAgain) {
    w->show();
    ASSERT_TRUE(choose("246004B", 0).isEmpty());
    addLines({line("HD", "HD001", "1", "3500.00", "3500.00")});
    const auto charges = [this] {
        return db.scalar("select count(*) || ' x ' || coalesce(sum(Amount), 0) from Hemodialysis..tbKidneyCharges "
                         "where IdNum = '246004B'").toString();
    };
    const QString before = charges();
    saveInDoubt();
    const QString stored = charges();
    ASSERT_NE(stored, before) << "the try in doubt, stored";
    EXPECT_EQ(save(), (QStringList{db::earlierSaveStoredMessage(), "Record Saved!"}));
    EXPECT_TRUE(onScreen().isEmpty()) << onScreen().join(" | ").toStdString();
    // A close that reaches the window once more (from the window system) asks nothing.
    w->show();
    ui::MsgBoxScript boxes{ui::AnswerNo};
    w->close();
    EXPECT_EQ(prompts(boxes), QStringList()) << "told it is stored, asked to lose it";
    EXPECT_FALSE(w->isVisible());
    // Save again posts nothing (an access validation shown would fail the road).
    w->show();
    {
        testsupport::RealMessageBoxes real;
        testsupport::ModalAnswers road;
        road.click(QStringLiteral("Can't Save a Blank Charge!! Enter a Charge first....."), QStringLiteral("OK"));
        QTest::mouseClick(w->cmdSave, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&road] { return road.done(); }, 10000)) << road.answered().join(" | ").toStdString();
    }
    EXPECT_EQ(charges(), stored) << "stored once";
}

// A line removed from the middle of the grid (the nurse's Delete, Yes) after a save
// whose answer was lost, the line below it raised: each row keeps its line's identity,
// the words name what the stored slip holds, and Save as told posts only the units
// added; the stored slip holds the three lines once (PostgreSQL only).
TEST_F(ReceivableOverTheNetwork, ALineRemovedFromTheMiddleAfterALostAnswerIsNeverChargedTwice) {
    const charging::ChargeColumns col = w->entry().columns();
    ASSERT_TRUE(choose("246001", 1).isEmpty());
    addLines({line("HD", "HD001", "1", "3500.00", "3500.00"), line("HD", "HD002", "1", "4000.00", "4000.00"),
              line("HD", "HD003", "1", "1000.00", "1000.00")});
    const int after = lastCharge();
    saveInDoubt();
    const QStringList first = postedSince(after);
    ASSERT_EQ(first.size(), 3) << "the try in doubt, stored";
    const QString s1 = first.front().section(QLatin1Char(':'), 0, 0);
    const qint64 ids[] = {w->grdTable->RowData(1), w->grdTable->RowData(2), w->grdTable->RowData(3)};
    EXPECT_TRUE(ids[0] && ids[1] && ids[2] && ids[0] != ids[1] && ids[1] != ids[2] && ids[0] != ids[2]);
    w->grdTable->setRow(2);
    {
        ui::MsgBoxScript boxes{ui::AnswerYes};
        click(w->cmdDelete);
        EXPECT_EQ(prompts(boxes), QStringList{"Are you sure to delete the request?"});
    }
    ASSERT_EQ(cell(2, col.item), "HD003") << "the line below moved up";
    EXPECT_EQ(w->grdTable->RowData(1), ids[0]);
    EXPECT_EQ(w->grdTable->RowData(2), ids[2]) << "the line below keeps its identity in its new row";
    w->grdTable->setTextMatrix(2, col.quantity, QStringLiteral("2"));
    w->grdTable->setTextMatrix(2, col.amount, QStringLiteral("2000.00"));
    EXPECT_EQ(save(), QStringList{db::earlierSaveStoredSplitMessage(
                          QStringLiteral("charge slip %1: HD HD001 x 1 (3,500.00); HD HD002 x 1 (4,000.00), which you "
                                         "removed since: cancel it from the List of Charges Entered to take it back; HD "
                                         "HD003 x 1 (1,000.00)")
                              .arg(s1),
                          QStringLiteral("HD HD003 x 1 (1,000.00), the units you added to the 1 stored"))});
    EXPECT_EQ(onScreen(), QStringList{"HD003 x 1 = 1000"});
    EXPECT_EQ(save(), QStringList{"Record Saved!"});
    const QStringList all = postedSince(after);
    ASSERT_EQ(all.size(), 4) << all.join(" | ").toStdString();
    const QString s2 = all[3].section(QLatin1Char(':'), 0, 0);
    EXPECT_NE(s2, s1);
    EXPECT_EQ(all, (QStringList{s1 + ": HD001 x 1 = 3500.00", s1 + ": HD002 x 1 = 4000.00", s1 + ": HD003 x 1 = 1000.00",
                                s2 + ": HD003 x 1 = 1000.00"}));
}

// Another stay chosen after a save whose answer was lost (still in doubt, or found
// stored with a line left on screen): the road of the first stay ends there, told
// what became of its save, and the next stay's saves are a road of their own. That
// road's lost answer, found stored after a line was added, names only its own slip;
// the first stay's slip is read back once, as typed, never stored again or dropped
// (PostgreSQL only).
TEST_F(ReceivableOverTheNetwork, AnotherStayChosenEndsTheRoadAndItsLostAnswerNamesOnlyItsOwnSlip) {
    const struct {
        const char* why;
        bool foundStoredFirst;   // else still in doubt when the other stay is chosen
        QStringList toldAtTheChoice;
    } kCases[] = {
        {"in doubt", false, {QStringLiteral("The charge slip, whose save's answer was lost, did reach the database: it is stored.")}},
        {"found stored, a line left", true, {}},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.why);
        w = std::make_unique<frmReceivable>();
        ASSERT_TRUE(choose("246001", 1).isEmpty());
        addLines({line("HD", "HD001", "1", "3500.00", "3500.00")});
        const int after = lastCharge();
        saveInDoubt();
        ASSERT_EQ(postedSince(after).size(), 1) << "the try in doubt, stored";
        const QString a = postedSince(after).front().section(QLatin1Char(':'), 0, 0);
        if (k.foundStoredFirst) {
            addLines({line("HD", "HD003", "1", "1000.00", "1000.00")});
            ASSERT_EQ(save(), QStringList{db::earlierSaveStoredSplitMessage(
                                  QStringLiteral("charge slip %1: HD HD001 x 1 (3,500.00)").arg(a),
                                  QStringLiteral("HD HD003 x 1 (1,000.00)"))});
        }
        EXPECT_EQ(choose("246004B", 0), k.toldAtTheChoice);
        ASSERT_EQ(w->txtIDnum->text(), "246004B");
        EXPECT_TRUE(onScreen().isEmpty()) << "another stay starts with no lines";
        // The other stay's save, its answer lost too; a line added, and Save again.
        addLines({line("HD", "HD001", "1", "3500.00", "3500.00")});
        saveInDoubt();
        const QStringList other = postedSince(after, QStringLiteral("246004B"));
        ASSERT_EQ(other.size(), 1) << other.join(" | ").toStdString();
        const QString b = other.front().section(QLatin1Char(':'), 0, 0);
        addLines({line("HD", "HD003", "1", "1000.00", "1000.00")});
        EXPECT_EQ(save(), QStringList{db::earlierSaveStoredSplitMessage(
                              QStringLiteral("charge slip %1: HD HD001 x 1 (3,500.00)").arg(b),
                              QStringLiteral("HD HD003 x 1 (1,000.00)"))})
            << "only this stay's slip";
        EXPECT_EQ(onScreen(), QStringList{"HD003 x 1 = 1000.00"});
        EXPECT_EQ(save(), QStringList{"Record Saved!"});
        EXPECT_EQ(postedSince(after), QStringList{a + ": HD001 x 1 = 3500.00"}) << "the first stay's slip, once";
        const QStringList all = postedSince(after, QStringLiteral("246004B"));
        ASSERT_EQ(all.size(), 2) << all.join(" | ").toStdString();
        EXPECT_EQ(all.front(), b + ": HD001 x 1 = 3500.00");
        EXPECT_NE(all.back().section(QLatin1Char(':'), 0, 0), b);
        EXPECT_TRUE(all.back().endsWith(QLatin1String(": HD003 x 1 = 1000.00"))) << all.back().toStdString();
        if (HasFailure()) return;
    }
}
