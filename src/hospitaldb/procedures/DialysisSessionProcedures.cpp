#include "Procedures.h"

#include "Reads.h"

#include "platform/db/Connection.h"

namespace hospitaldb {

namespace {

// The first count arguments as text, then the server's time: the values of the
// older sheet and monitor rows, stamped as they are saved.
db::Params textsThenNow(db::Connection& c, const db::Args& a, int count) {
    db::Params values;
    for (int i = 0; i < count; ++i) values << a.text(i);
    values << c.now();
    return values;
}

// The particulars of a cash patient for one dialysis session: the person from
// the patient master file, the stay, room, doctor and date from the session's
// log-book entry (hospital number, request number).
db::Recordset spKidney_LoadCashPatient(db::Connection& c, const db::Args& a) {
    return c.query("select m.LastName, m.FirstName, m.MiddleName, m.Sex, cs.CivilStatus, m.Age, "
                   "m.HospNum, l.IdNum, l.RoomID as Room, "
                   "coalesce(d.LastName || ', ' || d.FirstName, '') as Doctor, l.TransDate "
                   "from Hemodialysis..tbhemodialysisLogbook l "
                   "join Patient_Data..tbMaster m on m.HospNum = l.HospNum "
                   "left join Build_File..tbCoCivilStatus cs on cs.CivilStatusID = m.CivilStatus "
                   "left join Build_File..tbCoDoctor d on d.DoctorID = l.DoctorID "
                   "where l.HospNum = ? and l.RefNum = ? "
                   "order by l.LogbookID limit 1",
                   {a.text(0), a.text(1)});
}

// Cancels a cash transaction (reference number, patient kind "B" or "I"):
// marks it cancelled with the kind and the server's time. Returns no rows; an
// unknown reference number changes nothing.
db::Recordset spKidney_SaveCashCancel(db::Connection& c, const db::Args& a) {
    c.exec("update Billing..tbCashCommunication set Status = 'C', PatientKind = ?, CancelDate = ? "
           "where RefNum = ?",
           {a.text(1), c.now(), a.text(0)});
    return {};
}

// Writes the patient's dialysis master-file row (hospital number, admission
// number, dialysis number, file number): a new row, or the numbers of the row
// the hospital number already has. Returns no rows.
db::Recordset spKidney_DialysisFile(db::Connection& c, const db::Args& a) {
    const QString hospNum = a.text(0);
    if (hospNum.trimmed().isEmpty())
        throw db::Error(QStringLiteral("The dialysis master file needs a hospital number."));
    c.exec("insert into Hemodialysis..tbhemodialysismasterfile (HospNum, IdNum, DialysisNumber, FileNumber, UpdatedAt) "
           "values (?, ?, ?, ?, ?) "
           "on conflict (HospNum) do update set IdNum = excluded.IdNum, DialysisNumber = excluded.DialysisNumber, "
           "FileNumber = excluded.FileNumber, UpdatedAt = excluded.UpdatedAt",
           {hospNum, a.text(1), a.text(2), a.text(3), c.now()});
    return {};
}

// Saves one dialysis sheet: admission number, request number, hospital number,
// the 21 sheet values (dialysis number to flow rate, the patient type third)
// and the user. A session that already has a sheet gets its values replaced.
// Returns no rows.
db::Recordset spKidney_SaveDialysisSheet(db::Connection& c, const db::Args& a) {
    if (a.text(0).trimmed().isEmpty() || a.text(1).trimmed().isEmpty())
        throw db::Error(QStringLiteral("A dialysis sheet needs an admission number and a request number."));
    c.exec("insert into Hemodialysis..tbHemodialysisResultEntry (IdNum, RequestNum, HospNum, DialysisNumber, "
           "MachineNumber, PatientType, PreviousDryWt, PreHDWt, WeightGain, PostHDWt, PreHDBP, PostHDBP, "
           "VascularAccess, PhysicalFindings, OrderTargetUF, OrderOthers, Dialyzer, New, Reuse, Heparin, "
           "DialysisBath, Additives, Dialysate, FlowRate, UserID, TransDate) "
           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
           "on conflict (IdNum, RequestNum) do update set HospNum = excluded.HospNum, "
           "DialysisNumber = excluded.DialysisNumber, MachineNumber = excluded.MachineNumber, "
           "PatientType = excluded.PatientType, PreviousDryWt = excluded.PreviousDryWt, PreHDWt = excluded.PreHDWt, "
           "WeightGain = excluded.WeightGain, PostHDWt = excluded.PostHDWt, PreHDBP = excluded.PreHDBP, "
           "PostHDBP = excluded.PostHDBP, VascularAccess = excluded.VascularAccess, "
           "PhysicalFindings = excluded.PhysicalFindings, OrderTargetUF = excluded.OrderTargetUF, "
           "OrderOthers = excluded.OrderOthers, Dialyzer = excluded.Dialyzer, New = excluded.New, "
           "Reuse = excluded.Reuse, Heparin = excluded.Heparin, DialysisBath = excluded.DialysisBath, "
           "Additives = excluded.Additives, Dialysate = excluded.Dialysate, FlowRate = excluded.FlowRate, "
           "UserID = excluded.UserID, TransDate = excluded.TransDate",
           textsThenNow(c, a, 25));
    return {};
}

// Adds one monitoring line to a session: admission number, request number,
// hospital number, the nine monitoring values, the line number and the user.
// Returns no rows.
db::Recordset spKidney_SaveDialysisMonitor(db::Connection& c, const db::Args& a) {
    if (a.text(0).trimmed().isEmpty())
        throw db::Error(QStringLiteral("A monitoring line needs an admission number."));
    c.exec("insert into Hemodialysis..tbHemodialysisMonitor (IdNum, RequestNum, HospNum, DialysisTime, DialysisBP, "
           "DialysisCR, PressureArterial, PressureVenous, BloodFlowRate, DialysisNP, DialysisTMP, "
           "AssessmentInterventions, LineNumber, UserID, TransDate) "
           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
           textsThenNow(c, a, 14));
    return {};
}

// Corrects a monitoring line of an admission (admission number, then the nine
// monitoring values): the line taken at that dialysis time gets the other
// eight values. Returns no rows.
db::Recordset spKidney_UpdateDialysisMonitor(db::Connection& c, const db::Args& a) {
    c.exec("update Hemodialysis..tbHemodialysisMonitor set DialysisBP = ?, DialysisCR = ?, PressureArterial = ?, "
           "PressureVenous = ?, BloodFlowRate = ?, DialysisNP = ?, DialysisTMP = ?, AssessmentInterventions = ? "
           "where IdNum = ? and DialysisTime = ?",
           {a.text(2), a.text(3), a.text(4), a.text(5), a.text(6), a.text(7), a.text(8), a.text(9), a.text(0),
            a.text(1)});
    return {};
}

// Stores one line of an admission's summary of medicines: admission number,
// medicine, quantity, dosage, frequency, remarks and the line's number (the
// list's number text, blanks allowed). Returns no rows.
db::Recordset spKidney_SaveSummaryMeds(db::Connection& c, const db::Args& a) {
    bool ok = false;
    const int row = a.text(6).trimmed().toInt(&ok);
    if (!ok || row < 1)
        throw db::Error(QStringLiteral("The summary line number \"%1\" is not a line number.").arg(a.text(6)));
    c.exec("insert into Hemodialysis..tbhemosummarymeds (IdNum, Medicine, Quantity, Dosage, Frequency, Remarks, "
           "RowNumber, SavedAt) values (?, ?, ?, ?, ?, ?, ?, ?)",
           {a.text(0), a.text(1), a.text(2), a.text(3), a.text(4), a.text(5), row, c.now()});
    return {};
}

// The medicines issued to an admission: one row per pharmacy item with a
// quantity left after returns. Columns: ItemID, Medicine, Quantity, Dosage,
// Frequency, Remarks (the last two empty, for the nurse to fill).
db::Statement spKidney_ListOfDrugs(const db::Args& a) {
    return {QStringLiteral("select s.ItemID, coalesce(max(i.DrugName), s.ItemID) as Medicine, "
                           "sum(s.Quantity) as Quantity, coalesce(max(s.Dosage), '') as Dosage, "
                           "'' as Frequency, '' as Remarks "
                           "from Inventory..tbInvStockCard s "
                           "left join Inventory..tbInvMaster i on i.ItemID = s.ItemID "
                           "where s.IdNum = ? and s.InventoryType = 'PH' "
                           "group by s.ItemID having sum(s.Quantity) > 0 "
                           "order by 2, 1"),
            {a.text(0)}};
}

// The saved summary of medicines of an admission, in line order, with the
// same columns as the issued-medicines list (a saved line keeps no item code).
db::Statement spKidney_LoadupdatedSummary(const db::Args& a) {
    return {QStringLiteral("select '' as ItemID, Medicine, Quantity, Dosage, Frequency, Remarks "
                           "from Hemodialysis..tbhemosummarymeds where IdNum = ? order by RowNumber"),
            {a.text(0)}};
}

} // namespace

void registerDialysisSessionProcedures(db::ProcedureRegistry& r) {
    r.add("Hemodialysis..spKidney_LoadCashPatient", spKidney_LoadCashPatient, 2);
    r.add("Hemodialysis..spKidney_SaveCashCancel", spKidney_SaveCashCancel, 2);
    r.add("Hemodialysis..spKidney_DialysisFile", spKidney_DialysisFile, 4);
    r.add("Hemodialysis..spKidney_SaveDialysisSheet", spKidney_SaveDialysisSheet, 25);
    r.add("Hemodialysis..spKidney_SaveDialysisMonitor", spKidney_SaveDialysisMonitor, 14);
    r.add("Hemodialysis..spKidney_UpdateDialysisMonitor", spKidney_UpdateDialysisMonitor, 10);
    r.add("Hemodialysis..spKidney_SaveSummaryMeds", spKidney_SaveSummaryMeds, 7);
    addRead<spKidney_ListOfDrugs>(r, "Hemodialysis..spKidney_ListOfDrugs", 1);
    addRead<spKidney_LoadupdatedSummary>(r, "Hemodialysis..spKidney_LoadupdatedSummary", 1);
}

} // namespace hospitaldb
