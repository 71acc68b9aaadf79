#pragma once
#include <QModelIndexList>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace ui {

/// What a column of a list or grid holds, so that sorting by it orders by value:
/// texts without regard to case; dates as the windows show them ("mm/dd/yyyy",
/// "mm/dd/yyyy hh:mm:ss AM/PM") by the moment they name; amounts ("1,000.00",
/// "-25.50") by their value.
enum class ColumnKind { Text, Date, Amount };

/// The value a date or amount text sorts by (a date as yyyymmddhhmmss); nothing
/// when the text holds no value of that kind, and always nothing for Text.
std::optional<double> sortValue(ColumnKind kind, QStringView text);

/// The sort keys of one column, made once per row, so that a sort compares
/// ready keys instead of reading the texts again at every comparison. A text
/// that holds no value of the column's kind (an empty cell) sorts before every
/// value, and such texts among themselves as texts.
class ColumnSortKeys {
public:
    ColumnSortKeys(ColumnKind kind, int rows);
    void set(int row, const QString& text);
    /// The rows in sorted order; rows with equal keys keep their order.
    std::vector<int> order(bool descending) const;

private:
    bool less(int a, int b) const;

    ColumnKind m_kind;
    std::vector<double> m_values;   // NaN when the text holds no value
    std::vector<QString> m_texts;   // case-folded; kept for texts without a value
};

/// The model's indexes after a sort that moved each row r to newRow[r], for
/// changePersistentIndexList, so that selections and handles follow their rows.
QModelIndexList movedRows(const QAbstractItemModel& model, const QModelIndexList& before,
                          const std::vector<int>& newRow);

} // namespace ui
