/*
 * Reads dates and times typed as text and writes them in the fixed form used for the server.
 * parseDate and parseDateTime share one path: leadingDate takes the date at the front and reports
 * how many characters it used, and trailingTime hands what remains to parseTime. Failure is
 * carried as an invalid Qt value throughout, so callers test isValid().
 */
#include "platform/text/Dates.h"

#include <QRegularExpression>

#include "platform/text/FormatEngines.h"

namespace text {
namespace {

using detail::kZeroDate;

struct DatePart {
    QDate date;
    qsizetype length = 0;     // characters read
};

// The date at the start of a text; length 0 when there is none.
DatePart leadingDate(const QString& s)
{
    static const QRegularExpression monthFirst(QStringLiteral(R"(^(\d{1,2})[/-](\d{1,2})[/-](\d{4}|\d{2})(?!\d))"));
    static const QRegularExpression yearFirst(QStringLiteral(R"(^(\d{4})[/-](\d{1,2})[/-](\d{1,2})(?!\d))"));
    // The lookahead (?!\d) refuses a number that runs on, so "1/2/20245" is no date. The date
    // built here may still be invalid, as for 2024-02-30, with a length above 0; callers must
    // check both.
    if (const auto m = yearFirst.match(s); m.hasMatch()) {
        return {QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()),
                m.capturedLength(0)};
    }
    if (const auto m = monthFirst.match(s); m.hasMatch()) {
        int year = m.captured(3).toInt();
        // Two digits only: 29 becomes 2029 and 30 becomes 1930.
        if (m.capturedLength(3) == 2)
            year += year < 30 ? 2000 : 1900;
        return {QDate(year, m.captured(1).toInt(), m.captured(2).toInt()), m.capturedLength(0)};
    }
    return {};
}

// The time after a date: nothing (midnight), or blanks or "T" and then a time.
QTime trailingTime(const QString& rest)
{
    if (rest.isEmpty())
        return QTime(0, 0);
    if (!rest.front().isSpace() && rest.front() != u'T')
        return {};
    // Drops just the one separator; parseTime trims further blanks.
    return parseTime(rest.mid(1));
}

} // namespace

QString serverDate(const QDate& date)
{
    return date.isValid() ? detail::formatDateTime(date, QTime(0, 0), QStringLiteral("mm/dd/yyyy"))
                          : QString();
}

QString serverDateTime(const QDateTime& dateTime)
{
    return dateTime.isValid()
        ? detail::formatDateTime(dateTime.date(), dateTime.time(), QStringLiteral("mm/dd/yyyy hh:mm:ss AM/PM"))
        : QString();
}

QDate parseDate(const QString& text)
{
    const QString s = text.trimmed();
    const DatePart d = leadingDate(s);
    // A bad time spoils the date as well: "1/2/2024 abc" gives a null date, not January 2.
    if (d.length == 0 || !d.date.isValid() || !trailingTime(s.mid(d.length)).isValid())
        return {};
    return d.date;
}

QDateTime parseDateTime(const QString& text)
{
    const QString s = text.trimmed();
    const DatePart d = leadingDate(s);
    // Only text with no date form at all is tried as a time. An impossible date such as 2/30/2024
    // has a length and is refused below.
    if (d.length == 0) {
        const QTime t = parseTime(s);
        return t.isValid() ? QDateTime(kZeroDate, t) : QDateTime();
    }
    const QTime t = trailingTime(s.mid(d.length));
    if (!d.date.isValid() || !t.isValid())
        return {};
    return QDateTime(d.date, t);
}

QTime parseTime(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.(\d{1,9}))?)?\s*(AM|PM|A|P)?$)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return {};
    int hour = m.captured(1).toInt();
    const QString half = m.captured(5).toUpper();
    if (!half.isEmpty()) {
        if (hour > 12)
            return {};
        // 12 AM becomes 0, 12 PM stays 12 and 2 PM becomes 14.
        hour = hour % 12 + (half.startsWith(u'P') ? 12 : 0);
    }
    // Cut or padded to three digits to give milliseconds: ".5" is 500, ".1239" is 123, and no
    // fraction is 0.
    const int ms = m.captured(4).left(3).leftJustified(3, u'0').toInt();
    // The pattern admits values such as 25:00 or 10:75; QTime makes them invalid.
    return QTime(hour, m.captured(2).toInt(), m.captured(3).toInt(), ms);
}

int completedYears(const QDate& born, const QDate& on)
{
    if (!born.isValid() || !on.isValid())
        return 0;
    int years = on.year() - born.year();
    // Takes one year off while the birthday is still to come. Someone born on February 29
    // completes the year on March 1 in a common year.
    if (on.month() < born.month() || (on.month() == born.month() && on.day() < born.day()))
        --years;
    return years;
}

} // namespace text
