#pragma once
#include "Error.h"
#include "Procedures.h"
#include "Recordset.h"
#include "SaveKey.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace db {

struct PgStatement;
struct PgAnswer;

enum class Engine { SQLite, PostgreSQL };

/// Where the one connection goes: an embedded SQLite file, or a PostgreSQL
/// server that all of the unit's workstations share.
struct Settings {
    Engine engine = Engine::SQLite;
    QString sqlitePath;
    QString host = QStringLiteral("localhost");
    int port = 5432;
    QString database;
    QString user;
    QString password;     ///< never logged, never shown
    /// Where a `password` that is not empty came from, for what a refusal of it tells
    /// the keeper to correct. Without one, libpq looks for it itself (PGPASSWORD, then
    /// its password file).
    enum class PasswordFrom { SettingsFile, Environment, Typed };
    PasswordFrom passwordFrom = PasswordFrom::SettingsFile;
    /// Encryption of the link, in libpq's own meanings: "prefer" encrypts wherever the
    /// server offers it; "verify-full" also checks the server's certificate against
    /// `sslRootCert` (the authority's certificate file) and its name against `host`.
    QString sslMode = QStringLiteral("prefer");
    QString sslRootCert;
    int timeoutSeconds = 120;
    /// How long the server keeps a session that stays inside a transaction without a
    /// word (its workstation gone mid-save) before it ends it, releasing its locks.
    int idleInTransactionSeconds = 30;

    QString describe() const;   ///< for messages: "PostgreSQL hemo@db1:5432", "SQLite /path/hemo.db"
};

using Params = QVariantList;

/// One statement with its values, for the calls that take several at once.
struct Statement {
    QString sql;
    Params params;
};

/// A check that every outermost transaction runs first, inside it, before anything
/// of it can be committed (the schema version the program works on): `statement`
/// is read with the transaction's first statement, and `judge` reads its rows and
/// throws a db::Error to refuse the transaction, which is then rolled back.
struct TransactionCheck {
    Statement statement;
    std::function<void(const Recordset&)> judge;
};

/// A user's action starts (a click, a key): a read that fails after a save of the
/// same action says that the save is stored. The program's input calls this by
/// itself (see Connection::open); tests that act without input call it themselves.
void startUserAction();

/// The one database connection of a program run. When the server goes away (a
/// restart, the network, a session it ended) or the embedded file cannot be reached,
/// the statement under way fails with an unreachable db::Error in words, and the
/// next statement outside a transaction opens the connection again by itself: its
/// holders keep using the same object. A connection the server ended between two
/// actions is opened again before anything is sent, and the action goes on.
///
/// On PostgreSQL every statement is one round trip with its values, and what does
/// not wait for an answer goes with what does: a transaction's begin goes with its
/// first statement, send() with the next statement or the commit. A commit whose
/// answer is lost is asked after on a new connection before anything is told: it
/// returns when the server committed, and throws otherwise (OutcomeUnknown when
/// the server cannot say yet). A transaction is asked after by its key alone,
/// never by its transaction id (a crash hands that to another workstation): a
/// window's save by the key it holds (see SavingUnder), which stays with the
/// window, whose next save asks again; any other step by a key of its own (see
/// keyEveryWrite), which the journal keeps for the next start. No other
/// transaction is asked, refused or told anything because of it.
///
/// SQL text names tables as the hospital's programs do, database first
/// ("Hemodialysis..tbHemoMaster"); the connection maps that to the engine's form.
/// Every value goes in as a bound parameter ("?"), never as text in the statement.
/// A text stored into a column of declared length is refused, naming the field,
/// when it is longer, unless all it has past the length is blanks: those are
/// dropped, alike on both engines.
class Connection {
public:
    /// Opens and checks the connection; throws db::Error with a clear message
    /// when the server cannot be reached or the file is not a database (unreachable),
    /// or when the server will not take the connection (refused: see PgLink::open). The first
    /// connection of the program's main thread also starts watching the user's
    /// input, for startUserAction().
    static std::unique_ptr<Connection> open(const Settings& settings);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Engine engine() const { return m_settings.engine; }
    const Settings& settings() const { return m_settings; }

