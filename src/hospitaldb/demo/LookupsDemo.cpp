// The code tables and records behind the shared look-ups: rooms and classes,
// laboratory exams, the inventory switch, the formulary, the tax-registered
// charge-slip series, a laboratory slip, nurses' requests and old bills.
#include "Demo.h"

#include "platform/db/Connection.h"

#include <QDateTime>

namespace hospitaldb {

namespace {

// Stores the demo rows that other screens look things up in, all through one connection.
// seedLookupsDemo is the entry point and runs five file-local helpers in turn. Longer lists sit in
// a local array and are bound row by row, while single rows are written directly. Two helpers also
// update tbInvMaster and tbPatient, to which nothing here adds rows, so those rows must be stored
// before the entry point is called. An update that finds no row changes nothing.
void seedRooms(db::Connection& c) {
    const struct { const char* id; const char* description; } kClasses[] = {
        {"A", "WARD"}, {"B", "SEMI-PRIVATE"}, {"C", "PRIVATE"}, {"D", "DELUXE"}, {"F", "SPECIAL"},
    };
    for (const auto& k : kClasses)
        c.exec("insert into Build_File..tbCoRoomClass (RoomClassID, Description) values (?, ?)", {k.id, k.description});

    // Each roomClass must be an ID from kClasses, which is why the classes go in first. Class D
    // has two rooms, 302-D and ICU-1, and class F has none. No rate is given here; seedBills in
    // the patient search seeder sets RoomRate later by matching these RoomIDs.
    const struct { const char* room; const char* roomClass; const char* station; } kRooms[] = {
        {"201-W", "A", "2NS"}, {"202-S", "B", "2NS"}, {"301-A", "C", "3NS"}, {"302-D", "D", "3NS"}, {"ICU-1", "D", "ICU"},
    };
    for (const auto& r : kRooms)
        c.exec("insert into Build_File..tbCoRoom (RoomID, RoomClassID, StationID) values (?, ?, ?)",
               {r.room, r.roomClass, r.station});
}

void seedLaboratory(db::Connection& c) {
    const struct { const char* id; const char* exam; const char* section; } kExams[] = {
        {"LB10", "COMPLETE BLOOD COUNT", "HEM"},
        {"LB20", "CREATININE", "CHM"},
        {"LB21", "BLOOD UREA NITROGEN", "CHM"},
        {"LB30", "SERUM POTASSIUM", "CHM"},
        {"LB40", "HEPATITIS B SURFACE ANTIGEN", "SER"},
    };
    for (const auto& e : kExams)
        c.exec("insert into Build_File..tbcoLabExam (LabExamID, LabExam, LabSectionID) values (?, ?, ?)",
               {e.id, e.exam, e.section});

    // A slip the laboratory received with the first visit's blood work.
    c.exec("insert into Laboratory..tbLabMaster (RefNum, HospNum, IdNum, ItemID, TransDate) values (?, ?, ?, ?, ?)",
           {"C000050K", "00012345", "240101B", "LB20", QDateTime(QDate(2024, 5, 6), QTime(8, 30))});
}

// The closing update names its four items outright, so other rows of tbInvMaster keep the isPNF
// value they already have.
void seedInventory(db::Connection& c) {
    c.exec("insert into Inventory..tbInvSwitch (IDKey, KeyValue, Description) values (?, 0, ?)",
           {"89", "Search stock by admission"});
    c.exec("insert into Hemodialysis..tbHemoClassificationType (ClassificationCode, Classification) values (?, ?)",
           {"D", "MEDICINE"});
    // Everything but iron sucrose is on the formulary.
    c.exec("update Inventory..tbInvMaster set isPNF = 1 where ItemID in ('20001', '20002', '20004', '20005')");
}

// Both rows are for station HD and differ by patient type, so inpatient slips (I, prefix HI) and
// outpatient slips (O, prefix HO) count separately from 0.
void seedNumberSeries(db::Connection& c) {
    c.exec("insert into Clinical_Area..tbChargeSlipSeries (StationID, PatientType, Prefix, LastNumber, NumberWidth) "
           "values ('HD', 'I', 'HI', 0, 8)");
    c.exec("insert into Clinical_Area..tbChargeSlipSeries (StationID, PatientType, Prefix, LastNumber, NumberWidth) "
           "values ('HD', 'O', 'HO', 0, 8)");
}

void seedRequestsAndBills(db::Connection& c) {
    c.exec("update Patient_Data..tbPatient set isSpecial = '0' where IdNum = '245001'");

    // The inpatient's creatinine is still pending; his potassium was processed.
    c.exec("insert into Station..tbNurseCommunicationFile (RequestNum, IDNum, HospNum, RevenueID, ItemID, Description, "
           "Quantity, Amount, RequestDate, UserID, RecordStatus) values (?, ?, ?, 'LB', ?, ?, 1, ?, ?, '1001', '')",
           {"HD000001", "245001", "00012349", "LB20", "CREATININE", 250.0,
            QDateTime(QDate(2024, 5, 4), QTime(6, 15))});
    // Unlike the pending request above, this row has status P and also fills ProcessDate, 3 hours
    // 25 minutes after the request. The pending row leaves that column out altogether.
    c.exec("insert into Station..tbNurseCommunicationFile (RequestNum, IDNum, HospNum, RevenueID, ItemID, Description, "
           "Quantity, Amount, RequestDate, UserID, RecordStatus, ProcessDate) "
           "values (?, ?, ?, 'LB', ?, ?, 1, ?, ?, '1001', 'P', ?)",
           {"HD000002", "245001", "00012349", "LB30", "SERUM POTASSIUM", 300.0,
            QDateTime(QDate(2024, 5, 4), QTime(6, 15)), QDateTime(QDate(2024, 5, 4), QTime(9, 40))});

    // Earlier stays: one paid in full, one that still owes 1,250.00.
    c.exec("insert into Billing..tbBills (IdNum, HospNum, BillingDate, TotalCharges, TotalDiscount, TotalPayment) "
           "values (?, ?, ?, ?, ?, ?)",
           {"231101B", "00012345", QDateTime(QDate(2023, 11, 1), QTime(16, 0)), 5200.0, 0.0, 5200.0});
    // What is owed follows from the three amounts: 6750 charges less 500 discount less 5000
    // payment leaves 1250. The bill before it comes to 5200 - 0 - 5200 = 0.
    c.exec("insert into Billing..tbBills (IdNum, HospNum, BillingDate, TotalCharges, TotalDiscount, TotalPayment) "
           "values (?, ?, ?, ?, ?, ?)",
           {"231120B", "00012347", QDateTime(QDate(2023, 11, 20), QTime(15, 30)), 6750.0, 500.0, 5000.0});
}

} // namespace

// The helpers only insert or update and never look for existing rows, so this is meant for one run
// on a database without these keys.
void seedLookupsDemo(db::Connection& c) {
    seedRooms(c);
    seedLaboratory(c);
    seedInventory(c);
    seedNumberSeries(c);
    seedRequestsAndBills(c);
}

} // namespace hospitaldb
