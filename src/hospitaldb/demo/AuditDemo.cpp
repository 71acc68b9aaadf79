#include "Demo.h"

#include "platform/db/Connection.h"

namespace hospitaldb {

// A morning's audit lines of the demo unit's staff, today and yesterday, so
// that the audit-trail viewer shows rows on a new database.
void seedAuditDemo(db::Connection& c) {
    const QDateTime now = c.now();
    const struct { int minutesAgo; const char* user; const char* remarks; } lines[] = {
        {26 * 60, "1001", "Register Patient : SANTOS, MARIA"},
        {25 * 60, "1002", "Save Charges for Patient: SANTOS, MARIA ( 000001 - HEMODIALYSIS TREATMENT ) "},
        {24 * 60 + 30, "1003", "Re-Print Assessment Slip : KS000001"},
        {90, "1001", "Register Patient : VILLANUEVA, PEDRO"},
        {60, "1002", "Request Supply :DIALYZER F8"},
        {45, "1002", "Request Medicine :HEPARIN 5000 IU/ML"},
        {20, "1001", "Re-Print Chargeslip : C000001K"},
    };
    for (const auto& l : lines)
        c.exec("insert into Clinical_Area..tbUserLogs (Department, UserID, Remarks, TransDate) values (?, ?, ?, ?)",
               {"HD", l.user, l.remarks, now.addSecs(-60LL * l.minutesAgo)});
}

} // namespace hospitaldb
