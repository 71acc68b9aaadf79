/*
 * Shows, checks, stores and prints the sheet of one hemodialysis session. The constructor builds
 * the controls, shapes the grids and loads the header, then the stored record when the session
 * object says the sheet is not new. Controls are tied to record fields through the
 * treatment::fields() table and found by object name, so a name is as binding as a member. Saving
 * copies the controls into the shared record, checks it and hands it to m_save. m_shown keeps the
 * values last loaded or found stored, and reject() compares with it before closing.
 */
#include "frmHemoSheet.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>

#include "hospitaldb/StayAdmission.h"
#include "dialysis/SheetClose.h"
#include "dialysis/SheetFields.h"
#include "dialysis/TreatmentNumberRules.h"
#include "dialysis/TreatmentRecordBinding.h"
#include "dialysis/TreatmentSheetSave.h"
#include "dialysis/clsSaveTreatmentRecord.h"
#include "patients/frmSearcher.h"
#include "platform/components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "platform/text/Dates.h"
#include "platform/ui/BoxLength.h"
#include "platform/ui/CellEditor.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/DateTyping.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "platform/ui/ValueCheck.h"
#include "reports/ReportHelpers.h"
#include "session/Session.h"
#include "session/StoredTry.h"
#include "session/WindowSave.h"
#include "session/Tirranel_clshemomain.h"

namespace {

constexpr auto kSheetTitle = "Hemodialysis";

// The machine's name reads whole ("NIPRO SURDIAL 55 PLUS - BAY 3"): the window and
// its hospital frame are this much wider than the design, the buttons at the
// window's right edge with them.
constexpr int kMachineRoom = 1080;
// 13320 + 1080 gives 14400 twips. The hospital frame, the dialysis number and machine boxes, the
// search button and the right-hand buttons add the same kMachineRoom, so the extra width has to be
// changed in the constant and not in one control.
constexpr int kWidth = 13320 + kMachineRoom;
constexpr auto kSheetReportFile = "DialysisLoadReport.RPT";
constexpr auto kRecordTable = "Hemodialysis..tbHemodialysisResultEntry";
const QColor kSheetEntryColour(255, 255, 192);

// Cuts blanks from the right end only: "A B  " becomes "A B", a blank inside or in front stays,
// and a text of blanks alone becomes empty. Tabs and other white space are not touched.
QString withoutTrailingBlanks(QString s) {
    while (!s.isEmpty() && s.back() == QLatin1Char(' ')) s.chop(1);
    return s;
}

// One control of an assessment row, laid from left to right.
struct RowItem {
    // A Check is made by name from array and index; a Box goes into txtPreDialysis[index] and
    // needs no array.
    enum Kind { Check, Box } kind;
    const char* array;   // check-box array; nullptr for a single box or a text box
    int index;
    const char* caption;
    // The step to the next item. The control itself is made slightly narrower, by 60 twips for a
    // box and 15 for a check.
    int width;           // twips
};

} // namespace

// The order matters. buildHeader empties the whole txtPreDialysis array, so it must run before the
// tabs fill it; the tab widget must exist before its pages; buildEvaluationTab gathers check boxes
// made by buildAssessmentTab; the cell editors come from shapeGrids and are used by
// checkReadingsAsTyped. Loading follows once the controls can be found by name.
frmHemoSheet::frmHemoSheet(QWidget* parent) : QDialog(parent) {
    // Both callbacks are only stored here. They need m_fieldNames, which nameFields() fills near
    // the end of the constructor, so no save may run before that.
    m_save = new session::SaveOf<SentSheet>(this, QStringLiteral("the hemodialysis sheet"),
                                            [this](const SentSheet& sent) { return tried(sent); });
    m_save->setStoredSince([this](const QString&, const SentSheet& sent) { return storedSince(sent); });
    setObjectName(QStringLiteral("frmHemoSheet"));
    setWindowTitle(QStringLiteral("Hemodialysis Sheet"));
    setModal(true);
    setFixedSize(ui::twips(kWidth), ui::twips(8820));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    // The design's small font, so that every caption fits its place.
    QFont small = font();
    small.setPointSize(8);
    setFont(small);

    buildHeader();
    buildDialysisData();
    Frame4 = ui::make<QGroupBox>(this, QStringLiteral("Frame4"), 45, 3735, 11760, 5025);
    SSTab1 = ui::make<QTabWidget>(Frame4, QStringLiteral("SSTab1"), 45, 180, 11670, 4755);
    buildOrderTab();
    buildAssessmentTab();
    buildEvaluationTab();

    const char* captions[] = {"&Close", "&Save", "&Print"};
    const int tops[] = {7320, 6600, 5880};
    for (int i = 0; i < 3; ++i) {
        // Index 0 closes, 1 saves and 2 prints, as cmdDialysis_Click reads them. On screen they
        // stand the other way up: Print at 5880, Save at 6600, Close at 7320.
        cmdDialysis[size_t(i)] =
            ui::make<QPushButton>(this, ui::indexedName("cmdDialysis", i), 11880 + kMachineRoom, tops[i], 1335, 615);
        cmdDialysis[size_t(i)]->setText(QLatin1String(captions[i]));
        // In a QDialog, Enter in a line edit presses an auto-default button. Switched off, so that
        // Enter in a box does not close, save or print the sheet.
        cmdDialysis[size_t(i)]->setAutoDefault(false);
        connect(cmdDialysis[size_t(i)], &QPushButton::clicked, this, ui::guarded([this, i] { cmdDialysis_Click(i); }));
    }
    connect(cmdSearch, &QPushButton::clicked, this, ui::guarded(this, &frmHemoSheet::cmdSearch_Click));
    shapeGrids();
    checkReadingsAsTyped();

    Form_Load();
    nameFields();
    // The caret opens in the sheet's first box, its date: keys typed while it opens land there.
    dtpDate[0]->setFocus();
}

frmHemoSheet::~frmHemoSheet() = default;

// A negative index means a single control named without a number, such as chkAccessCare. Otherwise
// the name is built from array and index, and by that name buildEvaluationTab and nameFields find
// the box again.
QCheckBox* frmHemoSheet::makeCheck(QWidget* parent, const char* array, int index, const char* caption, int left,
                                   int top, int width) {
    const QString name = index < 0 ? QLatin1String(array) : ui::indexedName(array, index);
    auto* box = ui::make<QCheckBox>(parent, name, left, top, width, 270);
    box->setText(QLatin1String(caption));
    return box;
}

// --- layout --------------------------------------------------------------

