#include "PagedReport.h"

#include "ColumnWidths.h"
#include "ExportFile.h"
#include "ReportError.h"

#include <QAbstractTextDocumentLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextObjectInterface>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <map>

namespace reporting {

namespace {

constexpr qreal kBandGapMm = 3;
const QColor kHeadingShade(0xe6, 0xe6, 0xe6);   // as the style sheet shades th
const QColor kGroupShade(0xef, 0xef, 0xef);     // and group heading cells

qreal mmToUnits(qreal mm) { return mm / 25.4 * PagedReport::kDpi; }

constexpr int kChartObject = QTextFormat::UserObject + 1;
constexpr int kChartIndex = QTextFormat::UserProperty + 1;

// Charts are drawn by the painter where the layout placed them, so the PDF
// keeps them as lines and text.
class ChartHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    ChartHandler(const QList<ChartPlan>& charts, const QFont& font) : m_charts(charts), m_font(font) {}

    QSizeF intrinsicSize(QTextDocument*, int, const QTextFormat& format) override
    {
        const int i = format.intProperty(kChartIndex);
        if (i < 0 || i >= m_charts.size())
            return {};
        return m_charts[i].sizeMm / 25.4 * PagedReport::kDpi;
    }

    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int, const QTextFormat& format) override
    {
        const int i = format.intProperty(kChartIndex);
        if (i >= 0 && i < m_charts.size())
            drawChart(*painter, rect, m_charts[i], m_font);
    }

private:
    QList<ChartPlan> m_charts;
    QFont m_font;
};

QString withPageNumbers(QString html, int page, int pages)
{
    html.replace(kPageNumberMark, QString::number(page));
    html.replace(kPageCountMark, QString::number(pages));
    return html;
}

} // namespace

// Simple selectors only: the style sheet is matched against every cell, and a
// long list has tens of thousands of them.
QString baseStyleSheet()
{
    return QStringLiteral(
        "body { color: #000000; }"
        "h1 { font-size: 14pt; margin-top: 0px; margin-bottom: 2px; }"
        "h2 { font-size: 12pt; margin-top: 0px; margin-bottom: 2px; }"
        "h3 { font-size: 10pt; margin-top: 6px; margin-bottom: 2px; }"
        // A gap of 6 pixels between the texts of neighbouring cells, however the
        // table sets its padding: an amount never reads as part of the next column.
        "td, th { padding-left: 3px; padding-right: 3px; }"
        "th { font-weight: bold; background-color: #e6e6e6; }"
        "table.grid td, table.grid th { border-width: 1px; border-style: solid; border-color: #606060; padding: 2px; }"
        "table.list th { border-bottom-width: 1px; border-bottom-style: solid; border-bottom-color: #000000; }"
        // A right-aligned number keeps more room before the next column: "1" beside
        // "4,000 units" must not read as 14,000.
        ".num { text-align: right; padding-right: 8px; }"
        ".group { font-weight: bold; background-color: #efefef; }"
        ".total { font-weight: bold; border-top-width: 1px; border-top-style: solid; border-top-color: #000000; }"
        ".center { text-align: center; }"
        ".right { text-align: right; padding-right: 8px; }"
        ".small { font-size: 7pt; }");
}

PagedReport::PagedReport(const Input& input)
    : m_input(input), m_device(std::make_unique<QImage>(1, 1, QImage::Format_RGB32))
{
    const int dpm = qRound(kDpi / 0.0254);
    m_device->setDotsPerMeterX(dpm);
    m_device->setDotsPerMeterY(dpm);

    const QSizeF paperMm = m_input.paper.size(QPageSize::Millimeter);
    m_page = QSizeF(mmToUnits(paperMm.width()), mmToUnits(paperMm.height()));
    if (m_input.landscape)
        m_page.transpose();

    const QMarginsF& mm = m_input.marginsMm;
    const qreal left = mmToUnits(mm.left());
    const qreal width = m_page.width() - left - mmToUnits(mm.right());
    if (width <= mmToUnits(20))
        throw ReportError(QStringLiteral("The margins of the report leave no room on the page."));

    // Pictures are handed to the documents as pixmaps made once: a pixmap keeps
    // its identity from page to page, so the PDF holds each picture once
    // (an image would be converted, and written again, on every page).
    for (const auto& img : std::as_const(m_input.images))
        m_pictures.append({img.first, QPixmap::fromImage(img.second)});

    // The bands are measured once, with the widest page numbers they will show.
    m_bodyRect = QRectF(left, 0, width, 0);
    const qreal gap = mmToUnits(kBandGapMm);
    qreal headerHeight = 0, footerHeight = 0;
    const auto bandHeight = [&](QStringList bands) {
        bands.removeDuplicates();
        qreal h = 0;
        for (const QString& b : std::as_const(bands))
            if (!b.trimmed().isEmpty())
                h = std::max(h, band(withPageNumbers(b, 9999, 9999))->size().height() + gap);
        return h;
    };
    const QString& continuedHeader =
        m_input.continuedHeaderHtml.isEmpty() ? m_input.headerHtml : m_input.continuedHeaderHtml;
    headerHeight = bandHeight({m_input.headerHtml, withSubject(continuedHeader)});
    footerHeight = bandHeight({m_input.footerHtml, m_input.continuedFooterHtml});
    m_headerTop = mmToUnits(mm.top());
    const qreal bodyTop = m_headerTop + headerHeight;
    const qreal bodyBottom = m_page.height() - mmToUnits(mm.bottom()) - footerHeight;
    if (bodyBottom - bodyTop < mmToUnits(30))
        throw ReportError(QStringLiteral("The page header and footer of the report leave no room for its body."));
    m_bodyRect = QRectF(left, bodyTop, width, bodyBottom - bodyTop);
    m_footerTop = bodyBottom + gap;

    // The body is laid out once, on its pages.
    if (!m_input.charts.isEmpty())
        m_chartHandler = std::make_unique<ChartHandler>(m_input.charts, reportFont());
    for (const QString& heading : std::as_const(m_input.longTableHeadings)) {
        LongTable t;
        t.heading = band(heading);
        m_headingRoom = std::max(m_headingRoom, t.heading->size().height());
        m_longTables.push_back(std::move(t));
    }
    if (!layoutPlainLists()) {
        m_segments.clear();
        m_body = layoutBody();
        Segment s;
        s.doc = m_body.get();
        s.lastPage = std::max(1, m_body->pageCount()) - 1;
        m_segments.push_back(std::move(s));
        findLongTables();
    }
    for (const Segment& s : m_segments)
        m_pageCount = std::max(m_pageCount, s.lastPage + 1);
    const auto anchors = anchorPlaces();
    findGroupPages(anchors);
    findPageRows(anchors);
}

