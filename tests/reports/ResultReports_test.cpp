// The seven result reports of the workspace's results tabs, drawn from the demo
// unit's results and written to PDF.
#include "ReportOutput.h"

#include "reports/ReportHelpers.h"

#include "platform/reporting/PagedReport.h"
#include "platform/reporting/Report.h"
#include "platform/db/Connection.h"
#include "session/Session.h"
#include "support/SessionDb.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>
#include "ReportFile.h"

using reporttest::reportFile;
namespace {


// Opens each result report on a freshly seeded demo database, renders it to a file in a temporary
// directory and checks what can be read back from that file. The report passes through shared
// session state: OpenReport leaves it in CurrentReport, and the tests and printed() render it from
// there, so a test must open its report successfully first. Most checks look for text in the PDF;
// weight, chart size and colour are checked on the rendered body or the rich text instead.
struct ResultReportsTest : ::testing::Test {
    testsupport::SessionDb db;
    QTemporaryDir dir;

    void SetUp() override {
        // Pinned before the seeding, so that whatever the seed or a report takes from this clock
        // is the same on every run.
        db->pinClock(QDateTime(QDate(2024, 5, 10), QTime(9, 0)));
        db.seedDemo();
    }
    // Returns the text of all pages joined by line breaks. EXPECT_TRUE records a missing report
    // but does not stop, so the check after it returns an empty string before the pointer is used.
    // Each call renders again and writes over the same report.pdf.
    QString printed() {
        EXPECT_TRUE(session::state().CurrentReport);
        if (!session::state().CurrentReport)
            return {};
        const QString file = dir.filePath("report.pdf");
        session::state().CurrentReport->render()->writePdf(file);
        return reporttest::pdfPages(file).join('\n');
    }
};

} // namespace

TEST_F(ResultReportsTest, RadiologyResultPrintsTheInterpretationWithItsBold) {
    // The values go by position. The patient, the finding and the doctor checked below are not
    // among them, so their presence in the print shows that the report read them itself.
    const QVariantList values{"RADIOLOGY SECTION", "MERIDIAN GENERAL HOSPITAL", "1200 Acacia Avenue", "1001",
                              "XR24-00112", "1001", "Radiologist", "05/06/2024 03:30:00 PM", "240101B", "XR",
                              "XR24-00112", "INTERPRETATION", "05/06/2024 03:30:00 PM"};
    ASSERT_TRUE(OpenReport(reportFile("radioresult.rpt"), values));
    // Kept for the weight check below, since the text from printed() carries no fonts.
    const auto paged = session::state().CurrentReport->render();
    const QString text = printed();
    EXPECT_TRUE(text.contains("RADIOLOGY SECTION"));
    EXPECT_TRUE(text.contains("MARIO CRUZ DELOS REYES"));
    EXPECT_TRUE(text.contains("Cardiomegaly with pulmonary congestion."));
    EXPECT_TRUE(text.contains("ANTONIO QUIMPO DELA PAZ"));
    // A failed find gives a null cursor, hence the ASSERT before its format is read. The cursor
    // ends after the match, so charFormat() is that of the colon.
    const QTextCursor impression = paged->body().find(QStringLiteral("IMPRESSION:"));
    ASSERT_FALSE(impression.isNull());
    EXPECT_GE(impression.charFormat().fontWeight(), QFont::Bold);
}

TEST_F(ResultReportsTest, TabularTablePrintsOneColumnPerResultDayAndTheRepeatedTestInOneCell) {
    ASSERT_TRUE(OpenReport(reportFile("LabResultPrinting-Tabular.rpt"),
                           {"00012345", "", "M", "63", "SANTOS, MIGUEL", "", "", "", "AB+"}));
    const QString text = printed();
    EXPECT_TRUE(text.contains("MARIO CRUZ DELOS REYES")) << "a visit hands over no name: the report reads it";
    EXPECT_TRUE(text.contains("BLOOD CHEMISTRY"));
    EXPECT_TRUE(text.contains("HEMATOLOGY"));
    EXPECT_TRUE(text.contains("POTASSIUM (3.5 - 5.1)"));
    // Checks only that each day is printed somewhere, not the order of the columns.
    for (const char* day : {"06/06/23", "12/06/23", "05/06/24"})
        EXPECT_TRUE(text.contains(QLatin1String(day))) << day;
    EXPECT_TRUE(text.contains("5.3, 5.9")) << "March's two potassium results share a cell";
}

TEST_F(ResultReportsTest, GraphDrawsTheTestsResultsWithTheNormalRange) {
    ASSERT_TRUE(OpenReport(reportFile("LaboratoryResult_InTabularFormat_Graph.rpt"), {"240101B", "LT003"}));
    const QString text = printed();
    EXPECT_TRUE(text.contains("POTASSIUM"));
    EXPECT_TRUE(text.contains("Results and normal range")) << "the chart is drawn";
    EXPECT_TRUE(text.contains("5.9"));
}

