/*
 * Takes examinations of one department typed into a grid, looks each one up in that department's
 * catalogue and copies the found lines into the workspace's orders grid. Enter on the code column
 * starts the lookup, which fills the line, refuses repeats and finally marks the line by storing
 * its code again in a zero-width column. Accepting copies just the complete lines whose mark still
 * equals their code, so a code changed after its lookup stays behind. The department is read from
 * a hidden text box at each lookup and again on accepting, so that box has to be filled before a
 * code is entered.
 */
#include "workspace/orders/frmRequest.h"

#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

#include "platform/components/Brenmark_clsCodeSearch.h"
#include "platform/ui/BoxLength.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/Twips.h"
#include "platform/ui/CloseBox.h"
#include "session/Lookups.h"
#include "session/Session.h"
#include "session/SharedComponents.h"
#include "workspace/frmFinal.h"
#include "workspace/orders/ExamItem.h"
#include "workspace/orders/frmRemarks.h"

namespace {

// Column numbers of the entry grid. Specimen and lookup mark lie among columns 8 to 12, which
// Form_Load() gives no width, so they travel with the line unseen; the reason in column 13 is
// shown.
constexpr int kCode = 1, kDescription = 2, kQty = 3, kAmount = 4, kSection = 5, kStat = 6, kRemarks = 7,
              kSpecimen = 8, kLookedUp = 12, kReason = 13;
constexpr auto kCodePrompt =
    "Type the Examination Code or First Letter(s) of the Examination name then Press the <Enter> Key";

// A department's catalogue in the code search: list, name field and the price classes it rates.
struct Catalogue {
    const char* dept;
    int list;
    const char* nameField;
    // Each letter is a price class whose rate stands in the field "Rate" plus that letter: class C
    // is read from "RateC". A class missing here gets no amount.
    const char* classes;
};
constexpr Catalogue kCatalogues[] = {
    {"XR", 29, "XrayExam", "ABCDE"},
    {"LB", 18, "LabExam", "ABCDE"},
    {"US", 27, "Ultraexam", "ABCDE"},
};
constexpr Catalogue kOtherRevenues{"", 21, "OtherRevenue", "ABCDEFGH"};

// Falls back to the other-revenues catalogue for a department outside the table, an empty one
// included. The reference points into constant tables, so it stays valid after the call.
const Catalogue& catalogueOf(const QString& dept) {
    for (const Catalogue& c : kCatalogues)
        if (dept == QLatin1String(c.dept))
            return c;
    return kOtherRevenues;
}

// Headings cover columns 0 to 7 of the 17; the remaining ones carry data without a title. The
// prompts go by column number, so the empty strings hold the places of columns that have none.
ui::EntryGrid::Params requestParams() {
    ui::EntryGrid::Params p;
    p.format = QStringLiteral(" |<CODE|<DESCRIPTION") + QString(38, QLatin1Char(' ')) +
               QStringLiteral("|<QTY|<AMOUNT|<SECTION|STAT|<REMARKS");
    p.cols = 17;
    p.numericColumns = {kQty};
    p.prompts = {QString(), QLatin1String(kCodePrompt), QString(), QString(), QString(), QString(),
                 QStringLiteral("Type [Y]-YES if the Exam. is STAT and [N]-NO if it is Routine"),
                 QStringLiteral("Type additional Remarks.....")};
    p.completeColumns = {kCode, kDescription, kQty};
    p.lastEditableColumn = kRemarks;
    p.addRowBound = 8;
    p.endBound = kRemarks;   // the cursor stays within CODE to REMARKS
    p.deleteLastColumn = 9;
    p.lockedColumns = {kReason};   // the reason comes from the remarks window, never typed
    return p;
}

} // namespace

