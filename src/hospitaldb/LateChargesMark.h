#pragma once
#include <QString>

#include "platform/db/Connection.h"

namespace db { class Recordset; }

// Billing's mark of a stay (admission number, or visit number ending in "B")
// that holds late charges, in a status ('0': not yet billed), stamped with the
// server's time. An unknown stay is an error, so the posting that marks it fails
// whole. A posting takes the mark in two steps, so that it waits on no answer
// of its own: the stay's row is held and counted with the posting's first reads,
// and the mark is sent without waiting once that count is weighed.
namespace hospitaldb {

/// Holds the row the mark changes until the transaction ends (nothing waits for it).
void holdLateChargesRow(db::Connection& c, const QString& idNum);
/// How many rows the mark would change: one row (Stays).
db::Statement lateChargesRowCount(const QString& idNum);
/// Sends the mark of the stay whose rows `counted` (read by lateChargesRowCount
/// under holdLateChargesRow) holds; a db::Error, nothing sent, unless that is one.
void sendLateChargesMark(db::Connection& c, const QString& idNum, const QString& status, const db::Recordset& counted);

} // namespace hospitaldb
