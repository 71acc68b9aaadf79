/*
 * Drives the buttons of the main window's patient panel and checks whether a press ends in a
 * refusing message or in a window opened for the panel's patient. PanelTest puts a stay on the
 * panel and into the session together; a message script then records the boxes, and a handler
 * given to whenModal before the press catches a modal window, since the press returns only once
 * that window closes. The gate tables walk several stays through one running main window, so their
 * loops choose the patient again for each row. Later tests cover the datasheet, the reloaded
 * patient list and the Alt keys.
 */
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include "MainWindowFixture.h"
#include "patients/frmHemoPatients.h"
#include "platform/reporting/Report.h"
#include "platform/ui/ListView.h"
#include "platform/ui/MsgBox.h"
#include "requests/frmRequestEntry.h"
#include "workspace/frmFinal.h"

using apptest::MainWindowTest;
using testsupport::find;
using testsupport::prompts;

namespace {

const QString kNoRight = QStringLiteral("You don't have enough rights to perform this operation.");
const QString kNoPatient = QStringLiteral("Select a patient.");
// The two closed-account texts differ in the spelling of one word, and prompts are compared
// exactly, so they cannot be merged: cash and post charge answer with this one, the pharmacy
// request with kClosedB.
const QString kClosedA = QStringLiteral(
    "The patient's account has already been closed . If you have charges to make, notify the Billing staff "
    "immediateley for further instructions.");
const QString kClosedB = QStringLiteral(
    "The patient's account has already been closed . If you have charges to make, notify the Billing staff "
    "immediately for further instructions.");
const QString kPersonal =
    QStringLiteral("This patient is under personal account. Please update account if necessary.");
const QString kCompany =
    QStringLiteral("This patient is with HMO/Company account. Please update account if necessary.");
const QString kCashBasis = QStringLiteral(
    "The patient's account has been placed under cash basis by the Billing Officer. Please refer to Billing "
    "Department for further instructions.");
const QString kAdmitted = QStringLiteral("Unable to print datasheet admitted patient");
// These two are object names of windows, not prompts. The first gate table keeps both kinds in its
// one expected column, and its loop tells them apart by comparing with these constants.
const QString kCharge = QStringLiteral("frmCharge");   // the post-charge window opens
const QString kAssessment = QStringLiteral("frmAssessmentEntry");   // the cash assessment opens

// A demo stay as the patient list's click puts it on the panel.
struct Patient {
    const char* hospNum;
    const char* idNum;
    const char* name;
    // "I" marks an inpatient and "O" an outpatient; the gates depend on it, as with the datasheet,
    // which is refused for "I".
    const char* type;
};
const Patient kPersonalVisit{"00012345", "240101B", "DELOS REYES, MARIO CRUZ", "O"};   // account ''
const Patient kCompanyVisit{"00012346", "240102B", "BAUTISTA, ELENA SORIANO", "O"};    // HMO-001
const Patient kAdmission{"00012349", "245001", "RAMOS, PEDRO GARCIA", "I"};           // room 301-A, class C
// Empty boxes are what the gates take for no patient selected.
const Patient kNobody{"", "", "", ""};

struct PanelTest : MainWindowTest {
    // Needs start() first, because it writes through w. The panel's boxes and the session's
    // current ids are set together so that a handler finds the same stay in either place. A
    // billing date that is not empty makes the bill count as closed; the default leaves it open.
    // The Charge ids and the room class are left alone, so tests can watch the buttons fill them.
    void choose(const Patient& p, const QString& billingDate = {}) {
        w->txtHospNum->setText(QLatin1String(p.hospNum));
        w->txtIDnum->setText(QLatin1String(p.idNum));
        w->txtPatName->setText(QLatin1String(p.name));
        w->txtPatInOut->setText(QLatin1String(p.type));
        w->txtBillingDate->setText(billingDate);
        // Start-up leaves this frame hidden while no patient is chosen.
        w->fraPat->setVisible(true);
        auto& s = session::state();
        s.CurrentHospNum = QLatin1String(p.hospNum);
        s.CurrentIdNum = QLatin1String(p.idNum);
        s.CurrentPatientType = QLatin1String(p.type);
    }
    /// The name of the modal window that the action opens (closed at once).
    static QString chargeWindowOf(const std::function<void()>& action) {
        // Stays empty when no window opens, so the caller's comparison with a window name fails
        // instead of passing unnoticed.
        QString opened;
        // The handler has to be in place before the action runs: a modal window holds the action
        // until it is closed, and only the handler can close it. The name is read before the
        // close.
        testsupport::whenModal([&](QWidget* d) {
            opened = d->objectName();
            d->close();
        });
        action();
        return opened;
    }
    /// What a click runs, also on a disabled button (other windows test it again).
    static void press(QPushButton* button) { emit button->clicked(); }
};

} // namespace

