/*
 * Runs the dialog in which a nurse fills in, reopens, prints and saves one haemodialysis treatment
 * sheet. The constructor builds the header and tabs, after which the opener fills them through
 * openNew() or showStored(). Tables of control names set the order of the sheet's 130 values, and
 * loading, reading back, naming and saving walk that same order by position, so a change to one
 * must be made in the others. sheetValues() turns the screen into that list; a copy kept in
 * m_shown tells whether closing would lose typing. cmdSave_Click() checks the numbers, stores the
 * list through m_save and closes the window only when the sheet is stored.
 */
#include "frmTreatmentSheet.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>

#include <algorithm>
#include <initializer_list>

#include "dialysis/SheetClose.h"
#include "dialysis/TreatmentRecordBinding.h"
#include "dialysis/TreatmentNumberRules.h"
#include "dialysis/ChangedSince.h"
#include "dialysis/SheetFields.h"
#include "dialysis/TreatmentSheetSave.h"
#include "hospitaldb/TreatmentSheetColumns.h"
#include "platform/components/Pimbrel_KeyPress.h"
#include "platform/components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "platform/text/Dates.h"
#include "platform/ui/BoxKeys.h"
#include "platform/ui/BoxLength.h"
#include "platform/ui/CellEditor.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/ListChoice.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/DateTyping.h"
#include "platform/ui/Twips.h"
#include "platform/ui/ValueCheck.h"
#include "reports/ReportHelpers.h"
#include "session/Session.h"
#include "session/StoredTry.h"
#include "session/WindowSave.h"
#include "session/Tirranel_clshemomain.h"

namespace {

constexpr auto kTreatmentTitle = "Treatment Sheet";
constexpr auto kTreatmentReportFile = "TreatmentSheetReport.RPT";
const QColor kTreatmentEntryColour(255, 255, 192);

// The grid keeps the seven readings the sheet stores; rows beyond them would
// take typing that is never saved.
constexpr int kReadings = 7;
// Used to look up the stored columns behind the grid's cells, so that typing can be held to them.
// The two dots leave the owner between database and table to its default.
constexpr auto kSheetTable = "Hemodialysis..tbHemoTreatmentSheet";
// Column order is storage order: eight values for each reading, TIME first. Moving a heading
// without moving the stored columns and kCellRules would put readings under the wrong name.
const char* const kGridHeadings[] = {"TIME", "BP", "PR", "BFR", "AP", "VP", "TMP", "UFV"};

// The controls of the save's values 1 to 66 and 123 to 130 in order; "" is the
// signed-in user (value 10). Values 67 to 122 are the grid's readings.
const char* const kHeadControls[] = {
    "txtTransNum", "txtHospNum", "txtIDnum", "optPTYPE", "txtAge", "txtSex", "txtCV", "txtRoomid", "txtAdmDate", "",
    "txtAntiHCV", "txtHbSAg", "txtAntiHBS", "txtPrimed", "txtInitiated", "txtProcessed", "txtTerminated",
    "txtWT_Pre", "txtDryWt_Pre", "txtBP_Standing_Pre", "txtBP_Sitting_Pre", "txtPR_Standing_Pre",
    "txtPR_Sitting_Pre", "txtSPO2_Pre", "txtComplaints", "txtPallor", "txtCyanosis", "cmbCardiac_Pre",
    "cmbRespiratory_Pre", "cmbMental_Pre", "txtGCS_Pre", "cmbGI_Pre", "cmbFluid_Pre", "cmbAccess_Pre",
    "cmbAccess2_Pre", "txtWT_Post", "txtBP_Standing_Post", "txtBP_Sitting_Post", "txtPR_Standing_Post",
    "txtPR_Sitting_Post", "txtSPO2_Post", "cmbCardiac_Post", "cmbRespiratory_Post", "cmbMental_Post",
    "txtGCS_Post", "cmbFluid_Post", "cmbAccess_Post", "txtUFG", "txtDialysisNo", "txtDuration", "txtMachineNo",
    "txtTimeOn", "cmbTimeOn", "txtTimeOff", "cmbTimeOff", "optMachineTest", "txtConductivity", "txtTemp",
    "optResTest", "txtBath", "txtIncorporation", "txtDialyzer", "txtReUse", "cmbHeparin", "txtNurseNotes",
    "txtRemarks"};
// Loops over this table stop after the first six. The last two keys are read from m_refNum and
// m_itemId and stored under columns of their own name, so the hidden boxes are only a display of
// them.
const char* const kTailControls[] = {"txtHGB", "txtHCT", "cmbPaymentMode", "txtTreatmentNum",
                                     "txtOthers", "cmbTreatmentMode", "txtRefnum", "txtItemID"};
// Value numbers count from 1 but lists count from 0, hence the "kFirstCell - 1" in the code. Row
// 2, column 3 is at 66 + 8 * 1 + 3 = 77, which is value 78; the last cell, row 7, column 7, is at
// 121, value 122.
constexpr int kFirstCell = 67;   // value number of row 1, column 0

// The option pairs, the words they stand for, and what the nurse calls them.
struct OptionWords { const char* control; const char* first; const char* second; const char* name; };
// The first word belongs to the radio button with index 0 and the second to index 1. The words are
// what is stored, so changing one here would leave sheets already stored with the old word showing
// neither button chosen.
const OptionWords kOptions[] = {{"optPTYPE", "I", "O", "Patient Type"},
                                {"optMachineTest", "Passed", "Failed", "Machine Test"},
                                {"optResTest", "Positive", "Negative", "Residual Test"}};

// The clinical numbers a save refuses out of range.
struct BoxRule { const char* control; treatment::NumberRule rule; };
// One table serves two checks: the constructor hangs these rules on the boxes for when they are
// left, and checkNumbers() applies them again at save time. Its order is also the order in which a
// save looks for faults, so the first bad box in this list is the one reported. The control names
// must match the object names given in buildTabs(), since the lookups use the result without a
// test.
const BoxRule kBoxRules[] = {
    {"txtWT_Pre", {0, "Weight", 1, 300, false}},
    {"txtDryWt_Pre", {0, "Dry Wt.", 1, 300, false}},
    {"txtBP_Standing_Pre", {0, "BP Standing", 20, 300, true}},
    {"txtBP_Sitting_Pre", {0, "BP Sitting", 20, 300, true}},
    {"txtPR_Standing_Pre", {0, "PR Standing", 20, 250, false}},
    {"txtPR_Sitting_Pre", {0, "PR Sitting", 20, 250, false}},
    {"txtSPO2_Pre", {0, "SPO2", 50, 100, false}},
    {"txtGCS_Pre", {0, "GCS", 3, 15, false}},
    {"txtWT_Post", {0, "Weight", 1, 300, false}},
    {"txtBP_Standing_Post", {0, "BP Standing", 20, 300, true}},
    {"txtBP_Sitting_Post", {0, "BP Sitting", 20, 300, true}},
    {"txtPR_Standing_Post", {0, "PR Standing", 20, 250, false}},
    {"txtPR_Sitting_Post", {0, "PR Sitting", 20, 250, false}},
    {"txtSPO2_Post", {0, "SPO2", 50, 100, false}},
    {"txtGCS_Post", {0, "GCS", 3, 15, false}},
    {"txtUFG", {0, "UFG", 0, 10000, false}},
    {"txtConductivity", {0, "Conductivity", 10, 20, false}},
    {"txtTemp", {0, "Temperature", 30, 45, false}},
    {"txtReUse", {0, "No. Of Reuse", 0, 100, false}},
    {"txtHGB", {0, "HGB", 1, 25, false}},
    {"txtHCT", {0, "HCT", 5, 75, false}},
};
// The grid's columns 1 to 7 (column 0 is the time of the reading).
const treatment::NumberRule kCellRules[] = {
    {0, "BP", 20, 300, true}, {0, "PR", 20, 250, false}, {0, "BFR", 0, 600, false}, {0, "AP", -500, 500, false},
    {0, "VP", 0, 500, false}, {0, "TMP", -200, 700, false}, {0, "UFV", 0, 10000, false}};

// A masked time box with nothing typed reads as empty, not as its bare colon.
QString boxText(const QLineEdit* box) {
    // Qt leaves the blanks of a masked box out of text() but keeps the separator, so an untouched
    // time box gives ":". A half-typed "12:" is returned as it stands, and a box without a mask is
    // never altered.
    if (box->inputMask().isEmpty()) return box->text();
    const QString t = box->text();
    return t == QLatin1String(":") ? QString() : t;
}

// The 30 twips centre the label on the box beside it: a box is 315 high and a label 255, and half
// of the difference is 30. Callers can therefore pass the same top for both.
QLabel* caption(QWidget* parent, const QString& text, int left, int top, int width) {
    auto* l = ui::make<QLabel>(parent, QString(), left, top + 30, width, 255);
    l->setText(text);
    return l;
}

// Every list completes what is typed to the entry it begins ("reg" is "Regular
// Pulse") and refuses text that no entry begins: what it shows is what is stored.
QComboBox* makeCombo(QWidget* parent, const char* name, int left, int top, int width, std::initializer_list<const char*> items) {
    auto* c = ui::make<QComboBox>(parent, QLatin1String(name), left, top, width, 315);
    ui::holdToList(c);
    // The blank entry stands first, so the words start at index 1 of the list, not 0.
    c->addItem(QStringLiteral(" "));
    for (const char* item : items) c->addItem(QLatin1String(item));
    // Qt makes the first item added to an empty list the current one, which here would be the
    // blank. Setting -1 and then clearing the text starts the box with nothing chosen.
    c->setCurrentIndex(-1);
    c->setEditText(QString());
    return c;
}

// Some captions hold blanks for the boxes that sit in them ("Weight:   kgs."). Where
// the blanks are narrower than those the layout was drawn with, the box would cover
// the next word: it moves to just after the word before it, and narrows if the gap
// is still short, so that the caption reads whole around it.
void fitBoxesInGaps(QWidget* window) {
    // Works on finished geometry, so it must run once the captions and boxes have their places and
    // fonts. Only line edits are moved; combo boxes and radio buttons stay where they were put.
    for (QLabel* caption : window->findChildren<QLabel*>()) {
        const QString text = caption->text();
        // Three blanks in a row mark a caption with room for a box in it. Ordinary captions such
        // as "Dry Wt." or "Patient Type: " have single blanks between words and are passed over.
        if (!text.contains(QLatin1String("   ")))
            continue;
        const QFontMetrics fm(caption->font());
        // Each word's left and right edge, in the parent's coordinates.
        QList<QPair<int, int>> words;
        for (int start = 0; start < text.size();) {
            while (start < text.size() && text[start].isSpace())
                ++start;
            int end = start;
            while (end < text.size() && !text[end].isSpace())
                ++end;
            // Blanks at the end of a caption leave start and end both at the text's length;
            // without this test they would add a word of no width. Leading blanks, as before
            // "SPO2:", do count, because each edge is measured from the start of the whole text.
            if (end > start)
                words.append({caption->x() + fm.horizontalAdvance(text.left(start)),
                              caption->x() + fm.horizontalAdvance(text.left(end))});
            start = end;
        }
        constexpr int kGap = 3;
        // Only direct children of the caption's own parent are taken: their geometry is in the
        // same coordinates as the caption's, so the two can be compared without mapping.
        for (QLineEdit* box : caption->parentWidget()->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly)) {
            QRect r = box->geometry();
            if (!r.intersects(caption->geometry()))
                continue;
            // Words are tried from left to right against the rectangle as moved so far, so a box
            // shifted off one word is tested at its new place against the next.
            for (int i = 0; i < words.size(); ++i) {
                const bool covered = words[i].first < r.right() && words[i].second > r.left();
                if (!covered)
                    continue;
                // With a word ending at 40, a box from 50 to 100 and the next word at 90, the box
                // moves left to 43 and so ends at 93. That is still within 3 pixels of the next
                // word, so its right edge is cut to 86.
                if (i > 0 && words[i].first > r.left()) {
                    // The word after the gap: the box starts after the word before it, and ends before this one.
                    r.moveLeft(std::min(r.left(), words[i - 1].second + kGap));
                    if (r.right() >= words[i].first - kGap)
                        r.setRight(words[i].first - kGap - 1);
                } else {
                    // The word before the gap: the box starts after it.
                    const int width = r.width();
                    // With the first word ending at 60, the next starting at 100 and a box from 50
                    // to 110, the box moves to 63 and would end at 123, so its right edge is cut
                    // to 96. The width is put back first so that a box with enough room keeps its
                    // full size.
                    r.moveLeft(words[i].second + kGap);
                    r.setWidth(width);
                    if (i + 1 < words.size() && r.right() >= words[i + 1].first - kGap)
                        r.setRight(words[i + 1].first - kGap - 1);
                }
            }
            box->setGeometry(r);
        }
    }
}

} // namespace

