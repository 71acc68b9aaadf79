#pragma once
#include <QString>

namespace db {

/// Makes an empty embedded database file at `path` for this workstation user only
/// (0600, so that the engine's side files, which take its mode, are so too), and
/// the folders it needs that are not there yet (0700 each). With `privateFolder`
/// its own folder is made the user's alone even where it was there already (the
/// program's own data folder). Throws db::Error in words.
void createPrivateFile(const QString& path, bool privateFolder);

} // namespace db
