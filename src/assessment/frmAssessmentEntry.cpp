/*
 * Takes a cash assessment line by line in a grid, prices it, and saves it with or without printing
 * the slip. Choosing a doctor opens the grid; from then on Enter runs enterStep for the current
 * column, and an accepted step moves on to the next open cell or to the one it left in
 * m_afterStep. The grid is the working store: its hidden columns carry each line's flags and its
 * row data the line's identity, and collect() turns it all into the Assessment that is checked and
 * saved. Lookups answer partly through members and session state (StockItemPicked, m_refusalTold,
 * OnHandQty, CurrentLocationID), so the order of the calls matters. When an earlier try proves to
 * be stored, what it holds leaves the grid, and the window stays open for whatever remains.
 */
#include "frmAssessmentEntry.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <utility>

#include "assessment/AssessmentPricing.h"
#include "assessment/AssessmentSave.h"
#include "charging/Pricing.h"
#include "charging/clsRevenueCode.h"
#include "charging/frmChargeSlipNo.h"
#include "charging/frmListPackage.h"
#include "charging/frmSpecimenEntry.h"
#include "platform/components/Brenmark_clsCodeSearch.h"
#include "platform/components/DrugPickList.h"
#include "platform/components/Quillop_clsListDrugs.h"
#include "platform/components/Talvex_clsDrug.h"
#include "platform/db/Connection.h"
#include "platform/text/Format.h"
#include "platform/text/Val.h"
#include "platform/ui/BoxKeys.h"
#include "platform/ui/BoxLength.h"
#include "platform/ui/EntryGrid.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "reports/ReportHelpers.h"
#include "session/AuditTrail.h"
#include "session/Lookups.h"
#include "session/Session.h"
#include "session/Settings.h"
#include "session/SharedComponents.h"
#include "session/Surcharge.h"
#include "session/TextHelpers.h"
#include "session/WindowSave.h"
#include "session/frmUserValidation.h"

using namespace assessment;

namespace {

constexpr auto kRevenueCodes =
    "SELECT REVENUEID, ItemName as RevenueName FROM Build_File..tbCoRevenueCode where KidneyActive = 'Y'";
// In SQL a null joined with || makes the whole text null, so a patient without a middle name would
// lose the full name; coalesce turns each missing part into an empty text.
constexpr auto kPatientName =
    "select coalesce(LastName, '') || ', ' || coalesce(FirstName, '') || ' ' || coalesce(MiddleName, '') as Name "
    "from Patient_Data..tbMaster where HospNum = ?";
constexpr auto kDepartmentLocation =
    "select coalesce(locationid, '') as LocationID, StockCardRevenueid from BUILD_FILE..tbCoRevenueCode where revenueid = ?";
constexpr auto kOnHand = "select coalesce(OnHand, 0) as Onhand from INVENTORY..tbinvent where ItemID = ? and LocationID = ?";
constexpr auto kAssessmentSlipReport = "Chargeslip.RPT";

// The exam departments and the code-search list and name field of each.
struct ExamList { const char* dept; int list; const char* nameField; };
// The list number serves twice, to run the search and to fetch its record, so both must stay the
// same for a department. The name field is the record's field that fills Particular.
constexpr ExamList kExamLists[] = {
    {"LB", 18, "LabExam"},     {"PA", 25, "RTSExam"}, {"PT", 23, "PTExam"},      {"XR", 29, "XrayExam"},
    {"CT", 14, "CTExam"},      {"US", 27, "Ultraexam"}, {"AU", 12, "AudioExam"}, {"NU", 20, "NuclearExam"},
    {"HS", 17, "HSExam"},
};
// These departments skip the code search altogether; their items are found by the stock step,
// which runs for a department that has a location.
const QStringList kInventoryDepartments{"PH", "DA", "MN", "EM", "LM", "LC", "RS", "UR"};
// Departments whose lines go to the Code column even without items of their own.
const QStringList kCodedDepartments{"LB", "XR", "CT", "US", "HS", "AU", "PA", "NU", "PT", "DA", "DZ", "MN", "UR", "HQ"};
// For these, a code the first lookup did not find is tried once more in the stock of the line's
// location, when kSearchInventory holds Y.
const QStringList kSupplyDepartments{"DZ", "DA", "CS", "PH"};

const ExamList* examList(const QString& dept) {
    for (const ExamList& e : kExamLists)
        if (dept == QLatin1String(e.dept)) return &e;
    // A null answer sends the caller on to the inventory departments and then to the general
    // revenue list.
    return nullptr;
}

double gridValue(const QString& text) { return text::Val(text); }

// The entry grid of the assessment: the window's steps under the one entry
// protocol. Enter runs the column's step, and a step accepted moves on (the
// window's own move); Shift+Tab enters what was typed and goes back a cell; a
// locked column is passed over by every move; after a step the editor keeps the
// caret. Entering a cell is the window's (the Price and Amount skips).
class AssessmentEntryGrid : public ui::EntryGrid {
public:
    using ui::EntryGrid::EntryGrid;
    // The window hangs its own steps on these three. An unset onEnter counts as a refused entry,
    // while the other two are skipped when unset, which moveQuietly relies on.
    std::function<bool(int)> onEnter;
    std::function<void()> onAccepted;
    std::function<void()> onEntered;
    bool enterStep(int col) override { return onEnter && onEnter(col); }
    void acceptStep(int) override {
        if (onAccepted) onAccepted();
    }
    // Column 0 holds the row label and takes no entry, whatever the locks say.
    bool ExcemptCol(int col) const override {
        return col <= 0 || isLocked(col);
    }
    void keyDown(int& keyCode) override {
        ui::EntryGrid::keyDown(keyCode);
        holdFocus();
    }
    // Stat holds one letter, Y or N, small or capital: the letter typed replaces the
    // one shown, and any other key is refused at once, before Enter is pressed.
    void keyPress(int& keyAscii) override {
        ui::EntryGrid::keyPress(keyAscii);
        // Codes below 32 are control keys such as Backspace (8) and Enter (13). They pass
        // unchanged, as does a key already set to 0.
        if (keyColumn() != kStat || keyAscii < 32) return;
        const QChar letter = QChar(char16_t(keyAscii)).toUpper();
        if (letter != u'Y' && letter != u'N') {
            keyAscii = 0;
            return;
        }
        keyAscii = letter.unicode();
        // With the old letter selected, the new one replaces it: typing n over Y leaves N, not YN.
        editor()->selectAll();
    }

protected:
    void onEnterCell() override {
        if (onEntered) onEntered();
    }
};

ui::EntryGrid::Params gridParams() {
    ui::EntryGrid::Params p;
    p.format = QStringLiteral("|Department|Code|Particular|Price|Quantity|Amount|||||Stat||");
    p.cols = kColumns;
    // These are the locks a new grid starts with. Department, Code and Quantity are left open;
    // Price, Amount and Stat are opened and shut by the steps as the line calls for it.
    p.lockedColumns = {kParticular, kPrice, kAmount, kWithItems, kPriceOpen, kSearchInventory, kLocation, kStat,
                       kSpecimen, kSection};
    p.lookupColumns = {kCode};
    p.keyFilters = {0, 1, 1, 0, 3, 2, 0, 0, 0, 0, 0, 0, 0, 0};
    p.numberLabels = true;
    return p;
}

} // namespace

