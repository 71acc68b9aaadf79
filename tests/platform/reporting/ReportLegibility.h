#pragma once
// Whether a printed report reads cleanly: the words of its PDF (poppler's
// pdftotext -bbox-layout) laid against the table cells the runtime drew.
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace reporting {
class PagedReport;
}

namespace reporttest {

/// A word of a PDF page, in points from the page's top-left corner.
struct PdfWord {
    int page = 0;
    QRectF box;
    QString text;
};

/// The words of every page of the PDF; empty when pdftotext fails.
QList<PdfWord> pdfWords(const QString& pdfFile);

/// The least room between words of different cells, in points (about one and
/// a half spaces of the reports' fonts): a reader takes words closer than that
/// for one phrase.
constexpr double kColumnGapPoints = 4.0;

/// What makes the pages hard to read, one line per fault, naming the page and
/// the words: a cell that runs off the paper, a word that runs out of its cell, words of different cells
/// closer than kColumnGapPoints or overlapping, a heading broken inside a word,
/// and a first page without the hospital's name. The PDF is the report's own.
QStringList legibilityFaults(const reporting::PagedReport& report, const QString& pdfFile, const QString& hospitalName);

} // namespace reporttest
