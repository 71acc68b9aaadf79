#include "Procedures.h"

#include "platform/db/Connection.h"

namespace hospitaldb {

namespace {

// The unit's departments (RevenueID, ItemName) whose code or name holds the
// text as typed; every department for an empty text.
db::Recordset spLoad_RevenueList(db::Connection& c, const db::Args& a) {
    const QString search = a.text(0);
    return c.query("select RevenueID, ItemName from Build_File..tbCoRevenueCode "
                   "where KidneyActive = 'Y' and (? = '' or RevenueID like ? escape '\\' or ItemName like ? escape '\\') "
                   "order by RevenueID",
                   {search, db::likeContains(search), db::likeContains(search)});
}

// The services of a department (OtherRevenueID, OtherRevenue) whose code or
// name holds the text as typed; every service of it for an empty text.
db::Recordset spLoad_ProcedureList(db::Connection& c, const db::Args& a) {
    const QString search = a.text(0);
    return c.query("select OtherRevenueID, OtherRevenue from Build_File..tbCoOtherRevenue "
                   "where OtherSectionID = ? "
                   "and (? = '' or OtherRevenueID like ? escape '\\' or OtherRevenue like ? escape '\\') "
                   "order by OtherRevenue, OtherRevenueID",
                   {a.text(1).trimmed(), search, db::likeContains(search), db::likeContains(search)});
}

} // namespace

void registerReportRangeProcedures(db::ProcedureRegistry& r) {
    r.add("Hemodialysis..spLoad_RevenueList", spLoad_RevenueList);
    r.add("Hemodialysis..spLoad_ProcedureList", spLoad_ProcedureList);
}

} // namespace hospitaldb
