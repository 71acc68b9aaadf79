// The demo unit's result entry: dialysis sessions in the log book that wait for
// a treatment sheet and one that has its sheet, that stored sheet, and machines
// numbered as the machine file numbers them.
#include "Demo.h"

#include "hospitaldb/TreatmentSheetColumns.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QTime>

namespace hospitaldb {

namespace {

// Two sessions keep both status columns empty; KS1007 carries R and W and is the one whose sheet
// is stored below.
void seedSessions(db::Connection& c) {
    const struct {
        const char* hosp; const char* idnum; const char* ref; const char* item; QDateTime at; const char* room;
        const char* status; const char* exam;
    } kEntries[] = {
        {"00012346", "240102B", "KS1005", "HD001", {{2024, 5, 8}, {7, 30}}, "OPD", "", ""},
        {"00012349", "245001", "KS1006", "HD001", {{2024, 5, 8}, {9, 10}}, "301-A", "", ""},
        {"00012347", "240103B", "KS1007", "HD001", {{2024, 5, 7}, {8, 0}}, "OPD", "R", "W"},
    };
    // The patient type is read from the visit number: a final B, as in 240102B, gives O, and
    // 245001 gives I. A new entry must follow that pattern.
    for (const auto& e : kEntries)
        c.exec("insert into Hemodialysis..tbhemodialysisLogbook (HospNum, IdNum, RefNum, ItemID, RevenueID, TransDate, "
               "RoomID, Description, RecordStatus, ExamStatus, PatientType) values (?, ?, ?, ?, 'HD', ?, ?, ?, ?, ?, ?)",
               {e.hosp, e.idnum, e.ref, e.item, e.at, e.room, "HEMODIALYSIS SESSION", e.status, e.exam,
                QString::fromLatin1(e.idnum).endsWith(QLatin1Char('B')) ? "O" : "I"});
}

// The documented session's sheet, as the treatment sheet saves it.
void seedTreatmentSheet(db::Connection& c) {
    // Values are matched to columns by position alone, so their order must be that of
    // treatmentSheetColumns(). These 66 are followed by 7 x 8 readings and 8 closing values, 130
    // in all; adding or dropping one shifts everything after it.
    const QStringList head = {
        "1", "00012347", "240103B", "O", "58", "F", "Married", "OPD", "05/07/2024", "1001",
        "Non-reactive", "Non-reactive", "Reactive", "ANA DELA CRUZ", "ANA DELA CRUZ", "JOSEPH REYES", "JOSEPH REYES",
        "61.2", "59.0", "150/90", "140/90", "88", "84", "97", "Body malaise", "None", "None",
        "Regular Pulse", "Clear BS", "Alert", "15", "Nausea", "Feet Edema", "AVF", "Normal",
        "59.1", "130/80", "120/80", "80", "78", "98", "Regular Pulse", "Clear BS", "Alert", "15", "No Edema", "Normal",
        "2100", "1003", "4 hrs", "3", "08:00", "am", "12:00", "pm", "Passed", "14", "36.5", "Negative",
        "Bicarbonate", "Heparin bolus", "FX80", "3", "Low Dose: 2:0:5:0:5:1",
        "Tolerated the session well; patient's access site clean.", "Continue present dialysis prescription."};
    // The last row ends at 12:00 with 2100, the same time and figure that the head gives; change
    // them together.
    const char* readings[][8] = {
        {"08:00", "150/90", "88", "250", "-120", "140", "80", "0"},
        {"09:00", "140/85", "84", "300", "-130", "150", "90", "600"},
        {"10:00", "130/80", "80", "300", "-130", "150", "90", "1200"},
        {"11:00", "125/80", "78", "300", "-130", "150", "95", "1700"},
        {"12:00", "120/80", "78", "250", "-120", "140", "90", "2100"},
    };
    QStringList values = head;
    // The sheet has room for seven rows of eight readings. Only five are filled, so the test on r
    // keeps the index inside the array and pads the last two rows with empty strings.
    for (int r = 0; r < 7; ++r)
        for (int col = 0; col < 8; ++col) values << (r < 5 ? QString::fromLatin1(readings[r][col]) : QString());
    // KS1007 and HD001 tie the sheet to its log book entry in seedSessions.
    values << "11.2" << "33" << "PHILHEALTH" << "12" << "" << "HEMODIALYSIS" << "KS1007" << "HD001";
    const QStringList& columns = treatmentSheetColumns();
    QStringList marks;
    db::Params params;
    // One placeholder is made per value, not per column, so a list that differs in length from the
    // columns makes the insert fail instead of leaving fields out.
    for (const QString& v : values) {
        marks << QStringLiteral("?");
        params << v;
    }
    // Must be added last, because the statement names TransDate after the shared column list.
    params << QDateTime(QDate(2024, 5, 7), QTime(12, 30));
    c.exec(QStringLiteral("insert into Hemodialysis..tbHemoTreatmentSheet (%1, TransDate) values (%2, ?)")
               .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
           params);
    // Matches the sheet number "1" at the start of the head.
    c.exec("update Hemodialysis..tbHemoLastTreatmentSheet set LastNumber = 1");
}

// Codes are plain running numbers, and the reserve machine has status 0 where the others have 1.
void seedMachines(db::Connection& c) {
    const struct { const char* code; const char* description; const char* status; } kMachines[] = {
        {"1", "FRESENIUS 5008 - BAY 6", "1"},
        {"2", "NIPRO SURDIAL X - BAY 7", "1"},
        {"3", "TORAY TR-8000 - RESERVE", "0"},
    };
    for (const auto& m : kMachines)
        c.exec("insert into HemoDialysis..tbHemoMachine (Code, Description, Status) values (?, ?, ?)",
               {m.code, m.description, m.status});
    // The highest code inserted above; raise it along with the list.
    c.exec("update HemoDialysis..tbHemoLastMachineCode set LastNumber = 3");
}

} // namespace

void seedResultEntryDemo(db::Connection& c) {
    seedSessions(c);
    seedTreatmentSheet(c);
    seedMachines(c);
}

} // namespace hospitaldb
