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

void UpdateLoginRemarks(const QString& employee, const QString& remarks) {
    // Both writes go to the server together.
    db::Transaction tx(db());
    SharedUserLogs().Update_LogFile(employee, remarks);
    db().call("Hemodialysis..SP_Hemo_UserLogin_Update", {employee});
    tx.commit();
}

} // namespace session
