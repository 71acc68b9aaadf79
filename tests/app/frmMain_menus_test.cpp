/*
 * Triggers the main window's menu items, shortcuts and Alt letters as a signed-in user would, and
 * checks which window opens, which message boxes appear and what is left in the session state. A
 * test starts the program through its fixture, arms a handler for any modal window it expects,
 * triggers the item and then compares what was recorded. The arming has to come first, because a
 * modal window holds trigger() until it is closed. Loops over several users clear the session or
 * drop the window between users, so that one user's rights and choices don't reach the next.
 */
#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "MainWindowFixture.h"
#include "app/DesignTimer.h"
#include "hospitaldb/Schema.h"
#include "ledger/frmLedger.h"
#include "platform/components/clsCurrentUser.h"
#include "patients/frmHemoPatients.h"
#include "reports/frmReportRange.h"
#include "platform/ui/AssistantCharacter.h"
#include "platform/ui/ListView.h"
#include "platform/ui/MsgBox.h"
#include "support/ModalAnswers.h"
#include "session/Tirranel_clshemomain.h"
#include "support/WidgetDriver.h"
#include "workspace/frmFinal.h"

using apptest::MainWindowTest;
using testsupport::find;
using testsupport::prompts;

namespace {

// Where the platform's keys are those of X11, a line box takes Ctrl+E as its own
// (its caret to the end of the line) and claims it before any shortcut; the
// offscreen platform's keys do not, so the box is made to claim it as there.
class ClaimsCtrlE : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Everything but the override question passes through untouched, so the box goes on
        // typing, selecting and cutting as usual.
        if (event->type() != QEvent::ShortcutOverride) return false;
        // The comparison takes key and modifiers together, so a plain E or Ctrl+A is not claimed.
        if (QKeySequence(static_cast<QKeyEvent*>(event)->keyCombination()) != QKeySequence(Qt::CTRL | Qt::Key_E)) return false;
        // Qt asks the focused widget with a ShortcutOverride before it tries its shortcuts;
        // accepting it means "send me this as an ordinary key press", and the shortcut is skipped.
        // Returning true then keeps the line box's own handler from changing that answer.
        event->accept();
        return true;
    }
};

} // namespace

// Goes through the gate twice on one window: a wrong password must end in two messages, the right
// one in the log viewer with no message at all. Each pass has its own MsgBoxScript, so the boxes
// of the first are not counted in the second.
TEST_F(MainWindowTest, UserLogsOpenOnlyBehindTheSupervisorPassword) {
    ASSERT_TRUE(start());
    {
        ui::MsgBoxScript boxes;
        testsupport::whenModal([](QWidget* gate) {
            EXPECT_EQ(gate->objectName(), "frmDeletePassword");
            testsupport::typeInto(find<QLineEdit>(gate, "txtPassword"), QStringLiteral("guess"));
            testsupport::click(find<QPushButton>(gate, "cmdEnter"));
            // The handler closes the gate itself after the wrong password, so that trigger()
            // returns and the refusal can be read.
            gate->close();
        });
        w->mnuUserLogs->trigger();
        EXPECT_EQ(prompts(boxes), (QStringList{"Password not valid!", "Access denied"}));
        ASSERT_EQ(boxes.shown().size(), 2u);
        EXPECT_EQ(boxes.shown()[1].buttons, ui::IconCritical);
        EXPECT_EQ(boxes.shown()[1].title, ui::programTitle());
    }
    QString opened;
    testsupport::whenModal([&opened](QWidget* gate) {
        // Armed from inside the gate's handler and before Enter is clicked: the gate is already
        // up, so this one meets the next modal window, the viewer. Armed after the click it would
        // come too late, since the viewer holds the click until it is closed.
        testsupport::whenModal([&opened](QWidget* viewer) {
            opened = viewer->objectName();
            viewer->close();
        });
        testsupport::typeInto(find<QLineEdit>(gate, "txtPassword"), QStringLiteral("admin"));
        testsupport::click(find<QPushButton>(gate, "cmdEnter"));
    });
    ui::MsgBoxScript boxes;
    w->mnuUserLogs->trigger();
    // On failure the prompts are printed joined with " | ", which tells at once which box got in
    // the way.
    EXPECT_TRUE(boxes.shown().empty()) << prompts(boxes).join(" | ").toStdString();
    EXPECT_EQ(opened, "frmTrails");
}