frmAssessmentEntry::frmAssessmentEntry(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAssessmentEntry"));
    ui::keepOpenOnEscape(this);   // Escape drops nothing typed: the window closes by its own buttons
    setWindowTitle(QStringLiteral("Assessment Entry "));
    setModal(true);
    setFixedSize(ui::twips(11400), ui::twips(8400));

    auto label = [this](const char* text, int x, int y, int w) {
        auto* l = ui::make<QLabel>(this, QString(), x, y, w, 285);
        l->setText(QString::fromLatin1(text));
        return l;
    };
    label("Patient Name ", 120, 120, 1500);
    txtSname = ui::make<QLineEdit>(this, QStringLiteral("txtSname"), 1680, 120, 4200, 315);
    label("Hosp. Num.", 6000, 120, 1000);
    txtHospNum = ui::make<QLineEdit>(this, QStringLiteral("txtHospNum"), 7050, 120, 1300, 315);
    label("Adm. Num.", 8450, 120, 1000);
    txtIDnum = ui::make<QLineEdit>(this, QStringLiteral("txtIDnum"), 9500, 120, 1700, 315);
    for (QLineEdit* box : {txtSname, txtHospNum, txtIDnum}) box->setReadOnly(true);
    label("Requesting Doctor", 120, 540, 1500);
    txtDoctorID = ui::make<QLineEdit>(this, QStringLiteral("txtDoctorID"), 1680, 540, 1200, 315);
    cmdDoctor = ui::make<QPushButton>(this, QStringLiteral("cmdDoctor"), 2900, 540, 400, 315);
    cmdDoctor->setText(QStringLiteral("..."));
    txtDoctor = ui::make<QLineEdit>(this, QStringLiteral("txtDoctor"), 3360, 540, 4500, 315);
    Text1 = ui::make<QLineEdit>(this, QStringLiteral("Text1"), 9500, 540, 400, 315);
    Text1->hide();

    fraExams = ui::make<QGroupBox>(this, QStringLiteral("fraExams"), 120, 960, 11160, 4600);
    fraExams->setTitle(QStringLiteral("Examinations"));
    grdTable = ui::make<ui::FlexGrid>(fraExams, QStringLiteral("grdTable"), 120, 300, 10920, 3900);
    auto* hint = ui::make<QLabel>(fraExams, QString(), 120, 4260, 6000, 285);
    hint->setText(QStringLiteral("Press Enter to see all the Departments under column Dept.Code."));
    lblRevenuecodes = ui::make<QLabel>(this, QStringLiteral("lblRevenuecodes"), 120, 5640, 3000, 285);
    lblRevenuecodes->setText(QStringLiteral("Click for help Revenue Codes"));
    lblRevenuecodes->setStyleSheet(QStringLiteral("color: #000080;"));
    lblRevenuecodes->installEventFilter(this);
    grdRevenue = ui::make<ui::FlexGrid>(this, QStringLiteral("grdRevenue"), 3300, 2000, 3300, 3600);
    grdRevenue->hide();
    connect(grdRevenue, &ui::FlexGrid::Click, grdRevenue, ui::guarded(grdRevenue, &QWidget::hide));

    chkStat = ui::make<QCheckBox>(this, QStringLiteral("chkStat"), 6600, 5640, 1000, 285);
    chkStat->setText(QStringLiteral("Stat"));
    label("Total ", 8300, 5640, 700);
    txtGross = ui::make<QLineEdit>(this, QStringLiteral("txtGross"), 9100, 5640, 2100, 315);
    txtGross->setReadOnly(true);
    auto* remarks = ui::make<QGroupBox>(this, QStringLiteral("fraRemarks"), 120, 6060, 11160, 700);
    remarks->setTitle(QStringLiteral("Remarks"));
    txtRemarks = ui::make<QLineEdit>(remarks, QStringLiteral("txtRemarks"), 120, 280, 10920, 315);
    // A click anywhere in the Remarks frame gives the remarks the keys, not the grid's open cell.
    remarks->setFocusPolicy(Qt::ClickFocus);
    remarks->setFocusProxy(txtRemarks);
    lblMessageRates = ui::make<QLabel>(this, QStringLiteral("lblMessageRates"), 120, 6840, 7000, 285);
    lblMessageRates->setStyleSheet(QStringLiteral("color: #ff0000;"));
    lblMessageRates->hide();

    cmdDelete = ui::make<QPushButton>(this, QStringLiteral("cmdDelete"), 120, 7300, 1400, 495);
    cmdDelete->setText(QStringLiteral("&Delete"));
    cmdPackage = ui::make<QPushButton>(this, QStringLiteral("cmdPackage"), 1620, 7300, 1600, 495);
    cmdPackage->setText(QStringLiteral("View Packages"));
    cmdSave = ui::make<QPushButton>(this, QStringLiteral("cmdSave"), 6300, 7300, 1400, 495);
    cmdSave->setText(QStringLiteral("&Save"));
    cmdSavePrint = ui::make<QPushButton>(this, QStringLiteral("cmdSavePrint"), 7800, 7300, 1600, 495);
    cmdSavePrint->setText(QStringLiteral("Save/Print"));
    cmdExit = ui::make<QPushButton>(this, QStringLiteral("cmdExit"), 9600, 7300, 1400, 495);
    cmdExit->setText(QStringLiteral("E&xit"));
    // Enter is the key that drives the grid and the doctor boxes, and a QDialog would also press
    // an auto-default button on it.
    for (QPushButton* b : {cmdDoctor, cmdDelete, cmdPackage, cmdSave, cmdSavePrint, cmdExit}) b->setAutoDefault(false);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);

    auto* grid = new AssessmentEntryGrid(grdTable, nullptr, gridParams());
    // The callbacks are set before Form_Load positions anything, and the raw pointer goes to
    // m_entry below, which owns the grid object. moveQuietly casts m_entry back to this class, so
    // no other type may be stored there.
    grid->onEnter = [this](int col) { return enterStep(col); };
    grid->onAccepted = [this] {
        // m_afterStep is emptied before it runs, so a target left by one step cannot be used again
        // by the next. Without a target the usual move to the next open column applies.
        if (const auto then = std::exchange(m_afterStep, nullptr)) then();
        else moveOn();
    };
    grid->onEntered = [this] { enterCell(); };
    // A line's codes are stored as typed: its cells take no more than their columns hold.
    ui::fitCellsToColumns(session::db(), QStringLiteral("Billing..tbCashAssessment"), grdTable,
                          {{kDept, QStringLiteral("RevenueID")}, {kCode, QStringLiteral("ItemID")}});
    m_entry.reset(grid);
    txtEntry = m_entry->editor();
    m_save = new session::SaveOf<assessment::Assessment>(this, QStringLiteral("the assessment"), assessment::triedOf);
    // This handler is how a save tells the window that an earlier try was stored: it removes from
    // the grid what is held and reports what stays.
    m_save->setStoredSince([this](const QString&, const assessment::Assessment&) { return keepWhatTheAssessmentDoesNotHold(); });

    ui::routeBoxKeys(
        txtDoctorID,
        [this](int& code, int) {
            if (code != 13) return;
            code = 0;
            // For ID 0 there is nothing to search, so the caret goes to the name box; any other
            // entry, an empty one included, opens the doctor search.
            if (txtDoctorID->text().trimmed() == QLatin1String("0")) {
                txtDoctor->setFocus();
            } else {
                cmdDoctor_Click();
                ui::setChosen(txtDoctorID);   // the doctor the clerk chose: closing names it
            }
        },
        [](int& ascii) { ascii = session::UpperCaseKey(ascii); });
    ui::routeBoxKeys(
        txtDoctor,
        [this](int& code, int) {
            if (code != 13) return;
            code = 0;
            txtDoctor_Enter();
        },
        [](int& ascii) { ascii = session::UpperCaseKey(ascii); });

    connect(cmdDoctor, &QPushButton::clicked, this, ui::guarded(this, &frmAssessmentEntry::cmdDoctor_Click));
    connect(cmdDelete, &QPushButton::clicked, this, ui::guarded(this, &frmAssessmentEntry::cmdDelete_Click));
    connect(cmdPackage, &QPushButton::clicked, this, ui::guarded(this, &frmAssessmentEntry::cmdPackage_Click));
    connect(chkStat, &QCheckBox::clicked, this, ui::guarded(this, &frmAssessmentEntry::chkStat_Click));
    connect(cmdSave, &QPushButton::clicked, this, ui::guarded(this, &frmAssessmentEntry::cmdSave_Click));
    connect(cmdSavePrint, &QPushButton::clicked, this, ui::guarded(this, &frmAssessmentEntry::cmdSavePrint_Click));
    connect(cmdExit, &QPushButton::clicked, this, ui::guarded(this, &QDialog::reject));
    connect(Timer1, &QTimer::timeout, this, ui::guarded(this, &frmAssessmentEntry::Timer1_Timer));

    // The grid and the commands stay shut until a doctor is given. Form_Load comes after the entry
    // grid is made, since it sets that grid up through m_entry.
    fraExams->setEnabled(false);
    enableButtons(false);
    Form_Load();
    Timer1->start();
}

