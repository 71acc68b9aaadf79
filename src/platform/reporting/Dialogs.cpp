#include "Dialogs.h"

#include "PagedReport.h"
#include "PrintSystem.h"
#include "ReportError.h"
#include "platform/db/PrivateFile.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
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

// The print system's options of a job as Qt's own printer gives them: the paper,
// the copies, the sides, the orientation, and what was chosen in the dialog's
// Properties (Qt keeps those under this key of its print engine, name and value
// in turn).
constexpr auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

std::vector<std::pair<QByteArray, QByteArray>> jobOptions(QPrinter& chosen)
{
    std::vector<std::pair<QByteArray, QByteArray>> options;
    const QPageLayout layout = chosen.pageLayout();
    options.emplace_back("media", layout.pageSize().key().toUtf8());
    const int copies = chosen.copyCount();
    if (copies > 1) {
        options.emplace_back("copies", QByteArray::number(copies));
        if (chosen.collateCopies())
            options.emplace_back("Collate", "True");
    }
    switch (chosen.duplex()) {
    case QPrinter::DuplexNone:
        options.emplace_back("sides", "one-sided");
        break;
    case QPrinter::DuplexAuto:
        options.emplace_back("sides", layout.orientation() == QPageLayout::Portrait ? "two-sided-long-edge"
                                                                                    : "two-sided-short-edge");
        break;
    case QPrinter::DuplexLongSide:
        options.emplace_back("sides", "two-sided-long-edge");
        break;
    case QPrinter::DuplexShortSide:
        options.emplace_back("sides", "two-sided-short-edge");
        break;
    }
    if (layout.orientation() == QPageLayout::Landscape)
        options.emplace_back("landscape", "");
    if (QPrintEngine* engine = chosen.printEngine()) {
        const QStringList chosenInDialog = engine->property(kCupsOptions).toStringList();
        for (qsizetype i = 0; i + 1 < chosenInDialog.size(); i += 2)
            options.emplace_back(chosenInDialog[i].toUtf8(), chosenInDialog[i + 1].toUtf8());
    }
    return options;
}

// Qt's print dialog puts the printer's default paper in its Properties, whatever paper
// the printer was given, and takes it from there when the nurse prints, Properties
// opened or not. While this lives, Properties shows the report's paper as it first
// opens for a printer, and notes a paper the nurse chooses there; one she never chose
// is not taken from the dialog.
class ReportPaperInProperties : public QObject {
public:
    explicit ReportPaperInProperties(const QPageSize& paper) : m_paper(paper) { qApp->installEventFilter(this); }
    ~ReportPaperInProperties() override { qApp->removeEventFilter(this); }
    bool nurseChose() const { return m_chosen; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->inherits("QPrintPropertiesDialog") || m_seen.contains(watched))
            return false;
        m_seen << watched;
        if (auto* sizes = watched->findChild<QComboBox*>(QStringLiteral("pageSizeCombo"))) {
            for (int i = 0; i < sizes->count(); ++i)
                if (sizes->itemData(i).value<QPageSize>().isEquivalentTo(m_paper)) {
                    sizes->setCurrentIndex(i);
                    break;
                }
            connect(sizes, &QComboBox::activated, this, [this] { m_chosen = true; });
        }
        return false;
    }

private:
    QPageSize m_paper;
    QList<const QObject*> m_seen;
    bool m_chosen = false;
};

// Draws the pages `chosen` asks for on its paper into a PDF file and hands that to the
// print system for `state`'s printer, whose answer is checked. A printer that holds its
// jobs is said to.
void sendToPrinter(const PagedReport& report, QPrinter& chosen, const PrinterState& state)
{
    const QTemporaryDir folder;
    if (!folder.isValid())
        throw ReportError(QStringLiteral("The report was not printed: the program cannot write the pages to send "
                                         "(%1).").arg(folder.errorString()));
    PrintJob job;
    job.printer = state.printer;
    job.pdfFile = folder.filePath(QStringLiteral("pages.pdf"));
    job.title = report.title();
    {
        QPrinter pages(QPrinter::HighResolution);
        pages.setOutputFormat(QPrinter::PdfFormat);
        pages.setOutputFileName(job.pdfFile);
        pages.setPageLayout(chosen.pageLayout());
        pages.setDocName(report.title());
        pages.setPrintRange(chosen.printRange());
        if (chosen.printRange() != QPrinter::AllPages)
            pages.setFromTo(chosen.fromPage(), chosen.toPage());
        report.print(pages);
    }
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

} // namespace

void printDirect(const PagedReport& report)
{
    if (g_printScript) {
        ++g_printScript->m_direct;
        const QString file = g_printScript->nextFile();
        if (file.isEmpty())
            return;
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageLayout(report.pageLayout());
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        report.print(printer);
        g_printScript->m_printed << file;
        return;
    }
    // Asked of the print system away from the window, so that one that does not answer
    // holds the nurse a few seconds at most: Qt's own printer would ask on this thread.
    const PrinterState state = readyPrinter({});
    QPrinter pages(QPrinter::HighResolution);
    pages.setOutputFormat(QPrinter::PdfFormat);
    pages.setPageLayout(report.pageLayout());
    sendToPrinter(report, pages, state);
}

bool printWithDialog(const PagedReport& report, QWidget* parent)
{
    if (g_printScript) {
        ++g_printScript->m_asked;
        const QString file = g_printScript->nextFile();
        if (file.isEmpty())
            return false;
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageLayout(report.pageLayout());
        printer.setDocName(report.title());
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        report.print(printer);
        g_printScript->m_printed << file;
        return true;
    }
    // The print system answers before Qt's dialog asks it for its printers on this thread.
    const PrinterState before = askPrintSystem();
    if (before.kind == PrinterState::NotAnswering || before.kind == PrinterState::Unreachable
        || before.kind == PrinterState::GivenUp)
        throw ReportError(before.refusal());
    QPrinter printer(QPrinter::HighResolution);
    // Size and orientation each: a printer refuses a whole layout whose margins are
    // narrower than its own, and the report draws its own margins.
    printer.setPageSize(report.pageLayout().pageSize());
    printer.setPageOrientation(report.pageLayout().orientation());
    printer.setDocName(report.title());
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(1, report.pageCount());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    ReportPaperInProperties paper(report.pageLayout().pageSize());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (!paper.nurseChose())
        printer.setPageSize(report.pageLayout().pageSize());
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        // A file the nurse chose to print into, or the only choice the dialog had.
        if (before.printers == 0
            && ui::MsgBox(QStringLiteral("No printer is set up on this workstation, so the report is not printed: it "
                                         "is written to the file \"%1\" instead.")
                              .arg(QDir::toNativeSeparators(printer.outputFileName())),
                          ui::OkCancel | ui::IconInformation) != ui::AnswerOk)
            return false;
        report.print(printer);
        return true;
    }
    // The printer chosen may have stopped taking jobs, or gone, while the dialog was open.
    sendToPrinter(report, printer, readyPrinter(printer.printerName()));
    return true;
}

} // namespace reporting
