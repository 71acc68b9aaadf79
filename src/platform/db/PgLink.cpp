#include "PgLink.h"

#include "Connection.h"
#include "ServerWait.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSysInfo>
#include <QScopeGuard>
#include <QTime>

#include <libpq-fe.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>
#include <thread>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

namespace db {

namespace {

// The server's NOTICE lines ("relation ... already exists, skipping") are no news
// for anyone: kept off standard error, their code readable when this category is
// switched on (their words may quote values, as an error's do).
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

// What the program's log keeps of a server's answer: the program's words and the
// server's code. Never the server's message: it may quote the values (a failing
// row, a number it could not read), in the server's language.
QString logged(const char* words, const PGresult* r) {
    const QString code = sqlState(r);
    return code.isEmpty() ? QString::fromLatin1(words) + QLatin1Char('.')
                          : QStringLiteral("%1 (SQLSTATE %2).").arg(QLatin1String(words), code);
}

// The code of a start refused by a server that takes no sessions yet: starting up (a
// crash's recovery among it), not yet consistent, or shutting down.
constexpr auto kCannotConnectNow = "57P03";

// The server's codes of a connection that is gone: a connection exception (a
// protocol violation aside: the connection lives), or the server shutting down
// or ending the session.
bool lostConnectionCode(const QString& code) {
    return (code.startsWith(QLatin1String("08")) && code != QLatin1String("08P01")) ||
           code == QLatin1String("57P01") || code == QLatin1String("57P02") || code == QLatin1String(kCannotConnectNow);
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

// A statement the server refused, in words; its code and the statement go to the log.
// A disk of the server's that is full is told as that, in the server's own words
// (they name its file, never a value).
Error refusal(const PGresult* r, PGconn* conn, const QString& original, const QString& place) {
    const QString code = sqlState(r);
    if (code == QLatin1String("53100")) {
        const QString said = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY)).simplified();
        return failure(serverDiskFullMessage(place, said), logged("The server's disk is full", r), original)
            .onFullDisk(QStringLiteral("the database server at %1").arg(place), true);
    }
    if (code == QLatin1String("22001")) return tooLong(said(r, conn));
    // A number the statement computes itself, past the declared checks.
    if (code == QLatin1String("22003"))
        return Error(QStringLiteral("A number is larger than its field holds. Correct it and try again."));
    return failure(engineRefusedMessage(), logged("The server refused the statement", r), original);
}

// How long a start may take before the server is taken as not answering.
constexpr int kStartSeconds = 10;
// A start refused by a server still starting is made again after this pause.
constexpr int kNextStartMs = 100;

// A link gone silent (a pulled cable, a sleeping switch) is found dead within about
// 20 s at both ends: probes after 10 s of silence, every 5 s, and no more than 20 s
// for what was sent to be acknowledged.
constexpr int kKeepIdleSeconds = 10;
constexpr int kKeepIntervalSeconds = 5;
constexpr int kKeepCount = 2;
constexpr int kUserTimeoutMs = 20000;
// A session left inside a transaction (its workstation stuck) ends after the
// settings' time and lets its locks go; one whose workstation is gone is also
// found while a statement of it waits (on another's lock).
constexpr int kClientCheckMs = 5000;

// The oldest server the program works with: it asks after a transaction by its id
// (13) and ends sessions with a wait for them to go (14).
constexpr int kOldestServer = 140000;

// libpq's keywords and values for a start.
struct StartParameters {
    std::vector<std::pair<const char*, QByteArray>> given;

    void set(const char* key, const QByteArray& value) {
        if (value.isEmpty()) return;
        for (auto& [k, v] : given)
            if (qstrcmp(k, key) == 0) {
                v = value;
                return;
            }
        given.emplace_back(key, value);
    }
    // The nullptr-ended lists libpq reads, valid while this lives unchanged.
    std::pair<std::vector<const char*>, std::vector<const char*>> lists() const {
        std::vector<const char*> keys, values;
        for (const auto& [k, v] : given) {
            keys.push_back(k);
            values.push_back(v.constData());
        }
        keys.push_back(nullptr);
        values.push_back(nullptr);
        return {keys, values};
    }
};

// "hemodialysis 8.0.281 on ward-3": the keeper tells the workstations and the
// versions they run apart among the server's sessions. The server keeps 63 bytes
// of it; a character is never cut.
QByteArray applicationName() {
    QString program = QCoreApplication::applicationName();
    if (program.isEmpty()) program = QStringLiteral("hemodialysis");
    QByteArray name = (program + QLatin1Char(' ') + QStringLiteral(HEMO_PROGRAM_VERSION) + QStringLiteral(" on ") +
                       QSysInfo::machineHostName())
                          .toUtf8();
    if (name.size() > 63) {
        qsizetype cut = 63;
        while (cut > 0 && (uchar(name.at(cut)) & 0xC0) == 0x80) --cut;
        name.truncate(cut);
    }
    return name;
}

// The start-up message holds only what a connection pooler passes on (PgBouncer
// refuses an "options" parameter): the session's limits go with its first round
// trip instead (sessionLimits).
StartParameters startParameters(const Settings& s) {
    StartParameters p;
    p.set("host", s.host.toUtf8());
    p.set("port", QByteArray::number(s.port));
    p.set("dbname", s.database.toUtf8());
    p.set("user", s.user.toUtf8());
    p.set("password", s.password.toUtf8());
    p.set("sslmode", s.sslMode.toUtf8());
    p.set("sslrootcert", s.sslRootCert.toUtf8());
    p.set("connect_timeout", QByteArray::number(kStartSeconds));
    p.set("client_encoding", QByteArrayLiteral("UTF8"));
    p.set("application_name", applicationName());
    p.set("keepalives", QByteArrayLiteral("1"));
    p.set("keepalives_idle", QByteArray::number(kKeepIdleSeconds));
    p.set("keepalives_interval", QByteArray::number(kKeepIntervalSeconds));
    p.set("keepalives_count", QByteArray::number(kKeepCount));
    p.set("tcp_user_timeout", QByteArray::number(kUserTimeoutMs));
    return p;
}

// Whether the socket is ready for the connection's next step, without waiting.
bool socketReady(int socket, bool write) {
    pollfd p{socket, short(write ? POLLOUT : POLLIN), 0};
    return socket >= 0 && ::poll(&p, 1, 0) > 0;
}

// The server's codes for the starts it refused, in the order libpq made them, each
// with the server's own words after it. libpq keeps them to itself but for its
// message, where the verbose form puts each code right after its severity ("FATAL:
// 28P01: ...") and the server's words after the code, to the end of their line; the
// words around them follow the server's and the workstation's language.
QList<std::pair<QString, QString>> startCodes(PGconn* conn) {
    static const QRegularExpression code(QStringLiteral(":  ([0-9A-Z]{5}): ([^\n]*)"));
    QList<std::pair<QString, QString>> codes;
    for (auto m = code.globalMatch(QString::fromUtf8(PQerrorMessage(conn))); m.hasNext();) {
        const auto found = m.next();
        codes.append({found.captured(1), found.captured(2).trimmed()});
    }
    return codes;
}

// The code of a start refused because the connections allowed are all in use: the
// role's own limit or the database's (their CONNECTION LIMIT), or the server's
// (max_connections, less the slots it keeps for its superusers).
constexpr auto kTooManyConnections = "53300";

// The code of a start refused because the role may not come in as it came: no
// line of the server's rules (pg_hba.conf) admits it, or it may not sign in, or
// (without a password asked) no such role.
constexpr auto kNotAdmitted = "28000";

// A start the server refused: its code, its words, and whether it came over an encrypted link.
struct Refusal {
    QString code;
    QString words;
    bool encrypted = false;
};

// How a try to start ended, as the client library's state and the encryption's
// own tell it (never their words).
struct StartTry {
    bool timedOut = false;
    bool negotiating = false;        ///< it failed while the link's encryption was set up
    std::vector<Refusal> refusals;   ///< one a start the server refused, in the order libpq made them
    // The encryption's set-up, as the last encrypted start saw it:
    bool tlsBegun = false;           ///< the server took the request for encryption, and its handshake began
    bool handshakeDone = false;      ///< the handshake came through (the server's certificate passed its check)
    long verifyResult = X509_V_OK;   ///< the check of the server's certificate by its authority

