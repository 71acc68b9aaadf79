#pragma once
#include <QList>
#include <QString>

#include "hospitaldb/StayMoney.h"
#include "platform/db/Error.h"
#include "platform/text/Figure.h"
#include "session/StoredTry.h"

namespace db { class Connection; }

namespace requests {

/// One returned line as the return window sends it: its slip and code, and its
/// quantities and amount read once from their cells; `id` is the line's identity
/// on screen (see session::LineId), which the send does not write.
struct ReturnLine {
    QString chargeSlip, code;
    text::Figure<text::Quantity> qtyIssued, qtyReturned;
    text::Figure<text::Money> amount;
    session::LineId id = 0;
};

/// A send of returned lines under one credit memo.
struct ReturnSend {
    QString hospNum, idNum;   ///< as the header shows them
    bool supplies = false;    ///< "CC" supplies, else "PC" medicines
    QString user;             ///< the validated user
    QString reason;           ///< the validated reason, trimmed
    QString station;          ///< the unit's station code
    QList<ReturnLine> lines;
};

/// A send refused for one of its lines: `line` is its position in the send's lines.
class LineRefused : public db::Error {
public:
    LineRefused(const QString& message, int line) : db::Error(message), line(line) {}
    int line;
};

/// What a stay still holds of an item issued on a charge slip, as a return may
/// take it back, in this mode (supplies or medicines).
using Returnable = hospitaldb::ItemHolding;
Returnable returnable(db::Connection& c, const QString& idNum, const QString& chargeSlip, const QString& code,
                      bool supplies);

/// Writes the send in one transaction: the credit memo drawn (skipping used
/// numbers), the user's old print lines of that memo erased, then per line the
/// return request with what it takes of each issue (fixed: the pharmacy posts
/// it so), the bill adjustment and the reason on the memo's stock-card
/// rows. Lines of one charge slip and item are one line (their quantities
/// summed). Returns the credit memo. The lines are checked first, holding the
/// stay's money lock so that no other change of its money (a second return of
/// the same units, a cancellation) comes between: a stay whose bill Billing
/// closed, a quantity below 1, an item not issued to the stay in this mode on
/// that slip, more than the stay still holds of it, or a credit that would take
/// the stay's net below zero is a db::Error naming the items (and the
/// discount's slip); a refused line is a LineRefused. A quantity that is not a
/// plain number, or has more decimal places than a quantity keeps, is refused
/// naming its item, and so is a reason no engine keeps whole (a NUL, half of a
/// character). Each line takes its units from the item's charged lines on the
/// slip in the order issued, and credits for each its share of what that line
/// was charged, the whole remaining quantity of a line exactly what remains of
/// it (hospitaldb::ItemHolding::take; nothing, and no bill adjustment, for an
/// item billed in a package). No stay, no line
/// or a refused line is a db::Error before the memo is drawn; a db::Error leaves
/// nothing written.
QString SendReturns(db::Connection& c, const ReturnSend& send);

} // namespace requests
