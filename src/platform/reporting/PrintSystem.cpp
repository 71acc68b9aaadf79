/*
 * Asks the CUPS print system which printers it has, whether one of them takes jobs, and to take a
 * PDF job, and words every failure for the nurse. Each public question hands a function ending in
 * "Now" to runAway, which runs it on a worker thread while the caller waits and may give up. The
 * worker opens its own Connection, so none is shared between threads. When a question fails,
 * readFailure turns the library's last error into a PrinterState, and must do so before the same
 * thread asks anything else; refusal() then turns the state into a sentence.
 */
#include "PrintSystem.h"

#include "platform/db/ServerWait.h"

#include <cups/cups.h>

#include <QElapsedTimer>

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace reporting {

namespace {

// A print system that has not answered one question in this time is taken as not
// answering: a print server on the network that hangs does not hold the ward longer.
constexpr int kLimitMs = 4000;

// Runs `work` on a thread of its own while the window's thread waits for it as it
// waits for the database server: a second unseen, then in sight with Stop Waiting.
// Empty when the nurse stopped waiting (or the program ends); the work then ends on
// its own within its time limit, its answer dropped.
template <class Result>
std::optional<Result> runAway(std::function<Result()> work)
{
    // Held by the waiting side and the worker together, so that whichever lets go last closes the
    // pipe. A worker that finishes after the wait was given up still writes to its own open pipe,
    // not to a descriptor number that another file has taken since.
    struct Shared {
        int fds[2] = {-1, -1};
        std::mutex mutex;
        std::optional<Result> result;
        ~Shared()
        {
            for (int fd : fds)
                if (fd >= 0)
                    ::close(fd);
        }
    };
    auto shared = std::make_shared<Shared>();
    // With no pipe there is nothing to wait on, so the work runs on the calling thread and holds
    // it until the work's own time limits end it.
    if (::pipe2(shared->fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return work();
    // The thread is detached and may outlive the caller, so the work must own whatever it uses: it
    // is moved in here, and the callers below capture their arguments by value.
    std::thread([shared, work = std::move(work)] {
        Result result = work();
        {
            const std::lock_guard lock(shared->mutex);
            shared->result = std::move(result);
        }
        // The result is stored before this byte goes out, so a waiter woken by the pipe finds it
        // already there.
        const char done = 1;
        [[maybe_unused]] const auto written = ::write(shared->fds[1], &done, 1);
    }).detach();
    db::ServerWait wait(db::Awaiting::PrintSystem);
    // The result is looked for before each wait: work that is already done is returned at once,
    // and a wake without a result goes back to waiting.
    for (;;) {
        {
            const std::lock_guard lock(shared->mutex);
            if (shared->result)
                return std::move(shared->result);
        }
        if (wait.wait(shared->fds[0], false) != db::Waited::On)
            return std::nullopt;
    }
}

// The print system's answers, asked on the asking thread's own connection: every
// wait on it ends within the limit, and a print system that asks for a password is
// told there is none (its client would ask for one on the terminal).
struct Connection {
    http_t* http = nullptr;
    Connection()
    {
        // The library keeps this callback for each thread apart, so it is set with every
        // connection and not once for the program.
        cupsSetPasswordCB2([](const char*, http_t*, const char*, const char*, void*) -> const char* { return nullptr; },
                           nullptr);
        http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kLimitMs, nullptr);
        // The limit passed above covers only the connecting. This one covers each later wait for
        // data, 4000 / 1000.0 = 4 seconds, and the 0 returned tells the library not to go on
        // waiting. A worker that asks several questions can therefore take longer than 4 seconds
        // in all.
        if (http)
            httpSetTimeout(http, kLimitMs / 1000.0, [](http_t*, void*) { return 0; }, nullptr);
    }
    ~Connection()
    {
        if (http)
            httpClose(http);
    }
    // A copy would close the same handle twice.
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
};

// The successful codes are the lowest ones, so a request taken with some attributes ignored or
// substituted is no failure, while redirections and client and server errors are.
bool failed(ipp_status_t status)
{
    return status > IPP_STATUS_OK_EVENTS_COMPLETE;
}

// A queue's name without the instance ("Ward/draft" is printed on by "Ward").
QByteArray queueOf(const QString& printer)
{
    return printer.section(QLatin1Char('/'), 0, 0).toUtf8();
}

// What the print system said of the last question that failed, taken into `state`: a
// refusal by what it was, in its own words where it gave some; no answer at all only
// where none came (within the limit, or before the connection failed).
void readFailure(PrinterState& state, bool answered, const QElapsedTimer& asked)
{
    const ipp_status_t status = cupsLastError();
    QString words = QString::fromUtf8(cupsLastErrorString()).trimmed();
    if (words == QLatin1String(ippErrorString(status)))
        words.clear();   // the status's code name, not words
    // The sentences in refusal() put their own full stop or bracket after these words, so
    // "Forbidden." goes in as "Forbidden".
    while (words.endsWith(QLatin1Char('.')))
        words.chop(1);
    state.reason.clear();
    switch (status) {
    case IPP_STATUS_ERROR_NOT_FOUND:
        state.kind = PrinterState::Gone;
        return;
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
        state.kind = PrinterState::NotAccepting;
        return;
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
    case IPP_STATUS_ERROR_CUPS_ACCOUNT_INFO_NEEDED:
    case IPP_STATUS_ERROR_CUPS_ACCOUNT_CLOSED:
    case IPP_STATUS_ERROR_CUPS_ACCOUNT_LIMIT_REACHED:
    case IPP_STATUS_ERROR_CUPS_ACCOUNT_AUTHORIZATION_FAILED:
        state.kind = PrinterState::NotAuthorised;
        state.reason = words;
        return;
    case IPP_STATUS_ERROR_INTERNAL:
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
        // The client's own words for a connection that failed or timed out.
        if (!answered) {
            // A timeout is told from a failed connection by the time it took: 3900 ms is past 4000
            // - 250 = 3750 and counts as not answering, a connection refused after 5 ms as
            // unreachable. The margin catches a wait that ends slightly early.
            state.kind = asked.elapsed() >= kLimitMs - 250 ? PrinterState::NotAnswering : PrinterState::Unreachable;
            return;
        }
        // The server sent this status itself, so it is a refusal like the others and keeps its
        // words.
        break;
    default:
        break;
    }
    state.kind = PrinterState::Refused;
    state.reason = words.isEmpty() ? QString::fromLatin1(ippErrorString(status)) : words;
}

QString textOf(ipp_attribute_t* attribute, int i = 0)
{
    return QString::fromUtf8(ippGetString(attribute, i, nullptr)).trimmed();
}

// The printers and the default, asked on this thread's own connection.
PrinterList listNow()
{
    PrinterList list;
    list.state.kind = PrinterState::Ready;
    Connection connection;
    if (!connection.http) {
        list.state.kind = PrinterState::Unreachable;
        return list;
    }
    QElapsedTimer asked;
    asked.start();
    // cupsDoRequest frees the request whatever comes of it; the response is left to the caller to
    // delete.
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    static const char* const kAsked[] = {"printer-name", "printer-info", "media-supported", "sides-supported"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(std::size(kAsked)),
                  nullptr, kAsked);
    ipp_t* response = cupsDoRequest(connection.http, request, "/");
    const ipp_status_t status = response ? ippGetStatusCode(response) : cupsLastError();
    if (failed(status) && status != IPP_STATUS_ERROR_NOT_FOUND) {   // (not found: it has none)
        readFailure(list.state, response != nullptr, asked);
        ippDelete(response);
        return list;
    }
    PrinterChoice printer;
    // Closes one printer's record. A record without a name is dropped, and the record is emptied
    // each time so that one printer's paper and sides do not carry over to the next.
    auto keep = [&] {
        if (!printer.name.isEmpty())
            list.printers.push_back(printer);
        printer = {};
    };
    for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
        const char* name = ippGetName(a);
        // The response is one flat run of attributes with a nameless one between groups. For name,
        // info, separator, name, info, the first printer is kept at the separator and the second
        // only by the keep() after the loop.
        if (!name) {
            keep();
            continue;
        }
        if (qstrcmp(name, "printer-name") == 0)
            printer.name = textOf(a);
        else if (qstrcmp(name, "printer-info") == 0)
            printer.description = textOf(a);
        else if (qstrcmp(name, "media-supported") == 0)
            for (int i = 0; i < ippGetCount(a); ++i)
                printer.media << textOf(a, i);
        else if (qstrcmp(name, "sides-supported") == 0)
            for (int i = 0; i < ippGetCount(a); ++i)
                printer.twoSided = printer.twoSided || textOf(a, i).startsWith(QLatin1String("two-sided"));
    }
    keep();
    ippDelete(response);
    list.state.printers = int(list.printers.size());
    // Timed afresh, so that readFailure measures this question and not the one before it.
    asked.restart();
    // No name can mean that there is no default or that the question failed; the last error tells
    // which. With no default the state stays Ready and its printer empty, which askNow turns into
    // NoDefault.
    if (const char* name = cupsGetDefault2(connection.http))
        list.state.printer = QString::fromUtf8(name);
    else if (failed(cupsLastError()) && cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND)
        readFailure(list.state, false, asked);
    return list;
}

PrinterState askNow(const QString& printer)
{
    // The printers first: whether the print system answers, and how many it has.
    const PrinterList list = listNow();
    PrinterState state = list.state;
    state.printer = printer;
    // A refusal here means the print system itself could not be asked. The name was set first so
    // that the sentence can name the printer the caller meant.
    if (!state.refusal().isEmpty())
        return state;
    QByteArray queue = queueOf(printer);
    if (queue.isEmpty()) {
        if (list.state.printer.isEmpty()) {
            state.kind = PrinterState::NoDefault;
            return state;
        }
        queue = list.state.printer.toUtf8();
        state.printer = list.state.printer;
    }
    Connection connection;
    if (!connection.http) {
        state.kind = PrinterState::Unreachable;
        return state;
    }
    QElapsedTimer asked;
    asked.start();
    char uri[HTTP_MAX_URI];
    // The queue's name is encoded as a URI needs it. "localhost" only fills the address inside the
    // request; the connection above decides which server gets it.
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     queue.constData());
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char* const kAsked[] = {"printer-state", "printer-is-accepting-jobs", "printer-state-message"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(std::size(kAsked)),
                  nullptr, kAsked);
    ipp_t* response = cupsDoRequest(connection.http, request, "/");
    const ipp_status_t status = response ? ippGetStatusCode(response) : cupsLastError();
    if (failed(status) || !response) {
        readFailure(state, response != nullptr, asked);
    } else {
        ipp_attribute_t* accepting = ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
        ipp_attribute_t* printerState = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM);
        if (ipp_attribute_t* message = ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT))
            state.reason = textOf(message);
        // Refusing jobs is tested before being stopped, because a printer can be both and only the
        // refusal keeps a job out. A stopped printer that accepts jobs holds them. If the answer
        // lacks both attributes the printer counts as Ready.
        if (accepting && !ippGetBoolean(accepting, 0))
            state.kind = PrinterState::NotAccepting;
        else if (printerState && ippGetInteger(printerState, 0) == IPP_PSTATE_STOPPED)
            state.kind = PrinterState::Stopped;
        else
            state.kind = PrinterState::Ready;
    }
    ippDelete(response);
    return state;
}

