#pragma once
#include "platform/db/Connection.h"

#include <QString>

namespace hospitaldb {

/// The ward's clock on the shared server. Every time the program stores, prints
/// and charges by (after five, weekends, holidays) is the server's clock in its
/// session's time zone, which is the database's own setting where it has one and
/// the server's otherwise (many servers run in UTC): the ward's database is given
/// the ward's zone (ALTER DATABASE ... SET timezone), which every new session takes.

/// This machine's time zone, by its name in the time zone database ("Asia/Manila").
QString machineTimeZone();

/// Gives the database the time zone `zone` (a name the server knows, as
/// "Asia/Manila"): its sessions from now on keep the ward's time. Throws
/// db::Error in words when the server knows no such zone, or the database user
/// may not change the database (its owner may). On the shared server only.
void setDatabaseTimeZone(db::Connection& c, const QString& zone);

/// What a workstation is told at its start when its clock's offset from UTC now
/// (`workstationZone`, `workstationOffset` seconds) is not the database's
/// (`databaseZone`, `databaseOffset`): the times it stores and charges by are the
/// database's. Empty when they agree.
QString clockMismatchMessage(const QString& workstationZone, int workstationOffset, const QString& databaseZone,
                             int databaseOffset);

} // namespace hospitaldb
