#include "ReportOutput.h"

#include "reports/ReportHelpers.h"
#include "reports/frmReport.h"
#include "reports/frmReportviewer.h"

#include "platform/reporting/Dialogs.h"
#include "platform/reporting/PagedReport.h"
#include "platform/reporting/Report.h"
#include "platform/reporting/ReportViewer.h"
#include "platform/ui/MsgBox.h"
#include "session/Session.h"
#include "support/ModalAnswers.h"
#include "support/SessionDb.h"
#include "support/WidgetDriver.h"
#include "support/XlsxReader.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QTest>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <functional>

#include <gtest/gtest.h>

namespace {

// A list of notes grouped by kind, read through the session's connection.
const char* kNotes = R"([report]
title = Notes
[parameter HospitalName]
[table Notes]
location = Hemodialysis.dbo.tbHemoMaster
query = select HemoNum, IdNum, Diagnosis from Hemodialysis..tbHemoMaster order by IdNum, HemoNum
[layout]
<h1>{{HospitalName}}</h1>
<table class="grid" width="100%">
<thead><tr><th>No.</th><th>Diagnosis</th></tr></thead>
{{#rows Notes by IdNum}}
{{#header IdNum}}<tr><td colspan="2"><b>Visit {{IdNum}}</b></td></tr>{{/header}}
<tr><td>{{HemoNum}}</td><td>{{Diagnosis}}</td></tr>
{{/rows}}
</table>
)";

struct ViewerTest : ::testing::Test {
    testsupport::SessionDb db;
    QTemporaryDir dir;
    QString path;

    void SetUp() override
    {
        path = dir.filePath("Notes.rpt");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kNotes);
        for (int i = 1; i <= 6; ++i)
            db.exec("insert into Hemodialysis..tbHemoMaster (HemoNum, HospNum, IdNum, Diagnosis) values (?, '00012345', ?, ?)",
                    {QString::number(1000 + i), i <= 3 ? "240101B" : "240102B", QStringLiteral("Diagnosis %1").arg(i)});
    }

    // Opens the report and shows it; `inside` runs while the modal viewer is up,
    // then the viewer is closed.
    void show(bool groupTree, bool directPrint, const std::function<void(frmReportviewer&)>& inside,
              const QString& caption = QStringLiteral("Stocks On Hand Report"), bool titledByTheHospital = false)
    {
        if (titledByTheHospital)
            ASSERT_TRUE(OpenReportTitled(path, QStringLiteral("BILLING"), {"MERIDIAN GENERAL HOSPITAL"}));
        else
            ASSERT_TRUE(OpenReport(path, {"MERIDIAN GENERAL HOSPITAL"}));
        bool ran = false;
        testsupport::whenModal([&](QWidget* shown) {
            auto* w = qobject_cast<frmReportviewer*>(shown);
            if (!w) {
                ADD_FAILURE() << "no viewer shown";
                return;
            }
            ran = true;
            EXPECT_EQ(session::state().CurrentReport, w->CRViewer1->ReportSource());
            inside(*w);
            w->close();
        });
        ShowReportViewer(groupTree, caption, directPrint);
        EXPECT_TRUE(ran);
        EXPECT_FALSE(session::state().CurrentReport);   // released on close
    }
};

} // namespace

TEST_F(ViewerTest, ShowsTheReportWithCaptionAndGroupTree)
{
    show(true, false, [](frmReportviewer& w) {
        EXPECT_EQ(w.windowTitle(), "Stocks On Hand Report");
        EXPECT_TRUE(w.isModal());
        EXPECT_EQ(w.CRViewer1->objectName(), "CRViewer1");
        EXPECT_EQ(w.CRViewer1->pageCount(), 1);
        EXPECT_EQ(w.CRViewer1->zoomLevel(), 1);
        EXPECT_TRUE(w.CRViewer1->groupTreeShown());
        EXPECT_EQ(w.CRViewer1->geometry(), w.rect());   // the viewer fills the window
        EXPECT_TRUE(w.isMaximized());
        const QSize screen = w.screen()->availableGeometry().size();
        EXPECT_GE(w.width(), screen.width() * 9 / 10) << "the window fills the screen";
        EXPECT_GE(w.height(), screen.height() * 8 / 10);
        EXPECT_TRUE(w.CRViewer1->pages()->bodyText().contains("Visit 240102B"));
    });
    show(false, false, [](frmReportviewer& w) { EXPECT_FALSE(w.CRViewer1->groupTreeShown()); });
    // Opened without a caption, the window is titled with its report's title, not the program's file name.
    show(false, false, [](frmReportviewer& w) { EXPECT_EQ(w.windowTitle(), "Notes"); }, QString());
}

TEST_F(ViewerTest, MoreShowsAndHidesTheImages)
{
    show(false, false, [](frmReportviewer& w) {
        EXPECT_EQ(w.cmdMore->text(), "&More");
        EXPECT_TRUE(w.pctMore->isHidden());
        QTest::mouseClick(w.cmdMore, Qt::LeftButton);
        EXPECT_FALSE(w.pctMore->isHidden());
        EXPECT_EQ(w.lblPrint->text(), "Print report without closing the report window");
        EXPECT_EQ(w.lblExcel->text(), "Export Report to Microsoft Excel Document");
        EXPECT_EQ(w.lblRTF->text(), "Export Report to Rich Text Format");
        QTest::mouseClick(w.cmdMore, Qt::LeftButton);
        EXPECT_TRUE(w.pctMore->isHidden());
    });
}

// Choosing from the panel closes it, whatever the choice led to (an export
// written or cancelled, a print): the next click lands where the user sees it.
TEST_F(ViewerTest, AChoiceFromTheMorePanelClosesIt)
{
    const char* kImages[] = {"imgExcel", "imgRTF", "imgPDF", "imgPrint"};
    for (const char* image : kImages) {
        SCOPED_TRACE(image);
        reporting::FileDialogScript dialogs{QString()};   // cancelled
        reporting::PrintDialogScript printer;
        ui::MsgBoxScript boxes;
        show(false, false, [&](frmReportviewer& w) {
            QTest::mouseClick(w.cmdMore, Qt::LeftButton);
            ASSERT_FALSE(w.pctMore->isHidden());
            auto* button = w.findChild<QToolButton*>(QLatin1String(image));
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_TRUE(w.pctMore->isHidden());
            // More opens it again for the next choice.
            QTest::mouseClick(w.cmdMore, Qt::LeftButton);
            EXPECT_FALSE(w.pctMore->isHidden());
        });
    }
    // An export written closes it too.
    const QString file = dir.filePath("chosen.pdf");
    reporting::FileDialogScript dialogs{file};
    show(false, false, [&](frmReportviewer& w) {
        QTest::mouseClick(w.cmdMore, Qt::LeftButton);
        QTest::mouseClick(w.imgPDF, Qt::LeftButton);
        EXPECT_TRUE(QFile::exists(file));
        EXPECT_TRUE(w.pctMore->isHidden());
    });
}

// A label beside an image is read as its button: a click on it, through the
// event loop, does what its image does.
TEST_F(ViewerTest, EachLabelOfTheMorePanelAnswersAClickAsItsImage)
{
    reporting::FileDialogScript dialogs{QString(), QString(), QString()};   // each export cancelled
    reporting::PrintDialogScript printer;
    ui::MsgBoxScript boxes;
    show(false, false, [&](frmReportviewer& w) {
        QTest::mouseClick(w.cmdMore, Qt::LeftButton);
        for (QLabel* label : {w.lblPrint, w.lblExcel, w.lblRTF, w.lblPDF}) {
            SCOPED_TRACE(label->objectName().toStdString());
            EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor) << "it looks clickable";
            const int before = int(dialogs.shown().size()) + printer.asked();
            QTest::mouseClick(label, Qt::LeftButton);
            EXPECT_TRUE(QTest::qWaitFor([&] { return int(dialogs.shown().size()) + printer.asked() > before; }, 2000))
                << "the click did nothing";
        }
    });
    EXPECT_EQ(printer.asked(), 1) << "the print label asks for a printer";
    ASSERT_EQ(dialogs.shown().size(), 3u);
    EXPECT_EQ(dialogs.shown()[0].filter, "Microsof Excel (*.xlsx)|*.xlsx");
    EXPECT_EQ(dialogs.shown()[1].filter, "Rich Text Format (*.rtf)|*.rtf");
    EXPECT_EQ(dialogs.shown()[2].filter, "PDF Document (*.pdf)|*.pdf");
    EXPECT_TRUE(boxes.shown().empty());
}

// "&More" opened by its key hands the caret to the panel: Space or Enter chooses
// the image it stands on, Tab goes on to the next, each as a click does.
TEST_F(ViewerTest, TheMorePanelOpenedByItsKeyIsChosenFromByKeys)
{
    reporting::FileDialogScript dialogs{QString(), QString()};   // each export cancelled
    reporting::PrintDialogScript printer;
    ui::MsgBoxScript boxes;
    show(false, false, [&](frmReportviewer& w) {
        const struct { const char* why; int tabs; Qt::Key key; } kChoices[] = {
            {"Space on Print", 0, Qt::Key_Space},
            {"Tab, Enter on Excel", 1, Qt::Key_Return},
            {"Tab twice, Space on Rich Text", 2, Qt::Key_Space},
        };
        for (const auto& c : kChoices) {
            SCOPED_TRACE(c.why);
            QTest::keyClick(&w, Qt::Key_M, Qt::AltModifier);
            ASSERT_TRUE(QTest::qWaitFor([&w] { return w.pctMore->isVisible(); }, 2000)) << "Alt+M opened nothing";
            EXPECT_EQ(QApplication::focusWidget(), w.imgPrint);
            for (int i = 0; i < c.tabs; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            const int before = int(dialogs.shown().size()) + printer.asked();
            QTest::keyClick(QApplication::focusWidget(), c.key);
            EXPECT_TRUE(QTest::qWaitFor([&] { return int(dialogs.shown().size()) + printer.asked() > before; }, 2000))
                << "the key chose nothing";
        }
    });
    EXPECT_EQ(printer.asked(), 1);
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[0].filter, "Microsof Excel (*.xlsx)|*.xlsx");
    EXPECT_EQ(dialogs.shown()[1].filter, "Rich Text Format (*.rtf)|*.rtf");
}

// Each export opens the real Save dialog, whose file type names its pattern once
// ("Microsof Excel", as the system spells it); cancelled, it exports nothing and says nothing.
TEST_F(ViewerTest, EachExportsSaveDialogNamesItsFileTypeOnce)
{
    ui::MsgBoxScript boxes;
    show(false, false, [&](frmReportviewer& w) {
        QTest::mouseClick(w.cmdMore, Qt::LeftButton);
        const struct { QLabel* label; const char* fileType; } kExports[] = {
            {w.lblExcel, "Microsof Excel (*.xlsx)"},
            {w.lblRTF, "Rich Text Format (*.rtf)"},
            {w.lblPDF, "PDF Document (*.pdf)"},
        };
        for (const auto& e : kExports) {
            SCOPED_TRACE(e.fileType);
            QStringList fileTypes;
            testsupport::ModalAnswers road;
            road.drive(QStringLiteral("Save As"), [&fileTypes](QWidget* dialog) {
                auto* files = qobject_cast<QFileDialog*>(dialog);
                ASSERT_TRUE(files) << dialog->metaObject()->className();
                fileTypes = files->nameFilters();
                QTest::keyClick(dialog, Qt::Key_Escape);
            });
            QTest::mouseClick(e.label, Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([&road] { return road.done(); }, 10000));
            EXPECT_EQ(fileTypes, QStringList{QLatin1String(e.fileType)});
        }
    });
    EXPECT_TRUE(boxes.shown().empty()) << "a cancelled export says nothing";
}

// The Save dialog's file types read as the user expects, each pattern once.
TEST(SaveDialogFilter, EachFileTypeNamesItsPatternOnce)
{
    const struct { const char* filter; const char* shown; } kFilters[] = {
        {"Microsof Excel (*.xlsx)|*.xlsx", "Microsof Excel (*.xlsx)"},
        {"Rich Text Format (*.rtf)|*.rtf", "Rich Text Format (*.rtf)"},
        {"Text|*.txt", "Text (*.txt)"},
        {"Pictures|*.png;*.jpg", "Pictures (*.png *.jpg)"},
        {"Excel (*.xls)|*.xls|All files|*.*", "Excel (*.xls);;All files (*.*)"},
    };
    for (const auto& f : kFilters)
        EXPECT_EQ(reporting::CommonDialog::qtFilter(QLatin1String(f.filter)), QLatin1String(f.shown)) << f.filter;
}

TEST_F(ViewerTest, ExportImagesWriteTheChosenFile)
{
    // The name written matches the content; a name typed without an extension gets one.
    const struct {
        const char* image;
        const char* filter;
        const char* typed;
        const char* written;
        QByteArray start;
    } kExports[] = {
        {"imgExcel", "Microsof Excel (*.xlsx)|*.xlsx", "notes", "notes.xlsx", "PK"},
        {"imgExcel", "Microsof Excel (*.xlsx)|*.xlsx", "notes.xls", "notes.xlsx", "PK"},
        {"imgRTF", "Rich Text Format (*.rtf)|*.rtf", "notes", "notes.rtf", "{\\rtf1"},
        {"imgPDF", "PDF Document (*.pdf)|*.pdf", "notes.pdf", "notes.pdf", "%PDF"},
    };
    for (const auto& e : kExports) {
        SCOPED_TRACE(e.typed);
        const QString file = dir.filePath(e.written);
        reporting::FileDialogScript dialogs{dir.filePath(e.typed), QString()};
        reporting::PrintDialogScript printer;
        ui::MsgBoxScript boxes;
        show(false, false, [&](frmReportviewer& w) {
            w.findChild<QToolButton*>(e.image)->click();
            EXPECT_EQ(reporttest::fileBytes(file).left(e.start.size()), e.start);
            QFile::remove(file);
            w.findChild<QToolButton*>(e.image)->click();   // cancelled this time
            EXPECT_FALSE(QFile::exists(file));
        });
        ASSERT_EQ(dialogs.shown().size(), 2u);
        EXPECT_EQ(dialogs.shown()[0].filter, e.filter);
        EXPECT_EQ(printer.asked(), 0);
        EXPECT_TRUE(boxes.shown().empty());
        EXPECT_FALSE(QFile::exists(dir.filePath(e.typed)) && QString(e.typed) != e.written);
    }
    // The spreadsheet holds the report's rows, each with its visit.
    const QString file = dir.filePath("rows.xlsx");
    reporting::FileDialogScript dialogs{file};
    show(false, false, [&](frmReportviewer& w) { w.imgExcel->click(); });
    const auto sheets = testsupport::readXlsx(file);
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(sheets[0].texts(0), QStringList({"Visit", "No.", "Diagnosis"}));
    EXPECT_EQ(sheets[0].texts(1), QStringList({"240101B", "1001", "Diagnosis 1"}));
    EXPECT_EQ(sheets[0].texts(6), QStringList({"240102B", "1006", "Diagnosis 6"}));
}

// The Save dialog offers the report's own name, at first in the user's documents
// folder (or home), not in the program's folder where the program was started; then
// in the folder of the last export, from this viewer or another, and never the last name.
TEST_F(ViewerTest, ExportDialogOffersTheReportsNameInTheLastExportsFolder)
{
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QFileInfo(documents).isDir())
        documents = QDir::homePath();
    reporting::FileDialogScript dialogs{QString(), dir.filePath("earlier.xlsx"), QString(), QString()};
    show(false, false, [&](frmReportviewer& w) {
        QTest::mouseClick(w.cmdMore, Qt::LeftButton);
        QTest::mouseClick(w.imgRTF, Qt::LeftButton);     // cancelled
        QTest::mouseClick(w.cmdMore, Qt::LeftButton);
        QTest::mouseClick(w.imgExcel, Qt::LeftButton);   // written to the temporary folder
        QTest::mouseClick(w.cmdMore, Qt::LeftButton);
        QTest::mouseClick(w.imgPDF, Qt::LeftButton);     // cancelled
    });
    show(false, false, [&](frmReportviewer& w) {   // another viewer
        QTest::mouseClick(w.cmdMore, Qt::LeftButton);
        QTest::mouseClick(w.imgExcel, Qt::LeftButton);
    });
    ASSERT_EQ(dialogs.shown().size(), 4u);
    EXPECT_EQ(dialogs.shown()[0].startPath, QDir(documents).filePath("Notes.rtf"));
    EXPECT_NE(QFileInfo(dialogs.shown()[0].startPath).absolutePath(), QDir::currentPath());
    EXPECT_EQ(dialogs.shown()[1].startPath, QDir(documents).filePath("Notes.xlsx"));
    EXPECT_EQ(dialogs.shown()[2].startPath, dir.filePath("Notes.pdf"));
    EXPECT_EQ(dialogs.shown()[3].startPath, dir.filePath("Notes.xlsx"));
    EXPECT_TRUE(QFile::exists(dir.filePath("earlier.xlsx")));
}

