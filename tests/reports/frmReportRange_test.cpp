// The report range window, its census chooser and its procedure picker, driven
// as a user drives them on the demo unit.
#include "reports/frmCensus.h"
#include "reports/frmProcedures.h"
#include "reports/frmReport.h"
#include "reports/frmReportRange.h"
#include "reports/frmReportviewer.h"
#include "reports/ReportHelpers.h"

#include "ReportOutput.h"
#include "platform/components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "platform/reporting/PagedReport.h"
#include "platform/reporting/Dialogs.h"
#include "platform/reporting/Report.h"
#include "platform/reporting/ReportViewer.h"
#include "platform/ui/ListView.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "session/Session.h"
#include "support/SessionDb.h"
#include "support/SignIn.h"
#include "support/ModalAnswers.h"
#include "support/ScopedEnv.h"
#include "support/WidgetDriver.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QMap>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>
#include "HemoPaths.h"

using testsupport::find;
using testsupport::prompts;

namespace {

// The one day that the server clock, the sign-in and every expected range are counted from; moving
// it moves them all together.
const QDate kReportDay(2026, 3, 10);

// What a viewer was shown with.
struct Shown {
    // The file is kept without its folder, so the expected names hold wherever the reports are
    // stored.
    QString file, caption;
    bool groupTree = false;
    QVariantList values;
};

// When the report viewer comes up: reads its file, caption, group tree and values into `shown`, then closes it.
void readViewerInto(Shown& shown) {
    // Must be called before the step that opens the viewer, because that step does not return
    // until the viewer is closed. The lambda keeps a reference to `shown`, which therefore has to
    // outlive the viewer.
    testsupport::whenModal([&shown](QWidget* viewer) {
        auto* v = qobject_cast<frmReportviewer*>(viewer);
        shown.file = QFileInfo(v->CRViewer1->ReportSource()->fileName()).fileName();
        shown.caption = v->windowTitle();
        shown.groupTree = v->CRViewer1->groupTreeShown();
        for (auto* field : v->CRViewer1->ReportSource()->ParameterFields())
            shown.values << field->CurrentValue();
        // Closing comes last: it ends the modal wait and lets the loader that opened the viewer go
        // on, and everything needed has been copied out by then.
        v->close();
    });
}

// Signs the demo nurse in on a seeded test database and fills the session with the site's values
// that the reports print. Tests get the shared range window from open() and press its View button
// through view(), which returns what each viewer held. Whatever a test leaves of the window is
// removed in TearDown, so the next test starts from a new one.
struct ReportRangeTest : ::testing::Test {
    testsupport::SessionDb db;
    // Declared after db because it is built from it; members are made in this order and destroyed
    // in reverse.
    testsupport::ComponentOnTestDb component{db};
    QTemporaryDir dir;

    void SetUp() override
    {
        // The clock and the sign-in below use the same moment, 15:30 on the report day, so the
        // window's default dates can be compared with kReportDay.
        db->pinClock(QDateTime(kReportDay, QTime(15, 30)));
        db.seedDemo();
        // The loaders open the report files where they are kept.
        SetProgramFolder(QFileInfo(HEMO_REPORTS_DIR).absolutePath());
        // A failed sign-in stops here and the test body is not run, since the loaders read the
        // current user from the session.
        ASSERT_TRUE(testsupport::signInDemoNurse(QDateTime(kReportDay, QTime(15, 30))));
        auto& s = session::state();
        s.HospitalName = "MERIDIAN GENERAL HOSPITAL";
        s.HospitalAddress = "1200 Acacia Avenue, Riverside City";
        s.ChargeslipSuffix = "K";
        s.StockReportLocation = "CS";
        s.ClientCode = "DEMO";
    }

    void TearDown() override
    {
        // The window is shared and would carry its dates and filter into the next test. It is
        // deleted here while the database members still exist, as they are destroyed only after
        // TearDown.
        if (frmReportRange* w = frmReportRange::current())
            delete w;
        SetProgramFolder({});
    }