void frmHemoSheet::buildHeader() {
    Frame2 = ui::make<QFrame>(this, QStringLiteral("Frame2"), 0, 0, kWidth, 555);   // the window's width
    // Without this a child frame would not paint the blue of its own palette.
    Frame2->setAutoFillBackground(true);
    QPalette blue = Frame2->palette();
    blue.setColor(QPalette::Window, QColor(0, 0, 128));
    Frame2->setPalette(blue);
    Picture1 = ui::make<QLabel>(Frame2, QStringLiteral("Picture1"), 90, 45, 465, 465);
    Label3 = ui::make<QLabel>(Frame2, QStringLiteral("Label3"), 735, 105, 6000, 375);
    // Made after Label3 and placed 45 twips to the left and 15 above it, so the yellow title lies
    // over the dark copy as over a shadow.
    Label2 = ui::make<QLabel>(Frame2, QStringLiteral("Label2"), 690, 90, 6000, 375);
    for (QLabel* l : {Label3, Label2}) {
        l->setText(QStringLiteral("HEMODIALYSIS SHEET"));
        QFont f = l->font();
        f.setBold(true);
        f.setPointSize(14);
        l->setFont(f);
    }
    Label3->setStyleSheet(QStringLiteral("color: rgb(0, 0, 40);"));
    Label2->setStyleSheet(QStringLiteral("color: yellow;"));

    fraName = ui::make<QGroupBox>(this, QStringLiteral("fraName"), 45, 585, 3435, 1170);
    fraName->setTitle(QStringLiteral("Patient Name"));
    const char* names[] = {"Last Name", "First Name", "Middle Name"};
    for (int i = 0; i < 3; ++i) {
        lblName[size_t(i)] = ui::make<QLabel>(fraName, ui::indexedName("lblName", i), 120, 240 + i * 300, 1000, 255);
        lblName[size_t(i)]->setText(QLatin1String(names[i]));
        txtName[size_t(i)] = ui::make<QLineEdit>(fraName, ui::indexedName("txtName", i), 1140, 225 + i * 300, 2190, 285);
        txtName[size_t(i)]->setReadOnly(true);
    }

    fraInf = ui::make<QGroupBox>(this, QStringLiteral("fraInf"), 3525, 585, 2355, 1170);
    lblInf[0] = ui::make<QLabel>(fraInf, ui::indexedName("lblInf", 0), 120, 240, 700, 255);
    lblInf[0]->setText(QStringLiteral("Date"));
    dtpDate[0] = ui::make<QDateEdit>(fraInf, ui::indexedName("dtpDate", 0), 840, 210, 1440, 300);
    dtpDate[0]->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    dtpDate[0]->setCalendarPopup(true);
    // Only a starting value: fillHeader puts the stay's date, or today, in its place during the
    // load.
    dtpDate[0]->setDate(QDate(2000, 6, 26));
    dtpDate[0]->setAccessibleName(QStringLiteral("Result Date"));   // its caption "Date" would not say which
    lblHospital[6] = ui::make<QLabel>(fraInf, ui::indexedName("lblHospital", 6), 120, 540, 700, 255);
    lblHospital[6]->setText(QStringLiteral("Age:"));
    txtHospital[6] = ui::make<QLineEdit>(fraInf, ui::indexedName("txtHospital", 6), 840, 525, 500, 285);
    lblHospital[5] = ui::make<QLabel>(fraInf, ui::indexedName("lblHospital", 5), 1400, 540, 400, 255);
    lblHospital[5]->setText(QStringLiteral("Sex:"));
    txtHospital[5] = ui::make<QLineEdit>(fraInf, ui::indexedName("txtHospital", 5), 1800, 525, 480, 285);
    lblBirthDate = ui::make<QLabel>(fraInf, QStringLiteral("lblBirthDate"), 120, 840, 700, 255);
    lblBirthDate->setText(QStringLiteral("Born"));
    txtBirthDate = ui::make<QLineEdit>(fraInf, QStringLiteral("txtBirthDate"), 840, 825, 1440, 285);
    txtBirthDate->setReadOnly(true);

    fraHospital = ui::make<QGroupBox>(this, QStringLiteral("fraHospital"), 5895, 585, 7230 + kMachineRoom, 1170);
    const struct { int index; const char* caption; int labelLeft, top, boxLeft, boxWidth; } kHospital[] = {
        {0, "Hospital No.", 120, 225, 1170, 1200},   {1, "Admission No.", 2450, 225, 3570, 1300},
        {2, "Doctor", 120, 525, 1170, 3700},         {3, "Room.:", 120, 825, 1170, 1200},
        {4, "Status.:", 2450, 825, 3570, 1300},
    };
    for (const auto& h : kHospital) {
        lblHospital[size_t(h.index)] = ui::make<QLabel>(fraHospital, ui::indexedName("lblHospital", h.index), h.labelLeft,
                                                        h.top + 15, 1100, 255);
        lblHospital[size_t(h.index)]->setText(QLatin1String(h.caption));
        txtHospital[size_t(h.index)] =
            ui::make<QLineEdit>(fraHospital, ui::indexedName("txtHospital", h.index), h.boxLeft, h.top, h.boxWidth, 285);
    }
    // Runs only after the age and sex boxes in fraInf and the five boxes above are made, as it
    // dereferences each entry of the array.
    for (QLineEdit* box : txtHospital) box->setReadOnly(true);
    auto* line = ui::make<QFrame>(fraHospital, QStringLiteral("Line1"), 4950, 180, 30, 930);
    line->setFrameShape(QFrame::VLine);

    // The tab builders fill the other entries later. Run after them, this loop would drop their
    // pointers although the boxes stayed on the window.
    for (int i = 0; i < 41; ++i) txtPreDialysis[size_t(i)] = nullptr;
    lblHospital[8] = ui::make<QLabel>(fraHospital, ui::indexedName("lblHospital", 8), 5040, 240, 1050, 255);
    lblHospital[8]->setText(QStringLiteral("Dialysis No."));
    txtPreDialysis[39] =
        ui::make<QLineEdit>(fraHospital, ui::indexedName("txtPreDialysis", 39), 6090, 225, 1050 + kMachineRoom, 285);
    lblHospital[7] = ui::make<QLabel>(fraHospital, ui::indexedName("lblHospital", 7), 5040, 540, 1050, 255);
    lblHospital[7]->setText(QStringLiteral("Machine No."));
    // The code sits under the description, which covers it.
    txtPreDialysis[38] = ui::make<QLineEdit>(fraHospital, ui::indexedName("txtPreDialysis", 38), 5040, 825, 300, 285);
    txtPreDialysis[40] =
        ui::make<QLineEdit>(fraHospital, ui::indexedName("txtPreDialysis", 40), 5040, 825, 1740 + kMachineRoom, 285);
    txtPreDialysis[40]->setReadOnly(true);
    // Both boxes start at 5040, 825. The code box, 300 wide, goes to the bottom so that the
    // description, 1740 + 1080 = 2820 wide, hides it; it still holds the code that cmdSearch_Click
    // writes.
    txtPreDialysis[38]->lower();
    // Starts at 6795 + 1080 = 7875, just right of the description, which ends at 5040 + 2820 =
    // 7860.
    cmdSearch = ui::make<QPushButton>(fraHospital, QStringLiteral("cmdSearch"), 6795 + kMachineRoom, 825, 345, 285);
    cmdSearch->setText(QStringLiteral("..."));
    cmdSearch->setAutoDefault(false);
}

