#pragma once
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/DatabasePlace.h"
#include "support/TestDb.h"

namespace testsupport {

/// Runs one copy of a drawer program per list of extra arguments on the test's
/// database at the same moment: each gets the count, the database's place and
/// its own extra arguments (two workstations doing two different things), waits
/// until all are connected and set up, then draws. Returns each one's output lines, in the
/// order given; a drawer that fails fails the test.
inline std::vector<QStringList> runEachTogether(const QString& program, TestDb& db, int count,
                                                const std::vector<QStringList>& extras) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QStringList args = QStringList{QString::number(count)} + placeArguments(db.settings(), env);

    std::vector<std::unique_ptr<QProcess>> drawers;
    for (const QStringList& extra : extras) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->start(program, args + extra);
        EXPECT_TRUE(p->waitForStarted(10000)) << p->errorString().toStdString();
        drawers.push_back(std::move(p));
    }
    // Each has connected and set up (read what it reads before the start) when
    // it says "ready"; then all are let go together. QProcess writes only when
    // asked to wait, so push each "go" out now.
    for (auto& p : drawers) {
        p->setReadChannel(QProcess::StandardError);
        while (!p->peek(4096).contains("ready") && p->waitForReadyRead(30000)) {
        }
        EXPECT_TRUE(p->peek(4096).contains("ready")) << "a drawer did not get ready";
    }
    for (auto& p : drawers) p->write("go\n");
    for (auto& p : drawers) EXPECT_TRUE(p->waitForBytesWritten(10000));

    std::vector<QStringList> out;
    for (auto& p : drawers) {
        EXPECT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        out.push_back(QString::fromUtf8(p->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts));
    }
    return out;
}

/// Runs several copies of a drawer program at the same moment, each with the
/// same extra arguments.
inline std::vector<QStringList> runDrawersTogether(const QString& program, TestDb& db, int processes, int count,
                                                   const QStringList& extra = {}) {
    return runEachTogether(program, db, count, std::vector<QStringList>(size_t(processes), extra));
}

} // namespace testsupport
