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

/// What the workbook lacks or gets wrong against the paper, one line per fault:
/// - a word or figure of the paper's body that no cell or sheet name holds (page
///   furniture, the paper's totals and "(continued)" excepted);
/// - a word of a text cell that the paper's body does not print (a sheet of the
///   page header's values, a column heading of the database's);
/// - a text cell that reads as a number, a date or a time;
/// - a money column whose counted rows (those a "Counted in Total" column
///   marks, else all) sum to none of the totals the paper prints under it;
/// - the logo's placeholder (U+FFFC) in a cell.
QStringList workbookFaults(const reporting::PagedReport& paper, const QList<testsupport::XlsxSheet>& sheets);

} // namespace reporttest
