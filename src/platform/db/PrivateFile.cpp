#include "PrivateFile.h"

#include "Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace {

// Each folder that is missing on the way, made for its owner alone (mkpath would
// make them as the umask says, readable by everyone).
bool makeFolders(const QString& folder) {
    if (QFileInfo(folder).isDir()) return true;
    const QString parent = QFileInfo(folder).absolutePath();
    if (parent != folder && !makeFolders(parent)) return false;
    return ::mkdir(QFile::encodeName(folder).constData(), 0700) == 0 || QFileInfo(folder).isDir();
}

} // namespace

void createPrivateFile(const QString& path, bool privateFolder) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!makeFolders(folder) ||
        (privateFolder && !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)))
        throw Error(QStringLiteral("The folder of the database \"%1\" cannot be created.")
                        .arg(QDir::toNativeSeparators(path)));
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // Whatever the umask or a file that was there: the owner's alone.
    const bool made = fd >= 0 && ::fchmod(fd, 0600) == 0;
    if (fd >= 0) ::close(fd);
    if (!made)
        throw Error(QStringLiteral("The database \"%1\" cannot be created.").arg(QDir::toNativeSeparators(path)));
}

} // namespace db
