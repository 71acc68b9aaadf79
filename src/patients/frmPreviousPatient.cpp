/*
 * Searches earlier dialysis registrations by one text criterion, patient type and an optional
 * date, and makes the chosen row the current patient in the shared session state. Entering a row
 * copies only its numbers and type; a click or Enter on it also reads room, dates, account, age
 * and sex from the database. A double-click prints the statement of account for the row last
 * recorded in the session. The grid's enabled state says whether it holds real registrations, and
 * the row handlers rely on it. Each new search first drops the previous pick, so session and list
 * stay in step.
 */
#include "frmPreviousPatient.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>

#include "SearchSupport.h"
#include "frmHemoPatients.h"
#include "ledger/StatementOfAccount.h"
#include "platform/components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "platform/text/Dates.h"
#include "platform/ui/BoxKeys.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "reports/ReportHelpers.h"
#include "session/Lookups.h"
#include "session/Session.h"
#include "session/Settings.h"
#include "session/TextHelpers.h"
#include "session/UserRights.h"

namespace {

constexpr auto kListPrevious = "HEMODIALYSIS..sp_ListPrevious_HemoPatient";
constexpr auto kCashInfo = "HEMODIALYSIS..sp_Get_CashInfo";

// In a format string "|" separates the columns and "<" aligns them left. This one names only
// columns 0 to 6, so the column count has to be set separately to reach 11.
constexpr auto kOpeningFormat = "  |<Hospital #|<ADM. Num.|< Patient Name                    |<Admission Date     "
                                "|<Discharged Date    |<Billing Date       ";
constexpr auto kSearchFormat = "  |<Hospital #|<ADM. Num.|< Patient Name                    |<Admission Date     "
                               "|<Discharged Date    |<Billing Date       |<PatientType|<Hemo No.";
// One width for each of the 11 columns; the zeros hide columns 7 to 10 until a search has run.
constexpr int kOpeningWidths[] = {1, 960, 960, 3840, 2160, 2160, 2160, 0, 0, 0, 0};
constexpr int kSearchWidths[] = {1, 1200, 1200, 3840, 2160, 2160, 2160, 960, 960, 960, 960};
// The grid's columns from 1 and the result field each shows; dates are shown as dates.
const struct { const char* field; bool isDate; } kFields[] = {
    {"Hospital #", false},      {"Admission #", false},    {"Patient Name", false}, {"admission date", true},
    {"Discharged Date", true},  {"Billing Date", true},    {"PatientType", false},  {"HemoNum", false},
    {"OPDStatus", false},       {"Class", false},
};

// An invalid or missing date becomes an empty string, so the session never holds a made-up date.
QString dateText(const QDateTime& at) { return at.isValid() ? text::serverDate(at.date()) : QString(); }

} // namespace

