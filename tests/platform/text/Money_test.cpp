/*
 * Checks that text::Money keeps amounts as whole cents, and that a double, a text or a product is
 * rounded to the cent with halves going away from zero. Expected values are integer cents, mostly
 * built with cents(), so they carry no rounding of their own. An amount too large to hold throws,
 * except from the strict parse(), which answers nullopt instead.
 */
#include "platform/text/Money.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "Printers.h"

namespace {

using text::Money;

// Takes cents, not whole units: cents(1999) is 19.99.
Money cents(qint64 c) { return Money::fromCents(c); }

TEST(Money, RoundsADoubleToTheCentHalfAwayFromZero)
{
    const struct { double amount; qint64 cents; } cases[] = {
        {0.005, 1},
        {-0.005, -1},
        {0.0049, 0},
        {1.005, 101},          // as shown: 1.005, although the double is a hair below
        {2.675, 268},
        {0.1 + 0.2, 30},
        {1234.5, 123450},
        {-12.344, -1234},
        {112 / 1.12, 10000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(Money::fromDouble(c.amount).cents(), c.cents);
    }
}

TEST(Money, ReadsTheDoubleNearestAnAmountAsThatAmountAndItsNeighboursByTheirDigits)
{
    // Every amount up to 20,000.00, and a few far up, as the database hands it
    // back; then a double a hair off each, which still reads as the amount in
    // its first 15 digits.
    std::vector<qint64> amounts;
    // 7 shares no factor with 100, so these 571,429 amounts still meet every ending from .00 to
    // .99.
    for (qint64 c = -2000000; c <= 2000000; c += 7)
        amounts.push_back(c);
    // 999999999999999 cents is 9,999,999,999,999.99, 15 digits, as many as a double is sure to
    // carry. Doubles there lie about 0.002 apart, still less than half a cent.
    for (const qint64 c : {99999999999999LL, 99999999999998LL, 999999999999999LL, 123456789012345LL})
        amounts.insert(amounts.end(), {c, -c});
    for (const qint64 c : amounts) {
        // c stays below 2^53, so both operands are exact and the division gives the double nearest
        // the amount.
        const double nearest = double(c) / 100;
        // ASSERT ends the test at the first miss, where EXPECT could report hundreds of thousands.
        ASSERT_EQ(Money::fromDouble(nearest).cents(), c) << nearest;
        for (const double off : {std::nextafter(nearest, 1e300), std::nextafter(nearest, -1e300)})
            ASSERT_EQ(Money::fromDouble(off).cents(), c) << off;
    }
    // Halves of a cent round away from zero, however near the double falls.
    EXPECT_EQ(Money::fromDouble(0.125).cents(), 13);
    EXPECT_EQ(Money::fromDouble(-0.125).cents(), -13);
    // One step below 0.125 is about 0.12499999999999999, which in 15 digits is 0.125 again and so
    // still counts as a half.
    EXPECT_EQ(Money::fromDouble(std::nextafter(0.125, 0.0)).cents(), 13);
}

TEST(Money, SumsDoNotDrift)
{
    Money total;
    double drifting = 0;
    for (int i = 0; i < 10; ++i) {
        total += Money::fromDouble(0.1);
        drifting += 0.1;
    }
    // Ten binary additions of 0.1 end just below 1; this proves the sum is one that drifts.
    ASSERT_NE(drifting, 1.0);
    EXPECT_EQ(total, cents(100));
    EXPECT_EQ(cents(1999) - cents(2000), cents(-1));
    EXPECT_EQ(-cents(5), cents(-5));
}

TEST(Money, ReadsTextLikeValOrStrictly)
{
    // In the last case a double would land on the neighbour of 12.345 and round to 1235; read from
    // the text's digits, the amount stays below the half and gives 1234.
    const struct { const char* text; qint64 cents; } valCases[] = {
        {"12.50 PHP", 1250},
        {"", 0},
        {"abc", 0},
        {" 1 234.5", 123450},
        {"1,234.50", 100},        // Val stops at the comma
        {"0.005", 1},
        {"-0.005", -1},
        {"12.3449999999999999999", 1234},   // the text's own digits, not a double's
    };
    for (const auto& c : valCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Money::fromText(QString::fromUtf8(c.text)).cents(), c.cents);
    }

    // parse() takes the comma as grouping, where fromText() above stops at it and reads 1.00.
    EXPECT_EQ(Money::parse(QStringLiteral(" 1,234.50 ")), cents(123450));
    EXPECT_EQ(Money::parse(QStringLiteral("-12.5")), cents(-1250));
    EXPECT_EQ(Money::parse(QStringLiteral("12abc")), std::nullopt);
    // Empty input is nullopt here but zero from fromText(), so only parse() tells a blank from a
    // typed 0.
    EXPECT_EQ(Money::parse(QString()), std::nullopt);
    EXPECT_EQ(Money::parse(QStringLiteral("99999999999999999999")), std::nullopt);
}

TEST(Money, MultipliesByQuantityRoundingOnceToTheCent)
{
    // The sign of the product decides the direction: 19.99 x -0.5 is -9.995 and becomes -10.00.
    const struct { qint64 amount; double quantity; qint64 cents; } cases[] = {
        {1999, 3, 5997},
        {1999, 0.5, 1000},        // 9.995
        {-1999, 0.5, -1000},
        {1999, -0.5, -1000},
        {-250, -1, 250},
        {250, -2, -500},
        {10, 3, 30},
        {3333, 1.5, 5000},        // 49.995
        {10000, 0.12, 1200},
        {10000, 1 / 1.12, 8929},  // 89.2857...
        {1234, 0, 0},
        {100, 1e-20, 0},
        {100, 1e6, 100000000},
        {1, 0.5, 1},
        {1, 0.49, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << " x " << c.quantity);
        EXPECT_EQ(cents(c.amount) * c.quantity, cents(c.cents));
        EXPECT_EQ(c.quantity * cents(c.amount), cents(c.cents));
    }
    // Factors of type int and qint64 must compile without ambiguity beside the double ones.
    EXPECT_EQ(cents(1999) * 3, cents(5997));
    EXPECT_EQ(2 * cents(-250), cents(-500));
    EXPECT_EQ(cents(250) * qint64(4), cents(1000));
}

TEST(Money, ComparesAndConverts)
{
    EXPECT_LT(cents(-1), cents(0));
    EXPECT_GT(cents(100), cents(99));
    EXPECT_TRUE(cents(0).isZero());
    EXPECT_DOUBLE_EQ(cents(123450).toDouble(), 1234.5);
    EXPECT_EQ(cents(123450).toString(), "1234.50");
    EXPECT_EQ(cents(-5).toString(), "-0.05");
    EXPECT_EQ(cents(0).toString(), "0.00");
    EXPECT_EQ(cents(123456789).format(), "1,234,567.89");
    EXPECT_EQ(cents(50).format(QStringLiteral("####.00")), ".50");
}

TEST(Money, RefusesWhatItCannotHold)
{
    const Money most = cents(std::numeric_limits<qint64>::max());
    EXPECT_THROW(most + cents(1), std::overflow_error);
    EXPECT_THROW(cents(std::numeric_limits<qint64>::min()) - cents(1), std::overflow_error);
    EXPECT_THROW(most * 2, std::overflow_error);
    // A finite factor whose product is too large is an overflow; NaN and infinity are invalid
    // arguments instead.
    EXPECT_THROW(cents(100) * 1e300, std::overflow_error);
    EXPECT_THROW(Money::fromDouble(1e30), std::overflow_error);
    EXPECT_THROW(Money::fromText(QStringLiteral("1e30")), std::overflow_error);
    EXPECT_THROW(Money::fromDouble(std::nan("")), std::invalid_argument);
    EXPECT_THROW(cents(100) * INFINITY, std::invalid_argument);
}

} // namespace