// Some rows break two rules at once to fix the order of the checks. With nobody on the panel and a
// billing date of 05/08/2024, cash reports the closed bill, while post charge given the same input
// asks for a patient.
TEST_F(PanelTest, ButtonGatesStopWithTheirMessageInOrder) {
    ASSERT_TRUE(start());
    const struct {
        const char* why;
        // A pointer to member lets the table name a button without holding an address; the loop
        // applies it to the current window with w.get()->*c.button.
        QPushButton* frmMain::*button;
        Patient patient;
        const char* billingDate;
        // Goes into isAllowPostChargePersonalAccount. On, it makes cash refuse a company
        // outpatient and post charge refuse a personal one; off, both go on to their windows.
        bool personalSwitch;
        QString expected;
    } kCases[] = {
        {"cash: closed bill comes before the selection", &frmMain::cmdCash, kNobody, "05/08/2024", true, kClosedA},
        {"cash: no patient", &frmMain::cmdCash, kNobody, "", true, kNoPatient},
        {"cash: company outpatient, switch on", &frmMain::cmdCash, kCompanyVisit, "", true, kCompany},
        {"cash: company outpatient, switch off", &frmMain::cmdCash, kCompanyVisit, "", false, kAssessment},
        {"cash: empty account is personal, not company", &frmMain::cmdCash, kPersonalVisit, "", true, kAssessment},
        {"post charge: no patient", &frmMain::cmdPostCharge, kNobody, "05/08/2024", true, kNoPatient},
        {"post charge: closed bill", &frmMain::cmdPostCharge, kAdmission, "05/08/2024", true, kClosedA},
        {"post charge: personal outpatient, switch on", &frmMain::cmdPostCharge, kPersonalVisit, "", true, kPersonal},
        {"post charge: personal outpatient, switch off", &frmMain::cmdPostCharge, kPersonalVisit, "", false, kCharge},
        {"post charge: company outpatient, switch on", &frmMain::cmdPostCharge, kCompanyVisit, "", true, kCharge},
        {"nurse activity: no patient", &frmMain::cmdResultEntry, kNobody, "", true, kNoPatient},
        {"nurse activity: personal outpatient, switch on", &frmMain::cmdResultEntry, kPersonalVisit, "", true,
         kPersonal},
        {"datasheet: admitted patient", &frmMain::cmdDatasheet, kAdmission, "", true, kAdmitted},
        {"datasheet: panel emptied by Patient List", &frmMain::cmdDatasheet, kNobody, "", true, kNoPatient},
        {"csr request: no patient", &frmMain::cmdCSRRequest, kNobody, "", true, kNoPatient},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        choose(c.patient, QLatin1String(c.billingDate));
        // The session outlives a row, so the switch is written for each one instead of relying on
        // the row before.
        session::state().isAllowPostChargePersonalAccount = c.personalSwitch;
        // A new script for each row starts its count at zero, which the size checks below rely on.
        ui::MsgBoxScript boxes;
        // A row that passes its gates opens a modal window, so it has to go through
        // chargeWindowOf; a bare press would leave that window waiting with nobody to close it.
        // Such a row must show no box, hence the continue.
        if (c.expected == kCharge || c.expected == kAssessment) {
            EXPECT_EQ(chargeWindowOf([&] { press(w.get()->*c.button); }), c.expected);
            EXPECT_TRUE(boxes.shown().empty()) << prompts(boxes).join(" | ").toStdString();
            continue;
        }
        press(w.get()->*c.button);
        // Guards the index on the next line, and by leaving the test also stops the remaining
        // rows.
        ASSERT_EQ(boxes.shown().size(), 1u) << prompts(boxes).join(" | ").toStdString();
        EXPECT_EQ(boxes.shown()[0].prompt, c.expected);
    }
}

