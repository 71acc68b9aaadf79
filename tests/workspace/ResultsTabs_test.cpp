// The results tabs of the nurse's workspace on the demo unit's results.
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QtTest/QTest>

#include "OpenWorkspace.h"
#include "patients/search/SearchFixture.h"
#include "platform/components/Brenmark_clsCodeSearch.h"
#include "platform/components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "platform/reporting/Dialogs.h"
#include "platform/reporting/Report.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Twips.h"
#include "support/SignIn.h"
#include "workspace/frmFinal.h"
#include "workspace/results/ResultsTabs.h"

using namespace testsupport;
using workspace::ResultsTabs;

namespace {

// Members are built in the order declared: the component sits on the base's db and the workspace
// comes after it, so on the way down the workspace goes first. The window exists before the
// constructor's body seeds any data, so a test may still change rows up to its call of openFor.
struct ResultsTabsTest : searchtest::SearchTest {
    testsupport::ComponentOnTestDb component{db};
    frmFinal w;
    QTemporaryDir dir;

    // The order matters at the end: the employee must be stored before the sign-in looks for
    // number 1001. That number and the hospital's name set here come back as report values 3 and 1
    // in the radiology print test.
    ResultsTabsTest() {
        hospitaldb::seedMainWindowDemo(db.conn());
        hospitaldb::seedWorkspaceDemo(db.conn());
        hospitaldb::seedRadiologyResultsDemo(db.conn());
        hospitaldb::seedResultsViewerDemo(db.conn());
        employee("1001", "nurse1", {});
        searchtest::signInThroughComponent(QStringLiteral("1001"), QStringLiteral("nurse1"));
        session::state().HospitalName = QStringLiteral("MERIDIAN GENERAL HOSPITAL");
    }
    // Unloads the window while the component and the database are still there, since members are
    // destroyed only after this body ends.
    ~ResultsTabsTest() override { w.Unload(); }

    // Opens the workspace on the stay and shows its results tab.
    void openFor(const char* idNum, const char* hospNum, const char* type) {
        workspacetest::openFor(w, idNum, hospNum, type);
        // Page 2 of the outer tabs holds the results. It is chosen only after the header timer has
        // fired, so the results are asked for with the stay already loaded.
        w.tabSSTab1->setCurrentIndex(2);
    }
    ResultsTabs& tabs() { return *w.tabSSTab2; }
    ui::FlexGrid* grid(const char* name) { return find<ui::FlexGrid>(&w, name); }
    QString label(const char* array, int index) { return find<QLabel>(&w, ui::indexedName(array, index))->text(); }
    // Clicks a row of a list as the user does.
    void clickRow(ui::FlexGrid* g, int row) {
        // Sets the row and then emits the signal directly instead of sending a mouse event, so it
        // also works on a grid that isn't on the screen. The row must be set first, because what
        // listens to Click goes by the current row.
        g->setRow(row);
        emit g->Click();
    }
    // Runs an action that opens the report viewer; the report's parameter values.
    QStringList reportValues(const std::function<void()>& action, QString* caption = nullptr) {
        // Returns the values in the order of the report's parameters, which the tests then read by
        // position. The list stays empty when no viewer opens or no report is current, so callers
        // check its size before indexing.
        QStringList values;
        reporting::PrintDialogScript printer{dir.filePath("printed.pdf")};
        // Must be set up before the action runs: the viewer is modal, so the action doesn't return
        // until this handler has read the title and the parameters and closed it.
        whenModal([&](QWidget* viewer) {
            if (caption)
                *caption = viewer->windowTitle();
            if (session::state().CurrentReport)
                for (const auto* field : session::state().CurrentReport->ParameterFields())
                    values << field->CurrentValue().toString();
            // Closing the viewer is what lets the blocked action return.
            viewer->close();
        });
        action();
        QCoreApplication::processEvents();
        return values;
    }
};

// A grid's position is its tab's index, from x-ray at 0 and laboratory at 3 to pulmonary at 7. The
// loops below use one number for both, so the order must follow the tabs.
const char* const kGrids[] = {"mshflexXray", "mshflexUltra", "mshflexCT", "mshflexLab",
                              "mshflexHeart", "mshflexPT", "mshflexNuclear", "mshflexPulmo"};

} // namespace

