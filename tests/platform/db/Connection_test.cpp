#include "platform/db/Connection.h"
#include "platform/db/DeclaredLengths.h"
#include "platform/db/NameSearch.h"
#include "platform/db/ProgramDatabase.h"
#include "platform/db/WriteWatch.h"

#include "support/DatabaseLog.h"
#include "support/TestDb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct ConnectionTest : ::testing::Test {
    testsupport::TestDb db{testsupport::TestDb::Schema::None};

    void SetUp() override {
        db->ensureDatabases({"Hemodialysis"});
        db.exec("create table Hemodialysis..tbNames (Code varchar(10) primary key, Name varchar(40), "
                "Amount numeric(14,2), Seen timestamp)");
        db.exec("create table Hemodialysis..tbCounter (Name varchar(10), Value integer)");
        db.exec("insert into Hemodialysis..tbCounter (Name, Value) values (?, ?)", {"SLIP", 0});
    }

    // A statement that must be stored (no refusal) or refused with exactly its
    // message, leaving the table's rows as they were.
    struct Case { const char* why; const char* sql; db::Params params; QString refusal; };
    template <size_t N>
    void expectStoredOrRefused(const char* table, const Case (&cases)[N]) {
        const QString count = QStringLiteral("select count(*) from ") + QLatin1String(table);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.why);
            const int rows = db.scalar(count).toInt();
            if (c.refusal.isEmpty()) {
                EXPECT_NO_THROW(db.exec(c.sql, c.params));
                continue;
            }
            try {
                db.exec(c.sql, c.params);
                ADD_FAILURE() << "expected a refusal";
            } catch (const db::Error& e) {
                EXPECT_EQ(e.message(), c.refusal);
            }
            EXPECT_EQ(db.scalar(count).toInt(), rows);
        }
    }
};

TEST_F(ConnectionTest, BindsValuesAndReadsThemBack) {
    // A quote, a percent sign and a comment marker are only data.
    const QString nasty = "O'Neil -- %";
    db.exec("insert into hemodialysis..TBNAMES (Code, Name, Amount, Seen) values (?, ?, ?, ?)",
            {"A1", nasty, 12.5, QDateTime(QDate(2026, 1, 2), QTime(13, 4, 5))});
    db.exec("insert into Hemodialysis.dbo.tbNames (Code, Name) values (?, ?)", {"A2", QVariant()});
    const db::Recordset rs = db.query("select Code, Name, Amount, Seen from Hemodialysis..tbNames where Code = ?", {"A1"});
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.text("name"), nasty);
    EXPECT_DOUBLE_EQ(rs.number("Amount"), 12.5);
    EXPECT_EQ(rs.dateTime("Seen"), QDateTime(QDate(2026, 1, 2), QTime(13, 4, 5)));
    EXPECT_TRUE(db.query("select Name from Hemodialysis..tbNames where Code = ?", {"A2"}).isNull("Name"));
}

TEST_F(ConnectionTest, LikeIgnoresCaseAndEscapesTypedWildcards) {
    for (const char* name : {"DELA CRUZ", "Dela Rosa", "100% COTTON", "1000 COTTON"})
        db.exec("insert into Hemodialysis..tbNames (Code, Name) values (?, ?)", {QString(name).left(4), name});
    auto count = [&](const QString& pattern) {
        return db.scalar("select count(*) from Hemodialysis..tbNames where Name like ? escape '\\'", {pattern}).toInt();
    };
    EXPECT_EQ(count(db::likePrefix("dela")), 2);
    EXPECT_EQ(count(db::likePrefix("100%")), 1);       // the typed % is a percent sign, not a wildcard
    EXPECT_EQ(count(db::likeContains("cotton")), 2);
    EXPECT_EQ(count(db::likePrefix("dela_")), 0);
    // What the box shows is searched: blanks and line breaks around the text are not part of it.
    EXPECT_EQ(count(db::likePrefix(" dela cruz\r\n")), 1);
    EXPECT_EQ(count(db::likeContains("\tcotton \n")), 2);
    EXPECT_EQ(count(db::namePrefix("  dela\n")), 2);
}

TEST_F(ConnectionTest, TranslateLeavesQuotedTextAlone) {
    const QString sql = db->translate("select 'Patient_Data..tbMaster' from Patient_Data..tbMaster m where m.x like ?");
    EXPECT_TRUE(sql.contains("'Patient_Data..tbMaster'"));
    EXPECT_TRUE(sql.contains(db->tableName("Patient_Data", "tbMaster")));
    EXPECT_TRUE(sql.contains("m.x"));
}

using testsupport::DatabaseLog;
using testsupport::inWordsOnly;

