/*
 * Shows a report page by page as an image in a scroll area, with buttons, a zoom list and a tree
 * of groups that leads to pages. A report is first set, then rendered by ViewReport into m_pages;
 * printing renders too if no pages exist yet. Navigation and zoom only change m_page or m_zoom and
 * call refresh, which works out the label, the buttons and the image from that state. m_page
 * counts from 0, while ShowNthPage and the tree count from 1.
 */
#include "ReportViewer.h"

#include "Dialogs.h"
#include "PagedReport.h"
#include "Report.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/ui/Handlers.h"

namespace reporting {

namespace {

QToolButton* navButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon, const QString& tip)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    return b;
}

// Zoom choices: the level Zoom() takes, and the text shown.
const struct { int level; const char* text; } kZooms[] = {
    {1, "Page Width"}, {2, "Whole Page"}, {50, "50%"}, {75, "75%"}, {100, "100%"},
    {125, "125%"}, {150, "150%"}, {200, "200%"}, {300, "300%"},
};

} // namespace

// The signals are connected after all widgets exist, and the two calls at the end bring the
// buttons, tree and page area into their state for an empty viewer.
ReportViewer::ReportViewer(QWidget* parent, const QString& objectName) : QWidget(parent)
{
    setObjectName(objectName);
    // Lets the viewer take focus by click or Tab, without which keyPressEvent would not get keys
    // directly.
    setFocusPolicy(Qt::StrongFocus);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(2, 2, 2, 2);
    m_treeButton = navButton(this, "cmdGroupTree", QStyle::SP_FileDialogListView, tr("Show or hide the group tree"));
    m_treeButton->setCheckable(true);
    m_first = navButton(this, "cmdFirstPage", QStyle::SP_MediaSkipBackward, tr("First page"));
    m_previous = navButton(this, "cmdPreviousPage", QStyle::SP_MediaSeekBackward, tr("Previous page"));
    m_next = navButton(this, "cmdNextPage", QStyle::SP_MediaSeekForward, tr("Next page"));
    m_last = navButton(this, "cmdLastPage", QStyle::SP_MediaSkipForward, tr("Last page"));
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("lblPage"));
    m_pageLabel->setMinimumWidth(90);
    m_pageLabel->setAlignment(Qt::AlignCenter);
    m_zoomBox = new QComboBox(this);
    m_zoomBox->setObjectName(QStringLiteral("cboZoom"));
    // The level goes in as item data, where zoomChosen reads it and Zoom looks it up.
    for (const auto& z : kZooms)
        m_zoomBox->addItem(QString::fromLatin1(z.text), z.level);
    bar->addWidget(m_treeButton);
    bar->addSpacing(8);
    bar->addWidget(m_first);
    bar->addWidget(m_previous);
    bar->addWidget(m_pageLabel);
    bar->addWidget(m_next);
    bar->addWidget(m_last);
    bar->addSpacing(8);
    bar->addWidget(m_zoomBox);
    bar->addStretch();

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("tvwGroups"));
    m_tree->setHeaderHidden(true);
    m_tree->setMinimumWidth(120);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("pageArea"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    // Made without a parent because setWidget hands it to the scroll area, which then owns it. As
    // the area does not resize it, refresh has to set its size.
    m_pageView = new QLabel;
    m_pageView->setObjectName(QStringLiteral("pageView"));
    m_pageView->setAlignment(Qt::AlignCenter);
    m_scroll->setWidget(m_pageView);
    m_scroll->setWidgetResizable(false);
    // The page follows the room it is shown in when it is fitted to it.
    m_scroll->viewport()->installEventFilter(this);

    auto* split = new QSplitter(this);
    split->addWidget(m_tree);
    split->addWidget(m_scroll);
    split->setStretchFactor(1, 1);
    split->setSizes({180, 600});

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    top->addLayout(bar);
    top->addWidget(split, 1);

    connect(m_first, &QToolButton::clicked, this, ui::guarded([this] { ShowFirstPage(); }));
    connect(m_previous, &QToolButton::clicked, this, ui::guarded([this] { ShowPreviousPage(); }));
    connect(m_next, &QToolButton::clicked, this, ui::guarded([this] { ShowNextPage(); }));
    connect(m_last, &QToolButton::clicked, this, ui::guarded([this] { ShowLastPage(); }));
    // The activated signal comes only from the user's choice, so the setCurrentIndex call in Zoom
    // does not lead back here.
    connect(m_zoomBox, &QComboBox::activated, this, ui::guarded(this, &ReportViewer::zoomChosen));
    connect(m_treeButton, &QToolButton::toggled, this, ui::guarded([this](bool on) {
        m_displayTree = on;
        updateTreeVisibility();
    }));
    // A click and the Enter key both lead to the group's page. Where the desktop style activates
    // items on a click both handlers run, and the second just shows the same page again.
    connect(m_tree, &QTreeWidget::itemClicked, this, ui::guarded([this](QTreeWidgetItem* item) { groupChosen(item); }));
    connect(m_tree, &QTreeWidget::itemActivated, this, ui::guarded([this](QTreeWidgetItem* item) { groupChosen(item); }));

    updateTreeVisibility();
    refresh();
}

