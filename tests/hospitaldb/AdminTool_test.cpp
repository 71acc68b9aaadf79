#include "hospitaldb/AccessCodes.h"
#include "hospitaldb/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/components/ComponentSettings.h"
#include "platform/db/Connection.h"
#include "support/LostServer.h"
#include "support/Pooler.h"
#include "support/PrivateServer.h"
#include "support/Readme.h"
#include "support/Relay.h"
#include "support/TestDb.h"
#include "upgrade/EarlierDatabase.h"
#include "HemoPaths.h"

using namespace hospitaldb;

namespace {

std::unique_ptr<db::Connection> openSqlite(const QString& path) {
    db::Settings s;
    s.engine = db::Engine::SQLite;
    s.sqlitePath = path;
    return db::Connection::open(s);
}

struct Result {
    int exitCode = -1;
    QString out, err;
};

// Runs the admin tool with its own config and data places, so that the
// workstation's real settings file and database are never touched.
struct AdminTool : ::testing::Test {
    QTemporaryDir home;
    QString dbPath = home.filePath("unit.db");
    // The commands' main road also runs on PostgreSQL when the tests do.
    std::unique_ptr<testsupport::TestDb> pg = testsupport::TestDb::onPostgres()
        ? std::make_unique<testsupport::TestDb>(testsupport::TestDb::Schema::None) : nullptr;

    QString workingFolder;   ///< where the tool runs (the tests' own when empty)

    QStringList target() const { return pg ? targetOf(pg->settings()) : QStringList{"--sqlite", dbPath}; }
    static QStringList targetOf(const db::Settings& s) {
        if (s.engine == db::Engine::SQLite)
            return {"--sqlite", s.sqlitePath};
        return {"--pg", QStringLiteral("host=%1 port=%2 dbname=%3 user=%4").arg(s.host).arg(s.port).arg(s.database, s.user)};
    }
    std::unique_ptr<db::Connection> open() const {
        return pg ? db::Connection::open(pg->settings()) : openSqlite(dbPath);
    }

    Result run(const QStringList& args, const QByteArray& input = {}, const QStringList& env = {}) {
        auto p = start(args, input, env);
        return finish(*p);
    }
    std::unique_ptr<QProcess> start(const QStringList& args, const QByteArray& input = {}, const QStringList& env = {}) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("XDG_CONFIG_HOME", home.filePath("config"));
        e.insert("XDG_DATA_HOME", home.filePath("data"));
        e.remove("PGPASSWORD");
        if (pg)
            e.insert("PGPASSWORD", pg->settings().password);
        for (const QString& kv : env) {
            if (kv.contains('='))
                e.insert(kv.section('=', 0, 0), kv.section('=', 1));
            else
                e.remove(kv);   // a name alone: not set
        }
        p->setProcessEnvironment(e);
        if (!workingFolder.isEmpty()) p->setWorkingDirectory(workingFolder);
        p->start(HEMO_ADMIN_TOOL, args);
        p->write(input);
        p->closeWriteChannel();
        return p;
    }
    static Result finish(QProcess& p) {
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return {};
        }
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    Result onDb(QStringList args, const QByteArray& input = {}) {
        return run(target() + args, input);
    }
    bool signsIn(const QString& code, const QString& access) {
        auto c = open();
        registerProcedures(c->procedures());
        const QString cipher = encipherAccessCode(access, QString::fromLatin1(kDefaultAccessCodeKey));
        return c->call("Password..spSignIn_Check", {code, cipher}).RecordCount() == 1;
    }
};

} // namespace

