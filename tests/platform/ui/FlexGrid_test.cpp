/*
 * Drives the grid through its calls and through simulated keys and clicks, then compares cells,
 * current cell, signals and warnings with what is expected. Much hangs on the current cell: Text,
 * CellBackColor and their like act on the cell that Row and Col name, so the tests move there
 * first. Texts and formatting are also read straight from gridModel(), without moving the current
 * cell. Row 0 and column 0 are headings unless a test changes that, so data starts at 1,1. Tests
 * that need real geometry, clicks or keys use ShownGrid, a visible grid of 20 x 4 already filled.
 */
#include "platform/ui/FlexGrid.h"

#include <QDate>
#include <QHeaderView>
#include <QLineEdit>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "ModelCheck.h"
#include "platform/db/Recordset.h"
#include "platform/ui/Twips.h"
#include "support/GridWarnings.h"
#include "support/Legibility.h"

using namespace ui;

namespace {

// Fills every cell with "r,c" so that moved or lost cells show.
void fillCoordinates(FlexGrid& g) {
    // The headings are filled as well. After a row is removed, the text still tells where a cell
    // came from: 3,1 found in row 2 has moved up by one.
    for (int r = 0; r < g.Rows(); ++r)
        for (int c = 0; c < g.Cols(); ++c)
            g.setTextMatrix(r, c, QStringLiteral("%1,%2").arg(r).arg(c));
}

// Reading starts at row 0, so the first entry of the list is the column's heading.
QStringList column(const FlexGrid& g, int c) {
    QStringList out;
    for (int r = 0; r < g.Rows(); ++r)
        out.append(g.TextMatrix(r, c));
    return out;
}

// Records the grid's cell events with the current cell at the time each is raised.
struct CellEvents {
    // The handlers run while the signal is being raised, so "leave" records the cell being left
    // and "enter" the new one. They hold a pointer to this object, which must therefore stay in
    // place for as long as the grid's cell moves.
    explicit CellEvents(FlexGrid& g) {
        QObject::connect(&g, &FlexGrid::LeaveCell, &g, [this, &g] { log.append(QStringLiteral("leave %1,%2").arg(g.Row()).arg(g.Col())); });
        QObject::connect(&g, &FlexGrid::EnterCell, &g, [this, &g] { log.append(QStringLiteral("enter %1,%2").arg(g.Row()).arg(g.Col())); });
    }
    QStringList log;
};

// The point is counted from the viewport's corner, so the clicks that use it go to
// grid.viewport().
QPoint centreOf(const FlexGrid& g, int row, int col) { return g.visualRect(g.gridModel()->index(row, col)).center(); }

struct ShownGrid : ::testing::Test {
    FlexGrid grid;
    void SetUp() override {
        grid.resize(600, 300);
        grid.setRows(20);
        grid.setCols(4);
        fillCoordinates(grid);
        grid.show();
    }
};

} // namespace

// With one heading row and one heading column, the default 2 x 2 grid has a single data cell, 1,1,
// and that is the current cell.
TEST(FlexGridTest, NewGridHasTwoRowsTwoColsWithFixedHeadings) {
    FlexGrid g;
    EXPECT_EQ(g.Rows(), 2);
    EXPECT_EQ(g.Cols(), 2);
    EXPECT_EQ(g.FixedRows(), 1);
    EXPECT_EQ(g.FixedCols(), 1);
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.Col(), 1);
}

TEST(FlexGridTest, ResizingKeepsTheCellsThatRemain) {
    FlexGrid g;
    g.setRows(3);
    g.setCols(3);
    fillCoordinates(g);

    // Growing adds empty cells after the old ones: column 2 keeps its three texts and gains two
    // empty rows.
    g.setRows(5);
    g.setCols(4);
    EXPECT_EQ(column(g, 2), (QStringList{"0,2", "1,2", "2,2", "", ""}));
    EXPECT_EQ(g.TextMatrix(1, 3), "");

    g.setRows(2);
    g.setCols(2);
    EXPECT_EQ(g.TextMatrix(1, 1), "1,1");

    // What was cut off does not come back.
    g.setRows(3);
    g.setCols(3);
    EXPECT_EQ(g.TextMatrix(2, 2), "");
    EXPECT_EQ(g.TextMatrix(1, 2), "");
}