// Every failure the layer can meet is told in words; what the engine said, and the
// statement, go to the program's log instead.
TEST_F(ConnectionTest, MessagesShowNoStatementAndNoEngineCode) {
    db.exec("insert into Hemodialysis..tbNames (Code) values (?)", {"D1"});
    const struct {
        const char* why;
        std::function<void()> run;
        const char* logged;   // what the log holds of it; nullptr when the refusal is the layer's own
    } kFailures[] = {
        {"a table that does not exist", [&] { db.query("select nothing from Hemodialysis..tbNoSuchTable"); },
         "tbNoSuchTable"},
        {"a statement the engine cannot read", [&] { db.exec("selec Code from Hemodialysis..tbNames"); }, "selec Code"},
        {"a duplicate key", [&] { db.exec("insert into Hemodialysis..tbNames (Code) values (?)", {"D1"}); },
         "insert into Hemodialysis..tbNames"},
        {"a value missing", [&] { db.query("select Code from Hemodialysis..tbNames where Code = ? and Name = ?", {"A"}); },
         "where Code = ?"},
        {"a text too long", [&] { db.exec("insert into Hemodialysis..tbNames (Code) values (?)", {"ABCDEFGHIJK"}); },
         nullptr},
        {"a number too large",
         [&] { db.exec("insert into Hemodialysis..tbNames (Code, Amount) values (?, ?)", {"N1", 1e13}); }, nullptr},
        {"an unknown procedure", [&] { db->call("Hemodialysis..spNoSuchThing"); }, nullptr},
        {"a commit without a transaction", [&] { db->commit(); }, nullptr},
    };
    for (const auto& f : kFailures) {
        SCOPED_TRACE(f.why);
        DatabaseLog log;
        try {
            f.run();
            ADD_FAILURE() << "expected a refusal";
        } catch (const db::Error& e) {
            EXPECT_TRUE(inWordsOnly(e.message()));
            EXPECT_FALSE(e.unreachable());
        }
        if (f.logged) {
            EXPECT_TRUE(log.lines().join('\n').contains(QLatin1String(f.logged))) << log.lines().join('\n').toStdString();
        }
    }
    EXPECT_EQ(db.scalar("select count(*) from Hemodialysis..tbNames").toInt(), 1) << "the connection goes on";

    // And every message the layer gives of its own: each in words, each saying
    // what became of the user's work.
    const QString path = QStringLiteral("/home/nurse/hemodialysis.db");
    const struct {
        QString message;
        const char* says;
    } kMessages[] = {
        {db::serverUnreachableMessage(db::Lost::Save), "nothing was saved"},
        {db::serverUnreachableMessage(db::Lost::Read), "nothing changed"},
        {db::serverUnreachableMessage(db::Lost::ReadAfterSave), "what you saved is stored"},
        {db::fileUnreachableMessage(path, db::Lost::Save), "nothing was saved"},
        {db::fileUnreachableMessage(path, db::Lost::Read), "nothing changed"},
        {db::fileUnreachableMessage(path, db::Lost::ReadAfterSave), "what you saved is stored"},
        {db::outcomeUnknownMessage(), "may or may not have reached the database"},
        {db::earlierSaveStoredMessage(), "Nothing more was saved"},
        {db::diskFullMessage(QStringLiteral("/home/nurse")), "nothing was saved"},
        {db::serverDiskFullMessage(QStringLiteral("db1:5432"), QStringLiteral("could not extend file")),
         "nothing was saved"},
        {db::engineRefusedMessage(), "nothing was saved"},
    };
    QSet<QString> distinct;
    for (const auto& m : kMessages) {
        SCOPED_TRACE(m.message.toStdString());
        EXPECT_TRUE(inWordsOnly(m.message));
        EXPECT_TRUE(m.message.contains(QLatin1String(m.says)));
        distinct.insert(m.message);
    }
    EXPECT_EQ(distinct.size(), qsizetype(std::size(kMessages)));
}

// A save the server refuses because its disk is full is told as that, in the
// server's own words (they name its file, never a value), with the typed work
// kept; the save changed nothing. The server's own code for it, raised by the server.
TEST_F(ConnectionTest, AServersFullDiskIsToldAsFull) {
    if (!testsupport::TestDb::onPostgres()) GTEST_SKIP() << "PostgreSQL only (HEMO_TEST_PG)";
    const db::Settings& s = db.settings();
    try {
        db::Transaction tx(db.conn());
        db.exec("insert into Hemodialysis..tbNames (Code) values (?)", {"F1"});
        db.exec("do $$ begin raise exception using errcode = '53100', "
                "message = 'could not extend file \"base/16384/2619\": No space left on device'; end $$");
        tx.commit();
        ADD_FAILURE() << "the save went through";
    } catch (const db::Error& e) {
        const QString place = QStringLiteral("%1:%2").arg(s.host).arg(s.port);
        EXPECT_EQ(e.message(),
                  db::serverDiskFullMessage(place, "could not extend file \"base/16384/2619\": No space left on device"));
        EXPECT_EQ(e.fullDisk(), "the database server at " + place);
        EXPECT_EQ(db::startMessage(e), "The disk of the database server at " + place +
                                           " is full, so the program cannot start: nothing was changed. Free some "
                                           "space on that disk (on the server, its keeper), then start the program "
                                           "again.");
    }
    EXPECT_EQ(db.scalar("select count(*) from Hemodialysis..tbNames where Code = ?", {"F1"}).toInt(), 0);
}

// Values read back as the windows have always had them, alike on both engines;
// on PostgreSQL each also keeps the type the program has always read for its
// column's type, and a NULL is a null of that type.
TEST_F(ConnectionTest, ValuesReadBackAsTheyWereStored) {
    db.exec("create table Hemodialysis..tbKinds (ID integer, Small smallint, Whole integer, Big bigint, "
            "Amount numeric(14,2), Rate real, Ratio double precision, Flag boolean, Day date, Clock time, "
            "Stamp timestamp, Bytes bytea, Note text, Code varchar(10))");
    const QDateTime stamp(QDate(2026, 1, 2), QTime(13, 4, 5));
    const QByteArray bytes("\x00\xff" "A", 3);
    db.exec("insert into Hemodialysis..tbKinds (ID, Small, Whole, Big, Amount, Rate, Ratio, Flag, Day, Clock, Stamp, "
            "Bytes, Note, Code) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {1, 7, 70000, qint64(5000000000), 1234.5, 2.5, 1.0 / 3, true, stamp.date(), stamp.time(), stamp, bytes,
             QString::fromUtf8("Ñote"), "CODE"});
    db.exec("insert into Hemodialysis..tbKinds (ID) values (?)", {2});
    const db::Recordset rs = db.query("select * from Hemodialysis..tbKinds where ID = ?", {1});
    ASSERT_EQ(rs.RecordCount(), 1);
    const struct {
        const char* column;
        QVariant value;
        QMetaType::Type onServer;
    } kCases[] = {
        {"Small", 7, QMetaType::Int},
        {"Whole", 70000, QMetaType::Int},
        {"Big", qint64(5000000000), QMetaType::LongLong},
        {"Amount", 1234.5, QMetaType::Double},
        {"Rate", 2.5, QMetaType::Double},
        {"Ratio", 1.0 / 3, QMetaType::Double},
        {"Flag", true, QMetaType::Bool},
        {"Day", stamp.date(), QMetaType::QDate},
        {"Clock", stamp.time(), QMetaType::QTime},
        {"Stamp", stamp, QMetaType::QDateTime},
        {"Bytes", bytes, QMetaType::QByteArray},
        {"Note", QString::fromUtf8("Ñote"), QMetaType::QString},
        {"Code", "CODE", QMetaType::QString},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.column);
        const QVariant v = rs.Fields(QLatin1String(k.column));
        switch (k.value.typeId()) {
        case QMetaType::Bool: EXPECT_EQ(db::toFlag(v), k.value.toBool()); break;
        case QMetaType::QDate: EXPECT_EQ(db::toDate(v), k.value.toDate()); break;
        case QMetaType::QTime: EXPECT_EQ(v.toTime(), k.value.toTime()); break;
        case QMetaType::QDateTime: EXPECT_EQ(db::toDateTime(v), k.value.toDateTime()); break;
        case QMetaType::Double: EXPECT_DOUBLE_EQ(v.toDouble(), k.value.toDouble()); break;
        default: EXPECT_EQ(v, k.value);
        }
        const QString field = QLatin1String(k.column);
        const QVariant none = db.scalar("select " + field + " from Hemodialysis..tbKinds where ID = ?", {2});
        EXPECT_TRUE(none.isNull());
        if (!testsupport::TestDb::onPostgres()) continue;
        EXPECT_EQ(v.typeId(), int(k.onServer)) << v.typeName();
        EXPECT_EQ(none.typeId(), int(k.onServer)) << none.typeName();
    }
    // A date that is no date stores none (on the server, NULL, as the driver always sent it).
    db.exec("insert into Hemodialysis..tbKinds (ID, Stamp, Day) values (?, ?, ?)", {3, QDateTime(), QDate()});
    const db::Recordset none = db.query("select Stamp, Day from Hemodialysis..tbKinds where ID = ?", {3});
    EXPECT_FALSE(none.dateTime("Stamp").isValid());
    EXPECT_FALSE(none.date("Day").isValid());
    if (testsupport::TestDb::onPostgres()) {
        EXPECT_TRUE(none.isNull("Stamp") && none.isNull("Day"));
        // A time with its zone is read in this workstation's local time.
        EXPECT_EQ(db.scalar("select cast(? as timestamptz)", {"2026-01-02 13:04:05+00"}).toDateTime(),
                  QDateTime(QDate(2026, 1, 2), QTime(13, 4, 5), Qt::UTC).toLocalTime());
    }
}

