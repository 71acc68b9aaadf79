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

/// Runs several copies of a drawer program on the test's database at the same
/// moment: each gets the count, the database's place and the extra arguments,
/// and all draw once every one has connected and set up. Returns each one's output lines;
/// a drawer that fails fails the test.
inline std::vector<QStringList> runDrawersTogether(const QString& program, TestDb& db, int processes, int count,
                                                   const QStringList& extra = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QStringList args = QStringList{QString::number(count)} + placeArguments(db.settings(), env) + extra;

    std::vector<std::unique_ptr<QProcess>> drawers;
    for (int i = 0; i < processes; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->start(program, args);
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

} // namespace testsupport
