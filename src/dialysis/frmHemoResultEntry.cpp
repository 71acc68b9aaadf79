/*
 * Finds dialysis patients and opens the sheets of their sessions, in a mode read from the session
 * state. In entry mode the patient list fills the window, and a double click opens a new sheet for
 * the row and reads the list again afterwards. Otherwise the result list is searched by name, and
 * in inquiry mode a double click or Select closes the window and reopens the row's session. Both
 * paths first put the row's numbers into the shared HemoSessionObject, and TreatmentSheetVersion
 * decides whether frmTreatmentSheet or frmHemoSheet opens.
 */
#include "frmHemoResultEntry.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "dialysis/frmHemoSheet.h"
#include "dialysis/frmTreatmentSheet.h"
#include "platform/db/Connection.h"
#include "platform/text/Val.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "session/Session.h"
#include "session/Tirranel_clshemomain.h"

namespace {

constexpr auto kListKidneyPatient = "Hemodialysis..spKidney_ListKidneyPatient";
constexpr auto kSearchPatientsWithResult = "Hemodialysis..spSearchPatientsWithResult";
constexpr auto kSearchHemodialysisPatient = "Hemodialysis..spKidney_SearchHemodialysisPatient";
constexpr auto kGetResults = "Hemodialysis..spGetResults";
constexpr auto kGetHemoAdmDetails = "Hemodialysis..spGetHemoAdmDetails";
constexpr auto kRetrieveResults = "Hemodialysis..spretrieveresults";

constexpr auto kResultEntryTitle = "Hemodialysis Patient";
// The patient's name (column 4) takes the wide column and the short request
// number (column 3) the narrow one, so that a name is read whole.
constexpr std::array<int, 10> kPatientWidths = {1, 1200, 1200, 1800, 4000, 1500, 4000, 2, 0, 0};
// The -1 makes shapeResultList pass over column 5, which keeps the width it has.
constexpr std::array<int, 6> kResultWidthsAtLoad = {1, 1500, 2000, 7000, 1, -1};
constexpr std::array<int, 6> kResultWidthsOfSearch = {1, 1800, 1800, 1500, 2500, 10000};
// The result list's headings, from column 1: the stored session's hospital and
// admission numbers, the sheet's key, the session's request number, then name,
// date, patient type and encoder. They replace the field names a binding brings.
const std::array<const char*, 8> kResultHeadings = {"HOSP. #",   "IDNUM #",   "REQUEST #",    "REQUESTNUM",
                                                    "PATIENT",   "TRANSDATE", "PATIENT TYPE", "ENCODER"};

// An admission number of digits is an admission ("I"); anything else a visit.
QString patientType(const QString& idNum) { return text::IsNumeric(idNum) ? QStringLiteral("I") : QStringLiteral("O"); }

} // namespace