// The order of the steps matters. The font is set before any control is made, because the header
// font and the measuring of captions build on it; the boxes exist before their names, checks and
// signals are attached; Form_Load() runs before nameFields(), as it writes the headings of the
// grid that nameFields() passes on.
frmTreatmentSheet::frmTreatmentSheet(QWidget* parent) : QDialog(parent) {
    // The save helper gets two callbacks into this window: tried() puts a sent sheet into named
    // fields, and storedSince() takes over when an earlier try turns out to have been stored.
    m_save = new session::SaveOf<SentSheet>(this, QStringLiteral("the treatment sheet"),
                                            [this](const SentSheet& sent) { return tried(sent); });
    m_save->setStoredSince([this](const QString& number, const SentSheet& sent) { return storedSince(number, sent); });
    setObjectName(QStringLiteral("frmTreatmentSheet"));
    setWindowTitle(QStringLiteral("Treatment Sheet"));
    setModal(true);
    setFixedSize(ui::twips(12660), ui::twips(7275));
    QFont f = font();
    f.setFamily(QStringLiteral("Arial"));
    f.setPointSizeF(9.75);
    setFont(f);

    buildHeader();
    buildTabs();
    // Must follow buildHeader() and buildTabs(), because it looks for captions and boxes among the
    // children that exist at this moment.
    fitBoxesInGaps(this);
    // What a box stands for where its caption is shared with another box or says it only in part.
    const struct { const char* control; const char* name; } kNames[] = {
        {"txtWT_Pre", "Weight (Pre-HD)"}, {"txtDryWt_Pre", "Dry Wt."},
        {"txtBP_Standing_Pre", "BP Standing (Pre-HD)"}, {"txtBP_Sitting_Pre", "BP Sitting (Pre-HD)"},
        {"txtPR_Standing_Pre", "PR Standing (Pre-HD)"}, {"txtPR_Sitting_Pre", "PR Sitting (Pre-HD)"},
        {"txtSPO2_Pre", "SPO2 (Pre-HD)"}, {"cmbAccess2_Pre", "second ACCESS (Pre-HD)"},
        {"txtWT_Post", "Weight (Post-HD)"},
        {"txtBP_Standing_Post", "BP Standing (Post-HD)"}, {"txtBP_Sitting_Post", "BP Sitting (Post-HD)"},
        {"txtPR_Standing_Post", "PR Standing (Post-HD)"}, {"txtPR_Sitting_Post", "PR Sitting (Post-HD)"},
        {"txtSPO2_Post", "SPO2 (Post-HD)"}, {"txtDialysisNo", "Dialysis No."}, {"txtDuration", "Duration"},
        {"cmbTimeOn", "Time On am/pm"}, {"cmbTimeOff", "Time Off am/pm"}, {"txtConductivity", "Conductivity"},
        {"txtNurseNotes", "Nurse's Notes"}, {"txtRemarks", "Doctor's Order"}, {"txtOthers", "other payment"},
    };
    // Each name in the table must be the object name of a control built above, since the pointer
    // found is used at once.
    for (const auto& n : kNames) findChild<QWidget*>(QLatin1String(n.control))->setAccessibleName(QLatin1String(n.name));
    // A number the save would refuse is refused as its box is left, with the save's message.
    for (const BoxRule& b : kBoxRules)
        ui::checkOnLeaving(findChild<QLineEdit*>(QLatin1String(b.control)), treatment::readingCheck(b.rule));

    // These two boxes are made here and not on a tab because they only mirror the log-book keys. A
    // save takes the keys from m_refNum and m_itemId, so setting just the box would not change
    // what is stored.
    txtRefnum = ui::make<QLineEdit>(this, QStringLiteral("txtRefnum"), 120, 6780, 1200, 315);
    txtItemID = ui::make<QLineEdit>(this, QStringLiteral("txtItemID"), 1440, 6780, 1200, 315);
    for (QLineEdit* key : {txtRefnum, txtItemID}) {
        key->setVisible(false);
        key->setReadOnly(true);
    }
    cmdPrint = ui::make<QPushButton>(this, QStringLiteral("cmdPrint"), 9120, 6720, 1575, 435);
    cmdPrint->setText(QStringLiteral("&PRINT"));
    cmdSave = ui::make<QPushButton>(this, QStringLiteral("cmdSave"), 10920, 6720, 1575, 435);
    cmdSave->setText(QStringLiteral("&SAVE"));
    // Enter in a box is no click on a button: it printed the sheet.
    for (QPushButton* b : {cmdPrint, cmdSave}) b->setAutoDefault(false);

    // The signal comes for typing, for picking from the list and for the text showStored() puts
    // in, so a reopened sheet gets its treatment number and "other payment" boxes enabled by the
    // same code as a new one.
    connect(cmbPaymentMode, &QComboBox::editTextChanged, this, ui::guarded(this, &frmTreatmentSheet::cmbPaymentMode_Change));
    connect(cmdPrint, &QPushButton::clicked, this, ui::guarded(this, &frmTreatmentSheet::cmdPrint_Click));
    connect(cmdSave, &QPushButton::clicked, this, ui::guarded(this, &frmTreatmentSheet::cmdSave_Click));
    // The staff boxes take letters as capitals.
    for (QLineEdit* staff : {txtPrimed, txtInitiated, txtProcessed, txtTerminated})
        ui::routeBoxKeys(staff, nullptr, [](int& keyAscii) { keyAscii = components::KeyPressHelper().AllUppers(keyAscii); });

    Form_Load();
    nameFields();
}

