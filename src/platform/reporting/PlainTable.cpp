/*
 * Reads a long HTML table straight into rows and cells, spreads it over pages and paints it, with
 * rich text laying out no more than its heading. parse() takes a narrow set of markup and gives
 * null for the rest. measure() then takes the columns from the laid-out heading, fits them to the
 * values and wraps the lines, layout() gives the rows a position and a page, and the painting and
 * box methods read those results. The calls must come in that order. Rows, cells and lines lie in
 * flat vectors that refer to one another by index, so their order must not change after parsing.
 */
#include "PlainTable.h"

#include "ColumnWidths.h"
#include "PagedReport.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <cmath>

namespace reporting {

namespace {

// Pixels of the layout (as Qt's rich text counts them) in layout units.
constexpr qreal kPixel = qreal(PagedReport::kDpi) / 96;
// The padding the base style sheet gives the sides of every cell, in pixels,
// and the right side of a right-aligned one (classes "num" and "right").
constexpr qreal kSidePadding = 3;
// At 1200 dots per inch a pixel is 12.5 layout units, so the 5 pixels by which this exceeds
// kSidePadding are 62.5 units. room() and paintRow() both take them off the right of a number
// under a heading that is not right-aligned, and the two have to agree.
constexpr qreal kNumberPadding = 8;

// The no-break space is not in the list, so a decoded "&nbsp;" survives collapsed() as a visible
// character would.
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\n') || c == QLatin1Char('\t') || c == QLatin1Char('\r')
        || c == QLatin1Char('\f');
}

// A small reader of the HTML the layout expander writes for a list: tags with
// quoted attributes, text with entities. It refuses (returns false) rather
// than guesses.
class Reader {
public:
    Reader(const QString& html, qsizetype pos) : m_s(html), m_pos(pos) {}

    qsizetype pos() const { return m_pos; }
    bool atEnd() const { return m_pos >= m_s.size(); }
    // Gives a null character at the end of the text, which matches no bracket, so tag() fails
    // there without a bounds check of its own.
    QChar peek() const { return atEnd() ? QChar() : m_s[m_pos]; }

    void skipBlanks()
    {
        while (!atEnd() && isBlank(m_s[m_pos]))
            ++m_pos;
    }

    struct Tag {
        QString name;      // lower case; "/td" for a closing tag
        QList<std::pair<QString, QString>> attributes;
    };

    // The tag at the current position.
    bool tag(Tag& t)
    {
        // The scan runs on a local position and m_pos moves on when the closing bracket is found,
        // so a refused tag leaves the reader where it was. The contents of t may have been
        // overwritten by then.
        if (peek() != QLatin1Char('<'))
            return false;
        qsizetype p = m_pos + 1;
        const qsizetype nameStart = p;
        if (p < m_s.size() && m_s[p] == QLatin1Char('/'))
            ++p;
        while (p < m_s.size() && (m_s[p].isLetterOrNumber()))
            ++p;
        t.name = m_s.mid(nameStart, p - nameStart).toLower();
        t.attributes.clear();
        if (t.name.isEmpty() || t.name == QLatin1String("/"))
            return false;
        for (;;) {
            while (p < m_s.size() && isBlank(m_s[p]))
                ++p;
            if (p >= m_s.size())
                return false;
            if (m_s[p] == QLatin1Char('>')) {
                m_pos = p + 1;
                return true;
            }
            // A self-closed tag is reported like an open one: <br/> and <br> both give "br" with
            // no attributes.
            if (m_s[p] == QLatin1Char('/') && p + 1 < m_s.size() && m_s[p + 1] == QLatin1Char('>')) {
                m_pos = p + 2;
                return true;
            }
            const qsizetype a = p;
            while (p < m_s.size() && (m_s[p].isLetterOrNumber() || m_s[p] == QLatin1Char('-')))
                ++p;
            // Nothing was consumed, as at a stray quote. Refusing here also keeps the loop from
            // turning on the same character for ever.
            if (p == a)
                return false;
            const QString name = m_s.mid(a, p - a).toLower();
            QString value;
            while (p < m_s.size() && isBlank(m_s[p]))
                ++p;
            if (p < m_s.size() && m_s[p] == QLatin1Char('=')) {
                ++p;
                while (p < m_s.size() && isBlank(m_s[p]))
                    ++p;
                if (p >= m_s.size())
                    return false;
                const QChar quote = m_s[p];
                if (quote == QLatin1Char('"') || quote == QLatin1Char('\'')) {
                    const qsizetype close = m_s.indexOf(quote, p + 1);
                    if (close < 0)
                        return false;
                    // The value is taken as written; entities inside it are not decoded.
                    value = m_s.mid(p + 1, close - p - 1);
                    p = close + 1;
                } else {
                    const qsizetype v = p;
                    while (p < m_s.size() && !isBlank(m_s[p]) && m_s[p] != QLatin1Char('>'))
                        ++p;
                    value = m_s.mid(v, p - v);
                }
            }
            t.attributes.append({name, value});
        }
    }

