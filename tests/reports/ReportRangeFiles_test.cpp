// The report range window's and census chooser's report files, each read from
// the demo unit and written to PDF: its heading, its period and a line of data.
#include "ReportOutput.h"

#include "reports/ReportHelpers.h"

#include "platform/reporting/PagedReport.h"
#include "platform/reporting/Report.h"
#include "session/Session.h"
#include "support/SessionDb.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include "ReportFile.h"

using reporttest::reportFile;
namespace {


// The demo unit seeded on this day: its month of lines runs back from here.
const QDate kToday(2026, 3, 10);

// GoogleTest builds a new fixture object for each test, so rows that one test inserts or updates
// go into its own db member, and the PDF goes into its own directory. Within one test the cases of
// a table share both.
struct ReportRangeFilesTest : ::testing::Test {
    testsupport::SessionDb db;
    // Removed with its contents when the fixture is destroyed, so the PDFs need no cleanup of
    // their own.
    QTemporaryDir dir;

    void SetUp() override
    {
        // Pinned before the seeding, to the day the expected texts count from. With the machine's
        // own clock, "today" for the reports would drift away from kToday and from the dates
        // written as day(0), day(-5) and so on.
        db->pinClock(QDateTime(kToday, QTime(15, 30)));
        db.seedDemo();
    }

    // The text of CurrentReport's pages, lines joined by a newline.
    QString printed()
    {
        // Without a current report the text is empty, so the caller's search for an expected line
        // fails with a message instead of the test crashing on the pointer below.
        if (!session::state().CurrentReport)
            return {};
        // Every call uses the same file name. That works because the text is read back before the
        // function returns, so nothing refers to the file afterwards.
        const QString file = dir.filePath("report.pdf");
        // The check goes through the written PDF and not through the report's data, so a value
        // that is fetched but not drawn on a page fails too.
        session::state().CurrentReport->render()->writePdf(file);
        // Pages are joined before the text is split into lines, so the result is one running text.
        // An expected string may therefore hold a newline to prove that two lines follow each
        // other, as the log book's "Period: ..." and "Time Slip/Ref. Patient" do.
        return reporttest::lines(reporttest::pdfPages(file).join('\n')).join('\n');
    }
};

// Gives the date that many days from kToday, negative for the past: day(0) is 03/10/2026 and
// day(-30) is 02/08/2026. Opener values and expected texts both use it, so moving kToday moves
// both together.
QString day(int offset)
{
    // Month first with leading zeros, the form in which the expected texts show dates. A change
    // here alters the values handed to the reports as well as the lines searched for.
    return kToday.addDays(offset).toString("MM/dd/yyyy");
}

} // namespace

