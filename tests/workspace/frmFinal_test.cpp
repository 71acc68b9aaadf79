#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QtTest/QTest>

#include <functional>

#include "OpenWorkspace.h"
#include "patients/search/SearchFixture.h"
#include "platform/components/Brenmark_clsCodeSearch.h"
#include "platform/components/Dextrel_ICDCodeSearch.h"
#include "platform/components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "platform/reporting/Report.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Keys.h"
#include "session/SharedComponents.h"
#include "support/LostServer.h"
#include "support/SessionOverRelay.h"
#include "support/SignIn.h"
#include "charging/frmCharge.h"
#include "ledger/frmLedger.h"
#include "requests/frmRequestEntry.h"
#include "workspace/frmFinal.h"
#include "workspace/frmPostDiet.h"
#include "workspace/NursingProfile.h"
#include "workspace/results/ResultsTabs.h"
#include "support/ModalAnswers.h"
#include "support/PasteRoads.h"
#include "support/NumberDrawers.h"
#include "HemoPaths.h"

using namespace testsupport;

namespace {

// The demo unit's stays, a nurse signed in through the current-user component,
// and a workspace of the test's own (not the program's one instance).
struct WorkspaceTest : searchtest::SearchTest {
    testsupport::ComponentOnTestDb component{db};
    frmFinal w;

    WorkspaceTest() {
        hospitaldb::seedMainWindowDemo(db.conn());
        hospitaldb::seedWorkspaceDemo(db.conn());
        employee("1001", "nurse1", {"isPHRequest"});
        employee("1003", "clerk3", {});
        searchtest::signInThroughComponent(QStringLiteral("1001"), QStringLiteral("nurse1"));
    }
    ~WorkspaceTest() override { w.Unload(); }

    // Opens the workspace as an opener does and lets its header timer fire.
    void openFor(const char* idNum, const char* hospNum, const char* type) { workspacetest::openFor(w, idNum, hospNum, type); }
    QString box(const char* name) { return find<QLineEdit>(&w, name)->text(); }
    int vitalRows(const char* idNum) {
        return db.scalar("select count(*) from Station..tbNurseVitalSigns where IdNum = ?", {idNum}).toInt();
    }
    // A press on the vital signs' tab (130/085 and 37.20 typed) refused while the
    // database is away: `told` in a box, the entries and the grid's rows kept.
    void vitalSignsRefusedAndKept(QAbstractButton* button, const QString& told) {
        SCOPED_TRACE(button->objectName().toStdString());
        ClickWhenShown refused{"The database ", "OK"};
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&refused] { return refused.done(); }, 10000));
        EXPECT_EQ(refused.answered().value(0), told) << refused.answered().join(" | ").toStdString();
        EXPECT_EQ(w.mskBloodP->displayText(), "130/085");
        EXPECT_EQ(w.mskTemp->displayText(), "37.20");
        EXPECT_EQ(w.mshflexProcessed3->Rows(), 4) << "the grid keeps its rows";
        EXPECT_EQ(w.mshflexProcessed3->TextMatrix(1, 2), "160/100");
    }
};

// The round trips to the server that opening the workspace may take, from the
// opener's call until its header is filled (the window made included, as at the
// first opening of a program run): a workstation a network away waits for each.
constexpr quint64 kWorkspaceOpenRoundTrips = 4;

using WorkspaceOverTheNetwork = testsupport::OverTheNetwork<WorkspaceTest>;

} // namespace

TEST_F(WorkspaceOverTheNetwork, OpeningTakesAFewRoundTrips) {
    network->relay().resetRoundTrips();
    frmFinal opened;
    workspacetest::openFor(opened, "245001", "00012349", "I");
    EXPECT_EQ(find<QLineEdit>(&opened, "txtPatient")->text(), "RAMOS ,PEDRO GARCIA") << "the header is filled";
    EXPECT_LE(network->relay().roundTrips(), kWorkspaceOpenRoundTrips);
    opened.Unload();
}

// The summary of medicines tab reads what it chooses between, and the lines as
// saved, in one round trip: with a saved summary and with none yet.
TEST_F(WorkspaceOverTheNetwork, TheSummaryOfMedicinesTabReadsInOneRoundTrip) {
    hospitaldb::seedDialysisSessionDemo(db.conn());
    const struct {
        const char* why; const char* idNum; const char* hospNum; const char* type; int rows; const char* first;
    } kCases[] = {
        {"a saved summary", "240101B", "00012345", "O", 3, "EPOETIN ALFA 4,000 IU"},
        {"none saved yet", "245001", "00012349", "I", 0, nullptr},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        frmFinal opened;
        workspacetest::openFor(opened, c.idNum, c.hospNum, c.type);
        network->relay().resetRoundTrips();
        opened.tabSSTab1->setCurrentIndex(6);
        EXPECT_EQ(network->relay().roundTrips(), 1u);
        if (c.first) {
            EXPECT_EQ(opened.flxSummary->Rows(), c.rows);
            EXPECT_EQ(opened.flxSummary->TextMatrix(1, 2), c.first);
        }
        opened.tabSSTab1->setCurrentIndex(0);
        opened.Unload();
    }
}