    // An entity at the current position ("&amp;" ...), decoded.
    bool entity(QString& out)
    {
        // The semicolon must stand within ten characters of the ampersand. A bare ampersand in
        // running text is thus refused and does not swallow the text up to some distant semicolon.
        const qsizetype semi = m_s.indexOf(QLatin1Char(';'), m_pos);
        if (semi < 0 || semi - m_pos > 10)
            return false;
        const QStringView name = QStringView(m_s).mid(m_pos + 1, semi - m_pos - 1);
        if (name == QLatin1String("amp"))
            out += QLatin1Char('&');
        else if (name == QLatin1String("lt"))
            out += QLatin1Char('<');
        else if (name == QLatin1String("gt"))
            out += QLatin1Char('>');
        else if (name == QLatin1String("quot"))
            out += QLatin1Char('"');
        else if (name == QLatin1String("apos"))
            out += QLatin1Char('\'');
        else if (name == QLatin1String("nbsp"))
            out += QChar(0x00A0);
        else if (name.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            // For "&#233;" the name is "#233" and the digits after the first character are read as
            // decimal; for "&#xE9;" those after the second are read as hexadecimal, and both give
            // 233.
            const uint code = name.size() > 1 && (name[1] == QLatin1Char('x') || name[1] == QLatin1Char('X'))
                ? name.mid(2).toUInt(&ok, 16)
                : name.mid(1).toUInt(&ok, 10);
            // The result is appended as one UTF-16 unit, so a code above 0xFFFF, which would take
            // two, is refused, as are zero and half of a surrogate pair.
            if (!ok || code == 0 || code > 0xFFFF || QChar(char16_t(code)).isSurrogate())
                return false;
            out += QChar(char16_t(code));
        } else {
            return false;
        }
        m_pos = semi + 1;
        return true;
    }

    void advance() { ++m_pos; }

private:
    // A reference and not a copy: the string given to the constructor has to outlive the reader.
    const QString& m_s;
    qsizetype m_pos;
};

// Runs of blanks as one space, none at the ends of a line: as the rich text shows them.
QString collapsed(const QString& raw)
{
    QString out;
    out.reserve(raw.size());
    // A blank is just noted here and written once a visible character follows it on the same line.
    // "a  b", a break and " c" thus come out as "a b", the break and "c".
    bool blank = false;
    for (const QChar c : raw) {
        if (c == QLatin1Char('\n')) {   // from <br/>
            while (out.endsWith(QLatin1Char(' ')))
                out.chop(1);
            out += c;
            blank = false;
        } else if (isBlank(c)) {
            blank = true;
        } else {
            if (blank && !out.isEmpty() && !out.endsWith(QLatin1Char('\n')))
                out += QLatin1Char(' ');
            blank = false;
            out += c;
        }
    }
    return out;
}

} // namespace

// Cells hold an index and not a style of their own. Styles are appended and not removed, so an
// index handed out stays valid, and the flags allow few enough combinations for a linear search.
int PlainTable::styleIndex(const Style& s)
{
    const auto it = std::find(m_styles.begin(), m_styles.end(), s);
    if (it != m_styles.end())
        return int(it - m_styles.begin());
    m_styles.push_back(s);
    return int(m_styles.size()) - 1;
}

