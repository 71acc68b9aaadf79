#include "AssessmentTestWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <QPushButton>

#include <initializer_list>

#include "assessment/AssessmentSave.h"
#include "charging/frmChargeSlipNo.h"
#include "platform/ui/Keys.h"
#include "support/ModalAnswers.h"

namespace {

using assessmenttest::AssessmentWindowTest;
using testsupport::find;
using testsupport::whenModal;

TEST_F(AssessmentWindowTest, OpensOnThePatientOfTheNumbersHandedOver) {
    session::state().AssessmentPackageCode = QStringLiteral("OLDPKG");
    open("240101B", "00012345", "");
    EXPECT_EQ(w->windowTitle(), "Assessment Entry ");
    EXPECT_EQ(w->txtSname->text(), "DELOS REYES, MARIO CRUZ");
    EXPECT_EQ(w->txtIDnum->text(), "240101B");
    EXPECT_EQ(session::state().AssessmentPackageCode, "");   // an earlier assessment's package is not this one's
    EXPECT_FALSE(w->fraExams->isEnabled());
    EXPECT_FALSE(w->cmdSave->isEnabled());
    EXPECT_EQ(w->grdTable->Rows(), 2);
    EXPECT_EQ(w->grdTable->ColWidth(7), 0);
    EXPECT_EQ(cell(0, 11), "Stat");
}

TEST_F(AssessmentWindowTest, TheDoctorOpensTheGridByCodeOrByTypedName) {
    open();
    EXPECT_TRUE(w->txtDoctor->text().startsWith("DR. SANTOS, MIGUEL "));
    EXPECT_EQ(w->txtDoctorID->text(), "D0101");
    EXPECT_TRUE(w->fraExams->isEnabled());
    EXPECT_TRUE(w->cmdSave->isEnabled());

    open("240101B", "00012345", "");
    w->txtDoctorID->setText("0");
    w->txtDoctor->setText("DR. VISITING");
    w->txtDoctor_Enter();
    EXPECT_TRUE(w->fraExams->isEnabled());
    EXPECT_TRUE(w->cmdSave->isEnabled());   // saved with ID "0": the commands open too
}

TEST_F(AssessmentWindowTest, ALineIsDepartmentCodeQuantityAndTheTotalFollows) {
    open();
    EXPECT_TRUE(key("lb").isEmpty());
    EXPECT_EQ(cell(1, 1), "LB");
    EXPECT_EQ(cell(1, 3), "LABORATORY");
    EXPECT_EQ(w->grdTable->Col(), 2);
    EXPECT_TRUE(key("LB20").isEmpty());
    EXPECT_EQ(cell(1, 2), "LB20");
    EXPECT_EQ(cell(1, 3), "CREATININE");
    EXPECT_EQ(cell(1, 4), "250.00");
    EXPECT_EQ(cell(1, 8), "N");
    EXPECT_EQ(w->grdTable->Col(), 5);
    EXPECT_EQ(key("0"), QStringList{"Invalid Quantity.."});
    EXPECT_EQ(w->grdTable->Col(), 5);
    EXPECT_TRUE(key("2").isEmpty());
    EXPECT_EQ(cell(1, 6), "500.00");
    EXPECT_EQ(cell(1, 11), "N");
    EXPECT_EQ(w->txtGross->text(), "500.00");
    EXPECT_EQ(w->grdTable->Col(), 11);   // Stat opens after the first quantity
    EXPECT_TRUE(key("Y").isEmpty());
    EXPECT_EQ(cell(1, 6), "650.00");     // the unit's stat rate of 30
    EXPECT_EQ(w->grdTable->Rows(), 3);
    EXPECT_EQ(w->grdTable->Row(), 2);
    EXPECT_EQ(w->grdTable->Col(), 1);

    EXPECT_EQ(line("LB", "LB20"), QStringList{"Exam already selected."});
    EXPECT_EQ(cell(2, 2), "");
    EXPECT_EQ(w->grdTable->Col(), 2);   // the code is typed again
    w->grdTable->setCol(1);
    EXPECT_TRUE(line("XR", "2001", "1").isEmpty());
    EXPECT_EQ(cell(2, 4), "450.00");
    EXPECT_EQ(w->txtGross->text(), "1100.00");
}

TEST_F(AssessmentWindowTest, KeysAreFilteredByColumn) {
    open();
    const struct { int col; int key; int expected; } kCases[] = {
        {1, 'h', 'H'}, {2, 'x', 'X'}, {5, 'A', 0}, {5, '.', 0}, {5, '7', '7'}, {5, 8, 8}, {4, 'b', 'b'},
        {1, '\'', 0},  {4, '\'', 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.col * 1000 + c.key);
        w->grdTable->setCol(c.col);
        int key = c.key;
        w->entry().keyPress(key);
        EXPECT_EQ(key, c.expected);
    }
}

TEST_F(AssessmentWindowTest, ADoctorsFeeIsTypedAfterTheDoctorIsFound) {
    open();
    key("MD");
    EXPECT_TRUE(key("D0102").isEmpty());
    EXPECT_TRUE(cell(1, 3).startsWith("(PF) DR. "));
    EXPECT_EQ(w->grdTable->Col(), 4);
    key("1500");
    EXPECT_EQ(cell(1, 4), "1500.00");
    EXPECT_EQ(cell(1, 6), "1500.00");
    EXPECT_EQ(w->txtGross->text(), "1500.00");   // the total follows the price
    EXPECT_EQ(w->grdTable->Col(), 5);
}

TEST_F(AssessmentWindowTest, DeleteClearsTheOnlyLineOrRemovesOneAndRenumbers) {
    open();
    {
        ui::MsgBoxScript boxes;
        w->cmdDelete_Click();
        EXPECT_EQ(testsupport::prompts(boxes), QStringList{"Row cannot be deleted because there are no entries yet."});
    }
    line("LB", "LB20", "1");
    key("N");
    line("XR", "2001", "1");
    key("N");
    ASSERT_EQ(w->grdTable->Rows(), 4);
    w->grdTable->setRow(1);
    {
        ui::MsgBoxScript boxes{ui::AnswerYes};
        w->cmdDelete_Click();
    }
    EXPECT_EQ(w->grdTable->Rows(), 3);
    EXPECT_EQ(cell(1, 2), "2001");
    EXPECT_EQ(cell(1, 0), "1");
    EXPECT_EQ(w->txtGross->text(), "450.00");
}

TEST_F(AssessmentWindowTest, SaveWithoutALineIsRefusedAndSaveShowsTheNumberAndCloses) {
    open();
    {
        ui::MsgBoxScript boxes;
        w->cmdSave_Click();
        EXPECT_EQ(testsupport::prompts(boxes), QStringList{"Can't Save a Blank Charge!! Enter a Charge first....."});
    }
    line("LB", "LB20", "1");
    w->txtRemarks->setText("Fasting; O'Brien's 100%_");
    db.exec("update Billing..tbAssessmentNum set AssessmentNum = 1024");
    QString shown;
    assessmenttest::validateAs1002([&shown](QWidget* slip) {
        shown = find<QLabel>(slip, "lblChargeSlip")->text();
        testsupport::modalAs<QDialog>(slip)->accept();
    });
    w->cmdSave_Click();
    EXPECT_EQ(shown, "KS1024");
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(db.scalar("select count(*) from Billing..tbCashAssessment where RefNum = 'KS1024'").toInt(), 1);
    EXPECT_EQ(db.scalar("select max(Remarks) from Billing..tbCashAssessment where RefNum = 'KS1024'").toString(),
              "Fasting; O'Brien's 100%_");
    EXPECT_EQ(db.scalar("select max(UserID) from Billing..tbCashAssessment where RefNum = 'KS1024'").toString(), "1002");
}

TEST_F(AssessmentWindowTest, ACancelledValidationWritesNothingAndKeepsTheLines) {
    open();
    line("LB", "LB20", "1");
    db.exec("update Billing..tbAssessmentNum set AssessmentNum = 1024");
    whenModal([](QWidget* validation) { testsupport::pressKey(find<QLineEdit>(validation, "txtUserID"), Qt::Key_Escape); });
    w->cmdSave_Click();
    EXPECT_EQ(db.scalar("select AssessmentNum from Billing..tbAssessmentNum").toInt(), 1024);   // no number spent
    EXPECT_EQ(db.scalar("select count(*) from Billing..tbCashAssessment where RefNum = 'KS1024'").toInt(), 0);
    EXPECT_EQ(cell(1, 2), "LB20");
    EXPECT_NE(w->result(), QDialog::Accepted);
}

TEST_F(AssessmentWindowTest, ThePackageCodeGoesWithTheAssessmentOnlyWithItsLines) {
    open();
    line("LB", "LB20", "1");
    session::state().AssessmentPackageCode = QStringLiteral("PKG1");
    EXPECT_EQ(w->collect().packageCode, "");
    w->grdTable->setTextMatrix(1, 10, "PKG1");
    EXPECT_EQ(w->collect().packageCode, "PKG1");
}

} // namespace

