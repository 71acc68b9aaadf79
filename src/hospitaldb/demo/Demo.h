#pragma once
#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

namespace hospitaldb {

// One seeder per area; seedDemo() runs them in one transaction on a new database.
// Access codes are stored enciphered with the given key, as the sign-in sends them.
void seedCoreDemo(db::Connection& c, const QString& accessCodeKey);
void seedReportsDemo(db::Connection& c);
void seedAuditDemo(db::Connection& c);
void seedSettingsDemo(db::Connection& c);
void seedAccessDemo(db::Connection& c);
void seedDialysisSessionDemo(db::Connection& c);
void seedLookupsDemo(db::Connection& c);
void seedMainWindowDemo(db::Connection& c);
void seedRegistrationDemo(db::Connection& c);
void seedReportRangeDemo(db::Connection& c);
void seedSearchLookupsDemo(db::Connection& c);
void seedPatientSearchDemo(db::Connection& c);
void seedChargeDemo(db::Connection& c);
void seedLedgerDemo(db::Connection& c);
void seedRegistrationWindowDemo(db::Connection& c);
void seedTreatmentRecordDemo(db::Connection& c);
void seedWorkspaceDemo(db::Connection& c);
void seedResultEntryDemo(db::Connection& c);
void seedPackageDemo(db::Connection& c);
void seedRadiologyResultsDemo(db::Connection& c);
void seedExamDemo(db::Connection& c);
void seedReturnsDemo(db::Connection& c);
void seedResultsViewerDemo(db::Connection& c);
void seedDischargeDemo(db::Connection& c);
void seedReceivableDemo(db::Connection& c);
void seedReceivableListDemo(db::Connection& c);
void seedAssessmentDemo(db::Connection& c);
void seedExamRequestDemo(db::Connection& c);
void seedRequestsDemo(db::Connection& c);
/// Charges every stock issue under the slips that has no charge yet: the log-book
/// line the charge posting writes for a stock item. No stock leaves for a stay
/// without its charge.
void chargeStockIssues(db::Connection& c, const QStringList& slips);
/// Runs after every other seeder.
void seedNumberSeriesDemo(db::Connection& c);

} // namespace hospitaldb
