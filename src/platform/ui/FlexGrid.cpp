/*
 * Shows a table of text in a QTableView where row 0 and column 0 can serve as headings.
 * FlexGridModel keeps the texts, row data and sparse cell styles; the fixed row and column are
 * hidden in the body and drawn by two Heading views, with cell (0, 0) painted on the corner
 * button. FlexGrid owns the current cell and the far corner of the selection, and pushes both into
 * Qt's selection model. Moves through moveTo raise LeaveCell, EnterCell and RowColChange, while
 * changes under a Quiet scope do not. After the model's size or fixed counts change,
 * afterStructureChange must run so that the current cell, column widths and editor match the model
 * again.
 */
#include "platform/ui/FlexGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QHelpEvent>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/db/Recordset.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Look.h"
#include "platform/ui/Twips.h"

namespace ui {

namespace {

// Turns a grid alignment code into Qt flags. A code outside 0 to flexAlignRightBottom counts as
// general, where the text itself decides; a heading in general alignment stays left even if it
// holds a number.
Qt::Alignment toQt(int align, const QString& text, bool heading) {
    if (align < 0 || align > flexAlignRightBottom) {
        // General: numbers to the right, everything else to the left.
        if (!heading) {
            bool number = false;
            QString t = text.trimmed();
            // Thousands separators are dropped before the number test, so "1,234.50" is read as
            // 1234.50 and goes to the right, while "12 pcs" fails to parse and stays left.
            t.remove(QLatin1Char(','));
            if (!t.isEmpty())
                t.toDouble(&number);
            if (number)
                return Qt::AlignRight | Qt::AlignVCenter;
        }
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
    static constexpr Qt::AlignmentFlag h[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    static constexpr Qt::AlignmentFlag v[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    // Codes run through the vertical positions first: the quotient by 3 picks the horizontal flag,
    // the remainder the vertical one. Code 7 gives 7 / 3 = 2, right, and 7 % 3 = 1, vertically
    // centred.
    return h[align / 3] | v[align % 3];
}

// How a recordset value reads in a cell.
QString cellText(const QVariant& v) {
    // A database null reads as a blank cell, ahead of the type switch, so a null date or flag
    // never shows a default value.
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("MM/dd/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // A time of exactly midnight is taken as a plain date and shown without its time part.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("MM/dd/yyyy"));
        // The C locale keeps the AM and PM marks in English whatever the user's locale is. The
        // hours are on the 12-hour clock, so 14:05:09 ends as "02:05:09 PM".
        return QLocale::c().toString(dt, QStringLiteral("MM/dd/yyyy hh:mm:ss AP"));
    }
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default: return v.toString();
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Model

FlexGridModel::FlexGridModel(QObject* parent) : QAbstractTableModel(parent) {}

// A table has no child rows, so Qt expects 0 for a valid parent; the same holds for the columns
// below.
int FlexGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

int FlexGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_cols; }

// Styles are sparse: null means the cell has the default look. The pointer leads into the hash, so
// it must not be kept across a change to m_styles.
const FlexGridModel::CellStyle* FlexGridModel::styleOf(int row, int col) const {
    if (m_styles.isEmpty())
        return nullptr;
    auto it = m_styles.constFind(key(row, col));
    return it == m_styles.constEnd() ? nullptr : &it.value();
}

// Looking up a missing key inserts a blank style. Each setter therefore calls dropEmptyStyle after
// its write, or resetting a cell to its default would leave a blank entry behind.
FlexGridModel::CellStyle* FlexGridModel::editStyle(int row, int col) { return &m_styles[key(row, col)]; }

void FlexGridModel::dropEmptyStyle(int row, int col) {
    auto it = m_styles.find(key(row, col));
    if (it != m_styles.end() && it->isEmpty())
        m_styles.erase(it);
}

// Row and column must be in range already, because the cell vector is indexed without a check.
// Text and alignment exist for each cell and are answered first; the roles further down need a
// style entry.
QVariant FlexGridModel::cellRole(int row, int col, int role) const {
    switch (role) {
    case Qt::DisplayRole:
    // Cells are stored row by row in one vector. In a grid of 4 columns, cell (2, 1) is entry 2 *
    // 4 + 1 = 9.
    case Qt::EditRole: return m_cells[size_t(row) * size_t(m_cols) + size_t(col)];
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(toQt(colAlignment(col), text(row, col), row < fixedRows() || col < fixedCols()));
    default: break;
    }
    const CellStyle* s = styleOf(row, col);
    if (!s)
        return {};
    switch (role) {
    case Qt::BackgroundRole: return s->back.isValid() ? QVariant(QBrush(s->back)) : QVariant();
    case Qt::ForegroundRole: return s->fore.isValid() ? QVariant(QBrush(s->fore)) : QVariant();
    case Qt::FontRole:
        if (s->bold) {
            // Only the bold attribute is set on this font, so Qt's delegate still takes family and
            // size from the view's font.
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::DecorationRole: return s->picture.isNull() ? QVariant() : QVariant(s->picture);
    default: return {};
    }
}

QVariant FlexGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !contains(index.row(), index.column()))
        return {};
    return cellRole(index.row(), index.column(), role);
}

QVariant FlexGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The fixed row and column are shown as the view's headings.
    if (orientation == Qt::Horizontal && fixedRows() > 0 && section >= 0 && section < m_cols)
        return cellRole(0, section, role);
    if (orientation == Qt::Vertical && fixedCols() > 0 && section >= 0 && section < m_rows)
        return cellRole(section, 0, role);
    // An empty answer replaces Qt's default headings, which would number the sections.
    return {};
}

Qt::ItemFlags FlexGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Heading cells are enabled but not selectable, so a range laid over them does not mark them
    // as selected.
    if (index.row() < fixedRows() || index.column() < fixedCols())
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// Keeps the texts in the area that the old and new sizes share; added cells are blank and added
// rows have row data 0. Negative sizes count as 0. Columns are settled before rows, because the
// row step sizes the vector by the final m_cols.
void FlexGridModel::resize(int rows, int cols) {
    rows = std::max(rows, 0);
    cols = std::max(cols, 0);
    if (cols != m_cols) {
        // Cells are row-major: rebuild the vector for the new width.
        if (cols < m_cols) {
            beginRemoveColumns({}, cols, m_cols - 1);
        } else {
            beginInsertColumns({}, m_cols, cols - 1);
        }
        std::vector<QString> cells(size_t(m_rows) * size_t(cols));
        const int keep = std::min(cols, m_cols);
        // The loop reads with the old width and writes with the new one, so m_cols may change only
        // after it. Going from 3 to 5 columns, cell (1, 2) moves from entry 5 to entry 7.
        for (int r = 0; r < m_rows; ++r)
            for (int c = 0; c < keep; ++c)
                cells[size_t(r) * size_t(cols) + size_t(c)] = std::move(m_cells[size_t(r) * size_t(m_cols) + size_t(c)]);
        m_cells = std::move(cells);
        const int old = m_cols;
        m_cols = cols;
        m_colAlignment.resize(size_t(cols), flexAlignGeneral);
        if (cols < old) {
            // The low 32 bits of a style key are the column, the high 32 bits the row. Styles of
            // dropped columns must go, or they would show up again if the grid grew back.
            for (auto it = m_styles.begin(); it != m_styles.end();)
                it = int(it.key() & 0xFFFFFFFFu) >= cols ? m_styles.erase(it) : std::next(it);
            endRemoveColumns();
        } else {
            endInsertColumns();
        }
    }
    if (rows != m_rows) {
        if (rows < m_rows) {
            beginRemoveRows({}, rows, m_rows - 1);
            // With cells stored by row, rows at the end come and go by a plain resize; no other
            // cell changes its place.
            m_cells.resize(size_t(rows) * size_t(m_cols));
            m_rowData.resize(size_t(rows));
            m_rows = rows;
            for (auto it = m_styles.begin(); it != m_styles.end();)
                it = int(it.key() >> 32) >= rows ? m_styles.erase(it) : std::next(it);
            endRemoveRows();
        } else {
            beginInsertRows({}, m_rows, rows - 1);
            m_cells.resize(size_t(rows) * size_t(m_cols));
            m_rowData.resize(size_t(rows), 0);
            m_rows = rows;
            endInsertRows();
        }
    }
}

qint64 FlexGridModel::rowData(int row) const {
    return row >= 0 && row < m_rows ? m_rowData[size_t(row)] : 0;
}

// Row data is not shown by any role, so no signal is sent.
void FlexGridModel::setRowData(int row, qint64 value) {
    if (row >= 0 && row < m_rows) m_rowData[size_t(row)] = value;
}

// Each heading is a single header view, so the counts are limited to 0 or 1. Becoming a heading
// changes a cell's flags and general alignment, which is why the whole grid is reported as
// changed.
void FlexGridModel::setFixed(int fixedRows, int fixedCols) {
    fixedRows = std::clamp(fixedRows, 0, 1);
    fixedCols = std::clamp(fixedCols, 0, 1);
    if (fixedRows == m_fixedRows && fixedCols == m_fixedCols)
        return;
    m_fixedRows = fixedRows;
    m_fixedCols = fixedCols;
    if (m_rows > 0 && m_cols > 0) {
        emit dataChanged(index(0, 0), index(m_rows - 1, m_cols - 1));
        emit headerDataChanged(Qt::Horizontal, 0, m_cols - 1);
        emit headerDataChanged(Qt::Vertical, 0, m_rows - 1);
    }
}

QString FlexGridModel::text(int row, int col) const {
    if (!contains(row, col))
        return {};
    return m_cells[size_t(row) * size_t(m_cols) + size_t(col)];
}

// A cell in a fixed row or column is drawn by a header view as well. That view listens for
// headerDataChanged, so dataChanged alone would leave the heading with its old look.
void FlexGridModel::cellChanged(int row, int col) {
    const QModelIndex i = index(row, col);
    emit dataChanged(i, i);
    if (row == 0 && fixedRows() > 0)
        emit headerDataChanged(Qt::Horizontal, col, col);
    if (col == 0 && fixedCols() > 0)
        emit headerDataChanged(Qt::Vertical, row, row);
}

void FlexGridModel::setText(int row, int col, const QString& text) {
    if (!contains(row, col)) {
        qWarning() << "FlexGrid: no cell" << row << col << "in a grid of" << m_rows << "x" << m_cols;
        return;
    }
    QString& cell = m_cells[size_t(row) * size_t(m_cols) + size_t(col)];
    // Writing the same text again sends no signal, which spares a repaint when a window refills
    // unchanged cells.
    if (cell == text)
        return;
    cell = text;
    cellChanged(row, col);
}

void FlexGridModel::shiftStyles(int fromRow, int by) {
    if (m_styles.isEmpty())
        return;
    // The moved styles go into a new hash, so an entry with a new key cannot overwrite a neighbour
    // that has yet to be moved.
    QHash<quint64, CellStyle> moved;
    moved.reserve(m_styles.size());
    for (auto it = m_styles.cbegin(); it != m_styles.cend(); ++it) {
        const int r = int(it.key() >> 32);
        const int c = int(it.key() & 0xFFFFFFFFu);
        if (r < fromRow)
            moved.insert(it.key(), it.value());
        else if (r + by >= fromRow)
            moved.insert(key(r + by, c), it.value());
    }
    m_styles = std::move(moved);
}

// The position is clamped, so a too large one appends. Texts beyond the last column are ignored,
// and columns without a text stay blank.
void FlexGridModel::insertRowAt(int at, const QStringList& cells) {
    at = std::clamp(at, 0, m_rows);
    beginInsertRows({}, at, at);
    std::vector<QString> row(static_cast<size_t>(m_cols));
    for (int c = 0; c < m_cols && c < cells.size(); ++c)
        row[size_t(c)] = cells.at(c);
    m_cells.insert(m_cells.begin() + qsizetype(at) * m_cols, std::make_move_iterator(row.begin()),
                   std::make_move_iterator(row.end()));
    m_rowData.insert(m_rowData.begin() + at, 0);
    ++m_rows;
    // Styles at or below the new row move down by one so that they stay with their cells; the new
    // row starts without styles.
    shiftStyles(at, 1);
    endInsertRows();
}

void FlexGridModel::removeRowAt(int at) {
    if (at < 0 || at >= m_rows)
        return;
    beginRemoveRows({}, at, at);
    auto first = m_cells.begin() + qsizetype(at) * m_cols;
    m_cells.erase(first, first + m_cols);
    m_rowData.erase(m_rowData.begin() + at);
    --m_rows;
    // Styles of the removed row go; the rows below move up one.
    for (auto it = m_styles.begin(); it != m_styles.end();)
        it = int(it.key() >> 32) == at ? m_styles.erase(it) : std::next(it);
    shiftStyles(at + 1, -1);
    endRemoveRows();
}

// Blanks texts, row data and styles but keeps the size, the fixed counts and the column alignments
// and kinds.
void FlexGridModel::clearCells() {
    for (QString& s : m_cells)
        s.clear();
    std::fill(m_rowData.begin(), m_rowData.end(), 0);
    m_styles.clear();
    if (m_rows > 0 && m_cols > 0) {
        emit dataChanged(index(0, 0), index(m_rows - 1, m_cols - 1));
        emit headerDataChanged(Qt::Horizontal, 0, m_cols - 1);
        emit headerDataChanged(Qt::Vertical, 0, m_rows - 1);
    }
}

// Swaps in a whole new table as one model reset, which is much cheaper than cell by cell signals.
// The cells must be in row order for the new width; a vector of the wrong length is cut or padded
// with blanks. Column alignments and kinds stay with their column numbers, while row data and
// styles are lost.
void FlexGridModel::replace(int rows, int cols, std::vector<QString> cells) {
    beginResetModel();
    m_rows = std::max(rows, 0);
    m_cols = std::max(cols, 0);
    cells.resize(size_t(m_rows) * size_t(m_cols));
    m_cells = std::move(cells);
    m_rowData.assign(size_t(m_rows), 0);
    m_colAlignment.resize(size_t(m_cols), flexAlignGeneral);
    m_styles.clear();
    endResetModel();
}

int FlexGridModel::colAlignment(int col) const {
    return col >= 0 && col < m_cols ? m_colAlignment[size_t(col)] : int(flexAlignGeneral);
}

// The list of kinds grows on demand and is not tied to the column count. A kind can be set before
// its column exists, and it outlives resize and replace; a column without one sorts as text.
ColumnKind FlexGridModel::colKind(int col) const {
    return col >= 0 && size_t(col) < m_colKind.size() ? m_colKind[size_t(col)] : ColumnKind::Text;
}

void FlexGridModel::setColKind(int col, ColumnKind kind) {
    if (col < 0)
        return;
    if (size_t(col) >= m_colKind.size())
        m_colKind.resize(size_t(col) + 1, ColumnKind::Text);
    m_colKind[size_t(col)] = kind;
}

// Reorders the rows from firstRow down by the texts of one column; rows above stay where they are.
// Fewer than two rows to sort, or a column out of range, changes nothing and sends no signal.
void FlexGridModel::sortRows(int firstRow, int col, bool descending) {
    firstRow = std::max(firstRow, 0);
    const int n = m_rows - firstRow;
    if (n < 2 || col < 0 || col >= m_cols)
        return;
    // Must be sent before a row moves, so that the views can save their places as persistent
    // indexes.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);

    // Keys once per row, as in the list view: no date is read twice.
    ColumnSortKeys keys(colKind(col), n);
    for (int i = 0; i < n; ++i)
        keys.set(i, text(firstRow + i, col));
    const std::vector<int> order = keys.order(descending);

    // Maps each old row to its new one, starting as the identity so that the rows above firstRow
    // map to themselves.
    std::vector<int> newRow(static_cast<size_t>(m_rows));
    std::iota(newRow.begin(), newRow.end(), 0);
    std::vector<QString> cells(m_cells.size());
    const size_t width = size_t(m_cols);
    std::move(m_cells.begin(), m_cells.begin() + qsizetype(firstRow) * m_cols, cells.begin());
    for (int i = 0; i < n; ++i) {
        // order lists, for each new place, the old row that belongs there; newRow is the inverse.
        // With firstRow 1 and order 2, 0, 1, old row 3 moves to row 1, row 1 to row 2 and row 2 to
        // row 3.
        const int from = firstRow + order[size_t(i)];
        const int to = firstRow + i;
        newRow[size_t(from)] = to;
        std::move(m_cells.begin() + qsizetype(from) * m_cols, m_cells.begin() + qsizetype(from + 1) * m_cols,
                  cells.begin() + qsizetype(to) * qsizetype(width));
    }
    m_cells = std::move(cells);
    std::vector<qint64> data(m_rowData.size());
    // Row data follows its row through the same map, so a value stored with a row still belongs to
    // that row's texts after the sort.
    for (size_t r = 0; r < m_rowData.size(); ++r) data[size_t(newRow[r])] = m_rowData[r];
    m_rowData = std::move(data);
    if (!m_styles.isEmpty()) {
        QHash<quint64, CellStyle> moved;
        moved.reserve(m_styles.size());
        for (auto it = m_styles.cbegin(); it != m_styles.cend(); ++it)
            moved.insert(key(newRow[size_t(it.key() >> 32)], int(it.key() & 0xFFFFFFFFu)), it.value());
        m_styles = std::move(moved);
    }

    // These indexes still hold the old row numbers. They are mapped through newRow before
    // layoutChanged, or saved places would point at whatever row now stands there.
    const QModelIndexList before = persistentIndexList();
    changePersistentIndexList(before, movedRows(*this, before, newRow));
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void FlexGridModel::setColAlignment(int col, int alignment) {
    if (col < 0 || col >= m_cols)
        return;
    // Codes above flexAlignGeneral become general, but negative ones become 0, a fixed alignment.
    m_colAlignment[size_t(col)] = std::clamp(alignment, 0, int(flexAlignGeneral));
    if (m_rows > 0) {
        emit dataChanged(index(0, col), index(m_rows - 1, col), {Qt::TextAlignmentRole});
        emit headerDataChanged(Qt::Horizontal, col, col);
    }
}

QColor FlexGridModel::cellBackColor(int row, int col) const {
    const CellStyle* s = styleOf(row, col);
    return s ? s->back : QColor();
}

// An invalid colour takes the cell's own colour away, since cellRole then answers with no brush.
// The entry goes too once nothing else is set in it.
void FlexGridModel::setCellBackColor(int row, int col, const QColor& c) {
    if (!contains(row, col))
        return;
    editStyle(row, col)->back = c;
    dropEmptyStyle(row, col);
    cellChanged(row, col);
}

QColor FlexGridModel::cellForeColor(int row, int col) const {
    const CellStyle* s = styleOf(row, col);
    return s ? s->fore : QColor();
}

void FlexGridModel::setCellForeColor(int row, int col, const QColor& c) {
    if (!contains(row, col))
        return;
    editStyle(row, col)->fore = c;
    dropEmptyStyle(row, col);
    cellChanged(row, col);
}

bool FlexGridModel::cellFontBold(int row, int col) const {
    const CellStyle* s = styleOf(row, col);
    return s && s->bold;
}

void FlexGridModel::setCellFontBold(int row, int col, bool bold) {
    if (!contains(row, col))
        return;
    editStyle(row, col)->bold = bold;
    dropEmptyStyle(row, col);
    cellChanged(row, col);
}

QIcon FlexGridModel::cellPicture(int row, int col) const {
    const CellStyle* s = styleOf(row, col);
    return s ? s->picture : QIcon();
}

// A null icon removes the picture. The decoration role then answers empty, so the text gets the
// picture's room back.
void FlexGridModel::setCellPicture(int row, int col, const QIcon& picture) {
    if (!contains(row, col))
        return;
    editStyle(row, col)->picture = picture;
    dropEmptyStyle(row, col);
    cellChanged(row, col);
}

// ---------------------------------------------------------------------------
// View parts

// Body cells: the current cell shows its own colours with a focus frame, the rest
// of the selection is highlighted as HighLight says.
class FlexGridDelegate : public QStyledItemDelegate {
public:
    explicit FlexGridDelegate(FlexGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        const bool current = index.row() == m_grid->m_row && index.column() == m_grid->m_col;
        // Decides whether the range is drawn at all. With flexHighlightWithFocus it disappears
        // while the grid has no focus, although the selection model still holds it.
        const bool hidden = m_grid->m_highlight == flexHighlightNever
            || (m_grid->m_highlight == flexHighlightWithFocus && !m_grid->hasFocus());
        if (current || hidden)
            opt.state &= ~QStyle::State_Selected;
        // A focus frame survives only on the cell named by m_row and m_col, so the frame follows
        // the grid's own idea of the current cell.
        if (!current)
            opt.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(p, opt, index);
    }

    // A text cut short in its cell (a long note, a long name) reads whole in a tip
    // over the cell; a text that fits shows none.
    bool helpEvent(QHelpEvent* e, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        if (!e || e->type() != QEvent::ToolTip || !index.isValid())
            return QStyledItemDelegate::helpEvent(e, view, option, index);
        const QString text = index.data(Qt::DisplayRole).toString();
        if (text.isEmpty() || !isCut(text, option, index)) {
            // Takes down a tip left over from a neighbouring cell; without it the old text would
            // hang over a cell that needs none.
            QToolTip::hideText();
            e->ignore();
            return true;
        }
        // The cell's rectangle is passed along so that Qt hides the tip as soon as the mouse
        // leaves the cell.
        QToolTip::showText(e->globalPos(), text, view->viewport(), option.rect);
        return true;
    }

private:
    bool isCut(const QString& text, const QStyleOptionViewItem& option, const QModelIndex& index) const {
        QStyleOptionViewItem opt = option;
        // Fills in the cell's font, picture and alignment first, so that the style can tell how
        // much room the picture leaves for the text.
        initStyleOption(&opt, index);
        const QWidget* w = opt.widget;
        const QStyle* style = w ? w->style() : QApplication::style();
        const QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, w);
        // Qt's style insets item text by this margin on both sides, so it is taken off the room
        // twice below.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
        const QStringList lines = text.split(QLatin1Char('\n'));
        // Height counts only for texts of several lines, with one pixel of tolerance. Three lines
        // at a spacing of 15 need 45 pixels: a room of 43 cuts them, a room of 44 does not.
        if (lines.size() > 1 && lines.size() * opt.fontMetrics.lineSpacing() > room.height() + 1)
            return true;
        // Read as the column widths read a cell: its ink, without the blanks its alignment leaves out.
        for (const QString& line : lines)
            if (opt.fontMetrics.horizontalAdvance(inkOf(line, opt.displayAlignment)) > room.width() - 2 * margin)
                return true;
        return false;
    }

    FlexGrid* m_grid;
};

// The fixed row or column: a header of a fixed extent whose mouse events belong to the grid.
class FlexGrid::Heading : public QHeaderView {
public:
    Heading(Qt::Orientation o, FlexGrid* grid) : QHeaderView(o, grid), m_grid(grid) {
        setSectionsClickable(false);
        setHighlightSections(false);
        setSectionResizeMode(QHeaderView::Fixed);
        // Lets rows and columns shrink right down to 0 pixels instead of stopping at the style's
        // minimum.
        setMinimumSectionSize(0);
        setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }

    int extent = 20;   // height of the heading row, or width of the fixed column (pixels)

    // QTableView sets its margins from the headers' size hints, so extent takes effect only once
    // updateGeometries has run after a change.
    QSize sizeHint() const override {
        return orientation() == Qt::Horizontal ? QSize(QHeaderView::sizeHint().width(), extent)
                                               : QSize(extent, QHeaderView::sizeHint().height());
    }

protected:
    // The base handlers are not called, so pressing or dragging on a heading neither selects nor
    // resizes sections.
    void mousePressEvent(QMouseEvent* e) override { forward(e); }
    void mouseReleaseEvent(QMouseEvent* e) override { forward(e); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { forward(e); }
    void mouseMoveEvent(QMouseEvent* e) override { forward(e); }

private:
    void forward(QMouseEvent* e) {
        // Header coordinates are turned into grid coordinates, which is what cellAt expects. The
        // false keeps a press on a heading from moving the current cell, while the mouse signals
        // are still sent.
        const QPoint at = viewport()->mapTo(m_grid, e->position().toPoint());
        m_grid->mouseOnCell(e, at, false);
    }
    FlexGrid* m_grid;
};

// The one line edit that is laid over a cell while it is edited. It is a child of the viewport, so
// it is clipped to the body and shares the coordinates of visualRect.
class FlexGrid::Editor : public QLineEdit {
public:
    explicit Editor(FlexGrid* grid) : QLineEdit(grid->viewport()), m_grid(grid) {
        setFrame(false);
        hide();
    }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        switch (e->key()) {
        case Qt::Key_Return:
        // Committing raises CellEdited, whose handlers belong to the window, so it goes through
        // runHandler as the mouse and key moves do.
        case Qt::Key_Enter: runHandler([this] { m_grid->commitEdit(); }); return;
        case Qt::Key_Escape:
            // Escape drops the typed text: the cell is written only by commitEdit.
            m_grid->hideEditor();
            m_grid->setFocus();
            return;
        default: QLineEdit::keyPressEvent(e);
        }
    }

private:
    FlexGrid* m_grid;
};

// Structural changes move Qt's current index on their own; those moves are not the user's.
struct FlexGrid::Quiet {
    // A count and not a flag, so that one scope may open inside another; currentChanged stays
    // silent until the last one has closed.
    explicit Quiet(FlexGrid* g) : grid(g) { ++grid->m_quiet; }
    ~Quiet() { --grid->m_quiet; }
    FlexGrid* grid;
};

// ---------------------------------------------------------------------------
// Grid

FlexGrid::FlexGrid(QWidget* parent)
    : QTableView(parent)
    , m_model(new FlexGridModel(this))
    , m_top(new Heading(Qt::Horizontal, this))
    , m_left(new Heading(Qt::Vertical, this)) {
    setHorizontalHeader(m_top);
    setVerticalHeader(m_left);
    setModel(m_model);
    setItemDelegate(new FlexGridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectItems);
    QAbstractItemView::setSelectionMode(QAbstractItemView::NoSelection);   // the grid draws its own range
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    keepSelectionColourUnfocused(this);

    const int rowHeight = fontMetrics().height() + 4;
    // There are 1440 twips to the inch, so the default column is two thirds of an inch wide.
    // Widths are kept in pixels inside the grid and in twips at its public methods.
    m_defaultColWidth = twips(960);
    m_top->setDefaultSectionSize(m_defaultColWidth);
    m_left->setDefaultSectionSize(rowHeight);
    m_top->extent = rowHeight;
    m_left->extent = m_defaultColWidth;

    // The corner holds cell (0, 0) when there is a fixed row and a fixed column.
    m_corner = findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
    // Qt offers no accessor for the corner button, so it was looked up by type and may be null.
    // The filter both paints it and takes its mouse events.
    if (m_corner)
        m_corner->installEventFilter(this);

    // A new grid has two rows and two columns, the first of each fixed.
    m_model->resize(2, 2);
    m_model->setFixed(1, 1);
    // The position is set directly and not through moveTo, so building the grid raises no cell
    // signals.
    m_row = m_rowSel = 1;
    m_col = m_colSel = 1;
    // A negative width stands for the default width, 0 hides the column, and anything above is a
    // width in pixels.
    m_colWidths.assign(2, -1);
    applyLayout();
    syncCurrent();
}

FlexGrid::~FlexGrid() = default;

// After rows or columns came or went: keep the current cell inside the grid and
// off a heading that has just appeared, and lay the headings out again when needed.
void FlexGrid::afterStructureChange(bool columnsChanged) {
    const int rows = Rows(), cols = Cols();
    // An empty grid has its current cell at 0, which is no valid cell; code that uses the position
    // has to check contains or the counts first.
    auto clampTo = [](int v, int n) { return n <= 0 ? 0 : std::clamp(v, 0, n - 1); };
    m_row = clampTo(m_row, rows);
    m_col = clampTo(m_col, cols);
    m_rowSel = clampTo(m_rowSel, rows);
    m_colSel = clampTo(m_colSel, cols);
    // If the edited cell is gone there is nowhere to write the text, so the edit is dropped
    // without CellEdited.
    if (isEditing() && !m_model->contains(m_editRow, m_editCol))
        hideEditor();
    // Compared with what applyLayout last laid out, so this also notices a heading that came or
    // went because the number of rows or columns changed.
    const bool fixedChanged = FixedRows() != m_shownFixedRows || FixedCols() != m_shownFixedCols;
    if (fixedChanged) {
        // Moves off the heading only if there is a data row to move to; in a grid of nothing but
        // headings the current cell stays there.
        if (m_row < FixedRows() && rows > FixedRows())
            m_row = m_rowSel = FixedRows();
        if (m_col < FixedCols() && cols > FixedCols())
            m_col = m_colSel = FixedCols();
    }
    if (fixedChanged || columnsChanged)
        applyLayout();
    syncCurrent();
}

// Brings the headers and the body in line with the fixed counts and m_colWidths. It must run after
// either changes, and after a model reset, since Qt then forgets hidden sections.
void FlexGrid::applyLayout() {
    const int cols = Cols();
    m_colWidths.resize(size_t(cols), -1);
    m_shownFixedRows = FixedRows();
    m_shownFixedCols = FixedCols();
    m_top->setVisible(FixedRows() > 0);
    m_left->setVisible(FixedCols() > 0);
    // Row 0 is hidden in the body while m_top shows it, or it would appear twice. Without a fixed
    // row the same call shows it again.
    if (Rows() > 0)
        setRowHidden(0, FixedRows() > 0);
    for (int c = 0; c < cols; ++c) {
        const int px = m_colWidths[size_t(c)] < 0 ? m_defaultColWidth : m_colWidths[size_t(c)];
        if (c < FixedCols()) {
            // The fixed column's width becomes the width of the left heading, and the column
            // itself is hidden in the body.
            m_left->extent = px;
            setColumnHidden(c, true);
        } else {
            setColumnWidth(c, px);
            setColumnHidden(c, px == 0);
        }
    }
    // Makes the table read the headings' extents again and move the viewport to fit.
    updateGeometries();
    if (m_corner)
        m_corner->update();
    // An open editor keeps covering its cell when the cell's size changes.
    placeEditor();
}

void FlexGrid::setRows(int rows) {
    {
        // The scope ends with the model change. afterStructureChange then puts Qt's current index
        // back on the grid's own cell.
        Quiet q(this);
        m_model->resize(rows, Cols());
    }
    afterStructureChange();
}

void FlexGrid::setCols(int cols) {
    {
        Quiet q(this);
        m_model->resize(Rows(), cols);
    }
    afterStructureChange(true);
}

void FlexGrid::setFixedRows(int n) {
    if (n > 1)
        qWarning() << "FlexGrid: one fixed row at most";
    // The other axis keeps its requested count, so setting one fixed count leaves the other as it
    // was.
    m_model->setFixed(n, m_model->requestedFixedCols());
    afterStructureChange();
}

void FlexGrid::setFixedCols(int n) {
    if (n > 1)
        qWarning() << "FlexGrid: one fixed column at most";
    m_model->setFixed(m_model->requestedFixedRows(), n);
    afterStructureChange();
}

void FlexGrid::Clear() { m_model->clearCells(); }

void FlexGrid::AddItem(const QString& item, int index) {
    // An index out of range means append. The clamp that follows keeps a new row from landing
    // above the heading.
    if (index < 0 || index > Rows())
        index = Rows();
    index = std::max(index, FixedRows());
    {
        Quiet q(this);
        // Tabs separate the cells, starting at column 0 even if that is the fixed column. An item
        // that begins with a tab therefore leaves the row's heading blank.
        m_model->insertRowAt(index, item.split(QLatin1Char('\t')));
    }
    afterStructureChange();
}

void FlexGrid::RemoveItem(int index) {
    if (index < FixedRows() || index >= Rows()) {
        qWarning() << "FlexGrid: cannot remove row" << index;
        return;
    }
    {
        Quiet q(this);
        m_model->removeRowAt(index);
    }
    afterStructureChange();
}

void FlexGrid::setFormatString(const QString& format) {
    m_formatString = format;
    // Text after ";" would label the fixed column's rows; the windows never use it.
    const QStringList headings = format.section(QLatin1Char(';'), 0, 0).split(QLatin1Char('|'));
    // The number of headings sets the number of columns, so a shorter format drops the columns to
    // the right together with their contents.
    setCols(int(headings.size()));
    // The headings are stored in row 0, so there has to be one.
    if (Rows() == 0)
        setRows(1);
    const QFontMetrics fm(font());
    for (int c = 0; c < headings.size(); ++c) {
        QString h = headings.at(c);
        // One leading mark sets the alignment and is cut off before the text is stored: ">Price"
        // becomes a right-aligned column headed "Price", and a heading without a mark gets general
        // alignment.
        int align = flexAlignGeneral;
        if (h.startsWith(QLatin1Char('<'))) {
            align = flexAlignLeftCenter;
            h.remove(0, 1);
        } else if (h.startsWith(QLatin1Char('^'))) {
            align = flexAlignCenterCenter;
            h.remove(0, 1);
        } else if (h.startsWith(QLatin1Char('>'))) {
            align = flexAlignRightCenter;
            h.remove(0, 1);
        }
        m_model->setColAlignment(c, align);
        m_model->setText(0, c, h);
        // Each column becomes as wide as its heading, replacing any width set earlier, so
        // setColWidth has to come after the format string.
        m_colWidths[size_t(c)] = fm.horizontalAdvance(h) + 2 * style()->pixelMetric(QStyle::PM_HeaderMargin);
    }
    applyLayout();
}

void FlexGrid::setRecordset(const db::Recordset& rs, Headers headers) {
    const int fixedRows = m_model->requestedFixedRows(), fixedCols = m_model->requestedFixedCols();
    const int fields = rs.FieldCount();
    const int records = rs.RecordCount();
    const int cols = fixedCols + fields;
    // Without records one blank data row remains: with a fixed row, 0 records give 2 rows, so the
    // current cell has a place below the heading.
    const int rows = fixedRows + std::max(records, 1);
    std::vector<QString> cells(size_t(rows) * size_t(cols));
    if (fixedRows > 0) {
        for (int c = 0; c < cols; ++c) {
            // Kept headings are read from the grid as it is now, so this must happen before
            // replace discards them. Otherwise the field names are used and a fixed column's
            // heading stays blank.
            if (headers == Headers::Keep)
                cells[size_t(c)] = TextMatrix(0, c);
            else if (c >= fixedCols)
                cells[size_t(c)] = rs.FieldName(c - fixedCols);
        }
    }
    for (int r = 0; r < records; ++r) {
        // Points at the row's first cell after the fixed column. With one fixed row, one fixed
        // column and 4 columns in all, record 2 starts at entry 3 * 4 + 1 = 13.
        QString* row = cells.data() + size_t(fixedRows + r) * size_t(cols) + size_t(fixedCols);
        for (int f = 0; f < fields; ++f)
            row[f] = cellText(rs.value(r, f));
    }
    // An open edit belongs to the old contents, so its text is dropped before the cells are
    // replaced.
    hideEditor();
    {
        Quiet q(this);
        m_model->replace(rows, cols, std::move(cells));
    }
    // The current cell returns to the first data cell without LeaveCell or EnterCell. The limits
    // matter if there are no fields, where the fixed column may be the only one.
    m_row = m_rowSel = std::min(fixedRows, rows - 1);
    m_col = m_colSel = std::min(fixedCols, std::max(cols - 1, 0));
    afterStructureChange(true);   // a reset forgets hidden rows and columns
}

// --- current cell --------------------------------------------------------

void FlexGrid::setRow(int row) {
    if (row < 0 || row >= Rows()) {
        qWarning() << "FlexGrid: invalid Row" << row << "of" << Rows();
        return;
    }
    moveTo(row, m_col);
}

void FlexGrid::setCol(int col) {
    if (col < 0 || col >= Cols()) {
        qWarning() << "FlexGrid: invalid Col" << col << "of" << Cols();
        return;
    }
    moveTo(m_row, col);
}

void FlexGrid::moveTo(int row, int col) {
    if (row == m_row && col == m_col) {
        // Setting the current cell again still collapses the selection to it.
        m_rowSel = row;
        m_colSel = col;
        applySelection();
        return;
    }
    // Sent while m_row and m_col still name the old cell, so a handler can read or store what is
    // being left.
    emit LeaveCell();
    if (!m_model->contains(row, col)) {   // the handler may have shrunk the grid
        afterStructureChange();
        return;
    }
    m_row = m_rowSel = row;
    m_col = m_colSel = col;
    // Qt's index and the selection are brought up to date before EnterCell, so handlers find the
    // grid already on its new cell.
    syncCurrent();
    emit EnterCell();
    emit RowColChange();
}

void FlexGrid::syncCurrent() {
    if (Rows() > 0 && Cols() > 0) {
        Quiet q(this);
        // NoUpdate leaves the selection alone, since applySelection sets it next. The Quiet scope
        // stops currentChanged from leading back into moveTo.
        selectionModel()->setCurrentIndex(m_model->index(m_row, m_col), QItemSelectionModel::NoUpdate);
    }
    applySelection();
}

void FlexGrid::applySelection() {
    QItemSelectionModel* sm = selectionModel();
    const int rows = Rows(), cols = Cols();
    if (rows == 0 || cols == 0) {
        sm->clearSelection();
        return;
    }
    // The selection spans from the current cell to the far corner, which may lie on either side:
    // with current row 5 and far row 3 it covers rows 3 to 5.
    int r1 = std::min(m_row, m_rowSel), r2 = std::max(m_row, m_rowSel);
    int c1 = std::min(m_col, m_colSel), c2 = std::max(m_col, m_colSel);
    if (m_selectionMode == flexSelectionByRow) {
        c1 = FixedCols();
        c2 = cols - 1;
    } else if (m_selectionMode == flexSelectionByColumn) {
        r1 = FixedRows();
        r2 = rows - 1;
    }
    // The range turns out empty if the mode leaves no data cells. Selecting by row with the fixed
    // column as the only one gives c1 = 1 and c2 = 0.
    if (r1 > r2 || c1 > c2) {
        sm->clearSelection();
        return;
    }
    // Written straight to the selection model, which works although the view's own selection mode
    // is NoSelection.
    sm->select(QItemSelection(m_model->index(r1, c1), m_model->index(r2, c2)), QItemSelectionModel::ClearAndSelect);
    viewport()->update();
}

// Moves only the far corner: the current cell stays and no cell signals are sent. An invalid row
// is ignored without a warning.
void FlexGrid::setRowSel(int row) {
    if (row < 0 || row >= Rows())
        return;
    m_rowSel = row;
    applySelection();
}

void FlexGrid::setColSel(int col) {
    if (col < 0 || col >= Cols())
        return;
    m_colSel = col;
    applySelection();
}

void FlexGrid::setSelectionMode(int mode) {
    m_selectionMode = std::clamp(mode, 0, 2);
    applySelection();
}

void FlexGrid::setHighLight(int mode) {
    m_highlight = std::clamp(mode, 0, 2);
    // The delegate reads the mode as it paints, so a repaint is enough and the selection itself is
    // untouched.
    viewport()->update();
}

int FlexGrid::TopRow() const {
    // Qt answers -1 if no row lies at the top edge, as in a grid without data rows; the first row
    // below the heading is then reported.
    const int r = rowAt(0);
    return r < 0 ? FixedRows() : std::max(r, FixedRows());
}

void FlexGrid::setTopRow(int row) {
    if (row < FixedRows() || row >= Rows())
        return;
    // Qt does not scroll to a hidden cell, so the column must not be the fixed one, even if the
    // current cell is there.
    scrollTo(m_model->index(row, std::max(m_col, FixedCols())), QAbstractItemView::PositionAtTop);
}

void FlexGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // Changes made under a Quiet scope, syncCurrent's among them, stop here; what remains comes
    // from the table's own navigation and has to be turned into a grid move.
    if (m_quiet || !current.isValid())
        return;
    // A move by the grid's own keys: the window's cell handlers run as a key's handlers.
    runHandler([&] { moveTo(current.row(), current.column()); });
}

QModelIndex FlexGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex to = QTableView::moveCursor(action, modifiers);
    // The user never lands on the fixed row or column.
    if (!to.isValid() || to.row() < FixedRows() || to.column() < FixedCols())
        return currentIndex();
    return to;
}

// --- geometry ------------------------------------------------------------

std::pair<int, int> FlexGrid::colSpan(int col) const {
    // Start and width are in the grid widget's coordinates, not the viewport's. A heading's come
    // from its header view, and a data column scrolled out to the left starts before the viewport.
    if (col < FixedCols())
        return {m_left->geometry().x(), m_left->width()};
    return {viewport()->geometry().x() + columnViewportPosition(col), columnWidth(col)};
}

std::pair<int, int> FlexGrid::rowSpan(int row) const {
    if (row < FixedRows())
        return {m_top->geometry().y(), m_top->height()};
    return {viewport()->geometry().y() + rowViewportPosition(row), rowHeight(row)};
}

QRect FlexGrid::cellRect(int row, int col) const {
    if (!m_model->contains(row, col))
        return {};
    const auto [x, w] = colSpan(col);
    const auto [y, h] = rowSpan(row);
    return QRect(x, y, w, h);
}

// Takes a point in grid coordinates and returns the column as x and the row as y, or (-1, -1)
// where there is no cell, such as below the last row. Points above or left of the viewport belong
// to the headings.
QPoint FlexGrid::cellAt(const QPoint& p) const {
    const QRect vp = viewport()->geometry();
    int row = -1, col = -1;
    if (FixedRows() > 0 && p.y() < vp.y())
        row = 0;
    else if (p.y() >= vp.y())
        row = rowAt(p.y() - vp.y());
    if (FixedCols() > 0 && p.x() < vp.x())
        col = 0;
    else if (p.x() >= vp.x())
        col = columnAt(p.x() - vp.x());
    if (row < 0 || col < 0)
        return {-1, -1};
    return {col, row};
}

int FlexGrid::ColWidth(int col) const {
    if (col < 0 || col >= Cols())
        return 0;
    const int px = m_colWidths[size_t(col)] < 0 ? m_defaultColWidth : m_colWidths[size_t(col)];
    return toTwips(px);
}

void FlexGrid::setColWidth(int col, int tw) {
    // A negative width becomes 0, which hides the column, so this method cannot bring back the
    // negative marker for the default width.
    const int px = std::max(twips(tw), 0);
    if (col == -1) {
        // Column -1 stands for all columns, the fixed one included.
        std::fill(m_colWidths.begin(), m_colWidths.end(), px);
    } else if (col >= 0 && col < Cols()) {
        m_colWidths[size_t(col)] = px;
    } else {
        qWarning() << "FlexGrid: invalid column" << col;
        return;
    }
    applyLayout();
}

// Strips the blanks that do not affect whether a text fits: trailing ones if aligned left, leading
// ones if aligned right, both if centred. For two blanks, "12" and one blank, left keeps the
// leading pair and right keeps the trailing one. The tooltip test and widenColumnsToText both
// measure with it, so they agree on what fits.
QString inkOf(const QString& text, Qt::Alignment alignment) {
    qsizetype from = 0, to = text.size();
    if (alignment & (Qt::AlignRight | Qt::AlignHCenter))
        while (from < to && text[from].isSpace())
            ++from;
    if (!(alignment & Qt::AlignRight))
        while (to > from && text[to - 1].isSpace())
            --to;
    return text.mid(from, to - from);
}

// Widens columns until their longest text fits, headings included. It never narrows one, and it
// skips hidden columns and those listed in keep. All rows are measured, so it belongs after
// filling the grid, not inside the loop that fills it.
void FlexGrid::widenColumnsToText(std::initializer_list<int> keep) {
    QFont boldFont = font();
    boldFont.setBold(true);
    const QFontMetricsF body(font()), bold(boldFont);
    // The margins the cells and the headings are drawn with, a grid line and a pixel to spare.
    const int cellMargin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 2;
    const int headingMargin = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, m_top) + 1;
    const int picture = iconSize().isValid() ? iconSize().width() : style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    bool widened = false;
    for (int c = 0; c < Cols(); ++c) {
        // A reference into m_colWidths: the write further down turns a default width into a fixed
        // one for that column.
        int& width = m_colWidths[size_t(c)];
        const int shown = width < 0 ? m_defaultColWidth : width;
        if (shown <= 0 || std::find(keep.begin(), keep.end(), c) != keep.end())
            continue;
        int needed = 0;
        for (int r = 0; r < Rows(); ++r) {
            const QModelIndex at = m_model->index(r, c);
            const QString text = inkOf(m_model->text(r, c), Qt::Alignment(m_model->data(at, Qt::TextAlignmentRole).toInt()));
            if (text.isEmpty())
                continue;
            const bool heading = r < FixedRows() || c < FixedCols();
            const QFontMetricsF& metrics = m_model->cellFontBold(r, c) ? bold : body;
            // The fractional text width is rounded up, or the last character could be cut: 57.2
            // pixels with a margin of 8 needs 66.
            int cell = int(std::ceil(metrics.horizontalAdvance(text))) + (heading ? headingMargin : cellMargin);
            if (!m_model->cellPicture(r, c).isNull())
                cell += picture + cellMargin / 2;
            needed = std::max(needed, cell);
        }
        if (needed > shown) {
            width = needed;
            widened = true;
        }
    }
    // One layout pass serves all widened columns, and none runs if everything already fits.
    if (widened)
        applyLayout();
}

