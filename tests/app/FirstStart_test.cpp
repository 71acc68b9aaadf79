#include "app/Startup.h"
#include "app/frmMain.h"
#include "hospitaldb/Schema.h"
#include "hospitaldb/WardClock.h"
#include "hospitaldb/WardServer.h"
#include "hospitaldb/ward/UnitSwitches.h"
#include "platform/components/ComponentSettings.h"
#include "platform/components/clsCurrentUser.h"
#include "platform/components/SignInDialog.h"
#include "platform/db/Connection.h"
#include "platform/ui/MsgBox.h"
#include "session/Session.h"
#include "hospitaldb/AccessCodes.h"
#include "hospitaldb/Employees.h"
#include "support/PrivateServer.h"
#include "support/Readme.h"
#include "support/ScopedEnv.h"
#include "support/SmallDisk.h"
#include "support/TestDb.h"
#include "support/UserPlaces.h"
#include "support/WidgetDriver.h"

#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QUuid>
#include <QtTest/QTest>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "HemoPaths.h"

namespace {

// A workstation user's own, empty config and data places.
struct FirstStartTest : ::testing::Test {
    testsupport::UserPlaces home;

    void SetUp() override {
        LUMORA_User::clsCurrentUser::setDatabasePreparer(app::prepareDatabase);
    }
    void TearDown() override {
        LUMORA_User::clsCurrentUser::setDatabasePreparer({});
    }

    QString embedded() const { return home.filePath("data/hemodialysis/hemodialysis.db"); }
    QString settingsFile() const { return home.filePath("config/hemodialysis/hemodialysis.ini"); }

