#pragma once
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
namespace ui { class FlexGrid; }

// "Reprint Charge Slip": finds an admission or a visit by its number, lists
// every charge posted to it and prints the slip of the chosen line.
class frmReprint : public QDialog {
    Q_OBJECT
public:
    explicit frmReprint(QWidget* parent = nullptr);

    QComboBox* cmbPatientCode{};
    QLineEdit* txtIDnum{};
    QLineEdit* txtHospNum{};
    QLineEdit* txtLastName{};
    QLineEdit* txtFirstName{};
    QLineEdit* txtMiddleName{};
    ui::FlexGrid* grdTable{};
    QPushButton* cmdPrint{};
    QPushButton* cmdClose{};

    void txtIDnum_Enter();
    void LoadPatientCharges();
    void cmdPrint_Click();

private:
    QString m_admissionNo;
};
