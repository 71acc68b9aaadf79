#pragma once
#include <QString>
#include <QVariantList>

namespace db { class Recordset; }

// What every statement of account of a stay prints in its heading: the stay's
// particulars from the billing side and the sixteen values of the report's
// parameter fields.
namespace ledger {

/// The statement information of a stay, each column as text (Null gives an
/// empty text); all empty when the stay has no row.
struct StatementInfo {
    QString AccountNum;
    QString PatientName;
    QString Address;       ///< Address1, then a blank and Address2 unless Address2 is Null
    QString Company;
    QString HospNum;
    QString AdmDate;
    QString DcrDate;
    QString RoomID;
    QString RoomRate;
    QString AdmTime;
    QString DcrTime;
    QString BillDate;
    QString billTime;
};

/// The first row of a result of sp_Hemo_PatientInfoForSOA.
StatementInfo StatementInfoFrom(const db::Recordset& rs);
/// Asks the server for the stay's statement information (hospital number, admission or visit number).
StatementInfo ReadStatementInfo(const QString& hospNum, const QString& idNum);

/// The sixteen report values in the order of the statements' parameter fields:
/// the admission number and the account the statement prints, the hospital's
/// address, the stay's information and the signed-in employee's name.
QVariantList StatementValues(const QString& idNum, const QString& account, const StatementInfo& info);

} // namespace ledger