namespace workspace {

RequestEntryGrid::RequestEntryGrid(ui::FlexGrid* grid, QLabel* prompt, QLineEdit* dept, frmFinal& workspace, QObject* parent)
    : ui::EntryGrid(grid, prompt, requestParams(), parent), m_dept(dept), m_workspace(workspace) {
    // A request line goes to the unit's log book and to the department's pending requests.
    const std::vector<ui::StoredCell> cells{{kCode, "ItemID", 4},      {kDescription, "Description", 45},
                                            {kQty, "Quantity", 1},     {kAmount, "Amount", 6},
                                            {kSection, "SectionID", 3}, {kStat, "StatFlag", 1},
                                            {kRemarks, "Remarks", 100}};
    for (const char* table : {"Hemodialysis..tbhemodialysisLogbook", "Station..tbNurseCommunicationFile"})
        ui::fitCellsToColumns(session::db(), QLatin1String(table), grid, cells);
    // lookUp() fills these four, so the cursor need not stop on them; the zeros fill up the
    // remaining places of the list.
    SkippedColumns = {kDescription, kQty, kAmount, kSection, 0, 0, 0, 0, 0, 0};
    // Installed after the protocol's own filter, so it runs first: a navigation
    // key writes the box's text into its cell before the cursor moves.
    editor()->installEventFilter(this);
}

// Stores the box's text in the current cell and then passes the key on, so the base class moves
// the cursor with the cell already up to date. Tab combined with Ctrl or Alt is left out.
bool RequestEntryGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int code = ui::keyCodeOf(key);
        // Tab enters the cell as Enter does; Shift+Tab keeps it too before going back.
        const bool tab = (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
                         !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (code == 13 || tab || (code >= 35 && code <= 40)) {
            m_grid->setTextMatrix(m_grid->Row(), m_grid->Col(), editor()->text());
            session::state().SearcherText = m_grid->TextMatrix(m_grid->Row(), m_grid->Col());
        }
    }
    return ui::EntryGrid::eventFilter(watched, event);
}

// Looks for the code in the other lines of this grid. The current line is skipped because lookUp()
// has already written the found code there, and it would otherwise match itself.
bool RequestEntryGrid::Check_Code(const QString& code) const {
    for (int row = 1; row < m_grid->Rows(); ++row)
        if (row != m_grid->Row() && cell(row, kCode).trimmed() == code.trimmed())
            return true;
    return false;
}

// Looks for the code in the workspace's orders. Department and code must both agree, so the same
// code ordered from two departments counts as two different examinations.
bool RequestEntryGrid::Check_Code_Exist(const QString& code) const {
    const ui::FlexGrid& orders = *m_workspace.mshflexOrders;
    for (int row = 1; row < orders.Rows(); ++row)
        if (orders.TextMatrix(row, orders::Dept).trimmed() == m_dept->text().trimmed() &&
            orders.TextMatrix(row, orders::Code).trimmed() == code.trimmed())
            return true;
    return false;
}

void RequestEntryGrid::DeleteRow(int row) {
    ui::EntryGrid::DeleteRow(row);
    if (row == 1)
        m_grid->setTextMatrix(1, kLookedUp, QString());
}

// Compares the mark with the code as it stands now. If "1001" was looked up and then overtyped
// with "1002", the mark still says "1001" and the line no longer counts.
bool RequestEntryGrid::lookedUp(int row) const {
    return !cell(row, kCode).trimmed().isEmpty() && cell(row, kLookedUp) == cell(row, kCode) && CompleteRow(row);
}

// Clears the hidden columns along with the visible ones, so neither a specimen nor a lookup mark
// survives on a refused line.
void RequestEntryGrid::emptyLine(int row) {
    for (int col = 0; col <= 16; ++col)
        m_grid->setTextMatrix(row, col, QString());
}

bool RequestEntryGrid::enterStep(int col) {
    const int row = m_grid->Row();
    if (cell(row, kCode).isEmpty()) {
        ui::MsgBox(QLatin1String(kCodePrompt), ui::OkOnly);
        return false;
    }
    // The lookup runs only when the code column is left; on the other columns a filled code is
    // enough to go on.
    if (col == kCode && !lookUp())
        return false;
    return true;
}

