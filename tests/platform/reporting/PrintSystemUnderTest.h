#pragma once
#include <QMap>
#include <QProcess>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace reporttest {

/// A print system of the test program's own: the machine's scheduler (cupsd) on a
/// socket and in folders of a temporary folder, which this process's print system
/// client (CUPS_SERVER) speaks to from its start. Its printers print into files
/// (a file: device), through the generic PDF driver, and it keeps every job's
/// document as it was handed over. Started once, at its first use; ended with the
/// program.
class PrintSystemUnderTest {
public:
    /// The program's one, started now if it is not yet; null when the scheduler
    /// cannot start here, and then `whyNot` says why.
    static PrintSystemUnderTest* shared(QString* whyNot);

    /// A printer printing into its own file, whose default paper is `paper`
    /// ("Letter", "A4"); the default printer when `isDefault`. Replaces one of that name.
    void addPrinter(const QString& name, const QString& paper, bool isDefault = true);
    void removePrinter(const QString& name);
    void reject(const QString& name);   ///< takes no jobs
    void stop(const QString& name);     ///< holds its jobs
    /// Lets no user of this computer have its state or print (the print system answers "forbidden").
    void closeToEveryone(const QString& name);
    void noDefault();                   ///< no printer is the default

    /// The scheduler does not answer (its process stopped), or answers again.
    void pause();
    void resume();
    /// The scheduler ends (the print system is down), or starts again with its printers;
    /// startAgain says why it did not start, if it did not.
    void shutDown();
    QString startAgain();

    /// The file a printer printed into (its last job), and the documents handed
    /// over so far, oldest first.
    QString printedFile(const QString& name) const;
    QStringList documents() const;
    /// The attributes the scheduler keeps of the job whose document is `document` (one of
    /// documents()), each by its name, its values as the print system writes them
    /// ("orientation-requested" -> "landscape", "media" -> "A4"); empty when it has no such job.
    QMap<QString, QString> jobAttributes(const QString& document) const;
    /// How many jobs the scheduler took so far (each job it created, as its log says).
    int jobsTaken() const;
    /// The jobs not yet printed (held, or under way), each "printer-id".
    QStringList pendingJobs() const;
    /// Waits until no job is under way on a started printer (at most 20 s).
    void waitForJobs() const;

    ~PrintSystemUnderTest();

private:
    PrintSystemUnderTest();
    QString start();
    QString launch();
    QString admin(const QString& program, const QStringList& args) const;

    QTemporaryDir m_dir;
    QString m_cupsd;
    QProcess m_scheduler;
};

/// The page size of a PDF's first page, in points, as poppler reads it; empty when unreadable.
QSizeF pdfPageSize(const QString& file);
/// How many pages a PDF holds, as poppler reads it; 0 when unreadable.
int pdfPageCount(const QString& file);
/// The words of a PDF that stand past any edge of their page, each "word (page N)".
QStringList wordsOutsideThePage(const QString& file);
/// Where the words of a PDF's first page stand, in points.
QRectF wordsExtent(const QString& file);
/// Which way the first page's text runs, as the page is shown, from the word `from` to
/// the word `to` of its same line: "right" (upright), "up" (the page turned a quarter
/// anticlockwise), "down" (a quarter clockwise) or "left" (upside down); empty when
/// either is missing.
QString textRuns(const QString& file, const QString& from, const QString& to);
/// All words of a PDF, in order.
QStringList pdfText(const QString& file);

} // namespace reporttest
