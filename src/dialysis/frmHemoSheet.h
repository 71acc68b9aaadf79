#pragma once
#include <QDialog>
#include <QStringList>

#include <array>
#include <optional>

#include "dialysis/clsSaveTreatmentRecord.h"
#include "session/WindowSave.h"

class QCheckBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
namespace ui { class CellEditor; class FlexGrid; }

/// The hemodialysis sheet: the treatment record of one dialysis session of one
/// patient. The dialysis session component says which session (its numbers) and
/// whether the sheet is new (Dialysis true) or stored; a stored sheet is loaded
/// through the shared treatment record. Save copies the sheet into that record
/// and stores it with the patient's dialysis master file; Print does the same
/// and shows the dialysis load report. Closing a sheet with entries that were
/// not saved asks first. Shown modally with exec().
class frmHemoSheet : public QDialog {
    Q_OBJECT
public:
    explicit frmHemoSheet(QWidget* parent = nullptr);
    ~frmHemoSheet() override;

    // Title bar
    QFrame* Frame2{};
    QLabel* Picture1{};
    QLabel* Label2{};
    QLabel* Label3{};

    // Patient header
    QGroupBox* fraName{};
    std::array<QLabel*, 3> lblName{};
    std::array<QLineEdit*, 3> txtName{};
    QGroupBox* fraInf{};
    std::array<QLabel*, 1> lblInf{};
    std::array<QDateEdit*, 1> dtpDate{};
    QLabel* lblBirthDate{};
    QLineEdit* txtBirthDate{};   ///< the patient's birth date, shown apart from the sheet's date
    QGroupBox* fraHospital{};
    std::array<QLabel*, 9> lblHospital{};
    std::array<QLineEdit*, 7> txtHospital{};
    QPushButton* cmdSearch{};

    // Dialysis data and the physician's order
    QGroupBox* Frame3{};
    std::array<QLabel*, 63> lblHemo{};
    std::array<QLineEdit*, 20> txtHemodialysis{};        ///< "txtHemodialysis(0)" to "(19)"
    QPlainTextEdit* txtPhysiciansOrder{};                ///< "txtHemodialysis(20)"
    QPlainTextEdit* txtSignificantData{};                ///< "txtHemodialysis(21)"

    // Tabs
    QGroupBox* Frame4{};
    QTabWidget* SSTab1{};
    QFrame* Frame1{};
    QFrame* Frame7{};
    QFrame* Frame8{};
    QGroupBox* Frame5{};
    QGroupBox* Frame6{};
    ui::FlexGrid* flxDialysis{};
    ui::FlexGrid* flxDialysis1{};
    ui::FlexGrid* flxDialysis2{};
    QCheckBox* AutoReturn{};
    QCheckBox* AutoReturn1{};
    QCheckBox* AutoReturn2{};
    QLabel* Label1{};
    QLabel* Label4{};

    std::array<QLineEdit*, 41> txtPreDialysis{};
    std::array<QCheckBox*, 3> chkArrived{};
    std::array<QCheckBox*, 3> chkGait{};
    std::array<QCheckBox*, 5> chkLOC{};
    std::array<QCheckBox*, 3> chkNVE{};
    std::array<QCheckBox*, 6> CHKBreathing{};
    std::array<QCheckBox*, 3> chkLungs{};
    std::array<QCheckBox*, 3> chkHeart{};
    std::array<QCheckBox*, 5> chkEdema{};
    std::array<QCheckBox*, 3> chkEmotional{};
    std::array<QCheckBox*, 3> chkSleep{};
    std::array<QCheckBox*, 3> chkAppetite{};
    std::array<QCheckBox*, 2> chkAccess{};
    std::array<QCheckBox*, 2> chkcomplaints{};
    std::array<QCheckBox*, 2> chkTreatment{};
    std::array<QCheckBox*, 2> chkPX{};
    std::array<QCheckBox*, 3> chkDischarge{};
    QCheckBox* chkAccessCare{};
    QCheckBox* chkEPO{};

    std::array<QPushButton*, 3> cmdDialysis{};   ///< "&Close", "&Save"/"&Update", "&Print"

    // The grids' cell editors (boxes T1, T2, T3).
    ui::CellEditor* editorT1{};
    ui::CellEditor* editorT2{};
    ui::CellEditor* editorT3{};

    /// Closes the sheet; with entries that were not saved, only after a Yes.
    void reject() override;

    /// What one try of the sheet's save sends: the session's treatment record as
    /// the sheet filled it.
    struct SentSheet {
        clsSaveTreatmentRecord record;
    };
    /// A try as the matching of stored tries reads it: every field the sheet
    /// shows and saves, named as the nurse reads it ("the Wt. Pre HD").
    session::Tried tried(const SentSheet& sent) const;

private:
    void buildHeader();
    void buildDialysisData();
    void buildOrderTab();
    void buildAssessmentTab();
    void buildEvaluationTab();

    void Form_Load();
    void fillHeader();
    void loadStoredSheet();
    void shapeGrids();
    void checkReadingsAsTyped();
    void setUpGrids();
    void showPatientMaster();
    void cmdDialysis_Click(int index);
    bool saveSheet();
    session::SaveOf<SentSheet>* m_save{};   // the sheet's save, known by its own key
    void printSheet();
    void cmdSearch_Click();
    void focusField(int fieldNumber);
    QStringList shownValues();
    session::WindowSave::StoredSince storedSince(const SentSheet& sent);
    void nameFields();

    QCheckBox* makeCheck(QWidget* parent, const char* array, int index, const char* caption, int left, int top, int width);

    QStringList m_shown;   ///< the record's values as the sheet was opened, to tell what was typed
    bool m_nothingLeft = false;   ///< an earlier try found stored holds all that is on screen
    /// The record as a stored try wrote it: the next save changes it only while it is so.
    std::optional<clsSaveTreatmentRecord> m_storedTry;
    QStringList m_fieldNames;   ///< each field's name as the nurse reads it, by field number - 1; empty: not typed
};
