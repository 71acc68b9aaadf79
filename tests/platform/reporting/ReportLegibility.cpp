#include "ReportLegibility.h"

#include "ReportOutput.h"

#include <QFile>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace reporttest {

namespace {

// A word's text as the XML of pdftotext writes it: the five characters it escapes
// given back (the ampersand last, so that an escaped escape stays as printed), and
// a no-break space read as the space it prints.
QString xmlText(QString s)
{
    s.replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&apos;"), QLatin1String("'"))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
    return s.replace(QChar(QChar::Nbsp), QLatin1Char(' '));
}

} // namespace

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
                    xmlText(m.captured(5)), line});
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
    out.bodyTop = report.bodyArea().top();
    out.marks = report.rowBreaks();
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



using Kind = reporting::RowBreak::Kind;

// A row of the body as the pages break it: a marked row with its further table
// rows, or an unmarked table row; a group's heading drawn again is none.
struct Unit {
    qint64 key = 0;
    Kind kind = Kind::Row;
    int level = 0;
    QString text;       // of its first cell
    double top = 0;
    double bottom = 0;
};

// The units of a page, top to bottom. A row the runtime did not mark is a group's
// heading when it is shaded as one.
std::vector<Unit> unitsOf(const QList<Cell>& cells, const std::vector<reporting::RowBreak>& marks)
{
    std::vector<Unit> out;
    QHash<qint64, size_t> index;
    QSet<qint64> unshaded;
    for (const Cell& c : cells)
        if (isBodyRow(c) && !c.group)
            unshaded.insert(c.row);
    for (const Cell& c : cells) {
        if (!isBodyRow(c))
            continue;
        const bool marked = c.mark >= 0 && size_t(c.mark) < marks.size();
        const qint64 key = marked ? (qint64(1) << 62) + c.mark : c.row;
        auto it = index.find(key);
        if (it == index.end()) {
            if (!marked && c.text.simplified().endsWith(QLatin1String("(continued)")))
                continue;   // a heading drawn again
            const Kind kind = marked                     ? marks[size_t(c.mark)].kind
                            : !unshaded.contains(c.row) ? Kind::Heading
                                                        : Kind::Row;
            Unit u{key, kind, marked ? marks[size_t(c.mark)].level : kind == Kind::Heading ? 1 : 0,
                   c.text.simplified(), c.box.top(), c.box.bottom()};
            index.insert(key, out.size());
            out.push_back(u);
        } else {
            Unit& u = out[*it];
            u.top = std::min(u.top, c.box.top());
            u.bottom = std::max(u.bottom, c.box.bottom());
        }
    }
    std::sort(out.begin(), out.end(), [](const Unit& a, const Unit& b) { return a.top < b.top; });
    return out;
}

// Whether a cell above y on the page reads "<text> (continued)" (any text when empty).
bool continuedAbove(const QList<Cell>& cells, double y, const QString& text = {})
{
    return std::any_of(cells.begin(), cells.end(), [&](const Cell& c) {
        const QString t = c.text.simplified();
        return !c.band && c.box.top() < y && t.endsWith(QLatin1String("(continued)"))
            && (text.isEmpty() || t.startsWith(text));
    });
}

// A word that ends a label and wants its value after it: "Adm #", "Hospital No.",
// "Period:".
bool endsLabel(const QString& word)
{
    static const QRegularExpression label(QStringLiteral("(:|#|^(No|Nos|Num)\\.?)$"), QRegularExpression::CaseInsensitiveOption);
    return label.match(word).hasMatch();
}

// The lines of the page header (above the body) that end with a label whose
// value the line wrapped to the start of the next.
QStringList partedLabels(const PrintedPage& page, double bodyTop, const QString& where)
{
    std::vector<const PdfWord*> header;
    for (const PdfWord& w : page.words)
        if (w.box.bottom() <= bodyTop + 0.5)
            header.push_back(&w);
    QStringList faults;
    for (size_t i = 0; i + 1 < header.size(); ++i) {
        const PdfWord& last = *header[i];
        const PdfWord& next = *header[i + 1];
        // The last word of its line, the next line below it and starting further left:
        // the line wrapped there.
        if (last.line == next.line || !endsLabel(last.text) || next.box.top() < last.box.bottom() - 1
            || next.box.top() > last.box.bottom() + 2 * last.box.height() || next.box.left() >= last.box.left())
            continue;
        QString label = last.text;
        if (i > 0 && header[i - 1]->line == last.line)
            label.prepend(header[i - 1]->text + QLatin1Char(' '));
        faults << where + QStringLiteral("the label %1 ends a line of the page header, its value %2 starts the next")
                              .arg(quoted(label), quoted(next.text));
    }
    return faults;
}

