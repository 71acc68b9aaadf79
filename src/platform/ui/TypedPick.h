#pragma once
#include <QList>
#include <QString>

class QDialog;

namespace ui {

class FlexGrid;

/// Where a pick list opens for the text typed before it: the row whose code is the
/// text (any case), else the first whose code begins with it, else the first whose
/// other searched columns hold it; 0 (no row) for empty text or no match, so that
/// no entry the user did not type waits for the next Enter.
int rowForTyped(const FlexGrid* grid, int codeColumn, const QString& typed, const QList<int>& nameColumns = {});

/// The one row that the text names in full (any case): by its code, or else by one
/// of its other searched columns; 0 when none or several do, so that Enter takes
/// only what was typed whole and opens the list on anything less.
int namedRow(const FlexGrid* grid, int codeColumn, const QString& typed, const QList<int>& nameColumns = {});

/// Makes that row current and shows it; with no match the list opens with no row
/// highlighted. Returns the row.
int openOnTyped(FlexGrid* grid, int codeColumn, const QString& typed, const QList<int>& nameColumns = {});

/// Select and Enter of a pick list: the dialog takes the highlighted row; with
/// none highlighted it beeps and waits.
void takeHighlighted(QDialog* dialog, const FlexGrid* grid);

} // namespace ui
