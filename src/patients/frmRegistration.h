#pragma once
#include <QDate>
#include <QDialog>
#include <QString>

#include <array>
#include <utility>
#include <optional>

#include "patients/RegistrationRequest.h"
#include "platform/db/Recordset.h"
#include "session/WindowSave.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;
class QToolButton;
namespace ui { class FlexGrid; class MaskedDate; }
namespace db { class Connection; }

/// "Hemodialysis Registration": registers a patient of the hospital for dialysis,
/// or edits a registration. One request opens it (RegistrationRequest); the window
/// keeps its own mode and numbers for the whole showing, so nothing of an earlier
/// showing or of the session's current patient reaches its loads, checks or save.
class frmRegistration : public QDialog {
    Q_OBJECT
public:
    explicit frmRegistration(const patients::RegistrationRequest& request, QWidget* parent = nullptr);
    ~frmRegistration() override;

    /// True once a save has committed.
    bool saved() const { return m_saved; }

    // Top row
    QGroupBox* Frame1{};
    QLineEdit* txtLastName{};
    QLineEdit* txtFirstName{};
    QLineEdit* txtMiddleName{};
    QGroupBox* Frame7{};
    QRadioButton* optMale{};
    QRadioButton* optFemale{};
    QGroupBox* Frame8{};
    ui::MaskedDate* txtBirthDate{};
    QLineEdit* txtAge{};
    QGroupBox* Frame2{};
    QLineEdit* txtHospNum{};
    QLineEdit* txtIDnum{};
    QLineEdit* txtHemoNum{};
    QDateEdit* dtAdmDate{};
    QLineEdit* txtTimeManual{};
    QLineEdit* txtTime{};

    QTabWidget* SSTab1{};
    // "Personal Information"
    QGroupBox* Frame3{};
    QComboBox* cboCivilStatus{};
    QLineEdit* txtTelNum{};
    QLineEdit* txtMobile{};
    QLineEdit* txtEmail{};
    QLineEdit* txtNationalityID{};
    QPushButton* cmdSearchNationality{};
    QLineEdit* txtNationality{};
    QLineEdit* txtOccupation{};
    QLineEdit* txtBarangay{};
    QLineEdit* txtReligionID{};
    QPushButton* cmdSearchReligion{};
    QLineEdit* txtReligion{};
    QLineEdit* txtHouseStreet{};
    QLineEdit* txtBirthPlace{};
    QLineEdit* txtZipCode{};
    QPushButton* cmdSearchZip{};
    QLineEdit* txtZipCodeName4{};   // "txtZipCodeName(4)"
    QGroupBox* Frame9{};
    QLineEdit* txtDoctorID{};
    QPushButton* cmdDoctor{};
    QLineEdit* txtDoctorName{};
    QGroupBox* Frame4{};
    std::array<QRadioButton*, 2> optHospPlan{};
    QLineEdit* txtAccountID{};
    QPushButton* cmdSearchAccount{};
    QLineEdit* txtAccount{};
    QGroupBox* Frame5{};
    QLineEdit* txtChiefComplain{};
    QGroupBox* Frame14{};
    QLineEdit* txtPWDID{};
    ui::MaskedDate* txtPWDIDExpiration{};
    QGroupBox* Frame15{};
    QCheckBox* chkClaimant{};
    QLineEdit* txtPHICID{};
    QLineEdit* txtMedTypeID{};
    QPushButton* cmdMedType{};
    QLineEdit* txtMedType{};
    QGroupBox* frameMed{};
    QGroupBox* Frame16{};
    QLineEdit* txtSearch{};
    QPushButton* cmdSelect{};
    ui::FlexGrid* grdTable{};
    QToolButton* imgLegend1{};      // "imgLegend(1)"
    // "Physical Examination"
    QGroupBox* Frame10{};
    QPlainTextEdit* txtHistory{};
    QGroupBox* Frame11{};
    QPlainTextEdit* txtPE{};
    QGroupBox* Frame12{};
    QPlainTextEdit* txtDiagnosis{};
    QGroupBox* Frame13{};
    QPlainTextEdit* txtMedication{};

    QPushButton* vkRevoke{};
    QPushButton* vkCmdSave{};
    QPushButton* vkcmdClose{};
    // Below the visible area
    QPushButton* cmdClear{};
    QPushButton* cmdSave{};
    QPushButton* cmdClose{};
    QLabel* lblStatus{};
    QLineEdit* txtHemoRegister{};
    QTimer* Timer1{};
    QGroupBox* Frame18{};
    std::array<QLineEdit*, 17> txtText{};
    QComboBox* cmbCV{};
    ui::MaskedDate* txtExpiration{};

    // Handlers, public so that other windows and tests press them as a user would.
    void cmdClear_Click();
    void cmdEdit_Click();
    void vkcmdClose_Click();
    void cmdClose_Click();
    void vkCmdSave_Click();
    void cmdSave_Click();
    void vkRevoke_Click();
    void Timer1_Timer();
    bool ValidateRegistration();
    /// The Medicare type picker's grid for a filter.
    void LoadMedicareType(const QString& filter);

