/*
 * Tests the patient search window: which lists it offers, how its boxes and buttons search, and
 * what choosing a row does. A click copies the row into the session and the main window's panel, a
 * double-click or a typed letter asks for a registration, and a link opens the workspace on the
 * chosen row. The window is reached through instance() and existing(), so a test that wants it
 * built under other settings deletes it first. The last test repeats the opening on a ward's own
 * data, where the switches decide what is offered.
 */
#include "SearchFixture.h"

#include <QCheckBox>
#include <QKeySequence>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest/QTest>

#include "hospitaldb/ward/UnitSwitches.h"
#include "hospitaldb/ward/WardLoad.h"
#include "patients/frmSearchPatient.h"
#include "session/Settings.h"
#include "HemoPaths.h"
#include "workspace/frmFinal.h"
#include "platform/ui/ListView.h"

using namespace testsupport;

namespace {

struct SearchPatientTest : searchtest::SearchTest {
    searchtest::MainWindowStandIn main;

    // The switches are set before a test opens the window, which shows its options by them.
    // Employee 1001 has the nurse activity right and 1003 does not; tests change rights by
    // swapping the signed-in code.
    SearchPatientTest() {
        session::State& s = session::state();
        s.AllowRegisterPatient = true;
        s.AllowToRegisterOPD = true;
        s.AllowToRegisterIPD = true;
        s.SignedInEmployeeCode = QStringLiteral("1001");
        hospitaldb::addEmployee(db.conn(), "1001", "DELA CRUZ", "ANA", "", QString(),
                                {"isRegister", "isNurseActivity", "isPostCharge", "isPatientLedger"});
        hospitaldb::addEmployee(db.conn(), "1003", "GARCIA", "LIZA", "", QString(),
                                {"isCashAssessment", "isReports", "isPatientLedger"});
    }
    // This body runs before the member main is destroyed, so the search window goes first. A test
    // may have closed the window already; existing() is then null and the delete does nothing.
    ~SearchPatientTest() override { delete frmSearchPatient::existing(); }

    // Waits for activation because the tests send keys and check focus, which need an active
    // window. The function returns a reference, so it uses EXPECT: an ASSERT cannot return from
    // it.
    frmSearchPatient& open() {
        frmSearchPatient& w = frmSearchPatient::instance();
        w.show();
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        return w;
    }
    // Looks the window up on each call, as tests delete and reopen it. It may be used only while a
    // window exists.
    ui::ListView* list() { return frmSearchPatient::existing()->ListView1; }
    // Column 0 is the item's own text, and the columns from 1 up are its sub-items, so the two are
    // read differently.
    QStringList column(int col) {
        QStringList out;
        for (int row = 0; row < list()->itemCount(); ++row)
            out << (col == 0 ? list()->item(row).Text() : list()->item(row).SubItems(col));
        return out;
    }
    // Column 1 holds the registration number; the result is -1 when it is not listed.
    int rowOf(const QString& idNum) { return int(column(1).indexOf(idNum)); }
    QPoint centreOf(int row) {
        return list()->visualRect(list()->model()->index(row, 0)).center();
    }
    void clickRow(int row) { QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, centreOf(row)); }
    // The single click comes first, so the row is already the chosen one when the double-click
    // arrives.
    void doubleClickRow(int row) {
        clickRow(row);
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, centreOf(row));
    }
};

} // namespace

TEST_F(SearchPatientTest, OpeningListsTheCurrentInpatientsOrTheOutpatientsAlone) {
    frmSearchPatient& w = open();
    EXPECT_EQ(list()->columnHeaderText(0), "HOSPITAL #");
    EXPECT_EQ(list()->columnHeaderText(5), "DISCHARGED DATE");
    const QStringList stays = column(1);
    // Compared as a set because the order of the rows is not what is tested.
    EXPECT_EQ(QSet<QString>(stays.begin(), stays.end()), (QSet<QString>{"245010", "245001"}));
    EXPECT_EQ(session::state().CurrentPatientType, "I");
    EXPECT_TRUE(session::state().SearchPatientOpen);
    EXPECT_TRUE(w.lblEdit->isVisibleTo(&w));
    // Without this, the next open() would show the same window, built while inpatients were still
    // allowed.
    delete frmSearchPatient::existing();

    session::state().AllowToRegisterIPD = false;
    frmSearchPatient& outOnly = open();
    // With inpatients switched off, their option is hidden and the outpatient option has to be
    // checked in its place, or the window would open on a list it does not offer.
    EXPECT_FALSE(outOnly.optPatientType[0]->isVisibleTo(&outOnly));
    EXPECT_TRUE(outOnly.optPatientType[1]->isChecked());
    EXPECT_TRUE(column(1).contains("240150B"));
    EXPECT_FALSE(column(1).contains("245010"));
    EXPECT_EQ(session::state().CurrentPatientType, "O");
}