// Takes the database away as a ward loses it: the server ends the session
// (PostgreSQL), or the file is moved away (SQLite); back() brings the file back
// (the server stays up).
struct LostDatabase {
    testsupport::TestDb& db;
    QString away;

    void lose() {
        if (testsupport::TestDb::onPostgres()) {
            const auto other = db::Connection::open(db.settings());
            other->scalar("select count(pg_terminate_backend(pid, 5000)) from pg_stat_activity "
                          "where datname = current_database() and usename = current_user and pid <> pg_backend_pid()");
            return;
        }
        away = db.settings().sqlitePath + QStringLiteral(".away");
        ASSERT_TRUE(QFile::rename(db.settings().sqlitePath, away));
    }
    void back() {
        if (away.isEmpty()) return;
        ASSERT_TRUE(QFile::rename(away, db.settings().sqlitePath));
        away.clear();
    }
};

// A database file the connection is handed is opened as it is: its mode is its
// keeper's (the program's start keeps its own files to its user), and the side
// files the engine adds take it.
TEST(EmbeddedFile, KeepsTheModeItWasGiven) {
    QTemporaryDir dir;
    db::Settings s;
    s.sqlitePath = dir.filePath("shared.db");
    db::Connection::open(s)->exec("create table t (a int)");
    ASSERT_EQ(::chmod(QFile::encodeName(s.sqlitePath).constData(), 0664), 0);
    const auto c = db::Connection::open(s);
    c->exec("insert into t (a) values (?)", {1});
    for (const char* suffix : {"", "-wal"}) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(s.sqlitePath + suffix).constData(), &st), 0) << suffix;
        EXPECT_EQ(st.st_mode & 0777, 0664u) << suffix;
    }
}

// A lost database refuses the statement under way in words. A server that ended
// the session between two statements is found again before the next one; a file
// moved away is opened again by the next statement outside a transaction once it
// is back. Inside a transaction the rest of it is refused (never run on a new
// connection, where it would commit by halves), and nothing of it is kept.
TEST_F(ConnectionTest, LostDatabaseIsToldInWordsAndFoundAgainByTheNextStatement) {
    db.exec("insert into Hemodialysis..tbNames (Code) values (?)", {"K1"});
    db::startUserAction();
    const QString path = db.settings().sqlitePath;
    const auto count = [&] { return db.scalar("select count(*) from Hemodialysis..tbNames").toInt(); };
    const auto expectUnreachable = [&](const std::function<void()>& run, db::Lost told) {
        try {
            run();
            ADD_FAILURE() << "expected a refusal";
        } catch (const db::Error& e) {
            EXPECT_TRUE(e.unreachable()) << e.message().toStdString();
            EXPECT_TRUE(inWordsOnly(e.message()));
            EXPECT_EQ(e.message(), testsupport::TestDb::onPostgres() ? db::serverUnreachableMessage(told)
                                                                     : db::fileUnreachableMessage(path, told));
        }
    };
    LostDatabase lost{db, {}};

    lost.lose();
    if (!testsupport::TestDb::onPostgres()) {
        expectUnreachable([&] { count(); }, db::Lost::Read);
        expectUnreachable([&] { count(); }, db::Lost::Read);
        EXPECT_FALSE(QFile::exists(path)) << "no empty database made in its place";
        lost.back();
    }
    EXPECT_EQ(count(), 1) << "opened again by the next statement";

    {
        db::Transaction tx(db.conn());
        db.exec("insert into Hemodialysis..tbNames (Code) values (?)", {"T1"});
        lost.lose();
        expectUnreachable(
            [&] {
                db.exec("insert into Hemodialysis..tbNames (Code) values (?)", {"T2"});
                tx.commit();
            },
            db::Lost::Save);
        expectUnreachable([&] { db.exec("insert into Hemodialysis..tbNames (Code) values (?)", {"T3"}); },
                          db::Lost::Save);
        lost.back();
    }
    EXPECT_EQ(db->transactionDepth(), 0);
    const db::Recordset rs = db.query("select Code from Hemodialysis..tbNames order by Code");
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.text("Code"), "K1");
}

TEST_F(ConnectionTest, TransactionRollsBackUnlessCommitted) {
    {
        db::Transaction tx(db.conn());
        db.exec("insert into Hemodialysis..tbNames (Code) values (?)", {"T1"});
    }
    EXPECT_EQ(db.scalar("select count(*) from Hemodialysis..tbNames").toInt(), 0);
    {
        db::Transaction outer(db.conn());
        db.exec("insert into Hemodialysis..tbNames (Code) values (?)", {"T2"});
        {
            db::Transaction inner(db.conn());
            db.exec("insert into Hemodialysis..tbNames (Code) values (?)", {"T3"});
        }   // the inner part alone is undone
        outer.commit();
    }
    const db::Recordset rs = db.query("select Code from Hemodialysis..tbNames order by Code");
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.text("Code"), "T2");
    EXPECT_EQ(db->transactionDepth(), 0);
}

