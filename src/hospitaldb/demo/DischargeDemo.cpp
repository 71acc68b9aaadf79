// The discharge side of the demo unit: the inpatient's order saved and his
// notice still open (he also has a pending laboratory request), an outpatient
// visit whose order is final and whose notice was cleared, and a visit that
// billing has closed, its final order's notice waiting to be cleared: the one
// stay the discharge menu lets through.
#include "Demo.h"

#include <QDateTime>

#include "platform/db/Connection.h"

namespace hospitaldb {

void seedDischargeDemo(db::Connection& c) {
    // This is an update, so a notice for 245001 must already exist; without one the statement
    // matches no row and the order is silently missing. NoticeDate and the clearing columns keep
    // what they had. BillUpTo is a day, held as midnight, here the day after the order.
    // MedicalFees is one text with a line per doctor, split by a newline and padded with spaces.
    c.exec("update Hemodialysis..tbKidneyDischargeNotice set HospNum = ?, PatientName = ?, DischargeNurse = '1001', "
           "OrderedDate = ?, BillUpTo = ?, OperationDate = NULL, FinalDiagnosis = ?, Procedures = ?, MedicalFees = ?, "
           "Remarks = ?, RecordStatus = 'S' where IdNum = '245001'",
           {"00012349", "RAMOS ,PEDRO GARCIA", QDateTime(QDate(2024, 5, 8), QTime(9, 45)),
            QDateTime(QDate(2024, 5, 9), QTime(0, 0)), "ACUTE KIDNEY INJURY ON CHRONIC KIDNEY DISEASE; UREMIA.",
            "INSERTION OF TEMPORARY DIALYSIS CATHETER", "DR. SANTOS, MIGUEL        3,500.00\nDR. LIM, ANA             2,000.00",
            "FOR HOME MEDICATIONS AND FOLLOW-UP AT THE RENAL CLINIC."});
    // The first date bound is NoticeDate (12:10) and the second OrderedDate (12:00), so the order
    // comes before its notice; swapping them would reverse that. Status 'F' together with a
    // ClearDate, here 13:30, makes this the cleared case.
    c.exec("insert into Hemodialysis..tbKidneyDischargeNotice (IdNum, HospNum, PatientName, DischargeNurse, NoticeDate, "
           "OrderedDate, BillUpTo, OperationDate, FinalDiagnosis, Procedures, MedicalFees, Remarks, RecordStatus, "
           "ClearDate, UserId, ClearRemarks) values (?, ?, ?, '1002', ?, ?, ?, NULL, ?, '', ?, ?, 'F', ?, '1001', ?)",
           {"240102B", "00012346", "BAUTISTA ,ELENA SORIANO", QDateTime(QDate(2024, 5, 6), QTime(12, 10)),
            QDateTime(QDate(2024, 5, 6), QTime(12, 0)), QDateTime(QDate(2024, 5, 6), QTime(0, 0)),
            "CHRONIC KIDNEY DISEASE STAGE 5; ANEMIA OF CHRONIC KIDNEY DISEASE.", "DR. REYES, CARLO          1,500.00",
            "SENT HOME AFTER THE SESSION.", QDateTime(QDate(2024, 5, 6), QTime(13, 30)), "CLEARED BY BILLING; NO BALANCE."});

    // CASTILLO's visit: billed after the session (billing date set), nothing pending.
    c.exec("insert into Patient_Data..tbMaster (HospNum, LastName, FirstName, MiddleName, Sex, CivilStatus, BirthDate, Age, "
           "HouseStreet, Barangay, Town, Province, ZipCode, Cellnum, Telnum, Email, Occupation, AccountNum, PWDID, "
           "CardNumber, SeniorCitizen) values ('00012344', 'CASTILLO', 'RAFAEL', 'LOPEZ', 'M', '2', ?, '66', "
           "'9 Kamagong Street', 'San Roque', 'Riverside City', 'Riverside', '1400', '0922 555 0106', '', '', "
           "'Retired clerk', '', '', '', 1)",
           {QDate(1958, 2, 14)});
    // HemoNum 0998 and IdNum 240098B must match the tbHemoMaster row below. The BillingDate of
    // 13:00 lies after the notice of 12:10 and is what marks the visit as billed. DoctorID1 is the
    // doctor whose fee the notice lists.
    c.exec("insert into Patient_Data..tbOutPatient (IdNum, HospNum, AccountNum, AdmDate, BillingDate, UserID, isHemodialysis, "
           "DoctorID1, OPDStatus, PatientType, HemoNum, Age) values ('240098B', '00012344', '', ?, ?, '1001', 1, 'D0103', "
           "'H', 'O', '0998', '')",
           {QDateTime(QDate(2024, 5, 9), QTime(7, 30)), QDateTime(QDate(2024, 5, 9), QTime(13, 0))});
    // The admission time repeats the 7:30 of the outpatient row. Account type 'C' goes with the
    // empty AccountNum here, while LedgerDemo's stay under HMO-001 has type 'H'.
    c.exec("insert into Hemodialysis..tbHemoMaster (HemoNum, HospNum, IdNum, AdmDate, AccountNum, AccountType, PatientType, "
           "UserID, DoctorID, ChiefComplaints, Diagnosis, isHemoRegister, OpdStatus, PHICID) values ('0998', '00012344', "
           "'240098B', ?, '', 'C', 'O', '1001', 'D0103', 'Scheduled maintenance hemodialysis.', "
           "'Chronic kidney disease stage 5 from polycystic kidney disease.', 'Y', '', '')",
           {QDateTime(QDate(2024, 5, 9), QTime(7, 30))});
    // Final like the notice of 240102B, but ClearDate is NULL and no clearing user or remark is
    // given. That NULL is what leaves the notice open, so filling it in would take away the demo's
    // case of a billed stay still to be cleared.
    c.exec("insert into Hemodialysis..tbKidneyDischargeNotice (IdNum, HospNum, PatientName, DischargeNurse, NoticeDate, "
           "OrderedDate, BillUpTo, OperationDate, FinalDiagnosis, Procedures, MedicalFees, Remarks, RecordStatus, "
           "ClearDate) values ('240098B', '00012344', 'CASTILLO ,RAFAEL LOPEZ', '1001', ?, ?, ?, NULL, ?, '', ?, ?, 'F', NULL)",
           {QDateTime(QDate(2024, 5, 9), QTime(12, 10)), QDateTime(QDate(2024, 5, 9), QTime(12, 0)),
            QDateTime(QDate(2024, 5, 9), QTime(0, 0)), "CHRONIC KIDNEY DISEASE STAGE 5; POLYCYSTIC KIDNEY DISEASE.",
            "DR. TAN, ROBERTO          1,500.00", "FOR THE NEXT SESSION ON MONDAY."});
}

} // namespace hospitaldb
