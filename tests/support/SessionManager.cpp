/*
 * Plays the manager's side of XSMP inside the test's event loop. Listening sockets feed accept(),
 * which puts a notifier on each connection; what arrives there goes through IceProcessMessages,
 * and the libraries call State's static callbacks from inside that call. The callbacks reach the
 * shared State through the client data pointer, record the steps of a logout and answer on the
 * spot. askLogout() only starts the exchange, and loggingOut carries it until a cancel or a
 * finished save settles it.
 */
#include "support/SessionManager.h"

#include <QSocketNotifier>

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <cstdio>
#include <cstdlib>

namespace testsupport {

namespace {

// Only a program on this machine, through the local socket, is taken.
Bool localOnly(char* hostName) {
    // Serves both as the libraries' host check and as a filter on listening addresses:
    // local/host:@/tmp/.ICE-unix/42 passes, tcp/host:4000 does not, and a null name becomes an
    // empty one and is refused.
    const QByteArray name(hostName ? hostName : "");
    return name.startsWith("local/") || name.startsWith("unix/") ? True : False;
}

// libICE's own handlers end the process on a broken connection: the test says it instead.
void iceIoError(IceConn) {}
void iceError(IceConn, Bool, int minor, unsigned long, int errorClass, int severity, IcePointer) {
    std::fprintf(stderr, "session manager: ICE error %d on message %d (severity %d)\n", errorClass, minor, severity);
}
void smsError(SmsConn, Bool, int minor, unsigned long, int errorClass, int severity, SmPointer) {
    std::fprintf(stderr, "session manager: XSMP error %d on message %d (severity %d)\n", errorClass, minor, severity);
}

} // namespace

struct SessionManager::State {
    SessionManager* owner = nullptr;
    int count = 0;
    IceListenObj* listening = nullptr;
    QString address;
    SmsConn client = nullptr;
    // True from askLogout() until the program cancels or reports its save done, so one logout gets
    // at most one ShutdownCancelled or Die.
    bool loggingOut = false;
    QStringList messages;
    IceIOErrorHandler previousIoError = nullptr;
    IceErrorHandler previousIceError = nullptr;
    SmsErrorHandler previousSmsError = nullptr;

    static State* of(SmPointer data) { return static_cast<State*>(data); }

    void accept(IceListenObj listener) {
        IceAcceptStatus status;
        // The connection comes back before its handshake is done; the notifier below carries that
        // on too.
        IceConn connection = IceAcceptConnection(listener, &status);
        if (!connection) return;
        auto* readable = new QSocketNotifier(IceConnectionNumber(connection), QSocketNotifier::Read, owner);
        QObject::connect(readable, &QSocketNotifier::activated, owner, [this, connection, readable] {
            const IceProcessMessagesStatus read = IceProcessMessages(connection, nullptr, nullptr);
            if (read == IceProcessMessagesSuccess) return;
            // Switched off at once, since the descriptor is about to be closed or already is, and
            // deleted later because this runs inside its own signal.
            readable->setEnabled(false);
            readable->deleteLater();
            if (read == IceProcessMessagesIOError) {
                // SmsCleanUp frees only the XSMP side, so the ICE connection is closed separately;
                // a failure on another connection leaves client alone.
                if (client && SmsGetIceConnection(client) == connection) {
                    SmsCleanUp(client);
                    client = nullptr;
                }
                // The other end is gone, so closing must not try to negotiate the shutdown with
                // it.
                IceSetShutdownNegotiation(connection, False);
                IceCloseConnection(connection);
            }
            // (IceProcessMessagesConnectionClosed: libICE has closed and freed it.)
        });
    }

