#include "TreatmentSheetSave.h"

#include "dialysis/clsSaveTreatmentRecord.h"
#include "platform/db/Connection.h"
#include "session/SaveChecks.h"
#include "session/Session.h"
#include "session/Tirranel_clshemomain.h"

namespace treatment {

namespace {

constexpr auto kSaveTreatmentSheet = "Hemodialysis..spSaveHemoTreatmentSheet";
// The documented item is marked as written (ExamStatus) for the charge
// cancellation and the log book's readers; a session's row without an item
// (empty or none) is its own.
constexpr auto kMarkSheetEntry =
    "update Hemodialysis..tbhemodialysisLogbook set ExamStatus = 'W', RecordStatus = 'R' "
    "where IdNum = ? and coalesce(ItemID, '') = coalesce(?, '') and RefNum = ?";
// A session charged with several items (dialyzer, bloodline, heparin) is one
// log-book row per item: the hemodialysis sheet, whose record is the slip's,
// takes all of them off the waiting list.
constexpr auto kMarkSessionEntry =
    "update Hemodialysis..tbhemodialysisLogbook set RecordStatus = 'R' where IdNum = ? and RefNum = ?";
// A treatment sheet documents one session of its slip: the slip's supplies go
// off the list with the last of its sessions to get a sheet.
constexpr auto kMarkSlipWhenDone =
    "update Hemodialysis..tbhemodialysisLogbook set RecordStatus = 'R' where IdNum = ? and RefNum = ? "
    "and not exists (select 1 from Hemodialysis..vwWaitingSessions w where w.IdNum = ? and w.RefNum = ?)";
constexpr auto kSheetTable = "Hemodialysis..tbHemoTreatmentSheet";
// The stored sheet with who saved it last: the first author until someone changes it.
constexpr auto kStoredSheet =
    "select s.*, coalesce(s.ModifiedBy, s.UserId) as SavedBy, coalesce(s.ModifiedDate, s.TransDate) as SavedAt "
    "from Hemodialysis..tbHemoTreatmentSheet s where s.RequestNum = ?";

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
    session::refuseUnknownStay(session::db(), record.HospNum(), record.IdNum(), QStringLiteral("The sheet"));
    Tirranel::clshemomain& hemo = session::HemoSessionObject();
    // The file values are read for this sheet's patient at every save: a stored
    // sheet's update must not carry the file number of the last new sheet opened.
    hemo.checkdialysisfile(record.HospNum());
    hemo.hemofilemaster(record.HospNum(), record.IdNum(), record.DialysisNumber(), hemo.filenumber());
    record.SaveDialysisTreatmentRecord();
    session::db().exec(kMarkSessionEntry, {record.IdNum(), record.RequestNum()});
    tx.commit();
}

QString missingSheetKey(const QStringList& values) {
    const QString stay = missingStay(values.value(1), values.value(2));
    if (!stay.isEmpty()) return stay;
    if (values.value(9).trimmed().isEmpty())
        return QStringLiteral("The sheet names no employee who wrote it; it cannot be saved.");
    return {};
}

session::SavedRows readStoredSheet(const QString& requestNum) {
    return session::readSavedRows(session::db(), kStoredSheet, {requestNum}, "SavedBy", "SavedAt");
}

QString saveTreatmentSheet(const QStringList& values, session::SavedRows* opened, const session::SaveTry& eachTry) {
    // Refused before the transaction: no sheet number is drawn for a sheet without its keys.
    const QString missing = missingSheetKey(values);
    if (!missing.isEmpty()) throw db::Error(missing);
    db::Connection& c = session::db();
    QString number = values.value(0);
    const auto store = [&] {
        session::refuseUnknownStay(c, values.value(1), values.value(2), QStringLiteral("The treatment sheet"));
        const db::Recordset rs = c.call(kSaveTreatmentSheet, db::Params(values.begin(), values.end()));
        const QString idNum = values.value(2), refNum = values.value(128), itemId = values.value(129);
        if (values.value(0).isEmpty() && !refNum.trimmed().isEmpty()) {
            c.exec(kMarkSheetEntry, {idNum, itemId, refNum});
            c.exec(kMarkSlipWhenDone, {idNum, refNum, idNum, refNum});
        }
        if (rs.RecordCount()) number = rs.text(QStringLiteral("RequestNum"));
        c.noteSaveReference(number);
    };
    if (number.isEmpty() || !opened) {
        const auto once = [&] {
            db::Transaction tx(c);
            store();
            tx.commit();
        };
        if (!eachTry) once();
        else if (!eachTry(once)) return {};
        return number;
    }
    // Another workstation's change since this one opened the sheet is not replaced without a word.
    const bool saved = session::rewriteUnlessChanged(
        c, QString::fromLatin1(kSheetTable), number, QStringLiteral("treatment sheet"), *opened,
        [&] { return readStoredSheet(values.value(0)); }, store, eachTry);
    return saved ? number : QString();
}

} // namespace treatment
