#pragma once
// How a failed expectation shows Qt's texts, values and dates: as text, not as
// the bytes of the object. The test build includes this header in every test
// file before anything else, so a value prints one way in every test program.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

inline void PrintTo(const QDate& d, std::ostream* os) {
    *os << (d.isValid() ? d.toString(Qt::ISODate).toStdString() : std::string("(no date)"));
}

inline void PrintTo(const QTime& t, std::ostream* os) {
    *os << (t.isValid() ? t.toString(Qt::ISODateWithMs).toStdString() : std::string("(no time)"));
}

inline void PrintTo(const QDateTime& dt, std::ostream* os) {
    *os << (dt.isValid() ? dt.toString(Qt::ISODateWithMs).toStdString() : std::string("(no date-time)"));
}

// QVariant(QString, "PEÑA"), QVariant(int, 3), QVariant(QString, null), QVariant().
inline void PrintTo(const QVariant& v, std::ostream* os) {
    if (!v.isValid()) {
        *os << "QVariant()";
        return;
    }
    *os << "QVariant(" << v.typeName() << ", ";
    if (v.isNull())
        *os << "null";
    else if (v.typeId() == QMetaType::QStringList)
        *os << '[' << v.toStringList().join(QStringLiteral("\", \"")).prepend(u'"').append(u'"').toStdString() << ']';
    else if (v.typeId() == QMetaType::QString)
        PrintTo(v.toString(), os);
    else if (v.typeId() == QMetaType::QDate)
        PrintTo(v.toDate(), os);
    else if (v.typeId() == QMetaType::QDateTime)
        PrintTo(v.toDateTime(), os);
    else if (v.typeId() == QMetaType::QTime)
        PrintTo(v.toTime(), os);
    else if (v.canConvert<QString>())
        *os << v.toString().toStdString();
    else
        *os << "...";
    *os << ')';
}
