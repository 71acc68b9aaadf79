#pragma once
#include <QDialog>
#include <QStringList>

#include <array>

class QAction;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
namespace ui { class FlexGrid; }

/// "Hemo Patient Searching": the unit's earlier dialysis registrations of
/// inpatients or outpatients, by last name, hospital number or admission number
/// and, optionally, the day registered. A click makes a registration the
/// session's current patient (the main window's panel stays as it is); a
/// double-click also prints its statement of account.
class frmPreviousPatient : public QDialog {
    Q_OBJECT
public:
    explicit frmPreviousPatient(QWidget* parent = nullptr);

    std::array<QLineEdit*, 3> txtSearch{};        ///< last name, hospital number, admission number
    std::array<QPushButton*, 2> Command1{};       ///< "Command1(0)" "&Search", (1) "&Refresh"
    std::array<QRadioButton*, 2> optPatientType{};
    QCheckBox* chkAdmDate{};
    QGroupBox* fmAdmDate{};
    QDateEdit* dtpDateRegistered{};
    ui::FlexGrid* mshflexList{};
    QLabel* lblRecNum{};
    QLineEdit* txtHospNum{};
    QAction* mnuPL{};

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Form_Load();
    void txtSearch_Change(int index);
    void txtSearch_KeyPress(int index, int& keyAscii);
    void chkAdmDate_Click();
    void optPatientType_Click();
    void Command1_Click(int index);
    void LoadPreviousRegistrations();
    void mshflexList_EnterCell();
    void mshflexList_Click();
    void mshflexList_KeyPress(int& keyAscii);
    void mshflexList_DblClick();
    void PickRegistration();
    void PrintPatientLedger();
    void mnuPL_Click();
    bool mayOpenLedger();

    bool m_loading = false;
    QStringList m_listed;   ///< the search (patient type, the three boxes, date) whose registrations the list shows
    void forgetPick();      ///< no registration is the current patient, the counter is empty
    void clearList();       ///< the list emptied, with the search's headings
};