TEST_F(PanelTest, NurseActivityOpensTheWorkspaceModallyForThePanelsPatient) {
    ASSERT_TRUE(start());
    choose(kAdmission);
    ui::MsgBoxScript boxes;
    QString shownFor;
    testsupport::whenModal([&](QWidget* dialog) {
        auto* workspace = qobject_cast<frmFinal*>(dialog);
        ASSERT_TRUE(workspace);
        // Read while the workspace is still there; Unload then ends the modal window and lets the
        // press below return.
        shownFor = workspace->txtId->text();
        workspace->Unload();
    });
    press(w->cmdResultEntry);
    // Compared with the panel's own box, so the check holds for whichever stay was chosen.
    EXPECT_EQ(shownFor, w->txtIDnum->text());
    EXPECT_EQ(session::state().CurrentPatientType, "I");
    EXPECT_TRUE(session::state().ChargeFromMainWindow);
}

TEST_F(PanelTest, GateMessagesCarryTheirIconsAndTitles) {
    ASSERT_TRUE(start());
    // An empty title in a row stands for the program's title, filled in by the loop, since that
    // text comes from ui::programTitle() and not from the table.
    const struct { const char* why; QPushButton* frmMain::*button; Patient patient; const char* billingDate; int style; const char* title; } kCases[] = {
        {"no patient", &frmMain::cmdPostCharge, kNobody, "", ui::OkOnly, ""},
        {"closed", &frmMain::cmdCash, kAdmission, "05/08/2024", ui::IconWarning, "Message"},
        {"personal", &frmMain::cmdPostCharge, kPersonalVisit, "", ui::IconInformation, "Information"},
        {"admitted", &frmMain::cmdDatasheet, kAdmission, "", ui::IconInformation, "Message"},
    };
    // The "personal" row needs the switch on; with it off, post charge would open its window for
    // this outpatient and show no message.
    session::state().isAllowPostChargePersonalAccount = true;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        choose(c.patient, QLatin1String(c.billingDate));
        ui::MsgBoxScript boxes;
        press(w.get()->*c.button);
        ASSERT_EQ(boxes.shown().size(), 1u);
        // The whole value is compared, so an extra button or icon flag fails the row too.
        EXPECT_EQ(boxes.shown()[0].buttons, c.style);
        const QString title = *c.title ? QString::fromLatin1(c.title) : ui::programTitle();
        EXPECT_EQ(boxes.shown()[0].title, title);
    }
}

// The right is enforced twice: the button is disabled, and its handler checks again when the
// signal arrives another way. Both are tested on the same button.
TEST_F(PanelTest, ButtonsWithoutTheRightRefuseEvenWhenPressedByAnotherWindow) {
    ASSERT_TRUE(start("1003", "clerk3"));   // the clerk: cash assessment, no charging or nurse activity
    // With a stay on the panel, a missing patient cannot be the reason for the refusal.
    choose(kAdmission);
    for (QPushButton* b : {w->cmdPostCharge, w->cmdResultEntry, w->cmdCSRRequest, w->cmdPharmacy}) {
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_FALSE(b->isEnabled());
        ui::MsgBoxScript boxes;
        testsupport::click(b);   // a user's click does nothing
        EXPECT_TRUE(boxes.shown().empty());
        press(b);
        // One script covers both the click and the press, so a single entry means that the refusal
        // came from the press alone.
        EXPECT_EQ(prompts(boxes), QStringList{kNoRight});
    }
    // The cash assessment goes on to its window for this user's right.
    ui::MsgBoxScript boxes;
    // A real click is used here because this button must also be enabled for the clerk.
    EXPECT_EQ(chargeWindowOf([&] { testsupport::click(w->cmdCash); }), kAssessment);
    EXPECT_TRUE(prompts(boxes).isEmpty());
    // choose() writes only the Current ids, so these Charge ids show what the button handed on.
    EXPECT_EQ(session::state().ChargeHospNum, "00012349");
    EXPECT_EQ(session::state().ChargeIdNum, "245001");
}

