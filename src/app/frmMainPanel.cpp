// The main window's top strip: the selected-patient panel, the command buttons
// with their gates, and the patient-list loader behind "&Patient List".
#include "frmMain.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScopeGuard>

#include "app/Openers.h"
#include "patients/frmHemoPatients.h"
#include "platform/db/Connection.h"
#include "platform/text/Val.h"
#include "platform/ui/FlowLayout.h"
#include "platform/ui/ListView.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "reports/ReportHelpers.h"
#include "session/Lookups.h"
#include "session/Session.h"
#include "session/UserRights.h"

namespace {

// This query and the next return the same two columns, so IsCompanyAccount can pick either one by
// the kind of number and read the result in the same way.
constexpr auto kAdmissionAccount = "select AccountNum, HospNum from Patient_Data..tbPatient where IdNum = ?";
constexpr auto kVisitAccount = "select AccountNum, HospNum from Patient_Data..tbOutPatient where IdNum = ?";
// The column name here must match the one openRequestEntry passes to flag(): Okeycs for central
// supply, Okeyph for the pharmacy in the next query.
constexpr auto kCentralSupplyAllowed = "select Okeycs from Patient_Data..tbPatient2 where IdNum = ?";
constexpr auto kPharmacyAllowed = "select Okeyph from Patient_Data..tbPatient2 where IdNum = ?";

// The gates' refusals.
void noRight() {
    // The refusals return void, so a handler can write "return noRight();" to show the message and
    // stop in a single statement.
    ui::MsgBox(QStringLiteral("You don't have enough rights to perform this operation."), ui::IconInformation,
               QStringLiteral("Information"));
}

void noPatient() { ui::MsgBox(QStringLiteral("Select a patient.")); }

// The common text ends at "staff" with no trailing space, so lastPiece has to begin with one.
void accountClosed(const char* lastPiece) {
    ui::MsgBox(QStringLiteral("The patient's account has already been closed . ") +
                   QStringLiteral("If you have charges to make, notify the Billing staff") + QLatin1String(lastPiece),
               ui::IconWarning, QStringLiteral("Message"));
}
void accountClosedA() { accountClosed(" immediateley for further instructions."); }
void accountClosedB() { accountClosed(" immediately for further instructions."); }

void personalAccount() {
    ui::MsgBox(QStringLiteral("This patient is under personal account. Please update account if necessary."),
               ui::IconInformation, QStringLiteral("Information"));
}

void companyAccount() {
    ui::MsgBox(QStringLiteral("This patient is with HMO/Company account. Please update account if necessary."),
               ui::IconInformation, QStringLiteral("Information"));
}

void cashBasis() {
    ui::MsgBox(QStringLiteral("The patient's account has been placed under cash basis ") +
                   QStringLiteral("by the Billing Officer. ") +
                   QStringLiteral("Please refer to Billing Department for further instructions."),
               ui::IconWarning, QStringLiteral("Message"));
}

// Spaces alone count as blank. The handlers use it in two senses: a blank txtHospNum means no
// patient is chosen, while a txtBillingDate that is not blank means the account is closed.
bool isBlank(const QLineEdit* box) { return box->text().trimmed().isEmpty(); }

// Read-only for the user, so the text changes through code alone. A null toolTip means none, and
// the width is given in twips and converted here.
QLineEdit* panelBox(QWidget* parent, const char* name, const char* toolTip, int widthTwips) {
    auto* box = ui::make<QLineEdit>(parent, QLatin1String(name));
    box->setReadOnly(true);
    box->setFixedWidth(ui::twips(widthTwips));
    if (toolTip)
        box->setToolTip(QLatin1String(toolTip));
    return box;
}

} // namespace

// The button counterpart of onTrigger: the handler runs through guarded(), and the connection ends
// with this window.
void frmMain::onClick(QPushButton* button, void (frmMain::*fn)()) {
    connect(button, &QPushButton::clicked, this, [this, fn] { guarded(fn); });
}

