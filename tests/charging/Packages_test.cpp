/*
 * Posts, lists and cancels package charges against a seeded database, then reads the tables back
 * with SQL to see what was written. A package goes on the slip as one priced line, while its items
 * are recorded beside it: stock items as stock movements, a service as a row in a breakdown table,
 * and neither adds to the slip's total. The first fixture seeds the visit, the stock and package
 * PK01 and fills the session state that posting depends on. The second builds on it with packages
 * held in another table, whose items are appended to an entry grid as lines.
 */
#include "charging/ChargeEntryGrid.h"
#include "charging/ChargePosting.h"
#include "charging/PackageItems.h"
#include "charging/clsBuildPack.h"
#include "charging/frmListPackageCharges.h"

#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/ui/FlexGrid.h"

#include <QLabel>
#include <QLineEdit>
#include "session/Session.h"
#include "support/SessionDb.h"
#include "ChargeTestData.h"

using charging::ChargeLine;

namespace {

// The db member is constructed before the constructor body runs, so the seeding can use it. Google
// Test makes a new fixture object for each test, and the counts over whole tables below rely on
// starting from this seed alone.
struct PackagesTest : ::testing::Test {
    testsupport::SessionDb db;

    PackagesTest() {
        db.exec("insert into Hemodialysis..tbHemo_settings (isForBIR, HemoStatRate) values (0, 30)");
        db.exec("insert into Build_File..tbCoRevenueCode (RevenueID, ItemName, KidneyActive, LocationID, StockCardRevenueID) "
                "values ('CS', 'CENTRAL SUPPLY', 'Y', '21', 'CS'), ('PH', 'PHARMACY', 'Y', '20', 'PH'), "
                "('HD', 'HEMODIALYSIS', 'Y', '', ''), ('PK', 'PACKAGE', 'Y', '', '')");
        db.exec("insert into Inventory..tbInvLocation (LocationID, LocationName, InventoryType) values "
                "('20', 'PHARMACY', 'P'), ('21', 'CENTRAL SUPPLY', 'C')");
        db.exec("insert into Inventory..tbInvMaster (ItemID, DrugName, Status) values ('21001', 'DIALYZER', 0), "
                "('20001', 'HEPARIN', 0)");
        // The in and out prices differ from each other. The package's amount for two dialyzers,
        // 2700, equals twice the out price of 1350.
        db.exec("insert into Inventory..tbinvent (ItemID, LocationID, OnHand, SellingPriceIn, SellingPriceOut) values "
                "('21001', '21', 10, 1450, 1350), ('20001', '20', 5, 380, 350)");
        db.exec("insert into Patient_Data..tbOutPatient (IdNum, HospNum, AdmDate) values ('2401B', '00000001', ?)",
                {QDateTime(QDate(2024, 5, 6), QTime(7, 0))});
        db.exec("insert into Hemodialysis..tbHemoUserSetting (EmpID, isCancelCharges) values ('N2', 1)");
        // The slip number is built from this counter and the session's suffix: 41 and "K" give the
        // "C41K" expected below. Changing either one changes that text throughout the tests.
        db.exec("update Hemodialysis..tbKidneyChargeSlip set ChargeSlip = 41 where CounterID = 'UNIT'");
        // Two stock items and one service; the service's location is only blanks.
        db.exec("insert into Build_File..tbCoPackage (PackageCode, Description, GrossTotal, StationID) "
                "values ('PK01', 'DIALYSIS PACKAGE', 6550, 15)");
        // Amount is for the whole line, not for one unit: 2700 covers both dialyzers. The items
        // add up to 6550.5, the package's GrossTotal is 6550 and the posted line says 6000, so a
        // slip total of 6000 can only have come from the posted line.
        db.exec("insert into Build_File..tbCoPackageItem (PackageCode, LineNumber, ItemID, RevenueID, Description, Quantity, "
                "Amount, LocationID, ItemState) values "
                "('PK01', 1, '21001', 'CS', 'DIALYZER', 2, 2700, '21', '1'), "
                "('PK01', 2, 'HD001', 'HD', 'HEMODIALYSIS SESSION', 1, 3500, '  ', '1'), "
                "('PK01', 3, '20001', 'PH', 'HEPARIN', 1, 350.5, '20', '1')");
        session::State& s = session::state();
        s.HemoPackageId = "PK";
        s.ChargeSlipSuffixCopy = "K";
        // The signed-in employee is N1, while the tests pass N2 to post and cancel. The difference
        // shows which of the two ends up in the item rows.
        s.SignedInEmployeeCode = "N1";
    }

