/*
 * Shows rows of text in columns: the widget is a tree view without branches, its model holds the
 * rows and headers, and a ListItem is a handle on one row's shared data. A handle finds its row by
 * the data's address, so it still names the same item after a sort. Added or altered items only
 * mark a sort as pending; it runs when the event loop next turns, or earlier when a call needs
 * true row numbers. Keys pass through offerKey and mouse signals are raised inside runHandler, so
 * a handler's failure is shown and stops there.
 */
#include "platform/ui/ListView.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>
#include <numeric>

#include "platform/ui/Handlers.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Look.h"
#include "platform/ui/Twips.h"

namespace ui {

// ---------------------------------------------------------------------------
// ListItem

ListItem::ListItem(const ListView* view, std::shared_ptr<ListItemData> data, int row)
    : m_view(const_cast<ListView*>(view)), m_data(std::move(data)), m_row(row) {}

// A handle whose item has been removed from the list also counts as null, since the search for its
// row then gives -1.
bool ListItem::isNull() const { return !m_data || row() < 0; }

int ListItem::row() const {
    if (!m_data || !m_view)
        return -1;
    // The stored row is only a hint, renewed at each lookup. If the item was last seen at row 4
    // and a sort moved it to row 0, the model finds other data at 4, searches from the top and 0
    // is stored.
    m_row = m_view->m_model->rowOf(m_data.get(), m_row);
    return m_row;
}

// Counts from 1 and settles a pending sort first, so the number matches the order on show; an item
// no longer in the list gives 0.
int ListItem::Index() const {
    if (m_view)
        m_view->ensureSorted();
    return row() + 1;
}

QString ListItem::Text() const { return m_data ? m_data->text : QString(); }

void ListItem::setText(const QString& text) {
    if (!m_data)
        return;
    m_data->text = text;
    changed(0);
}

// Sub-items count from 1 because column 0 is the item's own text: SubItems(1) reads subItems[0]. A
// sub-item that was never set reads as empty.
QString ListItem::SubItems(int i) const {
    if (!m_data || i < 1)
        return {};
    return m_data->subItems.value(i - 1);
}

void ListItem::setSubItems(int i, const QString& text) {
    if (!m_data || i < 1)
        return;
    // Fills the gap with empty texts: setting sub-item 3 on a row that has one grows the list to
    // three, and the second stays empty.
    while (m_data->subItems.size() < i)
        m_data->subItems.append(QString());
    m_data->subItems[i - 1] = text;
    changed(i);
}

QIcon ListItem::icon() const { return m_data ? m_data->icon : QIcon(); }

void ListItem::setIcon(const QIcon& icon) {
    if (!m_data)
        return;
    m_data->icon = icon;
    changed(0);
}

void ListItem::changed(int column) const {
    // Gives -1 without a view too, so this check also guards the uses of m_view below.
    const int r = row();
    if (r < 0)
        return;
    m_view->m_model->itemChanged(r, column);
    // Only a change in the sort column can upset the order. The sort is put off, so that a loop
    // filling many rows sorts once and not at each text.
    if (m_view->m_sorted && column == m_view->m_sortKey)
        m_view->sortSoon();
}

// ---------------------------------------------------------------------------
// Model

ListViewModel::ListViewModel(QObject* parent) : QAbstractTableModel(parent) {}

// A valid parent has no rows: the table is flat, and the tree view would otherwise take every row
// for a branch.
int ListViewModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

int ListViewModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_headers.size()); }

namespace {

Qt::Alignment toQt(int alignment) {
    switch (alignment) {
    case lvwColumnRight: return Qt::AlignRight | Qt::AlignVCenter;
    case lvwColumnCenter: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// Returns a reference, so a row with fewer sub-items than there are columns needs an empty text
// that outlives the call.
const QString& textOf(const ListItemData& d, int column) {
    static const QString empty;
    if (column == 0)
        return d.text;
    return column - 1 < d.subItems.size() ? d.subItems.at(column - 1) : empty;
}

} // namespace

QVariant ListViewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count() || index.column() >= columnCount())
        return {};
    const ListItemData& d = *m_items[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return textOf(d, index.column());
    case Qt::DecorationRole: return index.column() == 0 && !d.icon.isNull() ? QVariant(d.icon) : QVariant();
    case Qt::TextAlignmentRole:
        // The first column is always left-aligned, as on the platform.
        return QVariant::fromValue(toQt(index.column() == 0 ? lvwColumnLeft : m_headers[size_t(index.column())].alignment));
    default: return {};
    }
}