frmPreviousPatient::frmPreviousPatient(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPreviousPatient"));
    setWindowTitle(QStringLiteral("Hemo Patient Searching"));
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(ui::twips(15240), ui::twips(8640));

    auto* bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("menuBar"));
    mnuPL = bar->addAction(QStringLiteral("Patient Ledger"));
    mnuPL->setObjectName(QStringLiteral("mnuPL"));
    connect(mnuPL, &QAction::triggered, this, [this] { ui::runShowingErrors([this] { mnuPL_Click(); }); });

    auto* title = ui::make<QLabel>(this, QStringLiteral("lblTitle"), 240, 360, 3600, 375);
    title->setText(QStringLiteral("Hemo Patient Searching"));
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 4);
    title->setFont(bold);

    auto* category = ui::make<QGroupBox>(this, QStringLiteral("Frame1"), 240, 840, 3600, 3000);
    category->setTitle(QStringLiteral("Search Category"));
    const char* const labels[] = {"Enter Lastname :", "Enter Hospital Number :", "Enter Admission Number :"};
    // Each pass places a label and its box 840 units below the last: for i = 2 the label is at 300
    // + 1680 = 1980 and the box at 2250. The index i is also what the key and change handlers use
    // to tell the boxes apart.
    for (int i = 0; i < 3; ++i) {
        ui::make<QLabel>(category, QStringLiteral("lblSearch(%1)").arg(i), 120, 300 + i * 840, 3360, 255)
            ->setText(QLatin1String(labels[i]));
        txtSearch[size_t(i)] = ui::make<QLineEdit>(category, QStringLiteral("txtSearch(%1)").arg(i), 120, 570 + i * 840, 3360, 375);
        txtSearch[size_t(i)]->installEventFilter(this);
        ui::routeBoxKeys(txtSearch[size_t(i)], {}, [this, i](int& key) { txtSearch_KeyPress(i, key); });
        connect(txtSearch[size_t(i)], &QLineEdit::textChanged, this, ui::guarded([this, i] { txtSearch_Change(i); }));
    }

    auto* type = ui::make<QGroupBox>(this, QStringLiteral("Frame2"), 240, 3960, 3600, 735);
    type->setTitle(QStringLiteral("Patient Type"));
    const char* const types[] = {"In Patient", "Out Patient"};
    for (int i = 0; i < 2; ++i) {
        optPatientType[size_t(i)] = ui::make<QRadioButton>(type, QStringLiteral("optPatientType(%1)").arg(i), 120 + i * 1680, 300, 1560, 315);
        optPatientType[size_t(i)]->setText(QLatin1String(types[i]));
        // The clicked signal comes from the user's action, not from setChecked, so checking a
        // button in code does not reset the session or the list.
        connect(optPatientType[size_t(i)], &QRadioButton::clicked, this, [this] { ui::runShowingErrors([this] { optPatientType_Click(); }); });
    }
    // This must not run optPatientType_Click, which uses lblRecNum and the grid, both still null
    // at this point.
    optPatientType[0]->setChecked(true);

    chkAdmDate = ui::make<QCheckBox>(this, QStringLiteral("chkAdmDate"), 240, 4800, 3600, 315);
    chkAdmDate->setText(QStringLiteral("Date Registered"));
    connect(chkAdmDate, &QCheckBox::clicked, this, ui::guarded(this, &frmPreviousPatient::chkAdmDate_Click));
    fmAdmDate = ui::make<QGroupBox>(this, QStringLiteral("fmAdmDate"), 240, 5160, 3600, 735);
    dtpDateRegistered = ui::make<QDateEdit>(fmAdmDate, QStringLiteral("dtpDateRegistered"), 120, 240, 3360, 375);
    dtpDateRegistered->setAccessibleName(QStringLiteral("Date Registered"));   // its caption is its tick box's
    dtpDateRegistered->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    dtpDateRegistered->setCalendarPopup(true);
    // Matches the unticked box above; disabling the group also disables the date field inside it.
    fmAdmDate->setEnabled(false);

    const char* const buttons[] = {"&Search", "&Refresh"};
    for (int i = 0; i < 2; ++i) {
        Command1[size_t(i)] = ui::make<QPushButton>(this, QStringLiteral("Command1(%1)").arg(i), 240 + i * 1860, 6060, 1740, 495);
        Command1[size_t(i)]->setText(QLatin1String(buttons[i]));
        // Without this, Enter inside the dialog could press one of these buttons by itself; Enter
        // is handled by the search boxes and the grid instead.
        Command1[size_t(i)]->setAutoDefault(false);
        connect(Command1[size_t(i)], &QPushButton::clicked, this, ui::guarded([this, i] { Command1_Click(i); }));
    }

    ui::make<QLabel>(this, QStringLiteral("lblRecCaption"), 240, 6720, 900, 255)->setText(QStringLiteral("Rec. No."));
    lblRecNum = ui::make<QLabel>(this, QStringLiteral("lblRecNum"), 1200, 6720, 2640, 255);
    txtHospNum = ui::make<QLineEdit>(this, QStringLiteral("txtHospNum"), 240, 7080, 1800, 375);
    // Never shown; it only carries the hospital number of the registration PickRegistration has
    // completed.
    txtHospNum->setVisible(false);

    mshflexList = ui::make<ui::FlexGrid>(this, QStringLiteral("mshflexList"), 4080, 360, 10920, 8040);
    mshflexList->setFixedRows(1);
    mshflexList->setFixedCols(1);
    mshflexList->setSelectionMode(ui::flexSelectionByRow);
    connect(mshflexList, &ui::FlexGrid::EnterCell, this, ui::guarded(this, &frmPreviousPatient::mshflexList_EnterCell));
    connect(mshflexList, &ui::FlexGrid::Click, this, ui::guarded(this, &frmPreviousPatient::mshflexList_Click));
    connect(mshflexList, &ui::FlexGrid::KeyPress, this, ui::guarded(this, &frmPreviousPatient::mshflexList_KeyPress));
    connect(mshflexList, &ui::FlexGrid::DblClick, this, ui::guarded(this, &frmPreviousPatient::mshflexList_DblClick));

    // Comes last because it fills the grid and the date field, which must exist by then.
    Form_Load();
}

