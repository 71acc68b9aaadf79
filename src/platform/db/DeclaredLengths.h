#pragma once
#include <QHash>
#include <QString>

namespace db {

class Connection;

/// The declared lengths of a database-qualified table's character columns
/// ("Hemodialysis..tbHemoMaster"), by lower-case column name: the characters each
/// column holds, beyond which a save is refused. A column without one (text of
/// any length), or a table the engine does not have, is not listed. A window
/// gives its boxes these lengths, so that typing stops where the save would refuse.
QHash<QString, int> declaredLengths(Connection& c, const QString& table);

} // namespace db
