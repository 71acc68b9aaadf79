#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QToolTip>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "platform/text/TextHelpers.h"
#include "platform/ui/BoxKeys.h"
#include "platform/ui/Keys.h"
#include "platform/ui/TextBox.h"

namespace {

const QString kNames = QStringLiteral("This box takes only letters, commas, hyphens and blanks.");

} // namespace

// A box's KeyPress handler takes a paste as it takes typing, and a character it
// drops is refused with a tip at the box saying what it takes, never dropped
// without a word (a display with no speaker shows the tip).
TEST(BoxKeys, APasteIsTypedThroughTheHandlerAndADroppedKeyIsRefusedWithATip) {
    const struct {
        const char* why;
        bool paste;
        bool saysWhatItTakes;   // the box was given what it takes
        const char* given;
        const char* shows;
        QString tip;            // empty: no refusal
    } kCases[] = {
        {"typed letters are upper-cased", false, true, "ckd stage", "CKD STAGE", {}},
        {"a typed digit is refused, naming what the box takes", false, true, "ckd stage 5", "CKD STAGE ", kNames},
        {"a paste is upper-cased as typing is", true, true, "ckd stage", "CKD STAGE", {}},
        {"a pasted digit is refused as a typed one", true, true, "ckd stage 5", "CKD STAGE ", kNames},
        {"a box not told what it takes names the key", false, false, "ckd 5", "CKD ",
         QStringLiteral("This box does not take \"5\".")},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        QLineEdit box;
        ui::routeBoxKeys(&box, {}, [](int& key) { text::FilterNameKey(key); },
                         c.saysWhatItTakes ? text::nameKeysTaken() : QString());
        box.show();
        ui::takeLastRefusal();
        QToolTip::hideText();
        if (c.paste) {
            QApplication::clipboard()->setText(QLatin1String(c.given));
            QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(&box, QLatin1String(c.given));
        }
        EXPECT_EQ(box.text(), QLatin1String(c.shows));
        EXPECT_EQ(ui::takeLastRefusal().trimmed(), c.tip);
        EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text() : QString(), c.tip);
    }
}

// A multi-line box takes its keys the same way: typed or pasted, what it is
// given goes through its handler, line breaks kept; text the program sets is
// shown as it is.
TEST(BoxKeys, AMultiLineBoxTakesAPasteAsItTakesTyping) {
    ui::TextBox box;
    box.setKeyPress([](int& key) { text::FilterNameKey(key); }, text::nameKeysTaken());
    box.show();
    box.setPlainText(QStringLiteral("stored 1 "));
    box.moveCursor(QTextCursor::End);
    ui::takeLastRefusal();
    QTest::keyClicks(&box, QStringLiteral("typed 2"));
    EXPECT_EQ(ui::takeLastRefusal(), kNames);
    QApplication::clipboard()->setText(QStringLiteral("pasted\r\nline 3"));
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(ui::takeLastRefusal(), kNames);
    EXPECT_EQ(box.toPlainText(), QStringLiteral("stored 1 TYPED PASTED\nLINE "));
}
