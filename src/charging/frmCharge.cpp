#include "frmCharge.h"

#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>

#include <utility>

#include "charging/CancelLine.h"
#include "charging/ChargeEntryGrid.h"
#include "charging/clsBuildPack.h"
#include "charging/frmListPackage.h"
#include "charging/frmListPackageCharges.h"
#include "charging/ChargePosting.h"
#include "charging/Pricing.h"
#include "charging/SlipSave.h"
#include "charging/StoredCharges.h"
#include "hospitaldb/procedures/Reads.h"
#include "platform/components/Brenmark_clsCodeSearch.h"
#include "platform/components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "platform/text/Format.h"
#include "platform/text/Val.h"
#include "platform/ui/BoxKeys.h"
#include "platform/ui/BoxLength.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "reports/ReportHelpers.h"
#include "session/AuditTrail.h"
#include "session/Session.h"
#include "session/Settings.h"
#include "session/SharedComponents.h"
#include "session/Tirranel_clshemomain.h"
#include "session/UserRights.h"
#include "session/WindowSave.h"
#include "session/clsUserLogs.h"
#include "session/frmUserValidation.h"

namespace {

constexpr auto kGetDoctor = "HemoDialysis..spHemo_GetDoctor";
constexpr auto kChargingCodes = "Hemodialysis..spKidney_ChargingCodes";
constexpr auto kListCharges = "Hemodialysis..List_All_KidneyCharges";
constexpr auto kPackageCharges = "Hemodialysis..Get_Package_Charges";
constexpr auto kSlipTotal = "Hemodialysis..List_All_KidneyCharges_TotalAmountPerChargeSlip";
constexpr auto kPatientRoom = "select RoomID from Patient_Data..tbPatient where IdNum = ?";
constexpr auto kCancelRight = "select isCancelCharges from HEMODIALYSIS..tbHemoUserSetting where EmpID = ?";
constexpr auto kSlipReport = "Chargeslip.RPT";

const QString kPackageFormat =
    QStringLiteral("  |<Package ID. |< Package Name   |<Amount     |<ChargeSlip ");
const QString kPackageListFormat = QStringLiteral(
    "  |<Dept. |<Item. #|< Item   Description    |<QTY|<Amount |<ChargeSlip |<Initial |< Location # |<Dosage |<PackageID");
// The package lines grid's hidden columns: the dosage a stock reversal carries
// back, the line's source and row (12, 13), and the mark of a package line's
// breakdown item.
constexpr int kStockDosageCol = 11, kBreakdownCol = 14;
const QString kListFormat =
    QStringLiteral("  |<Dept. |<Item. #|< Item   Description    |<QTY|<Amount |<ChargeSlip |<Initial |< Location # |<Dosage ");

// A reversed line (a negative amount) shows in yellow green on navy.
void colourReversedLines(ui::FlexGrid* grid) {
    grid->setRedraw(false);
    for (int r = 1; r < grid->Rows(); ++r) {
        const QString amount = grid->TextMatrix(r, 5);
        if (amount.isEmpty() || !(text::Val(amount) < 0)) continue;
        for (int c = 0; c < grid->Cols(); ++c) {
            grid->gridModel()->setCellBackColor(r, c, QColor(40, 247, 221));
            grid->gridModel()->setCellForeColor(r, c, QColor(0, 0, 128));
        }
    }
    grid->setRedraw(true);
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption, int left, int top, int width = 1935) {
    auto* b = ui::make<QPushButton>(parent, name, left, top, width, 495);
    b->setText(caption);
    b->setAutoDefault(false);
    return b;
}

QLineEdit* box(QWidget* parent, const QString& name, int left, int top, int width, bool readOnly) {
    auto* b = ui::make<QLineEdit>(parent, name, left, top, width, 315);
    b->setReadOnly(readOnly);
    return b;
}

QLabel* label(QWidget* parent, const QString& name, const QString& caption, int left, int top, int width) {
    auto* l = ui::make<QLabel>(parent, name, left, top, width, 255);
    l->setText(caption);
    return l;
}

} // namespace

frmCharge::frmCharge(const QString& mainPatInOut, const QString& mainIdNum, QWidget* parent)
    : QDialog(parent), MainPatInOut(mainPatInOut), MainIdNum(mainIdNum) {
    build(charging::chargeLayout(), charging::PriceRule::Charge);
    Form_Load();
}

frmCharge::frmCharge(const charging::ChargeLayout& layout, charging::PriceRule rule, QWidget* parent)
    : QDialog(parent) {
    build(layout, rule);
}

