// Every report file the program ships, exported to a workbook on the demo unit
// as the viewer's Excel button exports it, and read back with a spreadsheet
// reader: a sheet is data, one heading row and then the rows, dates and times
// date cells, amounts numbers, and nothing of the paper's pages inside it; and
// every value of the paper in it (PaperAndWorkbook). The log book (its counted
// rows giving its total), the discharge order and the transaction report, cell
// by cell.
#include "PaperAndWorkbook.h"
#include "ReportCatalogue.h"
#include "ReportOutput.h"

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

// The macro has to expand to a string literal, since QStringLiteral builds its data at compile
// time. The path has no closing slash: callers put "/" and the file's name after it.
QString shippedReports() { return QStringLiteral(HEMO_REPORTS_DIR); }

// Opens the catalogue's entry and exports it; the sheets read back.
QList<XlsxSheet> exported(const reporttest::CatalogueEntry& e, const QString& file)
{
    // A refused opener gives an empty list and records no failure here, so each caller has to
    // assert that sheets came back before it indexes them.
    if (!e.open(shippedReports() + "/" + e.file))
        return {};
    // Taken only after the opener has run, since that is what puts a report in the session. The
    // reference is good until the reset below.
    reporting::Report& report = *session::state().CurrentReport;
    // Destination, format and file have to be set before Export, which is given none of them
    // itself.
    report.ExportOptions() = {reporting::DiskFileDestination, reporting::SpreadsheetFormat, file};
    report.Export(false);
    // The session lets go of the report before the file is read, so the next opener starts with
    // none left over; `report` must not be used from here on.
    session::state().CurrentReport.reset();
    QString error;
    const auto sheets = testsupport::readXlsx(file, &error);
    // A reading error is recorded but does not stop the function: the caller still gets the sheets
    // that were read.
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return sheets;
}

// What keeps a sheet from reading as data, one line per fault.
QStringList dataFaults(const QList<XlsxSheet>& sheets)
{
    // Both halves are optional, so "03/10/2026", "07:50 AM" and "03/10/2026 07:50 AM" all match,
    // and so does an empty text, which is why the check below asks for a text that is not empty
    // first. "12:00 NN" does not match, as only AM and PM are taken.
    static const QRegularExpression dateOrTime(
        QStringLiteral("^(\\d{1,2}/\\d{1,2}/\\d{4})?\\s*(\\d{1,2}:\\d{2}(:\\d{2})?\\s*([AaPp][Mm])?)?$"));
    // An amount is told by its two decimals: "1,500.00", "-12.50" and "(12.50)" match, while
    // "61.2" and a plain count such as "23" do not.
    static const QRegularExpression amount(QStringLiteral("^\\(?-?[\\d,]+\\.\\d\\d\\)?$"));
    // Not anchored, unlike the two patterns above, so a page number is found inside a longer text
    // as well.
    static const QRegularExpression page(QStringLiteral("Page \\d+ of \\d+"));
    QStringList faults;
    if (sheets.isEmpty())
        faults << QStringLiteral("the workbook has no sheet");
    for (const XlsxSheet& s : sheets) {
        // Row 0 is taken as the heading, and the later rows are compared with it.
        const QStringList heading = s.texts(0);
        for (int r = 0; r < s.rows.size(); ++r) {
            // Rows are named from 1, as a spreadsheet numbers them, while `r` counts from 0.
            const QString where = QStringLiteral("sheet \"%1\", row %2: ").arg(s.name).arg(r + 1);
            // A sheet whose first row is blank is let off, for otherwise each further blank row
            // would count as its heading printed again.
            if (r > 0 && !heading.join(QString()).isEmpty() && s.texts(r) == heading)
                faults << where + QStringLiteral("the heading row again");
            for (const XlsxCell& c : s.rows[r]) {
                // Only text cells can hold these faults; a typed date or number already is what
                // the checks ask for.
                if (c.type != XlsxCell::Text)
                    continue;
                const QString t = c.text;
                if (t.contains(QChar(QChar::Nbsp)))
                    faults << where + QStringLiteral("a no-break space in \"%1\"").arg(t);
                // The heading row is let off here and for amounts, so a column may be headed by a
                // date. Spaces around the text do not hide the fault, since it is trimmed before
                // matching.
                if (r > 0 && !t.trimmed().isEmpty() && dateOrTime.match(t.trimmed()).hasMatch())
                    faults << where + QStringLiteral("the date or time \"%1\" is a text cell").arg(t);
                if (r > 0 && amount.match(t.trimmed()).hasMatch())
                    faults << where + QStringLiteral("the amount \"%1\" is a text cell").arg(t);
                // Looked for in the heading row too, as words of the paper's pages have no place
                // anywhere in a sheet. One cell can add several faults, since the checks do not
                // exclude one another.
                if (t.contains(QLatin1String("(continued)")) || page.match(t).hasMatch())
                    faults << where + QStringLiteral("the paper's \"%1\"").arg(t);
            }
        }
    }
    return faults;
}

// GoogleTest builds this fixture anew for each test, so the demo unit is seeded and the session
// prepared again every time. The folder and the workbooks in it are removed with the fixture, so a
// test has to read its files back before it ends.
struct ReportExportTest : ::testing::Test {
    testsupport::SessionDb db;
    QTemporaryDir dir;
    ReportExportTest()
    {
        // The order matters: the clock is fixed before the demo is seeded, as the demo's charge
        // lines run back from that day, and the session is prepared last, as it asks for a seeded
        // unit.
        db->pinClock(reporttest::kDemoClock);
        db.seedDemo();
        reporttest::prepareDemoSession();
    }
    // Without a caller the first entry of that file is taken, which is enough for a file listed
    // once. For a file listed once per way, name the caller, or the order of the catalogue decides
    // which values are used. File and caller are compared exactly, case included. The reference
    // points into the catalogue itself.
    const reporttest::CatalogueEntry& entry(const QString& file, const QString& caller = {})
    {
        for (const auto& e : reporttest::reportCatalogue())
            if (e.file == file && (caller.isEmpty() || e.caller == caller))
                return e;
        // Thrown, since a function returning a reference has nothing to return here; GoogleTest
        // reports the exception as a failure of the running test.
        throw std::runtime_error("no such report in the catalogue");
    }
};

// The column of a heading in the sheet's heading row; -1 when none.
int headingColumn(const XlsxSheet& s, const QString& heading)
{
    // The whole heading has to match, case included: "Amount" does not find "Counted in Total".
    // Callers use the result as an index, so -1 must not be passed on to a row.
    return int(s.texts(0).indexOf(heading));
}

} // namespace