// An inpatient's price class comes from the admission's room: room 301-A gives "C", and a room
// without a class gives an empty text. An inpatient without an admission row gets "A", as does an
// outpatient.
TEST_F(PanelTest, PostChargeHandsOnTheTypeAndPriceClass) {
    ASSERT_TRUE(start());
    // Adds the admission for the second row of the table. The third row uses the same hospital
    // number with an id that has no admission, 249999.
    db.exec("insert into Patient_Data..tbPatient (IdNum, HospNum, AccountNum, RoomID) values ('245002', '00012348', '', 'NOROOM')");
    const struct { const char* why; Patient patient; const char* type; const char* roomClass; } kCases[] = {
        {"inpatient in a classed room", kAdmission, "I", "C"},
        {"inpatient whose room has no class", {"00012348", "245002", "AQUINO", "I"}, "I", ""},
        {"inpatient without an admission row", {"00012348", "249999", "AQUINO", "I"}, "I", "A"},
        {"outpatient", kCompanyVisit, "O", "A"},
    };
    session::state().isAllowPostChargePersonalAccount = true;
    session::state().CurrentPWDStatus = QStringLiteral("PWD Patient");
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        choose(c.patient);
        auto& s = session::state();
        // A marker no row expects. Without it, the empty class of the second row could not be told
        // from a value that was never written.
        s.CurrentRoomClass = QStringLiteral("stale");
        // Cleared so that the true expected below must come from this press.
        s.ChargeFromMainWindow = false;
        ui::MsgBoxScript boxes;
        EXPECT_EQ(chargeWindowOf([&] { testsupport::click(w->cmdPostCharge); }), kCharge);
        EXPECT_TRUE(prompts(boxes).isEmpty());
        EXPECT_EQ(s.CurrentPatientType, QLatin1String(c.type));
        EXPECT_EQ(s.CurrentRoomClass, QLatin1String(c.roomClass));
        EXPECT_EQ(s.ChargeHospNum, QLatin1String(c.patient.hospNum));
        EXPECT_EQ(s.ChargeIdNum, QLatin1String(c.patient.idNum));
        EXPECT_TRUE(s.ChargeFromMainWindow);
        // The label takes its text from CurrentPWDStatus, set once before the loop.
        EXPECT_EQ(w->lblStatus->text(), "PWD Patient");
    }
}

TEST_F(PanelTest, RequestButtonsGateOnTheStaysDepartmentPermission) {
    ASSERT_TRUE(start());
    auto& s = session::state();
    s.isAllowPostChargePersonalAccount = false;
    choose(kAdmission);
    {
        // The inner block ends this script before the next one begins, so each part judges only
        // its own messages.
        ui::MsgBoxScript boxes;
        // The demo stay lets the central supply and the pharmacy charge: their windows open on the panel's patient.
        QStringList opened;
        const QString panelStay = w->txtIDnum->text();
        for (QPushButton* button : {w->cmdCSRRequest, w->cmdPharmacy}) {
            testsupport::whenModal([&](QWidget* entry) {
                auto* request = qobject_cast<requests::frmRequestEntry*>(entry);
                // The suffix folds the patient check into the name: a window of another type or
                // for another stay would read "frmCSREntry (other patient)" and fail the list
                // comparison below, which also fixes the order of opening.
                opened << entry->objectName() + (request && request->patient().idNum == panelStay ? "" : " (other patient)");
                entry->close();
            });
            emit button->clicked();
        }
        EXPECT_EQ(opened, (QStringList{"frmCSREntry", "frmPHEntry"}));
        EXPECT_TRUE(prompts(boxes).isEmpty());
        EXPECT_EQ(s.CurrentPatientType, "I") << "the panel's letter, whatever the patient list shows";
        EXPECT_EQ(s.CurrentRoomClass, "C") << "the admission's room class";
    }
    // Without a permission row the last answer does not carry over to this stay.
    db.exec("delete from Patient_Data..tbPatient2 where IdNum = ?", {"245001"});
    {
        ui::MsgBoxScript boxes;
        // The same button opened its window a moment ago for this stay, so the refusal shows that
        // the permission is looked up at the press.
        emit w->cmdCSRRequest->clicked();
        EXPECT_EQ(prompts(boxes), QStringList{kCashBasis});
    }
    // The panel's billing date closes the request.
    choose(kPersonalVisit, QStringLiteral("05/08/2024"));
    ui::MsgBoxScript boxes;
    emit w->cmdPharmacy->clicked();
    EXPECT_EQ(prompts(boxes), QStringList{kClosedB});
}

