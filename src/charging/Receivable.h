#pragma once
#include <QList>
#include <QString>

#include <optional>

#include "charging/ChargeLine.h"
#include "charging/ChargePosting.h"
#include "platform/db/Recordset.h"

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

/// Whether a chosen stay may take late charges, on the session's connection;
/// when not, the user is shown why: the closed-account message, the closed-bill
/// message of a stay billed and not yet discharged (the posting would refuse it),
/// or the error of a read that failed (such a stay is refused, never taken as open).
bool takesLateCharges(const QString& idNum);

/// The chosen stay's row of the registered-visit list (an outpatient) or the
/// confined-patient list (an inpatient): FirstName, LastName, MiddleName, IdNum,
/// HospNum, and an admission's RoomClassID and RoomID. No row when not listed.
db::Recordset readChosenStay(bool outpatient, const QString& idNum);

/// Sets the receivable mode into a context: the patient type of its own number,
/// the audit text, the late-charges check again inside the posting, billing's
/// late-charges mark after the lines, and the paid-fee refusal of a cancellation.
void setReceivableMode(ChargeContext& context);

/// The first fault of the class-rate receivable entry's lines: its index and
/// the message.
struct LineFault {
    int line = -1;
    Refusal refusal;
    bool zeroAmount = false;   ///< the line has no amount (the cursor goes to its department)
};

/// The class-rate receivable entry's checks, in line order: first a line with a
/// description but no codes, a code without a department, a department without
/// a code or without a quantity; then a line with a department and no amount.
std::optional<LineFault> checkClassRateLines(const QList<Charge>& lines);

/// Sets the class-rate receivable entry's mode: the receivable mode, plus its
/// line checks, no requesting doctor, amounts typed without a price, every line
/// without stock posted as its charging row followed by billing's cash update.
void setClassRateMode(ChargeContext& context);

} // namespace charging
