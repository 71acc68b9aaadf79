#include "Procedures.h"

#include "hospitaldb/AccessCodes.h"
#include "hospitaldb/Employees.h"
#include "platform/db/Connection.h"

namespace hospitaldb {

namespace {

// The check of both validation dialogs: (user code, enciphered access code,
// department or station code). One row (EmployeeID as stored, DepartmentCode)
// when the code matches the employee's stored hash and the employee has access
// to the department; no row otherwise.
db::Recordset sp_Check_User_Department_Access(db::Connection& c, const db::Args& a) {
    const QString employee = a.text(0).trimmed();
    const QString enciphered = a.text(1).trimmed();
    const QString department = a.text(2).trimmed();
    const QStringList columns{QStringLiteral("EmployeeID"), QStringLiteral("DepartmentCode")};

    // The employee and the department's access in one statement.
    static const QString sql = QStringLiteral("select m.EmployeeID, m.AccessCode, case when %1 then 1 else 0 end as "
                                              "DepartmentAccess from Password..tbPasswordMaster m where %2")
                                   .arg(departmentAccessOf(QStringLiteral("m.EmployeeID")),
                                        employeeCodeIs(QStringLiteral("m.EmployeeID")));
    const db::Recordset rs = employee.isEmpty() ? db::Recordset() : c.query(sql, {department, department, employee});
    const QString stored = rs.Eof() ? QString() : rs.text("AccessCode").trimmed();
    // An unknown employee, or one without a code, takes as long to refuse as a wrong code.
    const bool match = verifyStoredSecret(enciphered, stored) && !enciphered.isEmpty();
    if (!match || department.isEmpty() || rs.integer("DepartmentAccess") == 0)
        return db::Recordset(columns, {});
    return db::Recordset(columns, {rs.text("EmployeeID"), department});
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