// Builds the read-only patient header. The object names given here are the ones kHeadControls
// looks up, so renaming a box means changing that table too; txtName is not in the table, because
// the patient's name is shown but is not among the saved values.
void frmTreatmentSheet::buildHeader() {
    fraPatient = ui::make<QGroupBox>(this, QStringLiteral("fraPatient"), 60, 0, 12540, 1500);
    fraPatient->setTitle(QStringLiteral("Patient's Information"));
    fraPatient->setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; color: blue; }"));
    QFont headerFont = font();
    headerFont.setPointSizeF(11.25);
    // Puts a caption and its box side by side: the box begins where the label's width ends. For
    // "Sex :" at 8880 with a label of 720, the box starts at 9600.
    const auto field = [&](const char* label, const char* name, int left, int top, int labelWidth, int width) {
        caption(fraPatient, QLatin1String(label), left, top, labelWidth)->setFont(headerFont);
        auto* box = ui::make<QLineEdit>(fraPatient, QLatin1String(name), left + labelWidth, top, width, 315);
        // The header is the opener's: typing here would save the sheet under another patient.
        box->setReadOnly(true);
        return box;
    };
    // The first column's captions are the longest in the large header font.
    txtHospNum = field("Hospital # :", "txtHospNum", 120, 240, 1500, 1500);
    txtAdmDate = field("Adm. Date:", "txtAdmDate", 3120, 240, 1200, 1500);
    txtTransNum = field("Trans. No.:", "txtTransNum", 6000, 240, 1200, 1500);
    txtAge = field("Age :", "txtAge", 8880, 240, 720, 900);
    txtIDnum = field("Admission # :", "txtIDnum", 120, 660, 1500, 1500);
    txtRoomid = field("Room # :", "txtRoomid", 3120, 660, 1200, 1500);
    txtCV = field("Status :", "txtCV", 6000, 660, 1200, 1500);
    txtSex = field("Sex :", "txtSex", 8880, 660, 720, 900);
    txtName = field("Patient Name :", "txtName", 120, 1080, 1500, 4200);
    // The bold font is copied from the box and not from headerFont, so the two emphasised boxes
    // keep the size of the other header boxes.
    QFont bold = txtHospNum->font();
    bold.setBold(true);
    txtHospNum->setFont(bold);
    txtName->setFont(bold);
    caption(fraPatient, QStringLiteral("Patient Type: "), 5880, 1080, 1440)->setFont(headerFont);
    auto* group = new QButtonGroup(this);
    const char* types[] = {"In Patient", "Out-Patient"};
    // Index 0 must stay the in-patient button and index 1 the out-patient one: kOptions stores
    // them as "I" and "O" by that index, and openNew() picks the button the same way.
    for (int i = 0; i < 2; ++i) {
        optPTYPE[size_t(i)] = ui::make<QRadioButton>(fraPatient, ui::indexedName("optPTYPE", i), 7320 + i * 1560, 1080, 1500, 315);
        optPTYPE[size_t(i)]->setText(QLatin1String(types[i]));
        group->addButton(optPTYPE[size_t(i)]);
    }
}

