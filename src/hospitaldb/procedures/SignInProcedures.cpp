#include "Procedures.h"

#include "hospitaldb/AccessCodes.h"
#include "hospitaldb/Employees.h"
#include "platform/db/Connection.h"

namespace hospitaldb {

namespace {

// The sign-in check: (employee code, enciphered access code, department). One
// row (EmployeeID as stored, EmployeeName, DepartmentAccess 1/0) when the code
// matches the employee's stored hash, no row otherwise. DepartmentAccess tells
// whether the employee may work for the department; an empty department asks
// for no department.
db::Recordset spSignIn_Check(db::Connection& c, const db::Args& a) {
    // The employee and the department's access in one statement.
    static const QString sql = QStringLiteral("select m.EmployeeID, m.LastName, m.FirstName, m.MiddleName, m.AccessCode, "
                                              "case when %1 then 1 else 0 end as DepartmentAccess "
                                              "from Password..tbPasswordMaster m where %2")
                                   .arg(departmentAccessOf(QStringLiteral("m.EmployeeID")),
                                        employeeCodeIs(QStringLiteral("m.EmployeeID")));
    const QString employee = a.text(0).trimmed();
    const QString enciphered = a.text(1).trimmed();
    const QString department = a.text(2).trimmed();
    const db::Recordset rs = c.query(sql, {department, department, employee});
    const QString stored = rs.Eof() ? QString() : rs.text("AccessCode").trimmed();
    const bool known = !rs.Eof() && !stored.isEmpty() && !employee.isEmpty();
    // An unknown employee takes as long to refuse as a wrong code.
    const bool match = verifyStoredSecret(enciphered, known ? stored : QString()) && !enciphered.isEmpty();
    const QStringList columns{QStringLiteral("EmployeeID"), QStringLiteral("EmployeeName"),
                              QStringLiteral("DepartmentAccess")};
    if (!match)
        return db::Recordset(columns, {});
    QString name = rs.text("LastName").trimmed() + QStringLiteral(", ") + rs.text("FirstName").trimmed();
    if (const QString middle = rs.text("MiddleName").trimmed(); !middle.isEmpty())
        name += ' ' + middle;
    const QString code = rs.text("EmployeeID");
    const bool access = department.isEmpty() || rs.integer("DepartmentAccess") != 0;
    return db::Recordset(columns, {code, name, access ? 1 : 0});
}

} // namespace

void registerSignInProcedures(db::ProcedureRegistry& r) {
    r.add("Password..spSignIn_Check", spSignIn_Check, 3);
}

} // namespace hospitaldb
