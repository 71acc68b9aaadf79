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
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MsgBox.h"
#include "session/Lookups.h"
#include "session/Session.h"
#include "session/Settings.h"
#include "session/SharedComponents.h"
#include "session/Tirranel_clshemomain.h"

namespace charging {

namespace {

enum Col { kNo, kDept, kItem, kDescription, kDosage, kQuantity, kUnitPrice, kAmount, kStat, kLocation, kPackage, kPackagePrice };

constexpr auto kRevenueLocation =
    "select coalesce(LocationID, '') as LocationID, coalesce(StockcardRevenueID, '') as StockcardRevenueID "
    "from BUILD_FILE..tbCoRevenueCode where RevenueID = ?";
constexpr auto kStockOnHand =
    "select coalesce(OnHand, 0) as Onhand from INVENTORY..tbinvent where ItemID = ? and LocationID = ?";

const QString kCrLf = QStringLiteral("\r\n");

ui::EntryGrid::Params chargeParams() {
    ui::EntryGrid::Params p;
    p.format = QStringLiteral("<# |<Dept.Code|<Item Code|< Item   Description    |<Dosage |<Quantity |<Unit Price|<Amount "
                              "|< Stat |< Location");
    p.cols = 12;
    p.maxLength = {0, 6, 8, 36, 0, 0, 0, 0, 0};
    p.numericColumns = {kQuantity, kUnitPrice, kAmount};
    p.noPointColumn = kDosage;
    p.prompts = {QString(),
                 QStringLiteral("Type the Charging Code..(See Department Codes for the list) click View help Code to view List of Code"),
                 QStringLiteral("Type the Service Code or First letters of Service Name then Press the <Enter> Key"),
                 QStringLiteral("Type Dosage Code or first letters of Dosage Name then Press <Enter>...."),
                 QStringLiteral("Type how many quantity to charge..."),
                 QString(),
                 QStringLiteral("Type the total amount to charge.....")};
    p.prompts2 = {QString(),
                  QStringLiteral("Type the Charging Code..(See Department Codes for the list)"),
                  QStringLiteral("Type the Service Code or First letters of Service Name then Press the <Enter> Key"),
                  QStringLiteral("Type Dosage Code or first letters of Dosage Name then Press <Enter>...."),
                  QString(),
                  QStringLiteral("Type how many quantity to charge..."),
                  QString(),
                  QStringLiteral("Type the total amount to charge.....")};
    p.addRowBound = 8;
    p.endBound = 11;
    p.exemptEntries = 7;
    p.lockedColumns = {kDescription, kUnitPrice, kAmount, kStat, kLocation, kPackage, kPackagePrice};
    p.deleteLastColumn = 11;   // the first row is emptied whole, package code included
    p.numberLabels = true;
    return p;
}

bool allowZeroOnHand() { return session::state().AllowZeroOnHand.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0; }

} // namespace

ChargeEntryGrid::ChargeEntryGrid(ui::FlexGrid* grid, QLabel* prompt, QLineEdit* total, Patient patient, QObject* parent)
    : ui::EntryGrid(grid, prompt, chargeParams(), parent), m_total(total), m_patient(std::move(patient)) {}

void ChargeEntryGrid::setUp() {
    ui::EntryGrid::setUp();
    m_grid->setColWidth(kDosage, 1100);
    const int w0 = m_grid->ColWidth(kDescription) / 3 + 50;
    m_grid->setColWidth(kNo, w0);
    m_grid->setColWidth(kDept, 2 * w0 - 300);
    m_grid->setColWidth(kItem, 2 * w0 - 300);
    m_grid->setColWidth(kDescription, 4400);
    m_grid->setColWidth(kUnitPrice, 1000);
    m_grid->setColWidth(kAmount, 1200);
    m_grid->setColWidth(kStat, 700);
    m_grid->setColWidth(kLocation, 1);
    m_grid->setColWidth(kPackage, 0);
    m_grid->setColWidth(kPackagePrice, 0);
}

QString ChargeEntryGrid::text(int col) const { return m_grid->TextMatrix(m_grid->Row(), col); }
void ChargeEntryGrid::set(int col, const QString& value) { m_grid->setTextMatrix(m_grid->Row(), col, value); }

bool ChargeEntryGrid::CompleteRow(int row) const {
    auto cell = [&](int c) { return m_grid->TextMatrix(row, c); };
    const bool priced = text::Val(cell(kUnitPrice)) > 0 && text::Val(cell(kAmount)) > 0;
    if (!cell(kDept).isEmpty() && !cell(kItem).isEmpty() && !cell(kQuantity).isEmpty() && priced) return true;
    return !cell(kStat).isEmpty() && !cell(kQuantity).isEmpty() && !cell(kItem).isEmpty() && priced &&
           const_cast<ChargeEntryGrid*>(this)->Check_LocationID(text(kDept).trimmed());
}

bool ChargeEntryGrid::CompleteRowDoctor() const { return text(kDept) == QLatin1String("MD") && m_grid->Col() == kUnitPrice; }

bool ChargeEntryGrid::CompleteRowSaving(int row) const {
    ChargeLine l;
    l.dept = m_grid->TextMatrix(row, kDept), l.item = m_grid->TextMatrix(row, kItem);
    l.quantity = m_grid->TextMatrix(row, kQuantity), l.unitPrice = m_grid->TextMatrix(row, kUnitPrice);
    l.amount = m_grid->TextMatrix(row, kAmount);
    return isCompleteForSaving(l);
}

bool ChargeEntryGrid::Check_Code(const QString& code) const {
    const QString dept = text(kDept).trimmed();
    for (int i = 1; i <= m_grid->Rows() - 2; ++i)
        if (i != m_grid->Row() && m_grid->TextMatrix(i, kDept).trimmed() == dept &&
            m_grid->TextMatrix(i, kItem).trimmed() == code.trimmed())
            return true;
    return false;
}

void ChargeEntryGrid::DeleteRow(int row) {
    ui::EntryGrid::DeleteRow(row);
    ComputeGrandTotal();
}

bool ChargeEntryGrid::CheckDepartment(const QString& dept) const { return chargingCodes.contains(dept); }

bool ChargeEntryGrid::Check_LocationID(const QString& dept) {
    const auto rs = session::db().query(kRevenueLocation, {dept.trimmed()});
    if (rs.Eof() || rs.text("LocationID").isEmpty()) return false;
    session::state().CurrentLocationID = rs.text("LocationID");
    StockCardRevenueID = rs.text("StockcardRevenueID");
    return true;
}

void ChargeEntryGrid::ComputeGrandTotal() {
    text::Money total;
    for (int r = 1; r < m_grid->Rows(); ++r) total += text::Money::fromText(m_grid->TextMatrix(r, kAmount));
    if (m_total) m_total->setText(text::Format(total, QStringLiteral("0.00")));
}

QList<ChargeLine> ChargeEntryGrid::lines() const {
    QList<ChargeLine> out;
    for (int r = 1; r < m_grid->Rows(); ++r) out << lineAt(*m_grid, r);
    return out;
}

ChargeLine lineAt(const ui::FlexGrid& grid, int row) {
    auto c = [&](int col) { return grid.TextMatrix(row, col); };
    return ChargeLine{c(kDept),   c(kItem), c(kDescription), c(kDosage),  c(kQuantity),     c(kUnitPrice),
                      c(kAmount), c(kStat), c(kLocation),    c(kPackage), c(kPackagePrice)};
}

int appendLines(ui::FlexGrid& grid, const QList<ChargeLine>& lines) {
    if (grid.Rows() < 2) grid.setRows(2);
    if (lineAt(grid, grid.Rows() - 1).hasEntries()) grid.setRows(grid.Rows() + 1);
    const int first = grid.Rows() - 1;
    int r = first;
    for (const ChargeLine& l : lines) {
        const QString cells[] = {l.dept,   l.item, l.description, l.dosage,      l.quantity,    l.unitPrice,
                                 l.amount, l.stat, l.location,    l.packageCode, l.packagePrice};
        for (int col = kDept; col <= kPackagePrice; ++col) grid.setTextMatrix(r, col, cells[col - kDept]);
        grid.setRows(++r + 1);
    }
    return first;
}

double ChargeEntryGrid::stockOnHand(const QString& item, const QString& location) const {
    const auto rs = session::db().query(kStockOnHand, {item.trimmed(), location.trimmed()});
    return rs.Eof() ? 0 : rs.number("Onhand");
}

void ChargeEntryGrid::onEnterCell() {
    ui::EntryGrid::onEnterCell();
    if (text(kDept) != QLatin1String("MD")) LockedColumns[kUnitPrice] = true;
}

void ChargeEntryGrid::placeEditor() {
    const int col = m_grid->Col();
    if (LockedColumns[size_t(col)]) {
        m_grid->hideEditor();
        return;
    }
    editor()->setText(text(col));
    m_grid->editCell(m_grid->Row(), col);
    editor()->selectAll();
}

void ChargeEntryGrid::nextLine() {
    moveTo(m_grid->Row() < m_grid->Rows() - 1 ? m_grid->Row() + 1 : m_grid->Row(), kDept);
    ComputeGrandTotal();
    placeEditor();
}

bool ChargeEntryGrid::enterStep(int col) {
    if (session::state().AllowEditAmount) {
        SkippedColumns[1] = kDescription;
        SkippedColumns[2] = kAmount;
    }
    m_acceptAs = col;
    switch (col) {
    case kDept: return deptStep();
    case kItem: return itemStep(m_acceptAs);
    case kDosage: return dosageStep();
    case kQuantity: return quantityStep();
    case kUnitPrice: return unitPriceStep();
    case kAmount: return statStep();
    default:
        ComputeGrandTotal();
        placeEditor();
        return false;
    }
}

void ChargeEntryGrid::acceptStep(int) {
    const int c = m_acceptAs;
    const int row = m_grid->Row();
    if (CompleteRow(row) && c < kStat) AddRow(row);
    if (text(kDept) == QLatin1String("MD") && c == kUnitPrice && CompleteRowDoctor()) return nextLine();
    const bool stock = Check_LocationID(text(kDept).trimmed());
    const int current = m_grid->Col();
    const bool doctor = text(kDept) == QLatin1String("MD");
    if ((current == kQuantity && stock) || (!doctor && current == kQuantity)) {
        AddRow(m_grid->Row());
        LockedColumns[kStat] = true;
        return nextLine();
    }
    if ((!doctor && current == kStat) || (current == kUnitPrice && !FixedRateItem)) return nextLine();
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
    if (m_prompt) m_prompt->setText(QStringLiteral("Type the Service Code or First letters of Service Name then Press the <Enter> Key"));
    const QString typed = editor()->text();
    if (loadPackage && session::HemoSessionObject().IsPackageCode(typed, 0)) {
        PackageName = loadPackage(typed);
        ui::MsgBox(QStringLiteral("You have selected ") + PackageName, ui::vbInformation, QStringLiteral("Notification"));
        editor()->clear();
        m_grid->hideEditor();
        renumber();
        ComputeGrandTotal();
        return false;
    }
    set(kDept, typed);
    if (!CheckDepartment(typed.trimmed())) {
        ui::MsgBox(QStringLiteral("Department Code Not Exist!!!"));
        return false;
    }
    const bool doctor = text(kDept).trimmed() == QLatin1String("MD");
    SkippedColumns[1] = kDescription;
    SkippedColumns[2] = kUnitPrice;
    if (!session::state().AllowEditAmount) {
        SkippedColumns[2] = doctor ? kStat : kUnitPrice;
        SkippedColumns[3] = doctor ? kStat : kUnitPrice;
        if (doctor) LockedColumns[kUnitPrice] = false;
    }
    ComputeGrandTotal();
    set(kDept, typed);
    if (text(kDept).isEmpty()) return false;
    LockedColumns[kStat] = false;
    return true;
}

bool ChargeEntryGrid::itemStep(int& c) {
    if (m_prompt) m_prompt->setText(QStringLiteral("Type how many quantity to charge..."));
    session::DrugListComponent().ListTitle.clear();
    const QString dept = text(kDept).trimmed();
    if (!CheckDepartment(dept)) return true;
    if (Check_LocationID(dept)) return stockItemStep();
    if (dept == QLatin1String("MD")) return doctorItemStep();
    if (dept == QLatin1String("SM")) {
        moveTo(m_grid->Row(), kDescription);
        set(kDescription, QStringLiteral("PATIENT DISCOUNT "));
        if (text(kItem).trimmed().isEmpty()) set(kItem, QStringLiteral("SM"));
        c = kUnitPrice;
        AddRow1(m_grid->Row());
        SkippedColumns[1] = kDescription;
        SkippedColumns[2] = kDosage;   // the discount's amount is typed next, in the Quantity column
        return true;
    }
    return serviceItemStep();
}

bool ChargeEntryGrid::stockItemStep() {
    Talvex::clsDrug& drug = session::DrugComponent();
    QString location = session::state().CurrentLocationID;
    QString code = editor()->text();
    if (!(text::Val(code) > 0)) {
        code = session::DrugListComponent().ShowList(code, false, location);
        if (code.isEmpty()) return false;
        editor()->setText(code);
    }
    if (!drug.SearchDrug(code, location, m_patient.idNum())) {
        ui::MsgBox(QStringLiteral("Code Not Exists!"));
        return false;
    }
    editor()->setText(drug.DrugCode);
    if (session::IsClassificationType(drug.DrugCode) && session::IsValidPHICPatient(m_patient.mainIdNum()) &&
        !session::IsPNFItem(drug.DrugCode)) {
        const int answer = ui::MsgBox(drug.DrugName + QStringLiteral(" is not under PNF List. Do you want to Proceed?"),
                                      ui::vbYesNo | ui::vbQuestion);
        if (answer == ui::vbNo) {
            for (int col : {kItem, kDescription, kQuantity, kUnitPrice}) set(col, QString());
            return false;
        }
    }
    if (allowZeroOnHand() && !(stockOnHand(editor()->text(), location) > 0)) {
        ui::MsgBox(drug.DrugName + QStringLiteral(" has no stocks left. The system can't process the specified item."),
                   ui::vbInformation);
        editor()->clear();
        for (int col : {kItem, kDescription, kQuantity, kUnitPrice, kAmount}) set(col, QString());
        return false;
    }
    if (Check_Code(editor()->text())) {
        ui::MsgBox(QStringLiteral("Can't charge the same Medicine/Supply !"));
        set(kDescription, QString());
        return false;
    }
    const PatientFacts facts = loadPatientFacts(m_patient.idNum(), m_patient.inpatient(), session::state().CurrentRoomClass);
    set(kItem, drug.DrugCode);
    set(kDescription, drug.DrugName);
    set(kQuantity, QStringLiteral("1"));
    set(kUnitPrice, stockPrice(facts, drug.Invent.SellingPriceIn, drug.Invent.SellingPriceOut).text());
    set(kLocation, location);
    return true;
}

bool ChargeEntryGrid::doctorItemStep() {
    Brenmark::clsCodeSearch& search = session::CodeSearch();
    if (!search.SearchListing(editor()->text().trimmed(), 1)) return true;
    const auto& doctor = search.DoctorRecord();
    editor()->setText(doctor.ResultCode());
    if (Check_Code(editor()->text())) {
        ui::MsgBox(QStringLiteral("Can't charge the same Service !"));
        return false;
    }
    set(kItem, doctor.ResultCode());
    set(kDescription, QStringLiteral("DR. ") + doctor[QStringLiteral("FirstName")] + QLatin1Char(' ') +
                          doctor[QStringLiteral("LastName")]);
    set(kQuantity, QStringLiteral("1"));
    set(kUnitPrice, QStringLiteral("0"));
    set(kAmount, QStringLiteral("0"));
    return true;
}

bool ChargeEntryGrid::serviceItemStep() {
    Brenmark::clsCodeSearch& search = session::CodeSearch();
    const QString section = text(kDept).trimmed();
    search.OtherSectionID = section;
    if (!search.SearchListing(editor()->text().trimmed(), 21)) return false;
    const auto& service = search.OtherRevenueRecord();
    editor()->setText(service.ResultCode());
    if (session::IsRestrictedOtherRevenue(editor()->text(), section)) {
        ui::MsgBox(QStringLiteral("Non-Emergency items cannot be charged for CASH-BASIS patient(s). Please proceed to "
                                  "Cash Assessment entry."),
                   ui::vbOKOnly, QStringLiteral("Message"));
        editor()->clear();
        for (int col = kItem; col <= kStat; ++col) set(col, QString());
        return false;
    }
    if (Check_Code(editor()->text())) {
        ui::MsgBox(QStringLiteral("Can't charge the same Service !"));
        return false;
    }
    set(kItem, service.ResultCode());
    set(kDescription, service[QStringLiteral("OtherRevenue")]);
    FixedRateItem = service[QStringLiteral("Fixrate")] == QLatin1String("Y");
    set(kQuantity, QStringLiteral("1"));
    set(kStat, QStringLiteral("N"));
    session::LoadHemoSettings();
    const session::State& s = session::state();
    const PricingSettings settings{s.allowhmosocializedpricing, s.IsAllowHmoPriceToAllpatients, s.IsAllowERRate};
    const PatientFacts facts = loadPatientFacts(m_patient.idNum(), m_patient.inpatient(), s.CurrentRoomClass);
    if (const auto price = servicePrice(facts, settings, loadServiceRates(section, service.ResultCode())))
        set(kUnitPrice, price->text());
    return true;
}

bool ChargeEntryGrid::dosageStep() {
    ComputeGrandTotal();
    const QString dept = text(kDept).trimmed();
    if (!Check_LocationID(dept) || session::GetInventoryType(session::state().CurrentLocationID) != QLatin1String("P"))
        return true;
    Brenmark::clsCodeSearch& search = session::CodeSearch();
    if (!search.SearchListing(editor()->text(), 16)) {
        ui::MsgBox(QStringLiteral("Dosage code does not exist."), ui::vbInformation, QStringLiteral("Notification"));
        return false;
    }
    set(kDosage, search.DosageRecord().ResultCode());
    set(kQuantity, plainNumber(text::Money::fromText(search.DosageRecord()[QStringLiteral("Frequency")])));
    if (!allowZeroOnHand()) return true;
    // The stock of this row's item, not of the item searched last.
    const double stock = stockOnHand(text(kItem), session::state().CurrentLocationID);
    if (text::Val(text(kQuantity)) > stock) {
        ui::MsgBox(QStringLiteral("There is no enough stock left for ") + text(kDescription) +
                       QStringLiteral(". Remaining stock is ") + QString::number(stock) +
                       QStringLiteral(". The system can't process the specified item."),
                   ui::vbCritical, QStringLiteral("Notification"));
        set(kDosage, QString());
        set(kQuantity, QString());
        editor()->clear();
        m_grid->hideEditor();
        moveTo(m_grid->Row(), kDescription);
        placeEditor();
        return false;
    }
    return true;
}

bool ChargeEntryGrid::quantityStep() {
    if (m_prompt)
        m_prompt->setText(QStringLiteral("Type the Charging Code..(See Department Codes for the list) click View help Code "
                                         "to view list of code"));
    const QString typed = editor()->text();
    const QString dept = text(kDept).trimmed();
    if (dept == QLatin1String("SM")) {
        const auto amount = text::Money::parse(typed);
        if (!amount || *amount <= text::Money()) {
            ui::MsgBox(QStringLiteral("Quantity should be greater than Zero!"));
            return false;
        }
        // A discount posts as one unit at its amount.
        set(kAmount, plainNumber(*amount));
        set(kUnitPrice, plainNumber(*amount));
        set(kQuantity, QStringLiteral("1"));
        set(kStat, QStringLiteral("N"));
        m_acceptAs = kQuantity;
        return true;
    }
    if (dept != QLatin1String("MD") && !(text::Val(typed) > 0)) {
        ui::MsgBox(QStringLiteral("Quantity should be greater than Zero!"));
        return false;
    }
    const auto quantity = text::toNumber(typed);
    if (!quantity) {
        ui::MsgBox(QStringLiteral("The quantity \"%1\" is not a number.").arg(typed), ui::vbInformation, QStringLiteral("Message"));
        return false;
    }
    if (allowZeroOnHand() && Check_LocationID(dept)) {
        const double stock = stockOnHand(text(kItem), session::state().CurrentLocationID);
        if (*quantity > stock) {
            ui::MsgBox(QStringLiteral("Available stockOnhand for this item is : (") + QString::number(stock) +
                           QStringLiteral(") ") + kCrLf + QStringLiteral(" Please enter quantity not greater than the stock onhand"),
                       ui::vbInformation);
            set(kQuantity, QStringLiteral("1"));
            return false;
        }
    }
    const auto price = text::Money::parse(text(kUnitPrice).trimmed().isEmpty() ? QStringLiteral("0") : text(kUnitPrice));
    if (dept != QLatin1String("MD") && (!price || price->isZero())) {
        ui::MsgBox(QStringLiteral("Unable to proceed Zero Unit Price, Please Contact MIS Department ") + kCrLf +
                       QStringLiteral(" for further instruction!"),
                   ui::vbInformation);
        return false;
    }
    set(kAmount, plainNumber(price.value_or(text::Money()) * *quantity));
    set(kQuantity, typed);
    set(kStat, QStringLiteral("N"));
    return true;
}

bool ChargeEntryGrid::unitPriceStep() {
    const QString typed = editor()->text();
    if (!(text::Val(typed) > 0)) {
        ui::MsgBox(QStringLiteral("Quantity should be greater than Zero!"), ui::vbOKOnly, QStringLiteral("Message"));
        return false;
    }
    if (text::Money::fromText(text(kUnitPrice)) > text::Money::fromText(typed)) {
        ui::MsgBox(QStringLiteral("Quantity should be greater than original value!"));
        editor()->setText(text(kUnitPrice));
        return false;
    }
    set(kUnitPrice, typed);
    set(kAmount, plainNumber(text::Money::fromText(typed) * text::Val(text(kQuantity))));
    const QString dept = text(kDept).trimmed();
    if (dept == QLatin1String("MD")) LockedColumns[kQuantity] = false;
    else if (dept != QLatin1String("KS")) LockedColumns[kUnitPrice] = true;
    ComputeGrandTotal();
    return true;
}

bool ChargeEntryGrid::statStep() {
    set(kStat, editor()->text());
    if (text(kStat) != QLatin1String("N") && text(kStat) != QLatin1String("Y")) {
        ui::MsgBox(QStringLiteral("Invalid Stat Code!"), ui::vbOKOnly | ui::vbQuestion, QStringLiteral("Information"));
        set(kStat, QStringLiteral("N"));
        return false;
    }
    if (text(kStat) == QLatin1String("Y")) {
        QList<ChargeLine> all = lines();
        applyStatSurcharge(all, loadStatRate(), session::state().HemoPackageId.trimmed());
        for (int i = 0; i < all.size(); ++i) {
            m_grid->setTextMatrix(i + 1, kAmount, all[i].amount);
            m_grid->setTextMatrix(i + 1, kStat, all[i].stat);
        }
    }
    return true;
}

} // namespace charging
