#pragma once
#include "clsGlobal.h"

#include <QString>
#include <QStringList>

namespace db { class Connection; }

namespace Tirranel {

/// The hospital system's dialysis session component: it carries the dialysis
/// session between the unit's windows. Its own operations come first; after
/// them it offers every operation of clsGlobal, which run on the connection
/// handed to it (the session's connection until one is handed over).
class clshemomain : public clsGlobal {
public:
    clshemomain() = default;
    explicit clshemomain(const QString& serverName) : m_serverName(serverName) {}
    clshemomain(const clshemomain&) = delete;
    clshemomain& operator=(const clshemomain&) = delete;

    /// The server name the component was created with (start-up gives none).
    QString ServerName() const { return m_serverName; }
    void setServerName(const QString& v) { m_serverName = v; }

    /// The program identifier the hospital system creates the component by.
    static QString ProgramID() { return QStringLiteral("Tirranel.clshemomain"); }

    /// Whether a connection was handed to the component.
    bool IsConnected() const { return m_connection != nullptr; }

    /// Empties the session that the pickers hand over: patient numbers and type,
    /// request number, and the new-sheet flag.
    void ClearSession();

    /// Empties the cash patient's particulars.
    void ClearCashPatient() { clearCashPatient(); }

    /// Whether a patient's session is being carried (an ID number is set).
    bool HasSession() const { return !strGlobalIdnum().isEmpty(); }

    /// Hands the component the connection every later operation works on; the
    /// caller keeps it open for as long as the component is used.
    void setConnection(db::Connection* connection) { m_connection = connection; }

    /// The connection the operations work on.
    db::Connection& ActiveConnection() { return connection(); }

    /// The name of a unit package; empty when the code is none.
    QString PackageName(const QString& code);

    /// The unit's package codes, sorted.
    QStringList PackageCodes();

    /// Whether a department code typed in a charge grid is one of the unit's
    /// package codes (Hemodialysis..tbHemoPackage). The code counts exactly as
    /// typed, as the package expansion reads it. Callers pass 0 as the second
    /// value; it does not change the answer.
    bool IsPackageCode(const QString& dept, int kind = 0);

protected:
    db::Connection& connection() override;

private:
    QString m_serverName;
    db::Connection* m_connection = nullptr;
};

} // namespace Tirranel

namespace session {

/// The session's dialysis session component (State::HemoSessionObject); an
/// empty one is created in its place when it is used while empty.
Tirranel::clshemomain& HemoSessionObject();

} // namespace session