frmAssessmentEntry::~frmAssessmentEntry() = default;

// cell and set work on the grid's current row. A step that moves the row between two calls would
// read one line and write another, so the moves are left to the end of a step.
QString frmAssessmentEntry::cell(int col) const { return grdTable->TextMatrix(grdTable->Row(), col); }
void frmAssessmentEntry::set(int col, const QString& value) { grdTable->setTextMatrix(grdTable->Row(), col, value); }
// Locks belong to a column, not to a line. What one line opened stays open for the next, so each
// step that cares sets the lock again for its own line.
void frmAssessmentEntry::lock(int col, bool locked) { m_entry->LockedColumns[size_t(col)] = locked; }

// Exit and the doctor button are left out on purpose of use: they must work before a doctor is
// chosen.
void frmAssessmentEntry::enableButtons(bool on) {
    for (QPushButton* b : {cmdPackage, cmdSavePrint, cmdSave, cmdDelete}) b->setEnabled(on);
}

// Loads the settings that pricing needs, shows the patient handed over in the session state, and
// sets up both grids. The holiday and weekend checks come last because they read the first line of
// the grid.
void frmAssessmentEntry::Form_Load() {
    session::State& s = session::state();
    // The switch decides later whether a drug search is also given the patient's number; see
    // inventoryStep and LookupSupply.
    InventorySwitch89On = session::IsInventorySwitch89On();
    session::LoadMarkupSettings();
    session::ComputeMarkedUpPrice();
    // A package chosen in an earlier assessment is not this one's.
    s.AssessmentPackageCode.clear();

    // The name comes with the numbers handed over, never from another patient's row.
    const auto name = session::db().query(kPatientName, {s.ChargeHospNum});
    txtSname->setText(name.Eof() ? QStringLiteral(",") : name.text("Name").trimmed());
    txtIDnum->setText(s.ChargeIdNum);
    txtHospNum->setText(s.ChargeHospNum);

    grdRevenue->setCols(2);
    grdRevenue->setFixedRows(0);
    grdRevenue->setFixedCols(0);
    grdRevenue->setColWidth(0, 400);
    grdRevenue->setColWidth(1, 2500);
    LoadRevenueCodeList();
    InitChargeGrid();
    if (s.isAllowNewHemoStatRate) {
        CheckFixedHoliday();
        CheckWeekendRate();
    }
    cmdPackage->setEnabled(false);
}

// The caret opens in the doctor's box: the keys typed as the window opens go there.
void frmAssessmentEntry::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    ui::runHandler([this] { Form_Activate(); });
}

void frmAssessmentEntry::Form_Activate() {
    // showEvent comes again whenever the window is hidden and shown, and the caret should then
    // stay where the user left it.
    if (m_activated) return;
    m_activated = true;
    txtDoctorID->setEnabled(true);
    txtDoctorID->setReadOnly(false);
    txtDoctorID->setFocus();
}

void frmAssessmentEntry::LoadRevenueCodeList() {
    const auto rs = session::db().query(kRevenueCodes);
    if (rs.RecordCount() == 0) return;
    // The list fills rows from 1 on, leaving row 0 blank, hence the extra row. A code LB shows as
    // "LB -". With no records the grid is left as it is.
    grdRevenue->setRows(rs.RecordCount() + 1);
    for (int r = 0; r < rs.RecordCount(); ++r) {
        grdRevenue->setTextMatrix(r + 1, 0, rs.value(r, 0).toString() + QStringLiteral(" -"));
        grdRevenue->setTextMatrix(r + 1, 1, rs.value(r, 1).toString());
    }
}

void frmAssessmentEntry::InitChargeGrid() {
    m_entry->setUp();
    m_entry->editor()->clear();
    grdTable->hideEditor();
    // A width of 0 hides a column that still holds data for its line, such as the location or the
    // open-price flag. The lookups and collect() read these cells, so hidden does not mean unused.
    static const int kWidths[kColumns] = {300, 1000, 1200, 3900, 1000, 1000, 1000, 0, 0, 0, 0, 500, 0, 0};
    for (int c = 0; c < kColumns; ++c) grdTable->setColWidth(c, kWidths[c]);
    grdTable->setTextMatrix(1, 0, QString());
}

bool frmAssessmentEntry::QualifiedRow(int row) const { return m_entry->QualifiedRow(row); }

// The requesting doctor ------------------------------------------------------

void frmAssessmentEntry::cmdDoctor_Click() {
    Brenmark::clsCodeSearch& search = session::CodeSearch();
    search.SearchMode = true;
    // A search that gives no doctor leaves both boxes and the state of the commands as they were.
    if (!search.SearchListing(txtDoctorID->text(), 1)) return;
    const Brenmark::CodeRecord& d = search.DoctorRecord();
    txtDoctor->setText(QStringLiteral("DR. ") + d[QStringLiteral("LastName")] + QStringLiteral(", ") +
                       d[QStringLiteral("FirstName")] + QLatin1Char(' ') + d[QStringLiteral("MiddleName")]);
    txtDoctorID->setText(d.ResultCode());
    fraExams->setEnabled(true);
    txtDoctor_Enter();
    enableButtons(true);
}

// Opens the grid for entry and goes to its current cell. For a doctor found by search the commands
// are enabled by cmdDoctor_Click; here that happens just for ID 0 with a name that is not blank.
void frmAssessmentEntry::txtDoctor_Enter() {
    fraExams->setEnabled(true);
    // A doctor typed by name (ID "0") is saved as such, so the commands open too.
    if (txtDoctorID->text().trimmed() == QLatin1String("0") && !txtDoctor->text().trimmed().isEmpty())
        enableButtons(true);
    grdTable->setFocus();
    enterCell();
}