TEST_F(PanelTest, DatasheetPrintsTheVisitsSheet) {
    copyReports();
    ASSERT_TRUE(start());
    choose(kPersonalVisit);
    QString caption;
    QVariantList values;
    testsupport::whenModal([&](QWidget* viewer) {
        caption = viewer->windowTitle();
        // The report is read while its viewer is open. Without a report the list stays empty, and
        // the size check after the click fails before anything is indexed.
        if (const auto& report = session::state().CurrentReport)
            for (reporting::ParameterField* field : report->ParameterFields())
                values << field->CurrentValue();
        viewer->close();
    });
    ui::MsgBoxScript boxes;
    testsupport::click(w->cmdDatasheet);
    EXPECT_TRUE(boxes.shown().empty()) << prompts(boxes).join(" | ").toStdString();
    EXPECT_EQ(caption, "Print DataSheet");
    // Further parameters are allowed, but the first three have a fixed order: the visit's id, the
    // hospital's name, its address.
    ASSERT_GE(values.size(), 3);
    EXPECT_EQ(values[0].toString(), "240101B");
    EXPECT_EQ(values[1].toString(), "Meridian General Hospital");
    EXPECT_EQ(values[2].toString(), "1200 Acacia Avenue, Riverside City");
}

TEST_F(PanelTest, PatientListEmptiesThePanelAndReloadsTheList) {
    ASSERT_TRUE(start());
    // The panel is filled first, billing date and status included, so that finding it empty later
    // proves something.
    choose(kAdmission, QStringLiteral("05/08/2024"));
    w->lblStatus->setText(QStringLiteral("PWD Patient"));
    // A new registration, a revoked one and a discharged stay: the revoked one is not
    // listed, the discharged stay is, with its discharge date.
    db.exec("insert into Patient_Data..tbOutPatient (IdNum, HospNum, AccountNum, AdmDate, BillingDate) "
            "values ('240105B', '00012347', '', ?, ?)",
            {QDateTime(QDate(2024, 5, 8), QTime(8, 0)), QDateTime(QDate(2024, 5, 9), QTime(0, 0))});
    // The new registration is a pair of rows joined by IdNum and HospNum. The billing date
    // expected in the list, 5/9/2024, is given only in the outpatient row above.
    db.exec("insert into Hemodialysis..tbHemoMaster (HemoNum, HospNum, IdNum, AdmDate, PatientType, OpdStatus) "
            "values ('1006', '00012347', '240105B', ?, 'O', '')",
            {QDateTime(QDate(2024, 5, 8), QTime(8, 0))});
    db.exec("update Hemodialysis..tbHemoMaster set OpdStatus = 'R' where HemoNum = '1002'");
    db.exec("update Patient_Data..tbOutPatient set DcrDate = ? where IdNum = '240104B'",
            {QDateTime(QDate(2024, 5, 7), QTime(15, 0))});

    ui::MsgBoxScript boxes;
    testsupport::click(w->cmdPatientList);
    EXPECT_TRUE(boxes.shown().empty()) << prompts(boxes).join(" | ").toStdString();
    for (QLineEdit* box : {w->txtPatName, w->txtHospNum, w->txtIDnum, w->txtPatInOut, w->txtHemoNum, w->txtBillingDate})
        EXPECT_TRUE(box->text().isEmpty()) << box->objectName().toStdString();
    EXPECT_TRUE(w->lblStatus->text().isEmpty());

    frmHemoPatients* list = w->patientList();
    ui::ListView* view = list->ListView1;
    ASSERT_EQ(view->columnHeaderCount(), 7);
    EXPECT_EQ(view->columnHeaderText(4), "Discharge Date");
    EXPECT_NEAR(view->columnHeaderWidth(4), 2800, 15);   // kept in whole pixels
    // Start-up lists six stays; one is revoked and one added here, so the total is six again. The
    // count alone would not show a reload, which is why the ids are compared as well.
    EXPECT_EQ(list->lblRecordTotal->text(), "Out of   6");
    QStringList admissions;
    for (int i = 0; i < view->itemCount(); ++i)
        admissions << view->item(i).SubItems(1);
    // Sorting makes the comparison independent of the order in which the list shows its rows.
    admissions.sort();
    EXPECT_EQ(admissions, (QStringList{"240098B", "240101B", "240103B", "240104B", "240105B", "245001"}));
    for (int i = 0; i < view->itemCount(); ++i) {
        const ui::ListItem row = view->item(i);
        if (row.SubItems(1) == "240104B") {
            EXPECT_EQ(row.SubItems(4), "5/7/2024 3:00:00 PM");
        }
        if (row.SubItems(1) != "240105B")
            continue;
        EXPECT_EQ(row.Text(), "00012347");
        EXPECT_EQ(row.SubItems(2), "NAVARRO, JOSE PASCUAL");
        EXPECT_EQ(row.SubItems(3), "5/8/2024 8:00:00 AM");
        EXPECT_EQ(row.SubItems(4), "");
        // A date at midnight is shown without its time, unlike the admission at 8:00 AM above.
        EXPECT_EQ(row.SubItems(5), "5/9/2024");
        EXPECT_EQ(row.SubItems(6), "O");
    }
    // With the panel empty the next button asks for a patient, not about a closed bill.
    testsupport::click(w->cmdCash);
    // Cash checks the closed bill before the selection, so a billing date left on the panel would
    // have brought up kClosedA instead.
    EXPECT_EQ(prompts(boxes), QStringList{kNoPatient});
}

