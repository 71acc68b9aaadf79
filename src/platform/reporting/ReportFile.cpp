/*
 * Turns the sectioned text of a report into a ReportDefinition, or throws ReportError with the
 * source, line and reason. The text is first cut into raw sections, then these are read in file
 * order into the main report or, after a [subreport] header, into the latest subreport. That order
 * matters: a table can name only parameters already read into the same definition. Reading from
 * disk adds a path lookup that accepts backslashes and a different case, and a check that the
 * bytes are UTF-8.
 */
#include "ReportDefinition.h"

#include "ReportError.h"
#include "SqlParameters.h"
#include "Template.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

namespace reporting {

namespace {

enum class SectionKind { None, Report, Parameter, Formula, Table, Image, PageHeader, PageFooter, Layout, Subreport };

// A kind of None means the line is no header at all; the argument is empty when the header gives
// no name.
struct SectionHeader {
    SectionKind kind = SectionKind::None;
    QString argument;
};

// Recognises a header by one anchored pattern, so "[ Table  Orders ]" gives Table with the
// argument "Orders". A bracketed word outside the list, such as "[foo]", comes back as None and is
// then treated as ordinary text by readSections.
SectionHeader sectionHeader(const QString& line)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*\\[\\s*(report|parameter|formula|table|image|page-header|page-footer|layout|subreport)"
                       "(?:\\s+([^\\]]*?))?\\s*\\]\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(line);
    if (!m.hasMatch())
        return {};
    const QString word = m.captured(1).toLower();
    SectionHeader h;
    h.argument = m.captured(2).trimmed();
    // The pattern admits only the listed words, so whatever is left at the end of this chain can
    // only be "subreport". A word added to the pattern needs its own branch here, or it would be
    // read as a subreport.
    h.kind = word == QLatin1String("report")      ? SectionKind::Report
           : word == QLatin1String("parameter")   ? SectionKind::Parameter
           : word == QLatin1String("formula")     ? SectionKind::Formula
           : word == QLatin1String("table")       ? SectionKind::Table
           : word == QLatin1String("image")       ? SectionKind::Image
           : word == QLatin1String("page-header") ? SectionKind::PageHeader
           : word == QLatin1String("page-footer") ? SectionKind::PageFooter
           : word == QLatin1String("layout")      ? SectionKind::Layout
                                                  : SectionKind::Subreport;
    return h;
}

// Decides both ways in readSections: these kinds must have a name, and the others must not have
// one.
bool takesArgument(SectionKind k)
{
    return k == SectionKind::Parameter || k == SectionKind::Formula || k == SectionKind::Table || k == SectionKind::Image
        || k == SectionKind::Subreport;
}

// Sections of these kinds keep their lines as template text; the rest are split into keys and
// values.
bool isLayout(SectionKind k)
{
    return k == SectionKind::PageHeader || k == SectionKind::PageFooter || k == SectionKind::Layout;
}

// The key is in lower case, the value may run over several lines joined by newlines, and the line
// is where the key stands, even when the value goes on below it.
struct KeyValue {
    QString key;
    QString value;
    int line = 0;
};

// One section as cut from the text, before its meaning is checked. Depending on isLayout, lines go
// either to values or to body, and the other stays empty.
struct RawSection {
    SectionHeader header;
    int line = 0;                // the header's line
    QList<KeyValue> values;      // head sections
    QString body;                // layout sections
    // The number of the line after the header, handed to compileTemplate as the place where the
    // body begins.
    int bodyLine = 0;
    int bodyLines = 0;           // the file's lines it holds, comments included
};

class Parser {
public:
    Parser(const QString& text, const QString& source, const QString& path)
        : m_source(source), m_path(path)
    {
        // Empty lines are kept, so the entry at index i is line i + 1 of the text, which the line
        // numbers in messages rely on. Dropping a final carriage return lets Windows line ends
        // read the same as plain ones.
        m_lines = text.split(QLatin1Char('\n'));
        for (QString& l : m_lines)
            if (l.endsWith(QLatin1Char('\r')))
                l.chop(1);
    }