// The paper and its workbook side by side, on the demo unit as it comes (the
// legibility check does the same at volume): every word and figure of the body
// in the workbook and nothing beside it, values typed, counted rows giving the
// paper's totals; and the sheets a paper has, by name.
TEST_F(ReportExportTest, EveryReportFileExportsAsDataHoldingEveryValueOfItsPaper)
{
    // The sheets' names in the order of the workbook, as lists are compared below. The keys have
    // to be spelled as the catalogue spells the file, case included, for the lookup to find them.
    // A file not listed here still goes through both fault checks; only its sheets' names are not
    // compared.
    const std::map<QString, QStringList> kSheets{
        {"DialysisLoadReport.RPT", {"MACHINE MONITORING", "VITAL SIGNS MONITORING", "INTRADIALYTIC EVENTS", "Particulars"}},
        {"HemoLogbook.rpt", {"HEMODIALYSIS LOGBOOK REPORT"}},
        {"PostedByIndividual.rpt", {"LIST OF POSTED MEDICINES"}},
        {"HemoCertifcate.rpt", {"MEDICAL CERTIFICATE", "Particulars"}},
        {"radioresult.rpt", {"RADIOLOGY RESULT"}},
        {"HemoPriceList.RPT", {"SERVICES", "MEDICINES AND SUPPLIES", "Particulars"}},
        {"DailyTransactionReport.rpt", {"HEMODIALYSIS TRANSACTION REPORT"}},
    };
    for (const auto& e : reporttest::reportCatalogue()) {
        // Names the entry in each failure below, since one test goes through the whole catalogue.
        SCOPED_TRACE((e.file + " (" + e.caller + ")").toStdString());
        // The paper and the workbook of one opening (a slip's opener copies its lines each time).
        ASSERT_TRUE(e.open(shippedReports() + "/" + e.file));
        reporting::Report& report = *session::state().CurrentReport;
        // The rendered paper is held on its own and outlives the reset below, so the comparison
        // can still read it when the session has no report any more.
        const auto paper = report.render();
        // Each entry writes over the same file, so it has to be read back before the next turn of
        // the loop.
        report.writeSpreadsheet(dir.filePath("report.xlsx"));
        // Gathered before the reset, as the title belongs to the report.
        const reporttest::PaperNames names{report.definition().title, session::state().HospitalName};
        session::state().CurrentReport.reset();
        const auto sheets = testsupport::readXlsx(dir.filePath("report.xlsx"));
        // The two checks complete each other: dataFaults looks at the workbook alone, for cells
        // that do not read as data, and workbookFaults holds it against the paper, for what is
        // missing, added or misplaced.
        QStringList faults = dataFaults(sheets) + reporttest::workbookFaults(*paper, sheets, names);
        // The message gives the full number of faults but prints the first 15 at most, so one
        // broken layout does not flood the log.
        EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.mid(0, 15).join('\n').toStdString();
        // The names are compared only for entries whose caller begins with "frm"; other entries of
        // the same file are not held to this list.
        if (const auto names = kSheets.find(e.file); names != kSheets.end() && e.caller.startsWith("frm")) {
            QStringList got;
            for (const auto& s : sheets)
                got << s.name;
            EXPECT_EQ(got, names->second);
        }
    }
}

// Goes from the general to the particular: the typed columns of two lists, then the log book's
// total against its counted rows, then the name of the supplies' sheet, and last the discharge
// order's values by label.
TEST_F(ReportExportTest, TheLogBookTheDischargeOrderAndTheTransactionReportHoldTypedCells)
{
    const struct {
        const char* file;
        const char* caller;
        // Compared whole and in order, so a column added to the report, renamed or moved has to be
        // changed here as well.
        QStringList heading;           // the first sheet's
        // Each name has to stand in the heading list beside it, since the column is found by that
        // text.
        QStringList dates, numbers;    // columns all of whose cells are dates, numbers
    } kPapers[] = {
        {"HemoLogbook.rpt", "frmReportRange::LoadLogbook",
         {"Date", "Time", "Slip/Ref.", "Patient", "Adm./Visit", "Room", "Item Code", "Description", "Qty", "Amount", "Remarks",
          "Qty Counted in Total", "Counted in Total"},
         {"Date", "Time"}, {"Qty", "Amount"}},
        {"DailyTransactionReport.rpt", "frmReportRange::LoadDailyTransactionReport",
         {"Department", "Date", "Slip", "Patient (Adm./Visit)", "Item", "Qty", "Amount"}, {"Date"}, {"Qty", "Amount"}},
    };
    for (const auto& p : kPapers) {
        SCOPED_TRACE(p.file);
        // The same file name serves both papers, as each is read back before the next is written.
        const auto sheets = exported(entry(p.file, p.caller), dir.filePath("paper.xlsx"));
        ASSERT_FALSE(sheets.isEmpty());
        const XlsxSheet& s = sheets[0];
        EXPECT_EQ(s.texts(0), p.heading);
        // listRows counts the heading, so 2 means at least one row under it. Without this check
        // the loops below could run over nothing and pass.
        ASSERT_GE(reporttest::listRows(s), 2) << "rows under the heading";
        for (const QString& h : p.dates)
            for (int r = 1; r < reporttest::listRows(s); ++r)
                EXPECT_EQ(s.cell(r, headingColumn(s, h)).type, XlsxCell::Date) << h.toStdString() << " row " << r + 1;
        for (const QString& h : p.numbers)
            for (int r = 1; r < reporttest::listRows(s); ++r)
                EXPECT_EQ(s.cell(r, headingColumn(s, h)).type, XlsxCell::Number) << h.toStdString() << " row " << r + 1;
    }
    // The log book's counted rows give its printed total (its requests, and the returned lines
    // beside their returns, are listed but not counted).
    {
        const auto& e = entry("HemoLogbook.rpt", "frmReportRange::LoadLogbook");
        // Exporting leaves the session without a report, so the paper's total further down needs
        // the log book opened a second time.
        const auto book = exported(e, dir.filePath("book.xlsx"));
        ASSERT_FALSE(book.isEmpty());
        const int counted = headingColumn(book[0], "Counted in Total"), amount = headingColumn(book[0], "Amount");
        // `sum` adds the counted amounts and `all` every listed amount. A line left out of the
        // total has an empty counted cell, and the sum relies on such a cell reading as 0.
        double sum = 0, all = 0;
        int requests = 0;
        for (int r = 1; r < reporttest::listRows(book[0]); ++r) {
            sum += book[0].cell(r, counted).number;
            all += book[0].cell(r, amount).number;
            // The space belongs to the match, so a remark that merely begins with a longer word is
            // not taken for a request. A request has to leave its counted cell empty; a 0 there
            // would give the same sum but fails the type check.
            if (book[0].cell(r, headingColumn(book[0], "Remarks")).text.startsWith("REQUEST ")) {
                ++requests;
                EXPECT_EQ(book[0].cell(r, counted).type, XlsxCell::Empty) << "a request counted, row " << r + 1;
            }
        }
        // With no request in the list the check inside the loop would not have run at all.
        EXPECT_GT(requests, 0);
        ASSERT_TRUE(e.open(shippedReports() + "/" + e.file));
        const QString body = session::state().CurrentReport->render()->bodyText();
        session::state().CurrentReport.reset();
        // Takes the amount and passes over the quantity before it: a line ending "(20 of 23 lines)
        // 31 12,345.60" would match with 31 skipped and "12,345.60" captured. The line counts are
        // left open, so they may change with the demo's lines.
        const auto total = QRegularExpression("TOTAL CHARGED, NET OF CANCELLATIONS AND RETURNS \\(\\d+ of \\d+ lines\\)\\s+[\\d,]+\\s+([\\d,]+\\.\\d\\d)")
                               .match(body);
        // On a miss the end of the body is shown, where the total is expected.
        ASSERT_TRUE(total.hasMatch()) << body.right(400).toStdString();
        EXPECT_NEAR(sum, total.captured(1).remove(',').toDouble(), 0.005);
        // Shows that the two columns differ on this data. If every line were counted, a counted
        // column that merely repeated the amounts would pass the check above.
        EXPECT_GT(std::abs(all - sum), 0.005) << "the demo unit lists lines its total leaves out";
    }

    // The supplies' posted list names its sheet as its paper does.
    ASSERT_TRUE(OpenReport(shippedReports() + "/PostedByIndividual.rpt", {"245001", 0.0, 0.0, 0.0, 0.0, "00012349", "CS"}));
    // Written straight from the report here, not through ExportOptions and Export as `exported`
    // does it.
    session::state().CurrentReport->writeSpreadsheet(dir.filePath("supplies.xlsx"));
    session::state().CurrentReport.reset();
    const auto supplies = testsupport::readXlsx(dir.filePath("supplies.xlsx"));
    ASSERT_FALSE(supplies.isEmpty());
    EXPECT_EQ(supplies[0].name, "LIST OF POSTED SUPPLIES");

    // The discharge order's values as the nurse sent them, a row of a label and its value each, the
    // date and time given as texts one date-time.
    const auto order = exported(entry("hbps.rpt"), dir.filePath("order.xlsx"));
    // Everything below reads sheet 0, and the order must have no other.
    ASSERT_EQ(order.size(), 1);
    // Only rows of exactly a label and a value are looked at, and the first with the label is
    // taken. A missing label records a failure and gives an empty cell, so the checks that follow
    // go on.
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
    // A date sent without a time reads as midnight of that day, where "Admitted" above joins its
    // date and its time.
    EXPECT_EQ(value("Bill Up To").dateTime(), QDateTime(QDate(2024, 5, 9), QTime(0, 0)));
    EXPECT_EQ(value("Patient").text, "RAMOS, PEDRO GARCIA");
    EXPECT_EQ(value("Nurse").text, "1001");
}