// Fills the line first and checks for repeats afterwards: the typed text may be just the first
// letters of a name, and the code to compare is known only once the record is found. A refused
// line is therefore emptied again.
bool RequestEntryGrid::lookUp() {
    session::State& s = session::state();
    const int row = m_grid->Row();
    const QString dept = m_dept->text().trimmed();
    const QString search = editor()->text().trimmed();
    const Catalogue& catalogue = catalogueOf(dept);
    Brenmark::clsCodeSearch& codes = session::CodeSearch();
    // List 21 serves every department without a catalogue of its own, so the search has to be told
    // which one is meant.
    if (catalogue.list == 21)
        codes.OtherSectionID = dept;
    if (!codes.SearchListing(search, catalogue.list))
        return false;
    const Brenmark::CodeRecord& rec = codes.record(catalogue.list);
    if (catalogue.list == 21)
        editor()->setText(rec.ResultCode());
    auto set = [&](int c, const QString& v) { m_grid->setTextMatrix(row, c, v); };
    set(kDescription, rec[QLatin1String(catalogue.nameField)]);
    set(kCode, rec.ResultCode());
    const bool lab = dept == QLatin1String("LB");
    if (lab) {
        // The window is modal and leaves its answers in the session, so the session fields below
        // may be read only after this call returns.
        frmRemarks::ask(m_grid->window(), rec.ResultCode().trimmed(), QStringLiteral("LB"), true);
        set(kStat, s.ExamStatFlag);
        // Each carriage return or line feed becomes one blank, so the remarks fit a single grid
        // line and keep their length: a break made of both characters turns into two blanks.
        QString remarks = s.ExamRemarks;
        remarks.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        set(kRemarks, remarks);
        set(kSpecimen, s.SelectedSpecimen);
        set(9, QString());
        set(10, QString());
        set(kReason, s.ExamReason);
    }
    const QString priceClass = catalogue.list == 21
                                   ? session::GetPriceClass(m_workspace.txtId->text(), m_workspace.patientType(),
                                                            m_workspace.txtRoom->text())
                                   : m_workspace.priceClass().trimmed();
    // The length test is needed because contains() is true for an empty string and would also
    // accept "AB", which would ask for a field "RateAB". Class F passes for other revenues but not
    // for XR, whose letters end at E.
    if (priceClass.size() == 1 && QLatin1String(catalogue.classes).contains(priceClass)) {
        const QString rate = rec[QStringLiteral("Rate") + priceClass];
        set(kAmount, rate.isEmpty() ? QString() : examAmountText(rate));
    }
    if (lab)
        set(kSection, rec[QStringLiteral("LabSectionID")]);
    set(kQty, QStringLiteral("1"));
    // Laboratory lines took their stat flag from the remarks window; the others start as routine
    // and can be changed in the STAT column.
    if (!lab)
        set(kStat, QStringLiteral("N"));
    // Read back from the grid, since this is the code the catalogue returned and not what was
    // typed.
    const QString code = cell(row, kCode).trimmed();
    const QString idNum = m_workspace.txtId->text();
    if (Check_Code(code)) {
        ui::MsgBox(QStringLiteral("Can't request the same examination."), ui::IconWarning, QStringLiteral("Notification"));
        editor()->clear();
        emptyLine(row);
        return false;
    }
    if (Check_Code_Exist(code)) {
        ui::MsgBox(QStringLiteral("Examination is already in the Orders List."), ui::IconWarning,
                   QStringLiteral("Notification"));
        editor()->clear();
        emptyLine(row);
        return false;
    }
    // A true answer from either call refuses the line. The question about repeating a posted
    // examination comes up only when no request is pending, because the second call is then the
    // one that decides.
    if (session::HasPendingExamRequest(idNum, code, dept) || session::ConfirmRepeatPostedExam(idNum, code, dept)) {
        emptyLine(row);
        return false;
    }
    set(kLookedUp, cell(row, kCode));
    // The mark is set after the last check, so a line that failed one never passes lookedUp().
    return true;
}

} // namespace workspace

