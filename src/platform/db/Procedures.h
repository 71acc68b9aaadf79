#pragma once
#include "Recordset.h"

#include <QHash>
#include <QString>
#include <QVariantList>

#include <functional>

namespace db {

class Connection;

/// The values a stored procedure was called with, read by position. A value
/// beyond the caller's list reads as Null.
class Args {
public:
    Args() = default;
    Args(QVariantList values) : m_values(std::move(values)) {}

    int size() const { return int(m_values.size()); }
    bool has(int i) const { return i >= 0 && i < size(); }
    QVariant at(int i) const { return has(i) ? m_values.at(i) : QVariant(); }
    bool isNull(int i) const { return at(i).isNull(); }
    QString text(int i) const;          ///< Null gives ""
    qint64 integer(int i) const;        ///< Null or non-numeric gives 0
    double number(int i) const;         ///< Null or non-numeric gives 0
    bool flag(int i) const;
    QDate date(int i) const;
    QDateTime dateTime(int i) const;
    const QVariantList& values() const { return m_values; }

private:
    QVariantList m_values;
};

using Procedure = std::function<Recordset(Connection&, const Args&)>;

/// The stored procedures and server functions of the hospital's databases,
/// by their full names ("Hemodialysis..spHemo_LoadPatientList"), compared
/// without regard to case.
class ProcedureRegistry {
public:
    /// paramCount: how many values the procedure takes (-1 when it reads a varying number).
    void add(const QString& name, Procedure body, int paramCount = -1);
    bool contains(const QString& name) const;
    const Procedure* find(const QString& name) const;
    int paramCount(const QString& name) const;       ///< -1 when unknown or varying
    QStringList names() const;
    int size() const { return int(m_entries.size()); }

    static QString normalise(const QString& name);

private:
    struct Entry { QString name; Procedure body; int paramCount; };
    QHash<QString, Entry> m_entries;
};

} // namespace db
