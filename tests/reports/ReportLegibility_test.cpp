// Every report file the program ships, opened on the demo unit (made long
// enough to run over pages) as its window opens it, written to PDF and read
// back word by word: no word runs out of its cell or into another's, no heading
// breaks inside a word, no page ends with a group's heading or cuts a row, and
// every page prints its header: the hospital's name and "Page N of M". Its
// workbook, beside it, holds every value the paper prints (PaperAndWorkbook),
// and neither they nor the rich text print a comment of the report file.
#include "PaperAndWorkbook.h"
#include "ReportCatalogue.h"
#include "ReportLegibility.h"
#include "ReportOutput.h"

#include "platform/reporting/PagedReport.h"
#include "platform/reporting/Report.h"
#include "reports/ReportHelpers.h"
#include "session/Session.h"
#include "support/SessionDb.h"
#include "support/XlsxReader.h"

#include <QDir>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include "HemoPaths.h"

namespace {

QString reportsDir() { return QStringLiteral(HEMO_REPORTS_DIR); }

// The demo unit made long enough to run over pages, with long names and
// descriptions: its charge lines, log-book lines, stock moves, requests and
// summary medicines are copied (under a slip number or row of their own), a
// few times for every stay and many more for the stays whose statements, lists,
// slips and summaries the check prints; the slip and the credit memo the check
// prints get dozens of lines of their own. So the audits, the log book, the
// lists, the statements and the slips show how their pages break, and their
// columns how they share the line.
void fillPages(testsupport::SessionDb& db)
{
    db.exec("update Patient_Data..tbMaster set FirstName = FirstName || ' MARIA CONCEPCION', "
            "MiddleName = trim(coalesce(MiddleName, '') || ' VILLANUEVA-DE LOS SANTOS')");
    for (const char* table : {"Hemodialysis..tbKidneyCharges", "Hemodialysis..tbhemodialysisLogbook"})
        db.exec(QStringLiteral("update %1 set Description = Description || ', STERILE, SINGLE USE, FOR ADULT PATIENTS' "
                               "where RevenueID in ('CS', 'PH')").arg(QLatin1String(table)));
    db.exec("update Inventory..tbInvMaster set DrugName = DrugName || ' (STERILE, SINGLE USE, FOR ADULT PATIENTS)'");
    const struct {
        const char* table;
        const char* id;       // numbered by the database
        const char* key;      // made unique in each copy
        const char* keyCopy;  // the copy's key, given its suffix or its step
        bool numbered;
    } kTables[] = {
        {"Hemodialysis..tbKidneyCharges", "ChargeID", "RefNum", "RefNum || ?", false},
        {"Hemodialysis..tbhemodialysisLogbook", "LogbookID", "RefNum", "RefNum || ?", false},
        {"Inventory..tbInvStockCard", "StockCardID", "RefNum", "RefNum || ?", false},
        {"Station..tbNurseCommunicationFile", "CommunicationID", "RequestNum", "RequestNum || ?", false},
        {"Hemodialysis..tbhemosummarymeds", "SummaryID", "RowNumber", "RowNumber + ?", true},
    };
    const struct {
        const char* stays;
        int copies;
    } kRounds[] = {{"", 4}, {"230801 245001 240101B 269001B 269002B", 20}};
    for (const auto& t : kTables) {
        const QString table = QString::fromLatin1(t.table), id = QString::fromLatin1(t.id);
        QStringList columns = db.query("select * from " + table + " where 1 = 0").columns();
        columns.removeIf([&](const QString& c) { return c.compare(id, Qt::CaseInsensitive) == 0; });
        QStringList copied = columns;
        for (QString& c : copied)
            if (c.compare(QLatin1String(t.key), Qt::CaseInsensitive) == 0)
                c = QString::fromLatin1(t.keyCopy);
        const QVariant last = db.query("select max(" + id + ") from " + table).value(0, 0);
        int copy = 0;
        for (const auto& round : kRounds) {
            const QStringList stays = QString::fromLatin1(round.stays).split(' ', Qt::SkipEmptyParts);
            for (int n = 0; n < round.copies; ++n) {
                ++copy;
                QString sql = "insert into " + table + " (" + columns.join(", ") + ") select " + copied.join(", ")
                            + " from " + table + " where " + id + " <= ?";
                db::Params params{t.numbered ? QVariant(100 * copy) : QVariant(QStringLiteral("-%1").arg(copy)), last};
                if (!stays.isEmpty()) {
                    sql += " and IdNum in (" + QStringList(stays.size(), QStringLiteral("?")).join(", ") + ")";
                    for (const QString& s : stays)
                        params << s;
                }
                db.exec(sql, params);
            }
        }
        // The slip the check prints: its own lines many times over.
        if (!t.numbered && QLatin1String(t.key) == QLatin1String("RefNum"))
            for (int n = 0; n < 14; ++n)
                db.exec("insert into " + table + " (" + columns.join(", ") + ") select " + columns.join(", ") + " from "
                            + table + " where RefNum = 'C7022K' and " + id + " <= ?",
                        {last});
    }
    // The credit memo the check prints, of forty lines.
    for (int n = 0; n < 40; ++n)
        db.exec("insert into Inventory..tbInvCreditMemoPrint (UserID, RefNum, Description, Quantity, Amount, ChargeSlip, "
                "QtyIssued, IdNum) values ('1001', 'CM0301', ?, 1, 520, 'C7023K', 2, '269002B')",
                {QStringLiteral("BLOODLINE SET, ARTERIAL AND VENOUS, STERILE, SINGLE USE (LOT %1)").arg(2200 + n)});
}

// A paper about one stay or one patient names the patient on every page: the
// subject it is checked for gets the patient's surname where it names the stay
// or the hospital number and not the patient.
QStringList withPatient(testsupport::SessionDb& db, QStringList subject)
{
    for (const QString& s : QStringList(subject)) {
        const auto rs = db.query("select m.LastName from Patient_Data..tbMaster m where m.HospNum = ? or m.HospNum in "
                                 "(select HospNum from Patient_Data..tbPatient where IdNum = ? "
                                 "union all select HospNum from Patient_Data..tbOutPatient where IdNum = ?)",
                                 {s, s, s});
        if (rs.RecordCount() == 0)
            continue;
        const QString surname = rs.value(0, 0).toString().simplified();
        if (std::none_of(subject.begin(), subject.end(),
                         [&](const QString& n) { return n.contains(surname, Qt::CaseInsensitive); }))
            subject << surname;
    }
    return subject;
}

} // namespace