// Locks the window as the first employee and unlocks it as 1002. The status bar must then follow
// the session's current user, not the one who signed in at the start.
TEST_F(MainWindowTest, UnlockAsAnotherEmployeeNamesThemInTheStatusBar) {
    startSignedIn();
    // Kept from before the lock, so that the last check proves the panel really changed; comparing
    // with the new user's name alone would also pass if both names were the same.
    const QString headNurse = w->sbStatusBarPanel1->text();
    testsupport::whenModal([](QWidget* lock) {
        EXPECT_EQ(lock->objectName(), "frmStandBy");
        // The sign-in has to be prepared before the lock's OK is clicked, because it is that click
        // that asks for it.
        apptest::whenSignIn(QStringLiteral("1002"), QStringLiteral("nurse2"));
        testsupport::click(find<QPushButton>(lock, "vkCmdOK"));
    });
    w->mnuLock->trigger();
    EXPECT_EQ(session::state().SignedInEmployeeCode, "1002");
    EXPECT_EQ(w->sbStatusBarPanel1->text(), session::state().CurrentUser->EmployeeName());
    EXPECT_NE(w->sbStatusBarPanel1->text(), headNurse);
}

// Each of the two items counts in a table of its own: entry needs a waiting log-book row, inquiry
// a stored sheet. The two refused cases fill just the other table, so an item that counted in the
// wrong one would open and fail the test.
TEST_F(MainWindowTest, ResultEntryAndInquiryCountBeforeTheyOpenThePicker) {
    ASSERT_TRUE(start());
    const struct {
        const char* why;
        const char* logbookStatus;   // a waiting log-book entry, or none
        bool storedSheet;
        bool inquiry;
        bool opens;
    } kCases[] = {
        {"entry, nothing waiting", nullptr, true, false, false},
        {"entry, a charge waiting", "", false, false, true},
        {"inquiry, no stored sheet", "", false, true, false},
        {"inquiry, a stored sheet", nullptr, true, true, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        // Both tables are emptied for every case, so that neither the demo rows nor the case
        // before can supply the row being counted.
        db.exec("delete from Hemodialysis..tbhemodialysisLogbook");
        db.exec("delete from Hemodialysis..tbHemodialysisResultEntry");
        // The pointer is tested, not the text: nullptr means no log-book row, while "" means a row
        // whose RecordStatus is empty, which is what counts as waiting here.
        if (c.logbookStatus)
            db.exec("insert into Hemodialysis..tbhemodialysisLogbook (HospNum, IdNum, RefNum, RecordStatus) "
                    "values ('00012345', '240101B', 'C000200K', ?)",
                    {QString::fromLatin1(c.logbookStatus)});
        if (c.storedSheet)
            db.exec("insert into Hemodialysis..tbHemodialysisResultEntry (IdNum, RequestNum, HospNum) "
                    "values ('240101B', 'KS000200', '00012345')");
        ui::MsgBoxScript boxes;
        bool opened = false;
        // Armed for the opening cases alone; in the others `opened` stays false, which is what
        // c.opens expects, and the message box is checked instead.
        if (c.opens)
            testsupport::whenModal([&](QWidget* picker) {
                opened = picker->objectName() == QLatin1String("frmHemoResultEntry");
                // An inquiry shows the result list alone.
                EXPECT_EQ(testsupport::find<QWidget>(picker, "Frame2")->isVisibleTo(picker), !c.inquiry);
                picker->close();
            });
        (c.inquiry ? w->mnuResultInquiry : w->mnuResultEntry)->trigger();
        EXPECT_EQ(opened, c.opens);
        if (!c.opens) {
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_EQ(boxes.shown()[0].prompt, "No Records Found...");
            EXPECT_EQ(boxes.shown()[0].buttons, ui::OkOnly);
            EXPECT_EQ(boxes.shown()[0].title, "Verification");
        } else {
            EXPECT_TRUE(boxes.shown().empty());
        }
        // Checked in all four cases, so the mode and the dialysis flag must be set before the
        // count can refuse: an inquiry that finds nothing still leaves RESULTINQUIRY and
        // Dialysis() false.
        EXPECT_EQ(session::state().ResultEntryMode, c.inquiry ? "RESULTINQUIRY" : "RESULTENTRY");
        EXPECT_EQ(session::HemoSessionObject().Dialysis(), !c.inquiry);
    }
}

// The machine file has one door: the Maintenance menu's item, shown only with
// the maintenance right; without it the door stays shut even when triggered.
TEST_F(MainWindowTest, TheMachineFileOpensOnlyWithTheMaintenanceRight) {
    const struct { const char* employee; const char* accessCode; bool right; } kUsers[] = {
        {"1001", "nurse1", true},
        {"1002", "nurse2", false},
    };
    for (const auto& u : kUsers) {
        SCOPED_TRACE(u.employee);
        // Clears the previous user's session before the next sign-in, so that the rights checked
        // below come from this user's own start.
        session::reset();
        ASSERT_TRUE(start(u.employee, u.accessCode));
        EXPECT_EQ(w->mnuMachine->isVisible(), u.right);
        EXPECT_EQ(w->mnuMachine->isEnabled(), u.right);
        ui::MsgBoxScript boxes;
        QString opened;
        if (u.right)
            testsupport::whenModal([&](QWidget* machines) {
                opened = machines->objectName();
                machines->close();
            });
        // QAction::trigger() does nothing on a disabled action. Enabling the item first lets the
        // call reach the item's own check of the right, so the refusal for 1002 is shown to come
        // from there and not just from the state of the menu.
        apptest::forceEnabled(w->mnuMachine);
        w->mnuMachine->trigger();
        // For 1002 `opened` is never assigned; Qt takes a null QString as equal to "", so the
        // comparison holds without a special case.
        EXPECT_EQ(opened, u.right ? "frmBuildMachine" : "");
        EXPECT_EQ(prompts(boxes), u.right ? QStringList{}
                                          : QStringList{"You don't have enough rights to perform this operation."});
    }
}

// The class-rate receivable entry opens from its own File item, shown only
// with the receivable-entry right; without it the door stays shut when triggered.
TEST_F(MainWindowTest, TheReceivableEntryOpensOnlyWithItsRight) {
    const struct { const char* employee; const char* accessCode; bool right; } kUsers[] = {
        {"1003", "clerk3", true},
        {"1002", "nurse2", false},
    };
    for (const auto& u : kUsers) {
        SCOPED_TRACE(u.employee);
        session::reset();
        ASSERT_TRUE(start(u.employee, u.accessCode));
        EXPECT_EQ(w->mnuReceivableEntry->isVisible(), u.right);
        EXPECT_EQ(w->mnuReceivableEntry->isEnabled(), u.right);
        EXPECT_EQ(w->mnuReceivable->text(), "Receivable Entry");
        // Two items carry the receivable entry: this one keeps its caption but must stay hidden
        // whatever the rights, and the one that opens the window must stand directly below it in
        // the File menu.
        EXPECT_FALSE(w->mnuReceivable->isVisible());
        const auto items = w->mnuFile->actions();
        // If both items were gone from the menu, indexOf would give -1 twice and the check would
        // still fail, as -1 is not 0.
        EXPECT_EQ(items.indexOf(w->mnuReceivableEntry), items.indexOf(w->mnuReceivable) + 1);
        ui::MsgBoxScript boxes;
        QString opened;
        if (u.right)
            testsupport::whenModal([&](QWidget* entry) {
                opened = entry->objectName();
                entry->close();
            });
        w->mnuReceivableEntry->setEnabled(true);
        w->mnuReceivableEntry->trigger();
        EXPECT_EQ(opened, u.right ? "frmReceivable" : "");
        EXPECT_EQ(prompts(boxes), u.right ? QStringList{}
                                          : QStringList{"You don't have enough rights to perform this operation."});
    }
}

TEST_F(MainWindowTest, LedgerAsksForAPatientFirst) {
    ASSERT_TRUE(start());
    {
        ui::MsgBoxScript boxes;
        w->mnuLedger->trigger();
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].prompt, "Please Select a Patient to Edit Registration!");
        EXPECT_EQ(boxes.shown()[0].buttons, ui::IconInformation);
        EXPECT_EQ(boxes.shown()[0].title, "Message");
    }
    // The ledger opens on the current stay; the second ledger item stays open with the right.
    session::State& s = session::state();
    // The ledger takes its stay from the session state, so the test sets the numbers there instead
    // of choosing a row in the patient list.
    s.CurrentHospNum = QStringLiteral("00018801");
    s.CurrentIdNum = QStringLiteral("238801");
    w->txtPatInOut->setText(QStringLiteral("I"));
    ui::MsgBoxScript boxes;
    QString shown;
    testsupport::whenModal([&shown](QWidget* ledger) {
        // Window name and last name are joined into one string, so that a single comparison proves
        // both that the ledger opened and that it loaded the right patient.
        shown = ledger->objectName() + QLatin1Char(' ') + testsupport::modalAs<frmLedger>(ledger)->txtLastName->text();
        ledger->close();
    });
    w->mnuLedger->trigger();
    EXPECT_EQ(shown, "frmLedger BUENAVENTURA");
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_TRUE(w->mnuMLedger->isEnabled());
}

