// The main window's menu bar: the whole tree as designed (names, captions,
// shortcuts, enabled and visible states) and each item's action.
#include "frmMain.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

#include "app/Openers.h"
#include "ledger/frmReceivable.h"
#include "patients/frmHemoPatients.h"
#include "platform/components/clsCurrentUser.h"
#include "platform/text/Val.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Mnemonics.h"
#include "platform/ui/MsgBox.h"
#include "reports/ReportHelpers.h"
#include "session/Session.h"
#include "session/Tirranel_clshemomain.h"
#include "session/UserRights.h"
#include "session/frmDeletePassword.h"
#include "session/frmStandBy.h"
#include "session/frmTrails.h"
#include "session/frmUserSetting.h"

namespace {

// The values are bits, tested one by one: Disabled | Hidden is 3 and sets both, while Enabled is 0
// and adds nothing to a combination.
enum State { Enabled = 0, Disabled = 1, Hidden = 2 };

// The parent both owns the menu and decides where it hangs: a menu bar gets it as a top-level
// entry, another menu as a submenu. Any other widget would own the menu without showing it
// anywhere.
QMenu* menu(QWidget* parent, const char* name, const char* caption, int state = Enabled) {
    auto* m = new QMenu(QLatin1String(caption), parent);
    m->setObjectName(QLatin1String(name));
    if (auto* bar = qobject_cast<QMenuBar*>(parent))
        bar->addMenu(m);
    else if (auto* above = qobject_cast<QMenu*>(parent))
        above->addMenu(m);
    // The state goes to the menu's action, which is its entry in the parent, and to the menu
    // widget itself. Hidden concerns the entry alone, because the popup itself is not on screen
    // until it is opened.
    m->menuAction()->setEnabled(!(state & Disabled));
    m->setEnabled(!(state & Disabled));
    m->menuAction()->setVisible(!(state & Hidden));
    return m;
}

// Works for a menu and for the bar alike, since addAction belongs to QWidget; an item given the
// bar as parent is a direct command there, with no drop-down. Left out, the state is Enabled and
// the shortcut is empty, which means none.
QAction* item(QWidget* parent, const char* name, const char* caption, int state = Enabled,
              const QKeySequence& shortcut = {}) {
    auto* a = new QAction(QLatin1String(caption), parent);
    a->setObjectName(QLatin1String(name));
    // Qt does not fire the shortcut of a disabled action, so a key such as F1 on mnuChange stays
    // dead until something enables the item.
    a->setShortcut(shortcut);
    a->setEnabled(!(state & Disabled));
    a->setVisible(!(state & Hidden));
    parent->addAction(a);
    return a;
}

QAction* separator(QMenu* parent, const char* name) {
    QAction* a = parent->addSeparator();
    a->setObjectName(QLatin1String(name));
    return a;
}

void noRecordsFound() {
    ui::MsgBox(QStringLiteral("No Records Found..."), ui::OkOnly, QStringLiteral("Verification"));
}

} // namespace

// The signal's checked flag is ignored and the handler runs through guarded(). Giving this window
// as the context object ends the connection when the window is destroyed, so the captured pointer
// is not used afterwards.
void frmMain::onTrigger(QAction* action, void (frmMain::*fn)()) {
    connect(action, &QAction::triggered, this, [this, fn] { guarded(fn); });
}

// For items that differ just in the arguments to showReportRange and so need no handler of their
// own. The type, letter and modal flag are captured by copy, because the lambda runs long after
// buildMenus has returned.
void frmMain::connectReportRange(QAction* action, int reportType, const QString& whatReport, bool modal) {
    connect(action, &QAction::triggered, this, ui::guarded([this, reportType, whatReport, modal] {
        app::showReportRange(*this, reportType, whatReport, modal);
    }));
}

