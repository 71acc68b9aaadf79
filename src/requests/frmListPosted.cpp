/*
 * Lists the medicines or supplies posted to one admission, totals them and prints the list, a drug
 * profile or a returned line's credit memo. The caller sets the admission number and the mode
 * before exec, which loads the data and then shows the window. cmdFind_Click loads the patient,
 * fills the labels and the grid, and has the totals computed from the grid's cells. The prints
 * read the admission number from txtFind and the totals from their labels, so those controls hold
 * working data even where they are hidden. Reprinting a memo first rebuilds its print lines in the
 * database, then opens the report.
 */
#include "frmListPosted.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

#include "platform/components/Pavrello_Patient.h"
#include "platform/components/Talvex_clsDrug.h"
#include "platform/components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "platform/text/Format.h"
#include "platform/text/Val.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "requests/PatientInfoFrame.h"
#include "requests/ReturnSend.h"
#include "reports/ReportHelpers.h"
#include "session/CommandStrings.h"
#include "session/Session.h"
#include "session/SharedComponents.h"

namespace {

// Zero-based grid columns: the transaction kind, the amount that is totalled, and a hidden last
// column whose text serves as the row's tooltip.
constexpr int kKindColumn = 5, kAmountColumn = 7, kToolTipColumn = 13;
constexpr auto kSuppliesHeader =
    "<Trans. Date |<Ref. # |<Issued by |<Supply Name |<Item Code |<Transaction |<Quantity |<Encoder";
constexpr auto kMedicinesHeader =
    "<Trans. Date |<Ref. # |<Issued by |<Drug Name |<Drug Code |<Transaction |<Quantity |<Encoder";
constexpr auto kSenior = "select PharmaSeniorDiscounted from Patient_Data..tbPatient where IdNum = ?";
// The send's own remarks: a revoked line's reversal carries its own.
constexpr auto kAdjustRemarks = "select coalesce(Remarks, '') as Remarks from Billing..tbBillAdjustInfo "
                                "where Refnum = ? and Amount >= 0 order by AdjustID";

QString amount(double v) { return text::Format(v, QStringLiteral("###,###,##0.00")); }

} // namespace

