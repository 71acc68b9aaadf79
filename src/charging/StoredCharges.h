#pragma once
#include <QList>
#include <QString>

#include "charging/ChargeLine.h"
#include "session/StoredTry.h"

// A posting whose answer was lost, found stored at the next Save after the nurse
// changed the lines since: what its slip holds stays posted, and only what it does
// not hold stays on screen, for a slip of its own. A posted line is never changed
// in place: its slip is printed as the posting's paper and its stock is issued, so
// a change to it is posted as a line of its own (units added), or left to its
// cancellation from the list (units taken off, a line removed, another value
// changed), in words that say so. The slip's requesting doctors stay as posted.
// Each window that charges (Post Charge, the receivable entry) splits so.
namespace charging {

/// What one try of a charge entry sends: the requesting doctors and the grid's
/// lines, each with its identity.
struct ChargeTry {
    QString doctorId, doctorName, doctorId2;
    QList<ChargeLine> lines;   ///< the grid's lines as sent
    QList<int> posted;         ///< those complete for posting (the others are left out)
};

/// The try a window sends for `lines` under `context`.
ChargeTry chargeTry(const ChargeContext& context, const QList<ChargeLine>& lines);

/// What a try sends, as the matching of stored tries reads it: the lines it
/// posts with every value they carry, and the requesting doctors.
session::Tried triedOf(const ChargeTry& t);

struct StoredSplit {
    QList<ChargeLine> left;   ///< what stays on screen, in the grid's order
    QString stored;           ///< what the stored slips hold, in the nurse's words
    QString leftSaid;         ///< what stays on screen (empty: nothing)
};

/// `held`: what the stored tries hold (each line on the slip it went to); `now`:
/// the work on screen. A line a slip holds as it is on screen goes from the
/// screen; a line added since (or one a posting left out as incomplete) stays; a
/// line whose quantity alone was raised since stays as the units added, at its
/// unit price (a line of its own). A line otherwise changed since (its quantity
/// lowered, its dosage, location, stat, price or any other value), and one
/// removed since, stay as posted: the words name what changed and say to cancel
/// it from the list. Changed doctors are named and stay as posted on the slip.
StoredSplit splitStored(const session::StoredWork& held, const ChargeTry& now);

} // namespace charging