TEST_F(ResultsTabsTest, EachTabReadsOncePerFlagAndRefreshReadsAgainWithoutDoubling) {
    openFor("240101B", "00012345", "O");
    const int kRows[] = {3, 2, 2, 26, 5, 2, 2, 2};   // heading row included
    for (int tab = 0; tab < 8; ++tab) {
        SCOPED_TRACE(kGrids[tab]);
        tabs().setCurrentIndex(tab);
        EXPECT_EQ(grid(kGrids[tab])->Rows(), kRows[tab]);
        EXPECT_TRUE(grid(kGrids[tab])->isEnabled());
    }
    EXPECT_EQ(grid("mshflexXray")->TextMatrix(1, 1), "XR24-00187") << "newest first";
    EXPECT_EQ(grid("mshflexLab")->TextMatrix(1, 5), "HEMATOLOGY");

    // A result released meanwhile, with an empty transaction number: not read until Refresh,
    // then added below the others rather than written over the first row.
    db.exec("insert into Radiology..tbRadioResult (RevenueID, TransNum, HospNum, IdNum, ExamName, TransDate, ResultDate) "
            "values ('XR', '', '00012345', '240101B', 'SKULL SERIES', ?, ?)",
            {QDateTime(QDate(2023, 1, 5), QTime(8, 0)), QDateTime(QDate(2023, 1, 5), QTime(9, 0))});
    tabs().setCurrentIndex(ResultsTabs::XRay);
    // The list was read in the loop above, so the row just inserted must not show yet: still the
    // heading and two results.
    EXPECT_EQ(grid("mshflexXray")->Rows(), 3) << "the flag is spent";
    // Pressed twice on purpose. A refresh that added to the old rows would pass 4, while one that
    // empties the list first stays at the heading and three results.
    click(tabs().cmdResultX[0]);
    click(tabs().cmdResultX[0]);
    // Stops the test here if the row is missing, since the next check reads row 3.
    ASSERT_EQ(grid("mshflexXray")->Rows(), 4);
    EXPECT_EQ(grid("mshflexXray")->TextMatrix(3, 2), "SKULL SERIES");
    EXPECT_EQ(grid("mshflexXray")->TextMatrix(1, 1), "XR24-00187");
    // The refresh button's place differs by tab: 1 in the laboratory and heart arrays, 0 in the
    // nuclear and pulmonary ones. The counts checked afterwards must equal those of the first
    // reading.
    for (auto* b : {tabs().cmdExitResultL[1], tabs().cmdExitResultE[1], tabs().cmdNuclear[0], tabs().cmdPulmo[0]})
        click(b);
    EXPECT_EQ(grid("mshflexLab")->Rows(), 26);
    EXPECT_EQ(grid("mshflexHeart")->Rows(), 5);
    EXPECT_EQ(grid("mshflexNuclear")->Rows(), 2);

    // The patient search's links set the session's flags again: the next showing reads anew.
    session::state().ResultsTabFlags.fill(true);
    // Takes one heart request away behind the window's back. The count falls from 5 to 4 only if
    // setting the flags made the tab query again and not show its old rows.
    db.exec("delete from HeartStation..tbHSResult where RequestNum = 'HS24-0034'");
    tabs().setCurrentIndex(ResultsTabs::Heart);
    EXPECT_EQ(grid("mshflexHeart")->Rows(), 4);
}

