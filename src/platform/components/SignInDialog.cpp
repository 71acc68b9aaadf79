#include "SignInDialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "WrongTries.h"
#include "platform/db/Connection.h"
#include "platform/text/Cipher.h"
#include "platform/ui/BoxLength.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Look.h"
#include "platform/ui/MsgBox.h"

namespace LUMORA_User {

namespace {
const QString kTitle = QStringLiteral("Sign In");

// The unit's hospital as its settings row names it; empty when the database has none yet.
QString hospitalName(db::Connection& c) {
    try {
        return c.scalar(QStringLiteral("select Company from Patient_Data..tbHospitalInfo limit 1")).toString().trimmed();
    } catch (const db::Error&) {
        return {};
    }
}
} // namespace

SignInDialog::SignInDialog(db::Connection& connection, const QString& accessCodeKey, const QString& department,
                           QWidget* parent)
    : QDialog(parent), m_connection(connection), m_accessCodeKey(accessCodeKey), m_department(department) {
    // A nurse at a shared workstation sees which program and which hospital she signs in to.
    const QString program = ui::programTitle();
    setWindowTitle(program.isEmpty() ? kTitle : program + QStringLiteral(" - ") + kTitle);
    setModal(true);

    lblHospitalName = new QLabel(hospitalName(connection), this);
    lblHospitalName->setObjectName(QStringLiteral("lblHospitalName"));
    QFont bold = lblHospitalName->font();
    bold.setBold(true);
    lblHospitalName->setFont(bold);
    lblHospitalName->setAlignment(Qt::AlignCenter);
    lblHospitalName->setVisible(!lblHospitalName->text().isEmpty());

    txtEmployeeCode = new QLineEdit(this);
    txtEmployeeCode->setObjectName(QStringLiteral("txtEmployeeCode"));
    try {
        ui::fitToColumns(connection, QStringLiteral("Password..tbPasswordMaster"), {{txtEmployeeCode, "EmployeeID"}});
    } catch (const db::Error&) {
        // The sign-in itself will say what is wrong with the database.
    }
    txtAccessCode = new QLineEdit(this);
    txtAccessCode->setObjectName(QStringLiteral("txtAccessCode"));
    txtAccessCode->setEchoMode(QLineEdit::Password);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Employee Code"), txtEmployeeCode);
    fields->addRow(QStringLiteral("Access Code"), txtAccessCode);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHospitalName);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, ui::guarded(this, &SignInDialog::cmdOK_Click));
    connect(cmdCancel, &QPushButton::clicked, this, ui::guarded(this, &QDialog::reject));
    txtEmployeeCode->installEventFilter(this);
    txtEmployeeCode->setFocus();
}

QString SignInDialog::title() { return kTitle; }

QString SignInDialog::diskFullMessage(const db::Error& e) {
    return QStringLiteral("The disk of %1 is full, so your sign-in could not be checked. Free some space on %2, then "
                          "sign in again.")
        .arg(e.fullDisk(), db::freeSpaceOn(e));
}

// Enter in the employee code goes on to the access code instead of signing in half-typed.
bool SignInDialog::eventFilter(QObject* watched, QEvent* e) {
    if (watched == txtEmployeeCode && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            txtAccessCode->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

// Centred on the parent window, or on the screen when it has none (or it is not shown yet).
void SignInDialog::showEvent(QShowEvent* e) {
    // Wide enough for the title to show whole, with the program's name in it.
    setMinimumWidth(ui::titleBarWidth(windowTitle()));
    adjustSize();
    const QWidget* p = parentWidget();
    const QRect area = p && p->isVisible() ? p->frameGeometry()
                       : screen()          ? screen()->availableGeometry()
                                           : QRect();
    if (area.isValid()) {
        QRect r = frameGeometry();
        r.moveCenter(area.center());
        move(r.topLeft());
    }
    QDialog::showEvent(e);
}

void SignInDialog::cmdOK_Click() {
    const QString code = txtEmployeeCode->text().trimmed();
    if (code.isEmpty()) {
        ui::MsgBox(QStringLiteral("Please enter your employee code."), ui::IconWarning, kTitle);
        txtEmployeeCode->setFocus();
        return;
    }
    if (txtAccessCode->text().trimmed().isEmpty()) {
        ui::MsgBox(QStringLiteral("Please enter your access code."), ui::IconWarning, kTitle);
        txtAccessCode->setFocus();
        return;
    }
    m_databaseFailed = false;
    try {
        // After five wrong codes in a row for this employee here, a try waits its
        // turn: one made sooner is not checked, and what was typed stays. It is on
        // the audit trail all the same: guessing during the wait leaves its trace.
        WrongTries tries(m_connection, WrongTries::Secret::AccessCode, code);
        if (const int wait = tries.secondsToWait()) {
            tries.triedTooSoon(code, QStringLiteral("Failed Sign In"));
            ui::MsgBox(WrongTries::waitMessage(wait), ui::IconWarning, kTitle);
            txtAccessCode->setFocus();
            return;
        }
        // The code travels enciphered, as the validation dialogs send it; the
        // server side compares it with the stored hash. The box is cleared at once.
        const QString enciphered =
            text::CryptText(QStringLiteral("E"), m_accessCodeKey, txtAccessCode->text().trimmed()).trimmed();
        txtAccessCode->clear();
        const db::Recordset rs =
            m_connection.call(QStringLiteral("Password..spSignIn_Check"), {code, enciphered, m_department});
        if (rs.Eof()) {
            // On the audit trail under the employee code tried, never the access code
            // typed, nor a code that names nobody (it may be an access code in the wrong box).
            tries.failed(code, QStringLiteral("Failed Sign In"));
            ui::MsgBox(QStringLiteral("Invalid employee code or access code."), ui::IconWarning, kTitle);
            txtAccessCode->setFocus();
            return;
        }
        tries.passed();
        // The same answer the validation dialogs give an employee of another department.
        if (!rs.flag(QStringLiteral("DepartmentAccess"))) {
            ui::MsgBox(QStringLiteral("Unauthorized User for this department"), ui::IconInformation, kTitle);
            txtEmployeeCode->setFocus();
            txtEmployeeCode->selectAll();
            return;
        }
        m_employeeCode = rs.text(QStringLiteral("EmployeeID"));
        m_employeeName = rs.text(QStringLiteral("EmployeeName"));
    } catch (const db::Error& e) {
        m_databaseFailed = true;
        // Before anyone works: a full disk is told as that, without a word of typed work.
        ui::MsgBox(e.fullDisk().isEmpty() ? e.message() : diskFullMessage(e), ui::IconCritical, kTitle);
        txtAccessCode->setFocus();
        return;
    }
    accept();
}

} // namespace LUMORA_User
