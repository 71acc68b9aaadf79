/*
 * Keeps a table of the program's windows, in which an entry pairs a name with a function that
 * brings the window up as a user would meet it and hands it to a look callback. DemoUnit prepares
 * the ground: a seeded demo database, a program folder with assets and reports, a signed-in main
 * window and a chosen patient. Entries build a window and show it, catch it inside a call that
 * blocks, or open a shared instance. The chosen patient lives in the main window and the session
 * and outlasts an entry, so several entries choose theirs again.
 */
#include "AllWindows.h"

#include "platform/ui/Twips.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <stdexcept>

#include "app/Openers.h"
#include "app/frmMain.h"
#include "app/frmSplash.h"
#include "app/frmSystemUpdates.h"
#include "app/frmUpgradeWait.h"
#include "assessment/frmAssessStatus.h"
#include "assessment/frmAssessmentEntry.h"
#include "charging/frmCharge.h"
#include "charging/frmChargeSlipNo.h"
#include "charging/frmChargeSlipVerification.h"
#include "charging/frmListPackage.h"
#include "charging/frmListPackageCharges.h"
#include "charging/frmPostReceivable.h"
#include "charging/frmReprint.h"
#include "charging/frmSpecimenEntry.h"
#include "charging/PackagePicker.h"
#include "dialysis/frmBuildMachine.h"
#include "dialysis/frmHemoResultEntry.h"
#include "dialysis/frmHemoResultEntry_ver1.h"
#include "dialysis/frmHemoSheet.h"
#include "dialysis/frmTreatmentSheet.h"
#include "discharge/DischargePatient.h"
#include "discharge/frmClearPatient.h"
#include "discharge/frmDischargeMenu.h"
#include "discharge/frmDischargeNotice.h"
#include "discharge/frmHBPS.h"
#include "hospitaldb/UpgradeTurn.h"
#include "ledger/frmLedger.h"
#include "ledger/frmListReceivable.h"
#include "ledger/frmReceivable.h"
#include "ledger/frmReceivableEntry.h"
#include "patients/frmARPatients.h"
#include "patients/frmBalanceCheck.h"
#include "patients/frmClinicalInfo.h"
#include "patients/frmHemoPatients.h"
#include "patients/frmMasterSearch.h"
#include "patients/frmMessage.h"
#include "patients/frmPreviousPatient.h"
#include "patients/frmRegisteredOPD.h"
#include "patients/frmRegistration.h"
#include "patients/frmSearch.h"
#include "patients/frmSearchPatient.h"
#include "patients/frmSearcher.h"
#include "platform/components/Brenmark_clsCodeSearch.h"
#include "platform/components/Dextrel_ICDCodeSearch.h"
#include "platform/components/Ferrowin_clsResults.h"
#include "platform/components/lumoraclasses_clsLabViewer.h"
#include "platform/components/Menquist_clsIssuedMedicines.h"
#include "platform/components/SignInDialog.h"
#include "platform/components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "platform/reporting/PrintDialog.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/ListView.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/WaitForServer.h"
#include "reports/frmCensus.h"
#include "reports/frmProcedures.h"
#include "reports/ReportHelpers.h"
#include "reports/frmReport.h"
#include "reports/frmReportRange.h"
#include "requests/frmCMRemarks.h"
#include "requests/frmCancelList.h"
#include "requests/frmCancellation.h"
#include "requests/frmListPosted.h"
#include "requests/frmPendingList.h"
#include "requests/frmPendingReturnedItems.h"
#include "requests/frmPharmacyRequest.h"
#include "requests/frmReprintRequestForm.h"
#include "requests/frmRequestEntry.h"
#include "requests/frmReturn.h"
#include "session/Session.h"
#include "session/SharedComponents.h"
#include "session/frmDeletePassword.h"
#include "session/frmStandBy.h"
#include "session/frmTrails.h"
#include "session/frmTransaction_UserValidation.h"
#include "session/frmUserSearching.h"
#include "session/frmUserSetting.h"
#include "session/frmUserValidation.h"
#include "support/WidgetDriver.h"
#include "workspace/frmFinal.h"
#include "workspace/frmPostDiet.h"
#include "workspace/orders/frmExamPicker.h"
#include "workspace/orders/frmRemarks.h"
#include "workspace/orders/frmRequest.h"
#include "HemoPaths.h"