    // The shared window as an opener shows it.
    frmReportRange* open(int type, const QString& what = {}, const QString& idNum = {})
    {
        // instance() hands back the shared window, so a test that wants fresh defaults deletes the
        // old one first. The type, letter and patient are set before show() so that the window
        // comes up already knowing its report.
        frmReportRange* w = frmReportRange::instance();
        w->setReportType(type);
        w->WhatReport = what;
        w->WhatIDnum = idNum;
        w->show();
        return w;
    }

    // Presses View and records every viewer it brings up (closed at once).
    std::vector<Shown> view(frmReportRange* w)
    {
        // The click on View blocks while a modal viewer is up, so the viewer has to be read from
        // inside its event loop. A timer looks every 20 ms for an active viewer, records it and
        // closes it, which lets the click return. With no viewer the list stays empty.
        std::vector<Shown> shown;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&shown] {
            auto* v = qobject_cast<frmReportviewer*>(QApplication::activeModalWidget());
            // A viewer that is still disabled is left for a later tick; reading it now would
            // record a report that is not complete.
            if (!v || !v->isEnabled())
                return;   // none, or one still reading its report
            Shown s;
            const auto report = v->CRViewer1->ReportSource();
            s.file = report ? QFileInfo(report->fileName()).fileName() : QString();
            s.caption = v->windowTitle();
            s.groupTree = v->CRViewer1->groupTreeShown();
            // A viewer without a report is still recorded, with an empty file name and no values,
            // so it shows up in the count.
            if (report)
                for (auto* field : report->ParameterFields())
                    s.values << field->CurrentValue();
            shown.push_back(s);
            v->close();
        });
        // Started before the click, as nothing after the click runs until the last viewer is
        // closed.
        watch.start(20);
        w->cmdView->click();
        return shown;
    }
};


// Days counted from the report day as a parameter value: date(-3) is 7 March 2026 and date(0) is
// 10 March.
QVariant date(int offset) { return kReportDay.addDays(offset); }

} // namespace

TEST_F(ReportRangeTest, LoadsWithTheServerDateAndTheShortLayout)
{
    frmReportRange* w = open(1, "A");
    EXPECT_EQ(w->windowTitle(), "Range");
    // The expected date is the pinned one, so a window that took the workstation's own date would
    // fail here.
    EXPECT_EQ(w->dtpStartDate->date(), kReportDay);
    EXPECT_EQ(w->dtpEndDate->date(), kReportDay);
    EXPECT_EQ(w->dtpTime0->time(), QTime(0, 0, 0));
    EXPECT_EQ(w->dtpTime1->time(), QTime(23, 59, 59));
    EXPECT_FALSE(w->dtpTime0->isVisible());
    EXPECT_FALSE(w->dtpTime1->isVisible());
    EXPECT_FALSE(w->Frame2->isVisible());
    // The short layout is recognised by the button's place: with the times and the filter hidden,
    // View sits at 1560 twips.
    EXPECT_EQ(w->cmdView->y(), ui::twips(1560));

    // The site whose daily transaction report takes times and a filter.
    delete w;
    // The client code is changed while no window exists, so the next open() builds one that reads
    // the new code. Changing it under a live window would not test the layout made on loading.
    session::state().ClientCode = "VNB";
    w = open(4);
    EXPECT_TRUE(w->dtpTime0->isVisible());
    EXPECT_TRUE(w->Frame2->isVisible());
    // 2670 less 405 gives 2265 twips; the window with times and filter has to be taller than that.
    EXPECT_GT(w->height(), ui::twips(2670 - 405));
}