// Every file with the values its opener hands over: the hospital's heading,
// the period and one line of data on its pages.
TEST_F(ReportRangeFilesTest, EveryFileShowsHeadingPeriodAndData)
{
    // In capitals on purpose to be told apart: the search is case-sensitive, and reports that are
    // not handed the name are expected to print "Meridian General Hospital". The spelling on the
    // page shows whether the heading came from the opener's values.
    const QString name = "MERIDIAN GENERAL HOSPITAL", address = "1200 Acacia Avenue, Riverside City";
    // Several figures tie the cases together, which helps when the demo data changes. The three
    // monthly subsets add up to the full report: 44 + 87 + 2 = 133 pieces and 58,760 + 117,000 +
    // 3,850 = 179,610. The ledger's 14,690 is slip C7019K's 7,220 plus slip C7022K's 7,470.
    const struct {
        const char* file;
        // Matched by position, and the order differs between reports: the log book takes name,
        // address, from, to, while the daily transaction report starts with the period and has the
        // address before the name. CensusStation.rpt takes no values at all.
        QVariantList values;
        // Each string is searched for separately in the whole text, so their order here is not
        // checked. To prove that values stand on the same line they must be in one string.
        QStringList expected;
    } kCases[] = {
        // The unit's log book names its period and no patient (not the one whose line opens a page).
        {"HemoLogbook.rpt", {name, address, day(-30), day(0)},
         {name, "HEMODIALYSIS LOGBOOK REPORT", "Period: " + day(-30) + " to " + day(0) + "\nTime Slip/Ref. Patient",
          "C7022K DELOS REYES, MARIO CRUZ 269001B OPD 21001 DIALYZER, HIGH FLUX 1.6 SQ M 1 1,350.00"}},
        {"CensusAll.rpt", {day(0) + " 00:00:00", day(0) + " 23:59:59"},
         {"Meridian General Hospital", "CENSUS OF HEMODIALYSIS PATIENTS",
          "From " + day(0) + " 12:00 AM to " + day(0) + " 11:59 PM",
          "9002 BAUTISTA, ELENA SORIANO F 70 00012346 269002B OUT OPD " + day(0) + " 08:15 AM DR. CLARISSA VILLANUEVA",
          "TOTAL PATIENTS: 4"}},
        {"CensusByStation.rpt", {day(0) + " 00:00:00", day(0) + " 23:59:59"},
         {"CENSUS OF HEMODIALYSIS PATIENTS BY STATION", "STATION: 2NS",
          "9004 AQUINO, TERESA DIZON F", "202-S", "STATION: HD", "3 patients"}},
        {"CensusByAdmission.rpt", {day(-1) + " 00:00:00", day(0) + " 23:59:59"},
         {"CENSUS OF HEMODIALYSIS PATIENTS BY ADMISSION DATE", "ADMISSION DATE: " + day(0),
          "9003 NAVARRO, JOSE PASCUAL M", "TOTAL PATIENTS: 4"}},
        {"UnpaidAssessmentReport.rpt", {name, address, "MARIA SANTOS", day(-5), day(0)},
         {name, "UNPAID ASSESSMENT REPORT", "Period: " + day(-5) + " to " + day(0),
          "KS503 - NAVARRO, JOSE P. (00012347, 269003B) - " + day(0) + " 07:50 AM",
          "HD HD001 HEMODIALYSIS SESSION (4 HOURS) 1 3,500.00 Walk-in", "TOTAL UNPAID 5,200.00",
          "Prepared by: MARIA SANTOS"}},
        {"HemoCertifcate.rpt", {"00012345", day(-14), day(0), name, address},
         {name, "MEDICAL CERTIFICATE", "MARIO CRUZ DELOS REYES", "underwent 6 hemodialysis",
          day(-14) + " to " + day(0), day(0) + " 269001B 1001 M-03 FX80 64.5 62.4",
          "maintenance hemodialysis three times a week"}},
        {"StockCardReport.rpt", {name, address, day(0), day(0), "CS"},
         {name, "STOCK CARD REPORT (CS)", "Period: " + day(0) + " to " + day(0),
          "21002 BLOODLINE SET, ARTERIAL AND VENOUS (SET)",
          day(0) + " 12:05 PM C7023K BAUTISTA, ELENA 269002B 0 1 -520.00 CM0301"}},
        {"KidneyAudit.rpt", {day(0), day(0), "A", "1001", "HEMODIALYSIS AUDIT REPORT ALLPATIENT", name, address},
         {name, "HEMODIALYSIS AUDIT REPORT ALLPATIENT", "Period: " + day(0) + " to " + day(0),
          "C7022K - DELOS REYES, MARIO CRUZ (00012345, 269001B, O)",
          day(0) + " 08:10 AM CS 21001 DIALYZER, HIGH FLUX 1.6 SQ M 1 1,350.00 1001",
          day(0) + " 08:10 AM HD HD001 HEMODIALYSIS SESSION (4 HOURS) 1 3,500.00 1001", "Total of slip C7022K 7,470.00",
          "C7024K - AQUINO, TERESA DIZON (00012348, 269501, I)", "RETURNED", "GRAND TOTAL (23 lines) 25,740.00",
          "Printed by: 1001"}},
        {"KidneyAudit.rpt", {day(0), day(0), "C", "1001", "HEMODIALYSIS AUDIT REPORT CASHPATIENT", name, address},
         {"HEMODIALYSIS AUDIT REPORT CASHPATIENT", "C7025K - NAVARRO, JOSE PASCUAL (00012347, 269003B, C)",
          day(0) + " 11:05 AM LB LB10 COMPLETE BLOOD COUNT -1 -350.00 1001 CANCELLED", "GRAND TOTAL (4 lines) 3,850.00"}},
        {"DailyAuditReport.rpt", {day(0), day(0), address, "HEMODIALYSIS AUDIT REPORT", "K"},
         {"Meridian General Hospital", address, "HEMODIALYSIS AUDIT REPORT", "DAILY AUDIT",
          "Period: " + day(0) + " to " + day(0), "Slip C7022K",
          "08:10 AM DELOS REYES, MARIO CRUZ (269001B) HD HD001 HEMODIALYSIS SESSION (4 HOURS) 1 3,500.00 1001",
          "Total of " + day(0) + " (23 lines) 25,740.00", "GRAND TOTAL (23 lines) 25,740.00"}},
        {"CensusStation.rpt", {},
         {"Meridian General Hospital", "CENSUS OF HEMODIALYSIS PATIENTS BY STATION", "STATION: HD", "TOTAL PATIENTS:"}},
        {"Monthly_Report.rpt", {name, address, "Hemodialysis Monthly Report", day(-30), day(0), "K", "ALL PATIENT"},
         {name, "Hemodialysis Monthly Report", "ALL PATIENT", "Period: " + day(-30) + " to " + day(0), "CS - CENTRAL SUPPLY",
          "21001 DIALYZER, HIGH FLUX 1.6 SQ M 24 24 32,400.00", "HD001 HEMODIALYSIS SESSION (4 HOURS) 25 25 87,500.00",
          "MD - PROFESSIONAL FEES", "D0101 DR. MIGUEL SANTOS 8 8 12,000.00", "GRAND TOTAL 133 179,610.00"}},
        {"Monthly_Report_INPATIENT.rpt", {name, address, "Hemodialysis Monthly Report", day(-30), day(0), "K", "INPATIENT"},
         {"INPATIENT", "HD001 HEMODIALYSIS SESSION (4 HOURS) 8 8 28,000.00", "GRAND TOTAL 44 58,760.00"}},
        {"Monthly_Report_OUTPATIENT.rpt", {name, address, "Hemodialysis Monthly Report", day(-30), day(0), "K", "OUTPATIENT"},
         {"OUTPATIENT", "HD001 HEMODIALYSIS SESSION (4 HOURS) 16 16 56,000.00", "GRAND TOTAL 87 117,000.00"}},
        {"Monthly_Report_CashPATIENT.rpt", {name, address, "Hemodialysis Monthly Report", day(-30), day(0), "K", "CASH PATIENT"},
         {"CASH PATIENT", "LB10 COMPLETE BLOOD COUNT 1 1 350.00", "GRAND TOTAL 2 3,850.00"}},
        {"DailyTransactionReport.rpt",
         {day(0) + " 00:00:00", day(0) + " 23:59:59", "K", address, name, "HEMODIALYSIS TRANSACTION REPORT"},
         {name, "HEMODIALYSIS TRANSACTION REPORT", "Period: " + day(0) + " 12:00 AM to " + day(0) + " 11:59 PM",
          "MD - PROFESSIONAL FEES",
          day(0) + " 10:10 AM C7024K AQUINO, TERESA DIZON (269501) D0103 DR. ROBERTO TAN 1 1,500.00",
          "12:05 PM C7023K BAUTISTA, ELENA SORIANO (269002B) 21002 BLOODLINE SET, ARTERIAL AND VENOUS (RETURNED) -1 -520.00",
          "GRAND TOTAL (23 lines) 19 25,740.00"}},
        // The monthly transaction report's dates alone: the end day is whole, and the heading shows dates.
        {"DailyTransactionReport.rpt", {day(-1), day(0), "K", address, name, "HEMODIALYSIS TRANSACTION REPORT"},
         {"Period: " + day(-1) + " to " + day(0), "GRAND TOTAL (23 lines) 19 25,740.00"}},
        {"DailyTransactionReportRevenues.rpt",
         {day(0) + " 00:00:00", day(0) + " 23:59:59", "K", address, name, "LB", "LB10"},
         {name, "HEMODIALYSIS TRANSACTION REPORT", "Department LB, item LB10", "LB - LABORATORY",
          day(0) + " 10:35 AM C7025K NAVARRO, JOSE PASCUAL (269003B) LB10 COMPLETE BLOOD COUNT 1 350.00",
          "COMPLETE BLOOD COUNT (CANCELLED) -1 -350.00",
          "GRAND TOTAL (3 lines) 1 350.00"}},
        {"AdjustmentReport.rpt", {day(-5), day(0), address, "HEMODIALYSIS TRANSACTION REPORT", "K"},
         {"Meridian General Hospital", "DAILY ADJUSTMENT/CANCELLATION REPORT",
          "Period: " + day(-5) + " to " + day(0), "CANCELLATIONS",
          day(-4) + " 01:00 PM C7019K DELOS REYES, MARIO CRUZ HD003 DIALYZER REPROCESSING -1 -450.00 Not done",
          "RETURNS", day(0) + " 12:05 PM C7023K CM0301 BAUTISTA, ELENA SORIANO 21002", "TOTAL ADJUSTMENTS -3 -1,320.00"}},
        {"CommissionReport.rpt", {name, address, day(-7), day(0)},
         {name, "HEMODIALYSIS COMMISSION REPORT", "Period: " + day(-7) + " to " + day(0), "DR. MIGUEL SANTOS (D0101)",
          day(0) + " 08:10 AM C7022K DELOS REYES, MARIO CRUZ 269001B 1,500.00",
          "Total DR. MIGUEL SANTOS (2 lines) 3,000.00", "GRAND TOTAL 9,000.00"}},
        {"MedicHemoReport.rpt", {"00012345", day(-4), day(0), name, address},
         {name, "HEMODIALYSIS PATIENT LEDGER", "Period: " + day(-4) + " to " + day(0),
          "Patient: DELOS REYES, MARIO CRUZ Hospital No.: 00012345",
          day(-4) + " 01:00 PM C7019K 269001B HD HD003 DIALYZER REPROCESSING -1 -450.00 CANCELLED",
          "Total of slip C7019K 7,220.00", "TOTAL CHARGES 14,690.00"}},
        {"ListOfHemoPatientsWithPHICComputed.rpt", {day(0) + " 00:00:00", day(0) + " 23:59:59"},
         {"Meridian General Hospital", "LIST OF HEMODIALYSIS PATIENTS WITH PHILHEALTH",
          "From " + day(0) + " 12:00 AM to " + day(0) + " 11:59 PM",
          "DELOS REYES, MARIO CRUZ 00012345 269001B OUT PH-01-234567890 " + day(0) + " 07:15 AM 10 58,760.00",
          "TOTAL PATIENTS: 3"}},
    };
    for (const auto& c : kCases) {
        // Names the report in a failure message. KidneyAudit.rpt and DailyTransactionReport.rpt
        // occur twice, so for those the expected line in the message tells which case it was.
        SCOPED_TRACE(c.file);
        // Fatal, because printed() reads the session's CurrentReport and not a result of this
        // call: going on after a failed open could check a report that this case did not open. It
        // ends the whole test, so later cases do not run.
        ASSERT_TRUE(OpenReport(reportFile(c.file), c.values));
        // Rendered once per case and kept, since each call to printed() renders the report and
        // writes the PDF again.
        const QString text = printed();
        for (const QString& line : c.expected)
            EXPECT_TRUE(text.contains(line)) << line.toStdString() << "\n" << text.toStdString();
    }
}

