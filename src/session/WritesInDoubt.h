#pragma once
#include <QString>

namespace db { struct KeptWrite; }

namespace session {

/// Steps are signed by the window they are taken in (its title) and the employee
/// signed in, on every connection of the program (see db::setStepSigner).
void signStepsBySession();

/// What the nurse reads of a write whose answer was lost when the program last
/// ran (a crash, a kill, a power cut), once the database has been asked: stored,
/// not stored, or not known yet.
QString writeLeftInDoubtMessage(const db::KeptWrite& write, bool stored, bool known);

/// Asks the database what became of each write that an earlier run left in doubt
/// (see db::Connection::writesInDoubt) and tells the nurse, naming each by its
/// window and time. What cannot be asked yet stays for the next start.
void tellWritesLeftInDoubt();

} // namespace session
