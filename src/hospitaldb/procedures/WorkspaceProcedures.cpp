#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/text/Dates.h"

namespace hospitaldb {

namespace {

// One row (AccountNum, AccountName) for the admission or visit: the account it is
// charged to and that company's name; no row when the stay is unknown. A personal
// account (none, or the hospital number) has no company, so its name is Null.
db::Recordset spKidney_GetAccountName(db::Connection& c, const db::Args& a) {
    return c.query("select s.AccountNum, co.Company as AccountName from "
                   "(select IdNum, AccountNum from Patient_Data..tbPatient where IdNum = ? "
                   " union all select IdNum, AccountNum from Patient_Data..tbOutPatient where IdNum = ?) s "
                   "left join Build_File..tbCoCompany co on co.AccountNum = s.AccountNum",
                   {a.text(0).trimmed(), a.text(0).trimmed()});
}

// Records one set of vital signs: admission number, date-time ("MM/DD/YYYY
// hh:mm:ss AM/PM"), blood pressure, temperature, pulse rate, respiratory rate and
// the employee. A date-time that cannot be read is refused, not stored as zero.
db::Recordset Nurse_UpdateVitalSigns(db::Connection& c, const db::Args& a) {
    const QDateTime at = text::parseDateTime(a.text(1));
    if (!at.isValid())
        throw db::Error(QStringLiteral("The vital signs carry no valid date and time (\"%1\").").arg(a.text(1)));
    c.exec("insert into Station..tbNurseVitalSigns (IdNum, TransDate, BloodPressure, Temperature, PulseRate, "
           "RespiratoryRate, UserID) values (?, ?, ?, ?, ?, ?, ?)",
           {a.text(0).trimmed(), at, a.text(2), a.text(3), a.text(4), a.text(5), a.text(6)});
    return {};
}

} // namespace

void registerWorkspaceProcedures(db::ProcedureRegistry& r) {
    r.add(QStringLiteral("HemoDialysis..spKidney_GetAccountName"), spKidney_GetAccountName, 1);
    r.add(QStringLiteral("STATION..Nurse_UpdateVitalSigns"), Nurse_UpdateVitalSigns, 7);
}

} // namespace hospitaldb
