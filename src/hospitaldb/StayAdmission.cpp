#include "StayAdmission.h"

#include "platform/db/Connection.h"

namespace hospitaldb {

QDateTime stayAdmittedAt(db::Connection& c, const QString& idNum, const QDateTime& otherwise) {
    const QDateTime at = db::toDateTime(
        c.scalar(QStringLiteral("select AdmDate from Hemodialysis..vwStayAdmission where IdNum = ?"), {idNum.trimmed()}));
    return at.isValid() ? at : otherwise;
}

} // namespace hospitaldb
