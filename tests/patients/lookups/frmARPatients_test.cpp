/*
 * Shows a modal patient search over seeded inpatient and outpatient stays and checks which
 * admission number it hands back. Each showing gets its text and patient type first, then runs
 * while a callback types, presses keys and clicks; the result is read once the dialog has closed.
 * Several tests show the same dialog object twice, so they also prove that no row or pick of an
 * earlier showing survives. Enter has two meanings, searching for changed text or taking the
 * highlighted row, and the later tests keep these apart.
 */
#include "patients/frmARPatients.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "platform/ui/FlexGrid.h"
#include "session/Session.h"
#include "support/LostServer.h"
#include "support/ModalAnswers.h"
#include "support/SessionDb.h"
#include "support/WidgetDriver.h"

using namespace testsupport;

namespace {

struct ARPatientsTest : ::testing::Test {
    SessionDb db;
    frmARPatients w;

    ARPatientsTest() {
        // SANTOS and SANTIAGO share the start SANT, but one has an inpatient stay and the other an
        // outpatient visit. The same text therefore gives a different row for each type.
        db.exec("insert into Patient_Data..tbMaster (HospNum, LastName, FirstName, MiddleName) values "
                "('00000001', 'O''BRIEN', 'ANNA', 'CRUZ'), ('00000002', 'SANTOS', 'BEN', 'LIM'), "
                "('00000003', 'SANTIAGO', 'CARLA', '')");
        db.exec("insert into Patient_Data..tbPatient (IdNum, HospNum, AdmDate, DcrDate, Latecharges) values "
                "('5001', '00000001', '2024-06-01 08:30:00', null, 1), "
                "('5002', '00000002', '2024-05-01 10:00:00', '2024-05-05 11:00:00', 0)");
        db.exec("insert into Patient_Data..tbOutPatient (IdNum, HospNum, AdmDate) values "
                "('240001B', '00000003', '2024-06-14 14:05:00')");
    }

    ui::FlexGrid* grid() { return find<ui::FlexGrid>(&w, "grdTable"); }
    QLineEdit* box() { return find<QLineEdit>(&w, "txtSearch"); }
    QPushButton* select() { return find<QPushButton>(&w, "cmdSelect"); }
    // Collects the admission numbers from column 2 below the heading row. Rows with an empty
    // number are skipped, so a grid that shows only a blank row counts as no result.
    QStringList idNums() {
        QStringList out;
        for (int r = 1; r < grid()->Rows(); ++r)
            if (!grid()->TextMatrix(r, 2).isEmpty()) out << grid()->TextMatrix(r, 2);
        return out;
    }
    // The text and type must be set before the dialog opens, and the callback armed before exec,
    // which returns only when the dialog closes. The callback is thus expected to end the showing
    // by a pick or a close.
    void showAnd(const QString& text, const QString& type, std::function<void()> fn) {
        w.setSearchText(text);
        w.setPatientType(type);
        whenModal([fn](QWidget*) { fn(); });
        w.exec();
    }
};

} // namespace

TEST_F(ARPatientsTest, ListsTheTypesStaysAndSelectsTheAdmissionNumber) {
    showAnd(QStringLiteral("SANT"), QStringLiteral(" I "), [&] {
        EXPECT_EQ(w.windowTitle(), "Search Patient");
        EXPECT_EQ(find<QComboBox>(&w, "cmbSearch")->currentText(), "LastName");
        EXPECT_EQ(box()->text(), "SANT");
        EXPECT_EQ(idNums(), QStringList({"5002"})) << "inpatients only; the type is trimmed";
        EXPECT_EQ(grid()->TextMatrix(0, 1), "Hospital Num");
        EXPECT_EQ(grid()->TextMatrix(0, 5), "Charging Status");
        EXPECT_EQ(grid()->TextMatrix(1, 5), "Closed");
        typeInto(box(), "o'b");
        pressKey(box(), Qt::Key_Return);
        EXPECT_EQ(idNums(), QStringList({"5001"})) << "a quote in the text is searched as typed";
        // No row was clicked, so Select takes the one already highlighted, the first of the new
        // result.
        click(select());
    });
    EXPECT_TRUE(w.Valid());
    EXPECT_EQ(w.IdNum(), "5001");

    showAnd(QStringLiteral("SANT"), QStringLiteral("O"), [&] {
        EXPECT_EQ(idNums(), QStringList({"240001B"}));
        // Item views receive mouse events on their viewport, so the click is aimed at the centre
        // of the cell in row 1, column 2, in viewport coordinates.
        QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, grid()->visualRect(grid()->model()->index(1, 2)).center());
    });
    EXPECT_TRUE(w.Valid());
    EXPECT_EQ(w.IdNum(), "240001B");
}

