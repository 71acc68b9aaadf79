// A report's data as a workbook. The body is expanded once more with every
// value marked (its data and format kept aside) and every loop's row, group
// heading and total anchored; its paragraphs and tables are read for its lists
// (nested ones too) and for the labels and values of its form: each list
// becomes a sheet of one heading row, its rows, and under them what the paper
// prints besides (totals, sentences); the form a sheet of a label and its value
// a row. The paper's page headings, "(continued)" rows and group headings stay
// on the paper.
#include "DataSheet.h"

#include "ExportFile.h"
#include "ReportError.h"

#include <QRegularExpression>

#include <xlsxwriter.h>

#include <cerrno>
#include <clocale>
#include <locale.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

namespace reporting {

namespace {

// --- What a cell holds ------------------------------------------------------

// A cell's text read for its marks: the text shown, and what of it the report
// wrote around its values.
struct Marked {
    QString shown;          // as the paper shows it
    QString before;         // the text before the first value
    QString literal;        // all the text outside the values
    int values = 0;
    int first = -1;         // the first value's place among the SheetValues
    QString firstShown;
};

Marked read(QStringView text)
{
    Marked m;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != kSheetValueStart) {
            m.shown += text[i];
            m.literal += text[i];
            if (m.values == 0)
                m.before += text[i];
            continue;
        }
        const qsizetype mid = text.indexOf(kSheetValueText, i);
        const qsizetype end = mid < 0 ? -1 : text.indexOf(kSheetValueEnd, mid);
        if (end < 0)
            break;
        const QString shown = text.mid(mid + 1, end - mid - 1).toString();
        if (m.values++ == 0) {
            m.first = text.mid(i + 1, mid - i - 1).toInt();
            m.firstShown = shown;
        }
        m.shown += shown;
        i = end;
    }
    return m;
}

// A paragraph's lines, a value that holds several kept whole.
QStringList linesOf(const QString& text)
{
    QStringList out{QString()};
    bool inValue = false;
    for (const QChar c : text) {
        if (c == kSheetValueStart)
            inValue = true;
        else if (c == kSheetValueEnd)
            inValue = false;
        if (c == QLatin1Char('\n') && !inValue)
            out << QString();
        else
            out.last() += c;
    }
    return out;
}

// A text as a cell holds it: no-break spaces are the paper's, not the data's.
QString plain(QString text)
{
    text.replace(QChar(QChar::Nbsp), QLatin1Char(' '));
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& l : lines)
        l = l.simplified();
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines.join(QLatin1Char('\n'));
}

bool hasLetter(const QString& s)
{
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.isLetter(); });
}

// A label as the report writes it before its value: "Hospital No.", "Patient:".
QString labelText(QString s)
{
    s = plain(s);
    while (s.endsWith(QLatin1Char(':')))
        s.chop(1);
    return s.trimmed();
}

struct Typed {
    enum Kind { Blank, Text, Number, Date } kind = Blank;
    QString text;
    double number = 0;      // a number, or a date's serial (days from 12/30/1899)
    QString format;         // the number format of a number or a date
};

// Whether two cells hold the same, shown alike.
bool sameValue(const Typed& a, const Typed& b)
{
    return a.kind == b.kind && a.text == b.text && a.number == b.number && a.format == b.format;
}

double serial(const QDate& d, const QTime& t = QTime(0, 0))
{
    return double(QDate(1899, 12, 30).daysTo(d)) + t.msecsSinceStartOfDay() / 86400000.0;
}

// A report's format of a date as the spreadsheet writes it (the two read alike);
// empty when it shows no part of a date or a time.
QString dateFormat(const QString& format)
{
    static const QRegularExpression parts(QStringLiteral("[dmyhs]"), QRegularExpression::CaseInsensitiveOption);
    return parts.match(format).hasMatch() ? format : QString();
}

QString numberFormat(const QString& format)
{
    return format.contains(QLatin1Char('0')) || format.contains(QLatin1Char('#')) ? format : QString();
}

// Whether a label or a heading names a code or a number that counts nothing
// ("Hospital No.", "Ref. #", "Item Code"): its value stays text.
bool namesACode(const QString& label)
{
    static const QRegularExpression code(QStringLiteral("(\\bNo\\b|#|\\bCode\\b|\\bRef\\b|\\bSlip\\b|\\bID\\b|Num)"),
                                         QRegularExpression::CaseInsensitiveOption);
    return code.match(label).hasMatch();
}