// Runs the item three ways: with no row chosen, with a chosen row and the nurse right, and with a
// chosen row but without that right.
TEST_F(MainWindowTest, ViewResultsTakesTheListsRowForAUserWithTheNurseRight) {
    const struct { const char* employee; const char* accessCode; bool opens; } kUsers[] = {
        {"1002", "nurse2", true},
        {"1003", "clerk3", false},
    };
    for (const auto& u : kUsers) {
        SCOPED_TRACE(u.employee);
        session::reset();
        ASSERT_TRUE(start(u.employee, u.accessCode));
        apptest::forceEnabled(w->mnuViewResults);   // as the patient search leaves it, reached anyway
        ui::ListView* list = w->patientList()->ListView1;
        ASSERT_GT(list->itemCount(), 1);
        {
            // No patient chosen: no row is highlighted and nothing happens.
            ui::MsgBoxScript boxes;
            w->mnuViewResults->trigger();
            EXPECT_FALSE(frmFinal::openInstance());
            EXPECT_TRUE(prompts(boxes).isEmpty());
        }
        list->setSelectedItem(list->item(1));
        // The row is selected in code, so the click that a user's choice would bring is sent by
        // hand.
        emit list->Click();
        const ui::ListItem row = list->SelectedItem();
        ASSERT_TRUE(row);
        auto& s = session::state();
        // "X" is a marker that no patient type here uses: after a successful opening it must have
        // been replaced by the row's own type, and after a refusal it must still be there.
        s.CurrentPatientType = QStringLiteral("X");
        ui::MsgBoxScript boxes;
        w->mnuViewResults->trigger();
        if (u.opens) {
            // The workspace is not modal, so trigger() returns with it open and no handler is
            // armed; the test finds it through openInstance() and has to unload it itself.
            frmFinal* workspace = frmFinal::openInstance();
            ASSERT_TRUE(workspace) << "the workspace opens without waiting";
            EXPECT_EQ(workspace->txtId->text(), row.SubItems(1));
            workspace->Unload();
            // Read after the workspace is unloaded: the row's numbers and type must stay in the
            // session as the current patient.
            EXPECT_EQ(s.CurrentHospNum, row.Text());
            EXPECT_EQ(s.CurrentIdNum, row.SubItems(1));
            EXPECT_EQ(s.CurrentPatientType, row.SubItems(6));
        } else {
            EXPECT_EQ(prompts(boxes),
                      QStringList{"You don't have enough rights to perform this operation."});
            EXPECT_EQ(s.CurrentPatientType, "X") << "the refusal takes nothing from the row";
        }
        // The window goes before the next round resets the session and starts another user.
        w.reset();
    }
}