void frmMain::buildPanel() {
    // One row where the screen is wide enough; the patient's panel goes under the
    // buttons where it is not, so the window never outgrows its screen.
    auto* strip = new ui::FlowLayout(Picture1);
    strip->setContentsMargins(ui::twips(60), ui::twips(60), ui::twips(60), ui::twips(60));

    // Each row holds the address of a member pointer, so the loop below can create the button and
    // store it in the member. The order of the rows is the order in the strip.
    const struct { QPushButton** button; const char* name; const char* caption; } kButtons[] = {
        {&cmdRegister, "cmdRegister", "&Register"},
        {&cmdPatientList, "cmdPatientList", "&Patient List"},
        {&cmdCash, "cmdCash", "Cash &Assess."},
        {&cmdPostCharge, "cmdPostCharge", "Post &Charge"},
        {&cmdResultEntry, "cmdResultEntry", "&Nurse Activity"},
        {&cmdDatasheet, "cmdDatasheet", "&Datasheet"},
        {&cmdPharmacy, "cmdPharmacy", "Pharmacy "},
        {&cmdCSRRequest, "cmdCSRRequest", "CSR Request"},
    };
    for (const auto& b : kButtons) {
        *b.button = ui::make<QPushButton>(Picture1, QLatin1String(b.name));
        (*b.button)->setText(QLatin1String(b.caption));
        (*b.button)->setMinimumSize(ui::twips(1215), ui::twips(615));
        (*b.button)->setAutoDefault(false);
        strip->addWidget(*b.button);
    }
    // From here on the members are used directly, which works because the loop above has already
    // assigned them.
    cmdPharmacy->setToolTip(QStringLiteral("Nurse Pending Requests"));
    cmdCSRRequest->setToolTip(QStringLiteral("CSR"));
    // Shown by the patient list at the first patient click; the request buttons never.
    cmdDatasheet->setVisible(false);
    cmdPharmacy->setVisible(false);
    cmdCSRRequest->setVisible(false);

    fraPat = ui::make<QFrame>(Picture1, QStringLiteral("fraPat"));
    fraPat->setFrameShape(QFrame::StyledPanel);
    auto* panel = new QHBoxLayout(fraPat);
    Label2 = ui::make<QLabel>(fraPat, QStringLiteral("Label2"));
    Label2->setText(QStringLiteral("SELECTED PATIENT : "));
    txtPatName = panelBox(fraPat, "txtPatName", "Patient Name", 3600);
    txtHospNum = panelBox(fraPat, "txtHospNum", "Hosptial Num / Patient ID", 1300);
    txtIDnum = panelBox(fraPat, "txtIDnum", "ID Num / Reg. Num", 1300);
    txtPatInOut = panelBox(fraPat, "txtPatInOut", "In/Out Patient", 450);
    lblStatus = ui::make<QLabel>(fraPat, QStringLiteral("lblStatus"));
    lblStatus->setStyleSheet(QStringLiteral("QLabel { color: red; }"));
    txtHemoNum = panelBox(fraPat, "txtHemoNum", nullptr, 1000);
    txtReceive = panelBox(fraPat, "txtReceive", nullptr, 300);
    fraHidden = ui::make<QFrame>(fraPat, QStringLiteral("fraHidden"));
    // This box is not seen, as its frame is hidden below, but its text decides the closed-account
    // tests in the charge handlers. Treat it as state, not as decoration.
    txtBillingDate = panelBox(fraHidden, "txtBillingDate", nullptr, 1500);
    cmdClosePatient = ui::make<QPushButton>(fraPat, QStringLiteral("cmdClosePatient"));
    cmdClosePatient->setText(QStringLiteral("Cl&ose Patient"));
    // The list type is spelled out because labels and line edits are mixed and the compiler could
    // not deduce a common pointer type. These six are the widgets the layout places.
    for (QWidget* w : std::initializer_list<QWidget*>{Label2, txtPatName, txtHospNum, txtIDnum, txtPatInOut, lblStatus})
        panel->addWidget(w);
    // Hidden one by one because a child widget otherwise appears together with its parent. They
    // are not in the layout either, so showing one would need a place for it first.
    for (QWidget* hidden : std::initializer_list<QWidget*>{txtHemoNum, txtReceive, fraHidden, cmdClosePatient})
        hidden->setVisible(false);
    // The panel starts hidden, as there is no patient yet; cmdClosePatient_Click hides it again.
    fraPat->setVisible(false);
    strip->addWidget(fraPat);

    onClick(cmdRegister, &frmMain::cmdRegister_Click);
    onClick(cmdPatientList, &frmMain::cmdPatientList_Click);
    onClick(cmdCash, &frmMain::cmdCash_Click);
    onClick(cmdPostCharge, &frmMain::cmdPostCharge_Click);
    onClick(cmdResultEntry, &frmMain::cmdResultEntry_Click);
    onClick(cmdDatasheet, &frmMain::cmdDatasheet_Click);
    onClick(cmdClosePatient, &frmMain::cmdClosePatient_Click);
    onClick(cmdCSRRequest, &frmMain::cmdCSRRequest_Click);
    onClick(cmdPharmacy, &frmMain::cmdPharmacy_Click);
}

