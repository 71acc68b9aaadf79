#include "clsUserLogs.h"

#include <optional>

#include "platform/db/Connection.h"
#include "session/Session.h"

namespace {

// Locks the employee's current login row (the latest open one) and reads its
// remarks in one statement: an append from another workstation waits here until
// ours is committed, and then reads what we wrote.
constexpr auto kLockCurrentLogin =
    "update Hemodialysis..tbHemo_UserLogin set Remarks = Remarks "
    "where logsequence = (select max(logsequence) from Hemodialysis..tbHemo_UserLogin "
    "where EmployeeID = ? and LogOutDate is null) "
    "returning Remarks";

} // namespace

void clsUserLogs::Update_LogFile(const QString& employeeID, const QString& remarks) {
    session::appendLoginRemarks(session::db(), employeeID, remarks);
}

namespace session {

clsUserLogs& SharedUserLogs() {
    static clsUserLogs instance;
    return instance;
}

bool appendLoginRemarks(db::Connection& c, const QString& employeeID, const QString& remarks) {
    const QString employee = employeeID.trimmed();
    // A transaction of its own only outside the caller's (a caller writing more joins them).
    std::optional<db::Transaction> own;
    if (c.transactionDepth() == 0) own.emplace(c);
    const db::Recordset open = c.query(kLockCurrentLogin, {employee});
    if (open.Eof()) {
        if (own) own->commit();
        return false;
    }
    // The update procedure takes the whole text, old and new.
    c.call("Hemodialysis..sp_Hemo_UpdateLogRemarks", {employee, open.text("Remarks") + remarks});
    if (own) own->commit();
    return true;
}

} // namespace session
