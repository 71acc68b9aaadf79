#pragma once

#include <QString>

#include <compare>
#include <optional>

#include "platform/text/Money.h"

namespace text {

/// A quantity of items as the databases keep it: to the hundredth (2.5 vials,
/// a dosage of 0.25). Held as whole hundredths, so what was issued, cancelled
/// and returned adds up exactly and compares without a binary fraction in the
/// way. Overflow throws std::overflow_error.
class Quantity {
public:
    constexpr Quantity() = default;

    static constexpr Quantity fromHundredths(qint64 hundredths) { return Quantity(hundredths); }
    /// A whole number of items.
    static Quantity of(qint64 count);
    /// Rounded to the hundredth, halves away from zero, as Money rounds to the cent.
    static Quantity fromDouble(double value);
    /// The numeric start of a text as Val reads it ("2 vials" is 2, "" is 0).
    static Quantity fromText(const QString& text);
    /// The whole text as a quantity; nothing when it is not a number.
    static std::optional<Quantity> parse(const QString& text);

    constexpr qint64 hundredths() const { return m_hundredths; }
    double toDouble() const { return double(m_hundredths) / 100.0; }
    /// Plain, without grouping or trailing zeros: "10", "2.5", "-0.25".
    QString toString() const;
    constexpr bool isZero() const { return m_hundredths == 0; }

    Quantity operator-() const;
    Quantity& operator+=(Quantity other);
    Quantity& operator-=(Quantity other);
    friend Quantity operator+(Quantity a, Quantity b) { return a += b; }
    friend Quantity operator-(Quantity a, Quantity b) { return a -= b; }

    /// What this many units come to at a unit price, in whole cents times whole
    /// hundredths (no binary fraction at any size), rounded to the cent once.
    friend Money operator*(Money unit, Quantity q);
    friend Money operator*(Quantity q, Money unit) { return unit * q; }

    friend constexpr auto operator<=>(const Quantity&, const Quantity&) = default;

private:
    explicit constexpr Quantity(qint64 hundredths) : m_hundredths(hundredths) {}
    qint64 m_hundredths = 0;
};

/// What one unit of `q` comes to of `amount`, rounded to the cent (halves away
/// from zero), as a price worked out from an amount is: 100.00 for 3 is 33.33.
/// Nothing for no units.
std::optional<Money> perUnit(Money amount, Quantity q);

/// The share of `amount` that `part` of `whole` units comes to, rounded to the
/// cent once: 800.00 for 6 of 10 is 480.00. Nothing for no units.
std::optional<Money> shareOf(Money amount, Quantity part, Quantity whole);

} // namespace text
