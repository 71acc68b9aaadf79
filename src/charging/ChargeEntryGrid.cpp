/*
 * Runs the grid where charge lines are typed: department, item, dosage, quantity, price and stat,
 * one cell at a time. enterStep sends the entry to the step of its column, which checks it, fills
 * the row's other cells and returns false when the entry is refused or the cursor has been placed
 * already; acceptStep then picks the next cell or line. m_acceptAs carries the column an entry
 * counts as from one to the other. Check_LocationID tells stock departments apart and leaves the
 * location in the session state for the stock steps. The layouts hold the column numbers, and -1
 * marks a column a layout lacks.
 */
#include "ChargeEntryGrid.h"

#include <QLabel>
#include <QLineEdit>

#include "charging/ChargePosting.h"
#include "charging/Pricing.h"
#include "platform/components/Brenmark_clsCodeSearch.h"
#include "platform/components/Quillop_clsListDrugs.h"
#include "platform/components/Talvex_clsDrug.h"
#include "platform/db/Connection.h"
#include "platform/text/Format.h"
#include "platform/text/Money.h"
#include "platform/text/Val.h"
#include "platform/ui/BoxLength.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MsgBox.h"
#include "session/Lookups.h"
#include "session/StoredTry.h"
#include "session/Session.h"
#include "session/Settings.h"
#include "session/SharedComponents.h"
#include "session/Tirranel_clshemomain.h"

