#include "SignInDialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/db/Connection.h"
#include "platform/text/Cipher.h"
#include "platform/ui/MsgBox.h"

namespace LUMORA_User {

namespace {
const QString kTitle = QStringLiteral("Sign In");
}

SignInDialog::SignInDialog(db::Connection& connection, const QString& accessCodeKey, QWidget* parent)
    : QDialog(parent), m_connection(connection), m_accessCodeKey(accessCodeKey) {
    setWindowTitle(kTitle);
    setModal(true);

    txtEmployeeCode = new QLineEdit(this);
    txtEmployeeCode->setObjectName(QStringLiteral("txtEmployeeCode"));
    txtEmployeeCode->setMaxLength(20);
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
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, &SignInDialog::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    txtEmployeeCode->setFocus();
}

void SignInDialog::cmdOK_Click() {
    const QString code = txtEmployeeCode->text().trimmed();
    if (code.isEmpty()) {
        ui::MsgBox(QStringLiteral("Please enter your employee code."), ui::vbExclamation, kTitle);
        txtEmployeeCode->setFocus();
        return;
    }
    if (txtAccessCode->text().trimmed().isEmpty()) {
        ui::MsgBox(QStringLiteral("Please enter your access code."), ui::vbExclamation, kTitle);
        txtAccessCode->setFocus();
        return;
    }
    // The code travels enciphered, as the validation dialogs send it; the
    // server side compares it with the stored hash. The box is cleared at once.
    const QString enciphered =
        text::CryptText(QStringLiteral("E"), m_accessCodeKey, txtAccessCode->text().trimmed()).trimmed();
    txtAccessCode->clear();
    try {
        const db::Recordset rs = m_connection.call(QStringLiteral("Password..spSignIn_Check"), {code, enciphered});
        if (rs.Eof()) {
            ui::MsgBox(QStringLiteral("Invalid employee code or access code."), ui::vbExclamation, kTitle);
            txtAccessCode->setFocus();
            return;
        }
        m_employeeCode = rs.text(QStringLiteral("EmployeeID"));
        m_employeeName = rs.text(QStringLiteral("EmployeeName"));
    } catch (const db::Error& e) {
        ui::MsgBox(e.message(), ui::vbCritical, kTitle);
        txtAccessCode->setFocus();
        return;
    }
    accept();
}

} // namespace LUMORA_User
