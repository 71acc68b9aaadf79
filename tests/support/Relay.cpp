#include "Relay.h"

#include "TestDb.h"

#include "hospitaldb/Schema.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/filter.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// The start-up packets that ask for an encrypted session (length 8, then the code).
constexpr quint32 kSslRequest = 80877103;
constexpr quint32 kGssEncRequest = 80877104;
// The start-up packet that asks the server to cancel a session's statement: length 16,
// this code, then the session's process id and secret key.
constexpr quint32 kCancelRequest = 80877102;

quint32 bigEndian32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}

// "commit", whatever its case, blanks and closing semicolon.
bool isCommitText(std::string_view sql) {
    auto trim = [](std::string_view s) {
        while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
        while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
        return s;
    };
    sql = trim(sql);
    if (!sql.empty() && sql.back() == ';') sql = trim(sql.substr(0, sql.size() - 1));
    constexpr std::string_view commit = "commit";
    return sql.size() == commit.size() &&
           std::equal(sql.begin(), sql.end(), commit.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// The statement text of a client's message: a simple query ('Q': the text), or a
// Parse ('P': the statement's name, then the text). Empty for any other message.
std::string_view queryText(const char* message, size_t length) {
    if (length < 6 || (message[0] != 'Q' && message[0] != 'P')) return {};
    const char* at = message + 5;
    const char* end = message + length;
    if (message[0] == 'P') {
        at = static_cast<const char*>(std::memchr(at, '\0', size_t(end - at)));
        if (!at) return {};
        ++at;
    }
    const char* stop = static_cast<const char*>(std::memchr(at, '\0', size_t(end - at)));
    return stop ? std::string_view(at, size_t(stop - at)) : std::string_view();
}

void setNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

void setNoDelay(int fd) {
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// The socket's system drops everything that reaches it, acknowledging nothing: the
// other side's system hears nothing more from this end, as over a pulled cable.
void deafen(int fd) {
    if (fd < 0) return;
    sock_filter dropAll[] = {{BPF_RET | BPF_K, 0, 0, 0}};
    const sock_fprog program{1, dropAll};
    ::setsockopt(fd, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program);
}

// Bytes on their way one direction: held until due (the delay), then written.
struct Way {
    struct Held {
        Clock::time_point due;
        std::string bytes;
    };
    std::string partial;        // read, but not yet a whole protocol message
    std::deque<Held> held;      // whole messages waiting for their time
    std::string due;            // due, not yet taken by the other side
    bool ended = false;         // the sending side closed
};

// One client connection and its connection to the server.
struct Link {
    int client = -1;
    int server = -1;
    Way up;      // client to server
    Way down;    // server to client
    bool startup = true;           // the client's first packets carry no message type
    bool clientHeard = true;       // the client got something since its last send
    bool awaitingCommit = false;   // a commit went up to be cut after: the server's answer is kept back
    bool commitRefused = false;    // the server refused something on the way to that commit
    bool closed = false;
    bool deaf = false;             // silent: its end can only be told by a reset
    bool heldBack = false;         // nothing more passes either way (see Cut::CommitHeld)
    bool holdAnswer = false;       // the commit's answer, and all after it, to be held back
    bool keepServer = false;       // the client's end closes only the client's side

    // The client's side alone: the server's session lives on, what it sends read and dropped.
    void closeClient() {
        if (client >= 0) ::close(client);
        client = -1;
        up.ended = true;   // (what it sent before still goes on)
        down.held.clear();
        down.due.clear();
        heldBack = true;
    }
    bool encrypted = false;        // its session is encrypted end to end: its bytes pass unread

    void close() {
        for (int fd : {client, server}) {
            if (fd < 0) continue;
            if (deaf) {
                // A close would never get through: what it sent is still unacknowledged.
                const linger reset{1, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            }
            ::close(fd);
        }
        client = server = -1;
        closed = true;
    }
};

enum class Armed { None, BeforeCommit, AfterCommit, CommitHeld, AnswerHeld };

} // namespace

struct Relay::Impl {
    sockaddr_storage target{};
    socklen_t targetLength = 0;
    int listener = -1;
    int wake = -1;
    int port = 0;

    std::atomic<quint64> roundTrips{0};
    std::atomic<int> delayMs{0};
    std::atomic<Armed> armed{Armed::None};
    std::atomic<int> cuts{0};
    std::atomic<bool> heldOff{false};
    std::atomic<bool> passingEncryption{false};
    std::atomic<bool> keepClients{false};
    std::atomic<bool> keepServers{false};
    std::atomic<int> serverCloses{0};
    std::atomic<int> sessionsStarted{0};
    std::atomic<int> startsToRefuse{0};
    std::atomic<int> startsRefused{0};
    mutable std::mutex keysMutex;
    std::vector<SessionKey> sessionKeys;      // under keysMutex
    std::vector<SessionKey> cancelRequests;   // under keysMutex
    std::atomic<bool> keepingStatements{false};
    QStringList statements;                   // under keysMutex
    std::atomic<bool> stopping{false};
    bool silent = false;   // the relay's thread alone touches it

    // Work handed to the relay's thread by others, and the count of what it finished.
    std::mutex mutex;
    std::condition_variable finished;
    std::vector<std::function<void()>> tasks;
    quint64 tasksGiven = 0;
    quint64 tasksDone = 0;

    std::vector<std::unique_ptr<Link>> links;   // the relay's thread alone touches these
    std::string version;                        // the server's version as told; empty: its own
    std::thread thread;

    Impl(const QString& host, int serverPort);
    ~Impl();
    void run();
    void runOnRelayThread(std::function<void()> task);
    void accept();
    void fromClient(Link& l, const char* data, size_t n, Clock::time_point now);
    void fromServer(Link& l, const char* data, size_t n, Clock::time_point now);
    void cut(Link& l) {
        ++cuts;   // counted before the client can hear of it
        if (keepServers) l.closeClient();
        else l.close();
    }
    bool readInto(Link& l, bool fromClientSide, Clock::time_point now);
    // Whether the start under way is one to refuse as a starting server does (counted off).
    bool takeStartToRefuse() {
        int left = startsToRefuse;
        while (left > 0 && !startsToRefuse.compare_exchange_weak(left, left - 1)) {
        }
        return left > 0;
    }
    void refuseAsStarting(Link& l);
    void deliver(Link& l, Way& w, bool toClient, Clock::time_point now);
    Clock::duration delay() const { return std::chrono::milliseconds(delayMs.load()); }
};

Relay::Impl::Impl(const QString& host, int serverPort) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const QByteArray service = QByteArray::number(serverPort);
    if (::getaddrinfo(host.toUtf8().constData(), service.constData(), &hints, &found) != 0 || !found)
        throw std::runtime_error("the relay cannot find the server " + host.toStdString());
    std::memcpy(&target, found->ai_addr, found->ai_addrlen);
    targetLength = found->ai_addrlen;
    ::freeaddrinfo(found);

    listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof any;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0 ||
        ::listen(listener, 64) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&any), &length) != 0) {
        const std::string why = std::strerror(errno);
        if (listener >= 0) ::close(listener);
        throw std::runtime_error("the relay cannot listen: " + why);
    }
    port = ntohs(any.sin_port);
    wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    thread = std::thread([this] { run(); });
}

