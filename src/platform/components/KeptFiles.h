#pragma once

namespace LUMORA_User {

struct ComponentSettings;

/// Every file the program keeps for its user made hers alone (0600, its folders
/// 0700) where another umask or an earlier version left it readable by others: the
/// program's own data folder and the files in it, the embedded database at its
/// default place and its side files, the log and its older file, the writes in
/// doubt, user.ini. A database named in the settings file, and its folder, are the
/// keeper's and keep their modes; no mode is changed through a symbolic link. Run at the start (the program's, the admin tool's), before the
/// database opens.
void keepFilesPrivate(const ComponentSettings& settings);

} // namespace LUMORA_User