// Each helper appends, so the order of the calls is the order on screen. The items are created
// first and connected afterwards, because the connections and the report table read the member
// pointers assigned here.
void frmMain::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("menuBar"));

    mnuFile = menu(bar, "mnuFile", "File");
    mnuPatientList = item(mnuFile, "mnuPatientList", "Patients' List", Disabled);
    mnuCashAssessment = item(mnuFile, "mnuCashAssessment", "Assessment", Disabled);
    mnuPostCharge = item(mnuFile, "mnuPostCharge", "Post Charge", Disabled);
    mnuLedger = item(mnuFile, "mnuLedger", "Patient's Ledger");
    // This item and the next share a caption but not an action: mnuReceivable goes through the
    // password gate, mnuReceivableEntry opens the entry window directly. Tell them apart by object
    // name, not by text.
    mnuReceivable = item(mnuFile, "mnuReceivable", "Receivable Entry", Disabled | Hidden);
    mnuReceivableEntry = item(mnuFile, "mnuReceivableEntry", "Receivable Entry", Disabled | Hidden);
    // Shown with the receivable entry right: nothing else opens the list.
    mnuReceivableEntryList = item(mnuFile, "mnuReceivableEntryList", "Receivable Entry List", Disabled | Hidden);
    mnuUserSetting = item(mnuFile, "mnuUserSetting", "User Settings");
    mnuExit2 = item(mnuFile, "mnuExit2", "Exit");

    // The object name carries an index and so differs from the member's name; a lookup by name has
    // to use this exact string.
    mnuRequest = menu(bar, "mnuRequest(1)", "Re&quest", Disabled);
    mnuAssessment = item(mnuRequest, "mnuAssessment", "&Assessment", Enabled, QKeySequence(Qt::CTRL | Qt::Key_A));
    mnuSep3 = separator(mnuRequest, "mnuSep3");
    mnuHemoTransac = item(mnuRequest, "mnuHemoTransac", "Hemodialysis Transaction");
    mnuCash = item(mnuRequest, "mnuCash", "Cash Patient");
    mnusep = separator(mnuRequest, "mnusep");
    mnuExit = item(mnuRequest, "mnuExit", "E&xit", Enabled, QKeySequence(Qt::CTRL | Qt::Key_X));

    mnuResult = menu(bar, "mnuResult", "&Results");
    mnuResultEntry = item(mnuResult, "mnuResultEntry", "Result &Entry", Enabled, QKeySequence(Qt::CTRL | Qt::Key_E));
    mnuRandomResult = item(mnuResult, "mnuRandomResult", "Random - &Result Entry", Disabled);
    mnuSep2 = separator(mnuResult, "mnuSep2");
    mnuResultInquiry = item(mnuResult, "mnuResultInquiry", "Result Inquiry");

    mnuReport = menu(bar, "mnuReport", "Re&ports");
    mnuA = menu(mnuReport, "mnuA", "Audit Report");
    mnuReportAudit = item(mnuA, "mnuReportAudit", "Audit Report All");
    mnuAuditIn = item(mnuA, "mnuAuditIn", "Audit Report InPatient");
    mnuAuditOut = item(mnuA, "mnuAuditOut", "Audit Report OutPatient");
    mnuAuditCash = item(mnuA, "mnuAuditCash", "Audit Report Cash");
    mnuPerItem = menu(mnuReport, "mnuPerItem", "Hemodialysis Monthly Report Per Item", Disabled | Hidden);
    mnuMisc = item(mnuPerItem, "mnuMisc", "Charges / Misc");
    mnuStocks = item(mnuPerItem, "mnuStocks", "Supplies / Medicines");
    mnuMonth = menu(mnuReport, "mnuMonth", "Monthly Report");
    mnuReportMonthly = item(mnuMonth, "mnuReportMonthly", "Monthly Report All");
    mnuMonthIn = item(mnuMonth, "mnuMonthIn", "Monthly Report InPatient");
    mnuMonthOut = item(mnuMonth, "mnuMonthOut", "Monthly Report OutPatient");
    mnuMonthCash = item(mnuMonth, "mnuMonthCash", "Monthly Report Cash");
    mnuComm = item(mnuReport, "mnuComm", "Commission Report");
    mnuDaily = item(mnuReport, "mnuDaily", "Daily Transaction Report", Disabled | Hidden);
    mnuReportDailyTrans = item(mnuReport, "mnuReportDailyTrans", "Daily Transaction Report All");
    // Shown and enabled with the reports right (session::ApplyUserRights): the only door to report type 6.
    mnuMonthTrans = item(mnuReport, "mnuMonthTrans", "Monthly Transaction Report", Disabled | Hidden);
    mnuReportAdjustment = item(mnuReport, "mnuReportAdjustment", "Daily Adjustment/Cancellation Report");
    mnuCensus = item(mnuReport, "mnuCensus", "Census Report");
    mnuLogbook = item(mnuReport, "mnuLogbook", "Logbook");
    mnuStockReport = menu(mnuReport, "mnuStockReport", "Hemo Stockcard Transaction Report");
    mnuSupplies = item(mnuStockReport, "mnuSupplies", "Hemo Supplies");
    mnuMedS = item(mnuStockReport, "mnuMedS", "Hemo Medicines");
    mnuOnHand = item(mnuReport, "mnuOnHand", "Hemo On-Hand Stock Report");
    // Shown and enabled with the reports right: the only door to the price list.
    mnuHemoPriceList = item(mnuReport, "mnuHemoPriceList", "Hemodialysis Price List", Disabled | Hidden);
    mnuseparators = separator(mnuReport, "mnuseparators");

    // Sits on the bar itself. mnuLedger in the File menu is the other way to the ledger, with its
    // own handler and its own enabled state.
    mnuMLedger = item(bar, "mnuMLedger", "Patient's Ledger", Disabled);

    mnuEntries = menu(bar, "mnuEntries", "&Data Entries", Disabled);
    // Only the bar's entry is disabled: the patient list pops the menu up, and its item works there.
    mnuEntries->setEnabled(true);
    // Has to come after the line above: QMenu passes a change of its own enabled state on to its
    // action, so enabling the menu last would switch the bar's entry back on.
    mnuEntries->menuAction()->setEnabled(false);
    mnuCF4 = item(mnuEntries, "mnuCF4", "PhilHealth CF4 Entry");

    mnuMaintenance = menu(bar, "mnuMaintenance", "Maintenance");
    mnuBuildPack = item(mnuMaintenance, "mnuBuildPack", "Build Package", Disabled);
    mnuMachine = item(mnuMaintenance, "mnuMachine", "Build Machine", Disabled | Hidden);
    mnuDischargeNotice = item(mnuMaintenance, "mnuDischargeNotice", "Discharge Notice");
    mnuReportStatus = item(mnuMaintenance, "mnuReportStatus", "Assessment Status");
    mnuViewResults = item(mnuMaintenance, "mnuViewResults", "View Results", Disabled);
    mnuChange = item(mnuMaintenance, "mnuChange", "Change Charge Slip", Disabled, QKeySequence(Qt::Key_F1));
    mnuSetup = item(mnuMaintenance, "mnuSetup", "HemoDialysis Setup", Disabled | Hidden);
    mnuUserLogs = item(mnuMaintenance, "mnuUserLogs", "User Logs");
    mnuNursePending = item(mnuMaintenance, "mnuNursePending", "Nurse Pending Requests", Disabled);
    mnuRequestCancel = item(mnuMaintenance, "mnuRequestCancel", "Request Cancellation Entry", Disabled);
    mnuCSRMenu = item(mnuMaintenance, "mnuCSRMenu", "CSR Menu", Disabled);
    mnuLock = item(mnuMaintenance, "mnuLock", "Lock", Enabled, QKeySequence(Qt::CTRL | Qt::Key_L));
    // Shown and enabled with the maintenance right: the only door to the system updates window.
    mnuSysUpdates = item(mnuMaintenance, "mnuSysUpdates", "System Updates", Disabled | Hidden);
    // A workstation left alone must be lockable by whoever signed in: the
    // maintenance right governs the menu's other items, never Lock. Each item
    // keeps its own state inside the group, so giving the right back restores it.
    mnuMaintenanceItems = new QActionGroup(this);
    mnuMaintenanceItems->setObjectName(QStringLiteral("mnuMaintenanceItems"));
    // The group is there to switch the items together, not to make them alternatives; a
    // QActionGroup is exclusive unless told otherwise.
    mnuMaintenanceItems->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    // Runs after the last Maintenance item is added, since it takes the actions the menu holds at
    // this moment. An item added further down would stay outside the group and would not follow
    // the maintenance right.
    for (QAction* a : mnuMaintenance->actions())
        if (a != mnuLock)
            mnuMaintenanceItems->addAction(a);

    mnuPrevious = item(bar, "mnuPrevious", "View Previous Patients");
    mnuAbout = item(bar, "mnuAbout", "&About", Disabled);

    onTrigger(mnuPatientList, &frmMain::mnuPatientList_Click);
    onTrigger(mnuLedger, &frmMain::mnuLedger_Click);
    onTrigger(mnuReceivable, &frmMain::mnuReceivable_Click);
    onTrigger(mnuReceivableEntry, &frmMain::mnuReceivableEntry_Click);
    onTrigger(mnuReceivableEntryList, &frmMain::mnuReceivableEntryList_Click);
    onTrigger(mnuUserSetting, &frmMain::mnuUserSetting_Click);
    onTrigger(mnuExit2, &frmMain::mnuExit2_Click);
    onTrigger(mnuHemoTransac, &frmMain::mnuHemoTransac_Click);
    onTrigger(mnuCash, &frmMain::mnuCash_Click);
    onTrigger(mnuExit, &frmMain::mnuExit_Click);
    onTrigger(mnuResultEntry, &frmMain::mnuResultEntry_Click);
    onTrigger(mnuResultInquiry, &frmMain::mnuResultInquiry_Click);

    // Passed for the rows without a letter: a null QString. The lambda in connectReportRange keeps
    // its own copy, so this local may end with buildMenus.
    const QString none;
    // Each row gives the item, the report type, the letter and the modal flag. mnuMonthIn, for
    // example, calls showReportRange with type 2, letter "I" and modal false. Types 6 and 8 are
    // not in the table because their handlers have work to do first: a rights check for 6, setting
    // the stock location for 8.
    const struct { QAction* item; int reportType; const char* whatReport; bool modal; } kRanges[] = {
        {mnuReportAudit, 1, "A", false},   {mnuAuditIn, 1, "I", false},       {mnuAuditOut, 1, "O", false},
        {mnuAuditCash, 1, "C", false},     {mnuReportMonthly, 2, "A", false}, {mnuMonthIn, 2, "I", false},
        {mnuMonthOut, 2, "O", false},      {mnuMonthCash, 2, "C", false},     {mnuComm, 10, nullptr, true},
        {mnuReportDailyTrans, 4, nullptr, false},
        {mnuReportAdjustment, 5, nullptr, false}, {mnuCensus, 9, nullptr, true}, {mnuLogbook, 11, "L", false},
    };
    // The letter is a plain C string that may be nullptr, as for mnuComm, and is turned into a
    // QString here before it is captured.
    for (const auto& r : kRanges)
        connectReportRange(r.item, r.reportType, r.whatReport ? QString::fromLatin1(r.whatReport) : none, r.modal);
    onTrigger(mnuMonthTrans, &frmMain::mnuMonthTrans_Click);
    onTrigger(mnuSupplies, &frmMain::mnuSupplies_Click);
    onTrigger(mnuMedS, &frmMain::mnuMedS_Click);
    onTrigger(mnuOnHand, &frmMain::mnuOnHand_Click);
    onTrigger(mnuHemoPriceList, &frmMain::mnuHemoPriceList_Click);
    onTrigger(mnuMLedger, &frmMain::mnuMLedger_Click);
    onTrigger(mnuCF4, &frmMain::mnuCF4_Click);
    onTrigger(mnuMachine, &frmMain::mnuMachine_Click);
    onTrigger(mnuDischargeNotice, &frmMain::mnuDischargeNotice_Click);
    onTrigger(mnuReportStatus, &frmMain::mnuReportStatus_Click);
    onTrigger(mnuViewResults, &frmMain::mnuViewResults_Click);
    onTrigger(mnuChange, &frmMain::mnuChange_Click);
    onTrigger(mnuSetup, &frmMain::mnuSetup_Click);
    onTrigger(mnuUserLogs, &frmMain::mnuUserLogs_Click);
    onTrigger(mnuNursePending, &frmMain::mnuNursePending_Click);
    onTrigger(mnuRequestCancel, &frmMain::mnuRequestCancel_Click);
    onTrigger(mnuCSRMenu, &frmMain::mnuCSRMenu_Click);
    onTrigger(mnuLock, &frmMain::mnuLock_Click);
    onTrigger(mnuSysUpdates, &frmMain::mnuSysUpdates_Click);
    onTrigger(mnuPrevious, &frmMain::mnuPrevious_Click);
    // Ctrl+E reaches Result Entry from the patient list's search box as from anywhere.
    ui::menuShortcutsFirst(bar);
}