    // Cuts the text first, then fills definitions section by section. Once a subreport begins,
    // current never returns to main, so the main report's own sections must all come before the
    // first [subreport].
    std::shared_ptr<ReportDefinition> run()
    {
        readSections();
        auto main = std::make_shared<ReportDefinition>();
        main->name = QFileInfo(m_path.isEmpty() ? m_source : m_path).fileName();
        main->path = m_path;
        std::shared_ptr<ReportDefinition> current = main;
        for (const RawSection& s : m_sections) {
            switch (s.header.kind) {
            case SectionKind::Subreport: {
                // Subreports sit in one flat list under the main report, so a [subreport] after
                // another is its sibling, not its child. Names that differ only in case count as
                // the same.
                for (const auto& sub : main->subreports)
                    if (sub->name.compare(s.header.argument, Qt::CaseInsensitive) == 0)
                        fail(s.line, QStringLiteral("a second subreport \"%1\"").arg(s.header.argument));
                if (!s.values.isEmpty())
                    fail(s.values.first().line, QStringLiteral("[subreport] holds sections, not values"));
                // The page setup and font start as copies of the main report's, which are final by
                // now because any later [report] section fills the subreport instead. Parameters,
                // formulas, tables and images are not copied, so a subreport's tables must use
                // parameters it declares itself.
                current = std::make_shared<ReportDefinition>();
                current->name = s.header.argument;
                current->path = m_path;
                current->paper = main->paper;
                current->landscape = main->landscape;
                current->marginsMm = main->marginsMm;
                current->fontFamily = main->fontFamily;
                current->fontSize = main->fontSize;
                main->subreports << current;
                break;
            }
            case SectionKind::Report:
                readReport(*current, s);
                break;
            case SectionKind::Parameter:
                readParameter(*current, s);
                break;
            case SectionKind::Formula:
                readFormula(*current, s);
                break;
            case SectionKind::Table:
                readTable(*current, s);
                break;
            case SectionKind::Image:
                readImage(*current, s);
                break;
            case SectionKind::PageHeader:
            case SectionKind::PageFooter:
            case SectionKind::Layout: {
                LayoutSection& target = s.header.kind == SectionKind::Layout       ? current->layout
                                      : s.header.kind == SectionKind::PageHeader ? current->pageHeader
                                                                                 : current->pageFooter;
                // A source that is not null marks the section as already read, which is how a
                // second one is caught.
                if (!target.source.isNull())
                    fail(s.line, QStringLiteral("a second [%1] section").arg(
                                     s.header.kind == SectionKind::Layout ? QStringLiteral("layout")
                                     : s.header.kind == SectionKind::PageHeader ? QStringLiteral("page-header")
                                                                                : QStringLiteral("page-footer")));
                // QString tells null from empty. A section without text gets an empty source that
                // is not null; left null, a second section of the same kind would slip past the
                // test above.
                target.source = s.body.isNull() ? QString(QLatin1String("")) : s.body;
                target.firstLine = s.bodyLine;
                target.root = compileTemplate(target.source, m_source, s.bodyLine,
                                              s.header.kind != SectionKind::Layout);
                break;
            }
            case SectionKind::None:
                break;
            }
        }
        if (!main->layout.root)
            fail(1, QStringLiteral("the report has no [layout] section"));
        for (const auto& sub : main->subreports)
            if (!sub->layout.root)
                fail(1, QStringLiteral("subreport \"%1\" has no [layout] section").arg(sub->name));
        return main;
    }

private:
    // Builds messages such as "orders.rpt:12: ...". As it always throws, callers go on as if their
    // check had held, and paperOf can end in it without returning a value.
    [[noreturn]] void fail(int line, const QString& message) const
    {
        throw ReportError(QStringLiteral("%1:%2: %3").arg(m_source).arg(line).arg(message));
    }