TEST_F(MainWindowTest, StockReportsAndCashPatient) {
    copyReports();
    ASSERT_TRUE(start());
    const struct { QAction* frmMain::*item; const char* location; } kStockRanges[] = {
        {&frmMain::mnuSupplies, "CS"},
        {&frmMain::mnuMedS, "PH"},
    };
    for (const auto& r : kStockRanges) {
        ui::MsgBoxScript boxes;
        (w.get()->*r.item)->trigger();
        EXPECT_EQ(session::state().StockReportLocation, QLatin1String(r.location));
        EXPECT_TRUE(prompts(boxes).isEmpty());
        frmReportRange* range = frmReportRange::current();
        ASSERT_TRUE(range && range->isVisible());
        // Both items open the same range window with the same report type; only
        // StockReportLocation, CS or PH, tells the two reports apart.
        EXPECT_EQ(range->reportType(), 8);
        range->close();
    }

    QString caption;
    // Unlike the range windows above, the on-hand report comes up in a modal viewer, so it needs a
    // handler that notes its caption and closes it.
    testsupport::whenModal([&caption](QWidget* viewer) {
        caption = viewer->windowTitle();
        viewer->close();
    });
    ui::MsgBoxScript boxes;
    w->mnuOnHand->trigger();
    EXPECT_TRUE(boxes.shown().empty()) << prompts(boxes).join(" | ").toStdString();
    EXPECT_EQ(caption, "Stocks On Hand Report");

    // The flag is checked before the trigger as well, since a flag that was already set would
    // prove nothing about the item.
    EXPECT_FALSE(session::HemoSessionObject().blnCash());
    w->mnuCash->trigger();
    EXPECT_TRUE(session::HemoSessionObject().blnCash());
}

