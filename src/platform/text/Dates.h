#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace text {

/// "mm/dd/yyyy", the form in which dates go to the server and into reports; "" for a null date.
QString serverDate(const QDate& date);

/// "mm/dd/yyyy hh:mm:ss AM/PM"; "" for a null date-time.
QString serverDateTime(const QDateTime& dateTime);

/// A date written "mm/dd/yyyy", "m/d/yyyy", "m/d/yy" (00-29 is 20xx), "yyyy-mm-dd"
/// or "yyyy/mm/dd", optionally followed by a time as parseDateTime reads it.
/// A null date for anything else, the empty mask "  /  /    " included.
QDate parseDate(const QString& text);

/// A date as parseDate reads it, followed by blanks (or "T") and a time, or a date
/// alone (midnight), or a time alone, which is put on the day 12/30/1899 that
/// stands for "no date" ("2:05 PM" gives 12/30/1899 14:05, and Format shows it as
/// the time alone). A null date-time for anything else.
QDateTime parseDateTime(const QString& text);

/// Completed calendar years from born to on (the birthday itself counts); 0 for an invalid date.
int completedYears(const QDate& born, const QDate& on);

/// "h:mm", "hh:mm:ss", "hh:mm:ss.zzz", each optionally with AM/PM (or A/P), in any case.
QTime parseTime(const QString& text);

/// Completed calendar years from born to on (the birthday itself counts).
int completedYears(const QDate& born, const QDate& on);

} // namespace text