TEST(ReportLegibilityTest, TheCatalogueOpensEveryReportFile)
{
    QSet<QString> listed;
    for (const auto& e : reporttest::reportCatalogue())
        listed.insert(e.file);
    const QStringList files = QDir(reportsDir()).entryList({"*.rpt", "*.RPT"}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& f : files)
        EXPECT_TRUE(listed.contains(f)) << f.toStdString() << " is not in the report catalogue";
    for (const QString& f : std::as_const(listed))
        EXPECT_TRUE(files.contains(f)) << f.toStdString() << " is in the catalogue but not among the report files";
}

// The files in a few parts, each on a demo unit of its own: on a slow machine a part
// takes minutes, and the parts run side by side.
constexpr int kReportFileParts = 4;
class EveryReportFile : public ::testing::TestWithParam<int> {};

TEST_P(EveryReportFile, ReadsCleanly)
{
    const int part = GetParam();
    testsupport::SessionDb db;
    db->pinClock(reporttest::kDemoClock);
    db.seedDemo();
    reporttest::prepareDemoSession();
    const QString hospital = session::state().HospitalName;
    ASSERT_FALSE(hospital.isEmpty());
    QTemporaryDir dir;
    const auto check = [&](const reporttest::CatalogueEntry& e) {
        SCOPED_TRACE((e.file + " (" + e.caller + ")").toStdString());
        ASSERT_TRUE(e.open(reportsDir() + "/" + e.file));
        const auto paged = session::state().CurrentReport->render();
        const QString pdf = dir.filePath("report.pdf");
        paged->writePdf(pdf);
        const QStringList faults = reporttest::legibilityFaults(*paged, pdf, hospital, withPatient(db, e.subject));
        EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.mid(0, 25).join('\n').toStdString();
        // The same paper's workbook holds every value it prints.
        const QString xlsx = dir.filePath("report.xlsx");
        session::state().CurrentReport->writeSpreadsheet(xlsx);
        const QList<testsupport::XlsxSheet> sheets = testsupport::readXlsx(xlsx);
        const QStringList missing = reporttest::workbookFaults(
            *paged, sheets, {session::state().CurrentReport->definition().title, hospital});
        EXPECT_TRUE(missing.isEmpty()) << "workbook: " << missing.size() << " faults:\n" << missing.mid(0, 25).join('\n').toStdString();
        // Nothing the report file says to its reader prints: not on a page, in
        // the rich text (its page header and footer included) or the workbook.
        const QStringList comments = reporttest::fileComments(reportsDir() + "/" + e.file);
        QStringList printed;
        for (const QString& page : reporttest::pdfPages(pdf))
            printed << reporttest::lines(page);
        QStringList commentFaults = reporttest::printedComments(comments, printed, "the PDF");
        const QString rtf = dir.filePath("report.rtf");
        paged->writeRichText(rtf);   // what the viewer's rich-text export writes
        const QByteArray rtfBytes = reporttest::fileBytes(rtf);
        commentFaults << reporttest::printedComments(comments, reporttest::rtfLines(rtfBytes), "the rich text");
        // A word processor cuts no word of it inside a cell.
        const QStringList narrow = reporttest::rtfNarrowCells(rtfBytes);
        EXPECT_TRUE(narrow.isEmpty()) << "rich text: " << narrow.size() << " cells too narrow:\n"
                                      << narrow.mid(0, 15).join('\n').toStdString();
        QStringList cells;
        for (const auto& sheet : sheets)
            for (const auto& row : sheet.rows)
                for (const auto& cell : row)
                    cells << cell.text;
        commentFaults << reporttest::printedComments(comments, cells, "the workbook");
        EXPECT_TRUE(commentFaults.isEmpty()) << commentFaults.join('\n').toStdString();
        session::state().CurrentReport.reset();
    };
    // The unit's audit of a month on the demo unit as it comes: a short list of
    // days and slips, whose day headings come to a page's foot.
    if (part == 0) {
        const QString from = reporttest::kDemoClock.date().addDays(-30).toString("MM/dd/yyyy");
        const QString to = reporttest::kDemoClock.date().toString("MM/dd/yyyy");
        check({"DailyAuditReport.rpt", "frmReportRange::LoadDailyAuditReport (a month, the demo unit as it comes)",
               [&](const QString& path) {
                   return OpenReport(path, {from, to, session::state().HospitalAddress, "HEMODIALYSIS AUDIT REPORT", "K"});
               },
               {from, to}});
    }
    fillPages(db);
    const auto& catalogue = reporttest::reportCatalogue();
    for (auto i = static_cast<std::size_t>(part); i < catalogue.size(); i += kReportFileParts)
        check(catalogue[i]);
}

