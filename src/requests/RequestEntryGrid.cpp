#include "RequestEntryGrid.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <functional>

#include "platform/components/Brenmark_clsCodeSearch.h"
#include "platform/components/DrugPickList.h"
#include "platform/components/Quillop_clsListDrugs.h"
#include "platform/components/Talvex_clsDrug.h"
#include "platform/db/Connection.h"
#include "platform/text/Money.h"
#include "platform/text/Val.h"
#include "platform/ui/BoxLength.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "session/Lookups.h"
#include "session/Session.h"
#include "session/SharedComponents.h"
#include "session/StoredTry.h"

namespace requests {

namespace {

constexpr auto kStockOnHand =
    "select coalesce(OnHand, 0) as Onhand from INVENTORY..tbinvent where ItemID = ? and LocationID = ?";

ui::EntryGrid::Params gridParams(Kind kind) {
    const bool pharmacy = kind == Kind::Pharmacy;
    ui::EntryGrid::Params p;
    p.format = pharmacy ? QStringLiteral("<# |<Code |<Item Description    |<Dosage |<Quantity|<Amount |<Remarks    |")
                        : QStringLiteral("<# |<Code |<Item Description    |<Dosage |<Quantity|<Amount |<Remarks ");
    p.cols = pharmacy ? 9 : 8;   // the last, hidden column holds the row's unit price
    p.numericColumns = {RequestEntryGrid::kQuantity, RequestEntryGrid::kAmount};
    p.noPointColumn = RequestEntryGrid::kQuantity;
    p.prompts = {QString(),
                 QStringLiteral("Type Item Code or first 4 letters of Item Name then Press <Enter>...."),
                 QString(),
                 QStringLiteral("Type Dosage Code or first letters of Dosage Name then Press <Enter>...."),
                 QStringLiteral("Type Quantity to request then Press <Enter>...."),
                 QString(),
                 QStringLiteral("Type Addition Remarks and then Press <Enter>....")};
    p.completeColumns = pharmacy ? std::vector<int>{1, 3, 4, 5} : std::vector<int>{1, 4, 5};
    p.lastEditableColumn = RequestEntryGrid::kRemarks;
    p.addRowBound = 7;
    p.endBound = pharmacy ? 5 : 4;
    p.deleteLastColumn = RequestEntryGrid::kRemarks;
    return p;
}

bool stockRulesApply() {
    return session::state().AllowZeroOnHand.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

} // namespace

QString plainNumber(double value) { return QString::number(value, 'g', 15); }

RequestEntryGrid::RequestEntryGrid(Kind kind, ui::FlexGrid* grid, QLabel* prompt, std::function<QString()> idNum,
                                   QObject* parent)
    : ui::EntryGrid(grid, prompt, gridParams(kind), parent), m_kind(kind), m_idNum(std::move(idNum)) {
    // The dosage cell's code is looked up; the dosage found is what is stored.
    ui::fitCellsToColumns(session::db(), QStringLiteral("Hemodialysis..tbhemodialysisLogbook"), grid,
                          {{kCode, "ItemID", 6}, {kDescription, "Description", 35}, {kDosage, "Dosage", 8},
                           {kQuantity, "Quantity", 5}, {kAmount, "Amount", 5}, {kRemarks, "Remarks", 30}});
    m_grid->installEventFilter(this);
}

int RequestEntryGrid::priceColumn() const { return m_params.cols - 1; }
QString RequestEntryGrid::text(int col) const { return m_grid->TextMatrix(m_grid->Row(), col); }
void RequestEntryGrid::set(int col, const QString& value) { m_grid->setTextMatrix(m_grid->Row(), col, value); }
bool RequestEntryGrid::freeTextRow() const { return pharmacy() && text(kCode) == QLatin1String("00"); }

void RequestEntryGrid::emptyItem() {
    for (int c = kCode; c <= kAmount; ++c) set(c, QString());
    set(priceColumn(), QString());
}

void RequestEntryGrid::setUp() {
    SkippedColumns = {};
    if (pharmacy()) {
        SkippedColumns[3] = kAmount;
    } else {
        SkippedColumns[1] = kDescription;
        SkippedColumns[2] = kDosage;
        SkippedColumns[3] = kAmount;
    }
    ui::EntryGrid::setUp();
    const int gridWidth = ui::toTwips(m_grid->width());
    m_grid->setColWidth(kQuantity, gridWidth / 11);
    const int w0 = m_grid->ColWidth(kDosage) / 3 + 50;
    m_grid->setColWidth(kLabel, w0);
    m_grid->setColWidth(kCode, w0 + (pharmacy() ? 800 : 900));
    m_grid->setColWidth(kDescription, m_grid->ColWidth(kCode) * 4);
    m_grid->setColWidth(kDosage, pharmacy() ? w0 + 500 : 0);
    m_grid->setColWidth(kAmount, m_grid->ColWidth(kQuantity));
    m_grid->setColWidth(kRemarks, m_grid->ColWidth(kQuantity) * 2);
    if (pharmacy()) m_grid->setColWidth(kGeneric, 1);
    m_grid->setColWidth(priceColumn(), 0);
}

bool RequestEntryGrid::ExcemptCol(int col) const {
    if (freeTextRow()) return false;
    return ui::EntryGrid::ExcemptCol(col);
}

void RequestEntryGrid::PutTextBox(int col, int row) {
    if (pharmacy() && !ExcemptCol(col)) editor()->setText(m_grid->TextMatrix(row, col));
    ui::EntryGrid::PutTextBox(col, row);
}

void RequestEntryGrid::DeleteRow(int row) {
    // A blanked first row has no item, so it has no price either.
    if (row == m_grid->FixedRows()) set(priceColumn(), QString());
    ui::EntryGrid::DeleteRow(row);
}

void RequestEntryGrid::GetStockOnHand(const QString& itemCode) {
    ItemStockOnHand = 0;
    const db::Recordset rs = session::db().query(kStockOnHand, {itemCode, location()});
    if (!rs.Eof()) ItemStockOnHand = rs.number("Onhand");
}

// No stock, or none left: the item is refused and the row's item emptied.
bool RequestEntryGrid::stockRule(const QString& code, const QString& name) {
    if (!stockRulesApply()) return true;
    GetStockOnHand(code);
    if (ItemStockOnHand > 0) return true;
    ui::MsgBox(name + QStringLiteral(" has no stocks left. The system can't process the specified item."),
               ui::IconInformation);
    emptyItem();
    return false;
}

// The item of the code at the window's location; false (and said why) when
// there is none or it is inactive.
bool RequestEntryGrid::findItem(const QString& code) {
    Talvex::clsDrug& drug = session::DrugComponent();
    if (drug.SearchDrug(code, location())) return true;
    if (drug.IsInactive(code, location()))
        ui::MsgBox(QStringLiteral("Record is inactive...please reenter..."), ui::IconWarning, QStringLiteral("Message"));
    else
        ui::MsgBox(QStringLiteral("Code Not Exists!"));
    return false;
}

// The found item, unless another row holds it; written with its price for the
// patient's visit type.
bool RequestEntryGrid::writeFoundItem() {
    const Talvex::clsDrug& drug = session::DrugComponent();
    editor()->setText(drug.DrugCode);
    if (Check_Code(drug.DrugCode)) {
        ui::MsgBox(pharmacy() ? QStringLiteral("Can't Request the Same Medicine!")
                              : QStringLiteral("Can't Request the Same Supply!"));
        editor()->clear();
        if (!pharmacy()) set(kCode, QString());
        return false;
    }
    const text::Money price = m_idNum().endsWith(u'B') ? drug.Invent.SellingPriceOut : drug.Invent.SellingPriceIn;
    set(kCode, drug.DrugCode);
    set(kDescription, drug.DrugName);
    set(kAmount, plainNumber(price.toDouble()));
    set(priceColumn(), plainNumber(price.toDouble()));
    if (pharmacy()) set(kGeneric, QStringLiteral("0"));
    return true;
}

// An item by its code: found, active, in stock, on the formulary when asked, not
// on another row.
bool RequestEntryGrid::foundItemStep(const QString& code) {
    if (!findItem(code)) return false;
    const Talvex::clsDrug& drug = session::DrugComponent();
    if (!stockRule(drug.DrugCode, drug.DrugName)) return false;
    if (pharmacy() && session::IsValidPHICPatient(m_idNum()) && !session::IsPNFItem(drug.DrugCode)) {
        if (ui::MsgBox(drug.DrugName + QStringLiteral(" is not under PNF List. Do you want to Proceed?"),
                       ui::YesNo + ui::IconQuestion) == ui::AnswerNo) {
            emptyItem();
            return false;
        }
    }
    return writeFoundItem();
}

// By-generic pharmacy: a generic name's code, or an item taken as needed.
bool RequestEntryGrid::genericStep(const QString& code) {
    Talvex::clsDrug& drug = session::DrugComponent();
    if (drug.SearchGeneric(code)) {
        set(kCode, code);
        set(kDescription, drug.Generic.GenericName + QStringLiteral("(") + drug.Generic.ClassificationName +
                              QStringLiteral(")"));
        set(kAmount, QStringLiteral("0"));
        set(kGeneric, QStringLiteral("1"));
        set(priceColumn(), QStringLiteral("0"));
        return true;
    }
    if (!findItem(code) || !writeFoundItem()) return false;
    set(kDosage, QStringLiteral("PRN"));
    set(kQuantity, QStringLiteral("1"));
    return true;
}

bool RequestEntryGrid::codeStep(QString code, bool typed) {
    if (!typed) {
        // A name: the pick list gives the code; the pharmacy's lists by generic name when the hospital says so.
        code = pharmacy() ? session::DrugPickList().ShowList(code, false, location())
                          : session::DrugListComponent().ShowList(code, false, location());
        editor()->setText(code);
        // A cancelled pick list is the user's own choice: nothing to say about it.
        if (code.isEmpty()) return false;
    }
    if (pharmacy() && session::state().PharmacyByGeneric) return genericStep(code);
    return foundItemStep(code);
}

bool RequestEntryGrid::quantityStep() {
    const QString typed = editor()->text();
    const double quantity = text::Val(typed);
    if (pharmacy() ? quantity <= 0 : quantity == 0) {
        ui::MsgBox(QStringLiteral("Quantity should be greater than zero!"));
        return false;
    }
    const text::Money unitPrice = text::Money::fromText(text(priceColumn()));
    // A free-text or generic row names no stocked item, so no stock applies to it.
    const bool stocked = !freeTextRow() && text(kCode).trimmed() != QLatin1String("00") &&
                         !(pharmacy() && text(kGeneric) == QLatin1String("1"));
    if (stocked && stockRulesApply()) {
        GetStockOnHand(text(kCode));
        if (quantity > ItemStockOnHand) {
            ui::MsgBox(QStringLiteral("Available stockOnhand for this item is : (") + plainNumber(ItemStockOnHand) +
                           QStringLiteral(") \r\n Please enter quantity not greater than the stock onhand"),
                       ui::IconInformation);
            set(kQuantity, QStringLiteral("1"));
            set(kAmount, plainNumber(unitPrice.toDouble()));   // the amount follows the quantity it shows
            return false;
        }
    }
    set(kQuantity, typed);
    set(kAmount, plainNumber((unitPrice * quantity).toDouble()));
    return true;
}

bool RequestEntryGrid::dosageStep() {
    Brenmark::clsCodeSearch& search = session::CodeSearch();
    if (!search.SearchListing(editor()->text(), 16)) {
        ui::MsgBox(QStringLiteral("Dosage Code Does not Exist !"));
        return false;
    }
    set(kDosage, search.DosageRecord().ResultCode());
    set(kQuantity, search.DosageRecord()[QStringLiteral("Frequency")]);
    return true;
}

bool RequestEntryGrid::enterStep(int col) {
    const QString typed = editor()->text();
    switch (col) {
    case kCode:
        if (pharmacy() && typed.trimmed() == QLatin1String("00")) {
            set(kCode, typed);   // the free-text item: its description is typed next
            set(priceColumn(), QStringLiteral("0"));
            // A row blanked by F3 keeps its generic flag; a free-text item is no generic request.
            set(kGeneric, QStringLiteral("0"));
            return true;
        }
        if (pharmacy()) SkippedColumns[1] = kDescription;
        if (text(kCode).isEmpty()) set(kCode, typed);
        return codeStep(typed, text::Val(typed) > 0);
    case kDescription:
        set(kDescription, typed);
        return true;
    case kDosage:
        return dosageStep();
    case kQuantity:
        return quantityStep();
    case kRemarks:
        set(kRemarks, typed);
        return true;
    default:
        return true;
    }
}

// A click elsewhere in the grid first commits what was typed and not yet
// entered, as Enter would (the item looked up, the quantity checked); a refusal
// says why and keeps the cursor and the typing where they are. Enter on the grid
// itself, its editor closed, opens the editor on the current cell: Enter belongs
// to the grid and never presses a button of the window.
bool RequestEntryGrid::eventFilter(QObject* watched, QEvent* event) {
    // A click away enters what was typed, which looks it up: a refusal is told and the click goes no further.
    return ui::runFilter(event, [&] {
        // (The event's type first: see ui::EntryGrid::eventFilter.)
        if (event->type() == QEvent::MouseButtonPress && watched == m_grid->viewport() && m_grid->isEditing()) {
            const QString typed = editor()->text();
            const bool pending = !typed.trimmed().isEmpty() && typed != m_grid->TextMatrix(m_grid->Row(), m_grid->Col());
            if (pending && !enterStep(m_grid->Col())) return true;
        }
        if (watched == m_grid && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                if (!m_grid->isEditing()) refreshEditor();
                return true;
            }
        }
        return ui::EntryGrid::eventFilter(watched, event);
    });
}

QList<Line> RequestEntryGrid::completeLines() const {
    QList<Line> lines;
    for (int r : completeRows()) lines.append(lineAt(r));
    return lines;
}

QList<int> RequestEntryGrid::completeRows() const {
    QList<int> rows;
    for (int r = 1; r < m_grid->Rows(); ++r)
        if (CompleteRow(r)) rows.append(r);
    return rows;
}

Line RequestEntryGrid::lineAt(int r) const {
    auto at = [&](int c) { return m_grid->TextMatrix(r, c); };
    // A line's identity lives with its row from the first time it is read.
    if (m_grid->RowData(r) == 0) m_grid->setRowData(r, session::newLineId());
    return {at(kCode),    at(kDescription), at(kDosage), at(kQuantity), at(kAmount), at(kRemarks),
            pharmacy() ? (at(kGeneric).trimmed().isEmpty() ? QStringLiteral("0") : at(kGeneric)) : QStringLiteral("0"),
            0,            m_grid->RowData(r)};
}

void RequestEntryGrid::dropRow(int row) {
    if (m_grid->Rows() > 2) {
        m_grid->RemoveItem(row);
        --m_rowCounter;
    } else {
        // The only row is blanked: the grid always keeps a row to type in.
        for (int c = 1; c < m_grid->Cols(); ++c) m_grid->setTextMatrix(row, c, QString());
        m_grid->setRowData(row, 0);
    }
}

void RequestEntryGrid::removeRows(QList<int> rows) {
    std::sort(rows.begin(), rows.end(), std::greater<>());
    for (int row : rows) dropRow(row);
    renumber();
    moveTo(m_grid->Rows() - 1, 1);
    editor()->setText(m_grid->TextMatrix(m_grid->Row(), m_grid->Col()));
}

void RequestEntryGrid::deleteCurrentRow() {
    bool anyEntry = false;
    for (int r = 1; r < m_grid->Rows() && !anyEntry; ++r) anyEntry = QualifiedRow(r);
    if (!anyEntry) {
        ui::MsgBox(QStringLiteral("Cannot continue. No Data to delete !"), ui::IconQuestion, QStringLiteral("Information"));
        return;
    }
    deleteCursorRow();
}

void RequestEntryGrid::deleteCursorRow() {
    const int row = m_grid->Row();
    if (!QualifiedRow(row)) {
        ui::MsgBox(QStringLiteral("Row cannot be deleted because there are no entries yet."), ui::IconInformation,
                   QStringLiteral("MESSAGE"));
        return;
    }
    if (ui::MsgBox(QStringLiteral("Are you sure to delete the request?"), ui::YesNo + ui::IconQuestion,
                   QStringLiteral("MESSAGE")) != ui::AnswerYes)
        return;
    dropRow(row);
    renumber();
    editor()->setText(m_grid->TextMatrix(m_grid->Row(), m_grid->Col()));
}

} // namespace requests