TEST(FlexGridTest, CellsOutsideTheGridReadEmptyAndIgnoreWrites) {
    // Made before the first bad call, so that it can gather the warnings the test compares at the
    // end.
    testsupport::GridWarningsExpected warned;
    FlexGrid g;
    g.setTextMatrix(5, 0, "lost");
    g.setTextMatrix(0, -1, "lost");
    EXPECT_EQ(g.TextMatrix(5, 0), "");
    EXPECT_EQ(g.TextMatrix(-1, 0), "");
    EXPECT_EQ(g.Rows(), 2);
    // The list must match exactly, so it shows that only the two writes warn; the two reads
    // outside the grid give an empty text quietly. A write outside does not make the grid grow
    // either.
    EXPECT_EQ(warned.warnings(), (QStringList{"FlexGrid: no cell 5 0 in a grid of 2 x 2",
                                              "FlexGrid: no cell 0 -1 in a grid of 2 x 2"}));
}

TEST(FlexGridTest, ShrinkingBelowTheCurrentCellMovesItToTheLastCell) {
    FlexGrid g;
    g.setRows(10);
    g.setCols(5);
    g.setRow(8);
    g.setCol(4);
    // Four rows end at row 3 and three columns at column 2, so the current cell goes from 8,4 to
    // 3,2. setText() then has a real cell to write to.
    g.setRows(4);
    g.setCols(3);
    EXPECT_EQ(g.Row(), 3);
    EXPECT_EQ(g.Col(), 2);
    g.setText("here");
    EXPECT_EQ(g.TextMatrix(3, 2), "here");
}

TEST(FlexGridTest, AddItemSplitsTabsAndInsertsWhereAsked) {
    FlexGrid g;
    g.setCols(3);
    // Only the heading row is left, so the first item added becomes row 1 instead of following an
    // empty row.
    g.setRows(1);
    g.AddItem("1\tPARACETAMOL\t12.50");
    g.AddItem("2\tSALINE");                  // fewer cells: the rest stay empty
    g.AddItem("x\ty\tz\textra", 1);          // before row 1; the cell beyond Cols is dropped
    g.AddItem("under heading", 0);            // never above the fixed row
    // The two inserts push rows down in turn: x goes in as row 1 above item 1, then the item asked
    // for at row 0 takes row 1 and moves x to row 2. Items 1 and 2 end in rows 3 and 4.
    ASSERT_EQ(g.Rows(), 5);
    EXPECT_EQ(column(g, 0), (QStringList{"", "under heading", "x", "1", "2"}));
    EXPECT_EQ(g.TextMatrix(3, 2), "12.50");
    EXPECT_EQ(g.TextMatrix(4, 2), "");
    EXPECT_EQ(g.TextMatrix(2, 2), "z");
}

TEST(FlexGridTest, RemoveItemClosesTheGapAndSparesTheHeading) {
    testsupport::GridWarningsExpected warned;
    FlexGrid g;
    g.setRows(5);
    fillCoordinates(g);
    // Row 2 goes and rows 3 and 4 move up, so the column reads 0,1 then 1,1 then 3,1 then 4,1.
    g.RemoveItem(2);
    EXPECT_EQ(column(g, 1), (QStringList{"0,1", "1,1", "3,1", "4,1"}));
    g.RemoveItem(0);    // the heading row stays
    g.RemoveItem(9);    // no such row
    // Both refusals leave the four rows as they are and are reported, one warning for each call.
    EXPECT_EQ(warned.warnings(), (QStringList{"FlexGrid: cannot remove row 0", "FlexGrid: cannot remove row 9"}));
    EXPECT_EQ(g.Rows(), 4);
    EXPECT_EQ(g.TextMatrix(0, 1), "0,1");
}