TEST_F(ConnectionTest, ProceduresAreCalledByNameWithoutRegardToCase) {
    db->procedures().add("Hemodialysis..spEcho", [](db::Connection&, const db::Args& a) {
        return db::Recordset({"Value", "Count"}, {a.at(0), a.size()});
    }, 1);
    const db::Recordset rs = db->call("HEMODIALYSIS.dbo.SPECHO", {"x"});
    EXPECT_EQ(rs.text("Value"), "x");
    EXPECT_EQ(db->procedures().paramCount("hemodialysis..specho"), 1);
    try {
        db->call("Hemodialysis..spMissing");
        FAIL() << "expected an error";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().contains("Hemodialysis..spMissing"));
    }
}

TEST_F(ConnectionTest, ClockCanBePinned) {
    const QDateTime at(QDate(2026, 12, 25), QTime(17, 0, 1));
    db->pinClock(at);
    EXPECT_EQ(db->now(), at);
    EXPECT_EQ(db->today(), QDate(2026, 12, 25));
    db->unpinClock();
    EXPECT_LE(qAbs(db->now().secsTo(QDateTime::currentDateTime())), 5);
}

TEST_F(ConnectionTest, CounterDrawsEachNumberOnce) {
    EXPECT_EQ(db->increment("Hemodialysis..tbCounter", "Value", "Name = ?", {"SLIP"}), 1);
    EXPECT_EQ(db->increment("Hemodialysis..tbCounter", "Value", "Name = ?", {"SLIP"}), 2);
    EXPECT_THROW(db->increment("Hemodialysis..tbCounter", "Value", "Name = ?", {"NONE"}), db::Error);
}

TEST_F(ConnectionTest, CounterIsAtomicAcrossConnections) {
    // Four workstations draw numbers at once; none may get the same number.
    constexpr int kThreads = 4, kDraws = 25;
    std::vector<std::vector<qint64>> drawn(kThreads);
    std::atomic<int> failures{0};
    std::vector<QThread*> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.push_back(QThread::create([&, t] {
            try {
                auto c = db::Connection::open(db.settings());
                for (int i = 0; i < kDraws; ++i)
                    drawn[t].push_back(c->increment("Hemodialysis..tbCounter", "Value", "Name = ?", {"SLIP"}));
            } catch (const db::Error&) {
                ++failures;
            }
        }));
        threads.back()->start();
    }
    for (QThread* th : threads) { th->wait(); delete th; }
    ASSERT_EQ(failures.load(), 0);
    std::set<qint64> all;
    for (const auto& v : drawn) all.insert(v.begin(), v.end());
    EXPECT_EQ(all.size(), size_t(kThreads * kDraws));
    EXPECT_EQ(*all.rbegin(), kThreads * kDraws);
}

