#pragma once
#include <QString>

#include "TestDb.h"

namespace testsupport {

/// Takes the database away as a ward loses it, until back() or the end of the
/// scope: on PostgreSQL the server ends every session of the test's database, as a
/// server that stops does, and this workstation's connections to the server are
/// refused from then on, as by a server that is not running (no word of the
/// server's, no code); on SQLite the file is moved away.
class LostServer {
public:
    explicit LostServer(TestDb& db);
    ~LostServer();
    LostServer(const LostServer&) = delete;
    LostServer& operator=(const LostServer&) = delete;

    bool away() const { return m_away; }   ///< false when the database could not be taken away
    void back();                           ///< the server takes connections again, or the file is back
    QString refusal() const;               ///< what the user reads of a save while it is away
    QString readRefusal() const;           ///< and of a read (a list, a search) alone

private:
    TestDb& m_db;
    bool m_away = false;
    bool m_refusing = false;   // PostgreSQL: the server's connections refused
};

/// The connections the server allows to the test's database all in use, until the
/// end of the scope (PostgreSQL only): the database's connection limit down to none,
/// and the test's sessions of it ended (a connection of its own stays to raise the
/// limit again). A connection opened meanwhile is refused by the server with its
/// code for it (SQLSTATE 53300).
class ConnectionsAllInUse {
public:
    explicit ConnectionsAllInUse(TestDb& db);
    ~ConnectionsAllInUse();
    ConnectionsAllInUse(const ConnectionsAllInUse&) = delete;
    ConnectionsAllInUse& operator=(const ConnectionsAllInUse&) = delete;

private:
    TestDb& m_db;
    std::unique_ptr<db::Connection> m_keeper;   // the one session left
};

} // namespace testsupport
