/*
 * Exercises the picker for dialysis machines, which is steered through session::state():
 * SearcherMachineMode is set before a showing, and SearcherText gives the text it starts with. The
 * list is filtered by the start of the code or of the description whenever the text changes. Enter
 * takes a machine at once when the text is a whole code or name; otherwise the choice is made in
 * the grid. Closing clears the mode, so a test that shows the window again sets it again, and the
 * outcome is read from Valid, Code and Description.
 */
#include "patients/frmSearcher.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "platform/ui/FlexGrid.h"
#include "session/Session.h"
#include "support/SessionDb.h"
#include "support/WidgetDriver.h"

using namespace testsupport;

namespace {

struct SearcherTest : ::testing::Test {
    SessionDb db;
    frmSearcher w;

    SearcherTest() {
        const struct { const char* code; const char* description; } kMachines[] = {
            {"HD-01", "FRESENIUS 4008S - BAY 1"}, {"HD-02", "FRESENIUS 4008S - BAY 2"},
            {"HD-03", "NIPRO SURDIAL - BAY 3"},   {"HD-04", "O'NEIL 100% UNIT_A"},
            {"HD-05", "PEÑA ROOM MACHINE"},
        };
        for (const auto& m : kMachines)
            db.exec("insert into HemoDialysis..tbHemoMachine (Code, Description, Status) values (?, ?, 'A')",
                    {QString::fromUtf8(m.code), QString::fromUtf8(m.description)});
        session::state().SearcherMachineMode = true;
    }

    ui::FlexGrid* grid() { return find<ui::FlexGrid>(&w, "grdDispWindow"); }
    QLineEdit* box() { return find<QLineEdit>(&w, "txtSearchStr"); }
    QStringList codes() {
        QStringList out;
        // A row with a blank code is passed over, so a grid that keeps an empty row still reads as
        // an empty list.
        for (int r = 1; r < grid()->Rows(); ++r)
            if (!grid()->TextMatrix(r, 1).isEmpty()) out << grid()->TextMatrix(r, 1);
        return out;
    }
    void showAnd(std::function<void()> fn) {
        whenModal([fn](QWidget*) { fn(); });
        w.exec();
    }
};

} // namespace

TEST_F(SearcherTest, TheListFollowsTypingAndOnlyEnterPicks) {
    showAnd([&] {
        EXPECT_EQ(w.windowTitle(), "Search Ultra Exam");
        EXPECT_EQ(codes().size(), 5);
        EXPECT_NEAR(grid()->ColWidth(1), 1200, 15);
        EXPECT_NEAR(grid()->ColWidth(2), 5000, 15);
        // The case typed does not matter: "f" leaves the two FRESENIUS machines.
        typeText(box(), "f");
        EXPECT_EQ(codes(), QStringList({"HD-01", "HD-02"})) << "filtered by the text with the key";
        typeText(box(), "r");
        EXPECT_TRUE(w.isVisible()) << "a second key does not pick";
        EXPECT_EQ(w.focusWidget(), box());
        // Completes "fr" to the whole description of HD-02, so the Enter that follows takes the
        // machine at once instead of opening the list.
        typeText(box(), "esenius 4008s - bay 2");
        EXPECT_EQ(codes(), QStringList({"HD-02"}));
        pressKey(box(), Qt::Key_Return);
    });
    EXPECT_TRUE(w.Valid());
    EXPECT_EQ(w.Code(), "HD-02");
    EXPECT_EQ(w.Description(), "FRESENIUS 4008S - BAY 2");
    EXPECT_FALSE(session::state().SearcherMachineMode);
}

// "HD" begins every machine's code and names none: Enter opens the list on the
// first, for the nurse to choose from, and takes nothing by itself; a code or a
// name typed in full takes its machine at once.
TEST_F(SearcherTest, APartOfACodeOpensTheListOnItsFirstMatchAndAWholeOneTakesItsMachine) {
    showAnd([&] {
        typeText(box(), "hd");
        pressKey(box(), Qt::Key_Return);
        EXPECT_TRUE(w.isVisible()) << "a part of a code took a machine";
        ASSERT_EQ(w.focusWidget(), grid());
        EXPECT_EQ(grid()->TextMatrix(grid()->Row(), 1), codes().value(0)) << "the list opens on its first match";
        pressKey(grid(), Qt::Key_Down);
        pressKey(grid(), Qt::Key_Return);
    });
    EXPECT_TRUE(w.Valid());
    // codes() counts from 0 and the grid from 1, so value(1) is grid row 2, one Down from the
    // first match. The grid can still be read after the window has closed.
    EXPECT_EQ(w.Code(), codes().value(1));

    const struct { const char* typed; const char* taken; } kWhole[] = {{"hd-04", "HD-04"}, {"niPRO surdial - bay 3", "HD-03"}};
    for (const auto& c : kWhole) {
        SCOPED_TRACE(c.typed);
        // The pick before this one cleared the mode, so it is set again for each showing.
        session::state().SearcherMachineMode = true;
        showAnd([&] {
            typeText(box(), QLatin1String(c.typed));
            pressKey(box(), Qt::Key_Return);
        });
        EXPECT_TRUE(w.Valid());
        EXPECT_EQ(w.Code(), QLatin1String(c.taken));
    }
}

