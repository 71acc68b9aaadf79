#pragma once
#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <initializer_list>
#include <vector>

class QWidget;

namespace reporting {

class PagedReport;

/// The file dialog control of the report windows: a filter written
/// "Description|*.ext|Description|*.ext", a file name, and a Save dialog.
/// Every dialog goes through showSaveDialog(), which a FileDialogScript answers
/// in tests.
class CommonDialog : public QObject {
    Q_OBJECT
public:
    explicit CommonDialog(QWidget* parent, const QString& objectName = {});

    QString Filter;
    QString FileName;
    QString DialogTitle;

    /// Shows the Save dialog. True when the user chose a file (now in FileName);
    /// false when cancelled, FileName then left as it was.
    bool ShowSave();

    /// The filter in Qt's form: "Microsof Excel (*.xls)|*.xls" reads "Microsof Excel (*.xls)",
    /// and "Text|*.txt" reads "Text (*.txt)".
    static QString qtFilter(const QString& filter);
    /// Where the Save dialog opens: the file named before when it has a folder;
    /// a bare name (the report's own) in the folder of the program's last export,
    /// else in the user's documents folder (or home).
    QString startPath() const;
    /// A report's title as a file name with the extension: characters no file
    /// name takes become blanks.
    static QString fileNameFor(const QString& title, const QString& extension);
    /// Keeps the folder of the last export in a settings file, and reads it from
    /// there now: the program started again opens its Save dialogs where the user
    /// last exported. Empty: the folder is kept for this run only.
    static void keepLastFolderIn(const QString& settingsFile);

private:
    QWidget* m_parent;
};

/// While one exists, Save dialogs are not shown: each is recorded and answered
/// with the next file name of the list (an empty name, or the end of the list,
/// cancels). A script starts with no last export folder. Scripts nest; the innermost answers.
class FileDialogScript {
public:
    struct Shown {
        QString filter;
        QString title;
        QString answer;
        QString startPath;   ///< where the dialog would have opened
    };
    FileDialogScript(std::initializer_list<QString> answers = {});
    ~FileDialogScript();
    FileDialogScript(const FileDialogScript&) = delete;
    FileDialogScript& operator=(const FileDialogScript&) = delete;

    void answer(const QString& fileName) { m_answers.push_back(fileName); }
    const std::vector<Shown>& shown() const { return m_shown; }

private:
    friend class CommonDialog;
    QString next(const QString& filter, const QString& title, const QString& startPath);

    std::deque<QString> m_answers;
    std::vector<Shown> m_shown;
    FileDialogScript* m_previous;
    QString m_lastFolder;   ///< the program's last export folder before the script, given back after it
};

/// Prints a laid-out report through the program's print dialog (PrintDialog), which
/// opens on the report's paper; other paper chosen there takes each page whole, scaled
/// to fit. The print system is asked for its printers before the dialog shows, and
/// about the printer chosen before the job goes to it, each away from the window and
/// within a limit (see askPrintSystem). A PDF file chosen is written as an export is.
/// False when the user cancelled. Throws ReportError, in words naming the printer,
/// when the print system does not answer or refuses, or the printer cannot take the
/// job, or the file cannot be written: nothing is printed then.
bool printWithDialog(const PagedReport& report, QWidget* parent);

/// Prints a laid-out report on the workstation's default printer, on the report's
/// paper, without a dialog. Throws ReportError when there is no default printer, it
/// cannot take the job or the print system does not answer.
void printDirect(const PagedReport& report);

/// While one exists, print dialogs are not shown: each print is answered with
/// the next file of the list, into which the pages go as PDF (an empty name, or
/// the end of the list, cancels). Scripts nest; the innermost answers.
class PrintDialogScript {
public:
    PrintDialogScript(std::initializer_list<QString> pdfFiles = {});
    ~PrintDialogScript();
    PrintDialogScript(const PrintDialogScript&) = delete;
    PrintDialogScript& operator=(const PrintDialogScript&) = delete;

    void answer(const QString& pdfFile) { m_answers.push_back(pdfFile); }
    /// How many print dialogs were asked for.
    int asked() const { return m_asked; }
    /// How many prints went to the default printer without a dialog (each
    /// into the next file of the list as well).
    int direct() const { return m_direct; }
    /// The files printed into.
    const QStringList& printed() const { return m_printed; }

    /// The next file of the list (empty: cancel).
    QString nextFile();
    /// Notes a file printed into.
    void printedInto(const QString& file) { m_printed << file; }

private:
    friend bool printWithDialog(const PagedReport&, QWidget*);
    friend void printDirect(const PagedReport&);
    std::deque<QString> m_answers;
    int m_asked = 0;
    int m_direct = 0;
    QStringList m_printed;
    PrintDialogScript* m_previous;
};

} // namespace reporting