// A text the paper shows as a date, a time, a date-time, a measure or
// (right-aligned) an amount, read back; any other text as it is. `label` is
// what the paper writes over or before it.
Typed fromText(const QString& shown, bool right, const QString& label = {})
{
    Typed out;
    out.text = plain(shown);
    if (out.text.isEmpty())
        return out;
    // Noon as the paper writes it: a time, still read "12:00 NN".
    static const QRegularExpression noon(QStringLiteral("^12:([0-5]\\d)\\s*NN$"));
    if (const auto m = noon.match(out.text); m.hasMatch()) {
        out.kind = Typed::Date;
        out.number = serial(QDate(1899, 12, 30), QTime(12, m.captured(1).toInt()));
        out.format = QStringLiteral("hh:mm \"NN\"");
        return out;
    }
    static const QRegularExpression when(QStringLiteral(
        "^(?:(\\d{1,2})/(\\d{1,2})/(\\d{4}))?\\s*(?:(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*([AaPp][Mm])?)?$"));
    if (const auto m = when.match(out.text); m.hasMatch()) {
        const bool hasDate = !m.captured(1).isEmpty(), hasTime = !m.captured(4).isEmpty();
        const QDate date(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
        int hour = m.captured(4).toInt();
        const QString half = m.captured(7).toUpper();
        if (half == QLatin1String("PM") && hour < 12)
            hour += 12;
        else if (half == QLatin1String("AM") && hour == 12)
            hour = 0;
        const QTime time(hour, m.captured(5).toInt(), m.captured(6).toInt());
        if ((hasDate || hasTime) && (!hasDate || date.isValid()) && (!hasTime || time.isValid())
            && (hasTime || half.isEmpty())) {
            out.kind = Typed::Date;
            out.number = (hasDate ? serial(date) : 0) + (hasTime ? serial(QDate(1899, 12, 30), time) : 0);
            QString f = hasDate ? QStringLiteral("mm/dd/yyyy") : QString();
            if (hasTime) {
                f += (hasDate ? QStringLiteral(" ") : QString()) + QStringLiteral("hh:mm")
                   + (m.captured(6).isEmpty() ? QString() : QStringLiteral(":ss"))
                   + (half.isEmpty() ? QString() : QStringLiteral(" AM/PM"));
            }
            out.format = f;
            return out;
        }
    }
    static const QRegularExpression amount(QStringLiteral("^\\(?-?[0-9][0-9,]*(\\.[0-9]+)?\\)?$"));
    // A measure (a weight, a pressure, a rate, an age, a result): a decimal, a
    // grouped amount or a short whole number, where no code is meant.
    static const QRegularExpression measure(
        QStringLiteral("^-?(?:(?:0|[1-9][0-9]*)\\.[0-9]+|[0-9]{1,3}(?:,[0-9]{3})+(?:\\.[0-9]+)?|0|[1-9][0-9]{0,4})$"));
    if ((right && amount.match(out.text).hasMatch()) || (!namesACode(label) && measure.match(out.text).hasMatch())) {
        QString digits = out.text;
        digits.remove(QLatin1Char(',')).remove(QLatin1Char('(')).remove(QLatin1Char(')'));
        bool ok = false;
        const double v = digits.toDouble(&ok);
        if (ok) {
            out.kind = Typed::Number;
            out.number = out.text.startsWith(QLatin1Char('(')) ? -v : v;
            const qsizetype dot = digits.indexOf(QLatin1Char('.'));
            out.format = out.text.contains(QLatin1Char(',')) ? QStringLiteral("#,##0") : QStringLiteral("0");
            if (dot >= 0)
                out.format += QLatin1Char('.') + QString(digits.size() - dot - 1, QLatin1Char('0'));
            return out;
        }
    }
    out.kind = Typed::Text;
    return out;
}

// A value of the data in its own type, in the format the paper shows it.
Typed fromValue(const SheetValue& v, const QString& shown, bool right, const QString& label = {})
{
    Typed out;
    if (v.value.isNull() || plain(shown).isEmpty())
        return out;
    switch (v.value.typeId()) {
    case QMetaType::QDate:
        out.kind = Typed::Date;
        out.number = serial(v.value.toDate());
        out.format = dateFormat(v.format);
        if (out.format.isEmpty())
            out.format = QStringLiteral("mm/dd/yyyy");
        return out;
    case QMetaType::QDateTime: {
        const QDateTime dt = v.value.toDateTime();
        out.kind = Typed::Date;
        out.format = dateFormat(v.format);
        // Shown as a day, it is that day (a day's heading from its first line's time).
        static const QRegularExpression time(QStringLiteral("[hs]"), QRegularExpression::CaseInsensitiveOption);
        out.number = out.format.isEmpty() || time.match(out.format).hasMatch() ? serial(dt.date(), dt.time())
                                                                                : serial(dt.date());
        if (out.format.isEmpty())
            out.format = dt.time() == QTime(0, 0) ? QStringLiteral("mm/dd/yyyy") : QStringLiteral("mm/dd/yyyy hh:mm:ss AM/PM");
        return out;
    }
    case QMetaType::QTime:
        out.kind = Typed::Date;
        out.number = serial(QDate(1899, 12, 30), v.value.toTime());
        out.format = dateFormat(v.format);
        if (out.format.isEmpty())
            out.format = QStringLiteral("hh:mm:ss AM/PM");
        return out;
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Int: case QMetaType::LongLong:
    case QMetaType::UInt: case QMetaType::ULongLong: case QMetaType::Short: case QMetaType::UShort:
        out.kind = Typed::Number;
        out.number = v.value.toDouble();
        out.format = numberFormat(v.format);
        return out;
    case QMetaType::Bool:
        out.kind = Typed::Text;
        out.text = plain(shown);
        return out;
    default:
        return fromText(shown, right, label);
    }
}

Typed typed(const Marked& m, const QList<SheetValue>& values, bool right, const QString& label = {})
{
    if (m.values == 1 && m.literal.trimmed().isEmpty() && m.first >= 0 && m.first < values.size())
        return fromValue(values[m.first], m.firstShown, right, label);
    return fromText(m.shown, right, label);
}

// --- The document ------------------------------------------------------------

struct DocCell {
    QString text;   // with the values' marks
    bool right = false;
    int column = 0;
};

struct DocRow {
    QList<DocCell> cells;
    bool heading = false;   // a heading row of its table
    QString loop;           // a loop's row: its table
    bool other = false;     // a loop's total, or what it says when empty
    int totalLevel = -1;    // a total: the level of the group it totals (0 the loop's own)
    int group = 0;          // a group's heading: its level
    QString groupColumn;
};

struct DocItem {
    bool isTable = false;
    QString text;           // a paragraph's, lines joined by '\n'
    int headingLevel = 0;
    QList<DocRow> rows;
    int columns = 0;
    bool nested = false;    // a table inside another's cell (a form laid out in a table)
};

// The body's HTML read for its paragraphs and tables, as the rich text lays them
// out: a paragraph a block (its line breaks '\n'), a table its rows of cells (a
// cell spanning columns once, at its first; a short row filled out with empty
// cells), a table inside a cell after the table it stands in. Reports write a
// few tags only, and a text document takes seconds to build for a list of
// thousands of rows: the reader takes the tags themselves.
class BodyReader {
public:
    explicit BodyReader(QStringView html) : m_html(html) {}

    QList<DocItem> items()
    {
        for (qsizetype i = 0; i < m_html.size();) {
            if (m_html[i] != QLatin1Char('<')) {
                const qsizetype next = m_html.indexOf(QLatin1Char('<'), i);
                text(m_html.mid(i, (next < 0 ? m_html.size() : next) - i));
                i = next < 0 ? m_html.size() : next;
                continue;
            }
            if (m_html.mid(i, 4) == QLatin1String("<!--")) {
                const qsizetype end = m_html.indexOf(QLatin1String("-->"), i + 4);
                i = end < 0 ? m_html.size() : end + 3;
                continue;
            }
            i = tag(i);
        }
        endBlock();
        while (!m_tables.empty())
            endTable();
        return m_out;
    }

private:
    struct Table {
        DocItem item;
        bool inHead = false;
        bool rowOpen = false;
        bool cellOpen = false;
        int column = 0;                 // the next cell's column in the open row
        Qt::Alignment cellAlign;        // the open cell's, for its blocks
        bool cellAligned = false;       // its first block with text has set the cell's alignment
        QStringList anchors;            // the open row's first cell's
        QList<DocItem> inner;           // the tables inside its cells, each followed by its own
        QList<int> ends;                // where each row's cells end
    };

    static bool isBlock(QStringView name)
    {
        static const QStringList blocks{QStringLiteral("p"), QStringLiteral("div"), QStringLiteral("h1"),
                                        QStringLiteral("h2"), QStringLiteral("h3"), QStringLiteral("h4"),
                                        QStringLiteral("h5"), QStringLiteral("h6"), QStringLiteral("li"),
                                        QStringLiteral("ul"), QStringLiteral("ol"), QStringLiteral("hr"),
                                        QStringLiteral("center"), QStringLiteral("blockquote"), QStringLiteral("pre")};
        return blocks.contains(name);
    }

    static QString attribute(QStringView attrs, QLatin1String name)
    {
        for (qsizetype i = 0; i < attrs.size();) {
            while (i < attrs.size() && !attrs[i].isLetter())
                ++i;
            const qsizetype start = i;
            while (i < attrs.size() && (attrs[i].isLetterOrNumber() || attrs[i] == QLatin1Char('-')))
                ++i;
            const QStringView key = attrs.mid(start, i - start);
            while (i < attrs.size() && attrs[i].isSpace())
                ++i;
            QStringView value;
            if (i < attrs.size() && attrs[i] == QLatin1Char('=')) {
                ++i;
                while (i < attrs.size() && attrs[i].isSpace())
                    ++i;
                if (i < attrs.size() && (attrs[i] == QLatin1Char('"') || attrs[i] == QLatin1Char('\''))) {
                    const QChar quote = attrs[i];
                    const qsizetype end = attrs.indexOf(quote, i + 1);
                    value = attrs.mid(i + 1, (end < 0 ? attrs.size() : end) - i - 1);
                    i = end < 0 ? attrs.size() : end + 1;
                } else {
                    const qsizetype from = i;
                    while (i < attrs.size() && !attrs[i].isSpace())
                        ++i;
                    value = attrs.mid(from, i - from);
                }
            }
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value.toString();
            if (key.isEmpty())
                ++i;
        }
        return {};
    }

    // The alignment an element sets for its text: its align, its style's
    // text-align, or the classes of the reports' style sheet that set one.
    static std::optional<Qt::Alignment> alignment(QStringView attrs)
    {
        QString align = attribute(attrs, QLatin1String("align")).toLower();
        if (attrs.contains(QLatin1String("text-align"), Qt::CaseInsensitive)) {
            static const QRegularExpression textAlign(QStringLiteral("text-align\\s*:\\s*(\\w+)"),
                                                      QRegularExpression::CaseInsensitiveOption);
            if (const auto m = textAlign.match(attribute(attrs, QLatin1String("style"))); m.hasMatch())
                align = m.captured(1).toLower();
        }
        if (align.isEmpty()) {
            const QStringList classes = attribute(attrs, QLatin1String("class")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            for (const QString& c : classes)
                if (c == QLatin1String("num") || c == QLatin1String("right"))
                    align = QStringLiteral("right");
                else if (c == QLatin1String("center"))
                    align = c;
        }
        if (align == QLatin1String("right"))
            return Qt::AlignRight;
        if (align == QLatin1String("center"))
            return Qt::AlignHCenter;
        if (align == QLatin1String("left"))
            return Qt::AlignLeft;
        return std::nullopt;
    }

    // Reads the tag at i; returns where the text after it starts.
    qsizetype tag(qsizetype i)
    {
        qsizetype end = i + 1;
        for (QChar quote; end < m_html.size(); ++end) {
            const QChar c = m_html[end];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                quote = c;
            } else if (c == QLatin1Char('>')) {
                break;
            }
        }
        QStringView inside = m_html.mid(i + 1, end - i - 1);
        const bool closing = inside.startsWith(QLatin1Char('/'));
        if (closing)
            inside = inside.mid(1);
        qsizetype n = 0;
        while (n < inside.size() && (inside[n].isLetterOrNumber()))
            ++n;
        const QString name = inside.left(n).toString().toLower();
        const QStringView attrs = inside.mid(n);
        const qsizetype after = end < m_html.size() ? end + 1 : end;
        if (name == QLatin1String("style") || name == QLatin1String("head") || name == QLatin1String("title")) {
            if (!closing) {
                const qsizetype close = m_html.indexOf(QStringLiteral("</%1").arg(name), after, Qt::CaseInsensitive);
                return close < 0 ? m_html.size() : close;
            }
            return after;
        }
        if (name == QLatin1String("br")) {
            m_block += QLatin1Char('\n');
            m_space = false;
        } else if (name == QLatin1String("a")) {
            if (!closing && cell())
                if (const QString a = attribute(attrs, QLatin1String("name")); !a.isEmpty() && cell()->rowOpen
                                                                                && cell()->item.rows.last().cells.size() == 1)
                    cell()->anchors << a;
        } else if (name == QLatin1String("table")) {
            endBlock();
            if (closing)
                endTable();
            else
                m_tables.emplace_back().item.isTable = true;
        } else if (name == QLatin1String("td") || name == QLatin1String("th")) {
            tableCell(closing, attrs);
        } else if (name == QLatin1String("tr") || name == QLatin1String("thead")) {
            tablePart(closing, name);
        } else if (isBlock(name)) {
            block(closing, name, attrs);
        }
        return after;
    }

    Table* cell() { return m_tables.empty() ? nullptr : &m_tables.back(); }

    void block(bool closing, const QString& name, QStringView attrs)
    {
        endBlock();
        if (closing) {
            if (!m_aligns.empty())
                m_aligns.pop_back();
            return;
        }
        if (name.size() == 2 && name[0] == QLatin1Char('h') && name[1].isDigit())
            m_level = name[1].digitValue();
        if (name == QLatin1String("hr"))
            return;
        const auto a = alignment(attrs);
        m_aligns.push_back(a ? *a : m_aligns.empty() ? std::optional<Qt::Alignment>() : m_aligns.back());
    }

    void tablePart(bool closing, const QString& name)
    {
        if (m_tables.empty())
            return;
        Table& t = m_tables.back();
        if (name == QLatin1String("thead")) {
            t.inHead = !closing;
            return;
        }
        if (name != QLatin1String("tr"))
            return;
        endCell();
        t.rowOpen = false;
        if (closing)
            return;
        DocRow row;
        row.heading = t.inHead;
        t.item.rows << row;
        t.ends << 0;
        t.rowOpen = true;
        t.column = 0;
        t.anchors.clear();
    }

    void tableCell(bool closing, QStringView attrs)
    {
        if (m_tables.empty())
            return;
        Table& t = m_tables.back();
        endCell();
        if (closing)
            return;
        if (!t.rowOpen)
            tablePart(false, QStringLiteral("tr"));
        DocCell c;
        c.column = t.column;
        bool ok = false;
        const int span = attribute(attrs, QLatin1String("colspan")).toInt(&ok);
        t.column += ok && span > 1 ? span : 1;
        t.item.columns = std::max(t.item.columns, t.column);
        t.ends.last() = t.column;
        t.item.rows.last().cells << c;
        t.cellOpen = true;
        t.cellAligned = false;
        const auto a = alignment(attrs);
        t.cellAlign = a ? *a : Qt::AlignLeft;
        m_aligns.clear();
        m_level = 0;
    }

    void endCell()
    {
        Table& t = m_tables.back();
        if (!t.cellOpen)
            return;
        endBlock();
        t.cellOpen = false;
        DocRow& row = t.item.rows.last();
        if (row.cells.size() == 1) {
            // The loop's anchors in the row's first cell say what the row is.
            const QString groupPrefix = QLatin1String(kSheetGroupAnchor), rowPrefix = QLatin1String(kSheetRowAnchor);
            for (const QString& a : std::as_const(t.anchors)) {
                if (a.startsWith(QLatin1String(kSheetOtherAnchor))) {
                    row.other = true;
                    if (a.size() > int(qstrlen(kSheetOtherAnchor)))
                        row.totalLevel = a.mid(int(qstrlen(kSheetOtherAnchor)) + 1).toInt();
                } else if (a.startsWith(rowPrefix)) {
                    row.loop = a.mid(rowPrefix.size());
                } else if (a.startsWith(groupPrefix)) {
                    const QString rest = a.mid(groupPrefix.size());
                    row.group = rest.section(QLatin1Char('-'), 0, 0).toInt();
                    row.groupColumn = rest.section(QLatin1Char('-'), 1);
                }
            }
        }
    }

    void endTable()
    {
        if (m_tables.empty())
            return;
        endCell();
        Table t = std::move(m_tables.back());
        m_tables.pop_back();
        // The rich text's table is a grid: a short row has empty cells to its end.
        for (qsizetype k = 0; k < t.item.rows.size(); ++k)
            for (int c = t.ends[k]; c < t.item.columns; ++c) {
                DocCell empty;
                empty.column = c;
                t.item.rows[k].cells << empty;
            }
        t.item.nested = !m_tables.empty();
        if (m_tables.empty()) {
            m_out << t.item;
            m_out += t.inner;
        } else {
            m_tables.back().inner << t.item;
            m_tables.back().inner += t.inner;
        }
    }

    void text(QStringView raw)
    {
        Table* t = cell();
        if (t && !t->cellOpen)
            return;   // between a table's rows and cells
        for (qsizetype i = 0; i < raw.size(); ++i) {
            const QChar c = raw[i];
            if (c == QLatin1Char(' ') || c == QLatin1Char('\n') || c == QLatin1Char('\t') || c == QLatin1Char('\r')) {
                m_space = !m_block.isEmpty() && !m_block.endsWith(QLatin1Char('\n'));
                continue;
            }
            if (m_space)
                m_block += QLatin1Char(' ');
            m_space = false;
            if (c == QLatin1Char('&')) {
                const qsizetype semi = raw.indexOf(QLatin1Char(';'), i);
                if (semi > i && semi - i <= 10) {
                    if (const QChar e = entity(raw.mid(i + 1, semi - i - 1)); !e.isNull()) {
                        m_block += e;
                        i = semi;
                        continue;
                    }
                }
            }
            m_block += c;
        }
    }

    static QChar entity(QStringView name)
    {
        if (name.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const uint code = name.size() > 1 && (name[1] == QLatin1Char('x') || name[1] == QLatin1Char('X'))
                                ? name.mid(2).toUInt(&ok, 16)
                                : name.mid(1).toUInt(&ok);
            return ok && code < 0x10000 ? QChar(char16_t(code)) : QChar();
        }
        static const std::map<QString, QChar> named{
            {QStringLiteral("nbsp"), QChar(QChar::Nbsp)}, {QStringLiteral("amp"), QLatin1Char('&')},
            {QStringLiteral("lt"), QLatin1Char('<')},     {QStringLiteral("gt"), QLatin1Char('>')},
            {QStringLiteral("quot"), QLatin1Char('"')},   {QStringLiteral("apos"), QLatin1Char('\'')}};
        const auto it = named.find(name.toString());
        return it == named.end() ? QChar() : it->second;
    }

    void endBlock()
    {
        QString t = std::move(m_block);
        m_block.clear();
        m_space = false;
        const int level = std::exchange(m_level, 0);
        while (t.endsWith(QLatin1Char(' ')))
            t.chop(1);
        Table* table = cell();
        if (!table) {
            if (t.isEmpty())
                return;
            DocItem item;
            item.text = t;
            item.headingLevel = level;
            m_out << item;
            return;
        }
        if (!table->cellOpen || t.isEmpty())
            return;
        DocCell& c = table->item.rows.last().cells.last();
        if (!table->cellAligned && !t.trimmed().isEmpty()) {
            const auto own = m_aligns.empty() ? std::optional<Qt::Alignment>() : m_aligns.back();
            c.right = ((own ? *own : table->cellAlign) & Qt::AlignRight) != 0;
            table->cellAligned = true;
        }
        c.text += (c.text.isEmpty() ? QString() : QStringLiteral("\n")) + t;
    }

    QStringView m_html;
    QList<DocItem> m_out;
    std::vector<Table> m_tables;
    QString m_block;        // the open block's text
    bool m_space = false;   // a blank is owed before the next character
    int m_level = 0;        // the open block's heading level
    std::vector<std::optional<Qt::Alignment>> m_aligns;   // the open blocks' inside the open cell
};

// --- The sheets -------------------------------------------------------------

struct Sheet {
    QString name;
    QStringList headings;
    QList<QList<Typed>> rows;
    /// What the paper prints under the list besides its rows: its totals and
    /// subtotals, another loop's lines, what it says when it has none.
    QList<QList<Typed>> below;
};

// The fields of a line that labels its values: "Reason: DIALYZER NOT USED",
// "HGB: 12.5 &nbsp; HCT: 36", "Bath: Bicarbonate; Incorporation: 1". A label is
// the words before a colon back to a no-break space, a semicolon or a comma; its
// value (the text with its marks) runs to the next label. A label that no value
// follows (one not written: "Bath: ; Incorporation: 1") is a field of its own,
// its value empty. Empty when the line has none.
std::vector<std::pair<QString, QString>> labelledFields(const QString& line)
{
    struct Field {
        QString label;
        qsizetype from = -1;        // its value's start; -1 when it has none
        qsizetype labelFrom = 0;    // its label's
    };
    std::vector<Field> fields;
    const auto separator = [](QChar c) {
        return c == QChar(QChar::Nbsp) || c == QLatin1Char(';') || c == QLatin1Char(',') || c == QLatin1Char('\n');
    };
    // The labels in the paper's words from `from` to `to`; a value at `to` belongs to the last.
    const auto labelsIn = [&](qsizetype from, qsizetype to, bool valueFollows) {
        for (qsizetype a = from; a < to;) {
            qsizetype b = a;
            while (b < to && !separator(line[b]))
                ++b;
            if (plain(line.mid(a, b - a)).endsWith(QLatin1Char(':'))) {
                qsizetype start = a;
                while (start < b && !line[start].isLetterOrNumber())
                    ++start;
                const QString label = labelText(line.mid(start, b - start));
                const bool labelsValue = valueFollows && plain(line.mid(b, to - b)).isEmpty();
                if (hasLetter(label))
                    fields.push_back({label, labelsValue ? to : -1, start});
            }
            a = b + 1;
        }
    };
    qsizetype literal = 0;   // where the text since the last value starts
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] != kSheetValueStart)
            continue;
        labelsIn(literal, i, true);
        const qsizetype end = line.indexOf(kSheetValueEnd, i);
        if (end < 0) {
            literal = line.size();   // a mark cut short: nothing after it is read
            break;
        }
        i = end;
        literal = end + 1;
    }
    labelsIn(literal, line.size(), false);
    std::vector<std::pair<QString, QString>> out;
    for (size_t k = 0; k < fields.size(); ++k) {
        if (fields[k].from < 0) {
            out.emplace_back(fields[k].label, QString());
            continue;
        }
        const qsizetype to = k + 1 < fields.size() ? fields[k + 1].labelFrom : line.size();
        QString value = line.mid(fields[k].from, to - fields[k].from);
        // What separates it from the next label is no part of it.
        while (!value.isEmpty() && (value.back().isSpace() || value.back() == QLatin1Char(';') || value.back() == QLatin1Char(',')))
            value.chop(1);
        out.emplace_back(fields[k].label, value);
    }
    return out;
}

