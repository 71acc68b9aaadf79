// The results that the nurse's workspace shows: radiology by hospital number, the
// laboratory's tabular layout, the heart station with its print preparations,
// rehabilitation, nuclear medicine and pulmonary results by admission.
#include "Procedures.h"
#include "Reads.h"

#include <QHash>

#include "platform/db/Connection.h"

namespace hospitaldb {

namespace {

// The radiology section's results of a person, newest first. The x-ray list has no
// middle name of the doctor; ultrasound and CT have.
db::Statement radiologyResults(const QString& hospNum, const char* section, bool middleName) {
    const QString middle = middleName ? QStringLiteral("d.MiddleName as \"Dr. MiddleName\", ") : QString();
    return {QStringLiteral(
                       "select r.TransNum as \"TRANS. NO\", r.ExamName as \"EXAM. NAME\", r.TransDate as \"TRANS. DATE\", "
                       "r.ResultDate as \"RESULT DATE\", d.LastName as \"DR. LASTNAME\", d.FirstName as \"DR. FIRSTNAME\", ") +
                       middle +
                       QStringLiteral("r.Interpretation as \"INTERPRETATION\", r.IdNum as \"IdNum\" "
                                      "from Radiology..tbRadioResult r "
                                      "left join Build_File..tbCoDoctor d on d.DoctorID = r.RadiologistID "
                                      "where r.HospNum = ? and r.RevenueID = ? "
                                      "order by r.ResultDate desc, r.TransNum desc"),
            {hospNum, QLatin1String(section)}};
}

db::Statement spkidney_getxray(const db::Args& a) { return radiologyResults(a.text(0).trimmed(), "XR", false); }
db::Statement spkidney_getultra(const db::Args& a) { return radiologyResults(a.text(0).trimmed(), "UL", true); }
db::Statement spKidney_GetCT(const db::Args& a) { return radiologyResults(a.text(0).trimmed(), "CT", true); }

// The admission's laboratory result days: maxcol is the number of days from the
// first to the last result day, both counted, so that every result has its
// column; StartDate the first day. No row without results.
db::Statement sp_Nurse_GetPatient_LabResult_MaxCol(const db::Args& a) {
    return {QStringLiteral(
                "select daysbetween(s.FirstDay, s.LastDay) + 1 as \"maxcol\", dayof(s.FirstDay) as \"StartDate\" "
                "from (select min(q.ResultDate) as FirstDay, max(q.ResultDate) as LastDay "
                "from Laboratory..tbLabResultRequest q where q.IdNum = ? and q.ResultDate is not null "
                "and exists (select 1 from Laboratory..tbLabResultTest t where t.RequestNum = q.RequestNum)) s "
                "where s.FirstDay is not null"),
            {a.text(0).trimmed()}};
}

// Every test result of the admission with its section, normal values and day,
// ordered by section, examination and date so that each section and each
// examination come together.
db::Statement sp_Nurse_GetPatient_LabResult_NormalValues(const db::Args& a) {
    return {QStringLiteral(
                "select e.SectionName as \"Section\", t.TestName as \"Exam\", t.NormalValue as \"NormalValue\", "
                "q.ResultDate as \"ResultDate\", t.Result as \"result\", t.TestID as \"LabExamID\" "
                "from Laboratory..tbLabResultRequest q "
                "join Laboratory..tbLabResultExam e on e.RequestNum = q.RequestNum "
                "join Laboratory..tbLabResultTest t on t.RequestNum = e.RequestNum and t.LabExamID = e.LabExamID "
                "where q.IdNum = ? and q.ResultDate is not null "
                "order by e.SectionName, t.TestName, q.ResultDate, t.LabResultTestID"),
            {a.text(0).trimmed()}};
}

// A person's laboratory results by section, test and day, for the printed table:
// one row per test and day ("Exam" carries the normal values), the results of a
// day joined by ", " in the order they were released; days in order within a section.
db::Recordset sp_Nurse_GetPatient_LabResult_ByDay(db::Connection& c, const db::Args& a) {
    db::Recordset rs = c.query(
        "select e.SectionName, t.TestName, t.NormalValue, q.ResultDate, t.Result from Laboratory..tbLabResultRequest q "
        "join Laboratory..tbLabResultExam e on e.RequestNum = q.RequestNum "
        "join Laboratory..tbLabResultTest t on t.RequestNum = e.RequestNum and t.LabExamID = e.LabExamID "
        "where q.HospNum = ? and q.ResultDate is not null "
        "order by e.SectionName, q.ResultDate, t.LineNo, t.LabResultTestID",
        {a.text(0).trimmed()});
    struct Cell { QString section, exam; QDate day; QString results; };
    QList<Cell> cells;
    QHash<QString, int> at;
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString section = rs.text("SectionName").trimmed();
        const QString normal = rs.text("NormalValue").trimmed();
        const QString exam = rs.text("TestName").trimmed() + (normal.isEmpty() ? QString() : QStringLiteral(" (") + normal + QLatin1Char(')'));
        const QDate day = rs.dateTime("ResultDate").date();
        const QString key = section + QChar(0x1F) + exam + QChar(0x1F) + day.toString(Qt::ISODate);
        const QString result = rs.text("Result").trimmed();
        if (auto it = at.find(key); it != at.end()) {
            QString& joined = cells[*it].results;
            joined = joined.isEmpty() ? result : joined + QStringLiteral(", ") + result;
        } else {
            at.insert(key, int(cells.size()));
            cells.append({section, exam, day, result});
        }
    }
    QList<QVariant> out;
    for (const Cell& cell : cells)
        out << cell.section << cell.exam << cell.day << cell.results;
    return db::Recordset({QStringLiteral("Section"), QStringLiteral("Exam"), QStringLiteral("ResultDay"),
                          QStringLiteral("Result")},
                         out);
}

// The admission's heart-station results with their form letter and doctor codes.
db::Recordset Nurse_GetHrt(db::Connection& c, const db::Args& a) {
    return c.query("select RequestNum as \"REQUEST NO.\", ExamName as \"EXAMINATION NAME\", TransDate as \"TRANS. DATE\", "
                   "ResultDate as \"RESULT DATE\", Form as \"Form\", AttendingDoctorID as \"ATTN. DOCTOR\", "
                   "CardiologistID as \"CARDIOLOGIST\" from HeartStation..tbHSResult "
                   "where IdNum = ? order by TransDate, RequestNum",
                   {a.text(0).trimmed()});
}

// Replaces the print rows of one heart-station request with the result's head and
// the patient values given (the 2D echo form passes them; the others print the
// patient from the report's own values).
void prepareHeartReport(db::Connection& c, const QString& requestNum, const QStringList& patient) {
    db::Transaction tx(c);
    c.exec("delete from Station..tbNurseHeartReport where RequestNum = ?", {requestNum});
    c.exec("insert into Station..tbNurseHeartReport (RequestNum, Form, ExamName, TransDate, ResultDate, CardiologistID, "
           "CardiologistName, PatientName, Age, Sex, CivilStatus, Room, Address, Impression, PreparedAt) "
           "select r.RequestNum, r.Form, r.ExamName, r.TransDate, r.ResultDate, r.CardiologistID, "
           "case when d.DoctorID is null then '' else 'DR. ' || coalesce(d.FirstName, '') || ' ' || "
           "coalesce(d.LastName, '') end, ?, ?, ?, ?, ?, ?, r.Impression, ? "
           "from HeartStation..tbHSResult r left join Build_File..tbCoDoctor d on d.DoctorID = r.CardiologistID "
           "where r.RequestNum = ?",
           {patient.value(0), patient.value(1), patient.value(2), patient.value(3), patient.value(4), patient.value(5),
            c.now(), requestNum});
    tx.commit();
}

db::Recordset sp_Nurse_Get_2dechoResults(db::Connection& c, const db::Args& a) {
    // request no., cardiologist, patient, age, sex, civil status, room, address
    prepareHeartReport(c, a.text(0).trimmed(), {a.text(2), a.text(3), a.text(4), a.text(5), a.text(6), a.text(7)});
    return {};
}
db::Recordset sp_Nurse_GetVenousDuplexResult(db::Connection& c, const db::Args& a) {
    prepareHeartReport(c, a.text(0).trimmed(), {});
    return {};
}
db::Recordset sp_Nurse_GetCerebroResult(db::Connection& c, const db::Args& a) {
    prepareHeartReport(c, a.text(0).trimmed(), {});
    return {};
}
db::Recordset sp_Nurse_GetECGResult(db::Connection& c, const db::Args& a) {
    prepareHeartReport(c, a.text(0).trimmed(), {});
    return {};
}

db::Recordset Nurse_GetPT(db::Connection& c, const db::Args& a) {
    return c.query("select RefNum as \"REF. NO\", RequestNum as \"REQ. NO\", ExamName as \"EXAM. NAME\", "
                   "ResultDate as \"RESULT DATE\", Result as \"result\", InitialEvaluation as \"INITIALEVALUATION\", "
                   "Endorsement as \"Endorsement\" from Clinical_Area..tbPTResult where IdNum = ? "
                   "order by ResultDate, RefNum",
                   {a.text(0).trimmed()});
}

db::Recordset clinicalResults(db::Connection& c, const QString& idNum, const char* department) {
    return c.query("select r.TransNum as \"TRANS. NO.\", r.ExamName as \"EXAM. NAME\", r.TransDate as \"TRANS. DATE\", "
                   "r.ResultDate as \"RESULT DATE\", d.LastName as \"DR. LASTNAME\", d.FirstName as \"DR. FIRSTNAME\", "
                   "d.MiddleName as \"Dr. MiddleName\", r.Interpretation as \"INTERPRETATION\" "
                   "from Clinical_Area..tbClinicalResult r left join Build_File..tbCoDoctor d on d.DoctorID = r.DoctorID "
                   "where r.IdNum = ? and r.Department = ? order by r.ResultDate, r.TransNum",
                   {idNum, QLatin1String(department)});
}
db::Recordset Nurse_GetNuclear(db::Connection& c, const db::Args& a) {
    return clinicalResults(c, a.text(0).trimmed(), "NU");
}
db::Recordset Nurse_GetPulmo(db::Connection& c, const db::Args& a) {
    return clinicalResults(c, a.text(0).trimmed(), "PU");
}

} // namespace

