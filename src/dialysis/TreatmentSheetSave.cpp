#include "TreatmentSheetSave.h"

#include "dialysis/clsSaveTreatmentRecord.h"
#include "platform/db/Connection.h"
#include "session/Session.h"
#include "session/Tirranel_clshemomain.h"

namespace treatment {

namespace {

constexpr auto kSaveTreatmentSheet = "Hemodialysis..spSaveHemoTreatmentSheet";
// The documented entry leaves the waiting list (RecordStatus) and is marked as
// written (ExamStatus) for the charge cancellation and the log book's readers.
constexpr auto kMarkSheetEntry =
    "update Hemodialysis..tbhemodialysisLogbook set ExamStatus = 'W', RecordStatus = 'R' "
    "where IdNum = ? and ItemID = ? and RefNum = ?";
constexpr auto kMarkSessionEntry =
    "update Hemodialysis..tbhemodialysisLogbook set RecordStatus = 'R' where IdNum = ? and RefNum = ?";

} // namespace

QString missingKey(const clsSaveTreatmentRecord& record) {
    if (record.HospNum().trimmed().isEmpty())
        return QStringLiteral("The sheet has no hospital number; it cannot be saved.");
    if (record.IdNum().trimmed().isEmpty())
        return QStringLiteral("The sheet has no admission number; it cannot be saved.");
    if (record.RequestNum().trimmed().isEmpty())
        return QStringLiteral("The sheet has no request number; it cannot be saved.");
    return {};
}

void saveSheet(clsSaveTreatmentRecord& record) {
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
    db::Connection& c = session::db();
    db::Transaction tx(c);
    const db::Recordset rs = c.call(kSaveTreatmentSheet, db::Params(values.begin(), values.end()));
    if (values.value(0).isEmpty())
        c.exec(kMarkSheetEntry, {values.value(2), values.value(129), values.value(128)});
    const QString number = rs.RecordCount() ? rs.text(QStringLiteral("RequestNum")) : values.value(0);
    tx.commit();
    return number;
}

} // namespace treatment
