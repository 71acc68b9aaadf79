#include "Ferrowin_clsRequest.h"

#include "platform/db/Connection.h"
#include "platform/text/Dates.h"

namespace Ferrowin {

namespace {

constexpr auto kVitalSigns =
    "select TransDate, BloodPressure, Temperature, RespiratoryRate, PulseRate, UserID "
    "from Station..tbNurseVitalSigns where IdNum = ? order by TransDate, VitalID";

} // namespace

db::Recordset clsRequest::GetRequests(db::Connection& connection, const QString& idNum, const QString& kind) {
    if (kind != QLatin1String("4"))
        throw db::Error(QStringLiteral("The nurse-activity list of kind \"%1\" is not kept here.").arg(kind));
    db::Recordset rs = connection.query(kVitalSigns, {idNum.trimmed()});
    QList<QVariant> cells;
    for (; !rs.Eof(); rs.MoveNext())
        cells << text::serverDateTime(rs.dateTime("TransDate")) << rs.Fields("BloodPressure") << rs.Fields("Temperature")
              << rs.Fields("RespiratoryRate") << rs.Fields("PulseRate") << rs.Fields("UserID");
    return db::Recordset({QStringLiteral("DATE / TIME"), QStringLiteral("BLOOD PRESSURE"), QStringLiteral("Temperature"),
                          QStringLiteral("RESPIRATORY RATE"), QStringLiteral("PULSE RATE"), QStringLiteral("Encoder")},
                         cells);
}

} // namespace Ferrowin
