/*
 * Shows the late charges of one stay in a modal dialog and revokes the one the user picks. The
 * constructor builds the widgets and reads the list, so the dialog opens with its rows in place.
 * The button and a double click share one path: the current row becomes a ListedCharge, the stay
 * becomes a ChargeContext, and the charging module cancels the line with the help of a validation
 * callback. After a success the list is read again.
 */
#include "frmListReceivable.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <iterator>

#include "charging/CancelLine.h"
#include "charging/ChargePosting.h"
#include "charging/Receivable.h"
#include "platform/db/Connection.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "session/Session.h"
#include "session/frmTransaction_UserValidation.h"

namespace ledger {

namespace {

constexpr auto kShowReceivable = "Hemodialysis..spHemo_ShowReceivable";
constexpr auto kUpdateCharging = "Hemodialysis..spHemo_UpdateCharging";

constexpr int kColumns = 9;
// Indexed by column, 0 to 7. Column 8, the package, is given no width here.
const int kWidths[] = {1, 1000, 1500, 1500, 1000, 2500, 1000, 2000};
// The columns past the package name the posted line of the row: hidden.
constexpr int kLineColumns[] = {9, 10};

} // namespace

frmListReceivable::frmListReceivable(const ReceivableStay& stay, QWidget* parent) : QDialog(parent), m_stay(stay) {
    setObjectName(QStringLiteral("frmListReceivable"));
    setWindowTitle(QStringLiteral("List of Receivable Charges"));
    setModal(true);
    setFixedSize(ui::twips(11400), ui::twips(6300));
    Frame1 = ui::make<QGroupBox>(this, QStringLiteral("Frame1"), 120, 60, 11160, 4980);
    grdCharges = ui::make<ui::FlexGrid>(Frame1, QStringLiteral("grdCharges"), 120, 240, 10920, 4620);
    grdCharges->setSelectionMode(ui::flexSelectionByRow);
    lblMessage = ui::make<QLabel>(this, QStringLiteral("lblMessage"), 120, 5220, 8400, 495);
    lblMessage->setText(QStringLiteral("Select the charges you want to cancel or Double click the charges to cancel."));
    lblMessage->setWordWrap(true);
    cmdCancel = ui::make<QPushButton>(this, QStringLiteral("cmdCancel"), 9600, 5160, 1680, 555);
    cmdCancel->setText(QStringLiteral("Select"));
    cmdCancel->setAutoDefault(false);

    connect(grdCharges, &ui::FlexGrid::DblClick, this, ui::guarded(this, &frmListReceivable::CancelCharges));
    connect(cmdCancel, &QPushButton::clicked, this, ui::guarded(this, &frmListReceivable::CancelCharges));
    // Lays out the empty list first, because ListCharges returns early on a failed read and would
    // leave the grid without its columns.
    layOutList();
    ListCharges();
}

void frmListReceivable::layOutList() {
    grdCharges->Clear();
    // One header row and one blank row. CancelCharges knows the blank row by its empty column 1.
    grdCharges->setRows(2);
    grdCharges->setCols(kColumns);
    grdCharges->setFixedRows(1);
    grdCharges->setFixedCols(1);
    setWidths();
}

// The list is the stay's own: read first, so a reading that fails (the server gone
// after a revoke) leaves its charges on screen. A stay without late charges shows
// an empty list.
void frmListReceivable::ListCharges() {
    db::Recordset rs;
    try {
        rs = session::db().call(QString::fromLatin1(kShowReceivable), {m_stay.idNum});
    } catch (const db::Error& e) {
        ui::MsgBox(QStringLiteral("The receivable charges could not be read: ") + e.message(), ui::IconCritical,
                   QStringLiteral("Message"));
        return;
    }
    layOutList();
    grdCharges->setRecordset(db::withDateTimes(rs, {QStringLiteral("Date")}));
    setWidths();
}

void frmListReceivable::setWidths() {
    for (int c = 0; c < int(std::size(kWidths)); ++c)
        grdCharges->setColWidth(c, kWidths[c]);
    // The empty layout has columns 0 to 8, so 9 and 10 pass the test only once a recordset has
    // widened the grid. That is why ListCharges sets the widths a second time after filling it.
    for (int c : kLineColumns)
        if (c < grdCharges->Cols()) grdCharges->setColWidth(c, 0);
}

charging::ChargeContext frmListReceivable::context() const {
    charging::ChargeContext c;
    c.hospNum = m_stay.hospNum;
    c.idNum = m_stay.idNum;
    c.roomId = m_stay.room;
    charging::setReceivableMode(c);
    // Set after setReceivableMode, so this procedure name stands whatever the mode put there.
    c.cancelProcedure = QString::fromLatin1(kUpdateCharging);
    return c;
}

// Reads the cells by position, the zero-width columns 9 and 10 included; column 3 is not carried
// over. A change in the procedure's column order has to be followed here.
charging::ListedCharge frmListReceivable::selectedCharge() const {
    const int r = grdCharges->Row();
    auto cell = [&](int col) { return grdCharges->TextMatrix(r, col); };
    charging::ListedCharge l;
    l.dept = cell(1), l.slip = cell(2), l.item = cell(4), l.description = cell(5);
    l.quantity = cell(6), l.amount = cell(7), l.packageId = cell(8);
    l.lineSource = cell(9), l.lineId = cell(10);
    return l;
}

void frmListReceivable::CancelCharges() {
    const int row = grdCharges->Row();
    if (row < grdCharges->FixedRows() || grdCharges->TextMatrix(row, 1).trimmed().isEmpty()) {
        ui::MsgBox(QStringLiteral("There are no charges to be revoke."), ui::IconCritical, QStringLiteral("Message"));
        return;
    }
    // Taken once, before a dialog opens, so the question, the validation and the cancelling all
    // work on the same copy.
    const charging::ListedCharge line = selectedCharge();
    const charging::ChargeContext ctx = context();
    // The validated user is the one whose right is checked and who is written.
    const auto validate = [this]() -> std::optional<charging::CancelValidation> {
        const session::State& s = session::state();
        frmTransaction_UserValidation validation(this);
        // 1 stands for cancelling; frmReceivable passes 0 when it posts.
        validation.setPostOrCancel(1);
        validation.exec();
        // The outcome is read from the session state, not from exec(): an empty user ID means
        // nobody was validated.
        if (s.ValidatedUserID.isEmpty()) return std::nullopt;
        return charging::CancelValidation{s.ValidatedUserID, s.TransactionRemarks};
    };
    if (!charging::cancelAsAsked(ctx, line, QStringLiteral("Are you sure you want to Cancel this item?"), validate,
                                 QStringLiteral("The charge was not revoked: ")))
        return;
    ui::MsgBox(QStringLiteral("Receivable charges has been revoked."), ui::IconInformation, QStringLiteral("Message Alert"));
    ListCharges();
}

// Blocks until the dialog closes and reports nothing back to the caller.
void showReceivableCharges(QWidget* parent, const ReceivableStay& stay) {
    frmListReceivable list(stay, parent);
    list.exec();
}

} // namespace ledger