TEST_F(SearcherTest, StartTextFiltersAndTheGridPicksByEnterOrDoubleClick) {
    // The start text is read when the window is shown: the box opens with it and the list is
    // already down to HD-03, with no key pressed.
    session::state().SearcherText = QStringLiteral("NIPRO");
    showAnd([&] {
        EXPECT_EQ(box()->text(), "NIPRO");
        EXPECT_EQ(codes(), QStringList({"HD-03"}));
        // Down in the box moves the focus to the list, where Enter then takes the current row.
        pressKey(box(), Qt::Key_Down);
        ASSERT_EQ(w.focusWidget(), grid());
        QTest::keyClick(grid(), Qt::Key_A);
        EXPECT_TRUE(w.isVisible()) << "a letter on the list picks nothing";
        pressKey(grid(), Qt::Key_Return);
    });
    EXPECT_EQ(w.Code(), "HD-03");

    // The start text is emptied so that the second showing lists all the machines and has a row 3
    // to pick.
    session::state().SearcherText.clear();
    session::state().SearcherMachineMode = true;
    showAnd([&] {
        grid()->setRow(3);
        // The click is aimed at the middle of a cell in row 3, since a double click takes the row
        // under the mouse. Grid row 3 is codes().value(2).
        QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {},
                           grid()->visualRect(grid()->model()->index(3, 2)).center());
    });
    EXPECT_TRUE(w.Valid());
    EXPECT_EQ(w.Code(), codes().value(2));
}

TEST_F(SearcherTest, CancelPicksNothingAndClearsTheMode) {
    // A result left from an earlier search; Cancel has to empty it, or the caller could take it
    // for a new pick.
    session::state().SearcherResult = QStringLiteral("old");
    showAnd([&] { click(find<QPushButton>(&w, "cmdCancel")); });
    EXPECT_FALSE(w.Valid());
    EXPECT_EQ(w.Code(), "");
    EXPECT_FALSE(session::state().SearcherMachineMode);
    EXPECT_EQ(session::state().SearcherResult, "");
}

TEST_F(SearcherTest, TypedSymbolsAreFoundAsTypedAndAnEmptyListPicksNothing) {
    // HD-04 is described as O'NEIL 100% UNIT_A, yet "%" and "_" find nothing: they are ordinary
    // characters, and the match begins at the start of the text.
    const struct { const char* typed; QStringList codes; } kCases[] = {
        {"O'NEIL", {"HD-04"}}, {"O'NEIL 100%", {"HD-04"}}, {"%", {}}, {"_", {}},
        {"PEÑA", {"HD-05"}}, {"x' or '1'='1", {}},
    };
    ui::MsgBoxScript boxes;
    showAnd([&] {
        for (const auto& c : kCases) {
            SCOPED_TRACE(c.typed);
            // Setting the text filters the list too, so the filter follows the change of text and
            // not the key press.
            box()->setText(QString::fromUtf8(c.typed));   // as pasted: the key driver has no Ñ
            EXPECT_EQ(codes(), c.codes);
            EXPECT_EQ(find<QPushButton>(&w, "cmdSelect")->isEnabled(), !c.codes.isEmpty());
        }
        // The last case left the list empty, so neither Enter nor the double click has a row to
        // take and the window must stay open.
        pressKey(box(), Qt::Key_Return);
        QTest::mouseDClick(grid()->viewport(), Qt::LeftButton);
        EXPECT_TRUE(w.isVisible());
        click(find<QPushButton>(&w, "cmdCancel"));
    });
    EXPECT_TRUE(boxes.shown().empty());
}

// The sheet shows a machine by its code: the start of a code finds it as the start
// of a name does, and Enter over a code typed in full takes that machine.
TEST_F(SearcherTest, AMachineIsFoundByItsCodeToo) {
    const struct { const char* typed; QStringList listed; } kCases[] = {
        {"HD-03", {"HD-03"}},
        {"hd-0", {"HD-01", "HD-02", "HD-03", "HD-04", "HD-05"}},
        {"NIPRO", {"HD-03"}},
        {"XX", {}},
    };
    showAnd([&] {
        for (const auto& c : kCases) {
            SCOPED_TRACE(c.typed);
            // The cases share one showing, so the list must also grow again: from one machine for
            // "HD-03" to five for "hd-0".
            typeInto(box(), QString::fromLatin1(c.typed));
            EXPECT_EQ(codes(), c.listed);
        }
        typeInto(box(), QStringLiteral("HD-03"));
        pressKey(box(), Qt::Key_Return);
    });
    EXPECT_TRUE(w.Valid());
    EXPECT_EQ(w.Code(), "HD-03");
}
