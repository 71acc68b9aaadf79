#pragma once
#include "charging/frmCharge.h"

#include <array>

class QRadioButton;

// "Receivable Entry": late charges to a stay that the user chooses in the window
// (never the main window's patient). It is the charge entry in its receivable
// mode: the grid, line entry, pricing, posting, list and cancellation are the
// post-charge window's; this class adds the patient choice and the settings in
// which the mode differs.
class frmPostReceivable : public frmCharge {
    Q_OBJECT
public:
    explicit frmPostReceivable(QWidget* parent = nullptr);

    std::array<QRadioButton*, 2> optType{};   ///< 0 "Out Patient", 1 "In Patient"

    void txtPxName_KeyPress(int& keyAscii);
    void cmdClear_Click();

protected:
    void loadPatient() override;
    /// The stay is chosen in the window itself: nothing of it is read as it loads.
    QList<hospitaldb::Read> patientReads() const override;
    void showPatient(const QList<db::Recordset>& read) override;
    charging::ChargeContext context() const override;
    void printPostedSlip() override;
    void reprintSlip(const charging::ListedCharge& line) override;
    charging::PickerCaller pickerCaller() const override;
    bool pricedAsInpatient() const override;
    QString formularyIdNum() const override;
    void txtEntry_Click() override;
    /// The stay is chosen first: the caret opens in the patient's name box.
    void focusAtOpen() override;

private:
    void LoadReceivablePatient();
    void mshflexPackage_Picked();
    void mshflexPackageList_Picked();

    QString m_patientTypeChoice;
    QString m_chosenIdNum;
};