// Each report type and letter with the file it opens, the values in the file's
// order, the viewer's caption and its group tree.
TEST_F(ReportRangeTest, ViewOpensTheLoaderOfTheReportType)
{
    const QString name = "MERIDIAN GENERAL HOSPITAL", address = "1200 Acacia Avenue, Riverside City";
    const QVariant start = date(-3), end = date(0);
    // The daily transaction report (type 4) runs from the first second of the start day to the
    // last of the end day: 7 March 00:00:00 to 10 March 23:59:59. Type 6 opens the same file but
    // is expected to pass midnight for both ends.
    const QVariant startTime = QDateTime(kReportDay.addDays(-3), QTime(0, 0)), endTime = QDateTime(kReportDay, QTime(23, 59, 59));
    const struct {
        int type; const char* what; const char* file; QVariantList values; const char* caption; bool tree;
    } kCases[] = {
        {1, "A", "KidneyAudit.rpt", {start, end, "A", "1001", "HEMODIALYSIS AUDIT REPORT ALLPATIENT", name, address}, "Audit Report", false},
        {1, "I", "KidneyAudit.rpt", {start, end, "I", "1001", "HEMODIALYSIS AUDIT REPORT INPATIENT", name, address}, "Audit Report", false},
        {1, "O", "KidneyAudit.rpt", {start, end, "O", "1001", "HEMODIALYSIS AUDIT REPORT OUTPATIENT", name, address}, "Audit Report", false},
        {1, "C", "KidneyAudit.rpt", {start, end, "C", "1001", "HEMODIALYSIS AUDIT REPORT CASHPATIENT", name, address}, "Audit Report", false},
        {2, "A", "Monthly_Report.rpt", {name, address, "Hemodialysis Monthly Report", start, end, "K", "ALL PATIENT"}, "Monthly Report", false},
        {2, "I", "Monthly_Report_INPATIENT.rpt", {name, address, "Hemodialysis Monthly Report", start, end, "K", "INPATIENT"}, "Monthly Report", false},
        {2, "O", "Monthly_Report_OUTPATIENT.rpt", {name, address, "Hemodialysis Monthly Report", start, end, "K", "OUTPATIENT"}, "Monthly Report", false},
        {2, "C", "Monthly_Report_CashPATIENT.rpt", {name, address, "Hemodialysis Monthly Report", start, end, "K", "CASH PATIENT"}, "Monthly Report", false},
        {7, "D", "MedicHemoReport.rpt", {"00012345", start, end, name, address}, "Monthly Report", false},
        {7, "E", "HemoCertifcate.rpt", {"00012345", start, end, name, address}, "Hemo Patient Certificate", false},
        // The patient's log book: the file's own order, the patient last.
        {7, "L", "HemoLogbook.rpt", {name, address, start, end, "00012345"}, "Hemo Logbook Report", false},
        {3, "", "UnpaidAssessmentReport.rpt", {name, address, session::state().CurrentUser->EmployeeName(), start, end}, "Unpaid Assessment Report (Daily)", false},
        {4, "", "DailyTransactionReport.rpt", {startTime, endTime, "K", address, name, "HEMODIALYSIS TRANSACTION REPORT"}, "Daily Transaction Report", false},
        {5, "", "AdjustmentReport.rpt", {start, end, address, "HEMODIALYSIS TRANSACTION REPORT", "K"}, "Adjustment Report", false},
        {6, "", "DailyTransactionReport.rpt", {QDateTime(kReportDay.addDays(-3), QTime(0, 0)), QDateTime(kReportDay, QTime(0, 0)), "K", address, name, "HEMODIALYSIS TRANSACTION REPORT"}, "Monthly Transaction Report", false},
        {8, "", "StockCardReport.rpt", {name, address, start, end, "CS"}, "Stocks On Hand Report", true},
        {10, "", "CommissionReport.rpt", {name, address, start, end}, "Hemodialysis Commission Report", true},
        {11, "L", "HemoLogbook.rpt", {name, address, start, end}, "Hemodialysis Logbook Report", true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.type).arg(c.what).toStdString());
        frmReportRange* w = open(c.type, c.what, "00012345");
        // Only the start is moved, to 7 March; the end keeps the default of 10 March. The two
        // dates then differ, so a loader that swapped them or passed one twice would be caught.
        w->dtpStartDate->setDate(kReportDay.addDays(-3));
        const auto shown = view(w);
        // Fatal, because the lines below index the first viewer; it also catches a type that opens
        // two.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].file, c.file);
        EXPECT_EQ(shown[0].caption, c.caption);
        EXPECT_EQ(shown[0].groupTree, c.tree);
        // Fields the loader leaves out stay empty (the log book's patient, for the whole unit).
        EXPECT_EQ(shown[0].values.mid(0, c.values.size()), c.values);
        // The log book shows why: opened for one patient (type 7, L) it gets five values, for the
        // whole unit (type 11) only four, and the fifth field must then be empty instead of
        // keeping a patient.
        for (const QVariant& rest : shown[0].values.mid(c.values.size())) EXPECT_TRUE(rest.toString().isEmpty());
        // The loader has to let go of the session's report once the viewer is closed.
        EXPECT_FALSE(session::state().CurrentReport);
        // Each case needs its own window, otherwise the start date and letter of this one would
        // carry over.
        delete w;
    }
}

