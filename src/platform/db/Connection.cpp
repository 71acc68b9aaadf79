#include "Connection.h"
#include "DeclaredLengths.h"
#include "KeyRoad.h"
#include "Log.h"

#include "PgLink.h"
#include "ServerWait.h"
#include "SqliteStatements.h"
#include "WriteWatch.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

struct sqlite3;

namespace db {

namespace {

QString engineText(const QSqlError& e) {
    QString t = e.databaseText().trimmed();
    if (t.isEmpty()) t = e.driverText().trimmed();
    if (t.isEmpty()) t = e.text().trimmed();
    return t;
}

// Why a connection could not be opened, as the client library says it (no
// statement is involved), without an error code the driver adds.
QString openFailure(const QSqlError& e) {
    static const QRegularExpression code(QStringLiteral("\\s*\\([0-9A-Z]{5}\\)\\s*$"));
    QString t = engineText(e);
    t.remove(code);
    return t.simplified();
}

// Values go to the engine in one form on both engines: dates as ISO text, flags as 0/1.
QVariant adapt(const QVariant& v) {
    if (v.isNull()) return v;
    switch (v.typeId()) {
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Bool: return v.toBool() ? 1 : 0;
    default: return v;
    }
}

Params adapted(const Params& params) {
    Params out;
    out.reserve(params.size());
    for (const QVariant& p : params) out.append(adapt(p));
    return out;
}

// No engine stores a NUL inside text (PostgreSQL rejects the whole statement),
// and half of a surrogate pair is stored as "?": a value holding either (pasted
// into a box) is refused before it is sent.
void refuseNul(const Params& params) {
    for (const QVariant& p : params) {
        if (p.typeId() != QMetaType::QString) continue;
        if (const QString what = unstorableText(p.toString()); !what.isEmpty())
            throw Error(QStringLiteral("A value holds %1, which cannot be saved. "
                                       "Remove it (type the value again) and try again.")
                            .arg(what));
    }
}

// Calls `step(i, ch, depth)` for each character of `sql` from `from` on that is
// not inside quotes, with the depth of the parentheses around it (an opening one
// already counted, a closing one no longer); stops when `step` returns false.
template <class Step>
void scanOutsideQuotes(QStringView sql, qsizetype from, Step step) {
    int depth = 0;
    QChar quote;
    for (qsizetype i = from; i < sql.size(); ++i) {
        const QChar ch = sql.at(i);
        if (!quote.isNull()) {
            if (ch == quote) quote = QChar();
            continue;
        }
        if (ch == u'\'' || ch == u'"') {
            quote = ch;
            continue;
        }
        if (ch == u'(') ++depth;
        else if (ch == u')') --depth;
        if (!step(i, ch, depth)) return;
    }
}

// The position of the parenthesis that closes the one at `open`, parentheses in
// quotes skipped; -1 when it is never closed.
qsizetype closingParen(const QString& sql, qsizetype open) {
    qsizetype close = -1;
    scanOutsideQuotes(sql, open, [&](qsizetype i, QChar ch, int depth) {
        if (ch == u')' && depth == 0) close = i;
        return close < 0;
    });
    return close;
}

// The pieces of a list separated by commas outside quotes and parentheses.
QStringList splitTopLevel(QStringView list) {
    QStringList out;
    qsizetype from = 0;
    scanOutsideQuotes(list, 0, [&](qsizetype i, QChar ch, int depth) {
        if (ch == u',' && depth == 0) {
            out << list.mid(from, i - from).toString();
            from = i + 1;
        }
        return true;
    });
    out << list.mid(from).toString();
    return out;
}

// The "?" marks of a piece of SQL, quoted text skipped.
int marks(QStringView sql) {
    int n = 0;
    scanOutsideQuotes(sql, 0, [&](qsizetype, QChar ch, int) {
        if (ch == u'?') ++n;
        return true;
    });
    return n;
}

// A value that reaches its column whole: the mark alone, or inside a function
// that keeps its length ("coalesce(?, '')", "upper(?)").
bool storedWhole(const QString& value) {
    static const QRegularExpression wrapped(
        QStringLiteral("^(?:coalesce|isnull|nullif|upper|lower|ucase|lcase)\\s*\\(\\s*\\?\\s*(?:,.*)?\\)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QString v = value.trimmed();
    return v == QLatin1String("?") || (marks(v) == 1 && wrapped.match(v).hasMatch());
}

// A statement's table (as the statement names it) and, for each "?", the column
// of that table it is stored into; empty where a mark is not a stored value.
struct WriteTarget {
    QString table;
    QStringList columns;
};

std::optional<WriteTarget> writeTarget(const QString& sql) {
    static const QRegularExpression insert(
        QStringLiteral("^\\s*insert\\s+into\\s+([A-Za-z_][A-Za-z0-9_]*(?:\\s*\\.\\s*(?:dbo)?\\s*\\.\\s*[A-Za-z_][A-Za-z0-9_]*)?)\\s*\\("),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression values(QStringLiteral("^\\s*values\\s*\\("), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression update(
        QStringLiteral("^\\s*update\\s+([A-Za-z_][A-Za-z0-9_]*(?:\\s*\\.\\s*(?:dbo)?\\s*\\.\\s*[A-Za-z_][A-Za-z0-9_]*)?)\\s+set\\s+"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression setEnd(QStringLiteral("\\s(?:where|from|returning)\\s"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression assignment(QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*=(.*)$"),
                                               QRegularExpression::DotMatchesEverythingOption);

    WriteTarget t;
    if (const auto m = insert.match(sql); m.hasMatch()) {
        t.table = m.captured(1);
        const qsizetype colsOpen = m.capturedEnd() - 1;
        const qsizetype colsClose = closingParen(sql, colsOpen);
        if (colsClose < 0) return std::nullopt;
        const auto v = values.match(QStringView(sql).mid(colsClose + 1));
        if (!v.hasMatch()) return std::nullopt;
        const qsizetype valsOpen = colsClose + v.capturedEnd();
        const qsizetype valsClose = closingParen(sql, valsOpen);
        if (valsClose < 0) return std::nullopt;
        const QStringList columns = splitTopLevel(QStringView(sql).mid(colsOpen + 1, colsClose - colsOpen - 1));
        const QStringList items = splitTopLevel(QStringView(sql).mid(valsOpen + 1, valsClose - valsOpen - 1));
        for (int i = 0, n = marks(QStringView(sql).left(valsOpen)); i < n; ++i) t.columns << QString();
        for (int i = 0; i < items.size(); ++i) {
            const bool whole = i < columns.size() && storedWhole(items[i]);
            for (int k = 0, n = marks(items[i]); k < n; ++k) t.columns << (whole ? columns[i].trimmed() : QString());
        }
        return t;
    }
    if (const auto m = update.match(sql); m.hasMatch()) {
        t.table = m.captured(1);
        // The set list ends at the first top-level where, from or returning.
        qsizetype end = sql.size();
        scanOutsideQuotes(sql, m.capturedEnd(), [&](qsizetype i, QChar ch, int depth) {
            if (depth == 0 && ch.isSpace() &&
                setEnd.match(sql, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption)
                    .hasMatch())
                end = i;
            return end == sql.size();
        });
        for (const QString& item : splitTopLevel(QStringView(sql).mid(m.capturedEnd(), end - m.capturedEnd()))) {
            const auto a = assignment.match(item);
            const bool whole = a.hasMatch() && storedWhole(a.captured(2));
            for (int k = 0, n = marks(item); k < n; ++k) t.columns << (whole ? a.captured(1) : QString());
        }
        return t;
    }
    return std::nullopt;
}

// The characters a text takes in a column: blanks at its end do not count, as
// they are dropped where they would not fit (see fitted).
qsizetype storedLength(const QString& text) {
    QStringView v(text);
    while (!v.isEmpty() && v.back() == u' ') v.chop(1);
    return v.toString().toUcs4().size();
}

// A text whose characters beyond a column's length are all blanks, cut to the
// length: "ABC  " in a column of four is stored "ABC ". PostgreSQL does this
// itself and SQLite would keep every blank, so it is done here for both, and a
// row reads the same on either engine. Characters, not UTF-16 units, are counted.
QString fitted(const QString& text, int length) {
    qsizetype units = 0;
    for (int characters = 0; characters < length && units < text.size(); ++characters)
        units += text.at(units).isHighSurrogate() && units + 1 < text.size() ? 2 : 1;
    return text.left(units);
}

Error tooLongFor(const QString& column, int limit, qsizetype given) {
    return Error(QStringLiteral("%1 holds at most %2 characters; the value given has %3. Shorten it and try again.")
                     .arg(column).arg(limit).arg(given));
}

Error tooLargeFor(const QString& column, int wholeDigits, double given, int scale) {
    return Error(QStringLiteral("%1 holds at most %2 digits before the decimal point; the value given, %3, has more. "
                                "Correct it and try again.")
                     .arg(column)
                     .arg(wholeDigits)
                     .arg(QString::number(given, 'f', scale)));
}

bool isIdentifier(const QString& s) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(s).hasMatch();
}

QAtomicInteger<int> connectionSerial;

} // namespace

QString Settings::describe() const {
    if (engine == Engine::SQLite) return QStringLiteral("SQLite database %1").arg(sqlitePath);
    return QStringLiteral("PostgreSQL database %1 on %2:%3").arg(database, host).arg(port);
}

namespace {

using Targets = QHash<QString, std::optional<WriteTarget>>;

// What a column declares: the length of a character column, the precision and
// scale of a NUMERIC(p,s) one; 0 where it declares none.
struct Declared {
    int length = 0;
    int precision = 0;
    int scale = 0;
};
using Columns = QHash<QString, Declared>;    // lower-case column -> what it declares
using Declarations = QHash<QString, Columns>;   // engine table -> its columns

// The key under which the PostgreSQL catalogue is marked as read whole.
const QString kWholeCatalogue = QStringLiteral("*");

// Every sized column of the server's tables, in one statement: a window's boxes
// and a save's checks then cost no round trip of their own, whatever tables
// they name. First the schema whose tables are also named without it.
QList<Statement> wholeCatalogueQueries() {
    static const QString sized = QStringLiteral(
        "select n.nspname || '.' || r.relname, a.attname, "
        "case when t.typname in ('varchar', 'bpchar') then a.atttypmod - 4 end, "
        "case when t.typname = 'numeric' then ((a.atttypmod - 4) >> 16) & 65535 end, "
        "case when t.typname = 'numeric' then (a.atttypmod - 4) & 65535 end "
        "from pg_catalog.pg_attribute a "
        "join pg_catalog.pg_class r on r.oid = a.attrelid "
        "join pg_catalog.pg_namespace n on n.oid = r.relnamespace "
        "join pg_catalog.pg_type t on t.oid = a.atttypid "
        "where n.nspname not in ('pg_catalog', 'information_schema', 'pg_toast') "
        "and r.relkind in ('r', 'v', 'p', 'm', 'f') and a.attnum > 0 and not a.attisdropped "
        "and a.atttypmod > 4 and t.typname in ('varchar', 'bpchar', 'numeric')");
    return {{QStringLiteral("select current_schema()"), {}}, {sized, {}}};
}

void takeWholeCatalogue(Declarations& tables, const Recordset& schema, const Recordset& rs) {
    const QString current = schema.value(0, 0).toString() + u'.';
    tables.clear();
    for (int r = 0; r < rs.RecordCount(); ++r) {
        // A table of the current schema is also named without it.
        const QString table = rs.value(r, 0).toString();
        const Declared d{rs.value(r, 2).toInt(), rs.value(r, 3).toInt(), rs.value(r, 4).toInt()};
        const QString column = rs.value(r, 1).toString().toLower();
        tables[table].insert(column, d);
        if (table.startsWith(current)) tables[table.mid(current.size())].insert(column, d);
    }
    tables.insert(kWholeCatalogue, {});
}

void readWholeCatalogue(Connection& c, Declarations& tables) {
    const QList<Recordset> read = c.queryAll(wholeCatalogueQueries());
    takeWholeCatalogue(tables, read[0], read[1]);
}

// What a table's columns declare, read from the engine's catalogue once per
// connection (on PostgreSQL, every table's at once); nothing for a table the
// engine does not have (on SQLite, nothing kept: it is asked again).
const Columns* declaredSizes(Connection& c, Declarations& tables, const QString& table) {
    static const QRegularExpression qualified(
        QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)\\s*\\.\\s*(?:dbo)?\\s*\\.\\s*([A-Za-z_][A-Za-z0-9_]*)$"));
    const auto m = qualified.match(table);
    const QString engineTable = m.hasMatch() ? c.tableName(m.captured(1), m.captured(2)) : table.toLower();
    if (c.engine() == Engine::PostgreSQL) {
        if (!tables.contains(kWholeCatalogue)) readWholeCatalogue(c, tables);
        const auto known = tables.constFind(engineTable);
        return known == tables.cend() ? nullptr : &*known;
    }
    if (const auto known = tables.constFind(engineTable); known != tables.cend()) return &*known;
    static const QRegularExpression sized(
        QStringLiteral("^\\s*(?:n?varchar|n?char|character(?:\\s+varying)?|varying\\s+character|native\\s+character)"
                       "\\s*\\(\\s*(\\d+)\\s*\\)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression numeric(
        QStringLiteral("^\\s*(?:numeric|decimal)\\s*\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\)"),
        QRegularExpression::CaseInsensitiveOption);
    const Recordset rs = c.query(QStringLiteral("select name, type from pragma_table_info(?)"), {engineTable});
    if (rs.RecordCount() == 0) return nullptr;
    Columns columns;
    for (int r = 0; r < rs.RecordCount(); ++r) {
        const QString type = rs.value(r, 1).toString();
        if (const auto t = sized.match(type); t.hasMatch())
            columns.insert(rs.value(r, 0).toString().toLower(), {t.captured(1).toInt(), 0, 0});
        else if (const auto n = numeric.match(type); n.hasMatch())
            columns.insert(rs.value(r, 0).toString().toLower(), {0, n.captured(1).toInt(), n.captured(2).toInt()});
    }
    return &*tables.insert(engineTable, columns);
}

// A number as a NUMERIC column would store it, when the value is one.
std::optional<double> numberOf(const QVariant& p) {
    switch (p.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return p.toDouble();
    case QMetaType::QString: {
        bool ok = false;
        const double v = p.toString().trimmed().toDouble(&ok);
        return ok ? std::optional<double>(v) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// The whole digits a value takes once rounded to the column's scale.
int wholeDigits(double value, int scale) {
    const double rounded = std::round(std::fabs(value) * std::pow(10.0, scale)) / std::pow(10.0, scale);
    int digits = 0;
    for (double limit = 1; rounded >= limit && digits < 400; limit *= 10) ++digits;
    return digits;
}

// A value that does not fit its column is refused before it is sent, with the
// same message on both engines, naming the field: SQLite would keep a text too
// long or an amount too large and PostgreSQL refuse it, and a database filled on
// one must move to the other. Gives the values to send: blanks past a column's
// length cut (see fitted), the others as given.
Params checkFits(Connection& c, Targets& targets, Declarations& tables, const QString& sql, const Params& params) {
    bool anyValue = false;
    for (const QVariant& p : params) anyValue = anyValue || numberOf(p) || p.typeId() == QMetaType::QString;
    if (!anyValue) return params;
    auto target = targets.constFind(sql);
    if (target == targets.cend()) target = targets.insert(sql, writeTarget(sql));
    if (!*target) return params;
    // A copy: reading the catalogue runs statements of its own, which may grow the cache.
    const WriteTarget write = **target;
    const Columns* declared = nullptr;
    try {
        declared = declaredSizes(c, tables, write.table);
    } catch (const Error& e) {
        if (e.unreachable()) throw;   // nothing more can be sent
        return params;   // the statement itself will say what is wrong with the table
    }
    if (!declared) return params;
    Params sent = params;
    const QStringList& columns = write.columns;
    for (int i = 0; i < params.size() && i < columns.size(); ++i) {
        const QVariant& p = params.at(i);
        if (columns[i].isEmpty() || p.isNull()) continue;
        const Declared d = declared->value(columns[i].toLower());
        if (d.length > 0 && p.typeId() == QMetaType::QString) {
            const QString text = p.toString();
            const qsizetype given = storedLength(text);
            if (given > d.length) throw tooLongFor(columns[i], d.length, given);
            if (text.size() > d.length) sent[i] = fitted(text, d.length);
        } else if (d.precision > 0) {
            const auto number = numberOf(p);
            if (!number) continue;
            const int room = d.precision - d.scale;
            if (wholeDigits(*number, d.scale) > room) throw tooLargeFor(columns[i], room, *number, d.scale);
        }
    }
    return sent;
}

} // namespace

namespace {

bool changesSchema(const QString& sql) {
    static const QRegularExpression ddl(QStringLiteral("^\\s*(?:create|alter|drop|pragma\\s+schema_version)\\s"),
                                        QRegularExpression::CaseInsensitiveOption);
    return ddl.match(sql).hasMatch();
}

} // namespace

namespace {

Q_LOGGING_CATEGORY(connectionLog, "hemo.db")

// Whether a statement only reads: what the user is told when it cannot be run
// depends on it ("nothing changed", not "nothing was saved").
bool readsOnly(const QString& sql) {
    static const QRegularExpression read(QStringLiteral("^\\s*\\(?\\s*(?:select|show|values|explain|table|pragma)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression with(QStringLiteral("^\\s*with\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression writes(QStringLiteral("\\b(?:insert|update|delete|merge)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (read.match(sql).hasMatch()) return true;
    return with.match(sql).hasMatch() && !writes.match(sql).hasMatch();
}

// A statement that writes rows (not a session's setting, nor a change of the schema).
bool writesRows(const QString& sql) {
    static const QRegularExpression dml(QStringLiteral("^\\s*\\(?\\s*(?:insert|update|delete|merge)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression writes(QStringLiteral("\\b(?:insert|update|delete|merge)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression with(QStringLiteral("^\\s*with\\b"), QRegularExpression::CaseInsensitiveOption);
    return dml.match(sql).hasMatch() || (with.match(sql).hasMatch() && writes.match(sql).hasMatch());
}

// A write seen by the tests' watch (see WriteWatch): on a window's save road when
// its transaction runs under the window's key.
void watched(const KeyRoad& keys, const QString& sql, const Params& params) {
    seeWrite(sql, params, keys.current() && !keys.stepOwnKey());
}

// A value as PostgreSQL reads it from text (after adapt()).
QByteArray pgValue(const QVariant& v) {
    if (v.isNull()) return QByteArray();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (qIsNaN(d)) return QByteArrayLiteral("NaN");
        if (qIsInf(d)) return d > 0 ? QByteArrayLiteral("Infinity") : QByteArrayLiteral("-Infinity");
        // The shortest text that reads back as the same number.
        return QString::number(d, 'g', QLocale::FloatingPointShortest).toLatin1();
    }
    case QMetaType::QByteArray:
        if (v.toByteArray().isNull()) return QByteArray();
        return QByteArrayLiteral("\\x") + v.toByteArray().toHex();
    default: {
        // A null text (an invalid date is one, once adapted) is NULL, as it always
        // went to the server; an empty one is empty text.
        const QString text = v.toString();
        if (text.isNull()) return QByteArray();
        const QByteArray bytes = text.toUtf8();
        return bytes.isNull() ? QByteArray("", 0) : bytes;
    }
    }
}

// The count of user actions started (see startUserAction()).
std::atomic<quint64> userActions{1};

quint64 currentUserAction() { return userActions.load(std::memory_order_relaxed); }

// The user's clicks and keys, wherever they go: each starts an action. Shortcut
// keys come as ShortcutOverride without a KeyPress.
class UserInputWatch : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
            // A key or a click that answers a wait in sight belongs to the action waiting.
            if (!waitInSight()) startUserAction();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

void watchUserInput() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) return;
    static QPointer<UserInputWatch> watch;
    if (watch) return;
    watch = new UserInputWatch(app);
    app->installEventFilter(watch);
}

// A record refused by its receipt: a copy of it is stored already.
constexpr auto kUniqueViolation = "23505";
constexpr auto kReceiptNote = "update Hemodialysis..tbSaveReceipt set Reference = ? where SaveKey = ?";
// The server's clock as it runs (localtimestamp stands still in a transaction).
constexpr auto kServerClock = "select clock_timestamp()::timestamp(3)";
// What the database is, however it is reached (see Connection::identity): the
// identity it holds in its own tables, with its name; for a database made before
// it held one, the server's identifier and the database's oid. One statement that
// reads the table only where it is there (a statement naming a table that is not
// there would be refused), and the server's identifier only where it must: that
// read is run as a statement of its own from within (query_to_xml), since the
// right to run pg_control_system() is checked wherever a statement names it, run
// or not, and a keeper may have taken it from a role that no longer needs it.
constexpr auto kIdentity =
    "select coalesce((select (xpath('/row/identity/text()', query_to_xml('select identity from "
    "hemodialysis.tbdatabaseidentity', false, true, '')))[1]::text || ' ' || current_database() "
    "where to_regclass('hemodialysis.tbdatabaseidentity') is not null), "
    "(select (xpath('/row/system_identifier/text()', query_to_xml('select system_identifier from "
    "pg_control_system()', false, true, '')))[1]::text || ' ' || oid::text from pg_database "
    "where datname = current_database()))";
// How long a reading of the server's clock is carried forward on this
// workstation's steady clock before it is read again.
constexpr qint64 kClockFreshMs = 5 * 60 * 1000;

} // namespace

void startUserAction() { userActions.fetch_add(1, std::memory_order_relaxed); }

/// A statement's text as each engine takes it, worked out once per text.
struct Connection::SqlText {
    QString translated;    ///< names mapped
    QByteArray plain;      ///< PostgreSQL: translated, as UTF-8 (a statement without values)
    QByteArray numbered;   ///< PostgreSQL: translated with its marks numbered $1, $2, ...
    int marks = 0;
    bool reads = false;
};

struct Connection::Impl {
    QSqlDatabase db;   // SQLite: Qt's driver opens the file
    QString name;
    QHash<QString, SqlText> texts;
    std::unique_ptr<SqliteStatements> sqlite;   // SQLite: statements run on the driver's own handle
    std::unique_ptr<PgLink> pg;                 // PostgreSQL: our own connection through libpq
    Targets targets;
    Declarations declared;
    // The embedded file as opened: a path that names another file, or none, is a
    // file moved or removed under the program.
    QByteArray filePath;
    dev_t fileDevice = 0;
    ino_t fileInode = 0;
    int fileAccess = 0;
    bool fileKnown = false;
    // What the database is (see identity), read once per opening; and the one the
    // connection is kept to (see keepTo), as messages name it.
    QString identity;
    QString keptTo;
    QString keptToDescribed;

    // PostgreSQL's open transaction.
    std::vector<PgStatement> queued;   // to go with the next round trip: writes nobody waits for, savepoints
    // Outside any transaction: records to go ahead of the next round trip (see
    // defer), each under the key of its receipt when every write is keyed.
    struct Record {
        PgStatement statement;
        SaveKey key;
    };
    std::vector<Record> deferred;
    // Statements ahead of everything in the next round trip, each alone, whose
    // refusal stops nothing (only logged): the end of an old session of ours.
    std::vector<PgStatement> ahead;
    bool sent = false;                 // something of it went to the server
    std::optional<Error> doom;         // a refusal the server met in what nobody waited for: only a rollback ends it
    // The keys of its writes: the open transaction's, a record's, those in doubt.
    KeyRoad keys;
    // Whether the open transaction wrote anything (its receipt aside).
    bool wrote = false;
    // The depth of the open transaction as its statements sent so far leave it, and
    // the depth its receipt went in (0: it has not gone): a rollback to a savepoint
    // taken before it undoes it.
    int depthSent = 0;
    int receiptDepth = 0;
    // A receipt undone by a rollback to its savepoint that has not gone yet: it goes
    // again behind the first `receiptAfter` statements of `queued` (that rollback),
    // at the depth they leave (0: ahead of them all, at depthSent).
    size_t receiptAfter = 0;
    int receiptAfterDepth = 0;
    bool catalogueAhead = false;       // the tables' declarations go with the next read
    QString questionAtLimit;           // the last question after a save was not asked: the connection limit's words
    quint64 savedAt = 0;               // the user's action in which the last save went through
    // The server's clock as last read, and when on the steady clock it was read.
    QDateTime serverClock;
    qint64 serverClockAtMs = 0;
    QElapsedTimer steady;

    explicit Impl(Engine engine) : keys(engine) {}

    bool clockFresh() const { return serverClock.isValid() && steady.elapsed() - serverClockAtMs < kClockFreshMs; }

    bool fileStillThere() const {
        struct stat st{};
        return ::stat(filePath.constData(), &st) == 0 && st.st_dev == fileDevice && st.st_ino == fileInode &&
               ::access(filePath.constData(), fileAccess) == 0;
    }
};

Connection::Connection(const Settings& settings) : d(std::make_unique<Impl>(settings.engine)), m_settings(settings) {
    d->steady.start();
}

Connection::~Connection() {
    if (!d) return;
    sendDeferred();
    disconnect();
}

// What is deferred still goes before the connection closes.
void Connection::sendDeferred() {
    if (d->deferred.empty() || !d->pg || m_lost || m_depth > 0) return;
    try {
        statement(false, [&] { return pgRun({}); });
    } catch (const Error& e) {
        qCWarning(connectionLog).noquote() << "Deferred records were not written:" << e.message();
    } catch (...) {
        qCWarning(connectionLog).noquote() << "Deferred records were not written.";
    }
}

std::unique_ptr<Connection> Connection::open(const Settings& settings) {
    watchUserInput();
    logFor(settings);
    std::unique_ptr<Connection> c(new Connection(settings));
    c->connect();
    return c;
}

void Connection::disconnect() {
    d->pg.reset();
    d->sqlite.reset();
    d->fileKnown = false;
    d->identity.clear();
    const QString name = d->name;
    d->db.close();
    d->db = QSqlDatabase();
    if (!name.isEmpty()) QSqlDatabase::removeDatabase(name);
    d->name.clear();
}

void Connection::reopen(const std::function<void()>& whileClosed) {
    refuseWhileWaiting();
    if (m_depth > 0) throw Error(QStringLiteral("The connection cannot be opened again inside a transaction."));
    sendDeferred();
    disconnect();
    if (whileClosed) whileClosed();
    connect();
    m_lost = false;
}

// What was under way: a save (or anything inside a transaction), a read alone, or
// a read after the action's own save went through.
Lost Connection::stepUnderWay(bool read) const {
    return !read || m_depth > 0 ? Lost::Save : d->savedAt == currentUserAction() ? Lost::ReadAfterSave : Lost::Read;
}

Error Connection::unreachable(bool read) const {
    const Lost what = stepUnderWay(read);
    return Error(engine() == Engine::SQLite ? fileUnreachableMessage(m_settings.sqlitePath, what)
                                            : serverUnreachableMessage(what),
                 Error::Kind::Unreachable);
}

// A step refused because the connections allowed are all in use (the database
// user's, the database's or the server's limit, met by a connection opened again;
// or a pooler that gave up waiting for a free server session): told in the words
// of the start's refusal, then what became of the step. Waited for as a server
// away is, never told as one.
Error Connection::connectionsInUse(const Error& e, bool read) const {
    const QString said = e.connectionLimitWords();
    return Error(connectionsInUseMessage(said, stepUnderWay(read)), Error::Kind::Unreachable).onConnectionLimit(said);
}

void Connection::markLost() {
    m_lost = true;
    // Nothing more goes to what is gone; a transaction still open ends with it.
    if (m_depth == 0) disconnect();
}

void Connection::saved() { d->savedAt = currentUserAction(); }

// Before each statement. A connection the server ended between two actions (a
// restart, a session ended) is opened again, silently, when nothing of the action
// under way has reached it yet. A lost connection is opened again by the next
// statement outside a transaction, on the same settings; inside one, the server
// ended the transaction with the connection, so the rest of it is refused. The
// embedded file must still be the one opened (never a new empty one in its place).
void Connection::ready(bool read) {
    if (m_depth > 0 && d->doom) throw *d->doom;
    if (!m_lost && d->pg && (m_depth == 0 || !d->sent) && d->pg->endedByServer()) {
        qCInfo(connectionLog) << "The server had ended the connection; it is opened again.";
        m_lost = true;
    }
    if (m_lost) {
        if (m_depth > 0 && (engine() == Engine::SQLite || d->sent)) throw unreachable(read);
        disconnect();
        if (engine() == Engine::SQLite && !QFileInfo::exists(m_settings.sqlitePath)) throw unreachable(read);
        m_lost = false;   // connect() runs statements of its own
        try {
            connect();
        } catch (const Error& e) {
            disconnect();
            m_lost = true;
            // (Its own words went to the log where it was refused.)
            if (e.atConnectionLimit()) throw connectionsInUse(e, read);
            throw failure(unreachable(read).message(), e.message(), {}, Error::Kind::Unreachable);
        }
        refuseAnotherDatabase(read);
        return;
    }
    if (m_depth == 0) checkFile(read);
}

// The embedded file must still be the one opened: SQLite would go on writing into
// a file moved or removed under it, and what it wrote would be lost with it.
void Connection::checkFile(bool read) {
    if (!d->fileKnown || d->fileStillThere()) return;
    markLost();
    throw failure(unreachable(read).message(),
                  QStringLiteral("The database file was moved, removed or made unreadable."), {},
                  Error::Kind::Unreachable);
}

template <class Run>
auto Connection::statement(bool read, Run run) -> decltype(run()) {
    // Never inside another statement's wait (a timer's, under the wait's window).
    refuseWhileWaiting();
    ready(read);
    ++m_statements;
    if (engine() == Engine::SQLite) ++m_roundTrips;
    try {
        return run();
    } catch (const Error& e) {
        if (!e.unreachable()) {
            // A read the engine refused changed nothing.
            if (read && m_depth == 0 && e.message() == engineRefusedMessage())
                throw Error(engineRefusedReadMessage(), e.kind());
            throw;
        }
        // A write of its own (a log line) handed to the server: it may have run it.
        const bool mayHaveRun = !read && m_depth == 0 && d->pg && d->pg->handedOver();
        markLost();
        if (mayHaveRun) throw Error(stepOutcomeUnknownMessage(), Error::Kind::OutcomeUnknown);
        // Told as what the user was doing: a save, a read, a read after a save.
        if (e.atConnectionLimit()) throw connectionsInUse(e, read);
        throw Error(unreachable(read).message(), Error::Kind::Unreachable);
    }
}

void Connection::connect() {
    const Settings& settings = m_settings;
    // The tables may have changed while the connection was away (an upgrade elsewhere).
    forgetDeclarations();
    if (settings.engine == Engine::PostgreSQL) {
        // Everything the session needs goes with its start: nothing to run here.
        d->pg = PgLink::open(settings);
        d->serverClock = QDateTime();
        return;
    }
    d->name = QStringLiteral("hemo-%1").arg(++connectionSerial);
    const QString driver = QStringLiteral("QSQLITE");
    if (!QSqlDatabase::isDriverAvailable(driver))
        throw Error(QStringLiteral("The database driver %1 is not installed on this workstation.").arg(driver));

    // No copy of the handle outside d: a failure below closes it (see disconnect).
    d->db = QSqlDatabase::addDatabase(driver, d->name);
    QSqlDatabase& db = d->db;
    if (settings.sqlitePath.isEmpty()) throw Error(QStringLiteral("No database file is set."));
    const QFileInfo fi(settings.sqlitePath);
    if (fi.exists() && !fi.isFile()) throw Error(QStringLiteral("%1 is not a database file.").arg(settings.sqlitePath));
    db.setDatabaseName(settings.sqlitePath);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(settings.timeoutSeconds * 1000));
    db.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!db.open())
        throw Error(QStringLiteral("Cannot open the %1: %2").arg(settings.describe(), openFailure(db.lastError())));
    const QVariant handle = db.driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0 || !*static_cast<sqlite3* const*>(handle.data()))
        throw Error(QStringLiteral("The SQLite driver of this workstation cannot be used."));
    sqlite3* h = *static_cast<sqlite3* const*>(handle.data());
    registerUnicodeFunctions(h);
    d->sqlite = std::make_unique<SqliteStatements>(h, settings.sqlitePath);
    d->filePath = QFile::encodeName(settings.sqlitePath);
    struct stat st{};
    d->fileKnown = ::stat(d->filePath.constData(), &st) == 0 && S_ISREG(st.st_mode);
    d->fileDevice = st.st_dev;
    d->fileInode = st.st_ino;
    d->fileAccess = ::access(d->filePath.constData(), R_OK | W_OK) == 0 ? R_OK | W_OK : R_OK;

    // Touch the database now, so that a file that cannot be used is told at once,
    // by the engine's code, not at the first window's query. A page cache of up to
    // 64 MB: the unit's long lists are read again and again.
    const QList<const char*> touches = {"select count(*) from sqlite_master", "pragma journal_mode=wal",
                                        "pragma foreign_keys=on", "pragma cache_size=-65536"};
    m_statements += quint64(touches.size());
    m_roundTrips += quint64(touches.size());
    openSession(h, settings.sqlitePath, touches);
}

QString Connection::tableName(const QString& database, const QString& table) const {
    if (engine() == Engine::SQLite) return database.toLower() + QStringLiteral("__") + table.toLower();
    return database.toLower() + QLatin1Char('.') + table.toLower();
}

QString Connection::translate(const QString& sql) { return sqlText(sql).translated; }

const Connection::SqlText& Connection::sqlText(const QString& sql) {
    const auto cached = d->texts.constFind(sql);
    if (cached != d->texts.cend()) return *cached;

    // "Db..table" and "Db.dbo.table" name a table of one of the hospital's
    // databases; on PostgreSQL LIKE becomes ILIKE, since the hospital's
    // searches never cared about case. Quoted text is left alone.
    static const QRegularExpression qualified(QStringLiteral("\\b([A-Za-z_][A-Za-z0-9_]*)\\s*\\.\\s*(?:dbo)?\\s*\\.\\s*([A-Za-z_][A-Za-z0-9_]*)"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression like(QStringLiteral("\\blike\\b"), QRegularExpression::CaseInsensitiveOption);

    auto mapSegment = [this](QString seg) {
        QString out;
        qsizetype last = 0;
        auto it = qualified.globalMatch(seg);
        while (it.hasNext()) {
            const auto m = it.next();
            out += QStringView(seg).mid(last, m.capturedStart() - last);
            out += tableName(m.captured(1), m.captured(2));
            last = m.capturedEnd();
        }
        out += QStringView(seg).mid(last);
        if (engine() == Engine::PostgreSQL) out.replace(like, QStringLiteral("ILIKE"));
        return out;
    };

    QString out;
    out.reserve(sql.size() + 16);
    qsizetype i = 0;
    while (i < sql.size()) {
        const qsizetype q = sql.indexOf(QRegularExpression(QStringLiteral("['\"]")), i);
        if (q < 0) {
            out += mapSegment(sql.mid(i));
            break;
        }
        out += mapSegment(sql.mid(i, q - i));
        const QChar quote = sql.at(q);
        qsizetype end = q + 1;
        while (end < sql.size()) {
            if (sql.at(end) == quote) {
                if (end + 1 < sql.size() && sql.at(end + 1) == quote) { end += 2; continue; }
                break;
            }
            ++end;
        }
        out += sql.mid(q, end - q + 1);
        i = end + 1;
    }
    SqlText t;
    t.translated = out;
    t.reads = readsOnly(sql);
    if (engine() == Engine::PostgreSQL) {
        // PostgreSQL numbers its marks: "?" outside quotes becomes $1, $2, ...
        t.plain = out.toUtf8();
        QString numbered;
        numbered.reserve(out.size() + 8);
        qsizetype copied = 0;
        scanOutsideQuotes(out, 0, [&](qsizetype at, QChar ch, int) {
            if (ch != u'?') return true;
            numbered += QStringView(out).mid(copied, at - copied);
            numbered += QLatin1Char('$') + QString::number(++t.marks);
            copied = at + 1;
            return true;
        });
        numbered += QStringView(out).mid(copied);
        t.numbered = numbered.toUtf8();
    }
    return *d->texts.insert(sql, t);
}

// A statement and its values as PostgreSQL takes them. A statement without
// values goes as it stands (a mark in it is the server's to refuse).
PgStatement Connection::pgStatement(const QString& sql, const Params& params) {
    return pgStatement(sqlText(sql), sql, params);
}

PgStatement Connection::pgStatement(const SqlText& t, const QString& sql, const Params& params) {
    PgStatement s;
    s.original = sql;
    if (params.isEmpty()) {
        s.sql = t.plain;
        return s;
    }
    if (t.marks != params.size())
        throw failure(engineRefusedMessage(),
                      QStringLiteral("The statement takes %1 values but was given %2.").arg(t.marks).arg(params.size()),
                      sql);
    s.sql = t.numbered;
    s.values.reserve(params.size());
    for (const QVariant& p : params) s.values << pgValue(adapt(p));
    return s;
}

// A refusal met in what nobody waited for (a write sent ahead, the transaction's
// own check): the transaction can only be rolled back, and every statement of it
// until its rollback is refused alike.
void Connection::doom(const Error& e) {
    if (m_depth > 0 && !d->doom) d->doom = e;
    throw e;
}

// Whether a statement the program gave writes (its transaction's own controls aside).
bool Connection::writes(const PgStatement& s) {
    static const QRegularExpression control(QStringLiteral("^\\s*(?:savepoint|release|rollback)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    return !sqlText(s.original).reads && !control.match(s.original).hasMatch();
}

// Whether a statement goes behind its transaction's receipt: one that writes, or
// takes a lock (see lock, lockRows) that an earlier try of the same save may hold
// still, whose session the receipt ends first.
bool Connection::needsReceipt(const PgStatement& s) {
    static const QRegularExpression locks(QStringLiteral("\\bpg_advisory_xact_lock\\b|\\sfor\\s+update\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption);
    return writes(s) || locks.match(s.original).hasMatch();
}

// One round trip: the end of an old session of ours, alone; the records deferred
// outside a transaction, each in a transaction of its own; the open transaction's
// begin when it has not gone yet (with its check and its receipt, or with the
// transaction's first write); what was sent ahead; and the statements
// waited for, whose answers it returns.
std::vector<PgAnswer> Connection::pgRun(std::vector<PgStatement> waiting) {
    // The session that may still hold an earlier try of the transaction's key is
    // ended first, apart: where the server refuses to end it, the receipt's insert
    // waits for it instead, and the transaction goes on.
    if (m_depth > 0 && !d->sent && d->keys.current())
        if (const std::optional<Statement> end = d->keys.endOfHolder(*d->keys.current()))
            d->ahead.push_back(pgStatement(end->sql, end->params));
    std::vector<PgStatement> all = std::exchange(d->ahead, {});
    const size_t ahead = all.size();
    for (PgStatement& s : all) s.endsAlone = true;
    // A record under a key goes with its receipt, in a transaction that a copy
    // already stored refuses: one whose answer is lost goes again with the next
    // round trip, and the server keeps it once. One without a key is gone from
    // here on, whatever becomes of this round trip.
    std::vector<Impl::Record> records = std::exchange(d->deferred, {});
    std::vector<size_t> recordAt;
    for (const Impl::Record& r : records) {
        if (r.key.made()) {
            const Statement receipt = d->keys.recordReceipt(r.key);
            all.push_back(pgStatement(receipt.sql, receipt.params));
        }
        recordAt.push_back(all.size());
        all.push_back(r.statement);
        all.back().endsAlone = true;
    }
    const size_t deferred = all.size();
    qsizetype check = -1, receipt = -1, session = -1;
    SaveKey* const key = m_depth > 0 ? d->keys.current() : nullptr;
    if (m_depth > 0 && !d->sent) {
        all.push_back(pgStatement(QStringLiteral("begin"), {}));
        if (m_transactionCheck) {
            check = qsizetype(all.size());
            all.push_back(pgStatement(m_transactionCheck->statement.sql, m_transactionCheck->statement.params));
        }
        if (key) {
            // This session's name, for the journal before the commit goes (a read).
            session = qsizetype(all.size());
            const Statement named = d->keys.session();
            all.push_back(pgStatement(named.sql, named.params));
        }
        d->sent = true;   // from here on, a lost connection has taken part of the transaction with it
        d->depthSent = 1;
    }
    // The receipt goes with the transaction's first write, ahead of it: a transaction
    // that only reads takes no transaction id and writes nothing. A try of a save in
    // doubt sends it with its begin, so that an earlier try found stored is told before
    // anything of this one runs. First the session that may hold an earlier try of it
    // is ended, then the insert, then what it noted.
    const auto due = [this](const std::vector<PgStatement>& list) {
        return std::any_of(list.cbegin(), list.cend(), [this](const PgStatement& st) { return needsReceipt(st); });
    };
    // (Behind the rollback that undid it, where one did: see rollback.)
    const size_t undone = std::min(d->receiptAfter, d->queued.size());
    const size_t given = all.size();
    size_t receiptFrom = given, receiptTo = given;
    for (size_t i = 0; i < undone; ++i) all.push_back(std::move(d->queued[i]));
    const std::vector<PgStatement> rest(std::make_move_iterator(d->queued.begin() + qsizetype(undone)),
                                        std::make_move_iterator(d->queued.end()));
    if (key && d->receiptDepth == 0 && (key->inDoubt || due(rest) || due(waiting))) {
        const QList<Statement> r = d->keys.receipt(*key, false);
        receiptFrom = all.size();
        receipt = qsizetype(all.size()) + (r.size() - 2);
        for (const Statement& st : r) all.push_back(pgStatement(st.sql, st.params));
        receiptTo = all.size();
        key->sent = true;
        d->receiptDepth = undone > 0 ? d->receiptAfterDepth : d->depthSent;
    }
    for (const PgStatement& s : rest) all.push_back(s);
    d->queued.clear();
    d->receiptAfter = 0;
    const qsizetype from = qsizetype(all.size());
    for (PgStatement& s : waiting) all.push_back(std::move(s));
    if (m_depth > 0) d->depthSent = m_depth;
    for (size_t i = given; m_depth > 0 && !d->wrote && i < all.size(); ++i)
        d->wrote = (i < receiptFrom || i >= receiptTo) && writes(all[i]);   // (its receipt aside)
    // The server's clock goes with the statements when it is due to be read
    // again: now() then needs no round trip of its own. Not beside a statement
    // that must run alone (outside a transaction, a pipeline is one).
    bool joinable = true;
    for (size_t i = deferred; joinable && m_depth == 0 && i < all.size(); ++i) joinable = sqlText(all[i].original).reads;
    const bool withClock = joinable && !d->clockFresh();
    // So do the tables' declarations when they are asked for ahead, outside a transaction.
    const bool withCatalogue =
        joinable && m_depth == 0 && d->catalogueAhead && !d->declared.contains(kWholeCatalogue);
    if (withCatalogue)
        for (const Statement& st : wholeCatalogueQueries()) all.push_back(pgStatement(st.sql, st.params));
    if (withClock) all.push_back(pgStatement(QLatin1String(kServerClock), {}));

    ++m_roundTrips;
    const qint64 sentAt = d->steady.elapsed();
    std::vector<PgAnswer> answers;
    try {
        answers = d->pg->run(all);
    } catch (...) {
        // The keyed records go again, ahead of any deferred since.
        std::vector<Impl::Record> again;
        for (Impl::Record& r : records)
            if (r.key.made()) again.push_back(std::move(r));
        for (Impl::Record& r : d->deferred) again.push_back(std::move(r));
        d->deferred = std::move(again);
        throw;
    }
    if (withClock) {
        const PgAnswer clock = std::move(answers.back());
        answers.pop_back();
        if (!clock.failure) learnServerClock(clock.first, sentAt);
    }
    if (withCatalogue) {
        const PgAnswer columns = std::move(answers.back());
        answers.pop_back();
        const PgAnswer schema = std::move(answers.back());
        answers.pop_back();
        d->catalogueAhead = false;
        if (!schema.failure && !columns.failure) takeWholeCatalogue(d->declared, schema.rows, columns.rows);
    }
    for (size_t i = 0; i < ahead; ++i)
        if (answers[i].failure)
            qCInfo(connectionLog).noquote() << "An old session of this workstation could not be ended:"
                                            << answers[i].failure->message();
    for (size_t i = 0; i < records.size(); ++i) {
        const size_t at = recordAt[i];
        const bool keyed = records[i].key.made();
        // The first refusal of its transaction: its receipt's, or its own.
        const PgAnswer& told = keyed && answers[at - 1].failure ? answers[at - 1] : answers[at];
        // Refused by its receipt's unique key: an earlier copy is stored, nothing is amiss.
        const bool storedBefore = keyed && &told == &answers[at - 1] && told.state == QLatin1String(kUniqueViolation);
        if (told.failure && !storedBefore)
            qCWarning(connectionLog).noquote() << "A deferred record was not written:" << told.failure->message();
        d->keys.recordAnswered(records[i].key);
    }
    for (qsizetype i = qsizetype(deferred); i < from; ++i) {
        const PgAnswer& a = answers[size_t(i)];
        if (a.failure) {
            doom(*a.failure);
        } else if (i == receipt) {
            if (d->keys.receiptAnswered(*key, a.affected, answers[size_t(i) + 1].first))
                doom(Error(earlierSaveStoredMessage(), Error::Kind::EarlierSaveStored));
        } else if (i == session) {
            if (a.rows.RecordCount() > 0) d->keys.runsOn(a.rows.value(0, 0).toInt(), a.rows.value(0, 1).toBool());
        } else if (i == check) {
            try {
                m_transactionCheck->judge(a.rows);
            } catch (const Error& e) {
                doom(e);
            }
        }
    }
    std::vector<PgAnswer> out;
    out.reserve(answers.size() - size_t(from));
    for (size_t i = size_t(from); i < answers.size(); ++i) {
        if (answers[i].failure) throw *answers[i].failure;
        out.push_back(std::move(answers[i]));
    }
    return out;
}

// SQLite: the save's receipt, first in its transaction (see pgRun).
void Connection::sqliteReceipt() {
    SaveKey* key = d->keys.current();
    if (!key) return;
    const QList<Statement> r = d->keys.receipt(*key, false);
    key->sent = true;
    const int inserted = exec(r[0].sql, r[0].params);
    const QVariant reference = inserted > 0 ? QVariant() : scalar(r[1].sql, r[1].params);
    if (d->keys.receiptAnswered(*key, inserted, reference))
        doom(Error(earlierSaveStoredMessage(), Error::Kind::EarlierSaveStored));
}

void Connection::noteSaveReference(const QString& reference) {
    SaveKey* key = m_depth > 0 ? d->keys.current() : nullptr;
    if (!key) return;
    key->reference = reference;
    send(QLatin1String(kReceiptNote), {reference, key->id});
}

// The question is a transaction of its own whose rollback goes apart from it: a
// statement of it that fails (stopped by the nurse, past the time limit, refused)
// never leaves the session inside a transaction. Any failure of it is "not known
// yet", and the connection is let go so that the next step opens a clean one.
SaveFate Connection::askAfter(SaveKey& key) {
    if (!key.made() || !key.sent) return d->keys.questionAnswered(key, 1, {});
    if (m_depth > 0) throw Error(QStringLiteral("A save is asked after only outside a transaction."));
    const QList<Statement> r = d->keys.question(key);
    d->questionAtLimit.clear();
    int inserted = 0;
    QVariant reference;
    bool asked = false;
    try {
        refuseWhileWaiting();   // (another step's wait: nothing was asked)
        asked = true;
        if (engine() == Engine::PostgreSQL) {
            std::vector<PgStatement> all;
            for (const Statement& st : r) all.push_back(pgStatement(st.sql, st.params));
            all.back().endsAlone = true;
            all.push_back(pgStatement(QStringLiteral("rollback"), {}));
            const std::vector<PgAnswer> a = statement(false, [&] {
                // The old session that held the write is ended ahead of the question (see pgRun).
                if (const std::optional<Statement> end = d->keys.endOfHolder(key))
                    d->ahead.push_back(pgStatement(end->sql, end->params));
                return pgRun(std::move(all));
            });
            const size_t at = a.size() - 3;
            inserted = a[at].affected;
            reference = a[at + 1].first;
        } else {
            Transaction tx(*this);
            inserted = exec(r[r.size() - 2].sql, r[r.size() - 2].params);
            reference = scalar(r.back().sql, r.back().params);
        }   // rolled back: asking stores nothing
    } catch (const Error& e) {
        // (The limit's words quote the server's, which name the database user: not for the log.)
        if (e.atConnectionLimit()) d->questionAtLimit = e.connectionLimitWords();
        // (Not the nurse's words, which say what became of her own try: this write's
        // fate is not known yet, and it may well be stored.)
        qCInfo(connectionLog).noquote() << "A write in doubt could not be asked after, so its fate is not known yet:"
                                        << (e.atConnectionLimit() ? QStringLiteral("the connections allowed are all in use.")
                                            : e.unreachable()     ? QStringLiteral("the server could not be reached.")
                                                                  : QStringLiteral("the server refused the question."));
        if (asked && engine() == Engine::PostgreSQL && !m_lost) markLost();
        return SaveFate::NotKnown;
    }
    return d->keys.questionAnswered(key, inserted, reference);
}

SavingUnder::SavingUnder(Connection& c, SaveKey& key) : m_c(c) {
    if (!key.made()) key.renew();
    c.d->keys.arm(&key);
}

SavingUnder::~SavingUnder() {
    m_c.d->keys.arm(nullptr);
    m_c.d->keys.end();
}

// A write outside any transaction, where every write is keyed, goes in a
// transaction of its own under a key of the step's own (its receipt and the
// schema's check with it): a commit whose answer is lost is asked after by that
// key, never left unknown.
bool Connection::writesAreKeyedAlone() const {
    return m_depth == 0 && engine() == Engine::PostgreSQL && d->keys.keysEveryWrite();
}

template <class Run>
auto Connection::inOwnTransaction(Run run) -> decltype(run()) {
    // A window's save armed and not begun yet keeps its key for its own transaction.
    SaveKey* const armed = d->keys.armed();
    d->keys.arm(nullptr);
    const auto rearm = qScopeGuard([this, armed] { d->keys.arm(armed); });
    Transaction tx(*this);
    auto result = run();
    tx.commit();
    return result;
}

Recordset Connection::query(const QString& sql, const Params& given) {
    if (writesAreKeyedAlone() && writesRows(sql)) return inOwnTransaction([&] { return query(sql, given); });
    refuseNul(given);
    const SqlText t = sqlText(sql);   // a copy: the declared sizes' reading may add texts
    const bool read = t.reads;
    if (!read) watched(d->keys, sql, given);
    Recordset rs = statement(read, [&] {
        const Params params = checkFits(*this, d->targets, d->declared, sql, given);
        if (d->sqlite) return d->sqlite->run(t.translated, adapted(params), sql);
        return pgRun({pgStatement(t, sql, params)}).front().rows;
    });
    if (!read && m_depth == 0) saved();
    return rs;
}

int Connection::exec(const QString& sql, const Params& given) {
    if (writesAreKeyedAlone() && writesRows(sql)) return inOwnTransaction([&] { return exec(sql, given); });
    refuseNul(given);
    const SqlText t = sqlText(sql);
    const bool read = t.reads;
    if (!read) watched(d->keys, sql, given);
    const int affected = statement(read, [&] {
        if (changesSchema(sql)) d->declared.clear();
        const Params params = checkFits(*this, d->targets, d->declared, sql, given);
        if (d->sqlite) {
            int changes = 0;
            d->sqlite->run(t.translated, adapted(params), sql, &changes);
            return changes;
        }
        return pgRun({pgStatement(t, sql, params)}).front().affected;
    });
    if (!read && m_depth == 0) saved();
    return affected;
}

QVariant Connection::scalar(const QString& sql, const Params& given) {
    if (writesAreKeyedAlone() && writesRows(sql)) return inOwnTransaction([&] { return scalar(sql, given); });
    refuseNul(given);
    const SqlText t = sqlText(sql);
    const bool read = t.reads;
    if (!read) watched(d->keys, sql, given);
    QVariant v = statement(read, [&] {
        const Params params = checkFits(*this, d->targets, d->declared, sql, given);
        if (d->sqlite) {
            const Recordset rs = d->sqlite->run(t.translated, adapted(params), sql);
            return rs.RecordCount() > 0 && rs.FieldCount() > 0 ? rs.value(0, 0) : QVariant();
        }
        return pgRun({pgStatement(t, sql, params)}).front().first;
    });
    if (!read && m_depth == 0) saved();
    return v;
}

void Connection::send(const QString& sql, const Params& given) {
    if (engine() == Engine::SQLite || m_depth == 0) {
        exec(sql, given);
        return;
    }
    refuseNul(given);
    watched(d->keys, sql, given);
    statement(false, [&] {
        if (changesSchema(sql)) d->declared.clear();
        const Params params = checkFits(*this, d->targets, d->declared, sql, given);
        d->queued.push_back(pgStatement(sql, params));
        return 0;
    });
}

void Connection::defer(const QString& sql, const Params& given) {
    const RecordWrites record;
    if (m_depth > 0) {
        send(sql, given);
        return;
    }
    refuseNul(given);
    if (engine() == Engine::SQLite) {
        // A value that does not fit is refused here, as on the server's road; only the engine's refusal is logged.
        const Params params = checkFits(*this, d->targets, d->declared, sql, given);
        try {
            exec(sql, params);
        } catch (const Error& e) {
            if (e.unreachable()) throw;
            qCWarning(connectionLog).noquote() << "A deferred record was not written:" << e.message();
        }
        return;
    }
    watched(d->keys, sql, given);
    statement(false, [&] {
        const Params params = checkFits(*this, d->targets, d->declared, sql, given);
        Impl::Record r{pgStatement(sql, params), d->keys.keepRecord()};
        d->deferred.push_back(std::move(r));
        return 0;
    });
}

void Connection::keyEveryWrite(const QString& journalFolder) {
    if (engine() != Engine::PostgreSQL) return;
    // The journal knows the database by what the database is, not by how this
    // workstation reaches it (a name, an address, a port through a relay).
    const QString database = journalFolder.isEmpty() ? QString() : identity();
    d->keys.keyEveryWrite(journalFolder, database, m_settings.describe() + QLatin1Char(' ') + m_settings.user);
}

// The identity the database holds in its own tables (written by the schema step
// that names it) and its name: the same however the server is reached (a name, an
// address, the socket, a port through a relay), and carried by a dump and its
// restore (on a new server, or dropped and restored on the same one), so that the
// keys of saves in doubt kept for it are asked there. A copy restored beside it
// under another name is another database: its keys are asked on their own ward's.
// A database made before that step is known by the server's own identifier and
// its oid on that server. Where the role may not read that (a keeper took the
// right away), nothing else tells one server from another, so the start is refused
// in words: keys named by the way the server was reached would not be found when
// it is reached another way, and a save in doubt would never be asked after.
// The embedded file is known by its device and inode: the same file however
// its path is written, and another file even where one was put in its place.
// Read on the link alone, ahead of anything the connection holds to send (a
// record deferred, a transaction's begin): what it answers decides whether any
// of that may go to this database at all.
QString Connection::identity() {
    if (!d->identity.isEmpty()) return d->identity;
    if (engine() == Engine::SQLite) {
        if (!d->fileKnown) throw unreachable(true);
        d->identity = QStringLiteral("sqlite %1 %2").arg(qulonglong(d->fileDevice)).arg(qulonglong(d->fileInode));
        return d->identity;
    }
    refuseWhileWaiting();
    ready(true);   // (a connection lost since is opened again first, which reads it where it is kept to one)
    if (!d->identity.isEmpty()) return d->identity;
    ++m_statements;
    ++m_roundTrips;
    std::vector<PgAnswer> a;
    try {
        a = d->pg->run({pgStatement(QLatin1String(kIdentity), {})});
    } catch (const Error& e) {
        if (e.unreachable()) markLost();
        throw;
    }
    if (a.empty() || a.front().failure) {
        qCWarning(connectionLog).noquote() << "The database's identity cannot be read:"
                                           << (a.empty() ? QString() : a.front().failure->message());
        // (The right to run pg_control_system() taken away: a right refused, never a server away.)
        if (!a.empty() && a.front().state == QLatin1String("42501"))
            throw IdentityRefused(databaseIdentityUnknownMessage(m_settings.user));
        throw Error(databaseIdentityUnknownMessage(m_settings.user));
    }
    d->identity = QStringLiteral("postgresql ") + a.front().first.toString();
    return d->identity;
}

void Connection::keepTo(const QString& identity, const QString& describedAs) {
    d->keptTo = identity;
    d->keptToDescribed = describedAs;
}

// Opened again (see ready), the connection must reach the database it is kept
// to: another one is refused before anything goes to it, and the connection
// stays closed, each next statement trying again.
void Connection::refuseAnotherDatabase(bool read) {
    if (d->keptTo.isEmpty()) return;
    QString now;
    try {
        now = identity();
    } catch (const IdentityRefused&) {
        disconnect();
        m_lost = true;
        throw Error(databaseIdentityRefusedMessage(m_settings.user, stepUnderWay(read)));
    } catch (const Error& e) {
        disconnect();
        m_lost = true;
        throw failure(unreachable(read).message(), e.message(), {}, Error::Kind::Unreachable);
    }
    if (now == d->keptTo) return;
    disconnect();
    m_lost = true;
    qCWarning(connectionLog).noquote() << "Opened again, the connection reached another database than the one the "
                                          "program started on: refused.";
    throw Error(anotherDatabaseMessage(m_settings.describe(), d->keptToDescribed));
}

QString Connection::journalTrouble() const {
    const KeyJournal* j = d->keys.journal();
    return j ? j->trouble() : QString();
}

QString Connection::journalFolder() const {
    const KeyJournal* j = d->keys.journal();
    return j ? j->folder() : QString();
}

QStringList Connection::takeJournalStuck() {
    KeyJournal* j = d->keys.journal();
    return j ? j->takeStuck() : QStringList();
}

QList<KeptElsewhere> Connection::takeJournalKeptElsewhere() {
    KeyJournal* j = d->keys.journal();
    return j ? j->takeKeptElsewhere() : QList<KeptElsewhere>();
}

QStringList Connection::takeJournalSetAside() {
    KeyJournal* j = d->keys.journal();
    return j ? j->takeSetAside() : QStringList();
}

// The records a program gone before the server had them left: stored, and
// nothing is amiss; not stored, and the record is lost, said in the log in words
// (no value: the journal keeps none); not known yet, and the next start asks.
void Connection::askAfterRecordsLeft() {
    for (KeptWrite w : d->keys.recordsLeft()) {
        const QString when = w.at.toString(QStringLiteral("MM/dd/yyyy hh:mm:ss AP"));
        switch (askAfter(w.key)) {
        case SaveFate::Stored:
            break;
        case SaveFate::NotStored:
            qCWarning(connectionLog).noquote()
                << QStringLiteral("A record of %1 written on %2 was lost with the program that wrote it: the server "
                                  "never had it.").arg(w.key.window, when);
            break;
        case SaveFate::NotKnown:
            qCInfo(connectionLog).noquote()
                << QStringLiteral("A record of %1 written on %2 cannot be asked after yet.").arg(w.key.window, when);
            break;
        }
    }
}

// A step of this run whose answer was lost is asked after again before the
// next step goes: once its fate is known, nobody is told of it any more (its
// step may well be what was just taken again). A window's save is asked by its
// window alone.
void Connection::askAfterStepsInDoubt() {
    for (SaveKey key : d->keys.stepsInDoubt()) askAfter(key);
}

void Connection::stopKeyingWrites() { d->keys.stopKeyingWrites(); }

void Connection::readDeclarationsWithNextRead() {
    if (engine() == Engine::PostgreSQL) d->catalogueAhead = true;
}

QList<KeptWrite> Connection::writesInDoubt() const { return d->keys.inDoubt(); }

QList<Recordset> Connection::queryAll(const QList<Statement>& statements) {
    if (writesAreKeyedAlone() &&
        std::any_of(statements.cbegin(), statements.cend(), [](const Statement& st) { return writesRows(st.sql); }))
        return inOwnTransaction([&] { return queryAll(statements); });
    QList<Recordset> out;
    out.reserve(statements.size());
    if (engine() == Engine::SQLite || statements.size() < 2) {
        for (const Statement& s : statements) out << query(s.sql, s.params);
        return out;
    }
    bool read = true;
    for (const Statement& s : statements) {
        refuseNul(s.params);
        read = read && sqlText(s.sql).reads;
        if (!sqlText(s.sql).reads) watched(d->keys, s.sql, s.params);
    }
    const std::vector<PgAnswer> answers = statement(read, [&] {
        std::vector<PgStatement> waiting;
        waiting.reserve(size_t(statements.size()));
        for (const Statement& s : statements)
            waiting.push_back(pgStatement(s.sql, checkFits(*this, d->targets, d->declared, s.sql, s.params)));
        return pgRun(std::move(waiting));
    });
    m_statements += quint64(statements.size()) - 1;
    for (const PgAnswer& a : answers) out << a.rows;
    if (!read && m_depth == 0) saved();
    return out;
}

Recordset Connection::call(const QString& procedure, const Params& args) {
    const Procedure* body = m_procedures.find(procedure);
    if (!body) throw Error(QStringLiteral("The stored procedure %1 does not exist.").arg(procedure));
    return (*body)(*this, Args(args));
}

// SQLite: a statement of the transaction's own (begin, commit, rollback,
// savepoints), run now. (PostgreSQL's go with the statements around them.)
void Connection::control(const QString& sql) {
    statement(false, [&] {
        d->sqlite->run(sql, {}, sql);
        return 0;
    });
}

void Connection::begin() {
    refuseWhileWaiting();
    if (m_depth > 0) {
        const QString savepoint = QStringLiteral("savepoint hemo_sp%1").arg(m_depth);
        if (engine() == Engine::PostgreSQL) d->queued.push_back(pgStatement(savepoint, {}));
        else control(savepoint);
        ++m_depth;
        return;
    }
    if (engine() == Engine::PostgreSQL) {
        if (!d->keys.armed()) askAfterStepsInDoubt();
        // Sent with the transaction's first statement, its check and its receipt: one round trip.
        endTransaction();
        d->keys.begin();
        ++m_depth;
        return;
    }
    control(QStringLiteral("begin immediate"));
    ++m_depth;
    d->keys.begin();
    try {
        if (m_transactionCheck)
            m_transactionCheck->judge(query(m_transactionCheck->statement.sql, m_transactionCheck->statement.params));
        sqliteReceipt();
    } catch (...) {
        try {
            rollback();
        } catch (...) {
            // The check's refusal is what the caller reports.
        }
        throw;
    }
}

void Connection::endTransaction() {
    m_depth = 0;
    d->queued.clear();
    d->sent = false;
    d->doom.reset();
    d->keys.end();
    d->wrote = false;
    d->depthSent = 0;
    d->receiptDepth = 0;
    d->receiptAfter = 0;
}

void Connection::commit() {
    refuseWhileWaiting();
    if (m_depth == 0) throw Error(QStringLiteral("There is no open transaction to commit."));
    if (m_depth > 1) {
        const QString release = QStringLiteral("release savepoint hemo_sp%1").arg(m_depth - 1);
        if (engine() == Engine::PostgreSQL) {
            if (d->doom) throw *d->doom;
            d->queued.push_back(pgStatement(release, {}));
        } else {
            control(release);
        }
        --m_depth;
        // A receipt inside the savepoint released is the enclosing one's now.
        d->receiptDepth = std::min(d->receiptDepth, m_depth);
        return;
    }
    if (engine() == Engine::PostgreSQL) return pgCommit();
    checkFile();
    control(QStringLiteral("commit"));
    --m_depth;
    d->keys.end();
    saved();
}

// What was sent ahead and the commit, in one round trip (after the begin's own,
// when nothing else has gone yet: the transaction's check is judged before
// anything of it can be committed). A write's key is kept on this workstation's
// disk before its commit goes, until the answer is known; an answer lost after
// the commit was handed over is asked after by the key before anything is told
// (see settleLostCommit).
void Connection::pgCommit() {
    ready(false);
    if (!d->sent && d->queued.empty()) {
        endTransaction();   // nothing was written
        return;
    }
    if (!d->sent) statement(false, [&] { return pgRun({}); });
    std::vector<PgStatement> all = std::move(d->queued);
    d->queued.clear();
    const size_t undone = std::min(std::exchange(d->receiptAfter, 0), all.size());
    for (size_t i = 0; !d->wrote && i < all.size(); ++i) d->wrote = writes(all[i]);
    // A transaction that wrote nothing ends without keeping anything.
    const bool readOnly = d->keys.stepOwnKey() && !d->wrote;
    // Its first writes go with the commit: so does its receipt, whose insert then
    // refuses a key already stored, and the commit with it (an earlier try is stored).
    SaveKey* const key = d->keys.current();
    qsizetype receipt = -1;
    if (key && d->receiptDepth == 0 &&
        std::any_of(all.cbegin() + qsizetype(undone), all.cend(), [this](const PgStatement& st) { return needsReceipt(st); })) {
        const QList<Statement> r = d->keys.receiptWithCommit(*key);
        std::vector<PgStatement> first;
        for (const Statement& st : r) first.push_back(pgStatement(st.sql, st.params));
        receipt = qsizetype(undone + first.size()) - 1;
        all.insert(all.begin() + qsizetype(undone), std::make_move_iterator(first.begin()),
                   std::make_move_iterator(first.end()));
        key->sent = true;
        d->receiptDepth = d->depthSent;
    }
    const size_t commitAt = all.size();
    // A write whose key cannot be kept on this workstation's disk does not go: rolled back, and said so.
    if (!readOnly)
        if (const std::optional<Error> notKept = d->keys.beforeCommit()) {
            try {
                rollback();
            } catch (const Error& e) {
                qCInfo(connectionLog).noquote() << "A transaction whose key was not kept could not be rolled back:"
                                                << e.message();
            }
            throw *notKept;
        }
    all.push_back(pgStatement(readOnly ? QStringLiteral("rollback") : QStringLiteral("commit"), {}));
    ++m_statements;
    ++m_roundTrips;
    std::vector<PgAnswer> answers;
    try {
        answers = d->pg->run(all);
    } catch (const Error& e) {
        if (!e.unreachable()) throw;
        settleLostCommit(readOnly);
        return;
    }
    // Answered: committed or rolled back, the key's fate is known.
    d->keys.commitAnswered();
    if (receipt >= 0) {
        const PgAnswer& r = answers[size_t(receipt)];
        if (r.state == QLatin1String(kUniqueViolation)) earlierTryStored(*key);
        if (!r.failure) d->keys.receiptAnswered(*key, r.affected, {});
    }
    for (size_t i = 0; i < commitAt; ++i)
        if (answers[i].failure) doom(*answers[i].failure);
    if (answers[commitAt].failure) throw *answers[commitAt].failure;
    // A transaction the server had already failed is rolled back by its commit, without an error.
    if (answers[commitAt].command != (readOnly ? "ROLLBACK" : "COMMIT"))
        throw failure(engineRefusedMessage(), QStringLiteral("The server rolled the transaction back at its commit."),
                      QStringLiteral("commit"));
    endTransaction();
    saved();
}

// The receipt that went with the commit found its key stored: an earlier try of the
// save went through, and the server rolled this one back. What that one noted is
// read, and the save is told as stored.
void Connection::earlierTryStored(SaveKey& key) {
    rollback();
    QVariant reference;
    try {
        const Statement r = d->keys.receiptReference(key);
        reference = scalar(r.sql, r.params);
    } catch (const Error& e) {
        qCInfo(connectionLog).noquote() << "What the stored save noted could not be read:" << e.message();
    }
    d->keys.receiptAnswered(key, 0, reference);
    throw Error(earlierSaveStoredMessage(), Error::Kind::EarlierSaveStored);
}

// The commit was handed to the server and its answer lost with the connection.
// A new connection asks the server what it did, by the transaction's key, before
// anything is told: committed, and the write goes on as written; aborted, and
// nothing was written; no answer yet, and the outcome is not known. A window's
// key then stays with its window, whose next try asks again; a step's key stays
// in the journal, which the next start asks. Nothing else asks, and no session is
// ended but this workstation's own that held the transaction.
void Connection::settleLostCommit(bool readOnly) {
    SaveKey* key = d->keys.current();
    const bool step = d->keys.stepOwnKey();
    const bool wrote = d->wrote;
    d->keys.commitLost();
    endTransaction();
    disconnect();
    m_lost = true;
    if (readOnly || (!key && !wrote)) throw Error(serverUnreachableMessage(), Error::Kind::Unreachable);
    // Without keys (the admin tool's own work), nobody can say.
    if (!key) throw Error(stepOutcomeUnknownMessage(), Error::Kind::OutcomeUnknown);
    switch (askAfter(*key)) {
    case SaveFate::Stored:
        saved();
        return;
    case SaveFate::NotStored:
        throw Error(serverUnreachableMessage(), Error::Kind::Unreachable);
    case SaveFate::NotKnown:
        key->inDoubt = true;
        // Not asked because the connections allowed are all in use: told as that.
        if (!d->questionAtLimit.isEmpty())
            throw Error(step ? stepOutcomeUnknownAtLimitMessage(d->questionAtLimit)
                             : outcomeUnknownAtLimitMessage(d->questionAtLimit),
                        Error::Kind::OutcomeUnknown)
                .onConnectionLimit(d->questionAtLimit);
        throw Error(step ? stepOutcomeUnknownMessage() : outcomeUnknownMessage(), Error::Kind::OutcomeUnknown);
    }
}

void Connection::rollback() {
    refuseWhileWaiting();
    if (m_depth == 0) return;
    if (m_depth > 1) {
        --m_depth;
        // A lost connection or a doomed transaction ends whole at the outermost rollback.
        if (m_lost || d->doom) return;
        const QString to = QStringLiteral("rollback to savepoint hemo_sp%1").arg(m_depth);
        const QString release = QStringLiteral("release savepoint hemo_sp%1").arg(m_depth);
        if (engine() == Engine::PostgreSQL) {
            d->queued.push_back(pgStatement(to, {}));
            d->queued.push_back(pgStatement(release, {}));
            // A receipt taken inside it is undone: it goes again with the next write,
            // behind this rollback.
            if (d->receiptDepth > m_depth) {
                d->receiptDepth = 0;
                d->receiptAfter = d->queued.size();
                d->receiptAfterDepth = m_depth;
            }
        } else {
            control(to);
            control(release);
        }
        return;
    }
    const bool sent = d->sent;
    endTransaction();
    if (m_lost) {
        // The server ended the transaction with the connection (the file's handle
        // rolls it back as it closes).
        disconnect();
        return;
    }
    if (engine() == Engine::SQLite) {
        control(QStringLiteral("rollback"));
    } else if (sent && d->pg) {
        ++m_statements;
        ++m_roundTrips;
        try {
            d->pg->run({pgStatement(QStringLiteral("rollback"), {})});
        } catch (const Error& e) {
            if (e.unreachable()) markLost();
            throw;
        }
    }
}

// A reading of the server's clock, taken as it was halfway through its round
// trip (sent at `sentAt` on the steady clock, answered now).
void Connection::learnServerClock(const QVariant& read, qint64 sentAt) {
    const QDateTime t = toDateTime(read);
    if (!t.isValid()) return;
    d->serverClock = t;
    d->serverClockAtMs = (sentAt + d->steady.elapsed()) / 2;
}

QDateTime Connection::now() {
    if (m_pinned) return *m_pinned;
    QDateTime t;
    if (engine() == Engine::SQLite) {
        // The embedded database has no server: its clock is this workstation's.
        t = QDateTime::currentDateTime();
    } else {
        // The server's clock as read with the last statements, carried forward on
        // this workstation's steady clock (which a change of its own time does not
        // move); read afresh when that reading is old.
        if (!d->clockFresh()) statement(true, [&] { return pgRun({}); });
        if (!d->clockFresh())
            throw failure(engineRefusedMessage(), QStringLiteral("The server did not tell its clock."), QLatin1String(kServerClock));
        t = d->serverClock.addMSecs(d->steady.elapsed() - d->serverClockAtMs);
    }
    const QTime tm = t.time();
    return QDateTime(t.date(), QTime(tm.hour(), tm.minute(), tm.second()));
}

qint64 Connection::increment(const QString& table, const QString& column, const QString& where,
                             const Params& whereParams) {
    if (!isIdentifier(column)) throw Error(QStringLiteral("Bad counter column %1.").arg(column));
    QString sql = QStringLiteral("update %1 set %2 = coalesce(%2, 0) + 1").arg(table, column);
    if (!where.isEmpty()) sql += QStringLiteral(" where ") + where;
    sql += QStringLiteral(" returning ") + column;

    Transaction tx(*this);
    const Recordset rs = query(sql, whereParams);
    if (rs.RecordCount() == 0)
        throw Error(QStringLiteral("The number series %1.%2 has no counter row.").arg(table, column));
    if (rs.RecordCount() > 1)
        throw Error(QStringLiteral("The number series %1.%2 has more than one counter row.").arg(table, column));
    const qint64 n = rs.integer(column);
    tx.commit();
    return n;
}

void Connection::ensureDatabases(const QStringList& databases) {
    if (engine() != Engine::PostgreSQL) return;
    for (const QString& name : databases) {
        if (!isIdentifier(name)) throw Error(QStringLiteral("Bad database name %1.").arg(name));
        exec(QStringLiteral("create schema if not exists %1").arg(name.toLower()));
    }
}

void Connection::lock(const QString& name, const QString& key) {
    if (m_depth == 0) throw Error(QStringLiteral("The lock on %1 is taken only inside a transaction.").arg(name));
    if (engine() != Engine::PostgreSQL) return;
    // A stable 64-bit key for the name (FNV-1a), the same on every workstation.
    quint64 h = 14695981039346656037ull;
    const QByteArray bytes = (name.toLower() + QChar(0x1f) + key).toUtf8();
    for (const char ch : bytes) {
        h ^= quint8(ch);
        h *= 1099511628211ull;
    }
    // Held by the server from the moment it runs: nothing waits for its answer.
    send(QStringLiteral("select pg_advisory_xact_lock(?)"), {qint64(h)});
}

void Connection::lockSchema(const QString& name) {
    lock(name);
    // Read behind the lock: on the server, with the statements that go after it.
    forgetDeclarations();
}

// What the tables declare is read again when next needed; on the server, with the
// next round trip of reads when nothing needs it before.
void Connection::forgetDeclarations() {
    const bool held = !d->declared.isEmpty();
    d->declared.clear();
    if (held && engine() == Engine::PostgreSQL) d->catalogueAhead = true;
}

void Connection::lockRows(const QString& select, const Params& params) {
    if (m_depth == 0) throw Error(QStringLiteral("Rows are locked only inside a transaction."));
    if (engine() != Engine::PostgreSQL) return;
    send(select + QStringLiteral(" for update"), params);
}

void rewriteRows(Connection& c, const QString& name, const QString& key, const std::function<void()>& rewrite) {
    Transaction tx(c);
    c.lock(name, key);
    rewrite();
    tx.commit();
}

Transaction::~Transaction() {
    if (m_done) return;
    try {
        m_c.rollback();
    } catch (...) {
        // A failed rollback leaves nothing more we could do here; the error that
        // brought us here is the one the caller reports.
    }
}

void Transaction::commit() {
    m_c.commit();
    m_done = true;
}

QString unstorableText(const QString& value) {
    if (value.contains(QChar(0))) return QStringLiteral("a NUL character");
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar ch = value.at(i);
        if (ch.isHighSurrogate() && i + 1 < value.size() && value.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (ch.isSurrogate()) return QStringLiteral("half of a character (a lone surrogate)");
    }
    return {};
}

QString likePrefix(const QString& typed) {
    QString s = typed.trimmed();
    s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    s.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    s.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return s + QLatin1Char('%');
}

QString likeContains(const QString& typed) {
    return QLatin1Char('%') + likePrefix(typed);
}

QHash<QString, int> declaredLengths(Connection& c, const QString& table) {
    QHash<QString, int> lengths;
    if (const Columns* declared = declaredSizes(c, c.d->declared, table))
        for (auto it = declared->cbegin(); it != declared->cend(); ++it)
            if (it->length > 0) lengths.insert(it.key(), it->length);
    return lengths;
}

} // namespace db