// The laboratory results tab reads its list and its tabular layout (the result days
// and the results) in one round trip: with results and with none.
TEST_F(WorkspaceOverTheNetwork, TheLaboratoryResultsTabReadsInOneRoundTrip) {
    hospitaldb::seedResultsViewerDemo(db.conn());
    const struct {
        const char* why; const char* idNum; const char* hospNum; const char* request; const char* firstDay;
    } kCases[] = {
        {"a year of results", "240101B", "00012345", "LB23-201", "06/06/23"},
        {"no results", "240102B", "00012346", "", ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        frmFinal opened;
        workspacetest::openFor(opened, c.idNum, c.hospNum, "O");
        opened.tabSSTab1->setCurrentIndex(2);
        network->relay().resetRoundTrips();
        opened.tabSSTab2->setCurrentIndex(workspace::ResultsTabs::Laboratory);
        EXPECT_EQ(network->relay().roundTrips(), 1u);
        EXPECT_EQ(find<ui::FlexGrid>(&opened, "mshflexLab")->TextMatrix(1, 1), c.request);
        ui::FlexGrid* tabular = find<ui::FlexGrid>(&opened, "mshflexLabTabular");
        EXPECT_EQ(tabular->TextMatrix(0, 2), c.firstDay);
        EXPECT_EQ(opened.tabSSTab2->cmdTabular->isEnabled(), *c.request != 0);
        opened.tabSSTab1->setCurrentIndex(0);
        opened.Unload();
    }
}

TEST_F(WorkspaceTest, HeaderShowsEachStayAsItsOpenerSaysAndNothingOfTheLastPatient) {
    const struct {
        const char* why; const char* idNum; const char* hospNum; const char* type; QStringList prompts;
        const char* patient; const char* room; const char* doctor1; const char* doctor2; const char* diet;
        const char* bp; const char* bloodType; const char* admitted; const char* chartDoctor; const char* roomClass;
    } kCases[] = {
        {"an admission", "245001", "00012349", "I", {}, "RAMOS ,PEDRO GARCIA", "301-A", "TAN, ROBERTO",
         "SANTOS, MIGUEL", "Renal diet, low salt", "", "O+", "05/03/2024", "D0103", nullptr},
        {"a visit after it", "240101B", "00012345", "O", {}, "DELOS REYES ,MARIO CRUZ", "OPD", "SANTOS, MIGUEL",
         "TAN, ROBERTO", "", "150/90", "", "05/06/2024", "D0101", "A"},
        {"the admission opened as a visit", "245001", "00012349", "O", {"Visit # 245001 was not found."}, "", "", "",
         "", "", "", "", "", "", nullptr},
        {"an admission after a visit", "245010", "00012352", "I", {}, "DELA CRUZ ,JUAN SANTOS", "202-S",
         "TAN, ROBERTO", "VILLANUEVA, CLARISSA", "Diabetic renal diet", "", "A+", "05/09/2024", "D0103",
         nullptr},
        {"an unknown admission", "999999", "00012352", "I", {"Admission # 999999 was not found."}, "", "", "", "", "",
         "", "", "", "", nullptr},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        ui::MsgBoxScript script;
        openFor(c.idNum, c.hospNum, c.type);
        EXPECT_EQ(testsupport::prompts(script), c.prompts);
        EXPECT_EQ(box("txtId"), c.idNum);
        EXPECT_EQ(box("txtPatient"), c.patient);
        EXPECT_EQ(box("txtRoom"), c.room);
        EXPECT_EQ(box("txtDoctor1"), c.doctor1);
        EXPECT_EQ(box("txtDoctor2"), c.doctor2);
        EXPECT_EQ(box("txtAdiet"), c.diet);
        EXPECT_EQ(box("txtBp"), c.bp);
        EXPECT_EQ(box("txtBT"), c.bloodType);
        EXPECT_EQ(box("txtDateAdmitted"), c.admitted);
        EXPECT_EQ(session::state().ChartPatientValues, c.chartDoctor);
        if (c.roomClass) {
            EXPECT_EQ(session::state().CurrentRoomClass, c.roomClass);
        }
    }
}

TEST_F(WorkspaceTest, NameKeepsTheBlankOfAnEmptyMiddleNameAndAccountComesFromTheStay) {
    db.exec("update Patient_Data..tbMaster set LastName = 'RAMOS   ', MiddleName = '' where HospNum = '00012349'");
    db.exec("update Patient_Data..tbPatient set AccountNum = 'HMO-002' where IdNum = '245001'");
    openFor("245001", "00012349", "I");
    EXPECT_EQ(box("txtPatient"), "RAMOS ,PEDRO ");
    EXPECT_EQ(w.HeaderFullName, "PEDRO  RAMOS");
    EXPECT_EQ(box("txtAccountNum"), "HMO-002");
    EXPECT_EQ(box("txtAccount"), "PACIFIC CROSS HEALTH CARE");
    EXPECT_EQ(session::state().ChartKeyValue, "PACIFIC CROSS HEALTH CARE");
    EXPECT_EQ(session::state().CurrentAddress, "3 Del Pilar Street, San Isidro, Hillside, Riverside");

    // The same patient again only comes forward; another is loaded afresh.
    w.txtPatient->setText(QStringLiteral("KEPT"));
    openFor("245001", "00012349", "I");
    EXPECT_EQ(box("txtPatient"), "KEPT");
    openFor("245010", "00012352", "I");
    EXPECT_EQ(box("txtPatient"), "DELA CRUZ ,JUAN SANTOS");
    EXPECT_EQ(box("txtAccount"), "") << "the other stay's account is not kept";
}

TEST_F(WorkspaceTest, VitalSignsSaveWithTheServersTimeAndTheSignedInNurse) {
    openFor("245001", "00012349", "I");
    w.tabSSTab1->setCurrentIndex(3);
    ui::FlexGrid* grid = w.mshflexProcessed3;
    ASSERT_EQ(grid->Rows(), 4) << "heading and the three demo records";
    EXPECT_EQ(grid->TextMatrix(0, 1).trimmed(), "Date / Time");
    EXPECT_EQ(grid->TextMatrix(1, 2), "160/100");

    // Refused: nothing saved, entries kept.
    typeInto(w.mskBloodP, "120");
    typeInto(w.mskTemp, "3700");
    click(w.cmdSaveVitalSign);
    EXPECT_EQ(prompts().last(), "Can't Save Incomplete Vital Signs");
    typeInto(w.mskBloodP, "120080");
    typeInto(w.txtPulserate, "300");
    click(w.cmdSaveVitalSign);
    EXPECT_EQ(prompts().last(), "Pulse Rate must be a number from 20 to 250.");
    EXPECT_EQ(vitalRows("245001"), 3);
    EXPECT_EQ(w.txtPulserate->text(), "300");

    // Saved with the clock at the save and the nurse signed in now, rates left empty.
    w.txtPulserate->clear();
    session::state().HemoConnection->pinClock(QDateTime(QDate(2024, 5, 10), QTime(14, 35, 7)));
    click(w.cmdSaveVitalSign);
    ASSERT_EQ(vitalRows("245001"), 4);
    const db::Recordset rs = db->query("select TransDate, BloodPressure, Temperature, PulseRate, RespiratoryRate, UserID "
                                       "from Station..tbNurseVitalSigns where IdNum = '245001' order by TransDate desc");
    EXPECT_EQ(rs.dateTime("TransDate"), QDateTime(QDate(2024, 5, 10), QTime(14, 35, 7)));
    EXPECT_EQ(rs.text("BloodPressure"), "120/080");
    EXPECT_EQ(rs.text("Temperature"), "37.00");
    EXPECT_EQ(rs.text("PulseRate"), "");
    EXPECT_EQ(rs.text("UserID"), "1001");
    EXPECT_EQ(grid->Rows(), 5);
    EXPECT_EQ(grid->TextMatrix(4, 1), "05/10/2024 02:35:07 PM");
    EXPECT_EQ(w.mskBloodP->displayText(), "   /   ") << "the boxes are emptied";
}

// Two readings copied together ("8", a line break, "0") are not one pulse of 80:
// by every road of a paste, a rate or a masked reading refuses them whole in
// words and keeps what it held. One reading copied with its line end is taken,
// and is what the save stores.
TEST_F(WorkspaceTest, APastedReadingIsOneValueNeverTwoJoined) {
    const QString oneValue = QStringLiteral(
        "This box takes one value on one line: what was pasted holds a line break or a tab, so none of it was taken.");
    openFor("245001", "00012349", "I");
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.tabSSTab1->setCurrentIndex(3);
    const struct {
        QLineEdit* box;
        const char* text;
        const char* shows;
    } kRefused[] = {
        {w.txtPulserate, "8\n0", ""},
        {w.txtRespiratoryrate, "1\t8", ""},
        {w.mskBloodP, "120\n80", "   /   "},
        {w.mskTemp, "37\r\n.5", "  .  "},
    };
    for (const auto& c : kRefused) {
        for (Road road : pasteRoads(c.box)) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.box->objectName(), roadName(road)).toStdString());
            QTest::mouseClick(c.box, Qt::LeftButton, {}, QPoint(2, c.box->height() / 2));
            ui::takeLastRefusal();
            give(c.box, road, QLatin1String(c.text));
            EXPECT_EQ(c.box->displayText(), QLatin1String(c.shows));
            EXPECT_EQ(ui::takeLastRefusal(), oneValue);
        }
    }
    const std::pair<QLineEdit*, const char*> kTaken[] = {
        {w.mskBloodP, "120/080\r\n"}, {w.mskTemp, "37.50\n"}, {w.txtPulserate, "80\n"}, {w.txtRespiratoryrate, "18\t"}};
    for (const auto& [box, text] : kTaken) {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(2, box->height() / 2));
        give(box, Road::CtrlV, QLatin1String(text));
    }
    EXPECT_EQ(w.txtPulserate->text(), "80");
    session::state().HemoConnection->pinClock(QDateTime(QDate(2024, 5, 10), QTime(14, 35, 7)));
    click(w.cmdSaveVitalSign);
    ASSERT_EQ(vitalRows("245001"), 4) << prompts().join(" | ").toStdString();
    const db::Recordset rs = db->query("select BloodPressure, Temperature, PulseRate, RespiratoryRate "
                                       "from Station..tbNurseVitalSigns where IdNum = '245001' order by TransDate desc");
    EXPECT_EQ(rs.text("BloodPressure"), "120/080");
    EXPECT_EQ(rs.text("Temperature"), "37.50");
    EXPECT_EQ(rs.text("PulseRate"), "80");
    EXPECT_EQ(rs.text("RespiratoryRate"), "18");
}

// "&Save" on the vital-signs page and the tab "&Send Requests" share Alt+S: with
// the caret on the page its "&Save" runs, with the caret on the tabs the tab opens.
TEST_F(WorkspaceTest, AltSSavesFromTheVitalSignsPageAndOpensItsTabFromTheTabs) {
    openFor("245001", "00012349", "I");
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.tabSSTab1->setCurrentIndex(3);
    typeInto(w.mskBloodP, "120080");
    typeInto(w.mskTemp, "3700");
    QTest::keyClick(w.mskTemp, Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([this] { return vitalRows("245001") == 4; }, 5000)) << "Alt+S saved nothing";
    EXPECT_EQ(w.tabSSTab1->currentIndex(), 3) << "the page stays";

    w.tabSSTab1->tabBar()->setFocus();
    QTest::keyClick(w.tabSSTab1->tabBar(), Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([this] { return w.tabSSTab1->currentIndex() == 0; }, 5000)) << "the tab did not open";
    EXPECT_EQ(vitalRows("245001"), 4);
}

// Opened on View Results as the patient search's "View Clinical Results" opens it,
// the workspace shows two L's: "Vita&L Signs" on its own tabs and the results'
// "&Laboratory". Alt+L opens the vital signs, whose first box takes the caret, and
// the keys typed next are the blood pressure's.
TEST_F(WorkspaceTest, AltLOnTheResultsOpensTheVitalSignsAndTheKeysTypedNextLandThere) {
    openFor("245001", "00012349", "I");
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.tabSSTab1->setCurrentIndex(2);   // as the link does, once the workspace shows
    ASSERT_TRUE(w.tabSSTab2->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::AltModifier);
    EXPECT_EQ(w.tabSSTab1->currentIndex(), 3);
    QWidget* focus = QApplication::focusWidget();
    EXPECT_EQ(focus ? focus->objectName() : QString(), "mskBloodP");
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("120080"));
    EXPECT_EQ(w.mskBloodP->displayText(), "120/080");
}

// A visit's header shows the vital signs as last saved on the vital-signs tab, at
// once and whenever the workspace is opened again; the weight is the visit's own.
TEST_F(WorkspaceTest, VisitHeaderShowsTheLastSavedVitalSigns) {
    db.exec("update Patient_Data..tbOutPatientHistory set Weight = '71.0' where IdNum = '240103B'");
    openFor("240103B", "00012347", "O");
    EXPECT_EQ(box("txtBp"), "");
    EXPECT_EQ(box("txtATemp"), "");
    w.tabSSTab1->setCurrentIndex(3);
    typeInto(w.mskBloodP, "130085");
    typeInto(w.mskTemp, "3720");
    click(w.cmdSaveVitalSign);
    ASSERT_EQ(vitalRows("240103B"), 1);
    EXPECT_EQ(box("txtBp"), "130/085") << "the header follows the save";
    EXPECT_EQ(box("txtATemp"), "37.20");
    EXPECT_EQ(box("txtAWt"), "71.0");

    openFor("245001", "00012349", "I");
    EXPECT_EQ(box("txtBp"), "") << "an admission's header shows none";
    openFor("240103B", "00012347", "O");
    EXPECT_EQ(box("txtBp"), "130/085") << "and again on reopening";
    EXPECT_EQ(box("txtATemp"), "37.20");
    EXPECT_EQ(box("txtAWt"), "71.0");
}

// F5 reads the header afresh: vital signs another workstation saved after the
// vital-signs tab read the stay's rows show in the header, not the rows the tab read.
TEST_F(WorkspaceTest, F5ReadsTheHeadersVitalSignsAfresh) {
    openFor("240103B", "00012347", "O");
    w.tabSSTab1->setCurrentIndex(3);
    ASSERT_EQ(w.mshflexProcessed3->TextMatrix(1, 2), "") << "the tab read no vital signs";
    db.exec("insert into Station..tbNurseVitalSigns (IdNum, TransDate, BloodPressure, Temperature, UserID) "
            "values ('240103B', ?, '118/076', '36.60', '1003')",
            {QDateTime(QDate(2024, 5, 8), QTime(9, 30))});
    QTest::keyClick(&w, Qt::Key_F5);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !w.Timer1->isActive(); }, 5000)) << "F5 did not load the header";
    EXPECT_EQ(box("txtBp"), "118/076");
    EXPECT_EQ(box("txtATemp"), "36.60");
}