TEST_F(ResultsTabsTest, AStayWithoutResultsShowsEmptyDisabledListsAndNothingOfTheLastPatient) {
    openFor("240101B", "00012345", "O");
    // Shows each tab once for the first patient, so every list has been filled before the second
    // patient is opened.
    for (int tab = 0; tab < 8; ++tab)
        tabs().setCurrentIndex(tab);
    clickRow(grid("mshflexNuclear"), 1);
    // Proves the label held something, without which the empty label checked after the change of
    // patient would mean nothing.
    EXPECT_FALSE(label("lblNuclearInfo", 8).isEmpty());
    openFor("240102B", "00012346", "O");
    for (int tab = 0; tab < 8; ++tab) {
        SCOPED_TRACE(kGrids[tab]);
        tabs().setCurrentIndex(tab);
        ui::FlexGrid* g = grid(kGrids[tab]);
        // An empty list still has two rows, the heading and one blank row, so a row count of 2
        // alone doesn't tell it from a list with one result. The blank cell in row 1 does.
        EXPECT_EQ(g->Rows(), 2);
        EXPECT_EQ(g->TextMatrix(1, 1), "");
        // Only the tabs from laboratory (3) onward are required to disable their empty list. The
        // three radiology lists before it aren't held to this, and the x-ray one is clicked below.
        if (tab >= ResultsTabs::Laboratory) {
            EXPECT_FALSE(g->isEnabled());
        }
    }
    EXPECT_EQ(label("lblNuclearInfo", 8), "");
    EXPECT_FALSE(tabs().cmdTabular->isEnabled());
    EXPECT_FALSE(tabs().cmdLabView->isEnabled());
    tabs().setCurrentIndex(ResultsTabs::XRay);
    clickRow(grid("mshflexXray"), 1);
    EXPECT_FALSE(tabs().cmdResultX[2]->isEnabled()) << "an empty row is nothing to print";
}

