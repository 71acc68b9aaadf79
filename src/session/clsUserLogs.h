#pragma once
#include <QString>

namespace db { class Connection; }

/// Writes the login remarks: each logged action appends its text to the
/// employee's open login record in Hemodialysis..tbHemo_UserLogin.
class clsUserLogs {
public:
    /// Appends the remarks, with nothing between, to the employee's current open
    /// login row, on the session's connection. Without an open row nothing changes.
    void Update_LogFile(const QString& employeeID, const QString& remarks);
};

namespace session {

/// The one clsUserLogs of the session, created on first use.
clsUserLogs& SharedUserLogs();

/// Update_LogFile on a given connection (see db::Connection::defer).
void appendLoginRemarks(db::Connection& c, const QString& employeeID, const QString& remarks);

} // namespace session
