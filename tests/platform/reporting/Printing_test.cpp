// Printing through the workstation's real print system (a scheduler of the test
// program's own, its printers printing into files): the job goes on the report's
// paper and orientation, whole; a printer that cannot take it, a printer gone and a
// print system that does not answer are told in words naming the printer, with
// nothing printed, and never hold the windows for more than a few seconds.
#include "PrintSystemUnderTest.h"

#include "platform/reporting/Dialogs.h"
#include "platform/reporting/PagedReport.h"
#include "platform/reporting/PrintDialog.h"
#include "platform/reporting/PrintSystem.h"
#include "platform/reporting/ReportError.h"
#include "platform/reporting/Template.h"
#include "support/ModalAnswers.h"
#include "support/SmallDisk.h"
#include "support/WidgetDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include <sys/mount.h>

using namespace reporting;
using reporttest::PrintSystemUnderTest;

namespace {

// A list whose last column, amounts, stands against the right margin, as the
// transaction reports' does: a page drawn unscaled on smaller paper loses it first.
std::unique_ptr<PagedReport> wideList(const QString& title, const QPageSize& paper, bool landscape, int lines = 12)
{
    PagedReport::Input input;
    input.title = title;
    input.paper = paper;
    input.landscape = landscape;
    input.marginsMm = {8, 8, 8, 8};
    QString rows;
    for (int i = 1; i <= lines; ++i)
        rows += QStringLiteral("<tr><td>Line%1</td><td>Hemodialysis session with the usual supplies</td>"
                               "<td align=\"right\">1,450.00</td></tr>")
                    .arg(i);
    input.bodyHtml = QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\"><tr><th align=\"left\">"
                                    "Code</th><th align=\"left\">Description</th><th align=\"right\">Amount</th></tr>%1"
                                    "</table>")
                         .arg(rows);
    input.footerHtml = QStringLiteral("<p align=\"right\">Printed %1 Page %2 of %3</p>")
                           .arg(QStringLiteral("12/17/2026"), QString(kPageNumberMark), QString(kPageCountMark));
    return std::make_unique<PagedReport>(input);
}

// The report's own words, as its PDF export holds them.
QStringList ownWords(const PagedReport& report, const QTemporaryDir& dir)
{
    const QString file = dir.filePath(QStringLiteral("own-%1.pdf").arg(report.title()));
    report.writePdf(file);
    return reporttest::pdfText(file);
}

// The words of `expected` that `printed` lacks (each as often as it is missing).
QStringList missingWords(QStringList expected, const QStringList& printed)
{
    for (const QString& w : printed)
        expected.removeOne(w);
    return expected;
}

// A page's size in whole points, "842x595".
QString points(const QSizeF& size)
{
    return QStringLiteral("%1x%2").arg(qRound(size.width())).arg(qRound(size.height()));
}

class PrintingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString whyNot;
        system = PrintSystemUnderTest::shared(&whyNot);
        if (!system)
            GTEST_SKIP() << "No print system to print through: " << whyNot.toStdString();
        ASSERT_TRUE(dir.isValid());
        system->resume();
        ASSERT_EQ(system->startAgain(), QString());
        system->addPrinter(QStringLiteral("Ward"), QStringLiteral("Letter"));
    }

    // The document of the job handed over since `before` documents were, or empty.
    QString newDocument(int before) const
    {
        const QStringList docs = system->documents();
        return docs.size() > before ? docs.last() : QString();
    }

    // Runs `print`; the words it threw, if any.
    static QString wordsOf(const std::function<void()>& print)
    {
        try {
            print();
        } catch (const ReportError& e) {
            return e.message();
        }
        return {};
    }

    PrintSystemUnderTest* system = nullptr;
    QTemporaryDir dir;
};

// The print dialog answered as the nurse does who changes nothing: Print.
void pressPrint(QWidget* window)
{
    testsupport::click(testsupport::find<QPushButton>(testsupport::modalAs<PrintDialog>(window), QStringLiteral("cmdPrint")));
}