bool hasWord(const QString& s)
{
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

// A measure printed with its unit ("61.2 kgs.", "97 %", "14 ms/cm"): the number
// and the unit, for a number cell whose label names the unit.
std::optional<std::pair<Typed, QString>> withUnit(const QString& text, const QList<SheetValue>& values, const QString& label)
{
    const Marked m = read(text);
    if (m.values != 1 || !plain(m.before).isEmpty())
        return std::nullopt;
    const QString unit = plain(m.literal);
    static const QRegularExpression shape(QStringLiteral("^(%|[A-Za-z]{1,5}\\.|[A-Za-z]{1,5}/[A-Za-z]{1,5})$"));
    if (!shape.match(unit).hasMatch())
        return std::nullopt;
    Marked alone = m;
    alone.literal.clear();
    const Typed number = typed(alone, values, false, label);
    if (number.kind != Typed::Number)
        return std::nullopt;
    return std::make_pair(number, unit);
}

// A text of the paper as the cells of a row: what reads as one value (a value
// alone, a date and a time side by side, an amount) one cell; a date or a time
// among words a cell of its own between theirs ("Total of", 03/10/2026, "(5 lines)"),
// so that no date hides inside a text. Punctuation alone between values is dropped.
QList<Typed> pieces(const QString& text, const QList<SheetValue>& values, bool right, const QString& label = {})
{
    const Marked whole = read(text);
    const Typed one = typed(whole, values, right, label);
    if (whole.values == 0 || one.kind != Typed::Text)
        return {one};
    QList<Typed> out;
    QString pending;   // the marked text since the last date
    const auto flush = [&] {
        const Marked m = read(pending);
        if (hasWord(m.shown))
            out << typed(m, values, false);
        pending.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != kSheetValueStart) {
            pending += text[i];
            continue;
        }
        const qsizetype end = text.indexOf(kSheetValueEnd, i);
        if (end < 0)
            break;
        const QString mark = text.mid(i, end + 1 - i);
        const Marked m = read(mark);
        const Typed t = typed(m, values, false);
        if (t.kind == Typed::Date) {
            flush();
            out << t;
        } else {
            pending += mark;
        }
        i = end;
    }
    flush();
    if (out.size() <= 1)
        return {one};
    return out;
}