// Lays out twenty captioned boxes. One index ties together the caption, the place in kPlace, the
// label and the box, so the lists have to keep the same order. The index is also part of the box's
// object name, so moving a box on screen means changing its place and not its number.
void frmHemoSheet::buildDialysisData() {
    Frame3 = ui::make<QGroupBox>(this, QStringLiteral("Frame3"), 45, 1755, 11760, 1950);
    const char* captions[] = {"HD START: Time:", "HD END:     Time:", "Dry Weight:", "Wt. Pre HD:", "Wt. Post HD:",
                              "Post HD Remarks:", "HD Nurse @ patient:", "HD Nurse @ patient:", "UFG:", "BFR:", "DFR:",
                              "HD Nurse @ machine:", "HD Nurse @ machine:", "Duration:", "Bath:", "Heparin:",
                              "Tx Parameters:", "Dialyzer Type:", "Dialyzer Use:", "Blood Line Use:"};
    // Frame column and row of each box; the frame's columns run 0-5, 6-10, 11-16, 17-19.
    const struct { int column, row; bool wide; } kPlace[20] = {
        {0, 0, false}, {0, 1, false}, {0, 2, false}, {0, 3, false}, {0, 4, false}, {0, 5, true},
        {1, 0, false}, {1, 1, false}, {1, 2, false}, {1, 3, false}, {1, 4, false},
        {2, 0, false}, {2, 1, false}, {2, 2, false}, {2, 3, false}, {2, 4, false}, {2, 5, true},
        {3, 2, false}, {3, 3, false}, {3, 4, false},
    };
    const int labelLeft[] = {120, 2950, 5930, 8960};
    const int labelWidth[] = {1400, 1750, 1800, 1450};
    const int boxWidth[] = {1350, 1150, 1150, 1300};
    // Right edge of a wide box by frame column; the zeros belong to columns without one. Box 5
    // starts at 120 + 1400 = 1520 and runs to 5850, so it is 4330 wide; box 16 starts at 5930 +
    // 1800 = 7730 and gets 3980.
    const int wideEnd[] = {5850, 0, 11710, 0};
    for (int i = 0; i < 20; ++i) {
        const auto& p = kPlace[i];
        // Rows are 285 twips apart: row 5 starts at 180 + 1425 = 1605, and its box of 270 ends at
        // 1875, inside the frame's 1950.
        const int top = 180 + p.row * 285;
        lblHemo[size_t(i)] = ui::make<QLabel>(Frame3, ui::indexedName("lblHemo", i), labelLeft[p.column], top + 15,
                                              labelWidth[p.column] - 30, 255);
        lblHemo[size_t(i)]->setText(QLatin1String(captions[i]));
        const int boxLeft = labelLeft[p.column] + labelWidth[p.column];
        txtHemodialysis[size_t(i)] = ui::make<QLineEdit>(Frame3, ui::indexedName("txtHemodialysis", i), boxLeft, top,
                                                         p.wide ? wideEnd[p.column] - boxLeft : boxWidth[p.column], 270);
    }
    // Tab reads the frame as the nurse does, row by row from the left: the start
    // time, then the nurses at the patient and at the machine beside it.
    std::array<int, 20> order{};
    for (int i = 0; i < 20; ++i) order[size_t(i)] = i;
    // Sorts indices, not boxes, by row and then by column. The result begins 0, 6, 11, then 1, 7,
    // 12, then 2, 8, 13, 17, because frame column 3 has no box above row 2.
    std::stable_sort(order.begin(), order.end(), [&kPlace](int a, int b) {
        return std::pair(kPlace[a].row, kPlace[a].column) < std::pair(kPlace[b].row, kPlace[b].column);
    });
    // Each call places the second box right after the first, so the chain is linked from its start
    // to its end.
    for (size_t i = 1; i < order.size(); ++i)
        setTabOrder(txtHemodialysis[size_t(order[i - 1])], txtHemodialysis[size_t(order[i])]);
}

void frmHemoSheet::buildOrderTab() {
    // Made without a parent because addTab takes the page over. From then on it is a descendant of
    // the sheet, which lets findChild reach its controls.
    Frame1 = ui::make<QFrame>(nullptr, QStringLiteral("Frame1"));
    SSTab1->addTab(Frame1, QStringLiteral("PHYSICIAN'S ORDER"));
    lblHemo[20] = ui::make<QLabel>(Frame1, ui::indexedName("lblHemo", 20), 120, 90, 2760, 255);
    lblHemo[20]->setText(QStringLiteral("Physician's Order"));
    // The two large boxes carry on the txtHemodialysis numbering in their object names, 20 and 21,
    // though they are plain text editors kept in members of their own. A search by name must
    // therefore not ask for a QLineEdit.
    txtPhysiciansOrder = ui::make<QPlainTextEdit>(Frame1, ui::indexedName("txtHemodialysis", 20), 120, 375, 2760, 3690);
    lblHemo[21] = ui::make<QLabel>(Frame1, ui::indexedName("lblHemo", 21), 3000, 90, 2760, 255);
    lblHemo[21]->setText(QStringLiteral("Significant Data"));
    txtSignificantData = ui::make<QPlainTextEdit>(Frame1, ui::indexedName("txtHemodialysis", 21), 3000, 375, 2760, 3690);
    for (QPlainTextEdit* box : {txtPhysiciansOrder, txtSignificantData})
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    Frame5 = ui::make<QGroupBox>(Frame1, QStringLiteral("Frame5"), 5880, 0, 5700, 2160);
    // The caption and the tick are set in shapeGrids, as for the other two AutoReturn boxes.
    AutoReturn = ui::make<QCheckBox>(Frame5, QStringLiteral("AutoReturn"), 120, 60, 2400, 255);
    flxDialysis = ui::make<ui::FlexGrid>(Frame5, QStringLiteral("flxDialysis"), 90, 330, 5520, 1800);
    Frame6 = ui::make<QGroupBox>(Frame1, QStringLiteral("Frame6"), 5880, 2160, 5700, 2160);
    AutoReturn1 = ui::make<QCheckBox>(Frame6, QStringLiteral("AutoReturn1"), 120, 60, 2400, 255);
    flxDialysis1 = ui::make<ui::FlexGrid>(Frame6, QStringLiteral("flxDialysis1"), 90, 330, 5520, 1800);
    // Each grid's rows as the nurse reads them ("the BP of vital signs reading 2").
    flxDialysis->setAccessibleName(QStringLiteral("machine reading"));
    flxDialysis1->setAccessibleName(QStringLiteral("vital signs reading"));
}