void frmCharge::build(const charging::ChargeLayout& layout, charging::PriceRule rule) {
    setObjectName(QStringLiteral("frmCharge"));
    ui::keepOpenOnEscape(this);   // Escape drops nothing typed: the window closes by its own buttons
    setWindowTitle(QStringLiteral("Post Charge"));
    setModal(true);
    setFixedSize(ui::twips(16530), ui::twips(8980));

    label(this, QStringLiteral("Label1"), QStringLiteral("Patient Name : "), 120, 150, 1300);
    txtPxName = box(this, QStringLiteral("txtPxName"), 1440, 120, 4200, true);
    label(this, QStringLiteral("Label2"), QStringLiteral("Hosp #: "), 5800, 150, 700);
    txtHospNum = box(this, QStringLiteral("txtHospNum"), 6500, 120, 1400, true);
    label(this, QStringLiteral("Label3"), QStringLiteral("Adm #: "), 8050, 150, 700);
    txtIDnum = box(this, QStringLiteral("txtIDnum"), 8750, 120, 1400, true);
    fmSenior = ui::make<QGroupBox>(this, QStringLiteral("fmSenior"), 10400, 30, 1900, 450);
    label(fmSenior, QStringLiteral("Label5"), QStringLiteral("Senior Citizen"), 120, 120, 1660);
    fmSenior->hide();
    label(this, QStringLiteral("Label4"), QStringLiteral("Requesting Doctor 1: "), 120, 570, 1700);
    txtDoctorID = box(this, QStringLiteral("txtDoctorID"), 1900, 540, 1100, false);
    // The pick buttons are as high as their boxes: the entry grid starts right below them.
    cmdDoctor = button(this, QStringLiteral("cmdDoctor"), QStringLiteral(". . ."), 3020, 540, 450);
    cmdDoctor->resize(cmdDoctor->width(), ui::twips(315));
    txtDoctor = box(this, QStringLiteral("txtDoctor"), 3500, 540, 3600, true);
    label(this, QStringLiteral("Label7"), QStringLiteral("Requesting Doctor 2: "), 7300, 570, 1700);
    txtDoctorID2 = box(this, QStringLiteral("txtDoctorID2"), 9050, 540, 1100, false);
    cmdDoctor2 = button(this, QStringLiteral("cmdDoctor2"), QStringLiteral(". . ."), 10170, 540, 450);
    cmdDoctor2->resize(cmdDoctor2->width(), ui::twips(315));
    txtDoctor2 = box(this, QStringLiteral("txtDoctor2"), 10650, 540, 3400, true);

    mshflexEntry = ui::make<ui::FlexGrid>(this, QStringLiteral("mshflexEntry"), 120, 1000, 14000, 3600);
    fraMessage = ui::make<QGroupBox>(this, QStringLiteral("fraMessage"), 120, 4650, 11000, 780);
    fraMessage->setTitle(QStringLiteral("Message"));
    lblMessage = ui::make<QLabel>(fraMessage, QStringLiteral("lblMessage"), 120, 330, 10700, 300);
    Frame4 = ui::make<QGroupBox>(this, QStringLiteral("Frame4"), 11250, 4650, 2870, 780);
    Frame4->setTitle(QStringLiteral("Grand Total"));
    txtTotal = box(Frame4, QStringLiteral("txtTotal"), 120, 370, 2600, true);

    SSTab1 = ui::make<QTabWidget>(this, QStringLiteral("SSTab1"), 120, 5490, 14000, 3400);
    auto* tab0 = new QWidget;
    fraList = ui::make<QGroupBox>(tab0, QStringLiteral("fraList"), 60, 60, 13800, 2900);
    fraList->setTitle(QStringLiteral("List of Charges Entered"));
    mshflexList = ui::make<ui::FlexGrid>(fraList, QStringLiteral("mshflexList"), 100, 240, 13600, 2300);
    lblLabel[0] = label(fraList, QStringLiteral("lblLabel(0)"), QStringLiteral("Double-click on the entry you want to be canceled."),
                        100, 2580, 6000);
    SSTab1->addTab(tab0, QStringLiteral("Individual Charges"));
    auto* tab1 = new QWidget;
    fraPackage = ui::make<QGroupBox>(tab1, QStringLiteral("fraPackage"), 60, 60, 13800, 2900);
    mshflexPackage = ui::make<ui::FlexGrid>(fraPackage, QStringLiteral("mshflexPackage"), 100, 240, 5000, 2300);
    mshflexPackageList = ui::make<ui::FlexGrid>(fraPackage, QStringLiteral("mshflexPackageList"), 5200, 240, 8500, 2300);
    lblLabel[1] = label(fraPackage, QStringLiteral("lblLabel(1)"), QStringLiteral("Double-click on the Package to Cancel"),
                        100, 2580, 6000);
    lblLabel[1]->hide();
    SSTab1->addTab(tab1, QStringLiteral("Package Charges"));

    const int x = 14300;
    vkcmdHelpCode = button(this, QStringLiteral("vkcmdHelpCode"), QStringLiteral("View Help Code"), x, 1000);
    vkbtnHemoPckge = button(this, QStringLiteral("vkbtnHemoPckge"), QStringLiteral("Hemo Package"), x, 1560);
    vkCommand1[5] = button(this, QStringLiteral("vkCommand1(5)"), QStringLiteral("&Print/Save"), x, 2120);
    vkCommand1[0] = button(this, QStringLiteral("vkCommand1(0)"), QStringLiteral("&Save"), x, 2680);
    vkCommand1[8] = button(this, QStringLiteral("vkCommand1(8)"), QStringLiteral("&Delete"), x, 3240);
    vkcmdOption[0] = button(this, QStringLiteral("vkcmdOption(0)"), QStringLiteral("Re-print ChargeSlip"), x, 3800);
    vkcmdOption[1] = button(this, QStringLiteral("vkcmdOption(1)"), QStringLiteral("Cancel Charges"), x, 4360);
    vkCommand1[3] = button(this, QStringLiteral("vkCommand1(3)"), QStringLiteral("&List of Charges Entered"), x, 4920);
    vkCommand1[2] = button(this, QStringLiteral("vkCommand1(2)"), QStringLiteral("&Exit"), x, 5480);
    for (QPushButton* b : vkcmdOption) b->hide();

    // Over the entry grid's right-hand side, below its headings so the columns stay named.
    fraDept = ui::make<QGroupBox>(this, QStringLiteral("fraDept"), 9900, 1300, 4220, 3300);
    fraDept->setTitle(QStringLiteral("Department Codes                            Close X"));
    grdRevenue = ui::make<ui::FlexGrid>(fraDept, QStringLiteral("grdRevenue"), 100, 300, 4020, 2900);
    fraDept->installEventFilter(this);

    txtRoomid = box(this, QStringLiteral("txtRoomid"), 0, 0, 100, false);
    txtPackageID = box(this, QStringLiteral("txtPackageID"), 0, 0, 100, false);
    txtPackRefNum = box(this, QStringLiteral("txtPackRefNum"), 0, 0, 100, false);
    lblDeptCode = label(this, QStringLiteral("lblDeptCode"), QString(), 0, 0, 100);
    for (QWidget* w : std::initializer_list<QWidget*>{txtRoomid, txtPackageID, txtPackRefNum, lblDeptCode}) w->hide();

    charging::ChargeEntryGrid::Patient patient{[this] { return txtIDnum->text(); }, [this] { return formularyIdNum(); },
                                               [this] { return pricedAsInpatient(); }, rule};
    patient.priceClass = [this] { return m_openedFor.priceClass; };
    m_entry = std::make_unique<charging::ChargeEntryGrid>(mshflexEntry, lblMessage, txtTotal, patient, layout);
    txtEntry = m_entry->editor();
    m_slipSave = std::make_unique<charging::SlipSave>(
        this, *m_entry, [this] { return context(); }, [this](const charging::Refusal& r) { showRefusedLine(r); });
    m_save = &m_slipSave->road();
    m_entry->loadPackage = [this](const QString& code) {
        charging::clsBuildPack& pack = charging::SharedBuildPack();
        pack.strDescription.clear();
        try {
            pack.LoadPackage(code, *mshflexEntry);
        } catch (const db::Error& e) {
            ui::MsgBox(e.message(), ui::IconWarning, QStringLiteral("Notification"));
        }
        return pack.strDescription;
    };
    // A unit package's code is typed in Dept.Code whole: the cell takes the longer code.
    ui::letCellsTake(session::db(), QStringLiteral("Hemodialysis..tbHemoPackage"), mshflexEntry, m_entry->columns().dept,
                     QStringLiteral("PackageCode"));

    // The tab order starts with Exit; Ctrl+Tab leaves the grid for it.
    setTabOrder(txtEntry, vkCommand1[2]);
    setTabOrder(vkCommand1[2], vkCommand1[3]);
    setTabOrder(vkCommand1[3], vkcmdHelpCode);
    setTabOrder(vkcmdHelpCode, vkCommand1[8]);
    setTabOrder(vkCommand1[8], vkCommand1[0]);
    setTabOrder(vkCommand1[0], vkCommand1[5]);
    setTabOrder(vkCommand1[5], vkbtnHemoPckge);

    for (int i : {5, 0, 8, 3, 2})
        connect(vkCommand1[size_t(i)], &QPushButton::clicked, this,
                [this, i] { ui::runShowingErrors([this, i] { vkCommand1_Click(i); }); });
    for (int i : {0, 1})
        connect(vkcmdOption[size_t(i)], &QPushButton::clicked, this,
                [this, i] { ui::runShowingErrors([this, i] { vkcmdOption_Click(i); }); });
    connect(vkcmdHelpCode, &QPushButton::clicked, fraDept, ui::guarded(fraDept, &QWidget::show));
    connect(vkbtnHemoPckge, &QPushButton::clicked, this, [this] { ui::runShowingErrors([this] { vkbtnHemoPckge_Click(); }); });
    connect(cmdDoctor, &QPushButton::clicked, this, ui::guarded([this] { cmdDoctor_Click(1); }));
    connect(cmdDoctor2, &QPushButton::clicked, this, ui::guarded([this] { cmdDoctor_Click(2); }));
    ui::routeBoxKeys(txtDoctorID, [this](int& code, int) { if (code == 13) { code = 0; txtDoctorID_Enter(1); } }, {});
    ui::routeBoxKeys(txtDoctorID2, [this](int& code, int) { if (code == 13) { code = 0; txtDoctorID_Enter(2); } }, {});
    for (QLineEdit* name : {txtDoctor, txtDoctor2})
        ui::routeBoxKeys(name, {}, [this](int& key) { txtDoctor_KeyPress(key); });
    txtEntry->installEventFilter(this);
    m_caretWatch = connect(qApp, &QApplication::focusChanged, this, ui::guarded([this](QWidget*, QWidget* now) {
        auto* box = qobject_cast<QLineEdit*>(now);
        if (box && !box->isReadOnly() && isAncestorOf(box)) m_caret = box;
    }));
    // A read refused on a click is told in words; the grids keep what they show.
    const auto told = [this](void (frmCharge::*handler)()) {
        return [this, handler] { ui::runShowingErrors([this, handler] { (this->*handler)(); }); };
    };
    connect(mshflexList, &ui::FlexGrid::Click, this, told(&frmCharge::mshflexList_Click));
    connect(mshflexList, &ui::FlexGrid::DblClick, this, told(&frmCharge::mshflexList_Click));
    connect(mshflexEntry, &ui::FlexGrid::Click, this, ui::guarded([this] { for (QPushButton* b : vkcmdOption) b->hide(); }));
    connect(SSTab1, &QTabWidget::currentChanged, this, ui::guarded([this](int tab) { if (tab == 0) m_selectedPackageLineID.clear(); }));
    connect(mshflexPackage, &ui::FlexGrid::Click, this, told(&frmCharge::mshflexPackage_Click));
    connect(mshflexPackage, &ui::FlexGrid::DblClick, this, told(&frmCharge::mshflexPackage_DblClick));
    connect(mshflexPackageList, &ui::FlexGrid::Click, this, told(&frmCharge::mshflexPackageList_Click));
    connect(mshflexList, &ui::FlexGrid::MouseDown, this, [this](int button, int shift, int x, int y) {
        ui::runShowingErrors([=, this] { mshflexList_MouseDown(button, shift, x, y); });
    });
}

