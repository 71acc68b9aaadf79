#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace db {

class Connection;

/// The key of one write: a window's save of its typed work, or a step that a
/// button or a list takes (a cancellation, a clearance, a posting). A window's key
/// is made when its typed work is first saved, and kept with that work until the
/// window goes on as after its save; a step's key lives with its transaction. The
/// write stores it in its own transaction, as a receipt under a unique key, so
/// that a write whose answer was lost is known by the key alone: written again (on
/// any connection, after a reconnect or an unlock), its receipt's insert waits for
/// the earlier transaction's end and then finds it stored, or stores it now.
struct SaveKey {
    QString id;          ///< 32 hexadecimal digits; empty until the work is first saved
    QString window;      ///< whose write it is, for the receipt ("Vital Signs")
    QString employee;    ///< who writes it, for the receipt
    QByteArray work;     ///< what the window held when it was saved under this key
    bool sent = false;   ///< its receipt went to the database at least once
    bool inDoubt = false;   ///< its commit's answer was lost and no one could say what became of it
    /// The server's session whose transaction held the receipt when the commit's
    /// answer was lost, named by its process and the mark that transaction took (a
    /// process number is used again, and a pooler hands a session on between
    /// transactions): ended before the key is asked after while it is still inside
    /// that transaction, so that the answer is final. No other session is ever ended.
    int holderPid = 0;
    QString holderMark;
    /// What the stored save made (a slip's number), read back when a save under
    /// this key is found stored; what the save noted (see Connection::noteSaveReference).
    QString reference;
    /// How many tries under this key had their receipt written (no earlier try of
    /// it was stored then): the try that did is the one whose work may be stored.
    int triesTaken = 0;

    bool made() const { return !id.isEmpty(); }
    /// A new key: 128 random bits.
    void renew();
    /// Forgotten: the window went on as after its save.
    void clear();
};

/// While it lives, the next outermost transaction begun on the connection is the
/// save of `key`: its first statements write the key's receipt (ending first the
/// session that may still hold an earlier try of it). When the receipt is
/// already stored, that transaction is refused (db::Error::Kind::EarlierSaveStored)
/// and rolled back: the earlier save went through.
class SavingUnder {
public:
    SavingUnder(Connection& c, SaveKey& key);
    ~SavingUnder();
    SavingUnder(const SavingUnder&) = delete;
    SavingUnder& operator=(const SavingUnder&) = delete;

private:
    Connection& m_c;
};

/// What became of a save whose commit's answer was lost, as the database tells now.
enum class SaveFate { Stored, NotStored, NotKnown };

/// Who takes a step that no window's save names: the window it is taken in, as
/// its title reads, and the employee signed in. The program sets it once; by
/// default a step is named by nothing more than "(a step)".
struct StepSignature {
    QString window;
    QString employee;
};
void setStepSigner(std::function<StepSignature()> signer);
StepSignature signStep();

/// One write whose fate this workstation does not know yet, as its journal keeps
/// it: its key, its window's name, the employee's code, its database and the time;
/// no statement and no value.
struct KeptWrite {
    enum class Kind {
        Commit,   ///< a transaction whose commit was sent: its receipt tells whether it is stored
        Record,   ///< a record nobody waits for (an audit line), its statement in the program's memory until the server has it
    };
    Kind kind = Kind::Commit;
    SaveKey key;
    QDateTime at;            ///< when the workstation sent it, on its own clock
    QString database;        ///< the identity of the database it went to (see Connection::keyEveryWrite)
};

/// A write in doubt kept for another database than the one a start reaches, and
/// the file (in a folder of a program gone before) that keeps it.
struct KeptElsewhere {
    KeptWrite write;
    QString file;
};

/// The journal's folder for the program's writes to the database that `settings` names:
/// beside the program's log.
QString keyJournalFolder(const QString& logFile);

} // namespace db