// The entry box --------------------------------------------------------------

void frmAssessmentEntry::PositionEntryBox() {
    txtEntry->setText(cell(grdTable->Col()));
    // One entry box serves all the columns, so its length limit has to be set anew for the cell it
    // opens on.
    ui::setMaxCharacters(txtEntry, ui::cellLength(grdTable, grdTable->Col()));
    grdTable->editCell(grdTable->Row(), grdTable->Col());
    txtEntry->selectAll();
}

void frmAssessmentEntry::HideEntryBox() {
    grdTable->hideEditor();
    grdTable->setFocus();
}

// Opens the entry box on the current cell, or passes over Price and Amount where the line leaves
// nothing to type. It loops because the cell reached by a skip may have to be skipped too; the
// guard ends the loop if no cell qualifies. A locked column is left without a box.
void frmAssessmentEntry::enterCell() {
    for (int guard = 0; guard < kColumns * 2; ++guard) {
        const int col = grdTable->Col();
        if (m_entry->LockedColumns[size_t(col)]) return;
        if (col == kPrice) {
            if (session::IsNotFixedRate(cell(kDept), cell(kCode))) {
                lock(kPrice, false);
            } else {
                // A fixed rate locks Price again. With N in kPriceOpen the cell is passed over, so
                // the user goes on to Quantity; with Y, an item whose base price is zero, the box
                // still opens here for the price to be typed.
                lock(kPrice, true);
                if (cell(kPriceOpen) == QLatin1String("N")) {
                    MoveToNextEntryColumn();
                    continue;
                }
            }
        } else if (col == kAmount && cell(kWithItems) == QLatin1String("Y")) {
            MoveToNextEntryColumn();
            continue;
        }
        PositionEntryBox();
        return;
    }
}

// Finds the next open column to the right; when there is none, it goes to the first open column of
// the line below. From the last line it adds a row first, so the grid grows as lines are finished.
// It only moves: the caller runs enterCell.
void frmAssessmentEntry::MoveToNextEntryColumn() {
    const int col = grdTable->Col();
    int next = -1;
    for (int c = col + 1; c < kColumns; ++c)
        if (!m_entry->LockedColumns[size_t(c)]) {
            next = c;
            break;
        }
    int row = grdTable->Row();
    if (next < 0) {
        for (int c = 1; c < kColumns; ++c)
            if (!m_entry->LockedColumns[size_t(c)]) {
                next = c;
                break;
            }
        if (row == grdTable->Rows() - 1) grdTable->setRows(grdTable->Rows() + 1);
        ++row;
    }
    moveQuietly(row, next);
}

// Moving is no entering yet: the caller enters the cell once it is reached.
void frmAssessmentEntry::moveQuietly(int row, int col) {
    auto* grid = static_cast<AssessmentEntryGrid*>(m_entry.get());
    // Row and column change in two steps. Going from Amount in row 1 to Department in row 2 passes
    // through Amount in row 2, and enterCell would act on that cell if the callback were still
    // set.
    const auto entered = std::exchange(grid->onEntered, nullptr);
    grdTable->hideEditor();
    if (row != grdTable->Row()) grdTable->setRow(row);
    if (col != grdTable->Col()) grdTable->setCol(col);
    grid->onEntered = entered;
}

void frmAssessmentEntry::moveOn() {
    MoveToNextEntryColumn();
    enterCell();
}

// The step of the column: true when the entry is accepted (the grid then moves
// on, or goes where the step said). A code refused leaves its cell as it was
// before the edit and stays in the entry box, selected, so that Escape gives the
// cell back and the next key corrects it.
bool frmAssessmentEntry::enterStep(int col) {
    // A target left by an earlier step that was never accepted must not steer this one.
    m_afterStep = nullptr;
    const int row = grdTable->Row();
    const QString before = cell(col), typed = txtEntry->text();
    bool accepted = false;
    try {
        switch (col) {
        case kDept: accepted = deptStep(); break;
        case kCode:
            set(kCode, typed);
            accepted = ProcessEntryCell(typed, cell(kDept) == QLatin1String("MD"));
            break;
        case kPrice: accepted = priceStep(); break;
        case kQuantity: accepted = quantityStep(); break;
        case kAmount: accepted = amountStep(); break;
        case kStat:
            // Stat is Y or N: other keys (a department typed a cell too soon) are
            // refused by name rather than lost under the flag.
            if (!typed.trimmed().isEmpty() && typed.trimmed().toUpper() != QLatin1String("Y") &&
                typed.trimmed().toUpper() != QLatin1String("N")) {
                ui::MsgBox(QStringLiteral("Invalid Stat Code!"), ui::OkOnly | ui::IconQuestion, QStringLiteral("Information"));
                break;
            }
            set(kStat, typed.trimmed().toUpper());
            ApplyStatRate();
            ComputeGrossTotal();
            accepted = true;
            break;
        default: accepted = true;
        }
    } catch (const db::Error& e) {
        // The line keeps what it held and the entry box stays usable.
        ui::MsgBox(e.message(), ui::IconCritical);
    }
    // The old value comes back only if the step left the typed text in place. A step that cleared
    // the cell, as for a duplicate, or moved elsewhere has already settled what it shows. With
    // LB20 in the cell and LB99 refused, the cell shows LB20 again and the box keeps LB99.
    if (!accepted && (col == kDept || col == kCode) && grdTable->Row() == row && grdTable->Col() == col &&
        grdTable->TextMatrix(row, col) == typed) {
        set(col, before);
        if (grdTable->isEditing()) txtEntry->setText(typed);
    }
    return accepted;
}

// Checks the department and stores in the line what the later steps read: whether it has items,
// whether stock is searched, and its location. On an unknown code it returns before these are
// touched, and enterStep puts the old department back.
bool frmAssessmentEntry::deptStep() {
    // Amount may still be open from the line before, so it is shut first and opened below just for
    // a department that needs it.
    lock(kAmount, true);
    set(kDept, txtEntry->text());
    if (!m_revenue) m_revenue = std::make_unique<clsRevenueCode>();
    if (!m_revenue->ValidateRevenue(cell(kDept))) return false;
    const QString id = m_revenue->RevenueID();
    set(kDept, id);
    set(kParticular, m_revenue->Revenue());
    set(kWithItems, m_revenue->WithItems());
    set(kPriceOpen, QStringLiteral("N"));
    set(kSearchInventory, m_revenue->SearchInventory() ? QStringLiteral("Y") : QStringLiteral("N"));
    set(kLocation, m_revenue->LocationID());
    int next = kCode;
    // A department with no items, no stock search, no place in kCodedDepartments and not MD has no
    // code to look up, so the user types the amount directly. LB, for example, goes to Code.
    if (m_revenue->WithItems() != QLatin1String("Y") && !m_revenue->SearchInventory() && id != QLatin1String("MD") &&
        !kCodedDepartments.contains(id)) {
        lock(kAmount, false);
        next = kAmount;
    }
    // The step itself must not move, because the grid has not accepted it yet; the move is left
    // for onAccepted.
    m_afterStep = [this, next] {
        moveQuietly(grdTable->Row(), next);
        enterCell();
    };
    return true;
}

