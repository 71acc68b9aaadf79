#pragma once
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QFrame;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMenu;
class QPushButton;
class QStatusBar;
class frmHemoPatients;
namespace app { class DesignTimer; }
namespace ui { class AssistantCharacter; class SingleInstance; }

/// The unit's main window and the program's start window: an MDI frame with the
/// selected-patient panel and command buttons in its top strip, the menus, and
/// the assistant character that announces discharge notices. Its start-up signs
/// the user in and fills the session; closing it ends the program.
class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    /// The start-up. True when the window is ready to be shown; false when the
    /// program is to end (anything the user must know has been shown), with
    /// exitCode(): 0 when the user gave up or another copy runs, 1 on a failure.
    bool Form_Load();
    int exitCode() const { return m_exitCode; }

    /// The desktop session is ending: over typed work still open, asks (when the
    /// session lets it ask, `allowsInteraction`) whether to end the program; Yes
    /// closes the windows with their work given up. False when the session's end is
    /// to be cancelled: the user said No, or typed work is open and no one may be asked.
    bool sessionMayEnd(const std::function<bool()>& allowsInteraction);

    /// The folder of the program's files (background picture, character file,
    /// reports): the executable's folder unless another is set.
    static QString programFolder();
    static void setProgramFolder(const QString& folder);
    /// The folder of the single-instance lock; empty for the user's runtime folder.
    static void setInstanceLockFolder(const QString& folder);

    /// The hospital row's second read; true when there was a row.
    bool GetHospitalInfo();

    /// The unit's patient list; loaded (not shown) when it is not loaded yet.
    frmHemoPatients* patientList();
    /// Shows the patient list, maximised when asked.
    void showPatientList(bool maximised);
    /// Fills the patient list with the unit's registrations.
    void LoadPatientList();
    void ShowLoading();
    void HideLoading();

    /// The discharge notice action of the menu item and of the character.
    void mnuDischargeNotice_Click();
    /// The discharge-notice check: shows the character and announces open
    /// notices, or hides it when there are none.
    void tmrNotice_Timer();
    void AnnounceDischargeNotice();

    // The frame
    QWidget* Picture1{};
    QMdiArea* mdiArea{};
    QStatusBar* sbStatusBar{};
    QLabel* sbStatusBarPanel1{};   ///< the status bar's first panel, "Panels(1)"
    ui::AssistantCharacter* Agent1{};
    app::DesignTimer* tmrServerDateTime{};
    app::DesignTimer* Timer1{};
    app::DesignTimer* Timer2{};
    app::DesignTimer* tmrMerlin{};
    app::DesignTimer* tmrNotice{};

    // The selected-patient panel
    QFrame* fraPat{};
    QLabel* Label2{};
    QLineEdit* txtPatName{};
    QLineEdit* txtHospNum{};
    QLineEdit* txtIDnum{};
    QLineEdit* txtPatInOut{};
    QLabel* lblStatus{};
    QLineEdit* txtHemoNum{};
    QLineEdit* txtReceive{};
    QFrame* fraHidden{};
    QLineEdit* txtBillingDate{};
    QPushButton* cmdClosePatient{};

    // The command buttons
    QPushButton* cmdRegister{};
    QPushButton* cmdPatientList{};
    QPushButton* cmdCash{};
    QPushButton* cmdPostCharge{};
    QPushButton* cmdResultEntry{};
    QPushButton* cmdDatasheet{};
    QPushButton* cmdPharmacy{};
    QPushButton* cmdCSRRequest{};

    // File
    QMenu* mnuFile{};
    QAction* mnuPatientList{};
    QAction* mnuCashAssessment{};
    QAction* mnuPostCharge{};
    QAction* mnuLedger{};
    QAction* mnuReceivable{};
    QAction* mnuReceivableEntry{};
    QAction* mnuReceivableEntryList{};
    QAction* mnuUserSetting{};
    QAction* mnuExit2{};
    // Request
    QMenu* mnuRequest{};   ///< "mnuRequest(1)"
    QAction* mnuAssessment{};
    QAction* mnuSep3{};
    QAction* mnuHemoTransac{};
    QAction* mnuCash{};
    QAction* mnusep{};
    QAction* mnuExit{};
    // Results
    QMenu* mnuResult{};
    QAction* mnuResultEntry{};
    QAction* mnuRandomResult{};
    QAction* mnuSep2{};
    QAction* mnuResultInquiry{};
    // Reports
    QMenu* mnuReport{};
    QMenu* mnuA{};
    QAction* mnuReportAudit{};
    QAction* mnuAuditIn{};
    QAction* mnuAuditOut{};
    QAction* mnuAuditCash{};
    QMenu* mnuPerItem{};
    QAction* mnuMisc{};
    QAction* mnuStocks{};
    QMenu* mnuMonth{};
    QAction* mnuReportMonthly{};
    QAction* mnuMonthIn{};
    QAction* mnuMonthOut{};
    QAction* mnuMonthCash{};
    QAction* mnuComm{};
    QAction* mnuDaily{};
    QAction* mnuReportDailyTrans{};
    QAction* mnuMonthTrans{};
    QAction* mnuReportAdjustment{};
    QAction* mnuCensus{};
    QAction* mnuLogbook{};
    QMenu* mnuStockReport{};
    QAction* mnuSupplies{};
    QAction* mnuMedS{};
    QAction* mnuOnHand{};
    QAction* mnuHemoPriceList{};
    QAction* mnuseparators{};
    // Patient's Ledger (a menu without items)
    QAction* mnuMLedger{};
    // Data Entries
    QMenu* mnuEntries{};
    QAction* mnuCF4{};
    // Maintenance
    QMenu* mnuMaintenance{};
    QAction* mnuBuildPack{};
    QAction* mnuMachine{};
    QAction* mnuDischargeNotice{};
    QAction* mnuReportStatus{};
    QAction* mnuViewResults{};
    QAction* mnuChange{};
    QAction* mnuSetup{};
    QAction* mnuUserLogs{};
    QAction* mnuNursePending{};
    QAction* mnuRequestCancel{};
    QAction* mnuCSRMenu{};
    QAction* mnuLock{};
    QAction* mnuSysUpdates{};
    QActionGroup* mnuMaintenanceItems{};   ///< every Maintenance item but Lock: the maintenance right's
    // Menus without items
    QAction* mnuPrevious{};
    QAction* mnuAbout{};

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildFrame();
    void buildPanel();
    void buildMenus();
    /// Runs fn; a failure is shown to the user and leaves the window usable.
    void guarded(void (frmMain::*fn)());
    void onClick(QPushButton* button, void (frmMain::*fn)());
    void onTrigger(QAction* action, void (frmMain::*fn)());

    /// Before the program ends, by any road: the working windows still open close
    /// first, asked over their typed work in one question (naming each window);
    /// true when they have closed (No keeps every window as it was).
    bool mayEndTheProgram();
    /// A quit asked of the application (the platform's, a session's die) goes the
    /// main window's road first.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Start-up after the single-instance check; false when the program is to end.
    bool startUp();
    // The login record that ends the sign-in; false when the user gave up signing in again.
    bool writeLoginRecord();
    void loadBackgroundPicture();
    QString versionCaption() const;
    void Timer1_Timer();

    // The panel's buttons
    void cmdRegister_Click();
    void cmdPatientList_Click();
    void cmdCash_Click();
    void cmdPostCharge_Click();
    void cmdResultEntry_Click();
    void cmdDatasheet_Click();
    void cmdClosePatient_Click();
    void cmdCSRRequest_Click();
    void cmdPharmacy_Click();
    void openRequestEntry(bool pharmacy);
    QString GetRoomClassID(const QString& idNum);
    bool IsCompanyAccount(const QString& idNum);

    // The menus
    void mnuPatientList_Click();
    void mnuLedger_Click();
    bool ledgerPatientChosen();
    void mnuReceivable_Click();
    void mnuReceivableEntry_Click();
    void mnuReceivableEntryList_Click();
    void mnuUserSetting_Click();
    void mnuExit2_Click();
    void mnuHemoTransac_Click();
    void mnuCash_Click();
    void mnuExit_Click();
    void mnuResultEntry_Click();
    void mnuResultInquiry_Click();
    void mnuMonthTrans_Click();
    void mnuSupplies_Click();
    void mnuMedS_Click();
    void mnuOnHand_Click();
    void mnuHemoPriceList_Click();
    void mnuMLedger_Click();
    void mnuCF4_Click();
    void mnuMachine_Click();
    void mnuReportStatus_Click();
    void mnuViewResults_Click();
    void mnuChange_Click();
    void mnuSetup_Click();
    void mnuUserLogs_Click();
    void mnuNursePending_Click();
    void mnuRequestCancel_Click();
    void mnuCSRMenu_Click();
    void mnuLock_Click();
    void mnuSysUpdates_Click();
    void mnuPrevious_Click();
    void connectReportRange(QAction* item, int reportType, const QString& whatReport, bool modal);
    void passwordGateThen(void (*openWindow)(QWidget* parent));

    void Agent1_DblClick(const QString& characterId, int button, int shift, int x, int y);

    std::unique_ptr<ui::SingleInstance> m_instance;
    QPointer<frmHemoPatients> m_patients;
    int m_exitCode = 0;
    bool m_ending = false;   ///< the user let the program end: what closes now asks nothing more
};
