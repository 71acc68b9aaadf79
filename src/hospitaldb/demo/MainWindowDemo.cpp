// What the main window reads of the demo unit beyond the other seeders: the
// departments' charge permissions of the inpatient's stay and one open
// discharge notice, so that the notice check has something to announce.
#include "Demo.h"

#include "platform/db/Connection.h"

#include <QDateTime>

namespace hospitaldb {

void seedMainWindowDemo(db::Connection& c) {
    c.exec("insert into Patient_Data..tbPatient2 (IdNum, Okeycs, Okeyph) values (?, 1, 1)", {"245001"});
    c.exec("insert into Hemodialysis..tbKidneyDischargeNotice (IdNum, NoticeDate, ClearDate) values (?, ?, NULL)",
           {"245001", QDateTime(QDate(2024, 5, 8), QTime(10, 30))});
}

} // namespace hospitaldb
