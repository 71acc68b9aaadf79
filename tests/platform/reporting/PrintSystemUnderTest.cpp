/*
 * Runs a private CUPS scheduler out of a temporary folder and reads back what was printed through
 * it. shared() starts it once for the process; start() writes its configuration and points
 * CUPS_SERVER at its socket, so the CUPS calls made here and the command-line tools run from here
 * reach it and not the machine's own. Printers added to it write PDF files into the folder, and a
 * test typically adds one, prints, calls waitForJobs() and opens printedFile(). The free functions
 * at the end take such a file and measure its pages and words with pdfinfo and pdftotext.
 */
#include "PrintSystemUnderTest.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <cups/cups.h>

#include <cmath>
#include <csignal>
#include <memory>
#include <optional>

#include <grp.h>
#include <sys/prctl.h>
#include <pwd.h>
#include <unistd.h>

namespace reporttest {

namespace {

// Returns standard output and error mixed, whatever the outcome, so callers search the text for
// what they need. A crashed program gives the exit code -1.
QString runTool(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(20000);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAll());
}

// The scheduler runs its filters as this user and group, and lets this other group
// administer it: when the tests run as root, the machine's printing user (it refuses
// root), else the tests' own user and group and another group of theirs.
struct Users {
    QString user, group, systemGroup;
};

Users schedulerUsers()
{
    if (::getuid() == 0)
        return {QStringLiteral("lp"), QStringLiteral("lp"), QStringLiteral("root")};
    const passwd* user = ::getpwuid(::getuid());
    const group* primary = ::getgrgid(::getgid());
    // The group's name is copied here, before the loop below calls getgrgid() again, because that
    // call may reuse the storage behind `primary`.
    Users users{QString::fromLocal8Bit(user ? user->pw_name : "nobody"),
                QString::fromLocal8Bit(primary ? primary->gr_name : "nogroup"), {}};
    gid_t groups[64];
    // With more than 64 groups getgroups() returns -1: the loop is skipped, systemGroup stays
    // empty, and start() gives that as its reason not to run.
    const int count = ::getgroups(64, groups);
    for (int i = 0; i < count && users.systemGroup.isEmpty(); ++i)
        if (groups[i] != ::getgid())
            if (const group* other = ::getgrgid(groups[i]))
                users.systemGroup = QString::fromLocal8Bit(other->gr_name);
    return users;
}

bool writeFile(const QString& path, const QString& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
}

} // namespace

// Returns null when the scheduler could not be started, with the reason in `whyNot`; on success
// `whyNot` is emptied.
PrintSystemUnderTest* PrintSystemUnderTest::shared(QString* whyNot)
{
    static std::unique_ptr<PrintSystemUnderTest> system;
    static QString failed;
    // A failure is remembered too, so later calls give the same reason at once and do not wait
    // through another start.
    if (!system && failed.isEmpty()) {
        std::unique_ptr<PrintSystemUnderTest> made(new PrintSystemUnderTest);
        failed = made->start();
        if (failed.isEmpty())
            system = std::move(made);
    }
    if (whyNot)
        *whyNot = failed;
    return system.get();
}

namespace {

// The scheduler takes a file printer whose file lies under /dev/ for a device, which it
// opens without making it: its folder is kept off a scratch folder on /dev/shm.
QString schedulerFolderTemplate()
{
    QString base = QDir::tempPath();
    // The slash keeps a folder such as /development apart from /dev: /dev/shm/x is replaced by
    // /tmp, /development is not.
    if (base == QLatin1String("/dev") || base.startsWith(QLatin1String("/dev/")))
        base = QStringLiteral("/tmp");
    return base + QStringLiteral("/hemodialysis-print-XXXXXX");
}

} // namespace

PrintSystemUnderTest::PrintSystemUnderTest()
    : m_dir(schedulerFolderTemplate())
{
}

PrintSystemUnderTest::~PrintSystemUnderTest()
{
    // Checked first because shutDown() signals the process by its id, which is 0 when nothing
    // runs.
    if (m_scheduler.state() != QProcess::NotRunning)
        shutDown();
}