TEST_F(ReportRangeTest, ViewGuardsAndUnknownChoicesMakeNothing)
{
    // Only the reversed range is answered with a message: an offset of 1 puts the start on 11
    // March, after the end on 10 March. The unknown types and letters must end silently, with no
    // viewer and no prompt.
    const struct { const char* why; int type; const char* what; int startOffset; QStringList messages; } kCases[] = {
        {"start after end", 1, "A", 1, {"End date must be greater than start date."}},
        {"a type outside 1 to 11", 12, "A", 0, {}},
        {"type 0", 0, "A", 0, {}},
        {"an audit of no known patients", 1, "X", 0, {}},
        {"a monthly report of no known patients", 2, "Z", 0, {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        // Made before View is pressed so that it catches the message boxes; an empty list of
        // prompts then proves that none came up.
        ui::MsgBoxScript boxes;
        frmReportRange* w = open(c.type, c.what);
        w->dtpStartDate->setDate(kReportDay.addDays(c.startOffset));
        EXPECT_TRUE(view(w).empty());
        EXPECT_EQ(prompts(boxes), c.messages);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);   // the pointer is restored
        delete w;
    }
}

TEST_F(ReportRangeTest, TheFilteredTransactionReportNeedsAnItemCode)
{
    session::state().ClientCode = "VNB";
    frmReportRange* w = open(4);
    // A department alone is not enough for the filtered report. The first View must stop with the
    // prompt and open nothing; the same window then goes through once the item code is filled in.
    w->txtRevenueID->setText("LB");
    w->txtRevenue->setText("LABORATORY");
    {
        ui::MsgBoxScript boxes;
        EXPECT_TRUE(view(w).empty());
        EXPECT_EQ(prompts(boxes), QStringList{"Please Choose Item Code."});
        EXPECT_EQ(boxes.shown()[0].title, "Message");
    }
    w->txtItemCode->setText("LB10");
    w->dtpTime0->setTime(QTime(10, 0));
    ASSERT_EQ(w->dtpStartDate->date(), w->dtpEndDate->date());   // equal dates make the one day's report
    const auto shown = view(w);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].file, "DailyTransactionReportRevenues.rpt");
    // The time typed in the window reaches the report: the start is 10:00 on the day, not
    // midnight.
    EXPECT_EQ(shown[0].values.value(0), QVariant(QDateTime(kReportDay, QTime(10, 0))));
    // mid(5) takes everything from the sixth value on, so this checks the two filter values and
    // also that nothing follows them, seven in all.
    EXPECT_EQ(shown[0].values.mid(5), (QVariantList{"LB", "LB10"}));

    w->cmdClear->click();
    for (QLineEdit* box : {w->txtRevenueID, w->txtRevenue, w->txtItemCode, w->txtProcedureName})
        EXPECT_TRUE(box->text().isEmpty());
}

