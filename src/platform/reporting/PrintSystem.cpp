#include "PrintSystem.h"

#include "platform/db/ServerWait.h"

#include <cups/cups.h>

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
    if (::pipe2(shared->fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return work();
    std::thread([shared, work = std::move(work)] {
        Result result = work();
        {
            const std::lock_guard lock(shared->mutex);
            shared->result = std::move(result);
        }
        const char done = 1;
        [[maybe_unused]] const auto written = ::write(shared->fds[1], &done, 1);
    }).detach();
    db::ServerWait wait(db::Awaiting::PrintSystem);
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
// wait on it ends within the limit.
struct Connection {
    http_t* http = nullptr;
    Connection()
    {
        http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kLimitMs, nullptr);
        if (http)
            httpSetTimeout(http, kLimitMs / 1000.0, [](http_t*, void*) { return 0; }, nullptr);
    }
    ~Connection()
    {
        if (http)
            httpClose(http);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
};

bool failed(ipp_status_t status)
{
    return status > IPP_STATUS_OK_EVENTS_COMPLETE;
}

// A queue's name without the instance ("Ward/draft" is printed on by "Ward").
QByteArray queueOf(const QString& printer)
{
    return printer.section(QLatin1Char('/'), 0, 0).toUtf8();
}

int countPrinters(http_t* http)
{
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
    ipp_t* response = cupsDoRequest(http, request, "/");
    if (!response)
        return cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND ? 0 : -1;
    int count = 0;
    for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response))
        if (ippGetName(a) && qstrcmp(ippGetName(a), "printer-name") == 0)
            ++count;
    const bool ok = !failed(ippGetStatusCode(response)) || ippGetStatusCode(response) == IPP_STATUS_ERROR_NOT_FOUND;
    ippDelete(response);
    return ok ? count : -1;
}

PrinterState askNow(const QString& printer)
{
    PrinterState state;
    state.printer = printer;
    Connection connection;
    if (!connection.http) {
        state.kind = PrinterState::Unreachable;
        return state;
    }
    state.printers = countPrinters(connection.http);
    if (state.printers < 0) {
        state.printers = 0;
        return state;
    }
    QByteArray queue = queueOf(printer);
    if (queue.isEmpty()) {
        const char* name = cupsGetDefault2(connection.http);
        if (!name) {
            const ipp_status_t status = cupsLastError();
            state.kind = failed(status) && status != IPP_STATUS_ERROR_NOT_FOUND ? PrinterState::NotAnswering
                                                                                : PrinterState::NoDefault;
            return state;
        }
        queue = name;
        state.printer = QString::fromUtf8(name);
    }
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     queue.constData());
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char* const kAsked[] = {"printer-state", "printer-is-accepting-jobs", "printer-state-message"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(std::size(kAsked)),
                  nullptr, kAsked);
    ipp_t* response = cupsDoRequest(connection.http, request, "/");
    const ipp_status_t status = response ? ippGetStatusCode(response) : cupsLastError();
    if (status == IPP_STATUS_ERROR_NOT_FOUND) {
        state.kind = PrinterState::Gone;
    } else if (!failed(status) && response) {
        ipp_attribute_t* accepting = ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
        ipp_attribute_t* printerState = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM);
        if (ipp_attribute_t* message = ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT))
            state.reason = QString::fromUtf8(ippGetString(message, 0, nullptr)).trimmed();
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
    for (const auto& [name, value] : job.options)
        count = cupsAddOption(name.constData(), value.constData(), count, &options);
    const int id = cupsPrintFile2(connection.http, queueOf(job.printer).constData(), job.pdfFile.toLocal8Bit().constData(),
                                  job.title.toUtf8().constData(), count, options);
    cupsFreeOptions(count, options);
    if (id > 0)
        return {};
    PrinterState refused;
    refused.printer = job.printer;
    switch (cupsLastError()) {
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
        refused.kind = PrinterState::NotAccepting;
        return refused.refusal();
    case IPP_STATUS_ERROR_NOT_FOUND:
        refused.kind = PrinterState::Gone;
        return refused.refusal();
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
    case IPP_STATUS_ERROR_INTERNAL:
        return QStringLiteral("The report may not have been printed: the print system did not confirm the job for the "
                              "printer %1 within %2 seconds. Look at the printer's queue before printing again.")
            .arg(quoted(job.printer))
            .arg(kLimitMs / 1000);
    default:
        return QStringLiteral("The report was not printed: the print system refused the job for the printer %1 (%2).")
            .arg(quoted(job.printer), QString::fromUtf8(cupsLastErrorString()));
    }
}

} // namespace

int printSystemLimitMs()
{
    return kLimitMs;
}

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
    case GivenUp:
        break;
    }
    return QStringLiteral("The report was not printed: you stopped waiting for the print system.");
}

PrinterState askPrintSystem(const QString& printer)
{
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
    return QStringLiteral("The report may not have been printed: you stopped waiting for the print system before it "
                          "confirmed the job for the printer %1. Look at the printer's queue before printing again.")
        .arg(quoted(job.printer));
}

} // namespace reporting
