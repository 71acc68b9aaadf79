/*
 * Does decimal arithmetic on strings of digits. The value is built from text, a double or an
 * integer, then rounded or moved by powers of ten, each time giving a new Decimal. normalize keeps
 * one form per value, and isZero depends on it, since zero is recognised by both strings being
 * empty.
 */
#include "platform/text/Decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace text::detail {
namespace {

// Double's range spans about 10^-324..10^308; a wider shift is an overflow or zero.
constexpr int kMaxPower = 400;

} // namespace

void Decimal::normalize()
{
    // With nothing but zeros the search gives npos, and min turns that into the full length, so
    // whole becomes empty.
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    const auto last = fraction.find_last_not_of('0');
    fraction.resize(last == std::string::npos ? 0 : last + 1);
    // Zero has no sign, so -0.001 rounded to two decimals does not show as -0.
    if (isZero())
        negative = false;
}

std::optional<Decimal> Decimal::fromAscii(std::string_view ascii)
{
    Decimal d;
    if (ascii.starts_with('-')) {
        d.negative = true;
        ascii.remove_prefix(1);
    }
    int power = 0;
    if (const auto e = ascii.find('e'); e != std::string_view::npos) {
        auto tail = ascii.substr(e + 1);
        if (tail.starts_with('+'))
            tail.remove_prefix(1);
        long value = 0;
        // An exponent too long for a long is clamped to 500 or -500 by its sign, which the limit
        // tests below then catch.
        if (std::from_chars(tail.data(), tail.data() + tail.size(), value).ec != std::errc()
            || value > kMaxPower || value < -kMaxPower)
            value = tail.starts_with('-') ? -kMaxPower - 100 : kMaxPower + 100;
        power = int(value);
        ascii = ascii.substr(0, e);
    }
    const auto point = ascii.find('.');
    d.whole = std::string(ascii.substr(0, point));
    if (point != std::string_view::npos)
        d.fraction = std::string(ascii.substr(point + 1));
    d.normalize();
    // Zero is let through whatever its exponent: 0e999 is 0, not an overflow.
    if (power > kMaxPower && !d.isZero())
        return std::nullopt;
    if (power < -kMaxPower)
        return Decimal{};
    return d.shifted(power);
}

Decimal Decimal::fromDouble(double value)
{
    if (!std::isfinite(value) || value == 0)
        return Decimal{};
    char buf[64];
    // 14 digits after the point plus the one before it make 15 significant digits.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    return fromAscii(std::string_view(buf, r.ptr)).value_or(Decimal{});
}

Decimal Decimal::fromInteger(qint64 value)
{
    Decimal d;
    d.negative = value < 0;
    // Through unsigned so that the lowest qint64 has a magnitude too.
    quint64 magnitude = d.negative ? 0 - quint64(value) : quint64(value);
    while (magnitude > 0) {
        d.whole.insert(d.whole.begin(), char('0' + magnitude % 10));
        magnitude /= 10;
    }
    return d;
}

Decimal Decimal::rounded(int decimals) const
{
    if (decimals < 0 || fraction.size() <= std::size_t(decimals))
        return *this;
    Decimal d = *this;
    // The first dropped digit alone decides, because the digits are decimal: 5 or more goes up in
    // magnitude, for either sign.
    const bool up = fraction[decimals] >= '5';
    d.fraction.resize(decimals);
    if (up) {
        // Carries over both parts as one number. For 9.995 to two decimals the digits "999" become
        // "000", the leading 1 makes "1000", and the split two from the right gives 10.00,
        // normalized to 10.
        std::string digits = d.whole + d.fraction;
        int i = int(digits.size()) - 1;
        for (; i >= 0 && digits[i] == '9'; --i)
            digits[i] = '0';
        if (i >= 0)
            ++digits[i];
        else
            digits.insert(digits.begin(), '1');
        d.whole = digits.substr(0, digits.size() - decimals);
        d.fraction = digits.substr(digits.size() - decimals);
    }
    d.normalize();
    return d;
}

Decimal Decimal::shifted(int power) const
{
    if (power == 0 || isZero())
        return *this;
    Decimal d;
    d.negative = negative;
    // Moves the point through the joined digits. 12345 by -2 puts it at 3 and gives 123.45; 5 by
    // -2 puts it at -1, so one zero goes in front and gives .05; 1.5 by 2 puts it at 3 of two
    // digits and adds a zero, giving 150.
    const std::string digits = whole + fraction;
    const long point = long(whole.size()) + power;
    if (point <= 0) {
        d.fraction = std::string(std::size_t(-point), '0') + digits;
    } else if (point >= long(digits.size())) {
        d.whole = digits + std::string(std::size_t(point - long(digits.size())), '0');
    } else {
        d.whole = digits.substr(0, std::size_t(point));
        d.fraction = digits.substr(std::size_t(point));
    }
    d.normalize();
    return d;
}

} // namespace text::detail