    // The order of the tests decides what a line is. A header is looked for first, even inside a
    // layout, so a template line that reads like a header ends the layout. Layout text comes next,
    // taken as it stands, and only then blanks, comments, continuations and keys.
    void readSections()
    {
        RawSection* cur = nullptr;
        for (int i = 0; i < m_lines.size(); ++i) {
            const QString& line = m_lines[i];
            const int lineNo = i + 1;
            const SectionHeader h = sectionHeader(line);
            if (h.kind != SectionKind::None) {
                if (takesArgument(h.kind) && h.argument.isEmpty())
                    fail(lineNo, QStringLiteral("this section needs a name: %1").arg(line.trimmed()));
                if (!takesArgument(h.kind) && !h.argument.isEmpty())
                    fail(lineNo, QStringLiteral("this section takes no name: %1").arg(line.trimmed()));
                if (takesArgument(h.kind)) {
                    // Names are plain ASCII identifiers: "Order_Lines" passes, while "Order Lines"
                    // and "2nd" are refused.
                    static const QRegularExpression nameRe(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
                    if (!nameRe.match(h.argument).hasMatch())
                        fail(lineNo, QStringLiteral("\"%1\" is not a name (letters, digits and _)").arg(h.argument));
                }
                // Appending may move the list's elements, so cur is taken anew after each append.
                // It stays valid until the next header, because nothing else adds to m_sections.
                m_sections.append(RawSection{h, lineNo, {}, {}, lineNo + 1, 0});
                cur = &m_sections.last();
                continue;
            }
            const QString trimmed = line.trimmed();
            // The sign counts after any indentation, so a continued value cannot hold a line that
            // begins with ";" or "#"; such a line is dropped from it.
            const bool comment = trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#'));
            if (cur && isLayout(cur->header.kind)) {
                // A comment is one in the layout too (one written above the next
                // section would otherwise print); an empty line in its place keeps
                // the lines that messages name.
                if (cur->bodyLines++ > 0)
                    cur->body += QLatin1Char('\n');
                // The newline goes in before each line but the first, so the body has none added
                // at its end. The lines "a", "; note" and "b" give "a", an empty line and "b", and
                // "b" is still the third line.
                if (!comment)
                    cur->body += line;
                continue;
            }
            if (trimmed.isEmpty() || comment) {
                // A blank line inside a long value is kept as a newline, since more indented text
                // may follow it. If none does, the trimming at the end of this method removes it.
                if (cur && !cur->values.isEmpty() && trimmed.isEmpty())
                    cur->values.last().value += QLatin1Char('\n');
                continue;
            }
            if (!cur)
                fail(lineNo, QStringLiteral("text before the first section: %1").arg(trimmed));
            // The line holds more than blanks at this point, so its first character exists.
            // Indentation makes it part of the value above, even if it contains "=", as in an
            // indented "WHERE a = b" of a query. Right after a header there is no value yet, so an
            // indented line is read as a key.
            const bool continuation = line.at(0).isSpace();
            if (continuation && !cur->values.isEmpty()) {
                cur->values.last().value += QLatin1Char('\n') + trimmed;
                continue;
            }
            // Only the first "=" divides key from value, so "query = SELECT a FROM t WHERE b = :B"
            // keeps its second one in the value. Keys are put in lower case because the readers
            // compare them with lower-case words.
            const int eq = line.indexOf(QLatin1Char('='));
            if (eq < 0)
                fail(lineNo, QStringLiteral("\"key = value\" expected: %1").arg(trimmed));
            cur->values.append(KeyValue{line.left(eq).trimmed().toLower(), line.mid(eq + 1).trimmed(), lineNo});
        }
        // Trimming waits until all lines are in, since a value can still grow. For "query =" with
        // the SQL indented below, it also removes the newline that was joined to the empty first
        // line.
        for (RawSection& s : m_sections)
            for (KeyValue& kv : s.values)
                kv.value = kv.value.trimmed();
    }

    // Only the keys present change the definition, so in a subreport the others keep what was
    // copied from the main report. A key given twice takes its last value, and an unknown key is
    // an error, not ignored.
    void readReport(ReportDefinition& d, const RawSection& s)
    {
        for (const KeyValue& kv : s.values) {
            if (kv.key == QLatin1String("title")) {
                d.title = kv.value;
            } else if (kv.key == QLatin1String("subject")) {
                d.subject.source = kv.value;
                d.subject.firstLine = kv.line;
                d.subject.root = compileTemplate(kv.value, m_source, kv.line, true);
            } else if (kv.key == QLatin1String("paper")) {
                d.paper = paperOf(kv);
            } else if (kv.key == QLatin1String("orientation")) {
                if (kv.value.compare(QLatin1String("portrait"), Qt::CaseInsensitive) == 0)
                    d.landscape = false;
                else if (kv.value.compare(QLatin1String("landscape"), Qt::CaseInsensitive) == 0)
                    d.landscape = true;
                else
                    fail(kv.line, QStringLiteral("orientation is portrait or landscape, not \"%1\"").arg(kv.value));
            } else if (kv.key == QLatin1String("margins")) {
                // Each number may be from 0 to 100, both included, and their count must be one or
                // four; two or three are refused.
                const QStringList parts = kv.value.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
                QList<double> mm;
                for (const QString& p : parts) {
                    bool ok = false;
                    const double v = p.toDouble(&ok);
                    if (!ok || v < 0 || v > 100)
                        fail(kv.line, QStringLiteral("margins are one or four numbers of millimetres"));
                    mm << v;
                }
                // QMarginsF takes left, top, right, bottom, so the four numbers change places: "10
                // 15 20 25" becomes left 25, top 10, right 15, bottom 20.
                if (mm.size() == 1)
                    d.marginsMm = QMarginsF(mm[0], mm[0], mm[0], mm[0]);
                else if (mm.size() == 4)   // top right bottom left, as in CSS
                    d.marginsMm = QMarginsF(mm[3], mm[0], mm[1], mm[2]);
                else
                    fail(kv.line, QStringLiteral("margins are one or four numbers of millimetres"));
            } else if (kv.key == QLatin1String("font")) {
                // The last comma is the divider, so a family may contain commas. For "DejaVu Sans,
                // 9" the size is 9 and the family "DejaVu Sans". Without a comma ok stays false,
                // and the check below fails before the position is used to cut the family.
                const int comma = kv.value.lastIndexOf(QLatin1Char(','));
                bool ok = false;
                const double size = comma < 0 ? 0 : kv.value.mid(comma + 1).trimmed().toDouble(&ok);
                if (!ok || size < 4 || size > 72 || kv.value.left(comma).trimmed().isEmpty())
                    fail(kv.line, QStringLiteral("font is \"family, size\", for example \"DejaVu Sans, 9\""));
                d.fontFamily = kv.value.left(comma).trimmed();
                d.fontSize = size;
            } else {
                fail(kv.line, QStringLiteral("[report] has no key \"%1\"").arg(kv.key));
            }
        }
    }

    // A4, Letter, Legal, Folio (8.5 x 13 in), HalfLetter (5.5 x 8.5 in), or a
    // size of its own: "140 x 216 mm", "8.5 x 5.5 in" (width first).
    QPageSize paperOf(const KeyValue& kv) const
    {
        // Runs of white space shrink to one blank, so the spacing inside a size does not matter.
        const QString v = kv.value.simplified();
        const struct { const char* name; QPageSize::PageSizeId id; } named[] = {
            {"A4", QPageSize::A4}, {"Letter", QPageSize::Letter}, {"Legal", QPageSize::Legal},
            {"A5", QPageSize::A5}};
        for (const auto& n : named)
            if (v.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0)
                return QPageSize(n.id);
        // Given by its measure, since Qt's own Folio is 210 x 330 mm. ExactMatch keeps a size from
        // being taken for a standard one that is merely close.
        if (v.compare(QLatin1String("Folio"), Qt::CaseInsensitive) == 0)
            return QPageSize(QSizeF(8.5, 13), QPageSize::Inch, QStringLiteral("Folio 8.5 x 13 in"), QPageSize::ExactMatch);
        if (v.compare(QLatin1String("HalfLetter"), Qt::CaseInsensitive) == 0)
            return QPageSize(QSizeF(5.5, 8.5), QPageSize::Inch, QStringLiteral("Half Letter"), QPageSize::ExactMatch);
        static const QRegularExpression custom(QStringLiteral("^([0-9]+(?:\\.[0-9]+)?)\\s*x\\s*([0-9]+(?:\\.[0-9]+)?)\\s*(mm|in)$"),
                                               QRegularExpression::CaseInsensitiveOption);
        const auto m = custom.match(v);
        if (m.hasMatch()) {
            const bool inches = m.captured(3).compare(QLatin1String("in"), Qt::CaseInsensitive) == 0;
            const QSizeF size(m.captured(1).toDouble(), m.captured(2).toDouble());
            // The millimetres serve only the range test; the page keeps the unit it was written
            // in. "8.5 x 5.5 in" is 215.9 x 139.7 mm, which lies within 50 to 1000 on both sides.
            // A size outside that falls through to the error below.
            const QSizeF mm = inches ? size * 25.4 : size;
            if (mm.width() >= 50 && mm.height() >= 50 && mm.width() <= 1000 && mm.height() <= 1000)
                return QPageSize(size, inches ? QPageSize::Inch : QPageSize::Millimeter,
                                 QStringLiteral("%1 x %2 %3").arg(size.width()).arg(size.height()).arg(m.captured(3).toLower()),
                                 QPageSize::ExactMatch);
        }
        fail(kv.line, QStringLiteral("paper is A4, Letter, Legal, Folio, HalfLetter, A5 or a size such as \"140 x 216 mm\", not \"%1\"")
                          .arg(kv.value));
    }

    // The formula's text is stored as written and not checked here. Its name must be new within
    // this definition, whatever its case.
    void readFormula(ReportDefinition& d, const RawSection& s)
    {
        for (const auto& f : d.formulas)
            if (f.name.compare(s.header.argument, Qt::CaseInsensitive) == 0)
                fail(s.line, QStringLiteral("a second formula \"%1\"").arg(f.name));
        FormulaDefinition f;
        f.name = s.header.argument;
        for (const KeyValue& kv : s.values) {
            if (kv.key == QLatin1String("text"))
                f.text = kv.value;
            else
                fail(kv.line, QStringLiteral("[formula] has no key \"%1\"").arg(kv.key));
        }
        d.formulas << f;
    }

    // "Database..spName(:A, :B)": the procedure and the parameters it is given.
    ProcedureCall procedureOf(const ReportDefinition& d, const KeyValue& kv) const
    {
        // Accepts "spName", "Database..spName" and "Database.dbo.spName". A single dot, as in
        // "Database.spName", or an owner other than dbo does not match.
        static const QRegularExpression re(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*(?:\\.(?:dbo)?\\.[A-Za-z_][A-Za-z0-9_]*)?)\\s*(?:\\((.*)\\))?$"),
                                           QRegularExpression::DotMatchesEverythingOption);
        const auto m = re.match(kv.value.simplified());
        if (!m.hasMatch())
            fail(kv.line, QStringLiteral("%1 is \"Database..spName(:Parameter, ...)\", not \"%2\"").arg(kv.key, kv.value));
        ProcedureCall call;
        call.name = m.captured(1);
        call.line = kv.line;
        // No brackets and empty brackets both leave this empty, and the call then has no
        // arguments.
        const QString args = m.captured(2).trimmed();
        if (!args.isEmpty()) {
            // Only parameters can be passed, never literal values. "Sales..spOrders(:From, :To)"
            // yields the arguments "From" and "To"; an empty place between two commas fails the
            // colon test.
            for (const QString& a : args.split(QLatin1Char(','))) {
                const QString name = a.trimmed();
                if (!name.startsWith(QLatin1Char(':')))
                    fail(kv.line, QStringLiteral("the procedure's values are parameters written :Name, not \"%1\"").arg(name));
                bool known = false;
                // The search covers the parameters read so far into this definition, so a
                // parameter declared further down is not found. Case is ignored, and the argument
                // keeps the spelling used in the call.
                for (const auto& p : d.parameters)
                    known = known || p.name.compare(name.mid(1), Qt::CaseInsensitive) == 0;
                if (!known)
                    fail(kv.line, QStringLiteral("%1 is no parameter declared above it").arg(name));
                call.arguments << name.mid(1);
            }
        }
        return call;
    }

