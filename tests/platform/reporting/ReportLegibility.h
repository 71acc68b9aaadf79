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
    double bodyTop = 0;   ///< where the body starts on every page, points: above it stands the page header
    QList<PrintedPage> pages;
    /// The rows the body may break before, which the cells' marks index: the
    /// group headings, rows and totals.
    std::vector<reporting::RowBreak> marks;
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
///   pages, "Page N of M";
/// - a page whose header does not name whose paper it is (each of `subject`, the
///   patient and the stay or the range: on the first page anywhere, on the others
///   above the body);
/// - a line of the page header that ends with a label ("Adm #", "Hospital No.",
///   "Period:") whose value the line wrapped to the start of the next;
/// - a totals block split across pages, or opening a page without the rows it
///   totals or a "(continued)" heading above it;
/// - a page that goes on with a group begun on an earlier page without the
///   group's heading "(continued)";
/// - a cell that wraps while the other columns of its row have the room its
///   text needs on one line (their widest texts, on every page, leave it);
/// - a table of the rich text running onto the next page by itself (its last
///   row on the page before is drawn down to the page's foot).
QStringList legibilityFaults(const PrintedReport& report, const QString& hospitalName, const QStringList& subject = {});

/// The same for a report and the PDF it wrote.
QStringList legibilityFaults(const reporting::PagedReport& report, const QString& pdfFile, const QString& hospitalName,
                             const QStringList& subject = {});

/// What a report file says that is not meant to print: its comment lines (";"
/// or "#", in any section) and its "{{! ... }}" comments, each as one text.
QStringList fileComments(const QString& reportFile);

/// Each comment that printed text shows, one line per comment, naming `where`
/// and the comment: a comment is shown when one line of `printed` holds five of
/// its words in a row (all of a shorter one of three or four words). Words in
/// double quotes are the paper's own, which a comment may quote: they are left out.
QStringList printedComments(const QStringList& comments, const QStringList& printed, const QString& where);

/// The cells of a rich text's tables too narrow for a word processor, which keeps
/// a cell's text its row's gap (\\trgaph) inside both edges and cuts a word wider
/// than what is left ("07:00 A" over "M"): one line per cell, naming the row, the
/// word (a run between ordinary spaces: a no-break space holds its parts
/// together) and the twips it needs beside those the cell leaves it. The words
/// are measured in the file's first font, at the size and weight it sets them in.
QStringList rtfNarrowCells(const QByteArray& rtf);

} // namespace reporttest
