#pragma once
#include "platform/db/Recordset.h"

#include <QDateTime>
#include <QHash>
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
    };

    Kind kind = Kind::Sequence;
    QString text;        ///< literal text, value name, table name, group column, subreport name
    QString function;    ///< aggregate: sum, avg, min, max, count
    QString format;
    QStringList groupBy; ///< Rows: group columns, outermost first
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

/// What a layout is expanded with.
struct TemplateData {
    QString source;                                 ///< for messages
    QString title;
    QDateTime printTime;
    QList<QPair<QString, const db::Recordset*>> tables;
    QList<QPair<QString, QVariant>> parameters;
    std::function<QString(const QString& name, int line)> subreport;   ///< HTML of a named subreport
    QList<GroupMark>* groups = nullptr;             ///< collects group headers when set
    int* anchorCounter = nullptr;                   ///< shared numbering of anchors
};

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

} // namespace reporting
