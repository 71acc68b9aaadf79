/*
 * Writes the demo's request lines into the log book from one table of literals, and the charges
 * that go with them into tbKidneyCharges. Each table line gives one log book row. A line with a
 * slip number also has its charge columns filled and gets a charge row; a cancelled one then gets
 * a second charge row with the signs turned round. The times all come from the line's hour, so
 * request, charge and cancellation stay in that order.
 */
#include "Demo.h"

#include <QDateTime>

#include "platform/db/Connection.h"

namespace hospitaldb {

// The unit's supply and medicine requests in each state: waiting to be charged
// (one by generic name, one with a free-text line), charged, and charged then
// cancelled with its charge reversed; two generic names; the request counter
// past the requests on record.
void seedRequestsDemo(db::Connection& c) {
    // Generic 9001 is the item of the first HD24 line below, whose description joins this name and
    // classification as "EPOETIN ALFA(ANTIANEMIC)".
    c.exec("insert into Inventory..tbInvGeneric (GenericID, GenericName, ClassificationName) values "
           "('9001', 'EPOETIN ALFA', 'ANTIANEMIC'), ('9002', 'HEPARIN SODIUM', 'ANTICOAGULANT')");
    // Equals the highest number used below, HD24, so raise it when adding a request. As an update
    // it changes nothing unless the table already has a row.
    c.exec("update HemoDialysis..tbNurseHemoSlip set RequestNum = 24");

    const QDate day(2024, 5, 6);
    // One entry is one line of a request, so HD21 and HD24 appear twice. A null slip means not
    // charged; set cancelled only together with a slip, because the reversal is reached only for
    // charged lines.
    const struct {
        const char* request; const char* type; const char* hosp; const char* idnum; const char* patientType;
        const char* item; const char* description; const char* dosage; double quantity; double amount;
        const char* remarks; const char* flag; int hour; const char* slip; bool cancelled;
    } kLines[] = {
        {"HD21", "CS", "00012345", "240101B", "O", "21003", "AV FISTULA NEEDLE 16G", "", 2, 160, "For the 2 PM session", "0", 9, nullptr, false},
        {"HD21", "CS", "00012345", "240101B", "O", "21007", "GAUZE PAD 4 X 4, STERILE", "", 1, 16, "", "0", 9, nullptr, false},
        {"HD22", "PH", "00012345", "240101B", "O", "20001", "HEPARIN SODIUM 5,000 IU/ML, 5 ML VIAL", "BID", 2, 700, "", "0", 10, "C9001K", false},
        {"HD23", "PH", "00012349", "245001", "I", "20004", "SODIUM CHLORIDE 0.9% 1 L", "OD", 3, 330, "Flush", "0", 11, "C9002K", true},
        {"HD24", "PH", "00012345", "240101B", "O", "9001", "EPOETIN ALFA(ANTIANEMIC)", "OD", 1, 0, "Dr. Santos' order", "1", 13, nullptr, false},
        {"HD24", "PH", "00012345", "240101B", "O", "00", "ORAL REHYDRATION SALTS, SACHET", "PRN", 2, 0, "", "0", 13, nullptr, false},
    };
    for (const auto& l : kLines) {
        const bool pharmacy = QLatin1String(l.type) == QLatin1String("PH");
        const QDateTime requested(day, QTime(l.hour, 0));
        // Half an hour after the request: HD23, asked for at 11:00, is charged at 11:30 and
        // cancelled an hour later at 12:30.
        const QDateTime charged = requested.addSecs(1800);
        c.exec("insert into Hemodialysis..tbhemodialysisLogbook (HospNum, IdNum, PatientType, ItemID, Amount, Quantity, "
               "Dosage, SectionID, TransDate, RevenueID, DoctorID, Extra, UserID, Remarks, Description, StationID, "
               "StatFlag, FlagValue, RequestNum, ChargeSlip, ChargeDate, ChargedBy, CancelDate, CancelledBy) "
               "values (?, ?, ?, ?, ?, ?, ?, ' ', ?, ?, ?, ' ', '1002', ?, ?, 'HD', ?, ?, ?, ?, ?, ?, ?, ?)",
               {l.hosp, l.idnum, l.patientType, l.item, l.amount, l.quantity, l.dosage, requested, l.type,
                QLatin1String(l.patientType) == QLatin1String("O") ? "D0101" : "", l.remarks, l.description,
                pharmacy ? "Y" : "N", l.flag, l.request, l.slip ? QVariant(l.slip) : QVariant(),
                l.slip ? QVariant(charged) : QVariant(), l.slip ? QVariant("1001") : QVariant(),
                l.cancelled ? QVariant(charged.addSecs(3600)) : QVariant(), l.cancelled ? QVariant("1001") : QVariant()});
        // Uncharged lines, those of HD21 and HD24, end here with a log book row only.
        if (!l.slip) continue;
        const char* room = QLatin1String(l.patientType) == QLatin1String("O") ? "OPD" : "301-A";
        c.exec("insert into Hemodialysis..tbKidneyCharges (HospNum, IdNum, ItemID, Amount, Quantity, TransDate, RevenueID, "
               "Status, UserID, Description, PatientType, ChargeType, RoomID, DeptLabel, RequestDoctorID, RefNum) "
               "values (?, ?, ?, ?, ?, ?, 'HD', 'X', '1001', ?, ?, 'D', ?, 'HD', 'D0101', ?)",
               {l.hosp, l.idnum, l.item, l.amount, l.quantity, charged, l.description, l.patientType, room, l.slip});
        // The reversal keeps the slip number and negates both figures, so the two rows of C9002K
        // cancel out: 330 and -330 in amount, 3 and -3 in quantity.
        if (l.cancelled)
            c.exec("insert into Hemodialysis..tbKidneyCharges (HospNum, IdNum, ItemID, Amount, Quantity, TransDate, "
                   "RevenueID, Status, UserID, Description, PatientType, ChargeType, RoomID, RefNum, CancelReason) "
                   "values (?, ?, ?, ?, ?, ?, 'HD', 'C', '1001', ?, ?, 'C', ?, ?, 'Request cancelled')",
                   {l.hosp, l.idnum, l.item, -l.amount, -l.quantity, charged.addSecs(3600), l.description, l.patientType,
                    room, l.slip});
    }
}

} // namespace hospitaldb
