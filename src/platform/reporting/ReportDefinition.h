#pragma once
#include <QList>
#include <QMarginsF>
#include <QPageSize>
#include <QString>
#include <QStringList>

#include <memory>

namespace reporting {

class TemplateNode;

/// The runtime's codes for the value type of a parameter field. The openers
/// test for DateField and DateTimeField.
enum FieldValueType : int {
    NumberField = 7,
    DateField = 10,
    StringField = 12,
    DateTimeField = 16,
};


struct ParameterDefinition {
    QString name;
    int valueType = StringField;
    QString prompt;
};

/// A registered procedure and the parameter fields whose values it is given.
struct ProcedureCall {
    QString name;            ///< "Reports..spPrepareCensus"; empty when none
    QStringList arguments;   ///< parameter names, in order
    int line = 0;
    bool isEmpty() const { return name.isEmpty(); }
};

struct TableDefinition {
    QString name;
    QString location;   ///< "database.owner.table"
    QString query;      ///< reads parameters as :Name; empty: every column of the location's table
    ProcedureCall procedure;   ///< the table's rows are what this procedure returns
    ProcedureCall prepare;     ///< run before the query, within the report's own read
    int line = 0;
    int queryLine = 0;
};

/// A formula field: a value the caller sets by name ("TITLE", "PATIENT").
struct FormulaDefinition {
    QString name;
    QString text;       ///< its value until the caller sets one
};

struct ImageDefinition {
    QString name;
    QString file;       ///< relative to the report file's folder
};

/// A compiled layout section: the template tree and the text it came from.
struct LayoutSection {
    QString source;
    int firstLine = 0;
    std::shared_ptr<const TemplateNode> root;
    bool isEmpty() const { return source.trimmed().isEmpty(); }
};

/// What a report file holds, parsed and checked. Subreports are definitions of
/// their own, kept inside the main one.
struct ReportDefinition {
    QString name;           ///< the file name, or the subreport's name
    QString path;           ///< the file it came from (for messages and images)
    QString title;
    QPageSize paper{QPageSize::A4};
    bool landscape = false;
    QMarginsF marginsMm{15, 15, 15, 15};    ///< left, top, right, bottom
    QString fontFamily = QStringLiteral("DejaVu Sans");
    double fontSize = 9;

    QList<ParameterDefinition> parameters;
    QList<FormulaDefinition> formulas;
    QList<TableDefinition> tables;
    QList<ImageDefinition> images;
    LayoutSection pageHeader;
    LayoutSection pageFooter;
    /// Whose paper it is (the patient and the stay), in a line the page header
    /// shows on every page after the first.
    LayoutSection subject;
    LayoutSection layout;
    QList<std::shared_ptr<ReportDefinition>> subreports;
};

/// Reads and checks a report file; throws ReportError naming the file and the
/// line of the first mistake.
std::shared_ptr<ReportDefinition> parseReportFile(const QString& path);

/// The same for report text held in memory; `source` names it in messages.
std::shared_ptr<ReportDefinition> parseReportText(const QString& text, const QString& source);

/// The existing file that a report path names. Each part of the path is matched
/// exactly first and, when that fails, without regard to case, so that
/// "\Reports\Chargeslip.RPT" finds "reports/ChargeSlip.rpt" when only that one
/// exists. A part that matches several entries without case (and none exactly)
/// is ambiguous and matches none. Backslashes count as separators. Empty when
/// nothing matches.
QString resolveReportPath(const QString& path);

} // namespace reporting
