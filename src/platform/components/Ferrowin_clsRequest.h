#pragma once
#include <QString>

#include "platform/db/Recordset.h"

namespace db {
class Connection;
struct Statement;
}

namespace Ferrowin {

/// The ward's nurse-activity lists of one stay, read on the given connection.
class clsRequest {
public:
    /// Kinds "1" to "3": the stay's requests to the departments, "1" processed with
    /// no result yet, "2" pending (the only kind that can be cancelled), "3"
    /// resulted; cancelled requests are in none. Fields "ITEM DESCRIPTION", "QTY",
    /// "Dept", "REQUEST DATE/TIME", "Code", "REQUESTED BY", "PROCESS DATE/TIME",
    /// "PROCESSED BY", "RESULT DATE/TIME", "RESULT BY", then the request's stored
    /// time "RequestDate" that names it for a cancel.
    /// Kind "4": the vital signs recorded for the admission, oldest first, with the
    /// fields "DATE / TIME", "BLOOD PRESSURE", "Temperature", "RESPIRATORY RATE",
    /// "PULSE RATE" and "Encoder". Any other kind is a db::Error.
    db::Recordset GetRequests(db::Connection& connection, const QString& idNum, const QString& kind);
    /// A kind's read, for a window that reads it with its others, and the list it gives.
    static db::Statement RequestsQuery(const QString& idNum, const QString& kind);
    static db::Recordset RequestsOf(const db::Recordset& read, const QString& kind);
};

} // namespace Ferrowin
