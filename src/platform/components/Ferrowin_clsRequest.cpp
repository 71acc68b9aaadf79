/*
 * Reads a stay's nurse-activity lists in two separable steps: RequestsQuery turns a kind into a
 * statement with its parameters, and RequestsOf turns the rows read into the titled list.
 * GetRequests joins the two on one connection, while a caller may also run the statement itself
 * and hand the rows over. The same kind must go to both steps, since it decides which fields are
 * expected.
 */
#include "Ferrowin_clsRequest.h"

#include "platform/db/Connection.h"
#include "platform/text/Dates.h"

namespace Ferrowin {

namespace {

// VitalID settles the order of readings taken at the same time.
constexpr auto kVitalSigns =
    "select TransDate, BloodPressure, Temperature, RespiratoryRate, PulseRate, UserID "
    "from Station..tbNurseVitalSigns where IdNum = ? order by TransDate, VitalID";

// The stay's requests to the departments of one kind: "1" processed and not yet
// resulted, "2" pending (the only ones a nurse may still cancel), "3" resulted.
// Cancelled requests are in none.
constexpr auto kRequests =
    "select Description, Quantity, RevenueID, RequestDate, ItemID, UserID, ProcessDate, ProcessedBy, ResultDate, "
    "ResultBy from Station..tbNurseCommunicationFile where IDNum = ? and %1 order by RequestDate, CommunicationID";
// Indexed by kind less one, so the order matters. A null and an empty status both mean pending; a
// status other than 'P' or blank matches no filter.
constexpr const char* kKindFilters[] = {
    "RecordStatus = 'P' and ResultDate is null",
    "coalesce(RecordStatus, '') = ''",
    "RecordStatus = 'P' and ResultDate is not null",
};

} // namespace

// The statement of a kind ("1" to "4"); any other kind is a db::Error.
db::Statement clsRequest::RequestsQuery(const QString& idNum, const QString& kind) {
    // The test comes before toInt, which keeps the index within 0 to 2: kind "3" takes entry 2.
    // Only these fixed filters are put into the SQL text; the stay number goes as a bound
    // parameter.
    if (kind == QLatin1String("1") || kind == QLatin1String("2") || kind == QLatin1String("3"))
        return {QString::fromLatin1(kRequests).arg(QLatin1String(kKindFilters[kind.toInt() - 1])), {idNum.trimmed()}};
    if (kind != QLatin1String("4"))
        throw db::Error(QStringLiteral("The nurse-activity list of kind \"%1\" is not kept here.").arg(kind));
    return {QString::fromLatin1(kVitalSigns), {idNum.trimmed()}};
}

// The rows of a kind as the lists show them.
db::Recordset clsRequest::RequestsOf(const db::Recordset& read, const QString& kind) {
    // A copy, because the loops below move the cursor and the caller's recordset is const.
    db::Recordset rs = read;
    QList<QVariant> cells;
    if (kind == QLatin1String("4")) {
        for (; !rs.Eof(); rs.MoveNext())
            cells << text::serverDateTime(rs.dateTime("TransDate")) << rs.Fields("BloodPressure") << rs.Fields("Temperature")
                  << rs.Fields("RespiratoryRate") << rs.Fields("PulseRate") << rs.Fields("UserID");
        return db::Recordset({QStringLiteral("DATE / TIME"), QStringLiteral("BLOOD PRESSURE"), QStringLiteral("Temperature"),
                              QStringLiteral("RESPIRATORY RATE"), QStringLiteral("PULSE RATE"), QStringLiteral("Encoder")},
                             cells);
    }
    // A time not yet set stays a null cell and is not passed to the formatter, as for the process
    // and result times of a pending request.
    auto when = [&](const char* field) {
        return rs.isNull(QLatin1String(field)) ? QVariant() : QVariant(text::serverDateTime(rs.dateTime(QLatin1String(field))));
    };
    // Eleven cells a row, in the order of the eleven titles below; a cell added or left out would
    // shift every later one. RequestDate goes in twice, as display text and, last, as the stored
    // value.
    for (; !rs.Eof(); rs.MoveNext())
        cells << rs.Fields("Description") << rs.Fields("Quantity") << rs.Fields("RevenueID") << when("RequestDate")
              << rs.Fields("ItemID") << rs.Fields("UserID") << when("ProcessDate") << rs.Fields("ProcessedBy")
              << when("ResultDate") << rs.Fields("ResultBy") << rs.Fields("RequestDate");
    return db::Recordset({QStringLiteral("ITEM DESCRIPTION"), QStringLiteral("QTY"), QStringLiteral("Dept"),
                          QStringLiteral("REQUEST DATE/TIME"), QStringLiteral("Code"), QStringLiteral("REQUESTED BY"),
                          QStringLiteral("PROCESS DATE/TIME"), QStringLiteral("PROCESSED BY"),
                          QStringLiteral("RESULT DATE/TIME"), QStringLiteral("RESULT BY"), QStringLiteral("RequestDate")},
                         cells);
}

db::Recordset clsRequest::GetRequests(db::Connection& connection, const QString& idNum, const QString& kind) {
    const db::Statement read = RequestsQuery(idNum, kind);
    return RequestsOf(connection.query(read.sql, read.params), kind);
}

} // namespace Ferrowin
