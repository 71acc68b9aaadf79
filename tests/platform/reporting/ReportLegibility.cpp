#include "ReportLegibility.h"

#include "ReportOutput.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTextDocumentFragment>

#include <algorithm>

namespace reporttest {

QList<PdfWord> pdfWords(const QString& pdfFile)
{
    const QString xml = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox-layout"), pdfFile, QStringLiteral("-")});
    static const QRegularExpression tag(
        QStringLiteral("<page\\b|<line\\b|<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<PdfWord> out;
    int page = -1, line = -1;
    for (auto it = tag.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        if (m.captured(0).startsWith(QLatin1String("<line"))) {
            ++line;
            continue;
        }
        const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF bottomRight(m.captured(3).toDouble(), m.captured(4).toDouble());
        out.append({std::max(page, 0), QRectF(topLeft, bottomRight),
                    QTextDocumentFragment::fromHtml(m.captured(5)).toPlainText(), line});
    }
    return out;
}

namespace {

using Cell = reporting::PagedReport::DrawnCell;

// The innermost cell that holds the word's middle; -1 when it stands outside every table.
int owner(const PdfWord& w, const QList<Cell>& cells)
{
    const QPointF middle = w.box.center();
    int best = -1;
    for (int i = 0; i < cells.size(); ++i) {
        if (!cells[i].box.adjusted(-1, -1, 1, 1).contains(middle))
            continue;
        if (best < 0 || cells[i].box.width() * cells[i].box.height() < cells[best].box.width() * cells[best].box.height())
            best = i;
    }
    return best;
}

// Whether the word stands in the text from one place where a line may break to
// another: the ends, blanks, and after a slash or a hyphen ("Adm./" "Visit").
bool wholeWords(const QString& word, const QString& text)
{
    const auto breakBefore = [&text](qsizetype i) {
        return i == 0 || text[i - 1].isSpace() || text[i - 1] == QLatin1Char('/') || text[i - 1] == QLatin1Char('-');
    };
    const auto breakAfter = [&text](qsizetype end) {
        return end == text.size() || text[end].isSpace() || text[end - 1] == QLatin1Char('/') || text[end - 1] == QLatin1Char('-');
    };
    for (qsizetype i = text.indexOf(word); i >= 0 && !word.isEmpty(); i = text.indexOf(word, i + 1))
        if (breakBefore(i) && breakAfter(i + word.size()))
            return true;
    return false;
}

QString quoted(const QString& s)
{
    QString t = s.simplified();
    if (t.size() > 40)
        t = t.left(37) + QStringLiteral("...");
    return QLatin1Char('"') + t + QLatin1Char('"');
}

} // namespace

PrintedReport printed(const reporting::PagedReport& report, const QString& pdfFile)
{
    PrintedReport out;
    out.pageSize = report.pageSizePoints();
    for (int page = 0; page < report.pageCount(); ++page)
        out.pages.append({report.drawnCells(page), {}});
    for (const PdfWord& w : pdfWords(pdfFile))
        if (w.page < out.pages.size())
            out.pages[w.page].words.append(w);
    return out;
}

namespace {

// A number ("1", "6,480.00", "(520.00)") and a word that starts with a digit
// read as one number when they stand close.
bool isNumber(const QString& s)
{
    static const QRegularExpression number(QStringLiteral("^[-(]?[0-9][0-9,.]*\\)?$"));
    return number.match(s).hasMatch();
}
bool startsWithDigit(const QString& s) { return !s.isEmpty() && s.front().isDigit(); }

// A date, a time, a date-time or an amount: a value that stays on one line.
bool isValue(const QString& s)
{
    static const QRegularExpression value(
        QStringLiteral("^[-(]?[0-9][0-9/:.,-]*\\)?( [0-9][0-9/:.,-]*)*( ?[AaPp][Mm])?$"));
    return value.match(s.simplified()).hasMatch();
}

// The words of a page as one text, in the order pdftotext reads them.
QString pageText(const PrintedPage& page)
{
    QStringList words;
    for (const PdfWord& w : page.words)
        words << w.text;
    return words.join(QLatin1Char(' ')).simplified();
}

// A body row's cells on a page (not the bands, nor heading rows drawn again).
bool isBodyRow(const Cell& c) { return !c.band && !c.heading && c.row >= 0; }

} // namespace

QStringList legibilityFaults(const PrintedReport& report, const QString& hospitalName)
{
    QStringList faults;
    int wordCount = 0;
    for (const PrintedPage& p : report.pages)
        wordCount += int(p.words.size());
    if (wordCount == 0)
        return {QStringLiteral("the PDF has no words (is pdftotext installed?)")};
    constexpr double kSlack = 1.0;   // points: rounding of the PDF's glyph widths
    const QRectF paper(QPointF(0, 0), report.pageSize);
    const int pages = int(report.pages.size());
    QHash<qint64, int> rowPage;   // the page each body row was first seen on

    for (int page = 0; page < pages; ++page) {
        const QList<Cell>& cells = report.pages[page].cells;
        struct Placed {
            const PdfWord* word;
            int cell;
        };
        std::vector<Placed> placed;
        for (const PdfWord& w : report.pages[page].words)
            placed.push_back({&w, owner(w, cells)});
        std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.word->box.top() < b.word->box.top(); });
        const QString where = QStringLiteral("page %1: ").arg(page + 1);
        for (const Cell& c : cells)
            if (c.box.right() > paper.right() - kSlack || c.box.bottom() > paper.bottom() - kSlack)
                faults << where + QStringLiteral("the cell %1 runs off the page").arg(quoted(c.text));

        for (const Placed& p : placed) {
            const QRectF& b = p.word->box;
            if (!paper.adjusted(-kSlack, -kSlack, kSlack, kSlack).contains(b)) {
                faults << where + QStringLiteral("%1 runs off the page").arg(quoted(p.word->text));
                continue;
            }
            if (p.cell < 0)
                continue;
            const Cell& c = cells[p.cell];
            if (b.left() < c.box.left() - kSlack || b.right() > c.box.right() + kSlack)
                faults << where + QStringLiteral("%1 runs out of its cell %2").arg(quoted(p.word->text), quoted(c.text));
            if (!wholeWords(p.word->text, c.text))
                faults << where + QStringLiteral("the %1 %2 is broken inside a word (%3)")
                                      .arg(c.heading ? QStringLiteral("heading") : QStringLiteral("cell"), quoted(c.text),
                                           quoted(p.word->text));
        }

        // A date, a time or an amount on one line.
        QHash<int, std::pair<double, double>> valueLines;   // by cell: its words' highest and lowest top
        for (const Placed& p : placed)
            if (p.cell >= 0 && isValue(cells[p.cell].text)) {
                const double top = p.word->box.top();
                auto it = valueLines.find(p.cell);
                if (it == valueLines.end())
                    valueLines.insert(p.cell, {top, top});
                else
                    *it = {std::min(it->first, top), std::max(it->second, top)};
            }
        for (auto it = valueLines.cbegin(); it != valueLines.cend(); ++it)
            if (it->second - it->first > 2)
                faults << where + QStringLiteral("the value %1 breaks across lines").arg(quoted(cells[it.key()].text));

        // Every run on the page: words of different cells, or outside the cells
        // on different lines, keep their distance.
        const auto together = [](const Placed& a, const Placed& b) {
            return a.cell >= 0 || b.cell >= 0 ? a.cell == b.cell : a.word->line == b.word->line;
        };
        for (size_t i = 0; i < placed.size(); ++i) {
            const QRectF& a = placed[i].word->box;
            for (size_t j = i + 1; j < placed.size() && placed[j].word->box.top() < a.bottom(); ++j) {
                if (together(placed[i], placed[j]))
                    continue;
                const QRectF& b = placed[j].word->box;
                const double shared = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
                if (shared < 0.5 * std::min(a.height(), b.height()))
                    continue;
                const double gap = std::max(a.left(), b.left()) - std::min(a.right(), b.right());
                const bool aFirst = a.left() <= b.left();
                const PdfWord* left = aFirst ? placed[i].word : placed[j].word;
                const PdfWord* right = aFirst ? placed[j].word : placed[i].word;
                const bool numbers = isNumber(left->text) && startsWithDigit(right->text);
                if (gap >= (numbers ? kNumberGapPoints : kColumnGapPoints))
                    continue;
                faults << where + (gap < 0 ? QStringLiteral("%1 and %2 of different cells overlap")
                                           : QStringLiteral("%1 and %2 of different cells are %3 pt apart"))
                                      .arg(quoted(left->text), quoted(right->text))
                                      .arg(gap, 0, 'f', 1);
            }
        }

        // A row stands on one page.
        QSet<qint64> rowsHere;
        for (const Cell& c : cells)
            if (isBodyRow(c) && !rowsHere.contains(c.row)) {
                rowsHere.insert(c.row);
                if (const auto seen = rowPage.constFind(c.row); seen != rowPage.constEnd() && *seen != page)
                    faults << where + QStringLiteral("the row %1 is split across pages %2 and %3")
                                          .arg(quoted(c.text)).arg(*seen + 1).arg(page + 1);
                else
                    rowPage.insert(c.row, page);
            }

        // A group's heading does not end a page: the last row of the body is not one.
        if (page + 1 < pages) {
            const Cell* last = nullptr;
            for (const Cell& c : cells)
                if (isBodyRow(c) && (!last || c.box.top() > last->box.top() + 0.5))
                    last = &c;
            bool heading = last != nullptr;
            for (const Cell& c : cells)
                if (last && isBodyRow(c) && c.row == last->row)
                    heading = heading && c.group;
            if (heading)
                faults << where + QStringLiteral("the group heading %1 ends the page without its first row").arg(quoted(last->text));
        }

        // Every page names its paper: the hospital, and its place among the pages.
        const QString text = pageText(report.pages[page]);
        if (!text.contains(hospitalName.simplified(), Qt::CaseInsensitive))
            faults << where + QStringLiteral("the page does not print its header (the hospital's name %1)").arg(quoted(hospitalName));
        if (pages > 1 && !text.contains(QStringLiteral("Page %1 of %2").arg(page + 1).arg(pages)))
            faults << where + QStringLiteral("the page does not print its header (\"Page %1 of %2\")").arg(page + 1).arg(pages);
    }
    return faults;
}

QStringList legibilityFaults(const reporting::PagedReport& report, const QString& pdfFile, const QString& hospitalName)
{
    return legibilityFaults(printed(report, pdfFile), hospitalName);
}

} // namespace reporttest