// A paper its caller titles by the hospital's name (a statement of account) is
// offered under its own name; the folder of the last export outlives the
// program: started again, it opens its Save dialog there.
TEST_F(ViewerTest, ExportOffersThePapersNameInTheFolderKeptFromTheLastRun)
{
    session::state().HospitalName = QStringLiteral("Meridian General Hospital");
    const QString settings = dir.filePath("config/user.ini");
    const QString folder = dir.filePath("exports");
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        reporting::FileDialogScript dialogs{QDir(folder).filePath("statement.xlsx")};
        reporting::CommonDialog::keepLastFolderIn(settings);
        show(false, false, [&](frmReportviewer& w) {
            QTest::mouseClick(w.cmdMore, Qt::LeftButton);
            QTest::mouseClick(w.imgExcel, Qt::LeftButton);
        }, QStringLiteral("Statement"), true);
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(QFileInfo(dialogs.shown()[0].startPath).fileName(), "Notes.xlsx");
        EXPECT_TRUE(QFile::exists(QDir(folder).filePath("statement.xlsx")));
    }
    // The user's file, and the folder made for it, are hers alone whatever the umask.
    const auto modeOf = [](const QString& path) {
        return QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    };
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    EXPECT_EQ(modeOf(settings), ownerOnly);
    EXPECT_EQ(modeOf(QFileInfo(settings).absolutePath()), ownerOnly | QFile::ExeOwner);
    // Started again: no folder in memory until the settings are read.
    reporting::FileDialogScript dialogs{QString()};
    reporting::CommonDialog::keepLastFolderIn(settings);
    show(false, false, [&](frmReportviewer& w) {
        QTest::mouseClick(w.cmdMore, Qt::LeftButton);
        QTest::mouseClick(w.imgPDF, Qt::LeftButton);
    }, QStringLiteral("Statement"), true);
    reporting::CommonDialog::keepLastFolderIn({});
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].startPath, QDir(folder).filePath("Notes.pdf"));
}

