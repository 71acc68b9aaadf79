#pragma once
#include <QList>
#include <QString>

#include "charging/ChargeLine.h"

// A posting whose answer was lost, found stored at the next Save after the nurse
// changed the lines since: what its slip holds stays posted, and only what it does
// not hold stays on screen, for a slip of its own. A posted line is never changed
// in place: its slip is printed as the posting's paper and its stock is issued, so
// a change to it is posted as a line of its own (units added), or left to its
// cancellation from the list (units taken off, a line removed), in words that say so.
namespace charging {

struct StoredSplit {
    QList<ChargeLine> left;   ///< what stays on screen, in the grid's order
    QString stored;           ///< what the stored slip holds, in the nurse's words
    QString leftSaid;         ///< what stays on screen (empty: nothing)
};

/// `sent`: the grid's lines at the try that is stored on `slip`; `now`: its lines
/// now. A line the slip holds as it is on screen goes from the screen; a line
/// added since (or one the posting left out as incomplete) stays; a line whose
/// quantity was raised since stays as the units added, at its unit price. A line
/// lowered or otherwise changed since, and one removed since, stay as posted: the
/// words name them and say to cancel them from the list.
StoredSplit splitStored(const ChargeContext& context, const QString& slip, const QList<ChargeLine>& sent,
                        const QList<ChargeLine>& now);

} // namespace charging
