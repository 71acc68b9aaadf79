#pragma once

#include <QDate>
#include <QString>
#include <QTime>

#include "platform/text/Decimal.h"

namespace text::detail {

/// The day a value that holds only a time is dated: day 0 of the hospital's dates.
inline const QDate kZeroDate(1899, 12, 30);

/// A number in a number pattern ("#,##0.00", "####.##", "0"); see text::Format.
QString formatNumber(const Decimal& value, const QString& pattern);

/// A date and time in a date pattern ("mm/dd/yyyy hh:mm:ss AM/PM"); see text::Format.
QString formatDateTime(const QDate& date, const QTime& time, const QString& pattern);

/// True when the pattern asks for date or time parts rather than digits.
bool isDatePattern(const QString& pattern);

} // namespace text::detail
