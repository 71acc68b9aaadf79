/*
 * Lets a user find a dialysis session and opens the hemodialysis sheet on it. Form_Load shapes
 * both grids and fills the patient list; a click there, or typing in the search box, queries the
 * database again and passes the rows through showResults into the result list. A double-click or
 * Select copies the chosen row's numbers into the shared session object, closes the dialog and
 * runs frmHemoSheet, which reads its patient from that object. Result cells are read by fixed
 * position, so the procedures' columns, the headings and the widths have to stay in step.
 */
#include "frmHemoResultEntry_ver1.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "dialysis/frmHemoSheet.h"
#include "platform/db/Connection.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Twips.h"
#include "session/Session.h"
#include "session/Tirranel_clshemomain.h"

namespace {

constexpr auto kOlderListKidneyPatient = "Hemodialysis..spKidney_ListKidneyPatient";
constexpr auto kOlderSearchHemodialysisPatient = "Hemodialysis..spKidney_SearchHemodialysisPatient";
constexpr auto kHemodialysisPatient = "Hemodialysis..spKidney_HemodialysisPatient";

// Twips for columns 0 to 9, read by index in shapeResultList, so the count must match its
// setCols(10). Columns 1 to 8 carry the headings; 0 and 9 get a single twip and take practically
// no room.
constexpr int kResultWidths[] = {1, 1000, 1000, 1000, 3300, 3300, 1300, 1300, 1200, 1};
constexpr int kOlderPatientWidths[] = {1, 1500, 1500, 4300, 3000, 0, 0, 0, 0, 0};

// Read afresh for each query, so a change of the Dialysis flag while the dialog is open reaches
// the next click.
QString flag() { return session::HemoSessionObject().Dialysis() ? QStringLiteral("1") : QStringLiteral("0"); }

} // namespace

frmHemoResultEntry_ver1::frmHemoResultEntry_ver1(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmHemoResultEntry_ver1"));
    setWindowTitle(QStringLiteral("Hemodialysis Patient"));
    setModal(true);
    setFixedSize(ui::twips(14535), ui::twips(9615));
    fraSearch = ui::make<QGroupBox>(this, QStringLiteral("fraSearch"), 0, 0, 14415, 705);
    txtSearch = ui::make<QLineEdit>(fraSearch, QStringLiteral("txtSearch"), 120, 240, 5000, 330);
    cmdSearch = ui::make<QPushButton>(fraSearch, QStringLiteral("cmdSearch"), 5160, 240, 375, 330);
    cmdSearch->setText(QStringLiteral("..."));
    cmdSearch->setVisible(false);
    fraPT = ui::make<QGroupBox>(this, QStringLiteral("fraPT"), 0, 765, 14400, 7620);
    auto* patients = ui::make<QLabel>(fraPT, QStringLiteral("Label1"), 120, 120, 3000, 255);
    patients->setText(QStringLiteral("Patient List"));
    MSHKidneyPatient = ui::make<ui::FlexGrid>(fraPT, QStringLiteral("MSHKidneyPatient"), 120, 420, 14160, 3240);
    auto* results = ui::make<QLabel>(fraPT, QStringLiteral("Label2"), 120, 3780, 3000, 255);
    results->setText(QStringLiteral("Result List"));
    MSHFlexKidneyList = ui::make<ui::FlexGrid>(fraPT, QStringLiteral("MSHFlexKidneyList"), 120, 4080, 14160, 3420);
    cmdExit[1] = ui::make<QPushButton>(this, ui::indexedName("cmdExit", 1), 11040, 8520, 1575, 585);
    cmdExit[1]->setText(QStringLiteral("&Select"));
    cmdExit[0] = ui::make<QPushButton>(this, ui::indexedName("cmdExit", 0), 12720, 8520, 1575, 585);
    cmdExit[0]->setText(QStringLiteral("&Exit"));
    fraGuide = ui::make<QGroupBox>(this, QStringLiteral("fraGuide"), 120, 8880, 5505, 645);
    fraGuide->setTitle(QStringLiteral("Guidelines"));
    lblGuide = ui::make<QLabel>(fraGuide, QStringLiteral("lblGuide"), 135, 225, 5325, 390);
    lblGuide->setText(
        QStringLiteral("Type the Lastname to search then Press the <Enter> Key / click the search button"));
    lblGuide->setWordWrap(true);

    connect(MSHKidneyPatient, &ui::FlexGrid::Click, this, ui::guarded(this, &frmHemoResultEntry_ver1::MSHKidneyPatient_Click));
    // textEdited fires for the user's typing only; setting the box from code starts no search.
    connect(txtSearch, &QLineEdit::textEdited, this, ui::guarded(this, &frmHemoResultEntry_ver1::txtSearch_Change));
    connect(MSHFlexKidneyList, &ui::FlexGrid::DblClick, this, ui::guarded(this, &frmHemoResultEntry_ver1::MSHFlexKidneyList_DblClick));
    connect(cmdExit[1], &QPushButton::clicked, this, ui::guarded(this, &frmHemoResultEntry_ver1::MSHFlexKidneyList_DblClick));
    connect(cmdExit[0], &QPushButton::clicked, this, ui::guarded(this, &QDialog::reject));
    // Last, because it shapes and fills grids that must already exist.
    Form_Load();
}

