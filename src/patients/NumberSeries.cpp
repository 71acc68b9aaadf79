#include "NumberSeries.h"

#include "hospitaldb/NumberSeries.h"
#include "platform/db/Connection.h"
#include "platform/ui/MsgBox.h"

namespace patients {

namespace {

constexpr auto kNewHospNum = "Patient_Data..sp_adm_GetNewHospNum";

} // namespace

qint64 GetNextHemoNum(db::Connection& c) {
    return hospitaldb::drawNumberAbove(c, QStringLiteral("Hemodialysis..tbHemoLastNumber"),
                                       QStringLiteral("Hemodialysis..tbHemoMaster"), QStringLiteral("HemoNum"));
}

bool GetNewHospNum(db::Connection& c, QString& regHospNum) {
    try {
        const db::Recordset rs = c.call(QString::fromLatin1(kNewHospNum));
        const QString number = rs.Eof() ? QString() : rs.text(QStringLiteral("HospNum")).trimmed();
        // An empty number is no number: the save must not write a person without one.
        if (number.isEmpty())
            throw db::Error(QStringLiteral("No hospital number came back."));
        regHospNum = number;
        return true;
    } catch (const db::Error&) {
        ui::MsgBox(QStringLiteral("Unable to assign a new hospnum"), ui::IconCritical, QStringLiteral("Error"));
        return false;
    }
}

bool GetNextOpdNumber(db::Connection& c, QString& newOpdNumber) {
    const hospitaldb::NumberSeries visits = hospitaldb::series::visit();
    const std::optional<QString> drawn = hospitaldb::drawNumberIfCounted(c, visits);
    if (!drawn) {
        ui::MsgBox(QStringLiteral("Unable to generate new OPD number."), ui::IconInformation,
                   QStringLiteral("Notification"));
        return false;
    }
    newOpdNumber = QString::number(*visits.parse(*drawn));
    return true;
}

} // namespace patients