    Recordset query(const QString& sql, const Params& params = {});
    int exec(const QString& sql, const Params& params = {});           ///< rows affected
    QVariant scalar(const QString& sql, const Params& params = {});    ///< first column of the first row; Null when none

    /// A write whose answer nobody waits for (rows affected are not told). Inside a
    /// transaction on PostgreSQL it goes to the server with the next statement that
    /// waits for its answer, or with the commit, in the same round trip; a refusal is
    /// reported there and the transaction rolls back. Elsewhere it runs at once.
    void send(const QString& sql, const Params& params = {});

    /// A write that only keeps a record of what the user did (a login's remarks),
    /// whose answer nobody waits for anywhere. Inside a transaction it is send().
    /// Outside one on PostgreSQL it goes to the server with the next round trip,
    /// ahead of that one's statements and in a transaction of its own: nothing else
    /// depends on it, and its refusal goes to the program's log, told to
    /// nobody. Held while the connection is opened again. Where every write is
    /// keyed (keyEveryWrite), it goes with a receipt under a key of its own, its key
    /// kept in the journal (its statement and values in memory only) until the
    /// server has answered it: one whose answer was lost goes again, and the server
    /// keeps it once; one a killed program held is lost, and the next start says so
    /// in the log (see askAfterRecordsLeft). Otherwise one the server may have run before the
    /// connection was lost is not sent again. On SQLite it runs at once, and a
    /// refusal is logged alike.
    void defer(const QString& sql, const Params& params = {});

    /// Reads that do not wait on one another's answers, in one round trip where the
    /// engine allows: their recordsets in the order given.
    QList<Recordset> queryAll(const QList<Statement>& statements);

    /// Runs a stored procedure by its full name; an unknown name is a db::Error.
    Recordset call(const QString& procedure, const Params& args = {});
    ProcedureRegistry& procedures() { return m_procedures; }

    // Transactions nest: the outermost is a real transaction, inner ones are savepoints.
    void begin();
    void commit();
    void rollback();
    int transactionDepth() const { return m_depth; }

    /// See TransactionCheck.
    void setTransactionCheck(TransactionCheck check) { m_transactionCheck = std::move(check); }

    /// What the save under way made that its window needs again when a later try
    /// finds it stored (a slip's number): kept on its receipt, in its transaction,
    /// at no round trip of its own. Nothing outside a save's transaction.
    void noteSaveReference(const QString& reference);

    /// What became of the save of `key` whose commit's answer was lost, asked now
    /// without saving anything (a window closed over it). Stored or not stored is
    /// final, and the key is then done with; not known when the database cannot
    /// be asked yet, or the question fails in any way (the connection is then let
    /// go, and the next statement opens a clean one).
    SaveFate askAfter(SaveKey& key);

