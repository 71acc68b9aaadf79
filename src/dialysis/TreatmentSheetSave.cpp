#include "TreatmentSheetSave.h"

#include "dialysis/TreatmentRecordBinding.h"
#include "dialysis/clsSaveTreatmentRecord.h"
#include "hospitaldb/TreatmentSheetColumns.h"
#include "platform/db/Connection.h"
#include "session/SaveChecks.h"
#include "dialysis/ChangedSince.h"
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
// The session's record, held until the save ends: another workstation's save of it waits.
constexpr auto kLockRecord =
    "select RequestNum from Hemodialysis..tbHemodialysisResultEntry where IdNum = ? and RequestNum = ?";
// The stored sheet with who saved it last: the first author until someone changes it.
constexpr auto kStoredSheet =
    "select s.*, coalesce(s.ModifiedBy, s.UserId) as SavedBy, coalesce(s.ModifiedDate, s.TransDate) as SavedAt "
    "from Hemodialysis..tbHemoTreatmentSheet s where s.RequestNum = ?";

// The values a nurse types, as stored (compared without the blanks around them):
// the session's values and the machine's description are not hers.
bool sameRecord(const clsSaveTreatmentRecord& a, const clsSaveTreatmentRecord& b) {
    for (const Field& f : fields()) {
        if (f.kind == Kind::Session || f.kind == Kind::Shown) continue;
        if (f.kind == Kind::Date) {
            if (dateFromText(a.value(f.number)) != dateFromText(b.value(f.number))) return false;
        } else if (a.value(f.number).trimmed() != b.value(f.number).trimmed()) {
            return false;
        }
    }
    return true;
}

// The sheet a stored try wrote, still as it wrote it; else refused in words.
void refuseRecordChangedSince(const clsSaveTreatmentRecord& storedTry) {
    db::Connection& c = session::db();
    c.lockRows(QString::fromLatin1(kLockRecord), {storedTry.IdNum(), storedTry.RequestNum()});
    clsSaveTreatmentRecord now;
    const QString what = QStringLiteral("The sheet of session %1").arg(storedTry.RequestNum());
    if (!now.UpdateDialysisTreatmentRecord(storedTry.IdNum(), storedTry.RequestNum())) throw RemovedSince(what);
    if (!sameRecord(now, storedTry)) throw ChangedSince(what);
}

// The treatment sheet a stored try wrote, still holding its values (its number and
// first author aside); else refused in words.
void refuseSheetChangedSince(db::Connection& c, const QString& number, const QStringList& storedTry) {
    c.lock(QString::fromLatin1(kSheetTable), number);
    const db::Recordset rs = c.query(kStoredSheet, {number});
    const QString what = QStringLiteral("Treatment sheet %1").arg(number);
    if (rs.Eof()) throw RemovedSince(what);
    const QStringList& columns = hospitaldb::treatmentSheetColumns();
    for (qsizetype i = 1; i < columns.size(); ++i)
        if (columns[i] != QLatin1String("UserId") && rs.text(columns[i]).trimmed() != storedTry.value(i).trimmed())
            throw ChangedSince(what);
}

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

void saveSheet(clsSaveTreatmentRecord& record, const clsSaveTreatmentRecord* storedTry) {
    const QString missing = missingKey(record);
    if (!missing.isEmpty()) throw db::Error(missing);
    db::Transaction tx(session::db());
    session::refuseUnknownStay(session::db(), record.HospNum(), record.IdNum(), QStringLiteral("The sheet"));
    if (storedTry) refuseRecordChangedSince(*storedTry);
    Tirranel::clshemomain& hemo = session::HemoSessionObject();
    // The file values are read for this sheet's patient at every save: a stored
    // sheet's update must not carry the file number of the last new sheet opened.
    hemo.checkdialysisfile(record.HospNum());
    hemo.hemofilemaster(record.HospNum(), record.IdNum(), record.DialysisNumber(), hemo.filenumber());
    record.SaveDialysisTreatmentRecord();
    session::db().exec(kMarkSessionEntry, {record.IdNum(), record.RequestNum()});
    // Found stored by a later try whose answer was lost, the sheet is known as the session's.
    session::db().noteSaveReference(record.RequestNum());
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

QString saveTreatmentSheet(const QStringList& values, session::SavedRows* opened, const session::SaveTry& eachTry,
                           const QStringList* storedTry) {
    // Refused before the transaction: no sheet number is drawn for a sheet without its keys.
    const QString missing = missingSheetKey(values);
    if (!missing.isEmpty()) throw db::Error(missing);
    db::Connection& c = session::db();
    QString number = values.value(0);
    const auto store = [&] {
        session::refuseUnknownStay(c, values.value(1), values.value(2), QStringLiteral("The treatment sheet"));
        if (storedTry && !number.isEmpty()) refuseSheetChangedSince(c, number, *storedTry);
        const db::Recordset rs = c.call(kSaveTreatmentSheet, db::Params(values.begin(), values.end()));
        const QString idNum = values.value(2), refNum = values.value(128), itemId = values.value(129);
        if (values.value(0).isEmpty() && !refNum.trimmed().isEmpty()) {
            c.exec(kMarkSheetEntry, {idNum, itemId, refNum});
            c.exec(kMarkSlipWhenDone, {idNum, refNum, idNum, refNum});
        }
        if (rs.RecordCount()) number = rs.text(QStringLiteral("RequestNum"));
        c.noteSaveReference(number);
    };
    // A stored try's sheet is changed only while it holds what that try wrote: no question.
    if (number.isEmpty() || !opened || storedTry) {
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
