#pragma once

namespace db { class Connection; }

namespace app {

/// Makes a database ready for this program: a new one gets the schema and the
/// demo unit, an older one is brought up to date; the procedures are registered.
void prepareDatabase(db::Connection& c, bool isNew);

/// The program's name, version and the title of message boxes that have none.
void setApplicationInfo();

/// Starts the main window (which signs the user in) and runs it; the program's exit code.
int run();

/// The program's event loop until its end, then what became of each save in doubt
/// of a window that closed with it, told, naming the entry; the loop's exit code.
int runToTheEnd();

} // namespace app
