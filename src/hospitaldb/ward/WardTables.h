#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace hospitaldb {

struct SchemaStep;

/// One column of a table a keeper loads, as the schema declares it: its type,
/// its declared length, whether a row must give it, the code it must find in
/// another table, and what it means (the schema's "--@column" line).
struct WardColumn {
    enum class Kind { Text, Integer, Number, Date, Timestamp };
    QString name;
    QString type;          ///< as declared: "VARCHAR(20)", "NUMERIC(14,2)", "DATE"
    Kind kind = Kind::Text;
    int length = 0;        ///< characters a text holds (0: any)
    int precision = 0;     ///< digits of a number (0: any) ...
    int scale = 0;         ///< ... of which decimals
    bool required = false; ///< NOT NULL without a default, or part of the key
    bool needed = false;   ///< a switch the unit cannot work without (see wardGaps)
    QString refTable;      ///< "Inventory..tbInvMaster": a code that must exist there ...
    QString refColumn;     ///< ... in this column
    /// The values it takes beyond its type, as its note gives them in braces: "0|1"
    /// (one of these), "0..100" (a number in this range), "hh:mm" (a time of day).
    /// Empty: whatever its type holds.
    QString domain;
    QString meaning;
    /// Why `text` cannot go into the column, in words that never repeat it (empty: it can).
    QString problemWith(const QString& text) const;
    /// `text`, which problemWith() took, as the value to store (null when empty).
    QVariant valueOf(const QString& text) const;
    /// A stored value in the form a file gives it (what export writes, what a load compares).
    QString textOf(const QVariant& stored) const;
};

/// A table the hospital's other programs keep and the program only reads (a
/// master), or one of the unit's two rows of switches, as the schema's
/// "--@table" line marks it.
struct WardTable {
    enum class Role { Master, Optional, Switches };
    QString name;          ///< "Inventory..tbInvMaster"
    Role role = Role::Master;
    QString meaning;
    QStringList key;       ///< the columns a row is found by (its primary key, or "--@key")
    QList<WardColumn> columns;   ///< those a file may give (not the database's own numbers)
    /// The table's own name without its database ("tbInvMaster").
    QString bareName() const { return name.section(QStringLiteral(".."), 1); }
    const WardColumn* column(const QString& name) const;   ///< by name, any case; null when none
};

/// Every table the schema's steps mark, with what the steps declare of it: the
/// masters in the order their codes depend on each other (a table after those its
/// codes are found in), then the switches.
QList<WardTable> describeWardTables(const QList<SchemaStep>& steps);
/// The same of the program's own schema (read once).
const QList<WardTable>& wardTables();
/// The masters alone, in the order of their codes.
QList<WardTable> wardMasters();
/// A master or a switches table by its name, with or without its database, in any
/// case ("tbInvMaster", "inventory..tbinvmaster"); none when the name is not one.
std::optional<WardTable> wardTable(const QString& name);
/// What a table's column is, for the keeper: "VARCHAR(20), required, a code of Inventory..tbInvMaster",
/// "SMALLINT, 0 or 1".
QString describeColumn(const WardColumn& column);

} // namespace hospitaldb