// The graph's rich text holds the chart as the paper draws it: a picture of the chart's
// size (220 by 85 mm), in PNG, above the table of results, so that a word processor shows it.
TEST_F(ResultReportsTest, GraphsRichTextHoldsTheChartAsAPicture) {
    ASSERT_TRUE(OpenReport(reportFile("LaboratoryResult_InTabularFormat_Graph.rpt"), {"240101B", "LT003"}));
    const QString file = dir.filePath("graph.rtf");
    session::state().CurrentReport->render()->writeRichText(file);
    const QByteArray rtf = reporttest::fileBytes(file);
    const auto pictures = reporttest::rtfPictures(rtf);
    // Must stop here on a mismatch, because first() needs a picture in the list.
    ASSERT_EQ(pictures.size(), 1);
    const auto& chart = pictures.first();
    EXPECT_EQ(chart.kind, "pngblip");
    // An inch is 25.4 mm or 1440 twips: 220 mm gives 12472 and 85 mm gives 4819. The tolerance of
    // 2 allows for rounding on the writer's side.
    const auto twips = [](double mm) { return qRound(mm / 25.4 * 1440); };
    EXPECT_NEAR(chart.twips.width(), twips(220), 2);
    EXPECT_NEAR(chart.twips.height(), twips(85), 2);
    QImage image;
    ASSERT_TRUE(image.loadFromData(chart.data, "PNG")) << "the picture is a PNG that decodes";
    EXPECT_EQ(image.size(), chart.pixels);
    EXPECT_NEAR(double(image.width()) / image.height(), 220.0 / 85.0, 0.01);
    // The chart is drawn in it: its first series' blue, beside the white of the paper.
    int blue = 0;
    // Only the exact colour counts, so pixels blended at a line's edges are left out.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            blue += image.pixelColor(x, y) == QColor(31, 92, 168);
    // A line one pixel thick across the whole picture would give about one blue pixel per column;
    // the count must exceed that.
    EXPECT_GT(blue, image.width()) << "a line of the results across the chart";
    // A missing heading gives -1 and fails here too.
    EXPECT_LT(rtf.indexOf("\\pict"), rtf.indexOf("Result Date\\cell")) << "the chart stands above the table";
}

TEST_F(ResultReportsTest, EachHeartFormPrintsItsSignedResult) {
    // The apostrophe, the accented letters and the space before the comma must all reach the PDF
    // unchanged.
    const QString name = QString::fromUtf8("O'NEIL-PEÑA ,JOSÉ CRUZ");
    const QString address = QStringLiteral("12 Mabini Street, San Roque");
    // The order of the values differs by form: the request number comes first for
    // rptVenousLower.RPT and second for the others, and rptECG.RPT takes 00012345 before the name.
    const struct { const char* file; const char* request; QVariantList values; const char* finding; } kForms[] = {
        {"2decho1.RPT", "HS24-0031", {"", "HS24-0031", "NURSE ONE", name, "63", "M", "Married", "OPD", "TAN", "HS001",
                                       address, "00012345"}, "Ejection fraction"},
        {"rptVenousLower.RPT", "HS24-0032", {"HS24-0032", "", "NURSE ONE", name, "63", "M", "", "TAN", "OPD", "HS001",
                                              address}, "Left leg"},
        {"rptcerebro.RPT", "HS24-0033", {"", "HS24-0033", "NURSE ONE", name, "63", "M", "", "TAN", "OPD", "HS001",
                                          address, "00012345"}, "Vertebral arteries"},
        {"rptECG.RPT", "HS24-0034", {"", "HS24-0034", "NURSE ONE", "00012345", name, "63", "M", "OPD", "", "HS001",
                                      address}, "QT interval"},
    };
    for (const auto& f : kForms) {
        SCOPED_TRACE(f.file);
        session::db().call(QStringLiteral("STATION..sp_Nurse_GetCerebroResult"), {QLatin1String(f.request)});
        // A form that fails to open ends the whole test, so the forms after it are not tried; the
        // trace names the one that failed.
        ASSERT_TRUE(OpenReport(reportFile(f.file), f.values));
        const QString text = printed();
        EXPECT_TRUE(text.contains(name));
        // Neither the finding nor the signing doctor is handed over in the values, so both must
        // come from the stored result.
        EXPECT_TRUE(text.contains(QLatin1String(f.finding)));
        EXPECT_TRUE(text.contains("DR. RAFAEL MAGSAYSAY")) << "signed by the cardiologist";
        EXPECT_TRUE(text.contains("FINDINGS"));
    }
}
