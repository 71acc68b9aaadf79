/*
 * Finds the row of a pick list that matches typed text, opens the list there, and accepts the
 * choice. Row 0 stands for "no row" throughout, so a grid needs at least one fixed row to keep a
 * real entry from being taken for it. The searches start at FixedRows(), trim the typed text and
 * ignore case.
 */
#include "platform/ui/TypedPick.h"

#include <QApplication>
#include <QDialog>

#include "platform/ui/FlexGrid.h"

namespace ui {

int rowForTyped(const FlexGrid* grid, int codeColumn, const QString& typed, const QList<int>& nameColumns) {
    const QString text = typed.trimmed();
    if (text.isEmpty()) return 0;
    const auto code = [&](int r) { return grid->TextMatrix(r, codeColumn).trimmed(); };
    // Each rule gets its own pass over the rows, so an exact code further down beats an earlier
    // prefix: "12" picks 12 even when 120 stands above it.
    for (int r = grid->FixedRows(); r < grid->Rows(); ++r)
        if (code(r).compare(text, Qt::CaseInsensitive) == 0) return r;
    for (int r = grid->FixedRows(); r < grid->Rows(); ++r)
        if (code(r).startsWith(text, Qt::CaseInsensitive)) return r;
    for (int r = grid->FixedRows(); r < grid->Rows(); ++r)
        for (int c : nameColumns)
            if (grid->TextMatrix(r, c).contains(text, Qt::CaseInsensitive)) return r;
    return 0;
}

int namedRow(const FlexGrid* grid, int codeColumn, const QString& typed, const QList<int>& nameColumns) {
    const QString text = typed.trimmed();
    if (text.isEmpty()) return 0;
    QList<int> columns{codeColumn};
    columns += nameColumns;
    for (int c : columns) {
        int named = 0, count = 0;
        for (int r = grid->FixedRows(); r < grid->Rows(); ++r)
            if (grid->TextMatrix(r, c).trimmed().compare(text, Qt::CaseInsensitive) == 0) {
                named = r;
                ++count;
            }
        if (count == 1) return named;
        // A duplicate ends the search: two rows sharing the code give 0, even if a name column
        // would match just once.
        if (count > 1) return 0;
    }
    return 0;
}

int openOnTyped(FlexGrid* grid, int codeColumn, const QString& typed, const QList<int>& nameColumns) {
    const int row = rowForTyped(grid, codeColumn, typed, nameColumns);
    if (row == 0) {
        // Above the entries: the first Down reaches the first of them.
        grid->setRow(0);
        // A grid without entries has no first entry to scroll to.
        if (grid->Rows() > grid->FixedRows()) grid->setTopRow(grid->FixedRows());
    } else {
        grid->setRow(row);
        grid->setTopRow(row);
    }
    return row;
}

void takeHighlighted(QDialog* dialog, const FlexGrid* grid) {
    if (grid->Row() >= 1) dialog->accept();
    else QApplication::beep();
}

} // namespace ui
