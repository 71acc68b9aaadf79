/*
 * Shows the return requests of one stay and lets a validated user revoke one that is still
 * pending. The caller sets the admission number and patient texts first, because exec() copies
 * them to the labels and loads the grid before the window opens. Each load rebuilds the grid,
 * fills it and colours the rows by status. A revoke is checked against the grid, the account and
 * the user's rights, but the stored procedure has the last word, since the grid may be out of
 * date.
 */
#include "frmPendingReturnedItems.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "platform/db/Connection.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "requests/PatientInfoFrame.h"
#include "session/Lookups.h"
#include "session/Session.h"
#include "session/UserRights.h"
#include "session/frmTransaction_UserValidation.h"

namespace {
// Nine columns parted by "|", where "<" aligns to the left. The code reads them by position: 2 the
// reference, 3 the code, 4 the description, 7 the status and 8 the credit memo. A moved column
// needs those numbers and kWidths changed with it.
constexpr auto kFormat =
    "  |<Date/Time Requested|<Ref. No. |<Code |<Description |<Qty |Net Amount|Status|Credit Memo";
constexpr int kWidths[] = {0, 2000, 1000, 700, 3000, 500, 1100, 1000, 1300};
constexpr auto kNoRight = "Sorry, you don't have access right for Post Charges.";
} // namespace

