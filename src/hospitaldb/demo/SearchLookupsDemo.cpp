// The unit's dialysis machines, the demo patients' clinic consultations and an
// earlier, discharged outpatient visit, so that the pick lists show real rows.
#include "platform/db/Connection.h"

#include <QDate>
#include <QDateTime>
#include <QVariant>

namespace hospitaldb {

// Adds the machines, then the consultations, then one closed outpatient visit. The rows are plain
// inserts with no look at what is already there, so the function is meant for tables that do not
// yet hold them.
void seedSearchLookupsDemo(db::Connection& c)
{
    // The codes are text with an HD- prefix, so they do not clash with the plain numbers 1 to 3
    // that seedMachines puts into the same table. The spare machine has status 0, the others 1.
    const struct { const char* code; const char* description; const char* status; } kMachines[] = {
        {"HD-01", "FRESENIUS 4008S - BAY 1", "1"},
        {"HD-02", "FRESENIUS 4008S - BAY 2", "1"},
        {"HD-03", "NIPRO SURDIAL 55 PLUS - BAY 3", "1"},
        {"HD-04", "NIPRO SURDIAL 55 PLUS - BAY 4", "1"},
        {"HD-05", "B. BRAUN DIALOG+ - ISOLATION", "1"},
        {"HD-06", "GAMBRO AK 96 - SPARE", "0"},
    };
    for (const auto& m : kMachines)
        c.exec("insert into HemoDialysis..tbHemoMachine (Code, Description, Status) values (?, ?, ?)",
               {m.code, m.description, m.status});

    // Each consultation has its own visit number, so patient 00012345 appears under two visits.
    // Visit 240212B is also the outpatient visit inserted at the end, which starts at the same
    // time, 10:00 on 12 February 2024; change both together.
    const struct {
        const char* hosp; const char* idnum; QDateTime at; const char* doctor; const char* complaints;
        const char* diagnosis; const char* remarks;
    } kConsultations[] = {
        {"00012345", "231120B", {{2023, 11, 20}, {9, 30}}, "D0101", "Leg swelling and decreased urine output.",
         "Chronic kidney disease stage 4, diabetic nephropathy.", "For fistula creation; referred to surgery."},
        {"00012345", "240212B", {{2024, 2, 12}, {10, 0}}, "D0101", "Follow-up after fistula creation.",
         "End-stage renal disease; maturing fistula.", "Start maintenance hemodialysis thrice weekly."},
        {"00012346", "240115B", {{2024, 1, 15}, {8, 45}}, "D0102", "Easy fatigability, pallor.",
         "Anemia of chronic kidney disease.", "Epoetin started; iron studies requested."},
        {"00012347", "240301B", {{2024, 3, 1}, {14, 15}}, "D0103", "Headache, blurred vision.",
         "Hypertensive urgency; hypertensive nephrosclerosis.", "Medications adjusted; for nephrology referral."},
    };
    // The free texts are bound as parameters, so punctuation in them needs no escaping.
    for (const auto& k : kConsultations)
        c.exec("insert into Patient_Data..tbConsultation (HospNum, IdNum, ConsultDate, DoctorID, Complaints, "
               "Diagnosis, Remarks) values (?, ?, ?, ?, ?, ?, ?)",
               {k.hosp, k.idnum, k.at, k.doctor, k.complaints, k.diagnosis, k.remarks});

    // An earlier visit, discharged and billed: listed only among all registrations.
    c.exec("insert into Patient_Data..tbOutPatient (IdNum, HospNum, AccountNum, AdmDate, DcrDate, BillingDate, UserID, "
           "isHemodialysis, DoctorID1, OPDStatus, PatientType, Age, Latecharges) "
           "values ('240212B', '00012345', '', ?, ?, ?, '1001', 0, 'D0101', '', 'O', '', 1)",
           {QDateTime(QDate(2024, 2, 12), QTime(10, 0)), QDateTime(QDate(2024, 2, 12), QTime(14, 5)),
            QDateTime(QDate(2024, 2, 12), QTime(15, 0))});
}

} // namespace hospitaldb