    /// On the shared server, from now on every transaction that writes carries a
    /// key (a window's save its own, see SavingUnder; any other step one of its
    /// own), and so does every deferred record: a write whose answer was lost is
    /// asked after by its key alone. The keys of writes in doubt are kept in
    /// `journalFolder` (in memory only when it is empty; see KeyJournal), for the
    /// database as the server names it (one round trip), from before their commit
    /// goes until their fate is known; a commit whose key cannot be kept there is
    /// refused before it goes. While the program's journal lives (db::ProgramJournal),
    /// every connection keyed into the same folder shares it. Needs the receipts'
    /// table. Throws, in words, where the server will not say what the database is
    /// (see databaseIdentityUnknownMessage). Nothing on SQLite, where nothing is ever
    /// in doubt.
    void keyEveryWrite(const QString& journalFolder = {});
    /// What the database is, however it is reached (a name, an address, the
    /// socket, a port through a relay): on PostgreSQL the identity the database
    /// holds in its own tables (which a dump and its restore carry) and its name,
    /// read once per opening (one round trip; for a database made before it held
    /// one, the server's own identifier and the database's oid on it); on SQLite
    /// the file itself (its device and inode). Throws, in words, where the server
    /// will not say (see databaseIdentityUnknownMessage).
    QString identity();
    /// From now on the connection works on the database `identity` names, which
    /// messages call `describedAs`: opened again (a reconnect) onto another one, it
    /// is refused in words (anotherDatabaseMessage), nothing sent there, and stays
    /// closed, so that each next statement tries again.
    void keepTo(const QString& identity, const QString& describedAs);
    /// Writes go without keys again, as an earlier version of the program wrote
    /// them (its database has no receipts' table).
    void stopKeyingWrites();
    /// The writes whose commit's answer was lost and whose fate is not known yet,
    /// this run's and those a program that is gone left (a crash, a kill), oldest
    /// first. Another running program's are never among them.
    QList<KeptWrite> writesInDoubt() const;
    /// Asks after the records (audit lines) that a program gone before the server
    /// had them left, and says in the log which were lost.
    void askAfterRecordsLeft();
    /// The journal's folder, and why it could not be used at the start, in words
    /// (empty when it could): every commit is then refused until it can.
    QString journalFolder() const;
    QString journalTrouble() const;
    /// The journal's files found damaged since the last call, now set aside (by
    /// the names they had): each is given once, to be told once.
    QStringList takeJournalSetAside();
    /// The journal's files found damaged that could not be set aside, named where
    /// they are inside its folder: told at each start that finds them.
    QStringList takeJournalStuck();
    /// The keys that programs gone before left for another database than this
    /// connection's (one this workstation no longer reaches, or not now): they stay
    /// where they are for a start on their own database, and are given at each
    /// start, to be told until a keeper removes them.
    QList<KeptElsewhere> takeJournalKeptElsewhere();

    /// Closes the connection, runs `whileClosed` (which may replace the database
    /// itself, as the tests' prepared databases do) and opens it again on the same
    /// settings, keeping its procedures and pinned clock. Not inside a transaction.
    void reopen(const std::function<void()>& whileClosed = {});

    /// How many statements this connection has run: a test's prepared database
    /// knows by it whether anything touched the database since it was made.
    quint64 statementsRun() const { return m_statements; }
    /// How many times this connection has waited for the server's answers (on the
    /// embedded database, as many as its statements).
    quint64 roundTrips() const { return m_roundTrips; }

    /// The server's clock ("GetDate()"), to the second. Tests pin it. On PostgreSQL
    /// it is read with the statements that go to the server anyway, and carried
    /// forward for a few minutes on the workstation's steady clock: asking the time
    /// costs no round trip of its own.
    QDateTime now();
    QDate today() { return now().date(); }
    void pinClock(const QDateTime& at) { m_pinned = at; }
    void unpinClock() { m_pinned.reset(); }
    bool clockPinned() const { return m_pinned.has_value(); }
    /// On the shared server, what the tables declare (declaredLengths, and the
    /// checks of values against their columns) is read with the next round trip of
    /// reads outside a transaction, not in one of its own: a start's first reads.
    void readDeclarationsWithNextRead();

    /// Draws the next number of a counter column with one atomic statement
    /// ("update … set c = c + 1 … returning c"). Table, column and condition come
    /// from code, never from input; a missing counter row is a db::Error.
    qint64 increment(const QString& table, const QString& column,
                     const QString& where = {}, const Params& whereParams = {});

    /// The statement as the engine receives it (names mapped, LIKE without regard to case).
    QString translate(const QString& sql);

    /// The engine's name of a database-qualified table: "Hemodialysis..tbHemoMaster"
    /// becomes "hemodialysis__tbhemomaster" (SQLite) or "hemodialysis.tbhemomaster" (PostgreSQL).
    QString tableName(const QString& database, const QString& table) const;

    /// Makes sure the engine can hold tables of the named databases (schemas on PostgreSQL).
    void ensureDatabases(const QStringList& databases);

