#pragma once
#include "Expression.h"
#include "platform/db/Recordset.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QSizeF>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace reporting {

/// One element of a compiled layout. The layout language is HTML with tags in
/// double braces: values ({{Name}}, {{Name|#,##0.00}}), loops over a table's
/// rows with group breaks ({{#rows T by A, B}} ... {{/rows}}), group headers and
/// footers, aggregates ({{sum X}}), conditions ({{#if X}} ... {{else}} ... {{/if}}),
/// subreports and page numbers. Reports/README.md describes it for authors.
class TemplateNode {
public:
    enum class Kind {
        Sequence,   ///< children in order
        Text,       ///< literal HTML
        Value,      ///< {{name|format}}
        Aggregate,  ///< {{sum name|format}}, {{count}}, {{count Table}}
        Rows,       ///< {{#rows Table by A, B}}
        Header,     ///< {{#header}} / {{#header A}} inside a loop
        Footer,     ///< {{#footer}} / {{#footer A}} inside a loop
        Empty,      ///< {{#empty}} inside a loop: shown when the table has no rows
        If,         ///< {{#if name}} children {{else}} elseChildren {{/if}}
        Subreport,  ///< {{subreport Name}}
        PageNumber, ///< {{page}} (page header and footer only)
        PageCount,  ///< {{pages}} (page header and footer only)
        Expr,       ///< {{= expression|format}}
        Running,    ///< {{running expression|format}}: over the loop's rows so far
        PageSum,    ///< {{pagesum X}}, {{broughtforward X}}, {{carriedforward X}} (page bands)
        Continued,  ///< {{#continued G}} (page bands): the page goes on with a group begun before
        Chart,      ///< {{chart line Table x=A y=B ...}}
        Crosstab,   ///< {{crosstab Table rows=A columns=B value=C ...}}
        Image,      ///< {{image Column width=.. height=..}}: a picture held in the database
    };

    Kind kind = Kind::Sequence;
    QString text;        ///< literal text, value name, table name, group column, subreport name
    QString function;    ///< aggregate: sum, avg, min, max, count
    QString format;
    QStringList groupBy; ///< Rows: group columns, outermost first
    std::shared_ptr<const Expression> expr;   ///< Expr, Running, PageSum, If
    QList<QPair<QString, QString>> links;     ///< Subreport: its parameter = the parent's value
    QHash<QString, QString> options;          ///< Chart, Crosstab, Image: key=value
    bool newPage = false;                     ///< Header: each group after the first starts a page
    int line = 0;
    std::vector<std::shared_ptr<TemplateNode>> children;
    std::vector<std::shared_ptr<TemplateNode>> elseChildren;
};

/// Compiles layout text; throws ReportError "source:line: ..." on a mistake.
/// Page numbers are allowed only where allowPageNumbers is true.
std::shared_ptr<const TemplateNode> compileTemplate(const QString& text, const QString& source,
                                                    int firstLine, bool allowPageNumbers);

/// A group header met while expanding: the group tree of the viewer lists these,
/// and the anchor finds the page it starts on.
struct GroupMark {
    QString anchor;
    QString label;
    int level = 0;
    int page = 0;
};

/// A chart to be drawn where the layout placed it (as the image "chart:N").
struct ChartPlan {
    QString type;                  ///< line or bar
    QString title;
    QStringList labels;            ///< along the bottom, one per point
    QStringList seriesNames;
    QList<QList<double>> series;   ///< one list of values per series, Null as NaN
    QSizeF sizeMm{160, 70};
};

/// The rows that a page of the body shows, for its header and footer.
struct PageRows {
    QString table;
    const db::Recordset* rs = nullptr;
    int first = -1;     ///< first row on the page; -1 when none
    int last = -1;      ///< last row on the page
    bool footer = false;
};

/// A row of a loop of the body (outside any other loop) before which a page may
/// break: the pages keep a group's heading with its first row and a total with
/// the row above it, and repeat a continued group's heading. The row's first
/// cell carries the anchor "hemo-b-N", N its place in the list.
struct RowBreak {
    /// Part: a further table row of the row, heading or total above it (one
    /// written as several), kept on its page.
    enum class Kind { Row, Heading, Total, Part };
    Kind kind = Kind::Row;
    int level = 0;            ///< Heading, Total: the group's level (1 the outermost; 0 for the loop's own)
    qsizetype offset = 0;     ///< where the row starts in the body's HTML
    QString reopen;           ///< what breaks the page there: the row's table closed and opened again
    int continued = -1;       ///< the headings of the groups the row goes on with (in continuedHeadings), or -1
};