    // A workstation with no data yet, and `content` in its settings file at the default place.
    void freshWithSettings(const QByteArray& content) {
        QDir(home.filePath("data")).removeRecursively();
        QDir().mkpath(QFileInfo(settingsFile()).absolutePath());
        QFile f(settingsFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }

    std::unique_ptr<QProcess> startProbe(const QStringList& args = {}) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        env.insert("XDG_DATA_HOME", home.filePath("data"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p->setProcessEnvironment(env);
        p->start(HEMO_STARTUP_PROBE, args);
        EXPECT_TRUE(p->waitForStarted());
        return p;
    }

    // A settings file (its owner's alone) for the server and database of `s`.
    QString serverSettings(const db::Settings& s) const {
        const QString ini = home.filePath("pg.ini");
        QFile f(ini);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[database]\nengine=postgresql\nhost=%1\nport=%2\nname=%3\nuser=%4\npassword=%5\n")
                    .arg(s.host).arg(s.port).arg(s.database, s.user, s.password).toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return ini;
    }

    // Either no database at the default place yet, or one at the latest schema
    // step that holds the unit.
    void expectNothingOrAUnit() {
        if (!QFile::exists(embedded())) return;
        db::Settings s;
        s.sqlitePath = embedded();
        auto c = db::Connection::open(s);
        EXPECT_EQ(hospitaldb::schemaVersion(*c), hospitaldb::latestSchemaVersion());
        EXPECT_TRUE(hospitaldb::hasUnit(*c));
    }
};

// The program killed at any moment of its first start leaves either no database
// (the next start builds it) or a complete one, never one nobody can sign in to.
TEST_F(FirstStartTest, KilledFirstStartLeavesNothingOrAUsableUnit) {
    QElapsedTimer timer;
    timer.start();
    auto whole = startProbe();
    ASSERT_TRUE(whole->waitForFinished(120000));
    const qint64 full = timer.elapsed();
    ASSERT_EQ(whole->exitCode(), 0) << whole->readAllStandardOutput().toStdString();

    for (int tenth = 1; tenth <= 10; ++tenth) {
        SCOPED_TRACE(tenth);
        QDir(home.filePath("data")).removeRecursively();
        auto p = startProbe();
        QThread::msleep(unsigned(full * tenth / 10));
        p->kill();
        p->waitForFinished();
        expectNothingOrAUnit();
    }
    auto next = startProbe();
    ASSERT_TRUE(next->waitForFinished(120000));
    const QString out = QString::fromUtf8(next->readAllStandardOutput());
    EXPECT_EQ(next->exitCode(), 0) << out.toStdString();
    EXPECT_EQ(out, "SIGN-IN\n");
    expectNothingOrAUnit();
    EXPECT_FALSE(QFile::exists(embedded() + ".new"));
}

// The embedded database and its folder are this workstation user's only.
TEST_F(FirstStartTest, EmbeddedDatabaseIsReadableByItsOwnerOnly) {
    ui::MsgBoxScript boxes;
    LUMORA_User::clsCurrentUser user;
    testsupport::whenModal([](QWidget* d) { qobject_cast<QDialog*>(d)->reject(); });
    user.ShowMain();
    EXPECT_TRUE(boxes.shown().empty());
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                        QFile::WriteOther | QFile::ExeOther;
    const QFileInfo file(embedded()), folder(QFileInfo(embedded()).absolutePath());
    EXPECT_EQ(file.permissions() & others, 0);
    EXPECT_EQ(folder.permissions() & others, 0);
    EXPECT_TRUE(file.permissions().testFlags(QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_TRUE(folder.permissions().testFlags(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// A database that a start cut short before this version left without a unit,
// or an empty file at the default place: the program says so and offers the
// demo unit; taken, the sign-in follows; declined, it ends as a failure.
TEST_F(FirstStartTest, DatabaseWithoutAUnitIsNamedAndTheDemoUnitOffered) {
    const struct { const char* why; bool schema; int answer; bool signIn; } kCases[] = {
        {"schema without a unit, offer taken", true, ui::AnswerYes, true},
        {"empty file, offer taken", false, ui::AnswerYes, true},
        {"schema without a unit, offer declined", true, ui::AnswerNo, false},
        {"empty file, offer declined", false, ui::AnswerNo, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        QDir(home.filePath("data")).removeRecursively();
        QDir().mkpath(QFileInfo(embedded()).absolutePath());
        QFile empty(embedded());
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        empty.close();
        if (c.schema) {
            db::Settings s;
            s.sqlitePath = embedded();
            hospitaldb::createSchema(*db::Connection::open(s));
        }

        ui::MsgBoxScript boxes{c.answer};
        LUMORA_User::clsCurrentUser user;
        bool signIn = false;
        if (c.signIn)
            testsupport::whenModal([&](QWidget* d) {
                signIn = true;
                qobject_cast<QDialog*>(d)->reject();
            });
        user.ShowMain();
        EXPECT_EQ(signIn, c.signIn);
        EXPECT_EQ(user.Failed(), !c.signIn);
        ASSERT_GE(boxes.shown().size(), 1u);
        EXPECT_TRUE(boxes.shown()[0].prompt.contains("has its tables but no unit")) << boxes.shown()[0].prompt.toStdString();
        EXPECT_TRUE(boxes.shown()[0].prompt.contains(embedded()));
        if (!c.signIn) {
            ASSERT_EQ(boxes.shown().size(), 2u);
            EXPECT_TRUE(boxes.shown()[1].prompt.startsWith("No one can sign in to the SQLite database"));
        }
        db::Settings s;
        s.sqlitePath = embedded();
        EXPECT_EQ(hospitaldb::hasUnit(*db::Connection::open(s)), c.signIn);
    }
}

// A database that a newer program upgraded is refused at start-up, naming its
// version and this program's and what to do, and left as it was; one that an
// earlier version wrote is upgraded and reaches the sign-in.
TEST_F(FirstStartTest, ANewerDatabaseIsRefusedAndAnOlderOneUpgraded) {
    const int known = hospitaldb::latestSchemaVersion();
    const auto open = [this] {
        db::Settings s;
        s.sqlitePath = embedded();
        return db::Connection::open(s);
    };
    QDir().mkpath(QFileInfo(embedded()).absolutePath());
    {
        auto c = open();
        hospitaldb::createDemoDatabase(*c);
        c->exec("insert into Hemodialysis..tbSchemaVersion (Version, StepName, AppliedAt) values (?, ?, ?)",
                {known + 1, QStringLiteral("%1_later.sql").arg(known + 1), QDateTime(QDate(2027, 1, 4), QTime(8, 0))});
    }
    auto newer = startProbe();
    ASSERT_TRUE(newer->waitForFinished(60000));
    const QString out = QString::fromUtf8(newer->readAllStandardOutput());
    EXPECT_EQ(newer->exitCode(), 1) << out.toStdString();
    EXPECT_EQ(out, QStringLiteral("MESSAGE The database has schema version %1, but this program knows only up to "
                                  "version %2. Use a newer version of the program with this database.\n")
                       .arg(known + 1)
                       .arg(known));
    EXPECT_EQ(hospitaldb::schemaVersion(*open()), known + 1);

    // A database the last landed version wrote.
    QFile::remove(embedded());
    ASSERT_TRUE(QFile::copy(QStringLiteral(HEMO_UPGRADE_FIXTURES "/fff9c7a.db"), embedded()));
    QFile::setPermissions(embedded(), QFile::ReadOwner | QFile::WriteOwner);
    const int written = hospitaldb::schemaVersion(*open());
    ASSERT_LT(written, known);
    auto older = startProbe();
    ASSERT_TRUE(older->waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(older->readAllStandardOutput()), "SIGN-IN\n");
    EXPECT_EQ(older->exitCode(), 0);
    EXPECT_EQ(hospitaldb::schemaVersion(*open()), known);
}

// The permission bits of a file or folder (0600: its owner's alone).
unsigned modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
}

// A file made as an earlier version made it, readable by everyone.
void writeLoose(const QString& path, const QByteArray& bytes = {}) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
    f.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
}

// An embedded database that an earlier version made readable by everyone (0644 in a
// 0755 folder, with the side files a crash left at 0644, the log and its older file,
// the folder of writes in doubt, the user's user.ini), under a session whose umask
// lets others read: after the program's start, or after the admin tool's upgrade,
// every file the program keeps is its owner's alone (0600) and so is every folder (0700).
TEST_F(FirstStartTest, EveryFileAnEarlierVersionLeftReadableIsItsOwnersAloneAfterTheStart) {
    const QString folder = QFileInfo(embedded()).absolutePath();
    const QString userIni = home.filePath("config/hemodialysis/user.ini");
    const struct {
        const char* why;
        QString program;
        QStringList arguments;
    } kCases[] = {
        {"the program's start", HEMO_STARTUP_PROBE, {}},
        {"the admin tool's upgrade", HEMO_ADMIN_TOOL, {QStringLiteral("upgrade")}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        QDir(home.filePath("data")).removeRecursively();
        QDir(home.filePath("config")).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder + "/writes-in-doubt"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(userIni).absolutePath()));
        for (const QString& f : {folder, folder + "/writes-in-doubt"})
            ASSERT_EQ(::chmod(QFile::encodeName(f).constData(), 0755), 0);
        ASSERT_TRUE(QFile::copy(QStringLiteral(HEMO_UPGRADE_FIXTURES "/fff9c7a.db"), embedded()));
        ASSERT_EQ(::chmod(QFile::encodeName(embedded()).constData(), 0644), 0);
        for (const char* side : {"-wal", "-shm"}) writeLoose(embedded() + side);
        writeLoose(folder + "/hemodialysis.log", "2026-12-01 08:00:00 warning hemo.db: an earlier line\n");
        writeLoose(folder + "/hemodialysis.log.1");
        writeLoose(userIni, "[reports]\nLastExportFolder=/tmp\n");

        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        env.insert("XDG_DATA_HOME", home.filePath("data"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.setChildProcessModifier([] { ::umask(022); });
        p.start(c.program, c.arguments);
        ASSERT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString() << p.readAllStandardError().toStdString();

        db::Settings s;
        s.sqlitePath = embedded();
        EXPECT_EQ(hospitaldb::schemaVersion(*db::Connection::open(s)), hospitaldb::latestSchemaVersion());
        EXPECT_EQ(modeOf(folder), 0700u) << "the database's folder";
        QDirIterator kept(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        QStringList seen;
        while (kept.hasNext()) {
            const QFileInfo f(kept.next());
            seen << f.fileName();
            EXPECT_EQ(modeOf(f.filePath()), f.isDir() ? 0700u : 0600u) << f.filePath().toStdString();
        }
        EXPECT_TRUE(seen.contains("hemodialysis.db") && seen.contains("writes-in-doubt")) << seen.join(' ').toStdString();
        EXPECT_EQ(modeOf(userIni), 0600u);
    }
}

// Under a desktop session's umask 022 the program keeps its own files to its user
// (the data folder 0700, what lies in it 0600) and touches nothing else: a paper
// exported from it is made as the desktop makes files (0644); a database the
// settings file names in a group's folder (0664 in 0775) keeps both modes, with no
// log of the program's beside it; the default database as a link to the keeper's
// file leaves that file's mode as it was.
TEST_F(FirstStartTest, TheProgramKeepsItsOwnFilesToItsUserAndTouchesNoOther) {
    const QString data = QFileInfo(embedded()).absolutePath();
    const QString shared = home.filePath("shared");
    const QString exports = home.filePath("exports");
    enum class Setup { FirstStart, NamedDatabase, LinkedDefault };
    const struct {
        const char* why;
        Setup setup;
    } kCases[] = {
        {"a first start, then a paper exported", Setup::FirstStart},
        {"a database named in the settings file, in a group's folder", Setup::NamedDatabase},
        {"the default database a link to a file of the keeper's", Setup::LinkedDefault},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        for (const QString& d : {home.filePath("data"), home.filePath("config"), shared, exports})
            QDir(d).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(shared) && QDir().mkpath(exports));
        ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0775), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(exports).constData(), 0755), 0);
        const QString keepers = QDir(shared).filePath("unit.db");
        QStringList args;
        if (c.setup != Setup::FirstStart) {
            ASSERT_TRUE(QFile::copy(QStringLiteral(HEMO_UPGRADE_FIXTURES "/fff9c7a.db"), keepers));
            ASSERT_EQ(::chmod(QFile::encodeName(keepers).constData(), 0664), 0);
        }
        if (c.setup == Setup::NamedDatabase) {
            const QString ini = home.filePath("named.ini");
            QFile f(ini);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QStringLiteral("[database]\nengine=sqlite\npath=%1\n").arg(keepers).toUtf8());
            f.close();
            args << ini;
        }
        if (c.setup == Setup::LinkedDefault) {
            ASSERT_TRUE(QDir().mkpath(data));
            ASSERT_TRUE(QFile::link(keepers, embedded()));
        }

        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        env.insert("XDG_DATA_HOME", home.filePath("data"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        if (c.setup == Setup::FirstStart) env.insert("HEMO_PROBE_EXPORT", exports);
        p.setProcessEnvironment(env);
        p.setChildProcessModifier([] { ::umask(022); });
        p.start(HEMO_STARTUP_PROBE, args);
        ASSERT_TRUE(p.waitForFinished(120000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString() << p.readAllStandardError().toStdString();

        // The program's own: its data folder and what it made there.
        EXPECT_EQ(modeOf(data), 0700u);
        EXPECT_EQ(modeOf(QDir(data).filePath("hemodialysis.log")), 0600u);
        if (c.setup == Setup::FirstStart) {
            EXPECT_EQ(modeOf(embedded()), 0600u);
            for (const char* name : {"census.pdf", "census.rtf", "census.xlsx"})
                EXPECT_EQ(modeOf(QDir(exports).filePath(name)), 0644u) << name;
            continue;
        }
        // The keeper's: the file and its folder as they were, and nothing of the program's beside them.
        EXPECT_EQ(modeOf(keepers), 0664u);
        EXPECT_EQ(modeOf(shared), 0775u);
        EXPECT_FALSE(QFile::exists(QDir(shared).filePath("hemodialysis.log")));
        if (c.setup == Setup::LinkedDefault) {
            EXPECT_TRUE(QFileInfo(embedded()).isSymLink());
        }
        db::Settings s;
        s.sqlitePath = keepers;
        EXPECT_EQ(hospitaldb::schemaVersion(*db::Connection::open(s)), hospitaldb::latestSchemaVersion());
    }
}

// What the embedded database's engine says is what the keeper is told: a full disk
// as full, where, with the database left sound (at the start and at the sign-in
// without a word of typed work, which a save keeps on screen); a file the engine
// finds unsound as damaged; never the name of the file a first start builds under.
TEST_F(FirstStartTest, AFullDiskIsToldAsFullAndADamagedFileAsDamaged) {
    testsupport::SmallDisk disk;
    if (!disk.mounted()) GTEST_SKIP() << "a small file system cannot be mounted here";
    const QString unit = disk.filePath("unit.db");
    const QString ini = home.filePath("unit.ini");
    const auto writeFile = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        f.write(bytes);
    };
    writeFile(ini, QStringLiteral("[database]\nengine=sqlite\npath=%1\n").arg(unit).toUtf8());
    // A text where the database should be; a database whose first page (its tables' list) is overwritten.
    const QString text = home.filePath("notes.txt");
    writeFile(text, QByteArray("These are the ward's notes, not a database; they go on for a while.\n").repeated(20));
    const QString damaged = home.filePath("damaged.db");
    ASSERT_TRUE(QFile::copy(QStringLiteral(HEMO_UPGRADE_FIXTURES "/fff9c7a.db"), damaged));
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(100);
        f.write(QByteArray(400, '\xff'));
    }
    const QString textIni = home.filePath("text.ini");
    writeFile(textIni, QStringLiteral("[database]\nengine=sqlite\npath=%1\n").arg(text).toUtf8());
    const QString damagedIni = home.filePath("damaged.ini");
    writeFile(damagedIni, QStringLiteral("[database]\nengine=sqlite\npath=%1\n").arg(damaged).toUtf8());

    const struct {
        const char* why;
        QString settings;      // empty: the embedded database at its default place, on the small disk
        bool full;
        QString says;
    } kStarts[] = {
        {"the start, its database on a full disk", ini, true,
         QStringLiteral("MESSAGE The disk of the database's folder %1 is full, so the program cannot start: nothing "
                        "was changed. Free some space on this workstation's disk, then start the program again.\n")
             .arg(disk.path())},
        {"a first start on a full disk", QString(), true,
         QStringLiteral("MESSAGE The disk of the database's folder %1 is full, so the program cannot start: nothing "
                        "was changed. Free some space on this workstation's disk, then start the program again.\n")
             .arg(disk.filePath("data/hemodialysis"))},
        {"a file that is not a database", textIni, false,
         QStringLiteral("MESSAGE The file \"%1\" is not a database: the database engine says \"file is not a "
                        "database\". See that the settings name the unit's database file; if they do, its beginning "
                        "is damaged: put back a copy from a backup.\n")
             .arg(text)},
        {"a damaged database", damagedIni, false,
         QStringLiteral("MESSAGE The database file \"%1\" is damaged: the database engine says \"database disk image "
                        "is malformed\". Put back a copy from a backup, or have the file repaired.\n")
             .arg(damaged)},
    };
    ASSERT_TRUE(QFile::copy(QStringLiteral(HEMO_UPGRADE_FIXTURES "/fff9c7a.db"), unit));
    for (const auto& c : kStarts) {
        SCOPED_TRACE(c.why);
        if (c.full) disk.fill();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        env.insert("XDG_DATA_HOME", c.settings.isEmpty() ? disk.filePath("data") : home.filePath("data"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.start(HEMO_STARTUP_PROBE, c.settings.isEmpty() ? QStringList() : QStringList{c.settings});
        ASSERT_TRUE(p.waitForFinished(120000));
        disk.empty();
        EXPECT_EQ(p.exitCode(), 1);
        EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()), c.says);
        EXPECT_FALSE(QFile::exists(disk.filePath("data/hemodialysis/hemodialysis.db.new")));
    }
    {
        db::Settings s;
        s.sqlitePath = unit;
        EXPECT_EQ(db::Connection::open(s)->scalar("pragma integrity_check").toString(), "ok");
    }

    // Inside the program: the database upgraded and open, then its disk full.
    db::Settings s;
    s.sqlitePath = unit;
    const auto c = db::Connection::open(s);
    hospitaldb::upgradeSchema(*c);
    hospitaldb::prepareConnection(*c);
    c->exec("create table Hemodialysis..tbNotes (Note varchar(2000))");
    const QString note(1500, u'n');
    const auto saveNotes = [&] {
        db::Transaction tx(*c);
        for (int i = 0; i < 40; ++i) c->exec("insert into Hemodialysis..tbNotes (Note) values (?)", {note});
        tx.commit();
    };
    // Full to the last byte, the engine's log of writes emptied first (it would take a
    // small write in the room it already holds).
    const auto fullAgain = [&] {
        disk.empty();
        c->scalar("pragma wal_checkpoint(TRUNCATE)");
        disk.fill();
    };
    fullAgain();
    {
        SCOPED_TRACE("a save");
        try {
            saveNotes();
            ADD_FAILURE() << "the save went through on a full disk";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.message(), db::diskFullMessage(disk.path()));
        }
        EXPECT_EQ(c->scalar("select count(*) from Hemodialysis..tbNotes").toInt(), 0) << "nothing of it stored";
    }
    {
        SCOPED_TRACE("the sign-in");
        fullAgain();
        ui::MsgBoxScript boxes;
        LUMORA_User::SignInDialog signIn(*c, QString::fromLatin1(hospitaldb::kDefaultAccessCodeKey), QStringLiteral("HD"));
        signIn.txtEmployeeCode->setText(QStringLiteral("1001"));
        signIn.txtAccessCode->setText(QStringLiteral("not her code"));
        signIn.cmdOK->click();
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].prompt,
                  QStringLiteral("The disk of the database's folder %1 is full, so your sign-in could not be checked. "
                                 "Free some space on this workstation's disk, then sign in again.")
                      .arg(disk.path()));
        EXPECT_TRUE(signIn.databaseFailed());
    }
    disk.empty();
    saveNotes();
    EXPECT_EQ(c->scalar("select count(*) from Hemodialysis..tbNotes").toInt(), 40) << "stored once room was made";
}

// The ward's clock on a server that keeps UTC: a workstation in Manila is told at
// its start that the database keeps another zone; once the keeper has set the
// ward's zone (set-time-zone: this machine's, or one named), the start says nothing
// more, and the server's clock that stamps a charge and that the after-five rule
// reads is Manila's.
TEST_F(FirstStartTest, TheWardsClockIsTheTimeZoneItsDatabaseIsGiven) {
    if (!testsupport::TestDb::onPostgres()) GTEST_SKIP() << "PostgreSQL only (HEMO_TEST_PG)";
    testsupport::TestDb pg;
    pg.seedDemo();
    const db::Settings& s = pg.settings();
    const QString database = QLatin1Char('"') + s.database + QLatin1Char('"');
    pg.exec("alter database " + database + " set timezone = 'UTC'");
    const QString ini = serverSettings(s);
    const auto inZone = [&](const QString& zone) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        env.insert("XDG_DATA_HOME", home.filePath("data"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("PGPASSWORD", s.password);
        env.insert("TZ", zone);
        return env;
    };
    const auto startIn = [&](const QString& zone) {
        QProcess p;
        p.setProcessEnvironment(inZone(zone));
        p.start(HEMO_STARTUP_PROBE, {ini});
        EXPECT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitCode(), 0);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    const auto admin = [&](const QString& zone, const QStringList& command) {
        QProcess p;
        p.setProcessEnvironment(inZone(zone));
        p.start(HEMO_ADMIN_TOOL,
                QStringList{"--pg", QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
                                        .arg(s.host).arg(s.port).arg(s.database, s.user)} + command);
        EXPECT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    const auto databaseZone = [&] {
        return db::Connection::open(s)->scalar("select current_setting('TimeZone')").toString();
    };

    EXPECT_EQ(startIn("Asia/Manila"),
              "MESSAGE This workstation's clock is in the time zone Asia/Manila (UTC+08:00), but the ward's database "
              "keeps its times in the time zone UTC (UTC+00:00): every time the program stores, prints and charges by "
              "(after five, weekends, holidays) is the database's. If UTC is not the ward's time zone, have the "
              "database's keeper set the ward's (hemodialysis-admin set-time-zone ZONE); if it is, set this "
              "workstation's clock to it.\nSIGN-IN\n");
    EXPECT_EQ(admin("Asia/Manila", {"set-time-zone"}),
              "Set the time zone of the database to Asia/Manila (this machine's): the times it keeps and charges by "
              "are the ward's clock in that zone (hemodialysis-admin set-time-zone ZONE changes it).\n");
    EXPECT_EQ(startIn("Asia/Manila"), "SIGN-IN\n");

    // A charge is stamped with the server's clock, and the after-five rule reads it:
    // the ward's time, eight hours ahead of the server's UTC.
    const auto c = db::Connection::open(s);
    const QDateTime manila = QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone(QByteArrayLiteral("Asia/Manila")));
    const QDateTime wall(manila.date(), manila.time());
    EXPECT_LT(std::abs(c->now().secsTo(wall)), 120) << c->now().toString(Qt::ISODate).toStdString();
    EXPECT_LT(std::abs(c->scalar("select localtimestamp(0)").toDateTime().secsTo(wall)), 120);

    // The keeper names the zone; one the server does not know is refused, and nothing changes.
    EXPECT_EQ(databaseZone(), "Asia/Manila");
    admin("Europe/Berlin", {"set-time-zone", "Asia/Singapore"});
    EXPECT_EQ(databaseZone(), "Asia/Singapore");
    QProcess unknown;
    unknown.setProcessEnvironment(inZone("Asia/Manila"));
    unknown.start(HEMO_ADMIN_TOOL,
                  {"--pg", QStringLiteral("host=%1 port=%2 dbname=%3 user=%4").arg(s.host).arg(s.port).arg(s.database, s.user),
                   "set-time-zone", "Asia/Nowhere'; drop table x; --"});
    ASSERT_TRUE(unknown.waitForFinished(60000));
    EXPECT_EQ(unknown.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(unknown.readAllStandardError()).contains("knows no time zone"));
    EXPECT_EQ(databaseZone(), "Asia/Singapore");
}

// A ward's shared server gets the demo unit only by its keeper's command, never from
// a workstation's start: on a database that `init` alone made (no hospital, no
// employee), the start says that the ward's database has no hospital yet and ends,
// as a failure; nothing of the demo unit is there after.
TEST_F(FirstStartTest, AWorkstationLoadsNoDemoUnitIntoASharedServer) {
    if (!testsupport::TestDb::onPostgres()) GTEST_SKIP() << "PostgreSQL only (HEMO_TEST_PG)";
    testsupport::TestDb pg(testsupport::TestDb::Schema::None);
    hospitaldb::createSchema(pg.conn());
    const db::Settings& s = pg.settings();
    auto p = startProbe({serverSettings(s)});
    ASSERT_TRUE(p->waitForFinished(120000));
    const QString out = QString::fromUtf8(p->readAllStandardOutput());
    EXPECT_EQ(p->exitCode(), 1) << out.toStdString();
    EXPECT_EQ(out, QStringLiteral("MESSAGE The %1 has no hospital entered yet, so this workstation cannot name whose "
                                  "unit it is. The ward's keeper enters the hospital and the unit's first employee "
                                  "with the admin tool (hemodialysis-admin set-hospital NAME ADDRESS, then add-user), "
                                  "or loads the demo unit there (hemodialysis-admin demo).\n")
                       .arg(s.describe()));
    EXPECT_EQ(pg.scalar("select count(*) from Patient_Data..tbHospitalInfo").toInt(), 0);
    EXPECT_EQ(pg.scalar("select count(*) from Password..tbPasswordMaster").toInt(), 0);
}

// A workstation never makes nor upgrades a ward's schema on a server (the keeper's
// admin tool does), nor works on a server database that does not keep its text in
// UTF-8: its start says which admin command makes or upgrades the schema, or the
// database's encoding and how to make a UTF-8 one, and ends as a failure, the
// database as it was (no table made, its version kept). Workstations starting
// together on a new, empty database each say so.
TEST_F(FirstStartTest, AWorkstationNeitherMakesNorUpgradesAServersSchema) {
    if (!testsupport::TestDb::onPostgres()) GTEST_SKIP() << "PostgreSQL only (HEMO_TEST_PG)";
    using Schema = testsupport::TestDb::Schema;
    const QList<hospitaldb::SchemaStep> steps = hospitaldb::embeddedSchemaSteps();
    const int latest = int(steps.size());
    const struct {
        const char* why;
        Schema schema;
        const char* encoding;
        int steps;   // of the schema, made before the start (with the hospital entered)
        int workstations;
    } cases[] = {
        {"a new, empty database", Schema::None, "", 0, 3},
        {"a schema an earlier version made", Schema::None, "", latest - 1, 1},
        {"an empty database in LATIN1", Schema::None, "LATIN1", 0, 1},
        {"a ward's database in SQL_ASCII", Schema::Full, "SQL_ASCII", latest, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        testsupport::TestDb pg(c.schema, QLatin1String(c.encoding));
        const db::Settings& s = pg.settings();
        if (c.schema == Schema::None && c.steps > 0) hospitaldb::upgradeSchema(pg.conn(), steps.mid(0, c.steps));
        if (c.steps > 0) pg.exec("insert into Patient_Data..tbHospitalInfo (Company) values ('The unit')");
        const int tables = testsupport::tablesIn(s);
        const QString said = *c.encoding ? hospitaldb::notUtf8Message(s, QLatin1String(c.encoding))
                             : c.steps == 0
                                 ? QStringLiteral("The %1 has none of the program's tables yet, and a workstation does "
                                                  "not make them: the ward's keeper makes them with the admin tool "
                                                  "(hemodialysis-admin init), then enters the hospital and the unit's "
                                                  "first employee (set-hospital, add-user). Nothing was changed.")
                                       .arg(s.describe())
                                 : QStringLiteral("The %1 has schema version %2, and this program works on version "
                                                  "%3. A workstation does not upgrade a ward's database: the ward's "
                                                  "keeper upgrades it with the admin tool of this version "
                                                  "(hemodialysis-admin upgrade), then the program starts. Nothing was "
                                                  "changed.")
                                       .arg(s.describe())
                                       .arg(c.steps)
                                       .arg(latest);
        const QString ini = serverSettings(s);
        std::vector<std::unique_ptr<QProcess>> probes;
        for (int i = 0; i < c.workstations; ++i) probes.push_back(startProbe({ini}));
        for (auto& p : probes) {
            ASSERT_TRUE(p->waitForFinished(120000));
            const QString out = QString::fromUtf8(p->readAllStandardOutput());
            // (A workstation that met another's brief look for an upgrade under way saw the
            // waiting window, which the probe takes for a dialog and closes: only the message is said.)
            if (c.workstations == 1) {
                EXPECT_EQ(p->exitCode(), 1) << out.toStdString();
                EXPECT_EQ(out, QStringLiteral("MESSAGE ") + said + u'\n');
            } else {
                EXPECT_TRUE(out.split(u'\n').contains(QStringLiteral("MESSAGE ") + said)) << out.toStdString();
            }
        }
        EXPECT_EQ(testsupport::tablesIn(s), tables);
        if (c.steps > 0) {
            EXPECT_EQ(hospitaldb::schemaVersion(pg.conn()), c.steps);
        }
    }
}

} // namespace

namespace {

// The README's part on a shared server: its fenced blocks of one kind, line by line.
QList<QStringList> readmeBlocks(const QString& kind) {
    return testsupport::fencedBlocks(testsupport::readmePart(QStringLiteral("A shared PostgreSQL server")), kind);
}

// Whether a server listens on `port` at every address of its machine (IPv4's or IPv6's
// wildcard), not on one address alone: read from the kernel's table of sockets.
bool listensOnEveryAddress(int port) {
    const QString suffix = QStringLiteral(":%1").arg(port, 4, 16, QLatin1Char('0')).toUpper();
    for (const auto& [table, everyAddress] : {std::pair{"/proc/net/tcp", "00000000"},
                                              std::pair{"/proc/net/tcp6", "00000000000000000000000000000000"}}) {
        QFile f{QString::fromLatin1(table)};
        if (!f.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() > 3 && fields[1] == QByteArray(everyAddress) + suffix.toLatin1() && fields[3] == "0A")
                return true;
        }
    }
    return false;
}

} // namespace

// A keeper with only the README sets a ward up on a shared server: the server's
// administrator's steps as root, on a server of the test's own (the ward's network
// stands for 127.0.0.1, the firewall is the machine's and left alone, the service's
// restart is the test server's), then the admin tool's commands as the README writes
// them (the server's host and port those of the test's server), the secrets typed as
// the tools ask for them, then its settings file on a workstation; the first employee
// signs in there, the sign-in naming the hospital, and the program's main window
// comes up. Before the steps the server listens on 127.0.0.1 alone; after them, on
// every address of its machine, where the ward's workstations reach it.
TEST_F(FirstStartTest, TheReadmesStepsMakeAWardOnASharedServer) {
    if (!testsupport::TestDb::onPostgres()) GTEST_SKIP() << "PostgreSQL only (HEMO_TEST_PG)";
    testsupport::PrivateServer ward;
    ward.admit({});   // its superuser alone: the unit's user comes in by the README's line
    const QString host = QStringLiteral("127.0.0.1"), password = QStringLiteral("ward-db-3");
    const QList<QStringList> commands = readmeBlocks(QStringLiteral("sh"));

    // The server's administrator, as root (as the server's own user where the tests are not root).
    const auto asRoot = std::find_if(commands.cbegin(), commands.cend(), [](const QStringList& block) {
        return block.value(0).startsWith(QLatin1String("runuser -u postgres -- createuser "));
    });
    ASSERT_NE(asRoot, commands.cend()) << "the README's steps as root";
    const bool root = ::geteuid() == 0;
    EXPECT_FALSE(listensOnEveryAddress(ward.port()));
    bool restarted = false;
    for (QString line : *asRoot) {
        SCOPED_TRACE(line.toStdString());
        if (line.startsWith(QLatin1String("ufw "))) continue;
        if (line == QLatin1String("systemctl restart postgresql")) {
            ward.restart();
            restarted = true;
            continue;
        }
        line.replace(QLatin1String("192.168.10.0/24"), QLatin1String("127.0.0.1/32"));
        if (!root) line.replace(QLatin1String("runuser -u postgres -- "), QString());
        QProcess shell;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PGHOST", host);
        env.insert("PGPORT", QString::number(ward.port()));
        env.insert("PGUSER", "keeper");
        env.insert("PGPASSWORD", ward.keeperPassword());
        env.insert("PGDATABASE", "postgres");
        shell.setProcessEnvironment(env);
        // No terminal: createuser asks for the new password on its standard input.
        shell.setChildProcessModifier([] { ::setsid(); });
        shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), line});
        shell.write((password + u'\n' + password + u'\n').toUtf8());
        shell.closeWriteChannel();
        ASSERT_TRUE(shell.waitForFinished(60000));
        ASSERT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
    }
    EXPECT_TRUE(restarted);
    EXPECT_TRUE(listensOnEveryAddress(ward.port())) << "the server listens on localhost only";