TEST_F(AdminTool, CommandsBuildAUsableDatabase) {
    Result r = run(target() << "init", {}, {"TZ=Asia/Manila"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Nothing but the tool's own words: no notice of the server's ("relation ... already exists, skipping").
    EXPECT_EQ(r.err, QString());
    // On a server, the database's sessions keep the ward's time: the admin machine's zone.
    if (pg) {
        EXPECT_TRUE(r.out.contains("Set the time zone of the database to Asia/Manila (this machine's)"))
            << r.out.toStdString();
        EXPECT_EQ(open()->scalar("select current_setting('TimeZone')").toString(), QStringLiteral("Asia/Manila"));
    }
    r = onDb({"version"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Program schema version: %1").arg(latestSchemaVersion())));
    EXPECT_TRUE(r.out.contains(QStringLiteral("Database schema version: %1").arg(latestSchemaVersion())));

    r = onDb({"demo"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, QString());
    EXPECT_TRUE(signsIn("1001", "nurse1"));
    {
        // The program hashes access codes at the interactive cost (the tests themselves hash at the least).
        auto c = open();
        const QString stored =
            c->scalar("select AccessCode from Password..tbPasswordMaster where EmployeeID = ?", {"1001"}).toString();
        EXPECT_TRUE(stored.startsWith(QLatin1String("$argon2id$v=19$m=65536,t=2,p=1$"))) << stored.toStdString();
    }

    r = onDb({"add-user", "2001", "SMITH", "JOHN", "--rights", "isRegister,ISREPORTS"}, "secret\n");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains("secret"));
    EXPECT_TRUE(signsIn("2001", "secret"));
    {
        auto c = open();
        const auto rights = c->query("select * from Hemodialysis..tbHemoUserSetting where EmpID = ?", {"2001"});
        ASSERT_EQ(rights.RecordCount(), 1);
        EXPECT_TRUE(rights.flag("isRegister"));
        EXPECT_TRUE(rights.flag("isReports"));
        EXPECT_FALSE(rights.flag("isPostCharge"));
        EXPECT_EQ(c->query("select * from Password..tbPasswordMaster where AccessCode like ?", {"%secret%"})
                      .RecordCount(),
                  0);
    }

    r = onDb({"set-access-code", "2001"}, "changed\n");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(signsIn("2001", "secret"));
    EXPECT_TRUE(signsIn("2001", "changed"));

    r = onDb({"set-supervisor-password"}, "boss\n");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(verifySecret("boss", open()->scalar("select OPDPassword from Patient_Data..tbHospitalInfo")
                                         .toString()));

    r = onDb({"upgrade"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("already at version"));
}

TEST_F(AdminTool, WithoutADatabaseOptionItUsesTheProgramsDefaultDatabase) {
    Result r = run({"version"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("does not exist")) << r.err.toStdString();

    r = run({"init"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(home.filePath("data/hemodialysis/hemodialysis.db")));
}

TEST_F(AdminTool, BadInputIsExplainedAndChangesNothing) {
    ASSERT_EQ(run({"--sqlite", dbPath, "init"}).exitCode, 0);
    ASSERT_EQ(run({"--sqlite", dbPath, "demo"}).exitCode, 0);
    QFile notSqlite(home.filePath("notes.txt"));
    ASSERT_TRUE(notSqlite.open(QIODevice::WriteOnly));
    notSqlite.write("These are the ward's notes, not a database. They go on for a while to fill a page.\n");
    notSqlite.close();
    const QString bare = home.filePath("bare.db");   // a schema, no rows
    ASSERT_EQ(run({"--sqlite", bare, "init"}).exitCode, 0);
    const QString empty = home.filePath("empty.db");  // a database without a schema
    openSqlite(empty).reset();

    const struct {
        const char* why;
        QStringList args;
        QByteArray input;
        int exitCode;
        const char* message;
    } cases[] = {
        {"no command", {"--sqlite", dbPath}, {}, 2, "No command given."},
        {"unknown command", {"--sqlite", dbPath, "frobnicate"}, {}, 2, "Unknown command: word 3 of the command line.\n"},
        {"unknown option", {"--sqlite", dbPath, "--fast", "version"}, {}, 2, "Unknown option: word 3 of the command line.\n"},
        {"missing arguments", {"--sqlite", dbPath, "add-user", "2001"}, {}, 2, "add-user needs CODE LAST FIRST."},
        {"unknown right", {"--sqlite", dbPath, "add-user", "2001", "A", "B", "--rights", "isFlying"}, "x\n", 2,
         "Unknown right \"isFlying\""},
        {"existing employee", {"--sqlite", dbPath, "add-user", "1001", "A", "B"}, "x\n", 1,
         "Employee 1001 already exists."},
        {"unknown employee", {"--sqlite", dbPath, "set-access-code", "9999"}, "x\n", 1, "Unknown employee code: 9999"},
        {"no secret given", {"--sqlite", dbPath, "set-access-code", "1001"}, {}, 1, "No input"},
        {"empty secret", {"--sqlite", dbPath, "set-access-code", "1001"}, "  \n", 1, "must not be empty"},
        {"demo twice", {"--sqlite", dbPath, "demo"}, {}, 1, "already holds a hospital"},
        {"missing file", {"--sqlite", home.filePath("none.db"), "version"}, {}, 1, "does not exist"},
        {"file that is not SQLite", {"--sqlite", notSqlite.fileName(), "version"}, {}, 1, "is not a database"},
        {"no schema yet", {"--sqlite", empty, "demo"}, {}, 1, "no schema yet"},
        {"no hospital row", {"--sqlite", bare, "set-supervisor-password"}, "x\n", 1, "no hospital row"},
        {"both engines", {"--sqlite", dbPath, "--pg", "dbname=a user=b", "version"}, {}, 2, "not both"},
        {"password as argument", {"--pg", "dbname=a", "user=b", "password=c", "version"}, {}, 2,
         "never given as an argument"},
        {"a password with a blank as argument", {"--pg", "dbname=a user=b Password=my s3cret", "version"}, {}, 2,
         "hemodialysis-admin: --pg: its word 4 is not key=value"},
        {"a password as argument, alone", {"--pg", "dbname=a user=b Password=s3cret", "version"}, {}, 2,
         "hemodialysis-admin: --pg: its word 3 is not one of its keys (use host, port, dbname, user, sslmode, "
         "sslrootcert; a password is never given as an argument: it is asked for).\n"},
        {"the connection's words unquoted, encryption among them",
         {"--pg", "host=127.0.0.1", "port=1", "dbname=a", "user=b", "sslmode=disable", "version"}, "pw\n", 1,
         "Cannot open"},
        {"a hospital without its address", {"--sqlite", bare, "set-hospital", "WARD HOSPITAL"}, {}, 2,
         "set-hospital needs NAME and ADDRESS"},
        {"a hospital's name longer than its column", {"--sqlite", bare, "set-hospital", QString(101, 'H'), "A"}, {}, 2,
         "The hospital's name has 101 characters; it holds at most 100."},
        {"unreachable server", {"--pg", "host=127.0.0.1 port=1 dbname=a user=b", "version"}, "pw\n", 1, "Cannot open"},
        {"a quoted value without its closing quote", {"--pg", "dbname=a user=b sslrootcert='/etc/ward ca", "version"},
         {}, 2, "--pg: the value of its word 3 has no closing quote (')."},
        {"a value with a blank out of quotes", {"--pg", "dbname=a", "user=b", "sslrootcert=/etc/ward ca/ca.crt", "version"},
         {}, 2, "--pg: its word 4 is not key=value (a value with blanks goes between single quotes"},
        {"a URI with its password", {"--pg", "postgresql://hemo:s3cret@db1:5432/hemo", "init"}, {}, 2,
         "hemodialysis-admin: --pg takes the connection's key=value words, not a URI: write \"host=H port=P dbname=D "
         "user=U\" (the password is asked for).\n"},
        {"a URI after a key's word", {"--pg", "host=db1 postgres://hemo:s3cret@db1/hemo", "init"}, {}, 2,
         "hemodialysis-admin: --pg: its word 2 is not key=value"},
        {"a URI for a command", {"postgresql://hemo:s3cret@db1/hemo", "init"}, {}, 2,
         "hemodialysis-admin: Unknown command: word 1 of the command line.\n"},
        {"a password written with a colon", {"--pg", "host=127.0.0.1 dbname=a user=b password:Sec-42", "init"}, {}, 2,
         "hemodialysis-admin: --pg: its word 4 is not key=value"},
        {"a password under another spelling", {"--pg", "dbname=a user=b PWD=s3cret", "init"}, {}, 2,
         "hemodialysis-admin: --pg: its word 3 is not one of its keys"},
        {"a password's word after the connection's words", {"--pg", "dbname=a user=b", "Passwd:s3cret", "init"}, {}, 2,
         "hemodialysis-admin: Unknown command: word 3 of the command line.\n"},
        {"a password's word for an option", {"--sqlite", dbPath, "--password=s3cret", "version"}, {}, 2,
         "hemodialysis-admin: Unknown option: word 3 of the command line.\n"},
        {"a key in another case than libpq's", {"--pg", "Host=db1 dbname=a user=b", "version"}, {}, 2,
         "--pg: its word 1 is not one of its keys"},
        {"an sslmode in another case than libpq's", {"--pg", "dbname=a user=b sslmode=Require", "version"}, {}, 2,
         "--pg: invalid sslmode (use disable"},
        {"an invalid port", {"--pg", "dbname=a user=b port=s3cret", "version"}, {}, 2,
         "--pg: invalid port (a number from 1 to 65535)."},
        // A secret in any spelling inside a value that is one word to libpq: refused by
        // its key, never repeated.
        {"a password inside the host's quotes", {"--pg", "host='127.0.0.1 password=s3cret' dbname=a user=b", "init"},
         {}, 2,
         "hemodialysis-admin: --pg: the value of host= holds a blank, a comma, a semicolon or an equals sign, which "
         "it cannot take. Give each key=value as a word of its own.\n"},
        {"a password inside the database's quotes", {"--pg", "dbname='hemo password=s3cret' user=b", "init"}, {}, 2,
         "--pg: the value of dbname= holds a blank"},
        {"a password inside the sslmode's quotes", {"--pg", "dbname=a user=b sslmode='require password=s3cret'",
         "init"}, {}, 2, "--pg: the value of sslmode= holds a blank"},
        {"a password after the host's comma", {"--pg", "host=db1,password=s3cret dbname=a user=b", "init"}, {}, 2,
         "--pg: the value of host= holds a blank"},
        {"a password after the user's semicolon", {"--pg", "dbname=a user=b;password=s3cret", "init"}, {}, 2,
         "--pg: the value of user= holds a blank"},
        {"a bare secret after the port", {"--pg", "dbname=a user=b port='5432 s3cret'", "init"}, {}, 2,
         "--pg: the value of port= holds a blank"},
        {"a secret for a key", {"--pg", "dbname=a user=b s3cret=x", "init"}, {}, 2,
         "--pg: its word 3 is not one of its keys"},
        {"sslpassword", {"--pg", "dbname=a user=b sslpassword=s3cret", "init"}, {}, 2,
         "--pg: its word 3 is not one of its keys"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const Result r = run(c.args, c.input);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_TRUE(r.err.contains(QLatin1String(c.message))) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QLatin1String("s3cret"))) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QLatin1String("Sec-42"))) << r.err.toStdString();
    }

    // The refused commands left the demo unit as it was.
    auto c = openSqlite(dbPath);
    registerProcedures(c->procedures());
    EXPECT_EQ(c->call("Password..spSignIn_Check",
                      {"1001", encipherAccessCode("nurse1", QString::fromLatin1(kDefaultAccessCodeKey))})
                  .RecordCount(),
              1);
    EXPECT_EQ(c->scalar("select count(*) from Password..tbPasswordMaster").toInt(), 3);
    QFile check(notSqlite.fileName());
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_TRUE(check.readAll().startsWith("These are the ward's notes"));
}

// The embedded database that init makes, at the program's default place or where
// --sqlite names it, is its owner's alone, and so are its side files and every
// folder made for it.
TEST_F(AdminTool, AnEmbeddedDatabaseIsItsOwnersAlone) {
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                        QFile::WriteOther | QFile::ExeOther;
    const struct {
        const char* why;
        QStringList args;
        QString file;
        QStringList foldersMade;
    } cases[] = {
        {"the program's default place", {"init"}, home.filePath("data/hemodialysis/hemodialysis.db"),
         {home.filePath("data"), home.filePath("data/hemodialysis")}},
        {"a place of the keeper's", {"--sqlite", home.filePath("ward/unit/ward.db"), "init"},
         home.filePath("ward/unit/ward.db"), {home.filePath("ward"), home.filePath("ward/unit")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const Result r = run(c.args);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        for (const QString& folder : c.foldersMade) {
            SCOPED_TRACE(folder.toStdString());
            EXPECT_EQ(QFileInfo(folder).permissions() & others, 0);
        }
        // The engine's side files, there while a connection writes.
        auto db = openSqlite(c.file);
        db->exec("insert into Patient_Data..tbHospitalInfo (Company) values (?)", {"WARD HOSPITAL"});
        for (const char* suffix : {"", "-wal", "-shm"}) {
            SCOPED_TRACE(suffix);
            const QFileInfo file(c.file + QLatin1String(suffix));
            ASSERT_TRUE(file.exists());
            EXPECT_EQ(file.permissions() & others, 0);
            EXPECT_TRUE(file.permissions().testFlags(QFile::ReadOwner | QFile::WriteOwner));
        }
    }
}

// A password holding any character a keeper may type reaches the server as typed:
// written in the settings file as the README says, and typed when --pg asks for it.
TEST_F(AdminTool, APasswordIsKeptAsTyped) {
    if (!pg) GTEST_SKIP() << "PostgreSQL only (HEMO_TEST_PG)";
    testsupport::PrivateServer server;
    const struct {
        const char* why;
        QString password;
        bool quoted;   // as the README says: blanks at its ends, or a quote at both
    } cases[] = {
        {"a comma", "ward,7", false},
        {"a semicolon", "ward;7", false},
        {"a backslash", "ward\\7\\", false},
        {"a double quote", "wa\"rd7", false},
        {"an apostrophe", "ward's7", false},
        {"an equals sign", "ward=7", false},
        {"all of them", "a,b;c\\d\"e'f=g h", false},
        {"the same in quotes", "a,b;c\\d\"e'f=g h", true},
        {"blanks at its ends", "  ward 7 ", true},
        {"quotes at both ends", "\"ward7\"", true},
        {"letters beyond ASCII", "Ñandú,7", false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.why);
        const QString role = QStringLiteral("keeper%1").arg(i);
        // The test's own server, and the password is the test's own.
        server.keeper().exec(QStringLiteral("create role %1 login password '%2'")
                                 .arg(role, QString(c.password).replace(QLatin1Char('\''), QStringLiteral("''"))));
        const QString connection = QStringLiteral("host=127.0.0.1 port=%1 dbname=postgres user=%2").arg(server.port()).arg(role);

        // Through the settings file, as the program and the tool read it.
        const QString file = home.filePath(QStringLiteral("pg%1.ini").arg(i));
        QFile ini(file);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(QStringLiteral("[database]\nengine=postgresql\nhost=127.0.0.1\nport=%1\nname=postgres\nuser=%2\n"
                                 "password=%3\n\n[security]\nAccessCodeKey=WARDKEY\n")
                      .arg(server.port())
                      .arg(role, c.quoted ? QLatin1Char('"') + c.password + QLatin1Char('"') : c.password)
                      .toUtf8());
        ini.close();
        ini.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        const auto settings = LUMORA_User::ComponentSettings::load(file);
        EXPECT_EQ(settings.database.password, c.password);
        EXPECT_EQ(settings.accessCodeKey, QStringLiteral("WARDKEY"));
        EXPECT_NO_THROW(db::Connection::open(settings.database));

        // Typed when the tool asks (standard input here).
        const Result r = run({"--pg", connection, "version"}, c.password.toUtf8() + '\n', {"PGPASSWORD"});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        if (i + 1 == std::size(cases)) {
            // The connection's words unquoted, as many keepers type them.
            const Result words = run(QStringList{"--pg"} + connection.split(u' ') + QStringList{"sslmode=prefer", "version"},
                                     c.password.toUtf8() + '\n', {"PGPASSWORD"});
            EXPECT_EQ(words.exitCode, 0) << words.err.toStdString();
        }
    }

    // A database not made yet: init names who may make it, where its user may not;
    // other commands send the keeper to init. Neither is told as a wrong password.
    const QString missing = QStringLiteral("host=127.0.0.1 port=%1 dbname=ward user=keeper0").arg(server.port());
    const QByteArray typed = cases[0].password.toUtf8() + '\n';
    Result r = run({"--pg", missing, "init"}, typed, {"PGPASSWORD"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.endsWith(QStringLiteral("hemodialysis-admin: The database \"ward\" does not exist on 127.0.0.1:%1, and the "
                                    "database user \"keeper0\" may not create it. Have the server's administrator "
                                    "create it in UTF-8, then run init again:\n  sudo -u postgres createdb -E UTF8 -T "
                                    "template0 --owner=keeper0 ward\n")
                                  .arg(server.port())))
        << r.err.toStdString();
    r = run({"--pg", missing, "version"}, typed, {"PGPASSWORD"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, QStringLiteral("hemodialysis-admin: The database \"ward\" does not exist on 127.0.0.1:%1 yet. "
                                    "Create it and its tables with the command init.\n")
                         .arg(server.port()));
}

// --pg takes a value as libpq's keyword strings do: between single quotes, blanks
// kept, \' and \\ for a quote and a backslash; in one quoted argument (blanks around
// "=" too) or among the words that follow it. An authority's certificate in a folder
// whose name has all three is found, and one missing there is named as written.
TEST_F(AdminTool, PgTakesQuotedValuesAsLibpqDoes) {
    if (!pg) GTEST_SKIP() << "PostgreSQL only (HEMO_TEST_PG)";
    testsupport::PrivateServer server;
    server.keeper().exec(QStringLiteral("create role ward login password 'right'"));
    const QString folder = home.filePath(QStringLiteral("ward ca's \\ certs"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(server.certificate(), folder + QStringLiteral("/ca.crt")));
    const auto quoted = [](QString value) {
        return u'\'' + value.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'")) + u'\'';
    };
    const QString base =
        QStringLiteral("host=127.0.0.1 port=%1 dbname=postgres user=ward sslmode=verify-full").arg(server.port());
    const QString authority = quoted(folder + QStringLiteral("/ca.crt"));
    const struct {
        const char* why;
        QStringList args;
    } cases[] = {
        {"one quoted argument", {"--pg", base + QStringLiteral(" sslrootcert=") + authority, "version"}},
        {"blanks around its equals sign", {"--pg", base + QStringLiteral(" sslrootcert = ") + authority, "version"}},
        {"the words that follow it", QStringList{"--pg"} + base.split(u' ') +
                                         QStringList{QStringLiteral("sslrootcert=") + authority, "version"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const Result r = run(c.args, "right\n", {"PGPASSWORD"});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral("Database schema version: 0"))) << r.out.toStdString();
    }
    const QString missing = folder + QStringLiteral("/none.crt");
    const Result r = run({"--pg", base + QStringLiteral(" sslrootcert=") + quoted(missing), "version"}, "right\n",
                         {"PGPASSWORD"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("the authority's certificate file \"%1\" does not exist").arg(missing)))
        << r.err.toStdString();
}

// With no cashier's program at the unit, post-assessment posts a paid assessment
// as the cashier would: the receipt, and its lines in the unit's log book, where
// the session waits for its dialysis sheet. Once only, and never a revoked one.
TEST_F(AdminTool, PostAssessmentPostsAPaidAssessmentOnce) {
    ASSERT_EQ(onDb({"init"}).exitCode, 0);
    ASSERT_EQ(onDb({"demo"}).exitCode, 0);
    Result r = onDb({"post-assessment", "KS503"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("Posted assessment KS503: 2 line(s) in the unit's log book.")) << r.out.toStdString();
    {
        auto c = open();
        registerProcedures(c->procedures());
        EXPECT_EQ(c->scalar("select Amount from Billing..tbCashCommunication where RefNum = 'KS503'").toDouble(), 4850);
        const auto lines = c->query("select ItemID, Description, RecordStatus, PatientType, UserID, RoomID "
                                    "from Hemodialysis..tbhemodialysisLogbook where RefNum = 'KS503' order by LogbookID");
        ASSERT_EQ(lines.RecordCount(), 2);
        EXPECT_EQ(lines.text("Description"), "HEMODIALYSIS SESSION (4 HOURS)");
        EXPECT_EQ(lines.text("RecordStatus"), "");
        EXPECT_EQ(lines.text("PatientType"), "O");
        EXPECT_EQ(lines.text("UserID"), "CASHIER");
        EXPECT_EQ(lines.text("RoomID"), "OPD");
        // The session now waits for its sheet in the result-entry list (once: its dialyzer is no
        // session of its own); the assessment is processed.
        const auto waiting = c->call("Hemodialysis..spKidney_ListKidneyPatient", {"1"});
        int found = 0;
        for (int i = 0; i < waiting.RecordCount(); ++i) found += waiting.value(i, "RequestNum").toString() == "KS503";
        EXPECT_EQ(found, 1);
        const auto revoke = c->call("Hemodialysis..spKidney_AssessRevoke", {"NAVARRO", "KS503", "00012347", "1001"});
        EXPECT_EQ(revoke.text("Result"), "P");
    }
    const struct { const char* why; QStringList args; int exitCode; const char* message; } kRefusals[] = {
        {"posted already", {"post-assessment", "KS503"}, 1, "Assessment KS503 is already posted."},
        {"revoked", {"post-assessment", "KS505"}, 1, "Assessment KS505 was revoked; it cannot be posted."},
        {"unknown", {"post-assessment", "KS999"}, 1, "No assessment has the number KS999."},
        {"no number", {"post-assessment"}, 2, "post-assessment needs NUMBER and takes an optional USER."},
    };
    for (const auto& c : kRefusals) {
        SCOPED_TRACE(c.why);
        r = onDb(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_TRUE(r.err.contains(QLatin1String(c.message))) << r.err.toStdString();
    }
    EXPECT_EQ(open()->scalar("select count(*) from Hemodialysis..tbhemodialysisLogbook where RefNum in ('KS503', 'KS505')")
                  .toInt(),
              2);
}

// A database that a newer program upgraded: every command that would read or
// write it is refused, naming the database's version and the program's and
// saying what to do, and nothing is written.
TEST_F(AdminTool, RefusesADatabaseNewerThanItKnows) {
    ASSERT_EQ(onDb({"init"}).exitCode, 0);
    const int known = latestSchemaVersion();
    open()->exec("insert into Hemodialysis..tbSchemaVersion (Version, StepName, AppliedAt) values (?, ?, ?)",
                 {known + 1, QStringLiteral("%1_later.sql").arg(known + 1), QDateTime(QDate(2027, 1, 4), QTime(8, 0))});
    const QString refusal = QStringLiteral("The database has schema version %1, but this program knows only up to "
                                           "version %2. Use a newer version of the program with this database.")
                                .arg(known + 1)
                                .arg(known);
    const struct { const char* why; QStringList args; QByteArray input; } kCommands[] = {
        {"upgrade", {"upgrade"}, {}},
        {"demo", {"demo"}, {}},
        {"add-user", {"add-user", "2001", "SMITH", "JOHN"}, "secret\n"},
        {"post-return", {"post-return", "CM0001"}, {}},
        {"post-assessment", {"post-assessment", "KS503"}, {}},
    };
    for (const auto& c : kCommands) {
        SCOPED_TRACE(c.why);
        const Result r = onDb(c.args, c.input);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err.trimmed(), "hemodialysis-admin: " + refusal);
    }
    auto c = open();
    EXPECT_EQ(schemaVersion(*c), known + 1);
    EXPECT_EQ(c->scalar("select count(*) from Password..tbPasswordMaster").toInt(), 0);
    EXPECT_EQ(c->scalar("select count(*) from Patient_Data..tbHospitalInfo").toInt(), 0);
    // It still says which versions they are.
    const Result r = onDb({"version"});
    EXPECT_TRUE(r.out.contains(QStringLiteral("Program schema version: %1").arg(known))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Database schema version: %1").arg(known + 1))) << r.out.toStdString();
}

// A database lost under a command (here while the upgrade waits for another
// workstation's) is said in the tool's own words: what the command changed and what
// to do, not the windows' "What you typed is still here". On PostgreSQL the tool
// reaches the server through a relay that then ends its connection and takes no new
// one, the other workstation's upgrade still under way; on SQLite the file is moved
// away, and the other's upgrade ends so that the tool goes on without it.
TEST_F(AdminTool, ADatabaseLostUnderACommandIsSaidInTheToolsWords) {
    testsupport::TestDb unit;
    const bool pg = testsupport::TestDb::onPostgres();
    std::optional<testsupport::Relay> relay;
    if (pg) relay.emplace();
    auto other = std::make_unique<UpgradeTurn>(unit.conn(), UpgradeProgress{});
    auto p = start(targetOf(pg ? relay->settings(unit) : unit.settings()) << "upgrade" << "--progress" << "0");
    p->setReadChannel(QProcess::StandardError);
    QString err;
    while (!err.contains(QLatin1String("Another workstation is upgrading")) && p->waitForReadyRead(20000))
        err += QString::fromUtf8(p->readAllStandardError());
    ASSERT_TRUE(err.contains(QLatin1String("Another workstation is upgrading"))) << err.toStdString();

    std::optional<testsupport::LostServer> lost;
    if (pg) {
        relay->holdOff();
        relay->endConnections();
    } else {
        lost.emplace(unit);
        ASSERT_TRUE(lost->away());
        other.reset();
    }
    const Result r = finish(*p);
    const QString said = pg
        ? QStringLiteral("The database server cannot be reached: nothing was changed. Run the command again when the "
                         "server is back.")
        : QStringLiteral("The database file \"%1\" cannot be reached (moved, removed or not readable): nothing was "
                         "changed. Run the command again when the file is back in its place.")
              .arg(unit.settings().sqlitePath);
    EXPECT_EQ(r.exitCode, 1) << r.out.toStdString();
    EXPECT_TRUE(r.err.endsWith("hemodialysis-admin: " + said + "\n")) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QLatin1String("typed"))) << r.err.toStdString();
}

// Three upgrades started together while a fourth holds the schema: each has
// read the older version before its turn, but only the one that applies the
// step says it upgraded; the others say the schema is already there.
TEST_F(AdminTool, UpgradesStartedTogetherReportWhatEachDid) {
    const auto steps = embeddedSchemaSteps();
    const int latest = int(steps.size());
    {
        auto c = open();
        upgradeSchema(*c, steps.mid(0, latest - 1));
    }
    auto holder = open();
    std::vector<std::unique_ptr<QProcess>> upgrades;
    {
        db::Transaction held(*holder);
        holder->lock(QStringLiteral("Hemodialysis..tbSchemaVersion"));
        for (int i = 0; i < 3; ++i) upgrades.push_back(start(target() << "upgrade"));
        // Long enough for each to start and read the version, then wait for the lock.
        QThread::msleep(1500);
        held.commit();
    }
    QStringList said;
    for (auto& p : upgrades) {
        const Result r = finish(*p);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        said << r.out.trimmed();
    }
    said.sort();
    EXPECT_EQ(said, (QStringList{QStringLiteral("The schema is already at version %1.").arg(latest),
                                 QStringLiteral("The schema is already at version %1.").arg(latest),
                                 QStringLiteral("Upgraded the schema from version %1 to %2.").arg(latest - 1).arg(latest)}));
    EXPECT_EQ(schemaVersion(*holder), latest);
    EXPECT_EQ(holder->scalar("select count(*) from Hemodialysis..tbSchemaVersion where Version = ?", {latest}).toInt(), 1);
}

// An upgrade tells what it does as it goes, on standard error (standard output keeps
// what it did): each step as it begins, in order, and the rows a step places, here at
// every count (--progress 0). The database is one an earlier version wrote, whose
// issued stock the credits step works through row by row.
TEST_F(AdminTool, AnUpgradeTellsEachStepAndTheRowsItPlaces) {
    testsupport::TestDb earlier{testsupport::TestDb::Schema::None};
    upgradefixture::loadEarlierVersion(earlier, QStringLiteral("07937a2"));
    const int from = schemaVersion(earlier.conn());
    const QList<SchemaStep> steps = embeddedSchemaSteps();
    ASSERT_LT(from, 44) << "the fixture is past the step that places rows";

    const Result r = run(targetOf(earlier.settings()) << "upgrade" << "--progress" << "0");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("Upgraded the schema from version %1 to %2.").arg(from).arg(steps.size())))
        << r.out.toStdString();
    QStringList told;
    for (const QString& line : r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        // (Not a slow machine's extra word, nor the server's notices.)
        if (!line.contains(QLatin1String("still at work")) && !line.startsWith(QLatin1String("NOTICE:"))) told << line;
    // Each step's line, in order; between them, only the rows of the step just begun.
    qsizetype at = 0;
    for (const SchemaStep& step : steps.mid(from)) {
        const QString begun = QStringLiteral("Step %1 of %2: %3").arg(step.version).arg(steps.size()).arg(step.name);
        ASSERT_LT(at, told.size()) << "no line for " << begun.toStdString();
        EXPECT_EQ(told[at++], begun);
        for (; at < told.size() && !told[at].endsWith(QLatin1String(".sql")) && told[at].contains(QLatin1String("rows placed")); ++at)
            EXPECT_TRUE(told[at].startsWith(QStringLiteral("Step %1 of %2: ").arg(step.version).arg(steps.size())))
                << told[at].toStdString();
    }
    // The credits step counted its rows as it went, up to the last.
    const QString credits = QStringLiteral("Step 44 of %1: ").arg(steps.size());
    QStringList rows;
    for (const QString& line : std::as_const(told))
        if (line.startsWith(credits) && line.endsWith(QLatin1String("rows placed"))) rows << line.mid(credits.size());
    ASSERT_GE(rows.size(), 2) << r.err.toStdString();
    const QString all = rows.last().section(QLatin1Char(' '), 2, 2);
    EXPECT_EQ(rows.last(), QStringLiteral("%1 of %1 rows placed").arg(all));
    EXPECT_NE(rows.first(), rows.last());
    EXPECT_EQ(told.last(), QStringLiteral("Reading the upgraded tables' statistics"));
}

// An upgrade that finds another workstation's under way waits for it, however long
// it takes, saying what it waits for and how far the other is; when the other ends
// it goes on with what is left.
TEST_F(AdminTool, AnUpgradeWaitsForAnotherWorkstationsSayingHowFarItIs) {
    const auto steps = embeddedSchemaSteps();
    const int latest = int(steps.size());
    auto holder = open();
    upgradeSchema(*holder, steps.mid(0, latest - 1));
    std::unique_ptr<QProcess> p;
    {
        const QVariant pid = pg ? holder->scalar("select pg_backend_pid()") : QVariant();
        UpgradeTurn other(*holder, {});   // the other workstation's upgrade, at its last step
        other.publish(latest, latest, 1200, 5000);
        if (pg) {
            // The server's keeper sees the step beside the version and the workstation.
            const QString name =
                open()->scalar("select application_name from pg_stat_activity where pid = ?", {pid}).toString();
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^hemodialysis upgrade %1/%1 1200/5000, \\d+\\.\\d+\\.\\d+ on %2$")
                                               .arg(latest)
                                               .arg(QRegularExpression::escape(QSysInfo::machineHostName())))
                            .match(name)
                            .hasMatch())
                << name.toStdString();
        }
        p = start(target() << "upgrade" << "--progress" << "0");
        p->setReadChannel(QProcess::StandardError);
        const QString waiting = QStringLiteral(
            "Another workstation is upgrading the database to version %1. This program waits until it is done. "
            "Steps done: %2 of %1. Step %1: 1200 of 5000 rows placed.").arg(latest).arg(latest - 1);
        QString err;
        while (!err.contains(waiting) && p->waitForReadyRead(20000)) err += QString::fromUtf8(p->readAllStandardError());
        ASSERT_TRUE(err.contains(waiting)) << err.toStdString();
        EXPECT_EQ(p->state(), QProcess::Running) << "it gave up waiting";
    }   // the other workstation's upgrade ends without its last step (its program closed)
    const Result r = finish(*p);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), QStringLiteral("Upgraded the schema from version %1 to %2.").arg(latest - 1).arg(latest));
}

// While another connection holds the schema's lock, the upgrade says before its
// first step that it waits, and for whom (on PostgreSQL the holder's session as the
// server knows it; SQLite cannot say who), a line at least every --progress
// seconds; once the other lets go it upgrades.
TEST_F(AdminTool, AnUpgradeSaysWhoseLockItWaitsFor) {
    const auto steps = embeddedSchemaSteps();
    const int latest = int(steps.size());
    auto holder = open();
    upgradeSchema(*holder, steps.mid(0, latest - 1));
    QString said = QStringLiteral("Waiting for the database's write lock, held by another connection (SQLite cannot "
                                  "say which)");
    if (pg) {
        const auto me = holder->query("select pg_backend_pid() as pid, current_setting('application_name') as name, "
                                      "host(inet_client_addr()) as address");
        // (Through a local socket the holder has no address.)
        said = QStringLiteral("Waiting for the schema's lock, held by the server's session %1 (\"%2\" from %3)")
                   .arg(me.text("pid"), me.text("name"),
                        me.text("address").isEmpty() ? QStringLiteral("the server's own machine") : me.text("address"));
    }
    std::unique_ptr<QProcess> p;
    {
        db::Transaction held(*holder);
        holder->lock(QStringLiteral("Hemodialysis..tbSchemaVersion"));
        schemaVersion(*holder);   // (on PostgreSQL the lock goes to the server with a statement)
        p = start(target() << "upgrade" << "--progress" << "1");
        p->setReadChannel(QProcess::StandardError);
        QString err;
        while (!err.contains(said) && p->waitForReadyRead(20000)) err += QString::fromUtf8(p->readAllStandardError());
        ASSERT_TRUE(err.contains(said)) << err.toStdString();
        EXPECT_FALSE(err.contains(QLatin1String("Step "))) << err.toStdString();
        EXPECT_EQ(p->state(), QProcess::Running) << "it gave up waiting";
        held.commit();
    }
    const Result r = finish(*p);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), QStringLiteral("Upgraded the schema from version %1 to %2.").arg(latest - 1).arg(latest));
    EXPECT_TRUE(r.err.contains(QStringLiteral("Step %1 of %1: %2").arg(latest).arg(steps.last().name)))
        << r.err.toStdString();
}

// A ward's server database that does not keep its text in UTF-8 (an older cluster's
// LATIN1 or SQL_ASCII, where a name's Ñ cannot be stored or found) is refused by
// every command that writes before anything is written there, in words that name its
// encoding and how to make a UTF-8 one; its version is still shown.
TEST_F(AdminTool, AServerDatabaseNotInUtf8IsRefusedBeforeAnythingIsWritten) {
    if (!pg) GTEST_SKIP() << "PostgreSQL only (HEMO_TEST_PG)";
    using Schema = testsupport::TestDb::Schema;
    const struct {
        const char* encoding;
        Schema schema;
        QStringList command;
        QByteArray input;   // the secrets it asks for
    } cases[] = {
        {"LATIN1", Schema::None, {"init"}, {}},
        {"SQL_ASCII", Schema::None, {"init"}, {}},
        {"LATIN1", Schema::None, {"upgrade"}, {}},
        {"SQL_ASCII", Schema::Full, {"demo"}, {}},
        {"LATIN1", Schema::Full, {"set-hospital", "WARD HOSPITAL", "1 MAIN ST"}, {}},
        {"SQL_ASCII", Schema::Full, {"add-user", "2001", "PEÑA", "JOSÉ", "--rights", "all"}, "x\n"},
        {"LATIN1", Schema::Full, {"set-access-code", "1001"}, "x\n"},
        {"SQL_ASCII", Schema::Full, {"set-supervisor-password"}, "x\n"},
        {"LATIN1", Schema::Full, {"post-return", "1"}, {}},
        {"SQL_ASCII", Schema::Full, {"post-assessment", "1"}, {}},
        {"LATIN1", Schema::Full, {"set-time-zone", "Asia/Manila"}, {}},
    };
    // Every command is refused before it writes, so one database of each encoding serves
    // every case of it (a case that wrote would fail its own checks first).
    std::map<std::pair<QString, Schema>, std::unique_ptr<testsupport::TestDb>> wards;
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 on %2").arg(c.command.join(' '), c.encoding).toStdString());
        auto& slot = wards[{QLatin1String(c.encoding), c.schema}];
        if (!slot) slot = std::make_unique<testsupport::TestDb>(c.schema, QLatin1String(c.encoding));
        testsupport::TestDb& ward = *slot;
        const db::Settings& s = ward.settings();
        const int tables = testsupport::tablesIn(s);
        const char* const settingsOfIt = "select count(*) from pg_db_role_setting r join pg_database d on d.oid = r.setdatabase where d.datname = current_database()";
        const int settings = ward.scalar(settingsOfIt).toInt();
        const Result r = run(targetOf(s) + c.command, c.input);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, QString());
        EXPECT_EQ(r.err, QStringLiteral("hemodialysis-admin: The PostgreSQL database %1 on %2:%3 keeps its text in %4, "
                                        "not in UTF-8: the program could not store or find every letter of a name "
                                        "there, so it writes nothing to it. Make a UTF-8 database for the ward instead "
                                        "(as the server's administrator: sudo -u postgres createdb -E UTF8 -T "
                                        "template0 --owner=%5 NAME; where the server's own encoding is UTF8, "
                                        "createdb alone makes one), and name that one.\n")
                             .arg(s.database, s.host)
                             .arg(s.port)
                             .arg(QLatin1String(c.encoding), s.user));
        EXPECT_EQ(testsupport::tablesIn(s), tables);
        if (c.schema == Schema::Full) {
            EXPECT_EQ(ward.scalar("select count(*) from Patient_Data..tbHospitalInfo").toInt(), 0);
            EXPECT_EQ(ward.scalar("select count(*) from Password..tbPasswordMaster").toInt(), 0);
            EXPECT_EQ(ward.scalar(settingsOfIt).toInt(), settings) << "its time zone not set";
        } else {
            EXPECT_EQ(tables, 0);
        }
    }
    const Result r = run(targetOf(wards.at({QStringLiteral("LATIN1"), Schema::None})->settings()) << "version");
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Database schema version: 0"))) << r.out.toStdString();
}