QString what(Kind k) { return k == Kind::Total ? QStringLiteral("total") : QStringLiteral("row"); }

// The faults of the pages' breaks: rows split, group headings left at a page's
// foot, totals parted from their rows, groups going on without their heading.
QStringList breakFaults(const PrintedReport& report)
{
    QStringList faults;
    const int pages = int(report.pages.size());
    std::vector<std::vector<Unit>> units;
    for (const PrintedPage& p : report.pages)
        units.push_back(unitsOf(p.cells, report.marks));
    QHash<qint64, int> unitPage, rowPage, tablePage;
    std::vector<QString> open;   // the heading of each open group, outermost first
    for (int page = 0; page < pages; ++page) {
        const QString where = QStringLiteral("page %1: ").arg(page + 1);
        const QList<Cell>& cells = report.pages[page].cells;
        const auto& here = units[size_t(page)];
        // A table of the rich text ends where its page does: one it ran onto the
        // next page by itself is drawn with its last row stretched to the foot.
        QSet<qint64> tablesHere;
        for (const Cell& c : cells)
            if (isBodyRow(c) && c.table >= 0 && !tablesHere.contains(c.table)) {
                tablesHere.insert(c.table);
                if (const auto seen = tablePage.constFind(c.table); seen != tablePage.constEnd() && *seen != page)
                    faults << where + QStringLiteral("the table of %1 runs on from page %2 by itself (its last row there "
                                                     "is drawn down to the page's foot)")
                                          .arg(quoted(c.text)).arg(*seen + 1);
                else
                    tablePage.insert(c.table, page);
            }
        // A table row, and a row written as several, stands on one page.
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
        for (const Unit& u : here) {
            if (const auto seen = unitPage.constFind(u.key); seen != unitPage.constEnd() && *seen != page)
                faults << where + QStringLiteral("the row %1 is split across pages %2 and %3")
                                      .arg(quoted(u.text)).arg(*seen + 1).arg(page + 1);
            else
                unitPage.insert(u.key, page);
        }
        if (!here.empty() && page + 1 < pages && here.back().kind == Kind::Heading)
            faults << where + QStringLiteral("the group heading %1 ends the page without its first row").arg(quoted(here.back().text));
        if (!here.empty() && page > 0) {
            const Unit& first = here.front();
            const auto& before = units[size_t(page - 1)];
            if (first.kind == Kind::Total && !continuedAbove(cells, first.top)) {
                faults << where + QStringLiteral("the %1 %2 opens the page without the rows it totals").arg(what(first.kind), quoted(first.text));
                if (!before.empty() && before.back().kind == Kind::Total)
                    faults << where + QStringLiteral("the totals %1 and %2 are split across pages %3 and %4")
                                          .arg(quoted(before.back().text), quoted(first.text)).arg(page).arg(page + 1);
            }
            // The groups the first row goes on with, each headed again.
            const size_t goesOn = first.kind == Kind::Heading ? size_t(std::max(0, first.level - 1))
                                : first.kind == Kind::Total   ? size_t(std::max(0, first.level))
                                                              : open.size();
            for (size_t l = 0; l < std::min(goesOn, open.size()); ++l)
                if (!open[l].isEmpty() && !continuedAbove(cells, first.top, open[l]))
                    faults << where + QStringLiteral("the group %1 goes on from page %2 without its heading \"(continued)\"")
                                          .arg(quoted(open[l])).arg(page);
        }
        for (const Unit& u : here) {
            if (u.kind == Kind::Heading && u.level >= 1) {
                open.resize(size_t(u.level));
                open.back() = u.text;
            } else if (u.kind == Kind::Total) {
                open.resize(std::min(open.size(), size_t(std::max(0, u.level - 1))));
            }
        }
    }
    return faults;
}

