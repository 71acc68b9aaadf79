#include "Procedures.h"

#include "platform/db/Connection.h"

namespace hospitaldb {

namespace {

// Billed stays still open to late charges (Latecharges true or unset), the
// admissions and the visits, revoked ones left out. Columns by position: 1 stay,
// 2 hospital number, 3 patient name, 4 admission date, 5 discharge date, 6 patient
// type ("I" admission, "O" visit), 7 billing date, 8 doctor's code, 9 doctor's
// name. The caller adds its condition on the person (m) and the stay (s).
constexpr auto kReceivableStays =
    "select s.IdNum as \"Idnum.#\", s.HospNum as \"Hospnum #\", "
    "trim(coalesce(m.LastName, '') || ', ' || coalesce(m.FirstName, '') || ' ' || coalesce(m.MiddleName, '')) "
    "as \"PatientName\", s.AdmDate as \"AdmDate\", s.DcrDate as \"DcrDate\", s.PatientType as \"PatientType\", "
    "s.BillingDate as \"BillingDate\", s.DoctorID as \"DoctorID\", "
    "case when d.DoctorID is null then '' "
    "else trim(coalesce(d.FirstName, '') || ' ' || coalesce(d.LastName, '')) end as \"DoctorName\" "
    "from (select IdNum, HospNum, AdmDate, DcrDate, 'I' as PatientType, BillingDate, AttendingDr1 as DoctorID "
    "from Patient_Data..tbPatient where BillingDate is not null and (Latecharges is null or Latecharges <> 0) "
    "and coalesce(RecordStatus, '') <> 'R' "
    "union all "
    "select IdNum, HospNum, AdmDate, DcrDate, 'O', BillingDate, DoctorID1 "
    "from Patient_Data..tbOutPatient where BillingDate is not null and (Latecharges is null or Latecharges <> 0) "
    "and coalesce(OPDStatus, '') <> 'R') s "
    "left join Patient_Data..tbMaster m on m.HospNum = s.HospNum "
    "left join Build_File..tbCoDoctor d on d.DoctorID = s.DoctorID "
    "where %1 "
    "order by 3, s.AdmDate";

db::Recordset receivableStays(db::Connection& c, const QString& condition, const db::Params& params) {
    return c.query(QString::fromLatin1(kReceivableStays).arg(condition), params);
}

// Every stay open to late charges, by patient name.
db::Recordset spHemo_LoadReceivable_Patient(db::Connection& c, const db::Args&) {
    return receivableStays(c, QStringLiteral("1 = 1"), {});
}

// The stays of the patients whose last name starts with the text as typed.
db::Recordset spHemo_LoadReceivable_Patient_Seach(db::Connection& c, const db::Args& a) {
    return receivableStays(c, lastNameStarts(), {db::namePrefix(a.text(0).trimmed())});
}

// The stays whose admission or visit number starts with the text as typed.
db::Recordset spHemo_LoadReceivable_Patient_SeachbyIdnum(db::Connection& c, const db::Args& a) {
    return receivableStays(c, QStringLiteral("s.IdNum like ? escape '\\'"), {db::likePrefix(a.text(0).trimmed())});
}

} // namespace

void registerReceivableListProcedures(db::ProcedureRegistry& r) {
    r.add("Hemodialysis..spHemo_LoadReceivable_Patient", spHemo_LoadReceivable_Patient, 0);
    r.add("Hemodialysis..spHemo_LoadReceivable_Patient_Seach", spHemo_LoadReceivable_Patient_Seach, 1);
    r.add("Hemodialysis..spHemo_LoadReceivable_Patient_SeachbyIdnum", spHemo_LoadReceivable_Patient_SeachbyIdnum, 1);
}

} // namespace hospitaldb