TEST_F(ARPatientsTest, ClosingAfterAnEarlierPickHandsBackNothing) {
    // The first showing leaves a real pick, 5001, behind. Without it the empty result at the end
    // would prove nothing.
    showAnd(QStringLiteral("O'"), QStringLiteral("I"), [&] { click(select()); });
    ASSERT_EQ(w.IdNum(), "5001");

    showAnd(QStringLiteral("ZZZ"), QStringLiteral("I"), [&] {
        EXPECT_EQ(idNums(), QStringList()) << "no rows of the earlier showing";
        click(find<QPushButton>(&w, "cmdClose"));
    });
    // Both results must be reset: a leftover 5001 would be taken for the patient of a search that
    // found nobody.
    EXPECT_FALSE(w.Valid());
    EXPECT_EQ(w.IdNum(), "");
}

TEST_F(ARPatientsTest, NothingToSelectWithoutARow) {
    showAnd(QStringLiteral("SANTOS"), QStringLiteral("I"), [&] {
        ASSERT_EQ(idNums(), QStringList({"5002"}));
        // The percent sign and the underscore are wildcards in an SQL LIKE pattern and would match
        // the seeded names if passed on as such. They must be searched as plain characters, which
        // no name contains.
        for (const char* text : {"%", "_", "NOBODY"}) {
            SCOPED_TRACE(text);
            typeInto(box(), QString::fromLatin1(text));
            pressKey(box(), Qt::Key_Return);
            EXPECT_EQ(idNums(), QStringList()) << "the earlier result is not left to pick";
            EXPECT_FALSE(select()->isEnabled());
        }
        // With no row to take, a double click on the empty list must neither close the dialog nor
        // produce a pick.
        QTest::mouseDClick(grid()->viewport(), Qt::LeftButton);
        EXPECT_TRUE(w.isVisible());
        click(find<QPushButton>(&w, "cmdClose"));
    });
    EXPECT_FALSE(w.Valid());
    EXPECT_EQ(w.IdNum(), "");
}