// Nested loops read tables, rows, cells and the text of a cell, and each gives up with null at the
// first thing it does not know. `begin` is the place of the opening table tag. `end` means
// something only when a table is returned: it is then the position just after the closing tag that
// ends the list.
std::unique_ptr<PlainTable> PlainTable::parse(const QString& html, qsizetype begin, qsizetype loopEnd, qsizetype* end)
{
    auto t = std::unique_ptr<PlainTable>(new PlainTable);
    Reader in(html, begin);
    Reader::Tag tag;
    bool breakNext = false;

    // The table's opening tag (and those of its pieces): a plain list only.
    const auto tableTag = [&](bool first) {
        if (!in.tag(tag) || tag.name != QLatin1String("table"))
            return false;
        for (const auto& [name, value] : std::as_const(tag.attributes)) {
            if (name == QLatin1String("class")) {
                if (!value.trimmed().isEmpty() && value.trimmed().compare(QLatin1String("list"), Qt::CaseInsensitive) != 0)
                    return false;
            } else if (name == QLatin1String("width")) {
                // Accepted without effect, since measure() takes the column widths from the
                // laid-out heading.
                continue;
            } else if (name == QLatin1String("cellspacing") || name == QLatin1String("cellpadding")) {
                bool ok = false;
                const double v = value.trimmed().toDouble(&ok);
                if (!ok || v < 0)
                    return false;
                // The first piece decides for the whole list. The values of later pieces are still
                // checked, so that a malformed one is refused, and then dropped.
                if (first)
                    (name == QLatin1String("cellspacing") ? t->m_spacing : t->m_padding) = v;
            } else if (name == QLatin1String("border")) {
                if (value.trimmed().toDouble() != 0)
                    return false;
            } else if (name == QLatin1String("style") && !first
                       && value.simplified() == QLatin1String("page-break-before: always")) {
                // Kept until the next row is read, which takes it over as breakBefore and clears
                // it. layout() then starts that row on a new page unless it already stands at the
                // top of one.
                breakNext = true;
            } else {
                return false;
            }
        }
        return true;
    };
    if (!tableTag(true))
        return nullptr;

    for (;;) {
        in.skipBlanks();
        if (in.atEnd() || !in.tag(tag))
            return nullptr;
        if (tag.name == QLatin1String("/table")) {
            // A closing tag up to loopEnd ends just a piece, and another table must follow at
            // once; its rows join the same list. With loopEnd at 900, a tag ending at 500 goes on
            // and one ending at 960 finishes, so rows between the loop's end and the closing tag
            // still belong to the list.
            if (in.pos() > loopEnd) {
                *end = in.pos();
                break;
            }
            in.skipBlanks();   // the list goes on in a piece of its own
            if (!tableTag(false))
                return nullptr;
            continue;
        }
        if (tag.name != QLatin1String("tr") || !tag.attributes.isEmpty())
            return nullptr;
        Row row;
        // A row owns a run of m_cells, given by its first index and a count, so its cells must be
        // pushed without those of another row in between.
        row.firstCell = int(t->m_cells.size());
        row.breakBefore = breakNext;
        breakNext = false;
        int column = 0;
        for (;;) {
            in.skipBlanks();
            if (in.atEnd() || !in.tag(tag))
                return nullptr;
            if (tag.name == QLatin1String("/tr"))
                break;
            if (tag.name != QLatin1String("td") && tag.name != QLatin1String("th"))
                return nullptr;
            const QString close = QLatin1Char('/') + tag.name;
            Style style;
            style.heading = tag.name == QLatin1String("th");
            style.bold = style.heading;
            style.align = style.heading ? Qt::AlignHCenter : Qt::AlignLeft;
            Cell cell;
            cell.column = column;
            bool num = false, center = false, right = false;
            for (const auto& [name, value] : std::as_const(tag.attributes)) {
                if (name == QLatin1String("class")) {
                    for (const QString& c : value.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                        if (c == QLatin1String("num"))
                            num = true;
                        else if (c == QLatin1String("center"))
                            center = true;
                        else if (c == QLatin1String("right"))
                            right = true;
                        else if (c == QLatin1String("small"))
                            style.small = true;
                        else if (c == QLatin1String("group"))
                            style.group = style.bold = true;
                        else if (c == QLatin1String("total"))
                            style.total = style.bold = true;
                        else
                            return nullptr;
                    }
                } else if (name == QLatin1String("align")) {
                    // The attribute takes effect at once, while classes are noted and applied
                    // after the loop, so a class wins in whichever order the two are written.
                    // align="left" with class "num" ends right-aligned, and class "num center"
                    // ends centred.
                    const QString a = value.trimmed().toLower();
                    if (a == QLatin1String("left"))
                        style.align = Qt::AlignLeft;
                    else if (a == QLatin1String("right"))
                        style.align = Qt::AlignRight;
                    else if (a == QLatin1String("center"))
                        style.align = Qt::AlignHCenter;
                    else
                        return nullptr;
                } else if (name == QLatin1String("colspan")) {
                    bool ok = false;
                    cell.span = value.trimmed().toInt(&ok);
                    if (!ok || cell.span < 1 || cell.span > 64)
                        return nullptr;
                } else if (!(name == QLatin1String("width") && style.heading)) {
                    // Among what is refused here is rowspan. That is why a cell's column is simply
                    // the sum of the spans before it in its own row.
                    return nullptr;
                }
            }
            // In the order of the style sheet: the later rule wins.
            if (num)
                style.align = Qt::AlignRight;
            if (center)
                style.align = Qt::AlignHCenter;
            if (right)
                style.align = Qt::AlignRight;
            QString raw;
            // Bold or italic may hold the whole of a cell's text, not a part of it.
            int bold = 0, italic = 0;
            // One style serves the whole cell, so these record whether the last branch below met
            // visible characters inside and outside bold, and inside and outside italics.
            // "<b>Sum</b> 5" sets both boldText and plainText and makes parse() give up, while a
            // blank outside the tags does no harm.
            bool plainText = false, boldText = false, upright = false, italicText = false;
            for (;;) {
                if (in.atEnd())
                    return nullptr;
                const QChar c = in.peek();
                if (c == QLatin1Char('&')) {
                    if (!in.entity(raw))
                        return nullptr;
                } else if (c == QLatin1Char('<')) {
                    if (!in.tag(tag))
                        return nullptr;
                    // The closing tag has to match the opening one: a <td> met by "/th" falls
                    // through to the refusal below.
                    if (tag.name == close)
                        break;
                    if (tag.name == QLatin1String("br") && tag.attributes.isEmpty()) {
                        raw += QLatin1Char('\n');
                    } else if (tag.name == QLatin1String("a") && tag.attributes.size() == 1
                               && tag.attributes[0].first == QLatin1String("name")) {
                        const QString& name = tag.attributes[0].second;
                        // "hemo-b-12" gives mark 12, the row's place in the list of marks passed
                        // to layout(). Such a name is used up here and does not show among the
                        // anchors(); with several in one row the last counts.
                        if (name.startsWith(QLatin1String("hemo-b-")))
                            row.mark = QStringView(name).mid(7).toInt();
                        else
                            row.anchors.push_back(name);
                    } else if (tag.name == QLatin1String("b") || tag.name == QLatin1String("strong")) {
                        ++bold;
                    } else if (tag.name == QLatin1String("/b") || tag.name == QLatin1String("/strong")) {
                        --bold;
                    } else if (tag.name == QLatin1String("i") || tag.name == QLatin1String("em")) {
                        ++italic;
                    } else if (tag.name == QLatin1String("/i") || tag.name == QLatin1String("/em")) {
                        --italic;
                    } else if (tag.name != QLatin1String("/a")) {
                        return nullptr;
                    }
                    // Counts below zero mean a closing tag without its opening one. Attributes are
                    // let through on an anchor alone, since a style on <b>, for instance, could
                    // change the look in ways that Style does not hold.
                    if (bold < 0 || italic < 0 || (tag.name != QLatin1String("a") && !tag.attributes.isEmpty()))
                        return nullptr;
                } else {
                    if (!isBlank(c)) {
                        (bold ? boldText : plainText) = true;
                        (italic ? italicText : upright) = true;
                    }
                    raw += c;
                    in.advance();
                }
            }
            if (bold || italic || (boldText && plainText) || (italicText && upright))
                return nullptr;
            style.bold = style.bold || boldText;
            style.italic = italicText;
            cell.text = collapsed(raw);
            cell.style = t->styleIndex(style);
            column += cell.span;
            t->m_cells.push_back(std::move(cell));
        }
        row.cellCount = int(t->m_cells.size()) - row.firstCell;
        if (row.cellCount == 0)
            return nullptr;
        // The widest row counts. measure() refuses a heading with fewer columns than this, and so
        // a cell's first and last column can be looked up in m_columns.
        t->m_columnCount = std::max(t->m_columnCount, column);
        t->m_rows.push_back(std::move(row));
    }
    if (t->m_rows.empty())
        return nullptr;
    return t;
}

