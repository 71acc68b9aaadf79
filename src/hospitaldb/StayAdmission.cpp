/*
 * Looks up a stay's admission time in one query, its statement and the reading of its answer
 * usable separately by callers that batch reads.
 */
#include "StayAdmission.h"

#include "platform/db/Connection.h"

namespace hospitaldb {

db::Statement stayAdmissionQuery(const QString& idNum) {
    return {QStringLiteral("select AdmDate from Hemodialysis..vwStayAdmission where IdNum = ?"), {idNum.trimmed()}};
}

QDateTime stayAdmittedAt(db::Connection& c, const QString& idNum, const QDateTime& otherwise) {
    const db::Statement read = stayAdmissionQuery(idNum);
    return stayAdmittedAt(c.query(read.sql, read.params), otherwise);
}

QDateTime stayAdmittedAt(const db::Recordset& read, const QDateTime& otherwise) {
    // Tested first, so that value(0, 0) is not asked of a result without rows or columns.
    const QDateTime at = read.Eof() || read.FieldCount() == 0 ? QDateTime() : db::toDateTime(read.value(0, 0));
    return at.isValid() ? at : otherwise;
}

} // namespace hospitaldb
