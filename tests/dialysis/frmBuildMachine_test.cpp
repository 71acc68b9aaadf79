// The machine file: listing by the beginning of a description, adding under the
// next code, editing, its refusals, and the menu item the maintenance right opens.
#include "dialysis/frmBuildMachine.h"
#include "platform/db/Connection.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MsgBox.h"
#include "session/Session.h"
#include "session/UserRights.h"
#include "DemoUnitFixture.h"
#include "support/SessionDb.h"
#include "support/SignIn.h"
#include "support/WidgetDriver.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Each test works the machine window through its own widgets, then checks both the grid and
// tbHemoMachine, so that what is listed and what is stored must agree. The base fixture supplies
// the connection and the demo machines; the two helpers here find a grid row by its description
// and read one column of a machine by its code. Messages are answered from a queue that is filled
// before the window acts, and their texts are compared afterwards in order.
struct BuildMachineTest : dialysistest::DemoUnitTest {
    // Row 0 holds the headings, so the search starts at 1. A description that is not listed gives
    // -1, which is why callers assert a row above 0 before they select it.
    static int rowOf(ui::FlexGrid* grid, const QString& description) {
        for (int r = 1; r < grid->Rows(); ++r)
            if (grid->TextMatrix(r, 2) == description) return r;
        return -1;
    }
    QVariant machine(const char* column, const QString& code) {
        // A placeholder can stand only for a value, so the column name is put into the statement
        // text while the code is bound. Pass fixed column names here.
        return db->scalar(QStringLiteral("select %1 from HemoDialysis..tbHemoMachine where Code = ?").arg(QLatin1String(column)),
                          {code});
    }
};

TEST_F(BuildMachineTest, AddingStoresTheNextCodeTrimmedAndListsItsStatus) {
    // One answer is for the refusal and one for the successful save. The prompts are compared as a
    // whole list below, so a message too many, too few or out of order fails.
    ui::MsgBoxScript answers{ui::AnswerOk, ui::AnswerOk};
    frmBuildMachine w;
    EXPECT_FALSE(w.cmdSave->isEnabled());
    testsupport::click(w.cmdAdd);
    EXPECT_EQ(w.txtCode->text(), "New");
    EXPECT_TRUE(w.chkActive->isChecked());
    testsupport::typeText(w.txtDescription, "   ");
    testsupport::click(w.cmdSave);
    EXPECT_EQ(w.txtCode->text(), "New");   // refused: nothing changes
    testsupport::typeInto(w.txtDescription, "  GAMBRO PRISMAX - BAY 8 ");
    w.chkActive->setChecked(false);
    testsupport::click(w.cmdSave);
    EXPECT_EQ(testsupport::prompts(answers),
              (QStringList{"Please enter Hemo Machine Description.", "Data successfully save..."}));
    // The highest demo code is 3, so the new machine gets 4. The two leading blanks and the
    // trailing one are gone from the stored text.
    EXPECT_EQ(machine("Description", "4").toString(), "GAMBRO PRISMAX - BAY 8");   // demo codes run to 3
    EXPECT_EQ(machine("Status", "4").toString(), "0");
    const int r = rowOf(w.MSHFlexGrid1, "GAMBRO PRISMAX - BAY 8");
    ASSERT_GT(r, 0);
    EXPECT_EQ(w.MSHFlexGrid1->TextMatrix(r, 3), "INACTIVE");
    EXPECT_FALSE(w.Frame2->isEnabled());
    EXPECT_TRUE(w.cmdAdd->isEnabled());
    EXPECT_TRUE(w.txtCode->text().isEmpty());
}

TEST_F(BuildMachineTest, EditingAChosenMachineUpdatesItAndAVanishedOneIsNotASuccess) {
    ui::MsgBoxScript answers{ui::AnswerOk, ui::AnswerOk};
    frmBuildMachine w;
    auto* grid = w.MSHFlexGrid1;
    const int r = rowOf(grid, "TORAY TR-8000 - RESERVE");
    ASSERT_GT(r, 0);
    // Setting the row does not stand for the user's click, so the signal is sent by hand, after
    // the row is set, for the window to read the chosen machine.
    grid->setRow(r);
    emit grid->Click();
    EXPECT_EQ(w.txtCode->text(), "3");
    EXPECT_FALSE(w.chkActive->isChecked());
    ASSERT_TRUE(w.cmdEdit->isEnabled());
    testsupport::click(w.cmdEdit);
    w.chkActive->setChecked(true);
    testsupport::typeInto(w.txtDescription, "TORAY TR-8000 - BAY 9");
    testsupport::click(w.cmdSave);
    EXPECT_EQ(machine("Status", "3").toString(), "1");
    EXPECT_EQ(grid->TextMatrix(rowOf(grid, "TORAY TR-8000 - BAY 9"), 3), "ACTIVE");

    grid->setRow(rowOf(grid, "TORAY TR-8000 - BAY 9"));
    emit grid->Click();
    testsupport::click(w.cmdEdit);
    // The machine disappears between Edit and Save, as when another workstation deletes it. The
    // update then finds no row with code 3, and the window has to say so instead of reporting
    // success.
    db->exec("delete from HemoDialysis..tbHemoMachine where Code = '3'");
    testsupport::click(w.cmdSave);
    EXPECT_EQ(testsupport::prompts(answers),
              (QStringList{"Data successfully Update...", "No machine has the code 3; nothing was saved."}));
    EXPECT_EQ(w.txtCode->text(), "3");   // the window keeps what was typed
}

TEST_F(BuildMachineTest, TheSearchListsDescriptionsBeginningWithTheTextAsTyped) {
    frmBuildMachine w;
    // The first two cases match whatever the letter case or the rest of the description. "%" and
    // "_RESENIUS" would match if they reached a LIKE pattern as wildcards, and "BAY" would match
    // if the search looked inside descriptions as well as at their beginning.
    const struct { const char* typed; bool found; } kCases[] = {
        {"fresenius", true}, {"NIPRO SURDIAL X", true}, {"%", false}, {"_RESENIUS", false}, {"BAY", false}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.typed);
        testsupport::typeInto(w.txtSearch, QLatin1String(c.typed));
        testsupport::pressKey(w.txtSearch, Qt::Key_Return);
        EXPECT_EQ(w.MSHFlexGrid1->isEnabled(), c.found);
    }
    testsupport::typeInto(w.txtSearch, "it's");
    EXPECT_EQ(w.txtSearch->text(), "its");
}

TEST_F(BuildMachineTest, TheMenuItemFollowsTheMaintenanceRight) {
    QWidget main;
    auto* item = new QAction(&main);
    item->setObjectName("mnuMachine");
    item->setVisible(false);
    item->setEnabled(false);
    // The right is granted first and then taken away, so the second round starts from a visible,
    // enabled item and proves that the call also hides and disables.
    for (const bool right : {true, false}) {
        SCOPED_TRACE(right);
        db->exec("update Hemodialysis..tbHemoUserSetting set isMaintenance = ? where EmpID = '1001'", {right ? 1 : 0});
        session::ApplyUserRights(&main, "1001");
        EXPECT_EQ(item->isVisible(), right);
        EXPECT_EQ(item->isEnabled(), right);
    }
}

} // namespace
