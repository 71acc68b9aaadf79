#pragma once
#include <QString>

namespace db { class Connection; }

namespace hospitaldb {

/// Gives a stay the departments' charge allowances that billing starts every
/// stay with (every department may charge the account), unless the stay has its
/// row already: billing's own changes (a department on cash basis) stay. Joins
/// the caller's transaction.
void addStayAllowances(db::Connection& c, const QString& idNum);

/// The same for every stay that has a dialysis registration.
void addRegisteredStaysAllowances(db::Connection& c);

} // namespace hospitaldb
