/*
 * Lets the user choose a stay by last name, type late charges into a grid and post them as one
 * slip, printed or not. Enter in the name box opens the patient picker, and the chosen stay fills
 * boxes that later supply its numbers to the pricing, the posting and the list of charges. Both
 * save buttons run SaveReceivable, which takes in the open cell, checks the lines, validates the
 * user and then posts. The session state carries the validated user, the current room and the flag
 * that tells the window is open.
 */
#include "frmReceivable.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "charging/ChargeEntryGrid.h"
#include "charging/ChargePosting.h"
#include "charging/PackagePicker.h"
#include "charging/SlipSave.h"
#include "charging/Receivable.h"
#include "charging/frmListPackage.h"
#include "ledger/ReceivableStay.h"
#include "patients/frmARPatients.h"
#include "platform/db/Connection.h"
#include "platform/text/Val.h"
#include "platform/ui/BoxKeys.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/Twips.h"
#include "reports/ReportHelpers.h"
#include "session/Session.h"
#include "session/SharedComponents.h"
#include "session/Tirranel_clshemomain.h"
#include "session/WindowSave.h"
#include "session/frmTransaction_UserValidation.h"

namespace {

// Each row is one text in the form of the design captions, such as "AP - Apparatus". The parameter
// is bound to "Y" by the loading methods.
constexpr auto kDepartments =
    "select RevenueID || ' - ' || ItemName as Department from BUILD_FILE..tbCoRevenueCode where KidneyActive = ? "
    "order by RevenueID";
constexpr auto kRevenueCodes =
    "select RevenueID, ItemName as RevenueName from Build_File..tbCoRevenueCode where KidneyActive = ? order by RevenueID";
constexpr auto kSlipReport = "Chargeslip.RPT";

QLabel* label(QWidget* parent, const QString& name, const QString& caption, int left, int top, int width) {
    auto* l = ui::make<QLabel>(parent, name, left, top, width, 255);
    l->setText(caption);
    return l;
}

QLineEdit* box(QWidget* parent, const QString& name, int left, int top, int width) {
    return ui::make<QLineEdit>(parent, name, left, top, width, 315);
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption, int left, int top) {
    auto* b = ui::make<QPushButton>(parent, name, left, top, 1455, 495);
    b->setText(caption);
    b->setAutoDefault(false);
    return b;
}

} // namespace