// The boxes going with the window move the focus: the window no longer watches it.
frmCharge::~frmCharge() { disconnect(m_caretWatch); }

void frmCharge::Form_Load() {
    session::State& s = session::state();
    s.ChargeSlipTaken = false;
    fraDept->hide();
    loadPatient();
    // What the window shows and is set by, read together once the patient is in place.
    const QString employee = s.CurrentUser ? s.CurrentUser->EmployeeCode() : QString();
    const QString idNum = txtIDnum->text();
    const bool admission = text::IsNumeric(idNum), stay = !idNum.trimmed().isEmpty();
    QList<hospitaldb::Read> reads = patientReads();
    const qsizetype patientRead = reads.size();
    reads << hospitaldb::Read::call(kChargingCodes) << hospitaldb::Read::query(session::HemoSettingsQuery());
    if (s.CurrentUser)
        reads << hospitaldb::Read::query(session::UserRightsQuery(employee))
              << hospitaldb::Read::query(kCancelRight, {employee});
    if (admission) reads << hospitaldb::Read::query(kPatientRoom, {idNum});
    if (stay) {
        forgetOtherStay();
        reads << chargeListReads();
    }
    QList<db::Recordset> read = hospitaldb::readAll(session::db(), reads);
    showPatient(read.mid(0, patientRead));
    read.remove(0, patientRead);
    const db::Recordset codes = read.takeFirst(), settings = read.takeFirst();
    const db::Recordset rights = s.CurrentUser ? read.takeFirst() : db::Recordset();
    const db::Recordset cancelRight = s.CurrentUser ? read.takeFirst() : db::Recordset();
    if (s.CurrentUser) session::ApplyUserRights(session::userRightsOf(rights));
    LoadChargingCodes(codes);
    m_entry->setUp();
    vkcmdOption[0]->setEnabled(false);
    vkcmdOption[1]->setEnabled(false);
    SSTab1->setCurrentIndex(0);
    m_selectedPackageLineID.clear();   // a line picked in an earlier opening is no selection now
    if (admission) LoadPatientRoom(read.takeFirst());
    for (ui::FlexGrid* g : {mshflexList, mshflexPackageList, mshflexPackage}) g->setEnabled(false);
    // The stay's charges show from the start, and again after every posting (which runs this load).
    if (stay) loadEnteredCharges(read[0], read[1]);
    // The cancel right just read: the activation that follows the opening need not read it again.
    if (s.CurrentUser) {
        showCancelRight(cancelRight);
        m_cancelRightRead = true;
    }
    session::LoadHemoSettings(settings);
    lblLabel[1]->setVisible(s.isAllowCancelBatchPackage);
    session::SharedUserLogs().Update_LogFile(s.SignedInEmployeeCode, QStringLiteral("Open Charge Entry; "));
}

