// The patient searches' two printouts, read from the demo unit and written to
// PDF: the statement of account of an earlier stay and the unpaid-bill check's
// confinement balances.
#include "ReportOutput.h"

#include "hospitaldb/demo/Demo.h"
#include "patients/frmBalanceCheck.h"
#include "platform/reporting/PagedReport.h"
#include "platform/reporting/Report.h"
#include "reports/ReportHelpers.h"
#include "session/Session.h"
#include "support/SessionDb.h"
#include "support/XlsxReader.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include "ReportFile.h"

using reporttest::hasLine;

using reporttest::reportFile;
namespace {


// GoogleTest constructs this anew for each test, so no test sees another's database or output
// folder. The session state is global, however, and its hospital name and address are set again
// here each time.
struct PatientSearchReportsTest : ::testing::Test {
    testsupport::SessionDb db;
    QTemporaryDir dir;

    PatientSearchReportsTest() {
        // The clock is pinned before the seeds run, so a seed that reads it sees 9:00 on 10 May
        // 2024 on every run.
        db->pinClock(QDateTime(QDate(2024, 5, 10), QTime(9, 0)));
        hospitaldb::seedReportsDemo(db.conn());
        hospitaldb::seedLookupsDemo(db.conn());
        hospitaldb::seedRegistrationDemo(db.conn());
        hospitaldb::seedPatientSearchDemo(db.conn());
        // The hospital stands in two places, this table row and the session state below. The
        // fixture does not load one from the other, so the two texts must be kept the same by
        // hand.
        db.exec("insert into Patient_Data..tbHospitalInfo (Company, Address1) values "
                "('MERIDIAN GENERAL HOSPITAL', '1200 Acacia Avenue, Riverside City')");
        session::State& s = session::state();
        s.HospitalName = QStringLiteral("MERIDIAN GENERAL HOSPITAL");
        s.HospitalAddress = QStringLiteral("1200 Acacia Avenue, Riverside City");
    }

    // Needs a report opened beforehand, renders it to PDF and reads the text back, with the pages
    // joined by line breaks. Each call overwrites report.pdf and reads whichever report is
    // current, so keep the returned text before opening another.
    QString printed() {
        // An ASSERT cannot stand in a function that returns a value, so the failure is recorded
        // here and the test below leaves with an empty text.
        EXPECT_TRUE(session::state().CurrentReport);
        if (!session::state().CurrentReport)
            return {};
        const QString file = dir.filePath(QStringLiteral("report.pdf"));
        session::state().CurrentReport->render()->writePdf(file);
        return reporttest::pdfPages(file).join(QLatin1Char('\n'));
    }
};

} // namespace

TEST_F(PatientSearchReportsTest, StatementOfAccountListsTheStaysChargesByDepartment) {
    // The values go by position, so the empty second one holds its place. Dropping it would shift
    // the admission's address, name and dates by one.
    const QVariantList values{"230801", "", "1200 Acacia Avenue, Riverside City", "O'BRIEN, PATRICK LYNCH",
                              "8 Acacia Lane, San Roque Riverside City, Riverside", "PERSONAL", "00012350",
                              "08/01/2023", "08/10/2023", "202-S", "1,500.00", "09:15 AM", "11:00 AM",
                              "DELA CRUZ, ANA", "08/10/2023", "10:30 AM"};
    ASSERT_TRUE(OpenReportTitled(reportFile("StatementOfAccountPatientsLedgerByDepartment.rpt"), "BILLING", values));
    const QString p = printed();
    // The figures hang together: 11,850.00 for hemodialysis leaves 7,100.75 of the 18,950.75 to
    // other departments, and 15,500.00 in credits brings the balance to 3,450.75.
    for (const char* line : {"MERIDIAN GENERAL HOSPITAL", "STATEMENT OF ACCOUNT", "HD - HEMODIALYSIS",
                             "LB - LABORATORY", "Total HEMODIALYSIS 11,850.00", "TOTAL CHARGES 18,950.75",
                             "BALANCE DUE 3,450.75"})
        EXPECT_TRUE(hasLine(p, QLatin1String(line))) << line << "\n" << p.toStdString();
    EXPECT_TRUE(p.contains("O'BRIEN, PATRICK LYNCH"));
    EXPECT_TRUE(p.contains("KS0000815")) << "a charge line";
}

