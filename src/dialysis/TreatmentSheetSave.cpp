#include "TreatmentSheetSave.h"

#include "dialysis/clsSaveTreatmentRecord.h"
#include "platform/db/Connection.h"
#include "session/Session.h"
#include "session/Tirranel_clshemomain.h"

namespace treatment {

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
    tx.commit();
}

} // namespace treatment