frmPendingReturnedItems::frmPendingReturnedItems(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPendingReturnedItems"));
    setWindowTitle(QStringLiteral("Pending Requests for Returned Items"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    setFixedSize(ui::twips(10710), ui::twips(7620));

    // The first number of each entry is the label's index in lblPatInfo, not its place in the
    // frame; Form_Load fills the labels by the same indexes. 5 and 6 have no entry here.
    fraPatInfo = requests::makePatientInfoFrame(
        this, 120, 60, 10470, 1290,
        {{9, "&Admission No.", 120, 240, 1140, 1800}, {2, "Name", 3300, 240, 1140, 5500},
         {0, "Hospital No.", 120, 570, 1140, 1800},   {3, "Doctor", 3300, 570, 1140, 5500},
         {4, "Room No.", 120, 900, 1140, 1800},       {1, "Station", 3300, 900, 1140, 2700},
         {7, "Age", 7200, 900, 1140, 900},            {8, "Sex", 9300, 900, 600, 500}},
        lblPatInfo);

    Frame1 = ui::make<QGroupBox>(this, QStringLiteral("Frame1"), 120, 1440, 10470, 5400);
    Frame1->setTitle(QStringLiteral("List of Pending Requests"));
    grdPending = ui::make<ui::FlexGrid>(Frame1, QStringLiteral("grdPending"), 120, 240, 10230, 5040);
    grdPending->setSelectionMode(ui::flexSelectionByRow);

    cmdRefresh = ui::make<QPushButton>(this, QStringLiteral("cmdRefresh"), 6360, 6960, 1320, 420);
    cmdRefresh->setText(QStringLiteral("&Refresh"));
    cmdRevoke = ui::make<QPushButton>(this, QStringLiteral("cmdRevoke"), 7800, 6960, 1320, 420);
    cmdRevoke->setText(QStringLiteral("&Revoke"));
    cmdClose = ui::make<QPushButton>(this, QStringLiteral("cmdClose"), 9240, 6960, 1320, 420);
    cmdClose->setText(QStringLiteral("&Close"));
    // Qt makes a dialog's push buttons auto-default, so Enter could press one of them. Switching
    // that off keeps Enter from starting a revoke.
    for (QPushButton* b : {cmdRefresh, cmdRevoke, cmdClose}) b->setAutoDefault(false);

    connect(cmdRefresh, &QPushButton::clicked, this, ui::guarded(this, &frmPendingReturnedItems::cmdRefresh_Click));
    connect(cmdRevoke, &QPushButton::clicked, this, ui::guarded(this, &frmPendingReturnedItems::cmdRevoke_Click));
    connect(cmdClose, &QPushButton::clicked, this, ui::guarded(this, &QDialog::reject));
}

void frmPendingReturnedItems::setIdNum(const QString& v) {
    m_idNum = v;
    // Removes blanks inside the number as well as around it: "12 345" becomes "12345". This form
    // is shown and sent to the procedures.
    m_idNum.remove(QLatin1Char(' '));
}

int frmPendingReturnedItems::exec() {
    // Runs at each opening, so a window used again shows the current stay and not the last one.
    Form_Load();
    return QDialog::exec();
}

void frmPendingReturnedItems::Form_Load() {
    lblPatInfo[9]->setText(m_idNum);
    lblPatInfo[0]->setText(m_hospNo);
    lblPatInfo[1]->setText(m_station);
    lblPatInfo[2]->setText(m_pName);
    lblPatInfo[3]->setText(m_doctor);
    lblPatInfo[4]->setText(m_room);
    lblPatInfo[7]->setText(m_age);
    lblPatInfo[8]->setText(m_sex);
    LoadPendingReturns();
}

void frmPendingReturnedItems::FormatPendingReturnsGrid() {
    // Leaves the heading and one blank data row. That blank row can be selected, which is why
    // cmdRevoke_Click also tests the reference cell.
    grdPending->Clear();
    grdPending->setFixedRows(1);
    grdPending->setFixedCols(1);
    grdPending->setCols(9);
    grdPending->setRows(2);
    grdPending->setFormatString(QString::fromLatin1(kFormat));
    for (int c = 0; c < 9; ++c) grdPending->setColWidth(c, kWidths[c]);
    grdPending->setColKind(1, ui::ColumnKind::Date);
    grdPending->setColKind(5, ui::ColumnKind::Amount);
    grdPending->setColKind(6, ui::ColumnKind::Amount);
}

void frmPendingReturnedItems::LoadPendingReturns() {
    // The old rows go before the call, so a failed or empty load shows a blank grid and never the
    // requests of an earlier load.
    FormatPendingReturnsGrid();
    try {
        const auto rs = session::db().call(QStringLiteral("STATION..LoadPendingReturnedItems"), {m_idNum});
        // Headers::Keep holds on to the headings set from kFormat instead of taking the
        // recordset's names.
        if (rs.RecordCount() > 0) grdPending->setRecordset(rs, ui::FlexGrid::Headers::Keep);
    } catch (const db::Error& e) {
        ui::MsgBox(e.message(), ui::IconCritical);
    }
    MarkNonPendingReturns();
}

void frmPendingReturnedItems::MarkNonPendingReturns() {
    for (int r = 1; r < grdPending->Rows(); ++r) {
        // Case is ignored but blanks are not: "Pending" counts, "Pending " with a trailing blank
        // does not. Every other status turns the whole row red. cmdRevoke_Click makes the same
        // test, so the colour and the revoke agree.
        const bool pending = grdPending->TextMatrix(r, 7).toUpper() == QLatin1String("PENDING");
        for (int c = 0; c < grdPending->Cols(); ++c)
            grdPending->gridModel()->setCellForeColor(r, c, pending ? QColor(Qt::black) : QColor(255, 0, 0));
    }
}

void frmPendingReturnedItems::cmdRefresh_Click() { LoadPendingReturns(); }

void frmPendingReturnedItems::cmdRevoke_Click() {
    const int row = grdPending->Row();
    if (row < 1 || grdPending->TextMatrix(row, 2).trimmed().isEmpty()) {
        ui::MsgBox(QStringLiteral("Please select item to revoke."), ui::IconInformation, QStringLiteral("Notification"));
        return;
    }
    // Reference, code and memo go to the procedure together with the admission number; the
    // description is only for the closing message.
    const QString slip = grdPending->TextMatrix(row, 2), code = grdPending->TextMatrix(row, 3);
    const QString description = grdPending->TextMatrix(row, 4), memo = grdPending->TextMatrix(row, 8);
    const QString notPending = QStringLiteral("Sorry, you can't revoke this item. It's no longer pending.");
    // An early answer from the loaded grid, which spares the user the validation window. It does
    // not settle the matter, because the status may have changed since the load.
    if (grdPending->TextMatrix(row, 7).toUpper() != QLatin1String("PENDING")) {
        ui::MsgBox(notPending, ui::IconInformation, QStringLiteral("Notification"));
        return;
    }
    try {
        // A closed bill took the return's credit: it stays as billed.
        if (session::IsAccountClosedFor(m_idNum)) return;
    } catch (const db::Error& e) {
        // If the account's state cannot be read, the revoke stops here and is not tried as though
        // the bill were open.
        ui::MsgBox(e.message(), ui::IconCritical);
        return;
    }
    session::State& s = session::state();
    frmTransaction_UserValidation validation(this);
    validation.setPostOrCancel(1);
    validation.exec();
    // The validation window answers through the session state; an empty user ID ends the revoke
    // without a message.
    if (s.ValidatedUserID.isEmpty()) return;
    try {
        // The right belongs to the user just validated. The lookup stands inside the try so that a
        // database error in it also ends in a message and no revoke.
        if (!session::LoadUserRights(s.ValidatedUserID).isAllowReturnPostMedicineSupplies) {
            ui::MsgBox(QString::fromLatin1(kNoRight), ui::IconInformation, QStringLiteral("Notification"));
            return;
        }
        // Only a request still pending at this moment is revoked; who did it and why are kept.
        const auto rs = session::db().call(QStringLiteral("STATION..sp_Nurse_RevokeReturnRequest"),
                                           {m_idNum, slip, code, memo, s.ValidatedUserID, s.TransactionRemarks});
        // No row, or a count below 1, means nothing was revoked, for instance because the request
        // was settled elsewhere after the grid was loaded. The reload then shows its present
        // status.
        if (rs.Eof() || rs.number("Revoked") < 1) {
            ui::MsgBox(notPending, ui::IconInformation, QStringLiteral("Notification"));
            LoadPendingReturns();
            return;
        }
    } catch (const db::Error& e) {
        ui::MsgBox(e.message(), ui::IconCritical);
        return;
    }
    ui::MsgBox(QStringLiteral("You have successfully revoked ") + description + QStringLiteral("."), ui::IconInformation,
               QStringLiteral("Notification"));
    // Read again from the database, not edited in place, so the row shows the status actually
    // stored.
    LoadPendingReturns();
}
