// What the receivable lists show: a billed admission still open to late charges,
// with the unit's charges before its bill and late ones after it (a laboratory
// line, a cancelled one and supplies issued), and a billed visit open to late
// charges.
#include "Demo.h"

#include "platform/db/Connection.h"

#include <QDateTime>
#include <QVariant>

namespace hospitaldb {

namespace {

constexpr auto kHospNum = "00018802";
constexpr auto kIdNum = "238802";

QDateTime mayAt(int day, int hour, int minute = 0) { return {QDate(2024, 5, day), QTime(hour, minute)}; }

void seedReceivableStays(db::Connection& c) {
    const struct { const char* hosp; const char* last; const char* first; const char* middle; const char* sex; QDate born; } kPersons[] = {
        {kHospNum, "VILLANUEVA", "ROSARIO", "MENDOZA", "F", {1961, 8, 14}},
        {"00018803", "SALAZAR", "EDGARDO", "PINEDA", "M", {1975, 1, 30}},
    };
    for (const auto& p : kPersons)
        c.exec("insert into Patient_Data..tbMaster (HospNum, LastName, FirstName, MiddleName, Sex, CivilStatus, BirthDate, "
               "Town, Province, AccountNum) values (?, ?, ?, ?, ?, '2', ?, 'Riverside City', 'Riverside', '')",
               {p.hosp, p.last, p.first, p.middle, p.sex, p.born});
    c.exec("insert into Patient_Data..tbPatient (IdNum, HospNum, AccountNum, AdmDate, DcrDate, BillingDate, RoomID, "
           "AttendingDr1, RecordStatus, UserID, isHemoDialysis, Latecharges) "
           "values (?, ?, '', ?, ?, ?, '202-S', 'D0101', '', '1001', 1, 1)",
           {kIdNum, kHospNum, mayAt(2, 8), mayAt(8, 10), mayAt(8, 11)});
    c.exec("insert into Patient_Data..tbOutPatient (IdNum, HospNum, AccountNum, AdmDate, DcrDate, BillingDate, UserID, "
           "isHemodialysis, DoctorID1, OPDStatus, PatientType, Age, Latecharges) "
           "values ('238803B', '00018803', '', ?, ?, ?, '1001', 1, 'D0102', '', 'O', '49', null)",
           {mayAt(6, 7), mayAt(6, 13), mayAt(6, 14)});
}

void seedReceivableCharges(db::Connection& c) {
    // The session before the bill; the laboratory lines came after it, the
    // creatinine cancelled the same morning.
    const struct {
        const char* revenue; const char* item; const char* description; const char* slip; double qty, amount;
        QDateTime at; const char* status; const char* type;
    } kLines[] = {
        {"HD", "HD001", "HEMODIALYSIS SESSION (4 HOURS)", "C0088101", 1, 3500, mayAt(3, 9), "X", "D"},
        {"LB", "LB10", "COMPLETE BLOOD COUNT", "C0088102", 1, 350, mayAt(9, 8), "X", "D"},
        {"LB", "LB20", "CREATININE", "C0088102", 1, 250, mayAt(9, 8), "X", "D"},
        {"LB", "LB20", "CREATININE", "C0088102", -1, -250, mayAt(9, 10), "C", "C"},
    };
    for (const auto& l : kLines)
        c.exec("insert into Hemodialysis..tbKidneyCharges (HospNum, IdNum, ItemID, Amount, Quantity, TransDate, RevenueID, "
               "Status, UserID, Description, PatientType, ChargeType, RoomID, RefNum) "
               "values (?, ?, ?, ?, ?, ?, ?, ?, '1001', ?, 'I', ?, '202-S', ?)",
               {kHospNum, kIdNum, l.item, l.amount, l.qty, l.at, l.revenue, l.status, l.description, l.type, l.slip});

    // Two needles issued from the central supply after the bill, with the unit's log-book line.
    c.exec("insert into Hemodialysis..tbhemodialysisLogbook (HospNum, IdNum, ItemID, Amount, Quantity, TransDate, "
           "RevenueID, Status, UserID, Description, PatientType, ChargeType, RoomID, RefNum, RecordStatus) "
           "values (?, ?, '21003', 170, 2, ?, 'CS', 'X', '1001', 'AV FISTULA NEEDLE 16G', 'I', 'D', '202-S', "
           "'C0088103', '')",
           {kHospNum, kIdNum, mayAt(9, 9)});
    c.exec("insert into Inventory..tbInvStockCard (HospNum, IdNum, ItemID, TransDate, RefNum, Quantity, QtyIssued, Amount, "
           "UserID, LocationID, RoomID, InventoryType, StockCardRevenueID, TransType, PatientType) "
           "values (?, ?, '21003', ?, 'C0088103', 2, 2, 170, '1001', '21', '202-S', 'CS', 'CS', 'I', 'I')",
           {kHospNum, kIdNum, mayAt(9, 9)});
}

} // namespace

void seedReceivableListDemo(db::Connection& c) {
    seedReceivableStays(c);
    seedReceivableCharges(c);
}

} // namespace hospitaldb
