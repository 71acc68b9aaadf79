#pragma once
#include <QAbstractTableModel>
#include <QIcon>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTreeView>

#include <memory>
#include <vector>

#include "platform/ui/SortKeys.h"

namespace ui {

enum ListSortOrder : int { lvwAscending = 0, lvwDescending = 1 };
enum ListColumnAlignment : int { lvwColumnLeft = 0, lvwColumnRight = 1, lvwColumnCenter = 2 };

class ListView;

/// What one row holds (shared by the list and the ListItem handles on it).
struct ListItemData {
    QString text;
    QStringList subItems;
    QIcon icon;
};

/// One row of a list: its text (column 0) and sub-items (columns 1, 2, ...). A
/// ListItem is a handle: it keeps naming the same row when the list is sorted, and
/// is null once the row is removed. A default ListItem is "no item".
class ListItem {
public:
    ListItem() = default;
    bool isNull() const;
    explicit operator bool() const { return !isNull(); }

    int Index() const;                        ///< 1-based position in the list; 0 when not in it
    QString Text() const;
    void setText(const QString& text);
    QString SubItems(int i) const;            ///< i from 1; "" when never set
    void setSubItems(int i, const QString& text);
    QIcon icon() const;
    void setIcon(const QIcon& icon);

    bool operator==(const ListItem& o) const { return m_data == o.m_data; }

private:
    friend class ListView;
    friend class ListViewModel;
    ListItem(const ListView* view, std::shared_ptr<ListItemData> data, int row);
    int row() const;   // -1 when removed
    void changed(int column) const;

    QPointer<ListView> m_view;
    std::shared_ptr<ListItemData> m_data;
    mutable int m_row = -1;   // where the row was last seen; checked before use
};

/// The rows and column headings of a ListView.
class ListViewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ListViewModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    struct Header {
        QString text;
        int alignment = lvwColumnLeft;
        ColumnKind kind = ColumnKind::Text;
    };
    const std::vector<Header>& headers() const { return m_headers; }
    void clearHeaders();
    void addHeader(const Header& h);
    void setHeaderKind(int column, ColumnKind kind);

    int count() const { return int(m_items.size()); }
    void append(std::shared_ptr<ListItemData> item);
    void appendMany(std::vector<std::shared_ptr<ListItemData>> items);   ///< one insertion for all
    void removeAt(int row);
    void clear();
    /// Stable sort by a column: by what its heading says it holds (texts without
    /// regard to case, dates and amounts by value).
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    const std::shared_ptr<ListItemData>& at(int row) const { return m_items[size_t(row)]; }
    int rowOf(const ListItemData* item, int hint) const;
    void itemChanged(int row, int column);

private:
    std::vector<Header> m_headers;
    std::vector<std::shared_ptr<ListItemData>> m_items;
};

/// The report-style list view of the windows: column headings with widths in twips,
/// rows of a text and sub-items, one selected row (it stays selected until another
/// row is chosen: a click on no row leaves it), sorting by a column's texts.
/// A click on a heading raises ColumnClick with the column counted from 0; the
/// window decides the sort, as the platform's list leaves it to the window.
class ListView : public QTreeView {
    Q_OBJECT
public:
    explicit ListView(QWidget* parent = nullptr);
    ~ListView() override;

    ListViewModel* listModel() const { return m_model; }

    // Column headings
    void clearColumnHeaders();
    /// Adds a heading at the end; widthTwips 0 hides the column's values without dropping them.
    int addColumnHeader(const QString& text, int widthTwips = 1440, int alignment = lvwColumnLeft);
    int columnHeaderCount() const { return int(m_model->headers().size()); }
    QString columnHeaderText(int column) const;
    int columnHeaderWidth(int column) const;            ///< twips
    void setColumnHeaderWidth(int column, int twips);
    /// What the column holds, so that sorting by it orders dates and amounts by value.
    ColumnKind columnKind(int column) const;
    void setColumnKind(int column, ColumnKind kind);

    // Rows
    /// Adds a row at the end. The first row added to a list without a selected row
    /// becomes the selected one, as on the platform.
    ListItem addItem(const QString& text, const QIcon& icon = {});
    /// Adds many rows at the end in one step, as addItem does each: a large list
    /// fills without a view update per row.
    void addItems(std::vector<ListItemData> rows);
    ListItem item(int row) const;                        ///< row from 0; a null item outside the list
    int itemCount() const { return m_model->count(); }
    void clearItems();
    void removeItem(int row);

    ListItem SelectedItem() const;                       ///< null when no row is selected
    void setSelectedItem(const ListItem& item);          ///< a null item clears the selection

    // Sorting: while Sorted is on the rows stay ordered by column SortKey (0 is
    // the item's text) as its kind says, also after rows are added or changed.
    int SortKey() const { return m_sortKey; }
    void setSortKey(int column);
    int SortOrder() const { return m_sortOrder; }
    void setSortOrder(int order);                        ///< ListSortOrder
    bool Sorted() const { return m_sorted; }
    void setSorted(bool on);

    bool FullRowSelect() const { return m_fullRowSelect; }
    void setFullRowSelect(bool on);

signals:
    void ItemClick(const ui::ListItem& item);
    void Click();
    void DblClick();
    void ColumnClick(int column);
    void MouseDown(int button, int shift, int x, int y);   ///< x, y in twips
    void KeyDown(int& keyCode, int shift);                  ///< set keyCode to 0 to drop the key
    void KeyPress(int& keyAscii);                           ///< set keyAscii to 0 to drop the key

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    friend class ListItem;
    friend class ListViewDelegate;
    void sortSoon();
    void ensureSorted() const;
    void sortNow();

    ListViewModel* m_model;
    int m_sortKey = 0;
    int m_sortOrder = lvwAscending;
    bool m_sorted = false;
    bool m_sortPending = false;
    bool m_fullRowSelect = true;
    bool m_pressedOnView = false;
};

} // namespace ui
