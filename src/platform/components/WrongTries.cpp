#include "WrongTries.h"

#include <QSysInfo>

#include <algorithm>

#include "platform/db/Connection.h"

namespace LUMORA_User {

namespace {

constexpr int kFreeTries = 5;
constexpr int kStepSeconds = 2;
constexpr int kLongestWait = 30;
constexpr int kCodeLength = 50;   // the count's and the audit line's column

constexpr auto kRead = "select Failures, LastFailure from Password..tbWrongTries "
                       "where Workstation = ? and Secret = ? and EmployeeID = ?";
constexpr auto kAddRow = "insert into Password..tbWrongTries (Workstation, Secret, EmployeeID, Failures) "
                         "values (?, ?, ?, 0) on conflict (Workstation, Secret, EmployeeID) do nothing";
constexpr auto kAddFailure = "update Password..tbWrongTries set Failures = Failures + 1, LastFailure = ? "
                             "where Workstation = ? and Secret = ? and EmployeeID = ?";
constexpr auto kClear = "delete from Password..tbWrongTries where Workstation = ? and Secret = ? and EmployeeID = ?";
constexpr auto kAudit = "Clinical_Area..spSaveUserLogs";

} // namespace

WrongTries::WrongTries(db::Connection& c, Secret secret, const QString& employeeCode)
    : m_c(c),
      m_secret(secret == Secret::AccessCode ? QStringLiteral("AccessCode") : QStringLiteral("SupervisorPassword")),
      m_employee(employeeCode.trimmed().toUpper().left(kCodeLength)) {
    // No employee code is an empty one, never a Null: it is part of the key.
    if (m_employee.isNull())
        m_employee = QStringLiteral("");
}

int WrongTries::waitAfter(int failures) {
    if (failures < kFreeTries)
        return 0;
    return std::min(kStepSeconds * (failures - kFreeTries + 1), kLongestWait);
}

int WrongTries::secondsToWait() {
    const db::Recordset rs = m_c.query(QString::fromLatin1(kRead), {workstation(), m_secret, m_employee});
    m_failures = rs.Eof() ? 0 : int(rs.integer(QStringLiteral("Failures")));
    const int wait = waitAfter(m_failures);
    const QDateTime last = rs.Eof() ? QDateTime() : rs.dateTime(QStringLiteral("LastFailure"));
    if (wait == 0 || !last.isValid())
        return 0;
    // A clock set back counts as no time passed.
    const qint64 passed = std::max<qint64>(0, last.secsTo(m_c.now()));
    return int(std::max<qint64>(0, wait - passed));
}

QString WrongTries::waitMessage(int seconds) {
    return seconds == 1 ? QStringLiteral("Wait 1 second before trying again.")
                        : QStringLiteral("Wait %1 seconds before trying again.").arg(seconds);
}

void WrongTries::failed(const QString& user, const QString& remarks) {
    const QString ws = workstation();
    db::Transaction tx(m_c);
    m_c.send(QString::fromLatin1(kAddRow), {ws, m_secret, m_employee});
    m_c.send(QString::fromLatin1(kAddFailure), {m_c.now(), ws, m_secret, m_employee});
    m_c.call(QString::fromLatin1(kAudit), {QStringLiteral("HD"), user.left(kCodeLength), remarks});
    tx.commit();
    m_failures = -1;
}

void WrongTries::passed() {
    // Nothing to clear when the count read before the try was empty.
    if (m_failures != 0)
        m_c.send(QString::fromLatin1(kClear), {workstation(), m_secret, m_employee});
    m_failures = 0;
}

QString WrongTries::workstation() {
    const QString host = QSysInfo::machineHostName().trimmed();
    return host.isEmpty() ? QStringLiteral("(unnamed)") : host.left(100);
}

} // namespace LUMORA_User