/// A value as the layout showed it, for a spreadsheet: its data and its format.
struct SheetValue {
    QVariant value;
    QString format;
};

/// The marks around a value in a layout expanded for a spreadsheet:
/// kSheetValueStart, its place among the SheetValues, kSheetValueText, the text
/// shown, kSheetValueEnd.
inline constexpr QChar kSheetValueStart{0xE002};
inline constexpr QChar kSheetValueText{0xE003};
inline constexpr QChar kSheetValueEnd{0xE004};
/// The anchors a layout expanded for a spreadsheet puts in the first cell of a
/// table row that a loop standing in the table wrote: of its rows
/// ("hemo-sheet-row-Table", each table row of a row written as several) and of a
/// group's heading ("hemo-sheet-group-L-Column", L its level, 1 the outermost).
inline constexpr char kSheetRowAnchor[] = "hemo-sheet-row-";
inline constexpr char kSheetGroupAnchor[] = "hemo-sheet-group-";
/// The same for the other rows a loop writes there: what it says when it has no
/// rows, and its totals ("hemo-sheet-other-L", L the level of the group totalled,
/// 0 for the loop's own).
inline constexpr char kSheetOtherAnchor[] = "hemo-sheet-other";

/// What a layout is expanded with.
struct TemplateData {
    QString source;                                 ///< for messages
    QString title;
    QDateTime printTime;
    QList<QPair<QString, const db::Recordset*>> tables;
    QList<QPair<QString, QVariant>> parameters;
    /// HTML of a named subreport, given the values its links take from the current
    /// row; one standing outside every loop (topLevel) breaks its pages as the body does.
    std::function<QString(const QString& name, int line, const QList<QPair<QString, QVariant>>& links, bool topLevel)>
        subreport;
    QList<GroupMark>* groups = nullptr;             ///< collects group headers when set
    int* anchorCounter = nullptr;                   ///< shared numbering of anchors
    QString markRowsOf;                             ///< this table's rows get anchors "hemo-row-N"
    const PageRows* page = nullptr;                 ///< page bands: the page's rows
    QList<QPair<QString, QImage>>* images = nullptr;   ///< collects pictures from the data
    QList<ChartPlan>* charts = nullptr;             ///< collects charts
    /// When set, a long list's table is cut into short tables (quicker to lay
    /// out and to draw); its heading rows, collected here as a table of their
    /// own, are drawn at the top of each page it goes on to. Its pieces carry
    /// the anchor "hemo-long-N", N its place in this list.
    QStringList* longTableHeadings = nullptr;
    /// Where each such list stands in the expanded body: from its table's
    /// opening tag to the end of its loop (parallel to longTableHeadings).
    QList<QPair<qsizetype, qsizetype>>* longTableSpans = nullptr;
    /// When set, collects the rows of the body's loops where a page may break
    /// (every row of a short list; the group headings and totals of a long one).
    std::vector<RowBreak>* rowBreaks = nullptr;
    /// The heading rows of the groups a row goes on with, each marked "(continued)".
    QStringList* continuedHeadings = nullptr;
    /// When set, the layout is expanded for a spreadsheet: every value shown is
    /// collected here and marked where it stands (kSheetValueStart ...), the
    /// loops' rows and group headings carry their anchors, and no group starts a
    /// new page.
    QList<SheetValue>* sheetValues = nullptr;
};

/// The names a layout reads as values (for deciding what the page bands need).
void collectValueNames(const TemplateNode& root, QStringList& names, bool& usesPageRows);
/// The table of the first {{#rows}} loop of a layout; empty when none.
QString firstLoopTable(const TemplateNode& root);

/// The characters that stand for the page number and the page count in an
/// expanded page header or footer until each page is drawn.
inline constexpr QChar kPageNumberMark{0xE000};
inline constexpr QChar kPageCountMark{0xE001};

/// Expands a compiled layout into HTML; throws ReportError for a name that
/// is neither a column, a table's column, a parameter nor a built-in value.
QString expandTemplate(const TemplateNode& root, const TemplateData& data);

/// A value as a report shows it when no format is given: dates "mm/dd/yyyy",
/// date-times with the time, numbers without trailing zeros, Null as nothing.
QString displayText(const QVariant& value, const QString& format = {});

/// A value as a cell shows it: a date, a time, a date-time or an amount keeps
/// its parts on one line (its blanks do not break).
QString unbreakable(const QVariant& value, QString text);

/// The HTML of a group's heading as a page that goes on with the group shows it:
/// "(continued)" after the text of its first cell, its anchors left out.
QString continuedHeading(const QString& headingHtml);

} // namespace reporting
