#pragma once

namespace db {
class ProcedureRegistry;
}

namespace hospitaldb {

// One register function per procedure family; registerProcedures() calls them all.
void registerSignInProcedures(db::ProcedureRegistry& r);
void registerUserLoginProcedures(db::ProcedureRegistry& r);

} // namespace hospitaldb
