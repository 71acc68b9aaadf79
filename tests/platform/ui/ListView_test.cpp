/*
 * Drives a list widget through its headings, rows, selection, sorting, mouse signals and item
 * model, checking what it then holds or reports. Most tests start from the same four patient rows,
 * added out of order, so that a sort has rows to move. Rows are read and changed through item
 * handles, which have to keep naming their row while sorting moves it. Sort key and order are set
 * first and sorting is then switched on; from there the list has to keep itself in order.
 */
#include "platform/ui/ListView.h"

#include <QHeaderView>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "ModelCheck.h"

using namespace ui;

namespace {

// Reads one column from top to bottom in the present row order, so a test can compare a whole sort
// at once. Column 0 is the item's own text; sub-items count from 1.
QStringList columnTexts(const ListView& lv, int column) {
    QStringList out;
    for (int r = 0; r < lv.itemCount(); ++r)
        out.append(column == 0 ? lv.item(r).Text() : lv.item(r).SubItems(column));
    return out;
}

// A patient list as the windows fill it: the item's text and two sub-items.
struct PatientRows {
    ListView lv;
    PatientRows() {
        lv.addColumnHeader("Hospital #", 1500);
        lv.addColumnHeader("Patient Name", 3800);
        lv.addColumnHeader("Patient Type", 1500);
        add("00000300", "cruz, ana", "O");
        add("00000100", "BAUTISTA, LEO", "I");
        add("00000200", "Cruz, Ana", "I");
        add("00000400", "ABAD, ROY", "O");
    }
    void add(const QString& hosp, const QString& name, const QString& type) {
        // The row is in the list before its sub-items are set. On a sorted list the first of them
        // may move the row, so the second relies on the handle following it.
        ListItem it = lv.addItem(hosp);
        it.setSubItems(1, name);
        it.setSubItems(2, type);
    }
};

struct PatientList : ::testing::Test {
    PatientRows rows;
    // Must stay below rows: members are initialised in the order declared, and this one refers
    // into it.
    ListView& lv = rows.lv;
    void add(const QString& hosp, const QString& name, const QString& type) { rows.add(hosp, name, type); }
};

} // namespace

TEST(ListViewTest, ColumnHeadersTakeTwipWidths) {
    ListView lv;
    EXPECT_EQ(lv.addColumnHeader("Trans. Date #", 3000), 0);
    EXPECT_EQ(lv.addColumnHeader("Remarks #", 10000), 1);
    lv.addColumnHeader("");   // default width: one inch
    lv.addColumnHeader("hidden", 0);
    EXPECT_EQ(lv.columnHeaderCount(), 4);
    EXPECT_EQ(lv.columnHeaderText(1), "Remarks #");
    EXPECT_EQ(lv.columnHeaderWidth(0), 3000);
    // A twip is 1/1440 inch, so at 96 pixels to the inch a pixel is 15 twips: 3000 / 15 = 200.
    EXPECT_EQ(lv.columnWidth(0), 200);
    EXPECT_EQ(lv.columnHeaderWidth(2), 1440);
    EXPECT_EQ(lv.columnHeaderWidth(3), 0);
    lv.clearColumnHeaders();
    EXPECT_EQ(lv.columnHeaderCount(), 0);
}

TEST_F(PatientList, ItemsHoldTextAndSubItems) {
    EXPECT_EQ(lv.itemCount(), 4);
    EXPECT_EQ(lv.item(1).Text(), "00000100");
    EXPECT_EQ(lv.item(1).SubItems(1), "BAUTISTA, LEO");
    EXPECT_EQ(lv.item(1).SubItems(7), "");          // never set
    // Index() counts from 1 while item() counts from 0, so the row at 1 answers 2.
    EXPECT_EQ(lv.item(1).Index(), 2);
    // Four rows end at 3; asking past them gives a null handle.
    EXPECT_TRUE(lv.item(4).isNull());
    EXPECT_EQ(lv.listModel()->index(1, 2).data().toString(), "I");

    // A sub-item beyond the headings is kept, though not shown.
    lv.item(0).setSubItems(8, "ACTIVE");
    EXPECT_EQ(lv.item(0).SubItems(8), "ACTIVE");
}