TEST_F(WorkspaceTest, FailedVitalSignSaveRollsBackAndKeepsTheEntries) {
    openFor("245001", "00012349", "I");
    // The statement writes its row and then fails.
    session::state().HemoConnection->procedures().add(
        QStringLiteral("STATION..Nurse_UpdateVitalSigns"),
        [](db::Connection& c, const db::Args& a) -> db::Recordset {
            c.exec("insert into Station..tbNurseVitalSigns (IdNum, TransDate) values (?, ?)", {a.text(0), c.now()});
            throw db::Error(QStringLiteral("disk full"));
        },
        7);
    typeInto(w.mskBloodP, "130090");
    typeInto(w.mskTemp, "3650");
    click(w.cmdSaveVitalSign);
    ASSERT_FALSE(prompts().isEmpty());
    EXPECT_TRUE(prompts().last().contains("disk full"));
    EXPECT_EQ(vitalRows("245001"), 3) << "rolled back";
    EXPECT_EQ(w.mskBloodP->displayText(), "130/090");
    EXPECT_EQ(w.mskTemp->displayText(), "36.50");
}

// The server goes away under typed vital signs (the session ended by the server,
// no new one taken; on SQLite, the file moved away): Save and Refresh are refused
// in words, the entries and the grid stay, and once it is back the next Save opens
// a connection by itself, under the same nurse, and saves the set once.
TEST_F(WorkspaceTest, LostServerIsToldInWordsAndTheNextSaveFindsItAgain) {
    openFor("245001", "00012349", "I");
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.tabSSTab1->setCurrentIndex(3);
    ui::FlexGrid* grid = w.mshflexProcessed3;
    ASSERT_EQ(grid->Rows(), 4) << "heading and the three demo records";
    typeInto(w.mskBloodP, "130085");
    typeInto(w.mskTemp, "3720");

    testsupport::LostServer lost(db);
    ASSERT_TRUE(lost.away());
    RealMessageBoxes real;
    const struct { QAbstractButton* button; QString told; } kActions[] = {
        {w.cmdSaveVitalSign, lost.refusal()},
        {w.cmdVitalExit[1], lost.readRefusal()},   // Refresh
    };
    for (const auto& [button, told] : kActions) vitalSignsRefusedAndKept(button, told);

    lost.back();
    QTest::mouseClick(w.cmdSaveVitalSign, Qt::LeftButton);
    EXPECT_EQ(vitalRows("245001"), 4);
    EXPECT_EQ(db.scalar("select count(*) from Station..tbNurseVitalSigns where IdNum = '245001' and "
                        "BloodPressure = '130/085' and Temperature = '37.20' and UserID = '1001'").toInt(), 1);
    EXPECT_EQ(grid->Rows(), 5);
    EXPECT_EQ(w.mskBloodP->displayText(), "   /   ") << "the boxes are emptied after the save";
}

// The connections the database allows all in use while the window is open (its
// session ended, the database's limit down to none): Save and Refresh are refused
// in the server's words with its code, naming whose limit it is and who raises
// it, never as a server that cannot be reached; nothing is saved and the entries
// stay. Once a connection is free again, the next Save stores the set once.
TEST_F(WorkspaceTest, ConnectionsAllInUseAreToldAsThatAndTheNextSaveStoresOnce) {
    if (!TestDb::onPostgres()) GTEST_SKIP() << "PostgreSQL only (HEMO_TEST_PG)";
    openFor("245001", "00012349", "I");
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.tabSSTab1->setCurrentIndex(3);
    ui::FlexGrid* grid = w.mshflexProcessed3;
    typeInto(w.mskBloodP, "130085");
    typeInto(w.mskTemp, "3720");
    const db::Settings& s = db.settings();
    const QString limit = QStringLiteral(
        "The database server at 127.0.0.1:%1 takes no more connections now. It said: \"too many connections for "
        "database \"%2\"\" (SQLSTATE 53300): the connections allowed to the database user \"%3\" or to the database "
        "\"%2\" (their connection limit), or to the whole server (max_connections), are all in use. Whoever looks "
        "after the server can raise that limit, or end sessions no longer in use. ").arg(s.port).arg(s.database, s.user);
    {
        ConnectionsAllInUse allInUse(db);
        RealMessageBoxes real;
        const struct { QAbstractButton* button; QString told; } kActions[] = {
            {w.cmdSaveVitalSign, limit + "Nothing was saved. What you typed is still here; try again in a moment, "
                                         "once a connection is free."},
            {w.cmdVitalExit[1], limit + "The list could not be read; nothing changed. Try again in a moment, once a "
                                        "connection is free."},   // Refresh
        };
        for (const auto& [button, told] : kActions) vitalSignsRefusedAndKept(button, told);
    }
    QTest::mouseClick(w.cmdSaveVitalSign, Qt::LeftButton);
    EXPECT_EQ(vitalRows("245001"), 4);
    EXPECT_EQ(db.scalar("select count(*) from Station..tbNurseVitalSigns where IdNum = '245001' and "
                        "BloodPressure = '130/085' and Temperature = '37.20' and UserID = '1001'").toInt(), 1);
    EXPECT_EQ(grid->Rows(), 5);
}

// A save's answer lost while the database takes no new connection (its limit down
// to none, the window's session still open until the cut): the question the
// program asks at once cannot be asked, and is told so in the server's words with
// its code, as may or may not stored, never as a server that cannot be reached;
// the same at the next press while the limit holds. Once a connection is free, the
// next Save finds the earlier one stored, and nothing is stored twice.
TEST_F(WorkspaceOverTheNetwork, AnAnswerLostWhileConnectionsAreAllInUseIsToldAsThatAndFoundStoredAfter) {
    openFor("245001", "00012349", "I");
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.tabSSTab1->setCurrentIndex(3);
    typeInto(w.mskBloodP, "130085");
    typeInto(w.mskTemp, "3720");
    const db::Settings s = network->relay().settings(db);
    const QString told = QStringLiteral(
        "The database server stopped answering while your save was being stored: it may or may not have reached the "
        "database, and the server cannot be asked yet. The database server at 127.0.0.1:%1 takes no more connections "
        "now. It said: \"too many connections for database \"%2\"\" (SQLSTATE 53300): the connections allowed to the "
        "database user \"%3\" or to the database \"%2\" (their connection limit), or to the whole server "
        "(max_connections), are all in use. Whoever looks after the server can raise that limit, or end sessions no "
        "longer in use. What you typed is still here. Once a connection is free, press Save again: the program first "
        "checks whether the save went through, and never stores it twice.").arg(s.port).arg(s.database, s.user);
    // (The database is the test's own: its name comes from the test support.)
    db.exec(QStringLiteral("alter database %1 connection limit 0").arg(s.database));
    network->relay().cutAtNextCommit(Relay::Cut::AfterCommit);
    RealMessageBoxes real;
    for (const char* press : {"the save whose answer is lost", "the next press, the limit still reached"}) {
        SCOPED_TRACE(press);
        ClickWhenShown said{"The database server stopped answering", "OK"};
        QTest::mouseClick(w.cmdSaveVitalSign, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&said] { return said.done(); }, 10000));
        EXPECT_EQ(said.answered().value(0), told) << said.answered().join(" | ").toStdString();
        EXPECT_EQ(w.mskBloodP->displayText(), "130/085");
    }
    EXPECT_EQ(network->relay().cuts(), 1);
    db.exec(QStringLiteral("alter database %1 connection limit -1").arg(s.database));
    ClickWhenShown found{db::earlierSaveStoredMessage(), "OK"};
    QTest::mouseClick(w.cmdSaveVitalSign, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&found] { return found.done(); }, 10000));
    EXPECT_EQ(found.answered().value(0), db::earlierSaveStoredMessage()) << found.answered().join(" | ").toStdString();
    EXPECT_EQ(vitalRows("245001"), 4);
    EXPECT_EQ(db.scalar("select count(*) from Station..tbNurseVitalSigns where IdNum = '245001' and "
                        "BloodPressure = '130/085' and Temperature = '37.20' and UserID = '1001'").toInt(), 1);
}

// Another workstation upgraded the database under this program: a save is refused
// with the new version's number, writes nothing, and keeps what was typed, whether the
// upgrade came before the program's first save or after a save went through (the
// version is read in each save's own transaction, not once for the connection).
TEST_F(WorkspaceTest, SaveOnADatabaseUpgradedUnderTheProgramIsRefusedAndWritesNothing) {
    openFor("245001", "00012349", "I");
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.tabSSTab1->setCurrentIndex(3);
    const int newer = hospitaldb::latestSchemaVersion() + 1;
    const QString refusal = QStringLiteral("The database was upgraded to version %1 by another workstation: close the "
                                           "program and start the new version.").arg(newer);
    const struct { const char* why; bool saveFirst; } cases[] = {
        {"upgraded before any save", false},
        {"upgraded after a save went through", true},
    };
    // The newer release's own steps, on a connection of its own: this program's
    // connections write nothing on a database past it (taking the step back too).
    const std::unique_ptr<db::Connection> newerRelease = db::Connection::open(db.settings());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        if (c.saveFirst) {
            typeInto(w.mskBloodP, "120080");
            typeInto(w.mskTemp, "3650");
            const int before = vitalRows("245001");
            QTest::mouseClick(w.cmdSaveVitalSign, Qt::LeftButton);
            ASSERT_EQ(vitalRows("245001"), before + 1);
        }
        const int rows = vitalRows("245001");
        newerRelease->exec("insert into Hemodialysis..tbSchemaVersion (Version, StepName, AppliedAt) values (?, ?, ?)",
                {newer, "next_step.sql", QDateTime(QDate(2024, 5, 10), QTime(8, 0))});
        typeInto(w.mskBloodP, "130085");
        typeInto(w.mskTemp, "3720");

        RealMessageBoxes real;
        ClickWhenShown refused{refusal, "OK"};
        QTest::mouseClick(w.cmdSaveVitalSign, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&refused] { return refused.done(); }, 10000));
        EXPECT_EQ(refused.answered(), QStringList{refusal});
        EXPECT_EQ(vitalRows("245001"), rows);
        EXPECT_EQ(w.mskBloodP->displayText(), "130/085");
        EXPECT_EQ(w.mskTemp->displayText(), "37.20");
        newerRelease->exec("delete from Hemodialysis..tbSchemaVersion where Version = ?", {newer});
    }
}