TEST(FlexGridTest, CellFormattingMovesWithItsRow) {
    FlexGrid g;
    g.setRows(4);
    // Only the row is set; the column is still 1 from the start, so the colour and the bold face
    // go to cell 2,1.
    g.setRow(2);
    g.setCellBackColor(colourFromBgr(0x28F7DD));
    g.setCellFontBold(true);
    // A row put in above moves the formatting from row 2 to row 3. Were it kept by row number, the
    // colour would now sit on another row's text.
    g.AddItem("new", 1);
    EXPECT_EQ(g.gridModel()->cellBackColor(3, 1), colourFromBgr(0x28F7DD));
    EXPECT_TRUE(g.gridModel()->cellFontBold(3, 1));
    EXPECT_FALSE(g.gridModel()->cellBackColor(2, 1).isValid());
    g.RemoveItem(1);
    EXPECT_EQ(g.gridModel()->cellBackColor(2, 1), colourFromBgr(0x28F7DD));
    // This removes the coloured row itself. The row that moves up into its place must not inherit
    // the colour.
    g.RemoveItem(2);
    EXPECT_FALSE(g.gridModel()->cellBackColor(2, 1).isValid());
}

TEST(FlexGridTest, ClearEmptiesCellsAndFormattingButKeepsTheShape) {
    FlexGrid g;
    g.setRows(3);
    g.setCols(3);
    fillCoordinates(g);
    g.setRow(2);
    g.setCol(2);
    g.setCellForeColor(Qt::red);
    // The headings are emptied with the rest, but the current cell stays at 2,2, so
    // CellForeColor() below reads the very cell that was red.
    g.Clear();
    EXPECT_EQ(g.Rows(), 3);
    EXPECT_EQ(g.Cols(), 3);
    EXPECT_EQ(g.TextMatrix(0, 0), "");
    EXPECT_EQ(g.TextMatrix(2, 2), "");
    EXPECT_FALSE(g.CellForeColor().isValid());
    EXPECT_EQ(g.Row(), 2);
}

TEST(FlexGridTest, FixedRowAndColumnAreTheHeadings) {
    FlexGrid g;
    g.setRows(3);
    g.setCols(3);
    g.setTextMatrix(0, 1, "TIME");
    g.setTextMatrix(2, 0, "2");
    auto* m = g.gridModel();
    // The view's headers show the texts of row 0 and column 0. The same row and column are hidden
    // in the body, or the headings would appear twice.
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "TIME");
    EXPECT_EQ(m->headerData(2, Qt::Vertical).toString(), "2");
    EXPECT_TRUE(g.isRowHidden(0));
    EXPECT_TRUE(g.isColumnHidden(0));
    EXPECT_FALSE(m->flags(m->index(0, 1)).testFlag(Qt::ItemIsSelectable));

    // Without a fixed column, column 0 returns to the body as data and the side header goes away.
    // The header text is then empty, though the cell keeps its 2.
    g.setFixedCols(0);
    EXPECT_FALSE(g.isColumnHidden(0));
    EXPECT_TRUE(g.verticalHeader()->isHidden());
    EXPECT_EQ(m->headerData(2, Qt::Vertical).toString(), "");
    EXPECT_EQ(g.TextMatrix(2, 0), "2");   // the cell itself is unchanged
}

TEST(FlexGridTest, FixedRowComesBackWhenAnEmptyGridGrows) {
    FlexGrid g;
    // A grid with no rows can have no fixed row, so the count drops to 0. The grid must still
    // bring the heading back when rows return, or the first data row would take its place.
    g.setRows(0);
    EXPECT_EQ(g.FixedRows(), 0);
    g.setRows(3);
    EXPECT_EQ(g.FixedRows(), 1);
    EXPECT_TRUE(g.isRowHidden(0));
    EXPECT_EQ(g.Row(), 1);   // a heading that appears under the current cell pushes it off

    FlexGrid h;
    h.setFixedRows(0);
    h.setFixedCols(0);
    h.setRow(0);
    h.setCol(0);
    // The current cell stands at 0,0 when row 0 and column 0 turn into headings, so it is moved to
    // 1,1.
    h.setFixedRows(1);
    h.setFixedCols(1);
    EXPECT_EQ(h.Row(), 1);
    EXPECT_EQ(h.Col(), 1);
    h.setRow(0);   // code may still stand on the heading row, to format it
    EXPECT_EQ(h.Row(), 0);
}

