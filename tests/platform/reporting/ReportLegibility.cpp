#include "ReportLegibility.h"

#include "ReportOutput.h"

#include "platform/reporting/PagedReport.h"

#include <QRegularExpression>
#include <QTextDocumentFragment>

#include <algorithm>

namespace reporttest {

QList<PdfWord> pdfWords(const QString& pdfFile)
{
    const QString xml = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox-layout"), pdfFile, QStringLiteral("-")});
    static const QRegularExpression tag(
        QStringLiteral("<page\\b|<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<PdfWord> out;
    int page = -1;
    for (auto it = tag.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF bottomRight(m.captured(3).toDouble(), m.captured(4).toDouble());
        out.append({std::max(page, 0), QRectF(topLeft, bottomRight),
                    QTextDocumentFragment::fromHtml(m.captured(5)).toPlainText()});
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

QStringList legibilityFaults(const reporting::PagedReport& report, const QString& pdfFile, const QString& hospitalName)
{
    QStringList faults;
    const QList<PdfWord> words = pdfWords(pdfFile);
    if (words.isEmpty())
        return {QStringLiteral("the PDF has no words (is pdftotext installed?)")};
    constexpr double kSlack = 1.0;   // points: rounding of the PDF's glyph widths

    for (int page = 0; page < report.pageCount(); ++page) {
        const QList<Cell> cells = report.drawnCells(page);
        struct Placed {
            const PdfWord* word;
            int cell;
        };
        std::vector<Placed> placed;
        for (const PdfWord& w : words)
            if (w.page == page)
                placed.push_back({&w, owner(w, cells)});
        std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.word->box.top() < b.word->box.top(); });
        const QString where = QStringLiteral("page %1: ").arg(page + 1);
        for (const Cell& c : cells)
            if (c.box.right() > report.pageSizePoints().width() - kSlack)
                faults << where + QStringLiteral("the cell %1 runs off the page").arg(quoted(c.text));

        for (const Placed& p : placed) {
            if (p.cell < 0)
                continue;
            const Cell& c = cells[p.cell];
            const QRectF& b = p.word->box;
            if (b.left() < c.box.left() - kSlack || b.right() > c.box.right() + kSlack)
                faults << where + QStringLiteral("%1 runs out of its cell %2").arg(quoted(p.word->text), quoted(c.text));
            if (c.heading && !wholeWords(p.word->text, c.text))
                faults << where + QStringLiteral("the heading %1 is broken inside a word (%2)").arg(quoted(c.text), quoted(p.word->text));
        }

        for (size_t i = 0; i < placed.size(); ++i) {
            const QRectF& a = placed[i].word->box;
            for (size_t j = i + 1; j < placed.size() && placed[j].word->box.top() < a.bottom(); ++j) {
                if (placed[i].cell == placed[j].cell)
                    continue;
                const QRectF& b = placed[j].word->box;
                const double shared = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
                if (shared < 0.5 * std::min(a.height(), b.height()))
                    continue;
                const double gap = std::max(a.left(), b.left()) - std::min(a.right(), b.right());
                if (gap >= kColumnGapPoints)
                    continue;
                const bool aFirst = a.left() <= b.left();
                const PdfWord* left = aFirst ? placed[i].word : placed[j].word;
                const PdfWord* right = aFirst ? placed[j].word : placed[i].word;
                faults << where + (gap < 0 ? QStringLiteral("%1 and %2 of different cells overlap")
                                           : QStringLiteral("%1 and %2 of different cells are %3 pt apart"))
                                      .arg(quoted(left->text), quoted(right->text))
                                      .arg(gap, 0, 'f', 1);
            }
        }
    }

    QStringList first;
    for (const PdfWord& w : words)
        if (w.page == 0)
            first << w.text;
    if (!first.join(QLatin1Char(' ')).contains(hospitalName.simplified(), Qt::CaseInsensitive))
        faults << QStringLiteral("page 1 does not print the hospital's name %1").arg(quoted(hospitalName));
    return faults;
}

} // namespace reporttest