namespace {

// Whether a piece of the body cut out around a list holds whole elements only,
// so that it lays out alone as it did around the list.
bool wholeElements(const QString& html)
{
    static const char* const kTags[] = {"table", "tr", "td", "th", "div", "span", "font", "b", "i", "u", "a",
                                        "center", "blockquote", "ul", "ol", "li", "pre", "em", "strong", "small",
                                        "big", "sub", "sup", "h1", "h2", "h3", "h4", "h5", "h6", "thead", "tbody"};
    static const auto counters = [] {
        std::vector<std::pair<QRegularExpression, QRegularExpression>> out;
        for (const char* t : kTags)
            out.emplace_back(QRegularExpression(QStringLiteral("<%1[\\s>/]").arg(QLatin1String(t)),
                                                QRegularExpression::CaseInsensitiveOption),
                             QRegularExpression(QStringLiteral("</%1\\s*>").arg(QLatin1String(t)),
                                                QRegularExpression::CaseInsensitiveOption));
        return out;
    }();
    if (!html.contains(QLatin1Char('<')))
        return true;
    const auto count = [&html](const QRegularExpression& re) {
        int n = 0;
        for (auto it = re.globalMatch(html); it.hasNext(); it.next())
            ++n;
        return n;
    };
    for (const auto& [open, close] : counters)
        if (count(open) != count(close))
            return false;
    return true;
}

// Where a document's content ends (a paged document's size runs to its page's end).
qreal contentBottom(const QTextDocument& doc, qreal top)
{
    qreal bottom = top;
    auto* layout = doc.documentLayout();
    const QTextBlock last = doc.lastBlock();
    for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* f = it.currentFrame())
            bottom = std::max(bottom, layout->frameBoundingRect(f).bottom());
        else if (const QTextBlock b = it.currentBlock(); b.length() > 1 || b != last)
            bottom = std::max(bottom, layout->blockBoundingRect(b).bottom());
    }
    return bottom;
}

} // namespace

// The long lists whose cells are all plain text are laid out and drawn
// directly; the rich text between them is laid out in documents of its own,
// each starting where the one before it ended. False (nothing changed) when a
// list or what surrounds it needs the rich text throughout.
bool PagedReport::layoutPlainLists()
{
    const QString& html = m_input.bodyHtml;
    const auto& spans = m_input.longTableSpans;
    if (spans.isEmpty() || spans.size() != qsizetype(m_longTables.size())
        || html.contains(QLatin1String("<style"), Qt::CaseInsensitive))
        return false;
    // The lists are measured first: a list that widens a column for its values
    // draws its own heading rows, which may need more room than the heading's.
    std::vector<std::unique_ptr<PlainTable>> lists;
    std::vector<qsizetype> ends;
    qreal headingRoom = m_headingRoom;
    for (qsizetype i = 0; i < spans.size(); ++i) {
        qsizetype end = -1;
        auto list = PlainTable::parse(html, spans[i].first, spans[i].second, &end);
        if (!list || !list->measure(*m_longTables[size_t(i)].heading, reportFont(), m_device.get()))
            return false;
        headingRoom = std::max(headingRoom, list->headingHeight());
        lists.push_back(std::move(list));
        ends.push_back(end);
    }
    const qreal savedRoom = m_headingRoom;
    m_headingRoom = headingRoom;
    const qreal h = pageHeight();
    const QSizeF pageSize(m_bodyRect.width(), h);
    std::vector<Segment> segments;
    qreal y = 0;
    const auto addText = [&](const QString& piece) {
        if (piece.trimmed().isEmpty())
            return true;
        if (!wholeElements(piece))
            return false;
        Segment s;
        s.firstPage = int(std::floor((y + 0.01) / h));
        s.origin = s.firstPage * h;
        s.ownDoc = document(piece, pageSize, y - s.origin);
        s.doc = s.ownDoc.get();
        s.lastPage = s.firstPage + std::max(1, s.doc->pageCount()) - 1;
        y = s.origin + contentBottom(*s.doc, y - s.origin);
        segments.push_back(std::move(s));
        return true;
    };
    // The rich text lays the body out after all: as it was before.
    const auto fail = [&] {
        m_headingRoom = savedRoom;
        for (LongTable& t : m_longTables)
            t.list = nullptr, t.top = t.bottom = 0;
        return false;
    };
    qsizetype pos = 0;
    for (qsizetype i = 0; i < spans.size(); ++i) {
        const auto [begin, loopEnd] = spans[i];
        if (begin < pos || loopEnd < begin || !addText(html.mid(pos, begin - pos)))
            return fail();
        auto& list = lists[size_t(i)];
        const qsizetype end = ends[size_t(i)];
        y = list->layout(y, h, m_input.rowBreaks);
        m_longTables[size_t(i)].top = list->top();
        m_longTables[size_t(i)].bottom = list->bottom();
        m_longTables[size_t(i)].list = list.get();
        Segment s;
        s.firstPage = list->firstPage();
        s.lastPage = list->lastPage();
        s.list = std::move(list);
        segments.push_back(std::move(s));
        pos = end;
    }
    if (!addText(html.mid(pos)))
        return fail();
    m_segments = std::move(segments);
    return true;
}