TEST(FlexGridTest, FormatStringSetsColumnsHeadingsAlignmentAndWidths) {
    FlexGrid g;
    // A bar parts the columns, and a leading <, ^ or > sets the alignment without becoming part of
    // the heading. The first column has no such mark and stays general. Blanks count: "Code "
    // keeps its trailing one.
    g.setFormatString("  |<Code |^Description of the item|>Amount");
    EXPECT_EQ(g.Cols(), 4);
    EXPECT_EQ(g.FormatString(), "  |<Code |^Description of the item|>Amount");
    EXPECT_EQ(g.TextMatrix(0, 1), "Code ");
    EXPECT_EQ(g.TextMatrix(0, 2), "Description of the item");
    EXPECT_EQ(g.ColAlignment(0), flexAlignGeneral);
    EXPECT_EQ(g.ColAlignment(1), flexAlignLeftCenter);
    EXPECT_EQ(g.ColAlignment(2), flexAlignCenterCenter);
    EXPECT_EQ(g.ColAlignment(3), flexAlignRightCenter);
    // Widths fit the headings.
    EXPECT_GT(g.ColWidth(2), g.ColWidth(1));
    EXPECT_GT(g.ColWidth(1), 0);
}

TEST(FlexGridTest, GeneralAlignmentPutsNumbersRight) {
    FlexGrid g;
    // The comma between thousands must not stop the text from counting as a number.
    g.setTextMatrix(1, 1, "1,234.50");
    // A function rather than a value, so that each check asks the model again after the cell or
    // the column has changed.
    const auto align = [&] { return g.gridModel()->index(1, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>(); };
    EXPECT_TRUE(align() & Qt::AlignRight);
    g.setTextMatrix(1, 1, "OPD");
    EXPECT_TRUE(align() & Qt::AlignLeft);
    // Column -1 stands for all columns. A set alignment wins over the general rule, which would
    // put OPD on the left.
    g.setColAlignment(-1, flexAlignCenterCenter);
    EXPECT_TRUE(align() & Qt::AlignHCenter);
}

TEST(FlexGridTest, ColumnWidthsAreTwips) {
    FlexGrid g;
    g.setCols(4);
    // A pixel is 15 twips here, so 1500 twips make 100 pixels.
    g.setColWidth(1, 1500);
    EXPECT_EQ(g.ColWidth(1), 1500);
    EXPECT_EQ(g.columnWidth(1), 100);
    // 1000 twips are 66.7 pixels; the column takes 67, which read back as 1005. Code that compares
    // a width with the one it set must allow for this.
    g.setColWidth(2, 1000);   // held to whole pixels
    EXPECT_EQ(g.ColWidth(2), 1005);
    g.setColWidth(3, 0);      // hidden, still holds its values
    EXPECT_EQ(g.ColWidth(3), 0);
    EXPECT_TRUE(g.isColumnHidden(3));
    // Column -1 sets every column, and a width above 0 also shows the hidden column 3 again.
    g.setColWidth(-1, 600);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(g.ColWidth(c), 600);
    EXPECT_FALSE(g.isColumnHidden(3));
}

// Columns widen to what they show, so that a heading or a cell reads whole; none
// narrows, a hidden one stays hidden, and one the window keeps narrow keeps its width.
TEST(FlexGridTest, ColumnsWidenToTheirTexts) {
    FlexGrid g;
    g.setFormatString("  |<Date |<Respiratory Rate|<Code                |<Hidden|<Interpretation");
    g.setRows(3);
    // The blanks after Code make this column wider than its texts need, so it serves to show that
    // widening never narrows.
    const int codeWidth = g.ColWidth(3);
    // 600 twips are only 40 pixels, too few for the heading Respiratory Rate.
    g.setColWidth(2, 600);
    g.setColWidth(4, 0);
    g.setColWidth(5, 1500);
    g.setTextMatrix(1, 1, "12/13/2026 10:28:32 AM");
    g.setTextMatrix(2, 3, "HD001");
    g.setTextMatrix(1, 4, "a value nobody reads in a hidden column");
    g.setTextMatrix(1, 5, "Patchy infiltrates in the right lower lobe. IMPRESSION: pneumonia.");
    g.setRow(2);
    g.setCol(2);
    // Bold letters take more room, so the width must be measured in the cell's own font and not in
    // the grid's.
    g.setCellFontBold(true);
    g.setTextMatrix(2, 2, "18 breaths a minute");
    // Some text must be cut off beforehand, or the checks after widening would prove nothing.
    ASSERT_FALSE(testsupport::clippedCells(g).isEmpty());

    // The columns listed keep the width they have. Column 5 is therefore the one column that may
    // still cut its text; the hidden column 4 is not to come back.
    g.widenColumnsToText({5});
    QStringList clipped = testsupport::clippedCells(g);
    EXPECT_EQ(clipped.size(), 1) << clipped.join('\n').toStdString();
    EXPECT_TRUE(clipped.value(0).contains("column 5")) << "the interpretation kept its width";
    EXPECT_EQ(g.ColWidth(5), 1500);
    EXPECT_EQ(g.ColWidth(3), codeWidth) << "a column wide enough keeps its width";
    EXPECT_EQ(g.ColWidth(4), 0);
    EXPECT_TRUE(g.isColumnHidden(4));

    // With no columns listed, the interpretation is widened as well and nothing is cut off.
    g.widenColumnsToText();
    clipped = testsupport::clippedCells(g);
    EXPECT_TRUE(clipped.isEmpty()) << clipped.join('\n').toStdString();
}

TEST(FlexGridTest, RecordsetFillsRowsUnderFieldNameHeadings) {
    // The values come in one flat list, record after record: three field names and six values make
    // two records.
    const db::Recordset rs({"HospNum", "PatientName", "AdmDate"},
                           {"00012345", "DELA CRUZ, JUAN", QDate(2024, 5, 9),
                            "00012346", QVariant(), QVariant()});
    FlexGrid g;
    g.setRows(7);
    g.setTextMatrix(5, 1, "old");
    // The grid takes the recordset's shape: the heading and two records make 3 rows, the fixed
    // column and three fields make 4 columns. The old text in row 5 goes with its row.
    g.setRecordset(rs);
    ASSERT_EQ(g.Rows(), 3);
    ASSERT_EQ(g.Cols(), 4);
    EXPECT_EQ(g.TextMatrix(0, 1), "HospNum");
    EXPECT_EQ(g.TextMatrix(0, 3), "AdmDate");
    EXPECT_EQ(g.TextMatrix(1, 2), "DELA CRUZ, JUAN");
    EXPECT_EQ(g.TextMatrix(1, 3), "05/09/2024");
    EXPECT_EQ(g.TextMatrix(2, 2), "");   // Null
    EXPECT_EQ(g.TextMatrix(1, 0), "");   // the fixed column takes no field
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.Col(), 1);
}

