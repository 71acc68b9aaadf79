/*
 * Packs stored-procedure names with their values for callers to run later, and runs the
 * credit-memo commands and lookups at once on the session's connection. The Sql functions execute
 * nothing themselves. Values are passed by position, so reordering a list changes which parameter
 * each one fills.
 */
#include "CommandStrings.h"

#include "Session.h"
#include "platform/components/clsCurrentUser.h"
#include "platform/db/Connection.h"

namespace session {

namespace {

constexpr int kDescriptionSize = 250;

} // namespace

ProcedureCall SqlCancelRequest(const QString& requestNum) {
    return {QStringLiteral("Hemodialysis..spKidney_CancelRequest"), {requestNum}};
}

ProcedureCall SqlLoadRequest(const QString& requestNum) {
    return {QStringLiteral("Hemodialysis..spKidney_LoadRequest"), {requestNum}};
}

ProcedureCall SqlCashUpdate(const QString& a, const QString& b, const QString& c, const QString& d) {
    return {QStringLiteral("BILLING..spGlobal_CashUpdate"), {a, b, c, d}};
}

ProcedureCall SqlOutMaster(const QString& a, const QString& b) {
    return {QStringLiteral("PATIENT_DATA..spGlobal_OutMaster"), {a, b}};
}

ProcedureCall SqlCancelList(const QString& a, const QString& b) {
    return {QStringLiteral("Hemodialysis..spKidney_CancelList"), {a, b}};
}

// The employee code and SaveChargesExtra are read while the call is being built, so a call kept
// for later carries the values of that moment.
ProcedureCall SqlSaveCharges(const QString& value1, const QString& value2, const QString& value3,
                             const QString& value4, const QString& value5, const QString& value6,
                             const QString& value7, const QString& value8, const QString& value9,
                             const QString& room) {
    // The match is exact and case-sensitive: "MD" gives "P", while "md" or an empty value gives
    // "D".
    const QString kind = value5 == QLatin1String("MD") ? QStringLiteral("P") : QStringLiteral("D");
    return {QStringLiteral("STATION..spGlobal_SaveCharges"),
            {value1, value2, value3, value4, value5, value6, value7, value8, value9, CurrentEmployeeCode(), room, kind,
             state().SaveChargesExtra}};
}

void EraseCreditMemo(const QString& userCode, const QString& idNum, const QString& refNum) {
    db().call(QStringLiteral("Inventory.dbo.Pharma_EraseCM"), {userCode, idNum, refNum});
}

// The reference number comes second and the admission last here, whereas EraseCreditMemo passes
// the admission before the reference number.
void AppendCreditMemo(const QString& userCode, const QString& refNum, const QString& description, double quantity,
                      double amount, const QString& chargeSlip, int qtyIssued, const QString& idNum) {
    db().call(QStringLiteral("Inventory.dbo.Pharma_AppendCM"),
              {userCode, refNum, description.left(kDescriptionSize), quantity, amount, chargeSlip, qtyIssued, idNum});
}

// The number is trimmed before it is bound, and one matching row is enough.
bool CreditMemoExists(const QString& creditMemoNum) {
    return db()
               .query("select IdNum from Inventory..tbInvStockCard where CreditMemoNum = ?", {creditMemoNum.trimmed()})
               .RecordCount() > 0;
}

// Asks the procedure registry instead of switching the shared connection to
// another database: every later statement keeps running where it expects to.
int GetProcParamCount(const QString& database, const QString& procedure) {
    // Both names are trimmed before joining: " BILLING " and "spGlobal_CashUpdate" are looked up
    // as "BILLING..spGlobal_CashUpdate".
    const int count = db().procedures().paramCount(database.trimmed() + QStringLiteral("..") + procedure.trimmed());
    // A negative count becomes 0, so callers cannot tell it from a procedure that takes no values.
    return count < 0 ? 0 : count;
}

void EmptyHook() {}

} // namespace session
