#include "platform/text/Quantity.h"

#include <limits>
#include <stdexcept>

namespace text {
namespace {

[[noreturn]] void overflow() { throw std::overflow_error("quantity out of range"); }

// A quantity and an amount share their scale (two decimals) and so their
// reading and rounding: a hundredth is read as a cent is.
Quantity fromCents(Money m) { return Quantity::fromHundredths(m.cents()); }

} // namespace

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
