#include "KeyRoad.h"

#include "PrivateFile.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <utility>

#include <fcntl.h>
#include <signal.h>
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
// The server's session that runs a keyed transaction, and the mark it holds for as
// long as that transaction lasts: a lock of the transaction's own under a random
// pair of numbers (advisory locks of two numbers: the program's own locks take
// one). A pooler hands a session to its next client only between transactions,
// and a session's own number is given again, to another client of a pooler or to
// a new session after a restart: the mark is what names the earlier try's session.
constexpr auto kSession = "select pg_backend_pid(), pg_try_advisory_xact_lock(?, ?)";
// Ending it: true when it is gone (or no session holds the mark any more), false
// when it did not end within 5 s. Only the session that holds the mark, inside the
// very transaction that took it, is ever ended.
constexpr auto kEndSession = "select coalesce(bool_and(pg_terminate_backend(pid, 5000)), true) from pg_locks "
                             "where locktype = 'advisory' and granted and objsubid = 2 and pid = ? "
                             "and classid = ? and objid = ?";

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

// The calls a file system may refuse (see setJournalCalls).
std::mutex callsMutex;
JournalCalls& calls() {
    static JournalCalls c;
    return c;
}

template <class Call, class... Args>
auto systemCall(Call JournalCalls::*which, Args... args) {
    {
        const std::lock_guard lock(callsMutex);
        if (calls().*which) return (calls().*which)(args...);
    }
    if constexpr (sizeof...(Args) == 3) return long(::write(args...));
    else if constexpr (sizeof...(Args) == 1) return ::fsync(args...);
    else return ::flock(args...);
}

long writeBytes(int fd, const char* bytes, size_t size) {
    return systemCall(&JournalCalls::write, fd, bytes, static_cast<unsigned long>(size));
}
int syncFd(int fd) { return systemCall(&JournalCalls::fsync, fd); }
int lockFd(int fd, int operation) { return systemCall(&JournalCalls::flock, fd, operation); }

// A folder made durable: what it names (a file put in place, one removed) survives
// a power cut. Where the file system refuses a folder's fsync as a call it does not
// take (EINVAL, EBADF: some network and user-space file systems), the folder is as
// durable as that file system makes it, and it is taken as done, said once in the log.
bool syncFolder(const QString& folder, bool& told) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = syncFd(fd) == 0;
    const int error = errno;
    ::close(fd);
    if (!ok && (error == EINVAL || error == EBADF)) {
        if (!std::exchange(told, true))
            qCInfo(journalLog).noquote() << "The file system of the journal of writes in doubt does not make a folder "
                                            "durable on its own (" + qt_error_string(error) +
                                                "): each key's file is made durable, and its folder as that file "
                                                "system keeps it.";
        ok = true;
    }
    errno = error;
    return ok;
}

// Where the file system keeps no locks (ENOLCK: a network home without its lock
// service), a folder's program is known by its lock file alone: said once in the log.
bool locksUnsupported(int error, bool& told) {
    if (error != ENOLCK && error != EOPNOTSUPP && error != EINVAL) return false;
    if (!std::exchange(told, true))
        qCInfo(journalLog).noquote() << "The file system of the journal of writes in doubt keeps no locks (" +
                                            qt_error_string(error) +
                                            "): a program's folder is known by the host and process its lock file names.";
    return true;
}

// --- Who holds a folder: its lock file names host, boot and process ---------

struct Holder {
    QString host;
    QString machine;   // the installation's own identifier: two workstations may share a name
    QString boot;
    qint64 pid = 0;
    QString start;   // the process's start, in the kernel's ticks since the boot
    bool ended = false;   // its program let it go at its end
    bool named() const { return !host.isEmpty() && pid > 0; }
};

QString readLine(const char* path) {
    QFile f(QString::fromLatin1(path));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readLine()).trimmed() : QString();
}

QString processStart(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray stat = f.readAll();
    // After the command's closing parenthesis: the state is field 3, the start field 22.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0) return {};
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    return fields.size() > 19 ? QString::fromLatin1(fields[19]) : QString();
}