// Names typed in any case find their rows on both engines, accented letters too.
TEST_F(ConnectionTest, SearchesFoldCaseBeyondAscii) {
    for (const char* name : {"PEÑA, JOSÉ", "DELA CRUZ", "ÑOÑO 50%"})
        db.exec("insert into Hemodialysis..tbNames (Code, Name) values (?, ?)", {QString::fromUtf8(name).left(4), QString::fromUtf8(name)});
    auto like = [&](const QString& pattern) {
        return db.scalar("select count(*) from Hemodialysis..tbNames where Name like ? escape '\\'", {pattern}).toInt();
    };
    const struct { const char* why; QString pattern; int found; } kCases[] = {
        {"accented prefix in lower case", db::likePrefix(QString::fromUtf8("peña")), 1},
        {"accented word inside", db::likeContains(QString::fromUtf8("josé")), 1},
        {"one character for a wildcard", QString::fromUtf8("p_ña%"), 1},
        {"typed percent sign is a percent sign", db::likeContains(QString::fromUtf8("ñoño 50%")), 1},
        {"typed underscore is an underscore", db::likePrefix(QString::fromUtf8("p_ña")), 0},
        {"different letter", db::likePrefix(QString::fromUtf8("pena")), 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(like(c.pattern), c.found);
    }
    EXPECT_EQ(db.scalar("select Code from Hemodialysis..tbNames where upper(Name) = upper(?)",
                        {QString::fromUtf8("peña, josé")}).toString(), QString::fromUtf8("PEÑA"));
    EXPECT_EQ(db.scalar("select lower(?)", {QString::fromUtf8("ÑOÑO")}).toString(), QString::fromUtf8("ñoño"));
    EXPECT_TRUE(db.scalar("select upper(Name) from Hemodialysis..tbNames where Code = ?", {"none"}).isNull());
}

// A name is found with or without its marks, alike on both engines: the engine's
// translate() with the table gives what withoutMarks() gives for every letter
// of the table, and translate() itself replaces and drops as PostgreSQL's does.
TEST_F(ConnectionTest, NamesCompareWithoutTheirMarks) {
    QString latin;
    for (char16_t u = 0xC0; u <= 0x17F; ++u) latin += QChar(u);
    const QString plain = db::withoutMarks(latin);
    EXPECT_EQ(db.scalar("select " + db::unmarked(QStringLiteral("?")), {latin}).toString(), plain);
    EXPECT_EQ(db::withoutMarks(QString::fromUtf8("ÁÉÍÓÚÜÑáéíóúüñÇØŁĂőŸÿ")), QStringLiteral("AEIOUUNaeiouunCOLAoYy"));
    EXPECT_EQ(db::withoutMarks(QString::fromUtf8("ÆßÐÞ×÷ 1.'")), QString::fromUtf8("ÆßÐÞ×÷ 1.'")) << "no plain letter of their own";
    EXPECT_EQ(db.scalar("select translate(?, ?, ?)", {QString::fromUtf8("PEÑAS"), QString::fromUtf8("ÑS"), "N"}).toString(),
              QStringLiteral("PENA"));
    EXPECT_TRUE(db.scalar("select translate(?, 'A', 'B')", {QVariant()}).isNull());

    for (const char* name : {"PEÑA, JOSÉ", "ÑOÑO 50%", "PENALOSA"})
        db.exec("insert into Hemodialysis..tbNames (Code, Name) values (?, ?)", {QString::fromUtf8(name).left(4), QString::fromUtf8(name)});
    const struct { const char* typed; QStringList found; } kCases[] = {
        {"PENA", {"PENA", "PEÑA"}}, {"pen", {"PENA", "PEÑA"}}, {"peña", {"PENA", "PEÑA"}}, {"nono 5", {"ÑOÑO"}},
        {"ÑOÑO 50%", {"ÑOÑO"}}, {"PEÑAS", {}}, {"ñ_ñ", {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.typed);
        const auto rs = db.query("select Code from Hemodialysis..tbNames where " + db::nameStartsWith(QStringLiteral("Name")),
                                 {db::namePrefix(QString::fromUtf8(c.typed))});
        QStringList found;
        for (int r = 0; r < rs.RecordCount(); ++r) found << rs.value(r, 0).toString();
        found.sort();
        EXPECT_EQ(found, c.found);
    }
}

// The marked-letter table against Unicode itself: every letter of Latin-1 and
// Latin Extended-A that Unicode decomposes into a plain Latin letter and
// combining marks folds to that letter, in the program and in the engine. A
// letter left out of the table is a name that cannot be found without its marks.
TEST_F(ConnectionTest, EveryLetterThatIsAPlainLetterWithMarksFoldsToIt) {
    QString marked, plain;
    for (char16_t u = 0xC0; u <= 0x17F; ++u) {
        QString parts(QChar{u});
        while (parts.at(0).decompositionTag() == QChar::Canonical)
            parts.replace(0, 1, parts.at(0).decomposition());
        const bool marks = std::all_of(parts.cbegin() + 1, parts.cend(),
                                       [](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
        if (parts.size() < 2 || parts.at(0).unicode() >= 0x80 || !parts.at(0).isLetter() || !marks)
            continue;
        marked += QChar{u};
        plain += parts.at(0);
    }
    ASSERT_EQ(marked.size(), 161) << "Unicode's letters with marks from À to ſ";
    for (qsizetype i = 0; i < marked.size(); ++i)
        EXPECT_EQ(db::withoutMarks(marked.mid(i, 1)), plain.mid(i, 1)) << marked.mid(i, 1).toStdString();
    EXPECT_EQ(db.scalar("select " + db::unmarked(QStringLiteral("?")), {marked}).toString(), plain);
}

// A NUL pasted into a box is refused before it reaches the engine, with a clear
// message that does not echo the value; nothing is written.
TEST_F(ConnectionTest, ValueWithNulIsRefused) {
    const QString pasted = QStringLiteral("DELA") + QChar(0) + QStringLiteral("CRUZ");
    try {
        db.exec("insert into Hemodialysis..tbNames (Code, Name) values (?, ?)", {"N1", pasted});
        FAIL() << "expected an error";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().contains("NUL character")) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains("CRUZ"));
    }
    EXPECT_THROW(db.query("select * from Hemodialysis..tbNames where Name = ?", {pasted}), db::Error);
    EXPECT_EQ(db.scalar("select count(*) from Hemodialysis..tbNames").toInt(), 0);
}

// Text longer than its column is refused on both engines with one message that
// names the field too long, not another long value of the statement; nothing is
// written. A database filled on SQLite must move to a server.
TEST_F(ConnectionTest, TooLongTextIsRefusedOnBothEnginesNamingItsField) {
    db.exec("create table Hemodialysis..tbSpecimens (PatientName varchar(50), SpecimenID varchar(20), Note text, "
            "Code char(4))");
    const QString name30(30, QLatin1Char('P'));
    const QString emoji20 = QString::fromUtf8("\xF0\x9F\x98\x80").repeated(20);   // 20 characters, 40 UTF-16 units
    const QString ok;
    const Case kCases[] = {
        {"the longer field fits, the shorter does not",
         "insert into Hemodialysis..tbSpecimens (PatientName, SpecimenID) values (?, ?)", {name30, QString(25, 'S')},
         "SpecimenID holds at most 20 characters; the value given has 25. Shorten it and try again."},
        {"exactly the limit, in letters beyond Latin",
         "insert into Hemodialysis..tbSpecimens (PatientName, SpecimenID) values (?, ?)",
         {name30, QString::fromUtf8("Ñ").repeated(20)}, ok},
        {"characters, not UTF-16 units, are counted",
         "insert into Hemodialysis..tbSpecimens (SpecimenID) values (?)", {emoji20}, ok},
        {"blanks past the limit are no text", "insert into Hemodialysis..tbSpecimens (SpecimenID) values (?)",
         {QString(20, 'S') + "   "}, ok},
        {"a value inside coalesce", "insert into Hemodialysis..tbSpecimens (PatientName, SpecimenID) values (?, coalesce(?, ''))",
         {name30, QString(21, 'S')}, "SpecimenID holds at most 20 characters; the value given has 21. Shorten it and try again."},
        {"a column named in another case", "insert into hemodialysis..TBSPECIMENS (specimenid) values (?)",
         {QString(22, 'S')}, "specimenid holds at most 20 characters; the value given has 22. Shorten it and try again."},
        {"a fixed-length field", "insert into Hemodialysis..tbSpecimens (Code) values (?)", {"ABCDE"},
         "Code holds at most 4 characters; the value given has 5. Shorten it and try again."},
        {"10 kB in a field without a limit", "insert into Hemodialysis..tbSpecimens (Note) values (?)",
         {QString(10240, 'N')}, ok},
        {"an update names the field it sets",
         "update Hemodialysis..tbSpecimens set Note = ?, PatientName = ? where SpecimenID = ?",
         {QString(300, 'N'), QString(51, 'P'), "S1"},
         "PatientName holds at most 50 characters; the value given has 51. Shorten it and try again."},
        {"a long value looked for is not stored", "update Hemodialysis..tbSpecimens set SpecimenID = ? where PatientName = ?",
         {"S2", QString(80, 'P')}, ok},
    };
    expectStoredOrRefused("Hemodialysis..tbSpecimens", kCases);
    EXPECT_EQ(db.scalar("select count(*) from Hemodialysis..tbSpecimens where SpecimenID = ?", {emoji20}).toInt(), 1);

    // A column added later is known to the check at once.
    db.exec("alter table Hemodialysis..tbSpecimens add column Tube varchar(3)");
    EXPECT_THROW(db.exec("insert into Hemodialysis..tbSpecimens (Tube) values (?)", {"EDTA"}), db::Error);

    // The lengths a window gives its boxes, so that typing stops where the save would refuse.
    const struct { const char* table; const char* column; int length; } kLengths[] = {
        {"Hemodialysis..tbSpecimens", "SpecimenID", 20}, {"hemodialysis..TBSPECIMENS", "patientname", 50},
        {"Hemodialysis..tbSpecimens", "Code", 4},        {"Hemodialysis..tbSpecimens", "Tube", 3},
        {"Hemodialysis..tbSpecimens", "Note", 0},        {"Hemodialysis..tbSpecimens", "NoSuchColumn", 0},
        {"Hemodialysis..tbNoSuchTable", "Note", 0},
    };
    for (const auto& l : kLengths)
        EXPECT_EQ(db::declaredLengths(db.conn(), QLatin1String(l.table)).value(QString::fromLatin1(l.column).toLower(), 0),
                  l.length)
            << l.table << l.column;
}

// What the tables declare is read again where another connection may have changed
// them meanwhile: once the schema's lock is held (an upgrade elsewhere waited for), and
// once the connection is opened again. A column widened by another workstation then
// takes the longer value.
TEST_F(ConnectionTest, AColumnWidenedElsewhereTakesTheLongerValueAfterTheSchemasLockAndAfterAReconnect) {
    constexpr auto kWrite = "insert into Hemodialysis..tbNotes (Note) values (?)";
    const QString longer(15, QLatin1Char('N'));
    const struct {
        const char* why;
        std::function<void(db::Connection&)> readAgain;
        std::function<void(db::Connection&)> write;
    } kCases[] = {
        {"the schema's lock held", [](db::Connection&) {},
         [&](db::Connection& c) {
             db::Transaction tx(c);
             c.lockSchema(QStringLiteral("schema"));
             c.exec(kWrite, {longer});
             tx.commit();
         }},
        {"the connection opened again",
         [this](db::Connection& c) {
             if (!testsupport::TestDb::onPostgres()) return c.reopen();
             // Its session ended by the server (awaited): the next statement opens a new one.
             db.scalar("select pg_terminate_backend(?, 5000)", {c.scalar("select pg_backend_pid()")});
         },
         [&](db::Connection& c) { c.exec(kWrite, {longer}); }},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.why);
        db.exec("drop table if exists Hemodialysis..tbNotes");
        db.exec("create table Hemodialysis..tbNotes (Note varchar(10))");
        const auto c = db::Connection::open(db.settings());
        c->exec(kWrite, {"short"});   // what the table declares, read
        try {
            c->exec(kWrite, {longer});
            ADD_FAILURE() << "a value longer than the column was taken";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.message(), "Note holds at most 10 characters; the value given has 15. Shorten it and try again.");
        }
        // Another workstation's upgrade widens the column.
        db.exec("drop table Hemodialysis..tbNotes");
        db.exec("create table Hemodialysis..tbNotes (Note varchar(20))");
        k.readAgain(*c);
        EXPECT_NO_THROW(k.write(*c));
        EXPECT_EQ(db.scalar("select count(*) from Hemodialysis..tbNotes where Note = ?", {longer}).toInt(), 1);
    }
}

