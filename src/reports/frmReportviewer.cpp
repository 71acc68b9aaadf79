#include "frmReportviewer.h"

#include "platform/reporting/Report.h"
#include "platform/reporting/ReportViewer.h"
#include "platform/ui/MsgBox.h"
#include "session/Session.h"

#include <QApplication>

frmReportviewer::frmReportviewer(QWidget* parent)
    : ReportWindow(parent, QStringLiteral("frmReportviewer"), QStringLiteral("CRViewer1"))
{
    CRViewer1 = m_viewer;
    setModal(true);
}

int frmReportviewer::exec()
{
    if (!Form_Load())
        return QDialog::Rejected;
    return QDialog::exec();
}

bool frmReportviewer::Form_Load()
{
    auto& s = session::state();
    CRViewer1->setReportSource(s.CurrentReport);
    CRViewer1->Zoom(1);
    CRViewer1->setDisplayGroupTree(m_showGroupTree);
    CRViewer1->setEnableGroupTree(m_showGroupTree);
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const struct Restore { ~Restore() { QApplication::restoreOverrideCursor(); } } restore;
        CRViewer1->ViewReport();
    } catch (const db::Error& e) {
        CRViewer1->setReportSource(nullptr);
        s.CurrentReport.reset();
        ui::MsgBox(e.message(), ui::IconCritical);
        return false;
    }
    // Asked to print directly, the report goes to the default printer without
    // the dialog; the dialog stays for the Print image.
    if (m_directPrint) {
        try {
            CRViewer1->PrintReport(false);
        } catch (const db::Error& e) {
            ui::MsgBox(e.message(), ui::IconCritical);
        }
    }
    return true;
}