frmListPosted::frmListPosted(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmListPosted"));
    setWindowTitle(QStringLiteral("List of Posted Medicines ( INPATIENT )"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    setFixedSize(ui::twips(10905), ui::twips(6405));

    // The first number of each entry is the label's index in lblPatInfo, not its place on screen:
    // 7 is the admission number and 0 the hospital number. cmdFind_Click and the drug profile use
    // these indexes, so they must change together.
    fraPatInfo = requests::makePatientInfoFrame(
        this, 120, 60, 10665, 1290,
        {{7, "&Admission No.", 120, 240, 1140, 1800}, {1, "Name", 3300, 240, 1140, 5700},
         {0, "Hospital No.", 120, 570, 1140, 1800},   {2, "Doctor", 3300, 570, 1140, 5700},
         {4, "Room No.", 120, 900, 1140, 1800},       {3, "Station", 3300, 900, 1140, 2900},
         {5, "Age", 7400, 900, 1140, 900},            {6, "Sex", 9500, 900, 600, 500}},
        lblPatInfo);

    fraList = ui::make<QGroupBox>(this, QStringLiteral("fraList"), 120, 1440, 10665, 3720);
    fraList->setTitle(QStringLiteral("&List of Posted Medicines"));
    flexMSHList = ui::make<ui::FlexGrid>(fraList, QStringLiteral("flexMSHList"), 120, 240, 10425, 3360);
    flexMSHList->setMouseTracking(true);

    const char* totals[] = {"Total Posted:", "Total Returned:", "Total Adjusted:", "Total:"};
    // The addresses of the label members let one loop create the captions and store the value
    // labels. The three arrays must stay in the same order; the second pair, at i = 1, has its
    // caption at 2760 and its value at 3960.
    QLabel** values[] = {&lblTotalPosted, &lblTotalReturn, &lblAdjusted, &lblTotal};
    const char* names[] = {"lblTotalPosted", "lblTotalReturn", "lblAdjusted", "lblTotal"};
    for (int i = 0; i < 4; ++i) {
        auto* caption = ui::make<QLabel>(this, ui::indexedName("lblTotalCaption", i), 120 + i * 2640, 5280, 1200, 285);
        caption->setText(QString::fromLatin1(totals[i]));
        *values[i] = ui::make<QLabel>(this, QString::fromLatin1(names[i]), 1320 + i * 2640, 5280, 1320, 285);
        (*values[i])->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    lblDiscount = ui::make<QLabel>(this, QStringLiteral("lblDiscount"), 120, 5640, 1200, 285);
    lblDiscount->hide();

    // Hidden and disabled, yet it holds the admission number that the search and the prints read.
    txtFind = ui::make<QLineEdit>(this, QStringLiteral("txtFind"), 120, 5880, 1800, 315);
    txtFind->hide();
    txtFind->setEnabled(false);
    cmdFind = ui::make<QPushButton>(this, QStringLiteral("cmdFind"), 2040, 5880, 480, 315);
    cmdFind->hide();
    cmdFind->setEnabled(false);
    chkSenior = ui::make<QCheckBox>(this, QStringLiteral("chkSenior"), 2640, 5880, 1600, 315);
    chkSenior->setText(QStringLiteral("&Senior Citizen"));
    chkSenior->hide();

    cdmPrintPosted = ui::make<QPushButton>(this, QStringLiteral("cdmPrintPosted"), 4560, 5880, 1500, 420);
    cdmPrintPosted->setText(QStringLiteral("&Print List"));
    cdmPrintPosted->setToolTip(QStringLiteral("Print Posted Drugs"));
    cmdDrugProfile = ui::make<QPushButton>(this, QStringLiteral("cmdDrugProfile"), 6120, 5880, 1700, 420);
    cmdDrugProfile->setText(QStringLiteral("Print &Drug Profile"));
    cmdDrugProfile->setToolTip(QStringLiteral("Print Posted Drugs"));
    cmdPrint = ui::make<QPushButton>(this, QStringLiteral("cmdPrint"), 7920, 5880, 1400, 420);
    cmdPrint->setText(QStringLiteral("&Reprint CM"));
    cmdPrint->setToolTip(QStringLiteral("Print Charge Slip/Credit Memo"));
    cmdPrint->setEnabled(false);
    cmdClose = ui::make<QPushButton>(this, QStringLiteral("cmdClose"), 9420, 5880, 1360, 420);
    cmdClose->setText(QStringLiteral("&Close"));
    cmdClose->setToolTip(QStringLiteral("Close this Window"));
    // Inside a QDialog push buttons are auto-default, so Enter could press one of them; with this
    // off, Enter in txtFind reaches only its own returnPressed handler.
    for (QPushButton* b : {cdmPrintPosted, cmdDrugProfile, cmdPrint, cmdClose, cmdFind}) b->setAutoDefault(false);

    connect(cmdFind, &QPushButton::clicked, this, ui::guarded(this, &frmListPosted::cmdFind_Click));
    connect(txtFind, &QLineEdit::textChanged, this, ui::guarded([this] { cmdFind->setEnabled(true); }));
    connect(txtFind, &QLineEdit::returnPressed, this, ui::guarded(this, &frmListPosted::cmdFind_Click));
    connect(cmdPrint, &QPushButton::clicked, this, ui::guarded(this, &frmListPosted::cmdPrint_Click));
    connect(cdmPrintPosted, &QPushButton::clicked, this, ui::guarded(this, &frmListPosted::cdmPrintPosted_Click));
    connect(cmdDrugProfile, &QPushButton::clicked, this, ui::guarded(this, &frmListPosted::cmdDrugProfile_Click));
    connect(cmdClose, &QPushButton::clicked, this, ui::guarded(this, &QDialog::reject));
    connect(flexMSHList, &ui::FlexGrid::Click, this, ui::guarded(this, &frmListPosted::flexMSHList_Click));
    connect(flexMSHList, &ui::FlexGrid::EnterCell, this, ui::guarded([this] { HighlightPostedCell(true); }));
    connect(flexMSHList, &ui::FlexGrid::LeaveCell, this, ui::guarded([this] { HighlightPostedCell(false); }));
    // Mouse moves over the cells arrive at the viewport rather than at the grid itself, so the
    // tooltip filter is installed there.
    flexMSHList->viewport()->installEventFilter(this);
}

// Loading here rather than in the constructor lets the admission number and the mode be set in
// between, and reads the list again for each showing.
int frmListPosted::exec() {
    Form_Load();
    return QDialog::exec();
}

void frmListPosted::Form_Load() {
    FormatPostedGrid();
    if (!m_idNum.isEmpty()) {
        // This also fires textChanged, which enables cmdFind; cmdFind_Click disables it again once
        // the patient is found.
        txtFind->setText(m_idNum.trimmed());
        txtFind->setEnabled(false);
        cmdFind_Click();
    }
    // cmdFind_Click enables the box when it finds rows, so this has to follow it.
    chkSenior->setEnabled(false);
    updatePrintButtons();
}

// Resets the grid to headings and one blank row for the current mode. It runs at load, when a
// patient is cleared and when nothing was posted, so callers may count on fourteen columns and a
// row 1.
void frmListPosted::FormatPostedGrid() {
    flexMSHList->Clear();
    const QString title = m_isCSRMode ? QStringLiteral("List of Posted Supplies") : QStringLiteral("List of Posted Medicines");
    setWindowTitle(title);
    fraList->setTitle(title);
    flexMSHList->setFixedRows(1);
    flexMSHList->setFixedCols(0);
    // The header titles the first eight columns; the list holds fourteen, the last two hidden.
    flexMSHList->setFormatString(QString::fromLatin1(m_isCSRMode ? kSuppliesHeader : kMedicinesHeader));
    flexMSHList->setCols(14);
    flexMSHList->setRows(2);
    // One eleventh of the grid's width in twips is the unit for the columns: a width of 10425
    // gives about 948. The visible columns add up to more than the grid, so the list scrolls
    // sideways.
    const int u = int(std::lround(ui::toTwips(flexMSHList->width()) / 11.0));
    const int widths[] = {u, u + 100, 3 * u - 100, 3 * u - 100, u, u + 100, u, u, u, 3 * u - 100, 3 * u - 100, u, 0, 0};
    for (int c = 0; c < 14; ++c) flexMSHList->setColWidth(c, widths[c]);
    // Replaces the first width from the table above, giving the date column 200 twips more than
    // one unit.
    flexMSHList->setColWidth(0, u + 200);
    flexMSHList->setColKind(0, ui::ColumnKind::Date);
    flexMSHList->setColKind(6, ui::ColumnKind::Amount);
    flexMSHList->setColKind(kAmountColumn, ui::ColumnKind::Amount);
}

// Empties everything shown for the previous patient, including txtFind, so a caller must keep its
// own copy of the number it is looking for.
void frmListPosted::ClearPostedPatient() {
    txtFind->clear();
    for (QLabel* l : lblPatInfo) l->clear();
    for (QLabel* l : {lblTotalPosted, lblTotalReturn, lblAdjusted, lblTotal}) l->clear();
    m_hospNum.clear();
    FormatPostedGrid();
}

void frmListPosted::cmdFind_Click() {
    const QString find = txtFind->text().trimmed();
    if (find.isEmpty()) return;
    try {
        Pavrello::Patient& p = session::PatientComponent();
        // An unknown number returns before anything is cleared, so the patient and list already
        // shown stay as they were.
        if (!p.LoadInfo(find)) {
            ui::MsgBox(QStringLiteral("Patient number not found."), ui::IconInformation, QStringLiteral("Notification"));
            if (txtFind->isVisible() && txtFind->isEnabled()) txtFind->setFocus();
            return;
        }
        ClearPostedPatient();
        // Painting is held back while the grid is filled. Both the catch and the normal end turn
        // it on again; a new return in between would have to do the same.
        flexMSHList->setRedraw(false);
        // The leading blank is only padding for display, which is why later uses of this text trim
        // it.
        txtFind->setText(QStringLiteral(" ") + p.AdmissionNumber);
        lblPatInfo[7]->setText(QStringLiteral(" ") + p.AdmissionNumber);
        lblPatInfo[0]->setText(QStringLiteral(" ") + p.HospitalNumber);
        lblPatInfo[4]->setText(QStringLiteral(" ") + p.RoomNumber + QStringLiteral(" - ") + p.Room);
        lblPatInfo[1]->setText(QStringLiteral(" ") + p.PatientName);
        lblPatInfo[2]->setText(QStringLiteral(" ") + p.Doctor);
        lblPatInfo[3]->setText(QStringLiteral(" ") + p.StationID + QStringLiteral(" - ") + p.Station);
        lblPatInfo[5]->setText(QStringLiteral(" ") + p.Age);
        lblPatInfo[6]->setText(QStringLiteral(" ") + p.Sex.left(1));
        m_hospNum = p.HospitalNumber;
        // This must come after txtFind is written, because each change of its text enables the
        // button.
        cmdFind->setEnabled(false);
        Talvex::clsDrug& drug = session::DrugComponent();
        // The mode chooses supplies or medicines; both results go through the same columns and
        // totals.
        const auto rs = m_isCSRMode ? drug.ListPostedCSR(txtFind->text().trimmed(), 2)
                                    : drug.ListPostedDrugs(txtFind->text().trimmed(), 2);
        if (rs.RecordCount() == 0) {
            FormatPostedGrid();
            chkSenior->setEnabled(false);
        } else {
            // The new rows go in under the headings that FormatPostedGrid has set.
            flexMSHList->setRecordset(rs, ui::FlexGrid::Headers::Keep);
            chkSenior->setEnabled(true);
            ComputePostedTotals();
        }
        // The discount flag is read for the admission whether or not anything was posted; no row
        // counts as not discounted.
        const auto senior = session::db().query(kSenior, {p.AdmissionNumber.trimmed()});
        chkSenior->setChecked(!senior.Eof() && senior.flag("PharmaSeniorDiscounted"));
    } catch (const db::Error& e) {
        flexMSHList->setRedraw(true);
        ui::MsgBox(e.message(), ui::IconCritical);
        return;
    }
    flexMSHList->setRedraw(true);
    flexMSHList->setRow(1);
    flexMSHList->setCol(0);
    // Focus moves to the list only when no admission number was preset by the caller.
    if (m_idNum.isEmpty() && flexMSHList->isEnabled()) flexMSHList->setFocus();
    HighlightPostedCell(true);
    updatePrintButtons();
}

void frmListPosted::ComputePostedTotals() {
    m_posted = m_returned = m_adjusted = 0;
    for (int r = 1; r < flexMSHList->Rows(); ++r) {
        const QString kind = flexMSHList->TextMatrix(r, kKindColumn).trimmed().toUpper();
        // The thousands separators are removed first, so that 1,250.50 is read as 1250.50 and not
        // cut short at the comma.
        const double value = text::Val(flexMSHList->TextMatrix(r, kAmountColumn).remove(QLatin1Char(',')));
        if (kind == QLatin1String("ISSUED"))
            m_posted += value;
        else if (kind == QLatin1String("ADJUSTED"))
            m_adjusted += value;
        else
            m_returned += value;
    }
    lblTotalPosted->setText(amount(m_posted));
    lblTotalReturn->setText(amount(m_returned));
    lblAdjusted->setText(amount(m_adjusted));
    lblTotal->setText(amount(m_posted - m_adjusted - m_returned));
}

// Colours the grid's current cell. EnterCell calls it with true and LeaveCell with false, so the
// mark follows the cursor and the cell left behind returns to the base colour.
void frmListPosted::HighlightPostedCell(bool selected) {
    if (flexMSHList->Rows() <= 1) return;
    flexMSHList->setCellBackColor(selected ? palette().color(QPalette::ToolTipBase) : palette().color(QPalette::Base));
    flexMSHList->setCellForeColor(palette().color(QPalette::Text));
}

void frmListPosted::flexMSHList_Click() {
    const int row = flexMSHList->Row();
    // Only a returned line has a credit memo to reprint; row 0 is the heading.
    cmdPrint->setEnabled(row >= 1 && flexMSHList->TextMatrix(row, kKindColumn).trimmed() == QLatin1String("Returned"));
}

bool frmListPosted::eventFilter(QObject* watched, QEvent* event) {
    if (watched == flexMSHList->viewport() && event->type() == QEvent::MouseMove) {
        const int row = flexMSHList->MouseRow();
        // The pointer can be over the heading or outside the rows, and then the last tooltip is
        // left unchanged. The event still goes on to the base class below.
        if (row >= 1 && row < flexMSHList->Rows()) flexMSHList->setToolTip(flexMSHList->TextMatrix(row, kToolTipColumn));
    }
    return QDialog::eventFilter(watched, event);
}

// The list's prints are offered while it has rows.
void frmListPosted::updatePrintButtons() {
    // An empty list still has its blank row 1, so the row count alone proves nothing; the item
    // code in column 4 shows whether that row is real.
    const bool rows = flexMSHList->Rows() > 1 && !flexMSHList->TextMatrix(1, 4).trimmed().isEmpty();
    cdmPrintPosted->setEnabled(rows);
    cmdDrugProfile->setEnabled(rows);
}

void frmListPosted::cmdPrint_Click() {
    // The button is off while the memo is prepared, and the row's kind is tested again below
    // because the current row decides what is printed.
    cmdPrint->setEnabled(false);
    const int row = flexMSHList->Row();
    if (row >= 1 && flexMSHList->TextMatrix(row, kKindColumn).trimmed() == QLatin1String("Returned")) {
        try {
            GetChargeRecords(txtFind->text().trimmed(), flexMSHList->TextMatrix(row, 1).trimmed(), 1);
        } catch (const db::Error& e) {
            ui::MsgBox(e.message(), ui::IconCritical);
        }
    }
    cmdPrint->setEnabled(true);
}

// Joins an item's names into one printed description without repeating any already in it. Generic
// name Amoxicillin, description 500 mg tablet and drug name ABC give "Amoxicillin 500 mg tablet
// (ABC)"; without a generic name the result is "ABC 500 mg tablet".
QString creditMemoDescription(const QString& drugName, const QString& description, const QString& genericName) {
    const QString name = drugName.trimmed(), generic = genericName.trimmed();
    QString text = description.trimmed();
    // A blank part counts as held, so no stray space or empty brackets are added. The lambda
    // captures text by reference and so tests it as it stands at each call.
    const auto holds = [&text](const QString& part) { return part.isEmpty() || text.contains(part, Qt::CaseInsensitive); };
    // A description that already names the drug would otherwise print it twice.
    if (generic.isEmpty()) {
        if (!holds(name)) text = (name + QLatin1Char(' ') + text).trimmed();
        return text;
    }
    if (!holds(generic)) text = (generic + QLatin1Char(' ') + text).trimmed();
    // Tested after the generic name was added, so a drug name equal to the generic one is not
    // printed again in brackets.
    if (!holds(name)) text += QStringLiteral(" (") + name + QLatin1Char(')');
    return text;
}

// Rebuilds the print lines of one memo or adjustment and opens its slip. Database errors are left
// to the caller, as cmdPrint_Click does with its catch. A slipKind of 1 means the credit memo;
// other values choose the adjustment slip.
void frmListPosted::GetChargeRecords(const QString& idNum, const QString& refNum, int slipKind) {
    db::Connection& c = session::db();
    const auto lines = c.call(QStringLiteral("Inventory.dbo.Pharma_GetCMPrint"), {idNum.trimmed(), refNum.trimmed()});
    if (lines.RecordCount() == 0) return;
    // The reason is the return's, kept with every line (an item of a package has
    // no bill adjustment); a memo returned before that reads its adjustment's.
    QString remarks;
    // The first line with a non-blank reason supplies the remark for the whole memo.
    for (int i = 0; i < lines.RecordCount() && remarks.isEmpty(); ++i)
        remarks = lines.value(i, QStringLiteral("Reason")).toString().trimmed();
    if (remarks.isEmpty()) {
        // The oldest adjustment by AdjustID is used, and a slip with none prints a blank remark.
        const auto adjusted = c.query(kAdjustRemarks, {refNum.trimmed()});
        remarks = adjusted.Eof() ? QString() : adjusted.text("Remarks");
    }
    const QString dispenser = lines.text("DispenserName"), encoder = lines.text("Encoder");
    const session::State& s = session::state();
    // The print lines are kept per employee: the erase, the appends and the report must all use
    // this same code. Without a signed-in user object, the code kept in the session serves.
    const QString employee = s.CurrentUser ? s.CurrentUser->EmployeeCode() : s.SignedInEmployeeCode;
    {
        // The print lines are rebuilt all or none.
        db::Transaction tx(c);
        // The old lines go first, otherwise each reprint would add the memo's items once more.
        session::EraseCreditMemo(employee, txtFind->text().trimmed(), refNum.trimmed());
        Talvex::clsDrug& drug = session::DrugComponent();
        for (int i = 0; i < lines.RecordCount(); ++i) {
            const QString item = lines.value(i, QStringLiteral("ItemID")).toString();
            // The search also fills the drug fields read below, so it must succeed before they are
            // used; an item it does not find gets no print line. The code passed follows the
            // window's mode.
            if (!drug.SearchDrug(item, m_isCSRMode ? QStringLiteral("21") : QStringLiteral("20"))) continue;
            QString description = creditMemoDescription(drug.DrugName, drug.Description, drug.GenericName);
            if (drug.Classification.ClassificationCode == QLatin1String("I"))
                description += QStringLiteral(" (") + drug.Classification.Classification + QStringLiteral(")");
            // An item of a package was billed in the package: its line credits nothing and says why.
            const QString slip = lines.value(i, QStringLiteral("RefNum")).toString();
            // Asked with the line's own slip number, since the lines of one memo can come from
            // different charge slips.
            const bool packageItem = requests::returnable(c, idNum, slip, item, m_isCSRMode).isPackageItem();
            if (packageItem) description += QStringLiteral(" (PACKAGE ITEM)");
            // The quantity is printed without its sign, so both -3 and 3 appear as 3, while the
            // amount keeps the sign it was stored with.
            session::AppendCreditMemo(employee, refNum, description,
                                      std::abs(lines.value(i, QStringLiteral("Quantity")).toDouble()),
                                      packageItem ? 0.0 : lines.value(i, QStringLiteral("Amount")).toDouble(), slip, 0,
                                      txtFind->text().trimmed());
        }
        // Committed before the report is opened, so that the report finds the complete set of
        // lines.
        tx.commit();
    }
    Pavrello::Patient& p = session::PatientComponent();
    // The shared patient component may hold another patient by now, so it is loaded again for this
    // admission; if that fails, no report is opened.
    if (!p.LoadInfo(idNum)) return;
    // The report takes its values by position, so their order and the empty tenth one must stay.
    // The credit memo slip gets the remark as an eleventh value; the adjustment slip does not.
    QVariantList values{p.PatientName.trimmed(), p.AdmissionNumber.trimmed(), p.RoomNumber.trimmed(),
                        p.HospitalNumber.trimmed(), dispenser.trimmed(), encoder.trimmed(), employee.trimmed(),
                        refNum.trimmed(), p.HospitalNumber.trimmed(), QString()};
    if (slipKind == 1) values << remarks;
    const QString file = slipKind == 1 ? QStringLiteral("CMSlip.rpt") : QStringLiteral("AdjustSlip_2.rpt");
    // The viewer is shown only when the report could be opened.
    if (OpenReport(ReportFilePath(file), values))
        ShowReportViewer(false, slipKind == 1 ? QStringLiteral("Reprint Credit Memo Slip")
                                              : QStringLiteral("Reprint Adjustment Slip"),
                         false);
}

void frmListPosted::cdmPrintPosted_Click() {
    // Turns a total back from its displayed text, removing the separators first; an empty label,
    // as when nothing was posted, counts as 0.
    const auto number = [](const QLabel* l) { return text::Val(l->text().remove(QLatin1Char(','))); };
    // The values are positional here too, with a fixed 0.0 between the returned and the adjusted
    // totals. The last one tells the report whether the list holds supplies (CS) or medicines
    // (PH).
    if (OpenReport(ReportFilePath(QStringLiteral("PostedByIndividual.rpt")),
                   {txtFind->text().trimmed(), number(lblTotalPosted), number(lblTotalReturn), 0.0,
                    number(lblAdjusted), m_hospNum, m_isCSRMode ? QStringLiteral("CS") : QStringLiteral("PH")}))
        ShowReportViewer(false, QStringLiteral("List of Posted Medicines"), false);
}

void frmListPosted::cmdDrugProfile_Click() {
    // The patient details come from the labels by their lblPatInfo index and are trimmed of the
    // blank that cmdFind_Click puts in front. The admission number is passed twice because the
    // report expects it at both positions.
    if (OpenReport(ReportFilePath(QStringLiteral("DrugProfile.rpt")),
                   {txtFind->text().trimmed(), lblPatInfo[1]->text().trimmed(), lblPatInfo[2]->text().trimmed(),
                    txtFind->text().trimmed(), lblPatInfo[4]->text().trimmed(), lblPatInfo[0]->text().trimmed(),
                    lblPatInfo[3]->text().trimmed()}))
        ShowReportViewer(false, QStringLiteral("Drug Profile"), false);
}

// Escape ends in reject, just as the Close button does; other keys keep the dialog's usual
// handling.
void frmListPosted::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}
