/*
 * Runs a modal pick list of outpatient registrations and hands the chosen visit number back to its
 * caller. exec() clears the previous result and loads the list before the dialog appears; later
 * searches, from Enter in the search box or a click on the check box, repeat the same load. That
 * load calls the procedure, fills and formats the grid, and then decides whether Select is
 * enabled, which double-click and Enter in the grid also obey. A choice stores the number and
 * accepts; closing, Esc included, leaves the result invalid.
 */
#include "frmRegisteredOPD.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/db/Connection.h"
#include "platform/ui/BoxKeys.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Keys.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/Twips.h"
#include "platform/ui/TypedPick.h"
#include "session/Session.h"
#include "session/TextHelpers.h"

namespace {
constexpr auto kRegisteredOPD = "BILLING..spGlobal_RegisteredOPD";
// Column 0 is the fixed column without a heading, so the visit number stands in column 1. Both the
// row the list opens on and the returned ResultCode depend on this position.
constexpr int kNumberColumn = 1;

// One entry for each grid column, in the order of the result's columns. The array's length sets
// the column count, so a new entry also widens the grid.
const struct { const char* heading; int width; } kOpdColumns[] = {
    {"", 200}, {"Adm #", 1000}, {"Last Name", 2000}, {"First Name", 2000}, {"Middle Name", 2000}, {"Adm. Date", 1500},
};
} // namespace

frmRegisteredOPD::frmRegisteredOPD(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmRegisteredOPD"));
    setWindowTitle(QStringLiteral("Registered Outpatients"));
    setFixedSize(ui::twips(9600), ui::twips(6720));

    lblSearch = ui::make<QLabel>(this, QStringLiteral("lblSearch"), 120, 180, 720, 300);
    lblSearch->setText(QStringLiteral("Search"));
    cmbSearch = ui::make<QComboBox>(this, QStringLiteral("cmbSearch"), 840, 120, 1800, 330);
    txtSearch = ui::make<QLineEdit>(this, QStringLiteral("txtSearch"), 2760, 120, 3840, 330);
    chkCurrent = ui::make<QCheckBox>(this, QStringLiteral("chkCurrent"), 6780, 150, 2700, 300);
    chkCurrent->setText(QStringLiteral("Current Registration Only"));

    fraList = ui::make<QGroupBox>(this, QStringLiteral("fraList"), 120, 600, 9360, 5160);
    fraList->setTitle(QStringLiteral("Patient List"));
    grdTable = ui::make<ui::FlexGrid>(fraList, QStringLiteral("grdTable"), 120, 300, 9120, 4740);
    grdTable->setSelectionMode(ui::flexSelectionByRow);
    grdTable->setFixedRows(1);
    grdTable->setFixedCols(1);

    cmdSelect = ui::make<QPushButton>(this, QStringLiteral("cmdSelect"), 6840, 5940, 1260, 600);
    cmdSelect->setText(QStringLiteral("&Select"));
    // A QDialog may press an auto-default button when Enter is typed in a box. Here Enter in the
    // search box has to start a search and must not choose a row.
    cmdSelect->setAutoDefault(false);
    cmdClose = ui::makePictureButton(this, QStringLiteral("cmdClose"), QStyle::SP_DialogCloseButton, QStringLiteral("Close"),
                                     8220, 5940, 1260, 600);

    ui::routeBoxKeys(
        txtSearch, [this](int& keyCode, int shift) { txtSearch_KeyDown(keyCode, shift); },
        [](int& keyAscii) { keyAscii = session::UpperCaseKey(keyAscii); });
    // The signal is clicked, not toggled: the setChecked(true) in Form_Load then causes no load of
    // its own, and the list is read once for each opening.
    connect(chkCurrent, &QCheckBox::clicked, this, ui::guarded(this, &frmRegisteredOPD::LoadRegisteredOutpatients));
    connect(grdTable, &ui::FlexGrid::DblClick, this, ui::guarded(this, &frmRegisteredOPD::grdTable_DblClick));
    connect(grdTable, &ui::FlexGrid::KeyPress, this, ui::guarded(this, &frmRegisteredOPD::grdTable_KeyPress));
    connect(cmdSelect, &QPushButton::clicked, this, ui::guarded(this, &frmRegisteredOPD::cmdSelect_Click));
    connect(cmdClose, &QPushButton::clicked, this, ui::guarded(this, &frmRegisteredOPD::cmdClose_Click));

    setTabOrder(cmbSearch, txtSearch);
    setTabOrder(txtSearch, chkCurrent);
    setTabOrder(chkCurrent, grdTable);
    setTabOrder(grdTable, cmdSelect);
    setTabOrder(cmdSelect, cmdClose);
}

