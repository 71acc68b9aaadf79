#include "frmARPatients.h"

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
#include "session/Session.h"

namespace {
constexpr auto kSearchPatient = "Hemodialysis..spKidney_SearchPatient";
constexpr auto kGridFormat = "Hospital Num | Adm. Num | Patient Name | Adm. Date | Charging Status | Discharge Date ";
constexpr int kWidths[] = {100, 1200, 1200, 3000, 1800, 1800};
constexpr int kIdNumColumn = 2;
} // namespace

frmARPatients::frmARPatients(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmARPatients"));
    setWindowTitle(QStringLiteral("Search Patient"));
    setFixedSize(ui::twips(11400), ui::twips(6600));

    lblSearch = ui::make<QLabel>(this, QStringLiteral("lblSearch"), 120, 180, 720, 300);
    lblSearch->setText(QStringLiteral("Search"));
    txtSearch = ui::make<QLineEdit>(this, QStringLiteral("txtSearch"), 840, 120, 5400, 330);
    cmbSearch = ui::make<QComboBox>(this, QStringLiteral("cmbSearch"), 6360, 120, 1800, 330);

    fraList = ui::make<QGroupBox>(this, QStringLiteral("fraList"), 120, 600, 11160, 5040);
    fraList->setTitle(QStringLiteral("Patient List"));
    grdTable = ui::make<ui::FlexGrid>(fraList, QStringLiteral("grdTable"), 120, 300, 10920, 4620);
    grdTable->setSelectionMode(ui::flexSelectionByRow);
    grdTable->setFixedRows(1);
    grdTable->setFixedCols(1);

    cmdSelect = ui::make<QPushButton>(this, QStringLiteral("cmdSelect"), 8640, 5820, 1260, 600);
    cmdSelect->setText(QStringLiteral("&Select"));
    cmdSelect->setAutoDefault(false);
    cmdClose = ui::makePictureButton(this, QStringLiteral("cmdClose"), QStyle::SP_DialogCloseButton, QStringLiteral("Close"),
                                     10020, 5820, 1260, 600);

    ui::routeBoxKeys(txtSearch, [this](int& keyCode, int) { txtSearch_KeyDown(keyCode); },
                     [this](int& keyAscii) { txtSearch_KeyPress(keyAscii); });
    connect(grdTable, &ui::FlexGrid::DblClick, this, ui::guarded(this, &frmARPatients::cmdSelect_Click));
    // Enter on the list takes its highlighted row, as Select does; Enter in the
    // search box searches, or takes that row when the list already shows the text's search.
    connect(grdTable, &ui::FlexGrid::KeyPress, this, ui::guarded([this](int& keyAscii) {
        if (keyAscii != ui::kEnterKey) return;
        keyAscii = 0;
        cmdSelect_Click();
    }));
    connect(cmdSelect, &QPushButton::clicked, this, ui::guarded(this, &frmARPatients::cmdSelect_Click));
    connect(cmdClose, &QPushButton::clicked, this, ui::guarded(this, &QDialog::reject));

    setTabOrder(txtSearch, cmbSearch);
    setTabOrder(cmbSearch, grdTable);
    setTabOrder(grdTable, cmdSelect);
    setTabOrder(cmdSelect, cmdClose);
}

int frmARPatients::exec() {
    Form_Load();
    return QDialog::exec();
}

// A new showing forgets the last pick and its list, so a closed search never
// hands back an earlier patient.
void frmARPatients::Form_Load() {
    cmbSearch->clear();
    cmbSearch->addItems({QStringLiteral("Admission#"), QStringLiteral("Hospital#"), QStringLiteral("LastName")});
    m_valid = false;
    m_idNum.clear();
    cmbSearch->setCurrentIndex(2);
    txtSearch->setText(m_searchText);
    forgetList();
    LoadReceivablePatients();
}

void frmARPatients::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    txtSearch->setFocus();
}

void frmARPatients::FormatReceivablePatientGrid() {
    grdTable->Clear();
    grdTable->setRows(2);
    grdTable->setFormatString(QString::fromLatin1(kGridFormat));
    for (int col = 0; col < int(std::size(kWidths)); ++col)
        grdTable->setColWidth(col, kWidths[col]);
}

void frmARPatients::forgetList() {
    FormatReceivablePatientGrid();
    m_listed.clear();
    cmdSelect->setEnabled(false);
}

// The search type is not passed: the procedure matches the text against name and numbers.
void frmARPatients::LoadReceivablePatients() {
    const QString search = txtSearch->text();
    // Another text's patients never stay under it, even when its search fails; the
    // same text's search reads first, and a failed one keeps the list and its row.
    if (search != m_listed) forgetList();
    db::Recordset rs;
    try {
        rs = session::db().call(QString::fromLatin1(kSearchPatient), {m_patientType.trimmed(), search});
        rs = db::withDateTimes(rs, {QStringLiteral("Adm. Date"), QStringLiteral("Discharge Date")});
    } catch (const db::Error& e) {
        ui::MsgBox(e.message(), ui::IconCritical);
        return;
    }
    FormatReceivablePatientGrid();
    m_listed = search;
    if (rs.RecordCount() > 0)
        grdTable->setRecordset(rs);
    grdTable->widenColumnsToText();
    cmdSelect->setEnabled(rs.RecordCount() > 0);
}

// Down goes from the box to the list, on its first patient.
void frmARPatients::txtSearch_KeyDown(int& keyCode) {
    if (keyCode != ui::kDownKey || !cmdSelect->isEnabled())
        return;
    keyCode = 0;
    if (grdTable->Row() < 1) grdTable->setRow(1);
    grdTable->setFocus();
}

void frmARPatients::txtSearch_KeyPress(int& keyAscii) {
    if (keyAscii != ui::kEnterKey)
        return;
    keyAscii = 0;
    // The list shows what the text finds: Enter takes its highlighted patient.
    if (txtSearch->text() == m_listed && cmdSelect->isEnabled() && grdTable->Row() >= 1) {
        cmdSelect_Click();
        return;
    }
    LoadReceivablePatients();
}

void frmARPatients::cmdSelect_Click() {
    if (!cmdSelect->isEnabled() || grdTable->Row() < 1)
        return;
    m_valid = true;
    m_idNum = grdTable->TextMatrix(grdTable->Row(), kIdNumColumn);
    accept();
}