frmCharge::OpenedFor frmCharge::handedOver() {
    const session::State& s = session::state();
    return {s.ChargeIdNum, s.ChargeHospNum, s.CurrentRoomClass, s.ReceivableEntryMode};
}

void frmCharge::loadPatient() {
    if (m_openedFor.receivableMode) setWindowTitle(QStringLiteral("Receivable Entry"));
    txtIDnum->setText(m_openedFor.idNum);
    txtHospNum->setText(m_openedFor.hospNum);
}

QList<hospitaldb::Read> frmCharge::patientReads() const {
    return {hospitaldb::Read::query(charging::seniorCitizenQuery(m_openedFor.hospNum)),
            hospitaldb::Read::call(kGetDoctor, {m_openedFor.idNum})};
}

void frmCharge::showPatient(const QList<db::Recordset>& read) {
    CheckSeniorCitizen(read[0]);
    LoadDefaultDoctor(read[1]);
}

// The frame tells the staff; no price of this window depends on it.
void frmCharge::CheckSeniorCitizen(const db::Recordset& senior) {
    if (charging::isSeniorCitizen(senior)) fmSenior->show();
}

bool frmCharge::pricedAsInpatient() const { return MainPatInOut == QLatin1String("I"); }

QString frmCharge::formularyIdNum() const { return MainIdNum; }

charging::PickerCaller frmCharge::pickerCaller() const {
    return m_openedFor.receivableMode ? charging::PickerCaller::Receivable : charging::PickerCaller::Charge;
}

void frmCharge::LoadDefaultDoctor(const db::Recordset& rs) {
    if (rs.Eof()) {
        txtDoctorID->clear();
        txtDoctor->clear();
        return;
    }
    txtDoctorID->setText(rs.text(MainPatInOut == QLatin1String("O") ? "DoctorID1" : "AttendingDr1"));
    txtDoctor->setText(rs.isNull("Doctor") ? QString() : QStringLiteral("Dr. ") + rs.text("Doctor"));
}

void frmCharge::LoadPatientRoom(const QString& idNum) { LoadPatientRoom(session::db().query(kPatientRoom, {idNum})); }

void frmCharge::LoadPatientRoom(const db::Recordset& rs) {
    if (rs.RecordCount() > 0) txtRoomid->setText(rs.text("RoomID"));
}

void frmCharge::LoadChargingCodes(const db::Recordset& departments) {
    grdRevenue->setRecordset(departments);
    grdRevenue->setFormatString(QStringLiteral("  |<Code |  Description "));
    grdRevenue->setCols(3);
    grdRevenue->setColWidth(0, 35);
    grdRevenue->setColWidth(1, 600);
    grdRevenue->setColWidth(2, 2200);
    QStringList codes;
    for (int r = 0; r < grdRevenue->Rows(); ++r) codes << grdRevenue->TextMatrix(r, 1);
    m_entry->chargingCodes = codes;
}

void frmCharge::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    focusAtOpen();
}

// The window opens with the caret in the entry row's Dept.Code cell: the keys a
// nurse types while it opens start her first line.
void frmCharge::focusAtOpen() { m_entry->openEntryRow(); }

bool frmCharge::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) ui::runOnItsOwn(this, "activation", [this] { Form_Activate(); });
    return QDialog::event(e);
}

bool frmCharge::eventFilter(QObject* watched, QEvent* e) {
    if (watched == fraDept && e->type() == QEvent::MouseButtonPress) fraDept->hide();
    if (watched == txtEntry && e->type() == QEvent::MouseButtonRelease) txtEntry_Click();
    return QDialog::eventFilter(watched, e);
}

void frmCharge::txtEntry_Click() {
    for (QPushButton* b : vkcmdOption) b->hide();
}

// F3 deletes the current line only while the window itself holds the focus: a
// key typed in one of its controls (a doctor's box, a button, the grid or its
// editor) is that control's, even when the control lets it pass.
void frmCharge::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F3) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus || focus == this) ui::runHandler([this] { m_entry->DeleteRow(mshflexEntry->Row()); });
        return;
    }
    QDialog::keyPressEvent(e);
}

void frmCharge::Form_Activate() {
    if (m_commandRunning) {
        m_activatedInCommand = true;
        return;
    }
    if (std::exchange(m_cancelRightRead, false)) return;
    if (session::state().CurrentUser) CheckCancelChargesRight(session::state().CurrentUser->EmployeeCode());
}

// Lines typed and not saved go with the window: before it closes, however it
// is closed, the nurse is told how many and may keep it open.
QString frmCharge::typedWorkNotSaved() const {
    return ui::typedNotSaved(this, m_entry->typedLines(), QStringLiteral("charge"),
                             QStringLiteral("The charge slip typed is not saved"));
}