namespace {

using assessmenttest::AssessmentWindowTest;

TEST_F(AssessmentWindowTest, MedicinesComeFromTheDepartmentsStockAtTheSitesPrice) {
    open();
    EXPECT_TRUE(line("PH", "20001", "2").isEmpty());
    EXPECT_EQ(cell(1, 2), "20001");
    EXPECT_EQ(cell(1, 3), "HEPARIN SODIUM 5,000 IU/ML, 5 ML VIAL");
    EXPECT_EQ(cell(1, 4), "350");   // as the drug component gives it
    EXPECT_EQ(cell(1, 7), "20");
    EXPECT_EQ(cell(1, 6), "700.00");
    key("N");
    // The same medicine again under the department.
    key("PH");
    EXPECT_EQ(key("20001"), QStringList{"Can't charge the same Medicine/Supply !"});
    EXPECT_EQ(cell(2, 3), "");
    EXPECT_EQ(w->grdTable->Col(), 5);   // the entry moves on all the same

    // A VAT-exempt item at "YFZP" is assessed without the tax, never in grouped digits.
    db.exec("update Inventory..tbInvMaster set isVATExempt = 1 where ItemID = '20002'");
    db.exec("update Inventory..tbinvent set SellingPriceOut = 1120 where ItemID = '20002'");
    session::state().ClientCode = QStringLiteral("YFZP");
    open();
    line("PH", "20002", "1");
    EXPECT_EQ(cell(1, 4), "1000.00");
    EXPECT_EQ(cell(1, 6), "1000.00");   // not repriced as 1 at the comma

    // Stock tested: none at the location refuses the item and empties the line.
    session::state().AllowZeroOnHand = QStringLiteral("True");
    db.exec("update Inventory..tbinvent set OnHand = 0 where ItemID = '20001'");
    open();
    key("PH");
    EXPECT_EQ(key("20001"), QStringList{"HEPARIN SODIUM 5,000 IU/ML, 5 ML VIAL has no stocks left. The system can't "
                                        "process the specified item."});
    EXPECT_EQ(cell(1, 2), "");   // and no second lookup takes it anyway
    EXPECT_EQ(cell(1, 3), "");
}

// A fast typist's line: department, a supply's code in full, its quantity and Stat,
// all typed before the window has answered the first key. Each key reaches the cell
// it was typed for, and the assessment saves the quantity typed. A code typed in
// part still brings the list of what it matches, which takes the keys typed next.
TEST_F(AssessmentWindowTest, KeysTypedAheadOfACodeTypedInFullReachTheCellsTheyWereTypedFor) {
    Brenmark::clsCodeSearch::setPicker({});   // the real pick lists
    testsupport::RealMessageBoxes real;
    // The window open on the stay, its doctor typed, the caret at the entry line.
    const auto openAtTheEntryLine = [this] {
        open("240101B", "00012345", "");
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        testsupport::typeText(w->txtDoctorID, QStringLiteral("D0101"));
        QTest::keyClick(w->txtDoctorID, Qt::Key_Return);
    };
    openAtTheEntryLine();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(QApplication::focusWidget(), w->txtEntry);

    testsupport::typeAhead(QStringLiteral("CS\r21001\r2\rN\r"));
    {
        testsupport::ModalAnswers nothingOpens(1000);   // a window the keys open fails the test by its title
        EXPECT_TRUE(QTest::qWaitFor([this] { return w->grdTable->Row() == 2; }, 3000)) << "the line never completed";
    }
    EXPECT_EQ(cell(1, 1), "CS");
    EXPECT_EQ(cell(1, 2), "21001");
    EXPECT_EQ(cell(1, 5), "2") << "the quantity typed ahead";
    EXPECT_EQ(cell(1, 11), "N");

    db.exec("update Billing..tbAssessmentNum set AssessmentNum = 1024");
    assessmenttest::validateAs1002([](QWidget* slip) { testsupport::modalAs<QDialog>(slip)->accept(); });
    w->cmdSave_Click();
    const db::Recordset saved = db.query("select ItemID, RevenueID, Quantity from Billing..tbCashAssessment "
                                         "where RefNum = 'KS1024'");
    ASSERT_EQ(saved.RecordCount(), 1);
    EXPECT_EQ(saved.text("ItemID"), "21001");
    EXPECT_EQ(saved.text("RevenueID"), "CS");
    EXPECT_EQ(saved.number("Quantity"), 2);

    // A code typed in part: the list of what it matches opens and takes the keys.
    openAtTheEntryLine();
    ASSERT_FALSE(HasFatalFailure());
    testsupport::typeAhead(QStringLiteral("CS\r2100\r"));
    testsupport::ModalAnswers list;
    list.drive(QStringLiteral("Medicines and Supplies"),
               [](QWidget* codes) { testsupport::click(find<QPushButton>(codes, "cmdCancel")); })
        .click(QStringLiteral("Code Not Exists!"), QStringLiteral("OK"));
    EXPECT_TRUE(QTest::qWaitFor([&list] { return list.done(); }, 3000));
}

} // namespace

