/*
 * Builds and runs the query for a stay's released laboratory examinations. GetResults takes the
 * statement from ResultsStatement, so a window that sends it with other reads gets the same rows.
 */
#include "Ferrowin_clsResults.h"

#include "platform/db/Connection.h"

namespace Ferrowin {

namespace {
// The inner join gives a request with three examinations three rows, and one with none no row.
constexpr auto kLaboratory =
    "select q.RequestNum as \"RequestNum\", q.ResultDate as \"ResultDate\", e.LabExamID as \"LabExamID\", "
    "e.LabExam as \"LabExam\", e.SectionName as \"SectionName\", q.Reference as \"Reference\" "
    "from Laboratory..tbLabResultRequest q join Laboratory..tbLabResultExam e on e.RequestNum = q.RequestNum "
    "where q.IdNum = ? order by q.ResultDate, q.RequestNum, e.LabExamID";
}

db::Statement clsResults::ResultsStatement(const QString& idNum, const QString& kind) {
    if (kind != QLatin1String("4"))
        throw db::Error(QStringLiteral("The results of kind \"%1\" are not kept here.").arg(kind));
    return {QLatin1String(kLaboratory), {idNum.trimmed()}};
}

db::Recordset clsResults::GetResults(db::Connection& connection, const QString& idNum, const QString& kind) {
    const db::Statement s = ResultsStatement(idNum, kind);
    return connection.query(s.sql, s.params);
}

} // namespace Ferrowin
