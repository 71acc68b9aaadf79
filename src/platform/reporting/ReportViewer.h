#pragma once
#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QScrollArea;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace reporting {

class PagedReport;
class Report;

/// The viewer control of the report windows: one page at a time with zoom and
/// page navigation, and a tree of the report's groups beside it that jumps to
/// the page of the group chosen. It keeps its own hold on the report it shows.
class ReportViewer : public QWidget {
    Q_OBJECT
public:
    explicit ReportViewer(QWidget* parent = nullptr, const QString& objectName = {});
    ~ReportViewer() override;

    void setReportSource(std::shared_ptr<Report> report);
    std::shared_ptr<Report> ReportSource() const { return m_report; }

    /// 1: the page's width fills the view; 2: the whole page; 25 to 400: percent.
    void Zoom(int level);
    int zoomLevel() const { return m_zoom; }

    void setDisplayGroupTree(bool show);
    void setEnableGroupTree(bool enable);
    bool groupTreeShown() const;

    /// Reads and lays out the report and shows its first page; throws ReportError.
    void ViewReport();
    /// Prints the report through the print dialog (false when cancelled), or
    /// straight to the default printer when showDialog is false. Throws ReportError.
    bool PrintReport(bool showDialog = true);

    int pageCount() const;
    int CurrentPageNumber() const { return m_page + 1; }   ///< 1-based
    void ShowNthPage(int page);                            ///< 1-based
    void ShowFirstPage() { ShowNthPage(1); }
    void ShowLastPage() { ShowNthPage(pageCount()); }
    void ShowNextPage() { ShowNthPage(CurrentPageNumber() + 1); }
    void ShowPreviousPage() { ShowNthPage(CurrentPageNumber() - 1); }

    /// The laid-out report shown (null before ViewReport).
    std::shared_ptr<const PagedReport> pages() const { return m_pages; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    void fillGroupTree();
    void updateTreeVisibility();
    void groupChosen(QTreeWidgetItem* item);
    void zoomChosen(int index);

    std::shared_ptr<Report> m_report;
    std::shared_ptr<const PagedReport> m_pages;
    int m_page = 0;
    int m_zoom = 1;
    bool m_displayTree = false;
    bool m_enableTree = false;

    QToolButton* m_first{};
    QToolButton* m_previous{};
    QToolButton* m_next{};
    QToolButton* m_last{};
    QLabel* m_pageLabel{};
    QComboBox* m_zoomBox{};
    QToolButton* m_treeButton{};
    QTreeWidget* m_tree{};
    QScrollArea* m_scroll{};
    QSize m_fittedTo;   ///< the room the page was last fitted to
    QLabel* m_pageView{};
};

} // namespace reporting