// The census and the certificate print a patient's age in completed years on
// the server's date, from the birth date, not the age stored at registration;
// a patient without a birth date keeps the stored one.
TEST_F(ReportRangeFilesTest, AgesAreCompletedYearsOnTheServersDate)
{
    // Born 03/10/1961, so the 65th birthday falls on the pinned day itself and must already count.
    // The stored 63 differs from both correct ages, 65 and 64, so a report that prints the stored
    // value cannot pass.
    db->exec("update Patient_Data..tbMaster set BirthDate = ?, Age = '63' where HospNum = '00012345'",
             {kToday.addYears(-65)});   // 65 today
    // Born 03/11/1961, one day too late: subtracting the years alone would give 65, but only 64
    // are completed on the pinned day.
    db->exec("update Patient_Data..tbMaster set BirthDate = ?, Age = '63' where HospNum = '00012346'",
             {kToday.addYears(-65).addDays(1)});   // 65 tomorrow
    // With no birth date there is nothing to compute from. The stored 47 is unlike the other
    // patients' ages, so finding it shows that this patient's own value was used.
    db->exec("update Patient_Data..tbMaster set BirthDate = null, Age = '47' where HospNum = '00012347'");
    const QString name = "MERIDIAN GENERAL HOSPITAL", address = "1200 Acacia Avenue, Riverside City";
    // The census reports take times with their dates, from the first to the last second of the
    // pinned day.
    const QVariantList today{day(0) + " 00:00:00", day(0) + " 23:59:59"};
    // The expected strings run from the name over sex and age to the hospital number, which ties
    // each age to its patient. The certificate is opened twice, once for a patient with a birth
    // date and once for the one without.
    const struct { const char* file; QVariantList values; QStringList expected; } kCases[] = {
        {"CensusAll.rpt", today,
         {"DELOS REYES, MARIO CRUZ M 65 00012345", "BAUTISTA, ELENA SORIANO F 64 00012346",
          "NAVARRO, JOSE PASCUAL M 47 00012347"}},
        {"CensusByStation.rpt", today, {"DELOS REYES, MARIO CRUZ M 65 00012345", "BAUTISTA, ELENA SORIANO F 64 00012346"}},
        {"CensusByAdmission.rpt", today,
         {"DELOS REYES, MARIO CRUZ M 65 00012345", "BAUTISTA, ELENA SORIANO F 64 00012346"}},
        {"HemoCertifcate.rpt", {"00012345", day(-14), day(0), name, address}, {"MARIO CRUZ DELOS REYES, 65 years old"}},
        {"HemoCertifcate.rpt", {"00012347", day(-14), day(0), name, address}, {"JOSE PASCUAL NAVARRO, 47 years old"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(OpenReport(reportFile(c.file), c.values));
        const QString text = printed();
        for (const QString& line : c.expected)
            EXPECT_TRUE(text.contains(line)) << line.toStdString() << "\n" << text.toStdString();
        // The spaces around the number keep digits inside hospital numbers or amounts from
        // matching. They still match a census column and the certificate's "63 years old".
        EXPECT_FALSE(text.contains(" 63 ")) << text.toStdString();
    }
}

// A range without rows gives each report with its "no rows" line, not an error.
TEST_F(ReportRangeFilesTest, AnEmptyRangeGivesAnEmptyReport)
{
    const QString name = "MERIDIAN GENERAL HOSPITAL", address = "1200 Acacia Avenue, Riverside City";
    // Long before the demo unit's month of lines, so no seeded row falls inside. The variants with
    // times go to the reports that are opened with times in the other tests as well.
    const QString from = "01/01/2001", to = "01/02/2001", fromTime = from + " 00:00:00", toTime = to + " 23:59:59";
    // One line per report is enough here, since the headings are covered with data above.
    // CensusStation.rpt is absent because it takes no period that could be empty.
    const struct { const char* file; QVariantList values; const char* says; } kCases[] = {
        {"KidneyAudit.rpt", {from, to, "A", "1001", "HEMODIALYSIS AUDIT REPORT ALLPATIENT", name, address}, "No charges in this period."},
        {"DailyAuditReport.rpt", {from, to, address, "HEMODIALYSIS AUDIT REPORT", "K"}, "No charges in this period."},
        {"Monthly_Report.rpt", {name, address, "Hemodialysis Monthly Report", from, to, "K", "ALL PATIENT"}, "No charges in this period."},
        {"DailyTransactionReport.rpt", {fromTime, toTime, "K", address, name, "HEMODIALYSIS TRANSACTION REPORT"}, "No transactions in this period."},
        {"DailyTransactionReportRevenues.rpt", {fromTime, toTime, "K", address, name, "HD", "HD001"}, "No transactions in this period."},
        {"AdjustmentReport.rpt", {from, to, address, "HEMODIALYSIS TRANSACTION REPORT", "K"}, "No adjustments in this period."},
        {"CommissionReport.rpt", {name, address, from, to}, "No doctors' fees in this period."},
        {"MedicHemoReport.rpt", {"00012345", from, to, name, address}, "No charges in this period."},
        {"HemoLogbook.rpt", {name, address, from, to}, "No log-book lines in this period."},
        {"StockCardReport.rpt", {name, address, from, to, "PH"}, "No stock movements in this period."},
        {"UnpaidAssessmentReport.rpt", {name, address, "MARIA SANTOS", from, to}, "No unpaid assessments in this period."},
        {"HemoCertifcate.rpt", {"00012345", from, to, name, address}, "No session in this period."},
        {"CensusAll.rpt", {fromTime, toTime}, "No patients in this period."},
        {"CensusByStation.rpt", {fromTime, toTime}, "No patients in this period."},
        {"CensusByAdmission.rpt", {fromTime, toTime}, "No patients in this period."},
        {"ListOfHemoPatientsWithPHICComputed.rpt", {fromTime, toTime}, "No patients with PhilHealth in this period."},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.file);
        // Part of what is being tested: a range without rows must still count as a successful open
        // and leave a report that can be printed.
        ASSERT_TRUE(OpenReport(reportFile(c.file), c.values));
        const QString text = printed();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.says))) << text.toStdString();
    }
}

