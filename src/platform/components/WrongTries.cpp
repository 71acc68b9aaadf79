#include "WrongTries.h"

#include <QDateTime>
#include <QSysInfo>

#include <algorithm>

#include "platform/db/Connection.h"

namespace LUMORA_User {

namespace {

constexpr int kFreeTries = 5;
constexpr int kStepSeconds = 2;
constexpr int kLongestWait = 30;
constexpr int kCodeLength = 50;   // the count's and the audit line's column

// Whether the code names an employee, with the count kept for it and the one
// kept for every unknown code (EmployeeID '', which no employee has).
constexpr auto kRead = "select k.Known, w.EmployeeID, w.Failures, w.LastFailure "
                       "from (select count(*) as Known from Password..tbPasswordMaster "
                       "where upper(EmployeeID) = upper(?)) k "
                       "left join Password..tbWrongTries w on w.Workstation = ? and w.Secret = ? "
                       "and w.EmployeeID in (?, '')";
constexpr auto kAddRow = "insert into Password..tbWrongTries (Workstation, Secret, EmployeeID, Failures) "
                         "values (?, ?, ?, 0) on conflict (Workstation, Secret, EmployeeID) do nothing";
constexpr auto kAddFailure = "update Password..tbWrongTries set Failures = Failures + 1, LastFailure = ? "
                             "where Workstation = ? and Secret = ? and EmployeeID = ?";
constexpr auto kClear = "delete from Password..tbWrongTries where Workstation = ? and Secret = ? "
                        "and EmployeeID in (?, '')";
constexpr auto kAudit = "Clinical_Area..spSaveUserLogs";
const QString kUnknownEmployee = QStringLiteral("(unknown employee code)");

} // namespace

WrongTries::WrongTries(db::Connection& c, Secret secret, const QString& employeeCode)
    : m_c(c),
      m_secret(secret == Secret::AccessCode ? QStringLiteral("AccessCode") : QStringLiteral("SupervisorPassword")),
      m_employee(employeeCode.trimmed().toUpper().left(kCodeLength)),
      m_accessCode(secret == Secret::AccessCode) {
    // No employee code is an empty one, never a Null: it is part of the key.
    if (m_employee.isNull())
        m_employee = QStringLiteral("");
}

db::Statement WrongTries::countsQuery() const {
    return {QString::fromLatin1(kRead), {m_employee, workstation(), m_secret, m_employee}};
}

void WrongTries::read() {
    const db::Statement counts = countsQuery();
    take(m_c.query(counts.sql, counts.params));
}

void WrongTries::take(const db::Recordset& rs) {
    m_known = !m_accessCode || rs.integer(QStringLiteral("Known")) > 0;
    // Every unknown code is counted on one row: a typed secret never becomes a
    // key, the rows stay one per workstation, and a guesser's run of codes that
    // name nobody still waits its turn like a run of wrong access codes.
    m_key = m_known ? m_employee : QStringLiteral("");
    m_failures = 0;
    m_unknownFailures = 0;
    m_lastFailure = QDateTime();
    for (db::Recordset row = rs; !row.Eof(); row.MoveNext()) {
        if (row.isNull(QStringLiteral("EmployeeID")))
            continue;
        const QString key = row.text(QStringLiteral("EmployeeID"));
        const int failures = int(row.integer(QStringLiteral("Failures")));
        if (key == m_key) {
            m_failures = failures;
            m_lastFailure = row.dateTime(QStringLiteral("LastFailure"));
        }
        if (key.isEmpty())
            m_unknownFailures = failures;
    }
}

int WrongTries::waitAfter(int failures) {
    if (failures < kFreeTries)
        return 0;
    return std::min(kStepSeconds * (failures - kFreeTries + 1), kLongestWait);
}

int WrongTries::secondsToWait() {
    const db::Statement counts = countsQuery();
    return secondsToWait(m_c.query(counts.sql, counts.params));
}

int WrongTries::secondsToWait(const db::Recordset& counts) {
    take(counts);
    const int wait = waitAfter(m_failures);
    if (wait == 0 || !m_lastFailure.isValid())
        return 0;
    // A clock set back counts as no time passed.
    const qint64 passed = std::max<qint64>(0, m_lastFailure.secsTo(m_c.now()));
    return int(std::max<qint64>(0, wait - passed));
}

QString WrongTries::waitMessage(int seconds) {
    return seconds == 1 ? QStringLiteral("Wait 1 second before trying again.")
                        : QStringLiteral("Wait %1 seconds before trying again.").arg(seconds);
}

QString WrongTries::auditUser(const QString& user) const {
    return m_known ? user.left(kCodeLength) : kUnknownEmployee;
}

void WrongTries::failed(const QString& user, const QString& remarks) {
    if (m_failures < 0)
        read();
    const QString ws = workstation();
    db::Transaction tx(m_c);
    m_c.send(QString::fromLatin1(kAddRow), {ws, m_secret, m_key});
    m_c.send(QString::fromLatin1(kAddFailure), {m_c.now(), ws, m_secret, m_key});
    m_c.call(QString::fromLatin1(kAudit), {QStringLiteral("HD"), auditUser(user), remarks});
    tx.commit();
    m_failures = -1;
}

void WrongTries::triedTooSoon(const QString& user, const QString& remarks) {
    if (m_failures < 0)
        read();
    m_c.call(QString::fromLatin1(kAudit),
             {QStringLiteral("HD"), auditUser(user), remarks + QStringLiteral(" (during the wait)")});
}

void WrongTries::passed() {
    if (m_failures < 0)
        read();
    // Nothing to clear when the counts read before the try were empty. A right
    // code ends the run of unknown codes too: they were most likely its own typos.
    if (m_failures != 0 || m_unknownFailures != 0)
        m_c.send(QString::fromLatin1(kClear), {workstation(), m_secret, m_key});
    m_failures = 0;
    m_unknownFailures = 0;
}

QString WrongTries::workstation() {
    const QString host = QSysInfo::machineHostName().trimmed();
    return host.isEmpty() ? QStringLiteral("(unnamed)") : host.left(100);
}

} // namespace LUMORA_User
