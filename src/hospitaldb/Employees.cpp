/*
 * Answers which departments an employee may work for, and writes the employee's rows. The code's
 * hash lives in tbPasswordMaster, the employee's own department in tbPasswordMain, further
 * departments in tbPasswordDepartment and the rights flags in tbHemoUserSetting. Lookups by
 * employee code share employeeCodeIs or the same upper() comparison, so a code typed in another
 * case finds the same employee. Failures are thrown as db::Error.
 */
#include "Employees.h"

#include "platform/db/Connection.h"

namespace hospitaldb {

QStringList rightsColumns() {
    // These names go into the insert of addEmployee as they stand, so each must be spelled exactly
    // as its column.
    return {QStringLiteral("isRegister"),        QStringLiteral("isCashAssessment"),
            QStringLiteral("isNurseActivity"),   QStringLiteral("isPostCharge"),
            QStringLiteral("isCSRReqeust"),      QStringLiteral("isPHRequest"),
            QStringLiteral("isMaintenance"),     QStringLiteral("isReports"),
            QStringLiteral("isReceivableEntry"), QStringLiteral("isRevokeRegister"),
            QStringLiteral("isPatientLedger"),   QStringLiteral("isCancelCharges"),
            QStringLiteral("isEditRegister"),    QStringLiteral("isAllowReturnPostMedicineSupplies")};
}

// The column name becomes part of the SQL text, so pass only fixed names here, never typed input.
QString employeeCodeIs(const QString& column) {
    return QStringLiteral("upper(%1) = upper(?)").arg(column);
}

bool hasDepartmentAccess(db::Connection& c, const QString& employee, const QString& department) {
    static const QString sql = QStringLiteral("select EmployeeID from Password..tbPasswordMain where %1 "
                                              "and OriginalDepartment = ? "
                                              "union "
                                              "select EmployeeID from Password..tbPasswordDepartment where %2 "
                                              "and DepartmentCode = ?")
                                   .arg(employeeCodeIs(QStringLiteral("EmployeeID")),
                                        employeeCodeIs(QStringLiteral("EmployeeID")));
    // Each half of the union binds its own employee and department, hence the pair given twice in
    // that order.
    return c.query(sql, {employee, department, employee, department}).RecordCount() > 0;
}

// Qualify `column` with the outer table's alias. A bare EmployeeID would resolve to pm's or pd's
// own column inside the subqueries, and the condition would then hold for every employee once
// anyone has the department.
QString departmentAccessOf(const QString& column) {
    return QStringLiteral("(exists (select 1 from Password..tbPasswordMain pm where upper(pm.EmployeeID) = upper(%1) "
                          "and pm.OriginalDepartment = ?) "
                          "or exists (select 1 from Password..tbPasswordDepartment pd where upper(pd.EmployeeID) = upper(%1) "
                          "and pd.DepartmentCode = ?))")
        .arg(column);
}

bool employeeExists(db::Connection& c, const QString& code) {
    static const QString sql = QStringLiteral("select count(*) from Password..tbPasswordMaster where ")
                               + employeeCodeIs(QStringLiteral("EmployeeID"));
    return c.scalar(sql, {code}).toInt() > 0;
}

void addEmployee(db::Connection& c, const QString& code, const QString& lastName, const QString& firstName,
                 const QString& middleName, const QString& accessCodeHash, const QStringList& rights) {
    const QStringList columns = rightsColumns();
    // Checked before the transaction opens, so a misspelled right is refused with nothing written.
    for (const QString& r : rights)
        if (!columns.contains(r, Qt::CaseInsensitive))
            throw db::Error(QStringLiteral("Unknown right: %1").arg(r));

    db::Transaction tx(c);
    if (employeeExists(c, code))
        throw db::Error(QStringLiteral("Employee %1 already exists.").arg(code));
    // An empty middle name is stored as NULL, not as empty text.
    const QVariant middle = middleName.isEmpty() ? QVariant() : QVariant(middleName);
    c.exec("insert into Password..tbPasswordMaster (EmployeeID, LastName, FirstName, MiddleName, AccessCode) "
           "values (?, ?, ?, ?, ?)",
           {code, lastName, firstName, middle, accessCodeHash});
    c.exec("insert into Password..tbPasswordMain (EmployeeID, LastName, FirstName, MiddleName, OriginalDepartment) "
           "values (?, ?, ?, ?, ?)",
           {code, lastName, firstName, middle, QString::fromLatin1(kUnitPasswordDepartment)});

    // Column names come from the fixed list above; only the flags are values.
    QStringList placeholders{QStringLiteral("?")};
    db::Params values{code};
    // Placeholders and values grow together in column order behind the employee code. With only
    // isReports given, the eighth column, the values are the code, seven zeros, a 1 and six zeros.
    for (const QString& column : columns) {
        placeholders << QStringLiteral("?");
        values << (rights.contains(column, Qt::CaseInsensitive) ? 1 : 0);
    }
    c.exec(QStringLiteral("insert into Hemodialysis..tbHemoUserSetting (EmpID, %1) values (%2)")
               .arg(columns.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", "))),
           values);
    tx.commit();
}

void setAccessCodeHash(db::Connection& c, const QString& code, const QString& accessCodeHash) {
    static const QString sql = QStringLiteral("update Password..tbPasswordMaster set AccessCode = ? where ")
                               + employeeCodeIs(QStringLiteral("EmployeeID"));
    // No row updated means that no employee has this code.
    if (c.exec(sql, {accessCodeHash, code}) == 0)
        throw db::Error(QStringLiteral("Unknown employee code: %1").arg(code));
}

} // namespace hospitaldb