// The log book's total is read from the stays' charge lines: a charged line and
// its return count, and every listed line the total leaves out says why on the
// line; the total's label counts the lines it counts.
TEST_F(ReportRangeFilesTest, EveryLogBookLineTheTotalLeavesOutSaysWhy)
{
    // More than two years before the demo unit's month, so the lines written below are the only
    // ones in the period and the "3 of 6 lines" in the total can be exact.
    const QDate on(2024, 1, 15);
    // Gives each line its own full hour on that day, which keeps the order of the events plain:
    // the charge at 8, its return at 12.
    const auto at = [on](int hour) { return QDateTime(on, QTime(hour, 0)); };
    // A patient of this test's own, whose number is later handed to the log book as its fifth
    // value to restrict it to one patient.
    db->exec("insert into Patient_Data..tbMaster (HospNum, LastName, FirstName) values ('00066001', 'LOGBOOK', 'LINA')");
    // Writes one log-book line with a fixed quantity of 2; amount is for the whole line, not per
    // piece. A null ref or status is stored as NULL. The request decides two columns: without one,
    // RecordStatus is an empty string and RequestNum is NULL; with one, RecordStatus is NULL and
    // RequestNum holds it.
    const auto line = [&](int hour, const char* ref, const char* item, const char* status, double amount,
                          const char* request) {
        // The bound values must stay in the order of the question marks: RefNum, ItemID,
        // Description, Amount, Status, RecordStatus, RequestNum, TransDate.
        db->exec("insert into Hemodialysis..tbhemodialysisLogbook (HospNum, IdNum, RefNum, ItemID, RevenueID, Description, "
                 "Quantity, Amount, Status, RecordStatus, RequestNum, TransDate) "
                 "values ('00066001', '660001B', ?, ?, 'CS', ?, 2, ?, ?, ?, ?, ?)",
                 {ref ? QVariant(ref) : QVariant(), item, QStringLiteral("ITEM ") + item, amount,
                  status ? QVariant(status) : QVariant(), request ? QVariant() : QVariant(QStringLiteral("")),
                  request ? QVariant(request) : QVariant(), at(hour)});
    };
    line(8, "K0660001", "21001", "X", 100, nullptr);   // charged, then one of two returned
    // The stay's charge line for the log-book line above, with the same stay, item and reference,
    // and the same quantity and amount.
    db->exec("insert into Inventory..tbInvStockCard (HospNum, IdNum, ItemID, RefNum, Quantity, Amount, TransDate) "
             "values ('00066001', '660001B', '21001', 'K0660001', 2, 100, ?)", {at(8)});
    // The return is a second stock-card row with negative figures and a credit memo number. No
    // log-book line is written for it, yet the report must list it as "-1 -50.00 RETURN CM6601"
    // and mark the charge RETURNED.
    db->exec("insert into Inventory..tbInvStockCard (HospNum, IdNum, ItemID, RefNum, Quantity, Amount, CreditMemoNum, "
             "TransDate) values ('00066001', '660001B', '21001', 'K0660001', -1, -50, 'CM6601', ?)", {at(12)});
    line(9, "K0660002", "21002", "X", 200, nullptr);   // charged
    // Has no reference, only a request number, so its 300 must stay out of the total and the line
    // must name the request.
    line(10, nullptr, "21003", nullptr, 300, "HD17");   // a request
    line(11, "KS6601", "HD001", nullptr, 3500, nullptr);   // the cashier's posting of a paid session
    // The cash row carries the reference of the log-book line above, which is expected as PAID IN
    // CASH. The line X6601 below gets no such row and is expected as NOT CHARGED; neither amount
    // enters the total.
    db->exec("insert into Billing..tbCashCommunication (RefNum, IdNum, HospNum, Amount, TransDate, Status) "
             "values ('KS6601', '660001B', '00066001', 3500, ?, '')", {at(11)});
    line(13, "X6601", "21004", nullptr, 75, nullptr);   // written, never charged

    // The fifth value names the patient. With it the heading must show LOGBOOK, LINA and her
    // hospital number after the period, whereas the four-value opening in the first test must show
    // no patient there.
    ASSERT_TRUE(OpenReport(reportFile("HemoLogbook.rpt"),
                           {"MERIDIAN GENERAL HOSPITAL", "address", "01/15/2024", "01/15/2024", "00066001"}));
    const QString text = printed();
    // The last entry follows from the rows above: the charge of 2 for 100, its return of -1 for
    // -50 and the charge of 2 for 200 give 3 pieces and 250.00. Those are three of the six lines;
    // the request, the cash payment and the uncharged line are the rest.
    const struct { const char* line; } kExpected[] = {
        {"Period: 01/15/2024 to 01/15/2024 LOGBOOK, LINA Hospital No. 00066001 Time"},
        {"K0660001 LOGBOOK, LINA 660001B 21001 ITEM 21001 2 100.00 RETURNED"},
        {"K0660001 LOGBOOK, LINA 660001B 21001 ITEM 21001 -1 -50.00 RETURN CM6601"},
        {"K0660002 LOGBOOK, LINA 660001B 21002 ITEM 21002 2 200.00"},
        {"LOGBOOK, LINA 660001B 21003 ITEM 21003 2 300.00 REQUEST HD17, NOT A CHARGE"},
        {"KS6601 LOGBOOK, LINA 660001B HD001 ITEM HD001 2 3,500.00 PAID IN CASH"},
        {"X6601 LOGBOOK, LINA 660001B 21004 ITEM 21004 2 75.00 NOT CHARGED"},
        {"TOTAL CHARGED, NET OF CANCELLATIONS AND RETURNS (3 of 6 lines) 3 250.00"},
    };
    // Turns every run of spaces and line breaks into one space, so a heading spread over lines or
    // a wrapped remark still matches. The failure message prints the text with its lines intact.
    const QString flat = text.simplified();
    for (const auto& e : kExpected)
        EXPECT_TRUE(flat.contains(QLatin1String(e.line))) << e.line << "\n" << text.toStdString();
}

