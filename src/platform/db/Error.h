#pragma once
#include <QString>

#include <stdexcept>

namespace db {

/// The one error type of the database layer. Its message is in words, ready to
/// be shown to the user: never a statement, never an engine's error code (those
/// go to the program's log, see failure()).
class Error : public std::runtime_error {
public:
    enum class Kind {
        Refused,          ///< the action was refused; the connection is fine
        Unreachable,      ///< the server or the database file cannot be reached
        OutcomeUnknown,   ///< a commit's answer was lost and the server cannot yet say what it did
        EarlierSaveStored,   ///< a save's key was found stored: an earlier try of it went through; nothing more was written
    };
    explicit Error(const QString& message, Kind kind = Kind::Refused);
    QString message() const { return m_message; }
    Kind kind() const { return m_kind; }
    bool unreachable() const { return m_kind == Kind::Unreachable; }
    /// Refused because a disk is full: whose disk, in words ("the database's folder
    /// /home/ana/unit", "the database server at db1:5432"); empty for any other cause.
    QString fullDisk() const { return m_fullDisk; }
    /// Whether that disk is the database server's (its keeper frees it), not this workstation's.
    bool fullDiskOnServer() const { return m_fullDiskOnServer; }
    Error& onFullDisk(const QString& whose, bool server) {
        m_fullDisk = whose;
        m_fullDiskOnServer = server;
        return *this;
    }

    /// Refused because the connections the server takes are all in use (the database
    /// user's limit, the server's, or a pooler's pool): it passes as other sessions
    /// end, so it is waited for, and its message says why in the server's words.
    bool atConnectionLimit() const { return m_atLimit; }
    /// `words`: what is said of the limit alone, where the message says more (what
    /// became of a step); empty: the message is all of it.
    Error& onConnectionLimit(const QString& words = {}) {
        m_atLimit = true;
        m_limitWords = words;
        return *this;
    }
    /// What is said of the limit reached, without what became of the step.
    QString connectionLimitWords() const { return m_limitWords.isEmpty() ? m_message : m_limitWords; }

private:
    QString m_message;
    Kind m_kind;
    QString m_fullDisk;
    bool m_fullDiskOnServer = false;
    bool m_atLimit = false;
    QString m_limitWords;
};

/// What was under way when the database could not be reached, for the words the user reads.
enum class Lost {
    Save,            ///< a save, refused before its commit: nothing was saved
    Read,            ///< a read alone: nothing changed
    ReadAfterSave,   ///< a read after a save of the same action that went through
};

/// What the user reads when the database server cannot be reached.
QString serverUnreachableMessage(Lost what = Lost::Save);
/// What the user reads when the server takes no more connections (the connections
/// allowed to the database user, the database or the whole server, or a pooler's
/// pool, all in use): `said`, the start's words for it, then what became of the step.
QString connectionsInUseMessage(const QString& said, Lost what = Lost::Save);
/// What the user reads when the database file cannot be reached.
QString fileUnreachableMessage(const QString& path, Lost what = Lost::Save);
/// What the user reads when a save's commit was handed to the server and its
/// answer lost, and the server cannot yet say whether it stored it.
QString outcomeUnknownMessage();
/// As above, where the server could not be asked because the connections it allows
/// are all in use: `said`, the words for that limit (connectionsInUseMessage's).
QString outcomeUnknownAtLimitMessage(const QString& said);
/// What the user reads when a save whose outcome was not known turns out to have
/// been stored, at the next save (which writes nothing).
QString earlierSaveStoredMessage();
/// As above, where the work on screen was changed since that save: the changes
/// stay on screen, for a save of their own.
QString earlierSaveStoredChangedMessage(const QString& saveButton = QStringLiteral("Save"));
/// As above, where the window kept on screen only what the stored save does not
/// hold: `stored` names what it holds, `left` what is still on screen to save
/// (empty: nothing is). Both name the window's save button as its caption reads.
QString earlierSaveStoredSplitMessage(const QString& stored, const QString& left,
                                      const QString& saveButton = QStringLiteral("Save"));
/// What the user reads when a step outside a save (a log line) was handed to the
/// server and its answer lost: nobody can say whether it was stored.
QString stepOutcomeUnknownMessage();
/// As above, where the server could not be asked because the connections it allows
/// are all in use: `said`, the words for that limit (connectionsInUseMessage's).
QString stepOutcomeUnknownAtLimitMessage(const QString& said);
/// What the user reads when the disk holding the database file is full.
QString diskFullMessage(const QString& folder);
/// What the user reads of a save when the database server's disk is full: `place`
/// the server's host and port, `said` its own words.
QString serverDiskFullMessage(const QString& place, const QString& said);
/// What a refusal is told as at the program's start (before anyone typed anything):
/// a full disk as that, without a word of typed work; any other as the database
/// layer tells it.
QString startMessage(const Error& e);
/// Who frees a full disk (see Error::fullDisk), to follow "Free some space on ":
/// "that disk (on the server, its keeper)", or "this workstation's disk".
QString freeSpaceOn(const Error& e);
/// What the user reads when a save's key could not be kept on the workstation's
/// disk before its commit (see KeyJournal): the commit did not go. `folder` is the
/// journal's folder, `cause` why (a full disk, a file where the folder should be).
QString keyNotKeptMessage(const QString& folder, const QString& cause);
/// What the user reads at the start when that folder cannot be used at all: the
/// program does not start, since nothing could be saved.
QString journalUnusableMessage(const QString& folder, const QString& cause);
/// The start refused where the server will not say which database it is (its role
/// may not read the server's identifier): a save in doubt could not be found again.
QString databaseIdentityUnknownMessage(const QString& role);
/// The identity of the database refused by the server (it answered, but will not
/// let the role read it: see databaseIdentityUnknownMessage), never told as a
/// server that cannot be reached.
class IdentityRefused : public Error {
public:
    using Error::Error;
};
/// As above, where the program runs already: a sign-in (an unlock) that cannot make
/// sure it reaches the program's database, refused; nothing was done on it.
QString databaseIdentityRefusedAtSignInMessage(const QString& role);
/// As above, for a connection opened again (after its session was lost): what
/// became of the step under way (`what`).
QString databaseIdentityRefusedMessage(const QString& role, Lost what);
/// What the user reads when a sign-in (an unlock) or a connection opened again would
/// work on another database than the one the running program started on: `named`
/// the database the settings name now, `startedOn` the program's, each as
/// Settings::describe names it. Nothing was done there; the program must be started
/// again to work on it.
QString anotherDatabaseMessage(const QString& named, const QString& startedOn);
/// What the user reads when the engine refused a statement for a reason of its own.
QString engineRefusedMessage();
/// As above, for a read alone.
QString engineRefusedReadMessage();
/// What the user reads when she stopped waiting for the server and the server
/// stopped the step under way (its transaction then rolls back).
QString waitStoppedMessage();
/// What the user reads of a step asked for while the program waits for the
/// server's answer to another: it was not started.
QString stillWaitingMessage();

/// An engine's failure: `message` for the user; `what` (the program's own words
/// and the engine's code, never the engine's message, which may quote a value)
/// and the statement (its text with its ? marks, never its values) written to the
/// program's log.
Error failure(const QString& message, const QString& what, const QString& statement,
              Error::Kind kind = Error::Kind::Refused);

} // namespace db