// The search window gives these back when it closes.
void frmMain::cmdRegister_Click() {
    for (QPushButton* b : {cmdCash, cmdPostCharge, cmdResultEntry, cmdCSRRequest, cmdPharmacy})
        b->setEnabled(false);
    // View Results opens the same workspace as cmdResultEntry, so it is switched off along with
    // it. The item is made in buildMenus, which must have run by now.
    mnuViewResults->setEnabled(false);
    app::showSearchPatient(*this);
}

void frmMain::cmdPatientList_Click() {
    // Emptying txtHospNum is what makes the other buttons answer "Select a patient." until a new
    // one is chosen.
    for (QLineEdit* box : {txtPatName, txtHospNum, txtIDnum, txtPatInOut, txtHemoNum})
        box->clear();
    lblStatus->clear();
    // No patient is chosen now: the last one's billing date must not close the next gate.
    txtBillingDate->clear();

    // The two branches differ in order. With the search window open, the list is maximized and
    // filled before it is shown; otherwise it is shown first, so that the loading frame has a
    // visible window to be painted in.
    if (session::state().SearchPatientOpen) {
        app::closeSearchPatient(*this);
        frmHemoPatients* list = patientList();
        if (auto* sub = qobject_cast<QMdiSubWindow*>(list->parentWidget()))
            sub->setWindowState(sub->windowState() | Qt::WindowMaximized);
        LoadPatientList();
        showPatientList(false);
    } else {
        showPatientList(false);
        LoadPatientList();
    }
}

void frmMain::ShowLoading() {
    patientList()->fraLoad->setVisible(true);
    // Raised above its sibling widgets, which could otherwise cover the loading frame.
    patientList()->fraLoad->raise();
    setCursor(Qt::WaitCursor);
    // Drawn now, without running the event loop under the handler that asked for it.
    patientList()->fraLoad->repaint();
}

// Undoes ShowLoading. The list may be gone by now, hence the test on m_patients; the cursor
// belongs to this window and is restored either way.
void frmMain::HideLoading() {
    if (m_patients)
        m_patients->fraLoad->setVisible(false);
    unsetCursor();
}

void frmMain::LoadPatientList() {
    patientList();
    ShowLoading();
    // The guard calls HideLoading however the function ends: by the early return, normally, or
    // through an exception from fillList. Without it a failed load would leave the wait cursor on.
    const auto hide = qScopeGuard([this] { HideLoading(); });
    // The pending events may have closed the list.
    const QPointer<frmHemoPatients> list = m_patients;
    // A QPointer turns null when its object is destroyed, so this catches a list that has gone,
    // where a plain pointer would dangle.
    if (!list)
        return;
    list->fillList(frmHemoPatients::ListColumns::MainWindow, QString(), QString(), QString());
}

