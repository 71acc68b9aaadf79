#pragma once
#include <QDialog>

class QLabel;
class QPushButton;

// "Charge Slip": one number in large type, closed with "&Ok".
class frmChargeSlipNo : public QDialog {
    Q_OBJECT
public:
    explicit frmChargeSlipNo(const QString& chargeSlip, QWidget* parent = nullptr);

    QLabel* lblChargeSlip{};
    QPushButton* cmdOK{};
};
