/*
 * Covers Tirranel::clshemomain, the object that carries a dialysis session from one window to the
 * next, and session::HemoSessionObject, which creates it on first use and hands out the same one
 * afterwards. The tests set values on it, reach it again through the session, and run its counts,
 * number draw and package lookups. Its operations use the session's connection until another one
 * is handed over with setConnection.
 */
#include "support/SessionDb.h"
#include "session/Session.h"
#include "session/Tirranel_clshemomain.h"

#include <gtest/gtest.h>

namespace {

struct ClshemomainTest : ::testing::Test {
    testsupport::SessionDb db;

    // Adds one item line of a package; a package with several items repeats its code and name in
    // several rows.
    void addPackageItem(const QString& code, const QString& name, const QString& item) {
        db.exec("insert into Hemodialysis..tbHemoPackage (PackageCode, PackageName, RevenueID, ItemID, Quantity, Amount) "
                "values (?, ?, 'HD', ?, 1, 100)",
                {code, name, item});
    }
};

TEST_F(ClshemomainTest, SessionObjectIsCreatedEmptyWhenUsedWhileEmpty) {
    // This check must come before the first call of HemoSessionObject(), which fills the pointer.
    EXPECT_EQ(session::state().HemoSessionObject, nullptr);
    Tirranel::clshemomain& first = session::HemoSessionObject();
    EXPECT_FALSE(first.Dialysis());
    EXPECT_FALSE(first.IsConnected());
    first.setDialysis(true);
    first.setStrRequestNumber("KS1001");

    // The same component carries the values to the next window.
    Tirranel::clshemomain& again = session::HemoSessionObject();
    EXPECT_EQ(&again, &first);
    EXPECT_TRUE(again.Dialysis());
    EXPECT_EQ(again.strRequestNumber(), "KS1001");

    // The reset destroys the object, so first and again must not be used after it; the next call
    // creates a fresh one with empty values.
    session::state().HemoSessionObject.reset();
    EXPECT_FALSE(session::HemoSessionObject().Dialysis());
    EXPECT_EQ(session::HemoSessionObject().strRequestNumber(), "");
}

TEST_F(ClshemomainTest, ResultMenusReadTheCountsAsNumbers) {
    db.exec("insert into Hemodialysis..tbhemodialysisLogbook (IdNum, RefNum, RecordStatus) values ('240102B', 'KS2', '')");
    Tirranel::clshemomain& hemo = session::HemoSessionObject();

    hemo.setDialysis(true);
    hemo.CheckHemologbook();
    // The count is handed out as text, and the menus need it as a number.
    EXPECT_EQ(hemo.checkLogbook().toInt(), 1);
    hemo.setDialysis(false);
    hemo.CheckHemoTBResult();
    EXPECT_EQ(hemo.checkTBResult().toInt(), 0);
    EXPECT_FALSE(hemo.Dialysis());
    hemo.setBlnCash(true);
    EXPECT_TRUE(hemo.blnCash());
}

TEST_F(ClshemomainTest, OperationsRunOnTheHandedConnection) {
    // A second database with two sheets of its own, while the session's has none, so each count
    // tells which one was read. It is declared before hemo and so outlives the pointer handed over
    // below.
    testsupport::TestDb other;
    for (const char* req : {"KS1", "KS2"})
        other.exec("insert into Hemodialysis..tbHemodialysisResultEntry (IdNum, RequestNum) values ('240101B', ?)", {req});

    Tirranel::clshemomain hemo("");
    EXPECT_EQ(hemo.ServerName(), "");
    hemo.CheckHemoTBResult();   // no connection handed yet: the session's
    EXPECT_EQ(hemo.checkTBResult(), "0");
    EXPECT_EQ(&hemo.ActiveConnection(), &db.conn());

    hemo.setConnection(&other.conn());
    EXPECT_TRUE(hemo.IsConnected());
    EXPECT_EQ(&hemo.ActiveConnection(), &other.conn());
    hemo.CheckHemoTBResult();
    EXPECT_EQ(hemo.checkTBResult(), "2");
    hemo.strHemoRequesNum();   // KS1 and KS2 are in use on that database: the draw passes over them
    EXPECT_EQ(hemo.strHnumber(), "KS3");
    // KS1 and KS2 are passed over and KS3 is given, which leaves the counter at 4. The session's
    // own counter stays at 1, so the draw did not touch that database.
    EXPECT_EQ(other.scalar("select Labnum from Hemodialysis..tbKidneyChargeSlip").toInt(), 4);
    EXPECT_EQ(db.scalar("select Labnum from Hemodialysis..tbKidneyChargeSlip").toInt(), 1);
}

TEST_F(ClshemomainTest, PackageCodesAreTheUnitsPackages) {
    addPackageItem("HDPKG01", "HEMODIALYSIS PACKAGE", "HD001");
    // The second item under the same code must not list the package twice in PackageCodes().
    addPackageItem("HDPKG01", "HEMODIALYSIS PACKAGE", "21001");
    addPackageItem("HDPKG02", "FIRST DIALYSIS PACKAGE", "HD004");
    // 'HD' exists as a revenue code and also stands in the package rows as RevenueID, so it is a
    // real code that still must not pass for a package.
    db.exec("insert into Build_File..tbCoRevenueCode (RevenueID, ItemName) values ('HD', 'HEMODIALYSIS')");
    Tirranel::clshemomain& hemo = session::HemoSessionObject();

    const struct { const char* typed; bool package; } kCases[] = {
        {"HDPKG01", true},
        {"HDPKG02", true},
        {"HD", false},          // a department code
        {"HDPKG", false},       // not a whole code
        {"hdpkg01", false},     // the code counts as typed, as the expansion reads it
        {"HDPKG01 ", false},
        {"", false},
        {"' or '1'='1", false},
    };
    // Codes have to match whole and exactly, in case and in blanks; the entry with quotes is
    // compared as plain text and matches nothing.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(hemo.IsPackageCode(c.typed, 0), c.package);
    }
    EXPECT_EQ(hemo.PackageCodes(), (QStringList{"HDPKG01", "HDPKG02"}));
    EXPECT_EQ(hemo.PackageName("HDPKG02"), "FIRST DIALYSIS PACKAGE");
    EXPECT_EQ(hemo.PackageName("HD"), "");
}