// A group's heading as the columns it fills before the list's own: "Slip C7022K",
// "Item: 21001 DIALYZER (PC)", "ADMISSION DATE: 03/10/2026" (the label before the
// values names them), a heading of several labelled values a column each
// ("Slip: KS503 - Patient: NAVARRO, JOSE P. - Date: 03/10/2026 07:50 AM"), a
// date among words a column of its own.
QList<std::pair<QString, Typed>> groupFields(const DocRow& r, const QList<SheetValue>& values)
{
    const auto cell = std::find_if(r.cells.begin(), r.cells.end(),
                                   [](const DocCell& c) { return !plain(read(c.text).shown).isEmpty(); });
    const QString text = cell == r.cells.end() ? r.cells.first().text : cell->text;
    const Marked m = read(text);
    const QString label = labelText(m.before);
    const bool colon = plain(m.before).endsWith(QLatin1Char(':')) && hasLetter(label);
    // A value stands alone in its field when only punctuation joins it to the next.
    const auto valueOf = [&](const QString& field) {
        const Marked f = read(field);
        return f.values == 1 && !hasWord(f.literal) ? QList<Typed>{fromValue(values.value(f.first), f.firstShown, false)}
                                                    : pieces(field, values, false);
    };
    QList<std::pair<QString, Typed>> out;
    const auto add = [&](const QString& title, const QList<Typed>& cells) {
        for (qsizetype k = 0; k < cells.size(); ++k)
            out.append({k == 0 || cells[k].kind != Typed::Date ? title : QStringLiteral("Date"), cells[k]});
    };
    if (colon) {
        for (const auto& [name, field] : labelledFields(text))
            add(name, valueOf(field));
        return out;
    }
    if (m.values == 1 && hasLetter(label) && labelText(m.literal) == label) {
        add(label, {fromValue(values.value(m.first), m.firstShown, false)});
        return out;
    }
    const QList<Typed> cells = m.values == 1 && m.literal.trimmed().isEmpty()
                                 ? QList<Typed>{fromValue(values.value(m.first), m.firstShown, false)}
                                 : pieces(text, values, false);
    add(cells.value(0).kind == Typed::Date ? QStringLiteral("Date") : r.groupColumn, cells);
    return out;
}