INSTANTIATE_TEST_SUITE_P(ReportLegibilityTest, EveryReportFile, ::testing::Range(0, kReportFileParts));

namespace {

// Where a line may break: at a space, after a hyphen ("VILLANUEVA-" over "DE").
const QRegularExpression& lineBreaks()
{
    static const QRegularExpression breaks(QStringLiteral(" |(?<=-)"));
    return breaks;
}

// The runs of one to three words of each line of a text, counted.
QHash<QString, int> wordRuns(const QString& text)
{
    QHash<QString, int> runs;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QStringList words = QString(line).replace(QChar(QChar::Nbsp), QLatin1Char(' ')).split(lineBreaks(), Qt::SkipEmptyParts);
        for (qsizetype i = 0; i < words.size(); ++i)
            for (qsizetype n = 1; n <= 3 && i + n <= words.size(); ++n)
                ++runs[words.mid(i, n).join(QLatin1Char(' '))];
    }
    return runs;
}

} // namespace

// A few long papers' rich text opened in a word processor (LibreOffice, where it
// is installed) and printed: every run of a table cell that a line may not break
// (a time with its AM, a heading's word) prints whole, as often as the cells hold
// it, and the word processor needs about the paper's pages.
TEST(ReportLegibilityTest, LongPapersRichTextPrintsEveryWordWholeInAWordProcessor)
{
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty())
        GTEST_SKIP() << "no word processor (soffice) installed";
    testsupport::SessionDb db;
    db->pinClock(reporttest::kDemoClock);
    db.seedDemo();
    reporttest::prepareDemoSession();
    fillPages(db);
    QTemporaryDir dir;
    const QStringList papers{"HemoLogbook.rpt", "CensusAll.rpt", "DailyTransactionReport.rpt"};
    QStringList files;
    QList<int> pages;
    for (const auto& e : reporttest::reportCatalogue()) {
        if (!papers.contains(e.file) || files.contains(dir.filePath(e.file + ".rtf")))
            continue;
        ASSERT_TRUE(e.open(reportsDir() + "/" + e.file)) << e.file.toStdString();
        const auto paged = session::state().CurrentReport->render();
        files << dir.filePath(e.file + ".rtf");
        paged->writeRichText(files.last());
        pages << paged->pageCount();
        session::state().CurrentReport.reset();
    }
    ASSERT_EQ(files.size(), papers.size());
    QProcess convert;
    convert.start(office, QStringList{"-env:UserInstallation=file://" + dir.filePath("profile"), "--headless", "--convert-to",
                                      "pdf", "--outdir", dir.path()}
                              + files);
    ASSERT_TRUE(convert.waitForFinished(150000)) << "the word processor did not finish";
    for (qsizetype f = 0; f < files.size(); ++f) {
        SCOPED_TRACE(papers.value(f).toStdString());
        QString pdf = files[f];
        pdf.replace(QLatin1String(".rtf"), QLatin1String(".pdf"));
        const QStringList printed = reporttest::pdfPages(pdf);
        ASSERT_FALSE(printed.isEmpty()) << "the word processor printed nothing";
        // Its pages are the paper's; a row a little taller in the word processor may take one on to a page of its own.
        EXPECT_LE(printed.size(), pages[f] + pages[f] / 20) << "pages of the word processor against the paper's " << pages[f];
        const QHash<QString, int> shown = wordRuns(printed.join(QLatin1Char('\n')));
        QHash<QString, int> inCells;
        for (const auto& row : reporttest::rtfRows(reporttest::fileBytes(files[f])))
            for (const auto& cell : row.cells)
                for (const QString& line : cell.text.split(QLatin1Char('\n')))
                    for (const QString& word : line.split(lineBreaks(), Qt::SkipEmptyParts))
                        if (word.size() > 1 && word.count(QChar(QChar::Nbsp)) < 3)
                            ++inCells[QString(word).replace(QChar(QChar::Nbsp), QLatin1Char(' '))];
        QStringList cut;
        for (auto it = inCells.cbegin(); it != inCells.cend(); ++it)
            if (shown.value(it.key()) < it.value())
                cut << QStringLiteral("\"%1\" printed whole %2 times of %3").arg(it.key()).arg(shown.value(it.key())).arg(it.value());
        EXPECT_TRUE(cut.isEmpty()) << cut.size() << " words cut:\n" << cut.mid(0, 15).join('\n').toStdString();
    }
}

