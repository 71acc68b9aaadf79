#include "SqliteStatements.h"

#include "Error.h"

#include <sqlite3.h>

namespace db {

namespace {

constexpr int kCacheLimit = 200;

Error failure(sqlite3* h, const QString& original) {
    return Error(QStringLiteral("%1\n(in: %2)").arg(QString::fromUtf8(sqlite3_errmsg(h)), original.simplified()));
}

void bind(sqlite3_stmt* st, int i, const QVariant& v) {
    if (v.isNull()) {
        sqlite3_bind_null(st, i);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Bool:
        sqlite3_bind_int64(st, i, v.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(st, i, v.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        sqlite3_bind_blob(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QByteArray t = v.toString().toUtf8();
        sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

void addColumn(Recordset::Builder& b, sqlite3_stmt* st, int i) {
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER: return b.addInteger(sqlite3_column_int64(st, i));
    case SQLITE_FLOAT: return b.addReal(sqlite3_column_double(st, i));
    case SQLITE_TEXT:
        return b.addText(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
    case SQLITE_BLOB: return b.addBlob(sqlite3_column_blob(st, i), sqlite3_column_bytes(st, i));
    default: return b.addNull();
    }
}

} // namespace

SqliteStatements::~SqliteStatements() { clear(); }

void SqliteStatements::clear() {
    for (sqlite3_stmt* st : std::as_const(m_cache)) sqlite3_finalize(st);
    m_cache.clear();
}

sqlite3_stmt* SqliteStatements::prepared(const QString& sql, const QString& original) {
    if (sqlite3_stmt* st = m_cache.value(sql)) return st;
    if (m_cache.size() >= kCacheLimit) clear();
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(m_handle, text.constData(), int(text.size()), &st, &tail) != SQLITE_OK)
        throw failure(m_handle, original);
    if (!st) throw Error(QStringLiteral("The statement is empty.\n(in: %1)").arg(original.simplified()));
    if (tail && QByteArray(tail).trimmed().size() > 0 && QByteArray(tail).trimmed() != ";") {
        sqlite3_finalize(st);
        throw Error(QStringLiteral("Only one statement may be run at a time.\n(in: %1)").arg(original.simplified()));
    }
    m_cache.insert(sql, st);
    return st;
}

Recordset SqliteStatements::run(const QString& sql, const QVariantList& params, const QString& original, int* changes) {
    sqlite3_stmt* st = prepared(sql, original);
    struct Reset {
        sqlite3_stmt* st;
        ~Reset() { sqlite3_reset(st); sqlite3_clear_bindings(st); }
    } reset{st};

    if (sqlite3_bind_parameter_count(st) != params.size())
        throw Error(QStringLiteral("The statement takes %1 values but was given %2.\n(in: %3)")
                        .arg(sqlite3_bind_parameter_count(st)).arg(params.size()).arg(original.simplified()));
    for (int i = 0; i < params.size(); ++i) bind(st, i + 1, params.at(i));

    const int n = sqlite3_column_count(st);
    QStringList columns;
    columns.reserve(n);
    for (int i = 0; i < n; ++i) columns << QString::fromUtf8(sqlite3_column_name(st, i));
    Recordset::Builder rows(std::move(columns));
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) addColumn(rows, st, i);
    }
    if (rc != SQLITE_DONE) throw failure(m_handle, original);
    if (changes) *changes = sqlite3_changes(m_handle);
    return rows.finish();
}

} // namespace db