// Builds the six tabs in a fixed order that Form_Load() relies on when it opens one by index. Each
// control that is saved needs exactly the object name listed in the tables at the top, because
// loading and saving reach the controls by name and not through the members.
void frmTreatmentSheet::buildTabs() {
    fraDetails = ui::make<QGroupBox>(this, QStringLiteral("fraDetails"), 60, 1560, 12540, 5100);
    fraDetails->setTitle(QStringLiteral("Treatment Details"));
    sstabTreatment = ui::make<QTabWidget>(fraDetails, QStringLiteral("sstabTreatment"), 120, 240, 12300, 4740);
    // addTab() hands the page to the tab widget, which owns it from then on, so the page is
    // created without a parent.
    const auto page = [this](const char* title) {
        auto* w = new QWidget;
        sstabTreatment->addTab(w, QLatin1String(title));
        return w;
    };
    const auto frame = [](QWidget* parent, const char* name, int left, int width) {
        return ui::make<QGroupBox>(parent, QLatin1String(name), left, 60, width, 4200);
    };
    const auto box = [](QWidget* parent, const char* name, int left, int top, int width = 1200) {
        return ui::make<QLineEdit>(parent, QLatin1String(name), left, top, width, 315);
    };
    // Makes a pair whose names carry index 0 and 1, as kOptions expects, with the word of index 0
    // on the left. Each pair has a button group of its own, so choosing in one does not clear
    // another.
    const auto pair = [this](QWidget* parent, const char* name, std::array<QRadioButton*, 2>& options,
                             const char* first, const char* second) {
        auto* group = new QButtonGroup(this);
        options[0] = ui::make<QRadioButton>(parent, ui::indexedName(name, 0), 60, 60, 1200, 255);
        options[0]->setText(QLatin1String(first));
        options[1] = ui::make<QRadioButton>(parent, ui::indexedName(name, 1), 1320, 60, 1200, 255);
        options[1]->setText(QLatin1String(second));
        group->addButton(options[0]);
        group->addButton(options[1]);
    };

    // Pre-HD
    QWidget* pre = page("Pre-HD");
    QGroupBox* Frame7 = frame(pre, "Frame7", 60, 6000);
    // The long run of blanks is the room for the box laid over this caption. fitBoxesInGaps()
    // recognises it by those blanks and moves the box if the font leaves the gap too narrow, so
    // the blanks should not be trimmed.
    caption(Frame7, QStringLiteral("Weight:                      kgs."), 120, 180, 3000);
    txtWT_Pre = box(Frame7, "txtWT_Pre", 1200, 180, 900);
    caption(Frame7, QStringLiteral("Dry Wt.                   kgs."), 3000, 180, 3000);
    txtDryWt_Pre = box(Frame7, "txtDryWt_Pre", 3900, 180, 900);
    caption(Frame7, QStringLiteral("BP: Standing:                             Sitting:"), 120, 600, 5000);
    txtBP_Standing_Pre = box(Frame7, "txtBP_Standing_Pre", 1500, 600);
    txtBP_Sitting_Pre = box(Frame7, "txtBP_Sitting_Pre", 4200, 600);
    caption(Frame7, QStringLiteral("PR: Standing:                             Sitting:"), 120, 1020, 5000);
    txtPR_Standing_Pre = box(Frame7, "txtPR_Standing_Pre", 1500, 1020);
    txtPR_Sitting_Pre = box(Frame7, "txtPR_Sitting_Pre", 4200, 1020);
    caption(Frame7, QStringLiteral("           SPO2:                       %"), 120, 1440, 3000);
    txtSPO2_Pre = box(Frame7, "txtSPO2_Pre", 1500, 1440, 900);
    caption(Frame7, QStringLiteral("Complaints:"), 120, 1860, 1300);
    txtComplaints = box(Frame7, "txtComplaints", 1500, 1860, 4300);
    caption(Frame7, QStringLiteral("Pallor:"), 120, 2280, 1300);
    txtPallor = box(Frame7, "txtPallor", 1500, 2280, 4300);
    caption(Frame7, QStringLiteral("Cyanosis:"), 120, 2700, 1300);
    txtCyanosis = box(Frame7, "txtCyanosis", 1500, 2700, 4300);
    QGroupBox* Frame4 = frame(pre, "Frame4", 6120, 6000);
    caption(Frame4, QStringLiteral("CARDIAC:"), 120, 180, 1600);
    cmbCardiac_Pre = makeCombo(Frame4, "cmbCardiac_Pre", 1800, 180, 2400,
                               {"Regular Pulse", "Irregular Pulse", "Tachycardia", "Bradycardia", "Chest Pain"});
    caption(Frame4, QStringLiteral("RESPIRATORY:"), 120, 600, 1600);
    cmbRespiratory_Pre = makeCombo(Frame4, "cmbRespiratory_Pre", 1800, 600, 2400, {"Clear BS", "Tachypnea", "Rales", "Wheezes"});
    caption(Frame4, QStringLiteral("MENTAL:"), 120, 1020, 1600);
    cmbMental_Pre = makeCombo(Frame4, "cmbMental_Pre", 1800, 1020, 2400, {"Alert", "Confused", "Drowsy"});
    caption(Frame4, QStringLiteral("GCS:"), 120, 1440, 1600);
    txtGCS_Pre = box(Frame4, "txtGCS_Pre", 1800, 1440, 900);
    caption(Frame4, QStringLiteral("GI:"), 120, 1860, 1600);
    cmbGI_Pre = makeCombo(Frame4, "cmbGI_Pre", 1800, 1860, 2400, {"Constipation", "LBM", "Nausea", "Vomiting"});
    caption(Frame4, QStringLiteral("FLUID STATUS:"), 120, 2280, 1600);
    cmbFluid_Pre = makeCombo(Frame4, "cmbFluid_Pre", 1800, 2280, 2400,
                             {"Normal Limit", "JVD", "Feet Edema", "Ascites", "Arms Edema", "Periorbital Edema",
                              "Pitting Edema"});
    caption(Frame4, QStringLiteral("ACCESS:"), 120, 2700, 1600);
    cmbAccess_Pre = makeCombo(Frame4, "cmbAccess_Pre", 1800, 2700, 1900, {"AVF", "Thrill", "FFC", "AVG", "Bruit", "IJC"});
    // Shares the ACCESS caption with the box to its left but is stored as a value of its own,
    // number 35 after 34. That is why the constructor gives it a separate name for messages.
    cmbAccess2_Pre = makeCombo(Frame4, "cmbAccess2_Pre", 3780, 2700, 1900, {"Normal", "Swelling", "Clotted"});

    // Post-HD
    QWidget* post = page("Post-HD");
    QGroupBox* Frame3 = frame(post, "Frame3", 60, 6000);
    caption(Frame3, QStringLiteral("Weight:                      kgs."), 120, 180, 3000);
    txtWT_Post = box(Frame3, "txtWT_Post", 1200, 180, 900);
    caption(Frame3, QStringLiteral("BP: Standing:                        Sitting:"), 120, 600, 5000);
    txtBP_Standing_Post = box(Frame3, "txtBP_Standing_Post", 1500, 600);
    txtBP_Sitting_Post = box(Frame3, "txtBP_Sitting_Post", 4200, 600);
    caption(Frame3, QStringLiteral("PR: Standing:                        Sitting:"), 120, 1020, 5000);
    txtPR_Standing_Post = box(Frame3, "txtPR_Standing_Post", 1500, 1020);
    txtPR_Sitting_Post = box(Frame3, "txtPR_Sitting_Post", 4200, 1020);
    caption(Frame3, QStringLiteral("           SPO2:                       %"), 120, 1440, 3000);
    txtSPO2_Post = box(Frame3, "txtSPO2_Post", 1500, 1440, 900);
    QGroupBox* Frame8 = frame(post, "Frame8", 6120, 6000);
    caption(Frame8, QStringLiteral("CARDIAC:"), 120, 180, 1600);
    cmbCardiac_Post = makeCombo(Frame8, "cmbCardiac_Post", 1800, 180, 2400,
                                {"Regular Pulse", "Irregular Pulse", "Tachycardia", "Bradycardia", "Chest Pain"});
    caption(Frame8, QStringLiteral("RESPIRATORY:"), 120, 600, 1600);
    cmbRespiratory_Post = makeCombo(Frame8, "cmbRespiratory_Post", 1800, 600, 2400, {"Clear BS", "Tachypnea", "Rales", "Wheezes"});
    caption(Frame8, QStringLiteral("MENTAL:"), 120, 1020, 1600);
    cmbMental_Post = makeCombo(Frame8, "cmbMental_Post", 1800, 1020, 2400, {"Alert", "Confused", "Drowsy"});
    caption(Frame8, QStringLiteral("GCS:"), 120, 1440, 1600);
    txtGCS_Post = box(Frame8, "txtGCS_Post", 1800, 1440, 900);
    caption(Frame8, QStringLiteral("FLUID STATUS:"), 120, 1860, 1600);
    // The choices after treatment differ from those of cmbFluid_Pre, so the two lists cannot be
    // merged as they could for CARDIAC, RESPIRATORY and MENTAL.
    cmbFluid_Post = makeCombo(Frame8, "cmbFluid_Post", 1800, 1860, 2400, {"No Edema", "Wt. gain"});
    caption(Frame8, QStringLiteral("ACCESS:"), 120, 2280, 1600);
    cmbAccess_Post = makeCombo(Frame8, "cmbAccess_Post", 1800, 2280, 2400,
                               {"Normal", "Clotted", "Painful", "Redness", "Hematoma", "Drainage", "Swelling",
                                "Prolonged", "Bleeding", "Infiltration", "Site Care"});

    // Settings
    QWidget* settings = page("Settings");
    QGroupBox* Frame5 = frame(settings, "Frame5", 60, 6000);
    caption(Frame5, QStringLiteral("UFG :"), 120, 180, 1500);
    txtUFG = box(Frame5, "txtUFG", 1620, 180);
    caption(Frame5, QStringLiteral("Dialysis No. :                      Duration :"), 120, 600, 5000);
    txtDialysisNo = box(Frame5, "txtDialysisNo", 1620, 600);
    txtDuration = box(Frame5, "txtDuration", 4200, 600);
    caption(Frame5, QStringLiteral("Machine No. :"), 120, 1020, 1500);
    txtMachineNo = box(Frame5, "txtMachineNo", 1620, 1020);
    caption(Frame5, QStringLiteral("Time On :"), 120, 1440, 1500);
    txtTimeOn = box(Frame5, "txtTimeOn", 1620, 1440, 900);
    cmbTimeOn = makeCombo(Frame5, "cmbTimeOn", 2580, 1440, 900, {"am", "pm"});
    caption(Frame5, QStringLiteral("Time Off :"), 120, 1860, 1500);
    txtTimeOff = box(Frame5, "txtTimeOff", 1620, 1860, 900);
    cmbTimeOff = makeCombo(Frame5, "cmbTimeOff", 2580, 1860, 900, {"am", "pm"});
    for (QLineEdit* time : {txtTimeOn, txtTimeOff}) {
        // The mask keeps the colon in place and lets only digits be typed around it. It also means
        // that an empty box does not read as empty, which boxText() makes up for; am or pm is held
        // in the combo box beside it and stored separately.
        time->setInputMask(QStringLiteral("99:99;_"));
        ui::typeFromFirstPart(time);
    }
    caption(Frame5, QStringLiteral("Machine Test :"), 120, 2280, 1500);
    // The pair sits 60 twips inside its frame, so a frame at 2220 puts the buttons at 2280, level
    // with the caption. Frame6 below does the same with 120 and 180.
    auto* Frame9 = ui::make<QGroupBox>(Frame5, QStringLiteral("Frame9"), 1620, 2220, 2700, 375);
    pair(Frame9, "optMachineTest", optMachineTest, "Passed", "Failed");
    caption(Frame5, QStringLiteral("Conductivity                     ms/cm"), 120, 2700, 4000);
    txtConductivity = box(Frame5, "txtConductivity", 1620, 2700, 900);
    caption(Frame5, QStringLiteral("Temperature"), 120, 3120, 1500);
    txtTemp = box(Frame5, "txtTemp", 1620, 3120, 900);
    QGroupBox* Frame10 = frame(settings, "Frame10", 6120, 6000);
    caption(Frame10, QStringLiteral("Residual Test:"), 120, 180, 1600);
    auto* Frame6 = ui::make<QGroupBox>(Frame10, QStringLiteral("Frame6"), 1800, 120, 2700, 375);
    pair(Frame6, "optResTest", optResTest, "Positive", "Negative");
    caption(Frame10, QStringLiteral("BATH:"), 120, 600, 1600);
    txtBath = box(Frame10, "txtBath", 1800, 600, 2400);
    caption(Frame10, QStringLiteral("INCORPORATION:"), 60, 1020, 1740);
    txtIncorporation = box(Frame10, "txtIncorporation", 1800, 1020, 2400);
    caption(Frame10, QStringLiteral("DIALYZER:"), 120, 1440, 1600);
    txtDialyzer = box(Frame10, "txtDialyzer", 1800, 1440, 2400);
    caption(Frame10, QStringLiteral("No. Of Reuse:"), 120, 1860, 1600);
    txtReUse = box(Frame10, "txtReUse", 1800, 1860, 900);
    caption(Frame10, QStringLiteral("HEPARIN:"), 120, 2280, 1600);
    cmbHeparin = makeCombo(Frame10, "cmbHeparin", 1800, 2280, 2400,
                           {"Regular: 3:1:1:1", "Low Dose: 2:0:5:0:5:1", "LMWH", "PNSS Flushing"});

    // Treatment
    QWidget* treatmentPage = page("Treatment");
    // A second set of tabs inside the Treatment page. Code that brings a control to the front or
    // names its tab has to look at both sets, as showControl() and nameFields() do.
    SSTab1 = ui::make<QTabWidget>(treatmentPage, QStringLiteral("SSTab1"), 60, 60, 12060, 4200);
    auto* Frame11 = new QGroupBox;
    Frame11->setObjectName(QStringLiteral("Frame11"));
    SSTab1->addTab(Frame11, QStringLiteral("Detail 1"));
    AutoReturn = ui::make<QCheckBox>(Frame11, QStringLiteral("AutoReturn"), 120, 60, 2400, 255);
    AutoReturn->setText(QStringLiteral("Auto Return to Col. 1"));
    AutoReturn->setChecked(true);
    flxDialysis = ui::make<ui::FlexGrid>(Frame11, QStringLiteral("flxDialysis"), 120, 360, 11700, 3300);
    // One heading row plus seven readings, so readings are rows 1 to 7 and row 0 is never saved.
    flxDialysis->setRows(kReadings + 1);
    flxDialysis->setCols(8);
    flxDialysis->setFixedRows(1);
    flxDialysis->setFixedCols(0);
    editorT1 = new ui::CellEditor(flxDialysis, AutoReturn, QStringLiteral("T1"), kTreatmentEntryColour);
    editorT1->takeTimesIn(0);   // the TIME column
    // A reading the save would refuse ("12080" for a BP) is refused as the cell is left, with the save's message.
    for (int c = 1; c < 8; ++c) editorT1->checkCellsIn(c, treatment::readingCheck(kCellRules[c - 1]));
    // A cell takes what its stored reading holds: typing stops where the save would refuse.
    std::vector<ui::StoredCell> readingColumns;
    // Here r counts from 0, unlike the loops that read the grid, so no 1 is taken off: the first
    // cell is at 66 and the last at 66 + 48 + 7 = 121. A grid column is entered seven times,
    // because each reading has a stored column of its own.
    for (int r = 0; r < kReadings; ++r)
        for (int c = 0; c < 8; ++c) readingColumns.push_back({c, hospitaldb::treatmentSheetColumns().at(kFirstCell - 1 + 8 * r + c)});
    // Uses the session's database connection, so that has to be there before this window is built.
    ui::fitCellsToColumns(session::db(), QLatin1String(kSheetTable), flxDialysis, readingColumns);
    auto* Frame12 = new QGroupBox;
    Frame12->setObjectName(QStringLiteral("Frame12"));
    SSTab1->addTab(Frame12, QStringLiteral("Nurse's Notes"));
    txtNurseNotes = ui::make<QTextEdit>(Frame12, QStringLiteral("txtNurseNotes"), 60, 60, 11820, 3600);
    // Formatting is dropped from pasted text. sheetValues() reads these notes as plain text, so
    // what the nurse sees is what is stored.
    txtNurseNotes->setAcceptRichText(false);

    // Doctor's order
    QWidget* order = page("Doctor's Order");
    QGroupBox* Frame13 = frame(order, "Frame13", 60, 12060);
    txtRemarks = ui::make<QTextEdit>(Frame13, QStringLiteral("txtRemarks"), 60, 120, 11940, 3960);
    txtRemarks->setAcceptRichText(false);

    // Others
    QWidget* others = page("OTHERS");
    QGroupBox* Frame14 = frame(others, "Frame14", 60, 3600);
    caption(Frame14, QStringLiteral("HGB:"), 120, 180, 1200);
    txtHGB = box(Frame14, "txtHGB", 1320, 180, 1200);
    caption(Frame14, QStringLiteral("HCT:"), 120, 600, 1200);
    txtHCT = box(Frame14, "txtHCT", 1320, 600, 1200);
    QLabel* hepatitis = caption(Frame14, QStringLiteral("HEPATITIS PROFILE : "), 120, 1020, 3000);
    hepatitis->setStyleSheet(QStringLiteral("font-weight: bold; color: palette(highlight);"));
    caption(Frame14, QStringLiteral("Anti-HCV :"), 120, 1440, 1200);
    txtAntiHCV = box(Frame14, "txtAntiHCV", 1320, 1440, 1800);
    caption(Frame14, QStringLiteral("HbSAg:"), 120, 1860, 1200);
    txtHbSAg = box(Frame14, "txtHbSAg", 1320, 1860, 1800);
    caption(Frame14, QStringLiteral("Anti-HBS:"), 120, 2280, 1200);
    txtAntiHBS = box(Frame14, "txtAntiHBS", 1320, 2280, 1800);
    QGroupBox* Frame15 = frame(others, "Frame15", 3720, 3600);
    // The table holds the addresses of the members, so that the loop below can set all four staff
    // boxes. They stand 900 twips apart: captions at 120, 1020, 1920 and 2820, with each box 360
    // lower.
    const struct { const char* label; const char* name; QLineEdit** target; } kStaff[] = {
        {"PRIMED BY: ", "txtPrimed", &txtPrimed},
        {"INITIATED BY:", "txtInitiated", &txtInitiated},
        {"PROCESSED BY:", "txtProcessed", &txtProcessed},
        {"TERMINATED BY:", "txtTerminated", &txtTerminated},
    };
    for (int i = 0; i < 4; ++i) {
        caption(Frame15, QLatin1String(kStaff[i].label), 120, 120 + i * 900, 3000);
        *kStaff[i].target = box(Frame15, kStaff[i].name, 120, 480 + i * 900, 3300);
    }
    QGroupBox* Frame16 = frame(others, "Frame16", 7380, 4800);
    QLabel* payment = caption(Frame16, QStringLiteral("PAYMENT MODE:"), 120, 120, 2400);
    payment->setStyleSheet(QStringLiteral("font-weight: bold; color: palette(highlight);"));
    cmbPaymentMode = makeCombo(Frame16, "cmbPaymentMode", 120, 480, 2400,
                               {"PHILHEALTH", "DSWD", "PCSO", "CASHOUT", "OTHERS(SPECIFY)"});
    caption(Frame16, QStringLiteral("Treatment # :"), 2560, 480, 1160);
    txtTreatmentNum = box(Frame16, "txtTreatmentNum", 3720, 480, 960);
    txtOthers = box(Frame16, "txtOthers", 120, 900, 4560);
    // Both boxes start disabled and wait for cmbPaymentMode_Change() to open the one that fits the
    // payment mode.
    txtTreatmentNum->setEnabled(false);
    txtOthers->setEnabled(false);
    QLabel* mode = caption(Frame16, QStringLiteral("TREATMENT MODE:"), 120, 1440, 2400);
    mode->setStyleSheet(QStringLiteral("font-weight: bold; color: palette(highlight);"));
    cmbTreatmentMode = makeCombo(Frame16, "cmbTreatmentMode", 120, 1800, 3000,
                                 {"HEMODIALYSIS", "HEMODIALFILTRATION"});
}

