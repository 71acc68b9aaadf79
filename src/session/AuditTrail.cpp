#include "AuditTrail.h"

#include "platform/db/Connection.h"
#include "session/Session.h"
#include "session/clsUserLogs.h"

namespace session {

void SaveAuditTrail_UserLogFile(const QString& department, const QString& user, const QString& remarks) {
    db().call("Clinical_Area..spSaveUserLogs", {department, user, remarks});
}

void SaveAuditTrail_UserLogFile(const QString& department, const QString& user, const QString& remarks,
                                const QDateTime& at) {
    db().call("Clinical_Area..spSaveUserLogs", {department, user, remarks, at});
}

namespace {

// The remarks appended and the row stamped in one statement on the employee's
// current login row (the latest open one), which it holds while it writes: an
// append from another workstation waits for ours and then adds to it. Without an
// open row it changes nothing.
constexpr auto kAppendAndStamp =
    "update Hemodialysis..tbHemo_UserLogin set Remarks = coalesce(Remarks, '') || ?, LastActivity = ? "
    "where logsequence = (select max(logsequence) from Hemodialysis..tbHemo_UserLogin "
    "where EmployeeID = ? and LogOutDate is null)";

} // namespace

void UpdateLoginRemarks(const QString& employee, const QString& remarks) {
    // Nobody waits for its answer: it goes with the next statement, or the open transaction's commit.
    db().defer(QString::fromLatin1(kAppendAndStamp), {remarks, db().now(), employee.trimmed()});
}

} // namespace session
