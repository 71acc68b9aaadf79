#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>

// Scanners shared by Val, IsNumeric, Format and Money. They hand back the number in
// one plain ASCII form, "[-]digits[.digits][e[-]digits]", so that the exact decimal
// digits reach Format and Money without passing through a double.
namespace text::detail {

/// The numeric start of a text as Val reads it; "0" when there is none.
std::string valPrefix(const QString& text);

/// The whole text as one number (IsNumeric's rules), thousands separators dropped.
std::optional<std::string> numericText(const QString& text);

/// The double of a plain ASCII number; nothing when it is beyond double's range.
std::optional<double> toDouble(std::string_view ascii);

} // namespace text::detail
