#include "KeyRoad.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRandomGenerator>

#include <algorithm>
#include <mutex>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace {

Q_LOGGING_CATEGORY(journalLog, "hemo.db.journal")

// A write's receipt (see SaveKey): written first in the write's transaction. Its
// unique key makes a second try wait for the first one's end, and then store
// nothing when the first one was stored.
constexpr auto kReceiptInsertPg = "insert into Hemodialysis..tbSaveReceipt (SaveKey, WindowName, EmployeeCode, SavedAt) "
                                  "values (?, ?, ?, localtimestamp(0)) on conflict (SaveKey) do nothing";
constexpr auto kReceiptInsertSqlite = "insert into Hemodialysis..tbSaveReceipt (SaveKey, WindowName, EmployeeCode, SavedAt) "
                                      "values (?, ?, ?, datetime('now', 'localtime')) on conflict (SaveKey) do nothing";
// A record's receipt: a copy already stored refuses it (unique_violation), and
// with it the record that goes in the same transaction.
constexpr auto kRecordReceiptPg = "insert into Hemodialysis..tbSaveReceipt (SaveKey, WindowName, EmployeeCode, SavedAt) "
                                  "values (?, ?, ?, localtimestamp(0))";
constexpr auto kReceiptReference = "select Reference from Hemodialysis..tbSaveReceipt where SaveKey = ?";
// The server's session of this connection, named so that no later session
// (a pid is used again, after a restart at once) can be taken for it.
constexpr auto kSession = "select pg_backend_pid(), extract(epoch from backend_start)::text "
                          "from pg_stat_activity where pid = pg_backend_pid()";
// Ending it: true when it is gone (or was gone already), false when it did not
// end within 5 s. Only a session of our own role, named by its process and its
// start, is ever ended.
constexpr auto kEndSession = "select coalesce(bool_and(pg_terminate_backend(pid, 5000)), true) from pg_stat_activity "
                             "where pid = ? and extract(epoch from backend_start)::text = ? and usename = current_user";

// A kept write's file: this mark, then its fields in this order.
constexpr quint32 kMark = 0x48454b31;   // "HEK1"
constexpr auto kSuffix = ".key";

std::mutex signerMutex;
std::function<StepSignature()>& signer() {
    static std::function<StepSignature()> s;
    return s;
}

