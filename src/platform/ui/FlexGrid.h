#pragma once
#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QIcon>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTableView>

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/ui/SortKeys.h"

class QLineEdit;

namespace db { class Recordset; }

namespace ui {

/// Alignment values of the grid's columns.
enum FlexAlignment : int {
    flexAlignLeftTop = 0, flexAlignLeftCenter = 1, flexAlignLeftBottom = 2,
    flexAlignCenterTop = 3, flexAlignCenterCenter = 4, flexAlignCenterBottom = 5,
    flexAlignRightTop = 6, flexAlignRightCenter = 7, flexAlignRightBottom = 8,
    flexAlignGeneral = 9,   ///< text left, numbers right
};

/// Settings of FlexGrid::setSort: by what the key column holds (its ColKind).
enum FlexSort : int { flexSortNone = 0, flexSortGenericAscending = 1, flexSortGenericDescending = 2 };

enum FlexSelection : int { flexSelectionFree = 0, flexSelectionByRow = 1, flexSelectionByColumn = 2 };
enum FlexHighlight : int { flexHighlightNever = 0, flexHighlightAlways = 1, flexHighlightWithFocus = 2 };

/// The grid's cells: every cell is a text, kept in one row-major vector; colours,
/// bold and pictures are kept only for the few cells that have them. Row 0 (when
/// there is a fixed row) and column 0 (when there is a fixed column) are cells
/// like the others; the grid shows them as its headings.
class FlexGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit FlexGridModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    int rows() const { return m_rows; }
    int cols() const { return m_cols; }
    /// Grows or shrinks; the cells that remain keep their text and formatting.
    void resize(int rows, int cols);
    /// The fixed row and column asked for (0 or 1 each) count only while the grid has cells.
    int fixedRows() const { return std::min(m_fixedRows, m_rows); }
    int fixedCols() const { return std::min(m_fixedCols, m_cols); }
    void setFixed(int fixedRows, int fixedCols);
    int requestedFixedRows() const { return m_fixedRows; }
    int requestedFixedCols() const { return m_fixedCols; }
    bool contains(int row, int col) const { return row >= 0 && col >= 0 && row < m_rows && col < m_cols; }

    QString text(int row, int col) const;                     ///< "" outside the grid
    void setText(int row, int col, const QString& text);      ///< ignored outside the grid
    void insertRowAt(int at, const QStringList& cells);       ///< cells from column 0; extra ones dropped
    /// A number kept with a row (0 until set), moving with it as rows are added,
    /// removed or sorted; cleared with the cells.
    qint64 rowData(int row) const;
    void setRowData(int row, qint64 value);
    void removeRowAt(int at);
    void clearCells();                                        ///< every text and every cell's formatting
    /// Replaces the whole content at once (one reset, for large loads).
    void replace(int rows, int cols, std::vector<QString> cells);

    int colAlignment(int col) const;
    void setColAlignment(int col, int alignment);
    ColumnKind colKind(int col) const;
    void setColKind(int col, ColumnKind kind);
    /// Stable sort of the rows from firstRow on by one column, as its kind says;
    /// cell formatting moves with its row.
    void sortRows(int firstRow, int col, bool descending);

    QColor cellBackColor(int row, int col) const;
    void setCellBackColor(int row, int col, const QColor& c);   ///< an invalid colour restores the default
    QColor cellForeColor(int row, int col) const;
    void setCellForeColor(int row, int col, const QColor& c);
    bool cellFontBold(int row, int col) const;
    void setCellFontBold(int row, int col, bool bold);
    QIcon cellPicture(int row, int col) const;
    void setCellPicture(int row, int col, const QIcon& picture);

private:
    struct CellStyle {
        QColor back, fore;
        bool bold = false;
        QIcon picture;
        bool isEmpty() const { return !back.isValid() && !fore.isValid() && !bold && picture.isNull(); }
    };
    static quint64 key(int row, int col) { return (quint64(quint32(row)) << 32) | quint32(col); }
    const CellStyle* styleOf(int row, int col) const;
    CellStyle* editStyle(int row, int col);
    void dropEmptyStyle(int row, int col);
    QVariant cellRole(int row, int col, int role) const;
    void cellChanged(int row, int col);
    void shiftStyles(int fromRow, int by);