// Returns an empty string on success, else the reason. The folders and both configuration files
// must be there before launch(), which only starts the program.
QString PrintSystemUnderTest::start()
{
    // The two folders are named because an ordinary user's PATH often lacks them.
    const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    if (cupsd.isEmpty())
        return QStringLiteral("the print system's scheduler (cupsd) is not installed: run scripts/install-deps");
    if (!m_dir.isValid())
        return QStringLiteral("no temporary folder");
    const QString root = m_dir.path();
    // The filters, run as another user, read the jobs' documents under it.
    QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                    | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    for (const char* sub : {"cache", "log", "spool", "state", "out", "ppd"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    // The Listen line, CUPS_SERVER and the check in launch() must all give this same path.
    const QString socket = root + QStringLiteral("/cups.sock");
    const Users users = schedulerUsers();
    if (users.systemGroup.isEmpty())
        return QStringLiteral("the scheduler needs an administrators' group other than the tests' own, and the "
                              "tests' user is in no other group");
    // Other methods rest on these settings: PreserveJobFiles keeps the files documents() lists,
    // MaxJobs 0 keeps old jobs for jobAttributes(), FileDevice allows the file printers of
    // addPrinter(), and the policy "closed" is the one closeToEveryone() names. The last arg()
    // fills its places in one pass, so a percent sign in the folder's path is not taken for a
    // place.
    const bool written =
        writeFile(root + QStringLiteral("/cupsd.conf"),
                  QStringLiteral("Listen %1\nLogLevel info\nWebInterface No\nBrowsing Off\nDefaultAuthType None\n"
                                 "PreserveJobFiles Yes\nMaxJobs 0\n"
                                 "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                 "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n"
                                 // A printer that lets no user of this computer have its state or print.
                                 "<Policy closed>\n  <Limit Get-Printer-Attributes Create-Job Print-Job Send-Document "
                                 "Validate-Job>\n    AuthType Basic\n    Require user no-one-at-all\n"
                                 "    Order deny,allow\n  </Limit>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                                 "</Policy>\n")
                      .arg(socket))
        && writeFile(root + QStringLiteral("/cups-files.conf"),
                     QStringLiteral("FileDevice Yes\nServerRoot %1\nCacheDir %1/cache\nStateDir %1/state\n"
                                    "RequestRoot %1/spool\nTempDir %1/spool/tmp\nErrorLog %1/log/error_log\n"
                                    "AccessLog %1/log/access_log\nPageLog %1/log/page_log\n"
                                    "DataDir /usr/share/cups\nServerBin /usr/lib/cups\n"
                                    "User %2\nGroup %3\nSystemGroup %4\n")
                         .arg(root, users.user, users.group, users.systemGroup));
    if (!written)
        return QStringLiteral("the scheduler's configuration cannot be written in %1").arg(root);
    QDir(root).mkpath(QStringLiteral("spool/tmp"));
    // This process's print system client, on every thread, is the scheduler's.
    qputenv("CUPS_SERVER", socket.toLocal8Bit());
    // Either variable would take the place of the scheduler's own default printer in the CUPS
    // client.
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");
    m_cupsd = cupsd;
    return launch();
}

// Used by start() and again by startAgain(), with the folder and configuration already written.
// Returns an empty string once the scheduler answers.
QString PrintSystemUnderTest::launch()
{
    const QString root = m_dir.path();
    const QString socket = root + QStringLiteral("/cups.sock");
    const QString cupsd = m_cupsd;
    m_scheduler.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // It ends with the test program, however that ends.
    m_scheduler.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    // -f keeps the scheduler in the foreground. Otherwise it would fork and leave, and the process
    // id used by pause(), resume() and shutDown() would not be its own.
    m_scheduler.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), root + QStringLiteral("/cupsd.conf"),
                              QStringLiteral("-s"), root + QStringLiteral("/cups-files.conf")});
    if (!m_scheduler.waitForStarted(5000))
        return QStringLiteral("the scheduler (%1) did not start: %2").arg(cupsd, m_scheduler.errorString());
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        // An early end, as after a setting it refuses, is reported at once with its output and the
        // last five lines of its log, without waiting out the 15 s.
        if (m_scheduler.state() != QProcess::Running)
            return QStringLiteral("the scheduler ended at its start: %1")
                .arg(QString::fromUtf8(m_scheduler.readAll()) + runTool(QStringLiteral("tail"), {QStringLiteral("-5"), root + QStringLiteral("/log/error_log")}));
        // The socket can exist before requests are answered, so lpstat is asked as well. Its other
        // reply, "scheduler is not running", does not contain "is running".
        if (QFileInfo::exists(socket) && runTool(QStringLiteral("lpstat"), {QStringLiteral("-r")}).contains(QStringLiteral("is running")))
            return {};
        QThread::msleep(50);
    }
    // Ended here so that startAgain() can launch afresh and the destructor has nothing left to
    // shut down.
    m_scheduler.kill();
    m_scheduler.waitForFinished(5000);
    return QStringLiteral("the scheduler did not answer within 15 s: %1")
        .arg(runTool(QStringLiteral("tail"), {QStringLiteral("-5"), root + QStringLiteral("/log/error_log")}));
}