bool syncPath(const QByteArray& path, int flags) {
    const int fd = ::open(path.constData(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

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
    if (s.status() != QDataStream::Ok || w.key.id.size() != 32) return false;
    w.kind = kind == qint32(KeptWrite::Kind::Record) ? KeptWrite::Kind::Record : KeptWrite::Kind::Commit;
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
    QRandomGenerator::system()->fillRange(bits);
    QByteArray raw(reinterpret_cast<const char*>(bits), sizeof bits);
    id = QString::fromLatin1(raw.toHex());
    sent = false;
    inDoubt = false;
    holderPid = 0;
    holderStart.clear();
    reference.clear();
    triesTaken = 0;
}

void SaveKey::clear() {
    id.clear();
    work.clear();
    sent = false;
    inDoubt = false;
    holderPid = 0;
    holderStart.clear();
    reference.clear();
    triesTaken = 0;
}

void setStepSigner(std::function<StepSignature()> s) {
    const std::lock_guard lock(signerMutex);
    signer() = std::move(s);
}

StepSignature signStep() {
    StepSignature out;
    {
        const std::lock_guard lock(signerMutex);
        if (signer()) out = signer()();
    }
    out.window = out.window.trimmed().left(60);
    if (out.window.isEmpty()) out.window = QStringLiteral("(a step)");
    out.employee = out.employee.trimmed().left(20);
    return out;
}

KeyJournal::KeyJournal(QString folder, QString database) : m_folder(std::move(folder)), m_database(std::move(database)) {
    if (m_folder.isEmpty()) return;
    // The folder is the user's own: made readable by its owner only.
    QDir().mkpath(m_folder);
    ::chmod(QFile::encodeName(m_folder).constData(), 0700);
}

QString KeyJournal::fileOf(const QString& id) const { return m_folder + QLatin1Char('/') + id + QLatin1String(kSuffix); }

void KeyJournal::keep(const KeptWrite& write) {
    if (!isKeyId(write.key.id)) return;
    if (m_folder.isEmpty()) {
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
    if (m_folder.isEmpty() || !isKeyId(id)) return;
    ::unlink(QFile::encodeName(fileOf(id)).constData());
}

QList<KeptWrite> KeyJournal::kept() const {
    QList<KeptWrite> out = m_memory;
    if (!m_folder.isEmpty()) {
        const QDir dir(m_folder);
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
            if (database != m_database || !isKeyId(w.key.id) || f.completeBaseName() != w.key.id) continue;
            if (std::any_of(out.cbegin(), out.cend(), [&](const KeptWrite& m) { return m.key.id == w.key.id; })) continue;
            out << w;
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const KeptWrite& a, const KeptWrite& b) { return a.at < b.at; });
    return out;
}

QString keyJournalFolder(const QString& logFile) {
    return QFileInfo(logFile).absolutePath() + QStringLiteral("/writes-in-doubt");
}

// --- The road ---------------------------------------------------------------

QList<KeptWrite> KeyRoad::keyEveryWrite(const QString& folder, const QString& database) {
    QList<KeptWrite> records;
    if (m_engine != Engine::PostgreSQL) return records;
    m_every = true;
    m_journal = std::make_unique<KeyJournal>(folder, database);
    for (const KeptWrite& w : m_journal->kept())
        if (w.kind == KeptWrite::Kind::Record) records << w;
    return records;
}

SaveKey* KeyRoad::begin() {
    m_current = std::exchange(m_armed, nullptr);
    if (!m_current && m_every) {
        // A step that no window's save names: a key of its own, signed by who takes it where.
        const StepSignature who = signStep();
        m_step.renew();
        m_step.window = who.window;
        m_step.employee = who.employee;
        m_current = &m_step;
    }
    m_pid = 0;
    m_start.clear();
    return m_current;
}

QList<Statement> KeyRoad::receipt(const SaveKey& key, bool probe) const {
    QList<Statement> out;
    const bool pg = m_engine == Engine::PostgreSQL;
    if (pg && key.holderPid > 0) out << Statement{QLatin1String(kEndSession), {key.holderPid, key.holderStart}};
    out << Statement{QLatin1String(pg ? kReceiptInsertPg : kReceiptInsertSqlite),
                     {key.id, probe ? QStringLiteral("(asked after)") : key.window, key.employee}};
    out << receiptReference(key);
    return out;
}

QList<Statement> KeyRoad::receiptWithCommit(const SaveKey& key) const {
    QList<Statement> out;
    if (key.holderPid > 0) out << Statement{QLatin1String(kEndSession), {key.holderPid, key.holderStart}};
    out << Statement{QLatin1String(kRecordReceiptPg), {key.id, key.window, key.employee}};
    return out;
}

Statement KeyRoad::receiptReference(const SaveKey& key) const { return {QLatin1String(kReceiptReference), {key.id}}; }

Statement KeyRoad::session() const { return {QLatin1String(kSession), {}}; }

// It wrote nothing: the key is stored, so an earlier try went through. It wrote
// the receipt: no earlier try is stored, nor ever will be (its transaction had
// ended, or the insert would have waited for its end).
bool KeyRoad::receiptAnswered(SaveKey& key, int inserted, const QVariant& reference) {
    key.inDoubt = false;
    if (m_journal) m_journal->drop(key.id);
    if (inserted > 0) {
        ++key.triesTaken;
        return false;
    }
    key.reference = reference.toString();
    return true;
}

void KeyRoad::beforeCommit() {
    if (!m_current || !m_journal) return;
    KeptWrite kept;
    kept.key = *m_current;
    kept.key.holderPid = m_pid;
    kept.key.holderStart = m_start;
    kept.at = QDateTime::currentDateTime();
    m_journal->keep(kept);
}

void KeyRoad::commitAnswered() {
    if (!m_current) return;
    m_current->inDoubt = false;
    if (m_journal) m_journal->drop(m_current->id);
}

void KeyRoad::commitLost() {
    if (!m_current) return;
    m_current->inDoubt = true;
    m_current->holderPid = m_pid;
    m_current->holderStart = m_start;
}

QList<Statement> KeyRoad::question(const SaveKey& key) const {
    QList<Statement> out{Statement{QStringLiteral("begin"), {}}};
    out << receipt(key, true);
    return out;
}

SaveFate KeyRoad::questionAnswered(SaveKey& key, int inserted, const QVariant& reference) {
    key.inDoubt = false;
    if (m_journal) m_journal->drop(key.id);
    if (inserted > 0) return SaveFate::NotStored;
    key.reference = reference.toString();
    return SaveFate::Stored;
}

SaveKey KeyRoad::keepRecord(const QString& sql, const Params& params) {
    SaveKey key;
    if (!m_every || !m_journal) return key;
    // Kept on disk before it can go: a kill of the program loses no record.
    const StepSignature who = signStep();
    key.renew();
    key.window = who.window;
    key.employee = who.employee;
    key.sent = true;
    KeptWrite kept;
    kept.kind = KeptWrite::Kind::Record;
    kept.key = key;
    kept.at = QDateTime::currentDateTime();
    kept.sql = sql;
    kept.params = params;
    m_journal->keep(kept);
    return key;
}

Statement KeyRoad::recordReceipt(const SaveKey& key) const {
    return {QLatin1String(kRecordReceiptPg), {key.id, key.window, key.employee.isEmpty() ? QVariant() : key.employee}};
}

void KeyRoad::recordAnswered(const SaveKey& key) {
    if (m_journal && key.made()) m_journal->drop(key.id);
}

QList<KeptWrite> KeyRoad::inDoubt() const {
    QList<KeptWrite> out;
    if (!m_journal) return out;
    for (const KeptWrite& w : m_journal->kept())
        if (w.kind == KeptWrite::Kind::Commit) out << w;
    return out;
}

} // namespace db