namespace {

using assessmenttest::AssessmentWindowTest;

TEST_F(AssessmentWindowTest, ALaboratoryExamTakesItsOnlySpecimenAndSection) {
    session::state().IsAllowOPDShowLabSpecimen = true;
    open();
    line("LB", "LB20", "1");
    EXPECT_EQ(cell(1, 12), "SR");
    EXPECT_EQ(cell(1, 13), "CHM");
    key("N");
    line("LB", "LB40", "1");   // no specimen listed
    EXPECT_EQ(cell(2, 12), "");
    EXPECT_EQ(cell(2, 13), "SER");
}

} // namespace

namespace {

using assessmenttest::AssessmentWindowTest;
using testsupport::find;

// The assessment's grid as a nurse types in it: the window shown, the doctor
// chosen by keys, every key pressed where the focus is, the real message boxes
// answered. It keeps the entry grid's shared rules: a cell takes what its column
// holds, Shift+Tab enters what was typed and goes back a cell, Escape cancels the
// cell's edit, and the caret stays where the nurse put it.
struct AssessmentByHand : AssessmentWindowTest {
    testsupport::RealMessageBoxes real;
    AssessmentByHand() {
        open("240101B", "00012345", "");
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        EXPECT_EQ(QApplication::focusWidget(), w->txtDoctorID) << "the window opens in its first box";
        testsupport::typeText(w->txtDoctorID, QStringLiteral("D0101"));
        QTest::keyClick(w->txtDoctorID, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), w->txtEntry);
    }
    static QWidget* focus() { return QApplication::focusWidget(); }
    void type(const QString& keys) { QTest::keyClicks(focus(), keys); }
    void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(focus(), key, mods); }
    int col() const { return w->grdTable->Col(); }
    // Each value typed where the caret stands and entered with Enter: a line's cells in turn.
    void enter(std::initializer_list<const char*> values) {
        for (const char* v : values) {
            type(QString::fromLatin1(v));
            press(Qt::Key_Return);
        }
    }
    // `typed` and Enter, refused by the box `message`: the box is answered with OK
    // and the caret comes back to the window. `answered` keeps what the road answered.
    ::testing::AssertionResult refused(const QString& typed, const QString& message) {
        testsupport::ModalAnswers road;
        road.click(message, QStringLiteral("OK"));
        type(typed);
        press(Qt::Key_Return);
        const bool shown = QTest::qWaitFor([&road] { return road.done(); }, 5000);
        answered = road.answered();
        if (!shown) return ::testing::AssertionFailure() << '"' << message.toStdString() << "\" never showed";
        if (!QTest::qWaitFor([] { return focus() != nullptr; }, 3000))
            return ::testing::AssertionFailure() << "the caret never came back after \"" << message.toStdString() << '"';
        return ::testing::AssertionSuccess();
    }
    QStringList answered;
};