TEST_F(PatientList, FirstRowIsSelectedUntilTheListIsCleared) {
    ASSERT_FALSE(lv.SelectedItem().isNull());
    EXPECT_EQ(lv.SelectedItem().Text(), "00000300");
    lv.setSelectedItem(lv.item(2));
    EXPECT_EQ(lv.SelectedItem().SubItems(1), "Cruz, Ana");
    // An empty handle takes the selection away.
    lv.setSelectedItem({});
    EXPECT_TRUE(lv.SelectedItem().isNull());
    lv.setSelectedItem(lv.item(3));
    lv.clearItems();
    EXPECT_EQ(lv.itemCount(), 0);
    EXPECT_TRUE(lv.SelectedItem().isNull());
}

TEST(ListViewTest, SortsByAColumnsTextsWithoutRegardToCase) {
    const struct {
        const char* why;
        int key, order;
        QStringList hospNums;
    } kCases[] = {
        {"item text ascending", 0, lvwAscending, {"00000100", "00000200", "00000300", "00000400"}},
        {"item text descending", 0, lvwDescending, {"00000400", "00000300", "00000200", "00000100"}},
        // "cruz, ana" and "Cruz, Ana" are equal: they keep the order they had.
        {"name ascending, ties stable", 1, lvwAscending, {"00000400", "00000100", "00000300", "00000200"}},
        {"type descending, ties stable", 2, lvwDescending, {"00000300", "00000400", "00000100", "00000200"}},
    };
    // A fresh list for each case, because a sort reorders the rows and the ties of the next case
    // would start from that order.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        PatientRows fresh;
        fresh.lv.setSortKey(c.key);
        fresh.lv.setSortOrder(c.order);
        fresh.lv.setSorted(true);
        EXPECT_EQ(columnTexts(fresh.lv, 0), c.hospNums);
    }
}

TEST_F(PatientList, HandlesAndSelectionFollowTheirRowsThroughASort) {
    ListItem leo = lv.item(1);
    // This row goes from fourth to first by name, and the selection has to go with it.
    lv.setSelectedItem(lv.item(3));   // ABAD
    lv.setSortKey(1);
    lv.setSorted(true);
    EXPECT_EQ(leo.Index(), 2);
    EXPECT_EQ(leo.SubItems(1), "BAUTISTA, LEO");
    EXPECT_EQ(lv.SelectedItem().Text(), "00000400");
    EXPECT_EQ(lv.SelectedItem().Index(), 1);

    // removeItem() takes a row counted from 0, hence the 1 taken off. The handle left behind turns
    // null and its Index() is 0, which no present row has.
    lv.removeItem(leo.Index() - 1);
    EXPECT_TRUE(leo.isNull());
    EXPECT_EQ(leo.Index(), 0);
}

TEST_F(PatientList, ASortedListStaysSortedAsRowsComeAndChange) {
    lv.setSortKey(1);
    lv.setSorted(true);
    add("00000500", "AGUILAR, BEN", "I");   // sub-item set after the row was added
    EXPECT_EQ(columnTexts(lv, 1).first(), "ABAD, ROY");
    EXPECT_EQ(lv.item(1).SubItems(1), "AGUILAR, BEN");
    // Changing the sort column moves the row at once, from first to last, so item(0) afterwards
    // names another row.
    lv.item(0).setSubItems(1, "ZAMORA, ROY");
    EXPECT_EQ(lv.item(lv.itemCount() - 1).SubItems(1), "ZAMORA, ROY");
}

