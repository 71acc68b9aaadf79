#include "Log.h"

#include "Connection.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <QThread>

#include <atomic>

namespace db {

namespace {

struct FileLog {
    QRecursiveMutex mutex;
    QFile file;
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

void writeMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    FileLog& log = fileLog();
    QtMessageHandler previous = nullptr;
    {
        QMutexLocker lock(&log.mutex);
        previous = log.previous;
        if (log.file.isOpen()) {
            const QByteArray line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8() +
                                    ' ' + levelOf(type) + ' ' + (context.category ? context.category : "default") +
                                    ": " + message.toUtf8() + '\n';
            log.file.write(line);
            log.file.flush();
        }
    }
    if (previous) previous(type, context, message);
}

} // namespace

QString logFilePath(const Settings& settings) {
    const QString name = QStringLiteral("hemodialysis.log");
    if (settings.engine == Engine::SQLite)
        return QFileInfo(settings.sqlitePath).absoluteDir().filePath(name);
    // The program's data folder, whichever program asks (the admin tool too): where
    // the embedded database lies by default, so the log is in one place either way.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("hemodialysis/") + name);
}

bool logToFile(const QString& path) {
    FileLog& log = fileLog();
    QMutexLocker lock(&log.mutex);
    if (!path.isEmpty() && log.file.isOpen() && log.file.fileName() == path) return true;
    log.file.close();
    if (path.isEmpty()) {
        if (log.installed) qInstallMessageHandler(log.previous);
        log.installed = false;
        return true;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    log.file.setFileName(path);
    // Statements are written, values never; still, the log is its owner's to read.
    const bool isNew = !log.file.exists();
    if (!log.file.open(QIODevice::Append | QIODevice::Text)) return false;
    if (isNew) log.file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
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
