#include "Log.h"

#include "Connection.h"
#include "PrivateFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <QThread>

#include <atomic>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace {

struct FileLog {
    QRecursiveMutex mutex;
    QFile file;
    QString path;   // the file was opened from its handle: QFile keeps no name
    QtMessageHandler previous = nullptr;
    bool installed = false;
};

// Never destroyed: a message may come while the program's statics are going.
FileLog& fileLog() {
    static FileLog* log = new FileLog;
    return *log;
}

std::atomic<bool> besideDatabase{false};

const char* levelOf(QtMsgType type) {
    switch (type) {
    case QtDebugMsg: return "debug";
    case QtInfoMsg: return "info";
    case QtWarningMsg: return "warning";
    case QtCriticalMsg: return "critical";
    case QtFatalMsg: return "fatal";
    }
    return "message";
}

// Only the program's own lines reach the file: each of them was written to hold
// no value. Qt's own warnings (which may quote any text) stay on standard error.
bool programLine(const QMessageLogContext& context) {
    return context.category && qstrncmp(context.category, "hemo.", 5) == 0;
}

// Opens (or makes) the file for appending, readable and writable by its owner
// only from its first byte on; a file made looser before is made so too, and so is
// the older file beside it. A folder the log makes is its owner's alone.
bool openFile(FileLog& log, const QString& path) {
    log.file.close();
    if (!makePrivateFolders(QFileInfo(path).absolutePath())) return false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    keepPrivate(path);
    keepPrivate(path + QStringLiteral(".1"));
    if (!log.file.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    log.path = path;
    return true;
}

// Whether the file at the log's path is still the one this program writes to:
// another run of the program on this account may have moved it aside already.
bool stillAtItsPath(const FileLog& log) {
    struct stat opened {}, named {};
    return ::fstat(log.file.handle(), &opened) == 0 &&
           ::stat(QFile::encodeName(log.path).constData(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

// The file is kept under its size: when the next line would take it past, it
// becomes "<name>.1" (the older one goes) and a new file begins.
void rotateBefore(FileLog& log, qint64 lineSize) {
    const qint64 size = log.file.size();
    if (size == 0 || size + lineSize <= kLogFileLimit) return;
    const QString path = log.path;
    if (stillAtItsPath(log)) {
        const QByteArray older = QFile::encodeName(path + QStringLiteral(".1"));
        ::rename(QFile::encodeName(path).constData(), older.constData());
    }
    if (!openFile(log, path)) log.path.clear();
}

void writeMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    FileLog& log = fileLog();
    QtMessageHandler previous = nullptr;
    {
        QMutexLocker lock(&log.mutex);
        previous = log.previous;
        if (log.file.isOpen() && programLine(context)) {
            const QByteArray line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8() +
                                    ' ' + levelOf(type) + ' ' + context.category + ": " + message.toUtf8() + '\n';
            rotateBefore(log, line.size());
            if (log.file.isOpen()) {
                log.file.write(line);
                log.file.flush();
            }
        }
    }
    if (previous) previous(type, context, message);
}

} // namespace

QString logFilePath(const Settings&) {
    // The program's data folder, whichever program asks (the admin tool too) and
    // whichever database it opens: where the embedded database lies by default, so
    // the log is in one place either way, and never in a folder of the keeper's
    // (a database named in the settings file) or of the server's.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("hemodialysis/hemodialysis.log"));
}

bool logToFile(const QString& path) {
    FileLog& log = fileLog();
    QMutexLocker lock(&log.mutex);
    if (!path.isEmpty() && log.file.isOpen() && log.path == path) return true;
    log.file.close();
    log.path.clear();
    if (path.isEmpty()) {
        if (log.installed) qInstallMessageHandler(log.previous);
        log.installed = false;
        return true;
    }
    if (!openFile(log, path)) return false;
    if (!log.installed) {
        log.previous = qInstallMessageHandler(writeMessage);
        log.installed = true;
    }
    return true;
}

void logBesideDatabase(bool on) { besideDatabase = on; }

void logFor(const Settings& settings) {
    const QCoreApplication* app = QCoreApplication::instance();
    if (!besideDatabase || !app || QThread::currentThread() != app->thread()) return;
    logToFile(logFilePath(settings));
}

} // namespace db