int FlexGrid::RowHeight(int row) const {
    if (row < 0 || row >= Rows())
        return 0;
    // Row 0 is hidden in the body while it is fixed, and Qt reports 0 for a hidden row, so the
    // heading's extent is used.
    return toTwips(row < FixedRows() ? m_top->extent : rowHeight(row));
}

// Row -1 sets the heading and all rows, and as the default size it also applies to rows added
// later. Other valid rows change alone, and invalid ones are ignored.
void FlexGrid::setRowHeight(int row, int tw) {
    const int px = std::max(twips(tw), 0);
    if (row == -1) {
        m_left->setDefaultSectionSize(px);   // resizes every shown row
        m_top->extent = px;
    } else if (row >= 0 && row < Rows()) {
        if (row < FixedRows())
            m_top->extent = px;
        else
            QTableView::setRowHeight(row, px);
    } else {
        return;
    }
    // A changed heading height shows only after the table has read the extents again.
    updateGeometries();
}

void FlexGrid::setSort(int how) {
    if (how != flexSortGenericAscending && how != flexSortGenericDescending)
        return;
    Quiet q(this);
    // Sorts by the current column, so Col has to be set first; the fixed row stays on top.
    m_model->sortRows(FixedRows(), m_col, how == flexSortGenericDescending);
}