TEST_F(WorkspaceTest, RequestKeysNeedTheRightAndTheGatesAndAMissingRowRefuses) {
    openFor("245001", "00012349", "I");
    auto press = [&](Qt::Key key) { pressKey(&w, key); return prompts().isEmpty() ? QString() : prompts().last(); };
    const QString noRight = "You don't have enough rights to perform this operation.";
    const QString cashBasis = "The patient's account has been placed under cash basis by the Billing Officer. Please "
                              "refer to Billing Department for further instructions.";
    const QString closed = "The patient's account has already been closed . If you have charges to make, notify the "
                           "Billing staff immediateley for further instructions.....";
    // The medicine request window opens on the header's patient.
    auto opens = [&](Qt::Key key) {
        QString opened;
        whenModal([&](QWidget* entry) {
            auto* request = qobject_cast<requests::frmRequestEntry*>(entry);
            opened = entry->objectName() + QLatin1Char(' ') + (request ? request->patient().idNum : QString());
            entry->close();
        });
        pressKey(&w, key);
        return opened;
    };

    EXPECT_EQ(press(Qt::Key_F7), noRight) << "supplies need their right";
    EXPECT_EQ(opens(Qt::Key_F6), "frmPHEntry " + box("txtId")) << "the stay allows medicines";
    db.exec("update Patient_Data..tbPatient2 set Okeyph = 0 where IdNum = '245001'");
    EXPECT_EQ(press(Qt::Key_F6), cashBasis);

    // A stay without its row is refused, whatever the last gate said.
    db.exec("update Patient_Data..tbPatient2 set Okeyph = 1 where IdNum = '245001'");
    EXPECT_EQ(opens(Qt::Key_F6), "frmPHEntry 245001");
    openFor("245010", "00012352", "I");
    db.exec("delete from Patient_Data..tbPatient2 where IdNum = '245010'");
    EXPECT_EQ(press(Qt::Key_F6), cashBasis);

    // A closed bill stops the medicines and the discharge order alike.
    db.exec("update Patient_Data..tbPatient set BillingDate = ? where IdNum = '245010'", {QDateTime(QDate(2024, 5, 10), QTime(8, 0))});
    EXPECT_EQ(press(Qt::Key_F6), closed);
    EXPECT_EQ(press(Qt::Key_F9), closed);
    // The discharge menu's key passes the unit's discharge gates as the patient list's label does.
    session::state().ClientCode = QStringLiteral("DEMO");
    EXPECT_EQ(press(Qt::Key_F8),
              "Unable to discharge in-patient, Admitting Department are allowed to Discharge this Patient..");
}

// The request windows and the discharge order open below the workspace's patient
// header, so the nurse sees whose request she is making.
TEST_F(WorkspaceTest, WindowsOpenedOverTheWorkspaceLeaveItsHeaderInView) {
    openFor("245001", "00012349", "I");
    const auto* header = find<QGroupBox>(&w, "fraHeader");
    const QRect headerOnScreen(header->mapToGlobal(QPoint(0, 0)), header->size());
    for (Qt::Key key : {Qt::Key_F6, Qt::Key_F9}) {
        QString opened;
        QRect at;
        whenModal([&](QWidget* window) {
            opened = window->objectName();
            at = window->frameGeometry();
            window->close();
        });
        pressKey(&w, key);
        SCOPED_TRACE(opened.toStdString());
        ASSERT_FALSE(opened.isEmpty());
        EXPECT_FALSE(at.intersects(headerOnScreen));
        EXPECT_GE(at.top(), headerOnScreen.bottom());
    }
}

TEST_F(WorkspaceTest, ExitAsksFirstAndNoKeepsTheWindow) {
    openFor("245001", "00012349", "I");
    boxes.answer(ui::AnswerNo);
    click(w.cmdExit);
    EXPECT_EQ(prompts().last(), "Do you want to cancel?");
    EXPECT_TRUE(w.isVisible());
    boxes.answer(ui::AnswerYes);
    click(w.cmdExit);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.isLoaded());
}

// Vital signs typed and not saved are named at the exit, before its own question:
// No keeps them in their boxes, Yes closes. Typed through the keyboard; the real
// question is answered with a click.
TEST_F(WorkspaceTest, ExitWithVitalSignsTypedNamesThemBeforeItsQuestion) {
    openFor("245001", "00012349", "I");
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.tabSSTab1->setCurrentIndex(3);
    QTest::mouseClick(w.txtPulserate, Qt::LeftButton);
    QTest::keyClicks(w.txtPulserate, "76");
    RealMessageBoxes real;
    for (const char* answer : {"No", "Yes"}) {
        SCOPED_TRACE(answer);
        ModalAnswers road;
        QString asked;
        road.drive(QStringLiteral("The vital signs typed are not saved and will be lost."), [&asked, answer](QWidget* box) {
            asked = modalText(box);
            for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
                if (b->text().remove(QLatin1Char('&')) == QLatin1String(answer)) {
                    QTest::mouseClick(b, Qt::LeftButton);
                    return;
                }
        });
        QTest::mouseClick(w.cmdExit, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&road] { return road.done(); }, 10000)) << road.answered().join(" | ").toStdString();
        EXPECT_TRUE(asked.endsWith(QStringLiteral("Do you want to cancel?"))) << asked.toStdString();
        EXPECT_EQ(w.isVisible(), QLatin1String(answer) == QLatin1String("No"));
        if (w.isVisible()) {
            EXPECT_EQ(w.txtPulserate->text(), "76");
        }
    }
}

// The tabs' exits have no caption: each shows the exit picture and says "Exit"
// to the pointer. Clicked as the nurse clicks, each asks the workspace's own
// question; No keeps the workspace, Yes closes it.
TEST_F(WorkspaceTest, EachTabsExitPictureAsksTheWorkspacesQuestion) {
    openFor("245001", "00012349", "I");
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const struct { int tab; int resultsTab; const char* exit; const char* answer; } kExits[] = {
        {3, -1, "cmdVitalExit(0)", "No"},
        {2, workspace::ResultsTabs::XRay, "cmdResultX(1)", "No"},
        {2, workspace::ResultsTabs::Laboratory, "cmdExitResultL(0)", "No"},
        {4, -1, "cmdEXitProfile", "Yes"},
    };
    RealMessageBoxes real;
    for (const auto& e : kExits) {
        SCOPED_TRACE(e.exit);
        w.tabSSTab1->setCurrentIndex(e.tab);
        if (e.resultsTab >= 0)
            w.tabSSTab2->setCurrentIndex(e.resultsTab);
        auto* exit = find<QPushButton>(&w, e.exit);
        ASSERT_TRUE(exit->isVisible());
        EXPECT_TRUE(exit->text().isEmpty());
        EXPECT_FALSE(exit->icon().isNull()) << "a blank button";
        EXPECT_EQ(exit->toolTip(), "Exit");
        ModalAnswers road;
        road.click(QStringLiteral("Do you want to cancel?"), QLatin1String(e.answer));
        QTest::mouseClick(exit, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&road] { return road.done(); }, 10000)) << road.answered().join(" | ").toStdString();
        EXPECT_EQ(w.isVisible(), QLatin1String(e.answer) == QLatin1String("No"));
    }
}

// The admission notes that the header fills are not the profile's to edit: with
// the frames opened by Edit they still look read-only and keep their text.
TEST_F(WorkspaceTest, ProfileAdmissionNotesLookReadOnlyWhenTheFramesAreOpen) {
    openFor("245001", "00012349", "I");
    w.tabSSTab1->setCurrentIndex(4);
    click(w.cmdEdit);
    ASSERT_TRUE(w.Frame6->isEnabled());
    auto background = [](QWidget* box) {
        const QImage picture = box->grab().toImage();
        return picture.pixelColor(picture.width() / 2, picture.height() / 2);
    };
    w.txtBriefHistory->clear();
    const QColor editable = background(w.txtBriefHistory);
    for (QLineEdit* box : {w.txtImpression, w.txtADMDiagnosis, w.txtMannerOfAdmission, w.txtChiefComplaints}) {
        SCOPED_TRACE(box->objectName().toStdString());
        const QString before = box->text();
        box->clear();   // its middle shows the background only
        EXPECT_NE(background(box), editable) << "it must not look like a box that takes typing";
        box->setText(before);
        typeInto(box, "TYPED");
        EXPECT_EQ(box->text(), before);
    }
    typeText(w.txtBriefHistory, "TYPED");
    EXPECT_EQ(w.txtBriefHistory->toPlainText(), "TYPED") << "the profile's own notes take typing";
}

