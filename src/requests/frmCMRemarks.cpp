#include "frmCMRemarks.h"

#include <QLabel>
#include <QStyle>
#include <QToolButton>

#include "platform/db/Connection.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "session/Session.h"

namespace {
constexpr int kReturnRemarks = 7;   // the kind of remarks of returned items
constexpr int kRemarkColumn = 2;
} // namespace

frmCMRemarks::frmCMRemarks(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmCMRemarks"));
    setWindowTitle(QStringLiteral("List of CM Remarks"));
    setFixedSize(ui::twips(3840), ui::twips(4320));

    lblHeading = ui::make<QLabel>(this, QStringLiteral("lblHeading"), 120, 120, 3600, 315);
    QFont bold = lblHeading->font();
    bold.setBold(true);
    lblHeading->setFont(bold);

    mshFlexCMRemarks = ui::make<ui::FlexGrid>(this, QStringLiteral("mshFlexCMRemarks"), 120, 480, 3600, 3240);
    mshFlexCMRemarks->setSelectionMode(ui::flexSelectionByRow);

    picLegend = ui::make<QToolButton>(this, QStringLiteral("picLegend"), 3240, 3840, 480, 360);
    picLegend->setAutoRaise(true);
    picLegend->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    picLegend->setAccessibleName(QStringLiteral("Close"));

    connect(mshFlexCMRemarks, &ui::FlexGrid::DblClick, this, &frmCMRemarks::mshFlexCMRemarks_DblClick);
    connect(mshFlexCMRemarks, &ui::FlexGrid::KeyPress, this, &frmCMRemarks::mshFlexCMRemarks_KeyPress);
    connect(picLegend, &QToolButton::clicked, this, &frmCMRemarks::picLegend_Click);

    Form_Load();
}

void frmCMRemarks::Form_Load() {
    mshFlexCMRemarks->setFixedRows(1);
    mshFlexCMRemarks->setFixedCols(0);
    mshFlexCMRemarks->setFormatString(QStringLiteral("ID|Code|Remarks"));
    db::Recordset rs({QStringLiteral("RemarksID"), QStringLiteral("RemarksCode"), QStringLiteral("Remarks")}, {});
    try {
        rs = session::db().call(QStringLiteral("STATION..sp_Nurse_Get_CMRemarks"), {kReturnRemarks});
    } catch (const db::Error& e) {
        ui::MsgBox(e.message(), ui::vbCritical);
    }
    mshFlexCMRemarks->setRecordset(rs, ui::FlexGrid::Headers::Keep);
    mshFlexCMRemarks->setColWidth(0, 0);
    mshFlexCMRemarks->setColWidth(1, 800);
    mshFlexCMRemarks->setColWidth(2, 2500);
    lblHeading->setText(QStringLiteral("List of CM Remarks"));
    mshFlexCMRemarks->setEnabled(rs.RecordCount() > 0);
}

void frmCMRemarks::mshFlexCMRemarks_DblClick() { pickCurrentRow(); }

void frmCMRemarks::mshFlexCMRemarks_KeyPress(int& keyAscii) {
    if (keyAscii == 13) {
        keyAscii = 0;
        pickCurrentRow();
    }
}

void frmCMRemarks::picLegend_Click() { reject(); }

void frmCMRemarks::pickCurrentRow() {
    const int row = mshFlexCMRemarks->Row();
    if (!mshFlexCMRemarks->isEnabled() || row < mshFlexCMRemarks->FixedRows())
        return;
    m_selectedRemarks = mshFlexCMRemarks->TextMatrix(row, kRemarkColumn);
    accept();
}
