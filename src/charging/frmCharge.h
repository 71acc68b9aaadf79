#pragma once
#include <QDateTime>
#include <QDialog>
#include <QPointer>
#include <QList>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <utility>

#include "platform/ui/MsgBox.h"

class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
namespace ui { class FlexGrid; }
namespace db { class Recordset; }
namespace hospitaldb { struct Read; }
namespace session { class WindowSave; }
namespace charging {
class ChargeEntryGrid;
class SlipSave;
struct Charge;
struct ChargeContext;
struct ChargeLayout;
struct ListedCharge;
struct Refusal;
enum class PickerCaller;
enum class PriceRule;
}

// "Post Charge": the current patient's charge lines are entered in the entry
// grid, posted under one charge slip by an authorised user and printed; the
// charges already entered are listed, reprinted and cancelled line by line.
class frmCharge : public QDialog, public ui::TypedWorkAccount {
    Q_OBJECT
public:
    /// The main window's patient type and number are read by the load, as the
    /// window reads the main window's boxes.
    frmCharge(const QString& mainPatInOut, const QString& mainIdNum, QWidget* parent = nullptr);
    ~frmCharge() override;

    /// The main window's patient type ("I" or "O") and admission or visit number.
    QString MainPatInOut;
    QString MainIdNum;

    /// The lines typed and not saved; without a line, the slip's other boxes typed (its doctor).
    QString typedWorkNotSaved() const override;

    QLineEdit* txtPxName{};
    QLineEdit* txtHospNum{};
    QLineEdit* txtIDnum{};
    QLineEdit* txtDoctorID{};
    QPushButton* cmdDoctor{};
    QLineEdit* txtDoctor{};
    QLineEdit* txtDoctorID2{};
    QPushButton* cmdDoctor2{};
    QLineEdit* txtDoctor2{};
    ui::FlexGrid* mshflexEntry{};
    QLineEdit* txtEntry{};
    QGroupBox* fraMessage{};
    QLabel* lblMessage{};
    QGroupBox* Frame4{};
    QLineEdit* txtTotal{};
    QTabWidget* SSTab1{};
    QGroupBox* fraList{};
    ui::FlexGrid* mshflexList{};
    std::array<QLabel*, 2> lblLabel{};
    QGroupBox* fraPackage{};
    ui::FlexGrid* mshflexPackage{};
    ui::FlexGrid* mshflexPackageList{};
    QPushButton* vkcmdHelpCode{};
    QPushButton* vkbtnHemoPckge{};
    std::array<QPushButton*, 9> vkCommand1{};    ///< 5 Print/Save, 0 Save, 8 Delete, 3 List, 2 Exit
    std::array<QPushButton*, 2> vkcmdOption{};   ///< 0 Re-print ChargeSlip, 1 Cancel Charges
    QGroupBox* fraDept{};
    ui::FlexGrid* grdRevenue{};
    QLineEdit* txtRoomid{};
    QLineEdit* txtPackageID{};
    QLineEdit* txtPackRefNum{};
    QLabel* lblDeptCode{};
    QGroupBox* fmSenior{};   ///< "Senior Citizen", shown for a senior citizen

    charging::ChargeEntryGrid& entry() { return *m_entry; }

    void Form_Load();
    void Get_Charges();
    void Get_Charges(const db::Recordset& charges);
    void LoadColor();
    void vkCommand1_Click(int index);
    void vkcmdOption_Click(int index);
    void mshflexList_Click();
    void vkbtnHemoPckge_Click();
    void Get_PackageCharges();
    void Get_PackageCharges(const db::Recordset& packages);
    void mshflexPackage_Click();
    void mshflexPackage_DblClick();
    void LoadColorPackage();
    /// The package lines grid's row is an item of a package line's breakdown.
    bool isBreakdownRow(int row) const;
    void mshflexPackageList_Click();
    void mshflexList_MouseDown(int button, int shift, int x, int y);
    /// The package line last clicked in the package lines grid.
    const QString& SelectedPackageLineID() const { return m_selectedPackageLineID; }

protected:
    /// The engine in another mode: its grid layout and price rule. The load
    /// step does not run; the mode's constructor runs it when its own controls exist.
    frmCharge(const charging::ChargeLayout& layout, charging::PriceRule rule, QWidget* parent);
    /// The road of the slip's saves (see charging::SlipSave).
    session::WindowSave& saveRoad() const { return *m_save; }

