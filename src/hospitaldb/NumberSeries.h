#pragma once
#include <QString>

namespace db { class Connection; }

namespace hospitaldb {

/// Draws the next number of a series whose numbers also live in a table's
/// column: one more than the larger of the series' counter (counterTable's one
/// row, column LastNumber) and the largest all-digit value of the column. One
/// atomic statement, joining the caller's transaction, so two workstations
/// never get the same number; values with anything but digits never raise it.
/// Table and column names come from code. A missing counter row is a db::Error.
qint64 drawNumberAbove(db::Connection& c, const QString& counterTable, const QString& table, const QString& column);

} // namespace hospitaldb
