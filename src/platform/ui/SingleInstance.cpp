#include "platform/ui/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QSysInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <signal.h>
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

// Why a lock file cannot be written in `folder` (0: it can), asked of the system
// again with a file of the lock's size (the lock file itself says no more than that
// it failed).
int writeError(const QString& folder) {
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
    return error;
}

QString whyNotWritten(const QString& folder) {
    switch (const int error = writeError(folder)) {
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
    const QString folder = QFileInfo(m_path).absolutePath();
    if (m_lock->error() == QLockFile::LockFailedError && holderRuns(folder)) {
        m_heldByAnother = true;
        return false;
    }
    m_trouble = QStringLiteral("the folder %1: %2").arg(QDir::toNativeSeparators(folder), whyNotWritten(folder));
    return false;
}

// Whether the lock file names a copy that runs. A lock left by a process gone (on
// this host) that tryLock could not take over is one its folder cannot change (a
// full or read-only disk): no other copy runs. One that says nothing yet is a copy
// starting this moment, where the folder can be written.
bool SingleInstance::holderRuns(const QString& folder) const {
    qint64 pid = 0;
    QString host, app;
    if (!m_lock->getLockInfo(&pid, &host, &app)) return writeError(folder) == 0;
    if (host != QSysInfo::machineHostName()) return true;   // (another host's process cannot be looked at)
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno != ESRCH);
}

bool SingleInstance::isLocked() const { return m_lock->isLocked(); }

void SingleInstance::unlock() { m_lock->unlock(); }

} // namespace ui