namespace {

constexpr qreal kNotFound = -1;

// The top and bottom of each marked row ("hemo-b-N") as the document laid it
// out: the whole row of its table, or the paragraph it stands in; and the
// table it stands in, when it does.
std::vector<std::pair<qreal, qreal>> rowExtents(const QTextDocument& doc, size_t count,
                                                std::vector<const QTextTable*>* tables = nullptr)
{
    std::vector<std::pair<qreal, qreal>> out(count, {kNotFound, kNotFound});
    if (tables)
        tables->assign(count, nullptr);
    auto* layout = doc.documentLayout();
    static const QLatin1String prefix("hemo-b-");
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            for (const QString& n : it.fragment().charFormat().anchorNames()) {
                if (!n.startsWith(prefix))
                    continue;
                const size_t i = n.mid(prefix.size()).toUInt();
                if (i >= count)
                    continue;
                QRectF extent = layout->blockBoundingRect(b);
                if (QTextTable* table = QTextCursor(b).currentTable()) {
                    if (tables)
                        (*tables)[i] = table;
                    const int row = table->cellAt(b.position()).row();
                    for (int c = 0; c < table->columns(); ++c) {
                        const QTextTableCell cell = table->cellAt(row, c);
                        if (!cell.isValid())
                            continue;
                        const QTextBlock first = cell.firstCursorPosition().block();
                        const QTextBlock last = cell.lastCursorPosition().block();
                        extent = extent.united(layout->blockBoundingRect(first)).united(layout->blockBoundingRect(last));
                    }
                }
                out[i] = {extent.top(), extent.bottom()};
            }
        }
    }
    return out;
}

} // namespace

