/*
 * Opens a small statement file through each report opener and inspects what it leaves in
 * session::state().CurrentReport: table locations, log-on databases, title and parameter values.
 * Openers return only success or failure, so the tests share the report through the session, which
 * the fixture fills before each test. The later tests need no fixture and cover conversion and
 * padding, clinical text, and how report files are found in the program folder.
 */
#include "reports/ReportHelpers.h"

#include "platform/reporting/PagedReport.h"
#include "platform/reporting/Report.h"
#include "platform/ui/MsgBox.h"
#include "session/Session.h"
#include "support/SessionDb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// Four parameter fields of each kind, two tables in two databases, two subreports.
const char* kStatement = R"([report]
title = Statement of Account
[parameter IdNum]
[parameter FromDate]
type = date
[parameter PrintedAt]
type = datetime
[parameter Remarks]
[table Stay]
location = Hemodialysis.dbo.tbHemoMaster
[table Person]
location = Patient_Data.dbo.tbMaster
[layout]
<p>{{IdNum}}</p>
[subreport HospitalBill]
[parameter IdNum]
[table Bill]
location = Hemodialysis.dbo.tbBill
[layout]
<p>bill</p>
[subreport MedicalFee]
[table Fee]
location = Billing.dbo.tbFee
[layout]
<p>fee</p>
)";

// Each test gets a new fixture, so the temporary folder and the statement in it are written afresh
// and removed with it. The session is reached through session::state() and is no member here, so a
// loop that opens several reports must clear or replace the current one itself.
struct HelpersTest : ::testing::Test {
    testsupport::SessionDb db;
    QTemporaryDir dir;
    QString path;

    void SetUp() override
    {
        path = dir.filePath("Statement.rpt");
        QFile f(path);
        // A fatal failure in SetUp keeps the test body from running. The local QFile closes at the
        // end of SetUp, so the text is on disk before an opener reads it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kStatement);
        // Two different values, so that a title taken from the hospital name can be told from one
        // taken from the hospital number.
        session::state().HospitalName = "MERIDIAN GENERAL HOSPITAL";
        session::state().CurrentHospNum = "00012345";
    }

    // Dereferences without a check: call it only after an opener is known to have succeeded. The
    // reference lasts as long as the report it came from.
    static reporting::Report& current() { return *session::state().CurrentReport; }
    static QStringList locations(reporting::Report& r)
    {
        QStringList out;
        for (auto* t : r.DatabaseTables())
            out << t->Location();
        return out;
    }
    static QStringList logOnDatabases(reporting::Report& r)
    {
        QStringList out;
        for (auto* t : r.DatabaseTables())
            out << (t->IsLoggedOn() ? t->LogOnInfo().DatabaseName : QStringLiteral("<none>"));
        return out;
    }
    // One entry per field in file order, an invalid QVariant where no value was set, so the
    // statement's main report gives four.
    static QVariantList values(reporting::Report& r)
    {
        QVariantList out;
        for (auto* f : r.ParameterFields())
            out << f->CurrentValue();
        return out;
    }
};

} // namespace