session::ProcedureCall frmRegisteredOPD::spOutpatient(bool currentOnly, int searchBy, const QString& text) {
    return {QString::fromLatin1(kRegisteredOPD),
            {currentOnly ? QStringLiteral("1") : QStringLiteral("0"), QString::number(searchBy), text}};
}

int frmRegisteredOPD::exec() {
    Form_Load();
    return QDialog::exec();
}

void frmRegisteredOPD::Form_Load() {
    // The dialog object can be shown more than once. Without this reset, closing it unchosen would
    // still return the number picked in the showing before.
    m_resultCode.clear();
    m_valid = false;
    cmbSearch->clear();
    cmbSearch->addItems({QStringLiteral("Last Name"), QStringLiteral("Admission #")});
    // A number handed in is searched as the number it is, so that a part of one
    // lists the visits it begins.
    cmbSearch->setCurrentIndex(m_patientRecord.trimmed().isEmpty() ? 0 : 1);
    chkCurrent->setChecked(true);
    txtSearch->setText(m_patientRecord);
    // Comes last because the load reads the combo box, the check box and the text just set.
    LoadRegisteredOutpatients();
}

void frmRegisteredOPD::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    txtSearch->setFocus();
}

void frmRegisteredOPD::LoadRegisteredOutpatients() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const session::ProcedureCall call =
        spOutpatient(chkCurrent->isChecked(), cmbSearch->currentIndex(), txtSearch->text().trimmed());
    db::Recordset rs;
    QString failure;
    try {
        rs = db::withDateTimes(session::db().call(call.procedure, call.values), {QStringLiteral("AdmDate")});
    } catch (const db::Error& e) {
        // The message is kept and shown at the end. The recordset stays empty meanwhile, so a
        // failed search empties the grid and leaves no older rows to choose from.
        failure = e.message();
    }
    grdTable->setRedraw(false);
    grdTable->setRecordset(rs);   // an empty result leaves the heading row and one empty row
    // Runs after setRecordset so that these headings and widths are the ones that stay.
    FormatOutpatientGrid();
    // The list opens on the visit the typed number or name names or begins, on none otherwise.
    ui::openOnTyped(grdTable, kNumberColumn, txtSearch->text(), {2});
    grdTable->setRedraw(true);
    // Must follow FormatOutpatientGrid, which switches the button off. With no records it stays
    // off, and that keeps a double-click or Enter from choosing the one empty row.
    cmdSelect->setEnabled(rs.RecordCount() > 0);
    QApplication::restoreOverrideCursor();
    if (!failure.isEmpty())
        ui::MsgBox(failure, ui::IconCritical);
}

void frmRegisteredOPD::FormatOutpatientGrid() {
    grdTable->setCols(int(std::size(kOpdColumns)));
    for (int col = 0; col < grdTable->Cols(); ++col) {
        grdTable->setTextMatrix(0, col, QString::fromLatin1(kOpdColumns[col].heading));
        grdTable->setColWidth(col, kOpdColumns[col].width);
    }
    cmdSelect->setEnabled(false);
}

void frmRegisteredOPD::txtSearch_KeyDown(int& keyCode, int /*shift*/) {
    if (keyCode == ui::kEnterKey) {
        keyCode = 0;
        LoadRegisteredOutpatients();
    } else if (keyCode == ui::kDownKey) {
        keyCode = 0;
        // Row 0 is the heading. Only when no visit is selected yet does Down go to row 1; a row
        // that the search has already opened on is kept.
        if (grdTable->Rows() > 1 && grdTable->Row() < 1)
            grdTable->setRow(1);
        grdTable->setFocus();
    }
}

void frmRegisteredOPD::grdTable_DblClick() {
    if (cmdSelect->isEnabled())
        cmdSelect_Click();
}

void frmRegisteredOPD::grdTable_KeyPress(int& keyAscii) {
    if (keyAscii != ui::kEnterKey)
        return;
    keyAscii = 0;
    if (cmdSelect->isEnabled())
        cmdSelect_Click();
}

void frmRegisteredOPD::cmdSelect_Click() {
    if (grdTable->Row() < 1)
        return;
    m_valid = true;
    m_resultCode = grdTable->TextMatrix(grdTable->Row(), kNumberColumn);
    accept();
}

void frmRegisteredOPD::cmdClose_Click() {
    m_valid = false;
    // The base class is named on purpose: a plain reject() would call the override below, which
    // calls this method again, without end.
    QDialog::reject();
}

void frmRegisteredOPD::reject() { cmdClose_Click(); }