void frmCharge::done(int result) {
    if (!m_unloaded && !m_dropAgreed) {
        // (Over a save in doubt, the database is asked first: what it says is what is told.)
        if (!m_save->mayCloseOver(typedWorkNotSaved(), QStringLiteral("Hemo Dialysis Module"))) return backToTheCaret();
    }
    if (!m_unloaded) {
        m_unloaded = true;
        // The exit's remark is the login's log: a server away loses it (the connection logs why), never the close.
        try {
            session::UpdateLoginRemarks(session::state().SignedInEmployeeCode, QStringLiteral("Exit program;"));
        } catch (const db::Error&) {
        }
    }
    QDialog::done(result);
}

// Kept open after a question, the window gives the caret back to the box the
// nurse was typing in (a click on a button took it, or the question took the
// window's activation): the keys she types next land there. A cell the program
// filled is selected, so the first key replaces it.
void frmCharge::backToTheCaret() {
    if (!m_caret || !m_caret->isVisible() || !m_caret->isEnabled()) return m_entry->holdFocus();
    if (!isActiveWindow()) activateWindow();
    m_caret->setFocus();
    if (m_caret == txtEntry && mshflexEntry->isEditing() &&
        txtEntry->text() == mshflexEntry->TextMatrix(mshflexEntry->editRow(), mshflexEntry->editCol()))
        txtEntry->selectAll();
}

// The button follows the right as last read: a read that fails (the server away)
// leaves it as it was, unsaid, as the cancellation reads the right again itself.
// Nothing is thrown out of the activation or the click whose end reads it.
void frmCharge::CheckCancelChargesRight(const QString& employeeCode) {
    try {
        showCancelRight(session::db().query(kCancelRight, {employeeCode}));
    } catch (const db::Error&) {
    }
}

void frmCharge::showCancelRight(const db::Recordset& rs) {
    if (!rs.Eof()) vkcmdOption[1]->setEnabled(rs.flag("isCancelCharges"));
}

void frmCharge::cmdDoctor_Click(int which) {
    QLineEdit* name = which == 1 ? txtDoctor : txtDoctor2;
    QLineEdit* code = which == 1 ? txtDoctorID : txtDoctorID2;
    Brenmark::clsCodeSearch& search = session::CodeSearch();
    if (!search.SearchListing(name->text(), 1)) return;
    const auto& d = search.DoctorRecord();
    name->setText(QStringLiteral("DR. ") + d[QStringLiteral("LastName")] + QLatin1Char(',') + d[QStringLiteral("FirstName")] +
                  QLatin1Char(' ') + d[QStringLiteral("MiddleName")]);
    code->setText(d.ResultCode());
    ui::setChosen(code);   // the doctor chosen: closing names it before it is dropped
}

void frmCharge::txtDoctorID_Enter(int which) {
    QLineEdit* name = which == 1 ? txtDoctor : txtDoctor2;
    QLineEdit* code = which == 1 ? txtDoctorID : txtDoctorID2;
    // "0": a doctor outside the list, typed by name.
    if (code->text() == QLatin1String("0")) {
        name->setEnabled(true);
        name->setReadOnly(false);
        name->setFocus();
        return;
    }
    Brenmark::clsCodeSearch& search = session::CodeSearch();
    search.SearchMode = true;
    if (!search.SearchListing(code->text(), 1)) return;
    const auto& d = search.DoctorRecord();
    name->setText(QStringLiteral("DR. ") + d[QStringLiteral("FirstName")] + QLatin1Char(' ') + d[QStringLiteral("LastName")]);
    name->setReadOnly(true);
    code->setText(d.ResultCode());
    ui::setChosen(code);
    focusNextChild();
}

void frmCharge::txtDoctor_KeyPress(int& keyAscii) {
    if (keyAscii != 13) return;   // Enter
    keyAscii = 0;
    if (mshflexEntry->isEnabled()) mshflexEntry->setFocus();
}

charging::ChargeContext frmCharge::context() const {
    charging::ChargeContext c;
    c.hospNum = txtHospNum->text();
    c.idNum = txtIDnum->text();
    c.patientName = txtPxName->text();
    c.roomId = txtRoomid->text();
    c.doctorId = txtDoctorID->text();
    c.doctorName = txtDoctor->text();
    c.doctorId2 = txtDoctorID2->text();
    c.deptLabel = lblDeptCode->text();
    c.patientType = MainPatInOut;
    c.sessionText = session::HemoSessionObject().strHnumber();
    return c;
}

bool frmCharge::validateUser(bool reasonRequired) {
    session::State& s = session::state();
    frmUserValidation validation(this);
    // A posting's validation while an earlier try of it is in doubt: a server out of reach leaves it so.
    if (!reasonRequired && m_save->inDoubt()) validation.setServerAwayMessage(db::outcomeUnknownMessage());
    if (reasonRequired) {
        s.ReasonRequired = true;
        validation.setFixedHeight(ui::twips(4020));
        // The reason is the cancellation's: typing stops where the cancellation would refuse it.
        ui::setMaxCharacters(validation.txtReason, charging::cancelReasonLength());
    }
    validation.exec();
    return s.UserValidated && !s.ValidatedUserID.isEmpty();
}

// Posts the grid's complete lines. The window is loaded again afterwards; on a
// failure it keeps every line typed.
frmCharge::Posted frmCharge::saveCharges() {
    session::State& s = session::state();
    const charging::SlipSave::Posted posted = m_slipSave->post(s.ValidatedUserID);
    if (posted == charging::SlipSave::Posted::Not) return Posted::Not;
    s.PostingReferenceNum = m_slipSave->slip();
    m_postedAt = m_slipSave->at();
    if (posted == charging::SlipSave::Posted::StoredBefore) {
        // An earlier try is stored and the lines were changed since: the window goes on
        // as after that posting, with only what its slip does not hold on screen.
        const bool listed = readAfterPosting([this] { loadEnteredCharges(); }, s.PostingReferenceNum);
        m_entry->openEntryRow();
        return listed ? Posted::StoredBefore : Posted::StoredUnread;
    }
    mshflexEntry->Clear();
    Form_Load();
    ui::forgetTypedWork(this);   // posted: the slip's boxes hold nothing unsaved
    txtEntry->setFocus();
    return Posted::Whole;
}