TEST_F(WorkspaceTest, ProfileLoadsEachPatientsOwnAndNothingOfTheLast) {
    openFor("245001", "00012349", "I");
    w.tabSSTab1->setCurrentIndex(4);
    auto ticked = [](QCheckBox* const* boxes, int count) {
        QList<int> out;
        for (int i = 0; i < count; ++i)
            if (boxes[i]->isChecked()) out << i;
        return out;
    };
    EXPECT_EQ(ticked(w.chkAllergy, 12), (QList<int>{0, 8, 10})) << "Fish, Aspirin (master file and list) and Pollens";
    EXPECT_EQ(w.txtAllergyOthers->toPlainText(), "Latex gloves");
    EXPECT_EQ(ticked(w.chkPh, 18), (QList<int>{11, 13}));
    EXPECT_EQ(ticked(w.chkFH, 8), (QList<int>{2, 4}));
    EXPECT_EQ(ticked(w.chkPSH, 3), QList<int>{0});
    EXPECT_EQ(w.txtThorax->toPlainText(), "Bibasal crackles");
    EXPECT_EQ(w.txtFMOthers->toPlainText(), "Gout (father)");
    EXPECT_EQ(w.txtOtherPE->text(), "Left arm fistula with good thrill");
    EXPECT_FALSE(w.Frame9->isEnabled()) << "read until Edit";

    openFor("245010", "00012352", "I");
    EXPECT_TRUE(ticked(w.chkAllergy, 12).isEmpty());
    EXPECT_TRUE(ticked(w.chkPh, 18).isEmpty());
    EXPECT_EQ(w.txtAllergyOthers->toPlainText(), "");
    EXPECT_EQ(w.txtFMOthers->toPlainText(), "");
    EXPECT_EQ(w.txtThorax->toPlainText(), "");

    // Saving this patient's empty profile sends none of the last one's further allergies.
    click(w.cmdEdit);
    click(w.cmdSaveprofile);
    EXPECT_EQ(prompts().last(), "Patient Profile successfully save..");
    const db::Recordset rs = db->query("select AllergyID6, Others from Patient_Data..tbMasterAllergies where HospNum = '00012352'");
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.text("AllergyID6"), "");
    EXPECT_EQ(rs.text("Others"), "");
}

TEST_F(WorkspaceTest, ProfileSaveKeepsTextsWhole) {
    openFor("245001", "00012349", "I");
    w.tabSSTab1->setCurrentIndex(4);
    click(w.cmdEdit);
    EXPECT_TRUE(w.Frame7->isEnabled());
    const QString longText = QString(QStringLiteral("Peña's \"note\" 100% done_; ")).repeated(400);
    ASSERT_GT(longText.size(), 10000);
    w.txtBriefHistory->setPlainText(longText);
    w.txtOtherPE->setText(QStringLiteral("O'Neil sign"));
    w.chkPh[1]->setChecked(true);
    w.chkPh[2]->setChecked(true);
    w.chkPh[16]->setChecked(true);   // a fifth: refused
    EXPECT_EQ(prompts(), QStringList{"Choose only Four"});
    EXPECT_FALSE(w.chkPh[16]->isChecked());
    session::state().HemoConnection->pinClock(QDateTime(QDate(2024, 5, 10), QTime(11, 20)));
    click(w.cmdSaveprofile);
    EXPECT_EQ(prompts().last(), "Patient Profile successfully save..");
    EXPECT_FALSE(w.Frame7->isEnabled());

    const db::Recordset rs = db->query("select * from Station..tbNurseProfile where HospNum = '00012349' and IDNum = '245001'");
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.text("briefhistory"), longText);
    EXPECT_EQ(rs.text("OtherPE"), "O'Neil sign");
    EXPECT_EQ(rs.text("FMOthers"), "Gout (father)") << "kept, not wiped";
    EXPECT_EQ((QStringList{rs.text("PH1"), rs.text("PH2"), rs.text("PH3"), rs.text("PH4")}),
              (QStringList{"2", "3", "12", "14"}));
    EXPECT_EQ(rs.dateTime("TransDate"), QDateTime(QDate(2024, 5, 10), QTime(11, 20)));
    EXPECT_EQ(rs.text("UserID"), "1001");
    EXPECT_EQ(db->scalar("select AllergyID6 from Patient_Data..tbMasterAllergies where HospNum = '00012349'").toString(), "O1")
        << "the further allergies go back as loaded";
}

TEST_F(WorkspaceTest, FailedProfileSaveStoresNeitherPart) {
    openFor("245001", "00012349", "I");
    session::state().HemoConnection->procedures().add(
        QStringLiteral("HemoDialysis..Nurse_Save_Profile"),
        [](db::Connection&, const db::Args&) -> db::Recordset { throw db::Error(QStringLiteral("connection lost")); }, 27);
    click(w.cmdEdit);
    w.txtAllergyOthers->setPlainText(QStringLiteral("Iodine"));
    click(w.cmdSaveprofile);
    EXPECT_TRUE(prompts().last().contains("connection lost"));
    EXPECT_EQ(db->scalar("select Others from Patient_Data..tbMasterAllergies where HospNum = '00012349'").toString(),
              "Latex gloves");
    EXPECT_TRUE(w.Frame9->isEnabled()) << "the entries stay for another try";
    EXPECT_EQ(w.txtAllergyOthers->toPlainText(), "Iodine");
}

TEST_F(WorkspaceTest, SummaryOfMedicinesTakesEntriesOnlyWhereTheSaveKeepsThem) {
    hospitaldb::seedDialysisSessionDemo(db.conn());
    openFor("240101B", "00012345", "O");
    w.tabSSTab1->setCurrentIndex(6);
    ui::FlexGrid* g = w.flxSummary;
    ASSERT_EQ(g->Rows(), 3) << "the saved summary: heading and two lines";
    EXPECT_EQ(g->TextMatrix(1, 0), " 1");
    EXPECT_EQ(g->TextMatrix(1, 2), "EPOETIN ALFA 4,000 IU");

    // Item code and quantity take no typing; the medicine does, and Enter skips the quantity.
    g->setFocus();
    g->setRow(1);
    g->setCol(1);
    QTest::keyClicks(g, "Z");
    EXPECT_EQ(g->TextMatrix(1, 1), "");
    EXPECT_FALSE(g->isEditing());
    g->setCol(3);
    EXPECT_EQ(g->Col(), 4) << "the quantity is passed over";
    g->setCol(2);
    QTest::keyClicks(g, "R");
    ASSERT_TRUE(g->isEditing());
    QTest::keyClicks(g->editor(), "ENAL");
    QTest::keyClick(g->editor(), Qt::Key_Return);
    EXPECT_EQ(g->TextMatrix(1, 2), "RENAL");
    EXPECT_EQ(g->Col(), 4);

    click(w.cmdSummary[1]);
    const db::Recordset rs = db->query("select Medicine, Quantity, RowNumber from Hemodialysis..tbhemosummarymeds "
                                       "where IdNum = '240101B' order by RowNumber");
    ASSERT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(rs.text("Medicine"), "RENAL");
    EXPECT_EQ(rs.text("Quantity"), "1");
    EXPECT_EQ(rs.text("RowNumber"), "1");
}

TEST_F(WorkspaceTest, StatementIsThisStaysWithItsOwnDatesTimesAndBill) {
    openFor("245001", "00012349", "I");
    session::State& s = session::state();
    s.LedgerValue1 = QStringLiteral("10:00PM");   // what a ledger of another stay left
    s.LedgerValue2 = QStringLiteral("01:00AM");
    openFor("230801", "00012350", "I");
    EXPECT_DOUBLE_EQ(s.HospitalBillTotal, 18950.75);
    QStringList values;
    whenModal([&](QWidget* viewer) {
        if (s.CurrentReport)
            for (const auto* field : s.CurrentReport->ParameterFields())
                values << field->CurrentValue().toString();
        viewer->close();
    });
    pressKey(&w, Qt::Key_F11);
    ASSERT_EQ(values.size(), 13);
    EXPECT_EQ(values[0], "230801");
    EXPECT_EQ(values[2], "O'BRIEN ,PATRICK LYNCH");
    EXPECT_EQ(values[7], "08/01/2023");
    EXPECT_EQ(values[8], "08/10/2023");
    EXPECT_EQ(values[11], "09:15AM");
    EXPECT_EQ(values[12], "11:00AM");
}

TEST_F(WorkspaceTest, NewDietNeedsAFoundDietAndPostsItAtTheServersTime) {
    openFor("245001", "00012349", "I");
    // Leaving the box looks the found name up again: its one candidate is taken.
    const Brenmark::clsCodeSearch::Picker previous =
        Brenmark::clsCodeSearch::setPicker([](const QString&, const db::Recordset&) { return 0; });
    struct Restore {
        Brenmark::clsCodeSearch::Picker p;
        ~Restore() { Brenmark::clsCodeSearch::setPicker(p); }
    } restore{previous};
    frmPostDiet diet(w);
    diet.show();
    EXPECT_EQ(diet.txtOldDiet->text(), "Renal diet, low salt");

    click(diet.Command1[0]);
    EXPECT_EQ(prompts().last(), "Invalid Diet Name!");

    typeInto(diet.txtNewDiet, "dt02");
    EXPECT_EQ(diet.txtNewDiet->text(), "DT02") << "typed in capitals";
    pressKey(diet.txtNewDiet, Qt::Key_Return);
    EXPECT_EQ(diet.txtNewDiet->text(), "Diabetic renal diet");
    EXPECT_EQ(diet.txtRemarks->toPlainText(), "1,800 kcal, 1 g/kg protein");

    // Another name typed over it no longer stands for that diet.
    typeInto(diet.txtNewDiet, "NO SUCH DIET");
    pressKey(diet.txtNewDiet, Qt::Key_Return);
    click(diet.Command1[0]);
    EXPECT_EQ(prompts().last(), "Invalid Diet Name!");
    EXPECT_EQ(db.scalar("select count(*) from Station..tbNurseDiet").toInt(), 0);

    typeInto(diet.txtNewDiet, "DT04");
    pressKey(diet.txtNewDiet, Qt::Key_Return);
    diet.chkExtraMeal->setChecked(true);
    session::state().HemoConnection->procedures().add(
        QStringLiteral("STATION..Nurse_AppendDiet"),
        [](db::Connection&, const db::Args&) -> db::Recordset { throw db::Error(QStringLiteral("disk full")); }, 7);
    click(diet.Command1[0]);
    EXPECT_EQ(prompts().last(), "Error While Saving New Diet  disk full");
    EXPECT_TRUE(diet.isVisible());
    EXPECT_EQ(w.txtAdiet->text(), "Renal diet, low salt");

    hospitaldb::registerProcedures(session::state().HemoConnection->procedures());
    session::state().HemoConnection->pinClock(QDateTime(QDate(2024, 5, 10), QTime(12, 5)));
    click(diet.Command1[0]);
    EXPECT_FALSE(diet.isVisible());
    EXPECT_EQ(w.txtAdiet->text(), "NPO");
    const db::Recordset rs = db->query("select DietID, TransDate, UserID, ExtraMeal from Station..tbNurseDiet");
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.text("DietID"), "DT04");
    EXPECT_EQ(rs.dateTime("TransDate"), QDateTime(QDate(2024, 5, 10), QTime(12, 5)));
    EXPECT_EQ(rs.text("UserID"), session::state().CurrentUser->EmployeeName());
    EXPECT_EQ(rs.text("ExtraMeal"), "Y");
    EXPECT_EQ(db->scalar("select DietID from Patient_Data..tbPatient2 where IdNum = '245001'").toString(), "DT04");
}

