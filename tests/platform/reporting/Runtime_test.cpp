// What report files can ask of the runtime beyond lists: day arithmetic on both
// engines, tables fed by procedures, linked subreports, page bands that follow
// the rows, expressions and running totals, rich text, charts, cross-tabs and
// pictures from the database. Each renders a small file to PDF and reads it back.
#include "ReportOutput.h"

#include "platform/reporting/Expression.h"
#include "platform/reporting/PagedReport.h"
#include "platform/reporting/Report.h"

#include "support/TestDb.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace reporting;
using reporttest::hasLine;
using reporttest::lines;

namespace {

// Gives each test its own folder and a database without the application's tables. Calls written
// db. go to the test helper, while db-> reaches the database object behind it, with its
// procedures, clock and transactions.
struct RuntimeTest : ::testing::Test {
    QTemporaryDir dir;
    testsupport::TestDb db{testsupport::TestDb::Schema::None};

    void SetUp() override
    {
        // Both databases have to exist before the statements below can name tables in them.
        db->ensureDatabases({"Laboratory", "Reports"});
        db.exec("create table Laboratory..tbResults (HospNum varchar(10), PatientName varchar(60), TestName varchar(20), "
                "ResultDate timestamp, Result numeric(10,2))");
        // The times sit on the edges of days: 23:59 on March 15 must still count for that day, and
        // midnight on March 16 must not. Expected counts, sums and orders in several tests are
        // worked out from these five rows, so a changed row changes those too.
        const struct { const char* hosp; const char* name; const char* test; const char* when; double result; } rows[] = {
            {"1001", "DELA CRUZ, JUAN", "HGB", "2024-03-01 08:15:00", 10.5},
            {"1001", "DELA CRUZ, JUAN", "HGB", "2024-03-15 23:59:00", 11.25},
            {"1001", "DELA CRUZ, JUAN", "HCT", "2024-03-15 07:00:00", 33},
            {"1001", "DELA CRUZ, JUAN", "HGB", "2024-04-02 00:00:00", 12},
            {"1002", "SANTOS, MARIA", "HGB", "2024-03-16 00:00:00", 9.75},
        };
        for (const auto& r : rows)
            db.exec("insert into Laboratory..tbResults values (?, ?, ?, ?, ?)",
                    {r.hosp, r.name, r.test, QDateTime::fromString(r.when, "yyyy-MM-dd HH:mm:ss"), r.result});
        // A fixed clock keeps whatever asks for the current time from depending on the day of the
        // run.
        db->pinClock(QDateTime(QDate(2024, 5, 10), QTime(9, 0)));
    }

    // Returns one string for each page. A test that writes a second PDF can pass another name to
    // keep the first file.
    QStringList pdf(Report& r, const QString& name = "out.pdf")
    {
        const QString out = dir.filePath(name);
        r.render()->writePdf(out);
        return reporttest::pdfPages(out);
    }

    // The name matters beyond labelling: error messages start with it, followed by the line within
    // this text.
    std::shared_ptr<Report> open(const QString& text, const QString& name = "Test.rpt")
    {
        return Report::fromText(text, name, &db.conn());
    }

    // Only ReportError is turned into text; any other exception leaves the function and fails the
    // test. The fixed answer for a successful render makes a missing error readable in the
    // comparison.
    static QString renderError(Report& r)
    {
        try {
            r.render();
        } catch (const ReportError& e) {
            return e.message();
        }
        return "no error";
    }
};

} // namespace

