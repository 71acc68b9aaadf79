#pragma once
#include <QDialog>
#include <QStringList>

#include <array>

#include "session/SavedRows.h"
#include "session/WindowSave.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTextEdit;
namespace db { class Recordset; }
namespace ui { class CellEditor; class FlexGrid; }

/// The treatment sheet: one hemodialysis treatment of one patient. The picker
/// opens it for a waiting log-book entry (openNew) or for a stored sheet
/// (showStored). "&SAVE" checks the clinical numbers, stores the sheet (a new
/// one also marks its log-book entry) in one transaction and closes the window;
/// "&PRINT" shows the stored sheet's report. The header and the keys are not
/// typed into: the keys stay as the opener gave them. Closing a sheet with
/// entries that were not saved asks first. Shown modally with exec().
class frmTreatmentSheet : public QDialog {
    Q_OBJECT
public:
    explicit frmTreatmentSheet(QWidget* parent = nullptr);

    /// A new sheet for a waiting entry: the stay's header (HospNum, IdNum,
    /// PatientName, Age, Sex, CivilStatus, RoomID, AdmDate) and the entry's keys.
    void openNew(const db::Recordset& admission, const QString& refNum, const QString& itemId);
    /// A stored sheet: every field from its row.
    void showStored(const db::Recordset& sheet);

    /// The 130 values of the save, in the store's order.
    QStringList sheetValues() const;

    // Header
    QGroupBox* fraPatient{};
    QLineEdit* txtHospNum{};
    QLineEdit* txtIDnum{};
    QLineEdit* txtName{};
    QLineEdit* txtAdmDate{};
    QLineEdit* txtRoomid{};
    QLineEdit* txtTransNum{};
    QLineEdit* txtCV{};
    QLineEdit* txtAge{};
    QLineEdit* txtSex{};
    std::array<QRadioButton*, 2> optPTYPE{};
    QLineEdit* txtRefnum{};
    QLineEdit* txtItemID{};

    QGroupBox* fraDetails{};
    QTabWidget* sstabTreatment{};
    QTabWidget* SSTab1{};

    // Pre-HD
    QLineEdit* txtWT_Pre{};
    QLineEdit* txtDryWt_Pre{};
    QLineEdit* txtBP_Standing_Pre{};
    QLineEdit* txtBP_Sitting_Pre{};
    QLineEdit* txtPR_Standing_Pre{};
    QLineEdit* txtPR_Sitting_Pre{};
    QLineEdit* txtSPO2_Pre{};
    QLineEdit* txtComplaints{};
    QLineEdit* txtPallor{};
    QLineEdit* txtCyanosis{};
    QComboBox* cmbCardiac_Pre{};
    QComboBox* cmbRespiratory_Pre{};
    QComboBox* cmbMental_Pre{};
    QLineEdit* txtGCS_Pre{};
    QComboBox* cmbGI_Pre{};
    QComboBox* cmbFluid_Pre{};
    QComboBox* cmbAccess_Pre{};
    QComboBox* cmbAccess2_Pre{};

    // Post-HD
    QLineEdit* txtWT_Post{};
    QLineEdit* txtBP_Standing_Post{};
    QLineEdit* txtBP_Sitting_Post{};
    QLineEdit* txtPR_Standing_Post{};
    QLineEdit* txtPR_Sitting_Post{};
    QLineEdit* txtSPO2_Post{};
    QComboBox* cmbCardiac_Post{};
    QComboBox* cmbRespiratory_Post{};
    QComboBox* cmbMental_Post{};
    QLineEdit* txtGCS_Post{};
    QComboBox* cmbFluid_Post{};
    QComboBox* cmbAccess_Post{};

    // Settings
    QLineEdit* txtUFG{};
    QLineEdit* txtDialysisNo{};
    QLineEdit* txtDuration{};
    QLineEdit* txtMachineNo{};
    QLineEdit* txtTimeOn{};
    QComboBox* cmbTimeOn{};
    QLineEdit* txtTimeOff{};
    QComboBox* cmbTimeOff{};
    std::array<QRadioButton*, 2> optMachineTest{};
    QLineEdit* txtConductivity{};
    QLineEdit* txtTemp{};
    std::array<QRadioButton*, 2> optResTest{};
    QLineEdit* txtBath{};
    QLineEdit* txtIncorporation{};
    QLineEdit* txtDialyzer{};
    QLineEdit* txtReUse{};
    QComboBox* cmbHeparin{};

    // Treatment, doctor's order
    ui::FlexGrid* flxDialysis{};
    QCheckBox* AutoReturn{};
    ui::CellEditor* editorT1{};
    QTextEdit* txtNurseNotes{};
    QTextEdit* txtRemarks{};

    // Others
    QLineEdit* txtHGB{};
    QLineEdit* txtHCT{};
    QLineEdit* txtAntiHCV{};
    QLineEdit* txtHbSAg{};
    QLineEdit* txtAntiHBS{};
    QLineEdit* txtPrimed{};
    QLineEdit* txtInitiated{};
    QLineEdit* txtProcessed{};
    QLineEdit* txtTerminated{};
    QComboBox* cmbPaymentMode{};
    QLineEdit* txtTreatmentNum{};
    QLineEdit* txtOthers{};
    QComboBox* cmbTreatmentMode{};

    QPushButton* cmdPrint{};
    QPushButton* cmdSave{};

    /// Closes the sheet; with entries that were not saved, only after a Yes.
    void reject() override;

    /// What one try of the sheet's save sends: its 130 values in the store's order.
    struct SentSheet {
        QStringList values;
    };
    /// A try as the matching of stored tries reads it: every value the nurse
    /// types, named as she reads it ("the Weight (Pre-HD)"); the sheet's number and
    /// the employee are not typed.
    session::Tried tried(const SentSheet& sent) const;

private:
    void buildHeader();
    void buildTabs();
    void Form_Load();
    void cmbPaymentMode_Change();
    void cmdPrint_Click();
    void cmdSave_Click();
    bool checkNumbers();
    void showControl(QWidget* w);
    void markShown();
    session::WindowSave::StoredSince storedSince(const QString& number, const SentSheet& sent);
    void nameFields();

    QStringList m_shown;    ///< the values as the sheet was opened, to tell what was typed
    QString m_requestNum;   ///< the stored sheet's number; empty for a new sheet
    session::SaveOf<SentSheet>* m_save{};   // the sheet's save, known by its own key
    session::SavedRows m_opened;   ///< the stored sheet as it was opened
    bool m_openedUnread = false;   ///< a stored try's sheet could not be read: the next save reads it first
    QString m_refNum;       ///< the documented log-book entry
    QString m_itemId;
    bool m_nothingLeft = false;   ///< an earlier try found stored holds all that is on screen
    /// The values as a stored try wrote them (its number first): the next save
    /// changes that sheet only while it holds them. Empty: no stored try.
    QStringList m_storedTry;
    QStringList m_fieldNames;   ///< each value's name as the nurse reads it; empty: not typed
};
