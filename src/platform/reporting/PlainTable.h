#pragma once
#include "Template.h"

#include <QColor>
#include <QRectF>
#include <QFont>
#include <QString>
#include <QStringView>

#include <memory>
#include <utility>
#include <vector>

class QFontMetricsF;
class QPainter;
class QPaintDevice;
class QTextDocument;

namespace reporting {

/// A long list of plain-text cells, laid out and drawn without a text document.
/// A list of thousands of rows spends nearly all its time in the rich-text
/// engine's per-cell layout and drawing; when every cell of the list is plain
/// text (the usual case), the rows are measured with cached font metrics and
/// drawn straight onto the page. The column edges are taken from the rich-text
/// layout of the list's heading, so the rows line up with the heading drawn on
/// the pages after the first.
class PlainTable {
public:
    /// The list held in html from `begin` (its table's opening tag) over the
    /// rows of its loop (`loopEnd`) to the close of its table, which `end`
    /// receives. Null when anything in it is more than plain cells, rows and
    /// the table's pieces; the caller then lays the list out as rich text.
    static std::unique_ptr<PlainTable> parse(const QString& html, qsizetype begin, qsizetype loopEnd, qsizetype* end);

    /// Measures the rows: the columns come from the heading's layout (a table
    /// of its own in `heading`), the fonts from the report's font at the layout
    /// resolution of `device`. False when the rows do not fit the heading's columns.
    bool measure(const QTextDocument& heading, const QFont& font, QPaintDevice* device);

    /// Places the rows from y on, on pages of the given height (a row that does
    /// not fit goes to the next page whole; a group asking for it starts one);
    /// returns where the list ends. A group's heading goes to the next page with
    /// the group's first row, a total with the row above it, and a page that goes
    /// on with a group opens with its heading again, "(continued)"; the rows'
    /// kinds are those of the marks "hemo-b-N" on them.
    qreal layout(qreal top, qreal pageHeight, const std::vector<RowBreak>& marks = {});

    qreal top() const { return m_top; }
    qreal bottom() const { return m_bottom; }
    int firstPage() const;
    int lastPage() const;

    /// The height of the list's heading rows, and the rows drawn at the top of a
    /// page the list goes on to (the painter's origin at the body's top-left).
    qreal headingHeight() const;
    void paintHeading(QPainter& painter) const;

    /// The anchors on the rows, with the top of their row.
    std::vector<std::pair<QString, qreal>> anchors() const;

    /// Draws the rows of a page; the painter's origin is the page's body top-left
    /// and pageTop is where the page starts in the list's coordinates.
    void paint(QPainter& painter, int page, qreal pageTop) const;

    /// The content box of each cell of a page's rows, as paint() places them,
    /// with its text and whether it is a heading cell.
    struct CellBox {
        QRectF box;
        QString text;
        bool heading = false;
        bool group = false;     ///< a group's heading cell
        int row = -1;           ///< the row's place in the list; -1 for a heading drawn again
        int mark = -1;          ///< the row's place among the body's row breaks; -1 when unmarked
    };
    std::vector<CellBox> cellBoxes(int page, qreal pageTop) const;
    /// The heading rows' boxes as paintHeading() places them.
    std::vector<CellBox> headingBoxes() const;

    /// The rows as the body writes them (no heading drawn again), for output
    /// as text: each cell's text, place and style.
    struct TextCell {
        QString text;
        int column = 0;
        int span = 1;
        bool bold = false;
        bool small = false;
        Qt::Alignment align = Qt::AlignLeft;
    };
    int rowCount() const { return int(m_rows.size()); }
    /// A row's cells; a group heading drawn again at the top of a page the
    /// group goes on to says so, "(continued)".
    std::vector<TextCell> rowCells(int row, bool continued = false) const;
    /// The page a row stands on (its heading rows: the list's first).
    int rowPage(int row) const { return m_rows[size_t(row)].page; }
    /// The group headings drawn again at the top of a page, in order.
    std::vector<int> continuedRows(int page) const;
    /// The heading rows at its top (drawn again on the pages it goes on to).
    int headingRows() const { return m_headingRows; }
    /// The table's left edge and width, and where each column's text starts
    /// from that edge (layout units, from the body's left).
    qreal left() const { return m_frameLeft; }
    qreal width() const;
    std::vector<qreal> columnLefts() const;

private:
    struct Style {
        bool bold = false;
        bool italic = false;
        bool small = false;
        bool heading = false;    // a <th>: bold, shaded, ruled below in a list
        bool group = false;
        bool total = false;      // ruled above
        Qt::Alignment align = Qt::AlignLeft;
        bool operator==(const Style&) const = default;
    };
    struct Cell {
        QString text;            // lines joined by '\n' (from <br/>)
        int style = 0;
        int column = 0;
        int span = 1;
        int firstLine = 0;       // into m_lines
        int lineCount = 0;
    };
    struct Line {
        qsizetype from = 0;
        qsizetype length = 0;
        float width = 0;
    };
    struct Row {
        int firstCell = 0;
        int cellCount = 0;
        bool breakBefore = false;   // a group that starts a new page
        qreal y = 0;
        qreal height = 0;
        int page = 0;
        std::vector<QString> anchors;
        int mark = -1;              // its place among the body's row breaks
    };
    // A group's heading row drawn again at the top of a page that goes on with the group.
    struct Repeat {
        int row = 0;
        qreal y = 0;
        int page = 0;
    };
    std::vector<Repeat> m_repeats;   // in the order of their pages
    std::vector<Repeat>::const_iterator repeatsOf(int page) const;
    void paintRow(QPainter& painter, const Row& row, qreal y, bool continued, const QFont* fonts, int& current) const;
    void rowBoxes(std::vector<CellBox>& out, const Row& row, qreal y, bool continued) const;
    struct Column {
        qreal left = 0;    // content box, layout units
        qreal width = 0;
        bool rightAligned = false;   // its heading: then it keeps the room of a number on its right
    };

    int styleIndex(const Style& s);
    std::vector<float> lineWidths(const std::vector<std::unique_ptr<QFontMetricsF>>& metrics) const;
    qreal room(const Cell& cell) const;
    bool fitColumns(const std::vector<float>& widths, const std::vector<std::unique_ptr<QFontMetricsF>>& metrics);
    bool measureRows(const std::vector<float>& widths, QPaintDevice* device);
    void scaledFonts(const QPainter& painter, QFont* fonts) const;
    int m_headingRows = 0;   // the list's heading rows, drawn again at the top of each page it goes on to
    static int fontIndex(const Style& s) { return (s.small ? 4 : 0) + (s.italic ? 2 : 0) + (s.bold ? 1 : 0); }

    std::vector<Style> m_styles;
    std::vector<Cell> m_cells;
    std::vector<Line> m_lines;
    std::vector<Row> m_rows;
    std::vector<Column> m_columns;
    int m_columnCount = 0;
    qreal m_padding = 0;      // cellpadding, pixels until measured
    qreal m_side = 0;         // the padding of the cells' sides (the style sheet's, or more)
    qreal m_spacing = 2;      // cellspacing
    qreal m_rule = 0;         // one pixel
    static constexpr int kFonts = 8;   // by fontIndex(): size, slant, weight
    QFont m_fonts[kFonts];
    qreal m_ascent[kFonts] = {};
    qreal m_lineHeight[kFonts] = {};
    qreal m_frameLeft = 0;    // the heading table's edge, and its room right of the last column
    qreal m_frameRight = 0;
    qreal m_pageHeight = 0;
    qreal m_top = 0;
    qreal m_bottom = 0;
};

} // namespace reporting
