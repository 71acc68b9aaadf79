/*
 * Runs the department code look-ups against a session database seeded with four departments and
 * one item. One object goes through an exact code, a text that needs the pick list and a text that
 * matches nothing, so each check also depends on what the call before it left in the object.
 */
#include "charging/clsRevenueCode.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include "platform/ui/FlexGrid.h"
#include "platform/ui/MsgBox.h"
#include "support/SessionDb.h"
#include "support/WidgetDriver.h"

using testsupport::click;
using testsupport::find;
using testsupport::whenModal;

namespace {

struct RevenueCodeTest : ::testing::Test {
    testsupport::SessionDb db;
    RevenueCodeTest() {
        // LB and LX both have names starting with LABORATORY, so "LAB" cannot settle on one
        // department. CS has a LocationID and LB an empty one, the pair behind the two
        // SearchInventory checks.
        db.exec("insert into Build_File..tbCoRevenueCode (RevenueID, ItemName, KidneyActive, LocationID) values "
                "('CS', 'CENTRAL SUPPLY', 'Y', '21'), ('LB', 'LABORATORY', 'Y', ''), ('LX', 'LABORATORY EXTRA', 'Y', ''), "
                "('ZZ', 'NOTHING', 'Y', '')");
        db.exec("insert into Build_File..tbCoOtherRevenue (OtherSectionID, OtherRevenueID, OtherRevenue) values ('LB', 'L1', 'CBC')");
    }
};

TEST_F(RevenueCodeTest, ExactCodesPartialTextsAndUnknownTexts) {
    clsRevenueCode code;
    ASSERT_TRUE(code.ValidateRevenue("cs"));
    EXPECT_EQ(code.RevenueID(), "CS");
    EXPECT_EQ(code.Revenue(), "CENTRAL SUPPLY");
    EXPECT_EQ(code.WithItems(), "Y");
    EXPECT_TRUE(code.SearchInventory());
    EXPECT_EQ(code.LocationID(), "21");

    // Set up before the call, because the modal list holds ValidateRevenue until something answers
    // it.
    whenModal([](QWidget* pick) { click(find<QPushButton>(pick, "cmdSelect")); });
    ASSERT_TRUE(code.ValidateRevenue("LAB"));   // two departments hold it: the pick list's first
    EXPECT_EQ(code.RevenueID(), "LB");
    EXPECT_EQ(code.WithItems(), "Y");
    EXPECT_FALSE(code.SearchInventory());

    ui::MsgBoxScript boxes;
    EXPECT_FALSE(code.ValidateRevenue("QQQ"));
    EXPECT_EQ(testsupport::prompts(boxes), QStringList{"Item does not exists."});
    EXPECT_EQ(code.RevenueID(), "LB");   // the last valid code stays

    clsDepartmentCode department;
    // XR is not inserted by the fixture; it has to be in the database already.
    ASSERT_TRUE(department.ValidateDepartment("XR"));
    EXPECT_EQ(department.Revenue(), "X-RAY");
    whenModal([](QWidget* pick) { click(find<QPushButton>(pick, "cmdCancel")); });
    EXPECT_FALSE(department.ValidateDepartment("xr"));   // compared exactly: the list is offered
    EXPECT_EQ(department.RevenueID(), "XR");
}

} // namespace