TEST_F(SearchPatientTest, SearchesByBoxAndButton) {
    frmSearchPatient& w = open();
    auto* hospBox = find<QLineEdit>(&w, "txtSearch(1)");
    // Seven of the eight digits are enough to find 00012352.
    typeInto(hospBox, "0001235");
    pressKey(hospBox, Qt::Key_Return);
    EXPECT_EQ(column(0), (QStringList{"00012352"}));
    EXPECT_TRUE(list()->item(0).icon().isNull()) << "rows listed from the number boxes carry no picture";
    EXPECT_TRUE(list()->hasFocus());

    auto* nameBox = find<QLineEdit>(&w, "txtSearch(0)");
    typeInto(nameBox, "ramos");
    EXPECT_EQ(hospBox->text(), "") << "one criterion at a time";
    pressKey(nameBox, Qt::Key_Return);
    EXPECT_EQ(column(2), (QStringList{"RAMOS, PEDRO GARCIA"}));
    EXPECT_FALSE(list()->item(0).icon().isNull());

    // Hostile text is a name like any other: nothing found, nothing broken.
    for (const QString& typed : {QStringLiteral("O'B"), QStringLiteral("%"), QStringLiteral("_"), QString(10240, 'Q')}) {
        // The quote could end an SQL text literal, and % and _ are LIKE wildcards that would match
        // other names if passed on as they are. The last entry is 10240 letters long. setText puts
        // each one in whole, without typing.
        nameBox->setText(typed);
        click(w.vkCommand1);
        EXPECT_EQ(list()->itemCount(), 0);
    }
    EXPECT_TRUE(prompts().isEmpty());

    nameBox->clear();
    // With earlier admissions included, an empty name is refused with a prompt.
    w.chkPrevious->setChecked(true);
    click(w.vkCommand1);
    EXPECT_EQ(prompts(), QStringList{"Please enter a search text."});
    // The same surname's "O'B" found nothing above; with the box checked, the search reaches the
    // earlier admission 230801.
    typeInto(nameBox, "o'brien");
    click(w.vkCommand1);
    EXPECT_EQ(column(1), QStringList{"230801"}) << "an earlier admission";
}

TEST_F(SearchPatientTest, ClickMakesTheRowTheMainWindowsPatient) {
    open();
    clickRow(rowOf("245010"));
    const session::State& s = session::state();
    EXPECT_EQ(s.CurrentHospNum, "00012352");
    EXPECT_EQ(s.CurrentIdNum, "245010");
    // One click has to fill both places: the session, then the boxes of the main window's panel.
    EXPECT_EQ(main.box("txtHospNum"), "00012352");
    EXPECT_EQ(main.box("txtIDnum"), "245010");
    EXPECT_EQ(main.box("txtPatName"), "DELA CRUZ, JUAN SANTOS");
    EXPECT_EQ(main.box("txtPatInOut"), "I");
    EXPECT_TRUE(main.findChild<QFrame*>("fraPat")->isVisible());

    // The cash letter's rows are outpatients on the panel.
    frmSearchPatient::existing()->optPatientType[2]->click();
    clickRow(rowOf("240160B"));
    EXPECT_EQ(main.box("txtPatInOut"), "O");
}

TEST_F(SearchPatientTest, DoubleClickRegistersOrClearsAnAlreadyRegisteredPatient) {
    open();
    // Planted so that the check below shows the panel being emptied, not merely never filled.
    main.findChild<QLineEdit*>("txtPatName")->setText("SOMEONE");
    doubleClickRow(rowOf("245001"));
    EXPECT_EQ(prompts(), QStringList{"This patient is already registered as Hemodialysis patient."});
    EXPECT_EQ(boxes.shown()[0].title, "Message");
    EXPECT_EQ(main.box("txtHospNum"), "");
    EXPECT_EQ(main.box("txtPatName"), "");
    EXPECT_EQ(session::state().CurrentHospNum, "") << "the session's numbers go with the panel";
    EXPECT_EQ(session::state().CurrentIdNum, "");
    EXPECT_TRUE(requests.empty());

    // This patient is not registered yet, so the double-click passes on one request carrying the
    // row's type and numbers.
    doubleClickRow(rowOf("245010"));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].mode, patients::RegistrationMode::FromAdmission);
    EXPECT_EQ(requests[0].patientType, "I");
    EXPECT_EQ(requests[0].hospNum, "00012352");
    EXPECT_EQ(requests[0].idNum, "245010");
    EXPECT_FALSE(requests[0].revokeAllowed);
    EXPECT_TRUE(session::state().RegisterFromAdmission);

    list()->setFocus();
    pressKey(list(), Qt::Key_A);
    EXPECT_EQ(requests.size(), 2u) << "a typed key acts as the double-click";
}

