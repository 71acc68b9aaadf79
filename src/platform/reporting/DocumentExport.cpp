// Rich-text output of a laid-out report: it walks a flattened picture of the
// document (paragraphs, and tables of rows and cells).
#include "PagedReport.h"

#include "ColumnWidths.h"
#include "ExportFile.h"
#include "ReportError.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextObjectInterface>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>

namespace reporting {

namespace {

// A picture of the report (the logo), at the size it is shown, in pixels of 96 dpi.
struct Picture {
    QImage image;
    QSizeF size;
};

struct Cell {
    QString text;
    QList<Picture> pictures;
    bool bold = false;
    Qt::Alignment align = Qt::AlignLeft;
    double pointSize = 0;
    int column = 0;
    int span = 1;
};

struct Row {
    QList<Cell> cells;
    bool header = false;
};

struct Item {
    bool isTable = false;
    // paragraph
    Cell paragraph;
    int headingLevel = 0;
    // table
    QList<Row> rows;
    QList<qreal> columnLefts;   // layout units, from the table's left
    qreal width = 0;
    qreal left = 0;
    bool bordered = false;
    int longTable = -1;      // a piece of the long list of that number
    int longMarkRow = -1;    // the row that carries the piece's mark
    bool newPage = false;    // the paper starts a page with it
};

// Whether the paper starts a page with a paragraph or table of this format.
bool startsPage(const QTextFormat& f)
{
    return f.intProperty(QTextFormat::PageBreakPolicy) & QTextFormat::PageBreak_AlwaysBefore;
}

// The number of the long list whose piece mark a block carries; -1 when none.
int longTableMark(const QTextBlock& b)
{
    static const QLatin1String prefix("hemo-long-");
    for (auto it = b.begin(); !it.atEnd(); ++it)
        for (const QString& n : it.fragment().charFormat().anchorNames())
            if (n.startsWith(prefix))
                return n.mid(prefix.size()).toInt();
    return -1;
}

bool isBold(const QTextBlock& b)
{
    for (auto it = b.begin(); !it.atEnd(); ++it)
        if (!it.fragment().text().trimmed().isEmpty())
            return it.fragment().charFormat().fontWeight() >= QFont::DemiBold;
    return b.charFormat().fontWeight() >= QFont::DemiBold;
}

double pointSizeOf(const QTextBlock& b)
{
    for (auto it = b.begin(); !it.atEnd(); ++it)
        if (!it.fragment().text().trimmed().isEmpty())
            return it.fragment().charFormat().fontPointSize();
    return b.charFormat().fontPointSize();
}

// The resolution of a drawing the layout draws itself (a chart) as a picture.
constexpr qreal kDrawingDpi = 192;

// What the layout draws in place of an object of its own (a chart), drawn into a
// picture at the size the page gives it.
std::optional<Picture> drawnObject(const QTextFragment& fragment, const QTextDocument& doc)
{
    const QTextCharFormat f = fragment.charFormat();
    if (f.objectType() < QTextFormat::UserObject)
        return std::nullopt;
    QTextObjectInterface* drawer = doc.documentLayout()->handlerForObject(f.objectType());
    if (!drawer)
        return std::nullopt;
    auto* document = const_cast<QTextDocument*>(&doc);
    const QSizeF units = drawer->intrinsicSize(document, fragment.position(), f);   // of the layout's kDpi
    const qreal scale = kDrawingDpi / PagedReport::kDpi;
    const QSize pixels(qRound(units.width() * scale), qRound(units.height() * scale));
    if (pixels.isEmpty())
        return std::nullopt;
    QImage image(pixels, QImage::Format_RGB32);
    image.fill(Qt::white);
    const int dotsPerMetre = qRound(kDrawingDpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    drawer->drawObject(&painter, QRectF(QPointF(0, 0), units), document, fragment.position(), f);
    painter.end();
    return Picture{image, units * 96.0 / PagedReport::kDpi};
}

// The pictures of a block, from the document's resources, and the drawings the layout makes itself.
void collectPictures(const QTextBlock& b, QList<Picture>& out)
{
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        if (const auto drawn = drawnObject(it.fragment(), *b.document())) {
            out << *drawn;
            continue;
        }
        if (!f.isImageFormat())
            continue;
        const QTextImageFormat img = f.toImageFormat();
        const QVariant resource = b.document()->resource(QTextDocument::ImageResource, QUrl(img.name()));
        const QImage image = resource.typeId() == QMetaType::QPixmap ? resource.value<QPixmap>().toImage()
                                                                     : resource.value<QImage>();
        if (image.isNull())
            continue;
        QSizeF size(img.width() > 0 ? img.width() : image.width(), img.height() > 0 ? img.height() : image.height());
        out << Picture{image, size};
    }
}

QString blockText(const QTextBlock& b)
{
    QString t = b.text();
    t.replace(QChar::LineSeparator, QLatin1Char('\n'));
    t.remove(QChar::ObjectReplacementCharacter);   // images
    return t;
}

// The text of a frame's content (a table cell), blocks joined by line breaks.
void collectText(QTextFrame::iterator it, QString& text, bool& bold, Qt::Alignment& align, double& size, bool& first,
                 QList<Picture>& pictures)
{
    for (; !it.atEnd(); ++it) {
        if (QTextFrame* f = it.currentFrame()) {
            collectText(f->begin(), text, bold, align, size, first, pictures);
            continue;
        }
        const QTextBlock b = it.currentBlock();
        collectPictures(b, pictures);
        const QString t = blockText(b);
        if (first && !t.trimmed().isEmpty()) {
            bold = isBold(b);
            align = b.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
            size = pointSizeOf(b);
            first = false;
        }
        if (!text.isEmpty() || !t.isEmpty())
            text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + t;
    }
}

bool isEmptyLine(const Item& item)
{
    return !item.isTable && !item.newPage && item.paragraph.text.isEmpty() && item.paragraph.pictures.isEmpty();
}

// A line that shows nothing (blanks at most): the hair of a paragraph between a list
// closed at a page's foot and the same list opened again on the next.
bool isBlankLine(const Item& item)
{
    return !item.isTable && !item.newPage && item.paragraph.text.trimmed().isEmpty() && item.paragraph.pictures.isEmpty();
}

// Where the paper's pages stand in a document laid out on them: the page of a
// place, and the foot of what was last flattened.
struct Pages {
    qreal height = 0;    // none: a document of one long page
    qreal lastFoot = -1;
    int of(qreal y) const { return height > 0 ? int(std::floor((y + 0.01) / height)) : 0; }
};

void flattenFrame(const QTextDocument& doc, QTextFrame* frame, QList<Item>& out, Pages& pages)
{
    auto* layout = doc.documentLayout();
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        QTextFrame* child = it.currentFrame();
        if (!child) {
            const QTextBlock b = it.currentBlock();
            Item item;
            item.paragraph.text = blockText(b);
            collectPictures(b, item.paragraph.pictures);
            item.paragraph.bold = isBold(b);
            item.paragraph.align = b.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
            item.paragraph.pointSize = pointSizeOf(b);
            item.headingLevel = b.blockFormat().headingLevel();
            item.newPage = startsPage(b.blockFormat());
            if (!isBlankLine(item))
                pages.lastFoot = layout->blockBoundingRect(b).bottom();
            out << item;
            continue;
        }
        auto* table = qobject_cast<QTextTable*>(child);
        if (!table) {
            flattenFrame(doc, child, out, pages);
            continue;
        }
        Item item;
        item.isTable = true;
        const QRectF tableRect = layout->frameBoundingRect(table);
        item.left = tableRect.left();
        item.width = tableRect.width();
        item.bordered = table->format().border() > 0;
        // A table the paper opens on a later page than what stands before it (a list
        // closed at a page's foot and opened again, its headings repeated, on the next).
        const qreal top = layout->blockBoundingRect(table->cellAt(0, 0).firstCursorPosition().block()).top();
        item.newPage = startsPage(table->format()) || (pages.lastFoot >= 0 && pages.of(top) > pages.of(pages.lastFoot));
        // (Its frame's foot may lie past the page's, where the rows' text does not.)
        for (int c = 0; c < table->columns(); ++c)
            pages.lastFoot = std::max(
                pages.lastFoot, layout->blockBoundingRect(table->cellAt(table->rows() - 1, c).lastCursorPosition().block()).bottom());
        const int rows = table->rows(), cols = table->columns();
        // Column edges from where the cells' text starts.
        item.columnLefts.fill(-1, cols);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                if (item.columnLefts[c] >= 0)
                    continue;
                const QTextTableCell cell = table->cellAt(r, c);
                if (cell.row() != r || cell.column() != c || cell.columnSpan() != 1)
                    continue;
                item.columnLefts[c] = layout->blockBoundingRect(cell.firstCursorPosition().block()).left() - tableRect.left();
            }
        for (int c = 0; c < cols; ++c)
            if (item.columnLefts[c] < 0)
                item.columnLefts[c] = c == 0 ? 0 : item.columnLefts[c - 1] + 1;
        item.columnLefts[0] = 0;
        for (int r = 0; r < rows; ++r) {
            Row row;
            row.header = r < table->format().headerRowCount();
            for (int c = 0; c < cols; ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                if (cell.row() != r || cell.column() != c)
                    continue;
                Cell out;
                out.column = c;
                out.span = cell.columnSpan();
                bool first = true;
                collectText(cell.begin(), out.text, out.bold, out.align, out.pointSize, first, out.pictures);
                row.cells << out;
                if (item.longTable < 0 && c == 0) {
                    item.longTable = longTableMark(cell.firstCursorPosition().block());
                    item.longMarkRow = item.longTable >= 0 ? r : -1;
                }
            }
            item.rows << row;
        }
        out << item;
    }
}