// Three windows whose only door is their menu item: shown and enabled with the
// matching right; without it the door stays shut even when triggered.
TEST_F(MainWindowTest, ItemsThatAreTheOnlyDoorFollowTheirRight) {
    copyReports();
    const QString noRight = QStringLiteral("You don't have enough rights to perform this operation.");
    const struct {
        const char* employee;
        const char* accessCode;
        QAction* frmMain::*item;
        bool right;
        const char* opens;   // the window's objectName, or the viewer's caption
    } kCases[] = {
        {"1002", "nurse2", &frmMain::mnuMonthTrans, true, "frmReportRange 6"},
        {"1002", "nurse2", &frmMain::mnuHemoPriceList, true, "Hemodialysis Price List"},
        {"1002", "nurse2", &frmMain::mnuSysUpdates, false, ""},
        {"1001", "nurse1", &frmMain::mnuSysUpdates, true, "frmSystemUpdates"},
    };
    for (const auto& c : kCases) {
        // The employee number alone would not tell the cases apart, as 1002 has three of them, so
        // the trace adds the window expected.
        SCOPED_TRACE(std::string(c.employee) + " " + c.opens);
        session::reset();
        ASSERT_TRUE(start(c.employee, c.accessCode));
        QAction* item = w.get()->*c.item;
        EXPECT_EQ(item->isVisible(), c.right);
        EXPECT_EQ(item->isEnabled(), c.right);
        QString opened;
        // The monthly report's range window is not modal: it gets no handler and is read after the
        // trigger instead.
        if (c.right && item != w->mnuMonthTrans)
            testsupport::whenModal([&opened](QWidget* window) {
                // The updates window is known by its object name, the report viewer by its
                // caption, in the form that `opens` gives for each case.
                opened = window->objectName() == "frmSystemUpdates" ? window->objectName() : window->windowTitle();
                window->close();
            });
        ui::MsgBoxScript boxes;
        apptest::forceEnabled(item);
        item->trigger();
        if (item == w->mnuMonthTrans) {
            frmReportRange* range = frmReportRange::current();
            ASSERT_TRUE(range && range->isVisible());
            // The report type is part of the text compared, so opening the range window for
            // another report, say "frmReportRange 8", would fail.
            opened = QStringLiteral("frmReportRange %1").arg(range->reportType());
            range->close();
        }
        EXPECT_EQ(opened, c.opens);
        EXPECT_EQ(prompts(boxes), c.right ? QStringList{} : QStringList{noRight});
        w.reset();
    }
}