// Builds the left half from a table of rows and the right half with small helpers. Boxes go
// straight into txtPreDialysis; the check boxes made here are left to buildEvaluationTab, which
// puts them into their arrays by object name.
void frmHemoSheet::buildAssessmentTab() {
    Frame7 = ui::make<QFrame>(nullptr, QStringLiteral("Frame7"));
    SSTab1->addTab(Frame7, QStringLiteral("PRE-DIALYSIS ASSESSMENT"));
    using K = RowItem::Kind;
    // label is the lblHemo index of the row's caption, and the items follow from left to right. A
    // check without a caption stands for "other", and the box after it takes the wording.
    const struct { int label; const char* caption; std::initializer_list<RowItem> items; } kRows[] = {
        {22, "Arrived:", {{K::Box, nullptr, 0, "", 1100}, {K::Check, "chkArrived", 0, "Ambulatory", 1250},
                          {K::Check, "chkArrived", 1, "Wheel Chair", 1300}, {K::Check, "chkArrived", 2, "", 300},
                          {K::Box, nullptr, 1, "", 1800}}},
        {23, "Gait:", {{K::Check, "chkGait", 0, "Steady", 1150}, {K::Check, "chkGait", 1, "Assisted", 1150},
                       {K::Check, "chkGait", 2, "", 300}, {K::Box, nullptr, 2, "", 1800}}},
        {24, "LOC", {{K::Check, "chkLOC", 0, "Alert", 1000}, {K::Check, "chkLOC", 1, "Confused", 1150},
                     {K::Check, "chkLOC", 2, "Drowsy", 1050}, {K::Check, "chkLOC", 3, "Stupor", 1000},
                     {K::Check, "chkLOC", 4, "", 300}, {K::Box, nullptr, 3, "", 1800}}},
        {25, "NVE:", {{K::Check, "chkNVE", 0, "None", 1000}, {K::Check, "chkNVE", 1, "Prominent", 1250},
                      {K::Check, "chkNVE", 2, "", 300}, {K::Box, nullptr, 4, "", 1800}}},
        {26, "Breathing:", {{K::Check, "CHKBreathing", 0, "Normal", 1050}, {K::Check, "CHKBreathing", 1, "Dyspneic", 1150},
                            {K::Check, "CHKBreathing", 2, "", 300}, {K::Box, nullptr, 5, "", 1800}}},
        {27, "Lungs:", {{K::Check, "chkLungs", 0, "Clear", 1000}, {K::Check, "chkLungs", 1, "Rales", 850},
                        {K::Box, nullptr, 6, "", 1000}, {K::Check, "chkLungs", 2, "", 300},
                        {K::Box, nullptr, 7, "", 1800}}},
        {28, "Heart Rhythm:", {{K::Check, "chkHeart", 0, "Regular", 1100}, {K::Check, "chkHeart", 1, "Irregular", 1150},
                               {K::Check, "chkHeart", 2, "", 300}, {K::Box, nullptr, 8, "", 1800}}},
        {29, "Edema:", {{K::Check, "chkEdema", 0, "None", 850}, {K::Check, "chkEdema", 1, "Face/Eyes", 1150},
                        {K::Check, "chkEdema", 2, "Ascites", 1000}, {K::Check, "chkEdema", 3, "Upper Ext.", 1200},
                        {K::Check, "chkEdema", 4, "Lower Ext.", 1200}, {K::Box, nullptr, 9, "", 1200}}},
        {30, "Emotional Status:", {{K::Check, "chkEmotional", 0, "Appropriate", 1300},
                                   {K::Check, "chkEmotional", 1, "Indifferent", 1300},
                                   {K::Check, "chkEmotional", 2, "", 300}, {K::Box, nullptr, 10, "", 1800}}},
        {31, "Sleep:", {{K::Check, "chkSleep", 0, "Good", 900}, {K::Check, "chkSleep", 1, "Fair", 900},
                        {K::Check, "chkSleep", 2, "Poor", 900}}},
        {32, "Appetite", {{K::Check, "chkAppetite", 0, "Good", 900}, {K::Check, "chkAppetite", 1, "Fair", 900},
                          {K::Check, "chkAppetite", 2, "Poor", 900}}},
        {33, "Access Condition:", {{K::Check, "chkAccess", 0, "Good", 900}, {K::Check, "chkAccess", 1, "", 300},
                                   {K::Box, nullptr, 11, "", 2500}}},
        {34, "Complaints:", {{K::Check, "chkcomplaints", 0, "None", 900}, {K::Check, "chkcomplaints", 1, "", 300},
                             {K::Box, nullptr, 12, "", 2500}}},
        {35, "HD Nurse:", {{K::Box, nullptr, 13, "", 2500}}},
    };
    int top = 45;
    for (const auto& row : kRows) {
        lblHemo[size_t(row.label)] = ui::make<QLabel>(Frame7, ui::indexedName("lblHemo", row.label), 120, top + 15, 1500, 255);
        lblHemo[size_t(row.label)]->setText(QLatin1String(row.caption));
        int left = 1650;
        QString lastCheck;   // a box after a check holds what that check stands for ("Gait: other, as typed")
        for (const RowItem& item : row.items) {
            if (item.kind == K::Box) {
                QLineEdit* box = txtPreDialysis[size_t(item.index)] =
                    ui::make<QLineEdit>(Frame7, ui::indexedName("txtPreDialysis", item.index), left, top, item.width - 60, 270);
                // The first box of the Arrived row stands before any check and gets no name here.
                // In the Lungs row box 6 follows Rales and takes its name from that check, while
                // box 7 takes its name from the check without a caption.
                if (!lastCheck.isEmpty()) box->setAccessibleName(lastCheck + QStringLiteral(", as typed"));
            } else {
                // A pixel short of the next item: rounded twips must not lay it over a box.
                QCheckBox* check = makeCheck(Frame7, item.array, item.index, item.caption, left, top, item.width - 15);
                lastCheck = treatment::fieldName(check).mid(4);   // without its "the "
            }
            // Moves by the full width and not by the narrower control: in the Gait row the items
            // begin at 1650, 2800, 3950 and 4250.
            left += item.width;
        }
        // Fourteen rows from 45 in steps of 300 put the last one, HD Nurse, at 3945.
        top += 300;
    }

    auto* divider = ui::make<QFrame>(Frame7, QStringLiteral("Line2"), 8200, 60, 30, 4200);
    divider->setFrameShape(QFrame::VLine);
    const auto heading = [this](int index, const char* caption, int top) {
        lblHemo[size_t(index)] = ui::make<QLabel>(Frame7, ui::indexedName("lblHemo", index), 8300, top, 3000, 255);
        lblHemo[size_t(index)]->setText(QLatin1String(caption));
    };
    // Makes a caption and, 800 twips to its right, the box. label indexes lblHemo and box indexes
    // txtPreDialysis; the two numberings run apart, so both are passed.
    const auto value = [this](int label, const char* caption, int box, int left, int top, int width = 800) {
        lblHemo[size_t(label)] = ui::make<QLabel>(Frame7, ui::indexedName("lblHemo", label), left, top + 15, 780, 255);
        lblHemo[size_t(label)]->setText(QLatin1String(caption));
        txtPreDialysis[size_t(box)] =
            ui::make<QLineEdit>(Frame7, ui::indexedName("txtPreDialysis", box), left + 800, top, width, 270);
    };
    heading(36, "Safety Checks", 45);
    auto* rule1 = ui::make<QFrame>(Frame7, QStringLiteral("Line3"), 8300, 315, 3200, 30);
    rule1->setFrameShape(QFrame::HLine);
    const char* safety[] = {"COND", "TEMP", "INTRLK", "BYPASS", "BLEAK", "AIRDTK"};
    // Two columns of three: i = 4, BLEAK, gets label 41 and box 18 at left 9950 and top 375 + 1 *
    // 300 = 675.
    for (int i = 0; i < 6; ++i) value(37 + i, safety[i], 14 + i, i < 3 ? 8300 : 9950, 375 + (i % 3) * 300);
    heading(49, "Dialysate", 1320);
    const char* dialysate[] = {"Na", "BIC", "K", "Ca", "Dex", "T"};
    // The same pattern from label 43 and box 20: i = 5, T, becomes label 48 and box 25 at top 1620
    // + 2 * 300 = 2220. Label 49 is already the group's heading, so COND goes on with label 50 and
    // box 26.
    for (int i = 0; i < 6; ++i) value(43 + i, dialysate[i], 20 + i, i < 3 ? 8300 : 9950, 1620 + (i % 3) * 300);
    value(50, "COND", 26, 8300, 2520);
    auto* rule2 = ui::make<QFrame>(Frame7, QStringLiteral("Line4"), 8300, 2850, 3200, 30);
    rule2->setFrameShape(QFrame::HLine);
    value(51, "Prime", 27, 8300, 2925, 1500);
    value(52, "Resid", 28, 8300, 3225, 1500);
    value(53, "ID", 29, 8300, 3525, 1500);
    value(54, "ID", 30, 8300, 3825, 1500);
    // The safety checks and the dialysate share captions: each is named by its group.
    for (int i = 14; i <= 26; ++i) {
        QLineEdit* b = txtPreDialysis[size_t(i)];
        // Boxes 14 to 19 are the safety checks and 20 to 26 the dialysate. Boxes 14 and 26 both
        // have the caption COND, and only the prefix tells them apart.
        b->setAccessibleName((i < 20 ? QStringLiteral("safety check ") : QStringLiteral("dialysate ")) + ui::boxCaption(b));
    }
}

