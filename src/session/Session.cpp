#include "Session.h"
#include "WritesInDoubt.h"

#include "platform/components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "platform/reporting/Report.h"
#include "platform/ui/BoxInTransaction.h"

namespace session {

namespace {
// Made once and never destroyed with the program's statics. A program that Qt ends
// with exit() (it does when its display goes away: the X server ended, a remote
// desktop dropped) runs the statics' destructors with its windows and Qt's own
// globals half gone, and closing the connection there crashed. The program lets go
// of the session in main()'s own scope; see releaseConnection() for exit().
State& instance() {
    static State* const s = [] {
        signStepsBySession();
        auto* made = new State;
        // Every message box asks first whether a transaction of the session is open.
        ui::setTransactionOpen([] {
            const State& now = instance();
            return now.HemoConnection && now.HemoConnection->transactionDepth() > 0;
        });
        return made;
    }();
    return *s;
}
} // namespace

State& state() { return instance(); }

void reset() {
    instance() = State();
}

void releaseConnection() {
    State& s = instance();
    s.HemoConnection = nullptr;
    s.CurrentUser.reset();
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