    int m_rows = 0;
    int m_cols = 0;
    int m_fixedRows = 0;   // as asked
    int m_fixedCols = 0;
    std::vector<QString> m_cells;        // row-major, m_rows * m_cols
    std::vector<qint64> m_rowData;       // per row (see rowData)
    std::vector<int> m_colAlignment;     // per column, flexAlignGeneral when unset
    std::vector<ColumnKind> m_colKind;   // per column as set; Text beyond it
    QHash<quint64, CellStyle> m_styles;
};

/// The flex grid of the windows' lists and entry grids. Members carry the names and
/// units the windows use: rows and columns from 0, headings included; geometry in
/// twips. Row 0 is the heading row when FixedRows is 1 and column 0 the fixed column
/// when FixedCols is 1 (0 or 1 each); both stay in place while the rest scrolls.
/// Changing the current cell, by the user or by code, raises LeaveCell while the old
/// cell is still current, then EnterCell and RowColChange.
class FlexGrid : public QTableView {
    Q_OBJECT
public:
    explicit FlexGrid(QWidget* parent = nullptr);
    ~FlexGrid() override;

    FlexGridModel* gridModel() const { return m_model; }

    // Size
    int Rows() const { return m_model->rows(); }
    void setRows(int rows);
    int Cols() const { return m_model->cols(); }
    void setCols(int cols);
    int FixedRows() const { return m_model->fixedRows(); }
    void setFixedRows(int n);
    int FixedCols() const { return m_model->fixedCols(); }
    void setFixedCols(int n);

    // Cells
    QString TextMatrix(int row, int col) const { return m_model->text(row, col); }
    void setTextMatrix(int row, int col, const QString& text) { m_model->setText(row, col, text); }
    /// The number a row keeps (a typed line's identity): see FlexGridModel::rowData.
    qint64 RowData(int row) const { return m_model->rowData(row); }
    void setRowData(int row, qint64 value) { m_model->setRowData(row, value); }
    QString Text() const { return TextMatrix(m_row, m_col); }    ///< the current cell
    void setText(const QString& text) { setTextMatrix(m_row, m_col, text); }
    /// Empties every cell (headings included) and drops cell formatting; the size stays.
    void Clear();
    /// Adds a row of tab-separated cell texts at index (at the end when -1).
    void AddItem(const QString& item, int index = -1);
    void RemoveItem(int index);
    /// Headings separated by "|", each optionally led by "<", "^" or ">" (left, centre,
    /// right): sets Cols, the heading row's texts, the column alignments and widths
    /// that fit the headings.
    void setFormatString(const QString& format);
    QString FormatString() const { return m_formatString; }

    enum class Headers { FieldNames, Keep };
    /// Shows a recordset: one row per record under the heading row, the fields in
    /// order from the first non-fixed column; Null shows as empty text. Headings are
    /// the field names unless Keep is given. An empty result leaves one empty row.
    /// Column widths stay as set; the current cell goes to the first data cell.
    void setRecordset(const db::Recordset& rs, Headers headers = Headers::FieldNames);

    // Current cell and selection
    int Row() const { return m_row; }
    void setRow(int row);
    int Col() const { return m_col; }
    void setCol(int col);
    int RowSel() const { return m_rowSel; }
    void setRowSel(int row);
    int ColSel() const { return m_colSel; }
    void setColSel(int col);
    int SelectionMode() const { return m_selectionMode; }
    void setSelectionMode(int mode);   ///< FlexSelection
    int HighLight() const { return m_highlight; }
    void setHighLight(int mode);       ///< FlexHighlight
    int MouseRow() const { return m_mouseRow; }
    int MouseCol() const { return m_mouseCol; }
    int TopRow() const;
    void setTopRow(int row);

    // Geometry, in twips
    int ColWidth(int col) const;
    void setColWidth(int col, int twips);      ///< -1 as col sets every column; 0 hides the column
    /// Widens each shown column (one of width 0 stays hidden) whose heading or a cell's
    /// text is wider than the column shows, so that it reads whole; never narrows one.
    /// The fixed column counts too. Columns in `keep` keep their width: a long text
    /// the window shows whole elsewhere.
    void widenColumnsToText(std::initializer_list<int> keep = {});
    int RowHeight(int row) const;
    void setRowHeight(int row, int twips);     ///< -1 as row sets every row
    int ColAlignment(int col) const { return m_model->colAlignment(col); }
    void setColAlignment(int col, int alignment);   ///< -1 as col sets every column
    /// What the column holds, so that sorting by it orders dates and amounts by value.
    ColumnKind ColKind(int col) const { return m_model->colKind(col); }
    void setColKind(int col, ColumnKind kind) { m_model->setColKind(col, kind); }
    /// Sorts the rows below the fixed row by column Col (FlexSort); the current
    /// cell stays at its row and column numbers.
    void setSort(int how);
    int ColPos(int col) const;                 ///< left of the column inside the grid
    int RowPos(int row) const;                 ///< top of the row inside the grid
    int CellLeft() const;
    int CellTop();                             ///< scrolls the current cell into view first
    int CellWidth() const;
    int CellHeight() const;

