/*
 * Builds the words by which a message names a box, a check or a grid cell. A control goes by its
 * accessible name, else by captions on or beside it, which cleaned strips of their marks; a cell
 * goes by its column's heading in row 0. Names built this way can repeat, and makeUnique then
 * numbers the repeats.
 */
#include "SheetFields.h"

#include <QAbstractButton>
#include <QHash>
#include <QLabel>
#include <QWidget>

#include "platform/ui/DateTyping.h"
#include "platform/ui/FlexGrid.h"

namespace treatment {

namespace {

QString cleaned(QString caption) {
    // Each & goes, and colons go from the end only: "&Gait :" becomes "Gait".
    caption.remove(QLatin1Char('&'));
    caption = caption.simplified();
    while (caption.endsWith(QLatin1Char(':'))) caption = caption.chopped(1).trimmed();
    return caption;
}

// The caption at the left of the control's row, nearest to it; empty when none.
QString rowCaption(const QWidget* control) {
    const QWidget* parent = control->parentWidget();
    if (!parent) return {};
    const QRect at = control->geometry();
    const QLabel* best = nullptr;
    for (const QLabel* l : parent->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        const QRect g = l->geometry();
        // Both geometries are relative to the same parent, so they compare directly; a label
        // counts when it starts left of the control and overlaps its height.
        if (g.left() >= at.left() || g.bottom() < at.top() || g.top() > at.bottom()) continue;
        if (!best || g.right() > best->geometry().right()) best = l;
    }
    return best ? cleaned(best->text()) : QString();
}

} // namespace

QString fieldName(const QWidget* control) {
    QString name = cleaned(control->accessibleName());
    if (name.isEmpty()) {
        if (const auto* check = qobject_cast<const QAbstractButton*>(control)) {
            const QString own = cleaned(check->text()), row = rowCaption(control);
            // Without a row caption the check goes by its own text, or "box"; under "Gait" a check
            // without text becomes "Gait: other".
            if (row.isEmpty()) name = own.isEmpty() ? QStringLiteral("box") : own;
            else name = own.isEmpty() ? row + QStringLiteral(": other") : row + QStringLiteral(": ") + own;
        } else {
            name = cleaned(ui::boxCaption(control));
        }
    }
    return QStringLiteral("the ") + name;
}

QString cellName(const ui::FlexGrid& grid, int row, int col) {
    const QString rows = grid.accessibleName().isEmpty() ? QStringLiteral("reading") : grid.accessibleName();
    return QStringLiteral("the %1 of %2 %3").arg(grid.TextMatrix(0, col).trimmed(), rows).arg(row);
}

void makeUnique(QStringList& names) {
    QHash<QString, int> seen;
    for (QString& name : names) {
        if (name.isEmpty()) continue;
        // Counts the names as they came in: ID, ID, ID becomes ID, ID (2), ID (3).
        const int times = ++seen[name];
        if (times > 1) name += QStringLiteral(" (%1)").arg(times);
    }
}

QString tickedWord(bool ticked) { return ticked ? QStringLiteral("ticked") : QStringLiteral("not ticked"); }

} // namespace treatment
