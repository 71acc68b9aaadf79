// The report files the program ships, read from a small fixture database and
// written to PDF, checked by the text on their pages.
#include "ReportOutput.h"

#include "reports/ReportHelpers.h"

#include "platform/reporting/PagedReport.h"
#include "platform/reporting/Report.h"
#include "hospitaldb/demo/Demo.h"
#include "platform/ui/MsgBox.h"
#include "session/Session.h"
#include "support/SessionDb.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include "ReportFile.h"


using reporttest::hasLine;
using reporttest::lines;

using reporttest::reportFile;
namespace {


// Passed as report values in this order, name then address. The price list and stock summary take
// just these two; the data sheet puts the visit number before them, and the charge slips put four
// values before and the copy caption after, so the order of each joined list matters.
const QVariantList kHospital{"MERIDIAN GENERAL HOSPITAL", "1200 Acacia Avenue, Riverside City"};

// Each test starts with a new database and folder, seeds the rows it needs, opens a report by file
// name and then calls printed(). Opening leaves the report in session::state().CurrentReport,
// which is where printed() finds it, so the order is seed, open, print.
struct ReportFilesTest : ::testing::Test {
    testsupport::SessionDb db;
    // Removed with its contents when the fixture is destroyed, so the PDFs need no clean-up of
    // their own.
    QTemporaryDir dir;

    // The pinned time is what makes exact text possible: it gives "Printed 05/08/2024 09:15 AM",
    // the "As of" stamp of the stock report and the day on which ages are counted.
    void SetUp() override { db->pinClock(QDateTime(QDate(2024, 5, 8), QTime(9, 15))); }

    // CurrentReport to PDF; the text of its pages.
    QStringList printed()
    {
        // ASSERT_TRUE returns without a value and so can't be used in a function that returns a
        // list. The failure is recorded here, and the check below returns an empty list instead of
        // going on to a null report.
        EXPECT_TRUE(session::state().CurrentReport);
        if (!session::state().CurrentReport)
            return {};
        // The same name is used on each call, so a second print in one test overwrites the first.
        // The logo check of the data sheet test reads this file again after printed() has
        // returned.
        const QString file = dir.filePath("report.pdf");
        session::state().CurrentReport->render()->writePdf(file);
        return reporttest::pdfPages(file);
    }

    // One visit with the rows it refers to: HospNum leads to the patient, DoctorID to D0101 and
    // AccountNum to HMO-001. Reports are opened with the IdNum, 240101B, not with the HemoNum
    // 1001. No tbOutPatient row is added; the charge slip tests insert that themselves.
    void patient()
    {
        // Sex and CivilStatus are stored as codes, and the data sheet is expected to print them as
        // words: M as MALE and 2 as Married. Born on 04/12/1961, the patient is 63 on the pinned
        // date.
        db.exec("insert into Patient_Data..tbMaster (HospNum, LastName, FirstName, MiddleName, Sex, CivilStatus, BirthDate, Age, "
                "HouseStreet, Barangay, Town, Province, ZipCode, Cellnum, Occupation, PWDID) values "
                "('00012345', 'DELOS REYES', 'MARIO', 'CRUZ', 'M', '2', ?, '63', '12 Mabini Street', 'San Roque', "
                "'Riverside City', 'Riverside', '1400', '0917 555 0101', 'Retired teacher', '')",
                {QDate(1961, 4, 12)});
        db.exec("insert into Build_File..tbCoDoctor (DoctorID, LastName, FirstName, Specialty) values ('D0101', 'SANTOS', 'MIGUEL', 'Nephrology')");
        db.exec("insert into Build_File..tbCoCompany (AccountNum, Company) values ('HMO-001', 'MEDICARD HEALTH PLAN')");
        // The history is one sentence repeated twelve times with LAST WORDS at its end, long
        // enough to wrap. The data sheet test counts the sentences and looks for the ending, so
        // both have to change together. PatientType O prints as OUT-PATIENT.
        db.exec("insert into Hemodialysis..tbHemoMaster (HemoNum, HospNum, IdNum, AdmDate, AccountNum, PatientType, DoctorID, "
                "ChiefComplaints, History, PE, Diagnosis, Medication, PHICID) values "
                "('1001', '00012345', '240101B', ?, 'HMO-001', 'O', 'D0101', 'Scheduled hemodialysis.', ?, 'BP 150/90.', "
                "'End-stage renal disease.', 'Amlodipine 10 mg once a day.', 'PH-01-234567890')",
                {QDateTime(QDate(2024, 5, 6), QTime(7, 30)),
                 QString("On maintenance hemodialysis three times a week. ").repeated(12) + "LAST WORDS"});
    }