// On a server whose own encoding is not UTF-8 (its databases made in SQL_ASCII, as
// older clusters' were), init makes the ward's database in UTF-8, fills it and gives
// it the time zone --time-zone names (the admin machine's in another zone), which
// every new session keeps.
TEST_F(AdminTool, InitMakesTheWardsDatabaseInUtf8OnAServerThatMakesOthers) {
    if (!pg) GTEST_SKIP() << "PostgreSQL only (HEMO_TEST_PG)";
    testsupport::PrivateServer server(QStringLiteral("SQL_ASCII"));
    server.keeper().exec("create role hemo login createdb password 'ward-db-3'");
    const Result r = run({"--pg", QStringLiteral("host=127.0.0.1 port=%1 dbname=ward user=hemo").arg(server.port()),
                          "init", "--time-zone", "Asia/Singapore"},
                         "ward-db-3\n", {"PGPASSWORD", "TZ=Europe/Berlin"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(server.keeper().scalar("select pg_encoding_to_char(encoding) from pg_database where datname = 'ward'")
                  .toString(),
              QStringLiteral("UTF8"));
    const auto ward = db::Connection::open(server.settings("hemo", "ward-db-3", "ward"));
    EXPECT_EQ(schemaVersion(*ward), latestSchemaVersion());
    EXPECT_EQ(ward->scalar("select current_setting('TimeZone')").toString(), QStringLiteral("Asia/Singapore"));
}

// Through a connection pooler, which refuses the start's settings of a session the
// tool needs as its own: the keeper is told to run the tool against the server
// itself, in the pooler's words, never sent to whoever looks after the server.
TEST_F(AdminTool, ThroughAPoolerTheKeeperIsToldToRunItAgainstTheServer) {
    if (!pg) GTEST_SKIP() << "PostgreSQL only (HEMO_TEST_PG)";
    const testsupport::Pooler pooler(pg->settings(), {QStringLiteral("transaction"), 2, {}});
    const Result r = run(targetOf(pooler.route(pg->settings())) << "version");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("(SQLSTATE 08P01), as a connection pooler in front of a server does. Run "
                                              "hemodialysis-admin against the server itself (its own host and port), "
                                              "not through the pooler.\n")))
        << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QLatin1String("whoever looks after the server"))) << r.err.toStdString();
}

