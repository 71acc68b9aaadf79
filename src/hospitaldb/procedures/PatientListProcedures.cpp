#include "Procedures.h"

#include "platform/db/Connection.h"

namespace hospitaldb {

namespace {

// The unit's active registrations: not revoked and the stay not discharged. The
// three texts narrow the list by the start of the last name, the hospital number
// and the admission or visit number; empty texts list everyone. The billing and
// discharge dates are the stay's, as the admissions and billing programs keep them.
db::Recordset spHemo_LoadPatientList(db::Connection& c, const db::Args& a) {
    return c.query(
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
        "where coalesce(m.OpdStatus, '') <> 'R' and i.DcrDate is null and o.DcrDate is null "
        "and coalesce(p.LastName, '') like ? escape '\\' and m.HospNum like ? escape '\\' "
        "and m.IdNum like ? escape '\\' "
        "order by 3, 1, 2",
        {db::likePrefix(a.text(0).trimmed()), db::likePrefix(a.text(1).trimmed()),
         db::likePrefix(a.text(2).trimmed())});
}

} // namespace

void registerPatientListProcedures(db::ProcedureRegistry& r) {
    r.add("Hemodialysis..spHemo_LoadPatientList", spHemo_LoadPatientList, 3);
}

} // namespace hospitaldb