// The body laid out so that a page never ends with a group's heading, never
// opens with a total whose rows are on the page before and never cuts a row in
// two, and a page that goes on with a group repeats its heading "(continued)".
// A page breaks before a row by closing the row's table and opening it again,
// with its heading rows, on the next page; each break moves what follows, so
// the body is laid out again after each, until no page needs one.
std::unique_ptr<QTextDocument> PagedReport::layoutBody()
{
    const QSizeF pageSize(m_bodyRect.width(), pageHeight());
    const auto& marks = m_input.rowBreaks;
    auto doc = document(m_input.bodyHtml, pageSize);
    if (marks.empty())
        return doc;
    using Kind = RowBreak::Kind;
    const qreal h = pageHeight();
    const auto pageOf = [h](qreal y) { return int(std::floor((y + 0.01) / h)); };
    // The rows a page breaks before (true), or before which only the table opens
    // again (false): where the table closed at the foot of a page, its closing
    // already took the next row to the next page, and a break would leave a
    // page blank.
    std::map<size_t, bool> breaks;
    const QString html = m_input.bodyHtml;
    const int rounds = 8 + 3 * doc->pageCount();
    for (int round = 0; round < rounds; ++round) {
        std::vector<const QTextTable*> tables;
        auto rows = rowExtents(*doc, marks.size(), &tables);
        // A row's further table rows are part of it: the row runs to their foot.
        for (size_t i = 0, head = 0; i < marks.size(); ++i) {
            if (marks[i].kind != Kind::Part) {
                head = i;
            } else {
                if (rows[i].first != kNotFound && rows[head].first != kNotFound)
                    rows[head].second = std::max(rows[head].second, rows[i].second);
                rows[i] = {kNotFound, kNotFound};
            }
        }
        const auto found = [&](size_t i) { return rows[i].first != kNotFound; };
        const auto previous = [&](size_t i) {
            for (size_t j = i; j-- > 0;)
                if (found(j))
                    return int(j);
            return -1;
        };
        const auto firstOnPage = [&](size_t i) {
            const int p = previous(i);
            return p < 0 ? pageOf(rows[i].first) > 0 : pageOf(rows[size_t(p)].first) < pageOf(rows[i].first);
        };
        // Where to break so that a total keeps the row above it.
        const auto withRowAbove = [&](size_t i) {
            int j = previous(i);
            while (j >= 0 && marks[size_t(j)].kind == Kind::Total)
                j = previous(size_t(j));
            return j >= 0 && marks[size_t(j)].kind == Kind::Row && !firstOnPage(size_t(j)) ? j : -1;
        };
        int at = -1;
        bool again = false;
        for (auto& [i, breaking] : breaks) {
            const int p = previous(i);
            if (breaking && found(i) && p >= 0 && pageOf(rows[i].first) > pageOf(rows[size_t(p)].second) + 1) {
                breaking = false;
                again = true;
            }
        }
        for (size_t i = 0; i < marks.size() && at < 0 && !again; ++i) {
            if (!found(i))
                continue;
            const RowBreak& m = marks[i];
            const int page = pageOf(rows[i].first);
            const bool first = firstOnPage(i);
            const bool split = pageOf(rows[i].second - 0.02) > page;
            if (m.kind == Kind::Total && first && !breaks.count(i))
                at = withRowAbove(i);
            if (at < 0 && split && !first)
                at = m.kind == Kind::Total ? withRowAbove(i) : int(i);
            if (at < 0 && m.kind == Kind::Heading) {
                // The headings under it (a day's, then its slip's) and the first row
                // under them: one of them on a later page parts the heading from its row.
                // (A long list marks its headings and totals only: its rows keep their headings themselves.)
                bool parted = false;
                for (size_t next = i + 1; next < marks.size(); ++next) {
                    if (!found(next))
                        continue;
                    if (marks[next].kind == Kind::Heading) {
                        if (pageOf(rows[next].first) > page) {
                            parted = true;
                            break;
                        }
                        continue;
                    }
                    parted = marks[next].kind == Kind::Row
                          && (pageOf(rows[next].first) > page || pageOf(rows[next].second - 0.02) > page);
                    break;
                }
                if (parted) {
                    // The headings above it go along (a day's and its slip's).
                    size_t k = i;
                    for (int p = previous(k); p >= 0 && marks[size_t(p)].kind == Kind::Heading
                                              && pageOf(rows[size_t(p)].first) == page; p = previous(k))
                        k = size_t(p);
                    if (!firstOnPage(k))
                        at = int(k);
                }
            }
            if (at < 0 && first && !breaks.count(i) && m.continued >= 0)
                at = int(i);
            // A table the rich text ran onto the next page by itself draws its
            // last row there down to the page's foot: it is closed and opened
            // again there instead.
            if (const int p = previous(i); at < 0 && first && !breaks.count(i) && p >= 0 && tables[i]
                && tables[size_t(p)] == tables[i])
                at = int(i);
        }
        if (at < 0 && !again)
            break;
        // What followed the new break moves: the breaks found below it are found again.
        if (at >= 0) {
            breaks.erase(breaks.upper_bound(size_t(at)), breaks.end());
            breaks[size_t(at)] = true;
        }
        QString out;
        out.reserve(html.size() + 4096);
        qsizetype pos = 0;
        static const QLatin1String kBreak(" style=\"page-break-before: always\"");
        for (const auto& [i, breaking] : breaks) {
            const RowBreak& m = marks[i];
            out += QStringView(html).mid(pos, m.offset - pos);
            if (breaking)
                out += m.reopen;
            else if (m.reopen.contains(kBreak))
                out += QString(m.reopen).remove(kBreak);
            if (m.continued >= 0 && m.continued < m_input.continuedHeadings.size())
                out += m_input.continuedHeadings[m.continued];
            pos = m.offset;
        }
        out += QStringView(html).mid(pos);
        m_input.bodyHtml = out;
        doc = document(out, pageSize);
    }
    return doc;
}

const QTextDocument& PagedReport::body() const
{
    if (!m_body)
        m_body = document(m_input.bodyHtml, QSizeF(m_bodyRect.width(), pageHeight()));
    return *m_body;
}

PagedReport::~PagedReport() = default;