namespace allwindows {

namespace {

// Demo stays: an admission and an outpatient visit of the unit.
constexpr auto kAdmissionHosp = "00012349";
constexpr auto kAdmissionId = "245001";
constexpr auto kVisitHosp = "00012345";
// The closing B matters: DemoUnit::choose takes a number with that ending for an outpatient's when
// it fills the session itself.
constexpr auto kVisitId = "240101B";

bool copyFile(const QString& from, const QString& to) {
    // QFile::copy refuses to overwrite, so an existing target has to go first.
    QFile::remove(to);
    return QFile::copy(from, to);
}

// A window the test builds and shows as its opener would (without waiting in its modal loop).
template <class W>
void shown(W& w, const Look& look) {
    // show returns at once, where exec would block until the user closed the window, so the look
    // can follow here in plain order.
    w.show();
    // Layout and paint events are still queued after show; they have to run before the window has
    // its final geometry.
    settle();
    look(&w);
    w.close();
}

// A window that only appears inside a call: looked at while it waits for the user, then closed.
void duringCall(const std::function<void()>& call, const Look& look) {
    // The handler has to be in place before the call starts, because the call does not return
    // while its dialog is open.
    testsupport::whenModal([look](QWidget* dialog) {
        settle();
        look(dialog);
        // Closing the dialog ends its modal loop and so lets the call below return.
        dialog->close();
    });
    call();
}

// Opens the shared workspace window on the given stay. The patient is chosen first, since
// openForCurrentPatient is told no number and works from the current one. The window stays open
// afterwards: callers get a reference to the single instance, and the destructor of DemoUnit
// unloads it.
frmFinal& workspaceFor(DemoUnit& unit, const char* hospNum, const char* idNum) {
    unit.choose(QLatin1String(hospNum), QLatin1String(idNum));
    frmFinal& w = frmFinal::instance();
    w.openForCurrentPatient(false);
    settle();
    return w;
}

} // namespace

// Runs the event queue several times, because handling one event can post others, such as a layout
// request followed by a repaint. The fixed number of passes keeps a window that posts events
// without end from hanging the test. It does not wait for time to pass, so a timer that is not yet
// due stays pending.
void settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Builds the unit in a fixed order: database and files first, then the folders frmMain is told
// about, then the main window itself, its sign-in and the first patient. A refused sign-in ends in
// an exception, so no entry runs against a main window without a user.
DemoUnit::DemoUnit() : m_boxes(std::make_unique<ui::MsgBoxScript>()) {
    m_db.seedDemo();
    // mkpath creates the missing parents as well, so this one call makes both bin and bin/Reports.
    QDir(m_root.path()).mkpath(QStringLiteral("bin/Reports"));
    const QString bin = m_root.filePath(QStringLiteral("bin"));
    for (const char* file : {"merlin.acs", "merlin.png", "merlin_wave.png", "merlin_sparkle.png", "merlin_blink.png",
                             "background.jpg"})
        copyFile(QStringLiteral(HEMO_ASSETS_DIR "/") + QLatin1String(file), bin + QLatin1Char('/') + QLatin1String(file));
    const QDir reports(QStringLiteral(HEMO_REPORTS_DIR));
    // entryList returns bare file names, which is why the source path is put together again with
    // filePath.
    for (const QString& file : reports.entryList(QDir::Files))
        copyFile(reports.filePath(file), bin + QStringLiteral("/Reports/") + file);
    // Both folders are static settings of frmMain and are set before the window is constructed.
    frmMain::setProgramFolder(bin);
    frmMain::setInstanceLockFolder(m_root.path());

    m_main = std::make_unique<frmMain>();
    // The sign-in's answer is arranged before Form_Load, which does not return until the sign-in
    // is over.
    testsupport::whenSignIn(QStringLiteral("1001"), QStringLiteral("nurse1"));
    if (!m_main->Form_Load())
        throw std::runtime_error("the demo unit's head nurse could not sign in");
    // As the program shows it: maximised on the test's screen.
    m_main->showMaximized();
    settle();
    // Entries that read the patient from the main window's boxes, such as frmCharge, rely on this
    // first choice unless another entry has changed it.
    choose(QLatin1String(kAdmissionHosp), QLatin1String(kAdmissionId));
}

DemoUnit::~DemoUnit() {
    // The workspace is a shared instance that entries leave open, so it is unloaded here, while
    // the main window still exists.
    if (frmFinal* w = frmFinal::instance().isLoaded() ? &frmFinal::instance() : nullptr)
        w->Unload();
    m_main.reset();
    // These settings are static and would outlive the unit, so they are emptied rather than left
    // pointing at its folder.
    frmMain::setProgramFolder({});
    frmMain::setInstanceLockFolder({});
}

// Makes a stay the current one, by a click in the patient list where possible and by filling the
// main window's boxes and the session where not. After the second way the session's hospital
// number, stay number and patient type are set, but nothing has been clicked.
void DemoUnit::choose(const QString& hospNum, const QString& idNum) {
    ui::ListView* list = m_main->patientList()->ListView1;
    for (int r = 0; r < list->itemCount(); ++r) {
        const ui::ListItem item = list->item(r);
        // A row counts as a candidate when its hospital number or either of two further columns
        // matches. The hospital number alone can match another stay of the same patient, so this
        // test does not settle the choice.
        if (item.Text() == hospNum || item.SubItems(1) == idNum || item.SubItems(2) == idNum) {
            list->setSelectedItem(item);
            // Emitting the list's own signal runs whatever is connected to a user's click; settle
            // then lets the work posted by it finish.
            emit list->Click();
            settle();
            // The session shows whether the click picked the wanted stay. If a row of the same
            // patient led to a different number, the search goes on with the next row.
            if (session::state().CurrentIdNum == idNum)
                return;
        }
    }
    // A stay the list does not show (discharged, another unit): straight onto the panel.
    m_main->txtHospNum->setText(hospNum);
    // The boxes and the session are both filled, because the entries below read the patient from
    // either place.
    m_main->txtIDnum->setText(idNum);
    auto& s = session::state();
    s.CurrentHospNum = hospNum;
    s.CurrentIdNum = idNum;
    // The type follows from the number's ending: "240101B" gives "O", "245001" gives "I".
    s.CurrentPatientType = idNum.endsWith(QLatin1Char('B')) ? QStringLiteral("O") : QStringLiteral("I");
}

// The request windows' older buttons lie below the window's edge by design; Tab reaches them.
const QStringList kOlderButtons = {ui::indexedName("cmdMedOption", 0), ui::indexedName("cmdMedOption", 1),
                                   ui::indexedName("cmdMedOption", 2)};

// The radiology lists' interpretations, read whole in the box below each list.
const QStringList kInterpretations = {QStringLiteral("mshflexXray:8"), QStringLiteral("mshflexUltra:8"),
                                      QStringLiteral("mshflexCT:8")};

// Returns the table, built once on the first call and kept for the rest of the run, so references
// to its entries stay valid. A name is no unique key: frmCharge, frmHemoResultEntry and frmFinal
// appear twice, in different states. After the function an entry may list pairs of widgets where
// one covers the other, then widgets that lie off the window's edge, then texts that can be read
// in full elsewhere. The shared name lists above are copied in, so the first call must come after
// this file's globals are initialised.
const std::vector<Window>& windows() {
    using requests::Patient;
    static const std::vector<Window> kWindows = {
        // The main window with a patient chosen, its patient list inside it.
        // The patient list's picture lies under its search panel; its older Search and
        // Clear lie off its edge by design, reached by their keys.
        {"frmMain", [](DemoUnit& u, const Look& look) { look(&u.main()); }, {{"Image1", ""}},
         {QStringLiteral("Command2"), QStringLiteral("cmdClear")}},
        // Looked at once faded in, before it closes itself.
        {"frmSplash",
         [](DemoUnit& u, const Look& look) {
             frmSplash w(&u.main());
             w.show();
             // The timer is stopped before settle, which processes events and would also deliver a
             // tick that had come due.
             w.Timer1->stop();
             settle();
             look(&w);
             w.close();
         }},
        {"frmSystemUpdates", [](DemoUnit& u, const Look& look) { frmSystemUpdates w(&u.main()); shown(w, look); }},
        // As a start-up that waits on another workstation's upgrade shows it: what it first
        // says, then how far the other upgrade is (its longest text).
        {"frmUpgradeWait",
         [](DemoUnit&, const Look& look) {
             frmUpgradeWait w;
             w.waitAWhile(hospitaldb::waitingText(QString()), 0);
             // The look runs once, after both calls, so the long text is the one that has to fit.
             w.waitAWhile(hospitaldb::waitingText(QStringLiteral("hemodialysis upgrade 42/42 123456/9876543")), 0);
             settle();
             look(&w);
             w.close();
         }},
        // As "&Register" opens it: maximised inside the main window.
        {"frmSearchPatient",
         [](DemoUnit& u, const Look& look) {
             // This window is a shared instance placed by its opener, so it is closed through the
             // matching app function and not by shown, which would close it directly.
             app::showSearchPatient(u.main());
             settle();
             look(&frmSearchPatient::instance());
             app::closeSearchPatient(u.main());
             settle();
         }},
        {"frmRegistration",
         [](DemoUnit& u, const Look& look) {
             // Chosen again because an earlier entry may have left another patient current, as
             // frmAssessmentEntry does with the outpatient visit.
             u.choose(QLatin1String(kAdmissionHosp), QLatin1String(kAdmissionId));
             // The patient list's Edit on the chosen registration.
             patients::RegistrationRequest r;
             // The request describes the registration completely before the window is built from
             // it; the numbers are the same stay that was just chosen.
             r.mode = patients::RegistrationMode::Edit;
             r.hospNum = QLatin1String(kAdmissionHosp);
             r.idNum = QLatin1String(kAdmissionId);
             r.patientType = QStringLiteral("I");
             r.editable = true;
             r.revokeAllowed = true;
             frmRegistration w(r, &u.main());
             shown(w, look);
         },
         {},
         // The older buttons lie below the window's edge by design; Tab reaches them.
         {QStringLiteral("cmdClear"), QStringLiteral("cmdSave"), QStringLiteral("cmdClose")}},
        {"frmCharge",
         [](DemoUnit& u, const Look& look) {
             // As "Post &Charge" opens it: the patient handed over before the load.
             session::state().ChargeHospNum = u.main().txtHospNum->text();
             session::state().ChargeIdNum = u.main().txtIDnum->text();
             // The patient is whoever the main window shows at this moment; this entry chooses
             // none itself.
             frmCharge w(u.main().txtPatInOut->text(), u.main().txtIDnum->text(), &u.main());
             // The name and both numbers are copied into the window's own boxes before it is
             // shown, since the constructor receives just the in/out text and the stay number.
             w.txtPxName->setText(u.main().txtPatName->text());
             w.txtHospNum->setText(u.main().txtHospNum->text());
             w.txtIDnum->setText(u.main().txtIDnum->text());
             shown(w, look);
         }},
        // "View Help Code" lays the department codes over the entry grid's right-hand side.
        {"frmCharge",
         [](DemoUnit& u, const Look& look) {
             frmCharge w(u.main().txtPatInOut->text(), u.main().txtIDnum->text(), &u.main());
             w.show();
             // The click has to fall between showing and looking, which is why this entry spells
             // out the steps of shown.
             w.vkcmdHelpCode->click();
             settle();
             look(&w);
             w.close();
         },
         {{"grdRevenue", "mshflexEntry"}}},
        {"frmPostReceivable", [](DemoUnit& u, const Look& look) { frmPostReceivable w(&u.main()); shown(w, look); }},
        {"frmChargeSlipNo", [](DemoUnit& u, const Look& look) { frmChargeSlipNo w(QStringLiteral("1234"), &u.main()); shown(w, look); }},
        {"frmChargeSlipVerification", [](DemoUnit& u, const Look& look) { frmChargeSlipVerification w(&u.main()); shown(w, look); }},
        {"frmListPackage", [](DemoUnit& u, const Look& look) { frmListPackage w(charging::PickerCaller::Charge, &u.main()); shown(w, look); }},
        {"frmListPackageCharges", [](DemoUnit& u, const Look& look) { frmListPackageCharges w(&u.main()); shown(w, look); }},
        {"frmReprint", [](DemoUnit& u, const Look& look) { frmReprint w(&u.main()); shown(w, look); }},
        {"frmSpecimenEntry", [](DemoUnit& u, const Look& look) { frmSpecimenEntry w(&u.main()); shown(w, look); }},
        {"frmAssessmentEntry",
         [](DemoUnit& u, const Look& look) {
             // The outpatient stays current after this entry, so a later one that needs the
             // admission has to choose it.
             u.choose(QLatin1String(kVisitHosp), QLatin1String(kVisitId));
             // As "Cash &Assess." opens it: the chosen patient handed over.
             session::state().ChargeHospNum = u.main().txtHospNum->text();
             // The session's numbers are written before the window is constructed; the constructor
             // itself gets nothing but the parent.
             session::state().ChargeIdNum = u.main().txtIDnum->text();
             frmAssessmentEntry w(&u.main());
             shown(w, look);
         }},
        {"frmAssessStatus", [](DemoUnit& u, const Look& look) { frmAssessStatus w(&u.main()); shown(w, look); }},
        {"frmHemoResultEntry", [](DemoUnit& u, const Look& look) { frmHemoResultEntry w(&u.main()); shown(w, look); }},
        // "Result Inquiry": the same window laid out for the results alone, every stored sheet listed.
        {"frmHemoResultEntry",
         [](DemoUnit& u, const Look& look) {
             // trigger runs the menu's slots directly and returns when the inquiry has closed, so
             // the look has to happen from inside, through duringCall.
             duringCall([&u] { u.main().mnuResultInquiry->trigger(); },
                        [look](QWidget* inquiry) {
                            // The search runs first, and settle lets the list fill, so the look
                            // sees the results and not an empty list. Closing is left to
                            // duringCall.
                            testsupport::click(testsupport::find<QPushButton>(inquiry, "cmdSearch"));
                            settle();
                            look(inquiry);
                        });
         }},
        {"frmHemoResultEntry_ver1", [](DemoUnit& u, const Look& look) { frmHemoResultEntry_ver1 w(&u.main()); shown(w, look); }},
        // The machine's code box lies under its description, which covers it.
        // With the unit's machine of the longest name picked through its "..." search
        // first, so that the sheet opens as its opener opens it, the caret where it puts it.
        {"frmHemoSheet",
         [](DemoUnit& u, const Look& look) {
             frmHemoSheet w(&u.main());
             // This handler is registered before the click that opens the picker. Unlike the one
             // in duringCall it does not close the dialog itself: the Return key on the chosen row
             // has to end it.
             testsupport::whenModal([](QWidget* picker) {
                 ui::FlexGrid* machines = testsupport::modalAs<frmSearcher>(picker)->grdDispWindow;
                 // The search starts from row 1, leaving out the heading in row 0. The comparison
                 // is strict, so the first of several equally long names is kept: lengths 8, 12
                 // and 12 pick row 2.
                 int longest = 1;
                 for (int r = 1; r < machines->Rows(); ++r)
                     if (machines->TextMatrix(r, 2).size() > machines->TextMatrix(longest, 2).size())
                         longest = r;
                 // The row is made current before the key is sent, because the key press carries
                 // no row of its own.
                 machines->setRow(longest);
                 testsupport::pressKey(machines, Qt::Key_Return);
             });
             // The click returns after the picker has closed, so the machine is already filled in
             // when the sheet is shown.
             w.cmdSearch->click();
             shown(w, look);
         },
         {{"txtPreDialysis(38)", "txtPreDialysis(40)"}}},
        {"frmTreatmentSheet", [](DemoUnit& u, const Look& look) { frmTreatmentSheet w(&u.main()); shown(w, look); }},
        {"frmBuildMachine", [](DemoUnit& u, const Look& look) { frmBuildMachine w(&u.main()); shown(w, look); }},
        {"frmDischargeNotice", [](DemoUnit& u, const Look& look) { frmDischargeNotice w(&u.main()); shown(w, look); }},
        {"frmClearPatient", [](DemoUnit& u, const Look& look) { frmClearPatient w(QStringLiteral("240102B"), &u.main()); shown(w, look); }},
        {"frmDischargeMenu",
         [](DemoUnit& u, const Look& look) {
             // The hospital number comes first here and the stay number second; frmHBPS below
             // takes them the other way round.
             frmDischargeMenu w(discharge::LoadDischargePatient(QStringLiteral("00012347"), QStringLiteral("240103B"),
                                                                QStringLiteral("NAVARRO, JOSE PASCUAL")),
                                &u.main());
             shown(w, look);
         }},
        {"frmHBPS",
         [](DemoUnit& u, const Look& look) {
             // The stay number leads and the hospital number follows. Both are plain strings, so
             // swapping them would still compile.
             frmHBPS w({QLatin1String(kAdmissionId), QLatin1String(kAdmissionHosp), QStringLiteral("RAMOS ,PEDRO GARCIA"),
                        QStringLiteral("Married"), QStringLiteral("I")},
                       &u.main());
             shown(w, look);
         }},
        {"frmLedger", [](DemoUnit& u, const Look& look) { frmLedger w(&u.main()); shown(w, look); }},
        {"frmReceivable", [](DemoUnit& u, const Look& look) { frmReceivable w(&u.main()); shown(w, look); }},
        {"frmListReceivable",
         [](DemoUnit& u, const Look& look) {
             // The order here is hospital number, then stay number, as in the Patient values of
             // the request windows.
             ledger::frmListReceivable w({QLatin1String(kAdmissionHosp), QLatin1String(kAdmissionId), QStringLiteral("301-A"), false},
                                         &u.main());
             shown(w, look);
         }},
        {"frmReceivableEntry", [](DemoUnit&, const Look& look) { ledger::frmReceivableEntry w; shown(w, look); }},
        // As the receivable entry shows it: every stay the search finds listed.
        {"frmARPatients",
         [](DemoUnit& u, const Look& look) {
             frmARPatients w(&u.main());
             // exec blocks until the dialog closes, hence duringCall. Capturing w by reference is
             // fine because the call finishes before this function returns.
             duringCall([&w] { w.exec(); }, look);
         }},
        {"frmBalanceCheck", [](DemoUnit& u, const Look& look) { frmBalanceCheck w(&u.main()); shown(w, look); }},
        {"frmClinicalInfo", [](DemoUnit& u, const Look& look) { frmClinicalInfo w(&u.main()); shown(w, look); }},
        {"frmMasterSearch", [](DemoUnit& u, const Look& look) { frmMasterSearch w(&u.main()); shown(w, look); }},
        {"frmMessage", [](DemoUnit& u, const Look& look) { frmMessage w(&u.main()); shown(w, look); }},
        {"frmPreviousPatient", [](DemoUnit& u, const Look& look) { frmPreviousPatient w(&u.main()); shown(w, look); }},
        {"frmRegisteredOPD", [](DemoUnit& u, const Look& look) { frmRegisteredOPD w(&u.main()); shown(w, look); }},
        {"frmSearch", [](DemoUnit& u, const Look& look) { frmSearch w(&u.main()); shown(w, look); }},
        {"frmSearcher", [](DemoUnit& u, const Look& look) { frmSearcher w(&u.main()); shown(w, look); }},
        {"frmReportRange",
         [](DemoUnit&, const Look& look) {
             // (Closed by then, it is gone: it goes when it closes.)
             const QPointer<frmReportRange> w = frmReportRange::instance();
             // The kind of report is set before the range window is shown.
             w->setReportType(1);
             w->show();
             settle();
             look(w);
             // QPointer turns null when the window is deleted, so a look that closed it leaves
             // nothing to close here; a plain pointer would dangle.
             if (w) w->close();
         }},
        {"frmCensus",
         [](DemoUnit& u, const Look& look) { frmCensus w(*frmReportRange::instance(), &u.main()); shown(w, look); }},
        // The census in the report window of its own that the census's older road shows.
        {"frmReport",
         [](DemoUnit&, const Look& look) {
             // The two parameters span all of May, from its first second to its last. A report
             // that fails to open raises an error, so the entry cannot pass without having been
             // looked at.
             if (!OpenReport(ReportFilePath(QStringLiteral("CensusAll.rpt")),
                             {QStringLiteral("05/01/2024 00:00:00"), QStringLiteral("05/31/2024 23:59:59")}))
                 throw std::runtime_error("the census report could not be opened");
             ShowInReportWindow(QStringLiteral("Census Report"), false, true);
             settle();
             // ShowInReportWindow hands back no window, so it is searched for among the top-level
             // widgets. Hidden report windows are passed over, and if several are visible the last
             // one found is used.
             QPointer<QWidget> report;
             for (QWidget* w : QApplication::topLevelWidgets())
                 if (qobject_cast<frmReport*>(w) && w->isVisible()) report = w;
             // Without this check the look would be given a null pointer.
             if (!report) throw std::runtime_error("no report window shows the census");
             look(report);
             if (report) report->close();
         }},
        {"frmProcedures",
         [](DemoUnit&, const Look& look) {
             // (Closed by then, it is gone: it goes when it closes.)
             const QPointer<frmProcedures> w = frmProcedures::open(*frmReportRange::instance(), frmProcedures::Mode::Procedure);
             // There is no show here: frmProcedures::open is relied on to bring the window up, and
             // settle lets it finish.
             settle();
             look(w);
             if (w) w->close();
         }},
        {"frmCSREntry",
         [](DemoUnit& u, const Look& look) {
             // This entry uses the outpatient visit, while the pharmacy entries after it use the
             // admission. The stay is passed in directly, so the patient chosen in the main window
             // does not matter for the argument.
             requests::frmCSREntry w(Patient{QLatin1String(kVisitHosp), QLatin1String(kVisitId)}, &u.main());
             shown(w, look);
         },
         {},
         kOlderButtons},
        {"frmPHEntry",
         [](DemoUnit& u, const Look& look) {
             requests::frmPHEntry w(Patient{QLatin1String(kAdmissionHosp), QLatin1String(kAdmissionId)}, &u.main());
             shown(w, look);
         },
         {},
         kOlderButtons},
        {"frmPharmacyRequest",
         [](DemoUnit& u, const Look& look) {
             requests::frmPharmacyRequest w(QStringLiteral("PH"), Patient{QLatin1String(kAdmissionHosp), QLatin1String(kAdmissionId)},
                                            &u.main());
             shown(w, look);
         }},
        {"frmReturn",
         [](DemoUnit& u, const Look& look) {
             // The mode, patient and kind of return are set before Form_Load, which takes no
             // arguments and so has to find them in the window.
             frmReturn w(&u.main());
             w.setIsCSRMode(false);
             w.setPatientID(QLatin1String(kAdmissionId));
             w.setReturnOrAdjustment(1);
             w.Form_Load();   // as its showing does: the captions of the kind of return
             shown(w, look);
         }},
        {"frmPendingReturnedItems",
         [](DemoUnit& u, const Look& look) {
             // Both numbers are set before the window is shown, since the constructor takes just
             // the parent.
             frmPendingReturnedItems w(&u.main());
             w.setIdNum(QLatin1String(kAdmissionId));
             w.setHospNo(QLatin1String(kAdmissionHosp));
             shown(w, look);
         }},
        {"frmListPosted",
         [](DemoUnit& u, const Look& look) {
             frmListPosted w(&u.main());
             w.setIdNum(QLatin1String(kAdmissionId));
             shown(w, look);
         }},
        {"frmCMRemarks", [](DemoUnit& u, const Look& look) { frmCMRemarks w(&u.main()); shown(w, look); }},
        {"frmReprintRequestForm",
         [](DemoUnit& u, const Look& look) {
             requests::frmReprintRequestForm w(QStringLiteral("CS"), QLatin1String(kVisitId), &u.main());
             shown(w, look);
         }},
        {"frmPendingList", [](DemoUnit& u, const Look& look) { requests::frmPendingList w(&u.main()); shown(w, look); }},
        {"frmCancelList", [](DemoUnit& u, const Look& look) { requests::frmCancelList w(&u.main()); shown(w, look); }},
        {"frmCancellation",
         [](DemoUnit& u, const Look& look) {
             // The request number is read from the seeded data and not written into the test, so
             // it follows the seed. The lowest one is taken to get the same request on every run.
             // In SQL, min over an empty table gives null, which would turn into an empty number
             // here.
             const QString request = session::db().scalar(
                 QStringLiteral("select min(RequestNum) from Station..tbNurseCommunicationFile")).toString();
             requests::frmCancellation w(request, &u.main());
             shown(w, look);
         }},
        {"frmFinal",
         [](DemoUnit& u, const Look& look) {
             // There is no close after the look, because workspaceFor returns the shared window
             // and the destructor of DemoUnit unloads it.
             frmFinal& w = workspaceFor(u, kAdmissionHosp, kAdmissionId);
             look(&w);
         },
         {},
         {},
         kInterpretations},
        // The outpatient of the longest address, on the clinical summary's tab among the others.
        {"frmFinal",
         [](DemoUnit& u, const Look& look) {
             // Another stay is made current here and remains so; the entries after this one that
             // need the admission pass it to workspaceFor again.
             frmFinal& w = workspaceFor(u, "00012348", "240104B");
             look(&w);
         },
         {},
         {},
         kInterpretations},
        {"frmPostDiet",
         [](DemoUnit& u, const Look& look) {
             // The workspace is opened first, because the diet window is constructed from a
             // reference to it and not from the main window.
             frmPostDiet w(workspaceFor(u, kAdmissionHosp, kAdmissionId));
             shown(w, look);
         }},
        {"frmRequest",
         [](DemoUnit& u, const Look& look) {
             frmRequest w(workspaceFor(u, kAdmissionHosp, kAdmissionId));
             shown(w, look);
         }},
        {"frmExamPicker",
         [](DemoUnit& u, const Look& look) {
             frmFinal& workspace = workspaceFor(u, kAdmissionHosp, kAdmissionId);
             // The look runs once for every layout, so a callback must cope with several windows
             // under one name; the WaitForServer and PrintDialog entries do the same. The
             // workspace is opened once and shared by all of them.
             for (const frmExamPicker::Layout& layout : frmExamPicker::kLayouts) {
                 frmExamPicker w(layout, workspace);
                 shown(w, look);
             }
         }},
        {"frmRemarks", [](DemoUnit& u, const Look& look) { frmRemarks w(&u.main()); shown(w, look); }},
        {"frmTrails", [](DemoUnit& u, const Look& look) { frmTrails w(&u.main()); shown(w, look); }},
        {"frmUserSetting", [](DemoUnit& u, const Look& look) { frmUserSetting w(&u.main()); shown(w, look); }},
        {"frmUserSearching",
         [](DemoUnit& u, const Look& look) {
             // The editor is never shown; the search window merely needs one to refer to. Declared
             // first, it is destroyed last and so outlives the window using it.
             frmUserSetting editor(&u.main());
             frmUserSearching w(editor);
             shown(w, look);
         }},
        {"frmDeletePassword", [](DemoUnit& u, const Look& look) { frmDeletePassword w(&u.main()); shown(w, look); }},
        {"frmStandBy", [](DemoUnit& u, const Look& look) { frmStandBy w(&u.main()); shown(w, look); }},
        {"frmUserValidation", [](DemoUnit& u, const Look& look) { frmUserValidation w(&u.main()); shown(w, look); }},
        {"frmTransaction_UserValidation",
         [](DemoUnit& u, const Look& look) { frmTransaction_UserValidation w(&u.main()); shown(w, look); }},
        {"SignInDialog",
         [](DemoUnit& u, const Look& look) {
             LUMORA_User::SignInDialog w(session::db(), QString(), QStringLiteral("8"), &u.main());
             shown(w, look);
         }},
        // The sign-in's wait for a database server that cannot be reached, with its real words.
        {"ServerWaitDialog",
         [](DemoUnit&, const Look& look) {
             // The folder is removed together with this object, so it has to live until ShowMain
             // has returned.
             QTemporaryDir dir;
             QFile settings(dir.filePath(QStringLiteral("away.ini")));
             settings.open(QIODevice::WriteOnly);
             // The host is the loopback address, so no other machine is involved, and port 1 is
             // one where no database server is expected to listen.
             settings.write("[database]\nengine=postgresql\nhost=127.0.0.1\nport=1\nname=hemo\nuser=nurse\n");
             // Closing flushes the text to disk before the sign-in is pointed at the file.
             settings.close();
             LUMORA_User::clsCurrentUser user;
             user.setSettingsFile(settings.fileName());
             duringCall([&user] { user.ShowMain(); }, look);
         }},
        // A wait for the database server that lasts, for an answer, for a connection and
        // for a new connection's first answer, and once the nurse stopped it.
        {"WaitForServer",
         [](DemoUnit&, const Look& look) {
             // One clock serves all the windows of this entry, so the later ones start from a
             // longer wait than the first.
             QElapsedTimer since;
             since.start();
             for (const db::Awaiting what :
                  {db::Awaiting::Answer, db::Awaiting::Connection, db::Awaiting::FirstAnswer}) {
                 ui::WaitForServer w(what, since);
                 shown(w, look);
             }
             ui::WaitForServer stopped(db::Awaiting::Answer, since);
             // The window is switched to its stopping state before it is shown, so the look never
             // sees the ordinary wait.
             stopped.showStopping();
             shown(stopped, look);
         }},
        {"frmCodeSearch",
         [](DemoUnit&, const Look& look) {
             // The component puts up its own window during the call, so there is no window object
             // here that shown could take.
             duringCall([] { session::CodeSearch().SearchListing(QString(), 1); }, look);
         }},
        {"frmIssuedMedicines",
         [](DemoUnit&, const Look& look) {
             // This list is also raised by its component; the admission number and the heading are
             // all it is given.
             duringCall([] { session::IssuedMedicinesComponent().ListIssuedbyDrugs(QLatin1String(kAdmissionId), QStringLiteral("Issued Medicines")); },
                        look);
         }},
        {"frmICDCodeSearch",
         [](DemoUnit&, const Look& look) {
             // The search receives a function that returns the connection, not the connection
             // itself. It is a local object, which works because duringCall finishes before the
             // entry ends.
             Dextrel::ICDCodeSearch search([] { return &session::db(); });
             duringCall([&search] { search.ValidateICDCode(); }, look);
         }},
        // A laboratory result of the admission, as the results tab's View shows it.
        {"frmLabViewer",
         [](DemoUnit&, const Look& look) {
             lumoraclasses::clsLabViewer viewer([] { return &session::db(); });
             // The stored results are read into the viewer first; they and the patient's details
             // have to be in place before Show_Results, which takes no arguments.
             viewer.Recordset = Ferrowin::clsResults().GetResults(session::db(), QLatin1String(kAdmissionId), QStringLiteral("4"));
             viewer.HospitalNumber = QLatin1String(kAdmissionHosp);
             viewer.IDNumber = QLatin1String(kAdmissionId);
             viewer.PatientName = QStringLiteral("RAMOS ,PEDRO GARCIA");
             duringCall([&viewer] { viewer.Show_Results(); }, look);
         }},
        // The print dialog as a workstation without a printer shows it (the file to print
        // into), then with one that prints on both sides.
        {"PrintDialog",
         [](DemoUnit& u, const Look& look) {
             reporting::PrinterList ward;
             ward.printers.push_back({QStringLiteral("Ward"), QStringLiteral("Ward 3 laser"),
                                      {QStringLiteral("na_letter_8.5x11in"), QStringLiteral("na_legal_8.5x14in"),
                                       QStringLiteral("iso_a4_210x297mm")},
                                      true});
             // This repeats the name given to the printer above, so the list and its remembered
             // state speak of the same one; the two must be changed together.
             ward.state.printer = QStringLiteral("Ward");
             const QPageLayout letter(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF());
             // A default-constructed list stands for the workstation without a printer and comes
             // first. The dialog is built afresh for each list, so nothing carries over from one
             // to the other.
             for (const reporting::PrinterList& printers : {reporting::PrinterList{}, ward}) {
                 reporting::PrintDialog w(printers, letter, 3, QStringLiteral("Census Report"), &u.main());
                 shown(w, look);
             }
         }},
        // The report viewer as "Hemo On-Hand Stock Report" opens it, its More panel shown.
        {"frmReportviewer",
         [](DemoUnit& u, const Look& look) {
             // As with the result inquiry, the menu action blocks while its window is open, so the
             // More button is pressed from inside the call.
             duringCall([&u] { u.main().mnuOnHand->trigger(); },
                        [look](QWidget* viewer) {
                            testsupport::click(testsupport::find<QPushButton>(viewer, "cmdMore"));
                            // The panel opened by the click needs its layout events processed
                            // before the look.
                            settle();
                            look(viewer);
                        });
         }},
        // The real message box: a close question and a short notice, each under its own title.
        {"MsgBox",
         [](DemoUnit&, const Look& look) {
             // The style is a sum of a button set and an icon. The second box names an icon alone.
             const struct { const char* prompt; int style; const char* title; } kBoxes[] = {
                 {"Are you sure to close this program?", ui::OkCancel + ui::IconQuestion, "OPD Registration System"},
                 {"Successfully Saved...", ui::IconInformation, "Hemodialysis"},
             };
             // duringCall closes the boxes without pressing a button, and the answer
             // showMessageBox gives is dropped.
             for (const auto& b : kBoxes)
                 duringCall([&b] { ui::showMessageBox(QLatin1String(b.prompt), b.style, QLatin1String(b.title)); }, look);
         }},
    };
    return kWindows;
}

} // namespace allwindows
