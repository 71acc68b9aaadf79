#include "PgLink.h"

#include "Connection.h"
#include "ServerWait.h"

#include <QDate>
#include <QDateTime>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTime>

#include <libpq-fe.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include <poll.h>

namespace db {

namespace {

// The server's NOTICE lines ("relation ... already exists, skipping") are no news
// for anyone: kept off standard error, readable when this category is switched on.
Q_LOGGING_CATEGORY(noticeLog, "hemo.db.notice", QtInfoMsg)

// Type numbers of the server's built-in types (its catalogue's fixed oids).
enum : Oid {
    kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kRegproc = 24, kXid = 28, kCid = 29,
    kFloat4 = 700, kFloat8 = 701, kAbstime = 702, kReltime = 703, kDate = 1082, kTime = 1083, kTimestamp = 1114,
    kTimestampTz = 1184, kTimeTz = 1266, kNumeric = 1700,
};

// How a column's values become QVariants.
enum class Kind { Text, Bool, Int, Int8, Double, Date, Time, DateTime, Bytes };

Kind kindOf(Oid type) {
    switch (type) {
    case kBool: return Kind::Bool;
    case kInt8: return Kind::Int8;
    case kInt2: case kInt4: case kRegproc: case kXid: case kCid: return Kind::Int;
    case kNumeric: case kFloat4: case kFloat8: return Kind::Double;
    case kAbstime: case kReltime: case kDate: return Kind::Date;
    case kTime: case kTimeTz: return Kind::Time;
    case kTimestamp: case kTimestampTz: return Kind::DateTime;
    case kBytea: return Kind::Bytes;
    default: return Kind::Text;
    }
}

QMetaType metaTypeOf(Kind kind) {
    switch (kind) {
    case Kind::Bool: return QMetaType(QMetaType::Bool);
    case Kind::Int: return QMetaType(QMetaType::Int);
    case Kind::Int8: return QMetaType(QMetaType::LongLong);
    case Kind::Double: return QMetaType(QMetaType::Double);
    case Kind::Date: return QMetaType(QMetaType::QDate);
    case Kind::Time: return QMetaType(QMetaType::QTime);
    case Kind::DateTime: return QMetaType(QMetaType::QDateTime);
    case Kind::Bytes: return QMetaType(QMetaType::QByteArray);
    case Kind::Text: break;
    }
    return QMetaType(QMetaType::QString);
}

double toDouble(const char* val) {
    bool ok = false;
    const double d = QByteArrayView(val).toDouble(&ok);   // never the workstation's decimal comma
    if (ok) return d;
    if (qstricmp(val, "NaN") == 0) return qQNaN();
    if (qstricmp(val, "Infinity") == 0) return qInf();
    if (qstricmp(val, "-Infinity") == 0) return -qInf();
    return 0;
}

int digits(const char* p, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i) v = v * 10 + (p[i] - '0');
    return v;
}

bool digitsAt(const char* p, int n) {
    for (int i = 0; i < n; ++i)
        if (p[i] < '0' || p[i] > '9') return false;
    return true;
}

// A timestamp: the server's ISO form read as the local time it names; with an
// offset, moved into local time. The common form without offset is read by hand
// (long lists hold thousands); anything else goes through Qt's ISO reading.
QDateTime toDateTime(const char* val, int size) {
    if (size >= 19 && digitsAt(val, 4) && val[4] == '-' && digitsAt(val + 5, 2) && val[7] == '-' &&
        digitsAt(val + 8, 2) && val[10] == ' ' && digitsAt(val + 11, 2) && val[13] == ':' && digitsAt(val + 14, 2) &&
        val[16] == ':' && digitsAt(val + 17, 2)) {
        int ms = 0;
        bool plain = size == 19;
        if (size > 20 && val[19] == '.' && digitsAt(val + 20, size - 20)) {
            plain = true;
            // Qt's ISO reading rounds the fraction to milliseconds.
            ms = int(std::lround(QByteArrayView(val + 19, size - 19).toDouble() * 1000));
        }
        if (plain && ms < 1000)
            return QDateTime(QDate(digits(val, 4), digits(val + 5, 2), digits(val + 8, 2)),
                             QTime(digits(val + 11, 2), digits(val + 14, 2), digits(val + 17, 2), ms));
    }
    QString text = QString::fromLatin1(val, size);
    if (text.size() < 10) return QDateTime();
    const QChar sign = text.at(text.size() - 3);
    if (sign == u'-' || sign == u'+') text += QLatin1String(":00");
    return QDateTime::fromString(text, Qt::ISODate).toLocalTime();
}

QVariant valueOf(Kind kind, const char* val, int size) {
    switch (kind) {
    case Kind::Bool: return QVariant(val[0] == 't');
    case Kind::Int: return QVariant(int(std::strtol(val, nullptr, 10)));
    case Kind::Int8: return QVariant(qlonglong(std::strtoll(val, nullptr, 10)));
    case Kind::Double: return QVariant(toDouble(val));
    case Kind::Date: return QVariant(QDate::fromString(QString::fromLatin1(val, size), Qt::ISODate));
    case Kind::Time: return QVariant(QTime::fromString(QString::fromLatin1(val, size), Qt::ISODate));
    case Kind::DateTime: return QVariant(toDateTime(val, size));
    case Kind::Bytes: {
        size_t length = 0;
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(val), &length);
        const QByteArray out(reinterpret_cast<const char*>(bytes), qsizetype(length));
        PQfreemem(bytes);
        return out;
    }
    case Kind::Text: break;
    }
    return QString::fromUtf8(val, size);
}

