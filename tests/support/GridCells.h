#pragma once
#include <QStringList>
#include <QTest>

#include "platform/ui/FlexGrid.h"

namespace testsupport {

/// What a grid shows, a line of text per row (cells joined by " | "): a list
/// compared before and after an action shows every row that went or changed.
inline QStringList gridCells(const ui::FlexGrid& grid) {
    QStringList rows;
    for (int r = 0; r < grid.Rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid.Cols(); ++c) cells << grid.TextMatrix(r, c);
        rows << cells.join(QStringLiteral(" | "));
    }
    return rows;
}

/// A left click on a cell, as a user picks a row.
inline void clickCell(ui::FlexGrid* grid, int row, int col) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, col)).center());
}

} // namespace testsupport