namespace {

// The rows of a sheet under its list (after the empty row that ends it) whose
// cells hold a text: the row of that label, each of its cells.
QList<XlsxCell> rowBelow(const XlsxSheet& s, const QString& label)
{
    // listRows counts the heading, so it is also the index of the empty row that ends the list,
    // and the search starts one further. With a heading and three rows it gives 4: row 4 is the
    // empty one and the search begins at 5. A cell of the same text inside the list is therefore
    // not found.
    for (int r = reporttest::listRows(s) + 1; r < s.rows.size(); ++r)
        for (const XlsxCell& c : s.rows[r])
            if (c.type == XlsxCell::Text && c.text == label)
                return s.rows[r];
    // Recorded here, so a caller that only wants to know that the row exists may drop the result.
    // The empty list returned gives empty cells when read with a bounds check.
    ADD_FAILURE() << "sheet \"" << s.name.toStdString() << "\" has no row \"" << label.toStdString() << "\" under its list";
    return {};
}

// A paper with its workbook, opened by `open`; the faults the comparison finds between them.
struct Exported {
    // Shared, so it stays readable after the session has dropped the report it came from.
    std::shared_ptr<const reporting::PagedReport> paper;
    QList<XlsxSheet> sheets;
    // The report's title and the hospital's name, which the comparison takes to judge the names of
    // the sheets.
    reporttest::PaperNames names;
    QStringList faults;
    // The reference points into this object, so keep the Exported in a variable for as long as the
    // sheet is used. A missing name throws and ends the test, since nothing could be read from it.
    const XlsxSheet& sheet(const QString& name) const
    {
        for (const auto& s : sheets)
            if (s.name == name)
                return s;
        throw std::runtime_error("no sheet " + name.toStdString());
    }
};

// Unlike `exported`, this keeps the paper and compares it with the workbook. The order is fixed:
// open, render and write from that one opening, take the names, let go of the report, and only
// then read the file back.
Exported exportedWithPaper(const std::function<bool(const QString&)>& open, const QString& file, const QString& xlsx)
{
    Exported out;
    // What returns then has no paper, no sheets and also no faults, so the failure recorded here
    // is what tells it from a faultless export.
    if (!open(shippedReports() + "/" + file)) {
        ADD_FAILURE() << "cannot open " << file.toStdString();
        return out;
    }
    reporting::Report& report = *session::state().CurrentReport;
    out.paper = report.render();
    report.writeSpreadsheet(xlsx);
    // Has to come before the reset, which drops the report that holds the title.
    out.names = {report.definition().title, session::state().HospitalName};
    session::state().CurrentReport.reset();
    out.sheets = testsupport::readXlsx(xlsx);
    out.faults = dataFaults(out.sheets) + reporttest::workbookFaults(*out.paper, out.sheets, out.names);
    return out;
}

} // namespace

