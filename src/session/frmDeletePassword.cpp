#include "frmDeletePassword.h"

#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "platform/components/WrongTries.h"
#include "platform/db/Connection.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "session/Session.h"
#include "session/frmTrails.h"
#include "session/frmUserSetting.h"

namespace {
constexpr auto kCheckPassword = "Patient_Data..spCheckSupervisorPassword";
}

frmDeletePassword::frmDeletePassword(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmDeletePassword"));
    setWindowTitle(QStringLiteral("Password"));
    setModal(true);
    setFixedSize(ui::twips(4215), ui::twips(1155));

    txtPassword = ui::make<QLineEdit>(this, QStringLiteral("txtPassword"), 240, 240, 2535, 435);
    txtPassword->setEchoMode(QLineEdit::Password);
    // The masking character is the middle dot (character 183).
    txtPassword->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 183; }"));
    cmdEnter = ui::make<QPushButton>(this, QStringLiteral("cmdEnter"), 2895, 210, 1095, 495);
    cmdEnter->setText(QStringLiteral("&Enter"));
    cmdEnter->setDefault(true);

    connect(cmdEnter, &QPushButton::clicked, this, ui::guarded(this, &frmDeletePassword::cmdEnter_Click));
}

void frmDeletePassword::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        ui::runHandler([this] { Form_Activate(); });
}

// Every showing starts unvalidated and with an empty box.
void frmDeletePassword::Form_Activate() {
    m_deleteOK = false;
    txtPassword->clear();
    txtPassword->setFocus();
}

void frmDeletePassword::done(int result) {
    QDialog::done(result);
    m_getForm = OpenNothing;
}

void frmDeletePassword::cmdEnter_Click() {
    using LUMORA_User::WrongTries;
    bool valid = false;
    try {
        db::Connection& c = session::db();
        // The count is this workstation's, kept in the database: starting the program again does not reset it.
        WrongTries tries(c, WrongTries::Secret::SupervisorPassword);
        if (const int wait = tries.secondsToWait()) {
            // Past five wrong passwords in a row a try waits its turn; one made sooner is
            // not checked, but is on the audit trail.
            tries.triedTooSoon(session::CurrentEmployeeCode(), QStringLiteral("Failed Supervisor Password"));
            ui::MsgBox(WrongTries::waitMessage(wait), ui::IconInformation);
            txtPassword->setFocus();
            return;
        }
        valid = !c.call(QString::fromLatin1(kCheckPassword), {txtPassword->text()}).Eof();
        if (valid)
            tries.passed();
        else
            // Each wrong password is counted and on the audit trail, under the employee signed in; never the text typed.
            tries.failed(session::CurrentEmployeeCode(), QStringLiteral("Failed Supervisor Password"));
    } catch (const db::Error& e) {
        ui::MsgBox(e.message(), ui::IconCritical);
        txtPassword->setFocus();
        return;
    }
    if (!valid) {
        ui::MsgBox(QStringLiteral("Password not valid!"), ui::IconInformation);
        txtPassword->setFocus();
        txtPassword->selectAll();
        return;
    }
    const int form = m_getForm;
    txtPassword->clear();
    accept();
    m_deleteOK = true;
    openForm(form);
}

void frmDeletePassword::openForm(int form) {
    if (form == OpenUserSetting) {
        frmUserSetting editor(parentWidget());
        editor.exec();
    } else if (form == OpenTrails) {
        frmTrails trails(parentWidget());
        trails.exec();
    }
}
