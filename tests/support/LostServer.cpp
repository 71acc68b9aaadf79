#include "LostServer.h"

#include "Relay.h"

#include <QFile>

#include "platform/db/Error.h"

namespace testsupport {

namespace {
QString awayPath(const TestDb& db) { return db.settings().sqlitePath + QStringLiteral(".away"); }
} // namespace

LostServer::LostServer(TestDb& db) : m_db(db) {
    if (!TestDb::onPostgres()) {
        m_away = QFile::rename(db.settings().sqlitePath, awayPath(db));
        return;
    }
    if (!db.network()) return;
    db.network()->holdOff();
    db.network()->endConnections();
    m_away = true;
}

LostServer::~LostServer() { back(); }

void LostServer::back() {
    if (!m_away) return;
    m_away = false;
    if (m_db.network()) {
        m_db.network()->letIn();
        return;
    }
    QFile::rename(awayPath(m_db), m_db.settings().sqlitePath);
}

QString LostServer::refusal() const {
    return TestDb::onPostgres() ? db::serverUnreachableMessage() : db::fileUnreachableMessage(m_db.settings().sqlitePath);
}

QString LostServer::readRefusal() const {
    return TestDb::onPostgres() ? db::serverUnreachableMessage(db::Lost::Read)
                                : db::fileUnreachableMessage(m_db.settings().sqlitePath, db::Lost::Read);
}

ConnectionsAllInUse::ConnectionsAllInUse(TestDb& db) : m_db(db) {
    // The database is the test's own, named by the test support, never by typed input.
    m_keeper = db::Connection::open(db.settings());
    m_keeper->exec(QStringLiteral("alter database %1 connection limit 0").arg(db.settings().database));
    // The test's own sessions: the server's own workers (a vacuum) are not ours to end.
    m_keeper->scalar("select count(pg_terminate_backend(pid, 5000)) from pg_stat_activity "
                     "where datname = current_database() and usename = current_user and pid <> pg_backend_pid()");
}

ConnectionsAllInUse::~ConnectionsAllInUse() {
    m_keeper->exec(QStringLiteral("alter database %1 connection limit -1").arg(m_db.settings().database));
}

} // namespace testsupport
