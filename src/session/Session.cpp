#include "Session.h"

#include "platform/components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "platform/reporting/Report.h"

namespace session {

namespace {
State& instance() {
    static State s;
    return s;
}
} // namespace

State& state() { return instance(); }

void reset() {
    instance() = State();
}

db::Connection& db() {
    State& s = instance();
    if (!s.HemoConnection) throw ::db::Error(QStringLiteral("There is no open database connection."));
    return *s.HemoConnection;
}

QString CurrentEmployeeCode() {
    const State& s = instance();
    return s.CurrentUser ? s.CurrentUser->EmployeeCode() : s.SignedInEmployeeCode;
}

} // namespace session
