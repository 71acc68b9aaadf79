#include "frmUserValidation.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include "platform/db/Error.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "session/Session.h"

namespace {

constexpr auto kUnitDepartment = "9";
constexpr int kClientWidth = 5520;
constexpr int kClientHeight = 2100;
constexpr int kReasonHeight = 4020;   // the height that brings the reason box into view
constexpr int kFrameTwips = 405;      // title bar and borders, counted in the dialog's height
using ui::key::kEnter;
constexpr int kApostrophe = 39;

} // namespace

frmUserValidation::frmUserValidation(QWidget* parent)
    : AccessCodeDialog(parent, Qt::WindowFlags(), kFrameTwips) {
    setObjectName(QStringLiteral("frmUserValidation"));
    setWindowTitle(QStringLiteral("User Validation"));
    setFixedSize(ui::twips(kClientWidth), ui::twips(kClientHeight));

    lblHeading = ui::make<QLabel>(this, QStringLiteral("lblHeading"), 240, 120, 5040, 315);
    lblHeading->setText(QStringLiteral("Please sign in to validate user..."));
    QFont bold = lblHeading->font();
    bold.setBold(true);
    lblHeading->setFont(bold);

    makeCodeBoxes(600, 1455, 2160, 2775, 555);

    cmdOK = ui::make<QPushButton>(this, QStringLiteral("cmdOK"), 3240, 1440, 795, 495);
    cmdOK->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    cmdOK->setAccessibleName(QStringLiteral("OK"));
    cmdClose = ui::make<QPushButton>(this, QStringLiteral("cmdClose"), 4140, 1440, 795, 495);
    cmdClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    cmdClose->setAccessibleName(QStringLiteral("Close"));

    lblReason = ui::make<QLabel>(this, QStringLiteral("lblReason"), 600, 2280, 1455, 255);
    lblReason->setText(QStringLiteral("Reason :"));
    txtReason = ui::make<QLineEdit>(this, QStringLiteral("txtReason"), 600, 2520, 4335, 570);

    setTabOrder(txtUserID, txtAccessCode);
    setTabOrder(txtAccessCode, txtReason);
    setTabOrder(txtReason, cmdOK);
    setTabOrder(cmdOK, cmdClose);

    for (QLineEdit* box : {txtUserID, txtAccessCode, txtReason})
        box->installEventFilter(this);
    // OK validates as Enter in the access code does; only Close leaves without a check.
    connect(cmdOK, &QPushButton::clicked, this, ui::guarded(this, &frmUserValidation::AcceptUser));
    connect(cmdClose, &QPushButton::clicked, this, ui::guarded(this, &QDialog::reject));
}

// Every showing starts afresh: no earlier user stays validated through this one.
void frmUserValidation::Form_Load() {
    session::State& s = session::state();
    m_reasonRequired = s.ReasonRequired;
    s.UserValidated = false;
    s.ValidatedUserID.clear();
    s.CancelReason.clear();
    txtUserID->clear();
    txtAccessCode->clear();
    txtReason->clear();
    // A reason that is demanded must be in view, whatever height the caller gave.
    if (m_reasonRequired && txtReason->geometry().bottom() >= height())
        setHeight(kReasonHeight);
    txtUserID->setFocus();
}

bool frmUserValidation::eventFilter(QObject* watched, QEvent* e) {
    // Enter checks the access code: a refusal is told and the key goes no further.
    return ui::runFilter(e, [&] {
        if (e->type() == QEvent::KeyPress) {
            int keyAscii = ui::characterCodeOf(static_cast<QKeyEvent*>(e));
            if (keyAscii) {
                if (watched == txtUserID)
                    txtUserID_KeyPress(keyAscii);
                else if (watched == txtAccessCode)
                    txtAccessCode_KeyPress(keyAscii);
                else if (watched == txtReason)
                    txtReason_KeyPress(keyAscii);
                if (keyAscii == 0)
                    return true;
            }
        }
        return QDialog::eventFilter(watched, e);
    });
}

void frmUserValidation::txtUserID_KeyPress(int& keyAscii) {
    if (keyAscii == kEnter) {
        keyAscii = 0;
        txtAccessCode->setFocus();
    }
}

void frmUserValidation::txtAccessCode_KeyPress(int& keyAscii) {
    if (keyAscii == kEnter) {
        keyAscii = 0;
        AcceptUser();
    }
}

void frmUserValidation::txtReason_KeyPress(int& keyAscii) {
    if (keyAscii == kApostrophe) {
        keyAscii = 0;
    } else if (keyAscii == kEnter) {
        keyAscii = 0;
        if (m_reasonRequired && txtReason->text().trimmed().isEmpty())
            ui::MsgBox(QStringLiteral("Please Enter Reason for Cancellation"), ui::IconInformation,
                       QStringLiteral("Message"));
        else
            AcceptUser();
    }
}

// The codes against the unit department's access list.
frmUserValidation::Codes frmUserValidation::ValidateUser() {
    return checkCodes("Department", QString::fromLatin1(kUnitDepartment), QStringLiteral("Message"));
}

void frmUserValidation::AcceptUser() {
    session::State& s = session::state();
    Codes codes = Codes::Wrong;
    try {
        codes = ValidateUser();
    } catch (const db::Error& e) {
        s.ValidatedUserID.clear();
        s.CancelReason.clear();
        if (!closedOverServerAway(e)) ui::MsgBox(e.message(), ui::IconCritical);
        return;
    }

    // A try before its turn was told to wait; the typed codes stay for the next.
    if (codes == Codes::MustWait)
        return;
    if (codes == Codes::Wrong) {
        ui::MsgBox(QStringLiteral("Unauthorized User for this department"), ui::IconInformation,
                   QStringLiteral("Message"));
        s.ValidatedUserID.clear();
        s.CancelReason.clear();
        return;
    }
    if (m_reasonRequired && txtReason->text().trimmed().isEmpty()) {
        ui::MsgBox(QStringLiteral("Please Enter Reason for Cancellation"), ui::IconInformation,
                   QStringLiteral("Message"));
        txtReason->setFocus();
        return;
    }
    s.ValidatedUserID = m_checkedUserID;
    s.CancelReason = txtReason->text().trimmed();
    m_accepted = true;
    accept();
}

// However the dialog closes, the user counts as validated only after a full
// acceptance, and a demanded reason holds for this showing only.
void frmUserValidation::done(int result) {
    session::State& s = session::state();
    s.UserValidated = m_accepted;
    s.ReasonRequired = false;
    AccessCodeDialog::done(result);
}
