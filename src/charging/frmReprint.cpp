/*
 * Looks up a patient's stay by number, lists its charges in a grid and prints the slip of the
 * current row. Enter in the number box starts the path: the lookup fills the patient boxes and
 * m_admissionNo, LoadPatientCharges reads the charges for that number, and cmdPrint_Click takes
 * slip, date and encoder from the grid. The grid is the working store, so its column numbers are
 * shared by loading, printing and DumpChargeSlip. PrintChargeSlipWithFormulas depends on the
 * fields an earlier cmdPrint_Click and lookup have set.
 */
#include "frmReprint.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "patients/clsOutpatientSearch.h"
#include "platform/components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "platform/reporting/Dialogs.h"
#include "platform/reporting/Report.h"
#include "platform/text/Format.h"
#include "platform/ui/BoxKeys.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "reports/ReportHelpers.h"
#include "session/CommandStrings.h"
#include "session/Session.h"

namespace {

constexpr auto kChargesByPatient = "Hemodialysis..spKidney_ChargesbyPatient";
constexpr auto kDumpChargeSlip = "REPORTS..spGlobal_DumpChargeSlip";
constexpr auto kEmployee = "select LastName, FirstName from PASSWORD..tbPasswordMain where EmployeeID = ?";

// The label sits 30 units below the box's top so that its text lines up with the box. For
// "txtIDnum" at 720 the label is named "lbltxtIDnum" and placed at 750.
QLineEdit* boxWithLabel(QWidget* parent, const char* name, const char* caption, int top) {
    auto* l = ui::make<QLabel>(parent, QStringLiteral("lbl") + QLatin1String(name), 120, top + 30, 1500, 255);
    l->setText(QString::fromLatin1(caption));
    return ui::make<QLineEdit>(parent, QLatin1String(name), 1700, top, 3000, 315);
}

} // namespace

frmReprint::frmReprint(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmReprint"));
    setWindowTitle(QStringLiteral("Reprint Charge Slip"));
    setModal(true);
    setFixedSize(ui::twips(11400), ui::twips(7200));
    auto* frame = ui::make<QGroupBox>(this, QStringLiteral("Frame1"), 120, 120, 4900, 3000);
    frame->setTitle(QStringLiteral("Search Patient"));
    ui::make<QLabel>(frame, QStringLiteral("lblPatientCode"), 120, 330, 1500, 255)->setText(QStringLiteral("Patient Code:"));
    cmbPatientCode = ui::make<QComboBox>(frame, QStringLiteral("cmbPatientCode"), 1700, 300, 3000, 315);
    cmbPatientCode->addItems({QStringLiteral("Inpatient"), QStringLiteral("Outpatient")});
    txtIDnum = boxWithLabel(frame, "txtIDnum", "Admission No.:", 720);
    txtHospNum = boxWithLabel(frame, "txtHospNum", "Hospital No.:", 1140);
    txtLastName = boxWithLabel(frame, "txtLastName", "Last Name:", 1560);
    txtFirstName = boxWithLabel(frame, "txtFirstName", "First Name:", 1980);
    txtMiddleName = boxWithLabel(frame, "txtMiddleName", "Middle Name:", 2400);
    auto* charges = ui::make<QGroupBox>(this, QStringLiteral("Frame2"), 120, 3240, 11160, 3300);
    charges->setTitle(QStringLiteral("Charges"));
    grdTable = ui::make<ui::FlexGrid>(charges, QStringLiteral("grdTable"), 120, 300, 10920, 2880);
    cmdPrint = ui::make<QPushButton>(this, QStringLiteral("cmdPrint"), 8400, 6600, 1300, 495);
    cmdPrint->setText(QStringLiteral("&Print"));
    // Stays off until a lookup has brought charges, since cmdPrint_Click reads its slip from the
    // current grid row.
    cmdPrint->setEnabled(false);
    cmdClose = ui::make<QPushButton>(this, QStringLiteral("cmdClose"), 9800, 6600, 1300, 495);
    cmdClose->setText(QStringLiteral("Close"));

    // Enter (13) is zeroed once handled and starts the lookup. The second handler turns typed
    // small letters into capitals by subtracting 32, so 'a' (97) becomes 'A' (65).
    ui::routeBoxKeys(txtIDnum, [this](int& code, int) {
        if (code == 13) {
            code = 0;
            txtIDnum_Enter();
        }
    }, [](int& key) { if (key >= 'a' && key <= 'z') key -= 32; });
    // The blank row shown when a stay has no charges has no reference number, so moving onto it
    // turns Print off.
    connect(grdTable, &ui::FlexGrid::RowColChange, this,
            ui::guarded([this] { cmdPrint->setEnabled(!grdTable->TextMatrix(grdTable->Row(), 1).isEmpty()); }));
    // A double-click does not pass through the button, so its enabled state is tested here to keep
    // both ways of printing under the same condition.
    connect(grdTable, &ui::FlexGrid::DblClick, this, ui::guarded([this] { if (cmdPrint->isEnabled()) cmdPrint_Click(); }));
    connect(cmdPrint, &QPushButton::clicked, this, ui::guarded(this, &frmReprint::cmdPrint_Click));
    connect(cmdClose, &QPushButton::clicked, this, ui::guarded(this, &QDialog::reject));
}

