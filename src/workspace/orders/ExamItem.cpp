/*
 * Turns catalogue rows into tickable list items and keeps the orders grid that those ticks fill.
 * makeExamItem lays out an item's text, addExamItem stores the fields under the item's roles, and
 * examOf reads them back, so nothing has to be parsed out of the text. That text is also the key
 * between list and grid: findLine compares it with the STRING cell, and removeLine takes the row
 * found. Row 1 must exist even in an empty grid, because placeLine and isEmpty judge emptiness by
 * its DEPT cell.
 */
#include "workspace/orders/ExamItem.h"

#include <QListWidget>

#include "platform/ui/FlexGrid.h"

namespace workspace {

namespace {
enum Role { kRoleDept = Qt::UserRole + 1, kRoleSection, kRoleCode, kRoleName };
} // namespace

ExamItem makeExamItem(const QString& description, const QString& dept, const QString& section, const QString& code) {
    ExamItem item;
    const QString head = description.left(1).toUpper() + description.mid(1, 44).toLower();
    const int length = int(head.trimmed().size());
    item.name = head;
    item.dept = dept.trimmed();
    item.section = section.trimmed();
    item.code = code;
    // The filler brings the name part to 50 characters: "Chest pa" has 8, so 5 + 45 - 8 = 42
    // blanks follow. A full 45-character name gets 5.
    QString text = head + QString(length < 45 ? 5 + 45 - length : 5, QLatin1Char(' '));
    // The laboratory's code follows its section; the others' a blank.
    text += dept == QLatin1String("LB") ? QStringLiteral("LB") + item.section.leftJustified(3, QLatin1Char(' '))
                                        : item.dept + QLatin1Char(' ');
    // Code "12" becomes "  12"; a code longer than four characters is kept whole.
    text += code.rightJustified(4, QLatin1Char(' '));
    item.text = text;
    return item;
}

QString departmentItemText(const QString& itemName, const QString& revenueID) {
    return itemName.trimmed() + QString(30, QLatin1Char(' ')) + revenueID.trimmed();
}

QListWidgetItem* addExamItem(QListWidget* list, const ExamItem& exam) {
    auto* item = new QListWidgetItem(exam.text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    item->setData(kRoleDept, exam.dept);
    item->setData(kRoleSection, exam.section);
    item->setData(kRoleCode, exam.code);
    item->setData(kRoleName, exam.name);
    // The flags, tick state and data were set before the item had a list, so they signalled
    // nothing; the blocker keeps the insertion quiet too.
    const QSignalBlocker quiet(list);
    list->addItem(item);
    return item;
}

ExamItem examOf(const QListWidgetItem* item) {
    if (!item)
        return {};
    return {item->data(kRoleName).toString(), item->data(kRoleDept).toString(), item->data(kRoleSection).toString(),
            item->data(kRoleCode).toString(), item->text()};
}

void untick(QListWidgetItem* item) {
    if (!item || item->checkState() == Qt::Unchecked)
        return;
    QListWidget* list = item->listWidget();
    // Blocking the list keeps its click handler from taking this for the user's untick. An item in
    // no list gives a null pointer, which QSignalBlocker accepts.
    const QSignalBlocker quiet(list);
    item->setCheckState(Qt::Unchecked);
}

namespace orders {

int placeLine(ui::FlexGrid& grid) {
    if (grid.TextMatrix(1, Dept).isEmpty())
        return 1;
    grid.setRows(grid.Rows() + 1);
    // With 3 rows the grid grows to 4 and the new line is row 3.
    return grid.Rows() - 1;
}

int findLine(const ui::FlexGrid& grid, const QString& itemText) {
    for (int row = 1; row < grid.Rows(); ++row)
        if (grid.TextMatrix(row, String) == itemText)
            return row;
    // Row 0 is not searched, so 0 can stand for "none"; removeLine ignores it.
    return 0;
}

void removeLine(ui::FlexGrid& grid, int row) {
    if (row < 1 || row >= grid.Rows())
        return;
    // More than two rows means the heading and at least two lines, so a row can go and row 1 still
    // exists.
    if (grid.Rows() > 2) {
        grid.RemoveItem(row);
        return;
    }
    for (int col : {Dept, Code, Description, Qty, Section, List, Stat, Remarks, String, Index})
        grid.setTextMatrix(row, col, QString());
    grid.setRowData(row, 0);   // the row's line is gone with it
}

bool isEmpty(const ui::FlexGrid& grid) { return grid.TextMatrix(1, Dept).isEmpty(); }

int lineCount(const ui::FlexGrid& grid) {
    int lines = 0;
    for (int row = 1; row < grid.Rows(); ++row)
        if (!grid.TextMatrix(row, Dept).trimmed().isEmpty()) ++lines;
    return lines;
}

} // namespace orders

QString examAmountText(const QVariant& amount) {
    if (amount.isNull() || !amount.isValid())
        return {};
    bool ok = false;
    const double value = amount.toDouble(&ok);
    if (!ok)
        return {};
    QString digits = QString::number(value, 'f', 2);
    // Testing for the period protects whole numbers: "350.00" loses two zeros and the period, then
    // stops at "350".
    while (digits.contains(QLatin1Char('.')) && (digits.endsWith(QLatin1Char('0')) || digits.endsWith(QLatin1Char('.'))))
        digits.chop(1);
    return value < 0 ? digits : QLatin1Char(' ') + digits;
}

} // namespace workspace