TEST_F(AssessmentByHand, ACellTakesNoMoreThanItsColumnHolds) {
    const struct { const char* typed; const char* shows; } kCases[] = {
        {"CS210012N", "CS210"}, {"ABCDEFGH", "ABCDE"}, {"PAY AT CASHIER", "PAY A"}, {"CS", "CS"}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.typed);
        w->txtEntry->selectAll();
        type(QString::fromLatin1(c.typed));
        EXPECT_EQ(w->txtEntry->text(), c.shows);
    }
    press(Qt::Key_Return);
    ASSERT_EQ(col(), 2);
    type(QStringLiteral("21001"));
    EXPECT_EQ(w->txtEntry->text(), "21001");
}

// Shift+Tab enters the quantity and the stat typed and goes back a cell, as in
// Post Charge; the line is not ended by it.
TEST_F(AssessmentByHand, ShiftTabEntersWhatWasTypedAndGoesBackACell) {
    enter({"CS", "21001"});
    ASSERT_EQ(col(), 5);
    type(QStringLiteral("2"));
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(cell(1, 5), "2");
    EXPECT_EQ(cell(1, 6), "2700.00");
    EXPECT_EQ(col(), 2) << "back to the code, past the locked Particular and Price";
    EXPECT_EQ(focus(), w->txtEntry);
    press(Qt::Key_Return);   // the code again, on to the quantity
    ASSERT_EQ(col(), 5);
    press(Qt::Key_Return);
    ASSERT_EQ(col(), 11);
    type(QStringLiteral("N"));
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(cell(1, 11), "N");
    EXPECT_EQ(w->grdTable->Row(), 1) << "the line is not ended";
    EXPECT_EQ(col(), 5);
    EXPECT_EQ(w->grdTable->Rows(), 2);
}

