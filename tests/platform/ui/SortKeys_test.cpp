/*
 * Checks that date and amount columns sort by value, first through sortValue alone, then through a
 * ListView and a FlexGrid. The two widget tests load the same shuffled columns, pairing dates and
 * amounts by index, and compare what each widget shows with the hand-sorted lists. A third column
 * holds each row's original index, which shows whether whole rows moved or just the sorted cells.
 */
#include "platform/ui/SortKeys.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ui/FlexGrid.h"
#include "platform/ui/ListView.h"

using namespace ui;

namespace {

// Dates across a change of year and both halves of the day, and amounts with
// thousands, each shuffled; sorted by text they would come out wrong.
const QStringList kDates{"01/01/2026 12:30:00 PM", "12/31/2025 11:59:59 PM", "",
                         "01/01/2026 01:15:00 AM", "02/14/2025 09:00:00 AM", "01/01/2026 12:00:00 AM"};
// The blank has no value, yet it comes first in ascending order. Midnight, 12:00:00 AM, comes
// before 01:15:00 AM, though as text "12" follows "01".
const QStringList kDatesSorted{"", "02/14/2025 09:00:00 AM", "12/31/2025 11:59:59 PM",
                               "01/01/2026 12:00:00 AM", "01/01/2026 01:15:00 AM", "01/01/2026 12:30:00 PM"};
const QStringList kAmounts{"999.50", "1,000.00", "", "-5.00", "10,250.75", "25.00"};
const QStringList kAmountsSorted{"", "-5.00", "25.00", "999.50", "1,000.00", "10,250.75"};

// Takes its list by value, so the shared constants stay as they are. A plain reversal is the right
// descending order because no entry repeats; the blank then comes last.
QStringList reversed(QStringList l) {
    std::reverse(l.begin(), l.end());
    return l;
}

} // namespace

TEST(SortKeysTest, DatesAndAmountsAreReadAsValues) {
    // A date's value is its digits as year, month, day, hour, minute, second on a 24-hour clock:
    // 02:30:15 PM on 03/10/2026 gives 20260310143015, which a double holds exactly. 12:05 am
    // becomes hour 00, and a date with no time counts as midnight.
    const struct { ColumnKind kind; const char* text; std::optional<double> value; } kCases[] = {
        {ColumnKind::Date, "03/10/2026 02:30:15 PM", 20260310143015.0},
        {ColumnKind::Date, "3/1/2026 12:05:00 am", 20260301000500.0},
        {ColumnKind::Date, "03/10/2026", 20260310000000.0},
        {ColumnKind::Date, " 03/10/2026 14:30 ", 20260310143000.0},
        {ColumnKind::Date, "2026-03-10 14:30:15", 20260310143015.0},   // the slow road
        {ColumnKind::Date, "13/10/2026", std::nullopt},
        {ColumnKind::Date, "03/10/2026 13:00:00 PM", std::nullopt},
        {ColumnKind::Date, "", std::nullopt},
        {ColumnKind::Amount, "1,000.00", 1000.0},
        {ColumnKind::Amount, " -1,234,567.89 ", -1234567.89},
        {ColumnKind::Amount, "25", 25.0},
        {ColumnKind::Amount, ".5", 0.5},
        {ColumnKind::Amount, "1.2.3", std::nullopt},
        {ColumnKind::Amount, "N/A", std::nullopt},
        {ColumnKind::Amount, "", std::nullopt},
        {ColumnKind::Text, "25", std::nullopt},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        const auto v = sortValue(c.kind, QString::fromLatin1(c.text));
        // A mismatch ends the test here, so c.value is known to be set when it is dereferenced
        // below.
        ASSERT_EQ(v.has_value(), c.value.has_value());
        if (v) {
            EXPECT_DOUBLE_EQ(*v, *c.value);
        }
    }
}

TEST(SortKeysTest, ListViewSortsDateAndAmountColumnsByValue) {
    ListView lv;
    lv.addColumnHeader("Trans. Date #");
    lv.addColumnHeader("Amount");
    lv.addColumnHeader("Remarks");
    lv.setColumnKind(0, ColumnKind::Date);
    lv.setColumnKind(1, ColumnKind::Amount);
    EXPECT_EQ(lv.columnKind(2), ColumnKind::Text);
    for (int i = 0; i < kDates.size(); ++i) {
        ListItem it = lv.addItem(kDates[i]);
        it.setSubItems(1, kAmounts[i]);
        it.setSubItems(2, QString::number(i));
    }
    auto columnTexts = [&](int column) {
        QStringList out;
        for (int r = 0; r < lv.itemCount(); ++r)
            out << (column == 0 ? lv.item(r).Text() : lv.item(r).SubItems(column));
        return out;
    };
    // No sort key or order has been set yet, so this also pins the defaults: the first column,
    // ascending.
    lv.setSorted(true);
    EXPECT_EQ(columnTexts(0), kDatesSorted);
    lv.setSortOrder(lvwDescending);
    EXPECT_EQ(columnTexts(0), reversed(kDatesSorted));
    // Changing the key alone re-sorts the rows and keeps the descending order.
    lv.setSortKey(1);
    EXPECT_EQ(columnTexts(1), reversed(kAmountsSorted));
    lv.setSortOrder(lvwAscending);
    EXPECT_EQ(columnTexts(1), kAmountsSorted);
    // The rows move whole: the remark still sits beside its amount.
    EXPECT_EQ(lv.item(1).SubItems(2), QString::number(int(kAmounts.indexOf("-5.00"))));
}

TEST(SortKeysTest, FlexGridSortsDateAndAmountColumnsByValueBelowTheHeadings) {
    FlexGrid g;
    g.setCols(3);
    g.setRows(int(kDates.size()) + 1);
    g.setTextMatrix(0, 0, "Date");
    g.setTextMatrix(0, 1, "Amount");
    g.setColKind(0, ColumnKind::Date);
    g.setColKind(1, ColumnKind::Amount);
    for (int i = 0; i < kDates.size(); ++i) {
        g.setTextMatrix(i + 1, 0, kDates[i]);
        g.setTextMatrix(i + 1, 1, kAmounts[i]);
        g.setTextMatrix(i + 1, 2, QString::number(i));
    }
    g.setRow(1);
    g.setCol(2);
    g.setCellFontBold(true);   // row of "01/01/2026 12:30:00 PM": its formatting goes with it
    auto column = [&](int c) {
        QStringList out;
        for (int r = 1; r < g.Rows(); ++r)
            out << g.TextMatrix(r, c);
        return out;
    };
    // The sort goes by the current column, which the bold step left at 2.
    g.setCol(0);
    g.setSort(flexSortGenericAscending);
    EXPECT_EQ(g.TextMatrix(0, 0), "Date") << "the heading row stays";
    EXPECT_EQ(column(0), kDatesSorted);
    // The bold row holds the latest date, so it moves from row 1 to row 6, the last.
    EXPECT_TRUE(g.gridModel()->cellFontBold(6, 2));
    EXPECT_FALSE(g.gridModel()->cellFontBold(1, 2));
    g.setCol(1);
    g.setSort(flexSortGenericDescending);
    EXPECT_EQ(column(1), reversed(kAmountsSorted));
    // Descending, the blank is in row 6 and "-5.00" just above it in row 5, with its original
    // index 3 beside it.
    EXPECT_EQ(g.TextMatrix(5, 2), QString::number(int(kAmounts.indexOf("-5.00"))));
}