frmReceivable::frmReceivable(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmReceivable"));
    ui::keepOpenOnEscape(this);   // Escape drops nothing typed: the window closes by its own buttons
    setWindowTitle(QStringLiteral("Receivable Entry"));
    setModal(true);
    setFixedSize(ui::twips(12300), ui::twips(7500));

    Label1 = label(this, QStringLiteral("Label1"), QStringLiteral("Post Receivable Charges "), 120, 60, 6000);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);

    auto* fraType = ui::make<QGroupBox>(this, QStringLiteral("Frame1"), 120, 360, 3300, 600);
    optType[0] = ui::make<QRadioButton>(fraType, QStringLiteral("optType(0)"), 120, 240, 1500, 285);
    optType[0]->setText(QStringLiteral("Out Patient"));
    optType[1] = ui::make<QRadioButton>(fraType, QStringLiteral("optType(1)"), 1700, 240, 1500, 285);
    optType[1]->setText(QStringLiteral("In Patient"));
    // One option is checked from the start, and radio buttons in one group box exclude each other,
    // so testing optType[0] alone tells outpatient from inpatient everywhere in the window.
    optType[0]->setChecked(true);

    fmSenior = ui::make<QGroupBox>(this, QStringLiteral("fmSenior"), 3600, 360, 2200, 600);
    label(fmSenior, QStringLiteral("Label5"), QStringLiteral("Senior Citizen"), 200, 240, 1800);
    fmSenior->hide();

    label(this, QStringLiteral("Label2"), QStringLiteral(" Last Name "), 120, 1080, 1200);
    txtSname = box(this, QStringLiteral("txtSname"), 1320, 1050, 2400);
    label(this, QStringLiteral("Label3"), QStringLiteral(" First Name  "), 3840, 1080, 1200);
    txtFname = box(this, QStringLiteral("txtFname"), 5040, 1050, 2400);
    label(this, QStringLiteral("Label4"), QStringLiteral(" Middle Name "), 7560, 1080, 1200);
    txtMname = box(this, QStringLiteral("txtMname"), 8760, 1050, 2400);
    label(this, QStringLiteral("Label6"), QStringLiteral(" Hospital #"), 120, 1480, 1200);
    txtHospNum = box(this, QStringLiteral("txtHospNum"), 1320, 1450, 1600);
    label(this, QStringLiteral("Label7"), QStringLiteral(" Admission #"), 3840, 1480, 1200);
    txtIDnum = box(this, QStringLiteral("txtIDnum"), 5040, 1450, 1600);
    // These two boxes are never visible; they hold the room class and room of the stay. context()
    // and cmdListCharges_Click read the room back from txtRoom.
    txtRoomClassID = box(this, QStringLiteral("txtRoomClassID"), 0, 0, 100);
    txtRoom = box(this, QStringLiteral("txtRoom"), 0, 0, 100);
    // txtSname is left editable because it is the search text; a stay that is found overwrites it
    // with the stored last name.
    for (QLineEdit* b : {txtFname, txtMname}) b->setReadOnly(true);
    for (QLineEdit* b : {txtHospNum, txtIDnum, txtRoomClassID, txtRoom}) b->setEnabled(false);
    for (QLineEdit* b : {txtRoomClassID, txtRoom}) b->hide();

    fmeGrid = ui::make<QGroupBox>(this, QStringLiteral("fmeGrid"), 120, 1900, 8400, 4000);
    grdTable = ui::make<ui::FlexGrid>(fmeGrid, QStringLiteral("grdTable"), 60, 200, 8280, 3740);
    // Stays disabled until txtSname_KeyPress has loaded a stay, so charges are not typed before
    // there is a stay to take them.
    fmeGrid->setEnabled(false);
    label(this, QStringLiteral("Label8"), QStringLiteral("Gross Amount:"), 5000, 6000, 1400);
    txtGross = box(this, QStringLiteral("txtGross"), 6500, 5970, 2020);
    txtGross->setReadOnly(true);
    txtGross->setText(QStringLiteral("0.00"));

    // The department panel is filled but, as designed, never shown.
    fraDepartment = ui::make<QGroupBox>(this, QStringLiteral("fraDepartment"), 8700, 1900, 3400, 1800);
    fraDepartment->setTitle(QStringLiteral("Department Codes"));
    const char* const designCaptions[] = {"AP - Apparatus", "OX - Oxygen", "", "", ""};
    // The tops step by 300, from 240 for label 0 to 1440 for label 4, which with a height of 255
    // ends at 1695, inside the box's 1800.
    for (int i = 0; i < 5; ++i)
        lblDept[size_t(i)] = label(fraDepartment, QStringLiteral("lblDept(%1)").arg(i), QString::fromLatin1(designCaptions[i]),
                                   120, 240 + i * 300, 3100);
    fraDepartment->hide();
    // The label and the revenue grid take the place of the hidden panel, so showing the panel
    // would lay one over the other.
    label(this, QStringLiteral("Label9"), QStringLiteral("Revenue Codes"), 8700, 1900, 3400);
    grdRevenue = ui::make<ui::FlexGrid>(this, QStringLiteral("grdRevenue"), 8700, 2160, 3400, 3740);

    cmdSave = button(this, QStringLiteral("cmdSave"), QStringLiteral("&Save"), 120, 6600);
    cmdPrint = button(this, QStringLiteral("cmdPrint"), QStringLiteral("Save/&Print"), 1680, 6600);
    cmdDelete = button(this, QStringLiteral("cmdDelete"), QStringLiteral("&Delete"), 3240, 6600);
    cmdListCharges = button(this, QStringLiteral("cmdListCharges"), QStringLiteral("List of Charges"), 4800, 6600);
    vkbtnHemoPckge = button(this, QStringLiteral("vkbtnHemoPckge"), QStringLiteral("Hemo Package"), 6360, 6600);
    cmdClose = ui::makePictureButton(this, QStringLiteral("cmdClose"), QStyle::SP_DialogCloseButton,
                                     QStringLiteral("Close"), 10640, 6600, 1455, 495);

    // The patient is given as callbacks that read the boxes when asked, so a stay chosen later is
    // seen without building the entry grid again.
    charging::ChargeEntryGrid::Patient patient;
    patient.idNum = [this] { return txtIDnum->text(); };
    patient.mainIdNum = [this] { return txtIDnum->text(); };
    // Told from the admission number, not from the option buttons, so switching the buttons after
    // a stay is loaded does not change the answer.
    patient.inpatient = [this] { return charging::patientTypeOf(txtIDnum->text().trimmed()) == QLatin1String("I"); };
    patient.rule = charging::PriceRule::RoomClass;
    patient.senior = [this] { return m_isSeniorCitizen; };
    // Has to exist before m_slipSave, which takes a reference to it. The class declares the two in
    // this order as well, so m_slipSave is destroyed first.
    m_entry = std::make_unique<charging::ChargeEntryGrid>(grdTable, nullptr, txtGross, patient, charging::classRateLayout());
    // The cell editor is obtained from the entry grid, not made here. The window needs it to set
    // the focus and to refresh its text when rows move.
    txtEntry = m_entry->editor();
    // Needed for F3, which eventFilter handles for this grid.
    grdTable->installEventFilter(this);
    // The slip's save is Post Charge's, on the window's own key.
    m_slipSave = std::make_unique<charging::SlipSave>(
        this, *m_entry, [this] { return context(); },
        [](const charging::Refusal& r) { ui::MsgBox(r.text, r.style, r.title); });

    ui::routeBoxKeys(txtSname, {}, [this](int& key) { txtSname_KeyPress(key); });
    ui::setNotWork(txtSname);   // the search for a stay, no part of the charges
    connect(cmdSave, &QPushButton::clicked, this, ui::guarded(this, &frmReceivable::cmdSave_Click));
    connect(cmdPrint, &QPushButton::clicked, this, ui::guarded(this, &frmReceivable::cmdPrint_Click));
    connect(cmdDelete, &QPushButton::clicked, this, ui::guarded(this, &frmReceivable::cmdDelete_Click));
    connect(cmdListCharges, &QPushButton::clicked, this, ui::guarded(this, &frmReceivable::cmdListCharges_Click));
    connect(vkbtnHemoPckge, &QPushButton::clicked, this, ui::guarded(this, &frmReceivable::vkbtnHemoPckge_Click));
    connect(cmdClose, &QPushButton::clicked, this, ui::guarded(this, &QDialog::reject));

    // Comes last because it uses the entry grid and both FlexGrids.
    Form_Load();
}

