#include "KeyRoad.h"

#include "PrivateFile.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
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

// A kept write's file: this mark, then its fields in this order. (An earlier
// version's mark, whose file also held a record's statement and values, is read
// and its statement and values let go.)
constexpr quint32 kMark = 0x48454b32;         // "HEK2"
constexpr quint32 kFormerMark = 0x48454b31;   // "HEK1"
constexpr auto kSuffix = ".key";
constexpr auto kLockFile = "lock";
constexpr auto kSetAside = "set-aside";
constexpr auto kProgramPrefix = "program-";

std::mutex signerMutex;
std::function<StepSignature()>& signer() {
    static std::function<StepSignature()> s;
    return s;
}

std::mutex writerMutex;
std::function<long(int, const char*, unsigned long)>& keyFileWriter() {
    static std::function<long(int, const char*, unsigned long)> w;
    return w;
}

long writeBytes(int fd, const char* bytes, size_t size) {
    {
        const std::lock_guard lock(writerMutex);
        if (keyFileWriter()) return keyFileWriter()(fd, bytes, size);
    }
    return long(::write(fd, bytes, size));
}

bool syncPath(const QByteArray& path, int flags) {
    const int fd = ::open(path.constData(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool syncFolder(const QString& folder) { return syncPath(QFile::encodeName(folder), O_RDONLY | O_DIRECTORY); }

// What the system said, in its words (no path, no value).
QString causeOf(int error) {
    if (error == ENOTDIR || error == EEXIST) return QStringLiteral("a file stands where its folder should be");
    return qt_error_string(error);
}

// A folder of the user's own: made (readable by its owner only) where it is not
// there; false, with the cause, where it cannot be, or a file stands in its place.
bool makeFolder(const QString& folder, QString* cause) {
    const QByteArray path = QFile::encodeName(folder);
    makePrivateFolders(QFileInfo(folder).absolutePath());
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        if (cause) *cause = causeOf(errno);
        return false;
    }
    struct stat st{};
    if (::stat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        if (cause) *cause = causeOf(ENOTDIR);
        return false;
    }
    ::chmod(path.constData(), 0700);
    return true;
}

QString randomHex(int bytes) {
    QByteArray raw(bytes, Qt::Uninitialized);
    for (char& c : raw) c = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(raw.toHex());
}

QByteArray serialised(const KeptWrite& w, const QString& database) {
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_6_0);
    s << kMark << database << qint32(w.kind) << w.key.id << w.key.window << w.key.employee << w.key.holderPid
      << w.key.holderStart << w.at;
    return out;
}

bool read(const QByteArray& bytes, KeptWrite& w, QString& database) {
    QDataStream s(bytes);
    s.setVersion(QDataStream::Qt_6_0);
    quint32 mark = 0;
    qint32 kind = 0;
    s >> mark;
    if (mark != kMark && mark != kFormerMark) return false;
    s >> database >> kind >> w.key.id >> w.key.window >> w.key.employee >> w.key.holderPid >> w.key.holderStart >> w.at;
    if (mark == kFormerMark) {
        QString sql;
        QVariantList params;
        s >> sql >> params;   // let go: the journal keeps no value
    }
    if (s.status() != QDataStream::Ok || !s.atEnd() || w.key.id.size() != 32 || !w.at.isValid()) return false;
    if (kind != qint32(KeptWrite::Kind::Record) && kind != qint32(KeptWrite::Kind::Commit)) return false;
    w.kind = KeptWrite::Kind(kind);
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

void setKeyFileWriter(std::function<long(int, const char*, unsigned long)> writer) {
    const std::lock_guard lock(writerMutex);
    keyFileWriter() = std::move(writer);
}

KeyJournal::KeyJournal(QString folder, QString database, QString formerName)
    : m_folder(std::move(folder)), m_database(std::move(database)), m_formerName(std::move(formerName)) {
    if (m_folder.isEmpty()) return;
    QString cause;
    if (!ready(&cause)) {
        m_trouble = cause;
        qCWarning(journalLog).noquote() << "The journal of writes in doubt cannot be used:" << cause;
        return;
    }
    takeGonePrograms();
}

KeyJournal::~KeyJournal() {
    if (m_lock < 0) return;
    // Left empty, the program's folder goes with it; what is left in doubt stays
    // for the next start, which can take it once this lock is let go.
    const QDir own(m_own);
    const QStringList left = own.entryList({QStringLiteral("*") + QLatin1String(kSuffix)}, QDir::Files | QDir::Hidden);
    if (left.isEmpty()) {
        for (const QString& f : own.entryList(QDir::Files | QDir::Hidden | QDir::System))
            ::unlink(QFile::encodeName(own.filePath(f)).constData());
        ::rmdir(QFile::encodeName(m_own).constData());
    }
    ::close(m_lock);
}

// The program's own folder, made once and locked for as long as the program
// runs. It is made under a name no start takes, locked, and only then given its
// name: a start never finds it without its lock.
bool KeyJournal::ready(QString* cause) {
    if (m_lock >= 0) {
        struct stat st{};
        if (::stat(QFile::encodeName(m_own).constData(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
        // Taken away under the program (a keeper's cleaning): made again.
        ::close(m_lock);
        m_lock = -1;
        m_own.clear();
    }
    if (!makeFolder(m_folder, cause)) return false;
    const QString tag = randomHex(8);
    const QString making = m_folder + QStringLiteral("/.making-") + tag;
    const QString own = m_folder + QLatin1Char('/') + QLatin1String(kProgramPrefix) + tag;
    const QByteArray lockPath = QFile::encodeName(making + QLatin1Char('/') + QLatin1String(kLockFile));
    int fd = -1;
    bool ok = ::mkdir(QFile::encodeName(making).constData(), 0700) == 0;
    ok = ok && (fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) >= 0;
    ok = ok && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ok = ok && ::rename(QFile::encodeName(making).constData(), QFile::encodeName(own).constData()) == 0;
    ok = ok && syncFolder(m_folder);
    if (!ok) {
        const int error = errno;
        if (fd >= 0) ::close(fd);
        for (const QString& folder : {making, own}) {
            ::unlink(QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(kLockFile)).constData());
            ::rmdir(QFile::encodeName(folder).constData());
        }
        if (cause) *cause = causeOf(error);
        return false;
    }
    m_lock = fd;
    m_own = own;
    return true;
}

// The folders of programs that are gone (their lock can be taken): what they kept
// for this database comes into this program's folder; the folder goes once empty.
// A live program's folder is never read. (The files an earlier version of the
// program kept in the journal's folder itself are taken alike.)
void KeyJournal::takeGonePrograms() {
    const QDir journal(m_folder);
    const QString pattern = QStringLiteral("*") + QLatin1String(kSuffix);
    for (const QString& name : journal.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString folder = journal.filePath(name);
        if (!name.startsWith(QLatin1String(kProgramPrefix)) || folder == m_own) continue;
        // Not made here: a folder without its lock is being removed by the program that took it.
        const QByteArray lockPath = QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(kLockFile));
        const int fd = ::open(lockPath.constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);   // its program runs
            continue;
        }
        const QDir gone(folder);
        for (const QString& f : gone.entryList({pattern}, QDir::Files | QDir::System)) takeFile(gone.filePath(f));
        if (gone.entryList({pattern}, QDir::Files | QDir::System).isEmpty()) {
            // (A file half written before its write was put in place is no write at all.)
            for (const QString& f : gone.entryList(QDir::Files | QDir::Hidden | QDir::System))
                ::unlink(QFile::encodeName(gone.filePath(f)).constData());
            ::rmdir(QFile::encodeName(folder).constData());
        }
        ::close(fd);
    }
    for (const QString& f : journal.entryList({pattern}, QDir::Files | QDir::System)) takeFile(journal.filePath(f));
    syncFolder(m_folder);
}

// One file of a program that is gone: kept in this program's folder when it is
// this database's, set aside when it cannot be read, left where it is otherwise.
void KeyJournal::takeFile(const QString& path) {
    QFile file(path);
    KeptWrite w;
    QString database;
    if (!file.open(QIODevice::ReadOnly) || !read(file.readAll(), w, database) || !isKeyId(w.key.id) ||
        QFileInfo(path).completeBaseName() != w.key.id) {
        setAsideFile(path);
        return;
    }
    if (database != m_database && (m_formerName.isEmpty() || database != m_formerName)) return;
    if (!keep(w)) return;   // (left for a start that can keep it)
    ::unlink(QFile::encodeName(path).constData());
    m_taken.insert(w.key.id);
}

// A file that cannot be read is moved out of the journal's way, once, and named
// for the start to tell: never read again, never passed over without a word.
void KeyJournal::setAsideFile(const QString& path) {
    const QString aside = m_folder + QLatin1Char('/') + QLatin1String(kSetAside);
    QString name = QFileInfo(path).fileName();
    if (!makeFolder(aside, nullptr)) return;
    QString target = aside + QLatin1Char('/') + name;
    for (int n = 2; QFileInfo::exists(target); ++n) target = aside + QLatin1Char('/') + name + QLatin1Char('.') + QString::number(n);
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) != 0) {
        qCWarning(journalLog).noquote() << "A damaged file of the journal of writes in doubt could not be set aside:"
                                        << name << qt_error_string(errno);
        return;
    }
    syncFolder(aside);
    qCWarning(journalLog).noquote() << "A file of the journal of writes in doubt cannot be read; set aside as"
                                    << QFileInfo(target).fileName();
    m_setAside << name;
}

