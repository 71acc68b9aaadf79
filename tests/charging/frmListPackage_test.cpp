/*
 * Drives the package picker and the specimen entry window as a user would and checks what they
 * leave behind. Rows go into the test database first, then a window is built or loaded, clicked or
 * keyed, and its results are read back. The package picker reports through the charge grid and
 * text box it was pointed at, the specimen window through SpecimenValue in the shared session
 * state. Because that state is reached through a global accessor, several tests set it just before
 * the step that depends on it. The last test uses the demo data to check that no cell text is cut
 * off.
 */
#include "charging/frmListPackage.h"
#include "charging/frmSpecimenEntry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "charging/ChargeEntryGrid.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MsgBox.h"
#include "session/Session.h"
#include "support/GridCells.h"
#include "support/LostServer.h"
#include "support/ModalAnswers.h"
#include "support/SessionDb.h"
#include "support/Legibility.h"
#include "support/WidgetDriver.h"

namespace {

// Holds the charge grid and the package box as members, so they outlive any picker a test body
// declares and the plain pointers handed to it stay valid until it is gone.
struct PackagePickerWindowTest : ::testing::Test {
    testsupport::SessionDb db;
    ui::FlexGrid target;
    QLineEdit packageBox;

    PackagePickerWindowTest() {
        // PK01 belongs to station 15 and PK09 to station 16, so a list that ignores the station
        // shows one row too many. The stored 2300 deliberately differs from the sum of the items,
        // which tells a computed gross from a copied one.
        db.exec("insert into Build_File..tbCoPackage (PackageCode, Description, GrossTotal, StationID) values "
                "('PK01', 'DIALYSIS PACKAGE', 2300, 15), ('PK09', 'ELSEWHERE', 10, 16)");
        // Amount is the total for the line, not the price of one piece: 150 for 2 dialyzers is
        // charged at 75 each. ItemState '1' counts towards the gross and '2' does not, so PK01
        // comes to 150 + 100 = 250 with the creatinine left out.
        db.exec("insert into Build_File..tbCoPackageItem (PackageCode, LineNumber, ItemID, RevenueID, Description, "
                "Quantity, Amount, LocationID, ItemState, Dosage) values "
                "('PK01', 1, '21001', 'CS', 'DIALYZER', 2, 150, '21', '1', ''), "
                "('PK01', 2, 'LB20', 'LB', 'CREATININE', 1, 250, '', '2', ''), "
                "('PK01', 3, 'HD001', 'HD', 'HEMODIALYSIS SESSION', 3, 100, '', '1', '')");
        session::state().SignedInEmployeeCode = "N1";
        target.setCols(12);
        // A heading row and one blank row. Accepted lines start at row 1 and the count ends at
        // lines plus two: 4 rows after PK01's two used items, 3 after PK02's single one.
        target.setRows(2);
    }
    // A second package of the station: a gauze alone.
    void addSecondPackage() {
        db.exec("insert into Build_File..tbCoPackage (PackageCode, Description, GrossTotal, StationID) values "
                "('PK02', 'SECOND PACKAGE', 40, 15)");
        db.exec("insert into Build_File..tbCoPackageItem (PackageCode, LineNumber, ItemID, RevenueID, Description, "
                "Quantity, Amount, LocationID, ItemState, Dosage) values ('PK02', 1, '21007', 'CS', 'GAUZE', 2, 40, '21', '1', '')");
    }
    // The picker shown over the charge grid and its package box.
    void showFor(frmListPackage& picker) {
        // Both pointers are set before any click, because clicking a package already writes its
        // code into the box and Accept writes into the grid.
        picker.SourceGrid = &target;
        picker.PackageIDBox = &packageBox;
        picker.show();
    }
};

// Follows one package from the list to the charge grid by calling the handlers directly, without
// showing the window. The gross has to agree in three places: the list column, the label under the
// items and the sum of the lines written.
TEST_F(PackagePickerWindowTest, AcceptWritesTheSelectedItemsOfTheClickedPackage) {
    frmListPackage picker(charging::PickerCaller::Charge);
    picker.SourceGrid = &target;
    picker.PackageIDBox = &packageBox;
    EXPECT_EQ(picker.windowTitle(), "HEMODIALYSIS PACKAGES");
    ASSERT_EQ(picker.mshflexPackage->Rows(), 2);   // the station's package only
    EXPECT_EQ(picker.mshflexPackage->TextMatrix(0, 3), "Gross Total");
    EXPECT_EQ(picker.mshflexPackage->TextMatrix(1, 3), "250.00") << "what Accept adds, not the build file's 2300";
    EXPECT_FALSE(picker.cmdOption[1]->isEnabled());

    // Calling the handler directly moves no selection, so the row has to be set first; the handler
    // works on the current row.
    picker.mshflexPackage->setRow(1);
    picker.mshflexPackage_Click();
    EXPECT_EQ(packageBox.text(), "PK01");
    EXPECT_EQ(picker.lblInfo[2]->text(), "Gross: " + picker.mshflexPackage->TextMatrix(1, 3))
        << "what Accept adds: the creatinine is left un-used";
    ASSERT_EQ(picker.mshflexPackageItems->Rows(), 4);
    // The used state is drawn as a picture in column 1, while column 8 holds the state as text.
    EXPECT_FALSE(picker.mshflexPackageItems->gridModel()->cellPicture(1, 1).isNull());

    // Without item checking a click changes no state.
    picker.mshflexPackageItems->setRow(2);
    picker.mshflexPackageItems_Click();
    EXPECT_EQ(picker.mshflexPackageItems->TextMatrix(2, 8), "2");
    // With item checking an item switched to un-used leaves the gross, and back joins it.
    session::state().AllowPackageChecking = true;
    // Row 1 is the dialyzer at 150: switched off, 250 drops to 100, and the second click restores
    // it. The pair cancels out, so Accept below still finds the two items that were in use at the
    // start.
    picker.mshflexPackageItems->setRow(1);
    picker.mshflexPackageItems_Click();
    EXPECT_EQ(picker.lblInfo[2]->text(), "Gross: 100.00");
    picker.mshflexPackageItems_Click();
    EXPECT_EQ(picker.lblInfo[2]->text(), "Gross: 250.00");
    session::state().AllowPackageChecking = false;

    picker.cmdOption_Click(1);
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    ASSERT_EQ(target.Rows(), 4);
    EXPECT_EQ(charging::lineAt(target, 1).item, "21001");
    EXPECT_EQ(charging::lineAt(target, 1).unitPrice, "75");
    // 100 divided by a quantity of 3 has no exact decimal form. The amounts are therefore compared
    // as a Money sum further down, where the two lines must give exactly the 250 shown as gross.
    EXPECT_EQ(charging::lineAt(target, 2).unitPrice, "33.3333333333333");
    EXPECT_EQ(charging::lineAt(target, 2).packageCode, "PK01");
    EXPECT_EQ(text::Money::fromText(charging::lineAt(target, 1).amount) + text::Money::fromText(charging::lineAt(target, 2).amount),
              text::Money::fromText("250")) << "the grid takes what the gross said";
    EXPECT_EQ(packageBox.text(), "PK01");
}

// The list opens on no package; the arrow keys choose as a click does, so the
// items shown and what Accept adds are always the highlighted package's.
TEST_F(PackagePickerWindowTest, ThePackageReachedByTheArrowKeysIsTheOneAccepted) {
    addSecondPackage();
    frmListPackage picker(charging::PickerCaller::Charge);
    showFor(picker);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    ui::FlexGrid* packages = picker.mshflexPackage;
    ASSERT_EQ(packages->Rows(), 3);
    EXPECT_EQ(packages->Row(), 0) << "no package is highlighted for Accept";
    EXPECT_FALSE(picker.cmdOption[1]->isEnabled());

    packages->setFocus();
    // Row 0 is the heading, so the first Down reaches PK01 and the second PK02. Passing over PK01
    // also shows that the box, the label and Accept follow the last row reached, not the first.
    QTest::keyClick(packages, Qt::Key_Down);
    QTest::keyClick(packages, Qt::Key_Down);
    const QString second = packages->TextMatrix(2, 1).trimmed();
    ASSERT_EQ(second, "PK02");
    ASSERT_EQ(packages->Row(), 2);
    EXPECT_EQ(packageBox.text().trimmed(), second);
    EXPECT_EQ(picker.lblInfo[1]->text(), packages->TextMatrix(2, 2));
    EXPECT_TRUE(picker.cmdOption[1]->isEnabled());

    QTest::mouseClick(picker.cmdOption[1], Qt::LeftButton);
    ASSERT_EQ(target.Rows(), 3) << "the gauze alone";
    EXPECT_EQ(charging::lineAt(target, 1).item, "21007");
    EXPECT_EQ(charging::lineAt(target, 1).packageCode, "PK02");
}

// Covers leaving without a choice and opening with nothing to choose. The first picker sits in its
// own block so that it is destroyed before the package table is emptied.
TEST_F(PackagePickerWindowTest, ExitBlanksTheCodeAndAnEmptyBuildFileSaysSo) {
    {
        frmListPackage picker(charging::PickerCaller::Charge);
        picker.PackageIDBox = &packageBox;
        // Only the box is set here, not SourceGrid: choosing a package and closing again must work
        // without a charge grid.
        picker.mshflexPackage->setRow(1);
        picker.mshflexPackage_Click();
        EXPECT_EQ(packageBox.text(), "PK01");
        picker.Close_Click();
        EXPECT_TRUE(packageBox.text().isEmpty());
    }
    db.exec("delete from Build_File..tbCoPackage");
    // The script has to exist before the picker, since the message is raised while the picker is
    // being constructed.
    ui::MsgBoxScript boxes{ui::AnswerOk};
    frmListPackage picker(charging::PickerCaller::Charge);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].prompt, "There is no Package Build in Buildfile Program..");
    EXPECT_EQ(boxes.shown()[0].title, "Information");
    EXPECT_FALSE(picker.mshflexPackage->isEnabled());

    // A fresh script counts only the assessment picker's messages. Opened on the same empty table,
    // that caller must stay silent.
    ui::MsgBoxScript none;
    frmListPackage assessment(charging::PickerCaller::Assessment);
    EXPECT_EQ(assessment.objectName(), "frmOPDPackage");
    EXPECT_TRUE(none.shown().empty());
}