QString thisHost() {
    {
        const std::lock_guard lock(callsMutex);
        if (!calls().host.isEmpty()) return calls().host;
    }
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return QStringLiteral("(unnamed)");
    return QString::fromLocal8Bit(name);
}

Holder thisProgram() {
    static const QString machine = readLine("/etc/machine-id");
    static const QString boot = readLine("/proc/sys/kernel/random/boot_id");
    static const QString start = processStart(::getpid());
    return {thisHost(), machine, boot, qint64(::getpid()), start};
}

QByteArray holderText(const Holder& h) {
    return QStringLiteral("host %1\nmachine %2\nboot %3\nprocess %4\nstart %5\n")
        .arg(h.host, h.machine, h.boot)
        .arg(h.pid)
        .arg(h.start)
        .toUtf8();
}

Holder readHolder(int fd) {
    Holder h;
    QByteArray bytes(4096, Qt::Uninitialized);
    const ssize_t n = ::pread(fd, bytes.data(), size_t(bytes.size()), 0);
    if (n <= 0) return h;
    bytes.truncate(n);
    for (const QByteArray& line : bytes.split('\n')) {
        const qsizetype space = line.indexOf(' ');
        if (space < 0) continue;
        const QByteArray key = line.left(space);
        const QString value = QString::fromUtf8(line.mid(space + 1)).trimmed();
        if (key == "host") h.host = value;
        else if (key == "machine") h.machine = value;
        else if (key == "boot") h.boot = value;
        else if (key == "process") h.pid = value.toLongLong();
        else if (key == "start") h.start = value;
    }
    h.ended = bytes.contains("\nended\n");
    return h;
}

// Whether the program a lock file names is gone: it ran on this host (its name and
// its installation's identifier, as two workstations may share a name), and it said
// so at its end, or the host was started again since, or that process has ended (its number taken by another
// since, or by none). A program of another host is never judged gone from here.
bool holderGone(const Holder& h) {
    const Holder me = thisProgram();
    if (!h.named() || h.host != me.host || (!h.machine.isEmpty() && h.machine != me.machine)) return false;
    if (h.ended) return true;
    if (!h.boot.isEmpty() && !me.boot.isEmpty() && h.boot != me.boot) return true;
    if (h.pid == me.pid) return h.start != me.start;
    if (::kill(pid_t(h.pid), 0) != 0 && errno == ESRCH) return true;
    const QString start = processStart(h.pid);
    return !start.isEmpty() && !h.start.isEmpty() && start != h.start;
}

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
      << w.key.holderMark << w.at;
    return out;
}

