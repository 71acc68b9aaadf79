#pragma once

#include <QDate>
#include <QString>
#include <QTime>

#include "platform/text/Decimal.h"

namespace text::detail {

/// A number in a VB number pattern ("#,##0.00", "####.##", "0").
QString formatNumber(const Decimal& value, const QString& pattern);

/// A date and time in a VB date pattern ("mm/dd/yyyy hh:mm:ss AM/PM").
QString formatDateTime(const QDate& date, const QTime& time, const QString& pattern);

/// True when the pattern asks for date or time parts rather than digits.
bool isDatePattern(const QString& pattern);

} // namespace text::detail