// The server goes away while the picker is open: the package clicked again is
// refused in words with its items, name, gross and Accept kept; another package
// clicked is refused with the item list emptied and nothing to accept, so no item
// of the last package is ever taken for it. Once the server is back the click reads.
TEST_F(PackagePickerWindowTest, ALostServerKeepsThePackagesItemsButNeverUnderAnotherPackage) {
    addSecondPackage();
    frmListPackage picker(charging::PickerCaller::Charge);
    showFor(picker);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    ui::FlexGrid* packages = picker.mshflexPackage;
    ui::FlexGrid* items = picker.mshflexPackageItems;
    ASSERT_EQ(packages->TextMatrix(1, 1).trimmed(), "PK01");
    ASSERT_EQ(packages->TextMatrix(2, 1).trimmed(), "PK02");
    testsupport::clickCell(packages, 1, 2);
    ASSERT_EQ(items->Rows(), 4);
    // Copies of the cells and labels taken while the server still answers, to compare with after
    // the refused click.
    const QStringList pk01 = testsupport::gridCells(*items);
    const QStringList labels{picker.lblInfo[1]->text(), picker.lblInfo[2]->text()};

    testsupport::LostServer away(db);
    ASSERT_TRUE(away.away());
    // Clicks a package row and answers the refusal that follows. The helper that presses OK is set
    // up before the click, because a modal box opened by the click would hold it until answered.
    // Comparing with a one-entry list also proves that the refusal appeared exactly once.
    const auto clickRefused = [&](int row) {
        testsupport::RealMessageBoxes real;
        testsupport::ClickWhenShown refused{away.readRefusal(), "OK"};
        testsupport::clickCell(packages, row, 2);
        ASSERT_TRUE(QTest::qWaitFor([&refused] { return refused.done(); }, 10000));
        EXPECT_EQ(refused.answered(), QStringList{away.readRefusal()});
    };
    // The package already shown must be tried first: the refusal of the other one empties the
    // list, and nothing would be left to compare.
    clickRefused(1);
    EXPECT_EQ(testsupport::gridCells(*items), pk01);
    EXPECT_EQ(QStringList({picker.lblInfo[1]->text(), picker.lblInfo[2]->text()}), labels);
    EXPECT_TRUE(picker.cmdOption[1]->isEnabled());
    EXPECT_TRUE(items->isEnabled());

    clickRefused(2);
    EXPECT_EQ(items->Rows(), 2);
    // The row count alone proves little, since PK02 with its one item also gives 2 rows. Blank
    // cells are what tell an emptied list from a loaded one.
    for (int c = 1; c < items->Cols(); ++c) EXPECT_EQ(items->TextMatrix(1, c), "") << "column " << c;
    EXPECT_EQ(picker.lblInfo[1]->text(), "");
    EXPECT_EQ(picker.lblInfo[2]->text(), "");
    EXPECT_FALSE(picker.cmdOption[1]->isEnabled());

    away.back();
    // Row 2 is clicked a second time. The earlier refusal must not make the picker treat PK02 as
    // already loaded.
    testsupport::clickCell(packages, 2, 2);
    ASSERT_EQ(items->Rows(), 2);
    EXPECT_EQ(items->TextMatrix(1, 2), "21007");
    EXPECT_TRUE(picker.cmdOption[1]->isEnabled());
}

} // namespace