void PrintSystemUnderTest::shutDown()
{
    // A process stopped by pause() does not act on SIGTERM until it is continued; without this the
    // wait below would run its full 5 s and end in a kill.
    resume();
    m_scheduler.terminate();
    if (!m_scheduler.waitForFinished(5000))
        m_scheduler.kill();
    m_scheduler.waitForFinished(1000);
}

// Does nothing while the scheduler runs. It needs an earlier start(), which finds the program and
// writes the configuration.
QString PrintSystemUnderTest::startAgain()
{
    return m_scheduler.state() == QProcess::NotRunning ? launch() : QString();
}

// A failing command is only logged as a warning, and the methods below drop the returned text, so
// a test goes on and shows the failure later, through what it checks.
QString PrintSystemUnderTest::admin(const QString& program, const QStringList& args) const
{
    int code = 0;
    const QString said = runTool(program, args, &code);
    if (code != 0)
        qWarning("%s %s: %s", qPrintable(program), qPrintable(args.join(QLatin1Char(' '))), qPrintable(said));
    return said;
}

void PrintSystemUnderTest::addPrinter(const QString& name, const QString& paper, bool isDefault)
{
    const QString out = printedFile(name);
    // Removed so that a file left by an earlier printer of this name is not read as the new one's
    // print.
    QFile::remove(out);
    // -E enables the queue and makes it accept jobs, but only when it comes after -p; before it,
    // it asks for encryption.
    admin(QStringLiteral("lpadmin"),
          {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"), QStringLiteral("file://") + out,
           QStringLiteral("-P"), QStringLiteral("/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd"),
           QStringLiteral("-o"), QStringLiteral("PageSize=") + paper});
    if (isDefault)
        admin(QStringLiteral("lpadmin"), {QStringLiteral("-d"), name});
}

void PrintSystemUnderTest::removePrinter(const QString& name)
{
    admin(QStringLiteral("lpadmin"), {QStringLiteral("-x"), name});
}

// New jobs are refused, while those already queued still print; stop() does the opposite.
void PrintSystemUnderTest::reject(const QString& name)
{
    admin(QStringLiteral("cupsreject"), {name});
}

void PrintSystemUnderTest::closeToEveryone(const QString& name)
{
    admin(QStringLiteral("lpadmin"), {QStringLiteral("-p"), name, QStringLiteral("-o"), QStringLiteral("printer-op-policy=closed")});
}

// The queue still takes jobs but does not print them, so they stay in pendingJobs() and
// waitForJobs() lasts until its deadline.
void PrintSystemUnderTest::stop(const QString& name)
{
    admin(QStringLiteral("cupsdisable"), {name});
}

void PrintSystemUnderTest::noDefault()
{
    // The default goes with its printer: one made and removed again leaves none.
    admin(QStringLiteral("lpadmin"), {QStringLiteral("-p"), QStringLiteral("NoneLeft"), QStringLiteral("-v"),
                                      QStringLiteral("file:///dev/null")});
    // This takes the place of default from whichever printer had it; that printer itself stays.
    admin(QStringLiteral("lpadmin"), {QStringLiteral("-d"), QStringLiteral("NoneLeft")});
    removePrinter(QStringLiteral("NoneLeft"));
}

// Clients can still connect to the socket but get no answer until resume(), and that includes the
// tools run by admin() and pendingJobs(). Call it only while the scheduler runs: the process id is
// 0 otherwise, and kill() would then stop the caller's own process group.
void PrintSystemUnderTest::pause()
{
    ::kill(pid_t(m_scheduler.processId()), SIGSTOP);
}

void PrintSystemUnderTest::resume()
{
    ::kill(pid_t(m_scheduler.processId()), SIGCONT);
}

