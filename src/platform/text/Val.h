#pragma once

#include <QString>
#include <QVariant>

#include <optional>

namespace text {

/// The number at the start of a text: blanks, tabs and line feeds are ignored
/// anywhere ("1 000" gives 1000), then an optional sign, digits with at most one
/// decimal point and an optional exponent (E or D) are read up to the first other
/// character. "12abc" gives 12, "" and "abc" give 0. Only the point is a decimal
/// separator; a comma ends the number. A value beyond the range of double gives 0.
double Val(const QString& text);

/// True when the whole text, blanks around it aside, is one number: an optional
/// sign, digits that may carry thousands separators ("1,000"), one optional decimal
/// point and an optional exponent. Empty or blank text is not numeric.
bool IsNumeric(const QString& text);

/// Like IsNumeric(QString) for texts; numbers and booleans are numeric; Null,
/// dates and anything else are not.
bool IsNumeric(const QVariant& value);

inline bool IsNumeric(const char* text) { return IsNumeric(QString::fromUtf8(text)); }

/// The value of a text that IsNumeric accepts (thousands separators dropped);
/// nothing for any other text.
std::optional<double> toNumber(const QString& text);

} // namespace text