// Cells that wrap while their row's other columns have the room: each column
// keeps what its widest text on any page needs.
QStringList wrapFaults(const PrintedReport& report, const std::vector<std::vector<int>>& owners)
{
    struct Lines {
        std::vector<std::pair<double, double>> spans;   // each line's left and right
        double height = 0;
        double space = 0;
    };
    const auto linesOf = [&](int page, int cell) {
        Lines out;
        std::vector<const PdfWord*> words;
        const auto& own = owners[size_t(page)];
        for (qsizetype i = 0; i < report.pages[page].words.size(); ++i)
            if (own[size_t(i)] == cell)
                words.push_back(&report.pages[page].words[i]);
        std::sort(words.begin(), words.end(), [](const PdfWord* a, const PdfWord* b) {
            return std::abs(a->box.top() - b->box.top()) > 2 ? a->box.top() < b->box.top() : a->box.left() < b->box.left();
        });
        double lastTop = -1e9, lastRight = 0;
        std::vector<double> gaps;
        for (const PdfWord* w : words) {
            out.height = std::max(out.height, w->box.height());
            if (std::abs(w->box.top() - lastTop) > 2) {
                out.spans.push_back({w->box.left(), w->box.right()});
                lastTop = w->box.top();
            } else {
                gaps.push_back(w->box.left() - lastRight);
                out.spans.back().second = w->box.right();
            }
            lastRight = w->box.right();
        }
        std::sort(gaps.begin(), gaps.end());
        out.space = gaps.empty() ? 0.3 * out.height : gaps[gaps.size() / 2];
        return out;
    };
    // A text on one line: its lines side by side, a space between (each line of
    // its own where the data breaks it).
    const auto whole = [](const Cell& c, const Lines& lines) {
        double w = 0;
        if (c.text.contains(QLatin1Char('\n'))) {
            for (const auto& [left, right] : lines.spans)
                w = std::max(w, right - left);
            return w;
        }
        w = lines.space * double(std::max<size_t>(1, lines.spans.size()) - 1);
        for (const auto& [left, right] : lines.spans)
            w += right - left;
        return w;
    };
    const auto columnOf = [](const Cell& c) { return (qint64(qRound(c.box.left() * 2)) << 32) + qRound(c.box.right() * 2); };
    QHash<qint64, double> widest;   // by column: its widest text on one line, on any page
    for (int page = 0; page < int(report.pages.size()); ++page) {
        const QList<Cell>& cells = report.pages[page].cells;
        for (int i = 0; i < cells.size(); ++i) {
            if (cells[i].band)
                continue;
            double& known = widest[columnOf(cells[i])];
            known = std::max(known, whole(cells[i], linesOf(page, i)));
        }
    }
    QStringList faults;
    for (int page = 0; page < int(report.pages.size()); ++page) {
        const QList<Cell>& cells = report.pages[page].cells;
        for (int i = 0; i < cells.size(); ++i) {
            const Cell& c = cells[i];
            if (c.band || c.row < 0 || c.text.contains(QLatin1Char('\n')))
                continue;
            const Lines lines = linesOf(page, i);
            if (lines.spans.size() < 2)
                continue;
            double room = 0;
            QSet<qint64> counted{columnOf(c)};
            for (const Cell& other : cells)
                if (!other.band && other.row == c.row && !counted.contains(columnOf(other))) {
                    counted.insert(columnOf(other));
                    room += std::max(0.0, other.box.width() - widest.value(columnOf(other)));
                }
            // Each column keeps a hair more than its text (a point, say) from rounding.
            const double need = whole(c, lines) - c.box.width();
            if (need < room - 2 - double(counted.size() - 1))
                faults << QStringLiteral("page %1: the cell %2 wraps while its row has the room (it needs %3 pt more, the "
                                         "other columns spare %4)")
                              .arg(page + 1).arg(quoted(c.text)).arg(need, 0, 'f', 1).arg(room, 0, 'f', 1);
        }
    }
    return faults;
}

} // namespace

QStringList legibilityFaults(const PrintedReport& report, const QString& hospitalName, const QStringList& subject)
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
    std::vector<std::vector<int>> owners;   // by page: the cell each word stands in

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
                                                 .arg(quoted(left->text), quoted(right->text))
                                           : QStringLiteral("%1 and %2 of different cells are %3 pt apart")
                                                 .arg(quoted(left->text), quoted(right->text))
                                                 .arg(gap, 0, 'f', 1));
            }
        }

        // Every page names its paper: the hospital, and its place among the pages.
        const QString text = pageText(report.pages[page]);
        if (!text.contains(hospitalName.simplified(), Qt::CaseInsensitive))
            faults << where + QStringLiteral("the page does not print its header (the hospital's name %1)").arg(quoted(hospitalName));
        if (pages > 1 && !text.contains(QStringLiteral("Page %1 of %2").arg(page + 1).arg(pages)))
            faults << where + QStringLiteral("the page does not print its header (\"Page %1 of %2\")").arg(page + 1).arg(pages);
        // And whose paper it is: the first page anywhere, the others in their header.
        QStringList header;
        for (const PdfWord& w : report.pages[page].words)
            if (page == 0 || w.box.bottom() <= report.bodyTop + 0.5)
                header << w.text;
        const QString named = header.join(QLatin1Char(' ')).simplified();
        for (const QString& name : subject)
            if (!named.contains(name.simplified(), Qt::CaseInsensitive))
                faults << where + QStringLiteral("the page header does not name whose paper it is (%1)").arg(quoted(name));
        faults += partedLabels(report.pages[page], report.bodyTop, where);
        std::vector<int> own;
        for (const PdfWord& w : report.pages[page].words)
            own.push_back(owner(w, cells));
        owners.push_back(std::move(own));
    }
    return faults + breakFaults(report) + wrapFaults(report, owners);
}