// Only forms the path, whether or not something has been printed there. addPrinter() gives the
// same path to the scheduler.
QString PrintSystemUnderTest::printedFile(const QString& name) const
{
    return m_dir.filePath(QStringLiteral("out/%1.pdf").arg(name));
}

QStringList PrintSystemUnderTest::documents() const
{
    QDir spool(m_dir.filePath(QStringLiteral("spool")));
    QStringList files;
    // Names starting with "d" are the documents; the jobs' control files start with "c". The
    // numbers are padded with zeros, so sorting by name follows the order of the jobs.
    for (const QString& f : spool.entryList({QStringLiteral("d*")}, QDir::Files, QDir::Name))
        files << spool.filePath(f);
    return files;
}

QMap<QString, QString> PrintSystemUnderTest::jobAttributes(const QString& document) const
{
    // The scheduler names a job's documents after it: d00012-001 is job 12's first.
    static const QRegularExpression named(QStringLiteral("/d0*(\\d+)-\\d+$"));
    // The leading zeros are skipped, so ".../d00012-001" gives 12. The slash is part of the
    // pattern: a bare file name does not match and yields an empty map.
    const QRegularExpressionMatch m = named.match(document);
    QMap<QString, QString> attributes;
    if (!m.hasMatch())
        return attributes;
    char uri[HTTP_MAX_URI];
    // The address only names the job, as in /jobs/12; the request itself goes over the connection
    // set by CUPS_SERVER.
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/jobs/%d",
                     m.captured(1).toInt());
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "all");
    // cupsDoRequest() frees the request, so only the response is deleted below. It may be null on
    // failure, which the ipp calls accept, and the map is then empty.
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
        // Separators between groups have no name, and the response's operation attributes, such as
        // its charset, are not the job's.
        if (!ippGetName(a) || ippGetGroupTag(a) != IPP_TAG_JOB)
            continue;
        char value[1024];
        ippAttributeString(a, value, sizeof value);
        attributes.insert(QString::fromUtf8(ippGetName(a)), QString::fromUtf8(value));
    }
    ippDelete(response);
    return attributes;
}

int PrintSystemUnderTest::jobsTaken() const
{
    QFile log(m_dir.filePath(QStringLiteral("log/access_log")));
    if (!log.open(QIODevice::ReadOnly))
        return 0;
    // A job sent in two steps counts once, by its Create-Job; its Send-Document is not matched.
    // The count covers the whole log, so a test compares it before and after.
    static const QRegularExpression taken(QStringLiteral("(Print-Job|Create-Job) successful-ok"));
    return int(QString::fromUtf8(log.readAll()).count(taken));
}

QStringList PrintSystemUnderTest::pendingJobs() const
{
    QStringList jobs;
    const QString listed = runTool(QStringLiteral("lpstat"), {QStringLiteral("-o")});
    // A line starts with the job's name, so "Ward-12 user 1024 ..." gives "Ward-12".
    for (const QString& line : listed.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        jobs << line.section(QLatin1Char(' '), 0, 0);
    return jobs;
}

// Returns after 20 s even if jobs remain, without saying so; a caller that must know asks
// pendingJobs().
void PrintSystemUnderTest::waitForJobs() const
{
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && !pendingJobs().isEmpty())
        QThread::msleep(50);
}

namespace {

// Each page's size as it is shown and printed, in points: its box turned by the
// page's own rotation (a page of 842 x 595 turned a quarter shows 595 x 842).
QList<QSizeF> shownPageSizes(const QString& file)
{
    static const QRegularExpression size(QStringLiteral("Page\\s+(\\d+) size:\\s+([\\d.]+) x ([\\d.]+) pts"));
    static const QRegularExpression rot(QStringLiteral("Page\\s+(\\d+) rot:\\s+(\\d+)"));
    // Without a range pdfinfo gives the first page's size only; the large last page stands for the
    // end of the document.
    const QString info = runTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                            QStringLiteral("100000"), file});
    QList<QSizeF> sizes;
    for (auto it = size.globalMatch(info); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        sizes.append(QSizeF(m.captured(2).toDouble(), m.captured(3).toDouble()));
    }
    // Runs after all the sizes are in, since it turns them in place by page number. Turns of 90
    // and 270 swap width and height; 0 and 180 leave them.
    for (auto it = rot.globalMatch(info); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype page = m.captured(1).toInt() - 1;
        if (page >= 0 && page < sizes.size() && m.captured(2).toInt() % 180 == 90)
            sizes[page].transpose();
    }
    return sizes;
}

} // namespace