QFont PagedReport::reportFont() const
{
    QFont font(m_input.fontFamily);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(m_input.fontSize);
    // Reports are Latin text: skipping complex shaping makes long lists lay out faster.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// Everything is set before the content, and the document is laid out once, in
// one pass. (Content set as a whole document is laid out in growing steps, and
// each step lays a long table out again: inserted into the empty document, it
// is laid out once.) A page height of -1 leaves the document one page as long
// as its content.
std::unique_ptr<QTextDocument> PagedReport::document(const QString& html, const QSizeF& pageSize, qreal topMargin,
                                                     bool fitColumns) const
{
    auto doc = std::make_unique<QTextDocument>();
    doc->setLayoutEnabled(false);
    doc->documentLayout()->setPaintDevice(m_device.get());
    doc->setDocumentMargin(0);
    doc->setDefaultFont(reportFont());
    doc->setDefaultStyleSheet(baseStyleSheet());
    // Lines break between words only: a column is then at least as wide as its
    // longest word, and a heading or an amount is never cut in two.
    QTextOption wrapping = doc->defaultTextOption();
    wrapping.setWrapMode(QTextOption::WordWrap);
    doc->setDefaultTextOption(wrapping);
    for (const auto& [name, picture] : m_pictures)
        doc->addResource(QTextDocument::ImageResource, QUrl(name), picture);
    doc->setPageSize(pageSize);
    // A document that goes on from something above it starts that far down its
    // first page, below an empty line of that height (set in pixels, which the
    // layout scales to its resolution).
    QTextBlockFormat spacer;
    spacer.setLineHeight(topMargin * 96 / kDpi, QTextBlockFormat::FixedHeight);
    if (m_chartHandler) {
        // Charts replace their placeholders before anything is laid out.
        doc->setHtml(html);
        attachCharts(*doc);
        if (topMargin > 0) {
            QTextCursor c(doc.get());
            c.insertBlock();
            c.movePosition(QTextCursor::Start);
            c.setBlockFormat(spacer);
            c.setBlockCharFormat(QTextCharFormat());
        }
        doc->setLayoutEnabled(true);
        if (fitColumns)
            reporting::fitTableColumns(*doc);
        return doc;
    }
    // A date, a time or an amount holds no-break spaces; the width a column
    // needs is measured as if they broke, so a cell that holds only such a
    // value is kept on one line, its column as wide as the value.
    const bool values = html.contains(QChar(QChar::Nbsp));
    if (!values)
        doc->setLayoutEnabled(true);
    QTextCursor c(doc.get());
    if (topMargin > 0) {
        c.setBlockFormat(spacer);
        c.insertBlock(QTextBlockFormat());
    }
    c.insertHtml(html);
    if (values) {
        QTextBlockFormat whole;
        whole.setNonBreakableLines(true);
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            const QString text = b.text();
            if (text.contains(QChar(QChar::Nbsp)) && !text.trimmed().contains(QLatin1Char(' ')))
                QTextCursor(b).mergeBlockFormat(whole);
        }
        doc->setLayoutEnabled(true);
    }
    if (fitColumns)
        reporting::fitTableColumns(*doc);
    return doc;
}

std::unique_ptr<QTextDocument> PagedReport::band(const QString& html) const
{
    return document(html, QSizeF(m_bodyRect.width(), -1), 0, false);
}

// A band is laid out again only when its text changes from the page before.
const QTextDocument& PagedReport::bandFor(const QString& html, std::unique_ptr<QTextDocument>& cache, int page) const
{
    const QString text = withPageNumbers(html, page + 1, pageCount());
    if (!cache || cache->property("hemoSource").toString() != text) {
        cache = band(text);
        cache->setProperty("hemoSource", text);
    }
    return *cache;
}

QString PagedReport::bandHtml(bool footer, int page) const
{
    QString html;
    if (!m_input.band || page < 0 || page >= int(m_pageRows.size())) {
        html = footer ? m_input.footerHtml : m_input.headerHtml;
    } else {
        const auto [first, last] = m_pageRows[size_t(page)];
        html = m_input.band(footer, first, last);
    }
    return footer || page <= 0 ? html : withSubject(html);
}

// A page that goes on from the one before says whose paper it is under its header.
QString PagedReport::withSubject(const QString& headerHtml) const
{
    if (m_input.subjectHtml.trimmed().isEmpty())
        return headerHtml;
    return headerHtml + QStringLiteral("<p style=\"margin-top: 2px; margin-bottom: 0px;\">") + m_input.subjectHtml
         + QStringLiteral(" (continued)</p>");
}

// The images named "chart:N" that the layout placed become chart objects.
void PagedReport::attachCharts(QTextDocument& doc) const
{
    doc.documentLayout()->registerHandler(kChartObject, m_chartHandler.get());
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.charFormat().isImageFormat())
                continue;
            const QString name = f.charFormat().toImageFormat().name();
            if (!name.startsWith(QLatin1String("chart:")))
                continue;
            QTextCharFormat chart;
            chart.setObjectType(kChartObject);
            chart.setProperty(kChartIndex, name.mid(6).toInt());
            QTextCursor c(&doc);
            c.setPosition(f.position());
            c.setPosition(f.position() + f.length(), QTextCursor::KeepAnchor);
            c.setCharFormat(chart);
        }
    }
}

// Where each long list runs in the body, from the marks on its pieces.
void PagedReport::findLongTables()
{
    if (m_longTables.empty())
        return;
    auto* layout = m_body->documentLayout();
    static const QLatin1String prefix("hemo-long-");
    for (QTextBlock b = m_body->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            for (const QString& n : it.fragment().charFormat().anchorNames()) {
                if (!n.startsWith(prefix))
                    continue;
                const int i = n.mid(prefix.size()).toInt();
                QTextTable* table = QTextCursor(b).currentTable();
                if (i < 0 || i >= int(m_longTables.size()) || !table)
                    continue;
                const QRectF r = layout->frameBoundingRect(table);
                LongTable& t = m_longTables[size_t(i)];
                // The heading drawn on the pages after the first has the list's columns.
                for (QTextFrame* f : t.heading->rootFrame()->childFrames())
                    if (auto* heading = qobject_cast<QTextTable*>(f); heading && heading->columns() == table->columns()) {
                        QTextTableFormat format = heading->format();
                        format.setColumnWidthConstraints(table->format().columnWidthConstraints());
                        heading->setFormat(format);
                    }
                if (t.bottom <= t.top) {
                    t.top = r.top();
                    t.bottom = r.bottom();
                } else {
                    t.top = std::min(t.top, r.top());
                    t.bottom = std::max(t.bottom, r.bottom());
                }
            }
        }
    }
}

