/*
 * Checks how dates are written for the server and how typed or stored text is read back. Writing
 * has one fixed form, while reading accepts several, and what cannot be read gives a null value
 * instead of an error. The tables list accepted forms first and rejected ones after them.
 */
#include "platform/text/Dates.h"

#include <gtest/gtest.h>

#include "Printers.h"

namespace {

TEST(ServerDates, WriteTheServersForms)
{
    // Month and day are padded to two digits, the clock has twelve hours, and a null value becomes
    // an empty text. One second past midnight is written with hour 12.
    EXPECT_EQ(text::serverDate(QDate(2025, 3, 7)), "03/07/2025");
    EXPECT_EQ(text::serverDate(QDate()), "");
    EXPECT_EQ(text::serverDateTime(QDateTime(QDate(2025, 3, 7), QTime(14, 5, 9))), "03/07/2025 02:05:09 PM");
    EXPECT_EQ(text::serverDateTime(QDateTime(QDate(2025, 12, 31), QTime(0, 0, 1))), "12/31/2025 12:00:01 AM");
    EXPECT_EQ(text::serverDateTime(QDateTime()), "");
}

TEST(ServerDates, ReadBackWhatTheyWrite)
{
    // A leap day at its last second. It has no milliseconds, since the written form would lose
    // them.
    const QDateTime when(QDate(2024, 2, 29), QTime(23, 59, 59));
    EXPECT_EQ(text::parseDateTime(text::serverDateTime(when)), when);
    EXPECT_EQ(text::parseDate(text::serverDate(when.date())), when.date());
}

TEST(ParseDate, AcceptsMonthFirstAndIsoForms)
{
    // Two-digit years fall in different centuries: 25 is read as 2025 but 45 as 1945. A time after
    // the date is dropped from the result yet must be valid, so 25:00 spoils the whole text. Years
    // of three digits and trailing characters are refused as well.
    const struct { const char* text; QDate date; } cases[] = {
        {"03/07/2025", QDate(2025, 3, 7)},
        {"3/7/2025", QDate(2025, 3, 7)},
        {" 3/7/2025 ", QDate(2025, 3, 7)},
        {"2025-03-07", QDate(2025, 3, 7)},
        {"2025/03/07", QDate(2025, 3, 7)},
        {"3/7/25", QDate(2025, 3, 7)},
        {"3/7/45", QDate(1945, 3, 7)},
        {"03/07/2025 02:05:09 PM", QDate(2025, 3, 7)},
        {"2025-03-07T14:05:09", QDate(2025, 3, 7)},
        {"", QDate()},
        {"  /  /    ", QDate()},          // the empty date mask
        {"02/30/2025", QDate()},
        {"13/01/2025", QDate()},
        {"3/7/202", QDate()},
        {"2025-03-07x", QDate()},
        {"03/07/2025 25:00", QDate()},
        {"abc", QDate()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(text::parseDate(QString::fromUtf8(c.text)), c.date);
    }
}

TEST(ParseDateTime, AcceptsTwelveAndTwentyFourHourTimes)
{
    const QDate day(2025, 3, 7);
    // Twelve AM is hour 0 and twelve PM stays 12. A date alone means midnight, but a date followed
    // by an unreadable time is null, not midnight. An hour of 13 cannot be combined with PM, and
    // the fraction .250 is kept as 250 milliseconds.
    const struct { const char* text; QDateTime value; } cases[] = {
        {"03/07/2025 02:05:09 PM", QDateTime(day, QTime(14, 5, 9))},
        {"3/7/2025 2:05:09 pm", QDateTime(day, QTime(14, 5, 9))},
        {"3/7/2025 12:00:00 AM", QDateTime(day, QTime(0, 0))},
        {"3/7/2025 12:30 PM", QDateTime(day, QTime(12, 30))},
        {"2025-03-07 14:05:09.250", QDateTime(day, QTime(14, 5, 9, 250))},
        {"2025-03-07T14:05:09", QDateTime(day, QTime(14, 5, 9))},
        {"03/07/2025", QDateTime(day, QTime(0, 0))},
        {"2:05 PM", QDateTime(QDate(1899, 12, 30), QTime(14, 5))},     // a bare time
        {"03/07/2025 13:00 PM", QDateTime()},
        {"03/07/2025 14:61", QDateTime()},
        {"03/07/2025 later", QDateTime()},
        {"", QDateTime()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(text::parseDateTime(QString::fromUtf8(c.text)), c.value);
    }
}

} // namespace
