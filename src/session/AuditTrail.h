#pragma once
#include <QDateTime>
#include <QString>

namespace session {

/// Writes one audit-trail line (Clinical_Area..spSaveUserLogs) on the session's
/// connection. The texts reach the server exactly as given; the server dates the
/// line. clsGlobal's member of the same name calls this.
void SaveAuditTrail_UserLogFile(const QString& department, const QString& user, const QString& remarks);
/// The same inside a save that read the server's clock already: the line is dated `at`.
void SaveAuditTrail_UserLogFile(const QString& department, const QString& user, const QString& remarks,
                                const QDateTime& at);

/// The pair the windows run after a logged action: append the remarks to the
/// employee's login record (SharedUserLogs().Update_LogFile), then stamp the
/// record (Hemodialysis..SP_Hemo_UserLogin_Update) with the same employee code.
void UpdateLoginRemarks(const QString& employee, const QString& remarks);

} // namespace session