// To be called once, after parse(): it appends the columns, scales padding and spacing in place
// and counts up the heading rows, so a second call would add to the first. After false the table
// is half measured and must not be laid out or drawn.
bool PlainTable::measure(const QTextDocument& heading, const QFont& font, QPaintDevice* device)
{
    // The columns as the rich text laid the heading out.
    QTextTable* table = nullptr;
    for (QTextFrame* f : heading.rootFrame()->childFrames())
        if ((table = qobject_cast<QTextTable*>(f)))
            break;
    if (!table || table->columns() < m_columnCount || table->rows() < 1)
        return false;
    auto* layout = heading.documentLayout();
    for (int c = 0; c < table->columns(); ++c) {
        const QTextTableCell cell = table->cellAt(0, c);
        // A column's place is read from the block of its own cell in the first row, so a spanning
        // cell there would leave columns without a place.
        if (cell.columnSpan() != 1)
            return false;
        const QTextBlock b = cell.firstCursorPosition().block();
        const QRectF r = layout->blockBoundingRect(b);
        // Left and width are those of the text, without the padding around it; paintRow() adds the
        // sides when it shades a cell. The flag tells whether the heading keeps the wider padding
        // of a number, in which case the values below it need no correction.
        m_columns.push_back({r.left(), r.width(), bool(b.blockFormat().alignment() & Qt::AlignRight)});
    }
    const QRectF frame = layout->frameBoundingRect(table);
    m_frameLeft = frame.left();
    // A distance, whereas m_frameLeft is a position: it runs from the end of the last column's
    // text to the edge of the frame. It therefore still holds after fitColumns() has moved that
    // column, and width() adds it back.
    m_frameRight = frame.right() - (m_columns.back().left + m_columns.back().width);
    m_padding *= kPixel;
    // The sides have the larger of the two paddings: a cellpadding of 2 pixels is 25 units, less
    // than the 37.5 of kSidePadding, so the sides get 37.5 while top and bottom keep 25.
    m_side = std::max(m_padding, kSidePadding * kPixel);
    m_spacing *= kPixel;
    m_rule = kPixel;

    // The index is a set of bits: 1 for bold, 2 for italic, 4 for the small size of 7 points, so
    // font 5 is small and bold. fontIndex() has to number the styles the same way.
    for (int i = 0; i < kFonts; ++i) {
        QFont f = font;
        if (i & 4)
            f.setPointSizeF(7);
        f.setItalic(i & 2);
        f.setBold(i & 1);
        m_fonts[i] = f;
        const QFontMetricsF fm(f, device);
        m_ascent[i] = fm.ascent();
        m_lineHeight[i] = std::ceil(fm.ascent() + fm.descent());
    }
    std::vector<std::unique_ptr<QFontMetricsF>> metrics;
    for (const QFont& f : m_fonts)
        metrics.push_back(std::make_unique<QFontMetricsF>(f, device));

    // The columns from their values: a value wraps only when the line cannot
    // hold every value whole, and never inside a word.
    const std::vector<float> widths = lineWidths(metrics);
    // The order matters: fitColumns() changes the columns into which measureRows() then breaks the
    // lines. Both walk the same list of line widths from its start.
    if (!fitColumns(widths, metrics) || !measureRows(widths, device))
        return false;
    // Counts the rows at the start of the list that consist of heading cells alone. Counting stops
    // at the first other row, so a heading row further down stays an ordinary row and is not drawn
    // by paintHeading().
    for (const Row& row : m_rows) {
        bool heading = row.cellCount > 0;
        for (int i = row.firstCell; i < row.firstCell + row.cellCount; ++i)
            heading = heading && m_styles[size_t(m_cells[size_t(i)].style)].heading;
        if (!heading)
            break;
        ++m_headingRows;
    }
    return true;
}