bool frmAssessmentEntry::priceStep() {
    set(kPrice, txtEntry->text());
    const double price = gridValue(cell(kPrice));
    set(kPrice, text::Format(price, QStringLiteral("0.00")));
    // A quantity not yet entered counts as 1. A price of 350 gives an amount of 350.00 then, and
    // 700.00 once the quantity is 2.
    const double quantity = cell(kQuantity).isEmpty() ? 1 : gridValue(cell(kQuantity));
    set(kAmount, text::Format(text::Money::fromDouble(price) * quantity, QStringLiteral("#####0.00")));
    ComputeGrossTotal();
    return true;
}

// Accepts a quantity only when it is a number above zero, the line has a price above zero, and the
// stock covers it where stock is checked. After that it opens Stat, sets the lock on Price by the
// item's rate, and has the rates and the total worked out again.
bool frmAssessmentEntry::quantityStep() {
    const QString typed = txtEntry->text();
    const auto quantity = text::toNumber(typed);
    if (typed.isEmpty() || !quantity || *quantity <= 0) {
        ui::MsgBox(QStringLiteral("Invalid Quantity.."), ui::IconCritical, QStringLiteral("Information"));
        return false;
    }
    const auto price = text::toNumber(cell(kPrice));
    if (!price || *price <= 0) {
        ui::MsgBox(QStringLiteral("Unable to proceed with Zero(0) amount Please Contact EDP for further instruction."),
                   ui::IconQuestion, QStringLiteral("Information"));
        return false;
    }
    // The stock is checked when AllowZeroOnHand holds the text True. Check_LocationID must run
    // before GetStockOnHand, since it also puts the department's location in CurrentLocationID,
    // which the next line reads.
    if (session::state().AllowZeroOnHand == QLatin1String("True") && Check_LocationID(cell(kDept).trimmed())) {
        GetStockOnHand(cell(kCode), session::state().CurrentLocationID);
        // With 3 on hand, 3 is accepted and 4 is refused; the cell is then set to 1 and the user
        // stays on it.
        if (*quantity > OnHandQty) {
            ui::MsgBox(QStringLiteral("Available stockOnhand for this item is : (") + QString::number(OnHandQty) +
                           QStringLiteral(") \r\n Please enter quantity not greater than the stock onhand"),
                       ui::IconInformation);
            set(kQuantity, QStringLiteral("1"));
            return false;
        }
    }
    set(kQuantity, typed);
    lock(kStat, false);
    lock(kPrice, !session::IsNotFixedRate(cell(kDept), cell(kCode)));
    ApplyStatRate();
    ComputeGrossTotal();
    return true;
}

bool frmAssessmentEntry::amountStep() {
    set(kAmount, text::Format(gridValue(txtEntry->text()), QStringLiteral("0.00")));
    ComputeGrossTotal();
    return true;
}

// Turns a typed code into a filled line. A doctor line has its own search; any other goes through
// LookupChargeCode and then, for a supply not found there, LookupSupply. The flags reset at the
// top record what was found and what the user has been told, so that one refusal gives one
// message.
bool frmAssessmentEntry::ProcessEntryCell(QString code, bool isDoctorLine) {
    bool accepted = false;
    m_refusalTold = false;
    m_codeNotFound = false;
    if (isDoctorLine) {
        if (EnterDoctorFee(code)) {
            lock(kPrice, false);
            // The fee has no price yet and must be typed. The box is opened directly rather than
            // through enterCell, which would pass over Price because deptStep left N in
            // kPriceOpen.
            m_afterStep = [this] {
                moveQuietly(grdTable->Row(), kPrice);
                PositionEntryBox();
            };
            return true;
        }
        ui::MsgBox(QStringLiteral("Invalid Code"));
        m_refusalTold = true;
    } else {
        // For an inventory department the lookup itself answers false even when an item was taken;
        // StockItemPicked carries that success.
        accepted = LookupChargeCode(code) || StockItemPicked;
        if (accepted) {
            HideEntryBox();
            // A zero price is typed by the user.
            if (cell(kPriceOpen) == QLatin1String("Y")) lock(kPrice, false);
            return true;
        }
    }
    // A supply not found above is looked up in the stock of its department; one
    // the stock step took, refused for want of stock or already told does not
    // exist there, is not asked for again: one refusal, one message.
    const int row = grdTable->Row();
    if (!m_stockItemFound && !m_refusalTold && kSupplyDepartments.contains(grdTable->TextMatrix(row, kDept)) &&
        grdTable->TextMatrix(row, kSearchInventory) == QLatin1String("Y")) {
        if (LookupSupply(code)) {
            if (cell(kPriceOpen) == QLatin1String("Y")) lock(kPrice, false);
            return true;
        }
        if (!m_refusalTold) ui::MsgBox(QStringLiteral("Invalid Code"));
        m_refusalTold = true;
    }
    // A code the search found nothing for is refused by name, never silently.
    if (!m_refusalTold && m_codeNotFound) ui::MsgBox(QStringLiteral("Invalid Code"));
    return false;
}

// Item lookup ----------------------------------------------------------------

bool frmAssessmentEntry::LookupChargeCode(QString& code) {
    session::State& s = session::state();
    Brenmark::clsCodeSearch& search = session::CodeSearch();
    // A lookup never inherits the previous one's stock pick.
    StockItemPicked = false;
    m_stockItemFound = false;
    search.SearchMode = true;
    search.OtherSectionID = cell(kDept);
    const QString dept = cell(kDept);
    bool answer = false;
    double price = 0;
    bool zeroPrice = false;
    bool hmoPriced = false;
    QString itemCode, description;
    // Zero is tested on the base price, before any markup, since it decides whether the user may
    // type the price. ComputeMarkedUpPrice takes no argument, so MarkupBasePrice has to be set
    // before the call.
    auto basePricing = [&](bool markUp) {
        zeroPrice = price == 0;
        StockItemPicked = false;
        s.MarkupBasePrice = price;
        if (markUp) price = session::ComputeMarkedUpPrice();
    };

    // Emptied for the new lookup, so that a choice made for another exam does not suppress the
    // question for this one.
    m_specimenAskedFor.clear();
    if (const ExamList* exam = examList(dept)) {
        const bool found = search.SearchListing(code, exam->list);
        m_codeNotFound = !found && search.NothingFound;
        if (found) {
            const Brenmark::CodeRecord& r = search.record(exam->list);
            answer = true;
            itemCode = r.ResultCode();
            description = r[QString::fromLatin1(exam->nameField)];
            price = text::Val(r[s.IsAllowAssessmentRateG ? QStringLiteral("RateG") : QStringLiteral("RateA")]);
            basePricing(s.isAllowNewHemoStatRate);
        }
        if (dept == QLatin1String("LB") && s.IsAllowOPDShowLabSpecimen) specimenStep(true);
    } else if (kInventoryDepartments.contains(dept)) {
        StockItemPicked = false;
    } else {
        const bool found = search.SearchListing(code, 21);
        m_codeNotFound = !found && search.NothingFound;
        if (found) {
            const Brenmark::CodeRecord& r = search.OtherRevenueRecord();
            answer = true;
            itemCode = r.ResultCode();
            description = r[QStringLiteral("OtherRevenue")];
            OtherRevenueInput in;
            in.idNum = txtIDnum->text();
            in.code = cell(kCode);
            in.dept = dept;
            in.socialized = s.allowhmosocializedpricing;
            in.erRateAllowed = s.IsAllowERRate;
            const OtherRevenuePrice p = otherRevenuePrice(in, r);
            price = p.price.toDouble();
            if (p.hmo) {
                // The HMO price goes into the cell as the pricing's own text. The flag keeps the
                // general price, formatted below, from overwriting it.
                hmoPriced = true;
                set(kPrice, p.hmoText);
            }
        } else if (!s.IsAllowAssessmentRateG && !txtIDnum->text().endsWith(QLatin1Char('B'))) {
            s.CurrentRoomClass = Validate_RoomClassID(txtIDnum->text(), s.CurrentHospNum);
        }
        basePricing(s.isAssesmentMarkUp);
    }

    if (Check_LocationID(dept) && !inventoryStep(dept)) return false;

    // For inventory departments this is the normal way out: the stock step has filled the line and
    // the caller looks at StockItemPicked.
    if (!answer) return false;
    // The comparison uses the code the search returned, not the typed text, so a partial entry
    // that leads to an exam already on another line is caught too.
    if (IsExamSelected(grdTable->Row(), dept, itemCode)) {
        ui::MsgBox(QStringLiteral("Exam already selected."), ui::IconWarning, QStringLiteral("Assessment"));
        m_refusalTold = true;
        set(grdTable->Col(), QString());
        PositionEntryBox();
        return false;
    }
    if (!hmoPriced) set(kPrice, text::Format(price, QStringLiteral("0.00")));
    set(kCode, itemCode);
    set(kParticular, description);
    set(kPriceOpen, zeroPrice ? QStringLiteral("Y") : QStringLiteral("N"));
    set(kQuantity, QStringLiteral("1"));
    // The exam asked for already is not asked again: its choice stands.
    if (dept == QLatin1String("LB") && s.IsAllowOPDShowLabSpecimen &&
        m_specimenAskedFor.compare(itemCode.trimmed(), Qt::CaseInsensitive) != 0)
        specimenStep(false);
    return true;
}