    QStringList steps;
    for (const QStringList& block : commands)
        for (const QString& line : block)
            if (line.startsWith(QLatin1String("build/bin/hemodialysis-admin "))) steps << line;
    ASSERT_GE(steps.size(), 4);
    QString hospital, employee, accessCode = QStringLiteral("ward-first-1");
    const QString supervisor = QStringLiteral("ward-boss-2");
    for (const QString& line : steps) {
        SCOPED_TRACE(line.toStdString());
        QStringList words = testsupport::shellWords(line);
        words.removeFirst();   // the tool, built where the README says: HEMO_ADMIN_TOOL
        ASSERT_EQ(words.value(0), QLatin1String("--pg"));
        // The connection's words, the server's place that of the test's server.
        QStringList connection;
        for (const QString& kv : words[1].split(u' ', Qt::SkipEmptyParts)) {
            const QString key = kv.section(u'=', 0, 0);
            const QString value = key == QLatin1String("host")   ? host
                                  : key == QLatin1String("port") ? QString::number(ward.port())
                                                                 : kv.section(u'=', 1);
            connection << key + u'=' + value;
        }
        words[1] = connection.join(u' ');
        // The database password first, then the secret the command asks for.
        QByteArray typed = password.toUtf8() + '\n';
        const QString command = words.value(2);
        if (command == QLatin1String("set-hospital")) hospital = words.value(3);
        if (command == QLatin1String("add-user")) {
            employee = words.value(3);
            typed += accessCode.toUtf8() + '\n';
        }
        if (command == QLatin1String("set-supervisor-password")) typed += supervisor.toUtf8() + '\n';

        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        env.insert("XDG_DATA_HOME", home.filePath("data"));
        env.remove("PGPASSWORD");
        tool.setProcessEnvironment(env);
        tool.start(HEMO_ADMIN_TOOL, words);
        tool.write(typed);
        tool.closeWriteChannel();
        ASSERT_TRUE(tool.waitForFinished(60000));
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    }
    ASSERT_FALSE(hospital.isEmpty());
    ASSERT_FALSE(employee.isEmpty());

