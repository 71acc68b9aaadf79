/*
 * Builds the pick list of credit-memo remarks and hands back the text of the one chosen. The
 * constructor lays out the controls, connects their events and then fills the grid from a stored
 * procedure. Double-click and Enter both end in pickCurrentRow, which keeps the remark and accepts
 * the dialog, while the exit button rejects it. The caller reads SelectedRemarks once the dialog
 * has closed.
 */
#include "frmCMRemarks.h"

#include <QGroupBox>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

#include "platform/db/Connection.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "session/Session.h"

namespace {
constexpr int kRemarksRoom = 1080;   // beyond the design's width: a remark reads whole without scrolling the list
constexpr int kReturnRemarks = 7;   // the kind of remarks of returned items
constexpr int kRemarkColumn = 2;
} // namespace

frmCMRemarks::frmCMRemarks(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmCMRemarks"));
    setWindowTitle(QStringLiteral("List of CM Remarks"));
    setFixedSize(ui::twips(3840 + kRemarksRoom), ui::twips(5400));

    lblDoctor = ui::make<QLabel>(this, QStringLiteral("lblDoctor"), 120, 120, 3600 + kRemarksRoom, 315);
    QFont bold = lblDoctor->font();
    bold.setBold(true);
    lblDoctor->setFont(bold);

    mshFlexCMRemarks = ui::make<ui::FlexGrid>(this, QStringLiteral("mshFlexCMRemarks"), 120, 480, 3600 + kRemarksRoom, 3240);
    mshFlexCMRemarks->setSelectionMode(ui::flexSelectionByRow);

    fraMessage = ui::make<QGroupBox>(this, QStringLiteral("fraMessage"), 120, 3780, 3000, 1440);
    fraMessage->setTitle(QStringLiteral("Important Message"));
    lblMsg = ui::make<QLabel>(fraMessage, QStringLiteral("lblMsg"), 120, 240, 2760, 1080);
    lblMsg->setWordWrap(true);
    lblMsg->setText(QStringLiteral("Double-click the list to select the CM Remark(s) or use the arrow keys Up/Down to "
                                   "choose then press Enter Key."));

    imgLegend = ui::make<QToolButton>(this, QStringLiteral("imgLegend"), 3240 + kRemarksRoom, 4860, 480, 360);
    imgLegend->setAutoRaise(true);
    imgLegend->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    imgLegend->setToolTip(QStringLiteral("Exit"));
    imgLegend->setAccessibleName(QStringLiteral("Exit"));

    connect(mshFlexCMRemarks, &ui::FlexGrid::DblClick, this, ui::guarded(this, &frmCMRemarks::mshFlexCMRemarks_DblClick));
    connect(mshFlexCMRemarks, &ui::FlexGrid::KeyPress, this, ui::guarded(this, &frmCMRemarks::mshFlexCMRemarks_KeyPress));
    connect(imgLegend, &QToolButton::clicked, this, ui::guarded(this, &frmCMRemarks::imgLegend_Click));

    // The load comes last because it writes to the grid and the label created above.
    Form_Load();
}

void frmCMRemarks::Form_Load() {
    mshFlexCMRemarks->setFixedRows(1);
    mshFlexCMRemarks->setFixedCols(0);
    mshFlexCMRemarks->setFormatString(QStringLiteral("ID|Code|Remarks"));
    // This empty set with the list's three columns stands in when the call fails, so the steps
    // after the catch still run and leave an empty, disabled grid.
    db::Recordset rs({QStringLiteral("RemarksID"), QStringLiteral("RemarksCode"), QStringLiteral("Remarks")}, {});
    try {
        rs = session::db().call(QStringLiteral("STATION..sp_Nurse_Get_CMRemarks"), {kReturnRemarks});
    } catch (const db::Error& e) {
        ui::MsgBox(e.message(), ui::IconCritical);
    }
    mshFlexCMRemarks->setRecordset(rs, ui::FlexGrid::Headers::Keep);
    // The remark's ID stays in the grid at width zero, so the user sees the code and the text.
    mshFlexCMRemarks->setColWidth(0, 0);
    mshFlexCMRemarks->setColWidth(1, 800);
    mshFlexCMRemarks->setColWidth(2, 2500);
    mshFlexCMRemarks->widenColumnsToText();
    lblDoctor->setText(QStringLiteral("List of CM Remarks"));
    // A list without remarks is disabled, and pickCurrentRow tests the same state before it takes
    // a row.
    mshFlexCMRemarks->setEnabled(rs.RecordCount() > 0);
}

void frmCMRemarks::mshFlexCMRemarks_DblClick() { pickCurrentRow(); }

void frmCMRemarks::mshFlexCMRemarks_KeyPress(int& keyAscii) {
    if (keyAscii == 13) {
        // The key comes by reference, so zeroing it marks Enter as used before the dialog closes.
        keyAscii = 0;
        pickCurrentRow();
    }
}

void frmCMRemarks::imgLegend_Click() { reject(); }

void frmCMRemarks::pickCurrentRow() {
    const int row = mshFlexCMRemarks->Row();
    // With one fixed row, row 0 holds the headings and row 1 is the first that can be picked.
    if (!mshFlexCMRemarks->isEnabled() || row < mshFlexCMRemarks->FixedRows())
        return;
    // Stored before accept, so the text is in place when the modal call returns.
    m_selectedRemarks = mshFlexCMRemarks->TextMatrix(row, kRemarkColumn);
    accept();
}
