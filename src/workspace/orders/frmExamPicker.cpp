/*
 * Lists one department's examinations and turns each tick into a line of the workspace's orders
 * grid. A change of an item reaches list_Click, which remembers the item's text, looks it up in
 * the grid, and then either removes the line or runs the request checks, the remarks dialog and
 * the price query before writing a new one. The dialog's answers and the price travel through the
 * shared session state, so they must be read before another examination is asked about. Escape
 * does not close the picker, since reject does nothing; leaving goes through cmdExit_Click.
 */
#include "workspace/orders/frmExamPicker.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "platform/db/Connection.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "platform/ui/CloseBox.h"
#include "session/Lookups.h"
#include "session/Session.h"
#include "workspace/frmFinal.h"
#include "workspace/orders/ExamItem.h"
#include "workspace/orders/frmRemarks.h"

namespace {
constexpr auto kPrice = "STATION..Nurse_GetExamAmount";
} // namespace

// The entries are positional and follow the members of Layout. The list name is also data:
// list_Click writes it into the LIST cell of each line it adds.
const frmExamPicker::Layout frmExamPicker::kLayouts[6] = {
    {"frmPTFile", "PTExaminations", "PT", "STATION..PTExams", "lstListPT", "txtPtDept", "cmdPTExit"},
    {"frmCTfile", "CT Scan Examinations", "CT", "STATION..CTExams", "lstListCT", "txtCtdept", "cmdCtexit"},
    {"frmRTfile", "Pulmonary Examinations", "PA", "STATION..RTSExams", "lstListRTS", "txtRTdept", "cmdRTExit"},
    {"frmAudio", "Audiometry Examinations", "AU", "STATION..AudioExams", "lstListAudio", "txtAUDept", "cmdAUexit"},
    {"frmNuclear", "Nuclear Medicine Examinations", "NU", "STATION..NuclearExams", "lstListNuclear", "txtNUDept",
     "cmdNUexit"},
    {"frmHeart", "Heart Station Examinations", "HS", "STATION..HSExams", "lstListHS", "txtHSDept", "cmdHSexit"},
};

frmExamPicker::frmExamPicker(const Layout& layout, frmFinal& workspace)
    : QDialog(&workspace), m_layout(layout), m_workspace(workspace) {
    setObjectName(QLatin1String(layout.window));
    setWindowTitle(QLatin1String(layout.caption));
    ui::withoutCloseBox(this);
    setFixedSize(ui::twips(6960), ui::twips(5400));
    list = ui::make<QListWidget>(this, QLatin1String(layout.list), 60, 60, 6840, 4560);
    list->setSortingEnabled(true);
    list->setFont(QFont(QStringLiteral("Courier New"), 10));
    // itemChanged covers ticks by mouse and by keyboard. Changes made under a signal blocker, as
    // in addExamItem and untick, do not come here.
    connect(list, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { ui::runShowingErrors([this, item] { list_Click(item); }); });
    departmentBox = ui::make<QLineEdit>(this, QLatin1String(layout.box), 60, 4700, 600, 315);
    departmentBox->hide();
    exitButton = ui::make<QPushButton>(this, QLatin1String(layout.exit), 5640, 4700, 1260, 495);
    exitButton->setText(QStringLiteral("&Exit"));
    exitButton->setAutoDefault(false);
    connect(exitButton, &QPushButton::clicked, this, ui::guarded([this] { cmdExit_Click(); }));
    // A close box the window manager keeps (or Alt+F4) leaves by "&Exit".
    ui::closeBoxClicks(this, exitButton);
}

void frmExamPicker::IsExamOrdered() { m_ordered = workspace::orders::findLine(*m_workspace.mshflexOrders, m_lastItem) > 0; }

// An item without a line gives row 0 from findLine, which removeLine ignores.
void frmExamPicker::RemoveExamOrder() {
    ui::FlexGrid& grid = *m_workspace.mshflexOrders;
    workspace::orders::removeLine(grid, workspace::orders::findLine(grid, m_lastItem));
}

void frmExamPicker::list_Click(QListWidgetItem* item) {
    using namespace workspace::orders;
    session::State& s = session::state();
    if (!item)
        return;
    list->setCurrentItem(item);
    // Set before the calls below, because IsExamOrdered and RemoveExamOrder both work on
    // m_lastItem.
    m_lastItem = item->text();
    IsExamOrdered();
    if (item->checkState() != Qt::Checked) {
        RemoveExamOrder();
        return;
    }
    const workspace::ExamItem exam = workspace::examOf(item);
    const QString idNum = m_workspace.txtId->text();
    const QString code = exam.code.trimmed();
    // The second check runs only when the first answers false, and a true from either stops the
    // order. The tick is taken off quietly, so this handler does not run again for it.
    if (session::HasPendingExamRequest(idNum, code, exam.dept) || session::ConfirmRepeatPostedExam(idNum, code, exam.dept)) {
        workspace::untick(item);
        return;
    }
    // An examination already in the grid keeps its single line, and no dialog opens.
    if (m_ordered)
        return;
    // Blocks until the dialog closes; its flag, remarks and reason are then in the session state.
    // The specimen choice is disabled here, so no examination ID is needed.
    frmRemarks::ask(this, QString(), exam.dept, false);
    // Cleared first so that a query without a row leaves the amount empty and not that of the
    // previous examination.
    s.ExamAmount.clear();
    const db::Recordset price = session::db().call(kPrice, {exam.dept, m_workspace.priceClass(), code});
    if (!price.Eof())
        s.ExamAmount = workspace::examAmountText(price.Fields("Amount"));
    ui::FlexGrid& grid = *m_workspace.mshflexOrders;
    const int row = placeLine(grid);
    // The order must match orders::Column, shifted by one: cells[3], the quantity "1", goes to
    // column 4, and cells[9], the item text that findLine looks for, to column 10.
    const QString cells[] = {exam.dept, code, exam.name.trimmed(), QStringLiteral("1"), s.ExamAmount, QString(),
                             s.ExamStatFlag, s.ExamRemarks, QLatin1String(m_layout.list), item->text(),
                             QString::number(list->row(item)), s.ExamReason, s.ExamPickerValues[0],
                             s.ExamPickerValues[1], QString()};
    for (int col = Dept; col <= 15; ++col)
        grid.setTextMatrix(row, col, cells[col - 1]);
    grid.setTextMatrix(row, Specimen17, s.SelectedSpecimen);
    grid.setTextMatrix(row, 18, QString());
    grid.setTextMatrix(row, 19, QString());
}

void frmExamPicker::cmdExit_Click() {
    QListWidget* others = m_workspace.lstListOthers;
    for (int i = 0; i < others->count(); ++i)
        if (others->item(i)->text().trimmed() == departmentBox->text().trimmed())
            workspace::untick(others->item(i));
    // A modeless picker is only hidden and keeps its ticks; a modal one also ends with Accepted.
    hide();
    if (isModal())
        done(QDialog::Accepted);
}