// Enter in the search box searches again, as its design gives it; Enter on the
// list takes the row it highlights, as Select does. Keys through the event loop.
TEST_F(ARPatientsTest, EnterInTheBoxSearchesAndEnterOnTheListTakesItsHighlightedRow) {
    // A second inpatient stay, for SANTIAGO, makes SANT list two rows, so taking the second can be
    // told from taking the first.
    db.exec("insert into Patient_Data..tbPatient (IdNum, HospNum, AdmDate, DcrDate, Latecharges) values "
            "('5003', '00000003', '2024-06-02 09:00:00', null, 1)");
    QString second;
    showAnd(QStringLiteral("SANT"), QStringLiteral("I"), [&] {
        ASSERT_EQ(idNums().size(), 2);
        // End puts the cursor behind SANT, so the typed letters make SANTOS and narrow the list to
        // 5002.
        QTest::keyClick(box(), Qt::Key_End);
        QTest::keyClicks(box(), "OS");
        QTest::keyClick(box(), Qt::Key_Return);
        EXPECT_TRUE(w.isVisible()) << "Enter in the search box searches; it takes no row";
        EXPECT_EQ(idNums(), QStringList({"5002"}));
        // Two Backspaces bring back SANT. The text now differs from the last search, so Enter
        // searches again and does not take the single row.
        QTest::keyClick(box(), Qt::Key_Backspace);
        QTest::keyClick(box(), Qt::Key_Backspace);
        QTest::keyClick(box(), Qt::Key_Return);
        ASSERT_EQ(idNums().size(), 2);
        // The number is read from the list, so the test does not depend on the sort order.
        second = idNums()[1];
        // Tab over the search kind to the list, down to the second row, Enter.
        QTest::keyClick(w.focusWidget(), Qt::Key_Tab);
        // Each Tab goes to whichever widget has the focus at that moment, since the first one has
        // already moved it away from the box.
        QTest::keyClick(w.focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(w.focusWidget(), grid());
        QTest::keyClick(grid(), Qt::Key_Down);
        ASSERT_EQ(grid()->Row(), 2);
        QTest::keyClick(grid(), Qt::Key_Return);
    });
    EXPECT_TRUE(w.Valid());
    EXPECT_EQ(w.IdNum(), second);
}

// A search already shown is not searched again by Enter: Enter takes its
// highlighted patient, and Down goes from the box to the list, on its first row.
TEST_F(ARPatientsTest, EnterOverTheTextsOwnListTakesItsRowAndDownGoesToTheList) {
    db.exec("insert into Patient_Data..tbPatient (IdNum, HospNum, AdmDate, DcrDate, Latecharges) values "
            "('5003', '00000003', '2024-06-02 09:00:00', null, 1)");
    QString first, second;
    showAnd(QStringLiteral("SANT"), QStringLiteral("I"), [&] {
        ASSERT_EQ(idNums().size(), 2);
        first = idNums()[0];
        // The text is still the one the dialog searched on opening, so this Enter takes the
        // highlighted first row and closes the dialog.
        QTest::keyClick(box(), Qt::Key_Return);
    });
    EXPECT_TRUE(w.Valid());
    EXPECT_EQ(w.IdNum(), first);

    showAnd(QStringLiteral("SANT"), QStringLiteral("I"), [&] {
        ASSERT_EQ(idNums().size(), 2);
        second = idNums()[1];
        // This Down only moves the focus and leaves row 1 highlighted; the next one, sent to the
        // list, moves to row 2.
        QTest::keyClick(box(), Qt::Key_Down);
        ASSERT_EQ(w.focusWidget(), grid());
        EXPECT_EQ(grid()->Row(), 1);
        QTest::keyClick(grid(), Qt::Key_Down);
        QTest::keyClick(grid(), Qt::Key_Return);
    });
    EXPECT_TRUE(w.Valid());
    EXPECT_EQ(w.IdNum(), second);
}

// The server goes away under a list: another text's search is refused in words with
// the list emptied and nothing to select, so no patient of the last search is taken
// for it; once the server is back, Enter searches again.
TEST_F(ARPatientsTest, ASearchRefusedByALostServerLeavesNoPatientOfTheLastSearch) {
    showAnd(QStringLiteral("SANT"), QStringLiteral("I"), [&] {
        ASSERT_EQ(idNums(), QStringList({"5002"}));
        LostServer away(db);
        ASSERT_TRUE(away.away());
        {
            // The inner block limits the real message boxes to the refused search. The clicker is
            // set up before Enter is pressed, because the box has to be answered while it is open.
            RealMessageBoxes real;
            ClickWhenShown refused{away.readRefusal(), "OK"};
            typeInto(box(), "o'b");
            pressKey(box(), Qt::Key_Return);
            // Keeps the event loop running for up to ten seconds until the box has been answered.
            ASSERT_TRUE(QTest::qWaitFor([&refused] { return refused.done(); }, 10000));
            EXPECT_EQ(refused.answered(), QStringList{away.readRefusal()});
        }
        // 5002 was listed before the failure. Left in place, it could be selected under the new
        // text O'B.
        EXPECT_EQ(idNums(), QStringList());
        EXPECT_FALSE(select()->isEnabled());
        away.back();
        // The text has not changed since the refused search, yet Enter searches. A refused search
        // does not count as shown, so there is no row for Enter to take.
        pressKey(box(), Qt::Key_Return);
        EXPECT_EQ(idNums(), QStringList({"5001"}));
        click(select());
    });
    EXPECT_TRUE(w.Valid());
    EXPECT_EQ(w.IdNum(), "5001");
}