// The heading rows a table opens with.
QList<Row> headingRows(const Item& table)
{
    QList<Row> out;
    for (const Row& r : table.rows) {
        if (!r.header)
            break;
        out << r;
    }
    return out;
}

// The pieces of a long list are one table again, its first row its heading.
QList<Item> flatten(const QTextDocument& doc)
{
    QList<Item> pieces;
    Pages pages;
    pages.height = doc.pageSize().height();
    flattenFrame(doc, doc.rootFrame(), pieces, pages);
    QList<Item> items;
    int lastTable = -1;
    for (Item& item : pieces) {
        if (isEmptyLine(item) && lastTable >= 0 && items[lastTable].longTable >= 0)
            continue;   // the empty line between two pieces
        if (item.isTable && item.longTable >= 0 && lastTable == items.size() - 1 && lastTable >= 0
            && items[lastTable].longTable == item.longTable) {
            if (!item.newPage) {
                items[lastTable].rows += item.rows;
                continue;
            }
            // A piece the paper starts a page with: a table of its own under the list's heading, as on paper.
            item.rows = headingRows(items[lastTable]) + item.rows;
        }
        if (item.isTable && item.longTable >= 0 && item.longMarkRow > 0 && !item.rows.isEmpty())
            item.rows.first().header = true;
        items << item;
        lastTable = item.isTable ? int(items.size()) - 1 : -1;
    }
    return items;
}