// Builds the controls, then connects them, and calls Form_Load last because it resizes, fills and
// disables what was made here. In entry mode Form_Load also reads the database, and a db::Error
// from that read passes out of the constructor.
frmHemoResultEntry::frmHemoResultEntry(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmHemoResultEntry"));
    setWindowTitle(QLatin1String(kResultEntryTitle));
    setModal(true);
    setFixedSize(ui::twips(14535), ui::twips(9615));

    fraSearch = ui::make<QGroupBox>(this, QStringLiteral("fraSearch"), 0, 0, 14415, 1245);
    Label4 = ui::make<QLabel>(fraSearch, QStringLiteral("Label4"), 120, 360, 1695, 375);
    Label4->setText(QStringLiteral("Patient Type"));
    Frame3 = ui::make<QGroupBox>(fraSearch, QStringLiteral("Frame3"), 1560, 120, 9135, 615);
    // Disabling the group disables the two radio buttons inside it as well, whatever their own
    // state.
    Frame3->setEnabled(false);
    optType[0] = ui::make<QRadioButton>(Frame3, ui::indexedName("optType", 0), 360, 240, 2775, 255);
    optType[0]->setText(QStringLiteral("In-Patient"));
    optType[1] = ui::make<QRadioButton>(Frame3, ui::indexedName("optType", 1), 4320, 240, 2415, 255);
    optType[1]->setText(QStringLiteral("Out-Patient"));
    txtreqnum = ui::make<QLineEdit>(Frame3, QStringLiteral("txtreqnum"), 7560, 240, 1215, 285);
    // Stays hidden; it holds the key from column 3 of the result row last clicked or reopened.
    txtreqnum->setVisible(false);
    Label2 = ui::make<QLabel>(fraSearch, QStringLiteral("Label2"), 120, 840, 2295, 375);
    Label2->setText(QStringLiteral("Last Name:"));
    txtSearch = ui::make<QLineEdit>(fraSearch, QStringLiteral("txtSearch"), 1560, 840, 3375, 330);
    Label3 = ui::make<QLabel>(fraSearch, QStringLiteral("Label3"), 5520, 840, 2055, 375);
    Label3->setText(QStringLiteral("Transaction Date:"));
    dtAdmDate = ui::make<QDateEdit>(fraSearch, QStringLiteral("dtAdmDate"), 7560, 840, 1755, 345);
    dtAdmDate->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    dtAdmDate->setCalendarPopup(true);
    cmdSearch = ui::make<QPushButton>(fraSearch, QStringLiteral("cmdSearch"), 9360, 840, 1335, 345);
    cmdSearch->setText(QStringLiteral("Search"));

    fraPT = ui::make<QGroupBox>(this, QStringLiteral("fraPT"), 0, 1305, 14400, 7080);
    Frame2 = ui::make<QGroupBox>(fraPT, QStringLiteral("Frame2"), 120, 120, 14175, 3015);
    Frame2->setTitle(QStringLiteral("Patient List"));
    MSHKidneyPatient = ui::make<ui::FlexGrid>(Frame2, QStringLiteral("MSHKidneyPatient"), 120, 240, 13920, 2625);
    Frame1 = ui::make<QGroupBox>(fraPT, QStringLiteral("Frame1"), 120, 3240, 14175, 3735);
    Frame1->setTitle(QStringLiteral("Result List"));
    MSHFlexKidneyList = ui::make<ui::FlexGrid>(Frame1, QStringLiteral("MSHFlexKidneyList"), 120, 240, 13920, 3360);
    for (ui::FlexGrid* grid : {MSHKidneyPatient, MSHFlexKidneyList}) {
        grid->setRows(2);
        grid->setCols(2);
        grid->setFixedRows(1);
        grid->setFixedCols(1);
    }

    Label1 = ui::make<QLabel>(this, QStringLiteral("Label1"), 120, 8520, 6495, 375);
    Label1->setText(QStringLiteral("Note: Double Click the Patient's name to select"));
    cmdExit[1] = ui::make<QPushButton>(this, ui::indexedName("cmdExit", 1), 11040, 8520, 1575, 585);
    cmdExit[1]->setText(QStringLiteral("Select"));
    cmdExit[1]->setVisible(false);
    cmdExit[0] = ui::make<QPushButton>(this, ui::indexedName("cmdExit", 0), 12720, 8520, 1575, 585);
    cmdExit[0]->setText(QStringLiteral("&Exit"));
    fraGuide = ui::make<QGroupBox>(this, QStringLiteral("fraGuide"), 120, 8880, 5505, 645);
    fraGuide->setTitle(QStringLiteral("Guidelines"));
    lblGuide = ui::make<QLabel>(fraGuide, QStringLiteral("lblGuide"), 135, 225, 5325, 390);
    lblGuide->setText(
        QStringLiteral("Type the Lastname to search then Press the <Enter> Key / click the search button"));
    lblGuide->setWordWrap(true);
    Picture1 = ui::make<QLabel>(fraGuide, QStringLiteral("Picture1"), 6060, 180, 375, 315);
    Picture1->hide();   // beyond the frame's right edge: never in view

    // A read refused is told in words; the lists keep what they show.
    const auto told = [this](void (frmHemoResultEntry::*handler)()) {
        // The inner lambda holds its own copies of the window and the member pointer, because
        // `told` itself is gone once the constructor ends while the connections stay.
        return [this, handler] { ui::runShowingErrors([this, handler] { (this->*handler)(); }); };
    };
    connect(cmdSearch, &QPushButton::clicked, this, told(&frmHemoResultEntry::cmdSearch_Click));
    // textEdited comes from the user's typing and not from setText, so text put in by code starts
    // no search.
    connect(txtSearch, &QLineEdit::textEdited, this, told(&frmHemoResultEntry::txtSearch_Change));
    // Enter searches the stored results at once; in entry mode this connection does nothing, and
    // patients are listed through cmdSearch_Click.
    connect(txtSearch, &QLineEdit::returnPressed, this, [this] {
        if (!entryMode()) ui::runShowingErrors([this] { searchResults(); });
    });
    for (int i = 0; i < 2; ++i) {
        connect(optType[size_t(i)], &QRadioButton::clicked, this, ui::guarded([this, i] { optType_Click(i); }));
        connect(cmdExit[size_t(i)], &QPushButton::clicked, this,
                [this, i] { ui::runShowingErrors([this, i] { cmdExit_Click(i); }); });
    }
    connect(MSHKidneyPatient, &ui::FlexGrid::Click, this, told(&frmHemoResultEntry::MSHKidneyPatient_Click));
    connect(MSHKidneyPatient, &ui::FlexGrid::DblClick, this, told(&frmHemoResultEntry::MSHKidneyPatient_DblClick));
    connect(MSHFlexKidneyList, &ui::FlexGrid::Click, this, ui::guarded(this, &frmHemoResultEntry::MSHFlexKidneyList_Click));
    connect(MSHFlexKidneyList, &ui::FlexGrid::DblClick, this, told(&frmHemoResultEntry::MSHFlexKidneyList_DblClick));

    Form_Load();
}

