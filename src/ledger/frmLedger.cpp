#include "frmLedger.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include "StatementOfAccount.h"
#include "patients/SearchSupport.h"
#include "patients/clsOutpatientSearch.h"
#include "platform/components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "platform/text/Format.h"
#include "platform/ui/BoxKeys.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/Twips.h"
#include "reports/ReportHelpers.h"
#include "reports/frmReportRange.h"
#include "session/Session.h"
#include "session/TextHelpers.h"
#include "session/UserRights.h"
#include "workspace/frmFinal.h"

namespace {

constexpr auto kCertificateNotes =
    "select coalesce(Remarks, '') as Remarks from HemoDialysis..tbHemoCertificate where Hospnum = ?";
constexpr auto kSaveCertificate = "HemoDialysis..sp_Hemo_PatientCertificate";

// Client heights: the design height with the notes frame out of sight below
// it, and the height that brings the frame into view.
constexpr int kCaptionHeight = 405;
constexpr int kShortHeight = 3975 - kCaptionHeight;
constexpr int kTallHeight = 6615 - kCaptionHeight;
constexpr int kWidth = 7080;
using ui::key::kEnter;
constexpr int kCertificateMode = 3;

constexpr auto kTime = "hh:mmAM/PM";

const char* const kModeCaptions[4] = {
    "Confinement/ Consultation Period Only",
    "Complete Confinement/Consultation to AR",
    "Complete  Patient Hemo Ledger",
    "Patient Hemo Certificate",
};

// The hourglass while the window works; back to the default pointer after.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The admission number in the header of the nurse's workspace; empty when it is not open.
QString workspaceAdmissionNumber() {
    const frmFinal* workspace = frmFinal::openInstance();
    return workspace ? workspace->txtId->text() : QString();
}

LUMORA_User::clsPatientSearch& admissionSearch() {
    const auto& user = session::state().CurrentUser;
    if (!user)
        throw db::Error(QStringLiteral("The admission look-up needs a signed-in user."));
    return user->lumoraclasses().clsPatientSearch;
}

QLabel* caption(QWidget* parent, const char* name, const char* text, int left, int top, int width) {
    auto* label = ui::make<QLabel>(parent, QLatin1String(name), left, top, width, 255);
    label->setText(QLatin1String(text));
    return label;
}

QLineEdit* readOnlyBox(QWidget* parent, const char* name, int left, int top, int width) {
    auto* box = ui::make<QLineEdit>(parent, QLatin1String(name), left, top, width, 315);
    box->setReadOnly(true);
    return box;
}

} // namespace