// A title holds characters a file name does not take; an untitled report is "Report".
TEST(ExportFileName, IsTheTitleAFileNameTakes)
{
    const struct { const char* title; const char* ext; const char* name; } kNames[] = {
        {"Census Report", "xlsx", "Census Report.xlsx"},
        {"Hemo In/Out: 12/13/2026", "pdf", "Hemo In Out 12 13 2026.pdf"},
        {"  ", "rtf", "Report.rtf"},
    };
    for (const auto& n : kNames)
        EXPECT_EQ(reporting::CommonDialog::fileNameFor(QLatin1String(n.title), QLatin1String(n.ext)), QLatin1String(n.name));
}

// An older report window opened while a modal window is in use can be used at
// once (the modal window does not block it) and stays open when that closes.
TEST_F(ViewerTest, OlderWindowOpenedOverAModalWindowIsUsableAndOutlivesIt)
{
    QDialog modal;
    modal.setObjectName("aModalWindow");
    modal.setWindowModality(Qt::ApplicationModal);
    modal.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &modal);
    ASSERT_TRUE(OpenReport(path, {"MERIDIAN GENERAL HOSPITAL"}));
    ShowInReportWindow("AUDIT REPORT", false);
    QPointer<frmReport> w;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* r = qobject_cast<frmReport*>(top); r && r->isVisible())
            w = r;
    ASSERT_TRUE(w);
    // A click through the window system, as a user's: a blocked window drops it.
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, w->cmdMore->mapTo(w, w->cmdMore->rect().center()));
    EXPECT_FALSE(w->pctMore->isHidden()) << "the report window takes the click while the modal window is open";

    modal.accept();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible()) << "closing the modal window leaves the report open";
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, w->cmdMore->mapTo(w, w->cmdMore->rect().center()));
    EXPECT_TRUE(w->pctMore->isHidden());
    w->close();
}

