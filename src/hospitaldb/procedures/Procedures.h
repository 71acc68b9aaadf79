#pragma once

namespace db {
class ProcedureRegistry;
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
void registerWorkspaceProcedures(db::ProcedureRegistry& r);

} // namespace hospitaldb
