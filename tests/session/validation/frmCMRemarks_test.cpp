/*
 * Fills the remarks table and checks the pick list that frmCMRemarks builds from it. The remarks
 * are inserted before the form is constructed, because the grid is read before any showing. Enter
 * or a double-click on a row closes the form as accepted and leaves the text in SelectedRemarks();
 * the legend closes it as rejected with nothing picked.
 */
#include <QAbstractButton>
#include <QLabel>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "support/SessionDb.h"
#include "support/WidgetDriver.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Twips.h"
#include "requests/frmCMRemarks.h"

using namespace testsupport;

namespace {

struct CMRemarksTest : ::testing::Test {
    SessionDb db;

    void addRemark(int type, const char* code, const char* remark) {
        db.exec("insert into Station..tbNurseCMRemarks (RemarksType, RemarksCode, Remarks) values (?, ?, ?)",
                {type, code, remark});
    }
};

} // namespace

TEST_F(CMRemarksTest, ListsTheReturnRemarksAndPicksTheRemarkText) {
    // CM02 goes in before CM01, and PH01 has another type, so the checks below prove both the
    // order by code and the filter on type 7.
    addRemark(7, "CM02", "Wrong item charged");
    addRemark(7, "CM01", "Unused medicine returned");
    addRemark(3, "PH01", "Expired stock");
    frmCMRemarks w;
    auto* grid = find<ui::FlexGrid>(&w, "mshFlexCMRemarks");
    EXPECT_EQ(find<QLabel>(&w, "lblDoctor")->text(), "List of CM Remarks");
    EXPECT_EQ(w.SelectedRemarks(), "");
    ASSERT_EQ(grid->Rows(), 3) << "the heading and the two remarks of returns";
    ASSERT_EQ(grid->Cols(), 3);
    EXPECT_EQ(grid->ColWidth(0), 0);
    EXPECT_EQ(grid->ColWidth(1), ui::toTwips(ui::twips(800)));   // whole pixels
    EXPECT_EQ(grid->ColWidth(2), ui::toTwips(ui::twips(2500)));
    EXPECT_EQ(grid->TextMatrix(1, 1), "CM01");
    EXPECT_EQ(grid->TextMatrix(2, 2), "Wrong item charged");
    EXPECT_TRUE(grid->isEnabled());

    w.show();
    grid->setRow(2);
    pressKey(grid, Qt::Key_Return);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.SelectedRemarks(), "Wrong item charged");

    // Row 1 is picked this time, so a text left from the first showing would be noticed.
    w.show();
    const QRect cell = grid->visualRect(grid->model()->index(1, 2));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());   // a double-click's first click
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.SelectedRemarks(), "Unused medicine returned");
}

TEST_F(CMRemarksTest, WithoutRemarksTheGridIsDisabledAndTheLegendClosesWithoutAPick) {
    addRemark(3, "PH01", "Expired stock");
    frmCMRemarks w;
    auto* grid = find<ui::FlexGrid>(&w, "mshFlexCMRemarks");
    // A list with one remark has two rows as well; only the empty text and the disabled grid tell
    // this case apart.
    EXPECT_EQ(grid->Rows(), 2) << "one empty row under the heading";
    EXPECT_EQ(grid->TextMatrix(1, 2), "");
    EXPECT_FALSE(grid->isEnabled());

    w.show();
    click(find<QAbstractButton>(&w, "imgLegend"));
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_EQ(w.SelectedRemarks(), "");
}