// A count the paper writes as a number and what it counts ("3 patients", "7 items"):
// the words a label, the number a number cell after it.
std::optional<std::pair<Typed, Typed>> countOf(const Marked& m, const QList<SheetValue>& values)
{
    if (m.values != 1 || !plain(m.before).isEmpty() || m.first < 0 || m.first >= values.size())
        return std::nullopt;
    static const QRegularExpression words(QStringLiteral("^[A-Za-z]+( [A-Za-z]+)*$"));
    const QString what = plain(m.literal);
    const Typed number = fromValue(values[m.first], m.firstShown, true);
    if (!words.match(what).hasMatch() || number.kind != Typed::Number)
        return std::nullopt;
    Typed label;
    label.kind = Typed::Text;
    label.text = what;
    return std::make_pair(label, number);
}

// What the paper prints under a list besides its rows, as a row of the sheet:
// each value under the column it stands under on paper, its label beside it (a
// right-aligned label against the value it names, another where the paper starts
// it). `offset`: the columns of the groups' values before the list's own.
QList<Typed> belowRow(const DocRow& r, int columns, int offset, const QList<SheetValue>& values,
                      const std::map<int, Typed>& groupValues)
{
    QList<Typed> out(offset + columns);
    // A subtotal names its group as the group's rows do.
    for (const auto& [col, value] : groupValues)
        if (col < out.size())
            out[col] = value;
    bool any = false;
    for (qsizetype k = 0; k < r.cells.size(); ++k) {
        const DocCell& c = r.cells[k];
        const Marked m = read(c.text);
        if (plain(m.shown).isEmpty())
            continue;
        const int last = (k + 1 < r.cells.size() ? r.cells[k + 1].column : columns) - 1;
        qsizetype col = c.right ? offset + last : c.column == 0 ? 0 : offset + c.column;
        // "TOTAL PATIENTS: 4": the label, then its value.
        QList<Typed> cells;
        const auto fields = labelledFields(c.text);
        if (fields.size() == 1 && m.values > 0 && m.values == read(fields[0].second).values
            && !hasWord(labelText(m.before).remove(fields[0].first))) {
            Typed label;
            label.kind = Typed::Text;
            label.text = fields[0].first;
            cells << label << pieces(fields[0].second, values, c.right, fields[0].first);
        } else if (const auto count = countOf(m, values)) {
            cells << count->first << count->second;
        } else {
            cells = pieces(c.text, values, c.right);
        }
        // ("Total of 12/12/2026 (5 lines)": the day stands in its group's column already.)
        cells.removeIf([&](const Typed& t) {
            return t.kind == Typed::Date && std::any_of(groupValues.begin(), groupValues.end(), [&](const auto& g) {
                       return sameValue(g.second, t);
                   });
        });
        // What the paper writes around a value reads as one label, the value after it.
        QList<Typed> labelled;
        for (const Typed& t : std::as_const(cells)) {
            if (t.kind == Typed::Text && !labelled.isEmpty() && labelled.first().kind == Typed::Text) {
                labelled.first().text += QLatin1Char(' ') + t.text;
                continue;
            }
            if (t.kind == Typed::Text)
                labelled.prepend(t);
            else
                labelled << t;
        }
        for (const Typed& t : std::as_const(labelled)) {
            while (col < out.size() && out[col].kind != Typed::Blank)
                ++col;
            if (col >= out.size())
                out.resize(col + 1);
            out[col++] = t;
            any = true;
        }
    }
    return any ? out : QList<Typed>{};
}

// A list: its heading row, the values of its groups' headings before its own
// columns, its loop's rows; under them what the paper prints besides its rows.
Sheet listSheet(const DocItem& table, const QString& loop, const QList<SheetValue>& values)
{
    Sheet s;
    QStringList headings(table.columns);
    for (const DocRow& r : table.rows)
        if (r.heading)
            for (const DocCell& c : r.cells)
                headings[c.column] = plain(read(c.text).shown);
    // The groups' columns by level and place in the heading (level * kFields + place).
    constexpr int kFields = 100;
    std::map<int, QString> groupTitles;
    std::map<int, Typed> current;
    QList<std::pair<std::map<int, Typed>, QList<Typed>>> rows;
    QList<std::pair<const DocRow*, std::map<int, Typed>>> under;   // and the groups they total
    for (const DocRow& r : table.rows) {
        if (!r.heading && r.group == 0 && (r.other || r.loop != loop)) {
            std::map<int, Typed> groups;
            if (r.totalLevel > 0)
                groups.insert(current.begin(), current.lower_bound((r.totalLevel + 1) * kFields));
            under.append({&r, groups});
            continue;
        }
        if (r.group > 0 && !r.cells.isEmpty()) {
            current.erase(current.lower_bound(r.group * kFields), current.end());
            const auto fields = groupFields(r, values);
            for (qsizetype k = 0; k < fields.size() && k < kFields; ++k) {
                const int key = r.group * kFields + int(k);
                if (!groupTitles.count(key))
                    groupTitles[key] = fields[k].first;
                current[key] = fields[k].second;
            }
            continue;
        }
        // The loop's rows; in a table no loop writes, its rows that show values.
        if (r.heading || r.other || r.loop != loop)
            continue;
        QList<Typed> cells(table.columns);
        bool any = false;
        for (const DocCell& c : r.cells) {
            const Marked m = read(c.text);
            cells[c.column] = typed(m, values, c.right, headings[c.column]);
            any = any || (cells[c.column].kind != Typed::Blank && (!loop.isEmpty() || m.values > 0));
        }
        if (any)
            rows.append({current, cells});
    }
    // A group's value that a column of its rows shows already needs no column of its own.
    const auto shownInRow = [&rows, &table](int key) {
        for (int c = 0; c < table.columns; ++c) {
            const bool same = std::all_of(rows.begin(), rows.end(), [&](const auto& r) {
                const auto g = r.first.find(key);
                return g == r.first.end() || sameValue(g->second, r.second[c]);
            });
            if (same)
                return c;
        }
        return -1;
    };
    std::vector<int> keys;
    std::map<int, int> shownAt;   // a group's value shown in a column of the rows: that column
    for (const auto& [key, title] : groupTitles) {
        if (const int c = shownInRow(key); c >= 0) {
            shownAt[key] = c;
            continue;
        }
        keys.push_back(key);
        s.headings << title;
    }
    const int offset = int(keys.size());
    s.headings += headings;
    for (const auto& [groups, cells] : std::as_const(rows)) {
        QList<Typed> row;
        for (const int key : keys) {
            const auto it = groups.find(key);
            row << (it == groups.end() ? Typed() : it->second);
        }
        s.rows << row + cells;
    }
    for (const auto& [r, groups] : std::as_const(under)) {
        std::map<int, Typed> byColumn;
        for (const auto& [key, value] : groups) {
            const auto kept = std::find(keys.begin(), keys.end(), key);
            if (kept != keys.end())
                byColumn[int(kept - keys.begin())] = value;
            else if (const auto shown = shownAt.find(key); shown != shownAt.end())
                byColumn[offset + shown->second] = value;
        }
        if (const QList<Typed> row = belowRow(*r, table.columns, offset, values, byColumn); !row.isEmpty())
            s.below << row;
    }
    return s;
}

// A text without the rules drawn for a signature ("______").
QString withoutRules(QString text)
{
    static const QRegularExpression rule(QStringLiteral("_{3,}"));
    return text.remove(rule);
}