bool frmCharge::readAfterPosting(const std::function<void()>& read, const QString& slip) {
    try {
        read();
        return true;
    } catch (const db::Error&) {
        ui::MsgBox(charging::slipNotReadMessage(slip), ui::IconCritical, QStringLiteral("Message"));
        return false;
    }
}

// A posting's refusal, then the grid, on the line it concerns where it concerns
// one: the message may not name it.
void frmCharge::showRefusedLine(const charging::Refusal& refusal) {
    ui::MsgBox(refusal.text, refusal.style, refusal.title);
    if (refusal.line >= 0 && refusal.line + 1 < mshflexEntry->Rows()) {
        mshflexEntry->setRow(refusal.line + 1);
        mshflexEntry->setCol(m_entry->columns().quantity);
        mshflexEntry->setFocus();
    } else if (refusal.text.startsWith(QLatin1String("Can't Save a Blank"))) {
        mshflexEntry->setFocus();
    }
}

void frmCharge::printSlip(const QString& reportFile, const QString& firstValue, const QString& slip, const QString& copy,
                          const QString& caption, const QString& unreadableWords) {
    const session::State& s = session::state();
    if (OpenReport(ReportFilePath(reportFile),
                   {firstValue, slip, txtIDnum->text(), QStringLiteral("KS"), s.HospitalName, s.HospitalAddress, copy}))
        ShowReportViewer(false, caption, false, unreadableWords);
}

void frmCharge::printPostedSlip() {
    const QString slip = session::state().PostingReferenceNum;
    printSlip(QString::fromLatin1(kSlipReport), QStringLiteral("ChargeSlip Number : ") + slip, slip,
              QStringLiteral("ORIGINAL COPY"), QStringLiteral("Print ChargeSlip"), charging::slipNotReadMessage(slip));
}

void frmCharge::reprintSlip(const charging::ListedCharge& line) {
    const QString slip = line.slip.trimmed();
    if (slip.isEmpty()) return;
    session::SaveAuditTrail_UserLogFile(QStringLiteral("HD"), session::CurrentEmployeeCode(),
                                        QStringLiteral("Re-Print Chargeslip : ") + slip);
    printSlip(QString::fromLatin1(kSlipReport), QStringLiteral("Hemodialysis Slip No.: ") + slip, slip,
              QStringLiteral("REPRINT COPY"), QStringLiteral("RE-Print ChargeSlip"));
    txtTotal->clear();
}

void frmCharge::vkCommand1_Click(int index) {
    m_cancelRightRead = false;   // only a load this click runs reads it for the click's end
    m_activatedInCommand = false;
    m_commandRunning = true;
    bool ended = false;
    try {
        ended = runCommand(index);
    } catch (...) {
        m_commandRunning = false;
        throw;
    }
    m_commandRunning = false;
    // A load the click ran read the right already; a window closed reads nothing.
    // (The activation's read, put off; a refusal of it leaves the button as it was.)
    if (std::exchange(m_cancelRightRead, false) || m_unloaded || !(ended || m_activatedInCommand)) return;
    if (session::state().CurrentUser) CheckCancelChargesRight(session::state().CurrentUser->EmployeeCode());
}

// The work of a button of vkCommand1; false when it stopped before its end.
bool frmCharge::runCommand(int index) {
    session::State& s = session::state();
    // A save first enters what the open cell shows typed, as Enter would; over a save in
    // doubt the server is asked first; what the posting would refuse, and a posting that
    // would write no line, are said before anyone types an access code.
    if ((index == 0 || index == 5) && !m_slipSave->readyToValidate()) return false;
    switch (index) {
    case 5: {
        if (!validateUser(false)) return false;
        const Posted posted = saveCharges();
        if (posted == Posted::Not) return false;
        if (posted == Posted::Whole) txtTotal->setText(QStringLiteral("0"));
        // Dated as the posting it tells of; one found stored, by the server's clock now.
        const QString told = QStringLiteral("Save / Print Charges for Patient: %1 ( %2 ) ")
                                 .arg(txtPxName->text(), s.PostingReferenceNum);
        if (m_postedAt.isValid())
            session::SaveAuditTrail_UserLogFile(QStringLiteral("HD"), s.ValidatedUserID, told, m_postedAt);
        else
            session::SaveAuditTrail_UserLogFile(QStringLiteral("HD"), s.ValidatedUserID, told);
        // (A slip whose list could not be read was told, with where it prints again.)
        if (posted != Posted::StoredUnread) printPostedSlip();
        session::UpdateLoginRemarks(s.SignedInEmployeeCode, m_printSaveRemark);
        if (posted != Posted::Whole) backToTheCaret();   // what the slip does not hold is typed on
        break;
    }
    case 0: {
        if (!validateUser(false)) return false;
        const Posted posted = saveCharges();
        if (posted == Posted::Not) return false;
        if (posted == Posted::Whole) txtTotal->setText(QStringLiteral("0"));
        session::UpdateLoginRemarks(s.SignedInEmployeeCode, QStringLiteral("Click Save Button On Charge-Entry;"));
        if (posted != Posted::Whole) backToTheCaret();
        break;
    }
    case 8:
        if (!m_entry->QualifiedRow(mshflexEntry->Row())) {
            ui::MsgBox(QStringLiteral("Row cannot be deleted because there are no entries yet."), ui::IconInformation,
                       QStringLiteral("Notification"));
        } else if (ui::MsgBox(QStringLiteral("Are you sure to delete the request?"), ui::IconQuestion | ui::YesNo,
                              QStringLiteral("Confirmation")) == ui::AnswerYes) {
            if (mshflexEntry->Rows() > 2) {
                mshflexEntry->RemoveItem(mshflexEntry->Row());
                txtEntry->setText(mshflexEntry->Text());
            } else {
                txtEntry->clear();
                for (int c = 1; c < mshflexEntry->Cols(); ++c) mshflexEntry->setTextMatrix(mshflexEntry->Row(), c, QString());
            }
            mshflexEntry->hideEditor();
            m_entry->renumber();
        }
        m_entry->ComputeGrandTotal();
        // The nurse goes on typing: her next keys start a line in the empty entry row.
        m_entry->openEntryRow();
        break;
    case 3:
        loadEnteredCharges();
        txtTotal->clear();
        break;
    case 2: {
        // The exit's own question; lines typed and not saved are named before it, as lost on Yes.
        if (ui::askClosing(m_save->closing(typedWorkNotSaved()), QStringLiteral("Are you sure to close this program?"),
                           ui::IconQuestion | ui::OkCancel, QStringLiteral("Hemo Dialysis Module"))) {
            m_dropAgreed = true;
            done(QDialog::Accepted);
            return false;
        }
        backToTheCaret();
        return false;
    }
    default:
        return false;
    }
    return true;
}

