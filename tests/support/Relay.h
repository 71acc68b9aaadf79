#pragma once
#include "platform/db/Connection.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <vector>

namespace testsupport {

class TestDb;

/// A network between the program and the test's PostgreSQL server: a TCP relay
/// on 127.0.0.1 (a port of its own) that carries every connection made to it to
/// the server, on a thread of its own, from construction to destruction. It
/// answers the client's request for an encrypted session with "no", so that the
/// session goes on in plain text and the relay can read it.
///
/// It counts round trips (each time a client starts sending after it heard from
/// the server, its first send included), adds a delay each way as a distant
/// server does, cuts a connection at a commit, holds off new connections and
/// ends the ones it carries, as a server restart does, presents the server as
/// another version, and goes silent as a network that fails without a word.
/// Every member may be called from any thread.
class Relay {
public:
    /// Where the next commit's connection is cut.
    enum class Cut {
        BeforeCommit,   ///< the commit never reaches the server: it rolls the transaction back
        AfterCommit,    ///< the server commits, and its answer never reaches the client
        /// Nothing more passes from the commit on, and nothing is closed: the
        /// client waits for its answer, and the server's session waits inside its
        /// transaction. When the client goes (killed), its server side stays.
        CommitHeld,
        /// The server commits; its answer, and all after it, are held back, and
        /// nothing is closed: the client waits. When the client goes, its server side stays.
        AnswerHeld,
    };

    Relay();                                  ///< in front of the server that HEMO_TEST_PG names
    Relay(const QString& host, int port);     ///< in front of another server
    ~Relay();
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    int port() const;

    /// The test database's settings with the relay in front of its server.
    db::Settings settings(const TestDb& db) const;
    db::Settings route(db::Settings settings) const;
    /// A connection to the test database through the relay, prepared as the
    /// program prepares its own (the procedures registered).
    std::unique_ptr<db::Connection> connect(const TestDb& db) const;

    quint64 roundTrips() const;   ///< summed over every connection since the start or the last reset
    void resetRoundTrips();

    /// From now on (or no longer), the text of each statement a client sends (a
    /// simple query, or a parse) is kept, in order, over every connection.
    void keepStatements(bool on);
    /// The statements kept since the last call; none are kept after it.
    QStringList takeStatements();

    /// Added to what each side sends before the other side gets it. Zero at the start.
    void setDelay(std::chrono::milliseconds eachWay);

    /// Cuts the connection whose client sends the next commit, once; then the
    /// relay carries commits again.
    void cutAtNextCommit(Cut where);
    int cuts() const;   ///< connections cut at a commit so far

    /// The server's start-up tells new connections that it runs this version (its
    /// "server_version", as an older server would say it); empty: its own.
    void presentVersion(const QString& version);

    /// From now on a client's request for an encrypted session goes on to the server,
    /// and the session passes as it is, its bytes unread (its round trips still
    /// counted; no commit is cut and no version presented on it).
    void passEncryption();

    void holdOff();          ///< new connections are closed as soon as they come
    void letIn();            ///< and taken again
    void endConnections();   ///< ends every connection it carries (reset, once silent); returns when they are closed
    /// From now on, a connection the server closes stays open towards its client,
    /// which gets all the server said but never hears the close (as when the close
    /// is still on the way).
    void keepClientsOpen();
    /// From now on, a connection cut at a commit is closed towards its client
    /// only: the server's session lives on (inside its transaction, when the
    /// commit never reached it) as when its client vanished without a word, until
    /// the server ends it.
    void keepServerSessions();
    int serverCloses() const;   ///< connections the server closed so far

    /// A session's process id and the secret key that the server gave it (its
    /// BackendKeyData), as a request to cancel its statement must name both.
    struct SessionKey {
        quint32 pid = 0;
        quint32 secret = 0;
        bool operator==(const SessionKey&) const = default;
    };
    /// The keys the server gave the sessions it carried, in order.
    std::vector<SessionKey> sessionKeys() const;
    /// The requests to cancel a session's statement (the protocol's CancelRequest)
    /// that it carried, in order, with the key each names.
    std::vector<SessionKey> cancelRequests() const;
    /// The sessions started through it (start-up messages, not requests to cancel).
    int sessionsStarted() const;

    /// The next `starts` session starts are refused as a server still starting (its
    /// recovery after a crash) refuses them: a FATAL error with SQLSTATE 57P03 in answer
    /// to the start-up message, then the close. Nothing of them reaches the server.
    void refuseStartsAsStarting(int starts);
    int startsRefused() const;   ///< starts so refused so far

    /// Goes silent, as a pulled cable or a sleeping switch does, until it is
    /// destroyed: no byte passes either way on the connections it carries, new ones
    /// are taken and carry nothing, and nothing is closed. Neither side's system
    /// hears from the other any more (what one sends is never acknowledged), so
    /// each side's keepalives and time-outs find the connection dead as they would
    /// on such a network; the server's side is left open for it to find so.
    void goSilent();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace testsupport