    // The hidden New button's path. Nothing in the window shows the button; the
    // members are kept small and public so that they can be called.
    void cmdMaster_Click();
    /// The stay a new registration of the person attaches to: today's open visit,
    /// else the open admission, else the latest stay (not registered from it).
    /// Sets the session's CurrentIdNum, CurrentPatientType and RegisterFromAdmission.
    void FindCurrentAdmission(const QString& hospNum);
    /// True when the person has an admission without a discharge date; it then
    /// becomes the session's CurrentIdNum, registered from the admission.
    bool FindOpenInpatientAdmission(const QString& hospNum);
    /// The person's latest admission or visit, empty when none; a found stay also
    /// sets the session's CurrentPatientType.
    QString GetLatestAdmission(const QString& hospNum);
    /// The server's time into the time boxes.
    void GetServerTime();
    /// Closes the window as it stands.
    void UnloadRegistration();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    void buildControls();
    void fitBoxesToColumns();
    void connectHandlers();
    void Form_Load();
    void Form_Activate();
    void LoadRegistrationInfo();
    void LoadPatientByCard();
    void applyPerson(const db::Recordset& rs, bool registration);
    QString GetHemoNumByIdNum(const QString& idNum);
    void LoadMedicalHistory();
    void LoadRevokeRight(const QString& employeeCode);
    void fillFromRequest();
    void setServerDateTime();
    void setPersonEditable(bool editable);
    void setCivilStatus(const QString& loaded, bool matchList);
    bool nothingToRevoke() const;
    void showRevokeForNumber();

    // Fields
    void codeLookup(int kind, bool byClick = false);
    bool txtBirthDate_Validate();
    void txtMobile_Validate(bool byClick = false);
    void optHospPlan_Click(int index);
    void chkClaimant_Click();
    void cmdMedType_Click();
    void grdTable_DblClick();

    // The save
    struct Mistyped {
        QString text;
        QString title;
        QWidget* box = nullptr;
    };
    /// The first box whose text cannot be saved as what it stands for; none when all can.
    std::optional<Mistyped> mistypedEntry() const;
    // What a press of Save looks up before its transaction, read together once at
    // its checks: the hospital row behind the server's date, the stay's active
    // registration and a new person's look-alikes (each only where it is asked).
    struct SaveReads {
        std::optional<db::Recordset> hospitalRow, registered, similar;
    };
    void readForSave();
    QDate serverDate() const;
    int ageNumber() const;
    void tellMistyped(const Mistyped& m);
    bool mobileNumberValid() const;
    /// Refused: the database refused the save or could not be reached (told), and
    /// nothing more is written now. Told: the save's failure already said what became
    /// of it (its outcome not known, or an earlier save found stored); nothing more
    /// is said of it.
    enum class SaveOutcome { Saved, NotSaved, Refused, Told };
    SaveOutcome SaveRegistration();
    void writeEditStep(db::Connection& c);
    void writeMasterUpdates(db::Connection& c);
    void writeFieldAudit();
    // The fields the edit audit compares: what each holds now, and what it held before.
    struct AuditedField {
        const char* label;
        QString now;
        QString before;
    };
    QList<AuditedField> auditedFields() const;
    // What the save writes, each named as the clerk reads it, for the words of a save found stored.
    session::Fields savedFields() const;
    // A save in doubt found stored after the entries were changed since: the window
    // edits the stored registration (see session::WindowSave::setStoredSince).
    // What one try of the registration's save sent, kept while it may be stored.
    // One record: its values are the try's header.
    struct RegistrationTry {
        session::Fields fields;
        QStringList audited;   ///< the audited fields as sent (see auditedFields)
    };
    session::WindowSave::StoredSince storedSince(const QString& reference, const RegistrationTry& sent);
    void callRegistration(db::Connection& c, const QString& procedure, const QString& registeredMark, bool yesNoClaimant);
    void audit(const QString& line);
    QString registrationLine(const QString& lead) const;
    QString accountForSave() const;
    void finishSave(bool pressList);

    const patients::RegistrationRequest m_request;
    bool m_edit = false;          // edit mode of this showing
    bool m_revokeOnOpen = false;  // the stored registration date is shown
    bool m_fromAdmission = false; // registering a stay as loaded: clearing changes nothing
    QString m_hospNum, m_idNum, m_patientType;   // the window's own patient
    QString m_storedCivilCode;    // the person's stored civil-status code
    QString RegHospNum, RegIdNum, RegHemoNum, NewOpdNumber, RegAdmDateTime;
    QDateTime m_regAdmDateTime;
    bool m_saved = false;
    bool m_inValidate = false;
    session::SaveOf<RegistrationTry>* m_save{};
    std::optional<SaveReads> m_saveReads;   // the press of Save under way
    // The audited fields as a stored try wrote them: the edit audit's before.
    std::optional<QStringList> m_storedFields;
};
