/*
 * Marks a stay's late charges in Billing's stay tables and looks up what a doctor was paid for a
 * stay. The mark takes three steps in order: hold the stay's row, count it, then send the update
 * with that count. The steps are separate functions so that a caller can run them among its own
 * statements; the registered procedure runs them in one go.
 */
#include "Procedures.h"

#include "hospitaldb/LateChargesMark.h"
#include "platform/db/Connection.h"

#include <optional>

namespace hospitaldb {

namespace {

// The number's last letter picks the table: "1234B" is a visit in tbOutPatient, "1234" an
// admission in tbPatient. A small "b" counts as an admission.
bool isVisit(const QString& idNum) { return idNum.trimmed().endsWith(QLatin1Char('B')); }

} // namespace

void holdLateChargesRow(db::Connection& c, const QString& idNum) {
    c.lockRows(isVisit(idNum) ? QStringLiteral("select IdNum from Patient_Data..tbOutPatient where IdNum = ?")
                              : QStringLiteral("select IdNum from Patient_Data..tbPatient where IdNum = ?"),
               {idNum.trimmed()});
}

db::Statement lateChargesRowCount(const QString& idNum) {
    return {isVisit(idNum) ? QStringLiteral("select count(*) as Stays from Patient_Data..tbOutPatient where IdNum = ?")
                           : QStringLiteral("select count(*) as Stays from Patient_Data..tbPatient where IdNum = ?"),
            {idNum.trimmed()}};
}

void sendLateChargesMark(db::Connection& c, const QString& idNum, const QString& status, const db::Recordset& counted) {
    const QString id = idNum.trimmed();
    // The update's own row count is not looked at here, so an unknown stay must be caught by the
    // count beforehand.
    if (counted.Eof() || counted.integer("Stays") != 1)
        throw db::Error(QStringLiteral("Billing has no stay %1 to mark its late charges.").arg(id));
    c.send(isVisit(id) ? "update Patient_Data..tbOutPatient set LateChargesStatus = ?, LateChargesDate = ? where IdNum = ?"
                       : "update Patient_Data..tbPatient set LateChargesStatus = ?, LateChargesDate = ? where IdNum = ?",
           {status.trimmed(), c.now(), id});
}

namespace {

// The mark (see LateChargesMark.h) in one call.
db::Recordset sp_Pars_UpdateReceivableOtherInfo(db::Connection& c, const db::Args& a) {
    const QString idNum = a.text(0);
    std::optional<db::Transaction> own;
    // Inside a caller's transaction none is opened, and the commit stays with the caller.
    if (c.transactionDepth() == 0) own.emplace(c);
    holdLateChargesRow(c, idNum);
    const db::Statement count = lateChargesRowCount(idNum);
    sendLateChargesMark(c, idNum, a.text(1), c.query(count.sql, count.params));
    if (own) own->commit();
    return {};
}

// One row (Amount): what was paid to the doctor for the stay's professional
// fee; no row when nothing was.
db::Recordset sp_Check_PF_Payment(db::Connection& c, const db::Args& a) {
    const auto rs = c.query("select count(*) as Payments, sum(Amount) as Amount from Billing..tbBillPFPayment "
                            "where IdNum = ? and DoctorID = ?",
                            {a.text(0).trimmed(), a.text(1).trimmed()});
    // The aggregate gives a row even without payments, so the count decides: payments of 500 and
    // -500 still return a row, with 0.
    if (rs.integer("Payments") == 0) return db::Recordset({QStringLiteral("Amount")}, {});
    return db::Recordset({QStringLiteral("Amount")}, {rs.number("Amount")});
}

} // namespace

void registerReceivableProcedures(db::ProcedureRegistry& r) {
    r.add("Billing..sp_Pars_UpdateReceivableOtherInfo", sp_Pars_UpdateReceivableOtherInfo, 2);
    r.add("Hemodialysis..sp_Check_PF_Payment", sp_Check_PF_Payment, 2);
}

} // namespace hospitaldb