TEST_F(ResultsTabsTest, RadiologyClickShowsTheRowAndPrintSendsThatRowsOwnValues) {
    openFor("240101B", "00012345", "O");
    tabs().setCurrentIndex(ResultsTabs::XRay);
    ASSERT_GE(grid("mshflexXray")->Rows(), 3);
    // Row 2 is the older of the two x-rays. Choosing it and not row 1, which is shown on opening,
    // proves that the details and the print follow the click.
    clickRow(grid("mshflexXray"), 2);
    EXPECT_TRUE(tabs().cmdResultX[2]->isEnabled());
    EXPECT_EQ(label("lblXrayInfo", 6), "XR24-00112");
    EXPECT_EQ(label("lblXrayInfo", 9), "CHEST X-RAY, PA VIEW");
    // The blank at the end is where the middle name would stand; the ultrasound list further down
    // does give one, as in "OCAMPO , LOURDES SALAZAR".
    EXPECT_EQ(label("lblXrayInfo", 11), "DELA PAZ , ANTONIO ") << "the x-ray list has no middle name";
    EXPECT_TRUE(tabs().txtXrayInterp->toPlainText().startsWith("CHEST PA:"));
    // The list shows the interpretation's words on one line, not its rich-text codes.
    const QString listed = grid("mshflexXray")->TextMatrix(2, 8);
    EXPECT_TRUE(listed.startsWith("CHEST PA:")) << listed.toStdString();
    // A brace or a backslash would be left-over rich-text code, and a line break would split the
    // cell's text over several lines.
    EXPECT_FALSE(listed.contains(QLatin1Char('{')) || listed.contains(QLatin1Char('\\')) || listed.contains(QLatin1Char('\n')))
        << listed.toStdString();
    // A search without a match gives a null cursor, hence the assert before its format is read.
    // After a match the cursor stands at the end of the word, so charFormat describes the word's
    // last letter.
    QTextCursor impression = tabs().txtXrayInterp->document()->find(QStringLiteral("IMPRESSION"));
    ASSERT_FALSE(impression.isNull());
    EXPECT_GE(impression.charFormat().fontWeight(), QFont::Bold) << "the interpretation keeps its bold";

    // Another tab shown since: the x-ray print still says x-ray, with the x-ray row's values.
    tabs().setCurrentIndex(ResultsTabs::Ultrasound);
    // Showing a tab writes its section code into the shared session state, which is why a print
    // can't rely on that code still being its own.
    EXPECT_EQ(session::state().ResultSectionCode, "UL");
    tabs().setCurrentIndex(ResultsTabs::XRay);
    // Returning to the x-ray tab may have set the code again, so the test puts the wrong one back
    // by hand. Value 9 of the print must still be XR.
    session::state().ResultSectionCode = QStringLiteral("UL");
    QString caption;
    const QStringList values = reportValues([&] { click(tabs().cmdResultX[2]); }, &caption);
    // The checks below index up to value 12, so a shorter list has to stop the test here.
    ASSERT_EQ(values.size(), 13);
    EXPECT_EQ(caption, "Radiology Test");
    EXPECT_EQ(values[0], "RADIOLOGY SECTION");
    EXPECT_EQ(values[1], "MERIDIAN GENERAL HOSPITAL");
    EXPECT_EQ(values[3], "1001");
    EXPECT_EQ(values[4], "XR24-00112");
    EXPECT_EQ(values[6], "Radiologist");
    EXPECT_EQ(values[7], "05/06/2024 03:30:00 PM");
    EXPECT_EQ(values[8], "240101B");
    EXPECT_EQ(values[9], "XR");
    // The stay, the section and the request number are the picked row's own. The request number is
    // sent twice, as values 4 and 10, and the result's date twice, as 7 and 12.
    EXPECT_EQ(values[10], values[4]);
    EXPECT_EQ(values[12], values[7]);

    // The ultrasound print carries its own titles and date; Refresh takes the pick away.
    tabs().setCurrentIndex(ResultsTabs::Ultrasound);
    clickRow(grid("mshflexUltra"), 1);
    // X-ray and ultrasound share one array of labels: the x-ray details checked here use 6, 9 and
    // 11, the ultrasound ones 12 and 17.
    EXPECT_EQ(label("lblXrayInfo", 12), "OCAMPO , LOURDES SALAZAR");
    const QStringList ultra = reportValues([&] { click(tabs().cmdResultU[2]); });
    ASSERT_EQ(ultra.size(), 13);
    EXPECT_EQ(ultra[0], "ULTRASOUND SECTION");
    EXPECT_EQ(ultra[6], "Ultrasonologist");
    EXPECT_EQ(ultra[7], "05/07/2024 11:00:00 AM");
    EXPECT_EQ(ultra[9], "UL");
    // Refresh reads the list again; it opens on its first result, shown.
    click(tabs().cmdResultU[0]);
    EXPECT_EQ(grid("mshflexUltra")->Row(), 1);
    EXPECT_EQ(label("lblXrayInfo", 17), grid("mshflexUltra")->TextMatrix(1, 1));
    EXPECT_TRUE(tabs().cmdResultU[2]->isEnabled());
}

