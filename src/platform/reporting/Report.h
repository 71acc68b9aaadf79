#pragma once
#include "ReportDefinition.h"
#include "ReportError.h"
#include "Template.h"

#include "platform/db/Recordset.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

namespace db { class Connection; }

namespace reporting {

class PagedReport;
class Report;

/// One parameter field of a report, in the report's order.
class ParameterField {
public:
    QString Name() const { return m_def.name; }
    QString Prompt() const { return m_def.prompt; }
    /// NumberField, DateField (10), StringField or DateTimeField (16).
    int ValueType() const { return m_def.valueType; }

    /// Gives the field a value. A text field takes any value as text; a number
    /// field a number or numeric text; a date field a date (or the date of a
    /// date-time); a date-time field a date-time or a date. Anything else throws
    /// ReportError naming the field and the value.
    void AddCurrentValue(const QVariant& value);
    bool HasCurrentValue() const { return !m_values.isEmpty(); }
    /// The value the report uses (the first one added); Null when none.
    QVariant CurrentValue() const { return m_values.isEmpty() ? QVariant() : m_values.first(); }
    void ClearCurrentValues();

private:
    friend class Report;
    ParameterField(Report* owner, ParameterDefinition def) : m_owner(owner), m_def(std::move(def)) {}
    Report* m_owner;
    ParameterDefinition m_def;
    QVariantList m_values;
};

/// A formula field of a report, set by name ("TITLE", "PATIENT", ...). The
/// layout shows its text where it names the field.
class FormulaField {
public:
    QString Name() const { return m_def.name; }
    QString Text() const { return m_text; }
    void SetText(const QString& text);

private:
    friend class Report;
    FormulaField(Report* owner, FormulaDefinition def) : m_owner(owner), m_def(std::move(def)), m_text(m_def.text) {}
    Report* m_owner;
    FormulaDefinition m_def;
    QString m_text;
};

/// The log-on values of a table. There is no password: reports read through the
/// session's own connection.
struct TableLogOnInfo {
    QString ServerName;
    QString DatabaseName;
    QString UserID;
};

/// One database table of a report, in the report's order.
class DatabaseTable {
public:
    QString Name() const { return m_def.name; }
    /// "database.owner.table"; the openers re-point the database part.
    QString Location() const { return m_location; }
    void SetLocation(const QString& location);

    void SetLogOnInfo(const QString& serverName, const QString& databaseName, const QString& userId);
    const TableLogOnInfo& LogOnInfo() const { return m_logOn; }
    bool IsLoggedOn() const { return m_loggedOn; }

    /// The report reads these rows instead of running the table's query.
    void SetDataSource(const db::Recordset& rows);

    /// The statement the table runs (with :Name parameters); a table without a
    /// query of its own reads every column of the table at its location.
    QString Query() const;

private:
    friend class Report;
    DatabaseTable(Report* owner, TableDefinition def)
        : m_owner(owner), m_def(std::move(def)), m_location(m_def.location) {}
    Report* m_owner;
    TableDefinition m_def;
    QString m_location;
    TableLogOnInfo m_logOn;
    bool m_loggedOn = false;
    std::optional<db::Recordset> m_dataSource;
};

/// Export destinations and formats, by the runtime's codes.
enum ExportDestinationType : int { DiskFileDestination = 1 };
enum ExportFormatType : int { RichTextFormat = 4, SpreadsheetFormat = 29, PdfFormat = 31 };

struct ExportSettings {
    int DestinationType = 0;
    int FormatType = 0;
    QString DiskFileName;
};

/// An open report: its parameter fields, tables, title and subreports, as the
/// report file declares them, and its output. Data is read when the report is
/// first drawn or exported and kept until a value, a location or the title changes.
class Report {
public:
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    /// Opens a report file (the name found without regard to case); throws ReportError.
    static std::shared_ptr<Report> open(const QString& path, db::Connection* connection = nullptr);
    /// A report from text held in memory (tests, built-in reports).
    static std::shared_ptr<Report> fromText(const QString& text, const QString& source,
                                            db::Connection* connection = nullptr);

    QString fileName() const { return m_def->path; }
    QString name() const { return m_def->name; }
    bool isSubreport() const { return m_parent != nullptr; }
    const ReportDefinition& definition() const { return *m_def; }

