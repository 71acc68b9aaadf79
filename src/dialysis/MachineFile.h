#pragma once
#include <QString>

namespace db { class Connection; }

namespace treatment {

/// Adds a machine under the next free code, drawn in the same transaction as
/// the insert so that two workstations never take the same one. Returns the code,
/// also noted as the save's reference (see db::Connection::noteSaveReference).
QString addMachine(db::Connection& c, const QString& description, const QString& status);

/// Changes the description and status of the machine of the code; false when no
/// machine has it.
bool updateMachine(db::Connection& c, const QString& code, const QString& description, const QString& status);

/// Changes the machine an earlier save stored (its answer lost) as `wasDescription`
/// and `wasStatus`, only while it is still so: changed or removed on another
/// workstation since, refused (ChangedSince, RemovedSince), nothing written. Noted
/// under its code as the save's reference.
void changeStoredMachine(db::Connection& c, const QString& code, const QString& wasDescription,
                         const QString& wasStatus, const QString& description, const QString& status);

} // namespace treatment
