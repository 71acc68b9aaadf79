#include "platform/text/Val.h"

#include <QDate>

#include <gtest/gtest.h>

#include "Printers.h"

// Defined in a build with the address checks (their settings, built into every executable).
extern "C" const char* __asan_default_options() __attribute__((weak));

namespace {

TEST(Val, ReadsTheNumericStartOfATextAsVbDoes)
{
    const struct { const char* text; double value; } cases[] = {
        {"12abc", 12},
        {"", 0},
        {"abc", 0},
        {"   42", 42},
        {" 1 2 3", 123},          // blanks are ignored anywhere, not only in front
        {"12\t3\n4", 1234},
        {"- 5", -5},
        {"-12.5", -12.5},
        {"+7", 7},
        {".5", 0.5},
        {"-.5", -0.5},
        {"1.2.3", 1.2},
        {"1,000", 1},             // a comma ends the number
        {"1e3", 1000},
        {"1D2", 100},
        {"2.5e-1x", 0.25},
        {"1e", 1},                // an incomplete exponent is not read
        {"1e+", 1},
        {"--5", 0},
        {"$5", 0},
        {"0x10", 0},
        {"1e400", 0},             // beyond double
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(text::Val(QString::fromUtf8(c.text)), c.value);
    }
}

TEST(IsNumeric, AcceptsOneWholeNumberWithBlanksAroundIt)
{
    const struct { const char* text; bool numeric; } cases[] = {
        {"12", true},
        {" 12 ", true},
        {"-12.5", true},
        {"+1", true},
        {"1,000", true},
        {"1,000.50", true},
        {".5", true},
        {"5.", true},
        {"1e3", true},
        {"", false},
        {"   ", false},
        {"12abc", false},
        {"20250123B", false},     // an outpatient visit number
        {"1.2.3", false},
        {".", false},
        {"-", false},
        {",5", false},
        {"1,000.5,0", false},
        {"1e", false},
        {"1e400", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(text::IsNumeric(c.text), c.numeric);
    }
}

TEST(IsNumeric, TellsValuesByTheirType)
{
    EXPECT_FALSE(text::IsNumeric(QVariant()));
    EXPECT_FALSE(text::IsNumeric(QVariant(QMetaType::fromType<QString>())));   // database Null
    EXPECT_FALSE(text::IsNumeric(QVariant(QDate(2025, 3, 7))));
    EXPECT_FALSE(text::IsNumeric(QVariant(QString())));
    EXPECT_TRUE(text::IsNumeric(QVariant(12)));
    EXPECT_TRUE(text::IsNumeric(QVariant(1.5)));
    EXPECT_TRUE(text::IsNumeric(QVariant(true)));
    EXPECT_TRUE(text::IsNumeric(QVariant(QStringLiteral(" 123 "))));
    EXPECT_FALSE(text::IsNumeric(QVariant(QStringLiteral("123B"))));
}

TEST(ToNumber, ReadsWhatIsNumericAccepts)
{
    EXPECT_EQ(text::toNumber(QStringLiteral(" 1,234.5 ")), 1234.5);
    EXPECT_EQ(text::toNumber(QStringLiteral("-2e2")), -200.0);
    EXPECT_EQ(text::toNumber(QStringLiteral("12abc")), std::nullopt);
    EXPECT_EQ(text::toNumber(QString()), std::nullopt);
}

// The checked build compiles the tests' own code without the checks, and a function of
// a header that the tests and the program both use is in the objects of both: the
// linker must keep the program's checked copy, or the program's own reads through it
// go unchecked (cmake/HemoSanitize.cmake). A string freed and then read by the
// program's code, through QString's own inline functions, ends the program with the
// checker's report. (Only in a build with the address checks.)
TEST(CheckedBuild, TheProgramsReadsThroughSharedInlineFunctionsAreChecked)
{
    if (!&__asan_default_options)
        GTEST_SKIP() << "a build with the address checks";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            auto* freed = new QString(QStringLiteral("12.5 read after its string was freed"));
            // This file's own copy of QString::size(), met by the linker before the program's.
            EXPECT_GT(freed->size(), 0);
            const QString& gone = *freed;
            delete freed;
            (void)text::Val(gone);
        },
        "heap-use-after-free");
}

} // namespace
