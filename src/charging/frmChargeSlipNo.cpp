/*
 * Shows one charge slip number in a modal, fixed-size window; the text comes in through the
 * constructor and the only button accepts the dialog.
 */
#include "frmChargeSlipNo.h"

#include <QFont>
#include <QLabel>
#include <QPushButton>

#include "platform/ui/Handlers.h"
#include "platform/ui/Twips.h"

frmChargeSlipNo::frmChargeSlipNo(const QString& chargeSlip, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmChargeSlipNo"));
    setWindowTitle(QStringLiteral("Charge Slip"));
    setModal(true);
    setFixedSize(ui::twips(7200), ui::twips(2600));
    lblChargeSlip = ui::make<QLabel>(this, QStringLiteral("lblChargeSlip"), 120, 120, 6960, 1500);
    lblChargeSlip->setFont(QFont(QStringLiteral("Arial"), 60));
    lblChargeSlip->setAlignment(Qt::AlignCenter);
    lblChargeSlip->setText(chargeSlip);
    // Left 2880 plus half the width, 720, gives 3600, the middle of the 7200-wide window, so the
    // button sits centred.
    cmdOK = ui::make<QPushButton>(this, QStringLiteral("cmdOK"), 2880, 1860, 1440, 495);
    cmdOK->setText(QStringLiteral("&Ok"));
    connect(cmdOK, &QPushButton::clicked, this, ui::guarded(this, &QDialog::accept));
}