TEST(FlexGridTest, RecordsetOptions) {
    const db::Recordset none({"Code", "Description"}, {});
    const db::Recordset one({"Code", "Description"}, {"HD01", "Dialyzer"});

    FlexGrid g;   // empty result: the heading and one empty row
    // No records would leave the heading alone; the grid keeps one empty row under it, so that row
    // 1 still exists.
    g.setRecordset(none);
    EXPECT_EQ(g.Rows(), 2);
    EXPECT_EQ(g.TextMatrix(1, 1), "");

    g.setTextMatrix(0, 1, "Code #");   // headings set by the caller are kept on request
    g.setTextMatrix(0, 2, "Item");
    // Without Keep the field name Code would replace the heading Code # in column 1.
    g.setRecordset(one, FlexGrid::Headers::Keep);
    EXPECT_EQ(g.TextMatrix(0, 1), "Code #");
    EXPECT_EQ(g.TextMatrix(1, 2), "Dialyzer");

    FlexGrid flat;   // without a fixed column the fields start at column 0
    flat.setFixedCols(0);
    flat.setColWidth(0, 1800);
    flat.setRecordset(one);
    EXPECT_EQ(flat.Cols(), 2);
    EXPECT_EQ(flat.TextMatrix(1, 0), "HD01");
    EXPECT_EQ(flat.ColWidth(0), 1800);   // widths stay as set
}