// A grouped paper whose first group runs to each of several lengths, so that a
// later group's heading comes to stand at every place on the page, the last
// among them: each keeps its first row, a day's heading with its first slip's
// heading and row too, as a short list laid out as rich text and as a long one
// drawn on the quick path.
TEST(ReportLegibilityTest, GroupHeadingsKeepTheirFirstRowWhereverThePageEnds)
{
    const QString hospital = QStringLiteral("MERIDIAN GENERAL HOSPITAL");
    QTemporaryDir dir;
    // The short list: two slips a day, the first slip of `first` lines, the others
    // of one, so that a day's heading, its slip's, a row and a slip's heading
    // again, then the day's total come to every place across a page's foot. The
    // long one: the slips of one day, of three lines each.
    const struct {
        int slips, perDay, lines;
    } kLists[] = {{24, 2, 1}, {60, 60, 3}};
    for (const auto& list : kLists) {
        for (int first = 1; first <= 6; ++first) {
            SCOPED_TRACE(QStringLiteral("%1 slips, the first of %2 lines").arg(list.slips).arg(first).toStdString());
            QList<QVariant> cells;
            int line = 0;
            for (int slip = 0; slip < list.slips; ++slip) {
                const QDate day = QDate(2026, 3, 1).addDays(slip / list.perDay);
                for (int i = 0; i < (slip == 0 ? first : list.lines); ++i, ++line)
                    cells << day << QStringLiteral("C%1K").arg(7000 + slip)
                          << QDateTime(day, QTime(8, 0).addSecs(60 * line)) << "00012345" << "269001B"
                          << "O" << "CS" << "21001" << "DIALYZER, HIGH FLUX 1.6 SQ M" << 1.0 << 1350.0 << "1001" << ""
                          << "DELOS REYES, MARIO CRUZ";
            }
            auto report = reporting::Report::open(reportsDir() + "/DailyAuditReport.rpt");
            const QVariantList values{QDate(2026, 3, 1), QDate(2026, 6, 30), "Riverside City", "HEMODIALYSIS AUDIT REPORT", "K"};
            for (int i = 0; i < values.size(); ++i)
                report->ParameterFields()[size_t(i)]->AddCurrentValue(values[i]);
            report->table("Hospital")->SetDataSource(db::Recordset({"Company"}, {hospital}));
            report->table("Lines")->SetDataSource(db::Recordset({"Day", "RefNum", "TransDate", "HospNum", "IdNum", "PatientType",
                                                                 "RevenueID", "ItemID", "Description", "Quantity", "Amount",
                                                                 "UserID", "Remark", "PatientName"},
                                                                cells));
            const auto paged = report->render();
            ASSERT_GT(paged->pageCount(), 1);
            const QString pdf = dir.filePath("grouped.pdf");
            paged->writePdf(pdf);
            const QStringList faults =
                reporttest::legibilityFaults(*paged, pdf, hospital, {"03/01/2026", "06/30/2026"});
            EXPECT_TRUE(faults.isEmpty()) << faults.mid(0, 10).join('\n').toStdString();
        }
    }
}

