#pragma once
#include <QDialog>

#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

/// "Patient's Ledger": one hospital stay, an admission or an outpatient visit,
/// and the four documents made for it: the statement of account by department,
/// the complete statement for accounts receivable, the patient's hemodialysis
/// ledger over a range and his certificate with its notes. It opens on the
/// current patient's stay; another stay is looked up by its number. View works
/// only on a stay that a look-up has found and shows, and closes the window.
class frmLedger : public QDialog {
    Q_OBJECT
public:
    /// Closing over certificate notes typed and not saved asks first, however the window is closed.
    void done(int result) override;
    explicit frmLedger(QWidget* parent = nullptr);

    QLabel* lblTitle{};
    QGroupBox* Frame1{};
    QComboBox* cmbPatientCode{};
    QLineEdit* txtIDnum{};
    QLineEdit* txtHospNum{};
    QLineEdit* txtLastName{};
    QLineEdit* txtFirstName{};
    QLineEdit* txtMiddleName{};
    std::array<QRadioButton*, 4> optMode{};   // "optMode(0)" .. "optMode(3)"
    QGroupBox* frmNotes{};
    QPlainTextEdit* txtNotes{};
    QPushButton* cmdView{};
    QPushButton* cmdClose{};

    /// The admission or visit number and the account of the stay shown; empty
    /// until a look-up of this opening finds one.
    const QString& LedgerIdNum() const { return m_ledgerIdNum; }
    const QString& LedgerAccount() const { return m_ledgerAccount; }

    /// Opens again on the current patient's stay, as a new opening does: the
    /// ledger chosen again while it is open shows the patient now chosen.
    void openOnCurrentPatient();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void cmbPatientCode_KeyPress(int& keyAscii);
    void txtIDnum_KeyPress(int& keyAscii);
    void txtIDnum_Change();
    void optMode_Click(int index);
    void cmdView_Click();
    void Form_Unload();

    bool LookUpOutpatient(const QString& number);
    bool LookUpAdmission(const QString& number);
    void showStay(bool found);
    void ReadNotes(bool keepWhenNone);
    bool SaveNotes();
    bool PrintLedgerByDepartment();
    bool PrintCompleteStatement();
    void showReportRange(const QString& caption, const QString& whatReport);
    int chosenMode() const;

    QString m_ledgerIdNum;
    QString m_ledgerAccount;
    bool m_stayShown = false;
};

namespace ledger {
/// Shows the one ledger window: modally, or without waiting; an open one is brought
/// to the front, opened again on the current patient.
void showLedger(QWidget* parent, bool modal);
} // namespace ledger