// Runs at the end of the constructor and not when the window is shown, so whatever the opener
// fills in afterwards is not reset.
void frmTreatmentSheet::Form_Load() {
    if (session::state().ResultEntryMode == QLatin1String("RESULTENTRY")) cmdPrint->setVisible(false);
    // Tab 5, counted from 0, is OTHERS, the last one buildTabs() adds. A tab inserted before it
    // would change which page opens first.
    sstabTreatment->setCurrentIndex(5);
    SSTab1->setCurrentIndex(0);
    flxDialysis->setColAlignment(-1, ui::flexAlignLeftCenter);
    for (int c = 0; c < 8; ++c) flxDialysis->setTextMatrix(0, c, QLatin1String(kGridHeadings[c]));
    // The current cell is set to the time of the first reading before the editor is told to
    // remember it; the other way round, the editor would note the earlier cell.
    flxDialysis->setRow(1);
    flxDialysis->setCol(0);
    editorT1->rememberCurrentCell();
    markShown();
}

// Takes the screen as the state with nothing left to save. Call it after the controls and the key
// members have been filled, since a value set later would count as typing.
void frmTreatmentSheet::markShown() { m_shown = sheetValues(); }

// Qt sends both Esc and the window's close button through here. The question is asked only when a
// value differs from m_shown, and a refusal keeps the window open; a successful save ends in
// accept() and does not pass this way.
void frmTreatmentSheet::reject() {
    if (sheetValues() != m_shown && !treatment::closeWithoutSaving(*m_save, QLatin1String(kTreatmentTitle))) return;
    QDialog::reject();
}