// The labels and values outside the lists, in the order the paper shows them:
// a row of a label and its value each; a section's heading, or a line of the
// paper's own words that labels nothing, a row of its own.
class Form {
public:
    void add(const QString& label, const Typed& value, const QString& unit = {})
    {
        add(label, QList<Typed>{value}, unit);
    }
    /// A label and its values; a measure's unit goes in its label ("Weight (kgs.)").
    void add(const QString& label, const QList<Typed>& values, const QString& unit = {})
    {
        if (label.isEmpty() && std::all_of(values.begin(), values.end(), [](const Typed& v) { return v.kind == Typed::Blank; }))
            return;
        Typed l;
        l.kind = label.isEmpty() ? Typed::Blank : Typed::Text;
        l.text = unit.isEmpty() ? label : QStringLiteral("%1 (%2)").arg(label, unit);
        m_rows << QList<Typed>{l} + values;
        m_sections << m_section;
        m_labels << label;
    }
    void words(const QString& text)
    {
        const QString t = labelText(withoutRules(text));
        if (!hasLetter(t))
            return;
        Typed l;
        l.kind = Typed::Text;
        l.text = t;
        m_rows << QList<Typed>{l};
        m_sections << QString();
        m_labels << QString();
    }
    /// A section's heading: a row of its own, and what its labels stand under.
    void section(const QString& text)
    {
        words(text);
        m_section = labelText(text);
    }
    /// The section of the labels that follow (none: empty).
    void setSection(const QString& name) { m_section = name; }
    bool isEmpty() const { return m_rows.isEmpty(); }
    Sheet sheet() const
    {
        // A label that two sections use ("COND" of the safety checks and of the
        // dialysate, a weight before and after, one of them not written) names
        // its section too, so that each row says which it is.
        std::map<QString, int> uses;
        for (const QString& label : m_labels)
            if (!label.isEmpty())
                ++uses[label];
        QList<QList<Typed>> rows = m_rows;
        for (qsizetype r = 0; r < rows.size(); ++r)
            if (!m_labels[r].isEmpty() && uses[m_labels[r]] > 1 && !m_sections[r].isEmpty())
                rows[r][0].text = m_sections[r] + QStringLiteral(": ") + rows[r][0].text;
        return Sheet{{}, {}, rows, {}};
    }

private:
    QList<QList<Typed>> m_rows;
    QStringList m_sections;   // each row's
    QStringList m_labels;     // each row's label as the paper writes it (empty: words, no label)
    QString m_section;
};

// The labelled values of one line, a row each (labelledFields). False when
// the line has none.
bool addLabelled(Form& form, const QString& line, const QList<SheetValue>& values)
{
    const auto fields = labelledFields(line);
    for (const auto& [label, value] : fields) {
        if (value.isEmpty())
            form.add(label, Typed());
        else if (const auto measure = withUnit(value, values, label))
            form.add(label, measure->first, measure->second);
        else
            form.add(label, pieces(value, values, false, label));
    }
    return !fields.empty();
}

// A cell's lines that are no label of the values on them: a value between the
// lines of a signature ("______", the name, "Prepared by") under the caption
// under it (else the one above); a line of words alone as it is.
void addLines(Form& form, const QString& text, const QList<SheetValue>& values)
{
    const QStringList lines = linesOf(text);
    // A signature: a rule with the name and its caption.
    const auto isRule = [](const QString& l) { return l.contains(QLatin1String("___")) && !hasLetter(l); };
    const qsizetype rule = std::find_if(lines.begin(), lines.end(), isRule) - lines.begin();
    const bool signature = rule < lines.size();
    // The caption under the rule may come from the data (the doctor's title) when a name stands over it.
    qsizetype valueCaption = -1;
    if (signature && rule + 1 < lines.size()) {
        const Marked under = read(lines[rule + 1]);
        const bool named = std::any_of(lines.begin(), lines.begin() + rule, [](const QString& l) { return read(l).values > 0; });
        if (named && under.values > 0 && !hasLetter(under.literal) && hasLetter(under.shown))
            valueCaption = rule + 1;
    }
    const auto caption = [&](qsizetype i) {
        const Marked m = read(lines[i]);
        return (m.values == 0 || i == valueCaption) && hasLetter(m.shown) ? labelText(withoutRules(m.shown)) : QString();
    };
    QList<bool> used(lines.size(), false);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Marked m = read(lines[i]);
        if (m.values == 0 || i == valueCaption || addLabelled(form, lines[i], values))
            continue;
        QString label;
        if (signature && !hasLetter(m.literal)) {
            // The nearest caption below (past the signature's rule), else above.
            for (const int step : {1, -1}) {
                for (qsizetype j = i + step; label.isEmpty() && j >= 0 && j < lines.size() && (read(lines[j]).values == 0 || j == valueCaption);
                     j += step)
                    if (!used[j] && !caption(j).isEmpty()) {
                        label = caption(j);
                        used[j] = true;
                    }
                if (!label.isEmpty())
                    break;
            }
        }
        form.add(label, pieces(lines[i], values, false, label));
        used[i] = true;
    }
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (!used[i] && (read(lines[i]).values == 0 || i == valueCaption))
            form.words(read(lines[i]).shown);
}

// A row of a form: each label cell and the value cell after it; a cell of
// "Label: value"; a label that no value follows (a signature's caption). A
// label with its colon that no value of its own follows ("UFG:" beside
// "Dialysis No.: 1003") names a value not written: an empty cell beside it.
void addFormRow(Form& form, const DocRow& r, const QList<SheetValue>& values)
{
    QString label;
    bool colon = false;   // the label ends with one
    const auto unwritten = [&] {
        if (colon)
            form.add(label, Typed());
        else if (!label.isEmpty())
            form.words(label);
        label.clear();
        colon = false;
    };
    for (const DocCell& c : r.cells) {
        const Marked m = read(c.text);
        const QString shown = plain(m.shown);
        if (m.values == 0) {
            unwritten();
            // A label is a line of words; what stands on several lines is words of the paper's own.
            const auto fields = labelledFields(c.text);
            if (fields.size() > 1 && !shown.contains(QLatin1Char('\n'))) {
                for (const auto& field : fields)
                    form.add(field.first, Typed());
            } else if (!shown.isEmpty() && (shown.contains(QLatin1Char('\n')) || !hasLetter(shown))) {
                addLines(form, c.text, values);
            } else if (!shown.isEmpty()) {
                label = labelText(shown);
                colon = shown.endsWith(QLatin1Char(':'));
            }
            continue;
        }
        const QString literal = plain(m.literal);
        const bool oneValue = !(literal.contains(QLatin1Char('\n')) && hasLetter(literal));
        // A value cell with a label of its own leaves the label before it without one.
        if (!label.isEmpty() && colon && hasLetter(labelText(m.before)) && !labelledFields(c.text).empty())
            unwritten();
        if (!label.isEmpty())
            form.add(label, oneValue ? pieces(c.text, values, c.right, label) : QList<Typed>{fromText(m.shown, c.right, label)});
        else if (!addLabelled(form, c.text, values))
            addLines(form, c.text, values);
        label.clear();
        colon = false;
    }
    unwritten();
}

// A table no loop writes whose row of headings stands over rows of values
// alone (a monitoring grid, a list of events): the heading row's place, else -1.
int gridHeading(const DocItem& table)
{
    const auto valuesOnly = [](const DocRow& r) {
        return std::all_of(r.cells.begin(), r.cells.end(), [](const DocCell& c) {
            const Marked m = read(c.text);
            return plain(m.literal).isEmpty();
        }) && std::any_of(r.cells.begin(), r.cells.end(), [](const DocCell& c) { return read(c.text).values > 0; });
    };
    for (int h = 0; h < table.rows.size(); ++h) {
        const DocRow& r = table.rows[h];
        const bool headings = r.cells.size() >= 2 && std::all_of(r.cells.begin(), r.cells.end(), [](const DocCell& c) {
            const Marked m = read(c.text);
            return m.values == 0 && hasLetter(m.shown);
        });
        if (!headings)
            continue;
        int under = 0;
        for (int k = h + 1; k < table.rows.size() && valuesOnly(table.rows[k]) && table.rows[k].cells.size() == r.cells.size(); ++k)
            ++under;
        // One row under its headings is a form's labels over its values.
        return under >= 2 && h + 1 + under == table.rows.size() ? h : -1;
    }
    return -1;
}

// A name cut at a word to fit `room` characters (a word longer than that is cut).
QString cutAtWord(const QString& name, int room)
{
    if (name.size() <= room)
        return name;
    const qsizetype blank = name.left(room + 1).lastIndexOf(QLatin1Char(' '));
    return (blank > 0 ? name.left(blank) : name.left(room)).trimmed();
}