// Asks for a specimen only when LoadData finds more than one for the code in the line. The
// specimen is then taken from the session state whether or not the window was shown, and the lab
// section is added on request.
void frmAssessmentEntry::specimenStep(bool writeSection) {
    frmSpecimenEntry picker(this);
    picker.ItemID = cell(kCode);
    picker.LoadData();
    if (picker.Morethan1()) {
        picker.exec();
        m_specimenAskedFor = picker.ItemID.trimmed();
    }
    set(kSpecimen, session::state().SpecimenValue);
    if (writeSection) set(kSection, session::GetLabSectionID(cell(kCode)));
}

// Price is blanked rather than set to zero, since ProcessEntryCell sends the user there next; the
// quantity of a fee starts at 1.
bool frmAssessmentEntry::EnterDoctorFee(QString& code) {
    Brenmark::clsCodeSearch& search = session::CodeSearch();
    search.SearchMode = true;
    if (!search.SearchListing(code, 1)) return false;
    const Brenmark::CodeRecord& d = search.DoctorRecord();
    set(kCode, d.ResultCode());
    set(kParticular, QStringLiteral("(PF) DR. ") + d[QStringLiteral("LastName")] + QStringLiteral(", ") +
                         d[QStringLiteral("FirstName")]);
    set(kPrice, QString());
    set(kQuantity, QStringLiteral("1"));
    return true;
}

// The row being entered is left out, because it may already hold the same code and would otherwise
// count as its own duplicate.
bool frmAssessmentEntry::IsExamSelected(int row, const QString& dept, const QString& code) const {
    for (int r = 1; r < grdTable->Rows(); ++r)
        if (r != row && grdTable->TextMatrix(r, kDept) == dept && grdTable->TextMatrix(r, kCode) == code) return true;
    return false;
}

// Medicines and supplies -----------------------------------------------------

bool frmAssessmentEntry::Check_LocationID(const QString& revenueID) {
    const auto rs = session::db().query(kDepartmentLocation, {revenueID.trimmed()});
    if (rs.Eof() || rs.text("LocationID").isEmpty()) return false;
    session::state().CurrentLocationID = rs.text("LocationID");
    return true;
}

// The inventory step: false when the item has no stock (the lookup ends there).
bool frmAssessmentEntry::inventoryStep(const QString&) {
    session::State& s = session::state();
    // The location stored in the line by deptStep replaces the one Check_LocationID has just set,
    // so the search uses what the line holds.
    s.CurrentLocationID = cell(kLocation);
    txtEntry->setText(session::DrugListComponent().ShowList(txtEntry->text(), false, s.CurrentLocationID));
    Talvex::clsDrug& drug = session::DrugComponent();
    const bool found = InventorySwitch89On ? drug.SearchDrug(txtEntry->text(), s.CurrentLocationID, txtIDnum->text())
                                           : drug.SearchDrug(txtEntry->text(), s.CurrentLocationID);
    if (!found) {
        ui::MsgBox(QStringLiteral("Code Not Exists!"), ui::OkOnly);
        // A code not found still returns true, so that the caller goes on to its own end; the flag
        // is what stops a second message and a second search.
        m_refusalTold = true;
        return true;
    }
    // Set before the stock is tested. An item that exists but has run out must not be searched
    // again by LookupSupply.
    m_stockItemFound = true;
    txtEntry->setText(drug.DrugCode);
    set(kQuantity, QStringLiteral("1"));
    if (s.AllowZeroOnHand == QLatin1String("True")) {
        GetStockOnHand(txtEntry->text(), s.CurrentLocationID);
        if (OnHandQty <= 0) {
            ui::MsgBox(drug.DrugName + QStringLiteral(" has no stocks left. The system can't process the specified item."),
                       ui::IconInformation);
            txtEntry->clear();
            // The line is cleared from Code through kWithItems but keeps its department, so
            // another code can be typed straight away.
            for (int c = kCode; c <= kWithItems; ++c) set(c, QString());
            StockItemPicked = false;
            return false;
        }
    }
    if (Check_Code(txtEntry->text())) {
        ui::MsgBox(QStringLiteral("Can't charge the same Medicine/Supply !"), ui::OkOnly);
        set(kParticular, QString());
    } else {
        set(kCode, drug.DrugCode);
        set(kParticular, drug.DrugName);
        // An exempt item at the site tested below is divided by 1.12: a selling price of 112.00 is
        // entered as 100.00.
        QString price = charging::plainNumber(drug.Invent.SellingPriceOut);
        // The site's VAT-exempt items are assessed without the tax, in the grid's own number form.
        if (s.ClientCode == QLatin1String("YFZP") && session::IsVATExemptItem(drug.DrugCode))
            price = text::Format(drug.Invent.SellingPriceOut.toDouble() / 1.12, QStringLiteral("0.00"));
        set(kPrice, price);
        set(kWithItems, s.CurrentLocationID);
    }
    StockItemPicked = true;
    return true;
}