QString quoted(const QString& printer)
{
    return QStringLiteral("\"%1\"").arg(printer);
}

// The part about the printer brings its own leading space, so the sentence reads well with or
// without it. The seconds come from the limit: 4000 / 1000 gives "within 4 seconds".
QString notAnswering(const QString& printer)
{
    const QString about = printer.isEmpty() ? QString() : QStringLiteral(" about the printer %1").arg(quoted(printer));
    return QStringLiteral("The report was not printed: the print system of this workstation did not answer%1 within "
                          "%2 seconds. Try again in a moment; if it keeps happening, tell whoever looks after the "
                          "printers.")
        .arg(about)
        .arg(kLimitMs / 1000);
}

QString unreachable()
{
    return QStringLiteral("The report was not printed: the print system of this workstation is not running, or "
                          "cannot be reached. Try again in a moment; if it keeps happening, tell whoever looks after "
                          "the printers.");
}

QString submitNow(const PrintJob& job)
{
    Connection connection;
    if (!connection.http)
        return unreachable();
    cups_option_t* options = nullptr;
    int count = 0;
    // cupsAddOption may move the array and returns the new count, so both go back in with each
    // option. An option named twice keeps its last value.
    for (const auto& [name, value] : job.options)
        count = cupsAddOption(name.constData(), value.constData(), count, &options);
    QElapsedTimer asked;
    asked.start();
    const int id = cupsPrintFile2(connection.http, queueOf(job.printer).constData(), job.pdfFile.toLocal8Bit().constData(),
                                  job.title.toUtf8().constData(), count, options);
    cupsFreeOptions(count, options);
    if (id > 0)
        return {};
    PrinterState refused;
    refused.printer = job.printer;
    // The call returns only a job number, 0 on failure, so nothing tells whether an answer came.
    // An internal or unavailable status is then judged by the time alone.
    readFailure(refused, false, asked);
    // After a timeout the job may already be in the queue, so the sentence sends the nurse to look
    // there first instead of saying that nothing was printed.
    if (refused.kind == PrinterState::NotAnswering)
        return QStringLiteral("The report may not have been printed: the print system did not confirm the job for the "
                              "printer %1 within %2 seconds. Look at the printer's queue before printing again.")
            .arg(quoted(job.printer))
            .arg(kLimitMs / 1000);
    return refused.refusal();
}

} // namespace

