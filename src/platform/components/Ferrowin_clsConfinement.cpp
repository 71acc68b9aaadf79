/*
 * Lists a patient's inpatient and outpatient stays as one table. A single query unites both
 * sources under the same columns, and its rows are then copied into a new recordset with display
 * titles and with dates turned into text.
 */
#include "Ferrowin_clsConfinement.h"

#include "platform/db/Connection.h"
#include "platform/text/Dates.h"

namespace Ferrowin {

namespace {

// The coalesce keeps stays whose status is null, which a bare <> 'R' would drop. The order goes by
// column position: admission date, then stay number.
constexpr auto kStays =
    "select IdNum, AdmDate, DcrDate, RoomID as Room from Patient_Data..tbPatient "
    "where HospNum = ? and coalesce(RecordStatus, '') <> 'R' and AdmDate < ? "
    "union all "
    "select IdNum, AdmDate, DcrDate, 'OPD' as Room from Patient_Data..tbOutPatient "
    "where HospNum = ? and coalesce(OPDStatus, '') <> 'R' and AdmDate < ? "
    "order by 2 desc, 1 desc";

} // namespace

// The bound is the next midnight, exclusive: for 5 March 14:30 it is 6 March 00:00, so a stay
// begun at 23:00 on the 5th still counts.
db::Recordset clsConfinement::GetConfinementPeriod(db::Connection& connection, const QString& hospNum,
                                                   const QDateTime& admissionDate) {
    // Up to the end of that day; a stay whose date is unknown bounds nothing.
    const QDateTime before = admissionDate.isValid() ? QDateTime(admissionDate.date().addDays(1), QTime(0, 0))
                                                     : QDateTime(QDate(9999, 12, 31), QTime(0, 0));
    const QString hosp = hospNum.trimmed();
    db::Recordset rs = connection.query(kStays, {hosp, before, hosp, before});
    QList<QVariant> cells;
    for (; !rs.Eof(); rs.MoveNext())
        cells << rs.text("IdNum") << text::serverDateTime(rs.dateTime("AdmDate"))
              << text::serverDateTime(rs.dateTime("DcrDate")) << rs.text("Room");
    return db::Recordset({QStringLiteral("Admision No."), QStringLiteral("Admision Date/Time"),
                          QStringLiteral("Discharged Date/Time"), QStringLiteral("Room")},
                         cells);
}

} // namespace Ferrowin
