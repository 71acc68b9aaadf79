/*
 * Formats a value by its type and then by its pattern. Format first replaces a named pattern, then
 * sends dates, numbers and text to formatDate, formatNumber or formatText, which choose between a
 * general text and the date or number engine. Text is parsed only when the pattern calls for it
 * and comes back unchanged when it cannot be read. The general form of dates has its own writer,
 * DateText, which GeneralDate reaches without a QVariant.
 */
#include "platform/text/Format.h"

#include <QDateTime>

#include <cmath>

#include "platform/text/Dates.h"
#include "platform/text/FormatEngines.h"
#include "platform/text/Money.h"
#include "platform/text/NumberText.h"

namespace text {
namespace {

using detail::Decimal;
using detail::kZeroDate;

// Named formats, as a US-English workstation gives them.
QString namedPattern(const QString& pattern)
{
    // Only these two names stand for a pattern of characters. The General names pass through
    // unchanged and are recognised by isGeneral.
    if (pattern.compare(u"Standard", Qt::CaseInsensitive) == 0)
        return QStringLiteral("#,##0.00");
    if (pattern.compare(u"Short Date", Qt::CaseInsensitive) == 0)
        return QStringLiteral("m/d/yyyy");
    return pattern;
}

bool isGeneral(const QString& pattern)
{
    return pattern.isEmpty() || pattern.compare(u"General Number", Qt::CaseInsensitive) == 0
        || pattern.compare(u"General Date", Qt::CaseInsensitive) == 0;
}

QString generalNumber(double value)
{
    // 15 significant digits, the same precision as Decimal::fromDouble, so 0.1 shows as 0.1 in
    // both ways of writing it.
    QString s = QString::number(value, 'g', 15);
    s.replace(u'e', u'E');
    return s;
}

// "m/d/yyyy" and "h:mm:ss AM/PM" written straight into one buffer: long lists
// show one or more of these per row, and the pattern engine reads its pattern
// every time.
class DateText {
public:
    // Collects the digits from the right, pads with zeros up to minDigits and then copies them in
    // reverse: 5 with two digits is stored as '5', '0' and written as "05". The do loop makes 0
    // give one digit.
    void number(int value, int minDigits) {
        char16_t digits[12];
        int n = 0;
        do {
            digits[n++] = char16_t(u'0' + value % 10);
            value /= 10;
        } while (value > 0);
        while (n < minDigits)
            digits[n++] = u'0';
        while (n > 0)
            m_buffer[m_size++] = digits[--n];
    }
    void put(char16_t c) { m_buffer[m_size++] = c; }
    void date(const QDate& d) {
        number(d.month(), 1);
        put(u'/');
        number(d.day(), 1);
        put(u'/');
        number(d.year(), 4);
    }
    void time(const QTime& t) {
        const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
        number(hour12, 1);
        put(u':');
        number(t.minute(), 2);
        put(u':');
        number(t.second(), 2);
        put(u' ');
        put(t.hour() < 12 ? u'A' : u'P');
        put(u'M');
    }
    // The buffer has no terminator, so the length is passed along with it.
    QString text() const { return QString(reinterpret_cast<const QChar*>(m_buffer), m_size); }

private:
    // A full text such as "12/31/1999 12:59:59 PM" takes 22 places. put and number do not test the
    // bound, so a longer form needs a larger buffer.
    char16_t m_buffer[48];
    int m_size = 0;
};

// Leaves out the half that carries no information: the date when it is the zero date, the time at
// midnight. When both are so, the time is still written, and the result is "12:00:00 AM" rather
// than an empty text.
QString generalDate(const QDate& date, const QTime& time)
{
    const bool hasDate = date != kZeroDate;
    const bool hasTime = time != QTime(0, 0);
    DateText out;
    if (hasDate)
        out.date(date);
    if (hasDate && hasTime)
        out.put(u' ');
    if (hasTime || !hasDate)
        out.time(time);
    return out.text();
}

QString formatDate(const QDate& date, const QTime& time, const QString& pattern)
{
    if (!date.isValid())
        return {};
    // An invalid time counts as midnight, so the date is still shown.
    const QTime t = time.isValid() ? time : QTime(0, 0);
    return isGeneral(pattern) ? generalDate(date, t) : detail::formatDateTime(date, t, pattern);
}

// A number in a date pattern shows its general text: numbers are not date serials here.
QString formatNumber(const Decimal& value, const QString& general, const QString& pattern)
{
    if (isGeneral(pattern) || detail::isDatePattern(pattern))
        return general;
    return detail::formatNumber(value, pattern);
}

QString formatText(const QString& text, const QString& pattern)
{
    // Must come before the isGeneral test, which also accepts this name and would return the text
    // without reading it as a date.
    if (pattern.compare(u"General Date", Qt::CaseInsensitive) == 0) {
        const QDateTime dt = parseDateTime(text);
        return dt.isValid() ? generalDate(dt.date(), dt.time()) : text;
    }
    if (text.isEmpty() || isGeneral(pattern))
        return text;
    if (detail::isDatePattern(pattern)) {
        const QDateTime dt = parseDateTime(text);
        return dt.isValid() ? detail::formatDateTime(dt.date(), dt.time(), pattern) : text;
    }
    const auto ascii = detail::numericText(text);
    if (!ascii)
        return text;
    // Digits that are well formed but beyond the range of Decimal give no value, and the text is
    // then shown as it was typed.
    const auto d = Decimal::fromAscii(*ascii);
    return d ? detail::formatNumber(*d, pattern) : text;
}

} // namespace

QString Format(const QVariant& value, const QString& pattern)
{
    if (!value.isValid() || value.isNull())
        return {};
    const QString p = namedPattern(pattern);
    switch (value.typeId()) {
    case QMetaType::QDate:
        return formatDate(value.toDate(), QTime(0, 0), p);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return formatDate(dt.date(), dt.time(), p);
    }
    case QMetaType::QTime:
        // Dated with the zero date so that the general form shows the time alone.
        return value.toTime().isValid() ? formatDate(kZeroDate, value.toTime(), p) : QString();
    case QMetaType::Bool:
        // A truth value is the number -1 (true) or 0 (false) in a number pattern,
        // "True" or "False" without one: Format(true, "0") is "-1".
        return formatNumber(Decimal::fromInteger(value.toBool() ? -1 : 0),
                            value.toBool() ? QStringLiteral("True") : QStringLiteral("False"), p);
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::SChar:
        return formatNumber(Decimal::fromInteger(value.toLongLong()), QString::number(value.toLongLong()), p);
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        // Goes through text because Decimal::fromInteger takes a qint64, which cannot hold the
        // upper half of the quint64 range.
        return formatText(QString::number(value.toULongLong()), p);
    case QMetaType::Float:
    case QMetaType::Double: {
        const double v = value.toDouble();
        // Decimal::fromDouble turns infinities and NaN into 0, so they are written here before
        // they reach it.
        if (!std::isfinite(v))
            return QString::number(v);
        return formatNumber(Decimal::fromDouble(v), generalNumber(v), p);
    }
    default:
        return formatText(value.toString(), p);
    }
}

QString Format(const Money& amount, const QString& pattern)
{
    // The amount is formatted from its whole cents: 123450 cents become 1234.5 by moving the
    // point, and "#,##0.00" then gives "1,234.50".
    return amount.format(pattern);
}

QString GeneralDate(const QDate& date, const QTime& time)
{
    // The empty pattern counts as general, so this takes the DateText path and keeps the handling
    // of invalid dates and times in formatDate.
    return formatDate(date, time, QString());
}

} // namespace text
