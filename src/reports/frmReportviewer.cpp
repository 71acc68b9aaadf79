#include "frmReportviewer.h"

#include "platform/reporting/Report.h"
#include "platform/reporting/ReportViewer.h"
#include "platform/ui/MsgBox.h"
#include "session/Session.h"

#include <QApplication>
#include <QTimer>
#include <QWindow>

frmReportviewer::frmReportviewer(QWidget* parent)
    : ReportWindow(parent, QStringLiteral("frmReportviewer"), QStringLiteral("CRViewer1"))
{
    CRViewer1 = m_viewer;
    setModal(true);
}

// The window comes up as soon as it is asked for, so that what printed it (a save)
// is over in sight; the report is read and laid out in it right after.
int frmReportviewer::exec()
{
    m_loadPending = true;
    setEnabled(false);
    const int result = QDialog::exec();
    if (m_failure)
        std::rethrow_exception(std::exchange(m_failure, nullptr));
    if (!m_unreadable.isEmpty()) {
        ui::MsgBox(m_unreadableWords.isEmpty() ? m_unreadable : m_unreadableWords, ui::IconCritical);
        return QDialog::Rejected;
    }
    return result;
}

void frmReportviewer::showEvent(QShowEvent* event)
{
    ReportWindow::showEvent(event);
    if (!m_loadPending)
        return;
    QWindow* window = windowHandle();
    if (window && !window->isExposed()) {
        window->installEventFilter(this);   // the load waits for the window's first painting,
        // or not long, should the system keep the window off the screen (its owner minimised)
        QTimer::singleShot(500, this, [this] { loadWhenPainted(); });
    } else {
        loadWhenPainted();
    }
}

bool frmReportviewer::eventFilter(QObject* watched, QEvent* event)
{
    QWindow* window = windowHandle();
    if (watched == window && event->type() == QEvent::Expose && window->isExposed())
        loadWhenPainted();   // queued: this expose paints the window first
    return ReportWindow::eventFilter(watched, event);
}

void frmReportviewer::loadWhenPainted()
{
    if (!std::exchange(m_loadPending, false))
        return;
    if (QWindow* window = windowHandle())
        window->removeEventFilter(this);
    QMetaObject::invokeMethod(
        this,
        [this] {
            bool loaded = false;
            try {
                loaded = Form_Load();
            } catch (...) {
                m_failure = std::current_exception();
            }
            if (!loaded) {
                reject();
                return;
            }
            setEnabled(true);
            if (!focusWidget())
                focusNextPrevChild(true);
        },
        Qt::QueuedConnection);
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
        m_unreadable = e.message();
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
