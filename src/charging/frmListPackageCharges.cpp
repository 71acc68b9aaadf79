/*
 * Lists the charges recorded under one package line. The caller sets RefNum, IdNum, PackageCode
 * and PackageName before exec(), which reloads the window from them on each run and then blocks in
 * the modal loop. The first three values select the rows from the stored procedure, while
 * PackageName only goes into the heading.
 */
#include "frmListPackageCharges.h"

#include <QLabel>
#include <QLineEdit>

#include "platform/db/Connection.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Twips.h"
#include "session/Session.h"

frmListPackageCharges::frmListPackageCharges(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmListPackageCharges"));
    setWindowTitle(QStringLiteral("Package Breakdown"));
    setModal(true);
    setFixedSize(ui::twips(7400), ui::twips(4400));
    lblExam = ui::make<QLabel>(this, QStringLiteral("lblExam"), 120, 120, 5000, 315);
    QFont bold = lblExam->font();
    bold.setBold(true);
    lblExam->setFont(bold);
    txtRefNum = ui::make<QLineEdit>(this, QStringLiteral("txtRefNum"), 5300, 100, 1900, 315);
    txtRefNum->setReadOnly(true);
    grdExams = ui::make<ui::FlexGrid>(this, QStringLiteral("grdExams"), 120, 540, 7100, 3700);
}

int frmListPackageCharges::exec() {
    Form_Load();
    return QDialog::exec();
}

void frmListPackageCharges::Form_Load() {
    LoadPackageCharges();
    txtRefNum->setText(RefNum);
    lblExam->setText(PackageCode + QStringLiteral("- ") + PackageName);
}

void frmListPackageCharges::LoadPackageCharges() {
    const auto rs = session::db().call("HEMODIALYSIS..spKidney_GetPackageCharges", {IdNum, RefNum, PackageCode});
    if (rs.Eof()) return;
    grdExams->Clear();
    grdExams->setFixedCols(1);
    grdExams->setRecordset(rs);
    const int widths[] = {100, 1000, 3500, 900, 1500};
    // The second bound stops at the columns the recordset really brought: with three columns,
    // widths[0] to widths[2] are applied and the last two are ignored.
    for (int c = 0; c < 5 && c < grdExams->Cols(); ++c) grdExams->setColWidth(c, widths[c]);
}
