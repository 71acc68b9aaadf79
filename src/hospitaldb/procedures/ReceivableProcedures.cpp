#include "Procedures.h"

#include "platform/db/Connection.h"

namespace hospitaldb {

namespace {

// The hospital's admissions: current ones only (undischarged) when the first
// value is '1', all otherwise; by the start of the last name ('0') or of the
// admission number ('1'). IdNum, the name's parts, admission date, HospNum,
// account, room, discharge and billing dates; exact numbers first.
db::Recordset spGlobal_ConfinedPatients(db::Connection& c, const db::Args& a) {
    const bool currentOnly = a.text(0).trimmed() == QLatin1String("1");
    const bool byNumber = a.text(1).trimmed() == QLatin1String("1");
    const QString pattern = db::likePrefix(a.text(2).trimmed());
    return c.query(QStringLiteral(
                       "select p.IdNum, m.LastName, m.FirstName, m.MiddleName, p.AdmDate, p.HospNum, p.AccountNum, "
                       "p.RoomID, p.DcrDate, p.BillingDate "
                       "from Patient_Data..tbPatient p "
                       "left join Patient_Data..tbMaster m on m.HospNum = p.HospNum "
                       "where (? = 0 or p.DcrDate is null) and %1 like ? escape '\\' "
                       "order by %2")
                       .arg(byNumber ? QStringLiteral("p.IdNum") : QStringLiteral("coalesce(m.LastName, '')"),
                            byNumber ? QStringLiteral("length(p.IdNum), p.IdNum")
                                     : QStringLiteral("m.LastName, m.FirstName, p.AdmDate desc")),
                   {currentOnly ? 1 : 0, pattern});
}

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
    r.add("RADIOLOGY..spGlobal_ConfinedPatients", spGlobal_ConfinedPatients, 3);
    r.add("Billing..sp_Pars_UpdateReceivableOtherInfo", sp_Pars_UpdateReceivableOtherInfo, 2);
    r.add("Hemodialysis..sp_Check_PF_Payment", sp_Check_PF_Payment, 2);
}

} // namespace hospitaldb