// The details always describe the highlighted row: on opening (the list's first
// result), and as the arrow keys move the highlight; Print prints that row.
TEST_F(ResultsTabsTest, TheHighlightedResultsDetailsShowOnOpeningAndAsKeysMoveIt) {
    openFor("240101B", "00012345", "O");
    w.show();
    // The key presses below go to a grid that takes the focus, so the window has to be on the
    // screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.tabSSTab1->setCurrentIndex(2);
    tabs().setCurrentIndex(ResultsTabs::XRay);
    ui::FlexGrid* xray = grid("mshflexXray");
    ASSERT_GE(xray->Rows(), 3);
    // No row has been clicked yet: the list itself opens on row 1, and the details must already
    // match that row's cells.
    ASSERT_EQ(xray->Row(), 1);
    EXPECT_EQ(label("lblXrayInfo", 6), xray->TextMatrix(1, 1));
    EXPECT_EQ(label("lblXrayInfo", 9), xray->TextMatrix(1, 2));
    EXPECT_FALSE(tabs().txtXrayInterp->toPlainText().isEmpty());
    EXPECT_TRUE(tabs().cmdResultX[2]->isEnabled());

    xray->setFocus();
    // Moves the highlight by key, with no Click signal from the test, so the details have to
    // follow the change of row and not only a click.
    QTest::keyClick(xray, Qt::Key_Down);
    ASSERT_EQ(xray->Row(), 2);
    EXPECT_EQ(label("lblXrayInfo", 6), "XR24-00112");
    EXPECT_EQ(label("lblXrayInfo", 9), "CHEST X-RAY, PA VIEW");
    EXPECT_TRUE(tabs().txtXrayInterp->toPlainText().startsWith("CHEST PA:"));
    QTest::keyClick(xray, Qt::Key_Up);
    EXPECT_EQ(label("lblXrayInfo", 6), xray->TextMatrix(1, 1));

    // A stay without results shows nothing and leaves Print waiting.
    openFor("240102B", "00012346", "O");
    tabs().setCurrentIndex(ResultsTabs::XRay);
    EXPECT_EQ(label("lblXrayInfo", 6), "");
    EXPECT_FALSE(tabs().cmdResultX[2]->isEnabled());
}

TEST_F(ResultsTabsTest, LaboratoryListIsColouredByItsSectionAndViewWaitsForARow) {
    // The blanks around this name are part of the test: the list must show it as stored and still
    // find its colour.
    db.exec("update Laboratory..tbLabResultExam set SectionName = ' MICBIOLOGY ' where RequestNum = 'LB23-201'");
    db.exec("update Laboratory..tbLabResultExam set SectionName = 'MICROBIOLOGY' where RequestNum = 'LB23-202'");
    openFor("240101B", "00012345", "O");
    tabs().setCurrentIndex(ResultsTabs::Laboratory);
    ui::FlexGrid* g = grid("mshflexLab");
    // Gathers the colour of column 3 under the section name in column 5. The key is the cell's
    // exact text, so the name with blanks around it is looked up with them.
    QMap<QString, QColor> colours;
    for (int row = 1; row < g->Rows(); ++row)
        colours[g->TextMatrix(row, 5)] = g->gridModel()->cellBackColor(row, 3);
    EXPECT_EQ(colours["BLOOD CHEMISTRY"], QColor(255, 192, 192));
    EXPECT_EQ(colours["HEMATOLOGY"], QColor(255, 128, 128));
    EXPECT_EQ(colours[" MICBIOLOGY "], QColor(128, 255, 128));
    // An invalid colour means that no background was set for the cell.
    EXPECT_FALSE(colours["MICROBIOLOGY"].isValid()) << "only the laboratory's own spelling is coloured";

    EXPECT_FALSE(tabs().cmdLabView->isEnabled());
    int row = 1;
    // The seeded data must hold this request, for finding it is what ends the loop.
    while (g->TextMatrix(row, 1) != "LB24-0399")
        ++row;
    clickRow(g, row);
    EXPECT_EQ(tabs().SelectedLabReference, "CS7999");
    ASSERT_TRUE(tabs().cmdLabView->isEnabled());
    QStringList tests;
    reporting::PrintDialogScript printer{dir.filePath("lab.pdf")};
    // The table's cells are copied while the viewer is open. Print is pressed inside the handler
    // too, where the scripted print dialog answers it with the path of lab.pdf.
    whenModal([&](QWidget* viewer) {
        auto* table = find<QTableWidget>(viewer, "tblTests");
        for (int r = 0; r < table->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < table->columnCount(); ++c)
                cells << table->item(r, c)->text();
            tests << cells.join('|');
        }
        click(find<QPushButton>(viewer, "cmdPrint"));
        viewer->close();
    });
    click(tabs().cmdLabView);
    // One test was made under this request. Its 5.9 lies above the range 3.5 - 5.1, which gives
    // the flag H.
    EXPECT_EQ(tests, (QStringList{"SERUM POTASSIUM|POTASSIUM|5.9|mmol/L|3.5 - 5.1|H|03/06/2024 03:30 PM"}));
    EXPECT_EQ(printer.asked(), 1) << "Print prints, through the print dialog";
    // A file that doesn't exist has size 0 as well, so this one check covers both a missing and an
    // empty print.
    EXPECT_GT(QFileInfo(dir.filePath("lab.pdf")).size(), 0);
    // The viewer was opened through the signed-in user's component, and the request it was given
    // can still be read there after closing.
    const auto& viewer = session::state().CurrentUser->lumoraclasses().clsLabViewer;
    EXPECT_EQ(viewer.RequestNum, "LB24-0399");
    EXPECT_EQ(viewer.StationID, "KS");
    EXPECT_EQ(viewer.HospitalNumber, "00012345");
}

