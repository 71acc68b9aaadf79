#pragma once
#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QString>
#include <QVariant>

#include <map>
#include <optional>

#include <array>

#include "platform/db/Recordset.h"
#include "platform/ui/MsgBox.h"
#include "session/SavedRows.h"
#include "session/WindowSave.h"
#include "session/clsGlobal.h"
#include "workspace/NursingProfile.h"
#include "workspace/VitalSigns.h"
#include "workspace/orders/ExamRequestSave.h"

class QCheckBox;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class frmExamPicker;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QPlainTextEdit;
class QTextEdit;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class QWidget;
namespace ui { class FlexGrid; }
namespace hospitaldb { struct Read; }
namespace db { struct Statement; }
namespace workspace { class ResultsTabs; }

namespace workspace {
/// The session's results-list flag that reloads the clinical summary's list of
/// stays (after x-ray, ultrasound, laboratory, heart station, nuclear medicine
/// and pulmonary).
constexpr int kConfinementListFlag = 6;
/// True when the stay's bill is closed (its billing date is filled): an admission
/// for a numeric number, an outpatient visit otherwise; false when there is no row.
bool IsPatientBillingClosed(const QString& idNum);
} // namespace workspace

/// The nurse's workspace ("Clinical Procedures"): one patient's header, the chart
/// tabs and the ways to the request, discharge and billing windows. One instance
/// serves the program; opening it for another patient loads that patient afresh.
class frmFinal : public QDialog, public ui::TypedWorkAccount {
    Q_OBJECT
public:
    explicit frmFinal(QWidget* parent = nullptr);
    ~frmFinal() override;

    /// The program's workspace, created on first use.
    static frmFinal& instance();
    /// The program's workspace when it is open; null otherwise. Windows that read
    /// the chart patient see no patient without one.
    static frmFinal* openInstance();

    /// Shows the workspace for the session's current patient: loads it unless it
    /// is already open for that very patient, in which case it only comes forward.
    void openForCurrentPatient(bool modal);
    bool isLoaded() const { return m_loaded; }
    /// The stay's patient type and price class, as the workspace loaded them: its
    /// orders and its Post Charge take these, whatever patient the session is handed since.
    const QString& patientType() const { return m_patientType; }
    const QString& priceClass() const { return m_priceClass; }
    /// Closes the workspace: its header timer stops and the saved-requests flag drops.
    void Unload();
    /// The examination orders not yet sent, then the vital signs typed and not saved.
    QString typedWorkNotSaved() const override;

    /// Takes the patient from the session and loads every tab but the header,
    /// whose timer is started.
    void Form_Load();
    /// The header of the patient in txtId: clears it, then reads the admission or
    /// the visit as the opener's patient type says.
    void LoadPatientHeader();
    /// The account boxes from the stay's account.
    void LoadAccountName();
    void LoadAccountName(const db::Recordset& account);
    /// The vital-sign history of the admission in txtId, one grid row per record.
    void Get_VitalSigns();
    void Get_VitalSigns(const db::Recordset& rows);
    /// Navigation by index, with the account gates of each way.
    void cmdNextPatient_Click(int index);
    /// Places a window opened over the workspace below its patient header.
    static void keepHeaderInView(QWidget& window);

    // Values of the header for the prints and windows that follow.
    QString HeaderAccountNumber;
    QString HeaderFullName;
    /// The answer of the last department gate; each gate sets it afresh.
    bool DepartmentChargeAllowed = false;

    // Header
    QLineEdit *txtPatient{}, *txtId{}, *txtPno{}, *txtSex{}, *txtStatus{}, *txtDob{}, *txtAge{}, *txtRoom{}, *txtBT{};
    QLineEdit *txtDoctor1{}, *txtDoctor2{}, *txtDoctor3{}, *txtDiagnosis{}, *txtDateAdmitted{};
    QLineEdit *txtBp{}, *txtATemp{}, *txtAWt{}, *txtAdiet{}, *txtAccountNum{}, *txtAccount{};
    QPushButton* cmdPostDiet{};   ///< "Post &Diet": a new diet for this stay
    QWidget* pctMeter{};
    QLabel* lblMeter{};
    QTimer* Timer1{};
    QTabWidget* tabSSTab1{};
    std::map<int, QPushButton*> cmdNextPatient;
    QPushButton* cmdExit{};

    // Results (tab 2)
    workspace::ResultsTabs* tabSSTab2{};

    // Vital signs (tab 3)
    QLineEdit *mskBloodP{}, *mskTemp{}, *txtRespiratoryrate{}, *txtPulserate{};
    QPushButton* cmdSaveVitalSign{};
    std::map<int, QPushButton*> cmdVitalExit;
    ui::FlexGrid* mshflexProcessed3{};