    static charging::ChargeContext visit() { return chargetest::visit(); }
    // The department "PK" matches HemoPackageId in the session state set above. No location is
    // given, since a package is not itself a stock item here.
    static ChargeLine packageLine() {
        ChargeLine l;
        l.dept = "PK", l.item = "PK01", l.description = "DIALYSIS PACKAGE", l.quantity = "1";
        l.unitPrice = "6000", l.amount = "6000", l.stat = "N";
        return l;
    }
    int count(const QString& sql, const db::Params& params = {}) { return db.scalar(sql, params).toInt(); }
    // The item code is enough to find the row, because the seed stocks each item at one location.
    double onHand(const char* item) {
        return db.scalar("select OnHand from Inventory..tbinvent where ItemID = ?", {item}).toDouble();
    }
    double slipTotal(const char* slip) {
        return db->call("Hemodialysis..List_All_KidneyCharges_TotalAmountPerChargeSlip", {"00000001", "2401B", "KS", slip})
            .number("Amount");
    }
};

TEST_F(PackagesTest, APackageLineIsBilledOnceAndItsItemsAreRecordedAndReversedAsItsBreakdown) {
    // The empty second line stands for the blank entry row at the end of a grid. It must be passed
    // over without an error and without a row of its own, which the record count of 1 further down
    // confirms.
    const auto result = charging::post(visit(), {packageLine(), ChargeLine{}}, "N2");
    ASSERT_EQ(result.slip, "C41K");

    // Stock items: a movement each, in the items' order, each tagged with the package;
    // the service: one breakdown row. All carry the signed-in employee.
    const auto stock = db->query("select ItemID, Quantity, Amount, Dosage, PackageID, UserID, LocationID "
                                 "from Inventory..tbInvStockCard where RefNum = 'C41K' order by StockCardID");
    QStringList moves;
    // Each movement becomes one text, so a single comparison covers content, number and order.
    // Numbers are formatted without trailing zeros, hence "2700" and "350.5".
    for (auto rs = stock; !rs.Eof(); rs.MoveNext())
        moves << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                     .arg(rs.text("ItemID"))
                     .arg(rs.number("Quantity"))
                     .arg(rs.number("Amount"))
                     .arg(rs.text("Dosage"), rs.text("PackageID"), rs.text("UserID"), rs.text("LocationID"));
    EXPECT_EQ(moves, (QStringList{"21001 2 2700 PRN PK01 N1 21", "20001 1 350.5 PRN PK01 N1 20"}));
    EXPECT_EQ(count("select count(*) from Hemodialysis..tbKidneyPackageItemCharges where RefNum = 'C41K' "
                    "and ItemID = 'HD001' and Amount = 3500 and Quantity = 1 and RevenueID = 'HD' and Status = 'X' "
                    "and ChargeType = 'D' and UserID = 'N1' and PatientType = 'O' and PackageID = 'PK01' "
                    "and DeptLabel = 'HEMODIALYSIS' and RequestDoctorID = 'D0101'"),
              1);
    // Counting the whole table shows that the two stock items were not written here as well as in
    // the stock card.
    EXPECT_EQ(count("select count(*) from Hemodialysis..tbKidneyPackageItemCharges"), 1);
    // The package line's quantity is 1, so the item quantities apply as they stand: 10 - 2 = 8
    // here and 5 - 1 = 4 below.
    EXPECT_EQ(onHand("21001"), 8);
    EXPECT_EQ(onHand("20001"), 4);

    // The slip and the list count the package line alone.
    EXPECT_EQ(slipTotal("C41K"), 6000);
    EXPECT_EQ(db->call("Hemodialysis..List_All_KidneyCharges", {"00000001", "2401B", "KS"}).RecordCount(), 1);

    // The cancellation works from the charge as listed, so the line is read back first. The amount
    // is checked in cents, 600000 for 6000.00, before it is used for the reversal.
    const charging::ListedCharge listed = chargetest::listedLine(visit(), "C41K", "PK01");
    ASSERT_EQ(listed.amount.value, text::Money::fromCents(600000));
    // Cancelling the package line must carry its items along. The reversal shows up as rows with
    // both signs turned, -2 and -2700 against the posted 2 and 2700, and the stock returns from 8
    // to 10 and from 4 to 5.
    charging::cancel(visit(), listed, "N2", "wrong package");
    EXPECT_EQ(count("select count(*) from Inventory..tbInvStockCard where RefNum = 'C41K' and PackageID = 'PK01' "
                    "and ((ItemID = '21001' and Quantity = -2 and Amount = -2700) "
                    "or (ItemID = '20001' and Quantity = -1 and Amount = -350.5))"),
              2);
    EXPECT_EQ(count("select count(*) from Hemodialysis..tbKidneyPackageItemCharges where RefNum = 'C41K' "
                    "and ItemID = 'HD001' and Amount = -3500 and Quantity = -1 and Status = 'X' and ChargeType = 'D'"),
              1);
    EXPECT_EQ(onHand("21001"), 10);
    EXPECT_EQ(onHand("20001"), 5);
    // The package line and its reversal cancel out, 6000 - 6000, so the slip stays listed under
    // its number with a total of nothing.
    EXPECT_EQ(slipTotal("C41K"), 0);
}

// The failing line comes second on purpose. Item 21999 is in neither the item master nor the stock
// table, so the error arrives after the package line has been handled, and empty tables then mean
// that the whole posting was undone. With the lines swapped the test would prove much less.
TEST_F(PackagesTest, APostingThatFailsAfterThePackageLineLeavesNoItemRows) {
    ChargeLine unstocked;
    unstocked.dept = "CS", unstocked.item = "21999", unstocked.quantity = "1", unstocked.unitPrice = "10";
    unstocked.amount = "10", unstocked.location = "21";
    EXPECT_THROW(charging::post(visit(), {packageLine(), unstocked}, "N2"), db::Error);
    EXPECT_EQ(count("select count(*) from Inventory..tbInvStockCard"), 0);
    EXPECT_EQ(count("select count(*) from Hemodialysis..tbKidneyPackageItemCharges"), 0);
    EXPECT_EQ(count("select count(*) from Hemodialysis..tbKidneyCharges"), 0);
    // The stock count has to be rolled back together with the rows, or the two dialyzers would be
    // missing without a movement to explain them.
    EXPECT_EQ(onHand("21001"), 10);
}

// Calls the item step directly, without post, so the slip number is simply given and stay 5001
// needs no row in the seed. The number without a trailing letter yields patient type 'I', where
// visit 2401B yielded 'O' above. An unknown package is no error: the count stays at 1.
TEST_F(PackagesTest, AnAdmissionIsAnInpatientAndAPackageWithoutItemsWritesNothing) {
    auto admission = visit();
    admission.idNum = "5001";
    charging::PostPackageItems(admission, "C9K", "PK01");
    EXPECT_EQ(count("select count(*) from Hemodialysis..tbKidneyPackageItemCharges where PatientType = 'I'"), 1);
    charging::PostPackageItems(admission, "C9K", "NOPKG");
    EXPECT_EQ(count("select count(*) from Hemodialysis..tbKidneyPackageItemCharges"), 1);
}

TEST_F(PackagesTest, PackageViewsListThePackageItsLinesAndItsBreakdown) {
    // The fixture sets the package department in the session state alone. The settings table gets
    // it here as well, before the package procedures are called.
    db.exec("insert into Hemodialysis..tbKidneySettings (HemoPackageId) values ('PK')");
    // A typed service on the same slip, outside the package. It must count in the slip's total,
    // 6000 + 100 = 6100, and yet stay out of the package's lines.
    ChargeLine typed;
    typed.dept = "HD", typed.item = "HD002", typed.description = "EXTRA", typed.quantity = "1";
    typed.unitPrice = "100", typed.amount = "100";
    charging::post(visit(), {packageLine(), typed, ChargeLine{}}, "N2");
    EXPECT_EQ(slipTotal("C41K"), 6100);   // the package once, never its items

    auto packages = db->call("Hemodialysis..Get_Package_Charges", {"00000001", "2401B", "KS"});
    ASSERT_EQ(packages.RecordCount(), 1);
    EXPECT_EQ(packages.text("PackageID"), "PK01");
    EXPECT_EQ(packages.text("PackageName"), "DIALYSIS PACKAGE");
    EXPECT_EQ(packages.number("Amount"), 6000);
    EXPECT_EQ(packages.text("ChargeSlip"), "C41K");

    QStringList lines;
    for (auto rs = db->call("Hemodialysis..List_All_KidneyCharges_Package", {"00000001", "2401B", "KS", "PK01"}); !rs.Eof();
         rs.MoveNext())
        lines << rs.text("ItemID");
    // Sorting makes the comparison independent of the order in which the procedure returns its
    // rows. The package's own line, PK01, is among them.
    lines.sort();
    EXPECT_EQ(lines, (QStringList{"20001", "21001", "HD001", "PK01"}));   // HD002 is no line of the package

    // The fields must be filled before Form_Load, which builds the label and the grid from them.
    frmListPackageCharges breakdown;
    breakdown.IdNum = "2401B", breakdown.RefNum = "C41K", breakdown.PackageCode = "PK01";
    breakdown.PackageName = "DIALYSIS PACKAGE";
    breakdown.Form_Load();
    EXPECT_EQ(breakdown.lblExam->text(), "PK01- DIALYSIS PACKAGE");
    EXPECT_EQ(breakdown.txtRefNum->text(), "C41K");
    // A header and three items. The rows follow the package's line numbers, 1 to 3, although the
    // service is stored in a different table from the two stock items.
    ASSERT_EQ(breakdown.grdExams->Rows(), 4);
    EXPECT_EQ(breakdown.grdExams->TextMatrix(1, 1), "21001");
    EXPECT_EQ(breakdown.grdExams->TextMatrix(2, 1), "HD001");
    EXPECT_EQ(breakdown.grdExams->TextMatrix(2, 2), "HEMODIALYSIS SESSION");
    EXPECT_EQ(breakdown.grdExams->TextMatrix(3, 1), "20001");
}

// The base constructor has run by the time this one starts, so department CS and item 21001 are
// already there. U1 is complete. U2 has a first line that could be loaded and a second whose
// description is null, which makes the load fail part way.
struct UnitPackageTest : PackagesTest {
    ui::FlexGrid grid;
    UnitPackageTest() {
        db.exec("insert into Build_File..tbCoRevenueCode (RevenueID, ItemName, KidneyActive, LocationID, StockCardRevenueID) "
                "values ('KM', 'KIDNEY MEDICINES', 'Y', '', ''), ('KU', 'KIDNEY SUPPLIES', 'Y', '', '')");
        db.exec("insert into Hemodialysis..tbHemoPackage (PackageCode, PackageName, PackageAmount, RevenueID, ItemID, "
                "ItemDescription, Quantity, Amount) values "
                "('U1', 'UNIT PACKAGE', 900, 'KM', 'M1', 'MEDICINE', 1, 300), "
                "('U1', 'UNIT PACKAGE', 900, 'KU', 'S1', 'SUPPLY', 2, 400), "
                "('U1', 'UNIT PACKAGE', 900, 'CS', '21001', 'DIALYZER', 1, 200), "
                "('U2', 'BROKEN PACKAGE', 500, 'KM', 'M1', 'MEDICINE', 1, 300), "
                "('U2', 'BROKEN PACKAGE', 500, 'KU', 'S1', null, 1, 200)");
        grid.setCols(12);
        grid.setRows(3);   // header, one typed line, the empty entry row
        grid.setTextMatrix(1, 1, "HD");
        grid.setTextMatrix(1, 2, "HD001");
    }
    // Column 0 is left out, so cells[k] is grid column k + 1: cells[8] is column 9, the location,
    // and cells[9] is column 10, the package code.
    QStringList row(int r) {
        QStringList cells;
        for (int c = 1; c < 12; ++c) cells << grid.TextMatrix(r, c);
        return cells;
    }
};

TEST_F(UnitPackageTest, APackageCodeAppendsItsItemsAfterTheTypedLinesOrNothingAtAll) {
    charging::clsBuildPack pack;
    pack.LoadPackage("U1", grid);
    EXPECT_EQ(pack.strDescription, "UNIT PACKAGE");
    // Three rows plus U1's three items. The typed line stays in row 1, the items take rows 2 to 4
    // and an empty entry row is again the last.
    ASSERT_EQ(grid.Rows(), 6);
    EXPECT_EQ(grid.TextMatrix(1, 2), "HD001");
    // KM and KU were seeded with a blank location, yet their lines come out with 199 and 200. CS
    // takes its 21 from the department's row.
    const struct { int row; const char* dept; const char* item; const char* location; } kRows[] = {
        {2, "KM", "M1", "199"}, {3, "KU", "S1", "200"}, {4, "CS", "21001", "21"},
    };
    for (const auto& r : kRows) {
        SCOPED_TRACE(r.item);
        const QStringList cells = row(r.row);
        EXPECT_EQ(cells[0], r.dept);
        EXPECT_EQ(cells[1], r.item);
        EXPECT_EQ(cells[8], r.location);
        EXPECT_EQ(cells[9], "U1");
        EXPECT_EQ(charging::lineAt(grid, r.row).unitPrice, charging::lineAt(grid, r.row).amount);
        EXPECT_TRUE(cells[3].isEmpty() && cells[7].isEmpty());   // no dosage, no stat
    }
    EXPECT_FALSE(charging::lineAt(grid, 5).hasEntries());

    // U2's first line is sound, so appending row by row would leave it behind in the grid. An
    // unchanged row count and a still empty row 5 show that a failed load adds nothing.
    EXPECT_THROW(pack.LoadPackage("U2", grid), db::Error);
    EXPECT_EQ(grid.Rows(), 6);
    EXPECT_FALSE(charging::lineAt(grid, 5).hasEntries());

    pack.LoadPackage("NONE", grid);
    EXPECT_EQ(grid.Rows(), 6);
    EXPECT_TRUE(pack.ValidateCode("U1"));
    EXPECT_FALSE(pack.ValidateCode("NONE"));
    EXPECT_TRUE(pack.GetLocationID("CS"));
    EXPECT_EQ(pack.LocationID, "21");
    // A failed lookup returns false and leaves LocationID at its last value, so callers have to
    // test the result before they use the field.
    EXPECT_FALSE(pack.GetLocationID("ZZ"));
    EXPECT_EQ(pack.LocationID, "21");
    // The method returns the statement as text. Its sixth argument is not used as passed: the
    // signed-in employee, N1, takes the place of "6".
    EXPECT_EQ(pack.spBuildPackage("1", "2", "3", "4", "5", "6", "7", "8", "9", "10"),
              "Hemodialysis..spKidney_BuildPackage '1','2','3','4','5','N1','7','8','9','10'");
}

} // namespace
