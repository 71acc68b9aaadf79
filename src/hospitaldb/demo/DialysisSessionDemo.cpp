// The demo unit's dialysis sessions: log-book entries waiting for a sheet and
// one with its sheet entered, that sheet with its monitoring lines, the
// patients' dialysis master file, a saved summary of medicines, the unit's
// dialysis package and a cash transaction, for the demo patients.
#include "Demo.h"

#include "platform/db/Connection.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace hospitaldb {

namespace {

// RefNum is the request number that ties an entry to its sheet. KS1001 is the one entry marked
// 'R', and seedSheet() writes the sheet for that same number; the other three keep an empty status
// and get no sheet here.
void seedLogbook(db::Connection& c) {
    const struct {
        // The nested braces of the entries build a QDateTime from a QDate and a QTime, so {{2024,
        // 5, 6}, {7, 40}} is 7:40 on 6 May 2024.
        const char* hosp; const char* idnum; const char* ref; QDateTime at; const char* room; const char* doctor;
        const char* status;
    } kEntries[] = {
        {"00012345", "240101B", "KS1001", {{2024, 5, 6}, {7, 40}}, "OPD", "D0101", "R"},
        {"00012346", "240102B", "KS1002", {{2024, 5, 6}, {8, 20}}, "OPD", "D0102", ""},
        {"00012347", "240103B", "KS1003", {{2024, 5, 7}, {7, 50}}, "OPD", "D0101", ""},
        {"00012349", "245001", "KS1004", {{2024, 5, 7}, {10, 0}}, "301-A", "D0103", ""},
    };
    for (const auto& e : kEntries)
        c.exec("insert into Hemodialysis..tbhemodialysisLogbook (HospNum, IdNum, RefNum, TransDate, RoomID, DoctorID, "
               "RecordStatus) values (?, ?, ?, ?, ?, ?, ?)",
               {e.hosp, e.idnum, e.ref, e.at, e.room, e.doctor, e.status});
}

// Sheet, monitoring lines and log-book entry are joined by the literals 240101B, KS1001 and
// 00012345, repeated in each statement; change one and the rows no longer belong together.
void seedSheet(db::Connection& c) {
    const QDateTime at(QDate(2024, 5, 6), QTime(11, 45));
    // The weights agree with each other: 64.8 before the session less the dry weight of 62.5 is
    // the gain of 2.3, and 64.8 less 62.6 afterwards is 2.2, the target in OrderTargetUF. They are
    // stored as text, so nothing recomputes them here.
    c.exec("insert into Hemodialysis..tbHemodialysisResultEntry (IdNum, RequestNum, HospNum, PatientType, "
           "DialysisNumber, MachineNumber, PreviousDryWt, PreHDWt, WeightGain, PostHDWt, PreHDBP, PostHDBP, "
           "VascularAccess, PhysicalFindings, OrderTargetUF, OrderOthers, Dialyzer, New, Reuse, Heparin, "
           "DialysisBath, Additives, Dialysate, FlowRate, UserID, TransDate) "
           "values ('240101B', 'KS1001', '00012345', 'O', '1001', 'M-03', '62.5', '64.8', '2.3', '62.6', '150/90', "
           "'130/80', 'Left radiocephalic AV fistula', 'Good thrill and bruit; grade 1 bipedal edema.', '2.2 L', "
           "'Recheck potassium next session.', 'FX80', '', '3', '2,000 units bolus', 'Bicarbonate', 'None', "
           "'K 2.0 / Ca 2.5', '300', '1001', ?)",
           {at});
    // Fields follow the order of the placeholders, with qb going to BloodFlowRate; DialysisNP and
    // DialysisTMP are left empty in the statement itself.
    const struct { const char* time; const char* bp; const char* cr; const char* art; const char* ven; const char* qb; const char* note; } kLines[] = {
        {"08:00 AM", "150/90", "82", "-120", "140", "300", "Started without problem."},
        {"09:00 AM", "140/85", "80", "-130", "150", "300", "No complaints."},
        {"10:00 AM", "130/80", "78", "-130", "150", "300", "Muscle cramps; saline 100 mL given."},
    };
    // Numbers the lines from 1, since they share one TransDate and their times are plain text such
    // as "08:00 AM". The number is bound as text too, so a text sort would put "10" before "2" if
    // the list grew that far.
    int line = 0;
    for (const auto& l : kLines)
        c.exec("insert into Hemodialysis..tbHemodialysisMonitor (IdNum, RequestNum, HospNum, DialysisTime, DialysisBP, "
               "DialysisCR, PressureArterial, PressureVenous, BloodFlowRate, DialysisNP, DialysisTMP, "
               "AssessmentInterventions, LineNumber, UserID, TransDate) "
               "values ('240101B', 'KS1001', '00012345', ?, ?, ?, ?, ?, ?, '', '', ?, ?, '1001', ?)",
               {l.time, l.bp, l.cr, l.art, l.ven, l.qb, l.note, QString::number(++line), at});

    // The first dialysis number, 1001, must match the DialysisNumber on the sheet above; that it
    // equals the nurse's UserID is a coincidence of the data. The second patient has a file
    // although his or her log-book entry still waits for a sheet.
    const struct { const char* hosp; const char* idnum; const char* dialysis; const char* file; } kFiles[] = {
        {"00012345", "240101B", "1001", "12"},
        {"00012346", "240102B", "1002", "4"},
    };
    for (const auto& f : kFiles)
        c.exec("insert into Hemodialysis..tbhemodialysismasterfile (HospNum, IdNum, DialysisNumber, FileNumber, "
               "UpdatedAt) values (?, ?, ?, ?, ?)",
               {f.hosp, f.idnum, f.dialysis, f.file, at});
}

// Belongs to the same visit as the sheet, 240101B, and is stamped 12:00, a quarter of an hour
// after the sheet's 11:45.
void seedSummaryOfMedicines(db::Connection& c) {
    const struct { const char* medicine; const char* qty; const char* dosage; const char* frequency; const char* remarks; } kLines[] = {
        {"EPOETIN ALFA 4,000 IU", "1", "4,000 units SC", "After each session", ""},
        {"HEPARIN 5,000 IU/ML", "1", "2,000 units IV", "Start of session", "Bolus"},
    };
    // Incremented before use, so the medicines get row numbers 1 and 2 in list order.
    int row = 0;
    for (const auto& l : kLines)
        c.exec("insert into Hemodialysis..tbhemosummarymeds (IdNum, Medicine, Quantity, Dosage, Frequency, Remarks, "
               "RowNumber, SavedAt) values ('240101B', ?, ?, ?, ?, ?, ?, ?)",
               {l.medicine, l.qty, l.dosage, l.frequency, l.remarks, ++row,
                QDateTime(QDate(2024, 5, 6), QTime(12, 0))});
}

// There is no separate header row: code, name and total are repeated on each item row. The total
// 5370 is typed into the statement and equals 3500 + 1350 + 520, so a changed amount or a new item
// needs a new total as well.
void seedPackage(db::Connection& c) {
    // The unit's package, under the package identifier of the unit's settings.
    const struct { const char* revenue; const char* item; const char* description; double qty; double amount; } kItems[] = {
        {"HD", "HD001", "HEMODIALYSIS SESSION (4 HOURS)", 1, 3500},
        {"CS", "21001", "DIALYZER, HIGH FLUX 1.6 SQ M", 1, 1350},
        {"CS", "21002", "BLOODLINE SET, ARTERIAL AND VENOUS", 1, 520},
    };
    for (const auto& i : kItems)
        c.exec("insert into Hemodialysis..tbHemoPackage (PackageCode, PackageName, PackageAmount, RevenueID, ItemID, "
               "ItemDescription, Quantity, Amount) values ('HDPKG01', 'HEMODIALYSIS PACKAGE', 5370, ?, ?, ?, ?, ?)",
               {i.revenue, i.item, i.description, i.qty, i.amount});
}

// The payment is for visit 240103B, whose log-book entry KS1003 is from the same morning. The 3500
// equals the session line of the package, not the package total.
void seedCashTransaction(db::Connection& c) {
    c.exec("insert into Billing..tbCashCommunication (RefNum, IdNum, HospNum, Amount, TransDate, Status) "
           "values ('OR-240501', '240103B', '00012347', 3500, ?, '')",
           {QDateTime(QDate(2024, 5, 7), QTime(11, 30))});
}

} // namespace

// The helpers write constants and read nothing back, so what holds their rows together is the
// shared visit and hospital numbers, not the order of these calls.
void seedDialysisSessionDemo(db::Connection& c) {
    seedLogbook(c);
    seedSheet(c);
    seedSummaryOfMedicines(c);
    seedPackage(c);
    seedCashTransaction(c);
}

} // namespace hospitaldb
