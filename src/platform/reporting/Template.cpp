/*
 * Compiles a report's template text into a tree of nodes and expands that tree with data into
 * HTML. The compiler reads text and {{tags}} by recursive descent and refuses misplaced ones with
 * their line. The expander walks the tree with a stack of scopes, one per loop or group being
 * written, in which names, sums and running totals are looked up. While it writes, it also records
 * through the pointers in the data where pages may break, where groups start and which charts and
 * pictures are used. Those records hold offsets into the output, so the order of marking and
 * appending matters.
 */
#include "Template.h"

#include "ReportError.h"
#include "platform/text/Dates.h"
#include "platform/text/Format.h"
#include "platform/text/Val.h"

#include <QRegularExpression>

#include "RichText.h"

#include <cmath>
#include <optional>
#include <unordered_map>

namespace reporting {

namespace {

using NodePtr = std::shared_ptr<TemplateNode>;

// Callers count on this not returning: table(), for one, has no return statement after it.
[[noreturn]] void fail(const QString& source, int line, const QString& message)
{
    throw ReportError(QStringLiteral("%1:%2: %3").arg(source).arg(line).arg(message));
}

// Accepts "Column" or "Table.Column" in plain Latin letters, digits, underscores and blanks, with
// one dot at the most. A part may hold blanks, as in "Bed No", but may not start with a digit or a
// blank.
bool isName(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_ ]*(\\.[A-Za-z_][A-Za-z0-9_ ]*)?$"));
    return re.match(s).hasMatch();
}

// Splits "name|format" at the first bar.
void splitFormat(const QString& tag, QString& name, QString& format)
{
    // "Amount|0.00" gives the name "Amount" and the format "0.00". Further bars stay in the
    // format.
    const int bar = tag.indexOf(QLatin1Char('|'));
    if (bar < 0) {
        name = tag.trimmed();
        format.clear();
    } else {
        name = tag.left(bar).trimmed();
        format = tag.mid(bar + 1).trimmed();
    }
}

// "key=value key="quoted value"" after a tag's word and table.
QHash<QString, QString> parseOptions(const QString& text, QString& rest)
{
    // A value is either quoted, and may then hold blanks, or runs to the next white space. For
    // "line Vitals x=Day title="Pulse rate"", the options are x and title, and rest becomes "line
    // Vitals".
    static const QRegularExpression re(QStringLiteral("([A-Za-z]+)\\s*=\\s*(\"[^\"]*\"|\\S+)"));
    QHash<QString, QString> out;
    rest = text;
    auto it = re.globalMatch(text);
    qsizetype firstOption = -1;
    while (it.hasNext()) {
        const auto m = it.next();
        if (firstOption < 0)
            firstOption = m.capturedStart();
        QString v = m.captured(2);
        if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
            v = v.mid(1, v.size() - 2);
        // Keys are kept in lower case, so the lookups later use lower-case names. When a key is
        // given twice, the last one counts.
        out.insert(m.captured(1).toLower(), v);
    }
    if (firstOption >= 0)
        rest = text.left(firstOption).trimmed();
    return out;
}

// Good for one run over one text. m_pos and m_line move forward together, so an error can name the
// line of its tag. Text and source name are held by reference and have to outlive the run; the
// tree made from them keeps its own strings.
class Compiler {
public:
    Compiler(const QString& text, const QString& source, int firstLine, bool allowPages)
        : m_text(text), m_source(source), m_line(firstLine), m_allowPages(allowPages) {}

    NodePtr run()
    {
        auto root = std::make_shared<TemplateNode>();
        root->kind = TemplateNode::Kind::Sequence;
        root->line = m_line;
        // With an empty closer the whole text is read, and a closing tag met at this level is an
        // error.
        parseInto(root->children, nullptr, {});
        return root;
    }

private:
    // Reads nodes until the closing tag `closer` (empty: end of text). `rows` is the
    // loop we are directly inside, for header/footer/empty sections.
    // Returns the closing word found ("else" or the closer).
    QString parseInto(std::vector<NodePtr>& out, TemplateNode* rows, const QString& closer, bool elseAllowed = false)
    {
        while (m_pos < m_text.size()) {
            const int open = m_text.indexOf(QLatin1String("{{"), m_pos);
            if (open < 0) {
                addText(out, m_text.mid(m_pos));
                m_pos = int(m_text.size());
                break;
            }
            addText(out, m_text.mid(m_pos, open - m_pos));
            const int close = m_text.indexOf(QLatin1String("}}"), open + 2);
            if (close < 0)
                fail(m_source, m_line, QStringLiteral("\"{{\" without \"}}\""));
            const QString tag = m_text.mid(open + 2, close - open - 2).trimmed();
            // The line on which the tag opens is kept for its node and its errors, because a tag
            // may run over several lines and m_line is moved past it here.
            const int tagLine = m_line;
            m_line += int(m_text.mid(open, close + 2 - open).count(QLatin1Char('\n')));
            m_pos = close + 2;

            if (tag.startsWith(QLatin1Char('!')))
                continue;   // comment
            if (tag.startsWith(QLatin1Char('/'))) {
                const QString word = tag.mid(1).trimmed().toLower();
                if (word != closer)
                    fail(m_source, tagLine,
                         closer.isEmpty() ? QStringLiteral("{{/%1}} without its opening tag").arg(word)
                                          : QStringLiteral("{{/%1}} where {{/%2}} was expected").arg(word, closer));
                // Control goes back to the parseBlock() call that opened the block; m_pos already
                // stands after the closing tag, so the caller reads on from there.
                return word;
            }
            if (tag.compare(QLatin1String("else"), Qt::CaseInsensitive) == 0) {
                if (!elseAllowed)
                    fail(m_source, tagLine, QStringLiteral("{{else}} outside {{#if}}"));
                return QStringLiteral("else");
            }
            if (tag.startsWith(QLatin1Char('#'))) {
                // The block reads its own contents through parseInto(), so when it returns m_pos
                // stands after its closing tag, or after the end of the text.
                parseBlock(out, rows, tag.mid(1).trimmed(), tagLine);
                continue;
            }
            out.push_back(parseSimple(tag, tagLine));
        }
        // The text ended while a block was still open.
        if (!closer.isEmpty())
            fail(m_source, m_line, QStringLiteral("{{/%1}} is missing").arg(closer));
        return {};
    }

    void addText(std::vector<NodePtr>& out, const QString& s)
    {
        if (s.isEmpty())
            return;
        auto n = std::make_shared<TemplateNode>();
        n->kind = TemplateNode::Kind::Text;
        n->text = s;
        // The node gets the line its text starts on; the line breaks in the text are added only
        // afterwards.
        n->line = m_line;
        out.push_back(n);
        m_line += int(s.count(QLatin1Char('\n')));
    }

    // Reads one block with its contents and adds it to out. Passing nullptr for rows to the inner
    // parseInto() is what keeps header, footer and empty sections out of conditions and other
    // blocks: they are accepted only where the loop itself is handed down.
    void parseBlock(std::vector<NodePtr>& out, TemplateNode* rows, const QString& body, int line)
    {
        const int sp = body.indexOf(QLatin1Char(' '));
        const QString word = (sp < 0 ? body : body.left(sp)).toLower();
        const QString rest = sp < 0 ? QString() : body.mid(sp + 1).trimmed();
        auto n = std::make_shared<TemplateNode>();
        n->line = line;

        if (word == QLatin1String("rows")) {
            n->kind = TemplateNode::Kind::Rows;
            static const QRegularExpression byRe(QStringLiteral("\\s+by\\s+"), QRegularExpression::CaseInsensitiveOption);
            const auto m = byRe.match(rest);
            // "Bills by Ward, Bed" gives the table "Bills" and the groups Ward and Bed, outermost
            // first. Their order sets the levels used by the expander.
            n->text = (m.hasMatch() ? rest.left(m.capturedStart()) : rest).trimmed();
            if (m.hasMatch()) {
                for (const QString& g : rest.mid(m.capturedEnd()).split(QLatin1Char(','))) {
                    const QString col = g.trimmed();
                    if (!isName(col))
                        fail(m_source, line, QStringLiteral("\"%1\" is not a column name").arg(col));
                    n->groupBy << col;
                }
            }
            if (!isName(n->text) || n->text.contains(QLatin1Char('.')))
                fail(m_source, line, QStringLiteral("{{#rows}} needs a table name"));
            // The one place that hands a loop down, so that sections standing directly in it can
            // be checked against its groups.
            parseInto(n->children, n.get(), QStringLiteral("rows"));
        } else if (word == QLatin1String("header") || word == QLatin1String("footer") || word == QLatin1String("empty")) {
            if (!rows)
                fail(m_source, line, QStringLiteral("{{#%1}} belongs directly inside {{#rows}}").arg(word));
            n->kind = word == QLatin1String("header") ? TemplateNode::Kind::Header
                    : word == QLatin1String("footer") ? TemplateNode::Kind::Footer
                                                      : TemplateNode::Kind::Empty;
            n->text = rest;
            static const QRegularExpression newPageRe(QStringLiteral("\\s*\\bnewpage$"), QRegularExpression::CaseInsensitiveOption);
            // "Ward newpage" leaves the group name "Ward" and sets the flag. A bare "newpage"
            // leaves no name and is refused, as the loop's own header has no earlier group to part
            // from.
            if (n->kind == TemplateNode::Kind::Header && newPageRe.match(rest).hasMatch()) {
                n->newPage = true;
                n->text = rest.left(newPageRe.match(rest).capturedStart()).trimmed();
                if (n->text.isEmpty())
                    fail(m_source, line, QStringLiteral("newpage belongs to a group header: {{#header Column newpage}}"));
            }
            // A section without a name belongs to the loop itself. A named one must match one of
            // the loop's groups, so the expander can rely on finding its level.
            if (!n->text.isEmpty()) {
                const QString& group = n->text;
                if (n->kind == TemplateNode::Kind::Empty)
                    fail(m_source, line, QStringLiteral("{{#empty}} takes no name"));
                bool known = false;
                for (const QString& g : rows->groupBy)
                    known = known || g.compare(group, Qt::CaseInsensitive) == 0;
                if (!known)
                    fail(m_source, line, QStringLiteral("\"%1\" is not a group of this loop (add \"by %1\" to {{#rows}})").arg(group));
            }
            parseInto(n->children, nullptr, word);
        } else if (word == QLatin1String("continued")) {
            if (!m_allowPages)
                fail(m_source, line, QStringLiteral("{{#continued}} belongs in the page header or footer"));
            if (!rest.isEmpty() && !isName(rest))
                fail(m_source, line, QStringLiteral("{{#continued}} takes one group column, or none"));
            n->kind = TemplateNode::Kind::Continued;
            n->text = rest;
            parseInto(n->children, nullptr, word);
        } else if (word == QLatin1String("if")) {
            n->kind = TemplateNode::Kind::If;
            n->text = rest;
            if (rest.isEmpty())
                fail(m_source, line, QStringLiteral("{{#if}} needs a condition"));
            // Compiled once here and evaluated each time the node is written.
            n->expr = Expression::compile(rest, m_source, line);
            // Group sections belong directly to their loop, never inside a condition.
            if (parseInto(n->children, nullptr, QStringLiteral("if"), true) == QLatin1String("else"))
                parseInto(n->elseChildren, nullptr, QStringLiteral("if"));
        } else {
            fail(m_source, line, QStringLiteral("unknown block {{#%1}}").arg(word));
        }
        out.push_back(n);
    }