// Makes the notice check twice, first with one open notice and then with none, and compares the
// character's requests, its visibility and its timers after each.
TEST_F(MainWindowTest, DischargeNoticeCheckShowsOrHidesTheCharacterByTheCount) {
    ASSERT_TRUE(start());   // the demo unit has one open notice
    EXPECT_FALSE(w->Agent1->isVisible()) << "nothing is announced before the notice window closes once";
    // Drops whatever the start asked of the character, so that the list compared below begins with
    // this check.
    w->Agent1->clearRequests();
    {
        // The notice list opens; closed without a choice, nothing more opens.
        QString opened;
        testsupport::whenModal([&](QWidget* list) {
            opened = list->objectName();
            testsupport::click(testsupport::find<QPushButton>(list, "cmdClose"));
        });
        ui::MsgBoxScript boxes;
        w->mnuDischargeNotice->trigger();
        EXPECT_EQ(opened, "frmDischargeNotice");
        EXPECT_TRUE(boxes.shown().empty());
    }
    w->Agent1->finishQueue();
    // Both passes begin with Stop and Hide; the third request is the one the count decides, Show
    // with a notice open and a second Hide with none.
    EXPECT_EQ(w->Agent1->requests(),
              (QStringList{"Stop", "Hide", "Show", "BalloonStyle 1", "MoveTo 650 450", "Play announce",
                           "Speak You have discharge notice.", "BalloonVisible false", "Play idle1_1"}));
    EXPECT_TRUE(w->Agent1->isVisible());
    // tmrMerlin goes with the character, on while it is shown and off once it is hidden, while
    // tmrNotice stays enabled in both passes.
    EXPECT_TRUE(w->tmrMerlin->Enabled());
    EXPECT_TRUE(w->tmrNotice->Enabled());
    EXPECT_FALSE(w->tmrNotice->isActive()) << "an interval of 0 never fires";

    // The last notice cleared: a double click on the character opens the list and the check hides it.
    db.exec("update Hemodialysis..tbKidneyDischargeNotice set ClearDate = ?", {QDateTime(QDate(2024, 5, 8), QTime(11, 0))});
    w->Agent1->clearRequests();
    {
        // The signal is emitted directly and its slot opens the list as a modal window, so the
        // handler that closes it must be in place before the emit.
        testsupport::whenModal([](QWidget* list) { testsupport::click(testsupport::find<QPushButton>(list, "cmdClose")); });
        emit w->Agent1->DblClick(QStringLiteral("merlin"), 1, 0, 700, 500);
    }
    w->Agent1->finishQueue();
    EXPECT_EQ(w->Agent1->requests(), (QStringList{"Stop", "Hide", "Hide"}));
    EXPECT_FALSE(w->Agent1->isVisible());
    EXPECT_FALSE(w->tmrMerlin->Enabled());
    EXPECT_TRUE(w->tmrNotice->Enabled());

    // Another character's double click is not ours.
    ui::MsgBoxScript boxes;
    // Same event with another character's name. No handler is armed here, as no window may open.
    emit w->Agent1->DblClick(QStringLiteral("genie"), 1, 0, 700, 500);
    EXPECT_TRUE(boxes.shown().empty());
}

// The supplies-only menu opens from Maintenance for the panel's patient, for users
// with the right to request supplies; without a patient it asks for one.
TEST_F(MainWindowTest, TheCsrMenuOpensForThePanelsPatientWithItsRight) {
    // Offered under Maintenance: with its own right and the maintenance right.
    const struct { const char* employee; const char* accessCode; bool right, offered; } kUsers[] = {
        {"1001", "nurse1", true, true},
        {"1002", "nurse2", true, false},
        {"1003", "clerk3", false, false},
    };
    for (const auto& u : kUsers) {
        SCOPED_TRACE(u.employee);
        session::reset();
        ASSERT_TRUE(start(u.employee, u.accessCode));
        EXPECT_EQ(w->mnuCSRMenu->isEnabled(), u.offered);
        EXPECT_EQ(w->mnuCSRMenu->text(), "CSR Menu");
        apptest::forceEnabled(w->mnuCSRMenu);
        // The panel's own boxes are emptied, not the session state: this item takes its patient
        // from the panel.
        w->txtHospNum->clear();
        w->txtIDnum->clear();
        {
            ui::MsgBoxScript boxes;
            w->mnuCSRMenu->trigger();
            // With the panel empty both refusals are possible, and the order of the checks
            // decides: the clerk is told about the right, not asked for a patient.
            EXPECT_EQ(prompts(boxes), QStringList{u.right ? "Select a patient."
                                                          : "You don't have enough rights to perform this operation."});
        }
        if (!u.right)
            continue;
        w->txtHospNum->setText(QStringLiteral("00012345"));
        w->txtIDnum->setText(QStringLiteral("240101B"));
        QString opened;
        testsupport::whenModal([&opened](QWidget* menu) {
            opened = menu->objectName() + QLatin1Char(' ') + find<QLabel>(menu, "lblPharmacy")->text();
            // The handler has no close() of its own; this button is what ends the menu and lets
            // trigger() return.
            find<QPushButton>(menu, "cmdRequest(2)")->click();
        });
        ui::MsgBoxScript boxes;
        w->mnuCSRMenu->trigger();
        EXPECT_EQ(opened, "frmCSRRequest CSR Menu");
        EXPECT_TRUE(boxes.shown().empty());
    }
}

