/*
 * Draws a request number on the caller's connection, using the session's RequestRevenueID.
 */
#include "RequestNumber.h"

#include "Session.h"
#include "hospitaldb/NumberSeries.h"
#include "platform/db/Connection.h"

namespace session {

QString DrawRequestNumber(db::Connection& c) {
    return hospitaldb::drawNumber(c, hospitaldb::series::request(state().RequestRevenueID));
}

} // namespace session
