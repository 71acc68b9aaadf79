/*
 * Builds a small fixed-size warning dialog with an icon, a fixed notice and a large bold name
 * line, and closes it from its one button. The name line starts with a filler text, so the opener
 * has to set lblPatientName before showing the dialog.
 */
#include "frmMessage.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "platform/ui/Handlers.h"
#include "platform/ui/Twips.h"

frmMessage::frmMessage(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmMessage"));
    setWindowTitle(QStringLiteral(" "));
    // Customising the hints leaves only a title bar and its close button, so the window offers no
    // minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(ui::twips(6990), ui::twips(2775));

    Picture5 = ui::make<QLabel>(this, QStringLiteral("Picture5"), 240, 360, 720, 720);
    Picture5->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(ui::twips(720)));

    Frame1 = ui::make<QGroupBox>(this, QStringLiteral("Frame1"), 1140, 60, 5700, 1920);
    Label1 = ui::make<QLabel>(Frame1, QStringLiteral("Label1"), 180, 240, 5340, 735);
    Label1->setText(QStringLiteral("Unable to proceed Register, Computer show's that the Patient is already deceased"));
    Label1->setWordWrap(true);
    lblPatientName = ui::make<QLabel>(Frame1, QStringLiteral("lblPatientName"), 180, 1140, 5340, 495);
    lblPatientName->setText(QStringLiteral("Name"));
    QFont nameFont = lblPatientName->font();
    nameFont.setBold(true);
    nameFont.setPointSize(nameFont.pointSize() + 2);
    lblPatientName->setFont(nameFont);
    lblPatientName->setAlignment(Qt::AlignCenter);

    cmdClose = ui::make<QPushButton>(this, QStringLiteral("cmdClose"), 5400, 2115, 1440, 495);
    cmdClose->setText(QStringLiteral("&Close"));
    // As the default button it also answers Enter, so the notice can be dismissed from the
    // keyboard.
    cmdClose->setDefault(true);

    connect(cmdClose, &QPushButton::clicked, this, ui::guarded(this, &frmMessage::cmdClose_Click));
}

void frmMessage::cmdClose_Click() {
    close();
}
