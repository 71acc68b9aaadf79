#pragma once
#include <QString>

#include "charging/ChargeLine.h"

namespace db { class Connection; }

// The receivable mode of charge entry: late charges to a stay chosen in the
// window. What sets it apart from the post-charge window are the settings and
// hooks it puts into the posting's context; lines, pricing and posting are the
// engine's.
namespace charging {

/// Whether the stay no longer takes late charges: its Latecharges is false (true
/// or unset still takes them). A number that is neither an admission (all digits)
/// nor a visit (ending in "B") is never closed. A stay without a row is an error
/// (db::Error).
bool lateChargesClosed(db::Connection& c, const QString& idNum);

/// "Patient`s account has already been closed." with its instruction.
QString lateChargesClosedMessage();

/// Sets the receivable mode into a context: the patient type of its own number,
/// the audit text, the late-charges check again inside the posting, billing's
/// late-charges mark after the lines, and the paid-fee refusal of a cancellation.
void setReceivableMode(ChargeContext& context);

} // namespace charging