// Gated on the user's cash-assessment right, which the button's enabled state carries.
void frmMain::cmdCash_Click() {
    // The order of the tests decides which message appears: closed account first, then missing
    // patient, then missing right. The other charge buttons test the right first.
    if (!isBlank(txtBillingDate))
        return accountClosedA();
    if (isBlank(txtHospNum))
        return noPatient();
    if (!cmdCash->isEnabled())
        return noRight();

    session::State& s = session::state();
    s.ChargeHospNum = txtHospNum->text();
    s.ChargeIdNum = txtIDnum->text();
    // The chosen patient's own type, as "Post &Charge" takes it: the type an earlier
    // button left behind (or none, for a clerk who has no other button) is not hers.
    s.CurrentPatientType = txtPatInOut->text() == QLatin1String("I") ? QStringLiteral("I") : QStringLiteral("O");
    // The reverse of the test in cmdPostCharge_Click: with the setting on, an outpatient on a
    // company account is turned away here and one on a personal account there. Inpatients pass
    // both. The account query is not run unless the first two conditions hold.
    if (s.isAllowPostChargePersonalAccount && s.CurrentPatientType == QLatin1String("O") &&
        IsCompanyAccount(s.ChargeIdNum))
        return companyAccount();
    app::showAssessmentEntry(*this);
}

void frmMain::cmdPostCharge_Click() {
    session::State& s = session::state();
    // Set ahead of the gates, so the status label is updated even when the click is then refused.
    lblStatus->setText(s.CurrentPWDStatus);
    if (!cmdPostCharge->isEnabled())
        return noRight();
    if (isBlank(txtHospNum))
        return noPatient();
    // ReceivableEntryMode lifts the closed-account test, so late charges can still be posted to an
    // account that has a billing date.
    if (!s.ReceivableEntryMode && !isBlank(txtBillingDate))
        return accountClosedA();

    s.ChargeFromMainWindow = true;
    // Anything other than exactly "I" is treated as an outpatient. An inpatient's room class is
    // looked up from the admission; an outpatient gets the fixed class "A".
    if (txtPatInOut->text() == QLatin1String("I")) {
        s.CurrentPatientType = QStringLiteral("I");
        s.CurrentRoomClass = GetRoomClassID(txtIDnum->text());
    } else {
        s.CurrentRoomClass = QStringLiteral("A");
        s.CurrentPatientType = QStringLiteral("O");
    }
    s.ChargeHospNum = txtHospNum->text();
    s.ChargeIdNum = txtIDnum->text();
    if (s.isAllowPostChargePersonalAccount && s.CurrentPatientType == QLatin1String("O") &&
        session::IsPersonalAccount(s.ChargeIdNum))
        return personalAccount();
    app::showCharge(*this, txtPatName->text(), s.ChargeHospNum, s.ChargeIdNum,
                    txtPatInOut->text() == QLatin1String("O"));
}

void frmMain::cmdResultEntry_Click() {
    if (!cmdResultEntry->isEnabled())
        return noRight();
    if (isBlank(txtHospNum))
        return noPatient();

    session::State& s = session::state();
    s.CurrentPatientType = txtPatInOut->text() == QLatin1String("I") ? QStringLiteral("I") : QStringLiteral("O");
    // Tested before the two numbers below are stored, so a refusal leaves the session's
    // CurrentHospNum and CurrentIdNum as they were.
    if (s.isAllowPostChargePersonalAccount && s.CurrentPatientType == QLatin1String("O") &&
        session::IsPersonalAccount(txtIDnum->text()))
        return personalAccount();
    s.CurrentHospNum = txtHospNum->text();
    s.CurrentIdNum = txtIDnum->text();
    s.ChargeFromMainWindow = true;
    // Passes true, where mnuViewResults_Click opens the same workspace with false.
    app::showFinal(*this, true);
}