namespace charging {

namespace {

// Nulls come back as empty text, so a department with no location reads the same as a department
// that has no row: Check_LocationID returns false for both.
constexpr auto kLineRevenueLocation =
    "select coalesce(LocationID, '') as LocationID, coalesce(StockcardRevenueID, '') as StockcardRevenueID "
    "from BUILD_FILE..tbCoRevenueCode where RevenueID = ?";
// A null on-hand figure counts as 0, the same answer stockOnHand gives when the item has no row at
// the location.
constexpr auto kStockOnHand =
    "select coalesce(OnHand, 0) as Onhand from INVENTORY..tbinvent where ItemID = ? and LocationID = ?";

const QString kCrLf = QStringLiteral("\r\n");

// Takes the column numbers from the layout so that locks, prompts and numeric columns stay in step
// with it. The heading string is fixed text in column order, so moving a column means changing
// both. It names ten columns while cols asks for twelve: the last two have no heading.
ui::EntryGrid::Params chargeParams(const ChargeColumns& c) {
    ui::EntryGrid::Params p;
    p.format = QStringLiteral("<# |<Dept.Code|<Item Code|< Item   Description    |<Dosage |<Quantity |<Unit Price|<Amount "
                              "|< Stat |< Location");
    p.cols = 12;
    p.numericColumns = {c.quantity, c.unitPrice, c.amount};
    // Because this column takes no decimal point, keyColumn reports Unit Price while a doctor's
    // fee is typed in Dosage.
    p.noPointColumn = c.dosage;
    // The message line names what the cell being edited takes, by the cell's
    // column (a doctor's fee is typed in Unit Price, a discount in Quantity).
    p.prompts = QStringList(p.cols);
    p.prompts[c.dept] =
        QStringLiteral("Type the Charging Code..(See Department Codes for the list) click View help Code to view List of Code");
    p.prompts[c.item] = QStringLiteral("Type the Service Code or First letters of Service Name then Press the <Enter> Key");
    p.prompts[c.dosage] = QStringLiteral("Type Dosage Code or first letters of Dosage Name then Press <Enter>....");
    p.prompts[c.quantity] = QStringLiteral("Type how many quantity to charge...");
    p.prompts[c.unitPrice] = QStringLiteral("Type the total amount to charge.....");
    p.prompts[c.amount] = p.prompts[c.unitPrice];
    p.addRowBound = 8;
    p.endBound = 11;
    p.exemptEntries = 7;
    p.lockedColumns = {c.description, c.unitPrice, c.amount, c.stat, c.location, c.packageCode, c.packagePrice};
    p.deleteLastColumn = 11;   // the first row is emptied whole, package code included
    p.numberLabels = true;
    return p;
}

// When this is true the stock checks are on: stockItemStep refuses an item with nothing on hand,
// and dosageStep and quantityStep refuse more units than are left. When it is false the on-hand
// figure is not looked up at all.
bool allowZeroOnHand() { return session::state().AllowZeroOnHand.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0; }

} // namespace

ChargeLayout chargeLayout() {
    ChargeLayout l;
    const ChargeColumns& c = l.col;
    l.params = chargeParams(c);
    // Zero widths keep the package columns out of sight while their cells still carry values that
    // lineAt reads.
    l.widths = {{c.dosage, 1100},  {c.description, 4400}, {c.unitPrice, 1000},  {c.amount, 1200},
                {c.stat, 700},     {c.location, 1},        {c.packageCode, 0},   {c.packagePrice, 0}};
    l.cells = {{c.dept, "RevenueID", 6}, {c.item, "ItemID", 8}, {c.description, "Description", 36}, {c.dosage, "Dosage"}};
    return l;
}

ChargeLayout receivableLayout() {
    ChargeLayout l = chargeLayout();
    // Index 2 relies on the order in which chargeLayout lists the cells; a cell inserted before
    // the description there would put this limit on the wrong column.
    l.cells[2].atMost = 35;   // the description
    l.params.numberLabels = false;   // " 1", " 2": the count of lines entered
    return l;
}

// An eleven-column variant with the price before the quantity and no dosage, stat or package
// price. The shared steps run on it unchanged because text() reads a missing column as empty and
// set() and lock() ignore it.
ChargeLayout classRateLayout() {
    ChargeLayout l;
    ChargeColumns& c = l.col;
    // The numbers must be assigned before the parameters below, which copy them: a later change
    // here would leave the bounds and locks on the old columns.
    c.description = 3, c.unitPrice = 4, c.quantity = 5, c.amount = 6, c.location = 7, c.zeroPrice = 8, c.inventory = 9,
    c.packageCode = 10;
    c.dosage = c.stat = c.packagePrice = -1;
    ui::EntryGrid::Params& p = l.params;
    p.format = QStringLiteral("<# |<Dept.Code|<Code |< Particular    |<Price |<Quantity|<Amount |< Stat |< Location");
    p.cols = 11;
    p.numericColumns = {c.unitPrice, c.quantity, c.amount};
    p.addRowBound = c.location;
    p.endBound = c.amount;
    p.exemptEntries = 7;
    p.lockedColumns = {c.description, c.unitPrice, c.location, c.zeroPrice, c.inventory, c.packageCode};
    p.deleteLastColumn = 10;
    // Indexed by column number, so it needs one entry for each of the eleven columns. The last
    // four, location to package code, are zero: working cells the user does not see.
    const int widths[] = {200, 1000, 1000, 4000, 1000, 1000, 1000, 0, 0, 0, 0};
    for (int i = 0; i < 11; ++i) l.widths.emplace_back(i, widths[i]);
    l.cells = {{c.dept, "RevenueID"}, {c.item, "ItemID"}, {c.description, "Description"}};
    // A doctor's fee goes in Amount here, not in Unit Price, and quantityStep sends any line with
    // a zero price to Amount as well.
    l.feeTypedInAmount = true;
    l.zeroPriceTypesAmount = true;
    // Read by refuseSameItem: the service message, the stock message, a second message shown after
    // the stock one, and whether the code is emptied after either refusal.
    l.sameItem = {{QStringLiteral("Exam already selected."), ui::IconWarning, QStringLiteral("Assessment")},
                  {QStringLiteral("Supply already selected."), ui::IconWarning, QStringLiteral("Assessment")},
                  QStringLiteral("Invalid Code"),
                  true};
    // Setting this makes quantityStep refuse an empty entry with this text before it looks at the
    // department.
    l.emptyQuantity = Refusal{QStringLiteral("Input quantity."), ui::IconWarning, {}};
    // Setting this makes itemStep catch database errors: a failure in the stock lookup shows this
    // text, one in the other lookups shows the error's own message.
    l.lookupFailed = Refusal{QStringLiteral("Unknown error occurred."), ui::OkOnly, {}};
    return l;
}

// The base class is initialised before the members, so it gets layout.params before the layout is
// moved into m_layout. From then on the parameter is spent, which is why the body reads the cells
// from m_layout.
ChargeEntryGrid::ChargeEntryGrid(ui::FlexGrid* grid, QLabel* prompt, QLineEdit* total, Patient patient,
                                 ChargeLayout layout, QObject* parent)
    : ui::EntryGrid(grid, prompt, layout.params, parent), m_total(total), m_patient(std::move(patient)),
      m_layout(std::move(layout)) {
    // Every posted line goes to the unit's charges and its log book; a stock line's
    // movement keeps the dosage found for the code typed.
    for (const char* table :
         {"Hemodialysis..tbKidneyCharges", "Hemodialysis..tbhemodialysisLogbook", "Inventory..tbInvStockCard"})
        ui::fitCellsToColumns(session::db(), QLatin1String(table), grid, m_layout.cells);
}

void ChargeEntryGrid::setUp() {
    ui::EntryGrid::setUp();
    m_locationsThisLine.clear();
    // The number and code columns follow the width the header gives the description.
    const int w0 = m_grid->ColWidth(m_col.description) / 3 + 50;
    // If the header gives the description 3000, w0 is 3000 / 3 + 50 = 1050 and the department and
    // item columns get 2 * 1050 - 300 = 1800 each.
    m_grid->setColWidth(m_col.no, w0);
    m_grid->setColWidth(m_col.dept, 2 * w0 - 300);
    m_grid->setColWidth(m_col.item, 2 * w0 - 300);
    // Applied last so that a layout's own widths win. classRateLayout lists all its columns and so
    // replaces the three derived widths; chargeLayout leaves those three as derived.
    for (const auto& [col, width] : m_layout.widths) m_grid->setColWidth(col, width);
}

// The patient's own callback decides when there is one; otherwise the class is that of the
// session's current room.
QString ChargeEntryGrid::priceClass() const {
    return m_patient.priceClass ? m_patient.priceClass() : session::state().CurrentRoomClass;
}

// Reads the current row. A negative column gives an empty string, so a step can ask for a cell its
// layout does not have.
QString ChargeEntryGrid::text(int col) const { return col < 0 ? QString() : m_grid->TextMatrix(m_grid->Row(), col); }
void ChargeEntryGrid::set(int col, const QString& value) {
    if (col >= 0) m_grid->setTextMatrix(m_grid->Row(), col, value);
}
// Locks belong to a column, not to a cell: a lock set for one line holds on the next until a step
// changes it. Columns outside the lock list are ignored.
void ChargeEntryGrid::lock(int col, bool locked) {
    if (col >= 0 && col < int(LockedColumns.size())) LockedColumns[size_t(col)] = locked;
}

// Both price and amount must be over zero, so a discount line, which holds negative figures, is
// not complete by this test; discountStep adds the next row itself for that reason. The cast is
// there because Check_LocationID fills the cache and the session's location even when called from
// a const method.
bool ChargeEntryGrid::CompleteRow(int row) const {
    auto cell = [&](int c) { return c < 0 ? QString() : m_grid->TextMatrix(row, c); };
    const bool priced = text::Val(cell(m_col.unitPrice)) > 0 && text::Val(cell(m_col.amount)) > 0;
    if (!cell(m_col.dept).isEmpty() && !cell(m_col.item).isEmpty() && !cell(m_col.quantity).isEmpty() && priced) return true;
    return !cell(m_col.stat).isEmpty() && !cell(m_col.quantity).isEmpty() && !cell(m_col.item).isEmpty() && priced &&
           const_cast<ChargeEntryGrid*>(this)->Check_LocationID(text(m_col.dept).trimmed());
}

// Tests where the cursor stands, not what was typed. feeTypedInDosage moves to Unit Price before
// returning so that this holds in acceptStep.
bool ChargeEntryGrid::CompleteRowDoctor() const { return text(m_col.dept) == QLatin1String("MD") && m_grid->Col() == m_col.unitPrice; }

// Separate from CompleteRow: the row is first read into a ChargeLine and judged by its parsed
// values, not by the cell texts.
bool ChargeEntryGrid::CompleteRowSaving(int row) const {
    return isCompleteForSaving(read(lineAt(*m_grid, row, m_col)));
}

// A duplicate is the same department and the same code, compared without outer spaces; one code
// under two departments is allowed. The current row is left out, so pressing Enter again on a
// line's own code does not refuse it.
bool ChargeEntryGrid::Check_Code(const QString& code) const {
    const QString dept = text(m_col.dept).trimmed();
    // Every line but the one being typed, the last one included.
    for (int i = 1; i < m_grid->Rows(); ++i)
        if (i != m_grid->Row() && m_grid->TextMatrix(i, m_col.dept).trimmed() == dept &&
            m_grid->TextMatrix(i, m_col.item).trimmed() == code.trimmed())
            return true;
    return false;
}

void ChargeEntryGrid::DeleteRow(int row) {
    const int first = m_grid->FixedRows();
    if (row == first && m_grid->Rows() > first + 1) {
        // The first of several lines goes as any other: no blank line is left above the rest.
        m_grid->RemoveItem(row);
        // RemoveItem is called on the grid directly here, so the row count kept beside it has to
        // be lowered by hand.
        --m_rowCounter;
    } else {
        ui::EntryGrid::DeleteRow(row);
        // The only line is blanked whole: its stat, location and package go with it, or
        // the empty line would count as typed and the next line typed there take them.
        if (row == first)
            for (int c = 1; c < m_grid->Cols(); ++c) m_grid->setTextMatrix(row, c, QString());
    }
    // Runs after either branch, so the grid ends with a row open for typing and the cursor in its
    // department cell, and the total no longer includes the deleted line.
    openEntryRow();
    ComputeGrandTotal();
}

bool ChargeEntryGrid::CheckDepartment(const QString& dept) const { return chargingCodes.contains(dept); }

// True means a stock department, one that has a location. Only then are the session's
// CurrentLocationID and StockCardRevenueID written; after false they still hold an earlier
// department's values, so callers use them only after a true answer. A cached answer writes them
// again too.
bool ChargeEntryGrid::Check_LocationID(const QString& dept) {
    auto known = m_locationsThisLine.constFind(dept.trimmed());
    // The query runs once per department and line, and an empty result is kept as well. nextLine
    // and openEntryRow clear the cache, so a changed setup is seen from the next line on.
    if (known == m_locationsThisLine.cend())
        known = m_locationsThisLine.insert(dept.trimmed(), session::db().query(kLineRevenueLocation, {dept.trimmed()}));
    const db::Recordset& rs = *known;
    if (rs.Eof() || rs.text("LocationID").isEmpty()) return false;
    session::state().CurrentLocationID = rs.text("LocationID");
    StockCardRevenueID = rs.text("StockcardRevenueID");
    return true;
}

void ChargeEntryGrid::ComputeGrandTotal() {
    text::Money total;
    for (int r = 1; r < m_grid->Rows(); ++r) total += text::Money::fromText(m_grid->TextMatrix(r, m_col.amount));
    if (m_total) m_total->setText(text::Format(total, QStringLiteral("0.00")));
}

// Returns one entry per row below the heading, blank rows included, so entry i belongs to row i +
// 1; statStep writes back by that rule. Although const, it stores a new id in the row data of a
// typed row that has none.
QList<ChargeLine> ChargeEntryGrid::lines() const {
    QList<ChargeLine> out;
    for (int r = 1; r < m_grid->Rows(); ++r) {
        ChargeLine l = lineAt(*m_grid, r, m_col);
        // A line's identity lives with its row from the first time it is read.
        if (l.id == 0 && l.hasEntries()) {
            l.id = session::newLineId();
            m_grid->setRowData(r, l.id);
        }
        out << l;
    }
    return out;
}

// Judges by what a row shows, not by whether it is complete, so a half-typed line counts as
// unsaved work too.
qsizetype ChargeEntryGrid::typedLines() const {
    qsizetype typed = 0;
    for (int r = 1; r < m_grid->Rows(); ++r)
        if (rowShowsEntries(r)) ++typed;
    return typed;
}

bool ChargeEntryGrid::confirmDropTypedLines(const QString& title) const {
    return ui::closeOverTypedLines(typedLines(), QStringLiteral("charge"), title);
}

ChargeLine lineAt(const ui::FlexGrid& grid, int row, const ChargeColumns& col) {
    auto c = [&](int column) { return column < 0 ? QString() : grid.TextMatrix(row, column); };
    // Filled by position: the order here must follow the order of the fields in ChargeLine, as the
    // compiler would not notice two text fields swapped.
    ChargeLine l{c(col.dept),   c(col.item), c(col.description), c(col.dosage),      c(col.quantity),    c(col.unitPrice),
                 c(col.amount), c(col.stat), c(col.location),    c(col.packageCode), c(col.packagePrice)};
    // Zero stands for a row not yet given an identity; lines() tests for it before handing one
    // out.
    l.id = grid.RowData(row);
    return l;
}

// Writes after the rows already typed and returns the first row it used. With 4 rows and row 3
// blank, two lines go to rows 3 and 4, and the grid ends with 6 rows, row 5 being blank for the
// next entry.
int appendLines(ui::FlexGrid& grid, const QList<ChargeLine>& lines, const ChargeColumns& col) {
    if (grid.Rows() < 2) grid.setRows(2);
    // A blank last row is reused; only a typed one makes the grid grow first, so no typed line is
    // overwritten and no gap is left.
    if (lineAt(grid, grid.Rows() - 1, col).hasEntries()) grid.setRows(grid.Rows() + 1);
    const int first = grid.Rows() - 1;
    int r = first;
    for (const ChargeLine& l : lines) {
        const std::pair<int, const QString*> cells[] = {
            {col.dept, &l.dept},         {col.item, &l.item},         {col.description, &l.description},
            {col.dosage, &l.dosage},     {col.quantity, &l.quantity}, {col.unitPrice, &l.unitPrice},
            {col.amount, &l.amount},     {col.stat, &l.stat},         {col.location, &l.location},
            {col.packageCode, &l.packageCode}, {col.packagePrice, &l.packagePrice}};
        for (const auto& [c, value] : cells)
            if (c >= 0) grid.setTextMatrix(r, c, *value);
        // The id travels with the line, so a line that already had one keeps it in its new row.
        grid.setRowData(r, l.id);
        // Grows the grid by one after each line, so the row for the next line exists before it is
        // written.
        grid.setRows(++r + 1);
    }
    return first;
}

// An item with no record at the location counts as 0, so with the stock checks on it is refused
// like one that has run out.
double ChargeEntryGrid::stockOnHand(const QString& item, const QString& location) const {
    const auto rs = session::db().query(kStockOnHand, {item.trimmed(), location.trimmed()});
    return rs.Eof() ? 0 : rs.number("Onhand");
}

void ChargeEntryGrid::onEnterCell() {
    ui::EntryGrid::onEnterCell();
    // deptStep may have unlocked this column for a doctor's line, and the lock covers the whole
    // column. Locking it again on entering a cell of another department keeps the price there from
    // being typed over.
    if (text(m_col.dept) != QLatin1String("MD")) lock(m_col.unitPrice, true);
}

// A doctor's line has no dosage: its Dosage cell takes the fee.
bool ChargeEntryGrid::isFeeInDosage(int col) const {
    return col == m_col.dosage && text(m_col.dept).trimmed() == QLatin1String("MD");
}

// A doctor's Dosage cell takes the fee's keys (its decimal point too).
int ChargeEntryGrid::keyColumn() const {
    const int col = m_grid->Col();
    return isFeeInDosage(col) ? m_col.unitPrice : col;
}

// A locked cell gets no editor, so a step that wants typing in a column has to unlock it before
// the cursor arrives.
void ChargeEntryGrid::placeEditor() {
    const int col = m_grid->Col();
    if (col < 0 || isLocked(col)) {
        m_grid->hideEditor();
        return;
    }
    // The editor starts with the cell's present text, selected in full, so typing replaces it and
    // a plain Enter submits it unchanged.
    editor()->setText(text(col));
    m_grid->editCell(m_grid->Row(), col);
    editor()->selectAll();
    showPrompt();
    holdFocus();
}


// Moves down only when a row exists below; on the last row it returns to that row's own department
// cell. Callers therefore add the new row before calling this.
void ChargeEntryGrid::nextLine() {
    m_locationsThisLine.clear();
    moveTo(m_grid->Row() < m_grid->Rows() - 1 ? m_grid->Row() + 1 : m_grid->Row(), m_col.dept);
    ComputeGrandTotal();
    placeEditor();
}

void ChargeEntryGrid::keyDown(int& keyCode) {
    constexpr int kF3 = 114;
    // F3 is swallowed: the code is zeroed and the base class is not told of the key.
    if (keyCode == kF3) {
        keyCode = 0;
        return;
    }
    ui::EntryGrid::keyDown(keyCode);
    showPrompt();
    holdFocus();
}

void ChargeEntryGrid::moveOn() {
    ui::EntryGrid::moveOn();
    showPrompt();
    holdFocus();
}

// The message line says what the cell being edited takes, whatever the last
// key did (moved on, was refused, or stayed); a cell without a prompt blanks it.
void ChargeEntryGrid::showPrompt() {
    const QStringList& prompts = m_layout.params.prompts;
    // A layout without prompts leaves the message line as it is instead of blanking it.
    if (!m_prompt || prompts.isEmpty()) return;
    const int col = m_grid->Col();
    // A discount's amount is typed in its Quantity cell.
    const bool discountAmount = col == m_col.quantity && text(m_col.dept).trimmed() == QLatin1String("SM");
    m_prompt->setText(prompts.value(discountAmount ? m_col.amount : isFeeInDosage(col) ? m_col.unitPrice : col));
}

void ChargeEntryGrid::openEntryRow() {
    m_locationsThisLine.clear();
    const int last = m_grid->Rows() - 1;
    // A row is added when there is only the heading or when the last row is filled in; otherwise
    // the blank last row is used again, so repeated calls do not pile up empty rows.
    if (last < 1 || QualifiedRow(last)) AddRow1(last);
    const int entry = m_grid->Rows() - 1;
    // No step is pending on a fresh row; enterStep sets this again at the next Enter.
    m_acceptAs = -1;
    moveTo(entry, m_col.dept);
    editor()->setText(cell(entry, m_col.dept));
    PutTextBox(m_col.dept, entry);
    showPrompt();
    holdFocus();
}

// Returns true when the entry was taken and the cursor may move on. False covers a refusal, but
// also steps that have already moved the cursor themselves, such as a finished amount or a loaded
// package.
bool ChargeEntryGrid::enterStep(int col) {
    // With amounts editable, the unit price drops out of the skipped columns so that the cursor
    // can stop there.
    if (session::state().AllowEditAmount) {
        SkippedColumns[1] = m_col.description;
        SkippedColumns[2] = m_col.amount;
    }
    m_acceptAs = col;
    if (col == m_col.dept) return deptStep();
    // m_acceptAs goes in by reference: a discount typed in the Item cell changes it to Quantity,
    // so acceptStep treats the line as past that column.
    if (col == m_col.item) return itemStep(m_acceptAs);
    if (col == m_col.dosage) return dosageStep();
    if (col == m_col.quantity) return quantityStep();
    if (col == m_col.unitPrice) return unitPriceStep();
    // Where there is no Stat column, Amount is the last cell typed and its step ends the line.
    if (col == m_col.amount) return m_col.stat < 0 ? amountStep() : statStep();
    ComputeGrandTotal();
    placeEditor();
    return false;
}

// Goes by m_acceptAs and the present cursor, not by the column passed in, since a step may have
// moved the cursor or taken the entry for another column.
void ChargeEntryGrid::acceptStep(int) {
    const int c = m_acceptAs;
    const int row = m_grid->Row();
    if (CompleteRow(row) && (m_col.stat < 0 || c < m_col.stat)) AddRow(row);
    // A doctor's line ends at the fee. This comes before the general rules so that it is not sent
    // on to further cells.
    if (text(m_col.dept) == QLatin1String("MD") && c == m_col.unitPrice && CompleteRowDoctor()) return nextLine();
    const bool stock = Check_LocationID(text(m_col.dept).trimmed());
    const int current = m_grid->Col();
    const bool doctor = text(m_col.dept) == QLatin1String("MD");
    // Quantity ends the line for every department but a doctor's that is not stock. Row first,
    // then nextLine: without the new row the cursor would return to the line just typed. Stat
    // stays locked until deptStep opens it again.
    if ((current == m_col.quantity && stock) || (!doctor && current == m_col.quantity)) {
        AddRow(m_grid->Row());
        lock(m_col.stat, true);
        return nextLine();
    }
    if ((!doctor && current == m_col.stat) || (current == m_col.unitPrice && !FixedRateItem)) return nextLine();
    // Looks right for the first column that is not exempt. If none is left the cursor stays where
    // it is.
    int next = current;
    for (int k = current + 1; k < m_grid->Cols(); ++k)
        if (!ExcemptCol(k)) {
            next = k;
            break;
        }
    moveTo(m_grid->Row(), next);
    ComputeGrandTotal();
    placeEditor();
}

bool ChargeEntryGrid::deptStep() {
    const QString typed = editor()->text();
    // A package code brings its own lines through the callback, so the code is not kept as a
    // department and false stops the usual move to the next cell.
    if (loadPackage && session::HemoSessionObject().IsPackageCode(typed, 0)) {
        PackageName = loadPackage(typed);
        ui::MsgBox(QStringLiteral("You have selected ") + PackageName, ui::IconInformation, QStringLiteral("Notification"));
        editor()->clear();
        m_grid->hideEditor();
        renumber();
        ComputeGrandTotal();
        return false;
    }
    set(m_col.dept, typed);
    if (!CheckDepartment(typed.trimmed())) {
        ui::MsgBox(QStringLiteral("Department Code Not Exist!!!"));
        return false;
    }
    const bool doctor = text(m_col.dept).trimmed() == QLatin1String("MD");
    SkippedColumns[1] = m_col.description;
    SkippedColumns[2] = m_col.unitPrice;
    // For a doctor the skip slots point at Stat and the price is unlocked, so the cursor can reach
    // the fee; for the others they point at Unit Price, which comes from the lookup.
    if (!session::state().AllowEditAmount) {
        SkippedColumns[2] = doctor ? m_col.stat : m_col.unitPrice;
        SkippedColumns[3] = doctor ? m_col.stat : m_col.unitPrice;
        if (doctor) lock(m_col.unitPrice, false);
    }
    // Must follow the block above, whose slots it replaces: the doctor's price and quantity are
    // both passed over so that the cursor goes on to Amount, where this layout takes the fee.
    if (m_layout.feeTypedInAmount && doctor) {
        SkippedColumns[2] = m_col.unitPrice;
        SkippedColumns[3] = m_col.quantity;
        lock(m_col.unitPrice, true);
    }
    ComputeGrandTotal();
    set(m_col.dept, typed);
    if (text(m_col.dept).isEmpty()) return false;
    // The zero-price flag starts at "N" because no price is known yet; markZeroPrice and
    // quantityStep set it once there is one.
    if (m_col.inventory >= 0) {
        // The department's stock location and flags, for the item step and the posting.
        const bool stock = Check_LocationID(typed.trimmed());
        set(m_col.location, stock ? session::state().CurrentLocationID : QString());
        set(m_col.inventory, stock ? QStringLiteral("Y") : QStringLiteral("N"));
        set(m_col.zeroPrice, QStringLiteral("N"));
    }
    // Undoes the lock acceptStep put on the column when the previous line ended.
    lock(m_col.stat, false);
    return true;
}

bool ChargeEntryGrid::itemStep(int& c) {
    session::DrugListComponent().ListTitle.clear();
    const QString dept = text(m_col.dept).trimmed();
    if (!CheckDepartment(dept)) return true;
    if (m_layout.lookupFailed) {
        // Declared outside the try so that the handler can tell a failed stock lookup from a
        // failure before it or in a service lookup.
        bool stock = false;
        try {
            stock = Check_LocationID(dept);
            if (stock) return stockItemStep();
            if (dept != QLatin1String("MD") && dept != QLatin1String("SM")) return serviceItemStep();
        } catch (const db::Error& e) {
            const Refusal& r = *m_layout.lookupFailed;
            if (stock) ui::MsgBox(r.text, r.style, r.title);
            else ui::MsgBox(e.message(), ui::IconCritical);
            return false;
        }
    }
    // For a doctor or a discount under a layout with lookupFailed, the department was already
    // looked up above, so this is answered from the line's cache.
    if (Check_LocationID(dept)) return stockItemStep();
    if (dept == QLatin1String("MD")) return doctorItemStep();
    if (dept == QLatin1String("SM")) return discountItemStep(c);
    return serviceItemStep();
}

// A patient discount names itself; its amount is typed in the Quantity cell.
// An amount typed here already is taken as the discount, never dropped.
bool ChargeEntryGrid::discountItemStep(int& c) {
    const QString typed = editor()->text().trimmed();
    set(m_col.description, QStringLiteral("PATIENT DISCOUNT "));
    if (text(m_col.item).trimmed().isEmpty()) set(m_col.item, QStringLiteral("SM"));
    SkippedColumns[1] = m_col.description;
    SkippedColumns[2] = m_col.dosage;
    // The cursor goes to Quantity before the entry is judged, so whether it was an amount or not,
    // a refused or missing amount is typed there next.
    moveTo(m_grid->Row(), m_col.quantity);
    // Typing 150 in the Item cell is taken at once as a discount of 150; text that is no amount
    // just opens the Quantity cell.
    if (!text::Money::parse(typed) || !discountStep(typed)) {
        placeEditor();
        return false;
    }
    c = m_col.quantity;
    return true;
}

// The discount's amount: one unit at the amount, taken off the bill. The grid
// shows it with its minus sign, the grand total nets it, and the grid gets its
// next entry row. An empty Enter on a discount without an amount takes the
// discount line back, so no discount line is left without its amount.
bool ChargeEntryGrid::discountStep(const QString& typed) {
    if (typed.trimmed().isEmpty() && text(m_col.amount).trimmed().isEmpty()) {
        for (int col = m_col.dept; col <= m_layout.params.deleteLastColumn && col < m_grid->Cols(); ++col) set(col, QString());
        moveTo(m_grid->Row(), m_col.dept);
        placeEditor();
        return false;
    }
    // The user types the discount as a positive figure and the sign is turned here. Typing 150
    // stores quantity 1 with price and amount of minus 150; zero, a negative figure or plain text
    // is refused.
    const auto amount = text::Money::parse(typed);
    if (!amount || *amount <= text::Money()) {
        ui::MsgBox(QStringLiteral("Quantity should be greater than Zero!"));
        return false;
    }
    set(m_col.amount, plainNumber(-*amount));
    set(m_col.unitPrice, plainNumber(-*amount));
    set(m_col.quantity, QStringLiteral("1"));
    set(m_col.stat, QStringLiteral("N"));
    // CompleteRow does not accept negative figures, so the next entry row is added here, and only
    // when the discount stands on the last row.
    if (m_grid->Row() == m_grid->Rows() - 1) AddRow1(m_grid->Row());
    m_acceptAs = m_col.quantity;
    return true;
}

bool ChargeEntryGrid::stockItemStep() {
    Talvex::clsDrug& drug = session::DrugComponent();
    // Check_LocationID, called by itemStep just before, has set this to the department's own
    // location. The copy keeps the search, the stock check and the Location cell on one value.
    QString location = session::state().CurrentLocationID;
    QString code = editor()->text();
    // An entry with a numeric value over zero goes straight to the search as a code; anything
    // else, such as the first letters of a name, opens the list. Closing the list ends the step
    // silently, while a search that found nothing is told.
    if (!(text::Val(code) > 0)) {
        const QString typed = code;
        code = session::DrugListComponent().ShowList(code, false, location);
        if (code.isEmpty()) {
            if (session::DrugListComponent().NothingFound) refuseUnknownItem(typed);
            return false;
        }
        editor()->setText(code);
    }
    if (!drug.SearchDrug(code, location, m_patient.idNum())) {
        ui::MsgBox(QStringLiteral("Code Not Exists!"));
        return false;
    }
    // The checks below read the code from the editor, so it must hold the code found, not the one
    // typed.
    editor()->setText(drug.DrugCode);
    if (session::IsClassificationType(drug.DrugCode) && session::IsValidPHICPatient(m_patient.mainIdNum()) &&
        !session::IsPNFItem(drug.DrugCode)) {
        const int answer = ui::MsgBox(drug.DrugName + QStringLiteral(" is not under PNF List. Do you want to Proceed?"),
                                      ui::YesNo | ui::IconQuestion);
        // Answering No empties the item's cells and keeps the user on the line; any other answer
        // goes on to the stock and duplicate checks.
        if (answer == ui::AnswerNo) {
            for (int col : {m_col.item, m_col.description, m_col.quantity, m_col.unitPrice}) set(col, QString());
            return false;
        }
    }
    if (allowZeroOnHand() && !(stockOnHand(editor()->text(), location) > 0)) {
        ui::MsgBox(drug.DrugName + QStringLiteral(" has no stocks left. The system can't process the specified item."),
                   ui::IconInformation);
        editor()->clear();
        for (int col : {m_col.item, m_col.description, m_col.quantity, m_col.unitPrice, m_col.amount}) set(col, QString());
        return false;
    }
    if (Check_Code(editor()->text())) {
        refuseSameItem(true);
        set(m_col.description, QString());
        return false;
    }
    PatientFacts facts =
        loadPatientFacts(m_patient.idNum(), m_patient.inpatient(), priceClass(), m_patient.rule);
    // The window's own answer replaces whatever the loaded facts held; without a callback the
    // patient is priced as not senior.
    facts.senior = m_patient.senior && m_patient.senior();
    set(m_col.item, drug.DrugCode);
    set(m_col.description, drug.DrugName);
    set(m_col.quantity, QStringLiteral("1"));
    set(m_col.unitPrice,
        stockPrice(facts, drug.Invent.SellingPriceIn, drug.Invent.SellingPriceOut, m_patient.rule).text());
    set(m_col.location, location);
    // Must come after the price is written, as it reads the Unit Price cell.
    markZeroPrice();
    return true;
}

bool ChargeEntryGrid::doctorItemStep() {
    Brenmark::clsCodeSearch& search = session::CodeSearch();
    if (!search.SearchListing(editor()->text().trimmed(), 1)) {
        if (!search.NothingFound) return true;
        refuseUnknownItem(editor()->text());
        return false;
    }
    const auto& doctor = search.DoctorRecord();
    editor()->setText(doctor.ResultCode());
    if (Check_Code(editor()->text())) {
        ui::MsgBox(QStringLiteral("Can't charge the same Service !"));
        return false;
    }
    set(m_col.item, doctor.ResultCode());
    // Here the price stays empty and the quantity is 1, so the line takes its figure from the
    // Amount cell. In the other layouts the price starts at 0, which lets unitPriceStep accept any
    // fee above zero: 1500 gives 1500 * 1.
    if (m_layout.feeTypedInAmount) {
        set(m_col.description, QStringLiteral("(PF) DR. ") + doctor[QStringLiteral("LastName")] + QStringLiteral(", ") +
                                  doctor[QStringLiteral("FirstName")]);
        set(m_col.unitPrice, QString());
        set(m_col.quantity, QStringLiteral("1"));
        return true;
    }
    set(m_col.description, QStringLiteral("DR. ") + doctor[QStringLiteral("FirstName")] + QLatin1Char(' ') +
                          doctor[QStringLiteral("LastName")]);
    set(m_col.quantity, QStringLiteral("1"));
    set(m_col.unitPrice, QStringLiteral("0"));
    set(m_col.amount, QStringLiteral("0"));
    return true;
}

bool ChargeEntryGrid::serviceItemStep() {
    Brenmark::clsCodeSearch& search = session::CodeSearch();
    const QString section = text(m_col.dept).trimmed();
    // Set before the search so that codes are looked up within the line's department.
    search.OtherSectionID = section;
    if (!search.SearchListing(editor()->text().trimmed(), 21)) {
        if (search.NothingFound) refuseUnknownItem(editor()->text());
        return false;
    }
    const auto& service = search.OtherRevenueRecord();
    editor()->setText(service.ResultCode());
    // Checked before anything is written to the row; a restricted item empties the line but for
    // its department, so another code can be typed at once.
    if (session::IsRestrictedOtherRevenue(editor()->text(), section)) {
        ui::MsgBox(QStringLiteral("Non-Emergency items cannot be charged for CASH-BASIS patient(s). Please proceed to "
                                  "Cash Assessment entry."),
                   ui::OkOnly, QStringLiteral("Message"));
        editor()->clear();
        for (int col : {m_col.item, m_col.description, m_col.dosage, m_col.quantity, m_col.unitPrice, m_col.amount, m_col.stat})
            set(col, QString());
        return false;
    }
    if (Check_Code(editor()->text())) {
        refuseSameItem(false);
        return false;
    }
    set(m_col.item, service.ResultCode());
    set(m_col.description, service[QStringLiteral("OtherRevenue")]);
    // Kept for acceptStep: after Unit Price, an item without a fixed rate ends the line, while a
    // fixed one moves on to the next open cell.
    FixedRateItem = service[QStringLiteral("Fixrate")] == QLatin1String("Y");
    set(m_col.quantity, QStringLiteral("1"));
    set(m_col.stat, QStringLiteral("N"));
    // Loaded before the flags are copied into PricingSettings; a copy taken earlier would keep the
    // flags as they were before the load.
    session::LoadHemoSettings();
    const session::State& s = session::state();
    const PricingSettings settings{s.allowhmosocializedpricing, s.IsAllowHmoPriceToAllpatients, s.IsAllowERRate};
    const PatientFacts facts = loadPatientFacts(m_patient.idNum(), m_patient.inpatient(), priceClass(), m_patient.rule);
    if (const auto price = servicePrice(facts, settings, loadServiceRates(section, service.ResultCode()), m_patient.rule))
        set(m_col.unitPrice, price->text());
    markZeroPrice();
    return true;
}

// A name or code that matches nothing of the line's department is told, and
// stays in the cell to be corrected.
void ChargeEntryGrid::refuseUnknownItem(const QString& typed) {
    // Both texts go into one arg call, which replaces the two markers in a single pass, so a typed
    // "%1" or "%2" is shown as it is.
    ui::MsgBox(QStringLiteral("Nothing of department %1 matches \"%2\".").arg(text(m_col.dept).trimmed(), typed.trimmed()),
               ui::IconInformation, QStringLiteral("Notification"));
}

// The layout decides the wording and whether the code is emptied. Where it is not, the repeated
// code stays in the editor to be corrected.
void ChargeEntryGrid::refuseSameItem(bool stock) {
    const ChargeLayout::SameItem& same = m_layout.sameItem;
    const Refusal& r = stock ? same.stock : same.service;
    ui::MsgBox(r.text, r.style, r.title);
    if (stock && !same.stockThen.isEmpty()) ui::MsgBox(same.stockThen);
    if (!same.emptiesCode) return;
    editor()->clear();
    set(m_col.item, QString());
}

// A layout without this column ignores the call, since set() skips negative columns.
void ChargeEntryGrid::markZeroPrice() {
    set(m_col.zeroPrice, text::Money::fromText(text(m_col.unitPrice)).isZero() ? QStringLiteral("Y") : QStringLiteral("N"));
}

bool ChargeEntryGrid::dosageStep() {
    ComputeGrandTotal();
    const QString dept = text(m_col.dept).trimmed();
    // An empty Enter on a doctor's line falls through to the ordinary rules, so the fee can still
    // be typed later in Unit Price.
    if (dept == QLatin1String("MD") && !editor()->text().trimmed().isEmpty()) return feeTypedInDosage();
    // The order of the two tests matters: the inventory type is asked for the location that
    // Check_LocationID has just stored. Departments without stock, or with stock of another type,
    // accept the entry without looking up a dosage.
    if (!Check_LocationID(dept) || session::GetInventoryType(session::state().CurrentLocationID) != QLatin1String("P"))
        return true;
    Brenmark::clsCodeSearch& search = session::CodeSearch();
    if (!search.SearchListing(editor()->text(), 16)) {
        ui::MsgBox(QStringLiteral("Dosage code does not exist."), ui::IconInformation, QStringLiteral("Notification"));
        return false;
    }
    set(m_col.dosage, search.DosageRecord().ResultCode());
    set(m_col.quantity, plainNumber(text::Money::fromText(search.DosageRecord()[QStringLiteral("Frequency")])));
    // The amount is that of the units the dosage gives, as a quantity typed gives it.
    if (const auto amount = lineAmount(text(m_col.quantity), text(m_col.unitPrice))) {
        // The amount was just worked out from the quantity and price alone, so a line already
        // marked stat needs its surcharge added again.
        const bool stat = text(m_col.stat).trimmed().compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0;
        set(m_col.amount, plainNumber(stat ? statAmount(*amount, loadStatRate()) : *amount));
    }
    if (!allowZeroOnHand()) return true;
    // The stock of this row's item, not of the item searched last.
    const double stock = stockOnHand(text(m_col.item), session::state().CurrentLocationID);
    // Exactly the remaining stock is allowed; only more than that is refused, and then dosage and
    // quantity are both emptied so that neither stays from the refused entry.
    if (text::Val(text(m_col.quantity)) > stock) {
        ui::MsgBox(QStringLiteral("There is no enough stock left for ") + text(m_col.description) +
                       QStringLiteral(". Remaining stock is ") + QString::number(stock) +
                       QStringLiteral(". The system can't process the specified item."),
                   ui::IconCritical, QStringLiteral("Notification"));
        set(m_col.dosage, QString());
        set(m_col.quantity, QString());
        editor()->clear();
        m_grid->hideEditor();
        moveTo(m_grid->Row(), m_col.description);
        placeEditor();
        return false;
    }
    return true;
}

// Checks run from the cheapest to the ones that need a lookup, and the row is not given an amount
// until all pass. A quantity of 3 at 12.50 then gives 37.50. Stat goes back to "N" because the new
// amount carries no surcharge.
bool ChargeEntryGrid::quantityStep() {
    const QString typed = editor()->text();
    const QString dept = text(m_col.dept).trimmed();
    if (m_layout.emptyQuantity && typed.isEmpty()) {
        const Refusal& r = *m_layout.emptyQuantity;
        ui::MsgBox(r.text, r.style, r.title);
        return false;
    }
    // Goes before the number checks because an empty entry has a meaning of its own for a
    // discount: it takes the line back.
    if (dept == QLatin1String("SM")) return discountStep(typed);
    if (dept != QLatin1String("MD") && !(text::Val(typed) > 0)) {
        ui::MsgBox(QStringLiteral("Quantity should be greater than Zero!"));
        return false;
    }
    // Passing the test above is not enough: the entry must also convert as a number, since this
    // value multiplies the price. It also catches a doctor's entry, which that test lets through.
    const auto quantity = text::toNumber(typed);
    if (!quantity) {
        ui::MsgBox(QStringLiteral("The quantity \"%1\" is not a number.").arg(typed), ui::IconInformation, QStringLiteral("Message"));
        return false;
    }
    if (allowZeroOnHand() && Check_LocationID(dept)) {
        const double stock = stockOnHand(text(m_col.item), session::state().CurrentLocationID);
        // With 5 on hand, 5 is accepted and 6 is refused, and the cell is set to 1.
        if (*quantity > stock) {
            ui::MsgBox(QStringLiteral("Available stockOnhand for this item is : (") + QString::number(stock) +
                           QStringLiteral(") ") + kCrLf + QStringLiteral(" Please enter quantity not greater than the stock onhand"),
                       ui::IconInformation);
            set(m_col.quantity, QStringLiteral("1"));
            return false;
        }
    }
    // An empty price counts as zero, whereas a price that cannot be read gives no value and is
    // refused below, except on a doctor's line.
    const auto price = text::Money::parse(text(m_col.unitPrice).trimmed().isEmpty() ? QStringLiteral("0") : text(m_col.unitPrice));
    if (m_layout.zeroPriceTypesAmount && price && price->isZero()) {
        // No rate for the patient's class: the amount is typed next.
        set(m_col.quantity, typed);
        set(m_col.zeroPrice, QStringLiteral("Y"));
        set(m_col.amount, QString());
        // The cursor is already on Amount, so false is returned to keep acceptStep from moving it
        // again.
        moveTo(m_grid->Row(), m_col.amount);
        placeEditor();
        return false;
    }
    // Reached with a zero price only in layouts that do not let the amount be typed instead. A
    // doctor's line may pass with zero, as its fee comes later.
    if (dept != QLatin1String("MD") && (!price || price->isZero())) {
        ui::MsgBox(QStringLiteral("Unable to proceed Zero Unit Price, Please Contact MIS Department ") + kCrLf +
                       QStringLiteral(" for further instruction!"),
                   ui::IconInformation);
        return false;
    }
    set(m_col.amount, plainNumber(price.value_or(text::Money()) * *quantity));
    set(m_col.quantity, typed);
    set(m_col.stat, QStringLiteral("N"));
    return true;
}

// A doctor's line has no dosage: what the nurse types where the caret stands
// after the doctor is chosen is the fee. It is taken as the Unit Price takes
// it, and the line ends there; a fee refused stays in the cell, selected.
bool ChargeEntryGrid::feeTypedInDosage() {
    const QString typed = editor()->text();
    // The fee is judged while the cursor is still in Dosage, so a refused one can be corrected
    // there. Once taken, the cursor and m_acceptAs both move to Unit Price, which is what
    // acceptStep needs to end a doctor's line.
    if (!unitPriceStep(typed)) return false;
    moveTo(m_grid->Row(), m_col.unitPrice);
    m_acceptAs = m_col.unitPrice;
    return true;
}

bool ChargeEntryGrid::unitPriceStep() { return unitPriceStep(editor()->text()); }

// A price may be raised or kept but not lowered: over a price of 800, typing 750 is refused and
// 800 is put back in the editor, while 900 is taken and at quantity 2 gives an amount of 1800. The
// quantity must therefore be in its cell already.
bool ChargeEntryGrid::unitPriceStep(const QString& typed) {
    if (!(text::Val(typed) > 0)) {
        ui::MsgBox(QStringLiteral("Quantity should be greater than Zero!"), ui::OkOnly, QStringLiteral("Message"));
        return false;
    }
    if (text::Money::fromText(text(m_col.unitPrice)) > text::Money::fromText(typed)) {
        ui::MsgBox(QStringLiteral("Quantity should be greater than original value!"));
        editor()->setText(text(m_col.unitPrice));
        return false;
    }
    set(m_col.unitPrice, typed);
    set(m_col.amount, plainNumber(text::Money::fromText(typed) * text::Val(text(m_col.quantity))));
    const QString dept = text(m_col.dept).trimmed();
    // A doctor's quantity opens once the fee is known. Other lines get the price locked again
    // after one entry, except those of "KS", whose lock is left as it stands.
    if (dept == QLatin1String("MD")) lock(m_col.quantity, false);
    else if (dept != QLatin1String("KS")) lock(m_col.unitPrice, true);
    ComputeGrandTotal();
    return true;
}

// A typed amount (a doctor's fee, a line without a price) ends the line.
bool ChargeEntryGrid::amountStep() {
    const QString typed = editor()->text();
    // An empty entry is taken as zero and ends the line like any other amount.
    const auto amount = text::Money::parse(typed.trimmed().isEmpty() ? QStringLiteral("0") : typed);
    if (!amount) {
        ui::MsgBox(QStringLiteral("The amount \"%1\" is not a number.").arg(typed), ui::IconInformation, QStringLiteral("Message"));
        return false;
    }
    set(m_col.amount, text::Format(*amount, QStringLiteral("0.00")));
    // The row has to exist before nextLine, which would otherwise return to this line's department
    // cell. False is returned because the cursor has already moved.
    if (m_grid->Row() == m_grid->Rows() - 1) AddRow1(m_grid->Row());
    nextLine();
    return false;
}

bool ChargeEntryGrid::statStep() {
    set(m_col.stat, editor()->text());
    // Only capital "N" and "Y" pass. Anything else is stored as "N", the lines are still
    // recomputed, and the false result keeps the cursor from moving on.
    const bool valid = text(m_col.stat) == QLatin1String("N") || text(m_col.stat) == QLatin1String("Y");
    if (!valid) {
        ui::MsgBox(QStringLiteral("Invalid Stat Code!"), ui::OkOnly | ui::IconQuestion, QStringLiteral("Information"));
        set(m_col.stat, QStringLiteral("N"));
    }
    // Every stat entry recomputes the lines, so a line set back to "N" loses its surcharge.
    QList<ChargeLine> all = lines();
    applyStatSurcharge(all, loadStatRate(), session::state().HemoPackageId.trimmed());
    // Entry i goes back to row i + 1, which holds because lines() leaves out no row, blank ones
    // included.
    for (int i = 0; i < all.size(); ++i) {
        m_grid->setTextMatrix(i + 1, m_col.amount, all[i].amount);
        m_grid->setTextMatrix(i + 1, m_col.stat, all[i].stat);
    }
    ComputeGrandTotal();
    return valid;
}

} // namespace charging
