#pragma once
#include <QString>
#include <QVariant>

#include "platform/db/Error.h"
#include "platform/db/Recordset.h"
#include "platform/text/Val.h"

namespace session {

// The current row of a settings table (or of a procedure's result), read the strict way: a value that a
// setting needs but the row does not hold (Null), or a switch that holds text
// other than True, False or a number, is an error naming the table and column.
class SettingsRow {
public:
    SettingsRow(const db::Recordset& rs, const char* table) : m_rs(rs), m_table(QLatin1String(table)) {}

    bool isNull(const char* column) const { return m_rs.isNull(QLatin1String(column)); }

    /// Null gives "".
    QString text(const char* column) const { return m_rs.text(QLatin1String(column)); }

    bool boolean(const char* column) const {
        const QVariant& v = required(column);
        if (v.typeId() == QMetaType::Bool)
            return v.toBool();
        if (isNumberType(v))
            return v.toDouble() != 0;
        const QString s = v.toString().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        if (const auto n = text::toNumber(s))
            return *n != 0;
        throw db::Error(QStringLiteral("The column %1 of %2 holds \"%3\", which is neither True nor False.")
                            .arg(QLatin1String(column), m_table, s));
    }

    /// A switch without a value (Null) is off.
    bool flag(const char* column) const { return isNull(column) ? false : boolean(column); }

    int integer(const char* column) const {
        const double n = number(column);
        if (n < -32768 || n > 32767)
            throw db::Error(QStringLiteral("The column %1 of %2 holds %3, which is out of range.")
                                .arg(QLatin1String(column), m_table, QString::number(n)));
        return int(qRound(n));
    }

    double number(const char* column) const {
        const QVariant& v = required(column);
        if (isNumberType(v))
            return v.toDouble();
        const QString s = v.toString().trimmed();
        if (const auto n = text::toNumber(s))
            return *n;
        throw db::Error(QStringLiteral("The column %1 of %2 holds \"%3\", which is not a number.")
                            .arg(QLatin1String(column), m_table, s));
    }

private:
    static bool isNumberType(const QVariant& v) {
        switch (v.typeId()) {
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        case QMetaType::Short: case QMetaType::UShort: case QMetaType::Double: case QMetaType::Float:
            return true;
        default:
            return false;
        }
    }

    QVariant required(const char* column) const {
        const QVariant v = m_rs.Fields(QLatin1String(column));
        if (v.isNull())
            throw db::Error(QStringLiteral("The column %1 of %2 holds no value.").arg(QLatin1String(column), m_table));
        return v;
    }

    const db::Recordset& m_rs;
    QString m_table;
};

} // namespace session
