#include "platform/ui/SingleInstance.h"

#include <QCoreApplication>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

    // A real lock file, then rewritten as if a process that has since died held it.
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
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contents);
    }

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