// Blanks past a column's length are dropped, and nothing else, on both engines
// alike: a row reads back the same from SQLite as from PostgreSQL.
TEST_F(ConnectionTest, BlanksPastAColumnsLengthAreDroppedAlikeOnBothEngines) {
    db.exec("create table Hemodialysis..tbTubes (ID integer, Label varchar(4))");
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    const struct { const char* why; QString given; QString stored; } kCases[] = {
        {"blanks past the length", "ABC     ", "ABC "},
        {"a full column, blanks inside", "A B ", "A B "},
        {"blanks within the length stay", "AB ", "AB "},
        {"blanks alone", QString(6, ' '), QString(4, ' ')},
        {"characters, not UTF-16 units, are counted", smile.repeated(4) + "  ", smile.repeated(4)},
    };
    int id = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        db.exec("insert into Hemodialysis..tbTubes (ID, Label) values (?, ?)", {++id, c.given});
        EXPECT_EQ(db.scalar("select Label from Hemodialysis..tbTubes where ID = ?", {id}).toString(), c.stored);
        db.exec("update Hemodialysis..tbTubes set Label = ? where ID = ?", {"X", id});
        db.exec("update Hemodialysis..tbTubes set Label = ? where ID = ?", {c.given, id});
        EXPECT_EQ(db.scalar("select Label from Hemodialysis..tbTubes where ID = ?", {id}).toString(), c.stored);
    }
    // A value looked for keeps its blanks: only what is stored is cut.
    EXPECT_EQ(db.scalar("select count(*) from Hemodialysis..tbTubes where Label = ?", {"ABC     "}).toInt(), 0);
    // A tab is text, not a blank: past the length it is refused.
    EXPECT_THROW(db.exec("insert into Hemodialysis..tbTubes (ID, Label) values (?, ?)", {99, "ABCD\t"}), db::Error);
}

// A number beyond its column's declared precision is refused on both engines with
// one message naming the field (SQLite would keep it, PostgreSQL would refuse it
// with its own words); what fits once rounded to the scale is stored.
TEST_F(ConnectionTest, NumbersBeyondTheirPrecisionAreRefusedOnBothEnginesNamingTheField) {
    db.exec("create table Hemodialysis..tbLines (Item varchar(10), Amount numeric(14,2), Quantity numeric(12,2), "
            "Counted integer)");
    const QString ok;
    const QString tooLarge = "Amount holds at most 12 digits before the decimal point; the value given, %1, has more. "
                             "Correct it and try again.";
    const Case kCases[] = {
        {"the largest amount", "insert into Hemodialysis..tbLines (Item, Amount) values (?, ?)", {"A", 999999999999.99}, ok},
        {"10^12", "insert into Hemodialysis..tbLines (Item, Amount) values (?, ?)", {"B", 1e12},
         tooLarge.arg("1000000000000.00")},
        {"a negative amount (a discount)", "insert into Hemodialysis..tbLines (Amount) values (?)", {-1e12},
         tooLarge.arg("-1000000000000.00")},
        {"rounded up past the limit", "insert into Hemodialysis..tbLines (Amount) values (?)", {999999999999.996},
         tooLarge.arg("1000000000000.00")},
        {"a whole number", "insert into Hemodialysis..tbLines (Amount) values (?)", {qint64(5000000000000)},
         tooLarge.arg("5000000000000.00")},
        {"a number given as text", "insert into Hemodialysis..tbLines (Amount) values (?)", {"12345678901234"},
         tooLarge.arg("12345678901234.00")},
        {"another field, named", "update Hemodialysis..tbLines set Quantity = ? where Item = ?", {1e10, "A"},
         "Quantity holds at most 10 digits before the decimal point; the value given, 10000000000.00, has more. "
         "Correct it and try again."},
        {"a large number looked for is not stored", "update Hemodialysis..tbLines set Counted = ? where Amount < ?",
         {1, 1e20}, ok},
        {"an integer column has no declared precision", "insert into Hemodialysis..tbLines (Counted) values (?)",
         {2000000000}, ok},
    };
    expectStoredOrRefused("Hemodialysis..tbLines", kCases);
    EXPECT_DOUBLE_EQ(db.scalar("select Amount from Hemodialysis..tbLines where Item = 'A'").toDouble(), 999999999999.99);
}