    // Profile (tab 4). The first four are the header's; the nurse's notes follow.
    QLineEdit *txtADMDiagnosis{}, *txtChiefComplaints{}, *txtImpression{}, *txtMannerOfAdmission{};
    QPlainTextEdit *txtBriefHistory{}, *txtSkin{}, *txtHeadNeck{}, *txtThorax{}, *txtAbdomen{}, *txtExtremeties{};
    QPlainTextEdit *txtLympNodes{}, *txtGenitalia{}, *txtRectal{}, *txtNeurological{};
    QPlainTextEdit *txtAllergyOthers{}, *txtFMOthers{};
    QLineEdit* txtOtherPE{};
    QCheckBox* chkAllergy[12]{};
    QCheckBox* chkPh[18]{};
    QCheckBox* chkFH[8]{};
    QCheckBox* chkPSH[3]{};
    QGroupBox *Frame6{}, *Frame7{}, *Frame8{}, *Frame9{}, *Frame10{}, *Frame11{};
    QPushButton *cmdEdit{}, *cmdSaveprofile{}, *cmdEXitProfile{}, *cmdUpdate{};
    /// Reads the nursing profile of the patient in txtPno and txtId.
    void LoadPatientProfile();
    /// The profile from profileReads()' recordsets, in their order.
    void LoadPatientProfile(const QList<db::Recordset>& read);
    QList<hospitaldb::Read> profileReads() const;

    // Requests (tab 0): the catalogues, the orders grid and its save.
    QListWidget *lstListLaboratory{}, *lstListXray{}, *lstListUltra{}, *lstListOthers{};
    QPushButton *cmdLabMore{}, *cmdXrayMore{}, *cmdUltraMore{}, *cmdSave{}, *cmdDelete{};
    ui::FlexGrid* mshflexOrders{};
    /// The six department pickers, in the order PT, CT, PA, AU, NU, HS.
    std::array<frmExamPicker*, 6> pickers{};
    frmExamPicker* picker(const QString& dept) const;
    QString ClickedCatalogueItem;
    bool OrderLineFound = false;
    bool PatientMovedFlag = false;
    QString MovedToRoom;   ///< "room  -station" the last room check found; empty when not moved
    /// Fills the ten catalogues, reads the bill total and lays the empty orders grid out.
    void Form_Initialize();
    /// The same from initializeReads()' recordsets (the bill, then the catalogues).
    void Form_Initialize(const QList<db::Recordset>& read);
    QList<hospitaldb::Read> initializeReads() const;
    void initializetable();
    void FindOrderLine();
    void RemoveOrderLine();
    void mshflexOrders_DblClick();
    /// Takes the orders' line off, its item unticked in the list it came from.
    void removeOrderRow(int row);
    void printExamRequestForm(const workspace::ExamSaveResult& saved);
    session::WindowSave::StoredSince ordersStoredSince();
    workspace::ExamOrderLine orderLineAt(int row) const;
    static session::Tried ordersTried(const QList<workspace::ExamOrderLine>& lines);
    void cmdDelete_Click();
    /// The laboratory, x-ray and ultrasound lists' click on an item.
    void examList_Click(QListWidget* list, QListWidgetItem* item);
    void lstListOthers_Click(QListWidgetItem* item);
    /// The three search buttons, by department ("LB", "XR", "US").
    void cmdMore_Click(const QString& dept);
    void cmdSave_Click();
    void CheckPatientRoom();
    /// Sends the orders grid's lines; true when they were saved.
    bool SaveNurseRequests();

    // Requests sent (tab 1): three request grids, their captions and the ward reports.
    std::array<ui::FlexGrid*, 3> mshflexProcessed{};
    std::array<QLabel*, 3> lblProcessed{};
    std::map<int, QPushButton*> cmdView;
    std::array<QLabel*, 6> lblReports{};
    /// Rebuilds the three request grids from the stay's requests.
    void LoadNurseRequests();
    /// A double-click on a request grid: the pending grid's row is cancelled.
    void mshflexProcessed_DblClick(int index);
    void lblReports_Click(int index);
    void lblReports_MouseMove(int index);

    // Summary of medicines (tab 6)
    ui::FlexGrid* flxSummary{};
    std::map<int, QPushButton*> cmdSummary;
    /// The admission's saved summary, or the medicines issued while none is saved.
    void LoadSummary();
    /// 0 exit, 1 save, 2 save and print.
    void cmdSummary_Click(int index);

