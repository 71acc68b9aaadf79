#include "Demo.h"

#include "platform/db/Connection.h"

namespace hospitaldb {

// The demo employees may validate for the unit's department ("9") and its
// station ("HD"); the returns' remark pick list has a few credit-memo remarks.
void seedAccessDemo(db::Connection& c) {
    for (const char* employee : {"1001", "1002", "1003"})
        for (const char* department : {"9", "HD"})
            c.exec("insert into Password..tbPasswordDepartment (EmployeeID, DepartmentCode) values (?, ?)",
                   {employee, department});

    const struct { int type; const char* code; const char* remark; } kRemarks[] = {
        {7, "CM01", "Unused medicine returned by patient"},
        {7, "CM02", "Wrong item charged"},
        {7, "CM03", "Excess quantity issued"},
        {7, "CM04", "Treatment cancelled by attending physician"},
        {7, "CM05", "Patient transferred to another unit"},
        {3, "PH01", "Expired stock returned to pharmacy"},
    };
    for (const auto& r : kRemarks)
        c.exec("insert into Station..tbNurseCMRemarks (RemarksType, RemarksCode, Remarks) values (?, ?, ?)",
               {r.type, r.code, r.remark});
}

} // namespace hospitaldb
