/*
 * Lists the stored requests of one stay in a grid and prints the form of the selected one again.
 * The constructor builds the window and fills the grid once; the list is not read again while the
 * window is open. Reprinting takes its values from the selected grid row, so the column order set
 * while loading must match the columns read on printing.
 */
#include "frmReprintRequestForm.h"

#include <QGroupBox>
#include <QPushButton>

#include "platform/db/Connection.h"
#include "platform/text/Dates.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "reports/ReportHelpers.h"
#include "session/Session.h"

namespace requests {

namespace {
constexpr auto kLoadRequests = "HemoDialysis..spHemo_LoadPHCSRequest";
}

frmReprintRequestForm::frmReprintRequestForm(const QString& whatRevenueID, const QString& idNum, QWidget* parent)
    : QDialog(parent), WhatRevenueID(whatRevenueID) {
    setObjectName(QStringLiteral("frmReprintRequestForm"));
    setWindowTitle(QStringLiteral("Reprint Request Form"));
    setModal(true);
    setFixedSize(ui::twips(13200), ui::twips(5400));
    auto* frame = ui::make<QGroupBox>(this, QStringLiteral("Frame1"), 120, 120, 12960, 4440);
    frame->setTitle(QStringLiteral("Details"));
    MSHFlexGrid1 = ui::make<ui::FlexGrid>(frame, QStringLiteral("MSHFlexGrid1"), 120, 300, 12720, 4020);
    cmdRePrint = ui::make<QPushButton>(this, QStringLiteral("cmdRePrint"), 10200, 4680, 1380, 495);
    cmdRePrint->setText(QStringLiteral("&Reprint"));
    vkcmdClose = ui::make<QPushButton>(this, QStringLiteral("vkcmdClose"), 11700, 4680, 1380, 495);
    vkcmdClose->setText(QStringLiteral("&Close"));
    connect(cmdRePrint, &QPushButton::clicked, this, ui::guarded(this, &frmReprintRequestForm::cmdRePrint_Click));
    // A double click runs the same handler as the button, even while the button is disabled, which
    // is why the handler tests the button's state itself.
    connect(MSHFlexGrid1, &ui::FlexGrid::DblClick, this, ui::guarded(this, &frmReprintRequestForm::cmdRePrint_Click));
    connect(vkcmdClose, &QPushButton::clicked, this, ui::guarded(this, &QDialog::reject));
    // Loading comes last because it fills the grid and enables or disables the Reprint button, so
    // both must exist.
    Form_Load(idNum);
}

void frmReprintRequestForm::Form_Load(const QString& idNum) {
    ui::FlexGrid& g = *MSHFlexGrid1;
    g.Clear();
    g.setFormatString(QStringLiteral("  |<Request.# |<RequestDate |< PatientName |< HostNum |< Idnum |< DoctorName"));
    // Column 0 gets no width; the data starts in column 1.
    const int widths[] = {0, 1000, 1300, 4000, 1000, 1000, 2500};
    for (int c = 0; c < 7; ++c) g.setColWidth(c, widths[c]);
    db::Recordset rs;
    // A failed call is reported and the method goes on, so the grid still gets its headings and
    // row count.
    try {
        rs = session::db().call(kLoadRequests, {idNum, WhatRevenueID});
    } catch (const db::Error& e) {
        ui::MsgBox(QStringLiteral("The requests could not be listed: ") + e.message(), ui::IconWarning);
    }
    // Noted before the loop, which runs the recordset to its end and would make a later test say
    // there is nothing.
    const bool any = !rs.Eof();
    // One row is added for the headings: three requests give 4 rows. With none, 2 rows leave a
    // single blank line.
    g.setRows(any ? rs.RecordCount() + 1 : 2);
    for (int r = 1; !rs.Eof(); ++r, rs.MoveNext()) {
        g.setTextMatrix(r, 1, rs.text("RequestNum"));
        g.setTextMatrix(r, 2, text::serverDateTime(rs.dateTime("RequestDate")));
        g.setTextMatrix(r, 3, rs.text("PatientName"));
        g.setTextMatrix(r, 4, rs.text("HospNum"));
        g.setTextMatrix(r, 5, rs.text("IdNum"));
        g.setTextMatrix(r, 6, rs.text("DoctorName"));
    }
    g.widenColumnsToText();
    // Selecting the first request lets Reprint work without a click in the grid.
    if (any) g.setRow(1);
    g.setEnabled(any);
    cmdRePrint->setEnabled(any);
}

void frmReprintRequestForm::cmdRePrint_Click() {
    ui::FlexGrid& g = *MSHFlexGrid1;
    const int row = g.Row();
    // Row 0 holds the headings, and a row without a request number has nothing to print.
    if (!cmdRePrint->isEnabled() || row < 1 || g.TextMatrix(row, 1).isEmpty()) return;
    const session::State& s = session::state();
    if (OpenReport(ReportFilePath(QStringLiteral("PHCSRequestForm.rpt")),
                   {g.TextMatrix(row, 5), g.TextMatrix(row, 1), WhatRevenueID, s.HospitalName, s.HospitalAddress}))
        ShowReportViewer(false, QStringLiteral("RePrint Pharmacy Request Form"), false);
}

} // namespace requests