// A keeper with the README alone puts a ward into service without the demo unit: the
// shared server's commands (init, the hospital, the supervisor password, the first
// employee) and the ward's own data (its files loaded, its switches set) as the README
// writes them, run from the repository's folder (the database that of the test), the
// secrets typed as the tool asks for them. `check` then finds nothing missing, and the
// same files loaded again change nothing.
TEST_F(AdminTool, TheReadmesWardStepsPutAWardIntoServiceWithoutTheDemo) {
    QStringList steps;
    for (const char* part : {"A shared PostgreSQL server", "A ward's own data"})
        for (const QStringList& block : testsupport::fencedBlocks(testsupport::readmePart(QLatin1String(part)), "sh"))
            for (const QString& line : block)
                if (line.startsWith(QLatin1String("build/bin/hemodialysis-admin "))) steps << line;
    ASSERT_TRUE(steps.filter(" import ").size() == 1 && steps.last().endsWith(QLatin1String(" check")))
        << steps.join(u'\n').toStdString();
    workingFolder = QStringLiteral(HEMO_SOURCE_DIR "/..");
    QString said;
    for (const QString& line : steps) {
        SCOPED_TRACE(line.toStdString());
        QStringList words = testsupport::shellWords(line);
        ASSERT_EQ(words.value(1), QLatin1String("--pg"));
        words = target() + words.mid(3);
        const QString command = words.value(2);
        const QByteArray typed = command == QLatin1String("add-user") || command == QLatin1String("set-supervisor-password")
                                     ? QByteArray("ward-first-1\n")
                                     : QByteArray();
        const Result r = run(words, typed);
        ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
        said = r.out;
    }
    EXPECT_EQ(said.trimmed(), QStringLiteral("The ward has its hospital, employees, masters and switches."));
    EXPECT_EQ(open()->scalar("select count(*) from Patient_Data..tbMaster").toInt(), 0);   // no demo patient

    const Result again = onDb({"import", "ward-example"});
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    const QStringList counts = again.out.trimmed().split(u'\n');
    EXPECT_EQ(counts.size(), QDir(QStringLiteral(HEMO_SOURCE_DIR "/../ward-example")).entryList({"*.csv"}).size());
    for (const QString& line : counts) EXPECT_TRUE(line.contains(QLatin1String(": 0 added, 0 replaced, "))) << line.toStdString();
}