TEST_F(SearchPatientTest, OnlyKeysThatTypeANameStartARegistration) {
    open();
    // Pairs each key with whether it should start a registration: a letter, the space and the
    // minus do, while a digit, the period and the control keys do not.
    const struct { Qt::Key key; bool opens; } kKeys[] = {
        {Qt::Key_Escape, false}, {Qt::Key_Backspace, false}, {Qt::Key_Return, false}, {Qt::Key_5, false},
        {Qt::Key_Period, false}, {Qt::Key_R, true},          {Qt::Key_Space, true},   {Qt::Key_Minus, true},
    };
    for (const auto& k : kKeys) {
        SCOPED_TRACE(QKeySequence(k.key).toString().toStdString());
        // Emptied for each key so that the expected size is 0 or 1 for that key alone.
        requests.clear();
        clickRow(rowOf("245010"));
        // The key goes to the list, so the row is chosen and the list focused again before each
        // one.
        list()->setFocus();
        pressKey(list(), k.key);
        EXPECT_EQ(requests.size(), k.opens ? 1u : 0u);
    }
    EXPECT_TRUE(prompts().isEmpty());
}

TEST_F(SearchPatientTest, LinksNeedARowAndTheNurseActivityRight) {
    frmSearchPatient& w = open();
    auto clickLink = [&](int i) { testsupport::clickLink(w.Label7[size_t(i)]); };
    // A name that matches nobody empties the list, leaving the link without a row to work on.
    typeInto(find<QLineEdit>(&w, "txtSearch(0)"), "NOBODY");
    click(w.vkCommand1);
    clickLink(1);
    EXPECT_EQ(prompts(), QStringList{"No Patient searched."});

    find<QLineEdit>(&w, "txtSearch(0)")->clear();
    // With earlier admissions not included, an empty name lists the current inpatients again
    // instead of prompting.
    click(w.vkCommand1);
    clickRow(rowOf("245010"));
    // The row is chosen now, so only the missing nurse activity right can stop the link. It must
    // stop before the result section is written.
    session::state().SignedInEmployeeCode = QStringLiteral("1003");
    clickLink(1);
    EXPECT_EQ(prompts().last(), "You don't have enough rights to perform this operation.");
    EXPECT_TRUE(session::state().ResultSectionCode.isEmpty());

    session::state().SignedInEmployeeCode = QStringLiteral("1001");
    // The same link and row as before; only the employee differs, so the right alone decides.
    clickLink(1);
    EXPECT_EQ(session::state().ResultSectionCode, "XR");
    EXPECT_TRUE(session::state().ResultsTabFlags[9]);
    frmFinal* workspace = frmFinal::openInstance();
    ASSERT_TRUE(workspace) << "the link opens the workspace";
    EXPECT_EQ(workspace->txtId->text(), "245010");
    EXPECT_EQ(workspace->tabSSTab1->currentIndex(), 2);
    EXPECT_EQ(session::state().CurrentPatientType, "I") << "read as the inpatient list it was chosen from";
    // Closes the workspace here so that it does not stay open into the next test.
    workspace->Unload();
}

TEST_F(SearchPatientTest, ClosingGivesTheButtonsBackByTheUsersRights) {
    session::state().SignedInEmployeeCode = QStringLiteral("1003");
    // Disabled beforehand, so any that are enabled afterwards were enabled by the closing.
    for (const char* name : {"cmdCash", "cmdPostCharge", "cmdResultEntry", "cmdCSRRequest", "cmdPharmacy"})
        main.findChild<QWidget*>(name)->setEnabled(false);
    main.findChild<QAction*>("mnuViewResults")->setEnabled(false);
    open();
    clickRow(0);
    frmSearchPatient::existing()->close();
    // Delivers the pending deferred deletion by hand, since no event loop runs here to do it.
    // Until then existing() would still return the closed window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main.enabled("cmdCash")) << "the clerk's cash right";
    // Employee 1003 has neither the posting nor the nurse activity right, so these two stay as
    // they were.
    EXPECT_FALSE(main.enabled("cmdPostCharge"));
    EXPECT_FALSE(main.enabled("cmdResultEntry"));
    EXPECT_TRUE(main.enabled("mnuViewResults"));
    EXPECT_TRUE(main.enabled("mnuMLedger")) << "the clerk's ledger right";
    EXPECT_EQ(frmSearchPatient::existing(), nullptr);
    // Closing the window does not reset this flag.
    EXPECT_TRUE(session::state().SearchPatientOpen);
}

