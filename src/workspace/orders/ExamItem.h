#pragma once
#include <QString>
#include <QVariant>

class QListWidget;
class QListWidgetItem;

namespace ui { class FlexGrid; }

namespace workspace {

/// One examination of a catalogue list: what ordering needs, carried by the list
/// item itself, and the item's text as the nurse sees it (name, department,
/// laboratory section and code at their fixed places, for the fixed-pitch lists).
struct ExamItem {
    QString name;      ///< the name part as shown (initial capital, at most 45 characters)
    QString dept;      ///< "LB", "XR", "US", "PT", "CT", "PA", "AU", "HS" or "NU"
    QString section;   ///< laboratory section, trimmed; empty for the other departments
    QString code;      ///< examination code as stored, whatever its length
    QString text;      ///< the item's text
};

/// The item text of a catalogue row: name part, filler to character 50, the
/// department text ("LB" or the code and a blank), the laboratory's section padded
/// to three, and the code right-aligned in four characters.
ExamItem makeExamItem(const QString& description, const QString& dept, const QString& section, const QString& code);
/// The other-departments item: the trimmed name, 30 blanks, the trimmed code.
QString departmentItemText(const QString& itemName, const QString& revenueID);

/// Adds the item to a sorted list with a tick box, unticked, the examination kept on it.
QListWidgetItem* addExamItem(QListWidget* list, const ExamItem& item);
/// The examination an item carries; empty fields for an item without one.
ExamItem examOf(const QListWidgetItem* item);
/// Takes the tick off without running the list's click.
void untick(QListWidgetItem* item);

// The orders grid: 21 columns, a line empty while its DEPT is; its writers put a
// new line into row 1 when the grid is empty, otherwise at the end.
namespace orders {
enum Column {
    Dept = 1, Code, Description, Qty, Amount, Section, Stat, Remarks, List, String, Index, Reasons,
    Specimen17 = 17,
};
constexpr int kColumns = 21;
/// The row a new line goes to (row 1 when the grid is empty, else one added at the end).
int placeLine(ui::FlexGrid& grid);
/// The first line whose STRING cell holds the item text; 0 when none.
int findLine(const ui::FlexGrid& grid, const QString& itemText);
/// Removes a line; the only line is emptied instead (its DEPT to INDEX cells).
void removeLine(ui::FlexGrid& grid, int row);
/// True when the grid holds no line.
bool isEmpty(const ui::FlexGrid& grid);
/// The orders the grid holds (rows with a department).
int lineCount(const ui::FlexGrid& grid);
} // namespace orders

/// An amount as the price query gives it, as text: a blank before a number that is
/// not negative, a period, no grouping, no trailing zeros (" 350", " 125.5").
/// A Null amount is no price: empty text.
QString examAmountText(const QVariant& amount);

} // namespace workspace
