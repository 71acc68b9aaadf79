#include "Procedures.h"

#include "hospitaldb/AccessCodes.h"
#include "platform/db/Connection.h"

namespace hospitaldb {

namespace {

// The sign-in check: one row (EmployeeID, EmployeeName) when the enciphered
// access code matches the employee's stored hash, no row otherwise.
db::Recordset spSignIn_Check(db::Connection& c, const db::Args& a) {
    const QString employee = a.text(0).trimmed();
    const QString enciphered = a.text(1).trimmed();
    const db::Recordset rs = c.query(
        "select EmployeeID, LastName, FirstName, MiddleName, AccessCode "
        "from Password..tbPasswordMaster where EmployeeID = ?",
        {employee});
    const QString stored = rs.Eof() ? QString() : rs.text("AccessCode").trimmed();
    const bool known = !rs.Eof() && !stored.isEmpty() && !employee.isEmpty();
    // An unknown employee takes as long to refuse as a wrong code.
    const bool match = verifyStoredSecret(enciphered, known ? stored : QString()) && !enciphered.isEmpty();
    const QStringList columns{QStringLiteral("EmployeeID"), QStringLiteral("EmployeeName")};
    if (!match)
        return db::Recordset(columns, {});
    QString name = rs.text("LastName").trimmed() + QStringLiteral(", ") + rs.text("FirstName").trimmed();
    if (const QString middle = rs.text("MiddleName").trimmed(); !middle.isEmpty())
        name += ' ' + middle;
    return db::Recordset(columns, {rs.text("EmployeeID"), name});
}

} // namespace

void registerSignInProcedures(db::ProcedureRegistry& r) {
    r.add("Password..spSignIn_Check", spSignIn_Check, 2);
}

} // namespace hospitaldb
