#pragma once
#include <QString>

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

namespace Ferrowin {

/// The results that the departments released for a stay, read on the given connection.
class clsResults {
public:
    /// Kind "4": the admission's laboratory examinations, one record per examination
    /// of a resulted request, oldest first, with the fields "RequestNum",
    /// "ResultDate", "LabExamID", "LabExam", "SectionName" and "Reference" (the
    /// charge slip the request came with). Any other kind is a db::Error.
    db::Recordset GetResults(db::Connection& connection, const QString& idNum, const QString& kind);
    /// The statement GetResults runs, for a window that sends it with its other reads.
    static db::Statement ResultsStatement(const QString& idNum, const QString& kind);
};

} // namespace Ferrowin
