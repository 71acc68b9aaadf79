#include "Procedures.h"

#include "hospitaldb/Employees.h"
#include "platform/db/Connection.h"
#include "platform/text/Dates.h"

namespace hospitaldb {

// One audit-trail line (department, user, remarks), dated by the server clock,
// or by a fourth value: the server's time that the caller's save read already.
// A record nobody waits for: it goes with the next statement, or the open
// transaction's commit.
db::Recordset spSaveUserLogs(db::Connection& c, const db::Args& a) {
    c.defer("insert into Clinical_Area..tbUserLogs (Department, UserID, Remarks, TransDate) values (?, ?, ?, ?)",
           {a.text(0), a.text(1), a.text(2), a.has(3) ? a.dateTime(3) : c.now()});
    return {};
}

namespace {

// Nothing in the program writes a log-out, so an employee gathers open login
// rows over time; the one that belongs to the current sign-in is the latest.
constexpr auto kCurrentLogin =
    "(select max(logsequence) from Hemodialysis..tbHemo_UserLogin where EmployeeID = ? and LogOutDate is null)";

// A day of the viewer's range, sent as a date or as a date text ("mm/dd/yyyy", ISO).
QDate dayArg(const db::Args& a, int i, const char* which) {
    QDate d = a.date(i);
    if (!d.isValid())
        d = text::parseDate(a.text(i));
    if (!d.isValid())
        throw db::Error(QStringLiteral("The audit trail's %1 date \"%2\" is not a date.")
                            .arg(QLatin1String(which), a.text(i)));
    return d;
}

// The audit lines of a department from the start day to the end day, both whole
// days, oldest first; an empty user ID lists every user. Columns TransDate, Remarks.
db::Recordset LoadUserLogs(db::Connection& c, const db::Args& a) {
    const QDate start = dayArg(a, 0, "start");
    const QDate end = dayArg(a, 1, "end");
    const QString user = a.text(3).trimmed();
    // Quoted names keep the columns' case on PostgreSQL too.
    static const QString allUsers = QStringLiteral(
        "select TransDate as \"TransDate\", Remarks as \"Remarks\" "
        "from Clinical_Area..tbUserLogs "
        "where Department = ? and TransDate >= ? and TransDate < ? "
        "order by TransDate, LogID");
    // Two statements rather than "(? = '' or ...)", so that each can use its index.
    static const QString oneUser = QStringLiteral(
        "select TransDate as \"TransDate\", Remarks as \"Remarks\" "
        "from Clinical_Area..tbUserLogs "
        "where Department = ? and %1 and TransDate >= ? and TransDate < ? "
        "order by TransDate, LogID").arg(employeeCodeIs(QStringLiteral("UserID")));
    const QString department = a.text(2).trimmed();
    const QDateTime from(start, QTime(0, 0));
    const QDateTime to(end.addDays(1), QTime(0, 0));
    if (user.isEmpty())
        return c.query(allUsers, {department, from, to});
    return c.query(oneUser, {department, user, from, to});
}

// Sets the whole remarks of the employee's current login row; callers send the
// old remarks with their addition. Returns nothing.
db::Recordset sp_Hemo_UpdateLogRemarks(db::Connection& c, const db::Args& a) {
    const QString employee = a.text(0).trimmed();
    c.send(QStringLiteral("update Hemodialysis..tbHemo_UserLogin set Remarks = ? where logsequence = ")
               + QLatin1String(kCurrentLogin),
           {a.text(1), employee});
    return {};
}

// Stamps the employee's current login row with the server time of the last
// logged action (LastActivity); no open row, nothing happens. Returns nothing.
db::Recordset SP_Hemo_UserLogin_Update(db::Connection& c, const db::Args& a) {
    const QString employee = a.text(0).trimmed();
    c.send(QStringLiteral("update Hemodialysis..tbHemo_UserLogin set LastActivity = ? where logsequence = ")
               + QLatin1String(kCurrentLogin),
           {c.now(), employee});
    return {};
}

} // namespace

void registerAuditProcedures(db::ProcedureRegistry& r) {
    r.add("Clinical_Area..spSaveUserLogs", spSaveUserLogs);
    r.add("Clinical_Area..LoadUserLogs", LoadUserLogs, 4);
    r.add("Hemodialysis..sp_Hemo_UpdateLogRemarks", sp_Hemo_UpdateLogRemarks, 2);
    r.add("Hemodialysis..SP_Hemo_UserLogin_Update", SP_Hemo_UserLogin_Update, 1);
}

} // namespace hospitaldb
