#include "platform/text/Quantity.h"

#include <limits>
#include <stdexcept>

namespace text {
namespace {

[[noreturn]] void overflow() { throw std::overflow_error("quantity out of range"); }

__extension__ using Wide = __int128;

// cents x numerator / denominator, rounded to the cent once, halves away from
// zero: whole numbers throughout, so a product or a quotient is the decimal one.
Money scaled(Money amount, qint64 numerator, qint64 denominator) {
    Wide n = Wide(amount.cents()) * numerator;   // below 2^126: fits
    Wide d = denominator;
    if (d < 0) n = -n, d = -d;
    const bool negative = n < 0;
    const Wide magnitude = negative ? -n : n;
    Wide q = magnitude / d;
    if ((magnitude % d) * 2 >= d) ++q;
    if (q > std::numeric_limits<qint64>::max()) throw std::overflow_error("amount out of range");
    return Money::fromCents(negative ? -qint64(q) : qint64(q));
}

// A quantity and an amount share their scale (two decimals) and so their
// reading and rounding: a hundredth is read as a cent is.
Quantity fromCents(Money m) { return Quantity::fromHundredths(m.cents()); }

} // namespace

Money operator*(Money unit, Quantity q) { return scaled(unit, q.hundredths(), 100); }

std::optional<Money> perUnit(Money amount, Quantity q) {
    if (q.isZero()) return std::nullopt;
    return scaled(amount, 100, q.hundredths());
}

std::optional<Money> shareOf(Money amount, Quantity part, Quantity whole) {
    if (whole.isZero()) return std::nullopt;
    return scaled(amount, part.hundredths(), whole.hundredths());
}

Quantity Quantity::of(qint64 count) {
    qint64 h = 0;
    if (__builtin_mul_overflow(count, qint64(100), &h)) overflow();
    return Quantity(h);
}

Quantity Quantity::fromDouble(double value) {
    try {
        return fromCents(Money::fromDouble(value));
    } catch (const std::overflow_error&) {
        overflow();
    }
}

Quantity Quantity::fromText(const QString& text) {
    try {
        return fromCents(Money::fromText(text));
    } catch (const std::overflow_error&) {
        overflow();
    }
}

std::optional<Quantity> Quantity::parse(const QString& text) {
    const auto m = Money::parse(text);
    if (!m) return std::nullopt;
    return fromCents(*m);
}

QString Quantity::toString() const {
    QString s = Money::fromCents(m_hundredths).toString();
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

Quantity Quantity::operator-() const {
    if (m_hundredths == std::numeric_limits<qint64>::min()) overflow();
    return Quantity(-m_hundredths);
}

Quantity& Quantity::operator+=(Quantity other) {
    if (__builtin_add_overflow(m_hundredths, other.m_hundredths, &m_hundredths)) overflow();
    return *this;
}

Quantity& Quantity::operator-=(Quantity other) {
    if (__builtin_sub_overflow(m_hundredths, other.m_hundredths, &m_hundredths)) overflow();
    return *this;
}

} // namespace text
