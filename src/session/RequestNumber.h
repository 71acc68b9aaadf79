#pragma once
#include <QString>

namespace db { class Connection; }

namespace session {

/// The next number of the unit's supply, medicine and examination requests: the
/// unit's RequestRevenueID followed by the counter of HemoDialysis..tbNurseHemoSlip,
/// advanced by one atomic statement ("HD17" after a stored 16). Call it inside the
/// saving transaction, so a save that fails gives its number back and two
/// workstations never share one. A missing counter row is a db::Error.
QString DrawRequestNumber(db::Connection& c);

} // namespace session
