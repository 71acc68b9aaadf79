#pragma once
#include <QString>
#include <QStringList>

class QWidget;
namespace ui { class FlexGrid; }

// The fields of a sheet as the nurse reads them, for the words of a save found
// stored after the sheet was changed since ("the Wt. Pre HD 57.5, which you
// changed to 58.0").
namespace treatment {

/// A box, list or check as the nurse reads it: its accessible name where the
/// sheet gives one, else the caption beside it ("the Wt. Pre HD"); a check by its
/// row's caption and its own ("the Gait: Steady").
QString fieldName(const QWidget* control);

/// A cell of a sheet's grid, by its column's heading and its row, the grid's rows
/// named by its accessible name: "the BP of vital signs reading 2".
QString cellName(const ui::FlexGrid& grid, int row, int col);

/// The names made one of each: a caption the sheet shows twice is told by its place
/// the second time ("the ID (2)"). Empty names stay empty.
void makeUnique(QStringList& names);

/// A check's stored flag as the nurse reads it: "ticked" or "not ticked".
QString tickedWord(bool ticked);

} // namespace treatment