// --- Rich text --------------------------------------------------------------

QByteArray rtfEscape(const QString& s)
{
    QByteArray out;
    out.reserve(s.size() + 8);
    for (const QChar ch : s) {
        const char16_t u = ch.unicode();
        if (ch == kPageNumberMark) {
            out += "{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}";
        } else if (ch == kPageCountMark) {
            out += "{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 1}}";
        } else if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\n') {
            out += "\\line ";
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u >= 0x20 && u < 0x80) {
            out += char(u);
        } else if (ch == QChar::Nbsp) {
            out += "\\~";   // a word processor breaks no line there: a time keeps its AM, a measure its unit
        } else if (u >= 0x80) {
            out += "\\u" + QByteArray::number(int(qint16(u))) + '?';
        }
    }
    return out;
}

QByteArray rtfTwips(qreal units)
{
    return QByteArray::number(qRound(units * 1440.0 / PagedReport::kDpi));
}

// A picture as RTF holds one: PNG bytes in hexadecimal, with the size shown in twips.
QByteArray rtfPictures(const QList<Picture>& pictures)
{
    QByteArray out;
    for (const Picture& p : pictures) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        p.image.save(&buffer, "PNG");
        out += "{\\pict\\pngblip\\picw" + QByteArray::number(p.image.width()) + "\\pich" + QByteArray::number(p.image.height())
             + "\\picwgoal" + QByteArray::number(qRound(p.size.width() * 15)) + "\\pichgoal"
             + QByteArray::number(qRound(p.size.height() * 15)) + "\n" + png.toHex() + "}";
    }
    return out;
}