// Prepares a sheet that has no number yet, and the empty m_requestNum is what makes
// cmdSave_Click() store a new one. Only the header and the keys are filled: entries on the tabs
// are not cleared, so this is meant for a window just built.
void frmTreatmentSheet::openNew(const db::Recordset& admission, const QString& refNum, const QString& itemId) {
    const auto value = [&admission](const char* field) { return admission.text(QLatin1String(field)).trimmed(); };
    txtHospNum->setText(value("HospNum"));
    txtIDnum->setText(value("IdNum"));
    txtName->setText(value("PatientName"));
    txtAge->setText(value("Age"));
    txtSex->setText(value("Sex"));
    txtCV->setText(value("CivilStatus"));
    txtRoomid->setText(value("RoomID"));
    const QDateTime admitted = admission.dateTime(QStringLiteral("AdmDate"));
    // A date that cannot be read as one is shown as the text the recordset gives, so the box is
    // not left blank.
    txtAdmDate->setText(admitted.isValid() ? text::serverDate(admitted.date()) : value("AdmDate"));
    m_requestNum.clear();
    m_refNum = refNum;
    m_itemId = itemId;
    txtTransNum->clear();
    txtRefnum->setText(refNum);
    txtItemID->setText(itemId);
    // The stay's type, as the opener set it for this patient: a sheet saved
    // without a click on it must not store a stay of no type.
    const QString type = session::HemoSessionObject().strGlobalPatientType();
    if (type == QLatin1String("I") || type == QLatin1String("O")) optPTYPE[type == QLatin1String("I") ? 0 : 1]->setChecked(true);
    // Comes after the header, keys and patient type are in place, so a nurse who opens the window
    // and closes it again is not asked about changes.
    markShown();
}

// Puts a stored sheet on screen by walking the column list and the control tables side by side:
// columns[i] belongs to value i + 1. An empty recordset leaves the window as it is.
void frmTreatmentSheet::showStored(const db::Recordset& sheet) {
    if (sheet.Eof()) return;
    const auto value = [&sheet](const QString& column) { return sheet.text(column).trimmed(); };
    const QStringList& columns = hospitaldb::treatmentSheetColumns();
    for (int i = 0; i < kFirstCell - 1; ++i) {
        const QString name = QLatin1String(kHeadControls[i]);
        // The place of the signed-in user, value 10. The stored employee is not shown, and a
        // re-save writes the one signed in at that time.
        if (name.isEmpty()) continue;
        const QString v = value(columns[i]);
        bool option = false;
        for (const OptionWords& o : kOptions) {
            if (name != QLatin1String(o.control)) continue;
            option = true;
            // Any other word leaves the pair as it is.
            if (v == QLatin1String(o.first)) findChild<QRadioButton*>(ui::indexedName(o.control, 0))->setChecked(true);
            else if (v == QLatin1String(o.second)) findChild<QRadioButton*>(ui::indexedName(o.control, 1))->setChecked(true);
        }
        // A pair has no single widget under its plain name, only the two indexed buttons, so the
        // lookup below must not be reached for it.
        if (option) continue;
        QWidget* w = findChild<QWidget*>(name);
        if (auto* line = qobject_cast<QLineEdit*>(w)) line->setText(v);
        else if (auto* combo = qobject_cast<QComboBox*>(w)) combo->setEditText(v);
        else if (auto* notes = qobject_cast<QTextEdit*>(w)) notes->setPlainText(v);
    }
    // Read by its column name because the patient's name has no place in the value tables.
    txtName->setText(value(QStringLiteral("PatientName")));
    for (int r = 1; r <= kReadings; ++r)
        for (int c = 0; c < 8; ++c)
            flxDialysis->setTextMatrix(r, c, value(columns[kFirstCell - 1 + 8 * (r - 1) + c]));
    // The position after the last reading: 66 + 56 = 122, which is value 123, txtHGB.
    const int tail = kFirstCell - 1 + 8 * kReadings;
    for (int i = 0; i < 6; ++i) {
        QWidget* w = findChild<QWidget*>(QLatin1String(kTailControls[i]));
        const QString v = value(columns[tail + i]);
        if (auto* line = qobject_cast<QLineEdit*>(w)) line->setText(v);
        else if (auto* combo = qobject_cast<QComboBox*>(w)) combo->setEditText(v);
    }
    // The keys stay with the sheet: a re-save keeps its number and its log-book entry.
    m_requestNum = value(QStringLiteral("RequestNum"));
    m_refNum = value(QStringLiteral("RefNum"));
    m_itemId = value(QStringLiteral("ItemID"));
    txtTransNum->setText(m_requestNum);
    txtRefnum->setText(m_refNum);
    txtItemID->setText(m_itemId);
    // As it was opened: a save tells the nurse when another workstation changed it since.
    m_opened = treatment::readStoredSheet(m_requestNum);
    editorT1->rememberCurrentCell();
    // Has to follow the setting of m_requestNum, m_refNum and m_itemId. sheetValues() reads those
    // members, so marking earlier would make an untouched sheet look changed.
    markShown();
}

