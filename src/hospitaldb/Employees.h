#pragma once
#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

namespace hospitaldb {

/// The password department of the unit's employees.
inline constexpr auto kUnitPasswordDepartment = "9";

/// The fourteen rights columns of Hemodialysis..tbHemoUserSetting, in the rights editor's order.
QStringList rightsColumns();

/// The condition "this column holds the employee code" (one bound value): codes
/// compare without regard to case, as on the hospital's server, on both engines.
/// Every column compared this way has an index on upper(column) that serves it.
QString employeeCodeIs(const QString& column);

/// Whether the employee may work for the department (or station): the
/// employee's own department counts, and so does every one the access list grants.
bool hasDepartmentAccess(db::Connection& c, const QString& employee, const QString& department);
/// The same as a condition inside the statement that reads the employee: the
/// employee's code is `column` of that statement, the department two bound values.
QString departmentAccessOf(const QString& column);

/// Whether the employee code is in Password..tbPasswordMaster.
bool employeeExists(db::Connection& c, const QString& code);

/// Adds an employee of the unit: the employee rows of the Password database
/// (access code given as its stored hash) and a row of rights, where the named
/// rights columns are 1 and the others 0. An existing code is refused.
void addEmployee(db::Connection& c, const QString& code, const QString& lastName, const QString& firstName,
                 const QString& middleName, const QString& accessCodeHash, const QStringList& rights);

/// Replaces an employee's stored access-code hash; an unknown code is refused.
void setAccessCodeHash(db::Connection& c, const QString& code, const QString& accessCodeHash);

} // namespace hospitaldb