QByteArray rtfParagraphFormat(const Cell& c, double defaultSize, bool bold)
{
    QByteArray f = "\\plain\\f0\\fs" + QByteArray::number(qRound(2 * (c.pointSize > 0 ? c.pointSize : defaultSize)));
    if (bold)
        f += "\\b";
    if (c.align & Qt::AlignRight)
        f = "\\qr" + f;
    else if (c.align & Qt::AlignHCenter)
        f = "\\qc" + f;
    return f + ' ';
}

// The room a word processor leaves inside each side of a cell (\trgaph), in twips.
constexpr int kCellGap = 60;

// The words of the cells as a word processor sets them: the report's font at
// the cell's size and weight, in twips.
class RtfMeasure {
public:
    RtfMeasure(const QString& family, double defaultSize)
        : m_family(family), m_defaultSize(defaultSize), m_device(1, 1, QImage::Format_RGB32)
    {
        const int dpm = qRound(PagedReport::kDpi / 0.0254);
        m_device.setDotsPerMeterX(dpm);
        m_device.setDotsPerMeterY(dpm);
    }

    double pointSize(const Cell& c) const { return c.pointSize > 0 ? c.pointSize : m_defaultSize; }

    // A cell's widest line and the widest run of it that a line may not break:
    // between ordinary spaces only (a no-break space holds a time's "AM" to its
    // figures, a date's parts together); a picture as wide as it is shown.
    std::pair<qreal, qreal> widths(const Cell& c, bool bold)
    {
        const QFontMetricsF& fm = metrics(pointSize(c), bold);
        qreal whole = 0, word = 0;
        for (const QStringView line : QStringView(c.text).tokenize(QLatin1Char('\n'))) {
            whole = std::max(whole, fm.horizontalAdvance(line.toString()));
            for (const QStringView w : line.tokenize(QLatin1Char(' '), Qt::SkipEmptyParts))
                word = std::max(word, fm.horizontalAdvance(w.toString()));
        }
        for (const Picture& p : c.pictures) {
            whole = std::max(whole, p.size.width() * 15 / kTwip);
            word = std::max(word, p.size.width() * 15 / kTwip);
        }
        return {whole * kTwip, word * kTwip};
    }

private:
    static constexpr qreal kTwip = 1440.0 / PagedReport::kDpi;   // twips in a unit of the layout

    const QFontMetricsF& metrics(double size, bool bold)
    {
        auto& m = m_metrics[{qRound(size * 2), bold}];
        if (!m) {
            QFont f(m_family);
            f.setStyleHint(QFont::SansSerif);
            f.setPointSizeF(size);
            f.setBold(bold);
            m = std::make_unique<QFontMetricsF>(f, &m_device);
        }
        return *m;
    }

    QString m_family;
    double m_defaultSize;
    QImage m_device;
    std::map<std::pair<int, bool>, std::unique_ptr<QFontMetricsF>> m_metrics;
};

