#pragma once
#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class clsRevenueCode;
namespace ui { class FlexGrid; class EntryGrid; }
namespace assessment { struct Assessment; }
#include "session/WindowSave.h"

// "Assessment Entry ": the priced list of a patient's charges prepared for the
// cashier. The requesting doctor first, then the lines through the entry box
// over the grid (department, code, quantity, stat), then "&Save" or "Save/Print".
class frmAssessmentEntry : public QDialog {
    Q_OBJECT
public:
    /// Closing over typed, unsaved work asks first, however the window is closed.
    void done(int result) override;
    /// Takes the patient from the session's ChargeIdNum and ChargeHospNum.
    explicit frmAssessmentEntry(QWidget* parent = nullptr);
    ~frmAssessmentEntry() override;

    QLineEdit* txtSname{};
    QLineEdit* txtHospNum{};
    QLineEdit* txtIDnum{};
    QLineEdit* txtDoctorID{};
    QPushButton* cmdDoctor{};
    QLineEdit* txtDoctor{};
    QGroupBox* fraExams{};
    ui::FlexGrid* grdTable{};
    QLineEdit* txtEntry{};
    QLabel* lblRevenuecodes{};
    ui::FlexGrid* grdRevenue{};
    QCheckBox* chkStat{};
    QLineEdit* txtGross{};
    QLineEdit* txtRemarks{};
    QLineEdit* Text1{};
    QPushButton* cmdDelete{};
    QPushButton* cmdSave{};
    QPushButton* cmdSavePrint{};
    QPushButton* cmdPackage{};
    QPushButton* cmdExit{};
    QTimer* Timer1{};
    QLabel* lblMessageRates{};

    ui::EntryGrid& entry() { return *m_entry; }

    // Shared with the lookups.
    double OnHandQty = 0;
    bool InventorySwitch89On = false;
    bool StockItemPicked = false;
    /// The number of the last save.
    QString AssessmentNumber;

    void Form_Load();
    void Form_Activate();
    bool QualifiedRow(int row) const;

    void cmdDoctor_Click();
    void txtDoctor_Enter();
    void cmdDelete_Click();
    void cmdPackage_Click();
    void chkStat_Click();
    void cmdSave_Click();
    void cmdSavePrint_Click();
    void Timer1_Timer();

    /// Enter in the entry box, by the current column.
    bool enterStep(int col);
    bool ProcessEntryCell(QString code, bool isDoctorLine);
    bool LookupChargeCode(QString& code);
    bool EnterDoctorFee(QString& code);
    bool IsExamSelected(int row, const QString& dept, const QString& code) const;
    bool Check_LocationID(const QString& revenueID);
    bool LookupSupply(QString& code);
    void GetStockOnHand(const QString& itemID, const QString& locationID);
    bool Check_Code(const QString& code) const;
    bool IsSupplyUnique(const QString& dept, const QString& code, int row) const;
    void ApplyStatRate();
    void ComputeGrossTotal();
    void CheckFixedHoliday();
    void CheckWeekendRate();

    /// Checks, access validation, then the number and every line in one
    /// transaction; true when the assessment was written, or an earlier try of it
    /// found stored (when it was changed since, what it does not hold stays on screen).
    bool SaveAssessment(QString& number);
    assessment::Assessment collect() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    QString cell(int col) const;
    void set(int col, const QString& value);
    void lock(int col, bool locked);
    void enterCell();
    void PositionEntryBox();
    void HideEntryBox();
    void MoveToNextEntryColumn();
    void moveOn();
    void moveQuietly(int row, int col);
    bool saveWithLines(QString& number);
    bool deptStep();
    bool priceStep();
    bool quantityStep();
    bool amountStep();
    bool inventoryStep(const QString& dept);
    void specimenStep(bool writeSection);
    void LoadRevenueCodeList();
    void InitChargeGrid();
    void enableButtons(bool on);

    std::unique_ptr<ui::EntryGrid> m_entry;
    std::unique_ptr<clsRevenueCode> m_revenue;
    session::SaveOf<assessment::Assessment>* m_save{};   ///< the assessment's save, under a key of its own
    bool m_activated = false;
    bool m_stockItemFound = false;   // the last lookup's stock step found its item
    bool m_refusalTold = false;      // the last lookup refused its code with a message of its own
    bool m_codeNotFound = false;     // the last lookup's search found nothing for the code
    QString m_specimenAskedFor;      // the exam code the last lookup asked the specimen for
    std::function<void()> m_afterStep;   // where an accepted step goes, when not on to the next cell
    // The stored assessments whose doctor and remarks the next save changes (changed
    // since a try that was found stored).
    QStringList m_headerOn;
    // Lines are left on screen after an earlier try was found stored: the window stays open for them.
    bool m_leftOnScreen = false;
    session::WindowSave::StoredSince keepWhatTheAssessmentDoesNotHold();
};