// The posted list's totals, five lines under its last row, brought to every place
// across a page's foot (the rows before them one more each time): they stand
// together with that row, as a short list laid out as rich text and as a long one
// drawn on the quick path.
TEST(ReportLegibilityTest, ATotalsBlockStaysWithItsLastRowWhereverThePageEnds)
{
    const QString hospital = QStringLiteral("MERIDIAN GENERAL HOSPITAL");
    QTemporaryDir dir;
    const auto render = [&](int rows) {
        QList<QVariant> cells;
        for (int i = 0; i < rows; ++i)
            cells << QDateTime(QDate(2024, 5, 4), QTime(9, 30)) << QStringLiteral("K%1").arg(200000 + i)
                  << "HEPARIN SODIUM 5,000 IU/ML, 5 ML VIAL" << "20001" << "Posted" << 1 << 350.0 << "1001";
        auto report = reporting::Report::open(reportsDir() + "/PostedByIndividual.rpt");
        const QVariantList values{"245001", 350.0 * rows, 350.0, 0.0, 0.0, "00012349", "PH"};
        for (int i = 0; i < values.size(); ++i)
            report->ParameterFields()[size_t(i)]->AddCurrentValue(values[i]);
        report->table("Hospital")->SetDataSource(db::Recordset({"HospName", "HospAddress"}, {hospital, "Riverside City"}));
        report->table("Patient")->SetDataSource(db::Recordset({"PatientName"}, {"RAMOS, PEDRO GARCIA"}));
        report->table("Lines")->SetDataSource(db::Recordset(
            {"TransDate", "RefNum", "DrugName", "ItemID", "TransKind", "Quantity", "Amount", "Encoder"}, cells));
        return report->render();
    };
    // The rows the pages before the given one hold.
    const auto rowsBefore = [](const reporting::PagedReport& paged, int page) {
        int rows = 0;
        for (int p = 0; p < page; ++p) {
            QSet<qint64> seen;
            for (const auto& c : paged.drawnCells(p))
                if (!c.band && !c.heading && c.row >= 0 && c.text.startsWith(QLatin1Char('K')))
                    seen.insert(c.row);
            rows += int(seen.size());
        }
        return rows;
    };
    for (const int page : {1, 3}) {   // the first page's foot: rich text; the third's: a long list
        const int before = rowsBefore(*render(page == 1 ? 100 : 400), page);
        for (int rows = before - 5; rows <= before + 1; ++rows) {
            SCOPED_TRACE(QStringLiteral("%1 rows").arg(rows).toStdString());
            const auto paged = render(rows);
            const QString pdf = dir.filePath("posted.pdf");
            paged->writePdf(pdf);
            const QStringList faults =
                reporttest::legibilityFaults(*paged, pdf, hospital, {"RAMOS, PEDRO GARCIA", "245001", "00012349"});
            EXPECT_TRUE(faults.isEmpty()) << faults.mid(0, 10).join('\n').toStdString();
        }
    }
}

