#pragma once
#include <QString>

namespace db {

/// Makes the folder `folder` and each folder on the way that is not there yet,
/// each for its owner alone (0700), whatever the umask. False where it cannot.
bool makePrivateFolders(const QString& folder);

/// Makes what is at `path` its owner's alone where it is there: a file 0600, a
/// folder 0700 and, with `andItsFiles`, each file in it 0600 (what a version
/// before this one, or another umask, made readable by others). Nothing there is
/// nothing to do; a file of another user's is left as it is, and so is a symbolic
/// link and what it names (the mode of what a link names is its keeper's). False
/// where something there could not be changed.
bool keepPrivate(const QString& path, bool andItsFiles = false);

/// Makes an empty embedded database file at `path` for this workstation user only
/// (0600, so that the engine's side files, which take its mode, are so too), and
/// the folders it needs that are not there yet (0700 each). With `privateFolder`
/// its own folder is made the user's alone even where it was there already (the
/// program's own data folder). Throws db::Error in words.
void createPrivateFile(const QString& path, bool privateFolder);

} // namespace db