// A name prints and exports with every letter as stored, marked ones included.
TEST_F(PatientSearchReportsTest, AStatementPrintsAndExportsANameWithItsMarks) {
    // The name reaches the report as a value handed to the opener, not from a seeded row.
    const QString name = QStringLiteral("PEÑA-ÁLVAREZ, JOSÉ MÜLLER");
    const QVariantList values{"230801", "", "1200 Acacia Avenue, Riverside City", name,
                              "8 Acacia Lane, San Roque Riverside City, Riverside", "PERSONAL", "00012350",
                              "08/01/2023", "08/10/2023", "202-S", "1,500.00", "09:15 AM", "11:00 AM",
                              "DELA CRUZ, ANA", "08/10/2023", "10:30 AM"};
    ASSERT_TRUE(OpenReportTitled(reportFile("StatementOfAccountPatientsLedgerByDepartment.rpt"), "BILLING", values));
    EXPECT_TRUE(printed().contains(name));
    // The same open report gives both the PDF and the workbook, so the export is not a second
    // opening with other values.
    reporting::Report& report = *session::state().CurrentReport;
    const QString file = dir.filePath(QStringLiteral("statement.xlsx"));
    // Export takes no path or format, so both must be set in the options first.
    report.ExportOptions() = {reporting::DiskFileDestination, reporting::SpreadsheetFormat, file};
    report.Export(false);
    // Cells are joined with a bar, which the name does not contain, so a match lies within one
    // cell and cannot be pieced together from two neighbours.
    QStringList cells;
    for (const testsupport::XlsxSheet& sheet : testsupport::readXlsx(file))
        for (int r = 0; r < sheet.rows.size(); ++r) cells << sheet.texts(r);
    EXPECT_TRUE(cells.join(QLatin1Char('|')).contains(name)) << cells.join(QLatin1Char('|')).toStdString();
}

TEST_F(PatientSearchReportsTest, ConfinementBalancesShowOnlyWhatIsOwed) {
    session::state().CurrentHospNum = QStringLiteral("00012350");
    frmBalanceCheck check;
    check.OpenMainFinancialReport(reportFile("ConfinementBalances.rpt"),
                                  {"O'BRIEN, PATRICK LYNCH", "8 Acacia Lane", "false",
                                   session::state().HospitalAddress, "00012350", ""});
    ASSERT_TRUE(session::state().CurrentReport);
    // The expected title is in mixed case although the session holds the name in capitals.
    EXPECT_EQ(session::state().CurrentReport->ReportTitle(), "Meridian General Hospital");
    for (auto* table : session::state().CurrentReport->DatabaseTables())
        EXPECT_TRUE(table->Location().startsWith("Billing.")) << table->Location().toStdString();
    const QString p = printed();
    for (const char* line : {"Meridian General Hospital", "CONFINEMENT BALANCES", "TOTAL BALANCE 3,450.75"})
        EXPECT_TRUE(hasLine(p, QLatin1String(line))) << line << "\n" << p.toStdString();
    // The row's own sum is checked too: 18,950.75 less 500.00 and 15,000.00 is 3,450.75. The total
    // above is the same figure, so no other balance has been added to it.
    EXPECT_TRUE(hasLine(p, "230801 08/01/2023 08/10/2023 08/10/2023 18,950.75 500.00 15,000.00 3,450.75"))
        << p.toStdString();
}

TEST_F(PatientSearchReportsTest, WorkspaceStatementAndSummaryOfMedicinesRenderFromTheDemo) {
    // The fixture leaves this demo out, and it is added here before either report is opened.
    hospitaldb::seedDialysisSessionDemo(db.conn());
    const QVariantList values{"230801", "1200 Acacia Avenue, Riverside City", "O'BRIEN ,PATRICK LYNCH",
                              "8 Acacia Lane, San Roque, Riverside City, Riverside", "", "", "00012350",
                              "08/01/2023", "08/10/2023", "202-S", "", "09:15AM", "11:00AM"};
    ASSERT_TRUE(OpenReportBilling(reportFile("StatementOfAccountPatientsLedger.rpt"), values));
    ASSERT_TRUE(OpenReportBillingSA(QStringLiteral("HospitalBill"), {"230801"}));
    ASSERT_TRUE(OpenReportBillingSA(QStringLiteral("MedicalFee"), {"230801", 18950.75}));
    // The text is taken now because the next opener puts another report in the session.
    const QString statement = printed();
    // The hospital's name heads it, where the report's title once stood.
    for (const char* line : {"MERIDIAN GENERAL HOSPITAL", "HD - HEMODIALYSIS", "HOSPITAL BILL 18,950.75",
                             "AMOUNT DUE 18,950.75", "Admitted 08/01/2023 09:15AM Room 202-S"})
        EXPECT_TRUE(hasLine(statement, QLatin1String(line))) << line << "\n" << statement.toStdString();

    ASSERT_TRUE(OpenReportHemodialysis(reportFile("SummaryMeds.RPT"),
                                       {"240101B", "DELOS REYES ,MARIO CRUZ", "63", "OPD", "MIGUEL ROXAS SANTOS"}));
    const QString summary = printed();
    for (const char* line : {"SUMMARY OF MEDICINES", "Patient DELOS REYES ,MARIO CRUZ Admission No. 240101B",
                             "1 EPOETIN ALFA 4,000 IU 1 4,000 units SC After each session"})
        EXPECT_TRUE(hasLine(summary, QLatin1String(line))) << line << "\n" << summary.toStdString();
}