TEST_F(ResultsTabsTest, TabularFormatTogglesAndOnlyAnExaminationRowOffersAGraph) {
    openFor("240101B", "00012345", "O");
    tabs().setCurrentIndex(ResultsTabs::Laboratory);
    ui::FlexGrid* t = grid("mshflexLabTabular");
    ASSERT_TRUE(tabs().cmdTabular->isEnabled());
    EXPECT_EQ(t->TextMatrix(1, 0), "BLOOD CHEMISTRY");
    // The heading, two section titles and 15 examinations make 18 rows.
    EXPECT_EQ(t->Rows(), 1 + 2 + 15);
    int visibleDays = 0;
    // Days run from column 2 to the last but one. A column of width 0 is hidden, so only the wider
    // ones count as days shown.
    for (int c = 2; c < t->Cols() - 1; ++c)
        visibleDays += t->ColWidth(c) > 0 ? 1 : 0;
    EXPECT_EQ(visibleDays, 12);
    int potassium = 1;
    // Examination names are indented by one blank, which sets them apart from section titles such
    // as the one in row 1.
    while (t->TextMatrix(potassium, 0) != " POTASSIUM")
        ++potassium;
    bool joined = false;
    // Two results of one day are joined by a comma, so ", 5.9" can only match a cell where another
    // value stands before it.
    for (int c = 2; c < t->Cols(); ++c)
        joined = joined || t->TextMatrix(potassium, c).contains(", 5.9");
    EXPECT_TRUE(joined) << "the afternoon's potassium shares the morning's cell";

    click(tabs().cmdTabular);
    // Asks for the grid's own hidden state, which doesn't depend on whether the windows around it
    // are on the screen.
    EXPECT_FALSE(t->isHidden());
    EXPECT_EQ(tabs().cmdTabular->text(), "View Complete List");
    EXPECT_TRUE(tabs().cmdPrintTab->isEnabled());

    // A title row asks nothing; an examination's row asks and sends the admission and the test.
    clickRow(t, 1);
    EXPECT_TRUE(prompts().isEmpty());
    // The answer must be waiting before the click, because the question comes up inside it.
    boxes.answer(ui::AnswerYes);
    const QStringList values = reportValues([&] { clickRow(t, potassium); });
    EXPECT_EQ(prompts(), QStringList{"View Graph?"}) << prompts().join("\n").toStdString();
    EXPECT_EQ(values, (QStringList{"240101B", "LT003"}));

    QString caption;
    const QStringList table = reportValues([&] { click(tabs().cmdPrintTab); }, &caption);
    EXPECT_EQ(caption, "LABORATORY Result");
    ASSERT_EQ(table.size(), 9);
    EXPECT_EQ(table[0], "00012345");
    EXPECT_EQ(table[1], "") << "the workspace keeps no full name for a visit";

    click(tabs().cmdTabular);
    EXPECT_TRUE(t->isHidden());
    EXPECT_FALSE(tabs().cmdPrintTab->isEnabled());
}

