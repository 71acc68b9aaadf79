#pragma once
#include <QString>
#include <QStringList>

namespace reporting {

/// A report query reads its parameters by name (":HospitalName"); the database
/// layer binds by position ("?"). Returns the statement with every name replaced
/// by "?" and the names in the order they occur, so that each gets its value
/// bound. Quoted text, quoted names, comments and "::" casts are left alone.
QString positionalSql(const QString& sql, QStringList* names);

} // namespace reporting