// Puts the list back to its opening state: one heading row and one blank row, disabled. It runs at
// construction and again when the patient type is clicked. Forgetting m_listed makes the next
// search count as a new one, even with unchanged criteria.
void frmPreviousPatient::Form_Load() {
    m_listed.clear();
    mshflexList->Clear();
    mshflexList->setRows(2);
    mshflexList->setFormatString(QLatin1String(kOpeningFormat));
    // Set after the format string, which names fewer columns; the width loop below needs all 11.
    mshflexList->setCols(11);
    for (int col = 0; col < 11; ++col)
        mshflexList->setColWidth(col, kOpeningWidths[col]);
    mshflexList->setEnabled(false);
    // Has to precede the next line, which takes the date field's starting value from the session's
    // server time.
    session::LoadServerDate();
    dtpDateRegistered->setDate(session::state().ServerDateTime.date());
}

// Keeps at most one text criterion in use: when a box gets the focus, the other two are emptied.
// Clearing a filled box raises its textChanged signal, so txtSearch_Change then disables Search
// until something is typed. The event is passed on, so the box still takes the focus normally.
bool frmPreviousPatient::eventFilter(QObject* watched, QEvent* e) {
    for (int i = 0; i < 3; ++i) {
        if (watched != txtSearch[size_t(i)])
            continue;
        if (e->type() == QEvent::FocusIn) {
            for (int other = 0; other < 3; ++other)
                if (other != i)
                    txtSearch[size_t(other)]->clear();
        }
    }
    return QDialog::eventFilter(watched, e);
}

// Search follows the box that changed last, whether the user or the event filter changed it;
// Refresh is not affected.
void frmPreviousPatient::txtSearch_Change(int index) {
    Command1[0]->setEnabled(!txtSearch[size_t(index)]->text().isEmpty());
}

// The last name takes no digits and is written in capitals; Enter searches.
void frmPreviousPatient::txtSearch_KeyPress(int index, int& keyAscii) {
    if (keyAscii == ui::kEnterKey) {
        // Setting the key to zero swallows it, so the box does not handle Enter as well.
        keyAscii = 0;
        Command1_Click(0);
        return;
    }
    // The hospital and admission number boxes take their keys unchanged.
    if (index != 0)
        return;
    if (keyAscii >= '0' && keyAscii <= '9')
        keyAscii = 0;
    else
        keyAscii = session::UpperCaseKey(keyAscii);
}

// The tick also decides whether the date is sent at all: LoadPreviousRegistrations passes an empty
// filter date while it is off.
void frmPreviousPatient::chkAdmDate_Click() {
    fmAdmDate->setEnabled(chkAdmDate->isChecked());
    dtpDateRegistered->setEnabled(chkAdmDate->isChecked());
}

// The listed registrations belong to the other type, so the current numbers, the record label and
// the list all go. Moving the focus to the last name box then clears the two number boxes through
// the event filter, while a typed last name stays.
void frmPreviousPatient::optPatientType_Click() {
    session::State& s = session::state();
    s.CurrentHospNum.clear();
    s.CurrentIdNum.clear();
    lblRecNum->clear();
    Form_Load();
    txtSearch[0]->setFocus();
}