// "&Register" and "&Patient List" share their Alt keys with the menus "&Results"
// and "Re&ports": the key runs the button, the one the nurse sees, on the first
// press and on every press after it. A hidden button leaves its key to the menu.
TEST_F(PanelTest, AButtonsAltKeyRunsItOnTheFirstPressBeforeTheMenuOfTheSameLetter) {
    startSignedIn();
    // Qt runs a shortcut only in the active window, so the window is activated again before the
    // later keys too.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    const auto altKey = [this](Qt::Key key) {
        // The key goes to the focused widget, as a typed one would, or to the window when nothing
        // has the focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w.get(), key, Qt::AltModifier);
        QTest::qWait(300);   // the button shows itself pressed for a moment, then clicks
    };
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        // Fills the panel anew in each round, so an empty name afterwards is the work of that
        // round's key.
        choose(kAdmission);
        altKey(Qt::Key_P);
        EXPECT_TRUE(w->txtPatName->text().isEmpty()) << "Alt+P ran Patient List";
        EXPECT_FALSE(w->mnuReport->isVisible());
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }
    // Opening the search disables this button, so its change from enabled to disabled is the sign
    // that Register ran.
    ASSERT_TRUE(w->cmdCash->isEnabled());
    altKey(Qt::Key_R);
    EXPECT_FALSE(w->cmdCash->isEnabled()) << "Alt+R ran Register";
    EXPECT_TRUE(session::state().SearchPatientOpen);
    EXPECT_FALSE(w->mnuResult->isVisible());

    testsupport::click(w->cmdPatientList);   // closes the search
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->cmdPatientList->setVisible(false);
    choose(kAdmission);
    altKey(Qt::Key_P);
    EXPECT_EQ(w->txtPatName->text(), QLatin1String(kAdmission.name)) << "a hidden button runs nothing";
    // The menu may need longer than the helper's pause, so its opening is polled for up to two
    // seconds.
    EXPECT_TRUE(QTest::qWaitFor([this] { return w->mnuReport->isVisible(); }, 2000)) << "the menu takes its key";
    // An open popup would keep taking the input, so it is closed before the test ends.
    w->mnuReport->close();
}