// With the search window open, that window is closed and the list is maximized and reloaded before
// it is shown. Otherwise the list is just brought up, without a reload from here.
void frmMain::mnuPatientList_Click() {
    if (session::state().SearchPatientOpen) {
        app::closeSearchPatient(*this);
        frmHemoPatients* list = patientList();
        // The list's parent is a QMdiSubWindow when it sits in the MDI area; otherwise the cast
        // gives null and maximizing is skipped. The flag is OR-ed in so that the window's other
        // state bits survive.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(list->parentWidget()))
            sub->setWindowState(sub->windowState() | Qt::WindowMaximized);
        list->Load_Patient();
    }
    showPatientList(false);
}

// Both ledger items are one door, enabled by the patient-ledger right: each asks
// for a patient first.
bool frmMain::ledgerPatientChosen() {
    // Looks at the session's current patient, not at the panel's text box. The message is shown
    // here, so callers simply stop on false.
    if (!session::state().CurrentHospNum.isEmpty())
        return true;
    ui::MsgBox(QStringLiteral("Please Select a Patient to Edit Registration!"), ui::IconInformation,
               QStringLiteral("Message"));
    return false;
}

void frmMain::mnuLedger_Click() {
    if (ledgerPatientChosen())
        app::showLedger(*this, true);
}

