/*
 * Runs the code search on a test database and checks which texts find a record directly, which
 * lead to the pick list and what the record holds afterwards. The fixture replaces the pick list
 * with a function that notes the offered codes and answers with a row number. A test sets that
 * answer, calls SearchListing with a text and a list number, and then reads the record of that
 * list. The exam lists are covered by one loop over their tables, and the last test reads the demo
 * data instead of the fixture's rows.
 */
#include "platform/components/Brenmark_clsCodeSearch.h"

#include <gtest/gtest.h>

#include "platform/db/Recordset.h"
#include "support/TestDb.h"

namespace {

struct CodeSearchTest : ::testing::Test {
    testsupport::TestDb db;
    // The connection is asked for through a function that reads db, so db has to stay declared
    // above this member: it is then built first and destroyed last.
    Brenmark::clsCodeSearch search{[this] { return &db.conn(); }};
    QStringList offered;   // the codes the last pick list offered
    int pick = -1;         // what the pick list answers
    Brenmark::clsCodeSearch::Picker previous;

    CodeSearchTest() {
        // setPicker is static, so this replaces the picker for the whole class, not for one search
        // object.
        previous = Brenmark::clsCodeSearch::setPicker([this](const QString&, const db::Recordset& rs) {
            offered.clear();
            // Column 0 of the offered rows holds the code, whichever list is searched.
            for (int r = 0; r < rs.RecordCount(); ++r)
                offered << rs.value(r, 0).toString();
            return pick;
        });
        // The blanks around MANILA are stored as they stand, and the first test expects Town to
        // come back with them.
        db.exec("insert into Build_File..tbCoAddress (ZipCode, Town, Province) values ('1000', '  MANILA ', 'METRO MANILA')");
        db.exec("insert into Build_File..tbCoAddress (ZipCode, Town, Province) values ('1100', 'QUEZON CITY', 'METRO MANILA')");
        db.exec("insert into Build_File..tbCoDoctor (DoctorID, LastName, FirstName, MiddleName) values ('D1', 'PEÑA', 'JOSE', 'R')");
        db.exec("insert into Build_File..tbCoReligion (ReligionID, Religion) values ('RC', 'ROMAN CATHOLIC')");
        db.exec("insert into Build_File..tbCoCompany (AccountNum, Company) values ('H100', 'MAXI_CARE HMO')");
        db.exec("insert into Build_File..tbCoNationality (NationalityID, Nationality) values ('FIL', 'FILIPINO')");
    }
    // The lambda captures this fixture, so leaving it installed would let a later search call into
    // a destroyed object.
    ~CodeSearchTest() override { Brenmark::clsCodeSearch::setPicker(previous); }
};

TEST_F(CodeSearchTest, ExactCodeFillsTheListsRecordWithoutAPickList) {
    // The typed text may differ from the stored code in case (d1 finds D1) or have blanks around
    // it. Field names are those of the record, not always the column's: AccountNum is read as
    // AccountNumber and Company as CompanyName.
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
        // The picker clears offered whenever it runs, so this marker survives only if the code was
        // found without it.
        offered = {QStringLiteral("none")};
        ASSERT_TRUE(search.SearchListing(QString::fromUtf8(c.typed), c.kind));
        EXPECT_EQ(search.record(c.kind)[QString::fromLatin1(c.field)], QString::fromUtf8(c.value));
        EXPECT_EQ(offered, QStringList{QStringLiteral("none")});   // no pick list shown
    }
    // Lists 0 and 1 still hold their results after the searches in other lists, and ResultCode
    // gives the stored D1 although d1 was typed.
    EXPECT_EQ(search.AddressRecord().ResultCode(), "1000");
    EXPECT_EQ(search.DoctorRecord().ResultCode(), "D1");
}

TEST_F(CodeSearchTest, OtherTextsOfferThePickListAndKeepTheRecordWhenCancelled) {
    // No code is exactly 1, but 1000 and 1100 both contain it. Rows count from 0, so answering 1
    // takes 1100.
    pick = 1;
    ASSERT_TRUE(search.SearchListing(QStringLiteral("1"), 0));   // codes holding the text
    EXPECT_EQ(search.AddressRecord().ResultCode(), "1100");
    EXPECT_EQ(offered, (QStringList{"1000", "1100"}));

    // A negative answer means the user cancelled.
    pick = -1;
    EXPECT_FALSE(search.SearchListing(QString(), 0));
    EXPECT_EQ(offered.size(), 2);                                      // an empty text lists everything
    EXPECT_EQ(search.AddressRecord().ResultCode(), "1100");           // cancelled: kept

    // Emptied by hand, because the picker does not run when nothing matches and the two codes
    // offered before would still be there.
    offered.clear();
    EXPECT_FALSE(search.SearchListing(QStringLiteral("ZZZ"), 0));     // nothing matches: no pick list
    EXPECT_TRUE(offered.isEmpty());
    EXPECT_FALSE(search.SearchListing(QStringLiteral("%"), 3));       // a LIKE sign is a letter
    EXPECT_FALSE(search.SearchListing(QStringLiteral("1000"), 99));   // no such list
}

} // namespace

