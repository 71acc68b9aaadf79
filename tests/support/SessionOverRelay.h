#pragma once
#include "Relay.h"
#include "TestDb.h"
#include "platform/components/clsCurrentUser.h"
#include "session/Session.h"
#include "session/Tirranel_clshemomain.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace testsupport {

/// The session's connection moved onto a relay in front of the test's PostgreSQL
/// server, as a workstation a network away has it, for as long as this lives; a
/// pinned clock goes with it. The test database's own connection stays direct,
/// for the fixture's rows and for reading back.
class SessionOverRelay {
public:
    explicit SessionOverRelay(const TestDb& db)
        : m_connection(m_relay.connect(db)), m_previous(session::state().HemoConnection) {
        if (m_previous && m_previous->clockPinned()) m_connection->pinClock(m_previous->now());
        moveSession(m_previous, m_connection.get());
    }
    // An unlock's sign-in may have put a connection of its own in place of this
    // one (its component owns it, and closed the one this found): that one stays.
    ~SessionOverRelay() {
        if (session::state().HemoConnection == m_connection.get()) moveSession(m_connection.get(), m_previous);
    }
    SessionOverRelay(const SessionOverRelay&) = delete;
    SessionOverRelay& operator=(const SessionOverRelay&) = delete;

    Relay& relay() { return m_relay; }

    /// A new connection through the relay in place of the session's, as a sign-in
    /// after an unlock opens one: the old one is closed.
    void reconnect(const TestDb& db) {
        // After an unlock the session's connection is the sign-in's: it comes back at the end.
        if (session::state().HemoConnection != m_connection.get()) m_previous = session::state().HemoConnection;
        auto next = m_relay.connect(db);
        if (m_connection->clockPinned()) next->pinClock(m_connection->now());
        moveSession(session::state().HemoConnection, next.get());
        m_connection = std::move(next);
    }

    /// The session signed in again (an unlock): the connection it had before went
    /// with the old sign-in; on the way out the session is left on the new one's.
    void signedInAgain() {
        const session::State& s = session::state();
        m_previous = s.CurrentUser ? s.CurrentUser->SQLConnection() : nullptr;
    }

private:
    // The session's connection, and what was handed it (the dialysis session
    // component), moved as a sign-in moves them.
    static void moveSession(db::Connection* from, db::Connection* to) {
        session::State& s = session::state();
        s.HemoConnection = to;
        if (s.HemoSessionObject && s.HemoSessionObject->IsConnected() && &s.HemoSessionObject->ActiveConnection() == from)
            s.HemoSessionObject->setConnection(to);
    }

    Relay m_relay;
    std::unique_ptr<db::Connection> m_connection;
    db::Connection* m_previous;
};

/// A window fixture as it is, with its session a network away (PostgreSQL only):
/// `using ChargeWindowOverTheNetwork = testsupport::OverTheNetwork<ChargeWindowTest>;`
template <class Fixture>
struct OverTheNetwork : Fixture {
    std::optional<SessionOverRelay> network;
    void SetUp() override {
        Fixture::SetUp();
        if (!TestDb::onPostgres()) GTEST_SKIP() << "PostgreSQL only (HEMO_TEST_PG)";
        network.emplace(this->db);
    }
};

} // namespace testsupport
