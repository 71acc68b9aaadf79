#include "ReportOutput.h"

#include "platform/reporting/Dialogs.h"
#include "platform/reporting/PagedReport.h"
#include "platform/reporting/Report.h"
#include "platform/reporting/ReportViewer.h"
#include "support/XlsxReader.h"

#include <QComboBox>
#include <QScrollArea>
#include <QLabel>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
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

TEST_F(ExportTest, SpreadsheetHoldsTheListWithNumbersAsNumbers)
{
    const QString file = exportAs(SpreadsheetFormat, "charges.xls");   // written as .xlsx, as it holds
    EXPECT_TRUE(file.endsWith("/charges.xlsx")) << file.toStdString();
    QString error;
    const auto sheets = testsupport::readXlsx(file, &error);
    ASSERT_EQ(sheets.size(), 2) << error.toStdString();
    const auto& s = sheets[0];
    EXPECT_EQ(s.name, "Daily Charges");   // the heading the list stands under
    // One heading row (the group's value is in the list's own Department column), the four rows;
    // after an empty row the total, its label and its value under the column it totals.
    EXPECT_EQ(s.texts(0), QStringList({"Department", "Item", "Qty", "Amount"}));
    ASSERT_EQ(s.rows.size(), 7);
    EXPECT_EQ(s.texts(1), QStringList({"HEMODIALYSIS", "000 Dialyzer", "2", "1234.5"}));
    EXPECT_EQ(s.cell(4, 0).text, "LABORATORY");
    EXPECT_EQ(s.cell(1, 2).type, testsupport::XlsxCell::Number);
    EXPECT_EQ(s.cell(1, 3).type, testsupport::XlsxCell::Number);
    EXPECT_EQ(s.cell(1, 3).format, "#,##0.00");
    EXPECT_TRUE(s.rows[5].isEmpty());
    EXPECT_EQ(s.texts(6), QStringList({"Total", "", "", "4938"}));
    EXPECT_EQ(s.cell(6, 3).type, testsupport::XlsxCell::Number);
    // The paragraph under the list is the paper's own words, on a sheet of its own; the page
    // header stays on paper.
    EXPECT_EQ(sheets[1].name, "Particulars");
    EXPECT_EQ(sheets[1].texts(0), QStringList({QString::fromUtf8("Prepared by: Nurse {Müller} \\ on duty")}));
    const QString strings = reporttest::zipEntry(file, "xl/sharedStrings.xml");
    for (const char* s : {"GENERAL HOSPITAL", "Page"})
        EXPECT_FALSE(strings.contains(QString::fromUtf8(s))) << s;
    // The printed sheet says whose it is, and numbers its pages as the paper does.
    const QString xml = reporttest::zipEntry(file, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(xml.contains("<oddHeader>&amp;CGENERAL HOSPITAL</oddHeader>")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("<oddFooter>&amp;CPage &amp;P of &amp;N</oddFooter>"));
}

namespace {

// A day's log of a unit over pages: grouped by day, each day on a page of its
// own and going on over the next under "(continued)", times, quantities and
// amounts, a total under each day; above it a form of labels and values given
// as text, as the callers give them.
const char* kLogBook = R"([report]
title = LOG BOOK
[parameter HospitalName]
[parameter Patient]
[parameter Admitted]
[parameter AdmittedAt]
[parameter Room]
[table Lines]
location = Hemodialysis.dbo.tbLines
[page-header]
<p align="center"><b>{{HospitalName}}</b></p>
[page-footer]
<p align="right">Page {{page}} of {{pages}}</p>
[layout]
<table class="grid" width="100%">
<tr><th width="20%">Patient</th><td>{{Patient}}</td><th width="20%">Admitted</th><td>{{Admitted}} {{AdmittedAt}}</td></tr>
<tr><td>Room:</td><td>{{Room}}</td><td></td><td></td></tr>
</table>
<h3>LINES</h3>
<table class="list" width="100%" cellspacing="0" cellpadding="2">
<thead><tr><th width="15%">Time</th><th width="15%">Remarks</th><th width="40%">Description</th><th width="10%" class="num">Qty</th><th width="20%" class="num">Amount</th></tr></thead>
{{#rows Lines by Day, RefNum}}
{{#header Day newpage}}<tr><td class="group" colspan="5">{{Day|mm/dd/yyyy}}</td></tr>{{/header}}
{{#header RefNum}}<tr><td class="group" colspan="5">Slip {{RefNum}}</td></tr>{{/header}}
<tr><td>{{TransDate|hh:mm AM/PM}}</td><td>{{Remark}}</td><td>{{Description}}</td><td class="num">{{Quantity|#,##0}}</td><td class="num">{{Amount|#,##0.00}}</td></tr>
{{#footer Day}}<tr><td class="total" colspan="4">Total of {{Day|mm/dd/yyyy}} ({{count}} lines)</td><td class="total num">{{sum Amount|#,##0.00}}</td></tr>{{/footer}}
{{/rows}}
</table>
)";

} // namespace

// A spreadsheet is read as data: one heading row and then the rows, the groups'
// values in columns of their own, dates and times date cells, numbers numbers;
// no page heading, "(continued)" row or group heading inside it, the totals
// under the rows after an empty row. The
// form above the list is a sheet of its own, its labels over its values. The
// PDF keeps its pages.
TEST_F(ExportTest, ASpreadsheetIsReadAsDataAndThePdfKeepsItsPages)
{
    report = Report::fromText(QString::fromUtf8(kLogBook), "LogBook.rpt");
    const QVariantList values{"GENERAL HOSPITAL", "DELOS REYES, MARIO CRUZ", "05/01/2024", "08:30 AM", "301-A"};
    for (int i = 0; i < values.size(); ++i)
        report->ParameterFields()[size_t(i)]->AddCurrentValue(values[i]);
    QList<QVariant> cells;
    const int rows = 130;
    for (int i = 0; i < rows; ++i) {
        const QDate day(2026, 12, 12 + i / 100);
        cells << day << QStringLiteral("C%1K").arg(7000 + i / 4) << QDateTime(day, QTime(7, 0).addSecs(300 * (i % 100)))
              << QStringLiteral("DIALYZER, HIGH FLUX 1.6 SQ M, LINE %1").arg(i + 1) << 1 + i % 3 << 1350.5 + i
              << (i % 5 ? "" : "RETURNED");
    }
    report->table("Lines")->SetDataSource(
        db::Recordset({"Day", "RefNum", "TransDate", "Description", "Quantity", "Amount", "Remark"}, cells));

    // The paper: pages, a day going on under its heading "(continued)".
    const QStringList pages = reporttest::pdfPages(exportAs(PdfFormat, "log.pdf"));
    ASSERT_GE(pages.size(), 3);
    EXPECT_TRUE(pages.join('\n').contains("12/12/2026 (continued)"));

    QString error;
    const auto sheets = testsupport::readXlsx(exportAs(SpreadsheetFormat, "log.xlsx"), &error);
    ASSERT_EQ(sheets.size(), 2) << error.toStdString();
    const auto& list = sheets[0];
    EXPECT_EQ(list.name, "LINES");
    const QStringList heading{"Date", "Slip", "Time", "Remarks", "Description", "Qty", "Amount"};
    EXPECT_EQ(list.texts(0), heading);
    // The rows, an empty row, each day's total: its day in the day's column, its amount under Amount.
    ASSERT_EQ(list.rows.size(), 1 + rows + 1 + 2);
    using Cell = testsupport::XlsxCell;
    for (int r = 1; r <= rows; ++r) {
        SCOPED_TRACE(r);
        const int i = r - 1;
        const QDate day(2026, 12, 12 + i / 100);
        EXPECT_NE(list.texts(r), heading);
        EXPECT_EQ(list.cell(r, 0).type, Cell::Date);
        EXPECT_EQ(list.cell(r, 0).dateTime(), QDateTime(day, QTime(0, 0)));
        EXPECT_EQ(list.cell(r, 0).format, "mm/dd/yyyy");
        EXPECT_EQ(list.cell(r, 1).text, QStringLiteral("C%1K").arg(7000 + i / 4));
        EXPECT_EQ(list.cell(r, 2).type, Cell::Date);   // the time, on its day
        EXPECT_EQ(list.cell(r, 2).dateTime(), QDateTime(day, QTime(7, 0).addSecs(300 * (i % 100))));
        EXPECT_EQ(list.cell(r, 2).format, "hh:mm AM/PM");
        EXPECT_EQ(list.cell(r, 3).text, i % 5 ? "" : "RETURNED");
        EXPECT_EQ(list.cell(r, 5).type, Cell::Number);
        EXPECT_EQ(list.cell(r, 5).number, 1 + i % 3);
        EXPECT_EQ(list.cell(r, 6).type, Cell::Number);
        EXPECT_EQ(list.cell(r, 6).number, 1350.5 + i);
    }
    EXPECT_TRUE(list.rows[1 + rows].isEmpty());
    double days[2] = {0, 0};
    for (int i = 0; i < rows; ++i)
        days[i / 100] += 1350.5 + i;
    for (int d = 0; d < 2; ++d) {
        const int r = 1 + rows + 1 + d;
        EXPECT_EQ(list.cell(r, 0).type, Cell::Date);
        EXPECT_EQ(list.cell(r, 0).dateTime(), QDateTime(QDate(2026, 12, 12 + d), QTime(0, 0)));
        // The label read whole, the day taken out of it (it stands in its column).
        EXPECT_EQ(list.cell(r, 1).text, d == 0 ? "Total of (100 lines)" : "Total of (30 lines)");
        for (int c = 2; c < 6; ++c)
            EXPECT_EQ(list.cell(r, c).type, Cell::Empty) << c;
        EXPECT_EQ(list.cell(r, 6).type, Cell::Number);
        EXPECT_DOUBLE_EQ(list.cell(r, 6).number, days[d]);
    }
    // Nothing of the paper's pages inside the sheet: no text cell that reads as a date,
    // a time or a number, no no-break space, no "(continued)" or page.
    for (const auto& sheet : sheets)
        for (const auto& row : sheet.rows)
            for (const Cell& c : row) {
                if (c.type != Cell::Text)
                    continue;
                EXPECT_FALSE(QRegularExpression("^[\\d/:., ]+( ?[AP]M)?$").match(c.text).hasMatch()) << c.text.toStdString();
                EXPECT_FALSE(c.text.contains(QChar(QChar::Nbsp))) << c.text.toStdString();
                for (const char* paper : {"(continued)", "Page", "GENERAL HOSPITAL"})
                    EXPECT_FALSE(c.text.contains(QLatin1String(paper))) << c.text.toStdString();
            }
    // The form: a row of a label and its value each, the date and time given as text read as one date-time.
    const auto& form = sheets[1];
    EXPECT_EQ(form.name, "Particulars");
    ASSERT_EQ(form.rows.size(), 3);
    EXPECT_EQ(form.texts(0), QStringList({"Patient", "DELOS REYES, MARIO CRUZ"}));
    EXPECT_EQ(form.cell(1, 0).text, "Admitted");
    EXPECT_EQ(form.cell(1, 1).type, Cell::Date);
    EXPECT_EQ(form.cell(1, 1).dateTime(), QDateTime(QDate(2024, 5, 1), QTime(8, 30)));
    EXPECT_EQ(form.texts(2), QStringList({"Room", "301-A"}));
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

// A long list drawn without a rich-text document (its rows straight onto the
// pages) is written as the rich text of the whole body reads it: a table for
// each page of the list, on a page of its own, its heading the first row, the
// list's rows in order, total under them, the words before and after it in
// place, and nothing between the tables but the paragraph that starts a page.
TEST_F(ExportTest, RichTextOfALongListDrawnRowByRowHoldsItWhole)
{
    report = Report::fromText(QString::fromUtf8(R"([report]
title = Long list
[table Lines]
location = Billing.dbo.tbLines
[layout]
<h1>Daily Charges</h1>
<table class="list" width="100%" cellspacing="0" cellpadding="2">
<thead><tr><th width="30%">Department</th><th width="40%">Item</th><th width="10%" class="num">Qty</th><th width="20%" class="num">Amount</th></tr></thead>
{{#rows Lines}}
<tr><td>{{Department}}</td><td>{{Item}}</td><td class="num">{{Qty}}</td><td class="num">{{Amount|#,##0.00}}</td></tr>
{{#footer}}<tr><td class="total" colspan="3">Total</td><td class="total num">{{sum Amount|#,##0.00}}</td></tr>{{/footer}}
{{/rows}}
</table>
<p>Prepared by: Nurse</p>
)"), "Long.rpt");
    constexpr int kRows = 400;
    report->table("Lines")->SetDataSource(lines(kRows));
    const auto paper = report->render();
    ASSERT_GT(paper->pageCount(), 1);
    const auto drawn = paper->drawnCells(1);
    ASSERT_TRUE(std::any_of(drawn.begin(), drawn.end(), [](const PagedReport::DrawnCell& c) { return !c.band && c.table < 0; }))
        << "the list is drawn row by row";
    const QByteArray rtf = reporttest::fileBytes(exportAs(RichTextFormat, "long.rtf"));
    const int pages = paper->pageCount();
    EXPECT_EQ(rtf.count("\\row"), pages + kRows + 1);
    EXPECT_EQ(rtf.count("\\trhdr"), pages);
    EXPECT_EQ(rtf.count("\\pagebb"), pages - 1);
    QStringList body;   // the list's rows as the rich text reads, its headings left out
    for (const auto& row : reporttest::rtfRows(rtf))
        if (row.cells.value(0).text != "Department")
            body << row.cells.value(1).text;
    ASSERT_EQ(body.size(), kRows + 1);
    for (int i = 0; i < kRows; ++i)
        EXPECT_EQ(body[i], QStringLiteral("00%1 Dialyzer").arg(i));
    const qsizetype heading = rtf.indexOf("\\b Daily Charges\\par"), header = rtf.indexOf("\\trhdr"),
                    first = rtf.indexOf("000 Dialyzer\\cell"), last = rtf.indexOf(QByteArray::number(kRows - 1) + " Dialyzer\\cell"),
                    total = rtf.indexOf("\\b Total\\cell"), after = rtf.indexOf("Prepared by: Nurse");
    EXPECT_TRUE(heading >= 0 && heading < header && header < first && first < last && last < total && total < after)
        << heading << " " << header << " " << first << " " << last << " " << total << " " << after;
    EXPECT_TRUE(rtf.contains("\\qr\\plain\\f0\\fs18 1,234.50\\cell"));
    EXPECT_TRUE(rtf.contains("\\qr\\plain\\f0\\fs18\\b 493,800.00\\cell"));
    // Nothing but rows from its heading to its total, and the paragraph that starts each page.
    const QByteArray list = rtf.mid(header, total - header);
    EXPECT_EQ(list.count("\\par\n"), pages - 1) << "no line between the list's rows";
}

// A list long enough that the rich text goes out to the file in several pieces
// as it is written: every row is read back whole and in its place, whichever
// piece its end fell in.
TEST_F(ExportTest, RichTextOfAListWrittenOutInPiecesHoldsEveryRowWhole)
{
    report = Report::fromText(QString::fromUtf8(R"([report]
title = Long list
[table Lines]
location = Billing.dbo.tbLines
[layout]
<table class="list" width="100%" cellspacing="0" cellpadding="2">
<thead><tr><th width="30%">Department</th><th width="40%">Item</th><th width="10%" class="num">Qty</th><th width="20%" class="num">Amount</th></tr></thead>
{{#rows Lines}}
<tr><td>{{Department}}</td><td>{{Item}}</td><td class="num">{{Qty}}</td><td class="num">{{Amount|#,##0.00}}</td></tr>
{{/rows}}
</table>
)"), "Long.rpt");
    constexpr int kRows = 4000;
    report->table("Lines")->SetDataSource(lines(kRows));
    const QByteArray rtf = reporttest::fileBytes(exportAs(RichTextFormat, "pieces.rtf"));
    ASSERT_GT(rtf.size(), 3 * (1 << 18)) << "the rich text crosses several of the writer's pieces";
    const auto texts = [](const reporttest::RtfRow& r) {
        QStringList out;
        for (const auto& c : r.cells)
            out << c.text;
        return out;
    };
    // The list's rows, each page's heading left out: one heading a page.
    const QStringList heading{"Department", "Item", "Qty", "Amount"};
    QList<reporttest::RtfRow> rows;
    int headings = 0;
    for (const auto& r : reporttest::rtfRows(rtf))
        texts(r) == heading ? void(++headings) : rows.append(r);
    EXPECT_EQ(headings, rtf.count("\\pagebb") + 1);
    ASSERT_EQ(rows.size(), kRows);
    for (int i = 0; i < kRows; ++i) {
        const QStringList expected{i < kRows / 2 ? "HEMODIALYSIS" : "LABORATORY", QStringLiteral("00%1 Dialyzer").arg(i), "2",
                                   "1,234.50"};
        // (One failure tells: the rows after a lost one would each fail again.)
        if (texts(rows[i]) != expected || rows[i].edges != rows[0].edges) {
            ADD_FAILURE() << "row " << i << " reads " << texts(rows[i]).join(" | ").toStdString()
                          << (rows[i].edges != rows[0].edges ? " in columns of its own" : "");
            break;
        }
    }
}

// A list short enough to be laid out as rich text, running over several pages: the
// rich text starts a page where the paper does, so that a word processor's pages hold
// the paper's rows, each page opening with the list's heading and, where a group goes
// on from the page before, its heading marked "(continued)".
TEST_F(ExportTest, RichTextOfAShortListStartsItsPagesWhereThePaperDoes)
{
    constexpr int kRows = 120;
    report->table("Lines")->SetDataSource(lines(kRows));
    const auto paper = report->render();
    ASSERT_GE(paper->pageCount(), 3);
    static const QRegularExpression item(QStringLiteral("^00\\d+ Dialyzer$"));
    // The paper's pages: the rows each holds, and the body's first cells (a heading, a group's).
    QList<QStringList> paperItems, paperOpenings;
    for (int p = 0; p < paper->pageCount(); ++p) {
        QStringList items, opening;
        for (const auto& c : paper->drawnCells(p)) {
            ASSERT_TRUE(c.band || c.table >= 0) << "the list is laid out as rich text";
            if (c.band)
                continue;
            if (item.match(c.text).hasMatch())
                items << c.text;
            else if (items.isEmpty())
                opening << c.text;
        }
        paperItems << items;
        paperOpenings << opening;
    }
    ASSERT_TRUE(paperOpenings[1].contains("HEMODIALYSIS (continued)")) << paperOpenings[1].join(" | ").toStdString();

    // The rich text's pages as a word processor starts them.
    QList<QStringList> rtfItems{{}}, rtfOpenings{{}};
    for (const auto& row : reporttest::rtfRows(reporttest::fileBytes(exportAs(RichTextFormat, "short.rtf")))) {
        if (row.pageStart) {
            rtfItems.append(QStringList());
            rtfOpenings.append(QStringList());
        }
        for (const auto& cell : row.cells) {
            if (item.match(cell.text).hasMatch())
                rtfItems.last() << cell.text;
            else if (rtfItems.last().isEmpty() && !cell.text.isEmpty())
                rtfOpenings.last() << cell.text;
        }
    }
    ASSERT_EQ(rtfItems.size(), paperItems.size()) << "pages of the rich text against the paper's";
    for (int p = 0; p < paperItems.size(); ++p) {
        SCOPED_TRACE(p + 1);
        EXPECT_EQ(rtfItems[p], paperItems[p]);
        // Each page opens with the list's heading, and the group it goes on with.
        EXPECT_EQ(rtfOpenings[p].mid(0, 4), QStringList({"Department", "Item", "Qty", "Amount"}));
        EXPECT_EQ(rtfOpenings[p].filter("(continued)"), paperOpenings[p].filter("(continued)"));
    }
}

TEST_F(ExportTest, RichTextKeepsTheLogoAndBothThePageNumbers)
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
    EXPECT_TRUE(reporttest::zipEntry(xlsx, "xl/worksheets/sheet1.xml").contains("<oddFooter>&amp;CPage &amp;P of &amp;N</oddFooter>"));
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

// Sheets that would bear one name (two lists under one heading, the second then
// named by the paper's title, or a list headed as the title) are written under
// names of their own: the workbook takes no name twice and would write no file.
TEST_F(ExportTest, SheetsThatWouldShareANameGetNamesOfTheirOwn)
{
    const struct {
        const char* layout;
        QStringList names;
    } kPapers[] = {
        {"<h3>Charges</h3>"
         "<table><thead><tr><th>Item</th><th>Amount</th></tr></thead>{{#rows Lines}}<tr><td>{{Item}}</td><td>{{Amount}}</td></tr>{{/rows}}</table>"
         "<table><thead><tr><th>Item</th><th>Qty</th></tr></thead>{{#rows Lines}}<tr><td>{{Item}}</td><td>{{Qty}}</td></tr>{{/rows}}</table>",
         {"Charges", "Charges (2)"}},
        {"<h3>CHARGES</h3>"
         "<table><thead><tr><th>Item</th><th>Amount</th></tr></thead>{{#rows Lines}}<tr><td>{{Item}}</td><td>{{Amount}}</td></tr>{{/rows}}</table>"
         "<h3>charges</h3>"
         "<table><thead><tr><th>Item</th><th>Qty</th></tr></thead>{{#rows Lines}}<tr><td>{{Item}}</td><td>{{Qty}}</td></tr>{{/rows}}</table>",
         {"CHARGES", "charges (2)"}},
        // (Cut at 31 characters, a name would end in an apostrophe, which the workbook refuses too.)
        {"<h3>THE CHARGES OF THE UNIT NURSES' ROOM</h3>"
         "<table><thead><tr><th>Item</th></tr></thead>{{#rows Lines}}<tr><td>{{Item}}</td></tr>{{/rows}}</table>"
         "<h3>THE CHARGES OF THE UNIT NURSES' ROOM</h3>"
         "<table><thead><tr><th>Qty</th></tr></thead>{{#rows Lines}}<tr><td>{{Item}}</td></tr>{{/rows}}</table>",
         {"THE CHARGES OF THE UNIT NURSES", "THE CHARGES OF THE UNIT (2)"}},
    };
    for (const auto& p : kPapers) {
        SCOPED_TRACE(p.layout);
        report = Report::fromText(QStringLiteral("[report]\ntitle = Charges\n[table Lines]\nlocation = Billing.dbo.tbLines\n[layout]\n")
                                      + QLatin1String(p.layout) + QLatin1Char('\n'),
                                  "Twice.rpt");
        report->table("Lines")->SetDataSource(lines(2));
        QString error;
        const auto sheets = testsupport::readXlsx(exportAs(SpreadsheetFormat, "twice.xlsx"), &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        QStringList names;
        for (const auto& s : sheets)
            names << s.name;
        EXPECT_EQ(names, p.names);
        ASSERT_EQ(sheets.size(), 2);
        EXPECT_EQ(sheets[1].cell(1, 0).text, "000 Dialyzer");   // the second list in the second sheet
    }
}
