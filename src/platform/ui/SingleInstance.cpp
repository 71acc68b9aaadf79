#include "platform/ui/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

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

// Why a lock file could not be written in `folder`, asked of the system again with
// a file of the lock's size (the lock file itself says no more than that it failed).
QString whyNotWritten(const QString& folder) {
    const QByteArray probe = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".lock-check-XXXXXX")));
    QByteArray name = probe;
    int error = 0;
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        error = errno;
    } else {
        static const QByteArray bytes(256, 'x');
        const ssize_t written = ::write(fd, bytes.constData(), size_t(bytes.size()));
        if (written < 0 || (written == bytes.size() && ::fsync(fd) != 0))
            error = errno;
        else if (written < bytes.size())
            error = ENOSPC;   // a short write: no more room
        ::close(fd);
        ::unlink(name.constData());
    }
    switch (error) {
    case ENOSPC:
    case EDQUOT: return QStringLiteral("its disk is full");
    case ENOENT: return QStringLiteral("it does not exist");
    case ENOTDIR: return QStringLiteral("it is not a folder");
    case EACCES:
    case EPERM: return QStringLiteral("this user may not write in it");
    case EROFS: return QStringLiteral("its disk is read-only");
    case 0: return QStringLiteral("the lock file could not be written there");
    default: return QStringLiteral("the system says \"%1\"").arg(QString::fromLocal8Bit(std::strerror(error)));
    }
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
    m_heldByAnother = false;
    m_trouble.clear();
    if (m_lock->isLocked())
        return true;
    // tryLock removes a lock whose process no longer runs before it takes it.
    if (m_lock->tryLock(0))
        return true;
    if (m_lock->error() == QLockFile::LockFailedError) {
        m_heldByAnother = true;
        return false;
    }
    const QString folder = QFileInfo(m_path).absolutePath();
    m_trouble = QStringLiteral("the folder %1: %2").arg(QDir::toNativeSeparators(folder), whyNotWritten(folder));
    return false;
}

bool SingleInstance::isLocked() const { return m_lock->isLocked(); }

void SingleInstance::unlock() { m_lock->unlock(); }

} // namespace ui
