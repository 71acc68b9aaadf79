/*
 * Holds a query's result in compact cells and reads it back as variants, by row or through a
 * cursor. A Builder appends cells row by row into blocks, with text and bytes in blocks of their
 * own, and finish() hands the whole store to a Recordset. value() turns a cell into a QVariant,
 * and the by-name readers reach it through Fields() at the current row. The free functions at the
 * end turn such values into dates, times and flags.
 */
#include "Recordset.h"

#include "Error.h"
#include "platform/text/Val.h"

#include <cstring>

namespace db {

Recordset::Recordset(QStringList columns, const QList<QVariant>& cells) {
    Builder b(std::move(columns));
    for (const QVariant& v : cells) b.add(v);
    *this = b.finish();
}

Recordset::Builder::Builder(QStringList columns) : m_columns(std::move(columns)) {}

// Gives the next cell, already Null. inBlock is 0 when the last block is full or none is there
// yet, so after the check back() is the block being filled.
Recordset::Cell& Recordset::Builder::next() {
    Rows& r = *m_data;
    const size_t inBlock = r.cellCount & ((1u << kCellBlockBits) - 1);
    if (inBlock == 0) r.cellBlocks.emplace_back(new Cell[size_t(1) << kCellBlockBits]);
    ++r.cellCount;
    Cell& c = r.cellBlocks.back()[inBlock];
    c = Cell{};
    return c;
}

void Recordset::Builder::addNull() { next(); }

void Recordset::Builder::addInteger(qint64 v) {
    Cell& c = next();
    c.kind = Cell::Integer;
    c.integer = v;
}

void Recordset::Builder::addReal(double v) {
    Cell& c = next();
    c.kind = Cell::Real;
    c.real = v;
}

void Recordset::Builder::addText(const char* utf8, int size) {
    Rows& r = *m_data;
    // An empty text points here rather than at null, so that value() gives an empty string and not
    // a null one.
    static char none[1] = {0};
    char* at = none;
    if (size == 0) {
        // nothing to keep
    } else if (size > kByteBlock / 4) {
        r.byteBlocks.emplace_back(new char[size_t(size)]);   // a long text gets a block of its own
        at = r.byteBlocks.back().get();
        // Keeps the part-filled shared block last, where the branch below looks for it. The text's
        // address stays good, since only the owning pointers change places.
        if (r.byteBlocks.size() > 1) std::swap(r.byteBlocks.back(), r.byteBlocks[r.byteBlocks.size() - 2]);
    } else {
        // A text is never split over two blocks. It is at most a quarter block long here, so less
        // than a quarter is left unused when a new one opens.
        if (r.byteFree < size) {
            r.byteBlocks.emplace_back(new char[size_t(kByteBlock)]);
            r.byteFree = kByteBlock;
        }
        // With 10 bytes used, byteFree is kByteBlock - 10 and the text starts at offset 10.
        at = r.byteBlocks.back().get() + (kByteBlock - r.byteFree);
        r.byteFree -= size;
    }
    if (size > 0) std::memcpy(at, utf8, size_t(size));
    Cell& c = next();
    c.kind = Cell::Text;
    c.bytes = at;
    c.size = size;
}

// Laid down as text is, then the cell just added is marked anew, so that value() gives the bytes
// and does not decode them as UTF-8.
void Recordset::Builder::addBlob(const void* data, int size) {
    addText(static_cast<const char*>(data), size);
    Rows& r = *m_data;
    const_cast<Cell&>(r.cell(r.cellCount - 1)).kind = Cell::Blob;
}

void Recordset::Builder::add(const QVariant& v) {
    if (v.isNull()) return addNull();
    switch (v.typeId()) {
    case QMetaType::LongLong: return addInteger(v.toLongLong());   // other types keep their own
    case QMetaType::Double: return addReal(v.toDouble());
    default: {
        Cell& c = next();
        c.kind = Cell::Other;
        // The index is taken before the append, so it names the value about to go in. An int lands
        // here too: as an Integer cell it would come back as a long long.
        c.other = m_data->others.size();
        m_data->others.append(v);
    }
    }
}

Recordset Recordset::Builder::finish() {
    Recordset rs;
    // Counted before the columns are moved away. The division drops an unfinished last row: 7
    // cells over 3 columns give 2 rows.
    rs.m_rows = m_columns.isEmpty() ? 0 : int(m_data->cellCount / size_t(m_columns.size()));
    rs.m_columns = std::move(m_columns);
    rs.m_data = std::move(m_data);
    // A fresh store, so that later adds cannot write into the one the Recordset now holds.
    m_data = std::make_shared<Rows>();
    return rs;
}

QVariant Recordset::value(int row, int column) const {
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns.size())
        throw Error(QStringLiteral("The row %1, field %2 is not in the result.").arg(row).arg(column));
    // Cells lie row by row: with 3 columns, row 2, field 1 is cell 2 * 3 + 1 = 7.
    const Cell& c = m_data->cell(size_t(row) * size_t(m_columns.size()) + size_t(column));
    switch (c.kind) {
    case Cell::Null: return {};
    case Cell::Integer: return QVariant(qlonglong(c.integer));
    case Cell::Real: return QVariant(c.real);
    case Cell::Text: return QVariant(QString::fromUtf8(c.bytes, c.size));
    case Cell::Blob: return QVariant(QByteArray(c.bytes, c.size));
    case Cell::Other: return m_data->others.at(c.other);
    }
    return {};
}

