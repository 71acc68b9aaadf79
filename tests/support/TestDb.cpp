#include "TestDb.h"

#include "hospitaldb/Schema.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QUuid>

namespace testsupport {

namespace {

// Building the schema (and the demo unit on it) costs seconds on PostgreSQL, and
// nearly every test needs one of the two. Each is built once per build of the
// database code into a prepared database (a template database on PostgreSQL, a file
// on SQLite), and every test starts from a copy.

// What the prepared databases are made from: the schema steps and the build of the
// libraries that create and seed them. A rebuilt library means new prepared databases.
QString buildKey() {
    static const QString key = [] {
        QCryptographicHash h(QCryptographicHash::Sha1);
        for (const hospitaldb::SchemaStep& s : hospitaldb::embeddedSchemaSteps()) h.addData(s.sql.toUtf8());
        const QStringList libraries = QString::fromUtf8(HEMO_TEST_TEMPLATE_INPUTS).split(QLatin1Char('|'));
        for (const QString& lib : libraries) {
            const QFileInfo fi(lib);
            if (!fi.exists()) return QString();   // not beside its build: prepare nothing
            h.addData(lib.toUtf8());
            h.addData(QByteArray::number(fi.size()));
            h.addData(QByteArray::number(fi.lastModified().toMSecsSinceEpoch()));
        }
        return QString::fromLatin1(h.result().toHex().left(16));
    }();
    return key;
}

// The demo unit dates some rows from the clock, so a pinned clock is part of its
// name; on the running clock, the day is.
QString demoKey(db::Connection& c) {
    return QStringLiteral("demo_") + (c.clockPinned() ? c.now().toString(QStringLiteral("yyyyMMdd_hhmmss"))
                                                      : c.today().toString(QStringLiteral("yyyyMMdd")));
}

void fillSchema(db::Connection& c) {
    hospitaldb::createSchema(c);
    hospitaldb::registerProcedures(c.procedures());
}

// ---- PostgreSQL: template databases ----------------------------------------

// The server's own database, where databases are made and dropped: one connection
// for the whole test process, closed with the application. (Each connection costs a
// server process and a password handshake, and a test makes and drops two or three
// databases.)
std::unique_ptr<db::Connection>& pgAdminSlot() {
    static std::unique_ptr<db::Connection> admin;
    return admin;
}

db::Connection& pgAdmin() {
    std::unique_ptr<db::Connection>& admin = pgAdminSlot();
    if (!admin) {
        admin = db::Connection::open(postgresSettings(QStringLiteral("postgres")));
        qAddPostRoutine([] { pgAdminSlot().reset(); });
    }
    return *admin;
}

// Creates the database `name`, a copy of `from` when one is named. From version 15 on,
// PostgreSQL copies through its write-ahead log unless told to copy the files: for
// a small template on a test cluster, the files are copied several times faster.
void pgCreate(db::Connection& admin, const QString& name, const QString& from = {}) {
    static const bool fileCopy = admin.scalar(QStringLiteral("show server_version_num")).toInt() >= 150000;
    QString sql = QStringLiteral("create database ") + name;
    if (!from.isEmpty()) {
        sql += QStringLiteral(" template ") + from;
        if (fileCopy) sql += QStringLiteral(" strategy = file_copy");
    }
    admin.exec(sql);
}

bool pgExists(db::Connection& admin, const QString& name) {
    return admin.scalar(QStringLiteral("select count(*) from pg_database where datname = ?"), {name}).toInt() > 0;
}

// Makes the template `name` unless it exists: built under a name of its own and
// renamed when whole, one builder at a time across all test processes.
void pgEnsureTemplate(const QString& name, const QString& from, const std::function<void(db::Connection&)>& fill) {
    db::Connection& admin = pgAdmin();
    if (pgExists(admin, name)) return;
    admin.exec(QStringLiteral("select pg_advisory_lock(7301401)"));
    try {
        if (!pgExists(admin, name)) {
            const QString building = name + QStringLiteral("_b");
            admin.exec(QStringLiteral("drop database if exists ") + building);
            pgCreate(admin, building, from);
            {
                auto c = db::Connection::open(postgresSettings(building));
                fill(*c);
            }
            admin.exec(QStringLiteral("alter database ") + building + QStringLiteral(" rename to ") + name);
        }
    } catch (...) {
        admin.exec(QStringLiteral("select pg_advisory_unlock(7301401)"));
        throw;
    }
    admin.exec(QStringLiteral("select pg_advisory_unlock(7301401)"));
}

// ---- SQLite: prepared files ------------------------------------------------

QString sqliteTemplateDir() { return QString::fromUtf8(HEMO_TEST_TEMPLATE_DIR); }

QString sqliteEnsureTemplate(const QString& name, const QString& from, const std::function<void(db::Connection&)>& fill) {
    const QString dir = sqliteTemplateDir();
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".db");
    if (QFileInfo::exists(path)) return path;
    QDir().mkpath(dir);
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(10 * 60 * 1000);   // a builder that died is found by its process id sooner
    if (!lock.lock()) throw db::Error(QStringLiteral("The prepared test database %1 cannot be locked.").arg(path));
    if (QFileInfo::exists(path)) return path;
    const QString building = path + QStringLiteral(".building-%1").arg(QCoreApplication::applicationPid());
    QFile::remove(building);
    if (!from.isEmpty() && !QFile::copy(from, building))
        throw db::Error(QStringLiteral("The prepared test database %1 cannot be copied.").arg(from));
    {
        db::Settings s;
        s.engine = db::Engine::SQLite;
        s.sqlitePath = building;
        auto c = db::Connection::open(s);
        fill(*c);
        c->exec(QStringLiteral("pragma wal_checkpoint(truncate)"));
    }
    QFile::remove(building + QStringLiteral("-wal"));
    QFile::remove(building + QStringLiteral("-shm"));
    if (!QFile::rename(building, path))
        throw db::Error(QStringLiteral("The prepared test database %1 cannot be put in place.").arg(path));
    return path;
}

void replaceFile(const QString& target, const QString& source) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(target + QLatin1String(suffix));
    if (!QFile::copy(source, target))
        throw db::Error(QStringLiteral("The prepared test database %1 cannot be copied.").arg(source));
    QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString schemaTemplateName() { return QStringLiteral("hemo_tpl_") + buildKey() + QStringLiteral("_schema"); }

} // namespace