// An earlier try found stored after the entries were changed: the sheet it wrote
// (its number noted) is the one on screen now, as it was stored and opened then,
// so that the next save changes that sheet and never adds a second.
session::WindowSave::StoredSince frmTreatmentSheet::storedSince(const QString& number, const SentSheet& sent) {
    // From here on the window is editing an existing sheet: a filled m_requestNum makes the next
    // save a change and not a new sheet.
    m_requestNum = number;
    txtTransNum->setText(number);
    // Read as the stored try left it, what the next save compares: a read that fails
    // here (inside the save's end) is made again by the next save before it writes,
    // never taking the nurse's own stored sheet for another workstation's.
    try {
        m_opened = treatment::readStoredSheet(number);
        m_openedUnread = false;
    } catch (const db::Error&) {
        m_openedUnread = true;
    }
    // The baseline becomes what was sent, not what is on screen now, so entries typed after that
    // try still count as unsaved when the window is closed.
    m_shown = sent.values;
    m_shown[0] = number;   // the sheet's number, as sheetValues() reads it now
    // Kept for the next save, which passes it to saveTreatmentSheet() as the state this window
    // last stored.
    m_storedTry = m_shown;
    const QString sheet = QStringLiteral("treatment sheet %1").arg(number);
    // Both sides are compared as named fields: the values held by m_save from the earlier try, and
    // the screen as it is now.
    const session::Tried onScreen = tried(SentSheet{sheetValues()});
    const session::Matched m = session::match(m_save->held(), onScreen);
    // Read by cmdSave_Click() after the run: with nothing changed since the stored try, it can
    // close the window as after an ordinary save, even though the run itself said not to go on.
    m_nothingLeft = m.headerChanged.isEmpty();
    if (m_nothingLeft) return {sheet, {}};
    // Tells the nurse which entries differ from the stored sheet and that another Save will write
    // them to that sheet.
    return {sheet, QStringLiteral("%1, which Save writes to %2")
                       .arg(session::changesSaid(m_save->held().header(), onScreen.header, m.headerChanged), sheet)};
}

// Each value by the caption the nurse reads beside its box (a reading of the grid
// by its column and row; a box whose caption the sheet shows twice by its tab too).
void frmTreatmentSheet::nameFields() {
    // The inner tabs are searched first. A box on them also lies within the outer Treatment page,
    // and the inner title says more precisely where it is. A header box lies on no tab and gets an
    // empty title.
    const auto tabOf = [this](const QWidget* w) {
        for (QTabWidget* tabs : {SSTab1, sstabTreatment})
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i)->isAncestorOf(w)) return tabs->tabText(i).remove(QLatin1Char('&'));
        return QString();
    };
    const auto named = [&](const char* control) -> std::pair<QString, QString> {
        const QString name = QLatin1String(control);
        if (name.isEmpty() || name == QLatin1String("txtTransNum")) return {};   // the employee, the sheet's number
        for (const OptionWords& o : kOptions)
            if (name == QLatin1String(o.control)) return {QStringLiteral("the ") + QLatin1String(o.name), QString()};
        const auto* w = findChild<QWidget*>(name);
        return w ? std::pair{treatment::fieldName(w), tabOf(w)} : std::pair<QString, QString>{};
    };
    // Built in the same order as sheetValues(): 66 head values, 56 readings, 6 tail values and 2
    // keys make 130. tried() pairs names with values by position, so a value without a name still
    // needs its empty entry here.
    QList<std::pair<QString, QString>> names;
    for (const char* control : kHeadControls) names << named(control);
    for (int r = 1; r <= kReadings; ++r)
        for (int c = 0; c < 8; ++c) names << std::pair{treatment::cellName(*flxDialysis, r, c), QString()};
    for (int i = 0; i < 6; ++i) names << named(kTailControls[i]);
    names << std::pair<QString, QString>{} << std::pair<QString, QString>{};   // the log-book entry's keys
    m_fieldNames.clear();
    for (const auto& [name, tab] : names) {
        // The count includes the name itself, so more than 1 means that it is shared. If both GCS
        // boxes are called "GCS", they become "GCS (Pre-HD)" and "GCS (Post-HD)". An empty name
        // has no tab either and stays empty.
        int times = 0;
        for (const auto& other : names) times += other.first == name ? 1 : 0;
        m_fieldNames << (times > 1 && !tab.isEmpty() ? QStringLiteral("%1 (%2)").arg(name, tab) : name);
    }
    treatment::makeUnique(m_fieldNames);
}

// Turns the list of values into named fields for the save helper. Values with an empty name are
// left out: the sheet's number, the employee and the log-book keys. A list shorter than the names
// gives empty values for the rest and does not read past its end.
session::Tried frmTreatmentSheet::tried(const SentSheet& sent) const {
    session::Tried t;
    for (qsizetype i = 0; i < m_fieldNames.size(); ++i)
        if (!m_fieldNames[i].isEmpty()) t.header << session::Field{m_fieldNames[i], sent.values.value(i)};
    return t;
}

// Reads the screen into the list that is saved, compared and named. Each pass of a loop must add
// exactly one value, even an empty one: a skipped value would move those after it into the wrong
// column.
QStringList frmTreatmentSheet::sheetValues() const {
    QStringList values;
    for (const char* control : kHeadControls) {
        const QString name = QLatin1String(control);
        if (name.isEmpty()) {
            auto& s = session::state();
            // Falls back to the code noted at sign-in when no user object is set.
            values << (s.CurrentUser ? s.CurrentUser->EmployeeCode() : s.SignedInEmployeeCode);
            continue;
        }
        // Taken from the member and not from the box, because m_requestNum decides between a new
        // sheet and a stored one, and the list has to agree with it.
        if (name == QLatin1String("txtTransNum")) {
            values << m_requestNum;
            continue;
        }
        // With neither button chosen the value stays empty, but it is still added to hold its
        // place.
        QString optionValue;
        bool option = false;
        for (const OptionWords& o : kOptions) {
            if (name != QLatin1String(o.control)) continue;
            option = true;
            const auto* first = findChild<QRadioButton*>(ui::indexedName(o.control, 0));
            const auto* second = findChild<QRadioButton*>(ui::indexedName(o.control, 1));
            if (first->isChecked()) optionValue = QLatin1String(o.first);
            else if (second->isChecked()) optionValue = QLatin1String(o.second);
        }
        if (option) {
            values << optionValue;
            continue;
        }
        const QWidget* w = findChild<QWidget*>(name);
        if (const auto* line = qobject_cast<const QLineEdit*>(w)) values << boxText(line);
        else if (const auto* combo = qobject_cast<const QComboBox*>(w)) values << combo->currentText();
        else if (const auto* notes = qobject_cast<const QTextEdit*>(w)) values << notes->toPlainText();
        else values << QString();
    }
    // Row by row, eight values each, the order that showStored() and the column list use.
    for (int r = 1; r <= kReadings; ++r)
        for (int c = 0; c < 8; ++c) values << flxDialysis->TextMatrix(r, c);
    // The six are line edits or combo boxes, so each adds one value. None has an input mask, so
    // the plain text will do.
    for (int i = 0; i < 6; ++i) {
        const QWidget* w = findChild<QWidget*>(QLatin1String(kTailControls[i]));
        if (const auto* line = qobject_cast<const QLineEdit*>(w)) values << line->text();
        else if (const auto* combo = qobject_cast<const QComboBox*>(w)) values << combo->currentText();
    }
    // Always the last two values, 129 and 130, from the members and not from the hidden boxes.
    values << m_refNum << m_itemId;
    return values;
}