TEST_F(ViewerTest, PrintImagePrintsAndExportErrorsAreShown)
{
    reporting::FileDialogScript dialogs{dir.filePath("no/such/folder/notes.rtf")};
    reporting::PrintDialogScript printer{dir.filePath("printed.pdf")};
    ui::MsgBoxScript boxes;
    show(false, false, [&](frmReportviewer& w) {
        w.imgPrint->click();
        w.imgRTF->click();
    });
    EXPECT_EQ(printer.asked(), 1);
    EXPECT_TRUE(reporttest::pdfPages(dir.filePath("printed.pdf")).value(0).contains("Diagnosis 1"));
    EXPECT_EQ(dialogs.shown().size(), 1u);   // only the export asked for a file
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.shown()[0].prompt.contains("cannot be written"));
}

TEST_F(ViewerTest, DirectPrintPrintsThenShows)
{
    reporting::PrintDialogScript printer{dir.filePath("direct.pdf")};
    show(false, true, [&](frmReportviewer& w) {
        EXPECT_EQ(printer.direct(), 1);   // the default printer, no dialog
        EXPECT_EQ(printer.asked(), 0);
        EXPECT_EQ(w.CRViewer1->pageCount(), 1);
    });
    EXPECT_TRUE(reporttest::pdfPages(dir.filePath("direct.pdf")).value(0).contains("MERIDIAN GENERAL HOSPITAL"));
}

