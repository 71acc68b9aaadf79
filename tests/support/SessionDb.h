#pragma once
#include "TestDb.h"

namespace testsupport {

/// A fresh database with the session wired to it: every session value at its
/// default and session::db() on this database. The session is reset again
/// afterwards so no test sees another's values.
class SessionDb : public TestDb {
public:
    SessionDb();
    ~SessionDb();
};

} // namespace testsupport
