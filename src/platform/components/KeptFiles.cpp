#include "KeptFiles.h"

#include <QFileInfo>

#include "ComponentSettings.h"
#include "platform/db/Log.h"
#include "platform/db/PrivateFile.h"
#include "platform/db/SaveKey.h"

namespace LUMORA_User {

void keepFilesPrivate(const ComponentSettings& settings) {
    const QString log = db::logFilePath(settings.database);
    // The program's data folder and what lies in it (the embedded database and its
    // side files, the log and its older file); a database named in the settings
    // file elsewhere is the keeper's, and keeps its mode and its folder's.
    db::keepPrivate(QFileInfo(ComponentSettings::defaultDatabase()).absolutePath(), true);
    db::keepPrivate(log);
    db::keepPrivate(log + QStringLiteral(".1"));
    db::keepPrivate(db::keyJournalFolder(log), true);
    db::keepPrivate(ComponentSettings::userFile());
}

} // namespace LUMORA_User
