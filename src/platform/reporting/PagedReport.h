#pragma once
#include "PlainTable.h"
#include "ReportDefinition.h"
#include "Template.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QPixmap>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QTextDocument;

namespace reporting {

/// A report laid out on pages: the body flows over the pages (table header rows
/// repeat on each), the page header and footer are drawn on every page with its
/// number. Layout happens once, at a fixed resolution, so the preview, the PDF
/// and the printer show the same pages.
class PagedReport {
public:
    struct Input {
        QString title;
        QString bodyHtml;
        QString headerHtml;     ///< may hold kPageNumberMark / kPageCountMark
        QString footerHtml;
        /// The bands as a page that goes on from the one before shows them (a
        /// "(continued)" line); the room kept for a band is the taller of the two.
        QString continuedHeaderHtml;
        QString continuedFooterHtml;
        /// Whose paper it is (the patient and the stay): the page header of every
        /// page after the first ends with it, marked "(continued)".
        QString subjectHtml;
        QPageSize paper{QPageSize::A4};
        bool landscape = false;
        QMarginsF marginsMm{15, 15, 15, 15};
        QString fontFamily = QStringLiteral("DejaVu Sans");
        double fontSize = 9;
        QList<QPair<QString, QImage>> images;
        QList<GroupMark> groups;
        QList<ChartPlan> charts;
        /// The heading rows of long lists cut into pieces (anchors "hemo-long-N"),
        /// each as a table of its own, drawn at the top of the pages the list goes on to.
        QStringList longTableHeadings;
        /// Where each of those lists stands in bodyHtml: from its table's opening
        /// tag to the end of its loop.
        QList<QPair<qsizetype, qsizetype>> longTableSpans;
        /// The rows of the body before which a page may break (anchors "hemo-b-N"),
        /// and the "(continued)" headings they refer to.
        std::vector<RowBreak> rowBreaks;
        QStringList continuedHeadings;
        /// When set, the header (false) or footer (true) of each page, laid out
        /// with the first and last row of the body's followed loop on that page
        /// (the body marks them "hemo-row-N"); -1 when the page has none.
        std::function<QString(bool footer, int firstRow, int lastRow)> band;
    };

    /// The resolution of the layout, in dots per inch.
    static constexpr int kDpi = 1200;

    explicit PagedReport(const Input& input);
    ~PagedReport();
    PagedReport(const PagedReport&) = delete;
    PagedReport& operator=(const PagedReport&) = delete;

    int pageCount() const;
    QString title() const { return m_input.title; }
    /// Paper and orientation; no margins (the report draws its own).
    QPageLayout pageLayout() const;
    /// The page in points (1/72 inch).
    QSizeF pageSizePoints() const;

    /// Draws a page (0-based) with the painter's origin at the paper's top-left
    /// corner, scaled to the painter's device.
    void paintPage(QPainter& painter, int page) const;
    /// A page as a picture at the given resolution (white paper).
    QImage pageImage(int page, qreal dpi) const;

    /// Group headers with the pages they start on, for the group tree.
    const QList<GroupMark>& groups() const { return m_input.groups; }

    /// The text of the body, for checks.
    QString bodyText() const;

    /// A table cell as a page shows it, for checks of the layout: the box its
    /// text may fill, in points from the paper's top-left corner.
    struct DrawnCell {
        QRectF box;
        QString text;
        bool heading = false;   ///< a heading row of its table
        bool group = false;     ///< a group's heading (shaded as one)
        bool band = false;      ///< in the page header or footer
        qint64 row = -1;        ///< the body row it belongs to (the same on every page it shows on); -1 for a copy
        /// The place among rowBreaks() of the row it belongs to (a row written as
        /// several table rows: of the first); -1 when its row is not marked.
        int mark = -1;
        /// The rich-text table it stands in (the same on every page the table shows
        /// on); -1 for a long list drawn on the quick path, and in the bands.
        qint64 table = -1;
    };
    /// The cells of every table on a page (0-based): bands, heading rows and body.
    QList<DrawnCell> drawnCells(int page) const;
    /// The rows of the body a page may break before: group headings, rows, totals.
    const std::vector<RowBreak>& rowBreaks() const { return m_input.rowBreaks; }
    /// Where the body stands on every page, in points from the paper's top-left corner.
    QRectF bodyArea() const;
    /// The whole body as one document (laid out when first asked for, when its
    /// long lists were drawn without one).
    const QTextDocument& body() const;

