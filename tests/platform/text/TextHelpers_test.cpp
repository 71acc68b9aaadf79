/*
 * Runs tables of inputs through the helpers that capitalise names, filter or upper-case typed key
 * codes, and join typed date parts into a key. FilterNameKey changes the key in place and sets 0
 * for one it swallows, while UpperCaseKey returns its result and lets digits through. Each row is
 * traced by its text or reason, so a failure names its case.
 */
#include "platform/text/TextHelpers.h"

#include <gtest/gtest.h>

#include "Printers.h"

namespace {

TEST(ProperCase, CapitalisesAfterCommaHyphenAndBlankOnly)
{
    // Only the letter after a comma, hyphen or blank is raised and the others are lowered, so the
    // s after an apostrophe stays small. Double blanks are kept.
    const struct { const char* text; const char* proper; } cases[] = {
        {"ST.LUKE-MEDICAL,INC", "St.luke-Medical,Inc"},   // a full stop starts no capital
        {"st. luke's hospital", "st. Luke's Hospital"},   // the first letter is kept
        {"JOSE  RIZAL AVE.", "Jose  Rizal Ave."},
        {"a", "a"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(text::ProperCase(QString::fromUtf8(c.text)), QString::fromUtf8(c.proper));
    }
}

TEST(FilterNameKey, UpperCasesNameKeysAndSwallowsTheRest)
{
    // Subtracting 32 is not enough: it would turn 255 into 223, a sharp s, and the division sign
    // 247 into 215, the multiplication sign. The capital of 255 sits at 159 in the code page, and
    // 247 is no letter at all.
    const struct { const char* why; int key; int result; } cases[] = {
        {"lower-case a", 'a', 'A'},
        {"upper-case Z", 'Z', 'Z'},
        {"lower-case n tilde", 241, 209},
        {"upper-case N tilde", 209, 209},
        {"comma", ',', ','},
        {"hyphen", '-', '-'},
        {"blank", ' ', ' '},
        {"backspace", 8, 8},
        {"enter", 13, 13},
        {"digit", '1', 0},
        {"full stop", '.', 0},
        {"apostrophe", '\'', 0},
        {"e acute", 233, 201},
        {"u diaeresis", 252, 220},
        {"y diaeresis to the code page's capital", 255, 159},
        {"a breve, past the code page", 0x103, 0x102},
        {"micro sign has no capital here", 181, 181},
        {"at sign", '@', 0},
        {"division sign", 247, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // FilterNameKey writes through a reference, so it gets a copy; the table is const.
        int key = c.key;
        text::FilterNameKey(key);
        EXPECT_EQ(key, c.result);
    }
}

TEST(UpperCaseKey, UpperCasesWithinTheCodePage)
{
    const struct { const char* why; int key; int result; } cases[] = {
        {"nothing", 0, 0},
        {"letter", 'b', 'B'},
        {"digit", '1', '1'},
        {"n tilde", 241, 209},
        {"y diaeresis to code 159", 255, 159},
        {"s caron to code 138", 154, 138},
        {"micro sign has no capital here", 181, 181},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(text::UpperCaseKey(c.key), c.result);
    }
}

TEST(JoinDateParts, BuildsTheBirthDateKey)
{
    // Month and day are padded to two digits, so that keys with a four-digit year sort as text in
    // date order: 1975.03.09 comes before 1975.10.05. A part out of range ends the key before it.
    const struct { const char* year; const char* month; const char* day; const char* key; } cases[] = {
        {"1975", "3", "9", "1975.03.09"},
        {"1975", "10", "5", "1975.10.05"},
        {"1975", "12", "31", "1975.12.31"},
        {" 1975 ", " 3 ", " 9 ", "1975.03.09"},
        {"1975", "13", "9", "1975"},          // a month outside 1..12 drops the day too
        {"1975", "0", "9", "1975"},
        {"1975", "", "9", "1975"},
        {"1975", "3", "32", "1975.03"},
        {"1975", "3", "", "1975.03"},
        {"", "3", "9", ".03.09"},
    };
    for (const auto& c : cases) {
        // The bars make blank or padded parts visible in a failure.
        SCOPED_TRACE(testing::Message() << c.year << "|" << c.month << "|" << c.day);
        EXPECT_EQ(text::JoinDateParts(c.year, c.month, c.day), QString::fromUtf8(c.key));
    }
}

} // namespace
