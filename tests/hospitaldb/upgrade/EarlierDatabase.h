#pragma once
// An earlier version's database (one of the files here) put on a test database
// of this run's engine: the SQLite file copied in, or the PostgreSQL dump run
// through a connection of its own. Throws db::Error when it cannot be.
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include "platform/db/Connection.h"
#include "support/TestDb.h"
#include "HemoPaths.h"

namespace upgradefixture {

inline QString fixturePath(const QString& file) {
    return QStringLiteral(HEMO_UPGRADE_FIXTURES) + QLatin1Char('/') + file;
}

// The statements of a plain SQL dump: each ends with ";" outside a quoted text;
// the dump's lines for its own client ("\restrict") are no statements.
inline QStringList dumpStatements(const QString& dump) {
    QStringList out;
    QString current;
    bool quoted = false;
    for (const QString& line : dump.split(QLatin1Char('\n'))) {
        if (!quoted && (line.startsWith(QLatin1String("--")) || line.startsWith(QLatin1Char('\\')) ||
                        line.trimmed().isEmpty()))
            continue;
        for (const QChar ch : line) {
            if (ch == QLatin1Char('\'')) quoted = !quoted;
            if (ch == QLatin1Char(';') && !quoted) {
                out << current.trimmed();
                current.clear();
                continue;
            }
            current += ch;
        }
        current += QLatin1Char('\n');
    }
    return out;
}

// The dump goes in through a connection of its own: its statements are the
// server's own text, not this program's.
inline void loadDump(testsupport::TestDb& db, const QString& dumpFile) {
    QFile file(fixturePath(dumpFile));
    if (!file.open(QIODevice::ReadOnly)) throw db::Error(QStringLiteral("%1 cannot be read.").arg(file.fileName()));
    const QString name = QStringLiteral("fixture_") + QUuid::createUuid().toString(QUuid::Id128);
    QString failed;
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        const db::Settings& s = db.settings();
        raw.setHostName(s.host), raw.setPort(s.port), raw.setDatabaseName(s.database);
        raw.setUserName(s.user), raw.setPassword(s.password);
        if (!raw.open()) failed = raw.lastError().text();
        QSqlQuery q(raw);
        for (const QString& statement : dumpStatements(QString::fromUtf8(file.readAll()))) {
            if (!failed.isEmpty()) break;
            if (!q.exec(statement)) failed = statement.left(200) + QStringLiteral(": ") + q.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!failed.isEmpty()) throw db::Error(failed);
    db.conn().reopen();
}

/// Puts the database that `version` wrote on `db` (made with Schema::None).
inline void loadEarlierVersion(testsupport::TestDb& db, const QString& version) {
    if (testsupport::TestDb::onPostgres()) {
        loadDump(db, version + QStringLiteral(".pg.sql"));
        return;
    }
    bool copied = false;
    db.conn().reopen([&] {
        const QString path = db.settings().sqlitePath;
        QFile::remove(path);
        copied = QFile::copy(fixturePath(version + QStringLiteral(".db")), path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    });
    if (!copied) throw db::Error(QStringLiteral("The database %1 cannot be copied.").arg(version));
}

} // namespace upgradefixture
