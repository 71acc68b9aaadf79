#pragma once

#include <QString>
#include <QVariant>

namespace text {

class Money;

/// A value as text in a format pattern made of placeholder characters, such as
/// "#,##0.00" for an amount or "mm/dd/yyyy" for a date.
///
/// Numbers: "0" a digit always shown, "#" a digit shown only when needed, "." the
/// decimal point (always shown), "," thousands grouping, "%" times 100; other
/// characters, "quoted" text and \-escaped characters are copied. The value is
/// rounded to the pattern's decimals, halves away from zero, and a number wider than
/// the pattern is shown in full: Format(12, "####.##") is "12.", Format(0, "####.00")
/// is ".00", Format(1234.5, "#,##0.00") is "1,234.50".
///
/// Dates and times (letters in any case): yyyy yy y, mmmm mmm mm m, dddd ddd dd d,
/// hh h, nn n, ss s, AM/PM am/pm A/P. "mm" right after an hour or right before
/// seconds is minutes; with AM/PM the clock runs 1..12. Names are English.
///
/// The named formats "Standard", "General Number", "Short Date" and "General Date"
/// and the empty pattern give the workstation texts of a US-English setting.
///
/// Null gives "". Text is read as a number or a date as the pattern needs; text
/// that is neither comes back unchanged: Format("N/A", "0.00") is "N/A".
QString Format(const QVariant& value, const QString& pattern = {});

/// A date and time of day in the "General Date" form ("5/8/2024 8:00:00 AM"; the
/// date alone at midnight): what Format gives for such a value, made directly for
/// long lists.
QString GeneralDate(const QDate& date, const QTime& time);

/// Exact format of an amount (no detour through double).
QString Format(const Money& amount, const QString& pattern);

} // namespace text