void frmHemoResultEntry_ver1::Form_Load() {
    shapeResultList(true);
    MSHKidneyPatient->Clear();
    MSHKidneyPatient->setCols(10);
    MSHKidneyPatient->setRows(2);
    MSHKidneyPatient->setFixedRows(1);
    MSHKidneyPatient->setFixedCols(1);
    for (int c = 0; c < 10; ++c) MSHKidneyPatient->setColWidth(c, kOlderPatientWidths[c]);
    MSHKidneyPatient->setRecordset(session::db().call(kOlderListKidneyPatient, {flag()}));
}

// Clears the grid back to one heading row and one blank row of ten columns. With headings false it
// stops after the widths and writes no titles.
void frmHemoResultEntry_ver1::shapeResultList(bool headings) {
    MSHFlexKidneyList->Clear();
    MSHFlexKidneyList->setCols(10);
    MSHFlexKidneyList->setRows(2);
    MSHFlexKidneyList->setFixedRows(1);
    MSHFlexKidneyList->setFixedCols(1);
    for (int c = 0; c < 10; ++c) MSHFlexKidneyList->setColWidth(c, kResultWidths[c]);
    if (!headings) return;
    const char* titles[] = {"HOSP. #", "IDNUM #", "REQUEST #", "PATIENT", "EXAMS", "TRANSDATE", "PATIENT TYPE", "ENCODER"};
    // Shifted by one because column 0 is the fixed column: titles[6], PATIENT TYPE, lands in
    // column 7, where the double-click handler reads it.
    for (int c = 0; c < 8; ++c) MSHFlexKidneyList->setTextMatrix(0, c + 1, QLatin1String(titles[c]));
}

// The date reads as in every other window, whichever engine read it.
void frmHemoResultEntry_ver1::showResults(const db::Recordset& rs) {
    MSHFlexKidneyList->setRecordset(db::withDateTimes(rs, {QStringLiteral("TransDate")}));
}

void frmHemoResultEntry_ver1::MSHKidneyPatient_Click() {
    showResults(session::db().call(kOlderSearchHemodialysisPatient, {txtSearch->text(), flag(), MSHKidneyPatient->Text()}));
}

// Searches with the text the box holds now.
void frmHemoResultEntry_ver1::txtSearch_Change() {
    shapeResultList(false);
    showResults(session::db().call(kHemodialysisPatient, {txtSearch->text(), QStringLiteral("1")}));
}

// Every number from the current row, and only when it is a session's row.
void frmHemoResultEntry_ver1::MSHFlexKidneyList_DblClick() {
    const int r = MSHFlexKidneyList->Row();
    // Row 0 is the heading, and the blank row of an empty list has no request number in column 3;
    // neither may reach the session object.
    if (r < 1 || MSHFlexKidneyList->TextMatrix(r, 3).isEmpty()) return;
    Tirranel::clshemomain& hemo = session::HemoSessionObject();
    hemo.setStrGlobalIdnum(MSHFlexKidneyList->TextMatrix(r, 2));
    hemo.setStrGlobalHospnum(MSHFlexKidneyList->TextMatrix(r, 1));
    hemo.setStrRequestNumber(MSHFlexKidneyList->TextMatrix(r, 3));
    hemo.setStrGlobalPatientType(MSHFlexKidneyList->TextMatrix(r, 7));
    // Taken before the dialog closes, so the sheet belongs to the window behind it and not to the
    // hidden picker. The session object must be filled before the sheet is constructed, as its
    // constructor loads from it.
    QWidget* owner = parentWidget();
    done(QDialog::Accepted);
    frmHemoSheet sheet(owner);
    sheet.exec();
}