// An unknown department is refused by name and stays in the entry box to be
// corrected, while its cell keeps what it held: Escape cancels the edit, and
// Alt+S saves the lines typed, asking for the sign-in.
TEST_F(AssessmentByHand, AnUnknownDepartmentIsTakenBackByEscapeAndTheSaveGoesOn) {
    enter({"CS", "21001", "2", "N"});
    ASSERT_EQ(w->grdTable->Row(), 2);
    for (const char* typed : {"ZQ", "QQQQQ"}) {
        SCOPED_TRACE(typed);
        ASSERT_TRUE(refused(QString::fromLatin1(typed), QStringLiteral("Item does not exists.")));
        EXPECT_EQ(focus(), w->txtEntry) << "the caret back in the cell";
        EXPECT_EQ(w->txtEntry->selectedText(), typed) << "refused, kept and selected";
        EXPECT_EQ(cell(2, 1), "");
        press(Qt::Key_Escape);
        EXPECT_EQ(w->txtEntry->text(), "") << "Escape cancels the cell's edit";
        EXPECT_EQ(cell(2, 1), "");
        EXPECT_EQ(col(), 1);
    }
    ASSERT_TRUE(refused(QStringLiteral("QQ"), QStringLiteral("Item does not exists.")));
    db.exec("update Billing..tbAssessmentNum set AssessmentNum = 1024");
    {
        testsupport::ModalAnswers road;
        road.validate(QStringLiteral("1002"), QStringLiteral("nurse2"))
            .drive(QStringLiteral("Charge Slip"), [](QWidget* slip) { testsupport::modalAs<QDialog>(slip)->accept(); });
        ASSERT_TRUE(QTest::qWaitFor([] { return focus() != nullptr; }, 3000));
        press(Qt::Key_S, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&road] { return road.done(); }, 10000)) << road.answered().join(" | ").toStdString();
    }
    EXPECT_EQ(db.scalar("select count(*) from Billing..tbCashAssessment where RefNum = 'KS1024'").toInt(), 1);
}

