#pragma once

namespace db { class Connection; }

namespace app {

/// Makes a database ready for this program: a new one gets the schema and the
/// demo unit, an older one is brought up to date; the procedures are registered.
void prepareDatabase(db::Connection& c, bool isNew);

/// Signs the user in and runs the main window; the program's exit code.
int run();

} // namespace app