frmLedger::frmLedger(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmLedger"));
    setWindowTitle(QStringLiteral("Patient's Ledger"));
    setFixedSize(ui::twips(kWidth), ui::twips(kShortHeight));

    lblTitle = ui::make<QLabel>(this, QStringLiteral("lblTitle"), 120, 60, 6840, 375);
    lblTitle->setText(QStringLiteral("PATIENTS LEDGER "));
    lblTitle->setAlignment(Qt::AlignCenter);
    QFont bold = lblTitle->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 3);
    lblTitle->setFont(bold);

    Frame1 = ui::make<QGroupBox>(this, QStringLiteral("Frame1"), 120, 480, 6840, 1860);
    Frame1->setTitle(QStringLiteral("Search Patient"));
    caption(Frame1, "lblPatientCode", "Patient Code:", 120, 330, 1380);
    cmbPatientCode = ui::make<QComboBox>(Frame1, QStringLiteral("cmbPatientCode"), 1560, 270, 1800, 315);
    cmbPatientCode->addItems({QStringLiteral("Inpatient"), QStringLiteral("Outpatient")});
    cmbPatientCode->installEventFilter(this);
    caption(Frame1, "lblIDnum", "Admission No.:", 3480, 330, 1380);
    txtIDnum = ui::make<QLineEdit>(Frame1, QStringLiteral("txtIDnum"), 4920, 270, 1800, 315);
    ui::setNotWork(txtIDnum);   // the stay looked up
    caption(Frame1, "lblHospNum", "Hospital No.:", 120, 750, 1380);
    txtHospNum = readOnlyBox(Frame1, "txtHospNum", 1560, 690, 1800);
    caption(Frame1, "lblLastName", "Last Name:", 120, 1170, 1380);
    txtLastName = readOnlyBox(Frame1, "txtLastName", 1560, 1110, 1800);
    caption(Frame1, "lblFirstName", "First Name:", 3480, 1170, 1380);
    txtFirstName = readOnlyBox(Frame1, "txtFirstName", 4920, 1110, 1800);
    caption(Frame1, "lblMiddleName", "Middle Name:", 120, 1530, 1380);
    txtMiddleName = readOnlyBox(Frame1, "txtMiddleName", 1560, 1470, 1800);

    for (int i = 0; i < 4; ++i) {
        auto* option = ui::make<QRadioButton>(this, QStringLiteral("optMode(%1)").arg(i), 240, 2430 + i * 285, 4920, 255);
        option->setText(QLatin1String(kModeCaptions[i]));
        connect(option, &QRadioButton::clicked, this, [this, i] { ui::runShowingErrors([this, i] { optMode_Click(i); }); });
        optMode[size_t(i)] = option;
    }

    cmdView = ui::make<QPushButton>(this, QStringLiteral("cmdView"), 5520, 2430, 1440, 495);
    cmdView->setText(QStringLiteral("&View"));
    cmdView->setAutoDefault(false);
    cmdClose = ui::makePictureButton(this, QStringLiteral("cmdClose"), QStyle::SP_DialogCloseButton,
                                     QStringLiteral("Close"), 5520, 2985, 1440, 495);

    frmNotes = ui::make<QGroupBox>(this, QStringLiteral("frmNotes"), 120, 3720, 6840, 2400);
    frmNotes->setTitle(QStringLiteral("Notes"));
    frmNotes->hide();   // below the short window's edge; shown with the tall one
    txtNotes = ui::make<QPlainTextEdit>(frmNotes, QStringLiteral("txtNotes"), 120, 270, 6600, 2010);

    ui::routeBoxKeys(txtIDnum, {}, [this](int& keyAscii) { txtIDnum_KeyPress(keyAscii); });
    connect(txtIDnum, &QLineEdit::textChanged, this, ui::guarded(this, &frmLedger::txtIDnum_Change));
    connect(cmdView, &QPushButton::clicked, this, [this] { ui::runShowingErrors([this] { cmdView_Click(); }); });
    connect(cmdClose, &QPushButton::clicked, this, ui::guarded(this, &QDialog::reject));
    connect(this, &QDialog::finished, this, ui::guarded(this, &frmLedger::Form_Unload));

    setTabOrder(cmbPatientCode, txtIDnum);
    setTabOrder(txtIDnum, optMode[0]);
    setTabOrder(optMode[3], cmdView);
    setTabOrder(cmdView, cmdClose);

    ui::runShowingErrors([this] { Form_Load(); });
}

// Opens on the current patient's stay. The two window values start empty at
// every opening: a look-up that fails must not leave an earlier stay to print.
void frmLedger::Form_Load() {
    m_ledgerIdNum.clear();
    m_ledgerAccount.clear();
    showStay(false);
    optMode[0]->setChecked(true);

    session::State& s = session::state();
    const QLineEdit* patInOut = patients::mainControl<QLineEdit>("txtPatInOut");
    s.LedgerIsOutpatient = !patInOut || patInOut->text() != QLatin1String("I");
    // The patient-code list names the kind of stay shown, so that Enter in the
    // number box looks the number up as what it is.
    cmbPatientCode->setCurrentIndex(s.LedgerIsOutpatient ? 1 : 0);
    if (s.CurrentIdNum.isEmpty())
        s.CurrentIdNum = workspaceAdmissionNumber();
    showStay(s.LedgerIsOutpatient ? LookUpOutpatient(s.CurrentIdNum) : LookUpAdmission(s.CurrentIdNum));
}

void frmLedger::openOnCurrentPatient() {
    if (chosenMode() == kCertificateMode)
        optMode_Click(0);   // back to the design height, the notes out of sight
    Form_Load();
}

bool frmLedger::eventFilter(QObject* watched, QEvent* event) {
    // Enter in the list looks the stay up: a refusal is told and the key goes no further.
    return ui::runFilter(event, [&] {
        if (watched == cmbPatientCode && event->type() == QEvent::KeyPress) {
            int keyAscii = ui::characterCodeOf(static_cast<QKeyEvent*>(event));
            if (keyAscii) {
                cmbPatientCode_KeyPress(keyAscii);
                if (keyAscii == 0)
                    return true;
            }
        }
        return QDialog::eventFilter(watched, event);
    });
}