    // Formatting of the current cell
    QColor CellBackColor() const { return m_model->cellBackColor(m_row, m_col); }
    void setCellBackColor(const QColor& c) { m_model->setCellBackColor(m_row, m_col, c); }
    QColor CellForeColor() const { return m_model->cellForeColor(m_row, m_col); }
    void setCellForeColor(const QColor& c) { m_model->setCellForeColor(m_row, m_col, c); }
    bool CellFontBold() const { return m_model->cellFontBold(m_row, m_col); }
    void setCellFontBold(bool bold) { m_model->setCellFontBold(m_row, m_col, bold); }
    QIcon CellPicture() const { return m_model->cellPicture(m_row, m_col); }
    void setCellPicture(const QIcon& picture) { m_model->setCellPicture(m_row, m_col, picture); }

    bool Redraw() const { return m_redraw; }
    void setRedraw(bool on);   ///< off while many cells change, then on once
    QString Tag() const { return m_tag; }
    void setTag(const QString& tag) { m_tag = tag; }

    // Floating edit box for entry grids
    QLineEdit* editor();
    /// Lays the edit box over the cell with the cell's text, caret at the end, and
    /// focuses it. Enter writes the text into the cell and closes the box (CellEdited);
    /// Esc closes it without writing. A window that needs its own keys filters the
    /// editor's events.
    void editCell(int row, int col);
    bool isEditing() const;
    int editRow() const { return m_editRow; }
    int editCol() const { return m_editCol; }
    void commitEdit();
    void hideEditor();

signals:
    void Click();
    void DblClick();
    void MouseDown(int button, int shift, int x, int y);   ///< x, y in twips inside the grid
    void KeyDown(int& keyCode, int shift);                  ///< set keyCode to 0 to drop the key
    void KeyPress(int& keyAscii);                           ///< set keyAscii to 0 to drop the key
    void EnterCell();
    void LeaveCell();
    void RowColChange();
    void CellEdited(int row, int col);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyboardSearch(const QString&) override {}
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    friend class FlexGridDelegate;
    class Editor;
    class Heading;
    struct Quiet;

    void moveTo(int row, int col);
    void syncCurrent();
    void applySelection();
    void applyLayout();
    void afterStructureChange(bool columnsChanged = false);
    std::pair<int, int> colSpan(int col) const;   // left and width inside the grid, pixels
    std::pair<int, int> rowSpan(int row) const;   // top and height
    QRect cellRect(int row, int col) const;
    QPoint cellAt(const QPoint& gridPos) const;
    void mouseOnCell(QMouseEvent* e, const QPoint& gridPos, bool allowMove);
    void mouseOnCellHandled(QMouseEvent* e, const QPoint& gridPos, bool allowMove);
    void placeEditor();

    FlexGridModel* m_model;
    Heading* m_top;
    Heading* m_left;
    QPointer<QWidget> m_corner;
    Editor* m_editor = nullptr;
    int m_row = 0, m_col = 0, m_rowSel = 0, m_colSel = 0;
    int m_mouseRow = -1, m_mouseCol = -1;
    int m_selectionMode = flexSelectionFree;
    int m_highlight = flexHighlightAlways;
    int m_quiet = 0;
    int m_shownFixedRows = -1, m_shownFixedCols = -1;   // what the layout was made for
    bool m_redraw = true;
    bool m_pressedOnCell = false;
    bool m_dragging = false;
    int m_editRow = -1, m_editCol = -1;
    int m_defaultColWidth;          // pixels
    std::vector<int> m_colWidths;   // pixels, -1 = default
    QString m_formatString;
    QString m_tag;
};

/// What of a cell's text is read: blanks on the side it is aligned away from take no
/// room that shows ("Amount     " in a left-aligned column reads "Amount").
QString inkOf(const QString& text, Qt::Alignment alignment);

} // namespace ui
