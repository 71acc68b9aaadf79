#include "clsUserLogs.h"

#include "platform/db/Connection.h"
#include "session/Session.h"

namespace {

// Appends to the employee's current login row (the latest open one) in one
// statement, which holds the row while it writes: an append from another
// workstation waits for ours and then adds to what we wrote. Without an open
// row it changes nothing.
constexpr auto kAppendToCurrentLogin =
    "update Hemodialysis..tbHemo_UserLogin set Remarks = coalesce(Remarks, '') || ? "
    "where logsequence = (select max(logsequence) from Hemodialysis..tbHemo_UserLogin "
    "where EmployeeID = ? and LogOutDate is null)";

} // namespace

void clsUserLogs::Update_LogFile(const QString& employeeID, const QString& remarks) {
    session::appendLoginRemarks(session::db(), employeeID, remarks);
}

namespace session {

clsUserLogs& SharedUserLogs() {
    static clsUserLogs instance;
    return instance;
}

void appendLoginRemarks(db::Connection& c, const QString& employeeID, const QString& remarks) {
    // A record nobody waits for: it goes with the next statement, or the open transaction's commit.
    c.defer(QString::fromLatin1(kAppendToCurrentLogin), {remarks, employeeID.trimmed()});
}

} // namespace session
