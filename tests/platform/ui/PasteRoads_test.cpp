// Text that reaches a box from another program, by each road of a paste through
// the real clipboard, beside the same text typed: one rule for all of them.
#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "platform/text/TextHelpers.h"
#include "platform/ui/BoxKeys.h"
#include "platform/ui/BoxLength.h"
#include "platform/ui/DateTyping.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MaskedDate.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/Twips.h"
#include "support/PasteRoads.h"

using testsupport::Road;

namespace pasting {

const QString kOneValue = QStringLiteral(
    "This box takes one value on one line: what was pasted holds a line break or a tab, so none of it was taken.");
const QString kNames = QStringLiteral("This box takes only letters, commas, hyphens and blanks.");
const QString kDigits = QStringLiteral("This box takes only digits.");
const QString kControl =
    QStringLiteral("This box does not take the invisible control characters that were pasted; they were left out.");
const QString kExpiryForm = QStringLiteral("PWD Expiration must be a date written mm/dd/yyyy, such as 12/31/2027.");
const QString kFromForm = QStringLiteral("From must be a date written mm/dd/yyyy, such as 12/31/2027.");

// One box of each kind the filter covers, each beside its label.
struct Boxes {
    QDialog window;
    QLineEdit* quantity;   // digits only, as a quantity cell takes them
    QLineEdit* name;       // the name filter
    QLineEdit* reading;    // a masked vital sign
    ui::MaskedDate* expiry;
    QDateEdit* from;
    QLineEdit* complaint;  // a column of any length, upper case
    ui::TextBox* memo;     // several lines, upper case

    Boxes() {
        window.resize(ui::twips(9000), ui::twips(5000));
        int top = 120;
        auto next = [&](const char* caption) {
            auto* l = new QLabel(QLatin1String(caption), &window);
            l->setGeometry(ui::twipsRect(120, top, 1500, 315));
            const int at = top;
            top += 420;
            return at;
        };
        quantity = ui::make<QLineEdit>(&window, QStringLiteral("quantity"), 1800, next("Quantity"), 1800, 315);
        ui::routeBoxKeys(quantity, {}, [](int& key) { if (key >= 32 && (key < '0' || key > '9')) key = 0; },
                         QStringLiteral("digits"));
        name = ui::make<QLineEdit>(&window, QStringLiteral("name"), 1800, next("Last Name"), 1800, 315);
        ui::routeBoxKeys(name, {}, [](int& key) { text::FilterNameKey(key); }, text::nameKeysTaken());
        reading = ui::make<QLineEdit>(&window, QStringLiteral("reading"), 1800, next("Blood Pressure"), 1800, 315);
        reading->setInputMask(QStringLiteral("999/999; "));
        ui::routeBoxKeys(reading, {}, [](int& key) { if (key == ui::kEnterKey) key = 0; });
        expiry = ui::make<ui::MaskedDate>(&window, QStringLiteral("expiry"), 1800, next("PWD Expiration"), 1800, 315);
        ui::routeBoxKeys(expiry, {}, [](int& key) { if (key == ui::kEnterKey) key = 0; });
        from = ui::make<QDateEdit>(&window, QStringLiteral("from"), 1800, next("From"), 1800, 315);
        from->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
        complaint = ui::make<QLineEdit>(&window, QStringLiteral("complaint"), 1800, next("Chief Complaints"), 6000, 315);
        ui::setMaxCharacters(complaint, 0);
        ui::routeBoxKeys(complaint, {}, [](int& key) { key = text::UpperCaseKey(key); });
        memo = ui::make<ui::TextBox>(&window, QStringLiteral("memo"), 1800, next("History"), 6000, 800);
        memo->setKeyPress([](int& key) { key = text::UpperCaseKey(key); });
        window.show();
        window.activateWindow();
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(&window);
    }

    // Each box as the case begins: what a window would have shown in it.
    void reset() {
        for (QLineEdit* b : {quantity, name, reading, complaint}) b->clear();
        expiry->setText(QStringLiteral("12/31/2027"));
        from->setDate(QDate(2024, 5, 10));
        memo->setPlainText(QString());
    }

    static QString shown(QWidget* box) {
        if (auto* m = dynamic_cast<ui::TextBox*>(box)) return m->toPlainText();
        if (auto* p = qobject_cast<QDateEdit*>(box)) return p->findChild<QLineEdit*>()->displayText();
        return static_cast<QLineEdit*>(box)->displayText();
    }
};

} // namespace pasting



