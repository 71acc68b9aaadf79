#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimeEdit>
#include <QtTest/QTest>

#include <functional>

#include <gtest/gtest.h>

#include "platform/ui/DateTyping.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MaskedDate.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "support/WidgetDriver.h"

namespace {

// A window of date and time boxes, each beside its label, and a box after them to Tab to.
struct DateWindow {
    QDialog window;
    QDateEdit* date = nullptr;
    QTimeEdit* time = nullptr;
    ui::MaskedDate* masked = nullptr;
    QLineEdit* freeTime = nullptr;
    QLineEdit* after = nullptr;

    DateWindow() {
        window.resize(ui::twips(6000), ui::twips(3000));
        auto label = [this](const char* text, int top) {
            auto* l = new QLabel(QLatin1String(text), &window);
            l->setGeometry(ui::twipsRect(120, top, 1500, 315));
        };
        label("Discharge Date", 120);
        date = ui::make<QDateEdit>(&window, QStringLiteral("date"), 1800, 120, 1800, 315);
        date->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
        date->setDate(QDate(2024, 5, 10));
        label("Discharge Time", 540);
        time = ui::make<QTimeEdit>(&window, QStringLiteral("time"), 1800, 540, 1800, 315);
        time->setDisplayFormat(QStringLiteral("hh:mm:ss AP"));
        time->setTime(QTime(15, 1, 30));
        label("Birth Date", 960);
        masked = ui::make<ui::MaskedDate>(&window, QStringLiteral("masked"), 1800, 960, 1800, 315);
        masked->setText(QStringLiteral("05/10/2024"));
        label("Ordered Time", 1380);
        freeTime = ui::make<QLineEdit>(&window, QStringLiteral("freeTime"), 1800, 1380, 1800, 315);
        freeTime->setText(QStringLiteral("03:01 PM"));
        ui::typeTimeFromFirstPart(freeTime, QStringLiteral("hh:mm AP"));
        after = ui::make<QLineEdit>(&window, QStringLiteral("after"), 1800, 1800, 1800, 315);
        window.show();
        window.activateWindow();
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(&window);
    }
};

// A click in the box that puts the caret at `pos` of what it shows.
void clickAt(QWidget* box, int pos) {
    QLineEdit* line = testsupport::lineOfBox(box);
    QTest::mouseClick(line, Qt::LeftButton, {}, testsupport::pointOfCaret(line, pos));
}

// Messages shown from the event being delivered reach the script once it is done.
void letMessagesShow() { QCoreApplication::processEvents(); }

QString prompts(const ui::MsgBoxScript& script) {
    QStringList out;
    for (const auto& shown : script.shown()) out << shown.prompt;
    return out.join(QLatin1Char('|'));
}

} // namespace

// Wherever a click puts the caret, the keys fill the box from its first part, in
// the forms people type, and the box holds what was typed once it is left.
TEST(DateTyping, KeysFillEachBoxFromItsFirstPartWhereverTheClickPutTheCaret) {
    DateWindow w;
    const struct {
        const char* why;
        QWidget* box;
        int clickAt;        // a position in what the box shows
        const char* keys;
        const char* holds;  // what it shows once left with Tab
    } kCases[] = {
        {"a picker's date after a click in its year", w.date, 8, "7/4/2026", "07/04/2026"},
        {"a picker's date after a click in its day", w.date, 4, "12132026", "12/13/2026"},
        {"a picker's time after a click in its seconds", w.time, 7, "7:45 AM", "07:45:00 AM"},
        {"a picker's time typed with blanks over its hour", w.time, 1, "11 00 00 A", "11:00:00 AM"},
        {"a picker's time on the 24-hour clock", w.time, 10, "1330", "01:30:00 PM"},
        {"a masked date after a click in its day", w.masked, 4, "12132026", "12/13/2026"},
        {"a masked date with its separators typed", w.masked, 9, "7/4/2026", "07/04/2026"},
        {"a time of free text after a click in its minutes", w.freeTime, 4, "0745A", "07:45 AM"},
        {"a time of free text typed whole", w.freeTime, 1, "7:45 pm", "07:45 PM"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        clickAt(c.box, c.clickAt);
        ASSERT_TRUE(c.box->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), QLatin1String(c.keys));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_FALSE(c.box->hasFocus());
        EXPECT_EQ(testsupport::lineOfBox(c.box)->displayText(), QLatin1String(c.holds));
    }
    EXPECT_EQ(w.date->date(), QDate(2026, 12, 13));
    EXPECT_EQ(w.time->time(), QTime(13, 30));
}

// After Ctrl+A, after Backspace, in a paste: the same rule.
TEST(DateTyping, CtrlABackspaceAndAPasteTypeAsKeysDo) {
    DateWindow w;
    clickAt(w.freeTime, 2);
    QTest::keyClick(w.freeTime, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w.freeTime, QStringLiteral("0745A"));
    EXPECT_EQ(w.freeTime->text(), QStringLiteral("0745A"));   // replaced, not "03:01 PMAM"

    clickAt(w.masked, 4);
    QTest::keyClicks(w.masked, QStringLiteral("12132026"));
    QTest::keyClick(w.masked, Qt::Key_Backspace);
    QTest::keyClick(w.masked, Qt::Key_Backspace);
    QTest::keyClicks(w.masked, QStringLiteral("25"));
    EXPECT_EQ(w.masked->displayText(), QStringLiteral("12/13/2025"));

    clickAt(w.date, 8);
    QTest::keyClick(w.date, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w.date, Qt::Key_Backspace);
    EXPECT_EQ(testsupport::lineOfBox(w.date)->displayText(), QStringLiteral("__/__/____"));
    QTest::keyClicks(w.date, QStringLiteral("01022026"));
    QTest::keyClick(w.date, Qt::Key_Backspace);
    QTest::keyClick(w.date, Qt::Key_7);
    EXPECT_EQ(w.date->date(), QDate(2027, 1, 2));

    QApplication::clipboard()->setText(QStringLiteral("12/13/2026"));
    clickAt(w.date, 4);
    QTest::keyClick(w.date, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w.date->date(), QDate(2026, 12, 13));
}