    // The workstation's settings file, as the README writes it, readable by its owner only.
    const QList<QStringList> ini = readmeBlocks(QStringLiteral("ini"));
    ASSERT_FALSE(ini.isEmpty());
    QString settings;
    for (const QString& line : ini.first()) {
        const QString key = line.section(u'=', 0, 0);
        const QString value = key == QLatin1String("host")       ? host
                              : key == QLatin1String("port")     ? QString::number(ward.port())
                              : key == QLatin1String("password") ? password
                                                                 : line.section(u'=', 1);
        settings += line.contains(u'=') ? key + u'=' + value + u'\n' : line + u'\n';
    }
    const QString file = home.filePath("config/hemodialysis/hemodialysis.ini");
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(settings.toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);

    // The workstation's program, its character file beside it.
    testsupport::NoPasswordFromTheEnvironment noOtherPassword;
    const QString bin = home.filePath("bin");
    QDir().mkpath(bin);
    for (const char* file : {"merlin.acs", "merlin.png", "merlin_wave.png", "merlin_sparkle.png", "merlin_blink.png"})
        QFile::copy(QStringLiteral(HEMO_ASSETS_DIR "/") + QLatin1String(file), bin + u'/' + QLatin1String(file));
    frmMain::setProgramFolder(bin);
    frmMain::setInstanceLockFolder(home.path());
    const auto restored = qScopeGuard([] {
        session::reset();
        frmMain::setProgramFolder({});
        frmMain::setInstanceLockFolder({});
    });
    ui::MsgBoxScript boxes;
    {
        frmMain w;
        QString shown;
        testsupport::whenModal([&](QWidget* d) {
            shown = d->findChild<QLabel*>(QStringLiteral("lblHospitalName"))->text();
            QTest::keyClicks(d->findChild<QLineEdit*>(QStringLiteral("txtEmployeeCode")), employee);
            QTest::keyClicks(d->findChild<QLineEdit*>(QStringLiteral("txtAccessCode")), accessCode);
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
        });
        EXPECT_TRUE(w.Form_Load());
        for (const auto& b : boxes.shown()) ADD_FAILURE() << b.prompt.toStdString();
        EXPECT_EQ(shown, hospital);
        EXPECT_EQ(session::state().SignedInEmployeeCode, employee);
        EXPECT_EQ(session::state().HospitalName, hospital);
        EXPECT_TRUE(hospitaldb::verifySecret(
            supervisor, session::db().scalar("select OPDPassword from Patient_Data..tbHospitalInfo").toString()));
    }
}

