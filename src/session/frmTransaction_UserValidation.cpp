#include "frmTransaction_UserValidation.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/db/Error.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "requests/frmCMRemarks.h"
#include "session/Session.h"

namespace {

constexpr int kClientWidth = 3465;
constexpr int kRemarksHeight = 4155;   // the remark frame in view
constexpr int kPlainHeight = 2505;     // the remark frame below the visible area
constexpr int kFrameTwips = 90;        // the border, counted in the dialog's height
using ui::key::kEnter;
using ui::key::kEscape;
constexpr int kApostrophe = 39;

} // namespace

frmTransaction_UserValidation::frmTransaction_UserValidation(QWidget* parent)
    : AccessCodeDialog(parent, Qt::Dialog | Qt::FramelessWindowHint, kFrameTwips) {
    setObjectName(QStringLiteral("frmTransaction_UserValidation"));
    ui::setWhatItIs(this, QStringLiteral("the access validation"));   // (it shows no title bar)
    setFixedWidth(ui::twips(kClientWidth));
    setHeight(kPlainHeight);

    lblTitle = ui::make<QLabel>(this, QStringLiteral("lblTitle"), 120, 60, 3225, 315);
    lblTitle->setText(QStringLiteral("Access Code Entry"));
    QFont bold = lblTitle->font();
    bold.setBold(true);
    lblTitle->setFont(bold);
    lblHeading = ui::make<QLabel>(this, QStringLiteral("lblHeading"), 120, 375, 3225, 255);
    lblHeading->setText(QStringLiteral("Please sign in to validate user..."));

    makeCodeBoxes(120, 1200, 1320, 2025, 705);

    cmdOK = ui::make<QPushButton>(this, QStringLiteral("cmdOK"), 2280, 1620, 1065, 420);
    cmdOK->setText(QStringLiteral("OK"));

    fraRemarks = ui::make<QGroupBox>(this, QStringLiteral("fraRemarks"), 120, 2460, 3225, 1500);
    fraRemarks->setTitle(QStringLiteral("Reason for this transaction"));
    txtRemarks = ui::make<QPlainTextEdit>(fraRemarks, QStringLiteral("txtRemarks"), 120, 300, 2505, 1080);
    txtRemarks->setTabChangesFocus(true);
    Command1 = ui::make<QPushButton>(fraRemarks, QStringLiteral("Command1"), 2700, 300, 405, 315);
    Command1->setText(QStringLiteral("..."));
    Command1->setToolTip(QStringLiteral("Search CM Remarks"));

    setTabOrder(txtUserID, txtAccessCode);
    setTabOrder(txtAccessCode, cmdOK);
    setTabOrder(cmdOK, txtRemarks);
    setTabOrder(txtRemarks, Command1);

    for (QWidget* box : {static_cast<QWidget*>(txtUserID), static_cast<QWidget*>(txtAccessCode),
                         static_cast<QWidget*>(txtRemarks)})
        box->installEventFilter(this);
    connect(cmdOK, &QPushButton::clicked, this, ui::guarded(this, &frmTransaction_UserValidation::cmdOK_Click));
    connect(Command1, &QPushButton::clicked, this, ui::guarded(this, &frmTransaction_UserValidation::Command1_Click));
}

// Every showing starts afresh: no earlier user stays validated through this one.
void frmTransaction_UserValidation::Form_Load() {
    session::State& s = session::state();
    s.ValidatedUserID.clear();
    s.TransactionRemarks.clear();
    txtUserID->clear();
    txtAccessCode->clear();
    txtRemarks->setPlainText(m_remarks);
    fraRemarks->setEnabled(m_postOrCancel != 0);
    setHeight(m_postOrCancel != 0 ? kRemarksHeight : kPlainHeight);
    txtUserID->setFocus();
}

