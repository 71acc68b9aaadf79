#include "platform/db/Recordset.h"
#include "platform/db/Error.h"

#include <gtest/gtest.h>

namespace {

db::Recordset twoRows() {
    return db::Recordset({"HospNum", "PatientName", "Balance"},
                         {QVariant("1001"), QVariant("DELA CRUZ"), QVariant(12.5),
                          QVariant("1002"), QVariant(), QVariant("7")});
}

TEST(Recordset, WalksRowsLikeAClientCursor) {
    db::Recordset rs = twoRows();
    EXPECT_EQ(rs.RecordCount(), 2);
    EXPECT_FALSE(rs.Eof());
    EXPECT_FALSE(rs.Bof());
    EXPECT_EQ(rs.text("hospnum"), "1001");   // names compare without regard to case
    rs.MoveNext();
    EXPECT_EQ(rs.text("HOSPNUM"), "1002");
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
    EXPECT_THROW(rs.Fields("HospNum"), db::Error);
    rs.MoveFirst();
    EXPECT_EQ(rs.text("HospNum"), "1001");
    rs.MovePrevious();
    EXPECT_TRUE(rs.Bof());
}

TEST(Recordset, NullIsNotEmptyText) {
    db::Recordset rs = twoRows();
    rs.MoveNext();
    EXPECT_TRUE(rs.isNull("PatientName"));
    EXPECT_EQ(rs.text("PatientName"), "");
    EXPECT_TRUE(rs.Fields("PatientName").isNull());
    EXPECT_EQ(rs.integer("Balance"), 7);
}

TEST(Recordset, EmptyResultIsAtBothEnds) {
    db::Recordset rs({"a"}, {});
    EXPECT_EQ(rs.RecordCount(), 0);
    EXPECT_TRUE(rs.Eof());
    EXPECT_TRUE(rs.Bof());
    EXPECT_THROW(rs.Fields("a"), db::Error);
}

TEST(Recordset, UnknownFieldIsAnError) {
    db::Recordset rs = twoRows();
    EXPECT_FALSE(rs.hasField("Missing"));
    EXPECT_THROW(rs.Fields("Missing"), db::Error);
}

TEST(Recordset, ConvertsFlagsAndDates) {
    const struct { const char* why; QVariant v; bool flag; } kFlags[] = {
        {"null", QVariant(), false}, {"zero", QVariant(0), false}, {"two", QVariant(2), true},
        {"text True", QVariant("True"), true}, {"text false", QVariant("false"), false},
        {"text 1", QVariant("1"), true}, {"empty text", QVariant(""), false},
    };
    for (const auto& c : kFlags) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(db::toFlag(c.v), c.flag);
    }
    EXPECT_EQ(db::toDateTime(QVariant("2026-03-01 17:00:01")), QDateTime(QDate(2026, 3, 1), QTime(17, 0, 1)));
    EXPECT_EQ(db::toDate(QVariant("2026-03-01")), QDate(2026, 3, 1));
    EXPECT_FALSE(db::toDateTime(QVariant("not a date")).isValid());
}

} // namespace