ReportViewer::~ReportViewer() = default;

// Drops the old pages and tree but renders nothing; the viewer stays empty until ViewReport is
// called.
void ReportViewer::setReportSource(std::shared_ptr<Report> report)
{
    m_report = std::move(report);
    m_pages.reset();
    m_page = 0;
    m_tree->clear();
    refresh();
}

void ReportViewer::Zoom(int level)
{
    // Levels 1 and 2 are the two fitted modes, not percentages. Anything else is held to 25 to
    // 400, so 10 becomes 25 and 500 becomes 400.
    m_zoom = level == 1 || level == 2 ? level : std::clamp(level, 25, 400);
    const int index = m_zoomBox->findData(m_zoom);
    if (index >= 0)
        m_zoomBox->setCurrentIndex(index);
    else
        m_zoomBox->setEditText(QStringLiteral("%1%").arg(m_zoom));
    refresh();
}

void ReportViewer::zoomChosen(int index)
{
    Zoom(m_zoomBox->itemData(index).toInt());
}

void ReportViewer::setDisplayGroupTree(bool show)
{
    m_displayTree = show;
    updateTreeVisibility();
}

void ReportViewer::setEnableGroupTree(bool enable)
{
    m_enableTree = enable;
    updateTreeVisibility();
}

bool ReportViewer::groupTreeShown() const
{
    // Asks whether the tree itself was hidden, since isVisible would also be false while the
    // viewer's window is not shown yet.
    return !m_tree->isHidden();
}

// The tree needs both flags. Disabling it also hides the button but leaves m_displayTree alone, so
// enabling it again brings back the earlier choice.
void ReportViewer::updateTreeVisibility()
{
    m_treeButton->setVisible(m_enableTree);
    {
        // Without the blocker, a changed check mark would fire toggled, whose handler calls this
        // method again.
        const QSignalBlocker block(m_treeButton);
        m_treeButton->setChecked(m_displayTree);
    }
    m_tree->setVisible(m_enableTree && m_displayTree);
}

// Renders afresh on each call, even if pages exist, and goes back to the first page. m_page is
// reset before refresh because the new pages may be fewer than the old.
void ReportViewer::ViewReport()
{
    m_pages.reset();
    m_tree->clear();
    if (!m_report) {
        refresh();
        return;
    }
    m_pages = m_report->render();
    m_page = 0;
    fillGroupTree();
    refresh();
}

// Pages already rendered are printed as they are. The result is false without a report, true after
// direct printing, and otherwise whatever printWithDialog returns.
bool ReportViewer::PrintReport(bool showDialog)
{
    if (!m_report)
        return false;
    if (!m_pages)
        m_pages = m_report->render();
    if (!showDialog) {
        printDirect(*m_pages);
        return true;
    }
    return printWithDialog(*m_pages, this);
}

int ReportViewer::pageCount() const
{
    return m_pages ? m_pages->pageCount() : 0;
}

void ReportViewer::ShowNthPage(int page)
{
    if (!m_pages)
        return;
    // Out-of-range numbers go to the nearest page: with 5 pages, 0 shows the first and 9 the last,
    // stored as 0 and 4.
    m_page = std::clamp(page, 1, pageCount()) - 1;
    refresh();
}