// What a paper prints besides its lists' rows reads in the workbook as it does on
// paper: a total is a row of its label and its value under the column it totals,
// with rows or without; a list's sentence stands whole under it; a measure with
// its unit is a number labelled by the unit; a heading of several values gives
// each a column, the date typed; a signature's name is labelled by its caption.
TEST_F(ReportExportTest, TotalsSentencesMeasuresAndHeadingsReadAsOnPaper)
{
    using Cell = XlsxCell;
    // A row may end before the column asked for; that reads as an empty cell, whose type check
    // then fails with the label in the message. The column itself must not be negative.
    const auto at = [](const QList<Cell>& row, int col) { return col < row.size() ? row[col] : Cell{}; };
    {
        // Each paper has a block of its own, so its trace and its names end with it and do not
        // show in the failures of the next.
        SCOPED_TRACE("the posted supplies of a stay with nothing posted");
        const auto e = exportedWithPaper([](const QString& path) {
            return OpenReport(path, {"999999", 0.0, 0.0, 0.0, 0.0, "00000000", "CS"});
        }, "PostedByIndividual.rpt", dir.filePath("nothing.xlsx"));
        EXPECT_TRUE(e.faults.isEmpty()) << e.faults.join('\n').toStdString();
        const XlsxSheet& s = e.sheet("LIST OF POSTED SUPPLIES");
        // The heading alone: a list with nothing to show keeps its heading row.
        EXPECT_EQ(reporttest::listRows(s), 1);
        // A size of 1 means the sentence has the row to itself, whole in one cell.
        EXPECT_EQ(rowBelow(s, "Nothing was posted to this stay.").size(), 1);
        // The totals under the counted amounts, whose rows add up to the net total.
        const int counted = headingColumn(s, "Counted in Total");
        // Each label stands in the cell just left of the counted column and its value in that
        // column, with a typed number even though no row was posted.
        for (const char* label : {"Total Posted:", "Total Returned:", "Total Discount:", "Total Adjusted:", "Total:"}) {
            const auto row = rowBelow(s, label);
            EXPECT_EQ(at(row, counted).type, Cell::Number) << label;
            EXPECT_EQ(at(row, counted - 1).text, label);
        }
    }
    {
        SCOPED_TRACE("a department's transactions of a day without any, no item given");
        // A day of 2020, well before the demo's month of charge lines, gives the empty list. The
        // last value is the item, passed empty.
        const auto e = exportedWithPaper([](const QString& path) {
            return OpenReport(path, {"01/01/2020 00:00:00", "01/01/2020 23:59:59", "K", session::state().HospitalAddress,
                                     session::state().HospitalName, "CS", ""});
        }, "DailyTransactionReportRevenues.rpt", dir.filePath("none.xlsx"));
        EXPECT_TRUE(e.faults.isEmpty()) << e.faults.join('\n').toStdString();
        const XlsxSheet& s = e.sheet("HEMODIALYSIS TRANSACTION REPORT");
        // The number of lines is part of the label, so finding this row also shows that nothing
        // was listed.
        const auto total = rowBelow(s, "GRAND TOTAL (0 lines)");
        EXPECT_EQ(at(total, headingColumn(s, "Qty")).type, Cell::Number);
        EXPECT_EQ(at(total, headingColumn(s, "Amount")).type, Cell::Number);
        // The paper's heading names the department alone.
        QString heading;
        // Only band cells of the first page are looked at. The no-break spaces are turned into
        // plain ones, as "Department CS" would not be found across one. If no cell fits, the
        // heading stays empty and the first check below fails.
        for (const auto& c : e.paper->drawnCells(0))
            if (c.band && c.text.contains("Department"))
                heading = QString(c.text).replace(QChar(QChar::Nbsp), ' ');
        EXPECT_TRUE(heading.contains("Department CS")) << heading.toStdString();
        EXPECT_FALSE(heading.contains("item")) << heading.toStdString();
    }
    {
        SCOPED_TRACE("the complete statement of a stay not billed");
        // The main report is opened first and its two parts after it; the first refusal ends the
        // chain and makes the whole opener refuse.
        const auto e = exportedWithPaper([](const QString& path) {
            return OpenReportTitled(path, QStringLiteral("BILLING"),
                                    {"245001", "", session::state().HospitalAddress, "RAMOS, PEDRO GARCIA", "", "PERSONAL",
                                     "00012349", "05/01/2024", "", "301-A", "1,500.00", "08:30 AM", "", "DELA CRUZ, ANA", "", ""})
                && OpenReportBillingSA(QStringLiteral("HospitalBill"), {"245001", ""})
                && OpenReportBillingSA(QStringLiteral("MedicalFee"), {"245001", ""});
        }, "SOACompleteDetailed.rpt", dir.filePath("unbilled.xlsx"));
        EXPECT_TRUE(e.faults.isEmpty()) << e.faults.join('\n').toStdString();
        const XlsxSheet& bill = e.sheet("HOSPITAL BILL");
        // One row at least under the heading: charges are listed although no bill was made.
        EXPECT_GE(reporttest::listRows(bill), 2) << "the stay has charges";
        EXPECT_EQ(at(rowBelow(bill, "TOTAL"), headingColumn(bill, "Amount")).type, Cell::Number);
        // The result is not needed: rowBelow records the failure itself when the sentence is
        // missing.
        rowBelow(bill, "The stay has not been billed.");
    }
    {
        SCOPED_TRACE("the patient's ledger");
        const auto e = exportedWithPaper(entry("StatementOfAccountPatientsLedger.rpt").open,
                                         "StatementOfAccountPatientsLedger.rpt", dir.filePath("ledger.xlsx"));
        EXPECT_TRUE(e.faults.isEmpty()) << e.faults.join('\n').toStdString();
        QStringList names;
        for (const auto& s : e.sheets)
            names << s.name;
        // Compared in order, so the workbook has to keep the bill before the fees and the
        // remaining values last.
        EXPECT_EQ(names, QStringList({"HOSPITAL BILL", "PROFESSIONAL FEES", "Particulars"}));
        const XlsxSheet& bill = e.sheet("HOSPITAL BILL");
        // The subtotal's label is the same text as the sheet's name, and it is looked for only
        // under the list.
        EXPECT_DOUBLE_EQ(at(rowBelow(bill, "HOSPITAL BILL"), headingColumn(bill, "Amount")).number, 18950.75);
    }
    {
        SCOPED_TRACE("the treatment sheet's measures");
        const auto e = exportedWithPaper(entry("TreatmentSheetReport.RPT").open, "TreatmentSheetReport.RPT",
                                         dir.filePath("treatment.xlsx"));
        EXPECT_TRUE(e.faults.isEmpty()) << e.faults.join('\n').toStdString();
        const XlsxSheet& form = e.sheet("Particulars");
        // Takes the first row that begins with the label, of whatever length; a row of the label
        // alone gives an empty cell.
        const auto value = [&](const QString& label) {
            for (const auto& row : form.rows)
                if (!row.isEmpty() && row[0].text == label)
                    return at(row, 1);
            ADD_FAILURE() << "no row " << label.toStdString();
            return Cell{};
        };
        // The unit has moved from the value into the label: "61.2 kgs." on paper is the number
        // 61.2 beside "PRE-HD: Weight (kgs.)" here.
        const struct {
            const char* label;
            double number;
        } kMeasures[] = {{"PRE-HD: Weight (kgs.)", 61.2}, {"POST-HD: Weight (kgs.)", 59.1}, {"Dry Wt. (kgs.)", 59.0},
                         {"PRE-HD: SPO2 (%)", 97}, {"Conductivity (ms/cm)", 14}};
        for (const auto& m : kMeasures) {
            EXPECT_EQ(value(m.label).type, Cell::Number) << m.label;
            EXPECT_DOUBLE_EQ(value(m.label).number, m.number) << m.label;
        }
    }
    {
        // A measure not written prints a dash, never its bare unit, and leaves its
        // cell of the workbook empty; a sheet without its patient type prints the
        // registration's.
        SCOPED_TRACE("the treatment sheet's measures not written");
        // Covers the three ways a value can be unwritten, an empty text, NULL and a blank, which
        // have to print alike. The dry weight and the GCS are left as they were, so the lines
        // checked below hold written values beside dashes.
        db.exec("update Hemodialysis..tbHemoTreatmentSheet set WT_Pre = '', SPO2_Pre = NULL, Conductivity = ' ', "
                "PR_Standing_Pre = '', PR_Sitting_Pre = NULL, PatientType = ''");
        // Opened again after the update, so that the report reads the changed row.
        const auto e = exportedWithPaper(entry("TreatmentSheetReport.RPT").open, "TreatmentSheetReport.RPT",
                                         dir.filePath("unwritten.xlsx"));
        EXPECT_TRUE(e.faults.isEmpty()) << e.faults.join('\n').toStdString();
        const QString pdf = dir.filePath("unwritten.pdf");
        e.paper->writePdf(pdf);
        // Read back from the PDF, so that the dashes are checked in the finished document and not
        // only in the report's own text.
        const QString paper = reporttest::lines(reporttest::pdfPages(pdf).join('\n')).join('\n');
        // The label after each dash is part of the text looked for: a unit left standing, as in
        // "Weight: — kgs. Dry Wt.:", would break the match. The dry weight, which is written,
        // keeps its unit. The texts hold a dash outside ASCII and so are read as UTF-8.
        for (const char* shown : {"Weight: — Dry Wt.: 59.0 kgs.", "SPO2: — GCS:", "Conductivity: — Temperature:",
                                  "PR standing / sitting: — / —", "Patient Type: OUT-PATIENT"})
            EXPECT_TRUE(paper.contains(QString::fromUtf8(shown))) << shown << "\n" << paper.toStdString();
        // Goes through every cell of every sheet: none may consist of a bare unit or the pair's
        // slash, and none may contain the dash (0x2014), which belongs to the paper.
        for (const XlsxSheet& sheet : e.sheets)
            for (const auto& row : sheet.rows)
                for (const Cell& c : row)
                    EXPECT_FALSE(QStringList({"kgs.", "%", "/", "ms/cm"}).contains(c.text.trimmed()) ||
                                 c.text.contains(QChar(0x2014)))
                        << sheet.name.toStdString() << ": \"" << c.text.toStdString() << "\"";
    }
    {
        SCOPED_TRACE("a certificate of a period without sessions");
        const auto e = exportedWithPaper([](const QString& path) {
            return OpenReport(path, {"00012345", "01/01/2020", "01/31/2020", session::state().HospitalName,
                                     session::state().HospitalAddress});
        }, "HemoCertifcate.rpt", dir.filePath("certificate.xlsx"));
        EXPECT_TRUE(e.faults.isEmpty()) << e.faults.join('\n').toStdString();
        const XlsxSheet& s = e.sheet("MEDICAL CERTIFICATE");
        // The heading is still there, so the list counts one row.
        EXPECT_EQ(reporttest::listRows(s), 1) << "no row under Date";
        rowBelow(s, "No session in this period.");
    }
    {
        SCOPED_TRACE("the unpaid assessments' slip headings and the radiologist");
        const auto unpaid = exportedWithPaper(entry("UnpaidAssessmentReport.rpt").open, "UnpaidAssessmentReport.rpt",
                                              dir.filePath("unpaid.xlsx"));
        EXPECT_TRUE(unpaid.faults.isEmpty()) << unpaid.faults.join('\n').toStdString();
        // value(0) gives a copy, or an empty sheet when the workbook has none, where [0] would
        // need one to exist. Binding it to a const reference keeps the copy alive to the end of
        // the block.
        const XlsxSheet& s = unpaid.sheets.value(0);
        // Only the first five headings are compared: the columns made of the slip's heading, of
        // which the date is the fifth. The columns after them are free to change.
        EXPECT_EQ(s.texts(0).mid(0, 5), QStringList({"Slip", "Patient", "Hospital No.", "Adm./Visit", "Date"}));
        EXPECT_EQ(s.cell(1, 4).type, Cell::Date);
        const auto radiology = exportedWithPaper(entry("radioresult.rpt").open, "radioresult.rpt", dir.filePath("xr.xlsx"));
        EXPECT_TRUE(radiology.faults.isEmpty()) << radiology.faults.join('\n').toStdString();
        const auto& rows = radiology.sheets.value(0).rows;
        // The radiologist's name comes from the data, so only a caption with some text beside it
        // is asked for.
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const QList<Cell>& r) {
            return r.size() == 2 && r[0].text == "Radiologist" && !r[1].text.isEmpty();
        }));
    }
}

