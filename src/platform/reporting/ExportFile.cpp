#include "ExportFile.h"

#include "ReportError.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace reporting {

namespace {

// Written out to the system in pieces of this size (a writer hands over many small ones).
constexpr qsizetype kPiece = 1 << 18;

// A write of everything, piece by piece as the system takes it; 0 or the errno.
int writeAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        data += n;
        size -= n;
    }
    return 0;
}

} // namespace

QString ExportFile::cause(int err)
{
    switch (err) {
    case ENOSPC: case EDQUOT:
        return QStringLiteral("no room left on the drive");
    case EFBIG:
        return QStringLiteral("the file is too large for the drive");
    case EROFS:
        return QStringLiteral("the drive is read-only");
    case EACCES: case EPERM:
        return QStringLiteral("this user may not write in that folder");
    case ENOENT: case ENOTDIR:
        return QStringLiteral("the folder does not exist");
    case EISDIR:
        return QStringLiteral("a folder has that name");
    case ENAMETOOLONG:
        return QStringLiteral("the name is too long");
    case EIO: case ENXIO: case ENODEV:
        return QStringLiteral("the drive could not be written (was it taken out?)");
    default:
        return QString::fromLocal8Bit(std::strerror(err));
    }
}

ExportFile::ExportFile(const QString& fileName) : m_fileName(fileName)
{
    // A symbolic link stays one: the file it names is the one replaced.
    const QFileInfo info(fileName);
    const QString target = info.isSymLink() && !info.canonicalFilePath().isEmpty() ? info.canonicalFilePath()
                                                                                   : info.absoluteFilePath();
    m_target = QFile::encodeName(target);
    struct stat older {};
    if (::stat(m_target.constData(), &older) == 0) {
        if (S_ISDIR(older.st_mode))
            fail(EISDIR);
        // An older file kept from changes is not replaced either.
        if (::access(m_target.constData(), W_OK) != 0) {
            const int err = errno;
            fail(err, err == EACCES ? QStringLiteral("the file there is read-only") : QString());
        }
        m_keepMode = true;
        m_mode = older.st_mode & 07777;
    }
    // A hidden name of its own in the same folder, so that the rename is within one drive.
    const QFileInfo placed(target);
    const QByteArray beside = QFile::encodeName(placed.absolutePath() + QLatin1String("/.") + placed.fileName());
    for (int tries = 0; m_fd < 0; ++tries) {
        m_temporary = beside + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        // 0666: the umask takes from it what the desktop's files do not get.
        m_fd = ::open(m_temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd < 0 && (errno != EEXIST || tries >= 100)) {
            const int err = errno;
            m_temporary.clear();   // (not ours to remove)
            fail(err);
        }
    }
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

ExportFile::~ExportFile()
{
    drop();
}

void ExportFile::drop()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
    m_temporary.clear();
    if (isOpen())
        QIODevice::close();
}

void ExportFile::fail(int err, const QString& words)
{
    drop();
    throw ReportError(QStringLiteral("The file \"%1\" cannot be written: %2.")
                          .arg(m_fileName, words.isEmpty() ? cause(err) : words));
}

qint64 ExportFile::readData(char* /*data*/, qint64 /*maxSize*/)
{
    return -1;
}

qint64 ExportFile::writeData(const char* data, qint64 size)
{
    if (m_error || m_fd < 0)
        return -1;
    m_pending.append(data, qsizetype(size));
    if (m_pending.size() >= kPiece && !writeOut())
        return -1;
    return size;
}

bool ExportFile::writeOut()
{
    if (!m_error)
        m_error = writeAll(m_fd, m_pending.constData(), m_pending.size());
    m_pending.clear();
    return m_error == 0;
}

void ExportFile::copyFrom(int fd)
{
    if (::lseek(fd, 0, SEEK_SET) < 0)
        fail(errno);
    QByteArray piece(kPiece, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(fd, piece.data(), size_t(piece.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail(errno);
        if (n == 0)
            return;
        if (write(piece.constData(), n) != n)
            fail(m_error ? m_error : EIO);
    }
}

void ExportFile::commit()
{
    if (m_fd < 0)
        fail(EBADF);
    // Everything on the drive before the name is given to it: a drive that takes
    // the data only when it is flushed (a network folder) says so here.
    if (!writeOut())
        fail(m_error);
    if (::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS)
        fail(errno);
    // The older file's mode, where the drive can give it (one that keeps no modes cannot).
    struct stat made {};
    if (m_keepMode && ::fstat(m_fd, &made) == 0 && (made.st_mode & 07777) != m_mode)
        (void)::fchmod(m_fd, m_mode);
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR)
        fail(errno);
    if (::rename(m_temporary.constData(), m_target.constData()) != 0)
        fail(errno);
    m_temporary.clear();
    QIODevice::close();
}

} // namespace reporting