// The two kinds of stay use different search objects but must both leave m_patientName, m_company
// and m_admissionNo set, because LoadPatientCharges and the formula slip read those fields. A
// number that is not validated returns before any of them changes, so the charges listed before
// stay in the grid.
void frmReprint::txtIDnum_Enter() {
    if (cmbPatientCode->currentText() == QLatin1String("Outpatient")) {
        clsOutpatientSearch& search = SharedOutpatientSearch();
        if (!search.ValidatePatient(txtIDnum->text(), this)) return;
        // The box is rewritten with the number the search returned, which replaces what was typed.
        txtIDnum->setText(search.IDNumber());
        txtHospNum->setText(search.HospitalNumber());
        txtLastName->setText(search.LastName());
        txtFirstName->setText(search.FirstName());
        txtMiddleName->setText(search.MiddleName());
        m_patientName = search.LastName() + QStringLiteral(", ") + search.FirstName();
        m_company = search.Company();
        m_admissionNo = search.IDNumber();
    } else {
        // The inpatient search belongs to the signed-in user's object, so without a current user
        // there is nothing to search with.
        if (!session::state().CurrentUser) return;
        auto& search = session::state().CurrentUser->lumoraclasses().clsPatientSearch;
        if (!search.ValidateAdmission(txtIDnum->text())) {
            cmdPrint->setEnabled(false);
            return;
        }
        txtIDnum->setText(search.Admission.IDNumber);
        txtHospNum->setText(search.Admission.HospitalNumber);
        txtLastName->setText(search.Admission.Patient.LastName);
        txtFirstName->setText(search.Admission.Patient.FirstName);
        txtMiddleName->setText(search.Admission.Patient.MiddleName);
        cmdPrint->setEnabled(true);
        const auto& patient = search.Admission.Patient;
        // An inpatient's name carries the middle name, as "LAST, FIRST MIDDLE"; the outpatient
        // branch stops at "LAST, FIRST".
        m_patientName = patient.LastName + QStringLiteral(", ") + patient.FirstName + QLatin1Char(' ') + patient.MiddleName;
        m_company = search.Admission.Account.Company;
        m_admissionNo = search.Admission.IDNumber;
    }
    setCursor(Qt::WaitCursor);
    LoadPatientCharges();
    unsetCursor();
    grdTable->setFocus();
}

// Needs m_admissionNo set beforehand. The columns are read back by number: cmdPrint_Click takes 1,
// 2 and 7, and DumpChargeSlip takes 1, 3, 4, 5, 6 and 8. Moving a column here means changing both
// of them.
void frmReprint::LoadPatientCharges() {
    const auto rs = session::db().call(kChargesByPatient, {m_admissionNo});
    grdTable->Clear();
    grdTable->setFixedRows(1);
    grdTable->setFixedCols(1);
    grdTable->setCols(9);
    // One heading row plus one row for each charge, but at least two, so that a row remains under
    // the heading: 0 charges give 2 rows, 5 charges give 6.
    grdTable->setRows(std::max(2, rs.RecordCount() + 1));
    const char* headings[] = {"", "REF. #", "DATE", "CODE", "DESCRIPTION", "QTY", "AMOUNT", "ENCODER", ""};
    // The last width is 0: the revenue code is kept in the row for DumpChargeSlip without being
    // shown.
    const int widths[] = {200, 1000, 2000, 1000, 3000, 1000, 1000, 1000, 0};
    for (int c = 0; c < 9; ++c) {
        grdTable->setTextMatrix(0, c, QString::fromLatin1(headings[c]));
        grdTable->setColWidth(c, widths[c]);
    }
    for (int r = 0; r < rs.RecordCount(); ++r) {
        auto v = [&](const char* field) { return rs.value(r, QString::fromLatin1(field)); };
        grdTable->setTextMatrix(r + 1, 1, v("RefNum").toString());
        // The text begins with the ten characters of mm/dd/yyyy, which cmdPrint_Click cuts out as
        // the charge date; another date format here would break that cut.
        grdTable->setTextMatrix(r + 1, 2, text::Format(v("TransDate"), QStringLiteral("mm/dd/yyyy hh:mmAM/PM")));
        grdTable->setTextMatrix(r + 1, 3, v("ItemID").toString());
        grdTable->setTextMatrix(r + 1, 4, v("Description").toString());
        // A zero or null quantity or amount shows as a blank cell. DumpChargeSlip sends these cell
        // texts on, so the blank and the rounding done here reach the print table too.
        grdTable->setTextMatrix(r + 1, 5, v("Quantity").toDouble() == 0 ? QString() : text::Format(v("Quantity"), QStringLiteral("0")));
        grdTable->setTextMatrix(r + 1, 6, v("Amount").toDouble() == 0 ? QString() : text::Format(v("Amount"), QStringLiteral("0.00")));
        grdTable->setTextMatrix(r + 1, 7, v("UserId").toString());
        grdTable->setTextMatrix(r + 1, 8, v("RevenueID").toString());
    }
    // Replaces whatever state the lookup or the row changes during the fill gave the button.
    cmdPrint->setEnabled(rs.RecordCount() > 0);
}

