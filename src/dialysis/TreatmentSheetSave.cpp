#include "TreatmentSheetSave.h"

#include "dialysis/clsSaveTreatmentRecord.h"
#include "platform/db/Connection.h"
#include "session/Session.h"
#include "session/Tirranel_clshemomain.h"

namespace treatment {

namespace {

constexpr auto kSaveTreatmentSheet = "Hemodialysis..spSaveHemoTreatmentSheet";
// The documented item is marked as written (ExamStatus) for the charge
// cancellation and the log book's readers.
constexpr auto kMarkSheetEntry =
    "update Hemodialysis..tbhemodialysisLogbook set ExamStatus = 'W', RecordStatus = 'R' "
    "where IdNum = ? and ItemID = ? and RefNum = ?";
// A session charged with several items (dialyzer, bloodline, heparin) is one
// log-book row per item: the one sheet takes all of them off the waiting list.
constexpr auto kMarkSessionEntry =
    "update Hemodialysis..tbhemodialysisLogbook set RecordStatus = 'R' where IdNum = ? and RefNum = ?";

} // namespace

QString missingStay(const QString& hospNum, const QString& idNum) {
    if (hospNum.trimmed().isEmpty())
        return QStringLiteral("The sheet has no hospital number; it cannot be saved.");
    if (idNum.trimmed().isEmpty())
        return QStringLiteral("The sheet has no admission number; it cannot be saved.");
    return {};
}

QString missingKey(const clsSaveTreatmentRecord& record) {
    const QString stay = missingStay(record.HospNum(), record.IdNum());
    if (!stay.isEmpty()) return stay;
    if (record.RequestNum().trimmed().isEmpty())
        return QStringLiteral("The sheet has no request number; it cannot be saved.");
    return {};
}

void saveSheet(clsSaveTreatmentRecord& record) {
    const QString missing = missingKey(record);
    if (!missing.isEmpty()) throw db::Error(missing);
    db::Transaction tx(session::db());
    Tirranel::clshemomain& hemo = session::HemoSessionObject();
    // The file values are read for this sheet's patient at every save: a stored
    // sheet's update must not carry the file number of the last new sheet opened.
    hemo.checkdialysisfile(record.HospNum());
    hemo.hemofilemaster(record.HospNum(), record.IdNum(), record.DialysisNumber(), hemo.filenumber());
    record.SaveDialysisTreatmentRecord();
    session::db().exec(kMarkSessionEntry, {record.IdNum(), record.RequestNum()});
    tx.commit();
}

QString saveTreatmentSheet(const QStringList& values) {
    // Refused before the transaction: no sheet number is drawn for a sheet without a stay.
    const QString missing = missingStay(values.value(1), values.value(2));
    if (!missing.isEmpty()) throw db::Error(missing);
    db::Connection& c = session::db();
    db::Transaction tx(c);
    const db::Recordset rs = c.call(kSaveTreatmentSheet, db::Params(values.begin(), values.end()));
    const QString idNum = values.value(2), refNum = values.value(128), itemId = values.value(129);
    if (values.value(0).isEmpty() && !refNum.trimmed().isEmpty()) {
        c.exec(kMarkSheetEntry, {idNum, itemId, refNum});
        c.exec(kMarkSessionEntry, {idNum, refNum});
    }
    const QString number = rs.RecordCount() ? rs.text(QStringLiteral("RequestNum")) : values.value(0);
    tx.commit();
    return number;
}

} // namespace treatment
