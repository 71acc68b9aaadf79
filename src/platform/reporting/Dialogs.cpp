#include "Dialogs.h"

#include "PagedReport.h"
#include "ReportError.h"
#include "platform/db/PrivateFile.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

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
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        throw ReportError(QStringLiteral("The report cannot be printed: no default printer is set up on this workstation."));
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setPageLayout(report.pageLayout());
    printer.setDocName(report.title());
    report.print(printer);
}

bool printWithDialog(const PagedReport& report, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(report.pageLayout());
    printer.setDocName(report.title());
    if (g_printScript) {
        ++g_printScript->m_asked;
        const QString file = g_printScript->nextFile();
        if (file.isEmpty())
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        report.print(printer);
        g_printScript->m_printed << file;
        return true;
    }
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(1, report.pageCount());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    report.print(printer);
    return true;
}

} // namespace reporting
