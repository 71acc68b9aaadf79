#include "PrivateFile.h"

#include "Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace {

constexpr mode_t kFileMode = 0600;
constexpr mode_t kFolderMode = 0700;

// One file or folder given `mode`, unless it has it already. A symbolic link is
// never followed: what it names is not the program's to change.
bool give(const QByteArray& path, mode_t mode) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) return errno == ENOENT;
    if (S_ISLNK(st.st_mode) || (st.st_mode & 07777) == mode) return true;
    return ::chmod(path.constData(), mode) == 0;
}

} // namespace

// Each folder that is missing on the way, made for its owner alone (mkpath would
// make them as the umask says, readable by everyone).
bool makePrivateFolders(const QString& folder) {
    if (QFileInfo(folder).isDir()) return true;
    const QString parent = QFileInfo(folder).absolutePath();
    if (parent != folder && !makePrivateFolders(parent)) return false;
    return ::mkdir(QFile::encodeName(folder).constData(), kFolderMode) == 0 || QFileInfo(folder).isDir();
}

bool keepPrivate(const QString& path, bool andItsFiles) {
    const QFileInfo info(path);
    if (info.isSymLink() || !info.exists()) return true;
    if (!info.isDir()) return give(QFile::encodeName(path), kFileMode);
    bool kept = give(QFile::encodeName(path), kFolderMode);
    if (andItsFiles)
        for (const QFileInfo& file : QDir(path).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks))
            kept = give(QFile::encodeName(file.filePath()), kFileMode) && kept;
    return kept;
}

void createPrivateFile(const QString& path, bool privateFolder) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!makePrivateFolders(folder) || (privateFolder && !keepPrivate(folder)))
        throw Error(QStringLiteral("The folder of the database \"%1\" cannot be created.")
                        .arg(QDir::toNativeSeparators(path)));
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, kFileMode);
    // Whatever the umask or a file that was there: the owner's alone.
    const bool made = fd >= 0 && ::fchmod(fd, kFileMode) == 0;
    if (fd >= 0) ::close(fd);
    if (!made)
        throw Error(QStringLiteral("The database \"%1\" cannot be created.").arg(QDir::toNativeSeparators(path)));
}

} // namespace db