TEST_F(ResultsTabsTest, HeartFormsPrintTheWorkspacePatientWithQuotesAndTheirOwnAddress) {
    // The doubled quote is SQL's way of writing one. The name must pass through both the report's
    // values and the insert into the report table with its quote and accents whole.
    db.exec("update Patient_Data..tbMaster set LastName = 'O''NEIL-PEÑA', FirstName = 'JOSÉ' where HospNum = '00012345'");
    openFor("240101B", "00012345", "O");
    // Another patient left in the shared patient search must not lend the address.
    session::state().CurrentUser->lumoraclasses().clsPatientSearch.PatientMaster.LoadPatient(QStringLiteral("00012349"));
    tabs().setCurrentIndex(ResultsTabs::Heart);
    ui::FlexGrid* g = grid("mshflexHeart");
    // Each form has its own layout: size is the number of parameters and name the position of the
    // patient's name, 4 for the ECG and 3 for the others. The address is value 10 in all four, the
    // last one where the size is 11.
    const struct { const char* request; const char* caption; int size; int name; } kForms[] = {
        {"HS24-0031", "View 2decho Result", 12, 3}, {"HS24-0032", "View Venous Duplex Lower Result", 11, 3},
        {"HS24-0033", "View Cerebro Result", 12, 3}, {"HS24-0034", "View ECG Result", 11, 4},
    };
    for (const auto& f : kForms) {
        SCOPED_TRACE(f.request);
        int row = 1;
        while (g->TextMatrix(row, 1) != QLatin1String(f.request))
            ++row;
        clickRow(g, row);
        EXPECT_EQ(label("lblHEart", 10), "DR. MIGUEL SANTOS");
        EXPECT_EQ(label("lblHEart", 11), "DR. RAFAEL MAGSAYSAY");
        QString caption;
        QStringList pages;
        const QStringList values = reportValues(
            [&] { click(tabs().cmdExitResultE[2]); }, &caption);
        EXPECT_EQ(caption, f.caption);
        ASSERT_EQ(values.size(), f.size) << prompts().join("\n").toStdString();
        EXPECT_EQ(values[f.name], "O'NEIL-PEÑA ,JOSÉ CRUZ");
        EXPECT_EQ(values[10], "12 Mabini Street, San Roque, Riverside City, Riverside");
        // Printing also stores the report's rows for the request, and each request must have
        // exactly one.
        EXPECT_EQ(db.scalar("select count(*) from Station..tbNurseHeartReport where RequestNum = ?", {f.request}).toInt(), 1);
    }
    EXPECT_EQ(db.scalar("select PatientName from Station..tbNurseHeartReport where RequestNum = 'HS24-0031'").toString(),
              "O'NEIL-PEÑA ,JOSÉ CRUZ");
    // A second print replaces its request's rows.
    clickRow(g, 1);
    reportValues([&] { click(tabs().cmdExitResultE[2]); });
    // Four requests, one row each. Had the repeated print added its row instead of replacing it,
    // the count would be 5.
    EXPECT_EQ(db.scalar("select count(*) from Station..tbNurseHeartReport").toInt(), 4);
}

