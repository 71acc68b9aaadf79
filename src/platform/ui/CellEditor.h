#pragma once
#include <QColor>
#include <QObject>
#include <QPointer>

#include <map>
#include <vector>

#include "platform/ui/ValueCheck.h"

class QCheckBox;
class QLineEdit;

namespace ui {

class FlexGrid;

/// Typing into a monitoring grid's cells through the grid's floating box: F2,
/// Backspace or a character on the grid opens the box over the current cell;
/// Enter commits and moves on (to the next column, then down, or to column 0 of
/// the next row while the Auto Return box is ticked); Tab moves as Enter does
/// and Shift+Tab back the same way, so that typing after them stays in the grid
/// (Ctrl+Tab leaves it); the arrows leave the box at the ends of its text;
/// Escape brings back the text the cell had when it became current. The cell always holds the box's exact text, and every way of
/// closing the box keeps it there. Row 0 is the heading row and never current.
/// The box takes, in each column, no more characters than the column's stored
/// field holds (fitCellsToColumns on the grid), so typing stops where the save
/// would; a column given no length takes text of any length.
class CellEditor : public QObject {
    Q_OBJECT
public:
    /// highlight: the colour of the current cell; an invalid colour leaves it uncoloured.
    CellEditor(FlexGrid* grid, QCheckBox* autoReturn, const QString& boxName, const QColor& highlight = {});

    /// The floating box (the grid's own), named as the window names it.
    QLineEdit* box() const;

    /// Remembers the current cell's text for Escape; the window calls it once its
    /// load has put the current cell in place.
    void rememberCurrentCell();

    /// The cells of column `col` take only what a time can be, as a time box does
    /// ("11:00", "1100", "7:45 PM"): a key or a paste that no time could hold is
    /// refused with a sound and a tip naming the cell by its heading. A time typed
    /// is kept in one form ("0205p" is "02:05 PM"); Enter, Tab or an arrow over a
    /// time not typed whole is refused there, and a click or a save elsewhere
    /// gives the cell back what it held.
    void takeTimesIn(int col);

    /// The cells of column `col` hold what `fault` passes: a value it names a fault of
    /// (its message; empty passes) is refused when Enter, Tab or an arrow would leave
    /// the cell, with that message at the cell, and the caret stays there. A click or
    /// a save elsewhere says the same and leaves the value as typed, for the save's
    /// own check.
    void checkCellsIn(int col, ValueCheck fault);

    void OpenCellEditor();
    void AdvanceCell();
    /// Moves back the way AdvanceCell moves on: the previous column, from column 0
    /// the last column of the row above; nothing from the first data cell.
    void RetreatCell();
    void ShowCurrentCell();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool filter(QObject* watched, QEvent* event);
    void grid_EnterCell();
    void grid_LeaveCell();
    void grid_KeyDown(int& keyCode, int shift);
    void grid_KeyPress(int& keyAscii);
    void grid_MouseDown(int button);
    bool box_KeyDown(int keyCode);
    bool refusedAsTime(const QString& text);
    bool settleCell(bool giveBack);
    bool timeKey(QObject* watched, QEvent* event);
    bool tabKey(QObject* watched, QEvent* event);
    void box_Change();
    bool autoReturn() const;
    void moveTo(int row, int col);

    FlexGrid* m_grid;
    // Kept here: the grid is not asked for it while the grid is being destroyed.
    QLineEdit* m_box;
    QPointer<QCheckBox> m_autoReturn;
    QColor m_highlight;
    int m_timeColumn = -1;
    std::map<int, ValueCheck> m_checks;
};

} // namespace ui