// Index 0 is Search and 1 is Refresh. Both run the same load; Search additionally drops the
// current hospital number beforehand.
void frmPreviousPatient::Command1_Click(int index) {
    if (index == 0)
        session::state().CurrentHospNum.clear();
    // Database failures from the load end here as a message, so the window stays open for another
    // try.
    try {
        LoadPreviousRegistrations();
    } catch (const db::Error& e) {
        mshflexList->setRedraw(true);
        ui::MsgBox(e.message(), ui::IconCritical);
    }
}

void frmPreviousPatient::LoadPreviousRegistrations() {
    // Leaves before the session or the list has been touched.
    if (chkAdmDate->isChecked() && !ui::heldDatesTaken(this, QString())) return;
    session::State& s = session::state();
    const QString type = optPatientType[0]->isChecked() ? QStringLiteral("I") : QStringLiteral("O");
    const QString filterDate = chkAdmDate->isChecked() ? text::serverDate(dtpDateRegistered->date()) : QString();
    // The order matters twice: it is the argument order of the stored procedure, and the whole
    // list is compared with m_listed to tell a repeated search from a new one.
    const QStringList search{type, txtSearch[0]->text(), txtSearch[1]->text(), txtSearch[2]->text(), filterDate};
    // Another search's registrations, and the pick among them, never stay under it,
    // even when it fails; the same search reads first, and a failed one keeps the
    // list and its pick.
    if (search != m_listed) {
        mshflexList->setEnabled(false);   // first: no row of the emptied list is entered as the patient
        forgetPick();
        clearList();
    }
    s.CurrentPatientType = type;
    // When this throws during a repeated search, the rows on screen have not been touched yet,
    // because emptying them waits until the result is in hand.
    const auto rs = session::db().call(kListPrevious, {search[0], search[1], search[2], search[3], search[4]});
    // Needed again for a repeated search, which skipped the block above; after a new one it
    // changes nothing.
    forgetPick();
    mshflexList->setEnabled(true);
    mshflexList->setRedraw(false);
    // While this is set mshflexList_EnterCell returns at once, so half-filled rows cannot become
    // the current patient.
    m_loading = true;
    // The guard restores both flags on every way out, including the early return for an empty
    // result and an exception while filling.
    const auto done = qScopeGuard([this] {
        m_loading = false;
        mshflexList->setRedraw(true);
    });
    clearList();
    // Must follow clearList, which empties m_listed.
    m_listed = search;
    // An empty result leaves a blank row that must not be picked, hence the disabled grid. The
    // criteria stay remembered, so repeating the search still counts as the same one.
    if (rs.Eof()) {
        mshflexList->setRows(2);
        mshflexList->setEnabled(false);
        return;
    }
    // One row more than the records, for the headings: 3 records give 4 rows, and record 0 goes to
    // row 1.
    mshflexList->setRows(1 + rs.RecordCount());
    for (int row = 0; row < rs.RecordCount(); ++row)
        for (int col = 0; col < int(std::size(kFields)); ++col)
            mshflexList->setTextMatrix(row + 1, col + 1,
                                       frmHemoPatients::cellText(rs.value(row, QLatin1String(kFields[col].field)), kFields[col].isDate));
    // Lowered before the guard does it, since the call to mshflexList_EnterCell below would
    // otherwise return without picking anything.
    m_loading = false;
    mshflexList->setRow(1);
    // Makes the first registration the current patient straight after the search, so the session
    // is never blank above a filled list.
    mshflexList_EnterCell();
}

// Clears what identifies the patient but leaves PreviousPatientValue alone; PrintPatientLedger
// therefore checks that row against the grid before using it.
void frmPreviousPatient::forgetPick() {
    session::State& s = session::state();
    s.CurrentHospNum.clear();
    s.CurrentIdNum.clear();
    // The last pick's admission date must not outlive a new search; the date filter
    // is the search's own and never becomes the patient's admission date.
    s.CurrentAdmissionDate.clear();
    lblRecNum->clear();
}