void frmCharge::Get_Charges() {
    // Read first: a refresh that fails leaves the stay's charges on screen.
    Get_Charges(session::db().call(kListCharges, {txtHospNum->text(), txtIDnum->text(), QStringLiteral("KS")}));
}

void frmCharge::Get_Charges(const db::Recordset& rs) {
    clearChargeList();
    if (rs.RecordCount() > 0) {
        mshflexList->setRecordset(rs, ui::FlexGrid::Headers::Keep);
        for (int c = 10; c < mshflexList->Cols(); ++c) mshflexList->setColWidth(c, 0);
    }
    mshflexList->setEnabled(true);
}

void frmCharge::clearChargeList() {
    mshflexList->Clear();
    mshflexList->setRows(2);
    mshflexList->setFixedRows(1);
    mshflexList->setFixedCols(1);
    mshflexList->setFormatString(kListFormat);
    mshflexList->setCols(10);
    const int widths[] = {1, 500, 800, 3700, 800, 900, 1800, 2000, 2000, 2000};
    for (int c = 0; c < 10; ++c) mshflexList->setColWidth(c, widths[c]);
}

void frmCharge::LoadColor() { colourReversedLines(mshflexList); }

// The stay's charges and its packages, read together.
QList<hospitaldb::Read> frmCharge::chargeListReads() const {
    const db::Params stay{txtHospNum->text(), txtIDnum->text(), QStringLiteral("KS")};
    return {hospitaldb::Read::call(kListCharges, stay), hospitaldb::Read::call(kPackageCharges, stay)};
}

// Another stay's charges never stay under this one, even when its read fails.
void frmCharge::forgetOtherStay() {
    if (QStringList{txtHospNum->text(), txtIDnum->text()} == m_stayListed) return;
    m_stayListed.clear();
    clearChargeList();
    clearPackages();
    clearPackageList();
    m_packageListed.clear();
}

void frmCharge::loadEnteredCharges() {
    forgetOtherStay();
    const QList<db::Recordset> read = hospitaldb::readAll(session::db(), chargeListReads());
    loadEnteredCharges(read[0], read[1]);
}

void frmCharge::loadEnteredCharges(const db::Recordset& charges, const db::Recordset& packages) {
    forgetOtherStay();
    Get_Charges(charges);
    LoadColor();
    Get_PackageCharges(packages);
    m_stayListed = {txtHospNum->text(), txtIDnum->text()};
}

void frmCharge::LoadColorPackage() { colourReversedLines(mshflexPackageList); }

// The total of one charge slip, in the Grand Total box.
void frmCharge::showSlipTotal(const QString& slip) {
    const auto rs = session::db().call(kSlipTotal, {txtHospNum->text(), txtIDnum->text(), QStringLiteral("KS"), slip});
    txtTotal->setText(rs.Eof() ? QString() : text::Format(rs["Amount"], QStringLiteral("##0.00")));
}

void frmCharge::mshflexList_Click() {
    showSlipTotal(mshflexList->TextMatrix(mshflexList->Row(), 6));
    for (QPushButton* b : vkcmdOption) b->show();
    vkcmdOption[0]->setEnabled(true);
}

charging::ListedCharge frmCharge::selectedLine() const {
    // The line of the grid on the tab the user sees.
    const ui::FlexGrid* g = SSTab1->currentIndex() == 1 ? mshflexPackageList : mshflexList;
    const int r = g->Row();
    auto c = [&](int col) { return g->TextMatrix(r, col); };
    charging::ListedCharge l;
    l.dept = c(1), l.item = c(2), l.description = c(3), l.quantity = c(4), l.amount = c(5), l.slip = c(6);
    l.initial = c(7), l.location = c(8), l.dosage = c(9), l.packageId = c(10), l.stockDosage = c(11);
    l.lineSource = c(12), l.lineId = c(13);
    l.fromPackageList = g == mshflexPackageList;
    return l;
}

void frmCharge::vkcmdOption_Click(int index) {
    session::State& s = session::state();
    const charging::ListedCharge line = selectedLine();
    if (index == 0) return reprintSlip(line);
    if (line.fromPackageList && isBreakdownRow(mshflexPackageList->Row())) {
        ui::MsgBox(QStringLiteral("This item is part of the package %1; it is cancelled with the package line.")
                       .arg(line.packageId.trimmed()),
                   ui::IconInformation, QStringLiteral("Message"));
        return;
    }
    const auto validate = [this, &s]() -> std::optional<charging::CancelValidation> {
        if (!validateUser(true)) return std::nullopt;
        return charging::CancelValidation{s.ValidatedUserID, s.CancelReason};
    };
    charging::CancelSteps steps;
    // A refusal writes nothing: the line it concerns stays chosen, in the grid the user sees.
    steps.refused = [this, &line] { (line.fromPackageList ? mshflexPackageList : mshflexList)->setFocus(); };
    steps.cancelled = [this, &line, &s] {
        Get_Charges();
        LoadColor();
        if (line.dept == s.HemoPackageId.trimmed() || line.fromPackageList) {
            mshflexPackage_Click();
            Get_PackageCharges();
        }
        // The Grand Total shows the slip as it stands now.
        showSlipTotal(line.slip);
    };
    if (!charging::cancelAsAsked(context(), line, QStringLiteral("Are you sure you want to Cancel this Charge?"), validate,
                                 QStringLiteral("The charge was not cancelled: "), steps))
        return;
    session::UpdateLoginRemarks(s.SignedInEmployeeCode, QStringLiteral("Click Cancel Button On Charge-Entry;"));
    s.ReasonRequired = false;
}