// Builds the event grid on the left and the evaluation on the right, where top moves down 345
// twips a line. It then names controls and gathers the check boxes of the assessment tab, so it
// has to run after buildAssessmentTab.
void frmHemoSheet::buildEvaluationTab() {
    Frame8 = ui::make<QFrame>(nullptr, QStringLiteral("Frame8"));
    SSTab1->addTab(Frame8, QStringLiteral("Intradialytic/Post Dialysis"));
    Label1 = ui::make<QLabel>(Frame8, QStringLiteral("Label1"), 120, 60, 3000, 255);
    Label1->setText(QStringLiteral("Intradialytic Events"));
    lblHemo[55] = ui::make<QLabel>(Frame8, ui::indexedName("lblHemo", 55), 120, 375, 1400, 255);
    lblHemo[55]->setText(QStringLiteral("Treatment was:"));
    chkTreatment[0] = makeCheck(Frame8, "chkTreatment", 0, "Uneventful", 1560, 360, 1400);
    chkTreatment[1] = makeCheck(Frame8, "chkTreatment", 1, "Eventful", 3000, 360, 1400);
    AutoReturn2 = ui::make<QCheckBox>(Frame8, QStringLiteral("AutoReturn2"), 120, 690, 2400, 255);
    flxDialysis2 = ui::make<ui::FlexGrid>(Frame8, QStringLiteral("flxDialysis2"), 120, 990, 5700, 2700);
    flxDialysis2->setAccessibleName(QStringLiteral("intradialytic event"));
    auto* divider = ui::make<QFrame>(Frame8, QStringLiteral("Line5"), 5960, 60, 30, 4200);
    divider->setFrameShape(QFrame::VLine);

    Label4 = ui::make<QLabel>(Frame8, QStringLiteral("Label4"), 6120, 60, 3000, 255);
    Label4->setText(QStringLiteral("Post Dialysis Evaluation"));
    const auto label = [this](int index, const char* caption, int top) {
        lblHemo[size_t(index)] = ui::make<QLabel>(Frame8, ui::indexedName("lblHemo", index), 6120, top + 15, 1200, 255);
        lblHemo[size_t(index)]->setText(QLatin1String(caption));
    };
    const auto box = [this](int index, int left, int top, int width) {
        txtPreDialysis[size_t(index)] =
            ui::make<QLineEdit>(Frame8, ui::indexedName("txtPreDialysis", index), left, top, width, 270);
    };
    int top = 420;
    label(59, "Access Care", top);
    chkAccessCare = makeCheck(Frame8, "chkAccessCare", -1, "", 7340, top, 300);
    box(31, 7680, top, 3900);
    top += 345;
    label(58, "EPO Dose", top);
    chkEPO = makeCheck(Frame8, "chkEPO", -1, "", 7340, top, 300);
    box(32, 7680, top, 3900);
    top += 345;
    label(57, "Px Condition", top);
    chkPX[0] = makeCheck(Frame8, "chkPX", 0, "Fair", 7340, top, 900);
    chkPX[1] = makeCheck(Frame8, "chkPX", 1, "", 8240, top, 300);
    box(33, 8580, top, 3000);
    top += 345;
    label(56, "Breathing", top);
    // Numbers 3 to 5 continue the array whose 0 to 2 are the Breathing checks before dialysis. The
    // members are set here at once, and collect below leaves them alone.
    CHKBreathing[3] = makeCheck(Frame8, "CHKBreathing", 3, "Normal", 7340, top, 1050);
    CHKBreathing[4] = makeCheck(Frame8, "CHKBreathing", 4, "Dyspneic", 8390, top, 1150);
    CHKBreathing[5] = makeCheck(Frame8, "CHKBreathing", 5, "", 9540, top, 300);
    box(34, 9880, top, 1700);
    top += 345;
    label(62, "Discharge", top);
    box(35, 7340, top, 4240);
    top += 345;
    // These checks stand one line below the Discharge box, at 1800 + 345 = 2145, with no label of
    // their own at the left.
    chkDischarge[0] = makeCheck(Frame8, "chkDischarge", 0, "Ambulatory", 7340, top, 1250);
    chkDischarge[1] = makeCheck(Frame8, "chkDischarge", 1, "Wheel Chair", 8590, top, 1300);
    chkDischarge[2] = makeCheck(Frame8, "chkDischarge", 2, "", 9890, top, 300);
    box(36, 10230, top, 1350);
    top += 345;
    label(61, "HD Nurse", top);
    box(37, 7340, top, 4240);

    // What each control of the evaluation stands for, where no caption beside it says so.
    const struct { QWidget* control; const char* name; } kNames[] = {
        {chkAccessCare, "Access Care"}, {txtPreDialysis[31], "Access Care, as typed"},
        {chkEPO, "EPO Dose"}, {txtPreDialysis[32], "EPO Dose, as typed"},
        {txtPreDialysis[33], "Px Condition: other, as typed"},
        {CHKBreathing[3], "Breathing after dialysis: Normal"}, {CHKBreathing[4], "Breathing after dialysis: Dyspneic"},
        {CHKBreathing[5], "Breathing after dialysis: other"}, {txtPreDialysis[34], "Breathing after dialysis: other, as typed"},
        {chkDischarge[0], "Discharge: Ambulatory"}, {chkDischarge[1], "Discharge: Wheel Chair"},
        {chkDischarge[2], "Discharge: other"}, {txtPreDialysis[36], "Discharge: other, as typed"},
        {txtPreDialysis[37], "HD Nurse after dialysis"},
    };
    // The table copied the pointers when it was built, so a control has to be made above it to get
    // its name; a null entry would be dereferenced here.
    for (const auto& n : kNames) n.control->setAccessibleName(QLatin1String(n.name));

    // The check-box arrays of the assessment tab, found again by name.
    const auto collect = [this](auto& array, const char* name) {
        // Only empty slots are looked up, so CHKBreathing 3 to 5 keep the boxes made above while 0
        // to 2 are found on the other tab. findChild searches the descendants of the sheet by
        // object name; a name that no box bears leaves the slot null.
        for (size_t i = 0; i < array.size(); ++i)
            if (!array[i]) array[i] = findChild<QCheckBox*>(ui::indexedName(name, int(i)));
    };
    collect(chkArrived, "chkArrived");
    collect(chkGait, "chkGait");
    collect(chkLOC, "chkLOC");
    collect(chkNVE, "chkNVE");
    collect(CHKBreathing, "CHKBreathing");
    collect(chkLungs, "chkLungs");
    collect(chkHeart, "chkHeart");
    collect(chkEdema, "chkEdema");
    collect(chkEmotional, "chkEmotional");
    collect(chkSleep, "chkSleep");
    collect(chkAppetite, "chkAppetite");
    collect(chkAccess, "chkAccess");
    collect(chkcomplaints, "chkcomplaints");
}

// --- load ----------------------------------------------------------------

void frmHemoSheet::Form_Load() {
    // The header is filled before anything else below, because it supplies the hospital number for
    // checkdialysisfile and the fallback numbers for loadStoredSheet.
    Tirranel::clshemomain& hemo = session::HemoSessionObject();
    const bool newSheet = hemo.Dialysis();
    fillHeader();
    if (newSheet) {
        hemo.checkdialysisfile(txtHospital[0]->text());
        // A new sheet starts with no dialysis number on the shared session object, which may still
        // hold one from a session handled before.
        hemo.setDialysisNumber(QString());
        cmdDialysis[1]->setText(QStringLiteral("&Save"));
    } else {
        loadStoredSheet();
        cmdDialysis[1]->setText(QStringLiteral("&Update"));
    }
    // After the load, since the editors remember the first cell's content as it stands at this
    // moment.
    setUpGrids();
    showPatientMaster();
    // Taken last. A control set by code after this would count as typed and send the close through
    // closeWithoutSaving.
    m_shown = shownValues();
}