// A keeper backs up as the README's backups say, its commands run as written under
// the usual umask 022 (the server's host, port, user and database those of the test's
// server): every copy is its owner's alone (0600), as the program's own files are,
// and holds the latest work (a row still in the embedded database's -wal file); the
// server's dump restored as the README says makes the ward's database again under
// its name, with its rows and the ward's time zone.
TEST_F(FirstStartTest, TheReadmesBackupsAreTheirOwnersAloneAndARestoreKeepsTheWardsClock) {
    const QString part = testsupport::readmePart(QStringLiteral("Where the data lives"));
    const qsizetype from = part.indexOf(QLatin1String("\n- Backups:"));
    ASSERT_GE(from, 0) << "the README's backups";
    const QString backups = part.mid(from, part.indexOf(QLatin1String("\n- "), from + 1) - from);
    const QList<QStringList> blocks = testsupport::fencedBlocks(backups, QStringLiteral("sh"));
    ASSERT_EQ(blocks.size(), 1) << "the backups' commands";
    static const QRegularExpression restoreCommand(QStringLiteral("`(pg_restore [^`]*--create[^`]*)`"));
    const QString restore = restoreCommand.match(backups).captured(1).simplified();
    ASSERT_FALSE(restore.isEmpty()) << "the restore of a dump";

    // The keeper's home (the embedded database at its place) and the folder the copies go to.
    QTemporaryDir keeper;
    const QString embeddedFile = keeper.filePath(QStringLiteral(".local/share/hemodialysis/hemodialysis.db"));
    QDir().mkpath(QFileInfo(embeddedFile).absolutePath());
    db::Settings embeddedSettings;
    embeddedSettings.sqlitePath = embeddedFile;
    const auto embedded = db::Connection::open(embeddedSettings);
    embedded->exec("create table tbBackupProbe (Word text)");
    embedded->exec("insert into tbBackupProbe (Word) values ('latest')");

    // The ward's database on the test's server, its time zone the ward's.
    std::unique_ptr<db::Connection> server;
    db::Settings ward;
    const bool onServer = testsupport::TestDb::onPostgres();
    if (onServer) {
        server = db::Connection::open(testsupport::postgresSettings(QStringLiteral("postgres")));
        ward = testsupport::postgresSettings(QStringLiteral("hemo_bk_") + QUuid::createUuid().toString(QUuid::Id128).left(16));
        server->exec(QStringLiteral("create database ") + ward.database);
        auto c = db::Connection::open(ward);
        hospitaldb::setDatabaseTimeZone(*c, QStringLiteral("Asia/Manila"));
        c->exec("create table tbBackupProbe (Word text)");
        c->exec("insert into tbBackupProbe (Word) values ('latest')");
    }
    const auto dropped = qScopeGuard([&] {
        if (server) server->exec(QStringLiteral("drop database if exists ") + ward.database);
    });

    // A line as the keeper runs it, in the shell, the server's place the test's.
    const auto runAsWritten = [&](const QString& line) {
        QStringList words = line.split(u' ');
        for (int i = 0; i < words.size(); ++i) {
            if (words[i] == QLatin1String("-h") && i + 1 < words.size())
                words[i + 1] = QStringLiteral("%1 -p %2").arg(ward.host).arg(ward.port);
            else if (words[i] == QLatin1String("-U") && i + 1 < words.size())
                words[i + 1] = ward.user;
            else if (words[i] == QLatin1String("hemo") || words[i] == QLatin1String("hemo)"))
                words[i].replace(QLatin1String("hemo"), ward.database);
        }
        QProcess shell;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", keeper.path());
        env.insert("PGPASSWORD", ward.password);
        shell.setProcessEnvironment(env);
        shell.setWorkingDirectory(keeper.path());
        shell.setChildProcessModifier([] { ::umask(022); });
        shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), words.join(u' ')});
        EXPECT_TRUE(shell.waitForFinished(60000));
        EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
    };

    QStringList copies;
    for (const QString& line : blocks.first()) {
        SCOPED_TRACE(line.toStdString());
        const bool ofServer = line.contains(QLatin1String("pg_dump"));
        if (ofServer && !onServer) continue;
        const QStringList before = QDir(keeper.path()).entryList(QDir::Files);
        runAsWritten(line);
        for (const QString& made : QDir(keeper.path()).entryList(QDir::Files))
            if (!before.contains(made)) copies << made;
    }
    ASSERT_EQ(copies.size(), onServer ? 2 : 1) << copies.join(u' ').toStdString();
    for (const QString& copy : copies) {
        SCOPED_TRACE(copy.toStdString());
        EXPECT_EQ(modeOf(keeper.filePath(copy)), 0600u);
        if (copy.endsWith(QLatin1String(".db"))) {
            db::Settings s;
            s.sqlitePath = keeper.filePath(copy);
            EXPECT_EQ(db::Connection::open(s)->scalar("select Word from tbBackupProbe").toString(), "latest");
        }
    }
    if (!onServer) return;

    // The ward's database lost, and made again from its dump as the README says.
    server->exec(QStringLiteral("drop database ") + ward.database);
    runAsWritten(restore);
    const auto restored = db::Connection::open(ward);
    EXPECT_EQ(restored->scalar("select Word from tbBackupProbe").toString(), "latest");
    EXPECT_EQ(restored->scalar("select current_setting('TimeZone')").toString(), "Asia/Manila");
    EXPECT_EQ(hospitaldb::serverEncoding(*restored), "UTF8");
}

