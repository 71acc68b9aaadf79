#include "Procedures.h"

#include "platform/db/Connection.h"

namespace hospitaldb {

namespace {

// The login record written at start-up. Callers pass (log sequence, employee
// code, remark, extra value, ...); the sequence they pass is ignored: the
// table's auto key hands out the next one atomically, so two workstations
// signing in together never share a number. Returns the row's logsequence.
db::Recordset SP_Hemo_UserLogin(db::Connection& c, const db::Args& a) {
    const QString employee = a.text(1).trimmed();
    if (employee.isEmpty())
        throw db::Error(QStringLiteral("A login record needs an employee code."));
    return c.query("insert into Hemodialysis..tbHemo_UserLogin (EmployeeID, LoginDate, Remarks, LoginExtra) "
                   "values (?, ?, ?, ?) returning logsequence",
                   {employee, c.now(), a.text(2), a.text(3)});
}

} // namespace

void registerUserLoginProcedures(db::ProcedureRegistry& r) {
    r.add("Hemodialysis..SP_Hemo_UserLogin", SP_Hemo_UserLogin, -1);
}

} // namespace hospitaldb
