#pragma once

#include <QString>

#include <compare>
#include <concepts>
#include <optional>

namespace text {

/// An amount of money as whole cents. Every operation stays in cents, so sums never
/// drift; a product is rounded to the cent once, halves away from zero.
/// Overflow throws std::overflow_error.
class Money {
public:
    constexpr Money() = default;

    static constexpr Money fromCents(qint64 cents) { return Money(cents); }
    /// Rounded to the cent, halves away from zero, on the value's first 15
    /// significant digits (so 1.005, held in binary as 1.00499999999999989..., gives
    /// 1.01). Not-a-number or infinity throws std::invalid_argument.
    static Money fromDouble(double amount);
    /// The numeric start of a text as Val reads it ("12.50 PHP" is 12.50, "" is 0),
    /// taken exactly and rounded to the cent.
    static Money fromText(const QString& text);
    /// The whole text as an amount ("1,234.50", blanks around allowed); nothing
    /// when the text is not a number.
    static std::optional<Money> parse(const QString& text);

    constexpr qint64 cents() const { return m_cents; }
    double toDouble() const { return double(m_cents) / 100.0; }
    /// "1234.50", "-0.05": two decimals, no grouping.
    QString toString() const;
    /// In a number pattern, exactly (see text::Format).
    QString format(const QString& pattern = QStringLiteral("#,##0.00")) const;
    constexpr bool isZero() const { return m_cents == 0; }

    Money operator-() const;
    Money& operator+=(Money other);
    Money& operator-=(Money other);
    friend Money operator+(Money a, Money b) { return a += b; }
    friend Money operator-(Money a, Money b) { return a -= b; }

    /// Amount times a quantity or rate, rounded to the cent.
    friend Money operator*(Money amount, double quantity) { return amount.times(quantity); }
    friend Money operator*(double quantity, Money amount) { return amount.times(quantity); }
    template <std::integral I>
        requires(!std::same_as<I, bool>)
    friend Money operator*(Money amount, I count) { return amount.times(qint64(count)); }
    template <std::integral I>
        requires(!std::same_as<I, bool>)
    friend Money operator*(I count, Money amount) { return amount.times(qint64(count)); }

    friend constexpr auto operator<=>(const Money&, const Money&) = default;

private:
    explicit constexpr Money(qint64 cents) : m_cents(cents) {}
    Money times(double quantity) const;
    Money times(qint64 count) const;

    qint64 m_cents = 0;
};

} // namespace text