TEST_F(ReportRangeTest, CensusPrintsTheChosenReportForWholeDays)
{
    frmReportRange* w = open(9);
    // A range of two days, 9 to 10 March, so that the start and the end can be told apart in the
    // values below.
    w->dtpStartDate->setDate(kReportDay.addDays(-1));
    const struct { int option; const char* file; const char* caption; } kCases[] = {
        {-1, "CensusAll.rpt", "Report 1"},   // as it opens
        {1, "CensusByStation.rpt", "Report 2"},
        {2, "CensusByAdmission.rpt", "Report 3"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.file);
        const QString pdf = dir.filePath(QString::fromLatin1(c.file) + ".pdf");
        // Takes the place of the printer for this case: what is printed goes to the file `pdf`,
        // and the script counts direct prints and dialogs separately.
        reporting::PrintDialogScript printer{pdf};
        Shown shown;
        bool sawCensus = false;
        testsupport::whenModal([&](QWidget* census) {
            // An ASSERT inside the lambda leaves only the lambda, and the lambda may not run at
            // all. The flag lets the test itself fail if the chooser never came up.
            sawCensus = true;
            auto* chooser = qobject_cast<frmCensus*>(census);
            ASSERT_TRUE(chooser);
            EXPECT_FALSE(chooser->optCensus[3]->isVisible());
            if (c.option < 0)
                EXPECT_TRUE(chooser->optCensus[0]->isChecked());
            else
                chooser->optCensus[size_t(c.option)]->setChecked(true);
            // The next modal window is the viewer that the View button opens, so its reader is set
            // up before the click. The chooser is closed once the viewer has gone, which returns
            // control to the outer click.
            readViewerInto(shown);
            chooser->cmdView->click();
            chooser->cmdClose->click();
        });
        w->cmdView->click();
        ASSERT_TRUE(sawCensus);
        EXPECT_EQ(shown.file, c.file);
        EXPECT_EQ(shown.caption, c.caption);
        EXPECT_TRUE(shown.groupTree);
        // Whole days although only dates were chosen: 9 March 00:00:00 to 10 March 23:59:59, so
        // patients of the last day are not cut off at midnight.
        EXPECT_EQ(shown.values, (QVariantList{QDateTime(kReportDay.addDays(-1), QTime(0, 0)),
                                              QDateTime(kReportDay, QTime(23, 59, 59))}));
        // Sent to the default printer before it is shown, without a dialog.
        EXPECT_EQ(printer.direct(), 1);
        EXPECT_EQ(printer.asked(), 0);
        EXPECT_TRUE(QFile::exists(pdf));
    }
}

// The census goes to the printer before it is shown; on a workstation whose print
// system is not running the nurse is told so, in those words, and still sees the
// census. Driven as she does: each real window answered through the event loop.
TEST_F(ReportRangeTest, WithoutAPrinterTheCensusIsToldAndStillShown)
{
    const QTemporaryDir nowhere;
    // CUPS finds its server through this variable. It points to a socket in an empty temporary
    // folder, so no print system can answer, whatever the machine running the test has installed.
    const testsupport::ScopedEnv noPrintSystem("CUPS_SERVER", nowhere.filePath(QStringLiteral("cups.sock")).toLocal8Bit());
    frmReportRange* w = open(9);
    // The window is driven by real clicks here, which need it to be on the screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QString file, caption;
    bool pages = false;
    // The answers are given in the order the windows must appear: View in the chooser, OK on the
    // message, the viewer, then Close in the chooser. A missing window or another message text
    // keeps the sequence from finishing.
    testsupport::ModalAnswers road;
    road.drive(QStringLiteral("frmCensus"), [](QWidget* census) { testsupport::click(find<QPushButton>(census, "cmdView")); })
        .click(QStringLiteral("The report was not printed: the print system of this workstation is not running, or "
                              "cannot be reached."),
               QStringLiteral("OK"))
        .drive(QStringLiteral("frmReportviewer"),
               [&](QWidget* viewer) {
                   auto* v = qobject_cast<frmReportviewer*>(viewer);
                   file = QFileInfo(v->CRViewer1->ReportSource()->fileName()).fileName();
                   caption = v->windowTitle();
                   // The page count is taken before the viewer closes; more than zero shows that
                   // the failed print did not cost the nurse the report itself.
                   pages = v->CRViewer1->pageCount() > 0;
                   v->close();
               })
        .drive(QStringLiteral("frmCensus"), [](QWidget* census) { testsupport::click(find<QPushButton>(census, "cmdClose")); });
    testsupport::click(w->cmdView);
    // Waits up to 30 seconds for the last answer. On failure it prints the windows answered so
    // far, which tells at what step the sequence stopped.
    ASSERT_TRUE(QTest::qWaitFor([&road] { return road.done(); }, 30000)) << road.answered().join(" | ").toStdString();
    EXPECT_EQ(file, "CensusAll.rpt");
    EXPECT_EQ(caption, "Report 1");
    EXPECT_TRUE(pages) << "the census shown has its pages";
}