// The password gate opens the rights editor itself after a correct password.
void frmMain::mnuReceivable_Click() {
    // The form code has to be set before exec(), which blocks until the dialog closes. DeleteOK()
    // is not read here because the gate does the opening itself.
    frmDeletePassword gate(this);
    gate.setGetForm(frmDeletePassword::OpenUserSetting);
    gate.exec();
}

// Late charges to a stay looked up by name, for users with the receivable-entry right.
void frmMain::mnuReceivableEntry_Click() {
    // The right is named by a pointer to a UserRights member, so one check function serves many
    // handlers. On false nothing is opened.
    if (!session::CheckSignedInRight(&session::UserRights::isReceivableEntry)) return;
    frmReceivable entry(this);
    entry.exec();
}

void frmMain::mnuReceivableEntryList_Click() {
    if (session::CheckSignedInRight(&session::UserRights::isReceivableEntry))
        app::showReceivableEntry(*this);
}

// Runs the gate modally, then reads its verdict: openWindow is called if DeleteOK() is true, and
// every other outcome ends in "Access denied". The parameter is a plain function pointer, so a
// lambda passed here must capture nothing; it gets this window as its argument instead.
void frmMain::passwordGateThen(void (*openWindow)(QWidget* parent)) {
    frmDeletePassword gate(this);
    gate.exec();
    if (gate.DeleteOK())
        openWindow(this);
    else
        ui::MsgBox(QStringLiteral("Access denied"), ui::IconCritical);
}

