#include "TestDb.h"

#include "hospitaldb/Schema.h"

#include <QCoreApplication>
#include <QUuid>

namespace testsupport {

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

TestDb::TestDb(Schema schema) {
    if (onPostgres()) {
        // Each test gets a database of its own, so tests may run side by side.
        m_pgDatabase = QStringLiteral("hemo_t_") + QUuid::createUuid().toString(QUuid::Id128).left(20);
        {
            auto admin = db::Connection::open(postgresSettings(QStringLiteral("postgres")));
            admin->exec(QStringLiteral("create database ") + m_pgDatabase);
        }
        m_settings = postgresSettings(m_pgDatabase);
    } else {
        m_settings.engine = db::Engine::SQLite;
        m_settings.sqlitePath = m_dir.filePath(QStringLiteral("test.db"));
    }
    m_conn = db::Connection::open(m_settings);
    if (schema == Schema::Full) {
        hospitaldb::createSchema(*m_conn);
        hospitaldb::registerProcedures(m_conn->procedures());
    }
}

TestDb::~TestDb() {
    m_conn.reset();
    if (!m_pgDatabase.isEmpty()) {
        try {
            auto admin = db::Connection::open(postgresSettings(QStringLiteral("postgres")));
            admin->exec(QStringLiteral("drop database if exists ") + m_pgDatabase);
        } catch (const db::Error&) {
            // Left behind for the next cluster clean-up; the test's own result stands.
        }
    }
}

void TestDb::seedDemo() { hospitaldb::seedDemo(*m_conn); }

} // namespace testsupport
