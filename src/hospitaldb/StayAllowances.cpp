#include "StayAllowances.h"

#include "platform/db/Connection.h"

namespace hospitaldb {

namespace {

// Every department's flag, allowed. Kept in one place: the registration and the
// demo unit give the same row.
constexpr auto kColumns =
    "IdNum, Okeycs, Okeyph, OkeyDI, Okeylab, Okeyxray, Okeyultra, OkeyPT, OkeyCT, OkeyRTS, OkeyAU, OkeyNU, OkeyHS, "
    "okeymri, okeymammo";
constexpr auto kAllowed = "1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1";

} // namespace

void addStayAllowances(db::Connection& c, const QString& idNum) {
    // Two saves of one stay at once: the second finds the row and leaves it.
    c.send(QStringLiteral("insert into Patient_Data..tbPatient2 (%1) values (?, %2) on conflict (IdNum) do nothing")
               .arg(QLatin1String(kColumns), QLatin1String(kAllowed)),
           {idNum.trimmed()});
}

void addRegisteredStaysAllowances(db::Connection& c) {
    c.exec(QStringLiteral("insert into Patient_Data..tbPatient2 (%1) select distinct h.IdNum, %2 "
                          "from Hemodialysis..tbHemoMaster h where h.IdNum is not null and not exists "
                          "(select 1 from Patient_Data..tbPatient2 p where p.IdNum = h.IdNum)")
               .arg(QLatin1String(kColumns), QLatin1String(kAllowed)));
}

} // namespace hospitaldb