TEST_F(ResultsTabsTest, RehabilitationNuclearAndPulmonaryShowTheirTexts) {
    openFor("240101B", "00012345", "O");
    tabs().setCurrentIndex(ResultsTabs::Rehabilitation);
    clickRow(grid("mshflexPT"), 1);
    EXPECT_TRUE(tabs().txtPT[0]->toPlainText().startsWith("Tolerated"));
    EXPECT_TRUE(tabs().txtPT[1]->toPlainText().startsWith("Generalised"));
    EXPECT_TRUE(tabs().txtPT[2]->toPlainText().startsWith("Home exercise"));
    tabs().setCurrentIndex(ResultsTabs::Nuclear);
    clickRow(grid("mshflexNuclear"), 1);
    EXPECT_EQ(label("lblNuclearInfo", 5), "NU24-0007");
    EXPECT_EQ(label("lblNuclearInfo", 9), "ESGUERRA , CARMELA IBARRA");
    EXPECT_TRUE(tabs().txtNucInterp->toPlainText().startsWith("Persistent uptake"));
    // Unlike the ultrasound's refresh, which shows the first result again, this one leaves the
    // details empty until a row is clicked, while the list keeps its result.
    click(tabs().cmdNuclear[0]);
    EXPECT_EQ(label("lblNuclearInfo", 5), "");
    EXPECT_EQ(grid("mshflexNuclear")->Rows(), 2);
    tabs().setCurrentIndex(ResultsTabs::Pulmonary);
    clickRow(grid("mshflexPulmo"), 1);
    EXPECT_EQ(label("lblPulmoInfo", 8), "PULMONARY FUNCTION TEST");
}

// Nuclear medicine and pulmonary keep their interpretations as rich text too: shown
// formatted, the control words gone and the bold kept.
TEST_F(ResultsTabsTest, NuclearAndPulmonaryInterpretationsShowFormatted) {
    // Bound as a parameter, so the quote, the percent sign and the underscore reach the table
    // unchanged. Both tabs read from this one table, so a single update serves them both.
    db.exec("update Clinical_Area..tbClinicalResult set Interpretation = ? where IdNum = '240101B'",
            {QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Findings within limits.\\par "
                            "{\\b IMPRESSION:} O'NEIL 50%_ normal study.\\par}")});
    openFor("240101B", "00012345", "O");
    // The box is held as a pointer to a member of ResultsTabs, so one loop can check either tab's
    // own text box.
    const struct { int tab; const char* grid; QTextEdit* ResultsTabs::*box; } kTabs[] = {
        {ResultsTabs::Nuclear, "mshflexNuclear", &ResultsTabs::txtNucInterp},
        {ResultsTabs::Pulmonary, "mshflexPulmo", &ResultsTabs::txtPulmoInterpretation},
    };
    for (const auto& t : kTabs) {
        SCOPED_TRACE(t.grid);
        tabs().setCurrentIndex(t.tab);
        clickRow(grid(t.grid), 1);
        // In the list the paragraph break turns into a blank, giving one line; the text box below
        // keeps the paragraphs.
        EXPECT_EQ(grid(t.grid)->TextMatrix(1, 8), "Findings within limits. IMPRESSION: O'NEIL 50%_ normal study.");
        QTextEdit* box = tabs().*t.box;
        const QString text = box->toPlainText();
        EXPECT_TRUE(text.startsWith("Findings within limits.")) << text.toStdString();
        EXPECT_TRUE(text.contains("IMPRESSION: O'NEIL 50%_ normal study.")) << text.toStdString();
        EXPECT_FALSE(text.contains("rtf")) << text.toStdString();
        QTextCursor impression = box->document()->find(QStringLiteral("IMPRESSION"));
        ASSERT_FALSE(impression.isNull());
        EXPECT_GE(impression.charFormat().fontWeight(), QFont::Bold);
    }
    // Text that is not rich text shows as typed.
    db.exec("update Clinical_Area..tbClinicalResult set Interpretation = 'Plain <b>text</b> & more' "
            "where IdNum = '240101B'");
    // The stored text changed after the tab was read, so the list must be refreshed before the row
    // is clicked again.
    click(tabs().cmdPulmo[0]);
    clickRow(grid("mshflexPulmo"), 1);
    // Were the text taken for HTML, the tags would be gone from the plain text and this comparison
    // would fail.
    EXPECT_EQ(tabs().txtPulmoInterpretation->toPlainText(), "Plain <b>text</b> & more");
}