// Enter, "I" or "O" choose and go on to the number; other keys are the list's.
void frmLedger::cmbPatientCode_KeyPress(int& keyAscii) {
    if (keyAscii == 'I' || keyAscii == 'i')
        cmbPatientCode->setCurrentIndex(0);
    else if (keyAscii == 'O' || keyAscii == 'o')
        cmbPatientCode->setCurrentIndex(1);
    else if (keyAscii != kEnter)
        return;
    keyAscii = 0;
    txtIDnum->setFocus();
}

// Enter looks the number up as the kind of stay the list shows; every other
// key is typed in upper case.
void frmLedger::txtIDnum_KeyPress(int& keyAscii) {
    if (keyAscii != kEnter) {
        keyAscii = session::UpperCaseKey(keyAscii);
        return;
    }
    keyAscii = 0;
    ui::runShowingErrors([this] {
        const WaitCursor wait;
        const QString number = txtIDnum->text();
        const bool inpatient = cmbPatientCode->currentIndex() == 0;
        // Clear first: while the new number is being looked up, and after it
        // fails, nothing of the stay shown before may be printed or saved.
        showStay(false);
        const bool found = inpatient ? LookUpAdmission(number) : LookUpOutpatient(number);
        showStay(found);
        if (found && inpatient)
            cmdView->setFocus();
    });
}

// A number typed over the one looked up is not yet a stay: View waits for Enter.
void frmLedger::txtIDnum_Change() {
    cmdView->setEnabled(m_stayShown && txtIDnum->text() == m_ledgerIdNum);
}

bool frmLedger::LookUpOutpatient(const QString& number) {
    clsOutpatientSearch& visit = SharedOutpatientSearch();
    if (!visit.ValidatePatient(number, this))
        return false;
    m_ledgerIdNum = visit.IDNumber();
    m_ledgerAccount = visit.AccountNum();
    txtIDnum->setText(visit.IDNumber());
    txtHospNum->setText(visit.HospitalNumber());
    txtLastName->setText(visit.LastName());
    txtFirstName->setText(visit.FirstName());
    txtMiddleName->setText(visit.MiddleName());
    session::State& s = session::state();
    s.LedgerValue2 = visit.AdmTime();
    s.LedgerValue1 = visit.DcrTime();
    return true;
}

bool frmLedger::LookUpAdmission(const QString& number) {
    LUMORA_User::clsPatientSearch& search = admissionSearch();
    if (!search.ValidateAdmission(number))
        return false;
    const auto& admission = search.Admission;
    m_ledgerIdNum = admission.IDNumber;
    m_ledgerAccount = admission.Account.AccountNumber;
    txtLastName->setText(admission.Patient.LastName);
    txtFirstName->setText(admission.Patient.FirstName);
    txtMiddleName->setText(admission.Patient.MiddleName);
    txtIDnum->setText(admission.IDNumber);
    txtHospNum->setText(admission.HospitalNumber);
    session::State& s = session::state();
    s.LedgerValue2 = text::Format(admission.AdmissionDate, QLatin1String(kTime));
    s.LedgerValue1 = admission.dischargeDate.isValid() ? text::Format(admission.dischargeDate, QLatin1String(kTime))
                                                       : QString();
    return true;
}

// After a look-up: a stay found is the one View works on, and the notes shown
// are that patient's; a stay not found leaves no other patient on screen.
void frmLedger::showStay(bool found) {
    m_stayShown = found;
    if (!found) {
        for (QLineEdit* box : {txtHospNum, txtLastName, txtFirstName, txtMiddleName})
            box->clear();
        txtNotes->clear();
    } else if (chosenMode() == kCertificateMode) {
        ReadNotes(false);
    }
    txtIDnum_Change();
}

void frmLedger::optMode_Click(int index) {
    if (index == kCertificateMode) {
        setFixedSize(ui::twips(kWidth), ui::twips(kTallHeight));
        frmNotes->show();
        txtIDnum_Change();
        ReadNotes(true);
    } else {
        setFixedSize(ui::twips(kWidth), ui::twips(kShortHeight));
        frmNotes->hide();
        txtNotes->clear();
    }
}

// The stored notes of the patient shown. Without a row the box keeps what it
// holds when the mode is chosen again, and is emptied for a new patient.
void frmLedger::ReadNotes(bool keepWhenNone) {
    const db::Recordset rs = session::db().query(kCertificateNotes, {txtHospNum->text().trimmed()});
    if (!rs.Eof())
        txtNotes->setPlainText(rs.text(QStringLiteral("Remarks")));
    else if (!keepWhenNone)
        txtNotes->clear();
}