// Lowers the flag also when the window is destroyed without passing through done().
frmReceivable::~frmReceivable() { session::state().ReceivableFormValue = false; }

// The flag is raised after the loading: were a query to throw, the constructor would fail, the
// destructor would not run, and nothing would lower a flag already set.
void frmReceivable::Form_Load() {
    m_entry->setUp();
    grdTable->hideEditor();
    FormatRevenueGrid();
    LoadRevenueCodes();
    LoadDepartmentLabels();
    session::state().ReceivableFormValue = true;
}

// In Qt accept() and reject() both end here, so this is the one gate for closing. Returning before
// QDialog::done keeps the window open with its flag still on.
void frmReceivable::done(int result) {
    // A saved entry closes at once; lines typed and not saved are named first (over a
    // save in doubt, the database is asked first: what it says is what is told).
    if (result != QDialog::Accepted &&
        !m_slipSave->road().mayCloseOver(ui::typedNotSaved(this, m_entry->typedLines(), QStringLiteral("charge"),
                                                           QStringLiteral("The charge slip typed is not saved")),
                                         windowTitle()))
        return;
    session::state().ReceivableFormValue = false;
    QDialog::done(result);
}

void frmReceivable::FormatRevenueGrid() {
    grdRevenue->Clear();
    grdRevenue->setFixedRows(1);
    // No fixed column, as the code in column 0 is data; the fixed row 0 is why LoadRevenueCodes
    // starts writing at row 1.
    grdRevenue->setFixedCols(0);
    grdRevenue->setFormatString(QStringLiteral("Code   | Deparment"));
    grdRevenue->setTextMatrix(0, 0, QStringLiteral("Code"));
    grdRevenue->setColWidth(0, 500);
    grdRevenue->setColWidth(1, 2500);
}