TEST_F(PatientList, MouseRaisesItemClickClickDblClickAndColumnClick) {
    // At 15 twips to the pixel the columns take 100 + 253 + 100 = 453 pixels, so the places
    // clicked below are all in view.
    lv.resize(500, 300);
    lv.show();
    QStringList log;
    QObject::connect(&lv, &ListView::ItemClick, &lv, [&](const ListItem& it) { log.append("item " + it.Text()); });
    QObject::connect(&lv, &ListView::Click, &lv, [&] { log.append("click"); });
    QObject::connect(&lv, &ListView::DblClick, &lv, [&] { log.append("dblclick"); });
    QObject::connect(&lv, &ListView::ColumnClick, &lv, [&](int c) { log.append(QString("column %1").arg(c)); });
    // Logs the selected row as well, which shows that the selection has already moved when
    // MouseDown is raised.
    QObject::connect(&lv, &ListView::MouseDown, &lv, [&](int b, int, int, int) {
        log.append(QString("down %1 on %2").arg(b).arg(lv.SelectedItem().Text()));
    });

    const QPoint row2 = lv.visualRect(lv.listModel()->index(2, 1)).center();
    QTest::mouseClick(lv.viewport(), Qt::LeftButton, {}, row2);
    QTest::mouseClick(lv.viewport(), Qt::RightButton, {}, lv.visualRect(lv.listModel()->index(1, 0)).center());
    // A double click as the window system sends it: press, release, double click, release.
    QTest::mouseClick(lv.viewport(), Qt::LeftButton, {}, row2);
    QTest::mouseDClick(lv.viewport(), Qt::LeftButton, {}, row2);
    QTest::mouseRelease(lv.viewport(), Qt::LeftButton, {}, row2);
    QHeaderView* h = lv.header();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(2) + 5, h->height() / 2));

    EXPECT_EQ(log, (QStringList{"down 1 on 00000200", "item 00000200", "click",
                                "down 2 on 00000100",   // the right button selects the row first
                                "down 1 on 00000200", "item 00000200", "click", "dblclick",   // no click after it
                                "column 2"}));
}

TEST(ListViewModelTest, PassesQtModelChecksThroughEveryChange) {
    ListView lv;
    // Attached before the first heading so that it sees each change, and declared after the list
    // so that it goes first.
    ModelCheck check(lv.listModel());
    lv.addColumnHeader("A");
    lv.addColumnHeader("B");
    // Texts run from 0 to 6 over and over, so the sort meets many ties.
    for (int i = 0; i < 50; ++i)
        lv.addItem(QString::number(i % 7)).setSubItems(1, QString::number(i));
    lv.setSelectedItem(lv.item(10));
    lv.setSorted(true);
    lv.setSortOrder(lvwDescending);
    lv.removeItem(3);
    // The headings go while 49 rows remain, and one comes back before the rows are cleared.
    lv.clearColumnHeaders();
    lv.addColumnHeader("A");
    lv.clearItems();
}

TEST(ListViewModelTest, HundredThousandRowsLoadAndSort) {
    ListView lv;
    lv.resize(800, 600);
    lv.show();
    lv.addColumnHeader("Hospital #");
    lv.addColumnHeader("Patient Name");
    const int n = 100000;
    // Padding to eight digits makes text order the same as number order. The names are scattered:
    // row 13 gets 102947 % 100000 = 2947. The largest product, 99999 * 7919, is about 792 million
    // and fits an int.
    for (int i = 0; i < n; ++i)
        lv.addItem(QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')))
            .setSubItems(1, QStringLiteral("PATIENT %1").arg((i * 7919) % n));
    EXPECT_EQ(lv.itemCount(), n);
    lv.setSortKey(0);
    lv.setSortOrder(lvwDescending);
    lv.setSorted(true);
    EXPECT_EQ(lv.item(0).Text(), "00099999");
    EXPECT_EQ(lv.item(n - 1).Text(), "00000000");
}