Relay::Impl::~Impl() {
    stopping = true;
    const quint64 one = 1;
    [[maybe_unused]] const auto written = ::write(wake, &one, sizeof one);
    thread.join();
    for (auto& l : links) l->close();
    ::close(listener);
    ::close(wake);
}

void Relay::Impl::runOnRelayThread(std::function<void()> task) {
    std::unique_lock lock(mutex);
    tasks.push_back(std::move(task));
    const quint64 ticket = ++tasksGiven;
    const quint64 one = 1;
    [[maybe_unused]] const auto written = ::write(wake, &one, sizeof one);
    finished.wait(lock, [&] { return tasksDone >= ticket; });
}

void Relay::Impl::run() {
    std::vector<pollfd> polled;
    while (!stopping) {
        // Wait for bytes, room to write, or the next held bytes' time.
        polled.clear();
        polled.push_back({wake, POLLIN, 0});
        polled.push_back({listener, POLLIN, 0});
        int timeout = -1;
        const Clock::time_point before = Clock::now();
        auto waitFor = [&](const Way& w) {
            if (w.held.empty()) return;
            const auto ms = std::chrono::ceil<std::chrono::milliseconds>(w.held.front().due - before).count();
            const int until = int(std::max<long long>(0, ms));
            timeout = timeout < 0 ? until : std::min(timeout, until);
        };
        for (const auto& l : links) {
            // Silent: nothing read, nothing written, nothing held is due.
            polled.push_back({l->up.ended || silent || l->client < 0 ? -1 : l->client,
                              short(POLLIN | (l->down.due.empty() ? 0 : POLLOUT)), 0});
            polled.push_back({l->down.ended || silent ? -1 : l->server,
                              short(POLLIN | (l->up.due.empty() ? 0 : POLLOUT)), 0});
            if (silent) continue;
            waitFor(l->up);
            waitFor(l->down);
        }
        if (::poll(polled.data(), polled.size(), timeout) < 0 && errno != EINTR) break;
        const Clock::time_point now = Clock::now();

        if (polled[0].revents) {
            quint64 count = 0;
            [[maybe_unused]] const auto read = ::read(wake, &count, sizeof count);
            std::vector<std::function<void()>> given;
            {
                std::lock_guard lock(mutex);
                given.swap(tasks);
            }
            for (auto& task : given) task();
            std::lock_guard lock(mutex);
            tasksDone += given.size();
            finished.notify_all();
        }
        const size_t polledLinks = (polled.size() - 2) / 2;
        for (size_t i = 0; i < polledLinks && i < links.size(); ++i) {
            Link& l = *links[i];
            if (!l.closed && polled[2 + 2 * i].revents && !readInto(l, true, now)) l.close();
            if (!l.closed && polled[3 + 2 * i].revents && !readInto(l, false, now)) l.close();
        }
        for (auto& l : links) {
            if (silent) break;
            if (!l->closed) deliver(*l, l->up, false, now);
            if (!l->closed) deliver(*l, l->down, true, now);
            // A side that closed ends the link once what it sent has gone on (a held
            // link's server side stays, when asked to).
            if (!l->closed && l->client >= 0 && l->up.ended && l->up.held.empty() && l->up.due.empty()) {
                if (l->keepServer) l->closeClient();
                else l->close();
            }
            if (!l->closed && l->down.ended && l->down.held.empty() && l->down.due.empty() && l->server >= 0) {
                ++serverCloses;
                if (!keepClients) {
                    l->close();
                } else {
                    // The server's close is not passed on: its client hears no more.
                    ::close(l->server);
                    l->server = -1;
                }
            }
        }
        links.erase(std::remove_if(links.begin(), links.end(), [](const auto& l) { return l->closed; }), links.end());
        if (polled[1].revents) accept();
    }
}