namespace {

// A stay's charge lines by hand: three departments, the first of `first` lines,
// the others of `others`.
QList<QVariant> chargeLines(int first, int others, bool withItem)
{
    const char* const departments[][2] = {{"HD", "HEMODIALYSIS"}, {"LB", "LABORATORY"}, {"PH", "PHARMACY"}};
    QList<QVariant> cells;
    for (int d = 0; d < 3; ++d)
        for (int i = 0; i < (d == 0 ? first : others); ++i) {
            cells << departments[d][0] << departments[d][1] << QStringLiteral("KS%1").arg(10000 + 100 * d + i);
            if (withItem)
                cells << QStringLiteral("%1%2").arg(departments[d][0]).arg(i);
            cells << "EPOETIN ALFA 4,000 UNITS, STERILE, SINGLE USE" << QDateTime(QDate(2023, 8, 2 + d), QTime(9, 0))
                  << 1.0 << 1350.0 + i;
        }
    return cells;
}

// What a statement reads of the lines taken back, for a stay that keeps its lines.
db::Recordset keptLines()
{
    return db::Recordset({"Lines", "Charged", "Cancelled", "Returned", "Net"}, {90, 1.0, 0.0, 0.0, 1.0});
}

// A statement opened with the stay's values in its caller's order.
std::shared_ptr<reporting::Report> statement(const QString& file, const QVariantList& values)
{
    auto report = reporting::Report::open(reportsDir() + "/" + file);
    const auto fields = report->ParameterFields();
    for (size_t i = 0; i < fields.size() && i < size_t(values.size()); ++i)
        fields[i]->AddCurrentValue(values[int(i)]);
    if (auto* hospital = report->table("Hospital"))
        hospital->SetDataSource(db::Recordset({"HospName", "HospAddress"}, {"MERIDIAN GENERAL HOSPITAL", "Riverside City"}));
    return report;
}

} // namespace

