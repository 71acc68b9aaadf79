#pragma once
#include <QDateTime>
#include <QString>

namespace db { class Connection; class Recordset; struct Statement; }

namespace hospitaldb {

/// When a stay was admitted, as every paper and window prints it
/// (Hemodialysis..vwStayAdmission): an inpatient's admission, a visit's
/// registration at the time the nurse typed; `otherwise` for a stay that holds
/// neither.
QDateTime stayAdmittedAt(db::Connection& c, const QString& idNum, const QDateTime& otherwise = {});
/// The read behind it, for a window that reads it with its others, and its answer.
db::Statement stayAdmissionQuery(const QString& idNum);
QDateTime stayAdmittedAt(const db::Recordset& read, const QDateTime& otherwise = {});

} // namespace hospitaldb