// Any value other than RESULTENTRY counts as not entering and gets the layout with both lists. The
// handlers that must run in inquiry alone therefore test for RESULTINQUIRY themselves instead of
// negating this.
bool frmHemoResultEntry::entryMode() const {
    return session::state().ResultEntryMode == QLatin1String("RESULTENTRY");
}

void frmHemoResultEntry::Form_Load() {
    if (entryMode()) {
        Frame1->setVisible(false);
        Frame2->resize(Frame2->width(), ui::twips(6855));
        MSHKidneyPatient->resize(MSHKidneyPatient->width(), ui::twips(6465));
        cmdExit[1]->setVisible(false);
        Label1->setVisible(true);
        dtAdmDate->setEnabled(true);
        dtAdmDate->setDate(session::db().today());
        clearPatientList();
        if (session::HemoSessionObject().Dialysis()) {
            // The first listing passes the fixed type code 1, whatever PatientTypeCode holds.
            // ListDialysisPatients builds the same three values in the same order, so its
            // comparison with m_patientsListed also works for this first search.
            const db::Params search{QStringLiteral("1"), txtSearch->text(), dtAdmDate->date()};
            MSHKidneyPatient->setRecordset(session::db().call(kListKidneyPatient, search));
            shapePatientList();
            m_patientsListed = search;
        }
    } else {
        Frame1->setVisible(true);
        Frame2->resize(Frame2->width(), ui::twips(3015));
        MSHKidneyPatient->resize(MSHKidneyPatient->width(), ui::twips(2625));
        cmdExit[1]->setVisible(true);
        Label1->setVisible(false);
        dtAdmDate->setEnabled(false);
    }
    // Shaping clears the grid and sets its columns, so the headings can only be written after it.
    shapeResultList(kResultWidthsAtLoad);
    headResultList();
    // Select reopens the current row's session, so it waits for a row.
    cmdExit[1]->setEnabled(false);
}

