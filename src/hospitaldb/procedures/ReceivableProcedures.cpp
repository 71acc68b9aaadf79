#include "Procedures.h"

#include "platform/db/Connection.h"

namespace hospitaldb {

namespace {

// Marks a stay (admission number, or visit number ending in "B") as holding
// late charges in the given status ('0': not yet billed), stamped with the
// server time. An unknown stay is an error, so the posting that calls it fails whole.
db::Recordset sp_Pars_UpdateReceivableOtherInfo(db::Connection& c, const db::Args& a) {
    const QString idNum = a.text(0).trimmed();
    const QString status = a.text(1).trimmed();
    const int rows = c.exec(idNum.endsWith(QLatin1Char('B'))
                                ? "update Patient_Data..tbOutPatient set LateChargesStatus = ?, LateChargesDate = ? "
                                  "where IdNum = ?"
                                : "update Patient_Data..tbPatient set LateChargesStatus = ?, LateChargesDate = ? "
                                  "where IdNum = ?",
                            {status, c.now(), idNum});
    if (rows != 1) throw db::Error(QStringLiteral("Billing has no stay %1 to mark its late charges.").arg(idNum));
    return {};
}

// One row (Amount): what was paid to the doctor for the stay's professional
// fee; no row when nothing was.
db::Recordset sp_Check_PF_Payment(db::Connection& c, const db::Args& a) {
    const auto rs = c.query("select count(*) as Payments, sum(Amount) as Amount from Billing..tbBillPFPayment "
                            "where IdNum = ? and DoctorID = ?",
                            {a.text(0).trimmed(), a.text(1).trimmed()});
    if (rs.integer("Payments") == 0) return db::Recordset({QStringLiteral("Amount")}, {});
    return db::Recordset({QStringLiteral("Amount")}, {rs.number("Amount")});
}

} // namespace

void registerReceivableProcedures(db::ProcedureRegistry& r) {
    r.add("Billing..sp_Pars_UpdateReceivableOtherInfo", sp_Pars_UpdateReceivableOtherInfo, 2);
    r.add("Hemodialysis..sp_Check_PF_Payment", sp_Check_PF_Payment, 2);
}

} // namespace hospitaldb
