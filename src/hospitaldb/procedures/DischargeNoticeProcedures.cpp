#include "Procedures.h"

#include "platform/db/Connection.h"

namespace hospitaldb {

namespace {

// The stay's patient, room and doctor beside its notice, whether the stay is an
// admission or an outpatient visit.
constexpr auto kNoticeStay =
    "from Hemodialysis..tbKidneyDischargeNotice n "
    "left join Patient_Data..tbPatient p on p.IdNum = n.IdNum "
    "left join Patient_Data..tbOutPatient o on o.IdNum = n.IdNum "
    "left join Patient_Data..tbMaster m on m.HospNum = coalesce(p.HospNum, o.HospNum, n.HospNum) "
    "left join Build_File..tbCoDoctor d on d.DoctorID = coalesce(p.AttendingDr1, o.DoctorID1) ";

// A value sent as a date-time, or Null when the caller sent nothing.
QVariant dateTimeOrNull(const db::Args& a, int i) {
    if (a.isNull(i) || a.text(i).trimmed().isEmpty())
        return QVariant();
    return a.dateTime(i);
}

// One row (recCount): the discharge notices not cleared yet.
db::Recordset spkidney_LoadDischargeNoticeCount(db::Connection& c, const db::Args&) {
    return c.query("select count(*) as recCount from Hemodialysis..tbKidneyDischargeNotice where ClearDate is null");
}

// The nurse's discharge order of the stay (noticedate, billupto); no row when
// no order was sent.
db::Recordset spKidney_SearchNurseDischargeOrder(db::Connection& c, const db::Args& a) {
    return c.query("select NoticeDate as noticedate, BillUpTo as billupto from Hemodialysis..tbKidneyDischargeNotice "
                   "where IdNum = ? and RecordStatus is not null",
                   {a.text(0).trimmed()});
}

// The stay's notice with the order's values; no row without a notice.
db::Recordset spKidney_CheckDcrNotice(db::Connection& c, const db::Args& a) {
    return c.query("select BillUpTo as billupto, OperationDate, OrderedDate, MedicalFees, Remarks, FinalDiagnosis, "
                   "Procedures, RecordStatus as Recordstatus from Hemodialysis..tbKidneyDischargeNotice where IdNum = ?",
                   {a.text(0).trimmed()});
}

// The outpatient's names and the admission time of the latest visit
// ("admission date"); no row for an unknown hospital number.
db::Recordset spkidney_GetOPD_Patient(db::Connection& c, const db::Args& a) {
    return c.query("select m.LastName, m.FirstName, m.MiddleName, "
                   "(select o.AdmDate from Patient_Data..tbOutPatient o where o.HospNum = m.HospNum "
                   "order by o.AdmDate desc limit 1) as \"admission date\" "
                   "from Patient_Data..tbMaster m where m.HospNum = ?",
                   {a.text(0).trimmed()});
}

// Writes the stay's discharge order and notice (12 values: admission, name,
// user, notice, ordered, bill-up-to and operation date-times, diagnosis,
// procedure, fees, remarks, status "S" or "F"). A final order is not changed
// again: the call is refused. Workstations sending the stay's first order at once
// queue on the stay's lock: the later ones find the order and update it.
db::Recordset spKidney_SendDcrNotice(db::Connection& c, const db::Args& a) {
    const QString idNum = a.text(0).trimmed();
    db::Transaction tx(c);
    c.lock(QStringLiteral("Hemodialysis..tbKidneyDischargeNotice"), idNum);
    const QVariant status = c.scalar("select coalesce(RecordStatus, '') from Hemodialysis..tbKidneyDischargeNotice "
                                     "where IdNum = ?",
                                     {idNum});
    if (status.toString() == QLatin1String("F"))
        throw db::Error(QStringLiteral("The discharge order of %1 is final and cannot be changed.").arg(idNum));
    const QVariant hospNum = c.scalar("select coalesce((select HospNum from Patient_Data..tbPatient where IdNum = ?), "
                                      "(select HospNum from Patient_Data..tbOutPatient where IdNum = ?))",
                                      {idNum, idNum});
    const QVariantList values{hospNum,
                              a.text(1),
                              a.text(2).trimmed(),
                              dateTimeOrNull(a, 3),
                              dateTimeOrNull(a, 4),
                              dateTimeOrNull(a, 5),
                              dateTimeOrNull(a, 6),
                              a.text(7),
                              a.text(8),
                              a.text(9),
                              a.text(10),
                              a.text(11).trimmed(),
                              idNum};
    if (status.isNull())
        c.exec("insert into Hemodialysis..tbKidneyDischargeNotice (HospNum, PatientName, DischargeNurse, NoticeDate, "
               "OrderedDate, BillUpTo, OperationDate, FinalDiagnosis, Procedures, MedicalFees, Remarks, RecordStatus, "
               "IdNum) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               values);
    else
        c.exec("update Hemodialysis..tbKidneyDischargeNotice set HospNum = ?, PatientName = ?, DischargeNurse = ?, "
               "NoticeDate = ?, OrderedDate = ?, BillUpTo = ?, OperationDate = ?, FinalDiagnosis = ?, Procedures = ?, "
               "MedicalFees = ?, Remarks = ?, RecordStatus = ? where IdNum = ?",
               values);
    tx.commit();
    return {};
}

// Rows when the stay has requests that no department has taken up yet (the
// pending ones); the departments' processed, resulted and cancelled rows are
// marked in RecordStatus.
db::Recordset List_PendingRequest(db::Connection& c, const db::Args& a) {
    return c.query("select RequestNum, RevenueID, ItemID, Description, RequestDate from Station..tbNurseCommunicationFile "
                   "where IDNum = ? and coalesce(RecordStatus, '') = '' order by RequestDate",
                   {a.text(0).trimmed()});
}

// Discharges the stay's active dialysis registration: hospital number,
// admission, admission date-time, [dialysis number at the sites that send it],
// discharge date-time, user, result, disposition, manner, remarks, transfer,
// date-time of death. A stay without an active registration, or whose
// registration is discharged already, is refused: a discharge is never written twice.
db::Recordset spDischargeHemoPatients(db::Connection& c, const db::Args& a) {
    const bool withHemoNum = a.size() >= 12;
    const int at = withHemoNum ? 4 : 3;
    const QString hospNum = a.text(0).trimmed();
    const QString idNum = a.text(1).trimmed();
    const QString hemoNum = withHemoNum ? a.text(3).trimmed() : QString();
    const int changed = c.exec(
        "update Hemodialysis..tbHemoMaster set DcrDate = ?, DischargeUserID = ?, ResultID = ?, DispositionID = ?, "
        "MannerOfDischarge = ?, DischargeRemarks = ?, TransferTo = ?, DeathDate = ? "
        "where IdNum = ? and HospNum = ? and (? = 0 or HemoNum = ?) and coalesce(OpdStatus, '') <> 'R' "
        "and DcrDate is null",
        {dateTimeOrNull(a, at), a.text(at + 1).trimmed(), a.text(at + 2).trimmed(), a.text(at + 3).trimmed(),
         a.text(at + 4).trimmed(), a.text(at + 5), a.text(at + 6), dateTimeOrNull(a, at + 7), idNum, hospNum,
         withHemoNum ? 1 : 0, hemoNum});
    if (changed == 0)
        throw db::Error(QStringLiteral("Admission %1 has no active dialysis registration to discharge "
                                       "(none, revoked, or discharged already).").arg(idNum));
    return {};
}

// Every discharge notice, the newest first: PatientName, RoomID, IdNum,
// DischargeNurse, noticedate and ClearDate (Null while open).
db::Recordset spkidney_LoadDischargeNotice(db::Connection& c, const db::Args&) {
    return c.query(QStringLiteral(
                       "select coalesce(n.PatientName, m.LastName || ', ' || m.FirstName || ' ' || m.MiddleName) as PatientName, "
                       "case when p.IdNum is null then 'OPD' else p.RoomID end as RoomID, n.IdNum, n.DischargeNurse, "
                       "n.NoticeDate as noticedate, n.ClearDate ")
                   + QLatin1String(kNoticeStay) + QStringLiteral("order by n.NoticeDate desc, n.IdNum"));
}

// One notice in full with its patient and stay; no row without a notice.
db::Recordset spkidney_LoadDischargeNoticePatient(db::Connection& c, const db::Args& a) {
    return c.query(QStringLiteral(
                       "select m.LastName, m.FirstName, m.MiddleName, coalesce(p.HospNum, o.HospNum, n.HospNum) as HospNum, "
                       "n.IdNum, coalesce(p.AdmDate, o.AdmDate) as AdmDate, "
                       "case when d.DoctorID is null then null else d.LastName || ', ' || d.FirstName end as Doctor, "
                       "case when p.IdNum is null then 'OPD' else p.RoomID end as RoomID, n.NoticeDate as noticedate, "
                       "n.OrderedDate, n.DischargeNurse, n.Remarks, n.UserId, n.ClearDate, n.ClearRemarks ")
                       + QLatin1String(kNoticeStay) + QStringLiteral("where n.IdNum = ?"),
                   {a.text(0).trimmed()});
}

// Clears the stay's open notice for discharge (admission, user, remarks) at the
// server's time. A notice that is missing or already cleared is refused.
db::Recordset spKidney_ClearPatientForDischarge(db::Connection& c, const db::Args& a) {
    const QString idNum = a.text(0).trimmed();
    const int changed = c.exec("update Hemodialysis..tbKidneyDischargeNotice set ClearDate = ?, UserId = ?, ClearRemarks = ? "
                               "where IdNum = ? and ClearDate is null",
                               {c.now(), a.text(1).trimmed(), a.text(2), idNum});
    if (changed == 0)
        throw db::Error(QStringLiteral("There is no open discharge notice of %1 to clear.").arg(idNum));
    return {};
}

} // namespace

void registerDischargeNoticeProcedures(db::ProcedureRegistry& r) {
    r.add("Hemodialysis..spkidney_LoadDischargeNoticeCount", spkidney_LoadDischargeNoticeCount, 0);
    r.add("Hemodialysis..spKidney_SearchNurseDischargeOrder", spKidney_SearchNurseDischargeOrder, 1);
    r.add("Hemodialysis..spKidney_CheckDcrNotice", spKidney_CheckDcrNotice, 1);
    r.add("Hemodialysis..spkidney_GetOPD_Patient", spkidney_GetOPD_Patient, 1);
    r.add("Hemodialysis..spKidney_SendDcrNotice", spKidney_SendDcrNotice, 12);
    r.add("STATION..List_PendingRequest", List_PendingRequest, 1);
    r.add("Hemodialysis..spDischargeHemoPatients", spDischargeHemoPatients);
    r.add("Hemodialysis..spkidney_LoadDischargeNotice", spkidney_LoadDischargeNotice, 0);
    r.add("Hemodialysis..spkidney_LoadDischargeNoticePatient", spkidney_LoadDischargeNoticePatient, 1);
    r.add("Hemodialysis..spKidney_ClearPatientForDischarge", spKidney_ClearPatientForDischarge, 3);
}

} // namespace hospitaldb