    // Output; each throws ReportError with a message for the user.
    void writePdf(const QString& fileName) const;
    void print(QPrinter& printer) const;
    /// Pages `from` to `to` (from 1; `to` 0: the last) on `paper`, each whole, scaled to
    /// fit and centred, written into a PDF file as an export is (beside it, put in place whole).
    void printToPdf(const QString& fileName, const QPageLayout& paper, int from = 1, int to = 0) const;
    void writeRichText(const QString& fileName) const;

private:
    void drawPages(QPagedPaintDevice& device, int from, int to, const QString& cannot) const;
    QFont reportFont() const;
    std::unique_ptr<QTextDocument> document(const QString& html, const QSizeF& pageSize, qreal topMargin = 0,
                                            bool fitColumns = true) const;
    std::unique_ptr<QTextDocument> band(const QString& html) const;
    void writeRichTextBody(QByteArray& rtf, QIODevice& out, double fontSize) const;
    const QTextDocument& bandFor(const QString& html, std::unique_ptr<QTextDocument>& cache, int page) const;
    void findGroupPages(const std::vector<std::pair<QString, qreal>>& anchors);
    void findPageRows(const std::vector<std::pair<QString, qreal>>& anchors);
    std::vector<std::pair<QString, qreal>> anchorPlaces() const;
    bool layoutPlainLists();
    std::unique_ptr<QTextDocument> layoutBody();
    QString bandHtml(bool footer, int page) const;
    QString withSubject(const QString& headerHtml) const;
    void attachCharts(QTextDocument& doc) const;

    Input m_input;
    std::unique_ptr<QImage> m_device;       // gives the layout its resolution
    mutable std::unique_ptr<QTextDocument> m_body;
    // The body as drawn: rich-text documents and plain lists one after another.
    // Positions run down the body as if its pages were one long strip: page p
    // holds [p * pageHeight(), (p + 1) * pageHeight()).
    struct Segment {
        const QTextDocument* doc = nullptr;
        std::unique_ptr<QTextDocument> ownDoc;
        std::unique_ptr<PlainTable> list;
        qreal origin = 0;      // where the document's top stands (a page's top)
        int firstPage = 0;
        int lastPage = 0;
    };
    std::vector<Segment> m_segments;
    int m_pageCount = 1;
    mutable std::unique_ptr<QTextDocument> m_headerBand;   // drawing caches
    mutable std::unique_ptr<QTextDocument> m_footerBand;
    QSizeF m_page;                          // layout units
    QRectF m_bodyRect;                      // one page's body area, layout units
    qreal m_headerTop = 0;
    qreal m_footerTop = 0;
    std::vector<std::pair<int, int>> m_pageRows;   // first and last followed row of each page
    struct LongTable {
        std::unique_ptr<QTextDocument> heading;
        const PlainTable* list = nullptr;   // draws its own heading when laid out directly
        qreal top = 0;       // where the list starts and ends in the body
        qreal bottom = 0;
    };
    std::vector<LongTable> m_longTables;
    qreal m_headingRoom = 0;   // kept free at the top of each page for a list's heading
    qreal pageHeight() const { return m_bodyRect.height() - m_headingRoom; }
    void findLongTables();
    std::unique_ptr<QObject> m_chartHandler;
    QList<QPair<QString, QPixmap>> m_pictures;
};

/// Draws a chart into the rectangle (layout units of kDpi per inch).
void drawChart(QPainter& painter, const QRectF& rect, const ChartPlan& chart, const QFont& font);

/// The style sheet every report starts from: plain tables with thin rules, right
/// aligned numbers (class "num"), bold totals (class "total").
QString baseStyleSheet();

} // namespace reporting