bool read(const QByteArray& bytes, KeptWrite& w, QString& database) {
    QDataStream s(bytes);
    s.setVersion(QDataStream::Qt_6_0);
    quint32 mark = 0;
    qint32 kind = 0;
    s >> mark;
    if (mark != kMark && mark != kFormerMark) return false;
    s >> database >> kind >> w.key.id >> w.key.window >> w.key.employee >> w.key.holderPid >> w.key.holderMark >> w.at;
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

// A transaction's mark (see kSession): two random numbers a lock of two int4 and
// pg_locks' oids read alike, as the journal keeps them ("12345 67890").
QString newSessionMark() {
    QRandomGenerator* random = QRandomGenerator::system();
    return QStringLiteral("%1 %2").arg(random->bounded(1, 0x7fffffff)).arg(random->bounded(1, 0x7fffffff));
}

std::optional<std::pair<int, int>> markNumbers(const QString& mark) {
    const QStringList parts = mark.split(u' ');
    if (parts.size() != 2) return std::nullopt;
    bool ok1 = false, ok2 = false;
    const int first = parts[0].toInt(&ok1), second = parts[1].toInt(&ok2);
    if (!ok1 || !ok2 || first <= 0 || second <= 0) return std::nullopt;
    return std::pair{first, second};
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
    holderMark.clear();
    reference.clear();
    triesTaken = 0;
}

void SaveKey::clear() {
    id.clear();
    work.clear();
    sent = false;
    inDoubt = false;
    holderPid = 0;
    holderMark.clear();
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
    const std::lock_guard lock(callsMutex);
    calls().write = std::move(writer);
}

void setJournalCalls(JournalCalls c) {
    const std::lock_guard lock(callsMutex);
    calls() = std::move(c);
}

// --- The program's journal ---------------------------------------------------

namespace {

struct Programs {
    QHash<QString, std::shared_ptr<KeyJournal>> journals;
};
std::mutex programsMutex;
Programs* programs = nullptr;

} // namespace

ProgramJournal::ProgramJournal() {
    const std::lock_guard lock(programsMutex);
    if (!programs) programs = new Programs;
}

ProgramJournal::~ProgramJournal() {
    Programs* gone = nullptr;
    {
        const std::lock_guard lock(programsMutex);
        gone = std::exchange(programs, nullptr);
    }
    delete gone;   // (a connection still open keeps its journal until it closes)
}

std::shared_ptr<KeyJournal> journalIn(const QString& folder) {
    if (folder.isEmpty()) return std::make_shared<KeyJournal>(QString());
    const QString where = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const std::lock_guard lock(programsMutex);
    if (!programs) return std::make_shared<KeyJournal>(folder);
    std::shared_ptr<KeyJournal>& j = programs->journals[where];
    // (One that could not be used at the start is made again by the next sign-in.)
    if (!j || !j->trouble().isEmpty()) j = std::make_shared<KeyJournal>(folder);
    return j;
}

// --- The journal -------------------------------------------------------------

namespace {

void removeFile(const QString& path) { ::unlink(QFile::encodeName(path).constData()); }
void removeFolder(const QString& path) { ::rmdir(QFile::encodeName(path).constData()); }

bool isFolder(const QString& path) {
    struct stat st{};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isRegularFile(const QString& path) {
    struct stat st{};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// A folder's lock file: whether its lock is held (true), free (false), or not
// kept by the file system (none); and whom it names. No lock file: none, and
// `present` false.
struct LockLook {
    bool present = false;
    std::optional<bool> held;
    Holder holder;
    int fd = -1;   // open while the look lasts: a lock taken is kept until it closes
    ~LockLook() {
        if (fd >= 0) ::close(fd);
    }
};

void lookAtLock(const QString& folder, LockLook& look, bool& told) {
    const QString path = folder + QLatin1Char('/') + QLatin1String(kLockFile);
    if (!isRegularFile(path)) return;
    look.fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (look.fd < 0) look.fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (look.fd < 0) return;
    look.present = true;
    if (lockFd(look.fd, LOCK_EX | LOCK_NB) == 0) look.held = false;
    else if (!locksUnsupported(errno, told)) look.held = true;   // (EWOULDBLOCK, or a lock it cannot try: left alone)
    look.holder = readHolder(look.fd);
}

} // namespace

KeyJournal::KeyJournal(QString folder) : m_folder(std::move(folder)) {
    if (m_folder.isEmpty()) return;
    QString cause;
    if (!ready(&cause)) {
        m_trouble = cause;
        qCWarning(journalLog).noquote() << "The journal of writes in doubt cannot be used:" << cause;
    }
}

KeyJournal::KeyJournal(QString folder, QString database, QString formerName) : KeyJournal(std::move(folder)) {
    take(database, formerName);
}

KeyJournal::~KeyJournal() {
    if (m_lock < 0) return;
    // Left empty, the program's folder goes with it; what is left in doubt stays
    // for the next start, which can take it once this program is gone: its lock
    // file says so.
    const QDir own(m_own);
    const QStringList left = own.entryList({QStringLiteral("*") + QLatin1String(kSuffix)}, QDir::Files | QDir::Hidden);
    if (left.isEmpty()) {
        for (const QString& f : own.entryList(QDir::Files | QDir::Hidden | QDir::System))
            if (f != QLatin1String(kLockFile)) removeFile(own.filePath(f));
        removeFile(own.filePath(QLatin1String(kLockFile)));
        removeFolder(m_own);
        syncFolder(m_folder, m_toldSync);
    } else {
        const QByteArray ended = m_holder + "ended\n";
        if (::pwrite(m_lock, ended.constData(), size_t(ended.size()), 0) == ssize_t(ended.size())) syncFd(m_lock);
    }
    ::close(m_lock);
}

// The program's own folder, made once and locked for as long as the program
// runs. It is made under a name no start takes, locked, its lock file naming this
// program, and only then given its name: a start never finds it without its lock.
bool KeyJournal::ready(QString* cause) {
    if (m_lock >= 0) {
        if (isFolder(m_own)) return true;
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
    const QByteArray holder = holderText(thisProgram());
    int fd = -1;
    m_holder = holder;
    const auto failed = [] { return false; };
    bool ok = ::mkdir(QFile::encodeName(making).constData(), 0700) == 0;
    ok = ok && (fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) >= 0;
    ok = ok && (lockFd(fd, LOCK_EX | LOCK_NB) == 0 || locksUnsupported(errno, m_toldLocks) || failed());
    ok = ok && ::write(fd, holder.constData(), size_t(holder.size())) == ssize_t(holder.size());
    ok = ok && syncFd(fd) == 0;
    ok = ok && syncFolder(making, m_toldSync);
    ok = ok && ::rename(QFile::encodeName(making).constData(), QFile::encodeName(own).constData()) == 0;
    ok = ok && syncFolder(m_folder, m_toldSync);
    if (!ok) {
        const int error = errno;
        if (fd >= 0) ::close(fd);
        for (const QString& folder : {making, own}) {
            removeFile(folder + QLatin1Char('/') + QLatin1String(kLockFile));
            removeFolder(folder);
        }
        if (cause) *cause = causeOf(error);
        return false;
    }
    m_lock = fd;
    m_own = own;
    return true;
}

void KeyJournal::take(const QString& database, const QString& formerName) {
    if (m_database.isEmpty()) m_database = database;
    if (m_folder.isEmpty() || m_own.isEmpty() || database.isEmpty() || m_databasesTaken.contains(database)) return;
    m_databasesTaken.insert(database);
    takeGonePrograms(database, formerName);
}

// The folders of programs that are gone: what they kept for this database comes
// into this program's folder; the folder goes once empty. A live program's folder,
// or another host's, is never read. What a start killed while making its folder
// left goes. (The files an earlier version of the program kept in the journal's
// folder itself are taken alike.)
void KeyJournal::takeGonePrograms(const QString& database, const QString& formerName) {
    const QDir journal(m_folder);
    const QString pattern = QStringLiteral("*") + QLatin1String(kSuffix);
    for (const QString& name : journal.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString folder = journal.filePath(name);
        if (folder == m_own) continue;
        if (name.startsWith(QLatin1String(kProgramPrefix))) takeFolder(folder, database, formerName);
        else if (name.startsWith(QLatin1String(".making-"))) removeMaking(folder);
    }
    for (const QString& f : journal.entryList({pattern}, QDir::Files | QDir::System))
        takeFile(journal.filePath(f), database, formerName);
    syncFolder(m_folder, m_toldSync);
}

// One program's folder: taken when its program is gone (see holderGone); set aside
// when it has no lock file to say whose it is (its keys named once).
void KeyJournal::takeFolder(const QString& folder, const QString& database, const QString& formerName) {
    LockLook look;
    lookAtLock(folder, look, m_toldLocks);
    if (look.present) {
        if (look.held.value_or(false)) return;   // its program runs
        // Its lock free (or not kept here): its lock file says whose it was. One an
        // earlier version made names nobody, and was taken by its lock alone.
        const bool earlier = !look.holder.named() && look.held.has_value();
        if (!earlier && !holderGone(look.holder)) return;
    } else {
        qCWarning(journalLog).noquote() << "A folder of the journal of writes in doubt has no lock file to say whose it is;"
                                        << "what it holds is set aside:" << QFileInfo(folder).fileName();
    }
    const QDir gone(folder);
    for (const QString& f : gone.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        const QString path = gone.filePath(f);
        if (f == QLatin1String(kLockFile) && look.present) continue;
        const bool keyName = f.endsWith(QLatin1String(kSuffix));
        if (keyName && isRegularFile(path)) {
            if (look.present) takeFile(path, database, formerName);
            else setAside(path);
        } else if (isRegularFile(path) && !keyName) {
            removeFile(path);   // (a file half written before it was put in place is no write at all)
        } else {
            setAside(path);     // a folder where a key should be, or anything else that is no key
        }
    }
    QStringList left = gone.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    left.removeAll(QLatin1String(kLockFile));
    if (left.isEmpty()) {
        // The lock file goes last: a folder without one is never one being emptied.
        removeFile(gone.filePath(QLatin1String(kLockFile)));
        removeFolder(folder);
    }
}

// A folder a start was making when it was stopped (killed, or the machine off): it
// never held a key. It goes once its start is known gone.
void KeyJournal::removeMaking(const QString& folder) {
    LockLook look;
    lookAtLock(folder, look, m_toldLocks);
    if (look.held.value_or(false)) return;   // being made now
    if (look.holder.named()) {
        if (!holderGone(look.holder)) return;
    } else if (!look.held.has_value()) {
        // Stopped before its lock file was written (or no lock says so): gone once
        // older than any start takes to make its folder.
        const QDateTime made = QFileInfo(folder).lastModified();
        if (made.isValid() && made.secsTo(QDateTime::currentDateTime()) < 600) return;
    }
    const QDir making(folder);
    for (const QString& f : making.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        if (f != QLatin1String(kLockFile)) setAside(making.filePath(f));
    removeFile(making.filePath(QLatin1String(kLockFile)));
    removeFolder(folder);
    qCInfo(journalLog).noquote() << "A folder left by a start of the program that was stopped while making it was removed:"
                                 << QFileInfo(folder).fileName();
}

// One file of a program that is gone: kept in this program's folder when it is
// this database's, set aside when it cannot be read, left where it is otherwise.
void KeyJournal::takeFile(const QString& path, const QString& database, const QString& formerName) {
    QFile file(path);
    KeptWrite w;
    if (!file.open(QIODevice::ReadOnly) || !read(file.readAll(), w, w.database) || !isKeyId(w.key.id) ||
        QFileInfo(path).completeBaseName() != w.key.id) {
        setAside(path);
        return;
    }
    if (w.database != database && (formerName.isEmpty() || w.database != formerName)) {
        // Another database's: left for a start on it, and named by this one.
        if (!m_databasesTaken.contains(w.database) &&
            std::none_of(m_elsewhere.cbegin(), m_elsewhere.cend(), [&](const KeptElsewhere& e) { return e.file == path; }))
            m_elsewhere.push_back({w, path});
        return;
    }
    w.database = database;
    if (!keep(w)) return;   // (left for a start that can keep it)
    removeFile(path);
    m_taken.insert(w.key.id);
}

// What cannot be read (a damaged file, a folder where a key should be) is moved
// out of the journal's way, once, and named for the start to tell: never read
// again, never passed over without a word. What cannot be moved is named too, as
// it stands, at each start that finds it.
bool KeyJournal::setAside(const QString& path) {
    const QString aside = m_folder + QLatin1Char('/') + QLatin1String(kSetAside);
    const QString name = QFileInfo(path).fileName();
    QString target = aside + QLatin1Char('/') + name;
    for (int n = 2; QFileInfo::exists(target); ++n) target = aside + QLatin1Char('/') + name + QLatin1Char('.') + QString::number(n);
    QString cause;
    if (!makeFolder(aside, &cause) ||
        (::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) != 0 &&
         !(cause = causeOf(errno)).isEmpty())) {
        qCWarning(journalLog).noquote() << "A damaged file of the journal of writes in doubt could not be set aside:"
                                        << name << cause;
        const QString where = QDir(m_folder).relativeFilePath(path);
        if (!m_stuck.contains(where)) m_stuck << where;
        return false;
    }
    syncFolder(aside, m_toldSync);
    syncFolder(QFileInfo(path).absolutePath(), m_toldSync);
    qCWarning(journalLog).noquote() << "A file of the journal of writes in doubt cannot be read; set aside as"
                                    << QFileInfo(target).fileName();
    m_setAside << name;
    return true;
}

QString KeyJournal::fileOf(const QString& id) const { return m_own + QLatin1Char('/') + id + QLatin1String(kSuffix); }

bool KeyJournal::keep(const KeptWrite& given, QString* cause) {
    if (!isKeyId(given.key.id)) return true;
    KeptWrite write = given;
    if (write.database.isEmpty()) write.database = m_database;
    if (m_folder.isEmpty()) {
        drop(write.key.id, write.database);
        m_memory << write;
        return true;
    }
    if (!ready(cause)) return false;
    // Written beside, made durable, then put in place in one step: a crash leaves
    // either the old file or the new one, never half of one.
    const QByteArray path = QFile::encodeName(fileOf(write.key.id));
    const QByteArray temporary = path + ".new";
    const QByteArray bytes = serialised(write, write.database);
    struct stat before{};
    const bool replaces = ::stat(path.constData(), &before) == 0;
    bool placed = false;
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
    ok = ok && (syncFd(fd) == 0 || failed());
    if (fd >= 0) ::close(fd);
    ok = ok && (::rename(temporary.constData(), path.constData()) == 0 || failed());
    placed = ok;
    ok = ok && (syncFolder(m_own, m_toldSync) || failed());
    if (!ok) {
        ::unlink(temporary.constData());
        // Not durable, it is no key: its commit does not go. (One it replaced stays in doubt.)
        if (placed && !replaces) ::unlink(path.constData());
        qCWarning(journalLog).noquote() << "A write's key could not be kept on this workstation's disk:"
                                        << causeOf(error);
        if (cause) *cause = causeOf(error);
    }
    return ok;
}

// The database a kept key's file names; none when it cannot be read.
QString KeyJournal::databaseOf(const QString& id) {
    QFile file(fileOf(id));
    KeptWrite w;
    QString database;
    return file.open(QIODevice::ReadOnly) && read(file.readAll(), w, database) ? database : QString();
}

void KeyJournal::drop(const QString& id, const QString& given) {
    const QString database = given.isEmpty() ? m_database : given;
    m_memory.erase(std::remove_if(m_memory.begin(), m_memory.end(),
                                  [&](const KeptWrite& w) { return w.key.id == id && w.database == database; }),
                   m_memory.end());
    m_stepsInDoubt.erase(std::remove_if(m_stepsInDoubt.begin(), m_stepsInDoubt.end(),
                                        [&](const auto& s) { return s.second.id == id && s.first == database; }),
                         m_stepsInDoubt.end());
    if (m_own.isEmpty() || !isKeyId(id)) return;
    // Answered in its own database only: a key of the same number kept for another stays.
    if (databaseOf(id) != database) return;
    // Made durable: after a power cut, a key whose fate was told never comes back to be told again.
    if (::unlink(QFile::encodeName(fileOf(id)).constData()) == 0 && !syncFolder(m_own, m_toldSync))
        qCWarning(journalLog).noquote() << "A settled write's key was removed from the journal but its folder could not "
                                           "be made durable:" << causeOf(errno);
}

QList<KeptWrite> KeyJournal::kept(const QString& given) {
    const QString database = given.isEmpty() ? m_database : given;
    QList<KeptWrite> out;
    for (const KeptWrite& w : std::as_const(m_memory))
        if (w.database == database) out << w;
    if (!m_own.isEmpty()) {
        const QDir dir(m_own);
        const QFileInfoList files = dir.entryInfoList({QStringLiteral("*") + QLatin1String(kSuffix)},
                                                      QDir::Files | QDir::System, QDir::Time | QDir::Reversed);
        for (const QFileInfo& f : files) {
            QFile file(f.filePath());
            KeptWrite w;
            if (!file.open(QIODevice::ReadOnly) || !read(file.readAll(), w, w.database) || !isKeyId(w.key.id) ||
                f.completeBaseName() != w.key.id) {
                setAside(f.filePath());
                continue;
            }
            if (w.database != database) continue;
            if (std::any_of(out.cbegin(), out.cend(), [&](const KeptWrite& m) { return m.key.id == w.key.id; })) continue;
            out << w;
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const KeptWrite& a, const KeptWrite& b) { return a.at < b.at; });
    return out;
}

void KeyJournal::stepInDoubt(const QString& database, const SaveKey& key) {
    for (auto& s : m_stepsInDoubt)
        if (s.second.id == key.id) {
            s.second = key;
            return;
        }
    m_stepsInDoubt.push_back({database, key});
}

QList<SaveKey> KeyJournal::stepsInDoubt(const QString& database) const {
    QList<SaveKey> out;
    for (const auto& s : m_stepsInDoubt)
        if (s.first == database) out << s.second;
    return out;
}

QString keyJournalFolder(const QString& logFile) {
    return QFileInfo(logFile).absolutePath() + QStringLiteral("/writes-in-doubt");
}

// --- The road ---------------------------------------------------------------

void KeyRoad::keyEveryWrite(const QString& folder, const QString& database, const QString& formerName) {
    if (m_engine != Engine::PostgreSQL) return;
    m_every = true;
    // The program's one journal where it keeps one (see ProgramJournal): shared with
    // every other connection it opened or opens.
    m_journal = journalIn(folder);
    m_journal->take(database, formerName);
    m_database = database;
}

QList<SaveKey> KeyRoad::stepsInDoubt() const {
    return m_journal ? m_journal->stepsInDoubt(m_database) : QList<SaveKey>();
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
    m_mark = m_current ? newSessionMark() : QString();
    return m_current;
}

std::optional<Statement> KeyRoad::endOfHolder(const SaveKey& key) const {
    if (m_engine != Engine::PostgreSQL || key.holderPid <= 0) return std::nullopt;
    // (A key kept by an earlier version names its session by its start: no mark, nothing ended.)
    const auto mark = markNumbers(key.holderMark);
    if (!mark) return std::nullopt;
    return Statement{QLatin1String(kEndSession), {key.holderPid, mark->first, mark->second}};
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

Statement KeyRoad::session() const {
    const auto mark = markNumbers(m_mark);
    return {QLatin1String(kSession), {mark ? mark->first : 0, mark ? mark->second : 0}};
}

void KeyRoad::runsOn(int pid, bool marked) {
    m_pid = pid;
    if (!marked) m_mark.clear();
}

// It wrote nothing: the key is stored, so an earlier try went through. It wrote
// the receipt: no earlier try is stored, nor ever will be (its transaction had
// ended, or the insert would have waited for its end).
bool KeyRoad::receiptAnswered(SaveKey& key, int inserted, const QVariant& reference) {
    key.inDoubt = false;
    if (m_journal) m_journal->drop(key.id, m_database);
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
    kept.key.holderMark = m_mark;
    kept.at = QDateTime::currentDateTime();
    kept.database = m_database;
    QString cause;
    if (m_journal->keep(kept, &cause)) return std::nullopt;
    return Error(keyNotKeptMessage(QDir::toNativeSeparators(m_journal->folder()), cause));
}

void KeyRoad::commitAnswered() {
    if (!m_current) return;
    m_current->inDoubt = false;
    if (m_journal) m_journal->drop(m_current->id, m_database);
}

void KeyRoad::commitLost() {
    if (!m_current) return;
    m_current->inDoubt = true;
    m_current->holderPid = m_pid;
    m_current->holderMark = m_mark;
    if (stepOwnKey() && m_journal) m_journal->stepInDoubt(m_database, *m_current);
}

QList<Statement> KeyRoad::question(const SaveKey& key) const {
    QList<Statement> out{Statement{QStringLiteral("begin"), {}}};
    out << receipt(key, true);
    return out;
}

SaveFate KeyRoad::questionAnswered(SaveKey& key, int inserted, const QVariant& reference) {
    key.inDoubt = false;
    if (m_journal) m_journal->drop(key.id, m_database);   // (a step in doubt with it)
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
    kept.database = m_database;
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
    if (m_journal && key.made()) m_journal->drop(key.id, m_database);
}

QList<KeptWrite> KeyRoad::inDoubt() const {
    QList<KeptWrite> out;
    if (!m_journal) return out;
    for (const KeptWrite& w : m_journal->kept(m_database))
        if (w.kind == KeptWrite::Kind::Commit) out << w;
    return out;
}

QList<KeptWrite> KeyRoad::recordsLeft() const {
    QList<KeptWrite> out;
    if (!m_journal) return out;
    for (const KeptWrite& w : m_journal->kept(m_database))
        if (w.kind == KeptWrite::Kind::Record && m_journal->taken(w.key.id)) out << w;
    return out;
}

} // namespace db