// What the save would store now, read into a record of its own so that the
// shared record is left alone.
QStringList frmHemoSheet::shownValues() {
    clsSaveTreatmentRecord now;
    // The same conversion the save uses, so a difference between two of these lists is a
    // difference in what would be stored, not merely in how a control shows it.
    treatment::SheetToTreatmentRecord(treatment::WidgetSheetControls(this), treatment::currentSessionValues(), now);
    return now.savedValues();
}

// Runs for the Close button, for Escape and for the window's own close, which QDialog sends here.
// Unsaved work is found by comparing with m_shown. A date text the box refused does not change its
// date and so would not show in that comparison, hence the separate look at heldRefusal. When
// closeWithoutSaving returns false the sheet stays open.
void frmHemoSheet::reject() {
    const bool typed = shownValues() != m_shown || !ui::heldRefusal(dtpDate[0]).isEmpty();
    if (typed && !treatment::closeWithoutSaving(*m_save, QLatin1String(kSheetTitle))) return;
    QDialog::reject();
}

// The patient header, by the session's patient type (compared exactly). The
// date box gets the stay's date: the admission, visit or transaction date.
void frmHemoSheet::fillHeader() {
    Tirranel::clshemomain& hemo = session::HemoSessionObject();
    const QString type = hemo.strGlobalPatientType();
    auto& s = session::state();
    QDate stayDate;
    const auto person = [this](const QString& last, const QString& first, const QString& middle, const QString& sex,
                               const QString& civil) {
        // Only the names lose their trailing blanks; sex and civil status go in as they come.
        txtName[0]->setText(withoutTrailingBlanks(last));
        txtName[1]->setText(withoutTrailingBlanks(first));
        txtName[2]->setText(withoutTrailingBlanks(middle));
        txtHospital[5]->setText(sex);
        txtHospital[4]->setText(civil);
    };
    if ((type == QLatin1String("I") || type == QLatin1String("O")) && s.CurrentUser) {
        LUMORA_User::clsPatientSearch& search = s.CurrentUser->lumoraclasses().clsPatientSearch;
        if (type == QLatin1String("I") && search.ValidateAdmission(hemo.strGlobalIdnum())) {
            // ValidateAdmission leaves its result in search.Admission, so this is read only after
            // it has returned true.
            const auto& a = search.Admission;
            person(a.Patient.LastName, a.Patient.FirstName, a.Patient.MiddleName, a.Patient.Sex,
                   a.Patient.CivilStatus.Description);
            txtHospital[6]->setText(a.Age);
            txtHospital[0]->setText(a.HospitalNumber);
            txtHospital[1]->setText(a.IDNumber);
            txtHospital[3]->setText(a.Room.RoomID);
            txtHospital[2]->setText(a.AttendingDoctor1.completename);
            stayDate = a.AdmissionDate.date();
        } else if (type == QLatin1String("O")
                   && search.PatientClass.clsOutPatient.OpenOutPatient(hemo.strGlobalIdnum(), hemo.strGlobalHospnum())) {
            const auto& o = search.PatientClass.clsOutPatient;
            person(o.Patient.LastName, o.Patient.FirstName, o.Patient.MiddleName, o.Patient.Sex,
                   o.Patient.CivilStatus.Description);
            // The visit's own patient, never an admission validated earlier for someone else.
            txtHospital[6]->setText(search.ValidatePatient(hemo.strGlobalHospnum()) ? search.PatientMaster.Age
                                                                                    : QString());
            // The numbers come from the session object, the same ones the visit was opened with.
            txtHospital[0]->setText(hemo.strGlobalHospnum());
            txtHospital[1]->setText(hemo.strGlobalIdnum());
            txtHospital[3]->setText(QStringLiteral("OPD"));
            txtHospital[2]->setText(o.doctor1.completename);
            // The visit's day as every paper prints it: the day typed on its registration.
            stayDate = hospitaldb::stayAdmittedAt(session::db(), hemo.strGlobalIdnum(), o.AdmissionDate).date();
        }
    } else if (type == QLatin1String("C")) {
        // Called first, because the lines below take the patient's values and the date from the
        // session object it was called on.
        hemo.LoadCashPatient(hemo.strGlobalHospnum(), hemo.strRequestNumber());
        person(hemo.strLastName(), hemo.strFirstName(), hemo.strMiddleName(), hemo.strSex(),
               hemo.strCivilStatus().toString());
        txtHospital[6]->setText(hemo.strAge());
        txtHospital[0]->setText(hemo.strHospnum());
        txtHospital[1]->setText(hemo.strIdnum().toString());
        txtHospital[3]->setText(hemo.strRoom());
        txtHospital[2]->setText(hemo.strDoctor());
        // A transaction date that comes back invalid is not an error here; the sheet then takes
        // today.
        stayDate = text::parseDate(hemo.strTransdate());
    }
    // The sheet is dated by its session, never by the date box's design value.
    dtpDate[0]->setDate(stayDate.isValid() ? stayDate : session::db().today());
}

// Loaded into a cleared record: a session without a stored row shows the
// header only, never the last sheet's values.
void frmHemoSheet::loadStoredSheet() {
    Tirranel::clshemomain& hemo = session::HemoSessionObject();
    clsSaveTreatmentRecord& record = session::SharedTreatmentRecord();
    // The load goes into the shared record, which the save uses too. On false nothing has been
    // copied to the controls yet: the user is told, and the header from fillHeader stays as it is.
    if (!record.UpdateDialysisTreatmentRecord(hemo.strGlobalIdnum(), hemo.strRequestNumber())) {
        ui::MsgBox(QStringLiteral("No stored sheet was found for this session."), ui::IconInformation,
                   QLatin1String(kSheetTitle));
        return;
    }
    // The header keeps the session's patient when the stored row has no numbers.
    const QString hosp = txtHospital[0]->text(), id = txtHospital[1]->text();
    treatment::WidgetSheetControls controls(this);
    // May overwrite the header numbers along with the other controls, so the copies above have to
    // be taken first.
    treatment::TreatmentRecordToSheet(record, controls);
    if (txtHospital[0]->text().isEmpty()) txtHospital[0]->setText(hosp);
    if (txtHospital[1]->text().isEmpty()) txtHospital[1]->setText(id);
    // A long description would otherwise show its end; the caret at 0 brings its beginning into
    // view.
    txtPreDialysis[40]->setCursorPosition(0);
    const QDate stored = treatment::dateFromText(record.ResultDate());
    // The stored result date wins over the stay's date; a text that gives no valid date leaves the
    // one fillHeader set.
    if (stored.isValid()) dtpDate[0]->setDate(stored);
}