// Every anchor of the body with the top of the line it stands on.
std::vector<std::pair<QString, qreal>> PagedReport::anchorPlaces() const
{
    std::vector<std::pair<QString, qreal>> out;
    for (const Segment& s : m_segments) {
        if (s.list) {
            auto list = s.list->anchors();
            out.insert(out.end(), std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
            continue;
        }
        auto* layout = s.doc->documentLayout();
        for (QTextBlock b = s.doc->begin(); b.isValid(); b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QStringList names = it.fragment().charFormat().anchorNames();
                if (names.isEmpty())
                    continue;
                const qreal y = s.origin + layout->blockBoundingRect(b).top();
                for (const QString& n : names)
                    out.emplace_back(n, y);
            }
        }
    }
    return out;
}

// Which rows of the followed loop each page shows, from the marks on the rows.
void PagedReport::findPageRows(const std::vector<std::pair<QString, qreal>>& anchors)
{
    if (!m_input.band)
        return;
    const int pages = pageCount();
    m_pageRows.assign(size_t(pages), {-1, -1});
    const qreal h = pageHeight();
    static const QLatin1String prefix("hemo-row-");
    for (const auto& [n, y] : anchors) {
        if (!n.startsWith(prefix))
            continue;
        const int row = n.mid(prefix.size()).toInt();
        auto& [first, last] = m_pageRows[size_t(std::clamp(int(std::floor(y / h)), 0, pages - 1))];
        if (first < 0 || row < first)
            first = row;
        last = std::max(last, row);
    }
    // A page without rows of its own carries on from the page before it.
    for (size_t p = 0; p < m_pageRows.size(); ++p)
        if (m_pageRows[p].first < 0 && p > 0)
            m_pageRows[p] = {-1, m_pageRows[p - 1].second};
}

int PagedReport::pageCount() const
{
    return m_pageCount;
}

