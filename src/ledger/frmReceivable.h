#pragma once
#include <QDialog>

#include <array>
#include <memory>

#include "charging/SlipSave.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
namespace ui { class FlexGrid; }
namespace charging {
class ChargeEntryGrid;
struct ChargeContext;
}

// "Receivable Entry": late charges to a stay looked up by last name in the
// window itself, typed into the charge entry grid in its class-rate layout and
// posted as one charge slip, with or without printing the slip. The lines, the
// pricing and the posting are the charge engine's; the window adds the patient
// choice, the revenue panel and the settings of its mode.
class frmReceivable : public QDialog {
    Q_OBJECT
public:
    explicit frmReceivable(QWidget* parent = nullptr);
    ~frmReceivable() override;

    QLabel* Label1{};
    std::array<QRadioButton*, 2> optType{};   ///< 0 "Out Patient", 1 "In Patient"
    QLineEdit* txtSname{};
    QLineEdit* txtFname{};
    QLineEdit* txtMname{};
    QLineEdit* txtHospNum{};
    QLineEdit* txtIDnum{};
    QLineEdit* txtRoomClassID{};
    QLineEdit* txtRoom{};
    QGroupBox* fmSenior{};
    QGroupBox* fmeGrid{};
    ui::FlexGrid* grdTable{};
    QLineEdit* txtEntry{};
    QLineEdit* txtGross{};
    QGroupBox* fraDepartment{};
    std::array<QLabel*, 5> lblDept{};
    ui::FlexGrid* grdRevenue{};
    QPushButton* cmdSave{};
    QPushButton* cmdPrint{};
    QPushButton* cmdDelete{};
    QPushButton* cmdListCharges{};
    QPushButton* cmdClose{};
    QPushButton* vkbtnHemoPckge{};

    charging::ChargeEntryGrid& entry() { return *m_entry; }
    bool IsSeniorCitizen() const { return m_isSeniorCitizen; }
    QString SavedChargeSlip() const { return m_savedChargeSlip; }

    bool QualifiedRow(int row) const;

    void txtSname_KeyPress(int& keyAscii);
    void cmdSave_Click();
    void cmdPrint_Click();
    void cmdDelete_Click();
    void cmdListCharges_Click();
    void vkbtnHemoPckge_Click();

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Form_Load();
    void FormatRevenueGrid();
    void LoadRevenueCodes();
    void LoadDepartmentLabels();
    void LoadReceivablePatient();
    void CheckSeniorCitizen(const QString& hospNum);
    void removeCurrentRow();
    charging::ChargeContext context() const;
    charging::SlipSave::Posted SaveReceivable();

    std::unique_ptr<charging::ChargeEntryGrid> m_entry;
    std::unique_ptr<charging::SlipSave> m_slipSave;
    QString m_patientTypeLetter;
    QString m_chosenAdmissionNum;
    bool m_isSeniorCitizen = false;
    QString m_savedChargeSlip;
};