// Every value of the treatment sheet that prints "—" when not written, left out
// one at a time and all at once: the paper prints its label and "—"; the
// workbook its label beside an empty cell, in its section, and every other label
// beside its own value as when all are written; and nothing of the paper is
// missing from it.
TEST_F(ReportExportTest, AValueOfTheTreatmentSheetNotWrittenIsAnEmptyCellBesideItsOwnLabel)
{
    // One entry for each value that prints a dash when empty: its section, its label as the paper
    // prints it, and the table columns that have to be emptied together. The section is needed
    // because labels such as "Weight" stand in both PRE-HD and POST-HD. The place in this table is
    // the key used below, by `rowOf` and by `cases`.
    const struct {
        const char* section;
        const char* label;
        QStringList columns;
    } kGuarded[] = {
        {"PRE-HD", "Weight", {"WT_Pre"}},
        {"PRE-HD", "Dry Wt.", {"DryWT_Pre"}},
        {"PRE-HD", "BP standing / sitting", {"BP_Standing_Pre", "BP_Sitting_Pre"}},
        {"PRE-HD", "PR standing / sitting", {"PR_Standing_Pre", "PR_Sitting_Pre"}},
        {"PRE-HD", "SPO2", {"SPO2_Pre"}},
        {"PRE-HD", "GCS", {"GCS_Pre"}},
        {"PRE-HD", "Complaints", {"Complaints"}},
        {"PRE-HD", "Pallor", {"Pallor"}},
        {"PRE-HD", "Cyanosis", {"Cyanosis"}},
        {"PRE-HD", "Cardiac", {"cardiac_pre"}},
        {"PRE-HD", "Respiratory", {"Respiratory_Pre"}},
        {"PRE-HD", "Mental", {"Mental_Pre"}},
        {"PRE-HD", "GI", {"GI_Pre"}},
        {"PRE-HD", "Fluid", {"Fluid_Pre"}},
        {"PRE-HD", "Access", {"Access_Pre", "Access2_Pre"}},
        {"POST-HD", "Weight", {"WT_Post"}},
        {"POST-HD", "BP standing / sitting", {"BP_Standing_Post", "BP_Sitting_Post"}},
        {"POST-HD", "PR standing / sitting", {"PR_Standing_Post", "PR_Sitting_Post"}},
        {"POST-HD", "SPO2", {"SPO2_Post"}},
        {"POST-HD", "GCS", {"GCS_Post"}},
        {"POST-HD", "Cardiac", {"Cardiac_Post"}},
        {"POST-HD", "Respiratory", {"Respiratory_Post"}},
        {"POST-HD", "Mental", {"Mental_Post"}},
        {"POST-HD", "Fluid", {"Fluid_Post"}},
        {"POST-HD", "Access", {"Access_Post"}},
        {"SETTINGS", "UFG", {"UFG"}},
        {"SETTINGS", "Dialysis No.", {"DialysisNo"}},
        {"SETTINGS", "Duration", {"Duration"}},
        {"SETTINGS", "Machine No.", {"Machine"}},
        {"SETTINGS", "Time On", {"TimeOn"}},
        {"SETTINGS", "Time Off", {"TimeOff"}},
        {"SETTINGS", "Machine Test", {"machinetest"}},
        {"SETTINGS", "Residual Test", {"ResidualTest"}},
        {"SETTINGS", "Conductivity", {"Conductivity"}},
        {"SETTINGS", "Temperature", {"Temperature"}},
        {"SETTINGS", "Bath", {"Bath"}},
        {"SETTINGS", "Incorporation", {"Incorporation"}},
        {"SETTINGS", "Dialyzer", {"Dialyzer"}},
        {"SETTINGS", "Reuse", {"NumOfReUse"}},
        {"SETTINGS", "Heparin", {"Heparin"}},
    };
    // The opener stays in the catalogue and is run again for each case, so each export reads the
    // table as it is at that moment.
    const auto& open = entry("TreatmentSheetReport.RPT").open;
    // The form's rows: each label, and its value as a spreadsheet shows it.
    using Row = std::pair<QString, QString>;
    // Empty rows are left out, so a position in this list is not a row number of the sheet. A row
    // with a label alone and one with an empty value cell both come out with an empty value.
    const auto form = [](const XlsxSheet& s) {
        QList<Row> rows;
        for (const auto& row : s.rows)
            if (!row.isEmpty())
                rows.append({row[0].text, row.size() > 1 ? reporttest::shownWords(row[1]).join(' ') : QString()});
        return rows;
    };
    // A row's label as the paper writes it: no section before it, no unit after it.
    const auto labelOf = [](QString label, const QString& section) {
        if (label.startsWith(section + ": "))
            label = label.mid(section.size() + 2);
        return label.remove(QRegularExpression(QStringLiteral(" \\([^()]*\\)$")));
    };
    // The state with everything written, against which each case is compared; it has to be
    // exported before the first update.
    const auto written = exportedWithPaper(open, "TreatmentSheetReport.RPT", dir.filePath("written.xlsx"));
    ASSERT_TRUE(written.faults.isEmpty()) << written.faults.join('\n').toStdString();
    const QList<Row> all = form(written.sheet("Particulars"));
    // Each value's row of the workbook when all are written: it has a value.
    std::vector<int> rowOf;
    for (const auto& g : kGuarded) {
        int found = -1;
        // A row counts when it carries the section before its label or has no section at all, as
        // labels that need none stand bare in the workbook.
        for (int r = 0; r < all.size(); ++r)
            if (labelOf(all[r].first, g.section) == g.label
                && (all[r].first.startsWith(QString(g.section) + ": ") || !all[r].first.contains(": ")))
                found = r;
        ASSERT_GE(found, 0) << g.section << " " << g.label;
        // A value already empty on the demo's sheet would make its case prove nothing.
        EXPECT_FALSE(all[found].second.isEmpty()) << g.label << " is written on the demo's sheet";
        rowOf.push_back(found);
    }
    const QString sheetTable = QStringLiteral("Hemodialysis..tbHemoTreatmentSheet");
    QStringList columns;
    for (const auto& g : kGuarded)
        columns += g.columns;
    // Keeps the original values, in the order of `columns`, to put them back after each case. The
    // updates below have no condition, so they rely on the table holding just the one row asserted
    // here.
    const auto stored = db->query("select " + columns.join(", ") + " from " + sheetTable);
    ASSERT_EQ(stored.RecordCount(), 1);

    // With the 40 values above this makes 41 cases: 40 with a single value left out and a last one
    // with all of them.
    std::vector<std::vector<int>> cases;   // the values left out: each alone, then all
    for (int i = 0; i < int(std::size(kGuarded)); ++i)
        cases.push_back({i});
    cases.emplace_back();
    for (int i = 0; i < int(std::size(kGuarded)); ++i)
        cases.back().push_back(i);
    for (const auto& out : cases) {
        SCOPED_TRACE(out.size() == 1 ? std::string(kGuarded[out[0]].section) + " " + kGuarded[out[0]].label : "all left out");
        QStringList emptied;
        // A pair is emptied together: for "BP standing / sitting" the update reads
        // "BP_Standing_Pre = '', BP_Sitting_Pre = ''".
        for (const int i : out)
            for (const QString& c : kGuarded[i].columns)
                emptied << c + " = ''";
        db.exec("update " + sheetTable + " set " + emptied.join(", "));
        const auto e = exportedWithPaper(open, "TreatmentSheetReport.RPT", dir.filePath("unwritten.xlsx"));
        EXPECT_TRUE(e.faults.isEmpty()) << e.faults.join('\n').toStdString();
        // The workbook: the rows of all written, those left out an empty cell beside the label.
        QList<Row> expected = all;
        // `expected` starts as a copy of the full form, and only the rows of this case change. An
        // empty value loses its unit from the label but keeps its section: "PRE-HD: Weight (kgs.)"
        // with 61.2 becomes "PRE-HD: Weight" with nothing.
        for (const int i : out) {
            const QString section = kGuarded[i].section;
            Row& row = expected[rowOf[size_t(i)]];
            row = {(row.first.startsWith(section + ": ") ? section + ": " : QString()) + kGuarded[i].label, QString()};
        }
        // The whole form is compared, so a value that slipped to a neighbouring label or a row
        // that vanished fails as well.
        EXPECT_EQ(form(e.sheet("Particulars")), expected);
        // The paper: the label and "—" in its section (read back from the PDF with
        // all left out; one alone, from the paper's text, which costs less).
        QString paper = e.paper->bodyText();
        if (out.size() > 1) {
            const QString pdf = dir.filePath("unwritten.pdf");
            e.paper->writePdf(pdf);
            paper = reporttest::lines(reporttest::pdfPages(pdf).join('\n')).join('\n');
        }
        // Cuts the paper's text from the section's heading to the heading that follows it in
        // `kOrder`. "TREATMENT" is listed only to end SETTINGS. The search for the end starts one
        // character on, past the line break that opened the section.
        const auto sectionOf = [&paper](const QString& section) {
            static const QStringList kOrder{"PRE-HD", "POST-HD", "SETTINGS", "TREATMENT"};
            const qsizetype from = paper.indexOf("\n" + section + "\n");
            if (from < 0)
                ADD_FAILURE() << "no section " << section.toStdString() << " on the paper";
            return paper.mid(from, paper.indexOf("\n" + kOrder.value(kOrder.indexOf(section) + 1) + "\n", from + 1) - from);
        };
        for (const int i : out) {
            // Two dashes only where the label itself shows a pair. "Access" of PRE-HD also empties
            // two columns, but it has no slash in its label and prints a single dash.
            const QString dash = kGuarded[i].columns.size() == 2 && QString(kGuarded[i].label).contains('/')
                                   ? QStringLiteral("— / —") : QStringLiteral("—");
            // The label has to begin at a space, a semicolon, a line break or the start of the
            // section, so it is not found as the tail of a longer word, and the dash has to end in
            // the same way.
            const QRegularExpression shown("(^|[ ;\n])" + QRegularExpression::escape(QString(kGuarded[i].label) + ": " + dash)
                                           + "($|[ ;\n])");
            EXPECT_TRUE(sectionOf(kGuarded[i].section).contains(shown))
                << kGuarded[i].label << "\n" << sectionOf(kGuarded[i].section).toStdString();
        }
        // Puts back what this case emptied, so that the next one starts from the full sheet. The
        // names and the values are gathered in one loop and keep the same order, as the
        // placeholders are filled by position. The checks above do not leave the loop on failure,
        // so this step is still reached.
        QStringList restore;
        QVariantList was;
        for (const int i : out)
            for (const QString& c : kGuarded[i].columns) {
                restore << c + " = ?";
                was << stored.value(0, int(columns.indexOf(c)));
            }
        // Passed as bound values, so the texts need no quoting.
        db.exec("update " + sheetTable + " set " + restore.join(", "), was);
    }
}