// Taken down while its box holds the caret with a name typed, the window looks
// nothing up: the box's leaving comes as its dialog part goes, the rest already gone.
TEST_F(WorkspaceTest, ADietWindowTakenDownWithANameTypedLooksNothingUp) {
    openFor("245001", "00012349", "I");
    int lookUps = 0;
    const Brenmark::clsCodeSearch::Picker previous =
        Brenmark::clsCodeSearch::setPicker([&lookUps](const QString&, const db::Recordset&) { return ++lookUps, -1; });
    struct Restore {
        Brenmark::clsCodeSearch::Picker p;
        ~Restore() { Brenmark::clsCodeSearch::setPicker(p); }
    } restore{previous};
    auto diet = std::make_unique<frmPostDiet>(w);
    diet->show();
    diet->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(diet.get()));
    QTest::mouseClick(diet->txtNewDiet, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&diet] { return QApplication::focusWidget() == diet->txtNewDiet; }, 5000));
    QTest::keyClicks(diet->txtNewDiet, QStringLiteral("soft"));
    diet.reset();
    EXPECT_EQ(lookUps, 0);
}

// A diet chosen through its look-up's list is the nurse's work, though the program
// wrote the name: Cancel and the title bar's close name it and ask, No keeps it;
// Yes drops it and nothing is posted.
TEST_F(WorkspaceTest, ADietChosenThroughItsLookUpIsAskedAboutBeforeTheWindowCloses) {
    openFor("245001", "00012349", "I");
    testsupport::RealMessageBoxes real;
    const QString question = QStringLiteral("The diet typed is not saved and will be lost. Close the window anyway?");
    const struct { const char* way; std::function<void(frmPostDiet&)> close; } kWays[] = {
        {"Cancel", [](frmPostDiet& d) { click(d.Command1[1]); }},
        {"the title bar's close", [](frmPostDiet& d) { QTimer::singleShot(0, &d, [&d] { d.close(); }); }},
    };
    for (const auto& way : kWays) {
        SCOPED_TRACE(way.way);
        frmPostDiet diet(w);
        diet.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&diet));
        {
            testsupport::ModalAnswers list;
            list.drive(QStringLiteral("frmCodeSearch"),
                       [](QWidget* codes) { click(find<QPushButton>(codes, "cmdSelect")); });
            QTest::mouseClick(diet.txtNewDiet, Qt::LeftButton);
            QTest::keyClicks(diet.txtNewDiet, QStringLiteral("soft"));
            QTest::keyClick(diet.txtNewDiet, Qt::Key_Return);
            ASSERT_TRUE(QTest::qWaitFor([&list] { return list.done(); }, 5000));
        }
        ASSERT_EQ(diet.txtNewDiet->text(), "Soft diet");
        {
            testsupport::ModalAnswers road;
            road.click(question, QStringLiteral("No"));
            way.close(diet);
            EXPECT_TRUE(QTest::qWaitFor([&road] { return road.done(); }, 5000)) << "closed without a word";
        }
        QTest::qWait(20);
        EXPECT_TRUE(diet.isVisible());
        EXPECT_EQ(diet.txtNewDiet->text(), "Soft diet");
        {
            testsupport::ModalAnswers road;
            road.click(question, QStringLiteral("Yes"));
            way.close(diet);
            EXPECT_TRUE(QTest::qWaitFor([&road] { return road.done(); }, 5000));
        }
        EXPECT_TRUE(QTest::qWaitFor([&diet] { return !diet.isVisible(); }, 2000));
    }
    EXPECT_EQ(db.scalar("select count(*) from Station..tbNurseDiet").toInt(), 0);
    EXPECT_EQ(w.txtAdiet->text(), "Renal diet, low salt");
}

// A part of a code opens the diets' list once: closed by Escape or Cancel, it stays
// closed (a second list would fail the road by its title), and the nurse goes on
// typing in the box; a click away does not ask the same text again.
TEST_F(WorkspaceTest, ADietListClosedWithoutAChoiceStaysClosed) {
    openFor("245001", "00012349", "I");
    testsupport::RealMessageBoxes real;
    const struct { const char* way; std::function<void(QWidget*)> close; } kWays[] = {
        {"Escape", [](QWidget* codes) { QTest::keyClick(codes->focusWidget(), Qt::Key_Escape); }},
        {"Cancel", [](QWidget* codes) { click(find<QPushButton>(codes, "cmdCancel")); }},
    };
    for (const auto& way : kWays) {
        SCOPED_TRACE(way.way);
        frmPostDiet diet(w);
        diet.setWindowModality(Qt::ApplicationModal);   // as the workspace opens it
        diet.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&diet));
        int rows = 0;
        {
            testsupport::ModalAnswers list;
            list.drive(QStringLiteral("frmCodeSearch"), [&rows, &way](QWidget* codes) {
                rows = find<ui::FlexGrid>(codes, "grdCodes")->Rows() - 1;
                way.close(codes);
            });
            QTest::mouseClick(diet.txtNewDiet, Qt::LeftButton);
            QTest::keyClicks(diet.txtNewDiet, QStringLiteral("DT0"));
            QTest::keyClick(diet.txtNewDiet, Qt::Key_Return);
            ASSERT_TRUE(QTest::qWaitFor([&list] { return list.done(); }, 5000));
            EXPECT_EQ(list.answered().size(), 1);
        }
        EXPECT_EQ(rows, 4);
        EXPECT_EQ(diet.txtNewDiet->text(), "DT0");
        {
            testsupport::ModalAnswers nothing(2000);   // a list opened again fails it by its title
            diet.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&diet));
            QTest::mouseClick(diet.txtRemarks->viewport(), Qt::LeftButton);
            EXPECT_TRUE(QTest::qWaitFor([&diet] { return diet.txtRemarks->hasFocus(); }, 2000));
        }
        diet.txtNewDiet->clear();
    }
}

TEST_F(WorkspaceTest, ChargeKeyOpensThePostChargeWindowOnTheHeadersPatientAndClosesTheWorkspace) {
    openFor("245001", "00012349", "I");
    db.exec("update Patient_Data..tbPatient set AccountNum = 'HMO-002' where IdNum = '245001'");
    db.exec("update Patient_Data..tbPatient2 set OkeyDI = 1 where IdNum = '245001'");
    w.cmdNextPatient_Click(5);
    frmCharge* charge = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* c = qobject_cast<frmCharge*>(top); c && c->isVisible()) charge = c;
    ASSERT_NE(charge, nullptr) << prompts().join(" | ").toStdString();
    EXPECT_EQ(charge->txtPxName->text(), box("txtPatient"));
    EXPECT_EQ(charge->txtHospNum->text(), box("txtPno"));
    EXPECT_EQ(charge->txtIDnum->text(), "245001");
    EXPECT_FALSE(w.isLoaded()) << "the workspace goes when the charge window comes";
    charge->close();
}

// Post Charge takes the workspace's place: vital signs typed and not saved are
// named before it does; No keeps the workspace and what was typed.
TEST_F(WorkspaceTest, ChargeKeyOverVitalSignsTypedNamesThemFirst) {
    openFor("245001", "00012349", "I");
    db.exec("update Patient_Data..tbPatient set AccountNum = 'HMO-002' where IdNum = '245001'");
    db.exec("update Patient_Data..tbPatient2 set OkeyDI = 1 where IdNum = '245001'");
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.tabSSTab1->setCurrentIndex(3);
    QTest::mouseClick(w.txtPulserate, Qt::LeftButton);
    QTest::keyClicks(w.txtPulserate, "76");
    const auto chargeShown = [] {
        frmCharge* charge = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* c = qobject_cast<frmCharge*>(top); c && c->isVisible()) charge = c;
        return charge;
    };
    RealMessageBoxes real;
    for (const char* answer : {"No", "Yes"}) {
        SCOPED_TRACE(answer);
        ModalAnswers road;
        road.drive(QStringLiteral("The vital signs typed are not saved and will be lost."), [answer](QWidget* box) {
            for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
                if (b->text().remove(QLatin1Char('&')) == QLatin1String(answer)) {
                    QTest::mouseClick(b, Qt::LeftButton);
                    return;
                }
        });
        w.cmdNextPatient_Click(5);
        ASSERT_TRUE(QTest::qWaitFor([&road] { return road.done(); }, 10000)) << road.answered().join(" | ").toStdString();
        const bool kept = QLatin1String(answer) == QLatin1String("No");
        EXPECT_EQ(w.isLoaded(), kept);
        frmCharge* charge = chargeShown();
        EXPECT_EQ(charge == nullptr, kept);
        if (kept) {
            EXPECT_EQ(w.txtPulserate->text(), "76");
        }
        if (charge) charge->close();
    }
}

namespace {

// The clinical summary of the grid's row with that stay number, as plain lines.
QStringList summaryOf(frmFinal& w, const QString& idNum) {
    ui::FlexGrid& grid = *w.mshflexClin;
    for (int row = 1; row < grid.Rows(); ++row)
        if (grid.TextMatrix(row, 1) == idNum)
            grid.setRow(row);
    EXPECT_EQ(grid.TextMatrix(grid.Row(), 1), idNum);
    click(w.cmdClinical[0]);
    return w.rtbClinical->toPlainText().split(QLatin1Char('\n'));
}

} // namespace