// Empties the grid and sets the search layout, with columns 7 to 10 now visible. m_listed goes
// first, because an empty grid no longer stands for any search.
void frmPreviousPatient::clearList() {
    m_listed.clear();
    mshflexList->setRows(2);
    mshflexList->Clear();
    mshflexList->setFormatString(QLatin1String(kSearchFormat));
    mshflexList->setCols(11);
    for (int col = 0; col < 11; ++col)
        mshflexList->setColWidth(col, kSearchWidths[col]);
}

void frmPreviousPatient::mshflexList_EnterCell() {
    // A disabled grid holds only a blank row, which would otherwise overwrite the session with
    // empty numbers.
    if (m_loading || !mshflexList->isEnabled())
        return;
    session::State& s = session::state();
    const int row = mshflexList->Row();
    if (row < 1)
        return;
    s.CurrentHospNum = mshflexList->TextMatrix(row, 1);
    s.CurrentIdNum = mshflexList->TextMatrix(row, 2);
    // Remembers the row for PrintPatientLedger, which reads the numbers from the grid again.
    s.PreviousPatientValue = row;
    // Column 7 holds PatientType; anything other than "I", even a blank, counts as "O".
    s.CurrentPatientType = mshflexList->TextMatrix(row, 7) == QLatin1String("I") ? QStringLiteral("I") : QStringLiteral("O");
    // The heading row is not counted: row 3 of a grid with 11 rows reads "3  out of  10".
    lblRecNum->setText(QString::number(row) + QStringLiteral("  out of  ") + QString::number(mshflexList->Rows() - 1));
}

void frmPreviousPatient::mshflexList_Click() {
    ui::runShowingErrors([this] { PickRegistration(); });
}

void frmPreviousPatient::mshflexList_KeyPress(int& keyAscii) {
    if (keyAscii != ui::kEnterKey)
        return;
    // Consumes Enter, which then does the same as a click on the current row.
    keyAscii = 0;
    mshflexList_Click();
}

void frmPreviousPatient::mshflexList_DblClick() {
    ui::runShowingErrors([this] { PrintPatientLedger(); });
}

