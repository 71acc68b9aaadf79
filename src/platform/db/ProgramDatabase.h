#pragma once
// One database per run: a running program works on the database it started on,
// from its start to its end.
#include "Error.h"

#include <QString>

namespace db {

class Connection;

/// The refusal of a connection on another database than the program's (see
/// holdToProgramsDatabase), told in its words (anotherDatabaseMessage).
class AnotherDatabase : public Error {
public:
    using Error::Error;
};

/// While one lives (the program's run), the connections its sign-ins open work on
/// one database: the first that holds to it (see holdToProgramsDatabase) names it
/// by its identity (Connection::identity), and every later one (an unlock's sign-in,
/// after a keeper pointed the settings elsewhere) and every reopening of them (a
/// reconnect) must reach the same, or is refused in words. The keys of the
/// program's writes in doubt were written there, and are asked nowhere else.
/// Without one (a tool, a test that plays several programs) nothing is held.
class ProgramDatabase {
public:
    ProgramDatabase();
    ~ProgramDatabase();
    ProgramDatabase(const ProgramDatabase&) = delete;
    ProgramDatabase& operator=(const ProgramDatabase&) = delete;
};

/// A sign-in's new connection holds to the program's database (see ProgramDatabase):
/// the first names it; a later one on another database throws AnotherDatabase
/// (anotherDatabaseMessage's words) before anything is done on it. The connection is then
/// kept to that database when opened again (Connection::keepTo). Nothing while no
/// ProgramDatabase lives.
void holdToProgramsDatabase(Connection& c);

} // namespace db
