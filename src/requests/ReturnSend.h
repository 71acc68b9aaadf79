#pragma once
#include <QList>
#include <QString>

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

/// Writes the send in one transaction: the credit memo drawn (skipping used
/// numbers), the user's old print lines of that memo erased, then per line the
/// return request, the bill adjustment and the reason on the memo's stock-card
/// rows. Returns the credit memo. No stay or no line is a db::Error before the
/// memo is drawn; a db::Error leaves nothing written.
QString SendReturns(db::Connection& c, const ReturnSend& send);

} // namespace requests
