#include "platform/db/Log.h"

#include "platform/db/Connection.h"

#include "support/TestDb.h"
#include "support/UserPlaces.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The permission bits of a file or folder (0600: its owner's alone).
unsigned modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
}

QString readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The log left off for the other tests, whatever became of the test.
struct LogOff {
    ~LogOff() {
        db::logBesideDatabase(false);
        db::logToFile({});
    }
};

// Standard error kept quiet while a test writes a few thousand lines of the log.
struct QuietStandardError {
    QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    ~QuietStandardError() { qInstallMessageHandler(previous); }
};

// The log as the program turns it on at its start, left off again for the other tests.
struct LogTest : ::testing::Test {
    testsupport::UserPlaces home;   // a server's log goes to the user's data folder: the test's own
    testsupport::TestDb db{testsupport::TestDb::Schema::None};
    LogOff off;
};

} // namespace

// What a nurse typed never reaches the log, whatever the engine said about it: a
// refused row of a patient's name and diagnosis leaves the statement, with its
// marks, and the engine's code. The file is where the README sends the keeper:
// the user's data folder, whichever database it is.
TEST_F(LogTest, ARefusedRowLeavesItsStatementAndCodeButNoValueTyped) {
    const bool pg = testsupport::TestDb::onPostgres();
    db->ensureDatabases({"Hemodialysis"});
    db.exec("create table Hemodialysis..tbDiagnoses (HospNum varchar(10) primary key, LastName varchar(40) not null, "
            "FirstName varchar(40), Diagnosis varchar(60), Weight numeric(6,2) check (Weight > 0))");

    db::logBesideDatabase();
    const auto c = db::Connection::open(db.settings());   // as the sign-in opens it
    const QString path = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                             .filePath("hemodialysis/hemodialysis.log");
    ASSERT_EQ(db::logFilePath(db.settings()), path);
    ASSERT_TRUE(path.startsWith(home.path()));

    const QString insert = "insert into Hemodialysis..tbDiagnoses (HospNum, LastName, FirstName, Diagnosis, Weight) "
                           "values (?, ?, ?, ?, ?)";
    c->exec(insert, {"00012345", "DELA CRUZ", "ANA", "diabetic nephropathy", 61.5});
    const struct {
        const char* why;
        QString sql;
        db::Params values;
        const char* code;   // what the log names the refusal by
        bool onSqlite, onPg;
    } kCases[] = {
        // PostgreSQL's DETAIL: Failing row contains (00012346, BAUTISTA, ROSA, hepatitis B, -5.00).
        {"a check the row fails", insert, {"00012346", "BAUTISTA", "ROSA", "hepatitis B", -5.0},
         pg ? "(SQLSTATE 23514)" : "SQLite code 275 (", true, true},
        {"a name left out", insert, {"00012347", QVariant(), "ROSA", "hepatitis B", 58.0},
         pg ? "(SQLSTATE 23502)" : "SQLite code 1299 (", true, true},
        // PostgreSQL's DETAIL: Key (hospnum)=(00012345) already exists.
        {"a hospital number taken", insert, {"00012345", "BAUTISTA", "ROSA", "hepatitis B", 58.0},
         pg ? "(SQLSTATE 23505)" : "SQLite code 1555 (", true, true},
        // PostgreSQL: invalid input syntax for type numeric: "1,920.00"
        {"a number the server cannot read", "update Hemodialysis..tbDiagnoses set Weight = cast(? as numeric) "
                                            "where HospNum = ?",
         {"1,920.00", "00012345"}, "(SQLSTATE 22P02)", false, true},
        // SQLite: JSON path error near 'BAUTISTA, ROSA'
        {"SQLite's words quoting a value", "select json_extract(?, ?)", {"{}", "BAUTISTA, ROSA"},
         "SQLite code 1 (", true, false},
    };
    for (const auto& k : kCases) {
        if (pg ? !k.onPg : !k.onSqlite) continue;
        SCOPED_TRACE(k.why);
        try {
            c->exec(k.sql, k.values);
            ADD_FAILURE() << "expected a refusal";
        } catch (const db::Error& e) {
            // A refused read saved nothing to begin with: it says the list could not be read.
            EXPECT_EQ(e.message(), k.sql.startsWith("select") ? db::engineRefusedReadMessage()
                                                                : db::engineRefusedMessage());
        }
        const QString log = readAll(path);
        EXPECT_TRUE(log.contains(" warning hemo.db: ")) << log.toStdString();
        EXPECT_TRUE(log.contains(k.code)) << log.toStdString();
        EXPECT_TRUE(log.contains(k.sql.simplified())) << log.toStdString();
    }
    const QString log = readAll(path);
    for (const char* typed : {"BAUTISTA", "ROSA", "hepatitis", "0001234", "1,920", "-5.0"})
        EXPECT_FALSE(log.contains(QLatin1String(typed), Qt::CaseInsensitive)) << typed << " in:\n" << log.toStdString();
    EXPECT_EQ(modeOf(path), 0600u);
    if (pg) {
        EXPECT_EQ(modeOf(QFileInfo(path).absolutePath()), 0700u) << "the folder made for it is the owner's too";
    }
}