// A code that names nothing is refused by name, in every kind of line, with one
// message. Typed over a line already entered, it stops Alt+S as often as it is
// pressed, so that nothing is saved under a code the screen does not show;
// Escape gives the cell back its code and the save goes on with it.
TEST_F(AssessmentByHand, ACodeRefusedOverAnEnteredLineStopsTheSaveUntilTheCellShowsItsCode) {
    const auto saveStopped = [](testsupport::ModalAnswers& road) {
        return QTest::qWaitFor([&road] { return road.done(); }, 5000) &&
               QTest::qWaitFor([] { return focus() != nullptr; }, 3000);
    };
    session::state().IsAllowOPDShowLabSpecimen = false;   // no specimen asked for here
    enter({"LB", "LB10", "2", "N"});
    ASSERT_EQ(w->grdTable->Row(), 2);
    ui::FlexGrid* grid = w->grdTable;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 2)).center());
    ASSERT_EQ(col(), 2);
    ASSERT_EQ(w->txtEntry->selectedText(), "LB10");
    ASSERT_TRUE(refused(QStringLiteral("99999"), QStringLiteral("Invalid Code")));
    db.exec("update Billing..tbAssessmentNum set AssessmentNum = 1024");
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        testsupport::ModalAnswers road;
        road.click(QStringLiteral("Invalid Code"), QStringLiteral("OK"));
        press(Qt::Key_S, Qt::AltModifier);
        ASSERT_TRUE(saveStopped(road)) << road.answered().join(" | ").toStdString();
        EXPECT_EQ(w->txtEntry->text(), "99999");
        EXPECT_EQ(db.scalar("select count(*) from Billing..tbCashAssessment where RefNum = 'KS1024'").toInt(), 0);
    }
    press(Qt::Key_Escape);
    EXPECT_EQ(w->txtEntry->text(), "LB10");
    {
        testsupport::ModalAnswers road;
        road.validate(QStringLiteral("1002"), QStringLiteral("nurse2"))
            .drive(QStringLiteral("Charge Slip"), [](QWidget* slip) { testsupport::modalAs<QDialog>(slip)->accept(); });
        press(Qt::Key_S, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([&road] { return road.done(); }, 10000)) << road.answered().join(" | ").toStdString();
    }
    EXPECT_EQ(db.scalar("select max(ItemID) from Billing..tbCashAssessment where RefNum = 'KS1024'").toString(), "LB10");
}

// One refusal, one message: a supply code the stock does not hold is told once,
// and the keys typed next go to the cell, not to a second box.
TEST_F(AssessmentByHand, ASupplyCodeNotHeldIsToldOnce) {
    enter({"CS"});
    ASSERT_EQ(col(), 2);
    ASSERT_TRUE(refused(QStringLiteral("99999"), QStringLiteral("Code Not Exists!")));
    EXPECT_EQ(answered, QStringList{"Code Not Exists!"});
    EXPECT_EQ(focus(), w->txtEntry);
    type(QStringLiteral("21001"));
    EXPECT_EQ(w->txtEntry->text(), "21001");
}

// Stat holds one letter, Y or N: the letter typed replaces the one shown ("y" then
// "n" leaves N, never "YN"), and any other key is refused at once with a tip, a
// department typed one cell too soon included; Enter then says what was refused
// before it enters what shows. No message box waits for Enter.
TEST_F(AssessmentByHand, StatTakesOneOfItsLettersAtTheKey) {
    enter({"CS", "21001", "2"});
    ASSERT_EQ(col(), 11);
    EXPECT_EQ(w->txtEntry->text(), "N");
    const struct { const char* typed; const char* shows; const char* tip; } kKeys[] = {
        {"C", "N", "This box does not take \"C\"."},
        {"S", "N", "This box does not take \"S\"."},
        {"y", "Y", ""},
        {"n", "N", ""},
        {"Y", "Y", ""},
        {"X", "Y", "This box does not take \"X\"."},
    };
    for (const auto& k : kKeys) {
        SCOPED_TRACE(k.typed);
        ui::takeLastRefusal();
        type(QLatin1String(k.typed));
        EXPECT_EQ(w->txtEntry->text(), QLatin1String(k.shows));
        EXPECT_EQ(ui::takeLastRefusal(), QLatin1String(k.tip));
    }
    press(Qt::Key_Return);
    EXPECT_EQ(ui::takeLastRefusal(), "Stat did not take \"CSX\": press Enter again to enter \"Y\", or correct it.");
    EXPECT_EQ(col(), 11);
    press(Qt::Key_Return);
    EXPECT_EQ(cell(1, 11), "Y");
    EXPECT_EQ(w->grdTable->Row(), 2);
}