// The grids' shape and their editors are part of the design; the load writes
// the headings and puts each current cell at row 1, column 0.
void frmHemoSheet::shapeGrids() {
    const struct { ui::FlexGrid* grid; QCheckBox* autoReturn; const char* box; int rows, cols; QColor highlight;
                   ui::CellEditor** editor; } kGrids[] = {
        // Only the rows the record keeps take typing: four readings.
        {flxDialysis, AutoReturn, "T1", 5, 5, QColor(), &editorT1},
        {flxDialysis1, AutoReturn1, "T2", 11, 5, kSheetEntryColour, &editorT2},
        {flxDialysis2, AutoReturn2, "T3", 7, 2, kSheetEntryColour, &editorT3},
    };
    // The row counts include the heading: 5 gives four readings, 11 gives ten and 7 gives six
    // events. With no fixed column, typing can begin in column 0, the TIME column. The new editor
    // is written through g.editor into its member, where checkReadingsAsTyped and setUpGrids pick
    // it up.
    for (const auto& g : kGrids) {
        g.grid->setRows(g.rows);
        g.grid->setCols(g.cols);
        g.grid->setFixedRows(1);
        g.grid->setFixedCols(0);
        g.autoReturn->setText(QStringLiteral("Auto Return to Col. 1"));
        g.autoReturn->setChecked(true);
        *g.editor = new ui::CellEditor(g.grid, g.autoReturn, QLatin1String(g.box), g.highlight);
        (*g.editor)->takeTimesIn(0);   // the TIME column
        // A cell takes what its stored field holds: typing stops where the save would refuse.
        const QByteArray grid = g.grid->objectName().toLatin1();
        // The table columns behind the cells are looked up by the grid's object name, for as many
        // columns as the grid has; renaming a grid breaks that link.
        ui::fitCellsToColumns(session::db(), QLatin1String(kRecordTable), g.grid,
                              treatment::recordColumnsOf(grid.constData(), g.cols));
    }
}

// A reading the save would refuse ("12080" for a BP, "AB" for a flow) is refused
// as its cell or box is left, with the save's own message.
void frmHemoSheet::checkReadingsAsTyped() {
    // Pairs each grid with its editor, because a Cell field knows its grid only by name.
    const std::pair<ui::FlexGrid*, ui::CellEditor*> kEditors[] = {
        {flxDialysis, editorT1}, {flxDialysis1, editorT2}, {flxDialysis2, editorT3}};
    // Walks the whole field table once. A field with a rule that is neither a cell nor found as a
    // QLineEdit is passed over without a message.
    for (const treatment::Field& f : treatment::fields()) {
        const treatment::NumberRule* rule = treatment::ruleOf(f.number);
        // No rule means the field is not held to a number, so this check puts no limit on its
        // text.
        if (!rule) continue;
        if (f.kind == treatment::Kind::Cell) {
            // The check is set for a whole column, whatever row the field belongs to.
            for (const auto& [grid, editor] : kEditors)
                if (grid->objectName() == QLatin1String(f.control)) editor->checkCellsIn(f.column, treatment::readingCheck(*rule));
        } else if (auto* box = findChild<QLineEdit*>(ui::indexedName(f.control, f.index))) {
            ui::checkOnLeaving(box, treatment::readingCheck(*rule));
        }
    }
}

void frmHemoSheet::setUpGrids() {
    const struct { ui::FlexGrid* grid; QStringList headings; ui::CellEditor* editor; } kGrids[] = {
        {flxDialysis, {"TIME", "BFR", "AP", "VP", "TMP"}, editorT1},
        {flxDialysis1, {"TIME", "BP", "CR", "RR", "Temp"}, editorT2},
        {flxDialysis2, {"TIME", "Event"}, editorT3},
    };
    for (const auto& g : kGrids) {
        g.grid->setColAlignment(-1, ui::flexAlignLeftCenter);
        // Event text needs room: 4500 of the grid's 5700 twips go to column 1.
        if (g.grid == flxDialysis2) g.grid->setColWidth(1, 4500);
        for (int c = 0; c < g.headings.size(); ++c) g.grid->setTextMatrix(0, c, g.headings[c]);
        // The current cell has to be set before rememberCurrentCell, which takes whichever cell is
        // current.
        g.grid->setRow(1);
        g.grid->setCol(0);
        // Escape on the first cell brings back what the load put there.
        g.editor->rememberCurrentCell();
    }
}

// The patient's birth date and age from the patient master, beside the sheet's date.
void frmHemoSheet::showPatientMaster() {
    auto& s = session::state();
    // Without a current user or a hospital number there is nothing to look up, and the header
    // keeps the age it has.
    if (!s.CurrentUser || txtHospital[0]->text().isEmpty()) return;
    LUMORA_User::clsPatientSearch& search = s.CurrentUser->lumoraclasses().clsPatientSearch;
    if (!search.ValidatePatient(txtHospital[0]->text())) return;
    // Replaces whatever age the header held with the patient master's. A patient who fails
    // validation never gets this far, and the header's age stands.
    txtHospital[6]->setText(search.PatientMaster.Age);
    txtBirthDate->setText(text::serverDate(search.PatientMaster.BirthDate));
}

// --- buttons -------------------------------------------------------------

void frmHemoSheet::cmdDialysis_Click(int index) {
    switch (index) {
    case 0: reject(); return;
    case 1:
        // On a refused or failed save the dialog stays open. accept() does not pass through
        // reject(), so a saved sheet closes without the comparison against m_shown.
        if (saveSheet()) accept();
        return;
    case 2:
        // Print stores first, because the report is asked for by the session's numbers and is not
        // handed the readings on screen. The sheet closes afterwards whether or not the report
        // opened.
        if (!saveSheet()) return;
        printSheet();
        accept();
        return;
    default: return;
    }
}

// Copies the sheet into the shared record, checks its numbers and keys, and
// stores it with the master file in one transaction. On a refusal or a failure
// the sheet stays open with everything typed.
bool frmHemoSheet::saveSheet() {
    // A date the box could not take is never saved as the one it had before.
    if (!ui::heldDatesTaken(this, QLatin1String(kSheetTitle))) return false;
    // A sheet records a session that has taken place: a date after today is a mistyped one.
    const QDate today = session::db().today();
    // Strictly later: today's date itself passes. The test and the message use the same value of
    // today.
    if (dtpDate[0]->date() > today) {
        ui::MsgBox(QStringLiteral("%1 must not be later than today, %2.").arg(ui::boxCaption(dtpDate[0]), text::serverDate(today)),
                   ui::IconWarning,
                   QLatin1String(kSheetTitle));
        dtpDate[0]->setFocus();
        return false;
    }
    clsSaveTreatmentRecord& record = session::SharedTreatmentRecord();
    // Fills the shared record before its numbers are checked, so after a refusal it already holds
    // the refused values; the next save writes over them from the controls.
    treatment::SheetToTreatmentRecord(treatment::WidgetSheetControls(this), treatment::currentSessionValues(), record);
    const treatment::NumberFault fault = treatment::checkNumbers(record);
    // Field numbers start at 1, so 0 means no fault. focusField relies on this test, as it
    // subtracts 1 to index the table.
    if (fault.field != 0) {
        ui::MsgBox(fault.message, ui::IconWarning, QLatin1String(kSheetTitle));
        focusField(fault.field);
        return false;
    }
    // An empty text means that no key is missing; otherwise the text is itself the message to
    // show.
    const QString missing = treatment::missingKey(record);
    if (!missing.isEmpty()) {
        ui::MsgBox(missing, ui::IconWarning, QLatin1String(kSheetTitle));
        return false;
    }
    // Cleared before each run because storedSince may not be called this time. A true left over
    // from an earlier try would pass a failed save off as done.
    m_nothingLeft = false;
    try {
        // Null until storedSince has found an earlier try in the database. Then it points to that
        // try's record, so that the store can tell whether the sheet is still as the try left it.
        const clsSaveTreatmentRecord* storedTry = m_storedTry ? &*m_storedTry : nullptr;
        // Found stored by an earlier try whose answer was lost, the sheet goes on as saved.
        if (!m_save->run(session::CurrentEmployeeCode(), [&record, storedTry] { treatment::saveSheet(record, storedTry); },
                         SentSheet{record}))
            return m_nothingLeft;
    } catch (const session::ChangedElsewhere& e) {
        // That sheet is no longer as the stored try left it: what is typed stays.
        m_storedTry.reset();
        // With m_storedTry dropped, the next Save goes in without an earlier try to compare with.
        ui::MsgBox(e.message(), ui::IconWarning, QLatin1String(kSheetTitle));
        return false;
    } catch (const db::Error& e) {
        // Unlike the case above, a database error keeps m_storedTry, so the next Save compares
        // with it again.
        ui::MsgBox(e.message(), ui::IconCritical, QLatin1String(kSheetTitle));
        return false;
    }
    // Reached only when run returned true; the way out through m_nothingLeft returns earlier and
    // without this message.
    ui::MsgBox(QStringLiteral("Successfully Saved..."), ui::IconInformation, QLatin1String(kSheetTitle));
    return true;
}