    // Without a type key the parameter keeps the type that ParameterDefinition starts with. It is
    // added only after all its keys have passed.
    void readParameter(ReportDefinition& d, const RawSection& s)
    {
        for (const auto& p : d.parameters)
            if (p.name.compare(s.header.argument, Qt::CaseInsensitive) == 0)
                fail(s.line, QStringLiteral("a second parameter \"%1\"").arg(p.name));
        ParameterDefinition p;
        p.name = s.header.argument;
        for (const KeyValue& kv : s.values) {
            if (kv.key == QLatin1String("type")) {
                const QString t = kv.value.toLower();
                if (t == QLatin1String("text"))
                    p.valueType = StringField;
                else if (t == QLatin1String("number"))
                    p.valueType = NumberField;
                else if (t == QLatin1String("date"))
                    p.valueType = DateField;
                else if (t == QLatin1String("datetime") || t == QLatin1String("date-time"))
                    p.valueType = DateTimeField;
                else
                    fail(kv.line, QStringLiteral("type is text, number, date or datetime, not \"%1\"").arg(kv.value));
            } else if (kv.key == QLatin1String("prompt")) {
                p.prompt = kv.value;
            } else {
                fail(kv.line, QStringLiteral("[parameter] has no key \"%1\"").arg(kv.key));
            }
        }
        d.parameters << p;
    }