// A table's columns in the rich text. A word processor keeps the text of a cell
// kCellGap inside each of its edges and cuts a word wider than what is left ("07:00 A"
// over "M"): each column is given at least its widest word and both gaps, and, as the
// pages do, its widest value where the line has room; the table keeps its width
// unless its words need more.
class RtfColumns {
public:
    RtfColumns(const Item& table, RtfMeasure& measure) : m_table(table), m_measure(measure), m_need(size_t(table.columnLefts.size())) {}

    void add(const Row& r)
    {
        for (const Cell& c : r.cells) {
            if (c.text.trimmed().isEmpty() && c.pictures.isEmpty())
                continue;
            auto [whole, word] = m_measure.widths(c, c.bold || r.header);
            // What the word processor's own measure may add to ours.
            whole = whole * kMargin + kSlack;
            word = word * kMargin + kSlack;
            if (c.span == 1 && size_t(c.column) < m_need.size()) {
                ColumnNeed& n = m_need[size_t(c.column)];
                n.whole = std::max(n.whole, whole);
                n.word = std::max(n.word, word);
            } else {
                m_spans.push_back({c.column, c.span, word});
            }
        }
    }

    // Each column's right edge from the table's left, in twips.
    std::vector<int> edges() const
    {
        const int n = int(m_need.size());
        std::vector<ColumnNeed> need = m_need;
        const auto laid = [&](int col) { return col >= n ? m_table.width : m_table.columnLefts[col]; };
        for (int c = 0; c < n; ++c)
            need[size_t(c)].width = std::max(0, twips(laid(c + 1)) - twips(laid(c)) - 2 * kCellGap);
        std::vector<qreal> width = fittedWidths(need);
        if (width.empty())   // the words need more than the table's width: it grows
            for (int c = 0; c < n; ++c)
                width.push_back(std::max(need[size_t(c)].width, need[size_t(c)].word));
        for (const Span& s : m_spans) {
            const int last = std::min(s.column + s.span, n) - 1;
            if (last < s.column)
                continue;
            qreal room = 2 * kCellGap * (last - s.column);
            for (int c = s.column; c <= last; ++c)
                room += width[size_t(c)];
            if (s.word > room)
                width[size_t(last)] += s.word - room;
        }
        std::vector<int> out;
        int edge = 0;
        for (const qreal w : width) {
            edge += int(std::ceil(w)) + 2 * kCellGap;
            out.push_back(edge);
        }
        return out;
    }

private:
    static constexpr qreal kMargin = 1.02;
    static constexpr qreal kSlack = 15;
    static int twips(qreal units) { return qRound(units * 1440.0 / PagedReport::kDpi); }
    struct Span {
        int column = 0;
        int span = 1;
        qreal word = 0;
    };
    const Item& m_table;
    RtfMeasure& m_measure;
    std::vector<ColumnNeed> m_need;
    std::vector<Span> m_spans;
};

// A row of a table: `left` its place and `edges` its columns' right edges from
// there (RtfColumns), in twips.
void writeRtfRow(QByteArray& rtf, const QByteArray& left, const std::vector<int>& edges, bool bordered, const Row& r,
                 double defaultSize)
{
    const int cols = int(edges.size());
    rtf += "\\trowd\\trgaph" + QByteArray::number(kCellGap) + "\\trleft" + left + "\\trkeep";   // a row never splits across pages
    if (r.header)
        rtf += "\\trhdr";
    const int base = left.toInt();
    for (const Cell& c : r.cells) {
        if (bordered)
            rtf += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10";
        rtf += "\\cellx" + QByteArray::number(base + edges[size_t(std::clamp(c.column + c.span, 1, cols) - 1)]);
    }
    rtf += '\n';
    for (const Cell& c : r.cells)
        rtf += "\\pard\\intbl" + rtfParagraphFormat(c, defaultSize, c.bold || r.header) + rtfPictures(c.pictures)
             + rtfEscape(c.text) + "\\cell\n";
    rtf += "\\row\n";
}

// The paragraph after a table.
void writeRtfTableEnd(QByteArray& rtf, double defaultSize)
{
    rtf += "\\pard\\plain\\f0\\fs" + QByteArray::number(qRound(2 * defaultSize)) + "\\par\n";
}