// A pair of values of the treatment sheet (standing / sitting) of which one is
// not written reads in the workbook as on paper: the one written, and "—" for
// the other, on its side of the "/".
TEST_F(ReportExportTest, APairOfTheTreatmentSheetWithOneValueNotWrittenReadsAsOnPaper)
{
    // The labels are the workbook's, with the section before them; the paper prints the part after
    // ": " under the section's heading.
    const struct {
        const char* label;
        const char* first;
        const char* second;
    } kPairs[] = {
        {"PRE-HD: BP standing / sitting", "BP_Standing_Pre", "BP_Sitting_Pre"},
        {"PRE-HD: PR standing / sitting", "PR_Standing_Pre", "PR_Sitting_Pre"},
        {"POST-HD: BP standing / sitting", "BP_Standing_Post", "BP_Sitting_Post"},
        {"POST-HD: PR standing / sitting", "PR_Standing_Post", "PR_Sitting_Post"},
    };
    const auto& open = entry("TreatmentSheetReport.RPT").open;
    const QString sheetTable = QStringLiteral("Hemodialysis..tbHemoTreatmentSheet");
    const auto valueOf = [](const XlsxSheet& s, const QString& label) {
        for (const auto& row : s.rows)
            if (row.size() > 1 && row[0].text == label)
                return reporttest::shownWords(row[1]).join(' ');
        ADD_FAILURE() << "no row " << label.toStdString();
        return QString();
    };
    for (const auto& p : kPairs) {
        const auto stored = db->query(QStringLiteral("select %1, %2 from %3").arg(p.first, p.second, sheetTable));
        ASSERT_EQ(stored.RecordCount(), 1);
        const QString first = stored.text(p.first), second = stored.text(p.second);
        // Both halves have to be written at the start, or the half meant to stay would be a dash
        // too.
        ASSERT_FALSE(first.isEmpty() || second.isEmpty()) << p.label << " is written on the demo's sheet";
        for (const bool firstOut : {false, true}) {
            SCOPED_TRACE(std::string(p.label) + (firstOut ? ", the first left out" : ", the second left out"));
            db.exec(QStringLiteral("update %1 set %2 = ''").arg(sheetTable, firstOut ? p.first : p.second));
            const auto e = exportedWithPaper(open, "TreatmentSheetReport.RPT", dir.filePath("pair.xlsx"));
            EXPECT_TRUE(e.faults.isEmpty()) << e.faults.join('\n').toStdString();
            // The dash takes the place of the half left out: "— / " and the second value, or the
            // first value and " / —".
            const QString shown = firstOut ? QStringLiteral("— / ") + second : first + QStringLiteral(" / —");
            const QString label = QString::fromLatin1(p.label);
            // The section is cut off the label here, "PRE-HD: BP standing / sitting" becoming "BP
            // standing / sitting", and kept for the workbook on the next line.
            EXPECT_TRUE(e.paper->bodyText().contains(label.mid(label.indexOf(": ") + 2) + ": " + shown));
            EXPECT_EQ(valueOf(e.sheet("Particulars"), label), shown);
            // Both columns are written back whichever was emptied, so the second turn and the next
            // pair start from a full sheet.
            db.exec(QStringLiteral("update %1 set %2 = ?, %3 = ?").arg(sheetTable, p.first, p.second), {first, second});
        }
    }
}