TEST_F(WorkspaceTest, ClinicalSummaryListsThePatientsStaysAndWritesTheChosenOne) {
    openFor("245001", "00012349", "I");
    EXPECT_TRUE(session::state().ResultsTabFlags[workspace::kConfinementListFlag]);
    w.tabSSTab1->setCurrentIndex(5);
    EXPECT_FALSE(session::state().ResultsTabFlags[workspace::kConfinementListFlag]) << "the tab loads its list once";
    ui::FlexGrid& grid = *w.mshflexClin;
    ASSERT_EQ(grid.Rows(), 4);
    EXPECT_EQ((QStringList{grid.TextMatrix(1, 1), grid.TextMatrix(2, 1), grid.TextMatrix(3, 1)}),
              (QStringList{"245001", "240115B", "231120"}));
    EXPECT_EQ(grid.TextMatrix(3, 4), "302-D");
    EXPECT_EQ(w.lblClinHEad[9]->text(), "3 Del Pilar Street, San Isidro, Hillside, Riverside");
    EXPECT_EQ(w.lblClinHEad[16]->text(), "LOURDES M. GARCIA");
    EXPECT_EQ(w.lblClinHEad[18]->text(), "ROSARIO DIZON");
    EXPECT_TRUE(w.cmdClinical[0]->isEnabled());

    const QStringList lines = summaryOf(w, QStringLiteral("231120"));
    ASSERT_GT(lines.size(), 24);
    EXPECT_EQ(lines[1], QString(40, QLatin1Char(' ')));
    EXPECT_EQ(lines[3], QString(62, QLatin1Char(' ')) + "Clinical Summary");
    EXPECT_EQ(lines[5], "Lastname   : RAMOS           Age         : 73         Admission Number : 231120");
    EXPECT_EQ(lines[6], "Firstname  : PEDRO           Sex         : Male       Hospital Number  : 00012349");
    EXPECT_EQ(lines[7], "Middlename : GARCIA          Civil Status: Married    Room/Ward Number : 302-D");
    EXPECT_EQ(lines[8], "Birthdate  : 09/09/1950");
    EXPECT_EQ(lines[9], QString(57, QLatin1Char('_')));
    EXPECT_EQ(lines.mid(11, 8), (QStringList{
        "Date Admitted        :     11/20/2023",
        "Date Discharged      :     11/27/2023",
        "Attending Physician  :     TAN, ROBERTO",
        "Admitting Doctor     :     SANTOS, MIGUEL",
        "Admitting Diagnosis  :     Pneumonia, community-acquired; CKD stage 5",
        "Chief Complaints     :     Fever and productive cough for five days",
        "Final Diagnosis      :     Community-acquired pneumonia, resolved; CKD stage 5",
        "",
    }));
    EXPECT_EQ(lines[19], "Medications :");
    EXPECT_EQ(lines[20], "       Rx Date      Brand Name                         Dosage                   Qty  ");
    EXPECT_EQ(lines[21].toStdString(),
              "11/21/2023 8:00:00 AM   IRON SUCROSE 100 MG/5 ML AMPULE     100 mg IV after dialysis     2    ")
        << "texts longer than their width are written whole";
    EXPECT_EQ(lines.mid(24).join(QLatin1Char('|')).toStdString(),
              "|Xray Examinations :|          CHEST X-RAY, PA VIEW 11/21/2023|"
              "Patchy infiltrates in the right lower lobe.|IMPRESSION: Right lower lobe pneumonia.||||")
        << "three medicines, the section's closing line, the x-ray in plain words, then the closing lines of "
           "x-ray and ultrasound and nothing after the empty CT section";

    // The stay read for the summary is not the chart's: header and shared search keep the chart's admission.
    EXPECT_EQ(box("txtRoom"), "301-A");
    EXPECT_EQ(box("txtId"), "245001");
    EXPECT_EQ(session::state().CurrentUser->lumoraclasses().clsPatientSearch.Admission.IDNumber, "245001");
}

// The summary reads as written: keys typed into it (a stray Enter, a letter, a
// paste) change nothing, and it can still be read with the keys and copied.
TEST_F(WorkspaceTest, ClinicalSummaryCannotBeAlteredByKeys) {
    openFor("245001", "00012349", "I");
    w.show();
    w.tabSSTab1->setCurrentIndex(5);
    const QString written = summaryOf(w, QStringLiteral("231120")).join(QLatin1Char('\n'));
    ASSERT_TRUE(written.contains("CHEST X-RAY, PA VIEW"));
    QTest::mouseClick(w.rtbClinical->viewport(), Qt::LeftButton, {}, QPoint(40, 40));
    w.rtbClinical->setFocus();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Space})
        QTest::keyClick(w.rtbClinical, key);
    QTest::keyClicks(w.rtbClinical, "XYZ");
    QTest::keyClick(w.rtbClinical, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w.rtbClinical->toPlainText(), written);
    EXPECT_TRUE(w.rtbClinical->isReadOnly());
    // Selectable by the keys, so the nurse can copy what she reads.
    QTest::keyClick(w.rtbClinical, Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(w.rtbClinical->textCursor().selectedText().isEmpty());
}

TEST_F(WorkspaceTest, ClinicalSummaryOfAVisitAndOfAPatientOfUnknownSex) {
    db.exec("update Patient_Data..tbMaster set Sex = 'm' where HospNum = '00012349'");
    openFor("245001", "00012349", "I");
    const QStringList visit = summaryOf(w, QStringLiteral("240115B"));
    EXPECT_EQ(visit[6], "Firstname  : PEDRO           Sex         :            Hospital Number  : 00012349")
        << "a sex the master file does not code M or F is left blank";
    EXPECT_TRUE(visit[7].endsWith("Room/Ward Number : ER/OPD"));
    EXPECT_EQ(visit.mid(13, 6), (QStringList{
        "Attending Physician  :     TAN, ROBERTO",
        "Admitting Doctor     :     ",
        "Admitting Diagnosis  :     ",
        "Chief Complaints     :     Itching and poor appetite",
        "Final Diagnosis      :",
        "Medications :",
    }));
    EXPECT_EQ(box("txtRoom"), "301-A") << "the header keeps the chart's room";

    // A stay that the search cannot find leaves out the patient block.
    db.exec("delete from Patient_Data..tbPatient where IdNum = '231120'");
    const QStringList gone = summaryOf(w, QStringLiteral("231120"));
    ASSERT_GT(gone.size(), 5);
    EXPECT_EQ(gone[5], "Medications :") << "the title block, then the stay's medicines";
}

TEST_F(WorkspaceTest, ClinicalListIsEachPatientsOwnAndEmptyDisablesTheSummary) {
    openFor("245001", "00012349", "I");
    summaryOf(w, QStringLiteral("245001"));
    EXPECT_FALSE(w.rtbClinical->toPlainText().isEmpty());
    db.exec("delete from Patient_Data..tbMaster where HospNum = '00012352'");
    db.exec("update Patient_Data..tbPatient set HospNum = '00099999' where IdNum = '245010'");
    openFor("245010", "00012352", "I");
    EXPECT_TRUE(w.rtbClinical->toPlainText().isEmpty());
    EXPECT_EQ(w.mshflexClin->Rows(), 2);
    EXPECT_EQ(w.mshflexClin->TextMatrix(1, 1), "");
    EXPECT_FALSE(w.cmdClinical[0]->isEnabled());
    EXPECT_FALSE(w.mshflexClin->isEnabled());
    EXPECT_EQ(w.lblClinHEad[16]->text(), "") << "nothing of the last patient's particulars";
    click(w.cmdClinical[0]);
    EXPECT_TRUE(w.rtbClinical->toPlainText().isEmpty());
}

TEST_F(WorkspaceTest, ClinicalExitAsksAndF10OpensTheDiagnosisSearch) {
    openFor("245001", "00012349", "I");
    boxes.answer(ui::AnswerNo);
    click(w.cmdClinical[1]);
    EXPECT_EQ(prompts().last(), "Do you want to cancel?");
    EXPECT_TRUE(w.isVisible());

    bool shown = false;
    whenModal([&](QWidget* dialog) {
        shown = dialog->objectName() == QLatin1String("frmICDCodeSearch");
        typeInto(find<QLineEdit>(dialog, "txtSearch"), "Z99");
        click(find<QPushButton>(dialog, "cmdSelect"));
    });
    QTest::keyClick(&w, Qt::Key_F10);
    EXPECT_TRUE(shown);
    EXPECT_EQ(session::DiagnosisSearchComponent().ICDCode, "Z99.2");
}

TEST_F(WorkspaceTest, LedgerWithoutACurrentStayTakesTheWorkspacesAndNoneOnceItCloses) {
    // The program's one workspace, as the ledger finds it.
    session::State& s = session::state();
    s.CurrentIdNum = QStringLiteral("240101B");
    s.CurrentHospNum = QStringLiteral("00012345");
    s.CurrentPatientType = QStringLiteral("O");
    frmFinal& workspace = frmFinal::instance();
    workspace.openForCurrentPatient(false);
    session::state().CurrentIdNum.clear();
    {
        frmLedger ledger;
        EXPECT_EQ(session::state().CurrentIdNum, "240101B");
        EXPECT_EQ(ledger.LedgerIdNum(), "240101B") << "the workspace's stay is the one looked up";
    }

    // Closed, it hands over nothing: the empty number brings up the ledger's pick list, told no.
    workspace.Unload();
    session::state().CurrentIdNum.clear();
    int asked = 0;
    whenModal([&asked](QWidget* pick) { ++asked; pick->close(); }, 2000);
    { frmLedger ledger; }
    EXPECT_EQ(session::state().CurrentIdNum, "");
    EXPECT_EQ(asked, 1);
}

