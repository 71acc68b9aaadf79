// The monitoring grids' cell editor: keys on the grid and in the box, Enter's
// advance with and without Auto Return, Tab, the mouse, and the text the cell keeps.
#include "platform/ui/CellEditor.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "platform/ui/BoxLength.h"
#include "platform/ui/FlexGrid.h"

namespace {

using ui::CellEditor;
using ui::FlexGrid;

const QColor kYellow(255, 255, 192);

// Each test gets its own window, grid and editor, so cells and ticks carry over only between the
// cases of one loop.
struct CellEditorTest : ::testing::Test {
    // Members are built in the order declared: the window has to come first, since the grid and
    // the check box take it as their parent and are deleted with it.
    QWidget window;
    FlexGrid* grid = new FlexGrid(&window);
    QCheckBox* autoReturn = new QCheckBox(&window);
    CellEditor* editor = nullptr;

    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(autoReturn);
        layout->addWidget(grid);
        window.resize(700, 400);
        // Eleven rows less one heading leave data rows 1 to 10, and with no fixed column, column 0
        // (TIME) is a data cell too. The first cell is thus 1,0 and the last 10,4, which the edge
        // cases below count on.
        grid->setRows(11);
        grid->setCols(5);
        grid->setFixedRows(1);
        grid->setFixedCols(0);
        const char* headings[] = {"TIME", "BP", "CR", "RR", "Temp"};
        for (int c = 0; c < 5; ++c) grid->setTextMatrix(0, c, headings[c]);
        autoReturn->setChecked(true);
        editor = new CellEditor(grid, autoReturn, "T2", kYellow);
        window.show();
        at(1, 0);
        editor->rememberCurrentCell();
    }
    // The box is found by the name given to the editor in SetUp. findChild() gives null when
    // nothing bears the name, and the callers use the result unchecked, also while the box is
    // hidden.
    QLineEdit* box() { return window.findChild<QLineEdit*>("T2"); }
    bool open() { return box()->isVisible(); }
    // Row and column change one after the other, so a move on both axes passes through a cell
    // between: from 2,2, at(3,1) stops at 3,2 first.
    void at(int row, int col) {
        grid->setRow(row);
        grid->setCol(col);
    }
    void key(QWidget* w, Qt::Key k) { QTest::keyClick(w, k); }
    // visualRect() counts from the viewport's corner, so a click at this point must be sent to
    // grid->viewport(), not to the grid.
    QPoint centreOf(int row, int col) { return grid->visualRect(grid->gridModel()->index(row, col)).center(); }
    void rightClickHeading(int col) {
        QHeaderView* top = grid->horizontalHeader();
        QTest::mouseClick(top->viewport(), Qt::RightButton, {},
                          QPoint(top->sectionViewportPosition(col) + 5, top->height() / 2));
    }
};

TEST_F(CellEditorTest, EnterInTheBoxCommitsAndAdvances) {
    // Auto Return decides only where the end of a row leads: from 2,4 to 3,0 when ticked, straight
    // down to 3,4 when not. On the last cell, 10,4, the box still closes but the current cell
    // stays.
    const struct { const char* why; int row, col; bool autoReturn; int toRow, toCol; } kCases[] = {
        {"next column", 2, 1, true, 2, 2},
        {"end of row, Auto Return ticked", 2, 4, true, 3, 0},
        {"end of row, Auto Return unticked", 2, 4, false, 3, 4},
        {"last row, last column", 10, 4, true, 10, 4},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        autoReturn->setChecked(c.autoReturn);
        // F2 opens the box with the text the cell has. The second and third cases share cell 2,4,
        // so without this the third would read 9898.
        grid->setTextMatrix(c.row, c.col, "");
        at(c.row, c.col);
        key(grid, Qt::Key_F2);
        QTest::keyClicks(box(), "98");
        key(box(), Qt::Key_Return);
        EXPECT_EQ(grid->TextMatrix(c.row, c.col), "98");
        EXPECT_FALSE(open());
        EXPECT_EQ(grid->Row(), c.toRow);
        EXPECT_EQ(grid->Col(), c.toCol);
        EXPECT_EQ(grid->HighLight(), ui::flexHighlightAlways);
    }
}