// A database with the unit's employees but no hospital entered (a ward set up
// without that step) is named at start-up, and the program goes no further.
TEST_F(FirstStartTest, ADatabaseWithoutItsHospitalIsNamed) {
    QDir().mkpath(QFileInfo(embedded()).absolutePath());
    {
        db::Settings s;
        s.sqlitePath = embedded();
        auto c = db::Connection::open(s);
        hospitaldb::createSchema(*c);
        hospitaldb::addEmployee(*c, "2001", "SANTOS", "MARIA", {}, hospitaldb::hashAccessCode("ward-first-1", QString::fromLatin1(hospitaldb::kDefaultAccessCodeKey)),
                                hospitaldb::rightsColumns());
    }
    ui::MsgBoxScript boxes;
    LUMORA_User::clsCurrentUser user;
    user.ShowMain();   // (a sign-in window shown would be left open, and fail the test by its title)
    EXPECT_FALSE(user.Connected());
    EXPECT_TRUE(user.Failed());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].prompt,
              QStringLiteral("The SQLite database %1 has its unit's employees but no hospital entered yet, so this "
                             "workstation cannot name whose unit it is. Enter the hospital first (hemodialysis-admin "
                             "set-hospital NAME ADDRESS).")
                  .arg(embedded()));
}

namespace {

// Every file and folder under `folder`, by its path from there.
QStringList everythingUnder(const QString& folder) {
    QStringList found;
    for (QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
         it.hasNext();)
        found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
}

} // namespace

// A settings file that the program cannot read whole, or that would say more than one
// thing, puts no workstation on the demo unit: its start says in its window which line
// of which file it refuses and what it expects, and so does the admin tool (with a
// failure's exit code, even for init); neither makes anything on disk, no database and
// no folder, and neither repeats any part of a secret.
TEST_F(FirstStartTest, ASettingsFileThatIsNotReadWholeIsRefusedAndNothingIsMade) {
    const QString file = settingsFile();
    const QByteArray pg = "[database]\nengine=postgresql\nhost=db1\nname=hemo\nuser=hemo\n";
    const QByteArray server = "host=127.0.0.1\nport=5488\nname=hemo\nuser=hemo\npassword=s3cret\n";
    const QString notUtf8 = QStringLiteral("holds bytes that are not UTF-8 text (the file may be saved in another "
                                           "encoding, such as Latin-1 or UTF-16). Save it as UTF-8.");
    const QString comment = QStringLiteral("has a comment after its value. Put a comment on a line of its own, "
                                           "starting with ; or #.");
    const QString neither = QStringLiteral(" is neither a section line ([database]), a setting (key=value) nor a "
                                           "comment (starting with ; or #).");
    const auto oneWord = [](const char* key) {
        return QStringLiteral("gives a value with a blank, a comma, a semicolon or an equals sign in it, which %1= "
                              "cannot take. Put each setting on a line of its own.")
            .arg(QLatin1String(key));
    };
    const QString keys = QStringLiteral("Its keys are engine, path, host, port, name, user, password, sslmode and "
                                        "sslrootcert, written exactly so.");
    // The shared server's own place, so that a value taken would reach it (and its log).
    const QByteArray shared = "[database]\nengine=postgresql\npassword=hemo-dev-pass\n";
    const struct {
        const char* why;
        QByteArray content;
        QString refusal;   // after `The settings file "..."`
    } cases[] = {
        {"the section in another case", "[Database]\nengine=postgresql\nname=hemo\nuser=hemo\n",
         ", at line 1 ([Database]), names a section the program does not know: it is written [database]."},
        {"no section line", "engine=postgresql\nname=hemo\nuser=hemo\n",
         ", at line 1 (engine=), stands before any section line. Put each setting under its section, [database] or "
         "[security]."},
        {"a key in another case", "[database]\nEngine=PostgreSQL\nname=hemo\nuser=hemo\n",
         ", at line 2 (Engine=), gives a key that [database] does not have: it is written engine."},
        {"an engine in another case", "; the ward's server\n[database]\nengine=PostgreSQL\nname=hemo\nuser=hemo\n",
         ", at line 3 (engine=), names an unknown database engine (use sqlite or postgresql)."},
        {"a misspelt key", pg + "sslmdoe=verify-full\n",
         ", at line 6, gives a key that [database] does not have. " + keys},
        {"an unknown sslmode", pg + "sslmode=verify_full\n",
         ", at line 6 (sslmode=), gives an invalid sslmode (use disable, allow, prefer, require, verify-ca, "
         "verify-full)."},
        {"the access-code key in small letters", "[security]\naccesscodekey=WARDKEY\n",
         ", at line 2 (accesscodekey=), gives a key that [security] does not have: it is written AccessCodeKey."},
        {"a ward's server named without an engine", "[database]\n" + server,
         ", at line 1 ([database]), names no database engine: write engine=postgresql, or engine=sqlite with its "
         "path."},
        {"only a [database] line", "[database]\n",
         ", at line 1 ([database]), names no database engine: write engine=postgresql, or engine=sqlite with its "
         "path."},
        {"engine=sqlite beside a server's keys", "[database]\nengine=sqlite\n" + server,
         ", at line 3 (host=), gives a setting of a database server, which engine=sqlite (line 2) does not use. Take "
         "it out, or write engine=postgresql."},
        {"engine=postgresql beside a path", "[database]\nengine=postgresql\npath=ward.db\n" + server,
         ", at line 3 (path=), gives the path of an embedded database, which engine=postgresql (line 2) does not "
         "use. Take it out, or write engine=sqlite."},
        {"a port given twice", pg + "port=5487\nport=5432\n",
         " gives port twice, at lines 6 and 7. Keep the one meant and take the other out."},
        {"a password given twice", pg + "password=s3cret\npassword=s3cret2\n",
         " gives password twice, at lines 6 and 7. Keep the one meant and take the other out."},
        {"a second [database] section with another name", pg + "[database]\nname=other\n",
         " gives the section [database] twice, at lines 1 and 6. Put its settings under one [database] line."},
        {"a password before its engine, beside a path", "[database]\npassword=s3cret\nengine=sqlite\npath=ward.db\n",
         ", at line 2 (password=), gives a setting of a database server, which engine=sqlite (line 3) does not use. "
         "Take it out, or write engine=postgresql."},
        {"a comment after the host", "[database]\nengine=postgresql\nhost=127.0.0.1 # the ward server\nname=hemo\n",
         ", at line 3 (host=), " + comment},
        {"a comment after the host, with a semicolon",
         "[database]\nengine=postgresql\nhost=127.0.0.1 ; the ward's server\nname=hemo\n",
         ", at line 3 (host=), " + comment},
        {"an empty host", "[database]\nengine=postgresql\nhost=\nport=5488\nname=hemo\nuser=hemo\n",
         ", at line 3 (host=), gives no value: host= takes the database server's name or address."},
        {"an empty user", "[database]\nengine=postgresql\nname=hemo\nuser=  \n",
         ", at line 4 (user=), gives no value: user= takes the database user."},
        {"an empty name", "[database]\nengine=postgresql\nname=\nuser=hemo\n",
         ", at line 3 (name=), gives no value: name= takes the database's name on the server."},
        {"a host with a blank at its end, in quotes", "[database]\nengine=postgresql\nhost=\"127.0.0.1 \"\n",
         ", at line 3 (host=), gives a value with blanks at its ends. Take them out."},
        {"a host with a blank inside", "[database]\nengine=postgresql\nhost=db 1\n", ", at line 3 (host=), " + oneWord("host")},
        {"a comment after the port", pg + "port=5432 ; the default\n", ", at line 6 (port=), " + comment},
        {"a Latin-1 letter in a comment", "; el servidor de la sala \xf1\n" + pg, ", at line 1, " + notUtf8},
        {"a Latin-1 letter in the password", pg + "password=s3cr\xe9t\n", ", at line 6 (password=), " + notUtf8},
        {"a file in UTF-16", QByteArray("\xff\xfe[\0d\0a\0t\0a\0b\0a\0s\0e\0]\0\n\0", 24), ", at line 1, " + notUtf8},
        {"a blank typed for the equals sign of a password", pg + "password Sec=ret42\n",
         " is not a valid settings file: its line 6" + neither},
        {"a password pasted alone on its line", pg + "\n\nS3cr3t-pasted-alone\n",
         " is not a valid settings file: its line 8" + neither},
        {"a host written without its equals sign", pg + "host 127.0.0.1\n",
         " is not a valid settings file: its line 6" + neither},
        {"a section line without its closing bracket", "[database\nengine=postgresql\n",
         " is not a valid settings file: its line 1" + neither},
        {"a password written with a colon", pg + "Password: S3cretOne\n",
         " is not a valid settings file: its line 6" + neither},
        {"a base64 password pasted alone", pg + "Xk3J9mQ2pLw=\n",
         ", at line 6, gives a key that [database] does not have. " + keys},
        {"a password between brackets", pg + "[S3cretOne]\n",
         ", at line 6, names a section the program does not know. Its sections are [database] and [security], "
         "written exactly so."},
        {"a password's line between brackets", pg + "[database password=S3cretOne]\n",
         ", at line 6, names a section the program does not know. Its sections are [database] and [security], "
         "written exactly so."},
        // A secret in any spelling on the line of a key that takes one word (a blank, a
        // comma, a semicolon or an equals sign in it), or under a key of its own.
        {"a password on the host's line", "[database]\nengine=postgresql\nhost=127.0.0.1 password=S3cretOne\n",
         ", at line 3 (host=), " + oneWord("host")},
        {"a password on the line of sslmode", pg + "sslmode=disable password=S3cretOne\n",
         ", at line 6 (sslmode=), " + oneWord("sslmode")},
        {"a password on the user's line", "[database]\nengine=postgresql\nname=hemo\nuser=review password=S3cretOne\n",
         ", at line 4 (user=), " + oneWord("user")},
        {"a password without its equals sign after the sslmode", pg + "sslmode=require Passwd S3cretOne\n",
         ", at line 6 (sslmode=), " + oneWord("sslmode")},
        {"a user name with a blank", "[database]\nengine=postgresql\nname=hemo\nuser=review nurse\n",
         ", at line 4 (user=), " + oneWord("user")},
        {"sslpassword after the host", shared + "host=127.0.0.1 sslpassword=S3cretOne\nname=hemo\nuser=hemo_ci\n",
         ", at line 4 (host=), " + oneWord("host")},
        {"sslpassword after the user", shared + "name=hemo\nuser=hemo_ci sslpassword=S3cretOne\n",
         ", at line 5 (user=), " + oneWord("user")},
        {"dbpassword after the host", shared + "name=hemo\nuser=hemo_ci\nhost=127.0.0.1 dbpassword=S3cretOne\n",
         ", at line 6 (host=), " + oneWord("host")},
        {"PGPASSWORD after the user", shared + "name=hemo\nuser=review PGPASSWORD=S3cretOne\n",
         ", at line 5 (user=), " + oneWord("user")},
        {"a bare secret after the host", "[database]\nengine=postgresql\nhost=127.0.0.1 S3cretOne\nname=hemo\n",
         ", at line 3 (host=), " + oneWord("host")},
        {"a password after the host's comma", "[database]\nengine=postgresql\nhost=nohost.invalid,password=S3cretOne\n",
         ", at line 3 (host=), " + oneWord("host")},
        {"a password after the user's comma", shared + "name=hemo\nuser=hemo_ci,password=S3cretOne\n",
         ", at line 5 (user=), " + oneWord("user")},
        {"a password after the name's semicolon", shared + "name=hemo;password=S3cretOne\nuser=hemo_ci\n",
         ", at line 4 (name=), " + oneWord("name")},
        {"user_password after the name", shared + "name=hemo user_password=S3cretOne\nuser=hemo_ci\n",
         ", at line 4 (name=), " + oneWord("name")},
        {"a password after a tab", shared + "name=hemo\nuser=hemo_ci\tpassword=S3cretOne\n",
         ", at line 5 (user=), " + oneWord("user")},
        {"a password inside double quotes", shared + "name=\"hemo password=S3cretOne\"\nuser=hemo_ci\n",
         ", at line 4 (name=), " + oneWord("name")},
        {"a password inside single quotes", shared + "name=hemo\nuser='hemo_ci password=S3cretOne'\n",
         ", at line 5 (user=), " + oneWord("user")},
        {"a password after the port's comma", shared + "port=5432,password=S3cretOne\n",
         ", at line 4 (port=), " + oneWord("port")},
        {"a password's key in capitals after the sslmode", pg + "sslmode=prefer;PASSWORD=S3cretOne\n",
         ", at line 6 (sslmode=), " + oneWord("sslmode")},
        {"sslpassword on a line of its own", pg + "sslpassword=S3cretOne\n",
         ", at line 6, gives a key that [database] does not have. " + keys},
        {"a name in capitals with a password", shared + "NAME=hemo password=S3cretOne\n",
         ", at line 4 (NAME=), gives a key that [database] does not have: it is written name."},
    };
    // The shared server's log, where this machine keeps it readable: what the server was
    // sent (a host, a user or a database's name it refused) is written there.
    QFile serverLog(QStringLiteral("/var/log/postgresql/postgresql-15-main.log"));
    const bool logRead = serverLog.open(QIODevice::ReadOnly) && serverLog.seek(serverLog.size());
    const QString refusedFile = QStringLiteral("The settings file \"%1\"").arg(QDir::toNativeSeparators(file));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        freshWithSettings(c.content);
        const auto nothingMade = [&] {
            EXPECT_FALSE(QFileInfo::exists(home.filePath("data")));
            EXPECT_EQ(everythingUnder(home.filePath("config")),
                      QStringList({"hemodialysis", "hemodialysis/hemodialysis.ini"}));
        };
        const auto noSecret = [](const QString& said) {
            for (const char* secret : {"s3cr", "Sec=", "ret42", "S3cr3t", "pasted", "S3cretOne", "Xk3J9mQ2pLw", "hemo-dev"})
                EXPECT_FALSE(said.contains(QLatin1String(secret))) << said.toStdString();
        };

        // The program's start, the file at its default place.
        auto probe = startProbe();
        ASSERT_TRUE(probe->waitForFinished(60000));
        const QString out = QString::fromUtf8(probe->readAllStandardOutput());
        EXPECT_EQ(probe->exitCode(), 1) << out.toStdString();
        EXPECT_EQ(out, QStringLiteral("MESSAGE ") + refusedFile + c.refusal + u'\n');
        noSecret(out + QString::fromUtf8(probe->readAllStandardError()));
        nothingMade();

        // The admin tool, asked to make the database the file names.
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        env.insert("XDG_DATA_HOME", home.filePath("data"));
        tool.setProcessEnvironment(env);
        tool.start(HEMO_ADMIN_TOOL, {QStringLiteral("init")});
        tool.closeWriteChannel();
        ASSERT_TRUE(tool.waitForFinished(60000));
        EXPECT_EQ(tool.exitCode(), 1);
        const QString said = QString::fromUtf8(tool.readAllStandardError());
        EXPECT_EQ(said, QStringLiteral("hemodialysis-admin: ") + refusedFile + c.refusal + u'\n');
        noSecret(said);
        EXPECT_TRUE(tool.readAllStandardOutput().isEmpty());
        nothingMade();
    }
    if (logRead) {
        EXPECT_FALSE(serverLog.readAll().contains("S3cretOne"));
    }
}