// Two workstations rewrite one owner's lines at once (delete, then insert under
// a unique key): the second waits for the first and then replaces its rows.
TEST_F(ConnectionTest, RewritesOfOneThingQueue) {
    db.exec("create table Hemodialysis..tbLines (Owner varchar(10), RowNumber integer, Tag varchar(10))");
    db.exec("create unique index ux_lines on Hemodialysis..tbLines (Owner, RowNumber)");
    auto rewrite = [](db::Connection& c, const QString& tag, int pauseMs) {
        db::rewriteRows(c, "Hemodialysis..tbLines", "A", [&] {
            c.exec("delete from Hemodialysis..tbLines where Owner = ?", {"A"});
            for (int row = 1; row <= 3; ++row)
                c.exec("insert into Hemodialysis..tbLines (Owner, RowNumber, Tag) values (?, ?, ?)", {"A", row, tag});
            QThread::msleep(pauseMs);
        });
    };
    std::atomic<bool> started{false};
    QString firstError;
    QThread* first = QThread::create([&] {
        try {
            auto c = db::Connection::open(db.settings());
            db::rewriteRows(*c, "Hemodialysis..tbLines", "A", [&] {
                c->exec("insert into Hemodialysis..tbLines (Owner, RowNumber, Tag) values (?, ?, ?)", {"A", 1, "FIRST"});
                started = true;
                QThread::msleep(300);
            });
        } catch (const db::Error& e) {
            firstError = e.message();
            started = true;
        }
    });
    first->start();
    while (!started) QThread::msleep(5);
    EXPECT_NO_THROW(rewrite(db.conn(), "SECOND", 0));
    first->wait();
    delete first;
    EXPECT_EQ(firstError, QString());
    EXPECT_EQ(db.scalar("select count(*) from Hemodialysis..tbLines where Tag = ?", {"SECOND"}).toInt(), 3);
    EXPECT_EQ(db.scalar("select count(*) from Hemodialysis..tbLines").toInt(), 3);
    db::Transaction tx(db.conn());
    EXPECT_NO_THROW(db->lock("Hemodialysis..tbLines", "A"));
    tx.commit();
    EXPECT_THROW(db->lock("Hemodialysis..tbLines", "A"), db::Error);   // only inside a transaction
}

// A full disk refuses the save in words that say so and name where the database
// is; nothing of it is kept, and the same save goes through once there is room.
TEST_F(ConnectionTest, AFullDiskIsToldInWordsAndTheSameSaveGoesThroughOnceThereIsRoom) {
    if (testsupport::TestDb::onPostgres()) GTEST_SKIP() << "the embedded database's own disk";
    db.exec("create table Hemodialysis..tbNotes (Note text)");
    const int pages = db.scalar("pragma page_count").toInt();
    db.scalar(QStringLiteral("pragma max_page_count = %1").arg(pages + 2));   // a disk with two pages left
    auto save = [&] {
        db::Transaction tx(db.conn());
        db.exec("insert into Hemodialysis..tbNames (Code) values (?)", {"F1"});
        db.exec("insert into Hemodialysis..tbNotes (Note) values (?)", {QString(64 * 1024, 'N')});
        tx.commit();
    };
    try {
        save();
        ADD_FAILURE() << "expected a refusal";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), db::diskFullMessage(QFileInfo(db.settings().sqlitePath).absolutePath()));
        EXPECT_FALSE(e.unreachable());
    }
    EXPECT_EQ(db.scalar("select count(*) from Hemodialysis..tbNames").toInt(), 0);
    db.scalar("pragma max_page_count = 1073741823");
    EXPECT_NO_THROW(save());
    EXPECT_EQ(db.scalar("select count(*) from Hemodialysis..tbNames").toInt(), 1);
}

// The server's notices ("... already exists, skipping") are nobody's business on
// standard error, where the admin tool's own lines go.
TEST_F(ConnectionTest, ServerNoticesStayOffStandardError) {
    if (!testsupport::TestDb::onPostgres()) GTEST_SKIP() << "PostgreSQL only (HEMO_TEST_PG)";
    QTemporaryDir dir;
    const QByteArray captured = QFile::encodeName(dir.filePath("stderr.txt"));
    std::fflush(stderr);
    const int saved = ::dup(2);
    const int file = ::open(captured.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    ::dup2(file, 2);
    ::close(file);
    db->ensureDatabases({"Hemodialysis"});
    db.exec("drop table if exists Hemodialysis..tbNoSuchTable");
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    QFile out(QString::fromLocal8Bit(captured));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), QByteArray());
}