// An admission number (digits) is an inpatient's: the data sheet is for outpatient visits.
void frmMain::cmdDatasheet_Click() {
    // The button stays shown after the panel is emptied: no patient, no sheet.
    if (isBlank(txtHospNum) || isBlank(txtIDnum))
        return noPatient();
    if (text::IsNumeric(txtIDnum->text())) {
        ui::MsgBox(QStringLiteral("Unable to print datasheet admitted patient"), ui::IconInformation,
                   QStringLiteral("Message"));
        return;
    }
    const session::State& s = session::state();
    OpenReportHemodialysis(ReportFilePath(QStringLiteral("DataSheet.rpt")),
                           {txtIDnum->text().trimmed(), s.HospitalName, s.HospitalAddress});
    ShowReportViewer(false, QStringLiteral("Print DataSheet"), false);
}

void frmMain::cmdClosePatient_Click() {
    // The letter goes with the numbers: no later reader takes it for another patient.
    for (QLineEdit* box : {txtPatName, txtHospNum, txtIDnum, txtPatInOut})
        box->clear();
    fraPat->setVisible(false);
    session::UnloadPatientForms();
    patientList()->LblRecNo->clear();
}

void frmMain::cmdCSRRequest_Click() { openRequestEntry(false); }

void frmMain::cmdPharmacy_Click() { openRequestEntry(true); }

// One path for both request buttons: the flag selects the button whose state is tested, the query,
// the column read from it and the window opened at the end.
void frmMain::openRequestEntry(bool pharmacy) {
    if (!(pharmacy ? cmdPharmacy : cmdCSRRequest)->isEnabled())
        return noRight();
    if (isBlank(txtHospNum))
        return noPatient();

    // The panel's patient, whichever window chose her: the patient list need not show her.
    session::State& s = session::state();
    if (txtPatInOut->text() == QLatin1String("I")) {
        s.CurrentPatientType = QStringLiteral("I");
        s.CurrentRoomClass = GetRoomClassID(txtIDnum->text());
    } else {
        s.CurrentPatientType = QStringLiteral("O");
        s.CurrentRoomClass = QStringLiteral("A");
    }
    if (!isBlank(txtBillingDate))
        return accountClosedB();

    // Read for this patient only: without a row the department may not charge.
    bool departmentAllowed = false;
    // The query is bound to the ID number in the panel. If it finds no row, departmentAllowed
    // keeps its initial false.
    const db::Recordset allowed =
        session::db().query(QLatin1String(pharmacy ? kPharmacyAllowed : kCentralSupplyAllowed), {txtIDnum->text()});
    if (!allowed.Eof())
        departmentAllowed = allowed.flag(QLatin1String(pharmacy ? "Okeyph" : "Okeycs"));

    s.ChargeHospNum = txtHospNum->text();
    s.ChargeIdNum = txtIDnum->text();
    // The setting picks one of two rules. On: outpatients on a personal account are refused and
    // the department flag plays no part. Off: a numeric ID needs the flag, so "1024" without a row
    // in tbPatient2 ends in cashBasis(), while an ID that is not numeric passes whatever the flag
    // says.
    if (s.isAllowPostChargePersonalAccount) {
        if (s.CurrentPatientType == QLatin1String("O") && session::IsPersonalAccount(s.ChargeIdNum))
            return personalAccount();
    } else if (text::IsNumeric(s.ChargeIdNum) && !departmentAllowed) {
        return cashBasis();
    }
    if (pharmacy)
        app::showPHEntry(*this);
    else
        app::showCSREntry(*this);
}

// The price class of the admission's room; "A" when there is no such admission.
QString frmMain::GetRoomClassID(const QString& idNum) { return session::GetRoomClassID(idNum); }

// A company or HMO account: the stay's payer is not the patient. Nothing found is no company.
bool frmMain::IsCompanyAccount(const QString& idNum) {
    // A numeric ID is looked up among admissions, any other among outpatient visits, the same
    // distinction cmdDatasheet_Click makes.
    const db::Recordset rs =
        session::db().query(QLatin1String(text::IsNumeric(idNum) ? kAdmissionAccount : kVisitAccount), {idNum});
    if (rs.Eof())
        return false;
    // The personal-account rule itself lives in the session helper, which gets both the account
    // and the hospital number; this function returns its opposite.
    return !session::isPersonalAccountNumber(rs.Fields(QStringLiteral("AccountNum")), rs.text(QStringLiteral("HospNum")));
}