// Enter on the grid goes from 4,2 to 4,3 as it would from the box, and neither it nor Escape opens
// the box.
TEST_F(CellEditorTest, EnterOnTheGridMovesWithoutOpening) {
    at(4, 2);
    key(grid, Qt::Key_Return);
    EXPECT_EQ(grid->Col(), 3);
    EXPECT_FALSE(open());
    key(grid, Qt::Key_Escape);
    EXPECT_FALSE(open());
}

// Tab moves on as Enter does and Shift+Tab back, on the grid and in the box; the
// box's text stays in its cell and what is typed next goes to the grid.
TEST_F(CellEditorTest, TabAndShiftTabMoveBetweenCellsAndKeepTheKeysInTheGrid) {
    // Shift+Tab from column 0 wraps to the end of the row above, 3,0 to 2,4, and stays put at 1,0,
    // as row 0 is the heading. It is sent both as Key_Backtab and as Key_Tab with Shift, and both
    // forms must work.
    const struct {
        const char* why; bool inBox; Qt::Key k; Qt::KeyboardModifiers mods; int row, col; bool autoReturn;
        int toRow, toCol;
    } kCases[] = {
        {"Tab in the box, next column", true, Qt::Key_Tab, {}, 2, 1, true, 2, 2},
        {"Tab in the box, end of row, Auto Return", true, Qt::Key_Tab, {}, 2, 4, true, 3, 0},
        {"Tab in the box, end of row, no Auto Return", true, Qt::Key_Tab, {}, 2, 4, false, 3, 4},
        {"Tab in the box, last cell", true, Qt::Key_Tab, {}, 10, 4, true, 10, 4},
        {"Tab on the grid", false, Qt::Key_Tab, {}, 5, 0, true, 5, 1},
        {"Shift+Tab in the box", true, Qt::Key_Backtab, Qt::ShiftModifier, 2, 2, true, 2, 1},
        {"Shift+Tab from column 0", true, Qt::Key_Backtab, Qt::ShiftModifier, 3, 0, true, 2, 4},
        {"Shift+Tab on the grid", false, Qt::Key_Tab, Qt::ShiftModifier, 3, 3, true, 3, 2},
        {"Shift+Tab at the first cell", false, Qt::Key_Backtab, Qt::ShiftModifier, 1, 0, true, 1, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        autoReturn->setChecked(c.autoReturn);
        grid->setTextMatrix(c.row, c.col, "");
        at(c.row, c.col);
        if (c.inBox) {
            // The first character goes to the grid, which opens the box with it; the second goes
            // to the box itself. Both must reach the cell, which then reads 98.
            QTest::keyClicks(grid, "9");
            ASSERT_TRUE(open());
            QTest::keyClicks(box(), "8");
            QTest::keyClick(box(), c.k, c.mods);
            EXPECT_EQ(grid->TextMatrix(c.row, c.col), "98");
        } else {
            QTest::keyClick(grid, c.k, c.mods);
        }
        EXPECT_FALSE(open());
        EXPECT_EQ(grid->Row(), c.toRow);
        EXPECT_EQ(grid->Col(), c.toCol);
        // The window's own focusWidget() is asked because it names the focused child even while
        // the window is not the active one.
        EXPECT_EQ(window.focusWidget(), grid);
        // A typed key replaces what the cell held. In the last-cell case the target is the cell
        // just filled with 98, and it must read 7, not 987.
        QTest::keyClicks(grid, "7");
        EXPECT_EQ(grid->TextMatrix(c.toRow, c.toCol), "7");
        // Escape puts back the text from before the 7 but leaves the box open, so Return follows
        // to close it before the next case.
        key(box(), Qt::Key_Escape);
        key(box(), Qt::Key_Return);
    }
    // Ctrl+Tab leaves the grid for the window's next control.
    at(2, 2);
    // Ctrl+Tab keeps the typed 5 as Tab does, but hands the focus to the check box instead of
    // another cell.
    QTest::keyClicks(grid, "5");
    QTest::keyClick(box(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(grid->TextMatrix(2, 2), "5");
    EXPECT_FALSE(open());
    EXPECT_EQ(window.focusWidget(), autoReturn);
}

TEST_F(CellEditorTest, ArrowsInTheBoxMoveOnlyAtTheEndsOfTheText) {
    // The arrows pass over column 0 where Enter does not: Right from 3,4 goes to 4,1, and Left
    // from 3,1 goes to 2,4. With nowhere to go, as with Right at 10,4 or Up in row 1, the box
    // stays open. Up and Down take no notice of the caret.
    const struct { const char* why; int row, col; Qt::Key k; bool caretAtStart; int toRow, toCol; bool stillOpen; } kCases[] = {
        {"Right at the end, middle column", 3, 2, Qt::Key_Right, false, 3, 3, false},
        {"Right at the end, last column", 3, 4, Qt::Key_Right, false, 4, 1, false},
        {"Right at the end, last cell", 10, 4, Qt::Key_Right, false, 10, 4, true},
        {"Right inside the text", 3, 2, Qt::Key_Right, true, 3, 2, true},
        {"Left at the start, column 2", 3, 2, Qt::Key_Left, true, 3, 1, false},
        {"Left at the start, column 1", 3, 1, Qt::Key_Left, true, 2, 4, false},
        {"Left at the start, column 0", 3, 0, Qt::Key_Left, true, 2, 4, false},
        {"Left at the start, row 1", 1, 1, Qt::Key_Left, true, 1, 1, true},
        {"Left inside the text", 3, 2, Qt::Key_Left, false, 3, 2, true},
        {"Up", 3, 2, Qt::Key_Up, false, 2, 2, false},
        {"Up in row 1", 1, 2, Qt::Key_Up, false, 1, 2, true},
        {"Down", 3, 2, Qt::Key_Down, true, 4, 2, false},
        {"Down in the last row", 10, 2, Qt::Key_Down, false, 10, 2, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        grid->setTextMatrix(c.row, c.col, "120");
        at(c.row, c.col);
        key(grid, Qt::Key_F2);
        // F2 leaves the caret after the last character, so the cases at the end of the text need
        // no placing. Left from there only steps inside 120.
        if (c.caretAtStart) box()->setCursorPosition(0);
        key(box(), c.k);
        EXPECT_EQ(grid->Row(), c.toRow);
        EXPECT_EQ(grid->Col(), c.toCol);
        EXPECT_EQ(open(), c.stillOpen);
        EXPECT_EQ(grid->TextMatrix(c.row, c.col), "120");
        // The cases that stay put leave the box open; it is closed here so that the next case
        // starts from the grid.
        if (open()) key(box(), Qt::Key_Return);
    }
}

TEST_F(CellEditorTest, TypingOnTheGridReplacesAndEscapeRestores) {
    grid->setTextMatrix(2, 3, "120");
    at(2, 3);
    // The cell follows the box at each key: it reads 7 before any Enter, so Escape has to bring
    // 120 back into both the cell and the box.
    QTest::keyClicks(grid, "7");
    EXPECT_TRUE(open());
    EXPECT_EQ(box()->text(), "7");
    EXPECT_EQ(grid->TextMatrix(2, 3), "7");
    EXPECT_EQ(box()->cursorPosition(), 1);
    key(box(), Qt::Key_Escape);
    EXPECT_TRUE(open());
    EXPECT_EQ(box()->text(), "120");
    EXPECT_EQ(grid->TextMatrix(2, 3), "120");
    EXPECT_EQ(box()->cursorPosition(), 3);

    key(box(), Qt::Key_Return);
    at(2, 3);
    // Backspace on the grid edits the text instead of replacing it: 120 opens as 12, and a 5 typed
    // next makes 125.
    key(grid, Qt::Key_Backspace);
    EXPECT_EQ(grid->TextMatrix(2, 3), "12");
    EXPECT_EQ(box()->text(), "12");
    QTest::keyClicks(box(), "5");
    EXPECT_EQ(grid->TextMatrix(2, 3), "125");
    // A click on another cell closes the box; the cell left keeps its text.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centreOf(5, 1));
    EXPECT_FALSE(open());
    EXPECT_EQ(grid->TextMatrix(2, 3), "125");
    EXPECT_EQ(grid->Row(), 5);
}

// The cell holds what the box shows, wherever the caret was, and keeps it
// however the box closes.
TEST_F(CellEditorTest, TheCellTakesTheBoxsExactText) {
    grid->setTextMatrix(3, 1, "120/80");
    at(3, 1);
    key(grid, Qt::Key_F2);
    // With the caret after 120, the 5 lands inside the text. The cell must take the whole 1205/80,
    // not just the part up to the caret.
    box()->setCursorPosition(3);
    QTest::keyClicks(box(), "5");
    EXPECT_EQ(box()->text(), "1205/80");
    EXPECT_EQ(grid->TextMatrix(3, 1), "1205/80");
    key(box(), Qt::Key_Up);
    EXPECT_EQ(grid->TextMatrix(3, 1), "1205/80");

}

// Typing stops at the column's length; a column without one takes any length,
// and a stored text longer than its column's length opens whole.
TEST_F(CellEditorTest, EachColumnTakesWhatItsFieldHolds) {
    // One length for each column, where 0 means no limit: only column 4 is held, to 6 characters.
    // The 1 typed on the grid counts, so of 23456789 the box takes just 23456.
    ui::setCellLengths(grid, {0, 0, 0, 0, 6});
    at(4, 4);
    QTest::keyClicks(grid, "1");
    QTest::keyClicks(box(), "23456789");
    EXPECT_EQ(box()->text(), "123456");
    EXPECT_EQ(grid->TextMatrix(4, 4), "123456");
    key(box(), Qt::Key_Return);

    const QString longEvent = "Muscle cramps; saline 100 mL given, relieved after ten minutes.";
    at(4, 1);
    QTest::keyClicks(grid, longEvent.left(1));
    QTest::keyClicks(box(), longEvent.mid(1));
    key(box(), Qt::Key_Return);
    EXPECT_EQ(grid->TextMatrix(4, 1), longEvent);

    // Fifteen characters stand in a column of six. Opening and closing the box without typing must
    // not cut them, or merely looking at a cell would lose stored text.
    grid->setTextMatrix(5, 4, "36.5 C axillary");
    at(5, 4);
    key(grid, Qt::Key_F2);
    EXPECT_EQ(box()->text(), "36.5 C axillary");
    key(box(), Qt::Key_Return);
    EXPECT_EQ(grid->TextMatrix(5, 4), "36.5 C axillary");
}

TEST_F(CellEditorTest, EscapeOnTheFirstCellRestoresWhatTheLoadPutThere) {
    QWidget w;
    FlexGrid* g = new FlexGrid(&w);
    g->setRows(3);
    g->setCols(2);
    g->setFixedCols(0);
    // The editor is built here without an Auto Return box. Being declared after the window, it is
    // destroyed before the window deletes the grid.
    CellEditor e(g, nullptr, "T3");
    g->setTextMatrix(1, 0, "08:00");
    g->setRow(1);
    g->setCol(0);
    // The call comes once the text is in the cell, as after a load; Escape must then give 08:00
    // and not an empty cell.
    e.rememberCurrentCell();
    w.show();
    QTest::keyClicks(g, "9");
    QTest::keyClick(g->editor(), Qt::Key_Escape);
    EXPECT_EQ(g->TextMatrix(1, 0), "08:00");
}

TEST_F(CellEditorTest, RightClickOnTheHeadingsSelectsAFirstDataCell) {
    // A right click on a heading goes to row 1 of that column, but column 0 is never chosen:
    // heading 0 gives 1,1. A right click on cell 5,0 likewise gives 5,1.
    rightClickHeading(3);
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(grid->Col(), 3);
    rightClickHeading(0);
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(grid->Col(), 1);
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, centreOf(5, 0));
    EXPECT_EQ(grid->Row(), 5);
    EXPECT_EQ(grid->Col(), 1);
    // With the box open, a right click on another cell only closes it: the current cell stays 5,1
    // and does not go to 7,3.
    key(grid, Qt::Key_F2);
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, centreOf(7, 3));
    EXPECT_FALSE(open());
    EXPECT_EQ(grid->Row(), 5);
    EXPECT_EQ(grid->Col(), 1);
}

TEST_F(CellEditorTest, TheCurrentCellIsColouredAndTheCellLeftIsNot) {
    at(2, 2);
    EXPECT_EQ(grid->CellBackColor(), kYellow);
    at(3, 2);
    // The colours are read from the model because going back to 2,2 to read CellBackColor() would
    // colour it again. An invalid colour means the cell has none of its own.
    EXPECT_FALSE(grid->gridModel()->cellBackColor(2, 2).isValid());
    EXPECT_EQ(grid->gridModel()->cellBackColor(3, 2), kYellow);
}

} // namespace
