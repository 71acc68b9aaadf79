#pragma once

namespace LUMORA_User {

struct ComponentSettings;

/// Every file the program keeps for its user made hers alone (0600, its folders
/// 0700) where another umask or an earlier version left it readable by others: the
/// program's own data folder and the files in it, the database that `settings` names
/// and its side files, the log and its older file, the writes in doubt, user.ini.
/// The folder of a database named in the settings file is not the program's and is
/// left as it is. Run at the start (the program's, the admin tool's), before the
/// database opens.
void keepFilesPrivate(const ComponentSettings& settings);

} // namespace LUMORA_User
