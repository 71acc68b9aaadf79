#pragma once

#include "platform/db/NameSearch.h"

namespace db {
class Args;
class Connection;
class ProcedureRegistry;
class Recordset;
}

namespace hospitaldb {

// One register function per procedure family; registerProcedures() calls them all.
void registerSignInProcedures(db::ProcedureRegistry& r);
void registerAuditProcedures(db::ProcedureRegistry& r);
void registerUserLoginProcedures(db::ProcedureRegistry& r);
void registerSettingsProcedures(db::ProcedureRegistry& r);
void registerAccessProcedures(db::ProcedureRegistry& r);
void registerUserWindowProcedures(db::ProcedureRegistry& r);
void registerDialysisSessionProcedures(db::ProcedureRegistry& r);
void registerLookupProcedures(db::ProcedureRegistry& r);
void registerPatientListProcedures(db::ProcedureRegistry& r);
void registerDischargeNoticeProcedures(db::ProcedureRegistry& r);
void registerReportRangeProcedures(db::ProcedureRegistry& r);
void registerSearchLookupProcedures(db::ProcedureRegistry& r);
void registerPatientSearchProcedures(db::ProcedureRegistry& r);
void registerChargeProcedures(db::ProcedureRegistry& r);
void registerLedgerProcedures(db::ProcedureRegistry& r);
void registerRegistrationProcedures(db::ProcedureRegistry& r);
void registerTreatmentRecordProcedures(db::ProcedureRegistry& r);
void registerResultEntryProcedures(db::ProcedureRegistry& r);
void registerPackageProcedures(db::ProcedureRegistry& r);
void registerRequestProcedures(db::ProcedureRegistry& r);
void registerReturnProcedures(db::ProcedureRegistry& r);
void registerResultsProcedures(db::ProcedureRegistry& r);
void registerReceivableProcedures(db::ProcedureRegistry& r);
void registerReceivableListProcedures(db::ProcedureRegistry& r);
void registerAssessmentProcedures(db::ProcedureRegistry& r);
void registerExamRequestProcedures(db::ProcedureRegistry& r);

// Also used by the demo unit, which is loaded before the procedures are registered.
db::Recordset spKidney_SaveHemodialysisTreatMentRecord(db::Connection& c, const db::Args& a);
// Called by the stores that write their own audit line, the demo's included.
db::Recordset spSaveUserLogs(db::Connection& c, const db::Args& a);
void registerWorkspaceProcedures(db::ProcedureRegistry& r);

// A patient's name as the lists show it ("LAST, FIRST MIDDLE"), from the master file read as m.
inline constexpr auto kPatientName =
    "trim(coalesce(m.LastName, '') || ', ' || coalesce(m.FirstName, '') || ' ' || coalesce(m.MiddleName, ''))";

// "The last name of the master row `row` starts with ?", marks and case left
// aside; the "?" takes db::namePrefix(typed).
inline QString lastNameStarts(const char* row = "m") {
    return db::nameStartsWith(QStringLiteral("coalesce(%1.LastName, '')").arg(QLatin1String(row)));
}

} // namespace hospitaldb