// What a picker cannot take is refused by name, and it keeps the value it had.
TEST(DateTyping, WhatAPickerCannotTakeIsRefusedByNameAndNothingIsStored) {
    DateWindow w;
    w.date->setDateRange(QDate(2024, 1, 1), QDate(2026, 12, 14));
    const struct {
        const char* why;
        QWidget* box;
        const char* keys;
        bool leave;          // Tab after the keys
        const char* says;    // the message, or (with a key refused) the tip
    } kCases[] = {
        {"a day that does not exist", w.date, "02302026", false,
         "Discharge Date must be a date that exists: there is no 02/30/2026."},
        {"a date after the picker's range", w.date, "12152026", false, "Discharge Date must be a date from 01/01/2024 to 12/14/2026."},
        {"a date typed in part and left", w.date, "1213", true,
         "Discharge Date must be a date written mm/dd/yyyy, such as 12/31/2027."},
        {"a letter", w.date, "x", false, "Discharge Date must be a date written mm/dd/yyyy, such as 12/31/2027."},
        {"a time of thirteen PM", w.time, "13P", false,
         "Discharge Time must be a time written hh:mm:ss AM/PM, such as 02:05:09 PM."},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        auto* picker = static_cast<QDateTimeEdit*>(c.box);
        const QDateTime before = picker->dateTime();
        ui::MsgBoxScript answers;
        ui::takeLastRefusal();
        clickAt(c.box, 1);
        QTest::keyClicks(c.box, QLatin1String(c.keys));
        if (c.leave) QTest::keyClick(c.box, Qt::Key_Tab);
        letMessagesShow();
        EXPECT_EQ(picker->dateTime(), before);
        const QString said = prompts(answers) + ui::takeLastRefusal();
        EXPECT_TRUE(said.contains(QLatin1String(c.says))) << said.toStdString();
        QTest::keyClick(w.after, Qt::Key_Tab);
    }
}

// What a picker could not take stays shown, held, whatever is done next in or
// around the box, until a value it takes replaces it; meanwhile an action of its
// window refuses it by name, and the picker's value is the one it had.
TEST(DateTyping, WhatAPickerCouldNotTakeStaysShownUntilAValueReplacesIt) {
    DateWindow w;
    const QString refusal = QStringLiteral("Discharge Date must be a date that exists: there is no 02/30/2026.");
    const QString partly = QStringLiteral("Discharge Date must be a date written mm/dd/yyyy, such as 12/31/2027.");
    const struct {
        const char* why;
        const char* typed;
        std::function<void()> then;
        const char* shows;   // none: the picker's value, the held text gone
        QString refused;
    } kCases[] = {
        {"Tab away", "02302026", [&] { QTest::keyClick(w.date, Qt::Key_Tab); }, "02/30/2026", refusal},
        {"a click back in its year", "02302026", [&] { clickAt(w.date, 8); }, "02/30/2026", refusal},
        {"Enter", "02302026", [&] { QTest::keyClick(w.date, Qt::Key_Return); }, "02/30/2026", refusal},
        {"typed in part, then Tab", "0213", [&] { QTest::keyClick(w.date, Qt::Key_Tab); }, "02/13/____", partly},
        {"the window sets its date", "02302026", [&] { w.date->setDate(QDate(2024, 5, 11)); }, nullptr, {}},
        {"a step with the arrow", "02302026", [&] { QTest::keyClick(w.date, Qt::Key_Up); }, nullptr, {}},
        {"typed again, whole", "02302026", [&] { clickAt(w.date, 4); QTest::keyClicks(w.date, QStringLiteral("03012026")); },
         nullptr, {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        w.date->setDate(QDate(2024, 5, 10));
        ui::MsgBoxScript answers;
        clickAt(w.date, 1);
        QTest::keyClicks(w.date, QLatin1String(c.typed));
        letMessagesShow();
        c.then();
        letMessagesShow();
        const QString shown = testsupport::lineOfBox(w.date)->displayText();
        EXPECT_EQ(ui::heldRefusal(w.date), c.refused);
        if (c.shows) {
            EXPECT_EQ(shown, QLatin1String(c.shows));
            EXPECT_EQ(w.date->date(), QDate(2024, 5, 10));
            ui::MsgBoxScript action;
            EXPECT_FALSE(ui::heldDatesTaken(&w.window, QStringLiteral("Message")));
            EXPECT_EQ(prompts(action), c.refused);
        } else {
            EXPECT_EQ(shown, w.date->date().toString(QStringLiteral("MM/dd/yyyy")));
            EXPECT_TRUE(ui::heldDatesTaken(&w.window, QStringLiteral("Message")));
        }
        QTest::keyClick(w.after, Qt::Key_Tab);
    }
    EXPECT_EQ(w.date->date(), QDate(2026, 3, 1));
}