namespace {

// A program started without the rights that let root pass any folder's mode
// (reading and entering folders whatever their modes), so that a folder this user
// may not enter is one for it too. Nothing changes for another user.
void withoutPassingModes(QProcess& p) {
    p.setChildProcessModifier([] {
        ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
        ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
    });
}

// Whether such a program is kept out of `folder` here (false where root's rights
// cannot be given up, as in a container that does not let them go).
bool keptOut(const QString& folder) {
    QProcess p;
    withoutPassingModes(p);
    p.start(QStringLiteral("/bin/ls"), {folder});
    return p.waitForFinished(10000) && p.exitCode() != 0;
}

} // namespace

// A settings file that is named but cannot be reached (a link to nothing, at the file
// or at its folder: moved, or on a share not mounted yet; links in a loop; a folder
// this user may not enter) is refused naming the path and the cause, at the start
// and by the admin tool's commands (init, and init on a database it names): neither
// takes it for no file, so neither makes anything, no local database and no folder.
TEST_F(FirstStartTest, ASettingsFileThatCannotBeReachedIsRefusedAndNothingIsMade) {
    const QString file = settingsFile();
    const QString folder = QFileInfo(file).absolutePath();
    const QString share = home.filePath("share/ward");   // never mounted
    const QString later = QStringLiteral(" Put it back or mount the share, then try again.");
    enum class Setup { FileLink, FolderLink, Loop, ClosedFolder };
    const struct {
        const char* why;
        Setup setup;
        QString refusal;   // after `The settings file "..."`
    } cases[] = {
        {"the file a link to a share not mounted", Setup::FileLink,
         QStringLiteral(" is a symbolic link to \"%1/hemodialysis.ini\", which is not there (moved, or on a share not "
                        "mounted yet).")
                 .arg(share) + later},
        {"its folder a link to a share not mounted", Setup::FolderLink,
         QStringLiteral(" cannot be reached: its folder \"%1\" is a symbolic link to \"%2\", which is not there "
                        "(moved, or on a share not mounted yet).")
                 .arg(folder, share) + later},
        {"links in a loop", Setup::Loop,
         QStringLiteral(" cannot be reached: its symbolic links lead round in a loop. Make it reachable for this user, "
                        "then try again.")},
        {"a folder this user may not enter", Setup::ClosedFolder,
         QStringLiteral(" cannot be reached: this workstation's user may not enter its folder. Make it reachable for "
                        "this user, then try again.")},
    };
    const QString named = home.filePath("ward.db");
    const QList<QStringList> commands = {{QStringLiteral("init")}, {QStringLiteral("--sqlite"), named, QStringLiteral("init")}};
    bool closedFolderTried = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        QDir(home.filePath("config")).removeRecursively();
        QDir(home.filePath("data")).removeRecursively();
        QDir().mkpath(home.filePath("config"));
        switch (c.setup) {
        case Setup::FileLink:
            QDir().mkpath(folder);
            ASSERT_TRUE(QFile::link(share + QStringLiteral("/hemodialysis.ini"), file));
            break;
        case Setup::FolderLink: ASSERT_TRUE(QFile::link(share, folder)); break;
        case Setup::Loop:
            QDir().mkpath(folder);
            ASSERT_TRUE(QFile::link(file, file));
            break;
        case Setup::ClosedFolder:
            freshWithSettings("[database]\nengine=sqlite\npath=ward.db\n");
            ASSERT_TRUE(QFile::setPermissions(folder, {}));
            break;
        }
        const bool closed = c.setup == Setup::ClosedFolder;
        if (closed && !keptOut(folder)) {
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            continue;   // told below: this machine's root cannot be kept out of a folder
        }
        closedFolderTried = closedFolderTried || closed;
        const QString says = QStringLiteral("The settings file \"%1\"").arg(file) + c.refusal;
        const auto nothingMade = [&] {
            EXPECT_FALSE(QFileInfo::exists(home.filePath("data")));
            EXPECT_FALSE(QFileInfo::exists(named));
        };

        auto probe = std::make_unique<QProcess>();
        {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("XDG_CONFIG_HOME", home.filePath("config"));
            env.insert("XDG_DATA_HOME", home.filePath("data"));
            env.insert("QT_QPA_PLATFORM", "offscreen");
            probe->setProcessEnvironment(env);
        }
        if (closed) withoutPassingModes(*probe);
        probe->start(HEMO_STARTUP_PROBE, {});
        ASSERT_TRUE(probe->waitForFinished(60000));
        EXPECT_EQ(probe->exitCode(), 1);
        EXPECT_EQ(QString::fromUtf8(probe->readAllStandardOutput()), QStringLiteral("MESSAGE ") + says + u'\n');
        nothingMade();

        for (const QStringList& command : commands) {
            SCOPED_TRACE(command.join(u' ').toStdString());
            QProcess tool;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("XDG_CONFIG_HOME", home.filePath("config"));
            env.insert("XDG_DATA_HOME", home.filePath("data"));
            tool.setProcessEnvironment(env);
            if (closed) withoutPassingModes(tool);
            tool.start(HEMO_ADMIN_TOOL, command);
            tool.closeWriteChannel();
            ASSERT_TRUE(tool.waitForFinished(60000));
            EXPECT_EQ(tool.exitCode(), 1);
            EXPECT_EQ(QString::fromUtf8(tool.readAllStandardError()), QStringLiteral("hemodialysis-admin: ") + says + u'\n');
            EXPECT_TRUE(tool.readAllStandardOutput().isEmpty());
            nothingMade();
        }
        if (closed) QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    if (!closedFolderTried)
        GTEST_SKIP() << "a folder this user may not enter: root keeps its right to enter any folder here, so that "
                        "row could not be made (the other rows ran)";
}

