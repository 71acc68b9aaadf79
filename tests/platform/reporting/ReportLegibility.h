#pragma once
// Whether a printed report reads cleanly: the words of its PDF (poppler's
// pdftotext -bbox-layout) laid against the table cells the runtime drew.
#include "platform/reporting/PagedReport.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace reporttest {

/// A word of a PDF page, in points from the page's top-left corner; words of
/// one line of text (a run) share its number.
struct PdfWord {
    int page = 0;
    QRectF box;
    QString text;
    int line = -1;
};

/// The words of every page of the PDF; empty when pdftotext fails.
QList<PdfWord> pdfWords(const QString& pdfFile);

/// The least room between words of different cells or runs, in points (about
/// one and a half spaces of the reports' fonts): a reader takes words closer
/// than that for one phrase.
constexpr double kColumnGapPoints = 4.0;
/// Between a number and a word that starts with a digit ("1" beside "4,000
/// units"), the least room that keeps them two numbers (the room a right-aligned
/// number keeps on its right).
constexpr double kNumberGapPoints = 6.0;

/// A printed report as the check reads it: each page's cells, as the runtime
/// drew them, and its words, as the PDF holds them.
struct PrintedPage {
    QList<reporting::PagedReport::DrawnCell> cells;
    QList<PdfWord> words;
};
struct PrintedReport {
    QSizeF pageSize;   ///< points
    QList<PrintedPage> pages;
};

/// Reads a report and the PDF it wrote.
PrintedReport printed(const reporting::PagedReport& report, const QString& pdfFile);

/// What makes the pages hard to read, one line per fault, naming the page and
/// the words:
/// - a cell or a word that runs off the paper, a word that runs out of its cell;
/// - words of different cells or runs closer than kColumnGapPoints (a number and
///   a word starting with a digit, kNumberGapPoints) or overlapping;
/// - a heading or a cell broken inside a word, a date, a time or an amount
///   broken across lines;
/// - a page that ends with a group's heading without the group's first row, and
///   a row split across two pages;
/// - a page that does not print the hospital's name and, in a paper of several
///   pages, "Page N of M".
QStringList legibilityFaults(const PrintedReport& report, const QString& hospitalName);

/// The same for a report and the PDF it wrote.
QStringList legibilityFaults(const reporting::PagedReport& report, const QString& pdfFile, const QString& hospitalName);

} // namespace reporttest
