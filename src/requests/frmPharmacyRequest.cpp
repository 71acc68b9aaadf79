/*
 * Shows a small modal menu with three buttons and opens the request entry or returns window for
 * one patient. Construction lays out the menu, then loads the employee's rights, which enable the
 * first two buttons. A click on request entry runs a chain of checks on the right, the bill and
 * the account, and the entry window opens only when they pass. The checks and the windows share
 * session state, so the patient to charge must be written there before the personal account test
 * reads it.
 */
#include "frmPharmacyRequest.h"

#include <QLabel>
#include <QPushButton>

#include "platform/db/Connection.h"
#include "platform/text/Val.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "requests/frmRequestEntry.h"
#include "requests/frmReturn.h"
#include "session/Lookups.h"
#include "session/Session.h"
#include "session/UserRights.h"
#include "workspace/frmFinal.h"

namespace requests {

namespace {

// The menu's kind picks the column: Okeyph for medicines, Okeycs for supplies. One stay can
// therefore be open to one kind of request and refused the other.
constexpr auto kOkeyPH = "select Okeyph from patient_data..tbpatient2 where idnum = ?";
constexpr auto kOkeyCS = "select Okeycs from patient_data..tbpatient2 where idnum = ?";
constexpr auto kClosedAccount =
    "The patient's account has already been closed . If you have charges to make, notify the Billing staff "
    "immediately for further instructions.";
constexpr auto kCashBasis =
    "The patient's account has been placed under cash basis by the Billing Officer. Please refer to Billing "
    "Department for further instructions.";

} // namespace

frmPharmacyRequest::frmPharmacyRequest(const QString& setRevenue, Patient patient, QWidget* parent)
    : QDialog(parent), m_setRevenue(setRevenue), m_patient(std::move(patient)) {
    setObjectName(QStringLiteral("frmPharmacyRequest"));
    setUp();
}

// The empty tag type selects this constructor. Revenue "CS" makes pharmacy() false, and m_csrMenu
// must be set before setUp() runs, because the rights and the title depend on it.
frmPharmacyRequest::frmPharmacyRequest(CSRMenu, Patient patient, QWidget* parent)
    : QDialog(parent), m_setRevenue(QStringLiteral("CS")), m_patient(std::move(patient)), m_csrMenu(true) {
    setObjectName(QStringLiteral("frmCSRRequest"));
    setUp();
}

frmCSRRequest::frmCSRRequest(Patient patient, QWidget* parent)
    : frmPharmacyRequest(CSRMenu{}, std::move(patient), parent) {}

void frmPharmacyRequest::setUp() {
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(ui::twips(3600), ui::twips(2700));
    lblPharmacy = ui::make<QLabel>(this, QStringLiteral("lblPharmacy"), 120, 120, 3360, 375);
    lblPharmacy->setAlignment(Qt::AlignCenter);
    const char* captions[3] = {"Request Entry", "Post Returned Medicines", "Close"};
    for (int i = 0; i < 3; ++i) {
        // Buttons are 660 twips apart, so their tops are 600, 1260 and 1920; the last ends at
        // 2460, inside the 2700 twip window.
        cmdRequest[i] = ui::make<QPushButton>(this, ui::indexedName("cmdRequest", i), 360, 600 + i * 660, 2880, 540);
        cmdRequest[i]->setText(QLatin1String(captions[i]));
        // Only Close starts enabled; the other two wait for the rights loaded below.
        cmdRequest[i]->setEnabled(i == 2);
        connect(cmdRequest[i], &QPushButton::clicked, this, ui::guarded([this, i] { cmdRequest_Click(i); }));
    }
    LoadUserRequestRights(session::CurrentEmployeeCode());
    if (m_csrMenu) {
        lblPharmacy->setText(QStringLiteral("CSR Menu"));
    } else if (pharmacy()) {
        lblPharmacy->setText(QStringLiteral("Pharmacy Menu"));
    } else {
        lblPharmacy->setText(QStringLiteral("Supplies Menu"));
        cmdRequest[1]->setText(QStringLiteral("Post Returned Supplies"));
    }
}

void frmPharmacyRequest::LoadUserRequestRights(const QString& employeeCode) {
    const session::UserRights r = session::LoadUserRights(employeeCode);
    AllowPostReturns = r.isAllowReturnPostMedicineSupplies;
    // The CSR menu reads two rights only.
    AllowPHRequest = !m_csrMenu && r.isPHRequest;
    AllowCSRRequest = r.isCSRReqeust;
    cmdRequest[1]->setEnabled(AllowPostReturns);
    // The same flags are tested again on the click, so a call that bypasses the disabled button is
    // still refused.
    cmdRequest[0]->setEnabled(pharmacy() ? AllowPHRequest : AllowCSRRequest);
}

bool frmPharmacyRequest::requestAllowed() {
    session::State& s = session::state();
    if (!(pharmacy() ? AllowPHRequest : AllowCSRRequest)) {
        ui::MsgBox(pharmacy() ? QStringLiteral("Sorry, you don't have access right to Request Medicines..")
                              : QStringLiteral("Sorry, you don't have access right to Request Supplies.."),
                   ui::IconInformation, QStringLiteral("Notification"));
        return false;
    }
    // The stay itself says what it is and whether its bill is closed.
    const QString idNum = m_patient.idNum.trimmed();
    const bool admission = text::IsNumeric(idNum);
    // A numeric stay number such as 12345 counts as an admission and gives "I"; any other gives
    // "O" and room class "A" without a lookup. Both values stay in the session even when a later
    // check refuses.
    s.CurrentPatientType = admission ? QStringLiteral("I") : QStringLiteral("O");
    s.CurrentRoomClass = admission ? session::GetRoomClassID(idNum) : QStringLiteral("A");
    if (session::HasBillingDate(idNum)) {
        ui::MsgBox(QLatin1String(kClosedAccount), ui::IconWarning, QStringLiteral("Message"));
        return false;
    }
    // This has to come before the personal account test, which reads ChargeIdNum. The other menus
    // have set it already in cmdRequest_Click.
    if (m_csrMenu) setChargePatient();
    // With this setting on, the account column is not consulted, even for an admission; only a
    // non-admission under a personal account is refused.
    if (s.isAllowPostChargePersonalAccount) {
        if (!admission && session::IsPersonalAccount(s.ChargeIdNum)) {
            ui::MsgBox(QStringLiteral("This patient is under personal account. Please update account if necessary."),
                       ui::IconInformation, QStringLiteral("Information"));
            return false;
        }
        return true;
    }
    if (!admission) return true;
    // Read afresh each time; an admission without its row may not be charged.
    const db::Recordset rs = session::db().query(pharmacy() ? kOkeyPH : kOkeyCS, {idNum});
    // No row, a null and a zero value all refuse alike; only a non-zero value lets the admission
    // through.
    const bool accountOkey = !rs.Eof() && !rs.Fields(0).isNull() && text::Val(rs.Fields(0).toString()) != 0;
    if (accountOkey) return true;
    ui::MsgBox(QLatin1String(kCashBasis), ui::IconWarning, QStringLiteral("Message"));
    return false;
}

void frmPharmacyRequest::setChargePatient() {
    session::State& s = session::state();
    s.ChargeHospNum = m_patient.hospNum;
    s.ChargeIdNum = m_patient.idNum;
}

void frmPharmacyRequest::cmdRequest_Click(int index) {
    // For the ordinary menus the patient is handed over on every click, before any check, so the
    // session keeps this patient even after a refusal.
    if (!m_csrMenu) setChargePatient();
    // The CSR menu posts no returns: its button 1 only carries the right.
    if (m_csrMenu && index == 1) return;
    switch (index) {
    case 0:
        // The checks query the database. A failed query is shown and ends the click, so an
        // unanswered check never opens the entry window.
        try {
            if (!requestAllowed()) return;
        } catch (const db::Error& e) {
            ui::MsgBox(e.message(), ui::IconWarning, QStringLiteral("Message"));
            return;
        }
        if (pharmacy()) {
            // The entry window is a local object run modally: it is destroyed when exec() returns,
            // and this menu stays open for another choice.
            frmPHEntry entry(m_patient, this);
            frmFinal::keepHeaderInView(entry);
            entry.exec();
        } else {
            frmCSREntry entry(m_patient, this);
            frmFinal::keepHeaderInView(entry);
            entry.exec();
        }
        break;
    case 1:
        if (!AllowPostReturns) {
            ui::MsgBox(QStringLiteral("Sorry, you don't have access right for Post Charges."), ui::IconInformation,
                       QStringLiteral("Notification"));
            return;
        }
        {
            frmReturn returns(this);
            // The returns window gets its mode and patient through setters, so they must be called
            // before exec().
            returns.setIsCSRMode(!pharmacy());
            returns.setPatientID(m_patient.idNum);
            returns.setReturnOrAdjustment(1);
            frmFinal::keepHeaderInView(returns);
            returns.exec();
        }
        break;
    default:
        accept();
        break;
    }
}

} // namespace requests