// A settings file with no [database] section (empty, comments only, [security] only)
// means what no file means, as the README says: the start makes the embedded database
// at its place and reaches the sign-in, and its log says in one line why that database.
TEST_F(FirstStartTest, ASettingsFileWithoutADatabaseSectionKeepsTheEmbeddedDatabaseAndTheLogSaysSo) {
    const QString file = settingsFile();
    const QString log = QFileInfo(embedded()).absolutePath() + QStringLiteral("/hemodialysis.log");
    const QString said = QStringLiteral("info hemo.settings: The settings file \"%1\" has no [database] section: the "
                                        "embedded database \"%2\" is used.")
                             .arg(file, embedded());
    const struct {
        const char* why;
        QByteArray content;
    } cases[] = {
        {"an empty file", ""},
        {"comments only", "; the ward's workstation\n# its database comes later\n"},
        {"[security] only", "[security]\nAccessCodeKey=WARDKEY\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        freshWithSettings(c.content);
        auto probe = startProbe();
        ASSERT_TRUE(probe->waitForFinished(120000));
        EXPECT_EQ(QString::fromUtf8(probe->readAllStandardOutput()), "SIGN-IN\n");
        EXPECT_EQ(probe->exitCode(), 0);
        expectNothingOrAUnit();
        EXPECT_TRUE(QFile::exists(embedded()));
        QFile logged(log);
        ASSERT_TRUE(logged.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(logged.readAll()).split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
        EXPECT_TRUE(lines[0].endsWith(said)) << lines[0].toStdString();
    }
}

// The settings files the README shows are taken as it says: the shared server's
// (its encryption's keys added, and the access codes' key), an embedded database
// of the keeper's, and a file that names no database (the embedded one, at its place).
TEST_F(FirstStartTest, TheSettingsFilesTheReadmeShowsAreTaken) {
    const QList<QStringList> blocks = readmeBlocks(QStringLiteral("ini"));
    ASSERT_EQ(blocks.size(), 2);
    const QString folder = home.filePath("config/hemodialysis");
    QDir().mkpath(folder);
    const auto load = [&](const QString& text) {
        QFile f(folder + QStringLiteral("/hemodialysis.ini"));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text.toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return LUMORA_User::ComponentSettings::load();
    };
    // "put the authority's certificate beside the settings file, and add to it".
    const auto shared = load(blocks[0].join(u'\n') + u'\n' + blocks[1].join(u'\n') +
                             QStringLiteral("\n\n[security]\nAccessCodeKey=WARDKEY\n"));
    EXPECT_EQ(shared.database.engine, db::Engine::PostgreSQL);
    EXPECT_EQ(shared.database.host, QStringLiteral("db1"));
    EXPECT_EQ(shared.database.database, QStringLiteral("hemo"));
    EXPECT_EQ(shared.database.user, QStringLiteral("hemo"));
    EXPECT_EQ(shared.database.sslMode, QStringLiteral("verify-full"));
    EXPECT_EQ(shared.database.sslRootCert, folder + QStringLiteral("/ward-ca.crt"));
    EXPECT_EQ(shared.accessCodeKey, QStringLiteral("WARDKEY"));

    const auto own = load(QStringLiteral("[database]\nengine=sqlite\npath=ward.db\n"));
    EXPECT_EQ(own.database.engine, db::Engine::SQLite);
    EXPECT_EQ(own.database.sqlitePath, folder + QStringLiteral("/ward.db"));

    const auto keyOnly = load(QStringLiteral("[security]\nAccessCodeKey=WARDKEY\n"));
    EXPECT_TRUE(keyOnly.embeddedDefault);
    EXPECT_EQ(keyOnly.database.sqlitePath, embedded());
    EXPECT_EQ(keyOnly.accessCodeKey, QStringLiteral("WARDKEY"));
}

namespace {

// The lines the start writes to the program's log of what the ward still lacks.
QStringList& wardLogLines() {
    static QStringList kept;
    return kept;
}
void keepWardLines(QtMsgType, const QMessageLogContext& context, const QString& message) {
    if (qstrcmp(context.category, "hemo.ward") == 0) wardLogLines() << message;
}

} // namespace

// A ward whose masters and switches are not loaded yet starts, and its log says why
// registration is not offered: one line per gap, with the admin tool's command that
// fills it, as `check` names them. A ward with them all writes none.
TEST(FirstStartLog, TheStartNamesWhatTheWardStillLacksInItsLog) {
    testsupport::TestDb db;
    db.exec("insert into Patient_Data..tbHospitalInfo (Company) values ('The unit')");
    const auto program = db::Connection::open(db.settings());
    wardLogLines().clear();
    const QtMessageHandler before = qInstallMessageHandler(&keepWardLines);
    app::prepareDatabase(*program, false);
    qInstallMessageHandler(before);
    EXPECT_EQ(wardLogLines().filter(QStringLiteral("hemodialysis-admin set-unit AllowRegisterPatient VALUE")).size(), 1)
        << wardLogLines().join(u'\n').toStdString();
    EXPECT_EQ(wardLogLines().filter(QStringLiteral("hemodialysis-admin import tbInvMaster tbInvMaster.csv")).size(), 1);
    EXPECT_EQ(wardLogLines().size(), hospitaldb::wardGaps(db.conn()).size());

    testsupport::TestDb demo;
    demo.seedDemo();
    const auto full = db::Connection::open(demo.settings());
    wardLogLines().clear();
    qInstallMessageHandler(&keepWardLines);
    app::prepareDatabase(*full, false);
    qInstallMessageHandler(before);
    EXPECT_EQ(wardLogLines(), QStringList());
}
