#include "platform/text/Money.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/text/Decimal.h"
#include "platform/text/FormatEngines.h"
#include "platform/text/NumberText.h"

namespace text {
namespace {

using detail::Decimal;
__extension__ using Wide = __int128;

[[noreturn]] void overflow() { throw std::overflow_error("amount out of range"); }

// More than 18 digits of cents would not fit in qint64.
constexpr std::size_t kMaxCentDigits = 18;

std::optional<Money> fromDecimal(const Decimal& value)
{
    const Decimal d = value.rounded(2);
    std::string digits = d.whole + d.fraction;
    digits.append(2 - d.fraction.size(), '0');
    if (digits.size() > kMaxCentDigits)
        return std::nullopt;
    qint64 cents = 0;
    for (const char c : digits)
        cents = cents * 10 + (c - '0');
    return Money::fromCents(d.negative ? -cents : cents);
}

Wide powerOfTen(int n)
{
    Wide p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

} // namespace

Money Money::fromDouble(double amount)
{
    if (!std::isfinite(amount))
        throw std::invalid_argument("amount is not a number");
    // The double nearest a whole number of cents (what the database hands back
    // for every stored amount) reads as that number in its first 15 digits, so
    // the decimal reading below would give the same cents.
    if (std::fabs(amount) < 1e13) {
        const double cents = std::nearbyint(amount * 100);
        if (cents / 100 == amount)
            return fromCents(qint64(cents));
    }
    if (const auto m = fromDecimal(Decimal::fromDouble(amount)))
        return *m;
    overflow();
}

Money Money::fromText(const QString& text)
{
    const auto d = Decimal::fromAscii(detail::valPrefix(text));
    if (const auto m = d ? fromDecimal(*d) : std::nullopt)
        return *m;
    overflow();
}

std::optional<Money> Money::parse(const QString& text)
{
    const auto ascii = detail::numericText(text);
    const auto d = ascii ? Decimal::fromAscii(*ascii) : std::nullopt;
    return d ? fromDecimal(*d) : std::nullopt;
}

QString Money::toString() const
{
    return format(QStringLiteral("0.00"));
}

QString Money::format(const QString& pattern) const
{
    return detail::formatNumber(Decimal::fromInteger(m_cents).shifted(-2), pattern);
}

Money Money::operator-() const
{
    if (m_cents == std::numeric_limits<qint64>::min())
        overflow();
    return Money(-m_cents);
}

Money& Money::operator+=(Money other)
{
    if (__builtin_add_overflow(m_cents, other.m_cents, &m_cents))
        overflow();
    return *this;
}

Money& Money::operator-=(Money other)
{
    if (__builtin_sub_overflow(m_cents, other.m_cents, &m_cents))
        overflow();
    return *this;
}

Money Money::times(qint64 count) const
{
    qint64 cents = 0;
    if (__builtin_mul_overflow(m_cents, count, &cents))
        overflow();
    return Money(cents);
}

Money Money::times(double quantity) const
{
    if (!std::isfinite(quantity))
        throw std::invalid_argument("quantity is not a number");
    // The quantity to 15 significant digits = mantissa / 10^scale, so that 0.1
    // is one tenth and not the binary fraction next to it.
    const Decimal q = Decimal::fromDouble(quantity);
    std::string digits = q.whole + q.fraction;
    int scale = int(q.fraction.size());
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
        --scale;
    }
    Wide mantissa = 0;
    for (const char c : digits)
        mantissa = mantissa * 10 + (c - '0');
    if (mantissa == 0 || m_cents == 0)
        return Money();

    // The quantity's sign as well: an amount taken back is the amount times a negative count.
    Wide product = Wide(m_cents) * (q.negative ? -mantissa : mantissa);   // below 10^34: fits
    if (scale < 0) {
        const Wide factor = -scale > 19 ? 0 : powerOfTen(-scale);
        const Wide magnitude = product < 0 ? -product : product;
        if (factor == 0 || magnitude > std::numeric_limits<qint64>::max() / factor)
            overflow();
        product *= factor;
        scale = 0;
    }
    if (scale > 36)
        return Money();                             // far below half a cent
    const Wide divisor = powerOfTen(scale);
    const bool negative = product < 0;
    Wide magnitude = negative ? -product : product;
    Wide result = magnitude / divisor;
    if ((magnitude % divisor) * 2 >= divisor)
        ++result;
    if (result > std::numeric_limits<qint64>::max())
        overflow();
    return Money(negative ? -qint64(result) : qint64(result));
}

} // namespace text
