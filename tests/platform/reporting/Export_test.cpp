#include "ReportOutput.h"

#include "platform/reporting/Dialogs.h"
#include "platform/reporting/PagedReport.h"
#include "platform/reporting/Report.h"
#include "platform/reporting/ReportViewer.h"

#include <QComboBox>
#include <QScrollArea>
#include <QLabel>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace reporting;

namespace {

const char* kCharges = R"([report]
title = Charges
[parameter HospitalName]
[table Lines]
location = Billing.dbo.tbLines
[page-header]
<p align="center"><b>{{HospitalName}}</b></p>
[page-footer]
<p align="right">Page {{page}} of {{pages}}</p>
[layout]
<h1>Daily Charges</h1>
<table class="grid" width="100%">
<thead><tr><th>Department</th><th>Item</th><th align="right">Qty</th><th align="right">Amount</th></tr></thead>
{{#rows Lines by Department}}
{{#header Department}}<tr><td colspan="4"><b>{{Department}}</b></td></tr>{{/header}}
<tr><td>{{Department}}</td><td>{{Item}}</td><td align="right">{{Qty}}</td><td align="right">{{Amount|#,##0.00}}</td></tr>
{{#footer}}<tr><td colspan="3"><b>Total</b></td><td align="right"><b>{{sum Amount|#,##0.00}}</b></td></tr>{{/footer}}
{{/rows}}
</table>
<p>Prepared by: Nurse {Müller} \ on duty</p>
)";

db::Recordset lines(int count)
{
    QList<QVariant> cells;
    for (int i = 0; i < count; ++i)
        cells << (i < count / 2 ? "HEMODIALYSIS" : "LABORATORY") << QStringLiteral("00%1 Dialyzer").arg(i) << 2 << 1234.5;
    return db::Recordset({"Department", "Item", "Qty", "Amount"}, cells);
}

struct ExportTest : ::testing::Test {
    QTemporaryDir dir;
    std::shared_ptr<Report> report = Report::fromText(QString::fromUtf8(kCharges), "Charges.rpt");
    void SetUp() override
    {
        report->table("Lines")->SetDataSource(lines(4));
        report->ParameterFields()[0]->AddCurrentValue("GENERAL HOSPITAL");
    }
    QString exportAs(int format, const QString& name)
    {
        report->ExportOptions().DestinationType = DiskFileDestination;
        report->ExportOptions().FormatType = format;
        report->ExportOptions().DiskFileName = dir.filePath(name);
        report->Export(false);
        return report->ExportOptions().DiskFileName;
    }
};

} // namespace

TEST_F(ExportTest, SpreadsheetHoldsTheReportWithNumbersAsNumbers)
{
    const QString file = exportAs(SpreadsheetFormat, "charges.xls");   // written as .xlsx, as it holds
    EXPECT_TRUE(file.endsWith("/charges.xlsx")) << file.toStdString();
    const QByteArray head = reporttest::fileBytes(file).left(2);
    EXPECT_EQ(head, QByteArray("PK"));   // an Office Open XML workbook
    const QString strings = reporttest::zipEntry(file, "xl/sharedStrings.xml");
    const QString sheet = reporttest::zipEntry(file, "xl/worksheets/sheet1.xml");
    for (const char* s : {"GENERAL HOSPITAL", "Daily Charges", "Department", "HEMODIALYSIS", "000 Dialyzer", "Total",
                          "Prepared by: Nurse {Müller} \\ on duty"})
        EXPECT_TRUE(strings.contains(QString::fromUtf8(s))) << s;
    EXPECT_FALSE(strings.contains("Page"));            // page numbers stay on paper
    EXPECT_FALSE(strings.contains("1,234.50"));        // amounts are numbers ...
    EXPECT_TRUE(sheet.contains("<v>1234.5</v>"));      // ... with their value
    EXPECT_TRUE(sheet.contains("<v>4938</v>"));        // the total
    EXPECT_TRUE(sheet.contains("<v>2</v>"));           // quantities
    const QString styles = reporttest::zipEntry(file, "xl/styles.xml");
    EXPECT_TRUE(styles.contains("#,##0.00"));
    EXPECT_TRUE(reporttest::zipEntry(file, "xl/workbook.xml").contains("Print_Titles"));   // header row repeats
}

TEST_F(ExportTest, RichTextIsARealRtfFile)
{
    const QString file = exportAs(RichTextFormat, "charges.rtf");
    const QByteArray rtf = reporttest::fileBytes(file);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi"));
    EXPECT_TRUE(rtf.trimmed().endsWith("}"));
    EXPECT_EQ(rtf.count('{'), rtf.count('}') + rtf.count("\\{") - rtf.count("\\}"));
    EXPECT_TRUE(rtf.contains("{\\header "));
    EXPECT_TRUE(rtf.contains("Page {\\field{\\*\\fldinst PAGE}"));
    EXPECT_TRUE(rtf.contains("\\b Daily Charges\\par"));                 // bold heading
    EXPECT_TRUE(rtf.contains("\\trowd"));                                 // table rows
    EXPECT_TRUE(rtf.contains("\\trhdr"));                                 // repeated header row
    EXPECT_TRUE(rtf.contains("HEMODIALYSIS\\cell"));
    EXPECT_TRUE(rtf.contains("1,234.50\\cell"));
    EXPECT_TRUE(rtf.contains("Nurse \\{M\\u252?ller\\} \\\\ on duty"));   // escaped
    EXPECT_EQ(rtf.count("\\row"), 1 + 2 + 4 + 1);   // header, 2 group headers, 4 lines, total
}

TEST_F(ExportTest, SpreadsheetAndRichTextKeepTheLogoAndPageNumbers)
{
    QImage logo(64, 64, QImage::Format_RGB32);
    logo.fill(Qt::darkGreen);
    ASSERT_TRUE(logo.save(dir.filePath("Logo.png")));
    QFile f(dir.filePath("Logo.rpt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[image Logo]\nfile = logo.png\n[page-header]\n<table><tr><td><img src=\"Logo\" width=\"40\" height=\"40\"></td>"
            "<td>GENERAL HOSPITAL</td></tr></table>\n[page-footer]\n<p>Page {{page}} of {{pages}}</p>\n[layout]\n<p>Body</p>\n");
    f.close();
    report = Report::open(dir.filePath("Logo.rpt"));
    const QString xlsx = exportAs(SpreadsheetFormat, "logo");
    EXPECT_TRUE(xlsx.endsWith("logo.xlsx"));
    EXPECT_TRUE(reporttest::run("unzip", {"-l", xlsx}).contains("xl/media/image1.png"));
    EXPECT_TRUE(reporttest::zipEntry(xlsx, "xl/worksheets/sheet1.xml").contains("<oddFooter>&amp;CPage &amp;P of &amp;N</oddFooter>"));
    EXPECT_TRUE(reporttest::zipEntry(xlsx, "xl/sharedStrings.xml").contains("GENERAL HOSPITAL"));
    const QByteArray rtf = reporttest::fileBytes(exportAs(RichTextFormat, "logo"));
    EXPECT_TRUE(rtf.contains("{\\pict\\pngblip\\picw64\\pich64\\picwgoal600\\pichgoal600"));
    EXPECT_TRUE(rtf.contains("Page {\\field{\\*\\fldinst PAGE}"));
}

TEST_F(ExportTest, PdfAndItsErrors)
{
    const QString file = exportAs(PdfFormat, "charges.pdf");
    const QStringList pages = reporttest::pdfPages(file);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(reporttest::hasLine(pages[0], "Total 4,938.00"));

    const struct { const char* why; int destination, format; QString file; const char* message; } kErrors[] = {
        {"no file name", DiskFileDestination, PdfFormat, "", "No file name was given for the export."},
        {"unknown format", DiskFileDestination, 99, dir.filePath("x"), "The export format 99 is not known."},
        {"not a disk file", 2, PdfFormat, dir.filePath("x"), "The report can be exported only to a disk file."},
        {"folder missing", DiskFileDestination, SpreadsheetFormat, dir.filePath("no/such/x.xls"), "cannot be written"},
        {"folder missing, rtf", DiskFileDestination, RichTextFormat, dir.filePath("no/such/x.rtf"), "cannot be written"},
    };
    for (const auto& c : kErrors) {
        SCOPED_TRACE(c.why);
        report->ExportOptions() = {c.destination, c.format, c.file};
        try {
            report->Export(false);
            ADD_FAILURE() << "exported";
        } catch (const ReportError& e) {
            EXPECT_TRUE(e.message().contains(c.message)) << e.message().toStdString();
        }
    }
}

TEST_F(ExportTest, ViewerPagesZoomsAndJumpsToGroups)
{
    report->table("Lines")->SetDataSource(lines(160));
    ReportViewer viewer(nullptr, "CRViewer1");
    viewer.resize(800, 600);
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    viewer.setReportSource(report);
    viewer.setDisplayGroupTree(true);
    viewer.setEnableGroupTree(true);
    viewer.Zoom(1);
    viewer.ViewReport();
    const int pages = viewer.pageCount();
    ASSERT_GE(pages, 3);
    EXPECT_EQ(viewer.CurrentPageNumber(), 1);
    auto* label = viewer.findChild<QLabel*>("lblPage");
    EXPECT_EQ(label->text(), QStringLiteral("1 of %1").arg(pages));

    QTest::mouseClick(viewer.findChild<QToolButton*>("cmdNextPage"), Qt::LeftButton);
    EXPECT_EQ(viewer.CurrentPageNumber(), 2);
    QTest::mouseClick(viewer.findChild<QToolButton*>("cmdLastPage"), Qt::LeftButton);
    EXPECT_EQ(viewer.CurrentPageNumber(), pages);
    EXPECT_FALSE(viewer.findChild<QToolButton*>("cmdNextPage")->isEnabled());
    viewer.ShowNthPage(99);
    EXPECT_EQ(viewer.CurrentPageNumber(), pages);

    auto* tree = viewer.findChild<QTreeWidget*>("tvwGroups");
    EXPECT_TRUE(viewer.groupTreeShown());
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "HEMODIALYSIS");
    EXPECT_EQ(tree->topLevelItem(1)->text(0), "LABORATORY");
    emit tree->itemClicked(tree->topLevelItem(0), 0);
    EXPECT_EQ(viewer.CurrentPageNumber(), 1);
    emit tree->itemClicked(tree->topLevelItem(1), 0);
    const int laboratoryPage = viewer.CurrentPageNumber();
    EXPECT_GT(laboratoryPage, 1);
    EXPECT_LT(laboratoryPage, pages);

    // Page width fills the view; a fixed zoom does not follow it.
    auto* page = viewer.findChild<QLabel*>("pageView");
    const int widthAtPageWidth = page->width();
    viewer.Zoom(50);
    EXPECT_LT(page->width(), widthAtPageWidth);
    EXPECT_EQ(viewer.findChild<QComboBox*>("cboZoom")->currentText(), "50%");

    // Fitted to the width, the page follows the viewer when it grows.
    viewer.Zoom(1);
    viewer.resize(1300, 900);
    QApplication::processEvents();
    auto* area = viewer.findChild<QScrollArea*>("pageArea");
    EXPECT_GT(page->width(), widthAtPageWidth);
    EXPECT_GE(page->width(), area->viewport()->width() - 40);

    viewer.setEnableGroupTree(false);
    EXPECT_FALSE(viewer.groupTreeShown());
}

TEST_F(ExportTest, PrintingGoesThroughThePrintDialog)
{
    ReportViewer viewer;
    viewer.setReportSource(report);
    {
        PrintDialogScript printer{dir.filePath("printed.pdf")};
        EXPECT_TRUE(viewer.PrintReport());
        EXPECT_EQ(printer.asked(), 1);
    }
    const QStringList pages = reporttest::pdfPages(dir.filePath("printed.pdf"));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(reporttest::hasLine(pages[0], "Daily Charges"));

    PrintDialogScript cancelled{QString()};
    EXPECT_FALSE(viewer.PrintReport());
    EXPECT_EQ(cancelled.asked(), 1);
    EXPECT_TRUE(cancelled.printed().isEmpty());
}