// The CF4 entry belongs to the hospital system: its item, reachable from the
// patient list's popup, says that entry is not installed here, under the title it composed.
TEST_F(MainWindowTest, CF4EntrySaysItIsNotInstalledUnderItsTitle) {
    ASSERT_TRUE(start());
    // A QMenu has two enabled states, that of its menuAction(), which is the entry in the menu
    // bar, and its own as a popup. Just the first is off, so the same items can still be used from
    // the patient list.
    EXPECT_FALSE(w->mnuEntries->menuAction()->isEnabled()) << "the menu bar's entry stays disabled";
    EXPECT_TRUE(w->mnuEntries->isEnabled()) << "the popup's items work";
    EXPECT_TRUE(w->mnuCF4->isEnabled());
    const struct { const char* idNum; const char* prompt; } kCases[] = {
        {"240101B", "The PhilHealth CF4 entry of the hospital system is not installed on this workstation."},
        {"", "Select a patient."},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.idNum);
        session::state().CurrentIdNum = QString::fromLatin1(c.idNum);
        ui::MsgBoxScript boxes;
        w->mnuCF4->trigger();
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].prompt, c.prompt);
        // The title is composed before the patient is checked: with an empty number it still
        // appears, with nothing but two spaces between the brackets.
        EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("PhilHealth CF4 Entries  -  ( %1 )").arg(c.idNum));
        // The CF4 object is filled in both cases too, so after the second one its IdNum is empty
        // and no longer holds 240101B.
        const auto& cf4 = session::state().CurrentUser->lumoraclasses().clsCF4;
        EXPECT_EQ(cf4.IdNum, c.idNum);
        EXPECT_EQ(cf4.StationID, "HD");
        EXPECT_TRUE(cf4.nonmodal);
    }
}

// "System Updates" says what the workstation runs, not that it is missing.
TEST_F(MainWindowTest, SystemUpdatesShowsTheVersionAndTheDatabasesStep) {
    ASSERT_TRUE(start());
    QString shown;
    testsupport::whenModal([&shown](QWidget* updates) {
        shown = updates->windowTitle() + QLatin1Char('|') + find<QLabel>(updates, "lblVersion")->text();
        updates->close();
    });
    ui::MsgBoxScript boxes;
    w->mnuSysUpdates->trigger();
    EXPECT_TRUE(boxes.shown().empty());
    // Taken from the schema code and not written as a number, so the test still holds when a step
    // is added.
    const int steps = hospitaldb::latestSchemaVersion();
    EXPECT_TRUE(shown.startsWith("System Updates|Program version ")) << shown.toStdString();
    // One arg() fills both places of %1: if the latest step were 12, the label must contain
    // "database schema step 12 of 12.", a database that is fully up to date.
    EXPECT_TRUE(shown.contains(QStringLiteral("database schema step %1 of %1.").arg(steps))) << shown.toStdString();
}

