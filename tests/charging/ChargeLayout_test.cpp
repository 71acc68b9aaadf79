/*
 * Checks that charge lines land in the grid columns a layout names and read back from them,
 * without needing a window. appendLines and lineAt take only a column map, while ChargeEntryGrid
 * takes a whole layout and drives a grid, a prompt label and a total box that each test owns.
 * setUp comes first on such an entry, since it gives the grid its columns and labels.
 */
#include "charging/ChargeEntryGrid.h"

#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "platform/ui/BoxLength.h"
#include "platform/ui/FlexGrid.h"
#include "support/SessionDb.h"

namespace {

// Stat "N" and package price "300" are filled in on purpose: a layout without those columns must
// read them back empty, which blank input could not show. The amount agrees with quantity times
// price, 2 x 75 = 150.
charging::ChargeLine fullLine() {
    return {"CS", "21001", "SYRINGE 10CC", "", "2", "75", "150", "N", "21", "PK01", "300"};
}

TEST(ChargeLayout, LinesGoWhereTheLayoutPutsTheirValues) {
    charging::ChargeColumns moved;
    moved.dept = 4, moved.dosage = 1, moved.packagePrice = 3, moved.description = 11;
    ui::FlexGrid g;
    g.setCols(12);
    g.setRows(2);
    // The line fills row 1, the blank row already there, and a new blank row follows it. Cells are
    // checked directly as well as through lineAt, because a writer and a reader sharing one wrong
    // column would still agree with each other.
    EXPECT_EQ(charging::appendLines(g, {fullLine()}, moved), 1);
    EXPECT_EQ(g.TextMatrix(1, 4), "CS");
    EXPECT_EQ(g.TextMatrix(1, 3), "300");
    EXPECT_EQ(g.TextMatrix(1, 11), "SYRINGE 10CC");
    const charging::ChargeLine back = charging::lineAt(g, 1, moved);
    EXPECT_EQ(back.dept, "CS");
    EXPECT_EQ(back.packagePrice, "300");
    EXPECT_EQ(back.description, "SYRINGE 10CC");
    EXPECT_EQ(back.packageCode, "PK01");
    EXPECT_EQ(g.Rows(), 3);   // the empty entry row follows
}

TEST(ChargeLayout, TheReceivableLayoutDiffersInLabelsAndDescriptionLength) {
    testsupport::SessionDb db;   // the cells' lengths are read from their columns
    const struct {
        const char* name;
        charging::ChargeLayout layout;
        const char* firstLabel;
        const char* secondLabel;
        int descriptionLength;
    } kCases[] = {
        {"post charge", charging::chargeLayout(), "1", "2", 36},
        {"receivable", charging::receivableLayout(), " 1", " 2", 35},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        ui::FlexGrid g;
        QLabel prompt;
        QLineEdit total;
        charging::ChargeEntryGrid entry(&g, &prompt, &total, {}, c.layout);
        entry.setUp();
        EXPECT_EQ(g.Cols(), 12);
        EXPECT_EQ(g.TextMatrix(1, 0), c.firstLabel);
        entry.AddRow1(1);
        EXPECT_EQ(g.TextMatrix(2, 0), c.secondLabel);
        // Column 3 of row 1 is the description; the limit is read from the editor once it is
        // placed there.
        entry.PutTextBox(3, 1);
        EXPECT_EQ(ui::maxCharacters(entry.editor()), c.descriptionLength);
        EXPECT_EQ(g.ColWidth(10), 0);
    }
}

// The class-rate layout: eleven columns, its own header and widths, and no
// dosage, stat or package price: a line read from it has none, and writing one
// leaves its other columns alone.
TEST(ChargeLayout, TheClassRateLayoutHasElevenColumnsAndNoAbsentValues) {
    testsupport::SessionDb db;
    ui::FlexGrid g;
    QLabel prompt;
    QLineEdit total;
    const charging::ChargeLayout layout = charging::classRateLayout();
    charging::ChargeEntryGrid entry(&g, &prompt, &total, {}, layout);
    entry.setUp();
    ASSERT_EQ(g.Cols(), 11);
    const char* const headers[] = {"#", "Dept.Code", "Code", "Particular", "Price", "Quantity", "Amount", "Stat", "Location"};
    const int widths[] = {200, 1000, 1000, 4000, 1000, 1000, 1000, 0, 0, 0, 0};
    for (int c = 0; c < 11; ++c) {
        SCOPED_TRACE(c);
        // Only nine headers are listed against eleven widths, so this guard keeps the index inside
        // the array.
        if (c < 9) {
            EXPECT_EQ(g.TextMatrix(0, c).trimmed(), headers[c]);
        }
        EXPECT_NEAR(g.ColWidth(c), widths[c], 15);   // twips kept to whole pixels
    }
    // The line is written straight to the grid, so it must use the same column map as the entry
    // that later reads it.
    EXPECT_EQ(charging::appendLines(g, {fullLine()}, layout.col), 1);
    const char* const row[] = {"CS", "21001", "SYRINGE 10CC", "75", "2", "150", "21", "", "", "PK01"};
    for (int c = 1; c < 11; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(g.TextMatrix(1, c), row[c - 1]);
    }
    const charging::ChargeLine back = charging::lineAt(g, 1, layout.col);
    EXPECT_EQ(back.dosage, "");
    EXPECT_EQ(back.stat, "");
    EXPECT_EQ(back.packagePrice, "");
    EXPECT_EQ(back.unitPrice, "75");
    EXPECT_EQ(back.location, "21");
    // One line was charged; the blank entry row counts as the second.
    EXPECT_EQ(entry.lines().size(), 2);
    entry.ComputeGrandTotal();
    EXPECT_EQ(total.text(), "150.00");
}

} // namespace