// Each text by each road: what the box then shows and the words it says. A text
// of one value is typed beside it, and the box ends the same.
TEST(PasteRoads, EveryRoadTakesATextByOneRuleAndSaysWhatItLeftOut) {
    using namespace pasting;
    using pasting::kNames;
    Boxes w;
    const struct {
        const char* box;
        QString text;
        bool typedToo;      // the same characters typed end the same
        QString shows;
        QString words;      // empty: none
    } kCases[] = {
        // A quantity cell: two cells copied from a sheet are not joined into one number.
        {"quantity", QStringLiteral("3\n4"), false, QString(), kOneValue},
        {"quantity", QStringLiteral("3\t4"), false, QString(), kOneValue},
        {"quantity", QStringLiteral("34"), true, QStringLiteral("34"), {}},
        {"quantity", QStringLiteral("3\r\n"), false, QStringLiteral("3"), {}},   // one cell of a sheet
        {"quantity", QStringLiteral("-5"), true, QStringLiteral("5"), kDigits},
        // A name: its line end is not part of it; two lines are not joined.
        {"name", QStringLiteral("bautista\n"), false, QStringLiteral("BAUTISTA"), {}},
        {"name", QStringLiteral("easy fatigability\ndyspnea"), false, QString(), kOneValue},
        {"name", QStringLiteral("ckd 5"), true, QStringLiteral("CKD "), kNames},
        {"name", QStringLiteral("dela\x01" "cruz"), false, QStringLiteral("DELACRUZ"), kControl},
        // A masked reading takes a paste as its mask takes typing, one value only.
        {"reading", QStringLiteral("120/80"), true, QStringLiteral("120/80 "), {}},
        {"reading", QStringLiteral("120\n80"), false, QStringLiteral("   /   "), kOneValue},
        // A masked date: a date it would take typed, or nothing, in words.
        {"expiry", QStringLiteral("abc"), true, QStringLiteral("12/31/2027"), kExpiryForm},
        {"expiry", QStringLiteral("13/45/2024"), false, QStringLiteral("12/31/2027"), kExpiryForm},
        {"expiry", QStringLiteral("   "), false, QStringLiteral("12/31/2027"), kExpiryForm},
        {"expiry", QStringLiteral("01/15/2028\n"), false, QStringLiteral("01/15/2028"), {}},
        {"expiry", QStringLiteral("01152028"), true, QStringLiteral("01/15/2028"), {}},
        // A picker of a report's range: the same.
        {"from", QStringLiteral("abc"), false, QStringLiteral("05/10/2024"), kFromForm},
        {"from", QStringLiteral("12/13/2026"), false, QStringLiteral("12/13/2026"), {}},
        // A box of any length says where it stops.
        {"complaint", QString(20000, u'a'), false, QString(16383, u'A'), QStringLiteral("This box holds at most 16383 characters.")},
        // A box of several lines keeps its lines.
        {"memo", QStringLiteral("easy fatigability\ndyspnea"), false, QStringLiteral("EASY FATIGABILITY\nDYSPNEA"), {}},
    };
    for (const auto& c : kCases) {
        QWidget* box = w.window.findChild<QWidget*>(QLatin1String(c.box));
        ASSERT_NE(box, nullptr) << c.box;
        std::vector<Road> roads = testsupport::pasteRoads(box);
        if (c.typedToo) roads.insert(roads.begin(), Road::Typed);
        for (Road road : roads) {
            SCOPED_TRACE(QStringLiteral("%1, \"%2\" %3").arg(QLatin1String(c.box), c.text.left(40), testsupport::roadName(road)).toStdString());
            w.reset();
            // A click into the box, as a nurse goes to it.
            QWidget* target = box == w.memo ? w.memo->viewport() : box == w.from ? w.from->findChild<QLineEdit*>() : box;
            QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(2, target->height() / 2));
            ui::takeLastRefusal();
            testsupport::give(box, road, c.text);
            const QString shown = Boxes::shown(box);
            EXPECT_TRUE(shown == c.shows) << "shows \"" << shown.left(60).toStdString() << "\" (" << shown.size()
                                          << " characters), not \"" << c.shows.left(60).toStdString() << "\"";
            EXPECT_EQ(ui::takeLastRefusal(), c.words);
            // Said beside the box, by the menu's Paste as by the keys.
            if (!c.words.isEmpty()) {
                EXPECT_EQ(testsupport::toldBeside(), c.words);
            }
        }
    }
    EXPECT_GE(testsupport::pasteRoads().size(), 4u);
}

// An empty masked reading takes a text pasted from its first place, wherever a click
// left the caret in it (a middle click's paste leaves it where the pointer stood); a
// text it cannot take is refused in words and the box stays as it was.
TEST(PasteRoads, AnEmptyMaskedBoxTakesAPasteWhereverTheCaretStandsOrSaysWhyNot) {
    using namespace pasting;
    Boxes w;
    const QString notFit = QStringLiteral("This box takes a value in the form 999/999: \"abc\" does not fit it from where "
                                          "the caret stands, so none of it was taken.");
    const struct {
        const char* text;
        const char* shows;
        QString words;
    } kTexts[] = {{"120/80", "120/80 ", {}}, {"abc", "   /   ", notFit}};
    for (const char* at : {"its start", "its middle", "past its end"}) {
        for (Road road : testsupport::pasteRoads(w.reading)) {
            for (const auto& t : kTexts) {
                SCOPED_TRACE(QStringLiteral("clicked at %1, \"%2\" %3")
                                 .arg(QLatin1String(at), QLatin1String(t.text), testsupport::roadName(road))
                                 .toStdString());
                w.reset();
                const int x = QLatin1String(at) == QLatin1String("its start")    ? 2
                              : QLatin1String(at) == QLatin1String("its middle") ? w.reading->width() / 2
                                                                                  : w.reading->width() - 3;
                QTest::mouseClick(w.reading, Qt::LeftButton, {}, QPoint(x, w.reading->height() / 2));
                ui::takeLastRefusal();
                testsupport::give(w.reading, road, QLatin1String(t.text));
                EXPECT_EQ(w.reading->displayText(), QLatin1String(t.shows));
                EXPECT_EQ(ui::takeLastRefusal(), t.words);
            }
        }
    }
}