namespace {

// Gives each exam a different number of specimens: LB10 has two, LB20 has one, and LB30 has one
// whose code XX has no entry in the specimen table and so no name.
struct SpecimenTest : ::testing::Test {
    testsupport::SessionDb db;
    SpecimenTest() {
        db.exec("insert into Build_File..tbcoLabSpecimen (SpecimenID, Specimen) values ('WB', 'WHOLE BLOOD'), "
                "('CB', 'CAPILLARY BLOOD'), ('SR', 'SERUM')");
        db.exec("insert into Build_File..tbcoLabSpecimenExam (LabExamID, SpecimenID) values ('LB10', 'WB'), "
                "('LB10', 'CB'), ('LB20', 'SR'), ('LB30', 'XX')");
    }
};

TEST_F(SpecimenTest, OneSpecimenIsTakenAtOnceSeveralAreChosenFromTheList) {
    frmSpecimenEntry w;
    // One window is loaded again for each exam. LB10 comes last because the checks after the loop
    // need its list of two still in place.
    const struct { const char* exam; bool more; const char* value; const char* name; } kCases[] = {
        {"LB20", false, "SR", "SERUM"}, {"LB999", false, "", ""}, {"LB30", false, "XX", ""}, {"LB10", true, "", ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.exam);
        // A leftover value shows that LoadData always overwrites it: with the code for a single
        // specimen, with a blank for none or for several.
        session::state().SpecimenValue = "OLD";
        w.ItemID = c.exam;
        w.LoadData();
        EXPECT_EQ(w.Morethan1(), c.more);
        EXPECT_EQ(session::state().SpecimenValue, c.value);
        if (!c.more) {
            EXPECT_EQ(w.txtSpecimen->text(), c.name);
        }
    }
    ASSERT_EQ(w.grdSpecimen->Rows(), 3);
    EXPECT_EQ(w.grdSpecimen->TextMatrix(1, 1), "CAPILLARY BLOOD");   // by name
    // Sorted by name, row 1 is CAPILLARY BLOOD (CB) and row 2 WHOLE BLOOD (WB), the reverse of the
    // order they were inserted in.
    w.grdSpecimen->setRow(2);
    w.grdSpecimen_DblClick();
    EXPECT_EQ(session::state().SpecimenValue, "WB");
    EXPECT_EQ(w.txtSpecimen->text(), "WHOLE BLOOD");
    EXPECT_TRUE(w.grdSpecimen->isHidden());
    // Emptying the box brings the list back, so a choice can be made again without reloading.
    w.txtSpecimen->clear();
    EXPECT_FALSE(w.grdSpecimen->isHidden());
}

// As a nurse picks: a click on a specimen, then Enter on the keyboard or a click on
// "&Enter", takes the specimen she sees highlighted; a double-click's choice stays.
TEST_F(SpecimenTest, EnterTakesTheSpecimenHighlightedInTheList) {
    const struct { const char* why; bool button; int row; const char* value; } kCases[] = {
        {"click, then Enter", false, 2, "WB"},
        {"click, then the button", true, 1, "CB"},
        {"no click: the list opens on no specimen and none is taken", true, 0, ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        frmSpecimenEntry w;
        w.ItemID = "LB10";
        w.LoadData();
        ASSERT_TRUE(w.Morethan1());
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        if (c.row > 0) {
            // A cell's rectangle is in viewport coordinates and depends on the layout, so it is
            // taken once the window is shown, and the click goes to the viewport.
            const QRect cell = w.grdSpecimen->visualRect(w.grdSpecimen->model()->index(c.row, 1));
            QTest::mouseClick(w.grdSpecimen->viewport(), Qt::LeftButton, {}, cell.center());
            ASSERT_EQ(w.grdSpecimen->Row(), c.row);
        }
        if (c.button) QTest::mouseClick(w.cmdEnter, Qt::LeftButton);
        else QTest::keyClick(w.grdSpecimen, Qt::Key_Return);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(w.result(), QDialog::Accepted);
        EXPECT_EQ(session::state().SpecimenValue, c.value);
    }
    // A double-click chooses and hides the list; Enter then keeps that choice.
    frmSpecimenEntry w;
    w.ItemID = "LB10";
    w.LoadData();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QRect second = w.grdSpecimen->visualRect(w.grdSpecimen->model()->index(2, 1));
    QTest::mouseClick(w.grdSpecimen->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(w.grdSpecimen->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_TRUE(w.grdSpecimen->isHidden());
    // The key goes to the text box because the list is hidden by now. Enter must then leave the
    // chosen WB alone rather than read the list again.
    QTest::keyClick(w.txtSpecimen, Qt::Key_Return);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(session::state().SpecimenValue, "WB");
    EXPECT_EQ(w.txtSpecimen->text(), "WHOLE BLOOD");
}

} // namespace

// Every package of the demo unit and each of its items reads whole in the
// picker's columns, its heading too, the chosen row in bold included, as the
// charge and the assessment windows open it. Each package is clicked as the nurse does.
TEST(PackagePickerLook, EveryDemoPackageAndItemShowsWholeInItsColumns) {
    // Uses the seeded demo data instead of the fixture's rows. The picker gets neither a charge
    // grid nor a package box, so each click here only loads and shows.
    testsupport::SessionDb db;
    db.seedDemo();
    session::state().SignedInEmployeeCode = "1001";
    for (const charging::PickerCaller caller : {charging::PickerCaller::Charge, charging::PickerCaller::Assessment}) {
        SCOPED_TRACE(caller == charging::PickerCaller::Charge ? "charge" : "assessment");
        frmListPackage picker(caller);
        picker.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
        ui::FlexGrid* packages = picker.mshflexPackage;
        ASSERT_GT(packages->Rows(), 2);
        for (int row = 1; row < packages->Rows(); ++row) {
            SCOPED_TRACE(packages->TextMatrix(row, 1).toStdString());
            const QModelIndex code = packages->model()->index(row, 1);
            // A row below the visible part has a rectangle outside the viewport, and a click there
            // would miss. Scrolling comes first, and the row is checked after the click.
            packages->scrollTo(code);
            QTest::mouseClick(packages->viewport(), Qt::LeftButton, {}, packages->visualRect(code).center());
            ASSERT_EQ(packages->Row(), row);
            ASSERT_GT(picker.mshflexPackageItems->Rows(), 1);
            // Both grids are measured again after each click, because the bold row moves and the
            // items change with the package.
            for (const ui::FlexGrid* grid : {packages, picker.mshflexPackageItems}) {
                const QStringList clipped = testsupport::clippedCells(*grid);
                EXPECT_TRUE(clipped.isEmpty()) << clipped.join('\n').toStdString();
            }
        }
    }
}
