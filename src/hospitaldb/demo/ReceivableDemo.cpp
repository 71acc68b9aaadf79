#include "Demo.h"

#include <QDateTime>
#include <QVariant>

#include "platform/db/Connection.h"

namespace hospitaldb {

namespace {

QDateTime lateChargeAt(int month, int day, int hour = 9) { return {QDate(2026, month, day), QTime(hour, 0)}; }

} // namespace

// Stays for the receivable entry: discharged admissions open to late charges
// (Latecharges true or unset), one closed to them, one still admitted whose bill
// is closed,
// an HMO admission in intensive care, an HMO emergency visit, and a visit on the
// "VA" account; a paid professional fee.
void seedReceivableDemo(db::Connection& c) {
    c.exec("insert into Build_File..tbCoCompany (AccountNum, Company, MarkupIn, MarkupOut, IsHMO) "
           "values ('VA', 'VETERANS ASSISTANCE', 5, 8, 1)");
    c.exec("update Build_File..tbCoCompany set IsHMO = 1 where AccountNum in ('HMO-001', 'HMO-002')");

    const struct {
        const char* idnum; const char* hosp; const char* account; const char* room;
        QDateTime adm; QVariant dcr, billing, lateCharges;
    } kAdmissions[] = {
        {"246001", "00012345", "", "202-S", lateChargeAt(11, 2), lateChargeAt(11, 9), QVariant(), 1},
        {"246002", "00012346", "", "201-W", lateChargeAt(10, 5), lateChargeAt(10, 12), QVariant(), 0},
        {"246003", "00012347", "HMO-001", "ICU-1", lateChargeAt(11, 20), QVariant(), QVariant(), QVariant()},
        {"246005", "00012348", "", "301-A", lateChargeAt(12, 1), QVariant(), lateChargeAt(12, 10), 1},
    };
    for (const auto& a : kAdmissions)
        c.exec("insert into Patient_Data..tbPatient (IdNum, HospNum, AccountNum, AdmDate, DcrDate, BillingDate, RoomID, "
               "AttendingDr1, RecordStatus, UserID, isHemoDialysis, Latecharges) "
               "values (?, ?, ?, ?, ?, ?, ?, 'D0101', '', '1001', 0, ?)",
               {a.idnum, a.hosp, a.account, a.adm, a.dcr, a.billing, a.room, a.lateCharges});

    const struct {
        const char* idnum; const char* hosp; const char* account; const char* er; QDateTime adm; QVariant dcr;
    } kVisits[] = {
        {"246004B", "00012346", "HMO-002", "ER-0412", lateChargeAt(11, 28, 22), lateChargeAt(11, 29, 4)},
        {"246006B", "00012349", "VA", "", lateChargeAt(12, 1), lateChargeAt(12, 1, 15)},
    };
    for (const auto& v : kVisits)
        c.exec("insert into Patient_Data..tbOutPatient (IdNum, HospNum, AccountNum, AdmDate, DcrDate, UserID, "
               "isHemodialysis, DoctorID1, OPDStatus, PatientType, Age, ERNUM, Latecharges) "
               "values (?, ?, ?, ?, ?, '1001', 0, 'D0102', '', 'O', '', ?, null)",
               {v.idnum, v.hosp, v.account, v.adm, v.dcr, v.er});

    c.exec("insert into Billing..tbBillPFPayment (IdNum, DoctorID, Amount, PaymentDate) values ('246001', 'D0103', 800, ?)",
           {lateChargeAt(11, 10)});
}

} // namespace hospitaldb