void frmMain::mnuUserSetting_Click() {
    passwordGateThen([](QWidget* parent) {
        // The editor lives on the stack and exec() blocks, so the window is destroyed as soon as
        // the user closes it.
        frmUserSetting editor(parent);
        editor.exec();
    });
}

// Ends the program as closing the main window does: typed work still open is asked about first.
void frmMain::mnuExit2_Click() { close(); }

void frmMain::mnuHemoTransac_Click() { app::showSearchPatient(*this); }

// Opens no window: it just sets a flag on the session's hemo object, for later code to read.
void frmMain::mnuCash_Click() { session::HemoSessionObject().setBlnCash(true); }

// The same way out as mnuExit2_Click. close() sends a close event, which can be refused, so the
// program may go on running after this call.
void frmMain::mnuExit_Click() { close(); }

// The sheets are the nurses' (the items follow the nurse-activity right); a
// shortcut reaching them without it is refused before anything opens.
void frmMain::mnuResultEntry_Click() {
    // Checked before anything is written, so a refusal leaves ResultEntryMode and the hemo object
    // as they were.
    if (!session::CheckSignedInRight(&session::UserRights::isNurseActivity))
        return;
    session::state().ResultEntryMode = QStringLiteral("RESULTENTRY");
    Tirranel::clshemomain& hemo = session::HemoSessionObject();
    // The order counts: the dialysis flag is set, CheckHemologbook() runs, and then
    // checkLogbook(), a different method despite the similar name, is read. Its text goes through
    // Val, and any value other than 0 opens the sheet.
    hemo.setDialysis(true);
    hemo.CheckHemologbook();
    if (text::Val(hemo.checkLogbook()) != 0)
        app::showHemoResultEntry(*this, false);
    else
        noRecordsFound();
}

