#pragma once
#include <QDialog>
#include <QVariantList>

class QGroupBox;
class QLabel;
class QPushButton;
namespace session { class WindowSave; }

/// "Unpaid Bill Detected": shown by the master patient search when the patient
/// in CurrentHospNum still owes on earlier accounts. An authorised user may let
/// the registration go on (logged), anyone may decline, and the patient's
/// confinement balances can be printed. The answer is left in the session's
/// RegisterWithBalanceAllowed.
class frmBalanceCheck : public QDialog {
    Q_OBJECT
public:
    explicit frmBalanceCheck(QWidget* parent = nullptr);

    /// Opens the report into the session's CurrentReport for the billing
    /// database, titled with the hospital, the values given to its parameter
    /// fields in order and as they are.
    void OpenMainFinancialReport(const QString& reportPath, const QVariantList& values);

    QGroupBox* Frame1{};
    QGroupBox* Frame2{};
    QLabel* Label1{};
    QLabel* lblPatientName{};
    QPushButton* Command1{};
    QPushButton* Command2{};
    QPushButton* Command3{};

private:
    void Form_Load();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();

    QString m_patientName;
    QString m_patientAddress;
    session::WindowSave* m_save{};   ///< the allowance's log, under a key of its own
};
