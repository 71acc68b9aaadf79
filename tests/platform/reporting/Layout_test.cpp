// How the runtime sizes the columns of a table and breaks its pages: a heading
// fits in whole words, a word, a date-time or an amount of the data is never
// cut, a gap stays between the texts of neighbouring cells, a group's heading
// keeps its first row and a total the row above it, no row is cut in two, and
// a page that goes on with a group repeats its heading; on the rich text and
// on the quick path of long lists. Each list is written to PDF and read back.
#include "ReportLegibility.h"
#include "ReportOutput.h"

#include "platform/reporting/ColumnWidths.h"
#include "platform/reporting/PagedReport.h"
#include "platform/reporting/Report.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace reporting;

namespace {

// Narrow columns as the report files had them: "Remarks" in 5%, "Transaction"
// in 6%, an amount right against a user code.
const char* kNarrowList = R"([report]
font = DejaVu Sans, 8.5
orientation = landscape
[parameter Hospital]
[table Lines]
location = Hemodialysis.dbo.tbLines
[page-header]
<p align="center"><b>{{Hospital}}</b></p>
[page-footer]
<p align="right">Page {{page}} of {{pages}}</p>
[layout]
<table class="list" width="100%" cellspacing="0" cellpadding="2">
<thead><tr><th width="15%">Date</th><th width="6%">Transaction</th><th width="44%">Description</th><th width="8%" class="num">Amount</th><th width="5%">User</th><th width="5%">Remarks</th><th width="17%">Code</th></tr></thead>
{{#rows Lines}}<tr><td>{{Day|mm/dd/yyyy hh:mm AM/PM}}</td><td>{{Kind}}</td><td>{{Description}}</td><td class="num">{{Amount|#,##0.00}}</td><td>{{UserID}}</td><td>{{Remark}}</td><td>{{Code}}</td></tr>{{/rows}}
</table>
)";

db::Recordset lines(int count, double amount)
{
    QList<QVariant> cells;
    for (int i = 0; i < count; ++i)
        cells << QDateTime(QDate(2026, 3, 10), QTime(8, i % 60)) << (i % 2 ? "Returned" : "Posted")
              << QStringLiteral("DIALYZER, HIGH FLUX 1.6 SQ M, LINE %1").arg(i + 1) << amount + i << "1001"
              << (i % 3 ? "DONE" : "Not done") << QStringLiteral("CM%1").arg(i, 4, 10, QLatin1Char('0'));
    return db::Recordset({"Day", "Kind", "Description", "Amount", "UserID", "Remark", "Code"}, cells);
}

} // namespace

TEST(LayoutTest, HeadingsFitAndCellsKeepTheirDistance)
{
    const struct {
        const char* why;
        int rows;
        double amount;
    } kCases[] = {
        {"a short list, laid out as rich text", 4, 1350},
        {"a long list, drawn on the quick path", 400, 1350},
        {"a long list whose amounts are wider than their column", 400, 123456789.5},
        {"negative amounts", 4, -520},
    };
    QTemporaryDir dir;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        auto r = Report::fromText(QString::fromUtf8(kNarrowList), "Narrow.rpt");
        r->ParameterFields()[0]->AddCurrentValue("MERIDIAN GENERAL HOSPITAL");
        r->table("Lines")->SetDataSource(lines(c.rows, c.amount));
        const auto paged = r->render();
        const QString pdf = dir.filePath("narrow.pdf");
        paged->writePdf(pdf);
        const QStringList faults = reporttest::legibilityFaults(*paged, pdf, "MERIDIAN GENERAL HOSPITAL");
        EXPECT_TRUE(faults.isEmpty()) << faults.mid(0, 20).join('\n').toStdString();
        // The check sees the cells: every heading is on the first page.
        int headings = 0;
        for (const auto& cell : paged->drawnCells(0))
            headings += cell.heading ? 1 : 0;
        EXPECT_EQ(headings, 7);
    }
}

