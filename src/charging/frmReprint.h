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
    /// The slip kept by the last Print, printed through the formula-field slip
    /// straight to the printer. Nothing in the window calls it.
    void PrintChargeSlipWithFormulas();

private:
    void DumpChargeSlip();
    QString GetEmployeeName(const QString& employeeId);

    QString m_admissionNo;
    QString m_patientName;
    QString m_company;
    // Kept by Print from the chosen row.
    QString m_slip;
    QString m_chargeDate;
    QString m_encoder;
};