// Runs at each change of the text, so also for words half typed. Text that is none of the five
// modes, such as "DS" on the way to "DSWD", leaves both boxes as they were. The words must match
// the list in buildTabs() letter for letter. A box that is disabled keeps its text, and
// sheetValues() still reads it.
void frmTreatmentSheet::cmbPaymentMode_Change() {
    const QString mode = cmbPaymentMode->currentText();
    if (mode == QLatin1String("PHILHEALTH") || mode == QLatin1String("DSWD") || mode == QLatin1String("PCSO")) {
        txtTreatmentNum->setEnabled(true);
        txtOthers->setEnabled(false);
    } else if (mode == QLatin1String("OTHERS(SPECIFY)")) {
        txtTreatmentNum->setEnabled(false);
        txtOthers->setEnabled(true);
    } else if (mode == QLatin1String("CASHOUT")) {
        txtTreatmentNum->setEnabled(false);
        txtOthers->setEnabled(false);
    }
}

void frmTreatmentSheet::cmdPrint_Click() {
    // The report gets only the sheet's number, not the entries on screen. The viewer opens only if
    // the report could be opened.
    if (OpenReportHemodialysis(ReportFilePath(QLatin1String(kTreatmentReportFile)), {txtTransNum->text()}))
        ShowReportViewer(false, QStringLiteral("Print ChargeSlip"), false);
}

// Brings a refused control's tab to the front and focuses it.
void frmTreatmentSheet::showControl(QWidget* w) {
    // A control can lie within both sets of tabs: for the grid this picks Treatment in the outer
    // set and Detail 1 in the inner one. Focus comes last, when the page that holds the control is
    // in front.
    for (QTabWidget* tabs : {sstabTreatment, SSTab1})
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(w)) tabs->setCurrentIndex(i);
    w->setFocus();
}

// Stops at the first fault, so the nurse sees one message and lands on the entry it is about. The
// boxes come first in the order of kBoxRules, then the grid row by row. An empty message from
// numberFault() means that the number is accepted.
bool frmTreatmentSheet::checkNumbers() {
    for (const BoxRule& b : kBoxRules) {
        auto* box = findChild<QLineEdit*>(QLatin1String(b.control));
        const QString message = treatment::numberFault(box->text(), b.rule);
        if (message.isEmpty()) continue;
        ui::MsgBox(message, ui::IconWarning, QLatin1String(kTreatmentTitle));
        showControl(box);
        return false;
    }
    // Column 0 holds the time and has no rule, so the loop starts at 1 and the rule for column c
    // is kCellRules[c - 1]: BP in column 1 uses entry 0, UFV in column 7 uses entry 6.
    for (int r = 1; r <= kReadings; ++r)
        for (int c = 1; c < 8; ++c) {
            const QString message = treatment::numberFault(flxDialysis->TextMatrix(r, c), kCellRules[c - 1]);
            if (message.isEmpty()) continue;
            ui::MsgBox(message, ui::IconWarning, QLatin1String(kTreatmentTitle));
            // Row and column are set before the grid gets the focus, so that the refused reading
            // is its current cell.
            flxDialysis->setRow(r);
            flxDialysis->setCol(c);
            showControl(flxDialysis);
            return false;
        }
    return true;
}

// Stores the sheet and closes the window. A refused number or a failed save
// leaves the window open with everything typed and the database as it was.
void frmTreatmentSheet::cmdSave_Click() {
    // The keys are checked before the numbers: without them the sheet could not be stored,
    // whatever the readings are.
    const QString missing = treatment::missingSheetKey(sheetValues());
    if (!missing.isEmpty()) {
        ui::MsgBox(missing, ui::IconWarning, QLatin1String(kTreatmentTitle));
        return;
    }
    if (!checkNumbers()) return;
    const bool newSheet = m_requestNum.isEmpty();
    // Reset for each save, because storedSince() may set it to true while the save below is
    // running.
    m_nothingLeft = false;
    try {
        // Each try its own save under its own key: the one after "Replace it?" too.
        const QString employee = session::CurrentEmployeeCode();
        // Read once, so the values handed to saveTreatmentSheet() and those m_save keeps for this
        // try are the same.
        const QStringList values = sheetValues();
        // An earlier read of the stored sheet failed in storedSince(). It is made here, before
        // anything is written, because saveTreatmentSheet() is given m_opened to compare with. If
        // it fails again, the db::Error handler below ends the save.
        if (!newSheet && m_openedUnread) {
            m_opened = treatment::readStoredSheet(m_requestNum);
            m_openedUnread = false;
        }
        // Starts as true because the callback that sets it might not be called at all, as when the
        // nurse keeps the other workstation's sheet.
        bool goOn = true;
        // A new sheet has nothing to compare with and passes no opened state. The callback runs
        // the write through m_save and also notes its answer in goOn, so that the code after the
        // call can tell a stopped run from a finished one.
        QString number = treatment::saveTreatmentSheet(
            values, newSheet ? nullptr : &m_opened,
            [&](const std::function<void()>& once) { return goOn = m_save->run(employee, once, SentSheet{values}); },
            m_storedTry.isEmpty() ? nullptr : &m_storedTry);
        // A stopped run normally leaves the window open. The exception is a run that found the
        // earlier try stored with no change since: then there is nothing to write, and the window
        // can close.
        if (!goOn && !m_nothingLeft) return;
        // Stored by an earlier try whose answer was lost: the sheet's number is the one it drew.
        if (number.isEmpty()) number = m_save->foundReference();
        if (number.isEmpty()) return;   // the other workstation's sheet is kept; the entries stay
        m_requestNum = number;
        txtTransNum->setText(number);
    } catch (const treatment::RemovedSince& e) {
        // That sheet is gone: what is typed stays, for a sheet of its own.
        m_storedTry.clear();
        // Without a number the next Save stores a new sheet, so the copy of the removed one in
        // m_opened is emptied as well.
        m_requestNum.clear();
        txtTransNum->clear();
        m_opened = {};
        ui::MsgBox(e.message(), ui::IconWarning, QLatin1String(kTreatmentTitle));
        return;
    } catch (const session::ChangedElsewhere& e) {
        // That sheet is no longer as the stored try left it: what is typed stays, and
        // Save again asks before it replaces what the other workstation saved.
        m_storedTry.clear();
        // m_requestNum stays, so the next Save still goes to the same sheet, now without a stored
        // try to compare with.
        ui::MsgBox(e.message(), ui::IconWarning, QLatin1String(kTreatmentTitle));
        return;
    } catch (const db::Error& e) {
        // Nothing is reset here, so Save can be pressed again with the same entries, the same
        // number and the same stored try.
        ui::MsgBox(e.message(), ui::IconCritical, QLatin1String(kTreatmentTitle));
        return;
    }
    if (newSheet) cmdPrint->setEnabled(false);
    // Closes through accept(), which does not go through reject(), so no question about unsaved
    // entries appears although m_shown was not renewed.
    accept();
}
