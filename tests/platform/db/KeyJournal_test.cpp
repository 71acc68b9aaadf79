// The journal of writes in doubt on the home folders wards use: a folder's fsync
// or a lock that the file system does not take, a home shared by workstations whose
// locks are each their own, and what a crash or a kill leaves in the journal's
// folder. No server: the journal alone.
#include "platform/db/KeyRoad.h"

#include "JournalShim.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

// (Named: the test files of a folder are compiled together.)
namespace keyjournal {

constexpr auto kDatabase = "postgresql 7300000000000000001 16384";

// The journal's own log lines while it lives.
class JournalLog {
public:
    JournalLog() : m_previous(qInstallMessageHandler(&JournalLog::keep)) { lines().clear(); }
    ~JournalLog() { qInstallMessageHandler(m_previous); }
    static QStringList& lines() {
        static QStringList kept;
        return kept;
    }
    static qsizetype saying(const char* words) {
        qsizetype n = 0;
        for (const QString& l : lines()) n += l.contains(QLatin1String(words)) ? 1 : 0;
        return n;
    }

private:
    static void keep(QtMsgType, const QMessageLogContext& context, const QString& message) {
        if (qstrcmp(context.category, "hemo.db.journal") == 0) lines() << message;
    }
    QtMessageHandler m_previous;
};

// The calls of a file system as a test sets them; the system's own again at its end.
struct Shim {
    explicit Shim(db::JournalCalls calls) { db::setJournalCalls(std::move(calls)); }
    ~Shim() { db::setJournalCalls({}); }
};

db::KeptWrite aWrite(const QString& database = QLatin1String(kDatabase)) {
    db::KeptWrite w;
    w.key.renew();
    w.key.window = QStringLiteral("Vital Signs");
    w.key.employee = QStringLiteral("1001");
    w.at = QDateTime::currentDateTime();
    w.database = database;
    return w;
}

QStringList keyFiles(const QString& folder) {
    QStringList out;
    QDirIterator it(folder, {"*.key"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (!f.contains("/set-aside/")) out << f;
    }
    return out;
}

QString firstLine(const char* file) {
    QFile f{QString::fromLatin1(file)};
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readLine()).trimmed() : QString();
}
QString bootId() { return firstLine("/proc/sys/kernel/random/boot_id"); }
QString machineId() { return firstLine("/etc/machine-id"); }

QString ownStart() {
    QFile f(QStringLiteral("/proc/self/stat"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray stat = f.readAll();
    return QString::fromLatin1(stat.mid(stat.lastIndexOf(')') + 2).split(' ').value(19));
}

QString hostName() {
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return QString::fromLocal8Bit(name);
}

// A process number no process has (above the highest the kernel gives).
constexpr qint64 kGonePid = 99999999;

// A program's folder as another program left it: its lock file naming `holder`, and a key.
QString leaveAProgramsFolder(const QString& journal, const QString& name, const QByteArray& holder,
                             const db::KeptWrite& w) {
    const QString folder = journal + "/" + name;
    QDir().mkpath(folder);
    QFile lock(folder + "/lock");
    EXPECT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(holder);
    lock.close();
    // Its key, written as the journal writes one.
    db::KeyJournal writer(journal + "/.writer");
    EXPECT_TRUE(writer.keep(w));
    const QStringList made = keyFiles(journal + "/.writer");
    EXPECT_EQ(made.size(), 1);
    EXPECT_TRUE(QFile::rename(made.value(0), folder + "/" + w.key.id + ".key"));
    return folder;
}

QByteArray holderOf(const QString& host, const QString& boot, qint64 pid, const QString& start, bool ended = false,
                    const QString& machine = machineId()) {
    return QStringLiteral("host %1\nmachine %2\nboot %3\nprocess %4\nstart %5\n%6")
        .arg(host, machine, boot)
        .arg(pid)
        .arg(start, ended ? QStringLiteral("ended\n") : QString())
        .toUtf8();
}

// Where the file system refuses a folder's fsync as a call it does not take
// (EINVAL, EBADF), a key is kept all the same, said once in the log; any other
// refusal keeps nothing, and the write does not go. Where it keeps no locks
// (ENOLCK), the journal is used as the lock file alone says whose a folder is.
TEST(KeyJournal, AHomeFolderThatRefusesAFoldersFsyncOrLocksStillKeepsKeys) {
    const struct {
        const char* why;
        db::JournalCalls calls;
        bool kept;
        const char* logged;   // said once, however many keys are kept
    } kCases[] = {
        {"a folder's fsync refused as invalid", {{}, journalshim::syncRefused(true, EINVAL), {}, {}}, true,
         "does not make a folder durable on its own"},
        {"a folder's fsync refused as a bad descriptor", {{}, journalshim::syncRefused(true, EBADF), {}, {}}, true,
         "does not make a folder durable on its own"},
        {"a folder's fsync failing (an input/output error)", {{}, journalshim::syncRefused(true, EIO), {}, {}}, false, nullptr},
        {"locks not kept (ENOLCK)",
         {{}, {}, [](int, int) { errno = ENOLCK; return -1; }, {}}, true, "keeps no locks"},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.why);
        QTemporaryDir home;
        const QString folder = home.filePath("writes-in-doubt");
        const Shim shim(k.calls);
        JournalLog log;
        db::KeyJournal journal(folder, kDatabase);
        EXPECT_EQ(journal.trouble().isEmpty(), k.kept) << journal.trouble().toStdString();
        QString cause;
        const db::KeptWrite first = aWrite(), second = aWrite();
        EXPECT_EQ(journal.keep(first, &cause), k.kept) << cause.toStdString();
        EXPECT_EQ(journal.keep(second, &cause), k.kept);
        EXPECT_EQ(journal.kept().size(), k.kept ? 2 : 0);
        if (k.kept) {
            EXPECT_EQ(JournalLog::saying(k.logged), 1) << JournalLog::lines().join(" | ").toStdString();
        } else {
            EXPECT_EQ(cause, qt_error_string(EIO));
        }
        journal.drop(first.key.id);
        EXPECT_EQ(journal.kept().size(), k.kept ? 1 : 0);
    }
}

// A key's file is durable before keep() returns (so before its commit goes): the
// file's own fsync and its folder's, each failure a refusal. And a key dropped
// once its fate is told is dropped durably: its folder is synced, so that after a
// power cut it never comes back to be told again.
TEST(KeyJournal, AKeyIsKeptAndDroppedDurably) {
    QTemporaryDir home;
    const QString folder = home.filePath("writes-in-doubt");
    int folderSyncs = 0;
    std::optional<int> failFile, failFolder;
    const Shim shim({{},
                     [&](int fd) {
                         const bool dir = journalshim::isFolder(fd);
                         folderSyncs += dir ? 1 : 0;
                         if (const std::optional<int>& fail = dir ? failFolder : failFile) {
                             errno = *fail;
                             return -1;
                         }
                         return ::fsync(fd);
                     },
                     {}, {}});
    db::KeyJournal journal(folder, kDatabase);
    for (const auto& [file, dir] : {std::pair{EIO, 0}, std::pair{0, EIO}}) {
        SCOPED_TRACE(file ? "the file's fsync fails" : "its folder's fsync fails");
        failFile = file ? std::optional<int>(file) : std::nullopt;
        failFolder = dir ? std::optional<int>(dir) : std::nullopt;
        QString cause;
        EXPECT_FALSE(journal.keep(aWrite(), &cause));
        EXPECT_EQ(cause, qt_error_string(EIO));
        EXPECT_TRUE(journal.kept().isEmpty());
    }
    failFile.reset();
    failFolder.reset();
    const db::KeptWrite w = aWrite();
    ASSERT_TRUE(journal.keep(w));
    const int before = folderSyncs;
    journal.drop(w.key.id);
    EXPECT_GT(folderSyncs, before) << "the drop made durable";
    EXPECT_TRUE(journal.kept().isEmpty());
}

// A key is answered and dropped only in the database it was kept for: the same
// number answered on another database leaves it kept for its own, on disk and in
// memory alike, and so is a step in doubt.
TEST(KeyJournal, AKeyIsDroppedOnlyInTheDatabaseItWasKeptFor) {
    QTemporaryDir home;
    const QString other = QStringLiteral("postgresql 7300000000000000002 16384");
    for (const bool onDisk : {true, false}) {
        SCOPED_TRACE(onDisk ? "kept on disk" : "kept in memory");
        db::KeyJournal journal(onDisk ? home.filePath("writes-in-doubt") : QString(), kDatabase);
        journal.take(other);
        const db::KeptWrite w = aWrite();
        ASSERT_TRUE(journal.keep(w));
        journal.stepInDoubt(kDatabase, w.key);
        journal.drop(w.key.id, other);
        EXPECT_EQ(journal.kept(kDatabase).size(), 1) << "answered on another database: still kept for its own";
        EXPECT_EQ(journal.stepsInDoubt(kDatabase).size(), 1);
        journal.drop(w.key.id, kDatabase);
        EXPECT_TRUE(journal.kept(kDatabase).isEmpty());
        EXPECT_TRUE(journal.stepsInDoubt(kDatabase).isEmpty());
        if (onDisk) {
            EXPECT_TRUE(keyFiles(home.filePath("writes-in-doubt")).isEmpty());
        }
    }
}

// A program's lock file names its host (its name and its installation's
// identifier), the host's boot and its process. A start
// takes a folder only when its lock is free (or locks are not kept), its host is
// this one, and its program is gone: it said so at its end, the host was started
// again, or its process has ended (its number given to another since, or to none).
TEST(KeyJournal, AStartTakesOnlyTheFolderOfItsOwnHostsProgramThatIsGone) {
    const QString host = hostName(), boot = bootId(), start = ownStart();
    ASSERT_FALSE(boot.isEmpty());
    {
        QTemporaryDir home;
        db::KeyJournal live(home.filePath("writes-in-doubt"), kDatabase);
        ASSERT_TRUE(live.keep(aWrite()));
        const QStringList folders = QDir(live.folder()).entryList({"program-*"}, QDir::Dirs);
        ASSERT_EQ(folders.size(), 1);
        QFile lock(live.folder() + "/" + folders.front() + "/lock");
        ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
        EXPECT_EQ(lock.readAll(), holderOf(host, boot, ::getpid(), start)) << "its lock file names this program";
    }
    const auto noLocks = [](int, int) {
        errno = ENOLCK;
        return -1;
    };
    const struct {
        const char* why;
        QByteArray holder;
        bool lockHeld;   // a live program holds its lock
        std::function<int(int, int)> flock;
        bool taken;
    } kCases[] = {
        {"this host, its process gone", holderOf(host, boot, kGonePid, "1"), false, {}, true},
        {"this host, its program ended", holderOf(host, boot, ::getpid(), start, true), false, {}, true},
        {"this host started again since", holderOf(host, "another-boot", ::getpid(), start), false, {}, true},
        {"this host, its process number given to another", holderOf(host, boot, ::getpid(), "1"), false, {}, true},
        {"this host, its process alive, its lock free", holderOf(host, boot, ::getpid(), start), false, {}, false},
        {"this host, its process gone, its lock held", holderOf(host, boot, kGonePid, "1"), true, {}, false},
        {"another host, its process gone", holderOf("another-ward", boot, kGonePid, "1"), false, {}, false},
        {"another host, its program ended", holderOf("another-ward", boot, kGonePid, "1", true), false, {}, false},
        {"another installation of the same name, started since", holderOf(host, "another-boot", kGonePid, "1", false,
                                                                           "another-machine"), false, {}, false},
        {"no locks kept; this host, its process gone", holderOf(host, boot, kGonePid, "1"), false, noLocks, true},
        {"no locks kept; this host, its process alive", holderOf(host, boot, ::getpid(), start), false, noLocks, false},
        {"no locks kept; another host", holderOf("another-ward", boot, kGonePid, "1"), false, noLocks, false},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.why);
        QTemporaryDir home;
        const QString journal = home.filePath("writes-in-doubt");
        const db::KeptWrite w = aWrite();
        const QString folder = leaveAProgramsFolder(journal, "program-left", k.holder, w);
        int held = -1;
        if (k.lockHeld) {
            held = ::open(QFile::encodeName(folder + "/lock").constData(), O_RDWR | O_CLOEXEC);
            ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
        }
        const auto release = qScopeGuard([held] {
            if (held >= 0) ::close(held);
        });
        const Shim shim({{}, {}, k.flock, {}});
        db::KeyJournal next(journal, kDatabase);
        EXPECT_TRUE(next.trouble().isEmpty());
        const QList<db::KeptWrite> kept = next.kept();
        EXPECT_EQ(kept.size(), k.taken ? 1 : 0);
        EXPECT_EQ(QDir(folder).exists(), !k.taken) << "a folder taken goes once empty";
        EXPECT_EQ(QFile::exists(folder + "/" + w.key.id + ".key"), !k.taken) << "a folder not taken is not touched";
        EXPECT_TRUE(next.takeSetAside().isEmpty());
    }
}

// Two workstations share one home folder whose locks each keeps to itself (an NFS
// home mounted nolock, a CIFS home nobrl): each one's lock is free to the other.
// Neither takes the other's folder, while it runs nor after its end.
TEST(KeyJournal, TwoHostsSharingOneHomeNeverTakeEachOthersKeys) {
    QTemporaryDir home;
    const QString folder = home.filePath("writes-in-doubt");
    db::JournalCalls calls;
    calls.flock = [](int, int) { return 0; };   // every lock granted: the other host's are not seen
    const auto onHost = [&](const char* host) {
        calls.host = QLatin1String(host);
        db::setJournalCalls(calls);
    };
    const auto back = qScopeGuard([] { db::setJournalCalls({}); });

    onHost("ward-a");
    auto a = std::make_unique<db::KeyJournal>(folder, kDatabase);
    const db::KeptWrite ofA = aWrite();
    ASSERT_TRUE(a->keep(ofA));
    onHost("ward-b");
    auto b = std::make_unique<db::KeyJournal>(folder, kDatabase);
    EXPECT_TRUE(b->kept().isEmpty()) << "ward B does not take ward A's key";
    const db::KeptWrite ofB = aWrite();
    ASSERT_TRUE(b->keep(ofB));
    onHost("ward-a");
    {
        db::KeyJournal secondOnA(folder, kDatabase);
        EXPECT_TRUE(secondOnA.kept().isEmpty()) << "nor a second start on ward A: A runs, and B is not its host";
    }
    // Both end with their keys in doubt: each host's next start takes its own alone.
    b.reset();
    a.reset();
    for (const auto& [host, own] : {std::pair{"ward-a", &ofA}, std::pair{"ward-b", &ofB}}) {
        SCOPED_TRACE(host);
        onHost(host);
        db::KeyJournal next(folder, kDatabase);
        const QList<db::KeptWrite> kept = next.kept();
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(kept.front().key.id, own->key.id);
        next.drop(own->key.id);
    }
    EXPECT_TRUE(keyFiles(folder).isEmpty());
}

// What a crash or a kill leaves in the journal's folder is named once and set
// aside, or taken when its program is gone: a folder where a key's file should
// be, a program's folder without its lock file, a folder a start was making when
// it was killed; and a damaged file that cannot be set aside is named all the
// same. The next start names nothing more (but what still stands in the way).
TEST(KeyJournal, WhatACrashLeavesIsNamedOnceOrTaken) {
    QTemporaryDir home;
    const QString journal = home.filePath("writes-in-doubt");
    const QString host = hostName(), boot = bootId();
    const QByteArray gone = holderOf(host, boot, kGonePid, "1");

    // A gone program's folder with its key and, beside it, a folder named as a key.
    const db::KeptWrite taken = aWrite();
    const QString left = leaveAProgramsFolder(journal, "program-left", gone, taken);
    ASSERT_TRUE(QDir().mkpath(left + "/00112233445566778899aabbccddeeff.key"));
    // A program's folder whose lock file is gone: its key is set aside, named.
    const db::KeptWrite unowned = aWrite();
    const QString lockless = leaveAProgramsFolder(journal, "program-lockless", gone, unowned);
    ASSERT_TRUE(QFile::remove(lockless + "/lock"));
    // Folders a start was making: killed with its lock file written; killed before it; and one being made now.
    const auto making = [&](const char* name, const QByteArray* holder) {
        const QString folder = journal + "/" + name;
        QDir().mkpath(folder);
        if (holder) {
            QFile lock(folder + "/lock");
            EXPECT_TRUE(lock.open(QIODevice::WriteOnly));
            lock.write(*holder);
        }
        return folder;
    };
    const QString killed = making(".making-killed", &gone);
    const QString early = making(".making-early", nullptr);
    const QByteArray live = holderOf(host, boot, ::getpid(), ownStart());
    const QString now = making(".making-now", &live);
    const int nowLock = ::open(QFile::encodeName(now + "/lock").constData(), O_RDWR | O_CLOEXEC);
    ASSERT_EQ(::flock(nowLock, LOCK_EX | LOCK_NB), 0);
    const auto release = qScopeGuard([nowLock] { ::close(nowLock); });
    const struct utimbuf longAgo{std::time(nullptr) - 3600, std::time(nullptr) - 3600};
    ASSERT_EQ(::utime(QFile::encodeName(early).constData(), &longAgo), 0);

    {
        db::KeyJournal next(journal, kDatabase);
        ASSERT_EQ(next.kept().size(), 1);
        EXPECT_EQ(next.kept().front().key.id, taken.key.id);
        QStringList aside = next.takeSetAside();
        aside.sort();
        EXPECT_EQ(aside, (QStringList{"00112233445566778899aabbccddeeff.key", unowned.key.id + ".key"}));
        EXPECT_TRUE(next.takeStuck().isEmpty());
        EXPECT_FALSE(QDir(left).exists()) << "the gone program's folder goes once empty";
        EXPECT_FALSE(QDir(lockless).exists());
        EXPECT_TRUE(QDir(journal + "/set-aside/00112233445566778899aabbccddeeff.key").exists());
        EXPECT_TRUE(QFile::exists(journal + "/set-aside/" + unowned.key.id + ".key"));
        EXPECT_FALSE(QDir(killed).exists()) << "its start is gone";
        EXPECT_FALSE(QDir(early).exists()) << "older than any start takes";
        EXPECT_TRUE(QDir(now).exists()) << "a start is making it";
        next.drop(taken.key.id);
    }
    {
        db::KeyJournal after(journal, kDatabase);
        EXPECT_TRUE(after.kept().isEmpty());
        EXPECT_TRUE(after.takeSetAside().isEmpty()) << "named once";
        EXPECT_TRUE(after.takeStuck().isEmpty());
    }

    // A damaged file that cannot be set aside (a file stands where set-aside/ should be): named where it is.
    QDir(journal + "/set-aside").removeRecursively();
    QFile block(journal + "/set-aside");
    ASSERT_TRUE(block.open(QIODevice::WriteOnly));
    block.close();
    const QString damaged = journal + "/program-damaged";
    QDir().mkpath(damaged);
    QFile lock(damaged + "/lock"), bad(damaged + "/0123456789abcdef0123456789abcdef.key");
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly) && bad.open(QIODevice::WriteOnly));
    lock.write(gone);
    bad.write("not a key");
    lock.close();
    bad.close();
    for (const int start : {1, 2}) {
        SCOPED_TRACE(start);
        db::KeyJournal next(journal, kDatabase);
        EXPECT_TRUE(next.takeSetAside().isEmpty());
        EXPECT_EQ(next.takeStuck(), QStringList{"program-damaged/0123456789abcdef0123456789abcdef.key"})
            << "named at each start while it stands in the way";
        EXPECT_TRUE(next.takeStuck().isEmpty()) << "once per start";
    }
}

// The running program has one journal: every connection it opens in the same
// folder shares it (one folder, one lock), and it is let go at the program's end.
// Without it, each is a journal of its own (as two programs' are).
TEST(KeyJournal, TheProgramsConnectionsShareItsOneJournal) {
    QTemporaryDir home;
    const QString folder = home.filePath("writes-in-doubt");
    const auto programFolders = [&] { return QDir(folder).entryList({"program-*"}, QDir::Dirs).size(); };
    {
        const db::ProgramJournal program;
        const std::shared_ptr<db::KeyJournal> signIn = db::journalIn(folder);
        const std::shared_ptr<db::KeyJournal> unlock = db::journalIn(folder + "/");
        EXPECT_EQ(signIn.get(), unlock.get());
        EXPECT_EQ(programFolders(), 1);
    }
    EXPECT_EQ(programFolders(), 0) << "let go, empty, at the program's end";
    const std::shared_ptr<db::KeyJournal> one = db::journalIn(folder), other = db::journalIn(folder);
    EXPECT_NE(one.get(), other.get());
    EXPECT_EQ(programFolders(), 2);
}

} // namespace keyjournal