void FlexGrid::setColAlignment(int col, int alignment) {
    if (col == -1) {
        for (int c = 0; c < Cols(); ++c)
            m_model->setColAlignment(c, alignment);
    } else {
        m_model->setColAlignment(col, alignment);
    }
}

int FlexGrid::ColPos(int col) const { return col >= 0 && col < Cols() ? toTwips(colSpan(col).first) : 0; }

int FlexGrid::RowPos(int row) const { return row >= 0 && row < Rows() ? toTwips(rowSpan(row).first) : 0; }

int FlexGrid::CellLeft() const { return toTwips(cellRect(m_row, m_col).x()); }

int FlexGrid::CellTop() {
    // Scrolls the cell into view before measuring, which is why this method is not const. The
    // scroll may also go sideways, so read CellTop before CellLeft when placing something over the
    // cell. Heading cells need no scroll, as they are always in view.
    if (m_model->contains(m_row, m_col) && m_row >= FixedRows() && m_col >= FixedCols())
        scrollTo(m_model->index(m_row, m_col));
    return toTwips(cellRect(m_row, m_col).y());
}

int FlexGrid::CellWidth() const { return toTwips(cellRect(m_row, m_col).width()); }

int FlexGrid::CellHeight() const { return toTwips(cellRect(m_row, m_col).height()); }

