#pragma once
#include <QDateTime>
#include <QString>

#include "platform/db/Connection.h"

namespace LUMORA_User {

/// Wrong secrets in a row from this workstation, counted in the database so that
/// starting the program again gives a guesser no new free tries. The sign-in and
/// both validation dialogs count per employee code (they ask for the same access
/// code); the supervisor's gate counts for its one password. After five wrong
/// tries in a row, each further try waits 2, 4, 6 … seconds (at most 30) after the
/// last wrong one, by the database's clock: a try made sooner is refused unchecked,
/// and nothing waits in the program meanwhile. A right answer starts the count again.
/// Codes that name no employee are counted together, on one row per workstation,
/// and never written: such a code may be an access code typed in the wrong box.
class WrongTries {
public:
    enum class Secret { AccessCode, SupervisorPassword };

    /// The count of `secret` on this workstation; `employeeCode` names whose
    /// access code is tried (without regard to case), empty for the supervisor password.
    WrongTries(db::Connection& c, Secret secret, const QString& employeeCode = {});

    /// The seconds before the next try may be checked; 0 when it may be now.
    int secondsToWait();
    /// The same from the counts as countsQuery() read them, with the caller's other
    /// reads (a try's check, which is then not looked at while the try must wait).
    int secondsToWait(const db::Recordset& counts);
    /// The statement that reads this workstation's counts for the code.
    db::Statement countsQuery() const;
    /// The refusal of a try made before its turn.
    static QString waitMessage(int seconds);

    /// Counts a wrong try and writes its audit-trail line (department "HD", `user`,
    /// `remarks`) in one transaction. The remarks never hold the secret typed. For
    /// an access code `user` is the employee code tried: one that names no employee
    /// is written as "(unknown employee code)".
    void failed(const QString& user, const QString& remarks);
    /// Writes the audit-trail line of a try refused unchecked before its turn (the
    /// remarks followed by " (during the wait)"; `user` as for failed()); it counts
    /// for nothing, as nothing was checked.
    void triedTooSoon(const QString& user, const QString& remarks);
    /// A right answer starts the count again.
    void passed();

    /// The wait after so many wrong tries in a row.
    static int waitAfter(int failures);
    /// The name the database keeps this workstation's counts under: its host name.
    static QString workstation();

private:
    void read();
    void take(const db::Recordset& counts);
    QString auditUser(const QString& user) const;

    db::Connection& m_c;
    QString m_secret;
    QString m_employee;
    bool m_accessCode;
    bool m_known = false;      ///< the code names an employee (always, for the supervisor password)
    QString m_key;             ///< the row counted: the employee's code, or '' for codes that name nobody
    int m_failures = -1;       ///< as read() read it; -1 before
    int m_unknownFailures = 0;
    QDateTime m_lastFailure;
};

} // namespace LUMORA_User
