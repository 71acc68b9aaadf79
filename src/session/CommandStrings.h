#pragma once
#include <QString>
#include <QVariantList>

// Stored-procedure calls prepared for other windows, the credit-memo commands
// and the parameter-count probe. All run on the session's connection.
namespace session {

/// A stored-procedure call ready to run: the procedure's full name and its
/// values in order. The caller runs it with session::db().call(procedure, values);
/// the values always reach the procedure as data, whatever they hold.
struct ProcedureCall {
    QString procedure;
    QVariantList values;
    bool operator==(const ProcedureCall&) const = default;
};

ProcedureCall SqlCancelRequest(const QString& requestNum);
ProcedureCall SqlLoadRequest(const QString& requestNum);
ProcedureCall SqlCashUpdate(const QString& a, const QString& b, const QString& c, const QString& d);
ProcedureCall SqlOutMaster(const QString& a, const QString& b);
ProcedureCall SqlCancelList(const QString& a, const QString& b);
/// Thirteen values: the nine given, the signed-in employee's code, the room,
/// "P" for a doctor's fee (value 5 "MD") or "D", and SaveChargesExtra.
ProcedureCall SqlSaveCharges(const QString& value1, const QString& value2, const QString& value3,
                             const QString& value4, const QString& value5, const QString& value6,
                             const QString& value7, const QString& value8, const QString& value9,
                             const QString& room);

/// Erases the credit-memo print lines of the user, admission and reference number.
void EraseCreditMemo(const QString& userCode, const QString& idNum, const QString& refNum);
/// Appends one credit-memo print line; the description is cut to 90 characters.
void AppendCreditMemo(const QString& userCode, const QString& refNum, const QString& description, double quantity,
                      double amount, const QString& chargeSlip, int qtyIssued, const QString& idNum);
/// A stock-card row already carries the credit-memo number.
bool CreditMemoExists(const QString& creditMemoNum);

/// How many values the server procedure database..procedure takes; 0 for a
/// procedure that does not exist or takes a varying number. The connection is
/// left as it was.
int GetProcParamCount(const QString& database, const QString& procedure);

/// Does nothing.
void EmptyHook();

} // namespace session
