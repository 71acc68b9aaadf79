// The people the patient searches find beyond the unit's current patients: a
// patient with an unpaid bill and an earlier stay in the unit, one who died in
// an earlier admission, one admitted and one at an outpatient visit now (both
// with hospital cards, neither registered in the unit yet), one with an earlier
// outpatient registration and a walk-in (cash) patient; the charges of the
// earlier stays for their statements of account, and the rooms' rates.
#include "Demo.h"

#include "platform/db/Connection.h"

#include <QDateTime>

namespace hospitaldb {

namespace {

// Stores six people with their stays, unit registrations, bills and charges, and then sets the
// room rates. The hospital number ties a person to the stays, and the IdNum ties a stay to its
// registration, bill and charges, so the same literals recur in several arrays and must be changed
// together. seedPatientSearchDemo writes the people first, then the stays, then the money. The
// rates are updates to rooms that seedRooms inserts, so that seeder has to run earlier.
void seedMasterFile(db::Connection& c) {
    const struct {
        const char* hosp; const char* last; const char* first; const char* middle; const char* sex; const char* civil;   // the position in the registration's list
        QDate born; const char* house; const char* barangay; const char* town; const char* zip; const char* pwd;
        const char* card;
    } kPatients[] = {
        {"00012350", "O'BRIEN", "PATRICK", "LYNCH", "M", "2", {1958, 3, 17}, "8 Acacia Lane", "San Roque",
         "Riverside City", "1400", "PWD-2019-0112", "C-0012350"},
        {"00012351", "PEÑA", "ROSARIO", "LIM", "F", "3", {1947, 6, 2}, "22 Sampaguita Street", "Poblacion",
         "Hillside", "1411", "", "C-0012351"},
        {"00012352", "DELA CRUZ", "JUAN", "SANTOS", "M", "1", {1972, 1, 25}, "5 Molave Street", "Malinis",
         "Riverside City", "1402", "", "C-0012352"},
        {"00012353", "MENDOZA", "LIZA", "REYES", "F", "2", {1985, 9, 14}, "70 Narra Avenue", "Bagong Silang",
         "Riverside City", "1401", "", "C-0012353"},
        {"00012354", "SANTIAGO", "CARLO", "MAGNO", "M", "1", {1990, 12, 1}, "3 Ipil Street", "San Isidro",
         "Hillside", "1410", "", ""},
        {"00012355", "VILLAREAL", "ANA", "CRUZ", "F", "2", {1966, 8, 30}, "14 Yakal Road", "Poblacion",
         "Hillside", "1411", "", ""},
    };
    // Values are bound, so the apostrophe in the first surname cannot end the SQL string. The
    // surname is decoded explicitly as UTF-8 because one of them holds a non-ASCII letter; the
    // other fields are plain ASCII. Province and SeniorCitizen are the same for everybody.
    for (const auto& p : kPatients)
        c.exec("insert into Patient_Data..tbMaster (HospNum, LastName, FirstName, MiddleName, Sex, CivilStatus, BirthDate, "
               "HouseStreet, Barangay, Town, Province, ZipCode, PWDID, CardNumber, SeniorCitizen) "
               "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'Riverside', ?, ?, ?, 0)",
               {p.hosp, QString::fromUtf8(p.last), p.first, p.middle, p.sex, p.civil, p.born, p.house, p.barangay,
                p.town, p.zip, p.pwd, p.card});

    // Only the first four people get a second master row. 00012354 and 00012355 have none, and
    // their card numbers are empty too, so the demo also covers people with incomplete records.
    const struct { const char* hosp; const char* birthPlace; const char* nationality; const char* religion; } kMaster2[] = {
        {"00012350", "DUBLIN, IRELAND", "02", "01"}, {"00012351", "HILLSIDE", "01", "01"},
        {"00012352", "RIVERSIDE CITY", "01", "03"},  {"00012353", "CEBU CITY", "01", "01"},
    };
    for (const auto& m : kMaster2)
        c.exec("insert into Patient_Data..tbMaster2 (HospNum, BirthPlace, NationalityID, ReligionID) values (?, ?, ?, ?)",
               {m.hosp, m.birthPlace, m.nationality, m.religion});
}

// Writes admissions, then outpatient visits, then the unit's registrations, which repeat the IdNum
// of a stay from one of the first two lists. An empty {} date stands for a stay that is still
// open. 00012355 has two visits, one ended and one open.
void seedSearchStays(db::Connection& c) {
    // Admissions: two that ended (one in death, ResultID '4') and one open.
    const struct { const char* idnum; const char* hosp; QDateTime adm; QDateTime dcr; QDateTime billed; const char* room; const char* result; } kAdmissions[] = {
        {"230801", "00012350", {{2023, 8, 1}, {9, 15}}, {{2023, 8, 10}, {11, 0}}, {{2023, 8, 10}, {10, 30}}, "202-S", "1"},
        {"230915", "00012351", {{2023, 9, 15}, {20, 5}}, {{2023, 9, 22}, {3, 40}}, {{2023, 9, 22}, {9, 0}}, "ICU-1", "4"},
        {"245010", "00012352", {{2024, 5, 9}, {16, 45}}, {}, {}, "202-S", ""},
    };
    // An empty {} gives an invalid QDateTime, which is swapped for a null QVariant so that the
    // column is stored as NULL. Admission 245010 therefore has neither a discharge nor a billing
    // date. Billing has its own field because it can fall on either side of the discharge: 230801
    // was billed at 10:30 and discharged at 11:00, while 230915 was discharged at 3:40 and billed
    // at 9:00.
    for (const auto& a : kAdmissions)
        c.exec("insert into Patient_Data..tbPatient (IdNum, HospNum, AccountNum, AdmDate, DcrDate, BillingDate, RoomID, "
               "AttendingDr1, RecordStatus, ResultID, UserID, isHemoDialysis) "
               "values (?, ?, '', ?, ?, ?, ?, 'D0103', '', ?, '1001', 0)",
               {a.idnum, a.hosp, a.adm, a.dcr.isValid() ? QVariant(a.dcr) : QVariant(),
                a.billed.isValid() ? QVariant(a.billed) : QVariant(), a.room, a.result});

    // Outpatient visits: one open, one that ended, and two walk-in (cash) visits.
    const struct { const char* idnum; const char* hosp; QDateTime adm; QDateTime dcr; const char* status; const char* type; } kVisits[] = {
        {"240150B", "00012353", {{2024, 5, 9}, {8, 0}}, {}, "H", "O"},
        {"231005B", "00012354", {{2023, 10, 5}, {7, 30}}, {{2023, 10, 5}, {13, 0}}, "H", "O"},
        {"231201B", "00012355", {{2023, 12, 1}, {9, 0}}, {{2023, 12, 1}, {14, 10}}, "C", "W"},
        {"240160B", "00012355", {{2024, 5, 9}, {9, 30}}, {}, "C", "W"},
    };
    // The hospital number is bound twice, as HospNum and again as AccountNum, whereas admissions
    // store an empty account. The discharge time also serves as the billing date, so 231005B gets
    // 13:00 in both columns and the open visits get NULL in both.
    for (const auto& v : kVisits)
        c.exec("insert into Patient_Data..tbOutPatient (IdNum, HospNum, AccountNum, AdmDate, DcrDate, BillingDate, UserID, "
               "isHemodialysis, DoctorID1, OPDStatus, PatientType, Age) values (?, ?, ?, ?, ?, ?, '1001', 0, 'D0101', ?, ?, '')",
               {v.idnum, v.hosp, v.hosp, v.adm, v.dcr.isValid() ? QVariant(v.dcr) : QVariant(),
                v.dcr.isValid() ? QVariant(v.dcr) : QVariant(), v.status, v.type});

    // The unit's earlier registrations of three of those stays.
    const struct { const char* hemo; const char* hosp; const char* idnum; const char* type; QDateTime adm; } kRegistrations[] = {
        {"0901", "00012350", "230801", "I", {{2023, 8, 2}, {8, 0}}},
        {"0902", "00012354", "231005B", "O", {{2023, 10, 5}, {7, 40}}},
        {"0903", "00012355", "231201B", "C", {{2023, 12, 1}, {9, 10}}},
    };
    // The end of a registration is derived as five hours after its start: 0901 runs from 8:00 to
    // 13:00 on August 2, although admission 230801 lasts until August 10. The type is bound last
    // because PatientType comes after the two account columns, which are literals.
    for (const auto& r : kRegistrations)
        c.exec("insert into Hemodialysis..tbHemoMaster (HemoNum, HospNum, IdNum, AdmDate, DcrDate, AccountNum, AccountType, "
               "PatientType, UserID, DoctorID, isHemoRegister, OpdStatus) values (?, ?, ?, ?, ?, '', 'C', ?, '1001', 'D0101', 'Y', '')",
               {r.hemo, r.hosp, r.idnum, r.adm, r.adm.addSecs(5 * 3600), r.type});
}

// Writes bills and charges for two of the ended stays, and finally the room rates. The billing
// times repeat those of the stays: 10:30 for 230801, and 13:00 for 231005B, whose billing date is
// its discharge time.
void seedBills(db::Connection& c) {
    // O'BRIEN's admission still owes 3,450.75; SANTIAGO's visit is paid.
    const struct { const char* idnum; const char* hosp; QDateTime billed; double charges, discount, payment; } kBills[] = {
        {"230801", "00012350", {{2023, 8, 10}, {10, 30}}, 18950.75, 500.0, 15000.0},
        {"231005B", "00012354", {{2023, 10, 5}, {13, 0}}, 3950.0, 0.0, 3950.0},
    };
    for (const auto& b : kBills)
        c.exec("insert into Billing..tbBills (IdNum, HospNum, BillingDate, TotalCharges, TotalDiscount, TotalPayment) "
               "values (?, ?, ?, ?, ?, ?)",
               {b.idnum, b.hosp, b.billed, b.charges, b.discount, b.payment});

    // The amounts are line totals that add up to the bill's TotalCharges, so a statement agrees
    // with its bill. For 230801 that is 10500 + 1350 + 500 + 600 + 6000.75 = 18950.75, and for
    // 231005B it is 3500 + 450 = 3950. Three sessions at 10500 make 3500 each, the same as the
    // single session of the other stay.
    const struct { const char* idnum; const char* hosp; const char* revenue; const char* slip; const char* item; const char* description; double qty, amount; QDateTime at; } kCharges[] = {
        {"230801", "00012350", "HD", "KS0000811", "HD001", "HEMODIALYSIS SESSION (4 HOURS)", 3, 10500.0, {{2023, 8, 2}, {9, 0}}},
        {"230801", "00012350", "HD", "KS0000812", "HD003", "DIALYZER REPROCESSING", 3, 1350.0, {{2023, 8, 2}, {9, 5}}},
        {"230801", "00012350", "LB", "KS0000813", "LB20", "CREATININE", 2, 500.0, {{2023, 8, 3}, {6, 30}}},
        {"230801", "00012350", "LB", "KS0000814", "LB30", "SERUM POTASSIUM", 2, 600.0, {{2023, 8, 3}, {6, 35}}},
        {"230801", "00012350", "PH", "KS0000815", "PH-EPO", "EPOETIN ALFA 4,000 UNITS", 3, 6000.75, {{2023, 8, 4}, {10, 0}}},
        {"231005B", "00012354", "HD", "KS0000901", "HD001", "HEMODIALYSIS SESSION (4 HOURS)", 1, 3500.0, {{2023, 10, 5}, {7, 45}}},
        {"231005B", "00012354", "HD", "KS0000902", "HD003", "DIALYZER REPROCESSING", 1, 450.0, {{2023, 10, 5}, {7, 50}}},
    };
    for (const auto& k : kCharges)
        c.exec("insert into Hemodialysis..tbKidneyCharges (IdNum, HospNum, RevenueID, RefNum, ItemID, Description, "
               "Quantity, Amount, TransDate, Status, UserID, ChargeType) values (?, ?, ?, ?, ?, ?, ?, ?, ?, 'X', '1001', 'D')",
               {k.idnum, k.hosp, k.revenue, k.slip, k.item, k.description, k.qty, k.amount, k.at});

    const struct { const char* room; double rate; } kRates[] = {
        {"201-W", 800}, {"202-S", 1500}, {"301-A", 2500}, {"302-D", 3500}, {"ICU-1", 6000},
    };
    // The rate is bound before the room because the placeholders follow the order of the
    // statement, not that of the struct. A room missing from tbCoRoom would be skipped without a
    // new row.
    for (const auto& r : kRates)
        c.exec("update Build_File..tbCoRoom set RoomRate = ? where RoomID = ?", {r.rate, r.room});
}

} // namespace

void seedPatientSearchDemo(db::Connection& c) {
    seedMasterFile(c);
    seedSearchStays(c);
    seedBills(c);
}

} // namespace hospitaldb
