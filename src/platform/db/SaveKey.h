#pragma once
#include <QByteArray>
#include <QString>

namespace db {

class Connection;

/// The key of one window's save: made when its typed work is first saved, and
/// kept with that work until the window goes on as after its save. The save
/// writes it in its own transaction, as a receipt under a unique key, so that a
/// save whose answer was lost is known by the key alone: saved again (on any
/// connection, after a reconnect or an unlock), its receipt's insert waits for
/// the earlier transaction's end and then finds it stored, or stores it now.
struct SaveKey {
    QString id;          ///< 32 hexadecimal digits; empty until the work is first saved
    QString window;      ///< whose save it is, for the receipt ("Vital Signs")
    QString employee;    ///< who saves it, for the receipt
    QByteArray work;     ///< what the window held when it was saved under this key
    bool sent = false;   ///< its receipt went to the database at least once
    bool inDoubt = false;   ///< its commit's answer was lost and no one could say what became of it
    /// The server's session whose transaction held the receipt when the commit's
    /// answer was lost: ended before the key is asked after, so that its answer
    /// is final (a session whose client is gone may hold it for a while).
    int holderPid = 0;
    QString holderStart;
    /// What the stored save made (a slip's number), read back when a save under
    /// this key is found stored; what the save noted (see Connection::noteSaveReference).
    QString reference;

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

} // namespace db