// A department of the patient's ledger (its groups drawn by a subreport) runs
// onto the next page there under its heading "(continued)"; the same pages with
// that heading taken off fail the check.
TEST(ReportLegibilityTest, AStatementsDepartmentGoesOnUnderItsHeadingAndTheCheckFindsOneThatDoesNot)
{
    auto report = statement("StatementOfAccountPatientsLedger.rpt",
                            {"230801", "Riverside City", "O'BRIEN, PATRICK LYNCH", "8 Acacia Lane", "", "", "00012350",
                             "08/01/2023", "08/10/2023", "202-S", "", "09:15AM", "11:00AM"});
    reporting::Report* bill = report->OpenSubreport("HospitalBill");
    bill->ParameterFields()[0]->AddCurrentValue("230801");
    bill->table("Charges")->SetDataSource(db::Recordset(
        {"RevenueID", "Department", "RefNum", "Description", "TransDate", "Quantity", "Amount"}, chargeLines(30, 30, false)));
    bill->table("Posted")->SetDataSource(keptLines());
    reporting::Report* fees = report->OpenSubreport("MedicalFee");
    fees->ParameterFields()[0]->AddCurrentValue("230801");
    fees->ParameterFields()[1]->AddCurrentValue(0.0);
    fees->table("Fees")->SetDataSource(db::Recordset({"TransDate", "Description", "Amount"}, {}));
    fees->table("Posted")->SetDataSource(keptLines());
    fees->table("Due")->SetDataSource(db::Recordset({"AmountDue"}, {0.0}));
    const auto paged = report->render();
    ASSERT_GT(paged->pageCount(), 1);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("ledger.pdf");
    paged->writePdf(pdf);
    const QStringList subject{"O'BRIEN, PATRICK LYNCH", "230801"};
    reporttest::PrintedReport pages = reporttest::printed(*paged, pdf);
    const QStringList faults = reporttest::legibilityFaults(pages, "MERIDIAN GENERAL HOSPITAL", subject);
    EXPECT_TRUE(faults.isEmpty()) << faults.mid(0, 10).join('\n').toStdString();

    int taken = 0;
    for (reporttest::PrintedPage& page : pages.pages)
        for (qsizetype i = page.cells.size(); i-- > 0;) {
            const auto cell = page.cells[i];
            if (cell.band || !cell.text.simplified().endsWith(QLatin1String("(continued)")))
                continue;
            page.cells.removeAt(i);
            page.words.removeIf([&](const reporttest::PdfWord& w) { return cell.box.contains(w.box.center()); });
            ++taken;
        }
    ASSERT_GT(taken, 0) << "a department runs onto the next page";
    const QStringList spoiled = reporttest::legibilityFaults(pages, "MERIDIAN GENERAL HOSPITAL", subject);
    EXPECT_FALSE(spoiled.filter("without its heading \"(continued)\"").isEmpty()) << spoiled.join('\n').toStdString();
}