// A menu's shortcut runs its item from every box of the main window, the patient
// list's "Enter Lastname" box (which has the caret after sign-in) included; the
// items under the disabled Request menu cannot run, and leave Ctrl+A and Ctrl+X
// to the box.
TEST_F(MainWindowTest, AMenusShortcutRunsFromEveryBoxAndAnItemThatCannotRunLeavesItsKeyToTheBox) {
    startSignedIn();
    ASSERT_FALSE(HasFatalFailure());
    w->activateWindow();
    // Qt runs shortcuts for the active window, so no key is sent before the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QLineEdit* lastName = w->patientList()->txtSearch[0];
    ASSERT_TRUE(QTest::qWaitFor([lastName] { return lastName->hasFocus(); }, 5000)) << "the caret starts in the last-name box";
    QTest::keyClicks(lastName, QStringLiteral("SANTOS"));
    // The box is the filter's parent and deletes it along with itself.
    lastName->installEventFilter(new ClaimsCtrlE(lastName));
    // With the log book empty, Result Entry answers with "No Records Found..."; that box is the
    // sign that Ctrl+E reached the menu item although the box had claimed the key.
    db.exec("delete from Hemodialysis..tbhemodialysisLogbook");
    {
        testsupport::ModalAnswers road;
        road.click(QStringLiteral("No Records Found..."), QStringLiteral("OK"));
        QTest::keyClick(lastName, Qt::Key_E, Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitFor([&road] { return road.done(); }, 10000)) << "Ctrl+E ran no Result Entry";
    }
    EXPECT_EQ(session::state().ResultEntryMode, "RESULTENTRY");
    EXPECT_EQ(lastName->text(), "SANTOS");

    testsupport::ModalAnswers nothingOpens(1000);
    lastName->setFocus();
    QTest::keyClick(lastName, Qt::Key_A, Qt::ControlModifier);
    // The two keys depend on each other: Ctrl+A selects the whole name, and Ctrl+X can then empty
    // the box only if that selection was made, so both are proved to have reached the box.
    EXPECT_EQ(lastName->selectedText(), "SANTOS");
    QTest::keyClick(lastName, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(lastName->text(), "");
    QTest::keyClick(w->patientList()->vkcmdSearch, Qt::Key_X, Qt::ControlModifier);   // not in a box either
    // Lets pending events run, so that a shortcut taking effect late would still show in the
    // checks below.
    QTest::qWait(50);
    EXPECT_TRUE(w->isVisible()) << "Ctrl+X of the disabled Request menu ended the program";
    EXPECT_TRUE(nothingOpens.answered().isEmpty());
}

// "&Clear" of the patient list and "Post &Charge" of the main window share their
// letter: with the caret in the list, Alt+C clears its search boxes on the first
// press (for the nurse, and for the clerk whose Post Charge is disabled); with the
// caret in the main window's own panel it runs Post Charge. "&Search" runs the
// visible Search button, never its hidden twin.
TEST_F(MainWindowTest, AButtonsAltLetterRunsTheButtonOfThePartHoldingTheCaret) {
    const struct { const char* who; const char* employee; const char* code; bool postCharge; } kUsers[] = {
        {"the head nurse", "1001", "nurse1", true},
        {"the clerk", "1003", "clerk3", false},
    };
    for (const auto& u : kUsers) {
        SCOPED_TRACE(u.who);
        startSignedIn(QLatin1String(u.employee), QLatin1String(u.code));
        ASSERT_FALSE(HasFatalFailure());
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        ASSERT_EQ(w->cmdPostCharge->isEnabled(), u.postCharge);
        frmHemoPatients* list = w->patientList();
        QLineEdit* lastName = list->txtSearch[0];
        // A real click puts the caret into the list's part of the window, and it is the caret's
        // place that decides which button Alt+C runs.
        QTest::mouseClick(lastName, Qt::LeftButton);
        QTest::keyClicks(lastName, QStringLiteral("SANTOS"));
        {
            testsupport::ModalAnswers nothingOpens(1000);
            QTest::keyClick(lastName, Qt::Key_C, Qt::AltModifier);
            EXPECT_TRUE(QTest::qWaitFor([lastName] { return lastName->text().isEmpty(); }, 2000)) << "Alt+C did not clear";
            EXPECT_TRUE(nothingOpens.answered().isEmpty());
        }
        if (u.postCharge) {
            testsupport::ModalAnswers road;
            // No patient is chosen, so Post Charge answers "Select a patient."; that box tells its
            // run apart from a Clear of the list.
            road.click(QStringLiteral("Select a patient."), QStringLiteral("OK"));
            QTest::mouseClick(w->txtPatName, Qt::LeftButton);
            ASSERT_TRUE(w->txtPatName->hasFocus());
            QTest::keyClick(w->txtPatName, Qt::Key_C, Qt::AltModifier);
            EXPECT_TRUE(QTest::qWaitFor([&road] { return road.done(); }, 5000)) << "Alt+C in the panel ran no Post Charge";
            // The message box took the activation, so the window must be active again before the
            // keys of the search are sent.
            w->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        }
        QTest::mouseClick(lastName, Qt::LeftButton);
        // The list must have rows before the search: only then does its falling to 0 for a name
        // nobody has prove that Alt+S ran the search.
        ASSERT_GT(list->ListView1->itemCount(), 0);
        QTest::keyClicks(lastName, QStringLiteral("NOBODY BY THIS NAME"));
        QTest::keyClick(lastName, Qt::Key_S, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([list] { return list->ListView1->itemCount() == 0; }, 2000)) << "Alt+S ran no search";
        w.reset();
    }
}
