// The registration records of the demo unit beyond its patients and stays: the
// code tables behind the lookups, the second part of the patient master, the
// stays' clinical notes, the number series, and posted charges on two stays
// (one of them cancelled again, so that one stay can be revoked and one not).
#include "Demo.h"

#include "platform/db/Connection.h"

#include <QDateTime>

namespace hospitaldb {

namespace {

// Writes constant arrays to the database row by row through one Connection, as plain inserts plus
// two updates of number series. The steps share no variables; what ties them together is the
// literal numbers, so a code, patient or stay renumbered in one array must be renumbered in the
// others. The patients 00012345 to 00012349 and the stays 240101B to 240104B and 245001 are the
// ones ReportsDemo.cpp inserts. seedRegistrationDemo is the entry point and runs the steps from
// code tables to patient records to charges.
void seedCodeTables(db::Connection& c) {
    // A town may have several zip codes (Riverside City has 1400, 1401 and 1402), so the zip code
    // is what tells these rows apart, not the town. The codes 1400, 1401, 1402, 1410 and 1411 are
    // also the zip codes of the patients in ReportsDemo.cpp.
    const struct { const char* zip; const char* town; const char* province; } kAddresses[] = {
        {"1400", "Riverside City", "Riverside"}, {"1401", "Riverside City", "Riverside"},
        {"1402", "Riverside City", "Riverside"}, {"1410", "Hillside", "Riverside"},
        {"1411", "Hillside", "Riverside"},       {"2000", "San Fernando", "Pampanga"},
        {"4000", "Santa Cruz", "Laguna"},               {"6000", "Cebu City", "Cebu"},
    };
    for (const auto& a : kAddresses)
        c.exec("insert into Build_File..tbCoAddress (ZipCode, Town, Province) values (?, ?, ?)",
               {a.zip, a.town, a.province});

    const struct { const char* id; const char* name; } kReligions[] = {
        {"01", "ROMAN CATHOLIC"}, {"02", "ISLAM"}, {"03", "IGLESIA NI CRISTO"}, {"04", "BORN AGAIN CHRISTIAN"},
        {"05", "SEVENTH-DAY ADVENTIST"},
    };
    for (const auto& r : kReligions)
        c.exec("insert into Build_File..tbCoReligion (ReligionID, Religion) values (?, ?)", {r.id, r.name});

    const struct { const char* id; const char* name; } kNationalities[] = {
        {"01", "FILIPINO"}, {"02", "AMERICAN"}, {"03", "CHINESE"}, {"04", "JAPANESE"}, {"05", "KOREAN"},
    };
    for (const auto& n : kNationalities)
        c.exec("insert into Build_File..tbCoNationality (NationalityID, Nationality) values (?, ?)", {n.id, n.name});
}

void seedPatientRecords(db::Connection& c) {
    // The last two columns are codes from kNationalities and kReligions above: 00012347, for
    // instance, has religion 03, IGLESIA NI CRISTO. A code changed there has to be changed here
    // too.
    const struct { const char* hosp; const char* birthPlace; const char* nationality; const char* religion; } kMaster2[] = {
        {"00012345", "RIVERSIDE CITY", "01", "01"}, {"00012346", "SANTA CRUZ, LAGUNA", "01", "01"},
        {"00012347", "HILLSIDE", "01", "03"},       {"00012348", "CEBU CITY", "01", "04"},
        {"00012349", "SAN FERNANDO, PAMPANGA", "01", "01"},
    };
    for (const auto& m : kMaster2)
        c.exec("insert into Patient_Data..tbMaster2 (HospNum, BirthPlace, NationalityID, ReligionID) values (?, ?, ?, ?)",
               {m.hosp, m.birthPlace, m.nationality, m.religion});

    const struct { const char* idnum; const char* complaints; const char* findings; } kVisitNotes[] = {
        {"240101B", "Scheduled maintenance hemodialysis.",
         "End-stage renal disease secondary to diabetic nephropathy; hypertensive cardiovascular disease."},
        {"240102B", "Easy fatigability.", "Chronic kidney disease stage 5; anemia of chronic kidney disease."},
        {"240103B", "Shortness of breath.", "Hypertensive nephrosclerosis; fluid overload."},
        {"240104B", "Scheduled dialysis.", "Lupus nephritis class IV; end-stage renal disease."},
    };
    for (const auto& v : kVisitNotes)
        c.exec("insert into Patient_Data..tbOutPatientHistory (IdNum, ChiefComplaints, Findings) values (?, ?, ?)",
               {v.idnum, v.complaints, v.findings});
    // The inpatient stay has its own history table, whose column is ChiefComplaint in the singular
    // and which gets no findings here, so it cannot go through the loop above.
    c.exec("insert into Patient_Data..tbpatientHistory (IdNum, ChiefComplaint) values (?, ?)",
           {"245001", "Difficulty of breathing."});

    // The series stand where the demo's own numbers end.
    c.exec("insert into Patient_Data..tbAdmLastNumber (opdID) values (?)", {240104});
    // An update, unlike the insert before it, so the row must already be there; on an empty table
    // it would set nothing. 12349 is the number of patient 00012349 without its leading zeros, and
    // 1005 below is the last registration number in ReportsDemo.cpp.
    c.exec("update Patient_Data..tbLastHospNum set LastNumber = ?", {12349});
    c.exec("update Hemodialysis..tbHemoLastNumber set LastNumber = ?", {1005});
}

void seedRegistrationCharges(db::Connection& c) {
    // A cancellation is a second line with the same stay, item and slip, negative amount and
    // quantity, and C as both status and type. Stay 240102B therefore comes to 3500 - 3500 = 0,
    // while 240101B keeps 3500 + 450 = 3950 in charges.
    const struct {
        const char* hosp; const char* idnum; const char* item; double amount; double qty; QDateTime at;
        const char* status; const char* type; const char* description; const char* slip;
    } kLines[] = {
        {"00012345", "240101B", "HD001", 3500, 1, {{2024, 5, 6}, {8, 10}}, "X", "D", "HEMODIALYSIS SESSION (4 HOURS)",
         "C1001K"},
        {"00012345", "240101B", "HD003", 450, 1, {{2024, 5, 6}, {8, 10}}, "X", "D", "DIALYZER REPROCESSING", "C1001K"},
        {"00012346", "240102B", "HD001", 3500, 1, {{2024, 5, 6}, {8, 50}}, "X", "D", "HEMODIALYSIS SESSION (4 HOURS)",
         "C1002K"},
        {"00012346", "240102B", "HD001", -3500, -1, {{2024, 5, 6}, {9, 5}}, "C", "C", "HEMODIALYSIS SESSION (4 HOURS)",
         "C1002K"},
    };
    // The status is turned into a QString before the comparison because comparing two char
    // pointers would compare addresses, not text. Cancelled lines get a reason; the others pass a
    // null QString.
    for (const auto& l : kLines)
        c.exec("insert into Hemodialysis..tbKidneyCharges (HospNum, IdNum, ItemID, Amount, Quantity, TransDate, RevenueID, "
               "Status, UserID, Description, PatientType, ChargeType, RoomID, RefNum, CancelReason) "
               "values (?, ?, ?, ?, ?, ?, 'HD', ?, '1001', ?, 'O', ?, 'OPD', ?, ?)",
               {l.hosp, l.idnum, l.item, l.amount, l.qty, l.at, l.status, l.description, l.type, l.slip,
                QString::fromLatin1(l.status) == QLatin1String("C") ? QStringLiteral("Posted twice") : QString()});
}

} // namespace

void seedRegistrationDemo(db::Connection& c) {
    seedCodeTables(c);
    seedPatientRecords(c);
    seedRegistrationCharges(c);
}

} // namespace hospitaldb
