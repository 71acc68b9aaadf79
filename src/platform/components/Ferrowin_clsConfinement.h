#pragma once
#include <QDateTime>
#include <QString>

#include "platform/db/Recordset.h"

namespace db {
class Connection;
}

namespace Ferrowin {

/// The hospital stays of one patient, as the ward's clinical summary lists them.
class clsConfinement {
public:
    /// The admissions and outpatient visits of the hospital number that began
    /// on or before the day of `admissionDate` (all of them for an invalid one),
    /// newest first, revoked stays left out. Fields "Admision No.", "Admision
    /// Date/Time" and "Discharged Date/Time" ("mm/dd/yyyy hh:mm:ss AM/PM", empty
    /// without a discharge) and "Room" ("OPD" for a visit).
    db::Recordset GetConfinementPeriod(db::Connection& connection, const QString& hospNum,
                                       const QDateTime& admissionDate);
};

} // namespace Ferrowin
