// The registration window's own demo rows: the Medicare membership types.
#include "Demo.h"

#include "platform/db/Connection.h"

namespace hospitaldb {

// Inserts the membership types into MEDICARE..tbAdmPHICtable, one row for each entry of a constant
// array.
void seedRegistrationWindowDemo(db::Connection& c) {
    // Sequence runs from 1 to 8 in array order. X is the one row with status 0, so a query that
    // filters on status has a row to leave out.
    const struct { const char* code; const char* description; const char* member; const char* status; int sequence; } kTypes[] = {
        {"M", "MEMBER", "Y", "1", 1},
        {"S", "SPOUSE", "N", "1", 2},
        {"C", "CHILD", "N", "1", 3},
        {"P", "PARENT", "N", "1", 4},
        {"IP", "INDIGENT PROGRAM", "Y", "1", 5},
        {"OFW", "OVERSEAS WORKER", "Y", "1", 6},
        {"SC", "SENIOR CITIZEN", "Y", "1", 7},
        {"X", "RETIRED CATEGORY", "Y", "0", 8},
    };
    for (const auto& t : kTypes)
        c.exec("insert into MEDICARE..tbAdmPHICtable (PHICCode, PHICDescription, Member, status, Sequence) "
               "values (?, ?, ?, ?, ?)",
               {t.code, t.description, t.member, t.status, t.sequence});
}

} // namespace hospitaldb
