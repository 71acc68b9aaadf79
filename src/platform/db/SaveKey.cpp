/*
 * Makes the random keys that identify writes, signs steps with a window and an employee, and keeps
 * a journal of writes whose fate is unknown. A journal entry goes from keep through serialised
 * into a file named by its key, and comes back through read when kept lists the entries; drop
 * removes it. Without a folder, or when the disk refuses, entries live in the journal's memory
 * instead, and kept merges both places. The step signer is shared by the whole process behind a
 * mutex.
 */
#include "SaveKey.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRandomGenerator>

#include <algorithm>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace {

Q_LOGGING_CATEGORY(journalLog, "hemo.db.journal")

// A kept write's file: this mark, then its fields in this order.
constexpr quint32 kMark = 0x48454b31;   // "HEK1"
constexpr auto kSuffix = ".key";

std::mutex signerMutex;
// Callers hold signerMutex for as long as they use the returned reference.
std::function<StepSignature()>& signer() {
    static std::function<StepSignature()> s;
    return s;
}

// Also takes a folder: syncing it after a rename makes the new name itself durable, not just the
// file's bytes.
bool syncPath(const QByteArray& path, int flags) {
    const int fd = ::open(path.constData(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// The field order and the stream version are the file format: read must take the same fields in
// the same order, and a change to either makes files already on disk unreadable.
QByteArray serialised(const KeptWrite& w, const QString& database) {
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_6_0);
    s << kMark << database << qint32(w.kind) << w.key.id << w.key.window << w.key.employee << w.key.holderPid
      << w.key.holderStart << w.at << w.sql << w.params;
    return out;
}

bool read(const QByteArray& bytes, KeptWrite& w, QString& database) {
    QDataStream s(bytes);
    s.setVersion(QDataStream::Qt_6_0);
    quint32 mark = 0;
    qint32 kind = 0;
    s >> mark;
    if (mark != kMark) return false;
    s >> database >> kind >> w.key.id >> w.key.window >> w.key.employee >> w.key.holderPid >> w.key.holderStart >>
        w.at >> w.sql >> w.params;
    // A file cut short leaves the stream in an error state, so it is refused here although some
    // fields were already filled.
    if (s.status() != QDataStream::Ok || w.key.id.size() != 32) return false;
    w.kind = kind == qint32(KeptWrite::Kind::Record) ? KeptWrite::Kind::Record : KeptWrite::Kind::Commit;
    // These flags are not in the file but follow from the entry: it was sent, and only a Commit is
    // in doubt.
    w.key.sent = true;
    w.key.inDoubt = w.kind == KeptWrite::Kind::Commit;
    return true;
}

// A key names its file: 32 hexadecimal digits and nothing else.
bool isKeyId(const QString& id) {
    return id.size() == 32 && std::all_of(id.cbegin(), id.cend(), [](QChar c) {
               return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
           });
}

} // namespace

void SaveKey::renew() {
    quint32 bits[4];
    // Four 32-bit numbers make 16 bytes, hence 32 lower-case hexadecimal digits, the form isKeyId
    // demands. The work is left alone, unlike in clear.
    QRandomGenerator::system()->fillRange(bits);
    QByteArray raw(reinterpret_cast<const char*>(bits), sizeof bits);
    id = QString::fromLatin1(raw.toHex());
    sent = false;
    inDoubt = false;
    holderPid = 0;
    holderStart.clear();
    reference.clear();
}

void SaveKey::clear() {
    id.clear();
    work.clear();
    sent = false;
    inDoubt = false;
    holderPid = 0;
    holderStart.clear();
    reference.clear();
}

void setStepSigner(std::function<StepSignature()> s) {
    const std::lock_guard lock(signerMutex);
    signer() = std::move(s);
}

StepSignature signStep() {
    StepSignature out;
    {
        const std::lock_guard lock(signerMutex);
        // Called with the mutex held, so a signer must not itself call signStep or setStepSigner.
        if (signer()) out = signer()();
    }
    out.window = out.window.trimmed().left(60);
    // Tested after trimming, so a title of blanks also gets the default name.
    if (out.window.isEmpty()) out.window = QStringLiteral("(a step)");
    out.employee = out.employee.trimmed().left(20);
    return out;
}

KeyJournal::KeyJournal(QString folder, QString database) : m_folder(std::move(folder)), m_database(std::move(database)) {
    // An empty folder means a journal in memory only.
    if (m_folder.isEmpty()) return;
    // The folder is the user's own: made readable by its owner only.
    QDir().mkpath(m_folder);
    ::chmod(QFile::encodeName(m_folder).constData(), 0700);
}

QString KeyJournal::fileOf(const QString& id) const { return m_folder + QLatin1Char('/') + id + QLatin1String(kSuffix); }

void KeyJournal::keep(const KeptWrite& write) {
    if (!isKeyId(write.key.id)) return;
    if (m_folder.isEmpty()) {
        // Replaces an earlier entry of the same key, as the rename does on disk.
        drop(write.key.id);
        m_memory << write;
        return;
    }
    // Written beside, made durable, then put in place in one step: a crash leaves
    // either the old file or the new one, never half of one.
    const QByteArray path = QFile::encodeName(fileOf(write.key.id));
    const QByteArray temporary = path + ".new";
    const QByteArray bytes = serialised(write, m_database);
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = fd >= 0;
    // A write may take only part: of 1000 bytes with 700 taken, the next round offers the last
    // 300. An interrupted call is repeated; any other failure ends the loop.
    for (qsizetype at = 0; ok && at < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + at, size_t(bytes.size() - at));
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        at += n > 0 ? n : 0;
    }
    ok = ok && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    ok = ok && ::rename(temporary.constData(), path.constData()) == 0;
    ok = ok && syncPath(QFile::encodeName(m_folder), O_RDONLY | O_DIRECTORY);
    if (!ok) {
        ::unlink(temporary.constData());
        qCWarning(journalLog).noquote() << "A write in doubt could not be kept on this workstation's disk:"
                                        << qt_error_string(errno);
        // Kept in memory at least, for the rest of this run.
        m_memory << write;
    }
}

