#pragma once
// The road of a write's key inside the database layer: which key a transaction
// writes under, its receipt, the journal that keeps the keys of writes in doubt on
// the workstation's disk, and the question asked after a lost commit. The
// connection runs the round trips; this decides what goes in them and what their
// answers mean.
#include "Connection.h"
#include "SaveKey.h"

#include <memory>

namespace db {

/// The writes of this workstation whose fate is not known yet, one file each in a
/// folder of the user's own (readable by its owner only), for one database. A
/// write is kept before its commit (or its record) goes to the server and dropped
/// once the server's answer is known, so that a crash, a kill or a power cut of
/// the workstation loses no question: the next start finds what is left. Without
/// a folder it keeps them in memory only.
class KeyJournal {
public:
    KeyJournal(QString folder, QString database);

    /// Keeps `write` (replacing what is kept under its key); on disk, durably, before it returns.
    void keep(const KeptWrite& write);
    /// Forgets what is kept under `id` (nothing when nothing is).
    void drop(const QString& id);
    /// What is kept for this database, oldest first.
    QList<KeptWrite> kept() const;

    QString folder() const { return m_folder; }

private:
    QString fileOf(const QString& id) const;

    QString m_folder;
    QString m_database;
    QList<KeptWrite> m_memory;   // without a folder
};

/// The keys of one connection's writes (see SaveKey, Connection::keyEveryWrite).
class KeyRoad {
public:
    explicit KeyRoad(Engine engine) : m_engine(engine) {}

    /// Every write keyed from now on, the keys of writes in doubt kept in `folder`
    /// for `database`; returns the records an earlier run left to send.
    QList<KeptWrite> keyEveryWrite(const QString& folder, const QString& database);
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

    /// The statements of a key's receipt, which go with its transaction's first
    /// write: the end of the workstation's own session that may still hold an
    /// earlier try of it, the insert, and what a stored receipt noted (read after
    /// the insert, so after the earlier try's end). `probe`: asked without writing
    /// (see question()).
    QList<Statement> receipt(const SaveKey& key, bool probe) const;
    /// The receipt that goes with its transaction's commit, in one round trip: the
    /// insert refuses a key already stored (unique_violation), and the commit with it.
    QList<Statement> receiptWithCommit(const SaveKey& key) const;
    /// What a stored receipt noted.
    Statement receiptReference(const SaveKey& key) const;
    /// The server's session that runs the open transaction (see runsOn), read with its begin.
    Statement session() const;
    /// The receipt's insert answered: the fate of an earlier try under the key is
    /// known. True when it wrote nothing: an earlier try is stored.
    bool receiptAnswered(SaveKey& key, int inserted, const QVariant& reference);
    /// The server's session that runs the open transaction, by its process and its start.
    void runsOn(int pid, const QString& start) {
        m_pid = pid;
        m_start = start;
    }
    /// The open transaction's commit goes now: its key is kept on disk first.
    void beforeCommit();
    /// The commit was answered: committed or rolled back, its key's fate is known.
    void commitAnswered();
    /// The commit's answer was lost: its key is in doubt, held by the session it ran on.
    void commitLost();

    /// The question after a write in doubt: its statements, the transaction's
    /// begin first; its rollback goes apart (see Connection::askAfter).
    QList<Statement> question(const SaveKey& key) const;
    /// Its answer: what became of the write.
    SaveFate questionAnswered(SaveKey& key, int inserted, const QVariant& reference);

    /// A record's key, kept on disk with its statement before it can go; none when
    /// writes are not keyed. And its receipt, for the round trip it goes in.
    SaveKey keepRecord(const QString& sql, const Params& params);
    Statement recordReceipt(const SaveKey& key) const;
    /// The server answered the record (stored, found stored, or refused).
    void recordAnswered(const SaveKey& key);

    /// The writes whose commit's answer was lost and whose fate is not known yet.
    QList<KeptWrite> inDoubt() const;

private:
    Engine m_engine;
    bool m_every = false;
    std::unique_ptr<KeyJournal> m_journal;
    SaveKey* m_armed = nullptr;
    SaveKey* m_current = nullptr;
    SaveKey m_step;   // the key of a step that no window's save names
    int m_pid = 0;
    QString m_start;
};

} // namespace db
