#include "ReportWindow.h"

#include "platform/reporting/Dialogs.h"
#include "platform/reporting/Report.h"
#include "platform/reporting/ReportViewer.h"
#include "platform/ui/AfterEvent.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/MsgBox.h"
#include "session/Session.h"

#include <QApplication>
#include <QFrame>
#include <QFileInfo>
#include <QKeyEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

namespace {

QToolButton* image(QWidget* parent, const char* name, const QIcon& icon)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setIcon(icon);
    b->setIconSize(QSize(32, 32));
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QLabel* caption(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

ReportWindow::ReportWindow(QWidget* parent, const QString& windowName, const QString& viewerName)
    : QDialog(parent)
{
    setObjectName(windowName);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    // Opens filling the screen: at page width a report then reads at a size a
    // user can work with (a small window shrinks the print with it).
    if (const QScreen* sc = screen())
        resize(sc->availableGeometry().size());
    setWindowState(windowState() | Qt::WindowMaximized);

    m_viewer = new reporting::ReportViewer(this, viewerName);

    cmdMore = new QPushButton(tr("&More"), this);
    cmdMore->setObjectName(QStringLiteral("cmdMore"));
    cmdMore->setAutoDefault(false);

    pctMore = new QFrame(this);
    pctMore->setObjectName(QStringLiteral("pctMore"));
    pctMore->setFrameShape(QFrame::StyledPanel);
    pctMore->setAutoFillBackground(true);
    const QStyle* st = style();
    imgPrint = image(pctMore, "imgPrint", QIcon::fromTheme(QStringLiteral("document-print"), st->standardIcon(QStyle::SP_DialogSaveButton)));
    imgExcel = image(pctMore, "imgExcel", QIcon::fromTheme(QStringLiteral("x-office-spreadsheet"), st->standardIcon(QStyle::SP_FileDialogDetailedView)));
    imgRTF = image(pctMore, "imgRTF", QIcon::fromTheme(QStringLiteral("x-office-document"), st->standardIcon(QStyle::SP_FileIcon)));
    imgPDF = image(pctMore, "imgPDF", QIcon::fromTheme(QStringLiteral("application-pdf"), st->standardIcon(QStyle::SP_DriveFDIcon)));
    lblPrint = caption(pctMore, "lblPrint", QStringLiteral("Print report without closing the report window"));
    lblExcel = caption(pctMore, "lblExcel", QStringLiteral("Export Report to Microsoft Excel Document"));
    lblRTF = caption(pctMore, "lblRTF", QStringLiteral("Export Report to Rich Text Format"));
    lblPDF = caption(pctMore, "lblPDF", QStringLiteral("Export Report to PDF Document"));
    auto* grid = new QGridLayout(pctMore);
    int row = 0;
    for (auto [img, lbl] : {std::pair{imgPrint, lblPrint}, {imgExcel, lblExcel}, {imgRTF, lblRTF}, {imgPDF, lblPDF}}) {
        grid->addWidget(img, row, 0);
        grid->addWidget(lbl, row, 1);
        lbl->setBuddy(img);
        // Each label says what its image does and answers a click as its image does.
        lbl->setCursor(Qt::PointingHandCursor);
        lbl->installEventFilter(this);
        img->installEventFilter(this);   // Enter chooses an image as Space does
        ++row;
    }
    pctMore->hide();

    dlgOpen1 = new reporting::CommonDialog(this, QStringLiteral("dlgOpen1"));

    connect(cmdMore, &QPushButton::clicked, this, ui::guarded(this, &ReportWindow::cmdMore_Click));
    connect(imgPrint, &QToolButton::clicked, this, ui::guarded(this, &ReportWindow::imgPrint_Click));
    connect(imgExcel, &QToolButton::clicked, this, ui::guarded(this, &ReportWindow::imgExcel_Click));
    connect(imgRTF, &QToolButton::clicked, this, ui::guarded(this, &ReportWindow::imgRTF_Click));
    connect(imgPDF, &QToolButton::clicked, this, ui::guarded(this, &ReportWindow::imgPDF_Click));
    placeControls();
}

// The file dialog of an export is opened after the click, not inside this filter.
bool ReportWindow::eventFilter(QObject* watched, QEvent* event)
{
    auto* chosen = qobject_cast<QToolButton*>(watched);
    if (chosen && chosen->parentWidget() == pctMore && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ui::afterEvent(chosen, [chosen] { chosen->click(); });
            return true;
        }
    }
    auto* label = qobject_cast<QLabel*>(watched);
    if (label && label->parentWidget() == pctMore && event->type() == QEvent::MouseButtonRelease) {
        const auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton && label->rect().contains(e->position().toPoint())) {
            if (auto* image = qobject_cast<QToolButton*>(label->buddy()))
                ui::afterEvent(image, [image] { image->click(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ReportWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    placeControls();
}

// The viewer fills the window; "&More" and its panel sit over the viewer's
// tool bar at the right.
void ReportWindow::placeControls()
{
    m_viewer->setGeometry(0, 0, width(), height());
    const QSize more = cmdMore->sizeHint();
    cmdMore->setGeometry(width() - more.width() - 4, 2, more.width(), more.height());
    const QSize panel = pctMore->sizeHint();
    pctMore->setGeometry(width() - panel.width() - 4, 4 + more.height(), panel.width(), panel.height());
    cmdMore->raise();
    pctMore->raise();
}

void ReportWindow::done(int result)
{
    // Closing the window releases the open report, whichever it is by now.
    session::state().CurrentReport.reset();
    QDialog::done(result);
}

void ReportWindow::cmdMore_Click()
{
    pctMore->setVisible(pctMore->isHidden());
    // Opened by keys or a click, the panel takes the caret: Tab goes through its
    // images, and Space or Enter chooses one.
    if (pctMore->isVisible()) imgPrint->setFocus(Qt::OtherFocusReason);
}

void ReportWindow::imgPrint_Click()
{
    // A choice closes the panel: the next click lands where the user sees it.
    pctMore->hide();
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const struct Restore { ~Restore() { QApplication::restoreOverrideCursor(); } } restore;
        m_viewer->PrintReport();
    } catch (const db::Error& e) {
        ui::MsgBox(e.message(), ui::IconCritical);
    }
}

void ReportWindow::imgExcel_Click()
{
    exportReport(QStringLiteral("Microsof Excel (*.xlsx)|*.xlsx"), reporting::SpreadsheetFormat);
}

void ReportWindow::imgRTF_Click()
{
    exportReport(QStringLiteral("Rich Text Format (*.rtf)|*.rtf"), reporting::RichTextFormat);
}

void ReportWindow::imgPDF_Click()
{
    exportReport(QStringLiteral("PDF Document (*.pdf)|*.pdf"), reporting::PdfFormat);
}

// A cancelled dialog exports nothing; a failed export is shown.
void ReportWindow::exportReport(const QString& filter, int formatType)
{
    pctMore->hide();
    const auto report = m_viewer->ReportSource();
    dlgOpen1->Filter = filter;
    // Offered under the report's own name, in the folder of the last export.
    QString title = report ? report->paperTitle().trimmed() : QString();
    if (title.isEmpty() && report)
        title = QFileInfo(report->fileName()).completeBaseName();
    dlgOpen1->FileName = reporting::CommonDialog::fileNameFor(title, filter.section(QStringLiteral("*."), -1));
    if (!dlgOpen1->ShowSave())
        return;
    if (!report)
        return;
    reporting::ExportSettings& options = report->ExportOptions();
    options.DestinationType = reporting::DiskFileDestination;
    options.FormatType = formatType;
    options.DiskFileName = dlgOpen1->FileName;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const struct Restore { ~Restore() { QApplication::restoreOverrideCursor(); } } restore;
        report->Export(false);
    } catch (const db::Error& e) {
        ui::MsgBox(e.message(), ui::IconCritical);
    }
}
