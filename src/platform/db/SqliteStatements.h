#pragma once
#include "Recordset.h"

#include <QHash>
#include <QString>
#include <QVariantList>

#include <utility>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

/// Replaces SQLite's upper(), lower() and LIKE, which fold only ASCII letters,
/// with Unicode-aware ones, so that "peña" finds "PEÑA" as on PostgreSQL, and
/// adds PostgreSQL's translate(). They are deterministic, so expression indexes
/// may use them.
void registerUnicodeFunctions(sqlite3* handle);

/// Runs the statements that open a session on the database at `path` (each as
/// the engine's own text, without values); the first one the engine refuses is
/// thrown in words by the engine's own code: a full disk as full (where), a file
/// the engine finds unsound as damaged, anything else as a file that cannot be
/// opened, with the engine's words for its code (a file it finds is no database
/// told apart).
void openSession(sqlite3* handle, const QString& path, const QList<const char*>& statements);

/// Runs statements on the SQLite handle that Qt's driver opened, through SQLite's
/// own interface: results come straight into a Recordset without a second copy,
/// and prepared statements are kept for the next call of the same text.
class SqliteStatements {
public:
    /// `path`: the database file, named in the message when it cannot be reached.
    SqliteStatements(sqlite3* handle, QString path) : m_handle(handle), m_path(std::move(path)) {}
    ~SqliteStatements();
    SqliteStatements(const SqliteStatements&) = delete;
    SqliteStatements& operator=(const SqliteStatements&) = delete;

    /// Runs the statement; rows (when it returns any) go into a Recordset.
    /// Throws db::Error in words; SQLite's message and the original statement go
    /// to the log. A file that cannot be reached is an unreachable error.
    Recordset run(const QString& sql, const QVariantList& params, const QString& original, int* changes = nullptr);

    void clear();

private:
    sqlite3_stmt* prepared(const QString& sql, const QString& original);

    sqlite3* m_handle;
    QString m_path;
    QHash<QString, sqlite3_stmt*> m_cache;
};

} // namespace db