// A sheet on which no dialysis number was typed prints the number the stay was
// registered under; a typed one prints as typed, whichever sheet holds it.
TEST_F(ReportRangeFilesTest, TheCertificatesDialysisNumberIsTheRegisteredOneWhereNoneWasTyped)
{
    // Read from the database so the test does not depend on the number the seeding gave the stay.
    // The coalesce keeps a row whose OpdStatus is NULL, since NULL <> 'R' is not true in SQL and
    // would drop it.
    const QString hemoNum = db->scalar("select HemoNum from Hemodialysis..tbHemoMaster where IdNum = '269002B' "
                                       "and coalesce(OpdStatus, '') <> 'R'").toString();
    // An empty number would turn the first check below into a search for two spaces between stay
    // and machine, which says nothing about the registered number.
    ASSERT_FALSE(hemoNum.isEmpty());
    // A day outside the demo unit's month, used as both ends of the period, so the two sheets
    // below are the sessions to print.
    const QDate on(2024, 1, 16);
    // DialysisNumber is an empty string here, the case in which the registered number must stand
    // in. The machine M-77 identifies this sheet's line on the page.
    db->exec("insert into Hemodialysis..tbHemodialysisResultEntry (IdNum, RequestNum, HospNum, DialysisNumber, "
             "MachineNumber, TransDate) values ('269002B', 'K0660101', '00012346', '', 'M-77', ?)",
             {QDateTime(on, QTime(8, 0))});
    // The same stay on a sheet from the other table, with 7777 typed. It must not be replaced by
    // the registered number, nor lend its number to the sheet above.
    db->exec("insert into Hemodialysis..tbHemoTreatmentSheet (RequestNum, HospNum, IdNum, DialysisNo, Machine, TransDate) "
             "values ('66010', '00012346', '269002B', '7777', 'M-78', ?)", {QDateTime(on, QTime(13, 0))});
    ASSERT_TRUE(OpenReport(reportFile("HemoCertifcate.rpt"),
                           {"00012346", "01/16/2024", "01/16/2024", "MERIDIAN GENERAL HOSPITAL", "address"}));
    const QString text = printed();
    EXPECT_TRUE(text.contains("269002B " + hemoNum + " M-77")) << text.toStdString();
    EXPECT_TRUE(text.contains("269002B 7777 M-78")) << text.toStdString();
}