TEST_F(ClshemomainTest, ClearingEmptiesTheHandedOverSession) {
    Tirranel::clshemomain& hemo = session::HemoSessionObject();
    hemo.setStrGlobalIdnum("240101B");
    hemo.setStrGlobalHospnum("00012345");
    hemo.setStrGlobalPatientType("O");
    hemo.setStrRequestNumber("KS1001");
    hemo.setDialysis(true);
    hemo.setStrLastName("NAVARRO");
    EXPECT_TRUE(hemo.HasSession());

    hemo.ClearSession();
    EXPECT_FALSE(hemo.HasSession());
    EXPECT_EQ(hemo.strGlobalHospnum(), "");
    EXPECT_EQ(hemo.strGlobalPatientType(), "");
    EXPECT_EQ(hemo.strRequestNumber(), "");
    EXPECT_FALSE(hemo.Dialysis());
    // ClearSession leaves the cash patient's particulars alone; they need ClearCashPatient, so a
    // caller who wants both gone has to call both.
    EXPECT_EQ(hemo.strLastName(), "NAVARRO");
    hemo.ClearCashPatient();
    EXPECT_EQ(hemo.strLastName(), "");
}

TEST_F(ClshemomainTest, DemoUnitHasWaitingSessionsAStoredSheetAndItsPackage) {
    db.seedDemo();
    Tirranel::clshemomain& hemo = session::HemoSessionObject();
    hemo.CheckHemologbook();
    // The demo counts are lower bounds, so rows can be added to the demo data without breaking the
    // test; the values of the one known session are checked exactly.
    EXPECT_GE(hemo.checkLogbook().toInt(), 3);
    hemo.CheckHemoTBResult();
    EXPECT_GE(hemo.checkTBResult().toInt(), 1);
    hemo.UpdateDialysis("240101B", "KS1001");
    EXPECT_EQ(hemo.hDialyzer(), "FX80");
    hemo.CheckMonitor("240101B", "KS1001");
    EXPECT_EQ(hemo.HMonitor(), 3);
    hemo.CheckSummary("240101B");
    EXPECT_TRUE(hemo.blnCheckSummary());
    EXPECT_EQ(hemo.CountSummary(), 2);
    // The code is taken from the settings row instead of being written here, so the test checks
    // that the setting and the package table agree.
    const QString packageId =
        db.scalar("select HemoPackageId from Hemodialysis..tbKidneySettings").toString();
    EXPECT_TRUE(hemo.IsPackageCode(packageId));
    hemo.checkdialysisfile("00012345");
    EXPECT_EQ(hemo.filenumber(), "12");
}

} // namespace
