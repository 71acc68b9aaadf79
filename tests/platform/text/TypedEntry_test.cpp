#include <gtest/gtest.h>

#include "platform/text/TypedEntry.h"

namespace {

// What the keys give, typed one after another into a box of the format.
struct Typed {
    QString shown;    // what the box shows ('_' where nothing is typed)
    QString value;    // the date or time, "" when not complete
    QString refused;  // the keys refused, in order
};

Typed typeInto(const QString& format, const QString& keys) {
    text::TypedEntry entry(format);
    Typed out;
    for (QChar c : keys)
        if (!entry.type(c)) out.refused += c;
    out.shown = entry.shown(u'_');
    if (entry.isDate()) out.value = entry.date().isValid() ? entry.date().toString(QStringLiteral("MM/dd/yyyy")) : QString();
    else out.value = entry.time().isValid() ? entry.time().toString(QStringLiteral("HH:mm:ss")) : QString();
    return out;
}

} // namespace

// Keys fill a date or time from its first part, as people type them.
TEST(TypedEntry, KeysFillTheDateOrTimeFromItsFirstPart) {
    const struct {
        const char* format;
        const char* keys;
        Typed expected;
    } kCases[] = {
        {"MM/dd/yyyy", "12132026", {"12/13/2026", "12/13/2026", ""}},
        {"MM/dd/yyyy", "7/4/2026", {"07/04/2026", "07/04/2026", ""}},
        {"MM/dd/yyyy", "452026", {"04/05/2026", "04/05/2026", ""}},            // no month begins with 4, no day with 5
        {"MM/dd/yyyy", "121320", {"12/13/20__", "", ""}},                      // a year takes four digits
        {"MM/dd/yyyy", "13", {"1_/__/____", "", "3"}},                         // no thirteenth month
        {"MM/dd/yyyy", "00", {"0_/__/____", "", "0"}},
        {"MM/dd/yyyy", "02302026", {"02/30/2026", "", ""}},                    // typed whole, but no such day
        {"MM/dd/yyyy", "12x13", {"12/13/____", "", "x"}},
        {"MM/dd/yyyy", "121320267", {"12/13/2026", "12/13/2026", "7"}},        // full: the next key is refused
        {"hh:mm:ss AP", "0745A", {"07:45:00 AM", "07:45:00", ""}},
        {"hh:mm:ss AP", "7:45 AM", {"07:45:00 AM", "07:45:00", ""}},
        {"hh:mm:ss AP", "11 00 00 A", {"11:00:00 AM", "11:00:00", ""}},
        {"hh:mm:ss AP", "1100", {"11:00:__ __", "11:00:00", ""}},              // no A or P: the 24-hour clock
        {"hh:mm:ss AP", "1330", {"13:30:__ __", "13:30:00", ""}},
        {"hh:mm:ss AP", "0130P", {"01:30:00 PM", "13:30:00", ""}},
        {"hh:mm:ss AP", "12A", {"12:00:00 AM", "00:00:00", ""}},
        {"hh:mm:ss AP", "1330P", {"13:30:__ __", "13:30:00", "P"}},            // no 13 PM
        {"hh:mm:ss AP", "0760", {"07:06:0_ __", "07:06:00", ""}},              // 6 ends the minutes
        {"hh:mm AP", "745P", {"07:45 PM", "19:45:00", ""}},
        {"HH:mm", "0930", {"09:30", "09:30:00", ""}},
        {"HH:mm", "0930A", {"09:30", "09:30:00", "A"}},                         // no half of the day in this box
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.format) + " typed " + c.keys);
        const Typed got = typeInto(QLatin1String(c.format), QLatin1String(c.keys));
        EXPECT_EQ(got.shown, c.expected.shown);
        EXPECT_EQ(got.value, c.expected.value);
        EXPECT_EQ(got.refused, c.expected.refused);
    }
}

TEST(TypedEntry, BackspaceTakesBackTheLastKey) {
    text::TypedEntry entry(QStringLiteral("MM/dd/yyyy"));
    for (QChar c : QStringLiteral("7/4/2026")) entry.type(c);
    entry.backspace();
    EXPECT_EQ(entry.shown(u'_'), QStringLiteral("07/04/202_"));
    EXPECT_EQ(entry.caret(), 9);
    entry.type(u'5');
    EXPECT_EQ(entry.date(), QDate(2025, 7, 4));
    for (int i = 0; i < 8; ++i) entry.backspace();
    EXPECT_TRUE(entry.isEmpty());
    EXPECT_EQ(entry.shown(u' '), QStringLiteral("  /  /    "));
}

// A time typed into a box of free text, as the windows store it.
TEST(TypedEntry, ATimeOfFreeTextReadsAsTyped) {
    const struct {
        const char* text;
        QTime time;
    } kCases[] = {
        {"0745A", QTime(7, 45)},       {"7:45 AM", QTime(7, 45)},   {"6:45 AM", QTime(6, 45)},
        {"7:30", QTime(7, 30)},        {"13:30", QTime(13, 30)},    {"06:45:00 AM", QTime(6, 45)},
        {"02:05:09 PM", QTime(14, 5, 9)}, {" 11 00 00 a ", QTime(11, 0)},
        {"", QTime()},                 {"   ", QTime()},              {"07", QTime()},
        {"25:00", QTime()},            {"7:45 XM", QTime()},          {"13:30 PM", QTime()},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(text::readTypedTime(QLatin1String(c.text)), c.time);
    }
}