    // Three departments are active for the unit and RADIOLOGY is not, so its X-ray must stay off
    // the list. CENTRAL SUPPLY carries LocationID 21, which ties it to the stock rows; location 20
    // has no department here, and the stock report test adds one.
    void priceList()
    {
        db.exec("insert into Build_File..tbCoRevenueCode (RevenueID, ItemName, KidneyActive, LocationID, StockCardRevenueID) values "
                "('HD', 'HEMODIALYSIS', 'Y', '', ''), ('LB', 'LABORATORY', 'Y', '', ''), ('CS', 'CENTRAL SUPPLY', 'Y', '21', 'CS'), "
                "('XR', 'RADIOLOGY', 'N', '', '')");
        // The rates print in the order RateA, RateH, icurate under Regular, HMO and ICU. HD001 has
        // three different amounts, 3500, 3200 and 4200, so swapped columns would show.
        db.exec("insert into Build_File..tbCoOtherRevenue (OtherSectionID, OtherRevenueID, OtherRevenue, RateA, RateH, icurate) values "
                "('HD', 'HD001', 'HEMODIALYSIS SESSION', 3500, 3200, 4200), ('HD', 'HD003', 'DIALYZER REPROCESSING', 450, 450, 450), "
                "('LB', 'LB20', 'CREATININE', 250, 230, 250), ('XR', 'XR001', 'CHEST X-RAY', 400, 380, 400)");
        stock();
    }

    // Two locations, three items in 21 and one in 20. It is called at the end of priceList(), so a
    // test that calls priceList() must not call it again.
    void stock()
    {
        db.exec("insert into Inventory..tbInvLocation (LocationID, LocationName, InventoryType) values ('21', 'CENTRAL SUPPLY', 'C'), "
                "('20', 'PHARMACY', 'P')");
        // Status 1 marks OLD BLOODLINE as inactive. The price list leaves it out, while the stock
        // report still counts its 3 sets on hand.
        db.exec("insert into Inventory..tbInvMaster (ItemID, DrugName, Unit, Status) values ('21001', 'DIALYZER, HIGH FLUX', 'PC', 0), "
                "('21003', 'AV FISTULA NEEDLE 16G', 'PC', 0), ('21009', 'OLD BLOODLINE', 'SET', 1), ('20001', 'HEPARIN 5,000 IU/ML', 'VIAL', 0)");
        db.exec("insert into Inventory..tbinvent (ItemID, LocationID, OnHand, UnitCost, SellingPriceIn, SellingPriceOut) values "
                "('21001', '21', 48, 850, 1450, 1350), ('21003', '21', 200, 45, 85, 80), ('21009', '21', 3, 100, 200, 190), "
                "('20001', '20', 80, 210, 380, 350)");
        // A negative quantity is a return: 21003 has 4 and -1, which the stock report shows as 4
        // issued and 1 returned, not as 3 issued. No entry has a TransDate, and the report words
        // its period differently once one has.
        db.exec("insert into Inventory..tbInvStockCard (ItemID, LocationID, RefNum, Quantity, Amount) values "
                "('21001', '21', 'K1', 1, 1350), ('21001', '21', 'K2', 2, 2700), ('21003', '21', 'K1', 4, 320), "
                "('21003', '21', 'K3', -1, -80), ('20001', '20', 'K1', 1, 350)");
    }
};

} // namespace

