#include "MachineFile.h"

#include "hospitaldb/NumberSeries.h"
#include "platform/db/Connection.h"
#include "dialysis/ChangedSince.h"

namespace treatment {

namespace {

constexpr auto kInsert = "insert into Hemodialysis..tbHemoMachine (Code, Description, Status) values (?, ?, ?)";
constexpr auto kUpdate = "update Hemodialysis..tbHemoMachine set Description = ?, Status = ? where Code = ?";
constexpr auto kChangeStored = "update Hemodialysis..tbHemoMachine set Description = ?, Status = ? "
                               "where Code = ? and Description = ? and Status = ?";
constexpr auto kMachineOfCode = "select count(*) from Hemodialysis..tbHemoMachine where Code = ?";

} // namespace

QString addMachine(db::Connection& c, const QString& description, const QString& status) {
    db::Transaction tx(c);
    // The codes are whole numbers; a code of another form never raises the series.
    const QString code = QString::number(hospitaldb::drawNumberAbove(c, QStringLiteral("HemoDialysis..tbHemoLastMachineCode"),
                                                                      QStringLiteral("HemoDialysis..tbHemoMachine"),
                                                                      QStringLiteral("Code")));
    c.exec(kInsert, {code, description, status});
    // Found stored by a later try whose answer was lost, the window edits this machine.
    c.noteSaveReference(code);
    tx.commit();
    return code;
}

// In a transaction of its own, as every save: checked against the database's
// version like any other, and found stored again by its key.
bool updateMachine(db::Connection& c, const QString& code, const QString& description, const QString& status) {
    db::Transaction tx(c);
    const bool updated = c.exec(kUpdate, {description, status, code}) == 1;
    // Found stored by a later try whose answer was lost, the window edits this machine.
    if (updated) c.noteSaveReference(code);
    tx.commit();
    return updated;
}

void changeStoredMachine(db::Connection& c, const QString& code, const QString& wasDescription,
                         const QString& wasStatus, const QString& description, const QString& status) {
    db::Transaction tx(c);
    if (c.exec(kChangeStored, {description, status, code, wasDescription, wasStatus}) != 1) {
        const QString what = QStringLiteral("Machine %1 (%2)").arg(code, wasDescription);
        if (c.scalar(kMachineOfCode, {code}).toInt() == 0) throw RemovedSince(what);
        throw ChangedSince(what);
    }
    c.noteSaveReference(code);
    tx.commit();
}

} // namespace treatment