// Every key typed in a box passes here first.
bool frmTransaction_UserValidation::eventFilter(QObject* watched, QEvent* e) {
    // Enter checks the access code: a refusal is told and the key goes no further.
    return ui::runFilter(e, [&] {
        if (e->type() == QEvent::KeyPress) {
            const int keyAscii = ui::characterCodeOf(static_cast<QKeyEvent*>(e));
            if (keyAscii == kApostrophe)
                return true;
            if (keyAscii == kEscape) {
                reject();
                return true;
            }
            if (keyAscii == kEnter && watched == txtUserID) {
                focusNextChild();
                return true;
            }
            if (keyAscii == kEnter && watched == txtAccessCode) {
                AcceptUser();
                return true;
            }
        }
        return QDialog::eventFilter(watched, e);
    });
}

void frmTransaction_UserValidation::cmdOK_Click() { AcceptUser(); }

QString frmTransaction_UserValidation::typedRemarks() const { return txtRemarks->toPlainText(); }

// The codes against the unit station's access list.
frmTransaction_UserValidation::Codes frmTransaction_UserValidation::ValidateUser() {
    return checkCodes("Station", session::state().UnitStationID, QStringLiteral("Notification"));
}

QString frmTransaction_UserValidation::LettersOnly(const QString& text) {
    QString out;
    for (const QChar c : text)
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
            out += c;
    return out;
}

bool frmTransaction_UserValidation::IsReasonValid(const QString& remark) const {
    return !remark.trimmed().isEmpty() && LettersOnly(remark).size() > 5;
}

void frmTransaction_UserValidation::AcceptUser() {
    session::State& s = session::state();
    Codes codes = Codes::Wrong;
    try {
        codes = ValidateUser();
    } catch (const db::Error& e) {
        ui::MsgBox(e.message(), ui::IconCritical, QStringLiteral("Notification"));
        reject();
        return;
    }

    // A try before its turn was told to wait; the dialog stays for the next.
    if (codes == Codes::MustWait)
        return;
    if (codes == Codes::Wrong) {
        ui::MsgBox(QStringLiteral("Unauthorized user for this department(") + s.UnitStationID + QStringLiteral("-") +
                       s.ProgramTitle.trimmed() + QStringLiteral(")"),
                   ui::IconInformation, QStringLiteral("Notification"));
        reject();
        return;
    }

    if (m_postOrCancel == 1) {
        s.TransactionRemarks.clear();
        // The box's line breaks count as the carriage return and line feed that
        // the hospital's programs store, each of which becomes one blank.
        QString remark = txtRemarks->toPlainText();
        remark.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
        remark.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
        if (!IsReasonValid(remark)) {
            ui::MsgBox(QStringLiteral("Please enter more than 5 letters."), ui::IconCritical,
                       QStringLiteral("Notification"));
            txtRemarks->setFocus();
            return;
        }
        s.TransactionRemarks = remark.replace(u'\r', u' ').replace(u'\n', u' ').trimmed();
    }
    // The user is published only now that everything asked for was accepted.
    s.ValidatedUserID = m_checkedUserID;
    m_accepted = true;
    accept();
}

void frmTransaction_UserValidation::Command1_Click() {
    frmCMRemarks pickList(this);
    pickList.exec();
    const QString selection = pickList.SelectedRemarks().trimmed();
    const QString current = txtRemarks->toPlainText();
    if (selection.isEmpty() || current.contains(selection, Qt::CaseSensitive))
        return;
    txtRemarks->setPlainText(current.trimmed().isEmpty() ? current + selection
                                                          : current + QStringLiteral(", ") + selection);
}

// However the dialog closes, only a full acceptance leaves a validated user,
// and the remark requirement holds for this showing only.
void frmTransaction_UserValidation::done(int result) {
    session::State& s = session::state();
    if (!m_accepted) {
        s.ValidatedUserID.clear();
        s.TransactionRemarks.clear();
    }
    m_postOrCancel = 0;
    AccessCodeDialog::done(result);
}