// Where the paper starts a page before a table: a paragraph of a point that
// starts the page (it parts the table from the one before it, and a word
// processor moves it whole, so it never leaves a page blank).
void writeRtfPageStart(QByteArray& rtf)
{
    rtf += "\\pard\\pagebb\\plain\\f0\\fs2\\sl-20\\slmult0\\par\n";
}

void writeRtfItems(QByteArray& rtf, const QList<Item>& items, double defaultSize, RtfMeasure& measure)
{
    for (qsizetype i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        if (!item.isTable) {
            const Cell& p = item.paragraph;
            const bool bold = p.bold || item.headingLevel > 0;
            rtf += QByteArray("\\pard") + (item.newPage ? "\\pagebb" : "") + rtfParagraphFormat(p, defaultSize, bold)
                 + rtfPictures(p.pictures) + rtfEscape(p.text) + "\\par\n";
            continue;
        }
        if (item.newPage)
            writeRtfPageStart(rtf);
        RtfColumns columns(item, measure);
        for (const Row& r : item.rows)
            columns.add(r);
        const std::vector<int> edges = columns.edges();
        const QByteArray left = rtfTwips(item.left);
        for (const Row& r : item.rows)
            writeRtfRow(rtf, left, edges, item.bordered, r, defaultSize);
        // A table the paper goes on with on its next page (its headings again):
        // the paragraph that starts that page is all that stands between them.
        qsizetype next = i + 1;
        while (next < items.size() && isBlankLine(items[next]))
            ++next;
        if (next < items.size() && items[next].isTable && items[next].newPage)
            i = next - 1;
        else
            writeRtfTableEnd(rtf, defaultSize);
    }
}

// A long list laid out without a document, row by row, a table for each of its
// pages as the pages hold it: its heading rows first (and the headings of the
// groups it goes on with, "(continued)"), the next page's table on a new page. A
// word processor lays one table out in a time that grows far faster than its
// rows (4,000 rows in one table took LibreOffice minutes, in tables of a page
// seconds); and each page of the rich text stands alone as the paper's do. The
// rows share one set of columns. What is written goes out to the file as it
// grows: a list of thousands of rows never stands whole in memory.
void writeRtfList(QByteArray& rtf, QIODevice& out, const PlainTable& list, double defaultSize, RtfMeasure& measure)
{
    constexpr qsizetype kChunk = 1 << 18;
    Item table;
    table.isTable = true;
    const auto lefts = list.columnLefts();
    table.columnLefts = QList<qreal>(lefts.begin(), lefts.end());
    table.left = list.left();
    table.width = list.width();
    const int headingRows = list.headingRows();
    Row row;
    const auto read = [&](int r, bool continued = false) {
        row.cells.clear();
        row.header = r < headingRows;
        for (const PlainTable::TextCell& c : list.rowCells(r, continued)) {
            Cell cell;
            cell.text = c.text;
            cell.column = c.column;
            cell.span = c.span;
            if (!c.text.trimmed().isEmpty()) {   // an empty cell has the document's format
                cell.bold = c.bold;
                cell.align = c.align;
                cell.pointSize = c.small ? 7 : 0;
            }
            row.cells << cell;
        }
    };
    // The columns from every row first: the rows are one list with one set of columns.
    RtfColumns columns(table, measure);
    for (int r = 0; r < list.rowCount(); ++r) {
        read(r);
        columns.add(row);
    }
    const std::vector<int> edges = columns.edges();
    const QByteArray left = rtfTwips(table.left);
    const auto write = [&] {
        writeRtfRow(rtf, left, edges, false, row, defaultSize);
        if (rtf.size() >= kChunk) {
            out.write(rtf);
            rtf.resize(0);
        }
    };
    int page = headingRows < list.rowCount() ? list.rowPage(headingRows) : 0;
    for (int r = 0; r < list.rowCount(); ++r) {
        if (r >= headingRows && list.rowPage(r) != page) {
            page = list.rowPage(r);
            writeRtfPageStart(rtf);
            for (int h = 0; h < headingRows; ++h) {
                read(h);
                write();
            }
            for (const int g : list.continuedRows(page)) {
                read(g, true);
                write();
            }
        }
        read(r);
        write();
    }
    writeRtfTableEnd(rtf, defaultSize);
}

} // namespace

