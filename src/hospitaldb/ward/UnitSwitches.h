#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include "WardTables.h"

namespace db {
class Connection;
}

namespace hospitaldb {

/// One of the unit's switches (a column of its settings rows) and what it holds.
struct UnitSwitch {
    QString table;        ///< "Hemodialysis..tbKidneySettings"
    WardColumn column;
    QString value;        ///< as a file would give it; empty when not set
    bool set = false;     ///< its row is there and the switch holds a value
    /// The name a keeper gives set-unit: the column's, or "table.column" where
    /// both rows have a column of that name.
    QString name;
};

/// Every switch of the unit's two settings rows, in the schema's order.
QList<UnitSwitch> unitSwitches(db::Connection& c);

/// Sets one switch by its name (any case) to `value`, checked as a loaded value
/// is (type, length, the code it must find); the row is made when there is none.
/// Refuses an unknown name or a value the switch cannot take. Gives the switch as
/// it is now.
UnitSwitch setUnitSwitch(db::Connection& c, const QString& name, const QString& value);

/// What a ward still lacks before it can work, one line each with the command
/// that fills it: the hospital, an employee, every master that must have rows
/// and has none, every switch the unit needs that is not set. Empty when none.
QStringList wardGaps(db::Connection& c);

} // namespace hospitaldb
