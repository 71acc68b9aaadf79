/*
 * Points the global session state at a test's own database, and signs the nurse in through the
 * real dialog.
 */
#include "SessionDb.h"

#include "platform/components/clsCurrentUser.h"
#include "session/Session.h"
#include "support/SignIn.h"

namespace testsupport {

SessionDb::SessionDb() {
    session::reset();
    session::state().HemoConnection = &conn();
}

SessionDb::~SessionDb() { session::reset(); }

bool signInDemoNurse(const QDateTime& clock) {
    auto& s = session::state();
    s.CurrentUser = std::make_unique<LUMORA_User::clsCurrentUser>();
    // Set up first: ShowMain brings up the dialog that this answer is waiting for.
    whenSignIn("1001", "nurse1");
    s.CurrentUser->ShowMain();
    if (!s.CurrentUser->Connected()) return false;
    s.HemoConnection = s.CurrentUser->SQLConnection();
    s.HemoConnection->pinClock(clock);
    return true;
}

} // namespace testsupport