// A sheet's name as the workbook takes it: 31 characters at most, cut at a word,
// none of []:*?/\, and not the name of another.
QString sheetName(QString name, const QStringList& taken)
{
    static const QRegularExpression bad(QStringLiteral("[\\[\\]:*?/\\\\\n]"));
    name = plain(name).replace(bad, QStringLiteral(" ")).simplified();
    // (A name may neither start nor end with an apostrophe.)
    const auto trimmed = [](QString n) {
        n = n.trimmed();
        while (n.startsWith(QLatin1Char('\'')) || n.endsWith(QLatin1Char('\'')))
            n = n.remove(n.startsWith(QLatin1Char('\'')) ? 0 : n.size() - 1, 1).trimmed();
        return n;
    };
    name = trimmed(cutAtWord(trimmed(name), 31));
    if (name.isEmpty())
        name = QStringLiteral("Data");
    QString out = name;
    for (int n = 2; taken.contains(out, Qt::CaseInsensitive); ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        out = trimmed(cutAtWord(name, 31 - int(suffix.size()))) + suffix;
    }
    return out;
}

QList<Sheet> sheetsOf(const SheetSource& source)
{
    const QList<DocItem> items = BodyReader(source.bodyHtml).items();

    QList<Sheet> lists;
    Form form;
    QString caption;       // the heading right above what follows
    QString formHeading;   // a heading whose paragraph of values follows
    // Words that named nothing that followed them are the form's own.
    const auto keepCaption = [&] {
        if (!caption.isEmpty())
            form.words(caption);
        caption = formHeading = QString();
    };
    for (const DocItem& item : std::as_const(items)) {
        if (!item.isTable) {
            const QString text = item.text;
            const Marked m = read(text);
            if (m.values == 0 && plain(m.shown).isEmpty())
                continue;   // an empty line
            if (item.headingLevel > 0 || m.values == 0) {
                // A heading names the list under it ("HOSPITAL BILL", a section's name)
                // and, when the report wrote it, labels the paragraph of values after it.
                keepCaption();
                if (item.headingLevel == 0) {
                    form.words(m.shown);   // the paper's own words between its values
                    continue;
                }
                caption = plain(m.shown);
                formHeading = m.values == 0 ? labelText(m.shown) : QString();
                continue;
            }
            const QString heading = formHeading;
            const QStringList lines = linesOf(text);
            const bool headingUsed = !heading.isEmpty() && std::any_of(lines.begin(), lines.end(), [](const QString& l) {
                const Marked lm = read(l);
                return lm.values > 0 && lm.literal.trimmed().isEmpty();
            });
            if (!headingUsed)
                keepCaption();
            caption = formHeading = QString();
            for (const QString& line : lines) {
                const Marked l = read(line);
                if (l.values == 0) {
                    form.words(l.shown);
                    continue;
                }
                if (addLabelled(form, line, source.values))
                    continue;
                if (!heading.isEmpty() && l.literal.trimmed().isEmpty())
                    form.add(heading, typed(l, source.values, false, heading));
                else
                    addLines(form, line, source.values);
            }
            continue;
        }
        // The table's list is the rows of the first loop that writes into it (under
        // its heading rows); the rows of another loop there (a bill's totals), and
        // the rows of a table no loop writes, are a form's.
        const bool headed = std::any_of(item.rows.begin(), item.rows.end(), [](const DocRow& r) { return r.heading; });
        // (The list's loop fills the heading's columns; another, under them in cells
        // that span several, is its totals' or its bill's.)
        const auto full = [&](const DocRow& r) { return !r.loop.isEmpty() && (!headed || r.cells.size() == item.columns); };
        const auto first = std::find_if(item.rows.begin(), item.rows.end(), full);
        const QString loop = first == item.rows.end() ? QString() : first->loop;
        // Rows of a label and its value, both from the data (findings), are a form's too.
        const bool pairs = !headed && !loop.isEmpty() && std::all_of(item.rows.begin(), item.rows.end(), [&](const DocRow& r) {
            return r.loop != loop || r.cells.size() == 2;
        });
        // A grid of values under its headings that no loop writes (inside a form) is a list too.
        const int grid = headed || !loop.isEmpty() ? -1 : gridHeading(item);
        if (grid >= 0) {
            // Its title rows above the headings name it ("INTRADIALYTIC EVENTS: Eventful").
            QString name;
            for (int r = 0; r < grid; ++r)
                for (const DocCell& c : item.rows[r].cells) {
                    const Marked m = read(c.text);
                    if (name.isEmpty())
                        name = labelText(m.values > 0 ? m.before : m.shown);
                    if (m.values > 0 && !addLabelled(form, c.text, source.values))
                        addLines(form, c.text, source.values);
                }
            DocItem list = item;
            list.rows = item.rows.mid(grid);
            list.rows.first().heading = true;
            Sheet s = listSheet(list, {}, source.values);
            s.name = !name.isEmpty() ? name : !caption.isEmpty() ? caption : s.headings.join(QLatin1Char(' '));
            lists << s;
            caption = formHeading = QString();
            continue;
        }
        if (headed || (!loop.isEmpty() && !pairs)) {
            Sheet s = listSheet(item, loop, source.values);
            s.name = caption;
            lists << s;
            caption = formHeading = QString();
            continue;
        }
        // A heading over the table names the section its labels stand in ("PRE-HD").
        const QString section = caption;
        keepCaption();
        form.setSection(section);
        // A row of labels over a row of their values alone ("PHYSICIAN'S ORDER" over the order).
        const auto labelsOver = [](const DocRow& r, const DocRow& next) {
            return r.cells.size() >= 2 && next.cells.size() == r.cells.size() && next.loop.isEmpty()
                && std::all_of(r.cells.begin(), r.cells.end(), [](const DocCell& c) {
                       const Marked m = read(c.text);
                       return m.values == 0 && hasLetter(m.shown) && !plain(m.shown).contains(QLatin1Char('\n'));
                   })
                && std::all_of(next.cells.begin(), next.cells.end(), [](const DocCell& c) {
                       const Marked m = read(c.text);
                       return m.values > 0 && plain(m.literal).isEmpty();
                   });
        };
        const auto captions = [](const DocRow& r) {
            return std::all_of(r.cells.begin(), r.cells.end(), [](const DocCell& c) {
                const Marked m = read(c.text);
                return m.values == 0 && hasLetter(m.shown);
            });
        };
        for (qsizetype i = 0; i < item.rows.size(); ++i) {
            const DocRow& r = item.rows[i];
            if (r.heading || r.group > 0)
                continue;
            if (r.loop.isEmpty() && i + 1 < item.rows.size() && labelsOver(r, item.rows[i + 1])) {
                // Over the labels, the headings of the sections they stand in ("SAFETY CHECKS", "DIALYSATE").
                const DocRow* sections = i > 0 && captions(item.rows[i - 1]) ? &item.rows[i - 1] : nullptr;
                const DocRow& next = item.rows[++i];
                for (qsizetype k = 0; k < r.cells.size(); ++k) {
                    const QString label = labelText(read(r.cells[k].text).shown);
                    if (sections)
                        for (const DocCell& c : sections->cells)
                            if (c.column <= r.cells[k].column)
                                form.setSection(labelText(read(c.text).shown));
                    form.add(label, typed(read(next.cells[k].text), source.values, next.cells[k].right, label));
                }
                continue;
            }
            if (pairs && r.loop == loop) {
                const QString label = labelText(read(r.cells[0].text).shown);
                form.add(label, typed(read(r.cells[1].text), source.values, r.cells[1].right, label));
            } else if (r.cells.size() == 1 && item.columns > 1 && read(r.cells[0].text).values == 0) {
                form.section(read(r.cells[0].text).shown);
            } else {
                addFormRow(form, r, source.values);
            }
        }
        caption = formHeading = QString();
    }
    keepCaption();
    QList<Sheet> out = lists;
    if (!form.isEmpty()) {
        Sheet s = form.sheet();
        s.name = lists.isEmpty() ? source.title : QStringLiteral("Particulars");
        out << s;
    }
    if (out.isEmpty())
        out << Sheet{source.title, {}, {}, {}};
    QStringList taken;
    for (Sheet& s : out) {
        // A list under no heading of its own is named by the paper's title.
        s.name = sheetName(s.name.isEmpty() ? source.title : s.name, taken);
        taken << s.name;
    }
    return out;
}

