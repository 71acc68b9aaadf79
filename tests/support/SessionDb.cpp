#include "SessionDb.h"

#include "session/Session.h"

namespace testsupport {

SessionDb::SessionDb() {
    session::reset();
    session::state().HemoConnection = &conn();
}

SessionDb::~SessionDb() { session::reset(); }

} // namespace testsupport
