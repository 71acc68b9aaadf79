/*
 * Checks how the chosen items of a package are moved into a charge entry grid, using grids built
 * in memory and a stock reader passed in as a lambda, so no window or database is involved. The
 * call under test takes the calling window's kind, the grid, the package code, the items and the
 * options, and answers with a message, two flags and the number of lines appended. A table of
 * cases covers when a package is taken or refused. The remaining tests read the grid back to see
 * where the items landed, how unit prices were worked out and that one empty entry row remains.
 */
#include "charging/PackagePicker.h"

#include <gtest/gtest.h>

#include "charging/ChargeEntryGrid.h"
#include "platform/ui/FlexGrid.h"

using charging::PickerCaller;
using charging::PickerItem;

namespace {

// State "1" marks an item as selected; "2", with or without a leading blank, leaves it out. An
// empty stock argument makes a stockless item, which the stock test passes over.
PickerItem item(const char* state, const char* code, const char* qty, const char* amount, const char* stock = "") {
    // The one stock argument fills two neighbouring fields, so a test that needs them to differ
    // has to build its PickerItem itself.
    return PickerItem{state, code, "CS", QStringLiteral("ITEM %1").arg(code), qty, amount, stock, stock, ""};
}

// A charge entry grid: header, one typed line, the empty entry row.
void typedGrid(ui::FlexGrid& g, const char* packageOfRow1 = "", const char* packageOfRow2 = "",
               const char* locationOfRow1 = "") {
    g.setCols(12);
    g.setRows(3);
    g.setTextMatrix(1, 1, "HD");
    g.setTextMatrix(1, 2, "HD001");
    g.setTextMatrix(1, 9, locationOfRow1);
    g.setTextMatrix(1, 10, packageOfRow1);
    // A second package code turns row 2 into a charge line, so the grid grows to four rows to keep
    // row 3 as the empty entry row.
    if (*packageOfRow2) {
        g.setRows(4);
        g.setTextMatrix(2, 1, "CS");
        g.setTextMatrix(2, 10, packageOfRow2);
    }
}

TEST(PackagePicker, AcceptFollowsOneRuleTable) {
    // Two of the three are selected, so a successful accept appends 2 and leaves B behind.
    const QList<PickerItem> usual{item("1", "A", "2", "150", "21"), item("2", "B", "1", "50", "21"),
                                  item("1", "C", "3", "100")};
    // A message and closing are separate results: a package already in the grid is reported and
    // the picker still closes, while mixing packages or a quantity of 0 is reported and keeps it
    // open.
    const struct {
        const char* name;
        PickerCaller caller;
        bool checking, stockTest;
        QList<PickerItem> items;
        const char* row1Package;
        const char* row2Package;
        const char* row1Location;
        QString message;
        // In these cases accepted is set only for the receivable caller, and there even when the
        // package was already added and nothing is appended.
        bool close, accepted;
        int appended;
    } kCases[] = {
        {"selected items are appended", PickerCaller::Charge, false, false, usual, "", "", "", {}, true, false, 2},
        {"receivable accept sets the flag", PickerCaller::Receivable, false, false, usual, "", "", "", {}, true, true, 2},
        {"nothing selected, checking on", PickerCaller::Charge, true, false,
         {item("2", "A", "1", "1"), item(" 2", "B", "1", "1")}, "", "", "", "Please select Package Items!", false, false, 0},
        {"nothing selected, checking off: nothing taken", PickerCaller::Charge, false, false,
         {item("2", "A", "1", "1")}, "", "", "", {}, true, false, 0},
        {"assessment always checks the selection", PickerCaller::Assessment, false, false,
         {item("2", "A", "1", "1")}, "", "", "", "Please select Package Items!", false, false, 0},
        {"quantity 0 is refused", PickerCaller::Charge, false, false, {item("1", "A", "0", "150")}, "", "", "",
         "ITEM A has no quantity in this package; its unit price cannot be worked out.", false, false, 0},
        {"above the stock", PickerCaller::Charge, false, true, {item("1", "A", "3", "150", "21")}, "", "", "",
         "Please enter quantity not greater than the stock onhand for this item : (ITEM A).", false, false, 0},
        {"above the stock, assessment", PickerCaller::Assessment, false, true, {item("1", "A", "3", "150", "21")}, "",
         "", "", "ITEM A has no stocks left. The system can't process the specified item.", false, false, 0},
        {"un-used and stockless items are not tested", PickerCaller::Charge, false, true,
         {item("2", "A", "9", "150", "21"), item("1", "C", "9", "100")}, "", "", "", {}, true, false, 1},
        {"already added, charge", PickerCaller::Charge, false, false, usual, "", "PK01", "",
         "Package was previously added to the list of charges.", true, false, 0},
        {"already added, receivable reads column 10 too", PickerCaller::Receivable, false, false, usual, "", "PK01", "",
         "Package was previously added to the list of charges.", true, true, 0},
        {"a location equal to the code is no package", PickerCaller::Receivable, false, false, usual, "", "", "PK01",
         {}, true, true, 2},
        {"mixing", PickerCaller::Charge, false, false, usual, "PK02", "", "",
         "Please don't mix two or more packages in a single chargeslip.", false, false, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        ui::FlexGrid g;
        typedGrid(g, c.row1Package, c.row2Package, c.row1Location);
        const int rowsBefore = g.Rows();
        int stockReads = 0;
        // The code is passed with blanks around it and must still match the "PK01" held in the
        // grid. The reader reports 2 on hand for whatever is asked, so a selected quantity of 3 is
        // refused, while the 9s pass because one item is not selected and the other has no stock.
        const auto out = charging::acceptPackage(c.caller, g, " PK01 ", c.items, {c.checking, c.stockTest},
                                                 [&](const QString&, const QString&) { ++stockReads; return 2.0; });
        // No message counts as an empty text, which is how the table writes it.
        EXPECT_EQ(out.message ? out.message->text : QString(), c.message);
        EXPECT_EQ(out.close, c.close);
        EXPECT_EQ(out.accepted, c.accepted);
        EXPECT_EQ(out.appended, c.appended);
        // With the stock test off the reader must not be called at all.
        if (!c.stockTest) {
            EXPECT_EQ(stockReads, 0);
        }
        // An accept that appends nothing must not leave an extra row behind either.
        if (c.appended == 0) {
            EXPECT_EQ(g.Rows(), rowsBefore);
        }
    }
}

TEST(PackagePicker, ItemsFillTheEntryRowAndLeaveExactlyOneEmptyRow) {
    ui::FlexGrid g;
    typedGrid(g);
    // No stock reader is supplied, so the accept has to get through without one, even for an item
    // with a stock location.
    const auto out = charging::acceptPackage(PickerCaller::Charge, g, "PK01",
                                             {item("1", "A", "2", "150", "21"), item("1", "C", "3", "100")}, {}, {});
    ASSERT_EQ(out.appended, 2);
    // Header, typed line, A, C and the new empty row make five: A takes over the old entry row 2,
    // and one row is added per item.
    ASSERT_EQ(g.Rows(), 5);
    const auto a = charging::lineAt(g, 2), c = charging::lineAt(g, 3);
    EXPECT_EQ(g.TextMatrix(2, 0), " 2");
    EXPECT_EQ(a.item, "A");
    // The item's amount covers its whole quantity, so the unit price is 150 / 2 = 75.
    EXPECT_EQ(a.unitPrice, "75");
    EXPECT_EQ(a.packagePrice, "75");
    EXPECT_EQ(a.location, "21");
    EXPECT_EQ(a.packageCode, "PK01");
    // 100 / 3 is kept to fifteen significant digits, not rounded to cents.
    EXPECT_EQ(c.unitPrice, "33.3333333333333");
    EXPECT_FALSE(charging::lineAt(g, 4).hasEntries());
    // A price below one is written without a leading zero.
    EXPECT_EQ(charging::pickerUnitPrice("1", "2"), ".5");
}

// The same items land in each entry layout's own columns: the class-rate grid
// has Price in 4, Amount in 6, the location in 7 and the package in 10, and
// no dosage or package price; the twelve-column grids keep theirs.
TEST(PackagePicker, ItemsLandInTheColumnsOfTheTargetsLayout) {
    const struct {
        const char* name;
        charging::ChargeLayout layout;
        // Grid columns expected for each value; -1 stands for a layout that has no package price
        // column.
        int price, amount, location, package, packagePrice;
    } kLayouts[] = {
        {"post charge", charging::chargeLayout(), 6, 7, 9, 10, 11},
        {"receivable", charging::receivableLayout(), 6, 7, 9, 10, 11},
        {"class rate", charging::classRateLayout(), 4, 6, 7, 10, -1},
    };
    for (const auto& l : kLayouts) {
        SCOPED_TRACE(l.name);
        ui::FlexGrid g;
        g.setCols(l.layout.params.cols);
        // Only the header and the empty entry row, so the item lands in row 1.
        g.setRows(2);
        const auto out = charging::acceptPackage(PickerCaller::Receivable, g, "PK01", {item("1", "A", "2", "150", "21")},
                                                 {}, {}, l.layout.col);
        ASSERT_EQ(out.appended, 1);
        ASSERT_EQ(g.Rows(), 3);
        EXPECT_EQ(g.TextMatrix(1, 1), "CS");
        EXPECT_EQ(g.TextMatrix(1, 2), "A");
        EXPECT_EQ(g.TextMatrix(1, 3), "ITEM A");
        EXPECT_EQ(g.TextMatrix(1, l.price), "75");
        EXPECT_EQ(g.TextMatrix(1, 5), "2");
        EXPECT_EQ(g.TextMatrix(1, l.amount), "150");
        EXPECT_EQ(g.TextMatrix(1, l.location), "21");
        EXPECT_EQ(g.TextMatrix(1, l.package), "PK01");
        if (l.packagePrice >= 0) {
            EXPECT_EQ(g.TextMatrix(1, l.packagePrice), "75");
        }
        // Reading the line back needs the same column map it was written with, since the amount
        // sits in column 6 or 7 depending on the layout.
        EXPECT_EQ(charging::lineAt(g, 1, l.layout.col).amount, "150");
        // The package is found where the layout keeps it: a second pick of it is refused.
        const auto again = charging::acceptPackage(PickerCaller::Receivable, g, "PK01", {item("1", "A", "2", "150")}, {},
                                                   {}, l.layout.col);
        EXPECT_EQ(again.appended, 0);
        EXPECT_EQ(again.message->text, "Package was previously added to the list of charges.");
    }
}

TEST(PackagePicker, TheAssessmentGridGetsItsOwnColumns) {
    ui::FlexGrid g;
    // Column 12 is read below, so the grid needs thirteen columns.
    g.setCols(13);
    g.setRows(2);
    // Built by hand because its department is not "CS" and the two fields that item() fills alike
    // differ here: the first is empty, the second is "WB".
    const PickerItem lab{"1", "LB10", "LB", "COMPLETE BLOOD COUNT", "1", "350", "", "WB", "HEMA"};
    charging::acceptPackage(PickerCaller::Assessment, g, "PK02", {lab, item("1", "C", "2", "100")}, {}, {});
    ASSERT_EQ(g.Rows(), 3);
    EXPECT_EQ(g.TextMatrix(1, 1), "LB");
    EXPECT_EQ(g.TextMatrix(1, 4), "350");
    EXPECT_EQ(g.TextMatrix(1, 10), "PK02");
    // The value comes from the second of those two fields and is kept although the first is empty.
    EXPECT_EQ(g.TextMatrix(1, 12), "WB");
    // The price goes to column 4 here and is still per unit: 100 / 2 = 50.
    EXPECT_EQ(g.TextMatrix(2, 4), "50");
}

} // namespace
