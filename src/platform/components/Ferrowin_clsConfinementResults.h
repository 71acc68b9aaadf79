#pragma once
#include <QString>

#include "platform/db/Recordset.h"

namespace db {
class Connection;
}

namespace Ferrowin {

/// What one stay received and which examinations it had, for its clinical summary.
class clsConfinementResults {
public:
    /// The kinds of result that GetConfinementResults gives.
    static constexpr const char* kMedicines = "1";
    static constexpr const char* kXray = "2";
    static constexpr const char* kUltrasound = "3";
    static constexpr const char* kCTScan = "4";

    /// The stay's results of one kind, in the order they happened.
    /// Kind "1": the medicines issued (returns as negative quantities), fields
    /// "TransDate" (the general date-time text), "Drug Name", "Dosage", "Quantity".
    /// Kinds "2" x-ray, "3" ultrasound, "4" CT scan: the examinations with a
    /// result, fields "Examination", "Exam. Date" ("mm/dd/yyyy") and
    /// "INTERPRETATION" (plain text). Any other kind is a db::Error.
    db::Recordset GetConfinementResults(db::Connection& connection, const QString& idNum, const QString& kind);
};

} // namespace Ferrowin
