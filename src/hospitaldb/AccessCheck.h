#pragma once
#include <QString>

#include "platform/db/Connection.h"

// The check of both validation dialogs (their stored procedure
// sp_Check_User_Department_Access), in two halves: the statement that reads the
// employee and the place's access, which a dialog sends with its other reads, and
// the judgement of its row against the access code typed.
namespace hospitaldb {

/// The employee's stored code and whether the department or station `place` is
/// granted to him.
db::Statement departmentAccessQuery(const QString& employee, const QString& place);

/// One row (EmployeeID as stored, DepartmentCode) when `enciphered` matches the
/// code the query's row stores and the place is granted; no row otherwise. An
/// unknown employee, or one without a code, takes as long to refuse as a wrong code.
db::Recordset judgeDepartmentAccess(const db::Recordset& read, const QString& enciphered, const QString& place);

} // namespace hospitaldb