TEST(FlexGridTest, MovingTheCurrentCellRaisesLeaveThenEnter) {
    testsupport::GridWarningsExpected warned;
    FlexGrid g;
    g.setRows(5);
    g.setCols(4);
    CellEvents ev(g);
    int changes = 0;
    QObject::connect(&g, &FlexGrid::RowColChange, &g, [&] { ++changes; });

    // Row and column are set separately, so going from 1,1 to 3,2 makes two moves by way of 3,1.
    // Each raises one leave, one enter and one RowColChange; the repeated row and the invalid row
    // 9 raise none.
    g.setRow(3);
    g.setRow(3);   // no change, no events
    g.setCol(2);
    g.setRow(9);   // invalid: ignored
    EXPECT_EQ(warned.warnings(), QStringList{"FlexGrid: invalid Row 9 of 5"});
    EXPECT_EQ(ev.log, (QStringList{"leave 1,1", "enter 3,1", "leave 3,1", "enter 3,2"}));
    EXPECT_EQ(changes, 2);
}

TEST(FlexGridTest, RowSelFollowsTheCurrentCellUntilSet) {
    FlexGrid g;
    g.setRows(6);
    g.setCols(4);
    g.setRow(2);
    EXPECT_EQ(g.RowSel(), 2);
    // The range runs from the current cell, 2,1, to 4,3: three rows by three columns, the 9 cells
    // counted below.
    g.setRowSel(4);
    g.setColSel(3);
    EXPECT_EQ(g.RowSel(), 4);
    EXPECT_EQ(g.ColSel(), 3);
    EXPECT_EQ(g.selectionModel()->selectedIndexes().size(), 9);
    // The row is 2 already, but setting it still collapses the range to the one cell.
    g.setRow(2);   // setting the current cell collapses the range
    EXPECT_EQ(g.RowSel(), 2);
    EXPECT_EQ(g.ColSel(), 1);
    // One whole row is selected, yet only 3 of its 4 cells count, because the cell in the heading
    // column cannot be selected.
    g.setSelectionMode(flexSelectionByRow);
    EXPECT_EQ(g.selectionModel()->selectedIndexes().size(), 3);
}

TEST_F(ShownGrid, ArrowKeysMoveTheCellButNeverOntoTheHeadings) {
    CellEvents ev(grid);
    QTest::keyClick(&grid, Qt::Key_Down);
    QTest::keyClick(&grid, Qt::Key_Right);
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_EQ(grid.Col(), 2);
    QTest::keyClick(&grid, Qt::Key_Up);
    QTest::keyClick(&grid, Qt::Key_Up);   // row 1 is the first the user reaches
    // Home goes to column 1, the first one after the fixed column.
    QTest::keyClick(&grid, Qt::Key_Home);
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.Col(), 1);
    EXPECT_EQ(ev.log.first(), "leave 1,1");
    // Five keys make four moves, as the second Up is stopped at row 1. Each move logs a leave and
    // an enter, hence 8.
    EXPECT_EQ(ev.log.size(), 8);
}

TEST_F(ShownGrid, KeyHandlersSeeCodesAndCanDropKeys) {
    QList<int> down, press;
    // The code comes by reference, and a handler that sets it to 0 keeps the grid from acting on
    // the key.
    QObject::connect(&grid, &FlexGrid::KeyDown, &grid, [&](int& code, int) {
        down.append(code);
        if (code == 40)
            code = 0;   // the window takes Down for itself
    });
    QObject::connect(&grid, &FlexGrid::KeyPress, &grid, [&](int& ascii) { press.append(ascii); });
    QTest::keyClick(&grid, Qt::Key_F2);
    QTest::keyClick(&grid, Qt::Key_Down);
    QTest::keyClick(&grid, Qt::Key_A);
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_EQ(down, (QList<int>{113, 40, 65, 13}));
    // KeyPress comes only for keys that give a character: F2 has none and Down was dropped, which
    // leaves the small a (no Shift was held) and Return as 13.
    EXPECT_EQ(press, (QList<int>{'a', 13}));
    EXPECT_EQ(grid.Row(), 1);   // Down was dropped
}

