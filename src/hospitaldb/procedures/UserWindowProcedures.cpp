#include "Procedures.h"

#include "hospitaldb/AccessCodes.h"
#include "hospitaldb/Employees.h"
#include "platform/db/Connection.h"

namespace hospitaldb {

namespace {

// The supervisor password gate: one row (Valid = 1) when the typed password
// matches the hospital row's OPDPassword hash, no row otherwise. A missing
// hospital row, a NULL or an empty stored value never matches. The password is
// compared as typed: nothing is trimmed, case counts.
db::Recordset spCheckSupervisorPassword(db::Connection& c, const db::Args& a) {
    const QString typed = a.text(0);
    const QVariant stored = c.scalar("select OPDPassword from Patient_Data..tbHospitalInfo limit 1");
    const QString hash = stored.isNull() ? QString() : stored.toString().trimmed();
    const bool match = verifyStoredSecret(typed, hash);
    const QStringList columns{QStringLiteral("Valid")};
    return match ? db::Recordset(columns, {1}) : db::Recordset(columns, {});
}

// "insert ... on conflict (EmpID) do update" over the fourteen rights columns;
// the column names come from the fixed list, never from a caller.
QString saveUserSettingSql() {
    const QStringList columns = rightsColumns();
    QStringList marks, updates;
    for (const QString& column : columns) {
        marks << QStringLiteral("?");
        updates << QStringLiteral("%1 = excluded.%1").arg(column);
    }
    return QStringLiteral("insert into Hemodialysis..tbHemoUserSetting (EmpID, %1) values (?, %2) "
                          "on conflict (EmpID) do update set %3")
        .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")),
             updates.join(QStringLiteral(", ")));
}

// Writes an employee's rights row: (EmpID, fourteen flags in the rights
// editor's order, each 1/0 or "1"/"0"). Creates the row or replaces its flags.
db::Recordset sp_Hemo_SaveUserSetting(db::Connection& c, const db::Args& a) {
    static const QString sql = saveUserSettingSql();
    const QString employee = a.text(0).trimmed();
    if (employee.isEmpty())
        throw db::Error(QStringLiteral("The rights of an employee need the employee's code."));
    const int rights = int(rightsColumns().size());
    db::Params values{employee};
    for (int i = 1; i <= rights; ++i)
        values << (a.flag(i) ? 1 : 0);
    c.exec(sql, values);
    return {};
}

// The employee search by code: the employee of that exact code, of any
// department (EmployeeID, EmployeeName "Last , First").
db::Recordset spSearchEmployeeByID(db::Connection& c, const db::Args& a) {
    static const QString sql =
        QStringLiteral("select EmployeeID, coalesce(LastName, '') || ' , ' || coalesce(FirstName, '') as EmployeeName "
                       "from Password..tbPasswordMaster where ")
        + employeeCodeIs(QStringLiteral("EmployeeID"));
    return c.query(sql, {a.text(0).trimmed()});
}

// The employee search by last name: employees of the departments 00 and 9
// whose last name begins with the text, by name.
db::Recordset spSearchEmployeeByName(db::Connection& c, const db::Args& a) {
    return c.query(QStringLiteral("select EmployeeID, coalesce(LastName, '') || ' , ' || coalesce(FirstName, '') "
                                  "as EmployeeName from Password..tbPasswordMain "
                                  "where OriginalDepartment in ('00', '9') and %1 "
                                  "order by LastName, FirstName, EmployeeID")
                       .arg(db::nameStartsWith(QStringLiteral("LastName"))),
                   {db::namePrefix(a.text(0))});
}

} // namespace

void registerUserWindowProcedures(db::ProcedureRegistry& r) {
    r.add("Patient_Data..spCheckSupervisorPassword", spCheckSupervisorPassword, 1);
    r.add("Hemodialysis..sp_Hemo_SaveUserSetting", sp_Hemo_SaveUserSetting, 15);
    r.add("Password..spSearchEmployeeByID", spSearchEmployeeByID, 1);
    r.add("Password..spSearchEmployeeByName", spSearchEmployeeByName, 1);
}

} // namespace hospitaldb