TEST_F(ReportFilesTest, DataSheetShowsThePatientOfTheVisit)
{
    patient();
    // The visit number goes first, followed by the hospital's two lines.
    ASSERT_TRUE(OpenReportHemodialysis(reportFile("DataSheet.rpt"), QVariantList{"240101B"} + kHospital));
    const QStringList pages = printed();
    ASSERT_EQ(pages.size(), 1);
    const QString& p = pages[0];
    for (const char* line : {"MERIDIAN GENERAL HOSPITAL", "1200 Acacia Avenue, Riverside City", "HEMODIALYSIS UNIT",
                             "PATIENT DATA SHEET", "Printed 05/08/2024 09:15 AM Page 1 of 1"})
        EXPECT_TRUE(hasLine(p, line)) << line << "\n" << p.toStdString();
    // Joining the lines lets a value that wraps, or a label and value set on separate lines, match
    // as one phrase.
    const QString text = lines(p).join(' ');
    for (const char* s : {"Name DELOS REYES, MARIO CRUZ Hospital No. 00012345", "Admission/Visit No. 240101B",
                          "Birth Date 04/12/1961", "Dialysis No. 1001", "Sex MALE", "Civil Status Married",
                          "12 Mabini Street, San Roque, Riverside City, Riverside 1400",
                          "Date Registered 05/06/2024 07:30 AM", "Patient Type OUT-PATIENT",
                          "Account MEDICARD HEALTH PLAN", "PhilHealth No. PH-01-234567890",
                          "DR. MIGUEL SANTOS (Nephrology)", "Diagnosis End-stage renal disease.", "LAST WORDS"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
    EXPECT_EQ(text.count("three times a week"), 12);   // the long history wraps, nothing cut
    // The hospital's logo is on the page.
    const QStringList images = reporttest::run("pdfimages", {"-list", dir.filePath("report.pdf")}).split('\n');
    // A row of the pdfimages list starts with page, image number, type, width and height. The
    // pattern asks for a row of page 1 with type image and 256 by 256, so a mask listed under
    // another type is not counted, and a logo drawn twice would fail as well.
    EXPECT_EQ(images.filter(QRegularExpression("^\\s*1\\s+\\d+\\s+image\\s+256\\s+256")).size(), 1)
        << images.join('\n').toStdString();
}

// One patient row is rewritten for each case and the data sheet opened again. The cases mix null
// and empty parts, since both have to disappear from the printed name and address.
TEST_F(ReportFilesTest, DataSheetLeavesOutMissingPartsAndCountsCompletedYears)
{
    patient();
    // The server's date is 05/08/2024.
    const struct {
        const char* why;
        QVariant first, middle, barangay, province;
        // The ages turn on the birthday against 05/08/2024: born 05/08/1961 the patient is 63 that
        // very day, born 05/09/1961 still 62.
        QDate born;
        // The expected name runs on into the next label, Hospital, so a stray space or comma left
        // by a missing part would break the match. The space after the age does the same for a
        // longer number.
        const char* name;
        const char* address;
        const char* age;
    } kCases[] = {
        {"no middle name", "MARIO", QVariant(), "San Roque", "Riverside", {1961, 4, 12},
         "Name DELOS REYES, MARIO Hospital", "12 Mabini Street, San Roque, Riverside City, Riverside 1400", "Age 63 "},
        {"no first name", QVariant(), "CRUZ", QVariant(), "Riverside", {1961, 5, 8},
         "Name DELOS REYES, CRUZ Hospital", "12 Mabini Street, Riverside City, Riverside 1400", "Age 63 "},
        {"birthday tomorrow", "MARIO", "CRUZ", "", QVariant(), {1961, 5, 9},
         "Name DELOS REYES, MARIO CRUZ Hospital", "12 Mabini Street, Riverside City 1400", "Age 62 "},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        // The stored Age is set to 99, which fits none of the cases, so the test passes only if
        // the age is worked out from BirthDate.
        db.exec("update Patient_Data..tbMaster set FirstName = ?, MiddleName = ?, Barangay = ?, Province = ?, BirthDate = ?, "
                "Age = '99' where HospNum = '00012345'",
                {c.first, c.middle, c.barangay, c.province, c.born});
        ASSERT_TRUE(OpenReportHemodialysis(reportFile("DataSheet.rpt"), QVariantList{"240101B"} + kHospital));
        // value(0) gives an empty string when nothing was printed, so the checks below fail with a
        // message instead of indexing past the end.
        const QString text = lines(printed().value(0)).join(' ');
        EXPECT_TRUE(text.contains(c.name)) << text.toStdString();
        EXPECT_TRUE(text.contains(QString("Address ") + c.address + " Contact")) << text.toStdString();
        EXPECT_TRUE(text.contains(c.age)) << text.toStdString();
        // A missing Barangay or Province must take its separator with it.
        EXPECT_FALSE(text.contains(", ,"));
    }
}

// An unknown visit is not an error on opening: the call still returns true, and the page itself
// carries the message with the number asked for.
TEST_F(ReportFilesTest, DataSheetOfAnUnknownVisitSaysSo)
{
    patient();
    ASSERT_TRUE(OpenReportHemodialysis(reportFile("DataSheet.rpt"), QVariantList{"999999B"} + kHospital));
    const QString p = printed().value(0);
    EXPECT_TRUE(hasLine(p, "No dialysis registration was found for admission/visit no. 999999B.")) << p.toStdString();
}

TEST_F(ReportFilesTest, PriceListShowsTheUnitsServicesAndStock)
{
    priceList();
    ASSERT_TRUE(OpenReport(reportFile("HemoPriceList.RPT"), kHospital));
    const QString p = printed().value(0);
    // The counts are per group. CENTRAL SUPPLY has three stocked items but shows "2 items" because
    // the inactive one is left out, and a single service still reads "1 services". The loop checks
    // that the rows are present, not their order.
    for (const char* line : {"MERIDIAN GENERAL HOSPITAL", "HEMODIALYSIS PRICE LIST", "SERVICES",
                             "Code Description Regular Rate HMO Rate ICU Rate", "HD - HEMODIALYSIS",
                             "HD003 DIALYZER REPROCESSING 450.00 450.00 450.00",
                             "HD001 HEMODIALYSIS SESSION 3,500.00 3,200.00 4,200.00", "2 services", "LB - LABORATORY",
                             "LB20 CREATININE 250.00 230.00 250.00", "1 services", "MEDICINES AND SUPPLIES",
                             "Code Description Unit In-Patient Out-Patient", "CENTRAL SUPPLY",
                             "21003 AV FISTULA NEEDLE 16G PC 85.00 80.00", "21001 DIALYZER, HIGH FLUX PC 1,450.00 1,350.00",
                             "2 items", "Printed 05/08/2024 09:15 AM Page 1 of 1"})
        EXPECT_TRUE(hasLine(p, line)) << line << "\n" << p.toStdString();
    EXPECT_FALSE(p.contains("CHEST X-RAY"));     // not the unit's department
    EXPECT_FALSE(p.contains("OLD BLOODLINE"));   // inactive
    EXPECT_FALSE(p.contains("HEPARIN"));         // pharmacy is not a department of this fixture
}

// Uses the price list rows plus a department for location 20, so that there are two locations to
// total and a grand total over both.
TEST_F(ReportFilesTest, StockOnHandTotalsEachLocation)
{
    priceList();
    db.exec("insert into Build_File..tbCoRevenueCode (RevenueID, ItemName, KidneyActive, LocationID, StockCardRevenueID) values "
            "('PH', 'PHARMACY', 'Y', '20', 'PH')");
    ASSERT_TRUE(OpenReport(reportFile("StockCardReportSummary.rpt"), kHospital));
    const QStringList pages = printed();
    ASSERT_EQ(pages.size(), 1);
    const QString& p = pages[0];
    // Value is on hand times unit cost: 200 x 45 = 9,000, 48 x 850 = 40,800 and 3 x 100 = 300,
    // together 50,100. With 80 x 210 = 16,800 for the pharmacy the grand total is 66,900. Issued
    // adds up the same way, 4 + 3 + 0 = 7, then 8 with the heparin.
    for (const char* line : {"MERIDIAN GENERAL HOSPITAL", "STOCKS ON HAND REPORT", "As of 05/08/2024 09:15 AM",
                             "Item Code Description Unit Issued Returned On Hand Unit Cost Value", "CENTRAL SUPPLY",
                             "21003 AV FISTULA NEEDLE 16G PC 4 1 200 45.00 9,000.00",
                             "21001 DIALYZER, HIGH FLUX PC 3 0 48 850.00 40,800.00",
                             "21009 OLD BLOODLINE SET 0 0 3 100.00 300.00",
                             "Total CENTRAL SUPPLY (3 items) 7 1 251 50,100.00", "PHARMACY",
                             "20001 HEPARIN 5,000 IU/ML VIAL 1 0 80 210.00 16,800.00",
                             "Total PHARMACY (1 items) 1 0 80 16,800.00", "GRAND TOTAL (4 items) 8 1 331 66,900.00",
                             "Issued and Returned: all stock card entries to 05/08/2024",
                             "Prepared by: ______________________ Page 1 of 1"})
        EXPECT_TRUE(hasLine(p, line)) << line << "\n" << p.toStdString();
    // With dated entries the period starts at the first of them.
    db.exec("update Inventory..tbInvStockCard set TransDate = ? where RefNum = 'K2'", {QDateTime(QDate(2024, 1, 3), QTime(14, 5))});
    // Opened again so that the report reads the changed row. K2 is now the one dated entry, so the
    // period starts on 01/03/2024 and ends on the pinned date.
    ASSERT_TRUE(OpenReport(reportFile("StockCardReportSummary.rpt"), kHospital));
    EXPECT_TRUE(hasLine(printed().value(0), "Issued and Returned: stock card entries from 01/03/2024 to 05/08/2024"));
    // Landscape: wider than high.
    const QSizeF page = session::state().CurrentReport->render()->pageSizePoints();
    EXPECT_GT(page.width(), page.height());
    // Its groups for the tree.
    const auto& groups = session::state().CurrentReport->render()->groups();
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].label, "CENTRAL SUPPLY");
    EXPECT_EQ(groups[1].label, "PHARMACY");
}

