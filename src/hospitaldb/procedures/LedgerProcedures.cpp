#include "Procedures.h"

#include "platform/db/Connection.h"

namespace hospitaldb {

namespace {

// Keeps a patient's certificate notes (hospital number, notes): one row per
// patient, replaced by each save. The notes are stored as given.
db::Recordset sp_Hemo_PatientCertificate(db::Connection& c, const db::Args& a) {
    const QString hospNum = a.text(0).trimmed();
    if (hospNum.isEmpty())
        throw db::Error(QStringLiteral("Certificate notes are kept under a hospital number."));
    c.exec("insert into HemoDialysis..tbHemoCertificate (Hospnum, Remarks) values (?, ?) "
           "on conflict (Hospnum) do update set Remarks = excluded.Remarks",
           {hospNum, a.text(1)});
    return {};
}

} // namespace

void registerLedgerProcedures(db::ProcedureRegistry& r) {
    r.add("HemoDialysis..sp_Hemo_PatientCertificate", sp_Hemo_PatientCertificate, 2);
}

} // namespace hospitaldb