QVariant ListViewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    switch (role) {
    case Qt::DisplayRole: return m_headers[size_t(section)].text;
    case Qt::TextAlignmentRole: return QVariant::fromValue(toQt(m_headers[size_t(section)].alignment));
    default: return {};
    }
}

void ListViewModel::clearHeaders() {
    // Without columns the range below would run from 0 to -1, which Qt does not accept.
    if (m_headers.empty())
        return;
    beginRemoveColumns({}, 0, columnCount() - 1);
    m_headers.clear();
    endRemoveColumns();
}

void ListViewModel::addHeader(const Header& h) {
    const int c = columnCount();
    beginInsertColumns({}, c, c);
    m_headers.push_back(h);
    endInsertColumns();
}

// Sends no signal, as the kind changes the sort order and not what a cell shows;
// ListView::setColumnKind sorts again where needed.
void ListViewModel::setHeaderKind(int column, ColumnKind kind) {
    if (column >= 0 && column < columnCount())
        m_headers[size_t(column)].kind = kind;
}

void ListViewModel::append(std::shared_ptr<ListItemData> item) {
    const int r = count();
    beginInsertRows({}, r, r);
    m_items.push_back(std::move(item));
    endInsertRows();
}

void ListViewModel::appendMany(std::vector<std::shared_ptr<ListItemData>> items) {
    if (items.empty())
        return;
    const int first = count();
    // The whole batch is announced once, and the last row is inclusive: 5 items added to 10 take
    // rows 10 to 14.
    beginInsertRows({}, first, first + int(items.size()) - 1);
    m_items.insert(m_items.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    endInsertRows();
}

void ListViewModel::removeAt(int row) {
    if (row < 0 || row >= count())
        return;
    beginRemoveRows({}, row, row);
    m_items.erase(m_items.begin() + row);
    endRemoveRows();
}

void ListViewModel::clear() {
    beginResetModel();
    m_items.clear();
    endResetModel();
}

// Compares addresses, not texts, so rows that read alike stay distinct. A right hint spares the
// search through all rows, which matters when many items are changed in turn.
int ListViewModel::rowOf(const ListItemData* item, int hint) const {
    if (hint >= 0 && hint < count() && m_items[size_t(hint)].get() == item)
        return hint;
    for (int r = 0; r < count(); ++r)
        if (m_items[size_t(r)].get() == item)
            return r;
    return -1;
}

void ListViewModel::itemChanged(int row, int column) {
    if (column >= columnCount())
        return;   // kept, but not shown
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i);
}

void ListViewModel::sort(int column, Qt::SortOrder order) {
    const int n = count();
    if (n < 2)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);

    // Keys are made once per row: reading a date at every comparison would make a
    // large list slow to sort.
    const ColumnKind kind = column >= 0 && column < columnCount() ? m_headers[size_t(column)].kind : ColumnKind::Text;
    ColumnSortKeys keys(kind, n);
    for (int i = 0; i < n; ++i)
        keys.set(i, textOf(*m_items[size_t(i)], column));
    // Each place holds the old row that belongs there, and newRow below is the reverse. For {2, 0,
    // 1}, old row 2 comes first, so newRow[2] = 0, newRow[0] = 1 and newRow[1] = 2.
    const std::vector<int> order_ = keys.order(order == Qt::DescendingOrder);

    std::vector<std::shared_ptr<ListItemData>> items(static_cast<size_t>(n));
    std::vector<int> newRow(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // The pointers are moved out, so the order must name each old row exactly once; a row
        // named twice would leave an empty pointer behind.
        items[size_t(i)] = std::move(m_items[size_t(order_[size_t(i)])]);
        newRow[size_t(order_[size_t(i)])] = i;
    }
    m_items = std::move(items);

    // Persistent indexes, which the selection relies on, are given their new rows between the two
    // layout signals, so the chosen item stays chosen. A model reset would lose the selection.
    const QModelIndexList before = persistentIndexList();
    changePersistentIndexList(before, movedRows(*this, before, newRow));
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// ---------------------------------------------------------------------------
// View

class ListViewDelegate : public QStyledItemDelegate {
public:
    explicit ListViewDelegate(ListView* view) : QStyledItemDelegate(view), m_view(view) {}

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // Without full-row selection only the item's own text shows as selected.
        if (!m_view->m_fullRowSelect && index.column() > 0)
            option->state &= ~QStyle::State_Selected;
    }

private:
    ListView* m_view;
};

