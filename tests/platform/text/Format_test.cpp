/*
 * Checks the VB-style Format function for numbers, dates and text. The type of the value and the
 * pattern together decide how it is treated: text is read as a number or a date where it can be,
 * and otherwise comes back unchanged. Most tests are tables of value, pattern and result, and the
 * rounding cases have a table of their own.
 */
#include "platform/text/Format.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include "platform/text/Money.h"
#include "Printers.h"

namespace {

TEST(FormatNumber, FollowsThePatternsPlaceholders)
{
    // A # shows a digit only if there is one to show, while 0 fills the place, so 0.5 is .50 under
    // ####.00 and zero is 0.00 under ###0.00. The percent sign multiplies by 100 first, turning
    // 0.125 into 12.50%. Quoted text and a character after a backslash are copied as they are. An
    // empty pattern gives the general form, with an exponent for 1e15.
    const struct { double value; const char* pattern; const char* text; } cases[] = {
        {12, "####.##", "12."},               // the point is always shown
        {12.5, "####.##", "12.5"},
        {0.25, "####.##", ".25"},
        {0, "####.##", "."},
        {12, "####.00", "12.00"},
        {0.5, "####.00", ".50"},
        {0, "####.00", ".00"},
        {0, "###0.00", "0.00"},
        {1234.5, "##0.00", "1234.50"},        // wider than the pattern: shown in full
        {12.345, "##########.##", "12.35"},
        {112 / 1.12, "######0.00", "100.00"},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {1234567.891, "###,###,##0.00", "1,234,567.89"},
        {999.999, "#,##0.00", "1,000.00"},    // the carry reaches a new group
        {-1234.5, "#,##0.00", "-1,234.50"},
        {123, "#,##0.00", "123.00"},
        {7, "00", "07"},
        {0, "#", ""},
        {0, "0", "0"},
        {0.125, "0.00%", "12.50%"},
        {5, "\"PHP \"0.00", "PHP 5.00"},
        {5, "\\$0.00", "$5.00"},
        {1234.5, "Standard", "1,234.50"},
        {12.5, "", "12.5"},
        {1e15, "", "1E+15"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(text::Format(c.value, QString::fromUtf8(c.pattern)), QString::fromUtf8(c.text)) << c.value;
    }
}

TEST(FormatNumber, RoundsHalfAwayFromZeroOnTheDecimalValue)
{
    // Rounding works on the decimal digits a number is shown with, not on its binary value, so
    // 2.675 gives 2.68 although the stored double is slightly less. The sign is decided after
    // rounding: -0.005 keeps it as -0.01, but -0.001 rounds to zero and loses it. In 9.995 the
    // carry runs through to a new digit, giving 10.00.
    const struct { double value; const char* pattern; const char* text; } cases[] = {
        {2.5, "0", "3"},                      // not to even
        {3.5, "0", "4"},
        {-2.5, "0", "-3"},
        {0.005, "0.00", "0.01"},
        {1.005, "0.00", "1.01"},              // binary 1.00499999...; shown as 1.005
        {2.675, "0.00", "2.68"},
        {0.1 + 0.2, "0.00", "0.30"},
        {-0.005, "0.00", "-0.01"},
        {-0.001, "0.00", "0.00"},             // no "-0.00"
        {-0.4, "0", "0"},
        {9.995, "####.00", "10.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(text::Format(c.value, QString::fromUtf8(c.pattern)), QString::fromUtf8(c.text)) << c.value;
    }
}

TEST(FormatNumber, TakesIntegersTextAndNullAsVbDoes)
{
    EXPECT_EQ(text::Format(qint64(1234567890123), "#,##0"), "1,234,567,890,123");
    // The minus sign takes up none of the pattern's places, so 7 is still padded to two digits.
    EXPECT_EQ(text::Format(-7, "00"), "-07");
    // Blanks around the number and the grouping comma are accepted when text is read as a number.
    EXPECT_EQ(text::Format(QStringLiteral(" 1,234.5 "), "0.00"), "1234.50");
    EXPECT_EQ(text::Format(QStringLiteral("0.125"), "0.00"), "0.13");   // exact digits of the text
    EXPECT_EQ(text::Format(QStringLiteral("abc"), "0.00"), "abc");      // not a number: unchanged
    EXPECT_EQ(text::Format(QString(), "0.00"), "");
    EXPECT_EQ(text::Format(QVariant(), "0.00"), "");
    // A null that has a type is still null; it must not be shown as the zero a double would
    // default to.
    EXPECT_EQ(text::Format(QVariant(QMetaType::fromType<double>()), "0.00"), "");
    EXPECT_EQ(text::Format(text::Money::fromCents(123456789), "#,##0.00"), "1,234,567.89");
}

TEST(FormatDate, FollowsThePatternsParts)
{
    const QDateTime afternoon(QDate(2025, 3, 7), QTime(14, 5, 9));   // a Friday
    // The letters mm mean the month except after an hour or before seconds, where they mean
    // minutes; nn means minutes without such a rule. Case makes no difference to the date letters,
    // but the marker is written as in the pattern, so am/pm gives pm. Without a marker the clock
    // runs to 24 hours.
    const struct { const char* pattern; const char* text; } cases[] = {
        {"mm/dd/yyyy", "03/07/2025"},
        {"MM/DD/YYYY", "03/07/2025"},
        {"MM/dd/yyyy", "03/07/2025"},
        {"mm/dd/yyyy hh:mm:ss AM/PM", "03/07/2025 02:05:09 PM"},
        {"MM/DD/YYYY HH:MM:SS AM/PM", "03/07/2025 02:05:09 PM"},
        {"mm/dd/yyyy hh:mm:ss", "03/07/2025 14:05:09"},   // no AM/PM: 24-hour clock
        {"HH:MM:SS", "14:05:09"},
        {"hh:mm:ss AM/PM", "02:05:09 PM"},
        {"hh:mm AM/PM", "02:05 PM"},
        {"hh:mmAM/PM", "02:05PM"},
        {"mm/dd/yyyy hh:mmAM/PM", "03/07/2025 02:05PM"},
        {"hh:mm", "14:05"},
        {"h:nn am/pm", "2:05 pm"},
        {"h:mm A/P", "2:05 P"},
        {"mm:ss", "05:09"},                               // before seconds: minutes
        {"yyyy/mm/dd", "2025/03/07"},
        {"mm/dd/yy", "03/07/25"},
        {"yyyy", "2025"},
        {"dddd", "Friday"},
        {"ddd, mmm d", "Fri, Mar 7"},
        {"MMMM dd, yyyy", "March 07, 2025"},
        {"m/d/yyyy", "3/7/2025"},
        {"Short Date", "3/7/2025"},
        {"\"Date: \"mm/dd/yyyy", "Date: 03/07/2025"},
        {"", "3/7/2025 2:05:09 PM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(text::Format(afternoon, QString::fromUtf8(c.pattern)), QString::fromUtf8(c.text));
    }
}

TEST(FormatDate, UsesTwelveOClockForNoonAndMidnight)
{
    // Hour 0 and hour 12 are both shown as 12, told apart by AM and PM alone.
    const struct { QTime time; const char* text; } cases[] = {
        {QTime(0, 30), "12:30 AM"},
        {QTime(11, 59), "11:59 AM"},
        {QTime(12, 0), "12:00 PM"},
        {QTime(23, 1), "11:01 PM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(text::Format(QDateTime(QDate(2025, 1, 1), c.time), "hh:mm AM/PM"), c.text);
    }
}

TEST(FormatDate, TakesDatesTimesAndDateTextAsVbDoes)
{
    // A date without a time counts as midnight when the pattern asks for hours.
    EXPECT_EQ(text::Format(QDate(2025, 3, 7), "mm/dd/yyyy hh:mm:ss"), "03/07/2025 00:00:00");
    EXPECT_EQ(text::Format(QDate(2025, 3, 7), ""), "3/7/2025");
    EXPECT_EQ(text::Format(QTime(14, 5), ""), "2:05:00 PM");
    EXPECT_EQ(text::Format(QTime(14, 5), "mm/dd/yyyy"), "12/30/1899");   // a bare time's date
    // Text is converted according to the pattern: the same kind of value that a number pattern
    // would try to read as a number is read here as a date or time.
    EXPECT_EQ(text::Format(QStringLiteral("2:05 PM"), "hh:mm:ss AM/PM"), "02:05:00 PM");
    EXPECT_EQ(text::Format(QStringLiteral("2025-03-07 14:05:09"), "mm/dd/yyyy"), "03/07/2025");
    EXPECT_EQ(text::Format(QStringLiteral("2025-03-07"), "Short Date"), "3/7/2025");
    EXPECT_EQ(text::Format(QStringLiteral("12/25/2024 8:00 AM"), "General Date"), "12/25/2024 8:00:00 AM");
    // An unfilled date mask is text that is no date, so it is returned as typed, while a null date
    // gives an empty text.
    EXPECT_EQ(text::Format(QStringLiteral("  /  /    "), "mm/dd/yyyy"), "  /  /    ");
    EXPECT_EQ(text::Format(QDate(), "mm/dd/yyyy"), "");
    EXPECT_EQ(text::Format(QDateTime(), "mm/dd/yyyy"), "");
}

TEST(FormatDate, GeneralDateAroundMidnightAndNoon)
{
    // The general form leaves out what says nothing: the time at exact midnight, and the date when
    // it is December 30, 1899, the day that stands for a bare time. Seven seconds past 00:05 is
    // enough to bring the time back.
    const struct { QDate date; QTime time; const char* text; } cases[] = {
        {{2024, 5, 8}, {0, 0}, "5/8/2024"},
        {{2024, 5, 8}, {0, 5, 7}, "5/8/2024 12:05:07 AM"},
        {{2024, 12, 31}, {12, 0}, "12/31/2024 12:00:00 PM"},
        {{2024, 12, 31}, {23, 59, 59}, "12/31/2024 11:59:59 PM"},
        {{1899, 12, 30}, {14, 5}, "2:05:00 PM"},   // a bare time
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(text::GeneralDate(c.date, c.time), c.text);
        // The named pattern must give the same text as the direct call.
        EXPECT_EQ(text::Format(QDateTime(c.date, c.time), "General Date"), c.text);
    }
}

} // namespace
