#include "Procedures.h"
#include "Reads.h"

#include "hospitaldb/NumberSeries.h"
#include "platform/db/Connection.h"

namespace hospitaldb {

namespace {

// The unit's active registrations (neither revoked nor ended) with their stay's
// admission, discharge and billing dates; a stay that the admissions or billing
// programs have discharged stays listed, with its discharge date. The three texts
// narrow the list by the start of the last name, the hospital number and the
// admission or visit number, as typed (blanks and line breaks around them
// aside); empty texts list everyone. Oldest registration first.
db::Statement spHemo_LoadPatientList(const db::Args& a) {
    const QString last = a.text(0).trimmed();
    const QString hosp = a.text(1).trimmed();
    const QString idNum = a.text(2).trimmed();
    return {QStringLiteral(
        "select m.HospNum as \"Hospital #\", m.IdNum as \"Admission #\", "
        "trim(coalesce(p.LastName, '') || ', ' || coalesce(p.FirstName, '') || ' ' || coalesce(p.MiddleName, '')) "
        "as \"Patient Name\", "
        "m.AdmDate as \"admission date\", coalesce(i.DcrDate, o.DcrDate) as \"Discharged Date\", "
        "coalesce(i.BillingDate, o.BillingDate) as \"Billing Date\", m.PatientType as \"Patient Type\", "
        "p.PWDID as pwdid, m.OpdStatus as Status "
        "from Hemodialysis..tbHemoMaster m "
        "left join Patient_Data..tbMaster p on p.HospNum = m.HospNum "
        "left join Patient_Data..tbPatient i on i.IdNum = m.IdNum "
        "left join Patient_Data..tbOutPatient o on o.IdNum = m.IdNum "
        "where coalesce(m.OpdStatus, '') <> 'R' and m.DcrDate is null "
        "and (? = '' or %1) "
        "and (? = '' or m.HospNum like ? escape '\\') "
        "and (? = '' or m.IdNum like ? escape '\\') "
        "order by m.AdmDate").arg(lastNameStarts("p")),
        {last, db::namePrefix(last), hosp, db::likePrefix(hosp), idNum, db::likePrefix(idNum)}};
}

// One row (HospNum): a hospital number that no person has yet, eight digits with
// leading zeros, drawn atomically in the caller's transaction.
db::Recordset sp_adm_GetNewHospNum(db::Connection& c, const db::Args&) {
    const db::Statement draw = hospitalNumberStatement();
    return db::Recordset({QStringLiteral("HospNum")}, {hospitalNumberDrawn(c.query(draw.sql, draw.params))});
}

} // namespace

void registerPatientListProcedures(db::ProcedureRegistry& r) {
    addRead<spHemo_LoadPatientList>(r, "Hemodialysis..spHemo_LoadPatientList", 3);
    r.add("Patient_Data..sp_adm_GetNewHospNum", sp_adm_GetNewHospNum, 0);
}

} // namespace hospitaldb