void addValue(Recordset::Builder& rows, Kind kind, const char* val, int size) {
    switch (kind) {
    case Kind::Text: return rows.addText(val, size);
    case Kind::Int8: return rows.addInteger(std::strtoll(val, nullptr, 10));
    case Kind::Double: return rows.addReal(toDouble(val));
    default: return rows.add(valueOf(kind, val, size));
    }
}

QString said(const PGresult* r, PGconn* conn) {
    QString t = r ? QString::fromUtf8(PQresultErrorMessage(r)).trimmed() : QString();
    if (t.isEmpty()) t = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    return t;
}

QString sqlState(const PGresult* r) {
    const char* code = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    return code ? QString::fromLatin1(code) : QString();
}

// The server's codes of a connection that is gone: a connection exception (a
// protocol violation aside: the connection lives), or the server shutting down
// or ending the session.
bool lostConnectionCode(const QString& code) {
    return (code.startsWith(QLatin1String("08")) && code != QLatin1String("08P01")) ||
           code == QLatin1String("57P01") || code == QLatin1String("57P02") || code == QLatin1String("57P03");
}

// PostgreSQL's "value too long for type character varying(50)" names neither the
// field nor the value. The declared lengths were checked before the statement
// ran, so the value is one the statement reshapes: say what the field holds.
Error tooLong(const QString& engineMessage) {
    static const QRegularExpression limitRe(QStringLiteral("\\((\\d+)\\)"));
    const int limit = limitRe.match(engineMessage).captured(1).toInt();
    return Error(limit > 0 ? QStringLiteral("A value is longer than the %1 characters its field holds. Shorten it and "
                                            "try again.").arg(limit)
                           : QStringLiteral("A value is longer than its field holds. Shorten it and try again."));
}

// A statement the server refused, in words; its text and the statement go to the log.
Error refusal(const PGresult* r, PGconn* conn, const QString& original) {
    const QString code = sqlState(r);
    if (code == QLatin1String("22001")) return tooLong(said(r, conn));
    // A number the statement computes itself, past the declared checks.
    if (code == QLatin1String("22003"))
        return Error(QStringLiteral("A number is larger than its field holds. Correct it and try again."));
    return failure(engineRefusedMessage(), said(r, conn), original);
}

// Whether a failed start means the server refused us (the role, the password, the
// database) rather than could not be reached or was not ready yet.
bool refusedUs(const QString& text) {
    static const QRegularExpression refused(
        QStringLiteral("authentication failed|role \"[^\"]*\" does not exist|database \"[^\"]*\" does not exist|"
                       "no pg_hba\\.conf entry|permission denied|not permitted to log in|password is required|"
                       "password authentication"),
        QRegularExpression::CaseInsensitiveOption);
    return refused.match(text).hasMatch();
}

// After the user gave a round trip up, how long the server has to answer the request
// to stop it (a server that is there answers at once) before its link is taken for
// silent and dropped.
constexpr int kStopAnswerMs = 2000;

