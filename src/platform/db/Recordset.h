#pragma once
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {

/// A client-side snapshot of a result: what the windows use of a recordset.
/// Fields are found by name without regard to case; a Null field is a null
/// QVariant, distinct from an empty text. A fresh recordset stands on its first
/// row (or at EOF and BOF together when it is empty).
class Recordset {
public:
    Recordset() = default;
    Recordset(QStringList columns, QList<QVariant> cells);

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
    const QVariant& Fields(const QString& name) const;
    const QVariant& Fields(int column) const;
    const QVariant& operator[](const QString& name) const { return Fields(name); }

    bool isNull(const QString& name) const { return Fields(name).isNull(); }
    QString text(const QString& name) const;          ///< Null gives ""
    qint64 integer(const QString& name) const;        ///< Null or non-numeric gives 0
    double number(const QString& name) const;         ///< Null or non-numeric gives 0
    bool flag(const QString& name) const;             ///< Null gives false; 0 false, other numbers true, "True"/"False" texts
    QDate date(const QString& name) const;            ///< Null or unreadable gives an invalid date
    QDateTime dateTime(const QString& name) const;    ///< Null or unreadable gives an invalid date-time

    // Random access (models, reports)
    const QVariant& value(int row, int column) const { return m_cells.at(qsizetype(row) * m_columns.size() + column); }
    const QVariant& value(int row, const QString& name) const;

private:
    int checkedColumn(const QString& name) const;

    QStringList m_columns;
    QList<QVariant> m_cells;   // row-major
    int m_rows = 0;
    int m_pos = 0;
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