QStringList legibilityFaults(const reporting::PagedReport& report, const QString& pdfFile, const QString& hospitalName,
                             const QStringList& subject)
{
    return legibilityFaults(printed(report, pdfFile), hospitalName, subject);
}

QStringList fileComments(const QString& reportFile)
{
    QFile f(reportFile);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("<%1 cannot be read>").arg(reportFile)};
    const QString text = QString::fromUtf8(f.readAll());
    QStringList out;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')))
            out << t.mid(1).trimmed();
    }
    static const QRegularExpression tagComment(QStringLiteral("\\{\\{!(.*?)\\}\\}"),
                                               QRegularExpression::DotMatchesEverythingOption);
    for (auto it = tagComment.globalMatch(text); it.hasNext();)
        out << it.next().captured(1).simplified();
    return out;
}

QStringList printedComments(const QStringList& comments, const QStringList& printed, const QString& where)
{
    constexpr int kRun = 5;
    QStringList lines;
    for (const QString& l : printed)
        lines << l.simplified();
    QStringList faults;
    for (const QString& comment : comments) {
        // The runs of words a printed comment would show, outside quotations.
        QStringList runs;
        const QStringList parts = comment.split(QLatin1Char('"'));
        for (qsizetype p = 0; p < parts.size(); p += 2) {
            const QStringList words = parts[p].split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (words.size() < 3)
                continue;
            if (words.size() < kRun)
                runs << words.join(QLatin1Char(' '));
            for (qsizetype w = 0; w + kRun <= words.size(); ++w)
                runs << words.mid(w, kRun).join(QLatin1Char(' '));
        }
        const auto shown = std::find_if(lines.begin(), lines.end(), [&](const QString& l) {
            return std::any_of(runs.begin(), runs.end(), [&](const QString& r) { return l.contains(r); });
        });
        if (shown != lines.end())
            faults << QStringLiteral("%1 prints a comment of its report file: \"%2\" in \"%3\"")
                          .arg(where, comment, *shown);
    }
    return faults;
}

QStringList rtfNarrowCells(const QByteArray& rtf)
{
    const QString fontFamily = QRegularExpression(QStringLiteral("\\{\\\\fonttbl\\{\\\\f0(?:\\\\[a-z]+)* ([^;]+);"))
                                   .match(QString::fromLatin1(rtf.left(1000)))
                                   .captured(1);
    if (fontFamily.isEmpty())
        return {QStringLiteral("the rich text names no font")};
    // Measured at the resolution of the reports' layout, in twips.
    constexpr int kDpi = reporting::PagedReport::kDpi;
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(qRound(kDpi / 0.0254));
    device.setDotsPerMeterY(qRound(kDpi / 0.0254));
    QHash<QString, qreal> measured;
    const auto twips = [&](const QString& word, double points, bool bold) {
        const QString key = QStringLiteral("%1|%2|%3").arg(points).arg(bold).arg(word);
        if (const auto it = measured.constFind(key); it != measured.constEnd())
            return *it;
        QFont font(fontFamily);
        font.setPointSizeF(points);
        font.setBold(bold);
        const qreal w = QFontMetricsF(font, &device).horizontalAdvance(word) * 1440.0 / kDpi;
        measured.insert(key, w);
        return w;
    };
    QStringList faults;
    const QList<RtfRow> rows = rtfRows(rtf);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const RtfRow& row = rows[r];
        for (qsizetype c = 0; c < row.cells.size(); ++c) {
            const RtfCell& cell = row.cells[c];
            const int left = c == 0 ? row.left : row.edges.value(c - 1, row.left);
            const int room = row.edges.value(c, left) - left - 2 * row.gap;
            qreal widest = cell.pictureTwips;
            QString word;
            for (const QString& line : cell.text.split(QLatin1Char('\n')))
                for (const QString& w : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                    if (const qreal t = twips(w, cell.points, cell.bold); t > widest) {
                        widest = t;
                        word = w;
                    }
            if (widest > room)
                faults << QStringLiteral("row %1, cell %2: \"%3\" needs %4 twips, the cell leaves it %5")
                              .arg(r + 1).arg(c + 1).arg(word.isEmpty() ? QStringLiteral("a picture") : word)
                              .arg(qRound(widest)).arg(room);
        }
    }
    return faults;
}

} // namespace reporttest
