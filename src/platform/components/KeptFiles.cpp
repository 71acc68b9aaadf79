#include "KeptFiles.h"

#include <QFileInfo>

#include "ComponentSettings.h"
#include "platform/db/Log.h"
#include "platform/db/PrivateFile.h"
#include "platform/db/SaveKey.h"

namespace LUMORA_User {

void keepFilesPrivate(const ComponentSettings& settings) {
    const db::Settings& database = settings.database;
    const QString log = db::logFilePath(database);
    db::keepPrivate(QFileInfo(ComponentSettings::defaultDatabase()).absolutePath(), true);
    if (database.engine == db::Engine::SQLite) {
        db::keepDatabasePrivate(database.sqlitePath);
        db::keepPrivate(log);
        db::keepPrivate(log + QStringLiteral(".1"));
    }
    db::keepPrivate(db::keyJournalFolder(log), true);
    db::keepPrivate(ComponentSettings::userFile());
}

} // namespace LUMORA_User