// The first page's size as shown, or an invalid QSizeF when pdfinfo gives none.
QSizeF pdfPageSize(const QString& file)
{
    const QList<QSizeF> sizes = shownPageSizes(file);
    return sizes.isEmpty() ? QSizeF() : sizes.first();
}

// Gives 0 when the file is missing or cannot be read, as no "Pages:" entry is found then.
int pdfPageCount(const QString& file)
{
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    const QRegularExpressionMatch m = pages.match(runTool(QStringLiteral("pdfinfo"), {file}));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

namespace {

// Pages count from 1. The size is that of the page as shown, so it can be compared directly with
// the box.
struct PdfWordBox {
    int page;
    QRectF box;
    QString text;
    QSizeF pageSize;
};

// The words of every page where they are shown. (pdftotext gives each word where the
// page shows it, but the page's width and height as its box lies, before its rotation.)
QList<PdfWordBox> wordBoxes(const QString& file)
{
    static const QRegularExpression page(QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\""));
    const QList<QSizeF> shown = shownPageSizes(file);
    // Coordinates may be negative, which wordsOutsideThePage() relies on. The text is kept as the
    // markup has it: an ampersand comes back as "&amp;".
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([-\\d.]+)\" yMin=\"([-\\d.]+)\" xMax=\"([-\\d.]+)\" yMax=\"([-\\d.]+)\">([^<]*)</word>"));
    QList<PdfWordBox> words;
    QSizeF size;
    int pageNo = 0;
    const QString xml = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    for (const QString& line : xml.split(QLatin1Char('\n'))) {
        if (const QRegularExpressionMatch p = page.match(line); p.hasMatch()) {
            ++pageNo;
            // The size printed here is from before the rotation, so it is used only when pdfinfo
            // gave no size for this page.
            size = pageNo <= shown.size() ? shown[pageNo - 1] : QSizeF(p.captured(1).toDouble(), p.captured(2).toDouble());
        } else if (const QRegularExpressionMatch w = word.match(line); w.hasMatch()) {
            const QPointF from(w.captured(1).toDouble(), w.captured(2).toDouble());
            const QPointF to(w.captured(3).toDouble(), w.captured(4).toDouble());
            words.append({pageNo, QRectF(from, to), w.captured(5), size});
        }
    }
    return words;
}

} // namespace

// Covers the first page only; a page without words gives a null rectangle.
QRectF wordsExtent(const QString& file)
{
    QRectF extent;
    for (const PdfWordBox& w : wordBoxes(file))
        if (w.page == 1)
            extent = extent.isNull() ? w.box : extent.united(w.box);
    return extent;
}

// There is no tolerance: a word 0.1 pt over an edge is listed.
QStringList wordsOutsideThePage(const QString& file)
{
    QStringList outside;
    for (const PdfWordBox& w : wordBoxes(file))
        if (w.box.left() < 0 || w.box.top() < 0 || w.box.right() > w.pageSize.width() || w.box.bottom() > w.pageSize.height())
            outside << QStringLiteral("%1 (page %2)").arg(w.text).arg(w.page);
    return outside;
}

QString textRuns(const QString& file, const QString& from, const QString& to)
{
    std::optional<QPointF> start, end;
    for (const PdfWordBox& w : wordBoxes(file)) {
        if (w.page != 1)
            continue;
        // The first match of each counts. When `from` and `to` are the same word, its first place
        // is the start and its second the end.
        if (!start && w.text == from)
            start = w.box.center();
        else if (!end && w.text == to)
            end = w.box.center();
    }
    if (!start || !end)
        return {};
    // y grows downwards here, so from (100, 700) to (100, 500) is "up". The larger of the two
    // distances decides, and a tie counts as running sideways.
    const QPointF run = *end - *start;
    if (std::abs(run.x()) >= std::abs(run.y()))
        return run.x() > 0 ? QStringLiteral("right") : QStringLiteral("left");
    return run.y() < 0 ? QStringLiteral("up") : QStringLiteral("down");
}

// Splitting at all white space also drops line ends and the form feeds between pages, so the
// result is one flat list of words for the whole document.
QStringList pdfText(const QString& file)
{
    return runTool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

} // namespace reporttest