void ReportViewer::fillGroupTree()
{
    m_tree->clear();
    if (!m_pages)
        return;
    std::vector<QTreeWidgetItem*> parents;
    for (const GroupMark& g : m_pages->groups()) {
        // Cuts the chain of open groups back to those above this level. Levels 0, 1, 1, 0 give a
        // top item with two children, then a second top item. If a level is skipped, as in 0 then
        // 2, the item hangs from the deepest one present.
        parents.resize(std::min<size_t>(parents.size(), size_t(g.level)));
        QTreeWidgetItem* item = parents.empty() ? new QTreeWidgetItem(m_tree) : new QTreeWidgetItem(parents.back());
        item->setText(0, g.label.isEmpty() ? tr("(none)") : g.label);
        // Stored counting from 1, the way groupChosen passes it to ShowNthPage.
        item->setData(0, Qt::UserRole, g.page + 1);
        parents.push_back(item);
    }
    m_tree->expandToDepth(0);
}

void ReportViewer::groupChosen(QTreeWidgetItem* item)
{
    if (item)
        ShowNthPage(item->data(0, Qt::UserRole).toInt());
}

void ReportViewer::refresh()
{
    const int pages = pageCount();
    m_pageLabel->setText(pages > 0 ? tr("%1 of %2").arg(m_page + 1).arg(pages) : QString());
    m_first->setEnabled(pages > 0 && m_page > 0);
    m_previous->setEnabled(pages > 0 && m_page > 0);
    m_next->setEnabled(pages > 0 && m_page < pages - 1);
    m_last->setEnabled(pages > 0 && m_page < pages - 1);
    if (!m_pages) {
        m_pageView->clear();
        m_pageView->resize(0, 0);
        return;
    }
    // A point is 1/72 inch, so a page of 612 x 792 points is 8.5 x 11 inches.
    const QSizeF inches = m_pages->pageSizePoints() / 72.0;
    const QSize room = m_scroll->viewport()->size() - QSize(16, 16);
    const qreal screenDpi = logicalDpiX();
    qreal dpi = screenDpi * m_zoom / 100.0;
    // Fitting picks the resolution at which the page fills the room: 850 pixels for 8.5 inches is
    // 100 dpi. Whole Page takes the smaller of both directions, so 770 pixels for 11 inches brings
    // it down to 70. The floor of 100 pixels keeps the result positive while the viewport is tiny.
    if (m_zoom == 1)
        dpi = std::max<qreal>(room.width(), 100) / inches.width();
    else if (m_zoom == 2)
        dpi = std::min(std::max<qreal>(room.width(), 100) / inches.width(), std::max<qreal>(room.height(), 100) / inches.height());
    const qreal ratio = devicePixelRatioF();
    // Drawn in device pixels to stay sharp on dense screens. At 96 dpi and a ratio of 2 it is
    // rendered at 192 dpi, and the label then gets half the image's pixel size.
    QImage img = m_pages->pageImage(m_page, dpi * ratio);
    img.setDevicePixelRatio(ratio);
    m_pageView->setPixmap(QPixmap::fromImage(img));
    m_pageView->resize(img.size() / ratio);
}

// Only the fitted modes depend on the room, so a fixed percentage is not redrawn on resizing. The
// event is passed on, so the viewport still handles it itself.
bool ReportViewer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize && m_pages && (m_zoom == 1 || m_zoom == 2)) {
        const QSize room = m_scroll->viewport()->size();
        if (room != m_fittedTo) {   // a scroll bar that comes and goes does not start a loop
            m_fittedTo = room;
            ui::runHandler([this] { refresh(); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Home and End turn pages only together with Ctrl. Other keys go to QWidget, which leaves them for
// the parent widget.
void ReportViewer::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (event->key() == Qt::Key_PageDown)
        ui::runHandler([this] { ShowNextPage(); });
    else if (event->key() == Qt::Key_PageUp)
        ui::runHandler([this] { ShowPreviousPage(); });
    else if (ctrl && event->key() == Qt::Key_Home)
        ui::runHandler([this] { ShowFirstPage(); });
    else if (ctrl && event->key() == Qt::Key_End)
        ui::runHandler([this] { ShowLastPage(); });
    else
        QWidget::keyPressEvent(event);
}

} // namespace reporting
