#include "Procedures.h"

#include "platform/db/Connection.h"

namespace hospitaldb {

namespace {

// One row: recCount, the number of discharge notices not cleared yet.
db::Recordset spkidney_LoadDischargeNoticeCount(db::Connection& c, const db::Args&) {
    return c.query("select count(*) as recCount from Hemodialysis..tbKidneyDischargeNotice where ClearDate is null");
}

} // namespace

void registerDischargeNoticeProcedures(db::ProcedureRegistry& r) {
    r.add("Hemodialysis..spkidney_LoadDischargeNoticeCount", spkidney_LoadDischargeNoticeCount, 0);
}

} // namespace hospitaldb