// The treatment sheet's rich text, read back as a reader shows it: each time keeps its
// AM or PM and each measure its unit, with a no-break space between them that a word
// processor never breaks a line at, the time written as the paper prints it; and each
// cell reads as the paper's.
TEST_F(ReportExportTest, TheTreatmentSheetsRichTextKeepsEachTimeAndMeasureWhole)
{
    // The expected texts are built from the stored values, so the test checks how they are joined
    // and not what the demo happens to hold.
    const auto stored = db->query("select WT_Pre, DryWT_Pre, SPO2_Pre, WT_Post, SPO2_Post, TimeOn, timeonmeridiam, "
                                  "TimeOff, timeoffmeridiam, Conductivity from Hemodialysis..tbHemoTreatmentSheet");
    ASSERT_EQ(stored.RecordCount(), 1);
    const QString nbsp(QChar::Nbsp);
    const auto value = [&](const char* column) { return stored.text(column); };
    const struct {
        const char* label;
        QString shown;
    } kWhole[] = {
        {"Weight: ", value("WT_Pre") + nbsp + "kgs."},   // PRE-HD's first, POST-HD's below
        {"Dry Wt.: ", value("DryWT_Pre") + nbsp + "kgs."},
        {"SPO2: ", value("SPO2_Pre") + nbsp + "%"},
        {"Time On: ", value("TimeOn") + nbsp + value("timeonmeridiam").toUpper()},
        {"Time Off: ", value("TimeOff") + nbsp + value("timeoffmeridiam").toUpper()},
        {"Conductivity: ", value("Conductivity") + nbsp + "ms/cm"},
    };
    // Entry 4 is "Time Off". The check on the raw rich text below has this time written out, so a
    // change of the demo is reported here first.
    ASSERT_EQ(kWhole[4].shown, "12:00" + nbsp + "PM") << "the demo's sheet";
    ASSERT_TRUE(entry("TreatmentSheetReport.RPT").open(shippedReports() + "/TreatmentSheetReport.RPT"));
    const auto paper = session::state().CurrentReport->render();
    const QString file = dir.filePath("sheet.rtf");
    paper->writeRichText(file);
    session::state().CurrentReport.reset();
    // Band cells are left out, so the rich text is compared with the cells of the paper's body.
    QStringList printed;   // the paper's cells, as drawn
    for (int p = 0; p < paper->pageCount(); ++p)
        for (const auto& c : paper->drawnCells(p))
            if (!c.band)
                printed << c.text;
    const QByteArray rtf = reporttest::fileBytes(file);
    // Written as the rich text's own no-break space, which every word processor reads.
    EXPECT_TRUE(rtf.contains("Time Off: 12:00\\~PM\\cell")) << "the rich text's \\~";
    QStringList cells;     // the rich text's, as read
    for (const auto& row : reporttest::rtfRows(rtf))
        for (const auto& c : row.cells)
            cells << c.text;
    for (const auto& w : kWhole) {
        SCOPED_TRACE(w.label);
        // Anchored to the start of the cell, with the label escaped because of its dots. For a
        // label found in both sections the first cell is PRE-HD's, as the cells are read in the
        // order of the document.
        const QStringList found = cells.filter(QRegularExpression("^" + QRegularExpression::escape(w.label)));
        ASSERT_FALSE(found.isEmpty());
        EXPECT_EQ(found.first(), w.label + w.shown);
        // The no-break space has to be there on the paper's side too, as the two texts are
        // compared exactly.
        EXPECT_TRUE(printed.contains(found.first())) << "the paper prints it so";
    }
    EXPECT_TRUE(cells.contains("Weight: " + value("WT_Post") + nbsp + "kgs.")) << "POST-HD's weight";
    // This cell holds two values, so the GCS is needed to make up its whole text.
    EXPECT_TRUE(cells.contains("SPO2: " + value("SPO2_Post") + nbsp + "%; GCS: " + db->query(
        "select GCS_Post from Hemodialysis..tbHemoTreatmentSheet").text("GCS_Post"))) << "POST-HD's SPO2";
}

