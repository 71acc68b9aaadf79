#pragma once
#include "TestDb.h"

#include <QDateTime>

namespace testsupport {

/// A fresh database with the session wired to it: every session value at its
/// default and session::db() on this database. The session is reset again
/// afterwards so no test sees another's values.
class SessionDb : public TestDb {
public:
    SessionDb();
    ~SessionDb();
};

/// Signs the demo unit's nurse (employee 1001) in through the current-user
/// component, as a user does, and makes its connection the session's, its
/// clock pinned at the time given. Needs the demo unit and a
/// ComponentOnTestDb; true when the sign-in succeeded.
bool signInDemoNurse(const QDateTime& clock);

} // namespace testsupport
