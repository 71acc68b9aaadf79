/*
 * Fills a report definition with data and turns it into pages, a PDF, rich text or a workbook. A
 * Report builds its parameters, formulas, tables and subreports from the parsed definition;
 * callers then set values, locations or rows on them, and each such change clears the results kept
 * on the root report. render() reads the rows with fetch(), expands the body and the page bands
 * through the template, and keeps both pages and rows until the next change. Subreports are read
 * and expanded while the root's body is, over the root's connection. Export() lays out pages for
 * PDF and rich text but writes a workbook straight from the rows.
 */
#include "Report.h"

#include "DataSheet.h"
#include "PagedReport.h"
#include "SqlParameters.h"
#include "Template.h"

#include "platform/db/Connection.h"
#include "platform/db/DateSql.h"
#include "platform/text/Dates.h"
#include "platform/text/Val.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTextDocument>

namespace reporting {

namespace {

QString describe(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("Null");
    return QStringLiteral("\"%1\"").arg(displayText(v));
}

QString typeWord(int valueType)
{
    switch (valueType) {
    case NumberField: return QStringLiteral("number");
    case DateField: return QStringLiteral("date");
    case DateTimeField: return QStringLiteral("date-time");
    default: return QStringLiteral("text");
    }
}

// Goes by the stored type and not by what could be converted: a Boolean or a text is no number
// here. AddCurrentValue parses texts on its own.
bool isNumberType(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Short: case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// SQLite hands dates back as ISO text; the layouts see dates either way.
QVariant normaliseCell(const QVariant& v)
{
    if (v.typeId() != QMetaType::QString)
        return v;
    const QString s = v.toString();
    const int n = int(s.size());
    // A cheap test before the regular expressions, since this runs for every text cell.
    // "2024-01-31" has 10 characters and "2024-01-31 12:34:56.123456" has 26. The length is tested
    // first because s[4] and s[7] must exist.
    if (n < 10 || n > 26 || s[4] != QLatin1Char('-') || s[7] != QLatin1Char('-') || !s[0].isDigit())
        return v;
    static const QRegularExpression dateRe(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    static const QRegularExpression dateTimeRe(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}[ T]\\d{2}:\\d{2}(:\\d{2}(\\.\\d{1,6})?)?$"));
    if (n == 10 && dateRe.match(s).hasMatch()) {
        const QDate d = QDate::fromString(s, Qt::ISODate);
        // A text with the shape of a date that is no real day, such as "2024-02-30", stays text.
        return d.isValid() ? QVariant(d) : v;
    }
    if (dateTimeRe.match(s).hasMatch()) {
        const QDateTime dt = db::toDateTime(v);
        return dt.isValid() ? QVariant(dt) : v;
    }
    return v;
}

// Builds a new recordset, cell by cell along each row, so rows handed in by a caller stay as they
// were.
db::Recordset normalise(const db::Recordset& rs)
{
    QList<QVariant> cells;
    const int rows = rs.RecordCount(), cols = rs.FieldCount();
    cells.reserve(qsizetype(rows) * cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            cells << normaliseCell(rs.value(r, c));
    return db::Recordset(rs.columns(), cells);
}

// Drops the owner: "ward.dbo.beds" and "ward..beds" both give "ward..beds". The result goes into
// the SQL text as it stands, so the first and last parts must be plain identifiers; "beds" alone,
// or a name with a space or a quote in it, throws.
QString tableFromLocation(const QString& location, const QString& tableName)
{
    // "database.owner.table" or "database..table"
    const QStringList parts = location.split(QLatin1Char('.'));
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (parts.size() < 2 || !ident.match(parts.first()).hasMatch() || !ident.match(parts.last()).hasMatch())
        throw ReportError(QStringLiteral("The location \"%1\" of table \"%2\" is not \"database.owner.table\".")
                              .arg(location, tableName));
    return parts.first() + QStringLiteral("..") + parts.last();
}

} // namespace

// --- ParameterField --------------------------------------------------------

void ParameterField::AddCurrentValue(const QVariant& value)
{
    // Stays invalid until a branch below finds a value that fits. An invalid one throws before
    // anything is stored, so a refused value leaves the field and the rendered pages unchanged.
    QVariant fitted;
    switch (m_def.valueType) {
    case NumberField:
        if (isNumberType(value))
            fitted = value.toDouble();
        else if (value.typeId() == QMetaType::QString)
            if (const auto n = text::toNumber(value.toString()))
                fitted = *n;
        break;
    // Takes a date, or the day of a date-time. A text is not parsed, even one that looks like a
    // date, and throws.
    case DateField:
        if (value.typeId() == QMetaType::QDate && value.toDate().isValid())
            fitted = value.toDate();
        else if (value.typeId() == QMetaType::QDateTime && value.toDateTime().isValid())
            fitted = value.toDateTime().date();
        break;
    // A plain date becomes the start of its day, so 31 January goes in as 31 January 00:00.
    case DateTimeField:
        if (value.typeId() == QMetaType::QDateTime && value.toDateTime().isValid())
            fitted = value.toDateTime();
        else if (value.typeId() == QMetaType::QDate && value.toDate().isValid())
            fitted = value.toDate().startOfDay();
        break;
    default:
        // A null QString still makes a valid QVariant, so it passes the check below; fetch() later
        // sends it as an empty text.
        if (value.isNull())
            fitted = QString();
        else if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
            fitted = displayText(value);
        else if (value.canConvert<QString>())
            fitted = value.toString();
        break;
    }
    if (!fitted.isValid())
        throw ReportError(QStringLiteral("The value %1 does not fit the %2 parameter field \"%3\" of the report \"%4\".")
                              .arg(describe(value), typeWord(m_def.valueType), m_def.name, m_owner->name()));
    m_values << fitted;
    // Pages and rows are kept on the root only, so a change in a subreport has to clear them
    // there.
    m_owner->root().invalidate();
}

void ParameterField::ClearCurrentValues()
{
    m_values.clear();
    m_owner->root().invalidate();
}

// --- FormulaField -----------------------------------------------------------

void FormulaField::SetText(const QString& text)
{
    m_text = text;
    m_owner->root().invalidate();
}

// --- DatabaseTable ----------------------------------------------------------

void DatabaseTable::SetLocation(const QString& location)
{
    m_location = location;
    m_owner->root().invalidate();
}

void DatabaseTable::SetLogOnInfo(const QString& serverName, const QString& databaseName, const QString& userId)
{
    m_logOn = {serverName, databaseName, userId};
    m_loggedOn = true;
}

// Rows given here come before any procedure or query in fetch(), and a table that has them needs
// no connection.
void DatabaseTable::SetDataSource(const db::Recordset& rows)
{
    m_dataSource = rows;
    m_owner->root().invalidate();
}

QString DatabaseTable::Query() const
{
    // A query in the definition wins, and the location is then neither used nor checked.
    if (!m_def.query.isEmpty())
        return m_def.query;
    return QStringLiteral("select * from ") + tableFromLocation(m_location, m_def.name);
}

// --- Report -----------------------------------------------------------------

struct Report::Fetched {
    std::vector<db::Recordset> tables;   // in the report's order
    QList<QPair<QString, QVariant>> values;   // parameters (linked ones replaced), then formulas
};

// Builds the whole tree at once. Subreports get no connection of their own because connection()
// asks the parent, and fields and subreports keep a plain pointer to this report. The title is
// read through m_def because `def` has been moved from by then, so m_def must stay declared before
// m_title.
Report::Report(std::shared_ptr<const ReportDefinition> def, Report* parent, db::Connection* connection)
    : m_def(std::move(def)), m_parent(parent), m_connection(connection), m_title(m_def->title)
{
    for (const auto& p : m_def->parameters)
        m_parameters.emplace_back(new ParameterField(this, p));
    for (const auto& f : m_def->formulas)
        m_formulas.emplace_back(new FormulaField(this, f));
    for (const auto& t : m_def->tables)
        m_tables.emplace_back(new DatabaseTable(this, t));
    for (const auto& s : m_def->subreports)
        m_subreports.emplace_back(new Report(s, this, nullptr));
}

Report::~Report() = default;

std::shared_ptr<Report> Report::open(const QString& path, db::Connection* connection)
{
    return std::shared_ptr<Report>(new Report(parseReportFile(path), nullptr, connection));
}

std::shared_ptr<Report> Report::fromText(const QString& text, const QString& source, db::Connection* connection)
{
    return std::shared_ptr<Report>(new Report(parseReportText(text, source), nullptr, connection));
}

// Error messages give this name with a line number. A subreport without a path of its own gives
// the name of the file that holds it, and a root without one gives the report's name.
QString Report::sourceName() const
{
    if (!m_def->path.isEmpty())
        return QFileInfo(m_def->path).fileName();
    return m_parent ? m_parent->sourceName() : name();
}

void Report::SetReportTitle(const QString& title)
{
    m_title = title;
    root().invalidate();
}

std::vector<DatabaseTable*> Report::DatabaseTables() const
{
    std::vector<DatabaseTable*> out;
    for (const auto& t : m_tables)
        out.push_back(t.get());
    return out;
}

DatabaseTable* Report::table(const QString& name) const
{
    for (const auto& t : m_tables)
        if (t->Name().compare(name, Qt::CaseInsensitive) == 0)
            return t.get();
    return nullptr;
}

std::vector<ParameterField*> Report::ParameterFields() const
{
    std::vector<ParameterField*> out;
    for (const auto& p : m_parameters)
        out.push_back(p.get());
    return out;
}

ParameterField* Report::parameter(const QString& name) const
{
    for (const auto& p : m_parameters)
        if (p->Name().compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

std::vector<FormulaField*> Report::FormulaFields() const
{
    std::vector<FormulaField*> out;
    for (const auto& f : m_formulas)
        out.push_back(f.get());
    return out;
}

// Throws when there is no such formula, as OpenSubreport does for subreports; table() and
// parameter() return null instead, and their callers must check.
FormulaField* Report::FormulaFieldByName(const QString& name) const
{
    for (const auto& f : m_formulas)
        if (f->Name().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    throw ReportError(QStringLiteral("The report \"%1\" has no formula field \"%2\".").arg(this->name(), name));
}

Report* Report::OpenSubreport(const QString& name)
{
    for (const auto& s : m_subreports)
        if (s->name().compare(name, Qt::CaseInsensitive) == 0)
            return s.get();
    throw ReportError(QStringLiteral("The report \"%1\" has no subreport \"%2\".").arg(this->name(), name));
}

QStringList Report::subreportNames() const
{
    QStringList out;
    for (const auto& s : m_subreports)
        out << s->name();
    return out;
}

void Report::setConnection(db::Connection* connection)
{
    m_connection = connection;
    root().invalidate();
}

// Only the root's connection counts: one set on a subreport is never returned, as the question
// goes up to the parent.
db::Connection* Report::connection() const
{
    return m_parent ? m_parent->connection() : m_connection;
}

// Lets go of this report's hold only. Pages already handed out stay usable, because they are
// shared and the function that draws their bands holds the rows it needs.
void Report::invalidate()
{
    m_rendered.reset();
    m_fetched.reset();
}

// Gathers the values first, then reads the plain queries together where it can, then goes through
// the tables. The recordsets must come out in the order of m_tables, because templateData and
// render() pair the two by index.
std::unique_ptr<Report::Fetched> Report::fetch(const Links& links)
{
    auto out = std::make_unique<Fetched>();
    for (const auto& p : m_parameters) {
        QVariant v = p->CurrentValue();
        // A text nobody gave is an empty text, on every engine alike (a null text would
        // go to PostgreSQL as NULL): the queries read '' as "any".
        if (p->ValueType() == StringField && (v.isNull() || v.toString().isNull()))
            v = QStringLiteral("");
        // A linked value replaces the parameter's own. This comes after the empty-text step, so a
        // linked null stays null.
        for (const auto& l : links)
            if (l.first.compare(p->Name(), Qt::CaseInsensitive) == 0)
                v = l.second;
        out->values.append({p->Name(), v});
    }
    for (const auto& f : m_formulas)
        out->values.append({f->Name(), f->Text()});
    // The first match wins, so a parameter hides a formula of the same name. A name that matches
    // nothing gives a null value, not an error.
    const auto valueOf = [&out](const QString& n) {
        for (const auto& v : std::as_const(out->values))
            if (v.first.compare(n, Qt::CaseInsensitive) == 0)
                return v.second;
        return QVariant();
    };
    const QString file = sourceName();

    // What a procedure prepares for the report is read within one transaction
    // and rolled back after: no other workstation ever sees those rows, and they
    // never outlive the read.
    db::Connection* conn = connection();
    bool usesProcedures = false;
    // Tables with rows of their own do not count here. One procedure or prepare step among the
    // others turns off the reading together for the whole report, so that every read follows the
    // tables' order.
    for (const auto& t : m_tables)
        usesProcedures = usesProcedures || (!t->m_dataSource && (!t->m_def.procedure.isEmpty() || !t->m_def.prepare.isEmpty()));
    // Declared out here, not inside the if, so that it spans all the reads below and ends when
    // fetch() returns or throws.
    std::optional<db::Transaction> read;
    if (usesProcedures && conn)
        read.emplace(*conn);

    const auto call = [&](const DatabaseTable& t, const ProcedureCall& p) {
        // Looked up before the call, so that a misspelt name is reported with the report's file
        // and line and not as a database error.
        if (!conn->procedures().contains(p.name))
            throw ReportError(QStringLiteral("%1:%2: the procedure \"%3\" of table \"%4\" does not exist.")
                                  .arg(file).arg(p.line).arg(p.name, t.Name()));
        db::Params args;
        for (const QString& a : p.arguments)
            args << valueOf(a);
        return conn->call(p.name, args);
    };

    const auto unreadable = [this](const DatabaseTable& t, const db::Error& e) {
        return ReportError(QStringLiteral("The table \"%1\" of the report \"%2\" cannot be read.\n%3")
                               .arg(t.Name(), name(), e.message()));
    };
    const auto statementOf = [&](const DatabaseTable& t) {
        QStringList names;
        // The names come back in `names`, and the values are added in that same order to match
        // their places in the SQL.
        db::Statement s{positionalSql(db::portableDates(t.Query(), conn->engine()), &names), {}};
        for (const QString& n : names)
            s.params << valueOf(n);
        return s;
    };

    // Tables that are only queries do not wait on one another: read together, in
    // one round trip. A failure among them is named by reading them again one
    // after the other, as the tables are read otherwise.
    QList<db::Statement> together;
    std::vector<const DatabaseTable*> queried;
    try {
        for (const auto& t : m_tables)
            if (!t->m_dataSource && conn && !usesProcedures) {
                together << statementOf(*t);
                queried.push_back(t.get());
            }
    } catch (const db::Error&) {
        together.clear();   // told with its table below
    }
    QList<db::Recordset> readTogether;
    // A single query gains nothing here and is read in the loop below.
    if (together.size() > 1) {
        try {
            readTogether = conn->queryAll(together);
        } catch (const db::Error& e) {
            // With the server out of reach, reading the tables one by one would only fail again,
            // so it is told at once under the first queried table. Any other error leaves
            // readTogether empty, and the loop below meets it again at the table it belongs to.
            if (e.unreachable())
                throw unreadable(*queried.front(), e);
        }
    }

    for (const auto& t : m_tables) {
        if (t->m_dataSource) {
            out->tables.push_back(normalise(*t->m_dataSource));
            continue;
        }
        if (!conn)
            throw ReportError(QStringLiteral("The table \"%1\" of the report \"%2\" has no database connection.")
                                  .arg(t->Name(), name()));
        // The results stand in the order of the queried tables. With A queried, B given its rows
        // and C queried there are two results: A takes the first, B has already been handled
        // above, and C takes the second.
        if (!readTogether.isEmpty()) {
            out->tables.push_back(normalise(readTogether.takeFirst()));
            continue;
        }
        try {
            // What the prepare step returns is dropped. The procedure or query that follows reads
            // what it prepared, inside the same transaction.
            if (!t->m_def.prepare.isEmpty())
                call(*t, t->m_def.prepare);
            if (!t->m_def.procedure.isEmpty()) {
                out->tables.push_back(normalise(call(*t, t->m_def.procedure)));
                continue;
            }
            const db::Statement s = statementOf(*t);
            out->tables.push_back(normalise(conn->query(s.sql, s.params)));
        } catch (const ReportError&) {
            throw;
        } catch (const db::Error& e) {
            throw unreadable(*t, e);
        }
    }
    return out;
}

// The entries point into `data`, so it must outlive the TemplateData made here.
TemplateData Report::templateData(const Fetched& data) const
{
    TemplateData td;
    td.source = sourceName();
    td.title = m_title;
    db::Connection* conn = connection();
    td.printTime = conn ? conn->now() : QDateTime::currentDateTime();
    for (size_t i = 0; i < m_tables.size(); ++i)
        td.tables.append({m_tables[i]->Name(), &data.tables[i]});
    td.parameters = data.values;
    return td;
}

QString Report::bodyOf(const Fetched& data, int* anchorCounter, QList<GroupMark>* groups,
                       QList<QPair<QString, QImage>>* images, QList<ChartPlan>* charts, const QString& markRowsOf,
                       QStringList* longTableHeadings, QList<QPair<qsizetype, qsizetype>>* longTableSpans,
                       std::vector<RowBreak>* rowBreaks, QStringList* continuedHeadings,
                       QList<SheetValue>* sheetValues)
{
    TemplateData td = templateData(data);
    td.sheetValues = sheetValues;
    td.markRowsOf = markRowsOf;
    td.longTableHeadings = longTableHeadings;
    td.longTableSpans = longTableSpans;
    td.rowBreaks = rowBreaks;
    td.continuedHeadings = continuedHeadings;
    td.groups = groups;
    td.anchorCounter = anchorCounter;
    td.images = images;
    td.charts = charts;
    // Only the root's body gets this function, so a subreport's own body cannot place further
    // subreports through it.
    if (!m_parent) {
        td.subreport = [this, anchorCounter, images, charts, longTableHeadings, longTableSpans, rowBreaks,
                        continuedHeadings, sheetValues](const QString& subName, int line, const Links& links,
                                                        bool topLevel) {
            Report* sub = nullptr;
            for (const auto& s : m_subreports)
                if (s->name().compare(subName, Qt::CaseInsensitive) == 0)
                    sub = s.get();
            if (!sub)
                throw ReportError(QStringLiteral("%1:%2: the report has no subreport \"%3\"")
                                      .arg(sourceName())
                                      .arg(line).arg(subName));
            // fetch() passes over a link that matches no parameter, and the subreport would then
            // show rows that do not belong to its place. So each link is checked before anything
            // is read.
            for (const auto& l : links)
                if (!sub->parameter(l.first))
                    throw ReportError(QStringLiteral("%1:%2: the subreport \"%3\" has no parameter \"%4\" to link")
                                          .arg(sourceName())
                                          .arg(line).arg(subName, l.first));
            // Every call reads the subreport anew with the links of its place: 20 calls with 20
            // different links make 20 reads. The rows are needed only until bodyOf has returned
            // its text.
            const auto subData = sub->fetch(links);
            // A subreport inside something else passes on no long tables, row breaks or continued
            // headings; one at the top level does. Anchors, pictures, charts and sheet values go
            // into the root's collections either way, so anchor numbers run on through the whole
            // body.
            if (!topLevel)
                return sub->bodyOf(*subData, anchorCounter, nullptr, images, charts, {}, nullptr, nullptr, nullptr,
                                   nullptr, sheetValues);
            return sub->bodyOf(*subData, anchorCounter, nullptr, images, charts, {}, longTableHeadings, longTableSpans,
                               rowBreaks, continuedHeadings, sheetValues);
        };
    }
    return expandTemplate(*m_def->layout.root, td);
}

std::shared_ptr<const PagedReport> Report::render()
{
    // A subreport has no pages of its own; asking it for them draws the whole report.
    if (m_parent)
        return root().render();
    if (m_rendered)
        return m_rendered;

    std::shared_ptr<const Fetched> data = fetch();
    PagedReport::Input in;
    in.title = m_title;

    // The page bands follow the rows of the body's first loop when they show
    // its columns, page subtotals, balances brought forward or continued groups.
    QString followed = firstLoopTable(*m_def->layout.root);
    const db::Recordset* followedRows = nullptr;
    for (size_t i = 0; i < m_tables.size(); ++i)
        if (m_tables[i]->Name().compare(followed, Qt::CaseInsensitive) == 0)
            followedRows = &data->tables[i];
    bool bandsFollowRows = false;
    if (followedRows) {
        QStringList names;
        bool pageRows = false;
        for (const LayoutSection* band : {&m_def->pageHeader, &m_def->pageFooter})
            if (band->root)
                collectValueNames(*band->root, names, pageRows);
        // True when a band uses a value that depends on the page's rows, or names a column of the
        // followed table. A header that shows the ward column of the first loop's table follows
        // the rows; one with just a fixed title does not.
        bandsFollowRows = pageRows;
        for (const QString& n : std::as_const(names))
            bandsFollowRows = bandsFollowRows || followedRows->fieldIndex(n) >= 0;
    }

    int anchors = 0;
    in.bodyHtml = bodyOf(*data, &anchors, &in.groups, &in.images, &in.charts, bandsFollowRows ? followed : QString(),
                         &in.longTableHeadings, &in.longTableSpans, &in.rowBreaks, &in.continuedHeadings);

    const auto def = m_def;
    // Made once and copied for each band, so the print time is the same on every page.
    const TemplateData bandBase = templateData(*data);
    using Pictures = QList<QPair<QString, QImage>>;
    enum class Band { Header, Footer, Subject };
    // Captures copies and nothing of this report, because the function goes into the pages and may
    // be called after the report has changed or is gone. Holding `data` keeps alive the rows that
    // bandBase and followedRows point to.
    const auto expandBand = [def, data, bandBase, followed, followedRows](Band which, int first, int last,
                                                                          Pictures* pictures) {
        const LayoutSection& section = which == Band::Footer ? def->pageFooter
                                     : which == Band::Header ? def->pageHeader
                                                             : def->subject;
        const bool footer = which == Band::Footer;
        if (!section.root)
            return QString();
        TemplateData td = bandBase;
        // A local that td.page points to, so it has to live until expandTemplate returns.
        PageRows rows{followed, followedRows, first, last, footer};
        if (followedRows)
            td.page = &rows;
        td.images = pictures;
        return expandTemplate(*section.root, td);
    };
    const auto band = [expandBand](bool footer, int first, int last, Pictures* pictures) {
        return expandBand(footer ? Band::Footer : Band::Header, first, last, pictures);
    };
    // Pictures from the data in the bands are collected here, once; a page's
    // band finds them again by their content.
    const int firstRows = followedRows && followedRows->RecordCount() > 0 ? 0 : -1;
    // Rows count from 0. Where the followed table is missing or empty, -1 says that there is no
    // row to show.
    in.headerHtml = band(false, firstRows, firstRows, &in.images);
    in.footerHtml = band(true, firstRows, firstRows, &in.images);
    in.subjectHtml = expandBand(Band::Subject, firstRows, firstRows, &in.images);
    if (bandsFollowRows) {
        in.band = [band](bool footer, int first, int last) {
            Pictures known;
            return band(footer, first, last, &known);
        };
        // Row 1 is the second row, so these are the bands of a page that does not begin with the
        // first one, where a balance brought forward or a continued group can appear. With fewer
        // than two rows there is no such page.
        if (followedRows->RecordCount() > 1) {
            Pictures known;
            in.continuedHeaderHtml = band(false, 1, 1, &known);
            in.continuedFooterHtml = band(true, 1, 1, &known);
        }
    }

    in.paper = m_def->paper;
    in.landscape = m_def->landscape;
    in.marginsMm = m_def->marginsMm;
    in.fontFamily = m_def->fontFamily;
    in.fontSize = m_def->fontSize;
    // A picture that is missing leaves its place empty rather than stopping the report.
    const QDir folder = QFileInfo(m_def->path).absoluteDir();
    // The subreports' pictures join the list because their bodies become part of this one.
    QList<ImageDefinition> images = m_def->images;
    for (const auto& sub : m_def->subreports)
        images += sub->images;
    for (const auto& img : std::as_const(images)) {
        const QString file = resolveReportPath(folder.filePath(img.file));
        QImage picture;
        if (!file.isEmpty() && picture.load(file))
            in.images.append({img.name, picture});
    }
    // Both results are stored only here, at the end, so an error on the way leaves no half-made
    // pages behind and the next call starts from the beginning.
    m_rendered = std::make_shared<PagedReport>(in);
    m_fetched = data;
    return m_rendered;
}

// When the pages have been drawn, the workbook uses the same rows and so agrees with them. Rows
// that have to be read here are not kept, so a later call reads them again.
void Report::writeSpreadsheet(const QString& fileName)
{
    if (m_parent) {
        root().writeSpreadsheet(fileName);
        return;
    }
    // The data as drawn on the pages, or read now: a workbook needs no pages.
    const std::shared_ptr<const Fetched> data = m_fetched ? m_fetched : std::shared_ptr<const Fetched>(fetch());
    SheetSource sheet;
    sheet.title = paperTitle();
    QList<QPair<QString, QImage>> pictures;   // pictures and charts stay on paper
    QList<ChartPlan> charts;
    sheet.bodyHtml = bodyOf(*data, nullptr, nullptr, &pictures, &charts, {}, nullptr, nullptr, nullptr, nullptr,
                            &sheet.values);
    // The page header as the first page shows it, for the sheets' printed header.
    TemplateData td = templateData(*data);
    td.images = &pictures;
    if (m_def->pageHeader.root) {
        const QString header = expandTemplate(*m_def->pageHeader.root, td);
        QTextDocument doc;
        doc.setHtml(header);
        // Each text line of the header becomes one heading line. The page marks are taken out
        // because pageNumbers tells of them separately, and lines left with nothing but spaces are
        // dropped.
        for (QString line : doc.toPlainText().split(QLatin1Char('\n'))) {
            // (A picture's place, the logo's, is no text of the header.)
            line.remove(kPageNumberMark).remove(kPageCountMark).remove(QChar::ObjectReplacementCharacter);
            line.replace(QChar(QChar::Nbsp), QLatin1Char(' '));
            if (!line.simplified().isEmpty())
                sheet.heading << line.simplified();
        }
        // Looked for in the expanded header itself, since the marks have been removed from the
        // lines above.
        sheet.pageNumbers = header.contains(kPageNumberMark);
    }
    // The footer is expanded only when the header has no page number, as one of the two is enough.
    if (m_def->pageFooter.root)
        sheet.pageNumbers = sheet.pageNumbers || expandTemplate(*m_def->pageFooter.root, td).contains(kPageNumberMark);
    writeDataWorkbook(fileName, sheet);
}

void Report::Export(bool /*promptUser*/)
{
    if (m_export.DestinationType != DiskFileDestination)
        throw ReportError(QStringLiteral("The report can be exported only to a disk file."));
    if (m_export.DiskFileName.trimmed().isEmpty())
        throw ReportError(QStringLiteral("No file name was given for the export."));
    // All settings are checked before anything is read or laid out, so a wrong one fails at once
    // and writes no file.
    if (m_export.FormatType != SpreadsheetFormat && m_export.FormatType != RichTextFormat
        && m_export.FormatType != PdfFormat)
        throw ReportError(QStringLiteral("The export format %1 is not known.").arg(m_export.FormatType));
    // Written back to the options, so that a caller can read there the name the file was really
    // given.
    m_export.DiskFileName = exportFileName(m_export.DiskFileName, m_export.FormatType);
    // A workbook is written from the data, not from the pages: none are laid out for it.
    switch (m_export.FormatType) {
    case SpreadsheetFormat:
        writeSpreadsheet(m_export.DiskFileName);
        break;
    case RichTextFormat:
        render()->writeRichText(m_export.DiskFileName);
        break;
    case PdfFormat:
        render()->writePdf(m_export.DiskFileName);
        break;
    default:
        throw ReportError(QStringLiteral("The export format %1 is not known.").arg(m_export.FormatType));
    }
}

// Adds an extension only where there is none: "ward" becomes "ward.pdf" for a PDF, and for a
// workbook "ward.xls" becomes "ward.xlsx". Any other suffix stays as the caller gave it, even when
// it does not match the format.
QString Report::exportFileName(const QString& fileName, int formatType)
{
    const QString extension = formatType == SpreadsheetFormat ? QStringLiteral("xlsx")
                            : formatType == RichTextFormat    ? QStringLiteral("rtf")
                                                              : QStringLiteral("pdf");
    const QFileInfo info(fileName);
    const QString suffix = info.suffix();
    if (suffix.isEmpty())
        return fileName + QLatin1Char('.') + extension;
    if (formatType == SpreadsheetFormat && suffix.compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0)
        return fileName + QLatin1Char('x');
    return fileName;
}

// --- Application ------------------------------------------------------------

std::shared_ptr<Report> Application::OpenReport(const QString& path, int /*openMethod*/)
{
    // The report keeps this pointer and reads through it at each later fetch, so the connection
    // must outlive the reports opened here.
    return Report::open(path, m_connection);
}

} // namespace reporting