QString frmRequest::Department;

frmRequest::frmRequest(frmFinal& workspace) : QDialog(&workspace), m_workspace(workspace) {
    setObjectName(QStringLiteral("frmRequest"));
    ui::keepOpenOnEscape(this);   // Escape drops nothing typed: the window closes by its own buttons
    ui::withoutCloseBox(this);
    setFixedSize(ui::twips(11520), ui::twips(4635));
    setFont(QFont(QStringLiteral("Arial")));
    fraReq = ui::make<QGroupBox>(this, QStringLiteral("fraReq"), 60, 0, 11415, 3795);
    mshflexEntry = ui::make<ui::FlexGrid>(fraReq, QStringLiteral("mshflexEntry"), 60, 120, 11295, 3600);
    fraMessage = ui::make<QGroupBox>(this, QStringLiteral("fraMessage"), 60, 3840, 7200, 735);
    fraMessage->setTitle(QStringLiteral("Message"));
    lblMessage = ui::make<QLabel>(fraMessage, QStringLiteral("lblMessage"), 120, 240, 6960, 435);
    lblMessage->setWordWrap(true);
    // Never shown: it carries the department to the entry grid, which holds a pointer to it.
    txtDept = ui::make<QLineEdit>(this, QStringLiteral("txtDept"), 7300, 3900, 400, 315);
    txtDept->hide();
    // Listed from left to right, while the index gives the button's role in cmdOption_Click(): the
    // exit button is 1 but stands last.
    const struct { int index; const char* caption; int left; } kButtons[] = {
        {2, "&Delete", 7800}, {0, "&Accept", 9000}, {1, nullptr, 10200}};
    for (const auto& b : kButtons) {
        const QString name = QStringLiteral("cmdOption(%1)").arg(b.index);
        QPushButton* button = nullptr;
        if (b.caption) {
            button = ui::make<QPushButton>(this, name, b.left, 3960, 1140, 555);
            button->setText(QLatin1String(b.caption));
        } else {
            // The exit button has no caption, only its picture.
            button = ui::make<QPushButton>(this, name, b.left, 3960, 1140, 555);
            ui::showExitPicture(button);
        }
        // An auto-default button in a QDialog would answer the Enter key, which here belongs to
        // the entry grid.
        button->setAutoDefault(false);
        cmdOption[b.index] = button;
        // Copied because the handler outlives this loop and the local table that b refers to.
        const int index = b.index;
        connect(button, &QPushButton::clicked, this, [this, index] { ui::runShowingErrors([this, index] { cmdOption_Click(index); }); });
    }
    // A close box the window manager keeps (or Alt+F4) leaves by the exit button.
    ui::closeBoxClicks(this, cmdOption[1]);
    // Needs the grid, message label and department box made above, and has to exist before
    // Form_Load() uses it.
    entry = new workspace::RequestEntryGrid(mshflexEntry, lblMessage, txtDept, workspace, this);
    txtEntry = entry->editor();
    txtEntry->setStyleSheet(QStringLiteral("background-color: rgb(192, 255, 255);"));
    Form_Load();
}

void frmRequest::Form_Load() {
    entry->setUp();
    ui::FlexGrid& g = *mshflexEntry;
    g.setRedraw(false);
    const int w = 11295;
    // A thirteenth of the grid's width is the unit for the columns: 11295 / 13 is 868.8, rounded
    // to 869, so AMOUNT becomes 1069 and REMARKS 2469.
    const int k = int(std::lround(w / 13.0));
    g.setColWidth(0, 1);
    g.setColWidth(2, g.ColWidth(0) + 4000);
    g.setColWidth(1, k);
    g.setColWidth(3, k);
    g.setColWidth(4, k + 200);
    g.setColWidth(5, k + 200);
    g.setColWidth(6, k);
    g.setColWidth(7, k + 1600);
    // No width hides these columns, among them the specimen and the lookup mark, but their cells
    // keep their text.
    for (int c = 8; c <= 12; ++c)
        g.setColWidth(c, 0);
    g.setColWidth(13, k + 2650);
    for (int c = 14; c <= 16; ++c)
        g.setColWidth(c, 0);
    g.setRedraw(true);
    entry->PutTextBox(1, 1);
    session::state().SearcherResult.clear();
}

