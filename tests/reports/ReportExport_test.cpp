// Every report file the program ships, exported to a workbook on the demo unit
// as the viewer's Excel button exports it, and read back with a spreadsheet
// reader: a sheet is data, one heading row and then the rows, dates and times
// date cells, amounts numbers, and nothing of the paper's pages inside it; and
// every value of the paper in it (PaperAndWorkbook). The log book (its counted
// rows giving its total), the discharge order and the transaction report, cell
// by cell.
#include "PaperAndWorkbook.h"
#include "ReportCatalogue.h"

#include "platform/reporting/Report.h"
#include "reports/ReportHelpers.h"
#include "session/Session.h"
#include "support/SessionDb.h"
#include "support/XlsxReader.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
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

// The paper and its workbook side by side, on the demo unit as it comes (the
// legibility check does the same at volume): every word and figure of the body
// in the workbook and nothing beside it, values typed, counted rows giving the
// paper's totals; and the sheets a paper has, by name.
TEST_F(ReportExportTest, EveryReportFileExportsAsDataHoldingEveryValueOfItsPaper)
{
    const std::map<QString, QStringList> kSheets{
        {"DialysisLoadReport.RPT", {"TIME BFR AP VP TMP", "TIME BP CR RR Temp", "INTRADIALYTIC EVENTS", "Particulars"}},
        {"HemoLogbook.rpt", {"HEMODIALYSIS LOGBOOK REPORT"}},
        {"PostedByIndividual.rpt", {"LIST OF POSTED MEDICINES"}},
        {"HemoCertifcate.rpt", {"MEDICAL CERTIFICATE", "Particulars"}},
        {"radioresult.rpt", {"RADIOLOGY RESULT"}},
        {"HemoPriceList.RPT", {"SERVICES", "MEDICINES AND SUPPLIES", "Particulars"}},
        {"DailyTransactionReport.rpt", {"HEMODIALYSIS TRANSACTION REPORT"}},
    };
    for (const auto& e : reporttest::reportCatalogue()) {
        SCOPED_TRACE((e.file + " (" + e.caller + ")").toStdString());
        // The paper and the workbook of one opening (a slip's opener copies its lines each time).
        ASSERT_TRUE(e.open(shippedReports() + "/" + e.file));
        reporting::Report& report = *session::state().CurrentReport;
        const auto paper = report.render();
        report.writeSpreadsheet(dir.filePath("report.xlsx"));
        session::state().CurrentReport.reset();
        const auto sheets = testsupport::readXlsx(dir.filePath("report.xlsx"));
        QStringList faults = dataFaults(sheets) + reporttest::workbookFaults(*paper, sheets);
        EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.mid(0, 15).join('\n').toStdString();
        if (const auto names = kSheets.find(e.file); names != kSheets.end() && e.caller.startsWith("frm")) {
            QStringList got;
            for (const auto& s : sheets)
                got << s.name;
            EXPECT_EQ(got, names->second);
        }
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
         {"Date", "Time", "Slip/Ref.", "Patient", "Adm./Visit", "Room", "Item Code", "Description", "Qty", "Amount", "Remarks",
          "Counted in Total"},
         {"Date", "Time"}, {"Qty", "Amount"}},
        {"DailyTransactionReport.rpt", "frmReportRange::LoadDailyTransactionReport",
         {"Department", "Date", "Slip", "Patient (Adm./Visit)", "Item", "Qty", "Amount"}, {"Date"}, {"Qty", "Amount"}},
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
    // The log book's counted rows give its printed total (its requests, and the returned lines
    // beside their returns, are listed but not counted).
    {
        const auto& e = entry("HemoLogbook.rpt", "frmReportRange::LoadLogbook");
        const auto book = exported(e, dir.filePath("book.xlsx"));
        ASSERT_FALSE(book.isEmpty());
        const int counted = headingColumn(book[0], "Counted in Total"), amount = headingColumn(book[0], "Amount");
        double sum = 0, all = 0;
        int requests = 0;
        for (int r = 1; r < book[0].rows.size(); ++r) {
            sum += book[0].cell(r, counted).number;
            all += book[0].cell(r, amount).number;
            if (book[0].cell(r, headingColumn(book[0], "Remarks")).text.startsWith("REQUEST ")) {
                ++requests;
                EXPECT_EQ(book[0].cell(r, counted).type, XlsxCell::Empty) << "a request counted, row " << r + 1;
            }
        }
        EXPECT_GT(requests, 0);
        ASSERT_TRUE(e.open(shippedReports() + "/" + e.file));
        const QString body = session::state().CurrentReport->render()->bodyText();
        session::state().CurrentReport.reset();
        const auto total = QRegularExpression("TOTAL CHARGED, NET OF CANCELLATIONS AND RETURNS \\(\\d+ of \\d+ lines\\)\\s+[\\d,]+\\s+([\\d,]+\\.\\d\\d)")
                               .match(body);
        ASSERT_TRUE(total.hasMatch()) << body.right(400).toStdString();
        EXPECT_NEAR(sum, total.captured(1).remove(',').toDouble(), 0.005);
        EXPECT_GT(std::abs(all - sum), 0.005) << "the demo unit lists lines its total leaves out";
    }

    // The supplies' posted list names its sheet as its paper does.
    ASSERT_TRUE(OpenReport(shippedReports() + "/PostedByIndividual.rpt", {"245001", 0.0, 0.0, 0.0, 0.0, "00012349", "CS"}));
    session::state().CurrentReport->writeSpreadsheet(dir.filePath("supplies.xlsx"));
    session::state().CurrentReport.reset();
    const auto supplies = testsupport::readXlsx(dir.filePath("supplies.xlsx"));
    ASSERT_FALSE(supplies.isEmpty());
    EXPECT_EQ(supplies[0].name, "LIST OF POSTED SUPPLIES");

    // The discharge order's values as the nurse sent them, a row of a label and its value each, the
    // date and time given as texts one date-time.
    const auto order = exported(entry("hbps.rpt"), dir.filePath("order.xlsx"));
    ASSERT_EQ(order.size(), 1);
    const auto value = [&](const QString& label) {
        for (const auto& row : order[0].rows)
            if (row.size() == 2 && row[0].text == label)
                return row[1];
        ADD_FAILURE() << "no row " << label.toStdString();
        return XlsxCell{};
    };
    for (const char* label : {"Admitted", "Ordered", "Bill Up To", "Prepared"})
        EXPECT_EQ(value(label).type, XlsxCell::Date) << label;
    EXPECT_EQ(value("Admitted").dateTime(), QDateTime(QDate(2024, 5, 1), QTime(8, 30)));
    EXPECT_EQ(value("Bill Up To").dateTime(), QDateTime(QDate(2024, 5, 9), QTime(0, 0)));
    EXPECT_EQ(value("Patient").text, "RAMOS, PEDRO GARCIA");
    EXPECT_EQ(value("Nurse").text, "1001");
}