    // Reads a tag that has no contents. An expression is recognised first, then the reserved
    // words, and what is left must be a value name. Reserved words therefore win over columns: a
    // column called "Page" cannot be read by its bare name, while "Table.Page" still can.
    NodePtr parseSimple(const QString& tag, int line)
    {
        auto n = std::make_shared<TemplateNode>();
        n->line = line;
        QString head, format;
        // Done before the word is looked at, so a format may follow an expression, a sum or a
        // plain name alike.
        splitFormat(tag, head, format);
        n->format = format;
        if (head.startsWith(QLatin1Char('='))) {
            n->kind = TemplateNode::Kind::Expr;
            n->text = head.mid(1).trimmed();
            if (n->text.isEmpty())
                fail(m_source, line, QStringLiteral("{{=}} needs an expression"));
            n->expr = Expression::compile(n->text, m_source, line);
            return n;
        }
        const int sp = head.indexOf(QLatin1Char(' '));
        const QString word = (sp < 0 ? head : head.left(sp)).toLower();
        const QString rest = sp < 0 ? QString() : head.mid(sp + 1).trimmed();

        if (word == QLatin1String("running") || word == QLatin1String("pagesum")
            || word == QLatin1String("broughtforward") || word == QLatin1String("carriedforward")) {
            if (rest.isEmpty())
                fail(m_source, line, QStringLiteral("{{%1}} needs a value to add up").arg(word));
            // Running totals follow a loop's rows and work in the body. The other three need the
            // rows of a finished page, so they are refused outside the page bands.
            if (word != QLatin1String("running") && !m_allowPages)
                fail(m_source, line, QStringLiteral("{{%1}} belongs in the page header or footer").arg(word));
            n->kind = word == QLatin1String("running") ? TemplateNode::Kind::Running : TemplateNode::Kind::PageSum;
            n->function = word;
            n->text = rest;
            n->expr = Expression::compile(rest, m_source, line);
            return n;
        }
        if (word == QLatin1String("chart") || word == QLatin1String("crosstab") || word == QLatin1String("image")) {
            // Pictures and tables take options; the bar is part of them, not a format.
            QString plain;
            // Taken from the whole tag, not from head, which was cut at the first bar: title="In |
            // Out" has to stay in one piece.
            const QString body = tag.mid(tag.indexOf(QLatin1Char(' ')) + 1).trimmed();
            n->options = parseOptions(sp < 0 ? QString() : body, plain);
            n->format.clear();
            // The words before the first option: for a chart its type and its table, for a
            // cross-tab or a picture one name.
            const QStringList words = plain.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (word == QLatin1String("chart")) {
                n->kind = TemplateNode::Kind::Chart;
                if (words.size() != 2 || (words[0] != QLatin1String("line") && words[0] != QLatin1String("bar")))
                    fail(m_source, line, QStringLiteral("a chart is {{chart line Table x=Column y=Column}} or {{chart bar ...}}"));
                n->function = words[0];
                n->text = words[1];
                if (!n->options.contains(QStringLiteral("x")) || !n->options.contains(QStringLiteral("y")))
                    fail(m_source, line, QStringLiteral("a chart needs x=Column and y=Column"));
            } else if (word == QLatin1String("crosstab")) {
                n->kind = TemplateNode::Kind::Crosstab;
                if (words.size() != 1 || !isName(words[0]))
                    fail(m_source, line, QStringLiteral("a cross-tab is {{crosstab Table rows=A columns=B value=C}}"));
                n->text = words[0];
                // Only the presence of the options is checked here. Whether the columns exist is
                // known when the data is there, and column() checks it then.
                for (const char* k : {"rows", "columns", "value"})
                    if (!n->options.contains(QLatin1String(k)))
                        fail(m_source, line, QStringLiteral("a cross-tab needs %1=Column").arg(QLatin1String(k)));
            } else {
                n->kind = TemplateNode::Kind::Image;
                if (words.size() != 1 || !isName(words[0]))
                    fail(m_source, line, QStringLiteral("a picture from the data is {{image Column width=.. height=..}}"));
                n->text = words[0];
            }
            return n;
        }
        if (word == QLatin1String("page") || word == QLatin1String("pages")) {
            if (!m_allowPages)
                fail(m_source, line, QStringLiteral("{{%1}} belongs in the page header or footer").arg(word));
            n->kind = word == QLatin1String("page") ? TemplateNode::Kind::PageNumber : TemplateNode::Kind::PageCount;
        } else if (word == QLatin1String("subreport")) {
            // {{subreport Lines with HospNum, IdNum = AdmissionNo}}: each of its
            // parameters named takes the parent's value of the same or the given name.
            static const QRegularExpression withRe(QStringLiteral("\\s+with\\s+"), QRegularExpression::CaseInsensitiveOption);
            const auto m = withRe.match(rest);
            n->kind = TemplateNode::Kind::Subreport;
            n->text = (m.hasMatch() ? rest.left(m.capturedStart()) : rest).trimmed();
            if (!isName(n->text) || n->text.contains(QLatin1Char('.')))
                fail(m_source, line, QStringLiteral("{{subreport}} needs a name"));
            if (m.hasMatch()) {
                for (const QString& link : rest.mid(m.capturedEnd()).split(QLatin1Char(','))) {
                    // In "IdNum = AdmissionNo" the parameter stands on the left and the parent's
                    // value on the right. Without "=" one name serves for both. The right side may
                    // name a table, as in "Visit.AdmissionNo"; the left may not.
                    const int eq = int(link.indexOf(QLatin1Char('=')));
                    const QString to = (eq < 0 ? link : link.left(eq)).trimmed();
                    const QString from = (eq < 0 ? link : link.mid(eq + 1)).trimmed();
                    if (!isName(to) || !isName(from) || to.contains(QLatin1Char('.')))
                        fail(m_source, line, QStringLiteral("\"%1\" is not a link \"Parameter = Column\"").arg(link.trimmed()));
                    n->links.append({to, from});
                }
            }
        } else if (word == QLatin1String("count") && (rest.isEmpty() || isName(rest))) {
            // What follows "count" is a table name, unlike the column names that follow the other
            // functions. Without one, the rows of the loop around it are counted.
            n->kind = TemplateNode::Kind::Aggregate;
            n->function = word;
            n->text = rest;
        } else if ((word == QLatin1String("sum") || word == QLatin1String("avg") || word == QLatin1String("min")
                    || word == QLatin1String("max")) && !rest.isEmpty()) {
            if (!isName(rest))
                fail(m_source, line, QStringLiteral("\"%1\" is not a column name").arg(rest));
            n->kind = TemplateNode::Kind::Aggregate;
            n->function = word;
            n->text = rest;
        } else {
            if (!isName(head))
                fail(m_source, line, QStringLiteral("\"{{%1}}\" is not a value name").arg(tag));
            // The whole head is the name, so "Hospital Name" is one column, as "hospital" is no
            // reserved word.
            n->kind = TemplateNode::Kind::Value;
            n->text = head;
        }
        return n;
    }

    const QString& m_text;
    const QString& m_source;
    int m_line;
    bool m_allowPages;
    int m_pos = 0;
};

// ---------------------------------------------------------------------------
// Expansion

// Lists longer than this are cut into pieces of kLongTablePiece rows.
constexpr int kLongTableRows = 150;
constexpr int kLongTablePiece = 50;

// One loop or group being written. The rows [begin, end) are what sums and charts cover, and row
// is the one whose fields are read; -1 means there is none, and names then look further out. The
// record set is only pointed to.
struct Scope {
    QString table;
    const db::Recordset* rs = nullptr;
    int begin = 0;
    int end = 0;
    int row = -1;   // the row whose fields the names read
};

QString escape(const QString& s)
{
    // Escaped before the breaks are put in, or their tags would be shown as text. "\r\n" is made
    // one character first, so it gives one break and not a stray return.
    QString out = s.toHtmlEscaped();
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
    return out;
}

// Expands one tree once. The innermost scope is the last in m_scopes, and each push there is
// matched by a pop once its piece is written. Anchors gather in m_pendingAnchors until there is a
// cell or paragraph to hold them. The data is held as const, but its lists are filled through the
// pointers in it.
class Expander {
public:
    explicit Expander(const TemplateData& data) : m_data(data)
    {
        // A page band reads the page's first row (its last, in the footer).
        if (const PageRows* p = m_data.page; p && p->rs) {
            // When the page has none of the rows, the index may be negative; names in the band
            // then fall through to the parameters.
            const int row = p->footer ? p->last : p->first;
            m_scopes.push_back({p->table, p->rs, 0, p->rs->RecordCount(), row});
        }
    }

