#pragma once
#include "Connection.h"

#include <QString>

namespace db {

/// Day arithmetic written once for both engines. A statement may use
///   DayOf(x)               the date of x, its time dropped
///   MonthOf(x)             the first day of x's month (for grouping by month)
///   DaysBetween(a, b)      whole days from the date of a to the date of b
///   WithinDays(x, a, b)    x falls on a day from a to b, both whole days
/// and gets them back in the engine's own SQL. Each argument appears once in
/// what comes back, in its place, so "?" values keep their order. Quoted text
/// is left alone; a call with the wrong number of arguments is a db::Error.
QString portableDates(const QString& sql, Engine engine);

} // namespace db
