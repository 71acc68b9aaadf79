#pragma once
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace db {

/// A client-side snapshot of a result: what the windows use of a recordset.
/// Fields are found by name without regard to case; a Null field is a null
/// QVariant, distinct from an empty text. A fresh recordset stands on its first
/// row (or at EOF and BOF together when it is empty).
///
/// The rows are kept as the engine gave them (integers, reals, UTF-8 text) and a
/// QVariant is made only when a field is read; copies share the rows.
class Recordset {
public:
    Recordset() = default;
    Recordset(QStringList columns, const QList<QVariant>& cells);

    /// Fills a recordset cell by cell, row by row, without a QVariant per cell.
    class Builder;

    // Navigation
    int RecordCount() const { return m_rows; }
    bool Eof() const { return m_rows == 0 || m_pos >= m_rows; }
    bool Bof() const { return m_rows == 0 || m_pos < 0; }
    void MoveFirst() { m_pos = 0; }
    void MoveLast() { m_pos = m_rows - 1; }
    void MoveNext();
    void MovePrevious();
    int AbsolutePosition() const { return m_pos; }   ///< 0-based current row
    void setPosition(int row);

    // Fields of the current row
    int FieldCount() const { return int(m_columns.size()); }
    QString FieldName(int i) const { return m_columns.value(i); }
    const QStringList& columns() const { return m_columns; }
    int fieldIndex(const QString& name) const;        ///< -1 when the result has no such field
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }

    /// The value of a field of the current row; throws db::Error when there is
    /// no current row or no field of that name.
    QVariant Fields(const QString& name) const;
    QVariant Fields(int column) const;
    QVariant operator[](const QString& name) const { return Fields(name); }

    bool isNull(const QString& name) const { return Fields(name).isNull(); }
    QString text(const QString& name) const;          ///< Null gives ""
    qint64 integer(const QString& name) const;        ///< Null or non-numeric gives 0
    double number(const QString& name) const;         ///< Null or non-numeric gives 0
    bool flag(const QString& name) const;             ///< Null gives false; 0 false, other numbers true, "True"/"False" texts
    QDate date(const QString& name) const;            ///< Null or unreadable gives an invalid date
    QDateTime dateTime(const QString& name) const;    ///< Null or unreadable gives an invalid date-time

    // Random access (models, reports)
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString& name) const;

private:
    friend class Builder;
    struct Cell {
        enum Kind : quint8 { Null, Integer, Real, Text, Blob, Other };
        union {
            qint64 integer;
            double real;
            const char* bytes;   // Text (UTF-8), Blob: in one of the rows' byte blocks
            qsizetype other;     // Other: index into others
        };
        qint32 size = 0;
        Kind kind = Null;
    };
    // Cells and bytes grow in fixed blocks, so a large result is never moved as it grows.
    static constexpr int kCellBlockBits = 12;
    static constexpr qsizetype kByteBlock = 256 * 1024;
    struct Rows {
        std::vector<std::unique_ptr<Cell[]>> cellBlocks;
        std::vector<std::unique_ptr<char[]>> byteBlocks;
        QList<QVariant> others;    // values of other types (dates, flags from PostgreSQL)
        size_t cellCount = 0;
        qsizetype byteFree = 0;    // room left in the last byte block
        const Cell& cell(size_t i) const { return cellBlocks[i >> kCellBlockBits][i & ((1u << kCellBlockBits) - 1)]; }
    };
    int checkedColumn(const QString& name) const;

    QStringList m_columns;
    std::shared_ptr<const Rows> m_data;
    int m_rows = 0;
    int m_pos = 0;
};

class Recordset::Builder {
public:
    explicit Builder(QStringList columns);
    void addNull();
    void addInteger(qint64 v);
    void addReal(double v);
    void addText(const char* utf8, int size);
    void addBlob(const void* data, int size);
    void add(const QVariant& v);
    Recordset finish();

private:
    Cell& next();
    QStringList m_columns;
    std::shared_ptr<Rows> m_data = std::make_shared<Rows>();
};

// Conversions shared by the recordset and its users: engines hand dates back as
// text (SQLite) or as date values (PostgreSQL).
QDateTime toDateTime(const QVariant& v);
/// The date and the time of day of a date-time value, read without the work of
/// the local time zone (long lists read many); false when it is no date.
bool toDateAndTime(const QVariant& v, QDate& date, QTime& time);
QDate toDate(const QVariant& v);
bool toFlag(const QVariant& v);

/// A copy in which the named fields hold date-times whichever engine read them,
/// so that a grid shows them alike; Null and unreadable values stay as they are.
Recordset withDateTimes(const Recordset& rs, const QStringList& fields);

} // namespace db