    void run(const TemplateNode& node, QString& out) { write(node, out); }

private:
    static QString shown(const QVariant& value, const QString& format)
    {
        return escape(unbreakable(value, displayText(value, format)));
    }

    // A value as the layout shows it; for a spreadsheet, marked with its place
    // among the values collected.
    QString valueHtml(const QVariant& value, const QString& format)
    {
        if (!m_data.sheetValues)
            return shown(value, format);
        // The value itself is collected beside its text, so the number or date is not lost in
        // formatting. It is appended first, so its place is size() - 1: the first value is marked
        // 0.
        m_data.sheetValues->append({value, format});
        return kSheetValueStart + QString::number(m_data.sheetValues->size() - 1) + kSheetValueText
             + escape(displayText(value, format)) + kSheetValueEnd;
    }

    void writeAll(const std::vector<std::shared_ptr<TemplateNode>>& nodes, QString& out)
    {
        for (const auto& n : nodes)
            write(*n, out);
    }

    void write(const TemplateNode& n, QString& out)
    {
        using K = TemplateNode::Kind;
        switch (n.kind) {
        case K::Sequence:
            writeAll(n.children, out);
            break;
        case K::Text:
            out += n.text;
            break;
        case K::Value:
            // Rich text is already HTML, so it goes out without further escaping, and it is not
            // collected as a value for a spreadsheet.
            if (n.format.compare(QLatin1String("rtf"), Qt::CaseInsensitive) == 0)
                out += richTextHtml(lookup(n.text, n.line));
            else
                out += valueHtml(lookup(n.text, n.line), n.format);
            break;
        case K::Expr:
            out += valueHtml(evaluate(*n.expr, n.line), n.format);
            break;
        case K::Running:
            out += valueHtml(running(n), n.format);
            break;
        case K::PageSum:
            out += valueHtml(pageSum(n), n.format);
            break;
        case K::Continued:
            // The contents are written only when the page goes on with rows from the page before;
            // otherwise the block leaves nothing.
            if (continued(n.text, n.line))
                writeAll(n.children, out);
            break;
        case K::Chart:
            out += chart(n);
            break;
        case K::Crosstab:
            out += crosstab(n);
            break;
        case K::Image:
            out += image(n);
            break;
        case K::Aggregate:
            out += valueHtml(aggregate(n), n.format);
            break;
        case K::PageNumber:
            // Marks are written here in place of the numbers, both for the page and for the page
            // count.
            out += kPageNumberMark;
            break;
        case K::PageCount:
            out += kPageCountMark;
            break;
        case K::Subreport: {
            if (!m_data.subreport)
                fail(m_data.source, n.line, QStringLiteral("subreports cannot be used here"));
            // The linked values are read in the parent's scopes as they stand now, so a subreport
            // inside a loop gets those of the current row.
            QList<QPair<QString, QVariant>> links;
            for (const auto& l : n.links)
                links.append({l.first, lookup(l.second, n.line)});
            // Outside every loop, the subreport's rows break the pages as the body's
            // do; where it stood in its own text, it stands here further on.
            const bool topLevel = m_scopes.empty() && !m_data.page;
            // How many entries there were before the call. Those added after them belong to the
            // subreport, and only they are moved below.
            const size_t marks = m_data.rowBreaks ? m_data.rowBreaks->size() : 0;
            const qsizetype spans = m_data.longTableSpans ? m_data.longTableSpans->size() : 0;
            const QString html = m_data.subreport(n.text, n.line, links, topLevel);
            if (topLevel) {
                // The subreport counted its offsets from the start of its own text. With 300
                // characters already in out, a break at 40 becomes 340. This has to happen before
                // the text is appended, while out.size() is still the place where it will begin.
                for (size_t i = marks; m_data.rowBreaks && i < m_data.rowBreaks->size(); ++i)
                    (*m_data.rowBreaks)[i].offset += out.size();
                for (qsizetype i = spans; m_data.longTableSpans && i < m_data.longTableSpans->size(); ++i) {
                    (*m_data.longTableSpans)[i].first += out.size();
                    (*m_data.longTableSpans)[i].second += out.size();
                }
            }
            out += html;
            break;
        }
        case K::If:
            // A condition without an else part has no elseChildren, so a false one writes nothing.
            writeAll(isTruthy(evaluate(*n.expr, n.line)) ? n.children : n.elseChildren, out);
            break;
        case K::Rows:
            writeRows(n, out);
            break;
        case K::Header: case K::Footer: case K::Empty:
            break;   // handled by their loop
        }
    }

    const db::Recordset* table(const QString& name, int line) const
    {
        // Names are compared without regard to case, and the first match is taken.
        for (const auto& t : m_data.tables)
            if (t.first.compare(name, Qt::CaseInsensitive) == 0)
                return t.second;
        fail(m_data.source, line, QStringLiteral("the report has no table \"%1\"").arg(name));
    }