    // Collects the keys first and checks how they fit together afterwards, so their order within
    // the section does not matter.
    void readTable(ReportDefinition& d, const RawSection& s)
    {
        for (const auto& t : d.tables)
            if (t.name.compare(s.header.argument, Qt::CaseInsensitive) == 0)
                fail(s.line, QStringLiteral("a second table \"%1\"").arg(t.name));
        TableDefinition t;
        t.name = s.header.argument;
        t.line = s.line;
        // Stands at the header until a query is found, so queryLine names a real line either way.
        int queryLine = s.line;
        for (const KeyValue& kv : s.values) {
            if (kv.key == QLatin1String("location")) {
                t.location = kv.value;
            } else if (kv.key == QLatin1String("query")) {
                t.query = kv.value;
                queryLine = kv.line;
            } else if (kv.key == QLatin1String("procedure")) {
                t.procedure = procedureOf(d, kv);
            } else if (kv.key == QLatin1String("prepare")) {
                t.prepare = procedureOf(d, kv);
            } else {
                fail(kv.line, QStringLiteral("[table] has no key \"%1\"").arg(kv.key));
            }
        }
        t.queryLine = queryLine;
        // A procedure excludes both other keys, while prepare may go with a query or stand without
        // one.
        if (!t.procedure.isEmpty() && (!t.query.isEmpty() || !t.prepare.isEmpty()))
            fail(t.procedure.line, QStringLiteral("table \"%1\" takes its rows from a procedure or a query, not both").arg(t.name));
        // A location is required even when a query or a procedure is given, and the test asks only
        // that it contain a dot.
        if (!t.location.contains(QLatin1Char('.')))
            fail(s.line, QStringLiteral("table \"%1\" needs a location \"database.owner.table\"").arg(t.name));
        if (!t.query.isEmpty()) {
            QStringList names;
            // Called just for the parameter names it collects; the SQL it returns is not used
            // here. A misspelt :Name is thus reported while the report is read, before any query
            // runs.
            positionalSql(t.query, &names);
            for (const QString& n : names) {
                bool known = false;
                for (const auto& p : d.parameters)
                    known = known || p.name.compare(n, Qt::CaseInsensitive) == 0;
                if (!known)
                    fail(queryLine, QStringLiteral("the query of table \"%1\" reads :%2, which is no parameter declared above it")
                                        .arg(t.name, n));
            }
        }
        d.tables << t;
    }