// Gives the whole height to the result list: Frame1 moves up to where Frame2 stood and takes the
// 6855 twips that Form_Load gives Frame2 in entry mode. With the patient list hidden, results come
// from the name search and no longer from a clicked patient.
void frmHemoResultEntry::layOutForInquiry() {
    Frame2->setVisible(false);
    Frame1->move(Frame1->x(), ui::twips(120));
    Frame1->resize(Frame1->width(), ui::twips(6855));
    MSHFlexKidneyList->resize(MSHFlexKidneyList->width(), ui::twips(6465));
    optType[0]->setEnabled(false);
    optType[1]->setEnabled(false);
    txtreqnum->setVisible(false);
}

// Empties the rows and the note of their search together, so that m_patientsListed does not name a
// search whose rows are gone. The widths are set again after the column count.
void frmHemoResultEntry::clearPatientList() {
    MSHKidneyPatient->Clear();
    MSHKidneyPatient->setCols(10);
    MSHKidneyPatient->setRows(2);
    shapePatientList();
    m_patientsListed.clear();
}

void frmHemoResultEntry::shapePatientList() {
    for (int c = 0; c < int(kPatientWidths.size()); ++c) MSHKidneyPatient->setColWidth(c, kPatientWidths[size_t(c)]);
}

// Leaves one heading row and one blank row, which hasResultRow reads as no result. Only columns 0
// to 5 get a width here, and a negative width skips its column; columns 6 to 9 are left to
// headResultList, which widens to the text.
void frmHemoResultEntry::shapeResultList(const std::array<int, 6>& widths) {
    MSHFlexKidneyList->Clear();
    MSHFlexKidneyList->setCols(10);
    MSHFlexKidneyList->setRows(2);
    for (int c = 0; c < int(widths.size()); ++c)
        if (widths[size_t(c)] >= 0) MSHFlexKidneyList->setColWidth(c, widths[size_t(c)]);
}

void frmHemoResultEntry::headResultList() {
    // Heading c goes to column c + 1. With 10 columns all eight land in columns 1 to 8; with 5
    // columns the loop stops after column 4, so nothing is written beyond the grid.
    for (int c = 0; c < int(kResultHeadings.size()) && c + 1 < MSHFlexKidneyList->Cols(); ++c)
        MSHFlexKidneyList->setTextMatrix(0, c + 1, QLatin1String(kResultHeadings[size_t(c)]));
    MSHFlexKidneyList->widenColumnsToText();
}

void frmHemoResultEntry::bindResults(const db::Recordset& rs) {
    // The date reads as in every other window, whichever engine read it.
    MSHFlexKidneyList->setRecordset(db::withDateTimes(rs, {QStringLiteral("TransDate")}));
    headResultList();
    // New rows make the earlier answer stale, so Select is set again from the row that is current
    // after the binding.
    cmdExit[1]->setEnabled(hasResultRow());
}

// A result row holds the key of its stored session in column 3.
bool frmHemoResultEntry::hasResultRow() const {
    // Row 0 must be ruled out first: its column 3 holds the heading REQUEST #, which is not empty
    // and would pass for a key.
    const int r = MSHFlexKidneyList->Row();
    return r >= 1 && !MSHFlexKidneyList->TextMatrix(r, 3).isEmpty();
}

void frmHemoResultEntry::cmdSearch_Click() {
    if (entryMode()) {
        ListDialysisPatients();
        return;
    }
    Frame3->setEnabled(false);
    searchResults();
}

// Searches as the user types, with the text the box holds now.
void frmHemoResultEntry::txtSearch_Change() {
    // Each edit in inquiry mode costs one database call. In entry mode typing reads nothing, and
    // the patient list waits for the Search button.
    if (session::state().ResultEntryMode == QLatin1String("RESULTINQUIRY")) searchResults();
}

