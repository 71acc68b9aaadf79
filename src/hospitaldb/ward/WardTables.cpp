/*
 * Builds the description of the loadable tables from the schema's own SQL and the notes in its
 * comments, and checks and converts values by it. describeWardTables reads the steps line by line
 * into Building entries, keeps the tables that carry a --@table note and sorts them by the codes
 * they use; wardTables does this once, and the lookups read its result. For a value, problemWith
 * comes first, and valueOf relies on it having found nothing. textOf turns stored values back into
 * the text form a file uses.
 */
#include "WardTables.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTime>

#include <cmath>

#include "hospitaldb/Schema.h"

namespace hospitaldb {

namespace {

// "VARCHAR(20)", "NUMERIC(14,2)", "SMALLINT": the column's kind and size.
void takeType(WardColumn& col, const QString& declared) {
    // Takes a name and up to two sizes: "numeric(14, 2)" gives NUMERIC, 14 and 2.
    static const QRegularExpression sized(QStringLiteral("^([A-Za-z ]+?)\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\))?$"));
    const auto m = sized.match(declared.trimmed());
    const QString base = m.captured(1).toUpper();
    // Kept in one spelling, upper case and without spaces, because problemOfType compares it with
    // SMALLINT and BIGINT.
    col.type = declared.trimmed().toUpper().remove(u' ');
    // A schema step that changes a column's type comes through here again, and the old sizes must
    // not survive it. Zero stands for no size given, and then no size is checked.
    col.length = col.precision = col.scale = 0;
    if (base == QLatin1String("SMALLINT") || base == QLatin1String("INTEGER") || base == QLatin1String("INT") ||
        base == QLatin1String("BIGINT")) {
        col.kind = WardColumn::Kind::Integer;
    } else if (base == QLatin1String("NUMERIC") || base == QLatin1String("DECIMAL") || base == QLatin1String("REAL") ||
               base == QLatin1String("DOUBLE PRECISION") || base == QLatin1String("FLOAT")) {
        col.kind = WardColumn::Kind::Number;
        col.precision = m.captured(2).toInt();
        col.scale = m.captured(3).toInt();
    } else if (base == QLatin1String("DATE")) {
        col.kind = WardColumn::Kind::Date;
    } else if (base == QLatin1String("TIMESTAMP") || base == QLatin1String("DATETIME")) {
        col.kind = WardColumn::Kind::Timestamp;
    } else {
        // Every type not named above is treated as text, with its first size as the length.
        col.kind = WardColumn::Kind::Text;
        col.length = m.captured(2).toInt();
    }
}

// A table while the schema is being read. Its columns go into `all` first and are copied to
// table.columns only at the end, when the notes and the key are known.
struct Building {
    WardTable table;
    // Set by a --@table note; a table without one is not given out.
    bool marked = false;
    // The key from PRIMARY KEY, used when no --@key note names another.
    QStringList declaredKey;
    QList<WardColumn> all;   // every column, the database's own numbers among them
    // Names in lower case, as describeWardTables looks them up that way.
    QSet<QString> autoNumbered;
};

// "--@column NAME [(needed)] [-> Db..table.Column] [{domain}][: meaning]"
struct ColumnNote {
    QString name, refTable, refColumn, domain, meaning;
    bool needed = false;
};

// The parts must come in the order shown above; a line that has them otherwise gives nothing and
// is passed over like a plain comment. The line must be trimmed first, as the pattern is tied to
// its start and end.
std::optional<ColumnNote> columnNote(const QString& line) {
    static const QRegularExpression note(QStringLiteral(
        "^--@column\\s+(\\w+)(\\s+\\(needed\\))?(?:\\s+->\\s+(\\w+\\.\\.\\w+)\\.(\\w+))?(?:\\s+\\{([^}]*)\\})?\\s*(?::\\s*(.*))?$"));
    const auto m = note.match(line);
    if (!m.hasMatch()) return std::nullopt;
    return ColumnNote{m.captured(1), m.captured(3), m.captured(4), m.captured(5).trimmed(), m.captured(6).trimmed(),
                      m.capturedLength(2) > 0};
}

// Replaces everything an earlier note said of the column, so the last note read wins, and a part
// it leaves out becomes empty. A note for a column the table lacks changes nothing.
void applyNote(Building& b, const ColumnNote& n) {
    for (WardColumn& c : b.all)
        if (c.name.compare(n.name, Qt::CaseInsensitive) == 0) {
            c.meaning = n.meaning;
            c.domain = n.domain;
            c.needed = n.needed;
            c.refTable = n.refTable;
            c.refColumn = n.refColumn;
        }
}

// A column's line inside "create table": "ItemID VARCHAR(20) NOT NULL PRIMARY KEY,".
void takeColumnLine(Building& b, const QString& line) {
    static const QRegularExpression tableKey(QStringLiteral("^PRIMARY\\s+KEY\\s*\\(([^)]*)\\)"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression column(QStringLiteral(
        "^(\\w+)\\s+(AUTOID|[A-Za-z]+(?:\\s+PRECISION)?(?:\\s*\\(\\s*\\d+\\s*(?:,\\s*\\d+\\s*)?\\))?)(.*?),?$"),
        QRegularExpression::CaseInsensitiveOption);
    // Must be tried before the column pattern, which would take "PRIMARY KEY (A, B)" for a column
    // named PRIMARY of type KEY.
    if (const auto k = tableKey.match(line); k.hasMatch()) {
        for (const QString& name : k.captured(1).split(u',')) b.declaredKey << name.trimmed();
        return;
    }
    const auto m = column.match(line);
    // Lines of any other shape inside the statement are passed over.
    if (!m.hasMatch()) return;
    WardColumn c;
    c.name = m.captured(1);
    // In upper case, so that the searches below do not depend on how the schema is written.
    const QString rest = m.captured(3).toUpper();
    // The column is kept so that notes and later steps can find it, and is remembered by name so
    // that it is left out of the loadable ones.
    if (m.captured(2).compare(QLatin1String("AUTOID"), Qt::CaseInsensitive) == 0) {
        b.autoNumbered.insert(c.name.toLower());
        takeType(c, QStringLiteral("INTEGER"));
    } else {
        takeType(c, m.captured(2));
    }
    // A column with a default can be left out of a file, since the database fills it in.
    c.required = rest.contains(QLatin1String("NOT NULL")) && !rest.contains(QLatin1String("DEFAULT"));
    if (rest.contains(QLatin1String("PRIMARY KEY"))) b.declaredKey << c.name;
    b.all << c;
}

// The pointer leads into the list and holds only until a table is appended to it.
Building* findBuilding(QList<Building>& tables, const QString& name) {
    for (Building& b : tables)
        if (b.table.name.compare(name, Qt::CaseInsensitive) == 0) return &b;
    return nullptr;
}

// The masters in the order of their codes (a table after those it finds codes in),
// otherwise in the schema's order.
QList<WardTable> inDependencyOrder(const QList<WardTable>& tables) {
    // Each round places the first table that refers to no table still waiting, then starts again
    // from the front. With A using codes of C, and B and C using none, the order A, B, C becomes
    // B, C, A. The input is copied, as `left` shrinks while it runs.
    QList<WardTable> out, left = tables;
    while (!left.isEmpty()) {
        bool placed = false;
        for (int i = 0; i < left.size(); ++i) {
            bool ready = true;
            for (const WardColumn& c : left[i].columns) {
                // A table that refers to itself would otherwise wait for itself for ever.
                // References to tables outside the list hold nothing back either.
                if (c.refTable.isEmpty() || c.refTable.compare(left[i].name, Qt::CaseInsensitive) == 0) continue;
                for (int j = 0; j < left.size(); ++j)
                    if (j != i && left[j].name.compare(c.refTable, Qt::CaseInsensitive) == 0) ready = false;
            }
            if (ready) {
                out << left.takeAt(i);
                placed = true;
                break;
            }
        }
        if (!placed) out << left.takeFirst();   // codes that refer in a circle: the schema's order
    }
    return out;
}

QString problemOfNumber(const WardColumn& c, const QString& t) {
    // Takes 12, 12. , 12.5 and .5, but no exponent and no comma. The decimals stand in the second
    // group after whole digits and in the third when the point comes first.
    static const QRegularExpression number(QStringLiteral("^[+-]?(?:(\\d+)(?:\\.(\\d*))?|\\.(\\d+))$"));
    const auto m = number.match(t);
    if (!m.hasMatch()) return QStringLiteral("is not a number (digits, a point for decimals)");
    // Without a declared precision, just the form of the number is checked.
    if (c.precision > 0) {
        // Leading zeros use up no digits: for NUMERIC(4,2), 007.50 counts as 7 before the point,
        // where two digits are allowed.
        QString whole = m.captured(1);
        while (whole.size() > 1 && whole.startsWith(u'0')) whole.remove(0, 1);
        // A lone zero counts as no digit, so that 0.5 fits NUMERIC(2,2), which leaves no room
        // before the point.
        if (whole == QLatin1String("0")) whole.clear();
        const QString decimals = m.capturedLength(2) > 0 ? m.captured(2) : m.captured(3);
        if (whole.size() > c.precision - c.scale)
            return QStringLiteral("has more than %1 digits before the point").arg(c.precision - c.scale);
        // Zeros at the end change nothing in the value, so 1.500 passes where two decimals are
        // allowed.
        QString significant = decimals;
        while (significant.endsWith(u'0')) significant.chop(1);
        if (significant.size() > c.scale)
            return c.scale == 0 ? QStringLiteral("takes no decimals")
                                : QStringLiteral("has more than %1 decimals").arg(c.scale);
    }
    return {};
}

QDateTime timestampOf(const QString& t) {
    // Tried in turn until one fits; a form without seconds gives zero seconds. When none fits, the
    // result is invalid, which problemOfType relies on.
    for (const char* form : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-ddTHH:mm"}) {
        const QDateTime d = QDateTime::fromString(t, QLatin1String(form));
        if (d.isValid()) return d;
    }
    return {};
}

// A note's domain in the keeper's words: "0 or 1", "0 to 100", "a time of day ...".
QString domainWords(const QString& domain) {
    if (domain == QLatin1String("hh:mm")) return QStringLiteral("a time of day, hh:mm or hh:mm:ss (17:00)");
    // "0..100" becomes "0 to 100".
    if (const qsizetype dots = domain.indexOf(QLatin1String("..")); dots >= 0)
        return QStringLiteral("%1 to %2").arg(domain.left(dots), domain.mid(dots + 2));
    // "A|B|C" becomes "A, B or C", and a single value stands alone.
    QStringList values = domain.split(u'|');
    const QString last = values.takeLast();
    return values.isEmpty() ? last : values.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

// Why `t`, which the column's type takes, is none of the values its note allows.
QString problemOfDomain(const WardColumn& c, const QString& t) {
    // A column without a domain takes whatever its type takes.
    if (c.domain.isEmpty()) return {};
    bool taken = false;
    if (c.domain == QLatin1String("hh:mm")) {
        taken = QTime::fromString(t, QStringLiteral("HH:mm")).isValid() ||
                QTime::fromString(t, QStringLiteral("HH:mm:ss")).isValid();
    } else if (const qsizetype dots = c.domain.indexOf(QLatin1String("..")); dots >= 0) {
        // Both ends belong to the range: "0..100" takes 0 and 100.
        const double v = t.toDouble();
        taken = v >= c.domain.left(dots).toDouble() && v <= c.domain.mid(dots + 2).toDouble();
    } else {
        // A whole number is compared by its value ("+1" is 1), a text as written.
        const QString value = c.kind == WardColumn::Kind::Integer ? QString::number(t.toLongLong()) : t;
        // One of the listed values must match in full, and for a text upper and lower case count.
        taken = c.domain.split(u'|').contains(value);
    }
    return taken ? QString() : QStringLiteral("is not what it takes (%1)").arg(domainWords(c.domain));
}

QString problemOfType(const WardColumn& c, const QString& text) {
    switch (c.kind) {
    case WardColumn::Kind::Text:
        // Counts code points rather than UTF-16 units, so a character outside the basic plane
        // counts as one and not two. A length of 0 means no limit.
        if (c.length > 0 && text.toUcs4().size() > c.length)
            return QStringLiteral("is longer than the %1 characters it holds").arg(c.length);
        return {};
    case WardColumn::Kind::Integer: {
        // Eighteen digits always fit in 64 bits, so toLongLong below cannot overflow. For BIGINT
        // this is the only limit.
        static const QRegularExpression whole(QStringLiteral("^[+-]?\\d{1,18}$"));
        if (!whole.match(text).hasMatch()) return QStringLiteral("is not a whole number");
        // The limit applies to the size without its sign, so the range taken is -32767 to 32767.
        if (c.type == QLatin1String("SMALLINT") && std::abs(text.toLongLong()) > 32767)
            return QStringLiteral("is beyond the largest number it holds (32767)");
        if (c.type != QLatin1String("BIGINT") && std::abs(text.toLongLong()) > 2147483647LL)
            return QStringLiteral("is beyond the largest number it holds (2147483647)");
        return {};
    }
    case WardColumn::Kind::Number:
        return problemOfNumber(c, text);
    case WardColumn::Kind::Date:
        if (!QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid())
            return QStringLiteral("is not a date written yyyy-mm-dd (2026-01-31)");
        return {};
    case WardColumn::Kind::Timestamp:
        // Uses the same reader as valueOf, so a time accepted here is one that can be converted
        // later.
        if (!timestampOf(text).isValid())
            return QStringLiteral("is not a time written yyyy-mm-dd hh:mm:ss (2026-01-31 14:05:00)");
        return {};
    }
    return {};
}

} // namespace

// The answer is the end of a sentence that checkFile begins with "the value", or empty when
// nothing is wrong. An empty value is judged by `required` alone, never by type or domain. The
// type comes before the domain, whose checks convert the text to numbers.
QString WardColumn::problemWith(const QString& text) const {
    if (text.isEmpty())
        return required ? QStringLiteral("is empty, and every row must give it") : QString();
    const QString ofType = problemOfType(*this, text);
    return ofType.isEmpty() ? problemOfDomain(*this, text) : ofType;
}

QVariant WardColumn::valueOf(const QString& text) const {
    if (text.isEmpty()) return {};
    switch (kind) {
    case Kind::Text: return text;
    case Kind::Integer: return text.toLongLong();
    case Kind::Number: return text.toDouble();
    case Kind::Date: return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    case Kind::Timestamp: return timestampOf(text);
    }
    return text;
}

// Gives each value one written form, whatever type the driver returned it in. loadOne matches keys
// on this text, so a change of form here would make stored rows look new.
QString WardColumn::textOf(const QVariant& stored) const {
    if (stored.isNull()) return {};
    switch (kind) {
    case Kind::Text: return stored.toString();
    case Kind::Integer: return QString::number(stored.toLongLong());
    case Kind::Number: {
        const double v = stored.toDouble();
        if (scale > 0) {
            // Zeros can be cut without harm because a scale above 0 guarantees a point: with scale
            // 2, 100 is written 100.00 and ends as 100, and 2.5 as 2.5.
            QString s = QString::number(v, 'f', scale);
            while (s.endsWith(u'0')) s.chop(1);
            if (s.endsWith(u'.')) s.chop(1);
            // A tiny negative value rounds to -0.00 and is cut to -0, which should read as plain
            // zero.
            return s == QLatin1String("-0") ? QStringLiteral("0") : s;
        }
        // Seventeen significant digits are enough to read back the same double.
        return QString::number(v, 'g', 17);
    }
    case Kind::Date: {
        // A date may arrive as a date, a date with time or text; of text, the first ten characters
        // are the date.
        if (stored.typeId() == QMetaType::QDate) return stored.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        if (stored.typeId() == QMetaType::QDateTime) return stored.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
        return stored.toString().left(10);
    }
    case Kind::Timestamp: {
        // Nineteen characters reach up to the seconds, so a fraction after them is dropped. Text
        // that cannot be read as a time is returned as it stands.
        QDateTime d = stored.typeId() == QMetaType::QDateTime ? stored.toDateTime() : timestampOf(stored.toString().left(19));
        return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : stored.toString();
    }
    }
    return stored.toString();
}

// The pointer leads into this table's own list and is good only while the table lives and its
// columns are not changed. Returns null for an unknown name.
const WardColumn* WardTable::column(const QString& wanted) const {
    for (const WardColumn& c : columns)
        if (c.name.compare(wanted, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

// Follows the steps in order, so a later step's added column or new type builds on the table an
// earlier one created. It reads line by line: "create table" must end its line with the opening
// bracket, and each alter statement must fit on one line. Other statements change no table here.
QList<WardTable> describeWardTables(const QList<SchemaStep>& steps) {
    static const QRegularExpression create(QStringLiteral("^create\\s+table\\s+(\\w+\\.\\.\\w+)\\s*\\($"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression addColumn(QStringLiteral("^alter\\s+table\\s+(\\w+\\.\\.\\w+)\\s+add\\s+column\\s+(.+);$"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression widen(
        QStringLiteral("^alter\\s+table\\s+(\\w+\\.\\.\\w+)\\s+alter\\s+column\\s+(\\w+)\\s+type\\s+(.+);$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression named(QStringLiteral("\\b(\\w+\\.\\.\\w+)\\b"));
    static const QRegularExpression tableNote(QStringLiteral("^--@table\\s+(master|optional|switches)\\s*:\\s*(.*)$"));
    static const QRegularExpression keyNote(QStringLiteral("^--@key\\s+(.+)$"));
    QList<Building> tables;
    // Notes are gathered here and applied after the last step, because a note may come before the
    // line that declares its column.
    QHash<QString, QList<ColumnNote>> notes;   // by lower-case table name
    for (const SchemaStep& step : steps) {
        QString inside;   // the table whose "create table" lines these are
        QList<ColumnNote> pending;   // notes before a statement outside one: of the table it names
        for (const QString& raw : step.sql.split(u'\n')) {
            const QString line = raw.trimmed();
            // Between "create table" and its closing line, each line is a note, a plain comment or
            // a column.
            if (!inside.isEmpty()) {
                // Looked up afresh for each line, and never null, as `inside` is set only when the
                // table is appended.
                Building* b = findBuilding(tables, inside);
                if (line.startsWith(QLatin1String(");"))) {
                    inside.clear();
                } else if (const auto t = tableNote.match(line); t.hasMatch()) {
                    b->marked = true;
                    b->table.role = t.captured(1) == QLatin1String("master")     ? WardTable::Role::Master
                                    : t.captured(1) == QLatin1String("optional") ? WardTable::Role::Optional
                                                                                 : WardTable::Role::Switches;
                    b->table.meaning = t.captured(2).trimmed();
                } else if (const auto k = keyNote.match(line); k.hasMatch()) {
                    for (const QString& name : k.captured(1).split(u',')) b->table.key << name.trimmed();
                } else if (const auto n = columnNote(line)) {
                    notes[inside.toLower()] << *n;
                } else if (!line.startsWith(QLatin1String("--"))) {
                    takeColumnLine(*b, line);
                }
                continue;
            }
            if (const auto n = columnNote(line)) {
                pending << *n;
                continue;
            }
            // Blank lines and plain comments do not part the pending notes from their statement.
            if (line.isEmpty() || line.startsWith(QLatin1String("--"))) continue;
            if (const auto m = create.match(line); m.hasMatch()) {
                tables.append(Building{});
                tables.last().table.name = inside = m.captured(1);
            } else if (const auto a = addColumn.match(line); a.hasMatch()) {
                // A change to a table that no step created is passed over.
                if (Building* b = findBuilding(tables, a.captured(1))) takeColumnLine(*b, a.captured(2));
            } else if (const auto w = widen.match(line); w.hasMatch()) {
                if (Building* b = findBuilding(tables, w.captured(1)))
                    for (WardColumn& c : b->all)
                        if (c.name.compare(w.captured(2), Qt::CaseInsensitive) == 0) takeType(c, w.captured(3));
            }
            // The notes go to the first table the statement's line names, whatever kind of
            // statement it is, and are cleared so that they do not reach the next one too.
            if (!pending.isEmpty()) notes[named.match(line).captured(1).toLower()] << pending;
            pending.clear();
        }
    }
    QList<WardTable> masters, switches;
    for (Building& b : tables) {
        if (!b.marked) continue;
        for (const ColumnNote& n : notes.value(b.table.name.toLower())) applyNote(b, n);
        // A --@key note takes the place of the declared key; the two are not merged.
        if (b.table.key.isEmpty()) b.table.key = b.declaredKey;
        // A copy, so that marking it required leaves the entry in `all` as it was.
        for (WardColumn c : b.all) {
            if (b.autoNumbered.contains(c.name.toLower())) continue;
            // A row cannot be matched with a stored one unless its key is complete, even if the
            // schema does not say NOT NULL.
            if (b.table.key.contains(c.name, Qt::CaseInsensitive)) c.required = true;
            b.table.columns << c;
        }
        (b.table.role == WardTable::Role::Switches ? switches : masters) << b.table;
    }
    // Only the masters are sorted; switches follow in the order of the schema.
    return inDependencyOrder(masters) + switches;
}

// Built at the first call and kept until the program ends, so references into it stay good.
const QList<WardTable>& wardTables() {
    static const QList<WardTable> tables = describeWardTables(embeddedSchemaSteps());
    return tables;
}

// Optional tables are included, and the order by codes is kept; wardFolder relies on it to order
// its files.
QList<WardTable> wardMasters() {
    QList<WardTable> out;
    for (const WardTable& t : wardTables())
        if (t.role != WardTable::Role::Switches) out << t;
    return out;
}

// Takes the name with its database or without, in any case; the first match wins. The table is
// returned as a copy, which the caller may keep.
std::optional<WardTable> wardTable(const QString& name) {
    const QString wanted = name.trimmed();
    for (const WardTable& t : wardTables())
        if (t.name.compare(wanted, Qt::CaseInsensitive) == 0 || t.bareName().compare(wanted, Qt::CaseInsensitive) == 0)
            return t;
    return std::nullopt;
}

// Joins what is known of the column into one line, such as "SMALLINT, required, 0 or 1", with the
// domain in the same words a refusal uses.
QString describeColumn(const WardColumn& column) {
    QStringList parts{column.type};
    if (column.required) parts << QStringLiteral("required");
    if (column.kind == WardColumn::Kind::Date) parts << QStringLiteral("yyyy-mm-dd");
    if (column.kind == WardColumn::Kind::Timestamp) parts << QStringLiteral("yyyy-mm-dd hh:mm:ss");
    if (!column.domain.isEmpty()) parts << domainWords(column.domain);
    if (!column.refTable.isEmpty())
        parts << QStringLiteral("a code of %1 (%2)").arg(column.refTable, column.refColumn);
    return parts.join(QStringLiteral(", "));
}

} // namespace hospitaldb