    /// Holds an exclusive lock on a named thing (the schema, one admission's
    /// summary) until the open transaction ends: another workstation asking for
    /// the same name waits for it. A save that deletes and rewrites rows takes it
    /// first, so two such saves queue and the later one wins, instead of the second
    /// failing on a duplicate key. On SQLite the transaction already holds the
    /// database's write lock. Throws when no transaction is open.
    void lock(const QString& name, const QString& key = {});
    /// The schema's lock (see lock), held by an upgrade: another connection may have
    /// changed the tables while this one waited for it, so what they declare
    /// (declaredLengths, the checks of values against their columns) is read again
    /// once it is held. So it is after the connection is opened again.
    void lockSchema(const QString& name);

    /// Holds the rows a select reads until the open transaction ends (its
    /// "for update"): another workstation taking the same rows waits for it. A
    /// save that must read and change what a record still holds takes its record
    /// first. On SQLite the transaction already holds the database's write lock,
    /// so nothing more is taken. The statement comes from code, never from input;
    /// throws when no transaction is open.
    void lockRows(const QString& select, const Params& params = {});

private:
    friend QHash<QString, int> declaredLengths(Connection& c, const QString& table);
    friend class SavingUnder;
    struct SqlText;
    explicit Connection(const Settings& settings);
    void connect();
    void disconnect();
    void ready(bool read);
    void checkFile(bool read = false);
    void markLost();
    void saved();
    Lost stepUnderWay(bool read) const;
    Error unreachable(bool read) const;
    Error connectionsInUse(const Error& e, bool read) const;
    template <class Run>
    auto statement(bool read, Run run) -> decltype(run());
    bool writesAreKeyedAlone() const;
    void refuseAnotherDatabase(bool read);
    void askAfterStepsInDoubt();
    template <class Run>
    auto inOwnTransaction(Run run) -> decltype(run());
    const SqlText& sqlText(const QString& sql);
    void control(const QString& sql);
    void endTransaction();
    // PostgreSQL
    PgStatement pgStatement(const QString& sql, const Params& params);
    PgStatement pgStatement(const SqlText& text, const QString& sql, const Params& params);
    std::vector<PgAnswer> pgRun(std::vector<PgStatement> waiting);
    void pgCommit();
    void settleLostCommit(bool readOnly);
    bool writes(const PgStatement& s);
    bool needsReceipt(const PgStatement& s);
    [[noreturn]] void earlierTryStored(SaveKey& key);
    void sqliteReceipt();
    void learnServerClock(const QVariant& read, qint64 sentAt);
    void sendDeferred();
    void forgetDeclarations();
    [[noreturn]] void doom(const Error& e);

    struct Impl;
    std::unique_ptr<Impl> d;
    Settings m_settings;
    ProcedureRegistry m_procedures;
    std::optional<QDateTime> m_pinned;
    std::optional<TransactionCheck> m_transactionCheck;
    int m_depth = 0;
    quint64 m_statements = 0;
    quint64 m_roundTrips = 0;
    bool m_lost = false;
};

/// Commits on commit(); rolls back when it goes out of scope without one.
class Transaction {
public:
    explicit Transaction(Connection& c) : m_c(c) { m_c.begin(); }
    ~Transaction();
    void commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Connection& m_c;
    bool m_done = false;
};

/// Replaces the rows of one thing in one transaction, holding its lock (see
/// Connection::lock): the delete-and-rewrite saves of a summary, a profile or a
/// sheet's lines. `rewrite` deletes the old rows and writes the new ones.
void rewriteRows(Connection& c, const QString& name, const QString& key, const std::function<void()>& rewrite);

/// What in a text no engine can store, as a refusal names it ("a NUL
/// character", "half of a character (a lone surrogate)"); empty when it can be
/// stored. A statement refuses such a value before it is sent.
QString unstorableText(const QString& value);

/// LIKE patterns for typed text: "%", "_" and "\" are escaped, so use them with "escape '\'".
/// What a search takes is what the box shows: blanks and line breaks around the
/// typed text are not part of it.
QString likePrefix(const QString& typed);
QString likeContains(const QString& typed);

} // namespace db