bool TestDb::onPostgres() { return !qEnvironmentVariableIsEmpty("HEMO_TEST_PG"); }

db::Settings postgresSettings(const QString& database) {
    db::Settings s;
    s.engine = db::Engine::PostgreSQL;
    s.database = database;
    const QStringList parts = qEnvironmentVariable("HEMO_TEST_PG").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& p : parts) {
        const QString key = p.section(QLatin1Char('='), 0, 0);
        const QString value = p.section(QLatin1Char('='), 1);
        if (key == QLatin1String("host")) s.host = value;
        else if (key == QLatin1String("port")) s.port = value.toInt();
        else if (key == QLatin1String("user")) s.user = value;
        else if (key == QLatin1String("password")) s.password = value;
    }
    return s;
}

int tablesIn(const db::Settings& server) {
    return db::Connection::open(server)
        ->scalar("select count(*) from information_schema.tables "
                 "where table_schema not in ('pg_catalog', 'information_schema')")
        .toInt();
}

TestDb::TestDb(Schema schema, const QString& encoding) {
    const bool prepared = schema == Schema::Full && !buildKey().isEmpty() && encoding.isEmpty();
    if (onPostgres()) {
        // Each test gets a database of its own, so tests may run side by side.
        m_pgDatabase = QStringLiteral("hemo_t_") + QUuid::createUuid().toString(QUuid::Id128).left(20);
        QString from;
        if (prepared) {
            from = schemaTemplateName();
            pgEnsureTemplate(from, {}, fillSchema);
        }
        if (encoding.isEmpty())
            pgCreate(pgAdmin(), m_pgDatabase, from);
        else
            pgAdmin().exec(QStringLiteral("create database %1 encoding '%2' template template0 lc_collate 'C' "
                                          "lc_ctype 'C'")
                               .arg(m_pgDatabase, encoding));
        m_settings = postgresSettings(m_pgDatabase);
    } else {
        m_settings.engine = db::Engine::SQLite;
        m_settings.sqlitePath = m_dir.filePath(QStringLiteral("test.db"));
        if (prepared)
            replaceFile(m_settings.sqlitePath,
                        sqliteEnsureTemplate(schemaTemplateName(), {}, fillSchema));
    }
    m_conn = db::Connection::open(m_settings);
    if (schema == Schema::Full) {
        if (!prepared) hospitaldb::createSchema(*m_conn);
        hospitaldb::prepareConnection(*m_conn);
        m_fromSchemaTemplate = prepared;
    }
    m_statementsAtStart = m_conn->statementsRun();
}

TestDb::~TestDb() {
    m_conn.reset();
    if (!m_pgDatabase.isEmpty()) {
        try {
            pgAdmin().exec(QStringLiteral("drop database if exists ") + m_pgDatabase);
        } catch (const db::Error&) {
            // Left behind for the next cluster clean-up; the test's own result stands.
        }
    }
}

void TestDb::seedDemo() {
    // A database that nothing has touched since it was made is replaced by a copy of
    // the prepared demo unit; any other is seeded in place.
    if (!m_fromSchemaTemplate || m_conn->statementsRun() != m_statementsAtStart || m_conn->transactionDepth() > 0) {
        hospitaldb::seedDemo(*m_conn);
        return;
    }
    const QString name = QStringLiteral("hemo_tpl_") + buildKey() + QLatin1Char('_') + demoKey(*m_conn);
    const std::optional<QDateTime> clock =
        m_conn->clockPinned() ? std::optional<QDateTime>(m_conn->now()) : std::nullopt;
    auto fillDemo = [clock](db::Connection& c) {
        if (clock) c.pinClock(*clock);
        hospitaldb::registerProcedures(c.procedures());
        hospitaldb::seedDemo(c);
    };
    if (onPostgres()) {
        const QString schemaTemplate = schemaTemplateName();
        pgEnsureTemplate(name, schemaTemplate, fillDemo);
        m_conn->reopen([&] {
            db::Connection& admin = pgAdmin();
            admin.exec(QStringLiteral("drop database ") + m_pgDatabase);
            pgCreate(admin, m_pgDatabase, name);
        });
    } else {
        const QString from = sqliteEnsureTemplate(name, sqliteEnsureTemplate(schemaTemplateName(), {}, fillSchema),
                                                  fillDemo);
        m_conn->reopen([&] { replaceFile(m_settings.sqlitePath, from); });
    }
    m_statementsAtStart = m_conn->statementsRun();
}

} // namespace testsupport
