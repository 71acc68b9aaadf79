// The dialysis load report: the demo unit's stored treatment record on one page.
#include "ReportOutput.h"

#include "platform/reporting/PagedReport.h"
#include "platform/reporting/Report.h"
#include "reports/ReportHelpers.h"
#include "session/Session.h"
#include "support/SessionDb.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include "HemoPaths.h"

namespace {

struct DialysisLoadReportTest : ::testing::Test {
    testsupport::SessionDb db;
    QTemporaryDir dir;

    void SetUp() override {
        db->pinClock(QDateTime(QDate(2024, 5, 8), QTime(9, 15)));
        db.seedDemo();
    }
    QStringList printed() {
        const QString file = dir.filePath("report.pdf");
        session::state().CurrentReport->render()->writePdf(file);
        return reporttest::pdfPages(file);
    }
};

TEST_F(DialysisLoadReportTest, OnePageWithTheSessionsRecordForTheNephrologistToSign) {
    ASSERT_TRUE(OpenReportHemodialysis(QStringLiteral(HEMO_REPORTS_DIR "/DialysisLoadReport.RPT"),
                                       {"240101B", "KS1001", "ROSA MENDOZA"}));
    const QStringList pages = printed();
    ASSERT_EQ(pages.size(), 1);
    const QString& page = pages[0];
    EXPECT_TRUE(page.contains("HEMODIALYSIS TREATMENT RECORD"));
    EXPECT_TRUE(page.contains("KS1001"));
    EXPECT_TRUE(page.contains("05/06/2024"));
    EXPECT_TRUE(page.simplified().contains(QStringLiteral("☒ Lower Ext. grade 1 bipedal")));
    EXPECT_TRUE(page.contains("Muscle cramps; saline 100 mL given."));
    EXPECT_TRUE(page.contains("150/90"));
    EXPECT_TRUE(page.contains("Nephrologist"));
    EXPECT_TRUE(page.contains("ROSA MENDOZA"));
    EXPECT_EQ(page.count("HEMODIALYSIS TREATMENT RECORD"), 1);
    EXPECT_FALSE(page.contains("No treatment record was found"));
}

// A check the nurse left blank reads as not done ("—"), never as done: each
// safety check and dialysate value stands under its caption with what the sheet
// stored for it.
TEST_F(DialysisLoadReportTest, EachSafetyCheckShowsWhatTheSheetStoredOrADashWhenBlank) {
    const auto print = [this] {
        EXPECT_TRUE(OpenReportHemodialysis(QStringLiteral(HEMO_REPORTS_DIR "/DialysisLoadReport.RPT"),
                                           {"240101B", "KS1001", "ROSA MENDOZA"}));
        const QStringList pages = printed();
        EXPECT_EQ(pages.size(), 1);
        return pages.join(QLatin1Char(' ')).simplified();   // as read, not as spaced
    };
    const QString all = print();
    EXPECT_TRUE(all.contains("SAFETY CHECKS"));
    EXPECT_TRUE(all.contains("COND TEMP INTRLK BYPASS BLEAK AIRDTK")) << all.toStdString();
    EXPECT_TRUE(all.contains("ok ok ok ok ok ok 140 35 2.0 2.5 100 36.5 14.0")) << all.toStdString();
    EXPECT_EQ(all.count(QStringLiteral("—")), 1) << "only the ID the demo sheet left blank";

    // Nothing ticked on the sheet: blank, blanks only, or never written.
    db.exec("update Hemodialysis..tbHemodialysisResultEntry set SCCond = '', SCTemp = '  ', SCIntrlk = null, "
            "SCByPass = '', SCBleak = '', SCAirDTK = null, DialysateNa = '', DialysateBIC = null, DialysateK = '', "
            "DialysateCa = '', DialysateDex = '', DialysateT = '', DialysateCond = '' where RequestNum = 'KS1001'");
    const QString none = print();
    EXPECT_EQ(none.count(QStringLiteral("—")), 14) << none.toStdString();
    EXPECT_FALSE(none.contains("ok ok")) << none.toStdString();

    // Some done, some not: each box says which.
    db.exec("update Hemodialysis..tbHemodialysisResultEntry set SCCond = 'ok', SCBleak = 'neg', DialysateK = '2.0' "
            "where RequestNum = 'KS1001'");
    const QString some = print();
    EXPECT_EQ(some.count(QStringLiteral("—")), 11);
    EXPECT_TRUE(some.contains(QStringLiteral("ok — — — neg — — — 2.0"))) << some.toStdString();
}

// The assessment as the nurse left it: every tick box prints with its box, ticked
// or not, so that an unticked row reads as not done; a value not written is "—".
TEST_F(DialysisLoadReportTest, EveryTickBoxPrintsWithItsBoxAndABlankValueAsADash) {
    db.exec("update Hemodialysis..tbHemodialysisResultEntry set Arrived = '', ArrAmbulatory = '0', LOCAlert = '0', "
            "LOCConfused = '1', LOCOthers = '1', LOCText = 'slow to answer', Prime = null, Resid = '', ID1 = '', "
            "ID2 = null, PreDialysisNurse = '', PDEvalAccessCare = '0', PDEvalDischarge = '', PDEvalNurse = '  ' "
            "where RequestNum = 'KS1001'");
    ASSERT_TRUE(OpenReportHemodialysis(QStringLiteral(HEMO_REPORTS_DIR "/DialysisLoadReport.RPT"),
                                       {"240101B", "KS1001", "ROSA MENDOZA"}));
    const QStringList pages = printed();
    ASSERT_EQ(pages.size(), 1);
    const QString page = pages[0].simplified();
    for (const char* printed : {"Arrived — ☐ Ambulatory ☐ Wheel Chair ☐ Gait",
                                "LOC ☐ Alert ☒ Confused ☐ Drowsy ☐ Stupor ☒ slow to", "Prime / Resid —",
                                "ID — HD Nurse — SAFETY CHECKS", "Access Care ☐",
                                "Discharge — ☒ Ambulatory", "HD Nurse — "})
        EXPECT_TRUE(page.contains(QString::fromUtf8(printed))) << printed << "\n" << page.toStdString();
}

TEST_F(DialysisLoadReportTest, ASessionWithoutARecordSaysSo) {
    ASSERT_TRUE(OpenReportHemodialysis(QStringLiteral(HEMO_REPORTS_DIR "/DialysisLoadReport.RPT"),
                                       {"240101B", "KS9999", "ROSA MENDOZA"}));
    const QStringList pages = printed();
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_TRUE(pages[0].contains("No treatment record was found"));
}

// The treatment sheet's report: the demo unit's stored sheet, its heading once
// and its one sheet with the readings.
TEST_F(DialysisLoadReportTest, TheTreatmentSheetReportShowsTheStoredSheet) {
    ASSERT_TRUE(OpenReportHemodialysis(QStringLiteral(HEMO_REPORTS_DIR "/TreatmentSheetReport.RPT"), {"1"}));
    const QStringList pages = printed();
    ASSERT_EQ(pages.size(), 1);
    const QString& page = pages[0];
    EXPECT_EQ(page.count("HEMODIALYSIS TREATMENT SHEET"), 1);
    EXPECT_TRUE(page.contains("NAVARRO, JOSE PASCUAL"));
    EXPECT_TRUE(page.contains("Dose: 2:0:5:0:5:1"));
    EXPECT_TRUE(page.contains("Continue present dialysis prescription."));
    EXPECT_TRUE(page.contains("2100"));
    EXPECT_FALSE(page.contains("No treatment sheet has this number."));

    ASSERT_TRUE(OpenReportHemodialysis(QStringLiteral(HEMO_REPORTS_DIR "/TreatmentSheetReport.RPT"), {""}));
    EXPECT_TRUE(printed().join(" ").contains("No treatment sheet has this number."));
}

} // namespace