bool frmAssessmentEntry::LookupSupply(QString& code) {
    session::State& s = session::state();
    const QString location = cell(kLocation);
    // A number is searched for as it stands. Other text opens the pick list first, and the code
    // chosen there replaces the caller's, since it is passed by reference.
    if (!text::IsNumeric(code)) {
        session::DrugPickList().DrugsORCSR = false;
        code = session::DrugPickList().ShowList(code, false, location);
    }
    Talvex::clsDrug& drug = session::DrugComponent();
    const bool found = InventorySwitch89On ? drug.SearchDrug(code, location, txtIDnum->text())
                                           : drug.SearchDrug(code, location);
    if (!found) return false;
    const text::Money price = s.CurrentPatientType == QLatin1String("O") ? drug.Invent.SellingPriceOut
                                                                          : drug.Invent.SellingPriceIn;
    // Tested before any cell is written. The message is given here, so m_refusalTold keeps
    // ProcessEntryCell from adding its own.
    if (!IsSupplyUnique(cell(kDept), drug.DrugCode, grdTable->Row())) {
        ui::MsgBox(QStringLiteral("Supply already selected."), ui::IconWarning, QStringLiteral("Assessment"));
        m_refusalTold = true;
        set(grdTable->Col(), QString());
        PositionEntryBox();
        return false;
    }
    set(kCode, drug.DrugCode);
    set(kParticular, drug.DrugName);
    set(kPrice, text::Format(price, QStringLiteral("0.00")));
    set(kPriceOpen, price.isZero() ? QStringLiteral("Y") : QStringLiteral("N"));
    return true;
}

void frmAssessmentEntry::GetStockOnHand(const QString& itemID, const QString& locationID) {
    // Reset first, so an item without a row at that location counts as having no stock instead of
    // keeping the last item's figure.
    OnHandQty = 0;
    const auto rs = session::db().query(kOnHand, {itemID, locationID});
    if (!rs.Eof()) OnHandQty = rs.number("Onhand");
}

// Compares department and code without surrounding spaces, unlike IsSupplyUnique and
// IsExamSelected, which compare the cells exactly as they stand.
bool frmAssessmentEntry::Check_Code(const QString& code) const {
    const int row = grdTable->Row();
    const QString dept = grdTable->TextMatrix(row, kDept).trimmed();
    // Every line, the last one included.
    for (int r = 1; r < grdTable->Rows(); ++r)
        if (r != row && grdTable->TextMatrix(r, kDept).trimmed() == dept &&
            grdTable->TextMatrix(r, kCode).trimmed() == code.trimmed())
            return true;
    return false;
}

bool frmAssessmentEntry::IsSupplyUnique(const QString& dept, const QString& code, int row) const {
    for (int r = 1; r < grdTable->Rows(); ++r)
        if (r != row && grdTable->TextMatrix(r, kDept) == dept && grdTable->TextMatrix(r, kCode) == code) return false;
    return true;
}

// Pricing, total and the start-up checks --------------------------------------

void frmAssessmentEntry::ApplyStatRate() {
    if (!chkStat->isChecked() && grdTable->isEditing()) {
        // A value still being typed counts, but only one shown in the entry box.
        grdTable->setTextMatrix(grdTable->editRow(), grdTable->editCol(), txtEntry->text());
    }
    // The stat rates and the markup category are read again on each call, so a rate that changes
    // while the window is open applies from the next entry on. The lambda hands in the lookup of
    // an item's first rate.
    applyStatRate(*grdTable, chkStat->isChecked(), readStatRates(), session::GetMarkupCategory(),
                  [](const QString& dept, const QString& code) { return session::GetOPDFirstRate(dept, code); });
}

void frmAssessmentEntry::ComputeGrossTotal() { txtGross->setText(grossTotal(*grdTable)); }

void frmAssessmentEntry::CheckFixedHoliday() {
    if (!isFixedHolidayToday()) return;
    chkStat->setChecked(true);
    // setChecked does not emit clicked, so the handler is called directly. While the window loads,
    // the first line is empty and the handler returns at once; the tick itself then counts for the
    // lines entered later.
    chkStat_Click();
}

void frmAssessmentEntry::CheckWeekendRate() {
    if (!isStatWeekendDay(session::state().ClientCodeAtStart)) return;
    chkStat->setChecked(true);
    chkStat_Click();
}

void frmAssessmentEntry::chkStat_Click() {
    // An empty first code is taken to mean that there is nothing to price yet.
    if (grdTable->TextMatrix(1, kCode).isEmpty()) return;
    try {
        ApplyStatRate();
        ComputeGrossTotal();
    } catch (const db::Error& e) {
        ui::MsgBox(e.message(), ui::IconCritical);
    }
}

void frmAssessmentEntry::Timer1_Timer() {
    const session::State& s = session::state();
    // Hidden at the start of each tick, so the label disappears when a switch is off or the
    // category cannot be read. The next caption is worked out from the one shown and the current
    // message.
    lblMessageRates->hide();
    if (!s.isAllowNewHemoStatRate || !s.isAssesmentMarkUp) return;
    QString message;
    try {
        message = rateMessage(session::GetMarkupCategory());
    } catch (const db::Error&) {
        return;   // the message waits for the next tick
    }
    const QString caption = nextRateCaption(lblMessageRates->text(), message);
    lblMessageRates->setText(caption);
    lblMessageRates->setVisible(!caption.isEmpty());
}

// Commands -------------------------------------------------------------------

void frmAssessmentEntry::cmdDelete_Click() {
    const int row = grdTable->Row();
    if (!QualifiedRow(row)) {
        ui::MsgBox(QStringLiteral("Row cannot be deleted because there are no entries yet."), ui::IconInformation,
                   QStringLiteral("MESSAGE"));
    } else {
        if (ui::MsgBox(QStringLiteral("Are you sure to delete the request?"), ui::IconQuestion | ui::YesNo,
                       QStringLiteral("MESSAGE")) == ui::AnswerYes) {
            grdTable->hideEditor();
            // Two rows are the heading and one line. That last line is blanked instead of removed,
            // so the grid always keeps a line to type in.
            if (grdTable->Rows() > 2) {
                grdTable->RemoveItem(row);
                // After the removal another line stands at this row, and the entry box must not go
                // on holding the deleted line's text.
                txtEntry->setText(cell(grdTable->Col()));
            } else {
                txtEntry->clear();
                for (int c = 1; c < kColumns; ++c) grdTable->setTextMatrix(row, c, QString());
            }
        }
        m_entry->renumber();
    }
    ComputeGrossTotal();
}

void frmAssessmentEntry::cmdPackage_Click() {
    frmListPackage picker(charging::PickerCaller::Assessment, this);
    picker.SourceGrid = grdTable;
    picker.exec();
    HideEntryBox();
    fraExams->setEnabled(true);
    // The picker was given the grid itself to work on, so the total is taken again from the lines
    // now in it.
    ComputeGrossTotal();
    enterCell();
}

// Reads the grid into an Assessment, one entry for each row, including rows without a department.
// Entry i therefore stands for grid row i + 1, which keepWhatTheAssessmentDoesNotHold depends on.
// Although const, it writes to the grid: a line without an identity is given one here.
assessment::Assessment frmAssessmentEntry::collect() const {
    const session::State& s = session::state();
    Assessment a;
    a.patientName = txtSname->text();
    a.idNum = txtIDnum->text();
    a.hospNum = txtHospNum->text();
    a.doctorID = txtDoctorID->text();
    a.doctorName = txtDoctor->text();
    a.remarks = txtRemarks->text();
    for (int r = 1; r < grdTable->Rows(); ++r) {
        AssessmentLine l;
        l.department = grdTable->TextMatrix(r, kDept);
        l.code = grdTable->TextMatrix(r, kCode);
        l.particular = grdTable->TextMatrix(r, kParticular);
        l.quantity = grdTable->TextMatrix(r, kQuantity);
        l.amount = grdTable->TextMatrix(r, kAmount);
        l.specimen = grdTable->TextMatrix(r, kSpecimen);
        if (!l.department.isEmpty()) {
            // A line's identity lives with its row from the first time it is read.
            if (grdTable->RowData(r) == 0) grdTable->setRowData(r, session::newLineId());
            l.id = grdTable->RowData(r);
            // A line that an earlier try has stored is pointed at that assessment, so that the
            // save changes it there and does not store it a second time.
            if (const session::HeldLine* held = m_save->held().holding(assessment::triedLine(l))) l.storedOn = held->record;
        }
        // The picked package goes with the assessment only while its lines are on it.
        if (!s.AssessmentPackageCode.isEmpty() && grdTable->TextMatrix(r, kLocation) == s.AssessmentPackageCode)
            a.packageCode = s.AssessmentPackageCode;
        a.lines << l;
    }
    a.headerOn = m_headerOn;
    return a;
}

