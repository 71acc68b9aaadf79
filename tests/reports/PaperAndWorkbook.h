#pragma once
// A paper laid beside its workbook, word by word: what the paper prints in its
// body is in the workbook, what the workbook holds is on the paper, the values
// are typed cells, and a sheet's counted rows give the paper's totals.
#include "platform/reporting/PagedReport.h"
#include "support/XlsxReader.h"

#include <QList>
#include <QStringList>

namespace reporttest {

/// A cell's words as a spreadsheet program shows it (a number or a date in its format).
QStringList shownWords(const testsupport::XlsxCell& cell);

/// What names a paper besides its body: its own title, the hospital it is printed for.
struct PaperNames {
    QString title;
    QString hospital;
};

/// The rows of a sheet's list: under its heading row, up to the first empty row
/// (under which stand its totals and what else the paper prints besides its rows).
int listRows(const testsupport::XlsxSheet& sheet);

/// What the workbook lacks or gets wrong against the paper, one line per fault:
/// - a word or figure of the paper's body that no cell or sheet name holds (page
///   furniture and "(continued)" excepted), totals and subtotals included;
/// - a sentence of the paper that no cell holds whole;
/// - an amount the paper prints under a column's heading that no cell under that
///   heading holds (a total down another column);
/// - a word of a text cell that the paper's body does not print (a sheet of the
///   page header's values, a column heading of the database's);
/// - a text cell that reads as a number, a date or a time, holds a date or a time
///   among words, or a measure with its unit;
/// - a sheet named by the hospital, a bare "Report", a column heading, its column headings
///   joined, or cut inside a word;
/// - under a list: a subtotal that is not the sum of its group's rows in its column, a
///   column whose totals of all its rows none adds up, a label split by a value, a count
///   as text; in any sheet, two rows of one label (the same words before their values);
/// - a money column whose counted rows (those a "Counted in Total" column
///   marks, else all the list's rows) sum to none of the totals the paper prints under it;
/// - the logo's placeholder (U+FFFC) in a cell.
QStringList workbookFaults(const reporting::PagedReport& paper, const QList<testsupport::XlsxSheet>& sheets,
                           const PaperNames& names = {});

} // namespace reporttest