void KeyJournal::drop(const QString& id) {
    m_memory.erase(std::remove_if(m_memory.begin(), m_memory.end(), [&](const KeptWrite& w) { return w.key.id == id; }),
                   m_memory.end());
    // Only a well-formed id is turned into a path to delete.
    if (m_folder.isEmpty() || !isKeyId(id)) return;
    ::unlink(QFile::encodeName(fileOf(id)).constData());
}

QList<KeptWrite> KeyJournal::kept() const {
    QList<KeptWrite> out = m_memory;
    if (!m_folder.isEmpty()) {
        const QDir dir(m_folder);
        // The pattern passes over temporaries, whose names end in ".key.new".
        const QFileInfoList files =
            dir.entryInfoList({QStringLiteral("*") + QLatin1String(kSuffix)}, QDir::Files, QDir::Time | QDir::Reversed);
        for (const QFileInfo& f : files) {
            QFile file(f.filePath());
            if (!file.open(QIODevice::ReadOnly)) continue;
            KeptWrite w;
            QString database;
            if (!read(file.readAll(), w, database)) {
                qCWarning(journalLog).noquote() << "A file of the journal of writes in doubt cannot be read:"
                                                << f.fileName();
                continue;
            }
            // Entries of another database, or in a file not named by their own key, are skipped
            // silently and stay on disk.
            if (database != m_database || !isKeyId(w.key.id) || f.completeBaseName() != w.key.id) continue;
            // A write can be in both places, as when the rename worked but the folder's sync
            // failed; the copy in memory wins.
            if (std::any_of(out.cbegin(), out.cend(), [&](const KeptWrite& m) { return m.key.id == w.key.id; })) continue;
            out << w;
        }
    }
    // Oldest first; entries of equal time keep memory before files.
    std::stable_sort(out.begin(), out.end(), [](const KeptWrite& a, const KeptWrite& b) { return a.at < b.at; });
    return out;
}

QString keyJournalFolder(const QString& logFile) {
    return QFileInfo(logFile).absolutePath() + QStringLiteral("/writes-in-doubt");
}

} // namespace db