// Removes from the grid the lines that the stored assessments already hold unchanged, and keeps
// the others for the next save. It also remembers which stored assessments need their doctor or
// remarks changed, and returns the words and held lines for the save to report.
session::WindowSave::StoredSince frmAssessmentEntry::keepWhatTheAssessmentDoesNotHold() {
    const Assessment now = collect();
    const AssessmentSplit split = splitStored(m_save->held(), now);
    // The lines held as they are go from the grid, from the last one up.
    grdTable->hideEditor();
    for (int i = int(now.lines.size()) - 1; i >= 0; --i) {
        if (now.lines[i].department.isEmpty() || split.keep.contains(i)) continue;
        if (grdTable->Rows() > 2) {
            grdTable->RemoveItem(i + 1);
        } else {
            for (int c = 1; c < kColumns; ++c) grdTable->setTextMatrix(i + 1, c, QString());
            // The row data goes back to 0 with the text. Otherwise the next line typed in this row
            // would carry the identity of one already stored.
            grdTable->setRowData(i + 1, 0);
        }
    }
    m_entry->renumber();
    ComputeGrossTotal();
    m_headerOn = split.headerOn;
    // A changed doctor or remark counts as something left, even when no line stays, since it still
    // needs a save.
    m_leftOnScreen = !split.keep.isEmpty() || !split.headerOn.isEmpty();
    return {split.stored, split.leftSaid, split.heldLeft};
}

// Checks, validates the user and stores, in that order, and gives the number through its argument.
// False means the caller must stop, with the lines still on screen. True covers both a new save
// and an earlier try found stored, so callers look at m_leftOnScreen to learn whether work
// remains.
bool frmAssessmentEntry::SaveAssessment(QString& number) {
    session::State& s = session::state();
    // Over a save in doubt the server is asked first: while it cannot say, nothing is asked.
    if (m_save->unknownYet()) return false;
    const Assessment a = collect();
    // Checked already for the assessment whose save is in doubt: its save's receipt answers now.
    if (const auto refusal = m_save->retrying() ? std::nullopt : checkAssessment(a)) {
        ui::MsgBox(*refusal, ui::IconWarning, QStringLiteral("Assessment"));
        return false;
    }
    frmUserValidation validation(this);
    // A server out of reach leaves a save in doubt as it was: the validation says so.
    if (m_save->inDoubt()) validation.setServerAwayMessage(db::outcomeUnknownMessage());
    validation.exec();
    if (!s.UserValidated || s.ValidatedUserID.isEmpty()) return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool wentOn = false;
    // Cleared before the run, because the handler for stored tries sets it when lines or changes
    // stay behind.
    m_leftOnScreen = false;
    try {
        wentOn = m_save->run(s.ValidatedUserID, [&] { number = saveAssessment(a, s.ValidatedUserID); }, a);
    } catch (const db::Error& e) {
        QApplication::restoreOverrideCursor();
        ui::MsgBox(ui::saveRefusal(QStringLiteral("The assessment was not saved: "), e), ui::IconCritical,
                   QStringLiteral("Assessment"));
        return false;
    }
    QApplication::restoreOverrideCursor();
    // An earlier try is stored: the window goes on under its number (changed since,
    // with what it does not hold left on screen).
    if (const QString stored = m_save->foundReference(); !stored.isEmpty()) number = stored;
    else if (!wentOn) return false;
    // The header changes went with this save. After a run that did not go on, they are kept for
    // the next one.
    if (wentOn) m_headerOn.clear();
    AssessmentNumber = number;
    return true;
}

// Both commands: a grid without a complete line is refused before anything else.
bool frmAssessmentEntry::saveWithLines(QString& number) {
    // Puts the text still in the entry box into the grid first; collect() reads the cells and
    // would miss it. If that entry is refused, nothing is saved.
    if (!m_entry->enterTyping()) return false;
    const Assessment a = collect();
    // (Changes alone of a stored assessment's doctor or remarks are saved without a line.)
    if (!hasCompleteLine(a) && a.headerOn.isEmpty()) {
        ui::MsgBox(QStringLiteral("Can't Save a Blank Charge!! Enter a Charge first....."), ui::IconWarning);
        grdTable->setFocus();
        return false;
    }
    return SaveAssessment(number);
}

void frmAssessmentEntry::cmdSave_Click() {
    session::State& s = session::state();
    QString number;
    if (!saveWithLines(number)) return;
    // While lines are left the name has to stay, because the next save reads the patient's name
    // from this box.
    if (!m_leftOnScreen) txtSname->clear();
    frmChargeSlipNo slip(number.trimmed(), this);
    slip.exec();
    if (m_leftOnScreen) return enterCell();   // what the stored assessment does not hold, for a save of its own
    // Saved: the window closes, so the saved lines are never saved again. The login's
    // remarks are its log: a server away loses them (the connection logs why), never the close.
    try {
        session::UpdateLoginRemarks(s.SignedInEmployeeCode, QStringLiteral("Click Save Button On Assessment Entry;"));
    } catch (const db::Error&) {
    }
    accept();
}

void frmAssessmentEntry::cmdSavePrint_Click() {
    session::State& s = session::state();
    QString number;
    if (!saveWithLines(number)) return;
    // The audit line and the report both use boxes of this window, so the name is cleared after
    // them and not before.
    session::SaveAuditTrail_UserLogFile(QStringLiteral("HD"), s.ValidatedUserID,
                                        QStringLiteral("Save/Print Assessment for Patient: %1( %2 ) ")
                                            .arg(txtSname->text(), number));
    if (OpenReport(ReportFilePath(QString::fromLatin1(kAssessmentSlipReport)),
                   {QStringLiteral(" Assessment Slip :") + number, number, txtIDnum->text(), s.RequestRevenueID,
                    s.HospitalName, s.HospitalAddress, QStringLiteral("ORIGINAL COPY")}))
        ShowReportViewer(false, QStringLiteral("Print ChargeSlip"), false);
    if (m_leftOnScreen) return enterCell();
    txtSname->clear();
    accept();
}

// Closed by its button or the title bar, the window first names what was typed and
// not saved; No keeps it open with the typing. A save closes without asking.
void frmAssessmentEntry::done(int result) {
    // Counts the lines that show entries, so the question can say how much would be lost. Exit,
    // the title bar and the accept() after a save all pass through here, and the result tells
    // mayClose which it is.
    qsizetype lines = 0;
    for (int r = 1; r < grdTable->Rows(); ++r)
        if (m_entry->rowShowsEntries(r)) ++lines;
    if (m_save->mayClose(result, QStringLiteral("The assessment typed is not saved"), lines, QStringLiteral("assessment")))
        QDialog::done(result);
}