// The SQLSTATE of a statement the server stopped on request.
constexpr auto kQueryCanceled = "57014";

// Whether the socket is ready for the connection's next step, without waiting.
bool socketReady(int socket, bool write) {
    pollfd p{socket, short(write ? POLLOUT : POLLIN), 0};
    return socket >= 0 && ::poll(&p, 1, 0) > 0;
}

// The connection's own time limit in milliseconds (its connect_timeout); none when 0.
// The client library leaves it to its caller when the connection is made step by step.
qint64 connectLimitMs(PGconn* conn) {
    qint64 seconds = 0;
    if (PQconninfoOption* options = PQconninfo(conn)) {
        for (const PQconninfoOption* o = options; o->keyword; ++o)
            if (qstrcmp(o->keyword, "connect_timeout") == 0 && o->val) seconds = std::atoll(o->val);
        PQconninfoFree(options);
    }
    // As the client library's own wait: never under two seconds.
    return seconds > 0 ? qMax<qint64>(seconds, 2) * 1000 : 0;
}

// The connection made step by step as its socket allows, without holding the
// program: one that lasts is waited for in sight (ServerWait), where the user may
// give it up. Returns it as PQconnectdbParams would (failed ones too); throws an
// unreachable db::Error when its time runs out or the user gives it up.
PGconn* connectWaiting(const Settings& s, const char* const* keys, const char* const* values) {
    PGconn* conn = PQconnectStartParams(keys, values, 0);
    if (!conn || PQstatus(conn) == CONNECTION_BAD) return conn;
    const qint64 limitMs = connectLimitMs(conn);
    ServerWait wait(Awaiting::Connection);
    auto fail = [&](const QString& why) {
        PQfinish(conn);
        throw Error(QStringLiteral("Cannot open the %1: %2").arg(s.describe(), why), Error::Kind::Unreachable);
    };
    // Before the first step, the socket is awaited as for writing.
    PostgresPollingStatusType step = PGRES_POLLING_WRITING;
    while (step != PGRES_POLLING_OK && step != PGRES_POLLING_FAILED) {
        const bool write = step == PGRES_POLLING_WRITING;
        if (!socketReady(PQsocket(conn), write)) {
            if (limitMs > 0 && wait.elapsedMs() >= limitMs)
                fail(QStringLiteral("the server did not answer within %1 seconds.").arg(limitMs / 1000));
            if (wait.wait(PQsocket(conn), write) != Waited::On)
                fail(QStringLiteral("the wait for the server was given up."));
            if (!socketReady(PQsocket(conn), write)) continue;
        }
        step = PQconnectPoll(conn);
    }
    return conn;
}

} // namespace

PgLink::PgLink(pg_conn* conn) : m_conn(conn) {}

std::unique_ptr<PgLink> PgLink::open(const Settings& s) {
    // Everything the session needs is said in the start-up message itself: no
    // statement of our own follows the connection.
    const QByteArray port = QByteArray::number(s.port);
    const QByteArray options = QByteArrayLiteral("-c DateStyle=ISO,MDY -c statement_timeout=") +
                               QByteArray::number(qint64(s.timeoutSeconds) * 1000);
    const QByteArray host = s.host.toUtf8(), database = s.database.toUtf8(), user = s.user.toUtf8(),
                     password = s.password.toUtf8();
    QList<const char*> keys, values;
    auto set = [&](const char* key, const QByteArray& value) {
        if (value.isEmpty()) return;
        keys << key;
        values << value.constData();
    };
    set("host", host);
    set("port", port);
    set("dbname", database);
    set("user", user);
    set("password", password);
    set("connect_timeout", QByteArrayLiteral("10"));
    set("client_encoding", QByteArrayLiteral("UTF8"));
    set("options", options);
    keys << nullptr;
    values << nullptr;
    PGconn* conn = connectWaiting(s, keys.constData(), values.constData());
    if (!conn) throw Error(QStringLiteral("Cannot open the %1: out of memory.").arg(s.describe()));
    if (PQstatus(conn) != CONNECTION_OK) {
        static const QRegularExpression spaces(QStringLiteral("\\s+"));
        const QString text = QString::fromUtf8(PQerrorMessage(conn)).replace(spaces, QStringLiteral(" ")).trimmed();
        PQfinish(conn);
        throw Error(QStringLiteral("Cannot open the %1: %2").arg(s.describe(), text),
                    refusedUs(text) ? Error::Kind::Refused : Error::Kind::Unreachable);
    }
    // Never blocking on the socket: its waits are ServerWait's, with the program's events.
    PQsetnonblocking(conn, 1);
    std::unique_ptr<PgLink> link(new PgLink(conn));
    PQsetNoticeReceiver(conn, &PgLink::onNotice, link.get());
    return link;
}