ListView::ListView(QWidget* parent) : QTreeView(parent), m_model(new ListViewModel(this)) {
    setModel(m_model);
    setItemDelegate(new ListViewDelegate(this));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setIndentation(0);
    setUniformRowHeights(true);   // keeps large lists fast
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Qt's own sorting by header click stays off: a click only raises ColumnClick, and the order
    // changes through setSortKey, setSortOrder and setSorted.
    setSortingEnabled(false);
    // The chosen row is the chosen patient: it must show plainly when the focus is elsewhere.
    keepSelectionColourUnfocused(this);
    header()->setStretchLastSection(false);
    header()->setMinimumSectionSize(0);
    header()->setSectionsClickable(true);
    header()->setSectionsMovable(false);
    connect(header(), &QHeaderView::sectionClicked, this, guarded([this](int column) { emit ColumnClick(column); }));
}

ListView::~ListView() = default;

void ListView::clearColumnHeaders() { m_model->clearHeaders(); }

int ListView::addColumnHeader(const QString& text, int widthTwips, int alignment) {
    m_model->addHeader({text, alignment, ColumnKind::Text});
    const int c = columnHeaderCount() - 1;
    // The column must already be in the model for its width to take. Twips become pixels here, and
    // a negative width becomes 0.
    setColumnWidth(c, std::max(twips(widthTwips), 0));
    return c;
}

ColumnKind ListView::columnKind(int column) const {
    return column >= 0 && column < columnHeaderCount() ? m_model->headers()[size_t(column)].kind : ColumnKind::Text;
}

void ListView::setColumnKind(int column, ColumnKind kind) {
    m_model->setHeaderKind(column, kind);
    // The same texts can fall in another order under another kind, so a list sorted by this column
    // is sorted again at once.
    if (m_sorted && column == m_sortKey)
        sortNow();
}

QString ListView::columnHeaderText(int column) const {
    return column >= 0 && column < columnHeaderCount() ? m_model->headers()[size_t(column)].text : QString();
}

int ListView::columnHeaderWidth(int column) const {
    return column >= 0 && column < columnHeaderCount() ? toTwips(columnWidth(column)) : 0;
}

void ListView::setColumnHeaderWidth(int column, int tw) {
    if (column >= 0 && column < columnHeaderCount())
        setColumnWidth(column, std::max(twips(tw), 0));
}

ListItem ListView::addItem(const QString& text, const QIcon& icon) {
    auto data = std::make_shared<ListItemData>();
    data->text = text;
    data->icon = icon;
    m_model->append(data);
    const int row = itemCount() - 1;
    // When nothing is selected, the new item becomes the selected one, so the first item added to
    // an empty list is chosen without a click.
    if (!selectionModel()->hasSelection())
        setCurrentIndex(m_model->index(row, 0));
    if (m_sorted)
        sortSoon();
    // The row is right until the pending sort moves the item; after that it serves as the hint
    // from which the handle finds its place.
    return ListItem(this, std::move(data), row);
}

void ListView::addItems(std::vector<ListItemData> rows) {
    if (rows.empty())
        return;
    const int first = itemCount();
    std::vector<std::shared_ptr<ListItemData>> items;
    items.reserve(rows.size());
    for (ListItemData& row : rows)
        items.push_back(std::make_shared<ListItemData>(std::move(row)));
    m_model->appendMany(std::move(items));
    // As in addItem, but at most one row of the batch is chosen: its first in the order given,
    // before any sort.
    if (!selectionModel()->hasSelection())
        setCurrentIndex(m_model->index(first, 0));
    if (m_sorted)
        sortSoon();
}

ListItem ListView::item(int row) const {
    // Callers mean the row in sorted order, so a pending sort has to run before the number is
    // used.
    ensureSorted();
    if (row < 0 || row >= itemCount())
        return {};
    return ListItem(this, m_model->at(row), row);
}

// The model reset drops the selection as well, so the next item added is selected again.
void ListView::clearItems() { m_model->clear(); }

void ListView::removeItem(int row) {
    // Without this the row could name a different item from the one the caller counted to, and the
    // wrong one would go.
    ensureSorted();
    m_model->removeAt(row);
}

// Needs no sort first: the selection follows its item, and the handle finds the row again if a
// later sort moves it.
ListItem ListView::SelectedItem() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty())
        return {};
    const int row = rows.first().row();
    return ListItem(this, m_model->at(row), row);
}

void ListView::setSelectedItem(const ListItem& item) {
    // A null item, a removed one or one of another list gives -1, which clears the selection.
    const int row = item.m_view == this ? item.row() : -1;
    if (row < 0) {
        selectionModel()->clearSelection();
        return;
    }
    setCurrentIndex(m_model->index(row, 0));
}

