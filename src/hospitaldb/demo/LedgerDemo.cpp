// What the patient ledger shows beyond the earlier stays: a senior citizen's
// admission that has ended and been billed, with the unit's services, a
// cancelled laboratory line, two doctors' fees, stock issued from the central
// supply and the pharmacy, one item cancelled and one partly returned, the
// bill with its payments, and the patient's certificate notes.
#include "Demo.h"

#include "platform/db/Connection.h"

#include <QDateTime>

namespace hospitaldb {

namespace {

// Hospital number of the patient and, below it, the number of this one stay. The helpers bind
// these two instead of repeating literals, which keeps stay, charges, stock and bill on the same
// admission.
constexpr auto kHospNum = "00018801";
constexpr auto kIdNum = "238801";

// Builds a time in April 2024, the month of the whole stay; with the minute left out, aprilAt(26,
// 10) is 10:00 on the 26th.
QDateTime aprilAt(int day, int hour, int minute = 0) { return {QDate(2024, 4, day), QTime(hour, minute)}; }

// Writes the patient, the admission, the unit's registration and the certificate note. The
// certificate is keyed by hospital number alone, so it belongs to the patient and not to this
// stay.
void seedStay(db::Connection& c) {
    c.exec("insert into Patient_Data..tbMaster (HospNum, LastName, FirstName, MiddleName, Sex, CivilStatus, BirthDate, "
           "HouseStreet, Barangay, Town, Province, ZipCode, AccountNum, SeniorCitizen) "
           "values (?, 'BUENAVENTURA', 'LEONORA', 'QUIAMBAO', 'F', '4', ?, '41 Kamagong Street', 'San Roque', "
           "'Riverside City', 'Riverside', '1400', 'HMO-001', 1)",
           {kHospNum, QDate(1948, 2, 11)});
    // The dates are bound as admission, discharge, billing, though billing at 9:30 comes before
    // discharge at 10:00 on the 26th. Both must be set for the stay to count as ended and billed.
    c.exec("insert into Patient_Data..tbPatient (IdNum, HospNum, AccountNum, AdmDate, DcrDate, BillingDate, RoomID, "
           "AttendingDr1, RecordStatus, ResultID, UserID, isHemoDialysis, PharmaSeniorDiscounted) "
           "values (?, ?, 'HMO-001', ?, ?, ?, '202-S', 'D0101', '', '1', '1001', 1, 1)",
           {kIdNum, kHospNum, aprilAt(20, 8), aprilAt(26, 10), aprilAt(26, 9, 30)});
    // Repeats the discharge and billing times of the admission row, so a change to one needs the
    // same change here. The unit registers the patient at 9:00, an hour after admission.
    c.exec("insert into Hemodialysis..tbHemoMaster (HemoNum, HospNum, IdNum, AdmDate, DcrDate, BillingDate, AccountNum, "
           "AccountType, PatientType, UserID, DoctorID, Diagnosis, isHemoRegister, OpdStatus) "
           "values ('0880', ?, ?, ?, ?, ?, 'HMO-001', 'H', 'I', '1001', 'D0101', "
           "'End-stage renal disease secondary to diabetic nephropathy.', 'Y', '')",
           {kHospNum, kIdNum, aprilAt(20, 9), aprilAt(26, 10), aprilAt(26, 9, 30)});
    c.exec("insert into HemoDialysis..tbHemoCertificate (Hospnum, Remarks) values (?, ?)",
           {kHospNum, QStringLiteral("Senior citizen on maintenance hemodialysis three times a week.")});
}

// Writes the stay's charges in two forms: services and fees go to tbKidneyCharges, while stock
// goes to the log book as a charge and to the stock card as a movement. Cancelled items stay
// visible as a second row with the opposite sign.
void seedLedgerCharges(db::Connection& c) {
    // Services and doctors' fees; the creatinine was cancelled the same day.
    const struct {
        // The amount is for the whole line, not per unit, and has the same sign as the quantity.
        // The cancelled creatinine is +250 and then -250 on the same slip, which adds up to
        // nothing.
        const char* revenue; const char* item; const char* description; const char* slip; double qty, amount;
        // The status is 'X' for a charge and 'C' for the cancelling row; the type is 'P' for the
        // doctors' fees, 'D' for the other charges and 'C' for the cancellation.
        QDateTime at; const char* status; const char* type; const char* reason;
    } kLines[] = {
        {"HD", "HD001", "HEMODIALYSIS SESSION (4 HOURS)", "C0088001", 1, 3500, aprilAt(20, 9, 30), "X", "D", ""},
        {"HD", "HD003", "DIALYZER REPROCESSING", "C0088001", 1, 450, aprilAt(20, 9, 30), "X", "D", ""},
        {"HD", "HD001", "HEMODIALYSIS SESSION (4 HOURS)", "C0088002", 1, 3500, aprilAt(22, 9), "X", "D", ""},
        {"HD", "HD001", "HEMODIALYSIS SESSION (4 HOURS)", "C0088003", 1, 3500, aprilAt(24, 9), "X", "D", ""},
        {"LB", "LB10", "COMPLETE BLOOD COUNT", "C0088004", 1, 350, aprilAt(21, 6, 30), "X", "D", ""},
        {"LB", "LB20", "CREATININE", "C0088004", 1, 250, aprilAt(21, 6, 30), "X", "D", ""},
        {"LB", "LB20", "CREATININE", "C0088004", -1, -250, aprilAt(21, 7, 15), "C", "C", "REQUESTED TWICE"},
        {"MD", "D0101", "DR. MIGUEL SANTOS", "C0088005", 1, 5000, aprilAt(25, 16), "X", "P", ""},
        {"MD", "D0103", "DR. ROBERTO TAN", "C0088006", 1, 3000, aprilAt(25, 16, 5), "X", "P", ""},
    };
    for (const auto& l : kLines)
        c.exec("insert into Hemodialysis..tbKidneyCharges (HospNum, IdNum, ItemID, Amount, Quantity, TransDate, RevenueID, "
               "Status, UserID, Description, PatientType, ChargeType, RoomID, RefNum, CancelReason) "
               "values (?, ?, ?, ?, ?, ?, ?, ?, '1001', ?, 'I', ?, '202-S', ?, ?)",
               {kHospNum, kIdNum, l.item, l.amount, l.qty, l.at, l.revenue, l.status, l.description, l.type, l.slip,
                l.reason});

    // Stock at the senior's (inpatient) prices; the epoetin was cancelled and
    // one needle came back.
    const struct {
        // Here too the amount covers the line: four needles at 85 make 340, and the one returned
        // is -85.
        const char* item; const char* location; const char* kind; const char* slip; double qty, amount; QDateTime at;
        // Filled for the returned needle alone. The cancelled epoetin is also a negative row but
        // has no memo, which tells the two cases apart.
        const char* memo;
    } kMoves[] = {
        {"21001", "21", "CS", "C0088001", 1, 1450, aprilAt(20, 9, 35), ""},
        {"21002", "21", "CS", "C0088001", 1, 560, aprilAt(20, 9, 35), ""},
        {"21003", "21", "CS", "C0088001", 4, 340, aprilAt(20, 9, 35), ""},
        {"21003", "21", "CS", "C0088001", -1, -85, aprilAt(20, 14), "CM0088001"},
        {"20001", "20", "PH", "C0088002", 2, 760, aprilAt(22, 9, 10), ""},
        {"20002", "20", "PH", "C0088003", 1, 1650, aprilAt(24, 9, 10), ""},
        {"20002", "20", "PH", "C0088003", -1, -1650, aprilAt(24, 11), ""},
    };
    // The log book's line of each issue is the charge; the stock card's negative
    // rows are what came back.
    const struct { const char* item; const char* revenue; const char* description; } kNames[] = {
        {"21001", "CS", "DIALYZER, HIGH FLUX 1.6 SQ M"}, {"21002", "CS", "BLOODLINE SET, ARTERIAL AND VENOUS"},
        {"21003", "CS", "AV FISTULA NEEDLE 16G"}, {"20001", "PH", "HEPARIN SODIUM 5,000 IU/ML, 5 ML VIAL"},
        {"20002", "PH", "EPOETIN ALFA 4,000 IU PREFILLED SYRINGE"},
    };
    // Two of the seven moves are negative, so five log-book lines are written. The log book
    // therefore holds the full issue, four needles for 340, and the return shows on the stock card
    // only.
    for (const auto& m : kMoves) {
        if (m.qty < 0) continue;
        // Looks up the description and department by item code. A code missing from kNames gets no
        // log-book line and raises no error, and a code listed twice would be charged twice, as
        // the loop does not stop at a match.
        for (const auto& n : kNames)
            if (QString::fromLatin1(n.item) == QLatin1String(m.item))
                c.exec("insert into Hemodialysis..tbhemodialysisLogbook (HospNum, IdNum, RefNum, TransDate, RoomID, "
                       "RecordStatus, ItemID, RevenueID, Description, Quantity, Amount, Status, ChargeType, PatientType, "
                       "UserID) values (?, ?, ?, ?, '202-S', 'R', ?, ?, ?, ?, ?, 'X', 'D', 'I', '1001')",
                       {kHospNum, kIdNum, m.slip, m.at, m.item, n.revenue, n.description, m.qty, m.amount});
    }
    // Here negative moves are kept, with TransType 'R' in place of 'I'; the fixed 'I' after it is
    // the patient type. An empty memo is passed as a null QVariant instead of an empty string.
    for (const auto& m : kMoves)
        c.exec("insert into Inventory..tbInvStockCard (HospNum, IdNum, ItemID, TransDate, RefNum, Quantity, QtyIssued, Amount, "
               "UserID, LocationID, RoomID, InventoryType, StockCardRevenueID, TransType, PatientType, CreditMemoNum) "
               "values (?, ?, ?, ?, ?, ?, 0, ?, '1001', ?, '202-S', ?, ?, ?, 'I', ?)",
               {kHospNum, kIdNum, m.item, m.at, m.slip, m.qty, m.amount, m.location, m.kind, m.kind,
                m.qty < 0 ? "R" : "I", QString::fromLatin1(m.memo).isEmpty() ? QVariant() : QVariant(m.memo)});
}

// The lines are typed in, not computed from the charges, so a change in seedLedgerCharges() must
// be carried over by hand. The three sessions become one line, 3 x 3500 = 10500, under the first
// slip and date; the needles become 4 - 1 = 3 for 340 - 85 = 255. Creatinine and epoetin net to
// zero and have no line.
void seedBill(db::Connection& c) {
    // Billing's own copy of the stay's lines, net, and the bill: 22,325.00 less
    // the senior's discount and a payment.
    const struct { const char* revenue; const char* slip; const char* item; const char* description; double qty, amount; QDateTime at; } kBillLines[] = {
        {"HD", "C0088001", "HD001", "HEMODIALYSIS SESSION (4 HOURS)", 3, 10500, aprilAt(20, 9, 30)},
        {"HD", "C0088001", "HD003", "DIALYZER REPROCESSING", 1, 450, aprilAt(20, 9, 30)},
        {"LB", "C0088004", "LB10", "COMPLETE BLOOD COUNT", 1, 350, aprilAt(21, 6, 30)},
        {"CS", "C0088001", "21001", "DIALYZER, HIGH FLUX 1.6 SQ M", 1, 1450, aprilAt(20, 9, 35)},
        {"CS", "C0088001", "21002", "BLOODLINE SET, ARTERIAL AND VENOUS", 1, 560, aprilAt(20, 9, 35)},
        {"CS", "C0088001", "21003", "AV FISTULA NEEDLE 16G", 3, 255, aprilAt(20, 9, 35)},
        {"PH", "C0088002", "20001", "HEPARIN SODIUM 5,000 IU/ML, 5 ML VIAL", 2, 760, aprilAt(22, 9, 10)},
        {"MD", "C0088005", "D0101", "DR. MIGUEL SANTOS", 1, 5000, aprilAt(25, 16)},
        {"MD", "C0088006", "D0103", "DR. ROBERTO TAN", 1, 3000, aprilAt(25, 16, 5)},
    };
    for (const auto& b : kBillLines)
        c.exec("insert into Billing..tbBillDailyBill (IdNum, HospNum, RevenueID, RefNum, ItemID, Description, Quantity, "
               "Amount, TransDate) values (?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {kIdNum, kHospNum, b.revenue, b.slip, b.item, b.description, b.qty, b.amount, b.at});
    // TotalCharges is the sum of the nine lines above: 10500 + 450 + 350 + 1450 + 560 + 255 + 760
    // + 5000 + 3000 = 22325. Less 1500 discount and 10000 paid, 10825 remains.
    c.exec("insert into Billing..tbBills (IdNum, HospNum, BillingDate, TotalCharges, TotalDiscount, TotalPayment) "
           "values (?, ?, ?, 22325, 1500, 10000)",
           {kIdNum, kHospNum, aprilAt(26, 9, 30)});
}

} // namespace

// Follows the stay in time: admission, charges, then the bill.
void seedLedgerDemo(db::Connection& c) {
    seedStay(c);
    seedLedgerCharges(c);
    seedBill(c);
}

} // namespace hospitaldb