namespace {

// Slips of a day by department: groups of many sizes, patients whose names
// wrap in their column, a quantity right beside a description that starts with
// digits, the header and page numbers in the page bands.
const char* kGroupedList = R"([report]
font = DejaVu Sans, 9
[parameter Hospital]
[table Lines]
location = Hemodialysis.dbo.tbLines
[page-header]
<p align="center"><b>{{Hospital}}</b><br/>DAILY AUDIT</p>
[page-footer]
<p align="right">Page {{page}} of {{pages}}</p>
[layout]
<table class="list" width="100%" cellspacing="0" cellpadding="2">
<thead><tr><th width="13%">Time</th><th width="25%">Patient</th><th width="7%" class="num">Qty</th><th width="40%">Description</th><th width="15%" class="num">Amount</th></tr></thead>
{{#rows Lines by Dept}}
{{#header Dept}}<tr><td class="group" colspan="5">{{Dept}}</td></tr>{{/header}}
<tr><td>{{Day|mm/dd/yyyy hh:mm AM/PM}}</td><td>{{Patient}}</td><td class="num">{{Qty}}</td><td>{{Description}}</td><td class="num">{{Amount|#,##0.00}}</td></tr>
{{#footer Dept}}<tr><td class="total" colspan="4">Total {{Dept}} ({{count}} lines)</td><td class="total num">{{sum Amount|#,##0.00}}</td></tr>{{/footer}}
{{/rows}}
</table>
)";

const QStringList kDepartments{"LABORATORY", "PHARMACY", "CENTRAL SUPPLY", "RADIOLOGY", "HEMODIALYSIS", "DIETARY"};

// `first` rows in the first department, then groups of 1 to 9 rows up to `count` rows.
db::Recordset slips(int first, int count)
{
    QList<QVariant> cells;
    int group = 0, left = first;
    for (int i = 0; i < count; ++i) {
        if (left-- == 0) {
            ++group;
            left = 1 + (group * 5) % 9 - 1;
        }
        cells << QStringLiteral("%1 %2").arg(kDepartments[group % kDepartments.size()]).arg(group)
              << QDateTime(QDate(2026, 3, 10), QTime(7, 42 + i % 10))
              << (i % 4 == 0 ? QStringLiteral("DELOS REYES, MARIO CRUZ (269001B)") : QStringLiteral("SANTOS, ANA"))
              << 1 << QStringLiteral("%1 units SC, ERYTHROPOIETIN").arg(4000 + i) << 6480.0 + i;
    }
    return db::Recordset({"Dept", "Day", "Patient", "Qty", "Description", "Amount"}, cells);
}

} // namespace

TEST(LayoutTest, PagesKeepGroupsRowsAndTotalsTogether)
{
    const struct {
        const char* why;
        int rows;
    } kPaths[] = {
        {"a list laid out as rich text", 120},
        {"a long list drawn on the quick path", 400},
    };
    QTemporaryDir dir;
    for (const auto& path : kPaths) {
        // The page ends fall at every kind of row as the first group grows.
        for (int first = 1; first <= 10; ++first) {
            SCOPED_TRACE(QStringLiteral("%1, %2 rows in the first group").arg(path.why).arg(first).toStdString());
            auto r = Report::fromText(QString::fromUtf8(kGroupedList), "Audit.rpt");
            r->ParameterFields()[0]->AddCurrentValue("MERIDIAN GENERAL HOSPITAL");
            r->table("Lines")->SetDataSource(slips(first, path.rows));
            const auto paged = r->render();
            ASSERT_GT(paged->pageCount(), 2);
            const QString pdf = dir.filePath("audit.pdf");
            paged->writePdf(pdf);
            const QStringList faults = reporttest::legibilityFaults(*paged, pdf, "MERIDIAN GENERAL HOSPITAL");
            EXPECT_TRUE(faults.isEmpty()) << faults.mid(0, 20).join('\n').toStdString();

            // Each page after the first opens with a group's heading: a new group's,
            // or the one it goes on with, "(continued)".
            const QStringList pages = reporttest::pdfPages(pdf);
            ASSERT_EQ(pages.size(), paged->pageCount());
            for (int p = 1; p < pages.size(); ++p) {
                const QStringList lines = reporttest::lines(pages[p]);
                const qsizetype heading = lines.indexOf("Time Patient Qty Description Amount");
                ASSERT_GE(heading, 0) << "page " << p + 1;
                ASSERT_LT(heading + 1, lines.size());
                const QString opening = lines[heading + 1];
                static const QRegularExpression group("^[A-Z ]+ \\d+( \\(continued\\))?$");
                EXPECT_TRUE(group.match(opening).hasMatch()) << "page " << p + 1 << " opens with " << opening.toStdString();
            }
            // A date-time and an amount stay on one line.
            for (const QString& page : pages) {
                EXPECT_FALSE(page.contains(QRegularExpression("\\d\\d:\\d\\d *\n"))) << page.toStdString();
                EXPECT_FALSE(page.contains(QRegularExpression("\\d,\\s*\n"))) << page.toStdString();
            }
        }
    }
}

TEST(LayoutTest, ColumnWidthsShareTheLineByWhatTheValuesNeed)
{
    const struct {
        const char* why;
        std::vector<ColumnNeed> columns;   // width it has, its widest value, its widest word
        std::vector<qreal> widths;
    } kCases[] = {
        {"every value fits: nothing moves", {{100, 80, 40}, {200, 150, 60}}, {100, 200}},
        {"a value that would wrap takes what the others spare, in proportion",
         {{100, 160, 50}, {200, 100, 40}, {100, 80, 30}}, {160, 200 - 100.0 * 60 / 120, 100 - 20.0 * 60 / 120}},
        {"the line cannot hold every value: the columns that fit shrink to their values, the smaller need met first",
         {{100, 130, 50}, {100, 400, 60}, {200, 120, 40}}, {130, 150, 120}},
        {"a word wider than its column widens it even when the line is full",
         {{100, 300, 150}, {100, 300, 40}, {100, 50, 20}}, {150, 100, 50}},
        {"the words alone do not fit", {{100, 300, 250}, {100, 300, 120}}, {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        const std::vector<qreal> widths = fittedWidths(c.columns);
        ASSERT_EQ(widths.size(), c.widths.size());
        qreal before = 0, after = 0;
        for (size_t i = 0; i < widths.size(); ++i) {
            EXPECT_NEAR(widths[i], c.widths[i], 0.01) << "column " << i;
            before += c.columns[i].width;
            after += widths[i];
        }
        if (!widths.empty()) {
            EXPECT_NEAR(after, before, 0.01) << "the line keeps its width";
        }
    }
}

// A description declared too narrow beside a column that stands mostly empty:
// the description keeps to one line, as rich text and on the quick path, and
// every page after the first says whose paper it is.
TEST(LayoutTest, ValuesStayWholeWhereTheLineHasRoomAndEveryPageSaysWhoseItIs)
{
    const char* kList = R"([report]
font = DejaVu Sans, 9
subject = {{Patient}} &nbsp; Admission No. {{IdNum}}
[parameter Hospital]
[parameter Patient]
[parameter IdNum]
[table Lines]
location = Hemodialysis.dbo.tbLines
[page-header]
<p align="center"><b>{{Hospital}}</b></p>
[page-footer]
<p align="right">Page {{page}} of {{pages}}</p>
[layout]
<p>Patient: {{Patient}} &nbsp; Admission No. {{IdNum}}</p>
<table class="list" width="100%" cellspacing="0" cellpadding="2">
<thead><tr><th width="15%">Code</th><th width="15%">Description</th><th width="55%">Remarks</th><th width="15%" class="num">Amount</th></tr></thead>
{{#rows Lines}}<tr><td>{{Code}}</td><td>{{Description}}</td><td>{{Remark}}</td><td class="num">{{Amount|#,##0.00}}</td></tr>{{/rows}}
</table>
)";
    QTemporaryDir dir;
    for (const int rows : {90, 400}) {
        SCOPED_TRACE(rows);
        QList<QVariant> cells;
        for (int i = 0; i < rows; ++i)
            cells << QStringLiteral("CS%1").arg(21000 + i) << "BLOODLINE SET, ARTERIAL AND VENOUS" << (i % 7 ? "" : "DONE")
                  << 520.0;
        auto r = Report::fromText(QString::fromUtf8(kList), "Narrow.rpt");
        const QVariantList values{"MERIDIAN GENERAL HOSPITAL", "DELOS REYES, MARIO CRUZ", "269001B"};
        for (int i = 0; i < values.size(); ++i)
            r->ParameterFields()[size_t(i)]->AddCurrentValue(values[i]);
        r->table("Lines")->SetDataSource(db::Recordset({"Code", "Description", "Remark", "Amount"}, cells));
        const auto paged = r->render();
        ASSERT_GT(paged->pageCount(), 1);
        const QString pdf = dir.filePath("narrow.pdf");
        paged->writePdf(pdf);
        const QStringList faults =
            reporttest::legibilityFaults(*paged, pdf, "MERIDIAN GENERAL HOSPITAL", {"DELOS REYES, MARIO CRUZ", "269001B"});
        EXPECT_TRUE(faults.isEmpty()) << faults.mid(0, 20).join('\n').toStdString();
        const QStringList pages = reporttest::pdfPages(pdf);
        EXPECT_TRUE(reporttest::hasLine(pages[0], "CS21000 BLOODLINE SET, ARTERIAL AND VENOUS DONE 520.00")) << pages[0].toStdString();
        EXPECT_FALSE(pages[0].contains("(continued)"));
        for (int p = 1; p < pages.size(); ++p)
            EXPECT_TRUE(reporttest::hasLine(pages[p], "DELOS REYES, MARIO CRUZ Admission No. 269001B (continued)"))
                << pages[p].toStdString();
    }
}

// A page header that says whose paper it is, with a name a little longer on each
// page, so that its line wraps at every place: a label ("Hosp #", "Adm #",
// "Slip No.") keeps with its value wherever it wraps.
TEST(LayoutTest, ALabelKeepsWithItsValueWhereverAHeaderLineWraps)
{
    const char* kSlips = R"([report]
paper = A5
font = DejaVu Sans, 9
[table Slips]
location = Hemodialysis.dbo.tbSlips
[page-header]
<p align="center"><b>MERIDIAN GENERAL HOSPITAL</b></p>
<p>{{PatientName}} &nbsp; Hosp # {{HospNum}} &nbsp; Adm # {{IdNum}} &nbsp; Slip No. {{RefNum}}</p>
[page-footer]
<p align="right">Page {{page}} of {{pages}}</p>
[layout]
<table class="list" width="100%" cellspacing="0" cellpadding="2">
<thead><tr><th width="70%">Patient</th><th width="30%">Slip</th></tr></thead>
{{#rows Slips by PatientName}}{{#header PatientName newpage}}{{/header}}<tr><td>{{PatientName}}</td><td>{{RefNum}}</td></tr>{{/rows}}
</table>
)";
    QList<QVariant> cells;
    QString name = QStringLiteral("DELOS REYES, MARIO");
    for (int i = 0; i < 48; ++i) {
        name += i % 4 == 3 ? QStringLiteral(" V") : QStringLiteral("I");
        cells << name << "00012345" << "269001B" << QStringLiteral("C%1K").arg(7000 + i);
    }
    auto r = Report::fromText(QString::fromUtf8(kSlips), "Slips.rpt");
    r->table("Slips")->SetDataSource(db::Recordset({"PatientName", "HospNum", "IdNum", "RefNum"}, cells));
    const auto paged = r->render();
    ASSERT_EQ(paged->pageCount(), 48);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("slips.pdf");
    paged->writePdf(pdf);
    const QStringList faults = reporttest::legibilityFaults(*paged, pdf, "MERIDIAN GENERAL HOSPITAL");
    EXPECT_TRUE(faults.isEmpty()) << faults.mid(0, 20).join('\n').toStdString();
    // The line did wrap, at every label in turn.
    const QStringList pages = reporttest::pdfPages(pdf);
    for (const char* start : {"Hosp # 00012345", "Adm # 269001B", "Slip No. C70"})
        EXPECT_TRUE(std::any_of(pages.begin(), pages.end(), [&](const QString& p) {
            const QStringList lines = reporttest::lines(p);
            return std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(start); });
        })) << start;
}