// The unit's revenue codes; they are also the department codes a line takes.
void frmReceivable::LoadRevenueCodes() {
    auto rs = session::db().query(kRevenueCodes, {QStringLiteral("Y")});
    QStringList codes;
    // One row more than the records, for the header: 6 codes need 7 rows and fill rows 1 to 6.
    // Without records the row count is left alone and the loop does not run.
    if (rs.RecordCount() > 0) grdRevenue->setRows(rs.RecordCount() + 1);
    for (int i = 1; !rs.Eof(); ++i, rs.MoveNext()) {
        // The dash is for display only; the list given to the entry grid takes the bare trimmed
        // code, so "OX" is shown as "OX -" but kept as "OX".
        grdRevenue->setTextMatrix(i, 0, rs.text("RevenueID") + QStringLiteral(" -"));
        grdRevenue->setTextMatrix(i, 1, rs.text("RevenueName"));
        codes << rs.text("RevenueID").trimmed();
    }
    // Replaces the whole list, so an empty result leaves the entry grid with no codes.
    m_entry->chargingCodes = codes;
}

// Labels 0 to 3 take the first four departments; label 4 keeps its caption.
void frmReceivable::LoadDepartmentLabels() {
    auto rs = session::db().query(kDepartments, {QStringLiteral("Y")});
    // i advances only when a label is filled: with six records the first four go to labels 0 to 3
    // and the last two are just passed over. With two records labels 2 and 3 keep their empty
    // captions.
    for (int i = 0; !rs.Eof(); rs.MoveNext())
        if (i < 4) lblDept[size_t(i++)]->setText(rs.text("Department"));
}

bool frmReceivable::QualifiedRow(int row) const { return m_entry->QualifiedRow(row); }

void frmReceivable::txtSname_KeyPress(int& keyAscii) {
    // Taken on every key, before the test for Enter, so the picker below gets the type that is
    // checked at this moment.
    m_patientTypeLetter = optType[0]->isChecked() ? QStringLiteral("O") : QStringLiteral("I");
    if (keyAscii != 13) return;   // Enter
    // The key comes in by reference; clearing it leaves no Enter for whoever passed it in.
    keyAscii = 0;

    frmARPatients picker(this);
    picker.setSearchText(txtSname->text());
    picker.setPatientType(m_patientTypeLetter);
    picker.exec();
    // If the picker ends without a valid choice, the loaded stay and its typed lines remain, and
    // only the save buttons are set again.
    if (picker.Valid()) {
        // Leaves before anything is changed, so a refused stay does not disturb the one already
        // loaded.
        if (!charging::takesLateCharges(picker.IdNum())) return;
        // Another stay: the road of the last one's saves ends with its lines, told
        // what became of a save in doubt; the next save is this stay's own.
        m_slipSave->road().forget();
        // Has to be set before the call below, which looks up the stay by this number.
        m_chosenAdmissionNum = picker.IdNum();
        LoadReceivablePatient();
        // A new patient starts with no lines: nothing typed for another stay is posted to this one.
        m_entry->setUp();
        // Brings txtGross in line with the emptied grid; otherwise it would still show the total
        // of the last stay's lines.
        m_entry->ComputeGrandTotal();
        fmeGrid->setEnabled(true);
        txtEntry->setFocus();
    }
    // The admission box is filled only when a row was read, so a chosen stay without a row leaves
    // both save buttons disabled.
    const bool chosen = !txtIDnum->text().isEmpty();
    cmdSave->setEnabled(chosen);
    cmdPrint->setEnabled(chosen);
}

