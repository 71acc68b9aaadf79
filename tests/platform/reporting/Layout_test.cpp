// How the runtime sizes the columns of a table: a heading fits in whole words,
// a word of the data is never cut, and a gap stays between the texts of
// neighbouring cells, on the rich text and on the quick path of long lists.
// Each list is written to PDF and read back word by word.
#include "ReportLegibility.h"

#include "platform/reporting/PagedReport.h"
#include "platform/reporting/Report.h"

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