    // libSM calls this for each program that starts XSMP. The mask has to name each callback
    // filled in below, and data is the State given to SmsInitialize.
    static Status newClient(SmsConn conn, SmPointer data, unsigned long* mask, SmsCallbacks* callbacks,
                            char** /*failureReason*/) {
        *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
                SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
                SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
                SmsGetPropertiesProcMask;
        callbacks->register_client = {registerClient, data};
        callbacks->interact_request = {interactRequest, data};
        callbacks->interact_done = {interactDone, data};
        callbacks->save_yourself_request = {saveYourselfRequest, data};
        callbacks->save_yourself_phase2_request = {saveYourselfPhase2Request, data};
        callbacks->save_yourself_done = {saveYourselfDone, data};
        callbacks->close_connection = {closeConnection, data};
        callbacks->set_properties = {setProperties, data};
        callbacks->delete_properties = {deleteProperties, data};
        callbacks->get_properties = {getProperties, data};
        of(data)->client = conn;
        return True;
    }
    // A previous id is ignored and a fresh one handed out. Both are heap strings to free here,
    // while the fallback id lives on the stack.
    static Status registerClient(SmsConn conn, SmPointer data, char* previousId) {
        std::free(previousId);
        of(data)->messages << QStringLiteral("RegisterClient");
        char* id = SmsGenerateClientID(conn);
        char fixed[] = "1hemo-logout-test";
        const Status replied = SmsRegisterClientReply(conn, id ? id : fixed);
        std::free(id);
        return replied;
    }
    static void interactRequest(SmsConn conn, SmPointer data, int /*dialogType*/) {
        of(data)->messages << QStringLiteral("InteractRequest");
        SmsInteract(conn);
        of(data)->messages << QStringLiteral("Interact");
    }
    static void interactDone(SmsConn conn, SmPointer data, Bool cancelShutdown) {
        State* s = of(data);
        s->messages << (cancelShutdown ? QStringLiteral("InteractDone cancel-shutdown") : QStringLiteral("InteractDone"));
        if (cancelShutdown && s->loggingOut) {
            // Cleared so that a SaveYourselfDone that follows the cancel is recorded without
            // sending Die.
            s->loggingOut = false;
            SmsShutdownCancelled(conn);
            s->messages << QStringLiteral("ShutdownCancelled");
        }
    }
    static void saveYourselfRequest(SmsConn, SmPointer data, int, Bool, int, Bool, Bool) {
        of(data)->messages << QStringLiteral("SaveYourselfRequest");
    }
    static void saveYourselfPhase2Request(SmsConn conn, SmPointer data) {
        of(data)->messages << QStringLiteral("SaveYourselfPhase2Request");
        SmsSaveYourselfPhase2(conn);
    }
    static void saveYourselfDone(SmsConn conn, SmPointer data, Bool success) {
        State* s = of(data);
        s->messages << (success ? QStringLiteral("SaveYourselfDone success") : QStringLiteral("SaveYourselfDone failure"));
        // The logout goes on: every program has saved, and each is told to end.
        if (s->loggingOut) {
            // Success or failure makes no difference here: either way Die goes out, once.
            s->loggingOut = false;
            SmsDie(conn);
            s->messages << QStringLiteral("Die");
        }
    }
    static void closeConnection(SmsConn conn, SmPointer data, int count, char** reasons) {
        State* s = of(data);
        SmFreeReasons(count, reasons);
        s->messages << QStringLiteral("CloseConnection");
        // Forgotten before SmsCleanUp frees it, so that the destructor and askLogout() do not use
        // a freed connection.
        if (s->client == conn) s->client = nullptr;
        SmsCleanUp(conn);
    }
    static void setProperties(SmsConn, SmPointer, int count, SmProp** properties) {
        // libSM hands over the properties and their array, so both are freed; nothing is kept, and
        // getProperties() returns none.
        for (int i = 0; i < count; ++i) SmFreeProperty(properties[i]);
        std::free(properties);
    }
    static void deleteProperties(SmsConn, SmPointer, int count, char** names) {
        for (int i = 0; i < count; ++i) std::free(names[i]);
        std::free(names);
    }
    static void getProperties(SmsConn conn, SmPointer) { SmsReturnProperties(conn, 0, nullptr); }
};

SessionManager::SessionManager() : d(std::make_unique<State>()) {
    d->owner = this;
    // These handlers are process-wide; the old ones are kept for the destructor, which puts them
    // back even when listening fails below.
    d->previousIoError = IceSetIOErrorHandler(iceIoError);
    d->previousIceError = IceSetErrorHandler(iceError);
    d->previousSmsError = SmsSetErrorHandler(smsError);
    char error[256] = {};
    if (!SmsInitialize("hemo-tests", "1", State::newClient, d.get(), localOnly, sizeof error, error) ||
        !IceListenForConnections(&d->count, &d->listening, sizeof error, error)) {
        std::fprintf(stderr, "session manager: %s\n", error);
        return;
    }
    QStringList local;
    for (int i = 0; i < d->count; ++i) {
        IceListenObj listener = d->listening[i];
        // Asked while the ICE connection is set up, as the localOnly given to SmsInitialize is for
        // XSMP on top of it. It lets a local program in without an authentication cookie.
        IceSetHostBasedAuthProc(listener, localOnly);
        char* id = IceGetListenConnectionString(listener);
        const bool onThisMachine = localOnly(id);
        if (onThisMachine) local << QString::fromLatin1(id);
        std::free(id);
        // (A connection through the network is never taken.)
        if (!onThisMachine) continue;
        auto* incoming = new QSocketNotifier(IceGetListenConnectionNumber(listener), QSocketNotifier::Read, this);
        connect(incoming, &QSocketNotifier::activated, this, [this, listener] { d->accept(listener); });
    }
    d->address = local.join(QLatin1Char(','));
}

SessionManager::~SessionManager() {
    if (d->client) {
        IceConn connection = SmsGetIceConnection(d->client);
        SmsCleanUp(d->client);
        IceSetShutdownNegotiation(connection, False);
        IceCloseConnection(connection);
    }
    // The notifiers go before the listening sockets they watch are closed, and the handlers are
    // restored last, so that errors while closing still reach the ones set here.
    qDeleteAll(findChildren<QSocketNotifier*>());
    if (d->listening) IceFreeListenObjs(d->count, d->listening);
    IceSetIOErrorHandler(d->previousIoError);
    IceSetErrorHandler(d->previousIceError);
    SmsSetErrorHandler(d->previousSmsError);
}

QString SessionManager::address() const { return d->address; }

QStringList SessionManager::messages() const { return d->messages; }

// client is set before the program registers, and messages outlast the connection, so both are
// asked.
bool SessionManager::registered() const { return d->client && d->messages.contains(QStringLiteral("RegisterClient")); }

void SessionManager::askLogout() {
    if (!d->client) return;
    // Only the request goes out here; the answers arrive through the notifiers, so the caller has
    // to run the event loop before messages() shows them.
    d->loggingOut = true;
    SmsSaveYourself(d->client, SmSaveBoth, True, SmInteractStyleAny, False);
    d->messages << QStringLiteral("SaveYourself");
}

} // namespace testsupport
