// Every report file the program ships, exported to a workbook on the demo unit
// as the viewer's Excel button exports it, and read back with a spreadsheet
// reader: a sheet is data, one heading row and then the rows, dates and times
// date cells, amounts numbers, and nothing of the paper's pages inside it. The
// log book, the discharge order and the transaction report, cell by cell.
#include "ReportCatalogue.h"

#include "platform/reporting/Report.h"
#include "session/Session.h"
#include "support/SessionDb.h"
#include "support/XlsxReader.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include "HemoPaths.h"

namespace {

using testsupport::XlsxCell;
using testsupport::XlsxSheet;

QString shippedReports() { return QStringLiteral(HEMO_REPORTS_DIR); }

// Opens the catalogue's entry and exports it; the sheets read back.
QList<XlsxSheet> exported(const reporttest::CatalogueEntry& e, const QString& file)
{
    if (!e.open(shippedReports() + "/" + e.file))
        return {};
    reporting::Report& report = *session::state().CurrentReport;
    report.ExportOptions() = {reporting::DiskFileDestination, reporting::SpreadsheetFormat, file};
    report.Export(false);
    session::state().CurrentReport.reset();
    QString error;
    const auto sheets = testsupport::readXlsx(file, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return sheets;
}

// What keeps a sheet from reading as data, one line per fault.
QStringList dataFaults(const QList<XlsxSheet>& sheets)
{
    static const QRegularExpression dateOrTime(
        QStringLiteral("^(\\d{1,2}/\\d{1,2}/\\d{4})?\\s*(\\d{1,2}:\\d{2}(:\\d{2})?\\s*([AaPp][Mm])?)?$"));
    static const QRegularExpression amount(QStringLiteral("^\\(?-?[\\d,]+\\.\\d\\d\\)?$"));
    static const QRegularExpression page(QStringLiteral("Page \\d+ of \\d+"));
    QStringList faults;
    if (sheets.isEmpty())
        faults << QStringLiteral("the workbook has no sheet");
    for (const XlsxSheet& s : sheets) {
        const QStringList heading = s.texts(0);
        for (int r = 0; r < s.rows.size(); ++r) {
            const QString where = QStringLiteral("sheet \"%1\", row %2: ").arg(s.name).arg(r + 1);
            if (r > 0 && !heading.join(QString()).isEmpty() && s.texts(r) == heading)
                faults << where + QStringLiteral("the heading row again");
            for (const XlsxCell& c : s.rows[r]) {
                if (c.type != XlsxCell::Text)
                    continue;
                const QString t = c.text;
                if (t.contains(QChar(QChar::Nbsp)))
                    faults << where + QStringLiteral("a no-break space in \"%1\"").arg(t);
                if (r > 0 && !t.trimmed().isEmpty() && dateOrTime.match(t.trimmed()).hasMatch())
                    faults << where + QStringLiteral("the date or time \"%1\" is a text cell").arg(t);
                if (r > 0 && amount.match(t.trimmed()).hasMatch())
                    faults << where + QStringLiteral("the amount \"%1\" is a text cell").arg(t);
                if (t.contains(QLatin1String("(continued)")) || page.match(t).hasMatch())
                    faults << where + QStringLiteral("the paper's \"%1\"").arg(t);
            }
        }
    }
    return faults;
}

struct ReportExportTest : ::testing::Test {
    testsupport::SessionDb db;
    QTemporaryDir dir;
    ReportExportTest()
    {
        db->pinClock(reporttest::kDemoClock);
        db.seedDemo();
        reporttest::prepareDemoSession();
    }
    const reporttest::CatalogueEntry& entry(const QString& file, const QString& caller = {})
    {
        for (const auto& e : reporttest::reportCatalogue())
            if (e.file == file && (caller.isEmpty() || e.caller == caller))
                return e;
        throw std::runtime_error("no such report in the catalogue");
    }
};

// The column of a heading in the sheet's heading row; -1 when none.
int headingColumn(const XlsxSheet& s, const QString& heading)
{
    return int(s.texts(0).indexOf(heading));
}

} // namespace

TEST_F(ReportExportTest, EveryReportFileExportsAsData)
{
    for (const auto& e : reporttest::reportCatalogue()) {
        SCOPED_TRACE((e.file + " (" + e.caller + ")").toStdString());
        const QStringList faults = dataFaults(exported(e, dir.filePath("report.xlsx")));
        EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.mid(0, 15).join('\n').toStdString();
    }
}

TEST_F(ReportExportTest, TheLogBookTheDischargeOrderAndTheTransactionReportHoldTypedCells)
{
    const struct {
        const char* file;
        const char* caller;
        QStringList heading;           // the first sheet's
        QStringList dates, numbers;    // columns all of whose cells are dates, numbers
    } kPapers[] = {
        {"HemoLogbook.rpt", "frmReportRange::LoadLogbook",
         {"Date", "Time", "Slip/Ref.", "Patient", "Adm./Visit", "Room", "Item Code", "Description", "Qty", "Amount", "Remarks"},
         {"Date", "Time"}, {"Qty", "Amount"}},
        {"DailyTransactionReport.rpt", "frmReportRange::LoadDailyTransactionReport",
         {"Department", "Date", "Slip", "Patient (Adm./Visit)", "Item", "Qty", "Amount"}, {"Date"}, {"Qty", "Amount"}},
        {"hbps.rpt", "frmHBPS::PrintDischargeOrder",
         {"Patient", "Room", "Hospital #", "Admission #", "Sex / Age", "Civil Status", "Admitted", "Ordered", "Bill Up To",
          "Prepared", "Doctor / Fee", "Medical Diagnosis", "Operation Procedure", "Medical Fees", "Remarks", "Nurse"},
         {"Admitted", "Ordered", "Bill Up To", "Prepared"}, {}},
    };
    for (const auto& p : kPapers) {
        SCOPED_TRACE(p.file);
        const auto sheets = exported(entry(p.file, p.caller), dir.filePath("paper.xlsx"));
        ASSERT_FALSE(sheets.isEmpty());
        const XlsxSheet& s = sheets[0];
        EXPECT_EQ(s.texts(0), p.heading);
        ASSERT_GE(s.rows.size(), 2) << "rows under the heading";
        for (const QString& h : p.dates)
            for (int r = 1; r < s.rows.size(); ++r)
                EXPECT_EQ(s.cell(r, headingColumn(s, h)).type, XlsxCell::Date) << h.toStdString() << " row " << r + 1;
        for (const QString& h : p.numbers)
            for (int r = 1; r < s.rows.size(); ++r)
                EXPECT_EQ(s.cell(r, headingColumn(s, h)).type, XlsxCell::Number) << h.toStdString() << " row " << r + 1;
    }
    // The discharge order's values as the nurse sent them: one row, the date and time given as texts one date-time.
    const auto order = exported(entry("hbps.rpt"), dir.filePath("order.xlsx"));
    ASSERT_EQ(order.size(), 1);
    ASSERT_EQ(order[0].rows.size(), 2);
    EXPECT_EQ(order[0].cell(1, headingColumn(order[0], "Admitted")).dateTime(), QDateTime(QDate(2024, 5, 1), QTime(8, 30)));
    EXPECT_EQ(order[0].cell(1, headingColumn(order[0], "Bill Up To")).dateTime(), QDateTime(QDate(2024, 5, 9), QTime(0, 0)));
    EXPECT_EQ(order[0].cell(1, headingColumn(order[0], "Patient")).text, "RAMOS, PEDRO GARCIA");
    EXPECT_EQ(order[0].cell(1, headingColumn(order[0], "Nurse")).text, "1001");
}