    // What a mode decides.
    /// The load step's patient part: the patient handed over, then what the
    /// window shows of the patient (the stay's doctor, the senior citizen's
    /// frame) from its reads, which go with the load step's own.
    virtual void loadPatient();
    virtual QList<hospitaldb::Read> patientReads() const;
    virtual void showPatient(const QList<db::Recordset>& read);
    /// The patient, doctors and settings a posting or cancellation works with.
    virtual charging::ChargeContext context() const;
    /// Prints the slip of the posting just made.
    virtual void printPostedSlip();
    /// Prints a copy of the slip of a listed line.
    virtual void reprintSlip(const charging::ListedCharge& line);
    virtual charging::PickerCaller pickerCaller() const;
    /// Whether a line is priced for an inpatient, and the number whose
    /// PhilHealth membership the formulary test reads.
    virtual bool pricedAsInpatient() const;
    virtual QString formularyIdNum() const;
    /// The login remark of "&Print/Save".
    QString m_printSaveRemark = QStringLiteral("Click Print/Save Button On Charge-Entry;");

    void LoadPatientRoom(const QString& idNum);
    void LoadPatientRoom(const db::Recordset& room);
    /// The stay's individual charges (coloured) and its packages.
    void loadEnteredCharges();
    void loadEnteredCharges(const db::Recordset& charges, const db::Recordset& packages);
    /// The reads behind them, for a load that reads them with its own.
    QList<hospitaldb::Read> chargeListReads() const;
    /// `unreadableWords`: what a slip that cannot be read says, when not the read's own words.
    void printSlip(const QString& reportFile, const QString& firstValue, const QString& slip, const QString& copy,
                   const QString& caption, const QString& unreadableWords = {});
    /// After a question the window stays open over: the caret back where it stood.
    void backToTheCaret();

    /// A click in the entry box hides the list commands.
    virtual void txtEntry_Click();

    void showEvent(QShowEvent* e) override;
    /// Where the caret stands when the window opens.
    virtual void focusAtOpen();
    void keyPressEvent(QKeyEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void done(int result) override;

private:
    bool runCommand(int index);
    void Form_Activate();
    void CheckCancelChargesRight(const QString& employeeCode);
    void showCancelRight(const db::Recordset& right);
    /// The load just read the cancel right: the activation that follows need not.
    bool m_cancelRightRead = false;
    /// A button of vkCommand1 at work: the activations its dialogs bring (the
    /// access validation, a message) read the cancel right once, at its end.
    bool m_commandRunning = false;
    bool m_activatedInCommand = false;
    QDateTime m_postedAt;   ///< when the last posting wrote its rows
    void build(const charging::ChargeLayout& layout, charging::PriceRule rule);
    void LoadChargingCodes(const db::Recordset& codes);
    void LoadDefaultDoctor(const db::Recordset& doctor);
    void CheckSeniorCitizen(const db::Recordset& senior);
    void forgetOtherStay();
    void cmdDoctor_Click(int which);
    void txtDoctorID_Enter(int which);
    void txtDoctor_KeyPress(int& keyAscii);
    bool validateUser(bool reasonRequired);
    bool m_dropAgreed = false;   ///< the exit's question was answered: close without asking again
    /// What a save did: nothing; posted the lines on screen; or found an earlier try
    /// of them stored after they were changed since, which leaves on screen only
    /// what its slip does not hold.
    /// (StoredUnread: the stay's lists could not be read after it, which was told.)
    enum class Posted { Not, Whole, StoredBefore, StoredUnread };
    Posted saveCharges();
    /// The stay's lists read again after a posting stored on `slip`; a read that
    /// fails says that the charges are stored (and where the slip prints again).
    bool readAfterPosting(const std::function<void()>& read, const QString& slip);
    charging::ListedCharge selectedLine() const;
    void markPackageBreakdown();
    // The grids emptied, their headings and widths set.
    void clearChargeList();
    void clearPackages();
    void clearPackageList();
    void showSlipTotal(const QString& slip);
    void showRefusedLine(const charging::Refusal& refusal);

    std::unique_ptr<charging::ChargeEntryGrid> m_entry;
    std::unique_ptr<charging::SlipSave> m_slipSave;   ///< the slip's save, under a key of its own
    session::WindowSave* m_save{};   ///< its road
    QString m_selectedPackageLineID;
    QString m_packageListed;   ///< the package whose lines the package list shows
    QStringList m_stayListed;  ///< the stay (hospital and admission numbers) whose charges the lists show
    bool m_unloaded = false;
    /// The stay the window was opened for, as the session handed it over then, and
    /// the mode and price class it was opened in: every load of the window shows
    /// that stay and posts to it, whatever patient the session charges since.
    struct OpenedFor {
        QString idNum, hospNum, priceClass;
        bool receivableMode = false;
    };
    static OpenedFor handedOver();
    const OpenedFor m_openedFor = handedOver();
    QPointer<QLineEdit> m_caret;   ///< the box the nurse typed in last
    QMetaObject::Connection m_caretWatch;
};