// Completes the current patient from the picked registration: a hospital stay
// from the patient and admission records, a cash one from the cash information.
void frmPreviousPatient::PickRegistration() {
    if (!mshflexList->isEnabled() || mshflexList->Row() < 1)
        return;
    session::State& s = session::state();
    const int row = mshflexList->Row();
    s.CurrentHospNum = mshflexList->TextMatrix(row, 1);
    s.CurrentIdNum = mshflexList->TextMatrix(row, 2);
    s.PreviousPatientValue = row;
    s.CurrentPatientType = mshflexList->TextMatrix(row, 7) == QLatin1String("I") ? QStringLiteral("I") : QStringLiteral("O");
    // Clear first: a pick that finds nothing must not leave the last patient's stay behind.
    s.CurrentRoomClass.clear();
    s.CurrentRoom.clear();
    s.CurrentAdmissionDate.clear();
    s.CurrentDischargeDate.clear();
    s.CurrentAccountNum.clear();
    s.CurrentPatientAge.clear();
    s.CurrentPatientSex.clear();

    // Column 9 is OPDStatus: "H" leads to the hospital records, any other value to the cash
    // information.
    if (mshflexList->TextMatrix(row, 9) != QLatin1String("H")) {
        const auto rs = session::db().call(kCashInfo, {s.CurrentHospNum});
        // Without a cash record the fields cleared above stay blank, but the pick itself still
        // stands.
        if (!rs.Eof()) {
            s.CurrentRoomClass = QStringLiteral("A");
            s.CurrentAdmissionDate = dateText(rs.dateTime(QStringLiteral("AdmDate")));
            s.CurrentDischargeDate.clear();
            s.CurrentRoom = QStringLiteral("OPD");
            s.CurrentPatientAge = rs.text(QStringLiteral("Age"));
            s.CurrentPatientSex = rs.text(QStringLiteral("Sex"));
            s.CurrentAccountNum.clear();
        }
    } else {
        // Checked before the dereference below. The stay fields are already blank by then, so the
        // error leaves no earlier patient's details behind.
        if (!s.CurrentUser)
            throw db::Error(QStringLiteral("Nobody is signed in."));
        LUMORA_User::clsPatientSearch& search = s.CurrentUser->lumoraclasses().clsPatientSearch;
        // A failed lookup only leaves age and sex blank; the visit or admission is still read
        // below.
        if (search.ValidatePatient(s.CurrentHospNum.trimmed())) {
            s.CurrentPatientAge = search.PatientMaster.Age;
            s.CurrentPatientSex = search.PatientMaster.Sex;
        }
        if (s.CurrentPatientType != QLatin1String("I")) {
            auto& visit = search.PatientClass.clsOutPatient;
            // Outpatient visits are opened by both numbers and get the fixed room class "A" and
            // room "OPD"; if none opens, the stay fields remain blank.
            if (visit.OpenOutPatient(s.CurrentIdNum, s.CurrentHospNum)) {
                s.CurrentRoomClass = QStringLiteral("A");
                s.CurrentAdmissionDate = dateText(visit.AdmissionDate);
                s.CurrentDischargeDate = dateText(visit.dischargeDate);
                s.CurrentRoom = QStringLiteral("OPD");
                s.CurrentAccountNum = session::GetLatestAccountNum(s.CurrentHospNum, s.CurrentIdNum);
            }
        } else if (!search.ValidateAdmission(s.CurrentIdNum)) {
            // An inpatient without an admission record ends the pick here, so txtHospNum keeps its
            // earlier value, although the session already holds the new numbers.
            ui::MsgBox(QStringLiteral("No Records Found!"), ui::OkOnly);
            return;
        } else {
            s.CurrentRoomClass = search.Admission.Room.RoomClassID;
            s.CurrentRoom = search.Admission.Room.RoomID;
            s.CurrentAdmissionDate = dateText(search.Admission.AdmissionDate);
            s.CurrentDischargeDate = dateText(search.Admission.dischargeDate);
            s.CurrentAccountNum = session::GetLatestAccountNum(s.CurrentHospNum, s.CurrentIdNum);
        }
    }
    // Reached on every path except an error or a missing admission, including lookups that found
    // nothing.
    txtHospNum->setText(mshflexList->TextMatrix(row, 1));
}

// The ledger, printed or shown, is for users with the patient-ledger right only.
bool frmPreviousPatient::mayOpenLedger() {
    return session::CheckSignedInRight(&session::UserRights::isPatientLedger);
}

// The statement of account of the registration last entered or picked.
void frmPreviousPatient::PrintPatientLedger() {
    const session::State& s = session::state();
    // Uses the remembered row rather than the grid's current one.
    const int row = s.PreviousPatientValue;
    // The row is tested before the right, so the right is checked only when there is something to
    // print. With 3 registrations Rows() is 4, so rows 1 to 3 pass.
    if (!mshflexList->isEnabled() || row < 1 || row >= mshflexList->Rows() || !mayOpenLedger())
        return;
    const QString hospNum = mshflexList->TextMatrix(row, 1);
    const QString idNum = mshflexList->TextMatrix(row, 2);
    ledger::StatementInfo info = ledger::ReadStatementInfo(hospNum, idNum);
    info.HospNum = hospNum;   // the list's number, as it shows it
    const QVariantList values = ledger::StatementValues(idNum.trimmed(), info.AccountNum, info);
    // The viewer is shown only if the report could be opened with these values.
    if (!OpenReportTitled(ReportFilePath(QStringLiteral("StatementOfAccountPatientsLedgerByDepartment.rpt")),
                          QStringLiteral("BILLING"), values))
        return;
    ShowReportViewer(false, QStringLiteral("Patient Ledger"), false);
}

void frmPreviousPatient::mnuPL_Click() {
    // Unlike the double-click, the menu needs no listed row; it asks for the same right and then
    // opens the separate ledger window.
    if (mayOpenLedger())
        patients::showPatientLedger(this);
}