    // Writes a loop. It first works out where each group starts and ends, then looks at the table
    // the rows go into and decides how that table may be cut, and then writes row by row: headings
    // of the groups that start, the row itself, totals of the groups that end. Each piece is
    // written under its own scope, so the same sum tag gives a group's total in the group's
    // section and the loop's total in the loop's.
    void writeRows(const TemplateNode& n, QString& out)
    {
        const db::Recordset* rs = table(n.text, n.line);
        const int rowCount = rs->RecordCount();
        std::vector<int> groupCols;
        for (const QString& g : n.groupBy) {
            const int c = rs->fieldIndex(g);
            if (c < 0)
                fail(m_data.source, n.line, QStringLiteral("table \"%1\" has no column \"%2\"").arg(n.text, g));
            groupCols.push_back(c);
        }
        const int levels = int(groupCols.size());
        // Sections by level: index 0 the loop itself, 1.. the groups.
        std::vector<std::vector<const TemplateNode*>> headers(levels + 1), footers(levels + 1);
        std::vector<const TemplateNode*> empties, detail;
        for (const auto& c : n.children) {
            if (c->kind == TemplateNode::Kind::Header || c->kind == TemplateNode::Kind::Footer) {
                // Level 0 is the loop's own section. A named section takes the place of its group,
                // counted from 1; unknown names were refused when the template was compiled.
                int level = 0;
                for (int i = 0; i < levels; ++i)
                    if (n.groupBy[i].compare(c->text, Qt::CaseInsensitive) == 0)
                        level = i + 1;
                (c->kind == TemplateNode::Kind::Header ? headers : footers)[level].push_back(c.get());
            } else if (c->kind == TemplateNode::Kind::Empty) {
                empties.push_back(c.get());
            } else {
                // Everything that is not a section is repeated for each row, the plain text
                // between the sections included.
                detail.push_back(c.get());
            }
        }

        // brk[r]: the outermost level (1-based) at which row r starts a new group;
        // levels + 1 when it continues every group of the row before.
        std::vector<int> brk(rowCount + 1, 1);
        // Take groups Ward and Bed and the rows A1, A1, A2, B2. brk becomes 1, 3, 2, 1: the last
        // row starts a new bed group although the bed is the same, because its ward changed. Only
        // neighbouring rows are compared, so rows of one group that do not stand together form
        // separate groups.
        for (int r = 1; r < rowCount; ++r) {
            brk[r] = levels + 1;
            for (int l = 0; l < levels; ++l)
                if (rs->value(r, groupCols[l]) != rs->value(r - 1, groupCols[l])) {
                    brk[r] = l + 1;
                    break;
                }
        }
        // The rows [gBegin, gEnd) of the group of each level that holds row r.
        std::vector<std::vector<int>> gBegin(levels + 1, std::vector<int>(rowCount)),
            gEnd(levels + 1, std::vector<int>(rowCount));
        // The same four rows give at level 1 the ranges [0, 3) and [3, 4), and at level 2 [0, 2),
        // [2, 3) and [3, 4). Level 0 holds all rows, as no brk is below 1. The starts are found
        // going forward, the ends going backward.
        for (int l = 0; l <= levels; ++l) {
            int start = 0;
            for (int r = 0; r < rowCount; ++r) {
                if (r > 0 && brk[r] <= l)
                    start = r;
                gBegin[l][r] = start;
            }
            int end = rowCount;
            for (int r = rowCount - 1; r >= 0; --r) {
                gEnd[l][r] = end;
                if (brk[r] <= l)
                    end = r;
            }
        }

        // The page bands follow the rows of the body's first loop.
        const bool markRows = !m_rowsMarked && m_scopes.empty()
            && !m_data.markRowsOf.isEmpty() && n.text.compare(m_data.markRowsOf, Qt::CaseInsensitive) == 0;
        // Set once, so a second loop over the same table does not give its rows the same anchors
        // again.
        if (markRows)
            m_rowsMarked = true;
        // Read before anything of the loop is written, while out still ends at the point where the
        // rows will go.
        QString tableOpen = openTable(out);
        // A long list in a table whose columns have set widths is cut into
        // pieces of a few dozen rows; its heading rows become an ordinary first
        // row here and are drawn by the page on the pages after.
        int longTable = -1;
        // 150 rows are still written as one table; 151 are cut. The widths have to be set because
        // each piece is a table of its own, and its columns would otherwise be sized by its own
        // contents.
        if (m_data.longTableHeadings && m_scopes.empty() && rowCount > kLongTableRows && hasFixedColumns(tableOpen)) {
            // The index of this list's headings; the anchors of its pieces carry the same number.
            longTable = int(m_data.longTableHeadings->size());
            // The headings are kept as a complete table, taken before the heading tags are removed
            // below.
            m_data.longTableHeadings->append(tableOpen + QStringLiteral("</table>"));
            // The span starts at the table's tag. Its end is not known yet, so -1 stands there
            // until the loop has been written.
            if (m_data.longTableSpans)
                m_data.longTableSpans->append({out.lastIndexOf(QLatin1String("<table"), -1, Qt::CaseInsensitive), -1});
            const qsizetype head = out.lastIndexOf(QLatin1String("<thead"), -1, Qt::CaseInsensitive);
            const qsizetype headEnd = out.indexOf(QLatin1Char('>'), head);
            const qsizetype close = out.indexOf(QLatin1String("</thead>"), headEnd, Qt::CaseInsensitive);
            // The closing tag goes first, as it lies further on: removing the opening one first
            // would shift its position. 8 is the length of "</thead>".
            out.remove(close, 8);
            out.remove(head, headEnd + 1 - head);
            // From here on the opened table is its tag alone, so pieces and page breaks further
            // down open it without repeating the heading rows.
            tableOpen = tableOpen.left(tableOpen.indexOf(QLatin1String("<thead"), 0, Qt::CaseInsensitive));
            m_pendingAnchors << QStringLiteral("hemo-long-%1").arg(longTable);
        }
        // Where a page may break: before any row of a list laid out as rich
        // text; before the group headings and totals of a long list (its rows
        // break anywhere by themselves).
        const bool breaks = m_data.rowBreaks && m_data.continuedHeadings && m_scopes.empty();
        // In a long list only headings, totals and rows made of several table rows are marked; in
        // a shorter one each row is.
        const bool everyRow = breaks && longTable < 0;
        // Between the closed table and the one opened again stands a paragraph
        // (the rich text keeps one after every table): a hair high, so that it
        // never falls onto the next page by itself and leaves that page blank.
        const QString reopen = !breaks              ? QString()
                             : tableOpen.isEmpty() ? pageBreak(tableOpen)
                                                   : QStringLiteral("</table><p style=\"margin: 0px; font-size: 1px; "
                                                                    "line-height: 1px;\"></p>")
                                                         + pageBreak(tableOpen).mid(8);
        // The "(continued)" headings of the groups open at each level (1..levels),
        // and of levels 0..l together (index into continuedHeadings); level 0 is the
        // heading the list stands under, when its rows are laid out as rich text.
        std::vector<QString> continuedAt(levels + 1);
        // -1 means that nothing is repeated on the next page.
        std::vector<int> continuedUpTo(levels + 1, -1);
        if (everyRow) {
            continuedAt[0] = captionRow(out, tableOpen);
            if (!continuedAt[0].isEmpty()) {
                // The list holds ready-made rows, and a break refers to them by index, so many
                // breaks can share one entry.
                m_data.continuedHeadings->append(continuedAt[0]);
                continuedUpTo[0] = int(m_data.continuedHeadings->size()) - 1;
            }
        }
        // Whether a row may be written as several table rows: its layout holds
        // more than one, or what writes others (a subreport, a loop).
        int rowsInDetail = 0;
        for (const auto* d : detail)
            rowsInDetail += tableRowsIn(*d);
        const bool severalRows = rowsInDetail > 1;
        // Records that a page may break at the present end of out, so it has to be called before
        // the piece is appended. The anchor carries the index of the break and waits for
        // placeAnchor() to put it into that piece; the two calls belong together.
        const auto markBreak = [&](RowBreak::Kind kind, int level, int continued) {
            m_data.rowBreaks->push_back({kind, level, out.size(), reopen, continued});
            m_pendingAnchors << QStringLiteral("hemo-b-%1").arg(m_data.rowBreaks->size() - 1);
        };
        // A row, heading or total written as several table rows: the further ones
        // stay with the first (their offsets as they will stand in the body).
        const auto markParts = [&](QString html, int level) {
            // The result has to be appended to out straight away, since the offsets are worked out
            // from where out ends now.
            if (!breaks)
                return html;
            static const QRegularExpression row(QStringLiteral("<tr\\b"), QRegularExpression::CaseInsensitiveOption);
            static const QRegularExpression box(QStringLiteral("<t[dh]\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
            auto it = row.globalMatch(html);
            if (it.hasNext())
                it.next();   // the first, marked already
            std::vector<qsizetype> further;
            while (it.hasNext())
                further.push_back(it.next().capturedStart());
            // With a table inside, some of the rows found would belong to that table, so the piece
            // is left as it is.
            if (further.empty() || html.contains(QLatin1String("<table"), Qt::CaseInsensitive))
                return html;
            QString marked;
            qsizetype pos = 0;
            for (const qsizetype at : further) {
                marked += QStringView(html).mid(pos, at - pos);
                const auto cell = box.match(html, at);
                // A row without a cell has nowhere to put an anchor. It gets no mark and is copied
                // along with what follows.
                if (!cell.hasMatch()) {
                    pos = at;
                    continue;
                }
                // The offset is that of the row's tag, with the anchors already put in before it
                // counted: with 1000 characters in out and 120 in marked it is 1120. The anchor
                // itself goes behind the tag of the row's first cell.
                m_data.rowBreaks->push_back({RowBreak::Kind::Part, level, out.size() + marked.size(), reopen, -1});
                marked += QStringView(html).mid(at, cell.capturedEnd() - at);
                marked += QStringLiteral("<a name=\"hemo-b-%1\"></a>").arg(m_data.rowBreaks->size() - 1);
                pos = cell.capturedEnd();
            }
            return marked + html.mid(pos);
        };
        // For a spreadsheet, what the loop writes into its table besides its rows
        // and group headings (its totals, what it says when it has no rows).
        // A total says whose: the level of its group (0 for the loop's own).
        const auto sheetOther = [&](qsizetype from, int totalLevel = -1) {
            // The text written since from is taken out of out and put back with its rows marked.
            // Outside a table there are no rows to mark.
            if (m_data.sheetValues && !tableOpen.isEmpty())
                out.replace(from, out.size() - from,
                            sheetRows(out.mid(from), QLatin1String(kSheetOtherAnchor)
                                                         + (totalLevel < 0 ? QString() : QStringLiteral("-%1").arg(totalLevel))));
        };
        // The loop's header reads the first row and sums over all rows. Without rows the scope has
        // row -1, so names in the empty section come from outside the loop.
        m_scopes.push_back({n.text, rs, 0, rowCount, rowCount > 0 ? 0 : -1});
        const qsizetype headed = out.size();
        for (const auto* h : headers[0])
            writeAll(h->children, out);
        if (rowCount == 0)
            for (const auto* e : empties)
                writeAll(e->children, out);
        sheetOther(headed);

        for (int r = 0; r < rowCount; ++r) {
            // A list of 160 rows is cut before rows 50, 100 and 150, into pieces of 50, 50, 50 and
            // 10. Each new piece gets the list's anchor again, so its table can be found too.
            if (longTable >= 0 && r > 0 && r % kLongTablePiece == 0) {
                out += QStringLiteral("</table>") + tableOpen;
                m_pendingAnchors << QStringLiteral("hemo-long-%1").arg(longTable);
            }
            // Headings go from the outermost group that changed to the innermost. In the example
            // above, row 2 writes the bed heading only, and row 1 writes none, as its brk of 3 is
            // past the last level.
            for (int l = brk[r]; l <= levels; ++l) {
                // The range runs to the group's end, so a heading can already show the group's
                // total. It begins at r, because a heading is written only where its group starts.
                m_scopes.push_back({n.text, rs, r, gEnd[l][r], r});
                if (m_data.groups && m_data.anchorCounter) {
                    // An entry for the group tree, noted even when the group has no heading; its
                    // anchor then goes into the next piece that is written. Levels count from 0
                    // here and from 1 in this loop.
                    GroupMark mark;
                    mark.anchor = QStringLiteral("hemo-group-%1").arg(++*m_data.anchorCounter);
                    mark.label = displayText(rs->value(r, groupCols[l - 1]));
                    mark.level = l - 1;
                    m_data.groups->append(mark);
                    m_pendingAnchors << mark.anchor;
                }
                // Written apart from out, because a page break or a mark may have to go in front
                // of it.
                QString header;
                bool newPage = false;
                for (const auto* h : headers[l]) {
                    writeAll(h->children, header);
                    newPage = newPage || h->newPage;
                }
                // The first group stays on the page where the list begins, and a spreadsheet has
                // no pages to break.
                if (newPage && r > 0 && !m_data.sheetValues) {
                    out += pageBreak(tableOpen);
                    // The break closed the table and opened another, which needs the list's anchor
                    // like any other piece.
                    if (longTable >= 0)
                        m_pendingAnchors << QStringLiteral("hemo-long-%1").arg(longTable);
                }
                bool shows = false;
                if (breaks) {
                    shows = !header.trimmed().isEmpty();
                    // A page that starts with this heading repeats only the levels outside it,
                    // hence l - 1; the heading itself follows in full.
                    if (shows)
                        markBreak(RowBreak::Kind::Heading, l, continuedUpTo[l - 1]);
                    // Made from the heading before its own anchors are put in. A blank heading
                    // leaves an empty string, which also clears what the group before had left at
                    // this level.
                    continuedAt[l] = shows ? continuedHeading(header) : QString();
                    continuedUpTo[l] = continuedUpTo[l - 1];
                    if (shows) {
                        // The headings of the open groups are joined from the outside in, such as
                        // the list's caption, "Ward A (continued)" and "Bed 2 (continued)", so
                        // that a page starting with a row of that bed can show the three together.
                        QString all;
                        for (int k = 0; k <= l; ++k)
                            all += continuedAt[k];
                        m_data.continuedHeadings->append(all);
                        continuedUpTo[l] = int(m_data.continuedHeadings->size()) - 1;
                    }
                }
                if (m_data.sheetValues && !tableOpen.isEmpty())
                    header = sheetRows(header, QLatin1String(kSheetGroupAnchor) + QString::number(l) + QLatin1Char('-')
                                                   + n.groupBy[l - 1]);
                // After markBreak(), whose anchor is waiting by now. A blank heading takes none,
                // and the anchors wait for the next heading or the first row.
                header = placeAnchor(header);
                out += shows ? markParts(header, l) : header;
                m_scopes.pop_back();
            }
            // For the row itself the range is its innermost group, so a running total starts again
            // with each such group.
            m_scopes.push_back({n.text, rs, gBegin[levels][r], gEnd[levels][r], r});
            if (markRows)
                m_pendingAnchors << QStringLiteral("hemo-row-%1").arg(r);
            const qsizetype start = out.size();
            // Marked before the row is written, while the end of out is still the row's start.
            if (everyRow)
                markBreak(RowBreak::Kind::Row, levels, continuedUpTo[levels]);
            // With no anchor waiting, the row is written straight into out. Otherwise it is built
            // apart, so that placeAnchor() finds the first cell of this row and not an earlier
            // one.
            if (m_pendingAnchors.isEmpty()) {
                for (const auto* d : detail)
                    write(*d, out);
            } else {
                QString row;
                for (const auto* d : detail)
                    write(*d, row);
                out += placeAnchor(row);
            }
            if (m_data.sheetValues && !tableOpen.isEmpty())
                out.replace(start, out.size() - start, sheetRows(out.mid(start), QLatin1String(kSheetRowAnchor) + n.text));
            // A row written as several table rows keeps them together (a long
            // list's other rows, unmarked, break anywhere).
            if (breaks && severalRows && QStringView(out).mid(start).count(u"<tr", Qt::CaseInsensitive) > 1) {
                // The row is taken out again so that out ends where the row starts; markBreak()
                // and markParts() both count from there. In a shorter list the row has its mark
                // already, in a long one it gets it now.
                QString row = out.mid(start);
                out.truncate(start);
                if (!everyRow) {
                    markBreak(RowBreak::Kind::Row, levels, -1);
                    row = placeAnchor(row);
                }
                out += markParts(row, levels);
            }
            m_scopes.pop_back();
            // After the last row next is 1, so the groups of all levels close. In the example, row
            // 1 is followed by a brk of 2 and closes the bed; row 2 is followed by 1 and closes
            // the bed, then the ward.
            const int next = r + 1 < rowCount ? brk[r + 1] : 1;
            for (int l = levels; l >= next; --l) {
                // The range covers the whole group up to this row, so sums are the group's totals,
                // while plain names read its last row.
                m_scopes.push_back({n.text, rs, gBegin[l][r], r + 1, r});
                const qsizetype total = out.size();
                writeTotal(footers[l], breaks ? l : -1, continuedUpTo[l], markBreak, markParts, out);
                sheetOther(total, l);
                m_scopes.pop_back();
            }
        }
        // The loop's own footer reads the last row; until now this scope stood on the first.
        if (rowCount > 0)
            m_scopes.back().row = rowCount - 1;
        const qsizetype total = out.size();
        writeTotal(footers[0], breaks && rowCount > 0 ? 0 : -1, continuedUpTo[0], markBreak, markParts, out);
        sheetOther(total, 0);
        m_scopes.pop_back();
        // Fills in the end that was left at -1 when the span was opened.
        if (longTable >= 0 && m_data.longTableSpans)
            m_data.longTableSpans->last().second = out.size();
    }

    // How many table rows a piece of layout writes, at the most (two for
    // "several" when it holds a subreport or a loop, whose rows are not known).
    static int tableRowsIn(const TemplateNode& n)
    {
        using K = TemplateNode::Kind;
        if (n.kind == K::Subreport || n.kind == K::Rows)
            return 2;
        // Both sides of a condition are added up although one of them is written, so the count may
        // be too high but not too low for plain text.
        int rows = n.kind == K::Text ? int(n.text.count(QLatin1String("<tr"), Qt::CaseInsensitive)) : 0;
        for (const auto& c : n.children)
            rows += tableRowsIn(*c);
        for (const auto& c : n.elseChildren)
            rows += tableRowsIn(*c);
        return rows;
    }

    // A group's footer (or the loop's), marked as a place to break the page
    // when level is not -1.
    template <class Mark, class Parts>
    void writeTotal(const std::vector<const TemplateNode*>& footers, int level, int continued, const Mark& markBreak,
                    const Parts& markParts, QString& out)
    {
        if (footers.empty())
            return;
        // Built apart from out, because markBreak() takes the end of out as the place to break and
        // that has to lie before the total. placeAnchor() comes after it, to put in the anchor the
        // mark left waiting.
        QString total;
        for (const auto* f : footers)
            writeAll(f->children, total);
        // A total that comes out blank is no place to break, so it gets no mark.
        const bool marked = level >= 0 && !total.trimmed().isEmpty();
        if (marked)
            markBreak(RowBreak::Kind::Total, level, continued);
        total = placeAnchor(total);
        out += marked ? markParts(total, level) : total;
    }

    // A crosstab's row, for a spreadsheet.
    QString sheetRowAnchor() const
    {
        return m_data.sheetValues ? QStringLiteral("<a name=\"%1crosstab\"></a>").arg(QLatin1String(kSheetRowAnchor))
                                  : QString();
    }

    // For a spreadsheet: the anchor in the first cell of each table row the html
    // writes into the table it stands in (not of the tables it opens itself).
    static QString sheetRows(const QString& html, const QString& anchor)
    {
        static const QRegularExpression tag(QStringLiteral("<(/?)(table|tr|td|th)\\b[^>]*>"),
                                             QRegularExpression::CaseInsensitiveOption);
        const QString mark = QStringLiteral("<a name=\"%1\"></a>").arg(anchor);
        QString out;
        qsizetype pos = 0;
        // Counts the tables opened within the html. Rows and cells are looked at only while it is
        // 0, which leaves inner tables alone.
        int depth = 0;
        bool rowOpen = false;
        for (auto it = tag.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            const bool closing = !m.captured(1).isEmpty();
            const QString name = m.captured(2).toLower();
            if (name == QLatin1String("table")) {
                depth += closing ? -1 : 1;
            } else if (depth == 0 && !closing && name == QLatin1String("tr")) {
                rowOpen = true;
            } else if (depth == 0 && !closing && rowOpen) {
                // The first cell after a row's tag gets the anchor and closes the search until the
                // next row: "<tr><td>A</td><td>B</td></tr>" gets one anchor, before A.
                out += QStringView(html).mid(pos, m.capturedEnd() - pos);
                out += mark;
                pos = m.capturedEnd();
                rowOpen = false;
            }
        }
        out += QStringView(html).mid(pos);
        return out;
    }

    // The group tree finds a group's page by an anchor at the start of its header's
    // first cell or paragraph (or of its first row's, when the group has no header).
    QString placeAnchor(const QString& header)
    {
        // Blank text cannot carry an anchor to a page, so the anchors stay waiting for the next
        // piece.
        if (m_pendingAnchors.isEmpty() || header.trimmed().isEmpty())
            return header;
        QString anchor;
        for (const QString& a : std::as_const(m_pendingAnchors))
            anchor += QStringLiteral("<a name=\"%1\"></a>").arg(a);
        // Emptied once they are joined, so each name is placed once.
        m_pendingAnchors.clear();
        static const QRegularExpression firstBox(QStringLiteral("<(td|th|p|div|h[1-6]|li)\\b[^>]*>"),
                                                 QRegularExpression::CaseInsensitiveOption);
        const auto m = firstBox.match(header);
        // Without a cell or paragraph the anchors simply go in front.
        if (!m.hasMatch())
            return anchor + header;
        return header.left(m.capturedEnd()) + anchor + header.mid(m.capturedEnd());
    }

    // The table a loop's rows go into: its opening tag and its heading rows,
    // when the loop stands inside one.
    static QString openTable(const QString& out)
    {
        const qsizetype open = out.lastIndexOf(QLatin1String("<table"), -1, Qt::CaseInsensitive);
        // If the last table opened has been closed since, the loop stands outside it and the
        // result is empty; the callers read that as "not in a table".
        if (open < 0 || out.indexOf(QLatin1String("</table"), open, Qt::CaseInsensitive) >= 0)
            return {};
        const qsizetype tagEnd = out.indexOf(QLatin1Char('>'), open);
        if (tagEnd < 0)
            return {};
        QString html = out.mid(open, tagEnd + 1 - open);
        const qsizetype head = out.indexOf(QLatin1String("<thead"), tagEnd, Qt::CaseInsensitive);
        const qsizetype headEnd = head < 0 ? -1 : out.indexOf(QLatin1String("</thead>"), head, Qt::CaseInsensitive);
        // The heading rows are taken with both of their tags; 8 is the length of "</thead>".
        if (headEnd > 0)
            html += out.mid(head, headEnd + 8 - head);
        return html;
    }

    // Whether every heading cell of the table sets its width, so that pieces of
    // the table line up.
    static bool hasFixedColumns(const QString& tableOpen)
    {
        static const QRegularExpression cell(QStringLiteral("<th\\b([^>]*)>"), QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression width(QStringLiteral("\\bwidth\\s*="), QRegularExpression::CaseInsensitiveOption);
        if (!tableOpen.contains(QLatin1String("<thead"), Qt::CaseInsensitive))
            return false;
        // Counted so that a table whose heading holds no <th> cells does not pass for one with set
        // widths.
        int cells = 0;
        auto it = cell.globalMatch(tableOpen);
        while (it.hasNext()) {
            if (!width.match(it.next().captured(1)).hasMatch())
                return false;
            ++cells;
        }
        // A cell that spans columns or rows gives no width for a single column, so such headings
        // do not count as fixed.
        return cells > 0 && !tableOpen.contains(QLatin1String("colspan"), Qt::CaseInsensitive)
            && !tableOpen.contains(QLatin1String("rowspan"), Qt::CaseInsensitive);
    }

    // The heading a list stands under (an <h1> .. <h6> right before its table),
    // as a row of the table that says the list goes on: "HOSPITAL BILL (continued)".
    // Empty when the list has none, or no heading rows to count its columns by.
    static QString captionRow(const QString& out, const QString& tableOpen)
    {
        // The heading has to end right before the table, with nothing but white space between. The
        // inner part may not contain another heading's start, so with two in a row the second is
        // found, not both as one.
        static const QRegularExpression caption(QStringLiteral("<(h[1-6])\\b[^>]*>((?:(?!<h[1-6]\\b).)*?)</\\1>\\s*$"),
                                                QRegularExpression::CaseInsensitiveOption
                                                    | QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
        static const QRegularExpression headingCell(QStringLiteral("<th\\b([^>]*)>"), QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression span(QStringLiteral("colspan\\s*=\\s*\"?(\\d+)"), QRegularExpression::CaseInsensitiveOption);
        const qsizetype open = out.lastIndexOf(QLatin1String("<table"), -1, Qt::CaseInsensitive);
        if (open < 0 || !tableOpen.contains(QLatin1String("<thead"), Qt::CaseInsensitive))
            return {};
        // Only the 400 characters before the table are searched, however long the report is by
        // then. A heading that starts further back is not found.
        const qsizetype from = std::max<qsizetype>(0, open - 400);
        const auto m = caption.match(QStringView(out).mid(from, open - from));
        if (!m.hasMatch())
            return {};
        // The text comes out of HTML with its entities in place, so it goes back into the row
        // without being escaped again.
        QString text = m.captured(2);
        text.remove(tag);
        text = text.simplified();
        if (text.isEmpty())
            return {};
        // The columns of its first heading row.
        const qsizetype rowEnd = tableOpen.indexOf(QLatin1String("</tr"), 0, Qt::CaseInsensitive);
        // Spanning cells count for as many columns as they cover: one plain cell and one with
        // colspan="3" make 4. The row made below needs that number to reach across the table.
        int columns = 0;
        for (auto it = headingCell.globalMatch(QStringView(tableOpen).left(rowEnd < 0 ? tableOpen.size() : rowEnd));
             it.hasNext();) {
            const auto s = span.match(it.next().captured(1));
            columns += s.hasMatch() ? s.captured(1).toInt() : 1;
        }
        if (columns < 1)
            return {};
        return QStringLiteral("<tr><td class=\"group\" colspan=\"%1\">%2 (continued)</td></tr>").arg(columns).arg(text);
    }

    // A new page: the table is closed and opened again on the next page, with
    // its heading rows; outside a table, an empty paragraph breaks the page.
    static QString pageBreak(const QString& tableOpen)
    {
        if (tableOpen.isEmpty())
            return QStringLiteral("<p style=\"page-break-before: always; margin: 0px;\"></p>");
        QString reopened = tableOpen;
        // 6 is the length of "<table", with which the opened table starts, so the style lands as
        // its first attribute. A table without heading rows in tableOpen opens without them.
        reopened.insert(6, QStringLiteral(" style=\"page-break-before: always\""));
        return QStringLiteral("</table>") + reopened;
    }

    QVariant evaluate(const Expression& e, int line)
    {
        // Names in the expression are looked up when it is evaluated, in the scopes of that
        // moment. Moving the row of a scope is therefore enough to evaluate it for another row.
        return e.evaluate([this, line](const QString& name) { return lookup(name, line); });
    }

    // The sum of the expression over the rows of the innermost loop's group, up
    // to the current row. Kept as it goes, so a long list adds each row once.
    QVariant running(const TemplateNode& n)
    {
        if (m_scopes.empty())
            fail(m_data.source, n.line, QStringLiteral("{{running}} belongs inside {{#rows}}"));
        Scope& s = m_scopes.back();
        // Each tag has its own state, found by the address of its node, so two running totals in
        // one row do not mix.
        RunState& st = m_running[&n];
        const int row = s.row;
        // Starts again when the loop or group is another one or the row does not lie ahead of the
        // last one added. begin - 1 says that no row of the group has been added yet.
        if (st.rs != s.rs || st.begin != s.begin || st.row >= row || st.row < s.begin - 1) {
            st = RunState{s.rs, s.begin, s.begin - 1, 0};
        }
        // With 100, 50 and 25 in the rows the results are 100, 150 and 175, and the third call
        // adds only the 25. Values that are not numbers count as 0.
        for (int r = st.row + 1; r <= row; ++r) {
            s.row = r;
            st.sum += numberOf(evaluate(*n.expr, n.line)).value_or(0);
        }
        // The scope was moved from row to row for the evaluation and has to stand on its own row
        // again for the tags that follow.
        s.row = row;
        st.row = row;
        return st.sum;
    }

    // Page bands: the expression added up over the page's rows, the rows before
    // the page (brought forward) or the rows to the page's end (carried forward).
    QVariant pageSum(const TemplateNode& n)
    {
        const PageRows* p = m_data.page;
        if (!p || !p->rs || m_scopes.empty())
            return 0.0;
        // For a page with rows 20 to 39, the page's sum covers 20 to 39, the amount brought
        // forward 0 to 19 and the amount carried forward 0 to 39. The starting values give an
        // empty range.
        int from = 0, to = -1;
        if (n.function == QLatin1String("pagesum")) {
            from = p->first;
            to = p->first < 0 ? -1 : p->last;
        } else if (n.function == QLatin1String("broughtforward")) {
            // A page without rows of its own has a negative first; everything up to last then lies
            // before it and is brought forward.
            to = (p->first < 0 ? p->last + 1 : p->first) - 1;
        } else {
            to = p->last;
        }
        // The outermost scope is the one the constructor made for the page's rows; its row is
        // moved for the sum and put back afterwards.
        Scope& s = m_scopes.front();
        const int keep = s.row;
        double sum = 0;
        for (int r = std::max(0, from); r <= to; ++r) {
            s.row = r;
            sum += numberOf(evaluate(*n.expr, n.line)).value_or(0);
        }
        s.row = keep;
        return sum;
    }

    bool continued(const QString& column, int line) const
    {
        const PageRows* p = m_data.page;
        // Without a column: any page after the one the rows begin on (a page of
        // totals only included), as a slip that runs over a page says whose it is.
        if (column.isEmpty())
            return p && p->rs && (p->first > 0 || (p->first < 0 && p->last >= 0));
        // The list's first row has no row before it to go on from, and a page without rows goes on
        // with no group.
        if (!p || !p->rs || p->first <= 0)
            return false;
        const int c = p->rs->fieldIndex(column);
        if (c < 0)
            fail(m_data.source, line, QStringLiteral("table \"%1\" has no column \"%2\"").arg(p->table, column));
        // The group goes on when the last row before the page and the page's first row have the
        // same value in the column.
        return p->rs->value(p->first - 1, c) == p->rs->value(p->first, c);
    }

    // The rows a chart or cross-tab reads: those of the table's loop around it
    // (its current group), else all of them.
    std::pair<int, int> rowsOf(const db::Recordset* rs) const
    {
        // From the innermost scope outwards, so a chart in a group's section shows that group, and
        // one in the loop's own footer shows the whole list.
        for (auto it = m_scopes.rbegin(); it != m_scopes.rend(); ++it)
            if (it->rs == rs)
                return {it->begin, it->end};
        return {0, rs->RecordCount()};
    }

    int column(const db::Recordset* rs, const QString& table, const QString& name, int line) const
    {
        const int c = rs->fieldIndex(name);
        if (c < 0)
            fail(m_data.source, line, QStringLiteral("table \"%1\" has no column \"%2\"").arg(table, name));
        return c;
    }

    QString chart(const TemplateNode& n)
    {
        if (!m_data.charts)
            fail(m_data.source, n.line, QStringLiteral("charts cannot be used here"));
        const db::Recordset* rs = table(n.text, n.line);
        const auto [begin, end] = rowsOf(rs);
        ChartPlan plan;
        plan.type = n.function;
        plan.title = n.options.value(QStringLiteral("title"));
        const int x = column(rs, n.text, n.options.value(QStringLiteral("x")), n.line);
        const QString xFormat = n.options.value(QStringLiteral("xformat"));
        QList<int> ys;
        // Each column named in y, parted by commas, becomes a series: y=Pulse,Temp makes two over
        // the same labels.
        for (const QString& y : n.options.value(QStringLiteral("y")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            ys << column(rs, n.text, y.trimmed(), n.line);
            plan.seriesNames << y.trimmed();
            plan.series << QList<double>();
        }
        // The legend names the series as the reader knows them, else by their columns.
        const QStringList legend = n.options.value(QStringLiteral("legend")).split(QLatin1Char(','));
        // Matched by position. A blank entry keeps the column's name, and entries beyond the last
        // series are ignored.
        for (int i = 0; i < plan.seriesNames.size() && i < legend.size(); ++i)
            if (!legend[i].trimmed().isEmpty())
                plan.seriesNames[i] = legend[i].trimmed();
        for (int r = begin; r < end; ++r) {
            plan.labels << displayText(rs->value(r, x), xFormat);
            // A value that is no number becomes NaN rather than being left out, so each series
            // keeps one entry per label.
            for (int i = 0; i < ys.size(); ++i)
                plan.series[i] << numberOf(rs->value(r, ys[i])).value_or(qQNaN());
        }
        bool ok = false;
        const double w = n.options.value(QStringLiteral("width")).toDouble(&ok);
        // A missing or unreadable size, or one of 10 and less, leaves the size the plan starts
        // with.
        if (ok && w > 10)
            plan.sizeMm.setWidth(w);
        const double h = n.options.value(QStringLiteral("height")).toDouble(&ok);
        if (ok && h > 10)
            plan.sizeMm.setHeight(h);
        // Appended first, so that size() - 1 below is this chart's own index: the first is
        // "chart:0".
        m_data.charts->append(plan);
        return QStringLiteral("<img src=\"chart:%1\" width=\"%2\" height=\"%3\">")
            .arg(m_data.charts->size() - 1).arg(plan.sizeMm.width()).arg(plan.sizeMm.height());
    }

    // One row per value of `rows`, one column per value of `columns` (in the
    // order the data brings them), each cell the sum of `value` where both meet
    // (or the text, for values that are not numbers).
    QString crosstab(const TemplateNode& n)
    {
        const db::Recordset* rs = table(n.text, n.line);
        const auto [begin, end] = rowsOf(rs);
        const int rc = column(rs, n.text, n.options.value(QStringLiteral("rows")), n.line);
        const int cc = column(rs, n.text, n.options.value(QStringLiteral("columns")), n.line);
        const int vc = column(rs, n.text, n.options.value(QStringLiteral("value")), n.line);
        const QString columnFormat = n.options.value(QStringLiteral("columnformat"));
        const QString format = n.options.value(QStringLiteral("format"));
        // Rows and columns are told apart by the text they show, in the order they first appear.
        // With a columnformat that shows the day alone, two times of one day share a column.
        QStringList rowKeys, colKeys;
        QHash<QString, QVariant> cells;
        for (int r = begin; r < end; ++r) {
            const QString rk = displayText(rs->value(r, rc));
            const QString ck = displayText(rs->value(r, cc), columnFormat);
            if (!rowKeys.contains(rk))
                rowKeys << rk;
            if (!colKeys.contains(ck))
                colKeys << ck;
            // The separator keeps pairs apart that would read the same when joined, such as "1"
            // with "12" and "11" with "2".
            const QString key = rk + QChar(0x1F) + ck;
            const QVariant v = rs->value(r, vc);
            QVariant& cell = cells[key];
            const auto x = numberOf(v);
            // Numbers add up as long as the cell is empty or holds a number: 2 and then 3 give 5.
            // Otherwise the value that is not null replaces what was there, so of several texts
            // the last one stays.
            if (x && (cell.isNull() || numberOf(cell)))
                cell = numberOf(cell).value_or(0) + *x;
            else if (!v.isNull())
                cell = v;
        }
        QString html = QStringLiteral("<table class=\"%1\" cellspacing=\"0\" cellpadding=\"2\"><thead><tr><th>%2</th>")
                           .arg(n.options.value(QStringLiteral("class"), QStringLiteral("grid")),
                                escape(n.options.value(QStringLiteral("title"), n.options.value(QStringLiteral("rows")))));
        for (const QString& c : colKeys)
            html += QStringLiteral("<th class=\"num\">") + escape(c) + QStringLiteral("</th>");
        html += QStringLiteral("</tr></thead>");
        for (const QString& r : rowKeys) {
            html += QStringLiteral("<tr><td>") + sheetRowAnchor() + escape(r) + QStringLiteral("</td>");
            // A pair that has no data gives a null value, which is shown as an empty cell, so each
            // row has the same number of cells.
            for (const QString& c : colKeys)
                html += QStringLiteral("<td class=\"num\">")
                      + valueHtml(cells.value(r + QChar(0x1F) + c), format) + QStringLiteral("</td>");
            html += QStringLiteral("</tr>");
        }
        return html + QStringLiteral("</table>");
    }

    QString image(const TemplateNode& n)
    {
        if (!m_data.images)
            fail(m_data.source, n.line, QStringLiteral("pictures from the data cannot be used here"));
        const QVariant v = lookup(n.text, n.line);
        const QByteArray bytes = v.toByteArray();
        // Named by content: the same picture is held once, and a page band laid
        // out again finds it under the same name.
        const QString name = QStringLiteral("data-image:%1").arg(qHash(bytes));
        bool known = false;
        for (const auto& img : std::as_const(*m_data.images))
            known = known || img.first == name;
        // The picture is decoded only when none is held under its name yet. If it cannot be read,
        // nothing is added and no tag is written.
        if (!known) {
            QImage picture;
            if (v.isNull() || !picture.loadFromData(bytes))
                return {};   // no picture on file leaves its place empty
            m_data.images->append({name, picture});
        }
        QString html = QStringLiteral("<img src=\"%1\"").arg(name);
        for (const char* k : {"width", "height"})
            if (n.options.contains(QLatin1String(k)))
                html += QStringLiteral(" %1=\"%2\"").arg(QLatin1String(k), n.options.value(QLatin1String(k)).toHtmlEscaped());
        return html + QLatin1Char('>');
    }

    // Finds the value for a name. A bare name is sought in the loops from the inside out, then
    // among the parameters, then among the built-in names, so a column hides a parameter and a
    // parameter hides a built-in name such as Title. A name found nowhere is an error, which
    // brings a misspelt one to light.
    QVariant lookup(const QString& name, int line) const
    {
        const int dot = name.indexOf(QLatin1Char('.'));
        if (dot < 0) {
            for (auto it = m_scopes.rbegin(); it != m_scopes.rend(); ++it) {
                // A loop without rows (its empty section) lets the name fall through to the parameters.
                const int c = it->row >= 0 ? it->rs->fieldIndex(name) : -1;
                if (c >= 0)
                    return it->rs->value(it->row, c);
            }
            for (const auto& p : m_data.parameters)
                if (p.first.compare(name, Qt::CaseInsensitive) == 0)
                    return p.second;
            if (name.compare(QLatin1String("title"), Qt::CaseInsensitive) == 0)
                return m_data.title;
            if (name.compare(QLatin1String("PrintDate"), Qt::CaseInsensitive) == 0)
                return m_data.printTime.date();
            if (name.compare(QLatin1String("PrintTime"), Qt::CaseInsensitive) == 0)
                return m_data.printTime;
            // What only the spreadsheet shows: a column that marks the rows a total counts.
            if (name.compare(QLatin1String("Spreadsheet"), Qt::CaseInsensitive) == 0)
                return m_data.sheetValues != nullptr;
            // Reached with a name that is a column of a loop without rows and nothing else: there
            // is no value, but the name is right, so the result is empty and not an error.
            for (const Scope& s : m_scopes)
                if (s.rs->fieldIndex(name) >= 0)
                    return QVariant();
            fail(m_data.source, line,
                 QStringLiteral("\"%1\" is neither a column here nor a parameter of the report").arg(name));
        }
        const QString tableName = name.left(dot);
        const QString column = name.mid(dot + 1);
        const db::Recordset* rs = table(tableName, line);
        const int c = rs->fieldIndex(column);
        if (c < 0)
            fail(m_data.source, line, QStringLiteral("table \"%1\" has no column \"%2\"").arg(tableName, column));
        // Inside a loop over that table its current row is read, the innermost such loop first.
        // Outside, the table's first row is read, which suits tables of a single row.
        for (auto it = m_scopes.rbegin(); it != m_scopes.rend(); ++it)
            if (it->rs == rs)
                return it->row >= 0 ? rs->value(it->row, c) : QVariant();
        return rs->RecordCount() > 0 ? rs->value(0, c) : QVariant();
    }

    QVariant aggregate(const TemplateNode& n) const
    {
        const db::Recordset* rs = nullptr;
        int begin = 0, end = 0, column = -1;
        const int dot = n.text.indexOf(QLatin1Char('.'));
        // With a table name the count is that of the whole table, whatever loop or group the tag
        // stands in.
        if (n.function == QLatin1String("count") && !n.text.isEmpty()) {
            rs = table(n.text, n.line);
            return rs->RecordCount();
        }
        if (n.text.isEmpty() || dot < 0) {
            // The innermost loop whose table has the column (any loop for count).
            for (auto it = m_scopes.rbegin(); it != m_scopes.rend() && !rs; ++it) {
                // Without a name, 0 is taken for the column, so the innermost loop is chosen at
                // once. The loop's test for rs ends the search at the first scope that fits.
                const int c = n.text.isEmpty() ? 0 : it->rs->fieldIndex(n.text);
                if (c >= 0) {
                    rs = it->rs;
                    // The scope's range decides what is added up: the same {{sum Amount}} covers
                    // the group in a group's section and all rows in the loop's own.
                    begin = it->begin;
                    end = it->end;
                    column = c;
                }
            }
            if (!rs)
                fail(m_data.source, n.line,
                     n.text.isEmpty() ? QStringLiteral("{{count}} outside {{#rows}} needs a table name")
                                      : QStringLiteral("\"%1\" is not a column of any loop around {{%2}}").arg(n.text, n.function));
        } else {
            // Named with its table, a column is taken over all of the table's rows, not just those
            // of the current group.
            rs = table(n.text.left(dot), n.line);
            column = rs->fieldIndex(n.text.mid(dot + 1));
            if (column < 0)
                fail(m_data.source, n.line, QStringLiteral("table \"%1\" has no column \"%2\"").arg(n.text.left(dot), n.text.mid(dot + 1)));
            begin = 0;
            end = rs->RecordCount();
        }
        if (n.function == QLatin1String("count"))
            return end - begin;

        double sum = 0;
        int count = 0;
        std::optional<double> lo, hi;
        QVariant loValue, hiValue;
        for (int r = begin; r < end; ++r) {
            const QVariant v = rs->value(r, column);
            if (const auto x = numberOf(v)) {
                sum += *x;
                // Only numbers are counted, so an average leaves the other rows out: 10, a blank
                // and 20 give 30 / 2 = 15, not 10.
                ++count;
                // The value as it was read is kept beside the number, so the result is shown in
                // its own type and format.
                if (!lo || *x < *lo) { lo = x; loValue = v; }
                if (!hi || *x > *hi) { hi = x; hiValue = v; }
            } else if (!v.isNull() && (n.function == QLatin1String("min") || n.function == QLatin1String("max"))) {
                // Dates and texts compare as values.
                if (loValue.isNull() || QVariant::compare(v, loValue) == QPartialOrdering::Less) loValue = v;
                if (hiValue.isNull() || QVariant::compare(v, hiValue) == QPartialOrdering::Greater) hiValue = v;
            }
        }
        // Without a number in the rows the sum is 0, while the average, the least and the greatest
        // have no value and show as blank.
        if (n.function == QLatin1String("sum"))
            return sum;
        if (n.function == QLatin1String("avg"))
            return count > 0 ? QVariant(sum / count) : QVariant();
        return n.function == QLatin1String("min") ? loValue : hiValue;
    }

    // How far one running total has come: the loop and group it belongs to, the last row added and
    // the sum up to there.
    struct RunState {
        const db::Recordset* rs = nullptr;
        int begin = 0;
        int row = -1;
        double sum = 0;
    };

    const TemplateData& m_data;
    std::vector<Scope> m_scopes;
    QStringList m_pendingAnchors;
    // Keyed by the address of the node, which holds because the caller's tree stays in place for
    // the whole expansion.
    std::unordered_map<const TemplateNode*, RunState> m_running;
    bool m_rowsMarked = false;
};

} // namespace

namespace {

// A label right before a value in a page band ("Hospital No. 00012350", "Adm #
// 269001B"): the label runs back from the value to the last tag, no-break space
// or line start; its blanks and the blank before the value become no-break
// spaces, so a line that wraps never parts them. Of a longer text, only its last
// word keeps with the value.
QString labelKeptWithValue(const QString& text)
{
    constexpr qsizetype kLabel = 24;   // characters: longer is a sentence, not a label
    static const QLatin1String nbsp("&nbsp;");
    // Without a blank at the end the text does not stand apart from the value, and there is
    // nothing to keep together.
    if (text.isEmpty() || text.back() != QLatin1Char(' '))
        return text;
    // lastIndexOf() gives -1 when there is no such character, so the label then starts at 0.
    qsizetype start = std::max(text.lastIndexOf(QLatin1Char('>')), text.lastIndexOf(QLatin1Char('\n'))) + 1;
    if (const qsizetype entity = text.lastIndexOf(nbsp, -1, Qt::CaseInsensitive); entity >= 0)
        start = std::max(start, entity + nbsp.size());
    const QString piece = text.mid(start);
    const QString label = piece.simplified();
    // A "<" after the last ">" means that the text ends inside a tag, so the value is part of an
    // attribute, where the blanks must stay as they are.
    if (label.isEmpty() || label.contains(QLatin1Char('<')))
        return text;
    const qsizetype lead = piece.indexOf(label.front());
    // "Hospital No. " becomes "Hospital&nbsp;No.&nbsp;". A text of more than 24 characters keeps
    // its ordinary blanks and can still wrap; only the blank before the value is changed.
    const QString kept = label.size() <= kLabel ? QString(label).replace(QLatin1Char(' '), nbsp) : label;
    return text.left(start) + piece.left(lead) + kept + nbsp;
}

void keepLabelsWithValues(TemplateNode& n)
{
    using K = TemplateNode::Kind;
    for (auto* nodes : {&n.children, &n.elseChildren}) {
        // Looks at each node together with its right neighbour. The bound is written as i + 1 <
        // size(), as size() - 1 would wrap round for an empty list.
        for (size_t i = 0; i + 1 < nodes->size(); ++i) {
            TemplateNode& text = *(*nodes)[i];
            switch ((*nodes)[i + 1]->kind) {
            case K::Value: case K::Expr: case K::Aggregate: case K::Running: case K::PageSum:
                if (text.kind == K::Text)
                    text.text = labelKeptWithValue(text.text);
                break;
            default:
                break;
            }
        }
        for (const auto& c : *nodes)
            keepLabelsWithValues(*c);
    }
}

} // namespace

std::shared_ptr<const TemplateNode> compileTemplate(const QString& text, const QString& source,
                                                    int firstLine, bool allowPageNumbers)
{
    // The bands' labels are changed while the tree is still open to writing; the caller gets it as
    // const.
    NodePtr root = Compiler(text, source, firstLine, allowPageNumbers).run();
    // The page bands say whose paper it is, and their lines wrap where a name is long.
    if (allowPageNumbers)
        keepLabelsWithValues(*root);
    return root;
}

QString expandTemplate(const TemplateNode& root, const TemplateData& data)
{
    QString out;
    out.reserve(4096);
    // Each call has its own expander, so scopes, running totals and waiting anchors do not pass
    // from one expansion of the tree to the next.
    Expander(data).run(root, out);
    return out;
}

QString displayText(const QVariant& value, const QString& format)
{
    if (value.isNull())
        return {};
    // A given format decides alone; the rules by type below are for values without one.
    if (!format.isEmpty())
        return text::Format(value, format);
    switch (value.typeId()) {
    case QMetaType::QDate:
        return text::serverDate(value.toDate());
    case QMetaType::QDateTime: {
        // As the system shows a date: without a time when it has none.
        const QDateTime dt = value.toDateTime();
        return dt.time() == QTime(0, 0) ? text::serverDate(dt.date()) : text::serverDateTime(dt);
    }
    case QMetaType::Double: case QMetaType::Float: {
        const double d = value.toDouble();
        // Below 1e15 a whole number fits qint64 with room to spare, so 12.0 is shown as "12".
        // Others get 15 significant digits, which hides the binary remainder: 0.1 + 0.2 is shown
        // as 0.3.
        if (std::isfinite(d) && std::abs(d) < 1e15 && d == std::trunc(d))
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

QString unbreakable(const QVariant& value, QString text)
{
    if (!text.contains(QLatin1Char(' ')))
        return text;
    // Texts that read as a date, a time or an amount: "07:42 AM", "03/10/2026 07:42 AM".
    static const QRegularExpression dateOrTime(
        QStringLiteral("^[0-9][0-9/:.,-]*( [0-9][0-9/:.,-]*)*( ?[AaPp][Mm])?$"));
    // Dates and numbers are known by their type, so each of their blanks may be replaced. Text has
    // to look like one: "12 tablets" starts with a digit but does not match, so it keeps its blank
    // and can wrap.
    switch (value.typeId()) {
    case QMetaType::QDate: case QMetaType::QDateTime: case QMetaType::QTime:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Int: case QMetaType::LongLong:
    case QMetaType::UInt: case QMetaType::ULongLong:
        break;
    default:
        // The text holds a blank, as checked above, so it is not empty and front() may be read.
        if (!text.front().isDigit() || !dateOrTime.match(text.trimmed()).hasMatch())
            return text;
    }
    text.replace(QLatin1Char(' '), QChar(QChar::Nbsp));
    return text;
}

QString continuedHeading(const QString& headingHtml)
{
    static const QRegularExpression anchor(QStringLiteral("<a name=\"[^\"]*\"></a>"));
    static const QRegularExpression cellEnd(QStringLiteral("</(td|th|p|div|h[1-6])\\s*>"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString html = headingHtml;
    // The copy is shown again on later pages, so it must not repeat anchor names that stand in the
    // body already.
    html.remove(anchor);
    // The words go in before the first closing tag, so they stand in the first cell: "<td>Ward
    // A</td><td>12</td>" becomes "<td>Ward A (continued)</td><td>12</td>".
    const auto m = cellEnd.match(html);
    const QString mark = QStringLiteral(" (continued)");
    if (m.hasMatch())
        html.insert(m.capturedStart(), mark);
    else
        html += mark;
    return html;
}

// Walks the tree and adds to names as it goes, repeats included. usesPageRows is only ever set,
// not cleared, so the caller has to start it at false.
void collectValueNames(const TemplateNode& root, QStringList& names, bool& usesPageRows)
{
    using K = TemplateNode::Kind;
    switch (root.kind) {
    case K::Value:
        names << root.text;
        break;
    case K::Expr: case K::If:
        root.expr->collectNames(names);
        break;
    case K::PageSum: case K::Continued:
        usesPageRows = true;
        break;
    default:
        break;
    }
    for (const auto& c : root.children)
        collectValueNames(*c, names, usesPageRows);
    for (const auto& c : root.elseChildren)
        collectValueNames(*c, names, usesPageRows);
}

// Searches depth first in the order of the template, so an outer loop is found before those inside
// it. An empty result means that no loop was found.
QString firstLoopTable(const TemplateNode& root)
{
    if (root.kind == TemplateNode::Kind::Rows)
        return root.text;
    for (const auto& c : root.children) {
        const QString t = firstLoopTable(*c);
        if (!t.isEmpty())
            return t;
    }
    return {};
}

} // namespace reporting
