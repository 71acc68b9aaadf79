#include "Procedures.h"

#include "platform/db/Connection.h"

namespace hospitaldb {

namespace {

// Mode '0': the revenue codes whose code or name starts with the text, as
// description (Revenue) and code (RevenueID); an empty text lists them all.
// Mode '1': the one code exactly (letter case aside); mode '2': the codes whose
// code or name holds the text. Both give RevenueID, Revenue, WithItems ('Y' when
// the department charges items: services of its own or stock), SearchInventory
// (1 for a stock department) and LocationID.
db::Recordset spKidney_SearchRevenue(db::Connection& c, const db::Args& a) {
    const QString mode = a.text(0).trimmed();
    const QString text = a.text(1).trimmed();
    if (mode == QLatin1String("0")) {
        const QString pattern = db::likePrefix(text);
        return c.query("select ItemName as Revenue, RevenueID from Build_File..tbCoRevenueCode "
                       "where RevenueID like ? escape '\\' or coalesce(ItemName, '') like ? escape '\\' "
                       "order by ItemName, RevenueID",
                       {pattern, pattern});
    }
    static const QString kDetails = QStringLiteral(
        "select r.RevenueID, r.ItemName as Revenue, "
        "case when coalesce(r.LocationID, '') <> '' or exists (select 1 from Build_File..tbCoOtherRevenue o "
        "where o.OtherSectionID = r.RevenueID) then 'Y' else 'N' end as WithItems, "
        "case when coalesce(r.LocationID, '') <> '' then 1 else 0 end as SearchInventory, r.LocationID "
        "from Build_File..tbCoRevenueCode r ");
    if (mode == QLatin1String("1"))
        return c.query(kDetails + QStringLiteral("where upper(r.RevenueID) = upper(?)"), {text});
    if (mode == QLatin1String("2")) {
        const QString pattern = db::likeContains(text);
        return c.query(kDetails + QStringLiteral("where upper(r.RevenueID) like upper(?) escape '\\' "
                                                 "or upper(coalesce(r.ItemName, '')) like upper(?) escape '\\' "
                                                 "order by r.ItemName, r.RevenueID"),
                       {pattern, pattern});
    }
    throw db::Error(QStringLiteral("Hemodialysis..spKidney_SearchRevenue has no search mode '%1'.").arg(mode));
}

// The hospital's stays of one kind: current ones only (undischarged) when the
// first value is '1', all otherwise; by the start of the last name ('0') or of
// the stay's number ('1'), an exact number first. The first five columns are
// the pick lists'; the rest describe the stay.
db::Recordset stayList(db::Connection& c, const db::Args& a, const QString& columnsAndTables) {
    const bool currentOnly = a.text(0).trimmed() == QLatin1String("1");
    const bool byNumber = a.text(1).trimmed() == QLatin1String("1");
    const QString typed = a.text(2).trimmed();
    const QString pattern = byNumber ? db::likePrefix(typed) : db::namePrefix(typed);
    return c.query(QStringLiteral("select s.IdNum, m.LastName, m.FirstName, m.MiddleName, s.AdmDate, s.HospNum, "
                                  "s.AccountNum, %1 "
                                  "left join Patient_Data..tbMaster m on m.HospNum = s.HospNum "
                                  "where (? = 0 or s.DcrDate is null) and %2 order by %3")
                       .arg(columnsAndTables,
                            byNumber ? QStringLiteral("s.IdNum like ? escape '\\'") : lastNameStarts(),
                            byNumber ? QStringLiteral("length(s.IdNum), s.IdNum")
                                     : QStringLiteral("m.LastName, m.FirstName, s.AdmDate desc")),
                   {currentOnly ? 1 : 0, pattern});
}

// Outpatient visits (see stayList), with the visit's company (empty without
// one) and the person's particulars.
db::Recordset spGlobal_RegisteredOPD(db::Connection& c, const db::Args& a) {
    return stayList(c, a,
                    QStringLiteral("coalesce(k.Company, '') as Company, s.DcrDate, s.BillingDate, m.Sex, m.BirthDate, "
                                   "coalesce(nullif(trim(s.Age), ''), m.Age) as Age, m.HouseStreet, m.Barangay, "
                                   "(select a.Town from Patient_Data..vwPatientAddress a where a.HospNum = s.HospNum) "
                                   "as Town, "
                                   "(select a.Province from Patient_Data..vwPatientAddress a where a.HospNum = s.HospNum) "
                                   "as Province, m.CivilStatus "
                                   "from Patient_Data..tbOutPatient s "
                                   "left join Build_File..tbCoCompany k on k.AccountNum = s.AccountNum"));
}

// Admissions (see stayList), with the room and its class and the discharge and
// billing dates.
db::Recordset spGlobal_ConfinedPatients(db::Connection& c, const db::Args& a) {
    return stayList(c, a, QStringLiteral("s.RoomID, coalesce(r.RoomClassID, '') as RoomClassID, s.DcrDate, s.BillingDate "
                                         "from Patient_Data..tbPatient s "
                                         "left join Build_File..tbCoRoom r on r.RoomID = s.RoomID"));
}

// Admissions ('I') or outpatient visits (any other type) whose last name,
// hospital number or admission number starts with the text, for late charges:
// hospital number, admission number, name, admission date, whether the account
// still takes charges, discharge date.
db::Recordset spKidney_SearchPatient(db::Connection& c, const db::Args& a) {
    const bool inpatient = a.text(0).trimmed() == QLatin1String("I");
    const QString pattern = db::likePrefix(a.text(1));
    return c.query(QStringLiteral(
                       "select s.HospNum as \"Hospital Num\", s.IdNum as \"Adm. Num\", "
                       "trim(coalesce(m.LastName, '') || ', ' || coalesce(m.FirstName, '') || ' ' || "
                       "coalesce(m.MiddleName, '')) as \"Patient Name\", s.AdmDate as \"Adm. Date\", "
                       "case when s.Latecharges = 0 then 'Closed' else 'Open' end as \"Charging Status\", "
                       "s.DcrDate as \"Discharge Date\" "
                       "from %1 s left join Patient_Data..tbMaster m on m.HospNum = s.HospNum "
                       "where %2 or s.HospNum like ? escape '\\' "
                       "or s.IdNum like ? escape '\\' "
                       "order by 3, s.AdmDate desc")
                       .arg(inpatient ? QStringLiteral("Patient_Data..tbPatient") : QStringLiteral("Patient_Data..tbOutPatient"),
                            lastNameStarts()),
                   {db::namePrefix(a.text(1)), pattern, pattern});
}

// The person's consultations, latest first: the visit (a hidden column), then
// date, physician, complaints, diagnosis and remarks.
db::Recordset sp_AOPD_LoadConsultation(db::Connection& c, const db::Args& a) {
    return c.query("select k.IdNum, k.ConsultDate as \"Date\", "
                   "trim(coalesce(d.LastName, '') || ', ' || coalesce(d.FirstName, '')) as Physician, "
                   "k.Complaints, k.Diagnosis, k.Remarks "
                   "from Patient_Data..tbConsultation k left join Build_File..tbCoDoctor d on d.DoctorID = k.DoctorID "
                   "where k.HospNum = ? order by k.ConsultDate desc, k.ConsultID desc",
                   {a.text(0).trimmed()});
}

// The person's latest cash registration with the unit: its date (AdmDate) and
// the person's age and sex; no row when there is none.
db::Recordset sp_Get_CashInfo(db::Connection& c, const db::Args& a) {
    return c.query("select h.AdmDate, m.Age, m.Sex from Hemodialysis..tbHemoMaster h "
                   "left join Patient_Data..tbMaster m on m.HospNum = h.HospNum "
                   "where h.HospNum = ? and h.PatientType = 'C' "
                   "order by case when h.AdmDate is null then 1 else 0 end, h.AdmDate desc limit 1",
                   {a.text(0).trimmed()});
}

} // namespace

void registerSearchLookupProcedures(db::ProcedureRegistry& r) {
    r.add("Hemodialysis..spKidney_SearchRevenue", spKidney_SearchRevenue, 2);
    r.add("BILLING..spGlobal_RegisteredOPD", spGlobal_RegisteredOPD, 3);
    r.add("RADIOLOGY..spGlobal_RegisteredOPD", spGlobal_RegisteredOPD, 3);   // the same list, as radiology offers it
    r.add("RADIOLOGY..spGlobal_ConfinedPatients", spGlobal_ConfinedPatients, 3);
    r.add("Hemodialysis..spKidney_SearchPatient", spKidney_SearchPatient, 2);
    r.add("Patient_data..sp_AOPD_LoadConsultation", sp_AOPD_LoadConsultation, 1);
    r.add("HEMODIALYSIS..sp_Get_CashInfo", sp_Get_CashInfo, 1);
}

} // namespace hospitaldb
