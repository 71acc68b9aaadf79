#include "RequestNumber.h"

#include "Session.h"
#include "platform/db/Connection.h"

namespace session {

QString DrawRequestNumber(db::Connection& c) {
    const qint64 next = c.increment(QStringLiteral("HemoDialysis..tbNurseHemoSlip"), QStringLiteral("RequestNum"));
    return state().RequestRevenueID + QString::number(next);
}

} // namespace session