// A session is dated by the date typed on its sheet, in the form the sheet keeps
// it or an older one, and falls in the certificate's period by that date: a
// sheet saved the next evening counts on its own day, and one saved in the
// period for a day before it does not. Sheets without a typed date (the
// treatment sheet's) go by the day they were saved; so does a sheet whose stored
// date is no date, and the certificate names it.
TEST_F(ReportRangeFilesTest, TheCertificateDatesEachSessionByItsSheetNotByItsSave)
{
    // Months after the pinned day, while the demo lines run back from it, so no seeded session
    // falls in this period.
    const QDate from(2026, 12, 13), to(2026, 12, 14);
    const struct {
        // Its last two digits become the machine number, K0661301 giving M-01, so each printed
        // line can be traced to its sheet. The number 05 is left for the treatment sheet below.
        const char* request;
        // A QVariant so that a sheet without a typed date can store NULL, which is a different
        // case from a text that is not a date.
        QVariant typed;      // the sheet's date as stored
        // Stored as TransDate. It differs from the typed day where the two dates must be told
        // apart: M-01 is typed the 13th but saved on the 14th, and M-03 is typed the 12th but
        // saved on the 13th, inside the period.
        QDateTime saved;
    } kSheets[] = {
        {"K0661301", "2026-12-13", {{2026, 12, 14}, {18, 41}}},   // saved the next evening
        {"K0661302", "12/14/2026", {{2026, 12, 14}, {9, 0}}},     // the older form
        {"K0661303", "2026-12-12", {{2026, 12, 13}, {8, 0}}},     // a day before the period
        {"K0661304", QVariant(), {{2026, 12, 13}, {10, 0}}},      // no date typed
        {"K0661306", "13/45/2026", {{2026, 12, 14}, {10, 0}}},    // no date
    };
    for (const auto& k : kSheets)
        db->exec("insert into Hemodialysis..tbHemodialysisResultEntry (IdNum, RequestNum, HospNum, MachineNumber, "
                 "ResultDate, TransDate) values ('269002B', ?, '00012346', ?, ?, ?)",
                 {k.request, QString::fromLatin1(k.request).right(2).prepend("M-"), k.typed, k.saved});
    // This sheet is written without any typed date, so its save time alone places it on the 14th,
    // at 07:00, ahead of the other sheets of that day.
    db->exec("insert into Hemodialysis..tbHemoTreatmentSheet (RequestNum, HospNum, IdNum, DialysisNo, Machine, TransDate) "
             "values ('66131', '00012346', '269002B', '7777', 'M-05', ?)", {QDateTime(to, QTime(7, 0))});
    ASSERT_TRUE(OpenReport(reportFile("HemoCertifcate.rpt"),
                           {"00012346", from.toString("MM/dd/yyyy"), to.toString("MM/dd/yyyy"), "MERIDIAN GENERAL HOSPITAL",
                            "address"}));
    QStringList rows;
    // Session lines are recognised by the stay number, which leaves out headings and remarks. The
    // first two words are date and stay and the last is the machine, so the columns between them
    // do not matter here.
    for (const QString& line : printed().split('\n'))
        if (line.contains("269002B"))
            rows << line.section(' ', 0, 1) + " " + line.section(' ', -1);   // the date, the stay and the machine
    // Dates come first, and within a day the expected order is that of the saves: on the 13th M-04
    // (10:00) precedes M-01 (18:41 the next evening), on the 14th come 07:00, 09:00 and 10:00.
    // M-03 is missing because its typed date lies before the period, which leaves five of six
    // sheets.
    EXPECT_EQ(rows, QStringList({"12/13/2026 269002B M-04", "12/13/2026 269002B M-01", "12/14/2026 269002B M-05",
                                 "12/14/2026 269002B M-02", "12/14/2026 269002B M-06"}));
    // Flattened because the remark about the stored date is a long sentence that may wrap on the
    // page.
    const QString text = printed().simplified();
    EXPECT_TRUE(text.contains("underwent 5 hemodialysis"));
    // Exactly one remark: the sheets with no typed date, M-04 and M-05, also go by their save day
    // but must not be reported as having a bad date.
    EXPECT_EQ(text.count("is not a date"), 1) << text.toStdString();
    EXPECT_TRUE(text.contains("The sheet K0661306 is dated 12/14/2026, the day it was saved: the date stored on it, "
                              "\"13/45/2026\", is not a date."))
        << text.toStdString();
}