// The cursor runs from -1, before the first row, to m_rows, past the last; a move beyond either
// end does nothing, and setPosition() clamps to the same range.
void Recordset::MoveNext() {
    if (m_pos < m_rows) ++m_pos;
}

void Recordset::MovePrevious() {
    if (m_pos >= 0) --m_pos;
}

void Recordset::setPosition(int row) {
    m_pos = qBound(-1, row, m_rows);
}

// Of two columns with the same name, the first is found.
int Recordset::fieldIndex(const QString& name) const {
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

int Recordset::checkedColumn(const QString& name) const {
    const int i = fieldIndex(name);
    if (i < 0) throw Error(QStringLiteral("The field \"%1\" is not in the result.").arg(name));
    return i;
}

QVariant Recordset::Fields(int column) const {
    if (Eof() || Bof()) throw Error(QStringLiteral("There is no current row (the result is at its beginning or end)."));
    if (column < 0 || column >= m_columns.size())
        throw Error(QStringLiteral("The field number %1 is not in the result.").arg(column));
    return value(m_pos, column);
}

QVariant Recordset::Fields(const QString& name) const {
    // The name is looked up first, so an unknown field is reported even when there is no current
    // row.
    return Fields(checkedColumn(name));
}

QVariant Recordset::value(int row, const QString& name) const {
    return value(row, checkedColumn(name));
}

QString Recordset::text(const QString& name) const {
    const QVariant v = Fields(name);
    return v.isNull() ? QString() : v.toString();
}

qint64 Recordset::integer(const QString& name) const {
    const QVariant v = Fields(name);
    if (v.isNull()) return 0;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return ok ? n : qint64(text::Val(v.toString()));
}

double Recordset::number(const QString& name) const {
    const QVariant v = Fields(name);
    if (v.isNull()) return 0;
    bool ok = false;
    const double n = v.toDouble(&ok);
    return ok ? n : text::Val(v.toString());
}

bool Recordset::flag(const QString& name) const { return toFlag(Fields(name)); }
QDate Recordset::date(const QString& name) const { return toDate(Fields(name)); }
QDateTime Recordset::dateTime(const QString& name) const { return toDateTime(Fields(name)); }

namespace {

// The form the engines store and hand back ("yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss",
// a "T" for the blank, ".zzz" after the seconds), read digit by digit: a list of
// many rows reads several per row, and the general parser is slow. False for
// anything else, which goes to the general parser.
bool readEngineDateTime(const QString& s, QDate& date, QTime& time) {
    const qsizetype n = s.size();
    // The lengths of a date alone, with seconds, and with milliseconds. The check also keeps each
    // s.at() below within the string.
    if (n != 10 && n != 19 && n != 23) return false;
    auto number = [&s](qsizetype at, int digits, int& out) {
        out = 0;
        for (int i = 0; i < digits; ++i) {
            const QChar c = s.at(at + i);
            if (c < u'0' || c > u'9') return false;
            out = out * 10 + (c.unicode() - u'0');
        }
        return true;
    };
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, ms = 0;
    if (!number(0, 4, y) || s.at(4) != u'-' || !number(5, 2, mo) || s.at(7) != u'-' || !number(8, 2, d)) return false;
    if (n > 10) {
        if ((s.at(10) != u' ' && s.at(10) != u'T') || !number(11, 2, h) || s.at(13) != u':' || !number(14, 2, mi) ||
            s.at(16) != u':' || !number(17, 2, sec))
            return false;
        if (n == 23 && (s.at(19) != u'.' || !number(20, 3, ms))) return false;
    }
    date = QDate(y, mo, d);
    time = QTime(h, mi, sec, ms);
    // Digits alone do not make a date: "2024-02-30" gets this far and is turned down here.
    return date.isValid() && time.isValid();
}

} // namespace

QDateTime toDateTime(const QVariant& v) {
    if (v.isNull()) return {};
    switch (v.typeId()) {
    case QMetaType::QDateTime: return v.toDateTime();
    case QMetaType::QDate: return QDateTime(v.toDate(), QTime(0, 0));
    default: break;
    }
    const QString s = v.toString().trimmed();
    QDate date;
    QTime time;
    if (readEngineDateTime(s, date, time)) return QDateTime(date, time);
    // For what the quick reader turned down, such as "2024-03-05 14:07" without seconds. A text
    // ending in "Z" matches none of these and is left to the ISO parser below.
    for (const char* f : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss",
                          "yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-dd HH:mm", "yyyy-MM-dd"}) {
        const QDateTime dt = QDateTime::fromString(s, QLatin1String(f));
        if (dt.isValid()) return dt;
    }
    return QDateTime::fromString(s, Qt::ISODateWithMs);
}