// Another workstation saves the same summary or profile after this window read
// it: this window's save says who and when and asks before replacing it.
TEST_F(WorkspaceTest, ASaveAsksBeforeReplacingWhatAnotherWorkstationSavedSinceItWasRead) {
    hospitaldb::seedDialysisSessionDemo(db.conn());
    const QDateTime otherAt(QDate(2024, 5, 10), QTime(10, 15, 30));
    const struct Kind {
        const char* what;
        std::function<void(WorkspaceTest&)> open, type, save, otherSaves;
        std::function<QString(WorkspaceTest&)> stored;
    } kKinds[] = {
        {"summary of medicines",
         [](WorkspaceTest& t) { t.openFor("240101B", "00012345", "O"); t.w.tabSSTab1->setCurrentIndex(6); },
         [](WorkspaceTest& t) { t.w.flxSummary->setTextMatrix(1, 2, "MINE"); },
         [](WorkspaceTest& t) { click(t.w.cmdSummary[1]); },
         [otherAt](WorkspaceTest& t) {
             t.db.exec("update Hemodialysis..tbhemosummarymeds set Medicine = 'OTHER', SavedBy = '1002', SavedAt = ? "
                       "where IdNum = '240101B' and RowNumber = 1", {otherAt});
         },
         [](WorkspaceTest& t) {
             return t.db.scalar("select Medicine from Hemodialysis..tbhemosummarymeds where IdNum = '240101B' "
                                "and RowNumber = 1").toString();
         }},
        {"nursing profile",
         [](WorkspaceTest& t) { t.openFor("245001", "00012349", "I"); t.w.tabSSTab1->setCurrentIndex(4); },
         [](WorkspaceTest& t) { click(t.w.cmdEdit); t.w.txtSkin->setPlainText("MINE"); },
         [](WorkspaceTest& t) { click(t.w.cmdSaveprofile); },
         [otherAt](WorkspaceTest& t) {
             t.db.exec("update Station..tbNurseProfile set PEskin = 'OTHER', UserID = '1002', TransDate = ? "
                       "where HospNum = '00012349' and IDNum = '245001'", {otherAt});
         },
         [](WorkspaceTest& t) {
             return t.db.scalar("select PEskin from Station..tbNurseProfile where HospNum = '00012349' "
                                "and IDNum = '245001'").toString();
         }},
    };
    const struct { const char* why; bool otherSaves; int answer; const char* stored; } kCases[] = {
        {"nobody else saved: no question", false, 0, "MINE"},
        {"Yes replaces it", true, ui::AnswerYes, "MINE"},
        {"No keeps the other's", true, ui::AnswerNo, "OTHER"},
    };
    for (const Kind& k : kKinds) {
        for (const auto& c : kCases) {
            SCOPED_TRACE(std::string(k.what) + ": " + c.why);
            k.open(*this);
            k.type(*this);
            if (c.otherSaves) k.otherSaves(*this);
            const qsizetype before = prompts().size();
            if (c.answer) boxes.answer(c.answer);
            k.save(*this);
            const QStringList said = prompts().mid(before);
            const QString question = QStringLiteral("The ") + k.what +
                                     " was saved by employee 1002 on 05/10/2024 10:15:30 AM, after you opened it. "
                                     "Replace it with your entries?";
            EXPECT_EQ(said.contains(question), c.otherSaves) << said.join(" | ").toStdString();
            EXPECT_EQ(k.stored(*this), QLatin1String(c.stored));
            if (QLatin1String(c.stored) == QLatin1String("MINE")) {
                // Saved: the window now holds what it wrote, so saving again asks nothing.
                const qsizetype again = prompts().size();
                k.type(*this);
                k.save(*this);
                EXPECT_FALSE(prompts().mid(again).join(" ").contains("after you opened it"));
                if (std::string(k.what) == "summary of medicines") {
                    EXPECT_EQ(db.scalar("select SavedBy from Hemodialysis..tbhemosummarymeds where IdNum = '240101B' "
                                        "and RowNumber = 1").toString(), "1001") << "a save records who saved it";
                }
            }
        }
    }
}

// Another stay of the same patient: its profile save rewrote the patient's
// allergies after this window read them, so this window's save asks first.
TEST_F(WorkspaceTest, AProfileSavedForTheSamePatientsOtherStayIsNotReplacedWithoutAsking) {
    db.exec("insert into Patient_Data..tbPatient (IdNum, HospNum, AdmDate) values ('245099', '00012349', ?)",
            {QDateTime(QDate(2024, 5, 9), QTime(8, 0))});
    openFor("245001", "00012349", "I");
    w.tabSSTab1->setCurrentIndex(4);
    click(w.cmdEdit);
    w.txtAllergyOthers->setPlainText("MINE");

    workspace::NursingProfile other;
    other.hospNum = "00012349", other.idNum = "245099", other.allergyOthers = "OTHER";
    other.allergies = QStringList{"F2", {}, {}, {}, {}};
    for (int i = 0; i < 7; ++i) other.moreAllergies << QString();
    for (int i = 0; i < 10; ++i) other.notes << QString();
    other.past = other.family = QStringList{{}, {}, {}, {}};
    other.social = QStringList{{}, {}, {}};
    session::state().HemoConnection->pinClock(QDateTime(QDate(2024, 5, 10), QTime(10, 15, 30)));
    session::SavedRows otherRead = workspace::readNursingProfile(session::db(), "00012349", "245099");
    ASSERT_TRUE(workspace::saveNursingProfile(session::db(), other, otherRead, "1002"));

    const auto others = [this] {
        return db.scalar("select Others from Patient_Data..tbMasterAllergies where HospNum = '00012349'").toString();
    };
    boxes.answer(ui::AnswerNo);
    qsizetype before = prompts().size();
    click(w.cmdSaveprofile);
    EXPECT_EQ(prompts().mid(before).join(" | ").toStdString(),
              "The nursing profile was saved by employee 1002 on 05/10/2024 10:15:30 AM, after you opened it. "
              "Replace it with your entries?");
    EXPECT_EQ(others(), "OTHER");
    EXPECT_TRUE(w.Frame9->isEnabled()) << "the entries stay";

    boxes.answer(ui::AnswerYes);
    before = prompts().size();
    click(w.cmdSaveprofile);
    EXPECT_EQ(prompts().mid(before).last(), "Patient Profile successfully save..");
    EXPECT_EQ(others(), "MINE");
    EXPECT_EQ(db.scalar("select count(*) from Patient_Data..tbMasterAllergies where HospNum = '00012349'").toInt(), 1);
}

// Workstations saving the profiles of two stays of one patient at once queue on
// the patient's allergy row: no raw duplicate-key error, one allergy row, and a
// save that finds the rows changed since it read them asks before replacing them.
TEST(ProfileProcesses, ProfilesOfOnePatientsTwoStaysSavedAtOnceQueueAndAsk) {
    testsupport::TestDb db;
    db.seedDemo();
    db.conn().exec("insert into Patient_Data..tbPatient (IdNum, HospNum, AdmDate) values ('245099', '00012349', ?)",
                   {QDateTime(QDate(2024, 5, 9), QTime(8, 0))});
    const auto drawn = testsupport::runDrawersTogether(HEMO_PROFILE_DRAWER, db, 4, 2);
    QStringList all;
    for (const QStringList& lines : drawn) all += lines;
    ASSERT_EQ(all.size(), 8) << all.join(" | ").toStdString();
    EXPECT_EQ(all.count("saved") + all.count("saved after a question"), 8) << all.join(" | ").toStdString();
    // A drawer's second save read its rows before its own first save rewrote the allergies: it is asked.
    EXPECT_GE(all.count("saved after a question"), 4);
    EXPECT_EQ(db.conn().scalar("select count(*) from Patient_Data..tbMasterAllergies where HospNum = '00012349'").toInt(), 1);
    EXPECT_EQ(db.conn().scalar("select count(*) from Station..tbNurseProfile where HospNum = '00012349'").toInt(), 2);
}

// A blood pressure or temperature left half-typed, Enter after each box as the nurse
// types: each box keeps what was typed, and the save refuses with the caret in the
// box it needs, its text still there; nothing is stored.
TEST_F(WorkspaceTest, HalfTypedVitalSignsAreKeptAndTheSaveGoesToTheBoxItNeeds) {
    openFor("240103B", "00012347", "O");
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    const struct { const char* bp; const char* temp; const char* bpShown; const char* tempShown; const char* needed; } kCases[] = {
        {"12", "372", "12 /   ", "37.2 ", "mskBloodP"},
        {"120", "372", "120/   ", "37.2 ", "mskBloodP"},
        {"", "372", "   /   ", "37.2 ", "mskBloodP"},
        {"120080", "", "120/080", "  .  ", "mskTemp"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.bp + std::string(" / ") + c.temp);
        QTest::keyClick(&w, Qt::Key_L, Qt::AltModifier);   // "Vita&L Signs"
        QTest::mouseClick(w.mskBloodP, Qt::LeftButton);
        QTest::keyClick(w.mskBloodP, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w.mskBloodP, Qt::Key_Delete);
        QTest::keyClick(w.mskBloodP, Qt::Key_Home);
        for (const char* typed : {c.bp, c.temp}) {
            QTest::keyClicks(QApplication::focusWidget(), QLatin1String(typed));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        EXPECT_EQ(w.mskBloodP->displayText(), c.bpShown);
        EXPECT_EQ(w.mskTemp->displayText(), c.tempShown);
        click(w.cmdSaveVitalSign);
        EXPECT_EQ(prompts().last(), "Can't Save Incomplete Vital Signs");
        QWidget* focus = QApplication::focusWidget();
        EXPECT_EQ(focus ? focus->objectName() : QString(), c.needed);
        EXPECT_EQ(w.mskBloodP->displayText(), c.bpShown) << "the refused save keeps what was typed";
        EXPECT_EQ(w.mskTemp->displayText(), c.tempShown);
        QTest::mouseClick(w.mskTemp, Qt::LeftButton);
        QTest::keyClick(w.mskTemp, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w.mskTemp, Qt::Key_Delete);
    }
    EXPECT_EQ(vitalRows("240103B"), 0);
}