TEST_F(ShownGrid, ClicksMoveTheCellAndReportTheMouseCell) {
    int clicks = 0, doubles = 0;
    QList<int> buttons;
    QObject::connect(&grid, &FlexGrid::Click, &grid, [&] { ++clicks; });
    QObject::connect(&grid, &FlexGrid::DblClick, &grid, [&] { ++doubles; });
    QObject::connect(&grid, &FlexGrid::MouseDown, &grid, [&](int b, int, int, int) { buttons.append(b); });

    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, centreOf(grid, 3, 2));
    EXPECT_EQ(grid.Row(), 3);
    EXPECT_EQ(grid.Col(), 2);
    EXPECT_EQ(grid.MouseRow(), 3);

    // MouseRow and MouseCol follow the pointer for either button, while the current cell follows
    // the left one only.
    QTest::mouseClick(grid.viewport(), Qt::RightButton, {}, centreOf(grid, 5, 3));   // right button: no move
    EXPECT_EQ(grid.Row(), 3);
    EXPECT_EQ(grid.MouseRow(), 5);
    EXPECT_EQ(grid.MouseCol(), 3);

    // A double click as the window system sends it: press, release, double click, release.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, centreOf(grid, 4, 1));
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, centreOf(grid, 4, 1));
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, centreOf(grid, 4, 1));
    EXPECT_EQ(doubles, 1);
    // Button 1 is the left and 2 the right. The double click raises DblClick and no further
    // MouseDown, so the three single clicks account for the whole list.
    EXPECT_EQ(buttons, (QList<int>{1, 2, 1}));
    EXPECT_EQ(clicks, 2);   // the release after the double click is no click
}

TEST_F(ShownGrid, HeadingClickReportsRowZeroWithoutMovingTheCell) {
    QHeaderView* top = grid.horizontalHeader();
    // The header has its own viewport, so the point is worked out from the section's position
    // there, 5 pixels in from its left edge.
    const QPoint onHeading(top->sectionViewportPosition(2) + 5, top->height() / 2);
    QTest::mouseClick(top->viewport(), Qt::RightButton, {}, onHeading);
    EXPECT_EQ(grid.MouseRow(), 0);
    EXPECT_EQ(grid.MouseCol(), 2);
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.Col(), 1);
}

TEST_F(ShownGrid, CellGeometryIsTwipsInsideTheGrid) {
    grid.setColWidth(0, 300);
    grid.setColWidth(1, 1200);
    grid.setRow(2);
    grid.setCol(2);
    // visualRect() counts from the viewport, which starts below and to the right of the headers.
    // Adding the viewport's position gives a place in the grid itself, which is what CellLeft and
    // CellTop report.
    const QRect r = grid.visualRect(grid.gridModel()->index(2, 2)).translated(grid.viewport()->pos());
    EXPECT_EQ(grid.CellLeft(), toTwips(r.x()));
    EXPECT_EQ(grid.CellTop(), toTwips(r.y()));
    EXPECT_EQ(grid.CellWidth(), grid.ColWidth(2));
    EXPECT_EQ(grid.CellHeight(), grid.RowHeight(2));
    // Column 2 begins where column 1 ends, so the two positions differ by the width of column 1,
    // the 1200 set above.
    EXPECT_EQ(grid.ColPos(2) - grid.ColPos(1), 1200);
    EXPECT_EQ(grid.RowPos(2), grid.CellTop());
    EXPECT_GT(grid.RowPos(1), grid.RowPos(0));   // the heading row sits on top

    // Reading CellTop brings a far cell into view.
    grid.setRows(500);
    grid.setRow(450);
    // Kept in a variable because the reading itself scrolls the grid; the checks after it look at
    // one and the same result.
    const int top = grid.CellTop();
    EXPECT_GE(top, 0);
    EXPECT_LT(top, toTwips(grid.height()));
    EXPECT_LE(grid.TopRow(), 450);
}

