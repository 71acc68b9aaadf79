#pragma once
#include <QtGlobal>

#include <vector>

class QTextDocument;

namespace reporting {

/// A column of a table as its values meet it: the width it has (the report
/// file's declared width, laid out), the width its widest value needs on one
/// line and the width its widest word needs (a line never breaks inside one).
struct ColumnNeed {
    qreal width = 0;
    qreal whole = 0;
    qreal word = 0;
};

/// The columns' widths from their values, adding up to the width they had: a
/// column whose values all fit keeps its width when nothing wraps anywhere;
/// otherwise the columns with room to spare give it to the columns whose values
/// would wrap, so that a value wraps only when the line cannot hold every value
/// whole. Then each column keeps at least its declared width (or its widest
/// word), the room left going first to the columns that need least of it. Empty
/// when even the widest words do not fit the line.
std::vector<qreal> fittedWidths(const std::vector<ColumnNeed>& columns);

/// Gives the columns of the document's tables of a set width (the report file's
/// widths as laid out the starting point) the widths their values need (see
/// fittedWidths), as percentages of the table's width. Tables one
/// after the other with only blank lines between them and the same declared
/// columns (a list cut into pieces, or opened again on the next page) are one
/// list and share their widths. The document is laid out again when a width
/// changes.
void fitTableColumns(QTextDocument& doc);

} // namespace reporting