void frmMain::mnuResultInquiry_Click() {
    if (!session::CheckSignedInRight(&session::UserRights::isNurseActivity))
        return;
    // The mode is set before the records are looked up, so it stays at RESULTINQUIRY even when the
    // handler ends with the "No Records Found..." message.
    session::state().ResultEntryMode = QStringLiteral("RESULTINQUIRY");
    Tirranel::clshemomain& hemo = session::HemoSessionObject();
    hemo.setDialysis(false);
    hemo.CheckHemoTBResult();
    // The test is "greater than 0" here, where mnuResultEntry_Click takes any nonzero value: -1
    // would open the sheet there and give the message here. The second argument is true for the
    // inquiry and false for entry.
    if (text::Val(hemo.checkTBResult()) > 0)
        app::showHemoResultEntry(*this, true);
    else
        noRecordsFound();
}

// The items that are the only door to their window check the right again when triggered.
void frmMain::mnuMonthTrans_Click() {
    // Type 6 has a handler instead of a row in the kRanges table because the table's connections
    // make no rights check.
    if (session::CheckSignedInRight(&session::UserRights::isReports))
        app::showReportRange(*this, 6, QString(), false);
}

void frmMain::mnuSupplies_Click() {
    // Both stock items open report type 8 with the same arguments, so this value is all that tells
    // them apart. It must be set before the window opens, and it stays in the session afterwards.
    session::state().StockReportLocation = QStringLiteral("CS");
    app::showReportRange(*this, 8, QString(), false);
}

void frmMain::mnuMedS_Click() {
    // The counterpart of mnuSupplies_Click: the same report type 8, with "PH" in place of "CS".
    session::state().StockReportLocation = QStringLiteral("PH");
    app::showReportRange(*this, 8, QString(), false);
}

void frmMain::mnuOnHand_Click() {
    // This report takes no range, so it skips showReportRange: OpenReport gets the file with the
    // hospital's name and address, and the viewer is shown after that.
    const session::State& s = session::state();
    OpenReport(ReportFilePath(QStringLiteral("StockCardReportSummary.rpt")),
               {s.HospitalName, s.HospitalAddress});
    ShowReportViewer(true, QStringLiteral("Stocks On Hand Report"), false);
}

void frmMain::mnuHemoPriceList_Click() {
    if (!session::CheckSignedInRight(&session::UserRights::isReports))
        return;
    const session::State& s = session::state();
    OpenReport(ReportFilePath(QStringLiteral("HemoPriceList.RPT")), {s.HospitalName, s.HospitalAddress});
    ShowReportViewer(false, QStringLiteral("Hemodialysis Price List"), false);
}

// The ledger is for users with the patient-ledger right, however it is reached.
void frmMain::mnuMLedger_Click() {
    // The right is tested first and && stops there on false, so a user without it is not asked to
    // select a patient.
    if (session::CheckSignedInRight(&session::UserRights::isPatientLedger) && ledgerPatientChosen())
        app::showLedger(*this, false);
}

void frmMain::mnuCF4_Click() {
    const session::State& s = session::state();
    // With prefix "X" and number "123" the title reads "PhilHealth CF4 Entries  - X ( 123 )". The
    // two spaces before the dash come from joining the first two pieces.
    const QString title = QStringLiteral("PhilHealth CF4 Entries ") + QStringLiteral(" - ") + s.CF4TitlePrefix +
                          QStringLiteral(" ( ") + s.CurrentIdNum + QStringLiteral(" )");
    app::showCF4Entry(*this, s.CurrentIdNum, s.UnitStationID, title);
}