QString KeyJournal::fileOf(const QString& id) const { return m_own + QLatin1Char('/') + id + QLatin1String(kSuffix); }

bool KeyJournal::keep(const KeptWrite& write, QString* cause) {
    if (!isKeyId(write.key.id)) return true;
    if (m_folder.isEmpty()) {
        drop(write.key.id);
        m_memory << write;
        return true;
    }
    if (!ready(cause)) return false;
    // Written beside, made durable, then put in place in one step: a crash leaves
    // either the old file or the new one, never half of one.
    const QByteArray path = QFile::encodeName(fileOf(write.key.id));
    const QByteArray temporary = path + ".new";
    const QByteArray bytes = serialised(write, m_database);
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = fd >= 0;
    int error = ok ? 0 : errno;
    for (qsizetype at = 0; ok && at < bytes.size();) {
        const long n = writeBytes(fd, bytes.constData() + at, size_t(bytes.size() - at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) error = n < 0 ? errno : ENOSPC;
        ok = n > 0;
        at += n > 0 ? n : 0;
    }
    const auto failed = [&] {
        error = errno;
        return false;
    };
    ok = ok && (::fsync(fd) == 0 || failed());
    if (fd >= 0) ::close(fd);
    ok = ok && (::rename(temporary.constData(), path.constData()) == 0 || failed());
    ok = ok && (syncFolder(m_own) || failed());
    if (!ok) {
        ::unlink(temporary.constData());
        qCWarning(journalLog).noquote() << "A write's key could not be kept on this workstation's disk:"
                                        << causeOf(error);
        if (cause) *cause = causeOf(error);
    }
    return ok;
}

void KeyJournal::drop(const QString& id) {
    m_memory.erase(std::remove_if(m_memory.begin(), m_memory.end(), [&](const KeptWrite& w) { return w.key.id == id; }),
                   m_memory.end());
    if (m_own.isEmpty() || !isKeyId(id)) return;
    ::unlink(QFile::encodeName(fileOf(id)).constData());
}

QList<KeptWrite> KeyJournal::kept() {
    QList<KeptWrite> out = m_memory;
    if (!m_own.isEmpty()) {
        const QDir dir(m_own);
        const QFileInfoList files = dir.entryInfoList({QStringLiteral("*") + QLatin1String(kSuffix)},
                                                      QDir::Files | QDir::System, QDir::Time | QDir::Reversed);
        for (const QFileInfo& f : files) {
            QFile file(f.filePath());
            KeptWrite w;
            QString database;
            if (!file.open(QIODevice::ReadOnly) || !read(file.readAll(), w, database) || !isKeyId(w.key.id) ||
                f.completeBaseName() != w.key.id) {
                setAsideFile(f.filePath());
                continue;
            }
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

void KeyRoad::keyEveryWrite(const QString& folder, const QString& database, const QString& formerName) {
    if (m_engine != Engine::PostgreSQL) return;
    m_every = true;
    m_journal.reset();   // (its own folder let go first)
    m_journal = std::make_unique<KeyJournal>(folder, database, formerName);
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

std::optional<Statement> KeyRoad::endOfHolder(const SaveKey& key) const {
    if (m_engine != Engine::PostgreSQL || key.holderPid <= 0) return std::nullopt;
    return Statement{QLatin1String(kEndSession), {key.holderPid, key.holderStart}};
}

QList<Statement> KeyRoad::receipt(const SaveKey& key, bool probe) const {
    QList<Statement> out;
    const bool pg = m_engine == Engine::PostgreSQL;
    out << Statement{QLatin1String(pg ? kReceiptInsertPg : kReceiptInsertSqlite),
                     {key.id, probe ? QStringLiteral("(asked after)") : key.window, key.employee}};
    out << receiptReference(key);
    return out;
}

QList<Statement> KeyRoad::receiptWithCommit(const SaveKey& key) const {
    // (The session that may hold an earlier try was ended ahead of the transaction: see endOfHolder.)
    return {Statement{QLatin1String(kRecordReceiptPg), {key.id, key.window, key.employee}}};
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

std::optional<Error> KeyRoad::beforeCommit() {
    if (!m_current || !m_journal) return std::nullopt;
    KeptWrite kept;
    kept.key = *m_current;
    kept.key.holderPid = m_pid;
    kept.key.holderStart = m_start;
    kept.at = QDateTime::currentDateTime();
    QString cause;
    if (m_journal->keep(kept, &cause)) return std::nullopt;
    return Error(keyNotKeptMessage(QDir::toNativeSeparators(m_journal->folder()), cause));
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
    if (stepOwnKey()) m_stepsInDoubt << *m_current;
}

QList<Statement> KeyRoad::question(const SaveKey& key) const {
    QList<Statement> out{Statement{QStringLiteral("begin"), {}}};
    out << receipt(key, true);
    return out;
}

SaveFate KeyRoad::questionAnswered(SaveKey& key, int inserted, const QVariant& reference) {
    key.inDoubt = false;
    if (m_journal) m_journal->drop(key.id);
    m_stepsInDoubt.erase(std::remove_if(m_stepsInDoubt.begin(), m_stepsInDoubt.end(),
                                        [&](const SaveKey& k) { return k.id == key.id; }),
                         m_stepsInDoubt.end());
    if (inserted > 0) return SaveFate::NotStored;
    key.reference = reference.toString();
    return SaveFate::Stored;
}

SaveKey KeyRoad::keepRecord() {
    SaveKey key;
    if (!m_every || !m_journal) return key;
    // Its key on disk before it can go (its statement and values in memory only):
    // after a kill of the program, the next start asks the server by the key.
    const StepSignature who = signStep();
    key.renew();
    key.window = who.window;
    key.employee = who.employee;
    key.sent = true;
    KeptWrite kept;
    kept.kind = KeptWrite::Kind::Record;
    kept.key = key;
    kept.at = QDateTime::currentDateTime();
    QString cause;
    if (!m_journal->keep(kept, &cause))
        // Nobody waits for a record: it goes all the same, held in memory until the server has it.
        qCWarning(journalLog).noquote() << "A record goes without its key on disk: a kill of the program before the "
                                           "server has it would pass without a word.";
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

QList<KeptWrite> KeyRoad::recordsLeft() const {
    QList<KeptWrite> out;
    if (!m_journal) return out;
    for (const KeptWrite& w : m_journal->kept())
        if (w.kind == KeptWrite::Kind::Record && m_journal->taken(w.key.id)) out << w;
    return out;
}

} // namespace db