TEST_F(ReportRangeTest, PickerFillsTheFilterAndKeepsItsMode)
{
    session::state().ClientCode = "VNB";
    frmReportRange* w = open(4);
    {
        // Without a department the procedure button has nothing to list, so it prompts and must
        // not leave a picker behind.
        ui::MsgBoxScript boxes;
        w->cmdProcedures->click();
        EXPECT_EQ(prompts(boxes), QStringList{"Please Choose Department Code."});
        EXPECT_EQ(frmProcedures::current(), nullptr);
    }
    // Left over from an earlier choice on purpose, to show further down that a new department
    // clears both boxes.
    w->txtItemCode->setText("OLD");
    w->txtProcedureName->setText("OLD PROCEDURE");

    // The picker does not block: the click returns with it open, and the test works on it directly
    // through current().
    w->cmdRevenueID->click();
    frmProcedures* picker = frmProcedures::current();
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->ListView1->isVisible());
    EXPECT_FALSE(picker->ListView2->isVisible());
    EXPECT_EQ(picker->ListView1->columnHeaderText(2), "Department");
    EXPECT_EQ(picker->ListView1->itemCount(), 8);   // the unit's departments
    // Enter reloads the picker's own list with the text typed.
    testsupport::typeInto(picker->txtSearch, "labor");
    testsupport::pressKey(picker->txtSearch, Qt::Key_Return);
    ASSERT_EQ(picker->ListView1->itemCount(), 1);
    // The row is selected before the signal is sent, because the picker takes its choice from the
    // selected row and not from the signal.
    picker->ListView1->setSelectedItem(picker->ListView1->item(0));
    emit picker->ListView1->DblClick();
    EXPECT_EQ(w->txtRevenueID->text(), "LB");
    EXPECT_EQ(w->txtRevenue->text(), "LABORATORY");
    EXPECT_TRUE(w->txtItemCode->text().isEmpty());   // a new department drops the old procedure
    EXPECT_TRUE(w->txtProcedureName->text().isEmpty());
    // The picker is gone only after the event loop has had a turn, so pending events are run
    // before asking for it.
    QCoreApplication::processEvents();
    EXPECT_EQ(frmProcedures::current(), nullptr);

    w->cmdProcedures->click();
    picker = frmProcedures::current();
    ASSERT_TRUE(picker);
    EXPECT_FALSE(picker->ListView1->isVisible());
    EXPECT_EQ(picker->ListView2->columnHeaderText(2), "Procedure Name");
    EXPECT_EQ(picker->ListView2->itemCount(), 5);   // the laboratory's procedures only
    testsupport::typeInto(picker->txtSearch, "CREAT");
    testsupport::pressKey(picker->txtSearch, Qt::Key_Return);
    ASSERT_EQ(picker->ListView2->itemCount(), 1);
    // Enter must reload the list the picker was opened for. A row in the department list would
    // mean that the search had gone back to the other mode.
    EXPECT_TRUE(picker->ListView1->itemCount() == 0);   // still the procedure list
    picker->ListView2->setSelectedItem(picker->ListView2->item(0));
    emit picker->ListView2->DblClick();
    EXPECT_EQ(w->txtItemCode->text(), "LB20");
    EXPECT_EQ(w->txtProcedureName->text(), "CREATININE");
    EXPECT_EQ(w->txtRevenueID->text(), "LB");
}