// The old rows go before the call, so they do not stand under the new text while it is read. The
// text is sent as typed, untrimmed, and an empty box searches too.
void frmHemoResultEntry::searchResults() {
    shapeResultList(kResultWidthsOfSearch);
    bindResults(session::db().call(kSearchPatientsWithResult, {txtSearch->text()}));
}

void frmHemoResultEntry::ListDialysisPatients() {
    // A refusal here ends the search before the list or its note is touched.
    if (!ui::heldDatesTaken(this, QLatin1String(kResultEntryTitle))) return;
    db::Params search{PatientTypeCode, txtSearch->text()};
    // The date counts only for dialysis, giving three values instead of two. Without it, a changed
    // date leaves the search equal to the last one, and the list is not cleared first.
    if (session::HemoSessionObject().Dialysis()) search << dtAdmDate->date();
    // Another search's patients never stay under it, even when it fails; the same
    // search reads first, and a failed one keeps the list.
    if (search != m_patientsListed) clearPatientList();
    MSHKidneyPatient->setRecordset(session::db().call(kListKidneyPatient, search));
    shapePatientList();
    // Noted only once the rows are in. If the call throws, the note still fits the grid: empty
    // after a new search, or the old search with its old rows.
    m_patientsListed = search;
}

// Sets the code that ListDialysisPatients sends and the label of the date, but reads nothing: rows
// already listed stay until the next search.
void frmHemoResultEntry::optType_Click(int index) {
    if (index == 0) {
        Label3->setText(QStringLiteral("Transaction Date:"));
        PatientTypeCode = QStringLiteral("0");
    } else {
        Label3->setText(QStringLiteral("Admission Date:"));
        PatientTypeCode = QStringLiteral("1");
    }
}

void frmHemoResultEntry::MSHKidneyPatient_Click() {
    // This is the text of the cell clicked, in whatever column, so the column decides what the
    // calls below search for.
    const QString cell = MSHKidneyPatient->Text();
    // Version 1 belongs here with version 0, although a double click opens the newer sheet for it:
    // that test is for not 0, this one for not 2. This branch runs in every mode, while version 2
    // reads results in inquiry alone.
    if (session::state().TreatmentSheetVersion != 2) {
        const bool dialysis = session::HemoSessionObject().Dialysis();
        bindResults(session::db().call(kSearchHemodialysisPatient,
                                       {txtSearch->text(), dialysis ? QStringLiteral("1") : QStringLiteral("0"), cell}));
        return;
    }
    if (session::state().ResultEntryMode != QLatin1String("RESULTINQUIRY")) return;
    // Select goes off before the read, so an empty cell or a failed call leaves it off;
    // bindResults turns it on again when a row with a key is current.
    cmdExit[1]->setEnabled(false);
    if (!cell.isEmpty()) bindResults(session::db().call(kGetResults, {cell}));
}

void frmHemoResultEntry::MSHFlexKidneyList_Click() {
    cmdExit[1]->setEnabled(hasResultRow());
    const int r = MSHFlexKidneyList->Row();
    if (r >= 0 && MSHFlexKidneyList->Col() >= 0) txtreqnum->setText(MSHFlexKidneyList->TextMatrix(r, 3));
}

