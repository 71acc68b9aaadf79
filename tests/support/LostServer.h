#pragma once
#include <QString>

#include <memory>

#include "TestDb.h"

namespace testsupport {

/// Takes the database away as a ward loses it, until back() or the end of the
/// scope: on PostgreSQL the server ends every session of the test's database and
/// takes no new one (a connection of its own stays to let them in again); on
/// SQLite the file is moved away.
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
    std::unique_ptr<db::Connection> m_keeper;   // PostgreSQL: the one session left
    bool m_away = false;
};

} // namespace testsupport
