#pragma once
#include <QDateTime>
#include <QString>

namespace db { class Connection; }

namespace hospitaldb {

/// When a stay was admitted, as every paper and window prints it
/// (Hemodialysis..vwStayAdmission): an inpatient's admission, a visit's
/// registration at the time the nurse typed; `otherwise` for a stay that holds
/// neither.
QDateTime stayAdmittedAt(db::Connection& c, const QString& idNum, const QDateTime& otherwise = {});

} // namespace hospitaldb