// The comparison finds what a workbook that lost or garbled part of its paper
// lacks, or where it reads other than the paper: workbooks of the demo unit
// spoiled one way each, each fault found by its own message.
TEST_F(ReportExportTest, TheComparisonFindsASpoiledWorkbook)
{
    // The papers spoiled, by name: their paper, workbook and names.
    const auto unbilled = [](const QString& path) {
        // The same values as for the stay not billed in the test of totals above; change both
        // together.
        return OpenReportTitled(path, QStringLiteral("BILLING"),
                                {"245001", "", session::state().HospitalAddress, "RAMOS, PEDRO GARCIA", "", "PERSONAL",
                                 "00012349", "05/01/2024", "", "301-A", "1,500.00", "08:30 AM", "", "DELA CRUZ, ANA", "", ""})
            && OpenReportBillingSA(QStringLiteral("HospitalBill"), {"245001", ""})
            && OpenReportBillingSA(QStringLiteral("MedicalFee"), {"245001", ""});
    };
    // Each paper is exported once and spoiled in several ways, always on a copy of its sheets.
    std::map<QString, Exported> papers;
    papers["record"] = exportedWithPaper(entry("DialysisLoadReport.RPT", "frmHemoSheet::cmdPrint").open,
                                         "DialysisLoadReport.RPT", dir.filePath("record.xlsx"));
    papers["transactions"] = exportedWithPaper(entry("DailyTransactionReport.rpt", "frmReportRange::LoadDailyTransactionReport").open,
                                               "DailyTransactionReport.rpt", dir.filePath("transactions.xlsx"));
    papers["ledger"] = exportedWithPaper(entry("StatementOfAccountPatientsLedger.rpt").open,
                                         "StatementOfAccountPatientsLedger.rpt", dir.filePath("ledger.xlsx"));
    papers["unbilled"] = exportedWithPaper(unbilled, "SOACompleteDetailed.rpt", dir.filePath("unbilled.xlsx"));
    papers["treatment"] = exportedWithPaper(entry("TreatmentSheetReport.RPT").open, "TreatmentSheetReport.RPT",
                                            dir.filePath("treatment.xlsx"));
    papers["unpaid"] = exportedWithPaper(entry("UnpaidAssessmentReport.rpt").open, "UnpaidAssessmentReport.rpt",
                                         dir.filePath("unpaid.xlsx"));
    papers["logbook"] = exportedWithPaper(entry("HemoLogbook.rpt", "frmReportRange::LoadLogbook").open, "HemoLogbook.rpt",
                                          dir.filePath("logbook.xlsx"));
    papers["audit"] = exportedWithPaper(entry("DailyAuditReport.rpt").open, "DailyAuditReport.rpt", dir.filePath("audit.xlsx"));
    papers["census"] = exportedWithPaper(entry("CensusByStation.rpt").open, "CensusByStation.rpt", dir.filePath("census.xlsx"));
    // A paper with a fault of its own could give the expected message without being spoiled, so
    // all have to start with none.
    for (const auto& [name, e] : papers)
        ASSERT_TRUE(e.faults.isEmpty()) << name.toStdString() << ": " << e.faults.join('\n').toStdString();

    // A row found by the text of one of its cells.
    const auto rowOf = [](QList<XlsxSheet>& sheets, const QString& text) -> QList<XlsxCell>* {
        for (auto& s : sheets)
            for (auto& row : s.rows)
                for (const XlsxCell& c : row)
                    if (c.type == XlsxCell::Text && c.text == text)
                        return &row;
        return nullptr;
    };
    // The name is captured by value, as the function returned lives on in the table after this
    // call has ended.
    const auto rename = [](const QString& to) { return [to](QList<XlsxSheet>& s) { s[0].name = to; }; };
    const auto dropRow = [&](const QString& cell) {
        // The row is emptied and not removed, so the rows below keep their places. A failed ASSERT
        // leaves only this lambda, which is why it returns nothing.
        return [&, cell](QList<XlsxSheet>& s) {
            auto* row = rowOf(s, cell);
            ASSERT_NE(row, nullptr);
            row->clear();
        };
    };
    const auto text = [](const QString& t) { return XlsxCell{XlsxCell::Text, t, 0, {}}; };
    // `paper` is a key of `papers`, `fault` is a part of the expected message, and `apply` changes
    // the copy it is given. The asserts inside the spoils make sure that the cell to be changed is
    // there and is of the expected type.
    const struct {
        const char* spoil;
        const char* paper;
        const char* fault;   // what the comparison says
        std::function<void(QList<XlsxSheet>&)> apply;
    } kSpoils[] = {
        {"a nested list dropped", "record", "the workbook lacks the paper's words",
         [](QList<XlsxSheet>& s) { s.removeIf([](const XlsxSheet& x) { return x.name == "VITAL SIGNS MONITORING"; }); }},
        {"a paragraph of the form dropped", "record", "the workbook lacks the paper's words",
         [&](QList<XlsxSheet>& s) {
             auto* row = rowOf(s, "PHYSICIAN'S ORDER");
             ASSERT_NE(row, nullptr);
             // Only the last cell goes and the label stays, so what the paper has and the workbook
             // lacks is the paragraph's own words.
             row->removeLast();
         }},
        {"a weight as text", "record", "is a text cell",
         [&](QList<XlsxSheet>& s) {
             auto* row = rowOf(s, "Wt. Pre HD");
             ASSERT_NE(row, nullptr);
             ASSERT_EQ(row->last().type, XlsxCell::Number);
             // Only the type changes, the text being the same, so the fault can be found by the
             // type alone.
             row->last().type = XlsxCell::Text;
         }},
        {"a time as text", "record", "is a text cell",
         [&](QList<XlsxSheet>& s) {
             auto* row = rowOf(s, "HD End");
             ASSERT_NE(row, nullptr);
             ASSERT_EQ(row->last().type, XlsxCell::Date);
             // "12:00 NN" is a form the pattern in dataFaults does not take, so the comparison
             // with the paper has to find it.
             row->last() = text("12:00 NN");
         }},
        {"the page header's values as a sheet", "transactions", "holds words the paper's body does not print",
         [](QList<XlsxSheet>& s) {
             // Nothing is taken away here, only a sheet added: the comparison has to report what
             // the workbook holds beyond the paper's body. 46091 is the spreadsheet serial of
             // 03/10/2026, the day of the demo's clock.
             XlsxSheet extra;
             extra.name = "Particulars";
             extra.rows << QList<XlsxCell>{XlsxCell{XlsxCell::Text, "Period", 0, {}},
                                           XlsxCell{XlsxCell::Date, "46091", 46091, "mm/dd/yyyy hh:mm AM/PM"}};
             s << extra;
         }},
        {"the grand total down its first column", "transactions", "no cell under the paper's heading holds its amount",
         [&](QList<XlsxSheet>& s) {
             // The label holds the number of lines, so it has to follow when the demo's
             // transactions change; the same goes for the other counts written out in this table.
             auto* row = rowOf(s, "GRAND TOTAL (23 lines)");
             ASSERT_NE(row, nullptr);
             // The amount is saved before the row is overwritten, and then added as a row of its
             // own with the value in the first column. `row` is not used after that, as adding a
             // row can move the others.
             QList<XlsxCell> value{row->last()};
             *row = {text("GRAND TOTAL (23 lines)")};
             s[0].rows << value;
         }},
        {"the hospital bill's subtotal dropped", "ledger", "no cell under the paper's heading holds its amount",
         dropRow("HOSPITAL BILL")},
        {"a sentence dropped", "unbilled", "no cell holds the paper's sentence \"The stay has not been billed.\"",
         dropRow("The stay has not been billed.")},
        {"a sheet named by the hospital", "transactions", "named by the hospital", rename(session::state().HospitalName)},
        {"a sheet named \"Report\"", "transactions", "named \"Report\"", rename("Report")},
        {"a sheet named by a column heading", "transactions", "named by a column heading", rename("Amount")},
        {"a sheet's name cut inside a word", "transactions", "cut inside the word \"repo\"", rename("HEMODIALYSIS TRANSACTION REPO")},
        {"a measure as text", "treatment", "the measure \"61.2 kgs.\" is a text cell",
         [&](QList<XlsxSheet>& s) {
             auto* row = rowOf(s, "PRE-HD: Weight (kgs.)");
             ASSERT_NE(row, nullptr);
             *row = {text("Weight"), text("61.2 kgs.")};
         }},
        {"the net total under the amounts it leaves some of out", "logbook", "under \"Amount\", whose rows add up to",
         [](QList<XlsxSheet>& s) {
             // The last row of the log book's sheet is its net total. Swapped, the amount stands
             // under "Amount", whose rows also hold the lines the total leaves out and so add up
             // to something else.
             auto& total = s[0].rows.last();
             const int amount = int(s[0].texts(0).indexOf("Amount")), counted = int(s[0].texts(0).indexOf("Counted in Total"));
             ASSERT_EQ(total[counted].type, XlsxCell::Number);
             std::swap(total[amount], total[counted]);
         }},
        {"a day's subtotal label split by its day", "audit", "a label split by a value: \"Total of\" | \"(23 lines)\"",
         [&](QList<XlsxSheet>& s) {
             auto* row = rowOf(s, "Total of (23 lines)");
             ASSERT_NE(row, nullptr);
             (*row)[1] = text("Total of");
             (*row)[2] = text("(23 lines)");
         }},
        {"a station's count as text", "census", "the count \"3 patients\" is a text cell",
         [&](QList<XlsxSheet>& s) {
             // Found by two cells, since "HD" alone could stand in another row. The count of 3 is
             // checked before it is turned into text, as the expected message names it.
             QList<XlsxCell>* row = nullptr;
             for (auto& r : s[0].rows)
                 if (r.size() > 2 && r[0].text == "HD" && r[1].text == "patients")
                     row = &r;
             ASSERT_NE(row, nullptr);
             ASSERT_EQ((*row)[2].number, 3);
             (*row)[1] = text("3 patients");
             (*row)[2] = XlsxCell{};
         }},
        {"a monitoring list named by its headings", "record", "named by its column headings joined",
         rename("TIME BFR AP VP TMP")},
        {"the safety check's and the dialysate's COND alike", "record", "labelled as row",
         [&](QList<XlsxSheet>& s) {
             // Each label loses its section, which leaves two rows labelled "COND" that a reader
             // could not tell apart.
             for (const char* label : {"SAFETY CHECKS: COND", "DIALYSATE: COND"}) {
                 auto* row = rowOf(s, label);
                 ASSERT_NE(row, nullptr);
                 (*row)[0] = text("COND");
             }
         }},
        {"a slip's heading as one text", "unpaid", "a date or time inside the text",
         [&](QList<XlsxSheet>& s) {
             // The first five cells, slip to date, become one text, and mid(5) keeps the rest of
             // the row. The date is checked first, as it is what the expected message is about.
             auto& row = s[0].rows[1];
             ASSERT_EQ(row[4].type, XlsxCell::Date);
             row = QList<XlsxCell>{text("KS503 - NAVARRO, JOSE P. (00012347, 269003B) - 03/10/2026 07:50 AM")} + row.mid(5);
         }},
    };
    for (const auto& c : kSpoils) {
        SCOPED_TRACE(c.spoil);
        const Exported& e = papers.at(c.paper);
        // A copy, so the exported workbook stays whole for the next spoil of the same paper.
        auto sheets = e.sheets;
        c.apply(sheets);
        const QStringList faults = reporttest::workbookFaults(*e.paper, sheets, e.names);
        // One message with the expected words is enough: a spoil can bring on other faults as
        // well, and these are listed only when the expected one is missing.
        EXPECT_TRUE(std::any_of(faults.begin(), faults.end(), [&](const QString& f) { return f.contains(c.fault); }))
            << "expected \"" << c.fault << "\"; found:\n" << faults.join('\n').toStdString();
    }
}
