#include "platform/ui/SingleInstance.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace ui {

namespace {

QString lockFolder() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return runtime;   // already per user
    return QDir::tempPath();
}

QString userName() {
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    return user.isEmpty() ? QStringLiteral("user") : user;
}

} // namespace

SingleInstance::SingleInstance(const QString& name, const QString& folder) {
    QString dir = folder;
    QString file = name + QStringLiteral(".lock");
    if (dir.isEmpty()) {
        dir = lockFolder();
        // The temp folder is shared by every user: the user's name keeps the locks apart.
        if (dir == QDir::tempPath())
            file = name + QLatin1Char('-') + userName() + QStringLiteral(".lock");
    }
    m_path = QDir(dir).filePath(file);
    m_lock = std::make_unique<QLockFile>(m_path);
    // Only a dead owner makes a lock stale, however old it is.
    m_lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;   // QLockFile unlocks when destroyed

bool SingleInstance::tryLock() {
    if (m_lock->isLocked())
        return true;
    // tryLock removes a lock whose process no longer runs before it takes it.
    return m_lock->tryLock(0);
}

bool SingleInstance::isLocked() const { return m_lock->isLocked(); }

void SingleInstance::unlock() { m_lock->unlock(); }

} // namespace ui