void frmRequest::keyPressEvent(QKeyEvent* event) {
    if (ui::keyCodeOf(event) == 114) {   // F3 deletes the current line
        ui::runHandler([this] { entry->DeleteRow(mshflexEntry->Row()); });
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmRequest::cmdOption_Click(int index) {
    switch (index) {
    case 0: cmdAccept_Click(); break;
    // Leaves through done(), because reject() is overridden to do nothing.
    case 1: done(QDialog::Rejected); break;
    case 2: cmdDelete_Click(); break;
    default: break;
    }
}

void frmRequest::cmdDelete_Click() {
    ui::FlexGrid& g = *mshflexEntry;
    const int row = g.Row();
    if (!entry->QualifiedRow(row)) {
        ui::MsgBox(QStringLiteral("Row cannot be deleted because there are no entries yet."), ui::IconInformation,
                   QStringLiteral("MESSAGE"));
        return;
    }
    if (ui::MsgBox(QStringLiteral("Are you sure to delete the request?"), ui::YesNo + ui::IconQuestion,
                   QStringLiteral("MESSAGE")) == ui::AnswerYes) {
        // With more than one entry line the line is removed; the last one is only emptied, so
        // there is still a line to type in. The edit box must follow in both cases, as the next
        // navigation key writes its text into the current cell.
        if (g.Rows() > 2) {
            g.RemoveItem(row);
            txtEntry->setText(g.Text());
        } else {
            txtEntry->clear();
            for (int c = 1; c <= 16; ++c)
                g.setTextMatrix(row, c, QString());
        }
    }
    // Numbers the lines afresh, closing the gap a removed line leaves.
    for (int r = 1; r < g.Rows(); ++r)
        g.setTextMatrix(r, 0, QString::number(r));
}

void frmRequest::cmdAccept_Click() {
    using namespace workspace::orders;
    ui::FlexGrid& e = *mshflexEntry;
    ui::FlexGrid& orders = *m_workspace.mshflexOrders;
    // Only lines whose examination was looked up: a typed code that was never found is no request.
    for (int row = 1; row < e.Rows(); ++row) {
        if (!entry->lookedUp(row))
            continue;
        const int target = placeLine(orders);
        orders.setTextMatrix(target, Dept, txtDept->text().trimmed());
        // The orders grid has the department in front, so columns 1 to 7 move one to the right:
        // the code goes from 1 to 2, the remarks from 7 to 8.
        for (int c = 1; c <= 7; ++c)
            orders.setTextMatrix(target, c + 1, e.TextMatrix(row, c));
        orders.setTextMatrix(target, Reasons, e.TextMatrix(row, kReason));
        orders.setTextMatrix(target, Specimen17, e.TextMatrix(row, kSpecimen));
        // Columns 9 to 11 go to 13 to 15 and, below, 14 to 16 go to 18 to 20. The lookup mark in
        // column 12 is not carried over.
        for (int c = 9; c <= 11; ++c)
            orders.setTextMatrix(target, c + 4, e.TextMatrix(row, c));
        orders.setTextMatrix(target, 16, QString());
        for (int c = 14; c <= 16; ++c)
            orders.setTextMatrix(target, c + 4, e.TextMatrix(row, c));
    }
    // Closes as accepted even when no line qualified and nothing was copied.
    done(QDialog::Accepted);
}
