#pragma once
#include <QString>

#include "platform/db/Recordset.h"

namespace db {
class Connection;
}

namespace Ferrowin {

/// The ward's nurse-activity lists of one stay, read on the given connection.
class clsRequest {
public:
    /// Kind "4": the vital signs recorded for the admission, oldest first, with the
    /// fields "DATE / TIME", "BLOOD PRESSURE", "Temperature", "RESPIRATORY RATE",
    /// "PULSE RATE" and "Encoder". Any other kind is a db::Error.
    db::Recordset GetRequests(db::Connection& connection, const QString& idNum, const QString& kind);
};

} // namespace Ferrowin
