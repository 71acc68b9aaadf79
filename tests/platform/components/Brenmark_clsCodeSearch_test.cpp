#include "platform/components/Brenmark_clsCodeSearch.h"

#include <gtest/gtest.h>

#include "platform/db/Recordset.h"
#include "support/TestDb.h"

namespace {

struct CodeSearchTest : ::testing::Test {
    testsupport::TestDb db;
    Brenmark::clsCodeSearch search{[this] { return &db.conn(); }};
    QStringList offered;   // the codes the last pick list offered
    int pick = -1;         // what the pick list answers
    Brenmark::clsCodeSearch::Picker previous;

    CodeSearchTest() {
        previous = Brenmark::clsCodeSearch::setPicker([this](const QString&, const db::Recordset& rs) {
            offered.clear();
            for (int r = 0; r < rs.RecordCount(); ++r)
                offered << rs.value(r, 0).toString();
            return pick;
        });
        db.exec("insert into Build_File..tbCoAddress (ZipCode, Town, Province) values ('1000', '  MANILA ', 'METRO MANILA')");
        db.exec("insert into Build_File..tbCoAddress (ZipCode, Town, Province) values ('1100', 'QUEZON CITY', 'METRO MANILA')");
        db.exec("insert into Build_File..tbCoDoctor (DoctorID, LastName, FirstName, MiddleName) values ('D1', 'PEÑA', 'JOSE', 'R')");
        db.exec("insert into Build_File..tbCoReligion (ReligionID, Religion) values ('RC', 'ROMAN CATHOLIC')");
        db.exec("insert into Build_File..tbCoCompany (AccountNum, Company) values ('H100', 'MAXI_CARE HMO')");
        db.exec("insert into Build_File..tbCoNationality (NationalityID, Nationality) values ('FIL', 'FILIPINO')");
    }
    ~CodeSearchTest() override { Brenmark::clsCodeSearch::setPicker(previous); }
};

TEST_F(CodeSearchTest, ExactCodeFillsTheListsRecordWithoutAPickList) {
    const struct { int kind; const char* typed; const char* field; const char* value; } kCases[] = {
        {0, "1000", "Town", "  MANILA "},
        {0, "1000", "Province", "METRO MANILA"},
        {1, "d1", "LastName", "PEÑA"},
        {2, "rc", "Religion", "ROMAN CATHOLIC"},
        {3, "h100", "AccountNumber", "H100"},
        {3, "H100", "CompanyName", "MAXI_CARE HMO"},
        {7, " FIL ", "Nationality", "FILIPINO"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.typed);
        offered = {QStringLiteral("none")};
        ASSERT_TRUE(search.SearchListing(QString::fromUtf8(c.typed), c.kind));
        EXPECT_EQ(search.record(c.kind)[QString::fromLatin1(c.field)], QString::fromUtf8(c.value));
        EXPECT_EQ(offered, QStringList{QStringLiteral("none")});   // no pick list shown
    }
    EXPECT_EQ(search.AddressRecord().ResultCode(), "1000");
    EXPECT_EQ(search.DoctorRecord().ResultCode(), "D1");
}

TEST_F(CodeSearchTest, OtherTextsOfferThePickListAndKeepTheRecordWhenCancelled) {
    pick = 1;
    ASSERT_TRUE(search.SearchListing(QStringLiteral("1"), 0));   // codes holding the text
    EXPECT_EQ(search.AddressRecord().ResultCode(), "1100");
    EXPECT_EQ(offered, (QStringList{"1000", "1100"}));

    pick = -1;
    EXPECT_FALSE(search.SearchListing(QString(), 0));
    EXPECT_EQ(offered.size(), 2);                                      // an empty text lists everything
    EXPECT_EQ(search.AddressRecord().ResultCode(), "1100");           // cancelled: kept

    offered.clear();
    EXPECT_FALSE(search.SearchListing(QStringLiteral("ZZZ"), 0));     // nothing matches: no pick list
    EXPECT_TRUE(offered.isEmpty());
    EXPECT_FALSE(search.SearchListing(QStringLiteral("%"), 3));       // a LIKE sign is a letter
    EXPECT_FALSE(search.SearchListing(QStringLiteral("1000"), 99));   // no such list
}

} // namespace