namespace {

// The widest run of a text that a line may not break (between blanks).
qreal widestWord(QStringView text, const QFontMetricsF& fm)
{
    // Spaces separate words and a no-break space does not, so a number and its unit joined by one
    // count as a single word.
    qreal widest = 0;
    for (const auto word : text.tokenize(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = std::max(widest, fm.horizontalAdvance(word.toString()));
    return widest;
}

} // namespace

// The width of every line of every cell (its parts between line breaks), in
// the order of the cells.
std::vector<float> PlainTable::lineWidths(const std::vector<std::unique_ptr<QFontMetricsF>>& metrics) const
{
    std::vector<float> out;
    out.reserve(m_cells.size());
    for (const Cell& cell : m_cells) {
        const QFontMetricsF& fm = *metrics[size_t(fontIndex(m_styles[size_t(cell.style)]))];
        qsizetype from = 0;
        // "a", a break and "b" give two entries, and an empty text still gives one, of width 0,
        // because the loop runs once for it. fitColumns() and measureRows() step through the
        // result by the same count, so a change to what makes a line must be made in all three.
        while (from <= cell.text.size()) {
            qsizetype to = cell.text.indexOf(QLatin1Char('\n'), from);
            if (to < 0)
                to = cell.text.size();
            // A cell of a single line is measured as it stands, which spares a copy of its text.
            out.push_back(to == from ? 0.f
                          : to - from == cell.text.size() ? float(fm.horizontalAdvance(cell.text))
                                                          : float(fm.horizontalAdvance(cell.text.mid(from, to - from))));
            from = to + 1;
        }
    }
    return out;
}

// The room a cell's text has in its column: a number under a heading that is
// not right-aligned keeps the room of one on its right.
qreal PlainTable::room(const Cell& cell) const
{
    // Looks at the cell's first column alone, so it suits cells without a span, for which
    // fitColumns() uses it. In a column 500 units wide, a number under a left-aligned heading has
    // 500 - 62.5 = 437.5 units.
    const Column& c = m_columns[size_t(cell.column)];
    const bool right = m_styles[size_t(cell.style)].align & Qt::AlignRight;
    return c.width - (right && !c.rightAligned ? (kNumberPadding - kSidePadding) * kPixel : 0);
}

// The declared widths of the columns, the widths their widest values and words
// need, and the widths given them (see fittedWidths).
bool PlainTable::fitColumns(const std::vector<float>& widths, const std::vector<std::unique_ptr<QFontMetricsF>>& metrics)
{
    const size_t n = m_columns.size();
    std::vector<ColumnNeed> need(n);
    for (size_t c = 0; c < n; ++c)
        need[c] = {m_columns[c].width, 0, 0};
    size_t line = 0;
    std::vector<std::pair<size_t, size_t>> over;   // cells wider than their column, and their first line
    for (size_t i = 0; i < m_cells.size(); ++i) {
        const Cell& cell = m_cells[i];
        const size_t first = line;
        float widest = 0;
        for (qsizetype at = cell.text.indexOf(QLatin1Char('\n')); ; at = cell.text.indexOf(QLatin1Char('\n'), at + 1)) {
            widest = std::max(widest, widths[line++]);
            if (at < 0)
                break;
        }
        // A spanning cell claims no width from a single column. The skip has to come after the
        // loop above, which uses up the cell's entries in `widths`; skipping earlier would give
        // later cells the widths of others.
        if (cell.span != 1 || size_t(cell.column) >= n)
            continue;
        // What the column loses to the number's padding is added to its need, with one unit of
        // slack. A number 300 units wide under a left-aligned heading needs 300 + 62.5 + 1 =
        // 363.5, so in a column declared 350 wide it is noted in `over`.
        const qreal extra = m_columns[size_t(cell.column)].width - room(cell);
        ColumnNeed& c = need[size_t(cell.column)];
        c.whole = std::max(c.whole, widest + extra + 1);
        if (widest + extra + 1 > c.width)
            over.push_back({i, first});
    }
    // A word bounds a column only where its values do not fit as declared.
    for (const auto& [i, first] : over) {
        const Cell& cell = m_cells[i];
        const qreal extra = m_columns[size_t(cell.column)].width - room(cell);
        ColumnNeed& c = need[size_t(cell.column)];
        c.word = std::max(c.word, widestWord(cell.text, *metrics[size_t(fontIndex(m_styles[size_t(cell.style)]))]) + extra + 1);
    }
    const std::vector<qreal> width = fittedWidths(need);
    if (width.empty())
        return false;
    // The gaps between the columns stay as they were.
    qreal left = m_columns.front().left;
    for (size_t c = 0; c < n; ++c) {
        // Must be read before this column is overwritten, while the next one still has its old
        // left. Columns at 0 and 130, of widths 100 and 200, have a gap of 30; with new widths of
        // 150 each they end up at 0 and 180.
        const qreal gap = c + 1 < n ? m_columns[c + 1].left - (m_columns[c].left + m_columns[c].width) : 0;
        m_columns[c].left = left;
        m_columns[c].width = width[c];
        left += width[c] + gap;
    }
    return true;
}

// The lines of every cell in its column, and the rows' heights; false when a
// word is wider than its column.
bool PlainTable::measureRows(const std::vector<float>& widths, QPaintDevice* device)
{
    size_t next = 0;
    for (Row& row : m_rows) {
        qreal height = 0;
        for (int i = row.firstCell; i < row.firstCell + row.cellCount; ++i) {
            Cell& cell = m_cells[size_t(i)];
            const Style& s = m_styles[size_t(cell.style)];
            const int fi = fontIndex(s);
            const int last = std::min(cell.column + cell.span, int(m_columns.size())) - 1;
            // From the left of the first column to the right of the last, so a spanning cell also
            // gains the gaps between: columns 0 to 100 and 130 to 330 give it 330 units.
            const qreal width = m_columns[size_t(last)].left + m_columns[size_t(last)].width
                              - m_columns[size_t(cell.column)].left;
            cell.firstLine = int(m_lines.size());
            qsizetype from = 0;
            while (from <= cell.text.size()) {
                qsizetype to = cell.text.indexOf(QLatin1Char('\n'), from);
                if (to < 0)
                    to = cell.text.size();
                const qreal w = widths[next++];
                // A line already known to fit is stored as it is, without the cost of a text
                // layout.
                if (w <= width) {
                    m_lines.push_back({from, to - from, float(w)});
                } else {
                    // Wrapped as the rich text wraps: between words.
                    QTextLayout wrap(cell.text.mid(from, to - from), m_fonts[fi], device);
                    QTextOption option;
                    option.setWrapMode(QTextOption::WordWrap);
                    wrap.setTextOption(option);
                    wrap.beginLayout();
                    bool fits = true;
                    for (QTextLine l = wrap.createLine(); l.isValid(); l = wrap.createLine()) {
                        l.setLineWidth(width);
                        // Word wrap does not break inside a word, so a word wider than the column
                        // shows up as a natural width above the one set. Half a unit is allowed
                        // for rounding.
                        fits = fits && l.naturalTextWidth() <= width + 0.5;
                        // The layout counts from the start of the piece it was given, so `from` is
                        // added to make the position one within the whole text of the cell.
                        m_lines.push_back({from + l.textStart(), l.textLength(), float(l.naturalTextWidth())});
                    }
                    wrap.endLayout();
                    if (!fits)
                        return false;
                }
                from = to + 1;
            }
            cell.lineCount = int(m_lines.size()) - cell.firstLine;
            // A total has a rule above and a heading one below, each taking height from the row.
            // With a padding of 25 and one line of 180 units, a plain cell needs 230 and a heading
            // 242.5; paintRow() relies on the same sums.
            const qreal rules = (s.total ? m_rule : 0) + (s.heading ? m_rule : 0);
            height = std::max(height, rules + 2 * m_padding + cell.lineCount * m_lineHeight[fi]);
        }
        row.height = height;
    }
    return true;
}

// Goes through the rows once, with y running down a strip of pages that follow one another without
// a gap. It may be called again with another top or page height, since it sets positions, pages
// and repeats afresh from the measured heights. The result is the position below the last row, its
// spacing included.
qreal PlainTable::layout(qreal top, qreal pageHeight, const std::vector<RowBreak>& marks)
{
    m_pageHeight = pageHeight;
    m_repeats.clear();
    using Kind = RowBreak::Kind;
    const size_t n = m_rows.size();
    const auto mark = [&](size_t i) -> const RowBreak* {
        // A row without a mark, or with one beyond the list, has no RowBreak and counts as an
        // ordinary row.
        const int m = m_rows[i].mark;
        return m >= 0 && size_t(m) < marks.size() ? &marks[size_t(m)] : nullptr;
    };
    const auto kind = [&](size_t i) { return mark(i) ? mark(i)->kind : Kind::Row; };
    // A row with its further table rows (one row written as several), from j on.
    const auto unit = [&](size_t& j) {
        // j is taken by reference and left on the first row after the unit, which is how kept()
        // moves on.
        qreal height = m_rows[j++].height + m_spacing;
        for (; j < n && kind(j) == Kind::Part; ++j)
            height += m_rows[j].height + m_spacing;
        return height;
    };
    // The rows that stand on one page with row i: the group headings from i on
    // with the row after them, and the totals right after that row.
    const auto kept = [&](size_t i) {
        // For two headings, a row and a total, each 20 high with a spacing of 2, this gives 4 * 22
        // - 2 = 86. The spacing after the last row is left out because it need not fit on the
        // page.
        qreal height = 0;
        size_t j = i;
        while (j < n && kind(j) == Kind::Heading)
            height += unit(j);
        if (j < n && kind(j) != Kind::Total)
            height += unit(j);
        while (j < n && kind(j) == Kind::Total)
            height += unit(j);
        return height - m_spacing;
    };
    // The small addition absorbs rounding: with pages of 1000, a row at 1999.995 belongs to page 2
    // and would otherwise be counted on page 1.
    const auto pageOf = [pageHeight](qreal y) { return int(std::floor((y + 0.01) / pageHeight)); };
    std::vector<int> open;   // the heading row of each open group, outermost first
    qreal y = top + m_spacing;
    for (size_t i = 0; i < n; ++i) {
        Row& row = m_rows[i];
        const Kind k = kind(i);
        const int page = pageOf(y);
        const qreal pageTop = page * pageHeight;
        // A row already at the top of a page is not moved, even when it is too tall or asks for a
        // break, since moving it would leave an empty page behind.
        const bool atTop = y <= pageTop + m_spacing + 0.5;
        size_t next = i;
        qreal needed = k == Kind::Part ? row.height : k == Kind::Total ? unit(next) - m_spacing : kept(i);
        // Keeping more than half a page together could leave a large part of a page blank, so
        // beyond that just the row itself has to fit. With pages of 1000 and y at 500, a group
        // needing 600 would move; its heading of 100 stays.
        if (needed > pageHeight / 2)
            needed = row.height;
        if (!atTop && (row.breakBefore || y + needed > pageTop + pageHeight)) {
            y = (page + 1) * pageHeight + m_spacing;
            // The groups the row goes on with: their headings again.
            const size_t goesOn = k == Kind::Heading ? size_t(std::max(0, mark(i)->level - 1))
                                : k == Kind::Total   ? size_t(std::max(0, mark(i)->level))
                                                     : open.size();
            // A heading of level 3 repeats the two levels above it, a total of level 2 its own
            // group and the one above, a plain row all the open groups. Nothing is repeated where
            // a new piece of the list begins or within a row written as several.
            if (!row.breakBefore && k != Kind::Part)
                for (size_t l = 0; l < std::min(goesOn, open.size()); ++l) {
                    if (open[l] < 0)
                        continue;
                    // Appended as y runs down the strip, so the repeats are in order of their
                    // pages, which the binary search in repeatsOf() needs. Moving y on makes the
                    // row below start under the repeated headings.
                    m_repeats.push_back({open[l], y, pageOf(y)});
                    y += m_rows[size_t(open[l])].height + m_spacing;
                }
        }
        row.y = y;
        // y does not go back, so the pages rise along m_rows; paint() and cellBoxes() search them
        // on that ground.
        row.page = pageOf(y);
        y += row.height + m_spacing;
        if (k == Kind::Heading && mark(i)->level >= 1) {
            // Resizing closes the groups at deeper levels and fills skipped ones with -1. After
            // levels 1, 2 and 3, a heading of level 2 leaves two entries; a level 3 straight after
            // level 1 leaves -1 for level 2, which the loop above passes over.
            open.resize(size_t(mark(i)->level), -1);
            open.back() = int(i);
        } else if (k == Kind::Total) {
            // A total closes its own group and the deeper ones: after a total of level 2, level 1
            // stays open. The minimum keeps a total from adding levels that were not open.
            open.resize(std::min(open.size(), size_t(std::max(0, mark(i)->level - 1))));
        }
    }
    // The list runs from its first row (with the heading rows, which a page
    // does not draw again) to its last: a page after it gets no heading of the list.
    m_top = m_rows.empty() ? top : m_rows.front().y;
    m_bottom = m_rows.empty() ? y : m_rows.back().y + m_rows.back().height;
    return y;
}

int PlainTable::firstPage() const
{
    return m_rows.empty() ? 0 : m_rows.front().page;
}

int PlainTable::lastPage() const
{
    return m_rows.empty() ? 0 : m_rows.back().page;
}

std::vector<std::pair<QString, qreal>> PlainTable::anchors() const
{
    // Anchors of one row share the position of its top, on the strip that layout() counts along
    // and not within a page.
    std::vector<std::pair<QString, qreal>> out;
    for (const Row& row : m_rows)
        for (const QString& a : row.anchors)
            out.emplace_back(a, row.y);
    return out;
}

namespace {

const QLatin1String kContinued(" (continued)");

} // namespace

void PlainTable::paint(QPainter& painter, int page, qreal pageTop) const
{
    // Finds the first row of the page by binary search; a page on which the list has no row draws
    // nothing. pageTop is where the page starts on the strip, and taking it off turns a row's
    // position into one on the page.
    const auto first = std::lower_bound(m_rows.begin(), m_rows.end(), page,
                                        [](const Row& r, int p) { return r.page < p; });
    if (first == m_rows.end() || first->page != page)
        return;
    QFont fonts[kFonts];
    scaledFonts(painter, fonts);
    painter.save();
    painter.setPen(Qt::black);
    // The index of the font now set on the painter, -1 for none. It is handed from row to row, so
    // the font is set again only when a cell needs another one.
    int current = -1;
    for (auto r = repeatsOf(page); r != m_repeats.end() && r->page == page; ++r)
        paintRow(painter, m_rows[size_t(r->row)], r->y - pageTop, true, fonts, current);
    for (auto row = first; row != m_rows.end() && row->page == page; ++row)
        paintRow(painter, *row, row->y - pageTop, false, fonts, current);
    painter.restore();
}

// The fonts are sized for the painter's device: its scale to layout units
// is set, so a point size is worth what it is at the layout resolution.
void PlainTable::scaledFonts(const QPainter& painter, QFont* fonts) const
{
    // 9 points at 1200 dots per inch are 150 layout units. On a device of 96 dots per inch the
    // font is therefore set to 9 * 1200 / 96 = 112.5 points, which that device also turns into
    // 150.
    const qreal dpi = painter.device()->logicalDpiY();
    for (int i = 0; i < kFonts; ++i) {
        fonts[i] = m_fonts[i];
        fonts[i].setPointSizeF(m_fonts[i].pointSizeF() * PagedReport::kDpi / dpi);
    }
}

std::vector<PlainTable::Repeat>::const_iterator PlainTable::repeatsOf(int page) const
{
    // Gives the first repeat on this page or a later one, so a caller has to compare the page as
    // well as the end.
    return std::lower_bound(m_repeats.begin(), m_repeats.end(), page, [](const Repeat& r, int p) { return r.page < p; });
}

qreal PlainTable::headingHeight() const
{
    // Spacing stands above the first row and below each one: two rows of 200 with a spacing of 25
    // take 25 + 225 + 225 = 475. paintHeading() and headingBoxes() step down the rows in the same
    // way and must stay in line with this.
    qreal h = m_spacing;
    for (int i = 0; i < m_headingRows; ++i)
        h += m_rows[size_t(i)].height + m_spacing;
    return m_headingRows > 0 ? h : 0;
}

// Draws from the painter's origin, so the caller moves the painter to where the heading is to
// stand. It needs the measured heights but no layout().
void PlainTable::paintHeading(QPainter& painter) const
{
    QFont fonts[kFonts];
    scaledFonts(painter, fonts);
    painter.save();
    painter.setPen(Qt::black);
    int current = -1;
    qreal y = m_spacing;
    for (int i = 0; i < m_headingRows; ++i) {
        paintRow(painter, m_rows[size_t(i)], y, false, fonts, current);
        y += m_rows[size_t(i)].height + m_spacing;
    }
    painter.restore();
}

std::vector<PlainTable::CellBox> PlainTable::headingBoxes() const
{
    std::vector<CellBox> out;
    qreal y = m_spacing;
    for (int i = 0; i < m_headingRows; ++i) {
        // These boxes keep the row number -1 that rowBoxes() gives them, which marks them as
        // copies.
        rowBoxes(out, m_rows[size_t(i)], y, false);
        y += m_rows[size_t(i)].height + m_spacing;
    }
    return out;
}

void PlainTable::paintRow(QPainter& painter, const Row& row, qreal y, bool continued, const QFont* fonts,
                          int& current) const
{
    const QColor headingShade(0xe6, 0xe6, 0xe6), groupShade(0xef, 0xef, 0xef);
    for (int i = row.firstCell; i < row.firstCell + row.cellCount; ++i) {
        const Cell& cell = m_cells[size_t(i)];
        const Style& s = m_styles[size_t(cell.style)];
        const int last = std::min(cell.column + cell.span, int(m_columns.size())) - 1;
        const qreal contentLeft = m_columns[size_t(cell.column)].left;
        const Column& lastColumn = m_columns[size_t(last)];
        const qreal contentRight = lastColumn.left + lastColumn.width;
        // The shading takes in the padding on both sides. For text from 100 to 500 in a
        // right-aligned column, with a side of 37.5, the box starts at 62.5 and ends at 500 + 100
        // = 600.
        const qreal rightSide = lastColumn.rightAligned ? std::max(m_side, kNumberPadding * kPixel) : m_side;
        const QRectF box(contentLeft - m_side, y, contentRight + rightSide - contentLeft + m_side, row.height);
        // A number under a heading that is not right-aligned keeps the room of one.
        const qreal numberRight = lastColumn.rightAligned ? contentRight
                                                          : contentRight - (kNumberPadding - kSidePadding) * kPixel;
        if (s.group)
            painter.fillRect(box, groupShade);
        else if (s.heading)
            painter.fillRect(box, headingShade);
        // The rules come after the shading, which would cover them. As filled rectangles inside
        // the row's box they use the height that measureRows() set aside.
        if (s.total)
            painter.fillRect(QRectF(box.left(), box.top(), box.width(), m_rule), Qt::black);
        if (s.heading)
            painter.fillRect(QRectF(box.left(), box.bottom() - m_rule, box.width(), m_rule), Qt::black);
        const int fi = fontIndex(s);
        if (fi != current) {
            painter.setFont(fonts[fi]);
            current = fi;
        }
        // Text drawn at a point stands on its baseline, hence the ascent on top of the padding; a
        // total's text also starts below its rule.
        qreal baseline = y + (s.total ? m_rule : 0) + m_padding + m_ascent[fi];
        for (int l = cell.firstLine; l < cell.firstLine + cell.lineCount; ++l) {
            const Line& line = m_lines[size_t(l)];
            QString text = line.length == cell.text.size() ? cell.text : cell.text.mid(line.from, line.length);
            // The addition goes to the last line of the row's first cell. It is not part of
            // line.width, so the line is placed as if it had its own text alone.
            if (continued && i == row.firstCell && l == cell.firstLine + cell.lineCount - 1)
                text += kContinued;
            if (!text.isEmpty()) {
                qreal x = contentLeft;
                // A number too wide for its room starts at the left edge of its column and runs
                // into the padding on its right, not into the column before.
                if (s.align & Qt::AlignRight)
                    x = std::max(contentLeft, numberRight - line.width);
                else if (s.align & Qt::AlignHCenter)
                    x = contentLeft + (contentRight - contentLeft - line.width) / 2;
                painter.drawText(QPointF(x, baseline), text);
            }
            baseline += m_lineHeight[fi];
        }
    }
}

std::vector<PlainTable::CellBox> PlainTable::cellBoxes(int page, qreal pageTop) const
{
    std::vector<CellBox> out;
    for (auto r = repeatsOf(page); r != m_repeats.end() && r->page == page; ++r)
        rowBoxes(out, m_rows[size_t(r->row)], r->y - pageTop, true);
    auto row = std::lower_bound(m_rows.begin(), m_rows.end(), page, [](const Row& r, int p) { return r.page < p; });
    for (; row != m_rows.end() && row->page == page; ++row) {
        const size_t from = out.size();
        rowBoxes(out, *row, row->y - pageTop, false);
        // The page's own rows get their index in the list; the repeated headings added before them
        // keep -1.
        for (size_t i = from; i < out.size(); ++i)
            out[i].row = int(row - m_rows.begin());
    }
    return out;
}

void PlainTable::rowBoxes(std::vector<CellBox>& out, const Row& row, qreal y, bool continued) const
{
    for (int i = row.firstCell; i < row.firstCell + row.cellCount; ++i) {
        const Cell& cell = m_cells[size_t(i)];
        const Style& s = m_styles[size_t(cell.style)];
        const int last = std::min(cell.column + cell.span, int(m_columns.size())) - 1;
        const qreal left = m_columns[size_t(cell.column)].left;
        const qreal right = m_columns[size_t(last)].left + m_columns[size_t(last)].width;
        // The box covers the columns' text area, without side padding and with the top and bottom
        // padding taken off. A repeated heading carries no mark, so that it is not taken for the
        // row it copies.
        out.push_back({QRectF(left, y + m_padding, right - left, row.height - 2 * m_padding),
                       continued && i == row.firstCell ? cell.text + kContinued : cell.text, s.heading, s.group, -1,
                       continued ? -1 : row.mark});
    }
}

std::vector<PlainTable::TextCell> PlainTable::rowCells(int row, bool continued) const
{
    // The index is used unchecked and has to be that of a row in the list, such as one from
    // continuedRows().
    const Row& r = m_rows[size_t(row)];
    std::vector<TextCell> out;
    out.reserve(size_t(r.cellCount));
    for (int i = r.firstCell; i < r.firstCell + r.cellCount; ++i) {
        const Cell& c = m_cells[size_t(i)];
        const Style& s = m_styles[size_t(c.style)];
        out.push_back({continued && i == r.firstCell ? c.text + kContinued : c.text, c.column, c.span, s.bold, s.small,
                       s.align});
    }
    return out;
}

std::vector<int> PlainTable::continuedRows(int page) const
{
    // The headings repeated on the page, outermost first, as indices that rowCells() takes with
    // `continued` set.
    std::vector<int> out;
    for (auto r = repeatsOf(page); r != m_repeats.end() && r->page == page; ++r)
        out.push_back(r->row);
    return out;
}

std::vector<qreal> PlainTable::columnLefts() const
{
    // Positions count from the left edge of the frame. The first is set to 0 and not to where its
    // text begins, so the first column takes in the margin before it.
    std::vector<qreal> out;
    for (const Column& c : m_columns)
        out.push_back(out.empty() ? 0 : c.left - m_frameLeft);
    return out;
}

qreal PlainTable::width() const
{
    if (m_columns.empty())
        return 0;
    const Column& last = m_columns.back();
    // The whole width of the frame: with its left edge at 10, the last text ending at 900 and 40
    // units beyond that, it is 930.
    return last.left + last.width + m_frameRight - m_frameLeft;
}

} // namespace reporting