    QString ReportTitle() const { return m_title; }
    void SetReportTitle(const QString& title);
    /// The paper's own name, its file's title: what names its sheets and its
    /// exported files (a caller's title may be the hospital's name or a number).
    QString paperTitle() const { return m_def->title.isEmpty() ? m_title : m_def->title; }

    /// The tables in the report's order.
    std::vector<DatabaseTable*> DatabaseTables() const;
    DatabaseTable* table(const QString& name) const;   ///< null when the report has none of that name

    /// The parameter fields in the report's order.
    std::vector<ParameterField*> ParameterFields() const;
    ParameterField* parameter(const QString& name) const;

    /// The formula fields in the report's order.
    std::vector<FormulaField*> FormulaFields() const;
    /// The formula field of that name (without regard to case); throws ReportError
    /// naming the report when it has none.
    FormulaField* FormulaFieldByName(const QString& name) const;

    /// The subreport of that name (without regard to case); throws ReportError
    /// when the report holds none.
    Report* OpenSubreport(const QString& name);
    QStringList subreportNames() const;

    /// The connection the tables are read through (the subreports use their report's).
    void setConnection(db::Connection* connection);
    db::Connection* connection() const;

    ExportSettings& ExportOptions() { return m_export; }
    /// Writes the report as ExportOptions() says; throws ReportError. A file name
    /// without an extension gets the format's (".xlsx", ".rtf", ".pdf"), and a
    /// workbook named ".xls" is written as ".xlsx", so the name matches the
    /// content; DiskFileName then holds the name written.
    void Export(bool promptUser = false);

    /// The file name an export of the format writes for the name given.
    static QString exportFileName(const QString& fileName, int formatType);

    /// The report read and laid out on pages; throws ReportError when a table
    /// cannot be read or the layout names something the data lacks.
    std::shared_ptr<const PagedReport> render();
    /// The report's data as a workbook (writeDataWorkbook): its lists, each a
    /// sheet of one heading row and its rows, and the values of its form; no
    /// page headings. Throws ReportError.
    void writeSpreadsheet(const QString& fileName);
    /// Forgets the data read and the pages, so the next render reads afresh.
    void invalidate();

private:
    friend class ParameterField;
    friend class FormulaField;
    friend class DatabaseTable;
    Report(std::shared_ptr<const ReportDefinition> def, Report* parent, db::Connection* connection);

    Report& root() { return m_parent ? m_parent->root() : *this; }
    /// The file the report came from, as messages name it.
    QString sourceName() const;
    struct Fetched;
    using Links = QList<QPair<QString, QVariant>>;
    std::unique_ptr<Fetched> fetch(const Links& links = {});
    TemplateData templateData(const Fetched& data) const;
    QString bodyOf(const Fetched& data, int* anchorCounter, QList<GroupMark>* groups,
                   QList<QPair<QString, QImage>>* images, QList<ChartPlan>* charts,
                   const QString& markRowsOf = {}, QStringList* longTableHeadings = nullptr,
                   QList<QPair<qsizetype, qsizetype>>* longTableSpans = nullptr,
                   std::vector<RowBreak>* rowBreaks = nullptr, QStringList* continuedHeadings = nullptr,
                   QList<SheetValue>* sheetValues = nullptr);

    std::shared_ptr<const ReportDefinition> m_def;
    Report* m_parent = nullptr;
    db::Connection* m_connection = nullptr;
    QString m_title;
    std::vector<std::unique_ptr<ParameterField>> m_parameters;
    std::vector<std::unique_ptr<FormulaField>> m_formulas;
    std::vector<std::unique_ptr<DatabaseTable>> m_tables;
    std::vector<std::unique_ptr<Report>> m_subreports;
    ExportSettings m_export;
    std::shared_ptr<const PagedReport> m_rendered;
    std::shared_ptr<const Fetched> m_fetched;   // what m_rendered was drawn from
};

/// The report runtime's application object: opens report files.
class Application {
public:
    explicit Application(db::Connection* connection = nullptr) : m_connection(connection) {}

    /// Opens a report file; the open method is accepted for the callers' sake and
    /// changes nothing (files are read once, when opened). Throws ReportError.
    std::shared_ptr<Report> OpenReport(const QString& path, int openMethod = 0);

private:
    db::Connection* m_connection;
};

} // namespace reporting