// --- The workbook -------------------------------------------------------------

// The spreadsheet library writes its numbers with the C library's printf, which
// follows the workstation's locale: under a decimal comma 1500.5 would be written
// "1500,5", and a spreadsheet reader refuses the whole file. While a workbook is
// written, its thread writes numbers as "C" does. Per thread (uselocale) rather
// than once for the program (setlocale at start-up): nothing else sees the change,
// every caller of the writer has it (the program, the admin tool, tests), and
// nothing that sets the program's locale later (Qt's application object, a
// desktop theme's toolkit) can take it back.
class CNumbers {
public:
    CNumbers()
    {
        const locale_t base = duplocale(uselocale(locale_t(nullptr)));
        if (!base)
            throw ReportError(QStringLiteral("The workbook cannot be written: the numbers' format cannot be set."));
        m_c = newlocale(LC_NUMERIC_MASK, "C", base);
        if (!m_c) {
            freelocale(base);
            throw ReportError(QStringLiteral("The workbook cannot be written: the numbers' format cannot be set."));
        }
        m_previous = uselocale(m_c);
    }
    ~CNumbers()
    {
        uselocale(m_previous);
        freelocale(m_c);
    }
    CNumbers(const CNumbers&) = delete;
    CNumbers& operator=(const CNumbers&) = delete;

private:
    locale_t m_c{};
    locale_t m_previous{};
};

class Workbook {
public:
    // Made in memory: the drive gets it through an ExportFile, whose failures say why.
    Workbook(const QString& fileName, const SheetSource& source) : m_file(fileName)
    {
        m_memory = ::memfd_create("workbook", MFD_CLOEXEC);
        if (m_memory < 0)
            throw ReportError(QStringLiteral("The file \"%1\" cannot be written: %2.").arg(fileName, ExportFile::cause(errno)));
        m_name = "/proc/self/fd/" + QByteArray::number(m_memory);
        m_book = workbook_new(m_name.constData());
        if (!m_book) {
            ::close(m_memory);
            throw ReportError(QStringLiteral("The file \"%1\" cannot be written.").arg(fileName));
        }
        m_title = source.title.toUtf8();
        m_subject = source.heading.join(QStringLiteral(" - ")).left(250).toUtf8();
        lxw_doc_properties properties{};
        properties.title = m_title.data();
        properties.subject = m_subject.data();
        workbook_set_properties(m_book, &properties);
        // The printed sheet says whose it is, as the paper does.
        QString header = source.heading.isEmpty() ? source.title : source.heading.join(QStringLiteral(" - "));
        header.replace(QLatin1Char('&'), QLatin1String("&&"));
        m_header = (QStringLiteral("&C") + header).left(250).toUtf8();
        m_pageNumbers = source.pageNumbers;
    }
    ~Workbook()
    {
        if (m_book)
            workbook_close(m_book);   // only after a failure; the normal end is close()
        ::close(m_memory);
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    void add(const Sheet& s)
    {
        const QByteArray name = s.name.toUtf8();
        lxw_worksheet* sheet = workbook_add_worksheet(m_book, name.constData());
        if (!sheet)
            throw ReportError(QStringLiteral("The file \"%1\" cannot be written: the sheet \"%2\" is refused.").arg(m_file, s.name));
        std::map<int, int> widths;
        const auto widen = [&widths](int col, const QString& text) {
            int longest = 0;
            for (const QString& line : text.split(QLatin1Char('\n')))
                longest = std::max(longest, int(line.size()));
            widths[col] = std::max(widths[col], longest);
        };
        for (int c = 0; c < s.headings.size(); ++c) {
            if (!s.headings[c].isEmpty())
                worksheet_write_string(sheet, 0, lxw_col_t(c), s.headings[c].toUtf8().constData(), bold());
            widen(c, s.headings[c]);
        }
        // A list's rows under its heading row; a form's from the top.
        const int top = s.headings.isEmpty() ? 0 : 1;
        for (int r = 0; r < s.rows.size(); ++r)
            write(sheet, lxw_row_t(r + top), s.rows[r], widen);
        // Under the list's rows, after an empty row (which ends them), what the paper prints besides them.
        for (int r = 0; r < s.below.size(); ++r)
            write(sheet, lxw_row_t(top + s.rows.size() + 1 + r), s.below[r], widen);
        for (const auto& [col, chars] : widths)
            worksheet_set_column(sheet, lxw_col_t(col), lxw_col_t(col), std::clamp(chars + 2, 8, 60), nullptr);
        if (!s.headings.isEmpty()) {
            worksheet_freeze_panes(sheet, 1, 0);
            worksheet_repeat_rows(sheet, 0, 0);
            if (!s.rows.isEmpty())
                worksheet_autofilter(sheet, 0, 0, lxw_row_t(s.rows.size()), lxw_col_t(s.headings.size() - 1));
        }
        worksheet_set_header(sheet, m_header.constData());
        if (m_pageNumbers)
            worksheet_set_footer(sheet, "&CPage &P of &N");
    }

    template <class Widen>
    void write(lxw_worksheet* sheet, lxw_row_t row, const QList<Typed>& cells, const Widen& widen)
    {
        for (int c = 0; c < cells.size(); ++c) {
            const Typed& t = cells[c];
            switch (t.kind) {
            case Typed::Blank:
                break;
            case Typed::Text:
                worksheet_write_string(sheet, row, lxw_col_t(c), t.text.toUtf8().constData(),
                                       t.text.contains(QLatin1Char('\n')) ? wrapped() : nullptr);
                widen(c, t.text);
                break;
            case Typed::Number: case Typed::Date:
                worksheet_write_number(sheet, row, lxw_col_t(c), t.number, numberFormat(t.format));
                widen(c, t.format.isEmpty() ? QString::number(t.number) : t.format);
                break;
            }
        }
    }

    // The workbook made whole, into `file`.
    void close(ExportFile& file)
    {
        errno = 0;
        const lxw_error err = workbook_close(m_book);
        const int cause = errno;   // the system's answer where the library's call failed
        m_book = nullptr;
        if (err != LXW_NO_ERROR)
            throw ReportError(QStringLiteral("The file \"%1\" cannot be written: the workbook could not be made: %2.")
                                  .arg(m_file, cause ? ExportFile::cause(cause) : QString::fromLatin1(lxw_strerror(err))));
        file.copyFrom(m_memory);
    }

private:
    lxw_format* bold()
    {
        if (!m_bold) {
            m_bold = workbook_add_format(m_book);
            format_set_bold(m_bold);
        }
        return m_bold;
    }
    lxw_format* wrapped()
    {
        if (!m_wrapped) {
            m_wrapped = workbook_add_format(m_book);
            format_set_text_wrap(m_wrapped);
        }
        return m_wrapped;
    }
    lxw_format* numberFormat(const QString& pattern)
    {
        if (pattern.isEmpty())
            return nullptr;
        auto it = m_formats.find(pattern);
        if (it == m_formats.end()) {
            lxw_format* f = workbook_add_format(m_book);
            format_set_num_format(f, pattern.toUtf8().constData());
            it = m_formats.emplace(pattern, f).first;
        }
        return it->second;
    }

    QString m_file;
    QByteArray m_name, m_title, m_subject, m_header;
    bool m_pageNumbers = false;
    int m_memory = -1;
    lxw_workbook* m_book = nullptr;
    lxw_format* m_bold = nullptr;
    lxw_format* m_wrapped = nullptr;
    std::map<QString, lxw_format*> m_formats;
};

} // namespace

void writeDataWorkbook(const QString& fileName, const SheetSource& source)
{
    ExportFile file(fileName);   // a folder that takes no file refuses it before the work
    {
        const CNumbers numbers;   // until the workbook is closed, on success or failure
        Workbook book(fileName, source);
        for (const Sheet& s : sheetsOf(source))
            book.add(s);
        book.close(file);
    }
    file.commit();
}

} // namespace reporting