TEST_F(ReportRangeTest, PickerSearchesAsTypedAndIgnoresADoubleClickWithoutARow)
{
    // Three names made to tell literal text from search patterns: one holds a quote and a percent
    // sign, one an underscore and an Ñ, and the third is near enough to be found wrongly if those
    // signs were taken as wildcards.
    db.exec("insert into Build_File..tbCoOtherRevenue (OtherSectionID, OtherRevenueID, OtherRevenue) values "
            "('LB', 'LB901', 'O''BRIEN 100% PANEL'), ('LB', 'LB902', 'PANEL_A NIÑO'), ('LB', 'LB903', 'PANEL 1000 NINO')");
    session::state().ClientCode = "VNB";
    frmReportRange* w = open(4);
    w->txtRevenueID->setText("LB");
    w->txtRevenue->setText("LABORATORY");
    w->cmdProcedures->click();
    frmProcedures* picker = frmProcedures::current();
    ASSERT_TRUE(picker);
    // What is typed counts as plain text. As patterns, "100%" would also find LB903 through its
    // 1000, "L_1" would find it through "PANEL 1000", and "PANEL_" would find both LB902 and
    // LB903. NIÑO must not find NINO, and the quoted statement and the 10240 letters simply match
    // no name. The last case leaves the list empty, which the double-click below relies on.
    const struct { QString typed; QStringList codes; } kCases[] = {
        {"O'BRIEN", {"LB901"}},
        {"100%", {"LB901"}},
        {"L_1", {}},
        {"PANEL_", {"LB902"}},
        {"NIÑO", {"LB902"}},
        {"'; drop table x; --", {}},
        {QString(10240, 'A'), {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.typed.left(20).toStdString());
        picker->txtSearch->setText(c.typed);
        testsupport::pressKey(picker->txtSearch, Qt::Key_Return);
        QStringList codes;
        // The codes are read from each row's first subitem and compared as a whole list, so an
        // extra row fails as much as a missing one.
        for (int i = 0; i < picker->ListView2->itemCount(); ++i)
            codes << picker->ListView2->item(i).SubItems(1);
        EXPECT_EQ(codes, c.codes);
    }
    // An empty list: a double-click changes nothing and keeps the picker open.
    emit picker->ListView2->DblClick();
    EXPECT_TRUE(w->txtItemCode->text().isEmpty());
    EXPECT_EQ(frmProcedures::current(), picker);
}

namespace {

// The older report windows that a loader left open, newest last.
std::vector<frmReport*> reportWindows()
{
    // Windows that are hidden are left out, because a closed one may still be among the
    // application's widgets.
    std::vector<frmReport*> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* r = qobject_cast<frmReport*>(w); r && r->isVisible())
            windows.push_back(r);
    return windows;
}

void closeReportWindows()
{
    // The loop runs over a list collected beforehand, so closing a window does not disturb it. The
    // events are then run to let the closing finish before the next count.
    for (frmReport* w : reportWindows())
        w->close();
    QCoreApplication::processEvents();
}

QString pdfText(const std::shared_ptr<reporting::Report>& report, const QTemporaryDir& dir)
{
    // Renders the report again apart from its window and reads the text back from the PDF. The
    // file is overwritten on each call, so only the returned text should be kept.
    const QString file = dir.filePath("older.pdf");
    report->render()->writePdf(file);
    return reporttest::lines(reporttest::pdfPages(file).join('\n')).join('\n');
}

} // namespace