TEST_F(ShownGrid, EditBoxWritesOnEnterAndDropsOnEsc) {
    QList<QPoint> edited;
    // The point holds the column as x and the row as y, so cell 2,1 is expected as {1, 2}.
    QObject::connect(&grid, &FlexGrid::CellEdited, &grid, [&](int r, int c) { edited.append({c, r}); });

    grid.editCell(2, 1);
    QLineEdit* box = grid.editor();
    ASSERT_TRUE(grid.isEditing());
    EXPECT_EQ(box->text(), "2,1");
    EXPECT_EQ(box->geometry(), grid.visualRect(grid.gridModel()->index(2, 1)));
    // The box opens with the caret at the end, so the 0 is added to 2,1 and makes 2,10.
    QTest::keyClicks(box, "0");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_FALSE(grid.isEditing());
    EXPECT_EQ(grid.TextMatrix(2, 1), "2,10");
    EXPECT_EQ(edited, (QList<QPoint>{{1, 2}}));

    grid.editCell(3, 3);
    // The same box serves the next cell, so the pointer taken above is still good. The letters
    // stay in the box until Enter, and Esc closes it with the cell unchanged.
    QTest::keyClicks(box, "xyz");
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_FALSE(grid.isEditing());
    EXPECT_EQ(grid.TextMatrix(3, 3), "3,3");

    grid.editCell(0, 1);   // headings are not edited here
    EXPECT_FALSE(grid.isEditing());
}

TEST(FlexGridModelTest, PassesQtModelChecksThroughEveryChange) {
    FlexGrid g;
    // Attached before the first change so that it sees them all. The steps below have no
    // expectations of their own; they take the model through inserts, removals, headings switched
    // off and on, and no rows at all.
    ModelCheck check(g.gridModel());
    g.setRows(10);
    g.setCols(5);
    fillCoordinates(g);
    g.AddItem("a\tb", 3);
    g.RemoveItem(4);
    g.setRows(3);
    g.setCols(2);
    g.setCols(6);
    g.setFixedRows(0);
    g.setFixedCols(0);
    g.setFixedRows(1);
    g.setCellBackColor(Qt::yellow);
    g.setCellPicture(QIcon());
    g.setFormatString("<A|<B|<C");
    g.Clear();
    g.setRecordset(db::Recordset({"x", "y"}, {1, 2, 3, 4}));
    g.setRows(0);
    g.setRows(2);
}

TEST(FlexGridModelTest, HundredThousandRowsLoadAndRead) {
    const int n = 100000;
    QList<QVariant> cells;
    cells.reserve(n * 3);
    // Numbering starts at 0 while data rows start at 1, so row r holds patient r - 1, and the last
    // row, 100000, holds PATIENT 99999.
    for (int i = 0; i < n; ++i)
        cells << i << QStringLiteral("PATIENT %1").arg(i) << 12.5;
    const db::Recordset rs({"No", "Name", "Amount"}, cells);

    FlexGrid g;
    g.resize(800, 600);
    g.show();
    g.setRecordset(rs);
    EXPECT_EQ(g.Rows(), n + 1);
    EXPECT_EQ(g.TextMatrix(n, 2), "PATIENT 99999");
    g.setRow(n);
    EXPECT_EQ(g.Text(), "99999");
    // Redraw is off while 100 cells spread over the grid are written, rows 1, 1001 and so on up to
    // 99001. It has to be switched on again afterwards.
    g.setRedraw(false);
    for (int r = 1; r <= n; r += 1000)
        g.setTextMatrix(r, 3, "0.00");
    g.setRedraw(true);
    EXPECT_EQ(g.TextMatrix(1001, 3), "0.00");
}