void frmMain::mnuMachine_Click() { app::showBuildMachine(*this); }

void frmMain::mnuReportStatus_Click() { app::showAssessStatus(*this); }

// The nurses' pending requests and their cancellation: the items need the right to
// post charges and to cancel them.
void frmMain::mnuNursePending_Click() {
    if (session::CheckSignedInRight(&session::UserRights::isPostCharge))
        app::showPendingList(*this);
}

void frmMain::mnuRequestCancel_Click() {
    // Cancelling has its own right, separate from the one for posting charges that opens the
    // pending list.
    if (session::CheckSignedInRight(&session::UserRights::isCancelCharges))
        app::OpenCancelList(*this);
}

// The supplies-only menu has no door of its own: it opens here, for the panel's
// patient, for users with the right to request supplies.
void frmMain::mnuCSRMenu_Click() {
    if (!session::CheckSignedInRight(&session::UserRights::isCSRReqeust))
        return;
    // Tests the panel's box, not the session's current patient, and trims it first, so a box
    // holding just spaces counts as no patient.
    if (txtHospNum->text().trimmed().isEmpty()) {
        ui::MsgBox(QStringLiteral("Select a patient."));
        return;
    }
    app::showCSRRequest(*this);
}

// The workspace opens only for a user with the nurse-activity right, as from
// "&Nurse Activity".
void frmMain::mnuViewResults_Click() {
    // The patient comes from the row selected in the list, not from the panel. With no row
    // selected the handler ends without a message.
    const ui::ListItem row = patientList()->ListView1->SelectedItem();
    if (!row)
        return;
    session::State& s = session::state();
    // Rights are looked up by the signed-in employee's code. The check comes before the
    // assignments below, so a refusal leaves the session's current patient unchanged.
    if (!session::LoadUserRights(s.SignedInEmployeeCode).isNurseActivity) {
        ui::MsgBox(QStringLiteral("You don't have enough rights to perform this operation."), ui::IconInformation,
                   QStringLiteral("Information"));
        return;
    }
    // The row is read by position: the main text is the hospital number, subitem 1 the ID number
    // and subitem 6 the patient type. Reordering the list's columns means changing these indexes
    // too. All three are set before showFinal, which receives no patient of its own.
    s.CurrentPatientType = row.SubItems(6);
    s.CurrentHospNum = row.Text();
    s.CurrentIdNum = row.SubItems(1);
    app::showFinal(*this, false);
}

void frmMain::mnuChange_Click() { app::showChargeSlipVerification(*this); }

// Nothing opens after the password for this form code.
void frmMain::mnuSetup_Click() {
    frmDeletePassword gate(this);
    gate.setGetForm(3);
    gate.exec();
}

void frmMain::mnuUserLogs_Click() {
    passwordGateThen([](QWidget* parent) {
        frmTrails trails(parent);
        trails.exec();
    });
}

void frmMain::mnuLock_Click() {
    frmStandBy lock(this);
    // exec() blocks until the lock window ends. For EndProgram, exit(1) merely tells the event
    // loop to stop with code 1 and then returns, so the return below is needed to skip the
    // refresh. This path does not go through close().
    if (lock.exec() == frmStandBy::EndProgram) {
        QCoreApplication::exit(1);
        return;
    }
    // An unlock as another employee is a new sign-in: the status bar names who works
    // now, and the patient list offers what their rights allow.
    if (session::state().CurrentUser)
        sbStatusBarPanel1->setText(session::state().CurrentUser->EmployeeName());
    // The pointer is tested directly instead of going through patientList(): with no list there is
    // nothing to refresh.
    if (m_patients)
        m_patients->applyRights();
}

void frmMain::mnuSysUpdates_Click() {
    if (session::CheckSignedInRight(&session::UserRights::isMaintenance))
        app::showSystemUpdates(*this);
}

void frmMain::mnuPrevious_Click() { app::showPreviousPatient(*this); }
