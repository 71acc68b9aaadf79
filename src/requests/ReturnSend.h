#pragma once
#include <QList>
#include <QString>

#include "platform/text/Money.h"

namespace db { class Connection; }

namespace requests {

/// One returned line as the return window sends it: the texts of its cells.
struct ReturnLine {
    QString chargeSlip, code, qtyIssued, qtyReturned, amount;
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

/// What a stay still holds of an item issued on a charge slip, as a return may
/// take it back: read through INVENTORY..Pharma_GetReturnable.
struct Returnable {
    double issued = 0;      ///< what was issued on the slip
    double returnable = 0;  ///< issued less what is cancelled, returned or pending
    text::Money unit;       ///< what one unit was charged; 0 for an item of a package
    QString packageId;      ///< the package the item was issued in; empty when charged by itself
    bool isPackageItem() const { return !packageId.isEmpty(); }
};
Returnable returnable(db::Connection& c, const QString& idNum, const QString& chargeSlip, const QString& code,
                      bool supplies);

/// Writes the send in one transaction: the credit memo drawn (skipping used
/// numbers), the user's old print lines of that memo erased, then per line the
/// return request, the bill adjustment and the reason on the memo's stock-card
/// rows. Returns the credit memo. The lines are checked first, under a lock on
/// the stay's returns so that two workstations cannot both return the same
/// units: a quantity below 1, an item not issued to the stay in this mode on that
/// slip, or more than the stay still holds of it is a db::Error naming the item.
/// Each line is credited at what its units were charged (nothing, and no bill
/// adjustment, for an item of a package). No stay, no line or a refused line is a
/// db::Error before the memo is drawn; a db::Error leaves nothing written.
QString SendReturns(db::Connection& c, const ReturnSend& send);

} // namespace requests