void FlexGrid::setRedraw(bool on) {
    m_redraw = on;
    // Turning updates off holds back painting during a long fill; the model and its signals work
    // as usual.
    setUpdatesEnabled(on);
    if (on)
        viewport()->update();
}

// --- editor --------------------------------------------------------------

QLineEdit* FlexGrid::editor() {
    // Created on first use. Its object name is taken from the grid's at that moment, so the grid
    // should be named before this is called.
    if (!m_editor) {
        m_editor = new Editor(this);
        m_editor->setObjectName(objectName() + QStringLiteral("Editor"));
    }
    return m_editor;
}

void FlexGrid::editCell(int row, int col) {
    if (!m_model->contains(row, col) || row < FixedRows() || col < FixedCols())
        return;
    editor();
    m_editRow = row;
    m_editCol = col;
    // Scrolling comes before placing, because the editor's rectangle depends on the scroll
    // position.
    scrollTo(m_model->index(row, col));
    placeEditor();
    m_editor->setText(TextMatrix(row, col));
    m_editor->show();
    m_editor->raise();
    m_editor->setFocus();
    // Nothing is selected and the caret stands at the end, so typing adds to the text instead of
    // replacing it.
    m_editor->deselect();
    m_editor->setCursorPosition(int(m_editor->text().size()));
}