// A file left readable by others (made by hand, or by an earlier version) is the
// owner's alone once the program writes to it again, and so is the older file
// beside it; what it held stays. Qt's own warnings, which may quote any text, stay
// out of it.
TEST(Log, TheFileIsItsOwnersAloneAndHoldsOnlyTheProgramsOwnLines) {
    QTemporaryDir dir;
    const QString path = dir.filePath("hemodialysis.log");
    for (const QString& file : {path, path + ".1"}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("an earlier line\n");
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                         QFileDevice::ReadOther);
    }
    LogOff off;
    ASSERT_TRUE(db::logToFile(path));
    qWarning("Qt's own: %s", "BAUTISTA");
    db::failure(db::engineRefusedMessage(), "Words of the program.", "select ? from Hemodialysis..tbNames");
    db::logToFile({});
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(modeOf(path + ".1"), 0600u);
    const QString log = readAll(path);
    EXPECT_TRUE(log.startsWith("an earlier line\n"));
    EXPECT_TRUE(log.contains("Words of the program. (in: select ? from Hemodialysis..tbNames)")) << log.toStdString();
    EXPECT_FALSE(log.contains("BAUTISTA"));
}

// The file never grows past its size: the line that would take it past starts a
// new file, the full one becomes "hemodialysis.log.1", and only that one older
// file is kept.
TEST(Log, TheFileIsRotatedAtItsSizeKeepingOneOlderFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("hemodialysis.log");
    const QString older = path + ".1";
    QuietStandardError quiet;
    LogOff off;
    ASSERT_TRUE(db::logToFile(path));
    const QString statement = "select Code from Hemodialysis..tbNames where Name like ? " + QString(900, 'x');
    int written = 0;
    const auto writeUntil = [&](qint64 bytes) {
        for (qint64 total = 0; total < bytes; total += statement.size()) {
            db::failure(db::engineRefusedMessage(), QStringLiteral("Line %1.").arg(++written), statement);
        }
    };
    writeUntil(db::kLogFileLimit * 3 / 2);
    ASSERT_TRUE(QFileInfo::exists(older));
    EXPECT_LE(QFileInfo(older).size(), db::kLogFileLimit);
    EXPECT_GT(QFileInfo(older).size(), db::kLogFileLimit - 2 * statement.size()) << "full before it was set aside";
    EXPECT_TRUE(readAll(older).contains(": Line 1. (in:"));
    EXPECT_FALSE(readAll(path).contains(": Line 1. (in:"));
    EXPECT_TRUE(readAll(path).contains(QStringLiteral(": Line %1. (in:").arg(written)));
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(modeOf(older), 0600u);

    writeUntil(db::kLogFileLimit);
    db::logToFile({});
    EXPECT_LE(QFileInfo(path).size(), db::kLogFileLimit);
    EXPECT_LE(QFileInfo(older).size(), db::kLogFileLimit);
    EXPECT_FALSE(readAll(older).contains(": Line 1. (in:")) << "the oldest lines went with the second turn";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}