// Null gives false and leaves date and time untouched; other failures may set them to invalid
// values.
bool toDateAndTime(const QVariant& v, QDate& date, QTime& time) {
    if (v.isNull()) return false;
    switch (v.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        date = dt.date();
        time = dt.time();
        return dt.isValid();
    }
    case QMetaType::QDate:
        date = v.toDate();
        time = QTime(0, 0);
        return date.isValid();
    case QMetaType::QString:
        // No QDateTime is made for the engines' form, so the time stays as written and need not be
        // placed in local time.
        if (readEngineDateTime(v.toString().trimmed(), date, time)) return true;
        break;
    default: break;
    }
    const QDateTime dt = toDateTime(v);
    date = dt.date();
    time = dt.time();
    return dt.isValid();
}

QDate toDate(const QVariant& v) {
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    return toDateTime(v).date();
}

bool toFlag(const QVariant& v) {
    if (v.isNull()) return false;
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool();
    case QMetaType::QString: {
        const QString s = v.toString().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || s.isEmpty()) return false;
        return text::Val(s) != 0;
    }
    default: return v.toDouble() != 0;
    }
}

// Builds a new result and leaves rs as it is; the current row is not carried over. A date alone
// becomes midnight of that day.
Recordset withDateTimes(const Recordset& rs, const QStringList& fields) {
    QList<QVariant> cells;
    cells.reserve(qsizetype(rs.RecordCount()) * rs.FieldCount());
    QList<bool> isDate;
    for (int f = 0; f < rs.FieldCount(); ++f)
        isDate << fields.contains(rs.FieldName(f), Qt::CaseInsensitive);
    for (int r = 0; r < rs.RecordCount(); ++r)
        for (int f = 0; f < rs.FieldCount(); ++f) {
            const QVariant& v = rs.value(r, f);
            const QDateTime at = isDate[f] && !v.isNull() ? toDateTime(v) : QDateTime();
            // A Null, or a text that cannot be read as a date, stays as it was.
            cells << (at.isValid() ? QVariant(at) : v);
        }
    return Recordset(rs.columns(), std::move(cells));
}

} // namespace db