void FlexGrid::placeEditor() {
    if (!m_editor || m_editRow < 0)
        return;
    const QModelIndex i = m_model->index(m_editRow, m_editCol);
    // visualRect and the editor both use viewport coordinates, so the rectangle fits without
    // mapping.
    m_editor->setGeometry(visualRect(i));
}

bool FlexGrid::isEditing() const { return m_editor && m_editor->isVisible() && m_editRow >= 0; }

void FlexGrid::commitEdit() {
    if (!isEditing())
        return;
    // The position is copied because hideEditor resets it to -1. CellEdited comes last, with the
    // text stored and the editor closed, so a handler can read the cell or open the next one.
    const int row = m_editRow, col = m_editCol;
    setTextMatrix(row, col, m_editor->text());
    hideEditor();
    setFocus();
    emit CellEdited(row, col);
}

void FlexGrid::hideEditor() {
    if (m_editor)
        m_editor->hide();
    // A row of -1 means no edit is open; placeEditor and isEditing both rely on it.
    m_editRow = m_editCol = -1;
}

void FlexGrid::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    // Runs after the base class has scrolled, so that the editor lands on its cell's new place.
    placeEditor();
}

// --- events --------------------------------------------------------------

void FlexGrid::keyPressEvent(QKeyEvent* e) {
    // The handlers get the key code by reference and so can change it. The table's own handling
    // runs only if offerKey returns false.
    if (!offerKey(e, [this](int& code, int shift) { emit KeyDown(code, shift); },
                  [this](int& ascii) { emit KeyPress(ascii); }))
        QTableView::keyPressEvent(e);
}

