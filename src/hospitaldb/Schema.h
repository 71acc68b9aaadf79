#pragma once
#include "AccessCodes.h"
#include "UpgradeTurn.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace db {
class Connection;
class ProcedureRegistry;
}

namespace hospitaldb {

/// How many schema steps this program carries (the version it creates).
int latestSchemaVersion();
/// The version of a database's schema; 0 when it has none yet.
int schemaVersion(db::Connection& c);
/// What a workstation's start reads of its database before anything else: the
/// schema's version, and whether the hospital is entered (unknown while the schema
/// has no version yet), the two in one round trip on the shared server.
struct StartReading {
    int version = 0;
    std::optional<bool> hasHospital;
    /// On the shared server: the time zone its sessions keep, and its offset from UTC now (seconds).
    QString timeZone;
    int utcOffset = 0;
    /// On the shared server: the database's encoding as the server names it ("UTF8").
    /// Where it is another, nothing else is read (the version stays 0).
    QString encoding;
};
StartReading readAtStart(db::Connection& c);
/// Creates the schema of a new database at the latest version; a database that
/// already has a schema is refused.
void createSchema(db::Connection& c);
/// Applies the steps that a database lacks, all in one transaction. A database
/// newer than this program is refused with a message naming both versions.
/// Gives the version the database had when this upgrade took the schema's
/// lock: of upgrades started together, only the first finds it older, the others
/// wait for its end (told how far it is through progress.waiting). Each step begun,
/// and the rows it places, are told through progress.report.
int upgradeSchema(db::Connection& c, const UpgradeProgress& progress = {});
/// What the steps after version `since` noted of the rows written before them
/// that cannot be true, one line each naming its stay, slip and item, in the
/// order noted (the supervisor reads them in Hemodialysis..tbUpgradeNote).
QStringList upgradeNotes(db::Connection& c, int since);
/// The bodies of the hospital's stored procedures, by their full names.
void registerProcedures(db::ProcedureRegistry& r);
/// Makes a connection to a database at this program's version ready for work:
/// the procedures, and the check that every transaction makes first, inside
/// it: once another workstation upgraded the database past this program's
/// version, every save is refused, naming the version, and writes nothing.
/// On the shared server every write is keyed from then on, the keys of writes in
/// doubt kept in `journalFolder` (in memory when empty): see Connection::keyEveryWrite.
void prepareConnection(db::Connection& c, const QString& journalFolder = {});
/// The refusal of a database whose schema version `have` is newer than this program's `latest`.
QString newerDatabaseMessage(int have, int latest);
/// Waits for an upgrade under way on another connection to end (told through
/// progress.waiting), upgrading nothing itself; the schema's version then.
int awaitUpgradeUnderWay(db::Connection& c, const UpgradeProgress& progress);
/// The refusal of a save on a database upgraded to `version` under the program.
QString upgradedUnderUsMessage(int version);
/// Loads the demo unit into a new database; a database that already has a
/// hospital row is refused. Access codes are stored for the given cipher key.
void seedDemo(db::Connection& c, const QString& accessCodeKey = QString::fromLatin1(kDefaultAccessCodeKey));

/// Whether the database holds a unit: a hospital row or an employee. Without
/// either no one can sign in (a first start that was cut short leaves that).
bool hasUnit(db::Connection& c);
/// Whether the hospital has been entered (its row, which names it to every
/// workstation and on every paper).
bool hasHospital(db::Connection& c);
/// The schema and the demo unit of a new database, in one transaction: a start
/// cut short leaves nothing of either.
void createDemoDatabase(db::Connection& c, const QString& accessCodeKey = QString::fromLatin1(kDefaultAccessCodeKey));
/// Loads the demo unit into a database with a schema but no unit; false when
/// another workstation loaded it first.
bool finishDemoUnit(db::Connection& c, const QString& accessCodeKey = QString::fromLatin1(kDefaultAccessCodeKey));

// Lower level, used by the functions above and by tests.

/// One schema file: its version (the number in front of its name) and its text.
struct SchemaStep {
    int version = 0;
    QString name;   ///< file name, e.g. "001_core.sql"
    QString sql;
};

/// The steps embedded in the program, in order; their numbers run 1, 2, 3, ...
QList<SchemaStep> embeddedSchemaSteps();
/// Brings the database to the last of the given steps (see upgradeSchema).
int upgradeSchema(db::Connection& c, const QList<SchemaStep>& steps, const UpgradeProgress& progress = {});
/// The statements of a step: each ends with ";" at the end of a line; lines
/// starting with "--" are comments.
QStringList splitStatements(const QString& sql);

} // namespace hospitaldb
