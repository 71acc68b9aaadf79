#pragma once
// A small reader of .xlsx workbooks, for tests of what the program exports: the
// sheets, and each cell as a spreadsheet program takes it (text, number, date
// or time, by its value and its number format).
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace testsupport {

struct XlsxCell {
    enum Type { Empty, Text, Number, Date, Boolean, Error };
    Type type = Empty;
    QString text;        ///< a text's, an error's; the raw value of the others
    double number = 0;   ///< a number's, a date's serial (days from 12/30/1899, time as the fraction)
    QString format;      ///< the number format (empty for General)
    /// A date cell's value; a time alone stands on 12/30/1899.
    QDateTime dateTime() const;
};

struct XlsxSheet {
    QString name;
    QList<QList<XlsxCell>> rows;   ///< from row 1; a row as long as its last cell
    bool headed = false;           ///< its first row is frozen: a list's heading row (a form's sheet has none)
    /// The cell at a 0-based row and column; Empty outside the sheet.
    XlsxCell cell(int row, int column) const;
    /// A row's texts as shown raw (a number's or a date's value as written).
    QStringList texts(int row) const;
};

/// Reads a workbook: its sheets in order. `error` is set (and nothing returned)
/// when the file is not a workbook this reader understands, or holds a number cell
/// that is not written as a number (as a spreadsheet program, it refuses the file).
QList<XlsxSheet> readXlsx(const QString& file, QString* error = nullptr);

} // namespace testsupport