// The body as the pages hold it: a long list laid out without a document is
// written from its rows (a document of thousands of rows would take many times
// the PDF's time and memory); the rich text around it from its own documents.
void PagedReport::writeRichTextBody(QByteArray& rtf, QIODevice& out, double fontSize) const
{
    RtfMeasure measure(m_input.fontFamily, fontSize);
    const bool lists = std::any_of(m_segments.begin(), m_segments.end(), [](const Segment& s) { return bool(s.list); });
    if (!lists) {
        writeRtfItems(rtf, flatten(body()), fontSize, measure);
        return;
    }
    // A document that opens with a table has an empty line before it.
    if (m_segments.front().list)
        writeRtfItems(rtf, {Item()}, fontSize, measure);
    for (size_t k = 0; k < m_segments.size(); ++k) {
        const Segment& s = m_segments[k];
        if (s.list) {
            writeRtfList(rtf, out, *s.list, fontSize, measure);
            continue;
        }
        QList<Item> items = flatten(*s.doc);
        // The empty lines after a list are left out, as in the whole body.
        if (k > 0 && m_segments[k - 1].list)
            items.erase(items.begin(), std::find_if(items.begin(), items.end(), [](const Item& i) { return !isEmptyLine(i); }));
        // The blank cut off before a list ends no line of the whole body.
        if (k + 1 < m_segments.size() && m_segments[k + 1].list && !items.isEmpty() && !items.last().isTable) {
            QString& text = items.last().paragraph.text;
            while (text.endsWith(QLatin1Char(' ')))
                text.chop(1);
        }
        writeRtfItems(rtf, items, fontSize, measure);
    }
}

void PagedReport::writeRichText(const QString& fileName) const
{
    ExportFile f(fileName);
    const double fontSize = m_input.fontSize;
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n";
    rtf += "{\\fonttbl{\\f0\\fswiss " + rtfEscape(m_input.fontFamily) + ";}}\n";
    rtf += "{\\colortbl;\\red0\\green0\\blue0;}\n";
    if (!m_input.title.isEmpty())
        rtf += "{\\info{\\title " + rtfEscape(m_input.title) + "}}\n";
    rtf += "\\paperw" + rtfTwips(m_page.width()) + "\\paperh" + rtfTwips(m_page.height());
    rtf += "\\margl" + rtfTwips(m_bodyRect.left()) + "\\margr" + rtfTwips(m_page.width() - m_bodyRect.right());
    rtf += "\\margt" + rtfTwips(m_bodyRect.top()) + "\\margb" + rtfTwips(m_page.height() - m_bodyRect.bottom());
    rtf += "\\headery" + rtfTwips(m_headerTop)
         + "\\footery" + rtfTwips(m_input.marginsMm.bottom() / 25.4 * kDpi);
    if (m_input.landscape)
        rtf += "\\landscape";
    rtf += "\n";
    RtfMeasure measure(m_input.fontFamily, fontSize);
    if (!m_input.headerHtml.trimmed().isEmpty()) {
        rtf += "{\\header ";
        writeRtfItems(rtf, flatten(*band(m_input.headerHtml)), fontSize, measure);
        rtf += "}\n";
    }
    if (!m_input.footerHtml.trimmed().isEmpty()) {
        rtf += "{\\footer ";
        writeRtfItems(rtf, flatten(*band(m_input.footerHtml)), fontSize, measure);
        rtf += "}\n";
    }
    writeRichTextBody(rtf, f, fontSize);
    rtf += "}\n";
    // (A write that failed on the way makes the commit fail, and the older file is left as it was.)
    f.write(rtf);
    f.commit();
}

} // namespace reporting
