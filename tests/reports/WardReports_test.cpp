// The laboratory request form and the ward reports of the nurse's workspace,
// read from the demo unit and written to PDF.
#include "ReportOutput.h"

#include "reports/ReportHelpers.h"

#include "platform/db/Connection.h"
#include "platform/reporting/PagedReport.h"
#include "platform/reporting/Report.h"
#include "session/RequestNumber.h"
#include "session/Session.h"
#include "support/SessionDb.h"
#include "workspace/orders/ExamRequestSave.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include "ReportFile.h"

using reporttest::reportFile;
namespace {


// Each test gets a database seeded with the demo unit and a temporary folder of its own. A test
// opens a report with OpenReport or OpenReportReportsDB, which leave it in the session's
// CurrentReport; printed() then picks it up from there, so it must be called after a successful
// open.
struct WardReportsTest : ::testing::Test {
    testsupport::SessionDb db;
    QTemporaryDir dir;

    WardReportsTest() {
        db.seedDemo();
        // A fixed server clock keeps the tests from depending on the day they run. The census case
        // below passes this same 10 May 2024 as its date.
        db->pinClock(QDateTime(QDate(2024, 5, 10), QTime(9, 15)));
        session::state().RequestRevenueID = QStringLiteral("HD");
    }

    // The open report's text, its runs of blanks shrunk to one.
    QString printed() {
        // A fatal ASSERT cannot be used in a function that returns a value, so the check is
        // recorded here and the test repeated below to leave before the null report is rendered.
        EXPECT_TRUE(session::state().CurrentReport);
        if (!session::state().CurrentReport)
            return {};
        const QString file = dir.filePath("report.pdf");
        // Every call writes over the same file, so the text returned belongs to the report opened
        // last.
        session::state().CurrentReport->render()->writePdf(file);
        return reporttest::lines(reporttest::pdfPages(file).join('\n')).join('\n');
    }
};

} // namespace

TEST_F(WardReportsTest, EachFileShowsItsHeadingAndTheDemoUnitsRows) {
    // The values go to the report by position, blanks included, so their order must follow the
    // file's own fields. reportsDb picks the opener, and row is a text that can only come from the
    // data, not from the layout.
    const struct {
        const char* file; QVariantList values; bool reportsDb; const char* heading; const char* row;
    } kCases[] = {
        {"DietList.RPT", {"", "", "Visual Lumora - Hemodialysis"}, false, "DIET LIST", "Renal diet, low salt"},
        {"CensusByStation_HRV.rpt", {QDate(2024, 5, 10), "3NS"}, true, "CENSUS REPORT BY STATION", "301-A"},
        {"NurseDischargeReport.rpt", {"Visual Lumora - Hemodialysis", "", "", QDate(2024, 4, 26), "HD"}, false,
         "DISCHARGES FOR THE DAY", "238801"},
        {"Nurse_Request.RPT", {"245001"}, false, "LIST OF REQUESTS / ORDERS", "CHEST X-RAY, PA VIEW"},
        {"Posted Medicines.RPT", {"245001"}, false, "LIST OF MEDICINES POSTED", "EPOETIN ALFA 4,000 IU PREFILLED"},
        {"Posted Supplies.RPT", {"245001"}, false, "LIST OF SUPPLIES POSTED", "DIALYZER, HIGH FLUX"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.file);
        // A file that does not open ends the whole test, since there would be no report to read.
        // The text checks below do not stop the loop, so one wrong heading still lets the other
        // files be tried.
        ASSERT_TRUE(c.reportsDb ? OpenReportReportsDB(reportFile(c.file), c.values) : OpenReport(reportFile(c.file), c.values));
        const QString text = printed();
        EXPECT_TRUE(text.contains(QLatin1String(c.heading))) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(c.row))) << text.toStdString();
    }
}

TEST_F(WardReportsTest, LabRequestFormShowsTheSavesLaboratoryLines) {
    workspace::ExamSaveContext ctx;
    ctx.hospNum = QStringLiteral("00012349");
    ctx.idNum = QStringLiteral("245001");
    ctx.patientName = QStringLiteral("RAMOS ,PEDRO GARCIA");
    ctx.user = QStringLiteral("1001");
    ctx.station = QStringLiteral("HD");
    ctx.printRequestForm = true;
    ctx.drawNumber = session::DrawRequestNumber;
    // Read before the save, while the counter still holds the last number used: a counter at 41
    // makes the expected number HD42.
    const QString next =
        QStringLiteral("HD%1").arg(db.scalar("select RequestNum from HemoDialysis..tbNurseHemoSlip").toLongLong() + 1);
    const workspace::ExamSaveResult saved = workspace::saveExamRequests(
        db.conn(), ctx, {{"LB", "LB10", "COMPLETE BLOOD COUNT", "350", "HEM", "Y", "", "", "WB"}});
    ASSERT_EQ(saved.requestNum, next);
    // The room and the accommodation each under its own label: an outpatient's
    // "OPD" and "OPD/HEMODIALYSIS" never read as one room.
    const struct { const char* room; const char* accommodation; const char* kind; const char* shown; } kStays[] = {
        {"301-A", "SEMI-PRIVATE", "In-Patient", "Room 301-A Accommodation SEMI-PRIVATE"},
        {"OPD", "OPD/HEMODIALYSIS", "Out-Patient", "Room OPD Accommodation OPD/HEMODIALYSIS"},
    };
    for (const auto& stay : kStays) {
        SCOPED_TRACE(stay.kind);
        // The request number and the section come from the save's own result, so the form has to
        // find the lines just written and not some row of the demo data.
        const QVariantList values{"", "555-0100", "00012349", "245001", "RAMOS ,PEDRO GARCIA", "76", "M", stay.room,
                                  stay.accommodation, saved.requestNum, "", "STAT", "", "", "TAN, ROBERTO", stay.kind,
                                  "1001", saved.lastSection};
        ASSERT_TRUE(OpenReport(reportFile("LabRequestForm.RPT"), values));
        const QString text = printed();
        EXPECT_TRUE(text.contains("LABORATORY REQUEST FORM")) << text.toStdString();
        // Matches across columns only because printed() shrinks the blanks. The exam was saved
        // with WB and is expected in words here, while STAT is among the values passed in.
        EXPECT_TRUE(text.contains("LB10 COMPLETE BLOOD COUNT HEM WHOLE BLOOD (EDTA) STAT")) << text.toStdString();
        EXPECT_TRUE(text.contains(next));
        EXPECT_TRUE(text.contains(QLatin1String(stay.shown))) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String("Patient Type ") + stay.kind)) << text.toStdString();
    }
}