PgLink::~PgLink() { PQfinish(m_conn); }

void PgLink::onNotice(void* self, const pg_result* result) {
    const char* severity = PQresultErrorField(result, PG_DIAG_SEVERITY_NONLOCALIZED);
    // A FATAL line while nothing was asked is the server ending the session.
    if (severity && (qstrcmp(severity, "FATAL") == 0 || qstrcmp(severity, "PANIC") == 0))
        static_cast<PgLink*>(self)->m_ended = true;
    qCDebug(noticeLog).noquote() << QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
}

bool PgLink::lost() const { return m_dropped || PQstatus(m_conn) != CONNECTION_OK; }

bool PgLink::endedByServer() {
    if (m_ended || lost()) return true;
    if (m_running) return false;
    pollfd p{PQsocket(m_conn), POLLIN, 0};
    if (p.fd < 0) return true;
    if (::poll(&p, 1, 0) <= 0) return false;
    if ((p.revents & (POLLERR | POLLNVAL)) || !PQconsumeInput(m_conn)) return true;
    PQisBusy(m_conn);   // reads what came: the server's last words go to onNotice
    return m_ended || lost();
}

// Sends what the client library holds and waits until the next answer can be taken
// without blocking, or the connection failed (PQgetResult then says so).
void PgLink::awaitAnswer(ServerWait& wait, const QString& original) {
    for (;;) {
        const int unsent = PQflush(m_conn);
        if (unsent < 0 || (unsent == 0 && !PQisBusy(m_conn))) return;
        waitOnce(wait, unsent > 0, original);
        if (!PQconsumeInput(m_conn)) return;
    }
}

// One slice of a round trip's wait, and what the user said meanwhile.
void PgLink::waitOnce(ServerWait& wait, bool write, const QString& original) {
    if (m_stopAsked.isValid() && m_stopAsked.hasExpired(kStopAnswerMs)) drop(original);
    switch (wait.wait(PQsocket(m_conn), write)) {
    case Waited::On:
        return;
    case Waited::Stop:
        askToStop(wait);
        return;
    case Waited::Leave:
        drop(original);
    }
}

// The request to stop what the server runs for this connection goes on a connection
// of its own, from a thread of its own: on a silent link nothing answers it, and the
// wait goes on in sight meanwhile.
void PgLink::askToStop(ServerWait& wait) {
    if (m_stopAsked.isValid()) return;
    m_stopAsked.start();
    wait.stopping();
    auto sent = std::make_shared<std::atomic<bool>>(false);
    m_stopSent = sent;
    PGcancel* cancel = PQgetCancel(m_conn);
    if (!cancel) {
        *sent = true;
        return;
    }
    std::thread([cancel, sent] {
        char why[256];
        PQcancel(cancel, why, sizeof why);
        PQfreeCancel(cancel);
        *sent = true;
    }).detach();
}

// The answers came after a request to stop: it must not stop the next round trip's
// statements, so its own end is awaited; one that does not end in time leaves the
// connection spent, and the next statement opens a new one.
void PgLink::awaitStopRequest(ServerWait& wait) {
    while (m_stopSent && !*m_stopSent && !lost()) {
        if (m_stopAsked.hasExpired(kStopAnswerMs)) {
            m_dropped = true;
            return;
        }
        if (wait.wait(PQsocket(m_conn), false) == Waited::Leave) m_dropped = true;
        PQconsumeInput(m_conn);   // what the server says meanwhile (its last words) is read
    }
}

void PgLink::drop(const QString& original) {
    m_dropped = true;
    throw failure(serverUnreachableMessage(), QStringLiteral("The server did not answer: its connection was given up."),
                  original, Error::Kind::Unreachable);
}

