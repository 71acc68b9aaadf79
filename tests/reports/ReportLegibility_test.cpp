// Every report file the program ships, opened on the demo unit as its window
// opens it, written to PDF and read back word by word: no word runs out of its
// cell or into another's, no heading breaks inside a word, and every form
// prints the hospital's name.
#include "ReportCatalogue.h"
#include "ReportLegibility.h"

#include "platform/reporting/PagedReport.h"
#include "platform/reporting/Report.h"
#include "session/Session.h"
#include "support/SessionDb.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include "HemoPaths.h"

namespace {

QString reportsDir() { return QStringLiteral(HEMO_REPORTS_DIR); }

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

// One demo unit for all the files: seeding it is most of the time.
TEST(ReportLegibilityTest, EveryReportFileReadsCleanly)
{
    testsupport::SessionDb db;
    db->pinClock(reporttest::kDemoClock);
    db.seedDemo();
    reporttest::prepareDemoSession();
    const QString hospital = session::state().HospitalName;
    ASSERT_FALSE(hospital.isEmpty());
    QTemporaryDir dir;
    for (const auto& e : reporttest::reportCatalogue()) {
        SCOPED_TRACE((e.file + " (" + e.caller + ")").toStdString());
        ASSERT_TRUE(e.open(reportsDir() + "/" + e.file));
        const auto paged = session::state().CurrentReport->render();
        const QString pdf = dir.filePath("report.pdf");
        paged->writePdf(pdf);
        const QStringList faults = reporttest::legibilityFaults(*paged, pdf, hospital);
        EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.mid(0, 25).join('\n').toStdString();
        session::state().CurrentReport.reset();
    }
}
