#pragma once
#include "Template.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace reporting {

/// A report's body expanded for a spreadsheet (TemplateData::sheetValues): its
/// values marked where they stand, its loops' rows and group headings anchored.
struct SheetSource {
    QString title;              ///< the paper's: names a list under no heading of its own
    QString bodyHtml;
    QList<SheetValue> values;
    QStringList heading;        ///< the page header's lines: the sheets' printed header
    bool pageNumbers = false;   ///< the sheets print page numbers in their footer
};

/// Writes the report's data as an .xlsx workbook, to be read as data and as its
/// paper reads: each list of the body, at any depth (a table with heading rows,
/// the rows of a loop, a grid of values under a row of headings inside a form's
/// layout) a sheet of one heading row and then its rows, the values of its
/// groups' headings in columns of their own before the list's, and after an
/// empty row what the paper prints under the rows besides them (totals,
/// subtotals, sentences), each value under the column it stands under, its label
/// in one cell before it (a day its group's column shows already taken out of
/// it), a count a number after the words it counts; what the body shows outside
/// its lists (a form) one sheet more, a row of a label and its value each (a
/// label that two sections use named with its section), and the paper's own
/// words (a section's heading, a paragraph, a signature's caption) a row each. Numbers and measures are numbers (a measure's
/// unit in its label), dates and times date cells in the report's formats, texts
/// texts; a date never stands inside a text. Sheets are named by a list's heading
/// or the paper's title, cut at a word. Group headings and page headings are left
/// to the paper. Throws ReportError.
void writeDataWorkbook(const QString& fileName, const SheetSource& source);

} // namespace reporting