QPageLayout PagedReport::pageLayout() const
{
    return QPageLayout(m_input.paper,
                       m_input.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

QSizeF PagedReport::pageSizePoints() const
{
    return m_page * (72.0 / kDpi);
}

void PagedReport::paintPage(QPainter& painter, int page) const
{
    const int pages = pageCount();
    page = std::clamp(page, 0, pages - 1);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.palette.setColor(QPalette::Text, Qt::black);

    painter.save();
    painter.scale(qreal(painter.device()->logicalDpiX()) / kDpi, qreal(painter.device()->logicalDpiY()) / kDpi);

    const auto drawBand = [&](bool footer, std::unique_ptr<QTextDocument>& cache, qreal top) {
        const QString html = bandHtml(footer, page);
        if (html.trimmed().isEmpty())
            return;
        const QTextDocument& doc = bandFor(html, cache, page);
        painter.save();
        painter.translate(m_bodyRect.left(), top);
        ctx.clip = QRectF(QPointF(0, 0), doc.size());
        doc.documentLayout()->draw(&painter, ctx);
        painter.restore();
    };

    drawBand(false, m_headerBand, m_headerTop);

    // A list that goes on from the page before gets its heading rows first.
    const qreal h = pageHeight();
    qreal top = m_bodyRect.top();
    for (const LongTable& t : m_longTables) {
        const qreal pageTop = page * h;
        if (t.top < pageTop && pageTop < t.bottom - 1) {
            painter.save();
            painter.translate(m_bodyRect.left(), top);
            if (t.list) {
                t.list->paintHeading(painter);
            } else {
                ctx.clip = QRectF(QPointF(0, 0), t.heading->size());
                t.heading->documentLayout()->draw(&painter, ctx);
            }
            painter.restore();
            top += m_headingRoom;
            break;
        }
    }
    for (const Segment& s : m_segments) {
        if (page < s.firstPage || page > s.lastPage)
            continue;
        painter.save();
        if (s.list) {
            painter.translate(m_bodyRect.left(), top);
            s.list->paint(painter, page, page * h);
        } else {
            const qreal pageTop = page * h - s.origin;
            painter.translate(m_bodyRect.left(), top - pageTop);
            ctx.clip = QRectF(0, pageTop, m_bodyRect.width(), h);
            painter.setClipRect(ctx.clip);
            s.doc->documentLayout()->draw(&painter, ctx);
        }
        painter.restore();
    }

    drawBand(true, m_footerBand, m_footerTop);
    painter.restore();
}

QImage PagedReport::pageImage(int page, qreal dpi) const
{
    const QSizeF inches = m_page / kDpi;
    QImage img(qMax(1, qRound(inches.width() * dpi)), qMax(1, qRound(inches.height() * dpi)), QImage::Format_RGB32);
    const int dpm = qRound(dpi / 0.0254);
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    paintPage(p, page);
    p.end();
    return img;
}

QString PagedReport::bodyText() const
{
    return body().toPlainText();
}

namespace {

// The cells of the document's tables (nested ones too) that stand between top
// and bottom, moved by offset.
// The mark ("hemo-b-N") a table row carries in its first cell, -1 when none; a
// further table row of a row counts as the row's.
int rowMark(const QTextTable& table, int row, const std::vector<RowBreak>* marks)
{
    static const QLatin1String prefix("hemo-b-");
    if (!marks || marks->empty())
        return -1;
    const QTextTableCell cell = table.cellAt(row, 0);
    const QTextBlock last = cell.lastCursorPosition().block();
    for (QTextBlock b = cell.firstCursorPosition().block(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it)
            for (const QString& n : it.fragment().charFormat().anchorNames())
                if (n.startsWith(prefix)) {
                    int m = n.mid(prefix.size()).toInt();
                    while (m > 0 && m < int(marks->size()) && (*marks)[size_t(m)].kind == RowBreak::Kind::Part)
                        --m;
                    return m < int(marks->size()) ? m : -1;
                }
        if (b == last)
            break;
    }
    return -1;
}

void collectCells(const QTextDocument& doc, qreal top, qreal bottom, QPointF offset,
                  QList<PagedReport::DrawnCell>& out, bool band = false, qint64 rowBase = 0,
                  const std::vector<RowBreak>* marks = nullptr)
{
    auto* layout = doc.documentLayout();
    const qreal toPoints = 72.0 / PagedReport::kDpi;
    std::vector<QTextFrame*> frames{doc.rootFrame()};
    while (!frames.empty()) {
        QTextFrame* frame = frames.back();
        frames.pop_back();
        for (QTextFrame* child : frame->childFrames())
            frames.push_back(child);
        auto* table = qobject_cast<QTextTable*>(frame);
        if (!table)
            continue;
        const int headingRows = table->format().headerRowCount();
        for (int r = 0; r < table->rows(); ++r) {
            int mark = -2;   // found when the row has a cell on the page
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                if (cell.row() != r || cell.column() != c)
                    continue;
                const QTextBlock first = cell.firstCursorPosition().block();
                const QTextBlock last = cell.lastCursorPosition().block();
                QRectF box = layout->blockBoundingRect(first);
                for (QTextBlock b = first; b.isValid(); b = b.next()) {
                    box.setBottom(std::max(box.bottom(), layout->blockBoundingRect(b).bottom()));
                    if (b == last)
                        break;
                }
                if (box.bottom() <= top || box.top() >= bottom)
                    continue;
                box.setTop(std::max(box.top(), top));
                box.setBottom(std::min(box.bottom(), bottom));
                QTextCursor text = cell.firstCursorPosition();
                text.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                // A heading row of the table, or a cell shaded as one (the first row
                // of a long list that was cut into pieces).
                const bool heading = r < headingRows || cell.format().background().color() == kHeadingShade;
                const bool group = cell.format().background().color() == kGroupShade;
                if (mark == -2)
                    mark = rowMark(*table, r, marks);
                out.append({QRectF((box.topLeft() + offset) * toPoints, box.size() * toPoints),
                            text.selectedText()
                                .replace(QChar::ParagraphSeparator, QLatin1Char('\n'))
                                .replace(QChar::LineSeparator, QLatin1Char('\n')),
                            heading, group,
                            band, rowBase + (qint64(table->firstPosition()) << 24) + r, mark,
                            band ? -1 : rowBase + table->firstPosition()});
            }
        }
    }
}

} // namespace

QList<PagedReport::DrawnCell> PagedReport::drawnCells(int page) const
{
    QList<DrawnCell> out;
    const auto bandCells = [&](bool footer, std::unique_ptr<QTextDocument>& cache, qreal top) {
        const QString html = bandHtml(footer, page);
        if (html.trimmed().isEmpty())
            return;
        const QTextDocument& doc = bandFor(html, cache, page);
        collectCells(doc, 0, doc.size().height(), QPointF(m_bodyRect.left(), top), out, true);
    };
    bandCells(false, m_headerBand, m_headerTop);
    bandCells(true, m_footerBand, m_footerTop);

    // As paintPage() places them.
    const qreal h = pageHeight();
    qreal top = m_bodyRect.top();
    for (const LongTable& t : m_longTables) {
        const qreal pageTop = page * h;
        if (t.top < pageTop && pageTop < t.bottom - 1) {
            const qsizetype from = out.size();
            if (t.list) {
                const qreal toPoints = 72.0 / kDpi;
                for (const auto& c : t.list->headingBoxes())
                    out.append({QRectF((c.box.topLeft() + QPointF(m_bodyRect.left(), top)) * toPoints,
                                       c.box.size() * toPoints), c.text, true});
            } else {
                collectCells(*t.heading, 0, t.heading->size().height(), QPointF(m_bodyRect.left(), top), out);
            }
            for (qsizetype i = from; i < out.size(); ++i)
                out[i].row = out[i].table = -1;   // drawn again on each page
            top += m_headingRoom;
            break;
        }
    }
    // Row numbers apart for each piece of the body.
    qint64 piece = 0;
    for (const Segment& s : m_segments) {
        ++piece;
        if (page < s.firstPage || page > s.lastPage)
            continue;
        if (s.list) {
            const qreal toPoints = 72.0 / kDpi;
            for (const auto& c : s.list->cellBoxes(page, page * h)) {
                int mark = c.mark;
                while (mark > 0 && mark < int(m_input.rowBreaks.size())
                       && m_input.rowBreaks[size_t(mark)].kind == RowBreak::Kind::Part)
                    --mark;
                out.append({QRectF((c.box.topLeft() + QPointF(m_bodyRect.left(), top)) * toPoints, c.box.size() * toPoints),
                            c.text, c.heading, c.group, false, c.row < 0 ? -1 : (piece << 48) + c.row,
                            c.row < 0 ? -1 : mark});
            }
        } else {
            const qreal pageTop = page * h - s.origin;
            collectCells(*s.doc, pageTop, pageTop + h, QPointF(m_bodyRect.left(), top - pageTop), out, false, piece << 48,
                         &m_input.rowBreaks);
        }
    }
    return out;
}

QRectF PagedReport::bodyArea() const
{
    const qreal toPoints = 72.0 / kDpi;
    return QRectF(m_bodyRect.topLeft() * toPoints, m_bodyRect.size() * toPoints);
}

void PagedReport::findGroupPages(const std::vector<std::pair<QString, qreal>>& anchors)
{
    if (m_input.groups.isEmpty())
        return;
    QHash<QString, int> index;
    for (int i = 0; i < m_input.groups.size(); ++i)
        index.insert(m_input.groups[i].anchor, i);
    const qreal h = pageHeight();
    for (const auto& [n, y] : anchors) {
        const auto hit = index.constFind(n);
        if (hit != index.constEnd())
            m_input.groups[*hit].page = std::clamp(int(std::floor(y / h)), 0, pageCount() - 1);
    }
}

void PagedReport::writePdf(const QString& fileName) const
{
    ExportFile file(fileName);
    {
        QPdfWriter writer(&file);
        writer.setResolution(kDpi);
        writer.setPageLayout(pageLayout());
        writer.setTitle(m_input.title);
        writer.setCreator(QStringLiteral("Hemodialysis"));
        QPainter painter;
        if (!painter.begin(&writer))
            throw ReportError(QStringLiteral("The file \"%1\" cannot be written.").arg(fileName));
        for (int i = 0; i < pageCount(); ++i) {
            if (i > 0)
                writer.newPage();
            paintPage(painter, i);
        }
        painter.end();
    }
    file.commit();
}

void PagedReport::print(QPrinter& printer) const
{
    // The paper is what the print dialog left: the report's own, unless the nurse or
    // the printer chose another.
    printer.setFullPage(true);
    if (!m_input.title.isEmpty() && printer.docName().isEmpty())
        printer.setDocName(m_input.title);
    int from = 1, to = 0;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = printer.fromPage();
        to = printer.toPage();
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        from = to = std::clamp(printer.fromPage(), 1, pageCount());
    }
    const QString cannot = QStringLiteral("The printer \"%1\" cannot be used.").arg(printer.printerName());
    drawPages(printer, from, to, cannot);
}

