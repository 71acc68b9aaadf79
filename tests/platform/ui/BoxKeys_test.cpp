#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "platform/text/TextHelpers.h"
#include "platform/ui/BoxKeys.h"
#include "platform/ui/Keys.h"

// A box's KeyPress handler takes a paste as it takes typing, and a character it
// drops is refused with a sound, never dropped without a word.
TEST(BoxKeys, APasteIsTypedThroughTheHandlerAndADroppedKeyIsRefused) {
    const struct {
        const char* why;
        bool paste;
        const char* given;
        const char* shows;
        bool refused;
    } kCases[] = {
        {"typed letters are upper-cased", false, "ckd stage", "CKD STAGE", false},
        {"a typed digit is refused with a sound", false, "ckd stage 5", "CKD STAGE ", true},
        {"a paste is upper-cased as typing is", true, "ckd stage", "CKD STAGE", false},
        {"a pasted digit is refused as a typed one", true, "ckd stage 5", "CKD STAGE ", true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        QLineEdit box;
        ui::routeBoxKeys(&box, {}, [](int& key) { text::FilterNameKey(key); });
        ui::takeLastRefusal();
        if (c.paste) {
            QApplication::clipboard()->setText(QLatin1String(c.given));
            QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(&box, QLatin1String(c.given));
        }
        EXPECT_EQ(box.text(), QLatin1String(c.shows));
        EXPECT_EQ(!ui::takeLastRefusal().isEmpty(), c.refused);
    }
}
