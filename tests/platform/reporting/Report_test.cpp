/*
 * Exercises the report runtime from end to end: a report is parsed from text held in the test,
 * given rows and parameter values, rendered, and what it wrote is read back and compared line by
 * line. Most checks go through a PDF that poppler's command line tools turn into text, so those
 * tools must be on the machine's path; others read the rich text, the spreadsheet or the rendered
 * body's own text. ReportTest supplies a temporary folder and a ready stock list whose tables are
 * fed in memory. ReportDbTest adds a database, for reports that read their tables themselves. Data
 * and parameters have to be set before the first render, which otherwise fails on a table it
 * cannot read.
 */
#include "ReportOutput.h"

#include "platform/reporting/PagedReport.h"
#include "platform/reporting/Report.h"

#include "support/TestDb.h"
#include "support/XlsxReader.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace reporting;
using reporttest::hasLine;
using reporttest::lines;

namespace {

// A grouped list with page header and footer, totals per group and overall.
const char* kStockList = R"([report]
title = Stock List
font = DejaVu Sans, 9

[parameter HospitalName]
[parameter AsOf]
type = date

[table Items]
location = Inventory.dbo.tbInvMaster

[page-header]
<p align="center"><b>{{HospitalName}}</b></p>
[page-footer]
<p align="right">Page {{page}} of {{pages}}</p>
[layout]
<h1>{{title}}</h1>
<p>As of {{AsOf}}</p>
<table class="grid" width="100%">
<thead><tr><th>Code</th><th>Item</th><th>Received</th><th class="num">Amount</th></tr></thead>
{{#rows Items by Location}}
{{#header Location}}<tr><td class="group" colspan="4">{{Location}}</td></tr>{{/header}}
<tr><td>{{Code}}</td><td>{{Name}}</td><td>{{Received}}</td><td class="num">{{Amount|#,##0.00}}</td></tr>
{{#footer Location}}<tr><td class="total" colspan="3">Total {{Location}} ({{count}} items)</td><td class="total num">{{sum Amount|#,##0.00}}</td></tr>{{/footer}}
{{#footer}}<tr><td class="total" colspan="3">Grand total</td><td class="total num">{{sum Amount|#,##0.00}}</td></tr>{{/footer}}
{{#empty}}<tr><td colspan="4">No items.</td></tr>{{/empty}}
{{/rows}}
</table>
{{#if Remarks.Text}}<p>{{Remarks.Text}}</p>{{else}}<p>No remarks.</p>{{/if}}

[table Remarks]
location = Inventory.dbo.tbRemarks
)";

// Makes perLocation rows for each location, with codes and amounts that run on across locations
// while the date starts again. With two per location, PHARMACY's first row is 00003, dated
// 2024-03-01, with an amount of 1002.5. The totals the tests expect are worked out from this
// numbering, so a change here changes them too.
db::Recordset items(int perLocation, const QStringList& locations = {"CENTRAL SUPPLY", "PHARMACY"})
{
    // The cells form one flat list, five to a row in the order of the column names below; a value
    // added or left out shifts the rows after it.
    QList<QVariant> cells;
    int n = 0;
    for (const QString& loc : locations)
        for (int i = 0; i < perLocation; ++i, ++n)
            cells << loc << QStringLiteral("%1").arg(n + 1, 5, 10, QLatin1Char('0')) << QStringLiteral("Item %1").arg(n + 1)
                  << QStringLiteral("2024-03-0%1").arg(i % 9 + 1) << 1000.5 + n;
    // The day is i % 9 + 1, which stays between 1 and 9, so the single digit after "2024-03-0"
    // makes a valid date however many rows are asked for. The dates are plain text here, yet the
    // tests expect them printed as 03/01/2024.
    return db::Recordset({"Location", "Code", "Name", "Received", "Amount"}, cells);
}

// Gives a test its own temporary folder, which QTemporaryDir deletes with its files when the test
// ends, so tests running side by side do not overwrite each other's output.
struct ReportTest : ::testing::Test {
    QTemporaryDir dir;
    QString file(const QString& name) const { return dir.path() + "/" + name; }

    // Builds the stock list with both its tables fed, since a table with neither rows nor a
    // connection makes render() throw. Empty remarks become a table with a column but no rows,
    // which sends the layout to its "No remarks." branch.
    std::shared_ptr<Report> stockList(const db::Recordset& rows, const QString& remarks = {})
    {
        auto r = Report::fromText(QString::fromUtf8(kStockList), "StockList.rpt");
        r->table("Items")->SetDataSource(rows);
        r->table("Remarks")->SetDataSource(remarks.isEmpty() ? db::Recordset({"Text"}, {})
                                                              : db::Recordset({"Text"}, {remarks}));
        // The fields are reached by position, in the order the report text declares them: 0 is
        // HospitalName, 1 is AsOf. Moving a [parameter] section in the text would put these values
        // in the wrong fields.
        r->ParameterFields()[0]->AddCurrentValue("GENERAL HOSPITAL");
        r->ParameterFields()[1]->AddCurrentValue(QDate(2024, 3, 31));
        return r;
    }

    // Writes the report to out.pdf and returns the text of its pages. A later call in the same
    // test overwrites the file. If pdftotext fails, its error message comes back as the text of a
    // single page, so a failing check that prints the page shows the cause.
    QStringList pdf(Report& r)
    {
        const QString out = file("out.pdf");
        r.render()->writePdf(out);
        return reporttest::pdfPages(out);
    }
};

} // namespace

// Two rows for each location keep the sums easy to follow: 1000.50 + 1001.50 = 2,002.00 for the
// first group, 1002.50 + 1003.50 = 2,006.00 for the second, 4,008.00 together.
TEST_F(ReportTest, GroupsTotalsAndFormatsReachThePage)
{
    auto r = stockList(items(2));
    const QStringList pages = pdf(*r);
    ASSERT_EQ(pages.size(), 1);
    const QString& p = pages[0];
    EXPECT_TRUE(hasLine(p, "GENERAL HOSPITAL")) << p.toStdString();
    EXPECT_TRUE(hasLine(p, "Stock List"));
    EXPECT_TRUE(hasLine(p, "As of 03/31/2024"));
    EXPECT_TRUE(hasLine(p, "CENTRAL SUPPLY"));
    // hasLine() compares whole lines after shrinking blanks, so this one check covers the order of
    // the columns, the date format and the thousands separator at once, whatever the column
    // widths.
    EXPECT_TRUE(hasLine(p, "00001 Item 1 03/01/2024 1,000.50"));
    EXPECT_TRUE(hasLine(p, "00002 Item 2 03/02/2024 1,001.50"));
    EXPECT_TRUE(hasLine(p, "Total CENTRAL SUPPLY (2 items) 2,002.00"));
    EXPECT_TRUE(hasLine(p, "Total PHARMACY (2 items) 2,006.00"));
    EXPECT_TRUE(hasLine(p, "Grand total 4,008.00"));
    EXPECT_TRUE(hasLine(p, "No remarks."));
    EXPECT_TRUE(hasLine(p, "Page 1 of 1"));
    // Group header, its rows, its total, in that order.
    const QStringList l = lines(p);
    // indexOf() looks for a line equal to the text, so "PHARMACY" finds the group's heading and
    // not its "Total PHARMACY" line.
    EXPECT_LT(l.indexOf("CENTRAL SUPPLY"), l.indexOf("00001 Item 1 03/01/2024 1,000.50"));
    EXPECT_LT(l.indexOf("Total CENTRAL SUPPLY (2 items) 2,002.00"), l.indexOf("PHARMACY"));
}

TEST_F(ReportTest, LongListsRepeatTheTableHeaderAndNumberThePages)
{
    auto r = stockList(items(60));
    const QStringList pages = pdf(*r);
    // An ASSERT rather than an EXPECT: with fewer pages the checks below would prove nothing about
    // repeated headings, and pages.last() would fail on an empty list.
    ASSERT_GE(pages.size(), 3);
    for (int i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_TRUE(hasLine(pages[i], "GENERAL HOSPITAL"));
        EXPECT_TRUE(hasLine(pages[i], "Code Item Received Amount")) << pages[i].toStdString();
        EXPECT_TRUE(hasLine(pages[i], QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages.size())));
    }
    // 120 rows of 1000.50 make 120,060.00, and the steps 0 to 119 add 7,140.00, which gives
    // 127,200.00. A row lost or counted twice at a page break would change the sum.
    EXPECT_TRUE(hasLine(pages.last(), "Grand total 127,200.00"));
    EXPECT_EQ(r->render()->pageCount(), pages.size());

    // The group tree knows where each group starts.
    const auto& groups = r->render()->groups();
    // The reference points into the drawing the report keeps. Setting a value on the report makes
    // the next render() produce another one, so nothing may be changed on it while groups is in
    // use.
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].label, "CENTRAL SUPPLY");
    // Pages in the group tree count from 0, as the list of page texts does, so a group's page can
    // index that list directly; the printed number is one higher.
    EXPECT_EQ(groups[0].page, 0);
    EXPECT_EQ(groups[1].label, "PHARMACY");
    EXPECT_GE(groups[1].page, 1);
    EXPECT_TRUE(pages[groups[1].page].contains("PHARMACY"));
}

TEST_F(ReportTest, VeryLongListsKeepTheirHeadingOnEveryPage)
{
    // A long list with set column widths is laid out in pieces; the page draws
    // its heading rows: each page shows them once, above its rows.
    auto r = Report::fromText(R"([table Items]
location = a.b.c
[page-footer]
<p>Page {{page}} of {{pages}}</p>
[layout]
<h1>Long List</h1>
<table class="list" width="100%">
<thead><tr><th width="20%">Code</th><th width="60%">Item</th><th width="20%" class="num">Amount</th></tr></thead>
{{#rows Items by Location}}
{{#header Location newpage}}<tr><td class="group" colspan="3">{{Location}}</td></tr>{{/header}}
<tr><td>{{Code}}</td><td>{{Name}}</td><td class="num">{{Amount|#,##0.00}}</td></tr>
{{/rows}}
</table>
<p>End of list</p>
)", "Long.rpt");
    // 200 rows for each of the two locations, numbered 00001 to 00400 without a break between the
    // groups.
    r->table("Items")->SetDataSource(items(200));
    const QStringList pages = pdf(*r);
    ASSERT_GE(pages.size(), 6);
    // The code expected next. It is carried across pages and moves on only when that very row is
    // met, so a missing or misplaced row stops it and the check for 401 after the loop fails.
    int expected = 1;
    for (int i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i + 1);
        const QStringList l = lines(pages[i]);
        EXPECT_EQ(l.count("Code Item Amount"), 1) << pages[i].toStdString();
        const int heading = int(l.indexOf("Code Item Amount"));
        for (int j = 0; j < l.size(); ++j) {
            // The blank at the end closes the item number: "Item 1 " cannot match the start of
            // "Item 10".
            const QString code = QStringLiteral("%1 Item %2 ").arg(expected, 5, 10, QLatin1Char('0')).arg(expected);
            if (l[j].startsWith(code)) {
                // The row has to stand below the heading on its page; the heading's index was
                // taken from the same list of lines, so the two positions can be compared.
                EXPECT_GT(j, heading);
                ++expected;
            }
        }
        EXPECT_TRUE(hasLine(pages[i], QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages.size())));
    }
    EXPECT_EQ(expected, 401);   // every row, in order
    EXPECT_TRUE(pages.last().contains("End of list"));
    // Exported, a table for each page, on a page of its own, with its heading row and,
    // on a page that goes on with a group, the group's heading "(continued)"; the rows
    // in order between them.
    const QString rtfFile = file("long.rtf");
    r->render()->writeRichText(rtfFile);
    const QByteArray rtf = reporttest::fileBytes(rtfFile);
    // A \trhdr marks a table row that serves as heading. One for each printed page shows that the
    // export follows the pages of the paper instead of writing a single long table.
    EXPECT_EQ(rtf.count("\\trhdr"), pages.size());
    // The first page needs no break before it, hence one fewer than the pages.
    EXPECT_EQ(rtf.count("\\pagebb"), pages.size() - 1);
    QStringList body;
    int continued = 0;
    for (const auto& row : reporttest::rtfRows(rtf)) {
        // value(0) gives an empty cell for a row that has none, so a malformed row does not crash
        // the test but lands in body and upsets its count.
        const QString first = row.cells.value(0).text;
        if (first.endsWith(" (continued)"))
            ++continued;
        else if (first != "Code")
            body << first;
    }
    // The group heading asks for a new page, so CENTRAL SUPPLY and PHARMACY each open one at its
    // top. The remaining pages begin in the middle of a group and repeat its heading: with 10
    // pages, 8 would be marked as continued.
    EXPECT_EQ(continued, pages.size() - 2);   // all but the two pages that open a group
    ASSERT_EQ(body.size(), 2 + 400);          // two groups, the rows
    EXPECT_EQ(body.count(QStringLiteral("%1").arg(400, 5, 10, QLatin1Char('0'))), 1);
    EXPECT_EQ(body.last(), QStringLiteral("%1").arg(400, 5, 10, QLatin1Char('0')));
    // As data: its heading row once (printed on every page) and its 400 rows, each
    // with its location; no group heading or "(continued)" between them.
    const QString xlsx = file("long.xlsx");
    // The spreadsheet is written by the report and not by its rendering, and has a Location column
    // that the printed table shows only as group headings.
    r->writeSpreadsheet(xlsx);
    EXPECT_TRUE(reporttest::zipEntry(xlsx, "xl/workbook.xml").contains("Print_Titles"));
    const auto sheets = testsupport::readXlsx(xlsx);
    ASSERT_EQ(sheets.size(), 2);   // the list, and the words under it
    EXPECT_EQ(sheets[1].texts(0), QStringList({"End of list"}));
    EXPECT_EQ(sheets[0].texts(0), QStringList({"Location", "Code", "Item", "Amount"}));
    // Row 0 holds the headings, so the data rows are 1 to 400 and the last one is texts(400), not
    // texts(399).
    ASSERT_EQ(sheets[0].rows.size(), 1 + 400);
    EXPECT_EQ(sheets[0].texts(1).mid(0, 2), QStringList({"CENTRAL SUPPLY", "00001"}));
    EXPECT_EQ(sheets[0].texts(400).mid(0, 2), QStringList({"PHARMACY", "00400"}));
    // PHARMACY starts a page, under the heading; the pages it goes on to repeat it, "(continued)".
    int starts = 0;
    for (const QString& p : pages) {
        if (p.contains("PHARMACY")) {
            const QStringList top = lines(p).mid(0, 2);
            EXPECT_EQ(top.value(0), "Code Item Amount");
            EXPECT_TRUE(top.value(1) == "PHARMACY" || top.value(1) == "PHARMACY (continued)") << top.value(1).toStdString();
            // Only the heading without "(continued)" counts as a start, so the sum over the pages
            // shows whether the group was opened exactly once.
            starts += top.value(1) == "PHARMACY" ? 1 : 0;
        }
    }
    EXPECT_EQ(starts, 1);
}

namespace {

// A long list of plain cells, with names long enough to wrap now and then,
// page bands that follow its rows and text before and after it.
const char* kPlainList = R"([table Items]
location = a.b.c
[page-header]
<p>First: {{Location}}{{#continued Location}} (continued){{/continued}}</p>
[page-footer]
<p>Page total {{pagesum Amount|#,##0.00}} carried {{carriedforward Amount|#,##0.00}} page {{page}} of {{pages}}</p>
[layout]
<h1>Plain List</h1>
<table class="list" width="100%" cellspacing="0" cellpadding="2">
<thead><tr><th width="15%">Code</th><th width="60%">Item</th><th width="25%" class="num">Amount</th></tr></thead>
{{#rows Items by Location}}
{{#header Location}}<tr><td class="group" colspan="3">{{Location}}</td></tr>{{/header}}
<tr><td>%CODE%</td><td>{{Name}}</td><td class="num">{{Amount|#,##0.00}}</td></tr>
{{#footer Location}}<tr><td class="total" colspan="2">Total {{Location}}</td><td class="total num">{{sum Amount|#,##0.00}}</td></tr>{{/footer}}
{{/rows}}
</table>
<p>End of list</p>
)";

// Makes the rows of the plain list: the first half belongs to CENTRAL SUPPLY, the rest to
// PHARMACY. Amounts repeat every seven rows, so seven rows in a row add up to 100.25 * 28 =
// 2,807.00.
db::Recordset plainItems(int rows, bool longNames)
{
    QList<QVariant> cells;
    for (int n = 1; n <= rows; ++n) {
        // With long names, rows 4, 13, 22 and so on get a name too long for one line, closed by a
        // mark with the row's own number, such as END13. Finding that mark on the row's page shows
        // that the wrapped text was neither cut off nor carried over to the next page.
        QString name = QStringLiteral("Item %1").arg(n);
        if (longNames && n % 9 == 4)
            name += QStringLiteral(" sterile single use").repeated(8) + QStringLiteral(" END%1").arg(n);
        // The amount is 100.25 times 1 to 7: row 1 gets 200.50, row 6 gets 701.75, and row 7 drops
        // back to 100.25.
        cells << (n <= rows / 2 ? "CENTRAL SUPPLY" : "PHARMACY") << QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0'))
              << name << 100.25 * (n % 7 + 1);
    }
    return db::Recordset({"Location", "Code", "Name", "Amount"}, cells);
}

// The words of each page of a PDF with their boxes (poppler's pdftotext -bbox).
struct Word {
    QString text;
    double left, top, right, bottom;
};

// Returns one list of words for each page, in the order pdftotext writes them. The text is taken
// as it stands in the HTML, so an escaped character such as &amp; is not turned back.
QList<QList<Word>> words(const QString& pdfFile)
{
    const QString html = reporttest::run("pdftotext", {"-bbox", pdfFile, "-"});
    static const QRegularExpression word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    QList<QList<Word>> out;
    // The first piece of the split is what stands before the first page, so it is dropped; a page
    // without words still gets an empty list, which keeps the indexes in step with the pages.
    for (const QString& page : html.split("<page ").mid(1)) {
        out.append(QList<Word>());
        for (auto it = word.globalMatch(page); it.hasNext();) {
            // The pattern captures the box before the text, while Word holds the text first:
            // capture 5 leads, then 1 to 4 follow as left, top, right and bottom.
            const auto m = it.next();
            out.last().append({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(),
                               m.captured(3).toDouble(), m.captured(4).toDouble()});
        }
    }
    return out;
}

} // namespace

TEST_F(ReportTest, LongPlainListsWrapBreakAndFollowThePageBands)
{
    // Both ways of laying a long list out: plain cells (bold or italic as a
    // whole) drawn directly, and a cell with other formatting, which takes the
    // whole list through the rich text.
    for (const char* code : {"{{Code}}", "<b>{{Code}}</b>", "<i> {{Code}} </i>", "<u>{{Code}}</u>"}) {
        SCOPED_TRACE(code);
        auto r = Report::fromText(QString::fromUtf8(kPlainList).replace("%CODE%", code), "Plain.rpt");
        // The underlined variant is the one that takes the rich text path. It gets short names,
        // and the checks on wrapped names are left out for it.
        const bool plain = !QString::fromUtf8(code).contains("<u>");
        r->table("Items")->SetDataSource(plainItems(400, plain));
        const QString out = file("plain.pdf");
        r->render()->writePdf(out);
        const QStringList pages = reporttest::pdfPages(out);
        ASSERT_GE(pages.size(), 8);
        // Three counts have to agree here: the runtime's own, the pages poppler finds and, through
        // the page footer checked below, the number printed as "of N".
        EXPECT_EQ(r->render()->pageCount(), pages.size());
        EXPECT_EQ(lines(pages[0]).value(1), "Plain List");
        if (QString::fromUtf8(code).contains("<i>")) {
            // Slanted text needs a font of its own in the PDF, and its name tells that the italic
            // cells kept their style when drawn directly.
            EXPECT_TRUE(reporttest::run("pdffonts", {out}).contains("Oblique"));
        }

        // Matches the first line of an item row: a five digit code, the item number and an amount
        // at the end. Column headings, totals and page bands do not begin with five digits, so
        // they add nothing to the sums.
        static const QRegularExpression row(R"(^(\d{5}) Item (\d+)\b.* ([\d,]+\.\d\d)$)");
        int expected = 1;
        double carried = 0;
        for (int i = 0; i < pages.size(); ++i) {
            SCOPED_TRACE(i + 1);
            const QStringList l = lines(pages[i]);
            double pageSum = 0;
            for (const QString& line : l) {
                const auto m = row.match(line);
                if (!m.hasMatch())
                    continue;
                // Every row once, in order; a wrapped name ends on the row's page.
                EXPECT_EQ(m.captured(2).toInt(), expected);
                if (plain && expected % 9 == 4) {
                    // A long name has to wrap, so its closing mark may not stand on the row's
                    // first line but must be somewhere on the same page.
                    EXPECT_FALSE(line.contains("END")) << line.toStdString();
                    EXPECT_TRUE(pages[i].contains(QStringLiteral("END%1").arg(expected))) << expected;
                }
                ++expected;
                // The sum is built from the printed amounts, so the footer is compared with what
                // the reader sees. The comma is taken out first to leave a plain number for the C
                // locale.
                pageSum += QLocale::c().toDouble(m.captured(3).remove(','));
            }
            carried += pageSum;
            // "carried" includes the page it is printed on: pageSum is added before the
            // comparison. On the last page it reaches the sum of the 400 rows, 100.25 * 1598 =
            // 160,199.50.
            EXPECT_EQ(l.last(), QStringLiteral("Page total %1 carried %2 page %3 of %4")
                                    .arg(reporttest::paperAmount(pageSum), reporttest::paperAmount(carried))
                                    .arg(i + 1)
                                    .arg(pages.size()));
            if (i > 0) {
                EXPECT_EQ(l.value(1), "Code Item Amount");
            }
        }
        EXPECT_EQ(expected, 401);
        EXPECT_EQ(lines(pages[1]).value(0), "First: CENTRAL SUPPLY (continued)");
        EXPECT_TRUE(hasLine(pages.last(), "End of list"));
        double pharmacy = 0;
        // Rows 201 to 400 are 28 full cycles of seven, each worth 28, and four more rows worth 6,
        // 7, 1 and 2, so the total is 100.25 * 800 = 80,200.00.
        for (int n = 201; n <= 400; ++n)
            pharmacy += 100.25 * (n % 7 + 1);
        const QStringList last = lines(pages.last());
        EXPECT_LT(last.indexOf(QStringLiteral("Total PHARMACY ") + reporttest::paperAmount(pharmacy)), last.indexOf("End of list"));
        const auto& groups = r->render()->groups();
        ASSERT_EQ(groups.size(), 2);
        EXPECT_TRUE(pages[groups[1].page].contains("PHARMACY"));
        // The group's heading may not be left alone at the foot of the page before its first row.
        // The list is searched for a whole line, so a page band that mentions the name does not
        // count.
        EXPECT_FALSE(groups[1].page > 0 && lines(pages[groups[1].page - 1]).contains("PHARMACY"));

        // The rows stay above the page footer and line up with the heading the
        // page draws above them.
        const QList<QList<Word>> boxes = words(out);
        ASSERT_EQ(boxes.size(), pages.size());
        for (int i = 0; i < boxes.size(); ++i) {
            SCOPED_TRACE(i + 1);
            const QList<Word>& w = boxes[i];
            // The words "carried" and "Amount" serve as landmarks for the page footer and the
            // column heading; the layout must keep one of each on a page for the measurements to
            // hold.
            const auto footer = std::find_if(w.begin(), w.end(), [](const Word& x) { return x.text == "carried"; });
            const auto heading = std::find_if(w.begin(), w.end(), [](const Word& x) { return x.text == "Amount"; });
            ASSERT_NE(footer, w.end());
            ASSERT_NE(heading, w.end());
            int amounts = 0;
            for (const Word& x : w) {
                // Words within a point of the footer's top belong to the footer's own line and are
                // left out; whatever starts higher has to end before the footer begins.
                if (x.top < footer->top - 1) {
                    EXPECT_LT(x.bottom, footer->top) << x.text.toStdString();
                }
                // Picks the amounts of the last column: below the heading, above the footer and no
                // more than 60 points to the left of the heading word. Wide amounts start further
                // left than the heading, which is why there is that allowance.
                if (x.top > heading->top && x.top < footer->top - 1 && x.left > heading->left - 60
                    && QRegularExpression(R"(^[\d,]+\.\d\d$)").match(x.text).hasMatch()) {
                    // Both the heading and the amounts are right-aligned, so their right edges are
                    // compared, with 0.6 points allowed for rounding. Left edges differ with the
                    // length of the number.
                    EXPECT_NEAR(x.right, heading->right, 0.6) << x.text.toStdString();
                    ++amounts;
                }
            }
            // Guards against a filter that matches nothing, which would let the alignment check
            // pass without comparing anything. The last page may be short, so three amounts are
            // enough there.
            EXPECT_GT(amounts, i + 1 < boxes.size() ? 20 : 2);
        }
    }
}

TEST_F(ReportTest, TwoLongListsFollowEachOtherWithTextBetween)
{
    // The second list starts part way down a page, below the text after the
    // first; each list's heading comes back on the pages it runs onto.
    auto r = Report::fromText(R"([table A]
location = a.b.c
[table B]
location = a.b.c
[layout]
<table class="list" width="100%" cellspacing="0" cellpadding="2">
<thead><tr><th width="30%">Code</th><th width="70%">Item</th></tr></thead>
{{#rows A}}<tr><td>{{Code}}</td><td>{{Name}}</td></tr>{{/rows}}
</table>
<p>Between the lists</p>
<table class="list" width="100%" cellspacing="0" cellpadding="2">
<thead><tr><th width="50%">No</th><th width="50%" class="num">Value</th></tr></thead>
{{#rows B}}<tr><td class="small">{{Code}}</td><td class="num">{{Name}}</td></tr>{{/rows}}
</table>
)", "Two.rpt");
    // Makes 170 rows whose code and name both begin with the list's letter, such as "A001" and "A
    // item 1", so a printed line tells which list it came from.
    const auto list = [](const QString& prefix) {
        QList<QVariant> cells;
        for (int n = 1; n <= 170; ++n)
            cells << QStringLiteral("%1%2").arg(prefix).arg(n, 3, 10, QLatin1Char('0')) << QStringLiteral("%1 item %2").arg(prefix).arg(n);
        return db::Recordset({"Code", "Name"}, cells);
    };
    r->table("A")->SetDataSource(list("A"));
    r->table("B")->SetDataSource(list("B"));
    const QStringList pages = pdf(*r);
    ASSERT_GE(pages.size(), 5);
    QStringList all;
    for (int i = 0; i < pages.size(); ++i) {
        const QStringList l = lines(pages[i]);
        SCOPED_TRACE(i + 1);
        // A page goes on with the list its first line belongs to, under its heading.
        if (i > 0) {
            // The line under the heading decides which heading is due: a row that starts with "A"
            // needs the first list's, any other the second's.
            EXPECT_EQ(l.value(0), l.value(1).startsWith("A") ? "Code Item" : "No Value");
        }
        all += l;
    }
    // With the repeated headings taken out, the pages joined together must equal the two lists and
    // the paragraph between them. One comparison thus finds lost, doubled and misplaced lines.
    all.removeAll("Code Item");
    all.removeAll("No Value");
    QStringList expected;
    for (int n = 1; n <= 170; ++n)
        expected << QStringLiteral("A%1 A item %2").arg(n, 3, 10, QLatin1Char('0')).arg(n);
    expected << "Between the lists";
    for (int n = 1; n <= 170; ++n)
        expected << QStringLiteral("B%1 B item %2").arg(n, 3, 10, QLatin1Char('0')).arg(n);
    EXPECT_EQ(all, expected);
    // "Between the lists" and the second list's first rows share a page.
    for (const QString& p : pages) {
        if (p.contains("Between the lists")) {
            EXPECT_TRUE(hasLine(p, "No Value"));
            EXPECT_TRUE(hasLine(p, "B001 B item 1"));
        }
    }
}

TEST_F(ReportTest, AListBeginningAtThePageEndShowsItsHeadingOnceAboveItsRows)
{
    // Text before the list pushes its start over the end of the first page a
    // line at a time: wherever it starts, each page shows the heading once,
    // right above the list's rows.
    auto r = Report::fromText(R"([parameter Intro]
[table A]
location = a.b.c
[layout]
<p>{{Intro}}</p>
<table class="list" width="100%" cellspacing="0" cellpadding="2">
<thead><tr><th width="30%">Code</th><th width="70%">Item</th></tr></thead>
{{#rows A}}<tr><td>{{Code}}</td><td>{{Name}}</td></tr>{{/rows}}
</table>
)", "Late.rpt");
    QList<QVariant> cells;
    for (int n = 1; n <= 160; ++n)
        cells << QStringLiteral("A%1").arg(n, 3, 10, QLatin1Char('0')) << QStringLiteral("item %1").arg(n);
    r->table("A")->SetDataSource(db::Recordset({"Code", "Name"}, cells));
    bool crossed = false;
    // Each step adds one line of text and so moves the list down by a line. The range has to
    // include both lengths that leave room for the list on the first page and lengths that do not.
    for (int intro = 60; intro <= 80; ++intro) {
        SCOPED_TRACE(intro);
        QStringList text;
        for (int i = 1; i <= intro; ++i)
            text << QStringLiteral("intro %1").arg(i);
        // The old value is cleared before the new one is added, so a pass prints its own text; the
        // changed parameter also makes the report draw itself again.
        r->ParameterFields()[0]->ClearCurrentValues();
        r->ParameterFields()[0]->AddCurrentValue(text.join('\n'));
        const QStringList pages = pdf(*r);
        crossed = crossed || !pages.value(0).contains("A001");
        for (int i = 0; i < pages.size(); ++i) {
            SCOPED_TRACE(i + 1);
            const QStringList l = lines(pages[i]);
            // The expression has to match the whole line, so intro lines are passed over. Pages
            // that hold no row of the list give -1 and are skipped.
            const qsizetype firstRow = l.indexOf(QRegularExpression("A\\d{3} item \\d+"));
            if (firstRow < 0)
                continue;
            EXPECT_EQ(l.count("Code Item"), 1);
            // If a row were the first line of the page, value(-1) would give an empty text and the
            // check would fail, as it should, without reading outside the list.
            EXPECT_EQ(l.value(firstRow - 1), "Code Item");
        }
    }
    EXPECT_TRUE(crossed);   // the sweep reached a list that starts on the second page
}

TEST_F(ReportTest, EmptyTablesShowTheirEmptySectionAndZeroTotals)
{
    // No rows, but the columns are still there, so the layout's names resolve. The group sections
    // have nothing to print, while the overall footer does, with a sum of 0.00.
    auto r = stockList(items(0), "Counted by the night shift.");
    const QString p = pdf(*r).value(0);
    EXPECT_TRUE(hasLine(p, "No items."));
    EXPECT_TRUE(hasLine(p, "Grand total 0.00"));
    EXPECT_TRUE(hasLine(p, "Counted by the night shift."));
}

TEST_F(ReportTest, LongTextsWrapInsideThePage)
{
    // A single cell of 200 equal words and a closing mark: counting the words shows that none was
    // lost where lines break, and the mark shows that the end was reached. The line break in the
    // value has to start a new line on paper.
    const QString words = QString("dialysis ").repeated(200).trimmed() + " END";
    auto r = Report::fromText("[table T]\nlocation = a.b.c\n[layout]\n<table width=\"100%\"><tr><td width=\"30%\">Note</td><td>{{T.Text}}</td></tr></table>\n",
                              "Wrap.rpt");
    r->table("T")->SetDataSource(db::Recordset({"Text"}, {words + "\nsecond line"}));
    const QString p = pdf(*r).value(0);
    EXPECT_GT(lines(p).size(), 10);   // many lines, none cut off
    EXPECT_EQ(p.count("dialysis"), 200);
    EXPECT_TRUE(p.contains("END"));
    EXPECT_TRUE(hasLine(p, "second line"));
}

TEST_F(ReportTest, PaperSizeAndOrientationComeFromTheFile)
{
    // Sizes are in points, 72 to the inch: 8.5 x 5.5 in is 612 x 396, and 140 mm is 140 / 25.4 *
    // 72 = 396.9. Landscape swaps width and height, so HalfLetter, 396 x 612 upright, comes out as
    // 612 x 396.
    const struct { const char* head; double w, h; } kPapers[] = {
        {"[report]\npaper = A4\n", 595.3, 841.9},
        {"[report]\npaper = Letter\n", 612, 792},
        {"[report]\npaper = Letter\norientation = landscape\n", 792, 612},
        {"[report]\npaper = Legal\n", 612, 1008},
        {"[report]\npaper = Folio\n", 612, 936},
        {"[report]\npaper = HalfLetter\norientation = landscape\n", 612, 396},
        {"[report]\npaper = 8.5 x 5.5 in\nmargins = 5\n", 612, 396},
        {"[report]\npaper = 140 x 216 mm\nmargins = 8 8 8 8\n", 396.9, 612.3},
    };
    for (const auto& c : kPapers) {
        SCOPED_TRACE(c.head);
        auto r = Report::fromText(QString::fromUtf8(c.head) + "[layout]\n<p>x</p>\n", "Paper.rpt");
        const QSizeF s = r->render()->pageSizePoints();
        EXPECT_NEAR(s.width(), c.w, 1);
        EXPECT_NEAR(s.height(), c.h, 1);
        // The PDF's pages have that size too.
        const QString out = file("paper.pdf");
        r->render()->writePdf(out);
        const QString info = reporttest::run("pdfinfo", {out});
        const auto m = QRegularExpression("Page size:\\s+([0-9.]+) x ([0-9.]+) pts").match(info);
        ASSERT_TRUE(m.hasMatch()) << info.toStdString();
        // One point of tolerance absorbs the rounding between millimetres, the paper size and the
        // figures pdfinfo prints.
        EXPECT_NEAR(m.captured(1).toDouble(), c.w, 1);
        EXPECT_NEAR(m.captured(2).toDouble(), c.h, 1);
    }
}

TEST_F(ReportTest, ValuesFitTheirParameterFieldsOrAreRefused)
{
    // The order of the sections gives the indexes used in the cases: 0 is text, 1 number, 2 date,
    // 3 datetime.
    const char* text = "[parameter T]\n[parameter N]\ntype = number\n[parameter D]\ntype = date\n"
                       "[parameter S]\ntype = datetime\n[layout]\n<p>{{T}}|{{N}}|{{D}}|{{S}}</p>\n";
    const QDateTime stamp(QDate(2024, 5, 6), QTime(14, 30, 0));
    const struct {
        const char* why;
        int field;
        QVariant value;
        bool fits;
        QVariant stored;
    } kCases[] = {
        {"text takes text", 0, QString("05/06/2024"), true, QString("05/06/2024")},
        {"text takes a number as text", 0, 12, true, QString("12")},
        {"number takes a number", 1, 12.5, true, 12.5},
        {"number takes numeric text", 1, QString("1,250.75"), true, 1250.75},
        {"number refuses letters", 1, QString("twelve"), false, {}},
        {"date takes a date", 2, QDate(2024, 5, 6), true, QDate(2024, 5, 6)},
        {"date takes a date-time's date", 2, stamp, true, QDate(2024, 5, 6)},
        {"date refuses text", 2, QString("05/06/2024"), false, {}},
        {"date refuses Null", 2, QVariant(), false, {}},
        {"date-time takes a date-time", 3, stamp, true, stamp},
        {"date-time takes a date at midnight", 3, QDate(2024, 5, 6), true, QDate(2024, 5, 6).startOfDay()},
        {"date-time refuses text", 3, QString("05/06/2024 14:30:00"), false, {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        // A new report for each case, so a value accepted earlier cannot make HasCurrentValue()
        // true for one that is refused.
        auto r = Report::fromText(QString::fromUtf8(text), "Params.rpt");
        ParameterField* f = r->ParameterFields()[c.field];
        if (c.fits) {
            f->AddCurrentValue(c.value);
            EXPECT_EQ(f->CurrentValue(), c.stored);
        } else {
            // The exception is caught by hand and not with EXPECT_THROW because its message is
            // checked as well: it has to name the field and the report file. ADD_FAILURE reports
            // the case where nothing was thrown.
            try {
                f->AddCurrentValue(c.value);
                ADD_FAILURE() << "accepted";
            } catch (const ReportError& e) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("parameter field \"%1\"").arg(f->Name())))
                    << e.message().toStdString();
                EXPECT_TRUE(e.message().contains("Params.rpt"));
            }
            // A refused value leaves the field as it was, unset.
            EXPECT_FALSE(f->HasCurrentValue());
        }
    }
}

TEST_F(ReportTest, ALayoutNamingWhatTheDataLacksFailsWithItsLine)
{
    // The misspelt name stands on the fifth line of this text, and the message has to give that
    // number. It appears when the report is rendered, as the columns are known only from the data;
    // parsing accepts the name.
    auto r = Report::fromText("[table T]\nlocation = a.b.c\n[layout]\n<p>ok</p>\n{{#rows T}}<p>{{Nmae}}</p>{{/rows}}\n",
                              "Typo.rpt");
    r->table("T")->SetDataSource(db::Recordset({"Name"}, {"x"}));
    try {
        r->render();
        ADD_FAILURE() << "rendered";
    } catch (const ReportError& e) {
        EXPECT_EQ(e.message(), "Typo.rpt:5: \"Nmae\" is neither a column here nor a parameter of the report");
    }
}

TEST_F(ReportTest, SubreportsAreFoundByNameAndDrawnInPlace)
{
    // The report and its subreport both have a parameter A. They are given "M" and "S" so that the
    // printed lines show each using its own value.
    auto r = Report::fromText("[parameter A]\n[layout]\n<p>Main {{A}}</p>\n{{subreport HospitalBill}}\n<p>After</p>\n"
                              "[subreport HospitalBill]\n[parameter A]\n[table Bill]\nlocation = billing.dbo.tbBill\n"
                              "[layout]\n{{#rows Bill}}<p>Bill {{A}} {{Amount|#,##0.00}}</p>{{/rows}}\n",
                              "Soa.rpt");
    r->ParameterFields()[0]->AddCurrentValue("M");
    // The name is found whatever its capitals, while name() gives it back as the file spells it.
    Report* sub = r->OpenSubreport("hospitalbill");
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->name(), "HospitalBill");
    EXPECT_EQ(r->subreportNames(), QStringList({"HospitalBill"}));
    sub->ParameterFields()[0]->AddCurrentValue("S");
    sub->table("Bill")->SetDataSource(db::Recordset({"Amount"}, {1500.0}));
    const QStringList l = lines(pdf(*r).value(0));
    EXPECT_EQ(l, QStringList({"Main M", "Bill S 1,500.00", "After"}));

    try {
        r->OpenSubreport("MedicalFee");
        ADD_FAILURE() << "opened";
    } catch (const ReportError& e) {
        EXPECT_EQ(e.message(), "The report \"Soa.rpt\" has no subreport \"MedicalFee\".");
    }
}

TEST_F(ReportTest, ChangingAValueDrawsTheReportAfresh)
{
    auto r = stockList(items(1));
    // Holding on to the first drawing keeps it alive, so the second cannot take over its address
    // and seem to be the same one.
    const auto first = r->render();
    EXPECT_EQ(r->render(), first);   // kept while nothing changes
    r->SetReportTitle("Other Title");
    const auto second = r->render();
    EXPECT_NE(second, first);
    EXPECT_TRUE(second->bodyText().contains("Other Title"));
}

// --- Tables read through the database ----------------------------------------

struct ReportDbTest : ReportTest {
    // The member has the same name as the namespace db. Before "::" the compiler considers only
    // namespaces, types and templates, so db::Recordset still works inside these tests, while db.
    // and db-> mean the member.
    testsupport::TestDb db{testsupport::TestDb::Schema::None};
    void SetUp() override
    {
        db->ensureDatabases({"Inventory"});
        db.exec("create table Inventory..tbNotes (Code varchar(10), Note varchar(100), Added date, Amount numeric(14,2))");
        // Doubled quotes are SQL's way to write one, so the stored note is O'Brien's note.
        db.exec("insert into Inventory..tbNotes values ('A', 'O''Brien''s note', '2024-02-29', 12.5)");
        db.exec("insert into Inventory..tbNotes values ('B', 'other', '2024-03-01', 7)");
    }
};

TEST_F(ReportDbTest, QueriesBindTheParameterValuesByName)
{
    auto r = Report::fromText("[parameter Who]\n[parameter From]\ntype = date\n"
                              "[table Notes]\nlocation = Inventory.dbo.tbNotes\n"
                              "query = select Code, Note, Added, Amount from Inventory..tbNotes\n"
                              "        where Note = :Who and Added >= :From\n"
                              "[layout]\n{{#rows Notes}}<p>{{Code}} {{Note}} {{Added}} {{Amount|0.00}}</p>{{/rows}}\n",
                              "Notes.rpt", &db.conn());
    // The value holds quotes on purpose: pasted into the query as text it would end the string
    // early, bound as a parameter it matches the stored note. Row B also passes the date but has
    // another note, so one line is left.
    r->ParameterFields()[0]->AddCurrentValue("O'Brien's note");
    r->ParameterFields()[1]->AddCurrentValue(QDate(2024, 2, 1));
    EXPECT_EQ(lines(r->render()->bodyText()), QStringList({"A O'Brien's note 02/29/2024 12.50"}));
}

// A text parameter nobody set reads as an empty text on both engines, as the reports'
// queries expect ("(:RevenueID = '' or l.RevenueID = :RevenueID)": every department);
// one set to nothing too.
TEST_F(ReportDbTest, ATextParameterNeverSetIsAnEmptyTextOnEveryEngine)
{
    const auto report = [this] {
        // The query tells what the engine received: "null", "empty" or "text". A NULL would also
        // make both sides of the where condition unknown and bring back no rows, so two lines
        // marked "empty" show that an empty text was bound.
        return Report::fromText("[parameter Code]\ntype = text\n"
                                "[table Notes]\nlocation = Inventory.dbo.tbNotes\n"
                                "query = select Code, case when coalesce(:Code, '(null)') = '(null)' then 'null' "
                                "when :Code = '' then 'empty' else 'text' end as Given "
                                "from Inventory..tbNotes where (:Code = '' or Code = :Code) order by Code\n"
                                "[layout]\n{{#rows Notes}}<p>{{Code}} {{Given}}</p>{{/rows}}\n",
                                "Notes.rpt", &db.conn());
    };
    EXPECT_EQ(lines(report()->render()->bodyText()), QStringList({"A empty", "B empty"}));
    auto setToNothing = report();
    setToNothing->ParameterFields()[0]->AddCurrentValue(QVariant());
    EXPECT_EQ(lines(setToNothing->render()->bodyText()), QStringList({"A empty", "B empty"}));
    // With a real value the filter works again: one row is left, and it is marked "text".
    auto set = report();
    set->ParameterFields()[0]->AddCurrentValue("B");
    EXPECT_EQ(lines(set->render()->bodyText()), QStringList({"B text"}));
}

// A report's tables that are queries are read in one round trip, each given its
// own rows between tables fed otherwise; one that fails is still named, whichever it is.
TEST_F(ReportDbTest, QueriesAreReadTogetherAndAFailedOneIsNamed)
{
    // Builds a report with three tables, the middle one fed in memory and the outer two by the
    // given queries, so that results handed out by the wrong position would show up under the
    // wrong number.
    const auto report = [this](const char* first, const char* second) {
        auto r = Report::fromText(QStringLiteral("[parameter Code]\n"
                                                 "[table First]\nlocation = Inventory.dbo.tbNotes\nquery = %1\n"
                                                 "[table Given]\nlocation = Inventory.dbo.tbNotes\n"
                                                 "[table Second]\nlocation = Inventory.dbo.tbNotes\nquery = %2\n"
                                                 "[layout]\n{{#rows First}}<p>1 {{Code}}</p>{{/rows}}"
                                                 "{{#rows Given}}<p>2 {{Code}}</p>{{/rows}}"
                                                 "{{#rows Second}}<p>3 {{Code}}</p>{{/rows}}\n")
                                      .arg(QLatin1String(first), QLatin1String(second)),
                                  "Notes.rpt", &db.conn());
        r->ParameterFields()[0]->AddCurrentValue("A");
        r->DatabaseTables()[1]->SetDataSource(db::Recordset({QStringLiteral("Code")}, {QStringLiteral("G")}));
        return r;
    };
    const char* kCodeA = "select Code from Inventory..tbNotes where Code = :Code";
    const char* kOthers = "select Code from Inventory..tbNotes where Code <> :Code order by Code";
    const char* kBroken = "select Nothing from Inventory..tbNotes";

    auto read = report(kCodeA, kOthers);
    // The counter is read after the report is built and its values are set, so the difference
    // covers the rendering alone.
    const quint64 before = db->roundTrips();
    EXPECT_EQ(lines(read->render()->bodyText()), QStringList({"1 A", "2 G", "3 B"}));
    if (testsupport::TestDb::onPostgres()) {
        // Both queries have to travel in a single exchange, which is required on PostgreSQL only;
        // the rows are checked on either engine.
        EXPECT_EQ(db->roundTrips() - before, 1u);
    }

    // The broken query is tried in both places beside a good one, because with queries sent
    // together the failure has to be traced back to the table it came from.
    const struct { const char* first; const char* second; const char* named; } kFailures[] = {
        {kBroken, kOthers, "First"}, {kCodeA, kBroken, "Second"}};
    for (const auto& f : kFailures) {
        SCOPED_TRACE(f.named);
        try {
            report(f.first, f.second)->render();
            ADD_FAILURE() << "rendered";
        } catch (const ReportError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("The table \"%1\" of the report \"Notes.rpt\" cannot be read.")
                                                   .arg(QLatin1String(f.named))))
                << e.message().toStdString();
        }
    }
}

TEST_F(ReportDbTest, ATableWithoutQueryReadsItsLocation)
{
    auto r = Report::fromText("[table Notes]\nlocation = Elsewhere.dbo.tbNotes\n"
                              "[layout]\n{{#rows Notes}}<p>{{Code}}</p>{{/rows}}\n",
                              "Notes.rpt", &db.conn());
    // The location names a database that was not created. The failure must not spoil the report:
    // after SetLocation() the same object reads its rows and renders.
    EXPECT_THROW(r->render(), ReportError);   // no such database
    r->DatabaseTables()[0]->SetLocation("Inventory.dbo.tbNotes");
    EXPECT_EQ(lines(r->render()->bodyText()), QStringList({"A", "B"}));
}

TEST_F(ReportDbTest, AFailedQueryNamesTheTable)
{
    // The layout does not use the table at all, yet rendering fails: a report's tables are read
    // whether or not the layout prints them.
    auto r = Report::fromText("[table Notes]\nlocation = Inventory.dbo.tbNotes\nquery = select Nothing from Inventory..tbNotes\n"
                              "[layout]\n<p>x</p>\n",
                              "Notes.rpt", &db.conn());
    try {
        r->render();
        ADD_FAILURE() << "rendered";
    } catch (const ReportError& e) {
        EXPECT_TRUE(e.message().startsWith("The table \"Notes\" of the report \"Notes.rpt\" cannot be read.")) << e.message().toStdString();
    }
    // Without a connection and without rows set by hand there is nothing to read the table from,
    // and render() throws instead of printing an empty paper.
    auto unconnected = Report::fromText("[table Notes]\nlocation = Inventory.dbo.tbNotes\n[layout]\n<p>x</p>\n", "Notes.rpt");
    EXPECT_THROW(unconnected->render(), ReportError);
}
