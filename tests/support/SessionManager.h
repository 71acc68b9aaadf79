#pragma once
// A desktop's session manager as far as a logout goes, for the tests: it speaks XSMP
// (libSM over libICE) on a local socket, in the test's own event loop. A program started
// with SESSION_MANAGER set to address() registers with it; askLogout() asks that program
// to save itself as a logout does (shutdown, any interaction, not fast), grants the
// interaction it asks for, and goes on as a desktop does: a cancel of the shutdown is
// told back to the program, and a save done without one is followed by Die.
#include <QObject>
#include <QStringList>

#include <memory>

namespace testsupport {

class SessionManager : public QObject {
public:
    SessionManager();
    ~SessionManager() override;
    SessionManager(const SessionManager&) = delete;
    SessionManager& operator=(const SessionManager&) = delete;

    /// The value of SESSION_MANAGER that reaches this manager; empty when it could not listen.
    QString address() const;
    /// What the program said and was told, in order: "RegisterClient", "InteractRequest",
    /// "InteractDone" (with " cancel-shutdown" when it cancelled the logout), "SaveYourselfDone"
    /// (with " success" or " failure"), "CloseConnection"; and "SaveYourself", "Interact",
    /// "ShutdownCancelled", "Die" for what the manager sent.
    QStringList messages() const;
    /// Whether a program is registered and still connected.
    bool registered() const;
    /// Asks the registered program to save itself for a logout.
    void askLogout();

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace testsupport
