#include <QLineEdit>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "platform/ui/BoxLength.h"
#include "platform/ui/Keys.h"
#include "support/WidgetDriver.h"

// A box's length counts characters as a column does (code points): typed,
// pasted or set, it keeps the whole characters that fit and never half of one.
TEST(BoxLength, ABoxKeepsTheWholeCharactersThatFit) {
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");   // one character, two UTF-16 units
    const struct {
        const char* why;
        int limit;
        QString before, inserted;
        int cursor;   ///< where the text goes; -1 at the end
        QString after;
    } kCases[] = {
        {"emoji up to the limit", 3, "", smile.repeated(3), -1, smile.repeated(3)},
        {"a paste past the limit keeps its beginning", 3, "", "AB" + smile + smile, -1, "AB" + smile},
        {"the text before the cursor stays", 4, "XY", smile.repeated(3), -1, "XY" + smile + smile},
        {"typed in the middle, the text after it stays", 3, "AZ", smile + smile, 1, "A" + smile + "Z"},
        {"letters beyond Latin are one character", 4, "", QString::fromUtf8("ÑÑÑÑÑ"), -1, QString::fromUtf8("ÑÑÑÑ")},
        // (The box's own length would cut it at 32,767 halves without a word.)
        {"a column of any length: what a box always holds whole", 0, "", QString(40000, 'x'), -1, QString(16383, 'x')},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        QLineEdit box;
        ui::setMaxCharacters(&box, c.limit);
        box.setText(c.before);
        box.setCursorPosition(c.cursor < 0 ? int(box.text().size()) : c.cursor);
        box.insert(c.inserted);
        EXPECT_EQ(box.text(), c.after);
        EXPECT_EQ(ui::maxCharacters(&box), c.limit);
    }

    // Keys that send a character in halves: the half that would not fit is not taken.
    QLineEdit typed;
    ui::setMaxCharacters(&typed, 2);
    typed.setText(smile + smile);
    testsupport::typeHalves(&typed, smile);
    EXPECT_EQ(typed.text(), smile + smile);
    // Set from a stored value, the box shows what fits, as a maximum length does.
    typed.setText(smile.repeated(5));
    EXPECT_EQ(typed.text(), smile + smile);
}

TEST(BoxLength, APatternRefusesTheKeysThatBreakIt) {
    QLineEdit box;
    ui::setMaxCharacters(&box, 11, QStringLiteral("[0-9]*"));
    QTest::keyClicks(&box, QStringLiteral("+63 917-123e4567 89"));
    EXPECT_EQ(box.text(), "63917123456");
    ui::setMaxCharacters(&box, 4);   // a new limit replaces the old rule
    EXPECT_EQ(ui::maxCharacters(&box), 4);
    box.clear();
    QTest::keyClicks(&box, QStringLiteral("a-1bc"));
    EXPECT_EQ(box.text(), "a-1b");
}

// A key past the length is refused with a sign that gives the limit; the box keeps its text.
TEST(BoxLength, AKeyPastTheLengthIsRefusedShowingTheLimit) {
    QLineEdit box;
    ui::setMaxCharacters(&box, 4);
    QTest::keyClicks(&box, QStringLiteral("ABCD"));
    ui::takeLastRefusal();
    QTest::keyClicks(&box, QStringLiteral("E"));
    EXPECT_EQ(box.text(), QStringLiteral("ABCD"));
    EXPECT_EQ(ui::takeLastRefusal(), QStringLiteral("This box holds at most 4 characters."));
    QTest::keyClick(&box, Qt::Key_Backspace);
    QTest::keyClicks(&box, QStringLiteral("E"));
    EXPECT_EQ(box.text(), QStringLiteral("ABCE"));
    EXPECT_EQ(ui::takeLastRefusal(), QString());
}
