#include "Demo.h"

#include "platform/db/Connection.h"

namespace hospitaldb {

// The demo employees validate for the unit's department through their own
// department and for its station ("HD") through the row every new employee gets;
// the returns' remark pick list has a few credit-memo remarks.
void seedAccessDemo(db::Connection& c) {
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
