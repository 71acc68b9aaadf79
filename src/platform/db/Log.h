#pragma once
#include <QString>

namespace db {

struct Settings;

/// Where the program's log goes for a database: "hemodialysis.log" beside an
/// embedded database file; for a server, in the program's data folder of the
/// user (~/.local/share/hemodialysis on Linux, where the embedded database lies
/// by default).
QString logFilePath(const Settings& settings);

/// From now on every message of the program (the database layer's failures with
/// what the engine said and the statement, never a value) is also appended to the
/// file `path`, with its time; standard error keeps them too. An empty path stops
/// the file. False when the file cannot be opened.
bool logToFile(const QString& path);

/// The program's log goes to the file of each database a connection of the
/// program's main thread opens (see logFilePath), from its next opening on. The
/// program turns it on once at its start; tests leave it off.
void logBesideDatabase(bool on = true);

/// For Connection::open: points the log at `settings`' file when logBesideDatabase() is on.
void logFor(const Settings& settings);

} // namespace db