// A row is the kind of stay its list was loaded as, whatever type another window
// wrote to the session since (the previous registrations, a registration, the
// receivable entry): the panel's letter, the session's type, the registration
// and the workspace all take the list's.
TEST_F(SearchPatientTest, AChosenRowIsTheKindItsListHoldsWhateverAnotherWindowWroteSince) {
    frmSearchPatient& w = open();
    // Each case loads a list, overwrites the session's type and then clicks a row. In the last one
    // the list is option 2 and the session is set to "I"; the click must show "O" on the panel and
    // put "C" in the session.
    const struct {
        int option;
        const char* idNum;
        const char* elsewhere;   // what another window left in the session
        const char* panel;
        const char* session;
    } kCases[] = {
        {0, "245010", "O", "I", "I"},
        {1, "240150B", "I", "O", "O"},
        {2, "240160B", "I", "O", "C"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.idNum);
        w.optPatientType[size_t(c.option)]->click();
        // Written after the list is loaded and before the click; in the other order, loading the
        // list would set the type again and the case would prove nothing.
        session::state().CurrentPatientType = QLatin1String(c.elsewhere);
        clickRow(rowOf(QLatin1String(c.idNum)));
        EXPECT_EQ(main.box("txtIDnum"), c.idNum);
        EXPECT_EQ(main.box("txtPatInOut"), c.panel);
        EXPECT_EQ(session::state().CurrentPatientType, c.session);
    }

    // The registration of an admission opens as an admission's.
    w.optPatientType[0]->click();
    session::state().CurrentPatientType = QStringLiteral("O");
    doubleClickRow(rowOf("245010"));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].patientType, "I");

    // So does the workspace a link opens.
    session::state().CurrentPatientType = QStringLiteral("O");
    // The row chosen by the double-click is still selected, so the link needs no new click.
    testsupport::clickLink(w.Label7[2]);
    EXPECT_EQ(session::state().CurrentPatientType, "I");
    if (frmFinal* workspace = frmFinal::openInstance())
        workspace->Unload();
    EXPECT_TRUE(prompts().isEmpty());
}

// A ward with its own data and no demo: the example files loaded and the hospital
// entered, the search offers no "( New Registration )" nor the outpatients while the
// unit's switches are off, and both once the README's set-unit lines have set them.
TEST(SearchPatientWard, RegistrationIsOfferedOnceTheWardsSwitchesAreSet) {
    // A plain test without the fixture above, so nothing is switched on or added for it; it makes
    // its own database, main window and message box script.
    testsupport::SessionDb db;
    searchtest::MainWindowStandIn main;
    ui::MsgBoxScript boxes;
    db.exec("insert into Patient_Data..tbHospitalInfo (Company) values ('RIVERBEND DISTRICT HOSPITAL')");
    hospitaldb::loadWardFiles(db.conn(), hospitaldb::wardFolder(QStringLiteral(HEMO_SOURCE_DIR "/../ward-example")));
    // The settings are loaded before instance() is called, so a window created there is built from
    // the switches as they stand in the database.
    const auto opened = [] {
        session::LoadKidneySettings();
        frmSearchPatient& w = frmSearchPatient::instance();
        w.show();
        return &w;
    };
    frmSearchPatient* w = opened();
    EXPECT_FALSE(w->lblEdit->isVisibleTo(w));
    EXPECT_FALSE(w->optPatientType[1]->isVisibleTo(w));
    // Deleted so that the second opened() builds a new window; the first one was laid out with the
    // switches off.
    delete frmSearchPatient::existing();

    // All three are needed for the checks below: the first for the new registration label, the
    // other two for the outpatient and inpatient options.
    for (const auto& [name, value] : {std::pair{"AllowRegisterPatient", "1"}, std::pair{"AllowToRegisterOPD", "1"},
                                      std::pair{"AllowToRegisterIPD", "1"}})
        hospitaldb::setUnitSwitch(db.conn(), QLatin1String(name), QLatin1String(value));
    w = opened();
    EXPECT_TRUE(w->lblEdit->isVisibleTo(w));
    EXPECT_EQ(w->lblEdit->text(), QStringLiteral("( New Registration )"));
    EXPECT_TRUE(w->optPatientType[0]->isVisibleTo(w));
    EXPECT_TRUE(w->optPatientType[1]->isVisibleTo(w));
    // No fixture destructor does this here, and the window has to go before the locals main and db
    // do.
    delete frmSearchPatient::existing();
    EXPECT_EQ(testsupport::prompts(boxes), QStringList());
}