// The loaders that no menu reaches. The daily audit goes through the opener with
// its five values; the encoder's audit fills the audit's fields by name and shows
// it in the older report window, its tables logged on to the station.
TEST_F(ReportRangeTest, UncalledAuditLoadersOpenTheirReports)
{
    auto& s = session::state();
    s.ChargeSlipSuffixCopy = "K";
    frmReportRange* w = open(1, "A");
    // The loaders are called directly, without the View button, so the test has to set the range
    // they read: month first, as 03/07/2026 and 03/10/2026.
    w->RangeStartDate = kReportDay.addDays(-3).toString("MM/dd/yyyy");
    w->RangeEndDate = kReportDay.toString("MM/dd/yyyy");

    Shown shown;
    // The daily audit comes up in the modal viewer, so its reader has to be waiting before the
    // loader is called.
    readViewerInto(shown);
    w->LoadDailyAuditReport();
    EXPECT_EQ(shown.file, "DailyAuditReport.rpt");
    EXPECT_EQ(shown.caption, "Audit Report");
    EXPECT_FALSE(shown.groupTree);
    EXPECT_EQ(shown.values, (QVariantList{date(-3), date(0), s.HospitalAddress, "HEMODIALYSIS AUDIT REPORT", "K"}));
    EXPECT_FALSE(s.CurrentReport);

    // The older window is not modal: the loader returns with it still open, so it is looked up
    // afterwards and closed by the test.
    w->LoadStationAuditReport();
    const auto windows = reportWindows();
    ASSERT_EQ(windows.size(), 1u);
    frmReport* older = windows.back();
    EXPECT_EQ(older->windowTitle(), "AUDIT REPORT");
    EXPECT_FALSE(s.CurrentReport) << "released; the window keeps its own hold";
    const auto report = older->crvReport->ReportSource();
    ASSERT_TRUE(report);
    EXPECT_EQ(QFileInfo(report->fileName()).fileName(), "KidneyAudit.rpt");
    // Each table must have been pointed at the station's database; one left on its former logon
    // would read its rows elsewhere.
    for (auto* table : report->DatabaseTables())
        EXPECT_EQ(table->LogOnInfo().DatabaseName, "STATION");
    // This loader fills the fields by name, so they are compared by name; their order in the file
    // does not matter here.
    QMap<QString, QVariant> byName;
    for (auto* field : report->ParameterFields())
        byName[field->Name()] = field->CurrentValue();
    EXPECT_EQ(byName["Hospital"], s.HospitalName);
    EXPECT_EQ(byName["Address"], s.HospitalAddress);
    EXPECT_EQ(byName["StartDate"], date(-3));
    EXPECT_EQ(byName["EndDate"], date(0));
    EXPECT_EQ(byName["Encoder"], "1001");
    EXPECT_TRUE(byName["WhatReport"].isNull()) << "no field of its own name: left alone";
    const QString text = pdfText(report, dir);
    EXPECT_TRUE(text.contains("HEMODIALYSIS AUDIT REPORT")) << text.toStdString();
    EXPECT_TRUE(text.contains(s.HospitalName)) << text.toStdString();
    EXPECT_TRUE(text.contains("Printed by: 1001")) << text.toStdString();
    EXPECT_FALSE(text.contains("No charges in this period.")) << "every kind of patient";
    closeReportWindows();

    // A range the audit cannot read opens nothing.
    w->RangeStartDate = "13/45/2026";
    // There is no month 13 and no day 45, so the text cannot become a date. The failure reaches
    // the caller as a db::Error, and it has to come before a window is shown.
    EXPECT_THROW(w->LoadStationAuditReport(), db::Error);
    EXPECT_TRUE(reportWindows().empty());
}

// The older census, which no button reaches: the census of the moment without a
// range, in the older report window; the station census alone offers its group tree.
TEST_F(ReportRangeTest, OlderCensusShowsTheChosenCensusInTheReportWindow)
{
    frmReportRange* w = open(9);
    const struct { int option; const char* file; bool tree; } kCases[] = {
        {0, "CensusAll.rpt", false},
        {1, "CensusStation.rpt", true},
        {2, "CensusByAdmission.rpt", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.file);
        // The chooser is built on the range window but never shown; its option is set and the
        // method called directly. It lives for one case only, so no choice carries over to the
        // next.
        frmCensus census(*w);
        census.optCensus[size_t(c.option)]->setChecked(true);
        census.ShowCensusInReportWindow();
        const auto windows = reportWindows();
        // Holds only because each case closes its window at the end; one left open would be
        // counted here.
        ASSERT_EQ(windows.size(), 1u);
        EXPECT_EQ(windows[0]->windowTitle(), "Census Report");
        const auto report = windows[0]->crvReport->ReportSource();
        ASSERT_TRUE(report);
        EXPECT_EQ(QFileInfo(report->fileName()).fileName(), c.file);
        // The tables are expected on the unit's own database here, unlike the encoder's audit,
        // which reads from the station.
        for (auto* table : report->DatabaseTables())
            EXPECT_EQ(table->LogOnInfo().DatabaseName, "HEMODIALYSIS");
        EXPECT_EQ(windows[0]->crvReport->groupTreeShown(), c.tree);
        EXPECT_FALSE(session::state().CurrentReport);
        // Only the station census is read as text: its heading, the group line for HD and the
        // total show that the grouping was printed and not just offered as a tree.
        if (c.option == 1) {
            const QString text = pdfText(report, dir);
            EXPECT_TRUE(text.contains("CENSUS OF HEMODIALYSIS PATIENTS BY STATION")) << text.toStdString();
            EXPECT_TRUE(text.contains("STATION: HD")) << text.toStdString();
            EXPECT_TRUE(text.contains("TOTAL PATIENTS:")) << text.toStdString();
        }
        closeReportWindows();
    }
}