void ListView::setSortKey(int column) {
    m_sortKey = std::max(column, 0);
    if (m_sorted)
        sortNow();
}

void ListView::setSortOrder(int order) {
    // Any value other than lvwDescending means ascending.
    m_sortOrder = order == lvwDescending ? lvwDescending : lvwAscending;
    if (m_sorted)
        sortNow();
}

void ListView::setSorted(bool on) {
    m_sorted = on;
    if (on)
        sortNow();
}

void ListView::setFullRowSelect(bool on) {
    m_fullRowSelect = on;
    // The selection itself has not changed, so nothing else would have the delegate paint the rows
    // anew.
    viewport()->update();
}

void ListView::sortSoon() {
    // One timer serves any number of changes: 500 items added in a loop to a sorted list ask 500
    // times and sort once. If ensureSorted has done the work before the timer fires, the timer
    // finds nothing pending.
    if (m_sortPending)
        return;
    m_sortPending = true;
    QTimer::singleShot(0, this, [this] { ensureSorted(); });
}

void ListView::ensureSorted() const {
    if (m_sortPending)
        const_cast<ListView*>(this)->sortNow();
}

void ListView::sortNow() {
    // Cleared before the sort, whose signals may lead to code that calls ensureSorted; with the
    // flag still set that would start a second sort inside the first.
    m_sortPending = false;
    m_model->sort(m_sortKey, m_sortOrder == lvwDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
    const QModelIndexList rows = selectionModel()->selectedRows();
    // The selected item may have moved far from its old row, so it is brought back into sight.
    if (!rows.isEmpty())
        scrollTo(rows.first());
}

// Choosing a row is the only way to leave one: a Ctrl-click on the selected row keeps it.
QItemSelectionModel::SelectionFlags ListView::selectionCommand(const QModelIndex& index, const QEvent* event) const {
    const QItemSelectionModel::SelectionFlags command = QTreeView::selectionCommand(index, event);
    if (command.testFlag(QItemSelectionModel::Deselect) || command.testFlag(QItemSelectionModel::Toggle))
        return QItemSelectionModel::NoUpdate;
    return command;
}

void ListView::keyPressEvent(QKeyEvent* e) {
    // The handlers run before the base class moves the selection, so on an arrow key SelectedItem
    // still gives the row being left. A dropped key, or one whose handler failed, moves nothing.
    if (!offerKey(e, [this](int& code, int shift) { emit KeyDown(code, shift); },
                  [this](int& ascii) { emit KeyPress(ascii); }))
        QTreeView::keyPressEvent(e);
}

void ListView::mousePressEvent(QMouseEvent* e) {
    // The row under the mouse is selected first (any button), so that handlers read it.
    // A press below the last row or beside the columns chooses nothing: the selected
    // row stays selected, as the window's other places go on naming it.
    if (indexAt(e->position().toPoint()).isValid())
        QTreeView::mousePressEvent(e);
    else
        setFocus(Qt::MouseFocusReason);
    // Set for presses on empty space too, so their left release raises Click, though no ItemClick.
    m_pressedOnView = true;
    // The event's position counts from the viewport, which lies below the header; handlers get it
    // measured from the list's own corner, in twips.
    const QPoint at = viewport()->mapTo(this, e->position().toPoint());
    runHandler([&] { emit MouseDown(mouseButtonCodeOf(e->button()), shiftStateOf(e->modifiers()), toTwips(at.x()), toTwips(at.y())); });
}

void ListView::mouseReleaseEvent(QMouseEvent* e) {
    QTreeView::mouseReleaseEvent(e);
    // A release whose press did not begin on this list is no click.
    if (e->button() != Qt::LeftButton || !m_pressedOnView)
        return;
    m_pressedOnView = false;
    const QModelIndex i = indexAt(e->position().toPoint());
    // The window's handlers of the click may read: a refusal is told, the list kept as it is.
    runHandler([&] {
        // ItemClick comes before Click and goes by the row under the release. Both are in one
        // handler, so a failure in the first skips the second.
        if (i.isValid())
            emit ItemClick(ListItem(this, m_model->at(i.row()), i.row()));
        emit Click();
    });
}

void ListView::mouseDoubleClickEvent(QMouseEvent* e) {
    QTreeView::mouseDoubleClickEvent(e);
    // Cleared after the base class has run, since that may pass the second press on to
    // mousePressEvent, which sets the flag. A double click thus raises Click once, for its first
    // release, and then DblClick.
    m_pressedOnView = false;   // its release is no click
    if (e->button() == Qt::LeftButton)
        runHandler([this] { emit DblClick(); });
}

} // namespace ui
