#pragma once
#include <QString>

namespace db {

struct Settings;

/// The size the log's file is kept under: past it, the file becomes
/// "hemodialysis.log.1" (replacing the older one) and a new one begins.
inline constexpr qint64 kLogFileLimit = 1024 * 1024;

/// Where the program's log goes for a database: "hemodialysis.log" in the
/// program's data folder of the user (~/.local/share/hemodialysis on Linux, where
/// the embedded database lies by default), whichever database it is.
QString logFilePath(const Settings& settings);

/// From now on the program's own messages (its "hemo." categories: the database
/// layer's failures with the engine's code and the statement, never a value) are
/// also appended to the file `path`, with their time; standard error keeps them,
/// and Qt's own, too. The file and a folder made for it are readable by their
/// owner only, and the file is kept under kLogFileLimit. An empty path stops the
/// file. False when the file cannot be opened.
bool logToFile(const QString& path);

/// The program's log goes to the file of each database a connection of the
/// program's main thread opens (see logFilePath), from its next opening on. The
/// program turns it on once at its start; tests leave it off.
void logBesideDatabase(bool on = true);

/// For Connection::open: points the log at `settings`' file when logBesideDatabase() is on.
void logFor(const Settings& settings);

} // namespace db
