#pragma once

#include <QtGlobal>

#include <optional>
#include <string>
#include <string_view>

namespace text::detail {

/// A decimal number held as its digits, so that rounding for display and for money
/// works on the decimal value the user sees, never on a binary fraction.
struct Decimal {
    bool negative = false;
    std::string whole;      // digits before the point, no leading zeros ("" for 0)
    std::string fraction;   // digits after the point, no trailing zeros

    /// From "[-]digits[.digits][e[-]digits]"; nothing when it is beyond double's range.
    static std::optional<Decimal> fromAscii(std::string_view ascii);
    /// The double rounded to 15 significant digits, which is what a double holds
    /// reliably: 0.1 gives 0.1 (not 0.1000000000000000055...), 1.005 gives 1.005.
    static Decimal fromDouble(double value);
    static Decimal fromInteger(qint64 value);

    bool isZero() const { return whole.empty() && fraction.empty(); }
    /// Rounded to the given number of decimals, halves away from zero.
    Decimal rounded(int decimals) const;
    /// Multiplied by 10^power.
    Decimal shifted(int power) const;

private:
    void normalize();
};

} // namespace text::detail