// A running program works on one database from its start to its end. A sign-in's
// connection on another database is refused; and the program's connection, opened
// again after it was lost, refuses another database in its place (another file put
// where the embedded one was; on the server, the database made again under its
// name), in words, nothing done there, and stays closed: each next statement is
// refused alike. The embedded file it started on put back, it goes on.
TEST(OneDatabase, AnotherDatabaseIsRefusedAtASignInAndWhenTheConnectionIsOpenedAgain) {
    const db::ProgramDatabase program;
    const bool pg = testsupport::TestDb::onPostgres();
    QTemporaryDir dir;
    const QString name = QStringLiteral("hemo_onedb_%1").arg(QCoreApplication::applicationPid());
    std::unique_ptr<db::Connection> admin;
    // Dropped with the test's own sessions in it ended first: a plain drop then waits for
    // an autovacuum worker that has just begun on the new database, where a forced drop is
    // refused, since this role may not end the server's own processes.
    const auto drop = [&](const QString& d) {
        admin->exec("select pg_terminate_backend(pid, 5000) from pg_stat_activity "
                    "where datname = ? and usename = current_user and pid <> pg_backend_pid()", {d});
        admin->exec(QStringLiteral("drop database if exists ") + d);
    };
    const auto settingsOf = [&](const QString& file) {
        if (pg) return testsupport::postgresSettings(file.isEmpty() ? name : file);
        db::Settings s;
        s.sqlitePath = dir.filePath(file.isEmpty() ? QStringLiteral("hemo.db") : file);
        return s;
    };
    const auto make = [&](const QString& file, int rows) {
        if (pg) admin->exec(QStringLiteral("create database ") + (file.isEmpty() ? name : file));
        auto c = db::Connection::open(settingsOf(file));
        c->exec("create table tbRows (N integer)");
        for (int n = 0; n < rows; ++n) c->exec("insert into tbRows (N) values (?)", {n});
    };
    if (pg) {
        admin = db::Connection::open(testsupport::postgresSettings(QStringLiteral("postgres")));
        for (const QString& d : {name, name + QStringLiteral("_other")}) drop(d);
    }
    const auto dropped = qScopeGuard([&] {
        if (admin)
            for (const QString& d : {name, name + QStringLiteral("_other")}) drop(d);
    });
    const QString otherFile = pg ? name + QStringLiteral("_other") : QStringLiteral("other.db");
    make({}, 1);
    make(otherFile, 2);

    auto c = db::Connection::open(settingsOf({}));
    db::holdToProgramsDatabase(*c);   // the start's sign-in names the program's database
    const auto rows = [&c] { return c->scalar("select count(*) from tbRows").toInt(); };
    ASSERT_EQ(rows(), 1);
    const QString startedOn = c->settings().describe();

    {
        auto unlock = db::Connection::open(settingsOf(otherFile));
        try {
            db::holdToProgramsDatabase(*unlock);
            ADD_FAILURE() << "a sign-in on another database was taken";
        } catch (const db::AnotherDatabase& e) {
            EXPECT_EQ(e.message(), db::anotherDatabaseMessage(unlock->settings().describe(), startedOn));
        }
    }

    // Another database where the program's was, while its connection is away.
    if (pg) {
        drop(name);
        make({}, 3);
    } else {
        ASSERT_EQ(::rename(QFile::encodeName(dir.filePath("hemo.db")).constData(),
                           QFile::encodeName(dir.filePath("started-on.db")).constData()), 0);
        ASSERT_EQ(::rename(QFile::encodeName(dir.filePath(otherFile)).constData(),
                           QFile::encodeName(dir.filePath("hemo.db")).constData()), 0);
    }
    const QString refusal = db::anotherDatabaseMessage(startedOn, startedOn);
    int refused = 0;
    for (int n = 0; n < 4; ++n) {
        try {
            ADD_FAILURE() << "another database was taken: " << rows() << " rows";
        } catch (const db::Error& e) {
            // (First the connection is found lost; then every opening again is refused.)
            if (e.unreachable() && refused == 0) continue;
            EXPECT_EQ(e.message(), refusal);
            EXPECT_FALSE(e.unreachable());
            ++refused;
        }
    }
    EXPECT_GE(refused, 3) << "each next statement is refused alike";
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("The settings name the ") + startedOn));
    if (!pg) {
        ASSERT_EQ(::rename(QFile::encodeName(dir.filePath("started-on.db")).constData(),
                           QFile::encodeName(dir.filePath("hemo.db")).constData()), 0);
        EXPECT_EQ(rows(), 1) << "the program's own database back: it goes on";
    }
}

TEST(ConnectionOpen, ReportsFilesThatAreNotDatabases) {
    QTemporaryDir dir;
    const QString path = dir.filePath("notes.db");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    db::Settings s;
    s.sqlitePath = path;
    try {
        db::Connection::open(s);
        FAIL() << "expected an error";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
        EXPECT_TRUE(inWordsOnly(e.message()));
    }
}

TEST(ConnectionOpen, ReportsAnUnreachableServer) {
    db::Settings s;
    s.engine = db::Engine::PostgreSQL;
    s.host = "127.0.0.1";
    s.port = 1;   // nothing listens there
    s.database = "hemo";
    s.user = "nobody";
    try {
        db::Connection::open(s);
        FAIL() << "expected an error";
    } catch (const db::Error& e) {
        EXPECT_TRUE(inWordsOnly(e.message()));
    }
}

// The statement layer hands every write to the suite's watch, with where it ran: in a
// window's save (under its key), as a record nobody waits for, or as a step of its
// own; reads are not writes. On either engine.
TEST_F(ConnectionTest, EveryWriteIsHandedToTheWatchWithItsRoad) {
    db.exec("create table Hemodialysis..tbSaveReceipt (SaveKey char(32) primary key, WindowName varchar(60) not null, "
            "EmployeeCode varchar(20), SavedAt timestamp not null, Reference varchar(60))");
    QList<db::WriteSeen> seen;
    const db::WriteWatch before = db::watchWrites([&seen](const db::WriteSeen& w) { seen << w; });
    const auto restore = qScopeGuard([&before] { db::watchWrites(before); });
    db::Connection& c = db.conn();
    const QString insert = QStringLiteral("insert into Hemodialysis..tbNames (Code, Name) values (?, ?)");
    const auto roads = [&seen, &insert] {
        QList<db::WriteRoad> out;
        for (const db::WriteSeen& w : std::exchange(seen, {}))
            if (w.sql == insert) out << w.road;
        return out;
    };
    {
        db::SaveKey key;
        key.window = QStringLiteral("Names");
        const db::SavingUnder under(c, key);
        db::Transaction tx(c);
        c.exec(insert, {"A", "SAVED"});
        c.send(insert, {"B", "SENT"});
        tx.commit();
    }
    EXPECT_EQ(roads(), (QList<db::WriteRoad>{db::WriteRoad::Save, db::WriteRoad::Save})) << "a window's save";
    c.exec(insert, {"C", "ALONE"});
    {
        db::Transaction tx(c);
        c.exec(insert, {"D", "A STEP"});
        tx.commit();
    }
    EXPECT_EQ(roads(), (QList<db::WriteRoad>{db::WriteRoad::Step, db::WriteRoad::Step})) << "steps of their own";
    c.defer(insert, {"E", "RECORDED"});
    c.query("select count(*) from Hemodialysis..tbNames");
    EXPECT_EQ(roads(), QList<db::WriteRoad>{db::WriteRoad::Record}) << "a record";
    EXPECT_EQ(db.scalar("select count(*) from Hemodialysis..tbNames").toInt(), 5);
    EXPECT_TRUE(seen.isEmpty()) << "a read is no write";
}

} // namespace
