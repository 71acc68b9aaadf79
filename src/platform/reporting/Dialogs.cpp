#include "Dialogs.h"

#include "PagedReport.h"
#include "PrintDialog.h"
#include "PrintSystem.h"
#include "ReportError.h"
#include "platform/db/PrivateFile.h"
#include "platform/ui/MsgBox.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace reporting {

namespace {
FileDialogScript* g_fileScript = nullptr;
PrintDialogScript* g_printScript = nullptr;
// The folder of the last file exported: the next Save dialog opens there.
QString g_lastExportFolder;
// The settings file that keeps it when the program ends; none in tests.
QString g_folderSettings;
const QString kFolderKey = QStringLiteral("reports/LastExportFolder");
} // namespace

void CommonDialog::keepLastFolderIn(const QString& settingsFile)
{
    g_folderSettings = settingsFile;
    if (settingsFile.isEmpty())
        return;
    const QString kept = QSettings(settingsFile, QSettings::IniFormat).value(kFolderKey).toString();
    if (!kept.isEmpty())
        g_lastExportFolder = kept;
}

CommonDialog::CommonDialog(QWidget* parent, const QString& objectName)
    : QObject(parent), m_parent(parent)
{
    setObjectName(objectName);
}

QString CommonDialog::qtFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // A description that already shows its patterns ("Rich Text Format (*.rtf)")
        // is the whole entry: they would otherwise read twice.
        const QString shown = QStringLiteral("(%1)").arg(patterns);
        out << (parts[i].trimmed().endsWith(shown) ? parts[i].trimmed() : QStringLiteral("%1 %2").arg(parts[i], shown));
    }
    return out.join(QStringLiteral(";;"));
}

// Where a Save dialog opens: the folder of the file named before, else the folder
// of the last export, else the user's documents folder (the home folder when there
// is none), never the program's own.
QString CommonDialog::startPath() const
{
    if (!FileName.isEmpty() && QFileInfo(FileName).isAbsolute())
        return FileName;
    QString folder = g_lastExportFolder;
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return FileName.isEmpty() ? folder : QDir(folder).filePath(FileName);
}

QString CommonDialog::fileNameFor(const QString& title, const QString& extension)
{
    static const QRegularExpression kRefused(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]"));
    QString name = title;
    name.replace(kRefused, QStringLiteral(" "));
    name = name.simplified();
    if (name.isEmpty())
        name = QStringLiteral("Report");
    return name + QLatin1Char('.') + extension;
}

bool CommonDialog::ShowSave()
{
    QString chosen;
    if (g_fileScript) {
        chosen = g_fileScript->next(Filter, DialogTitle, startPath());
    } else {
        chosen = QFileDialog::getSaveFileName(m_parent, DialogTitle.isEmpty() ? tr("Save As") : DialogTitle,
                                              startPath(), qtFilter(Filter));
    }
    if (chosen.isEmpty())
        return false;
    FileName = chosen;
    g_lastExportFolder = QFileInfo(chosen).absolutePath();
    if (!g_folderSettings.isEmpty()) {
        // Its owner's alone, whatever the umask: the folder made for it and the file.
        db::makePrivateFolders(QFileInfo(g_folderSettings).absolutePath());
        {
            QSettings kept(g_folderSettings, QSettings::IniFormat);
            kept.setValue(kFolderKey, g_lastExportFolder);
        }
        db::keepPrivate(g_folderSettings);
    }
    return true;
}

FileDialogScript::FileDialogScript(std::initializer_list<QString> answers)
    : m_answers(answers), m_previous(g_fileScript), m_lastFolder(g_lastExportFolder)
{
    g_fileScript = this;
    g_lastExportFolder.clear();
}

FileDialogScript::~FileDialogScript()
{
    g_fileScript = m_previous;
    g_lastExportFolder = m_lastFolder;
}

QString FileDialogScript::next(const QString& filter, const QString& title, const QString& startPath)
{
    QString answer;
    if (!m_answers.empty()) {
        answer = m_answers.front();
        m_answers.pop_front();
    }
    m_shown.push_back({filter, title, answer, startPath});
    return answer;
}

PrintDialogScript::PrintDialogScript(std::initializer_list<QString> pdfFiles)
    : m_answers(pdfFiles), m_previous(g_printScript)
{
    g_printScript = this;
}

PrintDialogScript::~PrintDialogScript()
{
    g_printScript = m_previous;
}

QString PrintDialogScript::nextFile()
{
    QString file;
    if (!m_answers.empty()) {
        file = m_answers.front();
        m_answers.pop_front();
    }
    return file;
}