namespace {

TEST_F(CodeSearchTest, ExamListsGiveTheExamsNameRatesAndLaboratorySection) {
    // The last column is the name the record is read by. For list 27 it is spelt Ultraexam, while
    // the table's column is UltraExam.
    const struct { int kind; const char* table; const char* key; const char* name; const char* field; } kLists[] = {
        {12, "tbcoAudioExam", "AudioExamID", "AudioExam", "AudioExam"},
        {14, "tbcoCTExam", "CTExamID", "CTExam", "CTExam"},
        {17, "tbcoHSExam", "HSExamID", "HSExam", "HSExam"},
        {18, "tbcoLabExam", "LabExamID", "LabExam", "LabExam"},
        {20, "tbcoNuclearExam", "NuclearExamID", "NuclearExam", "NuclearExam"},
        {23, "tbcoPTExam", "PTExamID", "PTExam", "PTExam"},
        {25, "tbcoRTSExam", "RTSExamID", "RTSExam", "RTSExam"},
        {27, "tbcoUltraExam", "UltraExamID", "UltraExam", "Ultraexam"},
        {29, "tbcoXrayExam", "XrayExamID", "XrayExam", "XrayExam"},
    };
    for (const auto& l : kLists) {
        SCOPED_TRACE(l.kind);
        // The doubled quote is SQL for one apostrophe, so the stored name is O'BRIEN_TEST.
        db.exec(QStringLiteral("insert into Build_File..%1 (%2, %3, RateA, RateG, RateJ) values ('E1', 'O''BRIEN_TEST', 120.5, 99, 7)")
                    .arg(QLatin1String(l.table), QLatin1String(l.key), QLatin1String(l.name)));
        // E2 gets no rates. It is searched right after E1, so its RateA must read as 0 and not as
        // the 120.5 left from E1.
        db.exec(QStringLiteral("insert into Build_File..%1 (%2, %3) values ('E2', 'UNRATED')")
                    .arg(QLatin1String(l.table), QLatin1String(l.key), QLatin1String(l.name)));
        ASSERT_TRUE(search.SearchListing(QStringLiteral("e1"), l.kind));
        const Brenmark::CodeRecord& r = search.record(l.kind);
        EXPECT_EQ(r.ResultCode(), "E1");
        EXPECT_EQ(r[QString::fromLatin1(l.field)], "O'BRIEN_TEST");
        EXPECT_DOUBLE_EQ(r["RateA"].toDouble(), 120.5);
        EXPECT_DOUBLE_EQ(r["RateG"].toDouble(), 99);
        EXPECT_DOUBLE_EQ(r["RateJ"].toDouble(), 7);
        ASSERT_TRUE(search.SearchListing(QStringLiteral("E2"), l.kind));
        EXPECT_DOUBLE_EQ(search.record(l.kind)["RateA"].toDouble(), 0);   // no rate reads as 0
        EXPECT_FALSE(search.SearchListing(QStringLiteral("_"), l.kind));   // a LIKE sign is a letter
    }
    // The loop ended with E2 in the record of list 18, so E1 is searched again to load the section
    // set here.
    db.exec("update Build_File..tbcoLabExam set LabSectionID = 'CHM' where LabExamID = 'E1'");
    ASSERT_TRUE(search.SearchListing(QStringLiteral("E1"), 18));
    EXPECT_EQ(search.LABExamRecord()["LabSectionID"], "CHM");
    EXPECT_EQ(search.UltraSoundRecord()[QStringLiteral("Ultraexam")], "UNRATED");   // the last search of list 27
}

} // namespace

namespace {

TEST(CodeSearchDemo, DemoUnitHasRatedExamsInEveryDepartment) {
    testsupport::TestDb db;
    db.seedDemo();
    Brenmark::clsCodeSearch search{[&db] { return &db.conn(); }};
    // In these rows rateG is nine tenths of rateA, such as 6500 and 5850. A change to the demo
    // rates has to be made here too.
    const struct { int kind; const char* code; double rateA, rateG; } kExams[] = {
        {12, "7001", 800, 720}, {14, "4001", 6500, 5850}, {17, "8001", 400, 360}, {18, "LB20", 250, 225},
        {20, "9001", 7500, 6750}, {23, "5001", 600, 540}, {25, "6001", 350, 315}, {27, "3001", 1200, 1080},
        {29, "2001", 450, 405},
    };
    for (const auto& e : kExams) {
        SCOPED_TRACE(e.code);
        ASSERT_TRUE(search.SearchListing(QString::fromLatin1(e.code), e.kind));
        EXPECT_DOUBLE_EQ(search.record(e.kind)["RateA"].toDouble(), e.rateA);
        EXPECT_DOUBLE_EQ(search.record(e.kind)["RateG"].toDouble(), e.rateG);
    }
    // One row has to meet both conditions at once; further demo rows do not disturb the check.
    EXPECT_GE(db.scalar("select count(*) from Build_File..tbcoLabExam where Status = 'A' and Common = 'Y'").toInt(), 1);
    EXPECT_GE(db.scalar("select count(*) from Build_File..tbcoXrayExam where Status = 'A' and Common = 'Y'").toInt(), 1);
}

} // namespace