// The chosen stay's names and numbers, its price class and room; cleared first,
// so a stay without a row never shows the last patient's values.
void frmReceivable::LoadReceivablePatient() {
    session::State& s = session::state();
    // txtSname is not among the boxes cleared: with no row found, the text the user typed stays
    // there.
    for (QLineEdit* b : {txtFname, txtMname, txtIDnum, txtHospNum, txtRoomClassID, txtRoom}) b->clear();
    s.CurrentRoomClass.clear();
    s.CurrentRoom.clear();
    const bool outpatient = optType[0]->isChecked();
    const auto rs = charging::readChosenStay(outpatient, m_chosenAdmissionNum);
    if (!rs.Eof()) {
        txtFname->setText(rs.text("FirstName"));
        txtSname->setText(rs.text("LastName"));
        txtMname->setText(rs.text("MiddleName"));
        txtIDnum->setText(rs.text("IdNum"));
        txtHospNum->setText(rs.text("HospNum"));
        // An outpatient has the fixed class "A" and room "OPD"; an inpatient takes both from the
        // row. The session state and the hidden boxes get the same values, so code reading either
        // one agrees.
        s.CurrentRoomClass = outpatient ? QStringLiteral("A") : rs.text("RoomClassID");
        s.CurrentRoom = outpatient ? QStringLiteral("OPD") : rs.text("RoomID");
        txtRoomClassID->setText(s.CurrentRoomClass);
        txtRoom->setText(s.CurrentRoom);
    }
    // Runs with or without a row, so the senior flag and its frame are set anew on each load.
    CheckSeniorCitizen(txtHospNum->text().trimmed());
}

// The stored result is what the entry grid's senior callback returns, so it has to be renewed
// whenever the stay changes.
void frmReceivable::CheckSeniorCitizen(const QString& hospNum) {
    m_isSeniorCitizen = charging::isSeniorCitizen(hospNum);
    fmSenior->setVisible(m_isSeniorCitizen);
}

void frmReceivable::removeCurrentRow() {
    const int row = grdTable->Row();
    // Fewer than 3 rows means the header and a single entry row. That row is emptied from column 1
    // on instead of removed, so there is still a row to type in; with 3 rows, removing one leaves
    // 2.
    if (grdTable->Rows() < 3) {
        txtEntry->clear();
        for (int c = 1; c < grdTable->Cols(); ++c) grdTable->setTextMatrix(row, c, QString());
    } else {
        grdTable->RemoveItem(row);
        // Another line may now stand at the current cell, and the editor would otherwise go on
        // holding the text of the removed one.
        txtEntry->setText(grdTable->Text());
    }
    m_entry->ComputeGrandTotal();
}

void frmReceivable::cmdDelete_Click() {
    // The button refuses an unqualified row and asks before removing; F3 does neither and goes
    // straight to removeCurrentRow.
    if (!QualifiedRow(grdTable->Row())) {
        ui::MsgBox(QStringLiteral("Row cannot be deleted because there are no entries yet."), ui::IconInformation,
                   QStringLiteral("MESSAGE"));
        return;
    }
    if (ui::MsgBox(QStringLiteral("Are you sure to delete the request?"), ui::IconQuestion | ui::YesNo,
                   QStringLiteral("MESSAGE")) == ui::AnswerYes)
        removeCurrentRow();
}

