// The cash assessment's demo: the stat surcharges after five and on weekends,
// the cashier's receipts of the processed assessments, one revoked assessment
// and the next assessment number.
#include "Demo.h"

#include <QDateTime>

#include "platform/db/Connection.h"

namespace hospitaldb {

void seedAssessmentDemo(db::Connection& c) {
    c.exec("update Hemodialysis..tbHemo_settings set StatAndAfterFivePmRate = 40, StatAndWeekendRate = 35");

    // The cashier took up KS501 and KS502; KS503 and KS504 are still open.
    c.exec("update Billing..tbCashCommunication set ORNumber = '0001234' where RefNum = 'KS501'");
    c.exec("update Billing..tbCashCommunication set ORNumber = '0001240' where RefNum = 'KS502'");

    const QDateTime yesterday(c.today().addDays(-1), QTime(15, 10));
    c.exec("insert into Billing..tbCashAssessment (RefNum, PatientName, ItemID, RevenueID, Quantity, Amount, SlipType, "
           "UserID, IdNum, HospNum, DoctorID, DoctorName, SpecimenID, PackageCode, Remarks, TransDate, Status, "
           "RevokedBy, RevokeDate) values ('KS505', 'BAUTISTA, ELENA S.', '3001', 'US', 1, 1200, 'KS', '1001', "
           "'269002B', '00012346', 'D0101', 'DR. SANTOS, MIGUEL', '', '', 'Patient went home', ?, 'R', '1001', ?)",
           {yesterday, yesterday.addSecs(1800)});
    c.exec("update Billing..tbAssessmentNum set AssessmentNum = 506");
}

} // namespace hospitaldb
