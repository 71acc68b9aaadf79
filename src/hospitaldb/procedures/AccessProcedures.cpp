#include "Procedures.h"

#include "hospitaldb/AccessCheck.h"
#include "hospitaldb/AccessCodes.h"
#include "hospitaldb/Employees.h"
#include "platform/db/Connection.h"

namespace hospitaldb {

db::Statement departmentAccessQuery(const QString& employee, const QString& place) {
    // The employee and the department's access in one statement (an empty code names nobody).
    static const QString sql = QStringLiteral("select m.EmployeeID, m.AccessCode, case when %1 then 1 else 0 end as "
                                              "DepartmentAccess from Password..tbPasswordMaster m where %2")
                                   .arg(departmentAccessOf(QStringLiteral("m.EmployeeID")),
                                        employeeCodeIs(QStringLiteral("m.EmployeeID")));
    const QString department = place.trimmed();
    return {sql, {department, department, employee.trimmed()}};
}

db::Recordset judgeDepartmentAccess(const db::Recordset& read, const QString& enciphered, const QString& place) {
    const QStringList columns{QStringLiteral("EmployeeID"), QStringLiteral("DepartmentCode")};
    const QString code = enciphered.trimmed();
    const QString department = place.trimmed();
    const QString stored = read.Eof() ? QString() : read.text("AccessCode").trimmed();
    const bool match = verifyStoredSecret(code, stored) && !code.isEmpty();
    if (!match || department.isEmpty() || read.integer("DepartmentAccess") == 0) return db::Recordset(columns, {});
    return db::Recordset(columns, {read.text("EmployeeID"), department});
}

namespace {

// The check of both validation dialogs: (user code, enciphered access code,
// department or station code). One row (EmployeeID as stored, DepartmentCode)
// when the code matches the employee's stored hash and the employee has access
// to the department; no row otherwise.
db::Recordset sp_Check_User_Department_Access(db::Connection& c, const db::Args& a) {
    const db::Statement read = departmentAccessQuery(a.text(0), a.text(2));
    return judgeDepartmentAccess(c.query(read.sql, read.params), a.text(1), a.text(2));
}

// The credit-memo remarks of one kind (7: returns of the nursing stations), for
// the remarks pick list of the returns' validation: id, code, remark.
db::Recordset sp_Nurse_Get_CMRemarks(db::Connection& c, const db::Args& a) {
    return c.query("select RemarksID, RemarksCode, Remarks from Station..tbNurseCMRemarks "
                   "where RemarksType = ? order by RemarksCode, RemarksID",
                   {a.integer(0)});
}

} // namespace

void registerAccessProcedures(db::ProcedureRegistry& r) {
    r.add("HemoDialysis..sp_Check_User_Department_Access", sp_Check_User_Department_Access, 3);
    r.add("STATION..sp_Check_User_Department_Access", sp_Check_User_Department_Access, 3);
    r.add("STATION..sp_Nurse_Get_CMRemarks", sp_Nurse_Get_CMRemarks, 1);
}

} // namespace hospitaldb