TEST_F(HelpersTest, EachOpenerPointsLogsOnAndTitlesAsItShould)
{
    const QStringList kept{"Hemodialysis.dbo.tbHemoMaster", "Patient_Data.dbo.tbMaster"};
    // Location and log-on are separate: OpenReportBilling logs on to "Billing" but leaves the
    // locations as the file has them, while OpenReportHemodialysis changes the database part of
    // the locations and logs on with an empty name. The comparison is case-sensitive, so the small
    // "h" in "hemodialysis" counts.
    const struct {
        const char* opener;
        std::function<bool()> open;
        QStringList locations;
        QStringList logOn;
        QString title;
    } kOpeners[] = {
        {"OpenReport", [&] { return OpenReport(path, {}); }, kept, {"", ""}, "Statement of Account"},
        {"OpenReportHemodialysis", [&] { return OpenReportHemodialysis(path, {}); },
         {"hemodialysis.dbo.tbHemoMaster", "hemodialysis.dbo.tbMaster"}, {"", ""}, "Statement of Account"},
        {"OpenReportTitled", [&] { return OpenReportTitled(path, "BILLING", {}); }, kept, {"BILLING", "BILLING"},
         "MERIDIAN GENERAL HOSPITAL"},
        {"OpenReportBilling", [&] { return OpenReportBilling(path, {}); }, kept, {"Billing", "Billing"},
         "Statement of Account"},
        {"OpenReportReportsDB", [&] { return OpenReportReportsDB(path, {}); },
         {"Reports.dbo.tbHemoMaster", "Reports.dbo.tbMaster"}, {"Reports", "Reports"}, "00012345"},
    };
    for (const auto& c : kOpeners) {
        SCOPED_TRACE(c.opener);
        // Without this, a report left by the previous opener could pass for the result of this
        // one.
        session::state().CurrentReport.reset();
        ASSERT_TRUE(c.open());
        ASSERT_TRUE(session::state().CurrentReport);
        EXPECT_EQ(locations(current()), c.locations);
        EXPECT_EQ(logOnDatabases(current()), c.logOn);
        EXPECT_EQ(current().ReportTitle(), c.title);
        for (auto* t : current().DatabaseTables())
            EXPECT_TRUE(t->LogOnInfo().UserID.compare("sa", Qt::CaseInsensitive) != 0);
        EXPECT_EQ(values(current()), QVariantList({{}, {}, {}, {}}));   // an empty list sets no parameter
    }
}

TEST_F(HelpersTest, TheBillingSubreportOpenerWorksInsideTheOpenReport)
{
    ASSERT_TRUE(OpenReportTitled(path, "BILLING", {"245001"}));
    const auto main = session::state().CurrentReport;
    // HospitalBill has one parameter field, so the second value finds no place; MedicalFee has
    // none and still opens when given a value.
    ASSERT_TRUE(OpenReportBillingSA("HospitalBill", {"245001", "ignored"}));
    ASSERT_TRUE(OpenReportBillingSA("MedicalFee", {"245001"}));
    EXPECT_EQ(session::state().CurrentReport, main);   // still the main report
    EXPECT_EQ(locations(current()), QStringList({"Hemodialysis.dbo.tbHemoMaster", "Patient_Data.dbo.tbMaster"}));
    // Asking for the subreport again shows the changes the opener made to it, so they belong to
    // the open report and not to a copy.
    reporting::Report& bill = *current().OpenSubreport("HospitalBill");
    EXPECT_EQ(locations(bill), QStringList({"billing.dbo.tbBill"}));
    EXPECT_EQ(logOnDatabases(bill), QStringList({"billing"}));
    EXPECT_EQ(values(bill), QVariantList({"245001"}));
    EXPECT_EQ(locations(*current().OpenSubreport("MedicalFee")), QStringList({"billing.dbo.tbFee"}));
}