void registerResultsProcedures(db::ProcedureRegistry& r) {
    addRead<spkidney_getxray>(r, "Hemodialysis..spkidney_getxray", 1);
    addRead<spkidney_getultra>(r, "Hemodialysis..spkidney_getultra", 1);
    addRead<spKidney_GetCT>(r, "Hemodialysis..spKidney_GetCT", 1);
    addRead<sp_Nurse_GetPatient_LabResult_MaxCol>(r, "STATION..sp_Nurse_GetPatient_LabResult_MaxCol", 1);
    addRead<sp_Nurse_GetPatient_LabResult_NormalValues>(r, "STATION..sp_Nurse_GetPatient_LabResult_NormalValues", 1);
    r.add("STATION..sp_Nurse_GetPatient_LabResult_ByDay", sp_Nurse_GetPatient_LabResult_ByDay, 1);
    r.add("STATION..Nurse_GetHrt", Nurse_GetHrt, 1);
    r.add("STATION..sp_Nurse_Get_2dechoResults", sp_Nurse_Get_2dechoResults, 8);
    r.add("STATION..sp_Nurse_GetVenousDuplexResult", sp_Nurse_GetVenousDuplexResult, 1);
    r.add("STATION..sp_Nurse_GetCerebroResult", sp_Nurse_GetCerebroResult, 1);
    r.add("STATION..sp_Nurse_GetECGResult", sp_Nurse_GetECGResult, 1);
    r.add("STATION..Nurse_GetPT", Nurse_GetPT, 1);
    r.add("STATION..Nurse_GetNuclear", Nurse_GetNuclear, 1);
    r.add("STATION..Nurse_GetPulmo", Nurse_GetPulmo, 1);
}

} // namespace hospitaldb