// The comparison finds what a workbook that lost or garbled part of its paper
// lacks: the treatment record's and the transaction report's workbooks spoiled
// one way each.
TEST_F(ReportExportTest, TheComparisonFindsASpoiledWorkbook)
{
    const auto pair = [&](const char* file, const char* caller) {
        EXPECT_TRUE(entry(file, caller).open(shippedReports() + "/" + file));
        auto paged = session::state().CurrentReport->render();
        session::state().CurrentReport->writeSpreadsheet(dir.filePath("spoiled.xlsx"));
        session::state().CurrentReport.reset();
        return std::make_pair(paged, testsupport::readXlsx(dir.filePath("spoiled.xlsx")));
    };
    const auto record = pair("DialysisLoadReport.RPT", "frmHemoSheet::cmdPrint");
    const auto transactions = pair("DailyTransactionReport.rpt", "frmReportRange::LoadDailyTransactionReport");
    ASSERT_TRUE(reporttest::workbookFaults(*record.first, record.second).isEmpty());
    ASSERT_TRUE(reporttest::workbookFaults(*transactions.first, transactions.second).isEmpty());

    // The form's row of a label, found by its label.
    const auto formRow = [](QList<XlsxSheet>& sheets, const QString& label) -> QList<XlsxCell>* {
        for (auto& s : sheets)
            for (auto& row : s.rows)
                if (!row.isEmpty() && row[0].text == label)
                    return &row;
        return nullptr;
    };
    const struct {
        const char* spoil;
        bool record;   // else the transaction report
        std::function<void(QList<XlsxSheet>&)> apply;
    } kSpoils[] = {
        {"a nested list dropped", true,
         [](QList<XlsxSheet>& s) { s.removeIf([](const XlsxSheet& x) { return x.name == "TIME BP CR RR Temp"; }); }},
        {"a paragraph of the form dropped", true,
         [&](QList<XlsxSheet>& s) {
             auto* row = formRow(s, "PHYSICIAN'S ORDER");
             ASSERT_NE(row, nullptr);
             row->removeLast();
         }},
        {"a weight as text", true,
         [&](QList<XlsxSheet>& s) {
             auto* row = formRow(s, "Wt. Pre HD");
             ASSERT_NE(row, nullptr);
             ASSERT_EQ(row->last().type, XlsxCell::Number);
             row->last().type = XlsxCell::Text;
         }},
        {"a time as text", true,
         [&](QList<XlsxSheet>& s) {
             auto* row = formRow(s, "HD End");
             ASSERT_NE(row, nullptr);
             ASSERT_EQ(row->last().type, XlsxCell::Date);
             row->last() = XlsxCell{XlsxCell::Text, "12:00 NN", 0, {}};
         }},
        {"the page header's values as a sheet", false,
         [](QList<XlsxSheet>& s) {
             XlsxSheet extra;
             extra.name = "Particulars";
             extra.rows << QList<XlsxCell>{XlsxCell{XlsxCell::Text, "Period", 0, {}},
                                           XlsxCell{XlsxCell::Date, "46091", 46091, "mm/dd/yyyy hh:mm AM/PM"}};
             s << extra;
         }},
    };
    for (const auto& c : kSpoils) {
        SCOPED_TRACE(c.spoil);
        auto sheets = c.record ? record.second : transactions.second;
        c.apply(sheets);
        EXPECT_FALSE(reporttest::workbookFaults(c.record ? *record.first : *transactions.first, sheets).isEmpty());
    }
}
