#include "Procedures.h"

#include "hospitaldb/NumberSeries.h"

#include "platform/db/Connection.h"
#include "platform/text/Money.h"
#include "platform/text/Val.h"

namespace hospitaldb {

namespace {

// Rows (ItemID) when the item is on the national formulary list.
db::Recordset CheckIfPNF(db::Connection& c, const db::Args& a) {
    return c.query("select ItemID from Inventory..tbInvMaster where ItemID = ? and coalesce(isPNF, 0) <> 0",
                   {a.text(0)});
}

// Rows (IdNum, PHICID) when the stay's dialysis registration, not revoked,
// carries a PhilHealth number.
db::Recordset CheckIfValidPHICPatient(db::Connection& c, const db::Args& a) {
    return c.query("select IdNum, PHICID from Hemodialysis..tbHemoMaster "
                   "where IdNum = ? and trim(coalesce(PHICID, '')) <> '' and coalesce(OpdStatus, '') <> 'R'",
                   {a.text(0)});
}

// Rows (ItemID, ClassificationCode) when the item's classification is one that
// the unit checks against the formulary.
db::Recordset CheckClassificationType(db::Connection& c, const db::Args& a) {
    return c.query("select m.ItemID, m.ClassificationCode from Inventory..tbInvMaster m "
                   "inner join Hemodialysis..tbHemoClassificationType t on t.ClassificationCode = m.ClassificationCode "
                   "where m.ItemID = ?",
                   {a.text(0)});
}

// One row (RefNum) when the laboratory already holds the charge slip.
db::Recordset Verifiy_Chargeslip(db::Connection& c, const db::Args& a) {
    return c.query("select RefNum from Laboratory..tbLabMaster where RefNum = ? limit 1", {a.text(0)});
}

// The room's class (RoomClassID); no row for an unknown room.
db::Recordset sp_Nurse_Get_RoomClassification(db::Connection& c, const db::Args& a) {
    return c.query("select RoomClassID from Build_File..tbCoRoom where RoomID = ?", {a.text(0)});
}

// The stay's special price rule (isSpecial: '0', '1' or '9'); no row for an
// unknown stay. A numeric number is an admission, any other a visit, whatever
// type the caller passes.
db::Recordset sp_Nurse_Get_PatientType(db::Connection& c, const db::Args& a) {
    const QString idNum = a.text(0);
    return c.query(text::IsNumeric(idNum)
                       ? "select IdNum, coalesce(isSpecial, '0') as isSpecial from Patient_Data..tbPatient where IdNum = ?"
                       : "select IdNum, coalesce(isSpecial, '0') as isSpecial from Patient_Data..tbOutPatient where IdNum = ?",
                   {idNum});
}

// The next tax-registered charge slip (ChargeSlip) of the station and patient
// type, drawn atomically so that no two workstations get the same one. A series
// that is not set up is an error, never an empty number.
db::Recordset spGenerateChargeSlipFormat(db::Connection& c, const db::Args& a) {
    const QString station = a.text(0).trimmed();
    const QString type = a.text(1).trimmed();
    const QString slip = drawNumber(c, series::registeredSlip(c, station, type));
    return db::Recordset({QStringLiteral("ChargeSlip")}, {slip});
}

// One row (Amount) with what the patient's closed bills still owe, when they
// owe anything; no row otherwise.
db::Recordset sp_Adm_ComputePatientsOldAccounts(db::Connection& c, const db::Args& a) {
    const auto rs = c.query("select coalesce(TotalCharges, 0) - coalesce(TotalDiscount, 0) - coalesce(TotalPayment, 0) "
                            "as Balance from Billing..tbBills where HospNum = ? and BillingDate is not null",
                            {a.text(0)});
    text::Money owed;
    for (int row = 0; row < rs.RecordCount(); ++row) {
        const auto balance = text::Money::fromDouble(rs.value(row, 0).toDouble());
        if (balance > text::Money()) owed += balance;
    }
    const QStringList columns{QStringLiteral("Amount")};
    if (owed <= text::Money()) return db::Recordset(columns, {});
    return db::Recordset(columns, {owed.toDouble()});
}

// Pending requests (RequestNum, Requestdate) of the examination for the stay.
db::Recordset Nurse_CheckExamStatus(db::Connection& c, const db::Args& a) {
    return c.query("select RequestNum, RequestDate as Requestdate from Station..tbNurseCommunicationFile "
                   "where IDNum = ? and ItemID = ? and RevenueID = ? and coalesce(RecordStatus, '') = '' "
                   "order by RequestDate",
                   {a.text(0), a.text(1), a.text(2)});
}

// Requests (RequestNum, ProcessDate) of the examination for the stay that the
// department processed today, by the server's date.
db::Recordset Nurse_CheckExam_Posted(db::Connection& c, const db::Args& a) {
    const QDate today = c.today();
    return c.query("select RequestNum, ProcessDate from Station..tbNurseCommunicationFile "
                   "where IDNum = ? and ItemID = ? and RevenueID = ? and RecordStatus = 'P' "
                   "and ProcessDate >= ? and ProcessDate < ? order by ProcessDate desc",
                   {a.text(0), a.text(1), a.text(2), QDateTime(today, QTime(0, 0)),
                    QDateTime(today.addDays(1), QTime(0, 0))});
}

// Erases the credit-memo print lines of (user, admission, credit memo).
db::Recordset Pharma_EraseCM(db::Connection& c, const db::Args& a) {
    c.send("delete from Inventory..tbInvCreditMemoPrint where UserID = ? and IdNum = ? and RefNum = ?",
           {a.text(0), a.text(1), a.text(2)});
    return {};
}

// Appends one credit-memo print line: user, credit memo, description, quantity,
// amount, charge slip, quantity issued, admission.
db::Recordset Pharma_AppendCM(db::Connection& c, const db::Args& a) {
    c.exec("insert into Inventory..tbInvCreditMemoPrint "
           "(UserID, RefNum, Description, Quantity, Amount, ChargeSlip, QtyIssued, IdNum) "
           "values (?, ?, ?, ?, ?, ?, ?, ?)",
           {a.text(0), a.text(1), a.text(2).left(250), a.number(3), text::Money::fromDouble(a.number(4)).toDouble(),
            a.text(5), a.integer(6), a.text(7)});
    return {};
}

// Copies one line of a charge slip into the formula slip's print table: revenue
// and item code, description, quantity and amount as the grid shows them (an
// empty cell is 0), a blank, and the employee who prints.
db::Recordset spGlobal_DumpChargeSlip(db::Connection& c, const db::Args& a) {
    c.exec("insert into Reports..tbChargeSlip (ItemCode, Description, Quantity, Extra, Amount, UserID) "
           "values (?, ?, ?, ?, ?, ?)",
           {a.text(0).trimmed(), a.text(1).left(250), text::Val(a.text(2)), a.text(3),
            text::Money::fromDouble(text::Val(a.text(4).remove(QLatin1Char(',')))).toDouble(), a.text(5)});
    return {};
}

} // namespace

void registerLookupProcedures(db::ProcedureRegistry& r) {
    r.add("Station..CheckIfPNF", CheckIfPNF, 1);
    r.add("Station..CheckIfValidPHICPatient", CheckIfValidPHICPatient, 1);
    r.add("Hemodialysis..CheckClassificationType", CheckClassificationType, 1);
    r.add("laboratory..Verifiy_Chargeslip", Verifiy_Chargeslip, 1);
    r.add("STATION..sp_Nurse_Get_RoomClassification", sp_Nurse_Get_RoomClassification, 1);
    r.add("STATION..sp_Nurse_Get_PatientType", sp_Nurse_Get_PatientType, 2);
    r.add("Clinical_Area..spGenerateChargeSlipFormat", spGenerateChargeSlipFormat, 2);
    r.add("PATIENT_DATA..sp_Adm_ComputePatientsOldAccounts", sp_Adm_ComputePatientsOldAccounts, 1);
    r.add("STATION..Nurse_CheckExamStatus", Nurse_CheckExamStatus, 3);
    r.add("STATION..Nurse_CheckExam_Posted", Nurse_CheckExam_Posted, 3);
    r.add("Inventory..Pharma_EraseCM", Pharma_EraseCM, 3);
    r.add("Inventory..Pharma_AppendCM", Pharma_AppendCM, 8);
    r.add("REPORTS..spGlobal_DumpChargeSlip", spGlobal_DumpChargeSlip, 6);
}

} // namespace hospitaldb
