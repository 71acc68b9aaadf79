#include "platform/ui/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/ScopedEnv.h"
#include "support/SmallDisk.h"

using ui::SingleInstance;

namespace {

// The id of a process that has run and ended.
qint64 deadProcessId() {
    QProcess p;
    p.start(QStringLiteral("/bin/true"), {});
    if (!p.waitForStarted())
        return -1;
    const qint64 pid = p.processId();
    p.waitForFinished();
    return pid;
}

// A lock file at `path` as a process that has since died left it: a real one,
// rewritten with that process's id.
void leaveDeadLock(const QString& path) {
    QByteArray contents;
    {
        QLockFile real(path);
        ASSERT_TRUE(real.tryLock(0));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        contents = f.readAll();
        real.unlock();
    }
    const qint64 dead = deadProcessId();
    ASSERT_GT(dead, 0);
    const qsizetype eol = contents.indexOf('\n');
    ASSERT_GT(eol, 0);
    contents.replace(0, eol, QByteArray::number(dead));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(contents);
}

} // namespace

TEST(SingleInstanceTest, SecondInstanceIsRefusedWhileTheFirstRuns) {
    QTemporaryDir dir;
    SingleInstance first("hemodialysis", dir.path());
    ASSERT_TRUE(first.tryLock());
    EXPECT_TRUE(first.tryLock());   // asking again keeps the lock

    {
        SingleInstance second("hemodialysis", dir.path());
        EXPECT_FALSE(second.tryLock());
        EXPECT_FALSE(second.isLocked());
        EXPECT_TRUE(second.heldByAnother());
        EXPECT_TRUE(second.trouble().isEmpty());
        SingleInstance other("hemoadmin", dir.path());   // another name is another lock
        EXPECT_TRUE(other.tryLock());
    }
    EXPECT_TRUE(QFile::exists(first.lockFilePath()));   // the refused instance left it alone

    first.unlock();
    SingleInstance third("hemodialysis", dir.path());
    EXPECT_TRUE(third.tryLock());
}

TEST(SingleInstanceTest, LockEndsWithTheInstance) {
    QTemporaryDir dir;
    QString path;
    {
        SingleInstance first("hemodialysis", dir.path());
        ASSERT_TRUE(first.tryLock());
        path = first.lockFilePath();
        EXPECT_TRUE(QFile::exists(path));
    }
    EXPECT_FALSE(QFile::exists(path));
}

TEST(SingleInstanceTest, LockOfADeadProcessIsTakenOver) {
    QTemporaryDir dir;
    const QString path = dir.filePath("hemodialysis.lock");
    leaveDeadLock(path);

    SingleInstance next("hemodialysis", dir.path());
    ASSERT_EQ(next.lockFilePath(), path);
    EXPECT_TRUE(next.tryLock());
    qint64 pid = 0;
    QString host, app;
    QLockFile probe(path);
    ASSERT_TRUE(probe.getLockInfo(&pid, &host, &app));
    EXPECT_EQ(pid, QCoreApplication::applicationPid());
}

TEST(SingleInstanceTest, DefaultFolderIsPerUser) {
    SingleInstance a("hemodialysis-test-default");
    EXPECT_TRUE(a.lockFilePath().endsWith(".lock"));
    EXPECT_FALSE(a.lockFilePath().startsWith("hemodialysis"));   // a full path
    ASSERT_TRUE(a.tryLock());
    SingleInstance b("hemodialysis-test-default");
    EXPECT_FALSE(b.tryLock());
}

// A lock that cannot be written is no other copy: it says which folder and why (its
// disk full; no runtime folder and the temporary folder's disk full; the folder gone).
TEST(SingleInstanceTest, ALockThatCannotBeWrittenSaysWhereAndWhy) {
    testsupport::SmallDisk disk;
    if (!disk.mounted()) GTEST_SKIP() << "a small file system cannot be mounted here";
    disk.fill();
    QTemporaryDir dir;
    {
        SCOPED_TRACE("its folder's disk full");
        SingleInstance full("hemodialysis", disk.path());
        EXPECT_FALSE(full.tryLock());
        EXPECT_FALSE(full.heldByAnother());
        EXPECT_EQ(full.trouble(), QStringLiteral("the folder %1: its disk is full").arg(disk.path()));
        // Nothing of the lock's nor of the check's left there.
        EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral(".filler")});
    }
    {
        SCOPED_TRACE("no runtime folder, and the temporary folder's disk full");
        testsupport::ScopedEnv runtime("XDG_RUNTIME_DIR", QByteArray());
        testsupport::ScopedEnv temporary("TMPDIR", QFile::encodeName(disk.path()));
        SingleInstance fallback("hemodialysis");
        ASSERT_TRUE(fallback.lockFilePath().startsWith(disk.path())) << fallback.lockFilePath().toStdString();
        EXPECT_FALSE(fallback.tryLock());
        EXPECT_FALSE(fallback.heldByAnother());
        EXPECT_TRUE(fallback.trouble().endsWith(QStringLiteral(": its disk is full"))) << fallback.trouble().toStdString();
    }
    {
        SCOPED_TRACE("its folder gone");
        SingleInstance gone("hemodialysis", dir.filePath("gone"));
        EXPECT_FALSE(gone.tryLock());
        EXPECT_FALSE(gone.heldByAnother());
        EXPECT_EQ(gone.trouble(), QStringLiteral("the folder %1: it does not exist").arg(dir.filePath("gone")));
    }
    // A lock file left by a program gone, where the folder cannot take a new one (its
    // disk full, or read-only): no other copy runs, and the folder's trouble is told.
    disk.empty();
    const QString left = QDir(disk.path()).filePath("hemodialysis.lock");
    leaveDeadLock(left);
    disk.fill();
    {
        SCOPED_TRACE("a lock left behind, its folder's disk full");
        SingleInstance next("hemodialysis", disk.path());
        EXPECT_FALSE(next.tryLock());
        EXPECT_FALSE(next.heldByAnother());
        EXPECT_EQ(next.trouble(), QStringLiteral("the folder %1: its disk is full").arg(disk.path()));
    }
    disk.empty();
    if (!QFile::exists(left)) leaveDeadLock(left);
    if (QProcess::execute("mount", {"-o", "remount,ro", disk.path()}) == 0) {
        SCOPED_TRACE("a lock left behind, its folder read-only");
        SingleInstance next("hemodialysis", disk.path());
        EXPECT_FALSE(next.tryLock());
        EXPECT_FALSE(next.heldByAnother());
        EXPECT_EQ(next.trouble(), QStringLiteral("the folder %1: its disk is read-only").arg(disk.path()));
        ASSERT_EQ(QProcess::execute("mount", {"-o", "remount,rw", disk.path()}), 0);
    }
    QFile::remove(left);
    // Room made, the same lock is taken.
    SingleInstance next("hemodialysis", disk.path());
    EXPECT_TRUE(next.tryLock());
}
