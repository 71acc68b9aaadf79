#pragma once
#include "platform/db/Connection.h"

#include <QTemporaryDir>

#include <memory>

namespace testsupport {

/// A fresh database for one test: the whole schema and the procedures, no rows.
/// SQLite in a temporary folder; PostgreSQL when HEMO_TEST_PG holds connection
/// values ("host=... port=... user=... password=..."), in a database of its own
/// that is dropped afterwards. The schema, and the demo unit when seedDemo() comes
/// first, are copied from databases prepared once per build.
class TestDb {
public:
    enum class Schema { Full, None };
    /// On PostgreSQL a database in `encoding` ("LATIN1", "SQL_ASCII") when one is
    /// named (its locale C), as older clusters make them; the server's own otherwise.
    TestDb(Schema schema, const QString& encoding);
    explicit TestDb(Schema schema = Schema::Full) : TestDb(schema, QString()) {}
    ~TestDb();
    TestDb(const TestDb&) = delete;
    TestDb& operator=(const TestDb&) = delete;

    db::Connection& conn() { return *m_conn; }
    db::Connection* operator->() { return m_conn.get(); }

    // Short forms for fixtures.
    int exec(const QString& sql, const db::Params& params = {}) { return m_conn->exec(sql, params); }
    db::Recordset query(const QString& sql, const db::Params& params = {}) { return m_conn->query(sql, params); }
    QVariant scalar(const QString& sql, const db::Params& params = {}) { return m_conn->scalar(sql, params); }

    void seedDemo();                     ///< the demo unit's rows
    const db::Settings& settings() const { return m_settings; }
    QString dir() const { return m_dir.path(); }

    static bool onPostgres();

private:
    QTemporaryDir m_dir;
    db::Settings m_settings;
    QString m_pgDatabase;
    std::unique_ptr<db::Connection> m_conn;
    bool m_fromSchemaTemplate = false;   ///< made from the prepared schema
    quint64 m_statementsAtStart = 0;     ///< statements run when it was made
};

/// Settings of a PostgreSQL test run (HEMO_TEST_PG) for the given database.
db::Settings postgresSettings(const QString& database);
/// How many tables a server database holds of anyone's (outside the server's own catalogues).
int tablesIn(const db::Settings& server);

} // namespace testsupport
