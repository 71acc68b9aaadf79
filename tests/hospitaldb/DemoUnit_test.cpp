// The demo unit as a new user meets it: the codes a user types fit their boxes,
// and an item code names one item in every demo row.
#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "support/TestDb.h"

namespace {

struct DemoUnit : ::testing::Test {
    testsupport::TestDb db;
    DemoUnit() { db.seedDemo(); }
};

} // namespace

TEST_F(DemoUnit, ExamCodesFitTheRequestEntrysCodeBox) {
    const struct { const char* catalogue; const char* sql; } kCases[] = {
        {"laboratory", "select max(length(LabExamID)) from Build_File..tbcoLabExam"},
        {"x-ray", "select max(length(XrayExamID)) from Build_File..tbcoXrayExam"},
        {"ultrasound", "select max(length(UltraExamID)) from Build_File..tbcoUltraExam"},
        // The other departments the request entry opens for (the rest have pickers of their own).
        {"MRI, Centre for Women and endoscopy",
         "select max(length(OtherRevenueID)) from Build_File..tbCoOtherRevenue where OtherSectionID in ('MR', 'MI', 'WC', 'EN')"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.catalogue);
        const QVariant longest = db.scalar(c.sql);
        ASSERT_FALSE(longest.isNull()) << "the demo has such examinations";
        EXPECT_LE(longest.toInt(), 4);
    }
}

TEST_F(DemoUnit, AnItemCodeNamesOneItemInEveryRow) {
    const struct { const char* rows; const char* sql; } kCases[] = {
        {"posted charges",
         "select count(*) from Hemodialysis..tbKidneyCharges k join Inventory..tbInvMaster i on i.ItemID = k.ItemID "
         "where k.RevenueID in ('PH', 'CS') and k.Description <> i.DrugName"},
        {"package items",
         "select count(*) from Hemodialysis..tbHemoPackage p join Inventory..tbInvMaster i on i.ItemID = p.ItemID "
         "where p.ItemDescription <> i.DrugName"},
        {"requests",
         "select count(*) from Station..tbNurseCommunicationFile r join Inventory..tbInvMaster i on i.ItemID = r.ItemID "
         "where r.RevenueID in ('PH', 'CS') and r.Description <> i.DrugName"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.rows);
        EXPECT_EQ(db.scalar(c.sql).toInt(), 0);
    }
    EXPECT_EQ(db.scalar("select DrugName from Inventory..tbInvMaster where ItemID = '20001'").toString(),
              "HEPARIN SODIUM 5,000 IU/ML, 5 ML VIAL");
}