    // The server's refusal that says why: where libpq made two starts (sslmode prefer
    // or allow), the one that is not "not admitted" (its rules for the other kind of
    // link), else the first.
    const Refusal* said() const {
        for (const Refusal& r : refusals)
            if (r.code != QLatin1String(kNotAdmitted)) return &r;
        return refusals.empty() ? nullptr : &refusals.front();
    }
    QString code() const { return said() ? said()->code : QString(); }
    QString words() const { return said() ? said()->words : QString(); }
};

// The encryption's handshake is watched through OpenSSL's own report of its steps,
// on libpq's session object while a start lasts: whether it came through, and how
// the server's certificate fared. Nothing of libpq's work is changed.
void tlsStep(const SSL* ssl, int where, int);

// The start under way on this thread. libpq makes its session object only once the
// server took the request for encryption, and on a loaded workstation the whole
// handshake may begin and fail inside one of its steps (the server's answer already
// there when the hello is sent): the object is then watched from its making, not
// after the step, when it is gone again.
thread_local StartTry* startUnderWay = nullptr;

void watchNewSession(StartTry* tried, SSL* ssl);

void sessionMade(void* parent, void*, CRYPTO_EX_DATA*, int, long, void*) {
    if (startUnderWay && parent) watchNewSession(startUnderWay, static_cast<SSL*>(parent));
}

int tlsWatchIndex() {
    static const int index = SSL_get_ex_new_index(0, nullptr, &sessionMade, nullptr, nullptr);
    return index;
}

void watchNewSession(StartTry* tried, SSL* ssl) {
    SSL_set_ex_data(ssl, tlsWatchIndex(), tried);
    SSL_set_info_callback(ssl, &tlsStep);
    tried->tlsBegun = true;
    tried->handshakeDone = false;
    tried->verifyResult = X509_V_OK;
}

void tlsStep(const SSL* ssl, int where, int) {
    auto* tried = static_cast<StartTry*>(SSL_get_ex_data(ssl, tlsWatchIndex()));
    if (!tried) return;
    if (where & SSL_CB_HANDSHAKE_DONE) tried->handshakeDone = true;
    const long verified = SSL_get_verify_result(ssl);
    if (verified != X509_V_OK) tried->verifyResult = verified;
}

void watchTls(PGconn* conn, StartTry* tried) {
    auto* ssl = static_cast<SSL*>(PQsslStruct(conn, "OpenSSL"));
    if (!ssl || SSL_get_ex_data(ssl, tlsWatchIndex()) == tried) return;
    SSL_set_ex_data(ssl, tlsWatchIndex(), tried);
    SSL_set_info_callback(ssl, tried ? &tlsStep : nullptr);
    if (tried) {
        tried->tlsBegun = true;
        tried->handshakeDone = false;
        tried->verifyResult = X509_V_OK;
    }
}

// A server that refused the start because it is not taking sessions yet: starting
// (a crash's recovery among it) or not yet consistent. It passes by itself, and no
// statement went: the start is simply made again.
bool stillStarting(const StartTry& tried, PGconn* conn) {
    return !tried.timedOut && PQstatus(conn) != CONNECTION_OK && tried.code() == QLatin1String(kCannotConnectNow);
}

Error waitGivenUp(const Settings& s) {
    return Error(QStringLiteral("Cannot open the %1: the wait for the server was given up.").arg(s.describe()),
                 Error::Kind::Unreachable);
}

// Whether the start's time leaves room for another try after a pause.
bool timeForAnotherStart(const ServerWait& wait) { return wait.elapsedMs() + kNextStartMs < kStartSeconds * 1000; }

// The pause before the next start, in the start's own wait: in sight once it lasts,
// where the user may give it up.
void pauseBeforeTheNextStart(ServerWait& wait, const Settings& s) {
    QElapsedTimer pause;
    pause.start();
    while (pause.elapsed() < kNextStartMs)
        if (wait.wait(-1, false) != Waited::On) throw waitGivenUp(s);
}

// Starts a connection and waits for it in `wait`, at most kStartSeconds from the
// wait's start, over every try (`timedOut` then),
// step by step as its socket allows, without holding the program: one that lasts is
// waited for in sight (ServerWait), where the user may give it up (an unreachable
// db::Error then). Its messages are libpq's verbose ones, which carry the server's
// code (startCodes).
//
// The client library makes its starts as the settings' sslmode means them to libpq:
// with prefer, a start the server refused over an encrypted link is made again
// without encryption (with allow, the other way round); nothing is tried beyond that.
PGconn* start(const StartParameters& p, const Settings& s, StartTry& tried, ServerWait& wait) {
    const auto [keys, values] = p.lists();
    tlsWatchIndex();   // (before any session object is made)
    startUnderWay = &tried;
    const auto noneUnderWay = qScopeGuard([] { startUnderWay = nullptr; });
    PGconn* conn = PQconnectStartParams(keys.data(), values.data(), 0);
    if (!conn) return nullptr;
    PQsetErrorVerbosity(conn, PQERRORS_VERBOSE);
    if (PQstatus(conn) == CONNECTION_BAD) return conn;
    // Before the first step, the socket is awaited as for writing.
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    while (state != PGRES_POLLING_OK && state != PGRES_POLLING_FAILED) {
        const bool write = state == PGRES_POLLING_WRITING;
        if (!socketReady(PQsocket(conn), write)) {
            if (wait.elapsedMs() >= kStartSeconds * 1000) {
                tried.timedOut = true;
                break;
            }
            if (wait.wait(PQsocket(conn), write) != Waited::On) {
                watchTls(conn, nullptr);
                PQfinish(conn);
                throw waitGivenUp(s);
            }
            if (!socketReady(PQsocket(conn), write)) continue;
        }
        const ConnStatusType before = PQstatus(conn);
        const bool encrypted = PQsslInUse(conn);
        state = PQconnectPoll(conn);
        // A refusal the server sent in this step came over the link as it was before it.
        const auto codes = startCodes(conn);
        for (qsizetype i = qsizetype(tried.refusals.size()); i < codes.size(); ++i)
            tried.refusals.push_back({codes[i].first, codes[i].second, encrypted});
        if (state == PGRES_POLLING_FAILED) {
            tried.negotiating = before == CONNECTION_SSL_STARTUP || before == CONNECTION_GSS_STARTUP;
            break;
        }
        watchTls(conn, &tried);
    }
    watchTls(conn, nullptr);
    return conn;
}

bool demandsEncryption(const QString& sslMode) {
    return sslMode == QLatin1String("require") || sslMode == QLatin1String("verify-ca") ||
           sslMode == QLatin1String("verify-full");
}

// Whether libpq checks the server's certificate against the authority's, and so
// needs the authority's certificate file.
bool verifiesCertificate(const QString& sslMode) {
    return sslMode == QLatin1String("verify-ca") || sslMode == QLatin1String("verify-full");
}

// The authority's certificate file libpq reads: the settings', PGSSLROOTCERT's, or
// its own default in the user's home folder.
QString rootCertificateFile(const Settings& s) {
    if (!s.sslRootCert.isEmpty()) return s.sslRootCert;
    const QString env = qEnvironmentVariable("PGSSLROOTCERT");
    return env.isEmpty() ? QDir::homePath() + QStringLiteral("/.postgresql/root.crt") : env;
}

// The server's certificate is not one the authority signed: no certificate of the
// chain leads to the authority the settings give.
bool wrongAuthority(long verifyResult) {
    switch (verifyResult) {
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_CERT_SIGNATURE_FAILURE:
        return true;
    default:
        return false;
    }
}

// Why a start failed, as far as the workstation is told.
enum class Why {
    Away,                 ///< no server answers, or it is not ready for us yet: it passes by itself
    WrongPassword,        ///< the password is not the role's (or, as servers say it, no such role)
    NotAdmitted,          ///< no such role, it may not sign in, or the server's rules do not admit it
    UnknownDatabase,      ///< no database of that name
    EncryptionRequired,   ///< the server takes only encrypted links, and the settings ask for none
    NoRight,              ///< the role may not connect to that database (its CONNECT right)
    Refused,              ///< it (or a pooler in front of it) answers and will not take us, for another reason of its own
    NoPassword,           ///< it asks for a password and the settings give none
    NoEncryption,         ///< it offers no encrypted link, and the settings ask for one
    PlainOnlyNotAdmitted, ///< it offers no encrypted link, and its rules do not admit the plain one
    AuthorityMissing,     ///< the authority's certificate file the settings name is not there
    WrongAuthority,       ///< the server's certificate is not one the settings' authority signed
    WrongHostName,        ///< the server's certificate is for another name than the settings' host
    Insecure,             ///< it answers, but not over a secure link as the settings ask (another cause)
    ConnectionLimit,      ///< the connections the database user, the database or the server allows are all in use: it passes
    StartSettings,        ///< a setting of the start was refused (a pooler's "unsupported startup parameter")
};

// Why the encrypted link the settings demand could not be made.
Why whyNotSecure(const StartTry& tried, const Settings& s) {
    if (!tried.tlsBegun)
        return verifiesCertificate(s.sslMode) && !QFileInfo::exists(rootCertificateFile(s)) ? Why::AuthorityMissing
                                                                                           : Why::NoEncryption;
    if (wrongAuthority(tried.verifyResult)) return Why::WrongAuthority;
    if (tried.handshakeDone && tried.verifyResult == X509_V_OK && s.sslMode == QLatin1String("verify-full"))
        return Why::WrongHostName;
    return Why::Insecure;
}

Why whyNotStarted(PGconn* conn, const StartTry& tried, const QString& code, const Settings& s) {
    if (PQconnectionNeedsPassword(conn)) return Why::NoPassword;
    if (!code.isEmpty()) {
        // Starting up or shutting down, too many connections, the link itself: these
        // pass. Anything else the server said is its answer: the database user and
        // its password are blamed only for the codes of a login and of a right.
        if (lostConnectionCode(code)) return Why::Away;
        if (code == QLatin1String(kTooManyConnections)) return Why::ConnectionLimit;
        if (code == QLatin1String("28P01")) return Why::WrongPassword;
        if (code == QLatin1String("3D000")) return Why::UnknownDatabase;
        if (code == QLatin1String(kNotAdmitted)) {
            if (s.sslMode == QLatin1String("disable")) return Why::EncryptionRequired;
            // Asked for encryption (prefer, allow), the server offered none and refused the
            // plain start: what a server whose rules take the user only over an encrypted
            // link (hostssl) says when its encryption is not on.
            return tried.tlsBegun ? Why::NotAdmitted : Why::PlainOnlyNotAdmitted;
        }
        if (code.startsWith(QLatin1String("28"))) return Why::NotAdmitted;
        if (code == QLatin1String("42501")) return Why::NoRight;
        // A pooler's refusal of the settings the start carried (PGOPTIONS, as the
        // admin tool sets it); its other refusals carry the same code.
        if (code == QLatin1String("08P01") && !qEnvironmentVariableIsEmpty("PGOPTIONS")) return Why::StartSettings;
        return Why::Refused;
    }
    if (tried.timedOut) return Why::Away;
    // Broken off while its encryption was set up, as the settings demand it.
    if (tried.negotiating && demandsEncryption(s.sslMode)) return whyNotSecure(tried, s);
    return Why::Away;
}

// What the program's log keeps of a failed start: its own words and the server's
// codes. Never the server's message (in its language, naming the database user); the
// client library's own words only where no server spoke.
QString startLogged(const Why why, const StartTry& tried, PGconn* conn) {
    if (!tried.refusals.empty()) {
        QString text;
        for (const Refusal& r : tried.refusals)
            text += (text.isEmpty() ? QStringLiteral("The server refused the start%1 (SQLSTATE %2)")
                                    : QStringLiteral(", and the client library's start after it%1 (SQLSTATE %2)"))
                        .arg(r.encrypted ? QStringLiteral(" over an encrypted link") : QStringLiteral(" in plain text"),
                             r.code);
        return text + QLatin1Char('.');
    }
    QString text = QString::fromUtf8(PQerrorMessage(conn)).simplified();
    if (tried.timedOut) return QStringLiteral("No answer within %1 s. %2").arg(kStartSeconds).arg(text).trimmed();
    if (why == Why::NoPassword) return QStringLiteral("The server asked for a password; the settings give none.");
    if (tried.verifyResult != X509_V_OK)
        text += QStringLiteral(" (the certificate's check: X509 error %1)").arg(tried.verifyResult);
    return QStringLiteral("The start failed%1: %2")
        .arg(tried.negotiating ? QStringLiteral(" while its encryption was set up") : QString(), text);
}

// Where the password of a start came from, for what the keeper corrects.
QString correctThePassword(const Settings& s) {
    using From = Settings::PasswordFrom;
    if (!s.password.isEmpty()) {
        switch (s.passwordFrom) {
        case From::Environment:
            return QStringLiteral("The password came from the environment variable PGPASSWORD: correct it there (or "
                                  "the user).");
        case From::Typed:
            return QStringLiteral("The password was the one typed at the prompt: run the command again and type the "
                                  "user's password (or correct the user).");
        case From::SettingsFile: break;
        }
        return QStringLiteral("Correct the password (or the user) in the settings file.");
    }
    // None given: libpq's own, from PGPASSWORD or else from its password file.
    if (!qEnvironmentVariable("PGPASSWORD").isEmpty())
        return QStringLiteral("The password came from the environment variable PGPASSWORD: correct it there (or "
                              "the user).");
    QString file = qEnvironmentVariable("PGPASSFILE");
    if (file.isEmpty()) file = QDir::homePath() + QStringLiteral("/.pgpass");
    return QStringLiteral("The password came from the password file \"%1\", from its line for this server, database "
                          "and user: correct it there (or the user).")
        .arg(QDir::toNativeSeparators(file));
}

// The connections allowed are all in use: in the server's words and code, who can
// raise the limit, and that the program waits for one to free. Waited for as a
// server away is, never told as one.
Error connectionLimitFailure(const QString& place, const QString& user, const QString& database, const QString& said,
                             const QString& logText) {
    return failure(QStringLiteral("The database server at %1 takes no more connections now. It said: \"%2\" "
                                  "(SQLSTATE %3): the connections allowed to the database user \"%4\" or to the "
                                  "database \"%5\" (their connection limit), or to the whole server "
                                  "(max_connections), are all in use. Whoever looks after the server can raise that "
                                  "limit, or end sessions no longer in use.")
                       .arg(place, said, QLatin1String(kTooManyConnections), user, database),
                   logText, {}, Error::Kind::Unreachable)
        .onConnectionLimit();
}

Error startFailure(Why why, const Settings& s, const StartTry& tried, const QString& logText) {
    const QString place = QStringLiteral("%1:%2").arg(s.host).arg(s.port);
    switch (why) {
    case Why::WrongPassword:
        return failure(QStringLiteral("The database server at %1 did not accept the password for the database user "
                                      "\"%2\" (or knows no such user). %3")
                           .arg(place, s.user, correctThePassword(s)),
                       logText, {});
    case Why::NotAdmitted:
        return failure(QStringLiteral("The database server at %1 does not let the database user \"%2\" in to the "
                                      "database \"%3\": it knows no such user, the user may not sign in, or the "
                                      "server's rules (pg_hba.conf) do not admit it from this workstation.")
                           .arg(place, s.user, s.database),
                       logText, {});
    case Why::UnknownDatabase:
        return failure(QStringLiteral("The database server at %1 has no database \"%2\". Correct its name in the "
                                      "settings file, or create it (hemodialysis-admin init).")
                           .arg(place, s.database),
                       logText, {});
    case Why::EncryptionRequired:
        return failure(QStringLiteral("The database server at %1 takes this workstation only over an encrypted "
                                      "connection, and the settings ask for none (sslmode %2). Set sslmode to "
                                      "verify-full (with sslrootcert) or require in the settings file.")
                           .arg(place, s.sslMode),
                       logText, {});
    case Why::NoRight:
        return failure(QStringLiteral("The database server at %1 does not give the database user \"%2\" the right to "
                                      "connect to the database \"%3\". Have the server's keeper grant it (GRANT "
                                      "CONNECT).")
                           .arg(place, s.user, s.database),
                       logText, {});
    case Why::Refused:
        // In its own words (a pooler's among them), which name no value typed at a start.
        return failure(QStringLiteral("The database server at %1 did not let this workstation in. It said: \"%2\" "
                                      "(SQLSTATE %3). Show this to whoever looks after the server.")
                           .arg(place, tried.words(), tried.code()),
                       logText, {});
    case Why::NoPassword:
        return failure(QStringLiteral("The database server at %1 asks for the password of the database user \"%2\", "
                                      "and the settings give none.")
                           .arg(place, s.user),
                       logText, {});
    case Why::NoEncryption:
        return failure(QStringLiteral("The database server at %1 offers no encrypted connection, and the settings ask "
                                      "for one (sslmode %2). Have the server's keeper turn its encryption on (ssl = on, "
                                      "with its certificate, in its postgresql.conf).")
                           .arg(place, s.sslMode),
                       logText, {});
    case Why::PlainOnlyNotAdmitted:
        return failure(QStringLiteral("The database server at %1 offers no encrypted connection, and does not let the "
                                      "database user \"%2\" in to the database \"%3\" without one: its rules "
                                      "(pg_hba.conf) take that user only over an encrypted connection (hostssl), or "
                                      "not from this workstation at all. Have the server's keeper turn its encryption "
                                      "on (ssl = on, with its certificate, in its postgresql.conf).")
                           .arg(place, s.user, s.database),
                       logText, {});
    case Why::AuthorityMissing:
        return failure(QStringLiteral("The settings ask to check the certificate of the database server at %1 "
                                      "(sslmode %2), but the authority's certificate file \"%3\" does not exist. Put "
                                      "the unit's authority certificate there, or correct sslrootcert in the settings.")
                           .arg(place, s.sslMode, QDir::toNativeSeparators(rootCertificateFile(s))),
                       logText, {});
    case Why::WrongAuthority:
        return failure(QStringLiteral("The database server at %1 shows a certificate that the authority in \"%2\" did "
                                      "not sign, so this workstation does not trust it (sslmode %3). Give sslrootcert "
                                      "the certificate of the authority that signed the server's.")
                           .arg(place, QDir::toNativeSeparators(rootCertificateFile(s)), s.sslMode),
                       logText, {});
    case Why::WrongHostName:
        return failure(QStringLiteral("The database server at %1 shows a certificate that its authority signed, but "
                                      "for another name than \"%2\" (sslmode verify-full). Give host the name its "
                                      "certificate is made for, or have the server given a certificate for \"%2\".")
                           .arg(place, s.host),
                       logText, {});
    case Why::Insecure:
        return failure(QStringLiteral("The database server at %1 answered, but no secure connection to it could be "
                                      "made as the settings ask (sslmode %2): it may offer none, or its certificate "
                                      "is not one that the settings trust (sslrootcert).")
                           .arg(place, s.sslMode),
                       logText, {});
    case Why::ConnectionLimit: return connectionLimitFailure(place, s.user, s.database, tried.words(), logText);
    case Why::StartSettings:
        // (Only the admin tool's start carries a setting that a pooler does not pass
        // on: its session must be its own, which a pooler does not give.)
        return failure(QStringLiteral("The database server at %1 did not take the settings of this start. It said: "
                                      "\"%2\" (SQLSTATE %3), as a connection pooler in front of a server does. Run "
                                      "hemodialysis-admin against the server itself (its own host and port), not "
                                      "through the pooler.")
                           .arg(place, tried.words(), tried.code()),
                       logText, {});
    case Why::Away: break;
    }
    return failure(QStringLiteral("Cannot open the %1: the server cannot be reached (it may be starting, or the "
                                  "network may be down).")
                       .arg(s.describe()),
                   logText, {}, Error::Kind::Unreachable);
}

// The limits on a session's own statements and transactions: dates as the program
// reads them; a statement's time; a session left inside a transaction ended; and a
// session whose workstation (or pooler) is gone also found while a statement of it
// waits (on another's lock). Set once the server has said its version (some are
// 14's), in one statement with its values: what a pooler in front of the server
// passes (it refuses them in the start-up message).
std::vector<std::pair<const char*, QByteArray>> statementLimits(const Settings& s) {
    return {
        {"DateStyle", QByteArrayLiteral("ISO, MDY")},
        {"statement_timeout", QByteArray::number(qint64(s.timeoutSeconds) * 1000)},
        {"idle_in_transaction_session_timeout", QByteArray::number(qint64(s.idleInTransactionSeconds) * 1000)},
        {"client_connection_check_interval", QByteArray::number(kClientCheckMs)},
    };
}

// The server's side of the link: its own socket's watch, set only where that socket
// is the workstation's (behind a pooler it is the pooler's link, the pooler's to watch).
const std::pair<const char*, QByteArray> kLinkWatch[] = {
    {"tcp_keepalives_idle", QByteArray::number(kKeepIdleSeconds)},
    {"tcp_keepalives_interval", QByteArray::number(kKeepIntervalSeconds)},
    {"tcp_keepalives_count", QByteArray::number(kKeepCount)},
    {"tcp_user_timeout", QByteArray::number(kUserTimeoutMs)},
};

// The session's limits, with the first round trip. A pooler answers the start itself
// and hands the client's statements to a server session of its own, whose process is
// not the one it named to the client: there (its session possibly handed to another
// client between two transactions) the limits are set for the statement's own
// transaction only, and go again with each (localLimits); nothing of the program's
// stays on a session another client may be given. Straight to the server, they are
// the session's. Its first field: whether a pooler stands between.
PgStatement sessionLimits(const Settings& s, int namedProcess) {
    PgStatement statement;
    statement.values << QByteArray::number(namedProcess);
    QByteArray sql = "with link as (select pg_backend_pid() <> $1::int as pooled) select pooled";
    int mark = 1;
    for (const auto& [name, value] : statementLimits(s)) {
        sql += ", set_config('" + QByteArray(name) + "', $" + QByteArray::number(++mark) + ", pooled)";
        statement.values << value;
    }
    for (const auto& [name, value] : kLinkWatch) {
        sql += ", case when pooled then null else set_config('" + QByteArray(name) + "', $" +
               QByteArray::number(++mark) + ", false) end";
        statement.values << value;
    }
    statement.sql = sql + " from link";
    statement.original = QString::fromLatin1(statement.sql);
    return statement;
}

// Whether a transaction is open after `statement`, as the program writes its
// transactions' controls ("begin", "commit", "rollback"; a savepoint's rollback stays inside).
bool transactionAfter(const QString& statement, bool before) {
    static const QRegularExpression begins(QStringLiteral("^\\s*(begin|start\\s+transaction)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression ends(QStringLiteral("^\\s*(commit|end|abort|rollback)\\s*;?\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    if (begins.match(statement).hasMatch()) return true;
    if (ends.match(statement).hasMatch()) return false;
    return before;
}

// Behind a pooler: the limits of the transaction the statements after it run in
// (the implicit one of a round trip's part, or the one it begins).
PgStatement localLimits(const Settings& s) {
    PgStatement statement;
    QByteArray sql = "select ";
    int mark = 0;
    for (const auto& [name, value] : statementLimits(s)) {
        sql += mark++ ? ", set_config('" : "set_config('";
        sql += QByteArray(name) + "', $" + QByteArray::number(mark) + ", true)";
        statement.values << value;
    }
    statement.sql = sql;
    statement.original = QString::fromLatin1(sql);
    return statement;
}

// While a round trip's statements are queued, the socket holds what the client
// library writes (it writes at each sync and at every 8 KB): the server gets them
// together, as one round trip, and never a part whose answer could come back before
// the rest has left. (Over a local socket there is nothing to hold.)
class HeldWrites {
public:
    explicit HeldWrites(int socket) : m_socket(socket) { hold(1); }
    ~HeldWrites() { hold(0); }
    HeldWrites(const HeldWrites&) = delete;
    HeldWrites& operator=(const HeldWrites&) = delete;

private:
    void hold(int on) const {
#ifdef TCP_CORK
        if (m_socket >= 0) ::setsockopt(m_socket, IPPROTO_TCP, TCP_CORK, &on, sizeof on);
#else
        (void)on;
#endif
    }
    int m_socket;
};

// After the user gave a round trip up, how long the server has to answer it (a
// server that is there stops the step at once) before its link is taken for lost
// and dropped.
constexpr int kStopAnswerMs = 2000;

// The SQLSTATE of a statement the server stopped on request.
constexpr auto kQueryCanceled = "57014";

std::atomic<int> g_stopRequests{0};

// A request to stop what a connection's server session runs: the client library's
// own cancel, which carries the session's secret key, so that it reaches only this
// session (never another that holds its process id by now). It goes on a short
// connection of its own to the server, from a thread of its own; the library bounds
// it by the link's keepalives and time-out to be acknowledged (about 20 s on a
// silent network). The server answers it with nothing but its close: whether the
// step stopped is told by the step's own answer alone.
class StopRequest {
public:
    enum Fare : int {
        UnderWay,    ///< not through yet
        Delivered,   ///< the server has the request
        Failed,      ///< the server could not be given it
    };
    static bool over(int fare) { return fare != UnderWay; }

    explicit StopRequest(PGconn* conn) : m_cancel(PQgetCancel(conn), &PQfreeCancel) {}
    bool ready() const { return m_cancel != nullptr; }

    // Sends it and returns how it fared (on the request's own thread).
    int send() {
        char why[256] = {};
        return PQcancel(m_cancel.get(), why, sizeof why) ? Delivered : Failed;
    }

private:
    std::unique_ptr<PGcancel, decltype(&PQfreeCancel)> m_cancel;
};

} // namespace

PgLink::PgLink(pg_conn* conn) : m_conn(conn) {}

std::unique_ptr<PgLink> PgLink::open(const Settings& s) {
    const StartParameters p = startParameters(s);
    // One wait for the whole start, in sight once it lasts: a server still starting (a
    // crash's recovery) is started on again within it, until it takes the session.
    ServerWait wait(Awaiting::Connection);
    StartTry tried;
    PGconn* conn = start(p, s, tried, wait);
    while (conn && stillStarting(tried, conn) && timeForAnotherStart(wait)) {
        PQfinish(conn);
        pauseBeforeTheNextStart(wait, s);
        tried = StartTry();
        conn = start(p, s, tried, wait);
    }
    if (!conn) throw Error(QStringLiteral("Cannot open the %1: out of memory.").arg(s.describe()));
    if (tried.timedOut || PQstatus(conn) != CONNECTION_OK) {
        // Told at once: a server that refuses says why by its code.
        const QString code = tried.code();
        const Why why = whyNotStarted(conn, tried, code, s);
        const QString logText = startLogged(why, tried, conn);
        PQfinish(conn);
        throw StartFailure(startFailure(why, s, tried, logText), code);
    }
    if (PQserverVersion(conn) < kOldestServer) {
        // As the server names itself ("12.4 (Debian 12.4-1)": its first word).
        const QString version = QString::fromUtf8(PQparameterStatus(conn, "server_version")).section(u' ', 0, 0);
        PQfinish(conn);
        throw failure(QStringLiteral("The database server runs PostgreSQL %1; this program needs PostgreSQL %2 "
                                     "or later.")
                          .arg(version)
                          .arg(kOldestServer / 10000),
                      QStringLiteral("The server runs PostgreSQL %1.").arg(version), {});
    }
    // Never blocking on the socket: its waits are ServerWait's, with the program's events.
    PQsetnonblocking(conn, 1);
    std::unique_ptr<PgLink> link(new PgLink(conn));
    PQsetNoticeReceiver(conn, &PgLink::onNotice, link.get());
    // They go with the session's first round trip: no round trip of their own. So
    // does a transaction's begin and rollback, which a pooler that hands each
    // statement to any server session refuses (see transactionsRefused).
    link->m_late = {sessionLimits(s, PQbackendPID(conn)), PgStatement{"begin", {}, QStringLiteral("begin")},
                    PgStatement{"rollback", {}, QStringLiteral("rollback")}};
    link->m_localLimits = localLimits(s);
    link->m_place = QStringLiteral("%1:%2").arg(s.host).arg(s.port);
    return link;
}

PgLink::~PgLink() { PQfinish(m_conn); }

void PgLink::onNotice(void* self, const pg_result* result) {
    const char* severity = PQresultErrorField(result, PG_DIAG_SEVERITY_NONLOCALIZED);
    // A FATAL line while nothing was asked is the server ending the session; so is
    // a shutdown's or a crash's warning (an immediate stop says no more than that).
    if ((severity && (qstrcmp(severity, "FATAL") == 0 || qstrcmp(severity, "PANIC") == 0)) ||
        lostConnectionCode(sqlState(result)))
        static_cast<PgLink*>(self)->m_ended = true;
    const char* code = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    qCDebug(noticeLog).noquote() << "The server's notice, SQLSTATE" << (code ? code : "unknown");
}

bool PgLink::lost() const { return m_dropped || PQstatus(m_conn) != CONNECTION_OK; }

int PgLink::socket() const { return PQsocket(m_conn); }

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
// of its own, from a thread of its own: on a silent network nothing takes it, and the
// wait goes on in sight meanwhile.
void PgLink::askToStop(ServerWait& wait) {
    if (m_stopAsked.isValid()) return;
    m_stopAsked.start();
    wait.stopping();
    auto sent = std::make_shared<std::atomic<int>>(StopRequest::UnderWay);
    m_stopSent = sent;
    auto request = std::make_unique<StopRequest>(m_conn);
    if (!request->ready()) {
        *sent = StopRequest::Failed;
        return;
    }
    g_stopRequests.fetch_add(1);
    std::thread([request = std::move(request), sent] {
        *sent = request->send();
        g_stopRequests.fetch_sub(1);
    }).detach();
}

// The answers came after a request to stop: it must not stop the next round trip's
// statements, so its own end is awaited; one that does not end in time leaves the
// connection spent, and the next statement opens a new one.
void PgLink::awaitStopRequest(ServerWait& wait) {
    while (m_stopSent && !StopRequest::over(*m_stopSent) && !lost()) {
        if (m_stopAsked.hasExpired(kStopAnswerMs)) {
            m_dropped = true;
            return;
        }
        if (wait.wait(PQsocket(m_conn), false) == Waited::Leave) m_dropped = true;
        PQconsumeInput(m_conn);   // what the server says meanwhile (its last words) is read
    }
}

int PgLink::stopRequestsUnderWay() { return g_stopRequests.load(); }

// The step's own session never answered (not even the request to stop it, in its
// moment): a lost server, whatever the server made of the request. A session the
// server still runs ends once it finds its link closed.
void PgLink::drop(const QString& original) {
    m_dropped = true;
    throw failure(serverUnreachableMessage(),
                  m_stopAsked.isValid() ? QStringLiteral("The server did not end the step given up in time: its "
                                                         "connection was given up.")
                                        : QStringLiteral("The server did not answer: its connection was given up."),
                  original, Error::Kind::Unreachable);
}

std::vector<PgAnswer> PgLink::run(const std::vector<PgStatement>& statements) {
    const bool limitsEach = m_pooled.value_or(false);
    if (m_late.empty() && !limitsEach) return runNow(statements);
    // The session's late settings go ahead of its first round trip, each apart;
    // behind a pooler (known from their answer), each part of a later round trip (a
    // transaction of its own, or the one it begins) takes its limits first. On the
    // first, before that is known, only a transaction the program begins does: a
    // statement that must run alone (a database's making) would be refused beside
    // another.
    std::vector<PgStatement> all = std::exchange(m_late, {});
    const size_t late = all.size();
    for (PgStatement& s : all) s.endsAlone = true;
    // (A part that runs inside a transaction begun before has its limits from that
    // begin: a statement ahead of it would only be refused where that transaction failed.)
    std::vector<size_t> limits;
    bool partBegins = true;
    bool inTransaction = PQtransactionStatus(m_conn) != PQTRANS_IDLE;
    for (const PgStatement& s : statements) {
        const bool begins = transactionAfter(s.original, false);
        if (partBegins && !inTransaction && (limitsEach || (!m_pooled && begins))) {
            limits.push_back(all.size());
            all.push_back(m_localLimits);
        }
        all.push_back(s);
        partBegins = s.endsAlone;
        inTransaction = transactionAfter(s.original, inTransaction);
    }
    std::vector<PgAnswer> answers;
    try {
        answers = runNow(all, late > 0);
    } catch (const Error&) {
        // (A server that ends its sessions, shutting down, is a server away.)
        const bool saidItself = m_refused.at >= 0 && !lostConnectionCode(m_refused.code);
        if (late > 0 && saidItself && m_refused.at > 0 && size_t(m_refused.at) < late) throw transactionsRefused();
        // Ended before its first answer, with words of its own: a pooler that gave up
        // waiting for a free server session says so (query_wait_timeout), and so may
        // one in statement mode, which drops what it held of the answers when it ends
        // the session at the begin. Told in them, and waited for as a server away is.
        if (late > 0 && saidItself && m_refused.at == 0) throw endedAtFirst();
        throw;
    }
    if (late > 0 && !answers[0].failure) m_pooled = answers[0].first.toBool();
    // A session never goes on without its limits: refused in words, the link let go
    // (the server ends what it left open). What a commit of the same round trip
    // stored is told as stored; the next statement opens the link again, and is told.
    const auto refused = [&](size_t i) {
        m_dropped = true;
        const bool committed = std::any_of(answers.begin() + qsizetype(late), answers.end(), [](const PgAnswer& a) {
            return !a.failure && a.command == QByteArrayLiteral("COMMIT");
        });
        if (committed) return;
        if (i > 0 && i < late) throw transactionsRefused();
        throw failure(QStringLiteral("The database server at %1 did not take this program's limits for its session "
                                     "(the time a step may take, the end of a session left inside a "
                                     "transaction, the watch on its link), so the program does not work on it. "
                                     "Connect the program to the server directly, or through a pooler in "
                                     "session mode.")
                          .arg(m_place),
                      QStringLiteral("The session's limits were refused (SQLSTATE %1).").arg(answers[i].state),
                      all[i].original);
    };
    for (size_t i = 0; i < late; ++i)
        if (answers[i].failure) {
            refused(i);
            break;
        }
    for (const size_t i : limits)
        if (answers[i].failure && !m_dropped) refused(i);
    // What the caller sent, answered in its order.
    std::vector<PgAnswer> out;
    out.reserve(statements.size());
    size_t next = 0;
    for (size_t i = late; i < answers.size(); ++i) {
        if (next < limits.size() && limits[next] == i) {
            ++next;
            continue;
        }
        out.push_back(std::move(answers[i]));
    }
    return out;
}

Error PgLink::endedAtFirst() const {
    return failure(QStringLiteral("The database server at %1, or a connection pooler in front of it, took the "
                                  "connection but ended it before it answered. It said: \"%2\" (SQLSTATE %3). A "
                                  "pooler does so when none of its server sessions came free in its time (its pool "
                                  "is full), or when it keeps no transaction on one server session (statement "
                                  "pooling): whoever looks after it can give its pool more sessions, or set the "
                                  "pooler's pool_mode to session (or transaction), or connect the program to the "
                                  "server directly.")
                       .arg(m_place, m_refused.words, m_refused.code),
                   QStringLiteral("The session was ended before its first answer (SQLSTATE %1).").arg(m_refused.code),
                   {}, Error::Kind::Unreachable)
        .onConnectionLimit();
}

// A pooler that keeps no transaction on one server session (statement pooling) ends
// the session at its first transaction: refused at the start, in its own words.
Error PgLink::transactionsRefused() const {
    return failure(QStringLiteral("The database server at %1, or a connection pooler in front of it, ended this "
                                  "program's session as soon as it began a transaction. It said: \"%2\" (SQLSTATE "
                                  "%3). The program keeps each transaction on one server session: set the pooler's "
                                  "pool_mode to session (or transaction), or connect the program to the server "
                                  "directly.")
                       .arg(m_place, m_refused.words, m_refused.code),
                   QStringLiteral("The session was ended at its first transaction (SQLSTATE %1).").arg(m_refused.code),
                   {});
}

std::vector<PgAnswer> PgLink::runNow(const std::vector<PgStatement>& statements, bool first) {
    refuseWhileWaiting();
    auto gone = [&](const PGresult* r, const QString& original) {
        // Not the client library's message either: it repeats the server's last error.
        return failure(serverUnreachableMessage(), logged("The connection to the server was lost", r), original,
                       Error::Kind::Unreachable);
    };
    m_handedOver = false;
    m_refused = {};
    if (m_ended || lost()) throw gone(nullptr, statements.empty() ? QString() : statements.front().original);
    m_running = true;
    m_stopAsked.invalidate();
    m_stopSent.reset();
    const auto ended = qScopeGuard([this] { m_running = false; });
    ServerWait wait(first ? Awaiting::FirstAnswer : Awaiting::Answer);

    // In pipeline mode only while the round trip lasts: between two, what the
    // server sends unasked (its last words before it ends the session) is read.
    if (!PQenterPipelineMode(m_conn)) throw gone(nullptr, statements.empty() ? QString() : statements.front().original);
    std::optional<HeldWrites> held(std::in_place, PQsocket(m_conn));
    for (const PgStatement& s : statements) {
        QList<const char*> values;
        values.reserve(s.values.size());
        for (const QByteArray& v : s.values) values << (v.isNull() ? nullptr : v.constData());
        if (!PQsendQueryParams(m_conn, s.sql.constData(), int(values.size()), nullptr, values.constData(), nullptr,
                               nullptr, 0))
            throw gone(nullptr, s.original);
        if (s.endsAlone && &s != &statements.back() && !PQpipelineSync(m_conn)) throw gone(nullptr, s.original);
    }
    // From here on the server may have run them all, whatever becomes of the answers.
    m_handedOver = true;
    if (!PQpipelineSync(m_conn)) throw gone(nullptr, statements.empty() ? QString() : statements.front().original);
    held.reset();   // all of it goes now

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
                if (!sqlState(r).isEmpty())
                    m_refused = {qsizetype(i), sqlState(r),
                                 QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY)).simplified()};
                if (lost() || lostConnectionCode(sqlState(r))) throw gone(r, original);
                if (a.failure) break;
                a.state = sqlState(r);
                // Stopped because the user gave the wait up: said so, not as a refusal.
                if (m_stopAsked.isValid() && sqlState(r) == QLatin1String(kQueryCanceled))
                    a.failure = failure(waitStoppedMessage(), logged("The server stopped the statement as asked", r), original);
                else
                    a.failure = refusal(r, m_conn, original, m_place);
                break;
            }
        }
        if (lost()) throw gone(nullptr, original);
        if (!answered) throw gone(nullptr, original);
        if (statements[i].endsAlone && i + 1 < statements.size()) {
            awaitAnswer(wait, original);
            PGresult* sync = PQgetResult(m_conn);
            const bool synced = sync && PQresultStatus(sync) == PGRES_PIPELINE_SYNC;
            PQclear(sync);
            if (!synced || lost()) throw gone(nullptr, original);
        }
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