// The complete statement's HOSPITAL BILL (its departments, their total, and the
// bill's discounts, payments and balance) brought across a page's foot at every
// place: the summary's totals stand on one page with the rows they total, and a
// page it goes on to opens with "HOSPITAL BILL (continued)" above them.
TEST(ReportLegibilityTest, TheHospitalBillStaysTogetherOrGoesOnUnderItsHeading)
{
    const QString hospital = QStringLiteral("MERIDIAN GENERAL HOSPITAL");
    const auto render = [&](int lines) {
        auto report = statement("SOACompleteDetailed.rpt",
                                {"230801", "A-1001", "Riverside City", "O'BRIEN, PATRICK LYNCH", "8 Acacia Lane",
                                 "PERSONAL", "00012350", "08/01/2023", "08/10/2023", "202-S", "1,500.00", "09:15 AM",
                                 "11:00 AM", "DELA CRUZ, ANA", "08/10/2023", "10:30 AM"});
        report->SetReportTitle(hospital);   // the ledger heads it with the hospital's name
        report->table("Details")->SetDataSource(db::Recordset(
            {"RevenueID", "Department", "RefNum", "ItemID", "Description", "TransDate", "Quantity", "Amount"},
            chargeLines(lines, 8, true)));
        report->table("Posted")->SetDataSource(keptLines());
        reporting::Report* bill = report->OpenSubreport("HospitalBill");
        bill->table("Posted")->SetDataSource(keptLines());
        bill->ParameterFields()[0]->AddCurrentValue("230801");
        bill->ParameterFields()[1]->AddCurrentValue("A-1001");
        bill->table("Departments")->SetDataSource(db::Recordset(
            {"RevenueID", "Department", "Amount"},
            {"HD", "HEMODIALYSIS", 1350.0 * lines, "LB", "LABORATORY", 10800.0, "PH", "PHARMACY", 10800.0}));
        const double charges = 1350.0 * lines + 21600;
        bill->table("Bill")->SetDataSource(
            db::Recordset({"Charges", "Discount", "Payment", "Balance"}, {charges, 500.0, 1000.0, charges - 1500}));
        reporting::Report* fees = report->OpenSubreport("MedicalFee");
        fees->ParameterFields()[0]->AddCurrentValue("230801");
        fees->ParameterFields()[1]->AddCurrentValue("A-1001");
        fees->table("Fees")->SetDataSource(db::Recordset({"DoctorID", "Doctor", "Amount"}, {}));
        fees->table("Posted")->SetDataSource(keptLines());
        return report->render();
    };
    QTemporaryDir dir;
    int checked = 0;
    // The first department a line longer each time, so the summary moves down a line.
    for (int lines = 1; lines <= 60 && checked < 14; ++lines) {
        const auto paged = render(lines);
        const QString pdf = dir.filePath("complete.pdf");
        paged->writePdf(pdf);
        const QStringList pages = reporttest::pdfPages(pdf);
        int summary = -1, balance = -1;
        for (int p = 0; p < pages.size(); ++p) {
            const QStringList l = reporttest::lines(pages[p]);
            if (l.contains("HOSPITAL BILL"))
                summary = p;
            if (std::any_of(l.begin(), l.end(), [](const QString& s) { return s.startsWith("BALANCE DUE"); }))
                balance = p;
        }
        if (summary == 0 && balance == 0)
            continue;   // the summary still stands whole on the first page
        ++checked;   // from where it first leaves the first page, until it stands whole on the next
        SCOPED_TRACE(QStringLiteral("%1 lines in the first department").arg(lines).toStdString());
        const QStringList faults = reporttest::legibilityFaults(*paged, pdf, hospital, {"O'BRIEN, PATRICK LYNCH", "230801"});
        EXPECT_TRUE(faults.isEmpty()) << faults.mid(0, 10).join('\n').toStdString();
        ASSERT_GE(summary, 0);
        ASSERT_GE(balance, 0);
        // The totals with the rows they total: TOTAL under a department, the bill's lines together.
        const QStringList last = reporttest::lines(pages[balance]);
        const qsizetype total = last.indexOf(QRegularExpression("TOTAL [\\d,]+\\.\\d\\d"));
        const qsizetype billed = last.indexOf(QRegularExpression("Billed charges .*"));
        EXPECT_GE(billed, 0) << pages[balance].toStdString();
        if (balance != summary) {
            // Gone on to the next page: under its heading, "(continued)".
            const qsizetype continued = last.indexOf("HOSPITAL BILL (continued)");
            EXPECT_GE(continued, 0) << pages[balance].toStdString();
            EXPECT_LT(continued, billed) << pages[balance].toStdString();
        }
        if (total >= 0) {
            EXPECT_TRUE(last.value(total - 1).contains(" - ")) << "TOTAL under its last department\n" << pages[balance].toStdString();
        } else {
            EXPECT_TRUE(reporttest::lines(pages[summary]).filter(QRegularExpression("^TOTAL [\\d,]+\\.\\d\\d$")).size() == 1)
                << pages[summary].toStdString();
        }
    }
    EXPECT_GE(checked, 10);
}

