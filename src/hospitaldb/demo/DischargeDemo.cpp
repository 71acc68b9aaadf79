// The discharge side of the demo unit: the inpatient's order saved and his
// notice still open (he also has a pending laboratory request), and an
// outpatient visit whose order is final and whose notice was cleared.
#include "Demo.h"

#include <QDateTime>

#include "platform/db/Connection.h"

namespace hospitaldb {

void seedDischargeDemo(db::Connection& c) {
    c.exec("update Hemodialysis..tbKidneyDischargeNotice set HospNum = ?, PatientName = ?, DischargeNurse = '1001', "
           "OrderedDate = ?, BillUpTo = ?, OperationDate = NULL, FinalDiagnosis = ?, Procedures = ?, MedicalFees = ?, "
           "Remarks = ?, RecordStatus = 'S' where IdNum = '245001'",
           {"00012349", "RAMOS ,PEDRO GARCIA", QDateTime(QDate(2024, 5, 8), QTime(9, 45)),
            QDateTime(QDate(2024, 5, 9), QTime(0, 0)), "ACUTE KIDNEY INJURY ON CHRONIC KIDNEY DISEASE; UREMIA.",
            "INSERTION OF TEMPORARY DIALYSIS CATHETER", "DR. SANTOS, MIGUEL        3,500.00\nDR. LIM, ANA             2,000.00",
            "FOR HOME MEDICATIONS AND FOLLOW-UP AT THE RENAL CLINIC."});
    c.exec("insert into Hemodialysis..tbKidneyDischargeNotice (IdNum, HospNum, PatientName, DischargeNurse, NoticeDate, "
           "OrderedDate, BillUpTo, OperationDate, FinalDiagnosis, Procedures, MedicalFees, Remarks, RecordStatus, "
           "ClearDate, UserId, ClearRemarks) values (?, ?, ?, '1002', ?, ?, ?, NULL, ?, '', ?, ?, 'F', ?, '1001', ?)",
           {"240102B", "00012346", "BAUTISTA ,ELENA SORIANO", QDateTime(QDate(2024, 5, 6), QTime(12, 10)),
            QDateTime(QDate(2024, 5, 6), QTime(12, 0)), QDateTime(QDate(2024, 5, 6), QTime(0, 0)),
            "CHRONIC KIDNEY DISEASE STAGE 5; ANEMIA OF CHRONIC KIDNEY DISEASE.", "DR. REYES, CARLO          1,500.00",
            "SENT HOME AFTER THE SESSION.", QDateTime(QDate(2024, 5, 6), QTime(13, 30)), "CLEARED BY BILLING; NO BALANCE."});
}

} // namespace hospitaldb
