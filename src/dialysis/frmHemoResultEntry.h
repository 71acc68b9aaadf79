#pragma once
#include <QDialog>
#include <QPointer>
#include <QVariant>

#include <array>

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
namespace db { class Recordset; }
namespace ui { class FlexGrid; }

/// The door to the treatment sheets. In entry mode (ResultEntryMode
/// "RESULTENTRY") it lists the log-book entries that wait for a sheet; a
/// double-click opens a new sheet for one. In inquiry mode it lists the stored
/// sessions by last name; a double-click or "Select" reopens one. Which sheet
/// opens is the unit's TreatmentSheetVersion: 0 the hemodialysis sheet, any
/// other the treatment sheet. Shown modally with exec().
class frmHemoResultEntry : public QDialog {
    Q_OBJECT
public:
    explicit frmHemoResultEntry(QWidget* parent = nullptr);

    /// The layout the main window gives an inquiry: the result list alone.
    void layOutForInquiry();

    QGroupBox* fraSearch{};
    QLabel* Label4{};
    QGroupBox* Frame3{};
    std::array<QRadioButton*, 2> optType{};   ///< "optType(0)" In-Patient, "optType(1)" Out-Patient
    QLineEdit* txtreqnum{};
    QLabel* Label2{};
    QLineEdit* txtSearch{};
    QLabel* Label3{};
    QDateEdit* dtAdmDate{};
    QPushButton* cmdSearch{};
    QGroupBox* fraPT{};
    QGroupBox* Frame2{};
    ui::FlexGrid* MSHKidneyPatient{};
    QGroupBox* Frame1{};
    ui::FlexGrid* MSHFlexKidneyList{};
    QLabel* Label1{};
    std::array<QPushButton*, 2> cmdExit{};    ///< "cmdExit(0)" &Exit, "cmdExit(1)" Select
    QGroupBox* fraGuide{};
    QLabel* lblGuide{};
    QLabel* Picture1{};

    QString PatientTypeCode;

    // Kept for whoever hands the picker its grids; nothing reads them here.
    QObject* SourceGrid() const { return m_sourceGrid; }
    void setSourceGrid(QObject* grid) { m_sourceGrid = grid; }
    QObject* PackageGrid() const { return m_packageGrid; }
    void setPackageGrid(QObject* grid) { m_packageGrid = grid; }

private:
    void Form_Load();
    void cmdSearch_Click();
    void txtSearch_Change();
    void ListDialysisPatients();
    void optType_Click(int index);
    void MSHKidneyPatient_Click();
    void MSHFlexKidneyList_Click();
    void MSHKidneyPatient_DblClick();
    void MSHFlexKidneyList_DblClick();
    void cmdExit_Click(int index);

    bool entryMode() const;
    void shapePatientList();
    void clearPatientList();
    void shapeResultList(const std::array<int, 6>& widths);
    void searchResults();
    void headResultList();
    void bindResults(const db::Recordset& rs);
    bool hasResultRow() const;

    QPointer<QObject> m_sourceGrid;
    QPointer<QObject> m_packageGrid;
    QVariantList m_patientsListed;   ///< the search whose patients the patient list shows
};