// The window's handlers of a click may read or save: a refusal is told, and the
// grid stays as the click left it.
void FlexGrid::mouseOnCell(QMouseEvent* e, const QPoint& at, bool allowMove) {
    runHandler([&] { mouseOnCellHandled(e, at, allowMove); });
}

void FlexGrid::mouseOnCellHandled(QMouseEvent* e, const QPoint& at, bool allowMove) {
    const QPoint cell = cellAt(at);
    // Stored before any signal is sent, so handlers can ask which cell the mouse is on. Both are
    // -1 outside the cells, which also makes onData false.
    m_mouseRow = cell.y();
    m_mouseCol = cell.x();
    const bool onData = cell.y() >= FixedRows() && cell.x() >= FixedCols();

    switch (e->type()) {
    case QEvent::MouseButtonPress:
        // An open edit is stored first, so CellEdited arrives before MouseDown and before the
        // current cell moves.
        if (isEditing())
            commitEdit();
        setFocus(Qt::MouseFocusReason);
        emit MouseDown(mouseButtonCodeOf(e->button()), shiftStateOf(e->modifiers()), toTwips(at.x()), toTwips(at.y()));
        m_pressedOnCell = true;
        // MouseDown is sent for each button and on headings too, but only a left press on a data
        // cell goes on to move or extend the selection.
        if (e->button() != Qt::LeftButton || !allowMove || !onData)
            return;
        if (e->modifiers() & Qt::ShiftModifier) {
            m_rowSel = cell.y();
            m_colSel = cell.x();
            applySelection();
        } else {
            moveTo(cell.y(), cell.x());
        }
        m_dragging = true;
        return;
    case QEvent::MouseMove:
        // While dragging, the far corner follows the mouse over data cells. The selection is
        // applied again only if the cell changed, not for each pixel of movement.
        if (m_dragging && (e->buttons() & Qt::LeftButton) && onData && allowMove
            && (m_rowSel != cell.y() || m_colSel != cell.x())) {
            m_rowSel = cell.y();
            m_colSel = cell.x();
            applySelection();
        }
        return;
    case QEvent::MouseButtonRelease:
        m_dragging = false;
        // Click needs a press before it but not the same cell, so releasing after a drag counts,
        // and so does a click on a heading.
        if (e->button() == Qt::LeftButton && m_pressedOnCell)
            emit Click();
        m_pressedOnCell = false;
        return;
    case QEvent::MouseButtonDblClick:
        // The second press of a double click is no new press: no MouseDown, and its
        // release is no Click.
        m_pressedOnCell = false;
        if (e->button() == Qt::LeftButton)
            emit DblClick();
        return;
    default: return;
    }
}