// A quantity some of whose keys were refused as typed ("-2" shows "2") is not
// entered by the first Enter: the tip says what was refused and what shows, and
// the next Enter enters what shows. A save meanwhile stops at the same word.
TEST_F(AssessmentByHand, AValueWithRefusedKeysIsNotEnteredWithoutAWord) {
    enter({"CS", "21001"});
    ASSERT_EQ(col(), 5);
    ui::takeLastRefusal();
    type(QStringLiteral("-2"));
    EXPECT_EQ(w->txtEntry->text(), "2");
    ui::takeLastRefusal();
    press(Qt::Key_Return);
    EXPECT_EQ(ui::takeLastRefusal(), "Quantity did not take \"-\": press Enter again to enter \"2\", or correct it.");
    EXPECT_EQ(col(), 5);
    EXPECT_EQ(cell(1, 5), "1") << "nothing entered yet";
    press(Qt::Key_Return);
    EXPECT_EQ(cell(1, 5), "2");
    EXPECT_EQ(col(), 11);
}

// An exam with two specimens asks once: the choice stands, and the line is priced.
TEST_F(AssessmentByHand, AnExamsSpecimenIsAskedOnce) {
    session::state().IsAllowOPDShowLabSpecimen = true;
    enter({"LB"});
    {
        testsupport::ModalAnswers road;
        road.drive(QStringLiteral("Specimen Entry"), [](QWidget* picker) {
            QTest::keyClicks(find<QLineEdit>(picker, "txtSpecimen"), QStringLiteral("CAP"));
            QTest::keyClick(find<QLineEdit>(picker, "txtSpecimen"), Qt::Key_Return);
        });
        type(QStringLiteral("LB10"));
        press(Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&road] { return road.done(); }, 5000));
        EXPECT_EQ(road.answered(), QStringList{"Specimen Entry"}) << "a second picker would fail the road";
    }
    EXPECT_EQ(cell(1, 12), "CB");
    EXPECT_EQ(cell(1, 4), "350.00");
    EXPECT_EQ(col(), 5);
}

// With a cell open, a click in Remarks (its box, or the frame around it) takes
// the keys there; what was typed in the cell and not entered is cancelled, with a
// word, so that the cell shows what it holds.
TEST_F(AssessmentByHand, AClickInRemarksTakesTheKeys) {
    auto* frame = find<QWidget>(w.get(), "fraRemarks");
    const struct { const char* where; QWidget* on; QPoint at; } kCases[] = {
        {"the box", w->txtRemarks, w->txtRemarks->rect().center()},
        {"the frame's caption", frame, QPoint(frame->width() / 2, 4)},
        {"the frame below the box", frame, QPoint(frame->width() / 2, frame->height() - 3)},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.where);
        w->txtRemarks->clear();
        w->txtEntry->setFocus();
        w->txtEntry->selectAll();
        type(QStringLiteral("CS"));
        ui::takeLastRefusal();
        QTest::mouseClick(c.on, Qt::LeftButton, {}, c.at);
        EXPECT_EQ(focus(), w->txtRemarks);
        EXPECT_EQ(ui::takeLastRefusal(), "\"CS\" was not entered in Department: type it again and press Enter.");
        type(QStringLiteral("FASTING"));
        EXPECT_EQ(w->txtRemarks->text(), "FASTING");
        EXPECT_EQ(w->txtEntry->text(), cell(w->grdTable->Row(), w->grdTable->Col()));
    }
}

} // namespace