TEST_F(ViewerTest, AReportThatCannotBeReadIsReportedAndReleased)
{
    // Renamed, not dropped: views read it.
    db.exec("alter table Hemodialysis..tbHemoMaster rename to tbHemoMasterGone");
    ASSERT_TRUE(OpenReport(path, {"MERIDIAN GENERAL HOSPITAL"}));
    ui::MsgBoxScript boxes;
    QTimer guard;   // should the window take input, close it so the test ends
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (auto* w = QApplication::activeModalWidget(); w && w->isEnabled()) {
            ADD_FAILURE() << "a window was offered";
            w->close();
        }
    });
    guard.start(50);
    ShowReportViewer(false, "Notes", false);
    EXPECT_FALSE(session::state().CurrentReport);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.shown()[0].prompt.startsWith("The table \"Notes\" of the report \"Notes.rpt\" cannot be read."))
        << boxes.shown()[0].prompt.toStdString();
}

// The window comes up before its report is read, and takes input once the report
// is in: what printed it (a save) is over in sight, whatever the reads cost.
TEST_F(ViewerTest, ComesUpAtOnceAndIsUsableOnceItsReportIsIn)
{
    struct FirstPainting : QObject {
        int pages = -1;
        bool enabled = true;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            auto* viewer = qobject_cast<frmReportviewer*>(watched);
            if (viewer && event->type() == QEvent::Paint && pages < 0) {
                pages = viewer->CRViewer1->pageCount();
                enabled = viewer->isEnabled();
            }
            return false;
        }
    } first;
    qApp->installEventFilter(&first);
    show(false, false, [&](frmReportviewer& w) {
        EXPECT_EQ(w.CRViewer1->pageCount(), 1);
        EXPECT_TRUE(w.isEnabled());
        EXPECT_TRUE(w.focusWidget()) << "a key reaches the window";
    });
    qApp->removeEventFilter(&first);
    EXPECT_EQ(first.pages, 0) << "painted before its report was read";
    EXPECT_FALSE(first.enabled);
}

