/*
 * Finds requests by patient or charge slip and hands the chosen request number back to the caller.
 * LoadCancelList runs the search and fills the grid, and cmdSelect_Click copies the current row's
 * number into ResultCode, sets Valid and accepts. The enabled state of cmdSelect links the two: it
 * is on only after a search that found rows, and double-click and Enter in the grid obey it too.
 * The caller should read ResultCode only when Valid is true.
 */
#include "frmCancelList.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/db/Connection.h"
#include "platform/text/Dates.h"
#include "platform/ui/BoxKeys.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "platform/ui/CloseBox.h"
#include "session/CommandStrings.h"
#include "session/Session.h"

namespace requests {

frmCancelList::frmCancelList(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmCancelList"));
    setWindowTitle(QStringLiteral("Search Request to Cancel"));
    setModal(true);
    ui::withoutCloseBox(this);
    setFixedSize(ui::twips(9000), ui::twips(6600));
    ui::make<QLabel>(this, QStringLiteral("Label1"), 120, 60, 8760, 375)->setText(QStringLiteral("Cancellation List    "));
    auto* frame = ui::make<QGroupBox>(this, QStringLiteral("Frame1"), 120, 480, 8760, 735);
    ui::make<QLabel>(frame, QStringLiteral("Label2"), 120, 330, 700, 255)->setText(QStringLiteral("Search"));
    cmbSearch = ui::make<QComboBox>(frame, QStringLiteral("cmbSearch"), 840, 300, 1900, 315);
    cmbSearch->addItems({QStringLiteral("Patient"), QStringLiteral("Charge Slip #")});
    txtSearch = ui::make<QLineEdit>(frame, QStringLiteral("txtSearch"), 2820, 300, 4200, 315);
    cmdSelect = ui::make<QPushButton>(frame, QStringLiteral("cmdSelect"), 7140, 240, 1500, 435);
    cmdSelect->setText(QStringLiteral("&Select"));
    auto* list = ui::make<QGroupBox>(this, QStringLiteral("Frame2"), 120, 1320, 8760, 4500);
    list->setTitle(QStringLiteral("Patient List"));
    grdTable = ui::make<ui::FlexGrid>(list, QStringLiteral("grdTable"), 120, 300, 8520, 4080);
    cmdClose = ui::make<QPushButton>(this, QStringLiteral("cmdClose"), 7680, 5940, 1200, 495);
    cmdClose->setText(QStringLiteral("Close"));

    // Enter (13) searches and the Down arrow (40) moves to the first list row; both zero the code
    // to mark the key as used. The second handler turns typed a to z into capitals by subtracting
    // 32, so 97 (a) becomes 65 (A).
    ui::routeBoxKeys(txtSearch, [this](int& code, int) {
        if (code == 13) {
            code = 0;
            LoadCancelList();
        } else if (code == 40 && grdTable->Rows() > 1) {
            code = 0;
            grdTable->setRow(1);
            grdTable->setFocus();
        }
    }, [](int& key) { if (key >= 'a' && key <= 'z') key -= 32; });
    connect(cmdSelect, &QPushButton::clicked, this, ui::guarded(this, &frmCancelList::cmdSelect_Click));
    connect(grdTable, &ui::FlexGrid::DblClick, this, ui::guarded([this] {
        if (cmdSelect->isEnabled()) cmdSelect_Click();
    }));
    connect(grdTable, &ui::FlexGrid::KeyPress, this, ui::guarded([this](int& key) {
        if (key == 13 && cmdSelect->isEnabled()) {
            key = 0;
            cmdSelect_Click();
        }
    }));
    connect(cmdClose, &QPushButton::clicked, this, ui::guarded([this] {
        // Valid is cleared here as well, so that closing never leaves a true value from an earlier
        // selection.
        Valid = false;
        reject();
    }));
    FormatCancelGrid();
}

void frmCancelList::FormatCancelGrid() {
    ui::FlexGrid& g = *grdTable;
    g.Clear();
    // One heading row and one blank row, the state of the grid before a search and after one that
    // finds nothing.
    g.setRows(2);
    g.setCols(6);
    const char* headers[6] = {"", "", "Charge Slip", "Patient", "Exam", "Date"};
    // Column 1 has width zero: it carries the request number that cmdSelect_Click reads, out of
    // the user's sight.
    const int widths[6] = {200, 0, 1250, 3000, 3000, 1000};
    for (int c = 0; c < 6; ++c) {
        g.setTextMatrix(0, c, QLatin1String(headers[c]));
        g.setColWidth(c, widths[c]);
    }
    cmdSelect->setEnabled(false);
}

void frmCancelList::LoadCancelList() {
    // The combo box's position is sent as the kind of search, 0 for patient and 1 for charge slip,
    // so the order of its items must not change alone.
    const session::ProcedureCall call =
        session::SqlCancelList(QString::number(cmbSearch->currentIndex()), txtSearch->text().trimmed());
    db::Recordset rs;
    try {
        rs = session::db().call(call.procedure, call.values);
    } catch (const db::Error& e) {
        ui::MsgBox(QStringLiteral("The requests could not be listed: ") + e.message(), ui::IconWarning);
        // Leaving before the grid is formatted keeps the previous list and its selection usable
        // after a failed search.
        return;
    }
    FormatCancelGrid();
    if (rs.Eof()) return;
    ui::FlexGrid& g = *grdTable;
    // The extra row is the heading: 3 requests make 4 rows, filled from 1 to 3.
    g.setRows(rs.RecordCount() + 1);
    for (int r = 1; !rs.Eof(); ++r, rs.MoveNext()) {
        g.setTextMatrix(r, 1, rs.text("RequestNum"));
        g.setTextMatrix(r, 2, rs.text("RefNum"));
        g.setTextMatrix(r, 3, rs.text("Patient"));
        g.setTextMatrix(r, 4, rs.text("Exam"));
        g.setTextMatrix(r, 5, text::serverDate(rs.date("TransDate")));
    }
    g.setRow(1);
    cmdSelect->setEnabled(true);
}

void frmCancelList::cmdSelect_Click() {
    const int row = grdTable->Row();
    // Row 0 is the heading, and the blank row of an empty list has no request number; neither may
    // be handed back.
    if (row < 1 || grdTable->TextMatrix(row, 1).isEmpty()) return;
    Valid = true;
    ResultCode = grdTable->TextMatrix(row, 1);
    accept();
}

} // namespace requests