// A new session's sheet for the waiting entry of the current row. The list is
// read again when the sheet closes, so a documented entry leaves it.
void frmHemoResultEntry::MSHKidneyPatient_DblClick() {
    if (!entryMode()) return;
    const int r = MSHKidneyPatient->Row();
    if (r < 1) return;
    // The columns are those of the patient listing: 1 is the hospital number, 2 the admission
    // number, 3 the request number, and 5 and 7 are handed to the new sheet. A change in the
    // procedure's column order must be followed here and in kPatientWidths.
    const auto cell = [this, r](int c) { return MSHKidneyPatient->TextMatrix(r, c); };
    Tirranel::clshemomain& hemo = session::HemoSessionObject();
    // The shared object takes the row's numbers before the admission is looked up, so they stay
    // set even when none is found and no sheet opens.
    hemo.setStrGlobalIdnum(cell(2));
    hemo.setStrGlobalHospnum(cell(1));
    hemo.setStrRequestNumber(cell(3));
    hemo.setStrGlobalPatientType(patientType(cell(2)));

    const db::Recordset admission = session::db().call(kGetHemoAdmDetails, {cell(2)});
    if (admission.Eof()) {
        ui::MsgBox(QStringLiteral("No admission details were found for this patient."), ui::IconInformation,
                   QLatin1String(kResultEntryTitle));
        return;
    }
    if (session::state().TreatmentSheetVersion != 0) {
        frmTreatmentSheet sheet(this);
        sheet.openNew(admission, cell(5).trimmed(), cell(7).trimmed());
        sheet.exec();
    } else {
        // Version 0 takes the first branch of the click handler, which reads the results for the
        // current cell before the sheet opens. If that read throws, the handler ends here and
        // `told` shows the error.
        MSHKidneyPatient_Click();
        frmHemoSheet sheet(this);
        sheet.exec();
    }
    ListDialysisPatients();
}

// Reopens the stored session of the current row: every number comes from that
// row. With no stored sheet the treatment sheet does not open, so nothing can
// be saved as a new sheet by mistake.
void frmHemoResultEntry::MSHFlexKidneyList_DblClick() {
    if (session::state().ResultEntryMode != QLatin1String("RESULTINQUIRY")) return;
    // Needed although Select is disabled without a row: a double click on the heading or the blank
    // row also arrives here.
    if (!hasResultRow()) return;
    const int r = MSHFlexKidneyList->Row();
    const auto cell = [this, r](int c) { return MSHFlexKidneyList->TextMatrix(r, c); };
    txtreqnum->setText(cell(3));
    Tirranel::clshemomain& hemo = session::HemoSessionObject();
    hemo.setStrGlobalIdnum(cell(2));
    hemo.setStrGlobalHospnum(cell(1));
    // Column 4 is the session's request number, while column 3 is the sheet's key that
    // kRetrieveResults is asked for; the two must not be swapped.
    hemo.setStrRequestNumber(cell(4));
    const bool treatmentSheet = session::state().TreatmentSheetVersion != 0;
    const db::Recordset stored = session::db().call(kRetrieveResults, {cell(3)});
    if (treatmentSheet && stored.Eof()) {
        ui::MsgBox(QStringLiteral("No stored treatment sheet was found for this request number."), ui::IconInformation,
                   QLatin1String(kResultEntryTitle));
        return;
    }
    // With a stored result, frmHemoSheet gets the sheet's key in place of the request number. For
    // a row with 501 in column 3 and 77 in column 4 the session object ends with 501; with nothing
    // stored it keeps 77.
    if (!treatmentSheet && !stored.Eof()) hemo.setStrRequestNumber(cell(3));
    hemo.setStrGlobalPatientType(patientType(cell(2)));

    // The sheet gets this window's parent as its owner, since this window is hidden before the
    // sheet shows.
    QWidget* owner = parentWidget();
    // Hides the window but does not end this method. When the window runs under exec(), that call
    // returns only after the sheet below has closed. `stored` is a local, so the closing does not
    // touch it.
    done(QDialog::Accepted);
    if (treatmentSheet) {
        frmTreatmentSheet sheet(owner);
        sheet.showStored(stored);
        sheet.exec();
    } else {
        frmHemoSheet sheet(owner);
        sheet.exec();
    }
}

// Select shares the double click's path and its guards, so outside inquiry mode or without a keyed
// row it does nothing.
void frmHemoResultEntry::cmdExit_Click(int index) {
    if (index == 0)
        reject();
    else
        MSHFlexKidneyList_DblClick();
}