// F3 on the grid removes the current row (the only row is emptied); typed in the
// cell editor it deletes nothing.
bool frmReceivable::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F3 && watched == grdTable) {
        ui::runHandler([this] { removeCurrentRow(); });
        // Reports the key as handled, so the grid does not get the F3 as well.
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void frmReceivable::cmdListCharges_Click() {
    if (txtIDnum->text().isEmpty()) {
        ui::MsgBox(QStringLiteral("No Patient Found."), ui::IconInformation, QStringLiteral("Message Alert"));
        return;
    }
    // Hands over the stay as it stands in the boxes; the list dialog works on its own copy, and
    // the lines typed here are not touched.
    ledger::showReceivableCharges(this, {txtHospNum->text(), txtIDnum->text(), txtRoom->text(), optType[0]->isChecked()});
}

void frmReceivable::vkbtnHemoPckge_Click() {
    session::state().ReceivableFormValue = true;
    frmListPackage picker(charging::PickerCaller::Receivable, this);
    // The picker gets this window's own grid and column layout, so it can write lines without
    // going through the entry grid object. For that reason the editor is hidden and the total
    // computed again once it closes.
    picker.SourceGrid = grdTable;
    picker.SourceColumns = m_entry->columns();
    picker.exec();
    grdTable->hideEditor();
    m_entry->ComputeGrandTotal();
}

// Built anew on every call. The slip save holds a callback to this method, so it sees the boxes as
// they are when it asks, not as they were when the window opened.
charging::ChargeContext frmReceivable::context() const {
    charging::ChargeContext c;
    c.hospNum = txtHospNum->text();
    c.idNum = txtIDnum->text();
    // Gives "Last, First Middle".
    c.patientName = txtSname->text() + QStringLiteral(", ") + txtFname->text() + QLatin1Char(' ') + txtMname->text();
    c.roomId = txtRoom->text().trimmed();
    c.deptLabel = QStringLiteral("HD");
    c.sessionText = session::HemoSessionObject().strHnumber();
    charging::setClassRateMode(c);
    return c;
}

// The checks, the user's validation and the posting, on the save road Post Charge
// takes: what it did. Over a save in doubt the checks are the posting's, once its
// receipt has told whether the earlier try is stored.
charging::SlipSave::Posted frmReceivable::SaveReceivable() {
    using Posted = charging::SlipSave::Posted;
    // Text still in the cell editor is entered first, so that the checks and the posting see it; a
    // refused entry ends the save here.
    if (!m_entry->enterTyping()) return Posted::Not;
    if (m_slipSave->checksFirst()) {
        const QList<charging::Charge> lines = charging::read(m_entry->lines());
        if (const auto fault = charging::checkClassRateLines(lines)) {
            ui::MsgBox(fault->refusal.text, fault->refusal.style, fault->refusal.title);
            if (fault->zeroAmount) {
                grdTable->setRow(fault->line + 1);
                grdTable->setCol(m_entry->columns().dept);
                txtEntry->setText(grdTable->Text());
                grdTable->editCell(fault->line + 1, m_entry->columns().dept);
            }
            return Posted::Not;
        }
        if (txtIDnum->text().trimmed().isEmpty()) {
            ui::MsgBox(QStringLiteral("No Patient Found."), ui::IconInformation, QStringLiteral("Message Alert"));
            return Posted::Not;
        }
    }
    if (!m_slipSave->readyToValidate()) return Posted::Not;
    session::State& s = session::state();
    frmTransaction_UserValidation validation(this);
    validation.setPostOrCancel(0);
    // If the server cannot be reached during validation, the user is then told that the outcome of
    // the earlier save is unknown.
    if (m_slipSave->road().inDoubt()) validation.setServerAwayMessage(db::outcomeUnknownMessage());
    validation.exec();
    // No validated user, no posting: the typed lines stay in the grid for another try.
    if (s.ValidatedUserID.isEmpty()) return Posted::Not;
    const Posted posted = m_slipSave->post(s.ValidatedUserID);
    // Kept for a slip found stored earlier as well, since cmdPrint_Click prints from it; a save
    // that did not happen leaves the previous value.
    if (posted != Posted::Not) m_savedChargeSlip = m_slipSave->slip();
    return posted;
}

void frmReceivable::cmdSave_Click() {
    const charging::SlipSave::Posted posted = SaveReceivable();
    if (posted == charging::SlipSave::Posted::Not) return;
    // Found stored after a change: only what its slip does not hold stays, for a save of its own.
    if (posted == charging::SlipSave::Posted::StoredBefore) return m_entry->openEntryRow();
    // Reached only by a new posting. The typed lines are still in the grid, but accept() makes
    // done() skip its question about unsaved ones.
    ui::MsgBox(QStringLiteral("Record Saved!"), ui::IconInformation, QStringLiteral("Message"));
    txtSname->clear();
    accept();
}

void frmReceivable::cmdPrint_Click() {
    const charging::SlipSave::Posted posted = SaveReceivable();
    if (posted == charging::SlipSave::Posted::Not) return;
    const QString slip = m_savedChargeSlip;
    const session::State& s = session::state();
    // The slip is already posted here, so a report that does not open only skips the viewer; the
    // rest goes on as after a save. The values form an ordered list that has to match what the
    // report expects.
    if (OpenReport(ReportFilePath(QString::fromLatin1(kSlipReport)),
                   {QStringLiteral("ChargeSlip Number : ") + slip, slip, txtIDnum->text(), QStringLiteral("KS"),
                    s.HospitalName, s.HospitalAddress}))
        ShowReportViewer(false, QStringLiteral("Print ChargeSlip"), false);
    // Tested after the printing, so a slip found stored earlier is printed too before the window
    // stays open for the remaining lines.
    if (posted == charging::SlipSave::Posted::StoredBefore) return m_entry->openEntryRow();
    txtSname->clear();
    accept();
}