// A window the system keeps off the screen (its owner minimised) is never painted:
// it reads its report all the same, and takes input.
TEST_F(ViewerTest, AWindowKeptOffTheScreenReadsItsReportAllTheSame)
{
    ASSERT_TRUE(OpenReport(path, {"MERIDIAN GENERAL HOSPITAL"}));
    frmReportviewer viewer;
    viewer.setAttribute(Qt::WA_DontShowOnScreen);
    int pages = -1;
    testsupport::whenModal([&](QWidget* shown) {
        ASSERT_EQ(shown, &viewer);
        pages = viewer.CRViewer1->pageCount();
        viewer.close();
    });
    viewer.exec();
    EXPECT_EQ(pages, 1);
}

TEST_F(ViewerTest, TheOlderWindowKeepsItsReportAfterTheRelease)
{
    ASSERT_TRUE(OpenReport(path, {"MERIDIAN GENERAL HOSPITAL"}));
    QPointer<frmReport> w = new frmReport;
    w->setWindowTitle("AUDIT REPORT");
    w->crvReport->setReportSource(session::state().CurrentReport);
    w->crvReport->setEnableGroupTree(false);
    w->crvReport->ViewReport();
    w->show();
    session::state().CurrentReport.reset();
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(w->crvReport->objectName(), "crvReport");
    EXPECT_EQ(w->crvReport->pageCount(), 1);

    const QString file = dir.filePath("audit.rtf");
    reporting::FileDialogScript dialogs{file};
    w->imgRTF->click();
    EXPECT_TRUE(reporttest::fileBytes(file).contains("Diagnosis 4"));

    // Closing it releases whatever report is open by then.
    ASSERT_TRUE(OpenReport(path, {"OTHER"}));
    w->close();
    EXPECT_FALSE(session::state().CurrentReport);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
}
