#pragma once
// The road of a write's key inside the database layer: which key a transaction
// writes under, its receipt, the journal that keeps the keys of writes in doubt on
// the workstation's disk, and the question asked after a lost commit. The
// connection runs the round trips; this decides what goes in them and what their
// answers mean.
#include "Connection.h"
#include "SaveKey.h"

#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace db {

/// The writes of this workstation whose fate is not known yet, one file each. The
/// journal's folder (writes-in-doubt/) is the user's own (readable by its owner
/// only) and may be shared by several programs of that user (another login, a home
/// folder shared by workstations): each running program keeps its keys in a folder
/// of its own inside it, whose lock it holds for as long as it runs, and whose lock
/// file names its host, the host's boot and its process. A start takes (and the
/// journal then keeps in its own folder) only the keys of its own database in
/// folders whose program is gone: the lock free (or locks not kept by the file
/// system), the host this one, and that process gone, so that a lock kept by one
/// workstation alone never hands over another's keys. What it cannot read is set
/// aside (set-aside/), named once; what a start killed while making its folder
/// left is removed. A write is kept before its commit (or its record) goes to the
/// server and dropped once the server's answer is known, so that a crash, a kill or
/// a power cut of the workstation loses no question: the next start finds what is
/// left. A kept write holds its key, its window's name, the employee's code, its
/// database and the time: no statement and no value. Without a folder it keeps them
/// in memory only.
///
/// The running program has one journal (see ProgramJournal), which every
/// connection it opens shares: a key is kept, answered and dropped there whichever
/// connection answers it.
class KeyJournal {
public:
    /// The program's folder in `folder`, made and locked (see trouble()).
    explicit KeyJournal(QString folder);
    /// And what programs that are gone left for `database`, taken (see take()).
    KeyJournal(QString folder, QString database, QString formerName = {});
    ~KeyJournal();
    KeyJournal(const KeyJournal&) = delete;
    KeyJournal& operator=(const KeyJournal&) = delete;

    /// What programs that are gone left for `database` comes into this program's
    /// folder, once per database. `database`: the identity of the database the
    /// writes go to (see Connection::keyEveryWrite); `formerName`: how an earlier
    /// version of the program named it, for the files that version left.
    void take(const QString& database, const QString& formerName = {});

    /// Keeps `write` (replacing what is kept under its key) for its database (the
    /// one taken first when it names none); on disk, durably (the file and its
    /// folder), before it returns true. False when it could not be kept on disk,
    /// `cause` then saying why in words (a full disk, a file where the folder should be).
    bool keep(const KeptWrite& write, QString* cause = nullptr);
    /// Forgets what is kept under `id` for `database` (none: the one taken first),
    /// durably; nothing when nothing is. A key kept for another database stays for it.
    void drop(const QString& id, const QString& database = {});
    /// What is kept for `database` (none: the one taken first), oldest first.
    QList<KeptWrite> kept(const QString& database = {});
    /// The keys this journal took at its start from programs that are gone.
    bool taken(const QString& id) const { return m_taken.contains(id); }

    /// The steps of this run (a key of a step's own) whose answer was lost and
    /// whose fate is not known yet, for `database`: asked again before the next step.
    void stepInDoubt(const QString& database, const SaveKey& key);
    QList<SaveKey> stepsInDoubt(const QString& database) const;

    QString folder() const { return m_folder; }
    /// Why the folder could not be used at the start, in words; empty when it could.
    QString trouble() const { return m_trouble; }
    /// The files found damaged since the last call, as they were named, now in
    /// set-aside/: each is told once.
    QStringList takeSetAside() { return std::exchange(m_setAside, {}); }
    /// The files found damaged since the last call that could not be set aside
    /// (named where they are, relative to the folder): told at each start that finds them.
    QStringList takeStuck() { return std::exchange(m_stuck, {}); }
    /// What programs gone before kept for another database than the ones taken,
    /// found by the last take(): left where it is, and found again by each start.
    QList<KeptElsewhere> takeKeptElsewhere() { return std::exchange(m_elsewhere, {}); }

private:
    bool ready(QString* cause);
    void takeGonePrograms(const QString& database, const QString& formerName);
    void takeFolder(const QString& folder, const QString& database, const QString& formerName);
    void removeMaking(const QString& folder);
    void takeFile(const QString& path, const QString& database, const QString& formerName);
    bool setAside(const QString& path);
    QString fileOf(const QString& id) const;
    QString databaseOf(const QString& id);

    QString m_folder;     // the user's journal, shared
    QString m_own;        // this program's folder inside it
    int m_lock = -1;      // held while the program runs
    QByteArray m_holder;  // what its lock file says
    QString m_database;   // the first taken
    QSet<QString> m_databasesTaken;
    QString m_trouble;
    QStringList m_setAside;
    QStringList m_stuck;
    QList<KeptElsewhere> m_elsewhere;
    QSet<QString> m_taken;
    QList<KeptWrite> m_memory;   // without a folder
    QList<std::pair<QString, SaveKey>> m_stepsInDoubt;
    // What the file system does not take (a folder's fsync, locks), said once in the log.
    bool m_toldSync = false;
    bool m_toldLocks = false;
};

/// While one lives (the program's run), every connection that keeps the keys of
/// its writes in a folder shares the program's one journal there: made and locked
/// the first time, let go when this ends. Without one, each connection keeps a
/// journal of its own (a tool, or a test that plays several programs).
class ProgramJournal {
public:
    ProgramJournal();
    ~ProgramJournal();
    ProgramJournal(const ProgramJournal&) = delete;
    ProgramJournal& operator=(const ProgramJournal&) = delete;
};