// Runs the data sheet, price list and stock summary on the rows of seedReportsDemo alone, without
// the fixture's own helpers. The expected texts come from that demo data, so changing it can break
// this test.
TEST_F(ReportFilesTest, EveryReportDrawsTheDemoUnit)
{
    hospitaldb::seedReportsDemo(db.conn());
    const struct { const char* file; QVariantList values; const char* expect; } kReports[] = {
        {"DataSheet.rpt", QVariantList{"240102B"} + kHospital, "BAUTISTA, ELENA SORIANO"},
        {"HemoPriceList.RPT", kHospital, "HEMODIALYSIS SESSION (4 HOURS)"},
        {"StockCardReportSummary.rpt", kHospital, "GRAND TOTAL (12 items)"},
    };
    for (const auto& r : kReports) {
        SCOPED_TRACE(r.file);
        ASSERT_TRUE(OpenReport(reportFile(r.file), r.values));
        const QStringList pages = printed();
        ASSERT_FALSE(pages.isEmpty());
        EXPECT_TRUE(pages.join('\n').contains(QString::fromUtf8(r.expect)));
        EXPECT_TRUE(pages[0].contains("MERIDIAN GENERAL HOSPITAL"));
    }
}

// A slip is put together from two tables that share its RefNum: services from tbKidneyCharges and
// stock lines from tbhemodialysisLogbook. Here that is 250 + 2,700 = 2,950.
TEST_F(ReportFilesTest, ChargeSlipShowsItsHeadingAndTheSlipsOwnLines)
{
    patient();
    // Links the visit number to the patient in the out-patient table, which patient() does not
    // fill.
    db.exec("insert into Patient_Data..tbOutPatient (IdNum, HospNum) values ('240101B', '00012345')");
    // The slip's posted lines: a service, a stock line (its log-book line) and another slip's line.
    db.exec("insert into Hemodialysis..tbKidneyCharges (HospNum, IdNum, ItemID, Amount, Quantity, RevenueID, Status, "
            "Description, RefNum) values ('00012345', '240101B', 'LB20', 250, 1, 'LB', 'X', 'CREATININE', 'C41K'), "
            "('00012345', '240101B', 'HD001', 3500, 1, 'HD', 'X', 'OTHER WORKSTATION SLIP', 'C42K')");
    db.exec("insert into Hemodialysis..tbhemodialysisLogbook (HospNum, IdNum, RefNum, ItemID, RevenueID, Description, "
            "Quantity, Amount, Status) values ('00012345', '240101B', 'C41K', '21001', 'CS', 'DIALYZER, HIGH FLUX', 2, "
            "2700, 'X')");
    // Seven values in a fixed order: the caption as printed, the slip number, the visit number,
    // KS, the hospital's name and address, and the copy caption.
    ASSERT_TRUE(OpenReport(reportFile("Chargeslip.RPT"), QVariantList{"ChargeSlip Number : C41K", "C41K", "240101B", "KS"} +
                                                           kHospital + QVariantList{"ORIGINAL COPY"}));
    const QStringList pages = printed();
    ASSERT_EQ(pages.size(), 1);
    for (const char* line : {"MERIDIAN GENERAL HOSPITAL", "ChargeSlip Number : C41K"})
        EXPECT_TRUE(hasLine(pages[0], line)) << line << "\n" << pages[0].toStdString();
    const QString text = lines(pages[0]).join(' ');
    for (const char* s : {"DELOS REYES, MARIO CRUZ", "LB LB20 CREATININE 1 250.00", "CS 21001 DIALYZER, HIGH FLUX 2 2,700.00",
                          "TOTAL 2,950.00", "ORIGINAL COPY"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
    // This line belongs to the same patient and visit and differs in its RefNum, C42K, so it shows
    // that lines are picked by slip and not just by visit.
    EXPECT_FALSE(text.contains("OTHER WORKSTATION SLIP"));
}

TEST_F(ReportFilesTest, ReceivableSlipsReadThePostedChargesOfTheirSlip)
{
    patient();
    db.exec("insert into Patient_Data..tbOutPatient (IdNum, HospNum) values ('240101B', '00012345')");
    // Slip C41K holds a posted package line with Status X and its reversal with Status C, and C42K
    // is another slip of the same visit. The expected total of 9,000 needs both kept out: with the
    // reversal it would be 0, with the other slip 12,500.
    db.exec("insert into Hemodialysis..tbKidneyCharges (HospNum, IdNum, ItemID, Amount, Quantity, RevenueID, Status, "
            "Description, RefNum, PackageID, TransDate) values "
            "('00012345', '240101B', 'PKG001', 9000, 1, 'HDPKG01', 'X', 'HEMODIALYSIS PACKAGE', 'C41K', 'PKG001', ?), "
            "('00012345', '240101B', 'PKG001', -9000, -1, 'HDPKG01', 'C', 'HEMODIALYSIS PACKAGE', 'C41K', '', ?), "
            "('00012345', '240101B', 'HD001', 3500, 1, 'HD', 'X', 'OTHER SLIP LINE', 'C42K', '', ?)",
            {QDateTime(QDate(2024, 5, 8), QTime(9, 0)), QDateTime(QDate(2024, 5, 8), QTime(10, 0)),
             QDateTime(QDate(2024, 5, 8), QTime(9, 30))});
    // Both files take the same seven values and read the same charge, but their rows differ:
    // ChargeSlipPKWDT.RPT also prints the PackageID between the description and the quantity.
    const struct { const char* file; const char* caption; const char* copy; const char* row; } kSlips[] = {
        {"ChargeslipReprint.RPT", "Hemodialysis Slip No.: C41K", "REPRINT COPY", "HDPKG01 PKG001 HEMODIALYSIS PACKAGE 1 9,000.00"},
        {"ChargeSlipPKWDT.RPT", "ChargeSlip Number : C41K", "ORIGINAL COPY", "HDPKG01 PKG001 HEMODIALYSIS PACKAGE PKG001 1 9,000.00"},
    };
    for (const auto& s : kSlips) {
        SCOPED_TRACE(s.file);
        ASSERT_TRUE(OpenReport(reportFile(s.file), QVariantList{s.caption, "C41K", "240101B", "KS"} + kHospital +
                                                       QVariantList{s.copy}));
        const QStringList pages = printed();
        ASSERT_EQ(pages.size(), 1);
        for (const char* line : {"MERIDIAN GENERAL HOSPITAL", s.caption})
            EXPECT_TRUE(hasLine(pages[0], line)) << line << "\n" << pages[0].toStdString();
        const QString text = lines(pages[0]).join(' ');
        for (const char* t : {"DELOS REYES, MARIO CRUZ", s.row, "TOTAL 9,000.00", s.copy})
            EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t << "\n" << text.toStdString();
        EXPECT_FALSE(text.contains("OTHER SLIP LINE"));
    }
}

// A slip too long for one page says on the next whose slip it goes on with,
// and the first page does not.
TEST_F(ReportFilesTest, ASlipThatRunsOverAPageSaysWhoseItIs)
{
    patient();
    db.exec("insert into Patient_Data..tbOutPatient (IdNum, HospNum) values ('240101B', '00012345')");
    // Ninety lines are enough to run past one page, with items 21000 to 21089 and descriptions
    // numbered 1 to 90. At 45 each they come to the 4,050 checked at the end.
    for (int i = 0; i < 90; ++i)
        db.exec("insert into Hemodialysis..tbKidneyCharges (HospNum, IdNum, ItemID, Amount, Quantity, RevenueID, Status, "
                "Description, RefNum) values ('00012345', '240101B', ?, 45, 1, 'CS', 'X', ?, 'C41K')",
                {QString("21%1").arg(i, 3, 10, QChar('0')), QString("AV FISTULA NEEDLE 16G, LINE %1").arg(i + 1)});
    ASSERT_TRUE(OpenReport(reportFile("Chargeslip.RPT"), QVariantList{"ChargeSlip Number : C41K", "C41K", "240101B", "KS"} +
                                                           kHospital + QVariantList{"ORIGINAL COPY"}));
    const QStringList pages = printed();
    ASSERT_GE(pages.size(), 2);
    EXPECT_FALSE(pages[0].contains("(continued)"));
    // Starts at the second page, as the first must not say "(continued)". The trace shows the page
    // number counted from 1.
    for (int p = 1; p < pages.size(); ++p) {
        SCOPED_TRACE(p + 1);
        // simplified() turns line breaks and runs of spaces into single spaces, so the heading
        // matches however the PDF text splits it.
        EXPECT_TRUE(pages[p].simplified().contains("DELOS REYES, MARIO CRUZ Hosp # 00012345 Adm # 240101B Slip No. C41K (continued)"))
            << pages[p].toStdString();
        EXPECT_TRUE(hasLine(pages[p], "MERIDIAN GENERAL HOSPITAL"));
    }
    // The pages are joined because the total may land on whichever page the lines end; it has to
    // cover the whole slip, not one page.
    EXPECT_TRUE(hasLine(pages.join('\n'), "TOTAL 4,050.00")) << pages.join('\n').toStdString();
}
