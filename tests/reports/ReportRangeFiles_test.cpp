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

namespace {

QString reportFile(const QString& name)
{
    return QStringLiteral(HEMO_REPORTS_DIR "/") + name;
}

// The demo unit seeded on this day: its month of lines runs back from here.
const QDate kToday(2026, 3, 10);

struct ReportRangeFilesTest : ::testing::Test {
    testsupport::SessionDb db;
    QTemporaryDir dir;

    void SetUp() override
    {
        db->pinClock(QDateTime(kToday, QTime(15, 30)));
        db.seedDemo();
    }

    // The text of CurrentReport's pages, lines joined by a newline.
    QString printed()
    {
        if (!session::state().CurrentReport)
            return {};
        const QString file = dir.filePath("report.pdf");
        session::state().CurrentReport->render()->writePdf(file);
        return reporttest::lines(reporttest::pdfPages(file).join('\n')).join('\n');
    }
};

QString day(int offset)
{
    return kToday.addDays(offset).toString("MM/dd/yyyy");
}

} // namespace

// Every file with the values its opener hands over: the hospital's heading,
// the period and one line of data on its pages.
TEST_F(ReportRangeFilesTest, EveryFileShowsHeadingPeriodAndData)
{
    const QString name = "MERIDIAN GENERAL HOSPITAL", address = "1200 Acacia Avenue, Riverside City";
    const struct {
        const char* file;
        QVariantList values;
        QStringList expected;
    } kCases[] = {
        {"HemoLogbook.rpt", {name, address, day(-30), day(0)},
         {name, "HEMODIALYSIS LOGBOOK REPORT", "Period: " + day(-30) + " to " + day(0),
          "C7022K DELOS REYES, MARIO CRUZ 269001B OPD 21001 DIALYZER, HIGH FLUX 1.6 SQ M 1 1,350.00"}},
        {"CensusAll.rpt", {day(0) + " 00:00:00", day(0) + " 23:59:59"},
         {"Meridian General Hospital", "CENSUS OF HEMODIALYSIS PATIENTS",
          "From " + day(0) + " 12:00 AM to " + day(0) + " 11:59 PM",
          "9002 BAUTISTA, ELENA SORIANO F 68 00012346 269002B OUT OPD " + day(0) + " 08:15 AM DR. CLARISSA VILLANUEVA",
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
         {name, "MEDICAL CERTIFICATE", "MARIO CRUZ DELOS REYES", "underwent 6 hemodialysis session(s)",
          day(-14) + " to " + day(0), day(0) + " 11:30 AM 269001B 1001 M-03 FX80 64.5 62.4",
          "maintenance hemodialysis three times a week"}},
        {"StockCardReport.rpt", {name, address, day(0), day(0), "CS"},
         {name, "STOCK CARD REPORT (CS)", "Period: " + day(0) + " to " + day(0),
          "21002 BLOODLINE SET, ARTERIAL AND VENOUS (SET)",
          day(0) + " 12:05 PM C7023K BAUTISTA, ELENA 269002B 0 1 -520.00 CM0301"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(OpenReport(reportFile(c.file), c.values));
        const QString text = printed();
        for (const QString& line : c.expected)
            EXPECT_TRUE(text.contains(line)) << line.toStdString() << "\n" << text.toStdString();
    }
}
