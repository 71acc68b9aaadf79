#pragma once
#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;

/// The notice shown when the chosen patient is recorded as deceased. The opener
/// puts the patient's name in lblPatientName and shows it with exec().
class frmMessage : public QDialog {
    Q_OBJECT
public:
    explicit frmMessage(QWidget* parent = nullptr);

    QLabel* Picture5{};
    QGroupBox* Frame1{};
    QLabel* Label1{};
    QLabel* lblPatientName{};
    QPushButton* cmdClose{};

private:
    void cmdClose_Click();
};