int printSystemLimitMs()
{
    return kLimitMs;
}

// Callers take an empty answer as "go ahead", so a kind that keeps jobs out must return words
// here. Stopped is empty because the printer still takes the job and holds it.
QString PrinterState::refusal() const
{
    switch (kind) {
    case Ready:
    case Stopped:
        return {};
    case NotAccepting:
        return QStringLiteral("The report was not printed: the printer %1 is not taking jobs now%2. Choose another "
                              "printer, or print again once it takes jobs.")
            .arg(quoted(printer), reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason));
    case Gone:
        return QStringLiteral("The report was not printed: the printer %1 is no longer set up on this workstation. "
                              "Choose another printer.")
            .arg(quoted(printer));
    case NoDefault:
        return QStringLiteral("The report cannot be printed: no default printer is set up on this workstation.");
    case NotAnswering:
        return notAnswering(printer);
    case Unreachable:
        return unreachable();
    case NotAuthorised:
        return QStringLiteral("The report was not printed: the print system does not let this user print%1%2. Tell "
                              "whoever looks after the printers.")
            .arg(printer.isEmpty() ? QString() : QStringLiteral(" on the printer %1").arg(quoted(printer)),
                 reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason));
    case Refused:
        return QStringLiteral("The report was not printed: the print system refused it%1: %2. Tell whoever looks after "
                              "the printers.")
            .arg(printer.isEmpty() ? QString() : QStringLiteral(" for the printer %1").arg(quoted(printer)), reason);
    case GivenUp:
        break;
    }
    return QStringLiteral("The report was not printed: you stopped waiting for the print system.");
}

PrinterList askPrinters()
{
    if (std::optional<PrinterList> list = runAway<PrinterList>([] { return listNow(); }))
        return *list;
    PrinterList stopped;
    stopped.state.kind = PrinterState::GivenUp;
    return stopped;
}

PrinterState askPrintSystem(const QString& printer)
{
    // The name is copied into the work, which may still be running when this function has
    // returned.
    if (std::optional<PrinterState> state = runAway<PrinterState>([printer] { return askNow(printer); }))
        return *state;
    PrinterState stopped;
    stopped.kind = PrinterState::GivenUp;
    stopped.printer = printer;
    return stopped;
}

QString submitToPrintSystem(const PrintJob& job)
{
    if (std::optional<QString> answer = runAway<QString>([job] { return submitNow(job); }))
        return *answer;
    // The worker goes on after the nurse stops waiting and may still hand the job over, so this
    // does not use the GivenUp sentence, which says the report was not printed.
    return QStringLiteral("The report may not have been printed: you stopped waiting for the print system before it "
                          "confirmed the job for the printer %1. Look at the printer's queue before printing again.")
        .arg(quoted(job.printer));
}

} // namespace reporting
