/*
 * Runs SQL on an open SQLite handle and turns the answer into a Recordset or an error put in
 * words. A call takes its compiled statement from a cache keyed by the SQL text, binds the values,
 * steps through the rows and resets the statement for the next call. Failures are worded from the
 * handle's last extended error code, so that code has to be read before another call on the handle
 * replaces it.
 */
#include "SqliteStatements.h"

#include "Error.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace db {

namespace {

constexpr int kCacheLimit = 200;

// The file gone from under the handle (moved, removed, its disk away) or not a
// database any more: the connection cannot go on with it.
bool fileUnreachable(int code) {
    // The low byte is the primary code. A moved database needs the full code, 1032: its low byte
    // is plain SQLITE_READONLY (8), and an ordinary read-only refusal must not count as
    // unreachable.
    const int primary = code & 0xff;
    return primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN || primary == SQLITE_NOTADB ||
           code == SQLITE_READONLY_DBMOVED;
}

// Which constraint a refused row failed, for whoever reads the log.
const char* constraintKind(int code) {
    // These are extended codes, so the full one must be passed: 2067 gives UNIQUE, while the bare
    // 19 gives the empty string.
    switch (code) {
    case SQLITE_CONSTRAINT_CHECK: return ": CHECK";
    case SQLITE_CONSTRAINT_NOTNULL: return ": NOT NULL";
    case SQLITE_CONSTRAINT_UNIQUE: return ": UNIQUE";
    case SQLITE_CONSTRAINT_PRIMARYKEY: return ": PRIMARY KEY";
    case SQLITE_CONSTRAINT_FOREIGNKEY: return ": FOREIGN KEY";
    case SQLITE_CONSTRAINT_DATATYPE: return ": DATATYPE";
    default: return "";
    }
}

// What the program's log keeps of SQLite's answer: its code and that code's
// fixed words ("constraint failed"). Never its message: that may quote a value
// typed (a path, a check's operand) or a part of the statement's data.
QString logged(int code) {
    return QStringLiteral("SQLite code %1 (%2%3).")
        .arg(code)
        .arg(QString::fromUtf8(sqlite3_errstr(code)), QLatin1String(constraintKind(code)));
}

// Reads the code from the handle, so it must be called before anything else runs there. The full
// disk is tested first because an I/O error with ENOSPC would also pass fileUnreachable.
Error statementFailure(sqlite3* h, const QString& path, const QString& original) {
    const int code = sqlite3_extended_errcode(h);
    const QString said = logged(code);
    // A disk that is full: the engine's own code, or the system's under an I/O error
    // (its shared-memory file or journal could not grow).
    if ((code & 0xff) == SQLITE_FULL || ((code & 0xff) == SQLITE_IOERR && sqlite3_system_errno(h) == ENOSPC)) {
        const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
        return failure(diskFullMessage(folder), said, original)
            .onFullDisk(QStringLiteral("the database's folder %1").arg(folder), false);
    }
    if (fileUnreachable(code))
        return failure(fileUnreachableMessage(path), said, original, Error::Kind::Unreachable);
    return failure(engineRefusedMessage(), said, original);
}

Error unusableDatabase(sqlite3* h, const QString& path) {
    const int code = sqlite3_extended_errcode(h);
    const int primary = code & 0xff;
    const QString file = QDir::toNativeSeparators(path);
    const QString said = logged(code);
    if (primary == SQLITE_FULL || (primary == SQLITE_IOERR && sqlite3_system_errno(h) == ENOSPC)) {
        const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
        return failure(QStringLiteral("The disk that holds the database \"%1\" (the folder %2) is full, so the "
                                      "database cannot be opened. Free some space on that disk and try again.")
                           .arg(file, folder),
                       said, {})
            .onFullDisk(QStringLiteral("the database's folder %1").arg(folder), false);
    }
    if (primary == SQLITE_CORRUPT)
        return failure(QStringLiteral("The database file \"%1\" is damaged: the database engine says \"%2\". Put "
                                      "back a copy from a backup, or have the file repaired.")
                           .arg(file, QString::fromUtf8(sqlite3_errstr(code))),
                       said, {});
    if (primary == SQLITE_NOTADB)
        return failure(QStringLiteral("The file \"%1\" is not a database: the database engine says \"%2\". See that "
                                      "the settings name the unit's database file; if they do, its beginning is "
                                      "damaged: put back a copy from a backup.")
                           .arg(file, QString::fromUtf8(sqlite3_errstr(code))),
                       said, {});
    return failure(QStringLiteral("The database file \"%1\" cannot be opened: the database engine says \"%2\" "
                                  "(SQLite code %3). See that the file and its folder are there and that this "
                                  "workstation's user may read and write them.")
                       .arg(file, QString::fromUtf8(sqlite3_errstr(code)))
                       .arg(code),
                   said, {}, Error::Kind::Unreachable);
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
        // SQLITE_TRANSIENT makes SQLite take its own copy: b is gone before the statement is
        // stepped. The text below needs it for the same reason.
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

// Goes by the type of the value itself, which in SQLite may differ from row to row. The text and
// blob pointers last only until the next step or reset.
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

QString argText(sqlite3_value* v) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

template <bool Upper>
void changeCase(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    const QString s = argText(argv[0]);
    const QByteArray out = (Upper ? s.toUpper() : s.toLower()).toUtf8();
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

// "%" any run, "_" one character, the escape character takes the next one as it
// is; letters compare by their Unicode case folding.
bool likeMatch(const QList<uint>& p, const QList<uint>& s, uint escape) {
    // Only the last "%" is remembered: starP is its place in the pattern, starS where its run ends
    // in the text. "a%c" on "abcc": the run starts empty, takes "b", matches the first "c", finds
    // text left over, takes that "c" too and ends on the second.
    qsizetype pi = 0, si = 0, starP = -1, starS = -1;
    while (si < s.size()) {
        if (pi < p.size()) {
            const uint c = p[pi];
            if (escape && c == escape && pi + 1 < p.size()) {
                if (p[pi + 1] == s[si]) {
                    pi += 2;
                    ++si;
                    continue;
                }
            } else if (c == '%') {
                starP = pi++;
                starS = si;
                continue;
            } else if (c == '_' || c == s[si]) {
                ++pi;
                ++si;
                continue;
            }
        }
        // Without a "%" to fall back on the mismatch is final. Otherwise its run takes one more
        // character and the pattern is tried again from just after it.
        if (starP < 0) return false;
        pi = starP + 1;
        si = ++starS;
    }
    while (pi < p.size() && p[pi] == '%') ++pi;
    return pi == p.size();
}

// SQLite calls like(pattern, text) for "text LIKE pattern", so the pattern is argv[0].
void like(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    uint escape = 0;
    if (argc == 3) {
        const QList<uint> e = argText(argv[2]).toUcs4();
        if (e.size() != 1) return sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
        // The pattern is folded too, so the escape must be: with ESCAPE 'X', "aX%" is compared as
        // "ax%".
        escape = QString::fromUcs4(reinterpret_cast<const char32_t*>(e.constData()), 1).toCaseFolded().toUcs4().value(0);
    }
    const QList<uint> pattern = argText(argv[0]).toCaseFolded().toUcs4();
    const QList<uint> text = argText(argv[1]).toCaseFolded().toUcs4();
    sqlite3_result_int(ctx, likeMatch(pattern, text, escape) ? 1 : 0);
}

// translate(text, from, to) as PostgreSQL has it: each character of `from` found
// in the text becomes the character at the same place in `to`, or is left out
// where `to` is shorter. The searches by name call it on every row they read:
// the table is made once per statement, and a text of plain ASCII that the
// table cannot change is returned as it is.
struct Translation {
    QByteArray from, to;
    // Leads from a character of `from` to its place there; `into` holds the characters of `to`, so
    // a place past its end means the character is dropped.
    QHash<uint, qsizetype> at;
    QList<uint> into;
    bool changesAscii = false;
};

// The argument's text, without a copy: valid until the argument changes.
QByteArrayView argView(sqlite3_value* v) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return QByteArrayView(text, sqlite3_value_bytes(v));
}

void translate(sqlite3_context* ctx, int, sqlite3_value** argv) {
    for (int i = 0; i < 3; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    const QByteArrayView from = argView(argv[1]), to = argView(argv[2]);
    auto* kept = static_cast<Translation*>(sqlite3_get_auxdata(ctx, 1));
    std::unique_ptr<Translation> made;
    // Both texts are compared: the kept table hangs on the argument `from` alone, and `to` may
    // differ from row to row.
    if (!kept || kept->from != from || kept->to != to) {
        made = std::make_unique<Translation>();
        made->from = from.toByteArray();
        made->to = to.toByteArray();
        const QList<uint> f = QString::fromUtf8(from).toUcs4();
        made->into = QString::fromUtf8(to).toUcs4();
        for (qsizetype i = 0; i < f.size(); ++i) {
            // value(f[i], i) gives the place already held, so the first of a repeated character
            // counts: from "aba" to "xyz" turns "a" into "x", not "z".
            made->at.insert(f[i], made->at.value(f[i], i));
            made->changesAscii = made->changesAscii || f[i] < 0x80;
        }
        kept = made.get();
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int size = sqlite3_value_bytes(argv[0]);
    const bool ascii = std::all_of(text, text + size, [](char c) { return (static_cast<unsigned char>(c) & 0x80) == 0; });
    if (ascii && !kept->changesAscii) {
        sqlite3_result_value(ctx, argv[0]);
    } else {
        QList<uint> out;
        // translate('cab', 'ab', 'x'): "c" is not in the table and stays, "a" has place 0 and
        // becomes "x", "b" has place 1, past the end of `into`, and is left out, which gives "cx".
        for (uint c : QString::fromUtf8(text, size).toUcs4()) {
            const auto found = kept->at.constFind(c);
            if (found == kept->at.cend()) out << c;
            else if (*found < kept->into.size()) out << kept->into[*found];
        }
        const QByteArray bytes = QString::fromUcs4(reinterpret_cast<const char32_t*>(out.constData()), out.size()).toUtf8();
        sqlite3_result_text(ctx, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    // This comes last, since SQLite then owns the table and may delete it at once; `kept` must not
    // be used after it.
    if (made)
        sqlite3_set_auxdata(ctx, 1, made.release(), [](void* p) { delete static_cast<Translation*>(p); });
}

} // namespace

void openSession(sqlite3* handle, const QString& path, const QList<const char*>& statements) {
    for (const char* statement : statements)
        if (sqlite3_exec(handle, statement, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw unusableDatabase(handle, path);
}

void registerUnicodeFunctions(sqlite3* h) {
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    // The chain stops at the first failure, so the code read below is that one's. LIKE needs both
    // forms, without and with ESCAPE. An expression index stores what these functions returned, so
    // a change to their results calls for rebuilding it.
    const bool ok = sqlite3_create_function_v2(h, "upper", 1, flags, nullptr, changeCase<true>, nullptr, nullptr,
                                               nullptr) == SQLITE_OK &&
                    sqlite3_create_function_v2(h, "lower", 1, flags, nullptr, changeCase<false>, nullptr, nullptr,
                                               nullptr) == SQLITE_OK &&
                    sqlite3_create_function_v2(h, "like", 2, flags, nullptr, like, nullptr, nullptr, nullptr) ==
                        SQLITE_OK &&
                    sqlite3_create_function_v2(h, "like", 3, flags, nullptr, like, nullptr, nullptr, nullptr) ==
                        SQLITE_OK &&
                    sqlite3_create_function_v2(h, "translate", 3, flags, nullptr, translate, nullptr, nullptr,
                                               nullptr) == SQLITE_OK;
    if (!ok)
        throw failure(QStringLiteral("The text functions cannot be set up on the SQLite database."),
                      logged(sqlite3_extended_errcode(h)), {});
}

// The handle is not closed here. This object has to go before it is, since open statements keep
// sqlite3_close from closing it.
SqliteStatements::~SqliteStatements() { clear(); }

// Each statement handed out by prepared() is dead after this, so it must not be called while run()
// steps one.
void SqliteStatements::clear() {
    for (sqlite3_stmt* st : std::as_const(m_cache)) sqlite3_finalize(st);
    m_cache.clear();
}

// The cache owns what is returned, so the caller must not finalize it. A full cache is emptied
// whole, and before preparing, so that the new statement is not among those dropped.
sqlite3_stmt* SqliteStatements::prepared(const QString& sql, const QString& original) {
    if (sqlite3_stmt* st = m_cache.value(sql)) return st;
    if (m_cache.size() >= kCacheLimit) clear();
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(m_handle, text.constData(), int(text.size()), &st, &tail) != SQLITE_OK)
        throw statementFailure(m_handle, m_path, original);
    // SQLite reports success with a null statement for empty text or text that is only a comment.
    if (!st) throw failure(engineRefusedMessage(), QStringLiteral("The statement is empty."), original);
    // SQLite compiles the first statement and points tail at the rest: "SELECT 1; ;" passes,
    // "SELECT 1; SELECT 2" does not, nor does a comment after the semicolon. The refused statement
    // is not in the cache, so it is finalized here.
    if (tail && QByteArray(tail).trimmed().size() > 0 && QByteArray(tail).trimmed() != ";") {
        sqlite3_finalize(st);
        throw failure(engineRefusedMessage(), QStringLiteral("Only one statement may be run at a time."), original);
    }
    m_cache.insert(sql, st);
    return st;
}

Recordset SqliteStatements::run(const QString& sql, const QVariantList& params, const QString& original, int* changes) {
    sqlite3_stmt* st = prepared(sql, original);
    // Runs on every way out, throws included. A statement left in mid-step keeps its read lock and
    // cannot be bound again; reset alone would keep the bound values.
    struct Reset {
        sqlite3_stmt* st;
        ~Reset() { sqlite3_reset(st); sqlite3_clear_bindings(st); }
    } reset{st};

    // SQLite would take a value not bound as NULL without complaint. Its count is the highest
    // parameter number, so ?1 used twice asks for one value.
    if (sqlite3_bind_parameter_count(st) != params.size())
        throw failure(engineRefusedMessage(),
                      QStringLiteral("The statement takes %1 values but was given %2.")
                          .arg(sqlite3_bind_parameter_count(st))
                          .arg(params.size()),
                      original);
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
    // The error is built before Reset runs, while the handle still has this failure's code. Rows
    // read so far are given up.
    if (rc != SQLITE_DONE) throw statementFailure(m_handle, m_path, original);
    // SQLite counts only INSERT, UPDATE and DELETE here; after another statement the number is
    // still that of the last such one.
    if (changes) *changes = sqlite3_changes(m_handle);
    return rows.finish();
}

} // namespace db
