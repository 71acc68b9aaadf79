// Procedures behind the examination requests of the nurse's workspace: the gates'
// and the remarks dialog's look-ups, the laboratory's stat rows and request form,
// the cancel of a request and the data of the ward reports.
#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/db/Procedures.h"

namespace hospitaldb {

namespace {

// The specimens (Code, Description) a laboratory examination can be taken from.
db::Recordset sp_Nurse_GetLabExam_Specimen(db::Connection& c, const db::Args& a) {
    return c.query("select s.SpecimenID as Code, s.Specimen as Description from Build_File..tbcoLabSpecimenExam e "
                   "join Build_File..tbcoLabSpecimen s on s.SpecimenID = e.SpecimenID "
                   "where e.LabExamID = ? order by s.Specimen, s.SpecimenID",
                   {a.text(0).trimmed()});
}

// Whether the stay's account is on cash basis for a department (CashBasis) and the
// department's name (Department). The diagnostic allowance of the stay decides;
// a stay without its allowance row gives a Null CashBasis. No row for an unknown
// department.
db::Recordset sp_Nurse_Check_OtherDept_If_CashBasis(db::Connection& c, const db::Args& a) {
    return c.query("select case when p.OkeyDI is null then null when p.OkeyDI = 0 then 1 else 0 end as CashBasis, "
                   "r.ItemName as Department from Build_File..tbCoRevenueCode r "
                   "left outer join Patient_Data..tbPatient2 p on p.IdNum = ? where r.RevenueID = ?",
                   {a.text(0).trimmed(), a.text(1).trimmed()});
}

// A row (RoomID, StationID) when the admission is no longer in the room the
// workspace shows; none for a visit or a stay still in that room.
db::Recordset Nurse_CheckPatientRoom(db::Connection& c, const db::Args& a) {
    return c.query("select p.RoomID, coalesce(r.StationID, '') as StationID from Patient_Data..tbPatient p "
                   "left outer join Build_File..tbCoRoom r on r.RoomID = p.RoomID "
                   "where p.IdNum = ? and p.HospNum = ? and p.RoomID is not null and p.RoomID <> ?",
                   {a.text(0).trimmed(), a.text(1).trimmed(), a.text(2).trimmed()});
}

// Keeps one laboratory line of a save for its request form: code, quantity,
// section, user, stat flag, station, request time, then the specimen, the stay and
// the request number.
db::Recordset sp_Nurse_SaveStatRequest(db::Connection& c, const db::Args& a) {
    c.exec("insert into Station..tbNurse_StatRequest (ExamID, Quantity, SectionID, UserID, Stat, StationID, RequestDate, "
           "SpecimenID, IdNum, RequestNum) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
           {a.text(0), a.number(1), a.text(2), a.text(3), a.text(4), a.text(5), a.dateTime(6), a.text(7), a.text(8),
            a.text(9)});
    return {};
}

// The laboratory lines of the stay kept by the user's last save (SectionID, Stat,
// ExamID, SpecimenID, RequestNum), in the order saved: those of one request
// number when one is given.
db::Recordset sp_Nurse__GetLabStatRequest_RequestNumber(db::Connection& c, const db::Args& a) {
    const QString number = a.text(2).trimmed();
    return c.query("select SectionID, Stat, ExamID, SpecimenID, RequestNum from Station..tbNurse_StatRequest "
                   "where IdNum = ? and UserID = ? and RequestNum is not null and (? = '' or RequestNum = ?) "
                   "order by StatRequestID",
                   {a.text(0).trimmed(), a.text(1).trimmed(), number, number});
}

// Empties the user's rows of the laboratory request form.
db::Recordset Lab_CleanUp_tbLabRequestForm(db::Connection& c, const db::Args& a) {
    c.exec("delete from Laboratory..tbLabRequestForm where UserID = ?", {a.text(0)});
    return {};
}

// One row of the laboratory request form: origin, exam, specimen, user, section,
// requested by, "STAT"/"ROUTINE", account, request number, doctor, request time,
// encoded by.
db::Recordset Lab_SaveRequestForm(db::Connection& c, const db::Args& a) {
    c.exec("insert into Laboratory..tbLabRequestForm (Origin, ExamID, SpecimenID, UserID, SectionID, RequestedBy, Priority, "
           "AccountNum, RequestNum, DoctorID, RequestDate, EncodedBy) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
           {a.text(0), a.text(1), a.text(2), a.text(3), a.text(4), a.text(5), a.text(6), a.text(7), a.text(8), a.text(9),
            a.dateTime(10), a.text(11)});
    return {};
}

// Cancels the stay's request of an item made at the given time, when it is still
// pending: hospital number, stay, item, department, request time, (unused), cancel
// time, user. Cancelled: the number of requests cancelled (0 or 1).
db::Recordset Nurse_UpdateNurseLogBook(db::Connection& c, const db::Args& a) {
    const int n = c.exec("update Station..tbNurseCommunicationFile set RecordStatus = 'R', CancelDate = ?, CancelledBy = ? "
                         "where IDNum = ? and ItemID = ? and RevenueID = ? and RequestDate = ? "
                         "and coalesce(RecordStatus, '') = ''",
                         {a.dateTime(6), a.text(7), a.text(1).trimmed(), a.text(2).trimmed(), a.text(3).trimmed(),
                          a.dateTime(4)});
    return db::Recordset({QStringLiteral("Cancelled")}, {n});
}

// The diets of the unit's open stays: patient, room and diet.
db::Recordset spKidney_DietList(db::Connection& c, const db::Args&) {
    return c.query("select h.IdNum, h.HospNum, m.LastName || ', ' || m.FirstName as PatientName, "
                   "coalesce(p.RoomID, 'OPD') as RoomID, d.Diet, d.Remarks from Hemodialysis..tbHemoMaster h "
                   "join Patient_Data..tbMaster m on m.HospNum = h.HospNum "
                   "join Patient_Data..tbPatient2 p2 on p2.IdNum = h.IdNum "
                   "join Build_File..tbCoDiet d on d.DietID = p2.DietID "
                   "left outer join Patient_Data..tbPatient p on p.IdNum = h.IdNum "
                   "where h.DcrDate is null and coalesce(h.OpdStatus, '') <> 'R' order by m.LastName, m.FirstName");
}

// The census of a station on a day: the admissions in its rooms admitted by the
// end of that day and not discharged before it.
db::Recordset sp_Adm_CensusByStation(db::Connection& c, const db::Args& a) {
    const QDate day = a.date(0);
    const QDateTime from(day, QTime(0, 0)), to(day.addDays(1), QTime(0, 0));
    return c.query("select p.IdNum, p.HospNum, m.LastName || ', ' || m.FirstName as PatientName, p.RoomID, p.AdmDate, "
                   "r.StationID from Patient_Data..tbPatient p join Build_File..tbCoRoom r on r.RoomID = p.RoomID "
                   "join Patient_Data..tbMaster m on m.HospNum = p.HospNum "
                   "where r.StationID = ? and p.AdmDate < ? and (p.DcrDate is null or p.DcrDate >= ?) "
                   "and coalesce(p.RecordStatus, '') <> 'R' order by p.RoomID, m.LastName",
                   {a.text(1).trimmed(), to, from});
}

// The unit's stays discharged on a day: station, then the day.
db::Recordset Nurse_dischargeList(db::Connection& c, const db::Args& a) {
    const QDate day = a.date(1);
    return c.query("select h.IdNum, h.HospNum, m.LastName || ', ' || m.FirstName as PatientName, h.DcrDate, "
                   "coalesce(p.RoomID, 'OPD') as RoomID from Hemodialysis..tbHemoMaster h "
                   "join Patient_Data..tbMaster m on m.HospNum = h.HospNum "
                   "left outer join Patient_Data..tbPatient p on p.IdNum = h.IdNum "
                   "where h.DcrDate >= ? and h.DcrDate < ? order by h.DcrDate, m.LastName",
                   {QDateTime(day, QTime(0, 0)), QDateTime(day.addDays(1), QTime(0, 0))});
}

// The stay's requests to the departments with their state, newest first.
db::Recordset spKidney_RequestStatus(db::Connection& c, const db::Args& a) {
    return c.query("select RequestNum, RevenueID, ItemID, Description, Quantity, RequestDate, UserID, "
                   "case when RecordStatus = 'R' then 'CANCELLED' when ResultDate is not null then 'RESULTED' "
                   "when RecordStatus = 'P' then 'PROCESSED' else 'PENDING' end as RequestStatus, ProcessDate, ResultDate "
                   "from Station..tbNurseCommunicationFile where IDNum = ? order by RequestDate desc, CommunicationID desc",
                   {a.text(0).trimmed()});
}

// The catalogue of each department ordered by catalogue, and the price classes it rates.
struct ExamCatalogue {
    const char* dept;
    const char* view;
    const char* classes;
};
constexpr ExamCatalogue kExamCatalogues[] = {
    {"LB", "Station..LaboratoryExams", "ABCDE"}, {"XR", "Station..XrayExams", "ABCDE"},
    {"US", "Station..UltraExams", "ABCDE"},      {"PT", "Station..PTExams", "ABCDEFGH"},
    {"CT", "Station..CTExams", "ABCDEFGH"},      {"PA", "Station..RTSExams", "ABCDEFGH"},
    {"AU", "Station..AudioExams", "ABCDEFGH"},   {"HS", "Station..HSExams", "ABCDEFGH"},
    {"NU", "Station..NuclearExams", "ABCDEFGH"},
};

// The examination's rate (Amount) for a price class: department, class, code. The
// laboratory, x-ray and ultrasound rate classes A to E, the other departments A
// to H, as the request entry prices them; no row for a class outside the range or
// an unknown examination. Departments without a catalogue price their services.
db::Recordset Nurse_GetExamAmount(db::Connection& c, const db::Args& a) {
    const QString dept = a.text(0).trimmed(), priceClass = a.text(1).trimmed().toUpper(), code = a.text(2).trimmed();
    const ExamCatalogue* catalogue = nullptr;
    for (const ExamCatalogue& e : kExamCatalogues)
        if (dept == QLatin1String(e.dept))
            catalogue = &e;
    const QLatin1String classes(catalogue ? catalogue->classes : "ABCDEFGH");
    if (priceClass.size() != 1 || !classes.contains(priceClass))
        return db::Recordset({QStringLiteral("Amount")}, {});
    // The column comes from the fixed range above, never from the caller's text as such.
    const QString rate = QStringLiteral("Rate") + priceClass;
    if (catalogue)
        return c.query(QStringLiteral("select %1 as Amount from %2 where Code = ?").arg(rate, QLatin1String(catalogue->view)),
                       {code});
    return c.query(QStringLiteral("select %1 as Amount from Build_File..tbCoOtherRevenue where OtherSectionID = ? and "
                                  "OtherRevenueID = ?").arg(rate),
                   {dept, code});
}

} // namespace

void registerExamRequestProcedures(db::ProcedureRegistry& r) {
    r.add("STATION..sp_Nurse_GetLabExam_Specimen", sp_Nurse_GetLabExam_Specimen);
    r.add("STATION..sp_Nurse_Check_OtherDept_If_CashBasis", sp_Nurse_Check_OtherDept_If_CashBasis);
    r.add("STATION..Nurse_CheckPatientRoom", Nurse_CheckPatientRoom);
    r.add("STATION..Nurse_GetExamAmount", Nurse_GetExamAmount);
    r.add("STATION..sp_Nurse_SaveStatRequest", sp_Nurse_SaveStatRequest);
    r.add("STATION..sp_Nurse__GetLabStatRequest_RequestNumber", sp_Nurse__GetLabStatRequest_RequestNumber);
    r.add("LABORATORY..Lab_CleanUp_tbLabRequestForm", Lab_CleanUp_tbLabRequestForm);
    r.add("LABORATORY..Lab_SaveRequestForm", Lab_SaveRequestForm);
    r.add("STATION..Nurse_UpdateNurseLogBook", Nurse_UpdateNurseLogBook);
    r.add("Hemodialysis..spKidney_DietList", spKidney_DietList);
    r.add("PATIENT_DATA..sp_Adm_CensusByStation", sp_Adm_CensusByStation);
    r.add("STATION..Nurse_dischargeList", Nurse_dischargeList);
    r.add("Hemodialysis..spKidney_RequestStatus", spKidney_RequestStatus);
}

} // namespace hospitaldb