namespace {

// The print system's options of a job: the paper, the copies, the sides and the orientation.
std::vector<std::pair<QByteArray, QByteArray>> jobOptions(const PrintChoice& chosen)
{
    std::vector<std::pair<QByteArray, QByteArray>> options;
    options.emplace_back("media", chosen.paper.pageSize().key().toUtf8());
    if (chosen.copies > 1) {
        options.emplace_back("copies", QByteArray::number(chosen.copies));
        if (chosen.collate)
            options.emplace_back("Collate", "True");
    }
    const bool portrait = chosen.paper.orientation() == QPageLayout::Portrait;
    options.emplace_back("sides", !chosen.twoSided ? "one-sided"
                                  : portrait       ? "two-sided-long-edge"
                                                   : "two-sided-short-edge");
    // A landscape job is told as the print system reads one: orientation-requested 4. The
    // pages go as drawn, each already across its paper, and the print system turns the
    // sheet under them (it turns a page's drawing only where it stands the other way).
    // "landscape" is a yes-or-no option: named without a value it would say no.
    if (!portrait)
        options.emplace_back("orientation-requested", "4");
    return options;
}

// Draws the pages chosen on their paper into a PDF file and hands that to the print
// system for `state`'s printer, whose answer is checked. A printer that holds its
// jobs is said to.
void sendToPrinter(const PagedReport& report, const PrintChoice& chosen, const PrinterState& state)
{
    const QTemporaryDir folder;
    if (!folder.isValid())
        throw ReportError(QStringLiteral("The report was not printed: the program cannot write the pages to send "
                                         "(%1).").arg(folder.errorString()));
    PrintJob job;
    job.printer = state.printer;
    job.pdfFile = folder.filePath(QStringLiteral("pages.pdf"));
    job.title = report.title();
    report.printToPdf(job.pdfFile, chosen.paper, chosen.from, chosen.to);
    job.options = jobOptions(chosen);
    if (const QString refused = submitToPrintSystem(job); !refused.isEmpty())
        throw ReportError(refused);
    if (state.kind == PrinterState::Stopped)
        ui::MsgBox(QStringLiteral("The report went to the printer \"%1\", which is stopped: it will print when the "
                                  "printer is started again.")
                       .arg(state.printer),
                   ui::IconInformation);
}

// The printer's state, asked before anything goes to it: a printer that cannot take the
// job is said to, naming it, and nothing is printed.
PrinterState readyPrinter(const QString& printer)
{
    const PrinterState state = askPrintSystem(printer);
    if (const QString refused = state.refusal(); !refused.isEmpty())
        throw ReportError(refused);
    return state;
}

// A print a script answers: every page into its next file, as a paper printed to a file is.
bool printScripted(const PagedReport& report, PrintDialogScript& script)
{
    const QString file = script.nextFile();
    if (file.isEmpty())
        return false;
    report.printToPdf(file, report.pageLayout());
    script.printedInto(file);
    return true;
}

} // namespace

void printDirect(const PagedReport& report)
{
    if (g_printScript) {
        ++g_printScript->m_direct;
        printScripted(report, *g_printScript);
        return;
    }
    // Asked of the print system away from the window, so that one that does not answer
    // holds the nurse a few seconds at most; the pages are drawn without it.
    PrintChoice chosen;
    chosen.paper = report.pageLayout();
    sendToPrinter(report, chosen, readyPrinter({}));
}

bool printWithDialog(const PagedReport& report, QWidget* parent)
{
    if (g_printScript) {
        ++g_printScript->m_asked;
        return printScripted(report, *g_printScript);
    }
    // The printers are asked for before the dialog shows, away from the window; the
    // dialog itself asks the print system nothing.
    const PrinterList printers = askPrinters();
    if (const QString refused = printers.state.refusal(); !refused.isEmpty())
        throw ReportError(refused);
    PrintDialog dialog(printers, report.pageLayout(), report.pageCount(), report.title(), parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const PrintChoice chosen = dialog.choice();
    if (chosen.printer.isEmpty()) {
        // A file the nurse chose to print into, or the only choice the dialog had.
        if (printers.printers.empty()
            && ui::MsgBox(QStringLiteral("No printer is set up on this workstation, so the report is not printed: it "
                                         "is written to the file \"%1\" instead.")
                              .arg(QDir::toNativeSeparators(chosen.file)),
                          ui::OkCancel | ui::IconInformation) != ui::AnswerOk)
            return false;
        report.printToPdf(chosen.file, chosen.paper, chosen.from, chosen.to);
        return true;
    }
    // The printer chosen may have stopped taking jobs, or gone, while the dialog was open.
    sendToPrinter(report, chosen, readyPrinter(chosen.printer));
    return true;
}

} // namespace reporting