    // Clinical summary (tab 5)
    std::map<int, QLabel*> lblClinHEad;   ///< captions 0-8 and 10, values 9 and 12-18
    QWidget* Line1{};
    ui::FlexGrid* mshflexClin{};
    std::map<int, QPushButton*> cmdClinical;
    QTextEdit* rtbClinical{};
    QProgressBar* ProgressBarMeter{};
    /// The chart patient's particulars and stays; empties the summary.
    void LoadConfinementList();
    /// The chart's person and stay that LoadConfinementList reads, to go with the
    /// window's other reads; and the list from their answers.
    QList<db::Statement> confinementReads() const;
    void LoadConfinementList(const QList<db::Recordset>& read);
    /// The summary of the stay in the grid's current row.
    void WriteClinicalSummary();
    /// 0 writes the summary, any other index is Exit.
    void cmdClinical_Click(int index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool summaryTabKey(const QKeyEvent& key);
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void buildHeader();
    void buildTabs();
    void buildVitalSigns(QWidget* tab);
    void buildProfile(QWidget* tab);
    void limitTicks(QCheckBox* const* boxes, int count, int limit, const char* message, int index);
    workspace::NursingProfile profileTyped() const;
    // The profile's boxes as the nurse reads them, for matching a stored save.
    static session::Tried profileTried(const workspace::NursingProfile& p);
    session::WindowSave::StoredSince profileStoredSince() const;
    void cmdSaveprofile_Click();
    void setProfileEditable(bool on);
    void buildSummary(QWidget* tab);
    void buildRequests(QWidget* tab);
    void buildRequestStatus(QWidget* tab);
    void fillCatalogue(const db::Recordset& catalogue, QListWidget* list, const QString& deptText, bool common);
    void openRequestEntry(const QString& caption, const QString& dept, const QString* department);
    void buildClinical(QWidget* tab);
    void writeConfinementPatient(const QString& idNum);
    void writeConfinementResults(const QString& idNum);
    void MoveToNextSummaryCell();
    void ShowSummaryCellEditor(const QString& text);
    QList<clsGlobal::SummaryLine> summaryTyped() const;
    // The summary's lines as the nurse reads them, each known by the identity its row keeps.
    static session::Tried summaryTried(const QList<clsGlobal::SummaryLine>& lines);
    session::WindowSave::StoredSince summaryStoredSince() const;
    bool summaryChangedElsewhere();
    bool saveSummary();
    void Timer1_Timer();
    void tabSSTab1_Click(int tab);
    void Form_KeyDown(int keyCode);
    void cmdExit_Click();
    void cmdSaveVitalSign_Click();
    void clearVitalEntries();
    /// Something typed and not saved in a vital-sign box (what the load wrote, and a mask's blanks and separators, are not).
    bool vitalSignsTyped() const;
    QString closeWords();
    void clearHeader();
    void loadAdmissionHeader(const QList<db::Recordset>& read);
    void showSavedVitalSigns();
    void loadVisitDoctor();
    QDateTime headerStayAdmittedAt(const QString& idNum, const QDateTime& otherwise);
    /// The header's read of its stay's admission, while the header loads.
    std::optional<db::Recordset> m_stayAdmissionRead;
    QList<db::Statement> nurseRequestQueries() const;
    void LoadNurseRequests(const QList<db::Recordset>& read);
    void loadOutpatientHeader(const QList<db::Recordset>& read);
    bool pharmacyGate(const char* allowanceColumn);
    bool chargeGate();
    bool accountClosed();
    void printStatement();
    void OpenPharmacyEntry();
    void OpenCentralSuppliesEntry();
    void OpenChargeEntry();

    /// Each save of the workspace, known by its own key and made of its own boxes:
    /// the vital signs, the profile, the summary of medicines and the orders.
    void makeSaves();
    session::SaveOf<workspace::VitalSignEntry>* m_vitalSave{};
    session::SaveOf<workspace::NursingProfile>* m_profileSave{};
    session::SaveOf<QList<clsGlobal::SummaryLine>>* m_summarySave{};
    session::SaveOf<QList<workspace::ExamOrderLine>>* m_ordersSave{};
    /// The set of vital signs a save found stored after the boxes changed: the next save changes it.
    std::optional<workspace::StoredVitalSigns> m_vitalSetStored;

    bool m_loaded = false;
    QList<QVariant> m_pendingRequestTimes;   ///< the stored times of the pending grid's rows
    QString m_allergyCodes[12];   ///< the patient's allergy codes in stored order
    // The summary and the profile as loaded: a save tells when another workstation saved them since.
    session::SavedRows m_summaryRead;
    session::SavedRows m_profileRead;
    session::SavedRows readSummaryRows();
    QString m_patientType;   ///< the opener's CurrentPatientType, taken at load
    QString m_priceClass;    ///< the stay's class, as the header's load left it in CurrentRoomClass
    QString m_loadedIdNum, m_loadedHospNum;
    QDateTime m_stayAdmitted, m_stayDischarged;   ///< the header's stay, for its statement
    /// The vital signs the grid just read, for the header that follows in the same
    /// opening or save; taken once, then read afresh (F5).
    std::optional<db::Recordset> m_vitalRowsJustRead;
};
