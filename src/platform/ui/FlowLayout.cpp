/*
 * Breaks a run of layout items into rows that fit a given width. One pass, arrange, does the work
 * for both callers: heightForWidth runs it to measure and setGeometry to place, so the height
 * reported and the rows laid out follow the same breaks. The item list owns its items until takeAt
 * hands one out, and empty (hidden) items take neither room nor gap.
 */
#include "FlowLayout.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace ui {

FlowLayout::FlowLayout(QWidget* parent) : QLayout(parent) {}

FlowLayout::~FlowLayout() {
    // takeAt returns null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { m_items.append(item); }

int FlowLayout::count() const { return int(m_items.size()); }

QLayoutItem* FlowLayout::itemAt(int index) const { return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr; }

QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const { return {}; }

bool FlowLayout::hasHeightForWidth() const { return true; }

int FlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize FlowLayout::minimumSize() const {
    QSize size;
    // The widest and the tallest item set the minimum, since each may end up alone in a row; the
    // height of further rows comes from heightForWidth.
    for (const QLayoutItem* item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
    // One row: as wide as every item side by side.
    int width = 0, height = 0, shown = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        width += item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
        ++shown;
    }
    const QMargins m = contentsMargins();
    return {width + std::max(0, shown - 1) * gap() + m.left() + m.right(), height + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::gap() const {
    if (spacing() >= 0)
        return spacing();
    const QWidget* owner = parentWidget();
    return owner ? owner->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, owner) : 6;
}

int FlowLayout::arrange(const QRect& rect, bool place) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int gap = this->gap();
    int top = area.top();
    QList<QLayoutItem*> row;
    int rowWidth = 0, rowHeight = 0;
    const auto finishRow = [&] {
        int x = area.left();
        for (QLayoutItem* item : row) {
            // An item wider than the area is cut to it, but not below its own minimum, so it can
            // still stick out.
            const QSize s = item->sizeHint().boundedTo(QSize(area.width(), QWIDGETSIZE_MAX)).expandedTo(item->minimumSize());
            if (place)
                item->setGeometry(QRect(QPoint(x, top + (rowHeight - s.height()) / 2), s));
            x += s.width() + gap;
        }
        if (!row.isEmpty())
            top += rowHeight + gap;
        row.clear();
        rowWidth = rowHeight = 0;
    };
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize s = item->sizeHint().expandedTo(item->minimumSize());
        // With width 100 and gap 6, three items 40 wide break after the second: 40+6+40 = 86 fits,
        // 86+6+40 = 132 does not. An empty row takes any item, however wide.
        if (!row.isEmpty() && rowWidth + gap + s.width() > area.width())
            finishRow();
        rowWidth += (row.isEmpty() ? 0 : gap) + s.width();
        rowHeight = std::max(rowHeight, s.height());
        row.append(item);
    }
    finishRow();
    const QMargins m = contentsMargins();
    // Every finished row added a gap below it, so the last is taken off; with no rows this would
    // be negative, hence the 0.
    return std::max(0, top - gap - area.top()) + m.top() + m.bottom();
}

} // namespace ui