void frmReprint::cmdPrint_Click() {
    const session::State& s = session::state();
    const int row = grdTable->Row();
    // The slip number, date and encoder are kept in fields, not locals, because
    // PrintChargeSlipWithFormulas and DumpChargeSlip use them after this method has ended.
    m_slip = grdTable->TextMatrix(row, 1);
    m_chargeDate = grdTable->TextMatrix(row, 2).left(10);
    m_encoder = grdTable->TextMatrix(row, 7);
    const QString employee = s.CurrentUser ? s.CurrentUser->EmployeeName() : QString();
    if (OpenReport(ReportFilePath(QStringLiteral("HemoChargeSlip_New.RPT")),
                   {m_slip, txtIDnum->text(), QStringLiteral("KM"), employee, s.HospitalName, s.HospitalAddress}))
        ShowReportViewer(false, QStringLiteral("Print ChargeSlip"), false);
}

void frmReprint::PrintChargeSlipWithFormulas() {
    session::State& s = session::state();
    try {
        if (!OpenReport(ReportFilePath(QStringLiteral("ChargeSlip.rpt")), {}))
            return;
        // The tables are logged on before render() below, which reads their rows into the pages.
        for (reporting::DatabaseTable* table : s.CurrentReport->DatabaseTables())
            LogOnReportTable(*table, QStringLiteral("REPORTS"));
        const QString employee = s.CurrentUser ? s.CurrentUser->EmployeeCode() : QString();
        const QList<QPair<QString, QString>> formulas{
            {"TITLE", s.DepartmentName.toUpper() + QStringLiteral(" CC NO. ") + m_slip},
            {"PATIENT", m_patientName},
            {"COMPANY", m_company},
            {"ADMNO", m_admissionNo},
            {"ISSUER", GetEmployeeName(m_encoder)},
            {"REMARKS", QStringLiteral("/")},
            {"USERID", employee},
            {"CHARGEDATE", m_chargeDate}};
        // Report fields are matched by name without regard to case, the names in the list being
        // capitals already. A field that has no entry in the list keeps the text it has in the
        // report.
        for (reporting::FormulaField* field : s.CurrentReport->FormulaFields())
            for (const auto& [name, text] : formulas)
                if (field->Name().toUpper() == name)
                    field->SetText(text);
        // Declared outside the block so that the finished pages outlive the transaction and can be
        // printed after it.
        std::shared_ptr<const reporting::PagedReport> slip;
        {
            // The copied lines are this print's alone: they are read into its pages
            // inside one transaction that is then undone, so no other print sees them
            // and none stays behind.
            db::Transaction tx(session::db());
            // Must stand between the opening of the transaction and render(): filled earlier, the
            // rows would not be undone with it; filled later, the pages would lack them.
            DumpChargeSlip();
            slip = s.CurrentReport->render();
        }
        // Printed once the transaction is undone: nothing waits on it while the printer works.
        reporting::printDirect(*slip);
    } catch (const db::Error& e) {   // a report's errors too
        ui::MsgBox(e.message(), ui::IconCritical);
    }
    // Reached after a print and after a caught error alike, so the session does not hold on to
    // this report.
    s.CurrentReport.reset();
}

// Copies the grid's rows of the kept slip into the formula slip's print table.
void frmReprint::DumpChargeSlip() {
    setCursor(Qt::WaitCursor);
    session::EmptyHook();
    const QString employee = session::state().CurrentUser ? session::state().CurrentUser->EmployeeCode() : QString();
    for (int r = 1; r < grdTable->Rows(); ++r) {
        // A slip can cover several grid rows, one for each charge, so the whole grid is scanned
        // and the rows with the same reference number are copied. Row 0 holds the headings, hence
        // the start at 1.
        if (grdTable->TextMatrix(r, 1) != m_slip) continue;
        // The slip's code column reads revenue code and item code run together ("HDHD001").
        session::db().call(kDumpChargeSlip,
                           {grdTable->TextMatrix(r, 8) + grdTable->TextMatrix(r, 3),
                            grdTable->TextMatrix(r, 4), grdTable->TextMatrix(r, 5), QString(),
                            grdTable->TextMatrix(r, 6), employee});
    }
    unsetCursor();
}

// An ID that is not found gives an empty string, which leaves the slip's issuer blank instead of
// stopping the print.
QString frmReprint::GetEmployeeName(const QString& employeeId) {
    const auto rs = session::db().query(kEmployee, {employeeId});
    return rs.Eof() ? QString() : rs.text("LastName") + QStringLiteral(", ") + rs.text("FirstName");
}