// DayOf, MonthOf, DaysBetween and WithinDays are written in the report's query and have to give
// the same result whichever engine the tests run on.
TEST_F(RuntimeTest, DayArithmeticIsWrittenOnceForBothEngines)
{
    auto r = open(R"([parameter From]
type = date
[parameter To]
type = date
[table Days]
location = Laboratory.dbo.tbResults
query = select DayOf(ResultDate) as Day, count(*) as Tests,
               max(DaysBetween(:From, ResultDate)) as SinceStart
        from Laboratory..tbResults
        where WithinDays(ResultDate, :From, :To)
        group by DayOf(ResultDate)
        order by DayOf(ResultDate)
[table Months]
location = Laboratory.dbo.tbResults
query = select MonthOf(ResultDate) as Month, sum(Result) as Total
        from Laboratory..tbResults group by MonthOf(ResultDate) order by MonthOf(ResultDate)
[layout]
{{#rows Days}}<p>{{Day}} {{Tests}} tests, day {{SinceStart}}</p>{{/rows}}
{{#rows Months}}<p>{{Month|mmmm yyyy}} {{Total|0.00}}</p>{{/rows}}
)");
    // Parameters are reached by position, in the order the file declares them: From, then To.
    r->ParameterFields()[0]->AddCurrentValue(QDate(2024, 3, 1));
    r->ParameterFields()[1]->AddCurrentValue(QDate(2024, 3, 15));   // covers the whole of the 15th
    const QString p = pdf(*r).value(0);
    // March 15 has two tests, at 07:00 and 23:59, and lies 14 days after the start; the row at
    // midnight on the 16th is left out. The months take no parameters, so March adds up both
    // patients: 10.50 + 11.25 + 33.00 + 9.75 = 64.50.
    EXPECT_EQ(lines(p), QStringList({"03/01/2024 1 tests, day 0", "03/15/2024 2 tests, day 14",
                                     "March 2024 64.50", "April 2024 12.00"}))
        << p.toStdString();
}

// Covers the two ways a procedure can feed a table: prepare runs it first and then reads the table
// with a query, while procedure takes the rows it returns.
TEST_F(RuntimeTest, TablesFedByProceduresReadWithinTheReportsOwnRead)
{
    db.exec("create table Reports..tbCensus (HospNum varchar(10), Tests integer)");
    // A procedure that prepares rows for the report, as the census procedures do.
    db->procedures().add("Reports..spPrepareCensus", [](db::Connection& c, const db::Args& a) {
        // Rows are cleared first so that an earlier run cannot add to the counts. Everything runs
        // on the connection handed in, which lets the query that follows see rows not yet
        // committed.
        c.exec("delete from Reports..tbCensus");
        c.exec("insert into Reports..tbCensus select HospNum, count(*) from Laboratory..tbResults "
               "where TestName = ? group by HospNum", {a.text(0)});
        // The result can be empty because the report reads the prepared rows through the table's
        // own query.
        return db::Recordset();
    });
    db->procedures().add("Laboratory..spPatientNames", [](db::Connection& c, const db::Args& a) {
        return c.query("select distinct HospNum, PatientName from Laboratory..tbResults where HospNum >= ? order by HospNum",
                       {a.text(0)});
    });
    auto r = open(R"([parameter Test]
[parameter FirstHospNum]
[table Census]
location = Reports.dbo.tbCensus
prepare = Reports..spPrepareCensus(:Test)
query = select HospNum, Tests from Reports..tbCensus order by HospNum
[table Names]
location = Laboratory.dbo.tbResults
procedure = Laboratory..spPatientNames(:FirstHospNum)
[layout]
{{#rows Census}}<p>{{HospNum}}: {{Tests}}</p>{{/rows}}
{{#rows Names}}<p>{{PatientName}}</p>{{/rows}}
)");
    // Each value reaches its procedure through the parameter named in the call: HGB picks the test
    // to count, and 1002 is the first patient number to list.
    r->ParameterFields()[0]->AddCurrentValue("HGB");
    r->ParameterFields()[1]->AddCurrentValue("1002");
    // Patient 1001 has three HGB results and 1002 has one; the HCT row is not counted. From 1002
    // upward only one name is left.
    EXPECT_EQ(lines(pdf(*r).value(0)), QStringList({"1001: 3", "1002: 1", "SANTOS, MARIA"}));
    // What the procedure prepared was never committed: no other workstation sees it.
    EXPECT_EQ(db.scalar("select count(*) from Reports..tbCensus").toInt(), 0);
    // The render must also end the transaction it read in, or later work on this connection would
    // run inside it.
    EXPECT_EQ(db->transactionDepth(), 0);

    auto missing = open("[table T]\nlocation = a.b.c\n\nprocedure = Reports..spNoSuch\n[layout]\n<p>x</p>\n", "Census.rpt");
    EXPECT_EQ(renderError(*missing), "Census.rpt:4: the procedure \"Reports..spNoSuch\" of table \"T\" does not exist.");
}

// The subreport is rendered once for each patient row. The link hands that row's HospNum to the
// parameter of the same name, which the subreport's query then filters by.
TEST_F(RuntimeTest, LinkedSubreportsShowTheRowsOfTheirParentRow)
{
    auto r = open(R"([table Patients]
location = Laboratory.dbo.tbResults
query = select distinct HospNum, PatientName from Laboratory..tbResults order by HospNum
[layout]
{{#rows Patients}}<p><b>{{PatientName}}</b></p>{{subreport Lines with HospNum}}{{/rows}}
[subreport Lines]
[parameter HospNum]
[table Results]
location = Laboratory.dbo.tbResults
query = select TestName, Result from Laboratory..tbResults where HospNum = :HospNum order by ResultDate
[layout]
<table>{{#rows Results}}<tr><td>{{TestName}}</td><td>{{Result|0.00}}</td></tr>{{/rows}}
<tr><td>Tests</td><td>{{count Results}}</td></tr></table>
)");
    // The count starts afresh in each subreport, 4 and then 1. Results come in order of time, so
    // the HCT of 07:00 stands before the HGB of 23:59 on the same day.
    EXPECT_EQ(lines(pdf(*r).value(0)),
              QStringList({"DELA CRUZ, JUAN", "HGB 10.50", "HCT 33.00", "HGB 11.25", "HGB 12.00", "Tests 4",
                           "SANTOS, MARIA", "HGB 9.75", "Tests 1"}));

    // A link without an equals sign uses one name for both sides. Here that name is looked up as a
    // value in the parent first, and the failure is reported at the line of the subreport tag.
    auto bad = open("[layout]\n{{subreport S with Nothing}}\n[subreport S]\n[layout]\nx\n", "Bad.rpt");
    EXPECT_TRUE(renderError(*bad).contains("Bad.rpt:2: \"Nothing\" is neither a column here nor a parameter"));
    // In the longer form the subreport's parameter is on the left and the parent's value on the
    // right. A exists, so the error can only be about Nope.
    auto unlinked = open("[parameter A]\n[layout]\n\n{{subreport S with Nope = A}}\n[subreport S]\n[layout]\nx\n", "Bad.rpt");
    EXPECT_EQ(renderError(*unlinked), "Bad.rpt:4: the subreport \"S\" has no parameter \"Nope\" to link");
}

// Puts the parts of the expression language into one layout: arithmetic, conditions, functions,
// running totals, and formula fields with text from the file or from code. Total and Birth are
// declared after the layout that uses them, so the order of sections is free.
TEST_F(RuntimeTest, ExpressionsRunningTotalsWordsAndFormulaFields)
{
    auto r = open(R"([formula TITLE]
text = LABORATORY RESULTS
[formula PATIENT]
[table T]
location = Laboratory.dbo.tbResults
query = select TestName, Result, ResultDate from Laboratory..tbResults where HospNum = '1001' order by ResultDate
[layout]
<p>{{TITLE}} / {{PATIENT}}</p>
{{#rows T}}<p>{{TestName}} {{= Result * 2|0.00}} {{running Result|0.00}}{{#if Result >= 12 or TestName = 'HCT'}} HIGH{{/if}}{{#if not (Result > 11)}} LOW{{/if}}</p>{{/rows}}
<p>{{= words(1250.5)}}</p>
<p>{{= words(Total.Amount)}} PESOS</p>
<p>[{{= join(', ', ' ', null, 'Quezon City', '')}}] {{= age(Birth.Day, Birth.On)}} {{= iif(1 + 1 = 2, 'yes', 'no')}} {{= Birth.On - 30|mm/dd/yyyy}}</p>
[table Total]
location = a.b.c
[table Birth]
location = a.b.c
)");
    // These tables have a location but no query, so their rows are handed over here before
    // rendering. The values are a flat list, cut into rows by the number of columns.
    r->table("Total")->SetDataSource(db::Recordset({"Amount"}, {1000000.05}));
    r->table("Birth")->SetDataSource(db::Recordset({"Day", "On"}, {QDate(1980, 5, 10), QDate(2024, 5, 9)}));
    // The lower-case name finds the field PATIENT, so the lookup ignores case. TITLE is left alone
    // and keeps the text from the file.
    r->FormulaFieldByName("patient")->SetText("DELA CRUZ, JUAN");
    // The running total goes 10.50, 43.50, 54.75, 66.75. A result of 11.25 gets no mark, being
    // below 12 and above 11, while exactly 12 is HIGH. The join drops blank, null and empty parts
    // along with their separators. On May 9, 2024 a person born on May 10, 1980 is still 43, and
    // 30 days before that date is April 9.
    EXPECT_EQ(lines(pdf(*r).value(0)),
              QStringList({"LABORATORY RESULTS / DELA CRUZ, JUAN", "HGB 21.00 10.50 LOW", "HCT 66.00 43.50 HIGH",
                           "HGB 22.50 54.75", "HGB 24.00 66.75 HIGH",
                           "ONE THOUSAND TWO HUNDRED FIFTY AND 50/100",
                           "ONE MILLION AND 05/100 PESOS",
                           "[Quezon City] 43 yes 04/09/2024"}));
    EXPECT_THROW(r->FormulaFieldByName("NOSUCH"), ReportError);

    auto bad = open("[table T]\nlocation = a.b.c\n[layout]\n<p>x</p>\n{{#rows T}}\n<p>{{= Amount + Nope}}</p>{{/rows}}\n", "Slip.rpt");
    bad->table("T")->SetDataSource(db::Recordset({"Amount"}, {1}));
    EXPECT_TRUE(renderError(*bad).startsWith("Slip.rpt:6: \"Nope\" is neither a column here nor a parameter"));
}

TEST(AmountInWords, ReadsAsSlipsPrintIt)
{
    // Cents are written as two digits over 100 even when they are zero, and a negative amount is
    // led by MINUS. Tens and units are separated by a blank, as in FORTY FIVE. An amount as large
    // as 1e16 is not put in words but shown as digits with two decimals.
    const struct { double amount; const char* words; } kCases[] = {
        {0, "ZERO AND 00/100"},
        {7.5, "SEVEN AND 50/100"},
        {19, "NINETEEN AND 00/100"},
        {115, "ONE HUNDRED FIFTEEN AND 00/100"},
        {2000000, "TWO MILLION AND 00/100"},
        {12345.67, "TWELVE THOUSAND THREE HUNDRED FORTY FIVE AND 67/100"},
        {-40.01, "MINUS FORTY AND 01/100"},
        {1e16, "10000000000000000.00"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(amountInWords(c.amount), c.words) << c.amount;
}

// Checks bands whose content depends on where the pages happen to break. The test therefore fixes
// no number of rows for a page, but counts the rows each page shows and works out the totals from
// that.
TEST_F(RuntimeTest, PageBandsFollowTheRowsOfEachPage)
{
    // A ledger long enough for several pages: the header names the page's
    // first patient, a group that goes on says so, the footer adds up the
    // page and carries the balance, the next page brings it forward.
    QList<QVariant> cells;
    // Gives 110 lines for the first patient and 50 for the second, each of 10.00, so that a page's
    // total is ten times its number of lines.
    for (int i = 0; i < 160; ++i)
        cells << (i < 110 ? "DELA CRUZ, JUAN" : "SANTOS, MARIA") << QStringLiteral("Line %1").arg(i + 1) << 10.0;
    // In the header, plain columns read the first row of the page; in the footer, the last. The
    // continued block prints only when the group began on an earlier page. The amount carried is
    // the amount brought forward plus the page's own sum.
    auto r = open(R"([table Ledger]
location = a.b.c
[page-header]
<p>First: {{Patient}}{{#continued Patient}} (continued){{/continued}}</p>
<p>Brought forward {{broughtforward Amount|#,##0.00}}</p>
[page-footer]
<p>Page total {{pagesum Amount|#,##0.00}} carried {{carriedforward Amount|#,##0.00}} last {{Line}}</p>
[layout]
<table width="100%">
{{#rows Ledger by Patient}}
{{#header Patient newpage}}<tr><td colspan="2"><b>{{Patient}}</b></td></tr>{{/header}}
<tr><td>{{Line}}</td><td>{{running Amount|0.00}}</td></tr>
{{/rows}}
</table>
)");
    r->table("Ledger")->SetDataSource(db::Recordset({"Patient", "Line", "Amount"}, cells));
    const QStringList pages = pdf(*r);
    // Stops the test here when there are fewer pages, as the checks below index into the list and
    // need a page on which the first patient goes on.
    ASSERT_GE(pages.size(), 3);
    EXPECT_TRUE(hasLine(pages[0], "First: DELA CRUZ, JUAN")) << pages[0].toStdString();
    EXPECT_TRUE(hasLine(pages[0], "Brought forward 0.00"));
    EXPECT_TRUE(hasLine(pages[1], "First: DELA CRUZ, JUAN (continued)")) << pages[1].toStdString();
    // Holds the sum of all earlier pages. It is compared with the header before this page's rows
    // are added and with the footer after. If the first page had 40 lines, its footer would read
    // 400.00 twice and the next header would bring forward 400.00.
    double carried = 0;
    for (int i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i + 1);
        const QStringList l = lines(pages[i]);
        int rows = 0;
        // Only ledger rows begin with this word. The footer has it too, but further along its
        // line, so it is not counted.
        for (const QString& line : l)
            rows += line.startsWith("Line ") ? 1 : 0;
        EXPECT_TRUE(hasLine(pages[i], QStringLiteral("Brought forward ") + reporttest::paperAmount(carried)));
        carried += rows * 10.0;
        // The footer is the last line on the page. Its line number is left out of the comparison,
        // which ends at the word Line.
        const QString footer = l.last();
        EXPECT_TRUE(footer.startsWith(QStringLiteral("Page total %1 carried %2 last Line")
                                          .arg(reporttest::paperAmount(rows * 10.0), reporttest::paperAmount(carried))))
            << footer.toStdString();
    }
    // With no rows the bands still print, empty where they read the rows.
    r->table("Ledger")->SetDataSource(db::Recordset({"Patient", "Line", "Amount"}, {}));
    EXPECT_EQ(lines(pdf(*r, "empty.pdf").value(0)),
              QStringList({"First:", "Brought forward 0.00", "Page total 0.00 carried 0.00 last"}));
    r->table("Ledger")->SetDataSource(db::Recordset({"Patient", "Line", "Amount"}, cells));
    // Each patient starts a page of their own.
    int santos = -1;
    // Finds the first page that shows the second patient.
    for (int i = 0; i < pages.size(); ++i)
        if (hasLine(pages[i], "SANTOS, MARIA") && santos < 0)
            santos = i;
    // The page before it is read below, so the index must be above zero.
    ASSERT_GT(santos, 0);
    EXPECT_EQ(lines(pages[santos])[0], "First: SANTOS, MARIA");
    EXPECT_FALSE(pages[santos - 1].contains("Line 111"));
}

TEST_F(RuntimeTest, RichTextPrintsFormattedAndPlainTextStaysAsTyped)
{
    const QString rtf = R"({\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}}{\colortbl;\red255\green0\blue0;}
\pard\b IMPRESSION:\b0\par
Normal chest. Heart size is {\i within} normal limits\'2c no effusion.\par
\tab Caf\'e9 \u8212? done\par
})";
    auto r = open("[table T]\nlocation = a.b.c\n[layout]\n{{#rows T}}<div>{{Text|rtf}}</div><p>{{Text2|rtf}}</p>{{/rows}}\n");
    // Both columns go through the same rtf format. The second value is no RTF document, so its
    // tags and backslash must come out literally instead of being read as markup.
    r->table("T")->SetDataSource(db::Recordset({"Text", "Text2"}, {rtf, "<b>not bold</b> {\\b x}"}));
    const QStringList l = lines(pdf(*r).value(0));
    EXPECT_EQ(l, QStringList({"IMPRESSION:", "Normal chest. Heart size is within normal limits, no effusion.",
                              QStringLiteral("Café — done"), "<b>not bold</b> {\\b x}"}));
    // The heading is bold, the rest is not.
    const auto paged = r->render();
    // The PDF's text says nothing about weight, so the laid-out document is examined instead. It
    // is kept in a variable because a text block is only a handle into its document.
    const QTextBlock first = paged->body().begin();
    EXPECT_GE(first.begin().fragment().charFormat().fontWeight(), QFont::Bold);
}

// One table feeds a line chart with dates on its horizontal axis, the other a cross-tab that makes
// a row for each test name and a column for each day.
TEST_F(RuntimeTest, ChartsAndCrossTabsFollowTheData)
{
    auto r = open(R"([table Hgb]
location = Laboratory.dbo.tbResults
query = select ResultDate, Result from Laboratory..tbResults where HospNum = '1001' and TestName = 'HGB' order by ResultDate
[table All]
location = Laboratory.dbo.tbResults
query = select TestName, DayOf(ResultDate) as Day, Result from Laboratory..tbResults where HospNum = '1001' order by ResultDate
[layout]
<p>Hemoglobin</p>
{{chart line Hgb x=ResultDate y=Result xformat=mm/dd width=150 height=60 title="HGB over time"}}
{{crosstab All rows=TestName columns=Day value=Result columnformat=mm/dd format=0.00 title=Test}}
)");
    const QStringList l = lines(pdf(*r).value(0));
    EXPECT_TRUE(l.contains("HGB over time")) << l.join("\n").toStdString();
    // The chart's labels are text in the PDF: the days along the bottom.
    const QString all = l.join(" ");
    EXPECT_TRUE(all.contains("03/01") && all.contains("03/15") && all.contains("04/02"));
    EXPECT_TRUE(l.contains("Test 03/01 03/15 04/02"));
    // The three HGB results fall on three different days and fill the row. HCT has a result on
    // March 15 only, so its other cells are blank and its line holds a single number.
    EXPECT_TRUE(l.contains("HGB 10.50 11.25 12.00"));
    EXPECT_TRUE(l.contains("HCT 33.00"));
    EXPECT_EQ(r->render()->pageCount(), 1);

    // Column A exists, so the error has to single out the one given for y, at the line of the
    // chart tag.
    auto bad = open("[table T]\nlocation = a.b.c\n[layout]\n{{chart bar T x=A y=Nope}}\n", "Chart.rpt");
    bad->table("T")->SetDataSource(db::Recordset({"A"}, {1}));
    EXPECT_EQ(renderError(*bad), "Chart.rpt:4: table \"T\" has no column \"Nope\"");
}

TEST_F(RuntimeTest, PicturesFromTheDatabasePrintBesideFiles)
{
    QImage signature(40, 20, QImage::Format_RGB32);
    signature.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The format has to be named, since a buffer has no file extension to tell it from.
    signature.save(&buffer, "PNG");
    // The engines have different names for a column of bytes.
    db.exec(QStringLiteral("create table Laboratory..tbSignatures (Code varchar(5), Picture %1)")
                .arg(testsupport::TestDb::onPostgres() ? "bytea" : "blob"));
    // The second row has no picture. It must still print its code, and it must add no image to the
    // PDF.
    db.exec("insert into Laboratory..tbSignatures values ('MT1', ?), ('MT2', null)", {png});
    auto r = open(R"([table Sig]
location = Laboratory.dbo.tbSignatures
query = select Code, Picture from Laboratory..tbSignatures order by Code
[layout]
{{#rows Sig}}<p>{{Code}} {{image Picture width=80 height=40}}</p>{{/rows}}
)");
    const QString out = dir.filePath("sig.pdf");
    r->render()->writePdf(out);
    EXPECT_EQ(lines(reporttest::pdfPages(out).value(0)), QStringList({"MT1", "MT2"}));
    const QStringList images = lines(reporttest::run("pdfimages", {"-list", out}));
    EXPECT_EQ(images.size(), 3) << images.join("\n").toStdString();   // two heading lines, one picture

    // A logo kept in the database, in the page header of every page.
    QList<QVariant> cells;
    for (int i = 0; i < 120; ++i)
        cells << QStringLiteral("Line %1").arg(i + 1);
    // The header combines two tables: the picture is named with its table, Hospital, while Line
    // comes from the rows on the page.
    auto logo = open(R"([table Hospital]
location = Laboratory.dbo.tbSignatures
query = select Picture from Laboratory..tbSignatures where Code = 'MT1'
[table Lines]
location = a.b.c
[page-header]
<p>{{image Hospital.Picture width=40 height=20}} {{Line}}</p>
[layout]
{{#rows Lines}}<p>{{Line}}</p>{{/rows}}
)");
    // Enough lines to need more than one page, which the assertion on the page count below
    // confirms.
    logo->table("Lines")->SetDataSource(db::Recordset({"Line"}, cells));
    const QString logoPdf = dir.filePath("logo.pdf");
    const auto paged = logo->render();
    paged->writePdf(logoPdf);
    ASSERT_GE(paged->pageCount(), 2);
    // After the two heading lines are cut off, pdfimages gives one line for each placing of a
    // picture, so the number must equal the number of pages.
    const QStringList placed = lines(reporttest::run("pdfimages", {"-list", logoPdf})).mid(2);
    EXPECT_EQ(placed.size(), paged->pageCount()) << placed.join("\n").toStdString();
}