TEST_F(HelpersTest, ValuesGoToTheFieldsByPosition)
{
    const QDate may6(2024, 5, 6);
    const QDateTime stamp(may6, QTime(14, 30, 5));
    // The field's type decides the conversion, not the look of the value: "05/06/2024", month
    // first, stays text in IdNum, becomes 6 May in FromDate and the start of that day in
    // PrintedAt.
    const struct {
        const char* why;
        QVariantList given;
        QVariantList stored;
    } kCases[] = {
        {"fewer values fill the first fields", {"240101B", "05/06/2024"}, {"240101B", may6, {}, {}}},
        {"more values fill every field, the rest unused",
         {"240101B", "05/06/2024", "05/06/2024 14:30:05", "none", "extra", "more"},
         {"240101B", may6, stamp, "none"}},
        {"a date text for a text field stays text", {"05/06/2024", "05/06/2024", "05/06/2024"},
         {"05/06/2024", may6, may6.startOfDay()}},
        {"dates already given pass", {"x", may6, stamp}, {"x", may6, stamp}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        ASSERT_TRUE(OpenReport(path, c.given));
        QVariantList expected = c.stored;
        // Fields beyond the given values stay unset: {"x", may6, stamp} gains one invalid QVariant
        // to match the four fields.
        while (expected.size() < 4)
            expected << QVariant();
        EXPECT_EQ(values(current()), expected);
        EXPECT_EQ(values(current())[1].typeId(), c.given.size() > 1 ? QMetaType::QDate : QMetaType::UnknownType);
    }
}

TEST_F(HelpersTest, FailuresAreShownAndReleaseTheReport)
{
    // The billing opener refuses the same "05/06/2024" that OpenReport converts, so its callers
    // must pass a real date.
    const struct {
        const char* why;
        std::function<bool()> open;
        const char* message;
    } kCases[] = {
        {"missing file", [&] { return OpenReport(dir.filePath("Missing.rpt"), {}); }, "The report file"},
        {"date that is no date", [&] { return OpenReport(path, {"x", "13/45/2024"}); },
         "The value \"13/45/2024\" does not fit the date parameter field \"FromDate\""},
        {"no conversion for the billing opener", [&] { return OpenReportBilling(path, {"x", "05/06/2024"}); },
         "does not fit the date parameter field \"FromDate\""},
        {"subreport the report lacks",
         [&] { return OpenReport(path, {}) && OpenReportBillingSA("RoomCharges", {}); },
         "has no subreport \"RoomCharges\""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        ui::MsgBoxScript boxes;
        EXPECT_FALSE(c.open());
        // Holds for the subreport case too: there OpenReport has already succeeded, and the failed
        // subreport releases the main report with it.
        EXPECT_FALSE(session::state().CurrentReport);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_TRUE(boxes.shown()[0].prompt.contains(QString::fromUtf8(c.message))) << boxes.shown()[0].prompt.toStdString();
        EXPECT_EQ(boxes.shown()[0].buttons, ui::IconCritical);
    }
    // With nothing open, the subreport opener says so.
    ui::MsgBoxScript boxes;
    // Relies on the last case above having left no current report.
    EXPECT_FALSE(OpenReportBillingSA("HospitalBill", {}));
    ASSERT_EQ(boxes.shown().size(), 1u);
    // And the viewer then shows nothing.
    ShowReportViewer(false, "Nothing", false);
    EXPECT_EQ(boxes.shown().size(), 1u);
}

TEST_F(HelpersTest, LogOnReportTableRepointsAndLogsOn)
{
    auto report = reporting::Report::open(path);
    // A reference into the report, so `report` must outlive it.
    reporting::DatabaseTable& t = *report->DatabaseTables()[0];
    LogOnReportTable(t, "STATION");
    EXPECT_EQ(t.Location(), "STATION.dbo.tbHemoMaster");
    EXPECT_TRUE(t.IsLoggedOn());
    EXPECT_EQ(t.LogOnInfo().DatabaseName, "STATION");
}

TEST(ReportSmallHelpers, ConvertAndPad)
{
    EXPECT_EQ(ToDouble("12.5"), 12.5);
    // Thousands commas are dropped; text that is no number, or empty, gives 0 and no error.
    EXPECT_EQ(ToDouble("1,250.50"), 1250.5);
    EXPECT_EQ(ToDouble("abc"), 0);
    EXPECT_EQ(ToDouble(""), 0);

    // The argument is rewritten as well as returned, so the caller's variable changes from null to
    // " " and from 5 to "5".
    QVariant null;
    EXPECT_EQ(NullToSpace(null), " ");
    EXPECT_EQ(null, QVariant(" "));
    QVariant five = 5;
    EXPECT_EQ(NullToSpace(five), "5");
    EXPECT_EQ(five, QVariant("5"));

    // With 1 as the last argument the text is trimmed and filled on the right: "SANTO" gets five
    // spaces to reach 10. Text that is not shorter than the width comes back untrimmed, and 2
    // gives an empty string.
    EXPECT_EQ(PadLeft("  SANTO ", 10, 1), "SANTO     ");
    EXPECT_EQ(PadLeft(" DELOS REYES ", 5, 1), " DELOS REYES ");
    EXPECT_EQ(PadLeft(" ABCDE ", 5, 1), " ABCDE ");   // as long as the width: unchanged
    EXPECT_EQ(PadLeft("SANTOS", 10, 2), "");

    QTemporaryDir dir;
    QFile f(dir.filePath("merlin.acs"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(FileExists(dir.filePath("merlin.acs")));
    EXPECT_FALSE(FileExists(dir.filePath("other.acs")));
    EXPECT_FALSE(FileExists(dir.path()));   // a folder is no file
}

TEST(ReportSmallHelpers, ClinicalTextIsAppendedInItsFormat)
{
    QWidget frmFinal;
    // The first two calls pass no box, so the object names are what lead the helper to it.
    frmFinal.setObjectName("frmFinal");
    auto* box = new QTextEdit(&frmFinal);
    box->setObjectName("rtbClinical");
    frmFinal.show();

    AddClinicalText("Name: ", 10, "DejaVu Sans", 0x000000, true, false);
    AddClinicalText("DELOS REYES", 12, "DejaVu Serif", 0xFF0000, false, false);   // blue, as BGR
    EXPECT_EQ(box->toPlainText(), "Name: DELOS REYES");

    QTextCursor c(box->document());
    // charFormat() describes the character before the position: 2 falls in "Name: ", which fills 0
    // to 5, and 10 falls in the name after it.
    c.setPosition(2);
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(c.charFormat().fontPointSize(), 10);
    c.setPosition(10);
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Normal);
    EXPECT_EQ(c.charFormat().fontPointSize(), 12);
    EXPECT_EQ(c.charFormat().fontFamilies().toStringList(), QStringList({"DejaVu Serif"}));
    EXPECT_EQ(c.charFormat().foreground().color(), QColor(0, 0, 255));

    // With text selected, "before" puts the new text in front of it.
    QTextCursor sel = box->textCursor();
    sel.setPosition(0);
    sel.setPosition(4, QTextCursor::KeepAnchor);
    // textCursor() returns a copy, so the selection of "Name" takes effect only once it is set
    // back.
    box->setTextCursor(sel);
    AddClinicalText(box, "Patient ", 10, "DejaVu Sans", 0, false, true);
    EXPECT_EQ(box->toPlainText(), "Patient Name: DELOS REYES");
}

TEST(ReportSmallHelpers, ReportFilesAreFoundInTheProgramFolder)
{
    EXPECT_EQ(ReportFilePath("DataSheet.rpt"), QCoreApplication::applicationDirPath() + "/Reports/DataSheet.rpt");
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("Reports");
    QFile f(dir.filePath("Reports/ChargeSlip.rpt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[layout]\n<p>slip</p>\n");
    f.close();
    SetProgramFolder(dir.path());
    // The path keeps the caller's spelling; the difference in case is settled when the file is
    // opened.
    EXPECT_EQ(ReportFilePath("Chargeslip.RPT"), dir.path() + "/Reports/Chargeslip.RPT");
    // Opened without regard to case, as the callers write the names.
    EXPECT_EQ(reporting::Report::open(ReportFilePath("Chargeslip.RPT"))->render()->bodyText().trimmed(), "slip");
    // The folder setting outlives this test while the temporary folder does not; an empty value
    // brings back the application's own folder.
    SetProgramFolder({});
    EXPECT_EQ(ProgramFolder(), QCoreApplication::applicationDirPath());
}