std::vector<PgAnswer> PgLink::run(const std::vector<PgStatement>& statements) {
    refuseWhileWaiting();
    auto gone = [&](const PGresult* r, const QString& original) {
        return failure(serverUnreachableMessage(), said(r, m_conn), original, Error::Kind::Unreachable);
    };
    if (m_ended || lost()) throw gone(nullptr, statements.empty() ? QString() : statements.front().original);
    m_running = true;
    m_stopAsked.invalidate();
    m_stopSent.reset();
    const auto ended = qScopeGuard([this] { m_running = false; });
    ServerWait wait(Awaiting::Answer);

    // In pipeline mode only while the round trip lasts: between two, what the
    // server sends unasked (its last words before it ends the session) is read.
    if (!PQenterPipelineMode(m_conn)) throw gone(nullptr, statements.empty() ? QString() : statements.front().original);
    for (const PgStatement& s : statements) {
        QList<const char*> values;
        values.reserve(s.values.size());
        for (const QByteArray& v : s.values) values << (v.isNull() ? nullptr : v.constData());
        if (!PQsendQueryParams(m_conn, s.sql.constData(), int(values.size()), nullptr, values.constData(), nullptr,
                               nullptr, 0))
            throw gone(nullptr, s.original);
    }
    if (!PQpipelineSync(m_conn)) throw gone(nullptr, statements.empty() ? QString() : statements.front().original);

    std::vector<PgAnswer> answers(statements.size());
    for (size_t i = 0; i < statements.size(); ++i) {
        const QString& original = statements[i].original;
        PgAnswer& a = answers[i];
        bool answered = false;
        for (;;) {
            awaitAnswer(wait, original);
            PGresult* r = PQgetResult(m_conn);
            if (!r) break;
            std::unique_ptr<PGresult, decltype(&PQclear)> hold(r, &PQclear);
            answered = true;
            switch (PQresultStatus(r)) {
            case PGRES_TUPLES_OK:
            case PGRES_COMMAND_OK: {
                const int columns = PQnfields(r), count = PQntuples(r);
                a.affected = std::atoi(PQcmdTuples(r));
                a.command = QByteArray(PQcmdStatus(r));
                QStringList names;
                names.reserve(columns);
                std::vector<Kind> kinds(size_t(columns), Kind::Text);
                for (int c = 0; c < columns; ++c) {
                    names << QString::fromUtf8(PQfname(r, c));
                    kinds[size_t(c)] = kindOf(PQftype(r, c));
                }
                Recordset::Builder rows(std::move(names));
                for (int row = 0; row < count; ++row) {
                    for (int c = 0; c < columns; ++c) {
                        if (PQgetisnull(r, row, c)) rows.addNull();
                        else addValue(rows, kinds[size_t(c)], PQgetvalue(r, row, c), PQgetlength(r, row, c));
                    }
                }
                a.rows = rows.finish();
                if (columns > 0 && count > 0) {
                    const Kind k = kinds.front();
                    a.first = PQgetisnull(r, 0, 0) ? QVariant(metaTypeOf(k))
                                                   : valueOf(k, PQgetvalue(r, 0, 0), PQgetlength(r, 0, 0));
                }
                break;
            }
            case PGRES_PIPELINE_ABORTED:
                a.failure = Error(engineRefusedMessage());
                break;
            default:
                if (lost() || lostConnectionCode(sqlState(r))) throw gone(r, original);
                if (a.failure) break;
                // Stopped because the user gave the wait up: said so, not as a refusal.
                if (m_stopAsked.isValid() && sqlState(r) == QLatin1String(kQueryCanceled))
                    a.failure = failure(waitStoppedMessage(), said(r, m_conn), original);
                else
                    a.failure = refusal(r, m_conn, original);
                break;
            }
        }
        if (lost()) throw gone(nullptr, original);
        if (!answered) throw gone(nullptr, original);
    }
    const QString last = statements.empty() ? QString() : statements.back().original;
    awaitAnswer(wait, last);
    PGresult* sync = PQgetResult(m_conn);
    const bool synced = sync && PQresultStatus(sync) == PGRES_PIPELINE_SYNC;
    PQclear(sync);
    if (!synced || lost() || !PQexitPipelineMode(m_conn)) throw gone(nullptr, last);
    awaitStopRequest(wait);
    return answers;
}

} // namespace db
