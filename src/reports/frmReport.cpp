/*
 * Sets up a non-modal report window around its base's viewer, deleted when closed.
 */
#include "frmReport.h"

#include "platform/reporting/ReportViewer.h"

frmReport::frmReport(QWidget* parent)
    : ReportWindow(parent, QStringLiteral("frmReport"), QStringLiteral("crvReport"))
{
    crvReport = m_viewer;
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);
    crvReport->Zoom(1);
}
