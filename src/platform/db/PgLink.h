#pragma once
#include "Error.h"
#include "Recordset.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QVariant>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

struct pg_conn;
struct pg_result;

namespace db {

struct Settings;
class ServerWait;

/// A start that did not come through, with the server's code (SQLSTATE) where it
/// refused one, for a caller that acts on it (a database not made yet). Its message
/// is in words, as every db::Error's; the code is never shown.
class StartFailure : public Error {
public:
    StartFailure(const Error& told, const QString& code) : Error(told), m_code(code) {}
    QString serverCode() const { return m_code; }

private:
    QString m_code;
};

/// One statement as the server takes it: its text with numbered marks ($1, $2, ...)
/// and its values as text (a null QByteArray is NULL).
struct PgStatement {
    QByteArray sql;
    QList<QByteArray> values;
    QString original;   ///< as the program wrote it, for the log
    /// What goes before it is a transaction of its own, ended here: a refusal
    /// in it stops nothing after it.
    bool endsAlone = false;
};

/// What the server answered to one statement of a pipeline.
struct PgAnswer {
    Recordset rows;
    QVariant first;                 ///< the first field of the first row as read; a null of its type when NULL
    int affected = 0;               ///< rows written (or read)
    QByteArray command;             ///< what the server says it did ("INSERT 0 1", "COMMIT", "ROLLBACK")
    std::optional<Error> failure;   ///< refused, in words; or not run after a refusal before it
    QString state;                  ///< the server's code (SQLSTATE) of a refusal
};

/// A PostgreSQL connection of our own through libpq, in pipeline mode: the
/// statements of one call go to the server together, each with its values, and
/// their answers come back together: one round trip however many they are. Values
/// come back as the program has always read them: int2/int4 as int, int8 as a
/// long long, numeric and floats as double, dates, times and timestamps as Qt's,
/// bytea as bytes, everything else as text.
class PgLink {
public:
    /// Opens it; throws db::Error in words (a StartFailure when the start did not
    /// come through): unreachable when no server answers or it is not ready for us
    /// yet (starting, shutting down, too many connections); refused, each in a
    /// sentence of its own, when it answers but will not take us (a wrong password,
    /// told with where it came from: Settings::passwordFrom, PGPASSWORD or libpq's
    /// password file; a role it does not admit, an unknown database, encrypted links
    /// only while the settings ask for none, no password in the settings; no secure
    /// link as the settings ask: no encryption offered, the authority's file missing,
    /// a certificate that authority did not sign, one for another name) or runs a
    /// version older than the program needs. Told by the server's SQLSTATE, the
    /// client library's status and the encryption's own report, never by the words of
    /// a message; the program's log keeps the codes, never the server's message. The
    /// starts are libpq's for the sslmode (prefer: an encrypted one, and a plain one
    /// when the server refuses that), made again only while the server says it is
    /// still starting (SQLSTATE 57P03), within the start's one wait.
    ///
    /// The session names itself to the server (the program, its version and the
    /// workstation), and both ends find a link gone silent within about 20 seconds;
    /// a session left idle inside a transaction ends after 30.
    static std::unique_ptr<PgLink> open(const Settings& settings);
    ~PgLink();
    PgLink(const PgLink&) = delete;
    PgLink& operator=(const PgLink&) = delete;

    /// Sends the statements and waits for all their answers: one round trip. After
    /// a refusal the statements behind it are not run (their answers say so).
    /// Throws an unreachable db::Error when the connection is lost on the way.
    ///
    /// A wait that lasts is shown (ServerWait), and the program's events run while
    /// it lasts. When the user gives it up, the server is asked to stop what it runs,
    /// by the client library's cancel (the session's secret key, never its process
    /// id alone): a statement it stops is refused in words (waitStoppedMessage()); a
    /// session that does not answer within a moment has its link dropped, as a lost
    /// server.
    std::vector<PgAnswer> run(const std::vector<PgStatement>& statements);

    /// Whether the server has already ended this connection (a restart, a session
    /// ended): seen in what has arrived on it, without a round trip.
    bool endedByServer();

    /// Whether the last run() handed its statements over before it failed: the
    /// server may have run them (only their answers are lost).
    bool handedOver() const { return m_handedOver; }

    /// The connection's socket (its options, for the tests).
    int socket() const;

    /// Requests to stop a step still under way on their own threads (each ends once
    /// the server has it, or once the link's keepalives find the network silent).
    static int stopRequestsUnderWay();

private:
    explicit PgLink(pg_conn* conn);
    static void onNotice(void* self, const pg_result* result);
    bool lost() const;
    void awaitAnswer(ServerWait& wait, const QString& original);
    void waitOnce(ServerWait& wait, bool write, const QString& original);
    void askToStop(ServerWait& wait);
    void awaitStopRequest(ServerWait& wait);
    [[noreturn]] void drop(const QString& original);

    pg_conn* m_conn;
    bool m_ended = false;     // the server said it ends the session (FATAL) while we were not asking
    bool m_dropped = false;   // given up on a silent server: nothing more goes on it
    bool m_running = false;   // a round trip is under way
    QElapsedTimer m_stopAsked;                        // since the user gave the round trip up
    std::shared_ptr<std::atomic<int>> m_stopSent;     // how the request to stop fares (see PgLink.cpp)
    bool m_handedOver = false;
    std::vector<PgStatement> m_late;   // settings to go with the first round trip
    std::optional<bool> m_pooled;      // a pooler stands between (known from the first round trip's answer)
    PgStatement m_localLimits;         // the limits of one transaction, behind a pooler
    struct Refused {
        qsizetype at = -1;   // the statement of the round trip refused last
        QString code, words;
    } m_refused;
    Error transactionsRefused() const;
    Error endedAtFirst() const;
    QString m_place;                   // the server's host and port, for what a refusal names
    std::vector<PgAnswer> runNow(const std::vector<PgStatement>& statements, bool first = false);
};

} // namespace db