// The paper the print dialog offers first, looked at and left as it is; then Print.
void pressPrintAfterPaper(QWidget* window, QString* offered)
{
    *offered = testsupport::find<QComboBox>(testsupport::modalAs<PrintDialog>(window), QStringLiteral("cboPaper"))->currentText();
    pressPrint(window);
}

// The dialog's file chosen, named `file`; then Print.
void printIntoFile(QWidget* window, const QString& file)
{
    auto* dialog = testsupport::modalAs<PrintDialog>(window);
    auto* printers = testsupport::find<QComboBox>(dialog, QStringLiteral("cboPrinter"));
    printers->setCurrentIndex(printers->findData(QString()));
    testsupport::find<QLineEdit>(dialog, QStringLiteral("txtFile"))->setText(file);
    pressPrint(window);
}

} // namespace

// The job goes on the report's own paper and orientation, whatever the printer's
// default, by the viewer's dialog and by the direct road: the print system is told a
// landscape job is landscape, and lays its pages across the paper the right way up
// (turned a quarter anticlockwise on the sheet, as a landscape page is printed), every
// word of the report on the sheet.
TEST_F(PrintingTest, TheJobIsOnTheReportsPaperWhole)
{
    enum Road { Direct, Dialog, DialogAndPaper };
    struct Case {
        const char* what;
        QPageSize paper;
        bool landscape;
        Road road;
        QString job;          // the job's page, points
        QString offered;      // the paper the dialog offers first
        QString orientation;  // the job's orientation as the print system keeps it; empty: none asked
        QString sheet;        // the printed sheet as it comes out, points
        QString runs;         // which way a line of the report runs on that sheet
    };
    const QPageSize slip(QSizeF(396, 612), QPageSize::Point);
    const Case cases[] = {
        {"an A4 landscape list through the dialog", QPageSize(QPageSize::A4), true, DialogAndPaper, "842x595", "A4",
         "landscape", "595x842", "up"},
        {"an A4 portrait list through the dialog", QPageSize(QPageSize::A4), false, Dialog, "595x842", {}, {}, "595x842",
         "right"},
        {"a slip of its own size through the dialog", slip, false, DialogAndPaper, "396x612", "Statement", {}, "396x612",
         "right"},
        {"an A4 landscape list printed directly", QPageSize(QPageSize::A4), true, Direct, "842x595", {}, "landscape",
         "595x842", "up"},
        {"a slip of its own size printed directly", slip, false, Direct, "396x612", {}, {}, "396x612", "right"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto report = wideList(QString::fromLatin1(c.what), c.paper, c.landscape);
        const int before = int(system->documents().size());
        QString refused;
        QString offered;
        if (c.road == Direct) {
            refused = wordsOf([&] { printDirect(*report); });
        } else {
            if (c.road == Dialog)
                testsupport::whenModal(pressPrint);
            else
                testsupport::whenModal([&](QWidget* window) { pressPrintAfterPaper(window, &offered); });
            refused = wordsOf([&] { EXPECT_TRUE(printWithDialog(*report, nullptr)); });
        }
        EXPECT_EQ(offered, c.offered);
        ASSERT_EQ(refused, QString());
        system->waitForJobs();
        const QString job = newDocument(before);
        ASSERT_FALSE(job.isEmpty()) << "no job reached the print system";
        EXPECT_EQ(points(reporttest::pdfPageSize(job)), c.job);
        const QMap<QString, QString> kept = system->jobAttributes(job);
        ASSERT_FALSE(kept.isEmpty()) << "the print system has no such job";
        EXPECT_EQ(kept.value(QStringLiteral("orientation-requested")), c.orientation);
        EXPECT_NE(kept.value(QStringLiteral("landscape")), QStringLiteral("false"));
        const QString paper = system->printedFile(QStringLiteral("Ward"));
        EXPECT_EQ(points(reporttest::pdfPageSize(paper)), c.sheet);
        EXPECT_EQ(reporttest::textRuns(paper, QStringLiteral("Code"), QStringLiteral("Amount")), c.runs);
        EXPECT_EQ(reporttest::wordsOutsideThePage(job), QStringList());
        EXPECT_EQ(reporttest::wordsOutsideThePage(paper), QStringList());
        EXPECT_EQ(missingWords(ownWords(*report, dir), reporttest::pdfText(paper)), QStringList());
    }
}

// The pages chosen in the dialog are the pages printed, on a printer (the job holds
// them) and into a file (the file holds them, each on a page of its own).
TEST_F(PrintingTest, ThePagesChosenInTheDialogAreThePagesPrinted)
{
    const auto report = wideList(QStringLiteral("Census"), QPageSize(QPageSize::A4), true, 120);
    ASSERT_GE(report->pageCount(), 4);
    for (const bool intoFile : {false, true}) {
        SCOPED_TRACE(intoFile ? "into a file" : "on the printer");
        const int before = int(system->documents().size());
        const QString file = dir.filePath(QStringLiteral("Census pages 2 to 3.pdf"));
        testsupport::whenModal([&](QWidget* window) {
            auto* dialog = testsupport::modalAs<PrintDialog>(window);
            testsupport::find<QSpinBox>(dialog, QStringLiteral("txtFrom"))->setValue(2);
            testsupport::find<QSpinBox>(dialog, QStringLiteral("txtTo"))->setValue(3);
            if (intoFile) printIntoFile(window, file);
            else pressPrint(window);
        });
        EXPECT_EQ(wordsOf([&] { EXPECT_TRUE(printWithDialog(*report, nullptr)); }), QString());
        QString printed = file;
        if (!intoFile) {
            system->waitForJobs();
            printed = newDocument(before);
            ASSERT_FALSE(printed.isEmpty()) << "no job reached the print system";
        } else {
            EXPECT_EQ(int(system->documents().size()), before) << "nothing went to the print system";
            ASSERT_TRUE(QFile::exists(file));
        }
        const QString words = reporttest::pdfText(printed).join(QLatin1Char(' '));
        const QString of = QStringLiteral(" of %1").arg(report->pageCount());
        EXPECT_TRUE(words.contains(QStringLiteral("Page 2") + of) && words.contains(QStringLiteral("Page 3") + of)) << words.toStdString();
        EXPECT_FALSE(words.contains(QStringLiteral("Page 1") + of) || words.contains(QStringLiteral("Page 4") + of));
        EXPECT_EQ(reporttest::pdfPageCount(printed), 2);
    }
}

// Paper other than the report's, chosen in the dialog or left by the printer, takes
// each page whole, scaled to fit and centred: never cut at its edge, never small in
// its corner.
TEST_F(PrintingTest, OtherPaperTakesThePageScaledToFit)
{
    struct Case {
        const char* what;
        QPageSize report;
        bool landscape;
        QPageSize paper;
        QPageLayout::Orientation orientation;
    };
    const Case cases[] = {
        {"A4 landscape on Letter landscape", QPageSize(QPageSize::A4), true, QPageSize(QPageSize::Letter), QPageLayout::Landscape},
        {"A4 portrait on Letter portrait", QPageSize(QPageSize::A4), false, QPageSize(QPageSize::Letter), QPageLayout::Portrait},
        {"a slip on A4", QPageSize(QSizeF(396, 612), QPageSize::Point), false, QPageSize(QPageSize::A4), QPageLayout::Portrait},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto report = wideList(QString::fromLatin1(c.what), c.report, c.landscape);
        const QString file = dir.filePath(QStringLiteral("other-paper.pdf"));
        {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            printer.setPageLayout(QPageLayout(c.paper, c.orientation, QMarginsF()));
            report->print(printer);
        }
        EXPECT_EQ(points(reporttest::pdfPageSize(file)),
                  points(QPageLayout(c.paper, c.orientation, QMarginsF()).fullRect(QPageLayout::Point).size()));
        EXPECT_EQ(reporttest::wordsOutsideThePage(file), QStringList());
        EXPECT_EQ(missingWords(ownWords(*report, dir), reporttest::pdfText(file)), QStringList());
        // The page fills the paper's width or its height, centred: not left at its own size in a corner.
        const QSizeF paper = reporttest::pdfPageSize(file);
        const QRectF words = reporttest::wordsExtent(file);
        EXPECT_GT(std::max(words.width() / paper.width(), words.height() / paper.height()), 0.8) << c.what;
        EXPECT_NEAR(words.center().x(), paper.width() / 2, paper.width() * 0.1);
    }
}

// A printer that takes no jobs, and one removed while its dialog was open, are said
// to, by name, and nothing goes to the print system; a stopped printer that takes
// jobs holds this one, and the nurse is told it prints once the printer is started.
TEST_F(PrintingTest, APrinterThatCannotPrintIsSaidToAndGetsNothing)
{
    const auto report = wideList(QStringLiteral("Census"), QPageSize(QPageSize::A4), true);
    const int before = system->jobsTaken();

    system->reject(QStringLiteral("Ward"));
    const QString notTaking = QStringLiteral("The report was not printed: the printer \"Ward\" is not taking jobs now");
    EXPECT_TRUE(wordsOf([&] { printDirect(*report); }).startsWith(notTaking));
    testsupport::whenModal(pressPrint);
    EXPECT_TRUE(wordsOf([&] { printWithDialog(*report, nullptr); }).startsWith(notTaking));
    // The print system's own answer to a job, where the printer's state did not say.
    PrintJob job;
    job.printer = QStringLiteral("Ward");
    job.pdfFile = dir.filePath(QStringLiteral("own-Census.pdf"));
    report->writePdf(job.pdfFile);
    EXPECT_TRUE(submitToPrintSystem(job).startsWith(notTaking)) << submitToPrintSystem(job).toStdString();

    system->addPrinter(QStringLiteral("Ward"), QStringLiteral("Letter"));
    testsupport::whenModal([&](QWidget* window) {
        system->removePrinter(QStringLiteral("Ward"));
        pressPrint(window);
    });
    EXPECT_EQ(wordsOf([&] { printWithDialog(*report, nullptr); }),
              "The report was not printed: the printer \"Ward\" is no longer set up on this workstation. Choose "
              "another printer.");
    EXPECT_EQ(system->jobsTaken(), before);

    system->addPrinter(QStringLiteral("Ward"), QStringLiteral("Letter"));
    system->stop(QStringLiteral("Ward"));
    QString told;
    testsupport::whenModal([&](QWidget* window) {
        auto* box = testsupport::modalAs<QMessageBox>(window);
        told = box->text();
        box->accept();
    });
    EXPECT_EQ(wordsOf([&] { printDirect(*report); }), QString());
    EXPECT_EQ(told, "The report went to the printer \"Ward\", which is stopped: it will print when the printer is "
                    "started again.");
    EXPECT_EQ(system->pendingJobs().size(), 1);
    EXPECT_EQ(system->jobsTaken(), before + 1);
}

// A print system that does not answer holds the windows a second unseen, then shows
// the wait as the program's other waits are, with Stop Waiting; unstopped, the print
// ends within its limit saying the print system did not answer, never that no printer
// is the default, and nothing is printed. One that is down is said to be at once.
TEST_F(PrintingTest, APrintSystemThatDoesNotAnswerNeverHoldsTheWindows)
{
    const auto report = wideList(QStringLiteral("Census"), QPageSize(QPageSize::A4), true);
    const int before = system->jobsTaken();
    system->pause();
    struct Resume {
        PrintSystemUnderTest* system;
        ~Resume() { system->resume(); }
    } resume{system};

    QString waitTitle;
    testsupport::whenModal([&](QWidget* window) {
        waitTitle = window->windowTitle();
        testsupport::click(testsupport::find<QPushButton>(window, QStringLiteral("cmdStopWaiting")));
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(wordsOf([&] { printWithDialog(*report, nullptr); }),
              "The report was not printed: you stopped waiting for the print system.");
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_EQ(waitTitle, "Waiting for an answer from the print system");

    const QString notAnswering =
        QStringLiteral("The report was not printed: the print system of this workstation did not answer within %1 "
                       "seconds. Try again in a moment; if it keeps happening, tell whoever looks after the printers.")
            .arg(printSystemLimitMs() / 1000);
    clock.restart();
    EXPECT_EQ(wordsOf([&] { printDirect(*report); }), notAnswering);
    EXPECT_LT(clock.elapsed(), printSystemLimitMs() + 2000);
    system->resume();
    system->waitForJobs();
    EXPECT_EQ(system->jobsTaken(), before);

    // Down: said at once.
    system->shutDown();
    clock.restart();
    const QString down = QStringLiteral("The report was not printed: the print system of this workstation is not "
                                        "running, or cannot be reached. Try again in a moment; if it keeps happening, "
                                        "tell whoever looks after the printers.");
    EXPECT_EQ(wordsOf([&] { printDirect(*report); }), down);
    EXPECT_EQ(wordsOf([&] { printWithDialog(*report, nullptr); }), down);
    EXPECT_LT(clock.elapsed(), 1000);
}

// The words say what is so: with no default printer, that; with no printer at all,
// the dialog's file is named before anything is written into it.
TEST_F(PrintingTest, TheWordsSayWhatIsSo)
{
    const auto report = wideList(QStringLiteral("CHARGE SLIP"), QPageSize(QSizeF(396, 612), QPageSize::Point), false);
    system->noDefault();
    EXPECT_EQ(wordsOf([&] { printDirect(*report); }),
              "The report cannot be printed: no default printer is set up on this workstation.");

    system->removePrinter(QStringLiteral("Ward"));
    const QString file = dir.filePath(QStringLiteral("CHARGE SLIP.pdf"));
    QString told;
    bool writtenBeforeTold = true;
    testsupport::whenModal([&](QWidget* window) {
        testsupport::whenModal([&](QWidget* boxWindow) {
            auto* box = testsupport::modalAs<QMessageBox>(boxWindow);
            told = box->text();
            writtenBeforeTold = QFile::exists(file);
            for (QAbstractButton* b : box->buttons())
                if (b->text().remove(QLatin1Char('&')) == QLatin1String("OK"))
                    testsupport::click(b);
        });
        printIntoFile(window, file);
    });
    EXPECT_EQ(wordsOf([&] { EXPECT_TRUE(printWithDialog(*report, nullptr)); }), QString());
    EXPECT_EQ(told, QStringLiteral("No printer is set up on this workstation, so the report is not printed: it is "
                                   "written to the file \"%1\" instead.")
                        .arg(file));
    EXPECT_FALSE(writtenBeforeTold);
    EXPECT_EQ(points(reporttest::pdfPageSize(file)), "396x612");
}

// The print dialog asks the print system nothing: one that stops answering while it is
// open holds the windows a second unseen once Print is pressed, then shows the wait with
// Stop Waiting, and the print ends within its limit in words, nothing printed.
TEST_F(PrintingTest, APrintSystemThatStopsWhileTheDialogIsOpenNeverHoldsTheWindows)
{
    const auto report = wideList(QStringLiteral("Census"), QPageSize(QPageSize::A4), true);
    const int before = system->jobsTaken();
    struct Resume {
        PrintSystemUnderTest* system;
        ~Resume() { system->resume(); }
    } resume{system};
    struct Case {
        const char* what;
        bool stopWaiting;
        QString words;
        qint64 within;   // ms from Print
    };
    const Case cases[] = {
        {"left to the limit", false,
         QStringLiteral("The report was not printed: the print system of this workstation did not answer about the "
                        "printer \"Ward\" within %1 seconds. Try again in a moment; if it keeps happening, tell "
                        "whoever looks after the printers.")
             .arg(printSystemLimitMs() / 1000),
         printSystemLimitMs() + 2000},
        {"Stop Waiting pressed", true, QStringLiteral("The report was not printed: you stopped waiting for the print system."),
         3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        system->resume();
        QElapsedTimer clock;
        qint64 shownAfter = -1;
        QString waitTitle;
        testsupport::whenModal([&](QWidget* window) {
            system->pause();
            testsupport::whenModal(
                [&](QWidget* wait) {
                    shownAfter = clock.elapsed();
                    waitTitle = wait->windowTitle();
                    if (c.stopWaiting)
                        testsupport::click(testsupport::find<QPushButton>(wait, QStringLiteral("cmdStopWaiting")));
                },
                printSystemLimitMs() + 5000);
            clock.start();
            static_cast<QDialog*>(window)->accept();   // Print, the printer chosen
        });
        EXPECT_EQ(wordsOf([&] { printWithDialog(*report, nullptr); }), c.words);
        EXPECT_LT(clock.elapsed(), c.within);
        EXPECT_GE(shownAfter, 800) << "the wait shows after a second unseen";
        EXPECT_LT(shownAfter, 2500) << "the wait shows after a second unseen";
        EXPECT_EQ(waitTitle, "Waiting for an answer from the print system");
    }
    system->resume();
    system->waitForJobs();
    EXPECT_EQ(system->jobsTaken(), before);
}

// A paper printed to a file, with printers set up or none (after the program's own
// question), is written as an export is: on a full drive or a read-only one it is told
// in the exports' words, and an older file of that name is kept byte for byte.
TEST_F(PrintingTest, APaperPrintedToAFileIsWholeOrTold)
{
    testsupport::SmallDisk disk(512);
    if (!disk.mounted())
        GTEST_SKIP() << "no small drive can be mounted here";
    const auto report = wideList(QStringLiteral("Census"), QPageSize(QPageSize::A4), true);
    const QString file = disk.filePath(QStringLiteral("Census.pdf"));
    report->writePdf(file);
    QFile older(file);
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    const QByteArray olderBytes = older.readAll();
    older.close();
    ASSERT_FALSE(olderBytes.isEmpty());
    // Printed into the file, told to replace the older one; with no printer set up, the
    // program's question answered OK.
    const auto answer = [](QWidget* boxWindow, const char* button) {
        auto* box = testsupport::modalAs<QMessageBox>(boxWindow);
        for (QAbstractButton* b : box->buttons())
            if (b->text().remove(QLatin1Char('&')) == QLatin1String(button))
                testsupport::click(b);
    };
    auto printInto = [&](bool asked) {
        testsupport::whenModal([&](QWidget* window) {
            testsupport::whenModal([&](QWidget* replace) {
                if (asked)
                    testsupport::whenModal([&](QWidget* noPrinter) { answer(noPrinter, "OK"); });
                answer(replace, "Yes");
            });
            printIntoFile(window, file);
        });
        return wordsOf([&] { printWithDialog(*report, nullptr); });
    };
    auto bytesNow = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    for (const bool printers : {true, false}) {
        SCOPED_TRACE(printers ? "a printer set up" : "no printer set up");
        if (!printers)
            system->removePrinter(QStringLiteral("Ward"));
        disk.fill();
        EXPECT_EQ(printInto(!printers), QStringLiteral("The file \"%1\" cannot be written: no room left on the drive.").arg(file));
        EXPECT_EQ(bytesNow(), olderBytes);
        EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{QStringLiteral(".filler"), QStringLiteral("Census.pdf")}));
        disk.empty();
    }
    ASSERT_EQ(::mount(nullptr, QFile::encodeName(disk.path()).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    EXPECT_EQ(printInto(true), QStringLiteral("The file \"%1\" cannot be written: the drive is read-only.").arg(file));
    EXPECT_EQ(bytesNow(), olderBytes);
}

// A file that is there is replaced only when the nurse says so, whichever way its name
// came: typed, the dialog's own (the report's title in the last export folder), or
// found by Browse, whose Save dialog has asked then (Print does not ask again). No
// keeps the dialog open on the name chosen. (No printer set up: the dialog offers the file.)
TEST(PrintDialogFile, AFileThatIsThereIsReplacedOnlyWhenTheNurseSaysSo)
{
    QTemporaryDir dir;
    const QString there = dir.filePath(QStringLiteral("Census.pdf"));
    {
        QFile older(there);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write("older");
    }
    const QString question = QStringLiteral("Census.pdf already exists.\nDo you want to replace it?");
    const QPageLayout paper(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    const auto fileBox = [](QWidget* dialog) { return testsupport::find<QLineEdit>(dialog, QStringLiteral("txtFile")); };
    const auto pressPrint = [](QWidget* dialog) {
        testsupport::click(testsupport::find<QPushButton>(dialog, QStringLiteral("cmdPrint")));
    };
    const auto printNoThenYes = [&](QWidget* dialog, testsupport::ModalAnswers& road) {
        road.click(question, QStringLiteral("No"));
        pressPrint(dialog);
        EXPECT_TRUE(dialog->isVisible()) << "No closed the dialog";
        EXPECT_EQ(QDir::fromNativeSeparators(fileBox(dialog)->text()), there);
        road.click(question, QStringLiteral("Yes"));
        pressPrint(dialog);
    };
    const struct {
        const char* why;
        bool folderOfTheLastExport;   // the default name is the file
        std::function<void(QWidget*, testsupport::ModalAnswers&)> answer;
        QStringList asked;
    } kRoads[] = {
        {"typed", false,
         [&](QWidget* dialog, testsupport::ModalAnswers& road) {
             testsupport::typeInto(fileBox(dialog), QDir::toNativeSeparators(there));
             printNoThenYes(dialog, road);
         },
         {question, question}},
        {"the dialog's own", true, printNoThenYes, {question, question}},
        {"browsed, asked by the Save dialog", false,
         [&](QWidget* dialog, testsupport::ModalAnswers& road) {
             testsupport::typeInto(fileBox(dialog), QDir::toNativeSeparators(there));
             road.key(QStringLiteral("Print to File"), Qt::Key_Return).click(QStringLiteral("already exists"), QStringLiteral("Yes"));
             testsupport::click(testsupport::find<QPushButton>(dialog, QStringLiteral("cmdBrowse")));
             pressPrint(dialog);
         },
         {QStringLiteral("Print to File"), QStringLiteral("Census.pdf already exists.\nDo you want to replace it?")}},
    };
    for (const auto& road : kRoads) {
        SCOPED_TRACE(road.why);
        std::unique_ptr<FileDialogScript> noLastFolder;
        if (road.folderOfTheLastExport) {
            // The folder of the last export, as the program keeps it between runs; given back after.
            noLastFolder = std::make_unique<FileDialogScript>();
            const QString settings = dir.filePath(QStringLiteral("folders.ini"));
            QSettings(settings, QSettings::IniFormat).setValue(QStringLiteral("reports/LastExportFolder"), dir.path());
            CommonDialog::keepLastFolderIn(settings);
            CommonDialog::keepLastFolderIn({});
        }
        PrintDialog dialog(PrinterList{}, paper, 2, QStringLiteral("Census"), nullptr);
        int result = -1;
        QStringList asked;
        {
            testsupport::ModalAnswers answers(3000);
            answers.drive(QStringLiteral("PrintDialog"), [&](QWidget* shown) { road.answer(shown, answers); });
            result = dialog.exec();
            asked = answers.answered().mid(1);
        }
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(asked, road.asked);
        EXPECT_EQ(dialog.choice().file, there);
    }
}

// A refusal of the print system is told by what it answered, at once, in its own words
// where it gave some: never as its silence.
TEST_F(PrintingTest, ThePrintSystemsRefusalsAreToldByWhatItAnswered)
{
    const auto report = wideList(QStringLiteral("Census"), QPageSize(QPageSize::A4), true);
    const int before = system->jobsTaken();
    system->addPrinter(QStringLiteral("Closed"), QStringLiteral("Letter"), false);
    system->closeToEveryone(QStringLiteral("Closed"));
    const QString notAllowed = QStringLiteral("The report was not printed: the print system does not let this user "
                                              "print on the printer \"Closed\" (Forbidden). Tell whoever looks after "
                                              "the printers.");
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(askPrintSystem(QStringLiteral("Closed")).refusal(), notAllowed);
    testsupport::whenModal([](QWidget* window) {
        auto* printers = testsupport::find<QComboBox>(testsupport::modalAs<PrintDialog>(window), QStringLiteral("cboPrinter"));
        printers->setCurrentIndex(printers->findData(QStringLiteral("Closed")));
        pressPrint(window);
    });
    EXPECT_EQ(wordsOf([&] { printWithDialog(*report, nullptr); }), notAllowed);
    PrintJob job;
    job.pdfFile = dir.filePath(QStringLiteral("own-Census.pdf"));
    report->writePdf(job.pdfFile);
    job.printer = QStringLiteral("Closed");
    EXPECT_EQ(submitToPrintSystem(job), notAllowed);
    // A job the print system refuses, in its words.
    job.printer = QStringLiteral("Ward");
    job.options = {{"copies", "100000"}};
    EXPECT_EQ(submitToPrintSystem(job), "The report was not printed: the print system refused it for the printer "
                                        "\"Ward\": Bad copies value 100000. Tell whoever looks after the printers.");
    EXPECT_LT(clock.elapsed(), 3000) << "told at once, not after the limit";
    EXPECT_EQ(system->jobsTaken(), before);
    system->removePrinter(QStringLiteral("Closed"));
}

// On a real display (an X server: Xvfb with its window manager, or XWayland on a Wayland
// desktop, scripts/on-xvfb and scripts/on-wayland-desktop), the print dialog opened over a
// report's window gets the keyboard from the window system, and Return typed at the
// keyboard prints: here into the file chosen in it.
TEST_F(PrintingTest, ThePrintDialogTakesTheKeyboardAndPrintsOnARealDisplay)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        if (qEnvironmentVariableIsSet("HEMO_TEST_REAL_DISPLAY"))
            FAIL() << "no X display or no xdotool";
        GTEST_SKIP() << "a real display and xdotool";
    }
    const auto report = wideList(QStringLiteral("Census"), QPageSize(QPageSize::A4), true);
    QWidget viewer;
    viewer.setWindowTitle(QStringLiteral("Print Census"));
    viewer.resize(640, 480);
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    const QString file = dir.filePath(QStringLiteral("Census by keys.pdf"));
    QString keyboard;
    testsupport::whenModal([&](QWidget* window) {
        auto* dialog = testsupport::modalAs<PrintDialog>(window);
        auto* printers = testsupport::find<QComboBox>(dialog, QStringLiteral("cboPrinter"));
        printers->setCurrentIndex(printers->findData(QString()));
        testsupport::find<QLineEdit>(dialog, QStringLiteral("txtFile"))->setText(file);
        if (!QTest::qWaitFor([dialog] { return QGuiApplication::focusWindow() == dialog->windowHandle(); }, 5000)) {
            keyboard = QGuiApplication::focusWindow() ? QGuiApplication::focusWindow()->title() : QStringLiteral("none");
            dialog->reject();
            return;
        }
        // (Fixed words: a key at the display.)
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    }, 15000);
    bool printed = false;
    EXPECT_EQ(wordsOf([&] { printed = printWithDialog(*report, &viewer); }), QString());
    EXPECT_EQ(keyboard, QString()) << "the dialog did not get the keyboard; it was at " << keyboard.toStdString();
    EXPECT_TRUE(printed) << "the dialog was not answered by the key typed";
    EXPECT_EQ(missingWords(ownWords(*report, dir), reporttest::pdfText(file)), QStringList());
}