// The notes are kept as typed, quotes and all; a failed save is shown and the
// window stays open with them.
bool frmLedger::SaveNotes() {
    try {
        session::db().call(QString::fromLatin1(kSaveCertificate),
                           {txtHospNum->text().trimmed(), txtNotes->toPlainText().trimmed()});
        return true;
    } catch (const db::Error& e) {
        ui::MsgBox(e.message(), ui::IconCritical);
        return false;
    }
}

int frmLedger::chosenMode() const {
    for (int i = 0; i < 4; ++i)
        if (optMode[size_t(i)]->isChecked())
            return i;
    return 0;
}

void frmLedger::cmdView_Click() {
    if (!cmdView->isEnabled() || !m_stayShown)
        return;
    bool done = false;
    switch (chosenMode()) {
    case 0: done = PrintLedgerByDepartment(); break;
    case 1: done = PrintCompleteStatement(); break;
    case 2:
        showReportRange(QStringLiteral("Hemo Patient Ledger"), QStringLiteral("D"));
        done = true;
        break;
    case kCertificateMode:
        if (SaveNotes()) {
            showReportRange(QStringLiteral("Hemo Patient Certificate"), QStringLiteral("E"));
            done = true;
        }
        break;
    default: break;
    }
    if (done)
        accept();
}

void frmLedger::showReportRange(const QString& caption, const QString& whatReport) {
    frmReportRange* range = frmReportRange::instance();
    range->setWindowTitle(caption);
    range->WhatReport = whatReport;
    range->WhatIDnum = txtHospNum->text().trimmed();
    range->setReportType(7);
    range->exec();
}

// The statement of the stay shown, by department, with the account its look-up found.
bool frmLedger::PrintLedgerByDepartment() {
    {
        const WaitCursor wait;
        const ledger::StatementInfo info = ledger::ReadStatementInfo(txtHospNum->text().trimmed(), m_ledgerIdNum);
        if (!OpenReportTitled(ReportFilePath(QStringLiteral("StatementOfAccountPatientsLedgerByDepartment.rpt")),
                              QStringLiteral("BILLING"),
                              ledger::StatementValues(m_ledgerIdNum.trimmed(), m_ledgerAccount, info)))
            return false;
    }
    ShowReportViewer(false, QStringLiteral("Patient Ledger"), false);
    return true;
}

// The complete statement of the stay shown, with its hospital bill and its
// doctors' fees; all three print the account of the statement information.
bool frmLedger::PrintCompleteStatement() {
    {
        const WaitCursor wait;
        const ledger::StatementInfo info = ledger::ReadStatementInfo(txtHospNum->text().trimmed(), m_ledgerIdNum);
        const QString idNum = m_ledgerIdNum.trimmed();
        if (!OpenReportTitled(ReportFilePath(QStringLiteral("SOACompleteDetailed.rpt")), QStringLiteral("BILLING"),
                              ledger::StatementValues(idNum, info.AccountNum, info)))
            return false;
        const QVariantList subreportValues{idNum, info.AccountNum};
        if (!OpenReportBillingSA(QStringLiteral("HospitalBill"), subreportValues) ||
            !OpenReportBillingSA(QStringLiteral("MedicalFee"), subreportValues)) {
            session::state().CurrentReport.reset();
            return false;
        }
    }
    ShowReportViewer(false, QStringLiteral("Patient Ledger"), false);
    return true;
}

// The certificate's notes typed and not saved are named before the window closes;
// View saves them and closes without asking.
void frmLedger::done(int result) {
    if (ui::mayClose(this, result, QStringLiteral("The certificate notes typed are not saved"))) QDialog::done(result);
}

// However the window closes, the main window's second ledger item is open again
// to those who hold the ledger right.
void frmLedger::Form_Unload() {
    if (auto* item = patients::mainControl<QAction>("mnuMLedger"))
        item->setEnabled(session::LoadUserRights(session::state().SignedInEmployeeCode).isPatientLedger);
}

namespace ledger {

namespace {
QPointer<frmLedger>& openLedger() {
    static QPointer<frmLedger> open;
    return open;
}
} // namespace

void showLedger(QWidget* parent, bool modal) {
    if (frmLedger* open = openLedger()) {
        ui::runShowingErrors([open] { open->openOnCurrentPatient(); });
        open->raise();
        open->activateWindow();
        return;
    }
    if (modal) {
        frmLedger window(parent);
        openLedger() = &window;
        window.exec();
        return;
    }
    auto* window = new frmLedger(parent);
    openLedger() = window;
    QObject::connect(window, &QDialog::finished, window, ui::guarded(window, &QObject::deleteLater));
    window->show();
}

} // namespace ledger
