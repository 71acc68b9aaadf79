#include "Template.h"

#include "ReportError.h"
#include "platform/text/Dates.h"
#include "platform/text/Format.h"
#include "platform/text/Val.h"

#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace reporting {

namespace {

using NodePtr = std::shared_ptr<TemplateNode>;

[[noreturn]] void fail(const QString& source, int line, const QString& message)
{
    throw ReportError(QStringLiteral("%1:%2: %3").arg(source).arg(line).arg(message));
}

bool isName(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_ ]*(\\.[A-Za-z_][A-Za-z0-9_ ]*)?$"));
    return re.match(s).hasMatch();
}

// Splits "name|format" at the first bar.
void splitFormat(const QString& tag, QString& name, QString& format)
{
    const int bar = tag.indexOf(QLatin1Char('|'));
    if (bar < 0) {
        name = tag.trimmed();
        format.clear();
    } else {
        name = tag.left(bar).trimmed();
        format = tag.mid(bar + 1).trimmed();
    }
}

class Compiler {
public:
    Compiler(const QString& text, const QString& source, int firstLine, bool allowPages)
        : m_text(text), m_source(source), m_line(firstLine), m_allowPages(allowPages) {}

    NodePtr run()
    {
        auto root = std::make_shared<TemplateNode>();
        root->kind = TemplateNode::Kind::Sequence;
        root->line = m_line;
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
                return word;
            }
            if (tag.compare(QLatin1String("else"), Qt::CaseInsensitive) == 0) {
                if (!elseAllowed)
                    fail(m_source, tagLine, QStringLiteral("{{else}} outside {{#if}}"));
                return QStringLiteral("else");
            }
            if (tag.startsWith(QLatin1Char('#'))) {
                parseBlock(out, rows, tag.mid(1).trimmed(), tagLine);
                continue;
            }
            out.push_back(parseSimple(tag, tagLine));
        }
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
        n->line = m_line;
        out.push_back(n);
        m_line += int(s.count(QLatin1Char('\n')));
    }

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
            parseInto(n->children, n.get(), QStringLiteral("rows"));
        } else if (word == QLatin1String("header") || word == QLatin1String("footer") || word == QLatin1String("empty")) {
            if (!rows)
                fail(m_source, line, QStringLiteral("{{#%1}} belongs directly inside {{#rows}}").arg(word));
            n->kind = word == QLatin1String("header") ? TemplateNode::Kind::Header
                    : word == QLatin1String("footer") ? TemplateNode::Kind::Footer
                                                      : TemplateNode::Kind::Empty;
            n->text = rest;
            if (!rest.isEmpty()) {
                if (n->kind == TemplateNode::Kind::Empty)
                    fail(m_source, line, QStringLiteral("{{#empty}} takes no name"));
                bool known = false;
                for (const QString& g : rows->groupBy)
                    known = known || g.compare(rest, Qt::CaseInsensitive) == 0;
                if (!known)
                    fail(m_source, line, QStringLiteral("\"%1\" is not a group of this loop (add \"by %1\" to {{#rows}})").arg(rest));
            }
            parseInto(n->children, nullptr, word);
        } else if (word == QLatin1String("if")) {
            n->kind = TemplateNode::Kind::If;
            n->text = rest;
            if (!isName(rest))
                fail(m_source, line, QStringLiteral("{{#if}} needs a name"));
            // Group sections belong directly to their loop, never inside a condition.
            if (parseInto(n->children, nullptr, QStringLiteral("if"), true) == QLatin1String("else"))
                parseInto(n->elseChildren, nullptr, QStringLiteral("if"));
        } else {
            fail(m_source, line, QStringLiteral("unknown block {{#%1}}").arg(word));
        }
        out.push_back(n);
    }

    NodePtr parseSimple(const QString& tag, int line)
    {
        auto n = std::make_shared<TemplateNode>();
        n->line = line;
        QString head, format;
        splitFormat(tag, head, format);
        n->format = format;
        const int sp = head.indexOf(QLatin1Char(' '));
        const QString word = (sp < 0 ? head : head.left(sp)).toLower();
        const QString rest = sp < 0 ? QString() : head.mid(sp + 1).trimmed();

        if (word == QLatin1String("page") || word == QLatin1String("pages")) {
            if (!m_allowPages)
                fail(m_source, line, QStringLiteral("{{%1}} belongs in the page header or footer").arg(word));
            n->kind = word == QLatin1String("page") ? TemplateNode::Kind::PageNumber : TemplateNode::Kind::PageCount;
        } else if (word == QLatin1String("subreport")) {
            if (!isName(rest))
                fail(m_source, line, QStringLiteral("{{subreport}} needs a name"));
            n->kind = TemplateNode::Kind::Subreport;
            n->text = rest;
        } else if (word == QLatin1String("count") && (rest.isEmpty() || isName(rest))) {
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

struct Scope {
    QString table;
    const db::Recordset* rs = nullptr;
    int begin = 0;
    int end = 0;
    int row = -1;   // the row whose fields the names read
};

std::optional<double> numberOf(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    switch (v.typeId()) {
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Short: case QMetaType::UShort:
        return v.toDouble();
    case QMetaType::QString:
        return text::toNumber(v.toString());
    default:
        return std::nullopt;
    }
}

QString escape(const QString& s)
{
    QString out = s.toHtmlEscaped();
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
    return out;
}

class Expander {
public:
    explicit Expander(const TemplateData& data) : m_data(data) {}

    void run(const TemplateNode& node, QString& out) { write(node, out); }

private:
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
            out += escape(displayText(lookup(n.text, n.line), n.format));
            break;
        case K::Aggregate:
            out += escape(displayText(aggregate(n), n.format));
            break;
        case K::PageNumber:
            out += kPageNumberMark;
            break;
        case K::PageCount:
            out += kPageCountMark;
            break;
        case K::Subreport:
            if (!m_data.subreport)
                fail(m_data.source, n.line, QStringLiteral("subreports cannot be used here"));
            out += m_data.subreport(n.text, n.line);
            break;
        case K::If:
            writeAll(truthy(lookup(n.text, n.line)) ? n.children : n.elseChildren, out);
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
        for (const auto& t : m_data.tables)
            if (t.first.compare(name, Qt::CaseInsensitive) == 0)
                return t.second;
        fail(m_data.source, line, QStringLiteral("the report has no table \"%1\"").arg(name));
    }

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
                int level = 0;
                for (int i = 0; i < levels; ++i)
                    if (n.groupBy[i].compare(c->text, Qt::CaseInsensitive) == 0)
                        level = i + 1;
                (c->kind == TemplateNode::Kind::Header ? headers : footers)[level].push_back(c.get());
            } else if (c->kind == TemplateNode::Kind::Empty) {
                empties.push_back(c.get());
            } else {
                detail.push_back(c.get());
            }
        }

        // brk[r]: the outermost level (1-based) at which row r starts a new group;
        // levels + 1 when it continues every group of the row before.
        std::vector<int> brk(rowCount + 1, 1);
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

        m_scopes.push_back({n.text, rs, 0, rowCount, rowCount > 0 ? 0 : -1});
        for (const auto* h : headers[0])
            writeAll(h->children, out);
        if (rowCount == 0)
            for (const auto* e : empties)
                writeAll(e->children, out);

        for (int r = 0; r < rowCount; ++r) {
            for (int l = brk[r]; l <= levels; ++l) {
                m_scopes.push_back({n.text, rs, r, gEnd[l][r], r});
                if (m_data.groups && m_data.anchorCounter) {
                    GroupMark mark;
                    mark.anchor = QStringLiteral("hemo-group-%1").arg(++*m_data.anchorCounter);
                    mark.label = displayText(rs->value(r, groupCols[l - 1]));
                    mark.level = l - 1;
                    m_data.groups->append(mark);
                    m_pendingAnchors << mark.anchor;
                }
                QString header;
                for (const auto* h : headers[l])
                    writeAll(h->children, header);
                out += placeAnchor(header);
                m_scopes.pop_back();
            }
            m_scopes.push_back({n.text, rs, gBegin[levels][r], gEnd[levels][r], r});
            if (m_pendingAnchors.isEmpty()) {
                for (const auto* d : detail)
                    write(*d, out);
            } else {
                QString row;
                for (const auto* d : detail)
                    write(*d, row);
                out += placeAnchor(row);
            }
            m_scopes.pop_back();
            const int next = r + 1 < rowCount ? brk[r + 1] : 1;
            for (int l = levels; l >= next; --l) {
                m_scopes.push_back({n.text, rs, gBegin[l][r], r + 1, r});
                for (const auto* f : footers[l])
                    writeAll(f->children, out);
                m_scopes.pop_back();
            }
        }
        if (rowCount > 0)
            m_scopes.back().row = rowCount - 1;
        for (const auto* f : footers[0])
            writeAll(f->children, out);
        m_scopes.pop_back();
    }

    // The group tree finds a group's page by an anchor at the start of its header's
    // first cell or paragraph (or of its first row's, when the group has no header).
    QString placeAnchor(const QString& header)
    {
        if (m_pendingAnchors.isEmpty() || header.trimmed().isEmpty())
            return header;
        QString anchor;
        for (const QString& a : std::as_const(m_pendingAnchors))
            anchor += QStringLiteral("<a name=\"%1\"></a>").arg(a);
        m_pendingAnchors.clear();
        static const QRegularExpression firstBox(QStringLiteral("<(td|th|p|div|h[1-6]|li)\\b[^>]*>"),
                                                 QRegularExpression::CaseInsensitiveOption);
        const auto m = firstBox.match(header);
        if (!m.hasMatch())
            return anchor + header;
        return header.left(m.capturedEnd()) + anchor + header.mid(m.capturedEnd());
    }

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
        if (n.function == QLatin1String("count") && !n.text.isEmpty()) {
            rs = table(n.text, n.line);
            return rs->RecordCount();
        }
        if (n.text.isEmpty() || dot < 0) {
            // The innermost loop whose table has the column (any loop for count).
            for (auto it = m_scopes.rbegin(); it != m_scopes.rend() && !rs; ++it) {
                const int c = n.text.isEmpty() ? 0 : it->rs->fieldIndex(n.text);
                if (c >= 0) {
                    rs = it->rs;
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
                ++count;
                if (!lo || *x < *lo) { lo = x; loValue = v; }
                if (!hi || *x > *hi) { hi = x; hiValue = v; }
            } else if (!v.isNull() && (n.function == QLatin1String("min") || n.function == QLatin1String("max"))) {
                // Dates and texts compare as values.
                if (loValue.isNull() || QVariant::compare(v, loValue) == QPartialOrdering::Less) loValue = v;
                if (hiValue.isNull() || QVariant::compare(v, hiValue) == QPartialOrdering::Greater) hiValue = v;
            }
        }
        if (n.function == QLatin1String("sum"))
            return sum;
        if (n.function == QLatin1String("avg"))
            return count > 0 ? QVariant(sum / count) : QVariant();
        return n.function == QLatin1String("min") ? loValue : hiValue;
    }

    static bool truthy(const QVariant& v)
    {
        if (v.isNull())
            return false;
        if (const auto x = numberOf(v))
            return *x != 0;
        if (v.typeId() == QMetaType::Bool)
            return v.toBool();
        if (v.typeId() == QMetaType::QDate)
            return v.toDate().isValid();
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().isValid();
        return !v.toString().trimmed().isEmpty();
    }

    const TemplateData& m_data;
    std::vector<Scope> m_scopes;
    QStringList m_pendingAnchors;
};

} // namespace

std::shared_ptr<const TemplateNode> compileTemplate(const QString& text, const QString& source,
                                                    int firstLine, bool allowPageNumbers)
{
    return Compiler(text, source, firstLine, allowPageNumbers).run();
}

QString expandTemplate(const TemplateNode& root, const TemplateData& data)
{
    QString out;
    out.reserve(4096);
    Expander(data).run(root, out);
    return out;
}

QString displayText(const QVariant& value, const QString& format)
{
    if (value.isNull())
        return {};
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

} // namespace reporting