void PagedReport::printToPdf(const QString& fileName, const QPageLayout& paper, int from, int to) const
{
    ExportFile file(fileName);
    {
        QPdfWriter writer(&file);
        writer.setResolution(kDpi);
        writer.setPageLayout(QPageLayout(paper.pageSize(), paper.orientation(), QMarginsF()));
        writer.setTitle(m_input.title);
        writer.setCreator(QStringLiteral("Hemodialysis"));
        drawPages(writer, from, to, QStringLiteral("The file \"%1\" cannot be written.").arg(fileName));
    }
    file.commit();
}

void PagedReport::drawPages(QPagedPaintDevice& device, int from, int to, const QString& cannot) const
{
    // Each page is drawn on the device's paper whole, scaled to fit and centred: never
    // cut at the paper's edge, never small in its corner.
    const int pages = pageCount();
    from = std::max(1, from);
    to = to > 0 ? std::min(pages, to) : pages;
    if (from > to)
        throw ReportError(QStringLiteral("The report has no page %1.").arg(from));
    QPainter painter;
    if (!painter.begin(&device))
        throw ReportError(cannot);
    const QSizeF paper(device.width(), device.height());
    const QSizeF drawn(m_page.width() * device.logicalDpiX() / kDpi, m_page.height() * device.logicalDpiY() / kDpi);
    qreal scale = std::min(paper.width() / drawn.width(), paper.height() / drawn.height());
    if (std::abs(scale - 1.0) < 0.002)   // the report's own paper, to the rounding of its size
        scale = 1.0;
    const QPointF corner((paper.width() - drawn.width() * scale) / 2, (paper.height() - drawn.height() * scale) / 2);
    for (int p = from; p <= to; ++p) {
        if (p > from)
            device.newPage();
        painter.save();
        painter.translate(corner);
        painter.scale(scale, scale);
        paintPage(painter, p - 1);
        painter.restore();
    }
    if (!painter.end())
        throw ReportError(cannot);
}

} // namespace reporting

#include "PagedReport.moc"