    // The file name is kept as written; the image is not opened or looked up here, so a wrong name
    // is not noticed while parsing.
    void readImage(ReportDefinition& d, const RawSection& s)
    {
        ImageDefinition img;
        img.name = s.header.argument;
        for (const KeyValue& kv : s.values) {
            if (kv.key == QLatin1String("file"))
                img.file = kv.value;
            else
                fail(kv.line, QStringLiteral("[image] has no key \"%1\"").arg(kv.key));
        }
        if (img.file.isEmpty())
            fail(s.line, QStringLiteral("image \"%1\" needs a file").arg(img.name));
        d.images << img;
    }

    // The name put in front of error messages; the path below is empty when the text did not come
    // from a file.
    QString m_source;
    QString m_path;
    QStringList m_lines;
    QList<RawSection> m_sections;
};

} // namespace

// With no path, the definition's name is taken from the file name part of source, and its path
// stays empty.
std::shared_ptr<ReportDefinition> parseReportText(const QString& text, const QString& source)
{
    return Parser(text, source, {}).run();
}

std::shared_ptr<ReportDefinition> parseReportFile(const QString& path)
{
    const QString found = resolveReportPath(path);
    if (found.isEmpty())
        throw ReportError(QStringLiteral("The report file \"%1\" was not found.").arg(QDir::toNativeSeparators(path)));
    QFile f(found);
    if (!f.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("The report file \"%1\" cannot be read: %2").arg(found, f.errorString()));
    // The decoder records bad bytes while converting, so hasError can be asked only after the text
    // has been made.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(f.readAll());
    if (utf8.hasError())
        throw ReportError(QStringLiteral("The report file \"%1\" is not UTF-8 text.").arg(found));
    // Messages carry the bare file name, while the definition keeps the path as found, which may
    // differ in case from the one asked for.
    auto def = Parser(text, QFileInfo(found).fileName(), found).run();
    return def;
}

// Returns an empty string when nothing fits or the choice is unclear. If only "reports/orders.rpt"
// exists on a case-sensitive disk, "Reports\ORDERS.RPT" first gets its slash turned, fails the
// direct test, and is then matched part by part to "reports/orders.rpt".
QString resolveReportPath(const QString& path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (p.isEmpty())
        return {};
    if (QFileInfo(p).isFile())
        return p;

    // Walk the path a part at a time, matching each part exactly or else without case.
    QString current;
    QStringList parts = p.split(QLatin1Char('/'));
    int i = 0;
    // A leading slash makes the first part empty, so the walk starts at the root with the second
    // part. Any other path starts from the current directory.
    if (p.startsWith(QLatin1Char('/'))) {
        current = QStringLiteral("/");
        i = 1;
    } else {
        current = QStringLiteral(".");
    }
    for (; i < parts.size(); ++i) {
        const QString& part = parts[i];
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        const QString exact = current == QLatin1String("/") ? QLatin1Char('/') + part : current + QLatin1Char('/') + part;
        const bool last = i == parts.size() - 1;
        // An exact match wins before any listing, even if other entries differ from it only in
        // case. Every part but the last must be a directory, and ".." is taken over without a
        // lookup.
        if (part == QLatin1String("..") || (last ? QFileInfo(exact).isFile() : QFileInfo(exact).isDir())) {
            current = exact;
            continue;
        }
        const QDir dir(current);
        const QStringList entries = dir.entryList(
            (last ? QDir::Files : QDir::Dirs) | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        // Without case only when one entry answers: of "Chargeslip.RPT" and
        // "ChargeSlip.rpt", "CHARGESLIP.RPT" names neither.
        QString match;
        for (const QString& e : entries)
            if (e.compare(part, Qt::CaseInsensitive) == 0) {
                if (!match.isEmpty())
                    return {};
                match = e;
            }
        if (match.isEmpty())
            return {};
        current = current == QLatin1String("/") ? QLatin1Char('/') + match : current + QLatin1Char('/') + match;
    }
    // Needed for paths that end in a slash, "." or "..": their last part is skipped or taken
    // unchecked, which can leave a directory here.
    if (!QFileInfo(current).isFile())
        return {};
    // Removes the "./" that the walk itself put in front of a relative path.
    return current.startsWith(QLatin1String("./")) ? current.mid(2) : current;
}

} // namespace reporting