void Relay::Impl::accept() {
    for (;;) {
        const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return;
        if (heldOff) {
            ::close(client);
            continue;
        }
        if (silent) {
            // Taken, and never carried anywhere.
            deafen(client);
            auto l = std::make_unique<Link>();
            l->client = client;
            l->deaf = true;
            links.push_back(std::move(l));
            continue;
        }
        const int server = ::socket(target.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (server < 0 || ::connect(server, reinterpret_cast<const sockaddr*>(&target), targetLength) != 0) {
            if (server >= 0) ::close(server);
            ::close(client);
            continue;
        }
        for (int fd : {client, server}) {
            setNonBlocking(fd);
            setNoDelay(fd);
        }
        auto l = std::make_unique<Link>();
        l->client = client;
        l->server = server;
        links.push_back(std::move(l));
    }
}

// Reads what one side sent; false when the link is to be closed at once.
bool Relay::Impl::readInto(Link& l, bool fromClientSide, Clock::time_point now) {
    char buffer[65536];
    const ssize_t n = ::read(fromClientSide ? l.client : l.server, buffer, sizeof buffer);
    if (n < 0) return errno == EAGAIN || errno == EINTR;
    if (n == 0) {
        (fromClientSide ? l.up : l.down).ended = true;
        return true;
    }
    if (fromClientSide) fromClient(l, buffer, size_t(n), now);
    else fromServer(l, buffer, size_t(n), now);
    return true;
}

// The client's bytes go on whole message by whole message: a commit is found
// in them, and a request for encryption is answered here.
void Relay::Impl::fromClient(Link& l, const char* data, size_t n, Clock::time_point now) {
    if (l.heldBack) return;
    if (l.clientHeard) {
        ++roundTrips;
        l.clientHeard = false;
    }
    if (l.encrypted) {
        l.up.held.push_back({now + delay(), std::string(data, n)});
        return;
    }
    std::string& b = l.up.partial;
    b.append(data, n);
    std::string onward;
    size_t at = 0;
    for (;;) {
        const size_t left = b.size() - at;
        size_t length = 0;
        if (l.startup) {
            // Length, then a code: the start-up message, or a request for encryption.
            if (left < 8) break;
            length = bigEndian32(&b[at]);
            if (length < 8) return l.close();
            if (left < length) break;
            const quint32 code = bigEndian32(&b[at + 4]);
            if (length == 8 && code == kSslRequest && passingEncryption) {
                // The server answers, and what follows is the encrypted session's.
                l.encrypted = true;
                onward.append(b, at, b.size() - at);
                at = b.size();
                break;
            }
            if (length == 8 && (code == kSslRequest || code == kGssEncRequest)) {
                l.down.held.push_back({now + 2 * delay(), std::string(1, 'N')});
                at += length;
                continue;
            }
            if (length == 16 && code == kCancelRequest) {
                std::lock_guard lock(keysMutex);
                cancelRequests.push_back({bigEndian32(&b[at + 8]), bigEndian32(&b[at + 12])});
            } else if (takeStartToRefuse()) {
                ++startsRefused;
                refuseAsStarting(l);
                return;
            } else {
                ++sessionsStarted;
            }
            l.startup = false;
        } else {
            // A type byte, then a length that counts itself.
            if (left < 5) break;
            length = 1 + size_t(bigEndian32(&b[at + 1]));
            if (length < 5) return l.close();
            if (left < length) break;
            const std::string_view text = queryText(&b[at], length);
            if (keepingStatements && !text.empty()) {
                std::lock_guard lock(keysMutex);
                statements << QString::fromUtf8(text.data(), qsizetype(text.size()));
            }
            if (isCommitText(text)) {
                switch (armed.exchange(Armed::None)) {
                case Armed::BeforeCommit:
                    return cut(l);
                case Armed::AfterCommit:
                    l.awaitingCommit = true;
                    break;
                case Armed::CommitHeld:
                    // What came before the commit goes on; the commit and all after it never do.
                    ++cuts;
                    l.heldBack = true;
                    l.keepServer = true;
                    b.clear();
                    if (!onward.empty()) l.up.held.push_back({now + delay(), std::move(onward)});
                    return;
                case Armed::AnswerHeld:
                    l.holdAnswer = true;
                    l.keepServer = true;
                    break;
                case Armed::None:
                    break;
                }
            }
        }
        onward.append(b, at, length);
        at += length;
    }
    b.erase(0, at);
    if (!onward.empty()) l.up.held.push_back({now + delay(), std::move(onward)});
}

// The server's bytes go on whole message by whole message, except the answer to
// a commit that is to be cut after: the link is closed when it comes.
void Relay::Impl::fromServer(Link& l, const char* data, size_t n, Clock::time_point now) {
    if (l.heldBack) return;   // read, and dropped
    if (l.holdAnswer) {
        // From the commit's answer on, nothing reaches the client (what came before it was passed on already).
        ++cuts;
        l.heldBack = true;
        return;
    }
    if (l.encrypted) {
        l.down.held.push_back({now + delay(), std::string(data, n)});
        return;
    }
    std::string& b = l.down.partial;
    b.append(data, n);
    std::string onward;
    size_t at = 0;
    while (b.size() - at >= 5) {
        const size_t length = 1 + size_t(bigEndian32(&b[at + 1]));
        if (length < 5) return l.close();
        if (b.size() - at < length) break;
        // ParameterStatus: the name, the value, each ended by a zero byte.
        constexpr std::string_view versionName("server_version\0", 15);
        if (b[at] == 'S' && !version.empty() && std::string_view(&b[at + 5], length - 5).substr(0, 15) == versionName) {
            const std::string payload = std::string(versionName) + version + '\0';
            const quint32 told = quint32(4 + payload.size());
            onward += 'S';
            for (int shift : {24, 16, 8, 0}) onward += char((told >> shift) & 0xFF);
            onward += payload;
        } else if (b[at] == 'K' && length == 13) {
            // BackendKeyData: the session's process id and secret key.
            {
                std::lock_guard lock(keysMutex);
                sessionKeys.push_back({bigEndian32(&b[at + 5]), bigEndian32(&b[at + 9])});
            }
            onward.append(b, at, length);
        } else if (l.awaitingCommit) {
            // CommandComplete of the commit ("COMMIT", or "ROLLBACK" in a failed
            // transaction); after a refusal, the commit will not run: ReadyForQuery.
            const char type = b[at];
            const std::string_view tag(&b[at + 5], length - 5);
            if (type == 'E') l.commitRefused = true;
            if ((type == 'C' && (tag.rfind("COMMIT", 0) == 0 || tag.rfind("ROLLBACK", 0) == 0)) ||
                (type == 'Z' && l.commitRefused))
                return cut(l);
        } else {
            onward.append(b, at, length);
        }
        at += length;
    }
    b.erase(0, at);
    if (!onward.empty()) l.down.held.push_back({now + delay(), std::move(onward)});
}

// A starting server's answer to a start-up message (an ErrorResponse: its fields, each
// a type byte and a text, then a zero byte), and its close.
void Relay::Impl::refuseAsStarting(Link& l) {
    std::string fields;
    for (const auto& [type, text] : {std::pair{'S', "FATAL"}, std::pair{'V', "FATAL"}, std::pair{'C', "57P03"},
                                     std::pair{'M', "the database system is starting up"}}) {
        fields += type;
        fields += text;
        fields += '\0';
    }
    fields += '\0';
    const quint32 length = quint32(4 + fields.size());
    std::string message(1, 'E');
    for (int shift : {24, 16, 8, 0}) message += char((length >> shift) & 0xFF);
    message += fields;
    [[maybe_unused]] const auto sent = ::send(l.client, message.data(), message.size(), MSG_NOSIGNAL);
    l.close();
}

void Relay::Impl::deliver(Link& l, Way& w, bool toClient, Clock::time_point now) {
    while (!w.held.empty() && w.held.front().due <= now) {
        w.due += w.held.front().bytes;
        w.held.pop_front();
    }
    if (w.due.empty()) return;
    const ssize_t n = ::send(toClient ? l.client : l.server, w.due.data(), w.due.size(), MSG_NOSIGNAL);
    if (n < 0) {
        if (errno != EAGAIN && errno != EINTR) l.close();
        return;
    }
    w.due.erase(0, size_t(n));
    if (toClient) l.clientHeard = true;
}

Relay::Relay() : Relay(postgresSettings({}).host, postgresSettings({}).port) {}

Relay::Relay(const QString& host, int port) : d(std::make_unique<Impl>(host, port)) {}

Relay::~Relay() = default;

int Relay::port() const { return d->port; }

db::Settings Relay::settings(const TestDb& db) const { return route(db.settings()); }

db::Settings Relay::route(db::Settings settings) const {
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = d->port;
    return settings;
}

std::unique_ptr<db::Connection> Relay::connect(const TestDb& db) const {
    auto c = db::Connection::open(settings(db));
    hospitaldb::prepareConnection(*c);
    return c;
}

quint64 Relay::roundTrips() const { return d->roundTrips; }

void Relay::resetRoundTrips() { d->roundTrips = 0; }

void Relay::keepStatements(bool on) { d->keepingStatements = on; }

QStringList Relay::takeStatements() {
    std::lock_guard lock(d->keysMutex);
    return std::exchange(d->statements, {});
}

void Relay::setDelay(std::chrono::milliseconds eachWay) { d->delayMs = int(eachWay.count()); }

void Relay::cutAtNextCommit(Cut where) {
    switch (where) {
    case Cut::BeforeCommit: d->armed = Armed::BeforeCommit; break;
    case Cut::AfterCommit: d->armed = Armed::AfterCommit; break;
    case Cut::CommitHeld: d->armed = Armed::CommitHeld; break;
    case Cut::AnswerHeld: d->armed = Armed::AnswerHeld; break;
    }
}

void Relay::keepServerSessions() { d->keepServers = true; }

int Relay::cuts() const { return d->cuts; }

void Relay::presentVersion(const QString& version) {
    d->runOnRelayThread([this, v = version.toStdString()] { d->version = v; });
}

void Relay::passEncryption() { d->passingEncryption = true; }

void Relay::holdOff() { d->heldOff = true; }

void Relay::refuseStartsAsStarting(int starts) { d->startsToRefuse = starts; }

int Relay::startsRefused() const { return d->startsRefused; }

void Relay::keepClientsOpen() { d->keepClients = true; }

int Relay::serverCloses() const { return d->serverCloses; }

void Relay::letIn() { d->heldOff = false; }

std::vector<Relay::SessionKey> Relay::sessionKeys() const {
    std::lock_guard lock(d->keysMutex);
    return d->sessionKeys;
}

std::vector<Relay::SessionKey> Relay::cancelRequests() const {
    std::lock_guard lock(d->keysMutex);
    return d->cancelRequests;
}

int Relay::sessionsStarted() const { return d->sessionsStarted; }

void Relay::goSilent() {
    d->runOnRelayThread([this] {
        d->silent = true;
        for (auto& l : d->links) {
            deafen(l->client);
            deafen(l->server);
            l->deaf = true;
        }
    });
}

void Relay::endConnections() {
    d->runOnRelayThread([this] {
        for (auto& l : d->links) l->close();
    });
}

} // namespace testsupport