// The body handlers map viewport coordinates to grid coordinates and allow moves. The base class
// is not called, so Qt's own mouse selection never competes with the grid's.
void FlexGrid::mousePressEvent(QMouseEvent* e) { mouseOnCell(e, viewport()->mapTo(this, e->position().toPoint()), true); }

void FlexGrid::mouseMoveEvent(QMouseEvent* e) { mouseOnCell(e, viewport()->mapTo(this, e->position().toPoint()), true); }

void FlexGrid::mouseReleaseEvent(QMouseEvent* e) { mouseOnCell(e, viewport()->mapTo(this, e->position().toPoint()), true); }

void FlexGrid::mouseDoubleClickEvent(QMouseEvent* e) {
    mouseOnCell(e, viewport()->mapTo(this, e->position().toPoint()), true);
}

bool FlexGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_corner)
        return QTableView::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Paint: {
        // Cell (0, 0) drawn as a heading, its text included.
        QPainter p(m_corner);
        QStyleOptionHeader opt;
        opt.initFrom(m_corner);
        opt.state |= QStyle::State_Enabled | QStyle::State_Raised;
        opt.rect = m_corner->rect();
        opt.position = QStyleOptionHeader::OnlyOneSection;
        // The corner button knows nothing of the model, so text and boldness are fetched here at
        // each paint.
        opt.text = TextMatrix(0, 0);
        opt.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        if (m_model->cellFontBold(0, 0)) {
            QFont f = p.font();
            f.setBold(true);
            p.setFont(f);
        }
        m_corner->style()->drawControl(QStyle::CE_Header, &opt, &p, m_corner);
        // Reports the paint as done, or the button would draw itself over the heading.
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        // The corner acts like the headings: its mouse signals are sent, but it never moves the
        // current cell.
        mouseOnCell(me, m_corner->mapTo(this, me->position().toPoint()), false);
        return true;
    }
    default: return QTableView::eventFilter(watched, event);
    }
}

} // namespace ui