void frmCharge::vkbtnHemoPckge_Click() {
    frmListPackage picker(pickerCaller(), this);
    picker.SourceGrid = mshflexEntry;
    picker.SourceColumns = m_entry->columns();
    picker.PackageIDBox = txtPackageID;
    picker.exec();
    mshflexEntry->hideEditor();
    m_entry->ComputeGrandTotal();
    // The caret goes back to the entry row's Dept.Code, whichever way the picker
    // closed: the next line, or the next package, is typed there.
    m_entry->openEntryRow();
}

void frmCharge::Get_PackageCharges() {
    Get_PackageCharges(session::db().call(kPackageCharges, {txtHospNum->text(), txtIDnum->text(), QStringLiteral("KS")}));
}

void frmCharge::Get_PackageCharges(const db::Recordset& rs) {
    clearPackages();
    if (!rs.Eof()) mshflexPackage->setRecordset(rs, ui::FlexGrid::Headers::Keep);
    mshflexPackage->widenColumnsToText();
    mshflexPackage->setRedraw(true);
    mshflexPackage->setEnabled(true);
    mshflexPackageList->setEnabled(true);
}

void frmCharge::clearPackages() {
    mshflexPackage->Clear();
    mshflexPackage->setRows(2);
    mshflexPackage->setFixedRows(1);
    mshflexPackage->setFixedCols(1);
    mshflexPackage->setFormatString(kPackageFormat);
    mshflexPackage->setCols(8);
    const int widths[] = {1, 500, 2500, 800, 800};
    for (int c = 0; c < 5; ++c) mshflexPackage->setColWidth(c, widths[c]);
}

void frmCharge::clearPackageList() {
    mshflexPackageList->Clear();
    mshflexPackageList->setRows(2);
    mshflexPackageList->setFixedRows(1);
    mshflexPackageList->setFixedCols(1);
    mshflexPackageList->setFormatString(kPackageListFormat);
    mshflexPackageList->setCols(11);
    const int widths[] = {1, 500, 800, 3700, 800, 900, 1800, 2000, 2000, 2000};
    for (int c = 0; c < 10; ++c) mshflexPackageList->setColWidth(c, widths[c]);
}

void frmCharge::mshflexPackage_Click() {
    const QString package = mshflexPackage->TextMatrix(mshflexPackage->Row(), 1);
    // Another package's lines never stay under this one, even when its read fails;
    // the same package is read first, so a failed refresh keeps its lines.
    if (package != m_packageListed) {
        clearPackageList();
        m_packageListed.clear();
    }
    const auto rs = session::db().call("Hemodialysis..List_All_KidneyCharges_Package",
                                       {txtHospNum->text(), txtIDnum->text(), QStringLiteral("KS"), package});
    clearPackageList();
    m_packageListed = package;
    if (!rs.Eof()) mshflexPackageList->setRecordset(rs, ui::FlexGrid::Headers::Keep);
    for (int c = kStockDosageCol; c < mshflexPackageList->Cols(); ++c) mshflexPackageList->setColWidth(c, 0);
    mshflexPackageList->setRedraw(true);
    mshflexPackageList->setEnabled(true);
    LoadColorPackage();
    markPackageBreakdown();
}

// A package line's recorded items are its breakdown: part of the package line's
// amount, never billed themselves, so their amounts are shown apart from the
// billed ones.
void frmCharge::markPackageBreakdown() {
    ui::FlexGrid* g = mshflexPackageList;
    g->setRedraw(false);
    for (int r = 1; r < g->Rows(); ++r) {
        if (!isBreakdownRow(r)) continue;
        g->setTextMatrix(r, 3, QStringLiteral("in package: ") + g->TextMatrix(r, 3));
        const QString amount = g->TextMatrix(r, 5).trimmed();
        g->setTextMatrix(r, 5, QLatin1Char('[') + amount + QLatin1Char(']'));
        if (!(text::Val(amount) < 0))
            for (int c = 1; c < g->Cols(); ++c) g->gridModel()->setCellForeColor(r, c, QColor(112, 112, 112));
    }
    g->setRedraw(true);
}

bool frmCharge::isBreakdownRow(int row) const {
    return row >= 1 && row < mshflexPackageList->Rows() &&
           mshflexPackageList->TextMatrix(row, kBreakdownCol) == QLatin1String("Y");
}

void frmCharge::mshflexPackageList_Click() {
    const int r = mshflexPackageList->Row();
    m_selectedPackageLineID = mshflexPackageList->TextMatrix(r, 10);
    showSlipTotal(mshflexPackageList->TextMatrix(r, 6));
    for (QPushButton* b : vkcmdOption) b->show();
    vkcmdOption[0]->setEnabled(true);
}

void frmCharge::mshflexPackage_DblClick() {
    session::LoadHemoSettings();
    // What a confirmed cancellation of a whole package does is not settled; the
    // question is asked and nothing follows.
    if (session::state().isAllowCancelBatchPackage)
        ui::MsgBox(QStringLiteral("Are you sure you want to Cancel this Package?"), ui::YesNo | ui::IconQuestion);
}

void frmCharge::mshflexList_MouseDown(int button, int, int, int) {
    const int r = mshflexList->Row();
    const QString dept = mshflexList->TextMatrix(r, 1).trimmed();
    if (dept.isEmpty() || button != 2 || dept != session::state().HemoPackageId.trimmed()) return;
    frmListPackageCharges breakdown(this);
    breakdown.IdNum = txtIDnum->text();
    breakdown.RefNum = mshflexList->TextMatrix(r, 6).trimmed();
    breakdown.PackageCode = mshflexList->TextMatrix(r, 2).trimmed();
    breakdown.PackageName = mshflexList->TextMatrix(r, 3).trimmed();
    breakdown.exec();
}
