#include "platform/text/Figure.h"
#include "platform/text/Quantity.h"

#include <gtest/gtest.h>

#include <stdexcept>

using text::Figure;
using text::Money;
using text::Quantity;

// A quantity is read as Val reads a cell and kept to the hundredth, so what was
// issued, cancelled and returned adds up and compares exactly.
TEST(Quantity, ReadsKeepsAndShowsHundredths) {
    const struct { const char* typed; qint64 hundredths; const char* shown; } kCases[] = {
        {"10", 1000, "10"},      {"2.5", 250, "2.5"},       {"0.25", 25, "0.25"},  {"0.125", 13, "0.13"},
        {"-4", -400, "-4"},      {"3 vials", 300, "3"},     {"", 0, "0"},          {"abc", 0, "0"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.typed);
        const Quantity q = Quantity::fromText(QString::fromLatin1(c.typed));
        EXPECT_EQ(q.hundredths(), c.hundredths);
        EXPECT_EQ(q.toString(), QString::fromLatin1(c.shown));
    }
    EXPECT_EQ(Quantity::parse("3 vials"), std::nullopt) << "the whole text must be a number";
    EXPECT_EQ(Quantity::parse("1,200"), Quantity::of(1200));
    // 0.1 + 0.2 is 0.3 here, not the binary neighbour of it.
    EXPECT_EQ(Quantity::fromDouble(0.1) + Quantity::fromDouble(0.2), Quantity::fromText("0.3"));
    EXPECT_EQ(Quantity::of(10) - Quantity::of(4) - Quantity::of(6), Quantity());
    EXPECT_EQ(Money::fromCents(8000) * Quantity::of(6), Money::fromCents(48000));
    EXPECT_EQ(Money::fromCents(3333) * Quantity::fromText("1.5"), Money::fromCents(5000));
    EXPECT_THROW(Quantity::fromHundredths(std::numeric_limits<qint64>::max()) + Quantity::of(1), std::overflow_error);
}

// A price times a quantity, an amount per unit and a share of an amount, in
// whole cents and hundredths: the decimal result rounded once, at any size.
TEST(Quantity, AmountsArePricedPerUnitAndSharedInDecimal) {
    const struct { const char* why; qint64 cents; const char* quantity; qint64 times, perUnit; } kCases[] = {
        {"one", 8000, "1", 8000, 8000},
        {"a third", 10000, "3", 30000, 3333},
        {"half a cent rounds away from zero", 5, "2", 10, 3},
        {"a hundred thousand at 8,000,000.00", 800000000, "100000", 80000000000000, 8000},
        {"a fraction of a unit", 12345, "0.5", 6173, 24690},
        {"a negative count keeps its sign", 8000, "-3", -24000, -2667},
        {"the largest amount a column holds", 99999999999999, "10000", 999999999999990000, 10000000000},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        const Quantity q = Quantity::fromText(QString::fromLatin1(c.quantity));
        EXPECT_EQ(Money::fromCents(c.cents) * q, Money::fromCents(c.times));
        EXPECT_EQ(text::perUnit(Money::fromCents(c.cents), q), Money::fromCents(c.perUnit));
    }
    EXPECT_EQ(text::perUnit(Money::fromCents(100), Quantity()), std::nullopt) << "no units, no price";
    EXPECT_EQ(text::shareOf(Money::fromCents(80000), Quantity::of(6), Quantity::of(10)), Money::fromCents(48000));
    EXPECT_EQ(text::shareOf(Money::fromCents(10000), Quantity::of(1), Quantity::of(3)), Money::fromCents(3333));
    EXPECT_EQ(text::shareOf(Money::fromCents(10000), Quantity::of(1), Quantity()), std::nullopt);
    EXPECT_THROW(Money::fromCents(std::numeric_limits<qint64>::max()) * Quantity::of(2), std::overflow_error);
}

// A cell read once: its value as Val takes it, whether it is blank, whether all
// of it is a number, and its text for the message; a number too large to hold
// is no number, never a crash.
TEST(Figure, ACellIsReadOnceWithWhatTheChecksNeed) {
    const struct { const char* typed; qint64 cents; bool blank, number; } kCases[] = {
        {"1350", 135000, false, true},  {"-250.5", -25050, false, true},  {"12abc", 1200, false, false},
        {"", 0, true, false},           {"  ", 0, true, false},            {"1e30", 0, false, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.typed);
        const Figure<Money> f(c.typed);
        EXPECT_EQ(f.value, Money::fromCents(c.cents));
        EXPECT_EQ(f.blank, c.blank);
        EXPECT_EQ(f.number, c.number);
        EXPECT_EQ(f.text, QString::fromLatin1(c.typed));
    }
}