/// The journal in `folder`: the program's (see ProgramJournal), else one of its own.
std::shared_ptr<KeyJournal> journalIn(const QString& folder);

/// The calls of the journal that a file system may refuse or answer its own way,
/// for tests: none given, the system's own. `fsync` takes files and folders alike.
struct JournalCalls {
    std::function<long(int fd, const char* bytes, unsigned long size)> write;
    std::function<int(int fd)> fsync;
    std::function<int(int fd, int operation)> flock;
    QString host;   ///< this workstation's name as a lock file names it
};
void setJournalCalls(JournalCalls calls);

/// For tests: how the bytes of a key's file are written (::write by default), so
/// that a full disk can be met without filling one. None: ::write again.
void setKeyFileWriter(std::function<long(int fd, const char* bytes, unsigned long size)> writer);

/// The keys of one connection's writes (see SaveKey, Connection::keyEveryWrite).
class KeyRoad {
public:
    explicit KeyRoad(Engine engine) : m_engine(engine) {}

    /// Every write keyed from now on, the keys of writes in doubt kept in `folder`
    /// for `database` (see KeyJournal).
    void keyEveryWrite(const QString& folder, const QString& database, const QString& formerName = {});
    void stopKeyingWrites() { m_every = false; }
    bool keysEveryWrite() const { return m_every; }

    /// The next outermost transaction is the save of `key` (see SavingUnder); none: forgotten.
    void arm(SaveKey* key) { m_armed = key; }
    SaveKey* armed() const { return m_armed; }
    /// The outermost transaction begins: the key it writes under (the window's
    /// armed key, else a step's own when every write is keyed), or none.
    SaveKey* begin();
    SaveKey* current() const { return m_current; }
    /// Whether the open transaction writes under a step's own key.
    bool stepOwnKey() const { return m_current && m_current == &m_step; }
    /// The open transaction ended, whatever became of it.
    void end() { m_current = nullptr; }

    /// The end of the session that may still hold an earlier try of `key` inside
    /// its transaction, named by its process and the mark that transaction took;
    /// none when no session held one, or it took no mark.
    /// It goes before the try's transaction, alone: where the server refuses it
    /// (the role may not end a session), the receipt's insert waits for that
    /// session's end instead, and the try is not refused for it.
    std::optional<Statement> endOfHolder(const SaveKey& key) const;
    /// The statements of a key's receipt, which go with its transaction's first
    /// write: the insert, and what a stored receipt noted (read after the insert,
    /// so after the earlier try's end). `probe`: asked without writing (see question()).
    QList<Statement> receipt(const SaveKey& key, bool probe) const;
    /// The receipt that goes with its transaction's commit, in one round trip: the
    /// insert refuses a key already stored (unique_violation), and the commit with it.
    QList<Statement> receiptWithCommit(const SaveKey& key) const;
    /// What a stored receipt noted.
    Statement receiptReference(const SaveKey& key) const;
    /// The server's session that runs the open transaction (see runsOn), read with
    /// its begin; and the transaction takes its mark, which only that session holds
    /// and only until the transaction ends, so that no session a pooler hands on
    /// (between transactions) is ever taken for it.
    Statement session() const;
    /// The receipt's insert answered: the fate of an earlier try under the key is
    /// known. True when it wrote nothing: an earlier try is stored.
    bool receiptAnswered(SaveKey& key, int inserted, const QVariant& reference);
    /// The server's session that runs the open transaction, by its process, and
    /// whether it took the transaction's mark (see session()).
    void runsOn(int pid, bool marked);
    /// The open transaction's commit is to go now: its key is kept on disk first.
    /// When it cannot be kept, the refusal that the commit must not go with.
    std::optional<Error> beforeCommit();
    /// The commit was answered: committed or rolled back, its key's fate is known.
    void commitAnswered();
    /// The commit's answer was lost: its key is in doubt, held by the session it ran on.
    void commitLost();

    /// The question after a write in doubt: its statements, the transaction's
    /// begin first (the end of its holder goes ahead of it, see endOfHolder); its
    /// rollback goes apart (see Connection::askAfter).
    QList<Statement> question(const SaveKey& key) const;
    /// Its answer: what became of the write.
    SaveFate questionAnswered(SaveKey& key, int inserted, const QVariant& reference);

    /// A record's key, kept on disk before it can go (its statement and values stay
    /// in memory: a kill of the program loses it, and the next start finds out
    /// whether the server had it); none when writes are not keyed. A key that cannot
    /// be kept on disk is kept in memory, and the record still goes. And its
    /// receipt, for the round trip it goes in.
    SaveKey keepRecord();
    Statement recordReceipt(const SaveKey& key) const;
    /// The server answered the record (stored, found stored, or refused).
    void recordAnswered(const SaveKey& key);

    /// The writes whose commit's answer was lost and whose fate is not known yet.
    QList<KeptWrite> inDoubt() const;
    /// The records that a program gone before it had their answer left (taken at the start).
    QList<KeptWrite> recordsLeft() const;
    /// The steps of this run whose answer was lost and whose fate is not known yet:
    /// asked again before the next step goes (see Connection::begin).
    QList<SaveKey> stepsInDoubt() const;
    /// The journal (none while writes are not keyed).
    KeyJournal* journal() const { return m_journal.get(); }

private:
    Engine m_engine;
    bool m_every = false;
    std::shared_ptr<KeyJournal> m_journal;   // the program's, shared with its other connections
    QString m_database;
    SaveKey* m_armed = nullptr;
    SaveKey* m_current = nullptr;
    SaveKey m_step;   // the key of a step that no window's save names
    int m_pid = 0;
    QString m_mark;   // the open transaction's (see session())
};

} // namespace db