// An earlier try found stored after the entries were changed: it wrote the
// session's sheet, which the next save changes (the record is the session's
// own), never a second one, and only while it is as that try left it. The
// fields changed since are named; what the try holds is what the close compares with.
session::WindowSave::StoredSince frmHemoSheet::storedSince(const SentSheet& sent) {
    // Kept as a copy for the next saveSheet, which passes its address on as storedTry.
    m_storedTry = sent.record;
    m_shown = sent.record.savedValues();
    const QString sheet = QStringLiteral("the sheet of session %1").arg(session::HemoSessionObject().strRequestNumber());
    // Reads the controls again into a local record: they may have been changed since the try was
    // sent, and the shared record is to stay as it is.
    clsSaveTreatmentRecord now;
    treatment::SheetToTreatmentRecord(treatment::WidgetSheetControls(this), treatment::currentSessionValues(), now);
    const session::Tried onScreen = tried(SentSheet{now});
    // The screen's values are put into the form tried() gives, names with readable values, so that
    // they can be matched with the held try and the changed fields told by name.
    const session::Matched m = session::match(m_save->held(), onScreen);
    m_nothingLeft = m.headerChanged.isEmpty();
    // With the second text empty nothing is left to save: saveSheet returns true through
    // m_nothingLeft, and the sheet goes on as saved.
    if (m_nothingLeft) return {sheet, {}};
    return {sheet, QStringLiteral("%1, which Save writes to that same sheet")
                       .arg(session::changesSaid(m_save->held().header(), onScreen.header, m.headerChanged))};
}

// Each field of the record the sheet shows, by the caption the nurse reads beside
// it (a reading of a grid by its column and row); the session's values are not typed.
void frmHemoSheet::nameFields() {
    // One entry is appended for each field, an empty one too, so entry n - 1 belongs to field
    // number n. tried() depends on that, which means the table has to be in number order.
    m_fieldNames.clear();
    for (const treatment::Field& f : treatment::fields()) {
        QString name;
        switch (f.kind) {
        case treatment::Kind::Cell:
            // The grid is dereferenced at once, so the table may name only grids that exist. A
            // text, flag or date control that is not found just gets an empty name.
            name = treatment::cellName(*findChild<ui::FlexGrid*>(QLatin1String(f.control)), f.index, f.column);
            break;
        case treatment::Kind::Text:
        case treatment::Kind::Flag:
        case treatment::Kind::Flagged:
        case treatment::Kind::Date:
            if (const auto* w = findChild<QWidget*>(f.index < 0 ? QLatin1String(f.control) : ui::indexedName(f.control, f.index)))
                name = treatment::fieldName(w);
            break;
        case treatment::Kind::Session:
        case treatment::Kind::Shown: break;
        }
        m_fieldNames << name;
    }
    // Captions repeat on the sheet: "HD Nurse @ patient:" stands beside two boxes. A change told
    // by name has to point to one field.
    treatment::makeUnique(m_fieldNames);
}

// Turns a record into named, readable values for m_save and storedSince. Fields without a name,
// such as the session's own values, are left out.
session::Tried frmHemoSheet::tried(const SentSheet& sent) const {
    session::Tried t;
    for (const treatment::Field& f : treatment::fields()) {
        // value() gives an empty string for an index outside the list, so until nameFields() has
        // run each field is skipped here.
        const QString& name = m_fieldNames.value(f.number - 1);
        if (name.isEmpty()) continue;
        QString value = sent.record.value(f.number);
        if (f.kind == treatment::Kind::Flag) {
            // Only Kind::Flag is turned into a word; Kind::Flagged keeps the text the record
            // holds.
            value = treatment::tickedWord(treatment::flagIsSet(value));
        } else if (f.kind == treatment::Kind::Date) {
            const QDate d = treatment::dateFromText(value);
            // A date text that does not parse stays as the record holds it.
            if (d.isValid()) value = text::serverDate(d);
        }
        t.header << session::Field{name, value};
    }
    return t;
}

void frmHemoSheet::printSheet() {
    auto& s = session::state();
    // The report takes its values by position: ID number, request number, then the current user's
    // name, which is empty when there is no current user.
    const QVariantList values{txtHospital[1]->text(), session::HemoSessionObject().strRequestNumber(),
                              s.CurrentUser ? s.CurrentUser->EmployeeName() : QString()};
    // The viewer is shown only when the report itself could be opened.
    if (OpenReportHemodialysis(ReportFilePath(QLatin1String(kSheetReportFile)), values))
        ShowReportViewer(false, QStringLiteral("Print ChargeSlip"), false);
}

// Brings the control of a refused field into view and gives it the focus.
void frmHemoSheet::focusField(int fieldNumber) {
    // Fields are numbered from 1 and the table is indexed from 0, so field 1 is entry 0. A 0 would
    // fall outside the table, which is why the caller tests for it.
    const treatment::Field& f = treatment::fields()[size_t(fieldNumber - 1)];
    QWidget* target = nullptr;
    if (f.kind == treatment::Kind::Cell) {
        auto* grid = findChild<ui::FlexGrid*>(QLatin1String(f.control));
        // Makes the refused cell the current one, so the focus set below lands on that reading and
        // not on the cell used last.
        grid->setRow(f.index);
        grid->setCol(f.column);
        target = grid;
    } else {
        // Built with indexedName as in checkReadingsAsTyped, so the control of a checked field has
        // to be a numbered one.
        target = findChild<QWidget*>(ui::indexedName(f.control, f.index));
    }
    if (!target) return;
    // A control in a frame above the tabs belongs to no page, and the current tab then stays.
    for (int i = 0; i < SSTab1->count(); ++i)
        if (SSTab1->widget(i)->isAncestorOf(target)) SSTab1->setCurrentIndex(i);
    // After the tab switch, so that the control is on the visible page when it takes the focus.
    target->setFocus();
}

void frmHemoSheet::cmdSearch_Click() {
    // Set before the searcher is made, so that it finds the machine mode from its construction on.
    session::state().SearcherMachineMode = true;
    frmSearcher searcher(this);
    searcher.exec();
    // Without a valid choice both boxes keep the machine they had.
    if (!searcher.Valid()) return;
    // Code and description are set together. The code lies hidden under the description, so a
    // mismatch between them would not be seen on the sheet.
    txtPreDialysis[38]->setText(searcher.Code());
    txtPreDialysis[40]->setText(searcher.Description());
    txtPreDialysis[40]->setCursorPosition(0);
}
